#include "imaging/Convert.h"

#include "imaging/Quantize.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

// ---- Cost table ------------------------------------------------------------------------------

namespace {

const PixelFormat kCodes[10] = {37, 40, 48, 65, 68, 72, 80, 129, 132, 136};

// Cost, and 10 added for a lossy conversion.
const int kCosts[10][10] = {
    {0, 1, 2, 19, 17, 15, 16, 18, 14, 13},   {12, 0, 1, 19, 17, 15, 16, 18, 14, 13},
    {12, 11, 0, 19, 17, 16, 15, 18, 14, 13}, {7, 8, 9, 0, 2, 4, 6, 1, 3, 5},
    {5, 6, 7, 19, 0, 2, 4, 18, 1, 3},        {15, 3, 4, 19, 17, 0, 2, 18, 16, 1},
    {15, 14, 1, 19, 17, 12, 0, 18, 16, 13},  {15, 3, 4, 19, 18, 16, 17, 0, 1, 2},
    {14, 2, 3, 19, 17, 15, 16, 18, 0, 1},    {13, 1, 2, 19, 17, 14, 15, 18, 16, 0},
};

int CodeIndex(PixelFormat code)
{
    for (int i = 0; i < 10; ++i)
        if (kCodes[i] == code)
            return i;
    return -1;
}

} // namespace

int PixelFormatConversionCost(PixelFormat from, PixelFormat to, bool* lossy)
{
    const int f = CodeIndex(from), t = CodeIndex(to);
    if (lossy)
        *lossy = false;
    if (f < 0 || t < 0)
        return -1;
    if (lossy)
        *lossy = kCosts[f][t] >= 10;
    return kCosts[f][t] % 10;
}

PixelFormat ChooseNearestPixelFormat(PixelFormat from, const PixelFormat* candidates, int count)
{
    PixelFormat chosen = -1;
    int best = 0;
    for (int i = count - 1; i >= 0; --i) {
        const int cost = PixelFormatConversionCost(from, candidates[i], nullptr);
        if (cost >= 0 && (chosen == -1 || cost < best)) {
            chosen = candidates[i];
            best = cost;
        }
    }
    return chosen;
}

// ---- Row converters --------------------------------------------------------------------------

void RowRgbxToRgb(const BYTE* s, BYTE* d, int pixels)
{
    for (int i = 0; i < pixels; ++i, s += 4, d += 3) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
    }
}

void RowBgraOverColor(const BYTE* s, BYTE* d, int pixels, COLORREF background)
{
    const unsigned under[3] = {GetBValue(background), GetGValue(background), GetRValue(background)};
    for (int i = 0; i < pixels; ++i, s += 4, d += 3) {
        const unsigned alpha = s[3];
        for (int c = 0; c < 3; ++c)
            d[c] = static_cast<BYTE>((s[c] * alpha + under[c] * (255 - alpha) + 127) / 255);
    }
}

void Row555ToRgb(const BYTE* s, BYTE* d, int pixels)
{
    for (int i = 0; i < pixels; ++i, s += 2, d += 3) {
        const unsigned v = s[0] | (s[1] << 8);
        d[0] = static_cast<BYTE>((v << 3) & 255);
        d[1] = static_cast<BYTE>((v >> 2) & 248);
        d[2] = static_cast<BYTE>((v >> 7) & 248);
    }
}

void Row1To8(const BYTE* s, BYTE* d, int pixels, BYTE zero, BYTE one)
{
    for (int i = pixels - 1; i >= 0; --i)
        d[i] = ((s[i >> 3] >> (7 - (i & 7))) & 1) ? one : zero;
}

void Row4To8(const BYTE* s, BYTE* d, int pixels)
{
    for (int i = pixels - 1; i >= 0; --i)
        d[i] = (i & 1) ? (s[i >> 1] & 15) : (s[i >> 1] >> 4);
}

void Row8To1(const BYTE* s, BYTE* d, int pixels)
{
    for (int i = 0; i < pixels; i += 8) {
        BYTE v = 0;
        for (int j = 0; j < 8 && i + j < pixels; ++j)
            v |= static_cast<BYTE>((s[i + j] & 1) << (7 - j));
        d[i >> 3] = v;
    }
}

