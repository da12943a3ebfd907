// The image view: its window, the shown image and page, zoom, fitting, scrolling, gamma, the
// overlay, animation and the window's messages.

#include "imageview/ImageView.h"
#include "core/WindowUtils.h"
#include "imageview/MagnifierWindows.h"
#include "platform/icm/DeviceIcm.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {

// The zoom tool's cursor: a lens with a plus.
QCursor MakeZoomCursor()
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 4));
    painter.drawEllipse(2, 2, 14, 14);
    painter.drawLine(14, 14, 21, 21);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawEllipse(2, 2, 14, 14);
    painter.drawLine(14, 14, 21, 21);
    painter.drawLine(6, 9, 12, 9);
    painter.drawLine(9, 6, 9, 12);
    painter.end();
    return QCursor(pixmap, 9, 9);
}

int Round(double v)
{
    return static_cast<int>(std::lround(v));
}

} // namespace

DWORD ImageView::KeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    DWORD keys = 0;
    if (buttons & Qt::LeftButton)
        keys |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        keys |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        keys |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        keys |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        keys |= MK_CONTROL;
    return keys;
}

// ---- The image window ---------------------------------------------------------------------

ImageViewWindow::ImageViewWindow(ImageView* view, QWidget* owner) : QWidget(owner), view_(view)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
}

LRESULT ImageViewWindow::WindowProc(Message& message)
{
    return view_->WindowProc(message);
}

void ImageViewWindow::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    view_->DrawImage(painter, event->rect());
}

void ImageViewWindow::resizeEvent(QResizeEvent*)
{
    view_->UpdateScrollLimits();
    if (view_->image_) {
        update();
        view_->OnImageChanged();
    }
}

void ImageViewWindow::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    const DWORD keys = ImageView::KeyFlags(event->buttons(), event->modifiers());
    if (event->button() == Qt::LeftButton) {
        view_->OnButtonDown(p.x(), p.y(), keys);
    } else if (event->button() == Qt::RightButton) {
        NotifyOwner(kViewRightClick);
        view_->HandleMouseMove(p.x(), p.y(), keys);
    } else if (event->button() == Qt::MiddleButton) {
        view_->HandleMouseMove(p.x(), p.y(), keys);
    }
}

void ImageViewWindow::NotifyOwner(int code)
{
    if (!parentWidget())
        return;
    ViewNotifyHeader header{WindowHandle(this), 0, code};
    SendMessage(WindowHandle(parentWidget()), kViewNotify, 0, reinterpret_cast<LPARAM>(&header));
}

void ImageViewWindow::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    const DWORD keys = ImageView::KeyFlags(event->buttons(), event->modifiers());
    if (event->button() == Qt::LeftButton) {
        view_->OnButtonUp(p.x(), p.y(), keys);
        return;
    }
    if (event->button() == Qt::RightButton && parentWidget()) {
        const QPoint screen = event->globalPosition().toPoint();
        const LPARAM point = (screen.x() & 0xFFFF) | (static_cast<LPARAM>(screen.y() & 0xFFFF) << 16);
        SendMessage(WindowHandle(parentWidget()), kViewContextMenu, reinterpret_cast<WPARAM>(WindowHandle(this)),
                    point);
    }
    view_->HandleMouseMove(p.x(), p.y(), keys);
}

void ImageViewWindow::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    view_->HandleMouseMove(p.x(), p.y(), ImageView::KeyFlags(event->buttons(), event->modifiers()));
}

void ImageViewWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        NotifyOwner(kViewDoubleClick);
    else
        mousePressEvent(event);
}

void ImageViewWindow::leaveEvent(QEvent*)
{
    view_->SetCursorShape(nullptr);
}

// ---- Construction -------------------------------------------------------------------------

ImageView::ImageView(QWidget* owner)
    : owner_(owner), scrollCursor_(Qt::OpenHandCursor), grabCursor_(Qt::ClosedHandCursor),
      arrowCursor_(Qt::ArrowCursor), busyCursor_(Qt::BusyCursor), selectCursor_(Qt::CrossCursor),
      zoomCursor_(MakeZoomCursor()), gammaTable_(std::make_unique<GammaTable>(1.0))
{
    window_ = new ImageViewWindow(this, owner);
    window_->setGeometry(owner ? owner->rect() : QRect(0, 0, 1, 1));
    window_->show();
    windowHandle_ = WindowHandle(window_);
    load_->window = windowHandle_;
}

ImageView::~ImageView()
{
    StopLoading();
    if (magnifierWindow_)
        DestroyWindow(magnifierWindow_);
    if (overviewWindow_)
        DestroyWindow(overviewWindow_);
    delete window_.data();
    if (image_) {
        image_->Reset(false);
        if (ownsImage_)
            delete image_;
    }
    DeleteDib(overlay_);
}

