#pragma once
// CMyDropTargetHandler: the drop handling that the file lists, the image basket and the
// folder and category trees share. For the entry under the mouse it works out which drop
// effects are possible and which one applies, scrolls the window while the mouse is near its
// edge, offers the drop menu (408) of a right-button drag, and performs the drop: a copy,
// move or link into a folder, or a program started once for each dropped file.
//
// Effects are the bits copy 1, move 2, link 4 (Qt::DropAction has the same values); key
// states the bits left button 1, right button 2, Shift 4, Ctrl 8, Alt 0x20. "The same root"
// is the same mount. Paths are compared exactly, and one path lies below another only when
// the other is followed by '/'.
//
// A drop reports the effect it performed: a failed operation reports none, so that a source
// that deletes moved originals keeps them.
//
// Threads: user-interface thread only (Qt's drag loop and timers).

#include "model/DirEntry.h"
#include "model/EntryClipboard.h"
#include "platform/base/Types.h"
#include "platform/ui/KeyState.h"
#include "platform/ui/Window.h"

#include <QObject>
#include <QPixmap>
#include <QPoint>

#include <string>
#include <vector>

class CDataManagerContext;
class QEvent;
class QMenu;
class QMimeData;
class QTimer;
struct FileOperationRequest;

// The drop menu and its commands.
enum : UINT {
    IDR_DROP_MENU = 408,
    ID_DROP_SEND_TO = 2125,
    ID_DROP_VIEW = 2126,
    ID_DROP_MOVE_HERE = 2127,
    ID_DROP_COPY_HERE = 2128,
    ID_DROP_LINK_HERE = 2129,
    ID_DROP_CANCEL = 2130,
};

// Whether the path names a program a drop can hand files to: an executable regular file, or
// a desktop application entry (".desktop", Type=Application, with an Exec line).
bool IsDropProgram(const std::string& path);
// The argument vector that starts the program for one file: the executable with the path, or
// the application entry's Exec line with its file field code standing for the path (the
// path appended when it has none). Empty when the entry cannot be read.
std::vector<std::string> DropProgramArguments(const std::string& program, const std::string& path);

class CMyDropTargetHandler {
public:
    explicit CMyDropTargetHandler(CDataManagerContext* context);
    virtual ~CMyDropTargetHandler();
    CMyDropTargetHandler(const CMyDropTargetHandler&) = delete;
    CMyDropTargetHandler& operator=(const CMyDropTargetHandler&) = delete;

    virtual DWORD OnDragEnter(HWND window, const QMimeData* data, DWORD keys, POINT point);
    virtual void OnDragLeave(HWND window);
    virtual DWORD OnDragOver(HWND window, const QMimeData* data, DWORD keys, POINT point);
    virtual DWORD OnDragScroll(HWND window, DWORD keys, POINT point);
    // True when the effect was performed (also for effect 0, which does nothing).
    virtual bool OnDrop(HWND window, const QMimeData* data, DWORD effect, POINT point);
    // A right-button drag offers the drop menu; the answer is the effect performed. -1 when
    // the drop is not handled here (the caller then drops with the drag-over effect).
    virtual int OnDropEx(HWND window, const QMimeData* data, DWORD defaultEffect, DWORD allowedEffects, POINT point);
    virtual DWORD GetAllowedEffects(const DirEntryRefCountPtr& target, DWORD wanted);
    virtual DWORD ChooseDropEffect(const DirEntryRefCountPtr& target, DWORD allowed, DWORD keys);
    // The entry a drop at the point would reach, showing the drop highlight: effect -1 only
    // answers, 0 removes the highlight, any other highlights the entry's item. Without a
    // point: removes the highlight and answers an empty handle.
    virtual DirEntryRefCountPtr HitTestDropTarget(const POINT* point, int effect) = 0;

