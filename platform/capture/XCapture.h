#pragma once
// The screen as the capture library sees it: one connection of its own to the X server, the
// primary screen's pixels, the cursor with its hot spot, the foreground window and the window
// under the pointer, a global hot key, and full-screen selection windows that show a frozen
// picture of the screen. Only X11 is served; on a desktop without an X server Open answers null.
//
// Threads: a session belongs to the thread that opened it (the capture thread); Wake may be
// called from any thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace capture {

struct ScreenRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Empty() const { return right <= left || bottom <= top; }
    bool operator==(const ScreenRect&) const = default;
};

// Rows top-down, pixels 0xAARRGGBB.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
    std::uint32_t At(int x, int y) const { return argb[static_cast<std::size_t>(y) * width + x]; }
};

struct CursorImage {
    int x = 0, y = 0;       // the pointer on the screen
    int hotX = 0, hotY = 0; // the hot spot inside the image
    Pixels image;           // premultiplied alpha
};

using WindowId = std::uint32_t;

// What a selection window or the hot key wait hands back.
struct InputEvent {
    enum Kind { None, Timeout, Woken, ButtonPress, ButtonRelease, Motion, KeyPress, HotKey, Expose };
    Kind kind = None;
    int button = 0;
    int x = 0, y = 0; // screen coordinates
};

// The X keysym a virtual-key code of the stored hot key stands for; 0 for a code without one.
std::uint32_t KeysymForVirtualKey(unsigned virtualKey);

class XSession {
public:
    // Null when no X server answers on the display (null: $DISPLAY).
    static std::unique_ptr<XSession> Open(const char* display = nullptr);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    int Width() const;
    int Height() const;

    // The rectangle clipped to the screen; empty pixels when nothing is left.
    Pixels Grab(const ScreenRect& rect);
    std::optional<CursorImage> Cursor();
    bool PointerPosition(int* x, int* y);

    // The window the window manager calls active (0 when none): its frame rectangle (the
    // window plus its _NET_FRAME_EXTENTS) and its contents' rectangle, on the screen.
    WindowId ActiveWindow();
    bool WindowRects(WindowId window, ScreenRect* frame, ScreenRect* client);
    // The innermost window under the pointer (descending from the root), and the top-level one.
    WindowId InnermostWindowAtPointer();
    WindowId TopWindowAtPointer();

    // Hot key: modifiers 1 Alt, 2 Ctrl, 4 Shift; false when the key has no keysym here or
    // another client holds it.
    bool GrabHotKey(unsigned virtualKey, unsigned modifiers);
    void UngrabHotKey();

    // Waits for the hot key, a pointer or key event of a selection window, or Wake, for at most
    // timeoutMs (negative: without end).
    InputEvent Wait(int timeoutMs);
    void Wake();

    // A full-screen override-redirect window above everything. With a picture, it shows it
    // (the frozen screen); without, it takes only input. The pointer is grabbed while it shows.
    enum class Pointer { Arrow, Cross, Hand };
    WindowId ShowSelectionWindow(const Pixels* frozen, Pointer pointer);
    void CloseSelectionWindow();
    // Redraws the frozen picture over the rectangle (erasing what was drawn there).
    void RestoreFrozen(const ScreenRect& rect);
    // A one-pixel red band, a red frame of the given thickness, and a text label inverted
    // over the picture, centred on a point.
    void DrawBand(const ScreenRect& rect, int thickness);
    void DrawLabel(const std::string& text, int centreX, int centreY, ScreenRect* drawn);
    // Four thin red windows around the rectangle (the window highlight); empty hides them.
    void ShowHighlight(const ScreenRect& rect);
    void Flush();

private:
    struct State;
    explicit XSession(std::unique_ptr<State> state);
    std::unique_ptr<State> s_;
};

} // namespace capture
