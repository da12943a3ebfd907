#include "editing/tools/BubbleTextTool.h"

#include "editing/manager/EditMgr.h"
#include "editing/view/EditDIBView.h"
#include "editing/view/OverlayTracker.h"
#include "editing/view/SelectionMask.h"

#include <QCursor>

#include <cstring>

namespace {

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool Inside(LONG value, LONG from, LONG to)
{
    return value >= from && value <= to;
}

// New storage with nothing drawn into it, for an object whose style has not come yet.
Dib* Blank(int width, int height, bool grey)
{
    RGBQUAD ramp[256];
    for (int i = 0; i < 256; ++i)
        ramp[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    Dib* dib = grey ? NewDib(width, height, 8, 256, ramp) : NewDib(width, height, 24);
    if (dib)
        std::memset(dib->bits, 0, dib->GetImageSize());
    return dib;
}

} // namespace

CBubbleTextTool::~CBubbleTextTool()
{
    if (IEditMgr* manager = Manager())
        manager->EndOverlay();
}

IEditMgr* CBubbleTextTool::Manager() const
{
    return view_ ? dynamic_cast<IEditMgr*>(view_->GetEditMgr()) : nullptr;
}

OverlayLayer* CBubbleTextTool::Layer() const
{
    return view_ ? view_->GetOverlayLayer() : nullptr;
}

RECT CBubbleTextTool::VisibleRect() const
{
    RECT visible{0, 0, 0, 0};
    if (view_)
        view_->GetVisibleImageRect(&visible);
    return visible;
}

RECT CBubbleTextTool::ClampToVisible(const RECT& r, const RECT& v)
{
    return RECT{Inside(r.left, v.left, v.right) ? r.left : v.left, Inside(r.top, v.top, v.bottom) ? r.top : v.top,
                Inside(r.right, v.left, v.right) ? r.right : v.right,
                Inside(r.bottom, v.top, v.bottom) ? r.bottom : v.bottom};
}

void CBubbleTextTool::AttachView(CEditDIBView* view)
{
    if (view)
        view_ = view;
    fromSelection_ = keepPlacement_ = false;
    POINT corner{0, 0};
    IEditMgr* manager = Manager();
    if (!manager)
        return;
    if (Layer() && CLayerContent::object) {
        // Attached again (the page's reset): the bubble stays where it was, inside the view.
        corner = CLayerContent::object->GetPosition();
        const RECT old = CLayerContent::object->GetRect();
        const RECT clamped = ClampToVisible(old, VisibleRect());
        if (!SameRect(old, clamped)) {
            corner = POINT{clamped.left, clamped.top};
            width_ = std::max<LONG>(1, clamped.right - clamped.left);
            height_ = std::max<LONG>(1, clamped.bottom - clamped.top);
            keepPlacement_ = true;
        }
    }
    CLayerContent::object = nullptr;
    CLayerHandler::object = nullptr;
    manager->EndOverlay();
    manager->BeginOverlay();
    OverlayLayer* layer = Layer();
    if (!layer)
        return;
    if (OverlayObject* picture = layer->GetObject(0))
        picture->selectable = FALSE;
    SelectionMask* selection = view_->GetSelection();
    const RECT bounds = selection ? selection->GetBounds() : RECT{};
    if (bounds.right > bounds.left && bounds.bottom > bounds.top) {
        selection->Clear();
        corner = POINT{bounds.left, bounds.top};
        width_ = bounds.right - bounds.left;
        height_ = bounds.bottom - bounds.top;
        fromSelection_ = true;
    }
    OverlayObject* bubble = layer->AddObject(this, this, FALSE);
    if (!bubble)
        return;
    bubble->AddFlags(OverlayObject::kResizable | OverlayObject::kMovable);
    bubble->maskHitTest = FALSE;
    bubble->Select(TRUE);
    bubble->MoveTo(corner.x, corner.y);
    layer->GetTracker()->Select(bubble);
    layer->GetTracker()->RedrawHandles();
    view_->viewport()->update();
    layer->Compose();
    const RECT placed = bubble->GetRect();
    Notify(0, &placed);
}

BOOL CBubbleTextTool::OnSetCursor(QWidget* window, UINT hitTest, UINT)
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

void CBubbleTextTool::SetSize(int width, int height)
{
    if (width == width_ && height == height_)
        return;
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    RenderText(false);
}

RECT CBubbleTextTool::GetBubbleRect() const
{
    const POINT p = CLayerContent::object ? CLayerContent::object->GetPosition() : POINT{0, 0};
    return RECT{p.x, p.y, p.x + width_, p.y + height_};
}

void CBubbleTextTool::SetTextStyle(std::unique_ptr<BubbleStyle> style)
{
    style_ = std::move(style);
    RenderText(true);
    if (OverlayLayer* layer = Layer())
        layer->Compose();
}

void CBubbleTextTool::ShowFrame(const RECT& rect)
{
    if (view_)
        view_->InvalidateImageRectInflated(rect, FALSE);
}

void CBubbleTextTool::RenderText(bool notify)
{
    OverlayObject* bubble = CLayerContent::object;
    if (!bubble)
        return;
    const RECT current = GetBubbleRect();
    if (!style_) {
        SetObjectImages(Blank(width_, height_, false), Blank(width_, height_, true));
        return;
    }
    bool kept = false;
    if (fromSelection_) {
        fromSelection_ = false;
        kept = notify;
        notify = false;
    }
    if (keepPlacement_) {
        keepPlacement_ = false;
        kept = kept || notify;
        notify = false;
    }
    if (notify && view_) {
        view_->SetFrame(nullptr, TRUE);
        ShowFrame(current);
        bubble->SetRect(ClampToVisible(style_->rect, VisibleRect()));
        const RECT moved = bubble->GetRect();
        view_->SetFrame(&moved, (bubble->flags & OverlayObject::kResizable) != 0);
        ShowFrame(moved);
        style_->rect = GetBubbleRect();
        Notify(0, &style_->rect);
    } else {
        style_->rect = current;
    }
    Dib* picture = RenderBubble(*style_, false);
    Dib* mask = RenderBubble(*style_, true);
    bubble->SetOpacity(style_->opacity);
    SetObjectImages(picture, mask);
    // The page hears where a kept bubble is, or its next style would move the bubble away.
    if (kept) {
        const RECT placed = GetBubbleRect();
        Notify(0, &placed);
    }
}
