// Writing picture files through the standard picture plug-in (IDE_QORStd.zpm, loaded by the
// plug-in manager as the programs load it) beside the reference tools on the same files in one
// run:
//   - a lossless quarter turn of a 6000 x 4000 JPEG by RotatePictureFile (the rotate commands'
//     road: "JPEGTrans" into a temporary file, the tags brought up to date, the swap) beside
//     `jpegtran -rotate 90 -perfect -copy all`;
//   - page 25 of a 50-page TIFF rewritten by the image writer (the other 49 pages decoded and
//     encoded again, the swap) beside `tiffcp` of the same 50 pages, which decodes and encodes
//     every page with the same compression (LZW with the horizontal predictor).
//
//     cmake --build build/bench --target encode_bench
//     build/bench/bin/encode_bench [rounds [folder]]      (5 rounds, build/bench/bench-encode)
//
// The pictures are made once and kept (ImageMagick plasma, blurred, with noise; the JPEG by
// cjpeg at quality 90). Each round works on a fresh copy (the copy is not timed); the tools run
// as whole processes, with nothing subtracted; both sides write into the same folder. The two
// take turns round by round, and the medians of wall-clock and processor time are printed with
// ours over the tool's. The goal is within 1.2 times each.
//
// LUMVEX_BENCH_JPEGTRAN, LUMVEX_BENCH_TIFFCP, LUMVEX_BENCH_CJPEG and LUMVEX_BENCH_CONVERT name
// other programs for the tools.

// First: a catalogue record under the entry names a field "slots", a word of Qt's headers.
#include "writing/PictureFiles.h"

#include "BenchTools.h"
#include "PlugInBench.h"
#include "plugins/host/PlugInManager.h"
#include "writing/ImageWriter.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using benchtools::Run;

// Runs a tool as a whole process; its processor time goes to *cpu.
bool RunTimed(const std::vector<std::string>& arguments, double* cpu)
{
    benchtools::ChildCost cost;
    const bool ok = Run(arguments, &cost);
    *cpu = cost.cpu;
    return ok;
}
using benchtools::Tool;
namespace fs = std::filesystem;

constexpr int kJpegWidth = 6000;
constexpr int kJpegHeight = 4000;
constexpr int kPageWidth = 1000;
constexpr int kPageHeight = 750;
constexpr int kPages = 50;
constexpr int kRewrittenPage = 24; // the 25th

bool MakeOnce(const std::string& path, const std::function<bool(const std::string&)>& make)
{
    if (fs::exists(path))
        return true;
    std::printf("making %s (once)\n", path.c_str());
    if (!make(path + ".tmp"))
        return false;
    fs::rename(path + ".tmp", path);
    return true;
}

bool MakeInputs(const fs::path& folder, std::string* jpeg, std::string* tiff)
{
    fs::create_directories(folder);
    const std::string convert = Tool("LUMVEX_BENCH_CONVERT", "/usr/bin/convert");
    *jpeg = (folder / "photo.jpg").string();
    *tiff = (folder / "fifty.tif").string();
    const bool jpegMade = MakeOnce(*jpeg, [&](const std::string& out) {
        const std::string ppm = (folder / "photo.ppm").string();
        const bool made =
            Run({convert, "-size", std::to_string(kJpegWidth) + "x" + std::to_string(kJpegHeight), "-seed", "3",
                 "plasma:fractal", "-blur", "0x2", "-attenuate", "0.6", "+noise", "Gaussian", "-depth", "8", ppm}) &&
            Run({Tool("LUMVEX_BENCH_CJPEG", "cjpeg"), "-quality", "90", "-outfile", out, ppm});
        fs::remove(ppm);
        return made;
    });
    const bool tiffMade = MakeOnce(*tiff, [&](const std::string& out) {
        std::vector<std::string> arguments{convert, "-size",
                                           std::to_string(kPageWidth) + "x" + std::to_string(kPageHeight)};
        for (int page = 0; page < kPages; ++page)
            arguments.insert(arguments.end(), {"-seed", std::to_string(page + 1), "plasma:fractal"});
        arguments.insert(arguments.end(), {"-blur", "0x1", "-depth", "8", "-compress", "lzw", "-define",
                                           "tiff:predictor=2", "TIFF:" + out});
        return Run(arguments);
    });
    return jpegMade && tiffMade;
}

double ProcessorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Wall-clock and processor time of one piece of work; a tool adds its child's processor time
// through the pointer it is given.
struct Times {
    std::vector<double> wall;
    std::vector<double> cpu;

