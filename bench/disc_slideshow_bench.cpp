// The create-disc wizard's HTML slide show beside vipsthumbnail: 200 pictures of 4000 x 3000
// (JPEG) reduced into the 640 x 480 box and into 100 x 100 thumbnails by the wizard's build,
// and by vipsthumbnail making the same two sizes of the same files. They take turns, round by
// round; the medians of the wall times and their ratio are printed with the load average, and
// the peak memory of our build (its rise over the resident size before it). The pictures are
// made once in the build tree; the outputs are deleted each round.
//
//     cmake --build build/bench --target disc_slideshow_bench
//     build/bench/bin/disc_slideshow_bench [rounds] [pictures]    (3 rounds, 200 pictures)

#include "BenchPlugInHost.h"
#include "BenchTools.h"

#include "discs/content/DiscExtras.h"
#include "discs/wizard/BurnChoices.h"
#include "discs/wizard/DiscBuild.h"
#include "discs/wizard/DiscLayout.h"
#include "datamanager/DataManagerContext.h"
#include "model/FolderFactory.h"
#include "model/VirtualFolder.h"
#include "platform/base/LargeBlock.h"

#include <QApplication>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The file list's selection: the pictures, in order.
class PictureSources : public LayoutSources {
public:
    PictureSources(::CDataManagerContext& context, std::vector<std::string> files)
        : context_(context), files_(std::move(files))
    {
    }
    void GetEntries(int, CDirRefTable& entries) override
    {
        for (const std::string& file : files_)
            entries.Add(context_.GetEntry(file));
    }
    int GetEntryCount(int) override { return static_cast<int>(files_.size()); }
    int BrowseFolder(const DirEntryRefCountPtr& folder, CDirRefTable& entries) override
    {
        return context_.BrowseFolder(folder->GetPath(), nullptr, entries, BrowseSwitches());
    }
    bool GetEntriesInCategory(std::int64_t, bool, CDirRefTable&) override { return false; }
    bool CountAssetsInCategory(std::int64_t, std::int32_t*) override { return false; }
    DirEntryRefCountPtr GetEntry(const std::string& path) override { return context_.GetEntry(path); }

private:
    ::CDataManagerContext& context_;
    std::vector<std::string> files_;
};

bool MakePictures(const std::string& folder, int count, std::vector<std::string>* files)
{
    std::filesystem::create_directories(folder);
    const std::string first = folder + "/picture-000.jpg";
    if (!std::filesystem::exists(first) &&
        !(benchtools::Run({"vips", "gaussnoise", folder + "/noise.v", "4000", "3000"}) &&
          benchtools::Run({"vips", "jpegsave", folder + "/noise.v", first + ".part.jpg", "--Q", "90"}) &&
          (std::filesystem::rename(first + ".part.jpg", first), true)))
        return false;
    std::filesystem::remove(folder + "/noise.v");
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/picture-%03d.jpg", i);
        const std::string path = folder + name;
        if (!std::filesystem::exists(path))
            std::filesystem::copy_file(first, path);
        files->push_back(path);
    }
    return true;
}

double Ours(PlugInManager& manager, const std::vector<std::string>& files, const std::string& work, long* peakKb)
{
    std::filesystem::remove_all(work);
    std::filesystem::create_directories(work);
    // A context without a catalogue, as a viewer has.
    DataManager::CDataManagerContext context("", "");
    PictureSources sources(context, files);
    BurnChoices choices;
    choices.standardDisc = 1;
    choices.addSlideshow = 1;
    choices.fromFileList = 1;
    choices.keepStructure = 1;
    choices.reduceSize = 1;
    choices.sizeIndex = 0; // 640 x 480
    choices.tempFolder = work;
    DiscLayout layout(sources, choices);
    DiscExtras extras(&manager, nullptr);
    DiscBuild build(layout, choices, extras, false);
    benchtools::PeakMemory peak;
    peak.Start();
    const double start = benchtools::Now();
    const bool built = build.Run();
    const double seconds = benchtools::Now() - start;
    *peakKb = peak.RiseKb();
    build.Cleanup();
    if (!built)
        std::fprintf(stderr, "the build failed with code %d (%s)\n", layout.errorCode, layout.errorPath.c_str());
    return built ? seconds : -1;
}

double Reference(const std::vector<std::string>& files, const std::string& out)
{
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    std::vector<std::string> pictures = {"vipsthumbnail", "--size", "640x480", "-o", out + "/%s.jpg"};
    std::vector<std::string> thumbnails = {"vipsthumbnail", "--size", "100x100", "-o", out + "/Thumb_%s.jpg"};
    pictures.insert(pictures.end(), files.begin(), files.end());
    thumbnails.insert(thumbnails.end(), files.begin(), files.end());
    const double start = benchtools::Now();
    const bool ran = benchtools::Run(pictures) && benchtools::Run(thumbnails);
    return ran ? benchtools::Now() - start : -1;
}

} // namespace

int main(int argc, char** argv)
{
    KeepHeapTop();
    benchtools::MapLargeBlocks();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "lumvex-disc-slideshow-bench";
    std::filesystem::remove_all(root);
    benchtools::PreparePlugInRoot(root, LUMVEX_QORSTD_MODULE);
    QApplication application(argc, argv);
    PlugInManager manager;
    {
        RegKey key;
        key.Open(HKEY_CURRENT_USER, PlugInManager::kKey);
        key.WriteString("PIFolderV2", (root / "plugins").c_str());
    }
    manager.SetJournalFolder((root / "journal").string());
    PlugInHostRecord host;
    host.companyName = "Qor Systems";
    host.productName = "Lumvex";
    if (!manager.Init(host) || manager.ScanFolders(PlugInManager::kAllFamilies) < 1) {
        std::fprintf(stderr, "disc_slideshow_bench: the standard plug-in did not load\n");
        return 1;
    }
    InitializeFolderModel(new FolderModelPlugIns(&manager));

    std::vector<std::string> files;
    if (!MakePictures(LUMVEX_BENCH_DISC_SLIDESHOW_FOLDER, count, &files)) {
        std::fprintf(stderr, "disc_slideshow_bench: cannot make the pictures with vips\n");
        return 1;
    }
    benchtools::PrintMachine();
    std::vector<double> ours, reference;
    long peakKb = 0;
    for (int r = 0; r < rounds; ++r) {
        long peak = 0;
        ours.push_back(Ours(manager, files, (root / "work").string(), &peak));
        reference.push_back(Reference(files, (root / "vips").string()));
        peakKb = std::max(peakKb, peak);
        std::printf("round %d: ours %.2f s, vipsthumbnail %.2f s, our peak rise %ld kB\n", r + 1, ours.back(),
                    reference.back(), peak);
    }
    const double mine = benchtools::Median(ours);
    const double theirs = benchtools::Median(reference);
    std::printf("%d pictures 4000x3000 -> 640x480 box and 100x100 thumbnails: ours %.2f s, vipsthumbnail %.2f s, "
                "ratio %.3f (at most 2); peak rise %ld kB (below 300 MB)\n",
                count, mine, theirs, mine / theirs, peakKb);
    benchtools::PrintMachine();
    std::filesystem::remove_all(root);
    return 0;
}
