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

struct CCalendarDateRange;
class CCategory;
class CDBNotificationHandlers;
class CDataManagerContext;
class CDirRefTable;
class CHistoryItem;
class COptions;
class CViewFilter;
class DirEntryRefCountPtr;
class STable_PhotoEditor;
struct SearchRequestNotification;

// A browser-type window as its panes, lists, tools and the catalogue's notices see it; its
// observers hear of its changes by numbered notification records (the first int32 is the
// code). The browser frame implements all of it; the viewer and the item pickers implement
// parts and inherit the bodies here, which answer as a window that does not serve the
// operation. The operations stand in the interface's declared order (0-61), then the hovered entry.
//
// Entry handles that the interface's list passes by value travel here as references: the
// caller keeps and releases its own reference. The two operations that answer a handle fill
// the caller's handle instead (left as it was when there is none), since this layer cannot
// make handles.
//
// Operations other than GetFrameWndFromIBrowser run on the window's user-interface thread.
class IBrowser : public Observable {
public:
    virtual ~IBrowser() = default;

    // 0, 1: a pointer the window keeps for its owner and never uses itself.
    virtual void* GetAuxPointer() { return nullptr; }
    virtual void SetAuxPointer(void* pointer) {}
    // 2, 3, 5, 7: the view filter takes the state, the folders, the categories or the date
    // ranges, browses, and the list's empty text follows.
    virtual void ApplyFilterState(const CHistoryItem& item) {}
    virtual void BrowseFolders(const CDirRefTable& folders, int value) {}
    // 4, 6: observers hear that folder names (19) or categories (42) changed.
    virtual void NotifyFolderNamesChanged(const CDirRefTable& entries) {}
    virtual void BrowseCategories(const std::vector<CCategory>& categories, int value, int matchMode,
                                  const std::vector<int>& ratings) {}
    virtual void NotifyCategoriesChanged(const CDirRefTable& entries) {}
    virtual void BrowseDateRanges(const std::vector<CCalendarDateRange>& ranges, int flag) {}
    // 8: the entries' paths changed (a rename or a move): the window's lists and panes follow.
    virtual void NotifyEntriesModified(const CDirRefTable& entries) {}
    // 9: new entries in the folder; selected when select is set.
    virtual void UpdateEntry(const DirEntryRefCountPtr& folder, const CDirRefTable& entries, int select) {}
    // 10: the view filter drops the entries of those paths (the removed files) from its lists.
    virtual void BrowseEntryList(const std::vector<std::string>& paths) {}
    // 11, 12: observers hear that entries changed (17), or of the focused source's entry (11).
    virtual void NotifyEntriesChanged(const CDirRefTable& entries) {}
    virtual void NotifyFocusedBasketEntry(const CDirRefTable& entries) {}
    // 13, 14: a search starts (the search pane's record) or ends.
    virtual void StartSearch(const SearchRequestNotification& request) {}
    virtual void EndSearch() {}
    // 15, 16: the calendar's selection is cleared; the category tree reloads.
    virtual void ClearCalendarSelection() {}
    virtual void ReloadCategoryTree() {}
    // 17: the options changed (the Options dialog's change flags).
    virtual void NotifyOptionsChanged(int flags) {}
    // 18: the file list selects exactly the table's entries, now and after the next reload.
    virtual void CollectEntryIds(const CDirRefTable& entries) {}
    // 19: the command states follow the selection in the table.
    virtual void UpdateSelectionProperties(const CDirRefTable& entries) {}
    // 20: the preview reloads.
    virtual void RefreshPreview() {}
    // 21: set while the view filter browses exactly one plain folder.
    virtual int GetFilterStateWord() { return 0; }
    // 22, 23: a cut's clipboard text, watched until it is pasted; a paste's own report.
    virtual void SetPendingPasteText(const std::string& text) {}
    virtual void HandlePaste(int succeeded, int moved) {}
    // 24: lays the file list out again when it shows the filmstrip.
    virtual void IsFilmstripMode() {}
    // 25: browses the selection again with or without the custom order.
    virtual void SetViewModeWaiting(int customOrder) {}
    // 26-28: entries of a source (kinds 0-5: file list, image basket, current folder, folder
    // tree, every listed entry, the focused source).
    virtual void GetEntries(int kind, CDirRefTable& entries, int selectedOnly) {}
    virtual void GetEntryCount(int kind, int* count)
    {
        if (count)
            *count = 0;
    }
    virtual void GetFocusedEntry(int kind, DirEntryRefCountPtr* entry) {}
    // 29: a click on an entry's overlay icon at the screen point.
    virtual void ShowEntryInPane(const DirEntryRefCountPtr& entry, int x, int y, int overlay) {}
    // 30: 1 while the view filter browses date ranges; the value is left without a filter.
    virtual void IsDateRangeBrowsing(int* out) {}
    // 31: the Options dialog at its calendar page.
    virtual void ShowCalendarOptions() {}
    // 32, 33: the entries catalogued now; the listed entries scanned in the background.
    virtual void ScanSelectionIntoDatabase(const CDirRefTable& entries, int unused) {}
    virtual void ScanCurrentFolder() {}
    // 34: the entries in a viewer.
    virtual void OpenEntries(const CDirRefTable& entries, int start, int keepSelection, int editMode,
                             int noExpansion) {}
    // 35, 36, 37: browse again; reset the list and reload it; the custom order for the folder.
    virtual void Refresh() {}
    virtual void ResetListAndReload() {}
    virtual void ResetDetailsView() {}
    // 38: the focus goes to the next (or previous) visible pane.
    virtual void CyclePaneFocus(int forward) {}
    // 39, 40: the folder watch, stopped around the window's own file changes.
    virtual void StartFolderWatch() {}
    virtual void StopFolderWatch() {}
    // 41: the view filter's category filter.
    virtual void SetFilterCategories(const std::vector<CCategory>& categories) {}
    // 42: the item key of the entry whose audio annotation plays, 0 when none.
    virtual int GetPlayingAudioItem() { return 0; }
    // 43: whether a custom order is in force for a single plain folder.
    virtual bool CanShowDetails() { return false; }
    // 44: the single folder the view filter browses (folders only), into the handle.
    virtual bool GetSingleFilterFolder(DirEntryRefCountPtr* folder) { return false; }
    // 45: the plug-in view shows the entry; nonzero when it does.
    virtual int CreatePlugInView(const DirEntryRefCountPtr& entry) { return 0; }
    // 46, 47: the current folder (left empty when none); a new one (observers hear 13).
    virtual void GetCurrentFolder(DirEntryRefCountPtr* folder) {}
    virtual void SetCurrentFolder(const DirEntryRefCountPtr& folder) {}
    // 48, 49: the folders excluded from (or included again in) the catalogue.
    virtual bool ExcludeFolders(HWND owner, int exclude, const CDirRefTable& folders, int interactive)
    {
        return false;
    }
    virtual bool ExcludeFolder(HWND owner, int exclude, const DirEntryRefCountPtr& folder, int interactive)
    {
        return false;
    }
    // 50: shows the frame with its floating panes; 1.
    virtual int ShowFrame() { return 1; }
    // 51: the program's catalogue-notice list that the window joins once the catalogue is
    // connected.
    virtual void SetNotificationHandlers(CDBNotificationHandlers* handlers) {}
    // 52: the category tree refreshes its counts.
    virtual void RefreshCategoryCounts() {}
    // 53: the view filter's selection, by its mode.
    virtual void GetFilterSelection(CDirRefTable& folders, std::vector<CCategory>& categories,
                                    std::vector<CCalendarDateRange>& ranges) {}
    // 54: the search pane, shown with the template.
    virtual void ShowSearchPane(const std::string& searchTemplate) {}
    // 55: the frame window that contains this part. Called on any thread under the handler
    // list's lock, so it only answers a handle that the window keeps.
    virtual HWND GetFrameWndFromIBrowser() = 0;
    // 56-58: the window's options set, view filter and data-manager context.
    virtual COptions* GetOptions() { return nullptr; }
    virtual CViewFilter* GetViewFilter() { return nullptr; }
    virtual CDataManagerContext* GetDataContext() { return nullptr; }
    // 59: no operation.
    virtual int Reserved59() { return 0; }
    // 60: the catalogue-notice list given to the window's folder operations.
    virtual CDBNotificationHandlers* GetNotificationHandlers() { return nullptr; }
    // 61: the external photo editors.
    virtual STable_PhotoEditor* GetPhotoEditors() { return nullptr; }
    // The entry under the mouse in a list or tree (empty when it left the items) becomes the
    // window's current entry; observers hear 13 with it when it changed.
    virtual void SetHotEntry(const DirEntryRefCountPtr& entry) {}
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
