#include "browser/filelist/FileListControl.h"

#include "browser/filelist/DropTarget.h"
#include "browser/filelist/FileListControllerBase.h"
#include "browser/filelist/FileListResources.h"
#include "browser/filelist/FileListViews.h"
#include "browser/filelist/PaneColors.h"
#include "browser/filelist/ThumbFetcher.h"
#include "controls/SmallControls.h"
#include "core/ShellUtils.h"
#include "core/WindowUtils.h"
#include "platform/base/Text.h"
#include "platform/ui/SystemLook.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>
#include <QWheelEvent>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <utility>

namespace {

// Type-ahead: a prefix lives until this long passes without a character.
constexpr qint64 kTypeAheadMs = 600;
// The icons mode's cell: a large icon over two lines of title.
constexpr int kIconCellWidth = 75, kIconCellHeight = 70;

QRect ToQRect(const RECT& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

RECT ToRect(const QRect& r)
{
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

qint64 SteadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string FileNamePart(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The longest name the item's folder takes, in bytes.
std::size_t NameLimit(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
    const long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? std::size_t(limit) : 255;
}

QImage ShortcutArrow()
{
    QImage arrow(16, 16, QImage::Format_ARGB32_Premultiplied);
    arrow.fill(Qt::transparent);
    QPainter p(&arrow);
    p.fillRect(0, 6, 10, 10, Qt::white);
    p.setPen(Qt::black);
    p.drawRect(0, 6, 9, 9);
    p.setPen(QPen(QColor(0, 0, 160), 2));
    p.drawLine(2, 13, 7, 8);
    p.drawLine(4, 8, 7, 8);
    p.drawLine(7, 8, 7, 11);
    return arrow;
}

} // namespace

FileListControl::FileListControl() : overlays_(16, 16), clock_(&SteadyMilliseconds) {}

FileListControl::~FileListControl()
{
    if (Application* app = Application::Instance())
        app->RemoveIdleClient(this);
    if (controller_) {
        StoreColumnOrder();
        if (controller_->GetListCtrl() == this)
            controller_->SetListCtrl(nullptr);
    }
    // The widget base deletes the views after this body, and closing a shown window first
    // lays its header out again: the model they hold asks this control, which is gone by then.
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(details_), static_cast<QAbstractItemView*>(list_)})
        if (view)
            view->setModel(nullptr);
}

bool FileListControl::Create(QWidget* parent, UINT id, CFileListControllerBase* controller, bool clientEdge)
{
    if (!controller)
        return false;
    controller_ = controller;
    setParent(parent);
    setObjectName(QString::number(id));
    setFocusPolicy(Qt::StrongFocus);
    CreateFonts();
    overlays_.Add(ShortcutArrow());
    painter_.SetMetrics(controller_, infoMetrics_, infoFont_, labelMetrics_, labelFont_, controller_->GetGamma(),
                        &overlays_);

    model_ = new FileListModel(this);
    selection_ = new QItemSelectionModel(model_, this);
    grid_ = new ThumbGridView(this);
    details_ = new DetailsView(this);
    list_ = new ListModeView(this);

    for (QAbstractScrollArea* view : {static_cast<QAbstractScrollArea*>(grid_), static_cast<QAbstractScrollArea*>(details_),
                                      static_cast<QAbstractScrollArea*>(list_)}) {
        view->setFrameShape(clientEdge ? QFrame::StyledPanel : QFrame::NoFrame);
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
    }
    details_->header()->installEventFilter(this);
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(grid_);
    stack_->addWidget(details_);
    stack_->addWidget(list_);
    connect(selection_, &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& on, const QItemSelection& off) {
                if (isVisible())
                    selectionChanged_ = true;
                grid_->UpdateItems(on);
                grid_->UpdateItems(off);
            });
    connect(selection_, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now, const QModelIndex& before) {
                if (isVisible())
                    selectionChanged_ = true;
                for (const QModelIndex& index : {now, before})
                    if (index.isValid())
                        RedrawItem(index.row(), false);
            });
    QHeaderView* header = details_->header();
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (!modeChanging_ && controller_)
            controller_->SetColumnWidth(column, width);
    });
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) { controller_->OnColumnClick(column); });
    connect(header, &QHeaderView::sectionHandleDoubleClicked, this, [this](int column) {
        if (mode_ == 5 && column == 0)
            AutoSizeColumn(0);
        else
            details_->resizeColumnToContents(column);
    });
    reopenTimer_ = new QTimer(this);
    reopenTimer_->setSingleShot(true);
    connect(reopenTimer_, &QTimer::timeout, this, [this] { EditLabel(GetFocusedItem()); });

    controller_->SetListCtrl(this);
    ApplyViewMode();
    dropTarget_ = CMyDropTarget::RegisterFor(this, controller_);
    if (Application* app = Application::Instance())
        app->AddIdleClient(this);
    return true;
}

void FileListControl::CreateFonts()
{
    labelFont_ = font();
    infoFont_ = labelFont_;
    // The info lines take the list's font one pixel smaller, as a character height one less.
    infoFont_.setPixelSize(std::max(1, QFontInfo(labelFont_).pixelSize() - 1));
    labelMetrics_ = MeasureFont(labelFont_);
    infoMetrics_ = MeasureFont(infoFont_);
}

HWND FileListControl::GetSafeHwnd()
{
    return WindowHandle(this);
}

QAbstractScrollArea* FileListControl::CurrentView() const
{
    if (mode_ == 1 || mode_ == 5)
        return details_;
    if (mode_ == 2)
        return list_;
    return grid_;
}

bool FileListControl::InThumbnailGrid() const
{
    return mode_ == 0 || mode_ == 4;
}

// ---- Selection and focus

bool FileListControl::IsItemSelected(int item)
{
    return item >= 0 && item < count_ && selection_->isSelected(model_->index(item, 0));
}

