// The transcoding layer over tiny clips that ffmpeg makes; the written files are read back
// with ffprobe.
#include "platform/transcode/Transcode.h"
#include "platform/transcode/tests/MediaFiles.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace transcode;

namespace {

class TranscodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveTools())
            GTEST_SKIP() << "ffmpeg is missing";
    }
    static bool HaveTools()
    {
        static const bool have = mediatest::HaveFfmpeg();
        return have;
    }
    static Timeline Cut(const std::string& source, std::int64_t startUs, std::int64_t stopUs, bool video, bool audio)
    {
        const Clip clip{source, 0, stopUs - startUs, startUs, stopUs};
        Timeline timeline;
        if (video) {
            timeline.video.emplace();
            timeline.video->clips.push_back(clip);
            timeline.video->width = 320;
            timeline.video->height = 240;
            timeline.video->frameRate = 25;
        }
        timeline.audio.emplace();
        if (audio)
            timeline.audio->clips.push_back(clip);
        return timeline;
    }
    EncodeJob AsfJob(const std::string& name, int width, int height, int rate)
    {
        EncodeJob job;
        job.target = folder_.file(name);
        job.container = "asf";
        job.video = VideoEncoding{"wmv2", 0, width, height, rate, 1, 300000, 0};
        job.audio = AudioEncoding{"wmav2", 64000, 44100, 2};
        return job;
    }
    testsupport::TempDir folder_{"lumvex-transcode"};
};

TEST_F(TranscodeTest, ProbeTellsStreamsSizeAndLength)
{
    struct Case {
        bool video, sound;
    } cases[] = {{true, true}, {true, false}, {false, true}};
    int n = 0;
    for (const Case& c : cases) {
        const std::string clip = mediatest::MakeClip(folder_, "p" + std::to_string(n++) + ".avi", 1.0, c.video, c.sound);
        MediaInfo info;
        ASSERT_TRUE(ProbeMedia(clip, &info));
        EXPECT_EQ(info.hasVideo, c.video);
        EXPECT_EQ(info.hasAudio, c.sound);
        EXPECT_NEAR(info.durationUs, 1000000, 60000);
        if (c.video) {
            EXPECT_EQ(info.width, 160);
            EXPECT_EQ(info.height, 120);
        }
    }
    std::ofstream(folder_.file("text.avi")) << "not a film";
    MediaInfo info;
    EXPECT_FALSE(ProbeMedia(folder_.file("text.avi"), &info));
    EXPECT_FALSE(ProbeMedia(folder_.file("missing.avi"), &info));
}

// A range of the source, scaled and re-timed, with progress that ends at the total.
TEST_F(TranscodeTest, CutsARangeIntoAsfAtTheRequestedSizeAndRate)
{
    const std::string clip = mediatest::MakeClip(folder_, "clip.avi", 2.0);
    EncodeJob job = AsfJob("out.wmv", 176, 144, 15);
    job.tags = {{"Title", "Harbour"}, {"WM/AlbumTitle", "Summer"}};
    std::vector<Progress> seen;
    job.passFrames = true;
    job.progress = [&](const Progress& p) {
        seen.push_back(p);
        seen.back().frame = nullptr;
        return true;
    };
    ASSERT_EQ(Encode(Cut(clip, 500000, 1500000, true, true), job), kEncodeOk);
    auto probe = mediatest::Probe(job.target, "stream=codec_name,width,height,r_frame_rate:format=format_name,duration:"
                                              "format_tags");
    EXPECT_EQ(probe["format.format_name"], "asf");
    EXPECT_EQ(probe["streams.stream.0.codec_name"], "wmv2");
    EXPECT_EQ(probe["streams.stream.0.width"], "176");
    EXPECT_EQ(probe["streams.stream.0.height"], "144");
    EXPECT_EQ(probe["streams.stream.0.r_frame_rate"], "15/1");
    EXPECT_EQ(probe["streams.stream.1.codec_name"], "wmav2");
    EXPECT_NEAR(mediatest::Seconds(probe["format.duration"]), 1.0, 0.15);
    EXPECT_EQ(probe["format.tags.Title"], "Harbour");
    EXPECT_EQ(probe["format.tags.album"], "Summer");

    ASSERT_GE(seen.size(), 3u);
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_GE(seen[i].position, seen[i - 1].position);
    EXPECT_EQ(seen.back().position, 10000000);
    EXPECT_EQ(seen.back().total, 10000000);
    EXPECT_EQ(seen[seen.size() - 2].frameBytes, ((176 * 3 + 3) & ~3) * 144);
    EXPECT_EQ(seen[seen.size() - 2].frameWidth, 176);
}

