#include "controls/SmallControls.h"

#include "platform/locale/Locale.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/SystemLook.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <charconv>
#include <cstdlib>

// ---- CHScrollListBox -----------------------------------------------------------------------

CHScrollListBox::CHScrollListBox(QWidget* parent) : QListWidget(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

bool CHScrollListBox::SubclassDlgItem(int id, QWidget* dialog)
{
    return ReplaceDlgItem(dialog, id, this);
}

int CHScrollListBox::ItemWidth(const QString& text) const
{
    const QFontMetrics metrics(font());
    if (GetWindowStyle(WindowHandle(const_cast<CHScrollListBox*>(this))) & LBS_USETABSTOPS)
        return metrics.boundingRect(QRect(), Qt::TextExpandTabs, text).width() + 2;
    return metrics.horizontalAdvance(text) + 3;
}

void CHScrollListBox::SetHorizontalExtent(int extent)
{
    extent_ = std::max(0, extent);
    updateGeometries();
}

void CHScrollListBox::updateGeometries()
{
    QListWidget::updateGeometries();
    // Long lines scroll to the widest one's end, however the view measured its items.
    horizontalScrollBar()->setRange(0, std::max(0, extent_ - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

void CHScrollListBox::GrowExtent(const QString& text)
{
    const int width = ItemWidth(text);
    if (width > extent_)
        SetHorizontalExtent(width);
}

void CHScrollListBox::RecomputeExtent()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, ItemWidth(item(i)->text()));
    SetHorizontalExtent(widest);
    QApplication::restoreOverrideCursor();
}

int CHScrollListBox::AddString(const char* text)
{
    const QString line = QString::fromUtf8(text ? text : "");
    addItem(line);
    GrowExtent(line);
    return count() - 1;
}

int CHScrollListBox::InsertString(int index, const char* text)
{
    if (index < -1 || index > count())
        return -1;
    const QString line = QString::fromUtf8(text ? text : "");
    const int at = index == -1 ? count() : index;
    insertItem(at, line);
    GrowExtent(line);
    return at;
}

int CHScrollListBox::DeleteString(int index)
{
    if (index < 0 || index >= count())
        return -1;
    delete takeItem(index);
    RecomputeExtent();
    return count();
}

void CHScrollListBox::ResetContent()
{
    clear();
    SetHorizontalExtent(0);
}

// ---- CSmallIconComboBox --------------------------------------------------------------------

namespace {

// Items 18 pixels high: the highlight colour behind a selected one, white behind the others,
// the icon at (left + 1, top + 1).
class SmallIconDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), CSmallIconComboBox::kItemHeight);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect, selected ? ToQColor(GetSysColor(COLOR_HIGHLIGHT)) : QColor(Qt::white));
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        const int size = CSmallIconComboBox::kIconSize;
        icon.paint(painter, QRect(option.rect.left() + 1, option.rect.top() + 1, size, size));
    }
};

}  // namespace

CSmallIconComboBox::CSmallIconComboBox(QWidget* parent) : QComboBox(parent)
{
    setIconSize(QSize(kIconSize, kIconSize));
    setItemDelegate(new SmallIconDelegate(this));
}

bool CSmallIconComboBox::SubclassDlgItem(int id, QWidget* dialog)
{
    return ReplaceDlgItem(dialog, id, this);
}

int CSmallIconComboBox::AddIcon(HINSTANCE instance, UINT id)
{
    const QImage image = LoadIconImage(instance, id, kIconSize, kIconSize);
    if (image.isNull())
        return -1;
    addItem(QIcon(QPixmap::fromImage(image)), QString(), QVariant::fromValue(id));
    return count() - 1;
}

int CSmallIconComboBox::SelectById(UINT id)
{
    const int index = findData(QVariant::fromValue(id));
    if (index < 0)
        return -1;
    setCurrentIndex(index);
    return index;
}

UINT CSmallIconComboBox::GetSelectedId() const
{
    return currentIndex() < 0 ? 0 : currentData().value<UINT>();
}

bool DDX_SmallIconCombo(bool saveAndValidate, QWidget* dialog, int id, UINT& value)
{
    auto* combo = dynamic_cast<CSmallIconComboBox*>(GetDlgItem(dialog, id));
    if (!combo)
        return false;
    if (saveAndValidate)
        value = combo->GetSelectedId();
    else
        combo->SelectById(value);
    return true;
}

// ---- CNumericEdit --------------------------------------------------------------------------

CNumericEdit::CNumericEdit(QWidget* parent) : QLineEdit(parent), separator_(GetUserNumberFormat().decimalSeparator)
{
}

bool CNumericEdit::SubclassDlgItem(int id, QWidget* dialog)
{
    return ReplaceDlgItem(dialog, id, this);
}

