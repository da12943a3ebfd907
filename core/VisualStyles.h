#pragma once
// Visual styles and the hyperlink window class.
//
// The Ux calls stand where the program drew with the desktop's visual-styles library, which it
// bound at run time and did without where it was missing. Qt draws every control in the
// desktop's style itself, so no such library is bound here: each call gives the answer the
// program was written to expect without one (no theme, E_FAIL, not themed), and the callers
// draw their classic look.
//
// "HyperLinkWndClass" is a static-like text that looks and acts as a link: blue, lighter under
// the pointer, with the hand pointer over its text. A click tells the parent (style bit 4) or
// opens the text in the desktop's browser or mail program; only http, https and mailto targets
// are opened, so a link whose text came from outside never starts a program or opens a file.
//
// Threads: the user-interface thread.

#include "platform/base/Errors.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DeviceContext.h"
#include "platform/ui/Window.h"

using HTHEME = struct ThemeDataTag*;

struct ThemeHandle {
    ThemeHandle() = default;
    // Opens at once.
    ThemeHandle(HWND window, const char* classList);
    ~ThemeHandle();
    ThemeHandle(const ThemeHandle&) = delete;
    ThemeHandle& operator=(const ThemeHandle&) = delete;

    HTHEME theme = nullptr;
};

// False: no visual-styles library is bound.
bool UxThemeAvailable();
// Closes a theme the handle holds, then opens one; true when a theme was obtained.
bool UxOpenThemeData(ThemeHandle& handle, HWND window, const char* classList);
void UxCloseThemeData(ThemeHandle& handle);
HRESULT UxDrawThemeBackground(ThemeHandle& handle, HDC dc, int part, int state, const RECT* rect, const RECT* clip);
bool UxIsAppThemed();
HRESULT UxEnableThemeDialogTexture(HWND window, DWORD flags);
HRESULT UxDrawThemeParentBackground(HWND window, HDC dc, const RECT* rect);

// Window styles of the hyperlink class.
enum : DWORD {
    HLS_CENTER = 0x1,
    HLS_RIGHT = 0x2,
    HLS_NOTIFY = 0x4, // a click sends WM_COMMAND (id, window) to the parent instead of opening
};

// Makes "HyperLinkWndClass" known to the dialog templates; always true.
bool RegisterHyperLinkWndClass(HINSTANCE instance);
// Lets go of the shared cursor and font; the next link makes them again.
void ReleaseHyperLinkResources();
// A hyperlink window as a template item of that class makes it.
QWidget* CreateHyperLinkWindow(QWidget* parent, const char* text, int id, DWORD style);
// Whether a link's text is a target the class opens: an http, https or mailto address.
bool IsOpenableLinkTarget(const char* text);
