#include "platform/disc/Disc.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace disc;

TEST(SpeedCode, CountsUserDataIn150KiBPerSecond)
{
    const struct {
        int rate;
        bool dvd;
        DWORD code;
    } cases[] = {
        {176, false, 1},    // CD 1x: 176.4 kB/s of raw sectors
        {7056, false, 40},  // CD 40x
        {8467, false, 48},  // CD 48x
        {1385, true, 9},    // DVD 1x
        {22160, true, 144}, // DVD 16x
        {0, false, 0},      {-5, true, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpeedCodeFromRate(c.rate, c.dvd), c.code) << c.rate << (c.dvd ? " DVD" : " CD");
}

TEST(LibburnManager, DiscWritingIsAvailableWhereLibburnStarts)
{
    EXPECT_TRUE(disc::WritingAvailable());
}

TEST(LibburnManager, ListsTheImageFileDeviceAfterTheDrives)
{
    std::unique_ptr<DeviceManager> manager = OpenDeviceManager();
    ASSERT_TRUE(manager);
    const DWORD count = manager->DeviceTot();
    ASSERT_GE(count, 1u);
    DeviceInfo last;
    ASSERT_TRUE(manager->DeviceGet(count - 1, last));
    EXPECT_EQ(last.deviceClass, kImageFileClass);
    EXPECT_TRUE(last.canRead && last.canWrite);
    for (DWORD i = 0; i + 1 < count; ++i) {
        DeviceInfo drive;
        ASSERT_TRUE(manager->DeviceGet(i, drive));
        EXPECT_NE(drive.deviceClass, kImageFileClass) << drive.id;
    }
    DeviceInfo none;
    EXPECT_FALSE(manager->DeviceGet(count, none));
}

class ImageFileDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager_ = OpenDeviceManager();
        ASSERT_TRUE(manager_);
        writer_ = manager_->OpenWriter(ImageFileDevice().id, 32, nullptr);
        ASSERT_TRUE(writer_);
    }
    void TearDown() override
    {
        if (writer_) {
            EXPECT_TRUE(manager_->CloseWriter(writer_));
        }
    }

    testsupport::TempDir dir_;
    std::unique_ptr<DeviceManager> manager_;
    Writer* writer_ = nullptr;
};

TEST_F(ImageFileDeviceTest, ABlankImageOffersTheCapacityItImitatesAndOneSpeed)
{
    for (const bool dvd : {false, true}) {
        Medium medium;
        medium.name = dir_.file(dvd ? "dvd.iso" : "cd.iso");
        medium.kind = dvd ? kKindDvdImage : kKindCdImage;
        medium.capacity = dvd ? kDvdImageSectors : kCdImageSectors;
        bool present = false;
        ASSERT_TRUE(writer_->WaitForMedium(30000, medium, &present));
        EXPECT_TRUE(present);
        ASSERT_TRUE(writer_->LoadMedium(medium));
        EXPECT_EQ(medium.status, kStatusBlank);
        EXPECT_EQ(medium.IsDvd(), dvd);
        Toc toc;
        ASSERT_TRUE(writer_->ReadToc(toc));
        DWORD free = 0;
        EXPECT_EQ(toc.TOCSize(&free), 0u);
        EXPECT_EQ(free, dvd ? kDvdImageSectors : kCdImageSectors);
        ASSERT_EQ(toc.sessions.size(), 1u);
        EXPECT_EQ(toc.sessions[0].type, kSessionOpen);
        std::vector<DWORD> speeds;
        ASSERT_TRUE(writer_->SpeedList(speeds));
        EXPECT_EQ(speeds, std::vector<DWORD>{80});
        EXPECT_FALSE(writer_->Erase(true));
        EXPECT_TRUE(writer_->ReleaseMedium());
        // Loading an image creates no file: only writing does.
        struct stat info;
        EXPECT_NE(stat(medium.name.c_str(), &info), 0);
    }
}

TEST_F(ImageFileDeviceTest, AnImageInAMissingFolderOrWithoutAPathCannotBeLoaded)
{
    Medium medium;
    medium.capacity = kCdImageSectors;
    EXPECT_FALSE(writer_->LoadMedium(medium));
    medium.name = dir_.file("missing/Image.iso");
    EXPECT_FALSE(writer_->LoadMedium(medium));
    Toc toc;
    EXPECT_FALSE(writer_->ReadToc(toc));
}
