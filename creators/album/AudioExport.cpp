#include "creators/album/AudioExport.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

std::int64_t Microseconds(double seconds)
{
    return static_cast<std::int64_t>(seconds * 1000000.0);
}

} // namespace

int AudioTimeline::GetDuration(const char* path, std::uint32_t* milliseconds)
{
    transcode::MediaInfo info;
    if (!path || !milliseconds || !transcode::ProbeMedia(path, &info) || !info.hasAudio || info.durationUs <= 0)
        return -1;
    *milliseconds = static_cast<std::uint32_t>(info.durationUs / 1000);
    return 0;
}

int AudioTimeline::CreateTimeline()
{
    timeline_.emplace();
    timeline_->audio.emplace();
    track_ = false;
    return 0;
}

int AudioTimeline::AddTrack()
{
    if (!timeline_)
        return -1;
    track_ = true;
    return 0;
}

int AudioTimeline::AddSource(const char* path, double start, double stop, double mediaStart, double mediaStop)
{
    if (!timeline_ || !track_ || !path || stop <= start || !timeline_->audio->clips.empty())
        return -1;
    timeline_->audio->clips.push_back(
        {path, Microseconds(start), Microseconds(stop), Microseconds(mediaStart), Microseconds(mediaStop)});
    return 0;
}

int AudioTimeline::AddVolumeEnvelope(bool fade, int level, double start, double stop)
{
    if (!timeline_ || !track_ || stop <= start)
        return -1;
    const double value = level * 0.01 + 1.0;
    const double span = stop - start;
    std::vector<transcode::VolumePoint>& volume = timeline_->audio->volume;
    volume = {{Microseconds(start), value, false}};
    if (fade) {
        const double fadeStart = span - 3.8 > 0 ? span - 3.8 : span * 0.75;
        volume.push_back({Microseconds(start + fadeStart), value, false});
        volume.push_back({Microseconds(start + span), 0.0, true});
        volume.push_back({Microseconds(start + span + 1.0), 0.0, false});
    }
    return 0;
}

int AudioTimeline::LoadWmaProfile()
{
    if (!transcode::HasEncoder("wmav2"))
        return -1;
    profile_ = transcode::AudioEncoding{"wmav2", kBitRate, kSampleRate, kChannels};
    return 0;
}

int AudioTimeline::RenderToWma(const char* target, void* context, AudioProgressFn progress)
{
    if (!timeline_ || !target || (!profile_ && LoadWmaProfile() != 0))
        return -1;
    transcode::EncodeJob job;
    job.target = target;
    job.container = "asf";
    job.audio = profile_;
    using Clock = std::chrono::steady_clock;
    Clock::time_point next = Clock::now() + std::chrono::milliseconds(progressIntervalMs);
    if (progress)
        job.progress = [&](const transcode::Progress& at) {
            if (at.position >= at.total && at.total > 0) {
                progress(context, at.total, at.total);  // the file is whole: too late to cancel
                return true;
            }
            if (Clock::now() < next)
                return true;
            next = Clock::now() + std::chrono::milliseconds(progressIntervalMs);
            return progress(context, at.position, at.total) != 0;
        };
    const transcode::EncodeResult result = transcode::Encode(*timeline_, job);
    return result == transcode::kEncodeOk ? 0 : -1;
}

void AudioTimeline::Release()
{
    timeline_.reset();
    track_ = false;
    profile_.reset();
}

int ConvertAudio(const char* source, const char* target, std::int32_t limitMs, bool keepWhole, bool fade,
                 void* context, AudioProgressFn progress)
{
    std::uint32_t duration = 0;
    if (AudioTimeline::GetDuration(source, &duration) != 0)
        return -1;
    std::uint32_t length = duration;
    bool cut = false;
    if (limitMs != -1 && !keepWhole && limitMs >= 0 && static_cast<std::uint32_t>(limitMs) < duration) {
        length = static_cast<std::uint32_t>(limitMs);
        cut = true;
    }
    AudioTimeline timeline;
    if (timeline.CreateTimeline() != 0 || timeline.AddTrack() != 0)
        return -1;
    double stop = length / 1000.0;
    stop += 0.5;
    stop += 0.5;
    int result = timeline.AddSource(source, 0, stop, 0, stop);
    if (result == 0 && fade && cut)
        result = timeline.AddVolumeEnvelope(true, 100, 0, stop);
    if (result == 0)
        result = timeline.RenderToWma(target, context, progress);
    timeline.Release();
    if (result != 0)
        std::remove(target);
    return result;
}
