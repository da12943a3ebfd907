// The backup sets, runs and per-picture rows: locations split at the last '/', runs added to a
// new or an existing set, the date of the latest earlier run (kept in UTC whatever the zone), the
// runs of a set, and which run holds the newest copy of each picture.

#include "catalogue/tables/BackupTables.h"
#include "catalogue/tables/testing/TestConnection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <vector>

namespace tabletest {
namespace {

CDBBackupAssetRec Asset(std::int64_t id, const char* location)
{
    CDBBackupAssetRec asset;
    asset.assetId = id;
    asset.sourcePath = location;
    return asset;
}

class BackupTablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        connection.SetTable(DBTableKind::BackupRoot, &roots);
        for (CDBTableBase* table : std::vector<CDBTableBase*>{&roots, &units, &joins}) {
            ASSERT_EQ(table->Create(), DB_STATUS_SUCCESS);
            ASSERT_EQ(table->Open(0), DB_STATUS_SUCCESS);
        }
    }

    CDBBackupUnitRec Run(const std::string& location)
    {
        CDBBackupUnitRec run;
        run.name = "Pictures";
        run.typeFlags = 3;
        run.folder = "/home/me/Pictures";
        run.location = location;
        run.label = "DISC 1";
        run.serial = 0x1234;
        return run;
    }

    std::int64_t Add(std::int64_t existing, const std::string& location)
    {
        CDBBackupUnitRec run = Run(location);
        EXPECT_EQ(units.AddRecord(existing, run), DB_STATUS_SUCCESS) << location;
        return run.unitId;
    }

    long LiveRows(CDBTableBase& table)
    {
        long count = 0;
        DATA4* data = table.GetDataHandle();
        d4tagSelect(data, table.FindTag("ID_ND_TAG"));
        for (int rc = d4top(data); rc == r4success; rc = d4skip(data, 1))
            ++count;
        return count;
    }

    // Positions the unit table on the run and reads it with its set.
    CDBBackupUnitRec Read(std::int64_t unitId)
    {
        int found = 0;
        EXPECT_EQ(units.FindByID(unitId, found, 1), DB_STATUS_SUCCESS);
        EXPECT_EQ(found, 1);
        CDBBackupUnitRec run;
        EXPECT_EQ(units.ReadRecord(run), DB_STATUS_SUCCESS);
        return run;
    }

    TestConnection connection;
    CDBBackupRootTable roots{&connection};
    CDBBackupUnitTable units{&connection};
    CDBJoinBackupAssetTable joins{&connection};
};

TEST_F(BackupTablesTest, ANewSetKeepsTheFolderAndTheRunItsName)
{
    const std::int64_t unit = Add(0, "/backup/Set1");
    CDBBackupUnitRec run = Read(unit);
    EXPECT_EQ(run.location, "/backup/Set1");
    EXPECT_EQ(run.name, "Pictures");
    EXPECT_EQ(run.typeFlags, 3);
    EXPECT_EQ(run.folder, "/home/me/Pictures");
    EXPECT_EQ(run.label, "DISC 1");
    EXPECT_EQ(run.serial, 0x1234);
    EXPECT_EQ(run.spanId, 0);
    std::string stored;
    ASSERT_EQ(roots.GetMemoString(roots.FindMemoColumn("BKR_LOC"), stored), DB_STATUS_SUCCESS);
    EXPECT_EQ(stored, "/backup/");
    ASSERT_EQ(units.GetMemoString(units.FindMemoColumn("BKU_LOC"), stored), DB_STATUS_SUCCESS);
    EXPECT_EQ(stored, "Set1");

    struct Case {
        const char* location;
        int status;
    } cases[] = {{"/backup/A", DB_STATUS_BAD_LOCATION}, {"/backup/", DB_STATUS_BAD_LOCATION},
                 {"/backup/é", DB_STATUS_BAD_LOCATION}, {"Set2", DB_STATUS_SUCCESS}, {"/backup/日本", DB_STATUS_SUCCESS}};
    for (const Case& c : cases) {
        const long before = LiveRows(units);
        CDBBackupUnitRec run = Run(c.location);
        EXPECT_EQ(units.AddRecord(0, run), c.status) << c.location;
        EXPECT_EQ(LiveRows(units), before + (c.status == DB_STATUS_SUCCESS ? 1 : 0)) << c.location;
    }
    // A location without '/' keeps nothing in the set and all of it in the run.
    CDBBackupUnitRec set2 = Read(2);
    EXPECT_EQ(set2.location, "Set2");
}

