#include "imaging/Convert.h"
#include "imaging/Effects.h"

#include "imaging/EffectSupport.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace effects;

namespace {

void SetGreyTable(const BITMAPINFOHEADER* header)
{
    const DWORD count = std::min<DWORD>(256, GetDibColorCount(header));
    auto* colors =
        reinterpret_cast<RGBQUAD*>(const_cast<BYTE*>(reinterpret_cast<const BYTE*>(header)) + header->biSize);
    for (DWORD i = 0; i < count; ++i)
        colors[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
}

} // namespace

// ---- Emboss ---------------------------------------------------------------------------------------------

int EmbossLightBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                    const BYTE* srcBits, int azimuth, int elevation, int depth, ProgressCallback progress,
                    void* context)
{
    PixelPair p;
    if (!OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p, 8))
        return 0;
    depth = std::max(1, depth);
    const double rad = 0.017453292519943295;
    const int Lx = TruncInt(255.9 * std::cos(azimuth * rad) * std::cos(elevation * rad));
    const int Ly = TruncInt(255.9 * std::sin(azimuth * rad) * std::cos(elevation * rad));
    const int Lz = TruncInt(255.9 * std::sin(elevation * rad));
    const int Nz = 1530 / depth;
    const std::int64_t NzLz = std::int64_t{Nz} * Lz;
    const BYTE flat = static_cast<BYTE>(Lz);
    SetGreyTable(dstHeader);
    for (int y = 0; y < p.height; ++y) {
        BYTE* d = p.DstRow(y);
        if (y == 0 || y == p.height - 1) {
            std::fill(d, d + p.width, flat);
            continue;
        }
        d[0] = d[p.width - 1] = flat;
        const BYTE* below = p.SrcRow(y - 1);
        const BYTE* here = p.SrcRow(y);
        const BYTE* above = p.SrcRow(y + 1);
        for (int x = 1; x < p.width - 1; ++x) {
            const int Nx = (below[x - 1] + here[x - 1] + above[x - 1]) - (below[x + 1] + here[x + 1] + above[x + 1]);
            const int Ny = (above[x - 1] + above[x] + above[x + 1]) - (below[x - 1] + below[x] + below[x + 1]);
            if (Nx == 0 && Ny == 0) {
                d[x] = flat;
                continue;
            }
            const std::int64_t dot = std::int64_t{Nx} * Lx + std::int64_t{Ny} * Ly + NzLz;
            d[x] = dot < 0 ? 0
                           : TruncByte(double(dot) / std::sqrt(double(Nx) * Nx + double(Ny) * Ny + double(Nz) * Nz));
        }
        if (!Report(progress, context, y + 1, p.height))
            return 0;
    }
    return 1;
}

// ---- Threshold outline ------------------------------------------------------------------------------------

int ThresholdOutlineBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                         const BYTE* srcBits, int radius, int threshold, bool keepEdges, COLORREF edgeColor,
                         bool keepFlat, COLORREF flatColor, ProgressCallback progress, void* context)
{
    PixelPair p;
    if (!OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p))
        return 0;
    radius = Clamp(radius, 1, 100);
    threshold = Clamp(threshold, 1, 255);
    BITMAPINFOHEADER* greyHeader = nullptr;
    BYTE* greyBits = nullptr;
    if (!ConvertBitsToFormat(PF_RGB24, srcHeader, srcBits, PF_GREY8, &greyHeader, &greyBits, nullptr, nullptr,
                             nullptr, 0))
        return 0;
    std::unique_ptr<BYTE[]> headerBlock(reinterpret_cast<BYTE*>(greyHeader)), bitsBlock(greyBits);
    DibHolder blurred(NewDib(p.width, p.height, 8, 256));
    if (!blurred || !GaussianBlurBits(greyHeader, greyBits, blurred->header, blurred->bits, radius, nullptr, nullptr))
        return 0;
    const std::size_t stride = blurred->GetStride();
    for (int y = 0; y < p.height; ++y) {
        const BYTE* b = blurred->bits + stride * static_cast<std::size_t>(y);
        for (int x = 0; x < p.width; ++x) {
            const BYTE* s = p.Src(x, y);
            const int t = b[x] - TruncInt(0.30 * s[2] + 0.11 * s[0] + 0.59 * s[1]);
            const bool edge = std::abs(t) > threshold;
            BYTE* d = p.Dst(x, y);
            if (edge ? keepEdges : keepFlat)
                CopyPixel(d, s);
            else
                PutColor(d, edge ? edgeColor : flatColor);
        }
        if (!Report(progress, context, y, p.height))
            return 0;
    }
    return 1;
}

