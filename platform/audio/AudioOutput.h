#pragma once
// The machine's sound output as voice notes and sounds use it: buffers of PCM samples that play
// once from a position or round and round, duplicates that share one buffer's samples so that a
// sound can play several times at once, and the use-counted question whether there is an output
// at all (what loading the sound libraries answered). Built on Qt Multimedia (QAudioSink on the
// default output device, PipeWire or PulseAudio underneath); tests put a FakeAudioDevice in its
// place.
//
// A buffer whose device went away (the sink reported an error) is lost until it is restored,
// which opens it again on the present default device.
//
// Threads: user-interface thread only; a buffer's end is told on that thread.

#include "platform/base/Types.h"

#include <functional>
#include <memory>

namespace audio {

struct PcmFormat {
    WORD channels = 0;
    DWORD samplesPerSec = 0;
    WORD bitsPerSample = 0; // 8 (unsigned) or 16 (signed)
};

class AudioBuffer {
public:
    virtual ~AudioBuffer() = default;
    virtual DWORD GetSize() const = 0;
    // The samples, for filling; shared with the buffer's duplicates.
    virtual BYTE* GetData() = 0;
    const PcmFormat& GetFormat() const { return format_; }
    // Plays from the present position; false when the output refuses.
    virtual bool Play(bool looping) = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;
    // The position in bytes; where the next Play starts.
    virtual void SetPosition(DWORD position) = 0;
    virtual DWORD GetPosition() const = 0;
    virtual bool IsLost() const = 0;
    // False while it stays lost (no output device).
    virtual bool Restore() = 0;
    // Called when the buffer played to its end by itself (never for a looping buffer).
    void SetEndHandler(std::function<void()> handler) { onEnd_ = std::move(handler); }

protected:
    explicit AudioBuffer(const PcmFormat& format) : format_(format) {}
    void Ended()
    {
        if (onEnd_)
            onEnd_();
    }

private:
    PcmFormat format_;
    std::function<void()> onEnd_;
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Whether a sound output exists now.
    virtual bool IsAvailable() = 0;
    // A silent buffer of the size; null when the format is not PCM of 8 or 16 bits, 1 or 2
    // channels, or there is no output.
    virtual std::unique_ptr<AudioBuffer> CreateBuffer(const PcmFormat& format, DWORD bytes) = 0;
    // A buffer playing the same samples on its own.
    virtual std::unique_ptr<AudioBuffer> Duplicate(AudioBuffer& buffer) = 0;
};

// The output in use: the Qt one unless a test set its own.
AudioDevice& TheAudioDevice();
// Tests: the device to use (null: the Qt one again); the loader's use count starts over.
void SetAudioDeviceForTesting(AudioDevice* device);

// Whether audio output is available, counted as the sound libraries' loaders counted their
// users: Load answers false, counting nothing, when there is no output.
class AudioOutputLoader {
public:
    static bool Load();
    static void Unload();
    static int UseCount();
};

// Whether the format is one that AudioDevice plays.
bool IsPlayableFormat(const PcmFormat& format);

} // namespace audio
