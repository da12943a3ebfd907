#pragma once
// CQORPhotoEditorFrame, the photo editor's window: the menu bar, the main, drawing and page tool
// bars, the image browser pane, the navigator and task-panel places, the view tabs with the
// image and edit views, the status bar with its five panes and progress, the Window menu of all
// windows, the filter menus filled as they open, the options applied after OK, and the tip of
// the day. It holds at most one picture; without one the window is empty and takes the next
// file the program opens.
//
// Threads: the main thread only. Long work of a window runs on its worker
// (CQORPhotoEditorThread); a job reports progress through posted messages, which move the
// progress pane, and a cancellable job stops when the user presses Esc in the window.

#include "photoeditor/EditorWorker.h"
#include "photoeditor/Settings.h"
#include "photoeditor/frame/CommandStates.h"
#include "photoeditor/frame/EditorCursors.h"
#include "photoeditor/frame/EditorPages.h"
#include "photoeditor/frame/FilterMenu.h"
#include "photoeditor/frame/UndoInfo.h"
#include "photoeditor/acquire/EditorTwain.h"
#include "photoeditor/color/ColorManager.h"
#include "photoeditor/tools/DrawingTool.h"
#include "editing/manager/HostAppCB.h"
#include "platform/base/DibLayout.h"
#include "platform/ui/Frame.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QToolBar>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CAddFileBar;
class CEditMgr;
class CEditPanelDlg;
class CEditPreviewBar;
class CLumvexToolBar;
class CToolOptionsBar;
class CSurveyBar;
class CTaskPanel;
class CFotoWizDlg;
class IPhotoWizardEditing;
class CQXVisualStyle;
class CViewTabManager;
class EditorWindowList;
class CLayerView;
class Image;
class QDockWidget;
class QProgressBar;
class QTimer;
class SelectionMask;
class TempFile;
struct Dib;
struct MultiPageSaveRequest;

// A selection of the mask's size holding the 8-bit mask; null when it cannot be made.
std::unique_ptr<SelectionMask> SelectionFromMask(const Dib* mask);

// The current page of the opened image as a picture, 16 bits a channel kept; null when it does
// not decode.
Dib* DecodeCurrentPage(Image& image);

// What a batch application of an adjustment to the tagged pictures did: the tagged count, the
// pictures written, and the overall bar's end and range.
struct BatchApplyOutcome {
    int tagged = 0;
    int written = 0;
    int overallPosition = 0;
    int overallMaximum = 0;
};

// The window's picture, released with DeleteDib.
struct PictureDeleter {
    void operator()(Dib* picture) const;
};
using PictureHolder = std::unique_ptr<Dib, PictureDeleter>;

// Runs the Options dialog on a page (0 program options, 1 plug-ins) over the options; true when
// it ended with OK. Null restores the window's own dialog (ShowOptionsDialog); tests answer it.
using OptionsDialogRunner = std::function<bool(ProgramOptions& options, int page)>;
void SetOptionsDialogRunner(OptionsDialogRunner runner);

// The Save As dialog of a picture with several pages: one multi-page file, every page as a
// file of its own, or the current page only. True when the user confirmed; null restores the
// window's own dialog.
using MultiPageSaveRunner = std::function<bool(QWidget* owner, MultiPageSaveRequest& request)>;
void SetMultiPageSaveRunner(MultiPageSaveRunner runner);
// The file dialogs of Open and Save As, for callers that answer them without a user: Open
// answers the chosen paths (empty when cancelled); Save As fills the request's path and format
// and answers 1 to save. Null restores the real dialogs.
using OpenPicturesRunner = std::function<std::vector<std::string>(QWidget* owner, bool* newWindow)>;
void SetOpenPicturesRunner(OpenPicturesRunner runner);

// The canvas-size dialog's values: the picture's size, the new size and anchor (0..8), the canvas
// colour, and what the colour button offers (palette pictures: their own colours, without the
// "other colour" choice). Null restores the canvas-size dialog.
struct CanvasSizeRequest {
    int width = 0;
    int height = 0;
    int newWidth = 0;
    int newHeight = 0;
    int anchor = 4;
    COLORREF colour = 0xFFFFFF;
    std::vector<COLORREF> offeredColours; // the button's 20 pop-up colours; empty: the standard ones
    bool otherAllowed = true;
};
using CanvasSizeRunner = std::function<bool(QWidget* owner, CanvasSizeRequest& request)>;
void SetCanvasSizeRunner(CanvasSizeRunner runner);
// The 20 colours the canvas colour button offers for a palette picture: entries 0, k, 2k, ... of
// its table (k = count / 20 + 1, at most 19 of them), then white.
std::vector<COLORREF> CanvasPaletteColours(const Dib& picture);

