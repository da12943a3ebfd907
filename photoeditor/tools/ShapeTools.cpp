#include "photoeditor/tools/ShapeTools.h"

#include "imaging/Dib.h"
#include "imaging/Operations.h"
#include "photoeditor/tools/StrokeTools.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

struct ShapeDibDeleter {
    void operator()(Dib* dib) const { DeleteDib(dib); }
};
using ShapeDibPtr = std::unique_ptr<Dib, ShapeDibDeleter>;

RECT Box(QPoint a, QPoint b)
{
    return RECT{std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y())};
}

RECT Grown(RECT r, int by)
{
    return RECT{r.left - by, r.top - by, r.right + by, r.bottom + by};
}

// The pixels a path covers with the style, as a mask whose top left lies at origin.
void PaintPath(Dib* mask, QPoint origin, const QPainterPath& path, const ShapeStyle& style, bool outline, bool inside)
{
    const int height = mask->GetHeight();
    QImage image(mask->bits, mask->GetWidth(), height, static_cast<qsizetype>(mask->GetStride()),
                 QImage::Format_Grayscale8);
    QPainter painter(&image);
    // A hard nib, as the figures were always drawn.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Rows are stored bottom-up. A one-pixel pen draws a point at its pixel; wider pens and fills
    // cover the pixels whose centres they hold, so their points move to the centres.
    const bool thin = style.width <= 1;
    painter.setTransform(QTransform(1, 0, 0, -1, 0, thin ? height - 1 : height));
    const double centre = thin ? 0.0 : 0.5;
    painter.translate(centre - origin.x(), centre - origin.y());
    QPen pen(Qt::white, std::max(1, style.width), Qt::SolidLine, style.cap, Qt::RoundJoin);
    // A one-pixel pen runs through the pixel centres, as a line drawing does, not along the
    // edges of a one-pixel-wide shape.
    pen.setCosmetic(style.width <= 1);
    painter.setPen(outline ? pen : QPen(Qt::NoPen));
    painter.setBrush(inside ? QBrush(Qt::white) : QBrush(Qt::NoBrush));
    painter.drawPath(path);
}

// The area a path touches, grown by the pen, cut to the picture.
RECT PathArea(const QPainterPath& path, int width, QPoint size)
{
    const QRectF bounds = path.controlPointRect();
    const int grow = width + 2;
    RECT area{static_cast<LONG>(std::floor(bounds.left())) - grow, static_cast<LONG>(std::floor(bounds.top())) - grow,
              static_cast<LONG>(std::ceil(bounds.right())) + grow + 1,
              static_cast<LONG>(std::ceil(bounds.bottom())) + grow + 1};
    area.left = std::max<LONG>(area.left, 0);
    area.top = std::max<LONG>(area.top, 0);
    area.right = std::min<LONG>(area.right, size.x());
    area.bottom = std::min<LONG>(area.bottom, size.y());
    return area;
}

void InvertPixel(Dib* picture, BYTE* row, int x)
{
    const int bits = picture->header->biBitCount;
    if (bits < 8) {
        const int bit = x * bits;
        const BYTE all = static_cast<BYTE>(((1 << bits) - 1) << (8 - bits - bit % 8));
        row[bit / 8] = static_cast<BYTE>(row[bit / 8] ^ all);
        return;
    }
    for (int k = 0; k < bits / 8; ++k)
        row[x * (bits / 8) + k] = static_cast<BYTE>(~row[x * (bits / 8) + k]);
}

double Trunc(double v)
{
    return std::trunc(v);
}

Qt::PenCapStyle CapOf(int endCapStyle)
{
    return endCapStyle == 256 ? Qt::SquareCap : (endCapStyle == 512 ? Qt::FlatCap : Qt::RoundCap);
}

} // namespace

