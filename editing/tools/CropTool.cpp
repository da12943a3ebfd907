#include "editing/tools/CropTool.h"

#include "editing/view/EditDIBView.h"
#include "editing/view/SelectionMask.h"
#include "imaging/Color.h"
#include "imaging/Convert.h"
#include "imaging/Operations.h"
#include "platform/ui/DeviceContext.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

int Round(double v)
{
    return static_cast<int>(v + 0.5);
}

QRect ToQRect(const RECT& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

RECT Inflated(RECT r, int by)
{
    return RECT{r.left - by, r.top - by, r.right + by, r.bottom + by};
}

RECT United(const RECT& a, const RECT& b)
{
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

bool Contains(const RECT& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

RECT Span(int x0, int x1, int y0, int y1)
{
    return RECT{x0, y0, x1, y1};
}

// The handle that stands where the dragged one was after the frame turned round.
int MirroredHorizontally(int handle)
{
    switch (handle) {
    case CCropTool::kTopLeft:
        return CCropTool::kTopRight;
    case CCropTool::kTopRight:
        return CCropTool::kTopLeft;
    case CCropTool::kBottomLeft:
        return CCropTool::kBottomRight;
    case CCropTool::kBottomRight:
        return CCropTool::kBottomLeft;
    case CCropTool::kLeft:
        return CCropTool::kRight;
    case CCropTool::kRight:
        return CCropTool::kLeft;
    default:
        return handle;
    }
}

int MirroredVertically(int handle)
{
    switch (handle) {
    case CCropTool::kTopLeft:
        return CCropTool::kBottomLeft;
    case CCropTool::kBottomLeft:
        return CCropTool::kTopLeft;
    case CCropTool::kTopRight:
        return CCropTool::kBottomRight;
    case CCropTool::kBottomRight:
        return CCropTool::kTopRight;
    case CCropTool::kTop:
        return CCropTool::kBottom;
    case CCropTool::kBottom:
        return CCropTool::kTop;
    default:
        return handle;
    }
}

bool MovesLeft(int h)
{
    return h == CCropTool::kTopLeft || h == CCropTool::kBottomLeft || h == CCropTool::kLeft;
}
bool MovesRight(int h)
{
    return h == CCropTool::kTopRight || h == CCropTool::kBottomRight || h == CCropTool::kRight;
}
bool MovesTop(int h)
{
    return h == CCropTool::kTopLeft || h == CCropTool::kTopRight || h == CCropTool::kTop;
}
bool MovesBottom(int h)
{
    return h == CCropTool::kBottomLeft || h == CCropTool::kBottomRight || h == CCropTool::kBottom;
}

Qt::CursorShape CursorOf(int handle)
{
    switch (handle) {
    case CCropTool::kTopLeft:
    case CCropTool::kBottomRight:
        return Qt::SizeFDiagCursor;
    case CCropTool::kTopRight:
    case CCropTool::kBottomLeft:
        return Qt::SizeBDiagCursor;
    case CCropTool::kTop:
    case CCropTool::kBottom:
        return Qt::SizeVerCursor;
    case CCropTool::kLeft:
    case CCropTool::kRight:
        return Qt::SizeHorCursor;
    case CCropTool::kInside:
        return Qt::SizeAllCursor;
    default:
        return Qt::ArrowCursor;
    }
}

} // namespace

CCropTool::CCropTool() = default;

CCropTool::~CCropTool()
{
    if (view_)
        view_->viewport()->setCursor(Qt::ArrowCursor);
}

// ---- Picture and coordinates ----------------------------------------------------------------

int CCropTool::PictureWidth() const
{
    return view_ ? view_->GetDibWidth() : 0;
}

int CCropTool::PictureHeight() const
{
    return view_ ? view_->GetDibHeight() : 0;
}

RECT CCropTool::FrameInView() const
{
    return view_ ? view_->ImageRectToView(crop_) : RECT{};
}

RECT CCropTool::PictureInView() const
{
    return view_ ? view_->ImageRectToView(RECT{0, 0, PictureWidth(), PictureHeight()}) : RECT{};
}

void CCropTool::AttachView(CEditDIBView* view)
{
    if (view)
        view_ = view;
    if (!view_)
        return;
    IEditViewManager* manager = view_->GetEditMgr();
    working_ = manager ? manager->GetSourceDib(TRUE) : view_->GetDib();
    MakeDimmedImage();
    fromSelection = 0;
    SelectionMask* selection = view_->GetSelection();
    const RECT bounds = selection ? selection->GetBounds() : RECT{};
    if (bounds.right > bounds.left && bounds.bottom > bounds.top) {
        crop_ = bounds;
        selection->Clear();
        fromSelection = 1;
    } else {
        crop_ = DefaultRect();
    }
    view_->InvalidateAll();
}

// The middle half of what the window shows of the picture.
RECT CCropTool::DefaultRect() const
{
    RECT r = PictureInView();
    if (r.right - r.left > view_->ClientWidth()) {
        r.left = 0;
        r.right = view_->ClientWidth();
    }
    if (r.bottom - r.top > view_->ClientHeight()) {
        r.top = 0;
        r.bottom = view_->ClientHeight();
    }
    const int dx = Round((r.right - r.left) * 0.25), dy = Round((r.bottom - r.top) * 0.25);
    return view_->ViewRectToImage(RECT{r.left + dx, r.top + dy, r.right - dx, r.bottom - dy});
}

void CCropTool::MakeDimmedImage()
{
    dimmed_.reset();
    if (!working_ || !working_->header)
        return;
    Dib* source = working_;
    const int bits = working_->header->biBitCount;
    if (bits != 8 && bits != 24)
        source = ConvertDibToFormat(working_, PF_RGB24, nullptr, nullptr, nullptr, 0);
    if (!source)
        return;
    ToneMapParams tone;
    tone.brightness = brightness_;
    dimmed_.reset(ApplyToneMapDib(source, tone, false, nullptr, nullptr));
    if (source != working_)
        DeleteDib(source);
    if (view_)
        view_->InvalidateAll();
}

void CCropTool::SetOutsideBrightness(int level)
{
    if (level == brightness_)
        return;
    brightness_ = level;
    MakeDimmedImage();
}

// ---- The frame set by the page --------------------------------------------------------------

void CCropTool::SetCropRect(int left, int top, int right, int bottom)
{
    crop_ = RECT{left, top, right, bottom};
    crop_.right = std::min<LONG>(crop_.right, PictureWidth());
    crop_.bottom = std::min<LONG>(crop_.bottom, PictureHeight());
    crop_.left = std::max<LONG>(crop_.left, 0);
    crop_.top = std::max<LONG>(crop_.top, 0);
    // A frame given wholly outside the picture would otherwise be left inside out.
    if (crop_.left > crop_.right)
        std::swap(crop_.left, crop_.right);
    if (crop_.top > crop_.bottom)
        std::swap(crop_.top, crop_.bottom);
    if (view_)
        view_->InvalidateAll();
}

BOOL CCropTool::SetCropSize(int width, int height)
{
    if (crop_.left < 0 || crop_.top < 0 || width < 0 || height < 0 || crop_.left + width > PictureWidth() ||
        crop_.top + height > PictureHeight())
        return FALSE;
    const RECT before = FrameInView();
    crop_.right = crop_.left + width;
    crop_.bottom = crop_.top + height;
    Repaint(before, true);
    return TRUE;
}

SIZE CCropTool::FitToAspectRatio(double ratio)
{
    ratio_ = ratio;
    if (ratio <= 0)
        return GetCropSize();
    const SIZE size = GetCropSize();
    const int longer = size.cx > size.cy ? size.cx : size.cy;
    const int d = Round(longer * ratio);
    if (Round((1.0 / ratio) * d) < d)
        SetCropSize(static_cast<int>(longer * (1.0 / ratio)), longer);
    else
        SetCropSize(longer, static_cast<int>(longer * ratio));
    return GetCropSize();
}

void CCropTool::Repaint(const RECT& before, bool now)
{
    if (!view_)
        return;
    view_->InvalidateClientRect(Inflated(United(before, FrameInView()), 4));
    if (now)
        view_->UpdateNow();
}

// ---- Pointer --------------------------------------------------------------------------------

int CCropTool::HitTest(int x, int y) const
{
    const RECT f = FrameInView();
    const RECT picture = PictureInView();
    RECT outer = Inflated(f, kHitReach);
    outer = RECT{std::max(outer.left, picture.left), std::max(outer.top, picture.top),
                 std::min(outer.right, picture.right), std::min(outer.bottom, picture.bottom)};
    if (!Contains(outer, x, y))
        return kNone;
    const int r = kHitReach;
    const RECT parts[] = {
        Span(f.left - r, f.left + r, f.top - r, f.top + r),
        Span(f.right - r, f.right + r, f.top - r, f.top + r),
        Span(f.left - r, f.left + r, f.bottom - r, f.bottom + r),
        Span(f.right - r, f.right + r, f.bottom - r, f.bottom + r),
        Span(f.left + r, f.right - r, f.top - r, f.top + r),
        Span(f.left - r, f.left + r, f.top + r, f.bottom - r),
        Span(f.right - r, f.right + r, f.top + r, f.bottom - r),
        Span(f.left + r, f.right - r, f.bottom - r, f.bottom + r),
        Span(f.left + r, f.right - r, f.top + r, f.bottom - r),
    };
    for (int i = 0; i < 9; ++i)
        if (Contains(parts[i], x, y))
            return i + 1;
    return kNone;
}

void CCropTool::ShowCursor(QWidget* window) const
{
    if (window)
        window->setCursor(CursorOf(handle_));
}

void CCropTool::TrackPointer(int x, int y)
{
    handle_ = HitTest(x, y);
    if (view_)
        ShowCursor(view_->viewport());
}

BOOL CCropTool::OnSetCursor(QWidget* window, UINT hitTest, UINT)
{
    if (hitTest != HTCLIENT || !view_)
        return FALSE;
    // A drag keeps the handle it grabbed, whatever passes under the pointer.
    if (!dragging_) {
        const QPoint p = view_->viewport()->mapFromGlobal(QCursor::pos());
        handle_ = HitTest(p.x(), p.y());
    }
    ShowCursor(window ? window : view_->viewport());
    return TRUE;
}

BOOL CCropTool::OnDoubleClick(UINT, int x, int y)
{
    if (HitTest(x, y) != kInside)
        return FALSE;
    Notify(1, nullptr);
    return TRUE;
}

BOOL CCropTool::OnButtonDown(UINT, int x, int y)
{
    if (!view_ || !Contains(PictureInView(), x, y))
        return TRUE;
    if (handle_ == kNone)
        StartNewFrame(x, y);
    else if (handle_ != kInside)
        GrabEdges(x, y);
    dragging_ = 1;
    lastX_ = x;
    lastY_ = y;
    return TRUE;
}

void CCropTool::StartNewFrame(int x, int y)
{
    view_->InvalidateClientRect(Inflated(FrameInView(), 4));
    const POINT p = view_->ViewToImage(x, y);
    crop_ = RECT{p.x, p.y, p.x, p.y};
    handle_ = kTopLeft;
    ShowCursor(view_->viewport());
    Notify(0, &crop_);
}

// The grabbed sides jump to the pointer; a side pulled past its opposite takes it along.
void CCropTool::GrabEdges(int x, int y)
{
    const RECT before = FrameInView();
    const POINT p = view_->ViewToImage(x, y);
    const LONG px = std::clamp<LONG>(p.x, 0, PictureWidth()), py = std::clamp<LONG>(p.y, 0, PictureHeight());
    if (MovesTop(handle_))
        crop_.top = py;
    if (MovesBottom(handle_))
        crop_.bottom = py;
    if (MovesRight(handle_))
        crop_.right = px;
    if (MovesLeft(handle_))
        crop_.left = px;
    if (crop_.bottom < crop_.top)
        (MovesTop(handle_) ? crop_.bottom : crop_.top) = MovesTop(handle_) ? crop_.top : crop_.bottom;
    if (crop_.right < crop_.left)
        (MovesLeft(handle_) ? crop_.right : crop_.left) = MovesLeft(handle_) ? crop_.left : crop_.right;
    Repaint(before, true);
}

BOOL CCropTool::OnButtonUp(UINT, int, int)
{
    if (handle_ != kNone)
        dragging_ = 0;
    return TRUE;
}

// Scrolls when the pointer is within the band along the client border; true when the view
// moved, the pointer and the last point then shifted with the picture.
bool CCropTool::AutoScroll(int* x, int* y)
{
    const int cw = view_->ClientWidth(), ch = view_->ClientHeight();
    int sx = *x < kScrollBand ? *x - kScrollBand : *x > cw - kScrollBand ? *x - (cw - kScrollBand) : 0;
    int sy = *y < kScrollBand ? *y - kScrollBand : *y > ch - kScrollBand ? *y - (ch - kScrollBand) : 0;
    if (sx == 0 && sy == 0)
        return false;
    RECT before{};
    view_->GetVisibleImageRect(&before);
    view_->ScrollByLinked(sx, sy, FALSE);
    RECT after{};
    view_->GetVisibleImageRect(&after);
    if (after.right == before.right)
        sx = 0;
    if (after.bottom == before.bottom)
        sy = 0;
    lastX_ -= sx;
    lastY_ -= sy;
    *x -= sx;
    *y -= sy;
    return sx != 0 || sy != 0;
}

BOOL CCropTool::OnMouseMove(UINT, int x, int y)
{
    if (!dragging_ || !view_)
        return TRUE;
    const RECT picture = PictureInView();
    x = std::clamp<int>(x, std::max<LONG>(picture.left, 0), std::min<LONG>(picture.right, view_->ClientWidth()));
    y = std::clamp<int>(y, std::max<LONG>(picture.top, 0), std::min<LONG>(picture.bottom, view_->ClientHeight()));
    const bool scrolled = AutoScroll(&x, &y);
    const POINT now = view_->ViewToImage(x, y), last = view_->ViewToImage(lastX_, lastY_);
    int dx = now.x - last.x, dy = now.y - last.y;
    if (handle_ == kTop || handle_ == kBottom)
        dx = 0;
    if (handle_ == kLeft || handle_ == kRight)
        dy = 0;
    if (dx != 0 || dy != 0) {
        const RECT before = FrameInView();
        int handle = handle_;
        const RECT moved = Dragged(crop_, dx, dy, &handle);
        if (InsidePicture(moved)) {
            crop_ = moved;
            if (handle != handle_) {
                handle_ = handle;
                ShowCursor(view_->viewport());
            }
            Repaint(before, !scrolled);
            if (scrolled)
                view_->InvalidateAll();
            Notify(0, &crop_);
        }
    }
    lastX_ = x;
    lastY_ = y;
    return TRUE;
}

// The frame after the dragged part moved by (dx, dy), the right way round, with the handle
// that now stands under the pointer; held to the picture and to the ratio.
RECT CCropTool::Dragged(RECT f, int dx, int dy, int* handle) const
{
    const int h = *handle;
    if (h == kInside) {
        dx = std::clamp<int>(dx, -f.left, PictureWidth() - f.right);
        dy = std::clamp<int>(dy, -f.top, PictureHeight() - f.bottom);
        return RECT{f.left + dx, f.top + dy, f.right + dx, f.bottom + dy};
    }
    if (MovesLeft(h))
        f.left = std::clamp<LONG>(f.left + dx, 0, PictureWidth());
    if (MovesRight(h))
        f.right = std::clamp<LONG>(f.right + dx, 0, PictureWidth());
    if (MovesTop(h))
        f.top = std::clamp<LONG>(f.top + dy, 0, PictureHeight());
    if (MovesBottom(h))
        f.bottom = std::clamp<LONG>(f.bottom + dy, 0, PictureHeight());
    if (f.left > f.right) {
        std::swap(f.left, f.right);
        *handle = MirroredHorizontally(*handle);
    }
    if (f.top > f.bottom) {
        std::swap(f.top, f.bottom);
        *handle = MirroredVertically(*handle);
    }
    return ratio_ > 0 ? HeldToRatio(f, *handle) : f;
}

RECT CCropTool::HeldToRatio(RECT f, int handle) const
{
    const double q = ratio_;
    const int w = f.right - f.left, h = f.bottom - f.top;
    if (handle == kTop || handle == kBottom) {
        f.right = f.left + Round(h / q);
        return f;
    }
    if (handle == kLeft || handle == kRight) {
        f.bottom = f.top + Round(w * q);
        return f;
    }
    if (w == 0 || static_cast<double>(h) / w > q) {
        const int height = static_cast<int>(q * w + 0.5);
        (MovesBottom(handle) ? f.bottom : f.top) = MovesBottom(handle) ? f.top + height : f.bottom - height;
    } else if (static_cast<double>(h) / w < q) {
        const int width = static_cast<int>(h / q);
        (MovesRight(handle) ? f.right : f.left) = MovesRight(handle) ? f.left + width : f.right - width;
    }
    return f;
}

bool CCropTool::InsidePicture(const RECT& f) const
{
    return f.left >= 0 && f.top >= 0 && f.right <= PictureWidth() && f.bottom <= PictureHeight() && f.left <= f.right &&
           f.top <= f.bottom;
}

// ---- Painting -------------------------------------------------------------------------------

BOOL CCropTool::OnPaint()
{
    if (!view_)
        return FALSE;
    QImage& surface = view_->ToolSurface();
    const QRect client(0, 0, view_->ClientWidth(), view_->ClientHeight());
    QImage buffer(client.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    buffer.fill(Qt::white);
    {
        QPainter painter(&buffer);
        PaintFrame(painter, FrameInView());
    }
    QPainter out(&surface);
    out.setClipRegion(view_->ToolPaintRegion());
    out.drawImage(0, 0, buffer);
    return TRUE;
}

void CCropTool::PaintFrame(QPainter& painter, const RECT& f)
{
    int num = 1, den = 1;
    view_->GetZoomRatio(&num, &den);
    const POINT scroll = view_->GetScrollPosition();
    const QRect client(0, 0, view_->ClientWidth(), view_->ClientHeight());
    const QRect frame = ToQRect(f);
    DeviceContext dc(painter);
    painter.save();
    painter.setClipRegion(QRegion(client) - QRegion(frame));
    if (dimmed_)
        view_->DrawDib(dimmed_.get(), nullptr, &dc, nullptr, scroll.x, scroll.y, num, den);
    painter.setClipRect(frame);
    painter.setPen(Qt::white);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    const QRect inner = frame.adjusted(1, 1, -1, -1);
    painter.setClipRect(inner);
    if (working_)
        view_->DrawDib(working_, nullptr, &dc, nullptr, scroll.x, scroll.y, num, den);
    const int w = f.right - f.left, h = f.bottom - f.top;
    const int cx = f.left + w / 2, cy = f.top + h / 2;
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(Qt::white);
    painter.drawLine(cx - w / 6, cy, cx + w / 6, cy);
    painter.drawLine(cx, cy - h / 6, cx, cy + h / 6);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(Qt::black);
    painter.setBrush(QColor(255, 200, 0));
    const QPoint marks[] = {{f.left, f.top}, {f.right, f.top}, {f.left, f.bottom}, {f.right, f.bottom},
                            {cx, f.top},     {f.left, cy},     {f.right, cy},      {cx, f.bottom}};
    for (const QPoint& m : marks)
        painter.drawRect(QRect(m.x() - 4, m.y() - 4, 8, 8));
    painter.restore();
}
