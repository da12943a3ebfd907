#include "browser/trees/BaseTreeCtrl.h"

#include "browser/filelist/PaneColors.h"
#include "platform/ui/Frame.h"
#include "platform/ui/KeyState.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QThread>
#include <QToolTip>

namespace {

constexpr int kDataRole = Qt::UserRole + 1;
constexpr int kCutRole = Qt::UserRole + 2;

QColor ToColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

} // namespace

bool CTreeItemModel::hasChildren(const QModelIndex& parent) const
{
    bool answer = false;
    if (childrenHint && parent.isValid() && rowCount(parent) == 0 && childrenHint(itemFromIndex(parent), &answer))
        return answer;
    return QStandardItemModel::hasChildren(parent);
}

bool CTreeItemModel::canFetchMore(const QModelIndex& parent) const
{
    return canFetch && parent.isValid() ? canFetch(itemFromIndex(parent)) : false;
}

void CTreeItemModel::fetchMore(const QModelIndex& parent)
{
    if (fetch && parent.isValid())
        fetch(itemFromIndex(parent));
}

CBaseTreeCtrl::CBaseTreeCtrl(QWidget* companion, QWidget* parent) : QTreeView(parent), companion_(companion)
{
    setModel(&model_);
    header()->hide();
    // The view's own selection would hide the multi-selection: only its caret is used.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    setUniformRowHeights(true);
    // Removing rows drops them from the maps before they are freed.
    QObject::connect(&model_, &QStandardItemModel::rowsAboutToBeRemoved, this,
                     [this](const QModelIndex& parent, int first, int last) {
                         if (moving_)
                             return;
                         for (int row = first; row <= last; ++row)
                             Forget(model_.itemFromIndex(model_.index(row, 0, parent)));
                     });
}

CBaseTreeCtrl::~CBaseTreeCtrl() { QObject::disconnect(&model_, nullptr, this, nullptr); }

CBaseTreeCtrl::Item CBaseTreeCtrl::InsertItem(const QString& text, void* data, Item parent, int row)
{
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    item->setData(QVariant::fromValue(reinterpret_cast<quintptr>(data)), kDataRole);
    QStandardItem* under = parent ? parent : model_.invisibleRootItem();
    under->insertRow(row < 0 || row > under->rowCount() ? under->rowCount() : row, item);
    if (data)
        dataToItem_[data] = item;
    return item;
}

void CBaseTreeCtrl::DeleteItem(Item item)
{
    if (!item)
        return;
    QStandardItem* under = item->parent() ? item->parent() : model_.invisibleRootItem();
    under->removeRow(item->row());
}

void CBaseTreeCtrl::MoveItem(Item item, int row)
{
    QStandardItem* under = item && item->parent() ? item->parent() : model_.invisibleRootItem();
    if (!item || row == item->row())
        return;
    const bool expanded = isExpanded(item->index());
    const bool caret = GetCaretItem() == item;
    moving_ = true;
    QList<QStandardItem*> taken = under->takeRow(item->row());
    under->insertRow(std::min(row, under->rowCount()), taken);
    moving_ = false;
    setExpanded(item->index(), expanded);
    if (caret)
        SetCaretItem(item);
}

void CBaseTreeCtrl::Forget(Item item)
{
    if (!item)
        return;
    for (int row = 0; row < item->rowCount(); ++row)
        Forget(item->child(row));
    void* data = GetItemDataSafe(item);
    auto found = dataToItem_.find(data);
    if (found != dataToItem_.end() && found->second == item)
        dataToItem_.erase(found);
    selection_.erase(item);
    if (hotItem_ == item)
        hotItem_ = nullptr;
    if (anchor_ == item)
        anchor_ = nullptr;
    if (dropHighlight_ == item)
        dropHighlight_ = nullptr;
    OnItemDeleted(item);
}

void* CBaseTreeCtrl::GetItemDataSafe(Item item) const
{
    return item ? reinterpret_cast<void*>(item->data(kDataRole).value<quintptr>()) : nullptr;
}

