#include "imaging/Effects.h"

#include "imaging/EffectSupport.h"
#include "imaging/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <new>
#include <vector>

using namespace effects;

namespace {

// Where a displaced pixel reads the source: the real coordinates, or its own ones on an axis
// that falls outside the picture with the image option; false when it gets the background.
// A coordinate is inside when it lies in [0, width) (resp. [0, height)), so that neither the
// bilinear weights nor the nearest pixel ever reach outside.
bool Displaced(const PixelPair& p, int column, int row, bool imageOption, double* x, double* y)
{
    const bool xInside = *x >= 0 && *x < p.width;
    const bool yInside = *y >= 0 && *y < p.height;
    if ((!xInside || !yInside) && !imageOption)
        return false;
    if (!xInside)
        *x = column;
    if (!yInside)
        *y = row;
    return true;
}

void Bilinear(const PixelPair& p, double x, double y, BYTE* out)
{
    SampleBilinear24(p.src, p.srcStride, out, p.width, p.height, x, y);
}

void Nearest(const PixelPair& p, double x, double y, BYTE* out)
{
    CopyPixel(out, p.Src(static_cast<int>(x), static_cast<int>(y)));
}

// Position in thousandths (0..1000) of a length, as a real.
double Fraction(int thousandths, int length)
{
    return thousandths / 1000.0 * length;
}

} // namespace

// ---- Mirror ------------------------------------------------------------------------------------------

namespace {

// The row (or column) that position i takes: the reflection about g of the longer side.
int MirrorSource(int i, int g, int length)
{
    const bool reflect = g < length / 2 ? i <= g : i >= g;
    const int from = reflect ? 2 * g - i : i;
    return from >= 0 && from < length ? from : i;
}

} // namespace

int MirrorBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
               const BYTE* srcBits, int axis, bool horizontal, ProgressCallback progress, void* context)
{
    PixelPair p;
    if (!OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p))
        return 0;
    const double f = Clamp(axis, 1, 1000) / 1000.0;
    const int g = TruncInt(f * (horizontal ? p.width : p.height));
    for (int y = 0; y < p.height; ++y) {
        if (horizontal) {
            for (int x = 0; x < p.width; ++x)
                CopyPixel(p.Dst(x, y), p.Src(MirrorSource(x, g, p.width), y));
        } else {
            std::memcpy(p.DstRow(y), p.SrcRow(MirrorSource(y, g, p.height)), p.RowBytes());
        }
        if (!Report(progress, context, y, p.height))
            return 0;
    }
    return 1;
}

// ---- Sun flare -------------------------------------------------------------------------------------

int SunFlareBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                 const BYTE* srcBits, int x, int y, int brightness, ProgressCallback progress, void* context)
{
    PixelPair p;
    if (!OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p))
        return 0;
    const int cx = TruncInt(Fraction(Clamp(x, 0, 1000), p.width));
    const int cy = TruncInt(Fraction(Clamp(y, 0, 1000), p.height));
    const double R = p.Diagonal() * Clamp(brightness, 0, 100) * 0.01 * 10;
    for (int row = 0; row < p.height; ++row) {
        for (int column = 0; column < p.width; ++column) {
            const double dx = column - cx, dy = row - cy;
            const double d = std::sqrt(dx * dx + dy * dy);
            const BYTE* s = p.Src(column, row);
            BYTE* out = p.Dst(column, row);
            if (d < R) {
                const int v = d == 0 ? 255 : Clamp(TruncInt(1.5707963 * R / d), 0, 255);
                for (int c = 0; c < 3; ++c)
                    out[c] = ClampByte(s[c] + v);
            } else {
                CopyPixel(out, s);
            }
        }
        if (!Report(progress, context, row, p.height))
            return 0;
    }
    return 1;
}

// ---- Bulge and swirl ---------------------------------------------------------------------------------

int BulgeBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
              const BYTE* srcBits, int x, int y, int radius, int strength, bool horizontal, bool vertical,
              bool imageOption, COLORREF color, ProgressCallback progress, void* context)
{
    PixelPair p;
    if (!OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p))
        return 0;
    strength = Clamp(strength, -1000, 1000);
    const double cx = Fraction(Clamp(x, 0, 1000), p.width);
    const double cy = Fraction(Clamp(y, 0, 1000), p.height);
    const double R = p.Diagonal() * Clamp(radius, 0, 1000) / 1000;
    const double k = std::fabs(strength * 0.0003);
    const double F = R / std::log(k * R + 1);
    const int icx = TruncInt(cx), icy = TruncInt(cy), iR = TruncInt(R);
    for (int row = 0; row < p.height; ++row) {
        for (int column = 0; column < p.width; ++column) {
            const BYTE* s = p.Src(column, row);
            BYTE* out = p.Dst(column, row);
            const double dx = column - cx, dy = row - cy;
            const double r = std::sqrt(dx * dx + dy * dy);
            if (strength == 0 || (std::abs(column - icx) >= iR && std::abs(row - icy) >= iR) || r >= R) {
                CopyPixel(out, s);
                continue;
            }
            const double a = std::atan2(dy, dx);
            const double moved = strength < 0 ? F * std::log(k * r + 1) : (std::pow(2.7182818, r / F) - 1) / k;
            double X = horizontal ? cx + std::cos(a) * moved : column;
            double Y = vertical ? cy + std::sin(a) * moved : row;
            if (Displaced(p, column, row, imageOption, &X, &Y))
                Bilinear(p, X, Y, out);
            else
                PutColor(out, color);
        }
        if (!Report(progress, context, row, p.height))
            return 0;
    }
    return 1;
}

int SwirlBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
              const BYTE* srcBits, int x, int y, int radius, int strength, int focus, bool horizontal, bool vertical,
              bool imageOption, COLORREF color, ProgressCallback progress, void* context)
{
    PixelPair p;
    if (!OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p))
        return 0;
    strength = Clamp(strength, -200, 200);
    focus = Clamp(focus, 1, 100);
    const int cx = TruncInt(Fraction(Clamp(x, 0, 1000), p.width));
    const int cy = TruncInt(Fraction(Clamp(y, 0, 1000), p.height));
    const double R = p.Diagonal() * Clamp(radius, 0, 1000) / 1000;
    const double A = std::abs(strength) * 0.005 * 3.141592;
    const int iR = TruncInt(R);
    for (int row = 0; row < p.height; ++row) {
        for (int column = 0; column < p.width; ++column) {
            const BYTE* s = p.Src(column, row);
            BYTE* out = p.Dst(column, row);
            const int dx = column - cx, dy = row - cy;
            const double r = std::sqrt(double(dx) * dx + double(dy) * dy);
            if (strength == 0 || (std::abs(dx) >= iR && std::abs(dy) >= iR) || r >= R) {
                CopyPixel(out, s);
                continue;
            }
            const double e = std::pow(std::cos(r / R * 1.5705), focus);
            const double angle = std::atan2(double(dy), double(dx)) + (strength > 0 ? A * e : -A * e);
            double X = horizontal ? r * std::cos(angle) + cx + 0.5 : column;
            double Y = vertical ? r * std::sin(angle) + cy + 0.5 : row;
            if (Displaced(p, column, row, imageOption, &X, &Y))
                Nearest(p, X, Y, out);
            else
                PutColor(out, color);
        }
        if (!Report(progress, context, row, p.height))
            return 0;
    }
    return 1;
}

// ---- Ripple ------------------------------------------------------------------------------------------

int RippleBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
               const BYTE* srcBits, int x, int y, int amplitude, int wavelength, int light, bool horizontal,
               bool vertical, bool imageOption, COLORREF color, ProgressCallback progress, void* context)
{
    PixelPair p;
    if (!OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p))
        return 0;
    const double cx = Fraction(Clamp(x, 0, 1000), p.width);
    const double cy = Fraction(Clamp(y, 0, 1000), p.height);
    const double L = p.Diagonal() * Clamp(wavelength, 1, 100) * 0.0004;
    const double M = p.Diagonal() * Clamp(amplitude, 1, 100) * 0.002;
    light = Clamp(light, 0, 100);
    for (int row = 0; row < p.height; ++row) {
        for (int column = 0; column < p.width; ++column) {
            BYTE* out = p.Dst(column, row);
            const double dx = column - cx, dy = row - cy;
            const double r = std::sqrt(dx * dx + dy * dy);
            const double s = std::sin(r / L);
            const double a = std::atan2(dy, dx);
            const double n = r + M * s;
            double X = horizontal ? cx + std::cos(a) * n + 0.5 : column;
            double Y = vertical ? cy + std::sin(a) * n + 0.5 : row;
            if (!Displaced(p, column, row, imageOption, &X, &Y)) {
                PutColor(out, color);
                continue;
            }
            const BYTE* from = p.Src(static_cast<int>(X), static_cast<int>(Y));
            const int shade = TruncInt(-light * s);
            for (int c = 0; c < 3; ++c)
                out[c] = ClampByte(from[c] + shade);
        }
        if (!Report(progress, context, row, p.height))
            return 0;
    }
    return 1;
}

// ---- Pleated blinds --------------------------------------------------------------------------------

int PleatBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
              const BYTE* srcBits, int width, bool horizontal, ProgressCallback progress, void* context)
{
    PixelPair p;
    if (!OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p))
        return 0;
    const int e = std::max(1, TruncInt(Clamp(width, 1, 20) * 0.01 * (horizontal ? p.height : p.width)));
    auto pleat = [e](int i, int length) {
        const std::int64_t from = std::int64_t{i} + i % (2 * std::int64_t{e}) - e;
        return from >= 0 && from < length ? static_cast<int>(from) : i;
    };
    for (int y = 0; y < p.height; ++y) {
        if (horizontal) {
            std::memcpy(p.DstRow(y), p.SrcRow(pleat(y, p.height)), p.RowBytes());
        } else {
            for (int x = 0; x < p.width; ++x)
                CopyPixel(p.Dst(x, y), p.Src(pleat(x, p.width), y));
        }
        if (!Report(progress, context, y, p.height))
            return 0;
    }
    return 1;
}

