#pragma once
// What the audio annotation editor does to its sound, without its window: AudioRecorder moves
// captured sound from a capture ring into a wave file in whole notification blocks;
// AudioEditSession keeps the working file and the loaded sound, joins recordings to it, keeps or
// removes the part between the markers, saves parts and writes the annotation back.
//
// The editor's own files (conversions, copies, recordings) live in a private folder (mode 0700)
// made for the session and removed with everything in it when the session ends.
//
// Threads: user-interface thread only.

#include "dialogs/AudioEdits.h"
#include "platform/audio/AudioCapture.h"
#include "platform/audio/WaveFile.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace audioedit {

enum : UINT {
    IDS_UNSUPPORTED_AUDIO = 1284,
    IDS_CANNOT_APPEND = 1297,
    IDS_CANNOT_INSERT = 1298,
    IDS_EMBEDDING_FAILED = 1289,
};

audio::PcmFormat ToPcmFormat(const audio::WAVEFORMATEX& format);

class AudioRecorder {
public:
    // A notification block: an eighth of a second at 8192 bytes a second or more, else 1024
    // bytes; whole sample frames.
    static DWORD NotifySize(const audio::WAVEFORMATEX& format);

    ~AudioRecorder();
    // A new ring of 50 blocks on the input for the format; false when the input refuses it.
    bool MakeBuffer(const std::string& device, const audio::WAVEFORMATEX& format);
    // The wave file opens in the ring's format and capture starts. kFileFailed: the file cannot
    // be made; kCaptureFailed: the input refused to start.
    enum Start { kStarted, kFileFailed, kCaptureFailed };
    Start StartRecording(const std::string& path);
    // Moves the whole blocks captured since the last store into the file; false on a write error.
    bool Store();
    // Stops capture, stores what remains and completes the file.
    bool StopRecording();
    bool IsRecording() const { return writer_ != nullptr; }
    // Told once per notification while recording (the window's activity bar).
    void SetOnBlock(std::function<void()> onBlock) { onBlock_ = std::move(onBlock); }
    // Told once when a block cannot be written while recording (a full disc): what was said
    // from then on would be lost, so the window ends the recording.
    void SetOnFailure(std::function<void()> onFailure) { onFailure_ = std::move(onFailure); }
    const audio::WAVEFORMATEX& Format() const { return format_; }

private:
    bool StoreRun(DWORD length);

    std::unique_ptr<audio::CaptureBuffer> buffer_;
    std::unique_ptr<audio::WaveFile> writer_;
    audio::WAVEFORMATEX format_{};
    DWORD notifySize_ = 0;
    DWORD nextOffset_ = 0;
    bool failed_ = false;
    std::function<void()> onBlock_;
    std::function<void()> onFailure_;
};

enum class RecordMode { Replace, Overwrite, Mix, Insert, Append };

struct Markers {
    bool used = false;
    int start = 0; // steps, 0 to 49
    int end = kSteps - 1;
};

class AudioEditSession {
public:
    AudioEditSession();
    ~AudioEditSession();
    AudioEditSession(const AudioEditSession&) = delete;
    AudioEditSession& operator=(const AudioEditSession&) = delete;

    // The private folder; empty when it could not be made.
    const std::string& OwnFolder() const { return folder_; }
    void SetPicture(const std::string& folder, const std::string& fileName);
    const std::string& PictureFolder() const { return pictureFolder_; }

    // Takes the file as the working file: PCM of 8 or 16 bits is loaded; 4-bit ADPCM is
    // converted to PCM under the working name first. 0, or the message to show.
    UINT Open(const std::string& path);
    // A file the user chose: copied into the private folder (never over a shared name) and
    // opened from there.
    UINT OpenCopy(const std::string& path);
    bool HasSound() const { return loaded_; }
    bool WasFourBit() const { return fourBit_; }
    const audio::WAVEFORMATEX& Format() const { return format_; }
    const std::vector<BYTE>& Samples() const { return samples_; }
    const std::string& WorkingFile() const { return working_; }
    DWORD Step() const { return StepBytes(static_cast<DWORD>(samples_.size())); }
    // Where a recording goes: the working file, or the working name when there is none yet.
    std::string RecordingTarget();

    // After a recording went into the working file: joins it to the sound loaded before in the
    // mode and writes the result back; the sound is loaded again. 0 or the message to show;
    // *startStep gets the start marker after an insert.
    UINT FinishRecording(RecordMode mode, const Markers& markers, int* startStep);

    // The marker commands: 0 when done, else the message to show (nothing changed).
    UINT KeepMarked(int startStep, int endStep);
    UINT RemoveMarked(int startStep, int endStep);
    // Writes the part (or everything but it) to target in the sound's format.
    bool SavePart(const std::string& target, long long start, long long end, bool remove);

    // Writes the sound as the picture's companion annotation, replacing an old one only when
    // the new one is complete; as 4-bit ADPCM when asked. The companion's path, or empty.
    std::string WriteCompanion(bool fourBit);
    // Whether the encoder of the picture's format stores audio and the picture opens for
    // writing (the folder model's plug-in answers).
    bool CanEmbed() const;
    // Then the companion goes into the picture through that encoder and is removed; it stays
    // when embedding fails (IDS_EMBEDDING_FAILED) or the format turns out to carry none (0).
    // progress (may be null) hears the encoder.
    UINT EmbedCompanion(const std::string& companion, int (*progress)(void*, int, int) = nullptr,
                        void* context = nullptr);

private:
    bool Load(const std::string& path);
    bool WriteWorking(const std::vector<BYTE>& samples);
    std::string CompanionPicturePath() const;

    std::string folder_;
    std::string pictureFolder_;
    std::string pictureName_;
    std::string working_;
    bool loaded_ = false;
    bool fourBit_ = false;
    audio::WAVEFORMATEX format_{};
    std::vector<BYTE> samples_;
};

} // namespace audioedit
