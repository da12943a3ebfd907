#include "creators/album/player/ReelWindow.h"

#include "creators/album/PackageFile.h"
#include "platform/ui/SystemLook.h"
#include "slideshow/SlideItem.h"
#include "slideshow/Transitions.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <numeric>
#include <random>

namespace {

enum : UINT {
    WM_REEL_BACKGROUND_EVENT = WM_APP + 1,
    WM_REEL_SLIDE_SOUND_EVENT = WM_APP + 2,
};

constexpr int kFrameMs = 50;
constexpr int kTextMargin = 8;
constexpr int kPointerSlack = 8;  // pixels a screen saver's pointer may drift before it counts

// One line of text in a band of the style's colours.
void DrawTextBand(QPainter& painter, const QRect& band, const std::string& text, const ReelTextStyle& style)
{
    if (style.backgroundShown)
        painter.fillRect(band, ToQColor(style.backgroundColour));
    painter.setFont(FontFromLogFont(style.font));
    painter.setPen(ToQColor(style.textColour));
    const Qt::Alignment horizontal = style.alignment == 1 ? Qt::AlignHCenter
                                     : style.alignment == 2 ? Qt::AlignRight
                                                            : Qt::AlignLeft;
    painter.drawText(band.adjusted(kTextMargin, 0, -kTextMargin, 0), horizontal | Qt::AlignVCenter,
                     QString::fromUtf8(text.data(), static_cast<int>(text.size())));
}

int BandHeight(const std::string& text, const ReelTextStyle& style)
{
    if (text.empty())
        return 0;
    return QFontMetrics(FontFromLogFont(style.font)).height() + kTextMargin;
}

std::mt19937& Random()
{
    static std::mt19937 random{std::random_device{}()};
    return random;
}

} // namespace

ReelWindow::ReelWindow(PackageFile& package, const ReelShow& show, bool screenSaverInput, QWidget* parent)
    : QWidget(parent), package_(package), show_(show), screenSaverInput_(screenSaverInput)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(screenSaverInput);
    setWindowTitle(QString::fromUtf8(FindResourceString(ReelResources(), IDS_REEL_TITLE)));
    if (screenSaverInput)
        setCursor(Qt::BlankCursor);
    delay_.setSingleShot(true);
    delay_.setTimerType(Qt::PreciseTimer);
    frames_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&delay_, &QTimer::timeout, this, [this] { OnDelay(); });
    QObject::connect(&frames_, &QTimer::timeout, this, [this] { OnFrame(); });
    BuildOrder();
}

ReelWindow::~ReelWindow()
{
    ending_ = true;
    slideSound_.Close();
    background_.Close();
}

void ReelWindow::BuildOrder()
{
    order_.resize(show_.slides.size());
    std::iota(order_.begin(), order_.end(), 0);
    if (show_.properties.order == 1)
        std::reverse(order_.begin(), order_.end());
    else if (show_.properties.order == 2)
        std::shuffle(order_.begin(), order_.end(), Random());
}

int ReelWindow::CurrentSlide() const
{
    return started_ ? order_[static_cast<std::size_t>(position_)] : -1;
}

QImage ReelWindow::ComposeSlide(int index, const QSize& size)
{
    QImage surface(size.expandedTo(QSize(1, 1)), kSurfaceFormat);
    surface.fill(ToQColor(show_.properties.background));
    const ReelSlide& slide = show_.slides[static_cast<std::size_t>(index)];
    const ReelGlobalProperties& p = show_.properties;
    QPainter painter(&surface);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const int top = BandHeight(slide.header, p.header);
    const int bottom = BandHeight(slide.footer, p.footer);
    const QRect area(0, top, surface.width(), std::max(1, surface.height() - top - bottom));

    const std::uint8_t* data = nullptr;
    QImage picture;
    if (const auto mapping = package_.MapItem(slide.pictureItem, &data))
        picture.loadFromData(data, package_.ReadItem(slide.pictureItem, nullptr, 0));
    QRect placed = area;
    if (!picture.isNull()) {
        const RECT fit = FitSlidePicture(area.width(), area.height(), picture.width(), picture.height(),
                                         p.stretchSmall != 0);
        placed = QRect(fit.left, area.top() + fit.top, fit.right - fit.left, fit.bottom - fit.top);
        painter.drawImage(placed, picture);
    }
    if (top)
        DrawTextBand(painter, QRect(0, 0, surface.width(), top), slide.header, p.header);
    if (bottom)
        DrawTextBand(painter, QRect(0, surface.height() - bottom, surface.width(), bottom), slide.footer, p.footer);
    if (const int line = BandHeight(slide.caption, p.caption))
        DrawTextBand(painter, QRect(placed.left(), placed.bottom() + 1 - line, placed.width(), line), slide.caption,
                     p.caption);
    return surface;
}

void ReelWindow::Start()
{
    if (started_ || order_.empty())
        return;
    started_ = true;
    StartBackground();
    ShowPosition(0, false);
}

int ReelWindow::TransitionOf(int slide)
{
    const int kind = show_.slides[static_cast<std::size_t>(slide)].transition;
    if (kind == kReelTransitionRandom)
        return std::uniform_int_distribution<int>(0, kTransitionCount - 1)(Random());
    return kind;
}

