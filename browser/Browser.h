#pragma once
// CBrowser, the main browser window of Lumvex: a docking frame with a menu bar, two tool bars,
// a status bar with the busy indicator and seven docking panes around the view filter's strip
// and the file list; it implements IBrowser for its panes, lists, tools and the catalogue's
// notices. This part holds its life cycle (construction, creation, start-up, the saved
// placement and docking layout, closing and destruction), the creation of its bars and panes,
// its command routing and command states, its IBrowser operations and notifications, and the
// messages and small services that the other parts of the window call.
//
// The docking layout lives as a saved state under "<options key>\<language>\Settings2\Browser",
// the one-time default snapshot under "...\Settings2-Default\Browser", the placement as
// "BrowserWndPos" under the options key. The language comes from the browser host.
//
// Timers: 6 pending paste (1000 ms), 7 refresh-all debounce (500 ms, once), 8 changed-folder
// queue (1000 ms after the last change), 9 command state (50 ms, from the end of start-up until
// close), 10 focus to the file list (once).
//
// Threads: user-interface thread only, except GetListTopIndex (the scanner's thread) and
// GetFrameWndFromIBrowser (any thread).

#include "browser/BrowserFrameIds.h"
#include "browser/BrowserFrameParts.h"
#include "browser/BrowserFrameRecords.h"
#include "browser/BrowserJobs.h"
#include "browser/BrowserPaneStates.h"
#include "browser/BrowserPanes.h"
#include "browser/LumvexFrame.h"
#include "browser/PhotoEditors.h"
#include "browser/PropertyBar.h"
#include "browser/viewfilter/ViewFilter.h"
#include "model/DirEntry.h"
#include "model/FolderChangeWatcher.h"
#include "core/DBRecords.h"
#include "platform/files/Volumes.h"

#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CAnimateControl;
class IBrowserTools;
class IBrowserDatabaseTools;
class IMaintenanceJob;
namespace files {
class MountWatcher;
}
namespace DataManager {
class CFolderTree;
}
class CImageComparator;
class CSlideShow;
class CThreadStore;
class CBrowserFileList;
class CBrowserFileListController;
class IBrowserList;
class CLumvexStatusBar;
class QToolBar;
class QDockWidget;
class QAction;
class QMenu;
class CLumvexPaneExtBar;
class QTemporaryFile;
class CRatingPopup;
class CommandExtensionTable;
class CPaneExtensions;
struct CPaneInfo;
struct SyncSetSettings;
using SyncSettings = SyncSetSettings;
struct PhotoEditor;

class CBrowser : public CLumvexFrame {
public:
    CBrowser(CDataManagerContext* context, CDBNotificationHandlers* handlers, COptions* options,
             CLumvexColorManager* colorManager);
    ~CBrowser() override;

    // ---- Life cycle
    // Creates the window from resource 2: bars, panes (hidden), the saved layout, the
    // placement; posts the start-up message. False when the bars could not be made.
    bool LoadFrame(UINT resourceId = IDR_BROWSER);
    // Writes the default layout snapshot once per user and language; shows the four default
    // panes when no saved layout placed them.
    void EnsureDefaultLayout();
    void OnResetLayout();
    // The live layout's key path, and the snapshot's.
    static std::string LayoutKeyPath(const std::string& language, bool snapshot);
    std::string LanguageOfLayout() const;
    // The command-extension commands of this frame (plug-in file name, command index); a
    // button of a known command plug-in without its command leaves the main tool bar.
    std::vector<std::pair<std::string, int>>& CommandExtensions() { return commandExtensions_; }
    // The pane extensions of this frame, in table order.
    std::vector<PaneExtension>& PaneExtensions() { return paneExtensions_; }
    // A pane-extension bar closes: 1 unless the plug-in refused.
    bool ClosePaneExtension(QWidget* paneWindow);
    bool IsStarted() const { return started_; }

    // ---- Routing and states
    CommandTarget* PriorityCommandTarget() const override;
    int GetFocusedPaneKind() const;
    CSelectionProperties* GetFocusedSelectionProperties();
    void UpdateCommandState();