// The online-services page of a Help command, for callers that answer it without a server:
// (the status asked for, how it is shown). Null restores the library's connection.
using OnlineServicesRunner = std::function<void(int kind, int display)>;
void SetOnlineServicesRunner(OnlineServicesRunner runner);

// The online-services home page the library's pop-up browser asks the program for, and the
// offers that come with it: one connection for the home address; an upgrade (flag 0x40, string
// 577) or an update (0x20, string 578) offered is shown on Yes by a second connection, and
// when that one fails while a newer library exists (0x80) the user may open the library's
// update page (string 579). Answers 0 (the library's "handled").
struct OnlineHomeConnection {
    // One standard connection: true when it connected and reported success.
    std::function<bool(int status, int display, bool show, std::string& url, DWORD& flags)> connect;
    std::function<bool(UINT question)> ask;
    // Opens the library's own update page; nothing is downloaded or run.
    std::function<void()> openLibraryUpdatePage;
};
int RunOnlineHome(const OnlineHomeConnection& connection, std::string& url);

// The pages of the contact help file (string 571) beside the program, and who opens its topics
// (by default the desktop's browser; null restores it).
std::string ContactHelpFolder();
using ContactHelpOpener = std::function<void(const std::string& folder, int topic)>;
void SetContactHelpOpener(ContactHelpOpener opener);

// The label mode last given to the bar (0 when none was).
int ToolBarLabelMode(const QToolBar* bar);

// The panes the stored bar state may name beside the tool bars (217, 222, 224).
enum : UINT {
    kPeImageBrowserId = 101,
    kPeNavigatorId = 1250,
};

class CQORPhotoEditorFrame : public CommandFrame, public IHostAppCB, public IToolHost {
public:
    // A job's progress report: false asks the job to stop.
    using Progress = std::function<bool(long long done, long long total)>;
    using ProgressJob = std::function<void(const Progress& progress)>;

    explicit CQORPhotoEditorFrame(EditorWindowList& list);
    ~CQORPhotoEditorFrame() override;

    // Message 0x8002: the file into this window (OpenPathHere); temporary for "/[TEMP]" files.
    void OpenFile(const std::string& path, int temporary);
    // Message 0x8008: at most flag entries (-1 all) ended by "\r\n"; the existing ones join
    // the image browser and the first replaces the picture.
    void OpenFileList(const std::string& text, int flag);
    // Message 0x812E: the recent pictures to pick from; those picked join the image browser and
    // the first opens. Without recent pictures, the Open command.
    void OpenRecentImages();

    // Loads the file into this window: decoded into a picture of its own first, so that a file
    // that does not open leaves the current picture as it was. 1 loaded, 0 failed.
    int OpenPicture(const std::string& path, int fromTemporary);
    // The guarded open: another window showing the path comes forward; a failure says so.
    // 1 opened here.
    int OpenPathHere(const std::string& path, int fromTemporary);
    // Closes the current picture (with the save question) and opens the file in its place; the
    // same file again reloads it after the Revert question when it was changed. 1 opened.
    int ReplacePicture(const std::string& path, int fromTemporary);
    // IDCANCEL when the user cancelled, IDYES when the save chosen failed (the picture stays),
    // else IDNO, or IDOK when nothing was unsaved.
    int ClosePicture();
    // Switches pages; edits of the page left are kept as its copy when the user says Yes.
    void GoToPage(int index, bool noQuestion);
    int PageCount() const { return static_cast<int>(pages_.size()); }
    int CurrentPage() const { return currentPage_; }
    const std::vector<std::unique_ptr<CQORPhotoEditorPage>>& Pages() const { return pages_; }
    bool IsAnyPageChanged() const { return ::IsAnyPageChanged(picture_ != nullptr, pages_); }

    // Commands 1081 and 1082 and their parts; 1 saved.
    int SavePicture();
    int SaveAllPages();
    int SavePictureAs();
    int SaveMultiPageAs();
    // Every page as a file of its own beside path ("name_p01.ext"); false after a failed write.
    bool SavePagesAsFiles(const std::string& path, DWORD formatCode);