CBaseTreeCtrl::Item CBaseTreeCtrl::FindItemByData(void* data) const
{
    const auto found = data ? dataToItem_.find(data) : dataToItem_.end();
    return found == dataToItem_.end() ? nullptr : found->second;
}

bool CBaseTreeCtrl::IsItemInSelection(Item item) const { return item && selection_.count(item) != 0; }

void CBaseTreeCtrl::AddItemToSelection(Item item)
{
    if (item)
        selection_[item] = GetItemDataSafe(item);
}

void CBaseTreeCtrl::AddDataToSelection(void* data) { AddItemToSelection(FindItemByData(data)); }

void CBaseTreeCtrl::RemoveItemFromSelection(Item item) { selection_.erase(item); }

void CBaseTreeCtrl::ClearSelection() { selection_.clear(); }

CBaseTreeCtrl::Item CBaseTreeCtrl::GetCaretItem() const { return model_.itemFromIndex(currentIndex()); }

void CBaseTreeCtrl::SetCaretItem(Item item)
{
    setCurrentIndex(item ? item->index() : QModelIndex());
}

CBaseTreeCtrl::Item CBaseTreeCtrl::GetCurrentItemData(void** data) const
{
    Item item = dropHighlight_ ? dropHighlight_ : GetCaretItem();
    void* itemData = GetItemDataSafe(item);
    if (data)
        *data = itemData;
    return itemData ? item : nullptr;
}

int CBaseTreeCtrl::ItemHeight() const
{
    const int height = sizeHintForRow(0);
    return height > 0 ? height : fontMetrics().height() + 2;
}

CBaseTreeCtrl::Item CBaseTreeCtrl::ItemAt(const QPoint& viewportPoint) const
{
    return model_.itemFromIndex(indexAt(viewportPoint));
}

CBaseTreeCtrl::Item CBaseTreeCtrl::FirstVisibleItem() const
{
    return model_.itemFromIndex(indexAt(QPoint(1, 1)));
}

CBaseTreeCtrl::Item CBaseTreeCtrl::NextVisibleItem(Item item) const
{
    return item ? model_.itemFromIndex(indexBelow(item->index())) : nullptr;
}

CBaseTreeCtrl::Item CBaseTreeCtrl::GetItemAtRow(int row) const
{
    if (row < 0)
        return nullptr;
    auto* self = const_cast<CBaseTreeCtrl*>(this);
    int counted = 0;
    for (Item item = FirstVisibleItem(); item; item = NextVisibleItem(item)) {
        counted += self->IsMultiRowItem(item) ? self->GetMultiRowCount() : 1;
        if (row < counted)
            return item;
    }
    return nullptr;
}

void CBaseTreeCtrl::SelectRange(Item anchor, Item item, bool clearFirst)
{
    Item first = nullptr;
    Item walk = model_.item(0);
    for (; walk; walk = model_.itemFromIndex(indexBelow(walk->index()))) {
        if (walk == anchor || walk == item) {
            first = walk;
            break;
        }
    }
    if (!first)
        return;
    const Item last = first == anchor ? item : anchor;
    if (clearFirst)
        ClearSelection();
    for (walk = first; walk; walk = model_.itemFromIndex(indexBelow(walk->index()))) {
        if (CanSelectItem(walk))
            AddItemToSelection(walk);
        if (walk == last)
            break;
    }
    anchor_ = item;
}

