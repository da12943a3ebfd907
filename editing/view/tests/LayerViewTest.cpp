// The layer view: picture and view coordinates, scroll ranges with centring, the scroll codes,
// painting at every zoom through the row buffer, the reducer, the gamma and colour management,
// the handle frame, XOR outlines, selections drawn with the mouse and the notifications.

#include "editing/view/LayerView.h"

#include "editing/view/OverlayTracker.h"
#include "editing/view/SelectionMask.h"
#include "editing/view/testing/ViewTestSupport.h"
#include "platform/icm/Profiles.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

using viewtest::Bgr;
using viewtest::MakePicture;

namespace {

class LayerViewTest : public viewtest::ViewFixture<CLayerView> {};

// A picture red in its top two rows and blue below, so a flipped drawing shows at once.
OwnedDib TopRedPicture(int width, int height)
{
    return MakePicture(width, height, [](int, int y) { return y < 2 ? Bgr{0, 0, 250} : Bgr{250, 0, 0}; });
}

} // namespace

TEST_F(LayerViewTest, ViewAndPicturePointsMapBothWaysAtEveryZoom)
{
    OwnedDib picture = MakePicture(1000, 1000, viewtest::Grey);
    view_->SetDib(picture.get(), TRUE);
    struct Case {
        int num, den;
        POINT view, image;
    };
    const Case cases[] = {
        {1, 1, {1, 1}, {0, 0}},     {1, 1, {0, 0}, {-1, -1}}, {1, 1, {11, 21}, {10, 20}},
        {2, 1, {3, 3}, {1, 1}},     {2, 1, {1, 1}, {0, 0}},   {1, 2, {1, 1}, {0, 0}},
        {1, 2, {11, 6}, {20, 10}},
    };
    for (const Case& c : cases) {
        view_->SetZoom(c.num, c.den, FALSE);
        view_->UpdateScrollRanges(nullptr, FALSE);
        ASSERT_EQ(view_->GetScrollPosition().x, 0);
        const POINT image = view_->ViewToImage(c.view.x, c.view.y);
        EXPECT_EQ(image.x, c.image.x) << c.num << "/" << c.den;
        EXPECT_EQ(image.y, c.image.y) << c.num << "/" << c.den;
        const POINT back = view_->ImageToView(c.image.x, c.image.y);
        EXPECT_EQ(back.x, c.view.x) << c.num << "/" << c.den;
        EXPECT_EQ(back.y, c.view.y) << c.num << "/" << c.den;
    }
}

