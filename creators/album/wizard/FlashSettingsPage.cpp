#include "creators/album/wizard/CorvantineOutputPages.h"

#include "controls/Buttons.h"
#include "controls/SpinButton.h"
#include "creators/album/wizard/WizardResources.h"
#include "platform/ui/DialogTemplates.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <cstdlib>

namespace {

constexpr int kFlashTimeControls[] = {IDC_CV_FLASH_TRANSITION, IDC_CV_FLASH_DELAY, IDC_CV_FLASH_HIDE_BUTTONS,
                                      IDC_CV_FLASH_LOOP};

CSpinButtonCtrl* MakeSpin(CCorvantinePage* page, int spinId, int editId)
{
    auto* spin = new CSpinButtonCtrl;
    if (!ReplaceDlgItem(page, spinId, spin)) {
        delete spin;
        return nullptr;
    }
    spin->SetBuddy(qobject_cast<QLineEdit*>(page->Item(editId)));
    spin->SetBuddyInt(true);
    return spin;
}

} // namespace

CCorvantineFlashSettingsPage::CCorvantineFlashSettingsPage(CCorvantineWizard& wizard)
    : CCorvantinePage(wizard, IDD_CORVANTINE_FLASH_SETTINGS)
{
    SetHeader(CorvantineWizardString(IDS_CV_SETTINGS_TITLE).c_str(),
              CorvantineWizardString(IDS_CV_SETTINGS_SUBTITLE).c_str());
    colour_ = new CColorBtn;
    if (colour_->SubclassDlgItem(IDC_CV_FLASH_BACKGROUND, this))
        QObject::connect(colour_, &QPushButton::clicked, colour_, [this] { OnColorButton(); });
    else
        delete colour_, colour_ = nullptr;
    transitionSpin_ = MakeSpin(this, IDC_CV_FLASH_TRANSITION_SPIN, IDC_CV_FLASH_TRANSITION);
    delaySpin_ = MakeSpin(this, IDC_CV_FLASH_DELAY_SPIN, IDC_CV_FLASH_DELAY);
    if (auto* combo = qobject_cast<QComboBox*>(Item(IDC_CV_FLASH_ORDER)))
        combo->addItems({QStringLiteral("向前"), QStringLiteral("反向"), QStringLiteral("隨機")});
}

void CCorvantineFlashSettingsPage::LoadFromOptions(CCorvantineOptions& options)
{
    const CorvantineFlashSettings& flash = options.GetFlashSettings();
    if (flash.displayTime <= 0)
        return;
    delayTime = flash.displayTime;
    transitionTime = flash.transitionTime;
    backgroundColor = RGB(flash.red, flash.green, flash.blue);
    hideButtons = flash.showButtons ? 0 : 1;
    loop = flash.loop ? 1 : 0;
    order = flash.order;
    manual = flash.manualAdvance ? 1 : 0;
    frameRate = flash.frameRate;
    if (IsCreated())
        DoDataExchange(false);
}

void CCorvantineFlashSettingsPage::StoreToOptions(CCorvantineOptions& options)
{
    if (IsCreated())
        DoDataExchange(true);
    CorvantineFlashSettings& flash = options.GetFlashSettings();
    if (delayTime > 0)
        flash.displayTime = delayTime;
    if (transitionTime > 0)
        flash.transitionTime = transitionTime;
    flash.blue = GetBValue(backgroundColor);
    flash.green = GetGValue(backgroundColor);
    flash.red = GetRValue(backgroundColor);
    flash.reserved = 0;
    flash.showButtons = hideButtons ? 0 : 1;
    flash.loop = loop ? 1 : 0;
    flash.manualAdvance = manual ? 1 : 0;
    flash.order = order;
    if (frameRate > 0)
        flash.frameRate = frameRate;
}

BOOL CCorvantineFlashSettingsPage::OnInitDialog()
{
    for (CSpinButtonCtrl* spin : {transitionSpin_, delaySpin_})
        if (spin)
            spin->SetRange(1, 60);
    if (auto* slider = qobject_cast<QSlider*>(Item(IDC_CV_FLASH_QUALITY)))
        slider->setRange(12, 60);
    DoDataExchange(false);
    if (manual)
        OnManual();
    else
        OnAutomatic();
    return TRUE;
}

