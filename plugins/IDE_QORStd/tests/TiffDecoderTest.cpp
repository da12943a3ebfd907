// TIFF pictures made by netpbm and ImageMagick in every sample depth, kind, compression and
// layout, decoded through IDE_QORStd.zpm as tifftopnm decodes them; 16-bit samples at their
// own depth; pages; and damaged TIFF files.

#include "plugins/IDE_QORStd/TiffDecoder.h"
#include "DecoderTestSupport.h"

#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace tiff_decoder_test {

namespace {

using namespace qorstdtest;
using pnmtest::MemoryPicture;
using testsupport::ReadFile;
using testsupport::RunTool;

// How a case's picture is written: "pnmtotiff" cases read the picture on their standard input
// and write the TIFF file to their output; the others are ImageMagick options.
struct TiffCase {
    const char* name;
    const char* source; // "camo" (plasma clouds of many colours, 8 or 16 bits), "ramp" or "dots"
    std::vector<std::string> write;
    int bitsPerChannel;
    int channels;
    unsigned tolerance = 0;
};

const TiffCase kCases[] = {
    {"rgb8-none.tif", "camo", {"pnmtotiff", "-truecolor", "-none"}, 8, 3},
    {"rgb8-lzw-strips.tif", "camo", {"pnmtotiff", "-truecolor", "-lzw", "-rowsperstrip", "5"}, 8, 3},
    {"grey8-flate.tif", "ramp", {"pnmtotiff", "-flate"}, 8, 1},
    {"grey8-white.tif", "ramp", {"pnmtotiff", "-miniswhite", "-packbits"}, 8, 1},
    {"bilevel-g4.tif", "dots", {"pnmtotiff", "-g4"}, 1, 1},
    {"bilevel-g3.tif", "dots", {"pnmtotiff", "-g3", "-rowsperstrip", "3"}, 1, 1},
    {"grey2.tif", "ramp", {"-depth", "2"}, 2, 1},
    {"grey4-tiles.tif", "ramp", {"-depth", "4", "-define", "tiff:tile-geometry=16x16"}, 4, 1},
    {"grey16-tiles.tif", "ramp", {"-depth", "16", "-define", "tiff:tile-geometry=32x16", "-compress", "zip"}, 16, 1},
    {"rgb16-zip.tif", "camo16", {"-depth", "16", "-compress", "zip"}, 16, 3},
    {"rgb16-msb.tif", "camo16", {"-depth", "16", "-endian", "MSB", "-compress", "none"}, 16, 3},
    {"rgb8-tiles-lzw.tif", "camo", {"-define", "tiff:tile-geometry=16x16", "-compress", "lzw"}, 8, 3},
    {"palette8.tif", "camo", {"-colors", "50", "-type", "Palette", "-compress", "lzw"}, 8, 1},
    {"palette1.tif", "camo", {"-colors", "2", "-type", "Palette"}, 1, 1},
    {"rgba8.tif", "camo+alpha", {"-depth", "8"}, 8, 4},
    {"rgba16.tif", "camo+alpha", {"-depth", "16"}, 16, 4},
    {"rgb8-planes.tif", "camo", {"-interlace", "Plane"}, 8, 3},
    {"cmyk8.tif", "camo", {"-colorspace", "CMYK"}, 8, 3, 1},
    {"ycbcr-jpeg.tif", "camo", {"-compress", "jpeg", "-quality", "90"}, 8, 3, 2},
};

class TiffDecoding : public PlugInTest {
protected:
    std::string Source(const std::string& kind)
    {
        const std::string path = work_.file(kind + ".pnm");
        if (kind == "camo") {
            RunTool({"convert", "-seed", "7", "-size", "37x23", "plasma:", "-depth", "8", "ppm:-"}, "", path);
        } else if (kind == "camo16") {
            RunTool({"convert", "-seed", "7", "-size", "37x23", "plasma:", "-depth", "16", "ppm:-"}, "", path);
        } else if (kind == "ramp") {
            RunTool({"pgmramp", "-diagonal", "64", "40"}, "", path);
        } else if (kind == "dots") {
            RunTool({"pbmmake", "-g", "37", "11"}, "", path);
        } else {
            Source("camo");
            Source("ramp");
            Run({"convert", work_.file("camo.pnm"), "(", work_.file("ramp.pnm"), "-resize", "37x23!", ")", "-alpha",
                 "off", "-compose", "CopyOpacity", "-composite", "pam:" + path});
        }
        return path;
    }

