// IDE_QORStd.zpm decoding BMP files that ppmtobmp and ImageMagick write (core and information
// headers up to the fifth version, every depth, run-length and bit-field forms) as bmptopnm
// decodes them, files the test rewrites from those (top-down rows, BI_RLE4, a fourth-version
// header) likewise, hand-made run-length codes with deltas, headers that do not fit their
// file, and the BMP decoder class fed damaged files.

#include "plugins/IDE_QORStd/BmpDecoder.h"
#include "DecoderTestSupport.h"

#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace bmp_decoder_test {

namespace {

using namespace qorstdtest;
using testsupport::ReadFile;
using testsupport::RunTool;

std::uint32_t Get32(const std::string& b, std::size_t at)
{
    return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 |
           static_cast<std::uint8_t>(b[at + 2]) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}

void Put32(std::string& b, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>(value >> (8 * i));
}

unsigned Get16(const std::string& b, std::size_t at)
{
    return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8;
}

// A tool's command line: a shell line whose "$1" is the source picture.
struct BmpCase {
    const char* name;
    const char* command;
    std::uint32_t headerSize;
    int bits;
    std::uint32_t compression;
    int deliveredBits;
    bool referenceIsImageMagick; // bmptopnm refuses ImageMagick's run-length rows of odd widths
};

const BmpCase kCases[] = {
    {"win1", "ppmquant 2 \"$1\" | ppmtobmp -bpp=1", 40, 1, 0, 1, false},
    {"win4", "ppmquant 16 \"$1\" | ppmtobmp -bpp=4", 40, 4, 0, 4, false},
    {"win8", "ppmquant 100 \"$1\" | ppmtobmp -bpp=8", 40, 8, 0, 8, false},
    {"win24", "ppmtobmp -bpp=24 \"$1\"", 40, 24, 0, 24, false},
    {"os2-1", "ppmquant 2 \"$1\" | ppmtobmp -os2 -bpp=1", 12, 1, 0, 1, false},
    {"os2-8", "ppmquant 100 \"$1\" | ppmtobmp -os2 -bpp=8", 12, 8, 0, 8, false},
    {"os2-24", "ppmtobmp -os2 -bpp=24 \"$1\"", 12, 24, 0, 24, false},
    {"bmp2-8", "convert \"$1\" -colors 100 -type palette -define bmp:format=bmp2 bmp:-", 12, 8, 0, 8, false},
    {"bmp3-1", "convert \"$1\" -colors 2 -type palette -define bmp:format=bmp3 bmp:-", 40, 1, 0, 1, false},
    {"bmp3-4", "convert \"$1\" -colors 12 -type palette -define bmp:format=bmp3 bmp:-", 40, 4, 0, 4, false},
    {"bmp3-rle8", "convert \"$1\" -colors 100 -type palette -compress RLE -define bmp:format=bmp3 bmp:-", 40, 8, 1, 8,
     true},
    {"bmp3-24", "convert \"$1\" -define bmp:format=bmp3 bmp:-", 40, 24, 0, 24, false},
    {"v5-24", "convert \"$1\" -define bmp:format=bmp4 bmp:-", 124, 24, 0, 24, false},
    {"v5-565", "convert \"$1\" -define bmp:subtype=RGB565 bmp:-", 124, 16, 3, 24, false},
    {"v5-555", "convert \"$1\" -define bmp:subtype=RGB555 bmp:-", 124, 16, 3, 24, false},
    {"v5-argb4444", "convert \"$1\" -alpha set -channel A -fx i/w +channel -define bmp:subtype=ARGB4444 bmp:-", 124, 16,
     3, 32, false},
    {"v5-argb1555", "convert \"$1\" -alpha set -channel A -fx i/w +channel -define bmp:subtype=ARGB1555 bmp:-", 124, 16,
     3, 32, false},
    {"v5-argb8888", "convert \"$1\" -alpha set -channel A -fx i/w +channel -define bmp:subtype=ARGB8888 bmp:-", 124, 32,
     3, 32, false},
};

const BmpCase& Case(const char* name)
{
    for (const BmpCase& c : kCases)
        if (std::strcmp(c.name, name) == 0)
            return c;
    std::abort();
}

// ---- Files rewritten from the tools' files -------------------------------------------------

// Rows stored top-down: the same picture with a negative height.
std::string ToTopDown(const std::string& bmp)
{
    std::string out = bmp;
    const std::uint32_t offset = Get32(bmp, 10);
    const auto width = static_cast<int32_t>(Get32(bmp, 18));
    const auto height = static_cast<int32_t>(Get32(bmp, 22));
    const std::size_t stride = DibStride(width, Get16(bmp, 28));
    for (int32_t k = 0; k < height; ++k)
        out.replace(offset + stride * k, stride, bmp, offset + stride * (height - 1 - k), stride);
    Put32(out, 22, static_cast<std::uint32_t>(-height));
    return out;
}

// A fifth-version header cut to the fourth version.
std::string ToVersion4(const std::string& bmp)
{
    std::string out = bmp.substr(0, 14 + 108) + bmp.substr(14 + 124);
    Put32(out, 2, static_cast<std::uint32_t>(out.size()));
    Put32(out, 10, Get32(bmp, 10) - 16);
    Put32(out, 14, 108);
    return out;
}

// An uncompressed 4-bit file written again with BI_RLE4: runs of three or more equal pixels
// as encoded runs, the rest as literal runs (or short encoded runs when fewer than three).
std::string ToRle4(const std::string& bmp)
{
    const std::uint32_t offset = Get32(bmp, 10);
    const auto width = static_cast<int32_t>(Get32(bmp, 18));
    const auto height = static_cast<int32_t>(Get32(bmp, 22));
    const std::size_t stride = DibStride(width, 4);
    std::string codes;
    auto literal = [&](const std::vector<int>& pixels) {
        if (pixels.size() < 3) {
            codes += static_cast<char>(pixels.size());
            codes += static_cast<char>(pixels[0] << 4 | (pixels.size() > 1 ? pixels[1] : 0));
            return;
        }
        codes += '\0';
        codes += static_cast<char>(pixels.size());
        std::string bytes;
        for (std::size_t i = 0; i < pixels.size(); i += 2)
            bytes += static_cast<char>(pixels[i] << 4 | (i + 1 < pixels.size() ? pixels[i + 1] : 0));
        if (bytes.size() % 2)
            bytes += '\0';
        codes += bytes;
    };
    for (int32_t k = 0; k < height; ++k) {
        std::vector<int> row;
        for (int32_t x = 0; x < width; ++x)
            row.push_back((static_cast<std::uint8_t>(bmp[offset + stride * k + x / 2]) >> (x % 2 ? 0 : 4)) & 15);
        std::vector<int> pending;
        for (int32_t x = 0; x < width;) {
            int32_t run = 1;
            while (x + run < width && run < 255 && row[x + run] == row[x])
                ++run;
            if (run >= 3) {
                if (!pending.empty())
                    literal(pending);
                pending.clear();
                codes += static_cast<char>(run);
                codes += static_cast<char>(row[x] << 4 | row[x]);
                x += run;
            } else {
                pending.push_back(row[x++]);
                if (pending.size() == 254) {
                    literal(pending);
                    pending.clear();
                }
            }
        }
        if (!pending.empty())
            literal(pending);
        codes += std::string("\0\0", 2);
    }
    codes += std::string("\0\1", 2);
    std::string out = bmp.substr(0, offset) + codes;
    Put32(out, 2, static_cast<std::uint32_t>(out.size()));
    Put32(out, 30, 2);
    Put32(out, 34, static_cast<std::uint32_t>(codes.size()));
    return out;
}

std::pair<int32_t, int32_t> InfoAndDecode(const std::string& bytes);

class BmpDecoding : public PlugInTest {
protected:
    void SetUp() override
    {
        PlugInTest::SetUp();
        source_ = work_.file("plasma.ppm");
        RunTool({"convert", "-seed", "5", "-size", "37x23", "plasma:", "-depth", "8", "ppm:-"}, "", source_);
    }

