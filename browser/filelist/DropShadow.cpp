#include "browser/filelist/DropShadow.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

QRgb Black(int alpha)
{
    return qRgba(0, 0, 0, std::clamp(alpha, 0, 255));
}

// A band whose alpha falls from strength at its start to nothing, down its rows (vertical)
// or along its columns.
QImage FadingBand(int width, int height, int strength, bool vertical)
{
    QImage band = CreateAlphaBitmap(width, height, nullptr);
    const int steps = vertical ? height : width;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(band.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = Black(strength * (steps - (vertical ? y : x)) / steps);
    }
    return band;
}

} // namespace

QImage CreateAlphaBitmap(int width, int height, BYTE** bits)
{
    if (width <= 0 || height <= 0)
        return {};
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    if (bits)
        *bits = image.bits();
    return image;
}

bool CDropShadow::Draw(HDC dc, int left, int top, int right, int bottom, int depth)
{
    const int width = right - left, height = bottom - top;
    if (!dc || depth <= 0 || width <= depth || height <= depth)
        return false;
    QPainter& painter = dc->Painter();
    // Cells of one list share their size: the bands of the last size are drawn again.
    if (bottomBand_.size() != QSize(width - depth, depth))
        bottomBand_ = FadingBand(width - depth, depth, strength_, true);
    if (rightBand_.size() != QSize(depth, height - depth))
        rightBand_ = FadingBand(depth, height - depth, strength_, false);
    painter.drawImage(left + depth, bottom, bottomBand_);
    painter.drawImage(right, top + depth, rightBand_);
    DrawCorner(dc, left, bottom, 0, depth);
    DrawCorner(dc, right, top, 1, depth);
    return DrawCorner(dc, right, bottom, 2, depth);
}

bool CDropShadow::DrawCorner(HDC dc, int x0, int y0, int kind, int depth)
{
    if (!dc || depth <= 0 || kind < 0 || kind > 2)
        return false;
    QImage& corner = corners_[kind];
    if (corner.width() != depth) {
        corner = CreateAlphaBitmap(depth, depth, nullptr);
        if (corner.isNull())
            return false;
        FillCorner(corner, kind, depth);
    }
    dc->Painter().drawImage(x0, y0, corner);
    return true;
}

void CDropShadow::FillCorner(QImage& corner, int kind, int depth) const
{
    const float step = float(strength_) / float(depth);
    for (int y = 0; y < depth; ++y) {
        auto* row = reinterpret_cast<QRgb*>(corner.scanLine(y));
        for (int x = 0; x < depth; ++x) {
            const int dx = kind == 0 ? x - depth : x;
            const int dy = kind == 1 ? y - depth : y;
            const long double distance = std::sqrt(static_cast<long double>(dx * dx + dy * dy));
            row[x] = Black(std::max(0, static_cast<int>(strength_ - distance * step)));
        }
    }
}
