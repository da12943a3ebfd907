// Paging through a multi-page TIFF in the photo editor's window with every page edited: each
// step keeps the page left as its zlib copy in the work folder and brings the next page, from
// the file on the first pass and from its copy on the second. Beside it, in the same rounds,
// the same pages through the reference tools: `tiffcp -c none` writing every page unpacked and
// `gzip -6` packing the result. Targets: a pass takes at most 1.5 x the tools' time, and the
// window's memory rises by at most two pages' pictures.
//
//     cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMVEX_BENCH=ON
//     cmake --build build/release --target editor_pages_bench
//     build/release/bin/editor_pages_bench [pages] [width] [height] [rounds]

#include "BenchPictures.h"
#include "BenchPlugInHost.h"
#include "BenchTools.h"
#include "photoeditor/EditorWindows.h"
#include "photoeditor/frame/EditorFrame.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "plugins/interface/LumvexPlugIn.h"
#include "writing/ImageWriter.h"

#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace benchtools;

bool WriteTiff(PlugInManager& manager, const std::string& path, int pages, int width, int height)
{
    std::unique_ptr<Dib, void (*)(Dib*)> picture(Photo(width, height), DeleteDib);
    ImageWriter writer(manager);
    if (writer.Open(QORSTD_FORMAT_TIFF, path.c_str()) != 0)
        return false;
    for (int page = 0; page < pages; ++page) {
        picture->bits[0] = static_cast<BYTE>(page); // pages differ
        EncodeImageRecord record{};
        record.header = picture->header;
        record.bits = picture->bits;
        record.pixelFormat = picture->GetPixelFormat();
        if (writer.WritePage(page, 1, &record, nullptr, nullptr, nullptr) != 0)
            return false;
    }
    return writer.Close(nullptr, nullptr, false) == 0;
}

// One pass over every page: the page is edited and left for the next.
double Pass(CQORPhotoEditorFrame& frame, int pages, bool forward)
{
    const double start = Now();
    for (int step = 0; step < pages; ++step) {
        const int page = forward ? step : pages - 1 - step;
        frame.GoToPage(page, true);
        const_cast<Dib*>(frame.Picture())->bits[0] ^= 0xFF;
        frame.SetModified(true);
    }
    return Now() - start;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    MapLargeBlocks();
    const int pages = argc > 1 ? std::max(2, std::atoi(argv[1])) : 20;
    const int width = argc > 2 ? std::max(16, std::atoi(argv[2])) : 4000;
    const int height = argc > 3 ? std::max(16, std::atoi(argv[3])) : 3000;
    const int rounds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("editor_pages_bench." + std::to_string(getpid()));
    PreparePlugInRoot(root, LUMVEX_QORSTD_MODULE);
    setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    Application app(argc, argv);
    PrintMachine();
    auto manager = std::make_unique<PlugInManager>();
    if (!LoadStandardPlugIn(*manager, root))
        return 1;
    manager->ScanFolders(PlugInManager::kAllFamilies);
    const std::string tiff = (root / "pages.tif").string();
    if (!WriteTiff(*manager, tiff, pages, width, height)) {
        std::fprintf(stderr, "the TIFF could not be written\n");
        return 1;
    }
    const std::string tiffcp = Tool("LUMVEX_BENCH_TIFFCP", "tiffcp");
    const std::string gzip = Tool("LUMVEX_BENCH_GZIP", "gzip");
    const std::string unpacked = (root / "unpacked.tif").string();

    std::vector<double> fromFile, fromCopies, tools;
    long riseKb = 0;
    {
        // The edits are thrown away unasked at the end.
        SetMessageBoxHook([](QMessageBox&) { return IDNO; });
        EditorWindowList list;
        list.SetPlugIns(manager.get());
        CQORPhotoEditorFrame* frame = list.OpenNewWindow();
        for (int round = 0; round < rounds; ++round) {
            if (frame->OpenPicture(tiff, 0) != 1) {
                std::fprintf(stderr, "the TIFF did not open\n");
                return 1;
            }
            PeakMemory peak;
            peak.Start();
            fromFile.push_back(Pass(*frame, pages, true));
            fromCopies.push_back(Pass(*frame, pages, false));
            riseKb = std::max(riseKb, peak.RiseKb());
            const double start = Now();
            const bool ok = Run({tiffcp, "-c", "none", tiff, unpacked}) &&
                            Run({"sh", "-c", gzip + " -6 -c '" + unpacked + "' > /dev/null"});
            tools.push_back(ok ? Now() - start : -1);
            std::filesystem::remove(unpacked);
        }
    }
    const double pageKb = static_cast<double>(width) * height * 3 / 1024;
    std::printf("%d pages of %d x %d, %d rounds (medians)\n", pages, width, height, rounds);
    std::printf("  pass from the file:   %8.3f s  (%.2f x tools)\n", Median(fromFile),
                Median(fromFile) / Median(tools));
    std::printf("  pass from the copies: %8.3f s  (%.2f x tools)\n", Median(fromCopies),
                Median(fromCopies) / Median(tools));
    std::printf("  tiffcp + gzip -6:     %8.3f s\n", Median(tools));
    std::printf("  memory rise: %ld kB = %.2f pages' pictures (target 2)\n", riseKb, riseKb / pageKb);
    std::filesystem::remove_all(root);
    return 0;
}
