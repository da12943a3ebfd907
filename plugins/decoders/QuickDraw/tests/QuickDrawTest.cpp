// ID_QuickDraw.zpm loaded by the plug-in manager, reading PICT files that netpbm and ImageMagick
// write, against the pictures they were made from; hand-built pictures for the format's rules;
// and the decoder class on its own with damaged files.

#include "plugins/decoders/QuickDraw/PictDecoder.h"
#include "plugins/decoders/testing/DecoderMutations.h"
#include "plugins/decoders/testing/DecoderPlugInTest.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace pnmtest;
using testsupport::ReadFile;
using testsupport::RunTool;

// A PICT file put together opcode by opcode: the 512-byte file header (and, when asked, 128
// zero bytes more), the picture's size and frame and its version.
struct Pict {
    std::string bytes;
    int version;

    explicit Pict(int pictVersion = 2, bool zeroBlock = false) : bytes(zeroBlock ? 640 : 512, '\0'), version(pictVersion)
    {
        Word(0);
        Rect(0, 0, 1, 1);
        if (version == 1) {
            Byte(0x11);
            Byte(0x01);
        } else {
            Word(0x0011);
            Word(0x02FF);
            Word(0x0C00);
            bytes += std::string(24, '\0');
        }
    }
    void Byte(int value) { bytes += static_cast<char>(value); }
    void Word(int value)
    {
        Byte(value >> 8);
        Byte(value);
    }
    void Long(std::uint32_t value)
    {
        Word(static_cast<int>(value >> 16));
        Word(static_cast<int>(value & 0xFFFF));
    }
    void Rect(int top, int left, int bottom, int right)
    {
        Word(top);
        Word(left);
        Word(bottom);
        Word(right);
    }
    void Op(int op)
    {
        if (version == 1) {
            Byte(op);
            return;
        }
        if (bytes.size() % 2)
            Byte(0);
        Word(op);
    }
    void PixelMap(int pixelSize, int components, int packType = 0)
    {
        Word(0);
        Word(packType);
        Long(0);
        Long(0x00480000);
        Long(0x00480000);
        Word(pixelSize >= 16 ? 16 : 0);
        Word(pixelSize);
        Word(components);
        Word(pixelSize >= 16 ? 8 : pixelSize);
        Long(0);
        Long(0);
        Long(0);
    }
    // Entries of value, red, green, blue (8 bits each, stored in 16).
    void ColourTable(const std::vector<std::vector<int>>& entries, int flags = 0)
    {
        Long(0);
        Word(flags);
        Word(static_cast<int>(entries.size()) - 1);
        for (const auto& e : entries) {
            Word(e[0]);
            for (int i = 1; i < 4; ++i)
                Word(e[i] * 257);
        }
    }
    // The source and destination rectangles and the transfer mode.
    void Transfer(int top, int left, int bottom, int right)
    {
        Rect(top, left, bottom, right);
        Rect(top, left, bottom, right);
        Word(0);
    }
    void Region(int top, int left, int bottom, int right)
    {
        Word(10);
        Rect(top, left, bottom, right);
    }
    // A row packed as one literal run (at most 128 bytes), with a count of one byte.
    void PackedRow(const std::string& row)
    {
        Byte(static_cast<int>(row.size()) + 1);
        Byte(static_cast<int>(row.size()) - 1);
        bytes += row;
    }
    void End() { Op(0xFF); }
};

// A 1-bit BitsRect of the bounds given, every row raw (fewer than 8 row bytes).
Pict BitsRect(int version, int top, int bottom, int width, char rowByte)
{
    Pict pict(version);
    pict.Op(0x90);
    const int rowBytes = (width + 7) / 8;
    pict.Word(rowBytes);
    pict.Rect(top, 0, bottom, width);
    pict.Transfer(top, 0, bottom, width);
    for (int y = top; y < bottom; ++y)
        pict.bytes += std::string(static_cast<std::size_t>(rowBytes), rowByte);
    pict.End();
    return pict;
}

struct Decoded {
    int32_t header = -100;
    IdpImageInfo info{};
    Page whole;
    Page byRows;
};

