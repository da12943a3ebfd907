#include "editing/view/LayerView.h"

#include "editing/view/OverlayTracker.h"
#include "editing/view/SelectionMask.h"
#include "platform/ui/Application.h"
#include "platform/ui/KeyState.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

bool g_automaticSelection = false;

// The first pixels a view can hold before its first resize; every resize sizes it again.
constexpr int kInitialRowPixels = 4096;

} // namespace

void CLayerView::SetAutomaticSelection(bool on)
{
    g_automaticSelection = on;
}

CLayerView::CLayerView(QWidget* parent) : QAbstractScrollArea(parent), gamma_(std::make_unique<GammaTable>())
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    EnsureRowBuffer(kInitialRowPixels);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!syncingBars_)
            OnScroll(false, SB_THUMBTRACK, value);
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!syncingBars_)
            OnScroll(true, SB_THUMBTRACK, value);
    });
}

CLayerView::~CLayerView()
{
    if (palette_)
        DeleteObject(palette_);
}

int CLayerView::ClientWidth() const
{
    return viewport()->width();
}

int CLayerView::ClientHeight() const
{
    return viewport()->height();
}

void CLayerView::GetZoomRatio(int* num, int* den) const
{
    if (num)
        *num = num_;
    if (den)
        *den = den_;
}

// ---- Coordinates ------------------------------------------------------------------------------

POINT CLayerView::ViewToImage(int x, int y) const
{
    const double d = static_cast<double>(den_) / num_;
    return POINT{static_cast<LONG>((x + scrollX_) * d - d), static_cast<LONG>((y + scrollY_) * d - d)};
}

POINT CLayerView::ImageToView(int x, int y) const
{
    const double d = static_cast<double>(den_) / num_;
    return POINT{static_cast<LONG>((x + d) / d) - scrollX_, static_cast<LONG>((y + d) / d) - scrollY_};
}

RECT CLayerView::ViewRectToImage(const RECT& rect) const
{
    const POINT a = ViewToImage(rect.left, rect.top);
    const POINT b = ViewToImage(rect.right, rect.bottom);
    return RECT{a.x, a.y, b.x, b.y};
}

RECT CLayerView::ImageRectToView(const RECT& rect) const
{
    const POINT a = ImageToView(rect.left, rect.top);
    const POINT b = ImageToView(rect.right, rect.bottom);
    return RECT{a.x, a.y, b.x, b.y};
}

void CLayerView::GetVisibleImageRect(RECT* out) const
{
    *out = ViewRectToImage(RECT{0, 0, ClientWidth(), ClientHeight()});
    if (!dib_ || !dib_->header)
        return;
    const LONG w = dib_->GetWidth(), h = dib_->GetHeight();
    out->left = std::clamp<LONG>(out->left, 0, std::max<LONG>(0, w - 1));
    out->right = std::clamp<LONG>(out->right, 0, std::max<LONG>(0, w - 1));
    out->top = std::clamp<LONG>(out->top, 0, std::max<LONG>(0, h - 1));
    out->bottom = std::clamp<LONG>(out->bottom, 0, std::max<LONG>(0, h - 1));
}

// ---- Scrolling --------------------------------------------------------------------------------

// The picture point at the middle of the window. A picture centred in a larger window has its
// own middle there, which scroll + client / 2 gives in both directions (scroll is negative).
POINT CLayerView::CentrePoint(int width, int height) const
{
    return POINT{MulDiv(scrollX_ + width / 2, den_, num_), MulDiv(scrollY_ + height / 2, den_, num_)};
}

void CLayerView::KeepCentreWhile(const std::function<void()>& change)
{
    const POINT centre = CentrePoint(ClientWidth(), ClientHeight());
    change();
    UpdateScrollRanges(&centre, TRUE);
}

void CLayerView::UpdateScrollRanges(const POINT* centre, BOOL redraw)
{
    const int w = ClientWidth(), h = ClientHeight();
    const bool picture = dib_ && dib_->header;
    const int dw = picture ? MulDiv(dib_->GetWidth(), num_, den_) : 0;
    const int dh = picture ? MulDiv(dib_->GetHeight(), num_, den_) : 0;
    if (!picture) {
        minX_ = maxX_ = minY_ = maxY_ = 0;
    } else {
        minX_ = maxX_ = dw < w ? -(w - dw) / 2 : 0;
        if (dw >= w)
            maxX_ = dw - w;
        minY_ = maxY_ = dh < h ? -(h - dh) / 2 : 0;
        if (dh >= h)
            maxY_ = dh - h;
    }
    const int x = std::clamp(centre ? MulDiv(centre->x, num_, den_) - w / 2 : 0, minX_, maxX_);
    const int y = std::clamp(centre ? MulDiv(centre->y, num_, den_) - h / 2 : 0, minY_, maxY_);
    const bool changed = x != scrollX_ || y != scrollY_;
    scrollX_ = x;
    scrollY_ = y;
    if (changed && redraw)
        InvalidateAll();
    SetScrollBars();
}

