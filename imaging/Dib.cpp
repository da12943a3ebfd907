#include "imaging/Dib.h"

#include "imaging/Convert.h"
#include "imaging/ZoomRender.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr DWORD kHeaderBytes = sizeof(BITMAPINFOHEADER);

BYTE* NewBlock(std::uint64_t size, bool zero)
{
    if (size > kMaxDibImageBytes + 64 * 1024)
        return nullptr;
    const std::size_t n = static_cast<std::size_t>(size ? size : 1);
    return zero ? new (std::nothrow) BYTE[n]() : new (std::nothrow) BYTE[n];
}

void DeleteHeader(BITMAPINFOHEADER* header)
{
    delete[] reinterpret_cast<BYTE*>(header);
}

// A zeroed header block of 40 bytes and colorCount entries.
BITMAPINFOHEADER* NewHeader(DWORD colorCount)
{
    BYTE* block = NewBlock(kHeaderBytes + std::uint64_t{4} * colorCount, true);
    if (!block)
        return nullptr;
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(block);
    header->biSize = kHeaderBytes;
    header->biPlanes = 1;
    return header;
}

bool KnownBitCount(WORD bitCount)
{
    switch (bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
    case 48:
    case 64:
        return true;
    default:
        return false;
    }
}

std::uint64_t ImageBytes(const BITMAPINFOHEADER& h)
{
    return DibStride(h.biWidth, h.biBitCount) * static_cast<std::uint64_t>(HeaderHeight(h));
}

const RGBQUAD* ColorsOf(const BITMAPINFOHEADER* h)
{
    return reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(h) + h->biSize);
}

std::uint32_t Load32(const BYTE* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

} // namespace

LONG HeaderWidth(const BITMAPINFOHEADER& h)
{
    return h.biWidth == INT_MIN ? 0 : (h.biWidth < 0 ? -h.biWidth : h.biWidth);
}

LONG HeaderHeight(const BITMAPINFOHEADER& h)
{
    return h.biHeight == INT_MIN ? 0 : (h.biHeight < 0 ? -h.biHeight : h.biHeight);
}

bool DibHeaderFits(const BITMAPINFOHEADER& h)
{
    return h.biSize >= kHeaderBytes && h.biPlanes == 1 && HeaderWidth(h) > 0 && HeaderHeight(h) > 0 &&
           KnownBitCount(h.biBitCount) && ImageBytes(h) <= kMaxDibImageBytes;
}

DWORD GetDibColorCount(const BITMAPINFOHEADER* h)
{
    if (!h)
        return 0;
    if (h->biClrUsed != 0)
        return std::min<DWORD>(h->biClrUsed, 256);
    return h->biBitCount <= 8 ? (1u << h->biBitCount) : 0;
}

DWORD GetImageColorCount(const Dib* dib)
{
    return dib ? GetDibColorCount(dib->header) : 0;
}

PixelFormat GetHeaderPixelFormat(const BITMAPINFOHEADER* h)
{
    if (!h)
        return PF_NONE;
    if (h->biCompression == BI_GREY16)
        return PF_GREY16;
    switch (h->biBitCount) {
    case 1:
    case 4:
    case 8: {
        const RGBQUAD* colors = ColorsOf(h);
        const DWORD count = GetDibColorCount(h);
        for (DWORD i = 0; i < count; ++i) {
            if (colors[i].rgbBlue != colors[i].rgbGreen || colors[i].rgbGreen != colors[i].rgbRed)
                return 128 + h->biBitCount;
        }
        return 64 + h->biBitCount;
    }
    case 16:
        return PF_RGB555;
    case 24:
        return PF_RGB24;
    case 64:
        return PF_RGB48;
    default:
        return PF_NONE;
    }
}

// ---- Record ----------------------------------------------------------------------------------