Decoded DecodeBytes(const std::string& bytes)
{
    Decoded decoded;
    MemoryPicture picture("", bytes);
    PictDecoder decoder(picture.record);
    decoded.header = decoder.GetImageInfo(&decoded.info);
    if (decoded.header != 0)
        return decoded;
    decoded.whole = DecodeWhole(decodertest::CallsOf(decoder));
    PictDecoder rows(picture.record);
    decoded.byRows = DecodeByRows(decodertest::CallsOf(rows));
    EXPECT_EQ(decoded.whole.result, decoded.byRows.result);
    if (decoded.whole.result == 0) {
        EXPECT_EQ(decoded.whole.rows, decoded.byRows.rows);
    }
    return decoded;
}

class QuickDraw : public decodertest::DecoderPlugInTest {
protected:
    QuickDraw() : DecoderPlugInTest(LUMVEX_DECODER_MODULE) {}

    // A tool's PICT file decoded both ways against the anymap it was made from.
    void ExpectSamePixels(const std::string& pict, const std::string& source, int bits)
    {
        SCOPED_TRACE(pict);
        const Plain expected = ReadPlain(RunTool({"pnmtoplainpnm"}, source, pict + ".plain"));
        Page whole, byRows;
        DecodeBothWays(pict, ReadFile(pict), &whole, &byRows);
        EXPECT_EQ(CompareRgb(whole, expected), "");
        EXPECT_EQ(CompareRgb(byRows, expected), "");
        EXPECT_EQ(whole.bits, bits);
        ExpectLoadedImage(pict, whole);
    }
};

TEST_F(QuickDraw, DescribesItselfWithOneFormat)
{
    const PlugInInfoRecord* info = decoder_->GetInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->description, "PICT 圖檔匯入程式庫");
    int count = 0;
    const IDP_FormatInfoS* formats = decoder_->GetFormats(&count);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(formats[0].longName, "Macintosh PICT");
    EXPECT_STREQ(formats[0].shortName, "PICT");
    EXPECT_EQ(std::string(formats[0].extensions, 14), std::string("PICT\0PCT\0PIC\0\0", 14));
    EXPECT_STREQ(formats[0].defaultExtension, "PCT");
    EXPECT_EQ(formats[0].colour, 0xFF9696u);
    EXPECT_EQ(std::memcmp(&formats[0].formatCode, "PICT", 4), 0);
    EXPECT_EQ(decoder_->Help(nullptr, 1, 0), 0);
    EXPECT_EQ(decoder_->Help(nullptr, 2, 0), 0);
    EXPECT_EQ(decoder_->Help(nullptr, 3, 0), -1);
}

TEST_F(QuickDraw, DecodesWhatNetpbmAndImageMagickWrite)
{
    // Widths around the rules' edges: rows under 8 bytes are not packed, and counts take two
    // bytes above 250.
    for (const char* size : {"37x9", "1x3", "2x2", "7x4", "90x5", "300x3"}) {
        SCOPED_TRACE(size);
        const std::string name = work_.file(std::string("plasma-") + size);
        RunTool({"convert", "-seed", "7", "-size", size, "plasma:", "-depth", "8", "ppm:-"}, "", name + ".ppm");
        RunTool({"convert", name + ".ppm", "-colors", "100", "-depth", "8", "ppm:-"}, "", name + "-100.ppm");
        RunTool({"convert", name + ".ppm", "-colorspace", "gray", "-depth", "8", "ppm:-"}, "", name + "-grey.ppm");
        // ImageMagick: a 32-bit DirectBitsRect, an 8-bit palette PackBitsRect, grey.
        RunTool({"convert", name + ".ppm", "pict:-"}, "", name + "-direct.pict");
        ExpectSamePixels(name + "-direct.pict", name + ".ppm", 24);
        RunTool({"convert", name + "-grey.ppm", "pict:-"}, "", name + "-grey.pict");
        ExpectSamePixels(name + "-grey.pict", name + "-grey.ppm", 24);
        // Rows of indices narrower than 8 bytes are raw in the format, which ImageMagick packs
        // all the same and ppmtopict does not write.
        if (std::atoi(size) < 8)
            continue;
        RunTool({"convert", name + "-100.ppm", "-type", "Palette", "pict:-"}, "", name + "-palette.pict");
        ExpectSamePixels(name + "-palette.pict", name + "-100.ppm", 8);
        // netpbm: an 8-bit PackBitsRect.
        RunTool({"ppmtopict"}, name + "-100.ppm", name + "-netpbm.pict");
        ExpectSamePixels(name + "-netpbm.pict", name + "-100.ppm", 8);
    }
}

