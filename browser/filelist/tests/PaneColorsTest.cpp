// The pane colours: the blend's truncation, the classic branch that this desktop takes, and
// the frame helper's pixels.

#include "browser/filelist/PaneColors.h"
#include "imaging/Dib.h"
#include "platform/ui/SystemLook.h"
#include "platform/ui/TestHarness.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

TEST(PaneColors, BlendTruncatesEachChannel)
{
    struct Case {
        COLORREF a, b;
        double w;
        COLORREF expected;
    };
    const Case cases[] = {
        {RGB(255, 255, 255), RGB(0, 0, 0), 0.5, RGB(127, 127, 127)},
        {RGB(10, 20, 30), RGB(200, 100, 0), 1.0, RGB(10, 20, 30)},
        {RGB(10, 20, 30), RGB(200, 100, 0), 0.0, RGB(200, 100, 0)},
        {RGB(100, 0, 200), RGB(0, 100, 0), 0.5, RGB(50, 50, 100)},
        {RGB(101, 0, 0), RGB(0, 0, 0), 0.5, RGB(50, 0, 0)},
        {0xFF000000 | RGB(1, 2, 3), RGB(1, 2, 3), 0.5, RGB(1, 2, 3)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Dib::BlendColor(c.a, c.b, c.w), c.expected) << std::hex << c.a << " " << c.b << " " << c.w;
}

TEST(PaneColors, ClassicBranchWithoutVisualStyles)
{
    uitest::TestApplication();
    EXPECT_FALSE(AreVisualStylesActive());
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT), window = GetSysColor(COLOR_WINDOW);
    EXPECT_EQ(GetFocusedSelectionColor(RGB(1, 2, 3)), highlight);
    EXPECT_EQ(GetPaneBackgroundColor(), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(GetTabAreaColor(), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(GetHotLightColor(), GetSysColor(COLOR_BTNTEXT));
    EXPECT_EQ(GetSelectionTintColor(), Dib::BlendColor(highlight, window, 0.4));
    EXPECT_EQ(GetSeparatorColor(), Dib::BlendColor(GetSysColor(COLOR_GRAYTEXT), 0, 0.8));
    EXPECT_EQ(GetUnfocusedSelectionColor(RGB(9, 9, 9)), Dib::BlendColor(highlight, RGB(9, 9, 9), 0.4));
    EXPECT_EQ(GetHighlightColor(), highlight);
    EXPECT_EQ(GetHighlightTextColor(), GetSysColor(COLOR_HIGHLIGHTTEXT));
    EXPECT_EQ(GetHotTopColor(), 0x008CD5FFu);
    EXPECT_EQ(GetHotBottomColor(), 0x0055ADFFu);
    EXPECT_EQ(GetHotItemFillColor(), 0x00C2EEFFu);
    EXPECT_EQ(GetHeaderHotTopColor(), 0x00E3FCFEu);
    EXPECT_EQ(GetHeaderHotBottomColor(), 0x0094DBFDu);
    EXPECT_EQ(GetSelectionFrameColor(), 0x00C56A31u);
}

TEST(PaneColors, FrameDrawsOnePixelInsideTheRectangle)
{
    uitest::TestApplication();
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        DeviceContext dc(painter);
        FrameRectHdc(&dc, RECT{2, 2, 8, 7}, RGB(255, 0, 0));
        FillSolidRectHdc(&dc, RECT{4, 4, 5, 5}, RGB(0, 0, 255));
    }
    auto at = [&](int x, int y) { return image.pixel(x, y) & 0xFFFFFF; };
    for (int x = 2; x < 8; ++x) {
        EXPECT_EQ(at(x, 2), 0xFF0000u) << x;
        EXPECT_EQ(at(x, 6), 0xFF0000u) << x;
    }
    for (int y = 2; y < 7; ++y) {
        EXPECT_EQ(at(2, y), 0xFF0000u) << y;
        EXPECT_EQ(at(7, y), 0xFF0000u) << y;
    }
    EXPECT_EQ(at(3, 3), 0xFFFFFFu);
    EXPECT_EQ(at(8, 2), 0xFFFFFFu);
    EXPECT_EQ(at(2, 7), 0xFFFFFFu);
    EXPECT_EQ(at(4, 4), 0x0000FFu);
}

} // namespace