QPoint ConstrainLineEnd(QPoint point, QPoint anchor, bool shift)
{
    if (shift) {
        if (std::abs(point.y() - anchor.y()) < std::abs(point.x() - anchor.x()))
            point.setY(anchor.y());
        else
            point.setX(anchor.x());
    }
    if (point.x() != anchor.x())
        point.rx() += point.x() < anchor.x() ? -1 : 1;
    if (point.y() != anchor.y())
        point.ry() += point.y() < anchor.y() ? -1 : 1;
    return point;
}

QPoint SquarePoint(QPoint point, QPoint anchor)
{
    const int dx = std::abs(point.x() - anchor.x()), dy = std::abs(point.y() - anchor.y());
    if (dy < dx)
        point.setX(anchor.x() + (point.x() < anchor.x() ? -dy : dy));
    else
        point.setY(anchor.y() + (point.y() < anchor.y() ? -dx : dx));
    return point;
}

// ---- Shared ------------------------------------------------------------------------------------

CShapeTool::~CShapeTool() = default;

bool CShapeTool::Begin()
{
    EndWorkingCopy();
    return BeginWorkingCopy() != nullptr;
}

void CShapeTool::ToggleRubber(const QPainterPath& path, const ShapeStyle& style)
{
    Dib* working = WorkingCopy();
    if (!working)
        return;
    const RECT area = PathArea(path, style.width, GetImageSize());
    if (area.right <= area.left || area.bottom <= area.top)
        return;
    ShapeDibPtr mask(NewMaskDib(area.right - area.left, area.bottom - area.top, 0));
    if (!mask)
        return;
    PaintPath(mask.get(), QPoint(area.left, area.top), path, style, true, false);
    for (int y = 0; y < mask->GetHeight(); ++y) {
        const BYTE* m = mask->Row(y);
        BYTE* row = working->Row(area.top + y);
        for (int x = 0; x < mask->GetWidth(); ++x)
            if (m[x])
                InvertPixel(working, row, area.left + x);
    }
    InvalidateImageRect(area, false);
}

void CShapeTool::Finish(const QPainterPath& path, const ShapeStyle& style, COLORREF pen, COLORREF brush,
                        const RECT& undo)
{
    Dib* working = WorkingCopy();
    if (!working)
        return;
    const RECT area = PathArea(path, style.width, GetImageSize());
    Dib* result = nullptr;
    if (area.right > area.left && area.bottom > area.top) {
        const QPoint origin(area.left, area.top);
        const int width = area.right - area.left, height = area.bottom - area.top;
        ShapeDibPtr outline(NewMaskDib(width, height, 0));
        ShapeDibPtr inside(NewMaskDib(width, height, 0));
        if (outline && inside) {
            PaintPath(outline.get(), origin, path, style, true, false);
            if (style.filled)
                PaintPath(inside.get(), origin, path, style, false, true);
            if (GetImageFormat() == PF_RGB24) {
                // The patch holds the brush inside and the pen on the outline; the mask both.
                ShapeDibPtr patch(NewDib(width, height, 24));
                if (patch) {
                    FillDib24(patch.get(), brush);
                    PaintColourThroughMask(patch.get(), outline.get(), 0, 0, pen);
                    for (int y = 0; y < height; ++y)
                        for (int x = 0; x < width; ++x)
                            inside->Row(y)[x] = std::max(inside->Row(y)[x], outline->Row(y)[x]);
                    CompositeParams params;
                    params.x = area.left;
                    params.y = area.top;
                    params.mode = GetSettings().BlendMode;
                    params.opacity = GetSettings().Opacity;
                    result = CompositeDibsIntoNew(GetEditImage(), nullptr, patch.get(), inside.get(), params, 0, 0);
                }
            } else {
                PaintColourThroughMask(working, inside.get(), area.left, area.top, brush);
                PaintColourThroughMask(working, outline.get(), area.left, area.top, pen);
                result = TakeWorkingCopy();
            }
        }
    } else {
        result = CopyPicture(GetEditImage());
    }
    EndWorkingCopy();
    if (result)
        CommitEdit(result, undo, descriptionId_);
}

// ---- Line --------------------------------------------------------------------------------------

