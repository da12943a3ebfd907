// The pointer tools driven by mouse events on the image window: what a drag does with each
// tool, the selection's states and handles, and the magnifier and overview windows.

#include "imageview/MagnifierWindows.h"
#include "imageview/tests/ViewFixture.h"

#include <QApplication>

namespace {

using namespace viewtest;

class PointerTest : public ViewTest {
protected:
    // A picture that fits in the window (80 x 60) or one larger than it (400 x 300).
    void ShowPicture(bool large)
    {
        view_->SetImage(large ? Script("w=400 h=300") : Script("w=80 h=60"), kSetImageOwned, 0);
        view_->SetZoom(1.0);
        view_->CenterImageWindow();
        view_->AllowSelection(true);
        uitest::RunPending();
    }

    RECT Selection()
    {
        RECT r{};
        view_->GetSelectionRect(&r, 1);
        return r;
    }

    static bool Same(const RECT& a, const RECT& b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }

    // Far enough for a drag to start (twice the drag distance).
    int far_ = 0;
    void SetUp() override
    {
        ViewTest::SetUp();
        far_ = 2 * QApplication::startDragDistance() + 5;
    }
};

TEST_F(PointerTest, WithTheScrollToolADragSelectsOnAFittingPictureAndPansALargeOne)
{
    ShowPicture(false);
    Drag(10, 5, 10 + far_, 5 + far_);
    EXPECT_TRUE(Same(Selection(), RECT{10, 5, 10 + far_, 5 + far_}));
    EXPECT_EQ(view_->selectionsMade, 1);
    EXPECT_FALSE(view_->IsSelecting());

    ShowPicture(true);
    EXPECT_TRUE(RectIsEmpty(Selection()));
    Drag(100, 100, 100 - far_, 100 - 10);
    EXPECT_EQ(view_->GetOrigin().x, far_);
    EXPECT_EQ(view_->GetOrigin().y, 10);
    EXPECT_TRUE(RectIsEmpty(Selection()));
    EXPECT_FALSE(view_->IsPanning());

    // With Shift the same drag selects, in page coordinates past the scrolled origin.
    Drag(20, 20, 20 + far_, 20 + far_, Qt::ShiftModifier);
    EXPECT_TRUE(Same(Selection(), RECT{20 + far_, 30, 20 + 2 * far_, 30 + far_}));
    EXPECT_EQ(view_->GetOrigin().x, far_);
}

TEST_F(PointerTest, TheZoomToolNeitherPansNorSelectsWithTheLeftButtonButPansWithTheRight)
{
    ShowPicture(true);
    view_->SetZoomTool();
    ASSERT_TRUE(view_->IsZoomTool());
    Drag(100, 100, 100 - far_, 100 - far_);
    EXPECT_EQ(view_->GetOrigin().x, 0);
    EXPECT_TRUE(RectIsEmpty(Selection()));
    Drag(100, 100, 100 - far_, 100 - 7, Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(view_->GetOrigin().x, far_);
    EXPECT_EQ(view_->GetOrigin().y, 7);
    Drag(10, 10, 10 + far_, 10 + far_, Qt::ShiftModifier);
    EXPECT_FALSE(RectIsEmpty(Selection()));
}

TEST_F(PointerTest, ClicksInsideKeepTheSelectionAndOutsideRemoveIt)
{
    ShowPicture(false);
    view_->SetSelectTool();
    Drag(10, 10, 10 + far_, 10 + far_);
    const RECT made = Selection();
    ASSERT_FALSE(RectIsEmpty(made));
    QWidget* window = view_->GetImageWindow();
    Mouse(window, QEvent::MouseButtonPress, 15, 15, Qt::LeftButton, Qt::LeftButton);
    Mouse(window, QEvent::MouseButtonRelease, 15, 15, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(view_->clicksInSelection, 1);
    EXPECT_TRUE(Same(Selection(), made));
    Mouse(window, QEvent::MouseButtonPress, 75, 55, Qt::LeftButton, Qt::LeftButton);
    Mouse(window, QEvent::MouseButtonRelease, 75, 55, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(view_->clicksInSelection, 1);
    EXPECT_TRUE(RectIsEmpty(Selection()));
}

TEST_F(PointerTest, ADragThatEndsTwoPixelsWideOrLessLeavesNoSelection)
{
    ShowPicture(false);
    // Clamped into the page, a drag along its right edge is at most two pixels wide.
    Drag(78, 10, 78 + far_, 11);
    EXPECT_TRUE(RectIsEmpty(Selection()));
    EXPECT_EQ(view_->selectionsMade, 0);
    EXPECT_FALSE(view_->IsSelecting());
}

// The pixels along the frame's outline, clockwise from the top-left corner.
std::vector<QRgb> Outline(const QImage& image, const RECT& frame)
{
    std::vector<QRgb> pixels;
    const auto add = [&](int x, int y) { pixels.push_back(image.pixel(x, y) & 0xFFFFFF); };
    for (int x = frame.left; x < frame.right; ++x)
        add(x, frame.top);
    for (int y = frame.top + 1; y < frame.bottom; ++y)
        add(frame.right - 1, y);
    for (int x = frame.right - 2; x >= frame.left; --x)
        add(x, frame.bottom - 1);
    for (int y = frame.bottom - 2; y > frame.top; --y)
        add(frame.left, y);
    return pixels;
}

TEST_F(PointerTest, TheSelectionFrameIsTheSameBlackAndWhiteOutlineOnAnyPicture)
{
    std::vector<std::vector<QRgb>> outlines;
    for (const bool decoded : {false, true}) {
        SCOPED_TRACE(decoded ? "on a decoded picture" : "on the background");
        if (decoded) {
            ASSERT_TRUE(ShowAndLoad(Pnm(80, 60)));
            view_->SetZoom(1.0);
            view_->CenterImageWindow();
        } else {
            ShowPicture(false);
        }
        view_->AllowSelection(true);
        uitest::RunPending();
        const QImage before = GrabView();
        Drag(10, 8, 10 + far_ + 20, 8 + far_ + 10);
        RECT frame{};
        view_->GetSelectionRect(&frame, 0);
        ASSERT_FALSE(RectIsEmpty(frame));
        const QImage after = GrabView();
        outlines.push_back(Outline(after, frame));
        const std::vector<QRgb>& outline = outlines.back();
        EXPECT_TRUE(std::all_of(outline.begin(), outline.end(), [](QRgb c) { return c == 0 || c == 0xFFFFFF; }));
        EXPECT_NE(std::count(outline.begin(), outline.end(), 0u), 0);
        EXPECT_NE(std::count(outline.begin(), outline.end(), 0xFFFFFFu), 0);
        // Only the outline changes: the pixels just inside and just outside it are the picture's.
        const RECT inside{frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1};
        const RECT outside{frame.left - 1, frame.top - 1, frame.right + 1, frame.bottom + 1};
        EXPECT_EQ(Outline(after, inside), Outline(before, inside));
        EXPECT_EQ(Outline(after, outside), Outline(before, outside));
        if (decoded) {
            // The handles are 8 x 8 squares centred on the corners: a black outline around yellow.
            view_->EnableSelectionHandles(true);
            view_->GetImageWindow()->repaint();
            const QImage handles = GrabView();
            const RECT square{frame.right - 4, frame.bottom - 4, frame.right + 4, frame.bottom + 4};
            const std::vector<QRgb> border = Outline(handles, square);
            EXPECT_TRUE(std::all_of(border.begin(), border.end(), [](QRgb c) { return c == 0; }));
            for (const QRgb c :
                 Outline(handles, RECT{square.left + 1, square.top + 1, square.right - 1, square.bottom - 1}))
                EXPECT_EQ(c, 0xFFC800u);
            // Around the square only the frame's own edges pass.
            for (int y = square.top - 1; y <= square.bottom; ++y)
                for (int x = square.left - 1; x <= square.right; ++x) {
                    const bool ring =
                        x == square.left - 1 || x == square.right || y == square.top - 1 || y == square.bottom;
                    if (ring && x != frame.right - 1 && y != frame.bottom - 1) {
                        EXPECT_EQ(handles.pixel(x, y), before.pixel(x, y)) << x << "," << y;
                    }
                }
        }
    }
    EXPECT_EQ(outlines[0], outlines[1]);
}

TEST_F(PointerTest, AHandleDraggedPastTheOppositeEdgeBecomesTheMirroredHandle)
{
    ShowPicture(false);
    view_->SetSelectTool();
    view_->EnableSelectionHandles(true);
    Drag(20, 20, 20 + far_, 20 + far_);
    ASSERT_TRUE(Same(Selection(), RECT{20, 20, 20 + far_, 20 + far_}));
    RECT frame{};
    view_->GetSelectionRect(&frame, 0);
    EXPECT_EQ(view_->HitTestHandle(frame, 20, 20), 1);
    EXPECT_EQ(view_->HitTestHandle(frame, 20 + far_, 20 + far_), 8);
    EXPECT_EQ(view_->HitTestHandle(frame, 20 + far_ / 2, 20), 2);

    // Handle 1 taken past the right edge turns the frame: the pointer now holds handle 3.
    QWidget* window = view_->GetImageWindow();
    const int x1 = 20 + 2 * far_ + 4;
    Mouse(window, QEvent::MouseButtonPress, 20, 20, Qt::LeftButton, Qt::LeftButton);
    for (int x = 20; x <= x1; x += 4)
        Mouse(window, QEvent::MouseMove, std::min(x, 79), 20, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(view_->GetActiveHandle(), 3);
    Mouse(window, QEvent::MouseButtonRelease, 79, 20, Qt::LeftButton, Qt::NoButton);
    const RECT turned = Selection();
    EXPECT_EQ(turned.left, 20 + far_);
    EXPECT_EQ(turned.top, 20);
    EXPECT_EQ(turned.bottom, 20 + far_);
    EXPECT_GT(turned.right, turned.left);
}

TEST_F(PointerTest, TheDragRectangleKeepsItsPressPointOnThePictureAndGrowsWithAScroll)
{
    ShowPicture(true);
    QWidget* window = view_->GetImageWindow();
    Mouse(window, QEvent::MouseButtonPress, 30, 30, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    Mouse(window, QEvent::MouseMove, 30 + far_, 30 + far_, Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_TRUE(view_->IsSelecting());
    RECT before{};
    view_->GetDragRect(&before, 1);
    view_->ScrollBy(10, 5);
    RECT after{};
    view_->GetDragRect(&after, 1);
    // The press point stays on its picture point; the pointer's end follows the scroll.
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right, before.right + 10);
    EXPECT_EQ(after.bottom, before.bottom + 5);
    Mouse(window, QEvent::MouseButtonRelease, 30 + far_, 30 + far_, Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
}

TEST_F(PointerTest, TheMagnifierShowsTheAreaUnderThePointerAtTwiceTheSize)
{
    ASSERT_TRUE(ShowAndLoad(Pnm(64, 48)));
    MagnifierSettings settings;
    settings.round = 0;
    settings.smooth = 0;
    settings.magnification = 2.0;
    settings.size = 40;
    view_->SetMagnifierSettings(settings);
    view_->EnableMagnifier(true);
    QWidget* window = view_->GetImageWindow();
    Mouse(window, QEvent::MouseMove, 30, 25, Qt::NoButton, Qt::NoButton);
    uitest::RunPending();
    QWidget* lens = view_->GetMagnifierWindow();
    ASSERT_NE(lens, nullptr);
    EXPECT_EQ(lens->size(), QSize(40, 40));
    // The lens sits centred on the pointer and shows the 20 x 20 pixels around it.
    EXPECT_EQ(lens->pos(), QPoint(30 - 20, 25 - 20));
    const QImage shown = uitest::Grab(lens);
    int wrong = 0;
    for (int y = 1; y < 39; ++y)
        for (int x = 1; x < 39; ++x)
            wrong += (shown.pixel(x, y) & 0xFFFFFF) != (FixtureColour(20 + x / 2, 15 + y / 2) & 0xFFFFFF);
    EXPECT_EQ(wrong, 0);

    view_->EnableMagnifier(false);
    EXPECT_EQ(view_->GetMagnifierWindow(), nullptr);
}

TEST_F(PointerTest, TheOverviewShowsOnlyTheLastOfTwoQuickBitmaps)
{
    Dib red;
    Dib blue;
    ASSERT_TRUE(red.Create(300, 200, 24));
    ASSERT_TRUE(blue.Create(300, 200, 24));
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            red.SetPixel24(x, y, 0xFF0000);
            blue.SetPixel24(x, y, 0x0000FF);
        }
    HBITMAP first = red.CreateDibSection();
    HBITMAP second = blue.CreateDibSection();
    view_->SetImage(Script("w=300 h=200"), kSetImageOwned, 0);
    view_->ShowOverviewWindow(0);
    QWidget* overview = view_->GetOverviewWindow();
    ASSERT_NE(overview, nullptr);
    const HWND handle = WindowHandle(overview);
    SendMessage(handle, kOverviewBitmapAsync, 0, reinterpret_cast<LPARAM>(first));
    SendMessage(handle, kOverviewBitmapAsync, 0, reinterpret_cast<LPARAM>(second));
    const auto centre = [&] { return uitest::Grab(overview).pixel(overview->width() / 2, overview->height() / 2); };
    EXPECT_TRUE(uitest::RunUntil([&] { return (centre() & 0xFFFFFF) == 0x0000FF; }, 20000));
    DeleteObject(first);
    DeleteObject(second);
    red.Free();
    blue.Free();
}

TEST_F(PointerTest, TheOverviewTakesThePicturesShapeAndScrollsTheView)
{
    QWidget pane(owner_.get());
    pane.setGeometry(0, 0, 200, 200);
    pane.show();
    view_->SetOverviewParent(&pane);
    ShowPicture(true);
    Dib page;
    ASSERT_TRUE(page.Create(300, 200, 24));
    HBITMAP bitmap = page.CreateDibSection();
    view_->ShowOverviewWindow(0);
    QWidget* overview = view_->GetOverviewWindow();
    ASSERT_NE(overview, nullptr);
    const HWND handle = WindowHandle(overview);
    SendMessage(handle, kOverviewBitmapAsync, 0, reinterpret_cast<LPARAM>(bitmap));
    // 3:2 in a square pane: full width, centred vertically.
    EXPECT_EQ(overview->geometry(), QRect(0, 100 - 133 / 2, 200, 133));

    // The view shows 200 x 150 of 400 x 300: a click in the overview centres the frame there.
    uitest::RunPending();
    Mouse(overview, QEvent::MouseButtonPress, 100, 66, Qt::LeftButton, Qt::LeftButton);
    Mouse(overview, QEvent::MouseButtonRelease, 100, 66, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(view_->GetOrigin().x, 100);
    EXPECT_NEAR(view_->GetOrigin().y, 74, 2);

    // Without live scrolling only the frame moves.
    SendMessage(handle, kOverviewLiveScroll, 0, 0);
    Mouse(overview, QEvent::MouseButtonPress, 10, 10, Qt::LeftButton, Qt::LeftButton);
    Mouse(overview, QEvent::MouseButtonRelease, 10, 10, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(view_->GetOrigin().x, 100);
    SurveyStopScaling();
    DeleteObject(bitmap);
    page.Free();
}

TEST_F(PointerTest, APopUpOverviewKeepsItsLargerSideAndTakesThePicturesShape)
{
    struct Case {
        QSize window;
        QSize picture;
        QSize fitted;
    };
    const Case cases[] = {
        {{200, 200}, {300, 200}, {200, 133}},
        {{200, 200}, {200, 300}, {133, 200}},
        {{100, 250}, {300, 200}, {250, 166}},
        {{250, 100}, {100, 100}, {250, 250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.width() << "x" << c.window.height() << " with " << c.picture.width()
                                        << "x" << c.picture.height());
        const HWND handle = CreateSurveyWindow(owner_.get(), false);
        QWidget* overview = WidgetFromHandle(handle);
        ASSERT_NE(overview, nullptr);
        ASSERT_TRUE(overview->isWindow());
        overview->setGeometry(30, 40, c.window.width(), c.window.height());
        const QPoint place = overview->pos();
        Dib picture;
        ASSERT_TRUE(picture.Create(c.picture.width(), c.picture.height(), 24));
        SendMessage(handle, kOverviewPicture, 0, reinterpret_cast<LPARAM>(&picture));
        EXPECT_EQ(overview->size(), c.fitted);
        EXPECT_EQ(overview->pos(), place);
        // Fitted once, it stays as it is.
        SendMessage(handle, kOverviewPicture, 0, reinterpret_cast<LPARAM>(&picture));
        EXPECT_EQ(overview->size(), c.fitted);
        DestroyWindow(handle);
        uitest::RunPending();
        picture.Free();
    }
}

TEST_F(PointerTest, AnOverviewClosedWhileItsPictureIsReducedLeavesNothingBehind)
{
    Dib page;
    ASSERT_TRUE(page.Create(3000, 2000, 24));
    HBITMAP bitmap = page.CreateDibSection();
    for (int round = 0; round < 3; ++round) {
        const HWND overview = CreateSurveyWindow(owner_.get(), true);
        SendMessage(overview, kOverviewBitmapAsync, 0, reinterpret_cast<LPARAM>(bitmap));
        // The result, when it comes, is posted to a window that is gone, and freed unseen.
        DestroyWindow(overview);
        uitest::RunPending();
        EXPECT_FALSE(IsWindow(overview));
    }
    SurveyStopScaling();
    uitest::RunPending();
    DeleteObject(bitmap);
    page.Free();
}

TEST_F(PointerTest, TheOwnerHearsOfDoubleClicksRightClicksAndContextMenus)
{
    ShowPicture(false);
    std::vector<std::pair<UINT, int>> heard;
    SetMessageProc(WindowHandle(owner_.get()), [&](Message& message) {
        if (message.message == kViewNotify)
            heard.emplace_back(message.message, reinterpret_cast<const ViewNotifyHeader*>(message.lParam)->code);
        else if (message.message == kViewContextMenu)
            heard.emplace_back(message.message, static_cast<int>(message.wParam == reinterpret_cast<WPARAM>(
                                                                                       view_->GetImageWindowHandle())));
        return LRESULT{0};
    });
    QWidget* window = view_->GetImageWindow();
    Mouse(window, QEvent::MouseButtonDblClick, 10, 10, Qt::LeftButton, Qt::LeftButton);
    Mouse(window, QEvent::MouseButtonRelease, 10, 10, Qt::LeftButton, Qt::NoButton);
    Mouse(window, QEvent::MouseButtonPress, 10, 10, Qt::RightButton, Qt::RightButton);
    Mouse(window, QEvent::MouseButtonRelease, 10, 10, Qt::RightButton, Qt::NoButton);
    const std::vector<std::pair<UINT, int>> expected = {
        {kViewNotify, kViewDoubleClick}, {kViewNotify, kViewRightClick}, {kViewContextMenu, 1}};
    EXPECT_EQ(heard, expected);
}

TEST_F(PointerTest, TheCursorFollowsTheToolThePictureAndTheKeys)
{
    enum Tool { kScroll, kSelect, kZoom };
    struct Case {
        const char* name;
        bool large;
        Tool tool;
        bool hide;
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers modifiers;
        Qt::CursorShape shape;
    };
    const Case cases[] = {
        {"scroll tool, picture that fits", false, kScroll, false, Qt::NoButton, Qt::NoModifier, Qt::ArrowCursor},
        {"scroll tool, larger picture", true, kScroll, false, Qt::NoButton, Qt::NoModifier, Qt::OpenHandCursor},
        {"scroll tool with Shift", true, kScroll, false, Qt::NoButton, Qt::ShiftModifier, Qt::CrossCursor},
        {"select tool", true, kSelect, false, Qt::NoButton, Qt::NoModifier, Qt::CrossCursor},
        {"zoom tool", true, kZoom, false, Qt::NoButton, Qt::NoModifier, Qt::BitmapCursor},
        {"hidden, fitting", false, kScroll, true, Qt::NoButton, Qt::NoModifier, Qt::BlankCursor},
        {"hidden, larger", true, kScroll, true, Qt::NoButton, Qt::NoModifier, Qt::BlankCursor},
        {"hidden, button held", false, kScroll, true, Qt::RightButton, Qt::NoModifier, Qt::ArrowCursor},
        {"hidden, Ctrl held on a larger picture", true, kScroll, true, Qt::NoButton, Qt::ControlModifier,
         Qt::OpenHandCursor},
    };
    QWidget* window = view_->GetImageWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowPicture(c.large);
        if (c.tool == kSelect)
            view_->SetSelectTool();
        else if (c.tool == kZoom)
            view_->SetZoomTool();
        else
            view_->SetScrollTool();
        view_->SetHideCursor(c.hide);
        Mouse(window, QEvent::MouseMove, 30, 30, Qt::NoButton, c.buttons, c.modifiers);
        EXPECT_EQ(window->cursor().shape(), c.shape);
    }
}

TEST_F(PointerTest, PanningGrabsAndTheSelectionsInsideAndHandlesHaveTheirOwnCursors)
{
    QWidget* window = view_->GetImageWindow();
    ShowPicture(true);
    Mouse(window, QEvent::MouseButtonPress, 50, 50, Qt::LeftButton, Qt::LeftButton);
    Mouse(window, QEvent::MouseMove, 45, 48, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(window->cursor().shape(), Qt::ClosedHandCursor);
    Mouse(window, QEvent::MouseButtonRelease, 45, 48, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(window->cursor().shape(), Qt::OpenHandCursor);

    // A selection on a fitting picture: the zoom cursor inside it.
    ShowPicture(false);
    Drag(10, 10, 10 + far_ + 20, 10 + far_ + 10);
    const RECT frame = Selection();
    ASSERT_FALSE(RectIsEmpty(frame));
    const int midX = (frame.left + frame.right) / 2;
    const int midY = (frame.top + frame.bottom) / 2;
    Mouse(window, QEvent::MouseMove, midX, midY, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(window->cursor().shape(), Qt::BitmapCursor);

    // With the handles on and the select tool, each handle shows its sizing direction.
    view_->EnableSelectionHandles(true);
    view_->SetSelectTool();
    const struct {
        int x;
        int y;
        Qt::CursorShape shape;
    } handles[] = {
        {frame.left, frame.top, Qt::SizeFDiagCursor},
        {midX, frame.top, Qt::SizeVerCursor},
        {frame.right, frame.top, Qt::SizeBDiagCursor},
        {frame.left, midY, Qt::SizeHorCursor},
        {frame.right, midY, Qt::SizeHorCursor},
        {frame.left, frame.bottom, Qt::SizeBDiagCursor},
        {midX, frame.bottom, Qt::SizeVerCursor},
        {frame.right, frame.bottom, Qt::SizeFDiagCursor},
        {midX, midY, Qt::CrossCursor},
    };
    for (const auto& h : handles) {
        Mouse(window, QEvent::MouseMove, h.x, h.y, Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(window->cursor().shape(), h.shape) << h.x << "," << h.y;
    }
}

// The auto-scroll step is driven by hand with the pointer placed where the test says (the
// event loop does not run meanwhile, so the view's own timer never steps in).
TEST_F(PointerTest, SelectingAtTheWindowsEdgeScrollsAFortiethOfTheWindowAStepUntilTheLimit)
{
    ShowPicture(true);
    view_->SetSelectTool();
    QWidget* window = view_->GetImageWindow();
    ASSERT_EQ(window->size(), QSize(200, 150));
    ASSERT_EQ(view_->GetScrollLimits().x, 200);
    view_->ScrollBy(100, 0);
    const auto pointerAt = [&](int x, int y) {
        QCursor::setPos(window->mapToGlobal(QPoint(x, y)));
        ASSERT_EQ(window->mapFromGlobal(QCursor::pos()), QPoint(x, y));
    };
    const auto step = [&] { view_->OnTimer(kAutoScrollTimer); };
    Mouse(window, QEvent::MouseButtonPress, 100, 70, Qt::LeftButton, Qt::LeftButton);
    Mouse(window, QEvent::MouseMove, 199, 149, Qt::NoButton, Qt::LeftButton);
    ASSERT_TRUE(view_->IsSelecting());
    RECT before{};
    view_->GetDragRect(&before, 1);

    pointerAt(199, 149);
    step();
    EXPECT_EQ(view_->GetOrigin().x, 105);
    EXPECT_EQ(view_->GetOrigin().y, 3);
    // The rectangle being dragged keeps its press point on the picture and grows with the scroll.
    RECT after{};
    view_->GetDragRect(&after, 1);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.right - after.left, before.right - before.left + 5);

    for (int i = 0; i < 100; ++i)
        step();
    EXPECT_EQ(view_->GetOrigin().x, 200);
    EXPECT_EQ(view_->GetOrigin().y, 150);

    pointerAt(0, 70);
    step();
    EXPECT_EQ(view_->GetOrigin().x, 195);
    EXPECT_EQ(view_->GetOrigin().y, 150);

    // Away from the edges the step scrolls nothing and ends the automatic scrolling.
    pointerAt(100, 70);
    step();
    EXPECT_EQ(view_->GetOrigin().x, 195);
    Mouse(window, QEvent::MouseButtonRelease, 100, 70, Qt::LeftButton, Qt::NoButton);
    pointerAt(0, 70);
    // The interval under test: several of the automatic scrolling's ticks.
    uitest::RunUntil([] { return false; }, 100);
    EXPECT_EQ(view_->GetOrigin().x, 195);
}

} // namespace