double CNumericEdit::GetValue() const
{
    std::string number = text().toStdString();
    if (!separator_.empty())
        for (std::size_t at = number.find(separator_); at != std::string::npos; at = number.find(separator_, at + 1))
            number.replace(at, separator_.size(), ".");
    return ParseCNumber(number.c_str());
}

void CNumericEdit::SetValue(double value)
{
    // Formatted without the C library's locale, which the application has set to the user's.
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    std::string number = error == std::errc() ? std::string(buffer, end) : std::string("0");
    const std::size_t point = number.find('.');
    if (point != std::string::npos)
        number.replace(point, 1, separator_);
    while (!number.empty() && number.back() == '0')
        number.pop_back();
    if (separator_.size() == 1 && !number.empty() && number.back() == separator_[0])
        number += "00";
    setText(QString::fromStdString(number));
}

void CNumericEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    // Keys that type nothing (arrows, Delete) and shortcuts keep their default handling.
    if (typed.size() != 1 || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QChar c = typed[0];
    const QString separator = QString::fromStdString(separator_);
    if (separator.size() == 1 && c == separator[0]) {
        if (text().isEmpty()) {
            setText("0" + separator);
            setCursorPosition(static_cast<int>(text().size()));
            return;
        }
        if (text().contains(separator))
            return;
        QLineEdit::keyPressEvent(event);
        return;
    }
    if ((c >= '0' && c <= '9') || c == '\b')
        QLineEdit::keyPressEvent(event);
    // Anything else - signs, exponents, letters - is not part of such a number.
}

// ---- CEZSnakeCtrl --------------------------------------------------------------------------

CEZSnakeCtrl::CEZSnakeCtrl(QWidget* parent)
    : QWidget(parent), background_(RGB(255, 255, 255)), colourA_(RGB(0, 255, 255)), colourB_(RGB(255, 0, 0))
{
    SetColors(colourB_, colourA_);
}

void CEZSnakeCtrl::SetColors(COLORREF tail, COLORREF head)
{
    colourB_ = tailColour_ = tail;
    colourA_ = headColour_ = head;
    update();
}

void CEZSnakeCtrl::Reset()
{
    head_ = 0;
    tail_ = 0;
    backward_ = 0;
    tailPhase_ = 0;
    update();
}

void CEZSnakeCtrl::Turn(bool backward)
{
    backward_ = backward ? 1 : 0;
    head_ = backward ? max_ - step_ : step_;
    tail_ = backward ? max_ : 0;
    tailPhase_ = 0;
    std::swap(headColour_, tailColour_);
}

void CEZSnakeCtrl::StepForward()
{
    if (head_ < max_) {
        head_ = std::min(head_ + step_, max_);
        if (tailPhase_ || head_ >= length_)
            tail_ = std::min(tail_ + step_, max_);
    } else if (!tailPhase_) {
        tailPhase_ = 1;
    } else if (tail_ < max_) {
        tail_ = std::min(tail_ + step_, max_);
    } else {
        Turn(true);
    }
}

void CEZSnakeCtrl::StepBackward()
{
    if (head_ > 0) {
        head_ = std::max(head_ - step_, 0);
        if (tailPhase_ || max_ - head_ >= length_)
            tail_ = std::max(tail_ - step_, 0);
    } else if (!tailPhase_) {
        tailPhase_ = 1;
    } else if (tail_ > 0) {
        tail_ = std::max(tail_ - step_, 0);
    } else {
        Turn(false);
    }
}

void CEZSnakeCtrl::Step()
{
    update();
    if (backward_)
        StepBackward();
    else
        StepForward();
}

int CEZSnakeCtrl::X(int position) const
{
    return max_ > 0 ? static_cast<int>(static_cast<long long>(width()) * position / max_) : 0;
}

void CEZSnakeCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(background_));
    // Forward the tail is on the left; backward the head is.
    const int left = X(backward_ ? head_ : tail_);
    const int right = X(backward_ ? tail_ : head_);
    const COLORREF from = backward_ ? headColour_ : tailColour_;
    const COLORREF to = backward_ ? tailColour_ : headColour_;
    const int span = right - left;
    if (span <= 0)
        return;
    auto channel = [](COLORREF c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
    int bands = 0;
    for (int shift : {0, 8, 16})
        bands = std::max(bands, std::abs(channel(to, shift) - channel(from, shift)));
    bands = std::max(bands, 1);  // one band when both ends have the same colour
    for (int i = 0; i < bands; ++i) {
        const int x0 = left + span * i / bands;
        const int x1 = left + span * (i + 1) / bands;
        if (x1 <= x0)
            continue;
        auto mix = [&](int shift) {
            return channel(from, shift) + (channel(to, shift) - channel(from, shift)) * i / bands;
        };
        painter.fillRect(QRect(x0, 0, x1 - x0, height()), QColor(mix(0), mix(8), mix(16)));
    }
}
