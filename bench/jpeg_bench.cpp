// JPEG decoding by the standard picture plug-in (IDE_QORStd.zpm, loaded by the plug-in manager as
// the programs load it) beside djpeg, tjbench and vipsthumbnail on the same files in the same run:
// full size, thumbnails fitted into 160 x 160 on one thread, and a thumbnail batch over the whole
// folder on a pool of threads beside as many vipsthumbnail processes at once.
//
//     cmake --build build/bench --target jpeg_bench
//     build/bench/bin/jpeg_bench [folder] [-n files] [-r rounds] [-t threads]
//
// The folder holds the JPEG files to decode (real camera files; *.jpg and *.jpeg). Without one,
// files are made once in build/bench/bench-jpegs-24mp: photograph-like pictures of 6000 x 4000
// (ImageMagick's plasma, blurred, with noise), shifted and mirrored per file, written by cjpeg at
// quality 90, a quarter of them progressive. Whether a file is progressive is read from the file.
//
// Every way of decoding runs over all files once per round, the ways taking turns file by file so
// that other work on the machine weighs on all of them alike; each figure is the median of the
// rounds. Tools are timed as whole processes (start, reading the file, writing the result to
// /dev/null or, for vipsthumbnail, a small file); our side reads each file and keeps the result in
// memory until the next. Peak memory: for our side the rise of this process's peak resident size
// during one decode; for a tool the whole process's peak.
//
// LUMVEX_BENCH_DJPEG, LUMVEX_BENCH_TJBENCH, LUMVEX_BENCH_VIPSTHUMBNAIL, LUMVEX_BENCH_CJPEG and
// LUMVEX_BENCH_CONVERT name other programs for the tools; LUMVEX_BENCH_MODULE another build of the
// plug-in to measure.

#include "PlugInBench.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace benchtools;
namespace fs = std::filesystem;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kBases = 2;
constexpr int kThumbBox = 160;

std::string MadeFileName(const fs::path& folder, int index)
{
    char name[32];
    std::snprintf(name, sizeof(name), "photo-%03d.jpg", index);
    return (folder / name).string();
}

// One of the base pictures as 8-bit RGB rows, made by ImageMagick the first time.
bool BasePicture(const fs::path& folder, int base, std::vector<unsigned char>* pixels)
{
    const std::string path = (folder / ("base-" + std::to_string(base) + ".ppm")).string();
    if (!fs::exists(path)) {
        const std::string convert = Tool("LUMVEX_BENCH_CONVERT", "/usr/bin/convert");
        const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
        if (!Run({convert, "-size", size, "-seed", std::to_string(base + 1), "plasma:fractal", "-blur", "0x2",
                  "-attenuate", "0.6", "+noise", "Gaussian", "-depth", "8", path + ".tmp.ppm"}))
            return false;
        fs::rename(path + ".tmp.ppm", path);
    }
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    in.get();
    if (magic != "P6" || width != kWidth || height != kHeight || maximum != 255)
        return false;
    pixels->resize(static_cast<std::size_t>(kWidth) * kHeight * 3);
    return static_cast<bool>(in.read(reinterpret_cast<char*>(pixels->data()), static_cast<long>(pixels->size())));
}

// The files that are missing: a base picture shifted by an amount of the file's own, mirrored
// for odd files, through cjpeg; every fourth is progressive.
bool MakeFiles(const fs::path& folder, int count)
{
    fs::create_directories(folder);
    std::vector<unsigned char> base[kBases];
    std::vector<unsigned char> picture;
    const std::string cjpeg = Tool("LUMVEX_BENCH_CJPEG", "cjpeg");
    const std::string ppm = (folder / "shifted.ppm").string();
    for (int i = 0; i < count; ++i) {
        const std::string name = MadeFileName(folder, i);
        if (fs::exists(name))
            continue;
        std::vector<unsigned char>& source = base[i % kBases];
        if (source.empty() && !BasePicture(folder, i % kBases, &source))
            return false;
        if (picture.empty())
            std::printf("making the pictures in %s (once)\n", folder.c_str());
        picture.resize(source.size());
        const int dx = (i * 397) % kWidth;
        const int dy = (i * 211) % kHeight;
        for (int y = 0; y < kHeight; ++y) {
            const unsigned char* from = source.data() + static_cast<std::size_t>((y + dy) % kHeight) * kWidth * 3;
            unsigned char* to = picture.data() + static_cast<std::size_t>(y) * kWidth * 3;
            for (int x = 0; x < kWidth; ++x)
                std::memcpy(to + 3 * x, from + 3 * ((i % 2 ? kWidth - 1 - x : x + dx) % kWidth), 3);
        }
        {
            std::ofstream out(ppm, std::ios::binary);
            out << "P6\n" << kWidth << ' ' << kHeight << "\n255\n";
            out.write(reinterpret_cast<const char*>(picture.data()), static_cast<long>(picture.size()));
            if (!out)
                return false;
        }
        std::vector<std::string> arguments{cjpeg, "-quality", "90"};
        if (i % 4 == 3)
            arguments.push_back("-progressive");
        arguments.insert(arguments.end(), {"-outfile", name + ".tmp", ppm});
        if (!Run(arguments))
            return false;
        fs::rename(name + ".tmp", name);
    }
    fs::remove(ppm);
    return true;
}

