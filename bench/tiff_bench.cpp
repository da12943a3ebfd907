// tiff_bench: the standard picture plug-in's TIFF decoder beside Pillow on the same files in the
// same run. See README.md.
//
//   tiff_bench [rounds [folder]]

#include "BenchTools.h"
#include "DecoderModule.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using benchtools::Run;
using benchtools::Tool;

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kDecodesPerTurn = 3;

struct Kind {
    const char* file;
    const char* label;
    std::vector<std::string> convert; // ImageMagick's options, or empty for tiffcp's copy
};

const Kind kKinds[] = {
    {"none.tif", "uncompressed, strips", {"-compress", "none"}},
    {"none-one-strip.tif", "uncompressed, one strip", {}},
    {"lzw.tif", "LZW", {"-compress", "lzw"}},
    {"lzw-predictor.tif", "LZW, predictor", {"-compress", "lzw", "-define", "tiff:predictor=2"}},
    {"deflate.tif", "Deflate", {"-compress", "zip"}},
};

// Pillow opens and loads the file the given number of times and prints each time in seconds.
const char* const kPillowScript = R"(import sys, time
from PIL import Image
path, count = sys.argv[1], int(sys.argv[2])
for _ in range(count):
    start = time.perf_counter()
    with Image.open(path) as picture:
        picture.load()
    print(time.perf_counter() - start)
)";

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A camera-like picture (plasma, blurred, with noise) written once, then each kind of file.
bool MakeFiles(const fs::path& folder)
{
    fs::create_directories(folder);
    const std::string convert = Tool("LUMVEX_BENCH_CONVERT", "/usr/bin/convert");
    const std::string base = (folder / "base.ppm").string();
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    if (!fs::exists(base) && !Run({convert, "-size", size, "-seed", "3", "plasma:fractal", "-blur", "0x2",
                                   "-attenuate", "0.4", "+noise", "Gaussian", "-depth", "8", base}))
        return false;
    for (const Kind& kind : kKinds) {
        const std::string path = (folder / kind.file).string();
        if (fs::exists(path))
            continue;
        std::vector<std::string> command = {convert, base};
        if (kind.convert.empty())
            command = {Tool("LUMVEX_BENCH_TIFFCP", "tiffcp"), "-c", "none", "-r", std::to_string(kHeight),
                       (folder / "none.tif").string()};
        else
            command.insert(command.end(), kind.convert.begin(), kind.convert.end());
        command.push_back(path);
        std::printf("making %s\n", path.c_str());
        if (!Run(command))
            return false;
    }
    return true;
}

// Runs Pillow's turn on a file: its decode times, or none when it could not run.
std::vector<double> PillowTimes(const std::string& path, int count)
{
    const std::string output = fs::temp_directory_path() / ("tiff_bench_pillow_" + std::to_string(getpid()));
    std::vector<std::string> command = {Tool("LUMVEX_BENCH_PYTHON", "/usr/bin/python3"), "-c", kPillowScript, path,
                                        std::to_string(count)};
    std::vector<char*> argv;
    for (std::string& a : command)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    std::vector<double> times;
    if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        if (FILE* in = std::fopen(output.c_str(), "r")) {
            for (double t; std::fscanf(in, "%lf", &t) == 1;)
                times.push_back(t);
            std::fclose(in);
        }
    }
    fs::remove(output);
    return times;
}

struct Figures {
    std::vector<double> whole; // ours, the page at once
    std::vector<double> bands; // ours, band by band
    std::vector<double> pillow;
};

// Our turn on a file: each decode maps the file as the host does, opens and decodes it.
bool OurTurn(const benchtools::DecoderModule& module, const std::string& path, Figures* figures)
{
    for (int i = 0; i < kDecodesPerTurn; ++i) {
        for (bool bands : {false, true}) {
            const auto start = std::chrono::steady_clock::now();
            benchtools::FileBytes bytes;
            const bool done = bytes.Map(path) && (bands ? module.DecodeBands(bytes) == kHeight
                                                         : module.DecodeWhole(bytes) > 0);
            if (!done)
                return false;
            (bands ? figures->bands : figures->whole).push_back(Seconds(std::chrono::steady_clock::now() - start));
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const fs::path folder = argc > 2 ? fs::path(argv[2]) : fs::path(LUMVEX_BENCH_TIFF_FOLDER);
    if (!MakeFiles(folder)) {
        std::fprintf(stderr, "tiff_bench: the pictures could not be made (ImageMagick and tiffcp are needed)\n");
        return 1;
    }
    benchtools::DecoderModule module;
    if (!module.Load(LUMVEX_QORSTD_MODULE))
        return 1;
    std::printf("%d x %d RGB, 8 bits; medians of %d decodes each, the file in the page cache\n", kWidth,
                kHeight, rounds * kDecodesPerTurn);
    std::printf("%-26s %12s %12s %12s %10s\n", "file", "ours MP/s", "bands MP/s", "Pillow MP/s", "ours/Pillow");
    const double megapixels = double(kWidth) * kHeight / 1e6;
    for (const Kind& kind : kKinds) {
        const std::string path = (folder / kind.file).string();
        Figures figures;
        // The two take turns, so that other work on the machine weighs on both alike.
        for (int round = 0; round < rounds; ++round) {
            if (!OurTurn(module, path, &figures)) {
                std::fprintf(stderr, "tiff_bench: the plug-in could not decode %s\n", path.c_str());
                return 1;
            }
            const std::vector<double> pillow = PillowTimes(path, kDecodesPerTurn);
            if (pillow.empty()) {
                std::fprintf(stderr, "tiff_bench: Pillow could not decode %s (python3-pil is needed)\n", path.c_str());
                return 1;
            }
            figures.pillow.insert(figures.pillow.end(), pillow.begin(), pillow.end());
        }
        const double ours = megapixels / Median(figures.whole);
        const double pillow = megapixels / Median(figures.pillow);
        std::printf("%-26s %12.0f %12.0f %12.0f %10.2f\n", kind.label, ours, megapixels / Median(figures.bands), pillow,
                    ours / pillow);
    }
    return 0;
}
