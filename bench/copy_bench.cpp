// Copies of many pictures beside the tools that do the same work: a tree of 2,000 files of
// 2 MB in 20 folders copied by files::CopyPath (whose copy is on disc when it answers) beside
// `cp -r` followed by `sync` (the same promise kept by the tools). The two take turns, round by
// round; the medians of the wall times are printed with their ratio and the load average.
//
//     copy_bench [files [megabytes per file [rounds]]]

#include "BenchTools.h"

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

    std::vector<double> ours, theirs;
    bool ran = true;
    for (int round = 0; round < rounds && ran; ++round) {
        const std::string oursCopy = work + "/copy-ours";
        const std::string theirCopy = work + "/copy-cp";
        double start = benchtools::Now();
        ran = files::CopyPath(tree, oursCopy) == ERROR_SUCCESS;
        ours.push_back(benchtools::Now() - start);
        start = benchtools::Now();
        ran = ran && benchtools::Run({cp, "-r", tree, theirCopy}) && benchtools::Run({syncTool});
        theirs.push_back(benchtools::Now() - start);
        files::RemoveFolderTree(oursCopy);
        files::RemoveFolderTree(theirCopy);
        sync(); // the deletions are not left for the next round to pay
    }
    files::RemoveFolderTree(work);
    if (!ran) {
        std::fprintf(stderr, "a round failed\n");
        return 1;
    }
    const double o = benchtools::Median(ours), t = benchtools::Median(theirs);
    std::printf("tree of %d files of %d MB in %d folders, %d rounds: files::CopyPath %.3f s; cp -r + sync %.3f s;"
                " ratio %.2f\n",
                count, megabytes, kFolders, rounds, o, t, o / t);
    benchtools::PrintMachine();
    return 0;
}