ShapeStyle CLineTool::Style() const
{
    ShapeStyle style;
    style.width = const_cast<CLineTool*>(this)->GetSettings().LineWidth;
    style.cap = CapOf(const_cast<CLineTool*>(this)->GetSettings().EndCapStyle);
    return style;
}

QPainterPath CLineTool::Figure(QPoint end) const
{
    const ToolSettings& settings = const_cast<CLineTool*>(this)->GetSettings();
    QPainterPath path;
    path.moveTo(start_);
    path.lineTo(end);
    const int style = settings.LineEndStyle;
    if (style == 0)
        return path;
    const double length = 2.0 * settings.LineWidth + 10;
    const int x0 = start_.x(), y0 = start_.y(), x1 = end.x(), y1 = end.y();
    double theta = 0;
    if (x0 == x1)
        theta = y1 < y0 ? 4.71238898038469 : 1.5707963267948966;
    else
        theta = std::atan(static_cast<double>(y1 - y0) / (x1 - x0));
    double a = theta + 0.785398163397448279, b = theta - 0.785398163397448279;
    if (x1 >= x0) {
        a += 3.141592653589793;
        b += 3.141592653589793;
    }
    auto barb = [&](int x, int y, double angle) {
        path.moveTo(x, y);
        path.lineTo(x + Trunc(length * std::cos(angle)), y + Trunc(length * std::sin(angle)));
    };
    if (style == 2 || style == 3) {
        barb(x1, y1, a);
        barb(x1, y1, b);
    }
    if (style == 1 || style == 3) {
        barb(x0, y0, a + 3.141592653589793);
        barb(x0, y0, b + 3.141592653589793);
    }
    return path;
}

QPoint CLineTool::Constrained(int x, int y, UINT flags) const
{
    return ConstrainLineEnd(QPoint(x, y), start_, (flags & kToolShift) != 0);
}

void CLineTool::OnButtonDown(int x, int y, UINT flags)
{
    colour_ = flags & kToolLButton ? GetForegroundColor() : (flags & kToolRButton ? GetBackgroundColor() : 0xFFFFFF);
    if (!Begin())
        return;
    start_ = end_ = QPoint(x, y);
    ToggleRubber(Figure(end_), Style());
}

void CLineTool::OnMouseMove(int x, int y, UINT flags)
{
    if (!Active() || !(flags & (kToolLButton | kToolRButton)))
        return;
    const QPoint point = Constrained(x, y, flags);
    ToggleRubber(Figure(end_), Style());
    ToggleRubber(Figure(point), Style());
    end_ = point;
}

void CLineTool::OnButtonUp(int x, int y, UINT flags)
{
    if (!Active())
        return;
    const QPoint point = Constrained(x, y, flags);
    ToggleRubber(Figure(end_), Style());
    const ToolSettings& settings = GetSettings();
    const int arrow = settings.LineEndStyle != 0 ? 2 * settings.LineWidth + 10 : 0;
    Finish(Figure(point), Style(), colour_, colour_, Grown(Box(start_, point), settings.LineWidth + 2 * arrow));
}

// ---- Rectangle and ellipse ---------------------------------------------------------------------

QPainterPath CBoxTool::Figure(QPoint end, bool square) const
{
    if (square)
        end = SquarePoint(end, start_);
    const QRectF box = QRectF(QPointF(start_), QPointF(end)).normalized();
    QPainterPath path;
    const int corners = const_cast<CBoxTool*>(this)->GetSettings().RoundedCorners;
    if (ellipse_)
        path.addEllipse(box);
    else if (corners > 0)
        // Corner ellipses of corners % of the width and height each way; 50 makes an ellipse.
        path.addRoundedRect(box, 2.0 * corners, 2.0 * corners, Qt::RelativeSize);
    else
        path.addRect(box);
    return path;
}

void CBoxTool::OnButtonDown(int x, int y, UINT flags)
{
    if (!(flags & kToolLButton) || drawing_ || !Begin())
        return;
    start_ = end_ = QPoint(x, y);
    endSquared_ = false;
    drawing_ = true;
}

