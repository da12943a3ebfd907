// A card's records in a real catalogue: registration, loading by serial, and the join
// records that stand after a clean-up.

#include "acquire/wizard/SyncDeviceBook.h"

#include "core/ThreadLib.h"
#include "datamanager/DBFSAccess.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/testing/PictureCatalogue.h"
#include "model/testing/TestContext.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

class SyncDeviceBookTest : public ::testing::Test {
protected:
    SyncDeviceBookTest() : modelScope(&plugIns) { uitest::TestApplication(); }
    void SetUp() override
    {
        openedThreads = ThreadLib::Initialize() != 0;
        ASSERT_TRUE(catalogue.Open());
        context =
            std::make_unique<DataManager::CDataManagerContext>(catalogue.Folder(), "", &catalogue.layer.GetProtocols());
        access = dynamic_cast<DataManager::CDBFSAccess*>(context->GetDBFSAccess());
        ASSERT_NE(access, nullptr);
    }
    void TearDown() override
    {
        if (context)
            context->Shutdown();
        context.reset();
        catalogue.Close();
        if (openedThreads)
            ThreadLib::Shutdown();
    }

    modeltest::TestPlugIns plugIns;
    modeltest::FolderModelScope modelScope;
    testsupport::TempDir folder{"lumvex-sync-book"};
    dmtest::PictureCatalogue catalogue{folder.path()};
    std::unique_ptr<DataManager::CDataManagerContext> context;
    DataManager::CDBFSAccess* access = nullptr;
    bool openedThreads = false;
};

TEST_F(SyncDeviceBookTest, RegisteredCardIsKnownByItsSerial)
{
    bool read = false;
    EXPECT_EQ(DefaultDeviceName(syncbook::DeviceNames(access, &read), read), "裝置1");
    SyncDeviceSettings settings;
    settings.percentage = 42;
    const DWORD serial = 0xF00DBEEF;  // negative as a signed number
    const std::int64_t id = syncbook::RegisterSyncDevice(access, "裝置1", serial, settings);
    ASSERT_NE(id, 0);
    EXPECT_EQ(DefaultDeviceName(syncbook::DeviceNames(access, &read), read), "裝置2");

    SyncDeviceSettings loaded;
    std::int64_t loadedId = 0;
    ASSERT_TRUE(syncbook::LoadSyncDevice(access, serial, &loaded, &loadedId));
    EXPECT_EQ(loadedId, id);
    EXPECT_EQ(loaded.percentage, 42);
    EXPECT_FALSE(syncbook::LoadSyncDevice(access, serial + 1, &loaded, &loadedId));

    // A record of the card whose block has another size: the card counts as new.
    CDBSyncDeviceRec odd;
    odd.name = "odd";
    odd.deviceIdentity = syncbook::SerialText(7);
    odd.isPush = odd.isPull = syncbook::kCardMarker;
    std::vector<BYTE> block(800, 'x');
    odd.SetData(block.data(), static_cast<std::int32_t>(block.size()));
    ASSERT_TRUE(access->AddSyncDevice(&odd));
    EXPECT_FALSE(syncbook::LoadSyncDevice(access, 7, &loaded, &loadedId));
}

TEST_F(SyncDeviceBookTest, JoinRecordsAfterARunAreTheCopiedFilesLeft)
{
    const std::int64_t id = syncbook::RegisterSyncDevice(access, "裝置1", 5, SyncDeviceSettings());
    ASSERT_NE(id, 0);
    // Times with parts below the millisecond, as a card's file system keeps them.
    const std::vector<SyncCardFile> files{{"/c/a.jpg", "a.jpg", {0x12345671, 0x01D9}, 10},
                                          {"/c/b.jpg", "b.jpg", {0x22345679, 0x01DA}, 10},
                                          {"/c/c.jpg", "c.jpg", {0x32345677, 0x01DB}, 10}};
    ASSERT_TRUE(syncbook::ReplaceJoins(access, id, files, {0, 1}));
    ASSERT_TRUE(syncbook::ReplaceJoins(access, id, files, {1, 2}));
    const std::vector<SyncJoin> joins = syncbook::ReadJoins(access, id);
    std::vector<std::string> names;
    for (const SyncJoin& join : joins) {
        names.push_back(join.name);
        EXPECT_TRUE(IsOldCardFile(join.name == "b.jpg" ? files[1] : files[2], joins));
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"b.jpg", "c.jpg"}));
}

} // namespace
