#include "browser/search/SearchAdvancedListView.h"

#include "browser/search/SearchRationalDlg.h"
#include "browser/search/SearchResources.h"
#include "datamanager/DataManagerContext.h"
#include "dialogs/MultiSelectionDialog.h"
#include "dialogs/TimeRangeDialog.h"
#include "platform/ui/ImageResources.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

constexpr int kItemRole = Qt::UserRole + 1;

bool HasSecondValue(int kind)
{
    return kind == kSearchInt || kind == kSearchDouble || kind == kSearchDate || kind == kSearchRational;
}

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// The text of one part: the text and one space.
int PartWidth(const QFontMetrics& metrics, const std::string& text)
{
    return metrics.horizontalAdvance(Q(text + " "));
}

} // namespace

// Paints each condition as its sentence; the list lays the parts out.
class SearchConditionDelegate : public QStyledItemDelegate {
public:
    explicit SearchConditionDelegate(CSearchAdvancedListView* view) : QStyledItemDelegate(view), view_(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        SearchConditionItem* item = view_->ItemAt(index.row());
        if (!item)
            return;
        view_->LayOutRow(index.row());
        const QPalette& palette = option.palette;
        painter->save();
        painter->fillRect(option.rect, palette.base());
        painter->drawPixmap(item->icon, view_->style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(16));
        const bool selected = option.state & QStyle::State_Selected;
        if (selected)
            painter->fillRect(item->name.adjusted(-2, 0, 2, 1), palette.highlight());
        painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
        const CSearchProperty& c = *item->condition;
        painter->setFont(view_->font());
        painter->drawText(item->name, Qt::AlignVCenter | Qt::TextSingleLine, Q(c.DisplayName()));
        painter->setPen(palette.text().color());
        painter->setFont(c.operators.size() > 1 ? view_->underline_ : view_->font());
        painter->drawText(item->oper, Qt::AlignVCenter | Qt::TextSingleLine, Q(item->operatorText));
        painter->setFont(view_->underline_);
        painter->drawText(item->value1, Qt::AlignVCenter | Qt::TextSingleLine, Q(Shown(*item, false)));
        if (c.op == QP_BETWEEN && HasSecondValue(c.kind)) {
            painter->setFont(view_->font());
            painter->drawText(item->andWord, Qt::AlignVCenter | Qt::TextSingleLine, Q(SearchString(IDS_SEARCH_AND)));
            painter->setFont(view_->underline_);
            painter->drawText(item->value2, Qt::AlignVCenter | Qt::TextSingleLine, Q(Shown(*item, true)));
        }
        painter->restore();
    }

    // "Before" a date shows the end of its range, the single date that counts.
    static std::string Shown(const SearchConditionItem& item, bool second)
    {
        const CSearchProperty& c = *item.condition;
        if (!second && c.kind == kSearchDate && c.op == QP_LESS_EQUAL)
            second = true;
        const std::string& text = second ? item.value2Text : item.value1Text;
        return text.empty() ? SearchString(IDS_SEARCH_UNSET) : text;
    }

private:
    CSearchAdvancedListView* view_;
};

CSearchAdvancedListView::CSearchAdvancedListView(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setMouseTracking(true);
    setItemDelegate(new SearchConditionDelegate(this));
}

CSearchAdvancedListView::~CSearchAdvancedListView() = default;

void CSearchAdvancedListView::SetUp()
{
    underline_ = font();
    underline_.setUnderline(true);
    operators_ = new QComboBox(viewport());
    SetDlgCtrlID(operators_, IDC_CONDITION_OPERATORS);
    operators_->resize(100, 100);
    operators_->hide();
    operators_->installEventFilter(this);
    QObject::connect(operators_, &QComboBox::activated, this, [this] { CommitOperator(); });
    value1_ = new QLineEdit(viewport());
    value2_ = new QLineEdit(viewport());
    SetDlgCtrlID(value1_, IDC_CONDITION_VALUE1);
    SetDlgCtrlID(value2_, IDC_CONDITION_VALUE2);
    for (QLineEdit* edit : {value1_, value2_}) {
        edit->hide();
        edit->installEventFilter(this);
    }
}

bool CSearchAdvancedListView::InsertCondition(SearchConditionItem* item)
{
    if (!item || !item->condition)
        return false;
    item->measured = false;
    item->icon = item->name = item->oper = item->value1 = item->andWord = item->value2 = QRect();
    auto* row = new QListWidgetItem(Q(item->condition->DisplayName()), this);
    row->setData(kItemRole, QVariant::fromValue(static_cast<void*>(item)));
    row->setSizeHint(QSize(columnWidth_, std::max(18, fontMetrics().height() + 2)));
    LayOutRow(count() - 1);
    return true;
}

SearchConditionItem* CSearchAdvancedListView::ItemAt(int row) const
{
    QListWidgetItem* it = item(row);
    return it ? static_cast<SearchConditionItem*>(it->data(kItemRole).value<void*>()) : nullptr;
}

