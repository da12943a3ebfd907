// A 6.x catalogue converted into a new catalogue: its tables written through the xBase engine,
// copied with their record ids (folders and categories placed by their nested intervals),
// keywords merged by their cleaned text, the offline-disc thumbnails, and refused sources.
#include "maintenance/exchange/Catalog6Converter.h"
#include "maintenance/exchange/LegacyConverters.h"
#include "maintenance/exchange/tests/XBaseTableWriter.h"

#include "catalogue/operations/AssetInterface.h"
#include "catalogue/operations/CategoryInterface.h"
#include "catalogue/operations/FieldSetInterface.h"
#include "catalogue/operations/FileTypeInterface.h"
#include "catalogue/operations/FolderInterface.h"
#include "catalogue/operations/LookupListInterface.h"
#include "catalogue/operations/MaintenanceInterface.h"
#include "catalogue/operations/ThumbnailInterface.h"
#include "catalogue/operations/tests/CatalogueFixture.h"
#include "catalogue/tables/LookupValueTables.h"
#include "catalogue/tables/ProgressQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <thread>

namespace {

using testxbase::Rows;
using testxbase::WriteTable;

constexpr int kId = r4double;

class Catalog6ConverterTest : public cataloguetest::CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        connection = Connect(DB_MODE_EXCLUSIVE);
        ids = ConversionIdsOf(connection->GetCore());
        six = source.path() + "/";
        WriteConfig("0");
        Write("FolderRoot.dbf",
              {{"NAME", r4str, 40, 0, 0},
               {"DISC_ID", r4str, 20, 0, 0},
               {"ROOT_TYPE", r4str, 20, 0, 0},
               {"SYS_PATH", r4str, 60, 0, 0},
               {"DB_RT_PATH", r4str, 60, 0, 0},
               {"FOLD_RT_ID", kId, 8, 0, 0}},
              {{"C:", "1234ABCD", "Local", "C:\\", "Local\\C:", "7"},
               {"Holiday", "9F00AA01", "Ambryx", "", "Ambryx\\Holiday", "9"}});
        // Root 7: C: (1,30) > Photos (2,7) > 2004 (3,4), Trips (5,6); a deleted folder. Root 9:
        // its top (1,4) > Disc (2,3), and a folder (20,21) that only root 7's top would hold.
        Write("Folder.dbf",
              {{"NAME", r4str, 40, 0, 0},
               {"FOLD_RT_ID", kId, 8, 0, 0},
               {"FOLDR_TYPE", r4num, 5, 0, 0},
               {"IS_EXCLUDE", r4log, 1, 0, 0},
               {"FOLDER_ID", kId, 8, 0, 0},
               {"LEFT_WALK", kId, 8, 0, 0},
               {"RIGHT_WALK", kId, 8, 0, 0}},
              {{"C:", "7", "0", "F", "50", "1", "30"},
               {"Photos", "7", "0", "F", "51", "2", "7"},
               {"2004", "7", "1", "T", "52", "3", "4"},
               {"Trips", "7", "0", "", "53", "5", "6"},
               {"Gone", "7", "0", "F", "54", "8", "9"},
               {"Holiday", "9", "0", "F", "60", "1", "4"},
               {"Disc", "9", "0", "F", "61", "2", "3"},
               {"Stray", "9", "0", "F", "71", "20", "21"}},
              {4});
        Write("FileType.dbf", {{"NAME", r4str, 40, 0, 0}, {"EXT_LIST", r4str, 60, 0, 0}, {"FILE_TP_ID", kId, 8, 0, 0}},
              {{"Folder", "", "1"}, {"JPEG", "*.jpg;*.jpeg", "5"}, {"Old", "*.old", "6"}}, {2});
        Write("AssetType.dbf", {{"NAME", r4str, 40, 0, 0}, {"DESCR", r4str, 60, 0, 0}, {"ASST_TP_ID", kId, 8, 0, 0}},
              {{"Pictures", "still images", "3"}});
        // List 0 is not copied; list 2 are the image types; list 3 the keywords, two of which
        // differ only by a blank and a semicolon at the same place.
        Write("LookupListItem.dbf",
              {{"LUL_ID", kId, 8, 0, 0},
               {"KEY", r4str, 20, 0, 0},
               {"VALUE", r4str, 60, 0, 0},
               {"LLITEM_ID", kId, 8, 0, 0}},
              {{"3", "300", "blue sky", "300"},
               {"0", "1", "internal", "1"},
               {"2", " 7 ", "Photograph", "200"},
               {"3", "301", "blue;sky", "301"},
               {"3", "302", " red ", "302"}});
        Write("Asset.dbf", {{"NAME", r4str, 60, 0, 0},           {"FOLDER_ID", kId, 8, 0, 0},
                            {"FILE_TP_ID", kId, 8, 0, 0},        {"CRC", r4num, 11, 0, 0},
                            {"SORT_ORDER", r4num, 11, 0, 0},     {"ASSET_ID", kId, 8, 0, 0},
                            {"COL0000001", kId, 8, 0, 0},        {"COL0000002", r4dateTime, 8, 0, 0},
                            {"COL0000003", r4dateTime, 8, 0, 0}, {"COL0000004", r4dateTime, 8, 0, 0},
                            {"COL0000005", r4log, 1, 0, 0},      {"COL0000006", r4log, 1, 0, 0},
                            {"COL0000008", r4num, 11, 0, 0},     {"COL0000009", r4num, 11, 0, 0},
                            {"COL0000010", r4num, 11, 0, 0},     {"COL0000011", r4num, 11, 0, 0},
                            {"COL0000015", r4dateTime, 8, 0, 0}, {"COL0000016", r4memo, 10, 0, 0},
                            {"COL0000017", r4memo, 10, 0, 0},    {"COL0000018", r4memo, 10, 0, 0},
                            {"COL0000019", r4num, 5, 0, 0},      {"COL0000047", r4dateTime, 8, 0, 0}},
              {{"a.jpg",   "52",
                "5",       "11",
                "2",       "1000",
                "2048",    "2004052310:11:12.000",
                "",        "",
                "T",       "F",
                "640",     "480",
                "24",      "1",
                "",        "caption a",
                "notes a", "author a",
                "4",       "2004052309:00:00.000"},
               {"b.jpg", "53", "5", "12", "1", "1001", "10", "", "", "",  "",
                "T",     "1",  "1", "8",  "1", "",     "",   "", "", "0", ""},
               {"d.jpg", "61", "5", "13", "1", "1002", "10", "2001010100:00:00.000", "", "", "", "", "1", "1", "8",
                "1",     "",   "",  "",   "",  "0",    ""},
               {"gone.jpg", "52", "5", "0", "1", "1003"}},
              {3});
        Write("LookupValueItem.dbf",
              {{"FLD_SET_ID", kId, 8, 0, 0}, {"ASSET_ID", kId, 8, 0, 0}, {"LLITEM_ID", kId, 8, 0, 0}},
              {{"14", "1000", "200"}, {"20", "1000", "300"}, {"20", "1001", "301"}, {"20", "1001", "302"}});
        Write("JoinFieldSetFileType.dbf", {{"FSD_ID", kId, 8, 0, 0}, {"FILE_TP_ID", kId, 8, 0, 0}}, {});
        Write("JoinAssetTypeFileType.dbf", {{"FILE_TP_ID", kId, 8, 0, 0}, {"ASST_TP_ID", kId, 8, 0, 0}}, {{"5", "3"}});
        Write("CategoryRoot.dbf", {{"NAME", r4str, 40, 0, 0}, {"CAT_ROOTID", kId, 8, 0, 0}}, {{"Places", "4"}});
        Write("Category.dbf",
              {{"NAME", r4str, 40, 0, 0},
               {"CAT_ROOTID", kId, 8, 0, 0},
               {"ATTRIBS", r4num, 11, 0, 0},
               {"CAT_ID", kId, 8, 0, 0},
               {"LEFT_WALK", kId, 8, 0, 0},
               {"RIGHT_WALK", kId, 8, 0, 0},
               {"ICON_ID", r4num, 11, 0, 0}},
              {{"Places", "4", "0", "40", "1", "6", "12"},
               {"Japan", "4", "0", "41", "2", "5", "0"},
               {"Tokyo", "4", "2", "42", "3", "4", "0"}});
        Write("JoinCategoryAsset.dbf",
              {{"CAT_ID", kId, 8, 0, 0}, {"ASSET_ID", kId, 8, 0, 0}, {"SORT_ORDER", r4num, 11, 0, 0}},
              {{"42", "1000", "1"}});
        Write("Thumb.dbf",
              {{"THM_DEF_ID", kId, 8, 0, 0},
               {"ASSET_ID", kId, 8, 0, 0},
               {"CRC", r4num, 11, 0, 0},
               {"SIZE", r4num, 11, 0, 0},
               {"WIDTH", r4num, 11, 0, 0},
               {"HEIGHT", r4num, 11, 0, 0},
               {"THUMBNAIL", r4memoBin, 10, 0, 0}},
              {{"1", "1002", "0", "3", "9", "9", "old"},
               {"1", "1002", "77", "3", "10", "8", "xyz"},
               {"1", "1000", "78", "3", "10", "8", "abc"}},
              {0});
    }

    void Write(const std::string& name, const std::vector<FIELD4INFO>& columns, const Rows& rows,
               const std::set<std::size_t>& deleted = {})
    {
        std::filesystem::remove(six + name);
        std::filesystem::remove(six + name.substr(0, name.size() - 3) + "fpt");
        WriteTable(six + name, columns, rows, {}, deleted);
    }

    void WriteConfig(const std::string& major) { Write("Config.dbf", {{"MAJOR_VER", r4num, 5, 0, 0}}, {{major}}); }

    int Convert(ProgressQueue* queue = nullptr)
    {
        CCatalog6Converter converter(&connection->GetCore(), six, ids, nullptr, queue);
        converter.SetMessages(&messages);
        return converter.Run();
    }

    CDBAssetRec Asset(std::int64_t id)
    {
        CDBAssetRec record;
        EXPECT_EQ(connection->GetAssetInterface()->GetAssetInfo(id, kAllAssetColumns, nullptr, &record),
                  DB_STATUS_SUCCESS)
            << id;
        return record;
    }

    bool HasFolder(std::int64_t id, CDBFolderRec* out = nullptr)
    {
        CDBFolderRec folder;
        const bool found = connection->GetFolderInterface()->GetFolderInfo(id, &folder) == DB_STATUS_SUCCESS;
        if (out)
            *out = folder;
        return found;
    }

    std::vector<std::int64_t> KeywordsOf(std::int64_t assetId)
    {
        Int64IdList items;
        connection->GetCore().GetCatalog()->LookupValueItem().GetItemsOfAssetField(assetId, ids.keywordsField, items);
        std::vector<std::int64_t> out(items.Data(), items.Data() + items.Count());
        std::sort(out.begin(), out.end());
        return out;
    }

    std::string ItemValue(std::int64_t id)
    {
        CDBLookupListItemRec item;
        return connection->GetLookupListInterface()->GetLookupListItemInfo(id, &item) == DB_STATUS_SUCCESS ? item.value
                                                                                                           : "<none>";
    }

    testsupport::TempDir source;
    std::string six;
    std::unique_ptr<CDBConnection> connection;
    LegacyConversionIds ids;
    std::vector<std::string> messages;
};

