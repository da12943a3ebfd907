// The photo editor's colour management beside tificc (liblcms2-utils) on the same TIFF in one
// run: a 6000 x 4000 RGB TIFF carrying an sRGB profile is read, converted to an AdobeRGB-like
// profile and written. Our side reads and writes the rows with libtiff and converts them
// through an editor window's colour manager (CMSColorManager: the picture's embedded profile
// extracted into the cache, the display transform to the "monitor" profile); tificc does the
// same with `tificc -o<profile> in.tif out.tif` (its input profile the embedded one).
//
//     cmake --build build/release --target editor_icm_bench
//     build/release/bin/editor_icm_bench [rounds [folder]]     (5 rounds, build/release/bench-editor-icm)
//
// The picture is made once and kept. The two take turns round by round on fresh copies; the
// medians of wall-clock time are printed with ours over the tool's. The goal is at most 1.3
// times the tool's time.
//
// LUMVEX_BENCH_TIFICC and LUMVEX_BENCH_CONVERT name other programs for the tools.

#include "BenchTools.h"
#include "photoeditor/color/ColorManager.h"
#include "platform/base/LargeBlock.h"
#include "platform/icm/Profiles.h"

#include <tiffio.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

bool MakeSource(const fs::path& folder, const std::string& convert, std::string* source, std::string* wide)
{
    fs::create_directories(folder);
    *source = (folder / "source.tif").string();
    *wide = (folder / "adobe-like.icc").string();
    // Primaries and white of the AdobeRGB (1998) space, gamma 2.2.
    const double white[2] = {0.3127, 0.3290}, red[2] = {0.64, 0.33}, green[2] = {0.21, 0.71}, blue[2] = {0.15, 0.06};
    if (!icm::Profile::MakeRGB(white, red, green, blue, 2.2).SaveToFile(*wide))
        return false;
    if (fs::exists(*source))
        return true;
    std::printf("making %s (once)\n", source->c_str());
    const std::string srgb = (folder / "srgb.icc").string();
    const std::string made = *source + ".tmp.tif";
    if (!icm::Profile::SRGB().SaveToFile(srgb) ||
        !benchtools::Run({convert, "-size", std::to_string(kWidth) + "x" + std::to_string(kHeight),
                          "gradient:navy-orange", "-attenuate", "0.4", "+noise", "Gaussian", "-depth", "8",
                          "-profile", srgb, "-compress", "none", made}))
        return false;
    fs::rename(made, *source);
    return true;
}

// Reads the TIFF's RGB rows, converts them through the manager's display transform and
// writes them to a new TIFF beside it.
bool ConvertOurs(CMSColorManager& manager, const std::string& file, const std::string& wide)
{
    manager.Settings().enabled = 1;
    manager.Settings().useEmbedded = 1;
    manager.Settings().monitorProfile = wide;
    manager.CreateColorSpace(file);
    TIFF* in = TIFFOpen(file.c_str(), "r");
    if (!in)
        return false;
    uint32_t width = 0, height = 0;
    uint16_t samples = 0;
    TIFFGetField(in, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(in, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(in, TIFFTAG_SAMPLESPERPIXEL, &samples);
    // The rows come red first; a DIB row is blue first, so they are converted as Bgr8 rows of
    // swapped order - the RGB layout is the same transform with the channels named the other way.
    const icm::Transform transform = manager.CreateDisplayTransform(icm::PixelLayout::Bgr8);
    const std::string output = file + ".out.tif";
    TIFF* out = TIFFOpen(output.c_str(), "w");
    bool ok = transform.IsValid() && out && samples == 3;
    if (ok) {
        TIFFSetField(out, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(out, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(out, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(out, 0));
        std::vector<uint8_t> row(std::size_t(width) * 3);
        for (uint32_t y = 0; ok && y < height; ++y) {
            ok = TIFFReadScanline(in, row.data(), y, 0) >= 0;
            for (uint32_t x = 0; ok && x < width; ++x)
                std::swap(row[3 * x], row[3 * x + 2]);
            transform.Apply(row.data(), width);
            for (uint32_t x = 0; ok && x < width; ++x)
                std::swap(row[3 * x], row[3 * x + 2]);
            ok = ok && TIFFWriteScanline(out, row.data(), y, 0) >= 0;
        }
    }
    if (out)
        TIFFClose(out);
    TIFFClose(in);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    KeepHeapTop();
    benchtools::MapLargeBlocks();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const fs::path folder = argc > 2 ? fs::path(argv[2]) : fs::path(LUMVEX_BENCH_EDITOR_ICM_FOLDER);
    const std::string convert = benchtools::Tool("LUMVEX_BENCH_CONVERT", "/usr/bin/convert");
    const std::string tificc = benchtools::Tool("LUMVEX_BENCH_TIFICC", "/usr/bin/tificc");
    benchtools::PrintMachine();
    std::string source, wide;
    if (!MakeSource(folder, convert, &source, &wide)) {
        std::fprintf(stderr, "could not make the picture\n");
        return 1;
    }
    const fs::path cache = folder / "cache";
    fs::create_directories(cache);
    CMSColorManager manager;
    manager.Init("Software\\Qor Systems\\QOR Photo Editor\\31\\Bench", cache.string(), "");
    benchtools::RoundMedians medians;
    if (!benchtools::RunAlternatingRounds(
            rounds, source, folder / "work", 1,
            [&](const std::vector<std::string>& files, long*) { return ConvertOurs(manager, files.front(), wide); },
            [&](const std::vector<std::string>& files, long* peak) {
                benchtools::ChildCost cost;
                const bool ok = benchtools::Run({tificc, "-o" + wide, files.front(), files.front() + ".out.tif"}, &cost);
                *peak = cost.peakKb;
                return ok;
            },
            &medians))
        return 1;
    std::printf("%d rounds, medians: one %dx%d RGB TIFF with an sRGB profile to an AdobeRGB-like profile\n", rounds,
                kWidth, kHeight);
    std::printf("  colour manager %.2f s, tificc %.2f s: %.2f times (goal 1.3)\n", medians.ours, medians.tool,
                medians.ours / medians.tool);
    return 0;
}