    // ---- IBrowser
    HWND GetFrameWndFromIBrowser() override { return frame_; }
    COptions* GetOptions() override { return options_; }
    CDataManagerContext* GetDataContext() override { return context_; }
    CDBNotificationHandlers* GetNotificationHandlers() override { return handlers_; }
    void SetNotificationHandlers(CDBNotificationHandlers* handlers) override {}
    void* GetAuxPointer() override { return auxPointer_; }
    void SetAuxPointer(void* pointer) override { auxPointer_ = pointer; }
    void ApplyFilterState(const CHistoryItem& item) override;
    void BrowseFolders(const CDirRefTable& folders, int value) override;
    void NotifyFolderNamesChanged(const CDirRefTable& entries) override;
    void BrowseCategories(const std::vector<CCategory>& categories, int value, int matchMode,
                          const std::vector<int>& ratings) override;
    void NotifyCategoriesChanged(const CDirRefTable& entries) override;
    void BrowseDateRanges(const std::vector<CCalendarDateRange>& ranges, int flag) override;
    void SetFilterCategories(const std::vector<CCategory>& categories) override;
    void NotifyEntriesModified(const CDirRefTable& entries) override;
    void UpdateEntry(const DirEntryRefCountPtr& folder, const CDirRefTable& entries, int select) override;
    void BrowseEntryList(const std::vector<std::string>& paths) override;
    void NotifyEntriesChanged(const CDirRefTable& entries) override;
    void NotifyFocusedBasketEntry(const CDirRefTable& entries) override;
    void StartSearch(const SearchRequestNotification& request) override;
    void EndSearch() override;
    void ClearCalendarSelection() override;
    void ReloadCategoryTree() override;
    void NotifyOptionsChanged(int flags) override;
    void UpdateSelectionProperties(const CDirRefTable& entries) override;
    void RefreshPreview() override;
    int GetFilterStateWord() override;
    void SetPendingPasteText(const std::string& text) override;
    void HandlePaste(int succeeded, int moved) override;
    void GetEntries(int kind, CDirRefTable& entries, int selectedOnly) override;
    void GetEntryCount(int kind, int* count) override;
    void GetFocusedEntry(int kind, DirEntryRefCountPtr* entry) override;
    void IsDateRangeBrowsing(int* out) override;
    void Refresh() override;
    void ResetListAndReload() override;
    void CyclePaneFocus(int forward) override;
    void StartFolderWatch() override;
    void StopFolderWatch() override;
    bool GetSingleFilterFolder(DirEntryRefCountPtr* folder) override;
    int CreatePlugInView(const DirEntryRefCountPtr& entry) override;
    void GetCurrentFolder(DirEntryRefCountPtr* folder) override;
    void SetCurrentFolder(const DirEntryRefCountPtr& folder) override;
    bool ExcludeFolders(HWND owner, int exclude, const CDirRefTable& folders, int interactive) override;
    bool ExcludeFolder(HWND owner, int exclude, const DirEntryRefCountPtr& folder, int interactive) override;
    void SetHotEntry(const DirEntryRefCountPtr& entry) override { SetCurrentFolder(entry); }
    int ShowFrame() override;
    void RefreshCategoryCounts() override;
    void GetFilterSelection(CDirRefTable& folders, std::vector<CCategory>& categories,
                            std::vector<CCalendarDateRange>& ranges) override;
    void ShowSearchPane(const std::string& searchTemplate) override;
    CViewFilter* GetViewFilter() override { return viewFilter_.get(); }
    STable_PhotoEditor* GetPhotoEditors() override { return &photoEditors_; }

    // ---- What the view filter asks of its window
    bool IsPaneVisible(int paneId) override;
    void CollectPaneSelections(PaneSelections& selections) override;
    void LayOutFileListPane() override;
    void DropThumbnailRequests() override;
    void ReloadFileList() override;
    void MoveFocusToPane(bool forward) override { CyclePaneFocus(forward ? 1 : 0); }
    void FocusBrowserWindow() override { setFocus(); }
    void StartListFocusTimer() override { SetTimer(frame_, kListFocusTimer, 50); }
    IBrowseAndScanManager* GetBrowseAndScanManager() override;
    bool GetDatabaseFieldID(int group, int tag, std::int64_t* id) override;
    std::int64_t GetImageWellAssetTypeID() override;
    bool GetCatalogueFolderPath(std::int64_t folderId, std::string* path) override;

    // ---- Shared frame services
    bool CancelBrowseAndScan();
    void StopBusyAnimation();
    bool RequireSingleWindow();
    void ShowDefaultPanes();
    QWidget* GetFocusedKnownWindow() const;
    // The scanner's priority callback: the file list's first visible row; 0 without a frame
    // or window. Any thread.
    static int GetListTopIndex(void* frame);
    void SetOwnViewer(CLumvexFrame* viewer) { ownViewer_ = viewer; }
    // The tip of the day's file in place of the one beside the program (read at start-up).
    void SetTipsFile(const std::string& path) { tipsFile_ = path; }
    CLumvexFrame* GetOwnViewer() const { return ownViewer_; }
    int NavigateToPath(const char* path);
    // The image basket as other windows and commands use it; nothing without a basket.
    bool IsInImageBasket(const DirEntryRefCountPtr& entry) const;
    void AddToImageBasket(const CDirRefTable& entries);
    void RemoveFromImageBasket(const CDirRefTable& entries);
    // Catalogues the disc in the drive as an offline disc through the Folders pane, which
    // selects the new disc and is shown without taking the focus.
    // True when the disc is in the catalogue (added now, or there already).
    bool AddAmbryxDisc(const std::string& drivePath);
    // Opens the entry's file (an archive member extracted first) with the desktop's verb;
    // false for an empty handle or when nothing could open it.
    bool ShellOpenEntry(const DirEntryRefCountPtr& entry, const char* verb);
    // The thumbnail-size control changed the size; rebuild also resizes the thumbnail cache
    // (keeping its thumbnails), scans the list again and asks for the visible thumbnails.
    void OnThumbnailSizeChanged(int rebuild);
    // The desktop's colours changed: the thumbnail colour schemes follow them.
    void OnSysColorChange();
    // The online-services request of the kind with the status and text; on success the link
    // opens (with a text only when the client was already held). False when it failed: the
    // program-wide client is then let go (the application keeps it).
    bool OpenOnlineServicesLink(int kind, int status, const std::string& text);
    // Message 1425 from the print dialog: the colour-management settings over the asking
    // window; 0 without a colour manager or when the dialog was cancelled.
    LRESULT OnColourSettings(QWidget* asking, ColourSettingsReply* reply);
    // The last path given to NavigateToPath ("" for the starting place).
    const std::string& GetPath() const { return path_; }
    void ApplyOptionChanges(int flags);
    // The list re-lays out at once; the cache and the thumbnails follow after the last change.
    void OnThumbSizeChanged(bool final) override;

