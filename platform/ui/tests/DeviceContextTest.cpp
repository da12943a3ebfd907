#include "platform/ui/DeviceContext.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A 24-bit DIB whose pixel (x, y from the top) is blue x, green y, red 200; bottom-up unless topDown.
struct Rows {
    BITMAPINFOHEADER header;
    std::vector<BYTE> bits;
};

Rows MakeRows(int width, int height, bool topDown)
{
    Rows r{{sizeof(BITMAPINFOHEADER), width, topDown ? -height : height, 1, 24, BI_RGB, 0, 0, 0, 0, 0}, {}};
    const DWORD stride = DibRowBytes(width, 24);
    r.bits.assign(std::size_t{stride} * height, 0);
    for (int y = 0; y < height; ++y) {
        BYTE* row = r.bits.data() + std::size_t{stride} * (topDown ? y : height - 1 - y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = static_cast<BYTE>(x);
            row[3 * x + 1] = static_cast<BYTE>(y);
            row[3 * x + 2] = 200;
        }
    }
    return r;
}

TEST(DeviceContext, SetDIBitsToDeviceCountsSourceRowsAsTheSystemDoes)
{
    for (bool topDown : {false, true}) {
        Rows r = MakeRows(6, 5, topDown);
        QImage target(10, 10, QImage::Format_RGB32);
        target.fill(Qt::black);
        {
            QPainter painter(&target);
            DeviceContext dc(painter);
            // Whole picture at (1, 2).
            EXPECT_EQ(SetDIBitsToDevice(&dc, 1, 2, 6, 5, 0, 0, 0, 5, r.bits.data(), &r.header, nullptr), 5);
        }
        EXPECT_EQ(target.pixel(1, 2), qRgb(200, 0, 0));
        EXPECT_EQ(target.pixel(6, 6), qRgb(200, 4, 5));
        // Two rows from row 1: counted from the bottom of a bottom-up picture, the top of a top-down one.
        target.fill(Qt::black);
        {
            QPainter painter(&target);
            DeviceContext dc(painter);
            EXPECT_EQ(SetDIBitsToDevice(&dc, 0, 0, 3, 2, 2, 1, 0, 5, r.bits.data(), &r.header, nullptr), 2);
        }
        const int topRow = topDown ? 1 : 5 - 1 - 2;
        EXPECT_EQ(target.pixel(0, 0), qRgb(200, topRow, 2)) << topDown;
        EXPECT_EQ(target.pixel(0, 1), qRgb(200, topRow + 1, 2)) << topDown;
        EXPECT_EQ(target.pixel(3, 0), qRgb(0, 0, 0));
    }
}

TEST(DeviceContext, DeepMarkersAndBadRectanglesAreNotDrawn)
{
    Rows r = MakeRows(4, 4, false);
    QImage target(8, 8, QImage::Format_RGB32);
    QPainter painter(&target);
    DeviceContext dc(painter);
    BITMAPINFOHEADER grey = r.header;
    grey.biBitCount = 16;
    grey.biCompression = BI_GREY16;
    EXPECT_EQ(SetDIBitsToDevice(&dc, 0, 0, 4, 4, 0, 0, 0, 4, r.bits.data(), &grey, nullptr), 0);
    BITMAPINFOHEADER deep = r.header;
    deep.biBitCount = 64;
    deep.biCompression = 1001;
    EXPECT_EQ(StretchDIBits(&dc, 0, 0, 8, 8, 0, 0, 1, 1, r.bits.data(), &deep, nullptr), 0);
    EXPECT_EQ(StretchDIBits(&dc, 0, 0, 8, 8, 2, 2, 4, 4, r.bits.data(), &r.header, nullptr), 0);
    EXPECT_EQ(StretchDIBits(&dc, 0, 0, 8, 8, 0, 0, 4, 4, r.bits.data(), &r.header, nullptr), 4);
    EXPECT_EQ(SetDIBitsToDevice(&dc, 0, 0, 4, 4, 9, 9, 0, 4, r.bits.data(), &r.header, nullptr), 0);
    EXPECT_EQ(SetDIBitsToDevice(nullptr, 0, 0, 4, 4, 0, 0, 0, 4, r.bits.data(), &r.header, nullptr), 0);
    EXPECT_EQ(SetStretchBltMode(&dc, HALFTONE), BLACKONWHITE);
    EXPECT_EQ(SetStretchBltMode(&dc, COLORONCOLOR), HALFTONE);
}

