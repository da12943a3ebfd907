#include "imaging/ZoomRender.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

using I64 = std::int64_t;

I64 FloorDiv(I64 a, I64 b)
{
    const I64 q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

BYTE Clamp255(I64 v)
{
    return static_cast<BYTE>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// The picture being drawn: rows in memory order, read as blue, green, red bytes.
struct Source {
    const BYTE* bits = nullptr;
    const RGBQUAD* colors = nullptr;
    LONG width = 0;
    LONG rows = 0;
    std::size_t stride = 0;
    WORD bitCount = 0;
    // What may be read, in memory rows: the whole picture unless the caller narrows it.
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;

    bool Open(const BITMAPINFOHEADER* header, const BYTE* pixels, const RGBQUAD* table)
    {
        if (!header || !pixels || !DibHeaderFits(*header) || header->biCompression == BI_GREY16)
            return false;
        bitCount = header->biBitCount;
        // Deep rows would be misread as 24-bit ones: they are converted before drawing.
        if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
            return false;
        if (bitCount <= 8 && !table)
            return false;
        bits = pixels;
        colors = table;
        width = HeaderWidth(*header);
        rows = HeaderHeight(*header);
        stride = static_cast<std::size_t>(DibStride(width, bitCount));
        left = top = 0;
        right = width;
        bottom = rows;
        return true;
    }

    // Narrows what may be read to the readable rectangle, given in memory rows.
    void Narrow(const RECT& readable)
    {
        left = std::clamp<LONG>(readable.left, 0, width);
        right = std::clamp<LONG>(readable.right, left, width);
        top = std::clamp<LONG>(readable.top, 0, rows);
        bottom = std::clamp<LONG>(readable.bottom, top, rows);
    }

    // Columns [x0, x0 + n) of memory row y (all inside the readable part).
    const BYTE* Read(LONG y, LONG x0, LONG n, BYTE* scratch) const
    {
        const BYTE* row = bits + stride * static_cast<std::size_t>(y);
        if (bitCount == 24)
            return row + 3 * static_cast<std::size_t>(x0);
        BYTE* out = scratch;
        for (LONG x = x0; x < x0 + n; ++x, out += 3) {
            if (bitCount == 32) {
                std::memcpy(out, row + 4 * static_cast<std::size_t>(x), 3);
                continue;
            }
            if (bitCount == 16) {
                const unsigned v = row[2 * x] | (row[2 * x + 1] << 8);
                out[0] = static_cast<BYTE>((v & 31) << 3);
                out[1] = static_cast<BYTE>((v >> 2) & 248);
                out[2] = static_cast<BYTE>((v >> 7) & 248);
                continue;
            }
            unsigned index;
            if (bitCount == 8)
                index = row[x];
            else if (bitCount == 4)
                index = (x & 1) ? (row[x >> 1] & 15) : (row[x >> 1] >> 4);
            else
                index = (row[x >> 3] >> (7 - (x & 7))) & 1;
            out[0] = colors[index].rgbBlue;
            out[1] = colors[index].rgbGreen;
            out[2] = colors[index].rgbRed;
        }
        return scratch;
    }
};

// The visible rectangle in memory rows, and the destination size.
struct Request {
    LONG x = 0;
    LONG y = 0;
    LONG w = 0;
    LONG h = 0;
    LONG W = 0;
    LONG H = 0;
};

struct Marks {
    bool dark = false;
    bool bright = false;
    int darkThreshold = 1;
    int brightThreshold = 254;

    void Apply(BYTE* p) const
    {
        if (dark && p[0] < darkThreshold && p[1] < darkThreshold && p[2] < darkThreshold) {
            p[0] = 0;
            p[1] = 255;
            p[2] = 0;
        } else if (bright && p[0] > brightThreshold && p[1] > brightThreshold && p[2] > brightThreshold) {
            p[0] = 0;
            p[1] = 0;
            p[2] = 255;
        }
    }
};

// First destination index of source pixel k when n source pixels share out N >= n.
std::vector<I64> RunStarts(LONG n, LONG N, int before, int after)
{
    std::vector<I64> starts;
    for (I64 k = -before; k <= n + after; ++k)
        starts.push_back(FloorDiv(k * N, n));
    return starts;
}

// Destination rows of 3-byte pixels, memory order.
struct Output {
    BYTE* bits;
    std::size_t stride;
    BYTE* Row(I64 r) const { return bits + stride * static_cast<std::size_t>(r); }
};

// Samples are bytes and runs far shorter than 2^20 pixels, so every divided difference fits
// in 32 bits; the evaluation runs in 64 bits.
using I32 = std::int32_t;

struct Differences {
    I32 d01, d012, d0123;
};

// The six divisors of one run's divided differences: the run lengths and their sums.
struct RunDivisors {
    RunDivisors(I32 len0, I32 len1, I32 len2) : d{len0, len1, len2, len0 + len1, len1 + len2, len0 + len1 + len2} {}

    I32 Quotient(I32 n, int which) const { return n / d[which]; }

    I32 d[6];
};

Differences Divide(I32 s0, I32 s1, I32 s2, I32 s3, const RunDivisors& r)
{
    const I32 d01 = r.Quotient((s1 - s0) * (1 << 20), 0);
    const I32 d12 = r.Quotient((s2 - s1) * (1 << 20), 1);
    const I32 d23 = r.Quotient((s3 - s2) * (1 << 20), 2);
    const I32 d012 = r.Quotient(d12 - d01, 3);
    const I32 d123 = r.Quotient(d23 - d12, 4);
    return {d01, d012, r.Quotient(d123 - d012, 5)};
}

// The cubic through s0..s3 placed at 0, len0, len0 + len1, len0 + len1 + len2, evaluated over
// the run of s1; put(i, value) receives the i-th pixel of that run.
template <class Put> void CubicRun(I32 s0, I32 s1, I32 s2, I32 s3, const RunDivisors& r, Put put)
{
    const I32 len0 = r.d[0], len1 = r.d[1];
    const Differences d = Divide(s0, s1, s2, s3, r);
    for (I64 t = len0; t < len0 + len1; ++t)
        put(t - len0,
            Clamp255(((I64{s0} << 20) + t * (d.d01 + (t - len0) * (d.d012 + (t - len0 - len1) * I64{d.d0123}))) >> 20));
}

LONG ClampTo(I64 v, LONG low, LONG high)
{
    return static_cast<LONG>(v < low ? low : (v > high ? high : v));
}

void RenderCubic(const Source& s, const Request& q, const Output& out)
{
    const std::vector<I64> cols = RunStarts(q.w, q.W, 1, 3); // k = -1 .. w + 2
    const std::vector<I64> rows = RunStarts(q.h, q.H, 1, 3);
    auto colLen = [&](I64 k) { return cols[k + 2] - cols[k + 1]; };
    auto rowLen = [&](I64 k) { return rows[k + 2] - rows[k + 1]; };
    // Source columns k = -1 .. w + 1, clamped to the readable part.
    const LONG first = std::max<LONG>(s.left, q.x - 1);
    const LONG last = std::min<LONG>(s.right - 1, q.x + q.w + 1);
    std::vector<BYTE> scratch(3 * static_cast<std::size_t>(last - first + 1));
    std::vector<std::size_t> at(q.w + 3);
    for (LONG k = -1; k <= q.w + 1; ++k)
        at[k + 1] = 3 * static_cast<std::size_t>(ClampTo(q.x + k, s.left, s.right - 1) - first);
    std::vector<RunDivisors> columnRuns;
    columnRuns.reserve(q.w);
    for (LONG j = 0; j < q.w; ++j)
        columnRuns.emplace_back(static_cast<I32>(colLen(j - 1)), static_cast<I32>(colLen(j)),
                                static_cast<I32>(colLen(j + 1)));
    // First pass: source rows scaled along the row, four at a time (rows k - 1 .. k + 2 of the
    // second pass), in a ring.
    const std::size_t W3 = 3 * static_cast<std::size_t>(q.W);
    std::vector<BYTE> ring(W3 * 4);
    auto scaled = [&](LONG k) { return ring.data() + W3 * static_cast<std::size_t>((k + 1) & 3); };
    auto scaleRow = [&](LONG k) {
        const BYTE* src = s.Read(ClampTo(q.y + k, s.top, s.bottom - 1), first, last - first + 1, scratch.data());
        BYTE* dst = scaled(k);
        for (LONG j = 0; j < q.w; ++j) {
            BYTE* run = dst + 3 * static_cast<std::size_t>(cols[j + 1]);
            for (int c = 0; c < 3; ++c)
                CubicRun(src[at[j] + c], src[at[j + 1] + c], src[at[j + 2] + c], src[at[j + 3] + c], columnRuns[j],
                         [&](I64 i, BYTE v) { run[3 * i + c] = v; });
        }
    };
    for (LONG k = -1; k <= 1; ++k)
        scaleRow(k);
    // Second pass: down every destination column, a whole row of columns at a time. The cubic has
    // integer coefficients, so it is stepped by its exact forward differences.
    std::vector<I64> value(W3), step1(W3), step2(W3), step3(W3);
    for (LONG k = 0; k < q.h; ++k) {
        scaleRow(k + 2);
        const BYTE* r0 = scaled(k - 1);
        const BYTE* r1 = scaled(k);
        const BYTE* r2 = scaled(k + 1);
        const BYTE* r3 = scaled(k + 2);
        const RunDivisors runs(static_cast<I32>(rowLen(k - 1)), static_cast<I32>(rowLen(k)),
                               static_cast<I32>(rowLen(k + 1)));
        const I32 len0 = runs.d[0], len1 = runs.d[1];
        for (std::size_t i = 0; i < W3; ++i) {
            const Differences d = Divide(r0[i], r1[i], r2[i], r3[i], runs);
            auto at = [&](I64 t) {
                return (I64{r0[i]} << 20) + t * (d.d01 + (t - len0) * (d.d012 + (t - len0 - len1) * I64{d.d0123}));
            };
            const I64 p0 = at(len0), p1 = at(len0 + 1), p2 = at(len0 + 2), p3 = at(len0 + 3);
            value[i] = p0;
            step1[i] = p1 - p0;
            step2[i] = p2 - 2 * p1 + p0;
            step3[i] = p3 - 3 * p2 + 3 * p1 - p0;
        }
        const I64 top = rows[k + 1];
        for (I64 t = 0; t < len1; ++t) {
            BYTE* dst = out.Row(top + t);
            for (std::size_t i = 0; i < W3; ++i) {
                dst[i] = Clamp255(value[i] >> 20);
                value[i] += step1[i];
                step1[i] += step2[i];
                step2[i] += step3[i];
            }
        }
    }
}

// trunc(2^31 / z) >> 8 for the short and the long run of a factor.
void Reciprocals(LONG n, LONG N, I64& shortRun, I64& longRun, I64& z)
{
    z = N / n;
    shortRun = z == 0 ? 1 : ((I64{1} << 31) / z) >> 8;
    longRun = ((I64{1} << 31) / (z + 1)) >> 8;
}

void RenderLinear(const Source& s, const Request& q, const Output& out)
{
    const std::vector<I64> cols = RunStarts(q.w, q.W, 0, 1);
    const std::vector<I64> rows = RunStarts(q.h, q.H, 0, 1);
    I64 zc, cShort, cLong, zr, rShort, rLong;
    Reciprocals(q.w, q.W, cShort, cLong, zc);
    Reciprocals(q.h, q.H, rShort, rLong, zr);
    const LONG last = std::min<LONG>(s.right - 1, q.x + q.w);
    std::vector<BYTE> scratch(3 * static_cast<std::size_t>(last - q.x + 1));
    const std::size_t W3 = 3 * static_cast<std::size_t>(q.W);
    // Source rows scaled along the row, two at a time (rows k and k + 1 of the second pass).
    std::vector<BYTE> ring(W3 * 2);
    auto scaled = [&](LONG k) { return ring.data() + W3 * static_cast<std::size_t>(k & 1); };
    auto scaleRow = [&](LONG k) {
        const BYTE* src = s.Read(std::min<LONG>(q.y + k, s.bottom - 1), q.x, last - q.x + 1, scratch.data());
        BYTE* dst = scaled(k);
        for (LONG j = 0; j < q.w; ++j) {
            const I64 n = cols[j + 1] - cols[j];
            const I64 r = n == zc ? cShort : cLong;
            const BYTE* a = src + 3 * static_cast<std::size_t>(j);
            const BYTE* b = src + 3 * static_cast<std::size_t>(std::min<LONG>(j + 1, last - q.x));
            BYTE* run = dst + 3 * static_cast<std::size_t>(cols[j]);
            for (I64 t = 0; t < n; ++t)
                for (int c = 0; c < 3; ++c)
                    run[3 * t + c] = Clamp255(((I64{a[c]} << 23) + t * (b[c] - a[c]) * r) >> 23);
        }
    };
    scaleRow(0);
    for (LONG k = 0; k < q.h; ++k) {
        scaleRow(k + 1);
        const BYTE* a = scaled(k);
        const BYTE* b = scaled(k + 1);
        const I64 n = rows[k + 1] - rows[k];
        const I64 r = n == zr ? rShort : rLong;
        for (I64 t = 0; t < n; ++t) {
            BYTE* dst = out.Row(rows[k] + t);
            for (std::size_t i = 0; i < W3; ++i)
                dst[i] = Clamp255(((I64{a[i]} << 23) + t * (b[i] - a[i]) * r) >> 23);
        }
    }
}

void RenderReplicated(const Source& s, const Request& q, const Marks& marks, const Output& out)
{
    std::vector<LONG> srcCol(q.W);
    for (LONG m = 0; m < q.W; ++m)
        srcCol[m] = static_cast<LONG>(FloorDiv((I64{m} + 1) * q.w - 1, q.W));
    std::vector<BYTE> scratch(3 * static_cast<std::size_t>(q.w));
    LONG previous = -1;
    for (LONG r = 0; r < q.H; ++r) {
        const LONG k = static_cast<LONG>(FloorDiv((I64{r} + 1) * q.h - 1, q.H));
        BYTE* dst = out.Row(r);
        if (k == previous) {
            std::memcpy(dst, out.Row(r - 1), 3 * static_cast<std::size_t>(q.W));
            continue;
        }
        previous = k;
        const BYTE* src = s.Read(q.y + k, q.x, q.w, scratch.data());
        for (LONG m = 0; m < q.W; ++m) {
            std::memcpy(dst + 3 * m, src + 3 * srcCol[m], 3);
            marks.Apply(dst + 3 * m);
        }
    }
}

void RenderAveraged(const Source& s, const Request& q, const Marks& marks, const Output& out)
{
    const std::vector<I64> cols = RunStarts(q.W, q.w, 0, 1); // first source column of each pixel
    const std::vector<I64> rows = RunStarts(q.H, q.h, 0, 1);
    // One column past the rectangle when it may be read, for the 2 x 2 blocks of 1-bit runs.
    const LONG span = std::min<LONG>(s.right - q.x, q.w + 1);
    std::vector<BYTE> scratch(3 * 8 * static_cast<std::size_t>(span));
    const BYTE* lines[8];
    for (LONG r = 0; r < q.H; ++r) {
        const I64 b = rows[r + 1] - rows[r];
        const int rowsNeeded = b >= 8 ? 8 : (b >= 4 ? 4 : (b > 1 || s.bitCount == 1 ? 2 : 1));
        for (int j = 0; j < rowsNeeded; ++j) {
            const LONG y = ClampTo(q.y + rows[r] + j, s.top, s.bottom - 1);
            lines[j] = s.Read(y, q.x, span, scratch.data() + 3 * static_cast<std::size_t>(span) * j);
        }
        BYTE* dst = out.Row(r);
        for (LONG m = 0; m < q.W; ++m, dst += 3) {
            const I64 a = cols[m + 1] - cols[m];
            const I64 o = std::min(a, b);
            const int size = o >= 8 ? 8 : (o >= 4 ? 4 : (o > 1 || s.bitCount == 1 ? 2 : 1));
            const int shift = size == 8 ? 6 : (size == 4 ? 4 : (size == 2 ? 2 : 0));
            unsigned sum[3] = {0, 0, 0};
            for (int j = 0; j < size; ++j) {
                const BYTE* line = lines[j];
                for (int i = 0; i < size; ++i) {
                    const BYTE* p = line + 3 * static_cast<std::size_t>(std::min<I64>(cols[m] + i, span - 1));
                    sum[0] += p[0];
                    sum[1] += p[1];
                    sum[2] += p[2];
                }
            }
            for (int c = 0; c < 3; ++c)
                dst[c] = static_cast<BYTE>(sum[c] >> shift);
            marks.Apply(dst);
        }
    }
}

enum class Method { Cubic, Linear, Replicated, Averaged };

// Renders the rectangle into rows of the destination size; false when the request is refused.
bool Render(const Source& s, Request q, Method method, const Marks& marks, const Output& out)
{
    switch (method) {
    case Method::Cubic:
        RenderCubic(s, q, out);
        break;
    case Method::Linear:
        RenderLinear(s, q, out);
        break;
    case Method::Replicated:
        RenderReplicated(s, q, marks, out);
        break;
    case Method::Averaged:
        RenderAveraged(s, q, marks, out);
        break;
    }
    return true;
}

bool ValidRequest(const Source& s, const Request& q, Method method)
{
    if (q.w <= 0 || q.h <= 0 || q.W <= 0 || q.H <= 0 || q.x < s.left || q.y < s.top || q.x > s.right - q.w ||
        q.y > s.bottom - q.h)
        return false;
    if (DibStride(q.W, 24) * static_cast<std::uint64_t>(q.H) > kMaxDibImageBytes)
        return false;
    if (method == Method::Averaged)
        return q.W <= q.w && q.H <= q.h;
    return q.W >= q.w && q.H >= q.h;
}

int Draw(Method method, HDC dc, int x, int y, int width, int height, const BITMAPINFOHEADER* header, const BYTE* bits,
         const RGBQUAD* colors, int sourceX, int sourceY, int sourceWidth, int sourceHeight, int flip,
         const Marks& marks, const GammaTable* gamma, const RECT* readable = nullptr)
{
    Source s;
    if (!dc || !s.Open(header, bits, colors))
        return 0;
    Request q{sourceX, sourceY, sourceWidth, sourceHeight, width, height};
    if (flip)
        q.y = s.rows - sourceY - sourceHeight;
    if (readable)
        s.Narrow(flip ? RECT{readable->left, s.rows - readable->bottom, readable->right, s.rows - readable->top}
                      : *readable);
    if (!ValidRequest(s, q, method))
        return 0;
    const std::size_t stride = static_cast<std::size_t>(DibStride(width, 24));
    // Every pixel is written; only the row padding needs a value.
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[stride * static_cast<std::size_t>(height)]);
    if (!buffer)
        return 0;
    Output out{buffer.get(), stride};
    for (LONG r = 0; r < height; ++r)
        std::memset(out.Row(r) + 3 * static_cast<std::size_t>(width), 0, stride - 3 * static_cast<std::size_t>(width));
    if (!Render(s, q, method, marks, out))
        return 0;
    if (gamma) {
        for (LONG r = 0; r < height; ++r)
            gamma->ApplyRgbInPlace(out.Row(r), width);
    }
    const BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), width, flip ? -height : height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    return SetDIBitsToDevice(dc, x, y, width, height, 0, 0, 0, height, buffer.get(), &h, nullptr);
}

