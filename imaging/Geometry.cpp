#include "imaging/Geometry.h"

#include "imaging/Resize.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

using DibPtr = std::unique_ptr<Dib, void (*)(Dib*)>;

// The turning arithmetic's degree-to-radian factor.
constexpr double kRadiansPerDegree = 0.01745;

std::uint64_t BlockBytes(LONG width, LONG height, WORD bitCount)
{
    return DibStride(width, bitCount) * static_cast<std::uint64_t>(height);
}

// A zeroed picture of that size with the source's bit count, colours and 16-bit grey marker.
Dib* NewLike(const Dib& source, LONG width, LONG height)
{
    const BITMAPINFOHEADER& h = *source.header;
    if (width <= 0 || height <= 0 || BlockBytes(width, height, h.biBitCount) >= kMaxGeometryBytes)
        return nullptr;
    const DWORD colors = h.biBitCount <= 8 ? GetDibColorCount(&h) : 0;
    return NewDib(width, height, h.biBitCount, colors, source.GetColorTable(), nullptr, h.biCompression == BI_GREY16);
}

bool Usable(const Dib* dib)
{
    return dib && dib->header && dib->bits && DibHeaderFits(*dib->header);
}

BYTE* StoredRow(const BITMAPINFOHEADER& h, const BYTE* bits, LONG row)
{
    return const_cast<BYTE*>(bits) + DibStride(h.biWidth, h.biBitCount) * static_cast<std::uint64_t>(row);
}

int Bit(const BYTE* row, LONG x)
{
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

void PutBit(BYTE* row, LONG x, int v)
{
    const BYTE mask = static_cast<BYTE>(0x80 >> (x & 7));
    row[x >> 3] = static_cast<BYTE>(v ? (row[x >> 3] | mask) : (row[x >> 3] & ~mask));
}

int Nibble(const BYTE* row, LONG x)
{
    return (x & 1) ? (row[x >> 1] & 15) : (row[x >> 1] >> 4);
}

void PutNibble(BYTE* row, LONG x, int v)
{
    BYTE& b = row[x >> 1];
    b = static_cast<BYTE>((x & 1) ? ((b & 0xF0) | v) : ((b & 0x0F) | (v << 4)));
}

} // namespace

// ---- Cutting and pasting ---------------------------------------------------------------------

int CropBits(const BITMAPINFOHEADER* sh, const BYTE* sourceBits, const BITMAPINFOHEADER* dh, BYTE* destinationBits,
             const RECT& r, ProgressCallback progress, void* context)
{
    if (!sh || !sourceBits || !dh || !destinationBits || !DibHeaderFits(*sh) || !DibHeaderFits(*dh) ||
        sh->biBitCount != dh->biBitCount)
        return 0;
    const LONG ws = HeaderWidth(*sh), hs = HeaderHeight(*sh);
    const LONG width = HeaderWidth(*dh), height = HeaderHeight(*dh);
    // The rows read must exist: the rectangle lies inside the source and has the destination's size.
    if (r.left < 0 || r.top < 0 || r.left >= ws || r.top >= hs || static_cast<long long>(r.right) - r.left != width ||
        static_cast<long long>(r.bottom) - r.top != height || r.right > ws || r.bottom > hs)
        return 0;
    const WORD bitCount = sh->biBitCount;
    const std::size_t stride = static_cast<std::size_t>(DibStride(width, bitCount));
    int reported = 0;
    for (LONG i = 0; i < height; ++i) {
        const BYTE* s = StoredRow(*sh, sourceBits, hs - i - r.top - 1);
        BYTE* d = StoredRow(*dh, destinationBits, height - i - 1);
        if (bitCount == 1 || bitCount == 4) {
            std::memset(d, 0, stride);
            for (LONG j = 0; j < width; ++j) {
                if (bitCount == 1)
                    PutBit(d, j, Bit(s, r.left + j));
                else
                    PutNibble(d, j, Nibble(s, r.left + j));
            }
        } else {
            const std::size_t bytes = bitCount / 8;
            std::memcpy(d, s + bytes * r.left, bytes * width);
        }
        const int percent = static_cast<int>((i + 1) * 100LL / height);
        if (percent != reported) {
            reported = percent;
            if (progress && !progress(context, percent, 100))
                return 0;
        }
    }
    return 1;
}

