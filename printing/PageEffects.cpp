// Bevels, faded edges and drop shadows by single pixels, each clipped to the image.

#include "printing/PageEffects.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace printing {

namespace {

int Channel(double value)
{
    return std::clamp(static_cast<int>(value), 0, 255);
}

// Pixel access that skips whatever lies outside the image.
class Pixels {
public:
    explicit Pixels(QImage& image) : image_(image)
    {
        if (image_.format() != QImage::Format_RGB32 && image_.format() != QImage::Format_ARGB32)
            image_ = image_.convertToFormat(QImage::Format_RGB32);
    }

    void Scale(int x, int y, double factor)
    {
        if (QRgb* p = At(x, y))
            *p = qRgb(Channel(qRed(*p) * factor), Channel(qGreen(*p) * factor), Channel(qBlue(*p) * factor));
    }

    // new channel = colourWeight x colour + pictureWeight x pixel, cut toward zero.
    void Blend(int x, int y, const QColor& colour, double colourWeight, double pictureWeight)
    {
        if (QRgb* p = At(x, y))
            *p = qRgb(Channel(colourWeight * colour.red() + pictureWeight * qRed(*p)),
                      Channel(colourWeight * colour.green() + pictureWeight * qGreen(*p)),
                      Channel(colourWeight * colour.blue() + pictureWeight * qBlue(*p)));
    }

private:
    QRgb* At(int x, int y)
    {
        if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height())
            return nullptr;
        return reinterpret_cast<QRgb*>(image_.scanLine(y)) + x;
    }

    QImage& image_;
};

int SmallerSide(const RECT& rect)
{
    return std::min(rect.right - rect.left, rect.bottom - rect.top);
}

// One ring of the bevel: the corner factors of the top and bottom rows and the edge factors.
void BevelRing(Pixels& pixels, const RECT& r, int ring)
{
    const int top = r.top + ring, bottom = r.bottom - ring, left = r.left + ring, right = r.right - ring;
    pixels.Scale(left, top, 1.5625);
    pixels.Scale(right, top, 0.9375);
    pixels.Scale(left, bottom, 0.9375);
    pixels.Scale(right, bottom, 0.5625);
    for (int x = left + 1; x <= right - 1; ++x) {
        pixels.Scale(x, top, 1.25);
        pixels.Scale(x, bottom, 0.75);
    }
    for (int y = top + 1; y <= bottom - 1; ++y) {
        pixels.Scale(left, y, 1.25);
        pixels.Scale(right, y, 0.75);
    }
}

void EdgeFadeRing(Pixels& pixels, const RECT& r, int ring, double w, const QColor& colour)
{
    const int top = r.top + ring, bottom = r.bottom - ring, left = r.left + ring, right = r.right - ring;
    const double colourWeight = 1.0 - (ring + 1) * w, pictureWeight = (ring + 1) * w;
    const double cornerColour = std::min(1.0 - w + 0.02, 1.0) - ring * w;
    const double cornerPicture = std::max(w - 0.02, 0.0) + ring * w;
    for (int y : {top, bottom}) {
        pixels.Blend(left, y, colour, cornerColour, cornerPicture);
        pixels.Blend(right, y, colour, cornerColour, cornerPicture);
        for (int x = left + 1; x <= right - 1; ++x)
            pixels.Blend(x, y, colour, colourWeight, pictureWeight);
        if (top == bottom)
            break;
    }
    for (int y = top + 1; y <= bottom - 1; ++y) {
        pixels.Blend(left, y, colour, colourWeight, pictureWeight);
        pixels.Blend(right, y, colour, colourWeight, pictureWeight);
    }
}

int RoundedDistance(int dx, int dy)
{
    return static_cast<int>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy) + 0.5);
}

void ShadowFades(Pixels& pixels, const RECT& r, const ShadowMeasures& m, const QColor& colour)
{
    const int d = m.d, f = m.f;
    double a = m.step;
    for (int x = r.right + f + 1; x <= r.right + f + d - 1; ++x, a += m.step)
        for (int y = r.top + d; y <= r.bottom; ++y)
            pixels.Blend(x, y, colour, 1.0 - a, a);
    a = m.step;
    for (int y = r.bottom + f + 1; y <= r.bottom + f + d - 1; ++y, a += m.step)
        for (int x = r.left + d; x <= r.right; ++x)
            pixels.Blend(x, y, colour, 1.0 - a, a);
}

