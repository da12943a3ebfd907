#include "catalogue/operations/SyncDeviceInterface.h"
#include "catalogue/operations/tests/InterfaceFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace cataloguetest {
namespace {

class SyncDeviceInterfaceTest : public InterfaceTest {
protected:
    void SetUp() override
    {
        InterfaceTest::SetUp();
        ASSERT_NE(connection->GetSyncDeviceInterface(), nullptr);
        pictures = Folder(AddRoot("/media/pictures"), "/A");
        device = AddDevice("Phone");
    }

    CDBSyncDeviceInterface& devices() { return *connection->GetSyncDeviceInterface(); }

    std::int64_t AddDevice(const std::string& name)
    {
        CDBSyncDeviceRec record;
        record.name = name;
        record.deviceIdentity = name + "-id";
        EXPECT_EQ(devices().AddSyncDevice(&record), DB_STATUS_SUCCESS) << name;
        return record.deviceId;
    }

    CDBJoinSyncDeviceAssetRec AddRow(std::int64_t deviceId, std::int64_t assetId, BYTE isDeleted,
                                     int expected = DB_STATUS_SUCCESS)
    {
        CDBJoinSyncDeviceAssetRec row;
        row.deviceId = deviceId;
        row.assetId = assetId;
        row.isDeleted = isDeleted;
        row.deviceFilePath = "/DCIM/" + std::to_string(assetId) + ".jpg";
        EXPECT_EQ(devices().AddJoinSyncDeviceAsset(&row), expected);
        return row;
    }

    std::vector<std::int64_t> RowAssets(CDBSyncDeviceInterface& from, std::int64_t deviceId, int onlyMarked = 0)
    {
        JoinSyncDeviceAssetRecCollection rows;
        EXPECT_EQ(from.GetJoinSyncDeviceAssetListBySyncDevice(deviceId, onlyMarked, &rows), DB_STATUS_SUCCESS);
        std::vector<std::int64_t> assets;
        for (std::int32_t i = 0; i < rows.GetCount(); ++i)
            assets.push_back(rows.GetAt(i)->assetId);
        return assets;
    }

