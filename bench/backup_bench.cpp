// A full folder backup beside the tools that do the same work: a tree of pictures under two roots
// (5,000 of 400 kB by default, 2 GB) and a catalogue folder of tables, backed up by the backup
// run (the files copied with progress, the catalogue tables copied as the catalogue service
// does, packed into LumvexDB.zip through the ZIP plug-in, the index written), beside `cp -r` of
// the two roots and `zip -r` of the catalogue folder followed by `sync` (the run puts its copies
// on disc before it answers). They take turns, round by round; the medians of the wall times,
// their ratio and the run's rise of the peak resident size are printed.
//
//     backup_bench [pictures [kilobytes per picture [rounds]]]

#include "BenchTools.h"
#include "PlugInBench.h"

#include "core/DBStatus.h"
#include "maintenance/backup/BackupWizard.h"
#include "platform/files/CopyMove.h"
#include "platform/files/Paths.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFolders = 25;

// Pseudo-random bytes, so that nothing below us (nor the packer) can shrink the pictures.
bool WriteRandom(const std::string& path, std::size_t size, std::uint64_t& state, std::vector<unsigned char>& bytes)
{
    bytes.resize(size);
    for (std::size_t k = 0; k < size; k += 8) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        for (std::size_t b = 0; b < 8 && k + b < size; ++b)
            bytes[k + b] = static_cast<unsigned char>(state >> (8 * b));
    }
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = write(fd, bytes.data(), size) == static_cast<ssize_t>(size);
    close(fd);
    return written;
}

