// The page's rectangles, pixel ratios and drawing.
#include "printlayout/engine/Page.h"

#include "printlayout/engine/Tool.h"
#include "printlayout/engine/Units.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Pixels kept free around the page in its view.
constexpr int kViewBorder = 10;

bool IsPrintQuality(int quality)
{
    return quality == 0 || quality == 6 || quality == 7;
}

double Ratio(double pixels, double real)
{
    return real > 0 ? pixels / real : 0.0;
}

} // namespace

const CLayoutSettings& CPage::GetLayoutSettings() const
{
    static const CLayoutSettings defaults;
    return settings_ ? *settings_ : defaults;
}

void CPage::ViewHasSized(int width, int height)
{
    const double realWidth = dim_.GetRealWidth(), realHeight = dim_.GetRealHeight();
    const int room = std::max(0, width - 2 * kViewBorder), roomHeight = std::max(0, height - 2 * kViewBorder);
    if (realWidth <= 0 || realHeight <= 0) {
        drawRect_ = QRect();
        return;
    }
    const double scale = std::min(room / realWidth, roomHeight / realHeight);
    const int w = static_cast<int>(realWidth * scale), h = static_cast<int>(realHeight * scale);
    drawRect_ = QRect((width - w) / 2, (height - h) / 2, w, h);
}

QRect CPage::GetPagePrintRect() const
{
    return printRect_.isEmpty() ? QRect(QPoint(0, 0), drawRect_.size()) : printRect_;
}

QRect CPage::TargetRect(int quality) const
{
    return IsPrintQuality(quality) ? GetPagePrintRect() : drawRect_;
}

double CPage::GetPixelToUnitWidthRatio() const
{
    return Ratio(drawRect_.width(), dim_.GetRealWidth());
}

double CPage::GetPixelToUnitHeightRatio() const
{
    return Ratio(drawRect_.height(), dim_.GetRealHeight());
}

double CPage::GetUnitToPixelWidthRatio() const
{
    return Ratio(dim_.GetRealWidth(), drawRect_.width());
}

double CPage::GetUnitToPixelHeightRatio() const
{
    return Ratio(dim_.GetRealHeight(), drawRect_.height());
}

void CPage::CalculateCreationPosAndSize(const CTool* tool, QPoint point, CToolDim& out) const
{
    const double width = tool ? tool->GetDim().GetRealWidth() : 0.0;
    const double height = tool ? tool->GetDim().GetRealHeight() : 0.0;
    const double pageWidth = dim_.GetRealWidth(), pageHeight = dim_.GetRealHeight();
    const double x = point.x() * GetUnitToPixelWidthRatio(), y = point.y() * GetUnitToPixelHeightRatio();
    out = CToolDim(std::clamp(x, 0.0, std::max(0.0, pageWidth - width)),
                   std::clamp(y, 0.0, std::max(0.0, pageHeight - height)), std::min(width, pageWidth),
                   std::min(height, pageHeight), engine::UNIT_REAL);
}

CTool* CPage::ToolAt(QPoint point) const
{
    const double sx = GetPixelToUnitWidthRatio(), sy = GetPixelToUnitHeightRatio();
    for (auto it = tools_.rbegin(); it != tools_.rend(); ++it) {
        const CToolDim& d = (*it)->GetDim();
        const QRectF rect(drawRect_.left() + d.GetRealXPos() * sx, drawRect_.top() + d.GetRealYPos() * sy,
                          d.GetRealWidth() * sx, d.GetRealHeight() * sy);
        if (rect.contains(QPointF(point)))
            return it->get();
    }
    return nullptr;
}

void CPage::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    CTool* tool = ToolAt(event->position().toPoint());
    const bool adding = (event->modifiers() & Qt::ControlModifier) != 0;
    if (!adding)
        SelectAll(0);
    if (tool)
        tool->Select(0, adding ? !tool->IsSelected() : 1);
    update();
    // The host shows the selection's rectangle.
    Query(QUERY_STATUS_REFRESH, nullptr);
}

