#include "photoeditor/tools/DrawingTool.h"
#include "photoeditor/tools/StrokeTools.h"

#include "imaging/Operations.h"
#include "photoeditor/tests/FakeToolHost.h"

#include <gtest/gtest.h>

namespace {

Dib* Picture24(int width, int height, COLORREF colour)
{
    Dib* picture = NewDib(width, height, 24);
    FillDib24(picture, colour);
    return picture;
}

TEST(ToolKinds, KindsSelectPagesModesAndBrushes)
{
    struct Case {
        int kind;
        int page;
        int cursor;
        BrushWidth brush;
    } cases[] = {
        {kToolHand, 17, 0, BrushWidth::kNone},        {kToolPencil, 0, 3, BrushWidth::kLine},
        {kToolAirbrush, 3, 9, BrushWidth::kAirbrush}, {kToolBlur, 9, 9, BrushWidth::kNib},
        {kToolClone, 11, 3, BrushWidth::kLine},       {kToolZoom, 17, 10, BrushWidth::kNone},
        {kToolBurn, 14, 9, BrushWidth::kLine},        {9, 17, 0, BrushWidth::kNone}, // unused kinds act as the hand
    };
    for (const Case& c : cases) {
        const ToolKindInfo info = GetToolKindInfo(c.kind);
        EXPECT_EQ(info.page, c.page) << c.kind;
        EXPECT_EQ(info.cursor, c.cursor) << c.kind;
        EXPECT_EQ(info.brush, c.brush) << c.kind;
    }
    EXPECT_EQ(ToolCaption(kToolSelect, 8), 539u);
    EXPECT_EQ(ToolCaption(kToolSelect, 3), 702u);
    EXPECT_EQ(ToolCaption(kToolZoom, 0), 0u);
}

TEST(ToolKinds, BrushOutlineOnlyAboveSixteenScreenPixels)
{
    ToolSettings settings;
    settings.LineWidth = 10;
    settings.BSNibWidth = 9;
    EXPECT_TRUE(IsBrushOutlineShown(kToolPencil, settings, 2, 1));
    EXPECT_FALSE(IsBrushOutlineShown(kToolPencil, settings, 1, 1));
    EXPECT_FALSE(IsBrushOutlineShown(kToolBlur, settings, 16, 9)); // 9 x 16 / 9 is not above 16
    EXPECT_FALSE(IsBrushOutlineShown(kToolFill, settings, 8, 1));  // no brush
}

TEST(ToolKinds, PlainToolsForKindsWithoutTheirOwnClass)
{
    FakeToolHost host;
    EXPECT_NE(dynamic_cast<CBurnTool*>(CreateDrawingTool(kToolBurn, host).get()), nullptr);
    const auto zoom = CreateDrawingTool(kToolZoom, host);
    const CDrawingTool& made = *zoom;
    EXPECT_EQ(typeid(made), typeid(CDrawingTool));
    // Burn cannot edit a 256-colour picture: the window falls back to the hand.
    EXPECT_FALSE(CreateDrawingTool(kToolBurn, host)->CanEdit(PF_PALETTE8));
    EXPECT_TRUE(CreateDrawingTool(kToolPencil, host)->CanEdit(PF_PALETTE8));
    EXPECT_FALSE(CreateDrawingTool(kToolPencil, host)->CanBlend(PF_PALETTE8));
}

TEST(ToolInvalidation, FractionalZoomsRepaintTheWholeCanvas)
{
    struct Case {
        int num;
        int den;
        bool whole;
    } cases[] = {{1, 1, false}, {2, 1, false}, {3, 1, false}, {3, 2, true}, {1, 2, true}};
    for (const Case& c : cases) {
        FakeToolHost host;
        host.SetPicture(Picture24(40, 40, 0xFFFFFF));
        host.zoomNum = c.num;
        host.zoomDen = c.den;
        auto tool = CreateDrawingTool(kToolPencil, host);
        tool->OnButtonDown(5, 5, kToolLButton);
        ASSERT_FALSE(host.invalidated.empty());
        EXPECT_EQ(!host.invalidated.back().has_value(), c.whole) << c.num << "/" << c.den;
    }
}

// (x, y) from the top of an 8-bit picture filled with 1 and pasted with a 3 x 2 block of 7.
struct PasteCase {
    int x;
    int y;
    int copied;
};

class PasteDib : public ::testing::TestWithParam<PasteCase> {};

TEST_P(PasteDib, CopiesOnlyTheOverlap)
{
    const PasteCase c = GetParam();
    for (WORD bits : {WORD{4}, WORD{8}, WORD{24}}) {
        Dib* destination = NewDib(5, 4, bits, bits <= 8 ? 16u : 0u);
        Dib* source = NewDib(3, 2, bits, bits <= 8 ? 16u : 0u);
        std::fill(source->bits, source->bits + source->GetImageSize(), BYTE{0x77});
        PasteDibInto(destination, source, c.x, c.y);
        int changed = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) {
                const BYTE* row = destination->Row(y);
                const bool set = bits == 4 ? ((row[x / 2] >> (x % 2 ? 0 : 4)) & 15) == 7 : row[x * bits / 8] == 0x77;
                changed += set;
                const bool inside = x >= c.x && x < c.x + 3 && y >= c.y && y < c.y + 2;
                EXPECT_EQ(set, inside) << bits << " bits at " << x << "," << y;
            }
        EXPECT_EQ(changed, c.copied) << bits;
        DeleteDib(source);
        DeleteDib(destination);
    }
}

INSTANTIATE_TEST_SUITE_P(Positions, PasteDib,
                         ::testing::Values(PasteCase{0, 0, 6}, PasteCase{-1, -1, 2}, PasteCase{4, 3, 1},
                                           PasteCase{5, 0, 0}, PasteCase{0, 4, 0}, PasteCase{-3, 0, 0},
                                           PasteCase{-2, -1, 1}));

TEST(PasteDib, CopyKeepsTheDestination)
{
    Dib* destination = Picture24(4, 4, 0x000000);
    Dib* source = Picture24(2, 2, 0xFFFFFF);
    Dib* copy = PasteDibIntoCopy(destination, source, 1, 1);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetPixel(1, 1), 0xFFFFFFu);
    EXPECT_EQ(destination->GetPixel(1, 1), 0u);
    DeleteDib(copy);
    DeleteDib(source);
    DeleteDib(destination);
}

TEST(DrawingTool, DestroyedMidStrokeShowsThePictureAndCommitsNothing)
{
    FakeToolHost host;
    host.SetPicture(Picture24(30, 30, 0xFFFFFF));
    {
        auto tool = CreateDrawingTool(kToolPencil, host);
        tool->OnButtonDown(5, 5, kToolLButton);
        EXPECT_NE(host.canvas, host.picture);
    }
    EXPECT_EQ(host.canvas, host.picture);
    EXPECT_TRUE(host.commits.empty());
    EXPECT_EQ(host.picture->GetPixel(5, 5), 0xFFFFFFu);
}

TEST(DrawingTool, NoSurfaceNoStroke)
{
    // A picture too large for its working copy: nothing starts, the canvas keeps the picture.
    FakeToolHost host;
    Dib* empty = new Dib;
    host.SetPicture(empty);
    auto tool = CreateDrawingTool(kToolPencil, host);
    tool->OnButtonDown(1, 1, kToolLButton);
    tool->OnButtonUp(1, 1, kToolLButton);
    EXPECT_TRUE(host.commits.empty());
    EXPECT_EQ(host.canvas, nullptr);
}

} // namespace
