#pragma once
// CFileListController: the browser window's file list. It keeps the list in step with the
// browser's notifications (browse results arriving batch by batch, insertions, removals,
// refreshes, option changes), opens the selection (in the browser's viewer, by browsing into a
// folder, or with the desktop's program), reorders a folder with its own order by dragging,
// handles drops into folders, and draws the overlay icons of thumbnails and acts on clicks on
// them. The browser window creates it, attaches it to its observable and hosts its list.
//
// What belongs to the window goes through the browser's IBrowser: the view filter's results
// (source 4 of GetEntries), the single browsed folder, the folder watch, the viewer.
//
// Threads: user-interface thread only; the fetch thread of the base reads the entries under
// the base's entries lock.

#include "browser/filelist/FileListControllerBase.h"
#include "core/Observer.h"
#include "core/SelectionProperties.h"
#include "platform/resources/Resources.h"

#include <QMimeData>
#include <QPointer>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class FileListControl;
class QWidget;

// The overlay kinds of the thumbnail options (option bits) and the records they are drawn at.
enum : int {
    OVERLAY_METADATA = 0,
    OVERLAY_CATEGORIES = 1,
    OVERLAY_AUDIO = 2,
    OVERLAY_RATINGS = 3,
    OVERLAY_ICON = 4,
    OVERLAY_OFFLINE = 5,
    OVERLAY_EXCLUDED = 6,
};

// The icon resources of the overlay pictures (16 x 16 with alpha), in bitmap order.
enum : UINT {
    IDI_OVERLAY_NO_RATING = 2114,
    IDI_OVERLAY_RATING1 = 2115,
    IDI_OVERLAY_METADATA = 2134,
    IDI_OVERLAY_CATEGORIES = 2133,
    IDI_OVERLAY_AUDIO = 2132,
    IDI_OVERLAY_AUDIO_PLAYING = 2192,
    IDI_OVERLAY_OFFLINE = 4,
    IDI_OVERLAY_EXCLUDED = 2427,
};

// Registers the bundled overlay pictures with the file list's module (once); the module.
HINSTANCE OverlayIconModule();

// The insertion index of a drag reorder at a point, from the list's hit tests: the item under
// the point (the next one past its middle), else the item half a spacing to the right, else the
// item half a spacing up, else the end of the list.
int InsertionIndexAt(CFileListCtrl& list, POINT point);

// The order of the items after the selected ones (ascending) move to the insertion index p:
// the removed items below p move p down, and the moved ones keep their order.
std::vector<int> ReorderedItems(int count, const std::vector<int>& selected, int p);

class CFileListController : public Observer, public CFileListControllerBase {
public:
    struct OverlayRecord {
        int kind = 0;
        RECT rect{0, 0, 0, 0};
    };

    explicit CFileListController(IBrowser* browser);
    ~CFileListController() override;

    // Creates the list as a child of the parent (the frame's file-list area), applies the
    // view mode, loads the overlay pictures and fills the list.
    virtual bool CreateViews(QWidget* parent);
    FileListControl* GetListControl() const;

    // ---- The browser's notifications
    bool Update(Observable* observable, void* hint) override;
    int OnNotify(Observable* observable, void* hint);
    bool IsBatchPending() const { return batch_ != 0; }

    // ---- Commands of the browser
    void DeleteSelection();
    bool BeginRename();
    // A new folder in the single folder the browser shows, its name then edited in place.
    void NewFolder();
    // The clipboard's files pasted into the folder, else its picture saved there as a new file.
    void Paste(const DirEntryRefCountPtr& target);
    // The clipboard's picture saved in the folder as a new file, as the user names it in the
    // save dialog; false when there is none or the user cancels.
    bool PastePicture(const DirEntryRefCountPtr& target);
    void SetViewMode(int mode);
    void UpdateSelectionProperties();
    CSelectionProperties* GetSelectionProperties() { return &selection_; }
    std::uint64_t GetTotalSize() const { return totalSize_; }
    // The frame's total-size worker counts the listed entries' bytes off this thread (asking each
    // entry its size costs a file-system look-up) and hands the count over here.
    void SetTotalSize(std::uint64_t bytes) { totalSize_ = bytes; }
    std::uint64_t GetSelectionSize() const { return selectionSize_; }
    void ComputeTotalSize();
    void ComputeSelectionSize(const CDirRefTable& entries);
    void OpenWithShell();
    void OpenSelectionInBrowser();
    void RedrawEntries(const CDirRefTable& entries);
    void InvalidateList();
    void ClearCutMarks();
    void ReloadFromViewFilter();
    void OptionsUpdated(DWORD flags);
    void LayoutOverlayRects();
    const std::array<OverlayRecord, 7>& GetOverlayRecords() const { return overlays_; }