    // ---- Parts, for the other parts of the window and for tests
    CBrowserFileList* GetFileList() const { return fileList_; }
    // The file-list controller with its area (wrapper, tool bar, view pane, selective-browsing
    // pane, size control) in the place of the plain list (then not made); set before the
    // window is made. The frame's list commands act on the current list, either of them.
    static void SetHostsFileListController(bool on);
    static bool HostsFileListController();
    CBrowserFileListController* GetFileListController() const { return listController_.get(); }
    IBrowserList* GetCurrentList() const { return list_; }
    CAnimateControl* GetBusyAnimation() const { return animation_; }
    CLumvexStatusBar* GetStatusBar() const { return statusBar_; }
    QToolBar* GetMainToolBar() const { return mainToolBar_; }
    QToolBar* GetSecondToolBar() const { return secondToolBar_; }
    CFolderTreeBar* GetFolderPane() const { return folderPane_; }
    CCategoryTreeBar* GetCategoryPane() const { return categoryPane_; }
    CCalendarBar* GetCalendarPane() const { return calendarPane_; }
    CSearchBar* GetSearchPane() const { return searchPane_; }
    CPropertyBar2* GetPropertiesPane() const { return propertiesPane_; }
    CPreviewBar* GetPreviewPane() const { return previewPane_; }
    CImageBasketBar* GetImageBasketPane() const { return basketPane_; }
    CDynamicDataBar* GetTaskPane() const { return taskPane_; }
    // A standard pane by its id; null for another id.
    CBrowserPane* GetPane(UINT paneId) const;
    int GetPendingFocusPane() const { return pendingFocusPane_; }
    void SetPendingFocusPane(int kind) { pendingFocusPane_ = kind; }
    const std::vector<std::string>& GetChangedFolderQueue() const { return changedFolders_; }
    std::vector<std::string>& WatchedFolders() { return watchedFolders_; }
    const std::string& GetPendingPasteText() const { return pendingPasteText_; }
    bool IsTimerRunning(UINT_PTR id) const;
    int GetRefreshAllowed() const { return refreshAllowed_; }
    const std::string& GetAudioTempFile() const { return audioTempFile_; }
    // The bars' context menu at the screen point (built, not shown); the caller owns it.
    QMenu* BuildBarsMenu(const QPoint& screenPoint);
    // The device and offline-disc requests received, oldest first; acquisition takes them.
    const std::vector<ReceivedDeviceRequest>& GetDeviceRequests() const { return deviceRequests_; }
    // The latest folder paths refreshed by timer 8, oldest first.
    static constexpr std::size_t kRefreshedFoldersKept = 32;
    const std::vector<std::string>& GetRefreshedFolders() const { return refreshedFolders_; }

    // ---- The file list's life: browse completion and list notices (BrowserListLife.cpp)
    // The manager the frame and its view filter browse and scan with (tests give their own
    // before the window is made).
    void SetBrowseManager(std::unique_ptr<IBrowseAndScanManager> manager);
    IBrowserJobs* GetJobs() const;
    void OnBrowseCompleted(WPARAM wParam, LPARAM lParam);
    void OnScansCompleted();
    void OnBrowseFinalBatch(CDirRefTable* batch);
    void OnTotalSizeText(const std::string& text);
    // Counts the listed entries' sizes on a worker; an older count stops at its next entry.
    void StartTotalSizeWorker();
    const std::string& GetTotalSizeText() const { return totalSizeText_; }
    std::vector<int>& PendingSelectionKeys() { return pendingSelectionKeys_; }
    void SetRescanPending(int on) { rescanPending_ = on; }
    int GetRescanPending() const { return rescanPending_; }
    int GetTotalSizeWorkerCount();

    // ---- Scans, folder watch and refresh (BrowserFolderWatch.cpp)
    void ScanCurrentFolder() override;
    void ScanSelectionIntoDatabase(const CDirRefTable& entries, int unused) override;
    void RestartFolderWatch();
    void OnAutoRefresh();
    void RefreshFolder(DirEntryRefCountPtr folder);
    void RefreshFolderIfBrowsed(const std::string& path);
    void OnRefreshFileList();
    void ApplyFileChanges(const std::vector<std::string>& modified, const std::vector<std::string>& created,
                          const std::vector<std::string>& deleted);
    // The scan request of the frame's own scans (the priority callback and this frame), with
    // the metadata word given.
    DataManager::CScanParam MakeScanRequest(bool withCallback, int readMetadata, bool alwaysThumbnails);

