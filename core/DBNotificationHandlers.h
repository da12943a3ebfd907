#pragma once
// The program's one receiver of catalogue change notices: it keeps the open browser and viewer
// windows and turns every change notice into the posted message WM_CATALOGCHANGE to each.
//
// Threads: AddHandler and RemoveHandler run on the user-interface thread; Notify runs on
// whichever thread reports the change. The list has its own lock: Notify takes the windows'
// frame handles under it and posts to a copy after leaving it, so a window that removed itself
// is never asked again, and posting never waits for a window.

#include "core/Observer.h"
#include "platform/sync/Sync.h"
#include "platform/ui/Window.h"

#include <deque>
#include <string>
#include <vector>

// The catalogue change message: wParam the notice's payload, lParam 0; always posted.
inline constexpr UINT WM_CATALOGCHANGE = 20147;

class CDBNotificationHandlers;
class CDataManagerContext;
class CDirRefTable;
class DirEntryRefCountPtr;
class COptions;

// A browser or viewer as the catalogue's notices and its panes and lists see it; its
// observers hear of its changes (the current picture, changed entries). Operations other
// than GetFrameWndFromIBrowser run on the window's user-interface thread; those with a body
// here answer as a window that does not serve them.
class IBrowser : public Observable {
public:
    virtual ~IBrowser() = default;
    // The frame window that contains this part. Called on any thread under the handler list's
    // lock, so it only answers a handle that the window keeps.
    virtual HWND GetFrameWndFromIBrowser() = 0;

    // The window's options set and data-manager context; the catalogue-notice list given to
    // its folder operations.
    virtual COptions* GetOptions() { return nullptr; }
    virtual CDataManagerContext* GetDataContext() { return nullptr; }
    virtual CDBNotificationHandlers* GetNotificationHandlers() { return nullptr; }
    // Set while the view filter browses exactly one plain folder.
    virtual int GetFilterStateWord() { return 0; }
    // The view filter drops the entries of those paths (the removed files) from its lists.
    virtual void BrowseEntryList(const std::vector<std::string>& paths) {}
    // The entries' paths changed (a rename or a move): the window's lists and panes follow.
    virtual void NotifyEntriesModified(const CDirRefTable& entries) {}
    // The program's catalogue-notice list that the window joins once the catalogue is connected.
    virtual void SetNotificationHandlers(CDBNotificationHandlers* handlers) {}
    // The folder watch, stopped around the window's own file changes.
    virtual void StartFolderWatch() {}
    virtual void StopFolderWatch() {}
    // The command states follow the selection in the table.
    virtual void UpdateSelectionProperties(const CDirRefTable& entries) {}
    // Whether a custom order is in force for a single plain folder.
    virtual bool CanShowDetails() { return false; }
    // The focused entry of a source (0 the file list, 1 the image basket, 5 the source with the
    // keyboard focus): out becomes it, or empty when there is none; answers whether there is one.
    virtual bool GetFocusedEntry(DirEntryRefCountPtr& out, int sourceKind) { return false; }
    // Opens the entries, the viewer starting at startIndex.
    virtual void OpenEntries(const CDirRefTable& entries, int startIndex, int flags) {}
};

// What the catalogue client layer reports; kind 1 with a non-zero payload is a change.
struct ChangeNotice {
    int kind = 0;
    int payload = 0;
};

// The client layer's receiver of change notices.
class INotificationHandler {
public:
    virtual ~INotificationHandler() = default;
    virtual int Notify(const ChangeNotice& notice) = 0;
};

class CDBNotificationHandlers : public INotificationHandler {
public:
    CDBNotificationHandlers() = default;
    ~CDBNotificationHandlers() override = default;
    CDBNotificationHandlers(const CDBNotificationHandlers&) = delete;
    CDBNotificationHandlers& operator=(const CDBNotificationHandlers&) = delete;

    // At the head: a window added later is told first. A window added twice is told twice.
    void AddHandler(IBrowser* window);
    // Removes the first entry of the window, if any. Once it returns, the window is not asked
    // for its frame again.
    void RemoveHandler(IBrowser* window);
    // Posts WM_CATALOGCHANGE to every window's frame, head first, for kind 1 with a non-zero
    // payload; nothing otherwise. Always 1.
    int Notify(const ChangeNotice& notice) override;

    int GetCount();

private:
    CriticalSection lock_;
    std::deque<IBrowser*> windows_;
};