    // The auto-scroll timer's step (the timer calls it).
    void OnAutoScrollTimer();
    // The entries of the last successful drop into a folder; the derived list reads and
    // empties them.
    CDirRefTable& CreatedEntries() { return createdEntries_; }
    CDirRefTable& DroppedEntries() { return droppedEntries_; }
    CDirRefTable& SourceEntries() { return sourceEntries_; }
    const DropDataReader& GetReader() const { return reader_; }

protected:
    // The window's edges and the scroll steps. The defaults use the window's widget, the
    // cursor and its scroll bars; a one-shot timer drives the steps.
    virtual void StartScrollTimer(UINT milliseconds);
    virtual void KillScrollTimer();
    // The cursor in the scroll window's client coordinates and the window's client size.
    virtual bool GetScrollCursor(HWND window, POINT* cursor, SIZE* client);
    virtual void ScrollLine(HWND window, bool horizontal, bool forward);
    // Shows the drop menu at the screen point and answers the chosen command (0 for none).
    virtual UINT TrackDropMenu(QMenu& menu, UINT defaultCommand, HWND owner, POINT point);
    // Runs a copy, move or link; the operation's result (0 when done).
    virtual int RunFileOperation(FileOperationRequest& request);
    // Starts the program with the arguments, in the folder; false when it cannot start.
    virtual bool StartProgram(const std::vector<std::string>& arguments, const std::string& folder);
    // The message box of a failed operation (string 973 with the target folder's path).
    virtual void ReportDropFailure(HWND window, const std::string& targetPath);

    CDataManagerContext* context_;

private:
    bool DropIntoFolder(HWND window, const DirEntryRefCountPtr& target, RefCountPtr<CVirtualFolder>& folder,
                        DWORD effect);
    bool DropOnProgram(const DirEntryRefCountPtr& target);

    DropDataReader reader_;
    bool scrollTimerPending_ = false;
    bool rightButtonDrag_ = false;
    HWND scrollWindow_ = nullptr;
    DirEntryRefCountPtr lastTarget_;
    DWORD allowedEffects_ = 0;
    CDirRefTable createdEntries_;
    CDirRefTable droppedEntries_;
    CDirRefTable sourceEntries_;
    QTimer* scrollTimer_ = nullptr;
};

// Answers of a drag source.
enum : HRESULT {
    DRAGDROP_S_DROP = 0x00040100,
    DRAGDROP_S_CANCEL = 0x00040101,
    DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102,
};

// The drag source of a drag that starts in one of the panes: it decides whether the drag goes
// on, ends in a drop (marking the data as no longer inside the desktop's drag loop) or is
// cancelled, and which cursors show. The data is not owned by the source. Counted plainly: one
// thread uses it.
class CDropSource {
public:
    explicit CDropSource(QMimeData* data) : data_(data) {}
    CDropSource(const CDropSource&) = delete;
    CDropSource& operator=(const CDropSource&) = delete;

    ULONG AddRef() { return ULONG(++count_); }
    // Deletes the source at 0.
    ULONG Release();
    // Escape cancels; a button still down goes on (S_OK); otherwise the drop, after the data
    // gets the "InShellDragLoop" format holding a 32-bit 0.
    HRESULT QueryContinueDrag(bool escapePressed, DWORD keys);
    // S_OK (the source's own cursors) when the effect holds both copy and move.
    HRESULT GiveFeedback(DWORD effect);
    // Runs the drag of the data from the widget with the allowed effects and answers the
    // effect performed (0 when cancelled or refused).
    DWORD DoDragDrop(QWidget* source, DWORD allowedEffects);
    // The picture that follows the cursor during the drag, with the cursor's place in it.
    void SetDragImage(const QPixmap& image, const QPoint& hotSpot)
    {
        image_ = image;
        hotSpot_ = hotSpot;
    }

private:
    ~CDropSource() = default;

    int count_ = 1;
    QMimeData* data_;
    QPixmap image_;
    QPoint hotSpot_;
};

// A new source with count 1 over the data.
CDropSource* CreateDropSource(QMimeData* data);
// The drag loop from the widget over the data, through a source of its own: the effect
// performed, none without a widget.
DWORD RunDragFrom(QWidget* widget, QMimeData* data, DWORD allowedEffects);

// Hands the Qt drag events of a window to a drop-target handler: enter, move (with the
// auto-scroll step), leave and drop, with the drop actions as the effect bits and the
// buttons and modifiers as the key state. The handler is not owned; the target goes with the
// window.
class CMyDropTarget : public QObject {
public:
    // Makes the window accept drops and hands its drag events (those of its viewport, for a
    // scroll area) to the handler.
    static CMyDropTarget* RegisterFor(QWidget* window, CMyDropTargetHandler* handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CMyDropTarget(QWidget* window, CMyDropTargetHandler* handler);

    QWidget* window_;
    CMyDropTargetHandler* handler_;
    HWND handle_; // made before the filter is installed: making it adds a child to the window
    DWORD lastEffect_ = 0;
};