TEST_F(Catalog6ConverterTest, RootsAndFoldersKeepTheirIdsAndNesting)
{
    ASSERT_EQ(Convert(), DB_STATUS_SUCCESS) << (messages.empty() ? "" : messages[0]);
    FolderRootRecCollection roots(true);
    ASSERT_EQ(connection->GetFolderInterface()->GetFolderRootList(&roots), DB_STATUS_SUCCESS);
    std::map<std::int64_t, std::string> rootNames;
    for (std::int32_t i = 0; i < roots.GetCount(); ++i)
        rootNames[roots.GetAt(i)->folderRootId] = roots.GetAt(i)->name + "|" + roots.GetAt(i)->rootType;
    EXPECT_EQ(rootNames, (std::map<std::int64_t, std::string>{{7, "C:|Local"}, {9, "Holiday|Ambryx"}}));

    const struct {
        std::int64_t id, parent, root;
        int exclude;
    } folders[] = {{50, 0, 7, 255},  {51, 50, 7, 255}, {52, 51, 7, 1},
                   {53, 51, 7, 255}, {60, 0, 9, 255},  {61, 60, 9, 255}};
    for (const auto& f : folders) {
        CDBFolderRec folder;
        ASSERT_TRUE(HasFolder(f.id, &folder)) << f.id;
        EXPECT_EQ(folder.parentId, f.parent) << f.id;
        EXPECT_EQ(folder.folderRootId, f.root) << f.id;
        EXPECT_EQ(int(folder.isExclude), f.exclude) << f.id;
    }
    EXPECT_FALSE(HasFolder(54)) << "deleted records are not copied";
    EXPECT_FALSE(HasFolder(71)) << "an interval held only by another root's folder has no parent";
}