// What the frame header of a JPEG file says: its size and whether it is progressive. The
// segments before it are stepped over by their lengths, so that the thumbnail inside a camera
// file's Exif block is not taken for the picture.
struct JpegFile {
    std::string path;
    int width = 0;
    int height = 0;
    bool progressive = false;
    double Megapixels() const { return double(width) * height / 1e6; }
    // The size of the 24-bit bitmap of the whole picture.
    double BitmapMb() const { return double((width * 3 + 3) / 4 * 4) * height / (1 << 20); }
};

bool ReadFrameHeader(JpegFile* file)
{
    std::ifstream in(file->path, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), {});
    const auto byte = [&](std::size_t i) { return i < data.size() ? static_cast<unsigned char>(data[i]) : 0u; };
    if (byte(0) != 0xFF || byte(1) != 0xD8)
        return false;
    for (std::size_t at = 2; at + 9 < data.size();) {
        if (byte(at) != 0xFF)
            return false;
        const unsigned marker = byte(at + 1);
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        const std::size_t length = byte(at + 2) << 8 | byte(at + 3);
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            file->height = static_cast<int>(byte(at + 5) << 8 | byte(at + 6));
            file->width = static_cast<int>(byte(at + 7) << 8 | byte(at + 8));
            file->progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
            return file->width > 0 && file->height > 0;
        }
        at += 2 + length;
    }
    return false;
}

// The JPEG files of the folder in name order.
std::vector<JpegFile> FilesOf(const fs::path& folder, std::size_t most)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string extension = entry.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
        if (entry.is_regular_file() && (extension == ".jpg" || extension == ".jpeg"))
            names.push_back(entry.path().string());
    }
    std::sort(names.begin(), names.end());
    std::vector<JpegFile> files;
    for (const std::string& name : names) {
        JpegFile file{name};
        if (files.size() < most && ReadFrameHeader(&file))
            files.push_back(file);
    }
    return files;
}

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

constexpr const char* kKinds[3] = {"all", "baseline", "progressive"};

// One way of decoding one file, timed in wall-clock and processor seconds by kind of file
// (all, baseline, progressive) per round; and its peak memory.
struct Side {
    using Decode = std::function<bool(const JpegFile& file, ChildCost* children, double* ownTime)>;
    Side(const char* w, Decode d, bool t = false) : what(w), decode(std::move(d)), tool(t) {}

    const char* what;
    // Decodes the file; adds the costs of child processes to *children. A side that times
    // itself (tjbench) puts its time in *ownTime, which then stands for wall and processor time.
    Decode decode;
    bool tool = false; // whole processes: the peak is the child's own
    std::vector<double> wall[3];
    std::vector<double> cpu[3];
    double peakMb[3] = {};
    double peakRatio[3] = {}; // peak over the bitmap's size
    bool ok = true;
};

