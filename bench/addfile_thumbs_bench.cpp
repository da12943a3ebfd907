// The add-file list's thumbnails: 300 camera JPEGs (4000 x 3000) through the thumbnail loader at
// 100 x 80, each result kept in the list's thumbnail cache, from the first request to the last
// result back on the user-interface thread. Beside it, in the same run and taking turns round by
// round, ImageMagick's `convert -define jpeg:size=200x160 <file> -thumbnail 100x80` of the same
// files, one process a file (which lets libjpeg scale in the DCT as the standard decoder does).
// Medians over the rounds; the cache's largest use of pixel bytes is printed beside its budget.
//
//     cmake --build build/release --target addfile_thumbs_bench
//     build/release/bin/addfile_thumbs_bench [count [rounds [folder]]]
//
// Ten pictures are made once (ImageMagick's plasma, shifted, cjpeg quality 90); the other names
// are hard links to them. LUMVEX_BENCH_CONVERT and LUMVEX_BENCH_CJPEG name other programs.

#include "BenchPlugInHost.h"
#include "BenchTools.h"
#include "comparator/addfile/ThumbLoader.h"
#include "platform/base/LargeBlock.h"
#include "platform/ui/Application.h"
#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"

#include <QCoreApplication>
#include <QObject>
#include <QWidget>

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

bool MakeDistinct(const fs::path& folder)
{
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
    return true;
}

bool MakeFiles(const fs::path& folder, int count)
{
    fs::create_directories(folder);
    if (!MakeDistinct(folder))
        return false;
    for (int i = kDistinct; i < count; ++i)
        if (!fs::exists(FileName(folder, i)))
            fs::create_hard_link(FileName(folder, i % kDistinct), FileName(folder, i));
    return true;
}

// One round through the loader: every request posted at once (the list asks for all cells it
// draws), each result put into the cache as the list does. Seconds; the cache's peak use goes
// to *peak.
double LoaderRound(PlugInManager& manager, const fs::path& folder, int count, std::size_t* peak)
{
    QObject list;
    CThumbPictureCache cache;
    int arrived = 0;
    int pictures = 0;
    SetMessageProc(WindowHandle(&list), [&](Message& m) {
        if (m.message != WM_THUMB_LOADED)
            return LRESULT{0};
        std::unique_ptr<ThumbLoadResult> result(static_cast<ThumbLoadResult*>(m.payload.release()));
        ++arrived;
        pictures += result->picture ? 1 : 0;
        const std::string path = result->tag->path;
        cache.Insert(path, std::move(result));
        *peak = std::max(*peak, cache.UsedBytes());
        return LRESULT{0};
    });
    CThumbLoader loader;
    const double start = Now();
    for (int i = 0; i < count; ++i) {
        const std::string path = FileName(folder, i);
        ThumbLoadRequest request;
        request.image = std::make_unique<Image>(manager, path.c_str());
        request.width = 100;
        request.height = 80;
        request.window = WindowHandle(&list);
        request.tag = std::make_unique<ThumbRequestTag>(ThumbRequestTag{i, path});
        loader.Post(std::move(request));
    }
    while (arrived < count)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double seconds = Now() - start;
    if (pictures != count)
        std::fprintf(stderr, "%d of %d thumbnails were made\n", pictures, count);
    return seconds;
}

double ConvertRound(const fs::path& folder, int count)
{
    const std::string convert = Tool("LUMVEX_BENCH_CONVERT", "/usr/bin/convert");
    const double start = Now();
    for (int i = 0; i < count; ++i)
        if (!Run({convert, "-define", "jpeg:size=200x160", FileName(folder, i), "-thumbnail", "100x80", "ppm:/dev/null"}))
            std::fprintf(stderr, "convert failed on %s\n", FileName(folder, i).c_str());
    return Now() - start;
}

} // namespace

int main(int argc, char** argv)
{
    KeepHeapTop();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const fs::path folder = argc > 3 ? fs::path(argv[3]) : fs::path(LUMVEX_BENCH_ADDFILE_FOLDER);
    if (!MakeFiles(folder, count)) {
        std::fprintf(stderr, "could not make the pictures (convert and cjpeg are needed)\n");
        return 1;
    }
    char pattern[] = "/tmp/addfile_thumbs_bench.XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const fs::path root = pattern;
    benchtools::PreparePlugInRoot(root, LUMVEX_QORSTD_MODULE);
    Application app(argc, argv);
    PlugInManager manager;
    if (!benchtools::LoadStandardPlugIn(manager, root))
        return 1;

    std::vector<double> loader, convert;
    std::size_t peak = 0;
    for (int round = 0; round < rounds; ++round) {
        loader.push_back(LoaderRound(manager, folder, count, &peak));
        convert.push_back(ConvertRound(folder, count));
        std::printf("round %d: loader %.2f s, convert %.2f s\n", round + 1, loader.back(), convert.back());
    }
    benchtools::PrintMachine();
    std::printf("%d JPEG files of 4000 x 3000 to 100 x 80 thumbnails; medians over %d rounds\n", count, rounds);
    std::printf("thumbnail loader (one worker) %.2f s   convert (one process a file) %.2f s   ratio %.2f\n",
                Median(loader), Median(convert), Median(loader) / Median(convert));
    std::printf("cache peak %zu pixel bytes of a budget of %zu\n", peak, CThumbPictureCache::kCapacity);
    fs::remove_all(root);
    return 0;
}
