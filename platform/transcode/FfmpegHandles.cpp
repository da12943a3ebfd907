#include "platform/transcode/FfmpegHandles.h"

extern "C" {
#include <libavutil/imgutils.h>
}

namespace transcode::detail {

void QuietLibraries()
{
    // FFmpeg's own notes would fill the program's standard error; failures are answered.
    static const bool quiet = (av_log_set_level(AV_LOG_ERROR), true);
    (void)quiet;
}

InputPtr OpenInput(const std::string& path)
{
    QuietLibraries();
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) < 0)
        return {};
    InputPtr input(context);
    if (avformat_find_stream_info(context, nullptr) < 0)
        return {};
    return input;
}

CodecPtr OpenDecoder(const AVStream* stream)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return {};
    CodecPtr context(avcodec_alloc_context3(codec));
    if (!context || avcodec_parameters_to_context(context.get(), stream->codecpar) < 0)
        return {};
    context->pkt_timebase = stream->time_base;
    context->thread_count = 0;
    if (avcodec_open2(context.get(), codec, nullptr) < 0)
        return {};
    return context;
}

int FindStream(const AVFormatContext* input, AVMediaType type)
{
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* stream = input->streams[i];
        if (stream->codecpar->codec_type != type)
            continue;
        if (type == AVMEDIA_TYPE_VIDEO && (stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            continue;
        return static_cast<int>(i);
    }
    return -1;
}

OutputPtr CreateOutput(const std::string& container, const std::string& path)
{
    QuietLibraries();
    AVFormatContext* context = nullptr;
    if (avformat_alloc_output_context2(&context, nullptr, container.c_str(), path.c_str()) < 0 || !context)
        return {};
    return OutputPtr(context);
}

FramePtr MakeVideoFrame(int width, int height, AVPixelFormat format)
{
    FramePtr frame(av_frame_alloc());
    if (!frame)
        return {};
    frame->width = width;
    frame->height = height;
    frame->format = format;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return {};
    return frame;
}

bool FrameSizeAllowed(std::int64_t width, std::int64_t height)
{
    return width > 0 && height > 0 && width <= kMaxFrameSide && height <= kMaxFrameSide &&
           DibRowBytes(width) * height <= kMaxFrameBytes;
}

} // namespace transcode::detail
