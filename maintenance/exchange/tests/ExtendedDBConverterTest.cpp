// A 5.x catalogue converted into a new catalogue: the sample image database with ExtendedDB
// tables written through the xBase engine, giving a category tree below "Lumvex 5.x", category
// links and timeline dates; values with quotes stay values.
#include "maintenance/exchange/ExtendedDBConverter.h"
#include "maintenance/exchange/LegacyConverters.h"
#include "maintenance/exchange/tests/ImageDBSample.h"
#include "maintenance/exchange/tests/XBaseTableWriter.h"

#include "catalogue/operations/AssetInterface.h"
#include "catalogue/operations/CategoryInterface.h"
#include "catalogue/operations/FieldSetInterface.h"
#include "catalogue/operations/FolderInterface.h"
#include "catalogue/operations/MaintenanceInterface.h"
#include "catalogue/operations/tests/CatalogueFixture.h"
#include "platform/base/Time.h"
#include "platform/xbase/XBase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using namespace testimagedb;

namespace {

using testxbase::Rows;
using testxbase::WriteTable;

class ExtendedDBConverterTest : public cataloguetest::CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        connection = Connect(DB_MODE_EXCLUSIVE);
        ids = ConversionIdsOf(connection->GetCore());
        ASSERT_EQ(OtherCategoryOf(connection->GetCore(), ids.topCategory), DB_STATUS_SUCCESS);
        imageDB = sample.Save(source);
        extended = source.file("ExtendedDB");
        std::filesystem::create_directory(extended);
        WriteTable(extended + "/PATHID.DBP", {{"PPATHNAME", r4str, 60, 0, 0}, {"PPATHID", r4str, 10, 0, 0}},
                   {{"C:\\Photos\\", "0001"}, {"C:\\Other\\", "2"}});
        WriteTable(extended + "/FILEID.DBD",
                   {{"FPATHID", r4str, 10, 0, 0}, {"FFILENAME", r4str, 40, 0, 0}, {"FFILEID", r4str, 10, 0, 0}},
                   {{"001", "IMG1.JPG", "0000000005"}, {"1", "img2.jpg", "6"}, {"9", "IMG3.JPG", "7"},
                    {"2", "IMG4.JPG", "8"}});
        WriteTable(extended + "/CATID.DB1", {{"CCATNAME", r4str, 40, 0, 0}, {"CCATID", r4str, 9, 0, 0}},
                   {{"Trips", "1"}, {"Japan", "2"}, {"Tokyo", "3"}, {"Say \"hi\"", "004"}});
        WriteTable(extended + "/TIMELINE.DBT",
                   {{"DDATE", r4str, 16, 0, 0}, {"DSFLD", r4str, 1, 0, 0}, {"DFILEID", r4str, 20, 0, 0}},
                   {{"1999010100:00:00", "0", "6"},
                    {"2004052310:11:12", "1", "5"},
                    {"2001010100:00:00", "1", "6\" .OR. DSFLD = \"1"}});
        WriteTable(extended + "/CATFILE.DB3",
                   {{"C1T", r4str, 9, 0, 0}, {"C2T", r4str, 9, 0, 0}, {"CFILEID", r4str, 10, 0, 0}},
                   {{"3", "", "5"}, {"004", "", "6"}, {"1", "", "7"}}, {{"CCATTAGFC", "CFILEID", nullptr, 0, 0}});
    }

    void WriteCategoryPaths(const Rows& rows)
    {
        std::filesystem::remove(extended + "/CATPATH.DB2");
        WriteTable(extended + "/CATPATH.DB2", {{"CCATCOMP", r4str, 225, 0, 0}, {"CCATPID", r4str, 9, 0, 0}}, rows);
    }

    int Convert()
    {
        CExtendedDBConverter converter(&connection->GetCore(), imageDB, extended, ids, nullptr, nullptr);
        converter.SetMessages(&messages);
        return converter.Run();
    }

    // "parent/name" of every category below the top one -> its id.
    std::map<std::string, std::int64_t> Tree()
    {
        CategoryRecCollection list(true);
        EXPECT_EQ(connection->GetCategoryInterface()->GetCategoryTree(ids.topCategory, &list), DB_STATUS_SUCCESS);
        std::map<std::int64_t, std::string> names;
        std::map<std::string, std::int64_t> tree;
        for (std::int32_t i = 0; i < list.GetCount(); ++i) {
            const CDBCategoryRec& c = *list.GetAt(i);
            names[c.categoryId] = c.name;
            if (c.categoryId != ids.topCategory)
                tree[names[c.parentId] + "/" + c.name] = c.categoryId;
        }
        return tree;
    }

    CDBAssetRec Photo(const std::string& name)
    {
        int created = 0;
        std::int64_t folder = 0;
        FolderRootRecCollection roots(true);
        connection->GetFolderInterface()->GetFolderRootList(&roots);
        EXPECT_EQ(connection->GetFolderInterface()->GetFolderID(roots.GetAt(0)->folderRootId, "/Photos", 0, 0,
                                                                 &created, &folder),
                  DB_STATUS_SUCCESS);
        CDBAssetRec record;
        record.folderId = folder;
        record.name = name;
        AssetRecPointerList list{&record};
        EXPECT_EQ(connection->GetAssetInterface()->GetAssetInfo(&list, kAllAssetColumns, nullptr), DB_STATUS_SUCCESS);
        return record;
    }

    bool Filed(std::int64_t category, std::int64_t asset)
    {
        std::int32_t order = 0;
        return connection->GetCategoryInterface()->GetSortOrder(category, asset, &order) == DB_STATUS_SUCCESS;
    }

    Sample sample;
    testsupport::TempDir source;
    std::string imageDB, extended;
    std::unique_ptr<CDBConnection> connection;
    LegacyConversionIds ids;
    std::vector<std::string> messages;
};

