#pragma once
// CViewFilter: a browser window's record of what its file list shows (folders; categories with
// the image-well and uncategorized items and ratings; calendar date ranges; a search; or, in
// selective browsing, the intersection of several kinds), the table of entries the list shows,
// the back and forward history of selections, and the selection saved from one run to the next.
// Every selection change ends in one browse request to the browse-and-scan manager, or, when
// nothing can be browsed, in the browse-completed message to the browser window.
//
// IViewFilterBrowser is the browser window as the filter, its strip and its path box use it.
//
// Threads: the selection, the mode, the history and the flags belong to the browser's
// user-interface thread. The result table is shared with the manager's workers and is read and
// changed only under ProgramWideLock(); the busy and custom-order words are written by them.

#include "browser/viewfilter/BrowseRequest.h"
#include "core/Locks.h"
#include "core/Observer.h"
#include "core/DBNotificationHandlers.h"
#include "browser/viewfilter/ViewFilterCtrl.h"
#include "model/EntryTree.h"

#include <QPointer>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CHistoryItem;
class CViewFilter;
class CViewFilterCtrl;
class QWidget;

// Mode bits.
enum : std::uint32_t {
    kFilterFolders = 0x01,
    kFilterCategories = 0x02,
    kFilterCalendar = 0x04,
    kFilterSearch = 0x08,
    kFilterSelective = 0x10,
};

// Category browsing type bits.
enum : std::uint32_t {
    kCategoryTypeImageWell = 0x1,
    kCategoryTypeUncategorized = 0x2,
    kCategoryTypeRatings = 0x4,
};

// Pane ids of the browser's pane test.
enum : int {
    kFoldersPaneId = 2000,
    kCategoriesPaneId = 2001,
    kCalendarPaneId = 2004,
};

// The selections that the browser's panes hold now.
struct PaneSelections {
    CDirRefTable folders;
    std::vector<CCategory> categories;
    std::vector<int> ratings;
    std::uint32_t categoryType = 0;
    std::vector<CCalendarDateRange> dateRanges;
};

// What the view filter asks of its browser window beyond IBrowser (whose ApplyFilterState,
// BrowseFolders, ResetListAndReload and GetViewFilter it calls too).
class IViewFilterBrowser : public IBrowser {
public:
    virtual bool IsPaneVisible(int paneId) { return false; }
    virtual void CollectPaneSelections(PaneSelections& selections) {}
    // The file-list controller: lay its pane out again; drop its queued thumbnail requests;
    // reload the list from the filter's result table.
    virtual void LayOutFileListPane() {}
    virtual void DropThumbnailRequests() {}
    virtual void ReloadFileList() {}
    // The keyboard focus goes to the next (or previous) pane, or to the browser window.
    virtual void MoveFocusToPane(bool forward) {}
    virtual void FocusBrowserWindow() {}
    // The frame's timer 10 (50 ms), after which the file list takes the keyboard focus.
    virtual void StartListFocusTimer() {}
    virtual IBrowseAndScanManager* GetBrowseAndScanManager() { return nullptr; }
    // Catalogue answers: the database field id of a metadata field, the image-well asset type,
    // and the path of a catalogue folder.
    virtual bool GetDatabaseFieldID(int group, int tag, std::int64_t* id) { return false; }
    virtual std::int64_t GetImageWellAssetTypeID() { return 0; }
    virtual bool GetCatalogueFolderPath(std::int64_t folderId, std::string* path) { return false; }
};

// One remembered state of the filter: the folder selection (the table itself), the category
// browsing type, the category ids (looked up again when applied, so the item survives changes
// of the category tree), the ratings, the date ranges and the mode.
class CHistoryItem : public CDirRefTable {
public:
    std::uint32_t categoryType = 0;
    std::vector<std::int64_t> categoryIds;
    std::vector<int> ratings;
    std::vector<CCalendarDateRange> dateRanges;
    std::uint32_t mode = 0;
};

// Records that the filter hands its browser's observers, beyond BrowserNotification.
struct FilterStateNotification : BrowserNotification {
    const CHistoryItem* item = nullptr;
};
struct CategoryNotification {
    std::int32_t code = 0;
    std::int32_t value = 0;
    std::uint32_t type = 0;
    std::vector<CCategory> categories;
    std::vector<int> ratings;
};
struct DateRangeNotification {
    std::int32_t code = 26;
    std::vector<CCalendarDateRange> dateRanges;
};
// The notice (code 27) that a month left the selective-browsing range: the ranges (empty) and
// the range removed. The browser sends it; the calendar controls read it.
inline constexpr std::int32_t kNotifyDateRangeRemoved = 27;
struct DateRangeRemovedNotification {
    std::int32_t code = kNotifyDateRangeRemoved;
    std::vector<CCalendarDateRange> ranges;
    CCalendarDateRange range;
};
// The search pane's request (code 28).
struct SearchRequestNotification {
    std::int32_t code = 28;
    std::string searchText;
    CDirRefTable scope;
    std::vector<CCategory> categories;
    std::vector<CCalendarDateRange> dateRanges;
    std::vector<CDBQueryPhraseRec> phrases;
    std::vector<std::string> strings;
    std::vector<std::int64_t> ids;
    std::int32_t value1 = 0;
    std::int32_t value2 = 0;
    std::uint16_t flags = 0;
};