bool Dib::Create(LONG width, LONG height, WORD bitCount, DWORD colorCount, const RGBQUAD* colors, const void* pixels,
                 bool grey16)
{
    BITMAPINFOHEADER probe{kHeaderBytes, width, height, 1, bitCount, 0, 0, 0, 0, 0, 0};
    if (!DibHeaderFits(probe) || colorCount > 256)
        return false;
    // biClrUsed stays 0, so readers take the full table of 2^bit count entries: it is always
    // there, zero past the colours given.
    const DWORD entries = bitCount <= 8 ? std::max<DWORD>(colorCount, 1u << bitCount) : colorCount;
    BITMAPINFOHEADER* h = NewHeader(entries);
    if (!h)
        return false;
    h->biWidth = width;
    h->biHeight = height;
    h->biBitCount = bitCount;
    h->biCompression =
        grey16 ? DWORD{BI_GREY16} : (bitCount == 48 || bitCount == 64 ? DWORD{BI_DEEP_RGB} : DWORD{BI_RGB});
    const std::uint64_t size = ImageBytes(*h);
    BYTE* block = NewBlock(size, pixels == nullptr);
    if (!block) {
        DeleteHeader(h);
        return false;
    }
    if (colors && colorCount)
        std::memcpy(h + 1, colors, std::size_t{4} * colorCount);
    if (pixels)
        std::memcpy(block, pixels, static_cast<std::size_t>(size));
    header = h;
    bits = block;
    ownsBits = TRUE;
    ownsHeader = TRUE;
    return true;
}

Dib* NewDib(LONG width, LONG height, WORD bitCount, DWORD colorCount, const RGBQUAD* colors, const void* pixels,
            bool grey16)
{
    auto* dib = new (std::nothrow) Dib;
    if (dib && !dib->Create(width, height, bitCount, colorCount, colors, pixels, grey16)) {
        delete dib;
        return nullptr;
    }
    return dib;
}

void DeleteDib(Dib* dib)
{
    if (dib) {
        dib->Free();
        delete dib;
    }
}

void Dib::Free()
{
    if (globalBlock) {
        GlobalUnlock(globalBlock);
        GlobalFree(globalBlock);
        globalBlock = nullptr;
        return;
    }
    if (ownsHeader && header) {
        DeleteHeader(header);
        header = nullptr;
    }
    if (ownsBits) {
        if (section) {
            DeleteObject(section);
            section = nullptr;
        } else if (bits) {
            delete[] bits;
            bits = nullptr;
        }
    }
}

bool Dib::Assign(const Dib& other)
{
    if (&other == this)
        return true;
    if (!other.header)
        return false;
    const BITMAPINFOHEADER& o = *other.header;
    const DWORD colorCount = GetDibColorCount(&o);
    BITMAPINFOHEADER probe{kHeaderBytes, o.biWidth, o.biHeight, 1, o.biBitCount, 0, 0, 0, 0, 0, 0};
    if (!DibHeaderFits(probe))
        return false;
    // The copy's biClrUsed is 0, so its readers take 2^bit count entries: the table is padded
    // to that length as Create pads it, or a source with a short table would be read past.
    const DWORD entries = o.biBitCount <= 8 ? std::max<DWORD>(colorCount, 1u << o.biBitCount) : colorCount;
    BITMAPINFOHEADER* h = NewHeader(entries);
    if (!h)
        return false;
    h->biWidth = HeaderWidth(o);
    h->biHeight = HeaderHeight(o);
    h->biBitCount = o.biBitCount;
    h->biCompression = o.biCompression;
    const std::uint64_t size = ImageBytes(*h);
    BYTE* block = NewBlock(size, other.bits == nullptr);
    if (!block) {
        DeleteHeader(h);
        return false;
    }
    if (colorCount)
        std::memcpy(h + 1, ColorsOf(&o), std::size_t{4} * colorCount);
    if (other.bits)
        std::memcpy(block, other.bits, static_cast<std::size_t>(size));
    header = h;
    bits = block;
    ownsBits = TRUE;
    ownsHeader = TRUE;
    return true;
}

DWORD Dib::GetStride() const
{
    return header ? static_cast<DWORD>(DibStride(header->biWidth, header->biBitCount)) : 0;
}

std::size_t Dib::GetImageSize() const
{
    return header ? static_cast<std::size_t>(ImageBytes(*header)) : 0;
}

