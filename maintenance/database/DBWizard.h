#pragma once
// The Database menu's command object: one CDBWizard per command, made on the caller's stack. It
// runs the database wizard in its four modes (export, import, optimise, convert) over one state
// block, the backup and restore wizards and the maintenance dialog, the first run's offer of an
// earlier catalogue, and the backup reminder.
//
// Settings: the wizard's own values live under the program's root key followed by "\DBMaint"
// ("ExportPath"); the reminder reads "BackupTimeInterval" and "QorDBWizLastBackup" under the
// root key itself.
//
// Threads: user-interface thread, except where a member says otherwise; one wizard runs at a
// time.

#include "core/DBRecords.h"
#include "core/Observer.h"
#include "platform/base/Types.h"

#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

class CDataManagerContext;
class QWidget;

enum DBWizardMode : int { kDBWizardExport = 1, kDBWizardImport = 2, kDBWizardOptimise = 3, kDBWizardConvert = 4 };

// The catalogue's success status, which the asynchronous requests report.
constexpr int kDBWizardSuccess = 513;

// The state of one database wizard run, shared by its pages and its worker.
struct DBWizardState {
    int mode = 0;
    std::string catalogueFolder; // ends with a separator
    QWidget* parent = nullptr;
    const std::int64_t* selectionIds = nullptr;
    int selectionCount = 0;
    int selectionKind = 0; // 1 assets, 3 folders; 0 when no selection is exported
    int helpContext = 0;
    std::string path; // export destination folder or import source
    std::string textFileName;
    bool textFormat = false;
    bool selectionOnly = false;
    bool includeKeywords = false;
    bool includeCategories = false;
    bool includeSelectedItems = false;
    int importArgument = 0;
    bool optimise = false;
    bool removeOrphans = false;
    CDataManagerContext* context = nullptr;
    int conversionKind = 0;
    // The earlier catalogue found of each kind (index 1 to 3, EarlierCatalogues.h).
    std::string foundPaths[4];
    bool rebuildThumbnails = false;
    // The conversion's settled source, its 5.x ExtendedDB folder (or empty) and the album
    // files that the conversion handed over.
    std::string conversionSource;
    std::string extendedFolder;
    // The catalogue fields, lists, category and field sets the converted values go to.
    CDBCatalogInfoRec conversionIds;
    std::vector<std::string> albums;
    int result = 0;          // 0 success, 1 failure, 2 no connection to the conversion's source
    std::string registryKey; // root key + "\DBMaint"
    std::string errorText;
    bool restartNeeded = false;

    // The worker's wait for one asynchronous request: the status a callback recorded, and the
    // one permit that the final callback (or a failure) gives back.
    void BeginRequest();
    // Records a failing status (the first one stays); 513 changes nothing.
    void RecordStatus(int status);
    void ReleaseRequest();
    // Waits for the release; the request's status.
    int WaitForRequest();
    int AsyncStatus();

    // Set when the wizard closes: the worker stops at its next step, and work that takes a quit
    // object (the rescan's batches) at its next item.
    void RequestStop();
    bool StopRequested();
    RefCountPtr<CThreadStore::CQuitThread> StopObject() const { return stopObject_; }

private:
    std::mutex lock_;
    std::condition_variable released_;
    int asyncStatus_ = kDBWizardSuccess;
    bool pending_ = false;
    bool stop_ = false;
    RefCountPtr<CThreadStore::CQuitThread> stopObject_{new CThreadStore::CQuitThread};
};

// The reminder's intervals ("BackupTimeInterval"): 0 one week .. 6 one year; any other never.
constexpr DWORD kDefaultBackupInterval = 2;
// Whether a backup made at last (seconds, as BackupReminderSeconds gives them) is due at now.
bool BackupReminderDueAt(std::time_t last, std::time_t now, DWORD interval);
// A system time's fields read as a calendar time, in seconds; years before 1900 give 0.
std::time_t BackupReminderSeconds(const SYSTEMTIME& time);

class CDBWizard {
public:
    // folder: the catalogue folder (a trailing separator is added); root: the program's root key.
    CDBWizard(const std::string& folder, const std::string& root);
    virtual ~CDBWizard();
    CDBWizard(const CDBWizard&) = delete;
    CDBWizard& operator=(const CDBWizard&) = delete;

    using HelpCallback = void (*)(QWidget* owner, int context);
    void SetHelpCallback(HelpCallback callback) { help_ = callback; }

    // 1 when the wizard ran to its finish page, else 0.
    int RunExportWizard(QWidget* parent, int selectionKind, const std::int64_t* ids, int count);
    int RunImportWizard(QWidget* parent, CDataManagerContext* context, int importArgument);
    int RunOptimizeWizard(QWidget* parent, CDataManagerContext* context);
    int RunConvertWizard(QWidget* parent, CDataManagerContext* context);
    bool Succeeded() const { return state_.result == 0; }
    bool RestartNeeded() const { return state_.restartNeeded; }

    // The sub-wizards and the maintenance dialog come with their own parts of the program.
    int RunBackupWizard(QWidget* parent, const std::string& root, CDataManagerContext* context, bool discWriting);
    int RunRestoreWizard(QWidget* parent);
    int RunFolderMaintenance(QWidget* parent, const std::string& helpFile, const std::string& root,
                             CDataManagerContext* context);
    // 1 (OK) when an earlier catalogue was found and the user wants it copied in.
    int OfferEarlierCatalogue(QWidget* parent);

    // Whether the reminder is due now; a missing last-backup time is stamped and is not due.
    static bool IsBackupReminderDue(const std::string& root);
    // The same against the given time (tests).
    static bool IsBackupReminderDueAt(const std::string& root, const SYSTEMTIME& now);
    // The reminder dialog: whether the user wants to back up now; keepReminding is false when
    // the user ticked "do not remind me again" and pressed OK. Stamps the time however it ends.
    static bool ShowBackupReminder(QWidget* parent, const std::string& root, bool* keepReminding);
    // Stamps "QorDBWizLastBackup" with the current system time.
    static void StampBackupReminder(const std::string& root);

    DBWizardState& State() { return state_; }
    // The path the export and import pages start from: "ExportPath", or the catalogue folder's
    // parent folder followed by "Export".
    std::string StartPath() const;

private:
    int RunWizardSheet();

    HelpCallback help_ = nullptr;
    DBWizardState state_;
};
