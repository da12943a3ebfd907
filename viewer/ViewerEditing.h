#pragma once
// The viewer as the host of the editing library, and its quick edits: the edit history of the
// shown picture with undo and redo (their menu texts name the step), the one-click effects,
// turns, colour depths and automatic exposure applied at once to the current bitmap, the
// progress the editing library reports (a dialog or the status bar's progress pane) and the
// pictures a tool hands back. The frame owns one beside its picture area and answers the
// picture area's edit-history hooks from it; the editing mode's windows (view tabs, preview
// bar, panes) are the frame's and are reached through ViewerEditingFrame.
//
// Threads: user-interface thread only (the editing library calls back on it).

#include "editing/EditMgr.h"
#include "editing/panel/EditPreviewBar.h"
#include "editing/panel/ViewTabManager.h"
#include "editing/manager/HostAppCB.h"
#include "platform/ui/Window.h"
#include "viewer/EditHistory.h"

#include <QCursor>

#include <memory>
#include <string>

class CmdUI;
class Image;
class ProgressDialog;
class ViewerPictures;

// The commands of the quick edits, the history and the editing mode.
enum : UINT {
    ID_VIEWER_UNDO = 2311,
    ID_VIEWER_REDO = 2312,
    ID_VIEWER_DEPTH_FIRST = 2315,
    ID_VIEWER_DEPTH_GREY8 = 2317,
    ID_VIEWER_DEPTH_LAST = 2323,
    ID_VIEWER_ROTATE_LEFT = 2328,
    ID_VIEWER_ROTATE_RIGHT = 2329,
    ID_VIEWER_NEGATIVE = 2497,
    ID_VIEWER_SEPIA = 2499,
    ID_VIEWER_EDGE_DETECT = 2501,
    ID_VIEWER_CROSS_EMBOSS = 2516,
    ID_VIEWER_PENCIL_SKETCH = 2521,
    ID_VIEWER_AUTO_EXPOSURE = 2672,
    ID_VIEWER_EDIT_MODE = 2356,
    ID_VIEWER_FINISH_EDITING = 2195,
    ID_VIEWER_RESIZE = 2304,
    ID_VIEWER_ADJUST_EXPOSURE = 2305,
    ID_VIEWER_CROP = 2355,
    ID_VIEWER_TOOL_FIRST = 2358,
    ID_VIEWER_TOOL_LAST = 2370,
    ID_VIEWER_EFFECT_FIRST = 2498,
    ID_VIEWER_EFFECT_LAST = 2526,
    ID_VIEWER_CURVES = 2530,
    ID_VIEWER_EDIT_HELP = 554,
};

// The progress of an editing operation (wParam done, lParam total), and the progress callback of
// the viewer's own decodes, which sends it to the window (context) and always goes on.
enum : UINT { WM_VIEWER_EDIT_PROGRESS = WM_USER + 189 };
int DecodeProgressToWindow(void* window, int done, int total);

// Texts: the undo and redo items (strings 940, 941), the steps' names (729, 730, 768-772, 601,
// 1524), the progress dialog's (661, 62) and the colour-depth conversion's (6, 7).
inline constexpr char kUndoText[] = "復原(&N)";
inline constexpr char kRedoText[] = "重做(&E)";
inline constexpr char kUndoKeyText[] = "       Ctrl+Z";
inline constexpr char kRedoKeyText[] = "       Ctrl+Y";
inline constexpr char kRotateRightText[] = "右轉";
inline constexpr char kRotateLeftText[] = "左轉";
inline constexpr char kEdgeDetectText[] = "邊緣偵測";
inline constexpr char kSepiaText[] = "仿古";
inline constexpr char kNegativeText[] = "底片";
inline constexpr char kCrossEmbossText[] = "交叉壓紋";
inline constexpr char kPencilSketchText[] = "鉛筆濾鏡";
inline constexpr char kColourDepthText[] = "色深變化";
inline constexpr char kAutoExposureText[] = "自動曝光";
inline constexpr char kEditProgressTitle[] = "編輯模式進度";
inline constexpr char kApplyingText[] = "套用中";
inline constexpr char kDepthProgressTitle[] = "位元深度轉換";
inline constexpr char kDepthProgressText[] = "轉換位元深度...";

// The full range of the status bar's progress pane.
inline constexpr int kEditProgressRange = 10000;

// The pixel-format code of a colour-depth command (2315-2323); PF_NONE for another id.
PixelFormat DepthCommandFormat(UINT id);
// The editing library's page (name, index) that a tool command opens; false for an id that
// opens none. photoEditorInstalled: without it two artistic pages fall back to plainer ones.
bool ToolPageOfCommand(UINT id, bool photoEditorInstalled, std::string* page, int* index);

// What the editing host needs of the frame: the status bar's progress pane, the editing mode's
// windows and the mode itself. The defaults stand for a frame without them (tests).
class ViewerEditingFrame {
public:
    virtual ~ViewerEditingFrame() = default;
    virtual bool IsStatusBarVisible() const { return false; }
    // Pane 6 as a progress bar of kEditProgressRange: its value, a new value (repainted at once
    // with repaintNow), and the bar switched off and on again empty.
    virtual int GetProgressValue() const { return 0; }
    virtual void SetProgressValue(int value, bool repaintNow) {}
    virtual void ResetProgressBar() {}
    // The window that owns the progress dialog.
    virtual HWND ProgressOwner() const { return nullptr; }
    virtual CViewTabManager* GetViewTabs() const { return nullptr; }
    virtual CEditPreviewBar* GetPreviewBar() const { return nullptr; }
    virtual void ShowPreviewPane(bool show) {}
    virtual void FocusFrame() {}
    virtual void SetCursor(const QCursor& cursor) {}
    // The editing mode.
    virtual bool IsEditMode() const { return false; }
    virtual void EnterEditMode() {}
    virtual int LeaveEditMode() { return 1; }
    virtual bool HasPhotoEditor() const { return true; }
};

