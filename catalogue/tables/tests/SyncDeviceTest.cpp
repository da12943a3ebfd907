// The sync devices and the assets copied to them: the pair key, adding with the checks of pair,
// asset and device, editing by pair, the marks a deleted asset leaves and their purge, and the
// rules block read back exactly, also from a damaged file.

#include "catalogue/tables/SyncDeviceTables.h"
#include "catalogue/tables/testing/AssetCatalogueDouble.h"
#include "catalogue/tables/testing/TestConnection.h"

#include <gtest/gtest.h>

#include <vector>

namespace tabletest {
namespace {

class SyncDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        connection.SetTable(DBTableKind::Asset, &assets);
        connection.SetTable(DBTableKind::SyncDevice, &devices);
        connection.SetTable(DBTableKind::JoinSyncDeviceAsset, &joins);
        for (CDBTableBase* table : std::vector<CDBTableBase*>{&assets, &devices, &joins}) {
            ASSERT_EQ(table->Create(), DB_STATUS_SUCCESS);
            ASSERT_EQ(table->Open(0), DB_STATUS_SUCCESS);
        }
        for (int i = 0; i < 12; ++i)
            assets.Append();
        for (int i = 0; i < 5; ++i)
            Device("device " + std::to_string(i + 1));
    }

    std::int64_t Device(const std::string& name, const std::string& rules = "")
    {
        CDBSyncDeviceRec device;
        device.name = name;
        device.deviceIdentity = "1234567890";
        device.isPush = 1;
        device.lastSyncInfo = "never";
        if (!rules.empty())
            device.SetData(reinterpret_cast<const BYTE*>(rules.data()), static_cast<std::int32_t>(rules.size()));
        EXPECT_EQ(devices.AddRecord(device), DB_STATUS_SUCCESS);
        return device.deviceId;
    }

    CDBJoinSyncDeviceAssetRec Copy(std::int64_t device, std::int64_t asset, const std::string& path = "/media/x.jpg")
    {
        CDBJoinSyncDeviceAssetRec row;
        row.deviceId = device;
        row.assetId = asset;
        row.deviceFilePath = path;
        return row;
    }

    std::int64_t Add(std::int64_t device, std::int64_t asset)
    {
        CDBJoinSyncDeviceAssetRec row = Copy(device, asset);
        EXPECT_EQ(joins.AddRecord(row), DB_STATUS_SUCCESS) << device << "/" << asset;
        return row.id;
    }

    // The ids of the device's rows, all or only the marked ones.
    std::vector<std::int64_t> Rows(std::int64_t device, int onlyMarked)
    {
        JoinSyncDeviceAssetRecCollection rows(true);
        EXPECT_EQ(joins.GetRecordList(device, onlyMarked, rows), DB_STATUS_SUCCESS);
        std::vector<std::int64_t> ids;
        for (std::int32_t i = 0; i < rows.GetCount(); ++i)
            ids.push_back(rows.GetAt(i)->id);
        return ids;
    }

    TestConnection connection;
    IdTable assets{&connection, "Asset", "ASSET_ID"};
    CDBSyncDeviceTable devices{&connection};
    CDBJoinSyncDeviceAssetTable joins{&connection};
};

TEST_F(SyncDeviceTest, ThePairKeyIsTwoIdsOfSeventeenDigits)
{
    const std::string key = CDBJoinSyncDeviceAssetTable::PairKey(5, 12);
    EXPECT_EQ(key, "0000000000000000500000000000000012");
    EXPECT_EQ(key.size(), 34u);
    const std::int64_t id = Add(5, 12);
    CDBJoinSyncDeviceAssetRec row;
    ASSERT_EQ(joins.GetRecordByID(id, row), DB_STATUS_SUCCESS);
    EXPECT_STREQ(t4expr(joins.FindTag("SAJ_TAG")), "STRZERO(SYNCDEV_ID,17)+STRZERO(ASSET_ID,17)");
    EXPECT_EQ(row.deviceFilePath, "/media/x.jpg");
    EXPECT_EQ(row.isDeleted, 255);
    // The tag's key of the row is the seek key.
    DATA4* data = joins.GetDataHandle();
    EXPR4* expression = expr4parse(data, t4expr(joins.FindTag("SAJ_TAG")));
    ASSERT_NE(expression, nullptr);
    EXPECT_EQ(std::string(expr4str(expression)), key);
    expr4free(expression);
    d4tagSelect(data, joins.FindTag("SAJ_TAG"));
    EXPECT_EQ(d4seek(data, key.c_str()), r4success);
    int found = 0;
    EXPECT_EQ(joins.FindRecord(5, 12, found), DB_STATUS_SUCCESS);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(joins.FindRecord(5, 1, found), DB_STATUS_SUCCESS);
    EXPECT_EQ(found, 0);
}

