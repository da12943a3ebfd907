#pragma once
// The two small windows beside the image view, driven by the view's messages.
//
// The magnifier ("QOR Magnify Window") shows an enlarged part of the shown page around a centre
// point: floating as a round or square lens over the picture (transparent to the pointer), or
// docked in a pane. The overview ("QOR Survey Window") shows the whole page reduced to the
// window with a frame around the part the view shows; dragging in it scrolls the view through
// the view's scroll-to and get-origin messages.
//
// The overview reduces a large page on a background thread; one reduction runs in the program
// at a time. The thread hands its result to the window by a posted message, which the window
// takes on its own thread (a window that is gone meanwhile frees the result unseen).
//
// Threads: both windows and every function here belong to the user-interface thread.

#include "imaging/Dib.h"
#include "platform/ui/Window.h"

class QWidget;

// Magnifier messages (lParam as noted).
enum : UINT {
    kMagnifierZoom = 1036,          // double*: the view's zoom
    kMagnifierCentre = 1037,        // POINT*: the centre in page pixels
    kMagnifierQuality = 1038,       // 2 cubic, 1 linear, else pixel replication
    kMagnifierRound = 1040,         // round flag (never round while docked)
    kMagnifierImage = 1041,         // Image*: the image shown, not owned
    kMagnifierSize = 1043,          // SIZE*: width and height
    kMagnifierMagnification = 1044, // double*
    kMagnifierDocked = 1045,        // docked flag
    kMagnifierRelative = 1046,      // the magnification applies on top of the view's zoom
};

// Overview messages.
enum : UINT {
    kOverviewPageSize = 1041,    // SIZE*: the page's width and height
    kOverviewBitmap = 1042,      // HBITMAP: the page, reduced at once
    kOverviewViewWindow = 1043,  // HWND: the view's image window
    kOverviewZoom = 1047,        // double*: the view's zoom
    kOverviewOrigin = 1048,      // POINT*: the view's scroll origin
    kOverviewLimits = 1049,      // POINT*: the view's scroll limits
    kOverviewPicture = 1051,     // const Dib* or null: a picture to show instead, not owned
    kOverviewLiveScroll = 1052,  // dragging scrolls the view at once
    kOverviewExtraHeight = 1053, // pixels the owner keeps below the picture
    kOverviewStopScaling = 1055, // stops the background reduction
    kOverviewBitmapAsync = 1056, // HBITMAP or null: the page, reduced in the background
    kOverviewScaled = 1057,      // posted by the background reduction with its result
    // A drag handed on by a window that holds the pointer (the preview bar's survey button):
    // lParam x | y << 16, 16-bit signed words in the overview's client pixels.
    kOverviewButtonDown = 0x0201,
    kOverviewMouseMove = 0x0200,
    kOverviewButtonUp = 0x0202,
};

// A child window of the parent (the view's image window for a floating lens, a pane for a
// docked one), 0 x 0 until sized.
HWND CreateMagnifyWindow(QWidget* parent);
// A 200 x 200 window at (0, 0): a child of the parent, or with child false a tool window of it.
HWND CreateSurveyWindow(QWidget* parent, bool child);
// Stops the background reduction and waits for its thread to end.
void SurveyStopScaling();
