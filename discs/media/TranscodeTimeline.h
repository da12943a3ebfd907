#pragma once
// TranscodeTimeline: the editing timeline of one transcode, a video group and an audio group
// with one track each, holding the clips that cut the range out of the source. The groups and
// their order follow the editing-services calls the transcoder makes; the timeline is what the
// encoder renders.
//
// Threads: one call's object, on the caller's thread.

#include "platform/transcode/Transcode.h"

#include <optional>

class TranscodeTimeline {
public:
    // False when the timeline cannot be made.
    bool CreateTimeline();
    // Only when no such group exists yet; the new group becomes the current composition.
    int AddVideoGroup(int width, int height, double frameRate);
    int AddAudioGroup();
    // A track at the end of the current composition; -1 without a timeline or composition.
    int AddTrack();
    // Seconds on the timeline and in the source; -1 without a timeline or track.
    int AddClip(const char* sourcePath, double timelineStart, double timelineStop, double mediaStart,
                double mediaStop);
    void ReleaseAll();

    bool HasTimeline() const { return timeline_.has_value(); }
    const transcode::Timeline& Graph() const { return *timeline_; }

private:
    enum class Group { None, Video, Audio };
    transcode::Group* GroupOf(Group group);

    std::optional<transcode::Timeline> timeline_;
    Group current_ = Group::None;
    Group track_ = Group::None;
};
