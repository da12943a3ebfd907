#pragma once
// The viewer frame as the application object opens, idles and closes it; the browser frame
// and the base that both share live in browser/.
//
// Threads: user-interface thread only.

#include "browser/PhotoEditors.h"
#include "browser/Browser.h"
#include "browser/LumvexFrame.h"

#include <QPointer>
#include "core/ColorManager.h"
#include "core/DBNotificationHandlers.h"
#include "platform/ui/Frame.h"
#include "plugins/extensions/CommandExtensionTable.h"
#include "core/ColourManagementBlock.h"
#include "viewer/SyncFolderWatcher.h"
#include "viewer/Viewer.h"
#include "viewer/ViewerEditing.h"

#include <QIcon>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include <string>
#include <utility>
#include <vector>

class CDataManagerContext;
class QMenu;
class CHistogramBar;
class CMagnifyBar;
class CPageView;
class CPropertyBar2;
class CPlugInView;
class CSurveyBar;
class COptions;
class CLumvexColorManager;
class CSlideShow;
class CEditPanel;
class CPreviewWnd;
class QDockWidget;
struct PrintRequest;
class QContextMenuEvent;
class QDialog;
class QKeyEvent;
class QMoveEvent;
class QTimer;
class QWheelEvent;
class QToolBar;

// Messages of the viewer frame: the exit asked for after a close request, the frame brought to
// the front, the online-services window closed, and the colour settings (wParam the parent
// window, lParam a Viewer::ColourSettingsRecord to fill).
enum : UINT {
    WM_VIEWER_POPUP_CLOSED = WM_USER + 24,
    WM_VIEWER_EXIT = WM_USER + 187,
    WM_VIEWER_RAISE = WM_USER + 188,
    WM_VIEWER_COLOUR_SETTINGS = WM_USER + 401,
};

// The viewer frame: the picture area in its client area, the menu bar (menu 405), the main
// and view-mode tool bars, the status bar and five docking panes (navigator, histogram,
// magnifier, properties, page strip), with their layout kept in the "Viewer" section. Keys
// are translated through accelerator table 552 before the focused window sees them; every
// command routes through the frame to its own handlers (Commands()) and then to the picture
// area's (ViewerPictures::Commands()).
class Viewer : public CLumvexFrame, public ViewerHost, public ViewerEditingFrame {
public:
    Viewer(CDataManagerContext* context, CDBNotificationHandlers* handlers, COptions* options,
           CLumvexColorManager* colorManager);
    ~Viewer() override;

    // Loads the frame from its resource: window, bars, panes, accelerators and the saved bar
    // state; the caller shows it. False when the bars or the picture area could not be made.
    bool Create();

    // ---- Bars and panes ----
    // True when the menu bar, both tool bars, the status bar and the picture area were made.
    bool CreateBars();
    void CreateDockingPanes();
    // Stores the layout of the bars and panes in the "Viewer" section (the page strip hidden).
    void SaveBarState();
    // Applies the stored layout; false when there is none.
    bool LoadBarState();
    QToolBar* GetMainToolBar() const { return mainToolBar_; }
    QToolBar* GetViewModeToolBar() const { return viewModeToolBar_; }
    // A docking pane by its control id (2088, 2310, 2313, 2314, 2351); null for another id.
    QDockWidget* GetPane(UINT paneId) const;
    bool IsPaneVisible(UINT paneId) const override;
    // The registry key of the viewer's bar state.
    static std::string BarStateKeyPath();

    // Translates a key press through the accelerators when the frame may (visible, no menu
    // open, the page strip and the properties pane not holding the focus); true when the key
    // was consumed.
    bool PreTranslateMessage(const QKeyEvent& event);
    // While a tool edits (navigation locked), Z and E without Ctrl or Shift belong to the
    // editing library: Z held shows the view state 0, E held the tool's preview. True when
    // the key press or release was consumed.
    bool TranslateEditingKey(const QKeyEvent& event);

    // ---- Background and image view ----
    void LoadBackgroundImage();
    bool IsBackgroundImage() const;
    Image* GetBackgroundImage() override;
    void ApplyBackgroundColour();
    void AttachImageView();
    // Commands 2286 and 2308: the current picture tiled as the background, and the plain colour.
    void SetTiledBackground();
    void ResetTiledBackground();

