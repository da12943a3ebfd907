// The preview window: what it paints without a picture, and where it puts itself over a
// rectangle for pictures smaller and larger than it.

#include "batch/rotate/DibViewWnd.h"

#include "platform/ui/Drawing.h"
#include "platform/ui/SystemLook.h"
#include "platform/ui/TestHarness.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

BITMAPINFOHEADER Header(LONG width, LONG height, WORD bits)
{
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = bits;
    return header;
}

TEST(DibViewWnd, WithoutAPictureItShowsTheButtonFace)
{
    uitest::TestApplication();
    DibViewWnd window;
    window.resize(40, 30);
    const QImage painted = window.grab().toImage();
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(painted.pixelColor(20, 15), QColor(GetRValue(face), GetGValue(face), GetBValue(face)));
}

TEST(DibViewWnd, FitsItselfOverTheRectangle)
{
    uitest::TestApplication();
    QWidget parent;
    parent.resize(400, 400);
    const RECT box{0, 0, 300, 300};
    DibViewWnd window(&parent);
    window.setGeometry(5, 6, 7, 8);
    EXPECT_EQ(window.FitToRect(&box), 0); // no picture yet
    EXPECT_EQ(window.geometry(), QRect(5, 6, 7, 8));

    const struct {
        LONG width, height;
        QRect placed;
    } cases[] = {
        {100, 50, QRect(98, 123, 104, 54)},   // smaller: its own size, centred
        {1000, 500, QRect(-2, -2, 304, 304)}, // larger: squeezed into the rectangle
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const BITMAPINFOHEADER header = Header(c.width, c.height, 24);
        std::vector<BYTE> bits(static_cast<std::size_t>(DibRowBytes(header.biWidth, header.biBitCount)) * c.height);
        EXPECT_EQ(window.SetDib(&header, bits.data()), 1);
        EXPECT_EQ(window.FitToRect(nullptr), 0);
        EXPECT_EQ(window.FitToRect(&box), 1);
        EXPECT_EQ(window.geometry(), c.placed);
    }
}

TEST(DibViewWnd, PackedBlocksSkipTheirColourTables)
{
    uitest::TestApplication();
    const struct {
        WORD bits;
        DWORD colorsUsed;
        std::size_t tableEntries;
    } cases[] = {{8, 0, 256}, {8, 16, 16}, {4, 0, 16}, {24, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        std::vector<BYTE> block(sizeof(BITMAPINFOHEADER) + 4 * 256 + 64);
        BITMAPINFOHEADER header = Header(4, 4, c.bits);
        header.biClrUsed = c.colorsUsed;
        std::memcpy(block.data(), &header, sizeof(header));
        DibViewWnd window;
        EXPECT_EQ(window.SetPackedDib(nullptr), 0);
        EXPECT_EQ(window.SetPackedDib(block.data()), 1);
        EXPECT_EQ(window.Bits(), block.data() + sizeof(BITMAPINFOHEADER) + 4 * c.tableEntries);
    }
}

} // namespace
