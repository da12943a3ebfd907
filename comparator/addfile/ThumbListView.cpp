#include "comparator/addfile/ThumbListView.h"

#include "comparator/addfile/AddFileResources.h"
#include "comparator/addfile/ThumbListModel.h"
#include "core/Formatting.h"
#include "core/WindowUtils.h"
#include "imaging/Dib.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/ImageResources.h"

#include <QHeaderView>
#include <QListView>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <algorithm>
#include <cmath>

namespace {

// A thumbnail mode cell drawn by the list.
class ThumbDelegate : public QStyledItemDelegate {
public:
    explicit ThumbDelegate(CThumbListView& view) : QStyledItemDelegate(&view), view_(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (view_.GetViewMode() != kViewThumbnails) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        painter->save();
        view_.PaintThumbCell(*painter, option, index.row());
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (view_.GetViewMode() == kViewThumbnails)
            return view_.GetCellSize();
        return QStyledItemDelegate::sizeHint(option, index);
    }

private:
    CThumbListView& view_;
};

} // namespace

// Paints what the list draws over its items (the empty list's hint, the insertion mark); the
// pointer passes through it to the view below.
class CThumbListView::Overlay : public QWidget {
public:
    Overlay(CThumbListView& view, QWidget* viewport) : QWidget(viewport), view_(view)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        resize(viewport->size());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        view_.PaintOverlay(painter);
    }

private:
    CThumbListView& view_;
};

QRect ThumbPictureRect(const QRect& iconRect, int thumbWidth, int spacing)
{
    const int centre = iconRect.left() + iconRect.width() / 2;
    const int left = centre - thumbWidth / 2 - spacing;
    const int right = left + thumbWidth + 2 * spacing;
    return QRect(QPoint(left, iconRect.top() + 1), QPoint(right - 1, iconRect.bottom() - 2));
}

QRect FitThumbPicture(const QRect& box, int thumbWidth, int thumbHeight, int pictureWidth, int pictureHeight)
{
    if (pictureWidth <= 0 || pictureHeight <= 0)
        return {};
    const double scale = std::min({double(thumbWidth) / pictureWidth, double(thumbHeight) / pictureHeight, 1.0});
    const int w = std::max(1, int(std::lround(pictureWidth * scale)));
    const int h = std::max(1, int(std::lround(pictureHeight * scale)));
    return QRect(box.left() + (box.width() - w) / 2, box.top() + (box.height() - h) / 2, w, h);
}

CThumbListView::CThumbListView(QWidget* parent)
    : QWidget(parent)
{
    AddFileInstance();
    lineHeight_ = QFontMetrics(font()).height();
    model_ = new ThumbListModel(*this, this);
    list_ = new QListView(this);
    tree_ = new QTreeView(this);
    list_->setModel(model_);
    tree_->setModel(model_);
    tree_->setSelectionModel(list_->selectionModel());
    tree_->setRootIsDecorated(false);
    tree_->setItemsExpandable(false);
    tree_->setUniformRowHeights(true);
    tree_->header()->setSectionsClickable(true);
    tree_->header()->setSortIndicatorShown(false);
    list_->setItemDelegate(new ThumbDelegate(*this));
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setMovement(QListView::Static);
    list_->setResizeMode(QListView::Adjust);
    connect(tree_->header(), &QHeaderView::sectionClicked, this, [this](int column) { OnColumnClick(column); });
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(list_);
    stack_->addWidget(tree_);
    for (int i = 0; i < 3; ++i)
        tagIcons_[i] = LoadIconImage(AddFileInstance(), i == 0 ? IDI_ADDFILE_TAG_OFF : i == 1 ? IDI_ADDFILE_TAG_ON : IDI_ADDFILE_TAG_MODIFIED, 16, 16);
    RebuildCellImage();
    overlays_[0] = new Overlay(*this, list_->viewport());
    overlays_[1] = new Overlay(*this, tree_->viewport());
    for (QWidget* watched : {static_cast<QWidget*>(list_), static_cast<QWidget*>(tree_), list_->viewport(), tree_->viewport()})
        watched->installEventFilter(this);
    list_->viewport()->setAcceptDrops(true);
    tree_->viewport()->setAcceptDrops(true);
    SetViewMode(kViewReport);
}

