#include "browser/BrowserFileList.h"

#include "model/EntrySelection.h"
#include "model/EntryTree.h"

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

int CBrowserFileList::GetSelectedCount()
{
    return static_cast<int>(selectedItems().size());
}

DirEntryRefCountPtr CBrowserFileList::GetFocusedEntry()
{
    const int row = currentRow();
    return row >= 0 && row < entries_.GetCount() ? entries_[row] : DirEntryRefCountPtr();
}

void CBrowserFileList::SelectionChanged()
{
    CDirRefTable selected;
    GetEntries(selected, false);
    ComputeEntrySelection(summary_, selected);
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

// ---- Notices and commands

bool CBrowserFileList::Update(Observable*, void* hint)
{
    const auto* notice = static_cast<const BrowserNotification*>(hint);
    switch (notice->code) {
    case 14: AddFromSource(notice->value != 0); break;
    case 15:
        if (const auto* paths = reinterpret_cast<const StringTable*>(notice->value))
            RemovePaths(*paths);
        break;
    default: break;
    }
    return false;
}

// The entries the source lists that the list lacks join it at the end; the items already
// listed keep their selection.
void CBrowserFileList::AddFromSource(bool select)
{
    if (!source_)
        return;
    CDirRefTable listed;
    source_(listed);
    std::vector<int> added;
    for (std::int32_t i = 0; i < listed.GetCount(); ++i) {
        bool present = false;
        for (std::int32_t j = 0; j < entries_.GetCount() && !present; ++j)
            present = entries_[j].Get() == listed[i].Get();
        if (present)
            continue;
        entries_.Add(listed[i]);
        addItem(QString::fromStdString(listed[i]->GetName()));
        added.push_back(static_cast<int>(listed[i]->GetSerial()));
    }
    if (select && !added.empty())
        SelectItemsByKey(added);
    SelectionChanged();
}

void CBrowserFileList::RemovePaths(const StringTable& paths)
{
    for (std::int32_t p = 0; p < paths.GetCount(); ++p) {
        const std::string path = paths[p] ? paths[p] : "";
        for (std::int32_t i = entries_.GetCount() - 1; i >= 0; --i)
            if (entries_[i]->GetPath() == path) {
                delete takeItem(i);
                entries_.RemoveAt(i);
            }
    }
    SelectionChanged();
}

void CBrowserFileList::SelectItemsByKey(const std::vector<int>& keys)
{
    const QSignalBlocker quiet(this);
    clearSelection();
    setCurrentRow(-1, QItemSelectionModel::NoUpdate);
    bool first = true;
    for (std::int32_t i = 0; i < entries_.GetCount(); ++i) {
        if (std::find(keys.begin(), keys.end(), static_cast<int>(entries_[i]->GetSerial())) == keys.end())
            continue;
        item(i)->setSelected(true);
        if (first) {
            setCurrentRow(i, QItemSelectionModel::Select);
            scrollToItem(item(i));
            first = false;
        }
    }
    SelectionChanged();
    viewport()->repaint();
}

void CBrowserFileList::SetViewMode(int style)
{
    CDirRefTable selected;
    GetEntries(selected, false);
    std::vector<int> keys;
    for (std::int32_t i = 0; i < selected.GetCount(); ++i)
        keys.push_back(static_cast<int>(selected[i]->GetSerial()));
    if (style >= 0 && style <= 5) {
        style_ = style;
        setViewMode(style == 0 || style == 3 || style == 4 || style == 5 ? QListView::IconMode : QListView::ListMode);
    }
    CDirRefTable entries(entries_);
    SetEntries(entries);
    SelectItemsByKey(keys);
}

void CBrowserFileList::AutoFitColumns()
{
    if (style_ != 1 && style_ != 5)
        return;
    ++autoFits_;
    viewport()->update();
}

void CBrowserFileList::RebuildColumns(int rebuild)
{
    viewport()->update();
}

// ---- Selection and edit commands

int CBrowserFileList::SelectWhere(const std::function<bool(CDirEntry&)>& test)
{
    int selected = 0;
    {
        const QSignalBlocker quiet(this);
        clearSelection();
        for (std::int32_t i = 0; i < entries_.GetCount(); ++i) {
            if (!item(i) || !test(*entries_[i].Get()))
                continue;
            item(i)->setSelected(true);
            if (selected++ == 0) {
                setCurrentRow(i, QItemSelectionModel::NoUpdate);
                scrollToItem(item(i));
            }
        }
    }
    SelectionChanged();
    viewport()->update();
    return selected;
}

int CBrowserFileList::SelectAll()
{
    return SelectWhere([](CDirEntry&) { return true; });
}

int CBrowserFileList::SelectAllFiles()
{
    return SelectWhere([](CDirEntry& entry) { return !entry.IsContainer(); });
}

int CBrowserFileList::SelectAllPictures()
{
    return SelectWhere([](CDirEntry& entry) { return entry.IsImage(); });
}

void CBrowserFileList::DeselectAll()
{
    clearSelection();
    SelectionChanged();
}

void CBrowserFileList::InvertSelection()
{
    {
        const QSignalBlocker quiet(this);
        for (int i = 0; i < count(); ++i)
            item(i)->setSelected(!item(i)->isSelected());
    }
    SelectionChanged();
    viewport()->update();
}

void CBrowserFileList::SelectByRating(int rating)
{
    SelectWhere([rating](CDirEntry& entry) {
        const int own = entry.GetRating(0);
        return rating < 0 ? own <= 0 : own == rating;
    });
}

void CBrowserFileList::MoveSelection(int step)
{
    const int next = currentRow() + step;
    if (currentRow() < 0 || next < 0 || next >= count())
        return;
    {
        const QSignalBlocker quiet(this);
        clearSelection();
        setCurrentRow(next, QItemSelectionModel::NoUpdate);
        item(next)->setSelected(true);
        scrollToItem(item(next));
    }
    SelectionChanged();
}

void CBrowserFileList::SelectNext()
{
    MoveSelection(1);
}

void CBrowserFileList::SelectPrevious()
{
    MoveSelection(-1);
}

bool CBrowserFileList::IsFocusOnFirst()
{
    return currentRow() == 0;
}

bool CBrowserFileList::IsFocusOnLast()
{
    return count() > 0 && currentRow() == count() - 1;
}
