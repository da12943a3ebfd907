#pragma once
// The wizards and dialogs that the browser frame's Database menu, its device and disc messages
// and its Options command start, and the tests' recording stand-ins take their place: the
// catalogue maintenance job (optimise, convert, import, export, back up, restore, maintain),
// the catalogue (scan) wizard, the import wizard of cameras, card readers and scanners, the
// Create Disc wizard, the Options dialog and the description files' file dialogs. The frame
// asks them through this interface; the desktop's implementation runs the ones that exist and
// answers "cancelled" for the others.
//
// Threads: user-interface thread only.

#include "model/DirEntry.h"
#include "platform/base/Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CBrowser;
class CDataManagerContext;
class COptions;
class IBrowser;
class QWidget;
struct DeviceRequest;

// The commands of the Database menu, the import commands of the File menu and the Options.
enum : UINT {
    ID_IMPORT_FROM_CAMERA = 2028,
    ID_OPTIONS = 2050,
    ID_DB_CATALOGUE_FILES = 2053,
    ID_DB_EXPORT = 2054,
    ID_DB_IMPORT = 2055,
    ID_DB_OPTIMISE = 2057,
    ID_DB_CONVERT = 2059,
    ID_CATEGORY_OPTIONS = 2100,
    ID_DB_BACKUP = 2197,
    ID_DB_RESTORE = 2198,
    ID_DB_IMPORT_ALBUM = 2225,
    ID_DB_IMPORT_DESCRIPTIONS = 2400,
    ID_DB_EXPORT_DESCRIPTIONS = 2414,
    ID_DB_MAINTENANCE = 2531,
    ID_IMPORT_FROM_SCANNER = 2532,
};

// Their strings.
enum : UINT {
    IDS_DB_MAINTENANCE_CAPTION = 2,
    IDS_DB_RESTART_FOR_IMPORT = 5,
    IDS_CREATE_DISC_NEEDS_PACKAGE = 45,
    IDS_DB_RESTART_FOR_OPTIMISE = 65,
    IDS_DB_DESCRIPTION_FILTER = 696,
    IDS_DB_RESTART_FOR_RESTORE = 767,
    IDS_DB_NO_CAPTIONS = 1492,
    IDS_DB_DESCRIPTIONS_OVERWRITE = 1494,
    IDS_DB_DESCRIPTIONS_SUBFOLDERS = 1495,
    IDS_DB_RESTART_FOR_MAINTENANCE = 1509,
    IDS_CREATE_DISC_ALREADY_OPEN = 1510,
};


// Wizard and dialog results, as the system numbers them.
enum : int { kWizardFinish = 12325, kWizardCancel = 2, kDialogOk = 1, kDialogCancel = 2 };

// One catalogue maintenance job, made for one command and destroyed at its end. Each operation
// shows its own wizard, dialogs and messages.
class IMaintenanceJob {
public:
    virtual ~IMaintenanceJob() = default;
    virtual int Optimise(QWidget* owner, CDataManagerContext* context) = 0;
    virtual int Convert(QWidget* owner, CDataManagerContext* context) = 0;
    // The browser always passes 345; the job keeps it in its record.
    virtual int Import(QWidget* owner, CDataManagerContext* context, int value) = 0;
    // mode 1 assets, 3 folders; the catalogue ids (null with count 0).
    virtual int Export(QWidget* owner, int mode, const std::int64_t* ids, int count) = 0;
    // Nonzero when the catalogue was replaced and the program must restart.
    virtual int Restore(QWidget* owner) = 0;
    virtual int BackupWizard(QWidget* owner, const std::string& userDataFolder, CDataManagerContext* context,
                             bool discWriting) = 0;
    // 0 nothing further, 1 restart needed, 2 rescan needed.
    virtual int Maintenance(CBrowser* frame, const std::string& helpFile, const std::string& keyPath,
                            CDataManagerContext* context) = 0;
    // After an import or a conversion: whether the program must restart.
    virtual bool RestartNeeded() = 0;
    // After an optimisation: whether the program must restart.
    virtual bool RestartAfterOptimise() = 0;
    // The first run's offer: true when an older catalogue was found and the dialog that says so
    // ended with OK.
    virtual bool OfferConversion(QWidget* owner) = 0;
    // The backup reminder: whether it is due; its dialog, answering kDialogOk or another result
    // and whether the user chose to back up now; the time stamp of the reminder just shown.
    virtual bool BackupReminderDue() = 0;
    virtual int ShowBackupReminder(QWidget* owner, bool* backUpNow) = 0;
    virtual void StampBackupReminder() = 0;
};

// What the import wizard leaves: its result, its destination folder and the entries it
// imported, in its own order.
struct AcquireOutcome {
    int result = kWizardCancel;
    std::string destination;
    CDirRefTable imported;
};

// What the Options dialog hands back besides its result.
struct OptionsOutcome {
    int result = kDialogCancel;
    int changeFlags = 0;
    int columnsRequest = 0;
    int rescanRequest = 0;
};

class IBrowserDatabaseTools {
public:
    virtual ~IBrowserDatabaseTools() = default;

    // A maintenance job over the catalogue folder (a trailing slash added when missing), working
    // in workFolder.
    virtual std::unique_ptr<IMaintenanceJob> MakeMaintenanceJob(const std::string& catalogueFolder,
                                                                const std::string& workFolder) = 0;
    // The catalogue (scan) wizard owned by the browser's frame, run modally.
    virtual void RunScanWizard(IBrowser* browser) = 0;
    // The import wizard with the device request (null: none) and the start mode (0 camera or
    // card reader, 1 scanner), run modally; the request stays the caller's.
    virtual AcquireOutcome RunAcquireWizard(CBrowser* frame, const DeviceRequest* request, int startMode) = 0;
    // The Create Disc wizard for a folder, run modally.
    virtual int RunBurnWizard(CBrowser* frame, const DirEntryRefCountPtr& folder) = 0;
    // Whether the disc-writing layer is installed.
    virtual bool DiscWritingAvailable() = 0;
    // The Options dialog over the window's options, opened at page (-1: its own choice).
    virtual OptionsOutcome RunOptionsDialog(CBrowser* frame, COptions* options, CDataManagerContext* context,
                                            int page) = 0;
    // The file dialog of a description file: open (with the include-subfolders box) or save.
    // True with the path (and the box) when the user confirmed.
    virtual bool AskDescriptionFile(QWidget* owner, bool save, const std::string& folder, std::string* path,
                                    bool* subfolders) = 0;
};

// The desktop's wizards and dialogs.
std::shared_ptr<IBrowserDatabaseTools> MakeDesktopDatabaseTools();
// Tests whose frames would otherwise run the real, modal wizards: what a frame without tools of
// its own takes instead (empty: the desktop's).
using DatabaseToolsMaker = std::function<std::shared_ptr<IBrowserDatabaseTools>()>;
void SetDefaultDatabaseToolsForTesting(DatabaseToolsMaker maker);
std::shared_ptr<IBrowserDatabaseTools> MakeDefaultDatabaseTools();
