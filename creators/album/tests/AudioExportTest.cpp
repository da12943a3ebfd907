// Sound conversion for slide-show packages over sources that ffmpeg makes; the written files
// are read back with ffprobe and their level measured over windows of the decoded samples.
#include "creators/album/AudioExport.h"

#include "platform/transcode/tests/MediaFiles.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 8000;  // the level windows are measured on the sound resampled to this

class AudioExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static const bool have = mediatest::HaveFfmpeg();
        if (!have)
            GTEST_SKIP() << "ffmpeg is missing";
    }
    // A sine of that length as MP3 (the common case), made once per test.
    std::string Sine(double seconds)
    {
        return mediatest::MakeMedia(folder_, "sine" + std::to_string(int(seconds * 10)) + ".mp3",
                                    {"sine=frequency=440:sample_rate=44100:duration=" + std::to_string(seconds)},
                                    {"-ac", "2", "-c:a", "libmp3lame", "-b:a", "128k"});
    }
    // The mono samples of a file at kRate.
    std::vector<float> Samples(const std::string& path)
    {
        const std::string raw = folder_.file("decoded.raw");
        const testsupport::ToolAnswer answer = testsupport::RunToolAnswer(
            {"ffmpeg", "-loglevel", "error", "-y", "-i", path, "-ac", "1", "-ar", std::to_string(kRate), "-f", "f32le",
             raw});
        EXPECT_EQ(answer.status, 0) << answer.output;
        const std::string bytes = testsupport::ReadFile(raw);
        std::vector<float> samples(bytes.size() / sizeof(float));
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
        return samples;
    }
    static double Rms(const std::vector<float>& samples, double from, double to)
    {
        const std::size_t first = std::size_t(from * kRate), last = std::min(samples.size(), std::size_t(to * kRate));
        double sum = 0;
        for (std::size_t i = first; i < last; ++i)
            sum += double(samples[i]) * samples[i];
        return last > first ? std::sqrt(sum / double(last - first)) : 0;
    }
    static void ExpectFormat(const std::string& path)
    {
        auto values = mediatest::Probe(path, "stream=codec_name,channels,sample_rate");
        EXPECT_EQ(values["streams.stream.0.codec_name"], "wmav2");
        EXPECT_EQ(values["streams.stream.0.channels"], "2");
        EXPECT_EQ(values["streams.stream.0.sample_rate"], "22050");
    }
    static double Duration(const std::string& path)
    {
        return mediatest::Seconds(mediatest::Probe(path, "format=duration")["format.duration"]);
    }
    testsupport::TempDir folder_{"lumvex-audio"};
};