int DrawSection(Method method, HDC dc, const RECT& d, const RECT& r, int flip, HBITMAP bitmap, const Marks& marks,
                const GammaTable* gamma, const RECT* readable)
{
    DIBSECTION ds;
    if (!dc || !GetDibSection(bitmap, &ds))
        return 0;
    RGBQUAD table[256] = {};
    const RGBQUAD* colors = nullptr;
    if (ds.dsBmih.biBitCount <= 8) {
        PALETTEENTRY entries[256];
        const UINT n = GetPaletteEntries(dc->Palette(), 0, 256, entries);
        if (n == 0)
            return 0;
        for (UINT i = 0; i < n; ++i)
            table[i] = {entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
        colors = table;
    }
    return Draw(method, dc, d.left, d.top, d.right - d.left, d.bottom - d.top, &ds.dsBmih,
                static_cast<const BYTE*>(ds.dsBits), colors, r.left, r.top, r.right - r.left, r.bottom - r.top, flip,
                marks, gamma, readable);
}

Marks MakeMarks(int darkFlag, int brightFlag, int darkThreshold, int brightThreshold)
{
    return Marks{darkFlag != 0, brightFlag != 0, darkThreshold, brightThreshold};
}

} // namespace

int DrawDibCubic(HDC dc, int x, int y, int width, int height, const BITMAPINFOHEADER* header, const BYTE* bits,
                 const RGBQUAD* colors, int sourceX, int sourceY, int sourceWidth, int sourceHeight, int flip,
                 const GammaTable* gamma)
{
    return Draw(Method::Cubic, dc, x, y, width, height, header, bits, colors, sourceX, sourceY, sourceWidth,
                sourceHeight, flip, Marks{}, gamma);
}

