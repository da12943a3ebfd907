#include "comparator/addfile/ThumbListModel.h"

#include <algorithm>

int ThumbListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int ThumbListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : std::max(1, int(columns_.size()));
}

QVariant ThumbListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !Valid(index.row()))
        return {};
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return column == 0 ? rows_[row].text : view_.GetColumnText(row, column);
    case Qt::DecorationRole:
        return column == 0 ? QVariant(view_.GetItemIcon(row)) : QVariant();
    case Qt::TextAlignmentRole:
        return column < int(columns_.size()) ? QVariant(int(columns_[column].alignment | Qt::AlignVCenter)) : QVariant();
    case Qt::ForegroundRole: {
        ThumbItemInfo info;
        info.index = row;
        info.flags = kThumbInfoTextColour;
        view_.GetItemInfo(info);
        if (!(info.flags & kThumbInfoTextColour))
            return {};
        return QColor(GetRValue(info.textColour), GetGValue(info.textColour), GetBValue(info.textColour));
    }
    default:
        return {};
    }
}

QVariant ThumbListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= int(columns_.size()))
        return {};
    if (role == Qt::DisplayRole)
        return columns_[section].text;
    if (role == Qt::TextAlignmentRole)
        return int(columns_[section].alignment | Qt::AlignVCenter);
    return {};
}

int ThumbListModel::Insert(int position, const QString& text, void* param)
{
    const int row = std::clamp(position, 0, int(rows_.size()));
    beginInsertRows({}, row, row);
    rows_.insert(rows_.begin() + row, Row{text, param});
    endInsertRows();
    return row;
}

void ThumbListModel::Remove(int row)
{
    if (!Valid(row))
        return;
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
}

void ThumbListModel::RemoveAll()
{
    beginResetModel();
    rows_.clear();
    endResetModel();
}

void* ThumbListModel::Param(int row) const { return Valid(row) ? rows_[row].param : nullptr; }
QString ThumbListModel::Text(int row) const { return Valid(row) ? rows_[row].text : QString(); }

void ThumbListModel::SetText(int row, const QString& text)
{
    if (!Valid(row))
        return;
    rows_[row].text = text;
    Q_EMIT dataChanged(index(row, 0), index(row, 0));
}

void ThumbListModel::Sort(const std::function<int(void*, void*)>& compare)
{
    Q_EMIT layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    std::vector<void*> oldOrder;
    for (const Row& r : rows_)
        oldOrder.push_back(r.param);
    std::stable_sort(rows_.begin(), rows_.end(), [&](const Row& a, const Row& b) { return compare(a.param, b.param) < 0; });
    QModelIndexList after;
    for (const QModelIndex& old : before) {
        const auto it = std::find_if(rows_.begin(), rows_.end(),
                                     [&](const Row& r) { return r.param == oldOrder[old.row()]; });
        after.append(index(int(it - rows_.begin()), old.column()));
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged();
}

void ThumbListModel::Move(int from, int before)
{
    before = std::clamp(before, 0, int(rows_.size()));
    if (!Valid(from) || before == from || before == from + 1)
        return;
    beginMoveRows({}, from, from, {}, before);
    Row row = rows_[from];
    rows_.erase(rows_.begin() + from);
    rows_.insert(rows_.begin() + (before > from ? before - 1 : before), row);
    endMoveRows();
}

void ThumbListModel::SetColumns(const std::vector<ThumbColumn>& columns)
{
    beginResetModel();
    columns_ = columns;
    endResetModel();
}