    std::string MakeBmp(const BmpCase& c)
    {
        return RunTool({"sh", "-c", c.command, "sh", source_}, "", work_.file(std::string(c.name) + ".bmp"));
    }

    // The picture as bmptopnm (or ImageMagick) decodes the bytes.
    Colours Reference(const std::string& bytes, bool imageMagick)
    {
        const std::string file = work_.file("reference.bmp");
        std::ofstream(file, std::ios::binary) << bytes;
        if (imageMagick)
            return ColoursFromPlain(PlainOf({"convert", file, "ppm:-"}, ""));
        return ColoursFromPlain(PlainOf({"bmptopnm", file}, ""));
    }

    std::string source_;
};

TEST_F(BmpDecoding, TheFormatIsListedAfterPng)
{
    int count = 0;
    const IDP_FormatInfoS* formats = decoder_->GetFormats(&count);
    ASSERT_GE(count, 3);
    EXPECT_STREQ(formats[2].shortName, "BMP");
    EXPECT_EQ(std::memcmp(&formats[2].formatCode, "BMP", 4), 0);
    EXPECT_STREQ(formats[2].extensions, "BMP");
    EXPECT_EQ(formats[2].formatNumber, 2);
}

TEST_F(BmpDecoding, EveryHeaderDepthAndCompressionDecodesAsTheToolsDecodeIt)
{
    for (const BmpCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = MakeBmp(c);
        ASSERT_GT(bytes.size(), 54u);
        ASSERT_EQ(Get32(bytes, 14), c.headerSize) << "the tool wrote another header";
        ASSERT_EQ(c.headerSize == 12 ? Get16(bytes, 24) : Get16(bytes, 28), static_cast<unsigned>(c.bits));
        if (c.headerSize > 12) {
            ASSERT_EQ(Get32(bytes, 30), c.compression);
        }
        const Colours expected = Reference(bytes, c.referenceIsImageMagick);
        Colours whole, bands;
        DecodeBothWays(std::string(c.name) + ".bmp", bytes, &whole, &bands);
        EXPECT_EQ(whole.bits, c.deliveredBits);
        ExpectBothWays(whole, bands, expected, 2u); // stored bottom-up, delivered bottom-up
    }
}

// An alpha mask comes as the alpha of a 32-bit page, as ImageMagick reads it (both decodes
// deliver the same row bytes, checked above). ImageMagick widens fields of 4 and 5 bits by
// shifting, the decoder by scaling as bmptopnm does: only the alpha is compared, of masks
// whose widths both read alike.
TEST_F(BmpDecoding, AnAlphaMaskComesAsTheAlphaOfA32BitPage)
{
    for (const char* name : {"v5-argb1555", "v5-argb8888"}) {
        SCOPED_TRACE(name);
        const std::string bmp = work_.file(std::string(name) + ".bmp");
        std::ofstream(bmp, std::ios::binary) << MakeBmp(Case(name));
        const Pixels expected = ReadNetpbm(Output({"convert", bmp, "-depth", "8", "pam:-"}));
        ASSERT_TRUE(expected.alpha);
        pnmtest::MemoryPicture picture(bmp, ReadFile(bmp));
        LvxImageHandle image = Open(picture);
        ASSERT_NE(image, nullptr);
        Pixels decoded = DecodeWhole(image, 0);
        ASSERT_EQ(decoded.samples.size(), expected.samples.size());
        int differ = 0;
        for (std::size_t i = 3; i < decoded.samples.size(); i += 4)
            differ += decoded.samples[i] != expected.samples[i];
        EXPECT_EQ(differ, 0);
        EXPECT_EQ(decoder_->CloseImage(image), 0);
    }
}

TEST_F(BmpDecoding, RewrittenFilesDecodeAsBmptopnmDecodesThem)
{
    struct Rewritten {
        const char* name;
        const char* from;
        std::string (*rewrite)(const std::string&);
        std::uint32_t order;
    };
    const Rewritten cases[] = {
        {"top-down 24", "win24", &ToTopDown, 1},
        {"top-down 4", "bmp3-4", &ToTopDown, 1},
        {"top-down 565", "v5-565", &ToTopDown, 1},
        {"fourth version", "v5-565", &ToVersion4, 2},
        {"rle4", "win4", &ToRle4, 2},
        {"rle4 of 12 colours", "bmp3-4", &ToRle4, 2},
    };
    for (const Rewritten& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = c.rewrite(MakeBmp(Case(c.from)));
        const Colours expected = Reference(bytes, false);
        Colours whole, bands;
        DecodeBothWays(std::string(c.name) + ".bmp", bytes, &whole, &bands);
        ExpectBothWays(whole, bands, expected, c.order);
    }
}

TEST_F(BmpDecoding, BitFieldsAfterTheShortHeaderDecodeAsInTheFifthVersion)
{
    // bmptopnm takes the masks after a 40-byte header for palette entries, and ImageMagick
    // leaves them out of such a file: the fifth-version file cut to a 40-byte header with its
    // masks behind it is compared with the fifth-version file as bmptopnm decodes it.
    const std::string longForm = MakeBmp(Case("v5-565"));
    std::string shortForm =
        longForm.substr(0, 14 + 40) + longForm.substr(14 + 40, 12) + longForm.substr(Get32(longForm, 10));
    Put32(shortForm, 2, static_cast<std::uint32_t>(shortForm.size()));
    Put32(shortForm, 10, 14 + 40 + 12);
    Put32(shortForm, 14, 40);
    const Colours expected = Reference(longForm, false);
    Colours whole, bands;
    DecodeBothWays("short565.bmp", shortForm, &whole, &bands);
    EXPECT_EQ(CompareColours(whole, expected), "");
    EXPECT_EQ(CompareColours(bands, expected), "");

    // Rows that start where the masks should be: the masks are missing.
    std::string noMasks = shortForm.substr(0, 54) + shortForm.substr(66);
    Put32(noMasks, 10, 54);
    EXPECT_EQ(InfoAndDecode(noMasks), std::make_pair(-7, -7));
}

// A 6 x 4 BI_RLE8 picture with four palette colours, codes given by hand.
std::string HandMadeRle8(const std::string& codes, int32_t height = 4)
{
    std::string b(54 + 16, '\0');
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 10, 54 + 16);
    Put32(b, 14, 40);
    Put32(b, 18, 6);
    Put32(b, 22, static_cast<std::uint32_t>(height));
    b[26] = 1;
    b[28] = 8;
    Put32(b, 30, 1);
    Put32(b, 46, 4);
    for (int i = 0; i < 4; ++i)
        b[54 + 4 * i] = static_cast<char>(10 + i); // blue only: the index shows as 10 + index
    b += codes;
    Put32(b, 2, static_cast<std::uint32_t>(b.size()));
    return b;
}

