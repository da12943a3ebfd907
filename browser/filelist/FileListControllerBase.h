#pragma once
// CFileListControllerBase: the model and controller behind every file list of the program.
// It owns the list's items (a table of entry handles in display order, with a map from entry
// identifier to index), answers what the list window and the thumbnail painter ask by index,
// performs the list's selection commands, info tips, renames and deletions, and runs the
// list's thumbnail fetch thread and its helpers. Derived lists (the browser's file list, the
// image basket, the lists of dialogs and wizards) create the list window and supply the
// drop-target operations that it leaves open.
//
// An entry's identifier is its serial (CDirEntry::GetSerial), unique while the entry lives.
//
// Threads: every operation runs on the user-interface thread, except what the fetch thread
// and its helpers call: GetItemCount, GetEntryForFetch, the mailbox, the walk, the thumbnail
// options and the item-state map. The entries change only on the user-interface thread and
// only under the entries lock, which the fetch threads take to read one entry at a time; the
// list window's handle is kept apart for their posts. The destructor stops the fetch thread
// and waits for it to end, and the fetch thread waits for its helpers before it ends, so
// nothing they use goes while they run.

#include "browser/filelist/DropTarget.h"
#include "browser/filelist/FileListCtrl.h"
#include "browser/filelist/ThumbFetcher.h"
#include "browser/filelist/ThumbnailInterface.h"
#include "core/DBNotificationHandlers.h"
#include "model/DirEntry.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class COptions;
class CCategory;
class CDataManagerContext;
class QMenu;

class CFileListControllerBase : public CMyDropTargetHandler, public IThumbnailInterface {
public:
    // listMode is what GetListMode answers (the browser's list: 1).
    CFileListControllerBase(IBrowser* browser, int listMode);
    ~CFileListControllerBase() override;
    CFileListControllerBase(const CFileListControllerBase&) = delete;
    CFileListControllerBase& operator=(const CFileListControllerBase&) = delete;

    // The derived class hands over the window it made (null before it destroys it).
    void SetListCtrl(CFileListCtrl* list);
    CFileListCtrl* GetListCtrl() const { return list_; }
    IBrowser* GetBrowser() const { return browser_; }
    COptions* GetOptions() const { return options_; }
    CDataManagerContext* GetDataContext() const { return context_; }

    // ---- The items
    // all: every entry; otherwise the entries that are not containers.
    virtual int GetItemCount(bool all);
    // A copy of the handle at the index (empty outside the table); any thread.
    DirEntryRefCountPtr GetEntryForFetch(int item);
    // Replaces the entries and rebuilds the index.
    void SetEntries(const CDirRefTable& entries);
    void ClearEntries();
    // Appends the entries and indexes them: the work grows with the batch, not with the list.
    void AppendEntries(const CDirRefTable& entries);
    void RebuildIndex();
    bool FindItemById(LONG identifier, int* item);
    // all: a copy of the entries; otherwise GetSelectedEntries.
    void GetEntries(CDirRefTable& out, bool all);
    // A copy of every entry in list order (what a dialog's owner reads back).
    void CopyEntries(CDirRefTable& out) { GetEntries(out, true); }
    // Removes the selected items and reloads the list.
    void RemoveSelected();

    // ---- Per-item queries; an index outside the entries answers the neutral value. Lists
    // whose items are no directory entries (a camera's files) answer them from their own data.
    virtual bool IsItemContainer(int item);
    virtual bool IsItemArchive(int item);
    virtual bool IsItemImage(int item);
    virtual bool IsItemShortcut(int item);
    virtual bool ItemExists(int item);
    virtual std::string GetItemTitle(int item);
    virtual std::string GetItemPath(int item);
    virtual std::int64_t GetItemSize(int item);
    FILETIME GetItemLastScanTime(int item);
    virtual COLORREF GetItemFormatColor(int item);
    virtual bool CanRenameItem(int item);
    // The file operation's result (0 when renamed).
    virtual int OnRenameItem(int item, const std::string& newName);
    // Writes the item's tip (lines joined by "\n") into the buffer of size bytes, cut on a
    // character boundary; an empty text for an item outside the entries.
    void GetInfoTip(int item, char* buffer, int size);