bool CBaseTreeCtrl::SelectItemByClick(Item item, bool toggle)
{
    setFocus(Qt::MouseFocusReason);
    if (!CanSelectItem(item))
        return false;
    const DWORD keys = companion_ ? ReadModifierKeys() : 0;
    const bool shift = (keys & MK_SHIFT) != 0;
    const bool ctrl = (keys & MK_CONTROL) != 0;
    if (!CanChangeSelection(item))
        return false;
    if (shift && anchor_) {
        SelectRange(anchor_, item, !ctrl && !toggle);
    } else {
        if (!companion_ || (!ctrl && !toggle))
            ClearSelection();
        if (IsItemInSelection(item))
            RemoveItemFromSelection(item);
        else
            AddItemToSelection(item);
    }
    viewport()->update();
    const int action = toggle ? kActionToggle : (ctrl || shift) ? kActionModifier : kActionClick;
    if (selectionChanged)
        selectionChanged(item, GetItemDataSafe(item), action);
    return true;
}

void CBaseTreeCtrl::ExpandAllBelow(Item item)
{
    if (!item)
        return;
    expand(item->index());
    for (int row = 0; row < item->rowCount(); ++row)
        if (item->child(row)->hasChildren())
            ExpandAllBelow(item->child(row));
}

void CBaseTreeCtrl::SetCutState(Item item, bool cut)
{
    if (item)
        item->setData(cut ? QVariant(true) : QVariant(), kCutRole);
}

bool CBaseTreeCtrl::IsCut(Item item) const { return item && item->data(kCutRole).toBool(); }

void CBaseTreeCtrl::ClearCutState(Item item)
{
    if (!item) {
        for (int row = 0; row < model_.rowCount(); ++row)
            ClearCutState(model_.item(row));
        return;
    }
    SetCutState(item, false);
    for (int row = 0; row < item->rowCount(); ++row)
        ClearCutState(item->child(row));
}

void CBaseTreeCtrl::EnableLabelEditing(bool on)
{
    setEditTriggers(on ? QAbstractItemView::EditKeyPressed : QAbstractItemView::NoEditTriggers);
}

void CBaseTreeCtrl::EnableDragging(bool on) { setDragEnabled(on); }

void CBaseTreeCtrl::BeginBusy()
{
    ++busy_;
    UpdateBusyCursor();
}

void CBaseTreeCtrl::EndBusy()
{
    int count = busy_.load();
    while (count > 0 && !busy_.compare_exchange_weak(count, count - 1)) {
    }
    UpdateBusyCursor();
}

void CBaseTreeCtrl::ResetBusy()
{
    busy_ = 0;
    UpdateBusyCursor();
}

void CBaseTreeCtrl::UpdateBusyCursor()
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this] { UpdateBusyCursor(); }, Qt::QueuedConnection);
        return;
    }
    viewport()->setCursor(busy_.load() > 0 ? Qt::WaitCursor : Qt::ArrowCursor);
}

void CBaseTreeCtrl::InvalidateCompanion()
{
    if (companion_)
        companion_->update();
}

DWORD CBaseTreeCtrl::ReadModifierKeys() const
{
    const Qt::KeyboardModifiers modifiers = QApplication::keyboardModifiers();
    return (modifiers & Qt::ShiftModifier ? DWORD(MK_SHIFT) : 0u) | (modifiers & Qt::ControlModifier ? DWORD(MK_CONTROL) : 0u);
}

bool CBaseTreeCtrl::HitsIconOrLabel(Item item, const QPoint& point) const
{
    if (!item)
        return false;
    const QRect cell = visualRect(item->index());
    // A tree that sets no icon size draws its icons at the style's small size.
    const int side =
        iconSize().isValid() ? iconSize().width() : style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    const int iconWidth = item->icon().isNull() ? 0 : side + 4;
    const int labelRight = cell.left() + iconWidth + fontMetrics().horizontalAdvance(item->text()) + 8;
    return cell.contains(point) && point.x() < labelRight;
}

void CBaseTreeCtrl::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    Item item = ItemAt(point);
    const bool counts = event->button() == Qt::LeftButton && item &&
                        (IsMultiRowItem(item) || HitsIconOrLabel(item, point));
    if (counts && OnItemClick(item) && SelectItemByClick(item, false)) {
        anchor_ = item;
        SetCaretItem(item);
        return;
    }
    QTreeView::mousePressEvent(event);
}