    // ---- View modes, sorting and reloads (BrowserViewModes.cpp)
    void OnViewMode(UINT id);
    void OnUpdateViewMode(CmdUI& ui);
    void OnSortByColumn(UINT id);
    void OnUpdateSortByColumn(CmdUI& ui);
    void OnSortDirection(UINT id);
    void OnUpdateSortDirection(CmdUI& ui);
    void OnUpdateCustomOrder(CmdUI& ui);
    void OnDeleteCustomOrder();
    void OnPreviewSize(UINT id);
    void OnAutoFitColumns();
    void OnUpOneLevel();
    void CollectEntryIds(const CDirRefTable& entries) override;
    void IsFilmstripMode() override;
    void SetViewModeWaiting(int customOrder) override;
    void ResetDetailsView() override;
    void RememberSelection();
    void SetPendingSelectionKeys(const std::vector<int>& keys) { pendingSelectionKeys_ = keys; }
    // Whether a browse completed since the last sort-by-column command (the sort marks hide).
    int GetBrowseEndedWord() const { return browseEndedWord_; }

    // ---- Status bar and title (BrowserStatus.cpp)
    void UpdateStatusBar(const CDirRefTable& entries);
    // The window title, set only when it changes.
    void UpdateWindowTitle();
    // The status texts as last built, in pane order (empty ones left out).
    const std::vector<std::string>& GetStatusTexts() const { return statusTexts_; }

    // ---- Opening entries, the viewer hand-over and slide shows (BrowserOpening.cpp)
    void OpenEntries(const CDirRefTable& entries, int start, int keepSelection, int editMode,
                     int noExpansion) override;
    void OnViewImage();
    void OnViewerReturned(const DirEntryRefCountPtr& entry, int rescan);
    void OnSlideShow(UINT id);
    void OnCreateSlideShow(bool screenSaver);
    void OnCompareImages();
    void OnChooseDetails();
    void OnFilter();
    int GetKeepSelection() const { return keepSelection_; }
    // Whether Shift is held, as OpenEntries asks it (tests answer for the keyboard).
    void SetShiftTest(std::function<bool()> test) { shiftTest_ = std::move(test); }

    // ---- Everyday commands of the File, Edit, View and Go menus (BrowserClipboard.cpp,
    // BrowserEditCommands.cpp, BrowserEntryCommands.cpp, BrowserFileCommands.cpp,
    // BrowserPaneCommands.cpp, BrowserNavigationCommands.cpp). They act on the focused pane's
    // selection and stop the folder watch around their own file changes.
    void RegisterEverydayCommands();
    // The dialogs and tools the commands open (tests give recording ones).
    void SetTools(std::shared_ptr<IBrowserTools> tools) { tools_ = std::move(tools); }
    IBrowserTools& Tools();
    // Clipboard: cut (2103), copy (2104) and the clipboard data of the focused entries.
    int OnCut();
    void OnCopy();
    int CopyToClipboard(int cut);
    // Selection, edit and file commands, and the update rules of the Edit and File menus.
    void OnNewWindow();
    void OnNewFolder();
    void OnNewAmbryxDisc();
    void OnAddToFavourites();
    void OnProperties();
    void OnSearch();
    void OnCopyPicture();
    void OnSelectCommand(UINT id);
    void OnGenerateFileList();
    void OnPaste();
    void OnPasteIntoItem();
    void OnClearImageBasket();
    void OnRemoveFromImageBasket();
    void OnUpdateEditCommand(CmdUI& ui);
    // Entry and pane commands.
    void OnDelete();
    void OnSetCaption();
    void OnAddToImageBasket();
    void OnGoToFile();
    void OnBrowseSelected();
    void OnRemoveFolderFromRange();
    void OnRemoveMonthFromRange();
    void OnRemoveAllCategories();
    void OnRebuildThumbnails();
    void OnWallpaper(UINT id);
    void OnPathBoxDropDown();
    void NotifyDateRangeRemoved(const CCalendarDateRange& range);
    // The scope item under the selective-browsing tree's context menu: kind 3 a folder (the
    // entry), 10 a calendar range (the range); kind 0 when none.
    struct ScopeMenuItem {
        int kind = 0;
        DirEntryRefCountPtr folder;
        CCalendarDateRange range;
    };
    void SetScopeMenuItem(ScopeMenuItem item) { scopeMenuItem_ = std::move(item); }
    // The scope item of the selective-browsing pane's last click: kind 4-9 and its value.
    void SetClickedScopeItem(int kind, std::intptr_t value)
    {
        clickedScopeKind_ = kind;
        clickedScopeValue_ = value;
    }
    // Deletes the entries from the disk with the file list's rules (the trash unless the
    // options or Shift say otherwise); the view filter drops those gone.
    void DeleteEntriesFromDisk(const CDirRefTable& entries);
    // File and list commands.
    void OnFileOpen();
    void OnCopyOrMoveToFolder(int move);
    void OnNewShortcut();
    void OnRename();
    void OnPickExtraSortColumn();
    void OnSortByExtraColumn();
    void OnUpdateSortByExtraColumn(CmdUI& ui);
    void OnUpdateExcludeFolder(CmdUI& ui);
    void OnUpdateShare(CmdUI& ui);
    bool CanShowDetails() override;
    // Files that a batch tool changed, as the frame applies them (tests read them).
    const std::vector<UINT>& GetBatchToolsRun() const { return batchToolsRun_; }
    // Pane, bar and window-mode commands.
    void OnTogglePane(UINT id);
    void OnUpdateTogglePane(CmdUI& ui);
    void OnToggleBar(UINT id);
    void OnUpdateToggleBar(CmdUI& ui);
    void OnShowPane(UINT id);
    static void EnableAlways(CmdUI& ui) { ui.Enable(true); }
    void OnFullScreen();
    void OnMaximiseFileList();
    void OnCustomize();
    void OnPropertyPage(int step);
    void OnQuickEntry();
    int IsFullScreen() const { return fullScreen_; }
    int IsFileListMaximised() const { return fileListMaximised_; }
    // The number of folders the frame's watch follows now.
    int GetFolderWatchCount() const;
    // How often the frame laid itself out again (each pane command does).
    int GetLayoutCount() const { return layouts_; }
    // Browsing, scope and navigation commands.
    void OnBack();
    void OnForward();
    void OnRefreshAll();
    void OnStepPicture(int step);
    void OnCustomSort();
    void OnSelectiveBrowsing();
    void OnScopeMode(std::uint32_t bit);
    void OnRemoveFromScope(UINT id);
    void OnMatchMode(UINT id);
    void OnIncludeSubcategories();
    void OnCategoryCommand(UINT id);
    void OnCalendarView(int mode);
    void OnCalendarStep(bool next);
    // The dynamic category menu's map from command id (6200-6698) to category.
    std::vector<std::pair<UINT, CCategory>>& CategoryCommands() { return categoryCommands_; }