void ShadowCorner(Pixels& pixels, int x0, int x1, int y0, int y1, POINT from, double step, const QColor& colour)
{
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const double a = std::min(RoundedDistance(x - from.x, y - from.y) * step, 1.0);
            pixels.Blend(x, y, colour, 1.0 - a, a);
        }
}

void ShadowCorners(Pixels& pixels, const RECT& r, const ShadowMeasures& m, const QColor& colour)
{
    const int d = m.d, f = m.f;
    ShadowCorner(pixels, r.right + 1, r.right + f + d - 1, r.top + d / 2, r.top + d - 1, POINT{r.right + f, r.top + d},
                 m.step, colour);
    for (int y = r.bottom + 1; y <= r.bottom + f + d - 1; ++y)
        for (int x = r.right + 1; x <= r.right + f + d - 1; ++x) {
            const bool plain = x < r.right + f && y < r.bottom + f;
            const double a = plain ? 0.0 : std::min(RoundedDistance(x - r.right - f, y - r.bottom - f) * m.step, 1.0);
            pixels.Blend(x, y, colour, 1.0 - a, a);
        }
    ShadowCorner(pixels, r.left + d / 2, r.left + d - 1, r.bottom + 1, r.bottom + f + d - 1,
                 POINT{r.left + d, r.bottom + f}, m.step, colour);
}

void FillCore(QPainter& painter, const RECT& r, const ShadowMeasures& m, const QColor& colour)
{
    painter.fillRect(QRect(QPoint(r.right + 1, r.top + m.d), QPoint(r.right + m.f, r.bottom)), colour);
    painter.fillRect(QRect(QPoint(r.left + m.d, r.bottom + 1), QPoint(r.right, r.bottom + m.f)), colour);
}

}  // namespace

int BevelBand(const RECT& rect)
{
    return std::max(static_cast<int>(std::floor(0.02 * SmallerSide(rect))), 2);
}

int EdgeFadeBand(const RECT& rect)
{
    return std::max(static_cast<int>(std::floor(0.08 * SmallerSide(rect))), 2);
}

ShadowMeasures DropShadowMeasures(const RECT& rect)
{
    ShadowMeasures m;
    m.d = std::clamp(static_cast<int>(std::floor(0.05 * SmallerSide(rect))), 6, 100);
    m.f = m.d / 7;
    m.step = (100 / m.d) * 0.01;
    return m;
}

QColor FromColorRef(COLORREF color)
{
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

QColor ScaledColour(COLORREF color, double factor)
{
    return QColor(Channel(GetRValue(color) * factor), Channel(GetGValue(color) * factor),
                  Channel(GetBValue(color) * factor));
}

void DrawBevel(QImage& image, const RECT& rect)
{
    Pixels pixels(image);
    const int band = BevelBand(rect);
    for (int ring = 0; ring < band; ++ring)
        BevelRing(pixels, rect, ring);
}

void DrawEdgeFade(QImage& image, const RECT& rect, COLORREF color)
{
    Pixels pixels(image);
    const int band = EdgeFadeBand(rect);
    const QColor colour = FromColorRef(color);
    for (int ring = 0; ring < band; ++ring)
        EdgeFadeRing(pixels, rect, ring, 1.0 / band, colour);
}

void DrawQuickEdgeFade(QPainter& painter, const RECT& rect, COLORREF color)
{
    painter.save();
    QPen pen(ScaledColour(color, 0.6));
    pen.setWidth(EdgeFadeBand(rect));
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1)));
    painter.restore();
}

void DrawShadowCore(QPainter& painter, const RECT& rect, COLORREF color)
{
    FillCore(painter, rect, DropShadowMeasures(rect), FromColorRef(color));
}

void DrawDropShadowFades(QImage& image, const RECT& rect, COLORREF color)
{
    const ShadowMeasures m = DropShadowMeasures(rect);
    const QColor colour = FromColorRef(color);
    Pixels pixels(image);
    ShadowFades(pixels, rect, m, colour);
    ShadowCorners(pixels, rect, m, colour);
}

void DrawQuickDropShadow(QPainter& painter, const RECT& rect, COLORREF color)
{
    const ShadowMeasures m = DropShadowMeasures(rect);
    const QColor dim = ScaledColour(color, 0.6);
    const int d = m.d, f = m.f;
    painter.fillRect(QRect(QPoint(rect.right + 1, rect.top + d / 2), QPoint(rect.right + f + d, rect.bottom + f + d)), dim);
    painter.fillRect(QRect(QPoint(rect.left + d / 2, rect.bottom + 1), QPoint(rect.right, rect.bottom + f + d)), dim);
}

}  // namespace printing
