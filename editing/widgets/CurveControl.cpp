#include "editing/widgets/CurveControl.h"

#include "editing/widgets/HistogramCtrl.h"
#include "platform/ui/DialogTemplates.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <mutex>

WORD RegisterCurveControlClass()
{
    static std::once_flag once;
    WORD atom = 0;
    std::call_once(once, [&atom] {
        RegisterWindowClass("CurveControl",
                            [](QWidget* parent, const DialogItemResource&) { return new CurveControl(parent); });
        atom = 0xC170;
    });
    return atom;
}

// ---- Spline -------------------------------------------------------------------------------

void NaturalSpline::Load(const std::vector<CurvePoint>& points)
{
    count = static_cast<int>(std::min<std::size_t>(points.size(), kMaxCurvePoints));
    for (int i = 0; i < count; ++i) {
        x[i] = points[i].x;
        y[i] = points[i].y;
    }
}

void NaturalSpline::Solve()
{
    const int n = count;
    if (n < 2)
        return;
    std::array<double, kMaxCurvePoints> h{}, l{}, mu{}, z{};
    for (int i = 0; i + 1 < n; ++i)
        h[i] = x[i + 1] - x[i];
    l[0] = 1;
    l[n - 1] = 1;
    c[n - 1] = 0;
    for (int i = 1; i + 1 < n; ++i) {
        const double alpha = 3 * (y[i + 1] - y[i]) / h[i] - 3 * (y[i] - y[i - 1]) / h[i - 1];
        l[i] = 2 * (x[i + 1] - x[i - 1]) - h[i - 1] * mu[i - 1];
        mu[i] = h[i] / l[i];
        z[i] = (alpha - h[i - 1] * z[i - 1]) / l[i];
    }
    for (int i = n - 2; i >= 0; --i) {
        c[i] = z[i] - mu[i] * c[i + 1];
        b[i] = (y[i + 1] - y[i]) / h[i] - h[i] * (c[i + 1] + 2 * c[i]) / 3;
        d[i] = (c[i + 1] - c[i]) / (3 * h[i]);
    }
}

double NaturalSpline::Evaluate(double v) const
{
    for (int k = 0; k + 1 < count; ++k) {
        if (x[k] <= v && v <= x[k + 1]) {
            const double t = v - x[k];
            return ((d[k] * t + c[k]) * t + b[k]) * t + y[k];
        }
    }
    return 0.0;
}

// ---- Requests -----------------------------------------------------------------------------

CurveControl::CurveControl(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    Reset();
    // Solved at once, so that the first paint shows the identity line.
    spline_.Solve();
}

void CurveControl::Reset()
{
    points_ = {CurvePoint{0, height(), true, false}, CurvePoint{width(), 0, true, false}};
    dragging_ = false;
    dragIndex_ = -1;
    spline_.Load(points_);
}

bool CurveControl::IsResetPair(QSize size) const
{
    return points_.size() == 2 && points_[0].x == 0 && points_[0].y == size.height() && points_[1].x == size.width() &&
           points_[1].y == 0;
}

void CurveControl::resizeEvent(QResizeEvent* event)
{
    // Templates size a control after making it: an untouched identity pair follows the size.
    if (IsResetPair(event->oldSize().isValid() ? event->oldSize() : QSize(100, 30))) {
        Reset();
        spline_.Solve();
    }
}

LRESULT CurveControl::WindowProc(Message& message)
{
    switch (message.message) {
    case CRV_GETMAP:
        GetMap(static_cast<int>(message.wParam), reinterpret_cast<int*>(message.lParam));
        break;
    case CRV_SETPOINTS:
        SetPoints(static_cast<int>(message.wParam), reinterpret_cast<const int*>(message.lParam));
        break;
    case CRV_GETPOINTS:
        GetPoints(reinterpret_cast<int*>(message.wParam), reinterpret_cast<int*>(message.lParam));
        break;
    case CRV_RESET:
        Reset();
        update();
        break;
    case CRV_SETHISTOGRAM:
        histogram_ = reinterpret_cast<const HistogramData*>(message.lParam);
        break;
    case CRV_SETCHANNEL:
        channel_ = static_cast<int>(message.lParam);
        break;
    case CRV_SHOWHISTOGRAM:
        histogramShown_ = static_cast<int>(message.lParam);
        break;
    default:
        break;
    }
    return 0;
}

