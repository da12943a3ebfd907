#include "platform/audio/Sound.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace audio {
namespace {

// A lost buffer is restored with a short pause between attempts; an output that stays away
// for this many is reported rather than waited for.
constexpr int kRestoreAttempts = 50;
constexpr auto kRestorePause = std::chrono::milliseconds(10);

void FillSilence(AudioBuffer& buffer, DWORD from)
{
    const BYTE silence = buffer.GetFormat().bitsPerSample == 8 ? 0x80 : 0;
    std::fill(buffer.GetData() + from, buffer.GetData() + buffer.GetSize(), silence);
}

} // namespace

// ---- CSound

CSound::CSound(std::vector<std::unique_ptr<AudioBuffer>> buffers, DWORD bufferSize, std::unique_ptr<WaveFile> wave)
    : bufferSize_(bufferSize), wave_(std::move(wave)), buffers_(std::move(buffers))
{
}

CSound::~CSound()
{
    for (auto& buffer : buffers_)
        buffer->Stop();
    buffers_.clear();
    if (wave_)
        wave_->Close();
}

HRESULT CSound::RestoreBuffer(AudioBuffer& buffer, bool* wasLost)
{
    *wasLost = buffer.IsLost();
    if (!*wasLost)
        return S_OK;
    for (int attempt = 0; attempt < kRestoreAttempts; ++attempt) {
        if (buffer.Restore())
            return S_OK;
        std::this_thread::sleep_for(kRestorePause);
    }
    return DSERR_BUFFERLOST;
}

HRESULT CSound::FillBuffer(AudioBuffer& buffer, bool repeat)
{
    bool lost = false;
    HRESULT result = RestoreBuffer(buffer, &lost);
    if (result != S_OK)
        return result;
    if (!wave_ || wave_->ResetFile() != S_OK)
        return E_FAIL;
    const DWORD size = buffer.GetSize();
    DWORD filled = 0;
    result = wave_->Read(buffer.GetData(), size, &filled);
    if (result != S_OK)
        return result;
    // Again and again from the start, each round adding something (an empty wave adds nothing
    // and ends the rounds).
    while (repeat && filled > 0 && filled < size) {
        DWORD read = 0;
        if (wave_->ResetFile() != S_OK || wave_->Read(buffer.GetData() + filled, size - filled, &read) != S_OK)
            return E_FAIL;
        if (read == 0)
            break;
        filled += read;
    }
    FillSilence(buffer, filled);
    return S_OK;
}

AudioBuffer* CSound::GetFreeBuffer()
{
    if (buffers_.empty())
        return nullptr;
    for (auto& buffer : buffers_)
        if (!buffer->IsPlaying())
            return buffer.get();
    return buffers_[static_cast<std::size_t>(random_.rand()) % buffers_.size()].get();
}

HRESULT CSound::Play(DWORD priority, DWORD flags)
{
    AudioBuffer* buffer = GetFreeBuffer();
    if (!buffer)
        return CO_E_NOTINITIALIZED;
    bool lost = false;
    HRESULT result = RestoreBuffer(*buffer, &lost);
    if (result != S_OK)
        return result;
    if (lost) {
        result = FillBuffer(*buffer, false);
        if (result == S_OK)
            result = Reset();
        if (result != S_OK)
            return result;
    }
    buffer->Stop();
    buffer->SetPosition(0);
    return buffer->Play((flags & DSBPLAY_LOOPING) != 0) ? S_OK : E_FAIL;
}

HRESULT CSound::Stop()
{
    for (auto& buffer : buffers_)
        buffer->Stop();
    return S_OK;
}

HRESULT CSound::Reset()
{
    for (auto& buffer : buffers_)
        buffer->SetPosition(0);
    return S_OK;
}

bool CSound::IsPlaying() const
{
    return std::any_of(buffers_.begin(), buffers_.end(), [](const auto& buffer) { return buffer->IsPlaying(); });
}

AudioBuffer* CSound::GetBuffer(DWORD index) const
{
    return index < buffers_.size() ? buffers_[index].get() : nullptr;
}

int CSound::GetBufferBytes(DWORD index) const
{
    return index < buffers_.size() ? static_cast<int>(buffers_[index]->GetSize()) : 0;
}

// ---- SoundDevice

SoundDevice::SoundDevice() : loaded_(AudioOutputLoader::Load()) {}

SoundDevice::~SoundDevice()
{
    if (loaded_)
        AudioOutputLoader::Unload();
}

HRESULT SoundDevice::Initialize(HWND window, DWORD cooperativeLevel, DWORD channels, DWORD samplesPerSec,
                                DWORD bitsPerSample)
{
    device_ = nullptr;
    if (!loaded_)
        loaded_ = AudioOutputLoader::Load();
    if (!loaded_ || !TheAudioDevice().IsAvailable())
        return E_FAIL;
    device_ = &TheAudioDevice();
    const HRESULT result = SetPrimaryBufferFormat(channels, samplesPerSec, bitsPerSample);
    if (result != S_OK)
        device_ = nullptr;
    return result;
}

HRESULT SoundDevice::SetPrimaryBufferFormat(DWORD channels, DWORD samplesPerSec, DWORD bits)
{
    if (!device_)
        return CO_E_NOTINITIALIZED;
    const PcmFormat format{static_cast<WORD>(channels), samplesPerSec, static_cast<WORD>(bits)};
    if (channels > 2 || bits > 16 || !IsPlayableFormat(format))
        return E_INVALIDARG;
    primary_ = format;
    return S_OK;
}

HRESULT SoundDevice::CreateSound(std::unique_ptr<CSound>* sound, const std::string& waveName, DWORD creationFlags,
                                 DWORD bufferCount)
{
    if (!sound || waveName.empty() || bufferCount == 0)
        return E_INVALIDARG;
    if (!device_)
        return CO_E_NOTINITIALIZED;
    auto wave = std::make_unique<WaveFile>();
    HRESULT result = wave->Open(waveName, nullptr, WaveFile::kRead);
    if (result != S_OK)
        return result;
    if (wave->GetSize() == 0)
        return E_FAIL;
    const WAVEFORMATEX& own = *wave->GetFormat();
    const PcmFormat format{own.nChannels, own.nSamplesPerSec, own.wBitsPerSample};
    if (own.wFormatTag != kWaveFormatPcm || !IsPlayableFormat(format))
        return DSERR_BADFORMAT;
    std::vector<std::unique_ptr<AudioBuffer>> buffers;
    buffers.push_back(device_->CreateBuffer(format, wave->GetSize()));
    if (!buffers.front())
        return E_OUTOFMEMORY;
    for (DWORD i = 1; i < bufferCount; ++i) {
        buffers.push_back(device_->Duplicate(*buffers.front()));
        if (!buffers.back())
            return E_OUTOFMEMORY;
    }
    const DWORD size = wave->GetSize();
    auto made = std::make_unique<CSound>(std::move(buffers), size, std::move(wave));
    result = made->FillBuffer(*made->GetBuffer(0), false);
    if (result != S_OK)
        return result;
    made->Reset();
    *sound = std::move(made);
    return S_OK;
}

} // namespace audio
