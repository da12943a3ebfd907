#include "platform/transcode/FfmpegHandles.h"
#include "platform/transcode/Transcode.h"

#include <algorithm>

namespace transcode {

using namespace detail;

namespace {

void ReadVideo(const AVStream* stream, MediaInfo* info)
{
    const AVCodecParameters* parameters = stream->codecpar;
    info->hasVideo = FrameSizeAllowed(parameters->width, parameters->height);
    if (!info->hasVideo)
        return;
    info->width = parameters->width;
    info->height = parameters->height;
    AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    if (rate.num > 0 && rate.den > 0) {
        info->frameRateNum = rate.num;
        info->frameRateDen = rate.den;
    }
    info->videoFrames = std::max<std::int64_t>(stream->nb_frames, 0);
}

void ReadAudio(const AVStream* stream, MediaInfo* info)
{
    const AVCodecParameters* parameters = stream->codecpar;
    info->hasAudio = parameters->sample_rate > 0 && parameters->ch_layout.nb_channels > 0;
    info->sampleRate = parameters->sample_rate;
    info->channels = parameters->ch_layout.nb_channels;
}

} // namespace

bool ProbeMedia(const std::string& path, MediaInfo* info)
{
    QuietLibraries();
    *info = {};
    InputPtr input = OpenInput(path);
    if (!input)
        return false;
    if (input->duration != AV_NOPTS_VALUE && input->duration > 0)
        info->durationUs = av_rescale(input->duration, 1000000, AV_TIME_BASE);
    if (int video = FindStream(input.get(), AVMEDIA_TYPE_VIDEO); video >= 0)
        ReadVideo(input->streams[video], info);
    if (int audio = FindStream(input.get(), AVMEDIA_TYPE_AUDIO); audio >= 0)
        ReadAudio(input->streams[audio], info);
    return true;
}

bool HasEncoder(const std::string& name)
{
    return avcodec_find_encoder_by_name(name.c_str()) != nullptr;
}

std::int64_t Timeline::DurationUs() const
{
    std::int64_t end = 0;
    for (const Group* group : {static_cast<const Group*>(video ? &*video : nullptr), audio ? &*audio : nullptr})
        if (group)
            for (const Clip& clip : group->clips)
                end = std::max(end, clip.timelineStopUs);
    return end;
}

} // namespace transcode