// ---- Showing ------------------------------------------------------------------------------

int ImageView::SetImage(Image* image, DWORD flags, int page)
{
    StopLoading();
    ++generation_;
    if (image && (flags & kSetImageResetPages)) {
        image->Reset(false);
        if (image->IsAnimation())
            image->SetCurrentPage(0);
    }
    if (image == image_ && image) {
        ownsImage_ = (flags & kSetImageOwned) != 0;
        return 1;
    }
    Image* old = image_;
    const bool ownedOld = ownsImage_;
    selection_ = RECT{0, 0, 0, 0};
    forcedSelection_ = panning_ = selecting_ = animationWaiting_ = false;
    downPoint_ = POINT{0x7fff, 0x7fff};
    shownPage_ = 0;
    image_ = image;
    // An overlay stands for the page of the image it was set for (one set while nothing was
    // shown is the next image's placeholder): another image's would show that image's pixels
    // stretched over this one, and for good when this one cannot be decoded.
    if (overlay_ && overlayFor_ && overlayFor_ != image) {
        DeleteDib(overlay_);
        overlay_ = nullptr;
    }
    overlayFor_ = overlay_ ? image : nullptr;
    if (image) {
        if (page >= 0)
            image->SetCurrentPage(page);
        shownPage_ = image->GetCurrentPage();
    }
    if (animationTimer_) {
        StopAnimation();
        if (old)
            old->SetCurrentPage(0);
    }
    if (!(flags & kSetImageNoRepaint))
        window_->update();
    UpdateScrollLimits();
    if (old && !(flags & kSetImageKeepPages))
        old->Reset(false);
    if (old && ownedOld)
        delete old;
    ownsImage_ = (flags & kSetImageOwned) != 0;
    RefreshCursor();
    if (!(flags & kSetImageNoRepaint))
        window_->repaint();
    if (animate_ && image)
        StartAnimation();
    if (overviewWindow_ && !image)
        SendMessage(overviewWindow_, kOverviewBitmapAsync, 0, 0);
    if (magnifierOn_ && magnifierWindow_)
        SendMessage(magnifierWindow_, kMagnifierImage, 0, reinterpret_cast<LPARAM>(image));
    return 1;
}

void ImageView::GoToPage(int page)
{
    if (!image_ || page == shownPage_ || page < 0 || page >= image_->GetPageCount())
        return;
    StopLoading();
    shownPage_ = page;
    image_->SetCurrentPage(page);
    window_->update();
    OnImageChanged();
}

void ImageView::SetDisplaySize(int width, int height)
{
    displaySize_ = SIZE{width, height};
    fixedZoom_ = false;
    if (!image_)
        return;
    const int pageWidth = image_->GetPageWidth(-1);
    const int pageHeight = image_->GetPageHeight(-1);
    if (pageWidth <= 0 || pageHeight <= 0)
        return;
    int fittedWidth = 0;
    int fittedHeight = 0;
    FitPageIntoBox(width ? width : pageWidth, height ? height : pageHeight, pageWidth, pageHeight, &fittedWidth,
                   &fittedHeight);
    zoom_ = (static_cast<double>(fittedWidth) / pageWidth + static_cast<double>(fittedHeight) / pageHeight) / 2;
}

int ImageView::SetZoom(double zoom)
{
    const double old = zoom_;
    zoom_ = zoom;
    fixedZoom_ = true;
    if (!image_ || image_->GetPageWidth(shownPage_) == 0)
        return 0;
    const bool reduced = image_->GetDisplayWidth(shownPage_) < image_->GetPageWidth(shownPage_) ||
                         image_->GetDisplayHeight(shownPage_) < image_->GetPageHeight(shownPage_);
    if (reduced && zoom > image_->GetDecodedScale(shownPage_) + 0.01) {
        // The page is decoded again at a higher resolution; the lower one stays on screen under
        // the new decode.
        StopLoading();
        if (image_->IsPageReady(-1) && image_->GetPageBitmap(shownPage_)) {
            Dib lower;
            if (lower.FromBitmap(image_->GetPageBitmap(shownPage_)))
                SetOverlayDib(&lower, overlayMode_);
            lower.Free();
        }
        window_->update();
        Image* image = image_;
        const bool owned = ownsImage_;
        SetImage(image, kSetImageResetPages | (owned ? DWORD{kSetImageOwned} : DWORD{0}), -1);
        DecodeRows(0, false);
        StartLoading(0, kRowsTimeSliced);
    }
    const int cw = window_->width() / 2;
    const int ch = window_->height() / 2;
    if (old > 0) {
        origin_.x = static_cast<LONG>(std::trunc((origin_.x + cw) * zoom / old)) - cw;
        origin_.y = static_cast<LONG>(std::trunc((origin_.y + ch) * zoom / old)) - ch;
    }
    UpdateScrollLimits();
    window_->update();
    OnImageChanged();
    if (magnifierOn_ && magnifierWindow_) {
        SendMessage(magnifierWindow_, kMagnifierZoom, 0, reinterpret_cast<LPARAM>(&zoom_));
        const POINT pointer = PointerInWindow();
        POINT centre{static_cast<LONG>((pointer.x + origin_.x) / zoom_),
                     static_cast<LONG>((pointer.y + origin_.y) / zoom_)};
        SendMessage(magnifierWindow_, kMagnifierCentre, 0, reinterpret_cast<LPARAM>(&centre));
    }
    return 1;
}

