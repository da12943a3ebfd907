// The filtered resize and the thumbnail scaler beside Pillow, libvips and ImageMagick on the same
// pictures in the same run, each filter paired with the peers' filters of the same support.
//
//     cmake --build build/bench --target geometry_bench
//     build/bench/bin/geometry_bench [rounds [thumbnails]]      (5 rounds, 20 thumbnails)
//
// The input pictures are written once as PPM files in a temporary folder. Every figure is the
// median of the rounds; in each round the sides take turns in a rotating order. Two ways of
// counting, the same for every side:
//   in memory   the resize alone, of a picture already read: ours, and Pillow timed inside its
//               own process (Image.resize of the loaded picture);
//   with files  reading the PPM, the resize and writing the result as a PPM: ours, Pillow (in its
//               process), and `vips resize` and ImageMagick's `convert -resize` as whole
//               processes (their start included).
// Every side runs on one thread (VIPS_CONCURRENCY, MAGICK_THREAD_LIMIT and OMP_NUM_THREADS are set
// to 1), as ours does. vips runs with --gap 0, so that its kernel does the whole reduction.
//
// LUMVEX_BENCH_VIPS, LUMVEX_BENCH_CONVERT and LUMVEX_BENCH_PYTHON (a Python with Pillow, by
// default /usr/bin/python3) name other programs for the peers.

#include "BenchPictures.h"
#include "BenchTools.h"
#include "imaging/Geometry.h"
#include "imaging/Resize.h"
#include "imaging/Scaler.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace benchtools;

double Seconds(const std::function<void()>& work)
{
    const double start = Now();
    work();
    return Now() - start;
}

// The thumbnail path as a viewer takes it: rows go to the scaler as they are read, and the
// whole picture is never held. PPM rows come top row first, so this thumbnail is upside down;
// the work is the same.
Dib* ThumbnailFromPpm(const std::string& path, int width, int height)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return nullptr;
    int sw = 0, sh = 0, maximum = 0;
    Dib* out = nullptr;
    ImageScaler scaler;
    if (std::fscanf(f, "P6 %d %d %d", &sw, &sh, &maximum) == 3 && std::fgetc(f) != EOF && maximum == 255 &&
        scaler.Init(sw, sh, width, height, 24, false, nullptr, false))
        out = NewDib(width, height, 24);
    std::vector<BYTE> row(3 * static_cast<std::size_t>(sw));
    int written = 0;
    for (int y = 0; out && written < height; ++y) {
        if (y < sh) {
            if (std::fread(row.data(), 1, row.size(), f) != row.size())
                break;
            for (std::size_t x = 0; x < row.size(); x += 3)
                std::swap(row[x], row[x + 2]);
        }
        if (scaler.FeedRow(row.data(), out->bits + std::size_t{out->GetStride()} * written))
            ++written;
    }
    std::fclose(f);
    if (out && written < height) {
        DeleteDib(out);
        out = nullptr;
    }
    return out;
}

// Pillow in its own process: the picture read, resized and written (with files), and resized
// again from the picture in memory (in memory), timed inside the process; it prints both.
const char* const kPillow = R"py(
import sys, time
from PIL import Image
source, target, width, height, name = sys.argv[1:6]
kind = getattr(Image, name)
start = time.perf_counter()
picture = Image.open(source)
picture.load()
picture.resize((int(width), int(height)), kind, reducing_gap=None).save(target)
files = time.perf_counter() - start
start = time.perf_counter()
picture.resize((int(width), int(height)), kind, reducing_gap=None)
print(time.perf_counter() - start, files)
)py";

// Pillow's two times for one resize; zeros when it could not run.
std::pair<double, double> Pillow(const std::string& source, const std::string& target, int width, int height,
                                 const char* filter)
{
    std::string output;
    if (!RunReading({Python(), "-c", kPillow, source, target, std::to_string(width), std::to_string(height), filter},
                    &output))
        return {0, 0};
    double memory = 0, files = 0;
    return std::sscanf(output.c_str(), "%lf %lf", &memory, &files) == 2 ? std::make_pair(memory, files)
                                                                        : std::make_pair(0.0, 0.0);
}