TEST_F(ExtendedDBConverterTest, CategoriesLinksAndTimelineDates)
{
    WriteCategoryPaths({{"000000001", "1"},
                        {"000000001000000002", "2"},
                        {"000000001000000002000000003", "3"},
                        {"000000004000000000000000009", "4"}});
    ASSERT_EQ(Convert(), DB_STATUS_SUCCESS) << (messages.empty() ? "" : messages[0]);

    const auto tree = Tree();
    for (const char* path : {"其他/Lumvex 5.x", "Lumvex 5.x/Trips", "Trips/Japan", "Japan/Tokyo", "Lumvex 5.x/Say \"hi\""})
        EXPECT_EQ(tree.count(path), 1u) << path;
    EXPECT_EQ(tree.size(), 5u);

    const CDBAssetRec first = Photo("IMG1.JPG"), second = Photo("IMG2.JPG"), third = Photo("IMG3.JPG");
    EXPECT_TRUE(Filed(tree.at("Japan/Tokyo"), first.assetId));
    EXPECT_TRUE(Filed(tree.at("Lumvex 5.x/Say \"hi\""), second.assetId)) << "the file matched in any case";
    EXPECT_FALSE(Filed(tree.at("Lumvex 5.x/Trips"), third.assetId)) << "a file of an unknown folder is passed over";

    SYSTEMTIME st{};
    FILETIME ft = first.exifDate.ToFileTime();
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
    EXPECT_EQ((std::vector<int>{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond}),
              (std::vector<int>{2004, 5, 23, 10, 11, 12}));
    EXPECT_EQ(second.exifDate.value, 0u) << "an unflagged date and a quoted look-alike id give no date";
}

TEST_F(ExtendedDBConverterTest, WithoutCategoriesOnlyThePicturesAreConverted)
{
    WriteCategoryPaths({});
    ASSERT_EQ(Convert(), DB_STATUS_SUCCESS);
    EXPECT_TRUE(Tree().empty());
    const CDBAssetRec first = Photo("IMG1.JPG");
    EXPECT_EQ(first.exifDate.value, 0u);
}

