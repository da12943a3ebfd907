#include "browser/filelist/DropListCtrl.h"

#include "browser/filelist/FileListResources.h"

#include <algorithm>

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>

namespace {

constexpr int kRecordRole = Qt::UserRole + 1;
constexpr int kSecondFieldRole = Qt::UserRole + 2;
constexpr int kThirdFieldRole = Qt::UserRole + 3;

QVariant FieldData(std::int32_t* field)
{
    return QVariant::fromValue(reinterpret_cast<quintptr>(field));
}

std::int32_t* FieldOf(const QTableWidgetItem* cell, int role)
{
    return cell ? reinterpret_cast<std::int32_t*>(cell->data(role).value<quintptr>()) : nullptr;
}

QString Answer(unsigned id)
{
    return QString::fromUtf8(FileListString(id));
}

} // namespace

CComboItem::CComboItem(CDropListCtrl* list, int item, int column, const QStringList& strings, const QVariantList& data)
    : QComboBox(list->viewport()), list_(list), item_(item), column_(column)
{
    setObjectName("187");
    setFont(list->font());
    addItems(strings);
    for (int i = 0; i < std::min(int(data.size()), count()); ++i)
        setItemData(i, data[i]);
    setFocus();
    connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int) { list_->setFocus(); });
}

void CComboItem::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        cancelled_ = true;
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Finish();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void CComboItem::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    // The open drop-down takes the focus for a while; only a real loss ends the edit.
    if (!view()->isVisible())
        Finish();
}

void CComboItem::Finish()
{
    if (finished_)
        return;
    finished_ = true;
    const int selected = currentIndex();
    hide();
    // Without a selection there is nothing to report; the editor still goes.
    if (selected >= 0) {
        ComboEndEdit edit;
        edit.item = item_;
        edit.subItem = column_;
        if (!cancelled_)
            edit.text = currentText();
        edit.itemData = itemData(selected);
        list_->OnEndEdit(edit);
    }
    list_->setFocus();
    deleteLater();
}

CDropListCtrl::CDropListCtrl(QWidget* parent) : QTableWidget(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    connect(this, &QTableWidget::cellClicked, this, &CDropListCtrl::OnClick);
}

void CDropListCtrl::SetRowRecord(int row, std::int32_t* record)
{
    SetRowFields(row, record ? record + 1 : nullptr, record ? record + 2 : nullptr);
    item(row, 0)->setData(kRecordRole, FieldData(record));
}

void CDropListCtrl::SetRowFields(int row, std::int32_t* second, std::int32_t* third)
{
    QTableWidgetItem* cell = item(row, 0);
    if (!cell) {
        cell = new QTableWidgetItem;
        setItem(row, 0, cell);
    }
    cell->setData(kRecordRole, FieldData(nullptr));
    cell->setData(kSecondFieldRole, FieldData(second));
    cell->setData(kThirdFieldRole, FieldData(third));
}

std::int32_t* CDropListCtrl::GetRowRecord(int row) const
{
    return FieldOf(item(row, 0), kRecordRole);
}

void CDropListCtrl::OnClick(int item, int column)
{
    if (!hasFocus())
        setFocus();
    if (column == 2 || column == 3)
        ShowChoiceCombo(item, column);
}

CComboItem* CDropListCtrl::ShowChoiceCombo(int item, int column)
{
    if (item < 0 || item >= rowCount() || column < 0 || column >= columnCount())
        return nullptr;
    const QTableWidgetItem* cell = this->item(item, column);
    const QString current = cell ? cell->text() : QString();
    scrollTo(model()->index(item, column), QAbstractItemView::EnsureVisible);
    QRect bounds = visualRect(model()->index(item, column));
    const QRect client = viewport()->rect();
    if (bounds.left() < 0 || bounds.left() > client.right()) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + bounds.left());
        bounds = visualRect(model()->index(item, column));
    }
    const int right = std::min(bounds.left() + columnWidth(column), client.right() + 1);
    auto* combo = new CComboItem(this, item, column, {Answer(IDS_CHOICE_YES), Answer(IDS_CHOICE_NO)});
    combo->setGeometry(QRect(QPoint(bounds.left(), bounds.top()), QPoint(right - 1, bounds.bottom())));
    combo->setCurrentIndex(combo->findText(current));
    combo->show();
    combo->setFocus();
    combo->showPopup();
    return combo;
}

void CDropListCtrl::OnEndLabelEdit(int item, int column, const std::optional<QString>& text)
{
    if (item < 0 || item >= rowCount() || !text)
        return;
    QTableWidgetItem* cell = this->item(item, column);
    if (!cell) {
        cell = new QTableWidgetItem;
        setItem(item, column, cell);
    }
    cell->setText(*text);
    if (column != 2 && column != 3)
        return;
    std::int32_t* field = FieldOf(this->item(item, 0), column == 3 ? kSecondFieldRole : kThirdFieldRole);
    if (!field)
        return;
    // Compared byte for byte with the yes answer.
    *field = text->toUtf8() == QByteArray(FileListString(IDS_CHOICE_YES)) ? 1 : 0;
}