Dib* CropDib(const Dib* dib, const RECT& rectangle, ProgressCallback progress, void* context)
{
    if (!Usable(dib))
        return nullptr;
    // Callers pass selections and stored rectangles that may reach past the picture.
    RECT r;
    r.left = std::max<LONG>(rectangle.left, 0);
    r.top = std::max<LONG>(rectangle.top, 0);
    r.right = std::min<LONG>(rectangle.right, dib->GetWidth());
    r.bottom = std::min<LONG>(rectangle.bottom, dib->GetHeight());
    if (r.right <= r.left || r.bottom <= r.top)
        return nullptr;
    Dib* out = NewLike(*dib, r.right - r.left, r.bottom - r.top);
    if (!out)
        return nullptr;
    if (!CropBits(dib->header, dib->bits, out->header, out->bits, r, progress, context)) {
        DeleteDib(out);
        return nullptr;
    }
    return out;
}

int PasteBits(const BITMAPINFOHEADER* dh, BYTE* destinationBits, const BITMAPINFOHEADER* sh, const BYTE* sourceBits,
              POINT at)
{
    if (!dh || !destinationBits || !sh || !sourceBits || !DibHeaderFits(*dh) || !DibHeaderFits(*sh) ||
        dh->biBitCount != sh->biBitCount)
        return 0;
    const long long wd = HeaderWidth(*dh), hd = HeaderHeight(*dh);
    const long long ws = HeaderWidth(*sh), hs = HeaderHeight(*sh);
    if (at.x >= wd || at.y >= hd || at.x + ws < 0 || at.y + hs < 0)
        return 0;
    const long long first = at.x < 0 ? -static_cast<long long>(at.x) : 0; // source column of the first pixel
    const long long count = std::min(ws - first, wd - (at.x + first));
    const WORD bitCount = sh->biBitCount;
    for (long long i = 0; i < hs && count > 0; ++i) {
        const long long y = at.y + i;
        if (y < 0 || y >= hd)
            continue;
        const BYTE* s = StoredRow(*sh, sourceBits, static_cast<LONG>(hs - 1 - i));
        BYTE* d = StoredRow(*dh, destinationBits, static_cast<LONG>(hd - 1 - y));
        const long long x0 = at.x + first;
        if (bitCount == 1 || bitCount == 4) {
            for (long long j = 0; j < count; ++j) {
                if (bitCount == 1)
                    PutBit(d, static_cast<LONG>(x0 + j), Bit(s, static_cast<LONG>(first + j)));
                else
                    PutNibble(d, static_cast<LONG>(x0 + j), Nibble(s, static_cast<LONG>(first + j)));
            }
        } else {
            const std::size_t bytes = bitCount / 8;
            std::memcpy(d + bytes * x0, s + bytes * first, bytes * static_cast<std::size_t>(count));
        }
    }
    return 1;
}

int PasteDibAt(Dib* destination, const Dib* source, POINT position, ProgressCallback, void*)
{
    if (!Usable(destination) || !Usable(source))
        return 0;
    return PasteBits(destination->header, destination->bits, source->header, source->bits, position);
}

// ---- Any angle -------------------------------------------------------------------------------

namespace {

WORD LoadDeepChannel(const BYTE* p)
{
    return static_cast<WORD>(p[0] | (p[1] << 8));
}

void StoreDeepChannel(BYTE* p, unsigned v)
{
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
}

struct BilinearTaps {
    int x0, x1, y0, y1;
    double fx, fy;

    BilinearTaps(int width, int height, double x, double y)
    {
        x0 = static_cast<int>(x);
        y0 = static_cast<int>(y);
        fx = x - x0;
        fy = y - y0;
        x1 = x0 + 1 < width ? x0 + 1 : x0;
        y1 = y0 + 1 < height ? y0 + 1 : y0;
    }
    double Mix(double p00, double p10, double p01, double p11) const
    {
        return fy * ((1 - fx) * p01 + fx * p11) + (1 - fy) * ((1 - fx) * p00 + fx * p10);
    }
};

} // namespace

void SampleBilinear24(const BYTE* bits, std::size_t stride, BYTE* pixel, int width, int height, double x, double y)
{
    const BilinearTaps b(width, height, x, y);
    const BYTE* r0 = bits + stride * b.y0;
    const BYTE* r1 = bits + stride * b.y1;
    for (int c = 0; c < 3; ++c)
        pixel[c] = static_cast<BYTE>(b.Mix(r0[3 * b.x0 + c], r0[3 * b.x1 + c], r1[3 * b.x0 + c], r1[3 * b.x1 + c]));
}

