#include "creators/album/wizard/CorvantinePages.h"

#include "browser/BrowserOptionAccess.h"
#include "core/DBNotificationHandlers.h"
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
    return TRUE;
}

void CCorvantineFileSettingsPage::OnDestroyWindow() {}

BOOL CCorvantineFileSettingsPage::OnSetActive()
{
    CCorvantinePage::OnSetActive();
    PostWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    CDirRefTable entries;
    CorvantineFileTable& album = Wizard().GetAlbumFiles();
    for (std::int32_t i = 0; i < album.GetCount(); ++i)
        if (album[i] && album[i]->entry)
            entries.Add(album[i]->entry);
    StartScan(entries);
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
    scans->StartScan(&request, WindowHandle(this), entries, false);
}

LRESULT CCorvantineFileSettingsPage::OnMessage(Message& message)
{
    if (message.message == kCorvantineLinkClickedMessage)
        return OnItemSetting(message.wParam, message.lParam);
    return 0;
}

LRESULT CCorvantineFileSettingsPage::OnItemSetting(WPARAM item, LPARAM row)
{
    (void)item;
    return row >= kLinkAudio && row <= kLinkTransition ? 0 : 1;
}
