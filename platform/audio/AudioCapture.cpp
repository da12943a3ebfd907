#include "platform/audio/AudioCapture.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>

#include <algorithm>
#include <cstring>

namespace audio {

DWORD CaptureBuffer::Fill(DWORD position, const BYTE* data, std::size_t size)
{
    const DWORD ringSize = GetSize();
    if (ringSize == 0)
        return position;
    for (std::size_t done = 0; done < size;) {
        const std::size_t run = std::min<std::size_t>(size - done, ringSize - position);
        std::memcpy(ring_.data() + position, data + done, run);
        const DWORD before = position;
        position = static_cast<DWORD>((position + run) % ringSize);
        done += run;
        const DWORD after = position == 0 ? ringSize : position;
        for (DWORD passed = notifySize_ > 0 ? after / notifySize_ - before / notifySize_ : 0; passed > 0 && onNotify_;
             --passed)
            onNotify_();
    }
    return position;
}

namespace {

QAudioFormat QtCaptureFormat(const PcmFormat& format)
{
    QAudioFormat out;
    out.setSampleRate(static_cast<int>(format.samplesPerSec));
    out.setChannelCount(format.channels);
    out.setSampleFormat(format.bitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    return out;
}

QAudioDevice FindInput(const std::string& id)
{
    if (id.empty())
        return QMediaDevices::defaultAudioInput();
    for (const QAudioDevice& device : QMediaDevices::audioInputs()) {
        if (device.id().toStdString() == id)
            return device;
    }
    return QAudioDevice();
}

// A ring filled from a QAudioSource in push mode: whatever the source has is copied in at the
// position as it comes.
class QtCaptureBuffer : public CaptureBuffer {
public:
    QtCaptureBuffer(const QAudioDevice& device, const PcmFormat& format, DWORD bytes)
        : CaptureBuffer(format, bytes), source_(device, QtCaptureFormat(format))
    {
    }
    ~QtCaptureBuffer() override { Stop(); }

    bool Start() override
    {
        Stop();
        position_ = 0;
        io_ = source_.start();
        if (!io_ || source_.error() != QAudio::NoError) {
            io_ = nullptr;
            return false;
        }
        QObject::connect(io_, &QIODevice::readyRead, io_, [this] { Drain(); });
        return true;
    }
    void Stop() override
    {
        if (!io_)
            return;
        Drain();
        io_->disconnect();
        source_.stop();
        io_ = nullptr;
    }
    bool IsCapturing() const override { return io_ != nullptr; }
    DWORD GetReadPosition() const override { return position_; }

private:
    void Drain()
    {
        const QByteArray bytes = io_->readAll();
        position_ =
            Fill(position_, reinterpret_cast<const BYTE*>(bytes.constData()), static_cast<std::size_t>(bytes.size()));
    }

    QAudioSource source_;
    QIODevice* io_ = nullptr;
    DWORD position_ = 0;
};

class QtCaptureSystem : public CaptureSystem {
public:
    std::vector<CaptureDeviceInfo> ListCaptureDevices() override
    {
        std::vector<CaptureDeviceInfo> devices;
        const QAudioDevice standard = QMediaDevices::defaultAudioInput();
        if (!standard.isNull())
            devices.push_back({std::string(), standard.description().toStdString()});
        for (const QAudioDevice& device : QMediaDevices::audioInputs())
            devices.push_back({device.id().toStdString(), device.description().toStdString()});
        return devices;
    }
    bool IsCaptureFormatSupported(const std::string& id, const PcmFormat& format) override
    {
        const QAudioDevice device = FindInput(id);
        return !device.isNull() && IsPlayableFormat(format) && device.isFormatSupported(QtCaptureFormat(format));
    }
    std::unique_ptr<CaptureBuffer> CreateCaptureBuffer(const std::string& id, const PcmFormat& format,
                                                       DWORD bytes) override
    {
        if (bytes == 0 || !IsCaptureFormatSupported(id, format))
            return nullptr;
        return std::make_unique<QtCaptureBuffer>(FindInput(id), format, bytes);
    }
};

CaptureSystem* g_testSystem = nullptr;

} // namespace

CaptureSystem& TheCaptureSystem()
{
    static QtCaptureSystem qt;
    return g_testSystem ? *g_testSystem : qt;
}

void SetCaptureSystemForTesting(CaptureSystem* system)
{
    g_testSystem = system;
}

} // namespace audio
