#pragma once
// CRestoreWizard: one restore of the catalogue from a backup set. The user picks a unit (from
// the catalogue's list of sets or by its "Lumvex.bkup"); the run unpacks the unit's catalogue
// archive into a fresh "Restore"/"Restore<n>" folder beside the catalogue, rebinds the special
// folders the set recorded onto this machine's, copies the thumbnail tables and the pictures
// back, and has the catalogue service put the restored catalogue in place. What cannot be
// restored goes into the restore error log; a failed or cancelled run deletes its restore
// folder and leaves the current catalogue as it was.
//
// What comes out of a set is outside input: archive members are taken only as plain catalogue
// table names, a picture's source must lie inside its unit's folder and its target below a
// folder root of the restored catalogue or one of this machine's special folders.
//
// Threads: the thread that owns the wizard (the user-interface thread).

#include "catalogue/tables/TableRecords.h"
#include "maintenance/backup/BackupSet.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CRestoreProgressPage;
class PlugInManager;

namespace restore {

enum : UINT {
    IDS_NO_ARCHIVE_PLUGIN = 6112,
    IDS_ARCHIVE_UNREADABLE = 6113,
    IDS_RESTORED_CATALOGUE_INVALID = 6161,
    IDS_NO_BACKUP_LIST = 6162,
    IDS_UNIT_NOT_LISTED = 6179,
    IDS_NO_FILE_LIST = 6180,
    IDS_THUMBNAILS_NOT_RESTORED = 6186,
    IDS_FILE_NOT_RESTORED = 6187,
    IDS_ERROR_LOG_TITLE = 6192,
    IDS_NO_ROOM = 6230,
    IDS_WRONG_SET = 6260,
    IDS_INDEX_MISSING = 6262,
    IDS_ARCHIVE_MISSING = 6264,
    IDS_FOLDER_MISSING = 6266,
    IDS_SWAP_FAILED = 11493,
};

// The text of one of the restore's strings.
std::string RestoreText(UINT id);

// The catalogue calls of a restore, by default through the catalogue service. Each answers a
// catalogue service status (DB_SERVICE_SUCCESS for success).
struct RestoreCalls {
    // The units of the catalogue in the folder.
    std::function<int(const std::string& catalogue, std::vector<CDBBackupUnitRec>* units)> getBackupList;
    // Whether the catalogue in the folder opens on an exclusive connection.
    std::function<int(const std::string& catalogue)> checkCatalogue;
    std::function<int(const std::string& catalogue, const std::string& current, const std::string& backedUp)>
        rebindSpecialFolder;
    // The files of the units (id: the unit that holds the file, source relative to its folder,
    // destination: the target, flags: read-only 1, hidden 2).
    std::function<int(const std::string& catalogue, const std::vector<std::int64_t>& units,
                      std::vector<CDBBackupItemRec>* items)>
        getRestoreAssets;
    // The mount points and top folders of the catalogue's folder roots.
    std::function<int(const std::string& catalogue, std::vector<std::string>* roots)> getFolderRoots;
    // Puts the restored catalogue in the catalogue's place.
    std::function<int(const std::string& catalogue, const std::string& restored)> restoreCatalog;
};

// Where a unit on a disc is looked for: the mount points of the discs that are in. Tests give
// their own.
using DiscMounts = std::function<std::vector<std::string>()>;

} // namespace restore

class CRestoreWizard {
public:
    CRestoreWizard();
    virtual ~CRestoreWizard();

    // The four-page wizard on the catalogue; 1 when the catalogue was restored.
    int Run(const std::string& cataloguePath);

    // ---- The unit to restore
    // The units the catalogue knows, newest first; empty when there are none or the list
    // cannot be had.
    void LoadBackupList();
    const std::vector<CDBBackupUnitRec>& UnitList() const { return units_; }
    // The sets (first unit of each RootID: name and RootID) and the preselected one.
    std::vector<std::pair<std::string, std::int64_t>> BackupNames(int* preselected) const;
    // The units of a set as the date list shows them (one entry per span chain).
    std::vector<const CDBBackupUnitRec*> BackupDates(std::int64_t rootId) const;
    void SelectUnit(std::int64_t unitId);
    // Reads the picked index file into the browsed unit, which becomes the chosen one; its
    // BackupPath becomes the folder that holds the file. False when the index does not read.
    bool ReadChosenIndex(const std::string& path);
    const CDBBackupUnitRec* ChosenUnit() const { return chosen_; }
    bool IsSelectedUnitOnDisc() const;
    // The chosen unit reachable and matching its index; 0 or the refusal's string number.
    UINT CheckSelectedUnit();
    // The folder holds the unit: its archive and an index with the unit's UnitID, RootID and
    // Date; 0 or the refusal's string number.
    UINT CheckBackupFolder(const std::string& folder, const CDBBackupUnitRec& unit) const;

