#include "controls/AlphaIcons.h"

#include "platform/ui/Drawing.h"
#include "platform/ui/ImageResources.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The group's first picture of exactly that size with 32 bits per pixel, as 8-bit BGRA.
QImage IconPicture32(HINSTANCE instance, UINT groupId, int width, int height)
{
    for (const QImage& image : IconGroupImages(instance, groupId))
        if (image.width() == width && image.height() == height && image.depth() == 32)
            return image.convertToFormat(QImage::Format_ARGB32);
    return QImage();
}

BITMAPINFOHEADER Header(int width, int height, WORD bitCount)
{
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;  // bottom-up
    header.biPlanes = 1;
    header.biBitCount = bitCount;
    header.biCompression = BI_RGB;
    return header;
}

HBITMAP ColourSection(const QImage& picture)
{
    const BITMAPINFOHEADER header = Header(picture.width(), picture.height(), 32);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(&header, nullptr, &bits);
    if (!section)
        return nullptr;
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width()) * 4;
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(static_cast<BYTE*>(bits) + rowBytes * (picture.height() - 1 - y), picture.constScanLine(y),
                    rowBytes);
    return section;
}

HBITMAP MaskSection(const QImage& picture)
{
    const BITMAPINFOHEADER header = Header(picture.width(), picture.height(), 1);
    const RGBQUAD colours[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(&header, colours, &bits);
    if (!section)
        return nullptr;
    const DWORD rowBytes = DibRowBytes(picture.width(), 1);
    for (int y = 0; y < picture.height(); ++y) {
        BYTE* row = static_cast<BYTE*>(bits) + static_cast<std::size_t>(rowBytes) * (picture.height() - 1 - y);
        const auto* pixels = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(pixels[x]) == 0)
                row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    }
    return section;
}

BYTE Grey(BYTE r, BYTE g, BYTE b)
{
    return static_cast<BYTE>(255.0 * std::sqrt((0.299 * r + 0.587 * g + 0.114 * b) / 255.0));
}

BYTE Darkened(BYTE c)
{
    return static_cast<BYTE>(255.0 * std::pow(c / 255.0, 1.4));
}

// One source pixel (B, G, R, A) made per mode and premultiplied, as QImage keeps it.
QRgb Blended(const BYTE* bgra, int mode, bool blackForClear)
{
    BYTE b = bgra[0], g = bgra[1], r = bgra[2];
    const BYTE a = bgra[3];
    if (mode == ALPHA_DRAW_GREY)
        r = g = b = Grey(r, g, b);
    else if (mode == ALPHA_DRAW_DARK)
        r = Darkened(r), g = Darkened(g), b = Darkened(b);
    if (a == 0 && blackForClear)
        return qRgba(0, 0, 0, 255);
    return qRgba(r * a / 255, g * a / 255, b * a / 255, a);
}

}  // namespace

HBITMAP LoadIconBitmap32(HINSTANCE instance, UINT groupId, int width, int height, HBITMAP* mask)
{
    if (mask)
        *mask = nullptr;
    const QImage picture = IconPicture32(instance, groupId, width, height);
    if (picture.isNull())
        return nullptr;
    HBITMAP colour = ColourSection(picture);
    if (colour && mask)
        *mask = MaskSection(picture);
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
