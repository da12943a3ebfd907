// The viewer as a person meets it: the time from asking for a 24-megapixel JPEG to its first
// paint fitted into the window, then the time of each Page Down through 50 such pictures, the
// next one having been read ahead in the idle time before the key (as a person looks at each
// picture for a moment). Beside it, in the same run and taking turns picture by picture,
// `djpeg -scale 1/4` of the same files as whole processes: the decode a fitted picture needs at
// least. Step and read-ahead together are what each picture costs when a person pages through
// them: that is the throughput figure. Medians over the pictures.
//
//     cmake --build build/bench --target viewer_bench
//     build/bench/bin/viewer_bench [count [folder]]    (50 files in build/bench/bench-viewer-jpegs)
//
// The files are made once and kept: one photograph-like picture of 6000 x 4000 (ImageMagick's
// plasma, blurred, with noise), each file of it shifted and perhaps mirrored, written by cjpeg at
// quality 90. The window is 1280 x 800 on the offscreen platform. LUMVEX_BENCH_DJPEG,
// LUMVEX_BENCH_CJPEG and LUMVEX_BENCH_CONVERT name other programs for the tools.

#include "BenchPlugInHost.h"
#include "BenchTools.h"
#include "core/Options.h"
#include "platform/ui/Application.h"
#include "plugins/host/PlugInManager.h"
#include "viewer/Viewer.h"

#include <QWidget>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using benchtools::Median;
using benchtools::LoadStandardPlugIn;
using benchtools::Now;
using benchtools::PreparePlugInRoot;
using benchtools::Run;
using benchtools::Tool;

namespace fs = std::filesystem;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

std::string FileName(const fs::path& folder, int index)
{
    char name[32];
    std::snprintf(name, sizeof(name), "photo-%03d.jpg", index);
    return (folder / name).string();
}

bool MakeFiles(const fs::path& folder, int count)
{
    fs::create_directories(folder);
    const std::string base = (folder / "base.ppm").string();
    if (!fs::exists(base)) {
        std::printf("making the pictures in %s (once)\n", folder.c_str());
        const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
        if (!Run({Tool("LUMVEX_BENCH_CONVERT", "/usr/bin/convert"), "-size", size, "-seed", "1", "plasma:fractal",
                  "-blur", "0x2", "-attenuate", "0.6", "+noise", "Gaussian", "-depth", "8", base + ".tmp.ppm"}))
            return false;
        fs::rename(base + ".tmp.ppm", base);
    }
    std::vector<unsigned char> source;
    std::vector<unsigned char> picture;
    const std::string shifted = (folder / "shifted.ppm").string();
    for (int i = 0; i < count; ++i) {
        const std::string name = FileName(folder, i);
        if (fs::exists(name))
            continue;
        if (source.empty()) {
            std::ifstream in(base, std::ios::binary);
            std::string magic;
            int w = 0, h = 0, m = 0;
            in >> magic >> w >> h >> m;
            in.get();
            if (magic != "P6" || w != kWidth || h != kHeight || m != 255)
                return false;
            source.resize(static_cast<std::size_t>(kWidth) * kHeight * 3);
            in.read(reinterpret_cast<char*>(source.data()), static_cast<long>(source.size()));
        }
        picture.resize(source.size());
        const int dx = (i * 397) % kWidth;
        const int dy = (i * 211) % kHeight;
        for (int y = 0; y < kHeight; ++y) {
            const unsigned char* from = source.data() + static_cast<std::size_t>((y + dy) % kHeight) * kWidth * 3;
            unsigned char* to = picture.data() + static_cast<std::size_t>(y) * kWidth * 3;
            for (int x = 0; x < kWidth; ++x)
                std::memcpy(to + 3 * x, from + 3 * ((i % 2 ? kWidth - 1 - x : x + dx) % kWidth), 3);
        }
        {
            std::ofstream out(shifted, std::ios::binary);
            out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
            out.write(reinterpret_cast<const char*>(picture.data()), static_cast<long>(picture.size()));
        }
        if (!Run({Tool("LUMVEX_BENCH_CJPEG", "cjpeg"), "-quality", "90", "-outfile", name + ".tmp", shifted}))
            return false;
        fs::rename(name + ".tmp", name);
    }
    fs::remove(shifted);
    return true;
}