TEST(PictDecoder, AVersionOneBitmapIsWhiteAndBlackAndLosesARowToItsTop)
{
    // Bounds 10 to 60: 49 rows, as a picture whose top is not 0 always gave.
    const Decoded decoded = DecodeBytes(BitsRect(1, 10, 60, 12, '\xA0').bytes);
    ASSERT_EQ(decoded.header, 0);
    EXPECT_EQ(decoded.info.width, 12);
    EXPECT_EQ(decoded.info.height, 49);
    EXPECT_EQ(decoded.info.bitsPerChannel, 1);
    EXPECT_EQ(decoded.info.channels, 1);
    ASSERT_EQ(decoded.whole.result, 0);
    EXPECT_EQ(decoded.whole.bits, 8);
    const std::vector<std::uint8_t> rgb = decoded.whole.Rgb();
    EXPECT_EQ(std::vector<std::uint8_t>(rgb.begin(), rgb.begin() + 12),
              (std::vector<std::uint8_t>{0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 255, 255}));
    EXPECT_EQ(DecodeBytes(BitsRect(2, 0, 5, 9, '\x01').bytes).info.height, 5) << "a top of 0 keeps every row";
}

TEST(PictDecoder, ADirectBitsRegionKeepsEveryRowAndSixteenBitPixelsFillTheirHighBits)
{
    Pict pict;
    pict.Op(0x9B);
    pict.Long(0xFF);
    pict.Word(0x8000 | 2);
    pict.Rect(10, 0, 60, 1);
    pict.PixelMap(16, 3, 3);
    pict.Transfer(10, 0, 60, 1);
    pict.Region(10, 0, 60, 1);
    for (int y = 0; y < 50; ++y) {
        pict.Byte(y == 0 ? 0x7F : 0x04);
        pict.Byte(y == 0 ? 0xFF : 0x21);
    }
    pict.End();
    const Decoded decoded = DecodeBytes(pict.bytes);
    ASSERT_EQ(decoded.header, 0);
    EXPECT_EQ(decoded.info.height, 50);
    EXPECT_EQ(decoded.info.channels, 3);
    ASSERT_EQ(decoded.whole.result, 0);
    EXPECT_EQ(decoded.whole.bits, 24);
    const std::vector<std::uint8_t> rgb = decoded.whole.Rgb();
    EXPECT_EQ(std::vector<std::uint8_t>(rgb.begin(), rgb.begin() + 6),
              (std::vector<std::uint8_t>{0xF8, 0xF8, 0xF8, 8, 8, 8}));
}

TEST(PictDecoder, AThirtyTwoBitMapOfFourComponentsDropsItsAlphaPlane)
{
    Pict pict;
    pict.Op(0x9A);
    pict.Long(0xFF);
    pict.Word(0x8000 | 12);
    pict.Rect(0, 0, 1, 3);
    pict.PixelMap(32, 4, 4);
    pict.Transfer(0, 0, 1, 3);
    pict.PackedRow(std::string("\x80\x81\x82" "\x01\x02\x03" "\x11\x12\x13" "\x21\x22\x23", 12));
    pict.End();
    const Decoded decoded = DecodeBytes(pict.bytes);
    ASSERT_EQ(decoded.header, 0);
    EXPECT_EQ(decoded.info.channels, 4);
    EXPECT_EQ(decoded.info.bitsPerChannel, 8);
    ASSERT_EQ(decoded.whole.result, 0);
    EXPECT_EQ(decoded.whole.bits, 24);
    EXPECT_EQ(decoded.whole.Rgb(), (std::vector<std::uint8_t>{1, 0x11, 0x21, 2, 0x12, 0x22, 3, 0x13, 0x23}));
}

