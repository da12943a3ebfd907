#pragma once
// The rows of a CThumbListView: a text and an opaque parameter each. Column texts past the
// first and the rows' icons are asked of the view when a Qt view shows them, as the list
// control asks its owner for what it shows.
//
// Threads: the user-interface thread.

#include "comparator/addfile/ThumbListView.h"

#include <QAbstractTableModel>

#include <functional>
#include <vector>

class ThumbListModel : public QAbstractTableModel {
public:
    ThumbListModel(CThumbListView& view, QObject* parent) : QAbstractTableModel(parent), view_(view) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int Insert(int position, const QString& text, void* param);
    void Remove(int row);
    void RemoveAll();
    void* Param(int row) const;
    QString Text(int row) const;
    void SetText(int row, const QString& text);
    void Sort(const std::function<int(void*, void*)>& compare);
    // Moves row from so that it stands before the row now at before (the end for the count).
    void Move(int from, int before);
    void SetColumns(const std::vector<ThumbColumn>& columns);

private:
    struct Row {
        QString text;
        void* param = nullptr;
    };
    bool Valid(int row) const { return row >= 0 && row < int(rows_.size()); }

    CThumbListView& view_;
    std::vector<Row> rows_;
    std::vector<ThumbColumn> columns_;
};