    // ---- The list's operations
    void OnDragLeave(HWND window) override;
    DWORD OnDragOver(HWND window, const QMimeData* data, DWORD keys, POINT point) override;
    bool OnDrop(HWND window, const QMimeData* data, DWORD effect, POINT point) override;
    int OnDropEx(HWND window, const QMimeData* data, DWORD defaultEffect, DWORD allowedEffects, POINT point) override;
    DirEntryRefCountPtr HitTestDropTarget(const POINT* point, int effect) override;
    void ZoomThumbnails(bool larger) override;
    void OnListSetFocus() override;
    void OnListKillFocus() override {}
    void OnSelectionChanged() override;
    // The entry under the mouse (none for -1) becomes the browser's current entry.
    void OnHotItemChanged(int previous, int item) override;
    void OpenSelection() override;
    bool BeginDrag() override;
    UINT GetContextMenuId() override { return 410; }
    void OnColumnClick(int column) override;
    bool ShowShortcutOverlay() override;
    void DrawOverlayIcons(int item, HDC dc, const RECT& itemRect, bool selected) override;
    bool HandleOverlayClick(int item, const RECT& itemRect, POINT point) override;

    // The selected items moved to the insertion index, their positions written as the folder's
    // own order, and the browser switched to that order.
    void ReorderSelection(int insertion);
    int GetInsertionIndex() const { return insertion_; }
    int GetMarkedIndex() const { return marked_; }

protected:
    // The view filter's results, through the browser.
    virtual void CopyFilterEntries(CDirRefTable& out);
    // The platform's drag loop over the data: the effect performed.
    virtual DWORD RunDragLoop(QMimeData* data, DWORD allowedEffects);
    // Opens the path in its program (ShellOpenFile, "open", in the folder); false when nothing
    // started.
    virtual bool ShellOpenPath(const std::string& path, const std::string& folder);
    // The message box of string 51 (the object cannot be opened).
    virtual void ReportCannotOpen();
    // Saves the clipboard's picture in the folder under a free name made from "剪輯" (the save
    // dialog may choose another); true with the path written.
    virtual bool SaveClipboardPicture(const std::string& folder, std::string* written);
    // Whether the clipboard holds a picture.
    virtual bool ClipboardHasPicture();
    // Whether the file's decoder format keeps it out of the viewer (bit 0 of its flags).
    virtual bool IsKeptFromViewer(const std::string& path);

private:
    void ResetList();
    void RefillFromFilter(bool keepFocus);
    void AppendBatch(const CDirRefTable* batch, bool last);
    void RemovePaths(const StringTable* paths);
    void SetDropHighlight(int item);
    bool SinglePlainFolder();
    void DrawOverlay(HDC dc, const RECT& itemRect, int record, HBITMAP bitmap, BYTE alpha);

    CSelectionProperties selection_{1};
    QPointer<FileListControl> control_;
    std::array<HBITMAP, 11> bitmaps_{};
    std::array<OverlayRecord, 7> overlays_{};
    std::uint64_t totalSize_ = 0;
    std::uint64_t selectionSize_ = 0;
    int batch_ = 0;
    int insertion_ = -1;
    int marked_ = -1;
    int highlighted_ = -1;
    int ownDrag_ = 0;
    int inDragLoop_ = 0;
};
