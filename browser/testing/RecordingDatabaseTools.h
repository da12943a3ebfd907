#pragma once
// The Database menu's, the devices' and the Options command's wizards and dialogs as the tests
// drive them: each answers what the test set and records what it was asked, in one shared log
// of names ("Optimise", "AcquireWizard", ...) so that a test sees the order of the calls.

#include "browser/Browser.h"
#include "browser/BrowserDatabaseTools.h"
#include "browser/BrowserHost.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace browsertest {

class RecordingDatabaseTools : public IBrowserDatabaseTools {
public:
    // ---- The maintenance job: the operations' answers and what they were given.
    int operationResult = 1;
    int maintenanceResult = 0;
    bool restartNeeded = false;
    bool restartAfterOptimise = false;
    bool olderCatalogueAccepted = false; // the first run's offer ended with OK
    bool reminderDue = false;
    int reminderResult = kDialogCancel;
    bool reminderBackUpNow = false;
    int exportMode = -1;
    std::vector<std::int64_t> exportIds;
    std::vector<bool> backupDiscWriting;
    std::vector<std::string> jobFolders; // catalogue folder, work folder of each job
    // Runs during an operation (a test looks at the frame while the wizard is open).
    std::function<void(const std::string& operation)> during;

    // ---- The wizards and dialogs.
    AcquireOutcome acquireOutcome;
    std::vector<std::pair<int, std::string>> acquireRequests; // start mode, request text ("-" none)
    std::vector<std::string> burnedFolders;
    bool discWriting = false;
    OptionsOutcome optionsOutcome;
    std::vector<int> optionsPages;
    bool descriptionConfirmed = false;
    std::string descriptionPath;
    bool descriptionSubfolders = false;
    std::vector<std::string> descriptionFolders; // the initial folder of each file dialog

    std::vector<std::string> log;

    class Job : public IMaintenanceJob {
    public:
        explicit Job(RecordingDatabaseTools& tools) : tools_(tools) {}
        int Optimise(QWidget*, CDataManagerContext*) override { return Run("Optimise"); }
        int Convert(QWidget*, CDataManagerContext*) override { return Run("Convert"); }
        int Import(QWidget*, CDataManagerContext*, int value) override
        {
            return value == 345 ? Run("Import") : Run("Import?");
        }
        int Export(QWidget*, int mode, const std::int64_t* ids, int count) override
        {
            tools_.exportMode = mode;
            tools_.exportIds.assign(ids, ids + count);
            return Run("Export");
        }
        int Restore(QWidget*) override { return Run("Restore"); }
        int BackupWizard(QWidget*, const std::string&, CDataManagerContext*, bool disc) override
        {
            tools_.backupDiscWriting.push_back(disc);
            Run("Backup");
            return 1;
        }
        int Maintenance(CBrowser*, const std::string&, const std::string&, CDataManagerContext*) override
        {
            Run("Maintenance");
            return tools_.maintenanceResult;
        }
        bool RestartNeeded() override { return tools_.restartNeeded; }
        bool RestartAfterOptimise() override { return tools_.restartAfterOptimise; }
        bool OfferConversion(QWidget*) override
        {
            tools_.log.push_back("OfferConversion");
            return tools_.olderCatalogueAccepted;
        }
        bool BackupReminderDue() override { return tools_.reminderDue; }
        int ShowBackupReminder(QWidget*, bool* backUpNow) override
        {
            *backUpNow = tools_.reminderBackUpNow;
            Run("BackupReminder");
            return tools_.reminderResult;
        }
        void StampBackupReminder() override { tools_.log.push_back("StampBackupReminder"); }

    private:
        int Run(const std::string& name)
        {
            tools_.log.push_back(name);
            if (tools_.during)
                tools_.during(name);
            return tools_.operationResult;
        }
        RecordingDatabaseTools& tools_;
    };

    std::unique_ptr<IMaintenanceJob> MakeMaintenanceJob(const std::string& catalogue, const std::string& work) override
    {
        jobFolders.push_back(catalogue);
        jobFolders.push_back(work);
        return std::make_unique<Job>(*this);
    }
    void RunScanWizard(IBrowser*) override
    {
        log.push_back("ScanWizard");
        if (during)
            during("ScanWizard");
    }
    AcquireOutcome RunAcquireWizard(CBrowser*, const DeviceRequest* request, int startMode) override
    {
        log.push_back("AcquireWizard");
        acquireRequests.emplace_back(startMode, request ? request->text : std::string("-"));
        if (during)
            during("AcquireWizard");
        return acquireOutcome;
    }
    int RunBurnWizard(CBrowser*, const DirEntryRefCountPtr& folder) override
    {
        log.push_back("BurnWizard");
        burnedFolders.push_back(folder ? folder->GetPath() : std::string());
        if (during)
            during("BurnWizard");
        return kWizardFinish;
    }
    bool DiscWritingAvailable() override { return discWriting; }
    OptionsOutcome RunOptionsDialog(CBrowser*, COptions*, CDataManagerContext*, int page) override
    {
        log.push_back("Options");
        optionsPages.push_back(page);
        if (during)
            during("Options");
        return optionsOutcome;
    }
    bool AskDescriptionFile(QWidget*, bool save, const std::string& folder, std::string* path,
                            bool* subfolders) override
    {
        log.push_back(save ? "SaveDescriptions" : "OpenDescriptions");
        descriptionFolders.push_back(folder);
        if (!descriptionConfirmed)
            return false;
        *path = descriptionPath;
        if (subfolders)
            *subfolders = descriptionSubfolders;
        return true;
    }
};

} // namespace browsertest
