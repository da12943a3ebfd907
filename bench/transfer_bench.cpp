// The archive folder and the transfer engine beside the tools that do the same work:
// - every level of a ZIP archive of 20,000 members in 500 folders listed as the browser lists
//   archive folders (the archive opened and read through the libarchive plug-in, then each
//   folder's records), beside bsdtar -tf on the same archive;
// - a tree of 2,000 files in 20 folders copied by the transfer engine with a progress callback
//   (every entry and every file's bytes reported), beside cp -r.
// Each runs several rounds in turn; the medians of the wall times are printed with their ratios.

#include "BenchTools.h"
#include "BenchTransfer.h"
#include "PlugInBench.h"

#include "model/ArchiveFolder.h"
#include "model/DataManagerContext.h"
#include "model/FileOperation.h"
#include "model/FileTransfer.h"
#include "model/FolderFactory.h"
#include "model/VirtualFolder.h"
#include "platform/files/Paths.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

bool MakeArchive(const std::string& path, int members, int folders)
{
    return benchtools::Run({"python3", "-c",
                            "import sys, zipfile\n"
                            "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
                            "n, f = int(sys.argv[2]), int(sys.argv[3])\n"
                            "for i in range(n):\n"
                            "    z.writestr('folder%03d/IMG_%05d.JPG' % (i % f, i), b'x' * (i % 61))\n"
                            "z.close()\n",
                            path, std::to_string(members), std::to_string(folders)});
}

bool MakeTree(const std::string& root, int files, int folders)
{
    for (int i = 0; i < files; ++i) {
        const std::string folder = root + "/dir" + std::to_string(i % folders);
        if (files::CreateFolders(folder) != ERROR_SUCCESS)
            return false;
        std::ofstream(folder + "/IMG_" + std::to_string(i) + ".JPG", std::ios::binary)
            << std::string(static_cast<std::size_t>(1000 + i % 4000), 'p');
    }
    return true;
}

// Lists the archive's root and every folder below it; the number of records listed.
long ListEveryLevel(const std::string& archive, CDataManagerContext& context)
{
    RefCountPtr<CVirtualFolder> root;
    context.CreateFolder(root, archive);
    if (!root || !root->IsArchiveFolder())
        return -1;
    long listed = 0;
    std::vector<std::string> levels{archive};
    for (std::size_t i = 0; i < levels.size(); ++i) {
        RefCountPtr<CVirtualFolder> folder;
        context.CreateFolder(folder, levels[i]);
        AssetRecordTable items;
        ItemIDListTable lists;
        if (!folder || !folder->EnumerateChildren(items, lists, &context, 0))
            return -1;
        listed += items.GetCount();
        for (std::int32_t k = 0; k < items.GetCount(); ++k)
            if (!(items[k]->loadedMask & ASSET_FIELD_SIZE))
                levels.push_back(items[k]->path);
    }
    root->Invalidate(); // the next round reads the archive again
    return listed;
}

int CountCalls(TransferProgress* progress)
{
    ++*static_cast<long*>(progress->context);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const int members = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    const int files = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2000;
    constexpr int kRounds = 3;
    benchtools::PrintMachine();
    benchtools::PrivatePlugInFolder folder;
    PlugInManager manager;
    if (!folder.Make(LUMVEX_ARCHIVE_MODULE) || folder.StartManager(manager, LVX_FAMILY_ARCHIVE) != 1) {
        std::fprintf(stderr, "the archive plug-in did not load\n");
        return 1;
    }
    const std::string work = (folder.root / "out").string();
    const std::string archive = work + "/bench.zip";
    const std::string tree = work + "/tree";
    if (!MakeArchive(archive, members, 500) || !MakeTree(tree, files, 20)) {
        std::fprintf(stderr, "cannot make the bench's data\n");
        return 1;
    }
    FolderModelPlugIns plugIns(&manager, [](const std::string& extension) { return extension == "zip"; });
    InitializeFolderModel(&plugIns);
    SetArchiveFolderMaker(&MakeArchiveFolder);
    const std::string bsdtar = benchtools::Tool("LUMVEX_BENCH_BSDTAR", "bsdtar");
    const std::string cp = benchtools::Tool("LUMVEX_BENCH_CP", "cp");

    std::vector<double> listOurs, listTool, copyOurs, copyTool;
    long listed = 0, calls = 0;
    bool ran = true;
    for (int round = 0; round < kRounds && ran; ++round) {
        benchtools::TransferContext context;
        double start = benchtools::Now();
        listed = ListEveryLevel(archive, context);
        listOurs.push_back(benchtools::Now() - start);
        start = benchtools::Now();
        ran = listed > 0 && benchtools::Run({bsdtar, "-tf", archive});
        listTool.push_back(benchtools::Now() - start);

        const std::string ours = work + "/copy-ours-" + std::to_string(round);
        const std::string theirs = work + "/copy-cp-" + std::to_string(round);
        files::CreateFolders(ours);
        FileOperationRequest request;
        request.operation = FILEOP_COPY;
        request.entries->Add(context.GetEntry(tree, nullptr, {}));
        calls = 0;
        request.progressCallback = &CountCalls;
        request.progressContext = &calls;
        start = benchtools::Now();
        FileTransfer transfer(&context);
        ran = ran && transfer.Run(&request, ours, false) == FILEOP_DONE;
        copyOurs.push_back(benchtools::Now() - start);
        start = benchtools::Now();
        ran = ran && benchtools::Run({cp, "-r", tree, theirs});
        copyTool.push_back(benchtools::Now() - start);
        files::RemoveFolderTree(ours);
        files::RemoveFolderTree(theirs);
    }
    SetArchiveFolderMaker(nullptr);
    ShutdownFolderModel();
    if (!ran) {
        std::fprintf(stderr, "a round failed\n");
        return 1;
    }
    const double lo = benchtools::Median(listOurs), lt = benchtools::Median(listTool);
    const double co = benchtools::Median(copyOurs), ct = benchtools::Median(copyTool);
    std::printf("archive of %d members in 500 folders, every level listed (%ld records): %.3f s; bsdtar -tf %.3f s;"
                " ratio %.2f\n",
                members, listed, lo, lt, lo / lt);
    std::printf("tree of %d files in 20 folders copied with progress (%ld callbacks): %.3f s; cp -r %.3f s;"
                " ratio %.2f\n",
                files, calls, co, ct, co / ct);
    return 0;
}