bool CThumbListView::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    if (event->type() == QEvent::Resize)
        for (Overlay* overlay : overlays_)
            if (overlay->parentWidget() == widget)
                overlay->resize(widget->size());
    return OnViewEvent(widget, event);
}

void CThumbListView::UpdateOverlay()
{
    for (Overlay* overlay : overlays_) {
        overlay->raise();
        overlay->update();
    }
}

CThumbListView::~CThumbListView() = default;

void CThumbListView::SetViewMode(int mode)
{
    viewMode_ = mode;
    if (mode == kViewReport) {
        stack_->setCurrentWidget(tree_);
    } else {
        stack_->setCurrentWidget(list_);
        list_->setViewMode(mode == kViewSmallIcon || mode == kViewList ? QListView::ListMode : QListView::IconMode);
        list_->setWrapping(true);
        list_->setUniformItemSizes(mode == kViewThumbnails);
    }
    UpdateIconSpacing();
}

int CThumbListView::GetItemInfo(ThumbItemInfo& info)
{
    info.flags = 0;
    return 0;
}

int CThumbListView::SetDisplayOptions(const ThumbDisplayOptions& options)
{
    options_ = options;
    return 1;
}

bool CThumbListView::SetThumbSize(int width, int height, int spacing, bool force)
{
    const bool changed = width != thumbWidth_ || height != thumbHeight_ || spacing != spacing_;
    if (!changed && !force)
        return false;
    thumbWidth_ = width;
    thumbHeight_ = height;
    spacing_ = spacing;
    RebuildCellImage();
    if (viewMode_ == kViewThumbnails)
        MeasureCaptionHeight();
    UpdateIconSpacing();
    InvalidateAll();
    return changed;
}

void CThumbListView::RebuildCellImage()
{
    cellImageSize_ = QSize(thumbWidth_ + 2 * spacing_,
                           thumbHeight_ + 2 * spacing_ + options_.ShownTextLines() * lineHeight_);
}

QSize CThumbListView::GetCellSize() const
{
    const int width = thumbWidth_ + 2 * spacing_ + 4;
    int height = thumbHeight_ + 2 * spacing_ + 8 + options_.ShownTextLines() * lineHeight_;
    if (options_.showFileName)
        height += lineHeight_ + 4;
    if (captionHeight_)
        height += captionHeight_ - lineHeight_;
    return QSize(width, height);
}

void CThumbListView::UpdateIconSpacing()
{
    if (viewMode_ == kViewThumbnails) {
        list_->setGridSize(GetCellSize());
    } else if (viewMode_ == kViewSmallIcon || viewMode_ == kViewList) {
        list_->setGridSize(QSize(150, lineHeight_ + 4));
    } else {
        list_->setGridSize(QSize());
    }
    UpdateAlignment();
    list_->doItemsLayout();
}

void CThumbListView::MeasureCaptionHeight()
{
    captionHeight_ = 0;
    if (!options_.ShowsCaption() || GetItemCount() == 0)
        return;
    const int width = GetCellImageSize().width();
    int tallest = 0;
    for (int i = 0; i < GetItemCount(); ++i) {
        ThumbItemInfo info;
        info.index = i;
        info.flags = kThumbInfoCaption;
        GetItemInfo(info);
        if (!(info.flags & kThumbInfoCaption) || !info.captionText[0])
            continue;
        RECT rect{0, 0, width, 0};
        MeasureDrawText(font(), GetItemText(i).toStdString(), &rect, DT_WORDBREAK | DT_NOPREFIX | DT_CENTER);
        tallest = std::max(tallest, int(rect.bottom - rect.top));
    }
    captionHeight_ = tallest ? tallest + 2 : 0;
}

void CThumbListView::SetSingleSelection(bool single)
{
    const auto mode = single ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection;
    list_->setSelectionMode(mode);
    tree_->setSelectionMode(mode);
}

void CThumbListView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateAlignment();
}

void CThumbListView::UpdateAlignment()
{
    alignLeft_ = GetCellSize().height() * 1.5 > height();
    // Aligned left, cells fill a column before the next: in a low pane that is one row.
    list_->setFlow(viewMode_ == kViewThumbnails && alignLeft_ ? QListView::TopToBottom : QListView::LeftToRight);
}

// ---- Rows ----

