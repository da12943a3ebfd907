#include "photoeditor/tools/ShapeTools.h"

#include "imaging/Operations.h"
#include "photoeditor/tests/FakeToolHost.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<BYTE> BitsOf(const Dib* dib)
{
    return std::vector<BYTE>(dib->bits, dib->bits + dib->GetImageSize());
}

class ShapeToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.SetPicture(NewDib(100, 80, 24));
        FillDib24(host.picture, 0xFFFFFF);
        host.foreground = 0x000000;
        host.background = RGB(255, 0, 0);
        host.settings.LineWidth = 1;
    }
    void Drag(CDrawingTool& tool, QPoint from, QPoint to, UINT flags = kToolLButton)
    {
        tool.OnButtonDown(from.x(), from.y(), flags);
        tool.OnMouseMove((from.x() + to.x()) / 2, (from.y() + to.y()) / 2, flags);
        tool.OnMouseMove(to.x(), to.y(), flags);
        tool.OnButtonUp(to.x(), to.y(), flags);
    }
    bool Black(int x, int y) const { return host.picture->GetPixel(x, y) == 0; }

    FakeToolHost host;
};

TEST_F(ShapeToolsTest, ShiftHoldsALineLevelAndItReachesOnePastThePointer)
{
    auto tool = CreateDrawingTool(kToolLine, host);
    Drag(*tool, QPoint(10, 10), QPoint(50, 20), kToolLButton | kToolShift);
    EXPECT_TRUE(Black(10, 10));
    EXPECT_TRUE(Black(51, 10));
    EXPECT_FALSE(Black(52, 10));
    EXPECT_FALSE(Black(50, 20));
    ASSERT_EQ(host.commits.size(), 1u);
    EXPECT_EQ(host.commits[0].description, "693");
    EXPECT_EQ(host.commits[0].rect.right, 51 + 1);
}

TEST_F(ShapeToolsTest, ArrowsGrowTheUndoArea)
{
    host.settings.LineWidth = 5;
    host.settings.LineEndStyle = 3;
    auto tool = CreateDrawingTool(kToolLine, host);
    Drag(*tool, QPoint(30, 40), QPoint(70, 40));
    const RECT r = host.commits.back().rect;
    EXPECT_EQ(r.left, 30 - 45);
    EXPECT_EQ(r.right, 71 + 45);
    // The barbs point back from the end: up and down to the left of it.
    EXPECT_TRUE(Black(71 - 10, 40 - 10));
    EXPECT_TRUE(Black(71 - 10, 40 + 10));
    EXPECT_FALSE(Black(71 + 10, 40 - 10));
}

TEST_F(ShapeToolsTest, RubberBandsLeaveNoTrace)
{
    const std::vector<BYTE> before = BitsOf(host.picture);
    for (int kind : {kToolLine, kToolRectangle, kToolEllipse}) {
        auto tool = CreateDrawingTool(kind, host);
        tool->OnButtonDown(10, 10, kToolLButton);
        tool->OnMouseMove(40, 30, kToolLButton);
        tool->OnMouseMove(60, 50, kToolLButton);
        tool->OnMouseMove(20, 70, kToolLButton);
        tool.reset(); // abandoned: nothing is committed and the canvas has the picture back
        EXPECT_EQ(host.canvas, host.picture) << kind;
    }
    EXPECT_TRUE(host.commits.empty());
    EXPECT_EQ(BitsOf(host.picture), before);
}

TEST_F(ShapeToolsTest, RoundedCornersOfFiftyDrawAnEllipse)
{
    host.settings.RoundedCorners = 50;
    host.settings.Filled = 0;
    auto rectangle = CreateDrawingTool(kToolRectangle, host);
    Drag(*rectangle, QPoint(10, 10), QPoint(50, 40));
    EXPECT_FALSE(Black(10, 10)); // the corner is not drawn
    EXPECT_TRUE(Black(30, 10));  // the middle of the top edge is
    EXPECT_FALSE(Black(30, 25)); // unfilled: the inside stays
    EXPECT_EQ(host.commits.back().description, "701");

    host.settings.RoundedCorners = 0;
    host.settings.Filled = 1;
    Drag(*rectangle, QPoint(60, 10), QPoint(80, 30));
    EXPECT_TRUE(Black(60, 10));
    EXPECT_EQ(host.picture->GetPixel(70, 20), 0xFF0000u); // the background colour inside
}

TEST_F(ShapeToolsTest, ShiftMakesASquareThatKeepsTheStartCorner)
{
    host.settings.Filled = 0;
    auto rectangle = CreateDrawingTool(kToolRectangle, host);
    Drag(*rectangle, QPoint(60, 60), QPoint(20, 40), kToolLButton | kToolShift);
    // 40 wide and 20 high becomes 20 by 20, from the start up and to the left.
    EXPECT_TRUE(Black(60, 60));
    EXPECT_TRUE(Black(40, 40));
    EXPECT_FALSE(Black(30, 40));
}

TEST_F(ShapeToolsTest, APolygonClosesNearItsFirstVertex)
{
    host.settings.Filled = 0;
    auto polygon = CreateDrawingTool(kToolPolygon, host);
    polygon->OnButtonDown(10, 10, kToolLButton);
    polygon->OnButtonUp(10, 10, kToolLButton);
    for (QPoint p : {QPoint(60, 10), QPoint(60, 60), QPoint(12, 12)}) {
        polygon->OnMouseMove(p.x(), p.y(), 0);
        polygon->OnButtonDown(p.x(), p.y(), kToolLButton);
        polygon->OnButtonUp(p.x(), p.y(), kToolLButton);
    }
    ASSERT_EQ(host.commits.size(), 1u);
    EXPECT_EQ(host.commits[0].description, "815");
    EXPECT_TRUE(Black(35, 10)); // first edge
    EXPECT_TRUE(Black(60, 35)); // second
    EXPECT_TRUE(Black(11, 11)); // back to the first vertex
    EXPECT_TRUE(Black(10, 10));
    EXPECT_FALSE(Black(45, 25)); // the inside
}

TEST_F(ShapeToolsTest, ABezierWithOneControlPointNeedsTwoGestures)
{
    host.settings.ControlPoints = 1;
    host.settings.LineWidth = 3;
    auto bezier = CreateDrawingTool(kToolBezier, host);
    Drag(*bezier, QPoint(10, 50), QPoint(90, 50));
    EXPECT_TRUE(host.commits.empty());
    Drag(*bezier, QPoint(50, 50), QPoint(50, 10));
    ASSERT_EQ(host.commits.size(), 1u);
    EXPECT_EQ(host.commits[0].description, "816");
    // The curve bends toward the control point: its middle is at y 20 (a quarter of the way
    // from 50 to the control point counts three times).
    EXPECT_FALSE(Black(50, 50));
    EXPECT_TRUE(Black(50, 20) || Black(50, 19) || Black(50, 21));
}

TEST_F(ShapeToolsTest, PaletteShapesIgnoreOpacity)
{
    RGBQUAD table[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    host.SetPicture(NewDib(40, 40, 8, 2, table));
    std::fill(host.picture->bits, host.picture->bits + host.picture->GetImageSize(), BYTE{1});
    host.settings.Opacity = 10;
    auto line = CreateDrawingTool(kToolLine, host);
    Drag(*line, QPoint(5, 5), QPoint(30, 5));
    EXPECT_EQ(host.picture->Row(5)[20], 0);
}

} // namespace
