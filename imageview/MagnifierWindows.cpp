// The magnifier and overview windows and the overview's background reduction.

#include "imageview/MagnifierWindows.h"
#include "imageview/ImageView.h"
#include "imaging/Geometry.h"
#include "imaging/ZoomRender.h"
#include "plugins/host/Image.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QRegion>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

namespace {

struct DibDeleter {
    void operator()(Dib* dib) const { DeleteDib(dib); }
};
using OwnedDib = std::unique_ptr<Dib, DibDeleter>;

// ---- Magnifier ----------------------------------------------------------------------------

// Threads: user-interface thread.
class MagnifyWindow : public QWidget, public MessageHandler {
public:
    explicit MagnifyWindow(QWidget* parent) : QWidget(parent)
    {
        setWindowTitle("QOR Magnify Window");
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
        resize(0, 0);
    }

    LRESULT WindowProc(Message& message) override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override { ApplyShape(); }

private:
    void ApplyShape();
    void DrawBitmap(QPainter& painter, int sourceWidth, int sourceHeight, int sourceX, int sourceY);

    POINT centre_{0, 0};
    bool round_ = true;
    bool docked_ = false;
    double magnification_ = 1.0;
    double viewZoom_ = 1.0;
    bool relative_ = true;
    int quality_ = 0;
    Image* image_ = nullptr;
};

LRESULT MagnifyWindow::WindowProc(Message& message)
{
    const LPARAM l = message.lParam;
    switch (message.message) {
    case kMagnifierZoom:
        if (l)
            viewZoom_ = *reinterpret_cast<const double*>(l);
        return 0;
    case kMagnifierCentre:
        if (l)
            centre_ = *reinterpret_cast<const POINT*>(l);
        update();
        return 0;
    case kMagnifierQuality:
        quality_ = static_cast<int>(l);
        return 0;
    case kMagnifierRound:
        round_ = l != 0 && !docked_;
        ApplyShape();
        return 0;
    case kMagnifierImage:
        image_ = reinterpret_cast<Image*>(l);
        update();
        return 0;
    case kMagnifierSize:
        if (l) {
            const SIZE& size = *reinterpret_cast<const SIZE*>(l);
            resize(size.cx, size.cy);
        }
        return 0;
    case kMagnifierMagnification:
        if (l)
            magnification_ = *reinterpret_cast<const double*>(l);
        return 0;
    case kMagnifierDocked:
        docked_ = l != 0;
        if (docked_)
            round_ = false;
        setAttribute(Qt::WA_TransparentForMouseEvents, !docked_);
        ApplyShape();
        return 0;
    case kMagnifierRelative:
        relative_ = l != 0;
        return 0;
    default:
        return 0;
    }
}

void MagnifyWindow::ApplyShape()
{
    const QRect area(0, 0, width() + 1, height() + 1);
    setMask(round_ ? QRegion(area, QRegion::Ellipse) : QRegion(area));
}

void MagnifyWindow::paintEvent(QPaintEvent*)
{
    QImage buffer(size(), QImage::Format_RGB32);
    buffer.fill(Qt::black);
    if (image_) {
        QPainter painter(&buffer);
        const double scale = relative_ ? magnification_ * viewZoom_ : magnification_;
        const int sourceWidth = std::max(1, static_cast<int>(width() / scale));
        const int sourceHeight = std::max(1, static_cast<int>(height() / scale));
        const int sourceX = std::max<int>(0, centre_.x - sourceWidth / 2);
        const int sourceY = std::max<int>(0, centre_.y - sourceHeight / 2);
        if (image_->IsPageReady(-1) && image_->IsPageAtFullSize(-1))
            DrawBitmap(painter, sourceWidth, sourceHeight, sourceX, sourceY);
        painter.setPen(QPen(Qt::black, 1));
        if (round_)
            painter.drawEllipse(QRect(0, 0, width() - 1, height() - 1));
        else
            painter.drawRect(QRect(0, 0, width() - 1, height() - 1));
    }
    QPainter window(this);
    window.drawImage(0, 0, buffer);
}

void MagnifyWindow::DrawBitmap(QPainter& painter, int sourceWidth, int sourceHeight, int sourceX, int sourceY)
{
    HBITMAP bitmap = image_->GetPageBitmap(-1);
    DIBSECTION section{};
    if (!GetDibSection(bitmap, &section))
        return;
    const int pageWidth = section.dsBmih.biWidth;
    const int pageHeight = std::abs(section.dsBmih.biHeight);
    const double scale = relative_ ? magnification_ * viewZoom_ : magnification_;
    int x = 0;
    int y = 0;
    // A page smaller than the lens's view is shown whole and centred.
    if (pageWidth < sourceWidth) {
        sourceWidth = pageWidth;
        x = std::max(0, (width() - static_cast<int>(std::lround(sourceWidth * scale))) / 2);
    }
    if (pageHeight < sourceHeight) {
        sourceHeight = pageHeight;
        y = std::max(0, (height() - static_cast<int>(std::lround(sourceHeight * scale))) / 2);
    }
    sourceWidth = std::min(sourceWidth, std::max(0, pageWidth - sourceX));
    sourceHeight = std::min(sourceHeight, std::max(0, pageHeight - sourceY));
    if (sourceWidth <= 0 || sourceHeight <= 0)
        return;
    const RECT source{sourceX, sourceY, sourceX + sourceWidth, sourceY + sourceHeight};
    const RECT target{x, y, x + static_cast<LONG>(std::lround(sourceWidth * scale)),
                      y + static_cast<LONG>(std::lround(sourceHeight * scale))};
    DeviceContext dc(painter);
    HPALETTE palette = image_->GetPagePalette(-1);
    if (section.dsBmih.biBitCount <= 8 && palette)
        dc.SelectPalette(palette);
    const int flip = section.dsBmih.biHeight < 0 ? 1 : 0;
    const RECT stored{source.left, pageHeight - source.bottom, source.right, pageHeight - source.top};
    const double enlarging = relative_ ? 1.2 / viewZoom_ : 1.2;
    if (target.right - target.left < sourceWidth || target.bottom - target.top < sourceHeight)
        DrawBitmapAveraged(&dc, target, stored, flip, bitmap, 0, 0, 1, 254, nullptr);
    else if (magnification_ > enlarging && quality_ == 2)
        DrawBitmapCubic(&dc, target, stored, flip, bitmap, nullptr);
    else if (magnification_ > enlarging && quality_ == 1)
        DrawBitmapLinear(&dc, target, stored, flip, bitmap, nullptr);
    else
        DrawBitmapReplicated(&dc, target, stored, flip, bitmap, 0, 0, 1, 254, nullptr);
}

// ---- The background reduction -------------------------------------------------------------

// One reduction in the whole program. Threads: started and stopped on the user-interface
// thread; the worker reads only its own arguments and the run flag.
struct Reduction {
    ~Reduction()
    {
        run = false;
        if (thread.joinable())
            thread.join();
    }
    std::thread thread;
    std::atomic<bool> run{false};
};

Reduction& SharedReduction()
{
    static Reduction reduction;
    return reduction;
}

int ContinueReduction(void*, int, int)
{
    return SharedReduction().run ? 1 : 0;
}

void StartReduction(OwnedDib source, int width, int height, HWND target)
{
    SurveyStopScaling();
    Reduction& reduction = SharedReduction();
    reduction.run = true;
    reduction.thread = std::thread([source = std::move(source), width, height, target]() {
        OwnedDib result(ResampleDibOrNull(source.get(), width, height, 5, &ContinueReduction, nullptr));
        if (result && SharedReduction().run)
            PostMessage(target, kOverviewScaled, 0, std::make_unique<PayloadOf<OwnedDib>>(std::move(result)));
    });
}

// ---- Overview -----------------------------------------------------------------------------

// Threads: user-interface thread.
class SurveyWindow : public QWidget, public MessageHandler {
public:
    explicit SurveyWindow(QWidget* parent, bool child) : QWidget(parent, child ? Qt::Widget : Qt::Tool)
    {
        setWindowTitle("QOR Survey Window");
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
        setGeometry(0, 0, 200, 200);
    }
    ~SurveyWindow() override { SurveyStopScaling(); }