void CBaseTreeCtrl::SetHotItem(Item item)
{
    if (item == hotItem_)
        return;
    Item old = hotItem_;
    hotItem_ = item;
    OnHotItemChanged(old, item);
}

void CBaseTreeCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const bool ctrl = (ReadModifierKeys() & MK_CONTROL) != 0;
    SetHotItem(ctrl ? ItemAt(event->position().toPoint()) : nullptr);
    QTreeView::mouseMoveEvent(event);
}

void CBaseTreeCtrl::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control)
        SetHotItem(nullptr);
    QTreeView::keyReleaseEvent(event);
}

void CBaseTreeCtrl::leaveEvent(QEvent* event)
{
    SetHotItem(nullptr);
    QTreeView::leaveEvent(event);
}

void CBaseTreeCtrl::scrollContentsBy(int dx, int dy)
{
    QTreeView::scrollContentsBy(dx, dy);
    InvalidateCompanion();
}

void CBaseTreeCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Item item = model_.itemFromIndex(index);
    QStyleOptionViewItem look(option);
    if (companion_ && IsItemInSelection(item))
        painter->fillRect(option.rect, ToColor(GetHotItemFillColor()));
    if (item && item == dropHighlight_)
        painter->fillRect(option.rect, ToColor(GetHighlightColor()));
    if (IsCut(item))
        painter->setOpacity(0.5);
    QTreeView::drawRow(painter, look, index);
    painter->setOpacity(1.0);
}

// ---- the strip

CTreeCtrlSelector::CTreeCtrlSelector(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setFixedWidth(20);
}

void CTreeCtrlSelector::AttachTree(CBaseTreeCtrl* tree)
{
    tree_ = tree;
    update();
}

void CTreeCtrlSelector::SetTooltip(bool enabled, const QString& text)
{
    tooltipEnabled_ = enabled;
    tooltipText_ = text;
}

int CTreeCtrlSelector::RowAt(int y) const
{
    const int height = tree_ ? tree_->ItemHeight() : 0;
    return height > 0 ? y / height : -1;
}

void CTreeCtrlSelector::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ToColor(GetPaneBackgroundColor()));
    if (!tree_)
        return;
    const int height = tree_->ItemHeight();
    int y = height / 2 - 8;
    for (auto item = tree_->FirstVisibleItem(); item && y < this->height(); item = tree_->NextVisibleItem(item)) {
        if (tree_->CanSelectItem(item)) {
            QStyleOptionButton box;
            box.rect = QRect((width() - 16) / 2, y, 16, 16);
            box.state = QStyle::State_Enabled | (tree_->IsItemInSelection(item) ? QStyle::State_On : QStyle::State_Off);
            style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, this);
        }
        y += tree_->IsMultiRowItem(item) ? height * tree_->GetMultiRowCount() : height;
    }
}

void CTreeCtrlSelector::mousePressEvent(QMouseEvent* event)
{
    if (tree_ && event->button() == Qt::LeftButton)
        tree_->ClickRow(RowAt(event->position().toPoint().y()), true);
    update();
    QWidget::mousePressEvent(event);
}

bool CTreeCtrlSelector::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && tree_) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (tooltipEnabled_ && tree_->CanSelectItem(tree_->GetItemAtRow(RowAt(help->pos().y()))))
            QToolTip::showText(help->globalPos(), tooltipText_.left(79), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void CTreeCtrlSelector::focusInEvent(QFocusEvent*)
{
    if (tree_)
        tree_->setFocus();
}

void PrepareMenuWithFrame(QMenu& menu, HWND frameWindow)
{
    auto* frame = dynamic_cast<CommandFrame*>(WidgetFromHandle(frameWindow));
    if (!frame)
        return;
    frame->PreparePopupMenu(&menu);
    for (QAction* action : menu.actions())
        if (QMenu* sub = action->menu())
            QObject::connect(sub, &QMenu::aboutToShow, frame, [frame, sub] { frame->UpdateMenu(sub); });
}
