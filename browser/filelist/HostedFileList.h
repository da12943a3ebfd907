#pragma once
// CHostedFileList: a file list that is a widget of its own, placed in a dialog, a page or a
// bar, and at the same time the controller of the one list control it holds. It keeps the
// control filling the widget, runs the list's own drags from it, and on destruction stops
// the fetch thread before anything the thread calls goes. Such a list shows small thumbnails
// whatever the user's thumbnail width (the small base in the user's aspect; 80 by 60 without
// options), draws no overlay icons, renames nothing and has no folders to drop on.
//
// The derived list makes the control from its own constructor (CreateControl), once its
// overrides are in place: the control asks the controller for its metrics as it is made.
//
// Threads: user-interface thread; the base's fetch thread reads the entries under its lock.

#include "browser/filelist/FileListControllerBase.h"

#include <QWidget>

#include <functional>
#include <vector>

class FileListControl;

// Enables the window's remove button for a selection in the list, and its buttons that move the
// selection towards the start and the end where it can move that way; all three are off without
// a list.
void EnableSelectionButtons(CFileListControllerBase* list, QWidget* window, int removeId, int towardsStartId,
                            int towardsEndId);

class CHostedFileList : public QWidget, public CFileListControllerBase {
public:
    CHostedFileList(IBrowser* browser, QWidget* parent);
    ~CHostedFileList() override;

    // ---- The controller's operations
    DirEntryRefCountPtr HitTestDropTarget(const POINT* point, int effect) override { return {}; }
    bool CanRenameItem(int item) override { return false; }
    SIZE GetThumbCellSize() override;

    // ---- IThumbnailInterface
    void DrawOverlayIcons(int item, HDC dc, const RECT& itemRect, bool selected) override {}
    bool HandleOverlayClick(int item, const RECT& itemRect, POINT point) override { return false; }
    // The base's look-up first, then the entry's own thumbnail.
    SharedDib* GetItemThumbnailState(int item, int flag) override;

protected:
    // Makes the list control with the identifier, sized to the widget; false when it could not
    // be made (the list then has no control).
    bool CreateControl(UINT controlId);
    FileListControl* Control() const { return control_; }
    // The entries of the files the data hold; false when they hold none, or when one has no
    // entry or is one that `accept` refuses (a drop is taken whole or not at all).
    bool ReadDroppedEntries(const QMimeData* data, CDirRefTable& entries,
                            const std::function<bool(const DirEntryRefCountPtr&)>& accept);

    // The indices of the selected items, lowest first.
    std::vector<int> SelectedItems();
    // Moves the selected items as one block to the insertion index, counted in the list before
    // the move (where the insertion mark stands: the block lands before the item that followed
    // it); the rest as PlaceSelection.
    void MoveSelectionBefore(int insertion, bool unmovedFocusStays);
    // Takes the selected items out and puts them back as one block at start, counted among the
    // items left; reloads the list with the block selected. The focus, the selection mark and
    // the selection go to the focused item's new index when it moved with the block, else to
    // its old index (unmovedFocusStays) or to the block's first item.
    void PlaceSelection(const std::vector<int>& selected, int start, bool unmovedFocusStays);

    void resizeEvent(QResizeEvent* event) override;
    // The platform's drag loop over the data from the control: the effect performed.
    virtual DWORD RunDragLoop(QMimeData* data, DWORD allowedEffects);

private:
    FileListControl* control_ = nullptr;
};
