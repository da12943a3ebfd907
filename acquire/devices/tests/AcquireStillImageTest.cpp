// The still-image kind: names and extensions as the device gives them turned into plain file
// names, thumbnails made only over bytes that hold them, over a scripted device; then the
// Directory Browse camera on the layer's fixture (listing, thumbnails, copies equal to their
// sources, deletion) and SANE's test scanner through its scan dialog.

#include "acquire/devices/AcquireStillImage.h"
#include "acquire/devices/tests/DeviceTestSupport.h"
#include "imaging/SharedDib.h"
#include "platform/stillimage/ScanDialog.h"

#include <cstdlib>

namespace acquiretest {
namespace {

namespace fs = std::filesystem;
using namespace stillimage;

// SANE reads only the test's configuration folder, which names the test backend alone.
class PrivateSaneConfig : public ::testing::Environment {
public:
    void SetUp() override
    {
        std::ofstream(folder_.file("dll.conf")) << "test\n";
        setenv("SANE_CONFIG_DIR", folder_.path().c_str(), 1);
    }

private:
    testsupport::TempDir folder_{"lumvex-sane"};
};

[[maybe_unused]] ::testing::Environment* const g_saneConfig =
    ::testing::AddGlobalTestEnvironment(new PrivateSaneConfig);

// A camera whose files the test lists, with their properties as the test gives them.
class ScriptedDevice : public Device {
public:
    struct File {
        PropertyValue name, size, format, extension, width, height, bytes;
        std::string contents;
    };
    ScriptedDevice() : Device("scripted") {}

    std::uint32_t GetDeviceType() override { return kCameraDevice; }
    bool EnumerateChildren(const ItemPtr& parent, std::vector<ItemPtr>* children) override
    {
        for (std::size_t i = 0; !parent && i < files.size(); ++i)
            children->push_back(std::make_shared<Item>(Item{kItemFile, "/", std::to_string(i), {}}));
        return true;
    }
    bool ReadProperties(const ItemPtr& item, const std::vector<int>& ids, std::vector<PropertyValue>* values) override
    {
        const File& file = files[std::stoul(item->name)];
        values->clear();
        for (int id : ids) {
            switch (id) {
            case kItemName: values->push_back(file.name); break;
            case kItemSize: values->push_back(file.size); break;
            case kPreferredFormat: values->push_back(file.format); break;
            case kExtension: values->push_back(file.extension); break;
            case kThumbnailWidth: values->push_back(file.width); break;
            case kThumbnailHeight: values->push_back(file.height); break;
            case kThumbnailBytes: values->push_back(file.bytes); break;
            case kAccessRights: values->push_back(std::uint32_t(kAccessRead)); break;
            default: values->push_back({});
            }
        }
        return true;
    }
    int Transfer(const ItemPtr& item, const std::string& path, const stillimage::TransferProgress& progress) override
    {
        const std::string& contents = files[std::stoul(item->name)].contents;
        if (progress && !progress(contents.size(), contents.size()))
            return kCancelled;
        if (fs::exists(path))
            return -1;
        std::ofstream(path, std::ios::binary) << contents;
        return 0;
    }
    bool DeleteItem(const ItemPtr&) override { return false; }

    std::vector<File> files;
};

class StillImageTest : public DeviceTest {
protected:
    std::unique_ptr<CAcquireFLControllerWIA> Open(std::shared_ptr<Device> device)
    {
        auto controller = std::make_unique<CAcquireFLControllerWIA>(browser_.get(), std::move(device));
        controller->AttachList(&list_);
        return controller;
    }