void CSearchAdvancedListView::LayOutRow(int row)
{
    SearchConditionItem* item = ItemAt(row);
    if (!item)
        return;
    const CSearchProperty& c = *item->condition;
    item->operatorText = c.OperatorText();
    item->value1Text = c.GetValueText(false);
    item->value2Text = c.GetValueText(true);
    const QFontMetrics metrics(font());
    const QFontMetrics underlined(underline_);
    const QRect bounds = visualItemRect(this->item(row));
    const int top = bounds.top(), height = std::max(bounds.height(), metrics.height());
    item->icon = QRect(bounds.left() + 2, top + (height - 16) / 2, 16, 16);
    const std::string name = c.DisplayName();
    item->name = QRect(item->icon.right() + 1 + 5, top, PartWidth(metrics, name), height);
    if (averageCharWidth_ == 0 && !name.empty())
        averageCharWidth_ = std::max(1, item->name.width() / static_cast<int>(QString::fromStdString(name).size()));
    const int gap = std::max(averageCharWidth_, 1);
    item->oper = QRect(item->name.right() + 1 + gap, top, PartWidth(underlined, item->operatorText), height);
    item->value1 = QRect(item->oper.right() + 1, top,
                         PartWidth(underlined, SearchConditionDelegate::Shown(*item, false)), height);
    if (HasSecondValue(c.kind)) {
        item->andWord = QRect(item->value1.right() + 1, top, PartWidth(metrics, SearchString(IDS_SEARCH_AND)), height);
        item->value2 = QRect(item->andWord.right() + 1, top,
                             PartWidth(underlined, SearchConditionDelegate::Shown(*item, true)), height);
    }
    if (!item->measured)
        Measure(*item);
}

void CSearchAdvancedListView::Measure(SearchConditionItem& item)
{
    const CSearchProperty& c = *item.condition;
    std::string sentence = c.DisplayName() + " " + item.operatorText + " " + item.value1Text;
    if (c.op == QP_BETWEEN)
        sentence += std::string(" ") + SearchString(IDS_SEARCH_AND) + " " + item.value2Text;
    const int needed = QFontMetrics(font()).horizontalAdvance(Q(sentence)) + kSpare;
    if (columnWidth_ < needed) {
        columnWidth_ = needed;
        for (int row = 0; row < count(); ++row)
            this->item(row)->setSizeHint(QSize(columnWidth_, this->item(row)->sizeHint().height()));
    }
    item.measured = true;
}

bool CSearchAdvancedListView::IsClickable(const SearchConditionItem& item, const QPoint& point) const
{
    const CSearchProperty& c = *item.condition;
    return (c.operators.size() > 1 && item.oper.contains(point)) || item.value1.contains(point) ||
           (c.op == QP_BETWEEN && item.value2.contains(point));
}

