#pragma once
// The browser's own plain file list: the entries the view filter found, their selection and
// its summary, the focused item, the empty-list text and the first visible row, as a list
// widget of the entries' names. The frame shows it when it does not host the file-list
// controller.
//
// Threads: user-interface thread, except GetCachedTopIndex, which the scanner's priority
// callback calls on its own thread: the cached row is an atomic value that the list writes
// when it scrolls or is laid out.

#include "browser/BrowserList.h"
#include "core/Observer.h"
#include "core/SelectionProperties.h"
#include "model/DirEntry.h"
#include "platform/resources/Resources.h"

#include <QListWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class CBrowserFileList : public QListWidget, public Observer, public IBrowserList {
public:
    explicit CBrowserFileList(HINSTANCE instance, QWidget* parent = nullptr);

    void SetEntries(const CDirRefTable& entries) override;
    void GetEntries(CDirRefTable& out, bool all) override;
    int GetSelectedCount() override;
    DirEntryRefCountPtr GetFocusedEntry() override;
    // Recomputed whenever the selection changes.
    CSelectionProperties* GetSelectionProperties() override { return &summary_; }

    // The string shown while the list is empty, and a repaint when asked.
    void SetViewFilterMode(UINT stringId, bool redraw) override;
    UINT GetEmptyTextId() const { return emptyTextId_; }

    // The first visible row; recompute reads it from the view again (user-interface thread).
    int GetCachedTopIndex(bool recompute) override;
    // Set while the frame is being sized or moved.
    void SetSizeMove(int on) { sizeMove_ = on; }
    int GetSizeMove() const { return sizeMove_; }
    // Lays the list out again over its own size, then repaints.
    void Relayout() override;
    void RedrawItem(LONG key) override;

    // ---- What the frame's list notices and commands ask of it
    // Where the list finds the entries its window lists now (the view filter's), for the
    // notices that add entries (14: the entries of a folder arrived; with the word set they
    // are selected) and remove them (15: the paths that went).
    void SetEntrySource(std::function<void(CDirRefTable&)> source) { source_ = std::move(source); }
    bool Update(Observable* observable, void* hint) override;
    // Deselects every item, selects the items of those keys (entry serials), focuses the first
    // one found and scrolls it into view; keys of items not listed select nothing.
    void SelectItemsByKey(const std::vector<int>& keys) override;
    // The view style (0 thumbnails, 1 details, 2 list, 3 icons, 4 tiles, 5 thumbnails with
    // details); the items and their selection stay. Another value only refills the list.
    void SetViewMode(int style) override;
    int GetViewMode() const { return style_; }
    bool IsDetailsView() override { return style_ == 1; }
    // Sizes every column to its contents, in the details styles only; how often it did.
    void AutoFitColumns() override;
    int GetAutoFitCount() const { return autoFits_; }
    // 1 rebuilds the report columns, 0 refreshes their headers (the sort marks).
    void RebuildColumns(int rebuild) override;
    void InvalidateList() override { viewport()->update(); }
    // The plain list has no report columns to order.
    void SaveColumnOrder() override {}
    QWidget* ListWindow() override { return this; }
    void FocusList() override { setFocus(); }
    int GetItemCount() override { return count(); }
    // The summed size of the selected items that are files.

    // ---- Selection and edit commands
    // Selects every item, the items that are no folders, or the pictures; the count selected.
    int SelectAll() override;
    int SelectAllFiles() override;
    int SelectAllPictures() override;
    void DeselectAll() override;
    void InvertSelection() override;
    // Exactly the items of the rating (1-5), or with -1 those without one; the first of them
    // is focused and scrolled into view.
    void SelectByRating(int rating) override;
    // The selection moves to the next or previous item, which is focused and shown; nothing
    // at the ends.
    void SelectNext() override;
    void SelectPrevious() override;
    bool IsFocusOnFirst() override;
    bool IsFocusOnLast() override;
    // In-place editing of the focused item's name (the stand-in counts the requests), the
    // thumbnail requests of the visible rows, and the removal of the cut marks.
    void BeginLabelEdit() override { ++labelEdits_; }
    int GetLabelEdits() const { return labelEdits_; }
    void RequestVisibleThumbnails() override { ++thumbnailRequests_; }
    int GetThumbnailRequests() const { return thumbnailRequests_; }
    void ClearCutMarks() override { ++cutMarkClears_; }
    int GetCutMarkClears() const { return cutMarkClears_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void SelectionChanged();

    void AddFromSource(bool select);
    // Selects exactly the items the test accepts; the first is focused and shown.
    int SelectWhere(const std::function<bool(CDirEntry&)>& test);
    void MoveSelection(int step);
    int labelEdits_ = 0;
    int thumbnailRequests_ = 0;
    int cutMarkClears_ = 0;
    void RemovePaths(const StringTable& paths);

    std::function<void(CDirRefTable&)> source_;
    int style_ = 0;
    int autoFits_ = 0;
    HINSTANCE instance_;
    CDirRefTable entries_;
    CSelectionProperties summary_{1};
    UINT emptyTextId_ = 0;
    std::atomic<int> cachedTopIndex_{0};
    int sizeMove_ = 0;
};