// An 8-bit PackBitsRect of one row with a colour table; what comes before it is given.
Pict PaletteRect(const std::function<void(Pict&)>& before, const std::vector<std::vector<int>>& table, int rowBytes,
                 const std::string& row, bool zeroBlock = false)
{
    Pict pict(2, zeroBlock);
    before(pict);
    pict.Op(0x98);
    pict.Word(0x8000 | rowBytes);
    pict.Rect(0, 0, 1, 4);
    pict.PixelMap(8, 1);
    pict.ColourTable(table);
    pict.Transfer(0, 0, 1, 4);
    if (rowBytes < 8)
        pict.bytes += row;
    else
        pict.PackedRow(row);
    pict.End();
    return pict;
}

const std::vector<std::vector<int>> kTable = {{0, 0, 0, 0}, {1, 255, 0, 0}, {2, 0, 255, 0}, {3, 0, 0, 255}};
const std::vector<std::uint8_t> kRow = {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0};

TEST(PictDecoder, PicturesStartAfterTheFileHeaderOrAfter128ZeroBytesMore)
{
    const auto nothing = [](Pict&) {};
    const Decoded at640 = DecodeBytes(PaletteRect(nothing, kTable, 4, std::string("\1\2\3\0", 4), true).bytes);
    ASSERT_EQ(at640.whole.result, 0);
    EXPECT_EQ(at640.whole.Rgb(), kRow);
    Pict at512 = PaletteRect(nothing, kTable, 4, std::string("\1\2\3\0", 4));
    at512.bytes[100] = 1; // the file header's bytes are not read
    EXPECT_EQ(DecodeBytes(at512.bytes).whole.Rgb(), kRow);
}

TEST(PictDecoder, OpcodesAreSkippedByTheirOwnRules)
{
    struct Case {
        const char* what;
        std::function<void(Pict&)> before;
    };
    const Case cases[] = {
        {"a comment of odd length and its pad byte",
         [](Pict& p) {
             p.Op(0xA1);
             p.Word(100);
             p.Word(3);
             p.bytes += "abc";
         }},
        {"a clip region, a background colour and a rectangle",
         [](Pict& p) {
             p.Op(0x01);
             p.Region(0, 0, 4, 4);
             p.Op(0x1B);
             p.Word(1);
             p.Word(2);
             p.Word(3);
             p.Op(0x31);
             p.Rect(0, 0, 2, 2);
         }},
        {"text, which carries its characters",
         [](Pict& p) {
             p.Op(0x28);
             p.Rect(0, 0, 0, 0);
             p.bytes[p.bytes.size() - 4] = 0; // a point of 4 bytes
             p.bytes.resize(p.bytes.size() - 4);
             p.Byte(3);
             p.bytes += "abc";
             p.Op(0x29);
             p.Byte(5);
             p.Byte(2);
             p.bytes += "de";
         }},
        {"a painted region", [](Pict& p) { p.Op(0x81); p.Region(0, 0, 2, 2); }},
        {"a pixel pattern",
         [](Pict& p) {
             p.Op(0x12);
             p.Word(1);
             p.bytes += std::string(8, '\0');
             p.Word(0x8000 | 2);
             p.Rect(0, 0, 8, 2);
             p.PixelMap(8, 1);
             p.ColourTable({{0, 9, 9, 9}});
             p.bytes += std::string(16, '\x05'); // 8 rows of 2 raw bytes
         }},
        {"a reserved opcode with its length", [](Pict& p) { p.Op(0x8201); p.Long(2); p.Word(0); }},
        {"a header opcode and reserved opcodes of fixed size",
         [](Pict& p) {
             p.Op(0x0C00);
             p.bytes += std::string(24, '\0');
             p.Op(0x0200);
             p.bytes += std::string(4, '\0');
         }},
    };
    for (const Case& c : cases) {
        const Decoded decoded = DecodeBytes(PaletteRect(c.before, kTable, 4, std::string("\1\2\3\0", 4)).bytes);
        ASSERT_EQ(decoded.header, 0) << c.what;
        EXPECT_EQ(decoded.whole.Rgb(), kRow) << c.what;
    }
}

