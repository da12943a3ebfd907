// PNG and WebP decoding by the standard picture plug-in (IDE_QORStd.zpm, loaded by the plug-in
// manager as the programs load it) beside Pillow and each format's own tool on the same files in
// the same run.
//
//     cmake --build build/bench --target decode_bench
//     build/bench/bin/decode_bench [folder] [-r rounds]      (5 rounds)
//
// The folder holds the files to decode (*.png and *.webp). Without one, files are made once in
// build/bench/bench-decode: a photograph-like picture and a drawing-like one (flat areas, lines
// and text-like strokes) of 4000 x 3000, written by pnmtopng and by cwebp (quality 90, and
// lossless).
//
// Every way of decoding runs over all files once per round, the ways taking turns file by file;
// each figure is the median of the rounds. Our side reads each file and keeps the picture until
// the next: the module's own whole-page decode, the host's Image::Decode (whole page into the
// page's bitmap) and its band-by-band road. Pillow opens and loads each file, timed inside its
// process (one process per round for all files). The tools (pngtopam, dwebp -ppm) run as whole
// processes writing to /dev/null; dwebp also reports its own decoding time (-v), without the
// process, the reading and the writing.
//
// LUMVEX_BENCH_PYTHON (a Python with Pillow, by default /usr/bin/python3), LUMVEX_BENCH_PNGTOPAM,
// LUMVEX_BENCH_PNMTOPNG, LUMVEX_BENCH_DWEBP and LUMVEX_BENCH_CWEBP name other programs;
// LUMVEX_BENCH_MODULE another build of the plug-in.

#include "PlugInBench.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace benchtools;
namespace fs = std::filesystem;

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// A picture as 8-bit RGB rows, top row first: photograph-like (gradients, detail and noise) or
// drawing-like (flat fields, lines and small strokes).
std::vector<unsigned char> Picture(bool photo)
{
    std::vector<unsigned char> rgb(static_cast<std::size_t>(kWidth) * kHeight * 3);
    std::uint32_t state = 12345;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            unsigned char* p = rgb.data() + (static_cast<std::size_t>(y) * kWidth + x) * 3;
            if (photo) {
                state = state * 1664525u + 1013904223u;
                const int noise = static_cast<int>(state >> 28) - 8;
                const int detail = ((x / 7 + y / 5) & 3) * 6;
                p[0] = static_cast<unsigned char>(std::clamp(x * 255 / kWidth + noise + detail, 0, 255));
                p[1] = static_cast<unsigned char>(std::clamp(y * 255 / kHeight + noise, 0, 255));
                p[2] = static_cast<unsigned char>(std::clamp((x + y) * 255 / (kWidth + kHeight) - noise, 0, 255));
            } else {
                const int field = (x / 500 + y / 400) % 5;
                const bool stroke = (x % 97 < 2) || (y % 61 < 2) || ((x / 9 + y / 13) % 23 == 0 && y % 40 < 12);
                const unsigned char colours[5][3] = {{250, 250, 250}, {30, 90, 200}, {240, 200, 40}, {60, 160, 70},
                                                     {200, 60, 60}};
                for (int c = 0; c < 3; ++c)
                    p[c] = stroke ? 20 : colours[field][c];
            }
        }
    return rgb;
}

bool WritePpm(const std::vector<unsigned char>& rgb, const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << kWidth << ' ' << kHeight << "\n255\n";
    out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<long>(rgb.size()));
    return static_cast<bool>(out);
}

