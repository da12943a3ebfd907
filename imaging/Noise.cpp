#include "imaging/Effects.h"

#include "imaging/EffectSupport.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

using namespace effects;

// ---- Adding noise ------------------------------------------------------------------------------------

int AddNoiseBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                 const BYTE* srcBits, int intensity, int proximity, bool adjustColor, bool adjustArea,
                 bool monochrome, COLORREF noiseColor, COLORREF areaColor, int seed, ProgressCallback progress,
                 void* context)
{
    PixelPair p;
    if (!OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p))
        return 0;
    intensity = Clamp(intensity, 1, 1000);
    proximity = Clamp(proximity, 1, 255);
    CrtRandom random(static_cast<UINT>(SeedOf(seed)));
    const int gR = 32767 / std::max(1, int{GetRValue(noiseColor)});
    const int gG = 32767 / std::max(1, int{GetGValue(noiseColor)});
    const int gB = 32767 / std::max(1, int{GetBValue(noiseColor)});
    const int q = 32767 / (2 * proximity);
    const int areaB = GetBValue(areaColor), areaG = GetGValue(areaColor), areaR = GetRValue(areaColor);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const BYTE* s = p.Src(x, y);
            BYTE* d = p.Dst(x, y);
            const int B = s[0], G = s[1], R = s[2];
            const int u = adjustArea ? 3 * (std::abs(areaB - B) + std::abs(areaR - R) + std::abs(areaG - G)) : 0;
            if (random.rand() / 32 + u > intensity) {
                CopyPixel(d, s);
            } else if (monochrome) {
                const BYTE grey = ClampByte(R + random.rand() / q - proximity);
                d[0] = d[1] = d[2] = grey;
            } else {
                const int dR = random.rand() / q - proximity;
                const int dG = random.rand() / q - proximity;
                const int dB = random.rand() / q - proximity;
                int eR = 0, eG = 0, eB = 0;
                if (adjustColor) {
                    eR = random.rand() / gR;
                    eG = random.rand() / gG;
                    eB = random.rand() / gB;
                }
                d[2] = ClampByte(R + dR + eR);
                d[1] = ClampByte(G + dG + eG);
                d[0] = ClampByte(B + dB + eB);
            }
        }
        if (!Report(progress, context, y, p.height))
            return 0;
    }
    return 1;
}

// ---- Median ----------------------------------------------------------------------------------------

BYTE SelectMedianByte(BYTE* values, int n)
{
    if (!values || n < 1)
        return 0;
    const int k = (n - 1) / 2;
    int lo = 0, hi = n - 1;
    while (lo < hi) {
        // The median of the first, middle and last values is the pivot.
        const int mid = lo + (hi - lo) / 2;
        if (values[mid] < values[lo])
            std::swap(values[mid], values[lo]);
        if (values[hi] < values[lo])
            std::swap(values[hi], values[lo]);
        if (values[hi] < values[mid])
            std::swap(values[hi], values[mid]);
        const BYTE pivot = values[mid];
        int i = lo, j = hi;
        while (i <= j) {
            while (values[i] < pivot)
                ++i;
            while (values[j] > pivot)
                --j;
            if (i <= j)
                std::swap(values[i++], values[j--]);
        }
        // Now lo .. j hold values up to the pivot, i .. hi values from it, and between them the pivot.
        if (k <= j)
            hi = j;
        else if (k >= i)
            lo = i;
        else
            return values[k];
    }
    return values[k];
}

