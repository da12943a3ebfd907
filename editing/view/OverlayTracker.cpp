#include "editing/view/OverlayTracker.h"

#include "editing/view/OverlayLayer.h"

#include <cstdlib>

namespace {

struct Deltas {
    int left, top, right, bottom;
};

// How far each edge moves when a handle is dragged by (dx, dy): the signs of dx for the left
// and right edges and of dy for the top and bottom edges, by handle.
Deltas HandleDeltas(int handle, int dx, int dy)
{
    static const Deltas signs[9] = {{0, 0, 0, 0}, {-1, -1, 0, 0}, {0, -1, 0, 0}, {0, -1, 1, 0}, {-1, 0, 0, 0},
                                    {0, 0, 1, 0}, {-1, 0, 0, 1},  {0, 0, 0, 1},  {0, 0, 1, 1}};
    const Deltas& s = signs[handle >= 1 && handle <= 8 ? handle : 0];
    return {s.left * dx, s.top * dy, s.right * dx, s.bottom * dy};
}

BOOL Resizable(const OverlayObject& object)
{
    return (object.flags & OverlayObject::kResizable) ? TRUE : FALSE;
}

} // namespace

void OverlayTracker::OnLButtonDown(UINT flags, int x, int y)
{
    const POINT point = view_->ViewToImage(x, y);
    const int handle = view_->HitTestFrameHandle(x, y);
    if (handle != kNoHandle) {
        handle_ = handle;
        BeginResize(point);
        return;
    }
    OverlayObject* hit = layer_->ObjectAt(point.x, point.y);
    if (hit && hit->selectable) {
        const OverlayObject* previous = selected_;
        MakeSelected(hit);
        if (hit->highlight || (previous && previous->highlight))
            layer_->Compose();
        BeginMove(point);
    }
    view_->InvalidateAll();
    if (listener_)
        listener_->OnLButtonDown(flags, x, y);
}

void OverlayTracker::BeginResize(POINT point)
{
    if (!selected_)
        return;
    lastX_ = point.x;
    lastY_ = point.y;
    dragging_ = 1;
    resizing_ = 1;
    if (selected_->handler) {
        const RECT rect = selected_->GetRect();
        selected_->handler->OnBeginResize(&rect);
    }
}

void OverlayTracker::BeginMove(POINT point)
{
    if (!selected_ || !(selected_->flags & OverlayObject::kMovable))
        return;
    dragging_ = 1;
    lastX_ = point.x;
    lastY_ = point.y;
    resizing_ = 0;
    if (selected_->handler) {
        const RECT rect = selected_->GetRect();
        selected_->handler->OnBeginMove(&rect);
    }
}

void OverlayTracker::OnMouseMove(UINT flags, int x, int y)
{
    const POINT point = view_->ViewToImage(x, y);
    if (dragging_ && selected_) {
        const int dx = point.x - lastX_, dy = point.y - lastY_;
        if (resizing_)
            ResizeStep(dx, dy);
        else
            MoveStep(dx, dy);
        const RECT rect = selected_->GetRect();
        view_->InvalidateImageRect(RECT{rect.left - std::abs(dx), rect.top - std::abs(dy), rect.right + std::abs(dx),
                                        rect.bottom + std::abs(dy)},
                                   FALSE);
        lastX_ = point.x;
        lastY_ = point.y;
    }
    if (listener_)
        listener_->OnMouseMove(flags, x, y);
}

void OverlayTracker::ResizeStep(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    view_->SetFrame(nullptr, FALSE);
    const Deltas d = HandleDeltas(handle_, dx, dy);
    selected_->ResizeBy(d.left, d.top, d.right, d.bottom);
    const RECT rect = selected_->GetRect();
    ShowFrame(rect, *selected_);
    layer_->Compose();
    if (selected_->handler)
        selected_->handler->OnResizing(&rect);
}

void OverlayTracker::MoveStep(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    const RECT from = selected_->GetRect();
    ShowFrame(RECT{from.left + dx, from.top + dy, from.right + dx, from.bottom + dy}, *selected_);
    selected_->MoveBy(dx, dy);
    layer_->Compose();
    if (selected_->handler) {
        const RECT rect = selected_->GetRect();
        selected_->handler->OnMoving(&rect);
    }
}

void OverlayTracker::OnLButtonUp(UINT flags, int x, int y)
{
    dragging_ = 0;
    if (selected_ && selected_->handler) {
        const RECT rect = selected_->GetRect();
        if (resizing_)
            selected_->handler->OnEndResize(&rect);
        else
            selected_->handler->OnEndMove(&rect);
    }
    if (listener_)
        listener_->OnLButtonUp(flags, x, y);
}

void* OverlayTracker::OnLButtonDblClk(UINT flags, int x, int y)
{
    if (selected_ && selected_->handler) {
        const POINT point = view_->ViewToImage(x, y);
        selected_->handler->OnObjectDoubleClick(point.x - selected_->x, point.y - selected_->y);
    }
    return listener_ ? listener_->OnLButtonDblClk(flags, x, y) : nullptr;
}

void OverlayTracker::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (listener_)
        listener_->OnKeyDown(key, repeat, flags);
}

void OverlayTracker::Select(OverlayObject* object)
{
    if (object && object->selectable)
        MakeSelected(object);
}

void OverlayTracker::MakeSelected(OverlayObject* object)
{
    selected_ = object;
    for (int i = 0; i < layer_->GetObjectCount(); ++i) {
        OverlayObject* other = layer_->GetObject(i);
        if (other != object && other->selected)
            other->Select(FALSE);
    }
    object->Select(TRUE);
}

void OverlayTracker::OnSelectionChanged(OverlayObject* object, BOOL selected)
{
    if (listener_)
        listener_->OnSelectionChanged(object, selected);
    ShowFrame(object->GetRect(), *object);
}

void OverlayTracker::RedrawHandles()
{
    view_->InvalidateFrame(FALSE);
    if (selected_) {
        ShowFrame(selected_->GetRect(), *selected_);
    } else {
        const RECT none{0, 0, 0, 0};
        view_->SetFrame(&none, FALSE);
    }
    view_->InvalidateFrame(FALSE);
}

void OverlayTracker::ShowFrame(const RECT& rect, const OverlayObject& object)
{
    view_->SetFrame(&rect, Resizable(object));
}

// The handle by the way the rectangle turned: inside out horizontally only, vertically only,
// or both.
void OverlayTracker::FlipHandle(const RECT& rect)
{
    static const int flipped[9][3] = {{0, 0, 0}, {3, 6, 8}, {7, 7, 7}, {1, 8, 6}, {5, 5, 5},
                                      {4, 4, 4}, {8, 1, 3}, {2, 2, 2}, {6, 3, 1}};
    const bool h = rect.left >= rect.right;
    const bool v = rect.top >= rect.bottom;
    if ((!h && !v) || handle_ < 1 || handle_ > 8)
        return;
    handle_ = flipped[handle_][h && v ? 2 : h ? 0 : 1];
}

void OverlayTracker::Forget(const OverlayObject* object)
{
    if (selected_ != object)
        return;
    selected_ = nullptr;
    dragging_ = 0;
    RedrawHandles();
}
