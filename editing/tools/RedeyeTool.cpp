#include "editing/tools/RedeyeTool.h"

#include "editing/manager/EditMgr.h"
#include "editing/view/EditDIBView.h"
#include "editing/view/OverlayClients.h"
#include "editing/view/OverlayTracker.h"
#include "editing/view/SelectionMask.h"
#include "imaging/Geometry.h"
#include "imaging/Operations.h"

#include <QPainter>

#include <algorithm>

CRedeyeTool::~CRedeyeTool()
{
    if (IEditMgr* manager = Manager())
        manager->EndOverlay();
}

IEditMgr* CRedeyeTool::Manager() const
{
    return view_ ? dynamic_cast<IEditMgr*>(view_->GetEditMgr()) : nullptr;
}

OverlayLayer* CRedeyeTool::Layer() const
{
    return view_ ? view_->GetOverlayLayer() : nullptr;
}

void CRedeyeTool::AttachView(CEditDIBView* view)
{
    if (view)
        view_ = view;
    IEditMgr* manager = Manager();
    if (!manager)
        return;
    manager->EndOverlay();
    manager->BeginOverlay();
    OverlayLayer* layer = Layer();
    if (!layer)
        return;
    width_ = height_ = 0;
    POINT position{0, 0};
    SelectionMask* selection = view_->GetSelection();
    const RECT bounds = selection ? selection->GetBounds() : RECT{};
    if (bounds.right > bounds.left && bounds.bottom > bounds.top) {
        selection->Clear();
        width_ = bounds.right - bounds.left;
        height_ = bounds.bottom - bounds.top;
        position = POINT{bounds.left, bounds.top};
    }
    showCorrection = 0;
    OverlayObject* circle = layer->AddObject(this, this, FALSE);
    if (!circle)
        return;
    circle->AddFlags(OverlayObject::kResizable | OverlayObject::kMovable);
    circle->maskHitTest = FALSE;
    circle->MoveTo(position.x, position.y);
    layer->GetTracker()->Select(circle);
    layer->GetTracker()->RedrawHandles();
    if (OverlayObject* picture = layer->GetObject(0))
        picture->selectable = FALSE;
    layer->Compose();
}

BOOL CRedeyeTool::OnButtonDown(UINT, int x, int y)
{
    OverlayLayer* layer = Layer();
    if (!view_ || !layer || !CLayerContent::object)
        return FALSE;
    const POINT p = view_->ViewToImage(x, y);
    RECT reach = view_->ImageRectToView(CLayerContent::object->GetRect());
    reach = view_->ViewRectToImage(
        RECT{reach.left - kGrabReach, reach.top - kGrabReach, reach.right + kGrabReach, reach.bottom + kGrabReach});
    if (p.x >= reach.left && p.x < reach.right && p.y >= reach.top && p.y < reach.bottom)
        return FALSE; // the tracker moves or resizes the ellipse
    width_ = height_ = 1;
    Render();
    CLayerContent::object->MoveTo(p.x, p.y);
    layer->GetTracker()->Select(CLayerContent::object);
    layer->GetTracker()->SetHandle(1);
    layer->GetTracker()->BeginResize(p);
    return TRUE;
}

BOOL CRedeyeTool::OnSetCursor(QWidget* window, UINT hitTest, UINT)
{
    if (hitTest != HTCLIENT || !view_ || !CLayerContent::object)
        return FALSE;
    const QPoint q = view_->viewport()->mapFromGlobal(QCursor::pos());
    const POINT p = view_->ViewToImage(q.x(), q.y());
    const RECT r = CLayerContent::object->GetRect();
    if (p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom)
        return FALSE;
    (window ? window : view_->viewport())->setCursor(Qt::SizeAllCursor);
    return TRUE;
}

void CRedeyeTool::SetSize(int width, int height)
{
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    Render();
}

RECT CRedeyeTool::GetEyeRect() const
{
    const POINT p = CLayerContent::object ? CLayerContent::object->GetPosition() : POINT{0, 0};
    return RECT{p.x, p.y, p.x + width_, p.y + height_};
}

void CRedeyeTool::ShowCorrectionNow(int on)
{
    showCorrection = on;
    RenderAndCompose();
}

void CRedeyeTool::RenderAndCompose()
{
    Render();
    if (OverlayLayer* layer = Layer())
        layer->Compose();
}

void CRedeyeTool::SetAmount(int value)
{
    amount = value;
    RenderAndCompose();
}

void CRedeyeTool::SetShowOutline(BOOL show)
{
    showOutline = show;
    RenderAndCompose();
}

void CRedeyeTool::SetEyeColor(int index)
{
    eyeColor = index;
    RenderAndCompose();
}

void CRedeyeTool::SetCustomColor(COLORREF colour)
{
    customColor = colour;
    eyeColor = 4;
    RenderAndCompose();
}

// ---- Rendering --------------------------------------------------------------------------------

void CRedeyeTool::DrawOutline(QPainter& painter) const
{
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.drawEllipse(QRect(0, 0, width_ - 1, height_ - 1));
}

// The patch under the ellipse, corrected; null when the correction fails.
Dib* CRedeyeTool::CorrectedPatch()
{
    OverlayLayer* layer = Layer();
    const OverlayObject* picture = layer ? layer->GetObject(0) : nullptr;
    if (!picture || !picture->image || !CLayerContent::object)
        return nullptr;
    IEditMgr* manager = Manager();
    IHostAppCB* host = manager ? manager->GetHost() : nullptr;
    if (host)
        host->BeginProgress(FALSE, nullptr);
    const POINT at = CLayerContent::object->GetPosition();
    Dib* patch = NewDib(width_, height_, 24);
    Dib* corrected = nullptr;
    if (patch) {
        PasteDibAt(patch, picture->image, POINT{-at.x, -at.y}, nullptr, nullptr);
        corrected =
            RemoveRedEyeDib(patch, amount, RECT{0, 0, width_, height_}, eyeColor, customColor, nullptr, nullptr);
        DeleteDib(patch);
    }
    if (host) {
        host->ReportProgress(0, 0);
        // The progress display opened above is closed again, whatever the correction gave.
        host->EndProgress();
    }
    return corrected;
}

void CRedeyeTool::Render()
{
    if (width_ <= 0 || height_ <= 0)
        return;
    Dib* image = nullptr;
    if (showCorrection) {
        Dib* corrected = CorrectedPatch();
        if (!corrected)
            return;
        image = corrected;
        if (showOutline) {
            DibSectionCanvas canvas;
            if (canvas.CreateFrom(*corrected)) {
                DrawOutline(*canvas.Painter());
                if (Dib* outlined = canvas.ToDib()) {
                    DeleteDib(image);
                    image = outlined;
                }
            }
        }
    } else {
        DibSectionCanvas canvas;
        if (!canvas.Create(width_, height_, false))
            return;
        canvas.Painter()->setBrush(Qt::white);
        DrawOutline(*canvas.Painter());
        image = canvas.ToDib();
    }
    DibSectionCanvas mask;
    Dib* maskDib = nullptr;
    if (mask.Create(width_, height_, true)) {
        mask.Painter()->setPen(Qt::white);
        mask.Painter()->setBrush(showCorrection ? Qt::white : Qt::black);
        mask.Painter()->drawEllipse(QRect(0, 0, width_ - 1, height_ - 1));
        maskDib = mask.ToDib();
    }
    if (!image) {
        DeleteDib(maskDib);
        return;
    }
    SetObjectImages(image, maskDib);
    if (view_ && view_->GetEditMgr())
        view_->GetEditMgr()->RefreshPreview(FALSE, FALSE, FALSE, FALSE);
}