    LRESULT WindowProc(Message& message) override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override
    {
        buffer_ = QImage();
        KeepAspect();
    }
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override
    {
        if (parentWidget())
            QApplication::sendEvent(parentWidget(), event);
    }
    void keyPressEvent(QKeyEvent*) override
    {
        if (parentWidget())
            parentWidget()->setFocus();
    }
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent*) override { dragging_ = false; }

private:
    void SetBitmapNow(HBITMAP bitmap);
    void SetBitmapLater(HBITMAP bitmap);
    bool ComputeFrame();
    void KeepAspect();
    void FitWindow(int pageWidth, int pageHeight);
    void MoveView(int x, int y);
    QRect FrameRect() const;

    HWND viewWindow_ = nullptr;
    QImage buffer_;
    double left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
    OwnedDib scaled_;
    const Dib* picture_ = nullptr;
    bool dragging_ = false;
    int pageWidth_ = 0;
    int pageHeight_ = 0;
    double zoom_ = 1.0;
    POINT origin_{0, 0};
    POINT limits_{0, 0};
    bool liveScroll_ = true;
    int extraHeight_ = 0;
    bool adjusting_ = false;
};

LRESULT SurveyWindow::WindowProc(Message& message)
{
    const LPARAM l = message.lParam;
    switch (message.message) {
    case kOverviewPageSize:
        if (l) {
            pageWidth_ = reinterpret_cast<const SIZE*>(l)->cx;
            pageHeight_ = reinterpret_cast<const SIZE*>(l)->cy;
        }
        return 0;
    case kOverviewBitmap:
        SetBitmapNow(reinterpret_cast<HBITMAP>(l));
        return 0;
    case kOverviewViewWindow:
        viewWindow_ = reinterpret_cast<HWND>(l);
        return 0;
    case kOverviewZoom:
        if (l)
            zoom_ = *reinterpret_cast<const double*>(l);
        return 0;
    case kOverviewOrigin:
        if (l)
            origin_ = limits_ = *reinterpret_cast<const POINT*>(l);
        return 0;
    case kOverviewLimits:
        if (l)
            limits_ = *reinterpret_cast<const POINT*>(l);
        return 0;
    case kOverviewPicture:
        buffer_ = QImage();
        picture_ = reinterpret_cast<const Dib*>(l);
        pageWidth_ = picture_ ? picture_->GetWidth() : 0;
        pageHeight_ = picture_ ? picture_->GetHeight() : 0;
        KeepAspect();
        update();
        return 0;
    case kOverviewLiveScroll:
        liveScroll_ = l != 0;
        return 0;
    case kOverviewExtraHeight:
        extraHeight_ = static_cast<int>(l);
        return 0;
    case kOverviewStopScaling:
        SurveyStopScaling();
        return 0;
    case kOverviewBitmapAsync:
        SetBitmapLater(reinterpret_cast<HBITMAP>(l));
        return 0;
    case kOverviewButtonDown:
        dragging_ = true;
        MoveView(static_cast<short>(l & 0xFFFF), static_cast<short>((l >> 16) & 0xFFFF));
        return 0;
    case kOverviewMouseMove:
        if (dragging_)
            MoveView(static_cast<short>(l & 0xFFFF), static_cast<short>((l >> 16) & 0xFFFF));
        return 0;
    case kOverviewButtonUp:
        dragging_ = false;
        return 0;
    case kOverviewScaled:
        if (OwnedDib* result = message.PayloadAs<OwnedDib>()) {
            scaled_ = std::move(*result);
            buffer_ = QImage();
            update();
        }
        return 0;
    default:
        return 0;
    }
}

