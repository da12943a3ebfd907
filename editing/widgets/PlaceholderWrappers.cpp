#include "editing/widgets/PlaceholderWrappers.h"

#include "controls/SpinButton.h"
#include "editing/widgets/AngleControl.h"
#include "editing/widgets/ColorPicker.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/SystemLook.h"
#include "platform/ui/Window.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QLineEdit>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr DWORD kChild = WS_VISIBLE;

QFont DefaultWrapperFont()
{
    LOGFONT font{};
    GetDefaultGuiFont(&font);
    return FontFromLogFont(font);
}

int TextWidth(const std::string& text)
{
    return QFontMetrics(DefaultWrapperFont()).horizontalAdvance(QString::fromStdString(text));
}

// A child made as the system would make it, in the default GUI font.
QWidget* Make(QWidget* parent, const char* className, int id, DWORD style, const QRect& rect, const char* text = "")
{
    QWidget* control = CreateDialogControl(parent, {className, text, id, 0, 0, 0, 0, style}, rect);
    control->setFont(DefaultWrapperFont());
    return control;
}

QAbstractButton* MakeButton(QWidget* parent, int id, DWORD type, const std::string& text, const QRect& rect)
{
    return qobject_cast<QAbstractButton*>(Make(parent, "button", id, kChild | type, rect, text.c_str()));
}

} // namespace

void SetWindowTextInt(QWidget* window, int n)
{
    if (auto* edit = qobject_cast<QLineEdit*>(window))
        edit->setText(QString::number(n));
    else if (window)
        window->setWindowTitle(QString::number(n));
}

QWidget* TakePlaceholder(QWidget* placeholder, QRect& rect)
{
    if (!placeholder)
        return nullptr;
    QWidget* parent = placeholder->parentWidget();
    rect = placeholder->geometry();
    DestroyWindow(WindowHandle(placeholder));
    return parent;
}

// ---- Colour -----------------------------------------------------------------------------------

void CColorPickerWrapper::Init(BOOL hasCheckBox, const std::string& caption, const std::string& checkText, HINSTANCE)
{
    captionText_ = caption;
    hasCheckBox_ = hasCheckBox != FALSE;
    if (hasCheckBox_)
        checkText_ = checkText;
}

void CColorPickerWrapper::ReplacePlaceholder(QWidget* placeholder, QWidget*)
{
    QRect rect;
    if (QWidget* parent = TakePlaceholder(placeholder, rect))
        Create(parent, rect);
}

void CColorPickerWrapper::Create(QWidget* parent, const QRect& rect)
{
    RegisterColorPickerClasses();
    const QRect captionRect(rect.topLeft(), QSize(200, rect.height()));
    caption_ = Make(parent, hasCheckBox_ ? "button" : "static", 0, kChild | (hasCheckBox_ ? DWORD(BS_GROUPBOX) : 0),
                    captionRect, captionText_.c_str());
    const int rowTop = hasCheckBox_ ? rect.top() + 18 : rect.top();
    const int checkWidth = hasCheckBox_ ? TextWidth(checkText_) + 30 : 0;
    if (hasCheckBox_)
        check_ = MakeButton(parent, IDC_COLORWRAPPER_CHECK, BS_AUTOCHECKBOX, checkText_,
                            QRect(15, rowTop, checkWidth, 14));
    const int pickerLeft = hasCheckBox_ ? checkWidth + 15 + 10 : TextWidth(captionText_) + 20;
    picker_ = dynamic_cast<ColorPicker*>(Make(parent, "ColorPicker", 0, kChild, QRect(pickerLeft, rowTop, 60, 20)));
    if (hasCheckBox_)
        SetChecked(initialCheck_);
}

void CColorPickerWrapper::SetChecked(BOOL checked)
{
    if (!check_)
        return;
    check_->setChecked(checked != FALSE);
    SetPickerEnabled(!checked);
}

BOOL CColorPickerWrapper::IsChecked() const
{
    return check_ && check_->isChecked();
}

void CColorPickerWrapper::SetColor(COLORREF colour)
{
    if (picker_)
        SendMessage(WindowHandle(picker_.data()), CPK_SETCOLOR, 0, static_cast<LPARAM>(colour));
}

