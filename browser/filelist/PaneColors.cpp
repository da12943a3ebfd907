#include "browser/filelist/PaneColors.h"

#include "core/VisualStyles.h"
#include "imaging/Dib.h"
#include "platform/ui/SystemLook.h"

#include <QPainter>

#include <atomic>
#include <mutex>

namespace {

std::once_flag probed;
std::atomic<bool> active{false};

} // namespace

void ProbeVisualStyles()
{
    std::call_once(probed, [] { active.store(UxThemeAvailable() && UxIsAppThemed()); });
}

bool AreVisualStylesActive()
{
    ProbeVisualStyles();
    return active.load();
}

COLORREF GetHotTopColor()
{
    return RGB(255, 213, 140);
}
COLORREF GetHotBottomColor()
{
    return RGB(255, 173, 85);
}
COLORREF GetHighlightColor()
{
    return GetSysColor(COLOR_HIGHLIGHT);
}
COLORREF GetHighlightTextColor()
{
    return GetSysColor(COLOR_HIGHLIGHTTEXT);
}
COLORREF GetHotItemFillColor()
{
    return RGB(255, 238, 194);
}
COLORREF GetHeaderHotTopColor()
{
    return RGB(254, 252, 227);
}
COLORREF GetHeaderHotBottomColor()
{
    return RGB(253, 219, 148);
}
COLORREF GetSelectionFrameColor()
{
    return RGB(49, 106, 197);
}

COLORREF GetPaneBackgroundColor()
{
    return GetSysColor(AreVisualStylesActive() ? COLOR_GRADIENTINACTIVECAPTION : COLOR_BTNFACE);
}

COLORREF GetHotLightColor()
{
    return GetSysColor(AreVisualStylesActive() ? COLOR_HOTLIGHT : COLOR_BTNTEXT);
}

COLORREF GetSelectionTintColor()
{
    const double weight = AreVisualStylesActive() ? 0.6 : 0.4;
    return Dib::BlendColor(GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_WINDOW), weight);
}

COLORREF GetSeparatorColor()
{
    const int base = AreVisualStylesActive() ? COLOR_GRADIENTINACTIVECAPTION : COLOR_GRAYTEXT;
    return Dib::BlendColor(GetSysColor(base), RGB(0, 0, 0), 0.8);
}

COLORREF GetTabAreaColor()
{
    if (!AreVisualStylesActive())
        return GetSysColor(COLOR_BTNFACE);
    return Dib::BlendColor(GetSysColor(COLOR_ACTIVECAPTION), GetSysColor(COLOR_WINDOW), 0.23);
}

COLORREF GetFocusedSelectionColor(COLORREF background)
{
    if (!AreVisualStylesActive())
        return GetSysColor(COLOR_HIGHLIGHT);
    return Dib::BlendColor(GetSysColor(COLOR_HIGHLIGHT), background, 0.7);
}

COLORREF GetUnfocusedSelectionColor(COLORREF background)
{
    return Dib::BlendColor(GetSysColor(COLOR_HIGHLIGHT), background, 0.4);
}

void FillSolidRectHdc(HDC dc, const RECT& rect, COLORREF colour)
{
    dc->Painter().fillRect(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top),
                           ToQColor(colour));
}

void FrameRectHdc(HDC dc, const RECT& rect, COLORREF colour)
{
    FillSolidRectHdc(dc, RECT{rect.left, rect.top, rect.right, rect.top + 1}, colour);
    FillSolidRectHdc(dc, RECT{rect.left, rect.bottom - 1, rect.right, rect.bottom}, colour);
    FillSolidRectHdc(dc, RECT{rect.left, rect.top, rect.left + 1, rect.bottom}, colour);
    FillSolidRectHdc(dc, RECT{rect.right - 1, rect.top, rect.right, rect.bottom}, colour);
}