// Every side decodes every file once per round, taking turns file by file in a rotating
// order; per round each side's time per file goes into its lists.
void Measure(std::vector<Side>& sides, const std::vector<JpegFile>& files, int rounds)
{
    for (int round = 0; round < rounds; ++round) {
        std::vector<double> wall[3], cpu[3];
        std::vector<int> count(3, 0);
        for (int k = 0; k < 3; ++k) {
            wall[k].assign(sides.size(), 0);
            cpu[k].assign(sides.size(), 0);
        }
        for (std::size_t f = 0; f < files.size(); ++f) {
            const JpegFile& file = files[f];
            const int kind = file.progressive ? 2 : 1;
            ++count[0];
            ++count[kind];
            for (std::size_t k = 0; k < sides.size(); ++k) {
                const std::size_t s = (k + f + round) % sides.size();
                Side& side = sides[s];
                ChildCost children;
                PeakMemory peak;
                peak.Start();
                const double cpuStart = ThreadSeconds();
                const double start = Now();
                double own = 0;
                side.ok = side.decode(file, &children, &own) && side.ok;
                const double w = own > 0 ? own : Now() - start;
                const double c = own > 0 ? own : ThreadSeconds() - cpuStart + children.cpu;
                const double peakMb = (side.tool ? double(children.peakKb) : double(peak.RiseKb())) / 1024;
                for (int kk : {0, kind}) {
                    wall[kk][s] += w;
                    cpu[kk][s] += c;
                    side.peakMb[kk] = std::max(side.peakMb[kk], peakMb);
                    side.peakRatio[kk] = std::max(side.peakRatio[kk], peakMb / file.BitmapMb());
                }
            }
        }
        for (std::size_t s = 0; s < sides.size(); ++s)
            for (int k = 0; k < 3; ++k)
                if (count[k] > 0) {
                    sides[s].wall[k].push_back(wall[k][s] / count[k]);
                    sides[s].cpu[k].push_back(cpu[k][s] / count[k]);
                }
    }
}

// Each side's median time per file by kind of file, its peak memory, and its ratios of time to
// the reference sides (by index): below 1 the side is faster.
void Print(const std::vector<Side>& sides, const std::vector<std::pair<std::size_t, const char*>>& references,
           double megapixels)
{
    for (int kind = 0; kind < 3; ++kind) {
        if (sides[0].wall[kind].empty())
            continue;
        std::printf("  %s files: median ms per file (wall / cpu), MP/s, largest peak MB (x the bitmap's size);"
                    " time ratios wall / cpu\n",
                    kKinds[kind]);
        for (std::size_t i = 0; i < sides.size(); ++i) {
            const Side& s = sides[i];
            const double w = Median(s.wall[kind]);
            const double c = Median(s.cpu[kind]);
            std::printf("    %-54s %7.1f / %7.1f %6.1f  %6.1f (%4.2f)", s.what, 1000 * w, 1000 * c, megapixels / w,
                        s.peakMb[kind], s.peakRatio[kind]);
            for (const auto& [r, name] : references)
                if (r != i)
                    std::printf("   %5.2f / %5.2f x %s", w / Median(sides[r].wall[kind]),
                                c / Median(sides[r].cpu[kind]), name);
            std::printf("%s\n", s.ok ? "" : "   FAILED");
        }
    }
}

// tjbench's decompression rate of the file to BGR in memory (Mpixels/s), into a buffer it
// reuses: the library's own best, without making a picture; 0 when it could not run.
double TjbenchRate(const std::string& tjbench, const std::string& path, ChildCost* cost)
{
    std::string output;
    if (!RunReading({tjbench, path, "-benchtime", "0.5", "-warmup", "0.2", "-quiet", "-nowrite"}, &output, false,
                    cost))
        return 0;
    // The last figure of the last line of the table.
    std::size_t end = output.find_last_not_of(" \n");
    std::size_t start = output.find_last_of(" \n", end);
    return end == std::string::npos ? 0 : std::atof(output.substr(start + 1, end - start).c_str());
}

// A batch of files on a pool of threads, each taking the next file; true when all decoded.
bool OnThreads(int threads, const std::vector<JpegFile>& files, const std::function<bool(const JpegFile&)>& decode)
{
    std::atomic<std::size_t> next{0};
    std::atomic<bool> all{true};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (std::size_t i; (i = next++) < files.size();)
                if (!decode(files[i]))
                    all = false;
        });
    for (std::thread& thread : pool)
        thread.join();
    return all;
}

struct Options {
    fs::path folder;
    int files = 16;
    int rounds = 5;
    int threads = static_cast<int>(std::thread::hardware_concurrency());
};

