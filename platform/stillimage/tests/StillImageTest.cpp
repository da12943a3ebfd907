// The still-image layer over libgphoto2's Directory Browse camera on a copy of the fixture
// folder, and over SANE's test backend through a private configuration folder: listing,
// properties by id, thumbnails as rows that fit their bytes, transfers that never replace a
// file and leave nothing when cancelled, deletion, and scans through the scan dialog.

#include "platform/stillimage/ScanDialog.h"
#include "platform/stillimage/StillImage.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>


#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using namespace stillimage;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// SANE reads only the test's configuration folder: the system's backends (the network ones
// among them) stay out of every case.
class PrivateSaneConfig : public ::testing::Environment {
public:
    void SetUp() override
    {
        std::ofstream(folder_.file("dll.conf")) << "test\n";
        setenv("SANE_CONFIG_DIR", folder_.path().c_str(), 1);
    }
    void TearDown() override { unsetenv("SANE_CONFIG_DIR"); }

private:
    testsupport::TempDir folder_{"lumvex-sane"};
};

[[maybe_unused]] ::testing::Environment* const g_saneConfig =
    ::testing::AddGlobalTestEnvironment(new PrivateSaneConfig);

class DirectoryCamera : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const auto& file : fs::directory_iterator(std::string(LUMVEX_TEST_DATA_DIR) + "/camera"))
            fs::copy_file(file.path(), folder_.file(file.path().filename().string()));
        AddDirectoryBrowseCamera(folder_.path());
        device_ = OpenDevice("gphoto2:Directory Browse@disk:" + folder_.path());
        ASSERT_TRUE(device_);
    }
    void TearDown() override
    {
        device_.reset();
        AddDirectoryBrowseCamera("");
    }
    std::vector<ItemPtr> Files()
    {
        std::vector<ItemPtr> items;
        EXPECT_TRUE(device_->EnumerateChildren(nullptr, &items));
        return items;
    }

    testsupport::TempDir folder_{"lumvex-camera"};
    testsupport::TempDir target_{"lumvex-camera-target"};
    std::unique_ptr<Device> device_;
};

TEST_F(DirectoryCamera, IsListedAndListsItsFilesWithTheirProperties)
{
    bool listed = false;
    for (const DeviceInfo& info : ListDevices())
        listed |= info.id == device_->GetId() && info.type == kCameraDevice;
    EXPECT_TRUE(listed);
    EXPECT_EQ(device_->GetDeviceType(), kCameraDevice);

    std::vector<ItemPtr> items = Files();
    ASSERT_EQ(items.size(), 3u);
    std::vector<PropertyValue> values;
    ASSERT_TRUE(device_->ReadProperties(items[0], {kItemName, kItemSize, kPreferredFormat, kExtension, kAccessRights},
                                        &values));
    EXPECT_EQ(std::get<std::string>(values[0]), "IMG_0001.JPG");
    EXPECT_EQ(std::get<std::int32_t>(values[1]), std::int32_t(fs::file_size(folder_.file("IMG_0001.JPG"))));
    EXPECT_EQ(std::get<std::string>(values[2]), "image/jpeg");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(values[3])) << "the name carries it";
    EXPECT_TRUE(std::get<std::uint32_t>(values[4]) & kAccessDelete);
}

TEST_F(DirectoryCamera, GivesThePreviewAsRowsThatFitTheirBytes)
{
    std::vector<PropertyValue> values;
    ASSERT_TRUE(device_->ReadProperties(Files()[1], {kThumbnailWidth, kThumbnailHeight, kThumbnailBytes}, &values));
    const std::int32_t width = std::get<std::int32_t>(values[0]), height = std::get<std::int32_t>(values[1]);
    EXPECT_EQ(width, 80);
    EXPECT_EQ(height, 60);
    EXPECT_TRUE(ThumbnailFits(width, height, std::get<std::vector<std::uint8_t>>(values[2]).size()));
}

TEST_F(DirectoryCamera, TransfersIntoNewFilesOnly)
{
    const ItemPtr item = Files()[2];
    std::uint64_t last = 0;
    ASSERT_EQ(device_->Transfer(item, target_.file("copy.jpg"), [&](std::uint64_t done, std::uint64_t total) {
        last = done;
        return done <= total;
    }), 0);
    EXPECT_EQ(ReadAll(target_.file("copy.jpg")), ReadAll(folder_.file("IMG_0003.JPG")));
    EXPECT_EQ(last, fs::file_size(folder_.file("IMG_0003.JPG")));
    std::vector<PropertyValue> rights;
    ASSERT_TRUE(device_->ReadProperties(item, {kAccessRights}, &rights)) << "read again after a transfer";
    EXPECT_TRUE(std::get<std::uint32_t>(rights[0]) & kAccessDelete);

    std::ofstream(target_.file("taken.jpg")) << "mine";
    EXPECT_EQ(device_->Transfer(item, target_.file("taken.jpg"), nullptr), -1);
    EXPECT_EQ(ReadAll(target_.file("taken.jpg")), "mine");

    EXPECT_EQ(device_->Transfer(item, target_.file("cancelled.jpg"), [](auto, auto) { return false; }),
              Device::kCancelled);
    EXPECT_FALSE(fs::exists(target_.file("cancelled.jpg")));
    std::vector<PropertyValue> again;
    EXPECT_TRUE(device_->ReadProperties(item, {kItemName}, &again)) << "a cancel ends that transfer only";
    EXPECT_EQ(device_->Transfer(item, target_.file("after.jpg"), nullptr), 0);
}