// The files missing from the folder, made from the two pictures.
bool MakeFiles(const fs::path& folder)
{
    fs::create_directories(folder);
    const std::string pnmtopng = Tool("LUMVEX_BENCH_PNMTOPNG", "pnmtopng");
    const std::string cwebp = Tool("LUMVEX_BENCH_CWEBP", "cwebp");
    for (bool photo : {true, false}) {
        const std::string stem = (folder / (photo ? "photo" : "drawing")).string();
        const std::string png = stem + ".png", lossy = stem + "-q90.webp", lossless = stem + "-lossless.webp";
        if (fs::exists(png) && fs::exists(lossy) && fs::exists(lossless))
            continue;
        std::printf("making the pictures in %s (once)\n", folder.c_str());
        const std::string ppm = stem + ".ppm";
        if (!WritePpm(Picture(photo), ppm))
            return false;
        const int fd = open((png + ".tmp").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const bool pngMade = fd >= 0 && Wait(Spawn({pnmtopng, ppm}, fd), nullptr);
        if (fd >= 0)
            close(fd);
        if (!pngMade || !Run({cwebp, "-quiet", "-q", "90", ppm, "-o", lossy}) ||
            !Run({cwebp, "-quiet", "-lossless", ppm, "-o", lossless}))
            return false;
        fs::rename(png + ".tmp", png);
        fs::remove(ppm);
    }
    return true;
}

struct File {
    std::string path;
    std::string kind; // "PNG" or "WebP"
    int width = 0;
    int height = 0;
    double BitmapMb() const { return double((width * 3 + 3) / 4 * 4) * height / (1 << 20); }
};

// Pillow's time to open and load each file, inside one process; empty when it could not run.
const char* const kPillow = R"py(
import sys, time
from PIL import Image
for path in sys.argv[1:]:
    start = time.perf_counter()
    picture = Image.open(path)
    picture.load()
    print(time.perf_counter() - start, picture.size[0], picture.size[1])
)py";

// dwebp's own decoding time from its report (-v), in seconds; 0 when it did not say.
double DwebpDecodeSeconds(const std::string& report)
{
    const std::size_t at = report.find("Time to decode picture:");
    return at == std::string::npos ? 0 : std::atof(report.c_str() + at + std::strlen("Time to decode picture:"));
}

struct Side {
    using Decode = std::function<bool(const File& file, double* ownTime, ChildCost* children)>;
    Side(const char* w, const char* k, Decode d, bool t = false) : what(w), kind(k), decode(std::move(d)), tool(t) {}