int CThumbListView::GetItemCount() const { return model_->rowCount(); }

int CThumbListView::InsertItem(int position, const QString& text, void* param)
{
    return model_->Insert(position, text, param);
}

bool CThumbListView::DeleteItem(int index)
{
    if (index < 0 || index >= GetItemCount())
        return false;
    // The row goes first: the views ask about the rows around it while it is removed.
    void* param = model_->Param(index);
    model_->Remove(index);
    OnDeleteItem(index, param);
    return true;
}

void CThumbListView::DeleteAllItemsOfView()
{
    std::vector<void*> params;
    for (int i = 0; i < GetItemCount(); ++i)
        params.push_back(model_->Param(i));
    model_->RemoveAll();
    for (std::size_t i = 0; i < params.size(); ++i)
        OnDeleteItem(int(i), params[i]);
}

void* CThumbListView::GetItemParam(int index) const { return model_->Param(index); }
QString CThumbListView::GetItemText(int index) const { return model_->Text(index); }
void CThumbListView::SetItemText(int index, const QString& text) { model_->SetText(index, text); }

void CThumbListView::SortItems(const std::function<int(void*, void*)>& compare) { model_->Sort(compare); }

int CThumbListView::MoveItem(int from, int before)
{
    if (from < 0 || from >= GetItemCount())
        return -1;
    before = std::clamp(before, 0, GetItemCount());
    model_->Move(from, before);
    return before > from ? before - 1 : before;
}

void CThumbListView::SetColumns(const std::vector<ThumbColumn>& columns)
{
    model_->SetColumns(columns);
    for (int i = 0; i < int(columns.size()); ++i)
        tree_->setColumnWidth(i, columns[i].width);
}

