// The acquire wizard over a synchronised card: its pages, the card's records, and what the
// card keeps after the transfer.

#include "acquire/wizard/AcquireWizard.h"

#include "acquire/wizard/AcquireNaming.h"
#include "acquire/wizard/AcquirePages.h"
#include "acquire/wizard/SyncCard.h"
#include "acquire/wizard/SyncDeleteSettings.h"
#include "acquire/wizard/SyncDeviceBook.h"
#include "datamanager/DBFSAccess.h"
#include "model/DataManagerContext.h"
#include "model/DiscSources.h"
#include "platform/base/Time.h"
#include "platform/shell/Shell.h"

#include <unistd.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

std::string JoinSyncPath(const std::string& folder, const std::string& name)
{
    if (name.empty())
        return folder;
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

} // namespace

DataManager::CDBFSAccess* CAcquireWizard::SyncAccess() const
{
    CDataManagerContext* context = DataContext();
    return context ? dynamic_cast<DataManager::CDBFSAccess*>(context->GetDBFSAccess()) : nullptr;
}

void CAcquireWizard::AddSyncPages()
{
    deviceNew_ = !syncbook::LoadSyncDevice(SyncAccess(), serial_, &syncSettings_, &deviceId_);
    if (deviceNew_) {
        syncSettings_ = SyncDeviceSettings();
        syncSettings_.destination = acquire::CutToBytes(shell::GetSpecialFolder(shell::SpecialFolder::Pictures),
                                                        SyncDeviceSettings::kDestinationSize - 1);
    }
    const SyncDeviceSettings& s = syncSettings_;
    // A known card shows only the pages its settings ask for; a new card gets them all, and its
    // settings page chooses where to go on.
    if (deviceNew_) {
        AddAcquirePage(welcomeSync_ = new CAcquireWelcomeSync());
        AddAcquirePage(syncSettingsPage_ = new CACQUIRE_SYNC_SETTINGS());
        syncSettingsPage_->SetRecord(&syncSettings_, browser_);
    }
    if (deviceNew_ || s.fileChoice == 1)
        AddAcquirePage(images_ = new CAcquireImages(false));
    if (deviceNew_ || s.namingChoice == 0)
        AddAcquirePage(name_ = new CAcquireName(Options(), DataContext()));
    AddAcquirePage(progress_ = new CAcquireProgress(Options(), DataContext()));
    if (deviceNew_ || s.storageChoice == 0 || (s.storageChoice == 2 && s.deleteOption == 1))
        AddAcquirePage(delete_ = new CAcquireImages(true));
    AddAcquirePage(finish_ = new CAcquireFinish(Options()));
}

std::string CAcquireWizard::SyncDestination() const
{
    // The naming page, when it was asked for, chose the folder and its sub-folder itself.
    if (syncSettings_.namingChoice == 0 && name_ && !name_->Destination().empty())
        return name_->Destination();
    return JoinSyncPath(syncSettings_.destination, syncSettings_.subfolder);
}

bool CAcquireWizard::PrepareSyncTransfer()
{
    SyncDeviceSettings& s = syncSettings_;
    if (s.namingChoice == 1)
        s.destination = acquire::CutToBytes(shell::GetSpecialFolder(shell::SpecialFolder::Pictures),
                                            SyncDeviceSettings::kDestinationSize - 1);
    if (s.namingChoice != 0) {
        const bool dated = s.subfolderChoice == 0 || s.namingChoice == 1;
        s.subfolder = dated ? acquire::CutToBytes(acquire::ReplaceInvalidNameCharacters(acquire::TodayFolderName()),
                                                  SyncDeviceSettings::kSubfolderSize - 1)
                            : std::string();
    }
    if (!deviceNew_ || registered_)
        return true;
    registered_ = true;
    bool read = false;
    const std::string name =
        deviceName_.empty() ? DefaultDeviceName(syncbook::DeviceNames(SyncAccess(), &read), read) : deviceName_;
    deviceId_ = syncbook::RegisterSyncDevice(SyncAccess(), name, serial_, s);
    return deviceId_ != 0;
}

