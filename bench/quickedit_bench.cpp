// The viewer's quick edits on a 24-megapixel picture as a person meets them: a quarter turn to
// the right and the negative of the shown picture, each through the viewer's command (the
// current bitmap read, the new one made, put into the edit history and shown in the image
// view), beside `vips rot in.v out.v d90` and `vips invert in.v out.v` on the same picture in
// vips' own format (read by mapping the file) as whole processes, taking turns. Medians over
// the rounds. Then 49 edits in a row, with the peak memory they left and the edits the history
// kept (it keeps whole pictures, at most a quarter of the machine's memory).
//
//     cmake --build build/bench --target quickedit_bench
//     build/bench/bin/quickedit_bench [rounds [folder]]    (the picture in build/bench/bench-quickedit)
//
// The picture is made once and kept: 6000 x 4000, 24 bits, smooth gradients with noise, as a
// binary PPM that vips converts to its format, and the same pixels as a BMP that the viewer
// reads through the standard picture plug-in.
// LUMVEX_BENCH_VIPS names another vips.

#include "BenchPlugInHost.h"
#include "BenchTools.h"
#include "core/Options.h"
#include "imaging/Dib.h"
#include "platform/ui/Application.h"
#include "plugins/host/PlugInManager.h"
#include "viewer/Viewer.h"
#include "viewer/ViewerEditing.h"

#include <QCoreApplication>
#include <QWidget>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using benchtools::Median;
using benchtools::Now;
using benchtools::Run;
using benchtools::Tool;

namespace fs = std::filesystem;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

bool MakePicture(const fs::path& folder, const std::string& vips)
{
    fs::create_directories(folder);
    const fs::path ppm = folder / "picture.ppm";
    if (!fs::exists(ppm)) {
        std::printf("making the picture in %s (once)\n", folder.c_str());
        std::vector<unsigned char> row(static_cast<std::size_t>(kWidth) * 3);
        std::ofstream out((ppm.string() + ".tmp").c_str(), std::ios::binary);
        out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
        unsigned seed = 1;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                seed = seed * 1103515245u + 12345u;
                const int noise = static_cast<int>((seed >> 16) & 15) - 8;
                row[3 * x] = static_cast<unsigned char>(std::clamp(x * 255 / kWidth + noise, 0, 255));
                row[3 * x + 1] = static_cast<unsigned char>(std::clamp(y * 255 / kHeight + noise, 0, 255));
                row[3 * x + 2] = static_cast<unsigned char>(std::clamp((x + y) * 255 / (kWidth + kHeight) - noise, 0, 255));
            }
            out.write(reinterpret_cast<const char*>(row.data()), static_cast<long>(row.size()));
        }
        out.close();
        fs::rename(ppm.string() + ".tmp", ppm);
    }
    const fs::path bmp = folder / "picture.bmp";
    if (!fs::exists(bmp)) {
        // The same pixels bottom-up, blue-green-red, for the standard plug-in.
        std::ifstream in(ppm, std::ios::binary);
        std::string magic;
        int w = 0, h = 0, m = 0;
        in >> magic >> w >> h >> m;
        in.get();
        std::vector<unsigned char> pixels(static_cast<std::size_t>(kWidth) * kHeight * 3);
        in.read(reinterpret_cast<char*>(pixels.data()), static_cast<long>(pixels.size()));
        const std::uint32_t stride = kWidth * 3;
        const std::uint32_t imageSize = stride * kHeight;
        unsigned char header[54] = {'B', 'M'};
        const auto put32 = [&header](int at, std::uint32_t value) {
            for (int i = 0; i < 4; ++i)
                header[at + i] = static_cast<unsigned char>(value >> (8 * i));
        };
        put32(2, 54 + imageSize);
        put32(10, 54);
        put32(14, 40);
        put32(18, kWidth);
        put32(22, kHeight);
        header[26] = 1;
        header[28] = 24;
        put32(34, imageSize);
        std::ofstream out((bmp.string() + ".tmp").c_str(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(header), sizeof header);
        std::vector<unsigned char> row(stride);
        for (int y = kHeight - 1; y >= 0; --y) {
            const unsigned char* from = pixels.data() + static_cast<std::size_t>(y) * stride;
            for (int x = 0; x < kWidth; ++x) {
                row[3 * x] = from[3 * x + 2];
                row[3 * x + 1] = from[3 * x + 1];
                row[3 * x + 2] = from[3 * x];
            }
            out.write(reinterpret_cast<const char*>(row.data()), static_cast<long>(row.size()));
        }
        out.close();
        fs::rename(bmp.string() + ".tmp", bmp);
    }
    const fs::path v = folder / "picture.v";
    if (!fs::exists(v) && !Run({vips, "copy", ppm.string(), v.string()}))
        return false;
    return true;
}

