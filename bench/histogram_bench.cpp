// The exposure pages' pixel work on 24-megapixel pictures: the histogram count
// (`HistogramData::Compute`, every channel and the luminance) on a 24-bit and on a
// 16-bit-per-channel picture beside `vips hist_find`, and the curves render (`ApplyCurvesDib`
// with a master and three channel tables) beside `vips maplut` with the same combined tables, in
// the same run. Target: at most 1.5 x vips for each.
//
//     cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMVEX_BENCH=ON
//     cmake --build build/release --target histogram_bench
//     build/release/bin/histogram_bench [rounds]      (5 rounds)
//
// vips reads .v copies of the pictures (mapped, nothing to decode) and writes its results into the
// same folder under /dev/shm (or the temporary folder), so neither side waits for a disk; its
// times are whole processes, once with one thread (VIPS_CONCURRENCY=1) and once with all. Ours
// run on one thread, in memory. Figures are medians of the rounds; ratios are ours over the peer
// (at most 1.5 meets the target). The folder is removed at the end.
//
// LUMVEX_BENCH_VIPS names another vips.

#include "BenchPictures.h"
#include "BenchTools.h"
#include "editing/widgets/HistogramCtrl.h"
#include "imaging/Operations.h"
#include "platform/base/LargeBlock.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace benchtools;

constexpr LONG kWidth = 6000;
constexpr LONG kHeight = 4000;

// The photograph at 16 bits per channel: each level spread over its 257 values with noise, so
// the deep bins are not every 257th.
Dib* Deep(const Dib& photo)
{
    Dib* deep = NewDib(photo.GetWidth(), photo.GetHeight(), 64);
    std::uint32_t state = 99;
    for (LONG y = 0; y < photo.GetHeight(); ++y) {
        const BYTE* in = photo.Row(y);
        auto* out = reinterpret_cast<WORD*>(deep->Row(y));
        for (LONG x = 0; x < photo.GetWidth(); ++x) {
            for (int c = 0; c < 3; ++c) {
                state = state * 1664525u + 1013904223u;
                // 64-bit pixels hold red, green, blue, alpha; the 24-bit ones blue, green, red.
                out[4 * x + c] = static_cast<WORD>(in[3 * x + 2 - c] * 257 + (state >> 24) % 257);
            }
            out[4 * x + 3] = 0xFFFF;
        }
    }
    return deep;
}

// A 16-bit binary PPM of the rows (big-endian samples), for vips to copy into a .v file.
bool WriteDeepPpm(const Dib& dib, const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::fprintf(f, "P6\n%d %d\n65535\n", dib.GetWidth(), dib.GetHeight());
    std::vector<BYTE> line(6 * static_cast<std::size_t>(dib.GetWidth()));
    for (LONG y = 0; y < dib.GetHeight(); ++y) {
        const auto* row = reinterpret_cast<const WORD*>(dib.Row(y));
        for (LONG x = 0; x < dib.GetWidth(); ++x)
            for (int c = 0; c < 3; ++c) {
                line[6 * x + 2 * c] = static_cast<BYTE>(row[4 * x + c] >> 8);
                line[6 * x + 2 * c + 1] = static_cast<BYTE>(row[4 * x + c]);
            }
        std::fwrite(line.data(), 1, line.size(), f);
    }
    return std::fclose(f) == 0;
}

// An S-shaped master curve and a lift of red, as the curves page samples them: n entries.
struct Curves {
    std::vector<int> master, red, green, blue;
};

Curves MakeCurves(int n)
{
    Curves t;
    for (int j = 0; j < n; ++j) {
        const double v = double(j) / (n - 1);
        const double s = v + 0.15 * std::sin(2 * M_PI * v) * -1;
        t.master.push_back(static_cast<int>(s * (n - 1) + 0.5));
        t.red.push_back(static_cast<int>(std::pow(v, 0.8) * (n - 1) + 0.5));
        t.green.push_back(j);
        t.blue.push_back(j);
    }
    return t;
}

// What ApplyCurvesDib makes of level j in a channel: its table plus the master's change.
int Combined(const std::vector<int>& channel, const Curves& t, int j)
{
    const int n = static_cast<int>(t.master.size());
    return std::clamp(channel[j] + t.master[j] - j, 0, n - 1);
}

// The combined tables as an n x 1 picture of red, green and blue for vips maplut.
bool WriteLut(const Curves& t, const std::string& ppm)
{
    const int n = static_cast<int>(t.master.size());
    FILE* f = std::fopen(ppm.c_str(), "wb");
    if (!f)
        return false;
    std::fprintf(f, "P6\n%d 1\n%d\n", n, n - 1);
    for (int j = 0; j < n; ++j)
        for (const std::vector<int>* channel : {&t.red, &t.green, &t.blue}) {
            const int v = Combined(*channel, t, j);
            if (n > 256)
                std::fputc(v >> 8, f);
            std::fputc(v & 0xFF, f);
        }
    return std::fclose(f) == 0;
}