TEST_F(SyncDeviceTest, RowsAreCheckedForPairAssetAndDevice)
{
    Add(1, 3);
    struct Case {
        std::int64_t device, asset;
        int status;
    } cases[] = {{1, 3, DB_STATUS_ALREADY_EXISTS}, {2, 3, DB_STATUS_SUCCESS}, {1, 13, DB_STATUS_REFERENCE_MISSING},
                 {6, 3, DB_STATUS_REFERENCE_MISSING}, {1, 0, DB_STATUS_SUCCESS}, {1, 0, DB_STATUS_SUCCESS},
                 {6, 0, DB_STATUS_REFERENCE_MISSING}};
    for (const Case& c : cases) {
        CDBJoinSyncDeviceAssetRec row = Copy(c.device, c.asset);
        EXPECT_EQ(joins.AddRecord(row), c.status) << c.device << "/" << c.asset;
    }
    EXPECT_EQ(Rows(1, 0).size(), 3u); // asset 0 twice
    EXPECT_EQ(connection.lastEngineError, 0);
}

TEST_F(SyncDeviceTest, AnEditFindsTheRowByItsPairAndKeepsTheIds)
{
    const std::int64_t id = Add(2, 7);
    CDBJoinSyncDeviceAssetRec edit = Copy(2, 7, "/media/new.jpg");
    edit.id = id + 100;
    edit.isDeleted = 1;
    SYSTEMTIME st{2024, 2, 4, 29, 12, 30, 15, 250};
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    edit.deviceFileDate = DBFileTime(ft);
    ASSERT_EQ(joins.EditRecord(edit), DB_STATUS_SUCCESS);
    CDBJoinSyncDeviceAssetRec row;
    ASSERT_EQ(joins.GetRecordByID(id, row), DB_STATUS_SUCCESS);
    EXPECT_EQ(row.id, id);
    EXPECT_EQ(row.deviceId, 2);
    EXPECT_EQ(row.assetId, 7);
    EXPECT_EQ(row.deviceFilePath, "/media/new.jpg");
    EXPECT_EQ(row.isDeleted, 1);
    EXPECT_EQ(row.deviceFileDate, DBFileTime(ft));
    EXPECT_EQ(joins.EditRecord(Copy(2, 8)), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(joins.GetRecordByID(id + 100, row), DB_STATUS_NOT_FOUND);
}

TEST_F(SyncDeviceTest, ADeletedAssetsRowsAreMarkedThenPurged)
{
    const std::int64_t a = Add(1, 4), b = Add(1, 5), c = Add(1, 6), other = Add(2, 5);
    ASSERT_EQ(joins.MarkDeletedForAsset(5), DB_STATUS_SUCCESS);
    EXPECT_EQ(joins.MarkDeletedForAsset(11), DB_STATUS_SUCCESS); // no row: nothing to do
    EXPECT_EQ(Rows(1, 1), std::vector<std::int64_t>{b});
    EXPECT_EQ(Rows(2, 1), std::vector<std::int64_t>{other});
    EXPECT_EQ(Rows(1, 0), (std::vector<std::int64_t>{a, b, c}));

    ASSERT_EQ(joins.PurgeMarkedForDevice(1), DB_STATUS_SUCCESS);
    EXPECT_EQ(Rows(1, 0), (std::vector<std::int64_t>{a, c}));
    EXPECT_EQ(Rows(1, 1), std::vector<std::int64_t>{});
    EXPECT_EQ(Rows(2, 1), std::vector<std::int64_t>{other});
    // The pair is free again.
    int found = 1;
    EXPECT_EQ(joins.FindRecord(1, 5, found), DB_STATUS_SUCCESS);
    EXPECT_EQ(found, 0);
}

TEST_F(SyncDeviceTest, DeletingADevicesRowsNeedsRowsUnderItsTag)
{
    EXPECT_EQ(joins.DeleteAllForDevice(3), DB_STATUS_NOT_FOUND);
    Add(3, 1);
    Add(3, 2);
    ASSERT_EQ(joins.DeleteAllForDevice(3), DB_STATUS_SUCCESS);
    EXPECT_EQ(Rows(3, 0), std::vector<std::int64_t>{});
    // Rows marked deleted are still under the device's tag.
    EXPECT_EQ(joins.DeleteAllForDevice(3), DB_STATUS_SUCCESS);
}

TEST_F(SyncDeviceTest, TheRulesBlockReadsBackExactly)
{
    const std::string rules("\x00\x01\xff rules \x00", 11);
    const std::int64_t id = Device("with rules", rules);
    SyncDeviceRecCollection all(true);
    ASSERT_EQ(devices.GetRecordList(all), DB_STATUS_SUCCESS);
    ASSERT_EQ(all.GetCount(), 6);
    const CDBSyncDeviceRec* read = all.Find(id);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetLength(), 11);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(read->GetData()), 11), rules);
    EXPECT_EQ(read->name, "with rules");
    EXPECT_EQ(read->isPush, 1);
    EXPECT_EQ(read->isPull, 255);
    EXPECT_EQ(read->lastSyncInfo, "never");
    EXPECT_EQ(all.Find(1)->GetLength(), 0);

    // A size that the memo does not hold is read no further than the memo; a smaller one is read
    // as it says.
    DATA4* data = devices.GetDataHandle();
    for (long size : {4000L, 3L, -5L}) {
        d4tagSelect(data, devices.FindTag("ID_ND_TAG"));
        ASSERT_EQ(devices.SeekNumber(id), 0);
        ASSERT_EQ(devices.LockRecord(d4recNo(data)), DB_STATUS_SUCCESS);
        f4assignLong(devices.FindColumn("SYNC_RSIZE"), size);
        ASSERT_EQ(devices.UnlockRecord(devices.WriteRecord()), DB_STATUS_SUCCESS);
        CDBSyncDeviceRec damaged;
        ASSERT_EQ(devices.ReadRecord(damaged), DB_STATUS_SUCCESS);
        const std::int32_t expected = size > 11 ? 11 : size < 0 ? 0 : static_cast<std::int32_t>(size);
        ASSERT_EQ(damaged.GetLength(), expected) << size;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(damaged.GetData()), static_cast<std::size_t>(expected)),
                  rules.substr(0, static_cast<std::size_t>(expected)));
    }
}

