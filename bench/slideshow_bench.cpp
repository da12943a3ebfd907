// The slide show's transition frames between two 1920 x 1080 pictures - fade, pixelate and
// clockwise wipe, the 10 frames of a change at progress 1/11 .. 10/11 - beside ffmpeg's xfade
// filter (fade, pixelize, radial) making the frames of the same change from the same pictures.
//
//     cmake --build build/bench --target slideshow_bench
//     build/bench/bin/slideshow_bench [-r rounds]      (5 rounds by default)
//
// ffmpeg is one process per change: its time counts starting up and reading the pictures, so a
// run that reads them and puts the first one out unchanged (no xfade) is measured too and taken
// off. It makes 11 frames (the
// first at progress 0), counted per frame. `LUMVEX_BENCH_FFMPEG` names another ffmpeg.

#include "BenchTools.h"
#include "slideshow/Transitions.h"

#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFrames = 10;

// A picture with detail everywhere.
QImage Pattern(int seed)
{
    QImage image(kWidth, kHeight, kSurfaceFormat);
    for (int y = 0; y < kHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x)
            line[x] = qRgb((x * 7 + seed * 50) & 255, (y * 5 + seed * 90) & 255, ((x ^ y) + seed * 31) & 255);
    }
    return image;
}

// The picture as one raw planar frame (G, B, R planes), the layout xfade works in.
void WritePlanar(const QImage& image, const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    for (int plane = 0; plane < 3; ++plane)
        for (int y = 0; y < kHeight; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < kWidth; ++x) {
                const QRgb c = line[x];
                out.put(char(plane == 0 ? qGreen(c) : plane == 1 ? qBlue(c) : qRed(c)));
            }
        }
}

std::vector<std::string> Ffmpeg(const std::string& from, const std::string& to, const char* transition)
{
    const std::string ffmpeg = benchtools::Tool("LUMVEX_BENCH_FFMPEG", "ffmpeg");
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    std::vector<std::string> command = {ffmpeg, "-loglevel", "error", "-nostdin"};
    for (const std::string& input : {from, to})
        for (const char* a : {"-f", "rawvideo", "-pix_fmt", "gbrp", "-video_size", size.c_str(), "-framerate", "11",
                              "-stream_loop", "10", "-i", input.c_str()})
            command.push_back(a);
    if (transition) {
        command.insert(command.end(), {"-filter_complex", std::string("[0][1]xfade=transition=") + transition +
                                                              ":duration=1:offset=0,format=gbrp"});
    } else {
        // Both pictures read and one stream of frames put out, as with xfade, without the change.
        command.insert(command.end(), {"-filter_complex", "[1]nullsink;[0]format=gbrp"});
    }
    command.insert(command.end(), {"-f", "null", "-"});
    return command;
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    int rounds = 5;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "-r")
            rounds = std::max(1, std::atoi(argv[++i]));
    benchtools::PrintMachine();

    const QImage from = Pattern(1);
    const QImage to = Pattern(2);
    char folderTemplate[] = "/tmp/lumvex-slideshow-bench-XXXXXX";
    const char* folder = mkdtemp(folderTemplate);
    if (!folder) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const std::string fromRaw = std::string(folder) + "/from.gbrp";
    const std::string toRaw = std::string(folder) + "/to.gbrp";
    WritePlanar(from, fromRaw);
    WritePlanar(to, toRaw);

    struct Way {
        const char* name;
        int index;
        const char* xfade;
    } ways[] = {{"fade", kTransitionFade, "fade"},
                {"pixelate", kTransitionPixelate, "pixelize"},
                {"clockwise wipe", kTransitionClockwiseWipe, "radial"}};

    std::vector<double> reading;
    std::vector<std::vector<double>> ours(std::size(ways)), theirs(std::size(ways));
    std::vector<QImage> frames(kFrames);
    bool ok = true;
    for (int round = 0; round < rounds; ++round) {
        double start = benchtools::Now();
        ok = benchtools::Run(Ffmpeg(fromRaw, toRaw, nullptr)) && ok;
        reading.push_back(benchtools::Now() - start);
        for (std::size_t w = 0; w < std::size(ways); ++w) {
            start = benchtools::Now();
            for (int i = 0; i < kFrames; ++i)
                RenderTransition(ways[w].index, from, to, double(i + 1) / (kFrames + 1), &frames[std::size_t(i)]);
            ours[w].push_back((benchtools::Now() - start) / kFrames);
            start = benchtools::Now();
            ok = benchtools::Run(Ffmpeg(fromRaw, toRaw, ways[w].xfade)) && ok;
            theirs[w].push_back(benchtools::Now() - start);
        }
    }
    std::remove(fromRaw.c_str());
    std::remove(toRaw.c_str());
    rmdir(folder);
    if (!ok) {
        std::fprintf(stderr, "ffmpeg failed\n");
        return 1;
    }
    const double readingMedian = benchtools::Median(reading);
    std::printf("%d x %d, %d frames per change, median of %d rounds; ffmpeg's reading alone %.1f ms\n", kWidth,
                kHeight, kFrames, rounds, readingMedian * 1000);
    for (std::size_t w = 0; w < std::size(ways); ++w) {
        const double our = benchtools::Median(ours[w]);
        const double their = std::max(0.0, benchtools::Median(theirs[w]) - readingMedian) / (kFrames + 1);
        std::printf("%-16s ours %7.2f ms/frame   ffmpeg xfade %-9s %7.2f ms/frame   ffmpeg/ours %.2f\n",
                    ways[w].name, our * 1000, ways[w].xfade, their * 1000, our > 0 ? their / our : 0.0);
    }
    return 0;
}
