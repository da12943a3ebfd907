// The photo editor's fill tool: a flood fill with threshold 32 from the centre of a 6000 x 4000
// photograph-like picture, from the click to the committed picture. Beside it, in the same
// rounds, ImageMagick's flood fill of the same picture with a fuzz of 12.5 % (32 of 256) from the
// same point (reading the picture from a PPM file and discarding the result). Target: at most
// 2 x ImageMagick's time.
//
//     cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMVEX_BENCH=ON
//     cmake --build build/release --target editor_fill_bench
//     build/release/bin/editor_fill_bench [width] [height] [rounds]

#include "BenchPictures.h"
#include "BenchToolHost.h"
#include "BenchTools.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

using namespace benchtools;

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int width = argc > 1 ? std::max(64, std::atoi(argv[1])) : 6000;
    const int height = argc > 2 ? std::max(64, std::atoi(argv[2])) : 4000;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    PrintMachine();
    Dib* photo = Photo(width, height);
    const std::filesystem::path ppm =
        std::filesystem::temp_directory_path() / ("editor_fill_bench." + std::to_string(getpid()) + ".ppm");
    if (!WritePpm(*photo, ppm.string())) {
        std::fprintf(stderr, "cannot write %s\n", ppm.c_str());
        return 2;
    }
    const int x = width / 2, y = height / 2;
    const std::string convert = Tool("LUMVEX_BENCH_CONVERT", "convert");
    std::vector<double> ours, tools;
    for (int round = 0; round < rounds; ++round) {
        BenchToolHost host;
        host.picture = NewDib(width, height, 24, 0, nullptr, photo->bits);
        host.settings.FloodFillThreshold = 32;
        auto tool = CreateDrawingTool(kToolFill, host);
        const double start = Now();
        tool->OnButtonDown(x, y, kToolLButton);
        ours.push_back(Now() - start);
        if (host.commits != 1)
            std::fprintf(stderr, "round %d: the fill committed nothing\n", round);
        const double toolStart = Now();
        const bool ok = Run({convert, ppm.string(), "-fuzz", "12.5%", "-fill", "red", "-draw",
                             "color " + std::to_string(x) + "," + std::to_string(y) + " floodfill", "null:"});
        tools.push_back(ok ? Now() - toolStart : -1);
    }
    std::filesystem::remove(ppm);
    DeleteDib(photo);
    const double ratio = Median(ours) / Median(tools);
    std::printf("flood fill, threshold 32, from the centre of %d x %d x 24, %d rounds (medians)\n", width, height,
                rounds);
    std::printf("  fill:        %8.3f s  (%.2f x ImageMagick, target 2)\n", Median(ours), ratio);
    std::printf("  ImageMagick: %8.3f s\n", Median(tools));
    return ratio <= 2 ? 0 : 1;
}
