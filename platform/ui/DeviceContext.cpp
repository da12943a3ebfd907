#include "platform/ui/DeviceContext.h"

#include "platform/base/LargeBlock.h"

#include <QPainter>
#include <QRect>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

struct PaletteObject {
    std::vector<PALETTEENTRY> entries;
};

struct DibSectionObject {
    DibSectionObject() = default;
    DibSectionObject(const DibSectionObject&) = delete;
    DibSectionObject& operator=(const DibSectionObject&) = delete;
    ~DibSectionObject()
    {
        if (blockTaken)
            std::free(block);
        else
            FreeZeroedBlock(block, blockSize);
    }

    BITMAPINFOHEADER header{};
    DWORD masks[3] = {0, 0, 0};
    std::vector<RGBQUAD> colors;
    BYTE* bits = nullptr;
    // What holds the rows: a zeroed block of blockSize bytes, or a malloc'd block taken over.
    void* block = nullptr;
    std::size_t blockSize = 0;
    bool blockTaken = false;
};

namespace {

// Largest pixel block a section holds; larger requests are refused rather than attempted.
constexpr std::uint64_t kMaxSectionBytes = std::uint64_t{1} << 32;

constexpr DWORD kBiDeepRgb = 1001; // the imaging library's 16-bit-per-channel rows

LONG Rows(const BITMAPINFOHEADER& h)
{
    return h.biHeight < 0 ? -h.biHeight : h.biHeight;
}

bool Drawable(const BITMAPINFOHEADER* h, const void* bits)
{
    return h && bits && h->biSize >= sizeof(BITMAPINFOHEADER) && h->biWidth > 0 && h->biHeight != 0 &&
           h->biHeight != INT_MIN && h->biCompression != BI_GREY16 && h->biCompression != kBiDeepRgb &&
           DibRowBytes(h->biWidth, h->biBitCount) != 0;
}

// Draws the source rectangle, given in memory row order, into target.
int DrawRows(HDC dc, const QRect& target, const QRect& source, const BITMAPINFOHEADER& h, const RGBQUAD* colors,
             const void* bits, bool smooth)
{
    QImage rows = DibRowsImage(h, colors, bits);
    bool flipped = h.biHeight > 0;
    QRect from = source;
    if (rows.isNull()) {
        // No shared layout (4-bit rows): a right-way-up copy, so the rectangle turns over too.
        rows = DibToImage(h, colors, bits);
        if (rows.isNull())
            return 0;
        if (flipped)
            from = QRect(source.x(), Rows(h) - source.y() - source.height(), source.width(), source.height());
        flipped = false;
    }
    QPainter& p = dc->Painter();
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    if (flipped) {
        p.translate(target.x(), target.y() + target.height());
        p.scale(1, -1);
        p.drawImage(QRect(0, 0, target.width(), target.height()), rows, from);
    } else {
        p.drawImage(target, rows, from);
    }
    p.restore();
    return source.height();
}

} // namespace

HPALETTE DeviceContext::SelectPalette(HPALETTE palette)
{
    HPALETTE old = palette_;
    palette_ = palette;
    return old;
}

int DeviceContext::SetStretchMode(int mode)
{
    const int old = stretchMode_;
    stretchMode_ = mode;
    return old;
}

// ---- Logical palettes ------------------------------------------------------------------------

HPALETTE CreatePalette(const LOGPALETTE* record)
{
    if (!record || record->palNumEntries == 0)
        return nullptr;
    auto* palette = new (std::nothrow) PaletteObject;
    if (!palette)
        return nullptr;
    const UINT count = record->palNumEntries > 256 ? 256 : record->palNumEntries;
    palette->entries.assign(record->palPalEntry, record->palPalEntry + count);
    return palette;
}

UINT GetPaletteEntryCount(HPALETTE palette)
{
    return palette ? static_cast<UINT>(palette->entries.size()) : 0;
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries)
{
    if (!palette || !entries || start >= palette->entries.size())
        return 0;
    const UINT n = std::min<UINT>(count, static_cast<UINT>(palette->entries.size()) - start);
    std::memcpy(entries, palette->entries.data() + start, n * sizeof(PALETTEENTRY));
    return n;
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL)
{
    return dc ? dc->SelectPalette(palette) : nullptr;
}

BOOL DeleteObject(HPALETTE palette)
{
    if (!palette)
        return FALSE;
    delete palette;
    return TRUE;
}

// ---- DIB sections ----------------------------------------------------------------------------

namespace {

// A section of that header without its rows: sizes checked, the colour table or masks copied;
// *size receives the rows' bytes. Null when the header is unusable.
std::unique_ptr<DibSectionObject> NewSection(const BITMAPINFOHEADER* header, const RGBQUAD* colors,
                                             std::uint64_t* size)
{
    if (!header || header->biSize < sizeof(BITMAPINFOHEADER) || header->biWidth <= 0 || header->biHeight == 0 ||
        header->biHeight == INT_MIN || header->biPlanes != 1)
        return nullptr;
    const std::uint64_t stride = DibRowBytes(header->biWidth, header->biBitCount);
    *size = stride * static_cast<std::uint64_t>(Rows(*header));
    if (stride == 0 || *size > kMaxSectionBytes)
        return nullptr;
    auto section = std::unique_ptr<DibSectionObject>(new (std::nothrow) DibSectionObject);
    if (!section)
        return nullptr;
    section->header = *header;
    section->header.biSize = sizeof(BITMAPINFOHEADER);
    section->header.biSizeImage = static_cast<DWORD>(*size);
    if (header->biBitCount <= 8) {
        const DWORD full = 1u << header->biBitCount;
        const DWORD count = header->biClrUsed != 0 && header->biClrUsed < full ? header->biClrUsed : full;
        section->colors.assign(count, RGBQUAD{0, 0, 0, 0});
        if (colors)
            std::memcpy(section->colors.data(), colors, count * sizeof(RGBQUAD));
    } else if (header->biCompression == BI_BITFIELDS && colors) {
        std::memcpy(section->masks, colors, sizeof section->masks);
    }
    return section;
}

} // namespace