int CAcquireWizard::MarkNewFiles()
{
    CAcquireFLController* controller = GetController();
    if (!controller)
        return 0;
    const std::vector<SyncJoin> joins =
        deviceId_ ? syncbook::ReadJoins(SyncAccess(), deviceId_) : std::vector<SyncJoin>();
    return ::MarkNewFiles(*controller, joins);
}

void CAcquireWizard::AfterSyncTransfer(const std::set<int>& copied)
{
    SyncDeviceSettings& s = syncSettings_;
    // Asked for here, the answer holds for this run only: a registered card's record stays.
    if (s.storageChoice == 0) {
        CAcquireSyncDeleteSettings dialog(&s, this);
        s.storageChoice = 2;
        if (dialog.DoModal() != IDOK)
            s.deleteOption = 0;
    }
    if (s.storageChoice == 2 && s.deleteOption == 1 && delete_) {
        CAcquireFLController* controller = GetController();
        if (!controller)
            return;
        cardFiles_ = CardFilesOf(*controller);
        const std::vector<SyncJoin> joins =
            deviceId_ ? syncbook::ReadJoins(SyncAccess(), deviceId_) : std::vector<SyncJoin>();
        SYSTEMTIME now{};
        GetLocalTime(&now);
        offered_ = PlanCleanUp(cardFiles_, copied, joins, s, {}, now).toOffer;
        controller->SetAllChecks(0);
        for (int item : offered_)
            controller->SetItemCheck(item, 1);
        PressButton(PSBTN_NEXT);
        return;
    }
    CleanUpDevice(copied);
}

void CAcquireWizard::CleanUpDevice(const std::set<int>& copied)
{
    CAcquireFLController* controller = GetController();
    std::vector<std::string> paths;
    if (controller) {
        cardFiles_ = CardFilesOf(*controller);
        const std::vector<SyncJoin> joins =
            deviceId_ ? syncbook::ReadJoins(SyncAccess(), deviceId_) : std::vector<SyncJoin>();
        SyncVolumeSpace space;
        GetDiscVolumes().GetFreeBytes(driveRoot_, &space.freeBytes);
        GetDiscVolumes().GetTotalBytes(driveRoot_, &space.totalBytes);
        SYSTEMTIME now{};
        if (clock_)
            now = clock_();
        else
            GetLocalTime(&now);
        const SyncCleanUpPlan plan = PlanCleanUp(cardFiles_, copied, joins, syncSettings_, space, now);
        toRecord_ = plan.toRecord;
        toDelete_ = plan.toDelete;
        for (int item : plan.toDelete)
            paths.push_back(cardFiles_[static_cast<std::size_t>(item)].path);
    }
    if (!paths.empty() && progress_)
        progress_->StartDeletion(std::move(paths));
    else if (progress_)
        PostMessage(WindowHandle(progress_), CAcquireProgress::WM_ACQUIRE_CLEANED, 0, 0);
}

void CAcquireWizard::FinishCleanUp()
{
    if (!deviceId_)
        return;
    // A copy that a cancelled or failed deletion left on the card stays known as copied.
    std::vector<int> kept = toRecord_;
    for (int item : toDelete_) {
        std::error_code error;
        if (fs::exists(fs::symlink_status(cardFiles_[static_cast<std::size_t>(item)].path, error)))
            kept.push_back(item);
    }
    syncbook::ReplaceJoins(SyncAccess(), deviceId_, cardFiles_, kept);
    toRecord_.clear();
    toDelete_.clear();
}

void CAcquireWizard::DeleteChosenFiles()
{
    CAcquireFLController* controller = GetController();
    if (!controller)
        return;
    // Only files that were copied may go; an offered file left unticked stays and counts as
    // copied from now on.
    std::vector<int> kept;
    for (int item : offered_) {
        const std::string& path = cardFiles_[static_cast<std::size_t>(item)].path;
        if (controller->IsItemChecked(item))
            ::unlink(path.c_str());
        else
            kept.push_back(item);
    }
    if (deviceId_)
        syncbook::ReplaceJoins(SyncAccess(), deviceId_, cardFiles_, kept);
}
