#include "core/AlphaBitmaps.h"

#include "platform/ui/ImageResources.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

BYTE Grey(BYTE r, BYTE g, BYTE b)
{
    return static_cast<BYTE>(255.0 * std::sqrt((0.587 * g + 0.299 * r + 0.114 * b) / 255.0));
}

BYTE Darkened(BYTE c)
{
    return static_cast<BYTE>(255.0 * std::pow(c / 255.0, 1.4));
}

HBITMAP NewSection32(int width, int height, void** bits)
{
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height; // bottom-up
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    return CreateDIBSection(&header, nullptr, bits);
}

// The 32-bit section's row counted from the top, wherever the section keeps it.
struct Rows32 {
    const BYTE* bits = nullptr;
    int width = 0;
    int height = 0;
    bool bottomUp = true;

    bool Read(HBITMAP bitmap)
    {
        DIBSECTION ds{};
        if (!GetDibSection(bitmap, &ds) || ds.dsBmih.biBitCount != 32 || !ds.dsBits)
            return false;
        bits = static_cast<const BYTE*>(ds.dsBits);
        width = ds.dsBmih.biWidth;
        height = std::abs(static_cast<int>(ds.dsBmih.biHeight));
        bottomUp = ds.dsBmih.biHeight > 0;
        return true;
    }
    const BYTE* Row(int y) const { return bits + std::size_t(width) * 4 * std::size_t(bottomUp ? height - 1 - y : y); }
    bool Holds(int x, int y, int w, int h) const
    {
        return x >= 0 && y >= 0 && w > 0 && h > 0 && w <= width - x && h <= height - y;
    }
};

// A new 32-bit bottom-up section of width x height whose rows, from the top, are copied from
// rowAt(y), each pixel premultiplied per mode unless mode is negative.
template <class RowAt> HBITMAP CopyToSection32(int width, int height, RowAt rowAt, int mode)
{
    void* bits = nullptr;
    HBITMAP section = NewSection32(width, height, &bits);
    if (!section)
        return nullptr;
    const std::size_t rowBytes = std::size_t(width) * 4;
    for (int row = 0; row < height; ++row) {
        BYTE* target = static_cast<BYTE*>(bits) + rowBytes * std::size_t(height - 1 - row);
        std::memcpy(target, rowAt(row), rowBytes);
        if (mode >= 0)
            for (int column = 0; column < width; ++column)
                PremultiplyPixel(target + 4 * column, mode);
    }
    return section;
}

}  // namespace

void PremultiplyPixel(BYTE* bgra, int mode)
{
    if (mode == ALPHA_DRAW_GREY) {
        bgra[0] = bgra[1] = bgra[2] = Grey(bgra[2], bgra[1], bgra[0]);
    } else if (mode == ALPHA_DRAW_DARK) {
        for (int c = 0; c < 3; ++c)
            bgra[c] = Darkened(bgra[c]);
    }
    for (int c = 0; c < 3; ++c)
        bgra[c] = static_cast<BYTE>(bgra[c] * bgra[3] / 255);
}

HBITMAP ToPremultipliedBitmap(HBITMAP bitmap, int x, int y, int width, int height, int mode)
{
    Rows32 source;
    if (!source.Read(bitmap))
        return nullptr;
    if (width == 0)
        width = source.width;
    if (height == 0)
        height = source.height;
    // A rectangle reaching past the source would read outside its rows.
    if (!source.Holds(x, y, width, height))
        return nullptr;
    return CopyToSection32(width, height, [&](int row) { return source.Row(y + row) + std::size_t(x) * 4; }, mode);
}

BOOL DrawBitmapAlpha(HDC dc, int sourceX, int sourceY, int width, int height, int x, int y, HBITMAP bitmap, int mode,
                     bool premultiplied, BYTE constantAlpha)
{
    if (!dc)
        return FALSE;
    HBITMAP converted = nullptr;
    if (mode != ALPHA_DRAW_NORMAL || !premultiplied) {
        converted = ToPremultipliedBitmap(bitmap, sourceX, sourceY, width, height, mode);
        if (!converted)
            return FALSE;
        bitmap = converted;
        sourceX = sourceY = width = height = 0;
    }
    Rows32 rows;
    bool drawn = rows.Read(bitmap);
    if (drawn) {
        width = width ? width : rows.width;
        height = height ? height : rows.height;
        drawn = rows.Holds(sourceX, sourceY, width, height);
    }
    if (drawn) {
        // Premultiplied BGRA rows are QImage's premultiplied ARGB in memory.
        QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
        for (int row = 0; row < height; ++row)
            std::memcpy(picture.scanLine(row), rows.Row(sourceY + row) + std::size_t(sourceX) * 4, std::size_t(width) * 4);
        QPainter& painter = dc->Painter();
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setOpacity(constantAlpha / 255.0);
        painter.drawImage(QPoint(x, y), picture);
        painter.restore();
    }
    if (converted)
        DeleteObject(converted);
    return drawn ? TRUE : FALSE;
}

HBITMAP LoadIconAsAlphaBitmap(HINSTANCE instance, UINT groupId, int width, int height, bool premultiply)
{
    for (const QImage& image : IconGroupImages(instance, groupId)) {
        if (image.width() != width || image.height() != height || image.depth() != 32)
            continue;
        const QImage picture = image.convertToFormat(QImage::Format_ARGB32);
        return CopyToSection32(width, height, [&](int row) { return picture.constScanLine(row); },
                               premultiply ? ALPHA_DRAW_NORMAL : -1);
    }
    return nullptr;
}

BOOL DrawGradientRect(HDC dc, const RECT& rect, COLORREF colour1, COLORREF colour2, bool horizontal)
{
    if (!dc || rect.right <= rect.left || rect.bottom <= rect.top)
        return FALSE;
    const QRectF area(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    QLinearGradient gradient(area.topLeft(), horizontal ? area.topRight() : area.bottomLeft());
    gradient.setColorAt(0, QColor(GetRValue(colour1), GetGValue(colour1), GetBValue(colour1)));
    gradient.setColorAt(1, QColor(GetRValue(colour2), GetGValue(colour2), GetBValue(colour2)));
    dc->Painter().fillRect(area, gradient);
    return TRUE;
}
