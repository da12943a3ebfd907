#pragma once
// A sound output for tests: buffers play nothing, remember what was asked of them, and end when
// the test says so. Available unless told otherwise.
//
// Threads: user-interface thread only, as the real output.

#include "platform/audio/AudioOutput.h"

#include <memory>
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

class FakeAudioDevice : public AudioDevice {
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

private:
    bool available_ = true;
    bool refusePlay_ = false;
    int restoreFailures_ = 0;
    int restoreAttempts_ = 0;
    std::vector<FakeAudioBuffer*> buffers_;
    friend class FakeAudioBuffer;
};

} // namespace audio