class CViewFilter : public Observer, public IBrowseRequester {
public:
    CViewFilter();
    ~CViewFilter() override;
    CViewFilter(const CViewFilter&) = delete;
    CViewFilter& operator=(const CViewFilter&) = delete;

    // Takes the browser, the window that gets the browse messages and the data context, reads
    // the saved mode, makes the strip (as a child of parent) when asked, then reads the rest of
    // the saved selection.
    // The browse messages go to the browser's frame window.
    void LoadSettings(IViewFilterBrowser* browser, QWidget* parent, bool makeControl);
    // Stops every browse job, destroys the strip, saves the settings and lets go of every entry
    // it holds (the results, the selected folders, the back and forward history): they belong
    // to the browser's data-manager context, and the browser shuts its filter down before that
    // context goes. After it the filter is inactive and takes no entries: selection changes,
    // history, browses and the manager's results are ignored. Also run by the destructor when
    // it was not called.
    void Shutdown();
    bool IsShutDown() const { return shutDown_; }

    // ---- Selection (user-interface thread)
    // Marks the filter active and shows the start folder: the path, or the restored selection,
    // or the default folder. 0 when the browser's window is gone.
    int BrowseToPath(const std::string& path);
    void SetFolders(const CDirRefTable& folders, int value);
    void SetCategories(const std::vector<CCategory>& categories, std::uint32_t type, const std::vector<int>& ratings,
                       int value);
    void SetDateRanges(const std::vector<CCalendarDateRange>& ranges);
    void ApplyState(const CHistoryItem& item);
    void UpdateEntry(const DirEntryRefCountPtr& folder, const CDirRefTable& entries, std::intptr_t source);
    void RemovePaths(const std::vector<std::string>& paths);
    // Categories that left the catalogue (deleted, or merged into another by a move): the
    // filter lets go of them, with the state before in the history.
    void SetCategoryFilter(const std::vector<CCategory>& categories);
    void RemoveCategories(const std::vector<CCategory>& categories);
    void SetModeBit(std::uint32_t bit, bool on);
    void ToggleSelectiveBrowsing(bool apply);
    void GoBack();
    void GoForward();
    bool CanGoBack() const { return !back_.empty(); }
    bool CanGoForward() const { return !forward_.empty(); }
    void GoUp();
    bool CanGoUp();
    void Refresh(bool plainOrder);
    void SetCustomSort(bool on);
    void RemoveCustomSort();
    // The search pane's request (event 28 does the same).
    void StartSearch(const SearchRequestNotification& request);

    // ---- Queries
    bool HasMode(std::uint32_t bits) const { return (mode_ & bits) == bits; }
    bool IsSelectiveBrowsing() const { return (mode_ & kFilterSelective) != 0; }
    std::uint32_t GetMode() const { return mode_; }
    std::uint32_t GetPreviousMode() const { return previousMode_; }
    std::uint32_t GetCategoryType() const { return categoryType_; }
    bool IsSingleFolderView() const;
    bool IsSinglePlainFolder() const { return singlePlainFolder_ != 0; }
    bool IsBusy() const { return busy_.load() != 0; }
    bool HasCustomOrder() const { return customOrder_.load() != 0; }
    bool QueryHasCriteria() const { return queryHasCriteria_ != 0; }
    bool IsBrowsedFolder(const DirEntryRefCountPtr& entry) const;
    // A copy of the category of that id in the category tree; false when there is none.
    bool FindCategoryByID(std::int64_t id, CCategory** out);
    bool HasCategoryCriteria() const;
    int GetCategoryCriteriaCount() const;
    int GetDateRangeCount() const { return static_cast<int>(dateRanges_.size()); }
    int GetFolderCount() const { return folders_.GetCount(); }
    const CDirRefTable& GetFolders() const { return folders_; }
    const std::vector<CCategory>& GetCategories() const { return categories_; }
    const std::vector<int>& GetRatings() const { return ratings_; }
    const std::vector<CCalendarDateRange>& GetDateRanges() const { return dateRanges_; }
    int GetBackCount() const { return static_cast<int>(back_.size()); }
    int GetForwardCount() const { return static_cast<int>(forward_.size()); }
    const CHistoryItem& GetBackItem(int index) const { return *back_[index]; }
    const CHistoryItem& GetForwardItem(int index) const { return *forward_[index]; }
    void CopySelectedFolders(CDirRefTable& out, bool force) const;
    void CopyCategories(std::vector<CCategory>& out) const;
    void CopyDateRanges(std::vector<CCalendarDateRange>& out) const;
    // Under the program-wide lock.
    void CopyFilterEntries(CDirRefTable& out);
    bool PathBoxHasFocus() const;
    CViewFilterCtrl* GetControl() const { return control_.data(); }
    IViewFilterBrowser* GetBrowser() const { return browser_; }

