#include "discs/media/MediaTranscoder.h"

#include "discs/media/EncodingGraphs.h"
#include "discs/media/QuickTimeMovies.h"
#include "discs/media/TranscodeTimeline.h"
#include "platform/files/Paths.h"
#include "platform/transcode/Transcode.h"

#include <cstring>
#include <string>
#include <strings.h>

namespace {

constexpr int kHasVideo = 1;
constexpr int kHasAudio = 2;

// The scratch AVI of a QuickTime movie: made exclusively ("QTT…avi") in the caller's private
// folder or in a private folder of its own; removed with it.
class ScratchAvi {
public:
    ~ScratchAvi()
    {
        if (!path_.empty())
            files::DeleteFile(path_);
        if (!ownFolder_.empty())
            files::RemoveFolderTree(ownFolder_);
    }

    bool Create(const char* scratchFolder)
    {
        std::string folder = scratchFolder ? scratchFolder : "";
        if (folder.empty()) {
            if (files::MakeTempFolder(files::TempFolder(), "QTT", &ownFolder_) != ERROR_SUCCESS)
                return false;
            folder = ownFolder_;
        }
        return files::MakeTempFile(folder, "QTT", &path_, ".avi") == ERROR_SUCCESS;
    }
    const std::string& Path() const { return path_; }

private:
    std::string ownFolder_;
    std::string path_;
};

// The request's own checks, before the source is looked at.
bool WellFormed(const TranscodeRequest* request)
{
    return request && request->sourcePath && request->targetPath && IsTranscodeFormat(request->format) &&
           request->start < request->end;
}

bool NeedsVideo(std::uint32_t tag)
{
    return tag == kFormatWmv || tag == kFormatMpeg;
}

// The group size and rate of the video formats' settings (0 without settings).
void VideoFrameOf(std::uint32_t tag, const void* settings, int* width, int* height, double* frameRate)
{
    *width = *height = 0;
    *frameRate = 0;
    if (!settings)
        return;
    if (tag == kFormatWmv) {
        const auto* s = static_cast<const WmvSettings*>(settings);
        *width = s->width, *height = s->height, *frameRate = s->frameRate;
    } else {
        const auto* s = static_cast<const MpegSettings*>(settings);
        *width = s->width, *height = s->height, *frameRate = s->frameRate;
    }
}

} // namespace

bool IsQuickTimeFile(const char* path)
{
    if (!path)
        return false;
    const char* dot = std::strrchr(path, '.');
    return dot && (strcasecmp(dot + 1, "qt") == 0 || strcasecmp(dot + 1, "mov") == 0);
}

int ProbeMediaStreams(const char* path)
{
    if (!path)
        return -1;
    if (IsQuickTimeFile(path))
        return ProbeQuickTimeStreams(path);
    transcode::MediaInfo info;
    if (!transcode::ProbeMedia(path, &info))
        return -1;
    return (info.hasVideo ? kHasVideo : 0) | (info.hasAudio ? kHasAudio : 0);
}

std::uint32_t GetMediaDurationMs(const char* path)
{
    if (!path)
        return 0;
    if (IsQuickTimeFile(path))
        return GetQuickTimeDurationMs(path);
    transcode::MediaInfo info;
    if (!transcode::ProbeMedia(path, &info))
        return 0;
    return static_cast<std::uint32_t>(std::min<std::int64_t>(info.durationUs / 1000, UINT32_MAX));
}

int MakeDefaultSettings(std::uint32_t tag, void** settings)
{
    switch (tag) {
    case kFormatWma:
        *settings = new WmaSettings{kWmaDefaultProfile, 0, nullptr};
        return 0;
    case kFormatWmv:
        *settings = new WmvSettings{kWmvDefaultProfile, 0, 0, 320, 240, 30.0, nullptr};
        return 0;
    case kFormatMpa:
        *settings = new MpaSettings{2, 0, 44100, 192};
        return 0;
    case kFormatMpeg:
        *settings = new MpegSettings{2, 0, 44100, 192, 5, 320, 240, 30.0};
        return 0;
    default:
        return -1;
    }
}

void FreeTranscodeSettings(std::uint32_t tag, void* settings)
{
    switch (tag) {
    case kFormatWma:
        delete static_cast<WmaSettings*>(settings);
        break;
    case kFormatWmv:
        delete static_cast<WmvSettings*>(settings);
        break;
    case kFormatMpa:
        delete static_cast<MpaSettings*>(settings);
        break;
    case kFormatMpeg:
        delete static_cast<MpegSettings*>(settings);
        break;
    default:
        break;
    }
}

int BuildTranscodeTimeline(TranscodeTimeline& timeline, const char* source, std::uint32_t tag, int streams,
                           std::uint32_t start, std::uint32_t end, const void* settings)
{
    const double from = start * 0.001;
    const double to = end * 0.001;
    if (!NeedsVideo(tag)) {
        timeline.AddAudioGroup();
        timeline.AddTrack();
        return timeline.AddClip(source, 0, to - from, from, to);
    }
    int width, height;
    double frameRate;
    VideoFrameOf(tag, settings, &width, &height, &frameRate);
    timeline.AddVideoGroup(width, height, frameRate);
    timeline.AddTrack();
    const int result = timeline.AddClip(source, 0, to - from, from, to);
    // A video without sound keeps an empty audio group: the file gets silence.
    timeline.AddAudioGroup();
    timeline.AddTrack();
    if (streams == (kHasVideo | kHasAudio))
        timeline.AddClip(source, 0, to - from, from, to);
    return result;
}

int TranscodeMedia(const TranscodeRequest* request, void* context, TranscodeProgressProc progress,
                   const char* scratchFolder)
{
    if (!WellFormed(request))
        return -1;
    const int streams = ProbeMediaStreams(request->sourcePath);
    if (streams < 1)
        return -1;
    if (!(streams & (NeedsVideo(request->format) ? kHasVideo : kHasAudio)))
        return -1;
    if (request->end > GetMediaDurationMs(request->sourcePath))
        return -1;

    std::string source = request->sourcePath;
    ScratchAvi avi;
    if (IsQuickTimeFile(request->sourcePath)) {
        if (!avi.Create(scratchFolder))
            return -1;
        if (const int converted = ConvertQuickTimeToAvi(request->sourcePath, avi.Path().c_str(), context, progress))
            return converted;
        source = avi.Path();
    }

    // Without a timeline there is nothing to encode: refused, not written.
    TranscodeTimeline timeline;
    if (!timeline.CreateTimeline())
        return -1;
    void* defaults = nullptr;
    const void* settings = request->settings;
    if (!settings && MakeDefaultSettings(request->format, &defaults) == 0)
        settings = defaults;
    BuildTranscodeTimeline(timeline, source.c_str(), request->format, streams, request->start, request->end, settings);
    const int result = Encode(timeline, request->targetPath, request->format, settings, context, progress);
    FreeTranscodeSettings(request->format, defaults);
    timeline.ReleaseAll();
    return result;
}
