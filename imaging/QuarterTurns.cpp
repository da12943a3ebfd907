// Quarter turns and mirroring: pixels move whole, without resampling, at every depth the
// library stores in rows of whole bytes per pixel, and bit by bit at 1 and 4 bits.

#include "imaging/Geometry.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct Plane {
    BYTE* bits;
    std::uint64_t stride;
    int width;
    int height;

    BYTE* Row(int y) const { return bits + stride * static_cast<std::uint64_t>(y); }
};

Plane PlaneOf(const BITMAPINFOHEADER& h, const BYTE* bits)
{
    return {const_cast<BYTE*>(bits), DibStride(h.biWidth, h.biBitCount), HeaderWidth(h), HeaderHeight(h)};
}

bool EngineDepth(WORD bitCount)
{
    switch (bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 64:
        return true;
    default:
        return false;
    }
}

// Per source row as percent: reports only when the whole percentage grows.
bool RowDone(int r, int h, ProgressCallback progress, void* context)
{
    const int after = static_cast<int>(100LL * (r + 1) / h);
    if (!progress || after <= static_cast<int>(100LL * r / h))
        return true;
    return progress(context, after, 100) != 0;
}

int Pixel1(const BYTE* row, int x)
{
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

int Pixel4(const BYTE* row, int x)
{
    return (x & 1) ? (row[x >> 1] & 15) : (row[x >> 1] >> 4);
}

void Or1(BYTE* row, int x, int v)
{
    if (v)
        row[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
}

void Or4(BYTE* row, int x, int v)
{
    row[x >> 1] |= static_cast<BYTE>((x & 1) ? v : v << 4);
}

// Where source pixel (x, y) of stored rows lands for a clockwise turn; W and H are the
// destination's size.
struct Turn {
    int angle, W, H;
    void Map(int x, int y, int* dx, int* dy) const
    {
        switch (angle) {
        case 90:
            *dx = y;
            *dy = H - 1 - x;
            break;
        case 270:
            *dx = W - 1 - y;
            *dy = x;
            break;
        default: // 180
            *dx = W - 1 - x;
            *dy = H - 1 - y;
            break;
        }
    }
};

template <int B> bool TurnBytes(const Plane& s, const Plane& d, const Turn& t, ProgressCallback progress, void* context)
{
    for (int y = 0; y < s.height; ++y) {
        const BYTE* row = s.Row(y);
        int dx, dy;
        if (t.angle == 180) {
            BYTE* out = d.Row(d.height - 1 - y) + std::size_t{B} * (d.width - 1);
            for (int x = 0; x < s.width; ++x, row += B, out -= B)
                std::memcpy(out, row, B);
        } else {
            for (int x = 0; x < s.width; ++x, row += B) {
                t.Map(x, y, &dx, &dy);
                std::memcpy(d.Row(dy) + std::size_t{B} * dx, row, B);
            }
        }
        if (!RowDone(y, s.height, progress, context))
            return false;
    }
    return true;
}

bool TurnBits(const Plane& s, const Plane& d, const Turn& t, int bitCount, ProgressCallback progress, void* context)
{
    std::memset(d.bits, 0, static_cast<std::size_t>(d.stride * d.height));
    for (int y = 0; y < s.height; ++y) {
        const BYTE* row = s.Row(y);
        for (int x = 0; x < s.width; ++x) {
            int dx, dy;
            t.Map(x, y, &dx, &dy);
            if (bitCount == 1)
                Or1(d.Row(dy), dx, Pixel1(row, x));
            else
                Or4(d.Row(dy), dx, Pixel4(row, x));
        }
        if (!RowDone(y, s.height, progress, context))
            return false;
    }
    return true;
}

// Turns at any depth of whole bytes per pixel, 32 bits included, and at 1 and 4 bits.
bool MovePixels(const Plane& s, const Plane& d, int bitCount, int angle, ProgressCallback progress, void* context)
{
    const bool swapped = angle == 90 || angle == 270;
    if (d.width != (swapped ? s.height : s.width) || d.height != (swapped ? s.width : s.height))
        return false;
    if (angle == 0) {
        std::memcpy(d.bits, s.bits, static_cast<std::size_t>(d.stride * d.height));
        return true;
    }
    const Turn t{angle, d.width, d.height};
    switch (bitCount) {
    case 1:
    case 4:
        return TurnBits(s, d, t, bitCount, progress, context);
    case 8:
        return TurnBytes<1>(s, d, t, progress, context);
    case 16:
        return TurnBytes<2>(s, d, t, progress, context);
    case 24:
        return TurnBytes<3>(s, d, t, progress, context);
    case 32:
        return TurnBytes<4>(s, d, t, progress, context);
    case 64:
        return TurnBytes<8>(s, d, t, progress, context);
    default:
        return false;
    }
}

int NormalisedQuarterTurn(int angle)
{
    const int a = static_cast<int>((static_cast<long long>(angle) + 360) % 360);
    return a == 0 || a == 90 || a == 180 || a == 270 ? a : -1;
}

bool SameDepth(const BITMAPINFOHEADER& a, const BITMAPINFOHEADER& b)
{
    return a.biBitCount == b.biBitCount;
}

} // namespace

int RotateQuarterTurnsBits(const BITMAPINFOHEADER* sh, const BYTE* sourceBits, const BITMAPINFOHEADER* dh,
                           BYTE* destinationBits, int angle, ProgressCallback progress, void* context)
{
    if (!sh || !sourceBits || !dh || !destinationBits || !DibHeaderFits(*sh) || !DibHeaderFits(*dh) ||
        !EngineDepth(sh->biBitCount) || !SameDepth(*sh, *dh))
        return 0;
    const int a = NormalisedQuarterTurn(angle);
    if (a < 0)
        return 0;
    return MovePixels(PlaneOf(*sh, sourceBits), PlaneOf(*dh, destinationBits), sh->biBitCount, a, progress, context)
               ? 1
               : 0;
}

int FlipBits(const BITMAPINFOHEADER* sh, const BYTE* sourceBits, const BITMAPINFOHEADER* dh, BYTE* destinationBits,
             bool horizontal, bool vertical, ProgressCallback progress, void* context)
{
    if (!sh || !sourceBits || !dh || !destinationBits || !DibHeaderFits(*sh) || !DibHeaderFits(*dh) ||
        !EngineDepth(sh->biBitCount) || !SameDepth(*sh, *dh) || HeaderWidth(*sh) != HeaderWidth(*dh) ||
        HeaderHeight(*sh) != HeaderHeight(*dh))
        return 0;
    const Plane s = PlaneOf(*sh, sourceBits);
    const Plane d = PlaneOf(*dh, destinationBits);
    const int bitCount = sh->biBitCount;
    const int bytes = bitCount / 8;
    for (int y = 0; y < d.height; ++y) {
        const BYTE* from = s.Row(vertical ? d.height - 1 - y : y);
        BYTE* to = d.Row(y);
        if (!horizontal) {
            std::memcpy(to, from, static_cast<std::size_t>(d.stride));
        } else if (bitCount == 1 || bitCount == 4) {
            std::memset(to, 0, static_cast<std::size_t>(d.stride));
            for (int x = 0; x < d.width; ++x) {
                if (bitCount == 1)
                    Or1(to, d.width - 1 - x, Pixel1(from, x));
                else
                    Or4(to, d.width - 1 - x, Pixel4(from, x));
            }
        } else {
            BYTE* out = to + std::size_t(bytes) * (d.width - 1);
            for (int x = 0; x < d.width; ++x, from += bytes, out -= bytes)
                std::memcpy(out, from, static_cast<std::size_t>(bytes));
        }
        if (!RowDone(y, d.height, progress, context))
            return 0;
    }
    return 1;
}

namespace {

Dib* NewTurnedLike(const Dib& source, LONG width, LONG height)
{
    const BITMAPINFOHEADER& h = *source.header;
    if (DibStride(width, h.biBitCount) * static_cast<std::uint64_t>(height) >= kMaxGeometryBytes)
        return nullptr;
    const DWORD colors = h.biBitCount <= 8 ? GetDibColorCount(&h) : 0;
    return NewDib(width, height, h.biBitCount, colors, source.GetColorTable(), nullptr, h.biCompression == BI_GREY16);
}

} // namespace

Dib* RotateDibQuarterTurns(const Dib* dib, int angle, ProgressCallback progress, void* context)
{
    if (!dib || !dib->header || !dib->bits)
        return nullptr;
    const int a = NormalisedQuarterTurn(angle);
    if (a < 0)
        return nullptr;
    const bool swapped = a == 90 || a == 270;
    Dib* out =
        NewTurnedLike(*dib, swapped ? dib->GetHeight() : dib->GetWidth(), swapped ? dib->GetWidth() : dib->GetHeight());
    if (!out)
        return nullptr;
    if (!RotateQuarterTurnsBits(dib->header, dib->bits, out->header, out->bits, a, progress, context)) {
        DeleteDib(out);
        return nullptr;
    }
    return out;
}

Dib* FlipDib(const Dib* dib, bool horizontal, bool vertical, ProgressCallback progress, void* context)
{
    if (!dib || !dib->header || !dib->bits)
        return nullptr;
    Dib* out = NewTurnedLike(*dib, dib->GetWidth(), dib->GetHeight());
    if (!out)
        return nullptr;
    if (!FlipBits(dib->header, dib->bits, out->header, out->bits, horizontal, vertical, progress, context)) {
        DeleteDib(out);
        return nullptr;
    }
    return out;
}

HBITMAP RotateDibSection(HBITMAP section, HPALETTE palette, int angle)
{
    if (angle == -90)
        angle = 270;
    if (angle != 90 && angle != 180 && angle != 270)
        return nullptr;
    DIBSECTION ds;
    if (!section || !GetDibSection(section, &ds) || !DibHeaderFits(ds.dsBmih) || !ds.dsBits)
        return nullptr;
    const int bitCount = ds.dsBmih.biBitCount;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return nullptr;
    BITMAPINFOHEADER h = ds.dsBmih;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biCompression = BI_RGB;
    h.biSizeImage = 0;
    if (angle != 180) {
        h.biWidth = ds.dsBmih.biHeight;
        h.biHeight = ds.dsBmih.biWidth;
    }
    if (DibStride(h.biWidth, h.biBitCount) * static_cast<std::uint64_t>(HeaderHeight(h)) >= kMaxGeometryBytes)
        return nullptr;
    // The section keeps its own colours unless the caller's palette is to give them.
    RGBQUAD colors[256] = {};
    if (bitCount <= 8) {
        const UINT n = ds.dsBmih.biClrUsed ? std::min<UINT>(ds.dsBmih.biClrUsed, 256) : (1u << bitCount);
        if (palette) {
            std::vector<PALETTEENTRY> entries(n);
            const UINT got = GetPaletteEntries(palette, 0, n, entries.data());
            for (UINT i = 0; i < got; ++i)
                colors[i] = {entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
        } else {
            GetDIBColorTable(section, 0, n, colors);
        }
    }
    void* bits = nullptr;
    HBITMAP out = CreateDIBSection(&h, bitCount <= 8 ? colors : nullptr, &bits);
    if (!out || !bits) {
        if (out)
            DeleteObject(out);
        return nullptr;
    }
    BITMAPINFOHEADER sh = ds.dsBmih;
    if (!MovePixels(PlaneOf(sh, static_cast<const BYTE*>(ds.dsBits)), PlaneOf(h, static_cast<BYTE*>(bits)), bitCount,
                    angle, nullptr, nullptr)) {
        DeleteObject(out);
        return nullptr;
    }
    return out;
}