TEST_F(ExtendedDBConverterTest, MissingTableFailsAfterThePictures)
{
    WriteCategoryPaths({{"000000001", "1"}});
    std::filesystem::remove(extended + "/TIMELINE.DBT");
    EXPECT_EQ(Convert(), DB_STATUS_ENGINE_ERROR);
    EXPECT_FALSE(messages.empty());
    EXPECT_NE(Photo("IMG1.JPG").assetId, 0);
}

TEST_F(ExtendedDBConverterTest, MissingFolderIsNoCatalogue)
{
    extended = source.file("NoSuchFolder");
    EXPECT_EQ(Convert(), DB_STATUS_NO_CATALOGUE);
}

TEST_F(ExtendedDBConverterTest, MaintenanceConversionOfKind2)
{
    WriteCategoryPaths({{"000000001", "1"}});
    RegisterLegacyConverters();
    const int status = connection->GetMaintenanceInterface()->ConvertDatabase(2, imageDB.c_str(), extended.c_str(),
                                                                            nullptr, nullptr, nullptr, 0);
    SetLegacyConverterFactory(nullptr);
    EXPECT_EQ(status, DB_STATUS_SUCCESS);
    EXPECT_EQ(Tree().count("Lumvex 5.x/Trips"), 1u);
}

// The caller's record names the category the 5.x categories go below and the field of the
// timeline dates.
TEST_F(ExtendedDBConverterTest, CategoryAndDateFieldOfTheCallersRecord)
{
    WriteCategoryPaths({{"000000001", "1"}});
    CDBCategoryRootRec mine;
    mine.name = "Mine";
    std::int64_t mineTop = 0;
    ASSERT_EQ(connection->GetCategoryInterface()->AddCategoryRoot(&mine, &mineTop, 1), DB_STATUS_SUCCESS);
    CDBFieldSetFieldRec field;
    field.displayName = "Old Day";
    field.dataType = DBTV_DATE;
    ASSERT_EQ(connection->GetFieldSetInterface()->AddFieldSetFields(&field, 1, nullptr, 0), DB_STATUS_SUCCESS);
    CDBCatalogInfoRec info;
    info.Put(CDBCatalogInfoRec::kOtherCategorySlot, mineTop);
    info.Put(CDBCatalogInfoRec::kField61Slot, field.fieldId);

    RegisterLegacyConverters();
    const int status = connection->GetMaintenanceInterface()->ConvertDatabase(2, imageDB.c_str(), extended.c_str(),
                                                                              nullptr, &messages, nullptr, 0, &info);
    SetLegacyConverterFactory(nullptr);
    ASSERT_EQ(status, DB_STATUS_SUCCESS) << (messages.empty() ? "" : messages[0]);
    EXPECT_TRUE(Tree().empty()) << "nothing below the catalogue's own \"其他\"";
    ids.topCategory = mineTop;
    EXPECT_EQ(Tree().count("Mine/Lumvex 5.x"), 1u);
    EXPECT_EQ(Tree().count("Lumvex 5.x/Trips"), 1u);

    const CDBAssetRec first = Photo("IMG1.JPG");
    EXPECT_EQ(first.exifDate.value, 0u) << "the date went to the named field";
    CDBAssetRec withField;
    CDBIDVector named;
    named.Add(field.fieldId);
    ASSERT_EQ(connection->GetAssetInterface()->GetAssetInfo(first.assetId, kAllAssetColumns, &named, &withField),
              DB_STATUS_SUCCESS);
    ASSERT_NE(withField.fieldValues, nullptr);
    ASSERT_NE(withField.fieldValues->Find(field.fieldId), nullptr);
    SYSTEMTIME st{};
    FILETIME ft = withField.fieldValues->Find(field.fieldId)->GetFileTime().ToFileTime();
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
    EXPECT_EQ((std::vector<int>{st.wYear, st.wMonth, st.wDay}), (std::vector<int>{2004, 5, 23}));
}

} // namespace
