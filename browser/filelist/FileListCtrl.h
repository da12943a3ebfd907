#pragma once
// What a file-list controller asks of its list window: the owner-data list control, which
// holds no items of its own and keeps only the selection, the focus, the scroll position and
// what it paints. The list control implements it; tests give a window of their own.
//
// Threads: the user-interface thread, except GetSafeHwnd, whose handle the fetch thread posts
// to.

#include "platform/ui/Window.h"

// A message a list window takes from any thread: repaint the items wParam to lParam (both
// included) that are in view. Lists whose items are no entries post it for a new thumbnail.
inline constexpr UINT LVM_REDRAWITEMS = 0x1015;

class CFileListCtrl {
public:
    virtual ~CFileListCtrl() = default;

    // The window's handle; messages for a window that is gone are refused.
    virtual HWND GetSafeHwnd() = 0;

    // The items the control shows (the controller's count as of the last reload).
    virtual int GetItemCount() = 0;
    virtual bool IsItemSelected(int item) = 0;
    virtual void SetItemSelected(int item, bool selected) = 0;
    // -1 when no item has the focus.
    virtual int GetFocusedItem() = 0;
    virtual void SetFocusedItem(int item) = 0;
    virtual void EnsureVisible(int item) = 0;
    // The range selection of a keyboard step to the item: from the anchor with Shift held,
    // otherwise the item becomes the anchor.
    virtual void SelectRange(int item) = 0;
    virtual void SetSelectionAnchor(int item) = 0;
    virtual void SetSelectionMark(int item) = 0;

    // The first visible item, the items in one row and the rows that one page shows.
    virtual int GetTopIndex() = 0;
    virtual int GetItemsPerRow() = 0;
    virtual int GetRowsPerPage() = 0;
    // Whether the item's bounds meet the client area.
    virtual bool IsItemInClientArea(int item) = 0;
    // Repaints one item: at once, or through a redraw request queued to the window.
    virtual void RedrawItem(int item, bool now) = 0;
    // Invalidates, erases and updates the whole window now.
    virtual void RedrawWindow() = 0;
    // Refills the list from the controller's entries, keeping the focus on the item.
    virtual void Reload(int focusedItem) = 0;
    // The item's bounds in client coordinates; false outside the list.
    virtual bool GetItemBounds(int item, RECT* bounds) = 0;
    // The horizontal distance between items in the icon views.
    virtual int GetItemSpacing() = 0;
    // Whether the window shows the details or the list view (items in rows or columns).
    virtual bool IsReportOrListView() = 0;
    // Paints the three rectangles of the insertion mark in pure red, or erases them.
    virtual void PaintInsertMark(const RECT (&parts)[3], bool erase) = 0;
    // The string-table id of the text an empty list shows.
    virtual void SetEmptyTextId(int textId) = 0;
    virtual void SetFocus() = 0;
    // The idle step: the selection change is told to the controller, then a type-ahead prefix
    // that has grown since the last search is looked up.
    virtual void OnIdle() = 0;
    // Widens every details column to its widest text (the details modes only).
    virtual void AutoSizeAllColumns() = 0;
    // Hands the header's column order to the controller.
    virtual void StoreColumnOrder() = 0;
    // Whether the in-place rename editor exists and has the keyboard focus.
    virtual bool IsEditingLabel() = 0;
    // The item under a point of the client area, -1 for none.
    virtual int HitTest(POINT point) = 0;
    // Whether a point of the client area lies on the column header (only while one shows).
    virtual bool IsOnHeader(POINT point) = 0;
    virtual POINT ClientToScreen(POINT point) = 0;
    // Whether the context menu asked for now came from Shift+F10 (so Shift does not count as
    // the modifier that picks the other menu).
    virtual bool IsF10Down() = 0;

    // What the browser's list and the image basket also ask; a window without them ignores
    // the calls.
    // Shows or hides the busy indicator over the list.
    virtual void ShowBusyIndicator(bool show) {}
    // The item count afresh from the controller (rows added or removed keep the selection).
    virtual void UpdateItemCount() {}
    // The same after rows were only appended to the rows counted last time: what depends on
    // every row (the auto-sized columns) looks only at the new ones.
    virtual void UpdateItemCountAppended() { UpdateItemCount(); }
    virtual void UpdateColumnHeaders(bool rebuild) {}
    virtual void OptionsChanged() {}
    virtual void ApplyViewMode() {}
    // Clears the state bits on every item, or on the visible pages only.
    virtual bool ClearItemStates(UINT mask, bool visibleOnly) { return false; }
    virtual void SetItemState(int item, UINT mask, UINT state) {}
    virtual UINT GetItemState(int item, UINT mask) const { return 0; }
    // The painter's overlay area of a cell, in cell coordinates.
    virtual RECT GetOverlayAreaRect() { return RECT{0, 0, 0, 0}; }
    // Opens the in-place editor on the item; false when the item may not be renamed.
    virtual bool EditLabel(int item) { return false; }
    // Ends a rename in progress without renaming (its text emptied, the editor hidden).
    virtual void CancelLabelEdit() {}
    // The point of the last button press in client coordinates.
    virtual POINT GetLastPressPoint() { return POINT{0, 0}; }
    // Scrolls the list back to its first column and row.
    virtual void ScrollToOrigin() {}
};
