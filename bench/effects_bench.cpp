// The effects that the blur and sharpen pages re-run on every slider move, on one 24-megapixel
// picture beside libvips and ImageMagick in the same run: the Gaussian blur at radius 5 and 30,
// the 7 x 7 convolution of preset 24 ("Gauss 7x7"), the square median and the unsharp mask at
// radius 5 (`vips sharpen`, ImageMagick `-unsharp`).
//
//     cmake --build build/bench --target effects_bench
//     build/bench/bin/effects_bench [rounds]      (3 rounds)
//
// The peers: `vips gaussblur` with sigma = radius / sqrt(2 ln 255) and --min-ampl 1/255 (so that
// its mask reaches as far as ours), `vips conv` with the same mask as an integer convolution, and
// `vips rank 3 3 4` (the median of 3 x 3; the command line has no `median`); ImageMagick's
// `-gaussian-blur 0x<sigma>`, `-morphology Convolve` (normalised) and `-median 3`. vips runs
// one-threaded (VIPS_CONCURRENCY=1) and with all its threads, ImageMagick one-threaded
// (MAGICK_THREAD_LIMIT=1); ours runs on one thread.
//
// The tools run as whole processes that read a PPM and write one, so each figure is counted two
// ways, the same for every side:
//   with files  reading the PPM, the effect and writing the result: ours, and the tools' processes;
//   effect      ours in memory, beside each tool's time less its own plain copy of the file
//               (`vips copy`, `convert in out`) measured in the same rounds.
// Every figure is the median of the rounds; in each round the sides take turns in a rotating
// order. Ratios are the peer's time over ours (above 1: ours is faster).
//
// LUMVEX_BENCH_VIPS and LUMVEX_BENCH_CONVERT name other programs for the peers.

#include "BenchPictures.h"
#include "BenchTools.h"
#include "imaging/Convolution.h"
#include "imaging/Effects.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace benchtools;

// The bits of a destination the engine fills; 1 when done.
using Engine = std::function<int(Dib& dst, const Dib& src)>;

struct Effect {
    std::string name;
    Engine ours;
    std::vector<std::string> vips;   // after the program: "IN" and "OUT" stand for the files
    std::vector<std::string> magick; // the operators between the input and the output
};

double Seconds(const std::function<void()>& work)
{
    const double start = Now();
    work();
    return Now() - start;
}

// The vips command of an effect, "IN" and "OUT" replaced by the files.
std::vector<std::string> VipsCommand(const std::string& vips, const Effect& effect, const std::string& in,
                                     const std::string& out)
{
    std::vector<std::string> arguments = {vips};
    for (const std::string& a : effect.vips)
        arguments.push_back(a == "IN" ? in : (a == "OUT" ? out : a));
    return arguments;
}

// Runs a tool with that many threads (0: its own choice) and answers its wall time, or -1.
double TimedTool(const std::vector<std::string>& arguments, const char* threadVariable, int threads)
{
    if (threads > 0)
        setenv(threadVariable, std::to_string(threads).c_str(), 1);
    else
        unsetenv(threadVariable);
    double seconds = 0;
    const bool ran = [&] {
        const double start = Now();
        const bool ok = Run(arguments);
        seconds = Now() - start;
        return ok;
    }();
    unsetenv(threadVariable);
    return ran ? seconds : -1;
}

struct Times {
    std::vector<double> memory, files, vipsOne, vipsAll, magickOne;
};

double Ms(const std::vector<double>& seconds)
{
    return 1000 * Median(seconds);
}

