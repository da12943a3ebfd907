// The slide show's window: creation (full screen or preview), painting, keys, the pointer,
// timers and messages, videos and audio.

#include "slideshow/SlideShow.h"

#include "platform/ui/Dialogs.h"
#include "slideshow/SlideShowWorker.h"
#include "slideshow/Transitions.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <algorithm>

// The window of a show: forwards what happens to it.
class SlideShowWindow : public QWidget, public MessageHandler {
public:
    SlideShowWindow(CSlideShow* show, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), show_(show)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
    }
    void Detach() { show_ = nullptr; }

    LRESULT WindowProc(Message& message) override { return show_ ? show_->WindowProc(message) : 0; }

protected:
    void showEvent(QShowEvent*) override
    {
        if (show_ && !shown_) {
            shown_ = true;
            show_->OnShowWindow();
        }
    }
    void paintEvent(QPaintEvent*) override
    {
        if (show_)
            show_->OnPaint(this);
    }
    void resizeEvent(QResizeEvent*) override
    {
        if (show_)
            show_->OnSize();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (show_)
            show_->OnKey(event->key());
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (show_)
            show_->OnMouseMove(event->globalPosition().toPoint());
    }
    // The window manager's close (Alt+F4) does not end the show; Esc and the bar do.
    void closeEvent(QCloseEvent* event) override { event->ignore(); }

private:
    CSlideShow* show_;
    bool shown_ = false;
};

namespace {

// The video's rectangle in the area: stretched to fill it, or its own size, shrunk to fit when
// larger (aspect kept), centred.
QRect CentreFit(const QSize& video, const QRect& area, bool stretch)
{
    if (stretch || video.isEmpty())
        return area;
    QSize size = video;
    if (size.width() > area.width() || size.height() > area.height())
        size = video.scaled(area.size(), Qt::KeepAspectRatio);
    return QRect(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2,
                 size.width(), size.height());
}

}  // namespace

CSlideShow::~CSlideShow()
{
    Shutdown();
    timers_->SetReceiver(nullptr);
    if (window_) {
        window_->Detach();
        delete window_.data();
    }
}

QWidget* CSlideShow::GetWindow() const
{
    return window_;
}

HWND CSlideShow::GetSafeHwnd() const
{
    return window_ ? WindowHandle(window_) : nullptr;
}

// ---- Creation

int CSlideShow::CreateWindowAndParts(QWidget* window, const QSize& size)
{
    window_ = static_cast<SlideShowWindow*>(window);
    window_->resize(size);
    CreateSurfaces();
    bar_.Create(this, window_);
    bar_.Place(size);
    transitions_.clear();
    for (int i = 0; i < kTransitionCount; ++i)
        transitions_.push_back(i);
    worker_ = std::make_unique<Worker>(WindowHandle(window_));
    return 1;
}

