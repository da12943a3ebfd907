// The batch convert beside ImageMagick on the same files in one run: forty 24-bit PNG pictures
// (2000 x 1500) converted to JPEG at quality 90 by the convert job's per-file routine (decode
// through the standard picture plug-in, encode into a temporary file, put in place beside the
// source) beside `convert <file>.png -quality 90 <file>.jpg` run once per file.
//
//     cmake --build build/release --target convert_bench
//     build/release/bin/convert_bench [rounds [folder]]     (3 rounds, build/release/bench-convert)
//
// The picture is made once and kept (a gradient with noise) and copied forty times; each round
// works on fresh copies (the copies are not timed). The two take turns round by round; the
// medians of wall-clock time are printed with ours over the tool's. The goal is at most 1.5
// times the tool's time.
//
// LUMVEX_BENCH_CONVERT names another program for the tool.

#include "batch/convert/ConvertJob.h"

#include "BenchTools.h"
#include "PlugInBench.h"
#include "model/FolderFactory.h"
#include "model/VirtualFolder.h"
#include "platform/base/LargeBlock.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/interface/LumvexPlugIn.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <list>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 40;
constexpr int kWidth = 2000;
constexpr int kHeight = 1500;
constexpr long kPictureKb = long{kWidth} * kHeight * 3 / 1024;

bool MakeSource(const fs::path& folder, const std::string& convert, std::string* source)
{
    return benchtools::MakeSourceOnce(
        folder, "source.png", convert, kWidth, kHeight,
        {"gradient:navy-orange", "-attenuate", "0.4", "+noise", "Gaussian", "-type", "TrueColor", "-depth", "8"},
        source);
}

// Our side: the job's per-file routine over entries of the copies, JPEG at quality 90 beside them.
bool ConvertOurs(PlugInManager& manager, const std::vector<std::string>& files, long* peakKb)
{
    std::list<std::string> modified, created, deleted;
    ConvertJob job(nullptr, &modified, &created, &deleted, "");
    job.SetPlugIns(&manager);
    CDirRefTable selection;
    for (const std::string& file : files)
        selection.Add(
            DirEntryRefCountPtr::DirEntryRefCountPtrFromRaw(new CDirEntry(file, nullptr, {}, nullptr, nullptr)));
    job.LoadSettings("Software\\Qor Systems\\Lumvex\\70\\ConvertBench", fs::path(files.front()).parent_path().string(),
                     selection);
    job.TakeFormat(QORSTD_FORMAT_JPEG);
    job.LoadEncoderOptions();
    job.SkipOptions = 1;
    job.PreserveTimeStamps = 0;
    if (job.EncoderOptions.size() >= sizeof(QorStdJpegParams)) {
        QorStdJpegParams params;
        std::memcpy(&params, job.EncoderOptions.data(), sizeof(params));
        params.quality = 90;
        std::memcpy(job.EncoderOptions.data(), &params, sizeof(params));
    }
    benchtools::PeakMemory peak;
    peak.Start();
    bool stop = false;
    for (int i = 0; i < job.GetItemCount() && !stop; ++i)
        job.ProcessFile(i, nullptr, nullptr, &stop);
    job.FinishRun(false);
    *peakKb = peak.RiseKb();
    if (!job.Failures.empty())
        std::fprintf(stderr, "%s\n", job.Failures.front().c_str());
    return job.Failures.empty() && created.size() == files.size();
}

bool ConvertTool(const std::string& convert, const std::vector<std::string>& files, long* peakKb)
{
    benchtools::ChildCost cost;
    for (const std::string& file : files) {
        const std::string jpeg = fs::path(file).replace_extension(".jpg").string();
        if (!benchtools::Run({convert, file, "-quality", "90", jpeg}, &cost))
            return false;
    }
    *peakKb = cost.peakKb;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    KeepHeapTop();
    benchtools::MapLargeBlocks();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const fs::path folder = argc > 2 ? fs::path(argv[2]) : fs::path(LUMVEX_BENCH_CONVERT_FOLDER);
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
            [&](const std::vector<std::string>& files, long* peak) { return ConvertOurs(manager, files, peak); },
            [&](const std::vector<std::string>& files, long* peak) { return ConvertTool(convert, files, peak); },
            &medians))
        return 1;
    const double ourTime = medians.ours, toolTime = medians.tool;
    const long ourPeak = medians.ourPeakKb, toolPeak = medians.toolPeakKb;
    std::printf("%d rounds, medians: %d PNG %dx%d 24-bit -> JPEG quality 90\n", rounds, kFiles, kWidth, kHeight);
    std::printf("  convert job %.2f s, ImageMagick %.2f s: %.2f times (goal 1.5)\n", ourTime, toolTime,
                ourTime / toolTime);
    std::printf("  peak memory: ours %ld kB, ImageMagick's largest %ld kB\n", ourPeak, toolPeak);
    ShutdownFolderModel();
    manager.Shutdown();
    return 0;
}
