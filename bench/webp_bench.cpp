// webp_bench: the peak memory of the standard picture plug-in's WebP decoder beside dwebp's,
// both measured by /usr/bin/time -v on the same files in the same run. See README.md.
//
//   webp_bench [rounds [folder]]
//   webp_bench --decode file     (the child whose memory is measured)

#include "BenchTools.h"
#include "DecoderModule.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using benchtools::Run;
using benchtools::Tool;

namespace {

struct Kind {
    const char* file;
    const char* label;
    int size;                     // width and height
    std::vector<std::string> cwebp; // options
};

// The largest pictures the encoder writes.
const Kind kKinds[] = {
    {"lossless-16383.webp", "lossless 16383 x 16383", 16383, {"-lossless", "-z", "0"}},
    {"lossy-16383.webp", "lossy 16383 x 16383", 16383, {"-q", "80", "-m", "0", "-segments", "1", "-partition_limit", "100"}},
};

// A picture of smooth colour ramps with a little noise, written as a PPM file.
bool WriteSource(const std::string& path, int size)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << size << " " << size << "\n255\n";
    std::minstd_rand noise(7);
    std::vector<char> row(static_cast<std::size_t>(size) * 3);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int n = static_cast<int>(noise() % 9) - 4;
            row[3 * x] = static_cast<char>(std::clamp(x * 255 / size + n, 0, 255));
            row[3 * x + 1] = static_cast<char>(std::clamp(y * 255 / size + n, 0, 255));
            row[3 * x + 2] = static_cast<char>(std::clamp((x + y) * 127 / size + n, 0, 255));
        }
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
    return static_cast<bool>(out);
}

bool MakeFiles(const fs::path& folder)
{
    fs::create_directories(folder);
    for (const Kind& kind : kKinds) {
        const fs::path target = folder / kind.file;
        if (fs::exists(target))
            continue;
        const std::string source = (folder / "source.ppm").string();
        std::printf("making %s\n", target.c_str());
        std::vector<std::string> command = {Tool("LUMVEX_BENCH_CWEBP", "cwebp"), "-quiet"};
        command.insert(command.end(), kind.cwebp.begin(), kind.cwebp.end());
        command.insert(command.end(), {source, "-o", target.string()});
        const bool made = WriteSource(source, kind.size) && Run(command);
        fs::remove(source);
        if (!made) {
            fs::remove(target);
            return false;
        }
    }
    return true;
}

struct Measure {
    double peakMegabytes = 0;
    double seconds = 0;
};

// Runs a command under /usr/bin/time -v and reads its peak resident memory and wall time.
bool Measured(const std::vector<std::string>& command, Measure* measure)
{
    const std::string report = fs::temp_directory_path() / ("webp_bench_time_" + std::to_string(getpid()));
    std::vector<std::string> timed = {Tool("LUMVEX_BENCH_TIME", "/usr/bin/time"), "-v", "-o", report};
    timed.insert(timed.end(), command.begin(), command.end());
    const bool ran = Run(timed);
    std::ifstream in(report);
    bool found = false;
    for (std::string line; std::getline(in, line);) {
        if (line.find("Maximum resident set size (kbytes):") != std::string::npos) {
            measure->peakMegabytes = std::stod(line.substr(line.rfind(':') + 1)) / 1024;
            found = true;
        } else if (line.find("Elapsed (wall clock) time") != std::string::npos) {
            // m:ss.cc, or h:mm:ss
            const std::string value = line.substr(line.find("):") + 2);
            double seconds = 0;
            for (std::size_t at = 0, next; at < value.size(); at = next + 1) {
                next = value.find(':', at);
                next = next == std::string::npos ? value.size() : next;
                seconds = seconds * 60 + std::stod(value.substr(at, next - at));
            }
            measure->seconds = seconds;
        }
    }
    fs::remove(report);
    return ran && found;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The child: the file mapped as the host maps it, decoded at once through the plug-in.
int DecodeOnce(const char* path)
{
    benchtools::DecoderModule module;
    benchtools::FileBytes bytes;
    if (!module.Load(LUMVEX_QORSTD_MODULE) || !bytes.Map(path))
        return 1;
    return module.DecodeWhole(bytes) > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--decode") == 0)
        return DecodeOnce(argv[2]);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const fs::path folder = argc > 2 ? fs::path(argv[2]) : fs::path(LUMVEX_BENCH_WEBP_FOLDER);
    if (!MakeFiles(folder)) {
        std::fprintf(stderr, "webp_bench: the pictures could not be made (cwebp is needed)\n");
        return 1;
    }
    const std::string self = fs::canonical("/proc/self/exe").string();
    std::printf("peak resident memory and wall time, medians of %d runs each\n", rounds);
    std::printf("%-24s %10s %10s %8s %10s %10s\n", "file", "ours MB", "dwebp MB", "ratio", "ours s", "dwebp s");
    for (const Kind& kind : kKinds) {
        const std::string path = (folder / kind.file).string();
        std::vector<double> ourPeaks, theirPeaks, ourTimes, theirTimes;
        // The two take turns, so that other work on the machine weighs on both alike.
        for (int round = 0; round < rounds; ++round) {
            Measure ours, theirs;
            // dwebp writes a PPM picture, as our page is one 24-bit buffer.
            if (!Measured({self, "--decode", path}, &ours) ||
                !Measured({Tool("LUMVEX_BENCH_DWEBP", "dwebp"), "-quiet", path, "-ppm", "-o", "/dev/null"}, &theirs)) {
                std::fprintf(stderr, "webp_bench: %s could not be decoded both ways\n", path.c_str());
                return 1;
            }
            ourPeaks.push_back(ours.peakMegabytes);
            theirPeaks.push_back(theirs.peakMegabytes);
            ourTimes.push_back(ours.seconds);
            theirTimes.push_back(theirs.seconds);
        }
        const double ourPeak = Median(ourPeaks);
        const double theirPeak = Median(theirPeaks);
        std::printf("%-24s %10.0f %10.0f %8.2f %10.2f %10.2f\n", kind.label, ourPeak, theirPeak, ourPeak / theirPeak,
                    Median(ourTimes), Median(theirTimes));
    }
    return 0;
}