void SampleBilinear64(const BYTE* bits, std::size_t stride, BYTE* pixel, int width, int height, double x, double y)
{
    const BilinearTaps b(width, height, x, y);
    const BYTE* r0 = bits + stride * b.y0;
    const BYTE* r1 = bits + stride * b.y1;
    for (int c = 0; c < 4; ++c) {
        const double v = b.Mix(LoadDeepChannel(r0 + 8 * b.x0 + 2 * c), LoadDeepChannel(r0 + 8 * b.x1 + 2 * c),
                               LoadDeepChannel(r1 + 8 * b.x0 + 2 * c), LoadDeepChannel(r1 + 8 * b.x1 + 2 * c));
        StoreDeepChannel(pixel + 2 * c, static_cast<unsigned>(v));
    }
}

int RotateBitsByAngle(const BITMAPINFOHEADER* dh, BYTE* destinationBits, const BITMAPINFOHEADER* sh,
                      const BYTE* sourceBits, double angle, bool smooth, COLORREF background, ProgressCallback progress,
                      void* context)
{
    if (!dh || !destinationBits || !sh || !sourceBits || !DibHeaderFits(*dh) || !DibHeaderFits(*sh) ||
        (dh->biBitCount != 24 && dh->biBitCount != 64) || sh->biBitCount != dh->biBitCount || !std::isfinite(angle))
        return 0;
    const bool deep = dh->biBitCount == 64;
    const int bytes = deep ? 8 : 3;
    const int Wd = HeaderWidth(*dh), Hd = HeaderHeight(*dh);
    const int Ws = HeaderWidth(*sh), Hs = HeaderHeight(*sh);
    const int wd = static_cast<int>(Wd * 0.5), hd = static_cast<int>(Hd * 0.5);
    const int ws = static_cast<int>(Ws * 0.5), hs = static_cast<int>(Hs * 0.5);
    const std::size_t sourceStride = static_cast<std::size_t>(DibStride(Ws, sh->biBitCount));
    const double turn = angle * kRadiansPerDegree;
    BYTE fill[8];
    if (deep) {
        StoreDeepChannel(fill, GetRValue(background) * 256u);
        StoreDeepChannel(fill + 2, GetGValue(background) * 256u);
        StoreDeepChannel(fill + 4, GetBValue(background) * 256u);
        StoreDeepChannel(fill + 6, 65535); // opaque, as 24-bit pictures become when made deep
    } else {
        fill[0] = GetBValue(background);
        fill[1] = GetGValue(background);
        fill[2] = GetRValue(background);
    }
    for (int y = -hd; y < Hd - hd; ++y) {
        BYTE* d = StoredRow(*dh, destinationBits, y + hd);
        for (int x = -wd; x < Wd - wd; ++x, d += bytes) {
            const double rho = std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y);
            const double theta = std::atan2(static_cast<double>(y), static_cast<double>(x)) + turn;
            const double sx = rho * std::cos(theta) + ws + 0.5;
            const double sy = rho * std::sin(theta) + hs + 0.5;
            if (sx < 0 || sx >= Ws || sy < 0 || sy >= Hs)
                std::memcpy(d, fill, static_cast<std::size_t>(bytes));
            else if (!smooth)
                std::memcpy(d, sourceBits + sourceStride * static_cast<int>(sy) + bytes * static_cast<int>(sx),
                            static_cast<std::size_t>(bytes));
            else if (deep)
                SampleBilinear64(sourceBits, sourceStride, d, Ws, Hs, sx, sy);
            else
                SampleBilinear24(sourceBits, sourceStride, d, Ws, Hs, sx, sy);
        }
        if (progress && !progress(context, y + hd, Hd))
            return 0;
    }
    return 1;
}

