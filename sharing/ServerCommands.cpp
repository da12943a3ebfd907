#include "sharing/ServerCommands.h"

#include "sharing/AccountDialog.h"
#include "sharing/AccountWizard.h"
#include "sharing/PhotoServer.h"
#include "sharing/Registration.h"
#include "sharing/ServerDialogs.h"
#include "sharing/SharingResources.h"
#include "sharing/WebAppearanceDlg.h"

namespace {

PhotoServerSettings WorkingCopy(const PhotoServerSettings* caller)
{
    if (caller)
        return *caller;
    PhotoServerSettings settings;
    LoadSettingsForEditing(settings);
    return settings;
}

void CopyBack(const PhotoServerSettings& working, PhotoServerSettings* caller)
{
    if (caller)
        *caller = working;
}

} // namespace

ShareItemChoosers& ShareListChoosers()
{
    static ShareItemChoosers choosers;
    return choosers;
}

bool ApplyAndSave(const PhotoServerSettings& settings, QWidget* parent)
{
    if (PhotoServer::SaveRunSettings(settings))
        return true;
    ResourceMessageBox(SharingInstance(), IDS_SHARE_NOT_SAVED, MB_OK | MB_ICONEXCLAMATION,
                       parent ? WindowHandle(parent) : nullptr);
    return false;
}

bool EditShares(DataManager::CDataManagerContext* context, PhotoServerSettings* caller, QWidget* parent)
{
    PhotoServerSettings working = WorkingCopy(caller);
    COptionsPhotoServerSharesDlg dialog(context, working, parent, ShareListChoosers());
    const bool ok = dialog.DoModal() == IDOK;
    if (ok) {
        working = dialog.settings;
        ApplyAndSave(working, parent);
    }
    CopyBack(working, caller);
    return ok;
}

bool EditIpRestrictions(DataManager::CDataManagerContext*, PhotoServerSettings* caller, QWidget* parent)
{
    PhotoServerSettings working = WorkingCopy(caller);
    COptionsPhotoServerRestrictionsDlg dialog(parent);
    dialog.list = working.ipRestrictions;
    const bool ok = dialog.DoModal() == IDOK;
    if (ok) {
        working.ipRestrictions = dialog.list;
        ApplyAndSave(working, parent);
        if (dialog.changed)
            PhotoServer::OfferRestart(parent, false);
    }
    CopyBack(working, caller);
    return ok;
}

bool EditServerOptions(DataManager::CDataManagerContext*, PhotoServerSettings* caller, QWidget* parent)
{
    PhotoServerSettings working = WorkingCopy(caller);
    COptionsPhotoServerWebserverDlg dialog(parent);
    if (!working.network.ipAddress.empty())
        dialog.ipAddress = working.network.ipAddress;
    dialog.port = static_cast<int>(working.network.port);
    dialog.timeout = static_cast<int>(working.network.connectionTimeoutSec);
    dialog.logPath = working.log.path;
    dialog.logEnable = working.log.enable;
    dialog.useMaxSize = working.log.useMaxSize;
    dialog.maxSizeMB = working.log.maxSizeMB == 0 ? 50 : static_cast<int>(working.log.maxSizeMB);
    dialog.runOnExit = working.network.runOnExit;
    dialog.runMonitor = working.network.runMonitor;
    dialog.autoStart = working.network.autoStart;
    const bool ok = dialog.DoModal() == IDOK;
    if (ok) {
        working.network.ipAddress = dialog.ipAddress;
        working.network.connectionTimeoutSec = static_cast<DWORD>(dialog.timeout);
        working.network.port = static_cast<DWORD>(dialog.port);
        working.network.runOnExit = dialog.runOnExit != 0;
        working.network.autoStart = dialog.autoStart != 0;
        working.network.runMonitor = dialog.runMonitor != 0;
        working.log.path = dialog.logPath;
        working.log.useMaxSize = dialog.useMaxSize == 1;
        working.log.enable = dialog.logEnable == 1;
        working.log.maxSizeMB = static_cast<DWORD>(dialog.maxSizeMB);
        ApplyAndSave(working, parent);
        PhotoServer::OfferRestart(parent, false);
    }
    CopyBack(working, caller);
    return ok;
}

bool EditWebAppearance(DataManager::CDataManagerContext* context, PhotoServerSettings* caller, QWidget* parent)
{
    PhotoServerSettings working = WorkingCopy(caller);
    COptionsPhotoServerWebDlg sheet(working.html, context, IDS_WEB_CAPTION, parent);
    const bool ok = sheet.DoModal() == IDOK;
    if (ok) {
        working.html = sheet.Working();
        ApplyAndSave(working, parent);
    }
    CopyBack(working, caller);
    return ok;
}

bool EditAccount(DataManager::CDataManagerContext*, PhotoServerSettings* caller, QWidget* parent)
{
    PhotoServerSettings working = WorkingCopy(caller);
    bool changed = false;
    if (!working.dns.name.empty() && !working.dns.domain.empty()) {
        COptionsPhotoServerDNS dialog(working.dns, parent);
        if (!FetchDomainList(dialog.domains, &dialog))
            return false;
        if (dialog.DoModal() == IDOK) {
            working.dns = dialog.record;
            changed = true;
        }
    } else {
        CPhotoServerDNSWizard wizard(working.dns, IDS_DNS_WIZARD_CAPTION, parent, 0);
        if (wizard.DoModal() == ID_WIZFINISH) {
            working.dns = wizard.record;
            changed = true;
        }
    }
    CopyBack(working, caller);
    if (changed)
        ApplyAndSave(working, parent);
    return changed;
}