int DrawDibLinear(HDC dc, int x, int y, int width, int height, const BITMAPINFOHEADER* header, const BYTE* bits,
                  const RGBQUAD* colors, int sourceX, int sourceY, int sourceWidth, int sourceHeight, int flip,
                  const GammaTable* gamma)
{
    return Draw(Method::Linear, dc, x, y, width, height, header, bits, colors, sourceX, sourceY, sourceWidth,
                sourceHeight, flip, Marks{}, gamma);
}

int DrawDibReplicated(HDC dc, int x, int y, int width, int height, const BITMAPINFOHEADER* header, const BYTE* bits,
                      const RGBQUAD* colors, int sourceX, int sourceY, int sourceWidth, int sourceHeight, int flip,
                      int darkFlag, int brightFlag, int darkThreshold, int brightThreshold, const GammaTable* gamma)
{
    return Draw(Method::Replicated, dc, x, y, width, height, header, bits, colors, sourceX, sourceY, sourceWidth,
                sourceHeight, flip, MakeMarks(darkFlag, brightFlag, darkThreshold, brightThreshold), gamma);
}

int DrawDibAveraged(HDC dc, int x, int y, int width, int height, const BITMAPINFOHEADER* header, const BYTE* bits,
                    const RGBQUAD* colors, int sourceX, int sourceY, int sourceWidth, int sourceHeight, int flip,
                    int darkFlag, int brightFlag, int darkThreshold, int brightThreshold, const GammaTable* gamma)
{
    return Draw(Method::Averaged, dc, x, y, width, height, header, bits, colors, sourceX, sourceY, sourceWidth,
                sourceHeight, flip, MakeMarks(darkFlag, brightFlag, darkThreshold, brightThreshold), gamma);
}

