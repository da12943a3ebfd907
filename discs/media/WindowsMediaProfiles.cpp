#include "discs/media/WindowsMediaProfiles.h"

#include "discs/media/TranscodeTypes.h"

#include <iterator>

namespace {

constexpr std::int64_t kShortKeys = 60000000;
constexpr std::int64_t kLongKeys = 50000000;

const WmProfile kResources[] = {
    {13826, "Windows Media 9 for DVD Quality (1024 Kbps / Cable,DSL)", nullptr, 128016, 48000, 2, true, 887000, 640, 480,
     333667, 0, kShortKeys},
    {13827, "Windows Media 9 for Broadband Streaming (768Kbps / Cable,DSL)", nullptr, 96000, 48000, 2, true, 663000,
     320, 240, 666666, 0, kShortKeys},
    {13828, "Windows Media 9 for Broadband Streaming (512Kbps / Cable,DSL)", nullptr, 96000, 48000, 2, true, 407000,
     320, 240, 333667, 0, kShortKeys},
    {13829, "Windows Media 9 for Broadband Streaming (256 Kbps / Cable,DSL)", nullptr, 48024, 44100, 2, true, 199000,
     320, 240, 666666, 0, kShortKeys},
    {13830, "Windows Media 9 for E-Mail or Streaming (56 Kbps / modem)", nullptr, 8000, 8000, 1, true, 42000, 160, 120,
     666666, 0, kShortKeys},
    {13831, "Specific WMA profile", nullptr, 128016, 44100, 2, false, 0, 0, 0, 0, 0, 0},
    {13832, "LT640_LT480_30FPS", nullptr, 128040, 44100, 2, true, 1500000, 0, 0, 333333, 85, kLongKeys},
    {13833, "720_480_2997FPS_INTERLACED", nullptr, 128040, 44100, 2, true, 1500000, 720, 480, 333667, 85, kLongKeys},
    {13834, "720_480_30FPS_PROGRESSIVE", nullptr, 128040, 44100, 2, true, 1500000, 720, 480, 333333, 85, kLongKeys},
    {13835, "720_576_25FPS_INTERLACED", nullptr, 128040, 44100, 2, true, 1500000, 720, 576, 400000, 85, kLongKeys},
    {13836, "720_576_25FPS_PROGRESSIVE", nullptr, 128040, 44100, 2, true, 1500000, 720, 576, 400000, 85, kLongKeys},
    {13837, "720_GT480_25FPS", nullptr, 128040, 44100, 2, true, 1500000, 0, 0, 400000, 85, kLongKeys},
    {13838, "720_LTET480_30FPS", nullptr, 128040, 44100, 2, true, 1500000, 0, 0, 333333, 85, kLongKeys},
    {13839, "LT640_LT480_UT30", "N (less than 640) x N (less than 480), up to 30 fps", 128040, 44100, 2, true, 1500000,
     0, 0, 333333, 85, kLongKeys},
};

// The system profiles keep the timeline's size and frame rate.
struct SystemProfile {
    GUID id;
    WmProfile profile;
};
const SystemProfile kSystem[] = {
    {kWmaDefaultProfile, {0, "Windows Media Audio", nullptr, 128016, 44100, 2, false, 0, 0, 0, 0, 0, 0}},
    {kWmvDefaultProfile, {0, "Windows Media Video", nullptr, 64016, 44100, 2, true, 500000, 0, 0, 0, 0, kLongKeys}},
    {kWmvFallbackProfile, {0, "Windows Media Video", nullptr, 64016, 44100, 2, true, 500000, 0, 0, 0, 0, kLongKeys}},
};

const char* const kAttributeNames[] = {
    "Title", "Author", "Description", "Rating", "WM/ParentalRating", "WM/ProviderRating", "Copyright",
    "WM/Composer", "WM/Director", "WM/Producer", "WM/Publisher", "WM/AlbumTitle", "WM/Track", "WM/PromotionURL",
    "WM/AlbumCoverURL", "WM/Genre", "WM/Year", "WM/MCDI", "WM/AuthorURL", "WM/Category", "WM/ToolName",
    "WM/ToolVersion", "WM/Writer", "Duration", "Bitrate", "Seekable", "Broadcast", "FileSize", "WM/VideoWidth",
    "WM/VideoHeight", "WM/EncodedBy", "WM/EncodingSettings", "WM/EncodingTime", "BannerImageURL", "CopyrightURL",
};

} // namespace

const WmProfile* LoadProfileResource(int number)
{
    if (number < kProfileFirst || number > kProfileLast)
        return nullptr;
    return &kResources[number - kProfileFirst];
}

const WmProfile* LoadSystemProfile(const GUID& id)
{
    for (const SystemProfile& system : kSystem)
        if (system.id == id)
            return &system.profile;
    return nullptr;
}

int ResizeProfileVideo(WmProfile* profile, int width, int height, double frameRate, bool useFrameRate)
{
    if (!profile->hasVideo)
        return -1;
    profile->width = width;
    profile->height = height;
    if (useFrameRate && frameRate > 0)
        profile->frameTime = static_cast<std::int64_t>(10000000.0 / frameRate);
    return 0;
}

const char* AttributeName(int number)
{
    if (number < 1 || number > static_cast<int>(std::size(kAttributeNames)))
        return nullptr;
    return kAttributeNames[number - 1];
}
