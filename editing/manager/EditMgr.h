#pragma once
// The editing manager's operations beyond IFilterCB: what the host, the edit view, the preview
// bar, the filter panel and the category choosers call on the one manager a host embeds. The
// manager (CEditMgr) implements IEditMgr; the windows are written against these interfaces so
// that they can be driven by a stand-in.
//
// Operations answer BOOL (non-zero = success), a count or a pointer (null = none); no exception
// leaves them. Threads: the user-interface thread only.

#include "editing/manager/FilterInterfaces.h"
#include "editing/manager/HostAppCB.h"

#include <string>

class CEditDIBView;
class CEditPanelDlg;
class CEditPreviewBar;

// What the edit view asks besides IFilterCB: new previews after a view scrolled or changed size.
class IEditViewManager : public IFilterCB {
public:
    virtual void RefreshPreview(BOOL editView, BOOL previewBar, BOOL repaint, BOOL force) = 0;
    // RefreshPreview(editView, previewBar, TRUE, FALSE).
    virtual void RefreshPreviewIfIdle(BOOL editView, BOOL previewBar) = 0;
};

class IEditMgr : public IEditViewManager {
public:
    // The windows the manager drives and the host; hostKind 0 the viewer, 1 the photo editor.
    virtual BOOL Attach(CEditDIBView* editView, CEditPanelDlg* panel, CEditPreviewBar* previewBar, IHostAppCB* host,
                        int hostKind) = 0;
    // The picture to edit (owned by the host), with an optional mask.
    virtual void SetImage(Dib* picture, Dib* mask, BOOL maskIsLayer) = 0;
    // Whether the host handed a second picture (a mask or a companion layer) with it.
    virtual BOOL HasMask() { return FALSE; }
    virtual void SetHelpFilePath(const std::string& path) = 0;
    virtual std::string GetHelpFilePath() = 0;
    // The host's pane that holds the edit panel; the panel's dialogs write their title into its
    // caption. Null until the host sets it.
    virtual void SetPanelPane(QWidget* pane) = 0;
    virtual QWidget* GetPanelPane() = 0;

    // The host's history.
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    virtual int GetUndoCount() = 0;
    virtual int GetRedoCount() = 0;
    virtual std::string GetUndoDescription() = 0;
    virtual std::string GetRedoDescription() = 0;

    // The preview bar's zoom level through the host: kPreviewFit or a level 0..34.
    virtual int GetPreviewLimit() = 0;
    virtual int QueryPanel(int level) = 0;

    // Whether the category's sheet has a page for pictures of that pixel-format code.
    virtual BOOL CategorySupportsPixelFormat(const char* category, int code) = 0;
    virtual BOOL IsPreviewBarAvailable() = 0;
    // The filter panel's preview-bar check box, set without running its handling.
    virtual void SetPreviewBarCheck(BOOL checked) = 0;
    virtual void OnPreviewBarToggle(BOOL on) = 0;
    // Applies from a timer once no render runs; without keepOpen the sheet then closes.
    virtual void DeferredApply(BOOL keepOpen) = 0;
    // Closes the sheet without applying; the host's EndEditSession answer.
    virtual int CloseCurrentFilter() = 0;
    virtual void ResetViews() = 0;
    virtual void ComputePreview(CEditDIBView* view, BOOL clip) = 0;
    virtual void BeginOverlay() = 0;
    virtual void EndOverlay() = 0;
    // The filter panel's timers (1 preview, 2 and 3 apply, 4 deferred close).
    virtual void OnTimer(int id) = 0;
};
