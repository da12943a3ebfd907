#include "viewer/AudioNotePlayer.h"

#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QCursor>

#include <cstdio>

namespace {

// The sound output is asked for until it answers yes, and then kept for the process.
bool BindOutput()
{
    if (audio::AudioOutputLoader::UseCount() > 0)
        return true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool bound = audio::AudioOutputLoader::Load();
    QApplication::restoreOverrideCursor();
    return bound;
}

void ReportPlayError(LONG error)
{
    char text[128];
    std::snprintf(text, sizeof text, kAudioPlayErrorText, static_cast<int>(error));
    const std::string caption = QCoreApplication::applicationName().toStdString();
    MessageBox(nullptr, text, caption.c_str(), MB_OK);
}

} // namespace

AudioNotePlayer::AudioNotePlayer()
{
    window_.SetModeHandler([this](int mode) { OnMode(mode); });
}

AudioNotePlayer::~AudioNotePlayer()
{
    CloseWindow();
}

void AudioNotePlayer::CloseWindow()
{
    window_.Close();
    windowOpen_ = false;
}

bool AudioNotePlayer::Play(const std::string& wavePath, const char* imagePath, int tag, Callback callback, void* context)
{
    // A machine without sound output hears nothing: it is told why.
    if (!BindOutput()) {
        ReportPlayError(audio::WavePlayer::kErrorNoOutput);
        return false;
    }
    imagePath_.reset();
    wavePath_ = wavePath;
    context_ = context;
    callback_ = callback;
    CloseWindow();
    windowOpen_ = true;
    bool started = false;
    if (window_.Open(wavePath)) {
        if (const LONG error = window_.PlayFromStart(); error != 0) {
            ReportPlayError(error);
        } else {
            started = true;
            if (imagePath)
                imagePath_ = imagePath;
            tag_ = tag;
        }
    }
    if (!started)
        CloseWindow();
    return started;
}

bool AudioNotePlayer::Stop()
{
    imagePath_.reset();
    tag_ = 0;
    bool stopped = false;
    if (windowOpen_) {
        CloseWindow();
        if (callback_)
            callback_(context_, kNoteStopped);
        stopped = true;
    }
    callback_ = nullptr;
    context_ = nullptr;
    return stopped;
}

bool AudioNotePlayer::IsPlaying() const
{
    return windowOpen_ && window_.GetMode() == audio::WavePlayer::kModePlaying;
}

void AudioNotePlayer::OnMode(int mode)
{
    if (mode == audio::WavePlayer::kModeStopped) {
        if (callback_)
            callback_(context_, kNoteEnded);
        imagePath_.reset();
        tag_ = 0;
    } else if (mode == audio::WavePlayer::kModePlaying && callback_) {
        callback_(context_, kNotePlaying);
    }
}
