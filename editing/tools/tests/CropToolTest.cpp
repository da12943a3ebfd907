// The crop tool in a real edit view: frames drawn, dragged and turned round, the hit test on
// small and large frames, the double click, the frame set by the page (clamped, refused, held
// to a ratio), the frame taken from a selection, and the darkened outside as painted.

#include "editing/tools/CropTool.h"

#include "editing/tools/PickingTools.h"
#include "editing/view/EditDIBView.h"
#include "editing/view/SelectionMask.h"
#include "editing/view/testing/ViewTestSupport.h"
#include "platform/ui/KeyState.h"
#include "platform/ui/TestHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using OwnedDib = std::unique_ptr<Dib, void (*)(Dib*)>;

OwnedDib Grey(int width, int height, BYTE level)
{
    OwnedDib dib(NewDib(width, height, 24), DeleteDib);
    for (int y = 0; y < height; ++y)
        std::fill(dib->Row(y), dib->Row(y) + 3 * width, level);
    return dib;
}

struct Heard : IObserver {
    void OnSubjectChanged(int code, const void* data) override
    {
        codes.push_back(code);
        if (code == 0)
            frames.push_back(*static_cast<const RECT*>(data));
    }
    std::vector<int> codes;
    std::vector<RECT> frames;
};

bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class CropToolTest : public ::testing::Test {
protected:
    static constexpr int kClient = 440;

    void SetUp() override
    {
        uitest::TestApplication();
        view_ = std::make_unique<CEditDIBView>();
        ASSERT_TRUE(viewtest::ShowAtClientSize(*view_, kClient, kClient));
    }

    void TearDown() override
    {
        view_->SetTool(nullptr);
        tool_.reset();
        view_.reset();
        uitest::RunPending();
    }

    CCropTool& Install(OwnedDib picture)
    {
        picture_ = std::move(picture);
        view_->SetDib(picture_.get(), TRUE);
        view_->SetZoom(1, 1, FALSE);
        tool_.reset(CreateEditViewTool(kCropToolId));
        auto* tool = dynamic_cast<CCropTool*>(tool_.get());
        EXPECT_TRUE(tool);
        view_->SetTool(tool);
        tool->AttachView(view_.get());
        tool->Attach(&heard_);
        return *tool;
    }

    // The view repainted whole, as its window shows it.
    QImage Paint()
    {
        view_->InvalidateAll();
        return view_->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    POINT View(int x, int y) const { return view_->ImageToView(x, y); }

    // A left drag in image points, the handle chosen where the pointer rests before the press.
    void Drag(CCropTool& tool, const std::vector<POINT>& imagePoints)
    {
        const POINT start = View(imagePoints[0].x, imagePoints[0].y);
        tool.TrackPointer(start.x, start.y);
        view_->OnLButtonDown(MK_LBUTTON, start.x, start.y);
        for (std::size_t i = 1; i < imagePoints.size(); ++i) {
            const POINT p = View(imagePoints[i].x, imagePoints[i].y);
            view_->OnMouseMove(MK_LBUTTON, p.x, p.y);
        }
        const POINT end = View(imagePoints.back().x, imagePoints.back().y);
        view_->OnLButtonUp(0, end.x, end.y);
    }

    std::unique_ptr<CEditDIBView> view_;
    std::unique_ptr<CEditViewTool> tool_;
    OwnedDib picture_{nullptr, DeleteDib};
    Heard heard_;
};

TEST_F(CropToolTest, APressAwayFromTheFrameStartsOneThatTurnsRoundWithThePointer)
{
    CCropTool& tool = Install(Grey(400, 300, 100));
    tool.SetCropRect(10, 10, 50, 50);

    const POINT start = View(200, 150);
    tool.TrackPointer(start.x, start.y);
    ASSERT_EQ(tool.GetHandle(), CCropTool::kNone);
    view_->OnLButtonDown(MK_LBUTTON, start.x, start.y);
    const RECT collapsed = tool.GetCropRect();
    EXPECT_EQ(collapsed.left, collapsed.right);
    EXPECT_EQ(collapsed.top, collapsed.bottom);
    EXPECT_EQ(tool.GetHandle(), CCropTool::kTopLeft);
    ASSERT_EQ(heard_.codes.size(), 1u);

    // Down and right: the top-left corner crosses both sides and becomes the bottom-right one.
    const POINT downRight = View(240, 180);
    view_->OnMouseMove(MK_LBUTTON, downRight.x, downRight.y);
    EXPECT_EQ(tool.GetHandle(), CCropTool::kBottomRight);
    EXPECT_EQ(tool.GetCropSize().cx, 40);
    EXPECT_EQ(tool.GetCropSize().cy, 30);

    // Back up and left past the start: turned round again, the frame grows towards the pointer.
    const POINT upLeft = View(150, 100);
    view_->OnMouseMove(MK_LBUTTON, upLeft.x, upLeft.y);
    view_->OnLButtonUp(0, upLeft.x, upLeft.y);
    EXPECT_EQ(tool.GetHandle(), CCropTool::kTopLeft);
    EXPECT_TRUE(Same(tool.GetCropRect(), RECT{collapsed.left - 50, collapsed.top - 50, collapsed.left, collapsed.top}))
        << tool.GetCropRect().left << "," << tool.GetCropRect().top;
    EXPECT_FALSE(tool.IsDragging());
    for (const RECT& r : heard_.frames) {
        EXPECT_LE(r.left, r.right);
        EXPECT_LE(r.top, r.bottom);
    }
}

TEST_F(CropToolTest, TheTopLeftCornerDraggedPastTheBottomRightBecomesIt)
{
    CCropTool& tool = Install(Grey(400, 300, 100));
    tool.SetCropRect(100, 100, 200, 160);
    Drag(tool, {{100, 100}, {180, 140}, {260, 220}});
    EXPECT_EQ(tool.GetHandle(), CCropTool::kBottomRight);
    EXPECT_TRUE(Same(tool.GetCropRect(), RECT{200, 160, 260, 220}));
    for (const RECT& r : heard_.frames) {
        EXPECT_LE(r.left, r.right);
        EXPECT_LE(r.top, r.bottom);
    }
}

TEST_F(CropToolTest, MovingKeepsTheFrameInsideThePicture)
{
    CCropTool& tool = Install(Grey(400, 300, 100));
    tool.SetCropRect(100, 100, 200, 160);
    Drag(tool, {{150, 130}, {500, 130}});
    EXPECT_TRUE(Same(tool.GetCropRect(), RECT{300, 100, 400, 160}));
}

TEST_F(CropToolTest, TheHitTestPrefersCornersOnASmallFrame)
{
    CCropTool& tool = Install(Grey(400, 300, 100));
    struct Case {
        RECT frame;
        POINT image;
        int handle;
    };
    const Case cases[] = {
        {{100, 100, 300, 200}, {200, 150}, CCropTool::kInside},
        {{100, 100, 300, 200}, {200, 100}, CCropTool::kTop},
        {{100, 100, 300, 200}, {300, 150}, CCropTool::kRight},
        {{100, 100, 300, 200}, {302, 203}, CCropTool::kBottomRight},
        {{100, 100, 300, 200}, {20, 20}, CCropTool::kNone},
        // Narrower than 20 pixels: the hit squares overlap and the first corner wins.
        {{100, 100, 112, 112}, {106, 106}, CCropTool::kTopLeft},
        {{100, 100, 112, 112}, {107, 103}, CCropTool::kTopLeft},
        {{100, 100, 112, 112}, {113, 103}, CCropTool::kTopRight},
        {{100, 100, 112, 112}, {113, 111}, CCropTool::kBottomRight},
        // Beyond the picture nothing is hit, even next to the frame.
        {{0, 0, 100, 100}, {-5, 50}, CCropTool::kNone},
    };
    for (const Case& c : cases) {
        tool.SetCropRect(c.frame.left, c.frame.top, c.frame.right, c.frame.bottom);
        const POINT p = View(c.image.x, c.image.y);
        EXPECT_EQ(tool.HitTest(p.x, p.y), c.handle) << c.image.x << "," << c.image.y;
    }
}

TEST_F(CropToolTest, OnlyADoubleClickInsideTheFrameReportsCodeOne)
{
    CCropTool& tool = Install(Grey(400, 300, 100));
    tool.SetCropRect(100, 100, 300, 200);
    const POINT edge = View(100, 150), inside = View(200, 150);
    EXPECT_FALSE(tool.OnDoubleClick(MK_LBUTTON, edge.x, edge.y));
    EXPECT_TRUE(heard_.codes.empty());
    view_->OnLButtonDblClk(MK_LBUTTON, inside.x, inside.y);
    EXPECT_EQ(heard_.codes, std::vector<int>{1});
}

TEST_F(CropToolTest, TheFrameSetByThePageStaysInsideThePictureAndTheRightWayRound)
{
    CCropTool& tool = Install(Grey(400, 300, 100));
    struct Case {
        RECT asked;
        RECT kept;
    };
    const Case cases[] = {
        {{-20, -10, 500, 400}, {0, 0, 400, 300}},
        // Wholly beyond the right and bottom: clamping alone would leave left > right.
        {{450, 350, 600, 500}, {400, 300, 450, 350}},
        {{10, 20, 30, 40}, {10, 20, 30, 40}},
    };
    for (const Case& c : cases) {
        tool.SetCropRect(c.asked.left, c.asked.top, c.asked.right, c.asked.bottom);
        const RECT r = tool.GetCropRect();
        EXPECT_LE(r.left, r.right);
        EXPECT_LE(r.top, r.bottom);
        EXPECT_GE(tool.GetCropSize().cx, 0);
        EXPECT_GE(tool.GetCropSize().cy, 0);
        if (c.asked.left < 400) {
            EXPECT_TRUE(Same(r, c.kept)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        }
    }
}

TEST_F(CropToolTest, ASizeThatLeavesThePictureIsRefused)
{
    CCropTool& tool = Install(Grey(400, 300, 100));
    tool.SetCropRect(100, 100, 200, 200);
    EXPECT_FALSE(tool.SetCropSize(301, 50));
    EXPECT_FALSE(tool.SetCropSize(50, 201));
    EXPECT_TRUE(Same(tool.GetCropRect(), RECT{100, 100, 200, 200}));
    EXPECT_TRUE(tool.SetCropSize(300, 200));
    EXPECT_TRUE(Same(tool.GetCropRect(), RECT{100, 100, 400, 300}));
}

TEST_F(CropToolTest, FittingToARatioWorksFromTheLongerSideWhenItFits)
{
    {
        CCropTool& tool = Install(Grey(420, 420, 100));
        tool.SetCropRect(0, 0, 400, 300);
        const SIZE size = tool.FitToAspectRatio(1.5);
        EXPECT_EQ(size.cx, 266);
        EXPECT_EQ(size.cy, 400);
        EXPECT_DOUBLE_EQ(tool.GetAspectRatio(), 1.5);
    }
    {
        CCropTool& tool = Install(Grey(420, 350, 100));
        tool.SetCropRect(0, 0, 400, 300);
        const SIZE size = tool.FitToAspectRatio(1.5);
        EXPECT_EQ(size.cx, 400) << "too low a picture keeps the frame";
        EXPECT_EQ(size.cy, 300);
    }
}

TEST_F(CropToolTest, ACornerDragHeldToARatioKeepsIt)
{
    CCropTool& tool = Install(Grey(400, 300, 100));
    tool.SetCropRect(100, 100, 200, 150);
    tool.SetAspectRatio(0.5);
    Drag(tool, {{200, 150}, {260, 230}});
    const SIZE size = tool.GetCropSize();
    EXPECT_EQ(size.cy, size.cx / 2) << size.cx << " x " << size.cy;
    EXPECT_EQ(tool.GetCropOrigin().x, 100);
    EXPECT_EQ(tool.GetCropOrigin().y, 100);
}

TEST_F(CropToolTest, ASelectionBecomesTheFrameAndIsCleared)
{
    picture_ = Grey(400, 300, 100);
    view_->SetDib(picture_.get(), TRUE);
    auto selection = std::make_unique<SelectionMask>();
    ASSERT_TRUE(selection->Init(400, 300));
    selection->ApplyShape(40, 50, 140, 90, SelectionMask::kReplace, SelectionMask::kRectangle);
    const RECT bounds = selection->GetBounds();
    view_->SetSelection(std::move(selection));
    CCropTool tool;
    view_->SetTool(&tool); // attaches the tool
    EXPECT_EQ(tool.fromSelection, 1);
    EXPECT_TRUE(Same(tool.GetCropRect(), bounds));
    EXPECT_TRUE(Same(view_->GetSelection()->GetBounds(), RECT{0, 0, 0, 0}));
    view_->SetTool(nullptr);
}

TEST_F(CropToolTest, TheOutsideIsDrawnDarkenedAndTheFrameAsItIs)
{
    CCropTool& tool = Install(Grey(400, 300, 200));
    tool.SetCropRect(100, 100, 300, 200);
    ASSERT_TRUE(tool.GetDimmedImage());
    const QImage surface = Paint();
    const POINT outside = View(50, 50), inside = View(150, 130);
    const QColor dark = surface.pixelColor(outside.x, outside.y);
    const QColor bright = surface.pixelColor(inside.x, inside.y);
    EXPECT_EQ(bright.red(), 200);
    EXPECT_LT(dark.red(), 200 - 80) << "brightness -40 takes 40 % of full scale";
    if (const char* folder = std::getenv("LUMVEX_SCREENSHOTS"))
        surface.save(QString(folder) + "/crop-frame.png");

    tool.SetOutsideBrightness(0);
    EXPECT_EQ(Paint().pixelColor(outside.x, outside.y).red(), 200);
}

} // namespace