// The pictures, half under each root, and the catalogue's tables (text-like, as tables are).
bool MakeData(const std::string& work, int count, std::size_t size, std::vector<CDBBackupItemRec>* items)
{
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    std::vector<unsigned char> bytes;
    for (int i = 0; i < count; ++i) {
        const std::string folder = work + (i % 2 ? "/RootB/dir" : "/RootA/dir") + std::to_string(i % kFolders);
        const std::string path = folder + "/IMG_" + std::to_string(i) + ".JPG";
        if (files::CreateFolders(folder) != ERROR_SUCCESS || !WriteRandom(path, size, state, bytes))
            return false;
        CDBBackupItemRec item;
        item.id = i + 1;
        item.source = path;
        items->push_back(std::move(item));
    }
    const std::string catalogue = work + "/Catalogue";
    if (files::CreateFolders(catalogue) != ERROR_SUCCESS)
        return false;
    for (const char* name : {"Asset.dbf", "Asset.cdx", "Asset.fpt", "Folder.dbf", "ThumbDefn.dbf", "Thumb1.dbf"}) {
        std::string text;
        for (int row = 0; text.size() < (4u << 20); ++row)
            text += "row " + std::to_string(row) + " IMG_" + std::to_string(row * 7 % 5000) + ".JPG 2004-05-06\n";
        const int fd = open((catalogue + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            return false;
        close(fd);
    }
    sync();
    return true;
}

// The catalogue service's copy of the tables into the set folder, on a thread of its own.
struct CatalogueCopier {
    std::string catalogue;
    std::thread worker;

    int Start(backup::CatalogueCopyCallback callback, void* user, const std::string& folder)
    {
        if (worker.joinable())
            worker.join();
        worker = std::thread([=, this] {
            std::vector<std::string> names;
            files::ListFolder(catalogue, &names);
            int done = 0;
            bool copied = true;
            for (const std::string& name : names) {
                copied = copied && files::CopyPath(catalogue + "/" + name, folder + "/" + name) == ERROR_SUCCESS;
                callback(user, 0, ++done * 100 / static_cast<int>(names.size()), false);
            }
            callback(user, copied ? DB_SERVICE_SUCCESS : 1031, 100, true);
        });
        return 0;
    }
    ~CatalogueCopier()
    {
        if (worker.joinable())
            worker.join();
    }
};

bool BackUp(PlugInManager& plugIns, const std::vector<CDBBackupItemRec>& items, CatalogueCopier& copier,
            const std::string& destination, double bytes)
{
    CBackupWizard wizard;
    wizard.SetSpecialFolders({});
    wizard.SetPlugInManager(&plugIns);
    wizard.SetReport([](UINT id, const std::string&) { std::fprintf(stderr, "message %u\n", id); });
    wizard.SetSizeEstimates(24 << 20, 0, bytes);
    backup::BackupRunCalls calls;
    calls.addBackupUnit = [](std::int64_t, CDBBackupUnitRec* unit) {
        unit->unitId = 1;
        unit->rootId = 1;
        return DB_SERVICE_SUCCESS;
    };
    calls.removeBackupUnit = [](std::int64_t) { return DB_SERVICE_SUCCESS; };
    calls.getBackupAssets = [&](std::int64_t, std::vector<CDBBackupItemRec>* listed) {
        *listed = items;
        return DB_SERVICE_SUCCESS;
    };
    calls.addBackupAssetInfo = [](std::int64_t, const std::vector<CDBBackupItemRec>&) { return DB_SERVICE_SUCCESS; };
    calls.backupCatalog = [&](backup::CatalogueCopyCallback callback, void* user, std::int64_t,
                              const std::string& folder, bool) { return copier.Start(callback, user, folder); };
    wizard.SetRunCalls(std::move(calls));
    wizard.Unit().name = "Bench";
    wizard.Unit().typeFlags = backup::kAllThumbnails | backup::kImageFiles | backup::kLocalDrives;
    wizard.Unit().location = destination + "/LumvexBK_2004-05-06";
    return files::CreateFolders(destination) == ERROR_SUCCESS && wizard.CheckBeforeBackup() == 0 &&
           wizard.RunBackup(nullptr) == 1;
}

} // namespace

int main(int argc, char** argv)
{
    benchtools::MapLargeBlocks();
    QCoreApplication application(argc, argv);
    const int count = argc > 1 ? std::max(2, std::atoi(argv[1])) : 5000;
    const int kilobytes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 400;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    benchtools::PrintMachine();
    benchtools::PrivatePlugInFolder folder;
    PlugInManager plugIns;
    if (!folder.Make(LUMVEX_ARCHIVE_MODULE) || folder.StartManager(plugIns, LVX_FAMILY_ARCHIVE) != 1) {
        std::fprintf(stderr, "the archive plug-in did not load\n");
        return 1;
    }
    std::string work;
    if (files::MakeTempFolder(LUMVEX_BENCH_BACKUP_FOLDER, "backup-bench", &work) != ERROR_SUCCESS) {
        std::fprintf(stderr, "cannot make a folder in %s\n", LUMVEX_BENCH_BACKUP_FOLDER);
        return 1;
    }
    std::vector<CDBBackupItemRec> items;
    const std::size_t size = static_cast<std::size_t>(kilobytes) << 10;
    if (!MakeData(work, count, size, &items)) {
        std::fprintf(stderr, "cannot make the bench's data\n");
        files::RemoveFolderTree(work);
        return 1;
    }
    const std::string cp = benchtools::Tool("LUMVEX_BENCH_CP", "cp");
    const std::string zip = benchtools::Tool("LUMVEX_BENCH_ZIP", "zip");
    const std::string syncTool = benchtools::Tool("LUMVEX_BENCH_SYNC", "sync");
    CatalogueCopier copier{work + "/Catalogue", {}};
    std::vector<double> ours, theirs;
    long peakRiseKb = 0;
    bool ran = true;
    const auto clear = [](const std::string& copy) {
        files::RemoveFolderTree(copy);
        sync();
    };
    for (int round = 0; round < rounds && ran; ++round) {
        const std::string copy = work + "/copy";
        const long before = benchtools::StatusKb("VmHWM");
        double start = benchtools::Now();
        ran = BackUp(plugIns, items, copier, copy, static_cast<double>(size) * count);
        ours.push_back(benchtools::Now() - start);
        peakRiseKb = std::max(peakRiseKb, benchtools::StatusKb("VmHWM") - before);
        clear(copy);
        start = benchtools::Now();
        ran = ran && files::CreateFolders(copy) == ERROR_SUCCESS &&
              benchtools::Run({cp, "-r", work + "/RootA", work + "/RootB", copy}) &&
              benchtools::Run({zip, "-qr", copy + "/LumvexDB.zip", work + "/Catalogue"}) &&
              benchtools::Run({syncTool});
        theirs.push_back(benchtools::Now() - start);
        clear(copy);
    }
    files::RemoveFolderTree(work);
    if (!ran) {
        std::fprintf(stderr, "a round failed\n");
        return 1;
    }
    const double o = benchtools::Median(ours), t = benchtools::Median(theirs);
    std::printf("%d pictures of %d kB under two roots and a 24 MB catalogue, %d rounds:\n", count, kilobytes, rounds);
    std::printf("  folder backup %.3f s; ratio to cp -r + zip -r + sync %.2f (aim: under 1.3)\n", o, o / t);
    std::printf("  cp -r + zip -r + sync %.3f s\n", t);
    std::printf("  the backup's peak resident rise %ld kB\n", peakRiseKb);
    benchtools::PrintMachine();
    return 0;
}