void CurveControl::GetMap(int count, int* table)
{
    spline_.Load(points_);
    spline_.Solve();
    if (count <= 0 || !table || spline_.count < 2)
        return;
    const double w = width(), h = std::max(1, height());
    const double first = spline_.x[0], last = spline_.x[spline_.count - 1];
    for (int i = 0; i < count; ++i) {
        const double v = std::clamp(i * w / count, first, last);
        // Unclipped: an overshooting spline gives entries below 0 or above count.
        table[i] = static_cast<int>(count - count * spline_.Evaluate(v) / h + 0.5);
    }
}

bool CurveControl::SetPoints(int count, const int* pairs)
{
    // Fewer than two points, more than the spline holds or a repeated x would break the list.
    if (!pairs || count < 2 || count > kMaxCurvePoints)
        return false;
    std::vector<CurvePoint> points(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        points[i] = CurvePoint{pairs[2 * i], pairs[2 * i + 1], false, false};
    std::sort(points.begin(), points.end(), [](const CurvePoint& a, const CurvePoint& b) { return a.x < b.x; });
    for (int i = 1; i < count; ++i)
        if (points[i].x == points[i - 1].x)
            return false;
    points_ = std::move(points);
    dragging_ = false;
    dragIndex_ = -1;
    MarkEnds();
    spline_.Load(points_);
    spline_.Solve();
    update();
    return true;
}

void CurveControl::GetPoints(int* count, int* pairs) const
{
    if (count)
        *count = spline_.count;
    if (!pairs)
        return;
    for (int i = 0; i < spline_.count; ++i) {
        pairs[2 * i] = static_cast<int>(spline_.x[i]);
        pairs[2 * i + 1] = static_cast<int>(spline_.y[i]);
    }
}

// ---- Editing with the mouse ---------------------------------------------------------------

int CurveControl::HitTest(QPoint at) const
{
    for (std::size_t i = 0; i < points_.size(); ++i) {
        const CurvePoint& p = points_[i];
        if (at.x() >= p.x - 8 && at.x() < p.x + 8 && at.y() >= p.y - 8 && at.y() < p.y + 8)
            return static_cast<int>(i);
    }
    return -1;
}

bool CurveControl::HasX(int x) const
{
    return std::any_of(points_.begin(), points_.end(), [x](const CurvePoint& p) { return p.x == x; });
}

bool CurveControl::Insert(QPoint at)
{
    // A wide control offers more x positions than the spline holds.
    if (points_.size() >= static_cast<std::size_t>(kMaxCurvePoints))
        return false;
    auto place = std::find_if(points_.begin(), points_.end(), [&at](const CurvePoint& p) { return p.x > at.x(); });
    points_.insert(place, CurvePoint{at.x(), at.y(), false, false});
    MarkEnds();
    return true;
}

void CurveControl::MarkEnds()
{
    points_.front().fixed = true;
    points_.back().fixed = true;
}

void CurveControl::DropOuterPoints(int px)
{
    if (points_.size() > 1 && px < points_.front().x)
        points_.erase(points_.begin());
    if (points_.size() > 1 && px > points_.back().x)
        points_.pop_back();
}

bool CurveControl::AddPointAt(QPoint at)
{
    // The outer point a click replaces goes first; when the new point is then refused it comes
    // back, so the list never holds fewer than two points.
    std::vector<CurvePoint> before = points_;
    DropOuterPoints(at.x());
    if (HitTest(at) < 0 && !HasX(at.x()) && Insert(at))
        return true;
    points_ = std::move(before);
    return false;
}

void CurveControl::StartDrag(int index)
{
    points_[index].selected = true;
    dragging_ = true;
    dragIndex_ = index;
}

void CurveControl::NotifyParent()
{
    if (QWidget* parent = parentWidget())
        SendMessage(WindowHandle(parent), WM_CTRL_CHANGED, 0, 0);
}

void CurveControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    mouse_ = event->position().toPoint();
    const int hit = HitTest(mouse_);
    if (hit >= 0) {
        StartDrag(hit);
        update();
        return;
    }
    if (AddPointAt(mouse_)) {
        StartDrag(HitTest(mouse_));
        update();
        NotifyParent();
    }
}