RGBQUAD* Dib::GetColorTable() const
{
    if (!header || (header->biClrUsed == 0 && header->biBitCount > 8))
        return nullptr;
    return const_cast<RGBQUAD*>(ColorsOf(header));
}

bool Dib::IsDeep() const
{
    const PixelFormat f = GetPixelFormat();
    return f == PF_RGB48 || f == PF_GREY16;
}

bool Dib::IsGrey() const
{
    if (!header)
        return false;
    if (header->biCompression == BI_GREY16)
        return true;
    if (header->biBitCount > 8)
        return false;
    const RGBQUAD* colors = ColorsOf(header);
    for (DWORD i = GetDibColorCount(header); i-- > 0;) {
        if (colors[i].rgbBlue != colors[i].rgbGreen || colors[i].rgbGreen != colors[i].rgbRed)
            return false;
    }
    return true;
}

DWORD Dib::GetPixel(LONG x, LONG y) const
{
    if (!header || !bits || x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight())
        return 0;
    const BYTE* row = Row(y);
    auto indexed = [&](DWORD index) -> DWORD {
        if (index >= GetDibColorCount(header))
            return 0;
        const RGBQUAD c = ColorsOf(header)[index];
        return c.rgbBlue | (c.rgbGreen << 8) | (DWORD{c.rgbRed} << 16);
    };
    switch (GetPixelFormat()) {
    case PF_GREY1:
    case PF_PALETTE1:
        return indexed((row[x >> 3] >> (7 - (x & 7))) & 1);
    case PF_GREY4:
    case PF_PALETTE4:
        return indexed((x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4));
    case PF_GREY8:
    case PF_PALETTE8:
        return indexed(row[x]);
    case PF_RGB555: {
        const WORD v = static_cast<WORD>(row[2 * x] | (row[2 * x + 1] << 8));
        return ((v << 3) & 248) | (((v >> 2) & 248) << 8) | (DWORD((v >> 7) & 248) << 16);
    }
    case PF_RGB24:
        return row[3 * x] | (row[3 * x + 1] << 8) | (DWORD{row[3 * x + 2]} << 16);
    default:
        return 0;
    }
}

void Dib::SetPixel24(LONG x, LONG y, int color)
{
    if (!header || !bits || header->biBitCount != 24 || x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight())
        return;
    BYTE* p = Row(y) + 3 * static_cast<std::size_t>(x);
    p[0] = static_cast<BYTE>(color);
    p[1] = static_cast<BYTE>(color >> 8);
    p[2] = static_cast<BYTE>(color >> 16);
}

// ---- Packed blocks and sections --------------------------------------------------------------

bool Dib::FromGlobal(HGLOBAL block)
{
    auto* base = static_cast<BYTE*>(GlobalLock(block));
    const std::uint64_t size = GlobalSize(block);
    if (!base || size < kHeaderBytes) {
        GlobalUnlock(block);
        return false;
    }
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(base);
    std::uint64_t tableBytes;
    if (h->biBitCount == 48 || h->biBitCount == 64)
        tableBytes = std::uint64_t{8} * std::min<DWORD>(h->biClrUsed, 256);
    else
        tableBytes = std::uint64_t{4} * GetDibColorCount(h);
    // The block may come from anywhere: its header, table and rows must all be inside it.
    if (!DibHeaderFits(*h) || h->biSize > size || h->biSize + tableBytes + ImageBytes(*h) > size) {
        GlobalUnlock(block);
        return false;
    }
    Clear();
    globalBlock = block;
    header = h;
    bits = base + h->biSize + tableBytes;
    return true;
}

