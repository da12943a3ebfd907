// The batch rotate beside the reference tools on the same files in one run:
// - the lossless road: forty 4000 x 3000 JPEG pictures turned right by the rotate job's
//   per-file routine (JPEGTrans into a temporary file beside the source, the tags written,
//   the rename over it) beside `jpegtran -copy all -rotate 90 -outfile <tmp> <file>` and a move
//   over the file, run once per file (goal: at most 1.2 times its time);
// - the re-encoding road: forty 4000 x 3000 PNG pictures turned right (decode, turn, encode
//   into a temporary file, rename) beside `convert <file> -rotate 90 <file>` (goal: 1.5 times).
//
//     cmake --build build/release --target rotate_bench
//     build/release/bin/rotate_bench [rounds [folder]]     (3 rounds, build/release/bench-rotate)
//
// The pictures are made once and kept, and copied forty times; each round works on fresh copies
// (the copies are not timed). The two sides take turns round by round; the medians of
// wall-clock time are printed with ours over the tool's.
//
// LUMVEX_BENCH_JPEGTRAN and LUMVEX_BENCH_CONVERT name other programs for the tools.

#include "batch/rotate/RotateJob.h"

#include "BenchTools.h"
#include "PlugInBench.h"
#include "model/FolderFactory.h"
#include "model/VirtualFolder.h"
#include "platform/base/LargeBlock.h"
#include "plugins/host/PlugInManager.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <list>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using benchtools::Median;
using benchtools::Now;

constexpr int kFiles = 40;
const std::string kSize = "4000x3000";

bool MakeSource(const fs::path& folder, const std::string& convert, const std::string& name, std::string* source)
{
    fs::create_directories(folder);
    *source = (folder / name).string();
    if (fs::exists(*source))
        return true;
    std::printf("making %s (once)\n", source->c_str());
    const std::string made = (folder / ("made-" + name)).string();
    if (!benchtools::Run({convert, "-size", kSize, "gradient:navy-orange", "-attenuate", "0.4", "+noise", "Gaussian",
                          "-quality", "90", made}))
        return false;
    fs::rename(made, *source);
    return true;
}

std::vector<std::string> FreshCopies(const std::string& source, const fs::path& folder)
{
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::vector<std::string> copies;
    const std::string extension = fs::path(source).extension().string();
    for (int i = 0; i < kFiles; ++i) {
        const fs::path copy = folder / ("photo-" + std::to_string(i) + extension);
        fs::copy_file(source, copy);
        copies.push_back(copy.string());
    }
    return copies;
}

// Our side: the job's per-file routine over entries of the copies, written over them.
bool RotateOurs(PlugInManager& manager, const std::vector<std::string>& files)
{
    std::list<std::string> modified, created, deleted;
    RotateJob job(nullptr, &modified, &created, &deleted, "");
    job.SetPlugIns(&manager);
    job.ApplyToAll = 1;
    job.CurrentOperation = RotateRight;
    job.FileOutput = BatchOutputOptions::kReplaceSource;
    CDirRefTable selection;
    for (const std::string& file : files)
        selection.Add(DirEntryRefCountPtr::DirEntryRefCountPtrFromRaw(new CDirEntry(file, nullptr, {}, nullptr, nullptr)));
    job.SetSelection(&selection);
    bool ok = true;
    for (int i = 0; i < job.GetItemCount(); ++i)
        ok = job.ProcessFile(i, nullptr, nullptr) && ok;
    if (!job.Failures.empty())
        std::fprintf(stderr, "%s\n", job.Failures.front().c_str());
    return ok && modified.size() == files.size();
}

bool JpegtranTool(const std::string& jpegtran, const std::vector<std::string>& files)
{
    for (const std::string& file : files) {
        const std::string turned = file + ".turned";
        if (!benchtools::Run({jpegtran, "-copy", "all", "-rotate", "90", "-outfile", turned, file}))
            return false;
        fs::rename(turned, file);
    }
    return true;
}

bool ConvertTool(const std::string& convert, const std::vector<std::string>& files)
{
    for (const std::string& file : files)
        if (!benchtools::Run({convert, file, "-rotate", "90", file}))
            return false;
    return true;
}

struct Road {
    const char* name;
    std::string source;
    std::function<bool(const std::vector<std::string>&)> tool;
    double goal;
    std::vector<double> ours, tools;
};

} // namespace

int main(int argc, char** argv)
{
    KeepHeapTop();
    benchtools::MapLargeBlocks();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const fs::path folder = argc > 2 ? fs::path(argv[2]) : fs::path(LUMVEX_BENCH_ROTATE_FOLDER);
    const std::string convert = benchtools::Tool("LUMVEX_BENCH_CONVERT", "/usr/bin/convert");
    const std::string jpegtran = benchtools::Tool("LUMVEX_BENCH_JPEGTRAN", "/usr/bin/jpegtran");
    benchtools::PrintMachine();
    Road roads[] = {
        {"JPEG, lossless", "", [&](const std::vector<std::string>& f) { return JpegtranTool(jpegtran, f); }, 1.2, {}, {}},
        {"PNG, re-encoded", "", [&](const std::vector<std::string>& f) { return ConvertTool(convert, f); }, 1.5, {}, {}},
    };
    if (!MakeSource(folder, convert, "source.jpg", &roads[0].source) ||
        !MakeSource(folder, convert, "source.png", &roads[1].source)) {
        std::fprintf(stderr, "could not make the pictures\n");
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
    for (int round = 0; round < rounds; ++round)
        for (Road& road : roads) {
            std::vector<std::string> files = FreshCopies(road.source, setup.root / "ours");
            double start = Now();
            if (!RotateOurs(manager, files)) {
                std::fprintf(stderr, "our round failed (%s)\n", road.name);
                return 1;
            }
            road.ours.push_back(Now() - start);
            files = FreshCopies(road.source, setup.root / "tool");
            start = Now();
            if (!road.tool(files)) {
                std::fprintf(stderr, "the tool failed (%s)\n", road.name);
                return 1;
            }
            road.tools.push_back(Now() - start);
        }
    std::printf("%d rounds, medians, %d pictures of %s turned right\n", rounds, kFiles, kSize.c_str());
    for (const Road& road : roads) {
        const double ours = Median(road.ours), tool = Median(road.tools);
        std::printf("  %s: rotate job %.2f s, tool %.2f s: %.2f times (goal %.1f)\n", road.name, ours, tool,
                    ours / tool, road.goal);
    }
    ShutdownFolderModel();
    manager.Shutdown();
    return 0;
}