void Row8To4(const BYTE* s, BYTE* d, int pixels)
{
    for (int i = 0; i < pixels; i += 2)
        d[i >> 1] = static_cast<BYTE>((s[i] << 4) | (i + 1 < pixels ? (s[i + 1] & 15) : 0));
}

namespace {

void IndexToRgb(unsigned index, BYTE* d, const RGBQUAD* colors)
{
    d[0] = colors[index].rgbBlue;
    d[1] = colors[index].rgbGreen;
    d[2] = colors[index].rgbRed;
}

} // namespace

void Row1ToRgb(const BYTE* s, BYTE* d, int pixels, const RGBQUAD* colors)
{
    for (int i = 0; i < pixels; ++i)
        IndexToRgb((s[i >> 3] >> (7 - (i & 7))) & 1, d + 3 * i, colors);
}

void Row4ToRgb(const BYTE* s, BYTE* d, int pixels, const RGBQUAD* colors)
{
    for (int i = 0; i < pixels; ++i)
        IndexToRgb((i & 1) ? (s[i >> 1] & 15) : (s[i >> 1] >> 4), d + 3 * i, colors);
}

void Row8ToRgb(const BYTE* s, BYTE* d, int pixels, const RGBQUAD* colors)
{
    for (int i = 0; i < pixels; ++i)
        IndexToRgb(s[i], d + 3 * i, colors);
}

// ---- CMYK ------------------------------------------------------------------------------------

CmykConverter::CmykConverter()
{
    std::memset(table_, 0, 256);
    for (int v = 0; v < 256; ++v)
        table_[256 + v] = static_cast<BYTE>(v);
}

void CmykConverter::ConvertRow(const BYTE* source, BYTE* destination, int pixels, bool inverted, bool planar) const
{
    for (int i = 0; i < pixels; ++i, destination += 3) {
        int v[4];
        for (int c = 0; c < 4; ++c) {
            const BYTE raw = planar ? source[static_cast<std::size_t>(c) * pixels + i] : source[4 * i + c];
            v[c] = inverted ? 255 - raw : raw;
        }
        const int k = v[3];
        auto channel = [&](int x) { return static_cast<BYTE>(255 - table_[(255 - k) * x / 255 + k + 255]); };
        destination[2] = channel(v[0]);
        destination[1] = channel(v[1]);
        destination[0] = channel(v[2]);
    }
}

// ---- Engine ----------------------------------------------------------------------------------

namespace {

// Reports rows as (context, offset + row, total); false when cancelled.
struct RowProgress {
    ProgressCallback callback;
    void* context;
    int offset;
    int total;
    bool Done(LONG row) const { return !callback || callback(context, offset + row, total) != 0; }
};

class Engine {
public:
    Engine(PixelFormat code, const BITMAPINFOHEADER* h, const BYTE* bits) : code_(code), header_(h), bits_(bits)
    {
        width_ = HeaderWidth(*h);
        height_ = HeaderHeight(*h);
        stride_ = static_cast<std::size_t>(DibStride(width_, h->biBitCount));
        // A full table, so that no index reads past a short one.
        if (h->biBitCount <= 8)
            std::memcpy(table_, reinterpret_cast<const BYTE*>(h) + h->biSize, 4 * std::size_t{GetDibColorCount(h)});
    }

    ~Engine()
    {
        delete[] reinterpret_cast<BYTE*>(outHeader_);
        delete[] outBits_;
    }

    // Makes the output blocks: bit count, colour entries (biClrUsed and biClrImportant).
    bool Begin(WORD bitCount, DWORD colors)
    {
        outHeader_ = reinterpret_cast<BITMAPINFOHEADER*>(new (std::nothrow) BYTE[40 + 4 * std::size_t{colors}]());
        outStride_ = static_cast<std::size_t>(DibStride(width_, bitCount));
        outBits_ = new (std::nothrow) BYTE[std::max<std::size_t>(1, outStride_ * height_)]();
        if (!outHeader_ || !outBits_)
            return false;
        *outHeader_ = {40, width_, height_, 1, bitCount, BI_RGB, 0, 0, 0, colors, colors};
        return true;
    }