bool Dib::FromBitmapShared(HBITMAP bitmap, bool takeOwnership)
{
    DIBSECTION ds;
    if (!GetDibSection(bitmap, &ds) || !DibHeaderFits(ds.dsBmih))
        return false;
    const DWORD entries = ds.dsBmih.biBitCount <= 8 ? (1u << ds.dsBmih.biBitCount) : 0;
    BITMAPINFOHEADER* h = NewHeader(entries);
    if (!h)
        return false;
    *h = ds.dsBmih;
    h->biSize = kHeaderBytes;
    if (entries)
        GetDIBColorTable(bitmap, 0, entries, reinterpret_cast<RGBQUAD*>(h + 1));
    Clear();
    header = h;
    bits = static_cast<BYTE*>(ds.dsBits);
    section = bitmap;
    ownsHeader = TRUE;
    ownsBits = takeOwnership ? TRUE : FALSE;
    return true;
}

bool Dib::FromBitmap(HBITMAP bitmap)
{
    DIBSECTION ds;
    if (!GetDibSection(bitmap, &ds) || !DibHeaderFits(ds.dsBmih))
        return false;
    const DWORD entries = ds.dsBmih.biBitCount <= 8 ? (1u << ds.dsBmih.biBitCount) : 0;
    BITMAPINFOHEADER* h = NewHeader(entries);
    if (!h)
        return false;
    *h = ds.dsBmih;
    h->biSize = kHeaderBytes;
    if (entries)
        GetDIBColorTable(bitmap, 0, entries, reinterpret_cast<RGBQUAD*>(h + 1));
    const std::uint64_t size = ImageBytes(*h);
    BYTE* block = NewBlock(size, false);
    if (!block) {
        DeleteHeader(h);
        return false;
    }
    if (h->biBitCount == 16 && h->biCompression == BI_BITFIELDS) {
        ConvertBitFields16To555(ds.dsBitfields, ds.dsBits, block, h->biWidth, HeaderHeight(*h), 16);
        h->biCompression = BI_RGB;
    } else {
        std::memcpy(block, ds.dsBits, static_cast<std::size_t>(size));
    }
    Clear();
    header = h;
    bits = block;
    ownsHeader = TRUE;
    ownsBits = TRUE;
    return true;
}

HBITMAP Dib::CreateDibSection() const
{
    if (!header || !bits || !DibHeaderFits(*header))
        return nullptr;
    BITMAPINFOHEADER h = *header;
    h.biSize = kHeaderBytes;
    void* target = nullptr;
    HBITMAP out = CreateDIBSection(&h, ColorsOf(header), &target);
    if (out)
        std::memcpy(target, bits, GetImageSize());
    return out;
}

HGLOBAL Dib::CopyToGlobal() const
{
    if (!header || !bits)
        return nullptr;
    const std::size_t table = std::size_t{4} * GetDibColorCount(header);
    const std::size_t image = GetImageSize();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, kHeaderBytes + table + image);
    auto* p = static_cast<BYTE*>(GlobalLock(block));
    if (!p)
        return GlobalFree(block);
    BITMAPINFOHEADER h = *header;
    h.biSize = kHeaderBytes;
    std::memcpy(p, &h, kHeaderBytes);
    std::memcpy(p + kHeaderBytes, ColorsOf(header), table);
    std::memcpy(p + kHeaderBytes + table, bits, image);
    GlobalUnlock(block);
    return block;
}

HGLOBAL CopyDibSectionToGlobal(HBITMAP bitmap)
{
    DIBSECTION ds;
    if (!GetDibSection(bitmap, &ds) || !DibHeaderFits(ds.dsBmih))
        return nullptr;
    BITMAPINFOHEADER h = ds.dsBmih;
    h.biSize = kHeaderBytes;
    h.biCompression = BI_RGB;
    const DWORD entries = GetDibColorCount(&h);
    const std::size_t image = static_cast<std::size_t>(ImageBytes(h));
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kHeaderBytes + std::size_t{4} * entries + image);
    auto* p = static_cast<BYTE*>(GlobalLock(block));
    if (!p)
        return GlobalFree(block);
    std::memcpy(p, &h, kHeaderBytes);
    GetDIBColorTable(bitmap, 0, entries, reinterpret_cast<RGBQUAD*>(p + kHeaderBytes));
    std::memcpy(p + kHeaderBytes + std::size_t{4} * entries, ds.dsBits, image);
    GlobalUnlock(block);
    return block;
}

