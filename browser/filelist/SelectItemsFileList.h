#pragma once
// CSelectItemsFileList: the two lists of the select-items dialogs. Mode 0 holds the available
// items: each browse replaces them, filtered by the caller's request, and nothing can be
// dropped on it. Mode 1 holds the chosen items: entries are appended (plain pictures only,
// duplicates kept), the user reorders them by dragging or with the move operations, and
// pictures dropped from other windows are inserted where the mark stands, as links.
//
// SelectItemsRequest and SelectItemsFilter are the records the creators and the plug-in call
// fill to run the dialog.
//
// Threads: user-interface thread; the base's fetch thread reads the entries under its lock.

#include "browser/filelist/FileListControllerBase.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

class FileListControl;

// Which items the available list leaves out (the flags are tested in the order below).
enum : std::int32_t {
    SIF_NO_VOLUME_ROOTS = 0x02,
    SIF_NO_CONTAINERS = 0x04,
    SIF_NO_FILES = 0x08,
    SIF_PICTURES_ONLY = 0x10,
    SIF_ENCODABLE_ONLY = 0x20,
    SIF_WRITABLE_ONLY = 0x40,
    SIF_BMP_JPG_ONLY = 0x100,  // only with a non-zero extension-list word
};

struct SelectItemsFilter {
    std::int32_t size = sizeof(SelectItemsFilter);
    std::int32_t flags = 0;
    std::int32_t extensionList = 0;
};

struct SelectItemsRequest {
    std::uint32_t size = 296;  // the filter is used only when non-zero
    HWND parent = nullptr;
    SelectItemsFilter* filter = nullptr;
    // Zero-terminated paths one after another, closed by one more zero byte.
    const char* initialPaths = nullptr;
    std::size_t initialPathsSize = 0;
    const char* title = nullptr;
    // Written on OK in the same form; the caller frees it with free().
    char* result = nullptr;
    std::size_t resultSize = 0;
};

class CSelectItemsFileList : public QWidget, public CFileListControllerBase {
public:
    // mode 0: the available items (with the request's filter); 1: the chosen items.
    CSelectItemsFileList(SelectItemsRequest* request, IBrowser* owner, QWidget* parent, int mode);
    ~CSelectItemsFileList() override;

    // Whether an extension has an image-encoder plug-in (the 0x20 filter); none by default.
    void SetEncoderTest(std::function<bool(const std::string& extension)> test) { encoder_ = std::move(test); }

    // Filters the table, then mode 1 appends and mode 0 replaces; reloads keeping the focus.
    void SetEntriesFiltered(const CDirRefTable& entries);
    void FilterEntries(const CDirRefTable& source, CDirRefTable& destination);
    // Moves the selected items as one block to the index, counted before the move.
    void MoveSelectionTo(int target);
    // The move buttons: one place towards the start or the end, from the first selected item.
    void MoveSelection(bool towardsStart);
    DirEntryRefCountPtr GetFocusedItemEntry();
    bool HasSelection();
    bool IsFirstItemSelected();
    bool IsLastItemSelected();
    void RedrawItem(int item);
    int Mode() const { return mode_; }
    int InsertionIndex() const { return insertion_; }

    // ---- The controller's operations
    void OnDragLeave(HWND window) override;
    DWORD OnDragOver(HWND window, const QMimeData* data, DWORD keys, POINT point) override;
    bool OnDrop(HWND window, const QMimeData* data, DWORD effect, POINT point) override;
    int OnDropEx(HWND window, const QMimeData* data, DWORD defaultEffect, DWORD allowedEffects, POINT point) override;
    DirEntryRefCountPtr HitTestDropTarget(const POINT* point, int effect) override { return {}; }
    bool CanRenameItem(int item) override { return false; }
    void OpenSelection() override;
    bool BeginDrag() override;
    SIZE GetThumbSpacing() override { return SIZE{5, 5}; }
    SIZE GetThumbCellSize() override;

    // ---- IThumbnailInterface
    void DrawOverlayIcons(int item, HDC dc, const RECT& itemRect, bool selected) override {}
    bool HandleOverlayClick(int item, const RECT& itemRect, POINT point) override { return false; }
    // The base's look-up first, then the entry's own thumbnail.
    SharedDib* GetItemThumbnailState(int item, int flag) override;

    // Answers the browse of a folder the user opens in the list (a double-click on one).
    std::function<void(const DirEntryRefCountPtr& folder)> onOpenFolder;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The platform's drag loop over the data: the effect performed.
    virtual DWORD RunDragLoop(QMimeData* data, DWORD allowedEffects);

private:
    bool Keeps(const DirEntryRefCountPtr& entry);
    bool ReadDroppedPictures(const QMimeData* data, CDirRefTable& entries);
    void TrackInsertMark(int x, int y);

    SelectItemsRequest* request_;
    int mode_;
    int insertion_ = -1;
    int marked_ = -1;
    bool ownDrag_ = false;
    FileListControl* control_ = nullptr;
    std::function<bool(const std::string&)> encoder_;
};
