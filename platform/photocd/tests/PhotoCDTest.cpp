// The Photo CD toolkit over packs that ImageMagick writes and over information files and
// overview packs made here.

#include "platform/photocd/PhotoCD.h"

#include "platform/base/DibLayout.h"

#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

constexpr std::size_t kThumbnailBytes = 192 * 128 * 3 / 2;

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void PutBig(std::string& bytes, std::size_t at, std::uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * (width - 1 - i)));
}

// An image pack of one plain colour, written by ImageMagick.
std::string MakePack(const testsupport::TempDir& dir, const std::string& name, const char* size, const char* colour)
{
    const std::string path = dir.file(name);
    testsupport::ToolAnswer made = testsupport::RunToolAnswer(
        {"convert", "-size", size, std::string("xc:") + colour, "PCD:" + path});
    EXPECT_EQ(made.status, 0) << made.output;
    return path;
}

// An overview pack of the packs' 192 x 128 pictures with the given quarter turns.
std::string MakeOverview(const std::string& path, const std::vector<std::string>& packs,
                         const std::vector<unsigned char>& turns, int statedCount)
{
    std::string bytes(0x1000, '\0');
    bytes.replace(0, 7, "PCD_OPA");
    PutBig(bytes, 10, static_cast<std::uint32_t>(statedCount), 2);
    for (std::size_t i = 0; i < turns.size(); ++i)
        bytes[12 + i] = static_cast<char>(turns[i]);
    for (const std::string& pack : packs)
        bytes += testsupport::ReadFile(pack).substr(0x2000, kThumbnailBytes);
    WriteBytes(path, bytes);
    return path;
}

struct Picture {
    LONG width = 0, height = 0;
    // The middle pixel as red, green, blue.
    int red = 0, green = 0, blue = 0;
};

Picture Load(photocd::Pack& pack)
{
    HGLOBAL block = nullptr;
    Picture picture;
    if (pack.LoadImage(&block) != 0)
        return picture;
    const auto* base = static_cast<const unsigned char*>(GlobalLock(block));
    BITMAPINFOHEADER header;
    std::memcpy(&header, base, sizeof(header));
    picture.width = header.biWidth;
    picture.height = header.biHeight;
    EXPECT_EQ(header.biBitCount, 24);
    EXPECT_EQ(GlobalSize(block), photocd::kPackedHeaderBytes + DibStride(header.biWidth, 24) * header.biHeight);
    const unsigned char* middle = base + photocd::kPackedHeaderBytes +
                                  DibStride(header.biWidth, 24) * (header.biHeight / 2) + 3 * (header.biWidth / 2);
    picture.blue = middle[0];
    picture.green = middle[1];
    picture.red = middle[2];
    GlobalUnlock(block);
    photocd::FreeImage(block);
    return picture;
}

} // namespace

TEST(PhotoCD, TheDiscInformationGivesSerialTimeAndCount)
{
    testsupport::TempDir dir;
    std::string info(40, '\0');
    info.replace(0, 8, "PHOTO_CD");
    info.replace(12, 12, "SERIAL-00042");
    PutBig(info, 24, 1083827289u, 4);
    PutBig(info, 32, 300, 2);
    WriteBytes(dir.file("INFO.PCD"), info);
    photocd::DiscInfo read;
    ASSERT_EQ(photocd::ReadDiscInfo(dir.file("INFO.PCD"), &read), 0);
    EXPECT_EQ(std::string(read.serial, 12), "SERIAL-00042");
    EXPECT_EQ(read.created, 1083827289u);
    EXPECT_EQ(read.imageCount, 300);

    info[0] = 'Q';
    WriteBytes(dir.file("OTHER.PCD"), info);
    EXPECT_EQ(photocd::ReadDiscInfo(dir.file("OTHER.PCD"), &read), -1);
    WriteBytes(dir.file("SHORT.PCD"), std::string("PHOTO_CD", 8));
    EXPECT_EQ(photocd::ReadDiscInfo(dir.file("SHORT.PCD"), &read), -1);
    EXPECT_EQ(photocd::ReadDiscInfo(dir.file("NONE.PCD"), &read), -1);
}

