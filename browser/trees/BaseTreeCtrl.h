#pragma once
// CBaseTreeCtrl, the tree under every tree of the browser panes, and CTreeCtrlSelector, the
// narrow strip beside it.
//
// The tree keeps a multi-selection of its own on top of the view's single caret (the current
// index): a set of items that Ctrl-click, Shift-click and a click in the companion strip grow.
// Items are the rows of the tree's own item model; each may carry a data pointer that a
// derived class registers, so that it finds an item again by its data. A hot item follows
// the mouse while Ctrl is held, and a busy count shows the wait cursor.
//
// Threads: the user-interface thread, except BeginBusy and EndBusy, which any thread may call
// (the count is atomic; the cursor follows on the user-interface thread).

#include "platform/base/Types.h"

#include <QStandardItemModel>
#include <QTreeView>

#include <atomic>
#include <functional>
#include <map>

class CTreeCtrlSelector;

// The item model of a tree: standard items, whose expand buttons and lazy listing a tree may
// answer for itself (an item whose children are not listed yet still shows its button).
class CTreeItemModel : public QStandardItemModel {
public:
    std::function<bool(QStandardItem* item, bool* answer)> childrenHint;
    std::function<bool(QStandardItem* item)> canFetch;
    std::function<void(QStandardItem* item)> fetch;

    bool hasChildren(const QModelIndex& parent) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
};

class CBaseTreeCtrl : public QTreeView {
public:
    using Item = QStandardItem*;

    // Action codes of SelectionChanged: the view's own caret changes are not reported here.
    enum : int { kActionClick = 1, kActionToggle = 8, kActionModifier = 16 };

    // companion: the selector strip, or none; without one Shift and Ctrl do not extend the
    // selection and the selection fill is not drawn.
    explicit CBaseTreeCtrl(QWidget* companion, QWidget* parent = nullptr);
    ~CBaseTreeCtrl() override;

    CTreeItemModel& Model() { return model_; }
    const CTreeItemModel& Model() const { return model_; }
    QWidget* Companion() const { return companion_; }
    void SetCompanion(QWidget* companion) { companion_ = companion; }

    // Inserts an item under parent (a root item for none) at the row (appended for -1) with its
    // text and data; the data is registered for FindItemByData when it is not null.
    Item InsertItem(const QString& text, void* data, Item parent = nullptr, int row = -1);
    // Deletes the item and its descendants; their data leave the map and the selection.
    void DeleteItem(Item item);
    // Moves the item to the row among its siblings (counted without it); it keeps its data,
    // its selection, its children and its expansion.
    void MoveItem(Item item, int row);

    void* GetItemDataSafe(Item item) const;
    Item FindItemByData(void* data) const;
    bool IsItemInSelection(Item item) const;
    void AddItemToSelection(Item item);
    void AddDataToSelection(void* data);
    void RemoveItemFromSelection(Item item);
    void ClearSelection();
    const std::map<Item, void*>& Selection() const { return selection_; }

    // The caret item (the drop-highlighted one while a drop hovers); data receives its data.
    // None when the item has no data.
    Item GetCurrentItemData(void** data) const;
    Item GetCaretItem() const;
    void SetCaretItem(Item item);
    void SetDropHighlight(Item item) { dropHighlight_ = item; }
    Item GetDropHighlight() const { return dropHighlight_; }
    // The item at a visible row counted from the first visible one (a multi-row item counts
    // its rows); none past the end.
    Item GetItemAtRow(int row) const;
    Item FirstVisibleItem() const;
    Item NextVisibleItem(Item item) const;
    Item ItemAt(const QPoint& viewportPoint) const;
    int ItemHeight() const;

    void SelectRange(Item anchor, Item item, bool clearFirst);
    bool SelectItemByClick(Item item, bool toggle);
    bool ClickRow(int row, bool toggle) { return SelectItemByClick(GetItemAtRow(row), toggle); }
    Item Anchor() const { return anchor_; }
    Item HotItem() const { return hotItem_; }

    void ExpandAllBelow(Item item);
    // Clears the ghosted (cut) look of the item and its descendants; of every item for none.
    void ClearCutState(Item item);
    void SetCutState(Item item, bool cut);
    bool IsCut(Item item) const;
    void EnableLabelEditing(bool on);
    void EnableDragging(bool on);

    void BeginBusy();
    void EndBusy();
    void ResetBusy();
    int BusyCount() const { return busy_.load(); }

    // The overridable steps of clicks, selection and multi-row items.
    virtual bool CanSelectItem(Item item) { return item != nullptr; }
    virtual bool IsMultiRowItem(Item) { return false; }
    virtual int GetMultiRowCount() { return 1; }
    virtual void OnHotItemChanged(Item, Item) {}
    virtual void InvalidateCompanion();
    virtual bool OnItemClick(Item) { return true; }
    virtual bool CanChangeSelection(Item) { return true; }
    // The item is about to be deleted (it has left the maps and the selection).
    virtual void OnItemDeleted(Item) {}

    // Told when a click changed the multi-selection: the clicked item, its data and the
    // action code (the parent window's selection-changed notification).
    std::function<void(Item item, void* data, int action)> selectionChanged;

protected:
    // The modifier keys held, as MK_SHIFT and MK_CONTROL bits.
    virtual DWORD ReadModifierKeys() const;
    // Whether the point (in viewport coordinates) lies on the item's icon or label.
    bool HitsIconOrLabel(Item item, const QPoint& point) const;
    void UpdateBusyCursor();

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void Forget(Item item);
    void SetHotItem(Item item);

    CTreeItemModel model_;
    std::map<void*, Item> dataToItem_;
    std::map<Item, void*> selection_;
    QWidget* companion_;
    Item hotItem_ = nullptr;
    Item anchor_ = nullptr;
    Item dropHighlight_ = nullptr;
    bool moving_ = false;
    std::atomic<int> busy_{0};
};

// The easy-select strip: for every visible row of its tree, whether the row's item is in the
// multi-selection; a click toggles it.
class CTreeCtrlSelector : public QWidget {
public:
    explicit CTreeCtrlSelector(QWidget* parent = nullptr);

    void AttachTree(CBaseTreeCtrl* tree);
    CBaseTreeCtrl* Tree() const { return tree_; }
    void SetTooltip(bool enabled, const QString& text);
    // The row under a strip coordinate.
    int RowAt(int y) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    CBaseTreeCtrl* tree_ = nullptr;
    bool tooltipEnabled_ = false;
    QString tooltipText_;
};

// The browser's frame (its window) completes a tree's context menu as it completes its own
// menus before they show, the sub-menus as they open: the sharing sub-menu is filled with the
// frame's sharing commands, or taken away without a sharing server. An item the frame put in
// runs its command as it is chosen.
class QMenu;
using HWND = struct WindowHandleTag*;
void PrepareMenuWithFrame(QMenu& menu, HWND frameWindow);