void CPage::Draw(int quality, QPainter& painter)
{
    painter.save();
    DrawPage(quality, painter);
    painter.restore();
    // Page types draw their pages their own way; the marks go over whatever they drew.
    if (quality == 1 && GetLayoutSettings().showZOrder == 1)
        DrawZOrder(painter);
}

void CPage::DrawPage(int quality, QPainter& painter)
{
    if (quality < 0 || quality > 7 || quality == 5)
        return;
    const QRect rect = TargetRect(quality);
    painter.fillRect(rect, Qt::white);
    if (!IsPrintQuality(quality)) {
        painter.setPen(focus_ && quality == 1 ? QPen(GetFocussedToolColor(), 5) : QPen(Qt::black));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
    const CLayoutSettings& settings = GetLayoutSettings();
    if (quality == 2 && settings.showGrid)
        DrawGrid(quality, painter);
    if ((quality == 1 || quality == 2) && settings.showMargin)
        DrawMargin(quality, painter);
    DrawTools(quality, painter);
}

void CPage::DrawMargin(int quality, QPainter& painter)
{
    const QRect rect = TargetRect(quality);
    const double sx = GetPixelToUnitWidthRatio(), sy = GetPixelToUnitHeightRatio();
    const QRectF inner(rect.left() + margins_.GetRealLeft() * sx, rect.top() + margins_.GetRealTop() * sy,
                       rect.width() - (margins_.GetRealLeft() + margins_.GetRealRight()) * sx,
                       rect.height() - (margins_.GetRealTop() + margins_.GetRealBottom()) * sy);
    painter.save();
    painter.setPen(QPen(GetLayoutSettings().marginColor, 0, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(inner);
    painter.restore();
}

void CPage::DrawGrid(int quality, QPainter& painter)
{
    const QRect rect = TargetRect(quality);
    const CPageDim& grid = GetLayoutSettings().grid;
    const double stepX = grid.GetRealWidth() * GetPixelToUnitWidthRatio();
    const double stepY = grid.GetRealHeight() * GetPixelToUnitHeightRatio();
    // A step below two pixels would fill the page with lines; such a grid is not drawn.
    if (stepX < 2 || stepY < 2)
        return;
    painter.save();
    painter.setPen(QPen(GetLayoutSettings().gridColor, 0));
    for (double x = rect.left() + stepX; x < rect.right(); x += stepX)
        painter.drawLine(QPointF(x, rect.top()), QPointF(x, rect.bottom()));
    for (double y = rect.top() + stepY; y < rect.bottom(); y += stepY)
        painter.drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
    painter.restore();
}

// A numbered tag at each tool's top left corner, drawn over every tool, so that one hidden
// under another still shows its place.
void CPage::DrawZOrder(QPainter& painter)
{
    const QRect rect = TargetRect(1);
    const double sx = Ratio(rect.width(), dim_.GetRealWidth()), sy = Ratio(rect.height(), dim_.GetRealHeight());
    painter.save();
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    int place = 0;
    for (const auto& tool : tools_) {
        const CToolDim& d = tool->GetDim();
        const QString text = QString::number(++place);
        const QPoint corner(static_cast<int>(rect.left() + d.GetRealXPos() * sx),
                            static_cast<int>(rect.top() + d.GetRealYPos() * sy));
        const QRect tag(corner, QSize(metrics.horizontalAdvance(text) + 6, metrics.height() + 2));
        painter.setPen(QPen(Qt::black));
        painter.setBrush(QColor(255, 255, 160));
        painter.drawRect(tag.adjusted(0, 0, -1, -1));
        painter.drawText(tag, Qt::AlignCenter, text);
    }
    painter.restore();
}

void CPage::DrawTools(int quality, QPainter& painter)
{
    const QRect rect = TargetRect(quality);
    const double sx = Ratio(rect.width(), dim_.GetRealWidth()), sy = Ratio(rect.height(), dim_.GetRealHeight());
    for (const auto& tool : tools_) {
        const CToolDim& d = tool->GetDim();
        const QRectF target(rect.left() + d.GetRealXPos() * sx, rect.top() + d.GetRealYPos() * sy,
                            d.GetRealWidth() * sx, d.GetRealHeight() * sy);
        painter.save();
        tool->Draw(quality, painter, target);
        painter.restore();
    }
}
