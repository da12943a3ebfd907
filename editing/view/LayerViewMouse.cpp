// Mouse input of the layer view: panning, autoscroll, the handle cursors and the selection
// modes (rectangle, ellipse, freehand, moving and the offset drag).

#include "editing/view/LayerView.h"

#include "editing/view/OverlayTracker.h"
#include "editing/view/SelectionMask.h"

#include <QApplication>
#include <QPainter>

#include <cmath>
#include <cstdlib>

namespace {

Qt::CursorShape HandleCursor(int handle)
{
    switch (handle) {
    case 1:
    case 8: return Qt::SizeFDiagCursor;
    case 3:
    case 6: return Qt::SizeBDiagCursor;
    case 4:
    case 5: return Qt::SizeHorCursor;
    default: return Qt::SizeVerCursor;
    }
}

} // namespace

int CLayerView::Operation(UINT flags)
{
    if (flags & MK_SHIFT)
        return 1;
    if (flags & MK_CONTROL)
        return 2;
    return 0;
}

// The view point in picture pixels, rounded to the nearest instead of cut.
POINT CLayerView::ViewToImageRounded(int x, int y) const
{
    const double d = static_cast<double>(den_) / num_;
    return POINT{static_cast<LONG>(std::lround((x + scrollX_) * d - d)),
                 static_cast<LONG>(std::lround((y + scrollY_) * d - d))};
}

void CLayerView::OnLButtonDown(UINT flags, int x, int y)
{
    setFocus();
    buttonsUp_ = FALSE;
    if (ForwardsToHandler()) {
        handler_->OnLButtonDown(flags, x, y);
        return;
    }
    panning_ = TRUE;
    pan_ = POINT{x, y};
    if (state_.showSelection && !(flags & (MK_SHIFT | MK_CONTROL)) && state_.selectionMovable) {
        const POINT p = ViewToImage(x, y);
        const POINT at{p.x - moveCurrent_.x, p.y - moveCurrent_.y};
        if ((selection_ && selection_->Contains(at.x, at.y)) || (pieceHitTest_ && pieceHitTest_(at.x, at.y)))
            state_.mouseMode = kModeMoveSelection;
    }
    BeginSelectionStep(flags, x, y);
    dragging_ = TRUE;
    moved_ = FALSE;
}

void CLayerView::StartWorkingSelection()
{
    working_ = std::make_unique<SelectionMask>();
    if (selection_)
        working_->CopyFrom(*selection_);
    else
        working_->Init(dib_ && dib_->header ? dib_->GetWidth() : 0, dib_ && dib_->header ? dib_->GetHeight() : 0);
}

void CLayerView::BeginSelectionStep(UINT flags, int x, int y)
{
    drag_.start = drag_.current = drag_.previous = POINT{x, y};
    switch (state_.mouseMode) {
    case kModeRectangle:
    case kModeEllipse:
        StartWorkingSelection();
        rubberBand_ = RECT{0, 0, 0, 0};
        state_.rubberBand = 1;
        break;
    case kModeFreehand: {
        StartWorkingSelection();
        working_->Reset(Operation(flags));
        const POINT p = ViewToImage(x, y);
        drag_.start = drag_.current = drag_.previous = ImageToView(p.x, p.y);
        working_->AddPolygonPoint(p.x, p.y);
        break;
    }
    case kModeMoveSelection:
        movePrevious_ = moveStart_ = moveCurrent_;
        if (notify_)
            PostPoint(WM_LAYER_MOVE_STARTED, flags, drag_.start);
        break;
    case kModeOffsetDrag:
        moveStart_ = moveCurrent_ = movePrevious_ = POINT{0, 0};
        KillTimer(WindowHandle(this), kTimerAnimation);
        break;
    default: break;
    }
}

void CLayerView::OnMouseMove(UINT flags, int x, int y)
{
    if (flags == lastMove_.flags && x == lastMove_.x && y == lastMove_.y)
        return;
    lastMove_.flags = flags;
    lastMove_.x = x;
    lastMove_.y = y;
    trackingLeave_ = 1;
    if (const int handle = HitTestFrameHandle(x, y))
        viewport()->setCursor(HandleCursor(handle));
    if (state_.mouseMode != kModePan)
        moved_ = TRUE;
    if (ForwardsToHandler()) {
        handler_->OnMouseMove(flags, x, y);
        return;
    }
    if (panning_) {
        if (state_.mouseMode == kModePan) {
            ScrollBy(pan_.x - x, pan_.y - y);
            pan_ = POINT{x, y};
        } else if (state_.mouseMode != kModeFreehand) {
            StartAutoscrollIfNearEdge(x, y);
        }
    }
    if (dragging_)
        SelectionMoveStep(flags, x, y);
    else if (state_.brushOutline && buttonsUp_)
        ShowBrushOutline(x, y, TRUE);
}

void CLayerView::StartAutoscrollIfNearEdge(int x, int y)
{
    if (autoscrollTimer_ || !IsScrollable())
        return;
    if (x <= 1 || y <= 1 || x >= ClientWidth() - 2 || y >= ClientHeight() - 2)
        autoscrollTimer_ = SetTimer(WindowHandle(this), kTimerAutoscroll, 30);
}

void CLayerView::OnAutoscroll()
{
    const QPoint p = PointerPosition();
    const int w = ClientWidth(), h = ClientHeight();
    const int dx = p.x() <= 1 ? -w / 40 : p.x() >= w - 2 ? w / 40 : 0;
    const int dy = p.y() <= 1 ? -h / 40 : p.y() >= h - 2 ? h / 40 : 0;
    // The view's own record of the button: a release it was told of ends the scrolling.
    if ((dx == 0 && dy == 0) || buttonsUp_ || !dragging_) {
        KillTimer(WindowHandle(this), kTimerAutoscroll);
        autoscrollTimer_ = 0;
        return;
    }
    ScrollBy(dx, dy);
    if (notify_ && state_.mouseMode == kModeMoveSelection)
        Post(WM_LAYER_SELECTION_MOVING, 1, 0);
    // The pointer stands still while the picture moves under it: the drag goes on.
    lastMove_.x = lastMove_.y = -1;
    OnMouseMove(MK_LBUTTON, p.x(), p.y());
}

