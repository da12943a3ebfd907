#pragma once
// Sounds made from wave files and played on the sound output: SoundDevice stands for the output
// with its mixing format, CSound for one sound with its buffers (a first buffer and duplicates
// of it, so that the same sound can play several times at once).
//
// A sound plays in the first free buffer, or when every buffer plays, in one chosen at random,
// which starts again from the beginning. A buffer whose device went away is restored (on the
// present default output) and filled again before it plays.
//
// Threads: user-interface thread only; the output plays on its own.

#include "platform/audio/AudioOutput.h"
#include "platform/audio/WaveFile.h"
#include "platform/base/Random.h"

#include <memory>
#include <string>
#include <vector>

using HWND = struct WindowHandleTag*;

namespace audio {

enum : HRESULT {
    DSERR_BADFORMAT = static_cast<HRESULT>(0x88780064u),
    DSERR_BUFFERLOST = static_cast<HRESULT>(0x88780096u),
};
enum : DWORD { DSBPLAY_LOOPING = 0x1 };

class CSound {
public:
    CSound(std::vector<std::unique_ptr<AudioBuffer>> buffers, DWORD bufferSize, std::unique_ptr<WaveFile> wave);
    ~CSound();
    CSound(const CSound&) = delete;
    CSound& operator=(const CSound&) = delete;

    // Plays from the start in a free buffer (or a busy one chosen at random); flags:
    // DSBPLAY_LOOPING. The priority is kept for the output, which has none.
    HRESULT Play(DWORD priority, DWORD flags);
    HRESULT Stop();
    // Every buffer back to its start.
    HRESULT Reset();
    bool IsPlaying() const;
    // Null, or 0 bytes, outside the buffers.
    AudioBuffer* GetBuffer(DWORD index) const;
    int GetBufferBytes(DWORD index) const;

    // Fills the buffer from the start of the wave: with repeat the wave again and again, else
    // silence after its end.
    HRESULT FillBuffer(AudioBuffer& buffer, bool repeat);

private:
    AudioBuffer* GetFreeBuffer();
    HRESULT RestoreBuffer(AudioBuffer& buffer, bool* wasLost);

    DWORD bufferSize_;
    std::unique_ptr<WaveFile> wave_;
    std::vector<std::unique_ptr<AudioBuffer>> buffers_;
    CrtRandom random_;
};

class SoundDevice {
public:
    SoundDevice();
    ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    // Takes the default output for the window with the mixing format. E_FAIL without output.
    HRESULT Initialize(HWND window, DWORD cooperativeLevel, DWORD channels, DWORD samplesPerSec, DWORD bitsPerSample);
    // The mixing format: PCM of the channels, rate and bits. E_INVALIDARG for a format the
    // output cannot take.
    HRESULT SetPrimaryBufferFormat(DWORD channels, DWORD samplesPerSec, DWORD bits);
    const PcmFormat& GetPrimaryBufferFormat() const { return primary_; }
    // A sound of the wave (a file, or a wave among the program's data) with bufferCount buffers.
    // E_INVALIDARG without a name, result or buffer; CO_E_NOTINITIALIZED before Initialize;
    // E_FAIL for a wave that cannot be read or has no samples; DSERR_BADFORMAT for samples that
    // are not 8- or 16-bit PCM.
    HRESULT CreateSound(std::unique_ptr<CSound>* sound, const std::string& waveName, DWORD creationFlags,
                        DWORD bufferCount);

private:
    AudioDevice* device_ = nullptr;
    PcmFormat primary_;
    bool loaded_ = false;
};

} // namespace audio
