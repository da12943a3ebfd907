#pragma once
// The pictures the imaging benchmarks share: a photograph-like picture, and PPM files written
// and read straight from a picture's rows.

#include "imaging/Dib.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace benchtools {

// A photograph-like picture: smooth gradients with some fine detail and noise.
inline Dib* Photo(LONG width, LONG height)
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

inline bool WritePpm(const Dib& dib, const std::string& path)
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
inline Dib* ReadPpm(const std::string& path)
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

} // namespace benchtools
