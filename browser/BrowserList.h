#pragma once
// The file list that the browser frame's commands, command states and notices act on: the
// frame's own plain list, or the file-list controller's list when the frame hosts it. The
// frame reads it through CBrowser::GetCurrentList, so no command asks which one is shown.
//
// Threads: user-interface thread, except GetCachedTopIndex without recompute, which the
// scanner's priority callback calls on its own thread.

#include "core/SelectionProperties.h"
#include "model/DirEntry.h"
#include "platform/resources/Resources.h"

#include <cstdint>
#include <memory>
#include <vector>

class CBrowser;
class QWidget;

class IBrowserList {
public:
    virtual ~IBrowserList() = default;

    // The window that holds the keyboard focus when the list has it (null when gone).
    virtual QWidget* ListWindow() = 0;
    virtual void FocusList() = 0;

    // ---- The items
    // The entries the view filter found; a list that follows the browser's notices itself
    // has them already.
    virtual void SetEntries(const CDirRefTable& entries) = 0;
    // all: every entry; otherwise the selected ones.
    virtual void GetEntries(CDirRefTable& out, bool all) = 0;
    virtual int GetItemCount() = 0;
    virtual int GetSelectedCount() = 0;
    virtual DirEntryRefCountPtr GetFocusedEntry() = 0;
    // The summary of the selection as the command states read it.
    virtual CSelectionProperties* GetSelectionProperties() = 0;
    // The summed size of the selected items that are files (either list's selection alike).
    std::int64_t GetSelectedSize()
    {
        CDirRefTable selected;
        GetEntries(selected, false);
        std::int64_t total = 0;
        for (std::int32_t i = 0; i < selected.GetCount(); ++i) {
            double size = 0;
            if (!selected[i]->IsContainer() && selected[i]->GetSize(&size, kLoadCatalogueThenSource))
                total += static_cast<std::int64_t>(size);
        }
        return total;
    }

    // ---- Display
    // The string shown while the list is empty, and a repaint when asked.
    virtual void SetViewFilterMode(UINT stringId, bool redraw) = 0;
    virtual int GetCachedTopIndex(bool recompute) = 0;
    virtual void Relayout() = 0;
    virtual void InvalidateList() = 0;
    // Repaints the item of the key (entry serial) when it is listed.
    virtual void RedrawItem(LONG key) = 0;
    // The view style (0-5) with the items and their selection kept; another value only fills
    // the list again.
    virtual void SetViewMode(int style) = 0;
    virtual bool IsDetailsView() = 0;
    virtual void AutoFitColumns() = 0;
    // 1 rebuilds the report columns, 0 refreshes their headers (the sort marks).
    virtual void RebuildColumns(int rebuild) = 0;
    // The list's column order goes to the options (before they are saved).
    virtual void SaveColumnOrder() = 0;
    virtual void RequestVisibleThumbnails() = 0;
    virtual void ClearCutMarks() = 0;

    // ---- Selection and edit commands
    // Deselects every item, selects the items of those keys, focuses the first one found and
    // scrolls it into view.
    virtual void SelectItemsByKey(const std::vector<int>& keys) = 0;
    // Every item, the items that are no folders, or the pictures; the count selected.
    virtual int SelectAll() = 0;
    virtual int SelectAllFiles() = 0;
    virtual int SelectAllPictures() = 0;
    virtual void DeselectAll() = 0;
    virtual void InvertSelection() = 0;
    // Exactly the items of the rating (1-5), or with -1 those without one.
    virtual void SelectByRating(int rating) = 0;
    virtual void SelectNext() = 0;
    virtual void SelectPrevious() = 0;
    virtual bool IsFocusOnFirst() = 0;
    virtual bool IsFocusOnLast() = 0;
    // In-place editing of the focused item's name.
    virtual void BeginLabelEdit() = 0;
};

// The controller's list as the frame's current list; it reads the frame's controller on every
// call, so it answers the neutral value once the controller has gone.
std::unique_ptr<IBrowserList> MakeHostedBrowserList(CBrowser& frame);