    // ---- Photo editors ----
    // Whether the maker's photo editor is installed (its App Paths key names a program).
    static bool IsPhotoEditorInstalled();
    bool GetPhotoEditorInstalled() const { return photoEditorInstalled_; }
    const STable_PhotoEditor& GetPhotoEditors() const { return photoEditors_; }
    bool IsCursorOverButton(UINT id) const override;
    void MoveCursorToButton(UINT id) override;
    // A browser opened pictures in this viewer: it is no longer busy, comes to the front with
    // the focus, and reads the external editors again (the browser may have changed them).
    void ResumeAfterHandOver();
    void OnDropFiles(const std::vector<std::string>& paths) override;
    // The drag of the current file out of the picture (the right button held and moved).
    bool StartEntryDrag() override;
    // A delete, copy or move with "ViewerExitAfterDelete" closes the viewer.
    void ExitViewer() override;
    void RunBatchTool(UINT command, const std::string& path) override;
    // ---- What the owning browser hears of the viewer's file work (ViewerFileNotices.cpp) ----
    void PauseBrowserWatch(bool pause) override;
    void OnFileSaved(const std::string& path, bool newFile) override;
    void OnFileDeleted(const std::string& path) override;
    void OnFileRenamed(const std::string& from, const std::string& to) override;
    void OnFilesCopied(const std::vector<std::string>& sources, const std::vector<std::string>& created,
                       bool moved) override;
    // The file commands run through the context's file operations, as the browser's do.
    bool DeletePictureFile(HWND owner, const std::string& path, bool forGood) override;
    bool RenamePictureFile(HWND owner, const std::string& path, const std::string& newName) override;
    int TransferPictureFile(HWND owner, const std::string& path, const std::string& folder, bool move,
                            std::string* created) override;
    int ChooseTransferFolder(bool move, const std::string& path, std::string* folder) override;

    // ---- Commands ----
    bool OnCommand(UINT id) override;
    bool OnUpdateCommand(CmdUI& ui) override;
    bool HasCommandHandler(UINT id) const override;
    void Show();
    // The pictures to show; current is the index of the first one shown.
    bool Open(const std::vector<std::string>& paths, int current);
    // The paths of the open requests received (the picture list itself is GetPictures's).
    const std::vector<std::string>& GetPaths() const { return paths_; }
    // The picture list and the picture area; null when the program has no plug-in manager.
    ViewerPictures* GetPictures() const { return pictures_.get(); }
    // The caption: the current picture's name (or full path), then the product.
    void UpdateTitle() override;
    void OnCurrentChanged() override;
    bool ConnectCatalogue() override;
    bool GetCatalogueThumbnail(const std::string& path, Dib* thumbnail) override;
    // Observers of the viewer hear of its current picture (hint 11) and changed entries.
    void NotifyObservers(void* hint) override { Notify(hint); }
    // The flags of the last open request (ViewerOpenRequest).
    int GetOpenFlags() const { return openFlags_; }
    // Starts watching the folder for new pictures; false when it is not a folder.
    bool StartFolderSync(const std::string& folder);
    const std::string& GetSyncFolder() const { return syncWatcher_.GetFolder(); }
    bool IsFolderSyncRunning() const { return syncWatcher_.IsWatching(); }
    void StopFolderSync() { syncWatcher_.StopWatch(); }
    // Command 2283: the synchronisation dialog, then the watch of the folder chosen.
    void OnSyncFolder();
    void StartSlideShow() { slideShowRunning_ = true; }
    bool IsSlideShowRunning() const { return slideShowRunning_; }
    // The slide-show command (2276): the options dialog over the viewer's pictures (shown
    // unless the viewer's kind of selection starts at once), then the full-screen show, which
    // the viewer keeps until its next show.
    void OnSlideShow();
    CSlideShow* GetSlideShow() const { return slideShow_.get(); }
    LRESULT WindowProc(Message& message) override;
    // A hidden viewer pauses its work and wants no more idle time.
    BOOL OnIdle(LONG count) override;
    // The picture area's timers run as the frame's window timers (WM_TIMER by id).
    void SetViewerTimer(UINT id, UINT elapseMs) override;
    void KillViewerTimer(UINT id) override;
    void FlipNow() override;
    // The caption and date panes for the current picture (the caption timer's work).
    void ShowCaptionAndDate() override;
    // The auto-play options dialog (opened from the viewer); true when "開始" was pressed.
    bool RunAutoPlayDialog() override;
    const std::string& GetDateText() const { return dateText_; }
    // ---- The browser that handed its pictures over (ViewerHandOver.cpp) ----
    // The browser this viewer belongs to; a browser's own viewer shares the browser's context
    // and never deletes it. Escape then hands control back.
    void SetOwnerBrowser(CBrowser* browser);
    CBrowser* GetOwnerBrowser() const { return ownerBrowser_.data(); }
    // Shows the entries from the start index, for editing when asked; nonzero when shown.
    int ShowEntries(const CDirRefTable& entries, int start, int editMode);
    // The owner browser comes back with the entry of the picture shown last.
    void HandBackToBrowser(int rescan);
    // ---- The page strip (ViewerPageStrip.cpp) ----
    // Follows the current picture: its pages while it has several (and the strip is wanted),
    // else the strip is emptied and hidden.
    void UpdatePageStrip() override;
    void SelectStripPage(int page) override;
    void StopPageStripWorker() override;
    void UpdatePageStripFirstVisible() override;
    CPageView* GetPageView() const { return pageView_; }