HBITMAP CreateDIBSection(const BITMAPINFOHEADER* header, const RGBQUAD* colors, void** bits)
{
    if (bits)
        *bits = nullptr;
    std::uint64_t size = 0;
    auto section = NewSection(header, colors, &size);
    if (!section)
        return nullptr;
    // Cleared by the system as the pages are first touched, not by a pass here: most sections
    // are written through at once, and clearing them first would cost as much as the writing.
    section->block = AllocateZeroedBlock(static_cast<std::size_t>(size));
    if (!section->block)
        return nullptr;
    section->blockSize = static_cast<std::size_t>(size);
    section->bits = static_cast<BYTE*>(section->block);
    if (bits)
        *bits = section->bits;
    return section.release();
}

HBITMAP CreateDIBSectionOver(const BITMAPINFOHEADER* header, const RGBQUAD* colors, void* block,
                             std::size_t blockSize, void* bits)
{
    std::uint64_t size = 0;
    auto section = NewSection(header, colors, &size);
    const auto* first = static_cast<const BYTE*>(block);
    const auto* rows = static_cast<const BYTE*>(bits);
    if (!section || !block || rows < first || static_cast<std::uint64_t>(rows - first) > blockSize ||
        size > blockSize - static_cast<std::uint64_t>(rows - first))
        return nullptr;
    section->block = block;
    section->blockTaken = true;
    section->bits = static_cast<BYTE*>(bits);
    return section.release();
}

bool GetDibSection(HBITMAP section, DIBSECTION* out)
{
    if (!section || !out)
        return false;
    out->dsBmih = section->header;
    std::memcpy(out->dsBitfields, section->masks, sizeof out->dsBitfields);
    out->dsBits = section->bits;
    return true;
}

UINT GetDIBColorTable(HBITMAP section, UINT start, UINT count, RGBQUAD* colors)
{
    if (!section || !colors || start >= section->colors.size())
        return 0;
    const UINT n = std::min<UINT>(count, static_cast<UINT>(section->colors.size()) - start);
    std::memcpy(colors, section->colors.data() + start, n * sizeof(RGBQUAD));
    return n;
}

UINT SetDIBColorTable(HBITMAP section, UINT start, UINT count, const RGBQUAD* colors)
{
    if (!section || !colors || start >= section->colors.size())
        return 0;
    const UINT n = std::min<UINT>(count, static_cast<UINT>(section->colors.size()) - start);
    std::memcpy(section->colors.data() + start, colors, n * sizeof(RGBQUAD));
    return n;
}

QImage DibSectionImage(HBITMAP section)
{
    if (!section)
        return {};
    return DibToImage(section->header, section->colors.empty() ? nullptr : section->colors.data(), section->bits);
}

BOOL DeleteObject(HBITMAP section)
{
    if (!section)
        return FALSE;
    delete section;
    return TRUE;
}

// ---- Drawing DIB rows ------------------------------------------------------------------------

int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int sourceX, int sourceY, UINT startScan,
                      UINT lines, const void* bits, const BITMAPINFOHEADER* header, const RGBQUAD* colors)
{
    // Every caller hands over whole pictures: bits holds all rows from the first.
    if (!dc || !Drawable(header, bits) || startScan != 0 || width == 0 || height == 0 ||
        width > static_cast<DWORD>(INT_MAX) || height > static_cast<DWORD>(INT_MAX))
        return 0;
    const QRect picture(0, 0, header->biWidth,
                        std::min<LONG>(Rows(*header), static_cast<LONG>(std::min<UINT>(lines, INT_MAX))));
    const QRect source = QRect(sourceX, sourceY, static_cast<int>(width), static_cast<int>(height)) & picture;
    if (source.isEmpty())
        return 0;
    const QRect target(x + (source.x() - sourceX), y, source.width(), source.height());
    // Rows cut off at the bottom of a bottom-up rectangle move the drawing up, as on the system.
    const int shift = header->biHeight > 0 ? (sourceY + static_cast<int>(height)) - (source.y() + source.height())
                                           : source.y() - sourceY;
    return DrawRows(dc, target.translated(0, shift), source, *header, colors, bits, false);
}

int StretchDIBits(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                  int sourceHeight, const void* bits, const BITMAPINFOHEADER* header, const RGBQUAD* colors)
{
    if (!dc || !Drawable(header, bits) || width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
        return 0;
    const QRect source(sourceX, sourceY, sourceWidth, sourceHeight);
    if (!QRect(0, 0, header->biWidth, Rows(*header)).contains(source))
        return 0;
    return DrawRows(dc, QRect(x, y, width, height), source, *header, colors, bits, dc->StretchMode() == HALFTONE);
}

int SetStretchBltMode(HDC dc, int mode)
{
    return dc ? dc->SetStretchMode(mode) : 0;
}
