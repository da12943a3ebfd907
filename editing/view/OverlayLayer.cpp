#include "editing/view/OverlayLayer.h"

#include "editing/view/OverlayTracker.h"
#include "imaging/Operations.h"
#include "platform/ui/SystemLook.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

bool IsEmpty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// As the system unites rectangles: an empty one adds nothing.
RECT Union(const RECT& a, const RECT& b)
{
    if (IsEmpty(a))
        return IsEmpty(b) ? RECT{0, 0, 0, 0} : b;
    if (IsEmpty(b))
        return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

RECT Intersection(const RECT& a, const RECT& b)
{
    const RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    return IsEmpty(r) ? RECT{0, 0, 0, 0} : r;
}

RECT Inflated(const RECT& r, int dx, int dy)
{
    return RECT{r.left - dx, r.top - dy, r.right + dx, r.bottom + dy};
}

// Black over [left, right) x [top, bottom) of a 24-bit canvas; the rectangle lies inside it.
void FillCanvasRect(Dib& canvas, const RECT& r)
{
    if (IsEmpty(r))
        return;
    for (LONG y = r.top; y < r.bottom; ++y)
        std::memset(canvas.Row(y) + 3 * static_cast<std::size_t>(r.left), 0,
                    3 * static_cast<std::size_t>(r.right - r.left));
}

// A copy of the picture with every covered pixel halfway to the highlight colour.
Dib* Tinted(const Dib& image, const Dib* mask, COLORREF highlight)
{
    Dib* copy = NewDib(image.GetWidth(), image.GetHeight(), 24, 0, nullptr, image.bits);
    if (!copy)
        return nullptr;
    const bool useMask = mask && mask->header && mask->header->biBitCount == 8 &&
                         mask->GetWidth() == image.GetWidth() && mask->GetHeight() == image.GetHeight();
    const BYTE tint[3] = {GetBValue(highlight), GetGValue(highlight), GetRValue(highlight)};
    for (LONG y = 0; y < copy->GetHeight(); ++y) {
        BYTE* row = copy->Row(y);
        for (LONG x = 0; x < copy->GetWidth(); ++x) {
            if (useMask && mask->Row(y)[x] == 0)
                continue;
            for (int c = 0; c < 3; ++c)
                row[3 * x + c] = static_cast<BYTE>(row[3 * x + c] / 2 + tint[c] / 2);
        }
    }
    return copy;
}

} // namespace

// ---- Content ---------------------------------------------------------------------------------

void CLayerContent::SetObjectImages(Dib* image, Dib* mask)
{
    if (object) {
        object->SetImages(image, mask);
        return;
    }
    DeleteDib(image);
    DeleteDib(mask);
}

// ---- Objects ---------------------------------------------------------------------------------

OverlayObject::OverlayObject(CLayerContent* client, OverlayLayer* layer, BOOL ownsClient)
    : ownsClient(ownsClient), layer(layer), client(client)
{
    if (client) {
        client->object = this;
        client->Render();
    }
}

// The handler and a borrowed client may be gone already (a tool may go before its layer).
OverlayObject::~OverlayObject()
{
    if (ownsClient)
        delete client;
    DeleteDib(image);
    DeleteDib(mask);
}

RECT OverlayObject::GetRect() const
{
    if (!image)
        return RECT{x, y, x, y};
    return RECT{x, y, x + image->GetWidth(), y + image->GetHeight()};
}

void OverlayObject::InvalidateRect()
{
    if (layer)
        layer->Invalidate(GetRect());
}

void OverlayObject::SetImages(Dib* newImage, Dib* newMask)
{
    InvalidateRect();
    if (newImage != image)
        DeleteDib(image);
    if (newMask != mask)
        DeleteDib(mask);
    image = newImage;
    mask = newMask;
    InvalidateRect();
}

void OverlayObject::MoveTo(int newX, int newY)
{
    InvalidateRect();
    x = newX;
    y = newY;
    if (layer && layer->GetTracker())
        layer->GetTracker()->RedrawHandles();
    InvalidateRect();
}

// The object moved by (dx, dy): twice that around its new place covers where it was.
void OverlayObject::MoveBy(int dx, int dy)
{
    x += dx;
    y += dy;
    if (layer)
        layer->Invalidate(Inflated(GetRect(), 2 * std::abs(dx), 2 * std::abs(dy)));
}

void OverlayObject::ResizeBy(int dLeft, int dTop, int dRight, int dBottom)
{
    InvalidateRect();
    const RECT r = GetRect();
    Resized(RECT{r.left - dLeft, r.top - dTop, r.right + dRight, r.bottom + dBottom});
}

void OverlayObject::SetRect(const RECT& rect)
{
    InvalidateRect();
    Resized(rect);
}

void OverlayObject::Resized(RECT r)
{
    if (layer && layer->GetTracker())
        layer->GetTracker()->FlipHandle(r);
    r = RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
             std::max(r.top, r.bottom)};
    x = r.left;
    y = r.top;
    if (client)
        client->SetSize(r.right - r.left, r.bottom - r.top);
    InvalidateRect();
}

