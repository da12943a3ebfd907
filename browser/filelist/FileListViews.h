#pragma once
// The views and the model behind FileListControl (its own header says how they share the
// work). Only the control makes them.
//
// Threads: the user-interface thread.

#include <QAbstractScrollArea>
#include <QAbstractTableModel>
#include <QListView>
#include <QTreeView>

class FileListControl;
class QItemSelection;

// The owner-data model: it answers the count and asks the controller for each text when a
// view paints it. Rows are added and removed, never reset, so the selection survives a
// growing list.
class FileListModel : public QAbstractTableModel {
public:
    explicit FileListModel(FileListControl* control);

    void SetCount(int count);
    void SetColumns(int columns);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    FileListControl* control_;
    int count_ = 0;
    int columns_ = 1;
};

// The grid of the thumbnails, icons and tiles modes and of the filmstrip: it paints through
// the control and tells it of every scroll.
class ThumbGridView : public QAbstractScrollArea {
public:
    explicit ThumbGridView(FileListControl* control);
    // Repaints the cells of the items of the selection range.
    void UpdateItems(const QItemSelection& items);

protected:
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    FileListControl* control_;
};

// Details (mode 1) and thumbnails with details (mode 5): rows of one height; mode 5 rows are
// drawn by the thumbnail painter.
class DetailsView : public QTreeView {
public:
    explicit DetailsView(FileListControl* control);
    // 0: the font's row height.
    void SetRowHeight(int height);
    int RowHeight() const { return rowHeight_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    FileListControl* control_;
    int rowHeight_ = 0;
};

// The list mode (2): names in columns, of uniform size.
class ListModeView : public QListView {
public:
    explicit ListModeView(FileListControl* control);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FileListControl* control_;
};