    // ---- Texts
    int GetEmptyListTextId() const;
    // With icon, a single folder browsed in pure folder mode gives its icon index there.
    void GetDescription(std::string& text, int* icon = nullptr) const;
    void DescribeFolders(std::string& text) const;
    void DescribeCategories(std::string& text) const;
    void DescribeDateRanges(std::string& text) const;
    // One range as the description writes it.
    std::string DescribeDateRange(const CCalendarDateRange& range) const;

    // ---- IBrowseRequester
    void FilterEntries(const CDirRefTable& source, CDirRefTable& destination, bool clear) override;
    void SetEntries(const CDirRefTable& entries) override;
    void AddEntries(const CDirRefTable& entries) override;
    void SortEntries(bool allowCustomOrder, bool postCompleted, WPARAM completion) override;
    void SetBusy(bool busy) override { busy_.store(busy ? 1 : 0); }
    void SetCustomOrder(bool on) override { customOrder_.store(on ? 1 : 0); }
    // 2 when the list's custom sort is on, else the list's sort field tag.
    int GetSortTag() const;

    // ---- Observer
    bool Update(Observable* observable, void* hint) override;

protected:
    // The CD notice with its do-not-show-again box; true when the box was ticked.
    virtual bool RunDiscNotice();
    // A message box of the program; the answer of the pressed button.
    virtual int ShowMessage(const std::string& text, UINT type);

private:
    bool Uses24HourClock() const;
    void PushHistory();
    std::unique_ptr<CHistoryItem> MakeHistoryItem() const;
    void ApplyFolders(const CDirRefTable& folders);
    void ApplyCategories(const std::vector<CCategory>* categories, std::uint32_t type, const std::vector<int>* ratings);
    void ApplyDateRanges(const std::vector<CCalendarDateRange>* ranges);
    void Browse(bool plainOrder = false, bool refresh = false);
    bool HasCategoryQuery() const;
    bool HasDateQuery() const;
    void StartFolderBrowse(bool plainOrder, bool refresh);
    void StartCatalogueQuery();
    // The calendar's date field's database id; false when it has none.
    bool GetDateFieldID(std::int64_t* id);
    void UpdateSinglePlainFolder();
    void ClearResults();
    void UpdateControlText();
    void PostToParent(UINT message, WPARAM wParam, LPARAM lParam);
    void PostToFrame(UINT message, WPARAM wParam, LPARAM lParam);
    void WarnAboutDiscFolders(const CDirRefTable& incoming, const CDirRefTable& current);
    void SetFileListCustomSort(bool on);
    bool PassesTypeFilter(CDirEntry& entry, bool calendarRule, const struct TypeFilterOptions& options);
    void NotifyFolders(int value);
    COptions* Options() const;
    IBrowseAndScanManager* Manager() const;
    bool StartInLastDir() const;
    void ForceFolderMode();

    // The saved selection (ViewFilterSettings.cpp).
    void SaveSettings();
    void LoadSavedMode();
    void LoadSavedSelection();
    void LoadSavedFolders(class RegKey& key);
    void ShowDefaultFolder();

    int historySuppressed_ = 1;
    std::atomic<int> customOrder_{0};
    int singlePlainFolder_ = 0;
    std::atomic<int> busy_{0};
    int queryHasCriteria_ = 0;
    std::uint32_t mode_ = kFilterFolders;
    std::uint32_t previousMode_ = 0x17;
    IViewFilterBrowser* browser_ = nullptr;
    HWND parentWindow_ = nullptr;
    QPointer<CViewFilterCtrl> control_;
    CDirRefTable results_;  // under ProgramWideLock()
    CDirRefTable folders_;
    std::vector<CCategory> categories_;
    std::vector<int> ratings_;
    std::uint32_t categoryType_ = 0;
    std::vector<CCalendarDateRange> dateRanges_;
    CDataManagerContext* context_ = nullptr;
    std::vector<std::unique_ptr<CHistoryItem>> back_;
    std::vector<std::unique_ptr<CHistoryItem>> forward_;
    CWhenZero<int> searchCounter_;
    int active_ = 0;
    bool shutDown_ = false;
    // Whether the browse in progress lists a calendar selection: the browse jobs' file-type
    // filter reads it on their threads, while the selection itself belongs to the
    // user-interface thread.
    std::atomic<int> calendarSelection_{0};
};
