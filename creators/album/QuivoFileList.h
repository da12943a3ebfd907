#pragma once
// CQuivoFileList: the thumbnail list in which the user collects and orders the pictures of a
// show (the album and PDF picture pages, the screen-saver picture dialog). In ordering mode new
// entries are appended, pictures dropped from outside are inserted where the mark stands (as
// links) and a drag inside the list moves the selected pictures there; in plain mode the list
// is replaced as a whole and takes no drop.
//
// Tells its owner of every selection change with message 1074 (WM_USER + 50, no parameters).
//
// Threads: user-interface thread; the base's fetch thread reads the entries under its lock.

#include "browser/filelist/HostedFileList.h"
#include "creators/album/AlbumProject.h"

#include <functional>
#include <string>
#include <vector>

class CQuivoFileList : public CHostedFileList {
public:
    static constexpr UINT kSelectionChangedMessage = 0x0400 + 50;

    // The list window gets the control identifier (100 on all users) and the rectangle.
    CQuivoFileList(IBrowser* browser, QWidget* owner, const QRect& rect, bool ordering, int controlId = 100);

    bool IsOrdering() const { return ordering_; }
    // Ordering mode appends the entries; plain mode replaces the list by them.
    void SetQuivoEntries(const CDirRefTable& entries);
    // The entries of the paths that the list does not hold yet, each once, that `accept` takes;
    // *refused is set when any path is not taken (no entry, or `accept` said no).
    CDirRefTable EntriesToAdd(CDataManagerContext* context, const std::vector<std::string>& paths,
                              const std::function<bool(const DirEntryRefCountPtr&)>& accept, bool* refused);
    // Moves the selected items as one block before the item that precedes the first of them
    // (up) or after the item that follows the last of them (down).
    void MoveSelectionStep(bool up);
    // Moves the selected items as one block to the insertion index, counted before the move.
    void MoveSelectionTo(int insertion);
    int DropIndex() const { return dropIndex_; }

    // ---- A show's table of pictures (what a wizard keeps beside the list)
    // The table's pictures, in its order, taken as SetQuivoEntries takes them; an empty table
    // leaves the list as it is.
    void TakeFiles(const CorvantineFileTable& files);
    // Puts the table in the list's order (SyncCorvantineFiles): a picture new to the table gets
    // the file makeFile gives.
    void SyncFiles(CorvantineFileTable& files,
                   const std::function<CCorvantineFile*(const DirEntryRefCountPtr&)>& makeFile);

    // ---- The controller's operations
    void OnDragLeave(HWND window) override;
    DWORD OnDragOver(HWND window, const QMimeData* data, DWORD keys, POINT point) override;
    bool OnDrop(HWND window, const QMimeData* data, DWORD effect, POINT point) override;
    int OnDropEx(HWND window, const QMimeData* data, DWORD defaultEffect, DWORD allowedEffects, POINT point) override;
    int OnRenameItem(int item, const std::string& newName) override { return 0; }
    void OnSelectionChanged() override;
    void OpenSelection() override;
    bool BeginDrag() override;
    int GetViewMode() override { return 0; }

private:
    bool ReadDroppedPictures(const QMimeData* data, CDirRefTable& entries);
    int FindDropIndex(POINT point);

    QWidget* owner_;
    bool ordering_;
    int dropIndex_ = -1;
    int markIndex_ = -1;
    bool internalDrag_ = false;
    bool dragging_ = false;
};
