#pragma once
// Owning handles of FFmpeg's objects, private to this layer.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

namespace transcode::detail {

struct InputDeleter {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsDeleter {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct SwrDeleter {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct FifoDeleter {
    void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};
// An output context with its file: the file is closed, the context freed.
struct OutputDeleter {
    void operator()(AVFormatContext* c) const
    {
        if (c->pb && !(c->oformat->flags & AVFMT_NOFILE))
            avio_closep(&c->pb);
        avformat_free_context(c);
    }
};

using InputPtr = std::unique_ptr<AVFormatContext, InputDeleter>;
using OutputPtr = std::unique_ptr<AVFormatContext, OutputDeleter>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using SwsPtr = std::unique_ptr<SwsContext, SwsDeleter>;
using SwrPtr = std::unique_ptr<SwrContext, SwrDeleter>;
using FifoPtr = std::unique_ptr<AVAudioFifo, FifoDeleter>;

// FFmpeg's messages below errors are not printed.
void QuietLibraries();
// The file opened and its streams read; null when it is not media.
InputPtr OpenInput(const std::string& path);
// The decoder of a stream, opened (with FFmpeg's own threads); null when there is none.
CodecPtr OpenDecoder(const AVStream* stream);
// The file's video stream (not a cover picture) or audio stream; -1 when it has none.
int FindStream(const AVFormatContext* input, AVMediaType type);
// An output container for the file; null when the muxer is unknown.
OutputPtr CreateOutput(const std::string& container, const std::string& path);
// A frame of that size and pixel format with its own buffers; null when it cannot be made.
FramePtr MakeVideoFrame(int width, int height, AVPixelFormat format);

// The size limits of pictures read from a source, checked before any buffer is sized.
inline constexpr int kMaxFrameSide = 16384;
inline constexpr std::int64_t kMaxFrameBytes = std::int64_t{1} << 30;
bool FrameSizeAllowed(std::int64_t width, std::int64_t height);
// Bytes of one bottom-up 24-bit row, padded to 4.
inline std::int64_t DibRowBytes(std::int64_t width) { return (width * 3 + 3) & ~std::int64_t{3}; }

} // namespace transcode::detail
