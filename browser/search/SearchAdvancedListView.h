#pragma once
// CSearchAdvancedListView: the list of search conditions, each drawn as one sentence (field,
// operator, value, and for Between "與" and the second value) with the operator and values
// underlined like links. Clicking an underlined part edits it in place: a drop-down of
// operators, an edit for numbers and texts, or a dialog for dates, lookup-list items and
// fractions. Enter in an edit commits, Escape cancels.
//
// Threads: user-interface thread only.

#include "browser/search/SearchConditions.h"

#include <QListWidget>
#include <QRect>

#include <memory>
#include <string>

class QComboBox;
class QLineEdit;

enum : int {
    IDC_CONDITION_OPERATORS = 1000,
    IDC_CONDITION_VALUE1 = 1001,
    IDC_CONDITION_VALUE2 = 1002,
};

// One row: the condition and where its parts were last laid out, for hit tests.
struct SearchConditionItem {
    explicit SearchConditionItem(std::unique_ptr<CSearchProperty> c) : condition(std::move(c)) {}
    std::unique_ptr<CSearchProperty> condition;
    std::string value1Text, value2Text, operatorText;
    QRect icon, name, oper, value1, andWord, value2;
    bool measured = false;
};

class CSearchAdvancedListView : public QListWidget {
public:
    // Spare pixels kept right of the widest sentence.
    static constexpr int kSpare = 31;

    explicit CSearchAdvancedListView(QWidget* parent = nullptr);
    ~CSearchAdvancedListView() override;

    void SetUp();
    // Appends a row for the item (owned by the caller); true on success.
    bool InsertCondition(SearchConditionItem* item);
    SearchConditionItem* ItemAt(int row) const;
    // Lays the row's parts out in viewport coordinates and refreshes its texts.
    void LayOutRow(int row);
    // The in-place editing of the part under the point, as a click does.
    void ClickAt(const QPoint& point);
    // The width the column needs for the widest sentence.
    int ColumnWidth() const { return columnWidth_; }
    bool IsHovering() const { return hovering_; }

    QComboBox* Operators() const { return operators_; }
    QLineEdit* ValueEdit(bool second) const { return second ? value2_ : value1_; }
    SearchConditionItem* EditingItem() const { return editing_; }

    // The dialogs of dates, lookup items and fractions, replaceable by tests; each answers
    // true after OK.
    std::function<bool(CDateSearchProperty&)> editDates;
    std::function<bool(CListSearchProperty&)> editItems;
    std::function<bool(CRationalSearchProperty&, bool second)> editRational;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class SearchConditionDelegate;
    bool IsClickable(const SearchConditionItem& item, const QPoint& point) const;
    void OpenOperators(SearchConditionItem& item);
    void OpenValue(SearchConditionItem& item, bool second);
    void CommitOperator();
    void CommitValue(bool second);
    void CancelEdit(QLineEdit* edit);
    void Measure(SearchConditionItem& item);
    bool RunDates(CDateSearchProperty& condition);
    bool RunItems(CListSearchProperty& condition);
    bool RunRational(CRationalSearchProperty& condition, bool second);

    QFont underline_;
    QComboBox* operators_ = nullptr;
    QLineEdit* value1_ = nullptr;
    QLineEdit* value2_ = nullptr;
    SearchConditionItem* editing_ = nullptr;
    int averageCharWidth_ = 0;
    int columnWidth_ = 0;
    bool hovering_ = false;
};
