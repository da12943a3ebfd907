// The overlay layer: objects stack on a black canvas through their masks, clicks select the
// topmost object the mask lets through, frame handles resize the selected object and turn round
// when it is dragged inside out, moves mark the area they uncover as dirty, and an object list
// that cannot grow leaves the layer as it was.

#include "editing/view/OverlayLayer.h"
#include "editing/view/OverlayTracker.h"
#include "editing/view/tests/FakeOverlayView.h"

#include "platform/ui/SystemLook.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::string Text(const RECT& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

// A client that renders a plain colour at any size; its mask, when it has one, is `coverage`
// over the left `clearColumns` columns and 255 elsewhere.
class SolidContent : public CLayerContent {
public:
    SolidContent(int width, int height, COLORREF colour, int* deletions = nullptr)
        : width_(width), height_(height), colour_(colour), deletions_(deletions)
    {
    }
    ~SolidContent() override
    {
        if (deletions_)
            ++*deletions_;
    }
    void SetSize(int width, int height) override
    {
        width_ = width;
        height_ = height;
        Render();
    }
    void Render() override
    {
        Dib* image = NewDib(width_, height_, 24);
        if (!image)
            return;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                image->SetPixel24(
                    x, y, static_cast<int>(GetBValue(colour_) | GetGValue(colour_) << 8 | GetRValue(colour_) << 16));
        Dib* mask = nullptr;
        if (masked) {
            mask = NewDib(width_, height_, 8);
            for (int y = 0; y < height_; ++y)
                for (int x = 0; x < width_; ++x)
                    mask->Row(y)[x] = x < clearColumns ? coverage : 255;
        }
        SetObjectImages(image, mask);
    }

    bool masked = false;
    int clearColumns = 0;
    BYTE coverage = 0;

private:
    int width_, height_;
    COLORREF colour_;
    int* deletions_;
};

class RecordingHandler : public CLayerHandler {
public:
    void OnObjectDoubleClick(int x, int y) override
    {
        calls.push_back("double " + std::to_string(x) + "," + std::to_string(y));
    }
    void OnBeginMove(const RECT* r) override { calls.push_back("begin move " + Text(*r)); }
    void OnMoving(const RECT* r) override { calls.push_back("moving " + Text(*r)); }
    void OnEndMove(const RECT* r) override { calls.push_back("end move " + Text(*r)); }
    void OnBeginResize(const RECT* r) override { calls.push_back("begin resize " + Text(*r)); }
    void OnResizing(const RECT* r) override { calls.push_back("resizing " + Text(*r)); }
    void OnEndResize(const RECT* r) override { calls.push_back("end resize " + Text(*r)); }

    std::vector<std::string> calls;
};

class OverlayLayerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(layer->CreateCanvas(400, 300)); }
    void TearDown() override { growable::SetAllocationLimitForTesting(0); }

    // An owned solid object at (x, y).
    OverlayObject* Add(int x, int y, int width, int height, COLORREF colour, int flags = 0,
                       CLayerHandler* handler = nullptr)
    {
        OverlayObject* object = layer->AddObject(new SolidContent(width, height, colour), handler, TRUE);
        object->AddFlags(flags);
        object->MoveTo(x, y);
        return object;
    }
    SolidContent& Content(OverlayObject* object) { return *static_cast<SolidContent*>(object->client); }
    void Press(POINT at) { layer->GetTracker()->OnLButtonDown(1, at.x, at.y); }
    void Drag(POINT to) { layer->GetTracker()->OnMouseMove(1, to.x, to.y); }
    void Release(POINT at) { layer->GetTracker()->OnLButtonUp(0, at.x, at.y); }
    DWORD CanvasPixel(int x, int y) const { return layer->GetCanvas()->GetPixel(x, y); }

    FakeOverlayView view;
    RecordingHandler handler; // outlives the layer, as a tool outlives its objects
    std::unique_ptr<OverlayLayer> layer = std::make_unique<OverlayLayer>(&view);
};

constexpr int kBoth = OverlayObject::kResizable | OverlayObject::kMovable;