COLORREF CColorPickerWrapper::GetColor() const
{
    return picker_ ? static_cast<COLORREF>(SendMessage(WindowHandle(picker_.data()), CPK_GETCOLOR, 0, 0)) : 0;
}

void CColorPickerWrapper::SetPickerEnabled(BOOL enabled)
{
    if (picker_)
        SendMessage(WindowHandle(picker_.data()), CPK_SETENABLED, 0, enabled);
}

// ---- Angle ------------------------------------------------------------------------------------

void CAngleCtrlWrapper::Init(const std::string& label, HINSTANCE, int layout)
{
    labelText_ = label;
    layout_ = layout;
    RegisterAngleControlClass();
}

void CAngleCtrlWrapper::ReplacePlaceholder(QWidget* placeholder, QWidget* insertAfter)
{
    QRect rect;
    if (QWidget* parent = TakePlaceholder(placeholder, rect))
        Create(parent, rect, insertAfter);
}

void CAngleCtrlWrapper::Create(QWidget* parent, const QRect& rect, QWidget* insertAfter)
{
    RegisterAngleControlClass();
    const QFontMetrics metrics(DefaultWrapperFont());
    const QSize text(metrics.horizontalAdvance(QString::fromStdString(labelText_)), metrics.height());
    const int left = rect.left(), top = rect.top(), right = rect.right() + 1, bottom = rect.bottom() + 1;
    const int dialLeft = left + text.width() + 10;
    QRect dialRect, editRect;
    if (layout_) {
        dialRect = QRect(dialLeft, top, right - left, bottom - top - 20);
        editRect = QRect(left + (right - left - 60) / 2, bottom - 20, 60, 20);
    } else {
        const int side = bottom - top;
        dialRect = QRect(dialLeft, top, side, side);
        editRect = QRect(dialLeft + side + 10, top + (side - 20) / 2, 60, 20);
    }
    dial_ = dynamic_cast<AngleControl*>(Make(parent, "AngleControl", 0, kChild, dialRect));
    SendMessage(WindowHandle(dial_.data()), ANG_SETNOTIFYMODE, 0, 0);
    edit_ = qobject_cast<QLineEdit*>(
        Make(parent, "Edit", IDC_ANGLEWRAPPER_EDIT, kChild | DWORD(WS_TABSTOP) | DWORD(ES_NUMBER), editRect));
    edit_->setFont(parent->font());
    spin_ = new CSpinButtonCtrl(parent);
    spin_->setGeometry(editRect.right() + 1, editRect.top(), 16, editRect.height());
    spin_->SetBuddy(edit_.data());
    spin_->SetBuddyInt(true);
    spin_->SetRange(0, 359);
    spin_->show();
    label_ = Make(parent, "static", 0, kChild, QRect(QPoint(left, editRect.top()), text), labelText_.c_str());
    // The label shows in its parent's font, whose Chinese may come from a taller face.
    if (label_)
        label_->resize(label_->width(), std::max(label_->height(), label_->heightForWidth(label_->width())));
    if (insertAfter) {
        QWidget::setTabOrder(insertAfter, dial_.data());
        QWidget::setTabOrder(dial_.data(), edit_.data());
        QWidget::setTabOrder(edit_.data(), spin_.data());
    }
    SetAngle(static_cast<int>(initialAngle_ + 0.5), TRUE, TRUE);
}

void CAngleCtrlWrapper::SetAngle(int angle, BOOL updateEdit, BOOL updateDial)
{
    angle_ = angle;
    if (spin_ && spin_->GetPos() != angle)
        spin_->SetPos(angle);
    if (updateDial && dial_) {
        const HWND dial = WindowHandle(dial_.data());
        const bool shown = SendMessage(dial, ANG_GETDEGREES, 0, 0) == angle && angle >= 0 && angle <= 359;
        if (!shown)
            SendMessage(dial, ANG_SETDEGREES, 0, angle);
    }
    if (updateEdit && edit_) {
        const std::string text = edit_->text().left(9).toStdString();
        // An empty box reads as 0 but must still show the angle.
        if (text.empty() || std::atoi(text.c_str()) != angle)
            SetWindowTextInt(edit_.data(), angle);
    }
}

