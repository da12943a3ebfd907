#pragma once
// IHostAppCB: what the editing library asks of the window that hosts it (the viewer, the photo
// editor's image window): progress, the edited pictures with their history, the panes and tabs
// around the edit view, mouse input the edit view passes on and the preview bar's zoom. The
// library keeps the pointer given to the manager's Attach; a host accepts every call at any
// time until the manager is destroyed, also while a render runs (the progress function
// dispatches messages). Only ReportProgress's answer is checked. The operations keep their
// order.
//
// Threads: the host's user-interface thread.

#include "platform/base/Types.h"

class QCursor;
struct Dib;

class IHostAppCB {
public:
    virtual ~IHostAppCB() = default;
    // 0 when the user cancelled (the render stops), non-zero to go on.
    virtual int ReportProgress(int done, int total) = 0;
    // A progress display until EndProgress; modal for the final render of an apply.
    virtual int BeginProgress(BOOL modal, const char* text) = 0;
    virtual void EndProgress() = 0;
    // The host takes picture into its history with the description and keeps owning it; mask
    // may be null. Without keepEditing it may leave the edit tab.
    virtual void SetEditedImage(Dib* picture, Dib* mask, const char* description, BOOL keepEditing) = 0;
    // The host leaves the filter; the manager's CloseCurrentFilter answers the result.
    virtual int EndEditSession() = 0;
    virtual void HostUndo() = 0;
    virtual void HostRedo() = 0;
    // Above 0 enables Undo / Redo.
    virtual int GetUndoCount() = 0;
    virtual int GetRedoCount() = 0;
    virtual const char* GetUndoDescription() = 0;
    virtual const char* GetRedoDescription() = 0;
    // The preview bar's pane.
    virtual void ShowPanes(BOOL show) = 0;
    virtual void ShowEditTabAndFocus(const char* title) = 0;
    // Before a category's sheet becomes current.
    virtual void OnFilterOpened(const char* category) = 0;
    virtual void SelectEditTabPage() = 0;
    virtual void SelectViewTabPage() = 0;
    virtual void ShowEditTab(const char* title) = 0;
    // Mouse input the edit view passes on (flags: MK_LBUTTON 1, MK_RBUTTON 2; client coordinates).
    virtual void OnViewMouseUp(UINT flags, int x, int y) = 0;
    virtual void OnViewMouseDown(UINT flags, int x, int y) = 0;
    // A mouse move with no tool installed; the host may set the cursor. The viewer answers the
    // cursor it replaced, or null.
    virtual const QCursor* SetToolCursor(UINT flags, int x, int y) = 0;
    virtual void OnViewSetCursor(UINT hitTest, UINT message) = 0;
    // The preview bar's zoom step (0..34) or kPreviewFit.
    virtual int GetPreviewLimit() = 0;
    // The preview bar takes the level: kPreviewFit, or a step clamped to 0..34.
    virtual int QueryPanel(int level) = 0;
    virtual void FitImage() = 0;
};

// The preview's scale that stands for fitting it to its pane, and the actual-size step.
enum : int { kPreviewFit = 999999, kPreviewActualSize = 17, kPreviewLastStep = 34 };
