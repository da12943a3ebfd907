#include "editing/tools/BubbleRenderer.h"

#include "editing/view/OverlayClients.h"
#include "platform/ui/SystemLook.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QScreen>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <numbers>

namespace {

constexpr double kCos45 = 0.70710678118654752;

struct Canvas {
    DibSectionCanvas canvas;
    int w = 1;
    int h = 1;
};

// Points at the screen's dots per inch, as the text is shown.
int FontPixels(int points)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return std::max(1, static_cast<int>(std::lround(points * dpi / 72.0)));
}

QFont BubbleFont(const BubbleStyle& style)
{
    QFont font(QString::fromStdString(style.faceName));
    font.setPixelSize(FontPixels(std::clamp(style.fontSize, 1, 256)));
    font.setBold(style.bold != 0);
    font.setItalic(style.italic != 0);
    font.setUnderline(style.underline != 0);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QString CaptionText(const BubbleStyle& style)
{
    QString text = QString::fromStdString(style.text);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

// Measured word-wrapped inside the box, then drawn centred on (cx, cy) and cut at the box.
void DrawCentredText(QPainter& painter, const BubbleStyle& style, const QRect& box, int cx, int cy)
{
    const QString text = CaptionText(style);
    if (text.isEmpty() || box.width() <= 0 || box.height() <= 0)
        return;
    painter.save();
    painter.setFont(BubbleFont(style));
    painter.setPen(ToQColor(style.textColour));
    const QRect measured =
        painter.boundingRect(QRect(box.topLeft(), QSize(box.width(), box.height())),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    const QRect placed(cx - (measured.width() >> 1), cy - (measured.height() >> 1), measured.width(),
                       measured.height());
    painter.setClipRect(box);
    painter.drawText(placed, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
    painter.restore();
}

QRect TextBox(int x, int y, int rx, int ry)
{
    const int left = static_cast<int>(x - rx * kCos45), top = static_cast<int>(y - ry * kCos45);
    const int right = static_cast<int>(x + rx * kCos45), bottom = static_cast<int>(y + ry * kCos45);
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

void RenderSpeechBubble(QPainter& painter, const BubbleStyle& style, bool mask, int w, int h)
{
    const QColor fill = mask ? QColor(Qt::white) : ToQColor(style.fillColour);
    const QColor frame = mask ? QColor(Qt::white) : ToQColor(style.lineColour);
    const double theta = style.tailAngle * (1.0 / 180.0) * std::numbers::pi;
    QPainterPath body;
    body.addEllipse(QRectF(w / 8, h / 8, (w - w / 8) - w / 8, (h - h / 8) - h / 8));
    const int rx = (w - w / 8) / 2, ry = (h - h / 8) / 2, cx = w / 2, cy = h / 2;
    const auto rootAt = [&](double a) {
        return QPointF(static_cast<int>(cx + std::cos(a) * rx * 0.5), static_cast<int>(cy - std::sin(a) * ry * 0.5));
    };
    const POINT tip = SpeechTailTip(w, h, style.tailAngle, style.tailLength);
    QPainterPath tail;
    tail.moveTo(rootAt(theta + std::numbers::pi / 2));
    tail.lineTo(QPointF(tip.x, tip.y));
    tail.lineTo(rootAt(theta - std::numbers::pi / 2));
    tail.closeSubpath();
    const QPainterPath region = body.united(tail);
    painter.fillPath(region, fill);
    if (style.lineWidth > 0) {
        // The frame lies inside the region, lineWidth pixels wide, as a framed region's does.
        QPainterPathStroker stroker;
        stroker.setWidth(2.0 * style.lineWidth);
        stroker.setJoinStyle(Qt::MiterJoin);
        painter.fillPath(stroker.createStroke(region).intersected(region), frame);
    }
    if (!mask)
        DrawCentredText(painter, style, TextBox(cx, cy, rx, ry), cx, cy);
}

void RenderThoughtBubble(QPainter& painter, const BubbleStyle& style, bool mask, int w, int h)
{
    const double theta = style.tailAngle * (1.0 / 180.0) * std::numbers::pi;
    const double c = std::cos(theta), s = std::sin(theta);
    QPen pen(mask ? QColor(Qt::white) : ToQColor(style.lineColour));
    pen.setWidth(std::max(0, style.lineWidth));
    painter.setPen(pen);
    painter.setBrush(mask ? QColor(Qt::white) : ToQColor(style.fillColour));
    const int cx = w / 2, cy = h / 2;
    const int rx = (w - w / 4) / 2, ry = (h - h / 4) / 2;
    // The body is pushed away from the direction of the trail.
    const int x = static_cast<int>(cx - (cx - rx) * c), y = static_cast<int>(cy + (cy - ry) * s);
    painter.drawEllipse(QRect(QPoint(x - rx, y - ry), QPoint(x + rx - 1, y + ry - 1)));
    int bw = (w - w / 4) / 12, bh = ry / 6;
    int tx = static_cast<int>(x + rx * c * 1.2), ty = static_cast<int>(y - ry * s * 1.2);
    for (int i = 0; i < style.tailLength; ++i) {
        painter.drawEllipse(QRect(QPoint(tx - bw, ty - bh), QPoint(tx + bw - 1, ty + bh - 1)));
        tx = static_cast<int>(tx + 2 * bw * c);
        ty = static_cast<int>(ty - 2 * bh * s);
        bw = static_cast<int>(bw * 0.6666667);
        bh = static_cast<int>(bh * 0.6666667);
    }
    if (!mask)
        DrawCentredText(painter, style, TextBox(x, y, rx, ry), x, y);
}

void RenderBubbleText(QPainter& painter, const BubbleStyle& style, bool mask, int w, int h)
{
    const QString text = CaptionText(style);
    if (text.isEmpty())
        return;
    painter.setFont(BubbleFont(style));
    painter.setPen(mask ? QColor(Qt::white) : ToQColor(style.textColour));
    const QRect measured = painter.boundingRect(QRect(0, 0, w, h), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    painter.drawText(QRect(0, 0, measured.width(), measured.height()), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     text);
}

} // namespace

POINT SpeechTailTip(int width, int height, int tailAngle, int tailLength)
{
    const int w = std::max(1, width), h = std::max(1, height);
    const double theta = tailAngle * (1.0 / 180.0) * std::numbers::pi;
    const int rx = (w - w / 8) / 2, ry = (h - h / 8) / 2, cx = w / 2, cy = h / 2;
    const double k = (tailLength + 8) * 0.1;
    const double x = std::clamp(cx + k * std::cos(theta) * rx, 0.0, static_cast<double>(w - 1));
    const double y = std::clamp(cy - k * std::sin(theta) * ry, 0.0, static_cast<double>(h - 1));
    return POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
}

Dib* RenderBubble(const BubbleStyle& style, bool maskMode)
{
    // A bubble squeezed to nothing still gets a pixel, so that composing it never fails.
    const auto side = [](LONG from, LONG to) {
        return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{to} - from, 1, INT_MAX));
    };
    const int w = side(style.rect.left, style.rect.right), h = side(style.rect.top, style.rect.bottom);
    DibSectionCanvas canvas;
    if (!canvas.Create(w, h, maskMode))
        return nullptr;
    QPainter& painter = *canvas.Painter();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    if (style.style == BubbleStyle::kText)
        RenderBubbleText(painter, style, maskMode, w, h);
    else if (style.style == BubbleStyle::kThought)
        RenderThoughtBubble(painter, style, maskMode, w, h);
    else
        RenderSpeechBubble(painter, style, maskMode, w, h);
    return canvas.ToDib();
}
