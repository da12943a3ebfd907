#include "options/OptionsDlgTemplate.h"

#include "options/OptionsResources.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QRect>

COptionsDlgTemplate::COptionsDlgTemplate(QWidget* parent, COptions* options, int pageNumber, UINT titleId)
    : DialogBase(parent), pageNumber_(pageNumber), title_(OptionsString(titleId)), options_(options)
{
}

void COptionsDlgTemplate::Create(QWidget* frame, const QRect& rect)
{
    if (created_)
        return;
    created_ = true;
    setParent(frame, Qt::Widget);
    hide();
    LoadTemplate(OptionsModule(), static_cast<UINT>(pageNumber_));
    setGeometry(rect);
    ConnectButtons();
    OnInitDialog();
}

BOOL COptionsDlgTemplate::OnInitDialog()
{
    PrepareControls();
    if (!help_.empty())
        ControlHelp(this, help_);
    LoadPage();
    UpdateData(false);
    return TRUE;
}

void COptionsDlgTemplate::ExchangeCheck(bool fromControls, int id, int& value)
{
    auto* box = qobject_cast<QAbstractButton*>(Item(id));
    if (!box)
        return;
    if (fromControls)
        value = box->isChecked() ? 1 : 0;
    else
        box->setChecked(value != 0);
}

void COptionsDlgTemplate::ExchangeRadio(bool fromControls, std::initializer_list<int> ids, int& index)
{
    int i = 0;
    for (int id : ids) {
        auto* radio = qobject_cast<QAbstractButton*>(Item(id));
        if (radio && fromControls && radio->isChecked()) {
            index = i;
            return;
        }
        if (radio && !fromControls)
            radio->setChecked(i == index);
        ++i;
    }
}

void COptionsDlgTemplate::ExchangeComboIndex(bool fromControls, int id, int& index)
{
    auto* combo = qobject_cast<QComboBox*>(Item(id));
    if (!combo)
        return;
    if (fromControls)
        index = combo->currentIndex();
    else
        combo->setCurrentIndex(index);
}

void COptionsDlgTemplate::ExchangeText(bool fromControls, int id, std::string& text)
{
    QWidget* control = Item(id);
    if (!control)
        return;
    if (fromControls)
        text = GetDlgItemText(this, id);
    else
        SetDlgItemText(this, id, text.c_str());
}

void COptionsDlgTemplate::LoadSwitches()
{
    for (BoundSwitch& bound : switches_)
        bound.kept.Load(bound.read(*options_));
}

void COptionsDlgTemplate::ExchangeSwitches(bool fromControls)
{
    for (BoundSwitch& bound : switches_)
        ExchangeCheck(fromControls, bound.control, bound.kept.value);
}

void COptionsDlgTemplate::StoreSwitches()
{
    for (BoundSwitch& bound : switches_)
        StoreKept(bound.kept, [&](int value) { bound.write(*options_, value); });
}

void COptionsDlgTemplate::ResetSwitches()
{
    for (BoundSwitch& bound : switches_)
        bound.kept.value = bound.defaultValue;
}
