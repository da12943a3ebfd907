// IDE_QORStd.zpm decoding PNG files that pnmtopng and ImageMagick write, in every colour type,
// bit depth and with Adam7 interlacing, as pngtopnm decodes them (and pnmdepth rounds 16-bit
// samples to 8 bits); the PNG decoder class fed damaged files.

#include "plugins/IDE_QORStd/PngDecoder.h"
#include "DecoderTestSupport.h"
#include "plugins/decoders/skeleton/IdpDecoder.h"

#include "testsupport/Allocations.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace png_decoder_test {

namespace {

using namespace qorstdtest;
using testsupport::ReadFile;
using testsupport::RunTool;

#define PLASMA(size) "convert", "-seed", "5", "-size", size, "plasma:"
#define ALPHA_RAMP "-alpha", "set", "-channel", "A", "-fx", "i/w", "+channel"

// A picture made by a tool, and the tool that turns it into PNG (none when the first tool
// writes PNG itself); the header the file must have; the bits a pixel the page is delivered in.
struct PngCase {
    const char* name;
    std::vector<std::string> make;
    std::vector<std::string> toPng;
    int depth;
    int colourType;
    bool interlaced;
    int deliveredBits;
};

const PngCase kCases[] = {
    {"palette1", {PLASMA("37x23"), "-colors", "2", "-depth", "8", "ppm:-"}, {"pnmtopng"}, 1, 3, false, 1},
    {"palette2", {PLASMA("37x23"), "-colors", "4", "-depth", "8", "ppm:-"}, {"pnmtopng"}, 2, 3, false, 8},
    {"palette4", {PLASMA("37x23"), "-colors", "12", "-depth", "8", "ppm:-"}, {"pnmtopng"}, 4, 3, false, 4},
    {"palette8", {PLASMA("37x23"), "-colors", "200", "-depth", "8", "ppm:-"}, {"pnmtopng"}, 8, 3, false, 8},
    {"palette2-trns",
     {"ppmpat", "-gingham2", "-color=rgb:ff/20/00,rgb:00/80/ff", "13", "9"},
     {"pnmtopng", "-transparent=rgb:ff/20/00"},
     2,
     3,
     false,
     32},
    {"grey1", {"pbmmake", "-g", "13", "9"}, {"pnmtopng"}, 1, 0, false, 1},
    {"grey2", {"sh", "-c", "pgmramp -diagonal 64 40 | pnmdepth 3"}, {"pnmtopng"}, 2, 0, false, 8},
    {"grey4", {"sh", "-c", "pgmramp -diagonal 64 40 | pnmdepth 15"}, {"pnmtopng"}, 4, 0, false, 4},
    {"grey8", {"pgmramp", "-diagonal", "64", "40"}, {"pnmtopng"}, 8, 0, false, 8},
    {"grey8-trns", {"pgmramp", "-lr", "9", "5"}, {"pnmtopng", "-force", "-transparent=rgb:7f/7f/7f"}, 8, 0, false, 32},
    {"grey16", {PLASMA("37x23"), "-type", "Grayscale", "-depth", "16", "png:-"}, {}, 16, 0, false, 8},
    {"grey-alpha8",
     {PLASMA("37x23"), ALPHA_RAMP, "-type", "GrayscaleAlpha", "-depth", "8", "png:-"},
     {},
     8,
     4,
     false,
     32},
    {"grey-alpha16",
     {PLASMA("37x23"), ALPHA_RAMP, "-type", "GrayscaleAlpha", "-depth", "16", "png:-"},
     {},
     16,
     4,
     false,
     32},
    {"rgb8", {PLASMA("37x23"), "-depth", "8", "PNG24:-"}, {}, 8, 2, false, 24},
    {"rgb8-trns",
     {"ppmpat", "-gingham2", "-color=rgb:ff/20/00,rgb:00/80/ff", "13", "9"},
     {"pnmtopng", "-force", "-transparent=rgb:ff/20/00"},
     8,
     2,
     false,
     32},
    {"rgb16", {PLASMA("37x23"), "-depth", "16", "png:-"}, {}, 16, 2, false, 24},
    {"rgba8", {PLASMA("37x23"), ALPHA_RAMP, "-depth", "8", "PNG32:-"}, {}, 8, 6, false, 32},
    {"rgba16", {PLASMA("37x23"), ALPHA_RAMP, "-depth", "16", "png:-"}, {}, 16, 6, false, 32},
    // Interlaced, some too small for every pass to have pixels.
    {"adam7-palette4",
     {PLASMA("37x23"), "-colors", "12", "-depth", "8", "ppm:-"},
     {"pnmtopng", "-interlace"},
     4,
     3,
     true,
     4},
    {"adam7-grey1", {"pbmmake", "-g", "13", "9"}, {"pnmtopng", "-interlace"}, 1, 0, true, 1},
    {"adam7-grey2", {"sh", "-c", "pgmramp -diagonal 64 40 | pnmdepth 3"}, {"pnmtopng", "-interlace"}, 2, 0, true, 8},
    {"adam7-rgb16", {PLASMA("37x23"), "-depth", "16", "-interlace", "PNG", "png:-"}, {}, 16, 2, true, 24},
    {"adam7-grey-alpha16",
     {PLASMA("37x23"), ALPHA_RAMP, "-type", "GrayscaleAlpha", "-depth", "16", "-interlace", "PNG", "png:-"},
     {},
     16,
     4,
     true,
     32},
    {"adam7-rgba8-7x9", {PLASMA("7x9"), ALPHA_RAMP, "-depth", "8", "-interlace", "PNG", "PNG32:-"}, {}, 8, 6, true, 32},
    {"adam7-rgb8-1x1", {"convert", "-size", "1x1", "xc:#102030", "-interlace", "PNG", "PNG24:-"}, {}, 8, 2, true, 24},
    {"adam7-rgb8-4x1", {PLASMA("4x1"), "-interlace", "PNG", "PNG24:-"}, {}, 8, 2, true, 24},
    {"adam7-palette8-3x2", {PLASMA("3x2"), "-colors", "200", "-interlace", "PNG", "PNG8:-"}, {}, 8, 3, true, 8},
};

const PngCase& Case(const char* name)
{
    for (const PngCase& c : kCases)
        if (std::strcmp(c.name, name) == 0)
            return c;
    std::abort();
}

class PngDecoding : public PlugInTest {
protected:
    std::string MakePng(const PngCase& c)
    {
        const std::string png = work_.file(std::string(c.name) + ".png");
        if (c.toPng.empty()) {
            RunTool(c.make, "", png);
        } else {
            const std::string made = work_.file(std::string(c.name) + ".pnm");
            RunTool(c.make, "", made);
            RunTool(c.toPng, made, png);
        }
        return png;
    }