bool ParseOptions(int argc, char** argv, Options* o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "-n" || a == "-r" || a == "-t") && i + 1 < argc) {
            const int v = std::max(1, std::atoi(argv[++i]));
            (a == "-n" ? o->files : a == "-r" ? o->rounds : o->threads) = v;
        } else if (!a.empty() && a[0] != '-') {
            o->folder = a;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    MapLargeBlocks();
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        std::fprintf(stderr, "usage: jpeg_bench [folder] [-n files] [-r rounds] [-t threads]\n");
        return 2;
    }
    if (options.folder.empty()) {
        options.folder = LUMVEX_BENCH_JPEG_FOLDER;
        if (!MakeFiles(options.folder, options.files)) {
            std::fprintf(stderr, "cannot make the pictures in %s (ImageMagick and cjpeg are needed)\n",
                         options.folder.c_str());
            return 1;
        }
    }
    const std::vector<JpegFile> files = FilesOf(options.folder, static_cast<std::size_t>(options.files));
    if (files.empty()) {
        std::fprintf(stderr, "no JPEG files in %s\n", options.folder.c_str());
        return 1;
    }
    PrivatePlugInFolder setup;
    const std::string module = Tool("LUMVEX_BENCH_MODULE", LUMVEX_QORSTD_MODULE);
    if (!setup.Make(module)) {
        std::fprintf(stderr, "cannot make the private settings and plug-in folder\n");
        return 1;
    }
    PlugInManager manager;
    ID_PlugIn* decoder = LoadDecoder(manager, setup);
    if (!decoder) {
        std::fprintf(stderr, "the plug-in manager did not load %s\n", module.c_str());
        return 1;
    }
    const std::string djpeg = Tool("LUMVEX_BENCH_DJPEG", "djpeg");
    const std::string tjbench = Tool("LUMVEX_BENCH_TJBENCH", "tjbench");
    const std::string vipsthumbnail = Tool("LUMVEX_BENCH_VIPSTHUMBNAIL", "vipsthumbnail");
    const std::string thumbnailFolder = (setup.root / "out" / "%s.jpg").string();

    double megapixels = 0;
    int progressive = 0;
    for (const JpegFile& f : files) {
        megapixels += f.Megapixels();
        progressive += f.progressive ? 1 : 0;
        (void)ReadIntoBuffer(f.path); // into the page cache for every side
    }
    megapixels /= static_cast<double>(files.size());
    PrintMachine();
    std::printf("%zu JPEG files in %s (%d progressive), %.1f megapixels on average; %d rounds, medians shown\n",
                files.size(), options.folder.c_str(), progressive, megapixels, options.rounds);

    // Our sides are checked by the width they give: the picture's (or its height, turned by
    // its orientation), or at most the box for thumbnails.
    const auto fullWidth = [](const JpegFile& f, int32_t w) { return w == f.width || w == f.height; };
    const auto ours = [](std::function<bool(const JpegFile&, int32_t*)> decode,
                         std::function<bool(const JpegFile&, int32_t)> check) {
        return [decode, check](const JpegFile& f, ChildCost*, double*) {
            int32_t width = 0;
            return decode(f, &width) && check(f, width);
        };
    };
    const auto tool = [](std::vector<std::string> arguments) {
        return [arguments](const JpegFile& f, ChildCost* cost, double*) {
            std::vector<std::string> withFile = arguments;
            withFile.push_back(f.path);
            return Run(withFile, cost);
        };
    };

    // tjbench measures its rate itself; its time per file is the picture's pixels at that rate.
    const auto tj = [&](const JpegFile& f, ChildCost* cost, double* own) {
        const double rate = TjbenchRate(tjbench, f.path, cost);
        *own = rate > 0 ? f.Megapixels() / rate : 0;
        return rate > 0;
    };
    std::vector<Side> full = {
        {"djpeg (one process per file)", tool({djpeg, "-outfile", "/dev/null"}), true},
        {"tjbench (its own rate: BGR into a reused buffer)", tj, true},
        {"plug-in PageDecode (whole page, packed DIB)",
         ours([&](const JpegFile& f, int32_t* w) { return PlugInDecode(*decoder, f.path, false, 0, 0, w); }, fullWidth)},
        {"plug-in PageDecodeStart/Step/Stop (band by band)",
         ours([&](const JpegFile& f, int32_t* w) { return PlugInDecode(*decoder, f.path, true, 0, 0, w); }, fullWidth)},
        {"host Image::Decode (whole page into the page's bitmap)",
         ours([&](const JpegFile& f, int32_t* w) { return HostDecode(manager, f.path, false, 0, w); }, fullWidth)},
        {"host Image::StartDecode/DecodeStep (the viewer's road)",
         ours([&](const JpegFile& f, int32_t* w) { return HostDecode(manager, f.path, true, 0, w); }, fullWidth)},
    };
    std::printf("full size\n");
    Measure(full, files, options.rounds);
    Print(full, {{0, "djpeg"}, {1, "tjbench"}, {2, "PageDecode"}}, megapixels);
    std::printf("  goals: Image::Decode within 1.2 x PageDecode's time, its peak within 1.2 x the bitmap (baseline);"
                " the viewer's road within 1.11 x tjbench's time (at least 0.9 x its speed)\n");

    const auto thumbnail = [](const JpegFile&, int32_t w) { return w > 0 && w <= kThumbBox; };
    const auto scaled = [](const JpegFile& f, int32_t w) { return w == (f.width + 7) / 8 || w == (f.height + 7) / 8; };
    std::vector<Side> thumbnails = {
        {"djpeg -scale 1/8 (one process per file)", tool({djpeg, "-scale", "1/8", "-outfile", "/dev/null"}), true},
        {"plug-in PageDecode shown at 1/8 (DCT scaling alone)",
         ours([&](const JpegFile& f, int32_t* w) {
             return PlugInDecode(*decoder, f.path, false, (f.width + 7) / 8, (f.height + 7) / 8, w);
         },
              scaled)},
        {"host Image::Decode into 160 x 160",
         ours([&](const JpegFile& f, int32_t* w) { return HostDecode(manager, f.path, false, kThumbBox, w); },
              thumbnail)},
        {"host Image::StartDecode/DecodeStep into 160 x 160",
         ours([&](const JpegFile& f, int32_t* w) { return HostDecode(manager, f.path, true, kThumbBox, w); },
              thumbnail)},
    };
    std::printf("thumbnails fitted into %d x %d, one at a time\n", kThumbBox, kThumbBox);
    Measure(thumbnails, files, options.rounds);
    Print(thumbnails, {{0, "djpeg 1/8"}}, megapixels);

    // The whole folder into thumbnails on one thread and with every processor: our loop or pool
    // of threads, beside one vipsthumbnail process over the folder or as many processes at once,
    // each given every n-th file. vipsthumbnail runs with one thread per process
    // (VIPS_CONCURRENCY=1), as our pool runs one decode per thread.
    setenv("VIPS_CONCURRENCY", "1", 1);
    std::printf("thumbnail batches of the whole folder: median wall time, files per second, peak MB\n");
    bool batchesOk = true;
    for (int threads : {1, options.threads}) {
        std::vector<double> poolTimes, vipsTimes;
        long poolPeakKb = 0, vipsPeakKb = 0;
        bool poolOk = true, vipsOk = true;
        for (int round = 0; round < options.rounds; ++round) {
            for (int turn = 0; turn < 2; ++turn) {
                if ((turn + round) % 2 == 0) {
                    PeakMemory peak;
                    peak.Start();
                    const double start = Now();
                    poolOk = OnThreads(threads, files, [&](const JpegFile& f) {
                                 int32_t w = 0;
                                 return HostDecode(manager, f.path, false, kThumbBox, &w) && thumbnail(f, w);
                             }) && poolOk;
                    poolTimes.push_back(Now() - start);
                    poolPeakKb = std::max(poolPeakKb, peak.RiseKb());
                } else {
                    std::vector<std::vector<std::string>> commands(
                        std::min(static_cast<std::size_t>(threads), files.size()));
                    for (auto& c : commands)
                        c = {vipsthumbnail, "-s", std::to_string(kThumbBox), "-o", thumbnailFolder};
                    for (std::size_t i = 0; i < files.size(); ++i)
                        commands[i % commands.size()].push_back(files[i].path);
                    ChildCost cost;
                    const double start = Now();
                    vipsOk = RunAll(commands, &cost) && vipsOk;
                    vipsTimes.push_back(Now() - start);
                    vipsPeakKb = std::max(vipsPeakKb, cost.summedPeakKb);
                }
            }
        }
        const double pool = Median(poolTimes);
        const double vips = Median(vipsTimes);
        std::printf("  %d thread%s\n", threads, threads == 1 ? "" : "s");
        std::printf("    %-54s %7.1f ms %7.1f files/s %7.1f%s\n",
                    threads == 1 ? "vipsthumbnail -s 160, one process" : "vipsthumbnail -s 160, a process per thread",
                    1000 * vips, double(files.size()) / vips, vipsPeakKb / 1024.0, vipsOk ? "" : "   FAILED");
        std::printf("    %-54s %7.1f ms %7.1f files/s %7.1f   %5.2f x vipsthumbnail's time%s\n",
                    threads == 1 ? "host Image::Decode into 160 x 160, one after another"
                                 : "host Image::Decode into 160 x 160 on a thread pool",
                    1000 * pool, double(files.size()) / pool, poolPeakKb / 1024.0, pool / vips,
                    poolOk ? "" : "   FAILED");
        batchesOk = batchesOk && poolOk && vipsOk;
    }

    bool ok = batchesOk;
    for (const Side& s : full)
        ok = ok && s.ok;
    for (const Side& s : thumbnails)
        ok = ok && s.ok;
    return ok ? 0 : 1;
}
