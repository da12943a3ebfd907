#include "acquire/wizard/AcquireWizard.h"

#include "acquire/devices/AcquireCard.h"
#include "acquire/devices/AcquireStillImage.h"
#include "acquire/wizard/AcquirePages.h"
#include "acquire/wizard/AcquireResources.h"
#include "acquire/wizard/TwainPages.h"
#include "core/Options.h"
#include "core/OptionsFeatures.h"
#include "core/ProgramHelp.h"
#include "model/DiscSources.h"

#include <QPushButton>

namespace {

StillImageDevices* g_devices = nullptr;

// The history holds one number per page; the wizard has fewer pages than this.
constexpr std::size_t kHistoryRoom = 20;
constexpr int kWizardHelpTopic = 13200;

} // namespace

StillImageDevices& GetStillImageDevices()
{
    static StillImageDevices system;
    return g_devices ? *g_devices : system;
}

void SetStillImageDevices(StillImageDevices* devices)
{
    g_devices = devices;
}

// ---- CAcquireWizard

CAcquireWizard::CAcquireWizard(IBrowser* browser, const AcquireRequest* request, int twainFirst)
    : PropertySheet(AcquireString(IDS_ACQUIRE_WIZARD_TITLE).c_str(),
                    browser ? WidgetFromHandle(browser->GetFrameWndFromIBrowser()) : nullptr),
      browser_(browser)
{
    if (COptions* options = Options())
        twainKey_ = options->GetKeyPath();
    twainOptions_ = std::make_unique<CTwainWizardOptions>();
    twainOptions_->Load(twainKey_);
    if (request)
        MakePresetController(*request);
    AddPages(twainFirst);
    SetWizardMode();
    SetWizard97(LoadAcquireBitmap(IDB_ACQUIRE_WATERMARK), LoadAcquireBitmap(IDB_ACQUIRE_HEADER));
    ShowHelpButton();
}

CAcquireWizard::~CAcquireWizard()
{
    // The transfer works through the controllers deleted below.
    if (progress_)
        progress_->StopTransfer();
    // The files page shows the controller: it lets go first.
    if (images_)
        images_->ResetList();
    if (delete_)
        delete_->ResetList();
    preset_.reset();
    // The source goes before the pages that it calls back.
    twain_.reset();
    twainOptions_->Save(twainKey_);
    if (COptions* options = Options()) {
        LockHolder<CAcquireOptions> acquire(options->GetAcquireOptions());
        if (acquire.Get())
            acquire->Save();
    }
}

void CAcquireWizard::MakePresetController(const AcquireRequest& request)
{
    if (request.kind == 0) {
        files::VolumeInfo volume;
        if (GetDiscVolumes().GetVolume(request.text, &volume) && volume.removable && !volume.optical) {
            syncMode_ = true;
            driveRoot_ = request.text;
            serial_ = volume.serial;
        }
        preset_ = std::make_unique<CAcquireFLControllerMSD>(browser_, request.text);
        return;
    }
    if (request.kind != 1 || !GetStillImageDevices().Available())
        return;
    std::unique_ptr<stillimage::Device> device = GetStillImageDevices().OpenDevice(request.text);
    if (device)
        preset_ =
            std::make_unique<CAcquireFLControllerWIA>(browser_, std::shared_ptr<stillimage::Device>(std::move(device)));
}

void CAcquireWizard::AddAcquirePage(CAcquirePage* page)
{
    AddPage(page);
    templates_.push_back(page->TemplateId());
}

void CAcquireWizard::AddPages(int twainFirst)
{
    int showWelcome = 1;
    if (COptions* options = Options()) {
        LockHolder<CAcquireOptions> acquire(options->GetAcquireOptions());
        if (acquire.Get())
            showWelcome = acquire->showWelcome;
    }
    if (syncMode_) {
        AddSyncPages();
        return;
    }
    if (showWelcome)
        AddAcquirePage(welcome_ = new CAcquireWelcome());
    if (!preset_)
        AddAcquirePage(source_ = new CAcquireSource(browser_, twainFirst));
    if (!preset_ || !preset_->NeedsItemDialog())
        AddAcquirePage(images_ = new CAcquireImages(false));
    AddAcquirePage(name_ = new CAcquireName(Options(), DataContext()));
    AddAcquirePage(progress_ = new CAcquireProgress(Options(), DataContext()));
    AddAcquirePage(finish_ = new CAcquireFinish(Options()));
    if (!preset_) {
        twain_ = std::make_unique<CTwainSession>(DataContext());
        AddAcquirePage(twainMode_ = new CTwainModePage(twainOptions_.get(), twainKey_));
        AddAcquirePage(twainName_ = new CTwainFilenamePage(twainOptions_.get(), twainKey_, DataContext()));
        AddAcquirePage(twainOrganize_ = new CTwainOrganizePage(twainOptions_.get(), twainKey_, browser_));
        twainOrganize_->SetSession(twain_.get());
    }
}

int CAcquireWizard::DoModal()
{
    int showWelcome = 1;
    if (COptions* options = Options()) {
        LockHolder<CAcquireOptions> acquire(options->GetAcquireOptions());
        if (acquire.Get())
            showWelcome = acquire->showWelcome;
    }
    if (!showWelcome && preset_ && preset_->NeedsItemDialog()) {
        HWND owner = browser_ ? browser_->GetFrameWndFromIBrowser() : nullptr;
        if (!preset_->ChooseItemsWithDialog(owner))
            return IDCANCEL;
    }
    return PropertySheet::DoModal();
}