void CLayerView::SelectionMoveStep(UINT flags, int x, int y)
{
    switch (state_.mouseMode) {
    case kModeRectangle:
    case kModeEllipse: {
        const int halfX = std::max(1, QApplication::startDragDistance() / 2);
        if (std::abs(x - drag_.start.x) < halfX && std::abs(y - drag_.start.y) < halfX)
            return;
        EraseRubberBand();
        drag_.previous = drag_.current;
        drag_.current = POINT{x, y};
        DrawTracker(drag_.start.x, drag_.start.y, x, y);
        break;
    }
    case kModeFreehand: {
        const POINT p = ViewToImage(x, y);
        working_->AddPolygonPoint(p.x, p.y);
        {
            QPainter painter(&surface_);
            painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            painter.setPen(Qt::white);
            painter.drawLine(drag_.current.x, drag_.current.y, x, y);
        }
        viewport()->update();
        drag_.previous = drag_.current;
        drag_.current = POINT{x, y};
        break;
    }
    case kModeMoveSelection: {
        const POINT start = ViewToImage(drag_.start.x, drag_.start.y);
        const POINT now = ViewToImage(x, y);
        movePrevious_ = moveCurrent_;
        moveCurrent_ = POINT{moveStart_.x + now.x - start.x, moveStart_.y + now.y - start.y};
        if (notify_)
            Post(WM_LAYER_SELECTION_MOVING, flags, 0);
        InvalidateAll();
        break;
    }
    default: break;
    }
}

void CLayerView::OnLButtonUp(UINT flags, int x, int y)
{
    if (ForwardsToHandler()) {
        handler_->OnLButtonUp(flags, x, y);
        buttonsUp_ = TRUE;
        dragging_ = FALSE;
        return;
    }
    panning_ = FALSE;
    buttonsUp_ = TRUE;
    if (state_.brushOutline)
        ShowBrushOutline(x, y, TRUE);
    if (dragging_)
        SelectionEndStep(flags, x, y);
    dragging_ = FALSE;
    drag_ = DragPoints{};
}

void CLayerView::FinishShape(UINT flags, int x, int y)
{
    EraseRubberBand();
    state_.rubberBand = 0;
    const POINT a = ViewToImageRounded(drag_.start.x, drag_.start.y);
    const POINT b = ViewToImageRounded(x, y);
    working_->ApplyShape(a.x, a.y, b.x, b.y, Operation(flags), state_.mouseMode == kModeRectangle ? 1 : 2);
    AdoptWorkingSelection();
}

// The drawn selection becomes the view's own; the owner hears of it while notify is on.
void CLayerView::AdoptWorkingSelection()
{
    selection_ = std::move(working_);
    moveStart_ = moveCurrent_ = movePrevious_ = POINT{0, 0};
    if (notify_)
        Post(WM_LAYER_SELECTION_DRAWN, reinterpret_cast<WPARAM>(selection_.get()), state_.mouseMode);
}

void CLayerView::SelectionEndStep(UINT flags, int x, int y)
{
    switch (state_.mouseMode) {
    case kModeRectangle:
    case kModeEllipse: FinishShape(flags, x, y); break;
    case kModeFreehand:
        working_->ApplyPolygon();
        AdoptWorkingSelection();
        break;
    case kModeMoveSelection:
        if (notify_)
            PostPoint(WM_LAYER_MOVE_ENDED, flags, POINT{x, y});
        break;
    case kModeOffsetDrag:
        if (selection_)
            selection_->Offset(moveCurrent_.x, moveCurrent_.y);
        break;
    default: return;
    }
    RestartAnimation();
    InvalidateAll();
}

void CLayerView::RestartAnimation()
{
    if (state_.showSelection)
        trackerTimer_ = SetTimer(WindowHandle(this), kTimerAnimation, 1);
}

void CLayerView::OnRButtonDown(UINT /*flags*/, int x, int y)
{
    setFocus();
    buttonsUp_ = FALSE;
    panning_ = TRUE;
    pan_ = POINT{x, y};
}

void CLayerView::OnRButtonUp(UINT /*flags*/, int x, int y)
{
    panning_ = FALSE;
    buttonsUp_ = TRUE;
    if (state_.brushOutline)
        ShowBrushOutline(x, y, TRUE);
}

void CLayerView::OnLButtonDblClk(UINT flags, int x, int y)
{
    setFocus();
    if (ForwardsToHandler())
        handler_->OnLButtonDblClk(flags, x, y);
}

BOOL CLayerView::OnSetCursor(QWidget* /*window*/, UINT /*hitTest*/, UINT /*message*/)
{
    if (state_.cursorLeftToOwner)
        return FALSE;
    viewport()->unsetCursor();
    return TRUE;
}

void CLayerView::OnMouseLeave()
{
    trackingLeave_ = 0;
    HideBrushOutline();
    InvalidateAll();
    if (state_.leaveNotification == 4)
        Post(WM_LAYER_MOUSE_LEFT, 0, 0);
}

void CLayerView::ResetMouseState()
{
    EraseRubberBand();
    state_.rubberBand = 0;
    InvalidateSelection(FALSE);
    drag_ = DragPoints{};
    dragging_ = FALSE;
    panning_ = FALSE;
    working_.reset();
}
