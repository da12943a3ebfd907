#pragma once
// What a browser frame needs of the program that made it, without knowing the application
// object: the program tells it when the frame (or the frame's own viewer) closes, counts the
// visible frames, says whether this is the user's first run, takes the restart request of a
// catalogue conversion, and names the product language under which the docking layout is kept.
// The application installs one host at start-up; without a host a browser closes on its own
// (it shuts its context down and deletes it) and answers as a single window.
//
// Threads: user-interface thread only.

#include "model/DirEntry.h"

class QMenu;
class QWidget;

#include <string>

class CBrowser;
class CDataManagerContext;
class CLumvexFrame;
class COptions;
class PlugInManager;
struct ExternalDialogRequest;

class IBrowserHost {
public:
    virtual ~IBrowserHost() = default;
    // The frame's window is gone; the host forgets the frame and ends the context.
    virtual void OnBrowserClosed(CBrowser* browser, CDataManagerContext* context) = 0;
    // The browser's own viewer goes with it.
    virtual void OnViewerClosed(CLumvexFrame* viewer) = 0;
    virtual int CountVisibleFrames() = 0;
    virtual bool IsFirstUserRun() = 0;
    virtual void SetRestartFlag(int restart) = 0;
    // The product language of the layout sections ("70\<language>\Settings2").
    virtual std::string GetLanguage() = 0;

    // ---- The windows a browser hands its pictures to (they live with the application)
    // The browser's own viewer, made on first use over the browser's context (the viewer
    // does not own it) and registered with the application; null when none can be made.
    virtual CLumvexFrame* MakeOwnViewer(CBrowser* browser) { return nullptr; }
    // Shows the entries in the viewer from the start index; owner is the browser the viewer
    // hands back to (null for a separate viewer). Nonzero when the viewer shows them.
    virtual int ShowInViewer(CLumvexFrame* viewer, CBrowser* owner, const CDirRefTable& entries, int start,
                             int editMode)
    {
        return 0;
    }
    // Hides the viewer with its floating panes.
    virtual void HideViewer(CLumvexFrame* viewer) {}
    // A new separate viewer of the application; null when none can be made.
    virtual CLumvexFrame* OpenSeparateViewer() { return nullptr; }
    // The plug-in manager that slide shows decode with; null without one.
    virtual PlugInManager* GetSlideShowPlugIns() { return nullptr; }
    // The compare-images window over the entries (it owns its own life), and the slide-show
    // creator wizard (from the image basket when asked; making a screen saver when asked),
    // run modally.
    virtual QWidget* OpenImageComparator(CBrowser* browser, const CDirRefTable& entries) { return nullptr; }
    virtual void RunSlideShowCreator(CBrowser* browser, bool fromBasket, bool screenSaver) {}
    // A new browser window on the path (empty: the default start folder).
    virtual void OpenNewBrowser(const std::string& path) {}

    // ---- What the Database menu and the Options dialog need of the program
    // The busy word of the command-line processor: while it is 1, a command line handed over
    // by a later start is refused (a catalogue operation runs).
    virtual void SetCommandLineBusy(int busy) {}
    // The program-wide option "ShowTrayIcon", and the notification-area icon that follows it.
    virtual int GetTrayIconOption() { return 0; }
    virtual void SetTrayIconOption(int on) {}
    virtual void UpdateTrayIcon() {}
    virtual void ApplyExceptionFilterOption() {}
    // Shows or hides every browser and viewer frame.
    virtual void ShowAllFrames(bool show) {}
    // Asks the program's main window to close (the program ends; with the restart flag set it
    // starts again).
    virtual void CloseMainWindow() {}
    // The program's per-user data folder, its help file and its settings key path.
    virtual std::string GetUserDataFolder() { return {}; }
    virtual std::string GetHelpFilePath() { return {}; }
    virtual std::string GetSettingsKeyPath() { return {}; }

    // ---- Online services and colour settings
    // The application's online-services client (made on first use): its last status, and a
    // request of the kind for the owner with the status and text; true when it succeeded,
    // with the link it yields (empty for none). Without the client every request fails.
    virtual int GetOnlineServicesStatus() { return 0; }
    virtual bool RunOnlineServiceRequest(QWidget* owner, int kind, int status, const std::string& text,
                                         std::string* link)
    {
        return false;
    }
    // The client's pop-up browser: a new one over the owner showing the link, or the open one
    // brought forward and sent to the link.
    virtual void ShowOnlineServicesBrowser(QWidget* owner, const std::string& link) {}
    virtual void BrowseOnlineServicesBrowser(const std::string& link) {}
    // The colour-management settings dialog over the parent for the window's options; true
    // on OK (the options hold the choice then).
    virtual bool RunColourSettingsDialog(QWidget* parent, COptions* options) { return false; }
    // A dialog of another part of the program that the application holds for the browsers
    // (the print dialogs); the dialog's result, or 2 (cancel) when it holds none for the
    // request's kind and command.
    virtual int RunProgramDialog(QWidget* owner, ExternalDialogRequest& request) { return 2; }

    // ---- Photo sharing
    // Takes the share submenu (the popup of the menu whose first item is the share command)
    // out of the menu when no sharing server is installed; the sharing layer lives with the
    // application, so without a host the submenu stays.
    virtual void RemoveShareMenu(QMenu* menu) {}
};

// Null removes it. The host must outlive every browser.
void SetBrowserHost(IBrowserHost* host);
IBrowserHost* BrowserHost();

// The language of the layout sections without a host.
inline constexpr char kDefaultLayoutLanguage[] = "CHT";
