// The PDF writer beside img2pdf: JPEG files of 4000 x 3000 into one plain document, both
// embedding the JPEG data unchanged, in one run, taking turns round by round.
//
//     pdf_writer_bench [folder] [-n files] [-r rounds]
//
// Without a folder, the files are made once in the build tree: a few distinct photograph-like
// pictures written by cjpeg at quality 90, copied to the number asked (500 by default). The
// writer's time includes syncing its file to the disc before it takes its name; img2pdf's is
// given alone and with `sync FILE` after it. The writer's peak is the rise of this process's
// resident size during the export; img2pdf's is its whole process's.

#include "bench/BenchTools.h"
#include "creators/pdf/PDFDocuments.h"
#include "platform/base/LargeBlock.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace benchtools;

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kDistinct = 8;

// Smooth gradients with fine detail and noise, different for every seed.
bool WritePhotoPpm(const std::string& path, int seed)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
    std::vector<char> row(3 * kWidth);
    std::uint32_t state = 12345u + static_cast<std::uint32_t>(seed) * 7919u;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            state = state * 1664525u + 1013904223u;
            const int noise = static_cast<int>(state >> 28) - 8;
            const int detail = (((x + seed * 13) / 7 + y / 5) & 3) * 6;
            row[3 * x] =
                static_cast<char>(std::clamp((x + seed * 300) % kWidth * 255 / kWidth + noise + detail, 0, 255));
            row[3 * x + 1] = static_cast<char>(std::clamp(y * 255 / kHeight + noise, 0, 255));
            row[3 * x + 2] = static_cast<char>(std::clamp((x + y) * 255 / (kWidth + kHeight) - noise + detail, 0, 255));
        }
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
    return out.good();
}

std::string FileName(int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "photo%04d.jpg", i);
    return name;
}

// The folder's first n files photo0000.jpg...; made when missing.
std::vector<std::string> Pictures(const std::string& folder, int count)
{
    fs::create_directories(folder);
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        const std::string path = folder + "/" + FileName(i);
        if (!fs::exists(path)) {
            if (i < kDistinct) {
                const std::string ppm = folder + "/source.ppm";
                if (!WritePhotoPpm(ppm, i) || !Run({"cjpeg", "-quality", "90", "-outfile", path, ppm}))
                    return {};
                fs::remove(ppm);
            } else {
                fs::copy_file(folder + "/" + FileName(i % kDistinct), path);
            }
        }
        paths.push_back(path);
    }
    return paths;
}

PDFImageRecord RecordOf(const std::string& path)
{
    PDFImageRecord record;
    record.colorKind = 3;
    record.width = kWidth;
    record.height = kHeight;
    record.dataLength = static_cast<int>(fs::file_size(path));
    record.jpegPath = path;
    return record;
}

struct Measure {
    std::vector<double> seconds;
    long peakKb = 0;
};

bool RunWriter(const std::vector<std::string>& pictures, const std::string& output, Measure& m)
{
    PDFImageExport document;
    for (const std::string& p : pictures)
        document.AddImage(RecordOf(p));
    PeakMemory peak;
    peak.Start();
    const double start = Now();
    const bool written = document.Export(output);
    m.seconds.push_back(Now() - start);
    m.peakKb = std::max(m.peakKb, peak.RiseKb());
    return written;
}

bool RunImg2pdf(const std::vector<std::string>& pictures, const std::string& output, Measure& alone, Measure& synced)
{
    std::vector<std::string> arguments{Tool("LUMVEX_BENCH_IMG2PDF", "img2pdf"), "-o", output};
    arguments.insert(arguments.end(), pictures.begin(), pictures.end());
    ChildCost cost;
    const double start = Now();
    if (!Run(arguments, &cost))
        return false;
    const double written = Now();
    if (!Run({"sync", output}))
        return false;
    alone.seconds.push_back(written - start);
    synced.seconds.push_back(Now() - start);
    alone.peakKb = std::max(alone.peakKb, cost.peakKb);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    KeepHeapTop();
    MapLargeBlocks();
    std::string folder = LUMVEX_BENCH_PDF_FOLDER;
    int count = 500;
    int rounds = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-n" && i + 1 < argc)
            count = std::atoi(argv[++i]);
        else if (a == "-r" && i + 1 < argc)
            rounds = std::atoi(argv[++i]);
        else
            folder = a;
    }
    PrintMachine();
    const std::vector<std::string> pictures = Pictures(folder, count);
    if (pictures.empty()) {
        std::fprintf(stderr, "pdf_writer_bench: the pictures could not be made in %s\n", folder.c_str());
        return 1;
    }
    std::uintmax_t bytes = 0;
    for (const std::string& p : pictures)
        bytes += fs::file_size(p);
    std::printf("%zu JPEG files of %d x %d, %.1f MB, %d rounds\n", pictures.size(), kWidth, kHeight, bytes / 1e6,
                rounds);

    const std::string output = folder + "/../bench-pdf-out";
    fs::create_directories(output);
    Measure writer, img2pdf, img2pdfSynced;
    for (int round = 0; round < rounds; ++round) {
        // Each goes first every other round, so that the page cache favours neither.
        for (int turn = 0; turn < 2; ++turn) {
            const bool ours = (turn == 0) == (round % 2 == 0);
            const std::string path = output + (ours ? "/writer.pdf" : "/img2pdf.pdf");
            const bool ok =
                ours ? RunWriter(pictures, path, writer) : RunImg2pdf(pictures, path, img2pdf, img2pdfSynced);
            if (!ok) {
                std::fprintf(stderr, "pdf_writer_bench: %s failed\n", ours ? "the writer" : "img2pdf");
                return 1;
            }
            fs::remove(path);
        }
    }
    const double ours = Median(writer.seconds);
    const double theirs = Median(img2pdf.seconds);
    const double theirsSynced = Median(img2pdfSynced.seconds);
    std::printf("writer (synced)      %8.2f s  %7.0f MB/s  peak rise %6ld kB\n", ours, bytes / 1e6 / ours,
                writer.peakKb);
    std::printf("img2pdf              %8.2f s  %7.0f MB/s  process peak %6ld kB\n", theirs, bytes / 1e6 / theirs,
                img2pdf.peakKb);
    std::printf("img2pdf, then sync   %8.2f s\n", theirsSynced);
    std::printf("time ratio writer / img2pdf: %.2f (goal 1.5 or less); writer / img2pdf with sync: %.2f\n",
                ours / theirs, ours / theirsSynced);
    PrintMachine();
    return 0;
}