    FakeList list_;
    testsupport::TempDir target_{"lumvex-acquire-target"};
};

TEST_F(StillImageTest, StoresItemsUnderPlainNamesWithTheirExtensions)
{
    const struct {
        PropertyValue name, format, extension;
        const char* stored;
    } cases[] = {
        {std::string("DSC01"), {}, std::string("JPG"), "DSC01.JPG"},
        {std::string("DSC01.JPG"), std::string("image/jpeg"), {}, "DSC01.JPG"},
        {std::string("scan"), std::string("image/tiff"), {}, "scan.tif"},
        {std::string("picture.tif"), std::string("image/png"), {}, "picture.tif.png"},
        {std::string("odd"), std::string("application/x-raw"), {}, "odd"},
        {std::string("../x.jpg"), std::string("image/jpeg"), {}, "x.jpg"},
        {std::string("a\\b\\c"), {}, std::string("../../bmp"), "c.bmp"},
        {std::string(".."), std::string("image/jpeg"), {}, ""},
        {std::string(""), std::string("image/jpeg"), {}, ""},
        {{}, {}, {}, ""},
        // A thumbnail companion is a JPEG that keeps its own name.
        {std::string("IMG_0001.THM"), std::string("image/jpeg"), {}, "IMG_0001.THM"},
    };
    auto device = std::make_shared<ScriptedDevice>();
    for (const auto& c : cases)
        device->files.push_back(ScriptedDevice::File{c.name, std::int32_t(4), c.format, c.extension, {}, {}, {}, "data"});
    auto controller = Open(device);
    ASSERT_EQ(controller->GetItemCount(true), int(std::size(cases)));
    for (int i = 0; i < controller->GetItemCount(true); ++i) {
        EXPECT_EQ(controller->GetItemFileName(i), cases[i].stored) << i;
        EXPECT_EQ(controller->IsItemChecked(i), 1);
    }
    EXPECT_GE(controller->GetItemIconIndex(0), 0) << "an icon for the extension";
    EXPECT_EQ(controller->GetItemIconIndex(4), -1);
    EXPECT_FALSE(controller->NeedsItemDialog());
    EXPECT_FALSE(controller->CanDeleteItems()) << "not allowed by the access rights";

    // The naming page puts the plain name inside the destination.
    TestProgress progress;
    ASSERT_TRUE(controller->DownloadItem(5, target_.file(controller->GetItemFileName(5)), &progress, 10));
    EXPECT_EQ(ReadAll(target_.file("x.jpg")), "data");
    EXPECT_EQ(progress.positions, std::vector<std::uint64_t>{14});
}

TEST_F(StillImageTest, MakesThumbnailsOnlyOverBytesThatHoldThem)
{
    const std::vector<std::uint8_t> rows(2 * 8, 0x40); // 2 x 2, rows padded to 8 bytes
    auto device = std::make_shared<ScriptedDevice>();
    auto file = [&](PropertyValue width, PropertyValue height, PropertyValue bytes) {
        device->files.push_back(
            ScriptedDevice::File{std::string("a.jpg"), std::int32_t(1), {}, {}, width, height, bytes, "x"});
    };
    file(std::int32_t(2), std::int32_t(2), rows);
    file(std::int32_t(2), std::int32_t(3), rows);               // rows past the bytes
    file(std::int32_t(0x40000000), std::int32_t(2), rows);      // a width whose rows overflow
    file(std::int32_t(-2), std::int32_t(2), rows);
    file(std::int32_t(2), std::int32_t(2), {});                 // no bytes
    auto controller = Open(device);
    controller->StartThumbnails();
    // Every complete read repaints its item, with or without a picture.
    ASSERT_TRUE(WaitFor([&] { return list_.redrawPosts.size() == 5; }));
    controller->StopThumbnails();
    SharedDib* thumbnail = controller->GetItemThumbnail(0, 0);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->GetDib().GetWidth(), 2);
    EXPECT_EQ(thumbnail->GetDib().GetPixel(1, 1), 0x404040u);
    thumbnail->Release();
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(controller->GetItemThumbnail(i, 0), nullptr) << i;
}

class DirectoryBrowseTest : public StillImageTest {
protected:
    void SetUp() override
    {
        StillImageTest::SetUp();
        for (const auto& file : fs::directory_iterator(std::string(LUMVEX_CAMERA_FIXTURE_DIR)))
            fs::copy_file(file.path(), camera_.file(file.path().filename().string()));
        std::shared_ptr<Device> device = OpenDevice("gphoto2:Directory Browse@disk:" + camera_.path());
        ASSERT_TRUE(device);
        controller_ = Open(device);
    }
    void TearDown() override
    {
        controller_.reset();
        StillImageTest::TearDown();
    }

