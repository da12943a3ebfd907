#pragma once
// STAND-IN, to be replaced when the real SelectionMask lands in editing/view/: it declares only
// what the layer view calls, with the least behaviour the view's own tests need (the size, the
// bounds of rectangles, the points of a freehand path, the offset). At the merge, include the
// real header in its place and delete this file.
//
// Threads: the user-interface thread only.

#include "platform/base/Types.h"
#include "platform/ui/DeviceContext.h"

#include <algorithm>
#include <vector>

class SelectionMask {
public:
    void Init(int width, int height)
    {
        width_ = width;
        height_ = height;
        Clear();
    }
    void CopyFrom(const SelectionMask& other)
    {
        Init(other.width_, other.height_);
        bounds_ = other.bounds_;
    }
    void Reset(int mode)
    {
        mode_ = mode;
        points_.clear();
    }
    void Clear()
    {
        bounds_ = RECT{0xFFFF, 0xFFFF, 0, 0};
        points_.clear();
    }
    bool Contains(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width_ && y < height_ && x >= bounds_.left && x < bounds_.right &&
               y >= bounds_.top && y < bounds_.bottom;
    }
    RECT GetBounds() const
    {
        if (bounds_.right < bounds_.left || bounds_.bottom < bounds_.top)
            return RECT{0, 0, 0, 0};
        return bounds_;
    }
    void AddPolygonPoint(int x, int y) { points_.push_back(POINT{x, y}); }
    void ApplyPolygon() { points_.clear(); }
    void ApplyShape(int left, int top, int right, int bottom, int mode, int /*shape*/)
    {
        if (mode == 0 || GetBounds().right == 0)
            bounds_ = RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    }
    void Offset(int dx, int dy)
    {
        bounds_ = RECT{std::clamp<LONG>(bounds_.left + dx, 0, width_), std::clamp<LONG>(bounds_.top + dy, 0, height_),
                       std::clamp<LONG>(bounds_.right + dx, 0, width_),
                       std::clamp<LONG>(bounds_.bottom + dy, 0, height_)};
    }
    void DrawMarchingAnts(HDC /*dc*/, int /*zoomNum*/, int /*zoomDen*/, int /*originX*/, int /*originY*/)
    {
        ++antSteps_;
    }

    // Stand-in only: what the view's tests read.
    const std::vector<POINT>& StandInPoints() const { return points_; }
    int StandInAntSteps() const { return antSteps_; }

private:
    int mode_ = 0;
    int width_ = 0;
    int height_ = 0;
    RECT bounds_{0xFFFF, 0xFFFF, 0, 0};
    std::vector<POINT> points_;
    int antSteps_ = 0;
};
