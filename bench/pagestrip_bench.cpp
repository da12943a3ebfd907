// The viewer's page strip over a TIFF of many pages: the time from loading the picture into the
// strip until every page has its thumbnail, beside vipsthumbnail making a thumbnail of each
// page (`in.tif[page=n]`) in the same run, and the longest time the user-interface thread went
// without turning its event loop meanwhile (a stall the person at the strip would feel).
//
//     cmake --build build/bench --target pagestrip_bench
//     build/bench/bin/pagestrip_bench [pages [folder]]    (100 pages in build/bench/bench-pagestrip)
//
// The file is made once and kept: pages of 2000 x 3000 (ImageMagick's plasma, one picture per
// page shifted), written as single-page TIFF files and joined by tiffcp. LUMVEX_BENCH_CONVERT,
// LUMVEX_BENCH_TIFFCP and LUMVEX_BENCH_VIPSTHUMBNAIL name other programs for the tools.

#include "BenchPlugInHost.h"
#include "BenchTools.h"
#include "core/Options.h"
#include "imaging/SharedDib.h"
#include "platform/ui/Application.h"
#include "plugins/host/PlugInManager.h"
#include "viewer/PageView.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using benchtools::LoadStandardPlugIn;
using benchtools::Now;
using benchtools::PreparePlugInRoot;
using benchtools::Run;
using benchtools::Tool;

namespace fs = std::filesystem;

constexpr int kWidth = 2000;
constexpr int kHeight = 3000;

std::string TiffName(const fs::path& folder, int pages)
{
    return (folder / ("pages-" + std::to_string(pages) + ".tif")).string();
}

bool MakeTiff(const fs::path& folder, int pages)
{
    const std::string target = TiffName(folder, pages);
    if (fs::exists(target))
        return true;
    fs::create_directories(folder);
    std::printf("making %s (once)\n", target.c_str());
    const std::string base = (folder / "base.tif").string();
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    if (!fs::exists(base) &&
        !Run({Tool("LUMVEX_BENCH_CONVERT", "/usr/bin/convert"), "-size", size, "-seed", "1", "plasma:fractal",
              "-depth", "8", "-compress", "none", base}))
        return false;
    std::vector<std::string> join = {Tool("LUMVEX_BENCH_TIFFCP", "tiffcp")};
    std::vector<std::string> parts;
    for (int i = 0; i < pages; ++i) {
        const std::string part = (folder / ("page-" + std::to_string(i) + ".tif")).string();
        if (!Run({Tool("LUMVEX_BENCH_CONVERT", "/usr/bin/convert"), base, "-roll",
                  "+" + std::to_string((i * 397) % kWidth) + "+" + std::to_string((i * 211) % kHeight), "-compress",
                  "none", part}))
            return false;
        join.push_back(part);
        parts.push_back(part);
    }
    join.push_back(target + ".tmp");
    const bool joined = Run(join);
    for (const std::string& part : parts)
        fs::remove(part);
    if (!joined)
        return false;
    fs::rename(target + ".tmp", target);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int pages = argc > 1 ? std::max(2, std::atoi(argv[1])) : 100;
    const fs::path folder = argc > 2 ? fs::path(argv[2]) : fs::path(LUMVEX_BENCH_PAGESTRIP_FOLDER);
    if (!MakeTiff(folder, pages)) {
        std::fprintf(stderr, "could not make the picture (convert and tiffcp are needed)\n");
        return 1;
    }
    const std::string tiff = TiffName(folder, pages);
    char pattern[] = "/tmp/pagestrip_bench.XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const fs::path root = pattern;
    PreparePlugInRoot(root, LUMVEX_QORSTD_MODULE);

    Application app(argc, argv);
    PlugInManager manager;
    if (!LoadStandardPlugIn(manager, root))
        return 1;
    COptions options("Software\\Qor Systems\\Lumvex\\70");
    CPageView strip(manager, &options);
    strip.resize(strip.PreferredWidth(), 800);
    strip.show();
    const SIZE box = strip.GetThumbnailSize();

    // The strip: from the load until the worker has made every thumbnail, the event loop turning
    // as the viewer's would, the idle work telling the worker where the list stands.
    double longestStall = 0;
    const double start = Now();
    if (strip.ShowEntry(tiff) != 1) {
        std::fprintf(stderr, "the strip did not take the picture\n");
        return 1;
    }
    double last = Now();
    while (strip.IsThreadRunning()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        strip.UpdateFirstVisible();
        const double now = Now();
        longestStall = std::max(longestStall, now - last);
        last = now;
    }
    QCoreApplication::processEvents();
    const double stripTime = Now() - start;
    int made = 0;
    for (int i = 0; i < pages; ++i)
        if (SharedDib* thumbnail = strip.CopyThumbnail(i)) {
            ++made;
            thumbnail->Release();
        }

    // vipsthumbnail of each page into the same box.
    const std::string vips = Tool("LUMVEX_BENCH_VIPSTHUMBNAIL", "vipsthumbnail");
    const std::string boxText = std::to_string(box.cx) + "x" + std::to_string(box.cy);
    const double vipsStart = Now();
    for (int i = 0; i < pages; ++i) {
        const std::string out = (root / ("thumb-" + std::to_string(i) + ".png")).string();
        if (!Run({vips, tiff + "[page=" + std::to_string(i) + "]", "--size", boxText, "-o", out})) {
            std::fprintf(stderr, "vipsthumbnail failed on page %d\n", i);
            return 1;
        }
    }
    const double vipsTime = Now() - vipsStart;

    std::printf("pages: %d of %d x %d, thumbnails %s, made %d\n", pages, kWidth, kHeight, boxText.c_str(), made);
    std::printf("page strip: %.3f s   vipsthumbnail: %.3f s   ratio %.2f (goal 1.5 or less)\n", stripTime, vipsTime,
                stripTime / vipsTime);
    std::printf("longest user-interface stall: %.1f ms (goal 50 ms or less)\n", longestStall * 1000);
    fs::remove_all(root);
    return made == pages ? 0 : 1;
}