// Runs the event loop until the condition holds (or 60 s pass).
bool Wait(const std::function<bool()>& condition)
{
    const double end = Now() + 60;
    while (!condition() && Now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return condition();
}

struct Viewer {
    QWidget frame;
    std::unique_ptr<ViewerPictures> pictures;
    int loads = 0;
};

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int count = argc > 1 ? std::max(2, std::atoi(argv[1])) : 50;
    const fs::path folder = argc > 2 ? fs::path(argv[2]) : fs::path(LUMVEX_BENCH_VIEWER_FOLDER);
    if (!MakeFiles(folder, count)) {
        std::fprintf(stderr, "could not make the pictures (convert and cjpeg are needed)\n");
        return 1;
    }
    char pattern[] = "/tmp/viewer_bench.XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const fs::path root = pattern;
    PreparePlugInRoot(root, LUMVEX_QORSTD_MODULE);

    // djpeg takes its turn before each picture of the viewer, as a whole process.
    const std::string djpeg = Tool("LUMVEX_BENCH_DJPEG", "djpeg");
    std::vector<double> djpegTimes;
    const auto runDjpeg = [&](int i) {
        const double start = Now();
        const bool ok = Run({djpeg, "-scale", "1/4", "-outfile", "/dev/null", FileName(folder, i)});
        djpegTimes.push_back(Now() - start);
        return ok;
    };
    if (!runDjpeg(0)) {
        std::fprintf(stderr, "djpeg failed\n");
        return 1;
    }

    const double programStart = Now();
    Application app(argc, argv);
    PlugInManager manager;
    if (!LoadStandardPlugIn(manager, root))
        return 1;
    COptions options("Software\\Qor Systems\\Lumvex\\70");
    Viewer viewer;
    viewer.frame.resize(1280, 800);
    viewer.frame.show();
    const HWND handle = WindowHandle(&viewer.frame);
    viewer.pictures = std::make_unique<ViewerPictures>(manager, &options, &viewer.frame, handle);
    viewer.pictures->GetImageWindow()->setGeometry(0, 0, 1280, 800);
    viewer.pictures->GetImageWindow()->show();
    SetMessageProc(handle, [&viewer](Message& message) -> LRESULT {
        if (message.message == WM_VIEWER_LOAD_COMPLETE) {
            ++viewer.loads;
            viewer.pictures->OnLoadComplete();
        }
        return 0;
    });

    ViewerOpenRequest request;
    for (int i = 0; i < count; ++i)
        request.paths.push_back(FileName(folder, i));
    const double openStart = Now();
    viewer.pictures->OpenPaths(request);
    const bool first = Wait([&] { return viewer.loads >= 1; });
    QCoreApplication::processEvents();
    const double firstPaint = Now() - openStart;
    const double fromProgramStart = Now() - programStart;
    if (!first) {
        std::fprintf(stderr, "the first picture did not load\n");
        return 1;
    }

    std::vector<double> steps, idles, perPicture;
    for (int i = 1; i < count; ++i) {
        if (!runDjpeg(i)) {
            std::fprintf(stderr, "djpeg failed\n");
            return 1;
        }
        // The moment the picture is looked at: idle time reads the next one ahead.
        const double idleStart = Now();
        while (viewer.pictures->OnIdle(true))
            QCoreApplication::processEvents();
        const double idle = Now() - idleStart;
        const int loadsBefore = viewer.loads;
        const double stepStart = Now();
        viewer.pictures->RunCommand(ID_VIEWER_NEXT);
        if (!Wait([&] { return viewer.loads > loadsBefore; })) {
            std::fprintf(stderr, "picture %d did not load\n", i);
            return 1;
        }
        QCoreApplication::processEvents();
        const double step = Now() - stepStart;
        steps.push_back(step);
        idles.push_back(idle);
        perPicture.push_back(step + idle);
    }
    const double djpegPerFile = Median(djpegTimes);
    const double perStep = Median(steps);
    const double perIdle = Median(idles);
    const double throughput = Median(perPicture);
    benchtools::PrintMachine();
    std::printf("%d pictures of %d x %d, window 1280 x 800; medians over the pictures\n", count, kWidth, kHeight);
    std::printf("djpeg -scale 1/4, whole process     %8.1f ms per file (taking turns with the viewer)\n",
                djpegPerFile * 1000);
    std::printf("first paint after the open request %8.1f ms (%.1f ms from the program's start), %.2f x djpeg\n",
                firstPaint * 1000, fromProgramStart * 1000, firstPaint / djpegPerFile);
    std::printf("Page Down to the painted picture    %8.1f ms per step (slowest %.1f ms), %.2f x djpeg\n",
                perStep * 1000, *std::max_element(steps.begin(), steps.end()) * 1000, perStep / djpegPerFile);
    std::printf("idle read-ahead before each step    %8.1f ms per picture, %.2f x djpeg\n", perIdle * 1000,
                perIdle / djpegPerFile);
    std::printf("throughput: step and read-ahead     %8.1f ms per picture (%.1f pictures/s), %.2f x djpeg's time"
                "   (goal: within 1.5 x)\n",
                throughput * 1000, 1 / throughput, throughput / djpegPerFile);
    viewer.pictures.reset();
    fs::remove_all(root);
    return 0;
}
