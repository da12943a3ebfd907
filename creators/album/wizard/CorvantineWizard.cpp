#include "creators/album/wizard/CorvantineWizard.h"

#include "core/DBNotificationHandlers.h"
#include "core/ProgramHelp.h"
#include "creators/album/wizard/CorvantineOutputPages.h"
#include "creators/album/wizard/CorvantinePages.h"
#include "creators/album/wizard/CorvantineSettings.h"
#include "creators/album/wizard/WizardResources.h"
#include "model/VirtualFolder.h"
#include "platform/ui/DialogTemplates.h"

#include <QApplication>
#include <QImage>

CCorvantineWizard::CCorvantineWizard(IBrowser* browser, QWidget* parent)
    : PropertySheet("Corvantine", parent), browser_(browser), context_(browser ? browser->GetDataContext() : nullptr),
      parent_(parent)
{
    options_ = std::make_unique<CCorvantineOptions>();
    project_ = std::make_unique<CCorvantineProject>(context_, options_.get());
    intro_ = std::make_unique<CCorvantineIntroPage>(*this);
    files_ = std::make_unique<CCorvantineFilesPage>(*this);
    fileSettings_ = std::make_unique<CCorvantineFileSettingsPage>(*this);
    settings_ = std::make_unique<CCorvantineSettingsPage>(*this);
    output_ = std::make_unique<CCorvantineOutputPage>(*this);
    flashSettings_ = std::make_unique<CCorvantineFlashSettingsPage>(*this);
    flashOutput_ = std::make_unique<CCorvantineFlashOutputPage>(*this);
    build_ = std::make_unique<CCorvantineBuildPage>(*this);
    settings_->TextTab().SetDataManagerContext(context_);
    // The later pages join when the start page has chosen the output.
    for (PropertyPage* page : {static_cast<PropertyPage*>(intro_.get()), static_cast<PropertyPage*>(files_.get()),
                               static_cast<PropertyPage*>(fileSettings_.get()),
                               static_cast<PropertyPage*>(settings_.get())})
        AddPage(page);
    SetWizardMode();
    SetWizard97(CorvantineWizardBitmap(IDB_CORVANTINE_WATERMARK), CorvantineWizardBitmap(IDB_CORVANTINE_HEADER));
    ShowHelpButton();
}

CCorvantineWizard::~CCorvantineWizard()
{
    // The pages go before the sheet, whatever sheet they are in now.
    build_.reset();
    flashOutput_.reset();
    flashSettings_.reset();
    output_.reset();
    settings_.reset();
    fileSettings_.reset();
    files_.reset();
    intro_.reset();
}

BOOL CCorvantineWizard::OnInitDialog()
{
    PropertySheet::OnInitDialog();
    setWindowTitle(QString::fromUtf8(CorvantineWizardString(IDS_CV_WIZARD_TITLE).c_str()));
    LoadPages();
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    return TRUE;
}

void CCorvantineWizard::LoadPages()
{
    settings_->GeneralTab().LoadFromOptions(*options_);
    settings_->TextTab().LoadFromOptions(*options_);
    output_->LoadFromOptions(*options_);
    flashSettings_->LoadFromOptions(*options_);
    flashOutput_->LoadFromOptions(*options_);
}

void CCorvantineWizard::StorePages(int outputKind)
{
    if (outputKind == kCorvantineFlash) {
        flashSettings_->StoreToOptions(*options_);
        flashOutput_->StoreToOptions(*options_);
        return;
    }
    settings_->GeneralTab().SaveToOptions(*options_);
    settings_->TextTab().StoreToOptions(*options_);
    output_->StoreToOptions(*options_);
}

std::uint64_t CCorvantineWizard::EstimateOutputSize()
{
    StorePages(GetOutputKind());
    CCorvantineBuild build(*project_, context_, GetOutputKind(), outputPath_, build_.get());
    return build.EstimateOutputSize();
}

void CCorvantineWizard::OnCancel()
{
    if (build_->IsBuilding())
        return;
    PropertySheet::OnCancel();
}

void CCorvantineWizard::OnHelp()
{
    OpenProgramHelp(kHelpContext);
}

void CCorvantineWizard::QueuePage(PropertyPage* page)
{
    sequence_.push_back(page);
}

void CCorvantineWizard::InstallSequence(const std::vector<PropertyPage*>& pages)
{
    for (PropertyPage* page : pages)
        QueuePage(page);
    ApplyQueuedPages(sequence_);
}

void CCorvantineWizard::QueueFlashPages()
{
    InstallSequence({files_.get(), fileSettings_.get(), flashSettings_.get(), flashOutput_.get(), build_.get()});
}

void CCorvantineWizard::QueueProgramPages()
{
    InstallSequence({files_.get(), fileSettings_.get(), settings_.get(), output_.get(), build_.get()});
}

int CCorvantineWizard::GetOutputKind() const
{
    return intro_->GetOutputKind();
}

void CCorvantineWizard::UseImageBasket()
{
    files_->SetUseImageBasket(true);
}

int CCorvantineWizard::SaveProject(const char* path)
{
    // The project keeps the settings of both kinds, whichever pages were shown.
    StorePages(kCorvantineProgram);
    StorePages(kCorvantineFlash);
    return project_->SaveProject(path, GetOutputKind());
}

int CCorvantineWizard::LoadProject(const char* path, int* outputKind, int* missing)
{
    files_->ClearFirstFill();
    if (!project_->LoadProject(path, outputKind, missing))
        return 0;
    LoadPages();
    return 1;
}

void CCorvantineWizard::BurnOutput()
{
    // An owned payload: when the browser is gone before the message arrives, the framework
    // frees the path instead of leaking it.
    PostMessage(WindowHandle(parent_), kCorvantineBurnMessage, 0,
                std::make_unique<PayloadOf<std::string>>(GetOutputPath()));
}

// ---- Pages --------------------------------------------------------------------------------------

namespace {

// A page's title is its template's caption (the tabs show it).
std::string TemplateCaption(UINT dialogId)
{
    std::optional<DialogTemplate> t = FindDialogTemplate(CorvantineWizardModule(), dialogId);
    return t ? t->caption : std::string();
}

} // namespace

CCorvantinePage::CCorvantinePage(CCorvantineWizard& wizard, UINT dialogId)
    : PropertyPage(TemplateCaption(dialogId).c_str()), wizard_(wizard)
{
    LoadTemplate(CorvantineWizardModule(), dialogId);
    // F1 on any control opens the wizard's topic, as the Help button does.
    ControlHelp(this, std::vector<ControlHelpTopic>{}, CCorvantineWizard::kHelpContext);
}

void CCorvantinePage::Create()
{
    if (created_)
        return;
    created_ = true;
    OnInitDialog();
}

BOOL CCorvantinePage::OnSetActive()
{
    Create();
    return TRUE;
}

void CCorvantinePage::OnDestroy()
{
    if (!created_)
        return;
    OnDestroyWindow();
    created_ = false;
}

void CCorvantinePage::PostWizardButtons(DWORD flags)
{
    PostMessage(WindowHandle(&wizard_), PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(flags));
}

int CCorvantinePage::MessageBox(const std::string& text, UINT type)
{
    const QByteArray caption = QApplication::applicationDisplayName().toUtf8();
    return ::MessageBox(WindowHandle(this), text.c_str(), caption.isEmpty() ? nullptr : caption.constData(), type);
}
