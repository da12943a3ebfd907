// Windows metafiles of picture tools: the records the player may see, and metafiles drawn
// through the picture codes.

#include "plugins/decoders/LayoutDoc/ProjectMetafile.h"
#include "plugins/decoders/LayoutDoc/ProjectQuery.h"

#include "platform/ui/TestHarness.h"
#include "testsupport/Allocations.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

void Put16(Bytes& bytes, int value)
{
    bytes.push_back(static_cast<unsigned char>(value & 0xFF));
    bytes.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

void Put32(Bytes& bytes, std::uint32_t value)
{
    Put16(bytes, static_cast<int>(value & 0xFFFF));
    Put16(bytes, static_cast<int>(value >> 16));
}

// One record: its size in words, the function and the parameters.
Bytes Record(int function, std::initializer_list<int> parameters)
{
    Bytes bytes;
    Put32(bytes, static_cast<std::uint32_t>(3 + parameters.size()));
    Put16(bytes, function);
    for (int parameter : parameters)
        Put16(bytes, parameter);
    return bytes;
}

const Bytes kEnd = Record(0, {});

// A red solid brush selected from handle index `select`, a 100 x 100 rectangle at the origin,
// the end record.
std::vector<Bytes> RedSquare(int select = 0)
{
    return {Record(0x020B, {0, 0}),     Record(0x020C, {100, 200}),
            Record(0x02FC, {0, 0xFF, 0, 0}), Record(0x012D, {select}),
            Record(0x041B, {100, 100, 0, 0}), kEnd};
}

// A metafile of records declaring `objects` handles; placeable with the box 0, 0, 200, 100 at
// 1440 an inch when asked.
Bytes Metafile(const std::vector<Bytes>& records, int objects, bool placeable)
{
    Bytes bytes;
    if (placeable) {
        Put32(bytes, kPlaceableMetafileKey);
        for (int value : {0, 0, 0, 200, 100, 1440})
            Put16(bytes, value);
        Put32(bytes, 0);
        int sum = 0;
        for (std::size_t i = 0; i < 20; i += 2)
            sum ^= bytes[i] | bytes[i + 1] << 8;
        Put16(bytes, sum);
    }
    std::size_t words = 9, largest = 3;
    for (const Bytes& record : records) {
        words += record.size() / 2;
        largest = std::max(largest, record.size() / 2);
    }
    for (int value : {1, 9, 0x300})
        Put16(bytes, value);
    Put32(bytes, static_cast<std::uint32_t>(words));
    Put16(bytes, objects);
    Put32(bytes, static_cast<std::uint32_t>(largest));
    Put16(bytes, 0);
    for (const Bytes& record : records)
        bytes.insert(bytes.end(), record.begin(), record.end());
    return bytes;
}

TEST(MetafileRecords, PlaybackEndsAtTheFirstRefusedRecord)
{
    const Bytes select = Record(0x012D, {0});
    const Bytes fill = Record(0x0228, {0, 1});
    Bytes zero = Record(0x0201, {0, 0});
    zero[0] = 0;
    Bytes long_ = Record(0x0201, {0, 0});
    long_[0] = 60;
    const struct {
        const char* name;
        std::vector<Bytes> records;
        int objects;
        std::size_t largest;
        std::size_t playable;
    } cases[] = {
        {"whole, to the end record", {select, fill, kEnd, select}, 2, 100, 8 + 10 + 6},
        {"handle beyond the objects", {select, select, kEnd}, 0, 100, 0},
        {"second handle beyond", {select, fill, kEnd}, 1, 100, 8},
        {"size 0", {select, zero, kEnd}, 1, 100, 8},
        {"longer than the file", {select, long_, kEnd}, 1, 100, 8},
        {"longer than the largest", {select, fill, kEnd}, 2, 8, 8},
        // Fewer than 8 bytes left: the last record is not played.
        {"short tail", {select, kEnd}, 1, 100, 8},
    };
    for (const auto& c : cases) {
        Bytes file;
        for (const Bytes& record : c.records)
            file.insert(file.end(), record.begin(), record.end());
        EXPECT_EQ(PlayableMetafileRecords(file, 0, c.objects, c.largest), c.playable) << c.name;
    }
}

std::uint32_t ProjectMetafileWord32(const Bytes& bytes, std::size_t at)
{
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// The player sets memory aside by the header's sizes: a few records under a header that claims
// a metafile of gigabytes, or a record of hundreds of megabytes, must not make it do so.
TEST(MetafileRecords, ThePlayerIsGivenTheSizesOfTheRecordsKept)
{
    const struct {
        const char* name;
        bool placeable;
        std::size_t sizeAt;   // of the header's size in words, from the file's start
        std::uint32_t size;   // what the file's header says
        std::uint32_t largest;
    } cases[] = {
        {"placeable, a largest record of 100 MB", true, 22 + 6, 0, 0x03240000},
        {"placeable, a metafile of 1.6 GB", true, 22 + 6, 0x32006401, 0},
        {"plain, both", false, 6, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        Bytes file = Metafile(RedSquare(), 1, c.placeable);
        const std::size_t at = c.sizeAt;
        const Bytes kept = MetafileToPlay(file);
        for (const auto& [field, value] : {std::pair{at, c.size}, std::pair{at + 6, c.largest}})
            for (int i = 0; value != 0 && i < 4; ++i)
                file[field + i] = static_cast<unsigned char>(value >> (8 * i));
        const Bytes played = MetafileToPlay(file);
        ASSERT_FALSE(played.empty()) << c.name;
        // The red square's records as a sound header gives them: 9 words of header, 7 the largest.
        EXPECT_EQ(played, kept) << c.name;
        EXPECT_EQ(ProjectMetafileWord32(played, at), (played.size() - (c.placeable ? 22 : 0)) / 2) << c.name;
        EXPECT_EQ(ProjectMetafileWord32(played, at + 6), 7u) << c.name;
    }
}

class MetafilePictures : public ::testing::Test {
protected:
    static void SetUpTestSuite() { uitest::TestApplication(); }

    std::string Write(const char* name, const Bytes& bytes)
    {
        const std::string path = folder_.file(name);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    testsupport::TempDir folder_;
};

TEST_F(MetafilePictures, PlaceableBoxFramesTheDrawing)
{
    const QImage drawn = ProjectMetafile(Write("square.wmf", Metafile(RedSquare(), 1, true)), 0, 0);
    // 200 x 100 units at 1440 an inch, drawn at 96 pixels an inch.
    ASSERT_EQ(drawn.size(), QSize(13, 6));
    const QImage large = ProjectMetafile(Write("square.wmf", Metafile(RedSquare(), 1, true)), 200, 100);
    ASSERT_EQ(large.size(), QSize(200, 100));
    EXPECT_EQ(large.pixel(50, 50), qRgb(255, 0, 0));
    EXPECT_EQ(large.pixel(150, 50), qRgb(255, 255, 255));
}

TEST_F(MetafilePictures, RefusedOrBrokenMetafilesDrawNothingOfTheRest)
{
    // The brush's index is beyond the one declared object: drawing ends before the rectangle.
    const QImage refused = ProjectMetafile(Write("bad.wmf", Metafile(RedSquare(5), 1, true)), 200, 100);
    ASSERT_EQ(refused.size(), QSize(200, 100));
    EXPECT_EQ(refused.pixel(50, 50), qRgb(255, 255, 255));
    EXPECT_TRUE(ProjectMetafile(Write("empty.wmf", {}), 200, 100).isNull());
    Bytes header = Metafile(RedSquare(), 1, true);
    header.resize(30);
    EXPECT_TRUE(ProjectMetafile(Write("cut.wmf", header), 200, 100).isNull());
    Bytes flat = Metafile(RedSquare(), 1, true);
    flat[10] = flat[6]; // right = left
    flat[11] = flat[7];
    EXPECT_TRUE(ProjectMetafile(Write("flat.wmf", flat), 200, 100).isNull());
}

TEST_F(MetafilePictures, AHeaderClaimingAHugeRecordDrawsWithoutSettingItAside)
{
    Bytes file = Metafile(RedSquare(), 1, true);
    for (int i = 0; i < 4; ++i)
        file[22 + 12 + i] = static_cast<unsigned char>(0x03240000 >> (8 * i)); // 100 MB
    const std::string path = Write("huge.wmf", file);
    QImage drawn;
    const testsupport::AllocationRecord record =
        testsupport::RecordAllocations([&] { drawn = ProjectMetafile(path, 200, 100); });
    ASSERT_EQ(drawn.size(), QSize(200, 100));
    EXPECT_EQ(drawn.pixel(50, 50), qRgb(255, 0, 0));
    if (testsupport::AllocationsAvailable()) {
        EXPECT_LT(record.largest, std::size_t(16) << 20);
    }
}

TEST_F(MetafilePictures, PictureCodesAnswerTheDrawing)
{
    CImageSignature signature;
    signature.SetFile(Write("square.wmf", Metafile(RedSquare(), 1, true)));
    signature.SetActualImageSize(200, 100);
    QImage first, drawing;
    CachedFramesQuery pair{0, &signature, nullptr, &first, nullptr, &drawing};
    EXPECT_EQ(CProjectQuery().Query(QUERY_CACHED_FRAMES, &pair), 1);
    EXPECT_TRUE(first.isNull());
    ASSERT_EQ(drawing.size(), QSize(200, 100));
    EXPECT_EQ(drawing.pixel(50, 50), qRgb(255, 0, 0));

    // Alone, a plain metafile turned a quarter.
    CImageSignature plain;
    plain.SetFile(Write("plain.wmf", Metafile(RedSquare(), 1, false)));
    plain.SetActualImageSize(200, 100);
    plain.SetRotateValue(90);
    QImage picture;
    CachedImageQuery alone{0, &plain, &picture};
    EXPECT_EQ(CProjectQuery().Query(QUERY_CACHED_IMAGE, &alone), 1);
    EXPECT_EQ(picture.size(), QSize(100, 200));
}

} // namespace
