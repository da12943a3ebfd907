// The transcoder over tiny clips that ffmpeg makes; the written files are read back with
// ffprobe.
#include "discs/media/EncodingGraphs.h"
#include "discs/media/MediaTranscoder.h"
#include "discs/media/QuickTimeMovies.h"
#include "discs/media/TranscodeTimeline.h"
#include "platform/transcode/tests/MediaFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace {

struct Calls {
    std::vector<std::int64_t> positions;
    std::vector<std::int64_t> totals;
    int frames = 0;
    int lastFrameBytes = 0;
    int answer = 1;
    std::function<void()> during;
};

int Record(void* context, std::int64_t position, std::int64_t total, const BITMAPINFOHEADER* format,
           const void* bytes, std::int32_t count)
{
    auto* calls = static_cast<Calls*>(context);
    calls->positions.push_back(position);
    calls->totals.push_back(total);
    if (format && bytes) {
        ++calls->frames;
        calls->lastFrameBytes = count;
        EXPECT_EQ(static_cast<std::int64_t>(format->biSizeImage), count);
        EXPECT_EQ(format->biBitCount, 24);
    }
    if (calls->during)
        calls->during();
    return calls->answer;
}

class MediaTranscoderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static const bool have = mediatest::HaveFfmpeg();
        if (!have)
            GTEST_SKIP() << "ffmpeg is missing";
    }
    std::string Target(const std::string& name) const { return folder_.file(name); }
    int Run(const std::string& source, std::uint32_t start, std::uint32_t end, const std::string& target,
            std::uint32_t format, const void* settings = nullptr, Calls* calls = nullptr)
    {
        const TranscodeRequest request{source.c_str(), start, end, target.c_str(), format, settings};
        return TranscodeMedia(&request, calls, calls ? Record : nullptr);
    }
    std::map<std::string, std::string> Streams(const std::string& path)
    {
        return mediatest::Probe(path, "stream=codec_type,codec_name,width,height,r_frame_rate,sample_rate,"
                                      "avg_frame_rate:format=format_name:format_tags");
    }
    testsupport::TempDir folder_{"lumvex-discmedia"};
};

// ---- Refusals

