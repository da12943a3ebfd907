#include "discs/media/EncodingGraphs.h"

#include "discs/media/TranscodeTimeline.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <numeric>

namespace {

// WMA2 refuses less than 24 kbit/s.
constexpr int kWmaMinimumBitRate = 24000;
const int kMpeg1LayerTwoRates[] = {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
const int kMpeg2LayerTwoRates[] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
constexpr int kMpegMonoMode = 3;

transcode::AudioEncoding WmaAudio(const WmProfile& profile)
{
    return {"wmav2", std::max(profile.audioBitRate, kWmaMinimumBitRate), profile.audioSampleRate,
            profile.audioChannels};
}

// The rate of a frame time in 100-ns units, as a fraction.
void FrameRateOf(std::int64_t frameTime, int* num, int* den)
{
    const std::int64_t divisor = std::gcd<std::int64_t>(10000000, frameTime);
    *num = static_cast<int>(10000000 / divisor);
    *den = static_cast<int>(frameTime / divisor);
}

void FrameRateOf(double frameRate, int* num, int* den)
{
    if (frameRate <= 0)
        frameRate = 30.0;
    // A whole rate stays whole; others keep three decimals (29.97 is 29970/1000).
    if (frameRate == static_cast<int>(frameRate)) {
        *num = static_cast<int>(frameRate);
        *den = 1;
        return;
    }
    const int thousandths = static_cast<int>(frameRate * 1000 + 0.5);
    const int divisor = std::gcd(thousandths, 1000);
    *num = thousandths / divisor;
    *den = 1000 / divisor;
}

// The profile "wmv" uses: the resource's (adjusted to the request by its number), the system
// profile of the id, or none.
bool ChooseWmvProfile(const WmvSettings& settings, WmProfile* profile)
{
    if (settings.profileResource == 0) {
        const WmProfile* system = LoadSystemProfile(settings.profileId);
        if (system)
            *profile = *system;
        return system != nullptr;
    }
    const WmProfile* resource = LoadProfileResource(settings.profileResource);
    if (!resource)
        return false;
    *profile = *resource;
    switch (settings.profileResource) {
    case kProfileLt640Lt480:
        ResizeProfileVideo(profile, settings.width, settings.height, 0, false);
        break;
    case kProfile720Gt480:
    case kProfile720Ltet480:
        ResizeProfileVideo(profile, 720, settings.height, 0, false);
        break;
    case kProfileLt640Lt480Ut30:
        ResizeProfileVideo(profile, settings.width, settings.height, settings.frameRate, true);
        break;
    default:
        break;
    }
    return true;
}

int NearestLayerTwoRate(int sampleRate, int kbits)
{
    const int* first = sampleRate >= 32000 ? std::begin(kMpeg1LayerTwoRates) : std::begin(kMpeg2LayerTwoRates);
    const int* last = sampleRate >= 32000 ? std::end(kMpeg1LayerTwoRates) : std::end(kMpeg2LayerTwoRates);
    return *std::min_element(first, last, [kbits](int a, int b) { return std::abs(a - kbits) < std::abs(b - kbits); });
}

transcode::AudioEncoding LayerTwoAudio(int audioMode, int sampleRate, int bitRate)
{
    return {"mp2", std::int64_t{NearestLayerTwoRate(sampleRate, bitRate)} * 1000, sampleRate,
            audioMode == kMpegMonoMode ? 1 : 2};
}

std::string GuidText(const GUID& id)
{
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", id.Data1, id.Data2,
                  id.Data3, id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6],
                  id.Data4[7]);
    return text;
}

// The value as text; false for a node whose value has no length (or cannot be a tag).
bool AttributeText(const MediaAttribute& node, std::string* text)
{
    switch (node.dataType) {
    case kAttributeDword:
        *text = std::to_string(node.value.dword);
        return true;
    case kAttributeBool:
        *text = node.value.dword ? "1" : "0";
        return true;
    case kAttributeQword:
        *text = std::to_string(node.value.qword);
        return true;
    case kAttributeWord:
        *text = std::to_string(node.value.word);
        return true;
    case kAttributeGuid:
        *text = GuidText(node.value.guid);
        return true;
    case kAttributeString:
        if (!node.value.text)
            return false;
        *text = QString::fromUtf16(node.value.text).toStdString();
        return true;
    default:
        // Byte arrays have no place among the container's text tags.
        return false;
    }
}

} // namespace

bool IsTranscodeFormat(std::uint32_t tag)
{
    return tag == kFormatWmv || tag == kFormatWma || tag == kFormatMpa || tag == kFormatMpeg;
}

std::vector<std::pair<std::string, std::string>> MediaAttributeTags(const MediaAttribute* list)
{
    std::vector<std::pair<std::string, std::string>> tags;
    for (; list; list = list->next) {
        const char* name = AttributeName(list->attribute);
        std::string text;
        if (name && AttributeText(*list, &text))
            tags.emplace_back(name, text);
    }
    return tags;
}