bool Wait(const std::function<bool()>& condition)
{
    const double end = Now() + 120;
    while (!condition() && Now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return condition();
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    benchtools::MapLargeBlocks();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const fs::path folder = argc > 2 ? fs::path(argv[2]) : fs::path(LUMVEX_BENCH_QUICKEDIT_FOLDER);
    const std::string vips = Tool("LUMVEX_BENCH_VIPS", "vips");
    if (!MakePicture(folder, vips)) {
        std::fprintf(stderr, "could not make the picture (vips is needed)\n");
        return 1;
    }
    char pattern[] = "/tmp/quickedit_bench.XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const fs::path root = pattern;
    benchtools::PreparePlugInRoot(root, LUMVEX_QORSTD_MODULE);

    Application app(argc, argv);
    PlugInManager manager;
    if (!benchtools::LoadStandardPlugIn(manager, root))
        return 1;
    COptions options("Software\\Qor Systems\\Lumvex\\70");
    QWidget frame;
    frame.resize(1280, 800);
    frame.show();
    const HWND handle = WindowHandle(&frame);
    auto pictures = std::make_unique<ViewerPictures>(manager, &options, &frame, handle);
    pictures->GetImageWindow()->setGeometry(0, 0, 1280, 800);
    pictures->GetImageWindow()->show();
    int loads = 0;
    SetMessageProc(handle, [&](Message& message) -> LRESULT {
        if (message.message == WM_VIEWER_LOAD_COMPLETE) {
            ++loads;
            pictures->OnLoadComplete();
        }
        return 0;
    });
    // The frame's part: the edit history's hooks answered by the editing host.
    struct Host : ViewerHost {
        ViewerEditing* editing = nullptr;
        Dib* GetEditedPicture() override { return editing->History().GetCurrent(); }
        void ClearEditHistory() override { editing->ClearHistory(); }
    } host;
    pictures->SetHost(&host);
    auto editing = std::make_unique<ViewerEditing>(*pictures, nullptr);
    host.editing = editing.get();

    ViewerOpenRequest request;
    request.paths = {(folder / "picture.bmp").string()};
    pictures->OpenPaths(request);
    if (!Wait([&] { return loads >= 1 && !pictures->GetImageView()->IsLoading(); })) {
        std::fprintf(stderr, "the picture did not load\n");
        return 1;
    }
    // The first edit reads the page at full size; it is made ready here, as a person's first
    // look at the picture would.
    bool owned = false;
    Dib* first = pictures->GetCurrentDib(&owned);
    if (owned)
        DeleteDib(first);

    const std::string in = (folder / "picture.v").string();
    const std::string out = (root / "out.v").string();
    std::vector<double> ours[2], theirs[2];
    const UINT commands[2] = {ID_VIEWER_ROTATE_RIGHT, ID_VIEWER_NEGATIVE};
    const std::vector<std::string> vipsCommands[2] = {{vips, "rot", in, out, "d90"}, {vips, "invert", in, out}};
    for (int round = 0; round < rounds; ++round) {
        for (int k = 0; k < 2; ++k) {
            double start = Now();
            if (!Run(vipsCommands[k])) {
                std::fprintf(stderr, "vips failed\n");
                return 1;
            }
            theirs[k].push_back(Now() - start);
            start = Now();
            pictures->RunCommand(commands[k]);
            QCoreApplication::processEvents();
            ours[k].push_back(Now() - start);
            pictures->RunCommand(ID_VIEWER_UNDO);
        }
    }
    fs::remove(out);

    benchtools::PrintMachine();
    std::printf("%d x %d, 24 bits; medians over %d rounds\n", kWidth, kHeight, rounds);
    const char* names[2] = {"quarter turn right", "negative          "};
    for (int k = 0; k < 2; ++k) {
        const double a = Median(ours[k]);
        const double b = Median(theirs[k]);
        std::printf("%s  viewer %8.1f ms   vips %8.1f ms   %.2f x vips   (goal: within 2 x)\n", names[k], a * 1000,
                    b * 1000, a / b);
    }

    editing->ClearHistory();
    benchtools::PeakMemory peak;
    const bool peakKnown = peak.Start();
    for (int i = 0; i < 49; ++i)
        pictures->RunCommand(i % 2 ? ID_VIEWER_NEGATIVE : ID_VIEWER_ROTATE_RIGHT);
    QCoreApplication::processEvents();
    std::printf("49 edits: %d kept (%.0f MB of pictures, limit a quarter of %.0f MB), peak rise %s%ld MB, "
                "process peak %ld MB\n",
                editing->History().GetPosition(), editing->History().GetHeldBytes() / 1048576.0,
                TotalPhysicalMemory() / 1048576.0, peakKnown ? "" : "(unknown) ", peak.RiseKb() / 1024,
                benchtools::StatusKb("VmHWM") / 1024);
    editing.reset();
    pictures.reset();
    fs::remove_all(root);
    return 0;
}