int DrawBitmapCubic(HDC dc, const RECT& destination, const RECT& source, int flip, HBITMAP bitmap,
                    const GammaTable* gamma, const RECT* readable)
{
    return DrawSection(Method::Cubic, dc, destination, source, flip, bitmap, Marks{}, gamma, readable);
}

int DrawBitmapLinear(HDC dc, const RECT& destination, const RECT& source, int flip, HBITMAP bitmap,
                     const GammaTable* gamma, const RECT* readable)
{
    return DrawSection(Method::Linear, dc, destination, source, flip, bitmap, Marks{}, gamma, readable);
}

int DrawBitmapReplicated(HDC dc, const RECT& destination, const RECT& source, int flip, HBITMAP bitmap, int darkFlag,
                         int brightFlag, int darkThreshold, int brightThreshold, const GammaTable* gamma,
                         const RECT* readable)
{
    return DrawSection(Method::Replicated, dc, destination, source, flip, bitmap,
                       MakeMarks(darkFlag, brightFlag, darkThreshold, brightThreshold), gamma, readable);
}

int DrawBitmapAveraged(HDC dc, const RECT& destination, const RECT& source, int flip, HBITMAP bitmap, int darkFlag,
                       int brightFlag, int darkThreshold, int brightThreshold, const GammaTable* gamma,
                       const RECT* readable)
{
    return DrawSection(Method::Averaged, dc, destination, source, flip, bitmap,
                       MakeMarks(darkFlag, brightFlag, darkThreshold, brightThreshold), gamma, readable);
}

