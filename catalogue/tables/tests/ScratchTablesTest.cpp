// The scratch tables: the Temp table of ids and the asset move work table.

#include "catalogue/tables/AssetMoveTable.h"
#include "catalogue/tables/TempTable.h"
#include "catalogue/tables/testing/TestConnection.h"

#include "platform/files/Paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace tabletest {

namespace scratch_tables_test {

namespace {

// The ids of the Temp table walked in the order of the selected tag (natural order for none),
// deleted ones included, with their deletion marks.
struct Walked {
    std::vector<std::int64_t> ids;
    std::vector<int> deleted;
};

Walked Walk(CDBTempTable& table, const char* tagName)
{
    Walked walked;
    DATA4* data = table.GetDataHandle();
    d4tagSelect(data, tagName ? table.FindTag(tagName) : nullptr);
    for (int rc = d4top(data); rc == r4success; rc = d4skip(data, 1)) {
        walked.ids.push_back(table.GetFieldInt64(table.FindColumn("TEMPID")));
        walked.deleted.push_back(d4deleted(data));
    }
    return walked;
}

// The files under the temporary folder, where the engine makes its temporary tables (in a
// private folder of the process).
std::set<std::string> TempFiles()
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(files::TempFolder()))
        if (entry.is_regular_file())
            names.insert(std::filesystem::relative(entry.path(), files::TempFolder()).string());
    return names;
}

class TempTableTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(table.Create(), DB_STATUS_SUCCESS); }

    TestConnection connection;
    CDBTempTable table{&connection};
};

TEST_F(TempTableTest, IsOneTemporaryIdColumnWithItsTag)
{
    ASSERT_TRUE(table.IsOpen());
    std::vector<std::string> names;
    for (FIELD4* f : table.GetColumns().InOrder())
        names.push_back(f4name(f));
    EXPECT_EQ(names, (std::vector<std::string>{"TEMPID"}));
    EXPECT_EQ(f4type(table.FindColumn("TEMPID")), r4double);
    ASSERT_NE(table.FindTag("TEMPID_TAG"), nullptr);
    EXPECT_STREQ(t4expr(table.FindTag("TEMPID_TAG")), "TEMPID");
    EXPECT_EQ(t4unique(table.FindTag("TEMPID_TAG")), 0);
    EXPECT_EQ(table.FindTag("ID_TAG"), nullptr);
    EXPECT_EQ(table.GetDataPath(), "");
    EXPECT_EQ(d4tagSelected(table.GetDataHandle()), nullptr);
    // It cannot be opened by name, nor described for an index repair.
    EXPECT_EQ(table.Open(0), DB_STATUS_NOT_SUPPORTED);
    DBTagList tags;
    std::string idColumn;
    EXPECT_EQ(table.GetTagInfo(tags, idColumn, "x"), DB_STATUS_NOT_SUPPORTED);
}

TEST_F(TempTableTest, WalksInAddedOrderAndAscendingOnItsTag)
{
    CDBIDVector ids;
    for (std::int64_t id : {7, 3, 5, 3, 7})
        ids.Add(id);
    ASSERT_EQ(table.AddIDs(ids), DB_STATUS_SUCCESS);
    EXPECT_EQ(Walk(table, nullptr).ids, (std::vector<std::int64_t>{7, 3, 5}));
    EXPECT_EQ(Walk(table, "TEMPID_TAG").ids, (std::vector<std::int64_t>{3, 5, 7}));

    // Ids beyond 32 bits and negative ones are kept exactly; an array adds in its order.
    const std::int64_t more[] = {(1LL << 52) + 1, -4, 5, (1LL << 52) + 1};
    ASSERT_EQ(table.AddIDArray(more, 4), DB_STATUS_SUCCESS);
    EXPECT_EQ(Walk(table, nullptr).ids, (std::vector<std::int64_t>{7, 3, 5, (1LL << 52) + 1, -4}));
    EXPECT_EQ(table.AddIDArray(nullptr, 3), DB_STATUS_SUCCESS);
}

