// The image view's pointer tools: panning, the selection frame with its handles, automatic
// scrolling while selecting, the cursor shapes, and the magnifier and overview windows that
// follow the pointer and the scroll position.

#include "core/WindowUtils.h"
#include "imageview/ImageView.h"
#include "imageview/MagnifierWindows.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr LONG kNone = 0x7fff;
constexpr int kHandleSize = 8;

bool IsNone(const POINT& p)
{
    return p.x == kNone && p.y == kNone;
}

LONG RoundTimes(LONG v, double zoom)
{
    return static_cast<LONG>(std::lround(v * zoom));
}

const QCursor& SizingCursor(int handle)
{
    static const QCursor diagonal(Qt::SizeFDiagCursor);
    static const QCursor antiDiagonal(Qt::SizeBDiagCursor);
    static const QCursor horizontal(Qt::SizeHorCursor);
    static const QCursor vertical(Qt::SizeVerCursor);
    switch (handle) {
    case 1:
    case 8:
        return diagonal;
    case 3:
    case 6:
        return antiDiagonal;
    case 4:
    case 5:
        return horizontal;
    default:
        return vertical;
    }
}

const QCursor& BlankCursor()
{
    static const QCursor blank(Qt::BlankCursor);
    return blank;
}

} // namespace

void ImageView::SetScrollTool()
{
    selectTool_ = zoomTool_ = false;
}

void ImageView::SetSelectTool()
{
    selectTool_ = true;
    zoomTool_ = false;
}

void ImageView::SetZoomTool()
{
    zoomTool_ = true;
    selectTool_ = false;
    forcedSelection_ = false;
}

// ---- Selection geometry -------------------------------------------------------------------

void ImageView::GetSelectionRect(RECT* out, int mode)
{
    if (!out)
        return;
    *out = selection_;
    if (RectIsEmpty(selection_) || !image_)
        return;
    if (mode == 0 || mode == 2) {
        *out = RECT{RoundTimes(selection_.left, zoom_), RoundTimes(selection_.top, zoom_),
                    RoundTimes(selection_.right, zoom_), RoundTimes(selection_.bottom, zoom_)};
        if (mode == 0) {
            out->left -= origin_.x;
            out->right -= origin_.x;
            out->top -= origin_.y;
            out->bottom -= origin_.y;
        }
    }
}

void ImageView::GetDragRect(RECT* out, int mode)
{
    if (!out)
        return;
    const SIZE zoomed = GetZoomedSize();
    ClipNormalizedRect(out, downPoint_.x + origin_.x, downPoint_.y + origin_.y, lastPoint_.x + origin_.x,
                       lastPoint_.y + origin_.y, 0, 0, zoomed.cx, zoomed.cy);
    if (mode == 0) {
        out->left -= origin_.x;
        out->right -= origin_.x;
        out->top -= origin_.y;
        out->bottom -= origin_.y;
    } else if (mode == 1 && zoom_ > 0) {
        *out = RECT{static_cast<LONG>(std::lround(out->left / zoom_)), static_cast<LONG>(std::lround(out->top / zoom_)),
                    static_cast<LONG>(std::lround(out->right / zoom_)),
                    static_cast<LONG>(std::lround(out->bottom / zoom_))};
    }
}

