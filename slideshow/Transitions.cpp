#include "slideshow/Transitions.h"

#include "slideshow/SlideShowResources.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

// Cells of the grid that spiral and zigzag uncover.
constexpr int kGridCells = 16;
// The largest square of pixelate, reached half way.
constexpr int kMaxSquare = 50;
// Spokes of wheel; bands of blinds.
constexpr int kSpokes = 4;
constexpr int kBands = 10;

void CopyRows(QImage& out, const QImage& source, int x, int y, int width, int height)
{
    x = std::max(0, x);
    y = std::max(0, y);
    width = std::min(width, out.width() - x);
    height = std::min(height, out.height() - y);
    if (width <= 0 || height <= 0)
        return;
    for (int row = y; row < y + height; ++row)
        std::memcpy(out.scanLine(row) + x * 4, source.constScanLine(row) + x * 4, std::size_t(width) * 4);
}

void CopyAll(QImage& out, const QImage& source)
{
    for (int row = 0; row < out.height(); ++row)
        std::memcpy(out.scanLine(row), source.constScanLine(row), std::size_t(out.width()) * 4);
}

// "to" drawn over the frame through a clip path.
void DrawClipped(QImage& out, const QImage& to, const QPainterPath& path)
{
    QPainter painter(&out);
    painter.setClipPath(path);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, to);
}

void Fade(QImage& out, const QImage& from, const QImage& to, double p)
{
    const std::uint32_t w = static_cast<std::uint32_t>(std::lround(p * 65536.0));
    const std::uint32_t v = 65536 - w;
    const std::size_t bytes = std::size_t(out.width()) * 4;
    for (int row = 0; row < out.height(); ++row) {
        const std::uint8_t* a = from.constScanLine(row);
        const std::uint8_t* b = to.constScanLine(row);
        std::uint8_t* o = out.scanLine(row);
        for (std::size_t i = 0; i < bytes; ++i)
            o[i] = static_cast<std::uint8_t>((a[i] * v + b[i] * w + 32768) >> 16);
    }
}

// The picture in squares of side `square`, each the average of the pixels it covers.
void Pixelate(QImage& out, const QImage& source, int square)
{
    if (square <= 1) {
        CopyAll(out, source);
        return;
    }
    const int width = out.width();
    const int height = out.height();
    std::vector<std::uint32_t> sums(std::size_t((width + square - 1) / square) * 3);
    for (int top = 0; top < height; top += square) {
        const int bottom = std::min(height, top + square);
        std::fill(sums.begin(), sums.end(), 0u);
        for (int row = top; row < bottom; ++row) {
            const std::uint8_t* line = source.constScanLine(row);
            for (int x = 0; x < width; ++x) {
                std::uint32_t* sum = &sums[std::size_t(x / square) * 3];
                sum[0] += line[x * 4];
                sum[1] += line[x * 4 + 1];
                sum[2] += line[x * 4 + 2];
            }
        }
        std::vector<std::uint32_t> colours(sums.size() / 3);
        for (std::size_t cell = 0; cell < colours.size(); ++cell) {
            const int cellWidth = std::min<int>(square, width - int(cell) * square);
            const std::uint32_t count = std::uint32_t(cellWidth) * std::uint32_t(bottom - top);
            const std::uint32_t* sum = &sums[cell * 3];
            colours[cell] = 0xFF000000u | ((sum[2] + count / 2) / count) << 16 | ((sum[1] + count / 2) / count) << 8 |
                            ((sum[0] + count / 2) / count);
        }
        for (int row = top; row < bottom; ++row) {
            auto* line = reinterpret_cast<std::uint32_t*>(out.scanLine(row));
            for (int x = 0; x < width; ++x)
                line[x] = colours[std::size_t(x / square)];
        }
    }
}

// A pie from 12 o'clock, clockwise through sweep degrees, around the centre, reaching the corners.
QPainterPath Pie(const QSize& size, double startDegrees, double sweepDegrees)
{
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    const double radius = std::hypot(size.width(), size.height());
    QPainterPath path;
    path.moveTo(centre);
    // Qt counts from 3 o'clock anticlockwise.
    path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), 90.0 - startDegrees,
               -sweepDegrees);
    path.closeSubpath();
    return path;
}

// The cells of a cells x cells grid in the order spiral uncovers them: round the edge clockwise
// from the top left, then inwards.
std::vector<int> SpiralOrder(int cells)
{
    std::vector<int> order;
    int top = 0, left = 0, bottom = cells - 1, right = cells - 1;
    while (top <= bottom && left <= right) {
        for (int x = left; x <= right; ++x)
            order.push_back(top * cells + x);
        for (int y = top + 1; y <= bottom; ++y)
            order.push_back(y * cells + right);
        if (top < bottom)
            for (int x = right - 1; x >= left; --x)
                order.push_back(bottom * cells + x);
        if (left < right)
            for (int y = bottom - 1; y > top; --y)
                order.push_back(y * cells + left);
        ++top, ++left, --bottom, --right;
    }
    return order;
}

