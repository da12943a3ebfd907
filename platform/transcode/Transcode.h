#pragma once
// The media transcoding layer: what a source file holds (streams, size, duration), a timeline
// that cuts a range of a source into a video group and an audio group, and the encoding of a
// timeline into a container file, with progress after every written packet, a stop between
// packets, two passes, and the latest video frame handed to the caller as a 24-bit bottom-up
// picture (the layout of a DIB). Built over FFmpeg; nothing of FFmpeg shows here.
//
// Memory stays flat over a clip: packets are decoded, converted and encoded one at a time.
//
// Threads: every call is synchronous and runs on the caller's thread; separate calls may run
// on separate threads at once.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace transcode {

struct MediaInfo {
    bool hasVideo = false;
    bool hasAudio = false;
    std::int64_t durationUs = 0;  // 0 when the source does not tell
    int width = 0;
    int height = 0;
    int frameRateNum = 0;  // 0 when unknown
    int frameRateDen = 1;
    std::int64_t videoFrames = 0;  // the container's count, 0 when it gives none
    int sampleRate = 0;
    int channels = 0;
};

// False when the file cannot be opened as media.
bool ProbeMedia(const std::string& path, MediaInfo* info);

// One cut of a source: media time mediaStart..mediaStop placed at timelineStart..timelineStop.
struct Clip {
    std::string source;
    std::int64_t timelineStartUs = 0;
    std::int64_t timelineStopUs = 0;
    std::int64_t mediaStartUs = 0;
    std::int64_t mediaStopUs = 0;
};

// One point of a volume envelope: from timeUs on the gain is value; a linear point is reached
// by a straight ramp from the point before it, any other point by a jump.
struct VolumePoint {
    std::int64_t timeUs = 0;
    double value = 1.0;
    bool linear = false;
};

// The gain of an envelope at a timeline time: 1 before its first point, the last point's value
// after its end.
double VolumeAt(const std::vector<VolumePoint>& envelope, std::int64_t timeUs);

// A group gives one output stream. An audio group without a clip gives silence over the
// timeline's length. A group holds at most one clip. An audio group's volume envelope scales
// its samples (clipped to full scale); empty leaves them as they are.
struct Group {
    std::vector<Clip> clips;
    std::vector<VolumePoint> volume;
};
struct VideoGroup : Group {
    int width = 0;
    int height = 0;
    double frameRate = 0;
};

struct Timeline {
    std::optional<VideoGroup> video;
    std::optional<Group> audio;
    // The end of the last clip of either group.
    std::int64_t DurationUs() const;
};

// The file's video stream: an FFmpeg encoder name, the four-character tag stored in the file
// (0: the encoder's own), size, frame rate and bit rate (0: the encoder's default).
struct VideoEncoding {
    std::string codec;
    std::uint32_t codecTag = 0;
    int width = 0;
    int height = 0;
    int frameRateNum = 30;
    int frameRateDen = 1;
    std::int64_t bitRate = 0;
    int keyFrameInterval = 0;  // frames; 0: the encoder's default
};

struct AudioEncoding {
    std::string codec;
    std::int64_t bitRate = 0;
    int sampleRate = 44100;
    int channels = 2;
};

struct Progress {
    std::int64_t position = 0;  // 100-ns units of the timeline
    std::int64_t total = 0;
    // The latest video frame, 24-bit, rows bottom-up, each padded to 4 bytes; null when none.
    const std::uint8_t* frame = nullptr;
    int frameBytes = 0;
    int frameWidth = 0;
    int frameHeight = 0;
};
// False stops the encoding.
using ProgressFn = std::function<bool(const Progress&)>;

struct EncodeJob {
    std::string target;
    std::string container;  // an FFmpeg muxer name: "asf", "mpeg", "mp2", "avi"
    std::optional<VideoEncoding> video;  // needs the timeline's video group
    std::optional<AudioEncoding> audio;  // needs the timeline's audio group
    std::vector<std::pair<std::string, std::string>> tags;
    bool twoPass = false;
    bool passFrames = false;
    ProgressFn progress;
};

enum EncodeResult : int {
    kEncodeOk = 0,
    kEncodeFailed = -1,
    kEncodeStopped = -2,
};

// Encodes the timeline into job.target. Once the last packet is written the progress is
// called once more with the total as the position; its answer is not used.
EncodeResult Encode(const Timeline& timeline, const EncodeJob& job);

// Whether FFmpeg has an encoder of that name.
bool HasEncoder(const std::string& name);

} // namespace transcode