    // ImageMagick writes the source with the options into the file; answers its path.
    std::string Convert(const std::string& source, const std::vector<std::string>& options, const std::string& name)
    {
        const std::string tiff = work_.file(name);
        std::vector<std::string> convert = {"convert", source};
        convert.insert(convert.end(), options.begin(), options.end());
        convert.push_back(tiff);
        Run(convert);
        return tiff;
    }

    std::string Write(const TiffCase& c)
    {
        const std::string source = Source(c.source);
        if (c.write[0] != "pnmtotiff")
            return Convert(source, c.write, c.name);
        const std::string tiff = work_.file(c.name);
        RunTool(c.write, source, tiff);
        return tiff;
    }

    // tifftopnm's decoding, with its alpha where the file has one. tifftopnm gives colours
    // multiplied by their alpha; the file keeps them whole, as the source picture has them.
    Pixels Tifftopnm(const std::string& tiff, bool alpha)
    {
        Pixels pixels = ReadNetpbm(Output({"tifftopnm", "-quiet", tiff}));
        if (alpha) {
            const Pixels source = ReadNetpbm(ReadFile(work_.file("camo.pnm")));
            for (std::size_t i = 0; i < pixels.samples.size(); ++i)
                pixels.samples[i] = source.samples[i] * pixels.maxValue / source.maxValue;
            const Pixels mask = ReadNetpbm(Output({"tifftopnm", "-quiet", "-alphaout=-", tiff}));
            for (std::size_t p = 0; p < mask.samples.size() / 4; ++p)
                pixels.samples[4 * p + 3] = mask.samples[4 * p];
        }
        return pixels;
    }
};

TEST_F(TiffDecoding, EveryDepthKindAndLayoutDecodesAsTifftopnmDecodesIt)
{
    for (const TiffCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string tiff = Write(c);
        const Pixels expected = Tifftopnm(tiff, c.channels == 4);
        MemoryPicture picture(tiff, ReadFile(tiff));
        LvxImageHandle image = Open(picture);
        ASSERT_NE(image, nullptr);
        IdpImageInfo info{};
        EXPECT_EQ(decoder_->GetImageInfo(image, &info), 0);
        EXPECT_EQ(std::memcmp(&info.formatCode, "TIFF", 4), 0);
        EXPECT_EQ(info.pageCount, 1);
        IdpPageInfo page{};
        EXPECT_EQ(decoder_->GetPageInfo(image, 0, &page), 0);
        EXPECT_EQ(page.bitsPerChannel, c.bitsPerChannel);
        EXPECT_EQ(page.channels, c.channels);
        const bool grey = std::string(c.source).find("camo") == std::string::npos && c.channels == 1;
        EXPECT_EQ(page.flags & 2u, grey ? 2u : 0u) << "grey pages say so";
        // Transparent pixels keep their colour: every sample is compared.
        Pixels decoded = DecodeBoth(image, 0);
        decoded.alpha = false;
        EXPECT_EQ(Diff(decoded, expected, c.tolerance), "");
        if (c.bitsPerChannel == 16) {
            // At the decoder's own depth the samples are all 16 bits of the source's (tifftopnm
            // gives them rounded to 8 bits and stretched back, and its alpha only that way).
            Pixels deep = DecodeWhole(image, 0, 2);
            EXPECT_EQ(deep.maxValue, 65535u);
            deep.alpha = false;
            const bool exact = c.channels != 4;
            const Pixels source = exact ? ReadNetpbm(ReadFile(work_.file(std::string(c.source) + ".pnm"))) : expected;
            EXPECT_EQ(Diff(deep, source, exact ? 0 : 256), "") << "deep";
        }
        EXPECT_EQ(decoder_->CloseImage(image), 0);
    }
}

TEST_F(TiffDecoding, EveryDirectoryIsAPage)
{
    const std::string tiff = work_.file("pages.tif");
    Run({"convert", Source("camo"), Source("ramp"), Source("dots"), "-compress", "lzw", tiff});
    const std::vector<Pixels> expected = {ReadNetpbm(ReadFile(work_.file("camo.pnm"))),
                                          ReadNetpbm(ReadFile(work_.file("ramp.pnm"))),
                                          ReadNetpbm(ReadFile(work_.file("dots.pnm")))};
    MemoryPicture picture(tiff, ReadFile(tiff));
    LvxImageHandle image = Open(picture);
    ASSERT_NE(image, nullptr);
    IdpImageInfo info{};
    EXPECT_EQ(decoder_->GetImageInfo(image, &info), 0);
    EXPECT_EQ(info.pageCount, 3);
    EXPECT_EQ(info.flags, 0u) << "pages of a document are no animation";
    EXPECT_EQ(info.width, 37);
    const int widths[] = {37, 64, 37};
    for (int order : {2, 0, 1, 2}) {
        SCOPED_TRACE(order);
        IdpPageInfo page{};
        EXPECT_EQ(decoder_->GetPageInfo(image, order, &page), 0);
        EXPECT_EQ(page.width, widths[order]);
        EXPECT_EQ(Diff(DecodeBoth(image, order), expected[static_cast<std::size_t>(order)]), "");
    }
    IdpPageInfo none{};
    EXPECT_EQ(decoder_->GetPageInfo(image, 3, &none), -9);
    EXPECT_EQ(DecodeWhole(image, 3).result, -9);

    // The information of another page asked for between two rows does not disturb them.
    IdpDecodeParams params{};
    params.page = 1;
    IdpDecodeStartInfo start{};
    ASSERT_EQ(decoder_->PageDecodeStart(image, &params, &start), 0);
    std::vector<std::uint8_t> rows;
    for (int r = 0; r < start.height; ++r) {
        IdpPageInfo other{};
        decoder_->GetPageInfo(image, r % 3, &other);
        IdpDecodeStep step{};
        ASSERT_EQ(decoder_->PageDecodeStep(image, &step), 0);
        rows.insert(rows.end(), step.pixels, step.pixels + start.width);
    }
    EXPECT_EQ(decoder_->PageDecodeStop(image), 0);
    for (int y = 0; y < start.height; ++y)
        for (int x = 0; x < start.width; ++x)
            ASSERT_EQ(rows[static_cast<std::size_t>(y) * start.width + x], expected[1].At(x, y, 0)) << x << "," << y;
    EXPECT_EQ(decoder_->CloseImage(image), 0);
}

TEST_F(TiffDecoding, TheProgressCallbackCanStopAnyDecode)
{
    for (const TiffCase* c : {&kCases[1], &kCases[9], &kCases[17]}) {
        SCOPED_TRACE(c->name);
        const std::string tiff = Write(*c);
        MemoryPicture picture(tiff, ReadFile(tiff));
        LvxImageHandle image = Open(picture);
        ASSERT_NE(image, nullptr);
        for (uint32_t flags : {0u, 2u}) {
            const Progress seen = DecodeWithProgress(decoder_, image, 0, 5, flags);
            EXPECT_EQ(seen.result, -11);
            EXPECT_FALSE(seen.block);
            EXPECT_EQ(seen.calls, 5);
            EXPECT_EQ(seen.inAll, 23);
        }
        EXPECT_EQ(Diff(DecodeBoth(image, 0), Tifftopnm(tiff, false), c->tolerance), "");
        EXPECT_EQ(decoder_->CloseImage(image), 0);
    }
}

// ImageMagick writes straight or associated alpha, in one plane or in planes of their own,
// compressed or not; what it reads back is the straight colours, and so is what the decoder
// delivers. ImageMagick reads its JPEG-compressed pages with alpha multiplied by it: they are
// compared with the picture written, less what JPEG loses.
TEST_F(TiffDecoding, AlphaComesOutStraightWhateverTheFileKeeps)
{
    struct AlphaCase {
        const char* name;
        std::vector<std::string> write;
        unsigned tolerance; // dividing by the alpha rounds
        bool againstSource = false;
    };
    const std::string associated = "tiff:alpha=associated";
    const AlphaCase cases[] = {
        {"straight.tif", {}, 0},
        {"associated.tif", {"-define", associated}, 1},
        {"straight-planes.tif", {"-interlace", "Plane"}, 0},
        {"associated-planes-lzw.tif", {"-define", associated, "-interlace", "Plane", "-compress", "lzw"}, 1},
        {"straight-lzw.tif", {"-compress", "lzw"}, 0},
        {"straight-jpeg.tif", {"-compress", "jpeg", "-quality", "90"}, 32, true},
        {"associated16-tiles.tif", {"-depth", "16", "-define", associated, "-define", "tiff:tile-geometry=16x16"}, 1},
    };
    const std::string source = Source("camo+alpha");
    for (const AlphaCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string tiff = Convert(source, c.write, c.name);
        const Pixels expected =
            ReadNetpbm(c.againstSource ? ReadFile(source) : Output({"convert", tiff, "-depth", "8", "pam:-"}));
        ASSERT_TRUE(expected.alpha);
        MemoryPicture picture(tiff, ReadFile(tiff));
        LvxImageHandle image = Open(picture);
        ASSERT_NE(image, nullptr);
        IdpPageInfo page{};
        EXPECT_EQ(decoder_->GetPageInfo(image, 0, &page), 0);
        EXPECT_EQ(page.channels, 4);
        EXPECT_EQ(Diff(DecodeBoth(image, 0), expected, c.tolerance), "");
        EXPECT_EQ(decoder_->CloseImage(image), 0);
    }
}

// Floating-point samples as scanners and HDR tools write them: 0.0 to 1.0 span the levels,
// at 8 bits and, at full depth, at 16, within a level of what ImageMagick reads.
TEST_F(TiffDecoding, FloatingPointSamplesSpanTheLevelsAsImageMagickReadsThem)
{
    struct FloatCase {
        const char* name;
        const char* source;
        std::vector<std::string> write;
        int channels;
    };
    const std::string floating = "quantum:format=floating-point";
    const FloatCase cases[] = {
        {"float32-lzw.tif", "camo16", {"-define", floating, "-depth", "32", "-compress", "lzw"}, 3},
        {"float32-none.tif", "camo16", {}, 3}, // the LZW file copied by tiffcp without compression
        {"float32-alpha-zip.tif", "camo+alpha", {"-define", floating, "-depth", "32", "-compress", "zip"}, 4},
        {"float16-zip.tif", "camo", {"-define", floating, "-depth", "16", "-compress", "zip"}, 3},
        {"float32-msb-lzw.tif", "camo16", {"-define", floating, "-depth", "32", "-endian", "MSB", "-compress", "lzw"}, 3},
        {"float64-grey-lzw.tif", "ramp", {"-define", floating, "-depth", "64", "-compress", "lzw"}, 1},
    };
    for (const FloatCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string tiff =
            c.write.empty() ? work_.file(c.name) : Convert(Source(c.source), c.write, c.name);
        if (c.write.empty())
            Run({"tiffcp", "-c", "none", work_.file(cases[0].name), tiff});
        Pixels expected = ReadNetpbm(Output({"convert", tiff, "-depth", "8", "pam:-"}));
        Pixels expectedDeep = ReadNetpbm(Output({"convert", tiff, "-depth", "16", "pam:-"}));
        ASSERT_EQ(expectedDeep.maxValue, 65535u);
        MemoryPicture picture(tiff, ReadFile(tiff));
        LvxImageHandle image = Open(picture);
        ASSERT_NE(image, nullptr);
        IdpPageInfo page{};
        EXPECT_EQ(decoder_->GetPageInfo(image, 0, &page), 0);
        EXPECT_EQ(page.bitsPerChannel, 16);
        EXPECT_EQ(page.channels, c.channels);
        EXPECT_EQ(Diff(DecodeBoth(image, 0), expected, 1), "");
        EXPECT_EQ(Diff(DecodeBoth(image, 0, LVX_IDP_FULL_DEPTH), expectedDeep, 1), "") << "full depth";
        EXPECT_EQ(decoder_->CloseImage(image), 0);
    }
}

// Band by band, full depth is asked for in the decode request and the start record says which
// deep layout the rows have; they are the rows of the whole page.
TEST_F(TiffDecoding, FullDepthComesBandByBandToo)
{
    for (const TiffCase* c : {&kCases[8], &kCases[9], &kCases[10], &kCases[15]}) {
        SCOPED_TRACE(c->name);
        const std::string tiff = Write(*c);
        MemoryPicture picture(tiff, ReadFile(tiff));
        LvxImageHandle image = Open(picture);
        ASSERT_NE(image, nullptr);
        const Pixels deep = DecodeBoth(image, 0, LVX_IDP_FULL_DEPTH);
        EXPECT_EQ(deep.maxValue, 65535u);
        IdpDecodeParams params{};
        IdpDecodeStartInfo start{};
        ASSERT_EQ(decoder_->PageDecodeStart(image, &params, &start), 0);
        EXPECT_EQ(start.compression, 0u) << "without the request, 8 bits a sample";
        EXPECT_LE(start.bitsPerPixel, 32);
        EXPECT_EQ(decoder_->PageDecodeStop(image), 0);
        EXPECT_EQ(decoder_->CloseImage(image), 0);
    }
}

namespace {

// A little-endian TIFF of one directory at offset 8; each entry is tag, type, count and the
// value field (a SHORT or LONG value, or an offset).
std::string TinyTiff(const std::vector<std::array<std::uint32_t, 4>>& entries)
{
    std::string bytes("II*\0\x08\0\0\0", 8);
    auto put = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(static_cast<char>(value >> (8 * i)));
    };
    put(static_cast<std::uint32_t>(entries.size()), 2);
    for (const auto& entry : entries) {
        put(entry[0], 2);
        put(entry[1], 2);
        put(entry[2], 4);
        put(entry[3], 4);
    }
    put(0, 4);
    bytes.append(64, '\x55');
    return bytes;
}

constexpr std::uint32_t kShort = 3;
constexpr std::uint32_t kLong = 4;

} // namespace

