#pragma once
// The screen capture library. StartDesktopGrab copies a settings record and starts a capture
// thread that waits for the record's trigger (a global hot key or a timer) behind a
// notification icon, takes one picture of the screen, hands it to the clipboard or to the
// caller's callback, and finally posts WM_DESKTOPGRAB_DONE to the record's window.
//
// Threads: StartDesktopGrab and QuitPendingCapture from any thread. The callbacks run on the
// capture thread; the icon, its tips and the clipboard belong to the host's user-interface
// thread (see GrabHost.h), which must keep running its event loop while a capture is pending.

#include "platform/base/Types.h"
#include "platform/ui/Window.h"

#include <cstddef>
#include <cstdint>

// Posted to hwndNotify as the capture thread's last act; its payload is a
// std::shared_ptr<WaitObject> that is signalled when the thread has ended.
enum : UINT { WM_DESKTOPGRAB_DONE = 1801 };

// The picture as a packed DIB (a 40-byte header, then the rows) in a malloc block that the
// callee owns and frees with free(); the second argument is the block's length in bytes.
using GrabImageReadyProc = int (*)(void* packedDib, std::size_t size);
using GrabClipboardDoneProc = int (*)();

enum CaptureSource : std::int32_t {
    Desktop = 0,
    ForegroundWindow = 1,
    ClientArea = 2,
    FixedRegion = 3,
    SelectedRegion = 4,
    ChildWindow = 5,
    MenuUnderCursor = 6,
};

enum : std::int32_t { kTriggerHotKey = 0, kTriggerTimer = 1 };
enum : std::int32_t { kToClipboard = 0, kToFile = 1, kToEditor = 2 };
// Hot-key modifiers in the low word of dwHotKey; the virtual-key code is the high word.
enum : DWORD { kHotKeyAlt = 1, kHotKeyCtrl = 2, kHotKeyShift = 4 };

// The fields in the order the callers fill them; the window and the callbacks are pointer-sized.
struct GrabberSettings {
    std::int32_t nSource;
    std::int32_t nInitCapture;
    std::int32_t nDestination;
    DWORD dwReserved3;
    std::int32_t fIncMouse;
    std::int32_t fShowTips;
    std::int32_t nTimerDelay;
    std::int32_t nFixedWidth;
    std::int32_t nFixedHeight;
    DWORD dwHotKey;
    DWORD dwReserved10;
    HWND hwndNotify;
    DWORD dwReserved12;
    GrabImageReadyProc pfnImageReady;
    GrabClipboardDoneProc pfnClipboardDone;
};
static_assert(offsetof(GrabberSettings, dwHotKey) == 36 && offsetof(GrabberSettings, dwReserved10) == 40);
static_assert(offsetof(GrabberSettings, hwndNotify) % sizeof(void*) == 0 &&
              offsetof(GrabberSettings, pfnImageReady) % sizeof(void*) == 0);
static_assert(sizeof(void*) != 8 || sizeof(GrabberSettings) == 80);

// The library's file, which the programs find beside them.
inline constexpr char kDesktopGrabLibrary[] = "libDesktopGrab.so";

// The library's exports, by these names.
extern "C" {

// Starts a capture with a copy of the record; answers a nonzero number for the capture, or 0
// when the thread could not start or a capture of this process is still pending (its
// settings are left as they were and no completion message follows for the refused call).
DWORD StartDesktopGrab(const GrabberSettings* settings);

// What the icon's "quit" command does: the pending capture ends without a picture.
void QuitPendingCapture();
}

using StartDesktopGrabProc = DWORD (*)(const GrabberSettings* settings);