    int ZoomIndex() const { return zoomIndex_; }
    bool IsZoomFit() const { return zoomFit_; }
    void SetZoomIndex(int index);
    void ZoomToFit(int width, int height, bool repaint);
    // A click of the zoom tool at a point of the image view (view pixels): flag bit 0 zooms in
    // one level, bit 1 out one level, and the picture point clicked comes to the view's middle.
    void ZoomAtPoint(UINT flags, int x, int y);
    const std::string& DisplayPath() const { return displayPath_; }
    int IsReadOnly() const { return readOnly_; }
    int MustSaveAs() const { return mustSaveAs_; }
    // The folders whose files the window takes as its temporary pictures (untitled, deleted with
    // the picture): its work folder and the capture's folder.
    std::vector<std::string> OwnTemporaryFolders() const;
    // The window takes the picture (owned) and shows it; the path stays as it is.
    void AttachPicture(PictureHolder picture);
    // Every change of the window's picture goes through here: the tool options keep a pointer
    // to it, and must be moved to the new one before the old one can be freed.
    PictureHolder SwapInPicture(PictureHolder next);
    const Dib* Picture() const { return picture_.get(); }
    // The file holding the sound of the opened picture, or null when it has none.
    const char* AudioFile() const;

    // Picture and selection changes, each kept as one undo step. RecordPictureChange takes the
    // new picture (owned): with no rectangle, an empty one, or a change of pixel format or
    // colours the whole old picture is kept, else only the rectangle's part of it. A rectangle
    // that misses the picture changes and records nothing (the new picture is freed); 0 then.
    int RecordPictureChange(Dib* newPicture, const RECT* rectangle, const std::string& description, bool repaint);
    // Null makes an empty selection of the picture's size.
    void RecordSelectionChange(std::unique_ptr<SelectionMask> newSelection, const std::string& description);
    // New colours for a palette picture: with remap the pixels are converted to them (a picture
    // change), else only the colour table changes. 0 for a picture without a colour table.
    int RecordPaletteChange(const std::vector<RGBQUAD>& colours, bool remap);
    // The step recorded last undoes and redoes together with the one before it.
    void ChainLastUndo();
    // Commands 1098 and 1077: one step, or a chain of steps, back or forward. False when there
    // was nothing to do or the step could not be restored (it is dropped, with a message).
    bool Undo();
    bool Redo();
    const UndoLists& History() const { return history_; }
    // The history drop-down of the Undo (mode 0) or Redo (mode 1) button, built as it opens.
    QMenu* HistoryMenu(int mode) const { return historyMenus_[mode]; }
    // Commands 1216, 1218, 1219, 1235 and 1240: the effect on the worker, inside the selection
    // when there is one, then recorded as one step. Esc cancels and leaves the picture.
    void ApplyImmediateEffect(UINT command);
    // Commands 3000 to 4000 of the filter menus: a Photoshop-compatible filter runs on the
    // worker, inside the selection when there is one, and is recorded as one step; the about
    // box shows on this thread.
    void RunPhotoshopFilter(int module, int index);
    void ShowPhotoshopFilterAbout(int module, int index);
    // The selection of the image view; null while there is no view.
    SelectionMask* Selection() const;

    // Floating selections: a piece of picture with its mask above the picture, shown blended
    // into a composite picture until it is anchored. FloatSelection lifts the selection (chain
    // joins it to the step before); a feather softens the mask of 24-bit pictures only.
    void FloatSelection(bool chain);
    void AnchorFloatingSelection();
    // Takes both (owned); no mask ends the floating selection.
    void RecordFloatingSelection(Dib* picture, Dib* mask, const std::string& description, const POINT* position);
    void RecordFloatingMove(int x, int y, const std::string& description);
    void RenderFloatingSelection();
    // The floating piece covers the picture point at its place (its mask, not only its box).
    bool FloatingPieceCovers(int x, int y) const;
    // Where the piece is shown: its place, moved by the view's drag while one lasts.
    POINT ShownFloatingPosition() const;
    // Ends the selection: with commit as undo steps (1 when one was recorded), else at once.
    int DropSelection(bool commit);
    // The image view's drag of the selection in move mode begins at a view point: the selection
    // is lifted (the place it leaves filled with the background colour unless copy), or dropped
    // when the mover is pressed outside it; a floating piece pressed outside is anchored.
    void OnSelectionMoveStarted(POINT viewPoint, bool copy);
    // The drag ended: the floating piece moves by the view's drag offset as one step.
    void OnSelectionMoveEnded();
    // Command 1048.
    void InvertSelection();
    // Command 1116: the floating piece of a 24-bit picture softened at its edge by the width
    // the feather dialog gives.
    void FeatherCommand();
    bool IsFloating() const { return floating_; }
    POINT FloatingPosition() const { return floatingPos_; }
    const Dib* FloatingPicture() const { return floatingPicture_.get(); }
    const Dib* FloatingMask() const { return floatingMask_.get(); }
    // The picture the views show while a piece floats.
    const Dib* Composite() const { return composite_.get(); }