TEST_F(BmpDecoding, RunLengthCodesWithDeltasEndsAndLiteralRuns)
{
    using Codes = std::vector<int>;
    struct Runs {
        const char* name;
        Codes codes;
        const char* rowsFromTheTop; // one digit an index, rows separated by '/'
    };
    const Runs cases[] = {
        // A run and a literal run of three (padded), end of row; a delta to x 2 two rows up;
        // a run there; end of picture.
        {"delta", {3, 1, 0, 3, 2, 3, 1, 0, 0, 0, 0, 2, 2, 1, 2, 3, 0, 1}, "000000/003300/000000/111231"},
        // A delta along the row; pixels past the row's end are dropped; the end code ends it.
        {"clipped", {0, 2, 4, 0, 4, 2, 0, 0, 9, 3, 0, 1}, "000000/000000/333333/000022"},
        // Without an end code the rows end with the data.
        {"no end code", {6, 1, 0, 0, 6, 2, 0, 0, 6, 3, 0, 0, 6, 1, 0, 0}, "111111/333333/222222/111111"},
    };
    for (const Runs& c : cases) {
        SCOPED_TRACE(c.name);
        std::string codes;
        for (int v : c.codes)
            codes += static_cast<char>(v);
        Colours whole, bands;
        DecodeBothWays("runs.bmp", HandMadeRle8(codes), &whole, &bands);
        ASSERT_EQ(whole.result, 0);
        std::string seen;
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 6; ++x)
                seen += static_cast<char>('0' + whole.samples[3 * (6 * y + x) + 2] - 10);
            seen += y < 3 ? "/" : "";
        }
        EXPECT_EQ(seen, c.rowsFromTheTop);
        EXPECT_EQ(whole.rows, bands.rows);
    }
}