TEST(DeviceContext, SectionsAndPalettes)
{
    const RGBQUAD colors[2] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
    BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), 9, -2, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(&h, colors, &bits);
    ASSERT_TRUE(section);
    ASSERT_TRUE(bits);
    static_cast<BYTE*>(bits)[0] = 0x80;
    DIBSECTION ds;
    ASSERT_TRUE(GetDibSection(section, &ds));
    EXPECT_EQ(ds.dsBmih.biSizeImage, 8u);
    RGBQUAD read[4] = {};
    EXPECT_EQ(GetDIBColorTable(section, 1, 4, read), 1u);
    EXPECT_EQ(read[0].rgbRed, 6);
    const QImage image = DibSectionImage(section);
    EXPECT_EQ(image.constBits(), bits); // top-down 1-bit rows are shared
    EXPECT_EQ(image.pixel(0, 0), qRgb(6, 5, 4));
    EXPECT_TRUE(DeleteObject(section));

    BITMAPINFOHEADER huge{sizeof(BITMAPINFOHEADER), 100000, 100000, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    EXPECT_EQ(CreateDIBSection(&huge, nullptr, &bits), nullptr);
    EXPECT_EQ(bits, nullptr);
    BITMAPINFOHEADER lowest = h;
    lowest.biHeight = INT_MIN;
    EXPECT_EQ(CreateDIBSection(&lowest, nullptr, &bits), nullptr);

    std::vector<BYTE> block(sizeof(LOGPALETTE) + 299 * sizeof(PALETTEENTRY));
    auto* log = reinterpret_cast<LOGPALETTE*>(block.data());
    log->palVersion = 0x300;
    log->palNumEntries = 300;
    log->palPalEntry[255] = {9, 8, 7, 0};
    HPALETTE palette = CreatePalette(log);
    EXPECT_EQ(GetPaletteEntryCount(palette), 256u);
    PALETTEENTRY last;
    EXPECT_EQ(GetPaletteEntries(palette, 255, 5, &last), 1u);
    EXPECT_EQ(last.peRed, 9);
    QImage target(1, 1, QImage::Format_RGB32);
    QPainter painter(&target);
    DeviceContext dc(painter);
    EXPECT_EQ(SelectPalette(&dc, palette, FALSE), nullptr);
    EXPECT_EQ(dc.Palette(), palette);
    EXPECT_TRUE(DeleteObject(palette));
    log->palNumEntries = 0;
    EXPECT_EQ(CreatePalette(log), nullptr);
}

// A decoder's packed DIB becomes a section without a copy: the section frees the block.
TEST(DeviceContext, ASectionTakesOverRowsAlreadyWrittenInABlock)
{
    const BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), 3, 2, 1, 8, BI_RGB, 0, 0, 0, 2, 0};
    const std::size_t rows = DibRowBytes(3, 8) * 2;
    auto* block = static_cast<BYTE*>(std::malloc(40 + 8 + rows));
    ASSERT_TRUE(block);
    const RGBQUAD colors[2] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
    std::memcpy(block + 40, colors, sizeof colors);
    BYTE* bits = block + 48;
    std::memset(bits, 1, rows);
    HBITMAP section = CreateDIBSectionOver(&h, colors, block, 48 + rows, bits);
    ASSERT_TRUE(section);
    DIBSECTION ds;
    ASSERT_TRUE(GetDibSection(section, &ds));
    EXPECT_EQ(ds.dsBits, bits);
    EXPECT_EQ(ds.dsBmih.biSizeImage, rows);
    EXPECT_EQ(DibSectionImage(section).pixel(2, 1), qRgb(6, 5, 4));
    EXPECT_TRUE(DeleteObject(section)); // frees the block

    // Rows that do not lie wholly inside the block: refused, and the block stays the caller's.
    auto* small = static_cast<BYTE*>(std::malloc(48 + rows));
    ASSERT_TRUE(small);
    EXPECT_EQ(CreateDIBSectionOver(&h, colors, small, 48 + rows - 1, small + 48), nullptr);
    EXPECT_EQ(CreateDIBSectionOver(&h, colors, small, 48 + rows, small + 49), nullptr);
    EXPECT_EQ(CreateDIBSectionOver(&h, colors, small + 1, 48 + rows - 1, small), nullptr);
    std::free(small);
}

// Sections of a few megabytes come from memory that may have held an earlier section's pixels;
// a new one is black all the same, as the system's sections are.
TEST(DeviceContext, ANewSectionIsZeroedWhateverMemoryItReuses)
{
    const LONG widths[] = {9, 1200, 2000};
    for (const LONG width : widths) {
        SCOPED_TRACE(width);
        const BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), width, 800, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HBITMAP first = CreateDIBSection(&h, nullptr, &bits);
        ASSERT_TRUE(first);
        const std::size_t size = DibRowBytes(width, 24) * 800;
        std::memset(bits, 0xFF, size);
        DeleteObject(first);
        HBITMAP second = CreateDIBSection(&h, nullptr, &bits);
        ASSERT_TRUE(second);
        const auto* bytes = static_cast<const BYTE*>(bits);
        EXPECT_EQ(std::count(bytes, bytes + size, 0), static_cast<std::ptrdiff_t>(size));
        DeleteObject(second);
    }
}

} // namespace