// ---- Radial petals ----------------------------------------------------------------------------------------

int RadialPetalsBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                     const BYTE* srcBits, int centreX, int centreY, int amplitude, int frequency, int shading,
                     bool horizontal, bool vertical, bool keepInside, COLORREF background, ProgressCallback progress,
                     void* context)
{
    PixelPair p;
    if (!OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p))
        return 0;
    const float cx = static_cast<float>(Clamp(centreX, 0, 1000)) * 0.001f * static_cast<float>(p.width);
    const float cy = static_cast<float>(Clamp(centreY, 0, 1000)) * 0.001f * static_cast<float>(p.height);
    const float D = static_cast<float>(p.Diagonal());
    const float A = static_cast<float>(Clamp(amplitude, 1, 1000)) * 0.0001f * D;
    const int k = 500 - Clamp(frequency, 1, 1000);
    shading = Clamp(shading, 0, 100);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const float ox = static_cast<float>(x) - cx, oy = static_cast<float>(y) - cy;
            const double r = std::sqrt(double(ox) * ox + double(oy) * oy);
            const double angle = std::atan2(double(oy), double(ox));
            const double s = std::sin(k * angle);
            const double rr = r + (r / D) * s * A;
            const int n = TruncInt((r / D) * TruncInt(-shading * s));
            double sx = x, sy = y;
            bool outside = false;
            if (horizontal) {
                sx = cx + std::cos(angle) * rr + 0.5;
                if (sx < 0 || sx >= p.width) {
                    outside = !keepInside;
                    sx = x;
                }
            }
            if (vertical) {
                sy = rr * std::sin(angle) + cy + 0.5;
                if (sy < 0 || sy >= p.height) {
                    outside = outside || !keepInside;
                    sy = y;
                }
            }
            BYTE* d = p.Dst(x, y);
            if (outside) {
                PutColor(d, background);
                continue;
            }
            const BYTE* s0 = p.Src(TruncInt(sx), TruncInt(sy));
            for (int c = 0; c < 3; ++c)
                d[c] = ClampByte(s0[c] + n);
        }
        if (!Report(progress, context, y, p.height))
            return 0;
    }
    return 1;
}

// ---- Line waves ---------------------------------------------------------------------------------------------

int LineWaveBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                 const BYTE* srcBits, int angle, int wavelength, int amplitude, bool keepOwn, COLORREF background,
                 ProgressCallback progress, void* context)
{
    PixelPair p;
    if (!OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p))
        return 0;
    LineTracer tracer;
    tracer.Init(nullptr, nullptr, 0, 1);
    if (!tracer.Build(p.width, p.height, Clamp(angle, 0, 359), srcHeader, srcBits))
        return 0;
    for (int i = 0; i < tracer.GetLineCount(); ++i) {
        const TracedLine& line = *tracer.GetLine(i);
        // A wavelength of 0 has no wave.
        const int shift = wavelength ? TruncInt(amplitude * std::sin(double(i) / wavelength) + 0.5) : 0;
        for (int j = line.first; line.first >= 0 && j <= line.last; ++j) {
            const TracedSample& at = line.At(j);
            BYTE* d = p.Dst(at.x, at.y);
            const std::int64_t from = std::int64_t{j} + shift;
            if (from >= line.first && from <= line.last) {
                const TracedSample& s = line.At(static_cast<int>(from));
                d[0] = s.blue, d[1] = s.green, d[2] = s.red;
            } else if (keepOwn) {
                d[0] = at.blue, d[1] = at.green, d[2] = at.red;
            } else {
                PutColor(d, background);
            }
        }
        if (!Report(progress, context, i, p.height))
            return 0;
    }
    return 1;
}

// ---- Streaks ------------------------------------------------------------------------------------------------