int ImageView::GetZoomPercent()
{
    if (!image_)
        return Round(zoom_ * 100);
    return Round(zoom_ * 100 / image_->GetDecodedScale(shownPage_));
}

SIZE ImageView::GetZoomedSize()
{
    if (!image_)
        return SIZE{0, 0};
    LONG w = image_->GetPageWidth(shownPage_);
    LONG h = image_->GetPageHeight(shownPage_);
    const int rotation = image_->GetPageRotation();
    if (rotation == 90 || rotation == 270)
        std::swap(w, h);
    return SIZE{Round(w * zoom_), Round(h * zoom_)};
}

void ImageView::CenterImageWindow()
{
    if (!image_ || image_->GetDisplayWidth(shownPage_) <= 0 || !owner_) {
        window_->hide();
        return;
    }
    const int cw = owner_->width();
    const int ch = owner_->height();
    const SIZE zoomed = GetZoomedSize();
    const int x = std::max(0, (cw - static_cast<int>(zoomed.cx)) / 2);
    const int y = std::max(0, (ch - static_cast<int>(zoomed.cy)) / 2);
    window_->setGeometry(x, y, std::min<int>(cw, zoomed.cx), std::min<int>(ch, zoomed.cy));
    window_->show();
    UpdateScrollLimits();
}

void ImageView::UpdateScrollLimits()
{
    if (!image_) {
        limits_ = origin_ = POINT{0, 0};
        return;
    }
    const SIZE zoomed = GetZoomedSize();
    limits_.x = std::max<LONG>(0, zoomed.cx - window_->width());
    limits_.y = std::max<LONG>(0, zoomed.cy - window_->height());
    origin_.x = std::clamp<LONG>(origin_.x, 0, limits_.x);
    origin_.y = std::clamp<LONG>(origin_.y, 0, limits_.y);
}

void ImageView::SetGamma(double gamma)
{
    gamma_ = gamma;
    gammaTable_->SetGamma(gamma);
}

void ImageView::SetOverlayDib(const Dib* dib, int mode)
{
    DeleteDib(overlay_);
    overlay_ = nullptr;
    overlayFor_ = image_;
    overlayMode_ = mode;
    if (dib && dib->header && dib->header->biBitCount == 24) {
        overlay_ = new Dib;
        if (!overlay_->Assign(*dib)) {
            delete overlay_;
            overlay_ = nullptr;
        }
    }
}

void ImageView::SetLayoutOption(int mode)
{
    layoutMode_ = mode;
    OnImageChanged();
}

void ImageView::SetNotifyWindow(HWND window, UINT message)
{
    notifyWindow_ = window;
    notifyMessage_ = message;
}

void ImageView::SetExposureWarnings(bool under, bool over, int underThreshold, int overThreshold)
{
    underWarning_ = under;
    overWarning_ = over;
    underThreshold_ = underThreshold;
    overThreshold_ = overThreshold;
}

int ImageView::StartAnimation()
{
    if (!image_ || !image_->IsAnimation() || image_->GetPageTableCount() < 1)
        return 0;
    shownPage_ = 0;
    animationWaiting_ = false;
    const ImagePage* page = image_->GetPage(0);
    const int delay = page && page->info.frameDelay ? static_cast<int>(page->info.frameDelay) : 100;
    SetTimer(windowHandle_, kAnimationTimer, static_cast<UINT>(delay));
    animationTimer_ = true;
    return 1;
}

void ImageView::StopAnimation()
{
    animationWaiting_ = false;
    KillTimer(windowHandle_, kAnimationTimer);
    animationTimer_ = false;
}

POINT ImageView::PointerInWindow() const
{
    const QPoint p = window_->mapFromGlobal(QCursor::pos());
    return POINT{p.x(), p.y()};
}

void ImageView::RefreshCursor()
{
    const POINT p = PointerInWindow();
    if (!window_->rect().contains(QPoint(p.x, p.y)))
        return;
    OnMouseMove(p.x, p.y, KeyFlags(QApplication::mouseButtons(), QApplication::keyboardModifiers()));
}