void CThumbListView::SetSortArrow(int column, bool ascending)
{
    QHeaderView* header = tree_->header();
    header->setSortIndicatorShown(column >= 0);
    header->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

int CThumbListView::GetSortArrowColumn() const
{
    const QHeaderView* header = tree_->header();
    return header->isSortIndicatorShown() ? header->sortIndicatorSection() : -1;
}

std::vector<int> CThumbListView::GetSelectedItems() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : list_->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CThumbListView::SetItemSelected(int index, bool selected)
{
    if (index < 0 || index >= GetItemCount())
        return;
    const auto flags = (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows;
    list_->selectionModel()->select(model_->index(index, 0), flags);
    if (selected)
        list_->selectionModel()->setCurrentIndex(model_->index(index, 0), QItemSelectionModel::NoUpdate);
}

void CThumbListView::ClearSelection() { list_->selectionModel()->clearSelection(); }

int CThumbListView::GetFocusedItem() const
{
    const QModelIndex current = list_->selectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void CThumbListView::EnsureVisible(int index)
{
    if (viewMode_ == kViewReport)
        tree_->scrollTo(model_->index(index, 0));
    else
        list_->scrollTo(model_->index(index, 0));
}

void CThumbListView::SetFocusedItem(int index)
{
    if (index >= 0 && index < GetItemCount())
        list_->selectionModel()->setCurrentIndex(model_->index(index, 0), QItemSelectionModel::NoUpdate);
}

int CThumbListView::HitTest(const QPoint& point) const
{
    const QModelIndex index = viewMode_ == kViewReport ? tree_->indexAt(point) : list_->indexAt(point);
    return index.isValid() ? index.row() : -1;
}

QSize CThumbListView::GetItemSpacing() const
{
    if (viewMode_ == kViewReport)
        return QSize(tree_->viewport()->width(), tree_->sizeHintForRow(0));
    const QSize grid = list_->gridSize();
    return grid.isValid() ? grid : GetItemBounds(0).size();
}

int CThumbListView::NeighbourAt(int index, const QPoint& offset) const
{
    const QRect bounds = GetItemBounds(index);
    if (bounds.isEmpty())
        return -1;
    const int found = HitTest(bounds.center() + offset);
    return found == index ? -1 : found;
}

int CThumbListView::ItemToRight(int index) const { return NeighbourAt(index, QPoint(GetItemSpacing().width(), 0)); }
int CThumbListView::ItemBelow(int index) const { return NeighbourAt(index, QPoint(0, GetItemSpacing().height())); }

QPoint CThumbListView::GetScrollPosition() const
{
    const QAbstractItemView* view = viewMode_ == kViewReport ? static_cast<QAbstractItemView*>(tree_) : list_;
    return QPoint(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
}

QWidget* CThumbListView::Viewport() const
{
    return viewMode_ == kViewReport ? tree_->viewport() : list_->viewport();
}

QRect CThumbListView::GetItemBounds(int index) const
{
    if (index < 0 || index >= GetItemCount())
        return {};
    if (viewMode_ == kViewReport)
        return tree_->visualRect(model_->index(index, 0));
    return list_->visualRect(model_->index(index, 0));
}

QRect CThumbListView::IconRectInCell(const QRect& cell) const
{
    const QSize image = GetCellImageSize();
    return QRect(cell.left() + (cell.width() - image.width()) / 2, cell.top() + 2, image.width(), image.height());
}

QRect CThumbListView::GetItemIconRect(int index) const
{
    const QRect bounds = GetItemBounds(index);
    return viewMode_ == kViewThumbnails ? IconRectInCell(bounds) : bounds;
}

QRect CThumbListView::GetItemLabelRect(int index) const
{
    const QRect icon = GetItemIconRect(index);
    const int height = captionHeight_ ? captionHeight_ : lineHeight_ + 2;
    return QRect(icon.left(), icon.bottom() + 1 + extraLabelHeight_, icon.width(), height);
}

void CThumbListView::InvalidateRect(const QRect& rect) { Viewport()->update(rect); }
void CThumbListView::InvalidateAll() { Viewport()->update(); }

LRESULT CThumbListView::WindowProc(Message&) { return 0; }

QIcon CThumbListView::GetItemIcon(int) { return {}; }

// ---- Drawing ----

void CThumbListView::PaintThumbCell(QPainter& painter, const QStyleOptionViewItem& option, int index)
{
    const bool selected = option.state & QStyle::State_Selected;
    const bool focused = (option.state & QStyle::State_HasFocus) && list_->hasFocus();
    const QRect iconRect = IconRectInCell(option.rect);
    QRect pictureRect = ThumbPictureRect(iconRect, thumbWidth_, spacing_);

    ThumbItemInfo info;
    info.index = index;
    info.cellWidth = pictureRect.width();
    info.cellHeight = pictureRect.height();
    info.colourDepth = GetScreenColorDepth();
    info.flags = 0x0FD | (options_.metadataTemplate.empty() ? 0 : kThumbInfoCaption);
    GetItemInfo(info);
    pictureRect.setBottom(pictureRect.bottom() - options_.ShownTextLines() * (lineHeight_ - 4));

    PaintPicture(painter, pictureRect, info, selected, index);
    PaintTextLines(painter, pictureRect, info, selected);
    if (options_.showFileName || options_.ShowsCaption()) {
        QRect label(option.rect.left(), iconRect.bottom() + 1 + extraLabelHeight_, option.rect.width(),
                    captionHeight_ ? captionHeight_ : lineHeight_ + 2);
        PaintCaptionBox(painter, label, pictureRect, info, index, selected);
    }
    if (focused)
        painter.drawRect(pictureRect.adjusted(0, 0, -1, -1));
    if (!tagBoxesHidden_)
        PaintTagIcon(painter, iconRect, info.flags & kThumbInfoTagState ? info.tagState : 0);
}

void CThumbListView::PaintPicture(QPainter& painter, const QRect& pictureRect, const ThumbItemInfo& info, bool selected,
                                  int index)
{
    const QPalette& pal = palette();
    painter.fillRect(pictureRect, selected ? pal.highlight() : pal.light());
    if (spacing_ > 0) {
        painter.setPen(pal.color(QPalette::Mid));
        painter.drawRect(pictureRect.adjusted(0, 0, -1, -1));
    }
    const Dib* dib = (info.flags & kThumbInfoPicture) ? info.picture : nullptr;
    if (dib && dib->header) {
        const QRect target = FitThumbPicture(pictureRect, thumbWidth_, thumbHeight_, dib->GetWidth(), dib->GetHeight());
        DrawDib(painter, target, *dib->header, dib->GetColorTable(), dib->bits);
        if (spacing_ > 3) {
            painter.setPen(pal.color(QPalette::Dark));
            painter.drawRect(target.adjusted(-1, -1, 0, 0));
        }
        return;
    }
    const QIcon icon = GetItemIcon(index);
    if (!icon.isNull()) {
        const QRect iconBox(pictureRect.center() - QPoint(16, 16), QSize(32, 32));
        painter.setOpacity(selected ? 0.5 : 1.0);
        icon.paint(&painter, iconBox);
        painter.setOpacity(1.0);
    }
}

int CThumbListView::PaintTextLines(QPainter& painter, const QRect& pictureRect, const ThumbItemInfo& info, bool selected)
{
    std::vector<QString> lines;
    if (options_.showFileSize && (info.flags & kThumbInfoFileSize)) {
        char grouped[64];
        const LONGLONG kb = (LONGLONG(info.fileSize) + 1023) / 1024;
        FormatInt64Grouped(DWORD(kb), DWORD(kb >> 32), grouped, sizeof grouped);
        lines.push_back(QString::fromUtf8(grouped) + " KB");
    }
    if (options_.showDate && (info.flags & kThumbInfoDate))
        lines.push_back(QString::fromUtf8(info.dateText));
    if (options_.showDimensions && (info.flags & kThumbInfoDimensions))
        lines.push_back(QString("%1 x %2 x %3").arg(info.width).arg(info.height).arg(info.bitDepth));
    if (options_.showType && (info.flags & kThumbInfoType))
        lines.push_back(QString::fromUtf8(info.typeText));
    painter.setPen(selected ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::WindowText));
    int top = pictureRect.bottom() - spacing_ / 2 - 4;
    for (const QString& line : lines) {
        const QRect rect(pictureRect.left(), top, pictureRect.width(), lineHeight_);
        painter.drawText(rect, Qt::AlignHCenter | Qt::TextSingleLine,
                         painter.fontMetrics().elidedText(line, Qt::ElideRight, rect.width()));
        top += lineHeight_ - 4;
    }
    return int(lines.size());
}

void CThumbListView::PaintCaptionBox(QPainter& painter, const QRect& labelRect, const QRect& pictureRect,
                                     const ThumbItemInfo& info, int index, bool selected)
{
    const QRect label(pictureRect.left(), labelRect.top(), pictureRect.width(), labelRect.height());
    const QRect box = label.adjusted(-1, -3, 2, -2);
    painter.fillRect(box, palette().base());
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    const QColor text = (info.flags & kThumbInfoTextColour) ? QColor(GetRValue(info.textColour), GetGValue(info.textColour),
                                                                      GetBValue(info.textColour))
                                                            : palette().color(QPalette::Text);
    painter.setPen(text);
    const QRect inner = box.adjusted(2, 1, -2, -1);
    const bool wrap = (info.flags & kThumbInfoCaption) && info.captionText[0];
    const QString shown =
        wrap ? GetItemText(index) : painter.fontMetrics().elidedText(GetItemText(index), Qt::ElideRight, inner.width());
    painter.drawText(inner, Qt::AlignCenter | (wrap ? Qt::TextWordWrap : Qt::TextSingleLine), shown);
}

void CThumbListView::PaintTagIcon(QPainter& painter, const QRect& iconRect, int tagState)
{
    const QImage& icon = tagIcons_[std::clamp(tagState, 0, 2)];
    if (!icon.isNull())
        painter.drawImage(iconRect.topLeft() + QPoint(5, 5), icon);
}

QPixmap CThumbListView::CreateDragImage(const QPoint& cursor, QPoint* hotSpot) const
{
    if (viewMode_ != kViewThumbnails)
        return {};
    const QRect area = QRect(cursor - QPoint(150, 150), QSize(300, 300)).intersected(list_->viewport()->rect());
    QPixmap image(300, 300);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawPixmap(QPoint(0, 0), list_->viewport()->grab(area));
    const std::vector<int> selected = GetSelectedItems();
    for (int i = 0; i < GetItemCount(); ++i) {
        const QRect bounds = GetItemBounds(i);
        if (!bounds.intersects(area) || std::binary_search(selected.begin(), selected.end(), i))
            continue;
        painter.fillRect(bounds.translated(-area.topLeft()), Qt::white);
    }
    if (hotSpot)
        *hotSpot = cursor - area.topLeft();
    return image;
}