TEST(PhotoCD, ImagePacksGiveTheirPicturesUprightAtBothSmallResolutions)
{
    testsupport::TempDir dir;
    const std::string wide = MakePack(dir, "IMG0001.PCD", "768x512", "rgb(200,40,40)");
    const std::string tall = MakePack(dir, "IMG0002.PCD", "512x768", "rgb(30,180,60)");

    photocd::Pack pack;
    ASSERT_EQ(pack.Open(wide), 0);
    EXPECT_FALSE(pack.IsOverview());
    int count = 0, code = -1;
    ASSERT_EQ(pack.GetImageCount(&count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(pack.SelectImage(2), -1);
    EXPECT_EQ(pack.SelectImage(0), -1);
    ASSERT_EQ(pack.SelectImage(1), 0);
    ASSERT_EQ(pack.GetOrientation(&code), 0);
    EXPECT_EQ(code, 0);
    Picture small = Load(pack);
    EXPECT_EQ(small.width, 192);
    EXPECT_EQ(small.height, 128);
    EXPECT_GT(small.red, 2 * small.green) << "red stays red through YCC";
    EXPECT_GT(small.red, 2 * small.blue);
    ASSERT_EQ(pack.SetResolution(1), 0);
    EXPECT_EQ(pack.SetResolution(2), -1);
    Picture larger = Load(pack);
    EXPECT_EQ(larger.width, 384);
    EXPECT_EQ(larger.height, 256);

    ASSERT_EQ(pack.Open(tall), 0);
    ASSERT_EQ(pack.SelectImage(1), 0);
    ASSERT_EQ(pack.GetOrientation(&code), 0);
    EXPECT_EQ(code, 4) << "a quarter turn stands the picture up";
    Picture upright = Load(pack);
    EXPECT_EQ(upright.width, 128);
    EXPECT_EQ(upright.height, 192);
    EXPECT_GT(upright.green, 2 * upright.red);

    // The scan time of the information block; all ones is none.
    photocd::PackInfo info;
    ASSERT_EQ(pack.ReadInfo(&info), 0);
    EXPECT_EQ(info.scanned, 0u) << "ImageMagick writes no time";
    std::string bytes = testsupport::ReadFile(tall);
    PutBig(bytes, 0x80D, 1083827289u, 4);
    WriteBytes(tall, bytes);
    ASSERT_EQ(pack.ReadInfo(&info), 0);
    EXPECT_EQ(info.scanned, 1083827289u);
    PutBig(bytes, 0x80D, 0xFFFFFFFFu, 4);
    WriteBytes(tall, bytes);
    EXPECT_EQ(pack.ReadInfo(&info), -1);

    // A pack cut before its pictures opens, but gives none.
    WriteBytes(dir.file("CUT.PCD"), bytes.substr(0, 0x2100));
    ASSERT_EQ(pack.Open(dir.file("CUT.PCD")), 0);
    ASSERT_EQ(pack.SelectImage(1), 0);
    HGLOBAL block = nullptr;
    EXPECT_EQ(pack.LoadImage(&block), -1);
    WriteBytes(dir.file("NOT.PCD"), std::string(0x3000, 'x'));
    EXPECT_EQ(pack.Open(dir.file("NOT.PCD")), -1);
    EXPECT_FALSE(pack.IsOpen());
}

TEST(PhotoCD, TheOverviewHoldsEveryImageTurnedByItsAttribute)
{
    testsupport::TempDir dir;
    const std::string red = MakePack(dir, "IMG0001.PCD", "768x512", "rgb(200,40,40)");
    const std::string blue = MakePack(dir, "IMG0002.PCD", "768x512", "rgb(40,40,200)");
    const std::string overview = MakeOverview(dir.file("OVERVIEW.PCD"), {red, blue, red}, {0, 1, 2}, 3);

    photocd::Pack pack;
    ASSERT_EQ(pack.Open(overview), 0);
    EXPECT_TRUE(pack.IsOverview());
    int count = 0, code = -1;
    ASSERT_EQ(pack.GetImageCount(&count), 0);
    EXPECT_EQ(count, 3);
    photocd::PackInfo info;
    EXPECT_EQ(pack.ReadInfo(&info), -1) << "an overview has no information block";
    const int codes[] = {0, 4, 3};
    for (int n = 1; n <= 3; ++n) {
        ASSERT_EQ(pack.SelectImage(n), 0);
        ASSERT_EQ(pack.GetOrientation(&code), 0);
        EXPECT_EQ(code, codes[n - 1]) << n;
    }
    ASSERT_EQ(pack.SelectImage(2), 0);
    ASSERT_EQ(pack.SetResolution(1), 0);
    Picture second = Load(pack);
    EXPECT_EQ(second.width, 128) << "the overview's thumbnail at either resolution, stood up";
    EXPECT_EQ(second.height, 192);
    EXPECT_GT(second.blue, 2 * second.red);

    // A header that counts more images than the file holds has only those that are there.
    MakeOverview(overview, {red, blue}, {}, 40);
    ASSERT_EQ(pack.Open(overview), 0);
    ASSERT_EQ(pack.GetImageCount(&count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(pack.SelectImage(3), -1);
    ASSERT_EQ(pack.SelectImage(2), 0);
    EXPECT_EQ(Load(pack).width, 192);
}