    testsupport::TempDir camera_{"lumvex-acquire-camera"};
    std::unique_ptr<CAcquireFLControllerWIA> controller_;
};

TEST_F(DirectoryBrowseTest, ListsFetchesThumbnailsCopiesAndDeletes)
{
    ASSERT_EQ(controller_->GetItemCount(true), 3);
    controller_->StartThumbnails();
    ASSERT_TRUE(WaitFor([&] { return list_.redrawPosts.size() == 3; }));
    controller_->StopThumbnails();
    std::uint64_t base = 0;
    TestProgress progress;
    for (int i = 0; i < 3; ++i) {
        const std::string name = controller_->GetItemFileName(i);
        EXPECT_EQ(name, "IMG_000" + std::to_string(i + 1) + ".JPG");
        SharedDib* thumbnail = controller_->GetItemThumbnail(i, 0);
        ASSERT_TRUE(thumbnail) << i;
        EXPECT_EQ(thumbnail->GetDib().GetWidth(), 80);
        thumbnail->Release();
        ASSERT_TRUE(controller_->DownloadItem(i, target_.file(name), &progress, base));
        EXPECT_EQ(ReadAll(target_.file(name)), ReadAll(camera_.file(name)));
        base += std::uint64_t(controller_->GetItemSize(i));
        EXPECT_EQ(progress.positions.back(), base);
    }
    EXPECT_FALSE(controller_->DownloadItem(0, target_.file("IMG_0002.JPG"), &progress, 0)) << "never over a file";
    progress.cancelled = true;
    EXPECT_FALSE(controller_->DownloadItem(0, target_.file("cancelled.jpg"), &progress, 0));
    EXPECT_FALSE(fs::exists(target_.file("cancelled.jpg")));

    ASSERT_TRUE(controller_->CanDeleteItems());
    ASSERT_TRUE(controller_->DeleteItems({0, 2}));
    EXPECT_FALSE(fs::exists(camera_.file("IMG_0001.JPG")));
    EXPECT_TRUE(fs::exists(camera_.file("IMG_0002.JPG")));
    EXPECT_FALSE(fs::exists(camera_.file("IMG_0003.JPG")));
}

class ScannerTest : public StillImageTest {
protected:
    void TearDown() override
    {
        SetScanDialogHook(nullptr);
        StillImageTest::TearDown();
    }
};

TEST_F(ScannerTest, ListsNothingUntilItsDialogReturnsPages)
{
    auto controller = Open(std::shared_ptr<Device>(OpenDevice("sane:test:0")));
    ASSERT_TRUE(controller->IsScanner());
    EXPECT_TRUE(controller->NeedsItemDialog());
    EXPECT_EQ(controller->GetItemCount(true), 0);

    SetScanDialogHook([](ScanDialog& dialog) { dialog.reject(); });
    EXPECT_FALSE(controller->ChooseItemsWithDialog(nullptr));
    EXPECT_EQ(controller->GetItemCount(true), 0);

    SetScanDialogHook([](ScanDialog& dialog) {
        ASSERT_TRUE(dialog.SetOption("source", "Automatic Document Feeder"));
        ASSERT_TRUE(dialog.Scan());
        dialog.accept();
    });
    ASSERT_TRUE(controller->ChooseItemsWithDialog(nullptr));
    const int pages = controller->GetItemCount(true);
    EXPECT_GT(pages, 1);
    EXPECT_EQ(controller->GetItemFileName(0), "Scan 1.png");
    EXPECT_EQ(controller->IsItemChecked(pages - 1), 1);
    ASSERT_TRUE(controller->DownloadItem(pages - 1, target_.file("last.png"), nullptr, 0));
    EXPECT_EQ(ReadAll(target_.file("last.png")).substr(1, 3), "PNG");

    // A cancelled dialog leaves the list empty, the earlier pages gone.
    SetScanDialogHook([](ScanDialog& dialog) { dialog.reject(); });
    EXPECT_FALSE(controller->ChooseItemsWithDialog(nullptr));
    EXPECT_EQ(controller->GetItemCount(true), 0);
}

} // namespace
} // namespace acquiretest