void CLayerView::SetScrollBars()
{
    if (!scrollBarsWanted_)
        return;
    syncingBars_ = true;
    const auto set = [](QScrollBar* bar, int minimum, int maximum, int page, int position) {
        const bool scrolls = minimum >= 0 && maximum > minimum;
        bar->setRange(scrolls ? minimum : 0, scrolls ? maximum : 0);
        bar->setPageStep(std::max(1, page));
        bar->setSingleStep(std::max(1, page / 10));
        bar->setValue(scrolls ? position : 0);
    };
    set(horizontalScrollBar(), minX_, maxX_, ClientWidth(), scrollX_);
    set(verticalScrollBar(), minY_, maxY_, ClientHeight(), scrollY_);
    syncingBars_ = false;
}

void CLayerView::ScrollBy(int dx, int dy)
{
    const int x = std::clamp(scrollX_ + dx, minX_, maxX_);
    const int y = std::clamp(scrollY_ + dy, minY_, maxY_);
    const int ax = x - scrollX_, ay = y - scrollY_;
    if (ax == 0 && ay == 0)
        return;
    scrollX_ = x;
    scrollY_ = y;
    // Drag points are view pixels: they move with the picture so a rubber band stays on it.
    for (POINT* p : {&drag_.start, &drag_.current, &drag_.previous}) {
        if (p->x != kNone) {
            p->x -= ax;
            p->y -= ay;
        }
    }
    SetScrollBars();
    // The repaint draws the picture without the outline; the rubber band comes back with it.
    InvalidateAll();
}

void CLayerView::OnScroll(bool vertical, int code, int position)
{
    const int size = vertical ? ClientHeight() : ClientWidth();
    const int line = std::max(1, size / 10);
    const int old = vertical ? scrollY_ : scrollX_;
    int wanted = old;
    switch (code) {
    case SB_LINEUP: wanted = old - line; break;
    case SB_LINEDOWN: wanted = old + line; break;
    case SB_PAGEUP: wanted = old - size; break;
    case SB_PAGEDOWN: wanted = old + size; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: wanted = position; break;
    case SB_TOP: wanted = 0; break;
    case SB_BOTTOM: wanted = vertical ? maxY_ : maxX_; break;
    default: return;
    }
    if (vertical)
        ScrollBy(0, wanted - old);
    else
        ScrollBy(wanted - old, 0);
    if (notify_)
        Post(WM_LAYER_SCROLLED, 0, vertical ? 1 : 0);
}

// ---- Picture and zoom -------------------------------------------------------------------------

void CLayerView::SetDib(Dib* dib, BOOL redraw)
{
    KeepCentreWhile([&] { dib_ = dib; });
    UpdatePalette();
    if (redraw)
        InvalidateAll();
    if (g_automaticSelection && !selection_ && dib && dib->header) {
        selection_ = std::make_unique<SelectionMask>();
        selection_->Init(dib->GetWidth(), dib->GetHeight());
    }
}

void CLayerView::SetZoom(int num, int den, BOOL updateBrush)
{
    if (num <= 0 || den <= 0 || (num == num_ && den == den_))
        return;
    KeepCentreWhile([&] {
        num_ = num;
        den_ = den;
    });
    InvalidateAll();
    if (updateBrush)
        SetBrushSize(brushSize_);
}