    void Measure(const std::function<bool(double* childCpu)>& work, bool* ok)
    {
        double child = 0;
        const double cpuStart = ProcessorSeconds();
        const auto start = std::chrono::steady_clock::now();
        *ok = work(&child) && *ok;
        wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        cpu.push_back(ProcessorSeconds() - cpuStart + child);
    }
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

using DibPtr = std::unique_ptr<Dib, void (*)(Dib*)>;

// A page of the TIFF's size that none of its pages has.
DibPtr NewPage()
{
    DibPtr dib(NewDib(kPageWidth, kPageHeight, 24), &DeleteDib);
    for (int y = 0; y < kPageHeight && dib; ++y)
        for (int x = 0; x < kPageWidth; ++x)
            dib->SetPixel24(x, y, ((x * 3) & 0xFF) | ((y * 5) & 0xFF) << 8 | ((x ^ y) & 0xFF) << 16);
    return dib;
}

bool RewritePage(PlugInManager& manager, const std::string& path, const Dib& page)
{
    ImageWriter writer(manager);
    if (writer.Open(QORSTD_FORMAT_TIFF, path.c_str()) != 0)
        return false;
    EncodeImageRecord record{};
    record.header = page.header;
    record.bits = page.bits;
    record.pixelFormat = page.GetPixelFormat();
    return writer.WritePage(kRewrittenPage, 1, &record, nullptr, nullptr, nullptr) == 0 &&
           writer.Close(nullptr, nullptr, false) == 0;
}

void Report(const char* what, const Times& ours, const Times& tool, const char* name)
{
    const double wallOurs = Median(ours.wall), wallTool = Median(tool.wall);
    const double cpuOurs = Median(ours.cpu), cpuTool = Median(tool.cpu);
    std::printf("%-34s wall: ours %6.3f s, %-8s %6.3f s, ratio %.2f   processor: ours %6.3f s, %-8s %6.3f s, "
                "ratio %.2f\n",
                what, wallOurs, name, wallTool, wallTool > 0 ? wallOurs / wallTool : 0.0, cpuOurs, name, cpuTool,
                cpuTool > 0 ? cpuOurs / cpuTool : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const fs::path folder = argc > 2 ? fs::path(argv[2]) : fs::path(LUMVEX_BENCH_ENCODE_FOLDER);
    std::string jpeg, tiff;
    if (!MakeInputs(folder, &jpeg, &tiff)) {
        std::fprintf(stderr, "the pictures could not be made in %s\n", folder.c_str());
        return 1;
    }
    benchtools::PrivatePlugInFolder setup;
    PlugInManager manager;
    if (!setup.Make(LUMVEX_QORSTD_MODULE) ||
        setup.StartManager(manager, PlugInManager::kAllFamilies) != 2) {
        std::fprintf(stderr, "the standard picture plug-in could not be loaded\n");
        return 1;
    }
    const std::string jpegtran = Tool("LUMVEX_BENCH_JPEGTRAN", "jpegtran");
    const std::string tiffcp = Tool("LUMVEX_BENCH_TIFFCP", "tiffcp");
    const std::string work = (setup.root / "work").string();
    fs::create_directories(work);
    const std::string turned = work + "/turned.jpg", turnedByTool = work + "/turned-by-tool.jpg";
    const std::string rewritten = work + "/rewritten.tif", copied = work + "/copied.tif";
    const DibPtr page = NewPage();
    Times oursTurn, toolTurn, oursRewrite, toolRewrite;
    bool ok = true;
    RotationRequest request;
    request.angle = 90;
    for (int round = 0; round < rounds && ok; ++round) {
        fs::copy_file(jpeg, turned, fs::copy_options::overwrite_existing);
        oursTurn.Measure([&](double*) { return RotatePictureFile(manager, turned, request) == 1; }, &ok);
        toolTurn.Measure(
            [&](double* cpu) {
                return RunTimed({jpegtran, "-rotate", "90", "-perfect", "-copy", "all", "-outfile", turnedByTool, jpeg},
                                cpu);
            },
            &ok);
        fs::copy_file(tiff, rewritten, fs::copy_options::overwrite_existing);
        oursRewrite.Measure([&](double*) { return RewritePage(manager, rewritten, *page); }, &ok);
        toolRewrite.Measure([&](double* cpu) { return RunTimed({tiffcp, tiff, copied}, cpu); }, &ok);
        fs::remove(copied);
    }
    if (!ok) {
        std::fprintf(stderr, "a round failed\n");
        return 1;
    }
    std::printf("%d rounds, medians\n", rounds);
    Report("JPEG 6000x4000, quarter turn", oursTurn, toolTurn, "jpegtran");
    Report("TIFF 50 pages, page 25 rewritten", oursRewrite, toolRewrite, "tiffcp");
    manager.Shutdown();
    return 0;
}