TEST_F(AudioExportTest, DurationOfSoundAndRefusalOfFilesWithout)
{
    std::uint32_t ms = 0;
    ASSERT_EQ(AudioTimeline::GetDuration(Sine(3).c_str(), &ms), 0);
    EXPECT_NEAR(ms, 3000, 60);
    const std::string silentVideo = mediatest::MakeClip(folder_, "silent.avi", 1, true, false);
    const std::string picture =
        mediatest::MakeMedia(folder_, "picture.png", {"testsrc=size=32x32:duration=0.04"}, {"-frames:v", "1"});
    for (const std::string& path : {silentVideo, picture, folder_.file("missing.mp3")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(AudioTimeline::GetDuration(path.c_str(), &ms), -1);
        EXPECT_EQ(ConvertAudio(path.c_str(), folder_.file("out.wma").c_str(), 4000, false, true, nullptr, nullptr), -1);
    }
}

// Level windows: (from, to, level relative to the source's, tolerance).
struct Window {
    double from, to, level, tolerance;
};
struct LengthCase {
    const char* name;
    double sourceSeconds;
    std::int32_t limit;
    bool keepWhole, fade;
    double seconds;
    std::vector<Window> windows;
};

TEST_F(AudioExportTest, CutsFadesAndPadsByTheTimeline)
{
    const LengthCase cases[] = {
        // Cut to 4 s and faded: doubled until 1.2 s, then falling linearly to silence at 5 s.
        {"cut and faded", 10, 4000, false, true, 5,
         {{0.2, 1.1, 2.0, 0.15}, {3.0, 3.2, 1.0, 0.15}, {4.85, 5.0, 0.0, 0.12}}},
        // A span of 3 s fades from 2.25 s, three quarters of it.
        {"short cut", 10, 2000, false, true, 3, {{1.8, 2.2, 2.0, 0.15}, {2.55, 2.7, 0.95, 0.15}}},
        // Not cut: no fade, the level kept and a second of silence added.
        {"under the limit", 10, 20000, false, true, 11, {{8.0, 9.5, 1.0, 0.1}, {10.2, 10.9, 0.0, 0.05}}},
        {"kept whole", 10, 4000, true, true, 11, {{6.0, 9.5, 1.0, 0.1}}},
        {"cut without fade", 10, 4000, false, false, 5, {{3.0, 3.9, 1.0, 0.1}, {4.2, 4.9, 1.0, 0.1}}},
    };
    const std::string source = Sine(10);
    const double sourceLevel = Rms(Samples(source), 1, 9);
    ASSERT_GT(sourceLevel, 0.01);
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = folder_.file("out.wma");
        ASSERT_EQ(ConvertAudio(source.c_str(), target.c_str(), c.limit, c.keepWhole, c.fade, nullptr, nullptr), 0);
        ExpectFormat(target);
        EXPECT_NEAR(Duration(target), c.seconds, 0.15);
        const std::vector<float> samples = Samples(target);
        for (const Window& w : c.windows)
            EXPECT_NEAR(Rms(samples, w.from, w.to) / sourceLevel, w.level, w.tolerance) << w.from << ".." << w.to;
    }
}

struct Calls {
    std::vector<std::pair<std::int64_t, std::int64_t>> seen;
    int cancelAfter = -1;
};

int Record(void* context, std::int64_t position, std::int64_t duration)
{
    auto* calls = static_cast<Calls*>(context);
    calls->seen.emplace_back(position, duration);
    return calls->cancelAfter < 0 || int(calls->seen.size()) <= calls->cancelAfter;
}

TEST_F(AudioExportTest, ProgressEndsAtTheDurationAndACancelLeavesNoFile)
{
    const std::string source = Sine(6);
    const std::string target = folder_.file("out.wma");
    Calls done;
    ASSERT_EQ(ConvertAudio(source.c_str(), target.c_str(), -1, false, false, &done, Record), 0);
    ASSERT_FALSE(done.seen.empty());
    EXPECT_EQ(done.seen.back().first, done.seen.back().second);
    EXPECT_NEAR(double(done.seen.back().second) / 1e7, 7.0, 0.1);

    const int interval = AudioTimeline::progressIntervalMs;
    AudioTimeline::progressIntervalMs = 0;
    Calls cancelled;
    cancelled.cancelAfter = 2;
    EXPECT_EQ(ConvertAudio(source.c_str(), target.c_str(), -1, false, false, &cancelled, Record), -1);
    AudioTimeline::progressIntervalMs = interval;
    EXPECT_EQ(cancelled.seen.size(), 3u);
    EXPECT_LT(cancelled.seen.back().first, cancelled.seen.back().second);
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(AudioExportTest, BuildingStepsNeedTheirPredecessors)
{
    AudioTimeline timeline;
    EXPECT_EQ(timeline.AddTrack(), -1);
    EXPECT_EQ(timeline.RenderToWma(folder_.file("x.wma").c_str(), nullptr, nullptr), -1);
    ASSERT_EQ(timeline.CreateTimeline(), 0);
    EXPECT_EQ(timeline.AddSource("a.mp3", 0, 1, 0, 1), -1);
    EXPECT_EQ(timeline.AddVolumeEnvelope(true, 100, 0, 1), -1);
    ASSERT_EQ(timeline.AddTrack(), 0);
    EXPECT_EQ(timeline.AddSource("a.mp3", 0, 1, 0, 1), 0);
    timeline.Release();
}

} // namespace