    // The picture as the reference tools decode it: pngtopnm at the file's depth; 16-bit
    // samples rounded to 8 bits by pnmdepth unless kept whole.
    Colours Reference(const std::string& png, int depth, bool keep16)
    {
        if (depth == 16 && !keep16)
            return ColoursFromPlain(PlainOf({"sh", "-c", "pngtopnm \"$1\" | pnmdepth 255", "sh", png}, ""));
        return ColoursFromPlain(PlainOf({"pngtopnm", png}, ""), keep16);
    }
};

TEST_F(PngDecoding, TheFormatIsListedAfterJpeg)
{
    int count = 0;
    const IDP_FormatInfoS* formats = decoder_->GetFormats(&count);
    ASSERT_GE(count, 2);
    EXPECT_STREQ(formats[1].shortName, "PNG");
    EXPECT_EQ(std::memcmp(&formats[1].formatCode, "PNG", 4), 0);
    EXPECT_STREQ(formats[1].extensions, "PNG");
    EXPECT_EQ(formats[1].formatNumber, 1);
}

TEST_F(PngDecoding, EveryColourTypeAndDepthDecodesAsTheToolsDecodeIt)
{
    for (const PngCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string png = MakePng(c);
        const std::string bytes = ReadFile(png);
        ASSERT_GT(bytes.size(), 33u);
        ASSERT_EQ(bytes[24], c.depth) << "the tool wrote another depth";
        ASSERT_EQ(bytes[25], c.colourType) << "the tool wrote another colour type";
        ASSERT_EQ(bytes[28] != 0, c.interlaced);
        const Colours expected = Reference(png, c.depth, false);
        Colours whole, bands;
        DecodeBothWays(png, bytes, &whole, &bands);
        EXPECT_EQ(whole.bits, c.deliveredBits);
        EXPECT_EQ(whole.compression, 0u);
        ExpectBothWays(whole, bands, expected, c.interlaced ? 0x10u : 1u);
    }
}

// Transparency, whether an alpha channel or a transparent colour, comes as the alpha of a
// 32-bit page with the colours as stored, as pngtopnm reads them (ImageMagick the alpha:
// pngtopnm leaves a transparent colour out).
TEST_F(PngDecoding, TransparencyComesAsTheAlphaOfA32BitPage)
{
    for (const PngCase& c : kCases) {
        if (c.deliveredBits != 32)
            continue;
        SCOPED_TRACE(c.name);
        const std::string png = MakePng(c);
        Pixels expected = ReadNetpbm(Output({"pngtopnm", png}));
        const Pixels alpha = ReadNetpbm(Output({"convert", png, "-alpha", "extract", "-depth", "8", "pgm:-"}));
        ASSERT_EQ(alpha.samples.size(), expected.samples.size());
        bool someClear = false;
        for (std::size_t p = 0; p < alpha.samples.size() / 4; ++p) {
            expected.samples[4 * p + 3] = alpha.samples[4 * p] * expected.maxValue / alpha.maxValue;
            someClear = someClear || alpha.samples[4 * p] < alpha.maxValue;
        }
        ASSERT_TRUE(someClear) << "the tool wrote no transparency";
        expected.alpha = false; // every sample, also under transparent pixels
        pnmtest::MemoryPicture picture(png, ReadFile(png));
        LvxImageHandle image = Open(picture);
        ASSERT_NE(image, nullptr);
        // 16-bit samples: the tool keeps the high byte, the decoder rounds. (Interlaced rows come
        // in any order; that both decodes agree is checked with the colours above.)
        const Pixels decoded = c.interlaced ? DecodeWhole(image, 0) : DecodeBoth(image, 0);
        EXPECT_EQ(Diff(decoded, expected, c.depth == 16 ? 1 : 0), "");
        EXPECT_EQ(decoder_->CloseImage(image), 0);
    }
}

TEST_F(PngDecoding, SixteenBitSamplesComeWholeWhenTheHostAsksForFullDepth)
{
    for (const PngCase& c : kCases) {
        SCOPED_TRACE(c.name);
        if (c.depth != 16 && std::strcmp(c.name, "rgb8") != 0)
            continue;
        const std::string png = MakePng(c);
        Colours whole, bands;
        DecodeBothWays(png, ReadFile(png), &whole, &bands, 2);
        const bool grey = c.colourType == 0 || c.colourType == 4;
        if (c.depth == 16) {
            EXPECT_EQ(whole.bits, grey ? 16 : 64);
            EXPECT_EQ(whole.compression, grey ? kDibGrey16 : kDibDeepRgb);
            EXPECT_EQ(CompareColours(whole, Reference(png, 16, true)), "");
            // The band-by-band decode the viewer runs stays at 8 bits.
            EXPECT_EQ(bands.bits, c.deliveredBits);
            EXPECT_EQ(CompareColours(bands, Reference(png, 16, false)), "");
        } else {
            EXPECT_EQ(whole.bits, 24) << "an 8-bit picture has nothing deeper to give";
            EXPECT_EQ(CompareColours(whole, Reference(png, 8, false)), "");
        }
    }
}

TEST_F(PngDecoding, FullDepthOfAColourPictureCarriesAnOpaqueFourthWord)
{
    const std::string png = MakePng(Case("rgba16"));
    pnmtest::MemoryPicture picture(png, ReadFile(png));
    LvxImageHandle image = nullptr;
    ASSERT_EQ(decoder_->OpenImage(&picture.record, &image), 0);
    IdpDecodeParams params{};
    params.flags = 2;
    IdpDecodeOutput output{};
    ASSERT_EQ(decoder_->PageDecode(image, &params, &output), 0);
    const auto* block = static_cast<const std::uint8_t*>(output.dib);
    const std::uint8_t* rows = block + 40;
    for (int i = 0; i < 37 * 23; i += 7)
        EXPECT_EQ(rows[(i / 37) * 37 * 8 + (i % 37) * 8 + 6] | rows[(i / 37) * 37 * 8 + (i % 37) * 8 + 7] << 8, 0xFFFF);
    std::free(output.dib);
    EXPECT_EQ(decoder_->CloseImage(image), 0);
}

TEST_F(PngDecoding, InformationDescribesWhatThePageDelivers)
{
    struct Info {
        const char* name;
        int32_t bitsPerChannel, channels, pageFlags;
    };
    const Info infos[] = {
        {"palette4", 4, 1, 0}, {"palette2", 8, 1, 0}, {"grey1", 1, 1, 2},  {"grey-alpha8", 8, 4, 2},
        {"grey16", 16, 1, 2},  {"rgba8", 8, 4, 0},    {"rgb16", 16, 3, 0}, {"rgba16", 16, 4, 0},
        {"palette2-trns", 8, 4, 0}, {"rgb8-trns", 8, 4, 0},
    };
    for (const Info& expected : infos) {
        SCOPED_TRACE(expected.name);
        const std::string png = MakePng(Case(expected.name));
        pnmtest::MemoryPicture picture(png, ReadFile(png));
        LvxImageHandle image = nullptr;
        ASSERT_EQ(decoder_->OpenImage(&picture.record, &image), 0);
        IdpImageInfo info{};
        ASSERT_EQ(decoder_->GetImageInfo(image, &info), 0);
        EXPECT_EQ(std::memcmp(&info.formatCode, "PNG", 4), 0);
        EXPECT_EQ(info.bitsPerChannel, expected.bitsPerChannel);
        EXPECT_EQ(info.channels, expected.channels);
        EXPECT_EQ(info.pageCount, 1);
        IdpPageInfo page{};
        EXPECT_EQ(decoder_->GetPageInfo(image, 1, &page), -9);
        ASSERT_EQ(decoder_->GetPageInfo(image, 0, &page), 0);
        EXPECT_EQ(page.flags, expected.pageFlags);
        EXPECT_EQ(page.bitsPerChannel, expected.bitsPerChannel);
        EXPECT_EQ(page.channels, expected.channels);
        EXPECT_EQ(page.width, info.width);
        EXPECT_EQ(page.height, info.height);
        IdpDecodeParams params{};
        params.page = 1;
        IdpDecodeOutput output{};
        EXPECT_EQ(decoder_->PageDecode(image, &params, &output), -9);
        EXPECT_EQ(output.dib, nullptr);
        EXPECT_EQ(decoder_->CloseImage(image), 0);
    }
}

TEST_F(PngDecoding, TheProgressCallbackCountsEveryRowAndCanStopTheDecode)
{
    // Rows in all: the height, or the rows of every interlace pass (23 rows of 37 pixels:
    // 3 + 3 + 3 + 6 + 6 + 12 + 11).
    struct Counted {
        const char* name;
        int inAll;
    };
    for (const Counted& c : {Counted{"rgb8", 23}, Counted{"adam7-rgb16", 44}}) {
        SCOPED_TRACE(c.name);
        const std::string png = MakePng(Case(c.name));
        const std::string bytes = ReadFile(png);
        CheckProgressAndStop(decoder_, png, bytes, c.inAll);
    }
}

TEST_F(PngDecoding, DataThatIsNoPngIsRefused)
{
    const std::string png = ReadFile(MakePng(Case("grey8")));
    for (const std::string& bytes : {std::string(), std::string("\x89PNG\r\n\x1a\n", 8), png.substr(0, 20),
                                     std::string("\x89PNX\r\n\x1a\n", 8) + png.substr(8)}) {
        pnmtest::MemoryPicture picture("/p/not.png", bytes);
        LvxImageHandle image = reinterpret_cast<LvxImageHandle>(1);
        EXPECT_EQ(decoder_->OpenImage(&picture.record, &image), -6);
        EXPECT_EQ(image, nullptr);
    }
}

// The CRC of a chunk's type and data, as PNG computes it.
std::uint32_t ChunkCrc(const std::string& bytes, std::size_t from, std::size_t count)
{
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = from; i < from + count; ++i) {
        crc ^= static_cast<std::uint8_t>(bytes[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

void PutBig32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

TEST_F(PngDecoding, ASizeTheDataCannotHoldIsRefusedBeforeItsPageIsAllocated)
{
    // 64 x 40 grey levels declared as 30000 x 30000 (900 megabytes), with an honest CRC.
    std::string bytes = ReadFile(MakePng(Case("grey8")));
    PutBig32(bytes, 16, 30000);
    PutBig32(bytes, 20, 30000);
    PutBig32(bytes, 29, ChunkCrc(bytes, 12, 17));
    pnmtest::MemoryPicture picture("/p/large.png", bytes);
    PngDecoder decoder(picture.record);
    IdpImageInfo info{};
    ASSERT_EQ(decoder.GetImageInfo(&info), 0);
    EXPECT_EQ(info.width, 30000);
    IdpDecodeParams params{};
    IdpDecodeStartInfo start{};
    EXPECT_EQ(decoder.PageDecodeStart(&params, &start), -7);
    IdpDecodeOutput output{};
    EXPECT_EQ(decoder.PageDecode(&params, &output), -7);
    EXPECT_EQ(output.dib, nullptr);
}

// A text chunk that claims 256 megabytes in a file of a few hundred bytes: libpng would
// allocate the claimed length before it found the file short.
TEST_F(PngDecoding, AChunkLongerThanTheFileIsRefusedBeforeItIsAllocated)
{
    if (!testsupport::AllocationsAvailable())
        GTEST_SKIP() << "allocations are seen only under the address sanitizer";
    std::string bytes = ReadFile(MakePng(Case("grey8"))).substr(0, 33); // signature and header
    std::string chunk("\0\0\0\0tEXtComment\0a few bytes", 4 + 4 + 19);
    PutBig32(chunk, 0, 0x10000000);
    bytes += chunk;
    ASSERT_LT(bytes.size(), 100u);
    for (bool whole : {false, true}) {
        SCOPED_TRACE(whole);
        int32_t result = 0;
        const auto record = testsupport::RecordAllocations([&] {
            pnmtest::MemoryPicture picture("/p/long-chunk.png", bytes);
            PngDecoder decoder(picture.record);
            IdpImageInfo info{};
            result = decoder.GetImageInfo(&info);
            if (result == 0 && whole) {
                IdpDecodeParams params{};
                IdpDecodeOutput output{};
                result = decoder.PageDecode(&params, &output);
                std::free(output.dib);
            }
        });
        EXPECT_NE(result, 0);
        EXPECT_LT(record.largest, std::size_t{1} << 20);
    }
}

TEST_F(PngDecoding, DamagedPngFilesGiveAnErrorOrAPictureNeverACrash)
{
    std::vector<std::string> originals;
    for (const char* name : {"palette4", "grey16", "rgba8", "adam7-rgb16", "adam7-grey2", "palette2-trns"})
        originals.push_back(ReadFile(MakePng(Case(name))));
    const int failed = RunMutations(originals, 120, [](const std::string& bytes) {
        pnmtest::MemoryPicture picture("/p/damaged.png", bytes);
        PngDecoder decoder(picture.record);
        return DecodeEveryWay(decoder);
    });
    EXPECT_GT(failed, 0);
}

} // namespace

} // namespace png_decoder_test