TEST_F(BackupTablesTest, ARunOfAnExistingRunJoinsItsSet)
{
    const std::int64_t first = Add(0, "/backup/Set1");
    const long sets = LiveRows(roots);
    const std::int64_t second = Add(first, "/elsewhere/Update1");
    EXPECT_EQ(LiveRows(roots), sets);
    EXPECT_EQ(Read(second).rootId, Read(first).rootId);
    EXPECT_EQ(Read(second).location, "/backup/Update1");
    CDBBackupUnitRec run = Run("/backup/X2");
    EXPECT_EQ(units.AddRecord(99, run), DB_STATUS_NOT_FOUND);

    CDBIDVector ids;
    ASSERT_EQ(units.GetUnitIDsOfRoot(Read(first).rootId, &ids), DB_STATUS_SUCCESS);
    EXPECT_EQ(std::vector<std::int64_t>(ids.Data(), ids.Data() + ids.Count()),
              (std::vector<std::int64_t>{first, second}));
    EXPECT_EQ(units.GetUnitIDsOfRoot(0, &ids), DB_STATUS_FILE_ERROR);
    EXPECT_EQ(units.GetUnitIDsOfRoot(1, nullptr), DB_STATUS_FILE_ERROR);
}

TEST_F(BackupTablesTest, TheLastDateIsThatOfTheRunBefore)
{
    FILETIME date{1, 1};
    ASSERT_EQ(units.GetLastBackupDate(date, nullptr), DB_STATUS_SUCCESS);
    EXPECT_EQ(DBFileTime(date).value, 0u); // an empty table

    CDBBackupUnitRec first = Run("/backup/Set1");
    ASSERT_EQ(units.AddRecord(0, first), DB_STATUS_SUCCESS);
    CDBBackupUnitRec other = Run("/other/Set9");
    for (DBFileTime now; now.SetToNow(), now.Compare(first.date) <= 0;) {
    }
    ASSERT_EQ(units.AddRecord(0, other), DB_STATUS_SUCCESS);
    CDBBackupUnitRec second = Run("/backup/Set1b");
    for (DBFileTime now; now.SetToNow(), now.Compare(other.date) <= 0;) {
    }
    ASSERT_EQ(units.AddRecord(first.unitId, second), DB_STATUS_SUCCESS);

    ASSERT_EQ(units.GetLastBackupDate(date, &first), DB_STATUS_SUCCESS);
    EXPECT_EQ(DBFileTime(date), second.date);
    ASSERT_EQ(units.GetLastBackupDate(date, &second), DB_STATUS_SUCCESS);
    EXPECT_EQ(DBFileTime(date), first.date);
    ASSERT_EQ(units.GetLastBackupDate(date, &other), DB_STATUS_SUCCESS);
    EXPECT_EQ(DBFileTime(date).value, 0u); // the set's first and only run
    ASSERT_EQ(units.GetLastBackupDate(date, nullptr), DB_STATUS_SUCCESS);
    EXPECT_EQ(DBFileTime(date), second.date);
    CDBBackupUnitRec noSet;
    EXPECT_EQ(units.GetLastBackupDate(date, &noSet), DB_STATUS_NOT_FOUND);
}