TEST_F(OverlayLayerTest, TheLayerTakesTheViewAndGivesItBack)
{
    EXPECT_EQ(view.Handler(), layer->GetTracker());
    EXPECT_EQ(view.Owner(), layer.get());
    EXPECT_EQ(view.GetDib(), layer->GetCanvas());
    int deletions = 0;
    layer->AddObject(new SolidContent(10, 10, RGB(1, 2, 3), &deletions), nullptr, TRUE);
    SolidContent borrowed(10, 10, RGB(1, 2, 3), &deletions);
    layer->AddObject(&borrowed, nullptr, FALSE);
    layer.reset();
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(view.Handler(), nullptr);
    EXPECT_EQ(view.Owner(), nullptr);
    EXPECT_EQ(view.GetDib(), nullptr);
}

// Dragging a handle moves its edges; past the opposite edge the handle becomes the one that now
// stands where the pointer is.
TEST_F(OverlayLayerTest, HandlesResizeAndTurnRoundInsideOut)
{
    struct Case {
        int handle;
        std::vector<POINT> steps; // pointer movements, image pixels
        RECT rect;
        int handleAfter;
    };
    const std::vector<Case> cases = {
        {1, {{150, 0}}, {100, 0, 150, 50}, 3},   {1, {{60, 0}, {60, 0}, {30, 0}}, {100, 0, 150, 50}, 3},
        {1, {{20, 10}}, {20, 10, 100, 50}, 1},   {1, {{20, 80}}, {20, 50, 100, 80}, 6},
        {8, {{-150, -80}}, {-50, -30, 0, 0}, 1}, {8, {{0, -80}}, {0, -30, 100, 0}, 3},
        {7, {{0, -70}}, {0, -20, 100, 0}, 2},    {4, {{130, 0}}, {100, 0, 130, 50}, 5},
        {5, {{30, 0}}, {0, 0, 130, 50}, 5},      {6, {{150, 0}}, {100, 0, 150, 50}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("handle " + std::to_string(c.handle) + " to " + Text(c.rect));
        layer->RemoveAll();
        OverlayObject* object = Add(0, 0, 100, 50, RGB(200, 0, 0), kBoth);
        layer->GetTracker()->Select(object);
        POINT at = view.HandlePoint(c.handle);
        Press(at);
        for (const POINT& step : c.steps) {
            at = POINT{at.x + step.x, at.y + step.y};
            Drag(at);
        }
        Release(at);
        EXPECT_EQ(Text(object->GetRect()), Text(c.rect));
        EXPECT_EQ(layer->GetTracker()->GetHandle(), c.handleAfter);
        EXPECT_EQ(Text(view.Frame()), Text(c.rect));
        EXPECT_TRUE(view.FrameHasHandles());
        EXPECT_EQ(layer->GetTracker()->GetSelected(), object);
    }
}

TEST_F(OverlayLayerTest, TheHandlerHearsEachStepWithTheObjectsRectangle)
{
    OverlayObject* object = Add(10, 10, 40, 20, RGB(0, 0, 200), kBoth, &handler);
    layer->GetTracker()->Select(object);
    Press(view.HandlePoint(8));
    Drag(FakeOverlayView::At(60, 35));
    Drag(FakeOverlayView::At(60, 35)); // no movement, no step
    Release(FakeOverlayView::At(60, 35));
    Press(FakeOverlayView::At(20, 20));
    Drag(FakeOverlayView::At(25, 22));
    Release(FakeOverlayView::At(25, 22));
    layer->GetTracker()->OnLButtonDblClk(0, FakeOverlayView::At(18, 15).x, FakeOverlayView::At(18, 15).y);
    EXPECT_EQ(handler.calls,
              (std::vector<std::string>{"begin resize (10, 10, 50, 30)", "resizing (10, 10, 60, 35)",
                                        "end resize (10, 10, 60, 35)", "begin move (10, 10, 60, 35)",
                                        "moving (15, 12, 65, 37)", "end move (15, 12, 65, 37)", "double 3,3"}));
    EXPECT_EQ(Text(view.Frame()), "(15, 12, 65, 37)");
}

TEST_F(OverlayLayerTest, OnlyMovableObjectsFollowThePointer)
{
    OverlayObject* fixed = Add(10, 10, 40, 20, RGB(0, 0, 200), OverlayObject::kResizable);
    Press(FakeOverlayView::At(20, 20));
    Drag(FakeOverlayView::At(40, 30));
    Release(FakeOverlayView::At(40, 30));
    EXPECT_EQ(layer->GetTracker()->GetSelected(), fixed);
    EXPECT_EQ(Text(fixed->GetRect()), "(10, 10, 50, 30)");
}

// A click selects the topmost object its mask lets through (above the threshold 25).
TEST_F(OverlayLayerTest, ClicksPassThroughClearMaskPixels)
{
    struct Case {
        BYTE coverage;
        BOOL maskHitTest;
        BOOL topSelectable;
        const char* expected; // "top", "bottom" or "none"
    };
    for (const Case& c : {Case{0, TRUE, TRUE, "bottom"}, Case{25, TRUE, TRUE, "bottom"}, Case{26, TRUE, TRUE, "top"},
                          Case{0, FALSE, TRUE, "top"}, Case{255, TRUE, FALSE, "none"}}) {
        SCOPED_TRACE(std::to_string(c.coverage) + " " + std::to_string(c.maskHitTest));
        layer->RemoveAll();
        OverlayObject* bottom = Add(0, 0, 100, 100, RGB(200, 0, 0));
        auto* content = new SolidContent(100, 100, RGB(0, 0, 200));
        content->masked = true;
        content->clearColumns = 50;
        content->coverage = c.coverage;
        OverlayObject* top = layer->AddObject(content, nullptr, TRUE);
        top->maskHitTest = c.maskHitTest;
        top->selectable = c.topSelectable;
        Press(FakeOverlayView::At(10, 10));
        Release(FakeOverlayView::At(10, 10));
        OverlayObject* selected = layer->GetTracker()->GetSelected();
        const std::string got = selected == top ? "top" : selected == bottom ? "bottom" : "none";
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(bottom->selected != 0, selected == bottom);
        EXPECT_EQ(top->selected != 0, selected == top);
    }
}

TEST_F(OverlayLayerTest, AHandleClickNeverChangesTheSelection)
{
    OverlayObject* below = Add(50, 50, 50, 50, RGB(200, 0, 0), kBoth);
    OverlayObject* above = Add(40, 40, 20, 20, RGB(0, 0, 200), kBoth);
    layer->GetTracker()->Select(below);
    // The top-left handle of the selected object lies over the other one.
    ASSERT_EQ(layer->ObjectAt(50, 50), above);
    Press(view.HandlePoint(1));
    Release(view.HandlePoint(1));
    EXPECT_EQ(layer->GetTracker()->GetSelected(), below);
    EXPECT_TRUE(below->selected);
    EXPECT_FALSE(above->selected);
    EXPECT_EQ(Text(above->GetRect()), "(40, 40, 60, 60)");
}

TEST_F(OverlayLayerTest, AMoveMarksTheMovedRectangleWidenedByTwiceTheDistance)
{
    struct Case {
        POINT at;
        RECT dirty;
    };
    for (const Case& c :
         {Case{{50, 60}, {41, 56, 153, 122}}, Case{{1, 1}, {0, 0, 104, 63}}, Case{{350, 280}, {341, 276, 400, 300}}}) {
        layer->RemoveAll();
        OverlayObject* object = Add(c.at.x, c.at.y, 100, 50, RGB(0, 200, 0));
        layer->Compose();
        ASSERT_FALSE(layer->IsDirty());
        object->MoveBy(-3, 4);
        EXPECT_TRUE(layer->IsDirty());
        EXPECT_EQ(Text(layer->GetDirtyRect()), Text(c.dirty));
    }
}

TEST_F(OverlayLayerTest, ComposeStacksObjectsThroughTheirMasks)
{
    Add(10, 10, 100, 50, RGB(200, 0, 0));
    auto* content = new SolidContent(100, 50, RGB(0, 0, 200));
    content->masked = true;
    content->clearColumns = 50;
    OverlayObject* top = layer->AddObject(content, nullptr, TRUE);
    top->MoveTo(10, 10);
    layer->Compose();
    EXPECT_FALSE(layer->IsDirty());
    EXPECT_EQ(CanvasPixel(20, 20), 0xC80000u); // red below the clear half
    EXPECT_EQ(CanvasPixel(80, 20), 0x0000C8u); // blue
    EXPECT_EQ(CanvasPixel(200, 200), 0u);      // black canvas
    EXPECT_GE(view.updates, 1);
    ASSERT_FALSE(view.invalidated.empty());
    // Where the objects were added (at 0, 0) and where they went.
    EXPECT_EQ(Text(view.invalidated.back()), "(0, 0, 110, 60)");
}

TEST_F(OverlayLayerTest, ComposeWithNothingDirtyDrawsNothing)
{
    Add(10, 10, 100, 50, RGB(200, 0, 0));
    layer->Compose();
    const std::size_t invalidations = view.invalidated.size();
    const int updates = view.updates;
    layer->GetObject(0)->image->SetPixel24(0, 0, 0x123456);
    layer->Compose();
    EXPECT_EQ(view.invalidated.size(), invalidations);
    EXPECT_EQ(view.updates, updates);
    EXPECT_EQ(CanvasPixel(10, 10), 0xC80000u);
}

TEST_F(OverlayLayerTest, ASelectedHighlightedObjectIsTinted)
{
    OverlayObject* object = Add(0, 0, 20, 20, RGB(200, 100, 0), kBoth);
    object->highlight = TRUE;
    layer->Compose();
    EXPECT_EQ(CanvasPixel(5, 5), 0xC86400u);
    Press(FakeOverlayView::At(5, 5));
    Release(FakeOverlayView::At(5, 5));
    const COLORREF h = GetSysColor(COLOR_HIGHLIGHT);
    const DWORD tinted = static_cast<DWORD>((200 / 2 + GetRValue(h) / 2) << 16 | (100 / 2 + GetGValue(h) / 2) << 8 |
                                            (0 / 2 + GetBValue(h) / 2));
    EXPECT_EQ(CanvasPixel(5, 5), tinted);
}

TEST_F(OverlayLayerTest, RemoveAllForgetsTheSelectionAndMarksTheObjects)
{
    OverlayObject* object = Add(30, 40, 20, 10, RGB(0, 200, 0), kBoth);
    layer->GetTracker()->Select(object);
    layer->Compose();
    layer->RemoveAll();
    EXPECT_EQ(layer->GetObjectCount(), 0);
    EXPECT_EQ(layer->GetTracker()->GetSelected(), nullptr);
    EXPECT_EQ(Text(view.Frame()), "(0, 0, 0, 0)");
    EXPECT_EQ(Text(layer->GetDirtyRect()), "(30, 40, 50, 50)");
    layer->Compose();
    EXPECT_EQ(CanvasPixel(35, 45), 0u);
}

// An object list that cannot grow refuses the object (deleting what it was given to own) and
// keeps every object it had.
TEST_F(OverlayLayerTest, AListThatCannotGrowRefusesTheObject)
{
    for (int i = 0; i < OverlayLayer::kInitialSlots; ++i)
        ASSERT_NE(Add(i, 0, 4, 4, RGB(9, 9, 9)), nullptr);
    growable::SetAllocationLimitForTesting(OverlayLayer::kInitialSlots * sizeof(OverlayObject*));
    int deletions = 0;
    EXPECT_EQ(layer->AddObject(new SolidContent(4, 4, RGB(1, 1, 1), &deletions), &handler, TRUE), nullptr);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(handler.object, nullptr);
    EXPECT_EQ(layer->GetObjectCount(), OverlayLayer::kInitialSlots);
    EXPECT_EQ(layer->GetObject(31)->x, 31);
    growable::SetAllocationLimitForTesting(0);
    EXPECT_NE(layer->AddObject(new SolidContent(4, 4, RGB(1, 1, 1)), nullptr, TRUE), nullptr);
    EXPECT_EQ(layer->GetObjectCount(), OverlayLayer::kInitialSlots + 1);
}

} // namespace