    // ---- The panes, the plug-in view and the text overlays (ViewerPanes.cpp) ----
    CHistogramBar* GetHistogramBar() const { return histogramBar_; }
    CMagnifyBar* GetMagnifierBar() const { return magnifierBar_; }
    CSurveyBar* GetNavigatorBar() const { return navigatorBar_; }
    CPlugInView* GetPlugInView() const { return plugInView_; }
    // The properties pane: the browser's bar, over the viewer's IBrowser part.
    CPropertyBar2* GetPropertyBar() const { return propertyBar_; }
    void ShowHistogramOf(Image* image) override;
    void RefreshMagnifier(Image* image) override;
    void ShowNavigatorZoom(int percent) override;
    void RefreshNavigator() override;
    bool ShowInPlugInView(const std::string& path, Image* image) override;
    bool IsPlugInViewActive() const override;
    // Loads the viewer's header and footer settings and, when either is on, hands them
    // expanded for the current picture to the image view; otherwise the view's texts go.
    void ApplyTextOverlays() override;
    // Commands 2088, 2313, 2314, 2310, 2351 and 2375.
    void ToggleHistogram();
    void ToggleMagnifier();
    void ToggleNavigator();
    void TogglePageStrip();
    void ToggleProperties();
    void ToggleTextOverlays();
    // Command 2303: the overlay dialog; on OK the texts are drawn anew.
    void EditTextOverlays();

    // ---- Placement, full screen and sizing to the picture (ViewerWindow.cpp) ----
    // Full screen is a frame without caption over the whole monitor, without menu, main tool
    // bar and status bar; leaving it brings back the windowed placement and the bars.
    bool IsFullScreen() const override;
    void SetFullScreen(bool on) override;
    bool IsMaximized() const override;
    bool IsMinimized() const override;
    void ShowFrame(int showCmd) override;
    int RestorePlacement() override;
    void MoveInsideWorkArea();
    void SavePlacement() override;
    void SetAlwaysOnTop(bool on) override;
    bool GetAvailableArea(bool whole, SIZE* area) const override;
    void SizeWindowToPicture() override;
    void ApplyColorProfile(Image* picture) override;
    bool PrepareColourMatch(icm::IcmContext* dc) override;
    std::string GetSaveColourProfile(Image* picture) override;
    void OnColourProfileSaved(const std::string& savedPath, const std::string& profile) override;
    // The menu bar, the main tool bar or the status bar on or off (commands 2325, 2252,
    // 2247): windowed, the option follows the bar and an auto-sized window is sized again; in
    // full screen only the bar changes.
    void ToggleBar(UINT id);
    // A move the frame did not make itself: the placement is saved when "auto save" is on,
    // and the window is no longer the size of its picture.
    void OnUserMove();
    // The screens changed: the background picture and the current one are decoded again,
    // and full screen covers the new monitor.
    void OnDisplayChange();

