#include "editing/widgets/HistogramMarker.h"

#include "platform/ui/Dialogs.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <cstdlib>

CHistogramMarker::CHistogramMarker(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CHistogramMarker"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool CHistogramMarker::CreateInPlace(QWidget* placeholder, int id)
{
    if (!placeholder || !placeholder->parentWidget())
        return false;
    QWidget* parent = placeholder->parentWidget();
    const QRect place = placeholder->geometry();
    delete placeholder;
    setParent(parent);
    setWindowTitle(QStringLiteral("Test"));
    SetDlgCtrlID(this, id);
    setGeometry(place);
    TakeSize(place.size());
    show();
    return true;
}

void CHistogramMarker::resizeEvent(QResizeEvent*)
{
    TakeSize(size());
}

void CHistogramMarker::TakeSize(QSize size)
{
    const int cx = size.width(), cy = size.height();
    markerHeight = cy - 1;
    inset = cy - 2;
    scaleWidth = cx - 2 * cy + 4;
    markerWidth = 2 * cy - 3;
}

// ---- Levels -------------------------------------------------------------------------------

namespace {

int MidtoneFor(double gamma, int black, int white)
{
    return static_cast<int>((std::log10(gamma) + 1) * (white - black - 2) * 0.5 + black + 1);
}

} // namespace

void CHistogramMarker::SetLevels(int blackLevel, int whiteLevel, double gamma)
{
    black = blackLevel;
    white = whiteLevel;
    mid = MidtoneFor(gamma, black, white);
    midRatio = white != black ? static_cast<double>(mid - black) / (white - black) : 0.5;
}

void CHistogramMarker::SetGamma(double gamma)
{
    mid = MidtoneFor(gamma, black, white);
    ClampMarker(kMarkerMid);
    midRatio = white != black ? static_cast<double>(mid - black) / (white - black) : 0.5;
}

double CHistogramMarker::GetGamma() const
{
    int d = white - black - 2;
    if (d == 0)
        d = 1;
    return std::pow(10.0, 2.0 * (mid - black - 1) / d - 1);
}

int& CHistogramMarker::Level(int marker)
{
    return marker == kMarkerBlack ? black : marker == kMarkerMid ? mid : white;
}

void CHistogramMarker::ClampMarker(int marker)
{
    switch (marker) {
    case kMarkerBlack:
        black = std::min(std::max(black, 0), white - 2);
        break;
    case kMarkerMid:
        if (mid <= black)
            mid = black + 1;
        if (mid >= white)
            mid = white - 1;
        break;
    case kMarkerWhite:
        white = std::max(std::min(white, maxLevel), black + 2);
        break;
    default:
        break;
    }
}

void CHistogramMarker::SetMarker(int marker, int level)
{
    if (marker < kMarkerBlack || marker > kMarkerWhite)
        return;
    Level(marker) = level;
    ClampMarker(marker);
    if (proportional && marker != kMarkerMid) {
        mid = static_cast<int>((white - black) * midRatio + black);
        ClampMarker(kMarkerMid);
    }
}

// ---- Geometry -----------------------------------------------------------------------------

int CHistogramMarker::XOf(int level) const
{
    return static_cast<int>(static_cast<double>(level) / maxLevel * scaleWidth + inset);
}

int CHistogramMarker::LevelAt(int x) const
{
    if (scaleWidth <= 0)
        return 0;
    return std::clamp(static_cast<int>(static_cast<double>(x - inset) / scaleWidth * maxLevel), 0, maxLevel);
}

bool CHistogramMarker::HitTestMarker(int centre, QPoint point) const
{
    return centre - markerHeight < point.x() && point.x() < centre + markerHeight &&
           std::abs(point.x() - centre) <= point.y() - 1;
}

int CHistogramMarker::HitTest(QPoint point) const
{
    if (HitTestMarker(XOf(white), point))
        return kMarkerWhite;
    if (HitTestMarker(XOf(mid), point))
        return kMarkerMid;
    if (HitTestMarker(XOf(black), point))
        return kMarkerBlack;
    return kMarkerNone;
}

int CHistogramMarker::NearestMarker(int x) const
{
    const int v = LevelAt(x);
    const int toBlack = std::abs(v - black), toMid = std::abs(v - mid), toWhite = std::abs(v - white);
    if (toWhite <= toMid && toWhite <= toBlack)
        return kMarkerWhite;
    if (toMid <= toBlack)
        return kMarkerMid;
    return kMarkerBlack;
}

// ---- Mouse --------------------------------------------------------------------------------

void CHistogramMarker::MoveDragged(int level)
{
    SetMarker(dragMarker, level);
    if (dragMarker == kMarkerMid && white != black)
        midRatio = static_cast<double>(mid - black) / (white - black);
    if (QWidget* parent = parentWidget()) {
        const WPARAM wParam = (static_cast<WPARAM>(mid & 0xFFFF) << 16) | (proportional & 0xFFFF);
        const LPARAM lParam = (static_cast<LPARAM>(Level(dragMarker) & 0xFFFF) << 16) | (dragMarker & 0xFFFF);
        SendMessage(WindowHandle(parent), WM_MARKER_CHANGED, wParam, lParam);
    }
    update();
}

void CHistogramMarker::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    const int v = LevelAt(at.x());
    dragMarker = HitTest(at);
    if (dragMarker == kMarkerNone)
        dragMarker = NearestMarker(at.x());
    if (Level(dragMarker) != v)
        MoveDragged(v);
}

void CHistogramMarker::mouseMoveEvent(QMouseEvent* event)
{
    if (dragMarker != kMarkerNone)
        MoveDragged(LevelAt(event->position().toPoint().x()));
}

void CHistogramMarker::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        dragMarker = kMarkerNone;
}

// ---- Painting -----------------------------------------------------------------------------

void CHistogramMarker::paintEvent(QPaintEvent*)
{
    QImage image(size(), QImage::Format_RGB32);
    // The button face stands for the themed parent background.
    image.fill(palette().color(QPalette::Button));
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.drawLine(inset, 0, inset + scaleWidth, 0);
    const int levels[] = {black, mid, white};
    const QColor fills[] = {QColor(0, 0, 0), QColor(127, 127, 127), QColor(255, 255, 255)};
    for (int m = 0; m < 3; ++m) {
        const int x = XOf(levels[m]);
        const QPoint triangle[] = {QPoint(x, 1), QPoint(x - markerWidth / 2, markerHeight),
                                   QPoint(x + markerWidth / 2, markerHeight)};
        painter.setBrush(fills[m]);
        painter.drawPolygon(triangle, 3);
    }
    painter.end();
    QPainter(this).drawImage(0, 0, image);
}