    std::int64_t pictures = 0;
    std::int64_t device = 0;
};

TEST_F(SyncDeviceInterfaceTest, DevicesAreDeletedWithOrWithoutRows)
{
    const std::int64_t bare = AddDevice("Tablet");
    EXPECT_EQ(devices().DeleteSyncDevice(bare), DB_STATUS_SUCCESS);
    EXPECT_EQ(devices().DeleteSyncDevice(bare), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(devices().DeleteSyncDevice(4242), DB_STATUS_NOT_FOUND);

    const std::int64_t a = Asset(pictures, "a.jpg").assetId;
    const std::int64_t b = Asset(pictures, "b.jpg").assetId;
    AddRow(device, a, 0);
    AddRow(device, b, 0);
    TakeRecordedQueries();
    ASSERT_EQ(devices().DeleteSyncDevice(device), DB_STATUS_SUCCESS);
    ExpectQueriesFromTags();
    EXPECT_TRUE(RowAssets(devices(), device).empty());
    SyncDeviceRecCollection left;
    ASSERT_EQ(devices().GetSyncDeviceList(&left), DB_STATUS_SUCCESS);
    EXPECT_EQ(left.GetCount(), 0);
}

TEST_F(SyncDeviceInterfaceTest, PurgeTakesOnlyMarkedRows)
{
    const std::int64_t a = Asset(pictures, "a.jpg").assetId;
    const std::int64_t b = Asset(pictures, "b.jpg").assetId;
    const std::int64_t c = Asset(pictures, "c.jpg").assetId;
    AddRow(device, a, kDBByteNotSet);
    AddRow(device, b, 0);
    CDBJoinSyncDeviceAssetRec marked = AddRow(device, c, 0);
    marked.isDeleted = 1;
    ASSERT_EQ(devices().EditJoinSyncDeviceAsset(&marked), DB_STATUS_SUCCESS);
    EXPECT_EQ(RowAssets(devices(), device, 1), std::vector<std::int64_t>{c});

    ASSERT_EQ(devices().DeleteJoinRecsMarkedForDeletion(device), DB_STATUS_SUCCESS);
    EXPECT_EQ(RowAssets(devices(), device), (std::vector<std::int64_t>{a, b}));
    CDBJoinSyncDeviceAssetRec read;
    EXPECT_EQ(devices().GetJoinSyncDeviceAssetInfo(marked.id, &read), DB_STATUS_NOT_FOUND);
}

TEST_F(SyncDeviceInterfaceTest, OneLiveRowPerDeviceAndAsset)
{
    const std::int64_t a = Asset(pictures, "a.jpg").assetId;
    const CDBJoinSyncDeviceAssetRec row = AddRow(device, a, 0);
    AddRow(device, a, 0, DB_STATUS_ALREADY_EXISTS);
    AddRow(AddDevice("Tablet"), a, 0);
    AddRow(4242, a, 0, DB_STATUS_REFERENCE_MISSING);

    CDBJoinSyncDeviceAssetRec read;
    ASSERT_EQ(devices().GetJoinSyncDeviceAssetInfo(row.id, &read), DB_STATUS_SUCCESS);
    EXPECT_EQ(read.deviceFilePath, row.deviceFilePath);
    ASSERT_EQ(devices().DeleteJoinSyncDeviceAsset(row.id), DB_STATUS_SUCCESS);
    EXPECT_EQ(devices().DeleteJoinSyncDeviceAsset(row.id), DB_STATUS_NOT_FOUND);
    AddRow(device, a, 0);

    EXPECT_EQ(devices().AddJoinSyncDeviceAsset(nullptr), DB_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(devices().GetJoinSyncDeviceAssetInfo(row.id, nullptr), DB_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(devices().GetJoinSyncDeviceAssetListBySyncDevice(device, 0, nullptr), DB_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(devices().GetSyncDeviceList(nullptr), DB_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(devices().AddSyncDevice(nullptr), DB_STATUS_BAD_ARGUMENT);
}

TEST_F(SyncDeviceInterfaceTest, ReadOnlyConnectionListsRowsButChangesNothing)
{
    const std::int64_t a = Asset(pictures, "a.jpg").assetId;
    CDBJoinSyncDeviceAssetRec row = AddRow(device, a, 0);
    auto reader = Connect(DB_MODE_READ_ONLY);
    CDBSyncDeviceInterface& readOnly = *reader->GetSyncDeviceInterface();
    EXPECT_EQ(RowAssets(readOnly, device), std::vector<std::int64_t>{a});
    SyncDeviceRecCollection list;
    ASSERT_EQ(readOnly.GetSyncDeviceList(&list), DB_STATUS_SUCCESS);
    ASSERT_EQ(list.GetCount(), 1);

    CDBSyncDeviceRec record = *list.GetAt(0);
    const std::vector<std::function<int()>> writes = {
        [&] { return readOnly.AddSyncDevice(&record); },
        [&] { return readOnly.EditSyncDevice(&record); },
        [&] { return readOnly.DeleteSyncDevice(device); },
        [&] { return readOnly.AddJoinSyncDeviceAsset(&row); },
        [&] { return readOnly.EditJoinSyncDeviceAsset(&row); },
        [&] { return readOnly.DeleteJoinSyncDeviceAsset(row.id); },
        [&] { return readOnly.DeleteJoinRecsMarkedForDeletion(device); },
    };
    for (std::size_t i = 0; i < writes.size(); ++i)
        EXPECT_EQ(writes[i](), DB_STATUS_READ_ONLY) << "write " << i;
    EXPECT_EQ(RowAssets(devices(), device), std::vector<std::int64_t>{a});
}

TEST_F(SyncDeviceInterfaceTest, EditRewritesTheDevice)
{
    SyncDeviceRecCollection list;
    ASSERT_EQ(devices().GetSyncDeviceList(&list), DB_STATUS_SUCCESS);
    CDBSyncDeviceRec record = *list.GetAt(0);
    record.lastSyncInfo = "yesterday";
    const BYTE rules[] = {1, 2, 3};
    record.SetData(rules, 3);
    ASSERT_EQ(devices().EditSyncDevice(&record), DB_STATUS_SUCCESS);
    SyncDeviceRecCollection again;
    ASSERT_EQ(devices().GetSyncDeviceList(&again), DB_STATUS_SUCCESS);
    EXPECT_EQ(again.Find(device)->lastSyncInfo, "yesterday");
    EXPECT_EQ(again.Find(device)->GetLength(), 3);
}

} // namespace
} // namespace cataloguetest