TEST_F(DirectoryCamera, DeletesFilesAndRefusesNamesThatLeaveTheFolder)
{
    ASSERT_TRUE(device_->DeleteItem(Files()[0]));
    EXPECT_FALSE(fs::exists(folder_.file("IMG_0001.JPG")));
    EXPECT_EQ(Files().size(), 2u);
    std::ofstream(target_.file("outside.jpg")) << "x";
    auto escape = std::make_shared<Item>(Item{kItemFile, "/", "../" + fs::path(target_.path()).filename().string(), {}});
    EXPECT_FALSE(device_->DeleteItem(escape));
    EXPECT_EQ(device_->Transfer(escape, target_.file("x.jpg"), nullptr), -1);
}

TEST(StillImageDevices, UnknownIdsOpenNothing)
{
    for (const char* id : {"", "gphoto2:", "gphoto2:NoSuchModel@disk:/tmp", "gphoto2:@disk:/", "other:x", "sane:"})
        EXPECT_FALSE(OpenDevice(id)) << id;
}

TEST(StillImageDevices, ThumbnailRowsMustFitTheBytes)
{
    EXPECT_TRUE(ThumbnailFits(2, 2, 16));  // rows of 6 bytes padded to 8
    EXPECT_FALSE(ThumbnailFits(2, 2, 15));
    EXPECT_FALSE(ThumbnailFits(0, 2, 100));
    EXPECT_FALSE(ThumbnailFits(2, -1, 100));
    EXPECT_FALSE(ThumbnailFits(0x7FFFFFFF, 0x7FFFFFFF, 1u << 30));
}

// SANE's test backend alone, through a configuration folder of the test's.
class TestScanner : public ::testing::Test {
protected:
    static void SetUpTestSuite() { uitest::TestApplication(); }
    void SetUp() override
    {
        device_ = OpenDevice("sane:test:0");
        ASSERT_TRUE(device_);
    }
    void TearDown() override
    {
        SetScanDialogHook(nullptr);
        device_.reset();
    }

    std::unique_ptr<Device> device_;
};

TEST_F(TestScanner, ListsNothingUntilItsDialogScansPages)
{
    bool listed = false;
    for (const DeviceInfo& info : ListDevices())
        listed |= info.id == "sane:test:0" && info.type == kScannerDevice;
    EXPECT_TRUE(listed);
    std::vector<ItemPtr> items;
    ASSERT_TRUE(device_->EnumerateChildren(nullptr, &items));
    EXPECT_TRUE(items.empty());

    SetScanDialogHook([](ScanDialog& dialog) {
        EXPECT_FALSE(dialog.OptionTitles().empty());
        EXPECT_TRUE(dialog.Preview());
        EXPECT_TRUE(dialog.Scan());
        dialog.accept();
    });
    ASSERT_TRUE(device_->ShowDeviceDialog(nullptr, &items));
    ASSERT_EQ(items.size(), 1u) << "one flatbed page";
    std::vector<PropertyValue> values;
    ASSERT_TRUE(device_->ReadProperties(items[0], {kItemName, kExtension, kThumbnailWidth, kThumbnailHeight,
                                                   kThumbnailBytes}, &values));
    EXPECT_EQ(std::get<std::string>(values[0]), "Scan 1");
    EXPECT_EQ(std::get<std::string>(values[1]), "png");
    EXPECT_TRUE(ThumbnailFits(std::get<std::int32_t>(values[2]), std::get<std::int32_t>(values[3]),
                              std::get<std::vector<std::uint8_t>>(values[4]).size()));
    testsupport::TempDir target{"lumvex-scan"};
    ASSERT_EQ(device_->Transfer(items[0], target.file("page.png"), nullptr), 0);
    EXPECT_EQ(ReadAll(target.file("page.png")).substr(1, 3), "PNG");
}

TEST_F(TestScanner, AFeederGivesOneItemPerPage)
{
    std::vector<ItemPtr> items;
    SetScanDialogHook([](ScanDialog& dialog) {
        ASSERT_TRUE(dialog.SetOption("source", "Automatic Document Feeder"));
        EXPECT_TRUE(dialog.Scan());
        dialog.accept();
    });
    ASSERT_TRUE(device_->ShowDeviceDialog(nullptr, &items));
    EXPECT_GT(items.size(), 1u);
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i]->name, "Scan " + std::to_string(i + 1));
}

TEST_F(TestScanner, ACancelledDialogGivesNothing)
{
    std::vector<ItemPtr> items;
    SetScanDialogHook([](ScanDialog& dialog) {
        dialog.Scan();
        dialog.reject();
    });
    EXPECT_FALSE(device_->ShowDeviceDialog(nullptr, &items));
    EXPECT_TRUE(items.empty());
    SetScanDialogHook([](ScanDialog& dialog) { dialog.accept(); });
    EXPECT_FALSE(device_->ShowDeviceDialog(nullptr, &items)) << "nothing scanned";
}

} // namespace
