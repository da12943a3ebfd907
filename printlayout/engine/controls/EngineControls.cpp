#include "printlayout/engine/controls/EngineControls.h"

#include "printlayout/engine/Units.h"

#include "platform/ui/DialogTemplates.h"

#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

QColor FromColorRef(COLORREF colour)
{
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

CColorButton::Chooser& TheChooser()
{
    static CColorButton::Chooser chooser;
    return chooser;
}

} // namespace

bool CFloatEdit::Attach(QWidget* control)
{
    edit_ = qobject_cast<QLineEdit*>(control);
    return edit_ != nullptr;
}

void CFloatEdit::SetValue(double value)
{
    if (!edit_)
        return;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", places_, value);
    edit_->setText(text);
}

double CFloatEdit::GetValue() const
{
    return edit_ ? std::atof(edit_->text().toStdString().c_str()) : 0.0;
}

CFloatSpin::CFloatSpin(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* up = new QToolButton(this);
    auto* down = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    down->setArrowType(Qt::DownArrow);
    layout->addWidget(up);
    layout->addWidget(down);
    QObject::connect(up, &QToolButton::clicked, this, [this] { Step(1); });
    QObject::connect(down, &QToolButton::clicked, this, [this] { Step(-1); });
}

void CFloatSpin::RegisterClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterWindowClass("CFloatSpin",
                            [](QWidget* parent, const DialogItemResource&) { return new CFloatSpin(parent); });
    });
}

void CFloatSpin::Step(int direction)
{
    if (!buddy_)
        return;
    const double step = std::pow(10.0, 1 - buddy_->GetDecimalPlaces());
    buddy_->SetValue(std::max(0.0, buddy_->GetValue() + direction * step));
}

bool CUnitComboBox::Attach(QWidget* control)
{
    combo_ = qobject_cast<QComboBox*>(control);
    return combo_ != nullptr;
}

void CUnitComboBox::Init()
{
    if (!combo_)
        return;
    combo_->clear();
    for (int unit : {engine::UNIT_INCH, engine::UNIT_MILLIMETRE})
        combo_->addItem(GetUnitShortName(unit), unit);
}

int CUnitComboBox::GetCurSel() const
{
    return combo_ && combo_->currentIndex() >= 0 ? combo_->currentData().toInt() : -1;
}

bool CUnitComboBox::SetCurSel(int unit)
{
    if (!combo_)
        return false;
    const int index = combo_->findData(unit);
    combo_->setCurrentIndex(index);
    return index >= 0;
}

void CColorButton::SetChooser(Chooser chooser)
{
    TheChooser() = std::move(chooser);
}

bool CColorButton::Attach(QWidget* control)
{
    button_ = qobject_cast<QPushButton*>(control);
    if (button_)
        SetColor(colour_);
    return button_ != nullptr;
}

void CColorButton::SetColor(COLORREF colour)
{
    colour_ = colour & 0x00FFFFFF;
    if (!button_)
        return;
    QPixmap swatch(24, 12);
    swatch.fill(FromColorRef(colour_));
    button_->setIcon(QIcon(swatch));
    button_->setIconSize(swatch.size());
}

bool CColorButton::ChooseColorA()
{
    COLORREF chosen = colour_;
    bool picked = false;
    if (TheChooser()) {
        picked = TheChooser()(button_, chosen);
    } else {
        const QColor colour = QColorDialog::getColor(FromColorRef(colour_), button_);
        picked = colour.isValid();
        if (picked)
            chosen = static_cast<COLORREF>(colour.red() | (colour.green() << 8) | (colour.blue() << 16));
    }
    if (picked)
        SetColor(chosen);
    return picked;
}