    // ---- Status bar (ViewerStatusBar.cpp) ----
    // Rebuilds every pane's text and width, and the file-type icon.
    void UpdateStatusBar();
    // The caption and date texts of the current picture, from its entry or its file.
    void ReadCaptionAndDate();
    void RefreshStatusTexts() override { UpdateStatusBar(); }
    void SetStatusPaneText(int pane, const std::string& text) override;
    bool ShowLoadProgressBar(int progress) override;
    void HideLoadProgress() override;
    // How often the file-type icon was fetched (it is kept while the extension stays).
    int GetFileIconFetches() const { return fileIconFetches_; }

    // ---- Plug-in commands and the plug-in help menus (ViewerPlugInCommands.cpp) ----
    // Command 2071: the current picture goes to the command plug-in registered for it (the
    // command table is built before the viewer's first command).
    void EmailPicture();
    // Replaces the menu's contents with one sub-menu per plug-in family that has plug-ins,
    // each listing its plug-ins by description under the family's help identifiers; 1.
    int AddPlugInHelpMenus(QMenu* menu);
    // The help of the plug-in at the index of its family (commands 2679-2850).
    void OnPlugInHelp(int family, int index);
    CommandExtensionTable* GetCommandExtensions() const { return commandExtensions_.get(); }
    // The command table of the program's command plug-ins, built on first use (the command
    // plug-ins loaded for it); none without a plug-in manager.
    CommandExtensionTable* BuildCommandExtensions();

    // ---- The menu bar (ViewerMenuBar.cpp) ----
    // The program's menu bar in the viewer's mode, made before the menu resource is loaded.
    void CreateMenuBar();

    // ---- Help, focus and small commands (ViewerCommands.cpp) ----
    // The help context for F1 and the help commands: a focused pane's, else the mode's.
    int HelpContext(UINT id) const;
    // Tab: the focus goes from the frame to the page strip's list and back.
    void SwitchFocus();
    // Command 2184: the external editors' list, edited in place.
    void ConfigureEditors();
    // ---- The pointer over the picture ----
    // In full screen with "ViewerBlankCursor" the pointer hides a second after it last moved
    // and comes back once it moves more than 3 pixels.
    void OnMouseMoveView(DWORD keys, int x, int y) override;
    void HidePointer();
    void ShowPointer();
    bool IsPointerHidden() const { return pointerHidden_; }
    bool IsPointerTimerRunning() const;

    // ---- Editing: quick edits, the history and the editing mode (ViewerEditMode.cpp) ----
    // The editing host of the picture area; null without one.
    ViewerEditing* GetEditing() const { return editing_.get(); }
    // The editing mode's workspace: the edit panel, the preview pane with the image view in
    // it and the view tabs in the client area, the other panes and bars hidden meanwhile and
    // restored exactly on leaving. Leaving answers 0 when the save question was cancelled.
    void EnterEditMode() override;
    int LeaveEditMode() override;
    bool IsEditMode() const override;
    CEditPanel* GetEditPanel() const { return editPanel_; }
    CPreviewWnd* GetPreviewPane() const { return previewPane_; }
    QToolBar* GetEditToolBar() const { return editToolBar_; }
    static std::string EditModeKeyPath();
    Dib* GetEditedPicture() override;
    void ClearEditHistory() override;
    bool SaveEditedPicture() override;
    void SetUpEditingDisplay() override;
    // The edit views paint with the colour manager's state and the display gamma.
    void HandColourToEditViews();
    void BeginEditProgress() override;
    void ResetProgress() override;
    void ResetEditing() override;
    bool IsStatusBarVisible() const override;
    int GetProgressValue() const override;
    void SetProgressValue(int value, bool repaintNow) override;
    void ResetProgressBar() override;
    HWND ProgressOwner() const override;
    CViewTabManager* GetViewTabs() const override { return viewTabs_; }
    CEditPreviewBar* GetPreviewBar() const override;
    void ShowPreviewPane(bool show) override;
    void FocusFrame() override;
    void SetCursor(const QCursor& cursor) override;
    bool HasPhotoEditor() const override { return photoEditorInstalled_ != 0; }