Dib* RotateDibByAngle(const Dib* dib, double angle, bool smooth, COLORREF background, ProgressCallback progress,
                      void* context)
{
    if (!Usable(dib) || !std::isfinite(angle))
        return nullptr;
    if (angle >= 360 || angle <= -360)
        angle = std::fmod(angle, 360.0);
    // The box for the size: a turn by -d needs the one of d.
    double d = std::fabs(angle);
    if (d > 90 && d < 180)
        d = 180 - d;
    else if (d >= 270)
        d = 360 - d;
    const double r = d * kRadiansPerDegree;
    const double w = dib->GetWidth(), h = dib->GetHeight();
    const double newWidth = std::fabs(std::trunc(std::sin(r) * h + std::cos(r) * w));
    const double newHeight = std::fabs(std::trunc(std::sin(r) * w + std::cos(r) * h));
    if (!(newWidth >= 1 && newHeight >= 1 && newWidth < 1e9 && newHeight < 1e9))
        return nullptr;
    const LONG W = static_cast<LONG>(newWidth), H = static_cast<LONG>(newHeight);

    if (dib->header->biCompression == BI_GREY16 && dib->header->biBitCount == 16) {
        DibPtr deep(dib->ConvertGrey16To64(), &DeleteDib);
        if (!deep)
            return nullptr;
        DibPtr turned(NewLike(*deep, W, H), &DeleteDib);
        if (!turned || !RotateBitsByAngle(turned->header, turned->bits, deep->header, deep->bits, angle, smooth,
                                          background, progress, context))
            return nullptr;
        return turned->Convert64ToGrey16ByRed();
    }
    Dib* out = NewLike(*dib, W, H);
    if (!out)
        return nullptr;
    if (!RotateBitsByAngle(out->header, out->bits, dib->header, dib->bits, angle, smooth, background, progress,
                           context)) {
        DeleteDib(out);
        return nullptr;
    }
    return out;
}

// ---- Filtered resize -------------------------------------------------------------------------

int ResampleBits(const BITMAPINFOHEADER* sh, const BYTE* sourceBits, BITMAPINFOHEADER* dh, BYTE* destinationBits,
                 int filterType, ProgressCallback progress, void* context)
{
    if (!sh || !dh)
        return 0;
    if (sh->biCompression != BI_RGB && sh->biCompression != BI_GREY16 && sh->biCompression != BI_DEEP_RGB)
        return 0;
    ReconstructionFilter filter;
    double support;
    if (!GetReconstructionFilter(filterType, &filter, &support))
        return 0;
    if (dh->biBitCount == 8) {
        auto* colors = reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(dh) + dh->biSize);
        const DWORD n = GetDibColorCount(dh);
        for (DWORD i = 0; i < n; ++i)
            colors[i] = {static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    }
    // A destination narrower or lower than the support has too few samples for the wider
    // filters' lobes: the box filter stands in.
    if (HeaderWidth(*dh) < support || HeaderHeight(*dh) < support) {
        filter = BoxFilter;
        support = 0.5;
    }
    const int grey = dh->biBitCount == 8 || dh->biBitCount == 16 ? 1 : 0;
    return FilteredResizeDib(sh, sourceBits, grey, dh, destinationBits, filter, support, progress, context);
}

int ResampleDib(const Dib* dib, Dib** out, int width, int height, int filterType, ProgressCallback progress,
                void* context)
{
    if (out)
        *out = nullptr;
    ReconstructionFilter filter;
    double support;
    if (!out || !Usable(dib) || width <= 0 || height <= 0 || !GetReconstructionFilter(filterType, &filter, &support))
        return kResampleFailed;
    const BITMAPINFOHEADER& h = *dib->header;
    WORD depth = 24;
    bool grey16 = false;
    if (h.biBitCount == 64) {
        depth = 64;
    } else if (h.biCompression == BI_GREY16) {
        depth = 16;
        grey16 = true;
    } else if (h.biBitCount <= 8 && dib->IsGrey()) {
        depth = 8;
    }
    if (BlockBytes(width, height, depth) >= kMaxGeometryBytes)
        return kResampleTooLarge;
    Dib* made = NewDib(width, height, depth, depth == 8 ? 256 : 0, nullptr, nullptr, grey16);
    if (!made)
        return kResampleTooLarge;
    if (ResampleBits(dib->header, dib->bits, made->header, made->bits, filterType, progress, context) != 1) {
        DeleteDib(made);
        return kResampleFailed;
    }
    *out = made;
    return kResampleDone;
}

Dib* ResampleDibOrNull(const Dib* dib, int width, int height, int filterType, ProgressCallback progress, void* context)
{
    Dib* out = nullptr;
    return ResampleDib(dib, &out, width, height, filterType, progress, context) == kResampleDone ? out : nullptr;
}