// ---- Pixel burst -----------------------------------------------------------------------------------

int PixelBurstBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                   const BYTE* srcBits, int x, int y, int strength, bool horizontal, bool vertical, int seed,
                   ProgressCallback progress, void* context)
{
    PixelPair p;
    if (!OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p))
        return 0;
    CrtRandom random(static_cast<UINT>(SeedOf(seed)));
    const int cx = TruncInt(Fraction(Clamp(x, 1, 1000), p.width));
    const int cy = TruncInt(Fraction(Clamp(y, 1, 1000), p.height));
    const double m = p.Diagonal() * Clamp(strength, 1, 100) * 0.00125;
    for (int row = 0; row < p.height; ++row) {
        for (int column = 0; column < p.width; ++column) {
            const int o = random.rand();
            const double dx = column - cx, dy = row - cy;
            const double r = std::sqrt(dx * dx + dy * dy) + o * m / 32767 - m * 0.5;
            const double a = std::atan2(dy, dx);
            int sx = column, sy = row;
            if (horizontal) {
                const std::int64_t to = std::int64_t{cx} + TruncInt(std::cos(a) * r);
                sx = to >= 0 && to < p.width ? static_cast<int>(to) : column;
            }
            if (vertical) {
                const std::int64_t to = std::int64_t{cy} + TruncInt(std::sin(a) * r);
                sy = to >= 0 && to < p.height ? static_cast<int>(to) : row;
            }
            CopyPixel(p.Dst(column, row), p.Src(sx, sy));
        }
        if (!Report(progress, context, row, p.height))
            return 0;
    }
    return 1;
}

// ---- Pixelate ------------------------------------------------------------------------------------------

int PixelateBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                 const BYTE* srcBits, int width, int height, bool square, ProgressCallback progress, void* context)
{
    PixelPair p;
    if (!OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p))
        return 0;
    const double D = p.Diagonal();
    const int bw = std::max(1, TruncInt(D * 0.1 * Clamp(width, 1, 100) * 0.01));
    const int bh = square ? bw : std::max(1, TruncInt(D * 0.1 * Clamp(height, 1, 100) * 0.01));
    for (int top = 0; top < p.height; top += std::min(bh, p.height - top)) {
        const int rows = std::min(bh, p.height - top);
        for (int left = 0; left < p.width; left += std::min(bw, p.width - left)) {
            const int columns = std::min(bw, p.width - left);
            std::uint64_t sums[3] = {};
            for (int y = top; y < top + rows; ++y)
                for (int x = left; x < left + columns; ++x)
                    for (int c = 0; c < 3; ++c)
                        sums[c] += p.Src(x, y)[c];
            const std::uint64_t count = std::uint64_t(rows) * columns;
            const BYTE mean[3] = {BYTE(sums[0] / count), BYTE(sums[1] / count), BYTE(sums[2] / count)};
            for (int y = top; y < top + rows; ++y)
                for (int x = left; x < left + columns; ++x)
                    CopyPixel(p.Dst(x, y), mean);
        }
        if (!Report(progress, context, top, p.height))
            return 0;
    }
    return 1;
}

// ---- Scattered tiles -------------------------------------------------------------------------------

int ScatterTilesBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                     const BYTE* srcBits, int tileWidth, int tileHeight, bool square, int scatter, COLORREF color,
                     int seed, ProgressCallback progress, void* context)
{
    PixelPair p;
    if (!OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p))
        return 0;
    CrtRandom random(static_cast<UINT>(SeedOf(seed)));
    const double D = p.Diagonal();
    const int o = std::max(1, TruncInt(Clamp(scatter, 1, 1000) * 0.001 * D * 0.3));
    const int tw = std::max(1, TruncInt(D * 0.1 * Clamp(tileWidth, 1, 1000) * 0.001));
    const int th = square ? tw : std::max(1, TruncInt(D * 0.1 * Clamp(tileHeight, 1, 1000) * 0.001));
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            PutColor(p.Dst(x, y), color);
    for (int row = 0; row < p.height; row += std::min(th, p.height - row)) {
        for (int column = 0; column < p.width; column += std::min(tw, p.width - column)) {
            const int shift = DrawScaled(random, o) - o / 2;
            for (int i = 0; i < th && row + i < p.height; ++i)
                for (int j = 0; j < tw && column + j < p.width; ++j) {
                    const std::int64_t ty = std::int64_t{row} + i + shift, tx = std::int64_t{column} + j + shift;
                    if (tx < 0 || ty < 0 || tx >= p.width || ty >= p.height)
                        continue;
                    BYTE* out = p.Dst(static_cast<int>(tx), static_cast<int>(ty));
                    if (i == 0 || i == th - 1 || j == 0 || j == tw - 1)
                        PutColor(out, color);
                    else
                        CopyPixel(out, p.Src(column + j, row + i));
                }
        }
        if (!Report(progress, context, row, p.height))
            return 0;
    }
    return 1;
}