// Ascending ids into an empty table are appended without a look-up each: every other array
// still finds the ids already there, its own repeats included.
TEST_F(TempTableTest, ArraysAddEachIdOnceWhateverTheirOrderAndWhatIsThere)
{
    using Array = std::vector<std::int64_t>;
    const struct {
        const char* label;
        std::vector<Array> arrays;
        Array walked;
    } cases[] = {
        {"ascending, then ascending over it", {{1, 2, 3}, {2, 3, 4}}, {1, 2, 3, 4}},
        {"ascending with a repeat", {{1, 2, 2, 3}}, {1, 2, 3}},
        {"descending", {{3, 2, 1}}, {3, 2, 1}},
        {"one, then ascending from below it", {{5}, {1, 5, 9}}, {5, 1, 9}},
    };
    for (const auto& c : cases) {
        CDBTempTable fresh(&connection);
        ASSERT_EQ(fresh.Create(), DB_STATUS_SUCCESS) << c.label;
        for (const Array& array : c.arrays)
            ASSERT_EQ(fresh.AddIDArray(array.data(), static_cast<std::int32_t>(array.size())), DB_STATUS_SUCCESS)
                << c.label;
        EXPECT_EQ(Walk(fresh, nullptr).ids, c.walked) << c.label;
        Array sorted = c.walked;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(Walk(fresh, "TEMPID_TAG").ids, sorted) << c.label;
    }
    // A table emptied by a clear takes an ascending array as a new one does.
    const std::int64_t ids[] = {4, 6};
    ASSERT_EQ(table.AddIDArray(ids, 2), DB_STATUS_SUCCESS);
    ASSERT_EQ(table.Clear(), DB_STATUS_SUCCESS);
    ASSERT_EQ(table.AddIDArray(ids, 2), DB_STATUS_SUCCESS);
    EXPECT_EQ(Walk(table, "TEMPID_TAG").ids, (Array{4, 6}));
    int found = 0;
    ASSERT_EQ(table.SeekID(6, found, 0), DB_STATUS_SUCCESS);
    EXPECT_EQ(found, 1);
}

TEST_F(TempTableTest, SeekFindsExactIdsAndKeepsTheCallersTag)
{
    const std::int64_t ids[] = {10, 20, 30};
    ASSERT_EQ(table.AddIDArray(ids, 3), DB_STATUS_SUCCESS);
    DATA4* data = table.GetDataHandle();
    ASSERT_EQ(d4go(data, 1), r4success);
    struct Case {
        std::int64_t id;
        int found;
    } cases[] = {{20, 1}, {25, 0}, {40, 0}, {5, 0}};
    for (const Case& c : cases) {
        int found = -1;
        EXPECT_EQ(table.SeekID(c.id, found, 0), DB_STATUS_SUCCESS) << c.id;
        EXPECT_EQ(found, c.found) << c.id;
        EXPECT_EQ(d4recNo(data), 1) << "a look-up without positioning moves nothing";
    }
    int found = 0;
    ASSERT_EQ(table.SeekID(30, found, 1), DB_STATUS_SUCCESS);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(d4recNo(data), 3);
    EXPECT_EQ(d4tagSelected(data), nullptr);
    d4tagSelect(data, table.FindTag("TEMPID_TAG"));
    ASSERT_EQ(table.SeekID(10, found, 1), DB_STATUS_SUCCESS);
    EXPECT_EQ(d4tagSelected(data), table.FindTag("TEMPID_TAG"));
}

