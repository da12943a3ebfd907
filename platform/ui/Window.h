#pragma once
// Window handles, messages, posted and sent messages, and window timers.
//
// A window that takes part in messages (a frame, the tray window, a view, any QObject)
// gets a handle from WindowHandle(). Handles are numbers that are never reused: a handle
// whose window is gone is recognised as stale and never dereferenced. Messages keep the
// system's numbers; a posted message becomes a Qt event delivered on the window's thread,
// in the order posted (per posting thread). A message may carry an owned payload in place
// of its lParam; a payload that is never delivered (the window is gone, or was destroyed
// while the message waited) is freed by the framework.
//
// Threads: PostMessage, SendMessage and IsWindow are safe from any thread. WindowHandle,
// WindowFromHandle, SetTimer, KillTimer, SendMessageToDescendants and the calls that show,
// find and mark windows belong to the window's own thread (the user-interface thread for
// widgets).

#include "platform/base/Errors.h"
#include "platform/base/LastError.h"
#include "platform/base/Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QEvent;
class QObject;
class QWidget;

using HWND = struct WindowHandleTag*;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;

enum : UINT {
    WM_NULL = 0x0000,
    WM_DESTROY = 0x0002,
    WM_SETTEXT = 0x000C,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_SETTINGCHANGE = 0x001A,
    WM_NOTIFY = 0x004E,
    WM_COMMAND = 0x0111,
    WM_TIMER = 0x0113,
    WM_HSCROLL = 0x0114,
    WM_VSCROLL = 0x0115,
    WM_USER = 0x0400,
    WM_APP = 0x8000,
};

enum : LONG {
    ERROR_INVALID_WINDOW_HANDLE = 1400,
};

// Scroll codes in the low word of WM_HSCROLL's and WM_VSCROLL's wParam.
enum : WORD {
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
};

// What WM_NOTIFY's lParam points at: the control that tells, and what it tells.
struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};

// Something a posted or sent message owns and hands to its receiver; freed with the message
// unless the receiver takes it.
struct MessagePayload {
    virtual ~MessagePayload() = default;
};

template <class T>
struct PayloadOf : MessagePayload {
    explicit PayloadOf(T v) : value(std::move(v)) {}
    T value;
};

struct Message {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::unique_ptr<MessagePayload> payload;

    template <class T>
    T* PayloadAs() const
    {
        auto* p = dynamic_cast<PayloadOf<T>*>(payload.get());
        return p ? &p->value : nullptr;
    }
};

// Windows that handle messages derive from this next to their Qt class; the handle is
// released as soon as the handler starts to be destroyed, so nothing reaches a half-
// destroyed window.
class MessageHandler {
public:
    virtual ~MessageHandler();
    virtual LRESULT WindowProc(Message& message) = 0;

private:
    friend HWND WindowHandle(QObject* window);
    friend class MessageReceiver;
    HWND handle_ = nullptr;
};

using MessageProc = std::function<LRESULT(Message&)>;

// The window's handle, created on first use. Messages go to the window's MessageHandler
// when it is one, else to the procedure given with SetMessageProc, else they are dropped
// (WM_CLOSE closes a widget that has no handler).
HWND WindowHandle(QObject* window);
void SetMessageProc(HWND window, MessageProc proc);

// The window of a live handle, null for a stale or foreign handle. Window's thread only.
QObject* WindowFromHandle(HWND window);
QWidget* WidgetFromHandle(HWND window);

// True while the handle's window exists.
bool IsWindow(HWND window);

// Queues a message for the window; FALSE (last error ERROR_INVALID_WINDOW_HANDLE) when the
// window is gone, in which case the payload has already been freed.
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, std::unique_ptr<MessagePayload> payload);

// Runs the window's handler and returns its result. From another thread, the caller waits
// and meanwhile handles messages sent to its own windows, so two threads that send to each
// other do not deadlock. 0 when the window is gone before it handled the message.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND window, Message& message);

// As SendMessage, but gives up after timeoutMs; FALSE on time-out or a stale window
// (result untouched), TRUE with the handler's result otherwise.
BOOL SendMessageTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeoutMs,
                        LRESULT* result);

