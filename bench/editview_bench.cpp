// Painting the edit view: a 6000 x 4000 24-bit picture in a 1600 x 1000 view at the fitting zoom
// (1/4) with the fast reduction on and off, and at 1/1, each a whole-window repaint; beside it,
// in the same rounds, `vips resize` making the same quarter-size reduction from a .v copy of the
// picture (so vips reads no compressed file), with one thread and with its own choice. The
// target: the fitting repaint with the fast reduction takes at most 1.5 x vips' time. The
// memory rise of the repaints shows that no copy of the picture is made.
//
//     cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMVEX_BENCH=ON
//     cmake --build build/release --target editview_bench
//     QT_QPA_PLATFORM=offscreen build/release/bin/editview_bench [rounds]

#include "BenchPictures.h"
#include "BenchTools.h"
#include "editing/view/EditDIBView.h"
#include "platform/base/LargeBlock.h"
#include "platform/ui/Application.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace benchtools;

constexpr int kViewWidth = 1600;
constexpr int kViewHeight = 1000;

double TimedTool(const std::vector<std::string>& arguments, int threads)
{
    if (threads > 0)
        setenv("VIPS_CONCURRENCY", std::to_string(threads).c_str(), 1);
    else
        unsetenv("VIPS_CONCURRENCY");
    const double start = Now();
    const bool ok = Run(arguments);
    const double seconds = Now() - start;
    unsetenv("VIPS_CONCURRENCY");
    return ok ? seconds : -1;
}

// One whole-window repaint, as the window system asks for it.
double Repaint(CEditDIBView& view)
{
    const double start = Now();
    view.InvalidateImageRect(RECT{-100000, -100000, 100000, 100000}, FALSE);
    view.viewport()->grab();
    return Now() - start;
}

struct Case {
    const char* name;
    int num, den;
    BOOL fast;
    std::vector<double> times;
    long riseKb = 0;
};

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    KeepHeapTop();
    MapLargeBlocks();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Application app(argc, argv);
    const std::string vips = Tool("LUMVEX_BENCH_VIPS", "vips");
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("editview_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string ppm = (folder / "24mp.ppm").string(), in = (folder / "24mp.v").string();
    const std::string out = (folder / "out.v").string();
    Dib* picture = Photo(6000, 4000);
    if (!picture || !WritePpm(*picture, ppm) || !Run({vips, "copy", ppm, in})) {
        std::fprintf(stderr, "cannot write the input or run %s\n", vips.c_str());
        return 1;
    }

    CEditDIBView view;
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setFrameStyle(QFrame::NoFrame);
    view.resize(kViewWidth, kViewHeight);
    view.show();
    QCoreApplication::processEvents();
    view.SetDib(picture, TRUE);

    std::vector<Case> cases = {{"fit 1/4, fast reduction", 1, 4, TRUE, {}},
                               {"fit 1/4, row by row", 1, 4, FALSE, {}},
                               {"1/1", 1, 1, TRUE, {}}};
    std::vector<double> vipsOne, vipsAll;
    PrintMachine();
    for (int round = 0; round < rounds; ++round) {
        for (Case& c : cases) {
            view.SetZoom(c.num, c.den, FALSE);
            view.SetFastReduction(c.fast);
            Repaint(view); // warm: the buffers of this zoom
            PeakMemory peak;
            const bool measured = peak.Start();
            c.times.push_back(Repaint(view));
            if (measured)
                c.riseKb = std::max(c.riseKb, peak.RiseKb());
        }
        vipsOne.push_back(TimedTool({vips, "resize", in, out, "0.25"}, 1));
        vipsAll.push_back(TimedTool({vips, "resize", in, out, "0.25"}, 0));
    }
    const double vipsOneMs = Median(vipsOne) * 1000, vipsAllMs = Median(vipsAll) * 1000;
    std::printf("picture 6000 x 4000 x 24 (%.1f MB), view %d x %d, %d rounds (medians)\n",
                picture->GetImageSize() / 1e6, kViewWidth, kViewHeight, rounds);
    std::printf("%-26s %10s %12s %12s %14s\n", "", "ms", "/ vips 1t", "/ vips", "memory rise kB");
    for (const Case& c : cases) {
        const double ms = Median(c.times) * 1000;
        std::printf("%-26s %10.1f %12.2f %12.2f %14ld\n", c.name, ms, ms / vipsOneMs, ms / vipsAllMs, c.riseKb);
    }
    std::printf("%-26s %10.1f\n%-26s %10.1f\n", "vips resize 0.25, 1 thread", vipsOneMs, "vips resize 0.25", vipsAllMs);
    std::printf("target: fit with fast reduction <= 1.5 x vips resize\n");
    view.SetDib(nullptr, FALSE);
    DeleteDib(picture);
    std::filesystem::remove_all(folder);
    return 0;
}
