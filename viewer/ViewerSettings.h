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
};

inline Settings ReadSettings(COptions* options)
{
    Settings s;
    if (!options)
        return s;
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
    return s;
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
