// The media transcoder beside the ffmpeg command line: a 60-second 1280 × 720 H.264 clip with
// AAC sound converted to "wmv" (profile 13839 at 640 × 480, 30 frames a second) and to "mpeg"
// (640 × 480), and by ffmpeg with the same encoders, sizes, rates and bit rates. They take
// turns, round by round; the medians of the wall times and their ratios are printed with the
// load average, and our resident size at each quarter of the clip (flat when nothing of the
// stream is kept). The clip is made once in the build tree; the outputs are deleted.
//
//     transcode_bench [rounds]

#include "BenchTools.h"

#include "discs/media/MediaTranscoder.h"
#include "discs/media/WindowsMediaProfiles.h"
#include "platform/base/LargeBlock.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kSeconds = 60;

bool MakeClip(const std::string& path)
{
    if (std::filesystem::exists(path))
        return true;
    const std::string length = std::to_string(kSeconds);
    return benchtools::Run({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                            "testsrc2=size=1280x720:rate=30:duration=" + length, "-f", "lavfi", "-i",
                            "sine=frequency=440:sample_rate=44100:duration=" + length, "-ac", "2", "-c:v", "libx264",
                            "-preset", "medium", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "128k", path + ".part.mp4"}) &&
           (std::filesystem::rename(path + ".part.mp4", path), true);
}

// The wizard's callback does no more than this: it looks at the position and goes on.
struct Watch {
    std::int64_t total = 0;
    int quarter = 0;
    long rss[4] = {};
};

int Progress(void* context, std::int64_t position, std::int64_t total, const BITMAPINFOHEADER*, const void*, std::int32_t)
{
    auto* watch = static_cast<Watch*>(context);
    if (total > 0 && watch->quarter < 4 && position * 4 >= total * (watch->quarter + 1))
        watch->rss[watch->quarter++] = benchtools::StatusKb("VmRSS");
    return 1;
}

double Ours(const std::string& clip, const std::string& target, std::uint32_t format, const void* settings,
            Watch* watch)
{
    const TranscodeRequest request{clip.c_str(), 0, kSeconds * 1000, target.c_str(), format, settings};
    const double start = benchtools::Now();
    if (TranscodeMedia(&request, watch, Progress) != 0)
        return -1;
    return benchtools::Now() - start;
}

double Reference(const std::vector<std::string>& arguments)
{
    const double start = benchtools::Now();
    return benchtools::Run(arguments) ? benchtools::Now() - start : -1;
}

} // namespace

int main(int argc, char** argv)
{
    KeepHeapTop();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string folder = LUMVEX_BENCH_TRANSCODE_FOLDER;
    std::filesystem::create_directories(folder);
    const std::string clip = folder + "/clip-720p-60s.mp4";
    if (!MakeClip(clip)) {
        std::fprintf(stderr, "transcode_bench: cannot make the clip with ffmpeg\n");
        return 1;
    }
    const WmvSettings wmv{kWmvDefaultProfile, kProfileLt640Lt480Ut30, 0, 640, 480, 30.0, nullptr};
    const MpegSettings mpeg{2, 0, 44100, 192, 5, 640, 480, 30.0};
    const std::string out = folder + "/out";
    const std::vector<std::string> ffmpegWmv = {
        "ffmpeg", "-loglevel", "error", "-y", "-i", clip, "-s", "640x480", "-r", "30", "-c:v", "wmv2", "-b:v",
        "1500000", "-g", "150", "-c:a", "wmav2", "-b:a", "128040", "-ar", "44100", "-ac", "2", "-f", "asf",
        out + "-ref.wmv"};
    const std::vector<std::string> ffmpegMpeg = {
        "ffmpeg", "-loglevel", "error", "-y", "-i", clip, "-s", "640x480", "-r", "30", "-c:v", "mpeg2video",
        "-c:a", "mp2", "-b:a", "192k", "-ar", "44100", "-ac", "2", "-f", "mpeg", out + "-ref.mpg"};

    benchtools::PrintMachine();
    std::vector<double> oursWmv, refWmv, oursMpeg, refMpeg;
    Watch lastWmv, lastMpeg;
    for (int r = 0; r < rounds; ++r) {
        Watch w, m;
        oursWmv.push_back(Ours(clip, out + ".wmv", kFormatWmv, &wmv, &w));
        refWmv.push_back(Reference(ffmpegWmv));
        oursMpeg.push_back(Ours(clip, out + ".mpg", kFormatMpeg, &mpeg, &m));
        refMpeg.push_back(Reference(ffmpegMpeg));
        lastWmv = w;
        lastMpeg = m;
        std::printf("round %d: wmv %.2f s (ffmpeg %.2f s), mpeg %.2f s (ffmpeg %.2f s)\n", r + 1, oursWmv.back(),
                    refWmv.back(), oursMpeg.back(), refMpeg.back());
    }
    const double mw = benchtools::Median(oursWmv), rw = benchtools::Median(refWmv);
    const double mm = benchtools::Median(oursMpeg), rm = benchtools::Median(refMpeg);
    std::printf("wmv  (13839, 640x480, 30 fps): ours %.2f s, ffmpeg %.2f s, ratio %.3f\n", mw, rw, mw / rw);
    std::printf("mpeg (640x480, 30 fps):        ours %.2f s, ffmpeg %.2f s, ratio %.3f\n", mm, rm, mm / rm);
    std::printf("resident kB at each quarter, wmv: %ld %ld %ld %ld; mpeg: %ld %ld %ld %ld\n", lastWmv.rss[0],
                lastWmv.rss[1], lastWmv.rss[2], lastWmv.rss[3], lastMpeg.rss[0], lastMpeg.rss[1], lastMpeg.rss[2],
                lastMpeg.rss[3]);
    benchtools::PrintMachine();
    for (const char* name : {".wmv", ".mpg", "-ref.wmv", "-ref.mpg"})
        std::filesystem::remove(out + name);
    return 0;
}