void CBoxTool::OnMouseMove(int x, int y, UINT flags)
{
    if (!drawing_)
        return;
    ShapeStyle rubber;
    rubber.width = GetSettings().LineWidth;
    if (end_ != start_)
        ToggleRubber(Figure(end_, endSquared_), rubber);
    end_ = QPoint(x, y);
    endSquared_ = !ellipse_ && (flags & kToolShift);
    if (end_ != start_)
        ToggleRubber(Figure(end_, endSquared_), rubber);
}

void CBoxTool::OnButtonUp(int x, int y, UINT flags)
{
    if (!drawing_)
        return;
    drawing_ = false;
    const ToolSettings settings = GetSettings();
    ShapeStyle style;
    style.width = settings.LineWidth;
    if (end_ != start_)
        ToggleRubber(Figure(end_, endSquared_), style);
    style.filled = settings.Filled != 0;
    const QPoint release(x, y);
    const bool square = !ellipse_ && (flags & kToolShift);
    Finish(Figure(release, square), style, GetForegroundColor(), GetBackgroundColor(),
           Grown(Box(start_, release), settings.LineWidth));
}

// ---- Polygon -----------------------------------------------------------------------------------

namespace {

QPainterPath Segment(QPoint a, QPoint b)
{
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    return path;
}

} // namespace

void CPolygonTool::OnButtonDown(int x, int y, UINT flags)
{
    if ((flags & kToolLButton) && vertices_.empty()) {
        if (!Begin())
            return;
        vertices_.push_back(QPoint(x, y));
        mouse_ = QPoint(x, y);
    }
    if ((flags & kToolRButton) && !vertices_.empty())
        FinishPolygon();
}

void CPolygonTool::OnMouseMove(int x, int y, UINT)
{
    if (!Active() || vertices_.empty())
        return;
    ShapeStyle rubber;
    rubber.width = GetSettings().LineWidth;
    if (mouse_ != vertices_.back())
        ToggleRubber(Segment(vertices_.back(), mouse_), rubber);
    mouse_ = QPoint(x, y);
    if (mouse_ != vertices_.back())
        ToggleRubber(Segment(vertices_.back(), mouse_), rubber);
}

void CPolygonTool::OnButtonUp(int x, int y, UINT)
{
    if (!Active() || vertices_.empty())
        return;
    const QPoint point(x, y);
    if (vertices_.size() == 1 && point == vertices_.front())
        return;
    // The rubber segment to the point stays as the new edge.
    if (mouse_ != point) {
        ShapeStyle rubber;
        rubber.width = GetSettings().LineWidth;
        if (mouse_ != vertices_.back())
            ToggleRubber(Segment(vertices_.back(), mouse_), rubber);
        if (point != vertices_.back())
            ToggleRubber(Segment(vertices_.back(), point), rubber);
    }
    vertices_.push_back(point);
    mouse_ = point;
    const QPoint d = point - vertices_.front();
    if (std::sqrt(static_cast<double>(d.x()) * d.x() + static_cast<double>(d.y()) * d.y()) < 5)
        FinishPolygon();
}

void CPolygonTool::FinishPolygon()
{
    ShapeStyle style;
    style.width = GetSettings().LineWidth;
    // Every edge and the segment to the pointer go before the figure is drawn.
    for (std::size_t i = 1; i < vertices_.size(); ++i)
        if (vertices_[i] != vertices_[i - 1])
            ToggleRubber(Segment(vertices_[i - 1], vertices_[i]), style);
    if (mouse_ != vertices_.back())
        ToggleRubber(Segment(vertices_.back(), mouse_), style);
    if (vertices_.back() != vertices_.front())
        vertices_.push_back(vertices_.front());
    const ToolSettings settings = GetSettings();
    style.filled = settings.Filled != 0;
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.moveTo(vertices_.front());
    RECT bounds{vertices_.front().x(), vertices_.front().y(), vertices_.front().x(), vertices_.front().y()};
    for (const QPoint& v : vertices_) {
        path.lineTo(v);
        bounds = RECT{std::min<LONG>(bounds.left, v.x()), std::min<LONG>(bounds.top, v.y()),
                      std::max<LONG>(bounds.right, v.x()), std::max<LONG>(bounds.bottom, v.y())};
    }
    vertices_.clear();
    Finish(path, style, GetForegroundColor(), GetBackgroundColor(), Grown(bounds, settings.LineWidth));
}