void PrintRatio(double peer, double ours)
{
    if (peer > 0 && ours > 0)
        std::printf(" %6.2f", peer / ours);
    else
        std::printf("      -");
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string vips = Tool("LUMVEX_BENCH_VIPS", "vips");
    const std::string convert = Tool("LUMVEX_BENCH_CONVERT", "/usr/bin/convert");
    setenv("OMP_NUM_THREADS", "1", 1);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("effects_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string in = (folder / "24mp.ppm").string(), out = (folder / "out.ppm").string();
    const std::string mask = (folder / "gauss7.mat").string();

    Dib* picture = Photo(6000, 4000);
    ConvolutionPreset gauss7{};
    GetConvolutionPreset(&gauss7, 24);
    {
        std::ofstream m(mask);
        m << "7 7 140 0\n";
        for (int r = 0; r < 7; ++r) {
            for (int c = 0; c < 7; ++c)
                m << gauss7.kernel[r * 7 + c] << (c < 6 ? " " : "\n");
        }
    }
    std::string magickKernel = "7x7:";
    for (int i = 0; i < 49; ++i)
        magickKernel += std::to_string(gauss7.kernel[i]) + (i < 48 ? "," : "");
    if (!picture || !WritePpm(*picture, in) || !Run({vips, "--version"}) || !Run({convert, "-version"})) {
        std::fprintf(stderr, "cannot write the input or run %s and %s\n", vips.c_str(), convert.c_str());
        return 1;
    }

    std::vector<Effect> effects;
    effects.push_back({"copy (read, write)", [](Dib& d, const Dib& s) {
                           std::memcpy(d.bits, s.bits, s.GetImageSize());
                           return 1;
                       },
                       {"copy", "IN", "OUT"}, {}});
    for (const int radius : {5, 30}) {
        char sigma[32];
        std::snprintf(sigma, sizeof sigma, "%.6f", radius / std::sqrt(2 * std::log(255.0)));
        effects.push_back({"Gaussian blur r=" + std::to_string(radius),
                           [radius](Dib& d, const Dib& s) {
                               return GaussianBlurBits(s.header, s.bits, d.header, d.bits, radius, nullptr, nullptr);
                           },
                           {"gaussblur", "IN", "OUT", sigma, "--min-ampl", "0.0039215"},
                           {"-gaussian-blur", std::string("0x") + sigma}});
    }
    effects.push_back({"convolution 7x7 (24)",
                       [gauss7](Dib& d, const Dib& s) {
                           return ConvolveBits(d.header, d.bits, s.header, s.bits, gauss7.kernel, 7, nullptr, nullptr,
                                               gauss7.scale, gauss7.offset);
                       },
                       {"conv", "IN", "OUT", mask, "--precision", "integer"},
                       {"-define", "convolve:scale=!", "-morphology", "Convolve", magickKernel}});
    effects.push_back({"square median",
                       [](Dib& d, const Dib& s) {
                           return MedianFilterBits(d.header, d.bits, s.header, s.bits, kMedianSquare, nullptr, nullptr);
                       },
                       {"rank", "IN", "OUT", "3", "3", "4"}, {"-median", "3"}});

    {
        // The unsharp mask of the sharpen page at radius 5 and amount 100: vips sharpens the
        // lightness of LAB with a Gaussian of the same sigma, ImageMagick subtracts the blur from
        // every channel as ours does.
        char sigma[32];
        std::snprintf(sigma, sizeof sigma, "%.6f", 5 / std::sqrt(2 * std::log(255.0)));
        effects.push_back({"unsharp mask r=5",
                           [](Dib& d, const Dib& s) {
                               return UnsharpMaskBits(d.header, d.bits, s.header, s.bits, 100, 5, 0, nullptr, nullptr);
                           },
                           {"sharpen", "IN", "OUT", "--sigma", sigma},
                           {"-unsharp", std::string("0x") + sigma + "+1+0"}});
    }

    PrintMachine();
    std::printf("effects on 6000 x 4000 x 24 bits, %d rounds, medians in ms; ratios: peer's time / ours (above 1: "
                "ours is faster)\n",
                rounds);
    std::printf("%-22s | %8s %8s | %8s %8s %8s | %27s | %20s\n", "", "ours", "ours", "vips", "vips", "convert",
                "effect alone: peer / ours", "with files");
    std::printf("%-22s | %8s %8s | %8s %8s %8s | %6s %6s %6s %6s | %6s %6s %6s\n", "effect", "memory", "files",
                "1 thread", "all", "1 thread", "vips1", "vips", "conv1", "", "vips1", "vips", "conv1");
    std::vector<Times> times(effects.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t e = 0; e < effects.size(); ++e) {
            const Effect& effect = effects[e];
            Times& t = times[e];
            for (int turn = 0; turn < 4; ++turn) {
                switch ((turn + round) % 4) {
                case 0: {
                    Dib* dst = NewDib(picture->GetWidth(), picture->GetHeight(), 24);
                    t.memory.push_back(Seconds([&] { effect.ours(*dst, *picture); }));
                    DeleteDib(dst);
                    t.files.push_back(Seconds([&] {
                        Dib* source = ReadPpm(in);
                        Dib* result = source ? NewDib(source->GetWidth(), source->GetHeight(), 24) : nullptr;
                        if (result && effect.ours(*result, *source))
                            WritePpm(*result, out);
                        DeleteDib(result);
                        DeleteDib(source);
                    }));
                    break;
                }
                case 1:
                    t.vipsOne.push_back(TimedTool(VipsCommand(vips, effect, in, out), "VIPS_CONCURRENCY", 1));
                    break;
                case 2:
                    t.vipsAll.push_back(TimedTool(VipsCommand(vips, effect, in, out), "VIPS_CONCURRENCY", 0));
                    break;
                case 3: {
                    std::vector<std::string> a = {convert, in};
                    a.insert(a.end(), effect.magick.begin(), effect.magick.end());
                    a.push_back(out);
                    t.magickOne.push_back(TimedTool(a, "MAGICK_THREAD_LIMIT", 1));
                    break;
                }
                }
            }
        }
    }
    const Times& copy = times[0];
    for (std::size_t e = 0; e < effects.size(); ++e) {
        const Times& t = times[e];
        const double memory = Ms(t.memory), files = Ms(t.files);
        const double vipsOne = Ms(t.vipsOne), vipsAll = Ms(t.vipsAll), magickOne = Ms(t.magickOne);
        std::printf("%-22s | %8.1f %8.1f | %8.1f %8.1f %8.1f |", effects[e].name.c_str(), memory, files, vipsOne,
                    vipsAll, magickOne);
        if (e == 0) {
            std::printf(" %27s |", "");
        } else {
            PrintRatio(vipsOne - Ms(copy.vipsOne), memory);
            PrintRatio(vipsAll - Ms(copy.vipsAll), memory);
            PrintRatio(magickOne - Ms(copy.magickOne), memory);
            std::printf("        |");
        }
        PrintRatio(vipsOne, files);
        PrintRatio(vipsAll, files);
        PrintRatio(magickOne, files);
        std::printf("\n");
    }
    std::printf("Goal: the Gaussian blur within 1.5 x one-thread vips (ratio vips1 at least 0.67) and faster than "
                "ImageMagick (conv1 above 1).\n");
    DeleteDib(picture);
    std::filesystem::remove_all(folder);
    return 0;
}
