#pragma once
// IHostAppCB: what the editing library asks of the window that hosts it (the viewer, the photo
// editor's image window): progress, the edited pictures with their history, the edit tab and
// the preview. Every operation is pure; the slots keep their order, and the few the viewer
// does not use keep their arguments.
//
// Threads: the host's user-interface thread.

class QCursor;
struct Dib;

class IHostAppCB {
public:
    virtual ~IHostAppCB() = default;
    // 1 goes on, 0 when the user cancelled.
    virtual int ReportProgress(int done, int total) = 0;
    // mode 1: a progress dialog, 0: the status bar. Answers whether navigation is locked.
    virtual int BeginProgress(int mode, const char* text) = 0;
    virtual void EndProgress() = 0;
    // The host takes dib (and keeps it in its history) with its description.
    virtual void SetEditedImage(Dib* dib, int unused, const char* description, int keepEditTab) = 0;
    virtual void EndEditSession() = 0;
    virtual void HostUndo() = 0;
    virtual void HostRedo() = 0;
    virtual int GetUndoCount() = 0;
    virtual int CanRedo() = 0;
    virtual const char* GetUndoDescription() = 0;
    virtual const char* GetRedoDescription() = 0;
    virtual void ShowPreviewPane(int show) = 0;
    virtual void ShowEditTabAndFocus(const char* title) = 0;
    virtual void Reserved13(int) = 0;
    virtual void SelectEditTabPage() = 0;
    virtual void SelectViewTabPage() = 0;
    virtual void ShowEditTab(const char* title) = 0;
    virtual void Reserved17(int, int, int) = 0;
    virtual void Reserved18(int, int, int) = 0;
    // The previous cursor when one was set, else null.
    virtual const QCursor* SetToolCursor() = 0;
    virtual void Reserved20(int, int) = 0;
    virtual int GetPreviewZoom() = 0;
    virtual int SetPreviewZoom(int step) = 0;
    virtual void FitImage() = 0;
};

// The preview's scale that stands for fitting it to its pane, and the actual-size step.
enum : int { kPreviewFit = 999999, kPreviewActualSize = 17, kPreviewLastStep = 34 };
