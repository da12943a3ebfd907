#include "creators/album/wizard/CorvantinePages.h"

#include "browser/BrowserOptionAccess.h"
#include "core/DBNotificationHandlers.h"
#include "browser/BrowserHost.h"
#include "creators/album/AlbumItemDialogs.h"
#include "creators/album/CorvantineListBox.h"
#include "creators/album/CorvantineListLinks.h"
#include "creators/album/wizard/WizardResources.h"
#include "model/VirtualFolder.h"
#include "datamanager/BrowseAndScanManager.h"
#include "datamanager/DataManagerContext.h"

namespace {

DataManager::CBrowseAndScanManager* ScanManagerOf(CDataManagerContext* context)
{
    auto* manager = dynamic_cast<DataManager::CDataManagerContext*>(context);
    return manager ? manager->GetBrowseAndScanManager() : nullptr;
}

} // namespace

CCorvantineFileSettingsPage::CCorvantineFileSettingsPage(CCorvantineWizard& wizard)
    : CCorvantinePage(wizard, IDD_CORVANTINE_FILE_SETTINGS)
{
    SetHeader(CorvantineWizardString(IDS_CV_FILE_SETTINGS_TITLE).c_str(),
              CorvantineWizardString(IDS_CV_FILE_SETTINGS_SUBTITLE).c_str());
}

CCorvantineFileSettingsPage::~CCorvantineFileSettingsPage() = default;

BOOL CCorvantineFileSettingsPage::OnInitDialog()
{
    QWidget* place = Item(IDC_CV_LIST_PLACE);
    const QRect rect = place ? place->geometry() : QRect(0, 0, 400, 220);
    listBox_ = std::make_unique<CCorvantineListBox>(Wizard().Browser(), &Wizard().GetAlbumFiles(), this, rect);
    listBox_->show();
    if (place)
        place->hide();
    return TRUE;
}

void CCorvantineFileSettingsPage::OnDestroyWindow()
{
    listBox_.reset();
}

BOOL CCorvantineFileSettingsPage::OnSetActive()
{
    CCorvantinePage::OnSetActive();
    PostWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    CDirRefTable entries;
    CorvantineFileTable& album = Wizard().GetAlbumFiles();
    if (listBox_)
        listBox_->ResetContent();
    for (std::int32_t i = 0; i < album.GetCount(); ++i) {
        if (!album[i] || !album[i]->entry)
            continue;
        if (listBox_)
            listBox_->AddFile(album[i]);
        entries.Add(album[i]->entry);
    }
    StartScan(entries);
    // A Flash movie has neither captions nor sound.
    const bool flash = Wizard().GetOutputKind() == kCorvantineFlash;
    if (listBox_) {
        listBox_->SetLinkShown(kLinkCaption, !flash);
        listBox_->SetLinkShown(kLinkAudio, !flash);
    }
    return TRUE;
}

BOOL CCorvantineFileSettingsPage::OnKillActive()
{
    if (HasRunningScan())
        CancelScans();
    return TRUE;
}

bool CCorvantineFileSettingsPage::HasRunningScan()
{
    DataManager::CBrowseAndScanManager* scans = ScanManagerOf(Wizard().Context());
    return scans && scans->HasRunningJob();
}

void CCorvantineFileSettingsPage::CancelScans()
{
    if (DataManager::CBrowseAndScanManager* scans = ScanManagerOf(Wizard().Context()))
        scans->CancelAllJobs();
}

void CCorvantineFileSettingsPage::StartScan(const CDirRefTable& entries)
{
    DataManager::CBrowseAndScanManager* scans = ScanManagerOf(Wizard().Context());
    if (!scans || entries.GetCount() == 0)
        return;
    DataManager::CScanParam request;
    IBrowser* browser = Wizard().Browser();
    WithOptions(browser ? browser->GetOptions() : nullptr, &COptions::GetFileListOptions,
                [&request](CFileListOptions& list) {
                    request.useEmbeddedThumbnails = list.useEmbeddedThumbnails;
                    request.dateMode = list.dateMode;
                    if (list.dateMode == 3)
                        request.fixedDate = list.specificDateTime;
                });
    request.readMetadata = 1;
    request.makeThumbnails = 1;
    // The list box hears of each scanned entry and redraws its row.
    scans->StartScan(&request, WindowHandle(listBox_ ? static_cast<QWidget*>(listBox_.get()) : this), entries, false);
}

LRESULT CCorvantineFileSettingsPage::OnMessage(Message& message)
{
    if (message.message == kCorvantineLinkClickedMessage)
        return OnItemSetting(message.wParam, message.lParam);
    return 0;
}

LRESULT CCorvantineFileSettingsPage::OnItemSetting(WPARAM item, LPARAM row)
{
    CorvantineFileTable& album = Wizard().GetAlbumFiles();
    CCorvantineFile* file = item < WPARAM(album.GetCount()) ? album[std::int32_t(item)] : nullptr;
    switch (row) {
    case kLinkTransition: {
        if (!file)
            return 0;
        int transition = file->transition;
        bool applyToAll = false;
        std::string name;
        const int mode = Wizard().GetOutputKind() == kCorvantineFlash ? 1 : 0;
        if (RunTransitionDialog(mode, &transition, &applyToAll, &name)) {
            for (std::int32_t i = 0; i < album.GetCount(); ++i) {
                if (album[i] && (applyToAll || album[i] == file)) {
                    album[i]->transition = transition;
                    album[i]->transitionName = name;
                }
            }
        }
        break;
    }
    case kLinkCaption:
        if (file && !RunCaptionDialog(file))
            return 0;
        break;
    case kLinkAudio:
        if (file && !RunAudioDialog(file))
            return 0;
        break;
    default:
        return 1;
    }
    if (listBox_)
        listBox_->viewport()->update();
    return 0;
}

bool CCorvantineFileSettingsPage::RunAudioDialog(CCorvantineFile* file)
{
    if (audioDialog)
        return audioDialog(file);
    CCorvantineAudioDlg dialog(this, file, Wizard().Context());
    return dialog.DoModal() == IDOK;
}

bool CCorvantineFileSettingsPage::RunCaptionDialog(CCorvantineFile* file)
{
    if (captionDialog)
        return captionDialog(file);
    CCorvantineCaptionDlg dialog(this, file, Wizard().Context(), &Wizard().GetAlbumFiles());
    return dialog.DoModal() == IDOK;
}

bool CCorvantineFileSettingsPage::RunTransitionDialog(int mode, int* transition, bool* applyToAll, std::string* name)
{
    if (transitionDialog)
        return transitionDialog(mode, transition, applyToAll, name);
    PlugInManager* manager = BrowserHost() ? BrowserHost()->GetSlideShowPlugIns() : nullptr;
    if (!manager)
        return false;
    CCorvantineTransitionDlg dialog(this, mode, *manager);
    dialog.chosenTransition = *transition;
    if (dialog.DoModal() != IDOK)
        return false;
    *transition = dialog.chosenTransition;
    *applyToAll = dialog.applyToAll;
    *name = dialog.GetTransitionName(*transition);
    return true;
}
