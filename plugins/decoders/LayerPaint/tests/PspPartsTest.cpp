// The PSP decoder's parts on their own: the channel readers, the blend arithmetic, the JPEG
// scale, and the decoder's codes for files that are short, damaged or hostile.

#include "plugins/decoders/testing/DecoderTesting.h"

#include "plugins/decoders/LayerPaint/PspChannels.h"
#include "plugins/decoders/LayerPaint/PspDecoder.h"
#include "plugins/decoders/LayerPaint/PspJpeg.h"
#include "plugins/decoders/LayerPaint/PspMerge.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

namespace {

using namespace std::string_literals;
using pnmtest::MemoryPicture;
using psp::Pixel;

std::vector<std::uint8_t> Bytes(const std::string& text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

TEST(PspChannels, RunCountsOf128CopyAndOf129RepeatOnce)
{
    std::string encoded = "\x80"s + std::string(128, 'a') + "\x81" "b" "\x83" "c";
    const auto data = Bytes(encoded);
    auto reader = psp::MakeChannelReader(psp::kRunLength, data.data(), data.size());
    std::vector<std::uint8_t> row(132, 0);
    ASSERT_EQ(reader->ReadRow(row.data(), row.size()), 132);
    EXPECT_EQ(std::string(row.begin(), row.begin() + 128), std::string(128, 'a'));
    EXPECT_EQ(std::string(row.begin() + 128, row.end()), "bccc");
}

TEST(PspChannels, ARunBeyondTheRowEndsItAndNeverWritesPastIt)
{
    // Rows of 4: a repeat of 10 ends the first row and the rest of it is dropped; the next row
    // starts at the next count byte.
    const auto data = Bytes("\x8A" "x" "\x04" "abcd"s);
    auto reader = psp::MakeChannelReader(psp::kRunLength, data.data(), data.size());
    std::vector<std::uint8_t> rows(12, '-');
    ASSERT_EQ(reader->ReadRow(rows.data(), 4), 4);
    ASSERT_EQ(reader->ReadRow(rows.data() + 4, 4), 4);
    EXPECT_EQ(std::string(rows.begin(), rows.end()), "xxxxabcd----");
    // The channel is used up: a further row holds nothing.
    EXPECT_EQ(reader->ReadRow(rows.data() + 8, 4), 0);
    EXPECT_EQ(std::string(rows.begin() + 8, rows.end()), "----");
}

TEST(PspChannels, ChannelsThatEndInsideARowStopThere)
{
    struct Case {
        int compression;
        std::string data;
        std::int64_t produced;
    };
    const Case cases[] = {
        {psp::kNone, "abc", 3},
        {psp::kRunLength, "\x05" "ab", 2},   // a literal run cut short
        {psp::kRunLength, "\x85", 0},        // a repeat without its byte
        {psp::kRunLength, "\x02" "ab\x82", 2},
    };
    for (const Case& c : cases) {
        const auto data = Bytes(c.data);
        auto reader = psp::MakeChannelReader(c.compression, data.data(), data.size());
        std::vector<std::uint8_t> row(8, 0);
        EXPECT_EQ(reader->ReadRow(row.data(), row.size()), c.produced) << c.data;
    }
    // A deflate stream that ends early gives what it holds; bytes that are not one answer -7.
    std::vector<std::uint8_t> plain(10, 'z');
    uLongf size = compressBound(10);
    std::vector<std::uint8_t> packed(size);
    ASSERT_EQ(compress(packed.data(), &size, plain.data(), 10), Z_OK);
    auto reader = psp::MakeChannelReader(psp::kDeflate, packed.data(), size);
    std::vector<std::uint8_t> row(16, 0);
    EXPECT_EQ(reader->ReadRow(row.data(), 16), 10);
    const auto junk = Bytes("\x78\x9C\xFF\xFF\xFF\xFF");
    reader = psp::MakeChannelReader(psp::kDeflate, junk.data(), junk.size());
    EXPECT_EQ(reader->ReadRow(row.data(), 16), psp::kChannelCorrupt);
}

TEST(PspChannels, OnlyTheKeptPartOfARowIsStored)
{
    std::vector<std::uint8_t> plain(300);
    for (std::size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<std::uint8_t>(i * 7);
    uLongf size = compressBound(300);
    std::vector<std::uint8_t> packed(size);
    ASSERT_EQ(compress(packed.data(), &size, plain.data(), 300), Z_OK);
    const std::string runs = "\x80"s + std::string(reinterpret_cast<char*>(plain.data()), 128) + "\xFF" "Q";
    struct Case {
        int compression;
        const std::uint8_t* data;
        std::size_t size;
    };
    const Case cases[] = {{psp::kNone, plain.data(), plain.size()},
                          {psp::kDeflate, packed.data(), size},
                          {psp::kRunLength, reinterpret_cast<const std::uint8_t*>(runs.data()), runs.size()}};
    for (const Case& c : cases) {
        auto reader = psp::MakeChannelReader(c.compression, c.data, c.size);
        std::uint8_t kept[6] = {};
        ASSERT_EQ(reader->ReadRow(kept, 150, 125, 5), 150) << c.compression;
        for (int i = 0; i < 5; ++i) {
            const int at = 125 + i;
            const std::uint8_t want = c.compression == psp::kRunLength && at >= 128 ? 'Q' : plain[at];
            EXPECT_EQ(kept[i], want) << c.compression << " byte " << at;
        }
        EXPECT_EQ(kept[5], 0) << "nothing past the kept part";
    }
}

TEST(PspBlend, WeightsAndTheFormulasOfTheModes)
{
    EXPECT_EQ(psp::Weight(255, 255), 2);
    EXPECT_EQ(psp::Weight(255, 0), 256);
    EXPECT_EQ(psp::Weight(128, 128), 192);
    // Overlay of 200 over 200: screen 244, then 2 x 244 - 255.
    EXPECT_EQ(psp::Blend(10, {200, 200, 200}, {200, 200, 200}), (Pixel{233, 233, 233}));
    struct Case {
        int mode;
        Pixel s, d, b;
    };
    const Case cases[] = {
        {0, {1, 2, 3}, {9, 9, 9}, {1, 2, 3}},
        {1, {10, 200, 30}, {20, 100, 30}, {10, 100, 30}},
        {2, {10, 200, 30}, {20, 100, 30}, {20, 200, 30}},
        {7, {255, 128, 0}, {200, 200, 200}, {199, 100, 0}},
        {8, {255, 128, 0}, {200, 200, 200}, {255, 228, 200}},
        {10, {100, 100, 100}, {100, 100, 100}, {78, 78, 78}},
        {11, {100, 200, 0}, {100, 100, 100}, {78, 189, 0}},
        {13, {10, 200, 30}, {20, 100, 30}, {10, 100, 0}},
        {16, {10, 200, 30}, {20, 100, 30}, {10, 100, 0}},
        {14, {255, 0, 100}, {100, 100, 100}, {255, 100, 178}},
        {15, {255, 0, 100}, {100, 100, 100}, {100, 0, 7}},
        {12, {0, 200, 100}, {100, 100, 100}, {62, 128, 77}},
        {17, {1, 2, 3}, {7, 8, 9}, {7, 8, 9}},
        // Hue, saturation, colour and lightness through HSL: pure red and pure blue.
        {3, {0, 0, 255}, {255, 0, 0}, {0, 0, 255}},
        {6, {0, 0, 255}, {0, 0, 0}, {128, 128, 128}},
        {4, {0, 0, 255}, {128, 128, 128}, {128, 128, 128}},
        {5, {0, 255, 0}, {0, 0, 255}, {0, 255, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(psp::Blend(c.mode, c.s, c.d), c.b) << "mode " << c.mode;
    EXPECT_EQ(psp::Compose(233, 200, 2), 232);
    EXPECT_EQ(psp::Compose(0, 200, 3), 2);
    EXPECT_EQ(psp::Compose(100, 100, 256), 100);
    EXPECT_EQ(psp::Compose(200, 0, 1), 199);
}

TEST(PspBlend, BlendRangesRampTheWeightAndShutOutsideThem)
{
    std::uint8_t ranges[32];
    // Every test open (0 .. 255, no ramps) but red's source range, which ramps up from 100 to
    // 200 and stops at 220.
    for (int t = 0; t < 8; ++t) {
        const std::uint8_t open[4] = {0, 0, 255, 255};
        std::memcpy(ranges + 4 * t, open, 4);
    }
    const std::uint8_t red[4] = {100, 200, 210, 220};
    std::memcpy(ranges + 8, red, 4);
    EXPECT_EQ(psp::ApplyBlendRanges(ranges, {0, 0, 150}, {0, 0, 0}, 0), 128);
    EXPECT_EQ(psp::ApplyBlendRanges(ranges, {0, 0, 205}, {0, 0, 0}, 0), 0);
    EXPECT_EQ(psp::ApplyBlendRanges(ranges, {0, 0, 215}, {0, 0, 0}, 0), 128);
    EXPECT_EQ(psp::ApplyBlendRanges(ranges, {0, 0, 99}, {0, 0, 0}, 0), 256);
    EXPECT_EQ(psp::ApplyBlendRanges(ranges, {0, 0, 221}, {0, 0, 0}, 10), 256);
    // A second byte above the third: both become their average, kept in the record.
    const std::uint8_t crossed[4] = {0, 200, 100, 255};
    std::memcpy(ranges + 8, crossed, 4);
    psp::ApplyBlendRanges(ranges, {0, 0, 0}, {0, 0, 0}, 0);
    EXPECT_EQ(ranges[9], 150);
    EXPECT_EQ(ranges[10], 150);
}

TEST(PspJpeg, TheScaleFollowsTheSmallerRatioOfWhatIsShown)
{
    EXPECT_EQ(psp::JpegScale(1600, 1200, 400, 300), 4);
    EXPECT_EQ(psp::JpegScale(1600, 1200, 500, 300), 2);
    EXPECT_EQ(psp::JpegScale(1600, 1200, 1600, 1200), 1);
    EXPECT_EQ(psp::JpegScale(1600, 1200, 801, 601), 1);
    EXPECT_EQ(psp::JpegScale(1600, 1200, 100, 100), 8);
    EXPECT_EQ(psp::JpegScale(1600, 1200, 0, 300), 1);
    EXPECT_EQ(psp::JpegScale(1600, 1200, 400, 0), 1);
}

// ---- Files the decoder refuses -------------------------------------------------------------

std::string Header(int major)
{
    std::string bytes = "Paint Shop Pro Image File\n\x1a"s;
    bytes.resize(32, '\0');
    bytes += static_cast<char>(major);
    bytes += "\0\0\0"s;
    return bytes;
}

std::string U16(unsigned v)
{
    return std::string{static_cast<char>(v & 255), static_cast<char>(v >> 8 & 255)};
}

std::string U32(std::uint32_t v)
{
    return U16(v & 0xFFFF) + U16(v >> 16);
}

std::string Block5(unsigned id, const std::string& body)
{
    return "~BK\0"s + U16(id) + U32(static_cast<std::uint32_t>(body.size())) + body;
}

// Version-5 general attributes: the chunk size, then the fields of version 3, then one more.
std::string Attributes5(std::int32_t width, std::int32_t height, unsigned depth, unsigned compression)
{
    std::string fields = U32(46) + U32(static_cast<std::uint32_t>(width)) + U32(static_cast<std::uint32_t>(height)) +
                         std::string(9, '\0') + U16(compression) + U16(depth) + std::string(21, '\0');
    return Block5(0, fields);
}

int32_t InfoResult(const std::string& bytes)
{
    MemoryPicture picture("", bytes);
    PspDecoder decoder(picture.record);
    IdpImageInfo info{};
    return decoder.GetImageInfo(&info);
}

int32_t DecodeResult(const std::string& bytes, bool bands = false)
{
    MemoryPicture picture("", bytes);
    PspDecoder decoder(picture.record);
    IdpImageInfo info{};
    if (int32_t result = decoder.GetImageInfo(&info); result != 0)
        return result;
    IdpDecodeParams params{};
    if (bands) {
        IdpDecodeStartInfo start{};
        int32_t result = decoder.PageDecodeStart(&params, &start);
        for (int32_t row = 0; result == 0 && row < start.height; ++row) {
            IdpDecodeStep step{};
            result = decoder.PageDecodeStep(&step);
        }
        decoder.PageDecodeStop();
        return result;
    }
    IdpDecodeOutput output{};
    const int32_t result = decoder.PageDecode(&params, &output);
    EXPECT_EQ(result != 0, output.dib == nullptr);
    std::free(output.dib);
    return result;
}

TEST(PspDecoder, HeadersAnswerTheFamilysCodes)
{
    const std::string good = Header(5) + Attributes5(4, 3, 8, 0);
    struct Case {
        std::string bytes;
        int32_t result;
    };
    std::string otherSignature = good;
    otherSignature[5] = 's';
    std::string longerSignature = good;
    longerSignature[27] = 'x';
    const Case cases[] = {
        {good, 0},
        {good.substr(0, 35), -7},      // the file header cut short
        {good.substr(0, 60), -7},      // the attributes cut short
        {otherSignature, -6},
        {longerSignature, -6},         // more than the identification before its zero byte
        {Header(2) + Attributes5(4, 3, 8, 0), -6},
        {Header(5) + "~BX\0"s + good.substr(40), -7},
        {Header(5) + Attributes5(0, 3, 8, 0), -7},
        {Header(5) + Attributes5(4, -3, 8, 0), -7},
        {Header(5) + Attributes5(4, 3, 16, 0), -7},   // a depth the format does not have
        {Header(5) + Attributes5(4, 3, 8, 3), -7},    // channels are never JPEG
        {Header(5) + Attributes5(70000, 70000, 24, 0), -7},  // beyond a DIB's 32-bit size
    };
    for (const Case& c : cases)
        EXPECT_EQ(InfoResult(c.bytes), c.result) << testing::PrintToString(c.bytes);
    MemoryPicture picture("", good);
    PspDecoder decoder(picture.record);
    IdpPageInfo page{};
    EXPECT_EQ(decoder.GetPageInfo(1, &page), -9);
    ASSERT_EQ(decoder.GetPageInfo(0, &page), 0);
    EXPECT_EQ(page.flags, 1u);
    EXPECT_EQ(page.width, 4);
    EXPECT_EQ(page.bitsPerChannel, 8);
}

// A version-5 layer bank of one 8-bit layer whose channel holds the given bytes.
std::string LayerBank(const std::string& channelBytes, std::uint32_t declaredLength)
{
    std::string info = U32(4 + 2 + 115) + U16(0) + std::string(115, '\0');
    std::string bitmap = U32(8) + U16(1) + U16(1);
    std::string channel = Block5(5, U32(16) + U32(declaredLength) + U32(12) + U16(0) + U16(0) + channelBytes);
    return Block5(3, Block5(4, info + bitmap + channel));
}

TEST(PspDecoder, BlocksAndChannelsAreCheckedAgainstWhatHoldsThem)
{
    const std::string head = Header(5) + Attributes5(4, 3, 8, 0);
    const std::string pixels(12, '\x07');
    EXPECT_EQ(DecodeResult(head + LayerBank(pixels, 12)), 0);
    // A channel longer than its block, a block longer than the data, a block that is not one.
    EXPECT_EQ(DecodeResult(head + LayerBank(pixels, 13)), -7);
    std::string longBlock = head + LayerBank(pixels, 12);
    longBlock[head.size() + 8] = '\x7F';
    EXPECT_EQ(DecodeResult(longBlock), -5);
    EXPECT_EQ(DecodeResult(head + "~BX\0"s + LayerBank(pixels, 12).substr(4)), -7);
    // No layer bank and no composite: nothing to decode.
    EXPECT_EQ(DecodeResult(head + Block5(1, "creator")), -7);
    EXPECT_EQ(DecodeResult(head), -7);
    // Fifty other blocks end the scan before a layer bank.
    std::string many = head;
    for (int i = 0; i < 50; ++i)
        many += Block5(10, "x");
    EXPECT_EQ(DecodeResult(many + LayerBank(pixels, 12)), -7);
    EXPECT_EQ(DecodeResult(head + Block5(10, "x") + LayerBank(pixels, 12)), 0);
}

TEST(PspDecoder, PalettesKeepTheirFirst256EntriesAndGreysStandInForNone)
{
    const std::string head = Header(5) + Attributes5(2, 1, 8, 0);
    std::string entries;
    for (int i = 0; i < 300; ++i)
        entries += std::string{static_cast<char>(i), static_cast<char>(i / 2), static_cast<char>(255 - i % 256),
                               '\0'};
    const std::string palette = Block5(2, U32(8) + U32(300) + entries);
    MemoryPicture picture("", head + palette + LayerBank("\x01\xFF"s, 2));
    PspDecoder decoder(picture.record);
    IdpDecodeParams params{};
    IdpDecodeStartInfo start{};
    ASSERT_EQ(decoder.PageDecodeStart(&params, &start), 0);
    EXPECT_EQ(start.paletteCount, 256);
    EXPECT_EQ(start.palette[4 * 255], 255);
    EXPECT_EQ(start.palette[4 * 255 + 1], 127);
    decoder.PageDecodeStop();

    // A palette that says more entries than its block holds gives what is there.
    MemoryPicture shortPalette("", head + Block5(2, U32(8) + U32(200) + entries.substr(0, 8)) +
                                       LayerBank("\x01\xFF"s, 2));
    PspDecoder second(shortPalette.record);
    IdpDecodeStartInfo start2{};
    ASSERT_EQ(second.PageDecodeStart(&params, &start2), 0);
    EXPECT_EQ(start2.palette[4], 1);
    EXPECT_EQ(start2.palette[8], 0);
    second.PageDecodeStop();

    MemoryPicture grey("", head + LayerBank("\x01\xFF"s, 2));
    PspDecoder third(grey.record);
    IdpDecodeStartInfo start3{};
    ASSERT_EQ(third.PageDecodeStart(&params, &start3), 0);
    EXPECT_EQ(start3.palette[4 * 200 + 2], 200);
}

class PspFixtures : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new testsupport::TempDir();
        decodertest::RunPythonScript(std::string(LUMVEX_DECODER_TESTS_DIR) + "/make_psp.py",
                                     {folder_->path(), "layers", "merge", "runs", "composite"});
    }
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }
    static std::string File(const std::string& name) { return testsupport::ReadFile(folder_->file(name)); }

    static testsupport::TempDir* folder_;
};

testsupport::TempDir* PspFixtures::folder_ = nullptr;

TEST_F(PspFixtures, AMergedPictureAnswersMinus4BandByBand)
{
    EXPECT_EQ(DecodeResult(File("v3-merge-overlay.psp"), true), -4);
    EXPECT_EQ(DecodeResult(File("v3-merge-overlay.psp")), 0);
    MemoryPicture picture("", File("v3-merge-overlay.psp"));
    PspDecoder decoder(picture.record);
    IdpDecodeParams params{};
    IdpDecodeStartInfo start{};
    decoder.PageDecodeStart(&params, &start);
    EXPECT_TRUE(decoder.NeedsMerge());
}

// Layers placed far outside the canvas, wider than anything, or with rectangles that turn
// round: nothing is written outside the canvas and no row buffer grows with them.
TEST_F(PspFixtures, LayerRectanglesFromTheFileCannotReachOutsideTheCanvas)
{
    const std::string original = File("v3-merge-opaque.psp");
    // The first layer's information chunk follows the file header (36), the attributes block
    // (14 + 38), the layer bank's header (14) and the layer's header (14).
    const std::size_t info = 36 + 52 + 14 + 14;
    ASSERT_EQ(original.substr(info, 5), "Layer");
    const std::int32_t values[] = {INT32_MIN, -100000, -1, 0, 1, 23, 24, 100000, INT32_MAX};
    int decoded = 0;
    for (std::size_t field = 0; field < 8; ++field) {
        for (std::int32_t value : values) {
            std::string bytes = original;
            const std::size_t at = info + (field < 4 ? 257 : 273 - 16) + 4 * field;
            bytes.replace(at, 4, U32(static_cast<std::uint32_t>(value)));
            const int32_t result = DecodeResult(bytes);
            EXPECT_TRUE(result == 0 || result == -7) << field << " " << value << ": " << result;
            decoded += result == 0;
        }
    }
    EXPECT_GT(decoded, 50);
}

// Small pictures of every kind, each damaged thousands of times in all: no decode reads or
// writes out of bounds (ASan), and every answer is a picture or a code for bad data.
TEST_F(PspFixtures, MutatedFilesNeverCrashTheDecoder)
{
    const char* names[] = {"v5-8-rle.psp",  "v5-24-deflate.psp",   "v5-1-none.psp",       "v5-4-rle.psp",
                           "v3-24-rle.psp", "v3-8-deflate.psp",    "v3-composite.psp",    "v3-merge-opaque.psp",
                           "v3-merge-user-mask.psp", "v3-merge-overlay.psp", "v5-run-counts.psp"};
    std::vector<std::string> originals;
    for (const char* name : names)
        originals.push_back(File(name));
    std::mt19937 random(87);
    int decoded = 0;
    for (int round = 0; round < 4000; ++round) {
        const std::string bytes = decodertest::Mutate(originals[round % originals.size()], random, 600);
        for (bool bands : {false, true}) {
            const int32_t result = DecodeResult(bytes, bands);
            EXPECT_TRUE(result == 0 || result == -4 || result == -5 || result == -6 || result == -7 || result == -10)
                << "round " << round << " answered " << result;
            decoded += result == 0;
        }
    }
    EXPECT_GT(decoded, 1000) << "the mutations should leave many files readable";
}

} // namespace
