// The camera kind over the host's test camera plug-ins: listing, thumbnails fetched on the
// controller's thread (a block whose rows do not fit its bytes is refused), downloads under a
// path of the caller's that never replace a file and leave nothing when cancelled, device
// names reduced to plain names, and deleting only where the plug-in can.

#include "acquire/devices/AcquireCamera.h"
#include "acquire/devices/tests/DeviceTestSupport.h"
#include "imaging/SharedDib.h"
#include "plugins/host/CameraPlugIn.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"

namespace acquiretest {
namespace {

namespace fs = std::filesystem;

std::string Module(const char* name)
{
    return std::string(LUMVEX_TEST_CAMERA_DIR) + "/" + name + ".zpm";
}

class CameraTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        const std::string full = Module("DC_Camera"), noDelete = Module("DC_NoDelete");
        manager_ = plugintest::StartPlugInManager(plugIns_.path(), journal_.path(), {full.c_str(), noDelete.c_str()});
        ASSERT_TRUE(manager_);
        manager_->ScanFolders(LVX_FAMILY_CAMERA);
    }
    void TearDown() override
    {
        manager_.reset();
        DeviceTest::TearDown();
    }
    DC_PlugIn* Named(const std::string& fileName)
    {
        Table<DC_PlugIn> cameras;
        manager_->GetCameraPlugIns(cameras);
        for (std::int32_t i = 0; i < cameras.GetCount(); ++i)
            if (cameras[i]->GetFileName() == fileName)
                return cameras[i];
        return nullptr;
    }
    std::unique_ptr<CAcquireFLControllerCamera> Connect(const char* fileName)
    {
        auto camera = std::make_unique<CAcquireFLControllerCamera>(browser_.get());
        EXPECT_TRUE(camera->Connect(nullptr, Named(fileName), 0));
        camera->AttachList(&list_);
        return camera;
    }

    testsupport::TempDir plugIns_{"lumvex-acquire-plugins"};
    testsupport::TempDir journal_{"lumvex-acquire-journal"};
    testsupport::TempDir target_{"lumvex-acquire-target"};
    std::unique_ptr<PlugInManager> manager_;
    FakeList list_;
};

TEST_F(CameraTest, ListsTheDeviceFilesUnderPlainNames)
{
    auto camera = Connect("DC_Camera.zpm");
    ASSERT_EQ(camera->GetItemCount(true), 3);
    const char* const plain[] = {"IMG_0001.JPG", "evil.jpg", "evil2.jpg"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(camera->GetItemFileName(i), plain[i]);
        EXPECT_EQ(camera->IsItemChecked(i), 1);
        EXPECT_TRUE(camera->IsItemImage(i));
        EXPECT_FALSE(camera->IsItemContainer(i));
    }
    EXPECT_EQ(camera->GetItemTitle(1), "../evil.jpg");
    EXPECT_EQ(camera->GetItemSize(0), std::int64_t(std::string("bytes of DCIM/100LVX/IMG_0001.JPG").size()));
    std::string text;
    EXPECT_TRUE(camera->GetColumnText(0, 0, &text));
    EXPECT_FALSE(camera->GetColumnText(0, 1, &text));
    EXPECT_FALSE(camera->GetColumnText(3, 0, &text));
}

TEST_F(CameraTest, ARefusedConnectionListsNothing)
{
    auto camera = std::make_unique<CAcquireFLControllerCamera>(browser_.get());
    // The plug-in's second model is not one it connects to.
    EXPECT_FALSE(camera->Connect(nullptr, Named("DC_Camera.zpm"), 1));
    EXPECT_EQ(camera->GetItemCount(true), 0);
    EXPECT_FALSE(camera->DownloadItem(0, target_.file("x"), nullptr, 0));
    EXPECT_FALSE(camera->CanDeleteItems());
}

TEST_F(CameraTest, FetchesThumbnailsOnItsThread)
{
    auto camera = Connect("DC_Camera.zpm");
    camera->StartThumbnails();
    // Only the first file has a thumbnail whose rows fit its bytes.
    ASSERT_TRUE(WaitFor([&] { return !list_.redrawPosts.empty(); }));
    camera->StopThumbnails();
    EXPECT_EQ(list_.redrawPosts, std::vector<int>{0});
    SharedDib* thumbnail = camera->GetItemThumbnail(0, 0);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->GetDib().GetWidth(), 2);
    thumbnail->Release();
    EXPECT_EQ(camera->GetItemThumbnail(1, 0), nullptr);
    EXPECT_EQ(camera->GetItemThumbnail(2, 0), nullptr);
}

TEST_F(CameraTest, DownloadsUnderTheGivenPathOnly)
{
    auto camera = Connect("DC_Camera.zpm");
    TestProgress progress;
    // The naming page joins the destination and the plain name.
    const std::string path = target_.file(camera->GetItemFileName(1));
    ASSERT_TRUE(camera->DownloadItem(1, path, &progress, 100));
    EXPECT_EQ(ReadAll(target_.file("evil.jpg")), "bytes of ../evil.jpg");
    ASSERT_FALSE(progress.positions.empty());
    EXPECT_EQ(progress.positions.back(), 100u + 20u);
    EXPECT_FALSE(fs::exists(fs::path(target_.path()).parent_path() / "evil.jpg"));

    EXPECT_FALSE(camera->DownloadItem(0, path, &progress, 0)) << "create-new";
    EXPECT_EQ(ReadAll(path), "bytes of ../evil.jpg");

    progress.cancelled = true;
    EXPECT_FALSE(camera->DownloadItem(0, target_.file("cancelled.jpg"), &progress, 0));
    EXPECT_FALSE(fs::exists(target_.file("cancelled.jpg")));
}

TEST_F(CameraTest, DeletesOnlyWhereThePlugInCan)
{
    auto camera = Connect("DC_Camera.zpm");
    EXPECT_TRUE(camera->CanDeleteItems());
    EXPECT_TRUE(camera->DeleteItems({0, 2}));
    auto other = Connect("DC_NoDelete.zpm");
    EXPECT_FALSE(other->CanDeleteItems());
    EXPECT_FALSE(other->DeleteItems({0}));
}

} // namespace
} // namespace acquiretest