    // ---- View mode and options (read afresh on every call)
    virtual int GetViewMode();
    bool IsViewMode0() { return GetViewMode() == 0; }
    bool IsViewMode1() { return GetViewMode() == 1; }
    bool IsViewMode4() { return GetViewMode() == 4; }
    bool IsViewMode5() { return GetViewMode() == 5; }
    bool ShowsThumbnails() { return IsViewMode0() || IsViewMode4() || IsViewMode5(); }
    virtual bool GetFilmstripMode();
    virtual int GetColumnCount();
    int GetColumnWidth(int column);
    void SetColumnWidth(int column, int width);
    // The column's text of the item: its field's value; false past the last column.
    virtual bool GetColumnText(int item, int column, std::string* out);
    // The column's title (its field's name) and alignment (1 right, 0 left).
    std::string GetColumnInfo(int column);
    int GetColumnFormat(int column);
    std::vector<int> GetColumnOrderArray();
    void SetColumnOrderArray(const int* order);
    bool GetSortColumn(int* column);
    void SetSortColumn(int column);
    bool IsSortReversed();
    void SetSortReversed(bool reversed);
    bool HotTracking();
    virtual SIZE GetThumbSpacing();
    virtual SIZE GetThumbCellSize();
    bool FullRowSelect();
    bool ShowGrid();
    bool ShowInfoTips();
    int HighlightStyle();
    bool ColumnAutoWidth();
    bool HighlightSortColumn();
    double GetGamma();
    int GetPreviewDelay();
    bool ClickToRename();
    // Set when a browse has delivered its last batch; cleared by SetSortColumn and
    // SetSortReversed.
    void SetBrowseOrder(bool on) { browseOrder_ = on; }
    void SetFullPathTips(bool on) { fullPathTips_ = on; }
    // Selects the fetch thread's thumbnail size: the fixed 80 pixels, or the options' width.
    void SetFixedSizeFetch(bool on) { fixedSizeFetch_.store(on ? 1 : 0); }
    int GetFixedSizeFetch() const { return fixedSizeFetch_.load(); }

    // ---- Selection
    int SelectAll();
    int SelectFiles();
    int SelectImages();
    int DeselectAll();
    int InvertSelection();
    // -1: the unrated items; otherwise the items of that rating, the first scrolled into view.
    void SelectByRating(int rating);
    void SelectNext();
    void SelectPrevious();
    bool IsFocusOnFirst();
    bool IsFocusOnLast();
    int GetSelectedCount();
    int GetFirstSelected();
    // Whether the first (last) item is selected; false for an empty list. The move buttons of
    // the lists that order their items ask them.
    bool IsFirstItemSelected();
    bool IsLastItemSelected();
    DirEntryRefCountPtr GetFocusedEntry();
    int GetSelectedEntries(CDirRefTable& out);
    void SelectEntries(const std::vector<LONG>& identifiers);
    // Exactly the items whose entries the catalogue finds in the categories under the match
    // flags; nothing changes when the catalogue cannot answer or nothing is asked.
    void SelectItemsInCategories(const std::vector<const CCategory*>& categories, int matchMode);
    // The items in the folder: by catalogue folder id, and for a folder the catalogue does not
    // know (id 0) by the folder's path.
    void SelectItemsInFolder(const DirEntryRefCountPtr& folder);
    // The items whose date field (the calendar options') lies in the range, both ends inside.
    void SelectItemsInDateRange(const FILETIME& start, const FILETIME& end);
    void SetEmptyTextId(int textId, bool redraw);
    // Refills the list from the entries: keeping the focused item, or also the selection.
    void ReloadKeepFocus();
    virtual void ReloadKeepSelection();
    // The insertion mark of a drag reorder before the item (the item count: after the last);
    // -1 draws nothing. The window is updated in every case.
    void DrawInsertMark(int item, bool erase);
    // The three rectangles of the mark before the item (at end: after it) with those bounds.
    static void InsertMarkParts(const RECT& bounds, bool atEnd, bool rows, bool tiles, int spacing, RECT (&parts)[3]);
    void DeleteEntries(const CDirRefTable& entries, bool shiftDown, bool ctrlDown);

    // ---- What the list window tells and asks; the base does nothing and answers no.
    virtual void ZoomThumbnails(bool larger) {}
    virtual void OnListKeyDown(UINT key, UINT flags) {}
    // True when the click on the item's thumbnail was taken (an overlay icon).
    virtual bool OnItemClick(int item, const RECT& thumbnail, POINT point) { return false; }
    virtual void OnListSetFocus() {}
    virtual void OnListKillFocus() {}
    virtual void OnSelectionChanged() {}
    virtual void OnHotItemChanged(int previous, int item) {}
    virtual void OpenSelection() {}
    virtual bool BeginDrag() { return false; }
    virtual void OnColumnClick(int column) {}
    // At a point of the list's client area: the header popup over the details header;
    // otherwise the file manager's menu of the selection or the list's own menu (one of its
    // popups by what is selected and under the point), as the modifier keys and the option
    // "ShowShellContextAsDefault" choose.
    virtual void ShowContextMenu(int x, int y);
    // The menu whose popups the list shows; 0: the list has no menu of its own.
    virtual UINT GetContextMenuId() { return 0; }
    bool CanShowDetails() { return browser_ && browser_->CanShowDetails(); }
    // The pass-throughs to the list window.
    bool IsEditingLabel() { return list_ && list_->IsEditingLabel(); }
    void SetListFocus();
    void AutoSizeColumns();
    void SaveColumnOrder();
    // Under the list lock: the cached top index afresh, then the list's idle step.
    void OnIdle();

