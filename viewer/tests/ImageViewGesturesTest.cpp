// The viewer's image view: what its mouse gestures ask of the viewer and its frame (the
// right-drag that drags the picture out, full screen, the context menu, the zoom tool, the
// selection tool's panning), its text overlays and the switch that stops its painting.

#include "viewer/tests/ViewerFixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace viewertest {
namespace {

struct FrameMessage {
    UINT message;
    WPARAM wParam;
};

class RecordingViewer : public ViewerHost {
public:
    bool StartEntryDrag() override
    {
        ++drags;
        return true;
    }
    void OnMouseMoveView(DWORD keys, int x, int y) override { ++moves; }
    int drags = 0;
    int moves = 0;
};

class ImageViewGestures : public ViewerFixture {
protected:
    void SetUp() override
    {
        ViewerFixture::SetUp();
        MakeViewer();
        pictures_->SetHost(&viewer_);
        SetMessageProc(WindowHandle(frame_.get()), [this](Message& message) -> LRESULT {
            if (message.message == WM_VIEWER_LOAD_COMPLETE) {
                pictures_->OnLoadComplete();
                return 0;
            }
            messages_.push_back({message.message, message.wParam});
            // The frame routes the picture area's commands to it.
            if (message.message == WM_COMMAND && pictures_->HandlesCommand(static_cast<UINT>(message.wParam)))
                pictures_->RunCommand(static_cast<UINT>(message.wParam));
            return 0;
        });
        ASSERT_EQ(Open({Ppm("wide.ppm", 400, 300)}, 0), 1);
        ASSERT_TRUE(WaitForLoad());
        messages_.clear();
    }

    VImageView* View() { return pictures_->GetImageView(); }
    QWidget* Window() { return View()->GetImageWindow(); }

    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent event(type, QPointF(at), Window()->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(Window(), &event);
    }
    // The pointer comes to from, the right button goes down there, the pointer moves to each
    // point with the button held, and the button goes up.
    void RightDrag(QPoint from, const std::vector<QPoint>& moves, Qt::MouseButtons alsoHeld = Qt::NoButton)
    {
        Mouse(QEvent::MouseMove, from, Qt::NoButton, alsoHeld);
        Mouse(QEvent::MouseButtonPress, from, Qt::RightButton, Qt::RightButton | alsoHeld);
        for (QPoint p : moves)
            Mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::RightButton | alsoHeld);
        const QPoint last = moves.empty() ? from : moves.back();
        Mouse(QEvent::MouseButtonRelease, last, Qt::RightButton, alsoHeld);
    }
    std::vector<UINT> Commands() const
    {
        std::vector<UINT> ids;
        for (const FrameMessage& m : messages_)
            if (m.message == WM_COMMAND)
                ids.push_back(static_cast<UINT>(m.wParam));
        return ids;
    }
    int ContextMenus() const
    {
        return static_cast<int>(std::count_if(messages_.begin(), messages_.end(),
                                              [](const FrameMessage& m) { return m.message == kViewerContextMenu; }));
    }

    RecordingViewer viewer_;
    std::vector<FrameMessage> messages_;
};