void ConvertBitFields16To555(const DWORD masks[3], const void* source, void* destination, LONG width, LONG height,
                             WORD bitCount)
{
    if (bitCount != 16 || !masks || !source || !destination || width <= 0 || height <= 0)
        return;
    int low[3] = {0, 0, 0};
    int count[3] = {0, 0, 0};
    for (int c = 0; c < 3; ++c) {
        DWORD m = masks[c];
        if (m == 0)
            continue;
        while (!(m & 1)) {
            m >>= 1;
            ++low[c];
        }
        while (m & 1) {
            m >>= 1;
            ++count[c];
        }
    }
    // A field to 8 bits, then to 5; fields wider than 8 bits keep their top 8.
    auto field = [&](DWORD v, int c) -> DWORD {
        const DWORD f = (v & masks[c]) >> low[c];
        const DWORD eight = count[c] <= 8 ? (f << (8 - count[c])) : (f >> (count[c] - 8));
        return (eight & 0xFF) >> 3;
    };
    const std::size_t stride = (static_cast<std::size_t>(width) + 1) / 2 * 4;
    for (LONG y = 0; y < height; ++y) {
        const BYTE* s = static_cast<const BYTE*>(source) + stride * y;
        BYTE* d = static_cast<BYTE*>(destination) + stride * y;
        for (LONG x = 0; x < width; ++x) {
            const DWORD v = s[2 * x] | (s[2 * x + 1] << 8);
            const DWORD out = (field(v, 0) << 10) | (field(v, 1) << 5) | field(v, 2);
            d[2 * x] = static_cast<BYTE>(out);
            d[2 * x + 1] = static_cast<BYTE>(out >> 8);
        }
    }
}

// ---- Clipboard -------------------------------------------------------------------------------

namespace {

// Where the parts of a packed DIB lie, every size checked against the block.
struct PackedLayout {
    BITMAPINFOHEADER header;
    DWORD full = 0;             // entries of a full colour table
    DWORD present = 0;          // entries the block holds
    std::uint64_t rows = 0;     // offset of the first row
    std::uint64_t stride = 0;
    DWORD masks[3] = {0, 0, 0}; // for bit fields
    bool bitFields = false;
};

bool ReadPackedLayout(const BYTE* base, std::size_t size, PackedLayout* layout)
{
    if (!base || size < kHeaderBytes)
        return false;
    BITMAPINFOHEADER& src = layout->header;
    std::memcpy(&src, base, kHeaderBytes);
    // Only uncompressed rows, bit fields and the library's own deep markers are rows to copy.
    const bool bitFields = src.biCompression == BI_BITFIELDS && (src.biBitCount == 16 || src.biBitCount == 32);
    if (src.biSize < kHeaderBytes || src.biSize > size || !DibHeaderFits(src) ||
        !(src.biCompression == BI_RGB || bitFields || (src.biCompression == BI_GREY16 && src.biBitCount == 16) ||
          (src.biCompression == BI_DEEP_RGB && (src.biBitCount == 48 || src.biBitCount == 64))))
        return false;
    layout->bitFields = bitFields;
    layout->full = src.biBitCount <= 8 ? (1u << src.biBitCount) : 0;
    // Tables shorter than the full one are common; biClrUsed says how many entries are there.
    const DWORD full = layout->full;
    layout->present = full && src.biClrUsed != 0 && src.biClrUsed < full ? src.biClrUsed : full;
    std::uint64_t offset = std::uint64_t{src.biSize} + std::uint64_t{4} * layout->present;
    if (bitFields) {
        // With a 40-byte header the masks follow it; larger headers hold them at offset 40.
        const std::uint64_t at = src.biSize == kHeaderBytes ? offset : kHeaderBytes;
        if (at + 12 > size)
            return false;
        for (int c = 0; c < 3; ++c)
            layout->masks[c] = Load32(base + at + 4 * c);
        if (src.biSize == kHeaderBytes)
            offset += 12;
    }
    layout->rows = offset;
    layout->stride = DibStride(HeaderWidth(src), src.biBitCount);
    return offset <= size && layout->stride * static_cast<std::uint64_t>(HeaderHeight(src)) <= size - offset;
}

} // namespace

