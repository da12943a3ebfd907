// decoders_bench: the PICT, X pixmap and Alias PIX decoder plug-ins beside ImageMagick reading
// the same files in the same run. See README.md.
//
//   decoders_bench [rounds [folder]]

#include "BenchTools.h"
#include "DecoderModule.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using benchtools::Median;
using benchtools::Now;
using benchtools::Run;
using benchtools::Tool;

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

struct Kind {
    const char* file;
    const char* label;
    const char* module;
    // How ImageMagick is told of the file: PIX has no signature to know it by, and its reader
    // goes on to look for a second picture unless told to read the first.
    const char* magickPrefix;
    const char* magickSuffix;
};

const Kind kKinds[] = {
    {"direct.pict", "PICT, 32-bit DirectBitsRect", LUMVEX_QUICKDRAW_MODULE, "", ""},
    {"palette.xpm", "XPM, 256 colours", LUMVEX_TEXTBITMAP_MODULE, "", ""},
    {"picture.pix", "Alias PIX, 24-bit runs", LUMVEX_ALIASIMAGE_MODULE, "pix:", "[0]"},
};

std::string Convert()
{
    return Tool("LUMVEX_BENCH_CONVERT", "/usr/bin/convert");
}

// A binary PPM's pixels (red, green, blue), or none.
std::vector<unsigned char> ReadPpm(const std::string& path, int width, int height)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    in.get();
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    if (magic != "P6" || w != width || h != height || max != 255 ||
        !in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size())))
        return {};
    return pixels;
}

// ImageMagick reads Alias PIX but does not write it: the runs are written here, each row's
// equal neighbours one run of at most 255 (count, blue, green, red) behind the 10-byte header.
bool WritePix(const std::string& ppm, const std::string& path)
{
    const std::vector<unsigned char> pixels = ReadPpm(ppm, kWidth, kHeight);
    if (pixels.empty())
        return false;
    std::string out;
    for (int value : {kWidth, kHeight, 0, 0, 24}) {
        out += static_cast<char>(value >> 8);
        out += static_cast<char>(value & 0xFF);
    }
    for (int y = 0; y < kHeight; ++y) {
        const unsigned char* row = pixels.data() + static_cast<std::size_t>(y) * kWidth * 3;
        for (int x = 0; x < kWidth;) {
            int count = 1;
            while (x + count < kWidth && count < 255 && std::equal(row + 3 * x, row + 3 * x + 3, row + 3 * (x + count)))
                ++count;
            out += {static_cast<char>(count), static_cast<char>(row[3 * x + 2]), static_cast<char>(row[3 * x + 1]),
                    static_cast<char>(row[3 * x])};
            x += count;
        }
    }
    std::ofstream file(path, std::ios::binary);
    return static_cast<bool>(file.write(out.data(), static_cast<std::streamsize>(out.size())));
}

// A camera-like picture (plasma, blurred, with noise) made once, then each kind of file from it.
bool MakeFiles(const fs::path& folder)
{
    fs::create_directories(folder);
    const std::string base = (folder / "base.ppm").string();
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    if (!fs::exists(base) && !Run({Convert(), "-size", size, "-seed", "3", "plasma:fractal", "-blur", "0x2",
                                   "-attenuate", "0.4", "+noise", "Gaussian", "-depth", "8", base}))
        return false;
    for (const Kind& kind : kKinds) {
        const std::string path = (folder / kind.file).string();
        if (fs::exists(path))
            continue;
        std::printf("making %s\n", path.c_str());
        const std::string ext = fs::path(path).extension().string();
        bool made = false;
        if (ext == ".pix")
            made = WritePix(base, path);
        else if (ext == ".xpm")
            made = Run({Convert(), base, "-colors", "256", "-depth", "8", path});
        else
            made = Run({Convert(), base, path});
        if (!made) {
            fs::remove(path);
            return false;
        }
    }
    return true;
}

struct Figures {
    std::vector<double> whole; // ours, the page at once
    std::vector<double> bands; // ours, band by band
    std::vector<double> magick;
};

// Our turn on a file: it is mapped as the host maps it, opened under its name and decoded.
bool OurTurn(const benchtools::DecoderModule& module, const std::string& path, Figures* figures)
{
    for (bool bands : {false, true}) {
        const double start = Now();
        benchtools::FileBytes bytes;
        const bool done = bytes.Map(path) && (bands ? module.DecodeBands(bytes, path.c_str()) == kHeight
                                                     : module.DecodeWhole(bytes, path.c_str()) > 0);
        if (!done)
            return false;
        (bands ? figures->bands : figures->whole).push_back(Now() - start);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const fs::path folder = argc > 2 ? fs::path(argv[2]) : fs::path(LUMVEX_BENCH_DECODERS_FOLDER);
    if (!MakeFiles(folder)) {
        std::fprintf(stderr, "decoders_bench: the pictures could not be made (ImageMagick is needed)\n");
        return 1;
    }
    benchtools::PrintMachine();
    std::printf("%d x %d; medians of %d rounds, the file in the page cache; ImageMagick as a whole process "
                "(convert file ppm:-, its output thrown away)\n",
                kWidth, kHeight, rounds);
    std::printf("%-30s %10s %10s %10s %12s %12s\n", "file", "ours ms", "bands ms", "convert ms", "ours/convert",
                "bands/convert");
    for (const Kind& kind : kKinds) {
        const std::string path = (folder / kind.file).string();
        benchtools::DecoderModule module;
        if (!module.Load(kind.module))
            return 1;
        Figures figures;
        // The two take turns, so that other work on the machine weighs on both alike.
        for (int round = 0; round < rounds; ++round) {
            if (!OurTurn(module, path, &figures)) {
                std::fprintf(stderr, "decoders_bench: the plug-in could not decode %s\n", path.c_str());
                return 1;
            }
            const double start = Now();
            if (!Run({Convert(), kind.magickPrefix + path + kind.magickSuffix, "ppm:-"})) {
                std::fprintf(stderr, "decoders_bench: ImageMagick could not read %s\n", path.c_str());
                return 1;
            }
            figures.magick.push_back(Now() - start);
        }
        const double whole = Median(figures.whole), bands = Median(figures.bands), magick = Median(figures.magick);
        std::printf("%-30s %10.0f %10.0f %10.0f %12.2f %12.2f\n", kind.label, whole * 1000, bands * 1000,
                    magick * 1000, whole / magick, bands / magick);
        std::fflush(stdout);
    }
    return 0;
}