    // What the editing library asks of the window.
    int ReportProgress(int done, int total) override;
    int BeginProgress(BOOL modal, const char* text) override;
    void EndProgress() override;
    void SetEditedImage(Dib* picture, Dib* mask, const char* description, BOOL keepEditing) override;
    int EndEditSession() override;
    void HostUndo() override { Undo(); }
    void HostRedo() override { Redo(); }
    int GetUndoCount() override { return static_cast<int>(history_.Undos().size()); }
    int GetRedoCount() override { return static_cast<int>(history_.Redos().size()); }
    const char* GetUndoDescription() override;
    const char* GetRedoDescription() override;
    void ShowPanes(BOOL show) override;
    void ShowEditTabAndFocus(const char* title) override;
    void OnFilterOpened(const char* category) override;
    void SelectEditTabPage() override;
    void SelectViewTabPage() override;
    void ShowEditTab(const char* title) override;
    void OnViewMouseUp(UINT flags, int x, int y) override;
    void OnViewMouseDown(UINT flags, int x, int y) override;
    const QCursor* SetToolCursor(UINT flags, int x, int y) override;
    void OnViewSetCursor(UINT hitTest, UINT message) override;
    int GetPreviewLimit() override { return previewFit_ ? kPreviewFit : previewLevel_; }
    int QueryPanel(int level) override;
    void FitImage() override;
    bool IsEditingBusy() const { return editingBusy_; }

    // The editing library in this window: its manager works on the window's picture through
    // the edit view, the task panel's edit part and the preview bar. Made once with the bars;
    // a later call hands the manager the current picture again.
    void SetUpEditingViews();
    // A page of a sheet of the library (page -1: the sheet's own choice), after the open one
    // closes; the task panel comes forward.
    void OpenFilterPage(const char* sheet, int page);
    // After undo and redo: the manager works on the restored picture, inside the selection.
    void ResyncEditingManager();
    // The open page's adjustment applied to every picture tagged in the image browser, each
    // result written as a BMP of the work folder that the item then shows (its source kept, so
    // Save All keeps it and Restore drops it). A picture that cannot be read, adjusted or
    // written is reported and skipped, and the item keeps the file it had.
    BatchApplyOutcome ApplyToTaggedImages();
    CEditMgr* EditMgr() const { return editMgr_.get(); }
    CMSColorManager& ColorManager() { return colorManager_; }
    photoeditor::CTwainSession& Twain() { return twain_; }
    bool AreEditingViewsCreated() const { return editingViewsCreated_; }
    const std::string& OpenPageName() const { return openPageName_; }

    // Places and shows the window as "SaveWindowState" says: 0 the stored placement, 1 the
    // stored size only ("WindowSizeCX" -1 keeps the size), 2 the default placement.
    void RestoreWindowState();
    // Message 0x8004: the tip of the day, unless the user turned it off for start-up.
    void ShowTipAtStartup();
    // Command 668: the tip of the day, always.
    void ShowTipOfTheDay();

    bool HoldsPicture() const { return !path_.empty() || picture_ != nullptr; }
    const std::string& CurrentPath() const { return path_; }
    int UntitledNumber() const { return untitledNumber_; }
    DWORD FormatCode() const { return formatCode_; }
    int IsTemporaryFile() const { return temporary_; }
    // The current page's modified flag.
    void SetModified(bool modified);
    bool IsModified() const { return IsAnyPageChanged(); }
    bool PictureCommandsEnabled() const { return !worker_.IsBusy(); }
    // What the command update rules read of the window.
    CommandStateInput CommandStates() const;
    CQORPhotoEditorThread& Worker() { return worker_; }
    ProgramOptions& Options() { return options_; }
    ToolSettings& CurrentTools() { return tools_; }
    bool DrawTexturedBackground() const { return texturedBackground_; }
    int ToolKind() const { return toolKind_; }
    // Whether the mouse wheel scrolls (else it zooms); the middle button switches it.
    bool WheelScrolls() const { return wheelScrolls_; }
    // Whether a right click on the picture shows the context menu with the current tool.
    bool WantsContextMenu() const;
    // The tool bar right-clicked last, for the label and icon commands.
    QToolBar* RightClickedToolBar() const { return rightClickedBar_; }
    QMenu* ContextMenu() const { return contextMenu_; }
    // Labels of a tool bar of the window: 0 none, 1 all to the right, 2 below, 3 to the right of
    // the buttons whose commands ask for them.
    void SetToolBarLabelMode(QToolBar* bar, int mode);
    // Makes the kind current with a new tool object of its own; nothing else changes.
    void SetToolKind(int kind);