Dib* DibFromPackedBlock(const void* block, std::size_t size, const COLORREF* alphaOver)
{
    const auto* base = static_cast<const BYTE*>(block);
    PackedLayout layout;
    if (!ReadPackedLayout(base, size, &layout))
        return nullptr;
    const BITMAPINFOHEADER& src = layout.header;
    const LONG width = HeaderWidth(src);
    const LONG height = HeaderHeight(src);
    const BYTE* pixels = base + layout.rows;
    const bool to24 = src.biBitCount == 32;
    // Rows kept as they are go in with the record's making, not over zeroed ones.
    const bool asTheyAre = !layout.bitFields && !to24;
    auto dib = std::unique_ptr<Dib>(new (std::nothrow) Dib);
    if (!dib || !dib->Create(src.biWidth, src.biHeight, to24 ? 24 : src.biBitCount, layout.full, nullptr,
                             asTheyAre ? pixels : nullptr, src.biCompression == BI_GREY16))
        return nullptr;
    BITMAPINFOHEADER& h = *dib->header;
    h.biXPelsPerMeter = src.biXPelsPerMeter;
    h.biYPelsPerMeter = src.biYPelsPerMeter;
    if (layout.present)
        std::memcpy(&h + 1, base + src.biSize, std::size_t{4} * layout.present);
    if (layout.bitFields && src.biBitCount == 16) {
        ConvertBitFields16To555(layout.masks, pixels, dib->bits, width, height, 16);
    } else if (to24) {
        const DWORD stride = dib->GetStride();
        for (LONG y = 0; y < height; ++y) {
            const BYTE* s = pixels + layout.stride * y;
            BYTE* d = dib->bits + std::size_t{stride} * y;
            if (alphaOver && !layout.bitFields)
                RowBgraOverColor(s, d, width, *alphaOver);
            else
                RowRgbxToRgb(s, d, width);
        }
    }
    return dib.release();
}

bool ViewPackedBlock(void* block, std::size_t size, Dib* view)
{
    auto* base = static_cast<BYTE*>(block);
    PackedLayout layout;
    // A table said to be longer than the bit count allows (any table beside rows of more than
    // 8 bits) would be read past its end.
    if (!ReadPackedLayout(base, size, &layout) || layout.bitFields || layout.header.biBitCount == 32 ||
        layout.header.biHeight < 0 || layout.header.biClrUsed > layout.full)
        return false;
    view->Clear();
    view->header = reinterpret_cast<BITMAPINFOHEADER*>(base);
    view->bits = base + layout.rows;
    return true;
}

Dib* PasteDibFromClipboard()
{
    std::vector<BYTE> data;
    if (!IsClipboardFormatAvailable(CF_DIB) || !GetClipboardData(CF_DIB, data))
        return nullptr;
    return DibFromPackedBlock(data.data(), data.size());
}

int ClipboardHasImage()
{
    // Enhanced metafiles have no counterpart here: pictures travel as DIBs or images.
    return IsClipboardFormatAvailable(CF_DIB) ? 1 : 0;
}

// ---- Drawing ---------------------------------------------------------------------------------

namespace {

// A 24-bit copy of deep and 32-bit pictures, which neither the device nor the renderers read.
std::unique_ptr<Dib, void (*)(Dib*)> DrawableCopy(const BITMAPINFOHEADER* header, const BYTE* bits)
{
    std::unique_ptr<Dib, void (*)(Dib*)> none(nullptr, &DeleteDib);
    Dib view;
    view.header = const_cast<BITMAPINFOHEADER*>(header);
    view.bits = const_cast<BYTE*>(bits);
    switch (view.GetPixelFormat()) {
    case PF_RGB48:
        return {view.ConvertDeepTo24(), &DeleteDib};
    case PF_GREY16:
        return {view.ConvertGrey16To24(), &DeleteDib};
    default:
        break;
    }
    if (header->biBitCount != 32)
        return none;
    Dib* out = NewDib(header->biWidth, header->biHeight, 24);
    if (!out)
        return none;
    const LONG width = view.GetWidth();
    for (LONG y = 0; y < view.GetHeight(); ++y) {
        const BYTE* s = bits + std::size_t{view.GetStride()} * y;
        BYTE* d = out->bits + std::size_t{out->GetStride()} * y;
        for (LONG x = 0; x < width; ++x, s += 4, d += 3)
            std::memcpy(d, s, 3);
    }
    return {out, &DeleteDib};
}

} // namespace