TEST_F(MediaTranscoderTest, RefusedRequestsWriteNothing)
{
    const std::string film = mediatest::MakeClip(folder_, "film.avi", 0.6, true, true);
    const std::string silent = mediatest::MakeClip(folder_, "silent.avi", 0.6, true, false);
    const std::string music = mediatest::MakeClip(folder_, "music.avi", 0.6, false, true);
    const std::uint32_t length = GetMediaDurationMs(film.c_str());
    ASSERT_GE(length, 550u);
    const std::string target = Target("out");
    struct Case {
        const char* what;
        const char* source;
        std::uint32_t start, end;
        const char* target;
        std::uint32_t format;
    } cases[] = {
        {"null source", nullptr, 0, 500, target.c_str(), kFormatWmv},
        {"null target", film.c_str(), 0, 500, nullptr, kFormatWmv},
        {"unknown tag", film.c_str(), 0, 500, target.c_str(), MakeFormatTag("avi")},
        {"start = end", film.c_str(), 300, 300, target.c_str(), kFormatWmv},
        {"reversed", film.c_str(), 400, 300, target.c_str(), kFormatWmv},
        {"beyond the end", film.c_str(), 0, length + 1, target.c_str(), kFormatWmv},
        {"wma of a silent video", silent.c_str(), 0, 500, target.c_str(), kFormatWma},
        {"mpa of a silent video", silent.c_str(), 0, 500, target.c_str(), kFormatMpa},
        {"wmv of music", music.c_str(), 0, 500, target.c_str(), kFormatWmv},
        {"mpeg of music", music.c_str(), 0, 500, target.c_str(), kFormatMpeg},
        {"missing source", "/nonexistent/film.avi", 0, 500, target.c_str(), kFormatWmv},
    };
    for (const Case& c : cases) {
        const TranscodeRequest request{c.source, c.start, c.end, c.target, c.format, nullptr};
        EXPECT_EQ(TranscodeMedia(&request, nullptr, nullptr), -1) << c.what;
        EXPECT_FALSE(std::filesystem::exists(target)) << c.what;
    }
    EXPECT_EQ(TranscodeMedia(nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(Run(film, 0, length, Target("whole.wmv"), kFormatWmv), 0) << "end = duration";
}

// ---- The four formats

// Null settings: the defaults, 320 × 240 at 30 frames a second.
TEST_F(MediaTranscoderTest, WmvWithoutSettingsIsAsfOf320By240At30)
{
    const std::string film = mediatest::MakeClip(folder_, "film.avi", 1.0, true, true, "160x120", 25);
    Calls calls;
    ASSERT_EQ(Run(film, 200, 800, Target("a.wmv"), kFormatWmv, nullptr, &calls), 0);
    auto probe = Streams(Target("a.wmv"));
    EXPECT_EQ(probe["format.format_name"], "asf");
    EXPECT_EQ(probe["streams.stream.0.codec_name"], "wmv2");
    EXPECT_EQ(probe["streams.stream.0.width"], "320");
    EXPECT_EQ(probe["streams.stream.0.height"], "240");
    EXPECT_EQ(probe["streams.stream.0.r_frame_rate"], "30/1");
    EXPECT_EQ(probe["streams.stream.1.codec_name"], "wmav2");
    EXPECT_GT(calls.frames, 0);
    EXPECT_EQ(calls.lastFrameBytes, 320 * 3 * 240);
    EXPECT_EQ(calls.positions.back(), 6000000);
    EXPECT_EQ(calls.totals.back(), 6000000);
    // No dump of the timeline beside the program.
    EXPECT_FALSE(std::filesystem::exists("c:\\transcodingmedia.xml"));
    EXPECT_FALSE(std::filesystem::exists("/transcodingmedia.xml"));
}

// The profile numbers that adjust the video to the request.
TEST_F(MediaTranscoderTest, WmvProfilesSetSizeAndRate)
{
    const std::string film = mediatest::MakeClip(folder_, "film.avi", 0.4, true, true, "160x120", 25);
    struct Case {
        int profile, width, height;
        double rate;
        const char *wantWidth, *wantHeight;
        double wantRate;
    } cases[] = {
        {kProfileLt640Lt480Ut30, 240, 176, 25.0, "240", "176", 25},
        {kProfile720Gt480, 352, 288, 30.0, "720", "288", 25},
        {kProfile720Ltet480, 352, 240, 25.0, "720", "240", 30},
        {kProfileLt640Lt480, 200, 150, 12.0, "200", "150", 30},
    };
    for (const Case& c : cases) {
        const WmvSettings settings{kWmvDefaultProfile, c.profile, 0, c.width, c.height, c.rate, nullptr};
        const std::string target = Target("p" + std::to_string(c.profile) + ".wmv");
        ASSERT_EQ(Run(film, 0, 300, target, kFormatWmv, &settings), 0) << c.profile;
        auto probe = Streams(target);
        EXPECT_EQ(probe["streams.stream.0.codec_name"], "wmv2") << c.profile;
        EXPECT_EQ(probe["streams.stream.0.width"], c.wantWidth) << c.profile;
        EXPECT_EQ(probe["streams.stream.0.height"], c.wantHeight) << c.profile;
        // ASF keeps times in milliseconds: ffprobe's rate is a near guess.
        EXPECT_NEAR(mediatest::Rate(probe["streams.stream.0.r_frame_rate"]), c.wantRate, 0.1) << c.profile;
        EXPECT_EQ(probe["streams.stream.1.codec_name"], "wmav2") << c.profile;
    }
}

TEST_F(MediaTranscoderTest, WmaIsAudioOnlyAsfWithItsHeaderAttributes)
{
    const std::string song = mediatest::MakeClip(folder_, "song.avi", 1.0, false, true);
    static const char16_t kTitle[] = u"港口";
    static const char16_t kAuthor[] = u"Lin";
    static const char16_t kAlbum[] = u"Summer";
    MediaAttribute album{12, kAttributeString, 0, {}, nullptr};
    album.value.text = kAlbum;
    MediaAttribute skipped{36, kAttributeString, 0, {}, &album};
    skipped.value.text = kAlbum;
    MediaAttribute badType{3, 7, 0, {}, &skipped};
    MediaAttribute author{2, kAttributeString, 0, {}, &badType};
    author.value.text = kAuthor;
    MediaAttribute title{1, kAttributeString, 0, {}, &author};
    title.value.text = kTitle;
    const WmaSettings settings{kWmaDefaultProfile, kProfileWma, &title};
    ASSERT_EQ(Run(song, 0, 1000, Target("s.wma"), kFormatWma, &settings), 0);
    auto probe = Streams(Target("s.wma"));
    EXPECT_EQ(probe["format.format_name"], "asf");
    EXPECT_EQ(probe["streams.stream.0.codec_name"], "wmav2");
    EXPECT_EQ(probe.count("streams.stream.1.codec_name"), 0u);
    EXPECT_EQ(probe["format.tags.Title"], "港口");
    EXPECT_EQ(probe["format.tags.artist"], "Lin");  // ffprobe's name for Author
    EXPECT_EQ(probe["format.tags.album"], "Summer");  // and for WM/AlbumTitle
    EXPECT_EQ(probe.count("format.tags.Description"), 0u);
}

TEST_F(MediaTranscoderTest, MpegIsAProgramStreamAndMpaLayerTwoAtItsRate)
{
    const std::string film = mediatest::MakeClip(folder_, "film.avi", 1.0, true, true);
    const MpegSettings mpeg{2, 0, 48000, 192, 5, 352, 288, 25.0};
    ASSERT_EQ(Run(film, 0, 1000, Target("f.mpg"), kFormatMpeg, &mpeg), 0);
    auto probe = Streams(Target("f.mpg"));
    EXPECT_EQ(probe["format.format_name"], "mpeg");
    std::set<std::string> codecs = {probe["streams.stream.0.codec_name"], probe["streams.stream.1.codec_name"]};
    EXPECT_EQ(codecs, (std::set<std::string>{"mpeg2video", "mp2"}));

    const MpaSettings mpa{2, 0, 32000, 128};
    ASSERT_EQ(Run(film, 0, 1000, Target("f.mp2"), kFormatMpa, &mpa), 0);
    probe = Streams(Target("f.mp2"));
    EXPECT_EQ(probe["streams.stream.0.codec_name"], "mp2");
    EXPECT_EQ(probe["streams.stream.0.sample_rate"], "32000");
    EXPECT_EQ(probe.count("streams.stream.1.codec_name"), 0u);
}

// ---- Timeline, callback, passes

TEST_F(MediaTranscoderTest, AVideoWithoutSoundGetsAnEmptyAudioGroup)
{
    struct Case {
        int streams;
        std::size_t audioClips;
    } cases[] = {{3, 1}, {1, 0}};
    for (const Case& c : cases) {
        TranscodeTimeline timeline;
        ASSERT_TRUE(timeline.CreateTimeline());
        const WmvSettings settings{kWmvDefaultProfile, 0, 0, 320, 240, 30.0, nullptr};
        BuildTranscodeTimeline(timeline, "/films/a.avi", kFormatWmv, c.streams, 1500, 4000, &settings);
        const transcode::Timeline& graph = timeline.Graph();
        ASSERT_TRUE(graph.video && graph.audio);
        ASSERT_EQ(graph.video->clips.size(), 1u);
        EXPECT_EQ(graph.audio->clips.size(), c.audioClips);
        const transcode::Clip& clip = graph.video->clips[0];
        EXPECT_EQ(clip.timelineStartUs, 0);
        EXPECT_EQ(clip.timelineStopUs, 2500000);
        EXPECT_EQ(clip.mediaStartUs, 1500000);
        EXPECT_EQ(clip.mediaStopUs, 4000000);
        EXPECT_EQ(graph.video->width, 320);
        EXPECT_EQ(graph.video->frameRate, 30.0);
    }
    // And the file still gets its sound stream, silent.
    const std::string silent = mediatest::MakeClip(folder_, "silent.avi", 0.5, true, false);
    ASSERT_EQ(Run(silent, 0, 400, Target("s.wmv"), kFormatWmv), 0);
    EXPECT_EQ(Streams(Target("s.wmv"))["streams.stream.1.codec_name"], "wmav2");
}

TEST_F(MediaTranscoderTest, ACallbackAnsweringZeroEndsWithMinusOneAfterItsFirstCall)
{
    const std::string film = mediatest::MakeClip(folder_, "film.avi", 1.0);
    for (std::uint32_t format : {kFormatWmv, kFormatWma, kFormatMpeg, kFormatMpa}) {
        Calls calls;
        calls.answer = 0;
        EXPECT_EQ(Run(film, 0, 1000, Target("stop"), format, nullptr, &calls), -1);
        EXPECT_EQ(calls.positions.size(), 1u);
    }
}

TEST_F(MediaTranscoderTest, TwoPassShowsThePositionRunTwice)
{
    const std::string film = mediatest::MakeClip(folder_, "film.avi", 0.8);
    const WmvSettings settings{kWmvDefaultProfile, kProfileLt640Lt480Ut30, 1, 160, 120, 25.0, nullptr};
    Calls calls;
    ASSERT_EQ(Run(film, 0, 800, Target("two.wmv"), kFormatWmv, &settings, &calls), 0);
    int restarts = 0;
    for (std::size_t i = 1; i < calls.positions.size(); ++i)
        restarts += calls.positions[i] < calls.positions[i - 1];
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(calls.positions.back(), 8000000);
}

// ---- QuickTime movies

class QuickTimeTest : public MediaTranscoderTest {
protected:
    std::string Movie(const std::string& name, bool video, bool sound)
    {
        std::vector<std::string> sources;
        std::vector<std::string> options;
        if (video) {
            sources.push_back("testsrc=size=64x48:rate=30:duration=3");
            options.insert(options.end(), {"-c:v", "mpeg4"});
        }
        if (sound) {
            sources.push_back("sine=duration=3:sample_rate=11025");
            options.insert(options.end(), {"-c:a", "pcm_u8", "-f", "mov"});
        } else {
            options.insert(options.end(), {"-f", "mov"});
        }
        return mediatest::MakeMedia(folder_, name, sources, options);
    }
};

TEST_F(QuickTimeTest, AMovieOf90FramesIn3SecondsBecomesA30FrameAviWith8BitSound)
{
    const std::string movie = Movie("clip.mov", true, true);
    EXPECT_EQ(ProbeQuickTimeStreams(movie.c_str()), 3);
    EXPECT_EQ(GetQuickTimeDurationMs(movie.c_str()), 3000u);
    Calls calls;
    const std::string avi = Target("clip.avi");
    ASSERT_EQ(ConvertQuickTimeToAvi(movie.c_str(), avi.c_str(), &calls, Record), 0);
    auto probe = mediatest::Probe(avi, "stream=codec_type,codec_name,codec_tag_string,r_frame_rate,nb_frames,"
                                       "bits_per_sample:format=format_name");
    EXPECT_EQ(probe["format.format_name"], "avi");
    EXPECT_EQ(probe["streams.stream.0.codec_type"], "video");
    EXPECT_EQ(probe["streams.stream.0.codec_tag_string"], "DIVX");
    // 300000 / 10000, as the stream header's rate over its scale.
    EXPECT_EQ(probe["streams.stream.0.r_frame_rate"], "30/1");
    EXPECT_EQ(probe["streams.stream.0.nb_frames"], "90");
    EXPECT_EQ(probe["streams.stream.1.codec_name"], "pcm_u8");
    EXPECT_EQ(calls.frames, 90);
    EXPECT_EQ(calls.lastFrameBytes, 64 * 3 * 48);
    // Sound first (counted in samples from 1), then the frames from 0.
    EXPECT_EQ(calls.positions.front(), 1);
    EXPECT_EQ(calls.totals.front(), 33075);
    EXPECT_EQ(calls.positions.back(), 89);
    EXPECT_EQ(calls.totals.back(), 90);
}

TEST_F(QuickTimeTest, AMovieWithSoundOnlyGivesAnEmptyVideoStream)
{
    const std::string movie = Movie("song.mov", false, true);
    EXPECT_EQ(ProbeQuickTimeStreams(movie.c_str()), 2);
    const std::string avi = Target("song.avi");
    ASSERT_EQ(ConvertQuickTimeToAvi(movie.c_str(), avi.c_str(), nullptr, nullptr), 0);
    auto probe = mediatest::Probe(avi, "stream=codec_type,nb_read_packets", {"-count_packets"});
    EXPECT_EQ(probe["streams.stream.0.codec_type"], "video");
    const std::string videoPackets = probe["streams.stream.0.nb_read_packets"];
    EXPECT_TRUE(videoPackets == "0" || videoPackets == "N/A") << videoPackets;
    EXPECT_NE(probe["streams.stream.1.nb_read_packets"], "0");
    EXPECT_EQ(probe["streams.stream.1.codec_type"], "audio");
}

// MOV in capitals goes through the AVI, made exclusively in the scratch folder and removed
// after; a movie called mp4 does not.
TEST_F(QuickTimeTest, OnlyQuickTimeNamesGoThroughAScratchAvi)
{
    const std::string movie = Movie("CLIP.MOV", true, true);
    std::filesystem::copy_file(movie, folder_.file("clip.mp4"));
    EXPECT_TRUE(IsQuickTimeFile(movie.c_str()));
    EXPECT_TRUE(IsQuickTimeFile("/a.b/film.qt"));
    EXPECT_FALSE(IsQuickTimeFile(folder_.file("clip.mp4").c_str()));
    EXPECT_FALSE(IsQuickTimeFile("/films.mov/clip"));

    const std::string scratch = folder_.file("scratch");
    ASSERT_EQ(mkdir(scratch.c_str(), 0700), 0);
    for (const char* source : {"CLIP.MOV", "clip.mp4"}) {
        std::vector<std::string> seen;
        Calls calls;
        calls.during = [&] {
            for (const auto& entry : std::filesystem::directory_iterator(scratch))
                seen.push_back(entry.path().filename().string());
        };
        const std::string path = folder_.file(source);
        const std::string target = Target(std::string(source) + ".wma");
        const TranscodeRequest named{path.c_str(), 0, 1000, target.c_str(), kFormatWma, nullptr};
        ASSERT_EQ(TranscodeMedia(&named, &calls, Record, scratch.c_str()), 0) << source;
        if (std::string(source) == "CLIP.MOV") {
            ASSERT_FALSE(seen.empty());
            EXPECT_EQ(seen.front().rfind("QTT", 0), 0u);
            EXPECT_EQ(std::filesystem::path(seen.front()).extension(), ".avi");
        } else {
            EXPECT_TRUE(seen.empty());
        }
        EXPECT_TRUE(std::filesystem::is_empty(scratch)) << source;
    }
}

// Without a scratch folder of the caller's, the AVI goes to a private folder of the call's own
// under the temporary folder, and both are gone afterwards.
TEST_F(QuickTimeTest, WithoutAScratchFolderTheAviGetsAPrivateFolder)
{
    const std::string movie = Movie("clip.qt", true, false);
    const std::filesystem::path temporary = std::getenv("TMPDIR");
    auto scratchFolders = [&] {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(temporary))
            if (entry.path().filename().string().rfind("QTT", 0) == 0)
                found.push_back(entry.path());
        return found;
    };
    bool privateFolderSeen = false;
    Calls calls;
    calls.during = [&] {
        for (const auto& folder : scratchFolders()) {
            struct stat info {};
            privateFolderSeen |= stat(folder.c_str(), &info) == 0 && (info.st_mode & 0777) == 0700 &&
                                 !std::filesystem::is_empty(folder);
        }
    };
    const std::string target = Target("clip.wmv");
    const TranscodeRequest request{movie.c_str(), 0, 1000, target.c_str(), kFormatWmv, nullptr};
    ASSERT_EQ(TranscodeMedia(&request, &calls, Record), 0);
    EXPECT_TRUE(privateFolderSeen);
    EXPECT_TRUE(scratchFolders().empty());
}

// A movie whose sample description claims a size out of bounds is refused before any buffer
// is sized; one that claims a smaller size than its frames gets frames of the claimed size.
TEST_F(QuickTimeTest, DeclaredFrameSizesAreCheckedBeforeBuffersAreSized)
{
    const std::string raw = mediatest::MakeMedia(folder_, "raw.mov", {"testsrc=size=64x48:rate=10:duration=0.5"},
                                                 {"-c:v", "rawvideo", "-pix_fmt", "rgb24", "-f", "mov"});
    std::string bytes = testsupport::ReadFile(raw);
    const std::size_t entry = bytes.find("raw ");
    ASSERT_NE(entry, std::string::npos);
    const std::size_t size = entry + 4 + 24;  // width and height of the visual sample entry
    ASSERT_EQ(static_cast<unsigned char>(bytes[size + 1]), 64);
    auto patched = [&](int width, int height, const std::string& name) {
        std::string copy = bytes;
        copy[size] = static_cast<char>(width >> 8);
        copy[size + 1] = static_cast<char>(width & 0xFF);
        copy[size + 2] = static_cast<char>(height >> 8);
        copy[size + 3] = static_cast<char>(height & 0xFF);
        std::ofstream(folder_.file(name), std::ios::binary) << copy;
        return folder_.file(name);
    };
    EXPECT_EQ(ConvertQuickTimeToAvi(patched(65535, 65535, "huge.mov").c_str(), Target("huge.avi").c_str(), nullptr,
                                    nullptr),
              -1);
    Calls calls;
    const int small = ConvertQuickTimeToAvi(patched(16, 12, "small.mov").c_str(), Target("small.avi").c_str(), &calls,
                                            Record);
    EXPECT_EQ(small, 0);
    EXPECT_EQ(calls.lastFrameBytes, 16 * 3 * 12);
}

} // namespace