    // WM_SETFOCUS: the pane remembered in the pending focus kind takes the focus when it can,
    // else the file list.
    void OnSetFocus();

    // ---- The Database menu (BrowserDatabaseCommands.cpp): whole-catalogue operations with one
    // window only, background work stopped and resumed, the tray icon suspended, and a restart
    // when the catalogue was replaced; description files written and read by the frame.
    void RegisterDatabaseCommands();
    // The wizards and dialogs of these commands (tests give recording ones).
    void SetDatabaseTools(std::shared_ptr<IBrowserDatabaseTools> tools) { databaseTools_ = std::move(tools); }
    IBrowserDatabaseTools& DatabaseTools();
    void OnCatalogueFiles();
    void OnOptimizeDatabase();
    void OnConvertDatabase();
    void OnDatabaseMaintenance();
    void OnImportDatabase();
    void OnImportAmbryxDiscs();
    void OnImportAlbum();
    void OnImportDescriptions();
    void OnExportDatabase();
    void OnExportDescriptions();
    void OnBackupDatabase();
    void OnRestoreDatabase();
    // Removes the notification-area icon for a long operation: 1 when it was shown (the caller
    // puts it back with the host's UpdateTrayIcon), 0 when it was off.
    int SuspendTrayIcon();

    // ---- Devices, discs and shell events (BrowserDeviceMessages.cpp)
    void RegisterDeviceCommands();
    // The import wizard (start mode 0 camera or card reader, 1 scanner); one at a time in the
    // whole program, a further request is dropped.
    void OnImportWizard(int startMode, std::unique_ptr<DeviceRequest> request);
    // Catalogues the optical disc of a drive request as an offline disc, or browses its
    // catalogued folder.
    void OnCreateAmbryxDisc(std::unique_ptr<DeviceRequest> request);
    // The Create Disc wizard for the folder; one at a time on the desktop.
    void OnCreateDiscRequest(const std::string& folder);
    // A medium inserted (0x20) or removed (0x40), a drive removed (0x80) or added (0x100).
    void OnShellChange(unsigned event, const std::string& path);
    // The mount watcher that posts the shell events to this frame (from the end of start-up).
    void StartShellWatch();
    void StopShellWatch();

    // ---- The Options dialog (BrowserOptionsApply.cpp)
    // Opens it at the page (-1: its own choice) and applies what it reports as changed.
    void RunOptionsDialog(int page);
    // The Options dialog at its calendar page.
    void ShowCalendarOptions() override;
    void OnOptions() { RunOptionsDialog(-1); }
    void OnCategoryOptions();
    void RegisterOptionsCommands();

    BOOL OnIdle(LONG count) override;
    LRESULT WindowProc(Message& message) override;