double Seconds(const std::function<bool()>& work)
{
    const double start = Now();
    return work() ? Now() - start : -1;
}

double Timed(const std::vector<std::string>& arguments, int threads)
{
    if (threads > 0)
        setenv("VIPS_CONCURRENCY", std::to_string(threads).c_str(), 1);
    else
        unsetenv("VIPS_CONCURRENCY");
    const double seconds = Seconds([&] { return Run(arguments); });
    unsetenv("VIPS_CONCURRENCY");
    return seconds;
}

struct Row {
    std::string name;
    std::vector<double> ours{}, vipsOne{}, vipsAll{};
};

void Print(const Row& row)
{
    const double ours = 1000 * Median(row.ours), one = 1000 * Median(row.vipsOne), all = 1000 * Median(row.vipsAll);
    std::printf("%-30s %9.1f %12.1f %12.1f %8.2f %8.2f\n", row.name.c_str(), ours, one, all, ours / one, ours / all);
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    KeepHeapTop();
    MapLargeBlocks();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string vips = Tool("LUMVEX_BENCH_VIPS", "vips");
    const std::filesystem::path base = std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                           : std::filesystem::temp_directory_path();
    const std::filesystem::path folder = base / ("histogram_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto file = [&folder](const char* name) { return (folder / name).string(); };

    Dib* photo = Photo(kWidth, kHeight);
    Dib* deep = photo ? Deep(*photo) : nullptr;
    const Curves curves8 = MakeCurves(256), curves16 = MakeCurves(65536);
    const bool ready = deep && WritePpm(*photo, file("photo.ppm")) && WriteDeepPpm(*deep, file("deep.ppm")) &&
                       WriteLut(curves8, file("lut8.ppm")) && WriteLut(curves16, file("lut16.ppm")) &&
                       Run({vips, "copy", file("photo.ppm"), file("photo.v")}) &&
                       Run({vips, "copy", file("deep.ppm"), file("deep.v")}) &&
                       Run({vips, "copy", file("lut8.ppm"), file("lut8.v")}) &&
                       Run({vips, "copy", file("lut16.ppm"), file("lut16.v")});
    for (const char* ppm : {"photo.ppm", "deep.ppm", "lut8.ppm", "lut16.ppm"})
        std::filesystem::remove(file(ppm));
    if (!ready) {
        std::fprintf(stderr, "cannot write the inputs or run %s\n", vips.c_str());
        std::filesystem::remove_all(folder);
        return 1;
    }

    Row count8{"histogram, 24-bit"}, count16{"histogram, 16 bits per channel"};
    Row curve8{"curves, 24-bit"}, curve16{"curves, 16 bits per channel"};
    HistogramData data;
    PrintMachine();
    for (int round = 0; round < rounds; ++round) {
        count8.ours.push_back(Seconds([&] { return data.Compute(photo); }));
        count16.ours.push_back(Seconds([&] { return data.Compute(deep); }));
        for (const auto& [curves, picture, row] :
             {std::tuple{&curves8, photo, &curve8}, std::tuple{&curves16, deep, &curve16}}) {
            Dib* made = nullptr;
            row->ours.push_back(Seconds([&] {
                made = ApplyCurvesDib(picture, curves->master.data(), curves->red.data(), curves->green.data(),
                                      curves->blue.data(), nullptr, nullptr, false);
                return made != nullptr;
            }));
            DeleteDib(made);
        }
        for (int threads : {1, 0}) {
            const auto add = [threads](Row& row, double seconds) {
                (threads == 1 ? row.vipsOne : row.vipsAll).push_back(seconds);
            };
            add(count8, Timed({vips, "hist_find", file("photo.v"), file("hist8.v")}, threads));
            add(count16, Timed({vips, "hist_find", file("deep.v"), file("hist16.v")}, threads));
            add(curve8, Timed({vips, "maplut", file("photo.v"), file("out8.v"), file("lut8.v")}, threads));
            add(curve16, Timed({vips, "maplut", file("deep.v"), file("out16.v"), file("lut16.v")}, threads));
            std::filesystem::remove(file("out8.v"));
            std::filesystem::remove(file("out16.v"));
        }
    }
    std::printf("%d x %d, %d rounds, medians\n", int(kWidth), int(kHeight), rounds);
    std::printf("%-30s %9s %12s %12s %8s %8s\n", "", "ours ms", "vips 1 thr", "vips all", "/ 1 thr", "/ all");
    for (const Row* row : {&count8, &count16, &curve8, &curve16})
        Print(*row);
    std::printf("target: ours at most 1.5 x vips\n");
    DeleteDib(deep);
    DeleteDib(photo);
    std::filesystem::remove_all(folder);
    return 0;
}