void OverlayObject::Select(BOOL select)
{
    if (highlight && (select != 0) != (selected != 0))
        InvalidateRect();
    selected = select;
    if (layer && layer->GetTracker())
        layer->GetTracker()->OnSelectionChanged(this, select);
}

void OverlayObject::SetVisible(BOOL show)
{
    visible = show;
    InvalidateRect();
}

void OverlayObject::SetOpacity(int value)
{
    opacity = value;
    InvalidateRect();
}

void OverlayObject::SetHandler(CLayerHandler* newHandler)
{
    handler = newHandler;
    if (handler)
        handler->object = this;
}

bool OverlayObject::HitTest(int px, int py, int threshold) const
{
    const RECT r = GetRect();
    if (px < r.left || px >= r.right || py < r.top || py >= r.bottom)
        return false;
    if (!maskHitTest || !mask)
        return true;
    const int mx = px - x, my = py - y;
    if (!mask->header || mask->header->biBitCount != 8 || mx >= mask->GetWidth() || my >= mask->GetHeight())
        return false;
    return mask->Row(my)[mx] > threshold;
}

// ---- Layer -----------------------------------------------------------------------------------

OverlayLayer::OverlayLayer(IOverlayView* view) : view_(view), tracker_(new OverlayTracker(view, this))
{
    objects_.Reset(kInitialSlots);
    view_->SetInputHandler(tracker_);
    view_->SetOverlayOwner(this);
}

OverlayLayer::~OverlayLayer()
{
    RemoveAll();
    view_->SetInputHandler(nullptr);
    view_->SetOverlayOwner(nullptr);
    if (canvas_ && view_->GetDib() == canvas_)
        view_->SetDib(nullptr, TRUE);
    DeleteDib(canvas_);
    delete tracker_;
}

void OverlayLayer::DropCanvas()
{
    if (!canvas_)
        return;
    if (view_->GetDib() == canvas_)
        view_->SetDib(nullptr, FALSE);
    DeleteDib(canvas_);
    canvas_ = nullptr;
}

BOOL OverlayLayer::CreateCanvas(int width, int height)
{
    DropCanvas();
    canvas_ = NewDib(width, height, 24);
    if (!canvas_)
        return FALSE;
    view_->SetDib(canvas_, TRUE);
    return TRUE;
}

OverlayObject* OverlayLayer::AddObject(CLayerContent* client, CLayerHandler* handler, BOOL ownsClient)
{
    auto* object = new (std::nothrow) OverlayObject(client, this, ownsClient);
    if (!object) {
        if (ownsClient)
            delete client;
        return nullptr;
    }
    object->MoveTo(0, 0);
    object->visible = TRUE;
    if (!objects_.Append(object)) {
        // The client and handler stay the caller's to use; neither keeps the refused object.
        if (!ownsClient && client)
            client->object = nullptr;
        delete object;
        return nullptr;
    }
    object->SetHandler(handler);
    Invalidate(object->GetRect());
    return object;
}

void OverlayLayer::RemoveAll()
{
    while (!objects_.Empty()) {
        OverlayObject* object = objects_[0];
        Invalidate(object->GetRect());
        objects_.RemoveAt(0);
        tracker_->Forget(object);
        delete object;
    }
}

bool OverlayLayer::Invalidate(const RECT& rect)
{
    const RECT wanted = dirty_ ? Union(dirtyRect_, rect) : rect;
    const RECT canvas = canvas_ ? RECT{0, 0, canvas_->GetWidth(), canvas_->GetHeight()} : RECT{0, 0, 0, 0};
    dirtyRect_ = Intersection(wanted, canvas);
    dirty_ = 1;
    return !IsEmpty(dirtyRect_);
}

OverlayObject* OverlayLayer::ObjectAt(int x, int y) const
{
    for (int i = objects_.Count() - 1; i >= 0; --i)
        if (objects_[i]->HitTest(x, y, kHitThreshold))
            return objects_[i];
    return nullptr;
}

OverlayObject* OverlayLayer::GetObject(int index) const
{
    return index >= 0 && index < objects_.Count() ? objects_[index] : nullptr;
}

void OverlayLayer::Compose()
{
    if (!dirty_)
        return;
    if (canvas_) {
        FillCanvasRect(*canvas_, dirtyRect_);
        for (const OverlayObject* object : objects_)
            if (object->visible)
                ComposeObject(*object);
    }
    view_->InvalidateImageRect(dirtyRect_, FALSE);
    view_->UpdateNow();
    dirty_ = 0;
}

void OverlayLayer::ComposeObject(const OverlayObject& object)
{
    if (!object.image)
        return;
    CompositeParams params;
    params.x = object.x;
    params.y = object.y;
    params.mode = object.blendMode;
    params.opacity = object.opacity;
    params.clip = &dirtyRect_;
    Dib* tinted = object.selected && object.highlight ? Tinted(*object.image, object.mask, GetSysColor(COLOR_HIGHLIGHT))
                                                      : nullptr;
    CompositeDibs(canvas_, nullptr, tinted ? tinted : object.image, object.mask, params, 0, 0);
    DeleteDib(tinted);
}
