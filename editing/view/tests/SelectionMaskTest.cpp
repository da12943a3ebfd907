// The selection mask: shapes and polygons replace, add to and subtract from the selection with
// the bounds that only a replace starts afresh, moving drops what leaves the picture, a change
// that cannot get memory leaves the selection whole, and the outline is drawn as dashes of the
// zoomed pixel's length whose pattern moves on after each complete pass.

#include "editing/view/SelectionMask.h"

#include "imaging/Dib.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace selection_mask_test {

namespace {

std::string Text(const RECT& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

// The pixels where the mask and the expectation differ, as text ("" when none).
std::string Differences(const SelectionMask& mask, const std::function<bool(int, int)>& selected)
{
    std::string out;
    for (int y = 0; y < mask.GetHeight(); ++y)
        for (int x = 0; x < mask.GetWidth(); ++x)
            if (mask.Contains(x, y) != selected(x, y) && out.size() < 200)
                out += "(" + std::to_string(x) + "," + std::to_string(y) + ") ";
    return out;
}

bool InRect(int x, int y, const RECT& r)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

struct Shape {
    RECT rect;
    int mode;
    int shape;
};

struct ShapeCase {
    const char* name;
    std::vector<Shape> shapes;
    bool resetToAddFirst; // Reset(1) before the last shape: runs gone, mask kept
    RECT bounds;
    std::function<bool(int, int)> selected;
};

constexpr int R = SelectionMask::kRectangle;
constexpr int E = SelectionMask::kEllipse;

TEST(SelectionMask, StartsEmpty)
{
    SelectionMask mask;
    ASSERT_TRUE(mask.Init(40, 30));
    EXPECT_EQ(Text(mask.GetBounds()), Text(RECT{0, 0, 0, 0}));
    EXPECT_EQ(Differences(mask, [](int, int) { return false; }), "");
}

TEST(SelectionMask, ShapesCombineByMode)
{
    const std::vector<ShapeCase> cases = {
        {"rectangle replaces; right and bottom edges outside",
         {{{10, 10, 20, 20}, 0, R}},
         false,
         {10, 10, 20, 20},
         [](int x, int y) {
             return InRect(x, y, {10, 10, 20, 20});
         }},
        {"corners given in any order",
         {{{20, 20, 10, 10}, 0, R}},
         false,
         {10, 10, 20, 20},
         [](int x, int y) {
             return InRect(x, y, {10, 10, 20, 20});
         }},
        {"a replace forgets the earlier selection",
         {{{0, 0, 5, 5}, 0, R}, {{10, 10, 20, 20}, 0, R}},
         false,
         {10, 10, 20, 20},
         [](int x, int y) {
             return InRect(x, y, {10, 10, 20, 20});
         }},
        {"add widens the bounds by the shape as it is",
         {{{10, 10, 20, 20}, 0, R}, {{30, 5, 40, 15}, 1, R}},
         false,
         {10, 5, 40, 20},
         [](int x, int y) {
             return InRect(x, y, {10, 10, 20, 20}) || InRect(x, y, {30, 5, 40, 15});
         }},
        {"add with nothing traced acts as a replace",
         {{{0, 0, 5, 5}, 0, R}, {{10, 10, 20, 20}, 1, R}},
         true,
         {10, 10, 20, 20},
         [](int x, int y) {
             return InRect(x, y, {10, 10, 20, 20});
         }},
        {"subtracting a part keeps the bounds",
         {{{10, 10, 20, 20}, 0, R}, {{10, 10, 15, 20}, 2, R}},
         false,
         {10, 10, 20, 20},
         [](int x, int y) {
             return InRect(x, y, {15, 10, 20, 20});
         }},
        {"subtracting everything leaves nothing",
         {{{10, 10, 20, 20}, 0, R}, {{0, 0, 50, 40}, 2, R}},
         false,
         {0, 0, 0, 0},
         [](int, int) { return false; }},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        SelectionMask mask;
        ASSERT_TRUE(mask.Init(50, 40));
        for (std::size_t i = 0; i < c.shapes.size(); ++i) {
            if (c.resetToAddFirst && i + 1 == c.shapes.size())
                mask.Reset(SelectionMask::kAdd);
            const Shape& s = c.shapes[i];
            ASSERT_TRUE(mask.ApplyShape(s.rect.left, s.rect.top, s.rect.right, s.rect.bottom, s.mode, s.shape));
        }
        EXPECT_EQ(Text(mask.GetBounds()), Text(c.bounds));
        EXPECT_EQ(Differences(mask, c.selected), "");
    }
}

// Which rim pixels an ellipse takes is the painter's choice; its middle, its extreme points and
// the corners of its rectangle are not.
TEST(SelectionMask, EllipsesFillTheirRectangle)
{
    struct Case {
        RECT rect;
        RECT bounds;
        std::vector<POINT> in, out;
    };
    const std::vector<Case> cases = {
        {{10, 10, 31, 21},
         {10, 10, 31, 21},
         {{20, 15}, {10, 15}, {30, 15}, {20, 10}, {20, 20}},
         {{10, 10}, {30, 10}, {10, 20}, {30, 20}, {31, 15}, {20, 21}}},
        // Over the picture's corner: bounded by the picture, and what lies inside it is traced.
        {{-10, -10, 20, 20}, {0, 0, 20, 20}, {{0, 0}, {19, 5}, {5, 19}}, {{19, 19}, {20, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Text(c.rect));
        SelectionMask mask;
        ASSERT_TRUE(mask.Init(50, 40));
        ASSERT_TRUE(mask.ApplyShape(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom, 0, E));
        EXPECT_EQ(Text(mask.GetBounds()), Text(c.bounds));
        for (POINT p : c.in)
            EXPECT_TRUE(mask.Contains(p.x, p.y)) << p.x << "," << p.y;
        for (POINT p : c.out)
            EXPECT_FALSE(mask.Contains(p.x, p.y)) << p.x << "," << p.y;
    }
}

TEST(SelectionMask, RunsOutlineTheSelection)
{
    SelectionMask mask;
    ASSERT_TRUE(mask.Init(50, 40));
    ASSERT_TRUE(mask.ApplyShape(10, 10, 20, 13, 0, R));
    std::vector<std::string> rows, columns;
    for (const RECT& r : mask.GetRowRuns())
        rows.push_back(Text(r));
    for (const RECT& r : mask.GetColumnRuns())
        columns.push_back(Text(r));
    EXPECT_EQ(rows, (std::vector<std::string>{"(10, 10, 20, 10)", "(10, 11, 20, 11)", "(10, 12, 20, 12)"}));
    ASSERT_EQ(columns.size(), 10u);
    EXPECT_EQ(columns.front(), "(10, 10, 10, 13)");
    EXPECT_EQ(columns.back(), "(19, 10, 19, 13)");
}

TEST(SelectionMask, FreehandPolygonsByMode)
{
    SelectionMask mask;
    ASSERT_TRUE(mask.Init(50, 40));
    mask.Reset(SelectionMask::kReplace);
    for (POINT p : {POINT{10, 10}, POINT{30, 10}, POINT{30, 30}, POINT{10, 30}})
        ASSERT_TRUE(mask.AddPolygonPoint(p.x, p.y));
    ASSERT_TRUE(mask.ApplyPolygon());
    // The outline is part of the polygon, so its last column and row are selected.
    EXPECT_EQ(Text(mask.GetBounds()), Text(RECT{10, 10, 31, 31}));
    EXPECT_EQ(Differences(mask, [](int x, int y) { return InRect(x, y, {10, 10, 31, 31}); }), "");

    mask.Reset(SelectionMask::kSubtract);
    for (POINT p : {POINT{20, 10}, POINT{30, 10}, POINT{30, 30}, POINT{20, 30}})
        ASSERT_TRUE(mask.AddPolygonPoint(p.x, p.y));
    ASSERT_TRUE(mask.ApplyPolygon());
    EXPECT_EQ(Text(mask.GetBounds()), Text(RECT{10, 10, 31, 31}));
    EXPECT_EQ(Differences(mask, [](int x, int y) { return InRect(x, y, {10, 10, 20, 31}); }), "");
}

TEST(SelectionMask, ContainsOnlyInsideThePicture)
{
    SelectionMask mask;
    ASSERT_TRUE(mask.Init(20, 10));
    ASSERT_TRUE(mask.ApplyShape(0, 0, 20, 10, 0, R));
    EXPECT_TRUE(mask.Contains(0, 0));
    EXPECT_TRUE(mask.Contains(19, 9));
    for (POINT p : {POINT{20, 0}, POINT{-1, 0}, POINT{0, 10}, POINT{0, -1}})
        EXPECT_FALSE(mask.Contains(p.x, p.y)) << p.x << "," << p.y;
}

TEST(SelectionMask, OffsetDropsWhatLeavesThePicture)
{
    struct Case {
        POINT by;
        RECT bounds;
        RECT selected;
    };
    for (const Case& c :
         {Case{{-5, 0}, {0, 10, 15, 20}, {0, 10, 15, 20}}, Case{{5, 3}, {7, 13, 25, 23}, {7, 13, 25, 23}},
          Case{{40, 0}, {42, 10, 50, 20}, {42, 10, 50, 20}}}) {
        SCOPED_TRACE(Text(RECT{c.by.x, c.by.y, 0, 0}));
        SelectionMask mask;
        ASSERT_TRUE(mask.Init(50, 40));
        ASSERT_TRUE(mask.ApplyShape(2, 10, 20, 20, 0, R));
        ASSERT_TRUE(mask.Offset(c.by.x, c.by.y));
        EXPECT_EQ(Text(mask.GetBounds()), Text(c.bounds));
        EXPECT_EQ(Differences(mask, [&](int x, int y) { return InRect(x, y, c.selected); }), "");
    }
}

TEST(SelectionMask, CopyFromTakesMaskRunsAndBoundsButNotPoints)
{
    SelectionMask source;
    ASSERT_TRUE(source.Init(30, 20));
    ASSERT_TRUE(source.ApplyShape(5, 5, 10, 10, 0, R));
    source.Reset(SelectionMask::kAdd);
    ASSERT_TRUE(source.ApplyShape(5, 5, 10, 10, 0, R));
    ASSERT_TRUE(source.AddPolygonPoint(1, 1));
    SelectionMask copy;
    ASSERT_TRUE(copy.Init(4, 4));
    ASSERT_TRUE(copy.CopyFrom(source));
    EXPECT_EQ(copy.GetWidth(), 30);
    EXPECT_EQ(Text(copy.GetBounds()), Text(source.GetBounds()));
    EXPECT_EQ(copy.GetRowRuns().Count(), source.GetRowRuns().Count());
    EXPECT_EQ(copy.GetPointCount(), 0);
    EXPECT_EQ(Differences(copy, [&](int x, int y) { return source.Contains(x, y); }), "");
}

TEST(SelectionMask, CopyShiftedPastesOntoACopyOfTheBase)
{
    SelectionMask a, b;
    ASSERT_TRUE(a.Init(10, 10));
    ASSERT_TRUE(a.ApplyShape(0, 0, 10, 2, 0, R));
    ASSERT_TRUE(b.Init(4, 4));
    ASSERT_TRUE(b.ApplyShape(0, 0, 4, 4, 0, R));
    Dib* shifted = SelectionMask::CopyShifted(a.GetMask(), b.GetMask(), POINT{8, 5});
    ASSERT_NE(shifted, nullptr);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool expected = y < 2 || InRect(x, y, {8, 5, 10, 9});
            EXPECT_EQ(*DibPixelByte(*shifted, x, y) != 0, expected) << x << "," << y;
        }
    DeleteDib(shifted);
}

// Memory running short halfway through a change must not leave half a selection.
class SelectionMaskShortOfMemory : public ::testing::Test {
protected:
    void TearDown() override { growable::SetAllocationLimitForTesting(0); }
};

TEST_F(SelectionMaskShortOfMemory, ATraceThatCannotGrowLeavesTheSelection)
{
    SelectionMask mask;
    ASSERT_TRUE(mask.Init(50, 700));
    ASSERT_TRUE(mask.ApplyShape(0, 0, 10, 10, 0, R));
    // Room for the first 500 runs of each list, not for more.
    growable::SetAllocationLimitForTesting(SelectionMask::kInitialCapacity * sizeof(RECT));
    for (int mode : {0, 1}) {
        EXPECT_FALSE(mask.ApplyShape(0, 0, 40, 600, mode, R));
        EXPECT_EQ(Text(mask.GetBounds()), Text(RECT{0, 0, 10, 10}));
        EXPECT_EQ(mask.GetRowRuns().Count(), 10);
        EXPECT_EQ(Differences(mask, [](int x, int y) { return InRect(x, y, {0, 0, 10, 10}); }), "");
    }
    growable::SetAllocationLimitForTesting(0);
    ASSERT_TRUE(mask.ApplyShape(0, 0, 40, 600, 1, R));
    EXPECT_EQ(Text(mask.GetBounds()), Text(RECT{0, 0, 40, 600}));
    EXPECT_EQ(mask.GetRowRuns().Count(), 600);
}

TEST_F(SelectionMaskShortOfMemory, APointThatCannotBeKeptChangesNothing)
{
    SelectionMask mask;
    ASSERT_TRUE(mask.Init(600, 10));
    growable::SetAllocationLimitForTesting(SelectionMask::kInitialCapacity * sizeof(POINT));
    for (int i = 0; i < SelectionMask::kInitialCapacity; ++i)
        ASSERT_TRUE(mask.AddPolygonPoint(i, 1));
    EXPECT_FALSE(mask.AddPolygonPoint(599, 9));
    EXPECT_EQ(mask.GetPointCount(), SelectionMask::kInitialCapacity);
    growable::SetAllocationLimitForTesting(0);
    ASSERT_TRUE(mask.AddPolygonPoint(599, 9));
}

TEST(GrowableList, GrowthIsCheckedIn64Bits)
{
    struct Case {
        int capacity, step;
        std::size_t itemSize;
        int next;
    };
    for (const Case& c :
         {Case{500, 0, 16, 1000}, Case{0, 0, 16, 1}, Case{32, 64, 8, 96}, Case{INT_MAX / 2 + 1, 0, 1, INT_MAX},
          Case{INT_MAX - 10, 64, 1, INT_MAX}, Case{INT_MAX, 0, 1, 0}, Case{INT_MAX, 64, 1, 0}}) {
        EXPECT_EQ(growable::NextCapacity(c.capacity, c.step, c.itemSize), c.next) << c.capacity << " step " << c.step;
    }
}

// ---- Marching ants ---------------------------------------------------------------------------

const QRgb kGrey = qRgb(128, 128, 128);

QImage AntsAfter(SelectionMask& mask, int calls, int num, int den)
{
    QImage image(60, 60, QImage::Format_RGB32);
    for (int i = 0; i < calls; ++i) {
        image.fill(kGrey);
        QPainter painter(&image);
        DeviceContext dc(painter);
        mask.DrawMarchingAnts(&dc, num, den, 0, 0);
    }
    return image;
}

QRgb Expected(int i, int phase, int x, int y)
{
    return ((i + phase + x + y) & 4) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
}

TEST(SelectionMask, MarchingAntsDashTheOutlineAtTheZoom)
{
    SelectionMask mask;
    ASSERT_TRUE(mask.Init(20, 20));
    ASSERT_TRUE(mask.ApplyShape(5, 5, 10, 10, 0, R));
    const QImage image = AntsAfter(mask, 1, 3, 1);
    // Row run y = 7: dashes of 3 pixels down from (15, 21) and (30, 21).
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(image.pixel(15, 21 + i), Expected(i, 0, 15, 21)) << i;
        EXPECT_EQ(image.pixel(30, 21 + i), Expected(i, 0, 30, 21)) << i;
    }
    // Column run x = 6: dashes of 3 pixels right from (18, 15) and (18, 30).
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(image.pixel(18 + i, 30), Expected(i, 0, 18, 30)) << i;
    // Nothing inside or outside the outline.
    EXPECT_EQ(image.pixel(22, 22), kGrey);
    EXPECT_EQ(image.pixel(45, 45), kGrey);
}

TEST(SelectionMask, MarchingAntsMoveOnAfterACompletePassAnd26Calls)
{
    SelectionMask mask;
    ASSERT_TRUE(mask.Init(20, 20));
    ASSERT_TRUE(mask.ApplyShape(5, 5, 10, 10, 0, R));
    AntsAfter(mask, 25, 4, 1);
    EXPECT_EQ(mask.GetPhase(), 0);
    const QImage image = AntsAfter(mask, 1, 4, 1);
    EXPECT_EQ(mask.GetPhase(), 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(image.pixel(20, 28 + i), Expected(i, 1, 20, 28)) << i;
}

// A long outline goes out 200 runs at a time; the pattern waits until all of it was drawn.
TEST(SelectionMask, MarchingAntsWaitForTheWholeOutline)
{
    SelectionMask mask;
    ASSERT_TRUE(mask.Init(10, 6000));
    ASSERT_TRUE(mask.ApplyShape(0, 0, 10, 6000, 0, R));
    AntsAfter(mask, 30, 1, 1);
    EXPECT_EQ(mask.GetPhase(), 0);
    AntsAfter(mask, 1, 1, 1);
    EXPECT_EQ(mask.GetPhase(), 1);
}

// A 24-bit picture of two colours: a grey ground with a black ring (columns 5..14 of rows 5..14,
// hollow inside) and a separate black square at (20..24, 2..6).
struct TwoColours {
    TwoColours()
    {
        picture = NewDib(30, 20, 24);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x) {
                const bool ring = InRect(x, y, RECT{5, 5, 15, 15}) && !InRect(x, y, RECT{7, 7, 13, 13});
                const bool square = InRect(x, y, RECT{20, 2, 25, 7});
                picture->SetPixel24(x, y, ring || square ? 0x000000 : 0x808080);
            }
    }
    ~TwoColours() { DeleteDib(picture); }
    const BYTE* At(int x, int y) const { return picture->Row(y) + 3 * x; }
    Dib* picture;
};

TEST(SelectionGrow, ConnectedAreasAndColourRanges)
{
    TwoColours two;
    SelectionMask mask;
    ASSERT_TRUE(mask.Init(30, 20));
    // The ring alone: the square is not connected to it.
    ASSERT_TRUE(mask.GrowFrom(two.picture, 5, 5, two.At(5, 5), 1, FALSE));
    auto ring = [](int x, int y) { return InRect(x, y, RECT{5, 5, 15, 15}) && !InRect(x, y, RECT{7, 7, 13, 13}); };
    EXPECT_EQ(Differences(mask, ring), "");
    EXPECT_EQ(Text(mask.GetBounds()), Text(RECT{5, 5, 15, 15}));
    // Adding the square keeps the ring; without add it replaces it.
    ASSERT_TRUE(mask.GrowFrom(two.picture, 22, 3, two.At(22, 3), 1, TRUE));
    EXPECT_TRUE(mask.Contains(5, 5));
    EXPECT_TRUE(mask.Contains(24, 6));
    ASSERT_TRUE(mask.GrowFrom(two.picture, 22, 3, two.At(22, 3), 1, FALSE));
    EXPECT_FALSE(mask.Contains(5, 5));
    // Outside the picture nothing happens.
    EXPECT_FALSE(mask.GrowFrom(two.picture, 30, 3, two.At(22, 3), 1, FALSE));
    EXPECT_TRUE(mask.Contains(22, 3));

    // Every black pixel, connected or not; a threshold that reaches grey takes everything.
    SelectionMask range;
    ASSERT_TRUE(range.Init(30, 20));
    ASSERT_TRUE(range.SelectColorRange(two.picture, 0x101010, 20));
    EXPECT_EQ(Differences(range, [&](int x, int y) { return ring(x, y) || InRect(x, y, RECT{20, 2, 25, 7}); }), "");
    ASSERT_TRUE(range.SelectColorRange(two.picture, 0x707070, 20));
    EXPECT_TRUE(range.Contains(0, 0));
}

} // namespace

} // namespace selection_mask_test