TEST_F(BmpDecoding, IndicesPastTheDeclaredPaletteShowBlack)
{
    const std::string original = MakeBmp(Case("win4"));
    std::string fewer = original;
    Put32(fewer, 46, 3); // three colours declared; the rows still use sixteen
    Colours wholeOriginal, bandsOriginal, whole, bands;
    DecodeBothWays("original.bmp", original, &wholeOriginal, &bandsOriginal);
    DecodeBothWays("fewer.bmp", fewer, &whole, &bands);
    ASSERT_EQ(whole.result, 0);
    ASSERT_EQ(whole.rows, wholeOriginal.rows);
    int black = 0;
    for (std::size_t pixel = 0; pixel < 37 * 23; ++pixel) {
        const int x = static_cast<int>(pixel % 37);
        const std::uint8_t packed = whole.rows[(pixel / 37) * 19 + x / 2];
        const int index = x % 2 ? packed & 15 : packed >> 4;
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(whole.samples[3 * pixel + c], index < 3 ? wholeOriginal.samples[3 * pixel + c] : 0) << pixel;
        black += index >= 3;
    }
    EXPECT_GT(black, 0);
}

// The answers of the decoder class for a file: information, then a whole-page decode.
std::pair<int32_t, int32_t> InfoAndDecode(const std::string& bytes)
{
    pnmtest::MemoryPicture picture("/p/made.bmp", bytes);
    BmpDecoder decoder(picture.record);
    IdpImageInfo info{};
    const int32_t opened = decoder.GetImageInfo(&info);
    if (opened != 0)
        return {opened, opened};
    IdpDecodeParams params{};
    IdpDecodeOutput output{};
    const int32_t decoded = decoder.PageDecode(&params, &output);
    EXPECT_TRUE(decoded == 0 || output.dib == nullptr);
    std::free(output.dib);
    return {opened, decoded};
}

