#pragma once
// The audio annotation player: plays one wave file at a time (a picture's voice note, extracted
// beforehand), tells its owner when playing starts, ends or is stopped, and says which
// picture's note is playing. One belongs to each viewer and each browser window.
//
// Notices to the callback: 1 playing, 2 ended by itself (the picture and tag are forgotten
// after the call), 3 stopped by Stop. A Play that replaces a playing note sends nothing for it.
//
// Threads: user-interface thread only; the notices arrive on it, after the call that caused
// them has returned.

#include "platform/audio/WavePlayer.h"

#include <optional>
#include <string>

class AudioNotePlayer {
public:
    using Callback = void (*)(void* context, int code);
    enum : int { kNotePlaying = 1, kNoteEnded = 2, kNoteStopped = 3 };

    AudioNotePlayer();
    ~AudioNotePlayer();
    AudioNotePlayer(const AudioNotePlayer&) = delete;
    AudioNotePlayer& operator=(const AudioNotePlayer&) = delete;

    // Plays the wave file for the picture imagePath (may be null) with the tag; true when
    // playing started. Without sound output, or for a file that cannot be played, false with
    // no message; a play request that the output refuses shows its error number.
    bool Play(const std::string& wavePath, const char* imagePath, int tag, Callback callback, void* context);
    // Forgets the picture and tag; closes the player when one is open, telling 3; true only
    // then. The callback is cleared in every case.
    bool Stop();
    bool IsPlaying() const;
    // The picture whose note was given to the present Play; null when none.
    const char* GetImagePath() const { return imagePath_ ? imagePath_->c_str() : nullptr; }
    int GetTag() const { return tag_; }
    const std::string& GetWavePath() const { return wavePath_; }

private:
    void OnMode(int mode);
    void CloseWindow();

    audio::WavePlayer window_;
    bool windowOpen_ = false;
    Callback callback_ = nullptr;
    void* context_ = nullptr;
    std::string wavePath_;
    std::optional<std::string> imagePath_;
    int tag_ = 0;
};

// The message of a play request that failed (%d: its error number).
inline constexpr char kAudioPlayErrorText[] = "錯誤 %d: 無法播放音訊串。";