    // The tool commands' switch: the kind, its tool and the view state that belongs to it, then
    // the tool states (UpdateToolUI). mouseMode chooses between the two selection shapes of
    // kind 2 (-1: the kind's own).
    void SelectTool(int kind, int mouseMode = -1);
    // After every tool switch and picture change: a tool that cannot edit the picture gives way
    // to the hand.
    void UpdateToolUI();
    CDrawingTool* Tool() const { return tool_.get(); }
    bool IsToolButtonHeld() const { return toolButtonHeld_; }
    // The view's mouse in picture coordinates, as the view reports it to the window: the zoom
    // tool's clicks zoom, every other kind's go to its tool; the polygon keeps its moves between
    // clicks. A tool that throws ends its gesture: the failure is logged, nothing is committed
    // and the canvas shows the picture.
    void ToolButtonDown(int x, int y, UINT flags);
    void ToolMouseMove(int x, int y, UINT flags);
    void ToolButtonUp(int x, int y, UINT flags);
    // The picture in another pixel format as one undo step; 0 when it already had the format or
    // the conversion failed.
    int ConvertColorDepth(int pixelFormat);
    // The canvas made width x height, the picture placed by the anchor (0..8, rows of three from
    // the top left, columns first) and the rest filled with the colour, as one undo step; 0 when
    // the new picture would not fit in memory.
    int ResizeCanvas(int width, int height, COLORREF colour, int anchor);
    // Command 1020: the canvas-size dialog, then ResizeCanvas with its answer.
    void CanvasSizeCommand();

    // Selection and clipboard commands. Copy puts the picture, or the selected (or floating)
    // pixels with their mask, on the clipboard; false, with a note in the status bar, when that
    // failed.
    bool CopyToClipboard();
    void CutSelection();
    void SelectAll();
    void ClearSelection();
    // Anchors a floating selection, else lifts the selection into one.
    void FloatOrAnchor();
    // The clipboard picture floats above the picture with the copied mask (or all of it
    // selected); an empty window takes it as its picture.
    void PasteAsNewSelection();
    // The clipboard picture in a new window, or in this one when it is empty.
    void PasteAsNewImage();
    // The selected area filled with the paint background colour as one step; false without a
    // selection or while a piece floats.
    bool FillSelection(UINT descriptionId);

    // The window's tool in place of the one its kind makes, until the next tool switch.
    void InstallTool(std::unique_ptr<CDrawingTool> tool);

    // What the window's tool asks of it.
    ToolSettings& ToolSettingsRecord() override { return tools_; }
    COLORREF ToolForegroundColor() const override;
    COLORREF ToolBackgroundColor() const override;
    void PickToolForegroundColor(COLORREF colour) override;
    void PickToolBackgroundColor(COLORREF colour) override;
    CToolOptionsBar* ToolOptions() const { return optionsBar_; }
    const Dib* ToolPicture() const override { return picture_.get(); }
    SelectionMask* ToolSelection() const override { return Selection(); }
    void ShowOnCanvas(Dib* picture) override;
    void GetCanvasZoom(int* num, int* den) const override;
    void InvalidateCanvas(const RECT* rect, bool update) override;
    void CommitToolPicture(Dib* picture, const RECT& rect, const std::string& description) override;
    void CommitToolSelection(std::unique_ptr<SelectionMask> selection, const std::string& description) override;
    void StartToolTimer(int milliseconds) override;
    void StopToolTimer() override;
    void SetToolBusyCursor(bool on) override;
    std::string ToolText(UINT id) const override;
    void ShowToolMessage(UINT id) override;
    void SetToolStatus(const std::string& text, bool highlighted) override;

    // Commands 1066 (page 0) and 1073 (page 1).
    void ApplyOptions(int page);
    void UpdateTitle();

    // Status bar: pane 0 for the pointer at a picture point, pane 4 for the picture's size.
    void ShowPointerInfo(int x, int y);
    void ShowPictureSize();
    // Sets the cursor for a point of the image view (view pixels) with the mouse flags
    // (MK_LBUTTON_FLAG, MK_SHIFT_FLAG, MK_CONTROL_FLAG), then shows the pointer's place.
    void ChooseToolCursor(const QPoint& viewPoint, UINT flags);
    // The interaction sub-mode of the view while its mode is 0 (set by the tool that owns it).
    void SetViewSubMode(int subMode) { viewSubMode_ = subMode; }
    void UpdatePagePane(CmdUI& ui) const;
    void UpdateSelectionPane(CmdUI& ui) const;

