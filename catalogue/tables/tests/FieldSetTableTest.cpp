// The register of per-asset field tables: names once in any case and without their blanks, found
// whole, listed under the table's lock, and left alone by merges.

#include "catalogue/tables/FieldSetTables.h"
#include "catalogue/tables/tests/TableFixture.h"

#include <gtest/gtest.h>

namespace tabletest {
namespace {

class FieldSetTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(table.Create(), DB_STATUS_SUCCESS);
        ASSERT_EQ(table.Open(0), DB_STATUS_SUCCESS);
        for (const char* name : {"AssetExif", "ExifImage", "ExifGPS"}) {
            std::int64_t id = 0;
            ASSERT_EQ(table.AddRecord(name, id), DB_STATUS_SUCCESS);
            ids.push_back(id);
        }
    }

    TestConnection connection;
    CDBFieldSetTableTable table{&connection};
    std::vector<std::int64_t> ids;
};

TEST_F(FieldSetTableTest, ANameIsRegisteredOnceInAnyCaseAndWithoutItsBlanks)
{
    struct Case {
        const char* name;
        int status;
        std::int64_t id; // 0: a new id
    };
    const Case cases[] = {
        {"assetexif ", DB_STATUS_ALREADY_EXISTS, ids[0]},
        {"  EXIFGPS", DB_STATUS_ALREADY_EXISTS, ids[2]},
        {"Asset", DB_STATUS_SUCCESS, 0},         // not the beginning of AssetExif
        {"AssetExifMore", DB_STATUS_SUCCESS, 0}, // nor longer than it
        {"Exif\" Image", DB_STATUS_SUCCESS, 0},  // a quote stays text
    };
    for (const Case& c : cases) {
        CDBFieldSetTableRec record;
        record.name = c.name;
        EXPECT_EQ(table.AddRecord(record), c.status) << c.name;
        if (c.id != 0)
            EXPECT_EQ(record.tableId, c.id) << c.name;
        else
            EXPECT_GT(record.tableId, ids.back()) << c.name;
    }
    std::int64_t id = 0;
    ASSERT_EQ(table.FindTableByName("Asset", id), DB_STATUS_SUCCESS);
    EXPECT_GT(id, ids.back());
    ASSERT_EQ(table.FindTableByName("Exif\" Image", id), DB_STATUS_SUCCESS);
    EXPECT_EQ(table.FindTableByName("Exif", id), DB_STATUS_NOT_FOUND) << "found whole";
    EXPECT_EQ(table.FindTableByName("assetexif", id), DB_STATUS_NOT_FOUND) << "found with case";
}

TEST_F(FieldSetTableTest, TheListHoldsTheLiveTablesAndPassesOverHeldIds)
{
    ASSERT_EQ(table.DeleteByID(ids[1]), DB_STATUS_SUCCESS);
    std::int64_t id = 0;
    EXPECT_EQ(table.AddRecord("ExifImage", id), DB_STATUS_SUCCESS) << "a deleted name is free";
    FieldSetTableRecCollection list(true);
    list.Add(ids[0], new CDBFieldSetTableRec);
    ASSERT_EQ(table.GetTableList(list), DB_STATUS_SUCCESS);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetAt(0)->name, "");
    EXPECT_EQ(list.GetAt(1)->name, "ExifGPS");
    EXPECT_EQ(list.GetAt(2)->tableId, id);
    EXPECT_NE(list.GetAt(2)->TS.value, 0u);
    // The lock is let go: another opener may write.
    OtherOpener other(connection.Path("FieldSetTable.dbf"));
    ASSERT_NE(other.data, nullptr);
    EXPECT_EQ(d4lock(other.data, 1), r4success);

    TestConnection otherCatalogue;
    CDBFieldSetTableTable theirs(&otherCatalogue);
    ASSERT_EQ(theirs.Create(), DB_STATUS_SUCCESS);
    ASSERT_EQ(theirs.Open(0), DB_STATUS_SUCCESS);
    ASSERT_EQ(theirs.AddRecord("MakerFuji", id), DB_STATUS_SUCCESS);
    EXPECT_EQ(table.MergeFromTable(&theirs, 0, nullptr), DB_STATUS_SUCCESS);
    EXPECT_EQ(table.FindTableByName("MakerFuji", id), DB_STATUS_NOT_FOUND);
}

} // namespace
} // namespace tabletest
