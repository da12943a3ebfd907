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

FakeAudioDevice::~FakeAudioDevice()
{
    for (FakeAudioBuffer* buffer : buffers_)
        buffer->device_ = nullptr;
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
