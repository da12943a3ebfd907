#pragma once
// CImageBasket ("選圖櫃"): a collecting tray docked in the browser window. The user drops
// pictures into it, or adds the browser's selection, and later opens, drags or processes the
// collected pictures together, wherever they came from. It is a window and at the same time
// the controller of its list (always small thumbnails, 80 pixels wide with 5 pixels between
// them, no info lines, labels or overlay icons, red frames), and an observer of its browser.
// Its entries live in the controller's table while the window exists and nowhere else.
//
// Entries are compared by their exact full paths (two files may differ only in case).
//
// Threads: user-interface thread; the fetch thread of the base reads the entries under the
// base's entries lock.

#include "browser/filelist/HostedFileList.h"
#include "core/Observer.h"
#include "core/SelectionProperties.h"

#include <string>
#include <vector>

class CImageBasket : public CHostedFileList, public Observer {
public:
    static constexpr int kFixedWidth = 80;
    static constexpr int kSpacing = 5;
    static constexpr UINT kRemoveCommand = 101;

    // Creates the window (object name "ImageBasket") with its list as a child of the parent.
    CImageBasket(IBrowser* browser, QWidget* parent);

    FileListControl* GetListControl() const { return Control(); }

    // Appends the entries not yet in the basket, reloads and selects the appended ones.
    void AddEntries(const CDirRefTable& entries);
    // Whether every entry of the table is in the basket.
    bool Contains(const CDirRefTable& entries);
    void RemoveSelected();
    void RemoveEntries(const CDirRefTable& entries);
    // Removes every entry whose path is one of the paths.
    void RemovePaths(const std::vector<std::string>& paths);
    // The selection, or after a Yes to question 755 everything.
    void RemoveSelectedOrAll();
    void OptionsUpdated();
    // The selected items moved to the position, in their order, and selected again.
    void MoveSelectedTo(int position);
    CImageBasketSelectionProperties* GetSelectionProperties() { return &selection_; }

    // ---- Observer
    bool Update(Observable* observable, void* hint) override;

    // ---- The controller's operations
    void OnDragLeave(HWND window) override;
    DWORD OnDragOver(HWND window, const QMimeData* data, DWORD keys, POINT point) override;
    bool OnDrop(HWND window, const QMimeData* data, DWORD effect, POINT point) override;
    int OnDropEx(HWND window, const QMimeData* data, DWORD defaultEffect, DWORD allowedEffects, POINT point) override;
    int OnRenameItem(int item, const std::string& newName) override { return -1; }
    void OnListSetFocus() override;
    void OnSelectionChanged() override;
    void OpenSelection() override;
    bool BeginDrag() override;
    UINT GetContextMenuId() override { return 411; }
    void ReloadKeepSelection() override {}
    int GetViewMode() override { return 0; }
    bool GetFilmstripMode() override { return false; }
    SIZE GetThumbSpacing() override { return SIZE{kSpacing, kSpacing}; }

    // ---- IThumbnailInterface
    bool ShowInfoLines() override { return false; }
    bool HasOverlayIcons() override { return false; }
    bool ShowLabels() override { return false; }
    bool ShowShortcutOverlay() override { return true; }
    COLORREF GetSchemeColor2(int item) override;

    // The insertion index of the basket's own drag at the point (-1 outside one).
    void TrackInsertMark(int x, int y);
    int GetInsertionIndex() const { return insertion_; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override {}
    // Asks question 755; true for Yes.
    virtual bool ConfirmRemoveAll();

private:
    bool FindEntry(const DirEntryRefCountPtr& entry, int* item);
    void ReloadClamped(int focused);

    CImageBasketSelectionProperties selection_;
    int ownDrag_ = 0;
    int insertion_ = -1;
    int previousInsertion_ = -1;
};
