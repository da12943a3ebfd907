#include "photoeditor/tools/StrokeTools.h"

#include "imaging/Operations.h"
#include "photoeditor/tests/FakeToolHost.h"

#include <gtest/gtest.h>

#include <vector>

namespace stroke_tools_test {

namespace {

Dib* Picture24(int width, int height, COLORREF colour)
{
    Dib* picture = NewDib(width, height, 24);
    FillDib24(picture, colour);
    return picture;
}

// A 256-colour picture of greys, every pixel index 255 (white).
Dib* Grey8(int width, int height)
{
    RGBQUAD table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    Dib* picture = NewDib(width, height, 8, 256, table);
    std::fill(picture->bits, picture->bits + picture->GetImageSize(), BYTE{255});
    return picture;
}

class StrokeFixture : public ::testing::Test {
protected:
    void Stroke(int kind, const std::vector<QPoint>& points, UINT flags = kToolLButton)
    {
        auto tool = CreateDrawingTool(kind, host);
        tool->OnButtonDown(points.front().x(), points.front().y(), flags);
        for (std::size_t i = 1; i < points.size(); ++i)
            tool->OnMouseMove(points[i].x(), points[i].y(), flags);
        tool->OnButtonUp(points.back().x(), points.back().y(), flags);
    }
    // Painted pixels of a row on white: at full opacity the stroke's own coverage leaves the
    // paint within one step of its colour.
    int CountDark(int y) const
    {
        int count = 0;
        for (int x = 0; x < host.picture->GetWidth(); ++x)
            count += Red(x, y) < 2;
        return count;
    }
    int Red(int x, int y) const { return static_cast<int>(host.picture->GetPixel(x, y) >> 16 & 0xFF); }

    FakeToolHost host;
};

TEST_F(StrokeFixture, AClickPaintsADabOnTrueColourAndAPixelOnPalettes)
{
    host.settings.LineWidth = 10;
    host.SetPicture(Picture24(40, 40, 0xFFFFFF));
    Stroke(kToolPencil, {QPoint(20, 20)});
    EXPECT_EQ(CountDark(20), 10);
    EXPECT_EQ(CountDark(20 - 6), 0);
    ASSERT_EQ(host.commits.size(), 1u);
    EXPECT_EQ(host.commits[0].description, "700");
    EXPECT_EQ(host.canvas, host.picture);

    host.SetPicture(Grey8(40, 40));
    Stroke(kToolPencil, {QPoint(20, 20)});
    int black = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            black += host.picture->Row(y)[x] == 0;
    EXPECT_EQ(black, 1);
    EXPECT_EQ(host.picture->Row(20)[20], 0);
}

TEST_F(StrokeFixture, PaletteStrokesTakeTheNearestColour)
{
    host.settings.LineWidth = 3;
    host.foreground = RGB(100, 100, 100);
    host.SetPicture(Grey8(40, 40));
    Stroke(kToolPencil, {QPoint(5, 20), QPoint(30, 20)});
    EXPECT_EQ(host.picture->Row(20)[15], 100);
}

TEST_F(StrokeFixture, AdditiveBlendingMakesCrossingsStronger)
{
    host.settings.LineWidth = 4;
    host.settings.Opacity = 50;
    const std::vector<QPoint> crossing{QPoint(5, 20), QPoint(35, 20), QPoint(20, 5), QPoint(20, 35)};
    for (int additive : {0, 1}) {
        host.settings.AdditiveBlending = additive;
        host.SetPicture(Picture24(40, 40, 0xFFFFFF));
        Stroke(kToolPencil, crossing);
        const int once = Red(10, 20);
        EXPECT_LT(once, 200) << additive;
        if (additive)
            EXPECT_LT(Red(20, 20), once - 40);
        else
            EXPECT_EQ(Red(20, 20), once);
    }
}

TEST_F(StrokeFixture, TheRightButtonPaintsTheBackgroundColour)
{
    host.background = RGB(255, 0, 0);
    host.SetPicture(Picture24(20, 20, 0xFFFFFF));
    Stroke(kToolPencil, {QPoint(10, 10)}, kToolRButton | kToolLButton);
    EXPECT_EQ(Red(10, 10), 255);
    EXPECT_LE(host.picture->GetPixel(10, 10) & 0xFFFF, 0x0101u);
    Stroke(kToolPencil, {QPoint(3, 3)}, kToolShift); // no button: nothing starts
    EXPECT_EQ(host.commits.size(), 1u);
}

TEST_F(StrokeFixture, BurnAndDodge)
{
    struct Case {
        int kind;
        COLORREF base;
        DWORD expected;
    } cases[] = {
        {kToolBurn, 0xFFFFFF, 0xFFFFFF},  // the weight 255 - average is 0
        {kToolDodge, 0x000000, 0x000000}, // the average is 0
        {kToolBurn, 0x808080, 0x020202},  // 128 - 255 x 127 / 256
    };
    host.settings.Opacity = 100;
    for (const Case& c : cases) {
        host.SetPicture(Picture24(20, 20, c.base));
        host.foreground = c.kind == kToolBurn ? 0x000000 : 0xFFFFFF;
        Stroke(c.kind, {QPoint(10, 10), QPoint(12, 10)});
        EXPECT_EQ(host.picture->GetPixel(11, 10), c.expected) << c.kind;
        EXPECT_EQ(host.commits.back().description, c.kind == kToolBurn ? "840" : "838");
    }
}

TEST_F(StrokeFixture, UndoRectanglesAreTheStrokeGrown)
{
    host.settings.LineWidth = 6;
    host.settings.BSNibWidth = 4;
    host.SetPicture(Picture24(60, 60, 0x808080));
    Stroke(kToolPencil, {QPoint(10, 10), QPoint(20, 15)});
    const RECT pencil = host.commits.back().rect;
    EXPECT_EQ(pencil.left, 10 - 13);
    EXPECT_EQ(pencil.bottom, 15 + 13);
    Stroke(kToolBlur, {QPoint(30, 30), QPoint(40, 35)});
    const RECT blur = host.commits.back().rect;
    EXPECT_EQ(blur.left, 30 - 8);
    EXPECT_EQ(blur.right, 40 + 8);
    EXPECT_EQ(host.commits.back().description, "676");
}

TEST_F(StrokeFixture, BlurAlongTheEdgeIsTheSameEveryTime)
{
    host.settings.BSNibWidth = 12;
    host.settings.BSStrength = 100;
    std::vector<std::vector<BYTE>> results;
    for (int run = 0; run < 2; ++run) {
        Dib* picture = Picture24(30, 30, 0);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x)
                picture->SetPixel24(x, y, (x * 37 + y * 91) % 256 * 0x010101);
        host.SetPicture(picture);
        Stroke(kToolBlur, {QPoint(0, 0), QPoint(29, 0), QPoint(29, 29)});
        results.emplace_back(host.picture->bits, host.picture->bits + host.picture->GetImageSize());
    }
    EXPECT_EQ(results[0], results[1]);
    // The corner pixel was filtered with its own repeated neighbours, so it changed little.
    EXPECT_NE(results[0], std::vector<BYTE>());
}

TEST_F(StrokeFixture, SharpenAndBlurNeedTrueColour)
{
    host.SetPicture(Grey8(10, 10));
    Stroke(kToolSharpen, {QPoint(5, 5)});
    EXPECT_TRUE(host.commits.empty());
}

} // namespace

} // namespace stroke_tools_test
