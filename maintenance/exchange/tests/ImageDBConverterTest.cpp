// The legacy image database converted into a new catalogue: roots, folders and assets of the
// sample tree, entries that are passed over or resolved into sub-folders, keywords and types,
// repeated runs, the offline-disc import, and damaged sources.
#include "maintenance/exchange/ImageDBConverter.h"
#include "maintenance/exchange/LegacyConverters.h"
#include "maintenance/exchange/tests/ImageDBSample.h"

#include "catalogue/operations/AssetInterface.h"
#include "catalogue/operations/FieldSetInterface.h"
#include "catalogue/operations/FolderInterface.h"
#include "catalogue/operations/LookupListInterface.h"
#include "catalogue/operations/MaintenanceInterface.h"
#include "catalogue/operations/tests/CatalogueFixture.h"
#include "catalogue/tables/LookupValueTables.h"
#include "catalogue/tables/ProgressQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <map>

using namespace testimagedb;

namespace {

class ImageDBConverterTest : public cataloguetest::CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        connection = Connect(DB_MODE_EXCLUSIVE);
        ids = ConversionIdsOf(connection->GetCore());
    }

    CDBConnectionCore* Core() { return &connection->GetCore(); }
    CDBFolderInterface& Folders() { return *connection->GetFolderInterface(); }

    int Convert(const std::string& path)
    {
        CImageDBConverter converter(Core(), path, ids, false, &albums, nullptr);
        converter.SetMessages(&messages);
        return converter.Run();
    }

    std::map<std::string, CDBFolderRootRec> Roots()
    {
        FolderRootRecCollection list(true);
        EXPECT_EQ(Folders().GetFolderRootList(&list), DB_STATUS_SUCCESS);
        std::map<std::string, CDBFolderRootRec> roots;
        for (std::int32_t i = 0; i < list.GetCount(); ++i)
            roots[list.GetAt(i)->name] = *list.GetAt(i);
        return roots;
    }

    std::int64_t FolderOf(const std::string& root, const std::string& path)
    {
        int created = 0;
        std::int64_t id = 0;
        const int status = Folders().GetFolderID(Roots()[root].folderRootId, path.c_str(), 0, 0, &created, &id);
        return status == DB_STATUS_SUCCESS ? id : 0;
    }

    // Name -> record of every asset of the folder.
    std::map<std::string, CDBAssetRec> AssetsIn(std::int64_t folderId)
    {
        std::map<std::string, CDBAssetRec> out;
        CollectionClass<CDBAssetRec> list(true);
        const int status = Core()->GetCatalog()->Asset().GetAssetsInFolder(folderId, &list);
        EXPECT_TRUE(status == DB_STATUS_SUCCESS || status == DB_STATUS_NOT_FOUND) << status;
        for (std::int32_t i = 0; i < list.GetCount(); ++i) {
            if (list.GetAt(i)->folderId != folderId)
                continue; // the folder's sub-tree comes with it
            CDBAssetRec record;
            EXPECT_EQ(connection->GetAssetInterface()->GetAssetInfo(list.GetAt(i)->assetId, kAllAssetColumns, nullptr,
                                                                    &record),
                      DB_STATUS_SUCCESS);
            out[record.name] = record;
        }
        return out;
    }

    std::vector<std::string> KeywordsOf(std::int64_t assetId)
    {
        Int64IdList items;
        std::vector<std::string> out;
        Core()->GetCatalog()->LookupValueItem().GetItemsOfAssetField(assetId, ids.keywordsField, items);
        for (std::int64_t id : std::vector<std::int64_t>(items.Data(), items.Data() + items.Count())) {
            CDBLookupListItemRec item;
            connection->GetLookupListInterface()->GetLookupListItemInfo(id, &item);
            out.push_back(item.value);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    std::unique_ptr<CDBConnection> connection;
    LegacyConversionIds ids;
    std::vector<std::string> albums, messages;
    testsupport::TempDir source;
};

TEST_F(ImageDBConverterTest, SampleTreeBecomesRootsFoldersAndAssets)
{
    ASSERT_NE(ids.keywordsField, 0);
    Sample sample;
    const std::string path = sample.Save(source);
    ASSERT_EQ(Convert(path), DB_STATUS_SUCCESS) << (messages.empty() ? "" : messages[0]);

    auto roots = Roots();
    ASSERT_EQ(roots.size(), 1u) << "the removable volume waits for the disc import";
    const CDBFolderRootRec& local = roots["C:"];
    EXPECT_EQ(local.rootType, "Local");
    EXPECT_EQ(local.catalogueRootPath, "Local\\C:");
    EXPECT_EQ(local.discId, "1234ABCD");

    const auto top = AssetsIn(FolderOf("C:", "/"));
    ASSERT_EQ(top.count("Photos"), 1u);
    EXPECT_EQ(top.at("Photos").fileTypeId, 1) << "a folder node's entry is its folder asset";
    EXPECT_EQ(top.size(), 1u) << "the folder's entry is not added a second time as a file";

    const auto photos = AssetsIn(FolderOf("C:", "/Photos"));
    ASSERT_EQ(photos.size(), 1001u);
    const CDBAssetRec& trip = photos.at("Trip");
    EXPECT_EQ(trip.fileTypeId, 1);
    EXPECT_EQ(trip.caption, "cap");
    const CDBAssetRec& img = photos.at("IMG7.JPG");
    EXPECT_EQ(img.size, 1007.0);
    EXPECT_EQ(img.width, 640);
    EXPECT_EQ(img.bitsPerPixel, 24);
    EXPECT_GT(img.fileTypeId, 2);
    EXPECT_EQ(photos.at("IMG8.JPG").fileTypeId, img.fileTypeId) << "one file type per extension";
    EXPECT_EQ(KeywordsOf(img.assetId), std::vector<std::string>{"k0"});

    const auto deep = AssetsIn(FolderOf("C:", "/Photos/Trip"));
    EXPECT_EQ(deep.count("a.gif"), 1u);
}

TEST_F(ImageDBConverterTest, EntriesArePassedOverOrPlacedAsTheirNamesSay)
{
    Sample sample;
    std::vector<Entry> entries;
    for (const char* name : {"Thumbs", "dot.", "x:y.jpg", "sub\\deep\\f.png", "a/b.jpg", "ALBUM.QSX"})
        entries.push_back(Named(name));
    entries[0].keywords = "a;b c,d_ a;b";
    entries[0].imageType = 5;
    entries[4].imageType = 5;
    entries[5].imageType = 2;
    entries[4].caption = "\xA4\xA4\xA4\xE5"; // "中文" in CP950
    sample.writer.blocks[4].second = FolderBlock(0, entries);
    CDBLookupListItemRec five;
    five.listId = ids.imageTypeList;
    five.key = "5";
    five.value = "JPEG";
    ASSERT_EQ(connection->GetLookupListInterface()->AddLookupListItemRec(&five), DB_STATUS_SUCCESS);

    ASSERT_EQ(Convert(sample.Save(source)), DB_STATUS_SUCCESS);
    const auto trip = AssetsIn(FolderOf("C:", "/Photos/Trip"));
    struct Case {
        const char* name;
        bool added;
        std::int64_t imageType;
    } cases[] = {{"Thumbs", true, five.itemId}, {"dot.", false, 0}, {"x:y.jpg", false, 0},
                 {"sub", true, 0},             {"a_b.jpg", true, five.itemId}, {"ALBUM.QSX", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(trip.count(c.name), c.added ? 1u : 0u);
        if (c.added) {
            EXPECT_EQ(trip.at(c.name).imageType, c.imageType);
        }
    }
    EXPECT_EQ(trip.at("Thumbs").fileTypeId, 2);
    EXPECT_EQ(trip.at("sub").fileTypeId, 1) << "a folder made for a path gets its folder asset";
    EXPECT_EQ(KeywordsOf(trip.at("Thumbs").assetId), (std::vector<std::string>{"a_b", "c_d"}));
    EXPECT_EQ(trip.at("a_b.jpg").caption, "中文");
    EXPECT_EQ(AssetsIn(FolderOf("C:", "/Photos/Trip/sub/deep")).count("f.png"), 1u);
    ASSERT_EQ(albums.size(), 1u);
    EXPECT_NE(albums[0].find("ALBUM.QSX"), std::string::npos);
}

TEST_F(ImageDBConverterTest, SecondRunStopsAtTheExistingFirstRootAndAddsNothing)
{
    Sample sample;
    const std::string path = sample.Save(source);
    ASSERT_EQ(Convert(path), DB_STATUS_SUCCESS);
    const std::size_t before = AssetsIn(FolderOf("C:", "/Photos")).size();
    EXPECT_EQ(Convert(path), DB_STATUS_ALREADY_EXISTS);
    EXPECT_EQ(AssetsIn(FolderOf("C:", "/Photos")).size(), before);
}

TEST_F(ImageDBConverterTest, DiscImportMakesOneAmbryxRoot)
{
    Sample sample;
    const std::string path = sample.Save(source);
    std::map<std::string, std::int64_t> imported;
    {
        CImageDBConverter converter(Core(), path, ids, false, nullptr, nullptr);
        ASSERT_EQ(converter.ImportDisc("0000ABCD", "HOLIDAY", &imported), DB_STATUS_SUCCESS);
    }
    auto roots = Roots();
    ASSERT_EQ(roots.size(), 1u);
    const CDBFolderRootRec& disc = roots["HOLIDAY"];
    EXPECT_EQ(disc.rootType, "Ambryx");
    EXPECT_EQ(disc.discId, "0000ABCD");
    EXPECT_EQ(disc.catalogueRootPath, "Ambryx\\HOLIDAY");
    EXPECT_EQ(AssetsIn(FolderOf("HOLIDAY", "/")).count("disc.jpg"), 1u);
    EXPECT_EQ(imported.size(), 1u);

    CImageDBConverter again(Core(), path, ids, false, nullptr, nullptr);
    EXPECT_EQ(again.ImportDisc("0000ABCD", "HOLIDAY", nullptr), DB_STATUS_ALREADY_EXISTS);
    CImageDBConverter unknown(Core(), path, ids, false, nullptr, nullptr);
    EXPECT_EQ(unknown.ImportDisc("1", "NOSUCH", nullptr), DB_STATUS_ENGINE_ERROR);
}

TEST_F(ImageDBConverterTest, DamagedOrMissingSourcesFailWithoutWriting)
{
    Sample damagedList;
    damagedList.photos[3].lengthChange = 1 << 30;
    damagedList.writer.blocks[3].second = FolderBlock(9, damagedList.photos);
    const std::string damagedPath = damagedList.Save(source);
    const std::string data = LUMVEX_TEST_DATA_DIR;
    struct Case {
        std::string path;
        int status;
    } cases[] = {{data + "/truncated.ddf", DB_STATUS_ENGINE_ERROR},
                 {data + "/cyclic.ddf", DB_STATUS_ENGINE_ERROR},
                 {damagedPath, DB_STATUS_ENGINE_ERROR},
                 {source.file("missing.ddf"), DB_STATUS_NO_CATALOGUE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string before = cataloguetest::ReadFile(c.path);
        messages.clear();
        EXPECT_EQ(Convert(c.path), c.status);
        EXPECT_FALSE(messages.empty());
        EXPECT_EQ(cataloguetest::ReadFile(c.path), before);
    }
}

TEST_F(ImageDBConverterTest, MaintenanceConversionUsesTheRegisteredConverter)
{
    Sample sample;
    const std::string path = sample.Save(source);
    const std::string before = cataloguetest::ReadFile(path);
    RegisterLegacyConverters();
    std::vector<std::string> list;
    const int status = connection->GetMaintenanceInterface()->ConvertDatabase(1, path.c_str(), nullptr, nullptr,
                                                                            &list, nullptr, 0);
    SetLegacyConverterFactory(nullptr);
    EXPECT_EQ(status, DB_STATUS_SUCCESS);
    EXPECT_EQ(Roots().count("C:"), 1u);
    EXPECT_EQ(cataloguetest::ReadFile(path), before);
}

TEST_F(ImageDBConverterTest, ValuesGoToTheFieldsTheCallerNames)
{
    CDBFieldSetFieldRec fields[2];
    fields[0].displayName = "Old Title";
    fields[0].dataType = DBTV_MEMO_TEXT;
    fields[1].displayName = "Old Width";
    fields[1].dataType = DBTV_INT32;
    ASSERT_EQ(connection->GetFieldSetInterface()->AddFieldSetFields(fields, 2, nullptr, 0), DB_STATUS_SUCCESS);
    const std::int64_t title = fields[0].fieldId, width = fields[1].fieldId;

    CDBCatalogInfoRec info;
    info.Put(CDBCatalogInfoRec::kCaptionSlot, title);
    info.Put(CDBCatalogInfoRec::kWidthSlot, width);
    info.Put(CDBCatalogInfoRec::kNotesSlot, 987654);   // no such field: the notes keep their own
    info.Put(CDBCatalogInfoRec::kAuthorSlot, width);   // a number field cannot hold a text
    info.Put(CDBCatalogInfoRec::kKeywordsSlot, title); // nor a text field keywords
    Sample sample;
    sample.photos[0].caption = "title0";
    sample.photos[0].notes = "notes0";
    sample.photos[0].author = "author0";
    sample.writer.blocks[3].second = FolderBlock(9, sample.photos);
    const std::string path = sample.Save(source);
    RegisterLegacyConverters();
    std::vector<std::string> list;
    const int status = connection->GetMaintenanceInterface()->ConvertDatabase(1, path.c_str(), nullptr, nullptr, &list,
                                                                              nullptr, 0, &info);
    SetLegacyConverterFactory(nullptr);
    ASSERT_EQ(status, DB_STATUS_SUCCESS) << (list.empty() ? "" : list[0]);

    const auto photos = AssetsIn(FolderOf("C:", "/Photos"));
    ASSERT_EQ(photos.count("IMG0.JPG"), 1u);
    CDBAssetRec img;
    CDBIDVector named;
    named.Add(title);
    named.Add(width);
    ASSERT_EQ(
        connection->GetAssetInterface()->GetAssetInfo(photos.at("IMG0.JPG").assetId, kAllAssetColumns, &named, &img),
        DB_STATUS_SUCCESS);
    ASSERT_NE(img.fieldValues, nullptr);
    ASSERT_NE(img.fieldValues->Find(title), nullptr);
    EXPECT_STREQ(img.fieldValues->Find(title)->GetStringPtr(), "title0");
    ASSERT_NE(img.fieldValues->Find(width), nullptr);
    EXPECT_EQ(img.fieldValues->Find(width)->GetInt32(), 640);
    EXPECT_EQ(img.caption, "") << "a value goes to its named field only";
    EXPECT_EQ(img.width, 0);
    EXPECT_EQ(img.notes, "notes0");
    EXPECT_EQ(img.author, "author0");
    EXPECT_EQ(img.height, 480) << "values the caller names no field for keep their columns";
    EXPECT_EQ(KeywordsOf(img.assetId), std::vector<std::string>{"k0"});
}

// The positions a run posts, in order, up to its final status.
std::vector<std::pair<int, int>> Progress(CDBConnectionCore* core, const std::string& path, LegacyConversionIds ids)
{
    ProgressQueue queue(3);
    std::thread worker([&] {
        CImageDBConverter converter(core, path, ids, false, nullptr, &queue);
        converter.Run();
    });
    std::vector<std::pair<int, int>> posts;
    void* payload = nullptr;
    int status = 0, position = 0;
    while (!(posts.size() && posts.back().first != 0) && queue.Receive(payload, status, position)) {
        delete static_cast<std::string*>(payload);
        posts.emplace_back(status, position);
    }
    worker.join();
    return posts;
}

TEST_F(ImageDBConverterTest, ProgressRisesToItsFinalStatus)
{
    Sample sample;
    const auto posts = Progress(Core(), sample.Save(source), ids);
    ASSERT_GT(posts.size(), 1000u);
    for (std::size_t i = 1; i + 1 < posts.size(); ++i) {
        ASSERT_EQ(posts[i].first, 0);
        ASSERT_GE(posts[i].second, posts[i - 1].second);
        ASSERT_LE(posts[i].second, 100);
    }
    EXPECT_EQ(posts.back(), std::make_pair(DB_SERVICE_SUCCESS, 100));

    const auto failed = Progress(Core(), std::string(LUMVEX_TEST_DATA_DIR) + "/cyclic.ddf", ids);
    ASSERT_FALSE(failed.empty());
    EXPECT_EQ(failed.back().first, DB_STATUS_ENGINE_ERROR);
}

} // namespace
