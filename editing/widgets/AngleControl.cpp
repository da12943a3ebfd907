#include "editing/widgets/AngleControl.h"

#include "platform/ui/DialogTemplates.h"
#include "platform/ui/SystemLook.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;
// The whole-degree answer has always used a rounded pi; callers' stored angles depend on it.
constexpr double kRoundedDegreesPerRadian = 57.295827908797776;
constexpr double kLeastTurn = 0.01;
const QColor kDisabledInk(70, 70, 70);

// Degrees on the screen (clockwise) as the caller sees them; 180 reads the same both ways.
double CallerDegrees(double screenDegrees)
{
    if (screenDegrees < 0)
        screenDegrees += 360;
    return screenDegrees == 180 ? 180 : 360 - screenDegrees;
}

} // namespace

void RegisterAngleControlClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterWindowClass("AngleControl",
                            [](QWidget* parent, const DialogItemResource&) { return new AngleControl(parent); });
    });
}

AngleControl::AngleControl(QWidget* parent) : QWidget(parent)
{
    RegisterAngleControlClass();
    setAttribute(Qt::WA_OpaquePaintEvent);
}

LRESULT AngleControl::WindowProc(Message& message)
{
    switch (message.message) {
    case ANG_SETDEGREES:
        SetDegrees(static_cast<double>(static_cast<int>(message.lParam)));
        return 0;
    case ANG_GETDEGREES:
        return GetDegrees();
    case ANG_SETDEGREESF:
        if (message.lParam)
            SetDegrees(*reinterpret_cast<const double*>(message.lParam));
        return 0;
    case ANG_GETDEGREESF:
        if (message.lParam)
            *reinterpret_cast<double*>(message.lParam) = GetDegreesF();
        return 0;
    case ANG_SETNOTIFYMODE:
        notifyWithPointer_ = message.lParam != 0;
        return 0;
    default:
        return 0;
    }
}

void AngleControl::SetDegrees(double degrees)
{
    const double theta = (degrees == 180 ? 180 : 360 - degrees) * kRadiansPerDegree;
    if (std::fabs(theta - theta_) <= kLeastTurn)
        return;
    theta_ = theta;
    update();
}

int AngleControl::GetDegrees() const
{
    double u = theta_ * kRoundedDegreesPerRadian;
    if (u < 0)
        u += 360;
    const int t = static_cast<int>(u + 0.5);
    return t == 180 ? 180 : 360 - t;
}

double AngleControl::GetDegreesF() const
{
    return CallerDegrees(theta_ * kDegreesPerRadian);
}

int AngleControl::DialCentre() const
{
    const int side = std::min(width(), height());
    return (side - static_cast<int>(0.1 * side)) / 2;
}

// The needle follows the mouse only when it turns by more than the least turn; each such turn
// tells the parent once.
void AngleControl::PointAt(QPoint mouse)
{
    const int c = DialCentre();
    const double theta = std::atan2(double(mouse.y() - c), double(mouse.x() - c));
    if (std::fabs(theta - theta_) <= kLeastTurn)
        return;
    theta_ = theta;
    update();
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    double degrees = CallerDegrees(theta_ * kDegreesPerRadian);
    const LPARAM value = notifyWithPointer_ ? reinterpret_cast<LPARAM>(&degrees)
                                            : static_cast<LPARAM>(static_cast<int>(degrees + 0.5));
    SendMessage(WindowHandle(parent), WM_CTRL_CHANGED, reinterpret_cast<WPARAM>(WindowHandle(this)), value);
}

void AngleControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    dragging_ = true;
    PointAt(event->position().toPoint());
}

void AngleControl::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_)
        PointAt(event->position().toPoint());
}

void AngleControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        dragging_ = false;
    update();
}

void AngleControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The parent's themed background is not ours to draw: button face, as without a theme.
    painter.fillRect(rect(), ToQColor(GetSysColor(COLOR_BTNFACE)));
    const int side = std::min(width(), height());
    const int m = static_cast<int>(0.1 * side);
    const int d = side - m;
    const int c = d / 2;
    const bool enabled = isEnabled();
    const QColor hub = ToQColor(GetSysColor(enabled ? COLOR_SCROLLBAR : COLOR_ACTIVECAPTION));
    const QColor ink = enabled ? QColor(Qt::black) : kDisabledInk;
    if (enabled) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ToQColor(GetSysColor(COLOR_BTNSHADOW)));
        painter.drawEllipse(QRect(m, m, d, d));
        painter.setPen(Qt::black);
        painter.setBrush(ToQColor(GetSysColor(COLOR_WINDOW)));
    } else {
        painter.setPen(kDisabledInk);
        painter.setBrush(QBrush(ToQColor(GetSysColor(COLOR_INACTIVECAPTION)), Qt::BDiagPattern));
    }
    painter.drawEllipse(QRect(0, 0, d - 1, d - 1));
    const int e = static_cast<int>(0.025 * d);
    painter.setPen(ink);
    painter.setBrush(hub);
    painter.drawEllipse(QRect(c - e, c - e, 2 * e, 2 * e));
    const auto at = [c](double radius, double angle) {
        return QPoint(c + static_cast<int>(radius * std::cos(angle)), c + static_cast<int>(radius * std::sin(angle)));
    };
    const QPoint tip = at(c, theta_);
    painter.drawLine(QPoint(c, c), tip);
    const int k = (d - 4 * m) / 2;
    painter.drawPolygon(QPolygon({tip, at(k, theta_ - 0.25), at(k, theta_ + 0.25)}));
}
