#pragma once
// A sound output and input for tests: buffers play nothing, remember what was asked of them, and
// end when the test says so; capture buffers take the samples the test feeds them. Available
// unless told otherwise; its inputs are the default one and those the test adds, each taking the
// formats the test allows (all of them unless told otherwise).
//
// Threads: user-interface thread only, as the real output.

#include "platform/audio/AudioCapture.h"
#include "platform/audio/AudioOutput.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace audio {

class FakeAudioBuffer : public AudioBuffer {
public:
    FakeAudioBuffer(const PcmFormat& format, std::shared_ptr<std::vector<BYTE>> samples, class FakeAudioDevice* device);
    ~FakeAudioBuffer() override;
    DWORD GetSize() const override { return static_cast<DWORD>(samples_->size()); }
    BYTE* GetData() override { return samples_->data(); }
    bool Play(bool looping) override;
    void Stop() override { playing_ = false; }
    bool IsPlaying() const override { return playing_; }
    void SetPosition(DWORD position) override { position_ = position; }
    DWORD GetPosition() const override { return position_; }
    bool IsLost() const override { return lost_; }
    bool Restore() override;

    // The test's side: the buffer plays to its end (its end handler runs); its device goes.
    void Finish();
    void Lose() { lost_ = true; playing_ = false; }
    int Plays() const { return plays_; }
    // The position each Play started from.
    const std::vector<DWORD>& StartPositions() const { return starts_; }
    bool IsLooping() const { return looping_; }
    const std::shared_ptr<std::vector<BYTE>>& Samples() const { return samples_; }

private:
    std::shared_ptr<std::vector<BYTE>> samples_;
    class FakeAudioDevice* device_;
    bool playing_ = false;
    bool looping_ = false;
    bool lost_ = false;
    DWORD position_ = 0;
    int plays_ = 0;
    std::vector<DWORD> starts_;
    friend class FakeAudioDevice;
};

class FakeCaptureBuffer : public CaptureBuffer {
public:
    FakeCaptureBuffer(const PcmFormat& format, DWORD bytes, class FakeAudioDevice* device);
    ~FakeCaptureBuffer() override;
    bool Start() override;
    void Stop() override { capturing_ = false; }
    bool IsCapturing() const override { return capturing_; }
    DWORD GetReadPosition() const override { return position_; }

    // The test's side: the input hears these bytes (ignored while stopped).
    void Feed(const std::vector<BYTE>& bytes);

private:
    class FakeAudioDevice* device_;
    bool capturing_ = false;
    DWORD position_ = 0;
    friend class FakeAudioDevice;
};

class FakeAudioDevice : public AudioDevice, public CaptureSystem {
public:
    ~FakeAudioDevice() override;
    bool IsAvailable() override { return available_; }
    std::unique_ptr<AudioBuffer> CreateBuffer(const PcmFormat& format, DWORD bytes) override;
    std::unique_ptr<AudioBuffer> Duplicate(AudioBuffer& buffer) override;

    void SetAvailable(bool on) { available_ = on; }
    // Play answers false while set.
    void SetRefusePlay(bool on) { refusePlay_ = on; }
    bool RefusesPlay() const { return refusePlay_; }
    // Restore succeeds only after this many more attempts (0: at once).
    void SetRestoreFailures(int count) { restoreFailures_ = count; }
    int RestoreAttempts() const { return restoreAttempts_; }
    // The buffers alive, in creation order.
    const std::vector<FakeAudioBuffer*>& Buffers() const { return buffers_; }

    std::vector<CaptureDeviceInfo> ListCaptureDevices() override;
    bool IsCaptureFormatSupported(const std::string& id, const PcmFormat& format) override;
    std::unique_ptr<CaptureBuffer> CreateCaptureBuffer(const std::string& id, const PcmFormat& format,
                                                       DWORD bytes) override;
    // Another input besides the default one.
    void AddCaptureDevice(const std::string& id, const std::string& description);
    // The formats the inputs take: a test of the bits, channels and rate (null: every PCM
    // format of 8 or 16 bits).
    void SetCaptureFormats(std::function<bool(const PcmFormat&)> accepts) { accepts_ = std::move(accepts); }
    // Start answers false while set.
    void SetRefuseCapture(bool on) { refuseCapture_ = on; }
    // The capture buffers alive, in creation order.
    const std::vector<FakeCaptureBuffer*>& CaptureBuffers() const { return captures_; }

private:
    bool available_ = true;
    bool refusePlay_ = false;
    int restoreFailures_ = 0;
    int restoreAttempts_ = 0;
    std::vector<FakeAudioBuffer*> buffers_;
    std::vector<CaptureDeviceInfo> inputs_{{std::string(), "Default input"}};
    std::function<bool(const PcmFormat&)> accepts_;
    bool refuseCapture_ = false;
    std::vector<FakeCaptureBuffer*> captures_;
    friend class FakeAudioBuffer;
    friend class FakeCaptureBuffer;
};

} // namespace audio
