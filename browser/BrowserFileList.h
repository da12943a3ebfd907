#pragma once
// The browser's file list as the frame uses it: the entries the view filter found, their
// selection and its summary, the focused item, the empty-list text and the first visible
// row. Until the file-list controller of the browser's second share takes its place, it is a
// plain list widget of the entries' names.
//
// Threads: user-interface thread, except GetCachedTopIndex, which the scanner's priority
// callback calls on its own thread: the cached row is an atomic value that the list writes
// when it scrolls or is laid out.

#include "core/SelectionProperties.h"
#include "model/DirEntry.h"
#include "platform/resources/Resources.h"

#include <QListWidget>

#include <atomic>

class CBrowserFileList : public QListWidget {
public:
    explicit CBrowserFileList(HINSTANCE instance, QWidget* parent = nullptr);

    void SetEntries(const CDirRefTable& entries);
    void GetEntries(CDirRefTable& out, bool all);
    int GetSelectedCount() const;
    DirEntryRefCountPtr GetFocusedEntry();
    // Recomputed whenever the selection changes.
    CSelectionProperties* GetSelectionProperties() { return &summary_; }

    // The string shown while the list is empty, and a repaint when asked.
    void SetViewFilterMode(UINT stringId, bool redraw);
    UINT GetEmptyTextId() const { return emptyTextId_; }

    // The first visible row; recompute reads it from the view again (user-interface thread).
    int GetCachedTopIndex(bool recompute);
    // Set while the frame is being sized or moved.
    void SetSizeMove(int on) { sizeMove_ = on; }
    int GetSizeMove() const { return sizeMove_; }
    // Lays the list out again over its own size, then repaints.
    void Relayout();
    void RedrawItem(LONG key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void SelectionChanged();

    HINSTANCE instance_;
    CDirRefTable entries_;
    CSelectionProperties summary_{1};
    UINT emptyTextId_ = 0;
    std::atomic<int> cachedTopIndex_{0};
    int sizeMove_ = 0;
};
