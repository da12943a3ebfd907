#pragma once
// Sounds of a stand-alone slide show: any sound file (WAV, WMA, MP3, a picture's own sound)
// becomes one fixed WMA file (WMA version 2 in ASF, stereo, 22,050 Hz), optionally cut to a
// length and faded out at its end.
//
// A conversion is a small timeline: one audio group with one track, one source clip and
// optionally a volume envelope, rendered once into the WMA file. The encoding runs on the
// caller's thread; the progress callback is asked at most every 500 ms with the encoder's
// position and may cancel.
//
// Threads: one conversion per thread; separate conversions may run at once.

#include "platform/transcode/Transcode.h"

#include <cstdint>
#include <optional>
#include <string>

// Answers non-zero to go on, 0 to cancel; position and duration in 100-ns units.
using AudioProgressFn = int (*)(void* context, std::int64_t position, std::int64_t duration);

class AudioTimeline {
public:
    // The length of the file's sound in milliseconds: 0, or -1 when it has no sound (a
    // picture, a silent video) or cannot be read.
    static int GetDuration(const char* path, std::uint32_t* milliseconds);

    // The building steps answer 0, or -1 when a step before them is missing.
    int CreateTimeline();
    int AddTrack();
    // Times in seconds: the media range start..stop of the file plays at timeline start..stop.
    int AddSource(const char* path, double start, double stop, double mediaStart, double mediaStop);
    // The volume at level percent (100 doubles it) from start to stop; with the fade the level
    // holds until 3.8 s before stop (or 75 % of the span when that is shorter) and then falls
    // linearly to silence at stop.
    int AddVolumeEnvelope(bool fade, int level, double start, double stop);
    // The encoding of every converted sound; -1 when this system has no WMA encoder.
    int LoadWmaProfile();
    // Writes the timeline into target: 0, or -1 when it failed or the callback cancelled.
    int RenderToWma(const char* target, void* context, AudioProgressFn progress);
    void Release();

    // The fixed format of every converted sound. Debian's WMA encoder refuses rates below
    // 24,000 bit/s, so that rate stands in for the format's 22,008.
    static constexpr int kSampleRate = 22050;
    static constexpr int kChannels = 2;
    static constexpr int kBitRate = 24000;
    // How often the progress callback is asked; tests shorten it.
    static inline int progressIntervalMs = 500;

private:
    std::optional<transcode::Timeline> timeline_;
    bool track_ = false;
    std::optional<transcode::AudioEncoding> profile_;
};

// Converts source into the WMA file target: 0 when it was written, -1 otherwise (a failed
// render or a cancel removes the target). With a limit (-1: none) and keepWhole clear, sound
// longer than the limit is cut to it, and fade then fades it out. The file lasts one second
// more than the sound kept.
int ConvertAudio(const char* source, const char* target, std::int32_t limitMs, bool keepWhole, bool fade,
                 void* context, AudioProgressFn progress);
