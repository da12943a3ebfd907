#pragma once
// The machine's sound inputs as the voice-annotation recorder uses them: the capture devices
// with their descriptions, whether a device takes a PCM format, and capture buffers: rings of a
// fixed size that the device fills round and round once started, with a read position (where
// the device writes next) and a call each time a further notify-size stretch is filled.
// Built on Qt Multimedia (QMediaDevices::audioInputs, QAudioSource; PipeWire or PulseAudio
// underneath); tests put a FakeAudioDevice in its place.
//
// Threads: user-interface thread only; a buffer's notifications come on that thread.

#include "platform/audio/AudioOutput.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace audio {

struct CaptureDeviceInfo {
    std::string id; // stable while the device is there; empty for the system's default input
    std::string description;
};

class CaptureBuffer {
public:
    virtual ~CaptureBuffer() = default;
    // Starts filling from the ring's start, looping; false when the device refuses.
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    virtual bool IsCapturing() const = 0;
    // Where the device writes its next byte, 0 to size - 1.
    virtual DWORD GetReadPosition() const = 0;
    DWORD GetSize() const { return static_cast<DWORD>(ring_.size()); }
    const BYTE* GetData() const { return ring_.data(); }
    const PcmFormat& GetFormat() const { return format_; }
    // Called each time the device's position passes a multiple of notifySize.
    void SetNotify(DWORD notifySize, std::function<void()> handler)
    {
        notifySize_ = notifySize;
        onNotify_ = std::move(handler);
    }

protected:
    CaptureBuffer(const PcmFormat& format, DWORD bytes) : format_(format), ring_(bytes, 0) {}
    // The device's side: bytes written at the position, wrapping round; notifications told.
    DWORD Fill(DWORD position, const BYTE* data, std::size_t size);

private:
    PcmFormat format_;
    std::vector<BYTE> ring_;
    DWORD notifySize_ = 0;
    std::function<void()> onNotify_;
};

class CaptureSystem {
public:
    virtual ~CaptureSystem() = default;
    // The inputs, the default one first (with an empty id).
    virtual std::vector<CaptureDeviceInfo> ListCaptureDevices() = 0;
    // Whether the input takes the format; false for an input that is not there.
    virtual bool IsCaptureFormatSupported(const std::string& id, const PcmFormat& format) = 0;
    // A ring of bytes for the input in the format; null when it refuses either.
    virtual std::unique_ptr<CaptureBuffer> CreateCaptureBuffer(const std::string& id, const PcmFormat& format,
                                                               DWORD bytes) = 0;
};

// The inputs in use: the Qt ones unless a test set its own.
CaptureSystem& TheCaptureSystem();
// Tests: the inputs to use (null: the Qt ones again).
void SetCaptureSystemForTesting(CaptureSystem* system);

} // namespace audio