POINT ImageView::ClampScrollDelta(int dx, int dy) const
{
    const LONG x = std::clamp<LONG>(origin_.x + dx, 0, limits_.x);
    const LONG y = std::clamp<LONG>(origin_.y + dy, 0, limits_.y);
    return POINT{x - origin_.x, y - origin_.y};
}

void ImageView::OnImageChanged()
{
    UpdateOverviewWindow();
    if (layoutMode_ != 2 && zoom_ != 1.0)
        SetTimer(windowHandle_, kLayoutTimer, 120);
}

// ---- Virtual operations -------------------------------------------------------------------

POINT ImageView::ScrollBy(int dx, int dy)
{
    const POINT applied = ClampScrollDelta(dx, dy);
    if (applied.x == 0 && applied.y == 0)
        return applied;
    if (selectTool_ || zoomTool_)
        scrolledInTool_ = true;
    const bool wasSelecting = selecting_;
    if (wasSelecting) {
        InvalidateSelection(true);
        downPoint_.x -= applied.x;
        downPoint_.y -= applied.y;
        drawnFrame_.left -= applied.x;
        drawnFrame_.right -= applied.x;
        drawnFrame_.top -= applied.y;
        drawnFrame_.bottom -= applied.y;
    }
    origin_.x += applied.x;
    origin_.y += applied.y;
    selecting_ = false;
    ScrollWindowAndRepaint(windowHandle_, -applied.x, -applied.y);
    selecting_ = wasSelecting;
    if (wasSelecting) {
        // The frame grows towards the scroll.
        if (applied.x < 0)
            drawnFrame_.left += applied.x;
        else
            drawnFrame_.right += applied.x;
        if (applied.y < 0)
            drawnFrame_.top += applied.y;
        else
            drawnFrame_.bottom += applied.y;
        window_->update();
    }
    OnImageChanged();
    return applied;
}

LRESULT ImageView::WindowProc(Message& message)
{
    switch (message.message) {
    case WM_TIMER:
        return OnTimer(static_cast<UINT_PTR>(message.wParam));
    case WM_USER:
        OnBandsPosted(message);
        return 0;
    case kViewFrameArrived:
        if (animationWaiting_ && image_) {
            const int next = (shownPage_ + 1) % std::max(1, image_->GetPageCount());
            if (image_->IsPageReady(next) || next < image_->GetCurrentPage())
                OnTimer(kAnimationTimer);
        }
        return 0;
    case kViewLoadEnded:
        if (thread_.joinable() && !load_->loading)
            thread_.join();
        // The last rows are on the screen before the owner hears of the end: what it starts
        // then (such as reading the next picture ahead) must not hold them back.
        UpdateWindow(windowHandle_);
        if (notifyWindow_)
            SendMessage(notifyWindow_, notifyMessage_, message.wParam, message.lParam);
        RefreshCursor();
        OnImageChanged();
        return 0;
    case kViewScrollTo:
        if (const auto* point = reinterpret_cast<const POINT*>(message.lParam)) {
            const LONG x = std::clamp<LONG>(point->x, 0, limits_.x);
            const LONG y = std::clamp<LONG>(point->y, 0, limits_.y);
            const int dx = x - origin_.x;
            const int dy = y - origin_.y;
            origin_ = POINT{x, y};
            ScrollWindowAndRepaint(windowHandle_, -dx, -dy);
        }
        return 0;
    case kViewGetOrigin:
        if (auto* point = reinterpret_cast<POINT*>(message.lParam))
            *point = origin_;
        return 0;
    default:
        return 0;
    }
}

LRESULT ImageView::OnTimer(UINT_PTR id)
{
    if (id == kAutoScrollTimer) {
        AutoScroll();
        return 0;
    }
    if (id == kLayoutTimer) {
        KillTimer(windowHandle_, kLayoutTimer);
        return 0;
    }
    if (id != kAnimationTimer)
        return 0;
    const int count = image_ ? image_->GetPageCount() : 0;
    if (count <= 1) {
        StopAnimation();
        return 0;
    }
    const int next = (shownPage_ + 1) % count;
    if (!image_->IsPageReady(next) || !image_->GetPageBitmap(next)) {
        KillTimer(windowHandle_, kAnimationTimer);
        animationWaiting_ = true;
        return 0;
    }
    const ImagePage* page = image_->GetPage(next);
    const int delay = page && page->info.frameDelay ? static_cast<int>(page->info.frameDelay) : 100;
    SetTimer(windowHandle_, kAnimationTimer, static_cast<UINT>(delay));
    animationWaiting_ = false;
    shownPage_ = next;
    window_->repaint();
    return 0;
}
