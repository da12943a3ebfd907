#include "platform/disc/Disc.h"

#include "platform/sync/Sync.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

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

// Writing through libburn on a "stdio:" pseudo drive, which stands for overwritable media: the
// blocks land at the track's start, and a track that does not get all its blocks (or is
// cancelled) is not written.
class DriveWriterTest : public ::testing::Test {
protected:
    // Writes `given` of the track's `length` blocks at `start`; the answers of every step.
    std::vector<bool> Write(const std::string& path, DWORD start, DWORD length, DWORD given, Event* cancel = nullptr)
    {
        std::unique_ptr<Writer> writer = OpenDriveWriter("stdio:" + path, SystemClock(), cancel);
        if (!writer)
            return {};
        Medium medium;
        std::vector<bool> steps;
        steps.push_back(writer->LoadMedium(medium));
        Toc toc;
        steps.push_back(writer->BeginDisc(toc, 8));
        steps.push_back(writer->BeginSession(0));
        Track track;
        track.start = start;
        track.length = length;
        steps.push_back(writer->BeginTrack(track));
        std::vector<unsigned char> data(std::size_t(given) * 2048);
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<unsigned char>(i / 2048 + 1);
        steps.push_back(writer->WriteBlocks(data.data(), given) == given);
        steps.push_back(writer->EndTrack());
        steps.push_back(writer->EndSession(0));
        steps.push_back(writer->EndDisc());
        return steps;
    }
    std::vector<unsigned char> Bytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    testsupport::TempDir dir_;
};

TEST_F(DriveWriterTest, BlocksLandAtTheTracksStart)
{
    const std::string path = dir_.file("disc.img");
    ASSERT_EQ(Write(path, 0, 40, 40), std::vector<bool>(8, true));
    ASSERT_EQ(Write(path, 64, 20, 20), std::vector<bool>(8, true)) << "a further session after the first";
    const std::vector<unsigned char> bytes = Bytes(path);
    ASSERT_GE(bytes.size(), 84u * 2048);
    for (DWORD block : {0u, 39u})
        EXPECT_EQ(bytes[std::size_t(block) * 2048], block + 1) << block;
    EXPECT_EQ(bytes[64u * 2048], 1u);
    EXPECT_EQ(bytes[83u * 2048 + 5], 20u);
}

// Overwritable media that hold an image are not blank, whatever libburn says of them: a plain
// image at their start as much as a multisession one. Erasing them leaves nothing to be found,
// and they are blank again.
TEST_F(DriveWriterTest, AnImageHoldsDataUntilErased)
{
    const std::string content = dir_.file("content");
    std::filesystem::create_directory(content);
    std::ofstream(content + "/picture.jpg") << "not much of a picture";
    struct Case {
        const char* name;
        std::vector<std::string> make; // "IMAGE" stands for the image's path
    };
    const Case cases[] = {
        {"plain image at block 0", {"xorriso", "-as", "mkisofs", "-quiet", "-o", "IMAGE", content}},
        {"multisession image", {"xorriso", "-outdev", "IMAGE", "-map", content, "/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir_.file(std::string(c.name) + ".iso");
        std::vector<std::string> make = c.make;
        std::replace(make.begin(), make.end(), std::string("IMAGE"), path);
        testsupport::RunTool(make, "", dir_.file("made"));
        std::unique_ptr<Writer> writer = OpenDriveWriter("stdio:" + path, SystemClock(), nullptr);
        ASSERT_TRUE(writer);
        Medium medium;
        ASSERT_TRUE(writer->LoadMedium(medium));
        EXPECT_NE(medium.status, kStatusBlank);
        EXPECT_TRUE(medium.erasable);
        EXPECT_NE(medium.lastErasableAddress, kNothingErasable);
        ASSERT_TRUE(writer->Erase(true));
        ASSERT_TRUE(writer->QueryMedium(medium));
        EXPECT_EQ(medium.status, kStatusBlank);
    }
}

TEST_F(DriveWriterTest, ATrackThatDoesNotGetAllItsBlocksIsNotWritten)
{
    const std::string path = dir_.file("disc.img");
    const std::vector<bool> shortWrite = Write(path, 0, 40, 39);
    ASSERT_EQ(shortWrite.size(), 8u);
    EXPECT_TRUE(shortWrite[4]) << "the blocks given were taken";
    EXPECT_FALSE(shortWrite[5]) << "libburn pads what is missing; the track still failed";

    Event cancel(true, false);
    cancel.Set();
    const std::vector<bool> cancelled = Write(dir_.file("other.img"), 0, 40, 40, &cancel);
    ASSERT_EQ(cancelled.size(), 8u);
    EXPECT_FALSE(cancelled[3]);
    EXPECT_FALSE(cancelled[4]);
    EXPECT_FALSE(cancelled[5]);
}
