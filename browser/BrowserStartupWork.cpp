// The browser frame's catalogue work at start-up: the first run offers to convert an older
// catalogue; later runs remind the user to back the catalogue up when a backup is due, and
// otherwise show the tip of the day - when the program has a tips file: without one the dialog
// would only say, at every start, that there are no tips.

#include "browser/Browser.h"

#include "browser/BrowserDatabaseTools.h"
#include "browser/BrowserHost.h"
#include "browser/BrowserOptionAccess.h"
#include "browser/BrowserResources.h"
#include "browser/BrowserTools.h"
#include "core/WindowUtils.h"
#include "datamanager/DataManagerContext.h"
#include "platform/files/Paths.h"
#include "platform/modules/Module.h"
#include "platform/ui/Dialogs.h"

namespace {

constexpr char kTipsFile[] = "Lumvex70Tips.tip";

std::unique_ptr<IMaintenanceJob> MakeStartupJob(IBrowserDatabaseTools& tools, CDataManagerContext* context)
{
    std::string catalogue = context ? context->GetCataloguePath() : std::string();
    if (catalogue.empty() || catalogue.back() != '/')
        catalogue += '/';
    IBrowserHost* host = BrowserHost();
    return tools.MakeMaintenanceJob(catalogue, (host ? host->GetUserDataFolder() : std::string()) + "/DBMaint");
}

} // namespace

bool CBrowser::RunStartupCatalogueWork()
{
    IBrowserHost* host = BrowserHost();
    if (host && host->IsFirstUserRun())
        return OfferCatalogueConversion();
    RemindOfBackupOrShowTip();
    return false;
}

bool CBrowser::OfferCatalogueConversion()
{
    std::unique_ptr<IMaintenanceJob> job = MakeStartupJob(DatabaseTools(), context_);
    if (!job->OfferConversion(this))
        return false;
    const int tray = SuspendTrayIcon();
    if (job->Convert(this, context_) && job->RestartNeeded()) {
        RequestRestart(IDS_BROWSER_RESTART_FOR_CONVERSION, IDS_BROWSER_APPLICATION);
        return true;
    }
    if (tray)
        if (IBrowserHost* host = BrowserHost())
            host->UpdateTrayIcon();
    return false;
}

void CBrowser::RemindOfBackupOrShowTip()
{
    bool reminded = false;
    if (WithOptions(options_, &COptions::GetDisplayOptions, [](CDisplayOptions& o) { return o.showBackupReminder; })) {
        std::unique_ptr<IMaintenanceJob> job = MakeStartupJob(DatabaseTools(), context_);
        if (job->BackupReminderDue()) {
            reminded = true;
            bool backUpNow = false;
            const int result = job->ShowBackupReminder(this, &backUpNow);
            job->StampBackupReminder();
            if (backUpNow)
                BackUpFromReminder(*job);
            WithOptions(options_, &COptions::GetDisplayOptions,
                        [result](CDisplayOptions& o) { o.showBackupReminder = result == kDialogOk ? 0 : 1; });
        }
    }
    if (reminded || !WithOptions(options_, &COptions::GetDisplayOptions, [](CDisplayOptions& o) { return o.showTipOfDay; }))
        return;
    const std::string tips = tipsFile_.empty() ? files::Join(modules::DataFolder(), kTipsFile) : tipsFile_;
    if (!files::Exists(tips))
        return;
    const bool again = Tools().ShowTipOfTheDay(this, tips);
    WithOptions(options_, &COptions::GetDisplayOptions, [again](CDisplayOptions& o) { o.showTipOfDay = again ? 1 : 0; });
}

// The reminder's "back up now": the backup wizard with one window only and the background
// jobs stopped meanwhile; without the disc layer it runs without disc output.
void CBrowser::BackUpFromReminder(IMaintenanceJob& job)
{
    if (RequireSingleWindow())
        return;
    IBrowserHost* host = BrowserHost();
    if (host)
        host->SetCommandLineBusy(1);
    const bool jobs = CancelBrowseAndScan();
    const bool disc = DatabaseTools().DiscWritingAvailable();
    if (!disc)
        MessageBoxRes(Instance(), frame_, IDS_BROWSER_MEDIA_PACKAGE_NEEDED, IDS_BROWSER_MEDIA_PACKAGE_MISSING, MB_OK);
    job.BackupWizard(this, host ? host->GetUserDataFolder() : std::string(), context_, disc);
    EndDatabaseOperation(false, jobs, true);
}
