#include "browser/filelist/FileListViews.h"

#include "browser/filelist/FileListControl.h"
#include "browser/filelist/FileListControllerBase.h"
#include "platform/ui/ImageList.h"

#include <QHeaderView>
#include <QItemSelection>
#include <QPaintEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Mode 5 rows through the painter; mode 1 rows with the control's row colours.
class DetailsDelegate : public QStyledItemDelegate {
public:
    DetailsDelegate(FileListControl* control, DetailsView* view) : QStyledItemDelegate(view), control_(control), view_(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        control_->PaintDetailsRow(*painter, index.row(), index.column(), option.rect, selected);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (view_->RowHeight() > 0)
            size.setHeight(view_->RowHeight());
        return size;
    }

private:
    FileListControl* control_;
    DetailsView* view_;
};

} // namespace

FileListModel::FileListModel(FileListControl* control) : QAbstractTableModel(control), control_(control) {}

void FileListModel::SetCount(int count)
{
    if (count > count_) {
        beginInsertRows(QModelIndex(), count_, count - 1);
        count_ = count;
        endInsertRows();
    } else if (count < count_) {
        beginRemoveRows(QModelIndex(), count, count_ - 1);
        count_ = count;
        endRemoveRows();
    }
}

void FileListModel::SetColumns(int columns)
{
    if (columns > columns_) {
        beginInsertColumns(QModelIndex(), columns_, columns - 1);
        columns_ = columns;
        endInsertColumns();
    } else if (columns < columns_) {
        beginRemoveColumns(QModelIndex(), columns, columns_ - 1);
        columns_ = columns;
        endRemoveColumns();
    }
}

int FileListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count_;
}

int FileListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columns_;
}

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    CFileListControllerBase* controller = control_->GetController();
    if (!controller || !index.isValid() || index.row() >= count_)
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        std::string text;
        if (controller->GetColumnCount() > 0)
            controller->GetColumnText(index.row(), index.column(), &text);
        else
            text = controller->GetItemTitle(index.row());
        return QString::fromStdString(text);
    }
    case Qt::DecorationRole:
        if (index.column() == 0) {
            const QPixmap icon = control_->SmallIconPixmap(index.row());
            if (!icon.isNull())
                return icon;
        }
        return {};
    case Qt::TextAlignmentRole:
        return controller->GetColumnFormat(index.column()) == 1 ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                                                                : QVariant();
    default:
        return {};
    }
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    CFileListControllerBase* controller = control_->GetController();
    if (!controller || orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return QString::fromStdString(controller->GetColumnInfo(section));
}

ThumbGridView::ThumbGridView(FileListControl* control) : QAbstractScrollArea(control), control_(control)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
}

void ThumbGridView::UpdateItems(const QItemSelection& items)
{
    if (control_->CurrentView() != this)
        return;
    for (const QItemSelectionRange& range : items) {
        if (range.bottom() - range.top() > 4 * control_->GetItemsPerRow() * control_->GetRowsPerPage()) {
            viewport()->update();
            return;
        }
        for (int item = range.top(); item <= range.bottom(); ++item)
            control_->RedrawItem(item, false);
    }
}

void ThumbGridView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    control_->PaintGrid(painter, event->rect());
}

void ThumbGridView::scrollContentsBy(int dx, int dy)
{
    // The pixels in view move; only the strip that comes into view is painted.
    viewport()->scroll(dx, dy);
    control_->OnScrolled();
}

DetailsView::DetailsView(FileListControl* control) : QTreeView(control), control_(control)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setSectionsMovable(true);
    header()->setStretchLastSection(false);
    header()->setSectionsClickable(true);
    viewport()->setMouseTracking(true);
    setItemDelegate(new DetailsDelegate(control, this));
}

void DetailsView::SetRowHeight(int height)
{
    if (height == rowHeight_)
        return;
    rowHeight_ = height;
    // Uniform rows cache their height: a new model layout makes the view measure again.
    doItemsLayout();
}

void DetailsView::paintEvent(QPaintEvent* event)
{
    QTreeView::paintEvent(event);
    QPainter painter(viewport());
    if (!control_->PaintEmptyText(painter, viewport()))
        control_->PaintInsertMarkOver(painter);
}

void DetailsView::scrollContentsBy(int dx, int dy)
{
    QTreeView::scrollContentsBy(dx, dy);
    control_->OnScrolled();
}

ListModeView::ListModeView(FileListControl* control) : QListView(control), control_(control)
{
    setViewMode(QListView::ListMode);
    setFlow(QListView::TopToBottom);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setLayoutMode(QListView::Batched);
    viewport()->setMouseTracking(true);
}

void ListModeView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    QPainter painter(viewport());
    if (!control_->PaintEmptyText(painter, viewport()))
        control_->PaintInsertMarkOver(painter);
}
