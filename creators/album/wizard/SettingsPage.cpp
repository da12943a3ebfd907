#include "creators/album/wizard/CorvantineSettings.h"

#include "creators/album/wizard/WizardResources.h"
#include "model/VirtualFolder.h"

CCorvantineSettingsPage::CCorvantineSettingsPage(CCorvantineWizard& wizard)
    : CCorvantinePage(wizard, IDD_CORVANTINE_SETTINGS)
{
    SetHeader(CorvantineWizardString(IDS_CV_SETTINGS_TITLE).c_str(),
              CorvantineWizardString(IDS_CV_SETTINGS_SUBTITLE).c_str());
    sheet_ = new PropertySheet("", this);
    general_ = new CCorvantineGeneralTab(wizard);
    text_ = new CCorvantineTextTab(wizard);
    // The tabs belong to the inner sheet from the start, so their values live with the page.
    sheet_->AddPage(general_);
    sheet_->AddPage(text_);
}

CCorvantineSettingsPage::~CCorvantineSettingsPage() = default;

BOOL CCorvantineSettingsPage::OnInitDialog()
{
    text_->SetDataManagerContext(Wizard().Context());
    general_->qualityMax = kQualityMax;
    sheet_->CreateChild(this, rect().adjusted(2, 2, -2, -2));
    return TRUE;
}

BOOL CCorvantineSettingsPage::OnSetActive()
{
    CCorvantinePage::OnSetActive();
    PostWizardButtons(PSWIZB_BACK | PSWIZB_DISABLEDFINISH);
    sheet_->SetActivePage(0);
    return TRUE;
}