void ReelWindow::ShowPosition(int position, bool withTransition)
{
    frames_.stop();
    position_ = position;
    const int slide = order_[static_cast<std::size_t>(position)];
    from_ = shown_;
    to_ = ComposeSlide(slide, size());
    transition_ = withTransition ? TransitionOf(slide) : -1;
    if (transition_ >= 0 && from_.size() == to_.size()) {
        frame_ = 0;
        frameCount_ = show_.properties.transitionQuality + 1;
        frames_.start(kFrameMs);
        OnFrame();
    } else {
        shown_ = to_;
    }
    update();
    PlaySlideSound(slide);
    if (!show_.properties.manualAdvance)
        delay_.start(show_.properties.displayTime);
}

void ReelWindow::OnFrame()
{
    ++frame_;
    if (frame_ >= frameCount_ || !RenderTransition(transition_, from_, to_, double(frame_) / frameCount_, &shown_)) {
        frames_.stop();
        shown_ = to_;
        from_ = QImage();
    }
    update();
}

void ReelWindow::OnDelay()
{
    if (position_ + 1 < static_cast<int>(order_.size()))
        ShowPosition(position_ + 1, true);
    else
        AtOrderEnd();
}

void ReelWindow::AtOrderEnd()
{
    const int audio = show_.properties.backgroundAudio;
    if (show_.properties.repeat || audio == kReelAudioLoopSlides) {
        if (show_.properties.order == 2)
            BuildOrder();
        ShowPosition(0, true);
        return;
    }
    // A show as long as its sound ends with the sound.
    if (audio == kReelAudioShowLength && background_.IsRunning())
        return;
    close();
}

void ReelWindow::Next()
{
    if (!started_)
        return;
    if (position_ + 1 < static_cast<int>(order_.size()))
        ShowPosition(position_ + 1, true);
    else
        AtOrderEnd();
}

void ReelWindow::Previous()
{
    if (!started_)
        return;
    const int count = static_cast<int>(order_.size());
    if (position_ > 0)
        ShowPosition(position_ - 1, true);
    else if (show_.properties.repeat)
        ShowPosition(count - 1, true);
}

void ReelWindow::StartBackground()
{
    if (show_.backgroundItem < 0)
        return;
    backgroundPath_ = sounds_.Write(package_, show_.backgroundItem, show_.backgroundName);
    if (!backgroundPath_.empty() &&
        background_.Open(backgroundPath_, nullptr, WindowHandle(this), WM_REEL_BACKGROUND_EVENT))
        background_.Run();
}

void ReelWindow::PlaySlideSound(int index)
{
    slideSound_.Close();
    const ReelSlide& slide = show_.slides[static_cast<std::size_t>(index)];
    if (slide.soundItem < 0) {
        if (background_.IsOpen() && !background_.IsRunning() && !ending_)
            background_.Run();
        return;
    }
    const std::string path = SoundFile(slide.soundItem, slide.soundName);
    if (path.empty() || !slideSound_.Open(path, nullptr, WindowHandle(this), WM_REEL_SLIDE_SOUND_EVENT))
        return;
    // The slide's own sound is heard alone; the background goes on after it.
    if (background_.IsRunning())
        background_.Pause();
    slideSound_.Run();
}

std::string ReelWindow::SoundFile(int item, const std::string& name)
{
    auto found = soundFiles_.find(item);
    if (found == soundFiles_.end())
        found = soundFiles_.emplace(item, sounds_.Write(package_, item, name)).first;
    return found->second;
}

void ReelWindow::OnSoundEnded(WPARAM which)
{
    if (ending_)
        return;
    if (which == WM_REEL_SLIDE_SOUND_EVENT) {
        slideSound_.Close();
        if (background_.IsOpen())
            background_.Run();
        return;
    }
    switch (show_.properties.backgroundAudio) {
    case kReelAudioLoop:
        background_.Rewind();
        background_.Run();
        break;
    case kReelAudioShowLength:
    case kReelAudioLoopSlides:
        close();
        break;
    default:
        break;
    }
}

LRESULT ReelWindow::WindowProc(Message& message)
{
    if ((message.message == WM_REEL_BACKGROUND_EVENT || message.message == WM_REEL_SLIDE_SOUND_EVENT) &&
        message.wParam == static_cast<WPARAM>(EC_COMPLETE))
        OnSoundEnded(message.message);
    return 0;
}

void ReelWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (shown_.size() == size())
        painter.drawImage(0, 0, shown_);
    else
        painter.fillRect(rect(), ToQColor(show_.properties.background));
}

void ReelWindow::resizeEvent(QResizeEvent*)
{
    if (!started_)
        return;
    frames_.stop();
    from_ = QImage();
    shown_ = to_ = ComposeSlide(CurrentSlide(), size());
    update();
}

void ReelWindow::keyPressEvent(QKeyEvent* event)
{
    if (screenSaverInput_ || event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Space:
    case Qt::Key_PageDown:
    case Qt::Key_Return:
    case Qt::Key_Enter: Next(); break;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_PageUp:
    case Qt::Key_Backspace: Previous(); break;
    default: QWidget::keyPressEvent(event);
    }
}

void ReelWindow::mousePressEvent(QMouseEvent* event)
{
    if (screenSaverInput_)
        close();
    else if (event->button() == Qt::LeftButton)
        Next();
    else if (event->button() == Qt::RightButton)
        Previous();
}

void ReelWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!screenSaverInput_)
        return;
    const QPoint at = event->globalPosition().toPoint();
    if (firstPointer_.x() < 0)
        firstPointer_ = at;
    else if ((at - firstPointer_).manhattanLength() > kPointerSlack)
        close();
}
