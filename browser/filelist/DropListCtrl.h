#pragma once
// CDropListCtrl: a report list whose cells in columns 2 and 3 hold a yes/no choice. A click on
// such a cell opens a drop-down combo box (CComboItem) over the cell with the two answers; the
// answer chosen goes into the cell and into the row's record. The catalogue scan wizard's
// folder page lists its folders in one (columns: folder, location, subfolders).
//
// Row record: each row may carry its owner's record of 32-bit fields; the control writes the
// answer of column 3 into the second field and that of column 2 into the third, 1 for yes and 0
// for no. A record whose fields do not lie 32 bits apart (one that starts with a pointer) names
// the two fields itself. The owner keeps the records alive while the rows show them.
//
// Threads: the user-interface thread.

#include <QComboBox>
#include <QTableWidget>
#include <QVariant>

#include <cstdint>
#include <optional>

class CDropListCtrl;

// The end of an in-place edit as the list hears it: the cell, the chosen text (none when the
// edit was cancelled) and the item data of the chosen entry.
struct ComboEndEdit {
    int controlId = 187;
    int item = -1;
    int subItem = -1;
    std::optional<QString> text;
    QVariant itemData;
};

// The string-table ids of the two answers and of the folder page's columns.
enum : unsigned {
    IDS_FOLDER_COLUMN = 980,
    IDS_LOCATION_COLUMN = 981,
    IDS_SUBFOLDERS_COLUMN = 982,
    IDS_CHOICE_YES = 1346,
    IDS_CHOICE_NO = 1347,
};

// An in-place drop-down over one cell: it takes the list's font, the strings and the focus.
// Enter, a choice from the closed-up list, or a click elsewhere ends the edit with the chosen
// text; Escape ends it cancelled. It tells the list once, only when an entry was selected,
// and then deletes itself. data, when given, holds each string's item data.
class CComboItem : public QComboBox {
public:
    CComboItem(CDropListCtrl* list, int item, int column, const QStringList& strings, const QVariantList& data = {});

    int Item() const { return item_; }
    int Column() const { return column_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Finish();

    CDropListCtrl* list_;
    int item_, column_;
    bool cancelled_ = false;
    bool finished_ = false;
};

class CDropListCtrl : public QTableWidget {
public:
    explicit CDropListCtrl(QWidget* parent = nullptr);

    // The row's record (null: none), a run of 32-bit fields; the row must exist.
    void SetRowRecord(int row, std::int32_t* record);
    std::int32_t* GetRowRecord(int row) const;
    // The row's record by its second and third fields (either may be null).
    void SetRowFields(int row, std::int32_t* second, std::int32_t* third);

    // A click on the cell: the control takes the focus; columns 2 and 3 open the choice.
    void OnClick(int item, int column);
    // Scrolls the cell into view (a cell left of the visible area or past its right edge is
    // scrolled to the left edge) and opens the combo over it; null when the cell does not
    // exist.
    CComboItem* ShowChoiceCombo(int item, int column);
    // The end of an edit: nothing when it was cancelled (no text) or the item is -1;
    // otherwise the cell gets the text and the record the answer.
    void OnEndLabelEdit(int item, int column, const std::optional<QString>& text);
    // What an in-place editor reports when it ends; the default fills the cell.
    virtual void OnEndEdit(const ComboEndEdit& edit) { OnEndLabelEdit(edit.item, edit.subItem, edit.text); }
};