TEST_F(ImageViewGestures, ARightDragOfMoreThanNinePixelsDragsThePictureOutInsteadOfTheMenu)
{
    const struct {
        const char* name;
        QPoint to;
        int drags;
        int menus;
    } cases[] = {
        {"9 across", {59, 40}, 0, 1},
        {"9 down", {50, 49}, 0, 1},
        {"10 across", {60, 40}, 1, 0},
        {"10 up", {50, 30}, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages_.clear();
        viewer_.drags = 0;
        RightDrag({50, 40}, {c.to, c.to});
        EXPECT_EQ(viewer_.drags, c.drags) << "one drag at most";
        EXPECT_EQ(ContextMenus(), c.menus);
        EXPECT_TRUE(Commands().empty());
    }
}

TEST_F(ImageViewGestures, TheButtonsThatRunViewerCommands)
{
    RightDrag({50, 40}, {}, Qt::LeftButton);
    EXPECT_EQ(Commands(), std::vector<UINT>{ID_VIEWER_FULL_SCREEN}) << "right with left held";
    EXPECT_EQ(ContextMenus(), 0);
    messages_.clear();
    Mouse(QEvent::MouseButtonPress, {20, 20}, Qt::MiddleButton, Qt::MiddleButton);
    EXPECT_EQ(Commands(), std::vector<UINT>{ID_VIEWER_FULL_SCREEN}) << "middle";
    messages_.clear();
    Mouse(QEvent::MouseButtonDblClick, {20, 20}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(Commands(), std::vector<UINT>{ID_VIEWER_BROWSE}) << "double click";
    messages_.clear();
    View()->SetZoomTool();
    Mouse(QEvent::MouseButtonDblClick, {20, 20}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(Commands().empty()) << "no browser from the zoom tool";
}

TEST_F(ImageViewGestures, TheZoomToolZoomsOutOnTheRightAndInAroundTheLeftClick)
{
    pictures_->SetZoom(1.0, false);
    View()->SetZoomTool();
    RightDrag({50, 40}, {});
    EXPECT_EQ(Commands(), std::vector<UINT>{ID_VIEWER_ZOOM_OUT});
    EXPECT_EQ(ContextMenus(), 0);
    EXPECT_DOUBLE_EQ(View()->GetZoom(), 0.7);

    pictures_->SetZoom(1.0, false);
    const POINT origin = View()->GetOrigin();
    const QPoint click(60, 30);
    const double pictureX = click.x() + origin.x;
    const double pictureY = click.y() + origin.y;
    Mouse(QEvent::MouseButtonPress, click, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, click, Qt::LeftButton, Qt::NoButton);
    EXPECT_DOUBLE_EQ(View()->GetZoom(), 1.5);
    // The clicked picture point lies at the centre of the view (within the scroll limits).
    const POINT after = View()->GetOrigin();
    const POINT limits = View()->GetScrollLimits();
    EXPECT_EQ(after.x, std::clamp<LONG>(static_cast<LONG>(pictureX * 1.5) - Window()->width() / 2, 0, limits.x));
    EXPECT_EQ(after.y, std::clamp<LONG>(static_cast<LONG>(pictureY * 1.5) - Window()->height() / 2, 0, limits.y));
}

TEST_F(ImageViewGestures, WithTheSelectionToolARightClickAfterPanningDoesNothing)
{
    pictures_->SetZoom(1.0, false);
    View()->SetSelectTool();
    const POINT before = View()->GetOrigin();
    RightDrag({100, 80}, {{90, 75}, {60, 50}});
    EXPECT_NE(View()->GetOrigin().x, before.x) << "the right button panned";
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(viewer_.drags, 0) << "no drag out while a tool is on";
    EXPECT_FALSE(View()->ScrolledInTool());

    RightDrag({100, 80}, {});
    EXPECT_EQ(ContextMenus(), 1) << "without panning the menu comes";
}

TEST_F(ImageViewGestures, DisabledPaintingDrawsNothingOverlaysIncluded)
{
    TextOverlaySettings overlays;
    overlays.header.text = "   Top";
    overlays.header.enabled = 1;
    overlays.header.showBackground = 1;
    overlays.header.backColor = RGB(0, 255, 0);
    View()->SetOverlays(overlays);
    const QColor marker(255, 0, 255);
    auto paint = [&] {
        QImage image(Window()->size(), QImage::Format_RGB32);
        image.fill(marker);
        Window()->render(&image);
        return image;
    };
    View()->EnablePainting(false);
    const QImage disabled = paint();
    for (int y = 0; y < disabled.height(); y += 7)
        for (int x = 0; x < disabled.width(); x += 7)
            ASSERT_EQ(disabled.pixelColor(x, y), marker) << x << "," << y;

    View()->EnablePainting(true);
    const QImage enabled = paint();
    const RECT top = View()->GetTopOverlayBox();
    ASSERT_FALSE(RectIsEmpty(top));
    EXPECT_EQ(top.top, 0) << "the box starts at the top, the text 4 pixels inside it";
    EXPECT_EQ(enabled.pixelColor(top.left + 2, top.top + 2), QColor(0, 255, 0)) << "the overlay's background";
    EXPECT_NE(enabled.pixelColor(Window()->width() / 2, Window()->height() / 2), marker) << "the picture";
}

TEST_F(ImageViewGestures, AnOverlayTallerThanATenthOfTheViewIsNotDrawn)
{
    TextOverlaySettings overlays;
    overlays.footer.text = "Bottom\nwith\nmany\nlines\nof\ntext";
    overlays.footer.enabled = 1;
    overlays.header.text = "shown off";
    overlays.header.enabled = 0;
    View()->SetOverlays(overlays);
    QImage image(Window()->size(), QImage::Format_RGB32);
    Window()->render(&image);
    EXPECT_TRUE(RectIsEmpty(View()->GetBottomOverlayBox()));
    EXPECT_TRUE(RectIsEmpty(View()->GetTopOverlayBox()));
}

TEST_F(ImageViewGestures, ScrollingToAPositionClampsItToTheLimits)
{
    pictures_->SetZoom(1.0, false);
    const POINT limits = View()->GetScrollLimits();
    ASSERT_GT(limits.x, 0);
    POINT far{100000, -5};
    SendMessage(View()->GetImageWindowHandle(), kViewScrollTo, 0, reinterpret_cast<LPARAM>(&far));
    EXPECT_EQ(View()->GetOrigin().x, limits.x);
    EXPECT_EQ(View()->GetOrigin().y, 0);
}

} // namespace
} // namespace viewertest
