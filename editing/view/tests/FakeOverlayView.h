#pragma once
// A window for the overlay's tests: it maps coordinates as the layer view does at zoom 1 and
// scroll 0 (view (x, y) is picture (x - 1, y - 1)), finds frame handles as the layer view does
// (8 x 8 squares centred on the frame's corners and edge middles) and records what it is told.

#include "editing/view/OverlayLayer.h"

#include <string>
#include <vector>

class FakeOverlayView : public IOverlayView {
public:
    void SetDib(Dib* dib, BOOL) override { dib_ = dib; }
    Dib* GetDib() const override { return dib_; }
    void SetInputHandler(OverlayTracker* handler) override { handler_ = handler; }
    void SetOverlayOwner(void* owner) override { owner_ = owner; }
    POINT ViewToImage(int x, int y) const override { return POINT{x - 1, y - 1}; }
    int HitTestFrameHandle(int x, int y) const override
    {
        if (!handles_)
            return 0;
        for (int handle = 1; handle <= 8; ++handle) {
            const POINT p = HandlePoint(handle);
            if (x >= p.x - 4 && x < p.x + 4 && y >= p.y - 4 && y < p.y + 4)
                return handle;
        }
        return 0;
    }
    void SetFrame(const RECT* frame, BOOL handles) override
    {
        frame_ = frame ? *frame : RECT{0, 0, 0, 0};
        handles_ = frame && frame->right > frame->left && frame->bottom > frame->top && handles;
    }
    void InvalidateFrame(BOOL) override {}
    void InvalidateImageRect(const RECT& rect, BOOL) override { invalidated.push_back(rect); }
    void InvalidateAll() override { ++wholeInvalidations; }
    void UpdateNow() override { ++updates; }

    // The view point of a handle of the current frame.
    POINT HandlePoint(int handle) const
    {
        const int xs[3] = {frame_.left, (frame_.left + frame_.right) / 2, frame_.right};
        const int ys[3] = {frame_.top, (frame_.top + frame_.bottom) / 2, frame_.bottom};
        static const int column[9] = {0, 0, 1, 2, 0, 2, 0, 1, 2};
        static const int row[9] = {0, 0, 0, 0, 1, 1, 2, 2, 2};
        return POINT{xs[column[handle]] + 1, ys[row[handle]] + 1};
    }
    // The view point of a picture point.
    static POINT At(int x, int y) { return POINT{x + 1, y + 1}; }

    const RECT& Frame() const { return frame_; }
    bool FrameHasHandles() const { return handles_; }
    OverlayTracker* Handler() const { return handler_; }
    void* Owner() const { return owner_; }

    std::vector<RECT> invalidated;
    int wholeInvalidations = 0;
    int updates = 0;

private:
    Dib* dib_ = nullptr;
    OverlayTracker* handler_ = nullptr;
    void* owner_ = nullptr;
    RECT frame_{0, 0, 0, 0};
    bool handles_ = false;
};