void FileListControl::SetItemSelected(int item, bool selected)
{
    if (item < 0 || item >= count_)
        return;
    selection_->select(model_->index(item, 0), (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                                   QItemSelectionModel::Rows);
}

int FileListControl::GetFocusedItem()
{
    const QModelIndex current = selection_->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void FileListControl::SetFocusedItem(int item)
{
    if (item < 0 || item >= count_)
        selection_->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    else
        selection_->setCurrentIndex(model_->index(item, 0), QItemSelectionModel::NoUpdate);
}

void FileListControl::SelectOnly(int item)
{
    selection_->select(model_->index(item, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool FileListControl::DoSelectRange(int item)
{
    if (item < 0)
        return false;
    if (!shiftDown_) {
        anchor_ = item;
        return false;
    }
    if (count_ == 0)
        return false;
    const int from = std::clamp(std::min(anchor_, item), 0, count_ - 1);
    const int to = std::clamp(std::max(anchor_, item), 0, count_ - 1);
    const QItemSelection range(model_->index(from, 0), model_->index(to, 0));
    const bool ctrl = modifiers_ & Qt::ControlModifier;
    selection_->select(range, (ctrl ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect) |
                                  QItemSelectionModel::Rows);
    return true;
}

int FileListControl::MoveFocusTarget(int key, int from, int rows, int perRow, int count, bool filmstrip)
{
    if (count <= 0)
        return -1;
    from = std::clamp(from, 0, count - 1);
    const int page = rows * perRow;
    switch (key) {
    case Qt::Key_PageUp:
        return from - page >= 0 && !filmstrip ? from - page : 0;
    case Qt::Key_Home:
        return 0;
    case Qt::Key_PageDown:
        return !filmstrip && from + page < count ? from + page : count - 1;
    case Qt::Key_End:
        return count - 1;
    case Qt::Key_Left:
        return std::max(from - 1, 0);
    case Qt::Key_Up:
        return from - perRow >= 0 && !filmstrip ? from - perRow : from;
    case Qt::Key_Right:
        return std::min(from + 1, count - 1);
    case Qt::Key_Down:
        return !filmstrip && from + perRow < count ? from + perRow : from;
    default:
        return from;
    }
}

int FileListControl::MoveFocus(int key, int from)
{
    const int target = MoveFocusTarget(key, from, rowsPerPage_, itemsPerRow_, count_, filmstrip_);
    if (target < 0)
        return -1;
    const bool held = modifiers_ & (Qt::ShiftModifier | Qt::ControlModifier);
    if (!held && target != from)
        SelectOnly(target);
    if (target != from)
        SetFocusedItem(target);
    EnsureVisible(target);
    return target;
}

bool FileListControl::ClearItemStates(UINT mask, bool visibleOnly)
{
    if (!visibleOnly) {
        for (auto it = states_.begin(); it != states_.end();)
            it = (it->second &= ~mask) == 0 ? states_.erase(it) : std::next(it);
        CurrentView()->viewport()->update();
        return true;
    }
    const int top = controller_->GetCachedTopIndex(true);
    const int end = std::min(count_, top + (rowsPerPage_ + 2) * itemsPerRow_);
    for (int item = top; item < end; ++item)
        SetItemState(item, mask, 0);
    return true;
}

void FileListControl::SetItemState(int item, UINT mask, UINT state)
{
    const UINT before = GetItemState(item, ~0u);
    const UINT after = (before & ~mask) | (state & mask);
    if (after == before)
        return;
    if (after)
        states_[item] = after;
    else
        states_.erase(item);
    RedrawItem(item, false);
}

UINT FileListControl::GetItemState(int item, UINT mask) const
{
    const auto found = states_.find(item);
    return found == states_.end() ? 0 : found->second & mask;
}

// ---- Counting and reloading

void FileListControl::Reload(int focusedItem)
{
    setUpdatesEnabled(false);
    model_->SetCount(0);
    states_.clear();
    controller_->RebuildIndex();
    UpdateItemCount();
    if (count_ > 0) {
        const int item = std::clamp(focusedItem, 0, count_ - 1);
        SetFocusedItem(item);
        EnsureVisible(item);
    }
    setUpdatesEnabled(true);
}

void FileListControl::UpdateItemCount()
{
    CountItems(false);
}

void FileListControl::UpdateItemCountAppended()
{
    CountItems(true);
}

void FileListControl::CountItems(bool appended)
{
    const int before = count_;
    count_ = controller_->GetItemCount(true);
    model_->SetCount(count_);
    if (controller_->ColumnAutoWidth() && (mode_ == 1 || mode_ == 5)) {
        const int columns = controller_->GetColumnCount();
        if (appended && autoSized_ == before && count_ >= before && int(autoWidths_.size()) == columns) {
            // A browse's batches: the rows counted before are the same, so their widest texts stand.
            for (int column = 0; column < columns; ++column) {
                int& widest = autoWidths_[std::size_t(column)];
                widest = MeasureColumn(column, before, count_, widest);
                details_->setColumnWidth(column, widest + 25);
            }
            autoSized_ = count_;
            details_->viewport()->update();
        } else {
            AutoSizeAllColumns();
        }
    }
    UpdateGridGeometry();
    if (count_ > 0 && emptyTextShown_) {
        // The empty text's band goes when items come.
        emptyTextShown_ = false;
        CurrentView()->viewport()->update(QRect(0, 10, CurrentView()->viewport()->width(), 20));
    }
    if (count_ != before)
        CurrentView()->viewport()->update();
    SendCacheHint();
}

// ---- View modes

void FileListControl::UpdateLayout()
{
    autoSized_ = -1;
    mode_ = controller_->GetViewMode();
    filmstrip_ = mode_ == 0 && controller_->GetFilmstripMode();
    cellSize_ = GetCellSize();
    spacing_ = controller_->GetThumbSpacing();
    details_->SetRowHeight(mode_ == 5 ? painter_.GetCellSize(controller_->GetThumbCellSize().cx,
                                                             controller_->GetThumbCellSize().cy, 2)
                                            .cy
                                      : 0);
    RecomputePageSize();
}

void FileListControl::UpdateIconSpacing()
{
    UpdateGridGeometry();
}

bool FileListControl::ShowModeView()
{
    if (controller_->GetViewMode() < 0 || controller_->GetViewMode() > 5)
        return false;
    modeChanging_ = true;
    UpdateLayout();
    AttachView(details_, CurrentView() == details_);
    AttachView(list_, CurrentView() == list_);
    stack_->setCurrentWidget(CurrentView());
    setFocusProxy(CurrentView());
    UpdateIconSpacing();
    return true;
}

void FileListControl::AttachView(QAbstractItemView* view, bool attach)
{
    // A view that shows the model keeps a record per row and lays every row out, hidden or
    // not: the details and list views hold the model only while they show. The details
    // header forgets its sections with the model, so the column order goes to the controller
    // first and the widths, order and sort mark come back from it.
    if (attach == (view->model() == model_))
        return;
    if (!attach) {
        if (view == details_)
            StoreColumnOrder();
        view->setModel(nullptr);
        return;
    }
    view->setModel(model_);
    view->setSelectionModel(selection_);
    if (view == details_)
        UpdateColumnHeaders(false);
}

void FileListControl::ApplyViewMode()
{
    if (!ShowModeView())
        return;
    UpdateColumnHeaders(false);
    modeChanging_ = false;
    if (busy_ && busy_->isVisible())
        ShowBusyIndicator(true);
    controller_->ReloadKeepSelection();
    if (mode_ == 5 && details_->columnWidth(0) < cellSize_.cx + 25) {
        // The first column holds the thumbnail and then the name: at the stored width of a
        // details column the thumbnail alone fills it and no name shows. It takes the width
        // its thumbnails and names need, as a double click on its divider gives it.
        AutoSizeColumn(0);
        controller_->SetColumnWidth(0, details_->columnWidth(0));
    }
}

void FileListControl::ChangeViewMode()
{
    if (!ShowModeView())
        return;
    if (mode_ == 5) {
        controller_->ReloadKeepSelection();
        if (details_->columnWidth(0) < cellSize_.cx) {
            details_->setColumnWidth(0, cellSize_.cx + 25);
            controller_->SetColumnWidth(0, cellSize_.cx + 25);
        }
    }
    modeChanging_ = false;
    SendCacheHint();
}

void FileListControl::OptionsChanged()
{
    painter_.SetGamma(controller_->GetGamma());
    ApplyViewMode();
}

void FileListControl::UpdateColumnHeaders(bool rebuild)
{
    // The columns' widths come from the options again: the next count measures every row.
    autoSized_ = -1;
    const bool wasChanging = modeChanging_;
    modeChanging_ = true;
    const int columns = controller_->GetColumnCount();
    if (rebuild || model_->columnCount() != std::max(columns, 1))
        model_->SetColumns(std::max(columns, 1));
    QHeaderView* header = details_->header();
    for (int i = 0; i < columns; ++i)
        details_->setColumnWidth(i, controller_->GetColumnWidth(i));
    const std::vector<int> order = controller_->GetColumnOrderArray();
    for (int visual = 0; visual < int(order.size()) && visual < columns; ++visual) {
        const int logical = order[visual];
        if (logical >= 0 && logical < columns && header->visualIndex(logical) != visual)
            header->moveSection(header->visualIndex(logical), visual);
    }
    int sortColumn = -1;
    const bool sorted = controller_->GetSortColumn(&sortColumn);
    header->setSortIndicatorShown(sorted && !controller_->CanShowDetails());
    if (sorted)
        header->setSortIndicator(sortColumn, controller_->IsSortReversed() ? Qt::DescendingOrder : Qt::AscendingOrder);
    modeChanging_ = wasChanging;
}

int FileListControl::MeasureColumn(int column, int first, int last, int widest)
{
    const QFontMetrics metrics(details_->font());
    std::string text;
    for (int item = first; item < last; ++item) {
        text.clear();
        controller_->GetColumnText(item, column, &text);
        int width = metrics.horizontalAdvance(QString::fromStdString(text));
        if (mode_ == 5 && column == 0)
            width += cellSize_.cx;
        widest = std::max(widest, width);
    }
    return widest;
}

void FileListControl::AutoSizeColumn(int column)
{
    if (mode_ != 1 && mode_ != 5)
        return;
    const QFontMetrics metrics(details_->font());
    int sortColumn = -1;
    const bool sorted = controller_->GetSortColumn(&sortColumn);
    const int header = metrics.horizontalAdvance(QString::fromStdString(controller_->GetColumnInfo(column))) +
                       (sorted && sortColumn == column ? 30 : 0);
    const int widest = MeasureColumn(column, 0, count_, header);
    details_->setColumnWidth(column, widest + 25);
    if (column >= 0 && std::size_t(column) < autoWidths_.size())
        autoWidths_[std::size_t(column)] = widest;
}

void FileListControl::AutoSizeAllColumns()
{
    if (mode_ != 1 && mode_ != 5)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int columns = controller_->GetColumnCount();
    autoWidths_.assign(std::size_t(std::max(columns, 0)), 0);
    for (int column = 0; column < columns; ++column)
        AutoSizeColumn(column);
    autoSized_ = count_;
    details_->viewport()->update();
    QApplication::restoreOverrideCursor();
}

void FileListControl::StoreColumnOrder()
{
    const int columns = controller_ ? controller_->GetColumnCount() : 0;
    // A header without the model has no sections: the controller keeps the last order.
    if (columns <= 0 || !details_ || details_->model() != model_)
        return;
    std::vector<int> order(columns);
    for (int visual = 0; visual < columns; ++visual)
        order[visual] = details_->header()->logicalIndex(visual);
    controller_->SetColumnOrderArray(order.data());
}

// ---- Geometry

SIZE FileListControl::GetCellSize()
{
    const SIZE box = controller_->GetThumbCellSize();
    return painter_.GetCellSize(box.cx, box.cy, mode_ == 4 ? 1 : 0);
}

RECT FileListControl::GetOverlayAreaRect()
{
    const SIZE box = controller_->GetThumbCellSize();
    return painter_.GetTextAreaRect(box.cx, box.cy, mode_ == 4 ? 1 : 0);
}

int FileListControl::GridStepX() const
{
    return InThumbnailGrid() ? std::max<int>(1, cellSize_.cx + spacing_.cx) : kIconCellWidth;
}

int FileListControl::GridStepY() const
{
    return InThumbnailGrid() ? std::max<int>(1, cellSize_.cy + spacing_.cy) : kIconCellHeight;
}

void FileListControl::RecomputePageSize()
{
    QWidget* viewport = CurrentView()->viewport();
    if (CurrentView() == grid_) {
        itemsPerRow_ = std::max(1, viewport->width() / GridStepX());
        rowsPerPage_ = filmstrip_ ? 1 : std::max(1, viewport->height() / GridStepY());
    } else {
        const int rowHeight = count_ > 0 ? std::max(1, static_cast<QAbstractItemView*>(CurrentView())
                                                           ->visualRect(model_->index(0, 0))
                                                           .height())
                                         : 1;
        itemsPerRow_ = 1;
        rowsPerPage_ = std::max(1, viewport->height() / rowHeight);
    }
}

void FileListControl::UpdateGridGeometry()
{
    RecomputePageSize();
    if (CurrentView() != grid_)
        return;
    const QSize view = grid_->viewport()->size();
    const int perRow = filmstrip_ ? std::max(count_, 1) : itemsPerRow_;
    const int rows = count_ == 0 ? 0 : (count_ + perRow - 1) / perRow;
    QScrollBar* vertical = grid_->verticalScrollBar();
    QScrollBar* horizontal = grid_->horizontalScrollBar();
    if (filmstrip_) {
        vertical->setRange(0, 0);
        horizontal->setRange(0, std::max(0, count_ * GridStepX() - view.width()));
        horizontal->setPageStep(view.width());
        horizontal->setSingleStep(GridStepX() / 4 + 1);
    } else {
        horizontal->setRange(0, 0);
        vertical->setRange(0, std::max(0, rows * GridStepY() - view.height()));
        vertical->setPageStep(view.height());
        vertical->setSingleStep(GridStepY() / 4 + 1);
    }
}

QPoint FileListControl::ViewportOrigin() const
{
    return QPoint(grid_->horizontalScrollBar()->value(), grid_->verticalScrollBar()->value());
}

QRect FileListControl::ItemRect(int item) const
{
    const int perRow = filmstrip_ ? std::max(count_, 1) : itemsPerRow_;
    const int column = item % perRow, row = item / perRow;
    return QRect(column * GridStepX(), row * GridStepY(), GridStepX(), GridStepY()).translated(-ViewportOrigin());
}

RECT FileListControl::GetThumbnailRect(int item)
{
    RECT bounds{};
    if (!GetItemBounds(item, &bounds))
        return RECT{};
    if (mode_ == 5)
        return bounds;
    const int dx = (bounds.right - bounds.left - cellSize_.cx) / 2;
    const int dy = (bounds.bottom - bounds.top - cellSize_.cy) / 2;
    const int left = bounds.left + dx - dx / 2, top = bounds.top + dy;
    return RECT{left, top, left + cellSize_.cx, top + cellSize_.cy};
}

bool FileListControl::GetItemBounds(int item, RECT* bounds)
{
    if (item < 0 || item >= count_ || !bounds)
        return false;
    if (CurrentView() == grid_) {
        *bounds = ToRect(ItemRect(item));
        return true;
    }
    auto* view = static_cast<QAbstractItemView*>(CurrentView());
    QRect rect = view->visualRect(model_->index(item, 0));
    if (view == details_ && model_->columnCount() > 1)
        rect.setRight(details_->header()->length() - details_->header()->offset());
    *bounds = ToRect(rect);
    return rect.isValid();
}

bool FileListControl::IsItemVisible(int item)
{
    RECT bounds{};
    return GetItemBounds(item, &bounds) && ToQRect(bounds).intersects(CurrentView()->viewport()->rect());
}

int FileListControl::GetItemSpacing()
{
    return CurrentView() == grid_ ? GridStepX() : 0;
}

bool FileListControl::IsReportOrListView()
{
    return mode_ == 1 || mode_ == 2 || mode_ == 5;
}

int FileListControl::GetTopIndex()
{
    if (count_ == 0)
        return 0;
    if (CurrentView() == grid_) {
        if (filmstrip_)
            return std::min(count_ - 1, ViewportOrigin().x() / GridStepX());
        return std::min(count_ - 1, ViewportOrigin().y() / GridStepY() * itemsPerRow_);
    }
    const QModelIndex top = static_cast<QAbstractItemView*>(CurrentView())->indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}

int FileListControl::HitTestItem(QPoint point)
{
    if (CurrentView() != grid_) {
        const QModelIndex index = static_cast<QAbstractItemView*>(CurrentView())->indexAt(point);
        return index.isValid() ? index.row() : -1;
    }
    const QPoint at = point + ViewportOrigin();
    if (at.x() < 0 || at.y() < 0)
        return -1;
    const int perRow = filmstrip_ ? std::max(count_, 1) : itemsPerRow_;
    const int column = at.x() / GridStepX(), row = at.y() / GridStepY();
    if (column >= perRow)
        return -1;
    const int item = row * perRow + column;
    return item < count_ ? item : -1;
}

void FileListControl::EnsureVisible(int item)
{
    if (item < 0 || item >= count_)
        return;
    if (CurrentView() != grid_) {
        static_cast<QAbstractItemView*>(CurrentView())->scrollTo(model_->index(item, 0));
        return;
    }
    const QRect rect = ItemRect(item).translated(ViewportOrigin());
    const QSize view = grid_->viewport()->size();
    QScrollBar* bar = filmstrip_ ? grid_->horizontalScrollBar() : grid_->verticalScrollBar();
    const int start = filmstrip_ ? rect.left() : rect.top();
    const int end = filmstrip_ ? rect.right() + 1 : rect.bottom() + 1;
    const int extent = filmstrip_ ? view.width() : view.height();
    if (start < bar->value())
        bar->setValue(start);
    else if (end > bar->value() + extent)
        bar->setValue(std::min(start, end - extent));
}

void FileListControl::ScrollToOrigin()
{
    if (QAbstractScrollArea* view = CurrentView()) {
        view->horizontalScrollBar()->setValue(0);
        view->verticalScrollBar()->setValue(0);
    }
}

void FileListControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int focused = GetFocusedItem();
    UpdateGridGeometry();
    if (focused >= 0)
        EnsureVisible(focused);
    if (busy_ && busy_->isVisible())
        ShowBusyIndicator(true);
    SendCacheHint();
}

void FileListControl::OnScrolled()
{
    SendCacheHint();
}

void FileListControl::SendCacheHint()
{
    if (!controller_ || count_ == 0 || !(mode_ == 0 || mode_ == 4 || mode_ == 5))
        return;
    RecomputePageSize();
    const int first = GetTopIndex();
    const int visibleRows = rowsPerPage_ + 1;
    const int last = std::min(count_ - 1, first + visibleRows * itemsPerRow_ - 1);
    controller_->QueueThumbnailRange(first, last, itemsPerRow_, rowsPerPage_);
}

// ---- Painting

void FileListControl::RedrawItem(int item, bool now)
{
    if (item < 0 || item >= count_)
        return;
    QWidget* viewport = CurrentView()->viewport();
    RECT bounds{};
    if (!GetItemBounds(item, &bounds))
        return;
    const QRect rect = ToQRect(bounds).intersected(viewport->rect());
    if (rect.isEmpty())
        return;
    if (now && InThumbnailGrid())
        viewport->repaint(rect);
    else
        viewport->update(rect);
}

void FileListControl::RedrawWindow()
{
    CurrentView()->viewport()->repaint();
}

COLORREF FileListControl::ViewBackground()
{
    return InThumbnailGrid() ? controller_->GetSchemeColor1() : GetSysColor(COLOR_WINDOW);
}

UINT FileListControl::CellFlags(int item)
{
    UINT flags = 0;
    if (IsItemSelected(item))
        flags |= kCellSelected;
    if (GetItemState(item, LVIS_DROPHILITED))
        flags |= kCellDropHighlighted;
    if (GetFocusedItem() == item)
        flags |= kCellFocused;
    if (GetItemState(item, LVIS_CUT))
        flags |= kCellCut;
    if (CurrentView()->hasFocus() || hasFocus())
        flags |= kCellListFocus;
    if (controller_->IsItemContainer(item))
        flags |= kCellContainer;
    if (controller_->IsItemArchive(item))
        flags |= kCellArchive;
    return flags;
}

bool FileListControl::PaintEmptyText(QPainter& painter, QWidget* viewport)
{
    if (count_ > 0)
        return false;
    painter.fillRect(viewport->rect(), ToQColor(ViewBackground()));
    painter.setPen(ToQColor(InThumbnailGrid() ? controller_->GetSchemeColor5() : GetSysColor(COLOR_WINDOWTEXT)));
    painter.setFont(font());
    const QRect band(0, 10, viewport->width(), viewport->height() - 10);
    painter.drawText(band, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     QString::fromUtf8(FileListString(UINT(emptyTextId_))));
    emptyTextShown_ = true;
    return true;
}

void FileListControl::PaintGrid(QPainter& painter, const QRect& exposed)
{
    if (PaintEmptyText(painter, grid_->viewport()))
        return;
    painter.fillRect(exposed, ToQColor(ViewBackground()));
    if (modeChanging_)
        return;
    DeviceContext dc(painter);
    const SIZE box = controller_->GetThumbCellSize();
    // Only the rows (or, in the filmstrip, the columns) in view are visited.
    const QPoint origin = ViewportOrigin();
    const QSize view = grid_->viewport()->size();
    int first, end;
    if (filmstrip_) {
        first = origin.x() / GridStepX();
        end = std::min(count_, first + view.width() / GridStepX() + 2);
    } else {
        first = origin.y() / GridStepY() * itemsPerRow_;
        end = std::min(count_, ((origin.y() + view.height()) / GridStepY() + 1) * itemsPerRow_);
    }
    for (int item = first; item < end; ++item) {
        const QRect bounds = ItemRect(item);
        if (!bounds.intersects(exposed))
            continue;
        const UINT flags = CellFlags(item);
        const int overlay = controller_->IsItemShortcut(item) ? 0 : -1;
        const std::string title = controller_->GetItemTitle(item);
        ++paintedCells_;
        if (InThumbnailGrid()) {
            RECT cell = GetThumbnailRect(item);
            cell = RECT{cell.left + 1, cell.top + 1, cell.right + 1, cell.bottom + 1};
            painter_.DrawItem(&dc, mode_ == 4 ? 1 : 0, item, box.cx, box.cy, cell, flags, overlay, title);
            continue;
        }
        // Icons: the large icon over the title.
        const QRect icon(bounds.center().x() - 16, bounds.top() + 4, 32, 32);
        const int index = controller_->GetItemIconIndex(item);
        if (index >= 0)
            SystemImageList(false)->Draw(index, painter, icon.left(), icon.top());
        DrawShortcutOverlay(painter, item, icon);
        const QRect label(bounds.left() + 2, icon.bottom() + 3, bounds.width() - 4, bounds.bottom() - icon.bottom() - 4);
        if (flags & kCellSelected)
            painter.fillRect(label, ToQColor(flags & kCellListFocus ? GetSysColor(COLOR_HIGHLIGHT)
                                                                    : GetUnfocusedSelectionColor(ViewBackground())));
        painter.setPen(ToQColor(flags & kCellSelected && flags & kCellListFocus ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                                                                : GetSysColor(COLOR_WINDOWTEXT)));
        painter.setFont(labelFont_);
        DrawCellText(painter, ToRect(label), title, true, false, true);
        if (flags & kCellFocused) {
            painter.setPen(QPen(ToQColor(GetSysColor(COLOR_WINDOWTEXT)), 1, Qt::DotLine));
            painter.drawRect(label.adjusted(0, 0, -1, -1));
        }
    }
    PaintInsertMarkOver(painter);
}

void FileListControl::PaintInsertMarkOver(QPainter& painter)
{
    if (insertMarkShown_)
        for (const RECT& part : insertMark_)
            painter.fillRect(ToQRect(part), QColor(255, 0, 0));
}

void FileListControl::DrawShortcutOverlay(QPainter& painter, int item, const QRect& icon)
{
    if (controller_->IsItemShortcut(item) && controller_->ShowShortcutOverlay())
        overlays_.Draw(0, painter, icon.left(), icon.bottom() - 15);
}

QPixmap FileListControl::SmallIconPixmap(int item)
{
    const int index = controller_->GetItemIconIndex(item);
    QPixmap pixmap = index >= 0 ? SystemImageList(true)->Pixmap(index) : QPixmap();
    if (!controller_->IsItemShortcut(item) || !controller_->ShowShortcutOverlay())
        return pixmap;
    // The arrow stands even where the type has no icon of its own.
    if (pixmap.isNull()) {
        pixmap = QPixmap(16, 16);
        pixmap.fill(Qt::transparent);
    }
    QPainter painter(&pixmap);
    DrawShortcutOverlay(painter, item, QRect(0, 0, 16, 16));
    return pixmap;
}

void FileListControl::PaintDetailsRow(QPainter& painter, int item, int column, const QRect& rect, bool selected)
{
    DeviceContext dc(painter);
    UINT flags = CellFlags(item) & ~kCellSelected;
    // Without full-row selection only the name column shows the selection.
    if (mode_ == 1 && column != 0 && !controller_->FullRowSelect())
        selected = false;
    if (selected)
        flags |= kCellSelected;
    COLORREF background = GetSysColor(COLOR_WINDOW);
    const COLORREF format = controller_->HighlightStyle() != 0 ? controller_->GetItemFormatColor(item) : 0;
    if (format != 0)
        background = controller_->HighlightStyle() == 1
                         ? RGB((GetRValue(background) + 255) / 2, (GetGValue(background) + 255) / 2,
                               (GetBValue(background) + 200) / 2)
                         : format;
    int sortColumn = -1;
    if (controller_->HighlightSortColumn() && controller_->GetSortColumn(&sortColumn) && sortColumn == column)
        background = RGB((GetRValue(background) + 239) / 2, (GetGValue(background) + 239) / 2,
                         (GetBValue(background) + 239) / 2);
    RECT text = ToRect(rect);
    if (mode_ == 5 && column == 0) {
        const SIZE box = controller_->GetThumbCellSize();
        const int width = std::min<int>(rect.width() - 3, cellSize_.cx);
        const RECT thumbnail{rect.left(), rect.top(), rect.left() + std::max(width, 0), rect.bottom() + 1};
        painter.save();
        painter.setClipRect(ToQRect(thumbnail));
        const int overlay = controller_->IsItemShortcut(item) ? 0 : -1;
        painter_.DrawDetailsThumbnail(&dc, item, box.cx, box.cy, thumbnail, flags, overlay, background);
        painter.restore();
        ++paintedCells_;
        text.left = thumbnail.right + 5;
    }
    if (mode_ == 1 && column == 0) {
        // The item's small icon before its name.
        painter.fillRect(QRect(rect.left(), rect.top(), 20, rect.height()),
                         ToQColor(selected ? Dib::BlendColor(GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_WINDOW),
                                                             flags & kCellListFocus ? 0.7 : 0.4)
                                           : background));
        const QPixmap icon = SmallIconPixmap(item);
        if (!icon.isNull())
            painter.drawPixmap(rect.left() + 2, rect.top() + (rect.height() - 16) / 2, icon);
        text.left += 20;
    }
    std::string value;
    controller_->GetColumnText(item, column, &value);
    const int alignment = controller_->GetColumnFormat(column) == 1 ? 2 : 0;
    painter_.DrawSubItemText(&dc, text, flags, value, alignment, background);
    if (mode_ == 1 && controller_->ShowGrid()) {
        painter.setPen(ToQColor(GetSysColor(COLOR_BTNFACE)));
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        painter.drawLine(rect.topRight(), rect.bottomRight());
    }
}

void FileListControl::PaintInsertMark(const RECT (&parts)[3], bool erase)
{
    QWidget* viewport = CurrentView()->viewport();
    for (const RECT& part : insertMark_)
        viewport->update(ToQRect(part).adjusted(-1, -1, 1, 1));
    insertMarkShown_ = !erase;
    std::copy(std::begin(parts), std::end(parts), std::begin(insertMark_));
    for (const RECT& part : insertMark_)
        viewport->update(ToQRect(part).adjusted(-1, -1, 1, 1));
}

void FileListControl::SetEmptyTextId(int textId)
{
    emptyTextId_ = textId;
    if (count_ == 0)
        CurrentView()->viewport()->update();
}

void FileListControl::ShowBusyIndicator(bool show)
{
    if (!show) {
        if (busy_)
            busy_->hide();
        if (busyTimer_)
            busyTimer_->stop();
        return;
    }
    QWidget* viewport = CurrentView()->viewport();
    const QRect place(viewport->width() / 2 - 50, 30, 100, 10);
    if (!busy_) {
        busy_ = new CEZSnakeCtrl(viewport);
        busy_->setObjectName(QString::number(0xFFFF));
        busy_->SetColors(LightenColor(GetSysColor(COLOR_HIGHLIGHT), 0.5), GetSysColor(COLOR_HIGHLIGHT));
        busyTimer_ = new QTimer(this);
        connect(busyTimer_, &QTimer::timeout, busy_, &CEZSnakeCtrl::Step);
    } else if (busy_->parentWidget() != viewport) {
        busy_->setParent(viewport);
    }
    busy_->setGeometry(place);
    busy_->show();
    busy_->raise();
    busy_->Reset();
    busyTimer_->start(25);
}

// ---- Rename

bool FileListControl::EditLabel(int item)
{
    if (item < 0 || item >= count_ || labelEditing_)
        return false;
    if (!controller_->ShowLabels() && InThumbnailGrid())
        return false;
    if (!controller_->CanRenameItem(item) || !controller_->ItemExists(item))
        return false;
    EnsureVisible(item);
    QWidget* viewport = CurrentView()->viewport();
    QRect place;
    if (InThumbnailGrid()) {
        const SIZE box = controller_->GetThumbCellSize();
        const RECT thumbnail = GetThumbnailRect(item);
        const RECT label = painter_.ComputeLayout(box.cx, box.cy, mode_ == 4 ? 1 : 0).label;
        place = QRect(thumbnail.left + label.left + 1, thumbnail.top + label.top + 2, label.right - label.left,
                      label.bottom - label.top + 2);
    } else {
        RECT bounds{};
        GetItemBounds(item, &bounds);
        place = ToQRect(bounds);
        if (mode_ == 3)
            place.setTop(place.top() + 38);
        if (mode_ == 5)
            place.setLeft(place.left() + cellSize_.cx + 5);
        if (CurrentView() == details_)
            place.setWidth(details_->columnWidth(0));
        place.setHeight(std::min(place.height(), QFontMetrics(labelFont_).height() + 6));
    }
    editor_ = new QLineEdit(viewport);
    editor_->setFont(labelFont_);
    editor_->setText(QString::fromStdString(controller_->GetItemTitle(item)));
    editor_->setGeometry(place);
    editor_->selectAll();
    editor_->installEventFilter(this);
    editItem_ = item;
    labelEditing_ = true;
    editor_->show();
    editor_->setFocus();
    return true;
}

bool FileListControl::EndLabelEdit(bool cancelled)
{
    labelEditing_ = false;
    QLineEdit* editor = editor_;
    if (!editor)
        return false;
    editor_ = nullptr;
    const std::string text = editor->text().toStdString();
    editor->removeEventFilter(this);
    editor->hide();
    editor->deleteLater();
    CurrentView()->setFocus();
    const int item = editItem_;
    editItem_ = -1;
    if (cancelled || item < 0 || item >= count_)
        return false;
    const std::string title = controller_->GetItemTitle(item);
    const std::string path = controller_->GetItemPath(item);
    const std::string fileName = FileNamePart(path);
    // A title that is the file name without its extension keeps the extension.
    std::string extension;
    if (!fileName.empty() && fileName != title && fileName.rfind('.') != std::string::npos)
        extension = fileName.substr(fileName.rfind('.'));
    bool renamed = false;
    if (text != title) {
        // A NUL cannot be part of a name: it is refused as the slash is.
        std::string checked = text;
        std::replace(checked.begin(), checked.end(), '\0', '/');
        if (ValidateFileName(GetSafeHwnd(), checked.c_str())) {
            const std::size_t limit = NameLimit(path);
            const std::size_t room = limit > extension.size() ? limit - extension.size() : 0;
            const std::string name = text.substr(0, Utf8CutLength(text.data(), text.size(), room)) + extension;
            renamed = controller_->OnRenameItem(item, name) == 0;
        }
    }
    if (renamed && controller_->ShowLabels())
        RedrawItem(item, false);
    if (!renamed)
        ReopenEditorSoon();
    return renamed;
}

void FileListControl::ReopenEditorSoon()
{
    reopenTimer_->start(1);
}

bool FileListControl::IsEditingLabel()
{
    return editor_ && editor_->hasFocus();
}

int FileListControl::HitTest(POINT point)
{
    const QPoint at = CurrentView()->viewport()->mapFrom(this, QPoint(point.x, point.y));
    return CurrentView()->viewport()->rect().contains(at) ? HitTestItem(at) : -1;
}

bool FileListControl::IsOnHeader(POINT point)
{
    QHeaderView* header = details_->header();
    if (CurrentView() != details_ || !header->isVisible())
        return false;
    return header->rect().contains(header->mapFrom(this, QPoint(point.x, point.y)));
}

POINT FileListControl::ClientToScreen(POINT point)
{
    const QPoint at = mapToGlobal(QPoint(point.x, point.y));
    return POINT{at.x(), at.y()};
}

// ---- Idle, type-ahead and hot tracking

BOOL FileListControl::OnIdle(LONG)
{
    if (controller_)
        controller_->OnIdle();
    return FALSE;
}

void FileListControl::OnIdle()
{
    if (selectionChanged_) {
        selectionChanged_ = false;
        controller_->OnSelectionChanged();
    }
    RunTypeAhead();
}

void FileListControl::RunTypeAhead()
{
    if (prefix_.size() <= processedPrefix_)
        return;
    processedPrefix_ = prefix_.size();
    const int focused = GetFocusedItem();
    if (focused < 0 && prefix_.size() > 1)
        return;
    const int start = prefix_.size() == 1 ? focused + 1 : focused;
    const QString prefix = QString::fromStdString(prefix_);
    auto matches = [&](int item) {
        return QString::fromStdString(controller_->GetItemTitle(item)).startsWith(prefix, Qt::CaseInsensitive);
    };
    int found = -1;
    for (int item = std::max(start, 0); item < count_ && found < 0; ++item)
        if (matches(item))
            found = item;
    for (int item = 0; item < focused && found < 0; ++item)
        if (matches(item))
            found = item;
    if (found < 0)
        return;
    SelectOnly(found);
    SetFocusedItem(found);
    EnsureVisible(found);
    anchor_ = found;
}

void FileListControl::SetHotItem(int item)
{
    if (item == hotItem_)
        return;
    const int previous = hotItem_;
    hotItem_ = item;
    controller_->OnHotItemChanged(previous, item);
}

// ---- Input

bool FileListControl::HandleKeyPress(QKeyEvent* event)
{
    modifiers_ = event->modifiers();
    controller_->OnListKeyDown(UINT(event->key()), UINT(event->modifiers()));
    shiftDown_ = event->modifiers() & Qt::ShiftModifier;
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        controller_->OpenSelection();
        return true;
    }
    if (key == Qt::Key_F10 && (event->modifiers() & Qt::ShiftModifier)) {
        ShowKeyboardContextMenu();
        return true;
    }
    const bool navigation = key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Home ||
                            key == Qt::Key_End || key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up ||
                            key == Qt::Key_Down;
    if (navigation && CurrentView() == grid_) {
        SelectRange(MoveFocus(key, GetFocusedItem()));
        return true;
    }
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).isPrint() && text != " " &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        const qint64 now = clock_();
        if (lastChar_ >= 0 && now - lastChar_ >= kTypeAheadMs) {
            prefix_.clear();
            processedPrefix_ = 0;
        }
        lastChar_ = now;
        prefix_ += text.toStdString();
        return true;
    }
    return false;
}