    // ---- The run
    // True once the restored catalogue is the current one.
    bool RunRestore(CRestoreProgressPage* progress);
    bool Restored() const { return restored_; }
    bool HasErrors() const { return errors_; }
    const std::string& ErrorText() const { return errorText_; }
    // Where the last run wrote its error log (empty when it wrote none).
    const std::string& ErrorLogPath() const { return errorLogPath_; }
    // The restore folder of the running or last run.
    const std::string& RestoreFolder() const { return restoreFolder_; }

    // Steps of the run.
    bool CreateRestoreFolder();
    bool ExtractCatalogue();
    bool RestoreThumbnails(const std::string& sourceFolder);
    bool RestoreFiles();
    void LogRestoreError(const std::string& path);
    // Writes the log into the user's own state folder, a new private file each run.
    bool WriteErrorLog();

    // ---- Settings
    void SetCataloguePath(const std::string& path) { cataloguePath_ = path; }
    void SetPlugInManager(PlugInManager* manager) { plugIns_ = manager; }
    void SetCalls(restore::RestoreCalls calls) { calls_ = std::move(calls); }
    void SetSpecialFolders(const backup::SpecialFolders& folders)
    {
        current_ = folders;
        specialFoldersSet_ = true;
    }
    void SetDiscMounts(restore::DiscMounts mounts) { discMounts_ = std::move(mounts); }
    // The messages of the run and the disc prompts (by string number; IDOK, IDCANCEL or the
    // skip answer 11002); by default message boxes and the insert-disc dialog.
    void SetReport(std::function<void(UINT id)> report) { report_ = std::move(report); }
    void SetAskForDisc(std::function<int(const std::string& name, const std::string& label, bool skip)> ask)
    {
        askForDisc_ = std::move(ask);
    }
    // Where the error log is written; by default the user's state folder.
    void SetLogFolder(const std::string& folder) { logFolder_ = folder; }

private:
    int Call(const std::function<int()>& call) const;
    void Report(UINT id) const;
    bool Progress(int position);
    void ProgressRange(int low, int high);
    void MarkStep(int line, UINT icon);
    void SetUpProgressSteps();
    void DeleteRestoreFolder();
    void RebindSpecialFolders();
    void CompleteSpecialFolders();
    bool VerifyUnitFolder(const CDBBackupUnitRec& unit) const;
    bool LocateUnit(CDBBackupUnitRec& unit);
    int AskForDisc(CDBBackupUnitRec& unit, bool allowSkip);
    bool FindUnitOnDiscs(CDBBackupUnitRec& unit);
    bool RestoreOneFile(const std::string& unitFolder, const CDBBackupItemRec& item);
    bool SafeSource(const std::string& unitFolder, const std::string& relative, std::string* source) const;
    bool SafeTarget(const std::string& target) const;
    bool UnpackMembers(void* plugIn, void* archive);
    bool CheckRestoredCatalogue();
    std::vector<std::string> Roots() const;

    std::vector<CDBBackupUnitRec> units_;
    CDBBackupUnitRec browsed_;
    const CDBBackupUnitRec* chosen_ = nullptr;
    CDBBackupUnitRec working_;
    bool browsedChosen_ = false;
    int stepCount_ = 0;
    bool cancelled_ = false;
    bool restored_ = false;
    bool errors_ = false;
    std::string errorText_;
    std::string errorLogPath_;
    std::string cataloguePath_;
    std::string restoreFolder_;
    std::string discRoot_;
    backup::SpecialFolders current_;
    bool specialFoldersSet_ = false;
    std::vector<std::string> restoredRoots_;
    restore::RestoreCalls calls_;
    restore::DiscMounts discMounts_;
    std::function<void(UINT)> report_;
    std::function<int(const std::string&, const std::string&, bool)> askForDisc_;
    std::string logFolder_;
    PlugInManager* plugIns_ = nullptr;
    CRestoreProgressPage* progress_ = nullptr;
};