TEST_F(BmpDecoding, HeadersThatDoNotFitTheirFileAreRefused)
{
    const std::string good = MakeBmp(Case("win8"));
    struct Fault {
        const char* name;
        std::size_t at;
        std::uint32_t value;
        int32_t info, decode;
    };
    const std::uint32_t offset = Get32(good, 10);
    const Fault faults[] = {
        {"a palette of 257 entries runs into the rows", 46, 257, -7, -7},
        {"a palette of four billion entries", 46, 0xFFFFFFFF, -7, -7},
        {"the rows start inside the palette", 10, offset - 4, -7, -7},
        {"the rows start past the end", 10, static_cast<std::uint32_t>(good.size()), 0, -5},
        {"a height past the data", 22, 24, 0, -5},
        {"a huge height", 22, 0x7FFFFFFF, 0, -5},
        {"no width", 18, 0, -7, -7},
        {"the most negative height", 22, 0x80000000, -7, -7},
        {"runs of four bits in an 8-bit file", 30, 2, -7, -7},
        {"bit fields in an 8-bit file", 30, 3, -7, -7},
        {"an embedded JPEG", 30, 4, -6, -6},
        {"an unknown header size", 14, 20, -6, -6},
        {"two bits a pixel", 28, 2, -6, -6},
    };
    EXPECT_EQ(InfoAndDecode(good), std::make_pair(0, 0));
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        std::string bytes = good;
        if (f.at == 28)
            bytes[28] = static_cast<char>(f.value);
        else
            Put32(bytes, f.at, f.value);
        EXPECT_EQ(InfoAndDecode(bytes), std::make_pair(f.info, f.decode));
    }
    // Rows cut short, and runs that end before the picture does.
    EXPECT_EQ(InfoAndDecode(good.substr(0, good.size() - 40)), std::make_pair(0, -5));
    const std::string runs = MakeBmp(Case("bmp3-rle8"));
    EXPECT_EQ(InfoAndDecode(runs.substr(0, runs.size() - 60)), std::make_pair(0, -5));
    // A top-down file cannot hold runs.
    std::string topDownRuns = runs;
    Put32(topDownRuns, 22, static_cast<std::uint32_t>(-23));
    EXPECT_EQ(InfoAndDecode(topDownRuns), std::make_pair(-7, -7));
}