    // ---- The viewer as a browser-type window (ViewerBrowserPart.cpp) ----
    // Its current picture stands in for a browser's selection; its observers hear of changed
    // entries (16, 17), of category counts (43) and of catalogue changes (31).
    void BrowseFolders(const CDirRefTable& folders, int value) override;
    void NotifyEntriesModified(const CDirRefTable& entries) override;
    void NotifyEntriesChanged(const CDirRefTable& entries) override;
    void GetEntries(int kind, CDirRefTable& entries, int selectedOnly) override;
    void GetEntryCount(int kind, int* count) override;
    // Excludes or includes the folders as the browser does, without a browser's panes to repaint.
    bool ExcludeFolders(HWND owner, int exclude, const CDirRefTable& folders, int interactive) override;
    bool ExcludeFolder(HWND owner, int exclude, const DirEntryRefCountPtr& folder, int interactive) override;
    void RefreshCategoryCounts() override;
    STable_PhotoEditor* GetPhotoEditors() override { return &photoEditors_; }
    // The current picture's entry; empty without one.
    DirEntryRefCountPtr GetCurrentEntry() const;
    // Message 1425: the colour settings dialog over parent; on OK the record is filled.
    using ColourSettingsRecord = ColourManagementBlock;
    int OnColourSettings(QWidget* parent, ColourSettingsRecord* record);
    // The colour settings dialog (tests answer it); true on OK.
    static std::function<bool(QWidget* parent, COptions* options)>& ColourDialogHook();

    // ---- Browse, close and exit (ViewerExit.cpp) ----
    // Hands over to the browser (made when there is none); 0 when the save question was
    // cancelled.
    int SwitchToBrowser(bool selectCurrent);
    // Esc, Alt+F4, the close box: a browser's viewer goes back to its browser, a stand-alone
    // one closes.
    void Exit();
    void OnImageDoubleClick(bool shift) override;
    // The close that no question stops (the owning browser goes, the program ends).
    void CloseForGood();

    // The modifier keys held now (tests answer for the keyboard through the hook).
    static Qt::KeyboardModifiers HeldModifiers();
    static std::function<Qt::KeyboardModifiers()>& ModifiersHook();

    // ---- Commands on the current picture (ViewerPictureCommands.cpp) ----
    // Commands 2259 (with Shift as 2282) and 2282: the print dialog on the current picture
    // (with the view's zoom and selection) or on every picture.
    void PrintCurrentPicture();
    void PrintAllPictures();
    // Commands 2233 and 2334: the desktop's "open" or "edit" of the current file; "edit" takes
    // the default external editor first.
    void OpenWithShellVerb(const char* verb);
    // Commands 33000-33999, 2138 and 2296: an external editor gets the path as one argument of
    // its own; the program's own item enters the editing mode.
    void OpenInEditor(UINT id);
    void OpenInDefaultEditor(bool onlyOutsideEditMode);
    // Commands 2114-2119: rating 0 (none) to 5, only for a catalogued picture.
    void SetRating(int rating);
    // Commands 2380 and 2384: the owning browser's image basket.
    void ChangeBasket(bool add);
    bool IsInBasket() const;
    // Commands 2264-2267: the wallpaper centred, tiled or the previous one restored.
    void SetWallpaper(UINT id);
    void ShowCaptureSettings();
    // Command 2263: the caption box on the current picture's caption; on OK the entry keeps the
    // new caption (cache and catalogue), the status and overlay texts follow and the observers
    // hear of the changed entry (17). Tests answer the box through the hook (true on OK).
    void SetCaptionOfCurrent();
    bool CanCaptionCurrentEntry() const;
    static std::function<bool(QWidget* owner, std::string& caption, const std::string& title)>& CaptionDialogHook();
    void ShowFileAssociations();

    // ---- Options (ViewerOptionsApply.cpp) ----
    // Command 2230: the options dialog (tests answer it through the hook: IDOK or IDCANCEL with
    // the change mask and whether the browser's columns are to be rebuilt); then the changes.
    static std::function<int(QWidget* parent, COptions* options, int* mask, bool* rebuildColumns)>& OptionsDialogHook();
    int RunOptionsDialog(int* mask, bool* rebuildColumns);
    void RunOptionsCommand();
    // Command 2862 ("["): colour management on or off.
    void SwitchColourManagement();
    // Applies what differs between the previous settings and the viewer's own.
    void ApplyChangedOptions(COptions* previous, int mask);

