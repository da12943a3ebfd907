#pragma once
// One capture, from its trigger to its delivery, on the capture thread: the trigger and the
// delivery steps live in CaptureThread.cpp, the sources and their selection windows in
// CaptureModes.cpp.
//
// Threads: the capture thread only.

#include "desktopgrab/CaptureGeometry.h"
#include "desktopgrab/DesktopGrab.h"
#include "desktopgrab/GrabHost.h"

#include <memory>
#include <optional>

namespace desktopgrab {

// The first-use flags: each instruction tip is shown once per process.
enum FirstUse { kFirstSelectedRegion, kFirstFixedRegion, kFirstWindowPicker, kFirstUseCount };
// Clears and answers the flag.
bool TakeFirstUse(FirstUse which);
// Whether the icon's quit command was given for the pending capture.
bool QuitRequested();

class CaptureRun {
public:
    CaptureRun(const GrabberSettings& settings, IGrabHost& host) : s_(settings), host_(host) {}
    void Execute();

private:
    // What a source gives: the picture, or a cancel by the user, or a failure (no picture).
    struct Taken {
        Pixels picture;
        bool cancelled = false;
    };

    bool WaitForTrigger();
    void Dispatch();
    void DeliverToClipboard(const Taken& taken);
    void FinishImageCapture(const Pixels& picture);
    void FailureTip();
    void Tip(int text, int title);

    // CaptureModes.cpp
    Taken Take();
    Pixels GrabWithCursor(const ScreenRect& rect);
    Taken TakeWindow(capture::WindowId window, bool frame);
    std::optional<ScreenRect> RunSelectedRegion(const Pixels& frozen);
    std::optional<ScreenRect> RunFixedRegion(const Pixels& frozen);
    std::optional<capture::WindowId> RunWindowPicker();
    void Flash(const ScreenRect& rect);
    bool CancelledBy(const capture::InputEvent& event) const;

    GrabberSettings s_;
    IGrabHost& host_;
    std::unique_ptr<capture::XSession> session_;
};

} // namespace desktopgrab