BOOL Dib::Draw(HDC dc, const RECT& rect, int stretchMode) const
{
    if (!header || !bits)
        return FALSE;
    const Dib* source = this;
    std::unique_ptr<Dib, void (*)(Dib*)> copy(nullptr, &DeleteDib);
    if (IsDeep()) {
        copy = DrawableCopy(header, bits);
        if (!copy)
            return FALSE;
        source = copy.get();
    }
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    const LONG w = source->GetWidth();
    const LONG h = source->GetHeight();
    const RGBQUAD* colors = ColorsOf(source->header);
    if (width == w && height == h)
        return SetDIBitsToDevice(dc, rect.left, rect.top, w, h, 0, 0, 0, h, source->bits, source->header, colors) != 0;
    if (stretchMode != 0)
        SetStretchBltMode(dc, stretchMode);
    return StretchDIBits(dc, rect.left, rect.top, width, height, 0, 0, w, h, source->bits, source->header, colors) != 0;
}

BOOL Dib::DrawFit(HDC dc, const RECT& rect) const
{
    if (!header || !bits)
        return FALSE;
    return DrawDibPart(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, this, 0, 0, 0, 0,
                       false);
}

BOOL DrawDibPart(HDC dc, int x, int y, int width, int height, const Dib* dib, int sourceX, int sourceY, int sourceWidth,
                 int sourceHeight, bool smooth)
{
    if (!dib || !dib->header || !dib->bits)
        return FALSE;
    return DrawDibBits(dc, x, y, width, height, dib->header, dib->bits, sourceX, sourceY,
                       sourceWidth ? sourceWidth : dib->GetWidth(), sourceHeight ? sourceHeight : dib->GetHeight(),
                       smooth);
}

