#include "platform/audio/WavePlayer.h"

#include "platform/audio/WaveFile.h"

#include <algorithm>

namespace audio {

WavePlayer::WavePlayer() : notices_(std::make_unique<QObject>()) {}

WavePlayer::~WavePlayer()
{
    Close();
}

bool WavePlayer::Open(const std::string& path)
{
    Close();
    WAVEFORMATEX format{};
    std::vector<BYTE> samples;
    if (!ReadWaveAsPcm(path, &format, &samples) || samples.empty())
        return false;
    buffer_ = TheAudioDevice().CreateBuffer(PcmFormat{format.nChannels, format.nSamplesPerSec, format.wBitsPerSample},
                                            static_cast<DWORD>(samples.size()));
    if (!buffer_)
        return false;
    std::copy(samples.begin(), samples.end(), buffer_->GetData());
    buffer_->SetEndHandler([this] { PostMode(kModeStopped); });
    return true;
}

LONG WavePlayer::PlayFromStart()
{
    if (!buffer_)
        return kErrorOutputsInUse;
    buffer_->Stop();
    buffer_->SetPosition(0);
    if ((buffer_->IsLost() && !buffer_->Restore()) || !buffer_->Play(false))
        return kErrorOutputsInUse;
    PostMode(kModePlaying);
    return 0;
}

int WavePlayer::GetMode() const
{
    if (!buffer_)
        return kModeNotReady;
    return buffer_->IsPlaying() ? kModePlaying : kModeStopped;
}

void WavePlayer::Close()
{
    if (buffer_) {
        buffer_->SetEndHandler(nullptr);
        buffer_->Stop();
    }
    buffer_.reset();
    ++generation_;
}

void WavePlayer::PostMode(int mode)
{
    QMetaObject::invokeMethod(
        notices_.get(),
        [this, mode, generation = generation_] {
            if (generation == generation_ && onMode_)
                onMode_(mode);
        },
        Qt::QueuedConnection);
}

} // namespace audio
