#include "discs/media/TranscodeTimeline.h"

#include <cmath>

namespace {

std::int64_t Microseconds(double seconds)
{
    return static_cast<std::int64_t>(std::llround(seconds * 1e6));
}

} // namespace

bool TranscodeTimeline::CreateTimeline()
{
    timeline_.emplace();
    current_ = track_ = Group::None;
    return true;
}

int TranscodeTimeline::AddVideoGroup(int width, int height, double frameRate)
{
    if (!timeline_)
        return -1;
    if (!timeline_->video) {
        transcode::VideoGroup group;
        group.width = width;
        group.height = height;
        group.frameRate = frameRate;
        timeline_->video = group;
    }
    current_ = Group::Video;
    return 0;
}

int TranscodeTimeline::AddAudioGroup()
{
    if (!timeline_)
        return -1;
    if (!timeline_->audio)
        timeline_->audio.emplace();
    current_ = Group::Audio;
    return 0;
}

int TranscodeTimeline::AddTrack()
{
    if (!timeline_ || current_ == Group::None)
        return -1;
    track_ = current_;
    return 0;
}

transcode::Group* TranscodeTimeline::GroupOf(Group group)
{
    if (group == Group::Video)
        return &*timeline_->video;
    if (group == Group::Audio)
        return &*timeline_->audio;
    return nullptr;
}

int TranscodeTimeline::AddClip(const char* sourcePath, double timelineStart, double timelineStop, double mediaStart,
                               double mediaStop)
{
    if (!timeline_ || track_ == Group::None || !sourcePath)
        return -1;
    GroupOf(track_)->clips.push_back(transcode::Clip{sourcePath, Microseconds(timelineStart),
                                                     Microseconds(timelineStop), Microseconds(mediaStart),
                                                     Microseconds(mediaStop)});
    return 0;
}

void TranscodeTimeline::ReleaseAll()
{
    track_ = current_ = Group::None;
    timeline_.reset();
}
