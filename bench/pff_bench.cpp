// Form-data documents beside xmllint: a document of 10,000 sections, each with one block holding
// a 4 KB data run (40 MB), written by CPffDocument::Save and read by CPffDocument::Load, and the
// same file read by `xmllint --noout --stream`. They take turns, round by round; the medians of
// the wall times are printed with their ratios, the peak memory of a load and of a save beside
// the file's size, and the load average.
//
//     pff_bench [sections [rounds]]
//
// Goals: a load within 1.5 x xmllint's read, a save within 1.5 x xmllint's read, and the peak
// memory of either within 3 x the file's size.

#include "BenchTools.h"

#include "platform/base/LargeBlock.h"
#include "printlayout/papersheet/formdata/PffDocument.h"

#include <malloc.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kRunBytes = 4096;

// Printable bytes without markup characters, so that xmllint reads the runs as text; each
// section's run differs from the others.
int BuildDocument(CPffDocument& doc, int sections)
{
    std::string run(kRunBytes, ' ');
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    int code = doc.OpenFile() | doc.OpenSectionList();
    for (int s = 0; s < sections && code == PFF_OK; ++s) {
        for (char& c : run) {
            state ^= state << 13, state ^= state >> 7, state ^= state << 17;
            c = static_cast<char>('0' + state % 75);
            if (c == '<' || c == '>' || c == '&')
                c = '.';
        }
        code = doc.OpenSection(nullptr, 1) | doc.OpenBlockList() | doc.OpenBlock(nullptr, 1) |
               doc.WriteData(run.data(), static_cast<std::int32_t>(run.size())) | doc.CloseBlock() |
               doc.CloseBlockList() | doc.CloseSection();
    }
    return code | doc.CloseSectionList() | doc.CloseFile();
}

long FileKb(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size / 1024) : 0;
}

struct Round {
    double xmllint = 0;
    double load = 0;
    double save = 0;
};

} // namespace

int main(int argc, char** argv)
{
    KeepHeapTop();
    benchtools::MapLargeBlocks();
    const int sections = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const std::string folder = LUMVEX_BENCH_PFF_FOLDER;
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    const std::string path = folder + "/bench.pff";
    const std::string xmllint = benchtools::Tool("LUMVEX_BENCH_XMLLINT", "xmllint");

    benchtools::PrintMachine();
    long saveRiseKb = -1;
    {
        CPffDocument built;
        if (BuildDocument(built, sections) != PFF_OK) {
            std::fprintf(stderr, "pff_bench: the document could not be built\n");
            return 1;
        }
        benchtools::PeakMemory peak;
        peak.Start();
        if (built.Save(path) != 1) {
            std::fprintf(stderr, "pff_bench: %s could not be written\n", path.c_str());
            return 1;
        }
        saveRiseKb = peak.RiseKb();
    }
    const long fileKb = FileKb(path);
    std::printf("document: %d sections with a %zu-byte data run each, %.1f MB\n", sections, kRunBytes, fileKb / 1024.0);

    std::vector<double> xmllintTimes, loadTimes, saveTimes;
    long loadRiseKb = -1;
    benchtools::ChildCost xmllintCost;
    for (int r = 0; r < rounds; ++r) {
        double start = benchtools::Now();
        if (!benchtools::Run({xmllint, "--noout", "--stream", path}, &xmllintCost)) {
            std::fprintf(stderr, "pff_bench: xmllint did not read %s\n", path.c_str());
            return 1;
        }
        xmllintTimes.push_back(benchtools::Now() - start);

        CPffDocument doc;
        start = benchtools::Now();
        const int loaded = doc.Load(path);
        loadTimes.push_back(benchtools::Now() - start);
        if (loaded != PFF_OK) {
            std::fprintf(stderr, "pff_bench: the document read back with %d\n", loaded);
            return 1;
        }

        start = benchtools::Now();
        const int saved = doc.Save(path);
        saveTimes.push_back(benchtools::Now() - start);
        if (saved != 1)
            return 1;
    }
    {
        // Untimed: what earlier rounds freed goes back to the system first, so that the peak
        // sees every page a load takes.
        malloc_trim(0);
        CPffDocument doc;
        benchtools::PeakMemory peak;
        peak.Start();
        doc.Load(path);
        loadRiseKb = peak.RiseKb();
    }
    const double xmllintMs = benchtools::Median(xmllintTimes) * 1000;
    const double loadMs = benchtools::Median(loadTimes) * 1000;
    const double saveMs = benchtools::Median(saveTimes) * 1000;
    // The first round meets memory the process has not touched yet; on some virtual machines a
    // first touch costs more than the work itself.
    std::printf("first round: xmllint %.1f ms, Load %.1f ms, Save %.1f ms\n", xmllintTimes[0] * 1000,
                loadTimes[0] * 1000, saveTimes[0] * 1000);
    std::printf("medians of %d rounds:\n", rounds);
    std::printf("  xmllint --noout --stream  %8.1f ms (peak %ld kB)\n", xmllintMs, xmllintCost.peakKb);
    std::printf("  Load                      %8.1f ms  %.2f x xmllint (goal 1.5)\n", loadMs, loadMs / xmllintMs);
    std::printf("  Save                      %8.1f ms  %.2f x xmllint's read (goal 1.5)\n", saveMs, saveMs / xmllintMs);
    std::printf("peak memory over the file's size: load %ld kB (%.2f x), save %ld kB (%.2f x) (goal 3)\n", loadRiseKb,
                double(loadRiseKb) / fileKb, saveRiseKb, double(saveRiseKb) / fileKb);
    std::remove(path.c_str());
    return 0;
}
