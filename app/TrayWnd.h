#pragma once
// CTrayWnd, the hidden main window of the program: it owns the notification-area icon and its
// menu and receives what is addressed to the application as a whole - mailbox commands, the
// close-all request, the screen capture's completion. Destroying it ends the program.
//
// The icon is a QSystemTrayIcon. A desktop without a notification area still runs the program,
// which a second start can reach; AddIcon then answers FALSE.
//
// Threads: user-interface thread only; other threads reach the window by posted messages.

#include "platform/sync/Sync.h"
#include "platform/ui/Window.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMenu;
class QWidget;

enum : UINT {
    WM_TRAY_NOTIFY = 1025,    // wParam the icon id, lParam the mouse message
    WM_TRAY_CLOSE_ALL = 1134, // close every frame, then end
    WM_CAPTURE_DONE = 1801,   // payload: the WaitObject to wait on (std::shared_ptr<WaitObject>)
    WM_ACTIVATEAPP = 0x001C,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
};

enum : UINT {
    IDR_TRAYMENU = 403,
    ID_TRAY_CAPTURE = 2109,
    ID_TRAY_EXIT = 2110,
    ID_TRAY_NEW_BROWSER = 2111,
    ID_TRAY_NEW_VIEWER = 2112,
    ID_TRAY_ABOUT = 2113,
};

inline constexpr UINT kTrayIconId = 1001;

// What the screen capture's settings dialog is given.
struct CaptureSettingsRequest {
    HWND owner = nullptr;
    int showTips = 0;
    std::vector<HWND> windowsToHide; // the frames that are not minimised
    std::string editorPath;          // the program a finished capture opens in; "" for none
    // A frame hands the folder it shows; with useGivenFolder the file destination starts
    // there and does not remember the folder it saved in, so a frame never moves the folder
    // the tray's captures go to.
    std::string givenFolder;
    bool useGivenFolder = false;
    std::string rootKey;
    std::string helpFile;
    HWND trayWindow = nullptr; // the window told when a capture is done
};
using CaptureRunner = std::function<void(const CaptureSettingsRequest& request)>;

class CTrayWnd {
public:
    // The longest the window waits for the screen capture to finish.
    static constexpr DWORD kCaptureWaitMilliseconds = 5000;

    CTrayWnd() = default;
    ~CTrayWnd();
    CTrayWnd(const CTrayWnd&) = delete;
    CTrayWnd& operator=(const CTrayWnd&) = delete;

    // Made once, never shown, titled "Lumvex-Tray".
    bool Create();
    // TRUE when the desktop has a notification area to show the icon in.
    BOOL AddIcon();
    BOOL RemoveIcon();
    bool HasIcon() const;
    HWND Handle() const { return handle_; }
    QWidget* Widget() const;
    // The menu last shown from the icon, null before.
    QMenu* Menu() const;
    // Until the association check that the window started has ended (it posts its question).
    void WaitForAssociationCheck();
    // Takes the capture settings request in place of the application's dialog (tests).
    void SetCaptureRunner(CaptureRunner runner);
    // Answers whether the desktop has a notification area in place of the desktop itself
    // (tests; an empty function asks the desktop).
    static void SetNotificationAreaTest(std::function<bool()> test);

private:
    HWND handle_ = nullptr;
};