namespace {

// lo + rand() / (32767 / (hi - lo)), or lo when lo = hi or the divisor is 0.
int DrawBetween(CrtRandom& random, int lo, int hi)
{
    const int value = random.rand();
    if (lo == hi)
        return lo;
    const std::int64_t divisor = 32767 / (std::int64_t{hi} - lo);
    return divisor ? static_cast<int>(lo + value / divisor) : lo;
}

// One streak into the mask (one byte per pixel), weighted 1 at its middle and 0.5 at its ends.
void DrawStreak(std::vector<BYTE>& mask, int width, int height, int x0, int y0, int x1, int y1)
{
    const bool xMajor = std::abs(x1 - x0) > std::abs(y1 - y0) && x0 != x1;
    int a0 = xMajor ? x0 : y0, a1 = xMajor ? x1 : y1; // major axis
    int b0 = xMajor ? y0 : x0, b1 = xMajor ? y1 : x1; // minor axis
    if (a0 > a1) {
        std::swap(a0, a1);
        std::swap(b0, b1);
    }
    const int n = a1 - a0;
    if (n <= 0)
        return;
    const int mid = a0 + n / 2;
    auto put = [&](int major, int minor, double value) {
        const int x = xMajor ? major : minor, y = xMajor ? minor : major;
        if (x >= 0 && y >= 0 && x < width && y < height)
            mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                TruncByte(value);
    };
    const std::int64_t slope = (std::int64_t{b1} - b0) * 65536 / n;
    for (int t = a0; t < a1; ++t) {
        const double w = 1 - std::abs(mid - t) / double(n);
        if (b0 == b1) {
            put(t, b0, 255 * w);
            continue;
        }
        const std::int64_t fixed = std::int64_t{b0} * 65536 + (std::int64_t{t} - a0) * slope;
        const int minor = static_cast<int>(fixed >> 16);
        const int f = static_cast<int>((fixed >> 8) & 0xFF);
        put(t, minor, (255 - f) / 255.0 * 255 * w);
        put(t, minor + 1, f / 255.0 * 255 * w);
    }
}

} // namespace

int StreakBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
               const BYTE* srcBits, int angle, int length, int intensity, int density, int angleSpread,
               int lengthSpread, int blurRadius, COLORREF color, ProgressCallback progress, void* context)
{
    PixelPair p;
    if (!OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p))
        return 0;
    angle = Clamp(angle, 0, 359);
    length = Clamp(length, 1, 1000);
    const int L = std::max(1, TruncInt(p.Diagonal() * length * 0.001 * 0.3));
    const int S = TruncInt(L * lengthSpread * 0.01);
    std::vector<BYTE> mask(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height), 0);
    CrtRandom& random = ThreadRandom();
    const std::int64_t streaks = std::max<std::int64_t>(0, std::int64_t{density} * 10);
    for (std::int64_t i = 0; i < streaks; ++i) {
        const int x0 = DrawBetween(random, -L, p.width + L);
        const int y0 = DrawBetween(random, -L, p.height + L);
        const int len = DrawBetween(random, L - S, L + S);
        const int a = DrawBetween(random, angle - angleSpread, angle + angleSpread);
        const double rad = a * 0.017452006980802792;
        const int x1 = TruncInt(std::cos(rad) * len + x0), y1 = TruncInt(std::sin(rad) * len + y0);
        DrawStreak(mask, p.width, p.height, x0, y0, x1, y1);
    }
    DibHolder blurred;
    const BYTE* base = srcBits;
    if (blurRadius >= 1) {
        blurred.reset(NewDib(p.width, p.height, 24));
        if (!blurred || !GaussianBlurBits(srcHeader, srcBits, blurred->header, blurred->bits, blurRadius, nullptr,
                                          nullptr))
            return 0;
        base = blurred->bits;
    }
    BYTE tint[3];
    PutColor(tint, color);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const BYTE* b = base + p.srcStride * static_cast<std::size_t>(y) + 3 * static_cast<std::size_t>(x);
            const int m = mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + x];
            const double Q = intensity * (m / 255.0) / 255.0;
            BYTE* d = p.Dst(x, y);
            if (Q > 0.001) {
                for (int c = 0; c < 3; ++c)
                    d[c] = TruncByte(Q * tint[c] + (1 - Q) * b[c]);
            } else {
                CopyPixel(d, b);
            }
        }
        if (!Report(progress, context, y, p.height))
            return 0;
    }
    return 1;
}

// ---- Drops --------------------------------------------------------------------------------------------------