TEST_F(Catalog6ConverterTest, TheSourceIsOnlyRead)
{
    auto contents = [&] {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(six)) {
            std::ifstream in(entry.path(), std::ios::binary);
            files[entry.path().filename().string()] =
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return files;
    };
    const auto before = contents();
    ASSERT_EQ(Convert(), DB_STATUS_SUCCESS);
    EXPECT_EQ(contents(), before) << "no table, index or memo file of the source changed, and none was added";
}

TEST_F(Catalog6ConverterTest, AssetsTypesAndKeywordsKeepTheirIds)
{
    ASSERT_EQ(Convert(), DB_STATUS_SUCCESS) << (messages.empty() ? "" : messages[0]);
    FileTypeRecCollection types(true);
    ASSERT_EQ(connection->GetFileTypeInterface()->GetFileTypeList(&types, nullptr), DB_STATUS_SUCCESS);
    std::map<std::int64_t, std::string> typeNames;
    for (std::int32_t i = 0; i < types.GetCount(); ++i)
        typeNames[types.GetAt(i)->fileTypeId] = types.GetAt(i)->name;
    EXPECT_EQ(typeNames, (std::map<std::int64_t, std::string>{{1, "Folder"}, {5, "JPEG"}}));

    const CDBAssetRec a = Asset(1000);
    EXPECT_EQ(a.name, "a.jpg");
    EXPECT_EQ(a.folderId, 52);
    EXPECT_EQ(a.size, 2048.0);
    EXPECT_EQ(a.width, 640);
    EXPECT_EQ(a.bitsPerPixel, 24);
    EXPECT_EQ(a.caption, "caption a");
    EXPECT_EQ(a.notes, "notes a");
    EXPECT_EQ(a.author, "author a");
    EXPECT_EQ(a.rating, 4);
    EXPECT_EQ(a.imageType, 200);
    EXPECT_NE(a.exifDate.value, 0u);
    EXPECT_EQ(a.lastScanComplete.value, a.modified.value);
    // Logical columns: "T" 1, "F" 255, blank 0.
    EXPECT_EQ(int(a.isReadOnly), 1);
    EXPECT_EQ(int(a.isHidden), 255);
    const CDBAssetRec b = Asset(1001);
    EXPECT_EQ(int(b.isReadOnly), 0);
    EXPECT_EQ(int(b.isHidden), 1);
    EXPECT_NE(b.modified.value, 0u) << "an empty modification time becomes the time of the conversion";
    CDBAssetRec gone;
    EXPECT_NE(connection->GetAssetInterface()->GetAssetInfo(1003, kAllAssetColumns, nullptr, &gone), DB_STATUS_SUCCESS);

    // The image type list item keeps its id with a trimmed key; list 0 is not copied.
    CDBLookupListItemRec imageType;
    ASSERT_EQ(connection->GetLookupListInterface()->GetLookupListItemInfo(200, &imageType), DB_STATUS_SUCCESS);
    EXPECT_EQ(imageType.listId, ids.imageTypeList);
    EXPECT_EQ(imageType.key, "7");
    EXPECT_EQ(ItemValue(1), "<none>");
    // "blue sky" and "blue;sky" become one keyword; the second's values point to the first.
    EXPECT_EQ(ItemValue(300), "blue_sky");
    EXPECT_EQ(ItemValue(301), "<none>");
    EXPECT_EQ(ItemValue(302), "red");
    ASSERT_NE(ids.keywordsField, 0);
    EXPECT_EQ(KeywordsOf(1000), (std::vector<std::int64_t>{300}));
    EXPECT_EQ(KeywordsOf(1001), (std::vector<std::int64_t>{300, 302}));
}

