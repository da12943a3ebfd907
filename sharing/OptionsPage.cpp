#include "sharing/OptionsPage.h"

#include "datamanager/DataManagerContext.h"
#include "options/OptionsDlg.h"
#include "options/OptionsResources.h"
#include "platform/ui/Window.h"
#include "sharing/PhotoServer.h"
#include "sharing/ServerCommands.h"
#include "sharing/SharingResources.h"

COptionsPhotoServerDlg::COptionsPhotoServerDlg(QWidget* parent, COptions* options,
                                               DataManager::CDataManagerContext* context)
    : COptionsDlgTemplate(parent, options, IDD_OPTIONS_PHOTOSERVER, IDS_OPT_PHOTOSERVER), context_(context)
{
}

BOOL COptionsPhotoServerDlg::OnInitDialog()
{
    COptionsDlgTemplate::OnInitDialog();
    RefreshStatus();
    SetTimer(WindowHandle(this), kStatusTimer, kStatusPeriodMs);
    return TRUE;
}

void COptionsPhotoServerDlg::LoadPage()
{
    LoadSettingsForEditing(settings);
    welcome_ = settings.sharedRoots.welcomePage ? 1 : 0;
}

void COptionsPhotoServerDlg::DoDataExchange(bool fromControls)
{
    ExchangeCheck(fromControls, IDC_OPT_SHARE_WELCOME, welcome_);
}

void COptionsPhotoServerDlg::StorePage()
{
    settings.sharedRoots.welcomePage = welcome_ != 0;
    ApplyAndSave(settings, this);
}

void COptionsPhotoServerDlg::ResetPage()
{
    // The welcome box keeps what the user left in it; the dialog refreshes the controls next.
    DoDataExchange(true);
    settings.RestoreDefaults();
    settings.html.homePageText = SharingString(IDS_SHARE_WELCOME_TEXT);
    std::string path = settings.paths.serverPath;
    if (!path.empty()) {
        if (path.back() != '/')
            path += '/';
        settings.html.headerUseBackground = true;
        settings.html.headerBackground = path + "images/photo-server-header.jpg";
        settings.html.pageBackgroundType = 1;
        settings.html.pageBackground = path + "images/photo-server-homepage-bg.gif";
    }
    RefreshStatus();
}

void COptionsPhotoServerDlg::RefreshStatus()
{
    const PhotoServerRunState state = PhotoServer::GetRunState();
    std::string text;
    GetRunStateText(state, text);
    SetDlgItemText(this, IDC_OPT_SHARE_STATUS, text.c_str());
    mode_ = state == kShareRunning ? -1 : state == kShareStopped ? 1 : 0;
    const UINT caption = mode_ == -1 ? IDS_SHARE_STOP_BUTTON : IDS_SHARE_START_BUTTON;
    SetDlgItemText(this, IDC_OPT_SHARE_START_STOP, SharingString(caption));
    EnableDlgItem(this, IDC_OPT_SHARE_START_STOP, mode_ != 0);
}

LRESULT COptionsPhotoServerDlg::WindowProc(Message& message)
{
    if (message.message == WM_TIMER && message.wParam == kStatusTimer)
        RefreshStatus();
    return COptionsDlgTemplate::WindowProc(message);
}

bool COptionsPhotoServerDlg::OnCommand(UINT id)
{
    switch (id) {
    case IDC_OPT_SHARE_START_STOP:
        if (mode_ == -1) {
            PhotoServer::Stop();
        } else if (mode_ == 1) {
            // Start reads the registry, so the page's record, applied or not, goes there first.
            ApplyAndSave(settings, this);
            PhotoServer::Start();
        }
        return true;
    case IDC_OPT_SHARE_SETTINGS:
        EditServerOptions(context_, &settings, this);
        return true;
    case IDC_OPT_SHARE_SHARES:
        EditShares(context_, &settings, this);
        return true;
    case IDC_OPT_SHARE_RESTRICTIONS:
        EditIpRestrictions(context_, &settings, this);
        return true;
    case IDC_OPT_SHARE_ACCOUNT:
        EditAccount(context_, &settings, this);
        return true;
    case IDC_OPT_SHARE_WEB:
        EditWebAppearance(context_, &settings, this);
        return true;
    default:
        return COptionsDlgTemplate::OnCommand(id);
    }
}

void InstallPhotoServerOptionsPage()
{
    SetPhotoServerPageSource({[] { return PhotoServer::IsInstalled(); },
                              [](QWidget* parent, COptions* options, ::CDataManagerContext* context) {
                                  return std::unique_ptr<COptionsDlgTemplate>(std::make_unique<COptionsPhotoServerDlg>(
                                      parent, options, dynamic_cast<DataManager::CDataManagerContext*>(context)));
                              },
                              [](const std::string& previousPath) { PhotoServer::NoteCatalogueMove(previousPath); }});
}
