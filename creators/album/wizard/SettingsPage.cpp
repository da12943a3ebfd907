#include "creators/album/wizard/CorvantineSettings.h"

#include "creators/album/wizard/WizardResources.h"
#include "model/DataManagerContext.h"
#include "model/VirtualFolder.h"

#include <QLineEdit>

#include <filesystem>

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
    PostWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    sheet_->SetActivePage(0);
    return TRUE;
}

namespace {

constexpr int kMaxSlideDelay = 60;

} // namespace

LRESULT CCorvantineSettingsPage::OnWizardNext()
{
    auto refuseDelay = [this] {
        MessageBox(CorvantineWizardString(IDS_CV_DELAY_RANGE), MB_ICONERROR);
        if (auto* edit = qobject_cast<QLineEdit*>(general_->Item(IDC_CV_DELAY))) {
            edit->setFocus();
            edit->selectAll();
        }
        return LRESULT(-1);
    };
    QWidget* delayEdit = general_->IsCreated() ? general_->Item(IDC_CV_DELAY) : nullptr;
    if (delayEdit && delayEdit->isEnabled() && GetDlgItemText(general_, IDC_CV_DELAY).empty())
        return refuseDelay();
    if (general_->IsCreated())
        general_->DoDataExchange(true);
    if (!general_->audioFile.empty()) {
        CDataManagerContext* context = Wizard().Context();
        DirEntryRefCountPtr entry = context ? context->GetEntry(general_->audioFile) : DirEntryRefCountPtr();
        std::error_code error;
        if (!std::filesystem::is_regular_file(general_->audioFile, error) || !entry || !entry->HasDecoderFlag8()) {
            MessageBox(FormatToString(CorvantineWizardString(IDS_CV_INVALID_AUDIO).c_str(),
                                      general_->audioFile.c_str()),
                       MB_ICONERROR);
            return -1;
        }
    }
    if (general_->delay > kMaxSlideDelay)
        return refuseDelay();
    return 0;
}