class ViewerEditing : public IHostAppCB {
public:
    ViewerEditing(ViewerPictures& pictures, ViewerEditingFrame* frame);
    ~ViewerEditing() override;
    ViewerEditing(const ViewerEditing&) = delete;
    ViewerEditing& operator=(const ViewerEditing&) = delete;

    EditHistory& History() { return history_; }
    const EditHistory& History() const { return history_; }
    CEditMgr& EditMgr() { return editMgr_; }
    // Empties the history (the picture is left or saved). A picture of it that the image view
    // still shows leaves the view first: deep pictures are shown from the history's pixels.
    void ClearHistory();
    // Shows dib (the history's) as the image view's picture, which the view keeps (flags of
    // ImageView::SetImage besides kSetImageOwned); the histogram follows when shown.
    void ShowEditedPicture(Dib* dib, DWORD flags);

    // Puts dib (owned from now on) into the history with its description and shows it; 1.
    int ApplyEditResult(Dib* dib, const std::string& description, int flag);
    // The quick edits and the history's steps (commands 2311, 2312).
    void QuickEffect(UINT id);
    void AutoExposure();
    void ChangeColourDepth(UINT id);
    void Rotate(bool right);
    void Undo();
    void Redo();
    // The update handlers of the undo and redo items: their texts name the step.
    void UpdateUndo(CmdUI& ui) const;
    void UpdateRedo(CmdUI& ui) const;
    // The editing library gets the current bitmap, and the saved tab the page as its file
    // holds it (the editing display set-up).
    void HandCurrentToEditor();
    // The manager and the view tabs let go of their pictures (the editing mode ends).
    void ReleaseEditorPictures();

    // Whether the editing library's tools have a page of the command to open, and opening it:
    // the editing mode is entered, applyEditOnEnd set, the tool panel shown and the page opened.
    void OpenToolPage(UINT id);
    bool GetApplyEditOnEnd() const { return applyEditOnEnd_; }
    void SetApplyEditOnEnd(bool on) { applyEditOnEnd_ = on; }
    bool IsEditOperationRunning() const { return editOperationRunning_; }
    bool IsEditTabShown() const { return editTabShown_; }
    int GetProgressMode() const { return progressInDialog_; }
    ProgressDialog* GetProgressDialog() const { return progressDialog_.get(); }
    void SetToolCursors(const QCursor& idle, const QCursor& pressed);

    // ---- IHostAppCB ----
    int ReportProgress(int done, int total) override;
    int BeginProgress(BOOL modal, const char* text) override;
    void EndProgress() override;
    void SetEditedImage(Dib* picture, Dib* mask, const char* description, BOOL keepEditing) override;
    int EndEditSession() override;
    void HostUndo() override { Undo(); }
    void HostRedo() override { Redo(); }
    int GetUndoCount() override { return history_.GetPosition(); }
    // 1 when a step can be redone, else 0.
    int GetRedoCount() override { return history_.CanRedo() ? 1 : 0; }
    const char* GetUndoDescription() override;
    const char* GetRedoDescription() override;
    void ShowPanes(BOOL show) override;
    void ShowEditTabAndFocus(const char* title) override;
    void OnFilterOpened(const char*) override {}
    void SelectEditTabPage() override;
    void SelectViewTabPage() override;
    void ShowEditTab(const char* title) override;
    void OnViewMouseUp(UINT, int, int) override {}
    void OnViewMouseDown(UINT, int, int) override {}
    const QCursor* SetToolCursor(UINT flags, int x, int y) override;
    void OnViewSetCursor(UINT, UINT) override {}
    int GetPreviewLimit() override;
    int QueryPanel(int level) override;
    void FitImage() override;

private:
    void InitCommands();
    PixelFormat CurrentFormat() const;
    bool HasCurrentBitmap() const;
    bool QuickEditAllowed() const;
    // The shown picture after an undo or redo: dib, or the unedited picture for null.
    void ShowStep(Dib* dib, const std::string& description);
    void ShowUnedited();
    void AfterStep();
    void RemoveEditTab();
    // The page as its file holds it, for the saved tab.
    Dib* SavedPicture();

    ViewerPictures& pictures_;
    ViewerEditingFrame noFrame_;
    ViewerEditingFrame* frame_;
    EditHistory history_;
    CEditMgr editMgr_;
    Dib* sharedDib_ = nullptr;
    // The saved tab's record of the page's bitmap, while edits keep the current one apart.
    Dib* savedSharedDib_ = nullptr;
    // The last picture made for the image view from the history (the view owns it).
    Image* shownEdit_ = nullptr;
    std::unique_ptr<ProgressDialog> progressDialog_;
    int progressInDialog_ = 0;
    bool editOperationRunning_ = false;
    bool editTabShown_ = false;
    bool applyEditOnEnd_ = false;
    QCursor idleCursor_;
    QCursor pressedCursor_;
    QCursor previousCursor_;
    std::string undoDescription_;
    std::string redoDescription_;
};