void SurveyWindow::SetBitmapNow(HBITMAP bitmap)
{
    Dib page;
    if (!bitmap || !page.FromBitmapShared(bitmap, false))
        return;
    pageWidth_ = page.GetWidth();
    pageHeight_ = page.GetHeight();
    KeepAspect();
    scaled_.reset(ResampleDibOrNull(&page, std::max(1, width()), std::max(1, height()), 5, nullptr, nullptr));
    page.Free();
    buffer_ = QImage();
    update();
}

void SurveyWindow::SetBitmapLater(HBITMAP bitmap)
{
    SurveyStopScaling();
    scaled_.reset();
    buffer_ = QImage();
    if (bitmap) {
        OwnedDib copy(new Dib);
        if (copy->FromBitmap(bitmap)) {
            pageWidth_ = copy->GetWidth();
            pageHeight_ = copy->GetHeight();
            KeepAspect();
            StartReduction(std::move(copy), std::max(1, width()), std::max(1, height()), WindowHandle(this));
        }
    }
    update();
}

bool SurveyWindow::ComputeFrame()
{
    if (pageWidth_ <= 0 || pageHeight_ <= 0 || zoom_ <= 0)
        return false;
    left_ = origin_.x / zoom_ / pageWidth_;
    top_ = origin_.y / zoom_ / pageHeight_;
    right_ = left_ + (pageWidth_ - limits_.x / zoom_) / pageWidth_;
    bottom_ = top_ + (pageHeight_ - limits_.y / zoom_) / pageHeight_;
    return true;
}

