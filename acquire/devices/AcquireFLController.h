#pragma once
// CAcquireFLController: the item list of one device in the acquire wizard (a memory card, a
// camera reached through a camera plug-in, a still-image device, a TWAIN session), with a
// check box on every thumbnail, and the device operations the wizard's pages call: file
// names, copying one item with byte progress and cancel, deleting items.
//
// The list always shows thumbnails; no drag and drop, renaming or context menu. A click on an
// item's check box flips it (on a selected item: every selected item takes the opposite of
// its state); Space does the same for the selection.
//
// Threads: the user-interface thread, except what a kind says of its thumbnail thread and
// DownloadItem, which the wizard's transfer thread calls. The check states are touched only
// on the user-interface thread.

#include "browser/filelist/FileListControllerBase.h"

#include <cstdint>
#include <string>
#include <vector>

// What a download asks of the wizard's progress page: the bar's byte position and whether
// the user has cancelled. Any thread.
class IAcquireProgress {
public:
    virtual ~IAcquireProgress() = default;
    virtual void SetBytePosition(std::uint64_t position) = 0;
    virtual bool IsCancelled() = 0;
};

// The images page the list sits on; it recomputes its wizard buttons after the checks change.
class IAcquireImagesPage {
public:
    virtual ~IAcquireImagesPage() = default;
    virtual void UpdateWizardButtons() = 0;
};

class CAcquireFLController : public CFileListControllerBase {
public:
    explicit CAcquireFLController(IBrowser* browser);
    ~CAcquireFLController() override;

    // Remembers the list window and reloads it, focusing item 0.
    void AttachList(CFileListCtrl* list);
    void SetImagesPage(IAcquireImagesPage* page) { page_ = page; }

    // ---- Check states (one per item, 1 = checked)
    int IsItemChecked(int item) const;
    void SetItemCheck(int item, int state);
    void SetAllChecks(int state);
    // One entry per item, all checked.
    void ResetChecks();
    // Every selected item (or the focused one when none is) takes the opposite of the item's
    // state.
    void ToggleSelectedChecks(int item);
    // The check box in the top right corner of the item's rectangle, one small icon big.
    static RECT GetCheckBoxRect(const RECT& item);
    void DrawItemCheckBox(int item, HDC dc, const RECT& rect);

    // ---- Device operations
    DirEntryRefCountPtr GetFirstEntry();
    // The plain file name to store the item under; "" when the device gives none.
    virtual std::string GetItemFileName(int item) = 0;
    virtual std::string GetItemSourcePath(int item) = 0;
    virtual void StartThumbnails() = 0;
    virtual void StopThumbnails() = 0;
    // Copies the item to the path (never over an existing file); the bar moves from base by
    // the item's bytes. True when the file is complete; a cancelled copy leaves no file.
    virtual bool DownloadItem(int item, const std::string& path, IAcquireProgress* progress, std::uint64_t base) = 0;
    virtual bool CanDeleteItems() = 0;
    // True when every deletion succeeded.
    virtual bool DeleteItems(const std::vector<int>& items) = 0;
    virtual bool NeedsItemDialog() { return false; }
    virtual bool ChooseItemsWithDialog(HWND owner) { return false; }
    virtual bool IsScanSession() { return false; }

    // ---- The list's behaviour
    bool OnItemClick(int item, const RECT& thumbnail, POINT point) override;
    void OnListKeyDown(UINT key, UINT flags) override;
    int GetViewMode() override { return 0; }
    bool GetFilmstripMode() override { return false; }
    SIZE GetThumbSpacing() override { return SIZE{3, 3}; }
    SIZE GetThumbCellSize() override;
    bool CanRenameItem(int) override { return false; }
    int OnRenameItem(int, const std::string&) override { return 0; }
    void ShowContextMenu(int, int) override {}
    bool BeginDrag() override { return false; }
    void OnSelectionChanged() override {}
    void OpenSelection() override {}
    void ReloadKeepSelection() override;
    int GetColumnCount() override { return 1; }
    DirEntryRefCountPtr HitTestDropTarget(const POINT*, int) override { return {}; }
    DWORD OnDragEnter(HWND, const QMimeData*, DWORD, POINT) override { return 0; }
    DWORD OnDragOver(HWND, const QMimeData*, DWORD, POINT) override { return 0; }
    bool OnDrop(HWND, const QMimeData*, DWORD, POINT) override { return false; }

    // ---- IThumbnailInterface
    bool ShowInfoLines() override { return true; }
    bool HasOverlayIcons() override { return true; }
    int GetThumbTextLineTotal() override { return 0; }
    bool ShowLabels() override { return true; }
    void DrawOverlayIcons(int item, HDC dc, const RECT& itemRect, bool selected) override;
    bool HandleOverlayClick(int, const RECT&, POINT) override { return false; }

protected:
    // The system icon of the name's file type, by the name alone; -1 when there is none.
    static int IconIndexOfName(const std::string& name);
    void UpdateWizardButtons();
    // Repaints the list window at once.
    void RedrawList();
    // Asks the list window, from any thread, to repaint one item.
    void PostRedrawItem(int item);

private:
    std::vector<int> checks_;
    IAcquireImagesPage* page_ = nullptr;
};
