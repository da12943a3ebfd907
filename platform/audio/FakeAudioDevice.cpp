#include "platform/audio/FakeAudioDevice.h"

#include <algorithm>

namespace audio {

FakeAudioBuffer::FakeAudioBuffer(const PcmFormat& format, std::shared_ptr<std::vector<BYTE>> samples,
                                 FakeAudioDevice* device)
    : AudioBuffer(format), samples_(std::move(samples)), device_(device)
{
    device_->buffers_.push_back(this);
}

FakeAudioBuffer::~FakeAudioBuffer()
{
    if (device_) {
        auto& buffers = device_->buffers_;
        buffers.erase(std::remove(buffers.begin(), buffers.end(), this), buffers.end());
    }
}

bool FakeAudioBuffer::Play(bool looping)
{
    if (lost_ || (device_ && device_->refusePlay_))
        return false;
    playing_ = true;
    looping_ = looping;
    ++plays_;
    starts_.push_back(position_);
    return true;
}

bool FakeAudioBuffer::Restore()
{
    if (device_ && ++device_->restoreAttempts_ <= device_->restoreFailures_)
        return false;
    lost_ = false;
    return true;
}

void FakeAudioBuffer::Finish()
{
    if (!playing_)
        return;
    playing_ = false;
    position_ = GetSize();
    Ended();
}

FakeCaptureBuffer::FakeCaptureBuffer(const PcmFormat& format, DWORD bytes, FakeAudioDevice* device)
    : CaptureBuffer(format, bytes), device_(device)
{
    device_->captures_.push_back(this);
}

FakeCaptureBuffer::~FakeCaptureBuffer()
{
    if (device_) {
        auto& captures = device_->captures_;
        captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
    }
}

bool FakeCaptureBuffer::Start()
{
    if (device_ && device_->refuseCapture_)
        return false;
    capturing_ = true;
    position_ = 0;
    return true;
}

void FakeCaptureBuffer::Feed(const std::vector<BYTE>& bytes)
{
    if (capturing_)
        position_ = Fill(position_, bytes.data(), bytes.size());
}

FakeAudioDevice::~FakeAudioDevice()
{
    for (FakeAudioBuffer* buffer : buffers_)
        buffer->device_ = nullptr;
    for (FakeCaptureBuffer* buffer : captures_)
        buffer->device_ = nullptr;
}

std::vector<CaptureDeviceInfo> FakeAudioDevice::ListCaptureDevices()
{
    return available_ ? inputs_ : std::vector<CaptureDeviceInfo>();
}

bool FakeAudioDevice::IsCaptureFormatSupported(const std::string& id, const PcmFormat& format)
{
    const bool known = std::any_of(inputs_.begin(), inputs_.end(), [&](const auto& input) { return input.id == id; });
    return available_ && known && IsPlayableFormat(format) && (!accepts_ || accepts_(format));
}

std::unique_ptr<CaptureBuffer> FakeAudioDevice::CreateCaptureBuffer(const std::string& id, const PcmFormat& format,
                                                                    DWORD bytes)
{
    if (bytes == 0 || !IsCaptureFormatSupported(id, format))
        return nullptr;
    return std::make_unique<FakeCaptureBuffer>(format, bytes, this);
}

void FakeAudioDevice::AddCaptureDevice(const std::string& id, const std::string& description)
{
    inputs_.push_back({id, description});
}

std::unique_ptr<AudioBuffer> FakeAudioDevice::CreateBuffer(const PcmFormat& format, DWORD bytes)
{
    if (!available_ || !IsPlayableFormat(format))
        return nullptr;
    const BYTE silence = format.bitsPerSample == 8 ? 0x80 : 0;
    return std::make_unique<FakeAudioBuffer>(format, std::make_shared<std::vector<BYTE>>(bytes, silence), this);
}

std::unique_ptr<AudioBuffer> FakeAudioDevice::Duplicate(AudioBuffer& buffer)
{
    auto* fake = dynamic_cast<FakeAudioBuffer*>(&buffer);
    if (!fake || !available_)
        return nullptr;
    return std::make_unique<FakeAudioBuffer>(fake->GetFormat(), fake->samples_, this);
}

} // namespace audio