    // Runs the job on the window's worker with the progress pane shown; done runs here after
    // it. A cancellable job's progress answers false once Esc was pressed in the window.
    void RunProgressJob(ProgressJob job, std::function<void()> done, bool cancellable);
    // The progress pane's position, -1 while no job shows it.
    int ProgressPanePosition() const { return GetPaneProgress(kProgressPane); }

    // The filter menu's entries built when it last opened.
    const std::vector<FilterMenuEntry>& FilterEntries() const { return filterEntries_; }
    const EditorCursors& Cursors() const { return cursors_; }

    CLumvexToolBar* MainToolBar() const { return mainToolBar_; }
    CLumvexToolBar* DrawToolBar() const { return drawToolBar_; }
    CLumvexToolBar* PageToolBar() const { return pageToolBar_; }
    CAddFileBar* ImageBrowser() const { return imageBrowser_; }
    QDockWidget* NavigatorPane() const { return navigator_; }
    QDockWidget* TaskPanelPane() const { return taskPanel_; }
    CTaskPanel* TaskPanel() const { return taskPanelWidget_; }
    QDockWidget* PreviewPane() const { return previewPane_; }
    // Command 1190: the welcome dialog, then the photo correction wizard beside the window
    // until it ends (message 0x8098).
    void StartPhotoWizard();
    CFotoWizDlg* PhotoWizard() const { return wizard_; }
    // Command 1011.
    void ShowAbout();
    CSurveyBar* Navigator() const { return surveyBar_; }
    CViewTabManager* ViewTabs() const { return viewTabs_; }
    CLayerView* GetImageView() const;
    CLayerView* GetEditView() const;
    const std::string& WorkFolder() const { return workFolder_; }

    // The docking layout under "DockingLayout" and the bar state "BarState".
    void SaveDockingLayout();
    bool LoadDockingLayout();
    void SaveBarState() const;
    bool IsStoredBarStateValid() const;
    bool LoadBarState();

    void PreparePopupMenu(QMenu* menu) override;
    LRESULT WindowProc(Message& message) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Dropped files: the first fills an empty window; all join the image browser.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr int kProgressPane = 3;

