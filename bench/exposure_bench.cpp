// The batch exposure beside ImageMagick on the same files in one run: forty 4000 x 3000 JPEG
// pictures given brightness +20 and contrast +10 by the exposure job's per-file routine (decode
// through the standard picture plug-in, the exposure sheet's brightness page applied, encode
// into a temporary file beside the source, rename over it) beside
// `convert <file> -brightness-contrast 20x10 <file>` run once per file.
//
//     cmake --build build/release --target exposure_bench
//     build/release/bin/exposure_bench [rounds [folder]]     (3 rounds, build/release/bench-exposure)
//
// The picture is made once and kept (a gradient with noise, quality 90) and copied forty times;
// each round works on fresh copies (the copies are not timed). The two take turns round by
// round; the medians of wall-clock time are printed with ours over the tool's. The goal is at
// most 1.5 times the tool's time.
//
// LUMVEX_BENCH_CONVERT names another program for the tool.

#include "batch/exposure/FilterJob.h"

#include "BenchTools.h"
#include "PlugInBench.h"
#include "editing/pages/ExposureDlg.h"
#include "editing/testing/RecordingFilterCB.h"
#include "model/FolderFactory.h"
#include "model/VirtualFolder.h"
#include "platform/base/LargeBlock.h"
#include "plugins/host/PlugInManager.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <list>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 40;
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr long kPictureKb = long{kWidth} * kHeight * 3 / 1024;

bool MakeSource(const fs::path& folder, const std::string& convert, std::string* source)
{
    return benchtools::MakeSourceOnce(
        folder, "source.jpg", convert, kWidth, kHeight,
        {"gradient:navy-orange", "-attenuate", "0.4", "+noise", "Gaussian", "-quality", "90"}, source);
}

// Our side: the job's per-file routine over entries of the copies, written over them, with the
// exposure sheet's brightness page set to +20 and +10 as one setting for all.
bool ExposureOurs(PlugInManager& manager, const std::vector<std::string>& files, long* peakKb)
{
    std::list<std::string> modified, created, deleted;
    FilterJob job(nullptr, &modified, &created, &deleted, "");
    job.SetPlugIns(&manager);
    job.FilterName = "EXPOSURE";
    job.FileOutput = BatchOutputOptions::kReplaceSource;
    job.ApplyToAll = 1;
    QWidget parent;
    RecordingFilterCB host;
    CExposureDlg sheet(PF_RGB24);
    sheet.SetPixelFormat(PF_RGB24);
    FilterInfo info{};
    sheet.Attach(&info, &host);
    host.sheet = &sheet;
    QWidget* window = nullptr;
    if (!sheet.CreateSheet(&parent, &window))
        return false;
    sheet.SelectPage(1);
    sheet.BrightnessPage().BrightnessSlider().SetPos(20);
    sheet.BrightnessPage().ContrastSlider().SetPos(10);
    sheet.SaveSettings(&job.CommonSettings);
    job.Sheet = &sheet;
    CDirRefTable selection;
    for (const std::string& file : files)
        selection.Add(
            DirEntryRefCountPtr::DirEntryRefCountPtrFromRaw(new CDirEntry(file, nullptr, {}, nullptr, nullptr)));
    job.SetSelection(&selection);
    benchtools::PeakMemory peak;
    peak.Start();
    bool ok = true;
    for (int i = 0; i < job.GetItemCount(); ++i)
        ok = job.ProcessFile(i, nullptr, nullptr) && ok;
    *peakKb = peak.RiseKb();
    job.Sheet = nullptr;
    if (!job.Failures.empty())
        std::fprintf(stderr, "%s\n", job.Failures.front().c_str());
    return ok && modified.size() == files.size();
}

bool ExposureTool(const std::string& convert, const std::vector<std::string>& files, long* peakKb)
{
    benchtools::ChildCost cost;
    for (const std::string& file : files)
        if (!benchtools::Run({convert, file, "-brightness-contrast", "20x10", file}, &cost))
            return false;
    *peakKb = cost.peakKb;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    KeepHeapTop();
    benchtools::MapLargeBlocks();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const fs::path folder = argc > 2 ? fs::path(argv[2]) : fs::path(LUMVEX_BENCH_EXPOSURE_FOLDER);
    const std::string convert = benchtools::Tool("LUMVEX_BENCH_CONVERT", "/usr/bin/convert");
    benchtools::PrintMachine();
    std::string source;
    if (!MakeSource(folder, convert, &source)) {
        std::fprintf(stderr, "could not make the picture\n");
        return 1;
    }
    benchtools::PrivatePlugInFolder setup;
    PlugInManager manager;
    if (!setup.Make(LUMVEX_QORSTD_MODULE) || setup.StartManager(manager, PlugInManager::kAllFamilies) < 1) {
        std::fprintf(stderr, "the plug-in manager did not start\n");
        return 1;
    }
    FolderModelPlugIns plugIns(&manager);
    InitializeFolderModel(&plugIns);
    benchtools::RoundMedians medians;
    if (!benchtools::RunAlternatingRounds(
            rounds, source, setup.root, kFiles,
            [&](const std::vector<std::string>& files, long* peak) { return ExposureOurs(manager, files, peak); },
            [&](const std::vector<std::string>& files, long* peak) { return ExposureTool(convert, files, peak); },
            &medians))
        return 1;
    const double ourTime = medians.ours, toolTime = medians.tool;
    const long ourPeak = medians.ourPeakKb, toolPeak = medians.toolPeakKb;
    std::printf("%d rounds, medians: %d JPEG %dx%d, brightness +20, contrast +10\n", rounds, kFiles, kWidth, kHeight);
    std::printf("  exposure job %.2f s, convert %.2f s: %.2f times (goal 1.5)\n", ourTime, toolTime,
                ourTime / toolTime);
    std::printf("  peak memory: ours %ld kB (%.2f pictures), convert's largest %ld kB\n", ourPeak,
                double(ourPeak) / double(kPictureKb), toolPeak);
    ShutdownFolderModel();
    manager.Shutdown();
    return 0;
}
