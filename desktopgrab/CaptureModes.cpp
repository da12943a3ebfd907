#include "desktopgrab/CaptureRun.h"
#include "desktopgrab/GrabStrings.h"

namespace desktopgrab {

using capture::InputEvent;
using capture::WindowId;
using capture::XSession;

namespace {

constexpr int kLeftButton = 1;
constexpr int kRightButton = 3;

ScreenRect Union(const ScreenRect& a, const ScreenRect& b)
{
    if (a.Empty())
        return b;
    if (b.Empty())
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

} // namespace

bool CaptureRun::CancelledBy(const InputEvent& event) const
{
    return (event.kind == InputEvent::ButtonPress && event.button == kRightButton) ||
           (event.kind == InputEvent::Woken && QuitRequested());
}

CaptureRun::Taken CaptureRun::Take()
{
    const int width = session_->Width();
    const int height = session_->Height();
    switch (s_.nSource) {
    case Desktop: {
        Taken taken{GrabWithCursor({0, 0, width, height})};
        Flash({0, 0, width, height});
        return taken;
    }
    case ForegroundWindow:
    case ClientArea: {
        ScreenRect frame, client;
        if (!session_->WindowRects(session_->ActiveWindow(), &frame, &client))
            return {};
        const ScreenRect rect = s_.nSource == ForegroundWindow ? frame : client;
        Taken taken{GrabWithCursor(rect)};
        Flash(rect);
        return taken;
    }
    case FixedRegion:
    case SelectedRegion: {
        // The screen as it was at the trigger, without the selection's own drawing.
        const Pixels frozen = session_->Grab({0, 0, width, height});
        if (frozen.argb.empty())
            return {};
        const std::optional<ScreenRect> rect = s_.nSource == FixedRegion ? RunFixedRegion(frozen) : RunSelectedRegion(frozen);
        if (!rect)
            return {{}, true};
        return {Crop(frozen, *rect)};
    }
    case ChildWindow: {
        const std::optional<WindowId> window = RunWindowPicker();
        if (!window)
            return {{}, true};
        return TakeWindow(*window, false);
    }
    case MenuUnderCursor: {
        Taken taken = TakeWindow(session_->TopWindowAtPointer(), true);
        return taken;
    }
    default:
        return {};
    }
}

CaptureRun::Taken CaptureRun::TakeWindow(WindowId window, bool flash)
{
    ScreenRect frame, client;
    if (!session_->WindowRects(window, &frame, &client))
        return {};
    Taken taken{GrabWithCursor(frame)};
    if (flash && !taken.picture.argb.empty())
        Flash(frame);
    return taken;
}

Pixels CaptureRun::GrabWithCursor(const ScreenRect& rect)
{
    Pixels picture = session_->Grab(rect);
    if (s_.fIncMouse != 1 || picture.argb.empty())
        return picture;
    if (const std::optional<capture::CursorImage> cursor = session_->Cursor()) {
        // The grab starts where the rectangle meets the screen.
        DrawCursorAt(picture, *cursor, cursor->x - std::max(rect.left, 0), cursor->y - std::max(rect.top, 0));
    }
    return picture;
}

void CaptureRun::Flash(const ScreenRect& rect)
{
    for (int i = 0; i < 3; ++i) {
        session_->ShowHighlight(rect);
        session_->Flush();
        host_.Pause(100);
        session_->ShowHighlight({});
        session_->Flush();
        host_.Pause(100);
    }
}

std::optional<ScreenRect> CaptureRun::RunSelectedRegion(const Pixels& frozen)
{
    session_->ShowSelectionWindow(&frozen, XSession::Pointer::Cross);
    bool tracking = false;
    bool painted = false;
    int pressX = 0, pressY = 0;
    ScreenRect band, label;
    const auto draw = [&](int x, int y) {
        session_->RestoreFrozen(Union(band, label));
        band = NormaliseRect(pressX, pressY, x, y);
        session_->DrawBand({band.left, band.top, band.right + 1, band.bottom + 1}, 1);
        session_->DrawLabel(SizeLabel(band), (pressX + x) / 2, (pressY + y) / 2, &label);
        band = {band.left, band.top, band.right + 1, band.bottom + 1};
    };
    std::optional<ScreenRect> chosen;
    for (;;) {
        const InputEvent event = session_->Wait(-1);
        if (CancelledBy(event))
            break;
        if (event.kind == InputEvent::Expose && !painted) {
            painted = true;
            if (TakeFirstUse(kFirstSelectedRegion))
                Tip(IDS_SELECTED_REGION_START, IDS_TIP_TITLE);
        } else if (event.kind == InputEvent::ButtonPress && event.button == kLeftButton) {
            if (s_.fShowTips) {
                host_.RemoveIcon();
                Tip(IDS_SELECTED_REGION_DRAG, IDS_TIP_TITLE);
            }
            pressX = event.x;
            pressY = event.y;
            draw(event.x, event.y);
            tracking = true;
        } else if (event.kind == InputEvent::Motion && tracking) {
            draw(event.x, event.y);
        } else if (event.kind == InputEvent::ButtonRelease && event.button == kLeftButton) {
            host_.RemoveIcon();
            if (tracking)
                chosen = NormaliseRect(pressX, pressY, event.x, event.y);
            else
                chosen = ScreenRect{};
            break;
        }
    }
    session_->CloseSelectionWindow();
    return chosen;
}

std::optional<ScreenRect> CaptureRun::RunFixedRegion(const Pixels& frozen)
{
    const int w = s_.nFixedWidth;
    const int h = s_.nFixedHeight;
    const int screenWidth = session_->Width();
    const int screenHeight = session_->Height();
    session_->ShowSelectionWindow(&frozen, XSession::Pointer::Hand);
    ScreenRect frame;
    const auto draw = [&](int x, int y) {
        session_->RestoreFrozen(frame);
        const ScreenRect centred = ClampRectToScreen({x - w / 2, y - h / 2, x + w / 2, y + h / 2}, w, h, screenWidth,
                                                     screenHeight);
        session_->DrawBand(centred, 3);
        frame = centred;
    };
    int x = 0, y = 0;
    session_->PointerPosition(&x, &y);
    draw(x, y);
    bool painted = false;
    std::optional<ScreenRect> chosen;
    for (;;) {
        const InputEvent event = session_->Wait(-1);
        if (CancelledBy(event))
            break;
        if (event.kind == InputEvent::Expose && !painted) {
            painted = true;
            draw(x, y);
            if (TakeFirstUse(kFirstFixedRegion))
                Tip(IDS_FIXED_REGION_TIP, IDS_TIP_TITLE);
        } else if (event.kind == InputEvent::Motion) {
            x = event.x;
            y = event.y;
            draw(x, y);
        } else if (event.kind == InputEvent::ButtonRelease && event.button == kLeftButton) {
            host_.RemoveIcon();
            chosen = FixedRegionAt(event.x, event.y, w, h, screenWidth, screenHeight);
            break;
        }
    }
    session_->CloseSelectionWindow();
    return chosen;
}

std::optional<WindowId> CaptureRun::RunWindowPicker()
{
    session_->ShowSelectionWindow(nullptr, XSession::Pointer::Hand);
    if (TakeFirstUse(kFirstWindowPicker) && s_.fShowTips) {
        host_.RemoveIcon();
        Tip(IDS_CHILD_WINDOW_TIP, IDS_TIP_TITLE);
    }
    WindowId highlighted = 0;
    std::optional<WindowId> chosen;
    for (;;) {
        const InputEvent event = session_->Wait(-1);
        if (CancelledBy(event)) {
            host_.RemoveIcon();
            break;
        }
        if (event.kind == InputEvent::Motion) {
            const WindowId under = session_->InnermostWindowAtPointer();
            if (under != highlighted) {
                ScreenRect frame, client;
                session_->ShowHighlight(session_->WindowRects(under, &frame, &client) ? frame : ScreenRect{});
                highlighted = under;
            }
        } else if (event.kind == InputEvent::ButtonRelease && event.button == kLeftButton) {
            session_->ShowHighlight({});
            host_.RemoveIcon();
            chosen = session_->InnermostWindowAtPointer();
            break;
        }
    }
    session_->CloseSelectionWindow();
    return chosen;
}

} // namespace desktopgrab
