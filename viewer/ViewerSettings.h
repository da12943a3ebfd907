#pragma once
// What the viewer's picture files share: the viewer settings they read (through the locked
// options handle, when they are needed) and small tests on pictures.

#include "core/Options.h"
#include "core/OptionsViewer.h"
#include "plugins/host/Image.h"
#include "viewer/Viewer.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace viewer_detail {

// The viewer settings used here, read through the locked handle when they are needed.
struct Settings {
    int readAhead = 1;
    int cacheBehind = 1;
    int wrap = 1;
    int autoShrink = 1;
    int autoZoom = 0;
    int autoSizeWindow = 0;
    int panLock = 0;
    int backgroundStyle = 0;
    COLORREF backgroundColour = 0;
    int zoomMode = kZoomFitPicture;
    // Play, sticky zoom, page strip and dithering (from the display options).
    int sequenceMode = 0;
    int autoPlay = 1;
    int flipDelay = 2000;
    int autoFlipReady = 1;
    int playAudio = 1;
    int stickyZoom = 0;
    int showPageView = 1;
    int dither8 = 1;
    int dither16 = 1;
    // The window: full screen, always on top, placement, sizing and its bars.
    int fullScreenMode = 0;
    int alwaysOnTop = 0;
    int autoSaveWindowPosition = 1;
    int autoCenterWindow = 1;
    int showPlaceHolder = 0;
    int showMenu = 1;
    int showToolbar = 1;
    int showStatusbar = 1;
    int showFullPath = 0;
    int blankCursor = 1;
    // The display gamma when gamma is used, else 1.
    double gamma = 1.0;
};

// Background style 2: a picture tiled behind the page, which forces the colour reduction.
constexpr int kBackgroundImage = 2;

inline Settings ReadSettings(COptions* options)
{
    Settings s;
    if (!options)
        return s;
    {
        LockedSharedPtr<CViewerOptions> area = options->GetViewerOptions();
        LockHolder<CViewerOptions> o(area);
        s.readAhead = o->ssReadAhead;
        s.cacheBehind = o->ssCacheBehind;
        s.wrap = o->ssWrap;
        s.autoShrink = o->autoShrink;
        s.autoZoom = o->autoZoom;
        s.autoSizeWindow = o->autoSizeWindow;
        s.panLock = o->panLock;
        s.backgroundStyle = o->backgroundStyle;
        s.backgroundColour = o->backgroundColour;
        s.zoomMode = o->zoomMode;
        s.sequenceMode = o->ssSequenceMode;
        s.autoPlay = o->ssAuto;
        s.flipDelay = o->ssFlipDelay;
        s.autoFlipReady = o->autoFlipReady;
        s.playAudio = o->ssPlayAudio;
        s.stickyZoom = o->stickyZoom;
        s.showPageView = o->showPageView;
        s.fullScreenMode = o->fullScreenMode;
        s.alwaysOnTop = o->alwaysOnTop;
        s.autoSaveWindowPosition = o->autoSaveWindowPosition;
        s.autoCenterWindow = o->autoCenterWindow;
        s.showPlaceHolder = o->showPlaceHolder;
        s.showMenu = o->showMenu;
        s.showToolbar = o->showToolbar;
        s.showStatusbar = o->showStatusbar;
        s.showFullPath = o->showFullPath;
        s.blankCursor = o->blankCursor;
    }
    // One area at a time: the display options are never locked inside the viewer options.
    LockedSharedPtr<CDisplayOptions> displayArea = options->GetDisplayOptions();
    LockHolder<CDisplayOptions> d(displayArea);
    s.dither8 = d->dither8;
    s.dither16 = d->dither16;
    s.gamma = d->useGamma ? d->gammaVal : 1.0;
    return s;
}

// Changes viewer options under their lock.
template <class Change> void ChangeViewerOptions(COptions* options, Change change)
{
    if (!options)
        return;
    LockedSharedPtr<CViewerOptions> area = options->GetViewerOptions();
    LockHolder<CViewerOptions> o(area);
    change(*o.Get());
}

// Scrolls the view so that its origin (clamped to the scroll limits) is there.
inline void ScrollViewTo(ImageView* view, POINT origin)
{
    SendMessage(view->GetImageWindowHandle(), kViewScrollTo, 0, reinterpret_cast<LPARAM>(&origin));
}

inline std::int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

inline bool IsFitting(int mode)
{
    return mode == kZoomFitWidth || mode == kZoomFitHeight || mode == kZoomFitPicture;
}

inline bool PageComplete(Image* image)
{
    return image && image->IsPageReady(-1);
}

} // namespace viewer_detail