// Files of a few hundred bytes whose tables, tiles and strips claim far more than the page
// needs: opening them allocates next to nothing, and decoding no more than the page's bitmap.
TEST_F(TiffDecoding, ASmallFileAllocatesNoMoreThanItsPageNeeds)
{
    struct Claim {
        const char* name;
        std::vector<std::array<std::uint32_t, 4>> entries;
        long long pageBytes; // the bitmap of the page
    };
    const Claim claims[] = {
        // Four million strips of one row: their tables would take 64 MB.
        {"strips",
         {{256, kLong, 1, 1}, {257, kLong, 1, 4000000}, {258, kShort, 1, 8}, {259, kShort, 1, 5},
          {262, kShort, 1, 1}, {273, kLong, 4000000, 8}, {277, kShort, 1, 1}, {278, kLong, 1, 1},
          {279, kLong, 4000000, 8}},
         4 * 4000000 + 1064},
        // One tile of 4096 x 4096 colour pixels (48 MB) on a page of 8 x 8.
        {"tile",
         {{256, kLong, 1, 8}, {257, kLong, 1, 8}, {258, kShort, 1, 8}, {259, kShort, 1, 1}, {262, kShort, 1, 2},
          {277, kShort, 1, 3}, {322, kLong, 1, 4096}, {323, kLong, 1, 4096}, {324, kLong, 1, 8},
          {325, kLong, 1, 100}},
         32 * 8 + 40},
        // A strip that claims two gigabytes.
        {"strip bytes",
         {{256, kLong, 1, 64}, {257, kLong, 1, 64}, {258, kShort, 1, 8}, {259, kShort, 1, 5}, {262, kShort, 1, 1},
          {273, kLong, 1, 8}, {277, kShort, 1, 1}, {278, kLong, 1, 64}, {279, kLong, 1, 0x7FFFFFFF}},
         64 * 64 + 1064},
        // A description of a gigabyte.
        {"text",
         {{256, kLong, 1, 64}, {257, kLong, 1, 64}, {258, kShort, 1, 8}, {259, kShort, 1, 1}, {262, kShort, 1, 1},
          {270, 2, 0x40000000, 8}, {273, kLong, 1, 8}, {277, kShort, 1, 1}, {278, kLong, 1, 64},
          {279, kLong, 1, 4096}},
         64 * 64 + 1064},
    };
    for (const Claim& claim : claims) {
        SCOPED_TRACE(claim.name);
        const std::string bytes = TinyTiff(claim.entries);
        MemoryPicture picture("/p/claims.tif", bytes);
        TiffDecoder decoder(picture.record);
        int32_t opened = -100;
        const long long opening = LargestAllocationDuring([&] {
            IdpImageInfo info{};
            opened = decoder.GetImageInfo(&info);
        });
        if (opening < 0)
            GTEST_SKIP() << "only an AddressSanitizer build counts allocations";
        EXPECT_LE(opening, 1 << 20) << "opening answered " << opened;
        int32_t decoded = -100;
        const long long decoding = LargestAllocationDuring([&] {
            IdpDecodeParams params{};
            IdpDecodeOutput output{};
            decoded = decoder.PageDecode(&params, &output);
            std::free(output.dib);
        });
        EXPECT_NE(decoded, 0);
        EXPECT_LE(decoding, std::max<long long>(claim.pageBytes, 1 << 20)) << "decoding answered " << decoded;
    }
}