// Row by row from the top, every other row from the right.
std::vector<int> ZigzagOrder(int cells)
{
    std::vector<int> order;
    for (int y = 0; y < cells; ++y)
        for (int i = 0; i < cells; ++i)
            order.push_back(y * cells + (y % 2 ? cells - 1 - i : i));
    return order;
}

void Cells(QImage& out, const QImage& to, double p, const std::vector<int>& order)
{
    const int total = kGridCells * kGridCells;
    const int shown = std::min(total, static_cast<int>(std::floor(p * total)));
    const int width = out.width();
    const int height = out.height();
    for (int i = 0; i < shown; ++i) {
        const int cx = order[i] % kGridCells;
        const int cy = order[i] / kGridCells;
        const int x0 = cx * width / kGridCells, x1 = (cx + 1) * width / kGridCells;
        const int y0 = cy * height / kGridCells, y1 = (cy + 1) * height / kGridCells;
        CopyRows(out, to, x0, y0, x1 - x0, y1 - y0);
    }
}

}  // namespace

UINT TransitionNameId(int index)
{
    static constexpr UINT kIds[kTransitionCount] = {500, 501, 502, 503, 504, 505, 506, 507, 508, 509, 510, 512};
    return index >= 0 && index < kTransitionCount ? kIds[index] : 0;
}

const char* TransitionName(int index)
{
    return SlideShowString(TransitionNameId(index));
}

bool RenderTransition(int index, const QImage& from, const QImage& to, double progress, QImage* out)
{
    if (index < 0 || index >= kTransitionCount || from.size() != to.size() || from.format() != kSurfaceFormat ||
        to.format() != kSurfaceFormat)
        return false;
    const double p = std::clamp(progress, 0.0, 1.0);
    if (out->size() != from.size() || out->format() != kSurfaceFormat)
        *out = QImage(from.size(), kSurfaceFormat);
    QImage& o = *out;
    const int width = o.width();
    const int height = o.height();
    if (index == kTransitionFade) {
        Fade(o, from, to, p);
        return true;
    }
    if (index == kTransitionPixelate) {
        // Squares grow on the picture shown up to half way (included), then shrink on the next one.
        const double d = std::min(p, 1.0 - p);
        Pixelate(o, p <= 0.5 ? from : to, 1 + static_cast<int>(std::lround(2.0 * d * (kMaxSquare - 1))));
        return true;
    }
    CopyAll(o, from);
    switch (index) {
    case kTransitionBarnDoors: {
        const int open = static_cast<int>(std::lround(p * width));
        CopyRows(o, to, (width - open) / 2, 0, open, height);
        break;
    }
    case kTransitionBlinds:
        for (int band = 0; band < kBands; ++band) {
            const int y0 = band * height / kBands, y1 = (band + 1) * height / kBands;
            CopyRows(o, to, 0, y0, width, static_cast<int>(std::lround(p * (y1 - y0))));
        }
        break;
    case kTransitionInset:
        CopyRows(o, to, 0, 0, static_cast<int>(std::lround(p * width)), static_cast<int>(std::lround(p * height)));
        break;
    case kTransitionIris: {
        const double radius = p * std::hypot(width, height) / 2.0;
        QPainterPath circle;
        circle.addEllipse(QPointF(width / 2.0, height / 2.0), radius, radius);
        DrawClipped(o, to, circle);
        break;
    }
    case kTransitionClockwiseWipe:
        if (p > 0)
            DrawClipped(o, to, Pie(o.size(), 0.0, p * 360.0));
        break;
    case kTransitionSlide: {
        // The next picture slides in from the right over the one shown.
        const int left = width - static_cast<int>(std::lround(p * width));
        for (int row = 0; row < height && left < width; ++row)
            std::memcpy(o.scanLine(row) + std::size_t(left) * 4, to.constScanLine(row), std::size_t(width - left) * 4);
        break;
    }
    case kTransitionSpiral:
        Cells(o, to, p, SpiralOrder(kGridCells));
        break;
    case kTransitionStretch: {
        // The next picture opens from the middle, squeezed into the growing strip.
        const int strip = static_cast<int>(std::lround(p * width));
        if (strip > 0) {
            QPainter painter(&o);
            painter.drawImage(QRect((width - strip) / 2, 0, strip, height), to);
        }
        break;
    }
    case kTransitionWheel:
        if (p > 0) {
            QPainterPath spokes;
            for (int spoke = 0; spoke < kSpokes; ++spoke)
                spokes.addPath(Pie(o.size(), spoke * 360.0 / kSpokes, p * 360.0 / kSpokes));
            DrawClipped(o, to, spokes);
        }
        break;
    case kTransitionZigzag:
        Cells(o, to, p, ZigzagOrder(kGridCells));
        break;
    default:
        break;
    }
    return true;
}
