#pragma once
// What the tests of the effect engines share: pictures made from values, the destination an
// engine fills, a progress callback that counts and can stop, and the round trip through
// ImageMagick's convert for the comparisons with it.

#include "Pictures.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <cstring>
#include <string>
#include <vector>

namespace effecttest {

using pictures::DibPtr;

// A picture of that depth with the same size as the source, zeroed.
inline DibPtr Blank(const Dib& like, WORD bitCount = 0)
{
    return DibPtr(NewDib(like.GetWidth(), like.GetHeight(), bitCount ? bitCount : like.header->biBitCount));
}

// A 24-bit picture from blue, green, red values top row first.
inline DibPtr FromValues(int width, int height, const std::vector<int>& values)
{
    DibPtr dib(NewDib(width, height, 24));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                dib->Row(y)[3 * x + c] = static_cast<BYTE>(values[static_cast<std::size_t>(3 * (y * width + x) + c)]);
    return dib;
}

inline DibPtr Flat(int width, int height, BYTE blue, BYTE green, BYTE red)
{
    DibPtr dib(NewDib(width, height, 24));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            BYTE* p = dib->Row(y) + 3 * x;
            p[0] = blue;
            p[1] = green;
            p[2] = red;
        }
    return dib;
}

// Blue, green, red at (x, stored row y).
inline std::vector<int> StoredPixel(const Dib& dib, int x, int y)
{
    const BYTE* p = dib.bits + static_cast<std::size_t>(dib.GetStride()) * y + 3 * x;
    return {p[0], p[1], p[2]};
}

inline bool SameBits(const Dib& a, const Dib& b)
{
    return a.GetImageSize() == b.GetImageSize() && std::memcmp(a.bits, b.bits, a.GetImageSize()) == 0;
}

// Counts its calls; answers 0 from call number stopAt on (never when stopAt is 0).
struct Progress {
    int calls = 0;
    int stopAt = 0;
    int lastDone = -1;
    int lastTotal = -1;

    static int Callback(void* context, int done, int total)
    {
        auto* self = static_cast<Progress*>(context);
        ++self->calls;
        self->lastDone = done;
        self->lastTotal = total;
        return self->stopAt == 0 || self->calls < self->stopAt ? 1 : 0;
    }
};

// ---- ImageMagick -------------------------------------------------------------------------------

inline void WritePpm(const Dib& dib, const std::string& path)
{
    std::string out = "P6\n" + std::to_string(dib.GetWidth()) + " " + std::to_string(dib.GetHeight()) + "\n255\n";
    for (int y = 0; y < dib.GetHeight(); ++y)
        for (int x = 0; x < dib.GetWidth(); ++x) {
            const BYTE* p = dib.Row(y) + 3 * x;
            out += static_cast<char>(p[2]);
            out += static_cast<char>(p[1]);
            out += static_cast<char>(p[0]);
        }
    std::ofstream(path, std::ios::binary) << out;
}

// Blue, green, red values top row first of a binary PPM of 8-bit samples; empty when it is not one.
inline std::vector<int> ReadPpm(const std::string& data, int* width, int* height)
{
    std::istringstream in(data);
    std::string magic;
    int maxval = 0;
    in >> magic >> *width >> *height >> maxval;
    in.get();
    if (magic != "P6" || maxval != 255 || !in)
        return {};
    std::vector<int> out;
    const std::size_t at = static_cast<std::size_t>(in.tellg());
    const std::size_t pixels = static_cast<std::size_t>(*width) * static_cast<std::size_t>(*height);
    if (data.size() < at + 3 * pixels)
        return {};
    for (std::size_t i = 0; i < pixels; ++i)
        for (int c = 2; c >= 0; --c)
            out.push_back(static_cast<BYTE>(data[at + 3 * i + static_cast<std::size_t>(c)]));
    return out;
}

// The picture through convert with the operators given, read back top row first.
inline std::vector<int> Convert(const Dib& dib, const std::vector<std::string>& operators)
{
    testsupport::TempDir folder("lumvex-effects");
    WritePpm(dib, folder.file("in.ppm"));
    std::vector<std::string> arguments = {"convert", folder.file("in.ppm")};
    arguments.insert(arguments.end(), operators.begin(), operators.end());
    arguments.push_back("ppm:-");
    int width = 0, height = 0;
    std::vector<int> values = ReadPpm(testsupport::RunTool(arguments, "", folder.file("out.ppm")), &width, &height);
    EXPECT_EQ(width, dib.GetWidth());
    EXPECT_EQ(height, dib.GetHeight());
    return values;
}

// The values of the pixels at least margin away from every edge, top row first.
inline std::vector<int> Interior(const std::vector<int>& values, int width, int height, int margin)
{
    std::vector<int> out;
    for (int y = margin; y < height - margin; ++y)
        for (int x = margin; x < width - margin; ++x)
            for (int c = 0; c < 3; ++c)
                out.push_back(values[static_cast<std::size_t>(3 * (y * width + x) + c)]);
    return out;
}

} // namespace effecttest
