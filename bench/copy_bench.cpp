// Copies of many pictures beside the tools that do the same work: a tree of 2,000 files of
// 2 MB in 20 folders copied by files::CopyPath, and by the transfer engine as a copy request of
// the browser (entry by entry, a progress callback told of every entry and every file's bytes),
// beside `cp -r` followed by `sync` (ours put their copies on disc before they answer: the same
// promise from the tools). They take turns, round by round; the medians of the wall times are
// printed with their ratios and the load average.
//
//     copy_bench [files [megabytes per file [rounds]]]

#include "BenchTools.h"
#include "BenchTransfer.h"

#include "model/FileOperation.h"
#include "model/FileTransfer.h"
#include "model/FolderFactory.h"
#include "platform/base/LargeBlock.h"
#include "platform/files/CopyMove.h"
#include "platform/files/Paths.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFolders = 20;

// Files of pseudo-random bytes (so that nothing below us can shrink them), each unlike the others.
bool MakeTree(const std::string& root, int count, std::size_t size)
{
    std::vector<unsigned char> bytes(size);
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    for (int i = 0; i < count; ++i) {
        const std::string folder = root + "/dir" + std::to_string(i % kFolders);
        if (files::CreateFolders(folder) != ERROR_SUCCESS)
            return false;
        for (std::size_t k = 0; k < size; k += 8) {
            state ^= state << 13, state ^= state >> 7, state ^= state << 17;
            for (std::size_t b = 0; b < 8 && k + b < size; ++b)
                bytes[k + b] = static_cast<unsigned char>(state >> (8 * b));
        }
        const std::string path = folder + "/IMG_" + std::to_string(i) + ".JPG";
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const bool written = write(fd, bytes.data(), size) == static_cast<ssize_t>(size);
        close(fd);
        if (!written)
            return false;
    }
    // The source is on disc before the first round: no round pays for writing it.
    sync();
    return true;
}

int CountCalls(TransferProgress* progress)
{
    ++*static_cast<long*>(progress->context);
    return 2;
}

// The tree copied into the folder as the browser's copy request does it; the callbacks made.
long CopyByEngine(const std::string& tree, const std::string& into)
{
    if (files::CreateFolders(into) != ERROR_SUCCESS)
        return -1;
    benchtools::TransferContext context;
    FileOperationRequest request;
    request.operation = FILEOP_COPY;
    request.entries->Add(context.GetEntry(tree, nullptr, {}));
    long calls = 0;
    request.progressCallback = &CountCalls;
    request.progressContext = &calls;
    FileTransfer transfer(&context);
    return transfer.Run(&request, into, false) == FILEOP_DONE ? calls : -1;
}

} // namespace

int main(int argc, char** argv)
{
    KeepHeapTop();
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const int megabytes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    benchtools::PrintMachine();
    std::string work;
    if (files::MakeTempFolder(LUMVEX_BENCH_COPY_FOLDER, "copy-bench", &work) != ERROR_SUCCESS) {
        std::fprintf(stderr, "cannot make a folder in %s\n", LUMVEX_BENCH_COPY_FOLDER);
        return 1;
    }
    const std::string tree = work + "/tree";
    if (!MakeTree(tree, count, static_cast<std::size_t>(megabytes) << 20)) {
        std::fprintf(stderr, "cannot make the bench's data\n");
        files::RemoveFolderTree(work);
        return 1;
    }
    const std::string cp = benchtools::Tool("LUMVEX_BENCH_CP", "cp");
    const std::string syncTool = benchtools::Tool("LUMVEX_BENCH_SYNC", "sync");

    FolderModelPlugIns plugIns;
    InitializeFolderModel(&plugIns);
    std::vector<double> ours, engine, theirs;
    long calls = 0;
    bool ran = true;
    // Each copy is deleted, and the deletion put on disc, before the next side's turn.
    const auto clear = [](const std::string& copy) {
        files::RemoveFolderTree(copy);
        sync();
    };
    for (int round = 0; round < rounds && ran; ++round) {
        const std::string copy = work + "/copy";
        double start = benchtools::Now();
        ran = files::CopyPath(tree, copy) == ERROR_SUCCESS;
        ours.push_back(benchtools::Now() - start);
        clear(copy);
        start = benchtools::Now();
        ran = ran && benchtools::Run({cp, "-r", tree, copy}) && benchtools::Run({syncTool});
        theirs.push_back(benchtools::Now() - start);
        clear(copy);
        start = benchtools::Now();
        calls = ran ? CopyByEngine(tree, copy) : -1;
        ran = calls >= 0;
        engine.push_back(benchtools::Now() - start);
        clear(copy);
    }
    ShutdownFolderModel();
    files::RemoveFolderTree(work);
    if (!ran) {
        std::fprintf(stderr, "a round failed\n");
        return 1;
    }
    const double o = benchtools::Median(ours), e = benchtools::Median(engine), t = benchtools::Median(theirs);
    std::printf("tree of %d files of %d MB in %d folders, %d rounds:\n", count, megabytes, kFolders, rounds);
    std::printf("  files::CopyPath %.3f s; ratio to cp -r + sync %.2f\n", o, o / t);
    std::printf("  transfer engine with progress (%ld callbacks) %.3f s; ratio to cp -r + sync %.2f\n", calls, e,
                e / t);
    std::printf("  cp -r + sync %.3f s\n", t);
    benchtools::PrintMachine();
    return 0;
}