TEST_F(TempTableTest, ARemovedIdStaysMarkedAndIsNotAddedAgain)
{
    const std::int64_t ids[] = {1, 2};
    ASSERT_EQ(table.AddIDArray(ids, 2), DB_STATUS_SUCCESS);
    EXPECT_EQ(table.RemoveID(2), DB_STATUS_SUCCESS);
    EXPECT_EQ(table.AddIDArray(ids + 1, 1), DB_STATUS_SUCCESS);
    Walked walked = Walk(table, nullptr);
    EXPECT_EQ(walked.ids, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(walked.deleted, (std::vector<int>{0, 1}));
    EXPECT_EQ(table.RemoveID(99), DB_STATUS_NOT_FOUND);
}

TEST_F(TempTableTest, ClearEmptiesTheTableAndAnEmptyOneToo)
{
    EXPECT_EQ(table.Clear(), DB_STATUS_SUCCESS);
    const std::int64_t ids[] = {4, 5, 6};
    ASSERT_EQ(table.AddIDArray(ids, 3), DB_STATUS_SUCCESS);
    ASSERT_EQ(table.RemoveID(5), DB_STATUS_SUCCESS);
    EXPECT_EQ(table.Clear(), DB_STATUS_SUCCESS);
    EXPECT_EQ(d4recCount(table.GetDataHandle()), 0);
    // After the pack a removed id can come back.
    ASSERT_EQ(table.AddIDArray(ids + 1, 1), DB_STATUS_SUCCESS);
    EXPECT_EQ(Walk(table, nullptr).ids, (std::vector<std::int64_t>{5}));
}

TEST(TempTable, ItsFilesExistOnlyWhileItIsOpen)
{
    TestConnection connection;
    const std::set<std::string> before = TempFiles();
    {
        CDBTempTable table(&connection);
        ASSERT_EQ(table.Create(), DB_STATUS_SUCCESS);
        const std::int64_t id = 8;
        ASSERT_EQ(table.AddIDArray(&id, 1), DB_STATUS_SUCCESS);
        EXPECT_GT(TempFiles().size(), before.size());
        // A second create replaces the first table.
        ASSERT_EQ(table.Create(), DB_STATUS_SUCCESS);
        EXPECT_EQ(d4recCount(table.GetDataHandle()), 0);
    }
    EXPECT_EQ(TempFiles(), before);
    // Nothing lands in the catalogue folder.
    EXPECT_TRUE(std::filesystem::is_empty(connection.GetDBPath()));
}

TEST(TempTable, OnAnUnopenedTableEveryOperationAnswersTableMissing)
{
    TestConnection connection;
    CDBTempTable table(&connection);
    int found = 1;
    EXPECT_EQ(table.SeekID(1, found, 0), DB_STATUS_TABLE_MISSING);
    EXPECT_EQ(found, 0);
    const std::int64_t id = 1;
    EXPECT_EQ(table.AddIDArray(&id, 1), DB_STATUS_TABLE_MISSING);
    EXPECT_EQ(table.RemoveID(1), DB_STATUS_TABLE_MISSING);
    EXPECT_EQ(table.Clear(), DB_STATUS_TABLE_MISSING);
}

// ---- the asset move work table

struct MoveRow {
    std::int64_t assetId, folderId, folderRootId, newAssetId;
    std::string target, source;
    bool operator==(const MoveRow&) const = default;
};

std::vector<MoveRow> Rows(CDBAssetMoveTable& table)
{
    std::vector<MoveRow> rows;
    DATA4* data = table.GetDataHandle();
    d4tagSelect(data, nullptr);
    for (int rc = d4top(data); rc == r4success; rc = d4skip(data, 1)) {
        MoveRow row{table.GetFieldInt64(table.FindColumn("ASSET_ID")),
                    table.GetFieldInt64(table.FindColumn("FOLDER_ID")),
                    table.GetFieldInt64(table.FindColumn("FOLD_RT_ID")),
                    table.GetFieldInt64(table.FindColumn("NWASSET_ID")),
                    {},
                    {}};
        table.GetFieldString(table.FindColumn("TARGET_LOC"), row.target);
        table.GetFieldString(table.FindColumn("SOURCE_LOC"), row.source);
        rows.push_back(row);
    }
    return rows;
}

AssetMoveEntry Entry(std::int64_t asset, const std::string& target, std::int64_t folder = 0)
{
    AssetMoveEntry e;
    e.reserved = 77;
    e.assetId = asset;
    e.targetLocation = target;
    e.sourceLocation = "/from/" + std::to_string(asset) + ".jpg";
    e.folderRootId = 2;
    e.folderId = folder;
    e.newAssetId = asset + 1000;
    return e;
}

class AssetMoveTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(table.Create(), DB_STATUS_SUCCESS); }

    TestConnection connection;
    CDBAssetMoveTable table{&connection};
};

TEST_F(AssetMoveTest, HasItsColumnsAndTag)
{
    std::vector<std::string> names;
    for (FIELD4* f : table.GetColumns().InOrder())
        names.push_back(std::string(f4name(f)) + ":" + static_cast<char>(f4type(f)) + std::to_string(f4len(f)));
    EXPECT_EQ(names, (std::vector<std::string>{"ASSET_ID:B8", "TARGET_LOC:C520", "SOURCE_LOC:C520", "FOLDER_ID:B8",
                                               "FOLD_RT_ID:B8", "NWASSET_ID:B8"}));
    ASSERT_NE(table.FindTag("ASS_ID_TAG"), nullptr);
    EXPECT_STREQ(t4expr(table.FindTag("ASS_ID_TAG")), "ASSET_ID");
    EXPECT_EQ(table.Open(0), DB_STATUS_NOT_SUPPORTED);
}

