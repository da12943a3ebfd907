#pragma once
// The Windows Media profiles the program carries (data resources 13826-13839) and the system
// profiles named by GUID: bit rates, sizes and frame times of the streams a "wmv" or "wma"
// file gets. A size of 0 × 0 or a frame time of 0 is taken from the timeline's video.

#include "platform/base/Guid.h"

#include <cstdint>

struct WmProfile {
    int number;  // the resource number; 0 for a system profile
    const char* name;
    const char* description;  // null where the profile gives none
    int audioBitRate;
    int audioSampleRate;
    int audioChannels;
    bool hasVideo;
    int videoBitRate;
    int width;
    int height;
    std::int64_t frameTime;  // 100-ns units
    int quality;
    std::int64_t keyFrameSpacing;  // 100-ns units
};

enum : int {
    kProfileFirst = 13826,
    kProfileWma = 13831,
    kProfileLt640Lt480 = 13832,
    kProfile720Gt480 = 13837,
    kProfile720Ltet480 = 13838,
    kProfileLt640Lt480Ut30 = 13839,
    kProfileLast = 13839,
};

// The profile of that resource number, null when there is none.
const WmProfile* LoadProfileResource(int number);
// The system profile of that GUID, null when there is none.
const WmProfile* LoadSystemProfile(const GUID& id);
// Sets the video's size and, with useFrameRate, its frame time (10000000 / frameRate,
// truncated); -1 when the profile has no video.
int ResizeProfileVideo(WmProfile* profile, int width, int height, double frameRate, bool useFrameRate);

// The header attribute name of numbers 1-35, null for others.
const char* AttributeName(int number);