TEST_F(SyncDeviceTest, ADeviceChangedSinceItWasReadIsNotEdited)
{
    SyncDeviceRecCollection all(true);
    ASSERT_EQ(devices.GetRecordList(all), DB_STATUS_SUCCESS);
    CDBSyncDeviceRec first = *all.Find(2), second = *all.Find(2);
    for (DBFileTime now; now.SetToNow(), now.Compare(first.TS) <= 0;) {
    }
    first.name = std::string(100, 'n'); // cut to the column's 80
    const std::string rules = "new";
    first.SetData(reinterpret_cast<const BYTE*>(rules.data()), 3);
    ASSERT_EQ(devices.EditRecord(first), DB_STATUS_SUCCESS);
    EXPECT_EQ(devices.EditRecord(second), DB_STATUS_ROW_CHANGED);
    second.deviceId = 77;
    EXPECT_EQ(devices.EditRecord(second), DB_STATUS_NOT_FOUND);
    SyncDeviceRecCollection again(true);
    ASSERT_EQ(devices.GetRecordList(again), DB_STATUS_SUCCESS);
    EXPECT_EQ(again.Find(2)->name, std::string(80, 'n'));
    EXPECT_EQ(again.Find(2)->GetLength(), 3);
}

TEST_F(SyncDeviceTest, NeitherTableIsMergedNorDumped)
{
    TestConnection otherConnection;
    CDBSyncDeviceTable other(&otherConnection);
    ASSERT_EQ(other.Create(), DB_STATUS_SUCCESS);
    ASSERT_EQ(other.Open(0), DB_STATUS_SUCCESS);
    CDBSyncDeviceRec device;
    ASSERT_EQ(other.AddRecord(device), DB_STATUS_SUCCESS);
    struct Shown : MaintenanceProgress {
        int AddMessage(const char* text, int) override
        {
            texts.push_back(text);
            return answer;
        }
        int Step(int) override { return 1; }
        std::vector<std::string> texts;
        int answer = 1;
    } shown;
    EXPECT_EQ(devices.MergeFromTable(&other, 0, &shown), DB_STATUS_SUCCESS);
    EXPECT_EQ(shown.texts, std::vector<std::string>{"從資料庫匯入至 SyncDevice表單"});
    shown.answer = 0;
    EXPECT_EQ(joins.MergeFromTable(&other, 0, &shown), DB_STATUS_CANCELLED);
    SyncDeviceRecCollection all(true);
    ASSERT_EQ(devices.GetRecordList(all), DB_STATUS_SUCCESS);
    EXPECT_EQ(all.GetCount(), 5);
    EXPECT_EQ(devices.ExportTableToXml(nullptr, 0, nullptr), DB_STATUS_SUCCESS);
}

} // namespace
} // namespace tabletest