void CurveControl::Clamp(int index, QPoint& at) const
{
    const int upper = index + 1 < static_cast<int>(points_.size()) ? points_[index + 1].x : width() + 1;
    const int lower = index > 0 ? points_[index - 1].x : -1;
    if (at.x() >= upper)
        at.setX(upper - 1);
    else if (at.x() <= lower)
        at.setX(lower + 1);
    at.setY(std::clamp(at.y(), 0, height()));
}

void CurveControl::mouseMoveEvent(QMouseEvent* event)
{
    mouse_ = event->position().toPoint();
    if (!dragging_ || dragIndex_ < 0) {
        setCursor(HitTest(mouse_) >= 0 ? Qt::CrossCursor : Qt::ArrowCursor);
        return;
    }
    setCursor(Qt::CrossCursor);
    QPoint at = mouse_;
    Clamp(dragIndex_, at);
    points_[dragIndex_].x = at.x();
    points_[dragIndex_].y = at.y();
    update();
    NotifyParent();
}

void CurveControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    mouse_ = event->position().toPoint();
    if (!dragging_ || dragIndex_ < 0) {
        if (AddPointAt(mouse_)) {
            update();
            NotifyParent();
        }
        return;
    }
    const bool outside = mouse_.y() < 0 || mouse_.y() > height();
    if (outside && !points_[dragIndex_].fixed) {
        points_.erase(points_.begin() + dragIndex_);
        NotifyParent();
    } else {
        points_[dragIndex_].selected = false;
    }
    dragging_ = false;
    dragIndex_ = -1;
    update();
}

// ---- Painting -----------------------------------------------------------------------------

void CurveControl::paintEvent(QPaintEvent*)
{
    QImage image(size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    DrawGrid(painter);
    DrawHistogram(painter);
    DrawCurve(painter);
    for (const CurvePoint& p : points_) {
        painter.setPen(p.selected ? QColor(0, 0, 255) : p.fixed ? QColor(255, 255, 0) : QColor(Qt::white));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(p.Handle());
    }
    painter.end();
    QPainter(this).drawImage(0, 0, image);
}

void CurveControl::DrawGrid(QPainter& painter) const
{
    painter.setPen(QColor(100, 100, 100));
    for (int k = 0; k < 8; ++k) {
        painter.drawLine(0, k * (height() / 8), width(), k * (height() / 8));
        painter.drawLine(k * (width() / 8), 0, k * (width() / 8), height());
    }
}

void CurveControl::DrawHistogram(QPainter& painter) const
{
    if (histogramShown_ != 1 || !histogram_ || !histogram_->valid || channel_ < 0 || channel_ > 3)
        return;
    const int* counts = histogram_->Table(channel_);
    if (!counts)
        return;
    const int m = *std::max_element(counts, counts + 256);
    if (m <= 0)
        return;
    static const QColor colours[] = {QColor(215, 0, 0), QColor(0, 0, 215), QColor(0, 215, 0), QColor(128, 128, 128)};
    const int w = width(), h = std::max(1, height());
    const int maximum = histogram_->GetMaximum(channel_ == kHistogramRed, channel_ == kHistogramGreen,
                                               channel_ == kHistogramBlue, channel_ == kHistogramCombined);
    const int k = std::max(1, maximum / h);
    QPolygon shape;
    double a = 1;
    for (int i = 0; i < 256; ++i, a += (w - 2) / 255.0)
        shape << QPoint(static_cast<int>(a),
                        h - static_cast<int>(std::pow(static_cast<double>(counts[i]) / m, 0.625) * m) / k);
    shape << QPoint(w - 1, h - 1) << QPoint(1, h - 1);
    painter.setPen(colours[channel_]);
    painter.setBrush(colours[channel_]);
    painter.drawPolygon(shape);
    painter.setBrush(Qt::NoBrush);
}

void CurveControl::DrawCurve(QPainter& painter) const
{
    if (spline_.count < 2 || points_.size() < 2)
        return;
    QPolygon line;
    const double step = std::max(1e-3, width() / 256.0);
    for (double e = 256; e >= 0; e -= step) {
        const double v = std::clamp(e, static_cast<double>(points_.front().x), static_cast<double>(points_.back().x));
        line << QPoint(static_cast<int>(e + 0.5), static_cast<int>(spline_.Evaluate(v) + 0.5));
    }
    painter.setPen(Qt::white);
    painter.drawPolyline(line);
}