namespace {

struct Offset {
    int dx, dy;
};

const Offset kSquare[] = {{0, 0}, {-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
const Offset kPlus[] = {{0, 0}, {0, -1}, {-1, 0}, {1, 0}, {0, 1}};
const Offset kCross[] = {{0, 0}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};

inline void Order(BYTE& a, BYTE& b)
{
    const BYTE lo = std::min(a, b);
    b = std::max(a, b);
    a = lo;
}

// The middle of 9 and of 5 values by fixed networks of exchanges, which the compiler carries out
// on many bytes at once; they give what SelectMedianByte gives.
inline BYTE Median9(BYTE p0, BYTE p1, BYTE p2, BYTE p3, BYTE p4, BYTE p5, BYTE p6, BYTE p7, BYTE p8)
{
    Order(p1, p2), Order(p4, p5), Order(p7, p8), Order(p0, p1), Order(p3, p4), Order(p6, p7);
    Order(p1, p2), Order(p4, p5), Order(p7, p8), Order(p0, p3), Order(p5, p8), Order(p4, p7);
    Order(p3, p6), Order(p1, p4), Order(p2, p5), Order(p4, p7), Order(p4, p2), Order(p6, p4);
    Order(p4, p2);
    return p4;
}

inline BYTE Median5(BYTE p0, BYTE p1, BYTE p2, BYTE p3, BYTE p4)
{
    Order(p0, p1), Order(p3, p4), Order(p0, p3), Order(p1, p4), Order(p1, p2), Order(p2, p3);
    Order(p1, p2);
    return p2;
}

// The inner pixels of an inner stored row (x = 1 .. width - 2), byte by byte.
void MedianInnerRow(const PixelPair& p, int y, int type)
{
    const BYTE* b = p.SrcRow(y - 1) + 3;
    const BYTE* m = p.SrcRow(y) + 3;
    const BYTE* a = p.SrcRow(y + 1) + 3;
    BYTE* out = p.DstRow(y) + 3;
    const std::ptrdiff_t n = 3 * static_cast<std::ptrdiff_t>(p.width - 2);
    if (type == kMedianSquare) {
        for (std::ptrdiff_t i = 0; i < n; ++i)
            out[i] = Median9(m[i], b[i - 3], b[i], b[i + 3], m[i - 3], m[i + 3], a[i - 3], a[i], a[i + 3]);
    } else if (type == kMedianPlus) {
        for (std::ptrdiff_t i = 0; i < n; ++i)
            out[i] = Median5(m[i], b[i], m[i - 3], m[i + 3], a[i]);
    } else {
        for (std::ptrdiff_t i = 0; i < n; ++i)
            out[i] = Median5(m[i], b[i - 3], b[i + 3], a[i - 3], a[i + 3]);
    }
}

// One pixel from whichever neighbours of the shape lie inside the picture.
void MedianPixel(const PixelPair& p, int x, int y, const Offset* shape, int count)
{
    BYTE samples[3][9];
    int n = 0;
    for (int k = 0; k < count; ++k) {
        const int sx = x + shape[k].dx, sy = y + shape[k].dy;
        if (!p.Inside(sx, sy))
            continue;
        const BYTE* s = p.Src(sx, sy);
        for (int c = 0; c < 3; ++c)
            samples[c][n] = s[c];
        ++n;
    }
    BYTE* d = p.Dst(x, y);
    for (int c = 0; c < 3; ++c)
        d[c] = SelectMedianByte(samples[c], n);
}

} // namespace

int MedianFilterBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                     const BYTE* srcBits, int type, ProgressCallback progress, void* context)
{
    PixelPair p;
    if (!OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p) || type < kMedianSquare || type > kMedianX)
        return 0;
    const Offset* shape = type == kMedianSquare ? kSquare : (type == kMedianPlus ? kPlus : kCross);
    const int count = type == kMedianSquare ? 9 : 5;
    for (int y = 0; y < p.height; ++y) {
        const bool innerRow = y > 0 && y < p.height - 1 && p.width > 2;
        for (int x = 0; x < p.width; ++x)
            if (!innerRow || x == 0 || x == p.width - 1)
                MedianPixel(p, x, y, shape, count);
        if (innerRow)
            MedianInnerRow(p, y, type);
        if (!Report(progress, context, y, p.height))
            return 0;
    }
    return 1;
}

// ---- Despeckle ----------------------------------------------------------------------------------------

void DespecklePass(BYTE* plane, BYTE* work, int dx, int dy, int sign, int width, int height)
{
    const std::ptrdiff_t stride = width + 2;
    const std::ptrdiff_t o = dy * stride + dx;
    for (int y = 1; y <= height; ++y) {
        const BYTE* a = plane + y * stride;
        BYTE* w = work + y * stride;
        for (int x = 1; x <= width; ++x) {
            const int v = a[x], next = a[x + o];
            if (sign > 0)
                w[x] = static_cast<BYTE>(v < next ? v + 1 : v);
            else
                w[x] = static_cast<BYTE>(v > next + 1 ? v - 1 : v);
        }
    }
    for (int y = 1; y <= height; ++y) {
        BYTE* a = plane + y * stride;
        const BYTE* w = work + y * stride;
        for (int x = 1; x <= width; ++x) {
            const int v = w[x], before = w[x - o], next = w[x + o];
            if (sign > 0)
                a[x] = static_cast<BYTE>(v <= before && v < next ? v + 1 : v);
            else
                a[x] = static_cast<BYTE>(v > before + 1 && v > next ? v - 1 : v);
        }
    }
}

int DespeckleBits(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                  BYTE* dstBits, ProgressCallback progress, void* context)
{
    PixelPair p;
    if (!OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p))
        return 0;
    const std::size_t stride = static_cast<std::size_t>(p.width) + 2;
    const std::size_t planeSize = stride * (static_cast<std::size_t>(p.height) + 2);
    std::vector<BYTE> planes[3], work;
    try {
        for (auto& plane : planes)
            plane.assign(planeSize, 0);
        work.resize(planeSize);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    auto at = [&](int x, int y) { return (static_cast<std::size_t>(y) + 1) * stride + static_cast<std::size_t>(x) + 1; };
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            for (int c = 0; c < 3; ++c)
                planes[c][at(x, y)] = p.Src(x, y)[c];
    if (!Report(progress, context, 4, 56))
        return 0;
    static const Offset kDirections[] = {{0, 1}, {1, 0}, {1, 1}, {-1, 1}};
    int step = 4;
    for (auto& plane : planes) {
        std::fill(work.begin(), work.end(), BYTE{0});
        for (const Offset& o : kDirections) {
            const int passes[4][3] = {{o.dx, o.dy, 1}, {-o.dx, -o.dy, 1}, {-o.dx, -o.dy, -1}, {o.dx, o.dy, -1}};
            for (const auto& pass : passes) {
                DespecklePass(plane.data(), work.data(), pass[0], pass[1], pass[2], p.width, p.height);
                if (!Report(progress, context, step++, 56))
                    return 0;
            }
        }
    }
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            for (int c = 0; c < 3; ++c)
                p.Dst(x, y)[c] = planes[c][at(x, y)];
    return Report(progress, context, 56, 56) ? 1 : 0;
}