transcode::EncodeJob WmvJob(const WmvSettings* settings, const transcode::VideoGroup& group)
{
    WmProfile profile = *LoadSystemProfile(kWmvDefaultProfile);
    bool chosen = !settings || ChooseWmvProfile(*settings, &profile);
    if (!chosen || !profile.hasVideo)
        profile = *LoadSystemProfile(kWmvDefaultProfile);
    transcode::EncodeJob job;
    job.container = "asf";
    transcode::VideoEncoding video;
    video.codec = "wmv2";
    // A timeline made without settings has the defaults' size.
    video.width = profile.width > 0 ? profile.width : group.width > 0 ? group.width : 320;
    video.height = profile.height > 0 ? profile.height : group.height > 0 ? group.height : 240;
    if (profile.frameTime > 0)
        FrameRateOf(profile.frameTime, &video.frameRateNum, &video.frameRateDen);
    else
        FrameRateOf(group.frameRate, &video.frameRateNum, &video.frameRateDen);
    video.bitRate = profile.videoBitRate;
    if (profile.frameTime > 0)
        video.keyFrameInterval = static_cast<int>(profile.keyFrameSpacing / profile.frameTime);
    job.video = video;
    job.audio = WmaAudio(profile);
    job.twoPass = settings && settings->twoPass;
    job.passFrames = true;
    if (settings)
        job.tags = MediaAttributeTags(settings->attributes);
    return job;
}

transcode::EncodeJob WmaJob(const WmaSettings* settings)
{
    const WmProfile* profile = LoadSystemProfile(kWmaDefaultProfile);
    if (settings) {
        const WmProfile* chosen = settings->profileResource ? LoadProfileResource(settings->profileResource)
                                                            : LoadSystemProfile(settings->profileId);
        if (chosen)
            profile = chosen;
    }
    transcode::EncodeJob job;
    job.container = "asf";
    job.audio = WmaAudio(*profile);
    if (settings)
        job.tags = MediaAttributeTags(settings->attributes);
    return job;
}

transcode::EncodeJob MpegJob(const MpegSettings* settings)
{
    const MpegSettings defaults{2, 0, 44100, 192, 5, 320, 240, 30.0};
    const MpegSettings& s = settings ? *settings : defaults;
    transcode::EncodeJob job;
    job.container = "mpeg";
    transcode::VideoEncoding video;
    video.codec = "mpeg2video";
    video.width = s.width;
    video.height = s.height;
    FrameRateOf(s.frameRate, &video.frameRateNum, &video.frameRateDen);
    job.video = video;
    job.audio = LayerTwoAudio(s.audioMode, s.sampleRate, s.bitRate);
    job.passFrames = true;
    return job;
}

transcode::EncodeJob MpaJob(const MpaSettings* settings)
{
    const MpaSettings defaults{2, 0, 44100, 192};
    const MpaSettings& s = settings ? *settings : defaults;
    transcode::EncodeJob job;
    job.container = "mp2";
    job.audio = LayerTwoAudio(s.audioMode, s.sampleRate, s.bitRate);
    return job;
}

namespace {

transcode::EncodeJob JobFor(const TranscodeTimeline& timeline, std::uint32_t tag, const void* settings)
{
    static const transcode::VideoGroup kNoGroup;
    const transcode::Timeline& graph = timeline.Graph();
    switch (tag) {
    case kFormatWmv:
        return WmvJob(static_cast<const WmvSettings*>(settings), graph.video ? *graph.video : kNoGroup);
    case kFormatWma:
        return WmaJob(static_cast<const WmaSettings*>(settings));
    case kFormatMpeg:
        return MpegJob(static_cast<const MpegSettings*>(settings));
    default:
        return MpaJob(static_cast<const MpaSettings*>(settings));
    }
}

BITMAPINFOHEADER FrameHeader(const transcode::Progress& progress)
{
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = progress.frameWidth;
    header.biHeight = progress.frameHeight;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biSizeImage = static_cast<DWORD>(progress.frameBytes);
    return header;
}

} // namespace

int Encode(const TranscodeTimeline& timeline, const char* targetPath, std::uint32_t tag, const void* settings,
           void* context, TranscodeProgressProc progress)
{
    if (!targetPath || !IsTranscodeFormat(tag) || !timeline.HasTimeline())
        return -1;
    transcode::EncodeJob job = JobFor(timeline, tag, settings);
    job.target = targetPath;
    if (context && progress)
        job.progress = [context, progress](const transcode::Progress& p) {
            if (!p.frame)
                return progress(context, p.position, p.total, nullptr, nullptr, 0) != 0;
            const BITMAPINFOHEADER header = FrameHeader(p);
            return progress(context, p.position, p.total, &header, p.frame, p.frameBytes) != 0;
        };
    else
        job.passFrames = false;
    return transcode::Encode(timeline.Graph(), job) == transcode::kEncodeOk ? 0 : -1;
}