void CAngleCtrlWrapper::Show(BOOL show)
{
    for (QWidget* w : {static_cast<QWidget*>(edit_.data()), static_cast<QWidget*>(dial_.data()),
                       static_cast<QWidget*>(spin_.data()), label_.data()})
        if (w)
            w->setVisible(show != FALSE);
}

// ---- Two buttons ------------------------------------------------------------------------------

void CButtonGroupWrapper::Init(BOOL hasTitle, BOOL hasFirst, BOOL hasSecond, const std::string& title,
                               const std::string& first, const std::string& second, int style, HINSTANCE)
{
    hasTitle_ = hasTitle != FALSE;
    hasFirst_ = hasFirst != FALSE;
    hasSecond_ = hasSecond != FALSE;
    title_ = hasTitle_ ? title : std::string();
    firstText_ = hasFirst_ ? first : std::string();
    secondText_ = hasSecond_ ? second : std::string();
    style_ = style;
}

void CButtonGroupWrapper::SetInitialChecks(int first, int second)
{
    firstInitial_ = first;
    secondInitial_ = second;
}

void CButtonGroupWrapper::ReplacePlaceholder(QWidget* placeholder, QWidget*)
{
    QRect rect;
    if (QWidget* parent = TakePlaceholder(placeholder, rect))
        Create(parent, rect);
}

void CButtonGroupWrapper::Create(QWidget* parent, const QRect& rect)
{
    const int margin = hasTitle_ ? 15 : 0;
    const int rowTop = hasTitle_ ? rect.top() + 18 : rect.top();
    const DWORD type = style_ ? BS_AUTORADIOBUTTON : BS_AUTOCHECKBOX;
    const int width = std::max({TextWidth(title_), TextWidth(firstText_), TextWidth(secondText_)}) + 30;
    // As wide and as high as their texts in the font they show, which a larger text size grows;
    // the group box then grows to hold them.
    const int height = std::max(14, QFontMetrics(DefaultWrapperFont()).height());
    if (hasTitle_)
        group_ = Make(parent, "button", 0, kChild | DWORD(BS_GROUPBOX) | (style_ ? DWORD(WS_GROUP) : 0),
                      QRect(rect.topLeft(), QSize(200, std::max(rect.height(), rowTop - rect.top() + 22 + height + 4))),
                      title_.c_str());
    if (hasFirst_)
        first_ = MakeButton(parent, IDC_BUTTONGROUP_FIRST, type, firstText_, QRect(margin, rowTop, width, height));
    if (hasSecond_)
        second_ =
            MakeButton(parent, IDC_BUTTONGROUP_SECOND, type, secondText_, QRect(margin, rowTop + 22, width, height));
    if (style_) {
        // The pair is a radio group of its own, apart from any other radio buttons of the page.
        radios_ = new QButtonGroup(parent);
        for (QAbstractButton* b : {first_.data(), second_.data()})
            if (b) {
                b->setAutoExclusive(false);
                radios_->addButton(b);
            }
    }
    if (first_)
        SetFirstChecked(firstInitial_);
    if (second_)
        SetSecondChecked(secondInitial_);
}

// An exclusive group refuses to clear its checked button; the program may.
void CButtonGroupWrapper::Check(QAbstractButton* button, bool checked)
{
    const bool exclusive = radios_ && radios_->exclusive();
    if (exclusive && !checked)
        radios_->setExclusive(false);
    button->setChecked(checked);
    if (exclusive && !checked)
        radios_->setExclusive(true);
}

void CButtonGroupWrapper::SetChecked(QAbstractButton* button, QAbstractButton* other, BOOL checked)
{
    if (!button)
        return;
    Check(button, checked != FALSE);
    if (style_ == 1 && other)
        Check(other, !checked);
}

void CButtonGroupWrapper::SetFirstChecked(BOOL checked)
{
    SetChecked(first_.data(), second_.data(), checked);
}

void CButtonGroupWrapper::SetSecondChecked(BOOL checked)
{
    SetChecked(second_.data(), first_.data(), checked);
}
