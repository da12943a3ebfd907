#include "editing/tools/RotateAngleTool.h"

#include "editing/manager/EditMgr.h"
#include "editing/view/EditDIBView.h"
#include "platform/ui/DeviceContext.h"
#include "platform/ui/KeyState.h"
#include "platform/ui/SystemLook.h"

#include <QPainter>

#include <cmath>
#include <numbers>

CRotateAngleTool::~CRotateAngleTool()
{
    if (view_)
        view_->viewport()->setCursor(Qt::ArrowCursor);
}

double CRotateAngleTool::LineAngle(int x0, int y0, int x1, int y1)
{
    if (x1 == x0)
        return 90.0;
    return std::atan(static_cast<double>(y1 - y0) / static_cast<double>(x1 - x0)) * 180.0 / std::numbers::pi;
}

void CRotateAngleTool::Invalidate(bool)
{
    if (view_)
        view_->InvalidateAll();
}

void CRotateAngleTool::SetActive(BOOL on)
{
    active_ = on;
    if (on)
        Invalidate(false);
}

void CRotateAngleTool::AttachView(CEditDIBView* view)
{
    if (view)
        view_ = view;
    if (active_)
        Invalidate(true);
}

BOOL CRotateAngleTool::OnButtonDown(UINT, int x, int y)
{
    if (!active_)
        return FALSE;
    startX_ = x;
    startY_ = y;
    return TRUE;
}

BOOL CRotateAngleTool::OnMouseMove(UINT flags, int x, int y)
{
    if (!active_)
        return FALSE;
    if (flags & MK_LBUTTON) {
        endX_ = x;
        endY_ = y;
        Invalidate(false);
    }
    return TRUE;
}

BOOL CRotateAngleTool::OnButtonUp(UINT, int x, int y)
{
    if (!active_)
        return FALSE;
    const double angle = LineAngle(startX_, startY_, x, y);
    Notify(0, &angle);
    startX_ = startY_ = endX_ = endY_ = 0;
    return TRUE;
}

void CRotateAngleTool::PaintLine(QPainter& painter) const
{
    if (startX_ == endX_ && startY_ == endY_)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QPen(Qt::white, kPenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::white);
    painter.drawLine(startX_, startY_, endX_, endY_);
    painter.restore();
}

BOOL CRotateAngleTool::OnPaint()
{
    if (!active_ || !view_)
        return FALSE;
    QImage& surface = view_->ToolSurface();
    QPainter painter(&surface);
    painter.setClipRegion(view_->ToolPaintRegion());
    QRect covered;
    auto* manager = dynamic_cast<IEditMgr*>(view_->GetEditMgr());
    // The unturned picture, 24-bit for deep ones.
    if (const Dib* picture = manager ? manager->GetSourceDib(TRUE) : nullptr) {
        int num = 1, den = 1;
        view_->GetZoomRatio(&num, &den);
        const POINT scroll = view_->GetScrollPosition();
        DeviceContext dc(painter);
        RECT drawn{0, 0, 0, 0};
        if (view_->DrawDib(picture, &drawn, &dc, nullptr, scroll.x, scroll.y, num, den))
            covered = QRect(QPoint(drawn.left, drawn.top), QPoint(drawn.right - 1, drawn.bottom - 1));
    }
    PaintLine(painter);
    const QRect update = view_->ToolPaintRegion().boundingRect();
    painter.setClipRegion(QRegion(update) - QRegion(covered));
    painter.fillRect(update, ToQColor(view_->GetBackgroundColor()));
    return TRUE;
}

BOOL CRotateAngleTool::OnSetCursor(QWidget* window, UINT hitTest, UINT)
{
    if (hitTest != HTCLIENT || !view_)
        return FALSE;
    QWidget* target = window ? window : view_->viewport();
    target->setCursor(lineMode == kVerticalLine     ? Qt::SizeVerCursor
                      : lineMode == kHorizontalLine ? Qt::SizeHorCursor
                                                    : Qt::ArrowCursor);
    return TRUE;
}