    RGBQUAD* OutTable() { return reinterpret_cast<RGBQUAD*>(outHeader_ + 1); }
    const RGBQUAD* SourceTable() const { return table_; }
    DWORD SourceColorCount() const { return GetDibColorCount(header_); }
    const BYTE* SourceRow(LONG y) const { return bits_ + stride_ * y; }
    BYTE* OutRow(LONG y) { return outBits_ + outStride_ * y; }
    LONG Width() const { return width_; }
    LONG Height() const { return height_; }
    PixelFormat Code() const { return code_; }

    // The source row as blue, green, red; false for formats that have no such form here.
    bool Expand(LONG y, BYTE* rgb) const
    {
        const BYTE* s = SourceRow(y);
        switch (code_) {
        case PF_RGB555:
            Row555ToRgb(s, rgb, width_);
            return true;
        case PF_RGB24:
            std::memcpy(rgb, s, 3 * static_cast<std::size_t>(width_));
            return true;
        case PF_GREY1:
        case PF_PALETTE1:
            Row1ToRgb(s, rgb, width_, table_);
            return true;
        case PF_GREY4:
        case PF_PALETTE4:
            Row4ToRgb(s, rgb, width_, table_);
            return true;
        case PF_GREY8:
        case PF_PALETTE8:
            Row8ToRgb(s, rgb, width_, table_);
            return true;
        default:
            return false;
        }
    }

    bool Expandable() const
    {
        return code_ == PF_RGB555 || code_ == PF_RGB24 || (code_ >= PF_GREY1 && code_ <= PF_GREY8) ||
               code_ >= PF_PALETTE1;
    }

    // Copies the source's table (entries by the rule) and rows as they are.
    bool CopyAll(WORD bitCount, RowProgress p)
    {
        const DWORD colors = SourceColorCount();
        if (!Begin(bitCount, colors))
            return false;
        std::memcpy(OutTable(), table_, 4 * std::size_t{colors});
        for (LONG y = 0; y < height_; ++y) {
            std::memcpy(OutRow(y), SourceRow(y), std::min(stride_, outStride_));
            if (!p.Done(y))
                return false;
        }
        return true;
    }