bool FileListControl::HandleKeyRelease(QKeyEvent* event)
{
    modifiers_ = event->modifiers();
    if (event->key() == Qt::Key_Control)
        SetHotItem(-1);
    return false;
}

bool FileListControl::HandleMousePress(QMouseEvent* event)
{
    modifiers_ = event->modifiers();
    const QPoint point = event->position().toPoint();
    lastClick_ = point;
    if (event->button() == Qt::RightButton) {
        const int item = HitTestItem(point);
        rightDragStart_ = item >= 0 ? point : QPoint(-1, -1);
        contextMenuHeld_ = false;
        if (CurrentView() == grid_) {
            if (item >= 0 && !IsItemSelected(item))
                SelectOnly(item);
            if (item >= 0)
                SetFocusedItem(item);
            return true;
        }
        return false;
    }
    if (event->button() != Qt::LeftButton)
        return false;
    shiftDown_ = event->modifiers() & Qt::ShiftModifier;
    if (labelEditing_) {
        EndLabelEdit(false);
        return true;
    }
    CurrentView()->setFocus();
    if (mode_ == 1 && !controller_->FullRowSelect()) {
        // Without full-row selection a press beside the name column hits no item.
        const QModelIndex index = details_->indexAt(point);
        if (index.isValid() && index.column() != 0) {
            if (!(event->modifiers() & Qt::ControlModifier))
                selection_->clearSelection();
            return true;
        }
    }
    const int item = HitTestItem(point);
    const POINT at{point.x(), point.y()};
    if ((mode_ == 0 || mode_ == 4 || mode_ == 5) && item >= 0 && item < count_) {
        const RECT thumbnail = GetThumbnailRect(item);
        if (controller_->HasOverlayIcons() && controller_->OnItemClick(item, thumbnail, at))
            return true;
        if (IsItemSelected(item)) {
            const RECT area = GetOverlayAreaRect();
            const RECT moved{thumbnail.left + area.left, thumbnail.top + area.top, thumbnail.left + area.right,
                             thumbnail.top + area.bottom};
            if (controller_->HasOverlayIcons() && controller_->HandleOverlayClick(item, moved, at))
                return true;
            if (InThumbnailGrid() && controller_->ClickToRename()) {
                const SIZE box = controller_->GetThumbCellSize();
                const RECT label = painter_.ComputeLayout(box.cx, box.cy, mode_ == 4 ? 1 : 0).label;
                const QRect placed = ToQRect(label).translated(thumbnail.left + 1, thumbnail.top + 1);
                if (placed.contains(point)) {
                    SetFocusedItem(item);
                    EditLabel(item);
                    return true;
                }
            }
        }
    }
    dragStart_ = point;
    if (CurrentView() != grid_)
        return false;
    if ((mode_ == 0 || mode_ == 3 || mode_ == 4) && DoSelectRange(item))
        return true;
    // The grid's own click: select the item (Ctrl toggles it), or clear the selection on an
    // empty place.
    if (item < 0) {
        if (!(event->modifiers() & Qt::ControlModifier))
            selection_->clearSelection();
        return true;
    }
    if (event->modifiers() & Qt::ControlModifier)
        selection_->select(model_->index(item, 0), QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
    else if (!IsItemSelected(item))
        SelectOnly(item);
    SetFocusedItem(item);
    return true;
}

bool FileListControl::HandleMouseMove(QMouseEvent* event)
{
    modifiers_ = event->modifiers();
    const QPoint point = event->position().toPoint();
    if (controller_->HotTracking() && (event->modifiers() & Qt::ControlModifier) && point != lastHotCursor_) {
        lastHotCursor_ = point;
        SetHotItem(HitTestItem(point));
    }
    if ((event->buttons() & Qt::LeftButton) && dragStart_.x() >= 0 &&
        (point - dragStart_).manhattanLength() >= QApplication::startDragDistance()) {
        const int item = HitTestItem(dragStart_);
        dragStart_ = QPoint(-1, -1);
        if (item >= 0 && IsItemSelected(item))
            controller_->BeginDrag();
        return true;
    }
    if ((event->buttons() & Qt::RightButton) && rightDragStart_.x() >= 0 &&
        (point - rightDragStart_).manhattanLength() >= QApplication::startDragDistance()) {
        const int item = HitTestItem(rightDragStart_);
        rightDragStart_ = QPoint(-1, -1);
        contextMenuHeld_ = false;
        if (item >= 0 && IsItemSelected(item))
            controller_->BeginDrag();
        return true;
    }
    return false;
}

bool FileListControl::HoldContextMenu()
{
    if (rightDragStart_.x() < 0 || !(QGuiApplication::mouseButtons() & Qt::RightButton))
        return false;
    contextMenuHeld_ = true;
    return true;
}

bool FileListControl::HandleRightRelease(QMouseEvent* event)
{
    rightDragStart_ = QPoint(-1, -1);
    if (!std::exchange(contextMenuHeld_, false))
        return false;
    HandleContextMenu(CurrentView()->viewport()->mapTo(this, event->position().toPoint()));
    return true;
}

bool FileListControl::HandleWheel(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier)
        controller_->ZoomThumbnails(event->angleDelta().y() > 0);
    return false;
}

