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

#include "BenchTools.h"
#include "core/Options.h"
#include "core/RegKey.h"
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

using benchtools::Now;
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
    fs::create_directories(root / "plugins");
    fs::create_directories(root / "journal");
    setenv("LUMVEX_USER_SETTINGS", (root / "user-settings.db").c_str(), 1);
    setenv("LUMVEX_MACHINE_SETTINGS", (root / "machine-settings.db").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    fs::copy_file(LUMVEX_QORSTD_MODULE, root / "plugins" / "IDE_QORStd.zpm");

    Application app(argc, argv);
    {
        RegKey key;
        key.Open(HKEY_CURRENT_USER, PlugInManager::kKey);
        key.WriteString("PIFolderV2", (root / "plugins").c_str());
    }
    PlugInManager manager;
    manager.SetJournalFolder((root / "journal").string());
    PlugInHostRecord host;
    host.companyName = "Qor Systems";
    host.productName = "Lumvex";
    if (!manager.Init(host) || manager.ScanFolders(LVX_FAMILY_DECODER) != 1) {
        std::fprintf(stderr, "the plug-in manager did not load the standard plug-in\n");
        return 1;
    }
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
