// The picture chooser's first page of thumbnails: a folder of 500 camera JPEGs (4000 x 3000)
// shown as 75 x 75 tiles, from selecting the folder until every visible tile holds its
// thumbnail. Beside it, in the same run and taking turns round by round, one
// `vipsthumbnail --size 75x75` over the same visible files. Then the whole folder is scrolled
// through and the thumbnail cache's largest use of pixel bytes is printed beside its budget.
//
//     cmake --build build/release --target selector_thumbs_bench
//     QT_QPA_PLATFORM=offscreen build/release/bin/selector_thumbs_bench [count [rounds [folder]]]
//
// Ten pictures are made once (ImageMagick's plasma, shifted, cjpeg quality 90); the other names
// are hard links to them. LUMVEX_BENCH_CONVERT, LUMVEX_BENCH_CJPEG and LUMVEX_BENCH_VIPSTHUMBNAIL
// name other programs.

#include "BenchPlugInHost.h"
#include "BenchTools.h"
#include "platform/base/LargeBlock.h"
#include "platform/ui/Application.h"
#include "plugins/host/PlugInManager.h"
#include "printlayout/composer/selector/ItemSelectorDlg.h"

#include <QCoreApplication>
#include <QScrollBar>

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
        if (!Run({convert, "-size", "4000x3000", "-seed", "7", "plasma:fractal", "-blur", "0x2", "-attenuate", "0.6",
                  "+noise", "Gaussian", "-depth", "8", base + ".tmp.ppm"}))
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
    // The base picture is no JPEG and would be left out anyway; it goes to keep the folder plain.
    for (int i = kDistinct; i < count; ++i)
        if (!fs::exists(FileName(folder, i)))
            fs::create_hard_link(FileName(folder, i % kDistinct), FileName(folder, i));
    return true;
}

// The paths of the tiles the pane shows now.
std::vector<std::string> VisiblePaths(CAddFileView* files)
{
    std::vector<std::string> paths;
    const QRect view = files->viewport()->rect();
    for (int row = 0; row < files->Items()->rowCount(); ++row) {
        const QModelIndex index = files->Items()->index(row, 0);
        if (files->visualRect(index).intersects(view))
            paths.push_back(index.data(CAddFileView::kPathRole).toString().toStdString());
    }
    return paths;
}

bool AllCached(CAddFileView* files, const std::vector<std::string>& paths)
{
    for (const std::string& path : paths) {
        ThumbnailAnswer* entry = nullptr;
        if (!files->Cache().Lookup(path, &entry) || !entry)
            return false;
    }
    return true;
}

// One round: a fresh chooser over the folder; seconds until the visible page is drawn. The
// visible paths go to *visible.
double ChooserRound(PlugInManager& manager, const fs::path& folder, std::vector<std::string>* visible,
                    std::size_t* peak, bool scroll)
{
    CItemSelectorDlg dialog(manager, nullptr);
    dialog.SetFolder(fs::path(folder).parent_path().string());
    dialog.InitDialog();
    dialog.show();
    QCoreApplication::processEvents();
    CAddFileView* files = dialog.FilePane();
    const double start = Now();
    dialog.FolderPane()->SelectPath(folder.string());
    files->viewport()->repaint();
    *visible = VisiblePaths(files);
    while (!AllCached(files, *visible)) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        files->viewport()->repaint();
    }
    const double seconds = Now() - start;
    if (scroll) {
        QScrollBar* bar = files->verticalScrollBar();
        for (int value = bar->minimum(); value <= bar->maximum(); value += std::max(1, bar->pageStep())) {
            bar->setValue(value);
            files->viewport()->repaint();
            const std::vector<std::string> page = VisiblePaths(files);
            while (!AllCached(files, page)) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
                *peak = std::max(*peak, files->Cache().BytesInUse());
            }
            *peak = std::max(*peak, files->Cache().BytesInUse());
        }
    }
    dialog.reject();
    return seconds;
}

double VipsRound(const std::vector<std::string>& visible, const fs::path& output)
{
    std::vector<std::string> command = {Tool("LUMVEX_BENCH_VIPSTHUMBNAIL", "vipsthumbnail"), "--size", "75x75", "-o",
                                        (output / "%s.png").string()};
    command.insert(command.end(), visible.begin(), visible.end());
    const double start = Now();
    if (!Run(command))
        std::fprintf(stderr, "vipsthumbnail failed\n");
    return Now() - start;
}

} // namespace

int main(int argc, char** argv)
{
    KeepHeapTop();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const fs::path folder = argc > 3 ? fs::path(argv[3]) : fs::path(LUMVEX_BENCH_SELECTOR_FOLDER) / "camera";
    if (!MakeFiles(folder, count)) {
        std::fprintf(stderr, "could not make the pictures (convert and cjpeg are needed)\n");
        return 1;
    }
    fs::remove(folder / "base.ppm");
    char pattern[] = "/tmp/selector_thumbs_bench.XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const fs::path root = pattern;
    benchtools::PreparePlugInRoot(root, LUMVEX_QORSTD_MODULE);
    fs::create_directories(root / "vips");
    Application app(argc, argv);
    PlugInManager manager;
    if (!benchtools::LoadStandardPlugIn(manager, root))
        return 1;

    std::vector<double> chooser, vips;
    std::vector<std::string> visible;
    std::size_t peak = 0;
    for (int round = 0; round < rounds; ++round) {
        chooser.push_back(ChooserRound(manager, folder, &visible, &peak, round == rounds - 1));
        vips.push_back(VipsRound(visible, root / "vips"));
        std::printf("round %d: chooser %.3f s, vipsthumbnail %.3f s (%zu visible tiles)\n", round + 1, chooser.back(),
                    vips.back(), visible.size());
    }
    benchtools::PrintMachine();
    std::printf("%d JPEG files of 4000 x 3000, %zu visible 75 x 75 tiles; medians over %d rounds\n", count,
                visible.size(), rounds);
    std::printf("chooser (one worker) %.3f s   vipsthumbnail (one process) %.3f s   ratio %.2f (at most 1.5)\n",
                Median(chooser), Median(vips), Median(chooser) / Median(vips));
    std::printf("cache peak %zu pixel bytes of a budget of %zu after scrolling through the folder\n", peak,
                ThumbnailCache::kBudget);
    fs::remove_all(root);
    return 0;
}