void FileListControl::HandleDoubleClick()
{
    controller_->OpenSelection();
}

void FileListControl::HandleContextMenu(QPoint point)
{
    controller_->ShowContextMenu(point.x(), point.y());
}

void FileListControl::ShowKeyboardContextMenu()
{
    // At the focused item, as a right click on it would be; else at the view's corner.
    RECT bounds{};
    QPoint at(4, 4);
    if (GetItemBounds(GetFocusedItem(), &bounds))
        at = QPoint(bounds.left + 4, bounds.top + 4);
    f10Down_ = true;
    HandleContextMenu(CurrentView()->viewport()->mapTo(this, at));
    f10Down_ = false;
}

void FileListControl::HandleMouseLeave()
{
    SetHotItem(-1);
}

void FileListControl::HandleFocus(bool in)
{
    if (in)
        controller_->OnListSetFocus();
    else
        controller_->OnListKillFocus();
    if (CurrentView() == grid_)
        grid_->viewport()->update();
}

void FileListControl::SetFocus()
{
    CurrentView()->setFocus();
}

bool FileListControl::eventFilter(QObject* watched, QEvent* event)
{
    if (editor_ && watched == editor_) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
                EndLabelEdit(key == Qt::Key_Escape);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            QTimer::singleShot(0, this, [this] {
                if (editor_ && !editor_->hasFocus())
                    EndLabelEdit(false);
            });
        }
        return false;
    }
    if (!controller_)
        return false;
    QAbstractScrollArea* view = CurrentView();
    if (watched == details_->header() && event->type() == QEvent::ContextMenu) {
        HandleContextMenu(details_->header()->mapTo(this, static_cast<QContextMenuEvent*>(event)->pos()));
        return true;
    }
    const bool onView = watched == view, onViewport = watched == view->viewport();
    if (!onView && !onViewport)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        return onView && !labelEditing_ && HandleKeyPress(static_cast<QKeyEvent*>(event));
    case QEvent::KeyRelease:
        return onView && HandleKeyRelease(static_cast<QKeyEvent*>(event));
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        if (onView)
            HandleFocus(event->type() == QEvent::FocusIn);
        return false;
    case QEvent::MouseButtonPress:
        return onViewport && HandleMousePress(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease:
        if (onViewport && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton &&
            HandleRightRelease(static_cast<QMouseEvent*>(event)))
            return true;
        if (onViewport && view == grid_) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const int item = HitTestItem(mouse->position().toPoint());
            // A plain click on an item of a larger selection keeps only it once no drag began.
            if (dragStart_.x() >= 0 && item >= 0 && mouse->button() == Qt::LeftButton &&
                !(mouse->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
                SelectOnly(item);
            dragStart_ = QPoint(-1, -1);
            return true;
        }
        return false;
    case QEvent::MouseMove:
        return onViewport && HandleMouseMove(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonDblClick:
        if (onViewport && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            HandleDoubleClick();
            return true;
        }
        return false;
    case QEvent::Wheel:
        if (onViewport)
            HandleWheel(static_cast<QWheelEvent*>(event));
        return false;
    case QEvent::ContextMenu:
        if (onViewport && static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Mouse &&
            HoldContextMenu())
            return true;
        if (onViewport) {
            HandleContextMenu(view->viewport()->mapTo(this, static_cast<QContextMenuEvent*>(event)->pos()));
            return true;
        }
        return false;
    case QEvent::ToolTip:
        if (onViewport && controller_->ShowInfoTips()) {
            auto* help = static_cast<QHelpEvent*>(event);
            const int item = HitTestItem(help->pos());
            if (item < 0) {
                QToolTip::hideText();
                return true;
            }
            std::vector<char> tip(1024, '\0');
            controller_->GetInfoTip(item, tip.data(), int(tip.size()));
            QToolTip::showText(help->globalPos(), QString::fromUtf8(tip.data()), view->viewport());
            return true;
        }
        return false;
    case QEvent::Leave:
        if (onViewport)
            HandleMouseLeave();
        return false;
    case QEvent::Resize:
        if (onViewport && view == grid_) {
            UpdateGridGeometry();
            SendCacheHint();
        }
        return false;
    default:
        return false;
    }
}

LRESULT FileListControl::WindowProc(Message& message)
{
    switch (message.message) {
    case WM_THUMBNAIL_ARRIVED:
        if (controller_)
            controller_->OnThumbnailArrived(LONG(message.lParam));
        return 0;
    case WM_FILELIST_RELOAD:
        Reload(0);
        return 0;
    case LVM_REDRAWITEMS:
        for (int item = std::max(0, int(message.wParam)); item <= int(message.lParam) && item < count_; ++item)
            if (IsItemVisible(item))
                RedrawItem(item, false);
        return 0;
    default:
        return 0;
    }
}