TEST_F(TiffDecoding, DataThatIsNoTiffIsRefused)
{
    for (const std::string& bytes : {std::string(""), std::string("II*"), std::string("MM\0*\0\0\0\0", 8),
                                     std::string("II*\0\x08\0\0\0\0\0", 10), std::string("GIF89a")}) {
        MemoryPicture picture("", bytes);
        TiffDecoder decoder(picture.record);
        IdpImageInfo info{};
        EXPECT_NE(decoder.GetImageInfo(&info), 0);
    }
}

TEST_F(TiffDecoding, LibtiffComplainsToNoOne)
{
    // Cut short inside the strips, and with the directory damaged: libtiff has errors and
    // warnings to report, and none of them reaches the error output.
    const std::string whole = ReadFile(Write(kCases[1]));
    std::vector<std::string> damaged = {whole.substr(0, whole.size() / 2)};
    for (std::size_t at = whole.size() - 160; at < whole.size(); at += 7) {
        std::string bytes = whole;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
        damaged.push_back(bytes);
    }
    int failed = 0;
    ::testing::internal::CaptureStderr();
    for (const std::string& bytes : damaged) {
        MemoryPicture picture("/p/damaged.tif", bytes);
        LvxImageHandle image = nullptr;
        if (decoder_->OpenImage(&picture.record, &image) != 0) {
            ++failed;
            continue;
        }
        failed += DecodeWhole(image, 0).result != 0;
        decoder_->CloseImage(image);
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_GT(failed, 0);
    EXPECT_EQ(said, "");
}

TEST_F(TiffDecoding, DamagedTiffFilesGiveAnErrorOrAPictureNeverACrash)
{
    std::vector<std::string> originals;
    for (int index : {0, 1, 4, 8, 10, 12, 14, 16, 17})
        originals.push_back(ReadFile(Write(kCases[index])));
    // The directories of ImageMagick's files sit at their end: header bytes are anywhere.
    std::size_t longest = 0;
    for (const std::string& original : originals)
        longest = std::max(longest, original.size());
    const int failed = RunMutations(originals, longest, DecodeDirectly<TiffDecoder>);
    EXPECT_GT(failed, 0);
}

} // namespace

} // namespace tiff_decoder_test
