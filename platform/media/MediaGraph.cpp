#include "platform/media/MediaGraph.h"

#include "platform/ui/SystemLook.h"

#include <QAudioOutput>
#include <QColor>
#include <QMediaPlayer>
#include <QPalette>
#include <QPointer>
#include <QUrl>
#include <QVideoSink>
#include <QVideoWidget>

MediaGraph::MediaGraph() = default;

MediaGraph::~MediaGraph()
{
    Close();
}

bool MediaGraph::IsBackendAvailable()
{
    QMediaPlayer probe;
    return probe.isAvailable();
}

bool MediaGraph::Open(const std::string& path, QWidget* videoParent, HWND notify, UINT message)
{
    Close();
    auto player = std::make_unique<QMediaPlayer>();
    if (!player->isAvailable())
        return false;
    player_ = std::move(player);
    notify_ = notify;
    message_ = message;
    // Without an output the backend refuses sound that has no device; with one it plays to no
    // device and the end still comes.
    audio_ = std::make_unique<QAudioOutput>();
    player_->setAudioOutput(audio_.get());
    if (videoParent) {
        video_ = new QVideoWidget(videoParent);
        video_->setAspectRatioMode(Qt::IgnoreAspectRatio);
        video_->setAutoFillBackground(true);
        video_->hide();
        player_->setVideoOutput(video_);
        // Queued: the sink tells of the new size while it holds its own lock, which asking it for
        // the size at once would take again.
        QObject::connect(
            video_->videoSink(), &QVideoSink::videoSizeChanged, video_,
            [this] {
                if (onVideoSize_)
                    onVideoSize_();
            },
            Qt::QueuedConnection);
    }
    QObject::connect(player_.get(), &QMediaPlayer::mediaStatusChanged, player_.get(),
                     [this](QMediaPlayer::MediaStatus status) {
                         if (status == QMediaPlayer::EndOfMedia)
                             Notify(EC_COMPLETE);
                     });
    player_->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
    return true;
}

void MediaGraph::Close()
{
    if (player_) {
        player_->disconnect();
        player_->stop();
        player_->setVideoOutput(static_cast<QObject*>(nullptr));
    }
    player_.reset();
    audio_.reset();
    delete video_;
    video_ = nullptr;
}

void MediaGraph::Notify(long code)
{
    if (notify_)
        PostMessage(notify_, message_, static_cast<WPARAM>(code), 0);
}

void MediaGraph::Run()
{
    if (player_)
        player_->play();
}

void MediaGraph::Pause()
{
    if (player_)
        player_->pause();
}

void MediaGraph::Stop()
{
    if (player_)
        player_->stop();
}

void MediaGraph::Rewind()
{
    if (player_)
        player_->setPosition(0);
}

bool MediaGraph::IsRunning() const
{
    return player_ && player_->playbackState() == QMediaPlayer::PlayingState;
}

QSize MediaGraph::GetNativeVideoSize() const
{
    return video_ && video_->videoSink() ? video_->videoSink()->videoSize() : QSize();
}

void MediaGraph::SetVideoRect(const QRect& rect)
{
    if (video_)
        video_->setGeometry(rect);
}

void MediaGraph::ShowVideo(bool show)
{
    if (video_)
        video_->setVisible(show);
}

void MediaGraph::SetBorderColour(COLORREF colour)
{
    if (!video_)
        return;
    QPalette palette = video_->palette();
    palette.setColor(QPalette::Window, ToQColor(colour));
    video_->setPalette(palette);
}

QWidget* MediaGraph::GetVideoWindow() const
{
    return video_;
}