// ---- Bézier curve ------------------------------------------------------------------------------

ShapeStyle CBezierTool::Style() const
{
    ShapeStyle style;
    style.width = const_cast<CBezierTool*>(this)->GetSettings().LineWidth;
    style.cap = CapOf(const_cast<CBezierTool*>(this)->GetSettings().EndCapStyle);
    return style;
}

QPainterPath CBezierTool::Curve(const QPoint (&points)[4]) const
{
    QPainterPath path;
    path.moveTo(points[0]);
    // While the control points sit on the ends the curve is still its base line.
    if (points[1] == points[0] && points[2] == points[3])
        path.lineTo(points[3]);
    else
        path.cubicTo(points[1], points[2], points[3]);
    return path;
}

void CBezierTool::OnButtonDown(int x, int y, UINT flags)
{
    if (phase_ != 0)
        return;
    colour_ = flags & kToolLButton ? GetForegroundColor() : (flags & kToolRButton ? GetBackgroundColor() : 0xFFFFFF);
    if (!Begin())
        return;
    points_[0] = QPoint(x, y);
    for (QPoint& p : rubber_)
        p = points_[0];
    phase_ = 1;
}

void CBezierTool::OnMouseMove(int x, int y, UINT)
{
    if (phase_ < 1 || phase_ > 3 || !Active())
        return;
    if (rubber_[3] != rubber_[0] || rubber_[1] != rubber_[0])
        ToggleRubber(Curve(rubber_), Style());
    if (phase_ == 1) {
        rubber_[3] = QPoint(x, y);
    } else {
        rubber_[2] = QPoint(x, y);
        rubber_[1] = phase_ == 2 ? QPoint(x, y) : points_[1];
    }
    if (rubber_[3] != rubber_[0] || rubber_[1] != rubber_[0])
        ToggleRubber(Curve(rubber_), Style());
}

void CBezierTool::OnButtonUp(int x, int y, UINT)
{
    if (phase_ < 1 || !Active())
        return;
    const QPoint point(x, y);
    const bool shown = rubber_[3] != rubber_[0] || rubber_[1] != rubber_[0];
    if (phase_ == 1) {
        if (shown)
            ToggleRubber(Curve(rubber_), Style());
        points_[3] = point;
        rubber_[0] = rubber_[1] = points_[0];
        rubber_[2] = rubber_[3] = points_[3];
        if (rubber_[3] != rubber_[0])
            ToggleRubber(Curve(rubber_), Style());
        phase_ = 2;
        return;
    }
    if (phase_ == 2) {
        points_[1] = point;
        if (GetSettings().ControlPoints == 1) {
            points_[2] = point;
            phase_ = 4;
        } else {
            phase_ = 3;
            return;
        }
    } else if (phase_ == 3) {
        points_[2] = point;
        phase_ = 4;
    }
    if (shown)
        ToggleRubber(Curve(rubber_), Style());
    RECT bounds{points_[0].x(), points_[0].y(), points_[0].x(), points_[0].y()};
    for (const QPoint& p : points_)
        bounds = RECT{std::min<LONG>(bounds.left, p.x()), std::min<LONG>(bounds.top, p.y()),
                      std::max<LONG>(bounds.right, p.x()), std::max<LONG>(bounds.bottom, p.y())};
    phase_ = 0;
    Finish(Curve(points_), Style(), colour_, colour_, Grown(bounds, GetSettings().LineWidth));
}