TEST_F(AssetMoveTest, KeepsOneRowPerAssetWithTheFirstEntry)
{
    const AssetMoveEntry first[] = {Entry(5, "/to/a/5.jpg", 11), Entry(6, "/to/a/6.jpg", 11),
                                    Entry(5, "/to/b/5.jpg", 12)};
    ASSERT_EQ(table.AddEntries(first, 3), DB_STATUS_SUCCESS);
    const AssetMoveEntry second[] = {Entry(6, "/to/c/6.jpg", 13), Entry(7, "/to/c/7.jpg", 13)};
    ASSERT_EQ(table.AddEntries(second, 2), DB_STATUS_SUCCESS);
    EXPECT_EQ(Rows(table), (std::vector<MoveRow>{{5, 11, 2, 1005, "/to/a/5.jpg", "/from/5.jpg"},
                                                 {6, 11, 2, 1006, "/to/a/6.jpg", "/from/6.jpg"},
                                                 {7, 13, 2, 1007, "/to/c/7.jpg", "/from/7.jpg"}}));
    DATA4* data = table.GetDataHandle();
    ASSERT_EQ(d4go(data, 2), r4success);
    for (std::int64_t asset : {5, 6, 7, 8}) {
        int contains = -1;
        EXPECT_EQ(table.ContainsAsset(asset, contains), DB_STATUS_SUCCESS);
        EXPECT_EQ(contains, asset == 8 ? 0 : 1) << asset;
    }
    EXPECT_EQ(d4recNo(data), 2);
    EXPECT_EQ(d4tagSelected(data), nullptr);
}

TEST_F(AssetMoveTest, ALocationThatDoesNotFitIsRefusedNotCut)
{
    const std::string folder = "/to/" + std::string(CDBAssetMoveTable::kLocationWidth - 10, 'd') + "/";
    AssetMoveEntry fits = Entry(1, folder + "1.jpg");
    ASSERT_EQ(fits.targetLocation.size(), CDBAssetMoveTable::kLocationWidth);
    AssetMoveEntry tooLong = Entry(2, folder + "22.jpg");
    AssetMoveEntry sourceTooLong = Entry(3, "/to/3.jpg");
    sourceTooLong.sourceLocation = std::string(CDBAssetMoveTable::kLocationWidth + 1, 's');
    const AssetMoveEntry entries[] = {fits, tooLong, Entry(4, "/to/4.jpg")};
    EXPECT_EQ(table.AddEntries(entries, 3), DB_STATUS_BAD_ARGUMENT);
    // The rows before the failure stay; nothing after it is added.
    std::vector<MoveRow> rows = Rows(table);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].target, fits.targetLocation);
    EXPECT_EQ(table.AddEntries(&sourceTooLong, 1), DB_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(Rows(table).size(), 1u);
}

TEST(AssetMoveTable, ItsRowsGoWhenItCloses)
{
    TestConnection connection;
    const std::set<std::string> before = TempFiles();
    CDBAssetMoveTable table(&connection);
    ASSERT_EQ(table.Create(), DB_STATUS_SUCCESS);
    const AssetMoveEntry entry = Entry(1, "/to/1.jpg");
    ASSERT_EQ(table.AddEntries(&entry, 1), DB_STATUS_SUCCESS);
    EXPECT_GT(TempFiles().size(), before.size());
    ASSERT_EQ(table.CloseTable(), DB_STATUS_SUCCESS);
    EXPECT_EQ(TempFiles(), before);
    ASSERT_EQ(table.Create(), DB_STATUS_SUCCESS);
    EXPECT_EQ(d4recCount(table.GetDataHandle()), 0);
    EXPECT_EQ(table.AddEntries(&entry, 1), DB_STATUS_SUCCESS);
    ASSERT_EQ(table.CloseTable(), DB_STATUS_SUCCESS);
    int contains = 0;
    EXPECT_EQ(table.AddEntries(&entry, 1), DB_STATUS_TABLE_MISSING);
    EXPECT_EQ(table.ContainsAsset(1, contains), DB_STATUS_TABLE_MISSING);
}

} // namespace

} // namespace scratch_tables_test
} // namespace tabletest
