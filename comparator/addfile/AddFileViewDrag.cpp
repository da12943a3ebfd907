// Dragging an item out of the add-file list and moving items inside it: the drag source, the
// drop target with its red insertion mark, and what the list paints over its items.

#include "comparator/addfile/AddFileView.h"

#include "browser/filelist/DropTarget.h"
#include "model/EntryClipboard.h"

#include <QCursor>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {

// A drag that ends this close to where it started is a slip of the hand.
constexpr int kDragSlop = 24;

} // namespace

bool CAddFileView::NearPressPoint(const QPoint& point) const
{
    return std::abs(point.x() - pressPoint_.x()) <= kDragSlop && std::abs(point.y() - pressPoint_.y()) <= kDragSlop;
}

void CAddFileView::ResetDragState()
{
    pressPoint_ = QPoint(0, 0);
    insertionItem_ = lastMarkedItem_ = -1;
    draggingFromHere_ = false;
}

// ---- Drag out ----

DWORD CAddFileView::RunDrag(CDropSource& source, DWORD allowedEffects)
{
    return source.DoDragDrop(this, allowedEffects);
}

void CAddFileView::BeginDrag()
{
    const std::vector<int> selected = GetSelectedItems();
    if (selected.empty())
        return;
    draggingFromHere_ = true;
    insertionItem_ = lastMarkedItem_ = -1;
    const DirEntryRefCountPtr entry = entries_.GetAtOrNull(selected.front());
    std::string name;
    if (entry && entry->GetDisplayName(name, 2)) {
        CDirRefTable dragged;
        dragged.Add(entry);
        DirEntriesDataObject data;
        if (data.SetEntries(dragged)) {
            // What moves on a drop here is what this drag carries, read from our own table:
            // the data that arrives is a copy the drop cannot tell from a stranger's.
            draggedPaths_ = {name};
            if (CDropSource* source = CreateDropSource(&data)) {
                QPoint hotSpot;
                const QPixmap image = CreateDragImage(Viewport()->mapFromGlobal(QCursor::pos()), &hotSpot);
                source->SetDragImage(image, hotSpot);
                RunDrag(*source, data.GetAllowedEffects());
                source->Release();
            }
        }
    }
    draggingFromHere_ = false;
    draggedPaths_.clear();
}

// ---- The insertion mark ----

void CAddFileView::DrawInsertMark(int item, bool erase)
{
    if (erase) {
        markShown_ = false;
        UpdateOverlay();
        return;
    }
    const bool after = item < 0;
    if (after)
        item = LastItem();
    if (item < 0)
        return;
    QRect rect = GetItemIconRect(item);
    if (GetDisplayOptions().showFileName)
        rect.setBottom(rect.bottom() + GetItemLabelRect(item).height());
    const int s = GetItemSpacing().width();
    const int centre = rect.left() + rect.width() / 2;
    const int x = centre + (after ? (s + 1) / 2 : (1 - s) / 2);
    const int top = rect.top(), bottom = rect.bottom();
    markRects_[0] = QRect(QPoint(x - 1, top), QPoint(x + 1, bottom));
    markRects_[1] = QRect(QPoint(x - 2, top - 2), QPoint(x + 2, top));
    markRects_[2] = QRect(QPoint(x - 2, bottom), QPoint(x + 2, bottom + 2));
    markPosition_ = QPoint(x - 1, top);
    markShown_ = true;
    UpdateOverlay();
}

int CAddFileView::ItemAtMark(const QPoint& point) const
{
    const QSize spacing = GetItemSpacing();
    int item = HitTest(point);
    if (item >= 0) {
        if (point.x() > GetItemBounds(item).center().x())
            item = ItemToRight(item);
        return item;
    }
    item = HitTest(point + QPoint(spacing.width() / 2, 0));
    if (item >= 0)
        return item;
    item = HitTest(point - QPoint(0, spacing.height() / 2));
    if (item < 0)
        return -1;
    const QRect bounds = GetItemBounds(item);
    if (GetViewMode() == kViewReport || GetViewMode() == kViewList)
        return point.y() > bounds.center().y() ? ItemBelow(item) : item;
    return point.x() > bounds.center().x() ? ItemToRight(item) : item;
}

int CAddFileView::TrackInsertMark(const QPoint& point)
{
    if (NearPressPoint(point))
        return 0;
    insertionItem_ = ItemAtMark(point);
    if (insertionItem_ != lastMarkedItem_ || !markShown_) {
        DrawInsertMark(lastMarkedItem_, true);
        DrawInsertMark(insertionItem_, false);
        lastMarkedItem_ = insertionItem_;
    }
    return 1;
}

// ---- The drop target ----

DWORD CAddFileView::OnDragOver(const QPoint& point)
{
    return TrackInsertMark(point) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

void CAddFileView::OnDragLeave() { DrawInsertMark(lastMarkedItem_, true); }

DWORD CAddFileView::OnDrop(const QPoint& point)
{
    if (NearPressPoint(point))
        draggingFromHere_ = false;
    const int before = insertionItem_;
    DrawInsertMark(lastMarkedItem_, true);
    const DWORD effect = draggingFromHere_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    // Only this list's own drag moves items; whatever another program drops adds nothing.
    if (draggingFromHere_)
        MoveDraggedItems(draggedPaths_, before);
    ResetDragState();
    return effect;
}

void CAddFileView::MoveDraggedItems(const std::vector<std::string>& paths, int before)
{
    for (const std::string& path : paths) {
        int from = -1;
        for (int i = 0; i < GetItemCount() && from < 0; ++i)
            if (GetItemPath(i) == path)
                from = i;
        if (from < 0)
            continue;
        const int target = before < 0 ? GetItemCount() : before;
        const int to = MoveItem(from, target);
        // The entry table runs beside the items: it moves with them.
        if (entries_.GetCount() == GetItemCount() && to >= 0 && to != from) {
            const DirEntryRefCountPtr entry = entries_.GetAtOrNull(from);
            entries_.RemoveAt(from);
            entries_.InsertAt(to, entry);
        }
    }
}

bool CAddFileView::OnDragEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
        // Another program's drag is not the list's: it travels on to the pane, which may
        // take the files itself.
        if (!draggingFromHere_) {
            event->ignore();
            return false;
        }
        static_cast<QDragEnterEvent*>(event)->setDropAction(Qt::CopyAction);
        static_cast<QDragEnterEvent*>(event)->accept();
        return true;
    case QEvent::DragMove: {
        auto* move = static_cast<QDragMoveEvent*>(event);
        const DWORD effect = OnDragOver(move->position().toPoint());
        move->setDropAction(effect ? Qt::CopyAction : Qt::IgnoreAction);
        move->setAccepted(effect != DROPEFFECT_NONE);
        return true;
    }
    case QEvent::DragLeave:
        OnDragLeave();
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const DWORD effect = OnDrop(drop->position().toPoint());
        drop->setDropAction(effect ? Qt::CopyAction : Qt::IgnoreAction);
        drop->setAccepted(effect != DROPEFFECT_NONE);
        return true;
    }
    default: return false;
    }
}

// ---- Painted over the items ----

void CAddFileView::PaintOverlay(QPainter& painter)
{
    if (GetItemCount() == 0) {
        const QRect area = painter.viewport();
        painter.fillRect(area, palette().color(QPalette::Base));
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(area.adjusted(25, 25, -25, 0), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                         GetEmptyHint());
    }
    if (markShown_)
        for (const QRect& rect : markRects_)
            painter.fillRect(rect, Qt::red);
}