TEST_F(BackupTablesTest, RunDatesAreUtcWhateverTheZone)
{
    const char* zone = std::getenv("TZ");
    const std::string saved = zone ? zone : "";
    setenv("TZ", "CST-8", 1);
    tzset();
    DBFileTime before;
    before.SetToNow();
    CDBBackupUnitRec run = Run("/backup/Set1");
    const int status = units.AddRecord(0, run);
    DBFileTime after;
    after.SetToNow();
    if (zone)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    ASSERT_EQ(status, DB_STATUS_SUCCESS);
    const DBFileTime stored = Read(run.unitId).date;
    EXPECT_EQ(stored, run.date);
    EXPECT_GE(stored, before);
    EXPECT_LE(stored, after);
}

TEST_F(BackupTablesTest, TheNewestRunThatWroteAPictureDecides)
{
    // Runs 5 and 9: rows whose run ids are given, as the backup writes them.
    ASSERT_EQ(joins.AddAssets(5, {Asset(7, "a"), Asset(8, "b"), Asset(0, "skipped")}), DB_STATUS_SUCCESS);
    ASSERT_EQ(joins.AddAssets(9, {Asset(7, ""), Asset(10, "c")}), DB_STATUS_SUCCESS);
    ASSERT_EQ(joins.AddAssets(4, {Asset(8, "old")}), DB_STATUS_SUCCESS);
    ASSERT_EQ(joins.AddAssets(9, {}), DB_STATUS_SUCCESS);

    CDBIDVector both;
    both.Add(9);
    both.Add(5);
    std::vector<CDBBackupAssetRec> located;
    std::map<std::int64_t, std::int64_t> newest;
    ASSERT_EQ(joins.GetBackupAssetRecs(both, located, newest), DB_STATUS_SUCCESS);
    EXPECT_EQ(newest, (std::map<std::int64_t, std::int64_t>{{7, 9}, {8, 5}, {10, 9}}));
    std::map<std::int64_t, std::string> where;
    for (const CDBBackupAssetRec& asset : located)
        where[asset.assetId] = asset.sourcePath;
    EXPECT_EQ(where, (std::map<std::int64_t, std::string>{{8, "b"}, {10, "c"}}));
    std::map<std::int64_t, std::int64_t> present;
    ASSERT_EQ(joins.GetBackedUpAssetIDs(both, present), DB_STATUS_SUCCESS);
    EXPECT_EQ(present, (std::map<std::int64_t, std::int64_t>{{8, 8}, {10, 10}}));

    CDBIDVector fiveAlone;
    fiveAlone.Add(5);
    located.clear();
    newest.clear();
    ASSERT_EQ(joins.GetBackupAssetRecs(fiveAlone, located, newest), DB_STATUS_SUCCESS);
    ASSERT_EQ(located.size(), 2u);
    EXPECT_EQ(located[0].assetId, 8);
    EXPECT_EQ(located[1].assetId, 7);
    EXPECT_EQ(located[1].sourcePath, "a");
    EXPECT_EQ(newest.at(7), 5);
}

TEST_F(BackupTablesTest, MergesLeaveTheTablesAsTheyAre)
{
    TestConnection otherConnection;
    CDBBackupRootTable otherRoots(&otherConnection);
    CDBBackupUnitTable otherUnits(&otherConnection);
    otherConnection.SetTable(DBTableKind::BackupRoot, &otherRoots);
    for (CDBTableBase* table : std::vector<CDBTableBase*>{&otherRoots, &otherUnits}) {
        ASSERT_EQ(table->Create(), DB_STATUS_SUCCESS);
        ASSERT_EQ(table->Open(0), DB_STATUS_SUCCESS);
    }
    CDBBackupUnitRec run = Run("/backup/Set1");
    ASSERT_EQ(otherUnits.AddRecord(0, run), DB_STATUS_SUCCESS);
    EXPECT_EQ(roots.MergeFromTable(&otherRoots, 0, nullptr), DB_STATUS_SUCCESS);
    EXPECT_EQ(units.MergeFromTable(&otherUnits, 0, nullptr), DB_STATUS_SUCCESS);
    EXPECT_EQ(LiveRows(roots), 0);
    EXPECT_EQ(LiveRows(units), 0);
}

} // namespace
} // namespace tabletest