    void CreateStatusBar();
    bool CreateBars();
    void ApplyToolBarLook(CLumvexToolBar* bar, int size, int text);
    void MapCommands();
    // The update rules of the command table; before every other rule.
    void MapCommandStates();
    // Commands 1191 to 1197 and 1208 to 1211 of the image browser, and the help pages.
    void MapBrowserAndHelpCommands();
    // The tool-bar context menu: 1030, 1064, 1051, 1052, 1117, 1003 and 1047.
    void MapToolBarMenuCommands();
    // The Help menu's online services: 1177, 1069, 1092, 1021 and 1206.
    void MapOnlineCommands();
    void ShowOnlinePage(int kind, int display);
    // The library's message WM_USER + 25: connect again with the last status and show the new
    // address in the open pop-up browser.
    void ReconnectOnline();
    // Command 1103: the contact help file's topic 300.
    void OpenContactHelp();
    // Commands 1198 (colour management), 1032 (edit palette) and 1096 (TWAIN import).
    void MapColorAndAcquireCommands();
    // Commands 1110 (print), 1208 and message 0x812F (print the image browser's selected
    // pictures), 1124 (screen capture).
    void MapPrintAndCaptureCommands();
    void PrintCurrentPicture();
    // The picture as the views show it: with the floating piece blended in while one floats.
    const Dib* ShownPicture() const { return floating_ && composite_ ? composite_.get() : picture_.get(); }
    // An open editing page is applied (and stays open) before the picture prints or is saved;
    // false when a preview render is still running, the command then asked for again once it
    // has returned.
    bool ApplyOpenEditingPage(UINT command);
    void PrintSelectedImages();
    void CaptureScreen();
    // The colour manager's transform for the picture's file, given to the views.
    void ApplyColorManagement();
    void EditPalette();
    void TwainImport();
    // Message 0x8005: the next acquired picture into this window when it is empty, else a new one.
    void OnPictureAcquired();
    void ApplyDisplayGamma();
    void ApplyWindowColour();
    void RepaintEverything();
    bool BuildWindowMenu(QMenu* menu);
    // The window's idle work: the selection outline's colours, and the docking layout saved once.
    void OnIdle();
    // Command 1248: the customisation dialog over the bar right-clicked last, else the main bar.
    void CustomizeToolBar();
    void ShowContextMenu(UINT menuId, const QPoint& at);
    void UpdateBarButtons();
    // The save question of a modified picture; false when the user cancels.
    bool QueryClose();
    Progress MakeProgress(bool cancellable);
    void MapFileCommands();
    void MapEditCommands();
    void MapFilterPageCommands();
    void MapPlugInFilterCommands();
    void FinishPhotoshopFilter(int code, PictureHolder result, const Dib* mask, RECT rectangle,
                               const std::string& name);
    void MapToolCommands();
    void MapClipboardCommands();
    void CreateToolOptionsBar();
    // The brush circle of the view follows the current kind's width and the zoom.
    void UpdateBrushOutline();
    // Escape and Delete on the window while no page is open; true when the key was taken.
    bool SelectionKey(int key);
    // A mouse event of the image view for the tool; false when it is not one.
    void RouteToolMouse(const QEvent& event);
    // True when a press on the image view, or a move or release of a press refused so, is kept
    // from the tools and the view because the worker is busy with the window's picture.
    bool HoldsCanvasInputBack(const QObject* watched, const QEvent& event);
    // Z and E while a page is open: Z held shows the unedited picture, E held the clipping
    // warning. True when the key was taken.
    bool TranslateEditingKey(const QKeyEvent& event);
    void ReleaseEditingViews();
    void RunToolStep(const std::function<void()>& step);
    void AbandonToolGesture(const char* reason);
    // When a page opens: the manager is given the picture inside the selection, the floating
    // piece (rotate and resize lift the selection first), or for red eye, speech bubbles and
    // crop the whole picture without the selection.
    void BeginEditImage();
    // The floating preview pane's first place, beside the window's right edge.
    QRect PreviewPanePlace() const;
    // The image and edit views at the window's zoom step.
    void ZoomEditingViews();
    std::unique_ptr<SelectionMask> TakeSelection();
    // A new empty selection when null.
    void InstallSelection(std::unique_ptr<SelectionMask> selection);
    // Restores the entry's state and answers the entry that undoes the restoring.
    UndoEntry RestoreEntry(UndoInfo& entry);
    // One entry taken from a list: decompressed, restored, its inverse answered; null (with a
    // message) when it cannot be restored.
    UndoEntry ApplyHistoryEntry(UndoEntry entry);
    void ShowHistoryStep();
    void EndFloating();
    void CreateHistoryMenus();
    // An edited floating piece (owned) with a copy of the mask as one step.
    void FinishFloatingEdit(Dib* picture, const Dib* mask, const std::string& description);
    void FinishImmediateEffect(PictureHolder result, const Dib* mask, const RECT& rectangle,
                               const std::string& description);
    bool CurrentPageModified() const;
    void OpenCommand();
    void CloseCommand();
    void RevertCommand();
    void ApplyZoom();
    void ZoomCommand(int index);
    void OnZoomRequest(int index, int request);
    void OnWheel(int delta);
    void ShowPageBar(bool show);
    // The picture of page index from the opened file; null with message 739 when none results.
    Dib* DecodePage(int index);
    void ShowPicture();
    void AddToRecentFiles(const std::string& path);
    // Commands 1062 (New), 1184 (go to page) and 1252 to 1268 (the recent files).
    void MapNewAndRecentCommands();
    void NewCommand();
    void GotoPageCommand();
    void OpenRecentFile(int index);
    // The recent files in place of the menu's recent-file items; false when it has none.
    bool BuildRecentFileMenu(QMenu* menu);
    int AskSave(UINT textId);
    void ShowWarning(UINT textId);
    void ResetPages(int count);
    void DropPicture();
    void UpdateNavigator();
    // The task panel's start-up face while the window has no picture; its third group shows the
    // options of a tool that has some.
    void UpdateTaskPanel();
    // Commands 1189 (the task panel) and 1102 (the tool options in it).
    void MapTaskPanelCommands();
    void EndPhotoWizard();
    // The save question of a changed picture: IDOK when nothing is unsaved, the answer, or a
    // negative IDYES when the save chosen failed.
    int AskToKeepChanges(UINT questionId);
    void DeleteOwnTemporaryFile();
    // The sound the opened file carries, into a temporary file of its own for Save As; 736
    // when it cannot be taken out (the picture stays open without it).
    void ExtractAudio();
    // The don't-show-again box with the text, unless the profile value "WarningMessage"/valueName
    // silences it.
    void WarnUnlessSilenced(UINT textId, const char* valueName);
    // Step 1 of Save and Save As: a floating piece is not saved, and the user is told so.
    void WarnOfFloatingSelection();
    // Runs the job on the window's worker and returns once it has ended, the window held
    // disabled meanwhile while the rest of the program goes on.
    void RunOnWorkerAndWait(std::function<void()> job);
    // Returns once every job queued on the worker has ended and its result has come back to
    // the window: a command that reads or replaces the picture calls it before it takes the
    // picture, so that an effect still running lands first, on the picture it was made from.
    void WaitForWorker();
    // The encoder's options dialog of the picture's format, when it has one; -7 when the user
    // cancelled it. Changed options are stored.
    int AskEncodeOptions();

