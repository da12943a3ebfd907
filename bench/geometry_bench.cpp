// Filtered resize and thumbnail scaling beside libvips and ImageMagick, on the same input in the
// same run. The input pictures are written once as PPM files in a temporary folder; the tools
// run as child processes on them (`vips resize` and ImageMagick's `convert -resize`), and our
// side is timed twice: on the picture already in memory, and with reading the same PPM file, as
// the tools must (whole for the resize; row by row into the scaler for thumbnails, as a viewer
// feeds it while decoding).
//
//     cmake --build build/bench --target geometry_bench
//     build/bench/bin/geometry_bench [thumbnails]          (100 by default)
//
// LUMVEX_BENCH_VIPS and LUMVEX_BENCH_CONVERT name other programs for the two tools.

#include "BenchTools.h"
#include "imaging/Geometry.h"
#include "imaging/Resize.h"
#include "imaging/Scaler.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using benchtools::Run;
using benchtools::Tool;

double Seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A photograph-like picture: smooth gradients with some fine detail and noise.
Dib* Photo(LONG width, LONG height)
{
    Dib* dib = NewDib(width, height, 24);
    std::uint32_t state = 12345;
    for (LONG y = 0; y < height; ++y) {
        BYTE* row = dib->Row(y);
        for (LONG x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            const int noise = static_cast<int>(state >> 28) - 8;
            const int detail = ((x / 7 + y / 5) & 3) * 6;
            row[3 * x] = static_cast<BYTE>(std::clamp(x * 255 / width + noise + detail, 0, 255));
            row[3 * x + 1] = static_cast<BYTE>(std::clamp(y * 255 / height + noise, 0, 255));
            row[3 * x + 2] = static_cast<BYTE>(std::clamp((x + y) * 255 / (width + height) - noise + detail, 0, 255));
        }
    }
    return dib;
}

bool WritePpm(const Dib& dib, const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::fprintf(f, "P6\n%d %d\n255\n", dib.GetWidth(), dib.GetHeight());
    std::vector<BYTE> line(3 * static_cast<std::size_t>(dib.GetWidth()));
    for (LONG y = 0; y < dib.GetHeight(); ++y) {
        const BYTE* row = dib.Row(y);
        for (LONG x = 0; x < dib.GetWidth(); ++x) {
            line[3 * x] = row[3 * x + 2];
            line[3 * x + 1] = row[3 * x + 1];
            line[3 * x + 2] = row[3 * x];
        }
        std::fwrite(line.data(), 1, line.size(), f);
    }
    return std::fclose(f) == 0;
}

// Reads a PPM this bench wrote (no comments in the header) straight into the picture's rows.
Dib* ReadPpm(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return nullptr;
    int width = 0, height = 0, maximum = 0;
    Dib* dib = nullptr;
    if (std::fscanf(f, "P6 %d %d %d", &width, &height, &maximum) == 3 && std::fgetc(f) != EOF && maximum == 255)
        dib = NewDib(width, height, 24);
    const std::size_t bytes = 3 * static_cast<std::size_t>(width);
    for (LONG y = 0; dib && y < height; ++y) {
        BYTE* row = dib->Row(y);
        if (std::fread(row, 1, bytes, f) != bytes) {
            DeleteDib(dib);
            dib = nullptr;
            break;
        }
        for (std::size_t x = 0; x < bytes; x += 3)
            std::swap(row[x], row[x + 2]);
    }
    std::fclose(f);
    return dib;
}

// The thumbnail path as a viewer takes it: rows go to the scaler as they are read, and the
// whole picture is never held. PPM rows come top row first, so this thumbnail is upside down;
// the work is the same.
Dib* ThumbnailFromPpm(const std::string& path, int width, int height)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return nullptr;
    int sw = 0, sh = 0, maximum = 0;
    Dib* out = nullptr;
    ImageScaler scaler;
    if (std::fscanf(f, "P6 %d %d %d", &sw, &sh, &maximum) == 3 && std::fgetc(f) != EOF && maximum == 255 &&
        scaler.Init(sw, sh, width, height, 24, false, nullptr, false))
        out = NewDib(width, height, 24);
    std::vector<BYTE> row(3 * static_cast<std::size_t>(sw));
    int written = 0;
    for (int y = 0; out && written < height; ++y) {
        if (y < sh) {
            if (std::fread(row.data(), 1, row.size(), f) != row.size())
                break;
            for (std::size_t x = 0; x < row.size(); x += 3)
                std::swap(row[x], row[x + 2]);
        }
        if (scaler.FeedRow(row.data(), out->bits + std::size_t{out->GetStride()} * written))
            ++written;
    }
    std::fclose(f);
    if (out && written < height) {
        DeleteDib(out);
        out = nullptr;
    }
    return out;
}

