// Stepping one comparator view through camera JPEGs: 40 files of 6000 x 4000, each decoded,
// shown in an 800 x 600 view fitted to it, with its histogram counted and the view painted, as
// the comparator's next-image step does. Beside it, in the same run and taking turns round by
// round, ImageMagick's `convert <file> -resize 800x600 ppm:/dev/null` of the same files, one
// process a file. Medians over the rounds; the largest number of decoded pictures alive at once
// and the peak memory of a round are printed beside the size of one decoded picture.
//
//     cmake --build build/bench --target comparator_step
//     build/bench/bin/comparator_step [count [rounds [folder]]]
//
// Ten pictures are made once (ImageMagick's plasma, shifted, cjpeg quality 90); the other names
// are hard links to them. LUMVEX_BENCH_CONVERT and LUMVEX_BENCH_CJPEG name other programs.

#include "BenchPlugInHost.h"
#include "BenchTools.h"
#include "comparator/ImageBar.h"
#include "platform/base/LargeBlock.h"
#include "platform/ui/Application.h"
#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using benchtools::Median;
using benchtools::Now;
using benchtools::Run;
using benchtools::Tool;
namespace fs = std::filesystem;

constexpr int kDistinct = 10;
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

std::string FileName(const fs::path& folder, int index)
{
    char name[32];
    std::snprintf(name, sizeof(name), "camera-%03d.jpg", index);
    return (folder / name).string();
}

bool MakeFiles(const fs::path& folder, int count)
{
    fs::create_directories(folder);
    const std::string base = (folder / "base.ppm").string();
    const std::string convert = Tool("LUMVEX_BENCH_CONVERT", "/usr/bin/convert");
    if (!fs::exists(base)) {
        std::printf("making the pictures in %s (once)\n", folder.c_str());
        if (!Run({convert, "-size", std::to_string(kWidth) + "x" + std::to_string(kHeight), "-seed", "11",
                  "plasma:fractal", "-blur", "0x2", "-attenuate", "0.6", "+noise", "Gaussian", "-depth", "8",
                  base + ".tmp.ppm"}))
            return false;
        fs::rename(base + ".tmp.ppm", base);
    }
    for (int i = 0; i < kDistinct; ++i) {
        const std::string name = FileName(folder, i);
        if (fs::exists(name))
            continue;
        const std::string shifted = (folder / "shifted.ppm").string();
        if (!Run({convert, base, "-roll", "+" + std::to_string(i * 397) + "+" + std::to_string(i * 211),
                  i % 2 ? "-flop" : "+repage", shifted}) ||
            !Run({Tool("LUMVEX_BENCH_CJPEG", "cjpeg"), "-quality", "90", "-outfile", name + ".tmp", shifted}))
            return false;
        fs::rename(name + ".tmp", name);
        fs::remove(shifted);
    }
    for (int i = kDistinct; i < count; ++i)
        if (!fs::exists(FileName(folder, i)))
            fs::create_hard_link(FileName(folder, i % kDistinct), FileName(folder, i));
    return true;
}

// The decoded pictures alive: the bench makes each one and the bar frees it.
int g_alive = 0;
int g_mostAlive = 0;

class CountedImage : public Image {
public:
    CountedImage(PlugInManager& manager, const char* path) : Image(manager, path)
    {
        g_mostAlive = std::max(g_mostAlive, ++g_alive);
    }
    ~CountedImage() override { --g_alive; }
};

// One round: view 0 of a one-up bar steps through every file. Seconds.
double StepRound(PlugInManager& manager, CImageBar& bar, const fs::path& folder, int count)
{
    const double start = Now();
    for (int i = 0; i < count; ++i) {
        auto* image = new CountedImage(manager, FileName(folder, i).c_str());
        bar.ShowImage(0, image);
        bar.SetHistogramImage(0, image);
        bar.SetZoomPercent(bar.FitImageFactor(0) * 100, 0);
        bar.View(0)->GetImageWindow()->repaint();
        if (!image->IsPageReady(-1))
            std::fprintf(stderr, "%s was not decoded\n", FileName(folder, i).c_str());
    }
    bar.ShowImage(0, nullptr);
    return Now() - start;
}

double ConvertRound(const fs::path& folder, int count)
{
    const std::string convert = Tool("LUMVEX_BENCH_CONVERT", "/usr/bin/convert");
    const double start = Now();
    for (int i = 0; i < count; ++i)
        if (!Run({convert, FileName(folder, i), "-resize", "800x600", "ppm:/dev/null"}))
            std::fprintf(stderr, "convert failed on %s\n", FileName(folder, i).c_str());
    return Now() - start;
}

} // namespace

int main(int argc, char** argv)
{
    KeepHeapTop();
    benchtools::MapLargeBlocks();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const fs::path folder = argc > 3 ? fs::path(argv[3]) : fs::path(LUMVEX_BENCH_COMPARATOR_FOLDER);
    if (!MakeFiles(folder, count)) {
        std::fprintf(stderr, "could not make the pictures (convert and cjpeg are needed)\n");
        return 1;
    }
    char pattern[] = "/tmp/comparator_step.XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const fs::path root = pattern;
    benchtools::PreparePlugInRoot(root, LUMVEX_QORSTD_MODULE);
    Application app(argc, argv);
    PlugInManager manager;
    if (!benchtools::LoadStandardPlugIn(manager, root))
        return 1;

    CImageBar bar;
    bar.resize(808, 608);
    bar.CreateBar(nullptr);
    bar.SetViewCount(1);
    bar.show();
    bar.Layout(1);
    QCoreApplication::processEvents();

    std::vector<double> steps, convert;
    long peakKb = 0;
    for (int round = 0; round < rounds; ++round) {
        benchtools::PeakMemory peak;
        peak.Start();
        steps.push_back(StepRound(manager, bar, folder, count));
        peakKb = std::max(peakKb, peak.RiseKb());
        convert.push_back(ConvertRound(folder, count));
        std::printf("round %d: comparator %.2f s, convert %.2f s\n", round + 1, steps.back(), convert.back());
    }
    benchtools::PrintMachine();
    std::printf("%d JPEG files of %d x %d, each fitted to an 800 x 600 view; medians over %d rounds\n", count, kWidth,
                kHeight, rounds);
    std::printf("comparator step %.3f s a file   convert -resize %.3f s a file   ratio %.2f (goal 1.5 at most)\n",
                Median(steps) / count, Median(convert) / count, Median(steps) / Median(convert));
    std::printf("decoded pictures alive at once: %d (goal 4 at most); round peak %.0f MB, one picture %.0f MB\n",
                g_mostAlive, peakKb / 1024.0, kWidth * kHeight * 3 / 1048576.0);
    fs::remove_all(root);
    return 0;
}