TEST_F(LayerViewTest, APictureNarrowerThanTheWindowIsCentredAndStaysSoWhateverScrollsIt)
{
    OwnedDib picture = MakePicture(50, 300, viewtest::Grey);
    view_->SetDib(picture.get(), TRUE);
    EXPECT_EQ(view_->GetScrollPosition().x, -75);
    EXPECT_EQ(view_->GetScrollRange().left, -75);
    EXPECT_EQ(view_->GetScrollRange().right, -75);
    EXPECT_TRUE(view_->IsScrollable()) << "it is taller than the window";
    view_->ScrollBy(10, 30);
    EXPECT_EQ(view_->GetScrollPosition().x, -75);
    EXPECT_EQ(view_->GetScrollPosition().y, 30);
    for (WORD code : {SB_TOP, SB_BOTTOM, SB_LINEDOWN, SB_PAGEUP}) {
        SendMessage(WindowHandle(view_.get()), WM_HSCROLL, code, 0);
        EXPECT_EQ(view_->GetScrollPosition().x, -75) << code;
    }
    SendMessage(WindowHandle(view_.get()), WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(view_->GetScrollPosition().y, 200);
}

TEST_F(LayerViewTest, ScrollCodesMoveByLinesPagesAndToTheEnds)
{
    OwnedDib picture = MakePicture(1000, 1000, viewtest::Grey);
    view_->SetDib(picture.get(), TRUE);
    struct Case {
        WORD code;
        int position, expected;
    };
    const Case cases[] = {{SB_LINEDOWN, 0, 20},   {SB_PAGEDOWN, 0, 220},  {SB_LINEUP, 0, 200}, {SB_BOTTOM, 0, 800},
                          {SB_PAGEDOWN, 0, 800},  {SB_TOP, 0, 0},         {SB_LINEUP, 0, 0},   {SB_THUMBTRACK, 333, 333},
                          {SB_ENDSCROLL, 0, 333}, {SB_THUMBPOSITION, 5, 5}};
    for (const Case& c : cases) {
        SendMessage(WindowHandle(view_.get()), WM_HSCROLL, c.code | (c.position << 16), 0);
        EXPECT_EQ(view_->GetScrollPosition().x, c.expected) << c.code;
    }
}

TEST_F(LayerViewTest, ZoomingKeepsThePictureAtTheWindowsCentre)
{
    OwnedDib picture = MakePicture(400, 400, viewtest::Grey);
    view_->SetDib(picture.get(), TRUE);
    view_->ScrollBy(60, 90);
    const POINT before = view_->ViewToImage(kWidth / 2, kHeight / 2);
    view_->SetZoom(2, 1, FALSE);
    const POINT after = view_->ViewToImage(kWidth / 2, kHeight / 2);
    EXPECT_NEAR(after.x, before.x, 1);
    EXPECT_NEAR(after.y, before.y, 1);
}

// A picture centred in a larger window has its own middle at the window's centre; zooming in
// keeps that middle there instead of jumping to the picture's top-left corner.
TEST_F(LayerViewTest, ZoomingIntoACentredPictureKeepsItsMiddleInTheMiddle)
{
    OwnedDib picture = MakePicture(100, 50, viewtest::Grey);
    view_->SetDib(picture.get(), TRUE);
    ASSERT_LT(view_->GetScrollPosition().x, 0);
    view_->SetZoom(4, 1, FALSE);
    const POINT middle = view_->ViewToImage(kWidth / 2, kHeight / 2);
    EXPECT_NEAR(middle.x, 50, 1);
    EXPECT_NEAR(middle.y, 25, 1);
}

TEST_F(LayerViewTest, AResizeKeepsTheCentreAndCentresASmallPicture)
{
    OwnedDib picture = MakePicture(150, 80, viewtest::Grey);
    view_->SetDib(picture.get(), TRUE);
    view_->resize(100, 60);
    ASSERT_TRUE(uitest::RunUntil([&] { return view_->ClientWidth() == 100; }));
    EXPECT_EQ(view_->GetScrollRange().right, 50);
    EXPECT_NEAR(view_->ViewToImage(50, 30).x, 75, 1);
    view_->resize(400, 200);
    ASSERT_TRUE(uitest::RunUntil([&] { return view_->ClientWidth() == 400; }));
    EXPECT_EQ(view_->GetScrollPosition().x, -125);
    EXPECT_EQ(view_->GetScrollPosition().y, -60);
}

TEST_F(LayerViewTest, WithoutAPictureTheWindowIsBackgroundAndTheRangesStayAtZero)
{
    view_->SetBackgroundColor(RGB(10, 200, 30));
    const QImage surface = Paint();
    EXPECT_EQ(surface.pixelColor(5, 5), QColor(10, 200, 30));
    EXPECT_FALSE(view_->IsScrollable());
    EXPECT_EQ(view_->GetScrollPosition().x, 0);
}

// Every zoom and both reduction paths draw the top row at the top, the rest below, and fill
// what the picture does not cover with the background.
TEST_F(LayerViewTest, PaintingKeepsThePictureUprightAtEveryZoom)
{
    OwnedDib picture = TopRedPicture(60, 30);
    view_->SetDib(picture.get(), TRUE);
    view_->SetBackgroundColor(RGB(0, 255, 0));
    struct Case {
        int num, den;
        BOOL fast;
    };
    for (const Case& c : {Case{1, 1, TRUE}, Case{2, 1, TRUE}, Case{3, 1, FALSE}, Case{1, 2, TRUE}, Case{1, 2, FALSE}}) {
        view_->SetZoom(c.num, c.den, FALSE);
        view_->SetFastReduction(c.fast);
        const QImage surface = Paint();
        const POINT origin{-view_->GetScrollPosition().x, -view_->GetScrollPosition().y};
        const int shown = 30 * c.num / c.den;
        EXPECT_GT(surface.pixelColor(origin.x + 5, origin.y).red(), 200) << c.num << "/" << c.den << " " << c.fast;
        EXPECT_GT(surface.pixelColor(origin.x + 5, origin.y + shown - 1).blue(), 200) << c.num << "/" << c.den;
        EXPECT_EQ(surface.pixelColor(origin.x - 2, origin.y + 2), QColor(0, 255, 0)) << c.num << "/" << c.den;
    }
}

// Rows wider than the first buffer (4,096 pixels) are drawn whole: the buffer follows the
// window's width and any wider destination row.
TEST_F(LayerViewTest, RowsWiderThanTheFirstBufferAreDrawnWhole)
{
    OwnedDib picture =
        MakePicture(3000, 4, [](int x, int) { return x >= 2590 ? Bgr{0, 0, 250} : Bgr{250, 0, 0}; });
    view_->resize(5200, 20);
    ASSERT_TRUE(uitest::RunUntil([&] { return view_->ClientWidth() == 5200; }));
    EXPECT_GE(view_->RowBufferPixels(), 5200u);
    view_->SetDib(picture.get(), TRUE);
    view_->SetZoom(2, 1, FALSE);
    view_->UpdateScrollRanges(nullptr, TRUE);
    SetGamma(1.5);
    const QImage surface = Paint();
    ASSERT_EQ(view_->GetScrollPosition().x, 0);
    const int top = -view_->GetScrollPosition().y;
    EXPECT_GT(surface.pixelColor(2, top + 1).blue(), 200);
    EXPECT_GT(surface.pixelColor(5190, top + 1).red(), 200) << "the row's far end is drawn";
}

TEST_F(LayerViewTest, TheDisplayGammaAppliesToRowsAndToColourTables)
{
    const GammaTable gamma(2.2);
    OwnedDib picture = MakePicture(300, 200, [](int, int) { return Bgr{40, 90, 160}; });
    view_->SetDib(picture.get(), TRUE);
    SetGamma(2.2);
    QColor painted = Paint().pixelColor(50, 50);
    EXPECT_EQ(painted, QColor(gamma.Bytes()[160], gamma.Bytes()[90], gamma.Bytes()[40]));

    OwnedDib grey(NewDib(300, 200, 8), DeleteDib);
    RGBQUAD* table = grey->GetColorTable();
    for (int i = 0; i < 256; ++i)
        table[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    grey->header->biClrUsed = 256;
    std::fill(grey->bits, grey->bits + grey->GetImageSize(), BYTE{100});
    view_->SetDib(grey.get(), TRUE);
    for (int num : {1, 2}) {
        view_->SetZoom(num, 1, FALSE);
        painted = Paint().pixelColor(50, 50);
        EXPECT_EQ(painted, QColor(gamma.Bytes()[100], gamma.Bytes()[100], gamma.Bytes()[100])) << num;
    }
}

TEST_F(LayerViewTest, ColourManagementShowsThePicturesSpaceAndProofsOnlyWhenAsked)
{
    testsupport::TempDir dir;
    const double d65[2] = {0.3127, 0.3290}, r[2] = {0.64, 0.33}, g[2] = {0.21, 0.71}, b[2] = {0.15, 0.06};
    const std::string wide = dir.file("wide.icc");
    ASSERT_TRUE(icm::Profile::MakeRGB(d65, r, g, b, 2.2).SaveToFile(wide));
    OwnedDib picture = MakePicture(300, 200, [](int, int) { return Bgr{40, 120, 200}; });
    view_->SetDib(picture.get(), TRUE);
    const ColorSpace space{wide, icm::kPerceptual};
    view_->SetColorManagement(TRUE, &space, "", "", FALSE);
    ASSERT_TRUE(view_->IsColorManaged());
    const QColor managed = Paint().pixelColor(50, 50);
    Bgr expected{40, 120, 200};
    const icm::Transform transform = icm::Transform::Create(icm::Profile::FromFile(wide), icm::Profile::SRGB(),
                                                            icm::PixelLayout::Bgr8, icm::kPerceptual);
    transform.Apply(&expected, 1);
    EXPECT_NEAR(managed.red(), expected.r, 1);
    EXPECT_NEAR(managed.green(), expected.g, 1);
    EXPECT_NEAR(managed.blue(), expected.b, 1);

    view_->SetColorManagement(TRUE, &space, "", wide.c_str(), TRUE);
    EXPECT_TRUE(view_->IsColorManaged()) << "proofing on the wide space";
    const ColorSpace missing{dir.file("missing.icc"), icm::kPerceptual};
    view_->SetColorManagement(TRUE, &missing, "", "", FALSE);
    EXPECT_FALSE(view_->IsColorManaged());
    EXPECT_EQ(Paint().pixelColor(50, 50), QColor(200, 120, 40)) << "unreadable profiles leave the pixels";
    view_->SetColorManagement(FALSE, &space, "", "", FALSE);
    EXPECT_EQ(Paint().pixelColor(50, 50), QColor(200, 120, 40));
}

TEST_F(LayerViewTest, FrameHandlesAreFoundInTheirOrder)
{
    OwnedDib picture = MakePicture(400, 400, viewtest::Grey);
    view_->SetDib(picture.get(), TRUE);
    const RECT frame{10, 10, 110, 60};
    view_->SetFrame(&frame, TRUE);
    struct Case {
        int x, y, handle;
    };
    // The frame's view corners are (11, 11) and (111, 61).
    for (const Case& c : {Case{11, 11, 1}, Case{61, 11, 2}, Case{111, 11, 3}, Case{11, 36, 4}, Case{111, 36, 5},
                          Case{11, 61, 6}, Case{61, 61, 7}, Case{111, 61, 8}, Case{60, 36, 0}, Case{16, 11, 0}}) {
        EXPECT_EQ(view_->HitTestFrameHandle(c.x, c.y), c.handle) << c.x << "," << c.y;
    }
    view_->SetFrame(&frame, FALSE);
    EXPECT_EQ(view_->HitTestFrameHandle(11, 11), 0) << "no handles, no hits";
    const QImage framed = Paint();
    EXPECT_EQ(framed.pixelColor(11, 30), QColor(0, 0, 0)) << "the frame's black line";
}

TEST_F(LayerViewTest, TheBrushOutlineIsDrawnAndTakenAwayByXor)
{
    OwnedDib picture = MakePicture(300, 200, viewtest::Grey);
    view_->SetDib(picture.get(), TRUE);
    ViewState state;
    view_->GetViewState(&state);
    state.brushOutline = 1;
    view_->SetViewState(&state);
    view_->SetBrushSize(30);
    const QImage before = Paint();
    view_->ShowBrushOutline(100, 80, FALSE);
    EXPECT_NE(view_->Surface(), before);
    view_->HideBrushOutline();
    EXPECT_EQ(view_->Surface(), before);
}

TEST_F(LayerViewTest, ARepeatedMoveDoesNothing)
{
    OverlayLayer layer(view_.get());
    viewtest::InputCounter moves;
    layer.GetTracker()->SetListener(&moves);
    view_->OnMouseMove(0, 40, 30);
    view_->OnMouseMove(0, 40, 30);
    EXPECT_EQ(moves.calls, 1);
    view_->OnMouseMove(MK_SHIFT, 40, 30);
    EXPECT_EQ(moves.calls, 2) << "other flags are a new move";
    view_->SetHandlerForwarding(FALSE);
    view_->OnMouseMove(0, 41, 30);
    EXPECT_EQ(moves.calls, 2) << "forwarding off keeps the input";
}

TEST_F(LayerViewTest, DraggingWithEitherButtonPansThePicture)
{
    OwnedDib picture = MakePicture(1000, 1000, viewtest::Grey);
    view_->SetDib(picture.get(), TRUE);
    view_->OnLButtonDown(MK_LBUTTON, 100, 80);
    view_->OnMouseMove(MK_LBUTTON, 70, 60);
    EXPECT_EQ(view_->GetScrollPosition().x, 30);
    EXPECT_EQ(view_->GetScrollPosition().y, 20);
    view_->OnLButtonUp(0, 70, 60);
    view_->OnMouseMove(0, 10, 10);
    EXPECT_EQ(view_->GetScrollPosition().x, 30) << "released: no panning";
    view_->OnRButtonDown(MK_RBUTTON, 50, 50);
    view_->OnMouseMove(MK_RBUTTON, 45, 40);
    EXPECT_EQ(view_->GetScrollPosition().x, 35);
    view_->OnRButtonUp(0, 45, 40);
}

TEST_F(LayerViewTest, ARubberBandDragSelectsTheRectangleItCovers)
{
    OwnedDib picture = MakePicture(300, 200, viewtest::Grey);
    view_->SetDib(picture.get(), TRUE);
    Listen();
    view_->SetNotify(TRUE);
    ViewState state;
    view_->GetViewState(&state);
    state.mouseMode = kModeRectangle;
    view_->SetViewState(&state);
    view_->OnLButtonDown(MK_LBUTTON, 11, 11);
    view_->OnMouseMove(MK_LBUTTON, 21, 21);
    EXPECT_EQ(view_->GetRubberBandRect(0).right, 21) << "the band is drawn while dragging";
    view_->OnLButtonUp(0, 21, 21);
    ASSERT_NE(view_->GetSelection(), nullptr);
    const RECT bounds = view_->GetSelection()->GetBounds();
    EXPECT_EQ(bounds.left, 10);
    EXPECT_EQ(bounds.top, 10);
    EXPECT_EQ(bounds.right, 20);
    EXPECT_EQ(bounds.bottom, 20);
    EXPECT_TRUE(view_->GetSelection()->Contains(19, 19));
    EXPECT_FALSE(view_->GetSelection()->Contains(20, 19)) << "the band's right edge is outside";
    ASSERT_TRUE(uitest::RunUntil([&] { return !received_.empty(); }));
    EXPECT_EQ(received_.back().message, WM_LAYER_SELECTION_DRAWN);
    EXPECT_EQ(received_.back().lParam, kModeRectangle);
}

TEST_F(LayerViewTest, AFreehandPathCollectsPicturePoints)
{
    OwnedDib picture = MakePicture(300, 200, viewtest::Grey);
    view_->SetDib(picture.get(), TRUE);
    ViewState state;
    view_->GetViewState(&state);
    state.mouseMode = kModeFreehand;
    view_->SetViewState(&state);
    view_->OnLButtonDown(MK_LBUTTON, 11, 11);
    view_->OnMouseMove(MK_LBUTTON, 31, 11);
    view_->OnMouseMove(MK_LBUTTON, 31, 41);
    view_->OnLButtonUp(0, 31, 41);
    // The path's picture points (10, 10), (30, 10), (30, 40) close into a triangle.
    const SelectionMask* selection = view_->GetSelection();
    ASSERT_NE(selection, nullptr);
    EXPECT_TRUE(selection->Contains(25, 15)) << "inside the triangle";
    EXPECT_FALSE(selection->Contains(15, 35)) << "beyond its long side";
    EXPECT_FALSE(selection->Contains(35, 15)) << "right of the path";
}

// The points of the move notifications travel by value: they are still right when the message
// arrives after the view has gone on to other drags.
TEST_F(LayerViewTest, MoveNotificationsCarryTheirPointsByValue)
{
    OwnedDib picture = MakePicture(300, 200, viewtest::Grey);
    view_->SetDib(picture.get(), TRUE);
    Listen();
    view_->SetNotify(TRUE);
    ViewState state;
    view_->GetViewState(&state);
    state.mouseMode = kModeMoveSelection;
    view_->SetViewState(&state);
    view_->OnLButtonDown(MK_LBUTTON, 10, 12);
    view_->OnMouseMove(MK_LBUTTON, 25, 17);
    view_->OnLButtonUp(0, 30, 20);
    view_->OnLButtonDown(MK_LBUTTON, 99, 99);
    view_->OnLButtonUp(0, 98, 97);
    ASSERT_TRUE(uitest::RunUntil([&] { return received_.size() >= 5; }));
    std::vector<viewtest::Received> points;
    for (const auto& r : received_)
        if (r.message == WM_LAYER_MOVE_STARTED || r.message == WM_LAYER_MOVE_ENDED)
            points.push_back(r);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[0].message, WM_LAYER_MOVE_STARTED);
    EXPECT_EQ(points[0].point.x, 10);
    EXPECT_EQ(points[1].message, WM_LAYER_MOVE_ENDED);
    EXPECT_EQ(points[1].point.x, 30);
    EXPECT_EQ(points[1].point.y, 20);
    EXPECT_EQ(points[3].point.x, 98);
}

TEST_F(LayerViewTest, ScrollingNotifiesOnlyWhenAsked)
{
    OwnedDib picture = MakePicture(1000, 1000, viewtest::Grey);
    view_->SetDib(picture.get(), TRUE);
    Listen();
    SendMessage(WindowHandle(view_.get()), WM_VSCROLL, SB_LINEDOWN, 0);
    view_->SetNotify(TRUE);
    SendMessage(WindowHandle(view_.get()), WM_VSCROLL, SB_LINEDOWN, 0);
    ASSERT_TRUE(uitest::RunUntil([&] { return !received_.empty(); }));
    uitest::RunPending();
    ASSERT_EQ(received_.size(), 1u);
    EXPECT_EQ(received_[0].message, WM_LAYER_SCROLLED);
    EXPECT_EQ(received_[0].lParam, 1);
}

namespace {

// A view whose pointer stays where the test puts it.
class PointedView : public CLayerView {
public:
    QPoint pointer{0, 0};

protected:
    QPoint PointerPosition() const override { return pointer; }
};

class AutoscrollTest : public viewtest::ViewFixture<PointedView> {};

} // namespace

TEST_F(AutoscrollTest, ADragHeldAtTheEdgeScrollsUntilTheButtonIsReleased)
{
    OwnedDib picture = MakePicture(1000, 1000, viewtest::Grey);
    view_->SetDib(picture.get(), TRUE);
    ViewState state;
    view_->GetViewState(&state);
    state.mouseMode = kModeRectangle;
    view_->SetViewState(&state);
    view_->OnLButtonDown(MK_LBUTTON, 50, 50);
    view_->pointer = QPoint(kWidth - 1, 50);
    view_->OnMouseMove(MK_LBUTTON, kWidth - 1, 50);
    ASSERT_TRUE(uitest::RunUntil([&] { return view_->GetScrollPosition().x >= 3 * (kWidth / 40); }));
    EXPECT_EQ(view_->GetScrollPosition().y, 0) << "only towards the edge the pointer is at";
    EXPECT_EQ(view_->GetScrollPosition().x % (kWidth / 40), 0) << "in steps of a fortieth of the width";
    view_->OnLButtonUp(0, kWidth - 1, 50);
    const int stopped = view_->GetScrollPosition().x;
    SendMessage(WindowHandle(view_.get()), WM_TIMER, CLayerView::kTimerAutoscroll, 0);
    EXPECT_EQ(view_->GetScrollPosition().x, stopped) << "released: the next tick stops the scrolling";
}