void Line(const char* what, double ours, double oursWithFile, double vips, double magick)
{
    std::printf("%-26s ours %7.3f s (with file %7.3f s)   vips %7.3f s  vips/ours %5.2f   convert %7.3f s  "
                "convert/ours %5.2f\n",
                what, ours, oursWithFile, vips, vips / oursWithFile, magick, magick / oursWithFile);
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int thumbnails = argc > 1 ? std::atoi(argv[1]) : 100;
    const std::string vips = Tool("LUMVEX_BENCH_VIPS", "vips");
    // The ImageMagick package's own program, not whatever else may be called convert on the path.
    const std::string convert = Tool("LUMVEX_BENCH_CONVERT", "/usr/bin/convert");
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("geometry_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string big = (folder / "24mp.ppm").string();
    const std::string twelve = (folder / "12mp.ppm").string();
    const std::string out = (folder / "out.ppm").string();

    Dib* large = Photo(6000, 4000);
    Dib* medium = Photo(4000, 3000);
    if (!WritePpm(*large, big) || !WritePpm(*medium, twelve) || !Run({vips, "--version"})) {
        std::fprintf(stderr, "cannot write the input or run %s\n", vips.c_str());
        return 1;
    }
    std::printf("resize 6000 x 4000 to 1920 x 1280, one run each\n");
    const struct {
        int type;
        const char* name;
        const char* vipsKernel;
        const char* magickFilter;
    } filters[] = {
        {kFilterBox, "box", "nearest", "Box"},
        {kFilterTriangle, "triangle", "linear", "Triangle"},
        {kFilterBicubic, "bicubic", "cubic", "Hermite"},
        {kFilterBell, "bell", "cubic", "Quadratic"},
        {kFilterBSpline, "B-spline", "cubic", "Spline"},
        {kFilterLanczos3, "Lanczos", "lanczos3", "Lanczos"},
        {kFilterMitchell, "Mitchell", "mitchell", "Mitchell"},
    };
    for (const auto& f : filters) {
        const double ours = Seconds([&] { DeleteDib(ResampleDibOrNull(large, 1920, 1280, f.type, nullptr, nullptr)); });
        const double withFile = Seconds([&] {
            Dib* input = ReadPpm(big);
            DeleteDib(ResampleDibOrNull(input, 1920, 1280, f.type, nullptr, nullptr));
            DeleteDib(input);
        });
        const double v = Seconds([&] { Run({vips, "resize", big, out, "0.32", "--kernel", f.vipsKernel}); });
        const double m = Seconds([&] { Run({convert, big, "-filter", f.magickFilter, "-resize", "1920x1280!", out}); });
        Line(f.name, ours, withFile, v, m);
    }

    std::printf("%d thumbnails of 4000 x 3000 at 160 x 120\n", thumbnails);
    const double ours = Seconds([&] {
        for (int i = 0; i < thumbnails; ++i)
            DeleteDib(ScaleDib(medium, 160, 120, kScaleAverage, nullptr, nullptr));
    });
    const double withFile = Seconds([&] {
        for (int i = 0; i < thumbnails; ++i)
            DeleteDib(ThumbnailFromPpm(twelve, 160, 120));
    });
    const double v = Seconds([&] {
        for (int i = 0; i < thumbnails; ++i)
            Run({vips, "resize", twelve, out, "0.04"});
    });
    const double m = Seconds([&] {
        for (int i = 0; i < thumbnails; ++i)
            Run({convert, twelve, "-resize", "160x120", out});
    });
    Line("thumbnails (averaging)", ours, withFile, v, m);
    const double sharpened = Seconds([&] {
        for (int i = 0; i < thumbnails; ++i)
            DeleteDib(ScaleDib(medium, 160, 120, kScaleAverageSharpened, nullptr, nullptr));
    });
    std::printf("%-26s ours %7.3f s in memory\n", "thumbnails (sharpened)", sharpened);

    DeleteDib(large);
    DeleteDib(medium);
    std::filesystem::remove_all(folder);
    return 0;
}