void CCorvantineFlashSettingsPage::DoDataExchange(bool save)
{
    auto* slider = qobject_cast<QSlider*>(Item(IDC_CV_FLASH_QUALITY));
    auto* combo = qobject_cast<QComboBox*>(Item(IDC_CV_FLASH_ORDER));
    if (save) {
        manual = IsDlgButtonChecked(this, IDC_CV_FLASH_MANUAL) == BST_CHECKED;
        transitionTime = std::atoi(GetDlgItemText(this, IDC_CV_FLASH_TRANSITION).c_str());
        delayTime = std::atoi(GetDlgItemText(this, IDC_CV_FLASH_DELAY).c_str());
        if (combo)
            order = std::max(0, combo->currentIndex());
        loop = IsDlgButtonChecked(this, IDC_CV_FLASH_LOOP) == BST_CHECKED;
        hideButtons = IsDlgButtonChecked(this, IDC_CV_FLASH_HIDE_BUTTONS) == BST_CHECKED;
        if (colour_)
            backgroundColor = colour_->GetColor();
        if (slider)
            frameRate = slider->value();
        return;
    }
    filling_ = true;
    CheckDlgButton(this, IDC_CV_FLASH_AUTOMATIC, manual ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(this, IDC_CV_FLASH_MANUAL, manual ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(this, IDC_CV_FLASH_TRANSITION, std::to_string(transitionTime).c_str());
    SetDlgItemText(this, IDC_CV_FLASH_DELAY, std::to_string(delayTime).c_str());
    if (combo)
        combo->setCurrentIndex(std::clamp(order, 0, 2));
    CheckDlgButton(this, IDC_CV_FLASH_LOOP, loop ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(this, IDC_CV_FLASH_HIDE_BUTTONS, hideButtons ? BST_CHECKED : BST_UNCHECKED);
    if (colour_)
        colour_->SetColor(backgroundColor);
    if (slider)
        slider->setValue(frameRate);
    filling_ = false;
}

void CCorvantineFlashSettingsPage::OnAutomatic()
{
    CheckDlgButton(this, IDC_CV_FLASH_MANUAL, BST_UNCHECKED);
    for (int id : kFlashTimeControls)
        EnableDlgItem(this, id, true);
}

void CCorvantineFlashSettingsPage::OnManual()
{
    CheckDlgButton(this, IDC_CV_FLASH_AUTOMATIC, BST_UNCHECKED);
    for (int id : kFlashTimeControls)
        EnableDlgItem(this, id, false);
}

void CCorvantineFlashSettingsPage::OnColorButton()
{
    if (colour_)
        backgroundColor = colour_->GetColor();
}

void CCorvantineFlashSettingsPage::RaiseToOne(int editId, int* value)
{
    // An edit the user has just emptied is still being typed into.
    if (filling_ || GetDlgItemText(this, editId).empty())
        return;
    DoDataExchange(true);
    if (*value >= 1)
        return;
    *value = 1;
    filling_ = true;
    SetDlgItemText(this, editId, "1");
    filling_ = false;
    MessageBox(CorvantineWizardString(IDS_CV_TIME_AT_LEAST_ONE), MB_OK);
}

void CCorvantineFlashSettingsPage::OnTransitionTimeChanged()
{
    RaiseToOne(IDC_CV_FLASH_TRANSITION, &transitionTime);
}

void CCorvantineFlashSettingsPage::OnDelayTimeChanged()
{
    RaiseToOne(IDC_CV_FLASH_DELAY, &delayTime);
}

bool CCorvantineFlashSettingsPage::OnCommand(UINT id)
{
    switch (id) {
    case IDC_CV_FLASH_AUTOMATIC:
        OnAutomatic();
        return true;
    case IDC_CV_FLASH_MANUAL:
        OnManual();
        return true;
    default:
        return CCorvantinePage::OnCommand(id);
    }
}

void CCorvantineFlashSettingsPage::OnControlNotify(int id, WORD code)
{
    if (code != EN_CHANGE)
        return;
    if (id == IDC_CV_FLASH_TRANSITION)
        OnTransitionTimeChanged();
    else if (id == IDC_CV_FLASH_DELAY)
        OnDelayTimeChanged();
}

LRESULT CCorvantineFlashSettingsPage::OnWizardNext()
{
    if (delayTime < 1) {
        MessageBox(CorvantineWizardString(IDS_CV_FLASH_DELAY_MIN), MB_ICONERROR);
        return -1;
    }
    if (transitionTime < 1) {
        MessageBox(CorvantineWizardString(IDS_CV_FLASH_TRANSITION_MIN), MB_ICONERROR);
        return -1;
    }
    manual = IsDlgButtonChecked(this, IDC_CV_FLASH_MANUAL) == BST_CHECKED;
    if (manual) {
        // The boxes too, or the store at build time would read them back.
        loop = 0;
        hideButtons = 0;
        CheckDlgButton(this, IDC_CV_FLASH_LOOP, BST_UNCHECKED);
        CheckDlgButton(this, IDC_CV_FLASH_HIDE_BUTTONS, BST_UNCHECKED);
    }
    return 0;
}