namespace {

struct Drop {
    int x, y, r;
    bool Overlaps(const Drop& o) const
    {
        return x - r < o.x + o.r && o.x - o.r < x + r && y - r < o.y + o.r && o.y - o.r < y + r && r > 0 && o.r > 0;
    }
};

int ShadeDelta(double d, double r, double a)
{
    struct Row {
        double from;
        double lo1, hi1, lo2, hi2; // a in (lo, hi]
        int delta;
    };
    static const Row kRows[] = {
        {0.9, -2.25, 0, 1, 0, -80},        {0.9, -2.5, -2.25, 0, 0.25, -40}, {0.8, -1.5, -0.75, 1, 0, -40},
        {0.8, -0.75, 0.1, -2.35, -1.5, -30}, {0.7, -2, -0.1, 1, 0, -20},      {0.7, 1.9, 2.5, 1, 0, 60},
        {0.6, -1.75, -0.5, 1, 0, -20},     {0.6, -0.25, 0, -2.25, -2, 20},   {0.5, -0.5, -0.25, -2, -1.75, 30},
        {0.4, -1.75, -0.5, 1, 0, 40},      {0.3, -2.25, 0, 1, 0, 30},        {0.2, -1.75, -0.5, 1, 0, 20},
    };
    for (const Row& row : kRows) {
        if (d < row.from * r)
            continue;
        const bool in = (row.lo1 < a && a <= row.hi1) || (row.lo2 < a && a <= row.hi2);
        return in ? row.delta : 0;
    }
    return 0;
}

// Blurs the part of the shade map (one byte per pixel) in the square inside the picture.
bool BlurSquare(std::vector<BYTE>& map, int width, int height, const Drop& drop)
{
    const int left = std::max(0, drop.x - drop.r), right = std::min(width, drop.x + drop.r);
    const int bottom = std::max(0, drop.y - drop.r), top = std::min(height, drop.y + drop.r);
    if (left >= right || bottom >= top)
        return true;
    DibHolder square(NewDib(right - left, top - bottom, 8, 256)), blurred(NewDib(right - left, top - bottom, 8, 256));
    if (!square || !blurred)
        return false;
    const std::size_t stride = square->GetStride();
    for (int y = bottom; y < top; ++y)
        std::memcpy(square->bits + stride * static_cast<std::size_t>(y - bottom),
                    &map[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(left)],
                    static_cast<std::size_t>(right - left));
    if (!GaussianBlurBits(square->header, square->bits, blurred->header, blurred->bits, drop.r / 5, nullptr, nullptr))
        return false;
    for (int y = bottom; y < top; ++y)
        std::memcpy(&map[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(left)],
                    blurred->bits + stride * static_cast<std::size_t>(y - bottom), static_cast<std::size_t>(right - left));
    return true;
}

// The bilinear sample of the source at (sx, sy), held inside the picture.
void Sample(const PixelPair& p, double sx, double sy, int out[3])
{
    sx = Clamp(sx, 0.0, double(p.width - 1));
    sy = Clamp(sy, 0.0, double(p.height - 1));
    const int x = static_cast<int>(sx), y = static_cast<int>(sy);
    const double fx = sx - x, fy = sy - y;
    const int x1 = std::min(x + 1, p.width - 1), y1 = std::min(y + 1, p.height - 1);
    for (int c = 0; c < 3; ++c) {
        const double top = p.Src(x, y)[c] * (1 - fx) + p.Src(x1, y)[c] * fx;
        const double bottom = p.Src(x, y1)[c] * (1 - fx) + p.Src(x1, y1)[c] * fx;
        out[c] = static_cast<int>(top * (1 - fy) + bottom * fy);
    }
}

} // namespace

int DropsBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
              const BYTE* srcBits, int count, int, int size, int strength, int, int, int, ProgressCallback progress,
              void* context)
{
    PixelPair p;
    if (!OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p))
        return 0;
    count = Clamp(count, 1, 1000);
    size = Clamp(size, 1, 1000);
    strength = Clamp(strength, 0, 1000);
    for (int y = 0; y < p.height; ++y) {
        std::memcpy(p.DstRow(y), p.SrcRow(y), p.RowBytes());
        if (!Report(progress, context, y, 4 * p.height))
            return 0;
    }
    // Places the drops.
    const int rMax = TruncInt((size / 3) * 0.001 * p.Diagonal());
    const double kx = (p.width - 2) / 32767.0, ky = (p.height - 2) / 32767.0, kr = rMax / 32767.0;
    CrtRandom& random = ThreadRandom();
    std::vector<Drop> drops;
    for (int attempt = 0; attempt < count; ++attempt) {
        Drop drop;
        drop.x = TruncInt(random.rand() * kx);
        drop.y = TruncInt(random.rand() * ky);
        drop.r = TruncInt(random.rand() * kr);
        if (std::any_of(drops.begin(), drops.end(), [&](const Drop& o) { return drop.Overlaps(o); }))
            continue;
        drops.push_back(drop);
        if (!Report(progress, context, count + attempt, 4 * count))
            return 0;
    }
    const int A = static_cast<int>(drops.size());
    // The shade map.
    std::vector<BYTE> shade(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height), 128);
    auto forSquare = [&](const Drop& drop, auto&& visit) {
        for (int py = std::max(0, drop.y - drop.r); py < std::min(p.height, drop.y + drop.r); ++py)
            for (int px = std::max(0, drop.x - drop.r); px < std::min(p.width, drop.x + drop.r); ++px) {
                const double d = std::sqrt(double(px - drop.x) * (px - drop.x) + double(py - drop.y) * (py - drop.y));
                if (d < drop.r)
                    visit(px, py, d);
            }
    };
    for (int k = 0; k < A; ++k) {
        const Drop& drop = drops[static_cast<std::size_t>(k)];
        if (!Report(progress, context, 2 * A + k, 4 * A))
            return 0;
        forSquare(drop, [&](int px, int py, double d) {
            BYTE& v = shade[static_cast<std::size_t>(py) * static_cast<std::size_t>(p.width) + px];
            v = ClampByte(v + ShadeDelta(d, drop.r, std::atan2(double(py - drop.y), double(px - drop.x))));
        });
        if (!BlurSquare(shade, p.width, p.height, drop))
            return 0;
    }
    // Refraction: strength 0 displaces nothing.
    const double s = std::abs(strength * 0.0003);
    for (int k = 0; k < A; ++k) {
        const Drop& drop = drops[static_cast<std::size_t>(k)];
        if (!Report(progress, context, 3 * A + k, 4 * A))
            return 0;
        const double h = s > 0 ? drop.r / std::log(drop.r * s + 1) : 0;
        forSquare(drop, [&](int px, int py, double d) {
            const double moved = s > 0 ? (std::pow(2.7182818, d / h) - 1) / s : d;
            const double angle = std::atan2(double(py - drop.y), double(px - drop.x));
            int rgb[3];
            Sample(p, drop.x + moved * std::cos(angle), drop.y + moved * std::sin(angle), rgb);
            const int lift = shade[static_cast<std::size_t>(py) * static_cast<std::size_t>(p.width) + px] - 128;
            BYTE* out = p.Dst(px, py);
            for (int c = 0; c < 3; ++c)
                out[c] = ClampByte(rgb[c] + lift);
        });
    }
    return 1;
}

// ---- Reflection -----------------------------------------------------------------------------------------------

int ReflectionBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                   const BYTE* srcBits, int mirrorHeight, int, int, int, int amplitude, int waveDivisor, int waveRate,
                   int darkening, ProgressCallback progress, void* context)
{
    PixelPair p;
    if (!OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p))
        return 0;
    const int H = p.height;
    const int m = TruncInt(mirrorHeight * 0.01 * H);
    const bool reflects = m < H / 2;
    for (int y = 0; y < H; ++y) {
        int from = y;
        double f = 0, g = 0;
        if (reflects && y <= m) {
            from = 2 * m;
            if (y > 0) {
                const double t = double(y) / m;
                g = amplitude / t;
                const double T = waveDivisor / (waveRate * t);
                f = TruncInt(g * std::sin(y / (T * T)));
                const double row = 2.0 * m - f - y;
                // Rows past the picture are not read: the wave falls back to the plain mirror.
                if (row < 0 || row > H - 1)
                    f = 0;
                from = TruncInt(2.0 * m - f - y);
            }
        }
        // Rows without a wave term (0 / 0 in the formula) are darkened by the 20 alone.
        const int wave = g != 0 && std::isfinite(f / g) ? TruncInt(darkening * f / g) : 0;
        const int delta = std::min(0, -wave) - 20;
        const BYTE* s = p.SrcRow(from);
        BYTE* d = p.DstRow(y);
        for (std::size_t i = 0; i < p.RowBytes(); ++i)
            d[i] = ClampByte(s[i] + delta);
        if (!Report(progress, context, y, H))
            return 0;
    }
    return 1;
}
