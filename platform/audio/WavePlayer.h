#pragma once
// One wave file played as the multimedia window played a voice note: it is opened (a file the
// output cannot play is opened but cannot play), played from its start, asked for its mode, and
// closed; each change of mode (playing, then stopped at the end) is told to the owner later, on
// the same thread, as the window posted it. Closing tells nothing. Samples of PCM (8 or 16
// bits) and of Microsoft and IMA ADPCM are played.
//
// Threads: user-interface thread only. The mode handler may open, play and close the player,
// but not destroy it.

#include "platform/audio/AudioOutput.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>

namespace audio {

class WavePlayer {
public:
    enum : int {
        kModeNotReady = 524,
        kModeStopped = 525,
        kModePlaying = 526,
    };
    // The error numbers of a play request that the output refused (its outputs are in use),
    // and of one that no output can take (the machine has no sound output).
    enum : LONG { kErrorOutputsInUse = 320, kErrorNoOutput = 328 };

    WavePlayer();
    ~WavePlayer();
    WavePlayer(const WavePlayer&) = delete;
    WavePlayer& operator=(const WavePlayer&) = delete;

    // Opens the file (closing what was open); true when it can play.
    bool Open(const std::string& path);
    bool CanPlay() const { return buffer_ != nullptr; }
    // Plays from the start: 0, or an error number.
    LONG PlayFromStart();
    int GetMode() const;
    // Stops and forgets the file; no mode is told.
    void Close();
    // Told kModePlaying after a play starts and kModeStopped when the sound has ended.
    void SetModeHandler(std::function<void(int mode)> handler) { onMode_ = std::move(handler); }

private:
    void PostMode(int mode);

    std::unique_ptr<AudioBuffer> buffer_;
    // The posted mode notices; each carries the generation it was posted in, and closing starts
    // a new one, so that notices not yet delivered are dropped.
    std::unique_ptr<QObject> notices_;
    unsigned generation_ = 0;
    std::function<void(int mode)> onMode_;
};

} // namespace audio
