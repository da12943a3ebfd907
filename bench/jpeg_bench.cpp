// JPEG decoding by the standard picture plug-in (IDE_QORStd.zpm, loaded by the plug-in manager as
// the programs load it) beside djpeg and vipsthumbnail on the same files in the same run: full
// size, and thumbnails fitted into 160 x 160.
//
//     cmake --build build/bench --target jpeg_bench
//     build/bench/bin/jpeg_bench [count [folder]]      (100 files in build/bench/bench-jpegs)
//
// The files are made once and kept: four photograph-like pictures of 4000 x 3000 (ImageMagick's
// plasma, blurred, with noise), each file one of them shifted and perhaps mirrored, written by
// cjpeg at quality 90, every fourth file progressive. The tools run as child processes, djpeg once
// per file and vipsthumbnail once per batch of files; their times are those of whole processes
// (start, reading the file, writing the result), with nothing subtracted. Our side reads each
// file too, and keeps the result in memory. The ways of decoding take turns batch by batch, so
// that other work on the machine weighs on all of them alike; wall-clock and processor times
// are both shown.
//
// LUMVEX_BENCH_DJPEG, LUMVEX_BENCH_VIPSTHUMBNAIL, LUMVEX_BENCH_CJPEG and LUMVEX_BENCH_CONVERT name
// other programs for the tools; LUMVEX_BENCH_MODULE another build of the plug-in to measure.

#include "BenchTools.h"
#include "PlugInSetup.h"
#include "core/RegKey.h"
#include "plugins/host/DecoderPlugIn.h"
#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using benchtools::PrivatePlugInSetup;
using benchtools::Run;
using benchtools::Tool;

namespace fs = std::filesystem;

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kBases = 4;
constexpr int kThumbBox = 160;
constexpr std::size_t kBatch = 25;

bool IsProgressive(int index)
{
    return index % 4 == 3;
}

std::string FileName(const fs::path& folder, int index)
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
// for odd files, through cjpeg.
bool MakeFiles(const fs::path& folder, int count)
{
    fs::create_directories(folder);
    std::vector<unsigned char> base[kBases];
    std::vector<unsigned char> picture;
    const std::string cjpeg = Tool("LUMVEX_BENCH_CJPEG", "cjpeg");
    const std::string ppm = (folder / "shifted.ppm").string();
    for (int i = 0; i < count; ++i) {
        const std::string name = FileName(folder, i);
        if (fs::exists(name))
            continue;
        std::vector<unsigned char>& source = base[i % kBases];
        if (source.empty() && !BasePicture(folder, i % kBases, &source))
            return false;
        if (i == 0 || picture.empty())
            std::printf("making the pictures in %s (once)\n", folder.c_str());
        picture.resize(source.size());
        const int dx = (i * 397) % kWidth;
        const int dy = (i * 211) % kHeight;
        for (int y = 0; y < kHeight; ++y) {
            const unsigned char* from = source.data() + static_cast<std::size_t>((y + dy) % kHeight) * kWidth * 3;
            unsigned char* to = picture.data() + static_cast<std::size_t>(y) * kWidth * 3;
            for (int x = 0; x < kWidth; ++x) {
                const int sx = (i % 2 ? kWidth - 1 - x : x + dx) % kWidth;
                std::memcpy(to + 3 * x, from + 3 * sx, 3);
            }
        }
        {
            std::ofstream out(ppm, std::ios::binary);
            out << "P6\n" << kWidth << ' ' << kHeight << "\n255\n";
            out.write(reinterpret_cast<const char*>(picture.data()), static_cast<long>(picture.size()));
            if (!out)
                return false;
        }
        std::vector<std::string> arguments{cjpeg, "-quality", "90"};
        if (IsProgressive(i))
            arguments.push_back("-progressive");
        arguments.insert(arguments.end(), {"-outfile", name + ".tmp", ppm});
        if (!Run(arguments))
            return false;
        fs::rename(name + ".tmp", name);
    }
    fs::remove(ppm);
    return true;
}

