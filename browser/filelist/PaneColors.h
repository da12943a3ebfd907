#pragma once
// The colours of every owner-drawn pane, list, tree and bar of the browser, so that the whole
// window follows one scheme: a warm orange hot look, a highlight-based selection look, and
// backgrounds from the classic system colours (or, were visual styles active, from their
// caption colours). Also the two fill and frame helpers for a raw device context.
//
// Visual styles are a fixed choice of this desktop (core/VisualStyles.h: none are bound); the
// choice is settled once per process at the first probe, while the system colours are read
// on every call, so a change of the desktop's palette shows at the next paint.
//
// Threads: the user-interface thread (the probe is settled once, atomically).

#include "platform/base/Types.h"
#include "platform/ui/DeviceContext.h"

// Settles the visual-styles answer once per process.
void ProbeVisualStyles();
bool AreVisualStylesActive();

COLORREF GetHotTopColor();
COLORREF GetHotBottomColor();
COLORREF GetHighlightColor();
COLORREF GetPaneBackgroundColor();
COLORREF GetHotLightColor();
COLORREF GetHighlightTextColor();
COLORREF GetHotItemFillColor();
COLORREF GetHeaderHotTopColor();
COLORREF GetHeaderHotBottomColor();
COLORREF GetSelectionFrameColor();
COLORREF GetSelectionTintColor();
COLORREF GetSeparatorColor();
COLORREF GetTabAreaColor();
// The selection of a list over a cell background, with and without the keyboard focus.
COLORREF GetFocusedSelectionColor(COLORREF background);
COLORREF GetUnfocusedSelectionColor(COLORREF background);

// Fills the rectangle with the colour.
void FillSolidRectHdc(HDC dc, const RECT& rect, COLORREF colour);
// A one-pixel frame on the inside of the rectangle.
void FrameRectHdc(HDC dc, const RECT& rect, COLORREF colour);
