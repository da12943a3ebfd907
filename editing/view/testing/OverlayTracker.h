#pragma once
// STAND-IN, to be replaced when the real OverlayTracker lands in editing/view/: it declares only
// the input calls the layer view forwards while forwarding is on, and counts them for the
// view's tests. At the merge, include the real header in its place and delete this file.
//
// Threads: the user-interface thread only.

#include "platform/base/Types.h"

class OverlayTracker {
public:
    void OnLButtonDown(UINT /*flags*/, int x, int y) { Count(x, y); }
    void OnLButtonUp(UINT /*flags*/, int x, int y) { Count(x, y); }
    void OnMouseMove(UINT /*flags*/, int x, int y) { Count(x, y); }
    void* OnLButtonDblClk(UINT /*flags*/, int x, int y)
    {
        Count(x, y);
        return nullptr;
    }
    void OnKeyDown(UINT /*key*/, UINT /*repeat*/, UINT /*flags*/) { ++standInCalls; }

    // Stand-in only: what the view's tests read.
    int standInCalls = 0;
    POINT standInLast{-1, -1};

private:
    void Count(int x, int y)
    {
        ++standInCalls;
        standInLast = POINT{x, y};
    }
};