TEST(PictDecoder, ColoursAreTheTablesEntriesByTheirValues)
{
    const auto nothing = [](Pict&) {};
    // Values out of order, a value beyond 255 (no slot holds it), a device's table by place.
    const Decoded byValue = DecodeBytes(
        PaletteRect(nothing, {{3, 0, 0, 255}, {300, 1, 1, 1}, {1, 255, 0, 0}, {2, 0, 255, 0}, {0, 0, 0, 0}}, 4,
                    std::string("\1\2\3\0", 4))
            .bytes);
    ASSERT_EQ(byValue.whole.result, 0);
    EXPECT_EQ(byValue.whole.Rgb(), kRow);
    Pict device(2);
    device.Op(0x98);
    device.Word(0x8000 | 4);
    device.Rect(0, 0, 1, 4);
    device.PixelMap(8, 1);
    device.ColourTable({{9, 0, 0, 0}, {9, 255, 0, 0}, {9, 0, 255, 0}, {9, 0, 0, 255}}, 0x8000);
    device.Transfer(0, 0, 1, 4);
    device.bytes += std::string("\1\2\3\0", 4);
    device.End();
    EXPECT_EQ(DecodeBytes(device.bytes).whole.Rgb(), kRow);
}

TEST(PictDecoder, PackedRowsOfIndicesAndRunsDecode)
{
    // A 4-bit pixel map 20 pixels wide: 10 row bytes, packed with a run and a literal.
    Pict pict;
    pict.Op(0x98);
    pict.Word(0x8000 | 10);
    pict.Rect(0, 0, 2, 20);
    pict.PixelMap(4, 1);
    pict.ColourTable({{0, 0, 0, 0}, {1, 255, 0, 0}, {2, 0, 255, 0}, {15, 0, 0, 255}});
    pict.Transfer(0, 0, 2, 20);
    for (int y = 0; y < 2; ++y) {
        pict.Byte(6);
        pict.Byte(256 - 7); // 8 times 0x12
        pict.Byte(0x12);
        pict.Byte(1); // 2 bytes as they are
        pict.Byte(0xF0);
        pict.Byte(0x0F);
        pict.Byte(128); // skipped
    }
    pict.End();
    const Decoded decoded = DecodeBytes(pict.bytes);
    ASSERT_EQ(decoded.header, 0);
    EXPECT_EQ(decoded.info.bitsPerChannel, 4);
    ASSERT_EQ(decoded.whole.result, 0);
    const std::vector<std::uint8_t> rgb = decoded.whole.Rgb();
    EXPECT_EQ(std::vector<std::uint8_t>(rgb.begin(), rgb.begin() + 6), (std::vector<std::uint8_t>{255, 0, 0, 0, 255, 0}));
    EXPECT_EQ(std::vector<std::uint8_t>(rgb.begin() + 48, rgb.begin() + 60),
              (std::vector<std::uint8_t>{0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 255}));
}

