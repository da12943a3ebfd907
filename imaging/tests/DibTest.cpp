#include "imaging/Dib.h"

#include "Pictures.h"
#include "imaging/Convert.h"
#include "platform/base/Random.h"
#include "platform/ui/TestHarness.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

using pictures::DibPtr;

namespace {

// A header with a full colour table of the given entries (grey when grey is set).
std::vector<BYTE> HeaderBlock(WORD bitCount, DWORD compression, DWORD clrUsed, bool grey)
{
    const DWORD entries = clrUsed ? clrUsed : (bitCount <= 8 ? 1u << bitCount : 0);
    std::vector<BYTE> block(40 + 4 * entries, 0);
    BITMAPINFOHEADER h{40, 3, 2, 1, bitCount, compression, 0, 0, 0, clrUsed, 0};
    std::memcpy(block.data(), &h, 40);
    for (DWORD i = 0; i < entries; ++i) {
        BYTE* e = block.data() + 40 + 4 * i;
        e[0] = e[1] = e[2] = static_cast<BYTE>(i * 7);
        if (!grey && i == entries - 1)
            e[1] ^= 1;
    }
    return block;
}

TEST(PixelFormat, CodesFromHeaders)
{
    const struct {
        WORD bitCount;
        DWORD compression;
        DWORD clrUsed;
        bool grey;
        PixelFormat code;
    } cases[] = {
        {16, BI_RGB, 0, false, PF_RGB555},    {16, BI_GREY16, 0, false, PF_GREY16},
        {24, BI_RGB, 0, false, PF_RGB24},     {64, BI_DEEP_RGB, 0, false, PF_RGB48},
        {1, BI_RGB, 0, true, PF_GREY1},       {4, BI_RGB, 0, true, PF_GREY4},
        {8, BI_RGB, 0, true, PF_GREY8},       {1, BI_RGB, 0, false, PF_PALETTE1},
        {4, BI_RGB, 0, false, PF_PALETTE4},   {8, BI_RGB, 0, false, PF_PALETTE8},
        {8, BI_RGB, 5, false, PF_PALETTE8},   {8, BI_RGB, 5, true, PF_GREY8},
        {32, BI_RGB, 0, false, PF_NONE},      {32, BI_BITFIELDS, 0, false, PF_NONE},
        {48, BI_DEEP_RGB, 0, false, PF_NONE}, {2, BI_RGB, 0, false, PF_NONE},
    };
    for (const auto& c : cases) {
        std::vector<BYTE> block = HeaderBlock(c.bitCount, c.compression, c.clrUsed, c.grey);
        const auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(block.data());
        EXPECT_EQ(GetHeaderPixelFormat(h), c.code) << c.bitCount << " bits, compression " << c.compression;
        Dib view;
        view.header = const_cast<BITMAPINFOHEADER*>(h);
        EXPECT_EQ(view.IsDeep(), c.code == PF_RGB48 || c.code == PF_GREY16);
        EXPECT_EQ(view.IsGrey(), c.code == PF_GREY16 || c.code == PF_GREY1 || c.code == PF_GREY4 || c.code == PF_GREY8);
    }
    EXPECT_EQ(Dib{}.GetPixelFormat(), PF_NONE);
}

TEST(PixelFormat, OneEntryMakesAGreyTableColour)
{
    DibPtr dib(NewDib(4, 4, 8, 256));
    RGBQUAD* table = dib->GetColorTable();
    for (int i = 0; i < 256; ++i)
        table[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
    EXPECT_EQ(dib->GetPixelFormat(), PF_GREY8);
    table[200].rgbGreen = 3;
    EXPECT_EQ(dib->GetPixelFormat(), PF_PALETTE8);
}

TEST(DibRecord, StridesSizesAndColourCounts)
{
    const struct {
        LONG width, height;
        WORD bits;
        DWORD stride;
    } strides[] = {{3, 1, 24, 12}, {33, 2, 1, 8}, {1, 1, 1, 4}, {7, 3, 4, 4},   {9, 3, 4, 8},  {33, 7, 16, 68},
                   {3, 3, 64, 24}, {1, 5, 8, 4},  {5, 1, 8, 8}, {7, 1, 32, 28}, {1, 1, 24, 4}, {33, 1, 24, 100}};
    for (const auto& s : strides) {
        DibPtr dib(NewDib(s.width, s.height, s.bits));
        ASSERT_TRUE(dib) << s.width << "x" << s.bits;
        EXPECT_EQ(dib->GetStride(), s.stride) << s.width << "x" << s.bits;
        EXPECT_EQ(dib->GetImageSize(), std::size_t{s.stride} * s.height);
        EXPECT_EQ(DibStride(s.width, s.bits), s.stride);
    }
    const struct {
        WORD bits;
        DWORD used, count;
    } counts[] = {{1, 0, 2}, {4, 0, 16}, {8, 0, 256}, {8, 5, 5}, {8, 300, 256}, {24, 0, 0}, {24, 3, 3}, {16, 0, 0}};
    for (const auto& c : counts) {
        BITMAPINFOHEADER h{40, 1, 1, 1, c.bits, 0, 0, 0, 0, c.used, 0};
        EXPECT_EQ(GetDibColorCount(&h), c.count) << c.bits << " bits, " << c.used << " used";
    }
    DibPtr rgb(NewDib(2, 2, 24));
    EXPECT_EQ(rgb->GetColorTable(), nullptr);
    EXPECT_EQ(GetImageColorCount(rgb.get()), 0u);
    EXPECT_EQ(GetImageColorCount(nullptr), 0u);
    Dib empty;
    EXPECT_EQ(empty.GetStride(), 0u);
    EXPECT_EQ(empty.GetWidth(), 0);
    EXPECT_EQ(empty.GetImageSize(), 0u);
}

TEST(DibRecord, CreateWritesTheHeaderAndRefusesWhatDoesNotFit)
{
    const RGBQUAD colors[2] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
    DibPtr palette(NewDib(3, -2, 1, 2, colors));
    ASSERT_TRUE(palette);
    EXPECT_EQ(palette->header->biSize, 40u);
    EXPECT_EQ(palette->header->biPlanes, 1);
    EXPECT_EQ(palette->header->biHeight, -2);
    EXPECT_EQ(palette->GetHeight(), 2);
    EXPECT_EQ(palette->header->biClrUsed, 0u);
    EXPECT_EQ(palette->GetColorTable()[1].rgbRed, 6);
    EXPECT_TRUE(palette->ownsBits && palette->ownsHeader);
    EXPECT_EQ(DibPtr(NewDib(2, 2, 16, 0, nullptr, nullptr, true))->header->biCompression, DWORD{BI_GREY16});
    EXPECT_EQ(DibPtr(NewDib(2, 2, 64))->header->biCompression, DWORD{BI_DEEP_RGB});
    DibPtr wide48(NewDib(2, 2, 48));
    EXPECT_EQ(wide48->header->biCompression, DWORD{BI_DEEP_RGB});
    EXPECT_EQ(wide48->GetPixelFormat(), PF_NONE);
    // Sizes whose product leaves 32 bits, or the limit, are refused before allocating.
    EXPECT_FALSE(DibPtr(NewDib(0, 5, 24)));
    EXPECT_FALSE(DibPtr(NewDib(65536, 65536, 64)));
    EXPECT_FALSE(DibPtr(NewDib(INT_MAX, INT_MAX, 24)));
    EXPECT_FALSE(DibPtr(NewDib(INT_MIN, 1, 24)));
    EXPECT_FALSE(DibPtr(NewDib(4, 4, 12)));
}

TEST(DibRecord, AssignCopiesTheEssentialHeaderAndThePixels)
{
    DibPtr source = pictures::Fixture24(5, 3);
    source->header->biXPelsPerMeter = 3780;
    source->header->biHeight = -3;
    Dib copy;
    ASSERT_TRUE(copy.Assign(*source));
    EXPECT_EQ(copy.header->biHeight, 3);
    EXPECT_EQ(copy.header->biXPelsPerMeter, 0);
    EXPECT_EQ(std::memcmp(copy.bits, source->bits, source->GetImageSize()), 0);
    EXPECT_TRUE(copy.Assign(copy));
    copy.Free();
}

TEST(DibRecord, AssignPadsAShortColourTable)
{
    // A source that counts only 2 of its 256 entries in biClrUsed: the copy's header drops the
    // count, so its table must hold every entry a reader of the copy will take.
    const RGBQUAD colors[2] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
    DibPtr source(NewDib(3, 2, 8, 2, colors));
    source->header->biClrUsed = 2;
    Dib copy;
    ASSERT_TRUE(copy.Assign(*source));
    ASSERT_EQ(GetDibColorCount(copy.header), 256u);
    const RGBQUAD* table = copy.GetColorTable();
    EXPECT_EQ(table[1].rgbRed, 6);
    EXPECT_EQ(table[255].rgbRed, 0);
    copy.Free();
}

TEST(DibRecord, GetPixelReadsEveryPaletteAndRgbLayout)
{
    const RGBQUAD colors[16] = {{10, 20, 30, 0}, {40, 50, 60, 0}, {70, 80, 90, 0}};
    DibPtr one(NewDib(9, 1, 1, 2, colors));
    one->bits[0] = 0x40; // second pixel set, most significant bit first
    one->bits[1] = 0x80; // ninth pixel
    EXPECT_EQ(one->GetPixel(0, 0), 0x1E140Au);
    EXPECT_EQ(one->GetPixel(1, 0), 0x3C3228u);
    EXPECT_EQ(one->GetPixel(8, 0), 0x3C3228u);
    DibPtr four(NewDib(3, 1, 4, 16, colors));
    four->bits[0] = 0x12;
    four->bits[1] = 0x20;
    EXPECT_EQ(four->GetPixel(0, 0), 0x3C3228u);
    EXPECT_EQ(four->GetPixel(1, 0), 0x5A5046u);
    EXPECT_EQ(four->GetPixel(2, 0), 0x5A5046u);
    DibPtr rgb555(NewDib(1, 2, 16));
    const WORD v = (31 << 10) | (1 << 5) | 2;
    std::memcpy(rgb555->Row(1), &v, 2);
    EXPECT_EQ(rgb555->GetPixel(0, 1), (248u << 16) | (8u << 8) | 16u);
    DibPtr rgb = pictures::Fixture24(3, 2);
    rgb->SetPixel24(2, 1, 0x123456);
    EXPECT_EQ(rgb->Row(1)[6], 0x56);
    EXPECT_EQ(rgb->GetPixel(2, 1), 0x123456u);
    EXPECT_EQ(rgb->GetPixel(3, 0), 0u); // outside
}

// ---- Packed blocks and sections --------------------------------------------------------------

HGLOBAL BlockOf(const std::vector<BYTE>& bytes)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

std::vector<BYTE> Packed(const BITMAPINFOHEADER& h, const std::vector<BYTE>& table, std::size_t pixels)
{
    std::vector<BYTE> out(40);
    std::memcpy(out.data(), &h, 40);
    out.insert(out.end(), table.begin(), table.end());
    for (std::size_t i = 0; i < pixels; ++i)
        out.push_back(static_cast<BYTE>(i * 13));
    return out;
}

TEST(DibExchange, GlobalBlocksRoundTripAndShortOnesAreRefused)
{
    DibPtr source(NewDib(5, 3, 8, 256));
    for (int i = 0; i < 256; ++i)
        source->GetColorTable()[i] = {BYTE(i), BYTE(255 - i), BYTE(i / 2), 0};
    for (std::size_t i = 0; i < source->GetImageSize(); ++i)
        source->bits[i] = static_cast<BYTE>(i * 7);
    HGLOBAL block = source->CopyToGlobal();
    ASSERT_TRUE(block);
    EXPECT_EQ(GlobalSize(block), 40u + 1024 + source->GetImageSize());
    Dib attached;
    ASSERT_TRUE(attached.FromGlobal(block));
    EXPECT_FALSE(attached.ownsBits || attached.ownsHeader);
    EXPECT_EQ(attached.GetPixel(4, 2), source->GetPixel(4, 2));
    EXPECT_EQ(std::memcmp(attached.bits, source->bits, source->GetImageSize()), 0);
    attached.Free(); // unlocks and frees the block

    const BITMAPINFOHEADER h{40, 5, 3, 1, 24, 0, 0, 0, 0, 0, 0};
    const BITMAPINFOHEADER deep{40, 2, 2, 1, 64, BI_DEEP_RGB, 0, 0, 0, 3, 0};
    const struct {
        const char* what;
        std::vector<BYTE> bytes;
        bool fits;
    } cases[] = {
        {"whole", Packed(h, {}, 48), true},
        {"one byte short", Packed(h, {}, 47), false},
        {"header only", Packed(h, {}, 0), false},
        {"deep with three 8-byte entries", Packed(deep, std::vector<BYTE>(24), 32), true},
        {"deep entries missing", Packed(deep, std::vector<BYTE>(12), 32), false},
        {"too short for a header", std::vector<BYTE>(20), false},
    };
    for (const auto& c : cases) {
        HGLOBAL b = BlockOf(c.bytes);
        Dib d;
        EXPECT_EQ(d.FromGlobal(b), c.fits) << c.what;
        if (c.fits) {
            EXPECT_EQ(d.bits[0], 0) << c.what; // the first pixel byte, after header and table
            d.Free();
        } else {
            EXPECT_EQ(d.header, nullptr);
            GlobalFree(b);
        }
    }
}

TEST(DibExchange, SharedSectionsKeepTheirPixelsAndCopiesConvertBitFields)
{
    const RGBQUAD colors[2] = {{0, 0, 0, 0}, {255, 128, 0, 0}};
    BITMAPINFOHEADER h{40, 9, 2, 1, 1, 0, 0, 0, 0, 2, 0};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(&h, colors, &bits);
    ASSERT_TRUE(section);
    static_cast<BYTE*>(bits)[0] = 0x80;
    Dib shared;
    ASSERT_TRUE(shared.FromBitmapShared(section, false));
    EXPECT_EQ(shared.bits, bits);
    EXPECT_EQ(shared.GetPixel(0, 1), 0x0080FFu);
    shared.Free(); // the header only
    DIBSECTION ds;
    EXPECT_TRUE(GetDibSection(section, &ds));
    EXPECT_EQ(static_cast<BYTE*>(ds.dsBits)[0], 0x80);
    Dib owner;
    ASSERT_TRUE(owner.FromBitmapShared(section, true));
    owner.Free(); // and now the section too (ASan reports a leak otherwise)
    EXPECT_FALSE(Dib{}.FromBitmapShared(nullptr, false));

    // 16-bit 5-6-5 pixels become 5-5-5 when copied.
    BITMAPINFOHEADER h565{40, 3, 1, 1, 16, BI_BITFIELDS, 0, 0, 0, 0, 0};
    const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
    HBITMAP s565 = CreateDIBSection(&h565, reinterpret_cast<const RGBQUAD*>(masks), &bits);
    const WORD pixel = (31 << 11) | (63 << 5) | 1; // white red and green, blue 1 of 31
    std::memcpy(bits, &pixel, 2);
    Dib copy;
    ASSERT_TRUE(copy.FromBitmap(s565));
    EXPECT_EQ(copy.header->biCompression, DWORD{BI_RGB});
    WORD converted;
    std::memcpy(&converted, copy.bits, 2);
    EXPECT_EQ(converted, (31 << 10) | (31 << 5) | 1);
    copy.Free();

    DibPtr picture = pictures::Fixture24(3, 3);
    HBITMAP made = picture->CreateDibSection();
    ASSERT_TRUE(made);
    HGLOBAL packed = CopyDibSectionToGlobal(made);
    Dib back;
    ASSERT_TRUE(back.FromGlobal(packed));
    EXPECT_EQ(std::memcmp(back.bits, picture->bits, picture->GetImageSize()), 0);
    back.Free();
    DeleteObject(made);
    DeleteObject(s565);
}

TEST(DibExchange, BitFieldsBecome555)
{
    const struct {
        DWORD masks[3];
        WORD in, out;
    } cases[] = {
        {{0xF800, 0x07E0, 0x001F}, 0xFFFF, 0x7FFF},   // 5-6-5 white
        {{0xF800, 0x07E0, 0x001F}, 0x07E0, 31 << 5},  // 5-6-5 green
        {{0x7C00, 0x03E0, 0x001F}, 0x1234, 0x1234},   // already 5-5-5
        {{0x0F00, 0x00F0, 0x000F}, 0x0F00, 30 << 10}, // 4-4-4: 15 << 4 = 240, >> 3 = 30
        {{0, 0x07E0, 0x001F}, 0xF81F, 31},            // no red mask: red 0
        {{0xFFFF, 0, 0}, 0xFFFF, 31 << 10},           // a 16-bit field keeps its top bits
    };
    for (const auto& c : cases) {
        WORD row[2] = {c.in, 0xAAAA}; // rows of (1 + 1) / 2 x 4 bytes
        WORD out[2] = {0, 0};
        ConvertBitFields16To555(c.masks, row, out, 1, 1, 16);
        EXPECT_EQ(out[0], c.out) << std::hex << c.masks[0] << " " << c.in;
    }
    const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
    WORD in[2] = {0xFFFF, 0xFFFF}, out[2] = {7, 7};
    ConvertBitFields16To555(masks, in, out, 1, 1, 32);
    EXPECT_EQ(out[0], 7); // other bit counts leave the destination alone
}

// ---- Clipboard blocks ------------------------------------------------------------------------

std::vector<BYTE> Block(BITMAPINFOHEADER h, std::size_t extra)
{
    std::vector<BYTE> out(40 + extra, 0x5A);
    std::memcpy(out.data(), &h, 40);
    return out;
}

TEST(ClipboardBlocks, MalformedBlocksAreRefused)
{
    const BITMAPINFOHEADER rgb{40, 3, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    auto with = [&](auto change) {
        BITMAPINFOHEADER h = rgb;
        change(h);
        return h;
    };
    const struct {
        const char* what;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"empty", {}},
        {"shorter than a header", std::vector<BYTE>(39, 0)},
        {"pixels one byte short", Block(rgb, 23)},
        {"header size below 40", Block(with([](auto& h) { h.biSize = 12; }), 24)},
        {"header size past the block", Block(with([](auto& h) { h.biSize = 200; }), 24)},
        {"zero width", Block(with([](auto& h) { h.biWidth = 0; }), 24)},
        {"most negative height", Block(with([](auto& h) { h.biHeight = INT_MIN; }), 24)},
        {"rows past 32 bits", Block(with([](auto& h) {
                                        h.biWidth = 0x40000000;
                                        h.biHeight = 0x40000000;
                                    }),
                                    24)},
        {"row size overflows", Block(with([](auto& h) {
                                         h.biWidth = INT_MAX;
                                         h.biBitCount = 32;
                                     }),
                                     24)},
        {"run-length rows", Block(with([](auto& h) {
                                      h.biBitCount = 8;
                                      h.biCompression = 1;
                                  }),
                                  1024 + 8)},
        {"colour table past the end", Block(with([](auto& h) { h.biBitCount = 8; }), 600)},
        {"short table with its rows missing", Block(with([](auto& h) {
                                                        h.biBitCount = 8;
                                                        h.biClrUsed = 2;
                                                    }),
                                                    8 + 7)},
        {"masks past the end", Block(with([](auto& h) {
                                         h.biBitCount = 16;
                                         h.biCompression = BI_BITFIELDS;
                                         h.biHeight = 1;
                                     }),
                                     8)},
        {"32-bit rows short", Block(with([](auto& h) { h.biBitCount = 32; }), 23)},
        {"unknown depth", Block(with([](auto& h) { h.biBitCount = 7; }), 64)},
        {"two planes", Block(with([](auto& h) { h.biPlanes = 2; }), 24)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pictures::DibPtr(DibFromPackedBlock(c.bytes.data(), c.bytes.size())), nullptr) << c.what;
        std::vector<BYTE> bytes = c.bytes;
        Dib view;
        EXPECT_FALSE(ViewPackedBlock(bytes.data(), bytes.size(), &view)) << c.what;
    }
    EXPECT_EQ(DibFromPackedBlock(nullptr, 100), nullptr);
}

TEST(ClipboardBlocks, MutatedHeadersNeverReadOutsideTheBlock)
{
    // Valid blocks of every depth with header fields and lengths changed at random: whatever
    // comes out must have been read from inside the block (AddressSanitizer watches).
    CrtRandom random(7);
    for (WORD bits : {1, 4, 8, 16, 24, 32}) {
        const DWORD table = bits <= 8 ? 4u << bits : (bits == 16 || bits == 32 ? 12 : 0);
        BITMAPINFOHEADER h{40, 5, 3, 1, bits, bits == 16 || bits == 32 ? DWORD{BI_BITFIELDS} : DWORD{BI_RGB},
                           0,  0, 0, 0, 0};
        const std::vector<BYTE> valid = Block(h, table + DibStride(5, bits) * 3);
        DibPtr whole(DibFromPackedBlock(valid.data(), valid.size()));
        ASSERT_TRUE(whole) << bits;
        for (int round = 0; round < 400; ++round) {
            std::vector<BYTE> bytes = valid;
            const int field = random.rand() % 40;
            bytes[field] = static_cast<BYTE>(random.rand());
            if (random.rand() % 2)
                bytes[4 + 4 * (random.rand() % 2) + 3] ^= 0x80; // a negative or huge width or height
            bytes.resize(random.rand() % (bytes.size() + 1));
            DibPtr out(DibFromPackedBlock(bytes.data(), bytes.size()));
            if (out) {
                EXPECT_LE(out->GetImageSize(), bytes.size()) << bits << " round " << round;
            }
            Dib view;
            if (ViewPackedBlock(bytes.data(), bytes.size(), &view)) {
                const BYTE* end = bytes.data() + bytes.size();
                EXPECT_LE(view.bits + view.GetImageSize(), end) << bits << " round " << round;
                EXPECT_LE(reinterpret_cast<const BYTE*>(view.GetColorTable() + GetDibColorCount(view.header)), end)
                    << bits << " round " << round;
            }
        }
    }
}

TEST(ClipboardBlocks, DepthsAreReadWhereTheBlockPutsThem)
{
    // 32-bit bit fields: masks skipped, the fourth byte dropped.
    BITMAPINFOHEADER h32{40, 3, 2, 1, 32, BI_BITFIELDS, 0, 0, 0, 0, 0};
    std::vector<BYTE> b32 = Block(h32, 12 + 24);
    for (int i = 0; i < 24; ++i)
        b32[52 + i] = static_cast<BYTE>(i);
    DibPtr d32(DibFromPackedBlock(b32.data(), b32.size()));
    ASSERT_TRUE(d32);
    EXPECT_EQ(d32->header->biBitCount, 24);
    EXPECT_EQ(d32->header->biCompression, DWORD{BI_RGB});
    EXPECT_EQ(d32->GetPixel(1, 1), 0x060504u); // bottom row, second pixel
    EXPECT_EQ(d32->GetPixel(0, 0), 0x0E0D0Cu); // top row: the second row of 12 bytes

    // A table shorter than 2^bit count: the rows start after the entries biClrUsed counts.
    BITMAPINFOHEADER h8{40, 3, 1, 1, 8, BI_RGB, 0, 0, 0, 2, 0};
    std::vector<BYTE> b8 = Block(h8, 8 + 4);
    const BYTE table[8] = {1, 2, 3, 0, 9, 8, 7, 0};
    std::memcpy(b8.data() + 40, table, 8);
    b8[48] = 1;
    b8[49] = 0;
    DibPtr d8(DibFromPackedBlock(b8.data(), b8.size()));
    ASSERT_TRUE(d8);
    EXPECT_EQ(d8->GetPixel(0, 0), 0x070809u);
    EXPECT_EQ(d8->GetPixel(1, 0), 0x030201u);
    // Seen where it lies, the same picture without a copy.
    Dib view;
    ASSERT_TRUE(ViewPackedBlock(b8.data(), b8.size(), &view));
    EXPECT_EQ(view.bits, b8.data() + 48);
    EXPECT_EQ(view.GetPixel(0, 0), 0x070809u);
    EXPECT_EQ(view.GetPixel(1, 0), 0x030201u);
    // Rows that must be converted, and top-down ones, are only copied.
    EXPECT_FALSE(ViewPackedBlock(b32.data(), b32.size(), &view));
    std::vector<BYTE> topDown = b8;
    BITMAPINFOHEADER flipped = h8;
    flipped.biHeight = -1;
    std::memcpy(topDown.data(), &flipped, sizeof flipped);
    EXPECT_FALSE(ViewPackedBlock(topDown.data(), topDown.size(), &view));
    // A table said to be longer than its bit count allows.
    std::vector<BYTE> b4 = Block(BITMAPINFOHEADER{40, 2, 1, 1, 4, BI_RGB, 0, 0, 0, 100, 0}, 64 + 4);
    EXPECT_FALSE(ViewPackedBlock(b4.data(), b4.size(), &view));

    // 16-bit 5-6-5 through the masks.
    BITMAPINFOHEADER h16{40, 1, 1, 1, 16, BI_BITFIELDS, 0, 0, 0, 0, 0};
    std::vector<BYTE> b16 = Block(h16, 12 + 4);
    const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
    std::memcpy(b16.data() + 40, masks, 12);
    const WORD pixel = 0xF800;
    std::memcpy(b16.data() + 52, &pixel, 2);
    DibPtr d16(DibFromPackedBlock(b16.data(), b16.size()));
    ASSERT_TRUE(d16);
    EXPECT_EQ(d16->GetPixelFormat(), PF_RGB555);
    EXPECT_EQ(d16->GetPixel(0, 0), 0xF80000u);
}

TEST(ClipboardBlocks, PasteReadsTheClipboardAndRefusesBadData)
{
    uitest::TestApplication();
    auto put = [](const std::vector<BYTE>& packed) {
        auto* mime = new QMimeData;
        const BITMAPFILEHEADER file{0x4D42, static_cast<DWORD>(14 + packed.size()), 0, 0, 14 + 40};
        QByteArray bytes(reinterpret_cast<const char*>(&file), 14);
        bytes.append(reinterpret_cast<const char*>(packed.data()), static_cast<qsizetype>(packed.size()));
        mime->setData("image/bmp", bytes);
        QGuiApplication::clipboard()->setMimeData(mime);
    };
    DibPtr picture = pictures::Fixture24(3, 2);
    HGLOBAL block = picture->CopyToGlobal();
    std::vector<BYTE> packed(static_cast<BYTE*>(GlobalLock(block)),
                             static_cast<BYTE*>(GlobalLock(block)) + GlobalSize(block));
    GlobalFree(block);
    put(packed);
    EXPECT_EQ(ClipboardHasImage(), 1);
    DibPtr pasted(PasteDibFromClipboard());
    ASSERT_TRUE(pasted);
    EXPECT_EQ(std::memcmp(pasted->bits, picture->bits, picture->GetImageSize()), 0);

    BITMAPINFOHEADER lying{40, 4000, 4000, 1, 24, 0, 0, 0, 0, 0, 0};
    put(Block(lying, 64));
    EXPECT_EQ(DibPtr(PasteDibFromClipboard()), nullptr);
    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(DibPtr(PasteDibFromClipboard()), nullptr);
}

// ---- Gamma, palettes, drawing ----------------------------------------------------------------

// A gamma that is not a positive number (a damaged setting) keeps the identity: its power
// would be no number and its cast to a byte undefined.
TEST(Gamma, RefusesValuesThatAreNotPositiveNumbers)
{
    for (double gamma : {-2.2, 0.0, -0.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(gamma);
        GammaTable built(gamma);
        GammaTable changed(2.0);
        changed.SetGamma(gamma);
        for (const GammaTable* table : {&built, &changed}) {
            EXPECT_EQ(table->GetGamma(), 1.0);
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ(table->Bytes()[i], i);
            for (int j = 0; j < 32; ++j)
                ASSERT_EQ(table->Fives()[j], j);
        }
    }
}

TEST(Gamma, TablesFollowThePowerRule)
{
    GammaTable table;
    table.SetGamma(0);
    EXPECT_EQ(table.GetGamma(), 1.0);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(table.Bytes()[i], i);
    table.SetGamma(2);
    EXPECT_EQ(table.Bytes()[64], 127);
    EXPECT_EQ(table.Bytes()[255], 255);
    EXPECT_EQ(table.Fives()[8], 15); // 31 x sqrt(8 / 31) = 15.7
    WORD five = (8 << 10) | (8 << 5) | 31;
    table.Apply555(&five, &five, 1);
    EXPECT_EQ(five, (15 << 10) | (15 << 5) | 31);

    DibPtr rgb = pictures::Fixture24(3, 1);
    const BYTE before = rgb->Row(0)[4];
    rgb->ApplyGamma(2);
    EXPECT_EQ(rgb->Row(0)[4], table.Bytes()[before]);
    const RGBQUAD colors[2] = {{64, 64, 64, 9}, {0, 255, 16, 0}};
    DibPtr indexed(NewDib(2, 1, 1, 2, colors));
    indexed->ApplyGamma(2);
    EXPECT_EQ(indexed->GetColorTable()[0].rgbBlue, 127);
    EXPECT_EQ(indexed->GetColorTable()[0].rgbReserved, 9);

    HPALETTE palette = indexed->CreatePalette(1.0);
    ASSERT_TRUE(palette);
    PALETTEENTRY entries[2];
    ASSERT_EQ(GetPaletteEntries(palette, 0, 2, entries), 2u);
    EXPECT_EQ(entries[1].peRed, table.Bytes()[16]); // corrected above
    EXPECT_EQ(entries[1].peGreen, 255);
    DeleteObject(palette);
    EXPECT_EQ(rgb->CreatePalette(1.0), nullptr);
}

TEST(DibDrawing, OwnSizeIsExactAndDeepPicturesDrawAsTheir24BitCopies)
{
    DibPtr rgb = pictures::Fixture24(7, 3);
    pictures::Canvas canvas(9, 5);
    EXPECT_TRUE(rgb->Draw(canvas.dc(), RECT{1, 1, 8, 4}, 0));
    std::vector<int> expected;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
            for (int c = 0; c < 3; ++c)
                expected.push_back(pictures::FixtureValue(x, y, c));
    EXPECT_EQ(canvas.Values(1, 1, 7, 3), expected);

    DibPtr deep(rgb->Convert24To64());
    DibPtr grey(rgb->Convert24ToGrey16());
    DibPtr greyAs24(grey->ConvertGrey16To24());
    for (const RECT& r : {RECT{0, 0, 7, 3}, RECT{0, 0, 15, 8}}) {
        pictures::Canvas a(15, 8), b(15, 8), c(15, 8), d(15, 8);
        EXPECT_TRUE(deep->Draw(a.dc(), r, HALFTONE));
        EXPECT_TRUE(rgb->Draw(b.dc(), r, HALFTONE));
        EXPECT_TRUE(grey->Draw(c.dc(), r, HALFTONE));
        EXPECT_TRUE(greyAs24->Draw(d.dc(), r, HALFTONE));
        EXPECT_EQ(a.Finish(), b.Finish());
        EXPECT_EQ(c.Finish(), d.Finish());
    }
    EXPECT_FALSE(Dib{}.Draw(canvas.dc(), RECT{0, 0, 1, 1}, 0));
    EXPECT_FALSE(Dib{}.DrawFit(canvas.dc(), RECT{0, 0, 1, 1}));
}

TEST(DibDrawing, DrawFitChoosesTheRendererBySize)
{
    DibPtr rgb = pictures::Fixture24(3, 3);
    pictures::Canvas grown(7, 7), shrunk(2, 2), mixed(7, 2);
    EXPECT_TRUE(rgb->DrawFit(grown.dc(), RECT{0, 0, 7, 7}));
    EXPECT_EQ(grown.Values(0, 0, 7, 7), pictures::Reference("cubic", 7, 7));
    EXPECT_TRUE(rgb->DrawFit(shrunk.dc(), RECT{0, 0, 2, 2}));
    EXPECT_FALSE(rgb->DrawFit(mixed.dc(), RECT{0, 0, 7, 2}));
    // 32-bit rows reach the renderers as 24-bit ones.
    DibPtr wide(NewDib(3, 3, 32));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            std::memcpy(wide->Row(y) + 4 * x, rgb->Row(y) + 3 * x, 3);
    pictures::Canvas fromWide(7, 7);
    EXPECT_TRUE(wide->DrawFit(fromWide.dc(), RECT{0, 0, 7, 7}));
    EXPECT_EQ(fromWide.Values(0, 0, 7, 7), pictures::Reference("cubic", 7, 7));
}

} // namespace