// One pairing: our filter and the peers' of the same support (null where a peer has none).
struct Pairing {
    int type;
    const char* name;
    double support;
    const char* vipsKernel;
    const char* magickFilter;
    const char* pillowFilter;
};

const Pairing kPairings[] = {
    {kFilterBox, "box", 0.5, nullptr, "Box", "BOX"},
    {kFilterTriangle, "triangle", 1, "linear", "Triangle", "BILINEAR"},
    {kFilterBicubic, "bicubic (Hermite)", 1, "linear", "Hermite", "HAMMING"},
    {kFilterBell, "bell", 1.5, nullptr, "Quadratic", nullptr},
    {kFilterBSpline, "B-spline", 2, "cubic", "Spline", "BICUBIC"},
    {kFilterLanczos3, "Lanczos3", 3, "lanczos3", "Lanczos", "LANCZOS"},
    {kFilterMitchell, "Mitchell", 2, "mitchell", "Mitchell", "BICUBIC"},
};

// The medians of one filter's rounds, in seconds (0 where a side did not run).
struct Times {
    std::vector<double> ours, oursFiles, pillow, pillowFiles, vips, magick;
};

void PrintRatio(double peer, double ours)
{
    if (peer > 0 && ours > 0)
        std::printf(" %5.2f", peer / ours);
    else
        std::printf("     -");
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int thumbnails = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    const std::string vips = Tool("LUMVEX_BENCH_VIPS", "vips");
    // The ImageMagick package's own program, not whatever else may be called convert on the path.
    const std::string convert = Tool("LUMVEX_BENCH_CONVERT", "/usr/bin/convert");
    setenv("VIPS_CONCURRENCY", "1", 1);
    setenv("MAGICK_THREAD_LIMIT", "1", 1);
    setenv("OMP_NUM_THREADS", "1", 1);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("geometry_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string big = (folder / "24mp.ppm").string();
    const std::string twelve = (folder / "12mp.ppm").string();
    const std::string out = (folder / "out.ppm").string();

    Dib* large = Photo(6000, 4000);
    Dib* medium = Photo(4000, 3000);
    if (!WritePpm(*large, big) || !WritePpm(*medium, twelve) || !Run({vips, "--version"})) {
        std::fprintf(stderr, "cannot write the input or run %s\n", vips.c_str());
        return 1;
    }
    PrintMachine();
    std::printf("resize 6000 x 4000 to 1920 x 1280, %d rounds, medians in ms; ratios: peer's time / ours "
                "(above 1: ours is faster)\n",
                rounds);
    std::printf("%-18s %7s | %9s %9s %6s | %9s %9s %9s %9s | %6s %6s %6s\n", "filter (support)", "", "ours", "Pillow",
                "ratio", "ours", "Pillow", "vips", "convert", "Pillow", "vips", "convert");
    std::printf("%-18s %7s | %26s | %39s | %20s\n", "", "", "in memory", "with files", "ratios with files");
    for (const Pairing& p : kPairings) {
        Times t;
        for (int round = 0; round < rounds; ++round) {
            for (int turn = 0; turn < 4; ++turn) {
                switch ((turn + round) % 4) {
                case 0:
                    t.ours.push_back(
                        Seconds([&] { DeleteDib(ResampleDibOrNull(large, 1920, 1280, p.type, nullptr, nullptr)); }));
                    t.oursFiles.push_back(Seconds([&] {
                        Dib* input = ReadPpm(big);
                        Dib* output = ResampleDibOrNull(input, 1920, 1280, p.type, nullptr, nullptr);
                        if (output)
                            WritePpm(*output, out);
                        DeleteDib(output);
                        DeleteDib(input);
                    }));
                    break;
                case 1:
                    if (p.pillowFilter) {
                        const auto [memory, files] = Pillow(big, out, 1920, 1280, p.pillowFilter);
                        t.pillow.push_back(memory);
                        t.pillowFiles.push_back(files);
                    }
                    break;
                case 2:
                    if (p.vipsKernel)
                        t.vips.push_back(Seconds([&] {
                            Run({vips, "resize", big, out, "0.32", "--kernel", p.vipsKernel, "--gap", "0"});
                        }));
                    break;
                case 3:
                    t.magick.push_back(Seconds(
                        [&] { Run({convert, big, "-filter", p.magickFilter, "-resize", "1920x1280!", out}); }));
                    break;
                }
            }
        }
        const double ours = Median(t.ours), oursFiles = Median(t.oursFiles);
        const double pillow = Median(t.pillow), pillowFiles = Median(t.pillowFiles);
        const double v = Median(t.vips), m = Median(t.magick);
        const auto ms = [](double s) { return s > 0 ? 1000 * s : 0.0; };
        std::printf("%-18s (%4.1f)  | %9.1f %9.1f", p.name, p.support, ms(ours), ms(pillow));
        PrintRatio(pillow, ours);
        std::printf(" | %9.1f %9.1f %9.1f %9.1f |", ms(oursFiles), ms(pillowFiles), ms(v), ms(m));
        PrintRatio(pillowFiles, oursFiles);
        PrintRatio(v, oursFiles);
        PrintRatio(m, oursFiles);
        std::printf("\n");
    }
    std::printf("peers' filters of the same support: box - Pillow BOX, convert Box (no box in vips); triangle - "
                "linear, Triangle, BILINEAR;\n  bicubic (our support-1 cubic) - linear, Hermite, HAMMING; bell - "
                "Quadratic only; B-spline - cubic (Catmull-Rom), Spline, BICUBIC;\n  Lanczos3 - lanczos3, Lanczos, "
                "LANCZOS; Mitchell - mitchell, Mitchell, BICUBIC (Pillow has no Mitchell; its cubic has the same "
                "support).\n  Goal for Lanczos3 and Mitchell: at least 1.0 x Pillow in memory, at least 2 x convert.\n");

    // Thumbnails: the averaging scaler beside Pillow's box reduction and the tools' resize.
    std::printf("%d thumbnails of 4000 x 3000 at 160 x 120 per round, %d rounds, medians in ms per thumbnail\n",
                thumbnails, rounds);
    std::vector<double> ours, oursRows, pillow, pillowFiles, v, m;
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 4; ++turn) {
            switch ((turn + round) % 4) {
            case 0:
                ours.push_back(Seconds([&] {
                                   for (int i = 0; i < thumbnails; ++i)
                                       DeleteDib(ScaleDib(medium, 160, 120, kScaleAverage, nullptr, nullptr));
                               }) /
                               thumbnails);
                oursRows.push_back(Seconds([&] {
                                       for (int i = 0; i < thumbnails; ++i) {
                                           Dib* thumbnail = ThumbnailFromPpm(twelve, 160, 120);
                                           if (thumbnail)
                                               WritePpm(*thumbnail, out);
                                           DeleteDib(thumbnail);
                                       }
                                   }) /
                                   thumbnails);
                break;
            case 1: {
                const auto [memory, files] = Pillow(twelve, out, 160, 120, "BOX");
                pillow.push_back(memory);
                pillowFiles.push_back(files);
                break;
            }
            case 2:
                v.push_back(Seconds([&] {
                                for (int i = 0; i < thumbnails; ++i)
                                    Run({vips, "resize", twelve, out, "0.04"});
                            }) /
                            thumbnails);
                break;
            case 3:
                m.push_back(Seconds([&] {
                                for (int i = 0; i < thumbnails; ++i)
                                    Run({convert, twelve, "-resize", "160x120", out});
                            }) /
                            thumbnails);
                break;
            }
        }
    }
    std::printf("  in memory:  ours (averaging) %7.2f   Pillow BOX %7.2f   Pillow / ours %5.2f\n", 1000 * Median(ours),
                1000 * Median(pillow), Median(pillow) / Median(ours));
    std::printf("  with files: ours (rows into the scaler) %7.2f   Pillow %7.2f   vips %7.2f   convert %7.2f   "
                "ratios to ours %5.2f %5.2f %5.2f\n",
                1000 * Median(oursRows), 1000 * Median(pillowFiles), 1000 * Median(v), 1000 * Median(m),
                Median(pillowFiles) / Median(oursRows), Median(v) / Median(oursRows), Median(m) / Median(oursRows));

    DeleteDib(large);
    DeleteDib(medium);
    std::filesystem::remove_all(folder);
    return 0;
}