TEST_F(BmpDecoding, InformationDescribesWhatThePageDelivers)
{
    struct Info {
        const char* name;
        int32_t bitsPerChannel, channels;
    };
    for (const Info& expected : {Info{"win1", 1, 1}, Info{"bmp3-4", 4, 1}, Info{"os2-8", 8, 1}, Info{"v5-565", 8, 3},
                                 Info{"v5-argb8888", 8, 4}}) {
        SCOPED_TRACE(expected.name);
        const std::string bytes = MakeBmp(Case(expected.name));
        pnmtest::MemoryPicture picture(expected.name, bytes);
        LvxImageHandle image = nullptr;
        ASSERT_EQ(decoder_->OpenImage(&picture.record, &image), 0);
        IdpImageInfo info{};
        ASSERT_EQ(decoder_->GetImageInfo(image, &info), 0);
        EXPECT_EQ(std::memcmp(&info.formatCode, "BMP", 4), 0);
        EXPECT_EQ(info.width, 37);
        EXPECT_EQ(info.height, 23);
        EXPECT_EQ(info.bitsPerChannel, expected.bitsPerChannel);
        EXPECT_EQ(info.channels, expected.channels);
        EXPECT_EQ(info.pageCount, 1);
        IdpPageInfo page{};
        EXPECT_EQ(decoder_->GetPageInfo(image, 1, &page), -9);
        ASSERT_EQ(decoder_->GetPageInfo(image, 0, &page), 0);
        EXPECT_EQ(page.flags, 0);
        EXPECT_EQ(page.bitsPerChannel, expected.bitsPerChannel);
        EXPECT_EQ(page.channels, expected.channels);
        EXPECT_EQ(decoder_->CloseImage(image), 0);
    }
}

TEST_F(BmpDecoding, TheProgressCallbackCountsEveryRowAndCanStopTheDecode)
{
    for (const char* name : {"win24", "bmp3-rle8"}) {
        SCOPED_TRACE(name);
        CheckProgressAndStop(decoder_, name, MakeBmp(Case(name)), 23);
    }
}

TEST_F(BmpDecoding, DataThatIsNoBmpIsRefused)
{
    const std::string good = MakeBmp(Case("win24"));
    for (const std::string& bytes : {std::string(), std::string("BM"), good.substr(0, 20), "BA" + good.substr(2)}) {
        pnmtest::MemoryPicture picture("/p/not.bmp", bytes);
        LvxImageHandle image = reinterpret_cast<LvxImageHandle>(1);
        EXPECT_EQ(decoder_->OpenImage(&picture.record, &image), -6);
        EXPECT_EQ(image, nullptr);
    }
}

TEST_F(BmpDecoding, DamagedBmpFilesGiveAnErrorOrAPictureNeverACrash)
{
    std::vector<std::string> originals;
    for (const char* name : {"bmp3-rle8", "os2-8", "v5-565", "v5-argb8888", "bmp3-4", "win1"})
        originals.push_back(MakeBmp(Case(name)));
    originals.push_back(ToRle4(MakeBmp(Case("win4"))));
    originals.push_back(ToTopDown(MakeBmp(Case("win24"))));
    const int failed = RunMutations(originals, 140, [](const std::string& bytes) {
        pnmtest::MemoryPicture picture("/p/damaged.bmp", bytes);
        BmpDecoder decoder(picture.record);
        return DecodeEveryWay(decoder);
    });
    EXPECT_GT(failed, 0);
}

} // namespace

} // namespace bmp_decoder_test
