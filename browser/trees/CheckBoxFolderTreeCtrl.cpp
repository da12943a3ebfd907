#include "browser/trees/CheckBoxFolderTreeCtrl.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace {

constexpr int kBoxSize = 14;

} // namespace

CCheckBoxFolderTreeCtrl::CCheckBoxFolderTreeCtrl(IViewFilterBrowser* browser, DataManager::CFolderTree* model,
                                                 QWidget* companion, int rootFlags, int checkedValue,
                                                 int uncheckedValue, QWidget* parent)
    : CBaseFolderTreeCtrl(browser, model, companion, rootFlags, parent), checkedValue_(checkedValue),
      uncheckedValue_(uncheckedValue)
{
    // The check box is drawn before the label.
    setIndentation(indentation() + kBoxSize + 4);
    // Deep folders are reached by scrolling sideways, as their names do not fit.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

bool CCheckBoxFolderTreeCtrl::IsExcluded(const DirEntryRefCountPtr& entry)
{
    return entry && entry->IsExcluded();
}

CCheckBoxFolderTreeCtrl::CStateStorage* CCheckBoxFolderTreeCtrl::FindStateStorage(const std::string& path) const
{
    auto found = states_.find(path);
    return found == states_.end() ? nullptr : found->second.get();
}

int CCheckBoxFolderTreeCtrl::GetItemStateImage(const DirEntryRefCountPtr& entry)
{
    if (!entry || IsExcluded(entry))
        return 0;
    // The folder's own state, else the nearest recorded ancestor's.
    for (std::string path = entry->GetPath(); !path.empty();) {
        if (CStateStorage* state = FindStateStorage(path))
            return state->GetState();
        const auto slash = path.find_last_of('/');
        if (slash == std::string::npos || slash == 0)
            break;
        path.erase(slash);
    }
    return uncheckedValue_ << kStateShift;
}

bool CCheckBoxFolderTreeCtrl::IsItemChecked(Item item)
{
    return item && (GetItemStateBits(item) >> kStateShift) == checkedValue_;
}

void CCheckBoxFolderTreeCtrl::AddStateStorage(Item item, const DirEntryRefCountPtr& entry, int stateBits)
{
    std::unique_ptr<CStateStorage> state = CreateStateStorage(item, entry);
    if (!state)
        return;
    state->SetState(stateBits);
    states_[entry->GetPath()] = std::move(state);
}

void CCheckBoxFolderTreeCtrl::SetItemCheckState(Item item, int stateBits)
{
    if (!item)
        return;
    DirEntryRefCountPtr entry = GetItemEntry(item);
    if (entry) {
        if (CStateStorage* state = FindStateStorage(entry->GetPath()))
            state->SetState(stateBits);
        else
            AddStateStorage(item, entry, stateBits);
    }
    SetItemStateBits(item, stateBits);
    for (int row = 0; row < item->rowCount(); ++row) {
        Item child = item->child(row);
        if (!IsExcluded(GetItemEntry(child)))
            SetItemCheckState(child, stateBits);
    }
    viewport()->update();
}

bool CCheckBoxFolderTreeCtrl::HitsCheckBox(Item item, const QPoint& point) const
{
    if (!item || !GetItemStateBits(item))
        return false;
    const QRect cell = visualRect(item->index());
    const QRect box(cell.left() - kBoxSize - 2, cell.top() + (cell.height() - kBoxSize) / 2, kBoxSize, kBoxSize);
    return box.contains(point);
}

void CCheckBoxFolderTreeCtrl::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    Item item = ItemAt(point);
    if (event->button() == Qt::LeftButton && HitsCheckBox(item, point)) {
        const int value = IsItemChecked(item) ? uncheckedValue_ : checkedValue_;
        SetItemCheckState(item, value << kStateShift);
        return;
    }
    if (item && visualRect(item->index()).contains(point)) {
        if (event->button() == Qt::LeftButton) {
            setFocus(Qt::MouseFocusReason);
            SetCaretItem(item);
        }
        return;
    }
    // Elsewhere on the row only the expand button reacts.
    if (!item)
        return;
    QTreeView::mousePressEvent(event);
}

void CCheckBoxFolderTreeCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    QStyleOptionViewItem look(option);
    if (index == currentIndex())
        look.state |= QStyle::State_Selected;
    CBaseFolderTreeCtrl::drawRow(painter, look, index);
    Item item = Model().itemFromIndex(index);
    if (!item || !GetItemStateBits(item))
        return;
    const QRect cell = visualRect(index);
    QStyleOptionButton box;
    box.rect = QRect(cell.left() - kBoxSize - 2, cell.top() + (cell.height() - kBoxSize) / 2, kBoxSize, kBoxSize);
    box.state = QStyle::State_Enabled |
                (const_cast<CCheckBoxFolderTreeCtrl*>(this)->IsItemChecked(item) ? QStyle::State_On
                                                                                  : QStyle::State_Off);
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, this);
}

void CCheckBoxFolderTreeCtrl::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    const int sideways = horizontalScrollBar()->value();
    CBaseFolderTreeCtrl::scrollTo(index, hint);
    horizontalScrollBar()->setValue(sideways);
}

// Sideways the tree moves only as far as the item's name needs to be wholly in sight: moving
// its box to the left edge cut the start of every name above the item's own level.
void CScanFoldersCtrl::ScrollItemToTop(Item item)
{
    if (!item)
        return;
    scrollTo(item->index(), PositionAtTop);
    const QRect cell = visualRect(item->index());
    const int boxLeft = cell.left() - kBoxSize - 8;
    const int pastRight = cell.left() + sizeHintForIndex(item->index()).width() - viewport()->width();
    const int move = boxLeft < 0 ? boxLeft : std::min(std::max(pastRight, 0), boxLeft);
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + move);
}