BOOL CAcquireWizard::OnInitDialog()
{
    const BOOL result = PropertySheet::OnInitDialog();
    setWindowTitle(QString::fromStdString(AcquireString(syncMode_ ? IDS_SYNC_WIZARD_TITLE : IDS_ACQUIRE_WIZARD_TITLE)));
    return result;
}

void CAcquireWizard::OnCancel()
{
    if (progress_ && Page(ActiveIndex()) == progress_ && !progress_->OnQueryCancel())
        return;
    PropertySheet::OnCancel();
}

LRESULT CAcquireWizard::WindowProc(Message& message)
{
    // While a source is open every message of the sheet is offered to it first.
    if (twain_ && twain_->GetState() >= 4 && twain_->ProcessEvent(message, twainOrganize_))
        return 0;
    if (message.message == PSM_SETWIZBUTTONS) {
        SetWizardButtons(static_cast<DWORD>(message.lParam));
        return 0;
    }
    return PropertySheet::WindowProc(message);
}

std::string CAcquireWizard::GetDestinationFolder()
{
    if (twainActive_ && twainName_)
        return twainName_->GetDestination();
    if (syncMode_)
        return SyncDestination();
    return name_ ? name_->Destination() : std::string();
}

const CDirRefTable& CAcquireWizard::GetAcquiredEntries() const
{
    static const CDirRefTable none;
    if (twainActive_ && twainOrganize_)
        return twainOrganize_->Result();
    return progress_ ? progress_->AcquiredEntries() : none;
}

CAcquireFLController* CAcquireWizard::GetController()
{
    if (preset_)
        return preset_.get();
    return source_ ? source_->GetController() : nullptr;
}

int CAcquireWizard::CheckDeviceDialog()
{
    PropertyPage* active = Page(ActiveIndex());
    const bool asks = (active && active == welcome_ && preset_) || (active && active == source_);
    CAcquireFLController* controller = GetController();
    if (!asks || !controller || !controller->NeedsItemDialog())
        return 0;
    return controller->ChooseItemsWithDialog(WindowHandle(this)) ? IDD_ACQUIRE_NAME : -1;
}

void CAcquireWizard::DetachCopyPageList()
{
    if (images_)
        images_->ResetList();
}

void CAcquireWizard::ShowFinishPage()
{
    SetActivePage(IndexOfTemplate(IDD_ACQUIRE_FINISH));
}

void CAcquireWizard::PushPage(int templateId)
{
    if (history_.size() < kHistoryRoom)
        history_.push_back(templateId);
}

int CAcquireWizard::PopPage()
{
    if (history_.empty())
        return 0;
    const int top = history_.back();
    history_.pop_back();
    return top;
}

int CAcquireWizard::IndexOfTemplate(int templateId) const
{
    for (std::size_t i = 0; i < templates_.size(); ++i)
        if (templates_[i] == templateId)
            return static_cast<int>(i);
    return -1;
}

COptions* CAcquireWizard::Options() const
{
    return browser_ ? browser_->GetOptions() : nullptr;
}

CDataManagerContext* CAcquireWizard::DataContext() const
{
    return browser_ ? browser_->GetDataContext() : nullptr;
}

// ---- CAcquirePage

CAcquirePage::CAcquirePage(int templateId, UINT title, UINT subtitle)
    : PropertyPage(AcquireString(title).c_str()), templateId_(templateId)
{
    if (title)
        SetHeader(AcquireString(title).c_str(), AcquireString(subtitle).c_str());
    else
        SetExterior(true);
}

CAcquireWizard* CAcquirePage::Wizard() const
{
    return dynamic_cast<CAcquireWizard*>(Sheet());
}

void CAcquirePage::OnHelp()
{
    OpenProgramHelp(kWizardHelpTopic);
}

LRESULT CAcquirePage::OnWizardBack()
{
    CAcquireWizard* wizard = Wizard();
    const int to = wizard ? wizard->PopPage() : 0;
    return GoToIndex(to ? wizard->IndexOfTemplate(to) : -1);
}

LRESULT CAcquirePage::GoToIndex(int index)
{
    if (index < 0)
        return 0;
    // The sheet reads 0 as "the neighbouring page": the first page is shown here instead.
    if (index == 0) {
        Sheet()->SetActivePage(0);
        return -1;
    }
    return index;
}

LRESULT CAcquirePage::MoveOnTo(int templateId)
{
    CAcquireWizard* wizard = Wizard();
    if (templateId == -1 || !wizard)
        return -1;
    wizard->PushPage(templateId_);
    if (templateId == 0)
        return 0;
    return GoToIndex(wizard->IndexOfTemplate(templateId));
}

void CAcquirePage::SetButtons(DWORD flags)
{
    if (PropertySheet* sheet = Sheet())
        PostMessage(WindowHandle(sheet), PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(flags));
}

DWORD CAcquirePage::BackIfNotFirst() const
{
    PropertySheet* sheet = Sheet();
    return sheet && sheet->Page(0) != this ? DWORD{PSWIZB_BACK} : DWORD{0};
}