// ---- Picture to picture ----------------------------------------------------------------------

namespace {

bool Is24(const Dib* dib)
{
    return dib && dib->header && dib->bits && dib->GetPixelFormat() == PF_RGB24;
}

} // namespace

int ScaleDibInto(const Dib* source, Dib* destination, int orientation)
{
    if (!Is24(source) || !Is24(destination))
        return 0;
    Source s;
    if (!s.Open(source->header, source->bits, nullptr))
        return 0;
    const LONG w = source->GetWidth();
    const LONG h = source->GetHeight();
    const LONG W = destination->GetWidth();
    const LONG H = destination->GetHeight();
    const std::size_t stride = destination->GetStride();
    std::vector<BYTE> buffer(stride * static_cast<std::size_t>(H));
    Output out{buffer.data(), stride};
    if (W >= w && H >= h) {
        RenderCubic(s, Request{0, 0, w, h, W, H}, out);
    } else if (W <= w && H <= h) {
        RenderAveraged(s, Request{0, 0, w, h, W, H}, Marks{}, out);
    } else {
        // One side grows, the other shrinks: enlarge to the larger of each, then reduce.
        Dib* wide = NewDib(std::max(w, W), std::max(h, H), 24);
        if (!wide)
            return 0;
        RenderCubic(s, Request{0, 0, w, h, wide->GetWidth(), wide->GetHeight()}, Output{wide->bits, wide->GetStride()});
        Source middle;
        middle.Open(wide->header, wide->bits, nullptr);
        RenderAveraged(middle, Request{0, 0, wide->GetWidth(), wide->GetHeight(), W, H}, Marks{}, out);
        DeleteDib(wide);
    }
    for (LONG r = 0; r < H; ++r)
        std::memcpy(destination->bits + stride * static_cast<std::size_t>(orientation ? r : H - 1 - r),
                    buffer.data() + stride * static_cast<std::size_t>(r), stride);
    return 1;
}

int ScaleDibForView(const Dib* picture, Dib* out, int width, int height)
{
    if (!out || !Is24(picture) || !out->Create(width, height, 24))
        return 0;
    if (!ScaleDibInto(picture, out, 1)) {
        out->Free();
        out->Clear();
        return 0;
    }
    return 1;
}
