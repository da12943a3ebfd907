#include "controls/AlphaIcons.h"

#include "platform/ui/Drawing.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// A 1-bit bottom-up section set where the 32-bit bottom-up section is fully transparent.
HBITMAP MaskSection(HBITMAP colour)
{
    DIBSECTION source{};
    if (!GetDibSection(colour, &source))
        return nullptr;
    const int width = source.dsBmih.biWidth;
    const int height = source.dsBmih.biHeight;
    BITMAPINFOHEADER header = source.dsBmih;
    header.biBitCount = 1;
    header.biSizeImage = 0;
    const RGBQUAD colours[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(&header, colours, &bits);
    if (!section)
        return nullptr;
    const DWORD rowBytes = DibRowBytes(width, 1);
    for (int y = 0; y < height; ++y) {
        BYTE* row = static_cast<BYTE*>(bits) + static_cast<std::size_t>(rowBytes) * y;
        const BYTE* pixels = static_cast<const BYTE*>(source.dsBits) + static_cast<std::size_t>(width) * 4 * y;
        for (int x = 0; x < width; ++x)
            if (pixels[4 * x + 3] == 0)
                row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    }
    return section;
}

// One source pixel (B, G, R, A) made per mode and premultiplied, as QImage keeps it.
QRgb Blended(const BYTE* bgra, int mode, bool blackForClear)
{
    BYTE pixel[4] = {bgra[0], bgra[1], bgra[2], bgra[3]};
    if (pixel[3] == 0 && blackForClear)
        return qRgba(0, 0, 0, 255);
    PremultiplyPixel(pixel, mode);
    return qRgba(pixel[2], pixel[1], pixel[0], pixel[3]);
}

}  // namespace

HBITMAP LoadIconBitmap32(HINSTANCE instance, UINT groupId, int width, int height, HBITMAP* mask)
{
    if (mask)
        *mask = nullptr;
    HBITMAP colour = LoadIconAsAlphaBitmap(instance, groupId, width, height, false);
    if (colour && mask)
        *mask = MaskSection(colour);
    return colour;
}

BOOL DrawAlphaBitmap(HDC dc, int sourceX, int sourceY, int width, int height, int x, int y, HBITMAP bitmap, int mode,
                     bool blackForClear)
{
    DIBSECTION ds{};
    if (!dc || !GetDibSection(bitmap, &ds) || ds.dsBmih.biBitCount != 32 || !ds.dsBits)
        return FALSE;
    const int bitmapWidth = ds.dsBmih.biWidth;
    const int bitmapHeight = std::abs(static_cast<int>(ds.dsBmih.biHeight));
    const bool bottomUp = ds.dsBmih.biHeight > 0;
    if (width == 0)
        width = bitmapWidth;
    if (height == 0)
        height = bitmapHeight;
    // Only what lies inside the section is read.
    width = std::min(width, bitmapWidth - sourceX);
    height = std::min(height, bitmapHeight - sourceY);
    if (sourceX < 0 || sourceY < 0 || width <= 0 || height <= 0)
        return FALSE;
    QImage blended(width, height, QImage::Format_ARGB32_Premultiplied);
    const auto* bits = static_cast<const BYTE*>(ds.dsBits);
    const std::size_t rowBytes = static_cast<std::size_t>(bitmapWidth) * 4;
    for (int row = 0; row < height; ++row) {
        const int sourceRow = sourceY + row;
        const BYTE* source = bits + rowBytes * (bottomUp ? bitmapHeight - 1 - sourceRow : sourceRow);
        auto* target = reinterpret_cast<QRgb*>(blended.scanLine(row));
        for (int column = 0; column < width; ++column)
            target[column] = Blended(source + 4 * (sourceX + column), mode, blackForClear);
    }
    QPainter& painter = dc->Painter();
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QPoint(x, y), blended);
    painter.restore();
    return TRUE;
}

QIcon MakeIconOnBackground(HINSTANCE instance, UINT groupId, int width, int height, const QBrush& brush)
{
    HBITMAP mask = nullptr;
    HBITMAP colour = LoadIconBitmap32(instance, groupId, width, height, &mask);
    if (!colour)
        return QIcon();
    QImage canvas(width, height, QImage::Format_ARGB32);
    {
        QPainter painter(&canvas);
        painter.fillRect(canvas.rect(), brush);
        DeviceContext dc(painter);
        DrawAlphaBitmap(&dc, 0, 0, width, height, 0, 0, colour, ALPHA_DRAW_NORMAL, true);
    }
    DIBSECTION ds{};
    if (mask && GetDibSection(mask, &ds)) {
        const DWORD rowBytes = DibRowBytes(width, 1);
        for (int y = 0; y < height; ++y) {
            const BYTE* row = static_cast<const BYTE*>(ds.dsBits) + static_cast<std::size_t>(rowBytes) * (height - 1 - y);
            auto* pixels = reinterpret_cast<QRgb*>(canvas.scanLine(y));
            for (int x = 0; x < width; ++x)
                if (row[x / 8] & (0x80 >> (x % 8)))
                    pixels[x] = qRgba(0, 0, 0, 0);
        }
    }
    DeleteObject(colour);
    if (mask)
        DeleteObject(mask);
    return QIcon(QPixmap::fromImage(canvas));
}
