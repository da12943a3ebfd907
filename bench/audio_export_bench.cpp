// The album's sound conversion beside the ffmpeg command line: a 10-minute 44.1 kHz MP3 cut to
// 300,000 ms with the fade-out and written as WMA (22,050 Hz stereo, 24,000 bit/s), and by ffmpeg
// with atrim and afade to the same length, rate and encoder. They take turns, round by round; the
// medians of the wall times and their ratio are printed with the load average, and our resident
// size at each quarter of the conversion (flat when nothing of the sound is kept). The source is
// made once in the build tree; the outputs are deleted.
//
//     audio_export_bench [rounds]

#include "BenchTools.h"

#include "creators/album/AudioExport.h"
#include "platform/base/LargeBlock.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kSourceSeconds = 600;
constexpr int kLimitMs = 300000;

bool MakeSource(const std::string& path)
{
    if (std::filesystem::exists(path))
        return true;
    return benchtools::Run({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                            "sine=frequency=440:sample_rate=44100:duration=" + std::to_string(kSourceSeconds),
                            "-ac", "2", "-c:a", "libmp3lame", "-b:a", "192k", path + ".part.mp3"}) &&
           (std::filesystem::rename(path + ".part.mp3", path), true);
}

struct Watch {
    int quarter = 0;
    long rss[4] = {};
};

int Progress(void* context, std::int64_t position, std::int64_t total)
{
    auto* watch = static_cast<Watch*>(context);
    while (total > 0 && watch->quarter < 4 && position * 4 >= total * (watch->quarter + 1))
        watch->rss[watch->quarter++] = benchtools::StatusKb("VmRSS");
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    KeepHeapTop();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string folder = LUMVEX_BENCH_AUDIO_FOLDER;
    std::filesystem::create_directories(folder);
    const std::string source = folder + "/sine-10min.mp3";
    if (!MakeSource(source)) {
        std::fprintf(stderr, "audio_export_bench: cannot make the source with ffmpeg\n");
        return 1;
    }
    const std::string ours = folder + "/out.wma", reference = folder + "/out-ref.wma";
    // The same sound as ours: the length and one second more, silent at its end after a fall
    // that starts 3.8 s before it.
    const double span = kLimitMs / 1000.0 + 1.0;
    const std::vector<std::string> ffmpeg = {
        "ffmpeg", "-loglevel", "error", "-y", "-i", source, "-af",
        "atrim=end=" + std::to_string(span) + ",afade=t=out:st=" + std::to_string(span - 3.8) + ":d=3.8",
        "-c:a", "wmav2", "-ar", "22050", "-ac", "2", "-b:a", "24k", "-f", "asf", reference};

    benchtools::PrintMachine();
    std::vector<double> ourTimes, toolTimes;
    Watch last;
    for (int r = 0; r < rounds; ++r) {
        Watch watch;
        double start = benchtools::Now();
        if (ConvertAudio(source.c_str(), ours.c_str(), kLimitMs, false, true, &watch, Progress) != 0) {
            std::fprintf(stderr, "audio_export_bench: our conversion failed\n");
            return 1;
        }
        ourTimes.push_back(benchtools::Now() - start);
        start = benchtools::Now();
        if (!benchtools::Run(ffmpeg)) {
            std::fprintf(stderr, "audio_export_bench: ffmpeg failed\n");
            return 1;
        }
        toolTimes.push_back(benchtools::Now() - start);
        last = watch;
        std::printf("round %d: ours %.2f s, ffmpeg %.2f s\n", r + 1, ourTimes.back(), toolTimes.back());
    }
    const double o = benchtools::Median(ourTimes), t = benchtools::Median(toolTimes);
    std::printf("10-minute MP3 cut to 300 s with fade: ours %.2f s, ffmpeg %.2f s, ratio %.3f (aim: at most 1.3)\n", o,
                t, o / t);
    std::printf("resident kB at each quarter: %ld %ld %ld %ld; peak %ld\n", last.rss[0], last.rss[1], last.rss[2],
                last.rss[3], benchtools::StatusKb("VmHWM"));
    benchtools::PrintMachine();
    std::filesystem::remove(ours);
    std::filesystem::remove(reference);
    return 0;
}
