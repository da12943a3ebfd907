#include "platform/audio/AudioOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QByteArray>
#include <QMediaDevices>

#include <vector>

namespace audio {
namespace {

QAudioFormat QtFormat(const PcmFormat& format)
{
    QAudioFormat out;
    out.setSampleRate(static_cast<int>(format.samplesPerSec));
    out.setChannelCount(format.channels);
    out.setSampleFormat(format.bitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    return out;
}

// One buffer on a QAudioSink of the default output, pulling its samples from a QBuffer over the
// shared bytes.
class QtAudioBuffer : public AudioBuffer {
public:
    QtAudioBuffer(const PcmFormat& format, std::shared_ptr<std::vector<BYTE>> samples)
        : AudioBuffer(format), samples_(std::move(samples))
    {
        bytes_ = QByteArray::fromRawData(reinterpret_cast<const char*>(samples_->data()),
                                         static_cast<qsizetype>(samples_->size()));
        io_.setBuffer(&bytes_);
        lost_ = !OpenSink();
    }
    ~QtAudioBuffer() override
    {
        if (sink_) {
            sink_->disconnect();
            sink_->stop();
        }
    }

    DWORD GetSize() const override { return static_cast<DWORD>(samples_->size()); }
    BYTE* GetData() override { return samples_->data(); }
    const std::shared_ptr<std::vector<BYTE>>& Samples() const { return samples_; }

    bool Play(bool looping) override
    {
        if (lost_ || !sink_)
            return false;
        looping_ = looping;
        sink_->stop();
        io_.close();
        if (!io_.open(QIODevice::ReadOnly) || !io_.seek(position_))
            return false;
        sink_->start(&io_);
        if (sink_->error() != QAudio::NoError) {
            lost_ = true;
            return false;
        }
        return true;
    }
    void Stop() override
    {
        if (sink_ && io_.isOpen()) {
            position_ = static_cast<DWORD>(io_.pos());
            sink_->stop();
        }
    }
    bool IsPlaying() const override
    {
        return sink_ && (sink_->state() == QAudio::ActiveState || (looping_ && sink_->state() == QAudio::IdleState));
    }
    void SetPosition(DWORD position) override
    {
        position_ = std::min<DWORD>(position, GetSize());
        if (io_.isOpen())
            io_.seek(position_);
    }
    DWORD GetPosition() const override { return io_.isOpen() ? static_cast<DWORD>(io_.pos()) : position_; }
    bool IsLost() const override { return lost_; }
    bool Restore() override
    {
        lost_ = !OpenSink();
        return !lost_;
    }

private:
    bool OpenSink()
    {
        if (sink_) {
            sink_->disconnect();
            sink_->stop();
        }
        sink_.reset();
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return false;
        sink_ = std::make_unique<QAudioSink>(device, QtFormat(GetFormat()));
        // Queued: whoever hears of the end may delete this buffer, sink and all.
        QObject::connect(
            sink_.get(), &QAudioSink::stateChanged, sink_.get(), [this](QAudio::State state) { OnState(state); },
            Qt::QueuedConnection);
        return true;
    }

    void OnState(QAudio::State state)
    {
        if (state == QAudio::StoppedState && sink_->error() != QAudio::NoError && sink_->error() != QAudio::UnderrunError) {
            lost_ = true;
            return;
        }
        if (state != QAudio::IdleState || !io_.isOpen() || !io_.atEnd())
            return;
        if (looping_) {
            position_ = 0;
            Play(true);
            return;
        }
        sink_->stop();
        io_.close();
        position_ = GetSize();
        Ended();
    }

    std::shared_ptr<std::vector<BYTE>> samples_;
    QByteArray bytes_;
    QBuffer io_;
    std::unique_ptr<QAudioSink> sink_;
    DWORD position_ = 0;
    bool looping_ = false;
    bool lost_ = false;
};

class QtAudioDevice : public AudioDevice {
public:
    bool IsAvailable() override { return !QMediaDevices::audioOutputs().isEmpty(); }
    std::unique_ptr<AudioBuffer> CreateBuffer(const PcmFormat& format, DWORD bytes) override
    {
        if (!IsPlayableFormat(format) || !IsAvailable())
            return nullptr;
        const BYTE silence = format.bitsPerSample == 8 ? 0x80 : 0;
        return std::make_unique<QtAudioBuffer>(format, std::make_shared<std::vector<BYTE>>(bytes, silence));
    }
    std::unique_ptr<AudioBuffer> Duplicate(AudioBuffer& buffer) override
    {
        auto* own = dynamic_cast<QtAudioBuffer*>(&buffer);
        return own ? std::make_unique<QtAudioBuffer>(own->GetFormat(), own->Samples()) : nullptr;
    }
};

AudioDevice* g_testDevice = nullptr;
int g_loaderUses = 0;

} // namespace

bool IsPlayableFormat(const PcmFormat& format)
{
    return (format.channels == 1 || format.channels == 2) && (format.bitsPerSample == 8 || format.bitsPerSample == 16) &&
           format.samplesPerSec > 0;
}

AudioDevice& TheAudioDevice()
{
    static QtAudioDevice qt;
    return g_testDevice ? *g_testDevice : qt;
}

void SetAudioDeviceForTesting(AudioDevice* device)
{
    g_testDevice = device;
    g_loaderUses = 0;
}

bool AudioOutputLoader::Load()
{
    if (g_loaderUses == 0 && !TheAudioDevice().IsAvailable())
        return false;
    ++g_loaderUses;
    return true;
}

void AudioOutputLoader::Unload()
{
    if (g_loaderUses > 0)
        --g_loaderUses;
}

int AudioOutputLoader::UseCount()
{
    return g_loaderUses;
}

} // namespace audio