void CSearchAdvancedListView::mouseMoveEvent(QMouseEvent* event)
{
    QListWidget::mouseMoveEvent(event);
    const QPoint point = event->position().toPoint();
    QListWidgetItem* row = itemAt(point);
    SearchConditionItem* item = row ? ItemAt(this->row(row)) : nullptr;
    if (item)
        LayOutRow(this->row(row));
    const bool over = item && IsClickable(*item, point);
    if (over != hovering_) {
        hovering_ = over;
        viewport()->setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
}

void CSearchAdvancedListView::leaveEvent(QEvent* event)
{
    QListWidget::leaveEvent(event);
    hovering_ = false;
    viewport()->setCursor(Qt::ArrowCursor);
}

void CSearchAdvancedListView::mousePressEvent(QMouseEvent* event)
{
    QListWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        ClickAt(event->position().toPoint());
}

void CSearchAdvancedListView::ClickAt(const QPoint& point)
{
    QListWidgetItem* row = itemAt(point);
    if (!row)
        return;
    LayOutRow(this->row(row));
    SearchConditionItem* item = ItemAt(this->row(row));
    if (!item)
        return;
    CSearchProperty& c = *item->condition;
    if (item->oper.contains(point)) {
        if (c.operators.size() > 1)
            OpenOperators(*item);
        return;
    }
    const bool first = item->value1.contains(point);
    const bool second = c.op == QP_BETWEEN && item->value2.contains(point);
    if (!first && !second)
        return;
    const bool useSecond = second && !first;
    switch (c.kind) {
    case kSearchInt:
    case kSearchDouble:
    case kSearchText: OpenValue(*item, useSecond && c.kind != kSearchText); return;
    case kSearchDate:
        if (RunDates(static_cast<CDateSearchProperty&>(c)))
            viewport()->update();
        return;
    case kSearchList:
    case kSearchMultiList:
        if (RunItems(static_cast<CListSearchProperty&>(c)))
            viewport()->update();
        return;
    case kSearchRational:
        if (RunRational(static_cast<CRationalSearchProperty&>(c), useSecond))
            viewport()->update();
        return;
    default: return;
    }
}

void CSearchAdvancedListView::OpenOperators(SearchConditionItem& item)
{
    editing_ = &item;
    operators_->clear();
    int widest = 0;
    const QFontMetrics metrics(operators_->font());
    for (typQueryPhraseOper oper : item.condition->operators) {
        const QString text = Q(item.condition->OperatorText(oper));
        operators_->addItem(text, int(oper));
        widest = std::max(widest, metrics.horizontalAdvance(text));
    }
    operators_->setCurrentIndex(operators_->findData(int(item.condition->op)));
    const int width = std::min(widest + 10 + 24, viewport()->width() - item.oper.left());
    operators_->setGeometry(item.oper.left(), item.oper.top(), std::max(width, 40), item.oper.height() + 4);
    operators_->setMaxVisibleItems(std::min(int(item.condition->operators.size()) + 1, 6));
    operators_->show();
    operators_->setFocus();
}

void CSearchAdvancedListView::OpenValue(SearchConditionItem& item, bool second)
{
    editing_ = &item;
    QLineEdit* edit = second ? value2_ : value1_;
    const QRect& at = second ? item.value2 : item.value1;
    edit->setText(Q(second ? item.value2Text : item.value1Text));
    edit->selectAll();
    edit->setGeometry(at.left(), at.top(), at.width() + 10 * std::max(averageCharWidth_, 1), at.height() + 2);
    edit->show();
    edit->setFocus();
}

void CSearchAdvancedListView::CommitOperator()
{
    if (!operators_->isVisible())
        return;
    operators_->hide();
    if (editing_ && operators_->currentIndex() >= 0) {
        editing_->measured = false;
        editing_->condition->SetOperator(typQueryPhraseOper(operators_->currentData().toInt()));
    }
    editing_ = nullptr;
    setFocus();
    viewport()->repaint();
}

void CSearchAdvancedListView::CommitValue(bool second)
{
    QLineEdit* edit = second ? value2_ : value1_;
    if (!edit->isVisible())
        return;
    edit->hide();
    if (SearchConditionItem* item = editing_) {
        item->measured = false;
        const std::string text = edit->text().toStdString();
        CSearchProperty& c = *item->condition;
        // A refused number leaves the condition as it was.
        if (c.kind == kSearchInt)
            static_cast<CIntSearchProperty&>(c).SetValueText(text, second);
        else if (c.kind == kSearchDouble)
            static_cast<CDoubleSearchProperty&>(c).SetValueText(text, second);
        else if (c.kind == kSearchText && !second)
            static_cast<CStringSearchProperty&>(c).value1 = text;
    }
    editing_ = nullptr;
    viewport()->update();
}

void CSearchAdvancedListView::CancelEdit(QLineEdit* edit)
{
    editing_ = nullptr;
    edit->hide();
    setFocus();
}

bool CSearchAdvancedListView::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            CommitValue(edit == value2_);
            setFocus();
            return true;
        }
        if (key == Qt::Key_Escape) {
            CancelEdit(edit);
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut) {
        if (edit)
            CommitValue(edit == value2_);
        else if (watched == operators_ && !operators_->view()->isVisible())
            CommitOperator();
    }
    return QListWidget::eventFilter(watched, event);
}

bool CSearchAdvancedListView::RunDates(CDateSearchProperty& c)
{
    if (editDates)
        return editDates(c) && (c.Normalize(), true);
    int kind = c.op;
    RangeDate after{c.value1.time, c.value1.status == SearchDate::Valid};
    RangeDate before{c.value2.time, c.value2.status == SearchDate::Valid};
    CSelectTimeRangeDlg dialog(&kind, &after, &before, this);
    if (dialog.DoModal() != IDOK)
        return false;
    c.op = typQueryPhraseOper(kind);
    c.value1 = {after.time, after.valid ? SearchDate::Valid : SearchDate::Null};
    c.value2 = {before.time, before.valid ? SearchDate::Valid : SearchDate::Null};
    c.Normalize();
    return true;
}

bool CSearchAdvancedListView::RunItems(CListSearchProperty& c)
{
    if (editItems)
        return editItems(c);
    auto* context = dynamic_cast<DataManager::CDataManagerContext*>(c.context);
    std::vector<std::int32_t> ids(c.items.begin(), c.items.end());
    CMultiSelectionDlg dialog(context, DWORD(c.lookupListId & 0xFFFFFFFFu), DWORD(std::uint64_t(c.lookupListId) >> 32),
                              &ids, this);
    if (dialog.DoModal() != IDOK)
        return false;
    c.items.assign(ids.begin(), ids.end());
    return true;
}

bool CSearchAdvancedListView::RunRational(CRationalSearchProperty& c, bool second)
{
    if (editRational)
        return editRational(c, second);
    std::int32_t numerator = 0, denominator = 0;
    c.GetRational(second, &numerator, &denominator);
    CSearchRationalDlg dialog(this, numerator, denominator, numerator < 0);
    if (dialog.DoModal() != IDOK)
        return false;
    c.SetRational(second, (dialog.IsNegative() ? -1 : 1) * dialog.Numerator(), dialog.Denominator());
    return true;
}