    // ---- Menus, context menus and web links (ViewerMenus.cpp) ----
    // WM_CONTEXTMENU at a screen point ((-1, -1): from the keyboard, at the cursor): the
    // shell's menu with Shift or Ctrl, the selection's menu inside the selection, else the
    // picture menu without the items that would be disabled.
    void OnContextMenu(QPoint at);
    // The context menu shown last while it is open.
    QMenu* GetContextMenu() const;
    void ShowToolBarMenu(const QPoint& at);
    // Command 2349: the tool bar's customisation, with the menu bar hidden meanwhile.
    void CustomizeToolBar();
    QDialog* GetCustomizeDialog() const;
    void FillEffectsMenu(QMenu* menu);
    // ---- Categories (ViewerCategories.cpp) ----
    // The category sub-menu (placeholder 2529), made anew from the properties pane's category
    // tree each time it opens: the categories from 6200 on, then 6699; each item marked by the
    // current entry's assignment (checked for all, partly checked for some).
    void FillCategoryMenu(QMenu* menu);
    // Commands 6200-6698: the current entry joins the category the menu gave the id.
    void AssignCategory(UINT id);
    // Command 6699: the current entry leaves every category.
    void RemoveCategories();
    // Menu id to category id, as the category menu numbered them last.
    const std::map<UINT, std::int64_t>& GetCategoryCommands() const { return categoryCommands_; }
    void FillEditorsMenu(QMenu* menu);
    // A web page in the desktop's browser: http and https addresses only; false otherwise.
    static bool OpenWebAddress(const std::string& address);
    // The online services' page of the kind and code, when the services answer its address.
    void OpenOnlineServicePage(int kind, int code);
    // The maker's support page: "SupportPage" of the program's settings, else the program's own.
    static std::string ReadSupportPage();

protected:
    void closeEvent(QCloseEvent* event) override;
    void OnCatalogueChange(WPARAM value) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

protected:
    void OnClosed(CDataManagerContext* context) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // WM_SIZE: the picture area follows the frame's size and state.
    void resizeEvent(QResizeEvent* event) override;
    // The desktop's colours changed (the thumbnail colour schemes follow them), or the
    // window's state did (WindowStateChanged).
    void changeEvent(QEvent* event) override;
    void WindowStateChanged(QEvent* event);
    // Floating panes are windows of their own: they hide with the frame, and a hand-over
    // brings them back.
    void hideEvent(QHideEvent* event) override;
    // The wheel over the picture or a pane moves through pictures, pages or zoom steps.
    void wheelEvent(QWheelEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void InitCommands();
    void InitExitCommands();
    enum { kExitStays, kExitCloses };
    int ExitSteps();
    void PrepareFinalClose();
    void ReleaseOnClose(const QCloseEvent& event);
    void InitMenuCommands();
    void InitOptionsCommands();
    void InitPictureCommands();
    void InitCategoryCommands();
    void ConnectCategoryItems(QMenu& items);
    // Assigns the current entry to the category through the properties pane's tree.
    void AssignCategoryById(std::int64_t categoryId);
    bool HasFormattedPicture() const;
    // The context's entry of the path; empty without a context.
    DirEntryRefCountPtr EntryOfPath(const std::string& path) const;
    void JoinBrowserLists(CBrowser& browser, const std::vector<std::string>& paths);
    bool CanCatalogueCurrentEntry() const;
    PrintRequest MakePrintRequest() const;
    const Dib* PicturePrintedInstead();
    bool StartEditor(const PhotoEditor& editor, const std::string& path);
    void ConnectFilledMenus();
    QMenu* ShowPopup(UINT menuId, std::size_t subMenu, const QPoint& at, bool dropDisabled);
    // Command 2256: every picture closed after the save question.
    void CloseAllPictures();
    void InitBarCommands();
    void InitBackgroundCommands();
    QWidget* BarOf(UINT id) const;
    bool OnCreate();
    int VisibleBarHeight(QWidget* bar, int shown) const;
    bool FocusIn(UINT paneId) const;
    void CreatePageView();
    // The pane of the id: the histogram, magnifier and navigator panes are their own bars.
    QDockWidget* CreatePane(UINT id, const char* name, const char* caption);
    void InitPaneCommands();
    void InitPlugInView();
    void InitPlugInCommands();
    void ConnectPlugInHelpMenu();
    // Turns a pane's visibility over (shown, no delay, activated); true when it is now visible.
    bool TogglePane(UINT id);
    // Runs the overlay dialog (tests answer it); true on OK.
    virtual bool RunTextOverlaysDialog();
    void ShowPageStripPane(bool show);
    void OnPageStripClosed();
    // The editing mode's windows, made on its first entry; its bar states.
    void CreateEditWindows();
    void SaveEditModeState();
    void LoadEditModeState();
    void HidePanesForEditing();
    void RestorePanesAfterEditing();

    QToolBar* mainToolBar_ = nullptr;
    QToolBar* viewModeToolBar_ = nullptr;
    std::vector<std::pair<UINT, QDockWidget*>> panes_;
    STable_PhotoEditor photoEditors_;
    std::vector<QPointer<QDockWidget>> panesHiddenWithFrame_;
    int photoEditorInstalled_ = 0;
    Image* backgroundImage_ = nullptr;
    bool backgroundMissing_ = false;
    AcceleratorTable accelerators_;
    bool barsCreated_ = false;

    std::unique_ptr<ViewerPictures> pictures_;
    // The page strip, owned by its pane.
    CPageView* pageView_ = nullptr;
    // The picture panes, owned by the frame; the plug-in view, owned by the picture area. The
    // panes that the plug-in view hid, to be shown again after it.
    CHistogramBar* histogramBar_ = nullptr;
    CMagnifyBar* magnifierBar_ = nullptr;
    CSurveyBar* navigatorBar_ = nullptr;
    CPlugInView* plugInView_ = nullptr;
    // The properties pane, owned by the frame; it leaves the viewer's observers before the
    // viewer's context goes.
    CPropertyBar2* propertyBar_ = nullptr;
    std::map<UINT, std::int64_t> categoryCommands_;
    bool plugInViewShown_ = false;
    bool hiddenMagnifier_ = false;
    bool hiddenHistogram_ = false;
    bool hiddenNavigator_ = false;
    bool catalogueWarned_ = false;
    bool catalogueConnected_ = false;
    std::vector<std::string> paths_;
    int openFlags_ = 0;
    // Declared after the picture area, so that it stops posting before the area goes.
    SyncFolderWatcher syncWatcher_;
    bool slideShowRunning_ = false;
    QPointer<CBrowser> ownerBrowser_;
    bool sharesContext_ = false;
    // Set once the close may no longer be refused or turned into a hand-over.
    bool closingForGood_ = false;
    QPointer<QMenu> contextMenu_;
    QPointer<QDialog> customizeDialog_;
    bool menuBarHiddenForCustomize_ = false;
    std::unique_ptr<CSlideShow> slideShow_;
    // Declared after the picture area, which it uses until it goes.
    std::unique_ptr<ViewerEditing> editing_;
    CEditPanel* editPanel_ = nullptr;
    CPreviewWnd* previewPane_ = nullptr;
    CViewTabManager* viewTabs_ = nullptr;
    QToolBar* editToolBar_ = nullptr;
    // What was visible when the editing mode began, shown again when it ends.
    struct HadPanes {
        bool magnifier = false, navigator = false, histogram = false, propertyBar = false;
        bool menuBar = false, mainToolBar = false, statusBar = false, pageView = false;
    };
    HadPanes had_;
    QRect editPanelFloatRect_;
    bool editPanelFloating_ = false;
    QRect previewBarFloatRect_;
    bool previewBarFloating_ = false;
    bool editWindowsMade_ = false;
    std::unique_ptr<CommandExtensionTable> commandExtensions_;
    bool commandExtensionsStale_ = true;
    std::vector<QPointer<QMenu>> plugInHelpMenus_;

    void OnSize();
    void ShowBars(bool menu, bool toolBar, bool statusBar);
    // The frame's parts around the picture: bars, docked panes and the window frame.
    QSize ChromeSize() const;
    // Set while the frame changes its own size or state, which the system did not ask for.
    int ownSizing_ = 0;
    // The status bar's file-type icon and the path it was fetched for; the caption timer's
    // texts.
    QIcon fileIcon_;
    std::string lastStatusFileName_;
    int fileIconFetches_ = 0;
    std::string captionText_;
    std::string dateText_;
    // The pointer hidden in full screen: its timer, where it was hidden, and the last position
    // seen during auto-play (a move message without a move changes nothing).
    QTimer* pointerTimer_ = nullptr;
    bool pointerHidden_ = false;
    QPoint cursorHidePos_;
    QPoint lastCursorPos_;
};