void CLayerView::OnSize(int width, int height)
{
    EnsureRowBuffer(width);
    surface_ = QImage(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    surface_.fill(Qt::black);
    outlineShown_ = FALSE;
    rubberBand_ = RECT{0, 0, 0, 0};
    // The centre is taken with the size the ranges were last made for.
    const POINT centre{MulDiv(scrollX_ + lastClient_.cx / 2, den_, num_),
                       MulDiv(scrollY_ + lastClient_.cy / 2, den_, num_)};
    lastClient_ = SIZE{width, height};
    UpdateScrollRanges(&centre, TRUE);
    InvalidateAll();
}

void CLayerView::EnsureRowBuffer(int pixels)
{
    const std::size_t bytes = static_cast<std::size_t>(std::max(pixels, 1)) * 3;
    if (rowBuffer_.size() < bytes)
        rowBuffer_.resize(bytes);
}

// ---- State ------------------------------------------------------------------------------------

void CLayerView::SetViewState(const ViewState* state)
{
    const ViewState old = state_;
    const int depth = ScreenBitsPerPixel();
    if ((state->displayOption8 != old.displayOption8 && depth == 8) ||
        (state->displayOption16 != old.displayOption16 && (depth == 15 || depth == 16)))
        InvalidateAll();
    if (state->gamma != old.gamma) {
        gamma_->SetGamma(state->gamma);
        state_.gamma = state->gamma;
        UpdatePalette();
        InvalidateAll();
    }
    if (state->showSelection && !old.showSelection)
        SetTimer(WindowHandle(this), kTimerAnimation, 1);
    if (state->mouseMode != old.mouseMode)
        ResetMouseState();
    if (state->brushOutline != old.brushOutline && underMouse()) {
        const QPoint p = viewport()->mapFromGlobal(QCursor::pos());
        if (state->brushOutline)
            ShowBrushOutline(p.x(), p.y(), TRUE);
        else
            HideBrushOutline();
    }
    state_ = *state;
}

void CLayerView::SetSelection(std::unique_ptr<SelectionMask> selection)
{
    selection_ = std::move(selection);
    InvalidateAll();
}

void CLayerView::ResetMoveOffset()
{
    moveStart_ = moveCurrent_ = movePrevious_ = POINT{0, 0};
    InvalidateAll();
}

// ---- Messages ---------------------------------------------------------------------------------

QWidget* CLayerView::NotifyWindow() const
{
    if (notifyWindow_)
        return notifyWindow_;
    return Application::Instance() ? Application::Instance()->MainWindow() : nullptr;
}

void CLayerView::Post(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (QWidget* main = NotifyWindow())
        PostMessage(WindowHandle(main), message, wParam, lParam);
}

// A point goes by value in a payload the receiver owns: an address of the view's own point
// would not outlive the handler that posts it.
void CLayerView::PostPoint(UINT message, WPARAM wParam, POINT point)
{
    if (QWidget* main = NotifyWindow())
        PostMessage(WindowHandle(main), message, wParam, std::make_unique<LayerPointPayload>(point));
}

LRESULT CLayerView::WindowProc(Message& message)
{
    switch (message.message) {
    case WM_TIMER: OnTimer(message.wParam); break;
    case WM_HSCROLL:
    case WM_VSCROLL:
        OnScroll(message.message == WM_VSCROLL, static_cast<int>(message.wParam & 0xFFFF),
                 static_cast<int>((message.wParam >> 16) & 0xFFFF));
        break;
    default: break;
    }
    return 0;
}

void CLayerView::OnTimer(UINT_PTR id)
{
    if (id == kTimerAnimation) {
        if (!state_.showSelection || !selection_) {
            KillTimer(WindowHandle(this), kTimerAnimation);
            trackerTimer_ = 0;
            return;
        }
        DrawTracker(kNone, kNone, kNone, kNone);
    } else if (id == kTimerAutoscroll) {
        OnAutoscroll();
    }
}

void CLayerView::DispatchMouse(QMouseEvent* event)
{
    const UINT flags = MouseKeyFlags(event->buttons(), event->modifiers());
    const QPoint p = event->position().toPoint();
    const bool right = event->button() == Qt::RightButton;
    switch (event->type()) {
    case QEvent::MouseButtonPress: right ? OnRButtonDown(flags, p.x(), p.y()) : OnLButtonDown(flags, p.x(), p.y()); break;
    case QEvent::MouseButtonRelease: right ? OnRButtonUp(flags, p.x(), p.y()) : OnLButtonUp(flags, p.x(), p.y()); break;
    case QEvent::MouseButtonDblClick:
        right ? OnRButtonDblClk(flags, p.x(), p.y()) : OnLButtonDblClk(flags, p.x(), p.y());
        break;
    case QEvent::MouseMove:
        OnSetCursor(viewport(), HTCLIENT, WM_MOUSEMOVE);
        OnMouseMove(flags, p.x(), p.y());
        break;
    default: break;
    }
}

bool CLayerView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Paint: PaintViewport(); return true;
    case QEvent::Resize: OnSize(viewport()->width(), viewport()->height()); return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: DispatchMouse(static_cast<QMouseEvent*>(event)); return true;
    case QEvent::Leave:
        if (trackingLeave_)
            OnMouseLeave();
        return true;
    default: return QAbstractScrollArea::viewportEvent(event);
    }
}

void CLayerView::keyPressEvent(QKeyEvent* event)
{
    OnKeyDown(static_cast<UINT>(event->key()), event->isAutoRepeat() ? 1 : 0, 0);
    if (event->key() == Qt::Key_Shift || event->key() == Qt::Key_Control)
        ReplayMove(event->modifiers());
    QAbstractScrollArea::keyPressEvent(event);
}

void CLayerView::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Shift || event->key() == Qt::Key_Control)
        ReplayMove(event->modifiers());
    QAbstractScrollArea::keyReleaseEvent(event);
}

// A Shift or Ctrl change acts at once on what the pointer is doing, as a move would.
void CLayerView::ReplayMove(Qt::KeyboardModifiers modifiers)
{
    const QPoint p = PointerPosition();
    OnMouseMove(MouseKeyFlags(Qt::NoButton, modifiers), p.x(), p.y());
}

void CLayerView::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (ForwardsToHandler())
        handler_->OnKeyDown(key, repeat, flags);
}

QPoint CLayerView::PointerPosition() const
{
    return viewport()->mapFromGlobal(QCursor::pos());
}