    void Release(BITMAPINFOHEADER** h, BYTE** b)
    {
        *h = outHeader_;
        *b = outBits_;
        outHeader_ = nullptr;
        outBits_ = nullptr;
    }

private:
    PixelFormat code_;
    const BITMAPINFOHEADER* header_;
    const BYTE* bits_;
    LONG width_ = 0;
    LONG height_ = 0;
    std::size_t stride_ = 0;
    RGBQUAD table_[256] = {};
    BITMAPINFOHEADER* outHeader_ = nullptr;
    BYTE* outBits_ = nullptr;
    std::size_t outStride_ = 0;
};

int Grey(int r, int g, int b)
{
    return (306 * r + 601 * g + 117 * b) >> 10;
}

bool To24(Engine& e, RowProgress p)
{
    if (!e.Expandable() || !e.Begin(24, 0))
        return false;
    for (LONG y = 0; y < e.Height(); ++y) {
        e.Expand(y, e.OutRow(y));
        if (!p.Done(y))
            return false;
    }
    return true;
}

bool To8BitGrey(Engine& e, RowProgress p)
{
    // Deep sources are not read here: they reach the engine only as 24-bit copies.
    if (!e.Expandable() || !e.Begin(8, 256))
        return false;
    for (int i = 0; i < 256; ++i)
        e.OutTable()[i] = {static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    BYTE greys[256];
    for (int i = 0; i < 256; ++i) {
        const RGBQUAD c = e.SourceTable()[i];
        greys[i] = static_cast<BYTE>(Grey(c.rgbRed, c.rgbGreen, c.rgbBlue));
    }
    std::vector<BYTE> indexes(e.Width());
    for (LONG y = 0; y < e.Height(); ++y) {
        const BYTE* s = e.SourceRow(y);
        BYTE* d = e.OutRow(y);
        if (e.Code() == PF_RGB24) {
            for (LONG x = 0; x < e.Width(); ++x)
                d[x] = static_cast<BYTE>(Grey(s[3 * x + 2], s[3 * x + 1], s[3 * x]));
        } else if (e.Code() == PF_RGB555) {
            for (LONG x = 0; x < e.Width(); ++x) {
                const unsigned v = s[2 * x] | (s[2 * x + 1] << 8);
                d[x] = static_cast<BYTE>((2448 * ((v >> 10) & 31) + 4808 * ((v >> 5) & 31) + 936 * (v & 31)) >> 10);
            }
        } else {
            if (e.Code() == PF_GREY1 || e.Code() == PF_PALETTE1)
                Row1To8(s, indexes.data(), e.Width(), 0, 1);
            else if (e.Code() == PF_GREY4 || e.Code() == PF_PALETTE4)
                Row4To8(s, indexes.data(), e.Width());
            else
                std::memcpy(indexes.data(), s, e.Width());
            for (LONG x = 0; x < e.Width(); ++x)
                d[x] = greys[indexes[x]];
        }
        if (!p.Done(y))
            return false;
    }
    return true;
}

// Maps every row (expanded to 24-bit) onto a given palette with error diffusion, then packs it.
bool MapOntoPalette(Engine& e, const RGBQUAD* palette, int count, WORD bitCount, RowProgress p)
{
    MedianCutQuantizer q;
    if (!q.Init(count, true, e.Width(), palette))
        return false;
    std::vector<BYTE> rgb(3 * static_cast<std::size_t>(e.Width()));
    std::vector<BYTE> indexes(e.Width());
    for (LONG y = 0; y < e.Height(); ++y) {
        e.Expand(y, rgb.data());
        BYTE* d = e.OutRow(y);
        q.MapRow(rgb.data(), bitCount == 8 ? d : indexes.data(), e.Width());
        if (bitCount == 4)
            Row8To4(indexes.data(), d, e.Width());
        else if (bitCount == 1)
            Row8To1(indexes.data(), d, e.Width());
        if (!p.Done(y))
            return false;
    }
    return true;
}

bool To4BitGrey(Engine& e, RowProgress p)
{
    const PixelFormat f = e.Code();
    if (f == PF_GREY1) {
        if (!e.Begin(4, 2))
            return false;
        std::memcpy(e.OutTable(), e.SourceTable(), 8);
        std::vector<BYTE> row(e.Width());
        for (LONG y = 0; y < e.Height(); ++y) {
            Row1To8(e.SourceRow(y), row.data(), e.Width(), 0, 1);
            Row8To4(row.data(), e.OutRow(y), e.Width());
            if (!p.Done(y))
                return false;
        }
        return true;
    }
    if (f == PF_GREY4)
        return e.CopyAll(4, p);
    if (!e.Expandable() || !e.Begin(4, 16))
        return false;
    for (int i = 0; i < 16; ++i)
        e.OutTable()[i] = {static_cast<BYTE>(17 * i), static_cast<BYTE>(17 * i), static_cast<BYTE>(17 * i), 0};
    RGBQUAD greys[16];
    std::memcpy(greys, e.OutTable(), sizeof greys);
    p.offset = e.Height();
    p.total = 2 * e.Height();
    return MapOntoPalette(e, greys, 16, 4, p);
}

bool ToPalette(Engine& e, WORD bitCount, const RGBQUAD* palette, int paletteCount, RowProgress p)
{
    const PixelFormat f = e.Code();
    const int n = paletteCount ? paletteCount : (bitCount == 4 ? 16 : 256);
    if (n < 1 || n > (1 << bitCount))
        return false;
    if (palette) {
        if (!e.Expandable() || !e.Begin(bitCount, static_cast<DWORD>(n)))
            return false;
        std::memcpy(e.OutTable(), palette, 4 * static_cast<std::size_t>(n));
        return MapOntoPalette(e, palette, n, bitCount, RowProgress{p.callback, p.context, e.Height(), 2 * e.Height()});
    }
    const bool sameDepth = (bitCount == 4 && (f == PF_GREY4 || f == PF_PALETTE4)) ||
                           (bitCount == 8 && (f == PF_GREY8 || f == PF_PALETTE8));
    if (sameDepth)
        return e.CopyAll(bitCount, p);
    if (f == PF_GREY1 || f == PF_PALETTE1 || (bitCount == 8 && (f == PF_GREY4 || f == PF_PALETTE4))) {
        const DWORD colors = e.SourceColorCount();
        if (!e.Begin(bitCount, colors))
            return false;
        std::memcpy(e.OutTable(), e.SourceTable(), 4 * std::size_t{colors});
        std::vector<BYTE> row(e.Width());
        for (LONG y = 0; y < e.Height(); ++y) {
            if (f == PF_GREY1 || f == PF_PALETTE1)
                Row1To8(e.SourceRow(y), row.data(), e.Width(), 0, 1);
            else
                Row4To8(e.SourceRow(y), row.data(), e.Width());
            if (bitCount == 8)
                std::memcpy(e.OutRow(y), row.data(), e.Width());
            else
                Row8To4(row.data(), e.OutRow(y), e.Width());
            if (!p.Done(y))
                return false;
        }
        return true;
    }
    if (!(f == PF_RGB555 || f == PF_RGB24 || f == PF_GREY8 || f == PF_PALETTE8))
        return false;
    // Two passes: the histogram, then the mapping onto the colours the median cut chose.
    MedianCutQuantizer q;
    if (!q.Init(n, true, e.Width(), nullptr))
        return false;
    std::vector<BYTE> rgb(3 * static_cast<std::size_t>(e.Width()));
    const RowProgress first{p.callback, p.context, 0, 2 * e.Height()};
    for (LONG y = 0; y < e.Height(); ++y) {
        e.Expand(y, rgb.data());
        q.AddRow(rgb.data());
        if (!first.Done(y))
            return false;
    }
    q.SelectColors();
    RGBQUAD chosen[256] = {};
    const int count = q.GetPalette(chosen);
    if (!e.Begin(bitCount, static_cast<DWORD>(count)))
        return false;
    std::memcpy(e.OutTable(), chosen, 4 * static_cast<std::size_t>(count));
    std::vector<BYTE> indexes(e.Width());
    const RowProgress second{p.callback, p.context, e.Height(), 2 * e.Height()};
    for (LONG y = 0; y < e.Height(); ++y) {
        e.Expand(y, rgb.data());
        BYTE* d = e.OutRow(y);
        q.MapRow(rgb.data(), bitCount == 8 ? d : indexes.data(), e.Width());
        if (bitCount == 4)
            Row8To4(indexes.data(), d, e.Width());
        if (!second.Done(y))
            return false;
    }
    return true;
}

bool To1BitBW(Engine& e, RowProgress p)
{
    if (!e.Expandable() || !e.Begin(1, 2))
        return false;
    const RGBQUAD bw[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    std::memcpy(e.OutTable(), bw, sizeof bw);
    return MapOntoPalette(e, bw, 2, 1, RowProgress{p.callback, p.context, e.Height(), 2 * e.Height()});
}

bool To555(Engine& e, RowProgress p)
{
    if (e.Code() == PF_RGB555)
        return e.CopyAll(16, p);
    if (!e.Expandable() || !e.Begin(16, 0))
        return false;
    ColorQuantizer q;
    if (!q.Init(65536, ColorQuantizer::kOrdered555, e.Width(), 24, nullptr))
        return false;
    std::vector<BYTE> rgb(3 * static_cast<std::size_t>(e.Width()));
    for (LONG y = 0; y < e.Height(); ++y) {
        e.Expand(y, rgb.data());
        q.MapRow(rgb.data(), e.OutRow(y), y);
        if (!p.Done(y))
            return false;
    }
    return true;
}

} // namespace

int ConvertBitsToFormat(PixelFormat sourceCode, const BITMAPINFOHEADER* header, const BYTE* bits, PixelFormat target,
                        BITMAPINFOHEADER** outHeader, BYTE** outBits, ProgressCallback progress, void* context,
                        const RGBQUAD* palette, int paletteCount)
{
    if (!header || !bits || !outHeader || !outBits || !DibHeaderFits(*header))
        return 0;
    if (sourceCode == target && (header->biBitCount > 8 || !palette)) {
        *outHeader = const_cast<BITMAPINFOHEADER*>(header);
        *outBits = const_cast<BYTE*>(bits);
        return 1;
    }
    Engine e(sourceCode, header, bits);
    const RowProgress rows{progress, context, 0, e.Height()};
    bool done;
    switch (target) {
    case PF_RGB555:
        done = To555(e, rows);
        break;
    case PF_RGB24:
    case PF_RGB48:
        done = To24(e, rows);
        break;
    case PF_GREY1:
        done = To1BitBW(e, rows);
        break;
    case PF_GREY4:
        done = To4BitGrey(e, rows);
        break;
    case PF_GREY8:
        done = To8BitGrey(e, rows);
        break;
    case PF_PALETTE1:
        done = sourceCode == PF_PALETTE1 ? e.CopyAll(1, rows) : To1BitBW(e, rows);
        break;
    case PF_PALETTE4:
        done = ToPalette(e, 4, palette, paletteCount, rows);
        break;
    case PF_PALETTE8:
        done = ToPalette(e, 8, palette, paletteCount, rows);
        break;
    default:
        done = false;
        break;
    }
    if (!done)
        return 0;
    e.Release(outHeader, outBits);
    return 1;
}

namespace {

Dib* EngineToDib(const Dib* source, PixelFormat target, ProgressCallback progress, void* context,
                 const RGBQUAD* palette, int paletteCount)
{
    BITMAPINFOHEADER* h = nullptr;
    BYTE* b = nullptr;
    if (!ConvertBitsToFormat(source->GetPixelFormat(), source->header, source->bits, target, &h, &b, progress, context,
                             palette, paletteCount))
        return nullptr;
    if (h == source->header)
        return NewDib(source->header->biWidth, source->header->biHeight, source->header->biBitCount,
                      GetDibColorCount(source->header), source->GetColorTable(), source->bits);
    auto* dib = new (std::nothrow) Dib;
    if (!dib) {
        delete[] reinterpret_cast<BYTE*>(h);
        delete[] b;
        return nullptr;
    }
    dib->header = h;
    dib->bits = b;
    dib->ownsHeader = dib->ownsBits = TRUE;
    return dib;
}

} // namespace

Dib* ConvertDibToFormat(Dib* dib, PixelFormat target, ProgressCallback progress, void* context, const RGBQUAD* palette,
                        int paletteCount)
{
    if (!dib || !dib->header || !dib->bits)
        return nullptr;
    const PixelFormat from = dib->GetPixelFormat();
    if (from == target && (dib->header->biBitCount > 8 || !palette))
        return dib;
    if (from == PF_RGB48 && target == PF_GREY16)
        return dib->Convert64ToGrey16(progress, context);
    if (target == PF_RGB48 || target == PF_GREY16) {
        const bool deep = target == PF_RGB48;
        if (deep && from == PF_GREY16)
            return dib->ConvertGrey16To64(progress, context);
        if (from == PF_RGB24)
            return deep ? dib->Convert24To64(progress, context) : dib->Convert24ToGrey16(progress, context);
        Dib* rgb = EngineToDib(dib, PF_RGB24, progress, context, nullptr, 0);
        if (!rgb)
            return nullptr;
        Dib* out = deep ? rgb->Convert24To64(progress, context) : rgb->Convert24ToGrey16(progress, context);
        DeleteDib(rgb);
        return out;
    }
    if (from == PF_RGB48 || from == PF_GREY16) {
        Dib* rgb =
            from == PF_RGB48 ? dib->ConvertDeepTo24(progress, context) : dib->ConvertGrey16To24(progress, context);
        if (!rgb || target == PF_RGB24)
            return rgb;
        Dib* out = EngineToDib(rgb, target, progress, context, palette, paletteCount);
        DeleteDib(rgb);
        return out;
    }
    return EngineToDib(dib, target, progress, context, palette, paletteCount);
}

// ---- Deep conversions ------------------------------------------------------------------------

namespace {

WORD Load16(const BYTE* p)
{
    return static_cast<WORD>(p[0] | (p[1] << 8));
}

void Store16(BYTE* p, unsigned v)
{
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
}

// Makes the target and runs pixel(source pixel, target pixel) over every pixel, row by row.
template <class Pixel>
Dib* ConvertDeep(const Dib& source, PixelFormat from, WORD bitCount, bool grey16, int sourceStep, int targetStep,
                 ProgressCallback progress, void* context, Pixel pixel)
{
    if (!source.header || !source.bits || source.GetPixelFormat() != from)
        return nullptr;
    std::unique_ptr<Dib, void (*)(Dib*)> out(
        NewDib(source.GetWidth(), source.GetHeight(), bitCount, 0, nullptr, nullptr, grey16), &DeleteDib);
    if (!out)
        return nullptr;
    const LONG width = source.GetWidth();
    const LONG height = source.GetHeight();
    for (LONG y = 0; y < height; ++y) {
        const BYTE* s = source.bits + std::size_t{source.GetStride()} * y;
        BYTE* d = out->bits + std::size_t{out->GetStride()} * y;
        for (LONG x = 0; x < width; ++x, s += sourceStep, d += targetStep)
            pixel(s, d);
        if (progress && !progress(context, y, height))
            return nullptr;
    }
    return out.release();
}

} // namespace

Dib* Dib::ConvertDeepTo24(ProgressCallback progress, void* context) const
{
    return ConvertDeep(*this, PF_RGB48, 24, false, 8, 3, progress, context, [](const BYTE* s, BYTE* d) {
        d[0] = s[5];
        d[1] = s[3];
        d[2] = s[1];
    });
}

Dib* Dib::Convert24To64(ProgressCallback progress, void* context) const
{
    return ConvertDeep(*this, PF_RGB24, 64, false, 3, 8, progress, context, [](const BYTE* s, BYTE* d) {
        Store16(d, s[2] * 256u);
        Store16(d + 2, s[1] * 256u);
        Store16(d + 4, s[0] * 256u);
        Store16(d + 6, 65535);
    });
}

Dib* Dib::Convert24ToGrey16(ProgressCallback progress, void* context) const
{
    return ConvertDeep(*this, PF_RGB24, 16, true, 3, 2, progress, context, [](const BYTE* s, BYTE* d) {
        const double grey = (0.11 * s[0] + 0.59 * s[1] + 0.30 * s[2]) / 255.0 * 65535.0;
        Store16(d, static_cast<unsigned>(std::min(grey, 65535.0)));
    });
}

Dib* Dib::ConvertGrey16To24(ProgressCallback progress, void* context) const
{
    return ConvertDeep(*this, PF_GREY16, 24, false, 2, 3, progress, context,
                       [](const BYTE* s, BYTE* d) { d[0] = d[1] = d[2] = s[1]; });
}

Dib* Dib::ConvertGrey16To64(ProgressCallback progress, void* context) const
{
    return ConvertDeep(*this, PF_GREY16, 64, false, 2, 8, progress, context, [](const BYTE* s, BYTE* d) {
        const WORD g = Load16(s);
        Store16(d, g);
        Store16(d + 2, g);
        Store16(d + 4, g);
        Store16(d + 6, 65535);
    });
}

Dib* Dib::Convert64ToGrey16(ProgressCallback progress, void* context) const
{
    return ConvertDeep(*this, PF_RGB48, 16, true, 8, 2, progress, context, [](const BYTE* s, BYTE* d) {
        const double grey = 0.11 * Load16(s + 4) + 0.59 * Load16(s + 2) + 0.30 * Load16(s);
        Store16(d, static_cast<unsigned>(std::min(grey, 65535.0)));
    });
}

Dib* Dib::Convert64ToGrey16ByRed(ProgressCallback progress, void* context) const
{
    return ConvertDeep(*this, PF_RGB48, 16, true, 8, 2, progress, context,
                       [](const BYTE* s, BYTE* d) { Store16(d, Load16(s)); });
}