    const char* what;
    const char* kind; // the format it decodes, or null for both
    Decode decode;
    bool tool = false;
    std::map<std::string, std::vector<double>> times; // by file, one per round
    std::map<std::string, std::vector<double>> ownTimes;
    std::map<std::string, double> peakMb;
    bool ok = true;
};

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    MapLargeBlocks();
    fs::path folder;
    int rounds = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-r") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else
            folder = argv[i];
    }
    if (folder.empty()) {
        folder = LUMVEX_BENCH_DECODE_FOLDER;
        if (!MakeFiles(folder)) {
            std::fprintf(stderr, "cannot make the pictures in %s (pnmtopng and cwebp are needed)\n", folder.c_str());
            return 1;
        }
    }
    PrivatePlugInFolder setup;
    const std::string module = Tool("LUMVEX_BENCH_MODULE", LUMVEX_QORSTD_MODULE);
    PlugInManager manager;
    ID_PlugIn* decoder = setup.Make(module) ? LoadDecoder(manager, setup) : nullptr;
    if (!decoder) {
        std::fprintf(stderr, "the plug-in manager did not load %s\n", module.c_str());
        return 1;
    }
    std::vector<File> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string extension = entry.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
        if (entry.is_regular_file() && (extension == ".png" || extension == ".webp"))
            files.push_back({entry.path().string(), extension == ".png" ? "PNG" : "WebP"});
    }
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.path < b.path; });
    // The size each file decodes to, as the host's image reports it: what every side is checked by.
    for (File& f : files) {
        Image image(manager, f.path.c_str());
        f.width = image.GetPageWidth(0);
        f.height = image.GetPageHeight(0);
        (void)ReadIntoBuffer(f.path);
    }
    if (files.empty()) {
        std::fprintf(stderr, "no PNG or WebP files in %s\n", folder.c_str());
        return 1;
    }

    const std::string pngtopam = Tool("LUMVEX_BENCH_PNGTOPAM", "pngtopam");
    const std::string dwebp = Tool("LUMVEX_BENCH_DWEBP", "dwebp");
    const auto ours = [](std::function<bool(const File&, int32_t*)> decode) {
        return [decode](const File& f, double*, ChildCost*) {
            int32_t width = 0;
            return decode(f, &width) && width == f.width;
        };
    };
    std::vector<Side> sides = {
        {"pngtopam (whole process)", "PNG",
         [&](const File& f, double*, ChildCost* cost) { return Run({pngtopam, f.path}, cost); }, true},
        {"dwebp -ppm (whole process; its own decode time)", "WebP",
         [&](const File& f, double* own, ChildCost* cost) {
             std::string report;
             const bool ok = RunReading({dwebp, "-v", "-ppm", f.path, "-o", "/dev/null"}, &report, true, cost);
             *own = DwebpDecodeSeconds(report);
             return ok;
         },
         true},
        {"plug-in PageDecode (whole page, packed DIB)", nullptr,
         ours([&](const File& f, int32_t* w) { return PlugInDecode(*decoder, f.path, false, 0, 0, w); })},
        {"host Image::Decode (whole page into the page's bitmap)", nullptr,
         ours([&](const File& f, int32_t* w) { return HostDecode(manager, f.path, false, 0, w); })},
        {"host Image::StartDecode/DecodeStep (band by band)", nullptr,
         ours([&](const File& f, int32_t* w) { return HostDecode(manager, f.path, true, 0, w); })},
    };
    std::vector<std::string> paths;
    for (const File& f : files)
        paths.push_back(f.path);
    std::map<std::string, std::vector<double>> pillow;
    bool pillowOk = true;
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t n = 0; n < files.size(); ++n) {
            const File& f = files[n];
            for (std::size_t k = 0; k < sides.size(); ++k) {
                Side& side = sides[(k + n + round) % sides.size()];
                if (side.kind && f.kind != side.kind)
                    continue;
                ChildCost cost;
                PeakMemory peak;
                peak.Start();
                double own = 0;
                const double start = Now();
                side.ok = side.decode(f, &own, &cost) && side.ok;
                side.times[f.path].push_back(Now() - start);
                if (own > 0)
                    side.ownTimes[f.path].push_back(own);
                const double mb = (side.tool ? cost.peakKb : peak.RiseKb()) / 1024.0;
                side.peakMb[f.path] = std::max(side.peakMb[f.path], mb);
            }
        }
        // Pillow's turn for the round, all files in one process timed inside it.
        std::vector<std::string> arguments{Python(), "-c", kPillow};
        arguments.insert(arguments.end(), paths.begin(), paths.end());
        std::string output;
        pillowOk = RunReading(arguments, &output) && pillowOk;
        std::istringstream lines(output);
        for (const File& f : files) {
            double seconds = 0;
            int w = 0, h = 0;
            lines >> seconds >> w >> h;
            pillowOk = pillowOk && w == f.width && h == f.height;
            pillow[f.path].push_back(seconds);
        }
    }

    PrintMachine();
    std::printf("%zu files in %s, %d rounds; median ms per file, peak MB (x the 24-bit bitmap), and ratios of our "
                "time to Pillow's and the tool's (below 1: ours is faster)\n",
                files.size(), folder.c_str(), rounds);
    bool ok = pillowOk;
    for (const File& f : files) {
        const double pil = Median(pillow[f.path]);
        const Side& tool = sides[f.kind == std::string("PNG") ? 0 : 1];
        const double toolTime = Median(tool.times.at(f.path));
        std::printf("%s (%s, %d x %d)\n", fs::path(f.path).filename().c_str(), f.kind.c_str(), f.width, f.height);
        std::printf("    %-56s %8.1f\n", "Pillow Image.open + load (inside its process)", 1000 * pil);
        std::printf("    %-56s %8.1f  %6.1f", tool.what, 1000 * toolTime, tool.peakMb.at(f.path));
        if (tool.ownTimes.count(f.path))
            std::printf("   (its own decode %.1f)", 1000 * Median(tool.ownTimes.at(f.path)));
        std::printf("%s\n", tool.ok ? "" : "   FAILED");
        for (std::size_t s = 2; s < sides.size(); ++s) {
            const Side& side = sides[s];
            const double t = Median(side.times.at(f.path));
            std::printf("    %-56s %8.1f  %6.1f (%4.2f)   %5.2f x Pillow   %5.2f x %s%s\n", side.what, 1000 * t,
                        side.peakMb.at(f.path), side.peakMb.at(f.path) / f.BitmapMb(), t / pil, t / toolTime,
                        f.kind == std::string("PNG") ? "pngtopam" : "dwebp", side.ok ? "" : "   FAILED");
            ok = ok && side.ok;
        }
    }
    return ok ? 0 : 1;
}