int CSlideShow::CreateFullScreen(QWidget* parentFrame)
{
    if (window_ || shutDown_)
        return 0;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 0;
    auto* window = new SlideShowWindow(this, parentFrame,
                                       Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window->setWindowTitle("QOR Slideshow");
    const QRect area = screen->geometry();
    window->move(area.topLeft());
    CreateWindowAndParts(window, area.size());
    window->setWindowState(Qt::WindowFullScreen);
    bar_.GetWindow()->setVisible(showPlayBar_ != 0);
    sleepWatcher_ = std::make_unique<power::SleepWatcher>([this] { Close(); });
    preview_ = false;
    return 1;
}

int CSlideShow::CreatePreview(QWidget* parent, const RECT& rect, UINT controlId, bool child)
{
    if (window_ || shutDown_)
        return 0;
    auto* window = new SlideShowWindow(this, child ? parent : nullptr, child ? Qt::Widget : Qt::Window);
    window->setWindowTitle("Qor Slideshow");
    window->move(rect.left, rect.top);
    SetDlgCtrlID(window, static_cast<int>(controlId));
    CreateWindowAndParts(window, QSize(std::max(1, int(rect.right - rect.left)), std::max(1, int(rect.bottom - rect.top))));
    bar_.GetWindow()->hide();
    preview_ = child;
    return 1;
}

void CSlideShow::CreateSurfaces()
{
    HaltWorker();
    const QSize size = window_ ? window_->size() : QSize();
    if (size.isEmpty())
        return;
    from_ = QImage(size, kSurfaceFormat);
    to_ = QImage(size, kSurfaceFormat);
    from_.fill(Qt::black);
    to_.fill(Qt::black);
    frames_.assign(std::size_t(steps_), QImage());
    presented_ = nullptr;
    surfacesStale_ = false;
}

// ---- Window events

void CSlideShow::OnShowWindow()
{
    if (!Start())
        return;
    timers_->Start(kHidePointerTimer, 1000, true);
    if (preview_)
        Play(1);
    else
        bar_.OnCommand(ID_PLAYBAR_PLAY);
}

void CSlideShow::OnPaint(QWidget* window)
{
    QPainter painter(window);
    if (!started_) {
        const CSlideItem* first = slides_.empty() ? nullptr : Slide(order_.empty() ? 0 : OrderAt(0));
        painter.fillRect(window->rect(), first ? ToQColor(first->GetBackgroundColour()) : QColor(Qt::black));
        return;
    }
    if (presented_ && !presented_->isNull()) {
        painter.drawImage(0, 0, *presented_);
        return;
    }
    const CSlideItem* slide = Slide(current_);
    painter.fillRect(window->rect(), slide ? ToQColor(slide->GetBackgroundColour()) : QColor(Qt::black));
}

void CSlideShow::OnSize()
{
    if (!window_)
        return;
    const QSize size = window_->size();
    bar_.Place(size);
    FitVideo();
    surfacesStale_ = size != from_.size();
    window_->update();
}

void CSlideShow::OnKey(int key)
{
    switch (key) {
    case Qt::Key_Backspace:
        Previous();
        break;
    case Qt::Key_Space:
        Next();
        break;
    case Qt::Key_Escape:
        Close();
        break;
    default:
        break;
    }
}

void CSlideShow::OnMouseMove(const QPoint& screenPosition)
{
    if (closing_ || !window_)
        return;
    if (pointerHidden_) {
        window_->unsetCursor();
        pointerHidden_ = false;
    }
    if (showPlayBar_ && autoHidePlayBar_)
        bar_.OnParentMouseMove(screenPosition.x(), screenPosition.y());
    timers_->Start(kHidePointerTimer, 1000, true);
}

void CSlideShow::OnTimer(UINT id)
{
    if (closing_)
        return;
    switch (id) {
    case kFrameTimer:
        OnFrameTick();
        break;
    case kDelayTimer:
        OnDelayTick();
        break;
    case kHidePointerTimer:
        timers_->Stop(kHidePointerTimer);
        if (window_ && !preview_ && window_->rect().contains(window_->mapFromGlobal(QCursor::pos()))) {
            window_->setCursor(Qt::BlankCursor);
            pointerHidden_ = true;
        }
        break;
    case kFirstTransitionTimer:
        timers_->Stop(kFirstTransitionTimer);
        PrepareOrReady();
        break;
    case kShowEndTimer:
        timers_->Stop(kShowEndTimer);
        if (!manual_)
            bar_.Stop(0);
        if (playEmbeddedAudio_)
            graph_.Close();
        break;
    case kPlayBarHideTimer:
        bar_.OnHideTimer();
        break;
    default:
        break;
    }
}

LRESULT CSlideShow::WindowProc(Message& message)
{
    switch (message.message) {
    case WM_SLIDESHOW_FRAMES_READY:
        OnFramesReady(message.wParam);
        return 0;
    case WM_SLIDESHOW_GRAPH_EVENT:
        OnGraphEvent(message.wParam);
        return 0;
    case WM_CLOSE:
        Close();
        return 0;
    case WM_DESTROY:
        Shutdown();
        return 0;
    default:
        return 0;
    }
}

// ---- Videos and audio

int CSlideShow::OpenVideo(int index)
{
    CSlideItem* slide = Slide(index);
    graph_.Close();
    if (!slide || !window_ || !graph_.Open(slide->GetPath(), window_, WindowHandle(window_), WM_SLIDESHOW_GRAPH_EVENT))
        return 0;
    graph_.SetBorderColour(slide->GetBackgroundColour());
    graph_.SetVideoSizeHandler([this] { FitVideo(); });
    FitVideo();
    // The bar stays above the video.
    if (QWidget* bar = bar_.GetWindow())
        bar->raise();
    return 1;
}

int CSlideShow::OpenAudio(const std::string& path)
{
    graph_.Close();
    return graph_.Open(path, nullptr, window_ ? WindowHandle(window_) : nullptr, WM_SLIDESHOW_GRAPH_EVENT) ? 1 : 0;
}

void CSlideShow::ReleaseVideo()
{
    if (!IsVideo(current_) || !graph_.IsOpen())
        return;
    graph_.Stop();
    graph_.Rewind();
    graph_.Close();
}

void CSlideShow::FitVideo()
{
    if (!window_ || !graph_.GetVideoWindow())
        return;
    const QRect area = window_->rect().adjusted(kPlayBarHeight, kPlayBarHeight, -kPlayBarHeight, -kPlayBarHeight);
    graph_.SetVideoRect(CentreFit(graph_.GetNativeVideoSize(), area, stretchVideo_ != 0));
}

void CSlideShow::OnGraphEvent(WPARAM code)
{
    if (closing_ || code != static_cast<WPARAM>(EC_COMPLETE))
        return;
    if (playEmbeddedAudio_)
        graph_.Rewind();
    graph_.Close();
    if (!autoAdvance_)
        return;
    currentIsPicture_ = 1;
    if (nextPosition_ == 0) {
        if (repeat_)
            Next();
        else
            bar_.Stop(0);
    } else if (framesReady_) {
        BeginTransition();
    } else {
        advancePending_ = 1;
    }
}