ID_PlugIn* LoadDecoder(PlugInManager& manager, const PrivatePlugInSetup& setup)
{
    if (setup.StartManager(manager, LVX_FAMILY_DECODER) != 1)
        return nullptr;
    Table<ID_PlugIn> decoders;
    manager.GetDecoders(decoders);
    return decoders.GetCount() == 1 ? decoders[0] : nullptr;
}

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The module's own exports through the host's wrapper: a whole page (the packed DIB the host
// takes) or every step of the row-by-row decode. The file is read first into a buffer kept from
// file to file, so that this side measures the decoder, not the bench's allocations.
bool PlugInDecode(ID_PlugIn& decoder, const std::string& path, bool steps, int32_t show, int32_t* width)
{
    static std::vector<char> bytes;
    {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        bytes.resize(static_cast<std::size_t>(in.tellg()));
        in.seekg(0);
        if (!in.read(bytes.data(), static_cast<long>(bytes.size())))
            return false;
    }
    IdpOpenRecord record{};
    record.name = path.c_str();
    record.data = reinterpret_cast<const uint8_t*>(bytes.data());
    record.size = bytes.size();
    record.readUserData = &record;
    record.read = [](void* user, std::size_t wanted, std::size_t* available) -> int32_t {
        if (wanted > static_cast<IdpOpenRecord*>(user)->size)
            return 0;
        *available = wanted;
        return 1;
    };
    LvxImageHandle image = nullptr;
    if (decoder.OpenImage(&record, &image) != 0)
        return false;
    IdpDecodeParams params{};
    params.showWidth = show;
    params.showHeight = show * kHeight / kWidth;
    bool ok = false;
    if (!steps) {
        IdpDecodeOutput output{};
        ok = decoder.PageDecode(image, &params, &output) == 0 && output.dib;
        if (ok)
            std::memcpy(width, static_cast<const char*>(output.dib) + 4, 4);
        std::free(output.dib);
    } else {
        IdpDecodeStartInfo start{};
        ok = decoder.PageDecodeStart(image, &params, &start) == 0;
        for (int32_t done = 0; ok && done < start.height;) {
            IdpDecodeStep step{};
            ok = decoder.PageDecodeStep(image, &step) == 0 && step.pixels;
            done = step.rowsDone;
        }
        decoder.PageDecodeStop(image);
        *width = start.width;
    }
    decoder.CloseImage(image);
    return ok;
}

// The host's loaded image reading the file: a whole-page decode into the page's bitmap, or the
// viewer's band-by-band decode; box 0 for full size.
bool HostDecode(PlugInManager& manager, const std::string& path, bool steps, int box, int32_t* width)
{
    Image image(manager, path.c_str());
    DecodeOptions options;
    options.targetWidth = box;
    options.targetHeight = box;
    if (!steps) {
        if (!image.Decode(options))
            return false;
    } else {
        if (!image.StartDecode(options))
            return false;
        std::vector<RECT> rects;
        while (!image.IsComplete()) {
            rects.clear();
            if (!image.DecodeStep(1000, &rects))
                return false;
        }
    }
    const ImagePage* page = image.GetPage(0);
    *width = page ? page->decodedWidth : 0;
    return page && page->bitmap;
}

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// One way of decoding a batch of files, timed in wall-clock and processor seconds.
struct Side {
    const char* what;
    // Decodes the batch; adds the processor time of child processes to *cpu.
    std::function<bool(const std::vector<std::string>& batch, double* cpu)> run;
    // By kind of file: baseline, progressive, all.
    double wall[3] = {};
    double cpu[3] = {};
    bool ok = true;
};

constexpr const char* kKinds[3] = {"baseline", "progressive", "all"};

// Files of one kind (0 baseline, 1 progressive) that the sides decode in one turn each.
struct Batch {
    int kind;
    std::vector<std::string> files;
};

// Our own decoding of each file of a batch, checked by the width it gives.
std::function<bool(const std::vector<std::string>&, double*)> Ours(
    int32_t width, std::function<bool(const std::string&, int32_t*)> decode)
{
    return [width, decode](const std::vector<std::string>& batch, double*) {
        bool all = true;
        for (const std::string& f : batch) {
            int32_t decoded = 0;
            all = decode(f, &decoded) && decoded == width && all;
        }
        return all;
    };
}

// A tool run once per file of a batch.
std::function<bool(const std::vector<std::string>&, double*)> PerFile(std::vector<std::string> arguments)
{
    return [arguments](const std::vector<std::string>& batch, double* cpu) {
        bool all = true;
        for (const std::string& f : batch) {
            std::vector<std::string> withFile = arguments;
            withFile.push_back(f);
            all = Run(withFile, cpu) && all;
        }
        return all;
    };
}

// Runs every side over the batches, the sides taking turns in a rotating order, so that a change
// in the machine's load falls on all of them alike.
void Measure(std::vector<Side>& sides, const std::vector<Batch>& batches)
{
    for (std::size_t turn = 0; turn < batches.size(); ++turn) {
        const Batch& batch = batches[turn];
        for (std::size_t k = 0; k < sides.size(); ++k) {
            Side& side = sides[(k + turn) % sides.size()];
            double children = 0;
            const double cpu = ThreadSeconds();
            const auto start = std::chrono::steady_clock::now();
            side.ok = side.run(batch.files, &children) && side.ok;
            const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            side.wall[batch.kind] += wall;
            side.wall[2] += wall;
            side.cpu[batch.kind] += ThreadSeconds() - cpu + children;
            side.cpu[2] += ThreadSeconds() - cpu + children;
        }
    }
}

// Each side's times per file by kind of file, and its ratios to the reference sides (by index).
void Print(const std::vector<Side>& sides, const int files[3],
           const std::vector<std::pair<std::size_t, const char*>>& references)
{
    for (int kind : {2, 0, 1}) {
        if (files[kind] == 0)
            continue;
        std::printf("  %s (%d files): ms per file, wall / cpu; ratios wall / cpu\n", kKinds[kind], files[kind]);
        for (std::size_t i = 0; i < sides.size(); ++i) {
            const Side& s = sides[i];
            std::printf("    %-58s %6.1f / %6.1f", s.what, 1000 * s.wall[kind] / files[kind],
                        1000 * s.cpu[kind] / files[kind]);
            for (const auto& [r, name] : references)
                if (r != i)
                    std::printf("   %5.2f / %5.2f x %s", s.wall[kind] / sides[r].wall[kind],
                                s.cpu[kind] / sides[r].cpu[kind], name);
            std::printf("%s\n", s.ok ? "" : "   FAILED");
        }
    }
}

// The machine's price of memory a process touches for the first time, which every side pays
// for its output and (a tool) for its buffers: first touch of 36 MB from a new mapping.
double FreshMemoryMilliseconds()
{
    const std::size_t size = 36u << 20;
    const auto start = std::chrono::steady_clock::now();
    auto* block = static_cast<volatile char*>(std::malloc(size));
    for (std::size_t i = 0; block && i < size; i += 4096)
        block[i] = 1;
    std::free(const_cast<char*>(block));
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const fs::path folder = argc > 2 ? fs::path(argv[2]) : fs::path(LUMVEX_BENCH_JPEG_FOLDER);
    if (!MakeFiles(folder, count)) {
        std::fprintf(stderr, "cannot make the pictures in %s (ImageMagick and cjpeg are needed)\n", folder.c_str());
        return 1;
    }
    std::vector<std::string> files;
    std::vector<Batch> batches;
    int kindCount[3] = {};
    for (int kind = 0; kind < 2; ++kind) {
        for (int i = 0; i < count; ++i) {
            if (IsProgressive(i) != (kind == 1))
                continue;
            if (batches.empty() || batches.back().kind != kind || batches.back().files.size() == kBatch)
                batches.push_back({kind, {}});
            batches.back().files.push_back(FileName(folder, i));
            files.push_back(FileName(folder, i));
            ++kindCount[kind];
            ++kindCount[2];
        }
    }

    PrivatePlugInSetup setup;
    if (!setup.Make("jpeg_bench", Tool("LUMVEX_BENCH_MODULE", LUMVEX_QORSTD_MODULE)) ||
        !fs::create_directories(setup.root / "thumbnails")) {
        std::fprintf(stderr, "cannot make the private settings and plug-in folder\n");
        return 1;
    }
    PlugInManager manager;
    ID_PlugIn* decoder = LoadDecoder(manager, setup);
    if (!decoder) {
        std::fprintf(stderr, "the plug-in manager did not load %s\n",
                     Tool("LUMVEX_BENCH_MODULE", LUMVEX_QORSTD_MODULE).c_str());
        return 1;
    }
    const std::string djpeg = Tool("LUMVEX_BENCH_DJPEG", "djpeg");
    const std::string vipsthumbnail = Tool("LUMVEX_BENCH_VIPSTHUMBNAIL", "vipsthumbnail");

    // Once over the files, so that every side finds them in the page cache.
    for (const std::string& f : files)
        (void)ReadWhole(f);
    std::printf("%d JPEG files of %d x %d (quality 90, every fourth progressive) in %s\n", count, kWidth, kHeight,
                folder.c_str());
    std::printf("Tools are timed as whole processes (start, reading the file, writing the result to /dev/null or\n"
                "a small file); nothing is subtracted from their times. cpu: user and system time of every thread.\n"
                "The sides take turns over batches of up to %zu files of one kind; vipsthumbnail runs once per batch.\n"
                "Goal: full size within 1.15 x djpeg; thumbnails no slower than vipsthumbnail.\n",
                kBatch);
    std::printf("This machine takes %.0f ms to touch 36 MB of new memory the first time (the size of one full-size\n"
                "picture, which a side that keeps the picture pays; djpeg writing to /dev/null does not).\n",
                FreshMemoryMilliseconds());

    std::vector<Side> full = {
        {"djpeg (one process per file)", PerFile({djpeg, "-outfile", "/dev/null"})},
        {"plug-in PageDecode (whole page, packed DIB)",
         Ours(kWidth, [&](const std::string& f, int32_t* w) { return PlugInDecode(*decoder, f, false, 0, w); })},
        {"plug-in PageDecodeStart/Step/Stop (row by row)",
         Ours(kWidth, [&](const std::string& f, int32_t* w) { return PlugInDecode(*decoder, f, true, 0, w); })},
        {"host Image::Decode (whole page into the page's bitmap)",
         Ours(kWidth, [&](const std::string& f, int32_t* w) { return HostDecode(manager, f, false, 0, w); })},
        {"host Image::StartDecode/DecodeStep (the viewer's road)",
         Ours(kWidth, [&](const std::string& f, int32_t* w) { return HostDecode(manager, f, true, 0, w); })},
    };
    std::printf("full size\n");
    Measure(full, batches);
    Print(full, kindCount, {{0, "djpeg"}});

    const std::string thumbnailFolder = (setup.root / "thumbnails" / "%s.jpg").string();
    std::vector<Side> thumbnails = {
        {"djpeg -scale 1/8 (one process per file)", PerFile({djpeg, "-scale", "1/8", "-outfile", "/dev/null"})},
        {"vipsthumbnail -s 160 (one process per batch)",
         [&](const std::vector<std::string>& batch, double* cpu) {
             std::vector<std::string> arguments{vipsthumbnail, "-s", std::to_string(kThumbBox), "-o", thumbnailFolder};
             arguments.insert(arguments.end(), batch.begin(), batch.end());
             return Run(arguments, cpu);
         }},
        {"plug-in PageDecode shown at 160 x 120 (DCT scaling alone)",
         Ours(kWidth / 8, [&](const std::string& f, int32_t* w) { return PlugInDecode(*decoder, f, false, kThumbBox, w); })},
        {"host Image::Decode into 160 x 160",
         Ours(kThumbBox, [&](const std::string& f, int32_t* w) { return HostDecode(manager, f, false, kThumbBox, w); })},
        {"host Image::StartDecode/DecodeStep into 160 x 160",
         Ours(kThumbBox, [&](const std::string& f, int32_t* w) { return HostDecode(manager, f, true, kThumbBox, w); })},
    };
    std::printf("thumbnails fitted into %d x %d\n", kThumbBox, kThumbBox);
    Measure(thumbnails, batches);
    Print(thumbnails, kindCount, {{0, "djpeg 1/8"}, {1, "vipsthumbnail"}});
    bool ok = true;
    for (const Side& s : full)
        ok = ok && s.ok;
    for (const Side& s : thumbnails)
        ok = ok && s.ok;
    return ok ? 0 : 1;
}
