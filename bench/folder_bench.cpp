// Lists a folder of 50,000 files into directory entries, as the browser does when it shows a
// folder: the file-system folder's records with their sizes, times and attributes and their ID
// lists, then one entry made from each record into an entry table. Beside it, find lists the
// same folder with the size and the modification time of each file. Both run several times in
// turn on a warm cache; the best time of each is printed with their ratio.

#include "model/DataManagerContext.h"
#include "model/DirEntry.h"
#include "model/FolderFactory.h"
#include "model/VirtualFolder.h"

#include "BenchTools.h"
#include "platform/files/Paths.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <time.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Processor time of this thread, user and system: the machine may be busy with other work,
// which wall time would count against whichever side it fell on.
double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The rounds' times, reported as medians.
struct Times {
    std::vector<double> walls;
    std::vector<double> cpus;
    double wall = 0;
    double cpu = 0;
    void Take(double w, double c)
    {
        walls.push_back(w);
        cpus.push_back(c);
        wall = benchtools::Median(walls);
        cpu = benchtools::Median(cpus);
    }
};

// Files of a few sizes with names as cameras give them.
bool MakeFolder(const std::string& folder, int files)
{
    for (int i = 0; i < files; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "/IMG_%06d.JPG", i);
        const int fd = open((folder + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const std::string bytes(static_cast<std::size_t>(i % 97), 'x');
        const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        close(fd);
        if (!written)
            return false;
    }
    return true;
}

// The folder's records, then an entry made from each, into the table. The number of entries.
int ListIntoEntries(const std::string& folderPath, CDataManagerContext& context, CDirRefTable& entries)
{
    RefCountPtr<CVirtualFolder> folder;
    context.CreateFolder(folder, folderPath);
    AssetRecordTable items;
    ItemIDListTable lists;
    if (!folder || !folder->EnumerateChildren(items, lists, &context, 0))
        return -1;
    // The entries take the records and the lists over.
    items.SetOwnsItems(false);
    lists.SetOwnsItems(false);
    entries.Reserve(items.GetCount());
    for (std::int32_t i = 0; i < items.GetCount(); ++i) {
        ItemIDListHolder list;
        list.Attach(lists[i], false);
        entries.Add(DirEntryRefCountPtr::DirEntryRefCountPtrFromRaw(
            new CDirEntry(std::unique_ptr<CDBAssetRec>(items[i]), &context, folder, &list)));
    }
    return entries.GetCount();
}

} // namespace

int main(int argc, char** argv)
{
    const int files = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50000;
    constexpr int kRounds = 5;
    std::string folder;
    if (files::MakeTempFolder(files::TempFolder(), "lumvex-folder-bench-", &folder) != ERROR_SUCCESS ||
        !MakeFolder(folder, files)) {
        std::fprintf(stderr, "cannot make the folder of %d files\n", files);
        return 1;
    }
    const std::string find = benchtools::Tool("LUMVEX_BENCH_FIND", "find");
    InitializeFolderModel(nullptr);
    Times ours, records, reference;
    int listed = 0;
    bool ran = true;
    for (int round = 0; round < kRounds; ++round) {
        CDataManagerContext context("", "");
        {
            CDirRefTable entries;
            const Clock::time_point start = Clock::now();
            const double cpu = CpuSeconds();
            listed = ListIntoEntries(folder, context, entries);
            ours.Take(Seconds(start), CpuSeconds() - cpu);
            // What was timed must also be right: each entry at its file's path, with its size.
            for (std::int32_t i = 0; i < entries.GetCount() && listed >= 0; ++i) {
                CDirEntry* entry = entries[i].Get();
                const std::string name = entry->GetName();
                const double size = entry->LockItemRecord()->size;
                entry->UnlockItemRecord();
                if (entry->GetPath() != folder + "/" + name || size != std::atoi(name.c_str() + 4) % 97)
                    listed = -1;
            }
        }
        {
            // The records alone, for the share that making the entries takes.
            RefCountPtr<CVirtualFolder> made;
            context.CreateFolder(made, folder);
            AssetRecordTable items;
            ItemIDListTable lists;
            const Clock::time_point start = Clock::now();
            const double cpu = CpuSeconds();
            made->EnumerateChildren(items, lists, &context, 0);
            records.Take(Seconds(start), CpuSeconds() - cpu);
        }
        benchtools::ChildCost cost;
        const Clock::time_point start = Clock::now();
        ran = benchtools::Run({find, folder, "-maxdepth", "1", "-printf", "%s %T@\\n"}, &cost) && ran;
        reference.Take(Seconds(start), cost.cpu);
    }
    ShutdownFolderModel();
    files::RemoveFolderTree(folder);
    if (listed != files || !ran) {
        std::fprintf(stderr, "listed %d of %d files%s\n", listed, files, ran ? "" : "; find failed");
        return 1;
    }
    benchtools::PrintMachine();
    std::printf("folder of %d files, median of %d rounds    wall time   processor time\n", files, kRounds);
    std::printf("  records and entries            %8.1f ms  %8.1f ms\n", ours.wall * 1e3, ours.cpu * 1e3);
    std::printf("    of which the records         %8.1f ms  %8.1f ms\n", records.wall * 1e3, records.cpu * 1e3);
    std::printf("  find -printf                   %8.1f ms  %8.1f ms\n", reference.wall * 1e3, reference.cpu * 1e3);
    std::printf("  ratio (ours / find)            %8.2f     %8.2f\n", ours.wall / reference.wall,
                ours.cpu / reference.cpu);
    return 0;
}