TEST_F(Catalog6ConverterTest, CategoriesHangBelowTheirRootsWithTheirAssets)
{
    ASSERT_EQ(Convert(), DB_STATUS_SUCCESS) << (messages.empty() ? "" : messages[0]);
    CDBCategoryInterface& categories = *connection->GetCategoryInterface();
    CategoryRootRecCollection roots(true);
    ASSERT_EQ(categories.GetCategoryRootList(&roots), DB_STATUS_SUCCESS);
    ASSERT_EQ(roots.GetCount(), 1);
    EXPECT_EQ(roots.GetAt(0)->categoryRootId, 4);
    EXPECT_EQ(roots.GetAt(0)->name, "Places");
    EXPECT_EQ(roots.GetAt(0)->iconId, 12);

    CDBCategoryRec japan, tokyo, top;
    ASSERT_EQ(categories.GetCategoryInfo(41, &japan), DB_STATUS_SUCCESS);
    ASSERT_EQ(categories.GetCategoryInfo(42, &tokyo), DB_STATUS_SUCCESS);
    ASSERT_EQ(categories.GetCategoryInfo(japan.parentId, &top), DB_STATUS_SUCCESS);
    EXPECT_EQ(top.parentId, 0) << "the root's own top category takes the 6.x top's children";
    EXPECT_EQ(top.categoryRootId, 4);
    EXPECT_EQ(tokyo.parentId, 41);
    EXPECT_EQ(tokyo.attributes, 2);
    std::int32_t order = 0;
    EXPECT_EQ(categories.GetSortOrder(42, 1000, &order), DB_STATUS_SUCCESS);
}

