#pragma once
// OverlayTracker: the overlay layer's hand on the view's input. The view gives it its mouse and
// key events (view pixels); it selects the object under a click, moves a movable object with the
// pointer, resizes the selected object by the frame handle that was pressed (turning the handle
// round when the object is dragged inside out), keeps the view's frame on the selected object
// and tells the object's handler each step, with the object's rectangle in image pixels.
//
// The view's widget keeps the pointer while a button is held, so a drag needs no capture here.
//
// Threads: the user-interface thread only.

#include "platform/base/Types.h"

class IOverlayView;
class OverlayLayer;
class OverlayObject;

// Hears the tracker's input after the tracker has handled it (view pixels).
class OverlayTrackerListener {
public:
    virtual ~OverlayTrackerListener() = default;
    virtual void OnLButtonDown(UINT flags, int x, int y) {}
    virtual void OnLButtonUp(UINT flags, int x, int y) {}
    virtual void OnMouseMove(UINT flags, int x, int y) {}
    virtual void* OnLButtonDblClk(UINT flags, int x, int y) { return nullptr; }
    virtual void OnSelectionChanged(OverlayObject* object, BOOL selected) {}
    virtual void OnKeyDown(UINT key, UINT repeat, UINT flags) {}
};

class OverlayTracker {
public:
    // Handles: 1 top-left, 2 top, 3 top-right, 4 left, 5 right, 6 bottom-left, 7 bottom,
    // 8 bottom-right.
    enum : int { kNoHandle = 0 };

    OverlayTracker(IOverlayView* view, OverlayLayer* layer) : view_(view), layer_(layer) {}
    virtual ~OverlayTracker() = default;
    OverlayTracker(const OverlayTracker&) = delete;
    OverlayTracker& operator=(const OverlayTracker&) = delete;

    void OnLButtonDown(UINT flags, int x, int y);
    void OnLButtonUp(UINT flags, int x, int y);
    void OnMouseMove(UINT flags, int x, int y);
    // The listener's answer; null without one.
    void* OnLButtonDblClk(UINT flags, int x, int y);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);

    // Image pixels.
    void BeginResize(POINT point);
    void BeginMove(POINT point);
    // Selects the object (when it is selectable) and deselects every other one.
    void Select(OverlayObject* object);
    void OnSelectionChanged(OverlayObject* object, BOOL selected);
    void RedrawHandles();
    // The handle that now stands where the pressed one was, for the new rectangle before it is
    // put the right way round.
    void FlipHandle(const RECT& rect);
    // The layer is deleting the object.
    void Forget(const OverlayObject* object);

    OverlayObject* GetSelected() const { return selected_; }
    int GetHandle() const { return handle_; }
    void SetHandle(int handle) { handle_ = handle; }
    bool IsDragging() const { return dragging_ != 0; }
    void SetListener(OverlayTrackerListener* listener) { listener_ = listener; }

private:
    void MakeSelected(OverlayObject* object);
    void ResizeStep(int dx, int dy);
    void MoveStep(int dx, int dy);
    void ShowFrame(const RECT& rect, const OverlayObject& object);

    IOverlayView* view_ = nullptr;
    OverlayLayer* layer_ = nullptr;
    int lastX_ = 0;
    int lastY_ = 0;
    int dragging_ = 0;
    int resizing_ = 0;
    OverlayObject* selected_ = nullptr;
    int handle_ = kNoHandle;
    OverlayTrackerListener* listener_ = nullptr;
};
