// The photo editor's pencil: a 200-segment stroke of width 20 at opacity 50 on a 6000 x 4000
// 24-bit picture, from the button going down to the committed picture. Beside it, in the same
// rounds, ImageMagick drawing the same points as a polyline of stroke width 20 (reading the
// picture from a PPM file and discarding the result). Targets: at most 2 x ImageMagick's time,
// and a peak memory of the stroke of at most 3 x the picture's size.
//
//     cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMVEX_BENCH=ON
//     cmake --build build/release --target editor_strokes_bench
//     build/release/bin/editor_strokes_bench [segments] [width] [height] [rounds]

#include "BenchPictures.h"
#include "BenchToolHost.h"
#include "BenchTools.h"
#include "platform/base/Random.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace benchtools;

struct Point {
    int x;
    int y;
};

// A wandering stroke across the picture, the same in every round.
std::vector<Point> StrokePoints(int segments, int width, int height)
{
    CrtRandom random(7);
    std::vector<Point> points;
    int x = width / 8, y = height / 2;
    for (int i = 0; i <= segments; ++i) {
        points.push_back({x, y});
        x = std::clamp(x + width / (segments + 2) + random.rand() % 41 - 20, 0, width - 1);
        y = std::clamp(y + random.rand() % 201 - 100, 0, height - 1);
    }
    return points;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    MapLargeBlocks();
    const int segments = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int width = argc > 2 ? std::max(64, std::atoi(argv[2])) : 6000;
    const int height = argc > 3 ? std::max(64, std::atoi(argv[3])) : 4000;
    const int rounds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;
    PrintMachine();
    BenchToolHost host;
    host.picture = Photo(width, height);
    host.settings.LineWidth = 20;
    host.settings.Opacity = 50;
    const double pictureKb = static_cast<double>(host.picture->GetImageSize()) / 1024;
    const std::vector<Point> points = StrokePoints(segments, width, height);
    const std::filesystem::path ppm =
        std::filesystem::temp_directory_path() / ("editor_strokes_bench." + std::to_string(getpid()) + ".ppm");
    if (!WritePpm(*host.picture, ppm.string())) {
        std::fprintf(stderr, "cannot write %s\n", ppm.c_str());
        return 2;
    }
    std::string polyline = "polyline";
    for (const Point& p : points)
        polyline += " " + std::to_string(p.x) + "," + std::to_string(p.y);
    const std::string convert = Tool("LUMVEX_BENCH_CONVERT", "convert");

    std::vector<double> ours, tools;
    long peakKb = 0;
    for (int round = 0; round < rounds; ++round) {
        auto tool = CreateDrawingTool(kToolPencil, host);
        PeakMemory peak;
        peak.Start();
        const double start = Now();
        tool->OnButtonDown(points[0].x, points[0].y, kToolLButton);
        for (std::size_t i = 1; i < points.size(); ++i)
            tool->OnMouseMove(points[i].x, points[i].y, kToolLButton);
        tool->OnButtonUp(points.back().x, points.back().y, kToolLButton);
        ours.push_back(Now() - start);
        peakKb = std::max(peakKb, peak.RiseKb());
        const double toolStart = Now();
        const bool ok = Run({convert, ppm.string(), "-fill", "none", "-stroke", "red", "-strokewidth", "20", "-draw",
                             polyline, "null:"});
        tools.push_back(ok ? Now() - toolStart : -1);
    }
    std::filesystem::remove(ppm);
    const double ratio = Median(ours) / Median(tools);
    // The picture itself is held before the stroke starts: the peak counts it once more.
    const double memory = (peakKb + pictureKb) / pictureKb;
    std::printf("%d segments, width 20, opacity 50, on %d x %d x 24, %d rounds (medians)\n", segments, width, height,
                rounds);
    std::printf("  pencil:      %8.3f s  (%.2f x ImageMagick, target 2)\n", Median(ours), ratio);
    std::printf("  ImageMagick: %8.3f s\n", Median(tools));
    std::printf("  peak:        %.2f x the picture (target 3)\n", memory);
    return ratio <= 2 && memory <= 3 ? 0 : 1;
}