    // ---- Menus completed as they open and the synchronisation device commands
    // (BrowserPopupMenus.cpp, BrowserSync.cpp).
    void RegisterPopupMenuCommands();
    void PreparePopupMenu(QMenu* menu) override;
    // The catalogue's sync list in list order; false when it cannot be read.
    bool ReadSyncList(std::vector<CDBSyncDeviceRec>* records);
    // Device i of the list (command 26000 + i) found among the mounted removable volumes by its
    // serial goes to the acquisition as a drive; not mounted: message 15.
    void OnSyncDeviceCommand(UINT id);
    // Project i of the list (command 25000 + i): its settings file written from its block and
    // the synchronisation program started for it; nothing when there is no such project or
    // its block is not a whole one.
    void OnSyncProjectCommand(UINT id);
    // Writes "<name>.ini" in the sync settings folder from the block; false when the block is
    // shorter than a whole one, the name would leave the folder or the file was not written.
    bool WriteSyncProjectFile(const BYTE* block, std::size_t length, const std::string& name);
    // The PDF creation wizard on the frame's context.
    void OnCreatePdf();
    // Tests give the sync list and the mounted volumes.
    void SetSyncListForTests(std::function<bool(std::vector<CDBSyncDeviceRec>*)> list)
    {
        syncListForTests_ = std::move(list);
    }
    void SetVolumesForTests(std::function<std::vector<files::VolumeInfo>()> volumes)
    {
        volumesForTests_ = std::move(volumes);
    }

    // ---- External programs and tools (BrowserExternalPrograms.cpp)
    void OpenInEditor(PhotoEditor* editor);
    // Starts the external editor for the entries: ERROR_SUCCESS, the start's error, or -1 when
    // the list file could not be written.
    LONG LaunchEditor(const CDirRefTable& entries, PhotoEditor& editor);
    void OnUpdateEditorCommand(CmdUI& ui);
    void OnConfigureEditors();
    void OnShellVerb(const char* verb);
    void OnUpdateShellVerb(CmdUI& ui);
    void OnSyncWizard();
    void OnSyncSettings(int dialog);
    // Stores the project in the catalogue with the destination's drive signature (also put
    // into the settings); false when the catalogue did not take it.
    bool RegisterSyncDevice(const std::string& destination, SyncSettings& settings, const std::string& name);
    bool RunSyncProgram(const std::string& name);
    void OnCreateDisc();
    void OnPrintCommand(UINT id);
    void OnHelpLinks(UINT id);
    void OnPlugInHelp(UINT id);
    void OnCaptureSettings();
    void OnShareCommand(UINT id);
    void OnUpdateShareCommand(CmdUI& ui);
    void OnUpdateMyWebPage(CmdUI& ui);

    // ---- Audio annotations, ratings and overlay clicks (BrowserAudioRating.cpp)
    void SetAudioPlayer(std::unique_ptr<IBrowserAudioPlayer> player) { audioPlayer_ = std::move(player); }
    IBrowserAudioPlayer& AudioPlayer();
    // 1 play, 0 stop, -1 toggle: 1 when it stopped (or had nothing to stop), the player's
    // answer when it started, 0 when nothing could play.
    int ToggleAudio(int mode);
    void OnEditAudio();
    void OnDeleteAudio();
    void OnUpdateAudioCommands(CmdUI& ui);
    void OnSetRating(UINT id);
    void ShowEntryInPane(const DirEntryRefCountPtr& entry, int x, int y, int overlay) override;
    int GetPlayingAudioItem() override;
    void OnRatingChanged();
    CRatingPopup* GetRatingPopup();
    static void OnAudioPlaybackEnded(void* frame, int code);

    // ---- Batch, image and plug-in commands (BrowserBatchCommands.cpp)
    // Each reports whether it handled the command.
    bool OnBatchTool(UINT id);
    bool OnQuickRotate(UINT id);
    // Tells the user that the picture could not be turned where it lies.
    void ShowPictureNotRotated(const std::string& path);
    void OnAutoExposure();
    bool OnCommandExtension(UINT id);
    // The entries of the focused selection that the batch tool of the command may work on
    // (shortcuts replaced by their targets where the tool asks for it); false when an entry
    // could not give its name (the command then runs nothing).
    bool CollectBatchEntries(UINT id, CDirRefTable& eligible);
    void SetCommandExtensions(std::unique_ptr<IBrowserCommandExtensions> extensions)
    {
        commandTable_ = std::move(extensions);
    }
    // The file rotation and the exposure replacement of one picture (tests give their own).
    void SetPictureOperations(std::function<bool(const std::string& path, int degrees)> rotate,
                              std::function<bool(const std::string& path)> replaceWithExposure)
    {
        rotatePicture_ = std::move(rotate);
        replaceWithExposure_ = std::move(replaceWithExposure);
    }
    // Whether an image encoder writes the entry's format (tests give their own answer).
    void SetEncoderTest(std::function<bool(CDirEntry& entry)> test) { encoderTest_ = std::move(test); }

    // ---- Tools, catalogue, help, sharing and plug-in menus (BrowserToolsMenus.cpp)
    void OnUpdateCommandExtension(CmdUI& ui);
    void OnPaneExtension(UINT id);
    void OnPrintLayout();
    void OnHelpCommand(UINT id);
    void OnExcludeSelectedFolders();
    void OnUpdateToolsCommand(CmdUI& ui);
    // Whether slide shows can run here; when not, says so (string 1478) and answers false.
    bool CheckSlideShowSupport();
    // The frame's window rectangle for a floating pane: at most 800 x 600 from the top left
    // of the client area.
    static QRect FloatingPaneRect(const QRect& client);