TEST(PictDecoder, PicturesWithoutABitmapAndDamagedOnesAnswerTheirCodes)
{
    const auto nothing = [](Pict&) {};
    Pict quickTime;
    quickTime.Op(0x8200);
    quickTime.Long(100);
    quickTime.bytes += std::string(100, '\0');
    quickTime.End();
    Pict drawing;
    drawing.Op(0x30);
    drawing.Rect(0, 0, 10, 10);
    drawing.Op(0x38);
    drawing.End();
    Pict drawingV1(1);
    drawingV1.Op(0x30);
    drawingV1.Rect(0, 0, 10, 10);
    drawingV1.End();
    Pict noVersion(2);
    noVersion.bytes[512 + 10 + 1] = 0x12;
    Pict version3(2);
    version3.bytes[512 + 10 + 2] = 3;
    Pict tooLarge;
    tooLarge.Op(0x9A);
    tooLarge.Long(0xFF);
    tooLarge.Word(0x8000);
    tooLarge.Rect(0, 0, 32000, 32000);
    tooLarge.PixelMap(32, 3);
    tooLarge.Transfer(0, 0, 1, 1);
    Pict badRegion;
    badRegion.Op(0x01);
    badRegion.Word(1);
    Pict longSkip;
    longSkip.Op(0xD0);
    longSkip.Long(0xFFFFFFF0u);
    Pict depth24;
    depth24.Op(0x9A);
    depth24.Long(0xFF);
    depth24.Word(0x8000);
    depth24.Rect(0, 0, 1, 1);
    depth24.PixelMap(24, 3);
    depth24.Transfer(0, 0, 1, 1);
    depth24.End();
    // A row whose run goes past the unpacked row, and one of four pixels from 2 row bytes.
    Pict overrun;
    overrun.Op(0x98);
    overrun.Word(0x8000 | 8);
    overrun.Rect(0, 0, 1, 4);
    overrun.PixelMap(8, 1);
    overrun.ColourTable(kTable);
    overrun.Transfer(0, 0, 1, 4);
    overrun.bytes += std::string("\x04\x00\x01\x81\x02", 5); // 1 byte, then 128 times one byte
    overrun.End();
    const std::string shortRow = PaletteRect(nothing, kTable, 2, std::string("\1\2", 2)).bytes;
    struct Case {
        const char* what;
        std::string bytes;
        int32_t header;
        int32_t decode;
    };
    const Case cases[] = {
        {"compressed QuickTime", quickTime.bytes, -2, 0},
        {"drawing only", drawing.bytes, -5, 0},
        {"drawing only, version 1", drawingV1.bytes, -5, 0},
        {"no version opcode", noVersion.bytes, -6, 0},
        {"version 3", version3.bytes, -6, 0},
        {"512 bytes", std::string(512, '\0'), -7, 0},
        {"the header alone", Pict().bytes, -7, 0},
        {"a page beyond a DIB's size", tooLarge.bytes, -7, 0},
        {"a region shorter than its size", badRegion.bytes, -7, 0},
        {"a length past the data", longSkip.bytes, -7, 0},
        {"24 bits a pixel", depth24.bytes, 0, -7},
        {"a run past the row", overrun.bytes, 0, -7},
        {"row bytes fewer than the pixels", shortRow, 0, 0},
    };
    for (const Case& c : cases) {
        const Decoded decoded = DecodeBytes(c.bytes);
        EXPECT_EQ(decoded.header, c.header) << c.what;
        if (decoded.header == 0) {
            EXPECT_EQ(decoded.whole.result, c.decode) << c.what;
        }
    }
}

TEST(PictDecoder, OnlyPageZeroExistsAndStopsReadTheHeaderAgain)
{
    MemoryPicture picture("", BitsRect(2, 0, 3, 8, '\x0F').bytes);
    PictDecoder decoder(picture.record);
    IdpPageInfo page{};
    EXPECT_EQ(decoder.GetPageInfo(1, &page), -9);
    ASSERT_EQ(decoder.GetPageInfo(0, &page), 0);
    EXPECT_EQ(page.height, 3);
    const Page first = DecodeWhole(decodertest::CallsOf(decoder));
    const Page second = DecodeWhole(decodertest::CallsOf(decoder));
    ASSERT_EQ(second.result, 0);
    EXPECT_EQ(first.rows, second.rows);
    int calls = 0;
    IdpDecodeParams params{};
    params.progressUserData = &calls;
    params.progress = [](void* user, int32_t done, int32_t) -> int32_t {
        ++*static_cast<int*>(user);
        return done < 2;
    };
    IdpDecodeOutput output{};
    EXPECT_EQ(decoder.PageDecode(&params, &output), -11);
    EXPECT_EQ(output.dib, nullptr);
    EXPECT_EQ(calls, 2);
}

TEST(PictDecoder, DamagedFilesNeverCrashTheDecoder)
{
    const auto nothing = [](Pict&) {};
    Pict direct;
    direct.Op(0x9A);
    direct.Long(0xFF);
    direct.Word(0x8000 | 12);
    direct.Rect(0, 0, 2, 3);
    direct.PixelMap(32, 3, 4);
    direct.Transfer(0, 0, 2, 3);
    direct.PackedRow(std::string("\x01\x02\x03\x11\x12\x13\x21\x22\x23", 9));
    direct.PackedRow(std::string("\x01\x02\x03\x11\x12\x13\x21\x22\x23", 9));
    direct.End();
    const std::vector<std::string> originals = {
        BitsRect(1, 10, 20, 12, '\xA0').bytes,
        PaletteRect(nothing, kTable, 8, std::string("\x01\x02\x03\x00\x01\x02\x03\x00", 8)).bytes,
        direct.bytes,
    };
    decodertest::RunMutations(originals, 700, [](const std::string& bytes) {
        const int32_t result = decodertest::DecodeDirectly<PictDecoder>(bytes);
        // No bitmap, and compressed QuickTime, are answers for good files too.
        return result == -2 ? 0 : result;
    });
}

} // namespace
