// The album build beside ImageMagick on the same files in one run: forty 4000 x 3000 JPEG photos
// built into a stand-alone slide-show program at output size code 2 (each page decoded into
// 1024 x 768, saved as JPEG and copied into the package behind the player) beside
// `magick mogrify -resize 1024x768 -quality 90` over copies of the same files in one process.
//
//     cmake --build build/release --target album_build
//     build/release/bin/album_build [rounds [folder]]     (3 rounds, build/release/bench-album)
//
// The photo is made once and kept (a gradient with noise, quality 90) and copied forty times;
// each round works on fresh copies (the copies are not timed). The two take turns round by
// round; the medians of wall-clock time are printed with ours over the tool's, and the peak
// memory of our build beside one decoded picture plus one resampled one. The goals are at most
// 1.5 times the tool's time and a peak of about one decoded picture plus one resampled one.
//
// LUMVEX_BENCH_MAGICK names another ImageMagick program; without it "magick mogrify" is used
// where ImageMagick 7 is installed, else ImageMagick 6's "mogrify".

#include "creators/album/AlbumBuild.h"

#include "BenchTools.h"
#include "PlugInBench.h"
#include "model/FolderFactory.h"
#include "model/VirtualFolder.h"
#include "platform/base/LargeBlock.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Dialogs.h"
#include "plugins/host/PlugInManager.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 40;
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
// The build decodes straight into the box, so "one decoded picture" is the page at 1024 x 768;
// the goal's measure is given against the full picture as well.
constexpr long kBoxKb = 1024L * 768 * 3 / 1024;
constexpr long kPictureKb = long{kWidth} * kHeight * 3 / 1024;

class QuietHost : public ICorvantineBuildHost {
public:
    void StorePages(int) override {}
    void ShowCancel(bool) override {}
    bool IsCancelled() override { return false; }
    void SetProgressRange(int, int) override {}
    void SetProgressPos(int) override {}
    void SetProgressText(const std::string&) override {}
    void Pump() override {}
    int MessageBox(const std::string& text, UINT) override
    {
        std::fprintf(stderr, "build message: %s\n", text.c_str());
        return IDOK;
    }
    void ReportPathError(int code) override { std::fprintf(stderr, "output folder error %d\n", code); }
};

std::vector<std::string> Mogrify()
{
    if (const char* tool = std::getenv("LUMVEX_BENCH_MAGICK"); tool && *tool)
        return {tool, "mogrify"};
    if (fs::exists("/usr/bin/magick") || fs::exists("/usr/local/bin/magick"))
        return {"magick", "mogrify"};
    return {"/usr/bin/mogrify"};
}

bool MakeSource(const fs::path& folder, std::string* source)
{
    fs::create_directories(folder);
    *source = (folder / "source.jpg").string();
    if (fs::exists(*source))
        return true;
    std::printf("making %s (once)\n", source->c_str());
    const std::string made = *source + ".tmp.jpg";
    if (!benchtools::Run({"/usr/bin/convert", "-size", std::to_string(kWidth) + "x" + std::to_string(kHeight),
                          "gradient:navy-orange", "-attenuate", "0.4", "+noise", "Gaussian", "-quality", "90", made}))
        return false;
    fs::rename(made, *source);
    return true;
}

// Our side: the album build of a program over entries of the copies.
bool BuildOurs(const fs::path& output, const std::vector<std::string>& files, long* peakKb)
{
    CCorvantineOptions options;
    options.ResetShowSettings();
    options.GetShowSettings().outputSize = 2;
    CCorvantineProject project(nullptr, &options);
    for (const std::string& file : files) {
        auto* picture = new CCorvantineFile;
        picture->entry =
            DirEntryRefCountPtr::DirEntryRefCountPtrFromRaw(new CDirEntry(file, nullptr, {}, nullptr, nullptr));
        project.GetFiles().Add(picture);
    }
    QuietHost host;
    CCorvantineBuild build(project, nullptr, kCorvantineProgram, output.string(), &host);
    benchtools::PeakMemory peak;
    peak.Start();
    const int result = build.RunBuild();
    *peakKb = peak.RiseKb();
    fs::remove(output);
    return result == 1;
}

bool MogrifyTool(const std::vector<std::string>& files, long* peakKb)
{
    std::vector<std::string> command = Mogrify();
    for (const char* argument : {"-resize", "1024x768", "-quality", "90"})
        command.push_back(argument);
    command.insert(command.end(), files.begin(), files.end());
    benchtools::ChildCost cost;
    if (!benchtools::Run(command, &cost))
        return false;
    *peakKb = cost.peakKb;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    KeepHeapTop();
    benchtools::MapLargeBlocks();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const fs::path folder = argc > 2 ? fs::path(argv[2]) : fs::path(LUMVEX_BENCH_ALBUM_FOLDER);
    benchtools::PrintMachine();
    std::string source;
    if (!MakeSource(folder, &source)) {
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
    // A player of a few bytes: the bench measures the pictures, not the copy of the player.
    static const unsigned char kPlayer[] = "player";
    static const BinaryResource player{"#10", 3341, kPlayer, sizeof kPlayer};
    RegisterBinaryResources("Lumvex7", &player, 1);

    const fs::path output = fs::path(setup.root) / "show" / "Slide Show.exe";
    benchtools::RoundMedians medians;
    if (!benchtools::RunAlternatingRounds(
            rounds, source, setup.root, kFiles,
            [&](const std::vector<std::string>& files, long* peak) { return BuildOurs(output, files, peak); },
            [&](const std::vector<std::string>& files, long* peak) { return MogrifyTool(files, peak); }, &medians))
        return 1;
    std::printf("%d rounds, medians: %d JPEG %dx%d -> a program at 1024x768\n", rounds, kFiles, kWidth, kHeight);
    std::printf("  album build %.2f s, mogrify %.2f s: %.2f times (goal 1.5)\n", medians.ours, medians.tool,
                medians.ours / medians.tool);
    std::printf("  peak memory: ours %ld kB (%.2f pictures of 1024x768, %.3f of 4000x3000; goal about one decoded "
                "and one resampled), mogrify's %ld kB\n",
                medians.ourPeakKb, double(medians.ourPeakKb) / double(kBoxKb),
                double(medians.ourPeakKb) / double(kPictureKb), medians.toolPeakKb);
    ShutdownFolderModel();
    manager.Shutdown();
    return 0;
}