    // ---- Pane-extension plug-ins and the plug-in menus (BrowserPaneExtensions.cpp)
    // Builds the program's pane-extension table and one bar per pane (hidden, docked at the
    // bottom, named after its plug-in file and pane); a pane's command starts the plug-in's
    // window in its bar.
    void BuildPaneExtensionBars();
    void ApplyPaneExtensionImage(CLumvexPaneExtBar& bar, const CPaneInfo& entry);
    // The top-level menus of the plug-in menu keys 0, 1 and 2: File, Create and Tools.
    static constexpr int kPlugInMenuPositions[3] = {0, 3, 4};
    // The frame's menu bar (BrowserMenuBar.cpp), made before the menu resource is loaded.
    void CreateMenuBar();
    CPaneExtensions* GetPaneExtensionTable() const { return paneTable_.get(); }
    // The plug-in items of the menu key (1 or 2): the commands no known row names, then the
    // panes, each as (command id, menu text).
    std::vector<std::pair<UINT, std::string>> PlugInMenuItems(int key);
    // One sub-menu per plug-in family that has plug-ins, before the action (null: at the end).
    void InsertPlugInHelpMenus(QMenu& menu, QAction* before);

protected:
    void OnClosed(CDataManagerContext* context) override;
    void OnCatalogueChange(WPARAM flags) override;
    void closeEvent(QCloseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Creation steps.
    bool OnCreate();
    // The browser option "AutoOpenPX": whether pane extensions keep their saved visibility.
    bool AutoOpenPaneExtensions() const;
    bool CreateBars();
    void CreatePanes();
    // The panes' content leaves the browser's observable (closing, destruction).
    void DetachPanesFromBrowser();
    void RemoveMissingPlugInButtons();
    // The images of the editor commands (33000 and up) and of the command plug-ins' commands,
    // shown wherever those commands appear (BrowserBarImages.cpp).
    void ApplyEditorImages();
    void ApplyPlugInImages();
    // Message 1049: the online-services request of kind 11 with the client's last status.
    void OnOnlineServicesLinkMessage();
    void OnStartup();
    // ---- Start-up catalogue work (BrowserStartupWork.cpp)
    // True when the program restarts (a conversion replaced the catalogue).
    bool RunStartupCatalogueWork();
    bool OfferCatalogueConversion();
    void RemindOfBackupOrShowTip();
    void BackUpFromReminder(IMaintenanceJob& job);
    void OnFolderChanged(std::string path);
    bool OnClose();
    void OnDestroy();
    void OnTimer(UINT_PTR id);
    void StartTimer(UINT_PTR id, UINT elapseMs);
    void StopTimer(UINT_PTR id);
    // Whether the clipboard holds exactly that text.
    static bool ClipboardHoldsText(const std::string& text);
    void SaveLayout(const std::string& keyPath);
    bool LoadLayout(const std::string& keyPath);
    void SavePlacement();
    int RestorePlacement(int showCmd);
    void MakeAudioTempFile();

    // Messages.
    void OnBusyProgress(WPARAM done, LPARAM total);
    void RememberFocusedPane();
    void ReleasePreviewPictures();
    void TrackFocusedPane(QWidget* now);
    void PlaceBusyAnimation();
    void OnBarsContextMenu(LPARAM point);

    // IBrowser helpers.
    void AfterBrowse();
    void NotifyCode(std::int32_t code);
    void NotifyTable(std::int32_t code, const CDirRefTable& entries);
    // The hosted controller's area (false when not made), else the plain list, as the current
    // list; the controller's end before the window's children go.
    void CreateFileListArea(QWidget* central);
    bool HostFileListController(QWidget* central, QWidget* strip);
    void EndFileListController();
    bool ImageBasketQualifies() const;
    void FinishPendingPaste();
    bool HasFocusIn(QWidget* pane) const;

    // The task pane's show-hide command 2151 (BrowserTaskPane.cpp).
    void RegisterTaskPaneCommands();
    // The everyday commands' state.
    void RegisterEditCommands();
    void RegisterEntryCommands();
    void RegisterFileCommands();
    void RegisterPaneCommands();
    void RegisterNavigationCommands();
    void ApplyBatchChanges(const std::vector<std::string>& modified, const std::vector<std::string>& created,
                           const std::vector<std::string>& deleted);
    void RunBatchTool(UINT command, const CDirRefTable& entries);
    void LayOutFrame();
    bool SelectionFolderTarget(DirEntryRefCountPtr* folder);
    std::shared_ptr<IBrowserTools> tools_;
    std::shared_ptr<class BrowserEntryOwner> entryOwner_;
    std::vector<UINT> batchToolsRun_;
    std::vector<std::pair<UINT, CCategory>> categoryCommands_;
    ScopeMenuItem scopeMenuItem_;
    int clickedScopeKind_ = 0;
    std::intptr_t clickedScopeValue_ = 0;
    // The panes and bars hidden by full screen or the maximised list, to be shown again.
    std::vector<QPointer<QWidget>> hiddenBars_;
    void HideAllBars();
    void RestoreAllBars();
    int fullScreen_ = 0;
    int wasZoomed_ = 0;
    int layouts_ = 0;

    // The file list's life.
    void RegisterListCommands();
    bool HandleListMessage(Message& message);
    std::string totalSizeText_;
    std::vector<int> pendingSelectionKeys_;
    std::vector<std::string> statusTexts_;
    int rescanPending_ = 0;
    int browseEndedWord_ = 0;
    int keepSelection_ = 0;
    std::unique_ptr<CThreadStore> sizeWorkers_;
    std::unique_ptr<CSlideShow> slideShow_;
    QPointer<QWidget> comparator_;
    std::function<bool()> shiftTest_;
    std::vector<std::string> watchedFolders_;
    std::vector<std::string> changedFolders_;
    std::vector<std::string> refreshedFolders_;
    std::unique_ptr<FolderChangeWatcher> watcher_;
    std::unique_ptr<CViewFilter> viewFilter_;
    // The context's folder model, observing this frame from creation until the context goes.
    DataManager::CFolderTree* folderModel_ = nullptr;
    void DetachFolderModel();
    // The Folders tree opens down to the first folder the frame browses, and selects it.
    void RevealFirstFolder();
    std::unique_ptr<IBrowseAndScanManager> browseManager_;
    CBrowserFileList* fileList_ = nullptr;
    std::unique_ptr<CBrowserFileListController> listController_;
    IBrowserList* list_ = nullptr; // fileList_, or hostedList_ over the controller
    std::unique_ptr<IBrowserList> hostedList_;
    CAnimateControl* animation_ = nullptr;
    CLumvexStatusBar* statusBar_ = nullptr;
    QToolBar* mainToolBar_ = nullptr;
    QToolBar* secondToolBar_ = nullptr;
    CFolderTreeBar* folderPane_ = nullptr;
    CCategoryTreeBar* categoryPane_ = nullptr;
    CCalendarBar* calendarPane_ = nullptr;
    CSearchBar* searchPane_ = nullptr;
    CPropertyBar2* propertiesPane_ = nullptr;
    CPreviewBar* previewPane_ = nullptr;
    CImageBasketBar* basketPane_ = nullptr;
    CDynamicDataBar* taskPane_ = nullptr;
    std::vector<PaneExtension> paneExtensions_;
    std::vector<std::pair<std::string, int>> commandExtensions_;
    CLumvexFrame* ownViewer_ = nullptr;
    DirEntryRefCountPtr currentFolder_;
    std::string pendingPasteText_;
    DirEntryRefCountPtr pendingPasteEntry_;
    std::string audioTempFile_;
    std::string path_;
    std::vector<ReceivedDeviceRequest> deviceRequests_;
    std::vector<UINT_PTR> runningTimers_;
    void* auxPointer_ = nullptr;
    int pendingFocusPane_ = kFileListPane;
    // The pane that last took the focus while the frame was enabled: disabling the frame takes
    // the focus away before the frame hears of it.
    int lastFocusedPane_ = kNoPane;
    int refreshAllowed_ = 1;
    int fileListMaximised_ = 0;
    int menuBarNote_ = 0;
    bool layoutLoaded_ = false;
    bool started_ = false;
    bool closing_ = false;
    UINT popupMenuMessage_ = 0;
    UINT customizeMessage_ = 0;
    UINT customizeHelpMessage_ = 0;
    // Whether the window exists, for the scanner's thread.
    std::atomic<bool> windowAlive_{false};
    std::function<bool(std::vector<CDBSyncDeviceRec>*)> syncListForTests_;
    std::function<std::vector<files::VolumeInfo>()> volumesForTests_;
    // The Database menu, devices and the Options dialog.
    std::shared_ptr<IBrowserDatabaseTools> databaseTools_;
    std::unique_ptr<files::MountWatcher> shellWatch_;
    std::string tipsFile_;
    // A whole-catalogue operation, and its end: the tray icon, the scans, the folder watch.
    void RunDatabaseOperation(const std::function<UINT(IMaintenanceJob& job)>& run);
    void EndDatabaseOperation(bool traySuspended, bool jobsRan, bool clearBusy);
    void RequestRestart(UINT text, UINT caption);
    CDirRefTable CollectExportFolders(const CDirRefTable& selection);

    // Outside programs, audio, ratings, batch tools and the Tools menu.
    void RegisterExternalCommands();
    void RegisterAudioRatingCommands();
    void RegisterBatchCommands();
    void RegisterToolsMenuCommands();
    void RescanOneEntry(const DirEntryRefCountPtr& entry);
    STable_PhotoEditor photoEditors_;
    std::unique_ptr<IBrowserAudioPlayer> audioPlayer_;
    CRatingPopup* ratingPopup_ = nullptr;
    // The program's command-extension table, built with the window when the program has
    // plug-ins; commandTable_ reads it and goes first.
    void BuildCommandExtensionTable();
    std::unique_ptr<CommandExtensionTable> ownCommandTable_;
    std::unique_ptr<IBrowserCommandExtensions> commandTable_;
    // Starts the plug-in's window of the pane in its bar; false when it did not start.
    bool StartPaneExtension(CLumvexPaneExtBar& bar, UINT commandId);
    std::unique_ptr<CPaneExtensions> paneTable_;
    std::function<bool(const std::string&, int)> rotatePicture_;
    std::function<bool(const std::string&)> replaceWithExposure_;
    std::function<bool(CDirEntry&)> encoderTest_;
};