// Waits until condition holds or timeoutMs passes, handling the messages that other threads
// send to this thread's windows meanwhile. A thread that waits for a worker which may send
// to it waits here. True when the condition held.
bool WaitHandlingSentMessages(const std::function<bool()>& condition, DWORD timeoutMs);

// The message a Qt event carries when it is a posted message, else null (for the idle rule).
const Message* PostedMessageOf(const QEvent* event);

// Destroys the window as the system does: the window handles WM_DESTROY, then its handle is
// stale (IsWindow is false, messages are refused and their payloads freed), and the widget is
// hidden and deleted when the event loop next runs. A window deleted directly gets no
// WM_DESTROY (its handler is already gone). Window's thread only.
BOOL DestroyWindow(HWND window);

// Ends the calling thread's event loop with the code once control returns to it.
void PostQuitMessage(int exitCode);

// Closes a widget as WM_CLOSE does by default: the close may be refused (the close event
// ignored); a closed widget that deletes itself on close is destroyed at once (DestroyWindow).
// TRUE when the widget closed.
BOOL CloseWindow(HWND window);

// Sends the message to every descendant of the window that has a handle or a handler.
void SendMessageToDescendants(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The window's style bits. WS_VISIBLE and WS_DISABLED follow the widget (and setting them
// shows, hides, enables or disables it); the other bits are kept for the callers that test
// them. SetWindowStyle returns the previous style. Window's thread only.
enum : DWORD {
    WS_DISABLED = 0x08000000,
    WS_VISIBLE = 0x10000000,
};
DWORD GetWindowStyle(HWND window);
DWORD SetWindowStyle(HWND window, DWORD style);

// ---- Showing, finding and marking windows ----

enum : int {
    SW_HIDE = 0,
    SW_SHOWNORMAL = 1,
    SW_SHOWMINIMIZED = 2,
    SW_SHOWMAXIMIZED = 3,
    SW_SHOWNOACTIVATE = 4,
    SW_SHOW = 5,
    SW_MINIMIZE = 6,
    SW_SHOWMINNOACTIVE = 7,
    SW_SHOWNA = 8,
    SW_RESTORE = 9,
    SW_SHOWDEFAULT = 10,
};

// Shows, hides, minimises, maximises or restores a widget; TRUE when it was visible before.
BOOL ShowWindow(HWND window, int showCmd);
BOOL IsWindowVisible(HWND window);
// FALSE also for a window under a modal window of its own that is being shown.
BOOL IsWindowEnabled(HWND window);
BOOL IsIconic(HWND window);
// Paints at once what has been marked for repainting in the window's top-level window, as the
// system's UpdateWindow does, instead of when the event loop comes to it; FALSE for a stale
// handle. Window's thread only.
BOOL UpdateWindow(HWND window);
// The active top-level window of this program (null when none is active).
HWND GetForegroundWindow();
// Raises and activates the window (restoring it when minimised).
BOOL SetForegroundWindow(HWND window);
// Every top-level widget of the program that has a handle or a handler, in Qt's order.
std::vector<HWND> TopLevelWindows();

// A pointer-sized value the program keeps on a window (the system's window user data).
LONG_PTR GetWindowUserData(HWND window);
LONG_PTR SetWindowUserData(HWND window, LONG_PTR value);

// The message number of a name (0xC000 and up), the same for the same name compared without
// ASCII case, for messages that programs agree on by name ("TaskbarCreated"). 0 for an empty
// name. Safe from any thread.
UINT RegisterWindowMessage(const char* name);

// ---- Screens ----

// The rectangle of all screens together; empty when there is no screen.
RECT VirtualScreenRect();
// Bits per pixel of the primary screen, 0 when there is none.
int ScreenBitsPerPixel();
// The screen that shows the window (the primary screen for null): its name ("DP-2") and its
// maker and model as the screen reports them. False when there is no screen.
bool WindowScreenNames(HWND window, std::string& name, std::string& description);

// Window timers by id: WM_TIMER with wParam = id, every elapse milliseconds, until killed.
// Setting an id that runs restarts it with the new interval. Window's thread only.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs);
BOOL KillTimer(HWND window, UINT_PTR id);
