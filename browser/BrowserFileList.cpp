#include "browser/BrowserFileList.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

CBrowserFileList::CBrowserFileList(HINSTANCE instance, QWidget* parent) : QListWidget(parent), instance_(instance)
{
    setObjectName(QStringLiteral("fileList"));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(this, &QListWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
}

void CBrowserFileList::SetEntries(const CDirRefTable& entries)
{
    clear();
    entries_ = entries;
    for (std::int32_t i = 0; i < entries_.GetCount(); ++i)
        addItem(QString::fromStdString(entries_[i]->GetName()));
    SelectionChanged();
}

void CBrowserFileList::GetEntries(CDirRefTable& out, bool all)
{
    for (std::int32_t i = 0; i < entries_.GetCount(); ++i)
        if (all || (item(i) && item(i)->isSelected()))
            out.Add(entries_[i]);
}

int CBrowserFileList::GetSelectedCount() const
{
    return static_cast<int>(selectedItems().size());
}

DirEntryRefCountPtr CBrowserFileList::GetFocusedEntry()
{
    const int row = currentRow();
    return row >= 0 && row < entries_.GetCount() ? entries_[row] : DirEntryRefCountPtr();
}

// The summary of the stand-in list: the count and which entries are folders; a folder is no
// still image.
void CBrowserFileList::SelectionChanged()
{
    CDirRefTable selected;
    GetEntries(selected, false);
    int containers = 0;
    for (std::int32_t i = 0; i < selected.GetCount(); ++i)
        containers += selected[i]->IsContainer() ? 1 : 0;
    const int count = selected.GetCount();
    summary_.Preset(count, 1, 1, 1, 1, count > containers ? 1 : 0, containers > 0 ? 1 : 0, containers == 0 ? 1 : 0);
}

void CBrowserFileList::SetViewFilterMode(UINT stringId, bool redraw)
{
    emptyTextId_ = stringId;
    if (redraw)
        viewport()->update();
}

int CBrowserFileList::GetCachedTopIndex(bool recompute)
{
    if (recompute) {
        const QModelIndex top = indexAt(QPoint(1, 1));
        cachedTopIndex_.store(top.isValid() ? top.row() : 0);
    }
    return cachedTopIndex_.load();
}

void CBrowserFileList::Relayout()
{
    QResizeEvent event(size(), size());
    resizeEvent(&event);
    viewport()->update();
}

void CBrowserFileList::RedrawItem(LONG key)
{
    for (std::int32_t i = 0; i < entries_.GetCount(); ++i)
        if (entries_[i]->GetSerial() == key && item(i))
            update(indexFromItem(item(i)));
}

void CBrowserFileList::paintEvent(QPaintEvent* event)
{
    QListWidget::paintEvent(event);
    if (count() != 0 || emptyTextId_ == 0)
        return;
    const char* text = FindResourceString(instance_, emptyTextId_);
    QPainter painter(viewport());
    painter.drawText(viewport()->rect().adjusted(8, 8, -8, -8), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     QString::fromUtf8(text ? text : ""));
}

void CBrowserFileList::scrollContentsBy(int dx, int dy)
{
    QListWidget::scrollContentsBy(dx, dy);
    GetCachedTopIndex(true);
}

void CBrowserFileList::resizeEvent(QResizeEvent* event)
{
    QListWidget::resizeEvent(event);
    GetCachedTopIndex(true);
}