// The window takes the page's aspect ratio inside the size it was given, centred in its
// parent (above the owner's extra height). A pop-up keeps its place and is fitted instead.
void SurveyWindow::KeepAspect()
{
    if (adjusting_ || pageWidth_ <= 0 || pageHeight_ <= 0 || width() <= 0 || height() <= 0)
        return;
    if (isWindow()) {
        FitWindow(pageWidth_, pageHeight_);
        return;
    }
    if (!parentWidget())
        return;
    const double aspect = static_cast<double>(pageWidth_) / pageHeight_;
    QRect geometry = this->geometry();
    if (static_cast<double>(width()) / height() > aspect) {
        const int w = std::max(1, static_cast<int>(aspect * height()));
        geometry = QRect(parentWidget()->width() / 2 - w / 2, geometry.y(), w, height());
    } else {
        const int h = std::max(1, static_cast<int>(width() / aspect));
        geometry = QRect(geometry.x(), (parentWidget()->height() - extraHeight_) / 2 - h / 2, width(), h);
    }
    if (geometry == this->geometry())
        return;
    adjusting_ = true;
    setGeometry(geometry);
    adjusting_ = false;
    buffer_ = QImage();
}

// A pop-up keeps the larger side of its picture area and takes the page's aspect ratio on the
// other; the window system adds its frame and caption around the area, and the place is kept.
void SurveyWindow::FitWindow(int pageWidth, int pageHeight)
{
    if (pageWidth <= 0 || pageHeight <= 0)
        return;
    const int side = std::max(width(), height());
    const double aspect = static_cast<double>(pageWidth) / pageHeight;
    const QSize fitted = pageWidth > pageHeight ? QSize(side, std::max(1, static_cast<int>(side / aspect)))
                                                : QSize(std::max(1, static_cast<int>(aspect * side)), side);
    if (fitted == size())
        return;
    adjusting_ = true;
    resize(fitted);
    adjusting_ = false;
    buffer_ = QImage();
}

QRect SurveyWindow::FrameRect() const
{
    return QRect(QPoint(static_cast<int>(width() * left_), static_cast<int>(height() * top_)),
                 QPoint(static_cast<int>(width() * right_), static_cast<int>(height() * bottom_)));
}

void SurveyWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Dib* picture = scaled_ ? scaled_.get() : picture_;
    if (!picture) {
        painter.fillRect(rect(), palette().color(QPalette::Disabled, QPalette::WindowText));
        return;
    }
    ComputeFrame();
    if (buffer_.isNull()) {
        buffer_ = QImage(size(), QImage::Format_RGB32);
        buffer_.fill(Qt::white);
        QPainter into(&buffer_);
        DeviceContext dc(into);
        picture->Draw(&dc, RECT{0, 0, width(), height()}, COLORONCOLOR);
    }
    painter.drawImage(0, 0, buffer_);
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawRect(FrameRect());
}

void SurveyWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    dragging_ = true;
    MoveView(event->position().toPoint().x(), event->position().toPoint().y());
}

void SurveyWindow::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (FrameRect().contains(p))
        setCursor(dragging_ ? Qt::PointingHandCursor : Qt::SizeAllCursor);
    else
        setCursor(Qt::ArrowCursor);
    if (dragging_)
        MoveView(p.x(), p.y());
}

// The point becomes the centre of the frame; the view scrolls there (with live scrolling) and
// the frame follows where the view really went.
void SurveyWindow::MoveView(int x, int y)
{
    if (width() <= 0 || height() <= 0 || !ComputeFrame())
        return;
    x = std::max(0, x - static_cast<int>((right_ - left_) * width() / 2));
    y = std::max(0, y - static_cast<int>((bottom_ - top_) * height() / 2));
    POINT point{static_cast<LONG>(zoom_ * (static_cast<double>(x) / width() * pageWidth_)),
                static_cast<LONG>(zoom_ * (pageHeight_ * static_cast<double>(y) / height()))};
    if (liveScroll_ && viewWindow_) {
        SendMessage(viewWindow_, kViewScrollTo, 0, reinterpret_cast<LPARAM>(&point));
        SendMessage(viewWindow_, kViewGetOrigin, 0, reinterpret_cast<LPARAM>(&origin_));
    } else {
        origin_ = point;
    }
    update();
}

} // namespace

HWND CreateMagnifyWindow(QWidget* parent)
{
    auto* window = new MagnifyWindow(parent);
    return WindowHandle(window);
}

HWND CreateSurveyWindow(QWidget* parent, bool child)
{
    auto* window = new SurveyWindow(parent, child);
    return WindowHandle(window);
}

void SurveyStopScaling()
{
    Reduction& reduction = SharedReduction();
    reduction.run = false;
    if (reduction.thread.joinable())
        reduction.thread.join();
}