    EditorWindowList& list_;
    std::string path_;
    std::string displayPath_;
    int mustSaveAs_ = 0;
    int readOnly_ = 0;
    int untitledNameCounter_ = 0;
    bool zoomFit_ = false;
    std::unique_ptr<Image> image_;
    std::shared_ptr<TempFile> audio_; // removed with the picture
    bool waitingForWorker_ = false;
    std::vector<std::unique_ptr<CQORPhotoEditorPage>> pages_;
    int currentPage_ = 0;
    std::vector<BYTE> encodeOptions_;
    bool encodeOptionsLoaded_ = false;
    PictureHolder picture_;
    UndoLists history_;
    QMenu* historyMenus_[2] = {nullptr, nullptr};
    PictureHolder floatingPicture_;
    PictureHolder floatingMask_;
    PictureHolder composite_;
    bool floating_ = false;
    POINT floatingPos_{0, 0};
    RECT lastFloatingRect_{0, 0, 0, 0};
    std::string undoText_;
    std::string redoText_;
    bool editingBusy_ = false;
    bool editTabShown_ = false;
    bool progressInDialog_ = false;
    std::string openPageName_;
    int previewLevel_ = kPreviewActualSize;
    bool previewFit_ = false;
    int temporary_ = 0;
    DWORD formatCode_ = 0; // the four characters of the picture's format
    int untitledNumber_ = 0;
    int zoomIndex_ = kDefaultZoom;
    int toolKind_ = 1;
    std::unique_ptr<CDrawingTool> tool_;
    bool toolButtonHeld_ = false;
    UINT toolFlags_ = 0;
    int shownToolKind_ = -1;
    CToolOptionsBar* optionsBar_ = nullptr;
    QTimer* toolTimer_ = nullptr;
    bool toolBusy_ = false;
    COLORREF lastCanvasColour_ = 0xFFFFFF;
    ProgramOptions options_;
    ToolSettings tools_;
    bool texturedBackground_ = true;
    bool layoutSaved_ = false;
    bool settingsLoaded_ = false;
    std::string workFolder_;
    EditorCursors cursors_;
    CQXVisualStyle* style_ = nullptr;
    CLumvexToolBar* mainToolBar_ = nullptr;
    CLumvexToolBar* drawToolBar_ = nullptr;
    CLumvexToolBar* pageToolBar_ = nullptr;
    CAddFileBar* imageBrowser_ = nullptr;
    QDockWidget* navigator_ = nullptr;
    CSurveyBar* surveyBar_ = nullptr;
    QDockWidget* taskPanel_ = nullptr;
    CTaskPanel* taskPanelWidget_ = nullptr;
    std::unique_ptr<IPhotoWizardEditing> wizardEditing_;
    CFotoWizDlg* wizard_ = nullptr;
    QDockWidget* wizardPane_ = nullptr;
    CViewTabManager* viewTabs_ = nullptr;
    std::vector<FilterMenuEntry> filterEntries_;
    // The floating piece's copy the manager works on while a page is open on it.
    PictureHolder editSource_;
    // The selection the open page started inside.
    std::unique_ptr<SelectionMask> savedSelection_;
    std::unique_ptr<CEditMgr> editMgr_;
    CEditPanelDlg* editPanel_ = nullptr;
    CEditPreviewBar* previewBar_ = nullptr;
    QDockWidget* previewPane_ = nullptr;
    // The batch dialog's bar for one picture, which the library's progress moves meanwhile.
    QPointer<QProgressBar> outsideProgress_;
    bool editingViewsCreated_ = false;
    std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<int>> shownProgress_ = std::make_shared<std::atomic<int>>(0);
    bool cancellableRunning_ = false;
    bool wheelScrolls_ = false;
    int viewSubMode_ = 0;
    bool middleHeld_ = false;
    bool pressHeldBack_ = false; // a press on the view was refused and its buttons are down
    QPointer<QToolBar> rightClickedBar_;
    QPointer<QMenu> contextMenu_;
    CQORPhotoEditorThread worker_;
    CMSColorManager colorManager_;
    photoeditor::CTwainSession twain_{kPhotoEditorSettingsPath};

    static constexpr int kDefaultZoom = 17;
};
