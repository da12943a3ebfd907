#pragma once
// The two output streams of an encoding: frames and samples in, packets out to a sink.

#include "platform/transcode/FfmpegHandles.h"
#include "platform/transcode/Transcode.h"

#include <functional>
#include <vector>

namespace transcode::detail {

// Receives every packet an encoder makes, its times in the encoder's time base; false fails.
using PacketSink = std::function<bool(AVPacket* packet, AVCodecContext* encoder)>;

bool DrainEncoder(AVCodecContext* encoder, const AVFrame* frame, const PacketSink& sink);

// Video at a constant frame rate: each source frame is scaled to the file's size and stands
// until the next one's timeline time; the last stands until the end.
class VideoStream {
public:
    // pass: 0 one pass, 1 first of two (stats collected), 2 second (stats read).
    bool Open(const VideoEncoding& encoding, bool globalHeader, int pass, const std::string& statsIn);
    AVCodecContext* Encoder() const { return encoder_.get(); }
    // A decoded source frame shown from timeline time timelineUs.
    bool Push(const AVFrame* frame, std::int64_t timelineUs, const PacketSink& sink);
    // The last frame stands until durationUs; the encoder's delayed packets follow.
    bool Finish(std::int64_t durationUs, const PacketSink& sink);
    // The timeline time reached, in microseconds.
    std::int64_t PositionUs() const;
    // The latest frame as a bottom-up 24-bit picture (made on demand); null when none.
    const std::vector<std::uint8_t>* LatestDib();
    const std::string& Stats() const { return stats_; }

private:
    std::int64_t FrameTimeUs(std::int64_t index) const;
    bool EmitBefore(std::int64_t timelineUs, const PacketSink& sink);
    bool Encode(const AVFrame* frame, const PacketSink& sink);
    bool Scale(const AVFrame* frame);

    CodecPtr encoder_;
    FramePtr latest_;
    SwsPtr scaler_;
    SwsPtr dibScaler_;
    std::vector<std::uint8_t> dib_;
    std::int64_t dibIndex_ = -1;
    std::int64_t next_ = 0;  // index of the next frame to encode
    bool haveFrame_ = false;
    int pass_ = 0;
    std::string statsIn_;
    std::string stats_;
};

// Audio resampled to the file's rate and layout, cut to the timeline, in encoder-sized frames.
class AudioStream {
public:
    // volume: the group's envelope, applied to the samples as they enter the encoder.
    bool Open(const AudioEncoding& encoding, bool globalHeader, std::int64_t durationUs,
              std::vector<VolumePoint> volume);
    AVCodecContext* Encoder() const { return encoder_.get(); }
    // A decoded source frame whose first sample plays at timeline time timelineUs.
    bool Push(const AVFrame* frame, std::int64_t timelineUs, const PacketSink& sink);
    bool PushSilenceUntil(std::int64_t timelineUs, const PacketSink& sink);
    bool Finish(const PacketSink& sink);
    std::int64_t PositionUs() const;

private:
    bool Store(std::uint8_t** data, int count, const PacketSink& sink);
    bool ApplyVolume(std::uint8_t** data, int count);
    bool EncodeFull(const PacketSink& sink, bool last);
    bool Reserve(int samples);
    bool MakeResampler(const AVFrame* frame);

    CodecPtr encoder_;
    SwrPtr resampler_;
    FifoPtr fifo_;
    std::vector<std::uint8_t*> planes_;  // one buffer; a pointer per plane
    int bufferSamples_ = 0;
    int inRate_ = 0;
    int inFormat_ = -1;
    AVChannelLayout inLayout_{};
    std::int64_t stored_ = 0;  // samples given to the fifo (the timeline position)
    std::int64_t total_ = 0;
    std::int64_t encoded_ = 0;
    std::vector<VolumePoint> volume_;
    std::vector<double> gains_;

public:
    AudioStream() = default;
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;
    ~AudioStream();
};

} // namespace transcode::detail
