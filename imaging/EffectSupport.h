#pragma once
// What the effect engines of this library share, and nothing beyond them: checking a source and
// destination pair, reaching their stored rows, reporting progress, clamping, safe conversions
// of reals, and the draws from the run-time generator. Not for callers outside the library.

#include "imaging/Dib.h"
#include "imaging/Effects.h"
#include "platform/base/Random.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace effects {

struct DibDeleter {
    void operator()(Dib* dib) const { DeleteDib(dib); }
};
// A picture the effect made and releases on every way out.
using DibHolder = std::unique_ptr<Dib, DibDeleter>;

// A source and a destination of the same size and bit count.
struct PixelPair {
    int width = 0;
    int height = 0;
    int bitCount = 0;
    std::size_t srcStride = 0;
    std::size_t dstStride = 0;
    const BYTE* src = nullptr;
    BYTE* dst = nullptr;

    const BYTE* SrcRow(int y) const { return src + srcStride * static_cast<std::size_t>(y); }
    BYTE* DstRow(int y) const { return dst + dstStride * static_cast<std::size_t>(y); }
    const BYTE* Src(int x, int y) const { return SrcRow(y) + 3 * static_cast<std::size_t>(x); }
    BYTE* Dst(int x, int y) const { return DstRow(y) + 3 * static_cast<std::size_t>(x); }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    double Diagonal() const { return std::sqrt(double(width) * width + double(height) * height); }
    std::size_t RowBytes() const { return (static_cast<std::size_t>(width) * bitCount + 7) / 8; }
    // Copies every source row into the destination.
    void CopyAll() const
    {
        for (int y = 0; y < height; ++y)
            std::memcpy(DstRow(y), SrcRow(y), RowBytes());
    }
};

// Fills the pair when both headers and bits exist, the source header fits the library, has the
// bit count and no compression (64-bit rows may carry the deep marker), and the destination has
// the same width, height and bit count.
inline bool OpenPair(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                     const BYTE* srcBits, PixelPair* pair, int bitCount = 24)
{
    if (!dstHeader || !dstBits || !srcHeader || !srcBits || !DibHeaderFits(*srcHeader) || !DibHeaderFits(*dstHeader))
        return false;
    if (srcHeader->biBitCount != bitCount || dstHeader->biBitCount != bitCount)
        return false;
    const DWORD compression = srcHeader->biCompression;
    if (compression != BI_RGB && !(bitCount == 64 && compression == BI_DEEP_RGB))
        return false;
    if (HeaderWidth(*srcHeader) != HeaderWidth(*dstHeader) || HeaderHeight(*srcHeader) != HeaderHeight(*dstHeader))
        return false;
    pair->width = HeaderWidth(*srcHeader);
    pair->height = HeaderHeight(*srcHeader);
    pair->bitCount = bitCount;
    pair->srcStride = static_cast<std::size_t>(DibStride(pair->width, bitCount));
    pair->dstStride = pair->srcStride;
    pair->src = srcBits;
    pair->dst = dstBits;
    return true;
}

inline bool Report(ProgressCallback progress, void* context, int done, int total)
{
    return !progress || progress(context, done, total) != 0;
}

template <typename T>
constexpr T Clamp(T v, T lo, T hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

inline BYTE ClampByte(std::int64_t v)
{
    return static_cast<BYTE>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// A real truncated toward zero, held to the int range (NaN gives 0), so that no conversion
// of an out-of-range real is ever made.
inline int TruncInt(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return std::numeric_limits<int>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

inline BYTE TruncByte(double v)
{
    return static_cast<BYTE>(Clamp(TruncInt(v), 0, 255));
}

inline void PutColor(BYTE* pixel, COLORREF color)
{
    pixel[0] = GetBValue(color);
    pixel[1] = GetGValue(color);
    pixel[2] = GetRValue(color);
}

inline void CopyPixel(BYTE* to, const BYTE* from)
{
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

inline int SeedOf(int seed)
{
    return Clamp(seed, 1, 999);
}

// rand() / (32767 / n) with integer divisions; a divisor of 0 (n above 32767) gives the low end,
// 0. The draw is made either way, so the sequence does not depend on n.
inline int DrawScaled(CrtRandom& random, int n)
{
    const int value = random.rand();
    const int divisor = n > 0 ? CrtRandom::kRandMax / n : 0;
    return divisor ? value / divisor : 0;
}

// The generator of the unseeded effects (offset, streaks): one per thread, continuing from call
// to call as the run-time library's own sequence would.
inline CrtRandom& ThreadRandom()
{
    thread_local CrtRandom random;
    return random;
}

// Progress per row as percent: after row r (0-based) of h, when the percentage of finished rows
// passes the one before, (context, 100 (r + 1) / h, 100). False when cancelled.
inline bool ReportPercent(ProgressCallback progress, void* context, int row, int height)
{
    const int now = static_cast<int>(100LL * (row + 1) / height);
    if (now <= static_cast<int>(100LL * row / height))
        return true;
    return Report(progress, context, now, 100);
}

// Word c (0 red, 1 green, 2 blue, 3 fourth) of a 64-bit pixel, and its store.
inline WORD Word(const BYTE* pixel, int c)
{
    return static_cast<WORD>(pixel[2 * c] | (pixel[2 * c + 1] << 8));
}
inline void PutWord(BYTE* pixel, int c, int value)
{
    pixel[2 * c] = static_cast<BYTE>(value & 0xFF);
    pixel[2 * c + 1] = static_cast<BYTE>((value >> 8) & 0xFF);
}

// The unsharp mask of a 24- or 64-bit pair from the source's blurred copy (rows of the source's
// stride): where the mean difference passes the threshold (0..255), the source less amount
// (1..300) percent of it. Progress (context, row, height) after each row.
int UnsharpFromBlur(const PixelPair& pair, const BYTE* blurred, int amount, int threshold, ProgressCallback progress,
                    void* context);

// A strand of n random steps from the origin, built into the list (room for n points): step j
// moves x by +1 when bit u + j of the table is set, else -1; y moves the same way by bit v + j
// when vertical, else y is j + 1. Positions the strand holds already are not added again; bit
// indexes past the table wrap around it. False when the list cannot be had.
bool BuildStrand(PointList* strand, const std::vector<BYTE>& bits, int n, int u, int v, bool vertical);

// out[i] = the sum over t of weights[t] x taps[t][i], for i in 0 .. n - 1: byte samples, weights
// within 16 bits, and sums that the caller knows to fit 32 bits.
void WeightedSums(const BYTE* const* taps, const int* weights, int count, std::size_t n, std::int32_t* out);

} // namespace effects