BOOL DrawDibBits(HDC dc, int x, int y, int width, int height, const BITMAPINFOHEADER* header, const BYTE* bits,
                 int sourceX, int sourceY, int sourceWidth, int sourceHeight, bool smooth)
{
    if (!header || !bits || width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
        return FALSE;
    // The renderers read 1- to 24-bit rows only: other depths are drawn from a 24-bit copy.
    auto copy = DrawableCopy(header, bits);
    if (!copy && (header->biBitCount == 32 || header->biCompression == BI_GREY16 || header->biBitCount == 64))
        return FALSE;
    if (copy) {
        header = copy->header;
        bits = copy->bits;
    }
    const RGBQUAD* colors = header->biBitCount <= 8 ? ColorsOf(header) : nullptr;
    if (width == sourceWidth && height == sourceHeight)
        return SetDIBitsToDevice(dc, x, y, width, height, sourceX, sourceY, 0, HeaderHeight(*header), bits, header,
                                 colors) != 0;
    if (width >= sourceWidth && height >= sourceHeight)
        return DrawDibCubic(dc, x, y, width, height, header, bits, colors, sourceX, sourceY, sourceWidth, sourceHeight,
                            0, nullptr) != 0;
    if (width <= sourceWidth && height <= sourceHeight)
        return DrawDibAveraged(dc, x, y, width, height, header, bits, colors, sourceX, sourceY, sourceWidth,
                               sourceHeight, 0, 0, 0, 1, 254, nullptr) != 0;
    return FALSE;
}

// ---- Palettes and gamma ----------------------------------------------------------------------

HPALETTE Dib::CreatePalette(double gamma) const
{
    if (!header || header->biBitCount > 8)
        return nullptr;
    const DWORD count = GetDibColorCount(header);
    if (count == 0)
        return nullptr;
    std::vector<RGBQUAD> colors(ColorsOf(header), ColorsOf(header) + count);
    if (gamma != 1.0)
        GammaTable(gamma).ApplyRgbx(reinterpret_cast<BYTE*>(colors.data()), static_cast<int>(count));
    std::vector<BYTE> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * count);
    auto* palette = reinterpret_cast<LOGPALETTE*>(block.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = static_cast<WORD>(count);
    for (DWORD i = 0; i < count; ++i)
        palette->palPalEntry[i] = {colors[i].rgbRed, colors[i].rgbGreen, colors[i].rgbBlue, 0};
    return ::CreatePalette(palette);
}

void Dib::ApplyGamma(double gamma)
{
    ApplyGammaTable(GammaTable(gamma));
}

void Dib::ApplyGammaTable(const GammaTable& table)
{
    if (!header || !bits)
        return;
    const PixelFormat format = GetPixelFormat();
    const LONG width = GetWidth();
    const DWORD stride = GetStride();
    if (header->biBitCount <= 8 && format != PF_NONE) {
        table.ApplyRgbx(reinterpret_cast<BYTE*>(GetColorTable()), static_cast<int>(GetDibColorCount(header)));
    } else if (format == PF_RGB555) {
        for (LONG y = 0; y < GetHeight(); ++y) {
            BYTE* row = bits + std::size_t{stride} * y;
            for (LONG x = 0; x < width; ++x) {
                WORD v;
                std::memcpy(&v, row + 2 * x, 2);
                table.Apply555(&v, &v, 1);
                std::memcpy(row + 2 * x, &v, 2);
            }
        }
    } else if (format == PF_RGB24) {
        for (LONG y = 0; y < GetHeight(); ++y)
            table.ApplyRgbInPlace(bits + std::size_t{stride} * y, width);
    }
}

void GammaTable::Build(double gamma)
{
    // A value read from the settings may be anything: only a positive finite gamma makes a
    // table, anything else keeps the identity.
    if (!(gamma > 0) || !std::isfinite(gamma))
        gamma = 1.0;
    gamma_ = gamma;
    for (int i = 0; i < 256; ++i)
        bytes_[i] = static_cast<BYTE>(255.0 * std::pow(i / 255.0, 1.0 / gamma));
    for (int j = 0; j < 32; ++j)
        fives_[j] = static_cast<WORD>(31.0 * std::pow(j / 31.0, 1.0 / gamma));
}

void GammaTable::SetGamma(double gamma)
{
    if (!(gamma > 0) || !std::isfinite(gamma))
        gamma = 1.0;
    if (gamma != gamma_)
        Build(gamma);
}

void GammaTable::ApplyRgb(const BYTE* source, BYTE* destination, int pixels) const
{
    for (int i = 0; i < 3 * pixels; ++i)
        destination[i] = bytes_[source[i]];
}

void GammaTable::ApplyRgbInPlace(BYTE* row, int pixels) const
{
    ApplyRgb(row, row, pixels);
}

void GammaTable::ApplyRgbx(BYTE* row, int pixels) const
{
    for (int i = 0; i < pixels; ++i, row += 4) {
        row[0] = bytes_[row[0]];
        row[1] = bytes_[row[1]];
        row[2] = bytes_[row[2]];
    }
}

void GammaTable::Apply555(const WORD* source, WORD* destination, int pixels) const
{
    for (int i = 0; i < pixels; ++i) {
        const WORD v = source[i];
        destination[i] = static_cast<WORD>((v & 0x8000) | (fives_[(v >> 10) & 31] << 10) |
                                           (fives_[(v >> 5) & 31] << 5) | fives_[v & 31]);
    }
}

COLORREF Dib::BlendColor(COLORREF a, COLORREF b, double w)
{
    auto channel = [&](int shift) {
        const double mixed = w * ((a >> shift) & 0xFF) + (1.0 - w) * ((b >> shift) & 0xFF);
        return static_cast<COLORREF>(static_cast<int>(mixed) & 0xFF) << shift;
    };
    return channel(0) | channel(8) | channel(16);
}