    // ---- Thumbnails
    int GetTopIndex();
    // The first visible row as last cached; recompute (user-interface thread) reads it afresh.
    // Without recompute any thread may call it: the cache is an atomic value, read without the
    // list lock, so the scanner's priority callback never waits for the list.
    int GetCachedTopIndex(bool recompute);
    void RequestVisibleThumbnails();
    void QueueThumbnailRange(int first, int last, int itemsPerRow, int rowsPerPage);
    void CancelThumbnailRequests();
    // Stops the fetch thread and waits up to the time for it to end; true when it has.
    bool StopFetchThread(DWORD milliseconds);
    // How long the destructor lets the stopped fetch thread end before it waits for it to come
    // out of the thumbnail store (2 seconds; tests shorten it).
    void SetFetchStopGrace(DWORD milliseconds) { fetchStopGrace_ = milliseconds; }
    // The list window's WM_THUMBNAIL_ARRIVED: repaints the item while it is in view.
    void OnThumbnailArrived(LONG identifier);
    ThumbRequestMailbox& GetMailbox() { return mailbox_; }
    ThumbWalk& GetThumbWalk() { return walk_; }
    // The threads that make the list's thumbnails, the fetch thread included: the processors
    // the program may run on unless set (at least 1).
    void SetThumbnailFetchThreads(int count) { walk_.SetThreadCount(count); }
    // 0 once the fetch thread has ended.
    DWORD GetFetchThreadId() const { return fetchThread_.load(); }
    // The list window's handle for the fetch thread's posts.
    HWND GetListWindow() const { return listWindow_.load(); }
    void OnFetchThreadEnded() { fetchThread_.store(0); }

    // ---- IThumbnailInterface
    bool ShowInfoLines() override { return true; }
    bool HasOverlayIcons() override;
    int GetThumbLineRows(int line) override;
    bool GetThumbLineText(int item, int line, std::string* out) override;
    int GetThumbLineCount() override;
    int GetThumbTextLineTotal() override;
    int GetTileLineRows(int line) override;
    bool GetTileLineText(int item, int line, std::string* out) override;
    int GetTileLineCount() override;
    int GetItemIconIndex(int item) override;
    QIcon GetItemIcon(int item, bool large) override;
    SharedDib* GetItemThumbnail(int item, int flag) override;
    SharedDib* GetItemThumbnailState(int item, int flag) override;
    bool ShowLabels() override;
    bool ShowDropShadow() override;
    bool ShowThumbBorder() override;
    bool ShowOuterBorder() override;
    int GetListMode() override { return listMode_; }
    SIZE GetItemImageSize(int item) override;
    COLORREF GetSchemeColor1() override;
    COLORREF GetSchemeColor2(int item) override;
    COLORREF GetSchemeColor3() override;
    COLORREF GetSchemeColor4() override;
    COLORREF GetSchemeColor5() override;
    bool UseHighQualityScaling() override;

protected:
    // The item's value of a metadata field as display text (what the entry holds, read from
    // nowhere), and the field's display name. Both come from the context's metadata manager;
    // a context without one gives a list neither.
    virtual bool GetItemProperty(int item, int group, int tag, std::string* out);
    virtual std::string GetFieldName(int group, int tag);
    // The item's date value of a metadata field; false when it has no valid one.
    virtual bool GetItemPropertyDate(int item, int group, int tag, FILETIME* out);
    // Whether the field's values are aligned right (the size and dimension fields).
    virtual bool IsFieldRightAligned(int group, int tag);

    // MK_SHIFT and MK_CONTROL as held now.
    virtual DWORD GetMenuKeyState();
    // The file manager's menu of the paths at the screen point; false when none showed.
    virtual bool ShowShellMenu(const std::vector<std::string>& paths, POINT screen);
    // Shows the menu at the screen point until it closes; the chosen command, 0 for none.
    virtual UINT TrackContextMenu(QMenu& menu, POINT screen);

private:
    // The popup of the list's own menu for the selection and the item under the point.
    int ChooseContextPopup(const CDirRefTable& selection, POINT point);
    void ShowMenuPopup(UINT menuId, int popup, POINT screen);
    SharedDib* FindThumbnail(int item, int value, int mode);
    void AppendTipLines(CDirEntry& entry, std::string& tip);
    template <class Test> int SelectWhere(Test test, bool scrollToFirst);
    bool ItemInRange(int item) const { return item >= 0 && item < static_cast<int>(entries_.GetCount()); }

    CFileListCtrl* list_ = nullptr;
    std::atomic<HWND> listWindow_{nullptr};
    CriticalSection listLock_;
    IBrowser* browser_;
    CDataManagerContext* context_;
    CDBNotificationHandlers* notificationHandlers_;
    COptions* options_;
    int listMode_;
    bool browseOrder_ = false;
    bool fullPathTips_ = false;
    std::atomic<int> cachedTopIndex_{0};
    // The entries and the index map: changed by the user-interface thread under entriesLock_,
    // read by the fetch thread under it.
    CriticalSection entriesLock_;
    CDirRefTable entries_;
    std::unordered_map<LONG, int> index_;
    ThumbRequestMailbox mailbox_;
    // After the mailbox, which its helpers read until they have ended.
    ThumbWalk walk_{this};
    std::atomic<DWORD> fetchThread_{0};
    DWORD fetchStopGrace_ = 2000;
    std::atomic<int> fixedSizeFetch_{1};
};