bool ImageView::IsPointInSelection(int x, int y)
{
    if (RectIsEmpty(selection_))
        return false;
    RECT r;
    GetSelectionRect(&r, 0);
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

RECT ImageView::GetHandleRect(const RECT& frame, int handle) const
{
    const LONG xs[] = {frame.left, (frame.left + frame.right) / 2, frame.right};
    const LONG ys[] = {frame.top, (frame.top + frame.bottom) / 2, frame.bottom};
    static const int column[] = {0, 0, 1, 2, 0, 2, 0, 1, 2};
    static const int row[] = {0, 0, 0, 0, 1, 1, 2, 2, 2};
    if (handle < 1 || handle > 8)
        return RECT{0, 0, 0, 0};
    const LONG cx = xs[column[handle]];
    const LONG cy = ys[row[handle]];
    return RECT{cx - kHandleSize / 2, cy - kHandleSize / 2, cx + kHandleSize / 2, cy + kHandleSize / 2};
}

int ImageView::HitTestHandle(const RECT& frame, int x, int y) const
{
    if (!handles_)
        return 0;
    for (int handle = 1; handle <= 8; ++handle) {
        const RECT r = GetHandleRect(frame, handle);
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return handle;
    }
    return 0;
}

int ImageView::SetHandleFromPoint(int x, int y)
{
    if (!handles_)
        return 0;
    RECT frame;
    GetSelectionRect(&frame, 0);
    activeHandle_ = RectIsEmpty(selection_) ? 0 : HitTestHandle(frame, x, y);
    return activeHandle_;
}

int ImageView::DragSelectionHandle(RECT* frame, int x, int y)
{
    if (!handles_ || !frame || IsNone(lastPoint_))
        return 0;
    const LONG dx = x - lastPoint_.x;
    const LONG dy = y - lastPoint_.y;
    const int h = activeHandle_;
    if (h == 1 || h == 4 || h == 6)
        frame->left += dx;
    if (h == 3 || h == 5 || h == 8)
        frame->right += dx;
    if (h == 1 || h == 2 || h == 3)
        frame->top += dy;
    if (h == 6 || h == 7 || h == 8)
        frame->bottom += dy;
    AdjustSelectionHandle(frame);
    return 1;
}

// A frame dragged inside out is turned the right way, and the active handle moves with the
// corner or edge the pointer holds.
void ImageView::AdjustSelectionHandle(RECT* frame)
{
    if (!handles_ || !frame)
        return;
    const bool horizontal = frame->left >= frame->right;
    const bool vertical = frame->top >= frame->bottom;
    if (!horizontal && !vertical)
        return;
    struct Turn {
        int handle, onlyHorizontal, both, onlyVertical;
    };
    static const Turn turns[] = {{1, 3, 8, 6}, {3, 1, 6, 8}, {6, 8, 3, 1}, {8, 6, 1, 3},
                                 {2, 2, 7, 7}, {7, 7, 2, 2}, {4, 5, 5, 4}, {5, 4, 4, 5}};
    for (const Turn& t : turns) {
        if (t.handle == activeHandle_) {
            activeHandle_ = horizontal && vertical ? t.both : horizontal ? t.onlyHorizontal : t.onlyVertical;
            break;
        }
    }
    if (horizontal)
        std::swap(frame->left, frame->right);
    if (vertical)
        std::swap(frame->top, frame->bottom);
}

// ---- Drawing the frame --------------------------------------------------------------------

namespace {

// Inverts every other pixel along the outline, so the frame stays visible on any picture.
void InvertFocusRect(QPainter& painter, const QRect& outline)
{
    if (outline.width() <= 0 || outline.height() <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(Qt::NoPen);
    // Each outline pixel once, in a checkerboard, so no pixel is inverted twice at the corners.
    const auto invert = [&](int x, int y) {
        if ((x + y) % 2 == 0)
            painter.fillRect(x, y, 1, 1, Qt::white);
    };
    for (int x = outline.left(); x <= outline.right(); ++x) {
        invert(x, outline.top());
        if (outline.bottom() != outline.top())
            invert(x, outline.bottom());
    }
    for (int y = outline.top() + 1; y < outline.bottom(); ++y) {
        invert(outline.left(), y);
        if (outline.right() != outline.left())
            invert(outline.right(), y);
    }
    painter.restore();
}

} // namespace

void ImageView::DrawSelection(QPainter& painter, const RECT* rect)
{
    RECT frame;
    if (rect)
        frame = *rect;
    else
        GetSelectionRect(&frame, 0);
    drawnFrame_ = frame;
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(Qt::black);
    painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
    // The outline covers the frame's edge pixels, right and bottom ones included; a stroked
    // rectangle reaches one pixel past its size, so it is drawn one pixel smaller.
    const QRect outline(QPoint(frame.left, frame.top), QPoint(frame.right - 1, frame.bottom - 1));
    painter.drawRect(outline.adjusted(0, 0, -1, -1));
    InvertFocusRect(painter, outline);
    if (handles_) {
        painter.setBackgroundMode(Qt::TransparentMode);
        for (int handle = 1; handle <= 8; ++handle) {
            const RECT r = GetHandleRect(frame, handle);
            const QRect square(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
            painter.setPen(QPen(Qt::black, 1));
            painter.drawRect(square.adjusted(0, 0, -1, -1));
            painter.fillRect(square.adjusted(1, 1, -1, -1), QColor(255, 200, 0));
        }
    }
    painter.restore();
}

void ImageView::DrawSelectionAt(int x1, int y1, int x2, int y2)
{
    MakeNormalizedRect(&drawnFrame_, x1, y1, x2, y2);
    InvalidateSelection(true);
}

// Repaints the four strips under the frame (the drawn one with the flag, else the selection's),
// so a frame that moved or ended leaves nothing behind.
void ImageView::InvalidateSelection(bool useDrawnFrame)
{
    RECT frame;
    if (useDrawnFrame)
        frame = drawnFrame_;
    else
        GetSelectionRect(&frame, 0);
    const int m = handles_ ? 4 : 1;
    const auto strip = [&](LONG left, LONG top, LONG right, LONG bottom) {
        left = std::max<LONG>(0, left);
        top = std::max<LONG>(0, top);
        if (right > left && bottom > top)
            window_->update(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    };
    strip(frame.left - m, frame.top - m, frame.right + m, frame.top + m);
    strip(frame.left - m, frame.bottom - m, frame.right + m, frame.bottom + m);
    strip(frame.left - m, frame.top - m, frame.left + m, frame.bottom + m);
    strip(frame.right - m, frame.top - m, frame.right + m, frame.bottom + m);
}

void ImageView::ResetPointerState()
{
    if (selecting_ || forcedSelection_) {
        RefreshCursor();
        selecting_ = forcedSelection_ = false;
    }
    InvalidateSelection(true);
    InvalidateSelection(false);
    selection_ = RECT{0, 0, 0, 0};
    drawnFrame_ = RECT{0, 0, 0, 0};
    downPoint_ = POINT{kNone, kNone};
}

// ---- Pointer handlers ---------------------------------------------------------------------

void ImageView::HandleMouseMove(int x, int y, DWORD keys)
{
    if (magnifierOn_)
        UpdateMagnifier(x, y);
    OnMouseMove(x, y, keys);
}

LRESULT ImageView::OnButtonDown(int x, int y, DWORD keys)
{
    downPoint_ = POINT{x, y};
    SetHandleFromPoint(x, y);
    if (IsScrollable() && !forcedSelection_ && !(keys & MK_SHIFT) && !zoomTool_) {
        panning_ = true;
        lastPoint_ = POINT{x, y};
    }
    HandleMouseMove(x, y, keys | MK_LBUTTON);
    return 0;
}

LRESULT ImageView::OnMouseMove(int x, int y, DWORD keys)
{
    const QCursor* cursor = load_->loading ? &busyCursor_ : &arrowCursor_;
    const bool shift = (keys & MK_SHIFT) != 0;
    const int distance = 2 * QApplication::startDragDistance();
    const bool dragging = selectionAllowed_ && image_ && (keys & MK_LBUTTON) && !IsNone(downPoint_) &&
                          (std::abs(x - downPoint_.x) >= distance || std::abs(y - downPoint_.y) >= distance);
    if (dragging) {
        if (!selecting_ && (!zoomTool_ || shift) && (forcedSelection_ || !IsScrollable() || shift || selectTool_)) {
            if (activeHandle_ == 0) {
                InvalidateSelection(false);
                lastPoint_ = POINT{kNone, kNone};
            } else {
                GetSelectionRect(&drawnFrame_, 0);
            }
            selection_ = RECT{0, 0, 0, 0};
            forcedSelection_ = false;
            selecting_ = true;
            panning_ = false;
        }
        if (selecting_) {
            if (!IsNone(lastPoint_))
                InvalidateSelection(true);
            if (activeHandle_ != 0 && DragSelectionHandle(&drawnFrame_, x, y))
                InvalidateSelection(true);
            else if (activeHandle_ == 0)
                DrawSelectionAt(downPoint_.x, downPoint_.y, x, y);
        }
    }
    const bool pans = (panning_ && !selectTool_) || ((keys & MK_RBUTTON) && (zoomTool_ || selectTool_));
    if (pans && !IsNone(lastPoint_) && (lastPoint_.x != x || lastPoint_.y != y))
        ScrollBy(lastPoint_.x - x, lastPoint_.y - y);
    if (IsScrollable() && selecting_ && !autoScrollTimer_ &&
        (x <= 1 || y <= 1 || x >= window_->width() - 2 || y >= window_->height() - 2)) {
        SetTimer(windowHandle_, kAutoScrollTimer, 30);
        autoScrollTimer_ = true;
    }
    const DWORD held = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_CONTROL;
    if (selecting_ || forcedSelection_ || (selectionAllowed_ && (shift || selectTool_))) {
        cursor = &selectCursor_;
        if (handles_) {
            RECT frame;
            GetSelectionRect(&frame, 0);
            const int handle = activeHandle_              ? activeHandle_
                               : !RectIsEmpty(selection_) ? HitTestHandle(frame, x, y)
                                                          : 0;
            if (handle)
                cursor = &SizingCursor(handle);
        }
    } else if (IsPointInSelection(x, y) || zoomTool_) {
        cursor = &zoomCursor_;
    } else if (hideCursor_ && RectIsEmpty(selection_) && !(keys & held)) {
        cursor = &BlankCursor();
    } else if (IsScrollable()) {
        if (panning_)
            cursor = &grabCursor_;
        else if (cursor == &arrowCursor_)
            cursor = &scrollCursor_;
    } else if (hideCursor_ && !(keys & held)) {
        cursor = &BlankCursor();
    }
    if (window_->rect().contains(QPoint(x, y)))
        SetCursorShape(cursor);
    lastPoint_ = POINT{x, y};
    return 0;
}

LRESULT ImageView::OnButtonUp(int x, int y, DWORD keys)
{
    if (!image_)
        return 0;
    if (panning_) {
        panning_ = false;
        HandleMouseMove(x, y, keys);
    }
    if (!selecting_) {
        if (!RectIsEmpty(selection_)) {
            if (IsPointInSelection(x, y)) {
                OnClickInSelection();
            } else if ((keys & MK_SHIFT) || !IsScrollable() || selectTool_) {
                InvalidateSelection(false);
                selection_ = RECT{0, 0, 0, 0};
            }
        }
        downPoint_ = POINT{kNone, kNone};
        activeHandle_ = 0;
        return 0;
    }
    selecting_ = false;
    RefreshCursor();
    if (activeHandle_ != 0)
        DragSelectionHandle(&drawnFrame_, x, y);
    const SIZE zoomed = GetZoomedSize();
    RECT zoomedFrame;
    ClipNormalizedRect(&zoomedFrame, drawnFrame_.left + origin_.x, drawnFrame_.top + origin_.y,
                       drawnFrame_.right + origin_.x, drawnFrame_.bottom + origin_.y, 0, 0, zoomed.cx, zoomed.cy);
    if (zoomedFrame.right - zoomedFrame.left > 2 || zoomedFrame.bottom - zoomedFrame.top > 2) {
        InvalidateSelection(true);
        selection_ = RECT{static_cast<LONG>(std::lround(zoomedFrame.left / zoom_)),
                          static_cast<LONG>(std::lround(zoomedFrame.top / zoom_)),
                          static_cast<LONG>(std::lround(zoomedFrame.right / zoom_)),
                          static_cast<LONG>(std::lround(zoomedFrame.bottom / zoom_))};
        InvalidateSelection(false);
        OnSelectionMade();
    } else {
        ResetPointerState();
    }
    downPoint_ = POINT{kNone, kNone};
    activeHandle_ = 0;
    return 0;
}

void ImageView::SetCursorShape(const QCursor* cursor)
{
    shownCursor_ = cursor;
    if (cursor)
        window_->setCursor(*cursor);
    else
        window_->unsetCursor();
}

void ImageView::AutoScroll()
{
    const int w = window_->width();
    const int h = window_->height();
    const POINT p = PointerInWindow();
    const int sx = (w / 40) * (p.x >= w - 2 ? 1 : p.x <= 1 ? -1 : 0);
    const int sy = (h / 40) * (p.y >= h - 2 ? 1 : p.y <= 1 ? -1 : 0);
    if (sx == 0 && sy == 0) {
        KillTimer(windowHandle_, kAutoScrollTimer);
        autoScrollTimer_ = false;
        return;
    }
    ScrollBy(sx, sy);
    HandleMouseMove(p.x, p.y, 0);
}

// ---- Magnifier and overview ---------------------------------------------------------------

void ImageView::EnableMagnifier(bool on)
{
    magnifierOn_ = on;
    if (on) {
        ShowMagnifier();
    } else {
        if (!magnifier_.docked)
            SetCursorShape(nullptr);
        if (magnifierWindow_)
            DestroyWindow(magnifierWindow_);
        magnifierWindow_ = nullptr;
    }
    window_->update();
}

void ImageView::ShowMagnifier()
{
    if (!magnifierWindow_ || !IsWindow(magnifierWindow_))
        magnifierWindow_ = CreateMagnifyWindow(magnifierParent_ ? magnifierParent_ : window_);
    SIZE size{magnifier_.size, magnifier_.size};
    SendMessage(magnifierWindow_, kMagnifierSize, 0, reinterpret_cast<LPARAM>(&size));
    SendMessage(magnifierWindow_, kMagnifierRound, 0, magnifier_.round);
    SendMessage(magnifierWindow_, kMagnifierMagnification, 0, reinterpret_cast<LPARAM>(&magnifier_.magnification));
    SendMessage(magnifierWindow_, kMagnifierDocked, 0, magnifier_.docked);
    SendMessage(magnifierWindow_, kMagnifierQuality, 0, magnifier_.smooth ? 2 : 0);
    SendMessage(magnifierWindow_, kMagnifierImage, 0, reinterpret_cast<LPARAM>(image_));
    if (!magnifier_.docked)
        SetCursorShape(&BlankCursor());
    ShowWindow(magnifierWindow_, SW_SHOW);
}

void ImageView::UpdateMagnifier(int x, int y)
{
    if (!magnifierWindow_ || !IsWindow(magnifierWindow_))
        ShowMagnifier();
    SendMessage(magnifierWindow_, kMagnifierZoom, 0, reinterpret_cast<LPARAM>(&zoom_));
    POINT centre{static_cast<LONG>((origin_.x + x) / zoom_), static_cast<LONG>((origin_.y + y) / zoom_)};
    SendMessage(magnifierWindow_, kMagnifierCentre, 0, reinterpret_cast<LPARAM>(&centre));
    if (!magnifier_.docked) {
        // The lens is centred on the pointer it magnifies.
        if (QWidget* lens = WidgetFromHandle(magnifierWindow_)) {
            QPoint at(x - magnifier_.size / 2, y - magnifier_.size / 2);
            if (lens->parentWidget() && lens->parentWidget() != window_)
                at = lens->parentWidget()->mapFrom(window_, at);
            lens->move(at);
        }
    }
}

QWidget* ImageView::GetMagnifierWindow() const
{
    return magnifierWindow_ ? WidgetFromHandle(magnifierWindow_) : nullptr;
}

void ImageView::ShowOverviewWindow(int extraHeight)
{
    if (!overviewWindow_ || !IsWindow(overviewWindow_)) {
        overviewWindow_ = CreateSurveyWindow(overviewParent_ ? overviewParent_ : owner_, true);
        SendMessage(overviewWindow_, kOverviewExtraHeight, 0, extraHeight);
    }
    if (image_ && image_->GetPageBitmap(shownPage_) && !load_->loading)
        SendMessage(overviewWindow_, kOverviewBitmapAsync, 0,
                    reinterpret_cast<LPARAM>(image_->GetPageBitmap(shownPage_)));
    SendMessage(overviewWindow_, kOverviewViewWindow, 0, reinterpret_cast<LPARAM>(windowHandle_));
    ShowWindow(overviewWindow_, SW_SHOW);
    UpdateOverviewWindow();
}

void ImageView::UpdateOverviewWindow()
{
    if (!overviewWindow_ || !IsWindow(overviewWindow_))
        return;
    SendMessage(overviewWindow_, kOverviewOrigin, 0, reinterpret_cast<LPARAM>(&origin_));
    SendMessage(overviewWindow_, kOverviewLimits, 0, reinterpret_cast<LPARAM>(&limits_));
    SendMessage(overviewWindow_, kOverviewZoom, 0, reinterpret_cast<LPARAM>(&zoom_));
    if (QWidget* overview = WidgetFromHandle(overviewWindow_))
        overview->update();
}

QWidget* ImageView::GetOverviewWindow() const
{
    return overviewWindow_ ? WidgetFromHandle(overviewWindow_) : nullptr;
}