// The frame handed over is the picture itself, bottom-up: testsrc's top rows are white-ish
// bars, so the last row of the buffer is the picture's first.
TEST_F(TranscodeTest, TheLatestFrameIsABottomUpPicture)
{
    const std::string clip = mediatest::MakeMedia(folder_, "red.avi", {"color=c=red:size=64x48:rate=10:d=0.5"},
                                                  {"-c:v", "mpeg4", "-q:v", "2"});
    EncodeJob job = AsfJob("red.wmv", 64, 48, 10);
    job.audio.reset();
    job.passFrames = true;
    std::vector<std::uint8_t> last;
    job.progress = [&](const Progress& p) {
        if (p.frame)
            last.assign(p.frame, p.frame + p.frameBytes);
        return true;
    };
    Timeline timeline = Cut(clip, 0, 500000, true, false);
    timeline.audio.reset();
    ASSERT_EQ(Encode(timeline, job), kEncodeOk);
    ASSERT_EQ(last.size(), 64u * 3 * 48);
    // Blue, green, red in each pixel.
    EXPECT_LT(last[0], 40);
    EXPECT_LT(last[1], 40);
    EXPECT_GT(last[2], 200);
}

TEST_F(TranscodeTest, AFalseProgressStopsAfterItsFirstCall)
{
    const std::string clip = mediatest::MakeClip(folder_, "clip.avi", 1.0);
    EncodeJob job = AsfJob("stop.wmv", 160, 120, 25);
    int calls = 0;
    job.progress = [&](const Progress&) {
        ++calls;
        return false;
    };
    EXPECT_EQ(Encode(Cut(clip, 0, 1000000, true, true), job), kEncodeStopped);
    EXPECT_EQ(calls, 1);
}

TEST_F(TranscodeTest, TwoPassesRunThePositionTwice)
{
    const std::string clip = mediatest::MakeClip(folder_, "clip.avi", 1.0, true, false);
    EncodeJob job = AsfJob("two.wmv", 160, 120, 25);
    job.twoPass = true;
    std::vector<std::int64_t> positions;
    job.progress = [&](const Progress& p) {
        positions.push_back(p.position);
        return true;
    };
    ASSERT_EQ(Encode(Cut(clip, 0, 1000000, true, false), job), kEncodeOk);
    int restarts = 0;
    for (std::size_t i = 1; i < positions.size(); ++i)
        restarts += positions[i] < positions[i - 1];
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(positions.back(), 10000000);
    auto probe = mediatest::Probe(job.target, "stream=codec_name");
    EXPECT_EQ(probe["streams.stream.0.codec_name"], "wmv2");
    EXPECT_EQ(probe["streams.stream.1.codec_name"], "wmav2");  // the empty audio group: silence
}

// Groups a job does not fit are refused before anything is written.
TEST_F(TranscodeTest, RefusesJobsTheTimelineCannotFeed)
{
    const std::string clip = mediatest::MakeClip(folder_, "clip.avi", 1.0);
    EncodeJob job = AsfJob("never.wmv", 160, 120, 25);
    Timeline audioOnly = Cut(clip, 0, 1000000, false, true);
    EXPECT_EQ(Encode(audioOnly, job), kEncodeFailed);
    Timeline twoClips = Cut(clip, 0, 500000, true, true);
    twoClips.video->clips.push_back(twoClips.video->clips.front());
    EXPECT_EQ(Encode(twoClips, job), kEncodeFailed);
    EXPECT_EQ(Encode(Cut(clip, 0, 0, true, true), job), kEncodeFailed);
    job.video->codec = "no-such-encoder";
    EXPECT_EQ(Encode(Cut(clip, 0, 500000, true, true), job), kEncodeFailed);
    EXPECT_FALSE(std::ifstream(job.target).good());
}

} // namespace

namespace {

// Jumps hold from their time on; a linear point is reached by a ramp from the point before it.
TEST(TranscodeVolume, EnvelopeJumpsAndRamps)
{
    const std::vector<VolumePoint> fade = {{0, 2.0, false}, {1000000, 2.0, false}, {5000000, 0.0, true},
                                           {6000000, 0.0, false}};
    const std::pair<std::int64_t, double> cases[] = {
        {0, 2.0}, {999999, 2.0}, {1000000, 2.0}, {3000000, 1.0}, {4900000, 0.05}, {5000000, 0.0}, {7000000, 0.0},
    };
    for (const auto& [time, gain] : cases)
        EXPECT_NEAR(VolumeAt(fade, time), gain, 1e-9) << time;
    EXPECT_EQ(VolumeAt({}, 123), 1.0) << "no envelope leaves the level";
    EXPECT_EQ(VolumeAt({{500, 0.5, true}}, 100), 1.0) << "before the first point";
}

} // namespace