TEST_F(Catalog6ConverterTest, OnlyTheOfflineDiscsThumbnailsComeAlong)
{
    ASSERT_EQ(Convert(), DB_STATUS_SUCCESS) << (messages.empty() ? "" : messages[0]);
    CDBThumbnailInterface& thumbs = *connection->GetThumbnailInterface();
    for (std::int64_t definition : {1, 2}) {
        CDBThumbRec thumb;
        ASSERT_EQ(thumbs.GetThumbnailInfo(definition, 1002, &thumb), DB_STATUS_SUCCESS) << definition;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(thumb.GetData()), std::size_t(thumb.GetLength())), "xyz");
        EXPECT_EQ(thumb.crc, 77) << "the deleted record before it is passed over";
        EXPECT_EQ(thumb.width, 10);
        CDBThumbRec none;
        EXPECT_NE(thumbs.GetThumbnailInfo(definition, 1000, &none), DB_STATUS_SUCCESS) << "not on an offline disc";
    }
}

TEST_F(Catalog6ConverterTest, RefusedSourcesCopyNothing)
{
    const struct {
        const char* what;
        std::function<void()> spoil;
        int status;
    } cases[] = {
        {"a newer major version", [&] { WriteConfig("1"); }, DB_STATUS_VERSION_NEWER},
        {"an older major version", [&] { WriteConfig("-1"); }, DB_STATUS_VERSION_OLDER},
        {"a Config without a record",
         [&] {
             Write("Config.dbf", {{"MAJOR_VER", r4num, 5, 0, 0}}, {});
         },
         DB_STATUS_ENGINE_ERROR},
        {"a missing table", [&] { std::filesystem::remove(six + "Category.dbf"); }, DB_STATUS_TABLE_MISSING},
        {"a missing Config", [&] { std::filesystem::remove(six + "Config.dbf"); }, DB_STATUS_TABLE_MISSING},
    };
    for (const auto& c : cases) {
        connection.reset();
        SetUp();
        c.spoil();
        EXPECT_EQ(Convert(), c.status) << c.what;
        EXPECT_FALSE(HasFolder(50)) << c.what;
    }
}

