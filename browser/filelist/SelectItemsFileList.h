#pragma once
// CSelectItemsFileList: the two lists of the select-items dialogs. Mode 0 holds the available
// items: each browse replaces them, filtered by the caller's request, and nothing can be
// dropped on it. Mode 1 holds the chosen items: entries are appended (plain pictures only,
// duplicates kept), the user reorders them by dragging or with the move operations, and
// pictures dropped from other windows are inserted where the mark stands, as links.
//
// The available list's filter is the caller's request (CxChooseRequest, the record the
// plug-ins' choose-items call and the creators fill) as the dialog applies it.
//
// Threads: user-interface thread; the base's fetch thread reads the entries under its lock.

#include "browser/filelist/HostedFileList.h"
#include "plugins/interface/LumvexPlugIn.h"

#include <functional>
#include <string>

class CSelectItemsFileList : public CHostedFileList {
public:
    // mode 0: the available items (with the request's filter); 1: the chosen items.
    CSelectItemsFileList(const CxChooseRequest* request, IBrowser* owner, QWidget* parent, int mode);

    // The request's filter test of one entry; used while the request asks for its filter.
    void SetRequestFilter(std::function<bool(CDirEntry& entry)> passes) { passes_ = std::move(passes); }

    // Filters the table, then mode 1 appends and mode 0 replaces; reloads keeping the focus.
    void SetEntriesFiltered(const CDirRefTable& entries);
    void FilterEntries(const CDirRefTable& source, CDirRefTable& destination);
    // Moves the selected items as one block to the index, counted before the move: the block
    // lands where the insertion mark stood, before the item that followed it.
    void MoveSelectionTo(int target);
    // The move buttons: one place towards the start or the end, from the first selected item.
    void MoveSelection(bool towardsStart);
    DirEntryRefCountPtr GetFocusedItemEntry();
    bool HasSelection();
    void RedrawItem(int item);
    int Mode() const { return mode_; }
    int InsertionIndex() const { return insertion_; }

    // ---- The controller's operations
    void OnDragLeave(HWND window) override;
    DWORD OnDragOver(HWND window, const QMimeData* data, DWORD keys, POINT point) override;
    bool OnDrop(HWND window, const QMimeData* data, DWORD effect, POINT point) override;
    int OnDropEx(HWND window, const QMimeData* data, DWORD defaultEffect, DWORD allowedEffects, POINT point) override;
    void OpenSelection() override;
    bool BeginDrag() override;
    SIZE GetThumbSpacing() override { return SIZE{5, 5}; }

    // Answers the browse of a folder the user opens in the list (a double-click on one).
    std::function<void(const DirEntryRefCountPtr& folder)> onOpenFolder;

private:
    bool Keeps(const DirEntryRefCountPtr& entry);
    bool ReadDroppedPictures(const QMimeData* data, CDirRefTable& entries);
    void TrackInsertMark(int x, int y);

    const CxChooseRequest* request_;
    int mode_;
    int insertion_ = -1;
    int marked_ = -1;
    bool ownDrag_ = false;
    std::function<bool(CDirEntry&)> passes_;
};
