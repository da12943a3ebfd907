// The PDF wizard's one-document build beside ImageMagick and img2pdf on the same files in one
// run: forty 4000 x 3000 photos (JPEG) into one PDF. Ours decodes every picture at full size
// through the standard picture plug-in, encodes it as a temporary JPEG file and copies that
// into the document; the tools re-encode copies with `mogrify -format jpg -quality 90` and then
// join them with `img2pdf`.
//
//     cmake --build build/release --target pdf_build_bench
//     build/release/bin/pdf_build_bench [rounds [folder]]     (3 rounds, build/release/bench-pdf-build)
//
// The photo is made once and kept (a plasma picture with noise, quality 90) and copied forty
// times; each round works on fresh copies (not timed). The two take turns round by round; the
// medians of wall-clock time are printed with ours over the tools'. Goals: at most 1.5 times the
// tools' time, and a peak that grows by about one decoded page (36 MB), since each page's
// pixels go as soon as they are encoded.
//
// LUMVEX_BENCH_MOGRIFY and LUMVEX_BENCH_IMG2PDF name other programs for the tools.

#include "creators/pdf/wizard/PDFPages.h"

#include "BenchTools.h"
#include "PlugInBench.h"
#include "model/FolderFactory.h"
#include "model/VirtualFolder.h"
#include "platform/base/LargeBlock.h"
#include "plugins/host/PlugInManager.h"

#include <QApplication>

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
constexpr long kPageKb = long{kWidth} * kHeight * 3 / 1024;

bool MakeSource(const fs::path& folder, const std::string& convert, std::string* source)
{
    return benchtools::MakeSourceOnce(
        folder, "photo.jpg", convert, kWidth, kHeight,
        {"plasma:", "-blur", "0x2", "-attenuate", "0.3", "+noise", "Gaussian", "-quality", "90"}, source);
}

bool BuildOurs(PDFWizard& wizard, const std::vector<std::string>& files, const fs::path& output, long* peakKb)
{
    std::vector<CCorvantineFile*> pictures;
    for (const std::string& file : files) {
        auto* picture = new CCorvantineFile;
        picture->entry =
            DirEntryRefCountPtr::DirEntryRefCountPtrFromRaw(new CDirEntry(file, nullptr, {}, nullptr, nullptr));
        pictures.push_back(picture);
    }
    wizard.TakePictures(pictures);
    wizard.SetChoice(PDFWizard::kAllInOne);
    wizard.ConvertPage().name = output.string();
    benchtools::PeakMemory peak;
    peak.Start();
    const bool ok = wizard.Build();
    *peakKb = peak.RiseKb();
    return ok && fs::file_size(output) > 0;
}

bool BuildTools(const std::string& mogrify, const std::string& img2pdf, const std::vector<std::string>& files,
                const fs::path& output, long* peakKb)
{
    benchtools::ChildCost cost;
    // The copies are re-encoded in place, then joined unchanged.
    std::vector<std::string> encode{mogrify, "-format", "jpg", "-quality", "90"};
    encode.insert(encode.end(), files.begin(), files.end());
    if (!benchtools::Run(encode, &cost))
        return false;
    std::vector<std::string> join{img2pdf, "-o", output.string()};
    join.insert(join.end(), files.begin(), files.end());
    if (!benchtools::Run(join, &cost))
        return false;
    *peakKb = cost.peakKb;
    return fs::file_size(output) > 0;
}

} // namespace

int main(int argc, char** argv)
{
    KeepHeapTop();
    benchtools::MapLargeBlocks();
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const fs::path folder = argc > 2 ? fs::path(argv[2]) : fs::path(LUMVEX_BENCH_PDF_BUILD_FOLDER);
    const std::string convert = benchtools::Tool("LUMVEX_BENCH_CONVERT", "/usr/bin/convert");
    const std::string mogrify = benchtools::Tool("LUMVEX_BENCH_MOGRIFY", "/usr/bin/mogrify");
    const std::string img2pdf = benchtools::Tool("LUMVEX_BENCH_IMG2PDF", "/usr/bin/img2pdf");
    benchtools::PrintMachine();
    std::string source;
    if (!MakeSource(folder, convert, &source)) {
        std::fprintf(stderr, "could not make the photo\n");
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
    bool ran = false;
    {
        PDFWizard wizard(nullptr, nullptr);
        ran = benchtools::RunAlternatingRounds(
            rounds, source, setup.root, kFiles,
            [&](const std::vector<std::string>& files, long* peak) {
                return BuildOurs(wizard, files, fs::path(files.front()).parent_path() / "ours.pdf", peak);
            },
            [&](const std::vector<std::string>& files, long* peak) {
                return BuildTools(mogrify, img2pdf, files, fs::path(files.front()).parent_path() / "tools.pdf", peak);
            },
            &medians);
    }
    if (!ran)
        return 1;
    std::printf("%d rounds, medians: %d JPEG %dx%d -> one PDF\n", rounds, kFiles, kWidth, kHeight);
    std::printf("  PDF build %.2f s, mogrify + img2pdf %.2f s: %.2f times (goal 1.5)\n", medians.ours, medians.tool,
                medians.ours / medians.tool);
    std::printf("  peak memory rise: ours %ld kB (one decoded page %ld kB), the tools' largest %ld kB\n",
                medians.ourPeakKb, kPageKb, medians.toolPeakKb);
    ShutdownFolderModel();
    manager.Shutdown();
    return 0;
}