TEST_F(Catalog6ConverterTest, AnAssetTableWithoutUserColumnsStopsAfterTheLists)
{
    Write("Asset.dbf", {{"NAME", r4str, 60, 0, 0}, {"ASSET_ID", kId, 8, 0, 0}}, {{"a.jpg", "1000"}});
    EXPECT_EQ(Convert(), DB_STATUS_ENGINE_ERROR);
    EXPECT_TRUE(HasFolder(52)) << "what was copied before stays";
    CDBCategoryRootRec root;
    CategoryRootRecCollection roots(true);
    connection->GetCategoryInterface()->GetCategoryRootList(&roots);
    for (std::int32_t i = 0; i < roots.GetCount(); ++i)
        EXPECT_NE(roots.GetAt(i)->categoryRootId, 4) << "the steps after the assets do not run";
}

TEST_F(Catalog6ConverterTest, ProgressRisesToOneHundredAndEndsWithSuccess)
{
    ProgressQueue queue(3);
    std::thread worker([&] { Convert(&queue); });
    std::vector<std::pair<int, int>> posts;
    void* payload = nullptr;
    int status = 0, position = 0;
    while (!(posts.size() && posts.back().first != 0) && queue.Receive(payload, status, position)) {
        delete static_cast<std::string*>(payload);
        posts.emplace_back(status, position);
    }
    worker.join();
    ASSERT_GT(posts.size(), 2u);
    EXPECT_EQ(posts.front().second, 0);
    for (std::size_t i = 1; i + 1 < posts.size(); ++i) {
        EXPECT_EQ(posts[i].first, 0);
        EXPECT_GT(posts[i].second, posts[i - 1].second) << "each percentage is posted once";
    }
    EXPECT_EQ(posts.back(), std::make_pair(DB_SERVICE_SUCCESS, 100));
}

TEST_F(Catalog6ConverterTest, TheMaintenanceConvertsKindThreeThroughTheInstalledFactory)
{
    RegisterLegacyConverters();
    EXPECT_EQ(
        connection->GetMaintenanceInterface()->ConvertDatabase(3, six.c_str(), nullptr, "-", &messages, nullptr, 0),
        DB_STATUS_SUCCESS);
    EXPECT_EQ(Asset(1000).name, "a.jpg");
    SetLegacyConverterFactory({});
}

TEST_F(Catalog6ConverterTest, NotesAndKeywordsGoToTheFieldsOfTheCallersRecord)
{
    CDBFieldSetFieldRec field;
    field.displayName = "Old Notes";
    field.dataType = DBTV_MEMO_TEXT;
    ASSERT_EQ(connection->GetFieldSetInterface()->AddFieldSetFields(&field, 1, nullptr, 0), DB_STATUS_SUCCESS);
    CDBCatalogInfoRec info;
    info.Put(CDBCatalogInfoRec::kNotesSlot, field.fieldId);
    info.Put(CDBCatalogInfoRec::kKeywordsSlot, ids.keywordsField);
    RegisterLegacyConverters();
    const int status = connection->GetMaintenanceInterface()->ConvertDatabase(3, six.c_str(), nullptr, "-", &messages,
                                                                              nullptr, 0, &info);
    SetLegacyConverterFactory({});
    ASSERT_EQ(status, DB_STATUS_SUCCESS) << (messages.empty() ? "" : messages[0]);

    CDBAssetRec a;
    CDBIDVector named;
    named.Add(field.fieldId);
    ASSERT_EQ(connection->GetAssetInterface()->GetAssetInfo(1000, kAllAssetColumns, &named, &a), DB_STATUS_SUCCESS);
    ASSERT_NE(a.fieldValues, nullptr);
    ASSERT_NE(a.fieldValues->Find(field.fieldId), nullptr);
    EXPECT_STREQ(a.fieldValues->Find(field.fieldId)->GetStringPtr(), "notes a");
    EXPECT_EQ(a.notes, "");
    EXPECT_EQ(a.caption, "caption a");
    EXPECT_EQ(KeywordsOf(1000), (std::vector<std::int64_t>{300}));
}

} // namespace
