#pragma once
// CBackupWizard: what one run of the backup wizard has chosen (a new set or an update, what to
// back up, where to, on which burner), the existing sets, and the answers its pages act on; and
// the work on the set that follows from it: its folder's name, its index file, its disc label
// and the place of every file inside it.
//
// The pages hand their controls' values over in the small page records below and show what
// comes back, so that every decision here runs without a window.
//
// Threads: the thread that owns the wizard.

#include "maintenance/backup/BackupSet.h"
#include "platform/files/CopyMove.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CBackupProgressPage;
class CBurnerWrapper;
class CDataManagerContext;
class AM_PlugIn;
class CLocalDatabase;
class PlugInManager;

namespace backup {

enum : UINT {
    IDS_DEFAULT_SET_NAME = 6220,
    IDS_OFFLINE = 6235,
    IDS_LOCAL_DRIVES = 6248,
    IDS_NETWORK_AND_LOCAL_DRIVES = 6250,
    IDS_NO_THUMBNAILS = 6211,
    IDS_DISC_THUMBNAILS = 6213,
    IDS_ALL_THUMBNAILS = 6306,
    IDS_BURN_TO_DISC = 11425,
    IDS_BACKUP_FINISHED = 11429,
    IDS_UPDATED_SET_MISSING = 11466,
    IDS_PACKET_WRITER_FOUND = 11467,
    IDS_NO_BURNER = 11468,
};

// The text of one of the backup's strings.
std::string BackupText(UINT id);
HINSTANCE BackupModule();

// The welcome page's update choice.
struct WelcomePage {
    bool updateEnabled = false;
    bool updateChoice = false;
};

// The update page's list: each set's name with the low half of its unit id.
struct UpdatePage {
    struct Entry {
        std::string name;
        std::uint32_t data = 0;
    };
    std::vector<Entry> entries;
    int defaultIndex = -1;
    int selection = -1;
};

// What the update and summary pages show of a set.
struct SetDetails {
    std::string name;
    std::string date;
    std::string location;
    std::string thumbnails;
    std::string fileKinds;
    bool sourceShown = false;
    std::string source;
};

// The unit's name, date, thumbnails, file kinds and source as the pages show them (no location).
SetDetails DescribeUnit(const CDBBackupUnitRec& unit);

// The type page's choices: thumbnails 0 none, 1 those of catalogued discs, 2 all; files
// false for the catalogue only; scope 0 local drives, 1 network and local, 2 the root folder.
struct TypePage {
    int thumbnails = 0;
    bool files = false;
    bool images = true;
    bool media = false;
    bool archives = false;
    int scope = 0;
    std::string rootFolder;
};

// The location page: the destinations (item data: the burner's device index, 0 for a folder),
// the chosen one and the set's name.
struct LocationPage {
    struct Entry {
        std::string text;
        std::int32_t data = 0;
    };
    std::vector<Entry> entries;
    int selection = -1;
    bool mayAskName = false;
    std::string name;
};

// The write page: the burner's speeds (item data in units of 150 KB/s), the chosen one, and the
// close-the-disc box with its state; the note that DVDs take one session only.
struct WritePage {
    struct Speed {
        std::string text;
        DWORD data = 0;
        bool operator==(const Speed&) const = default;
    };
    std::vector<Speed> speeds;
    int selection = -1;
    bool finalise = false;
    bool finaliseEnabled = true;
    bool dvdNoteShown = false;
};

// How the catalogue copy reports: its percentage while it runs, then its status once with
// finished set (DB_SERVICE_SUCCESS or the service's code). Non-zero stops the copy. Called on a
// catalogue-service thread.
using CatalogueCopyCallback = int (*)(void* user, int status, int percentage, bool finished);

// The catalogue calls the wizard makes; by default through the catalogue service on the
// wizard's catalogue path. They answer a catalogue service status.
struct CatalogueCalls {
    std::function<int(std::vector<CDBBackupUnitRec>* units)> getBackupList;
    std::function<int(CDBBackupUnitRec* unit, double* db, double* thumbs, double* files, std::int32_t* count)>
        getBackupSize;
};

// The calls of the run itself, by default through the catalogue service on the wizard's
// catalogue path: the unit stored (filling in its ids and date) and removed again, its
// files asked for and their places recorded, a span chain's id stored.
struct BackupRunCalls {
    std::function<int(std::int64_t previousUnitId, CDBBackupUnitRec* unit)> addBackupUnit;
    std::function<int(std::int64_t unitId)> removeBackupUnit;
    std::function<int(std::int64_t unitId, std::vector<CDBBackupItemRec>* items)> getBackupAssets;
    std::function<int(std::int64_t unitId, const std::vector<CDBBackupItemRec>& items)> addBackupAssetInfo;
    std::function<int(std::int64_t unitId, std::int64_t spanId)> addBackupSpanDiscID;
    // Starts the copy of the catalogue's tables into the folder on a service thread; the
    // callback hears the progress and, once, the end. 0 when started.
    std::function<int(CatalogueCopyCallback callback, void* user, std::int64_t unitId, const std::string& folder,
                      bool withoutThumbnails)>
        backupCatalog;
};

// The catalogue copy's outcome after a cancel.
constexpr int kCopyCancelled = 514;

// The catalogue copy's files that go into the archive: tables, indexes, memos and ".bin" files
// under a plain name (no folder part), except the thumbnail tables.
bool IsCatalogueArchiveMember(const std::string& name);
// The thumbnail tables, which stay plain files beside the archive ("thumbdefn" is not one).
bool IsThumbnailTable(const std::string& name);

// A new stage of the run's bar begins at base (its top is 100).
void StartBackupStage(int base);
// Whether the current run was cancelled at one of its progress reports.
bool BackupCancelled();

} // namespace backup

// Moves the run's bar from the current stage's base toward its top by done of total (positions
// never go back within a stage), and shows the recorder's stage texts ("BURN2", "BURN3"). 0 when
// the user cancelled.
int BackupProgress(CBackupProgressPage* page, double done, double total, const char* stage);

// Copies a file into a set, making the folders on the way; never replaces a file when
// overwrite is off (ERROR_FILE_EXISTS).
LONG CopyFileMakingFolders(const std::string& source, const std::string& destination, bool overwrite,
                           const files::TransferOptions& options = {});

// The first enabled archive plug-in with a writable format named "ZIP": the plug-in (null when
// none) and the format's code.
AM_PlugIn* FindZipArchivePlugIn(PlugInManager* manager, DWORD* formatCode);

class CBackupWizard {
public:
    CBackupWizard();
    virtual ~CBackupWizard();

    // The eight-page wizard: keeps the settings key, the context and whether discs may be
    // written (a burner is made then), loads the sets and runs the sheet; nothing for an empty
    // catalogue path.
    void Run(const std::string& cataloguePath, const std::string& registryKeyPath, CDataManagerContext* context,
             bool discWriting);

    // The unit being written, with its set's fields.
    CDBBackupUnitRec& Unit() { return unit_; }
    const CDBBackupUnitRec& Unit() const { return unit_; }

    // path: the destination folder on the way in, the set folder's path on the way out (the
    // first free "LumvexBK_<today>[(n)]" in it, by exists: the file system unless given, the
    // disc's tree for an appended session). False when every name is taken; path is then
    // emptied, so that no caller can take a folder that exists.
    bool MakeSetFolderName(std::string& path, const std::function<bool(const std::string&)>& exists = {});
    // Writes the unit's "Lumvex.bkup" into the folder, replacing an old one whole.
    bool WriteIndexFile(const std::string& folder) const;
    // The unit's volume label from its set's name and its number.
    void MakeDiscLabel();
    // The destination of every item in the unit's set folder (BackupPath) or, for a disc set, on
    // the disc below the set folder; false when the set folder's path is too long
    // (IDS_BACKUP_PATH_TOO_LONG).
    bool MapFolderPaths(std::vector<CDBBackupItemRec>& items) const;
    bool MapDiscPaths(std::vector<CDBBackupItemRec>& items) const;

    // ---- The run (on the user-interface thread, reporting through the progress page)
    // 1 when the unit is written whole; 0 after a failure or a cancel, with the unit removed
    // from the catalogue again and the set folder this run made deleted.
    int RunBackup(CBackupProgressPage* progress);
    int RunFolderBackup();
    int RunDiscBackup();
    // Steps of the run that bring the catalogue into the set.
    // The copy's outcome: DB_SERVICE_SUCCESS, kCopyCancelled or the service's code.
    int CopyCatalogue(const std::string& folder, bool withoutThumbnails);
    // Packs the catalogue copy in the folder into its archive and deletes the copy; 1 or 0.
    int CompressCatalogue(const std::string& folder, std::string* archive);
    // For a disc set: a fresh private folder for the catalogue copy on a file system with room
    // (the catalogue's own first); 1 with stagingFolder set, or 0.
    int PrepareStagingFolder();
    void ClearStagingFolder();
    // The archive (and, unless skipped or the set has none, the thumbnail tables) of the staging
    // folder with their places on the disc; 0 when the archive is missing.
    int ListCatalogueFiles(std::vector<CDBBackupItemRec>* files, bool skipThumbnails);
    int GetArchiveBlockCounts(DWORD* archiveBlocks, DWORD* thumbnailBlocks);
    int AddIndexFileToDisc();
    // Disc handling the run needs: a burner with a blank disc (or one that takes another
    // session) with room for required blocks; the image recorded, the disc named and the next
    // one prepared; the set folder's name made unique on the disc (rewriting the destinations of
    // the items from first on, none for -1).
    int WaitForUsableDisc(DWORD required, bool nextDisc);
    // The chosen writer selected for writing; false (IDS_DEVICE_NOT_STARTED shown) when it cannot be.
    bool InitDestinationDevice();
    // The write page: the burner opened and selected, a usable disc waited for, its speeds
    // offered; 0 when the wizard cannot go on.
    int InitWriteOptions(backup::WritePage& page);
    void ApplyWriteOptions(const backup::WritePage& page);
    // Erases the disc in the erase dialog; true when it ends with OK.
    bool EraseDisc(bool quick);
    std::int32_t WriteSpeed() const { return writeSpeed_; }
    bool Finalise() const { return finalise_; }
    int BurnDisc(bool eject, bool nextDisc, DWORD required);
    int MakeUniqueDiscFolder(std::ptrdiff_t first);
    const std::string& StagingFolder() const { return stagingFolder_; }
    // The run's items with their places in the set.
    std::vector<CDBBackupItemRec>& Items() { return items_; }

    // ---- The run's setting
    // Where "QorDBWizLastBackup" is stamped: a key below the user's settings root.
    void SetRegistryKeyPath(const std::string& path) { registryKeyPath_ = path; }
    void SetPreviousUnitId(std::int64_t id) { previousUnitId_ = id; }
    void SetSizeEstimates(double db, double thumbs, double files)
    {
        db_ = db;
        thumbs_ = thumbs;
        files_ = files;
    }
    // The plug-ins the catalogue archive is packed through.
    void SetPlugInManager(PlugInManager* manager) { plugIns_ = manager; }
    // The run's messages (by string number, with the added text); by default message boxes.
    void SetReport(std::function<void(UINT id, const std::string& more)> report) { report_ = std::move(report); }
    // The burner's settings of the write page, and the name reminder after each disc (by
    // default the reminder dialog).
    void SetDiscSettings(std::int32_t deviceIndex, std::int32_t writeSpeed, bool finalise)
    {
        deviceIndex_ = deviceIndex;
        writeSpeed_ = writeSpeed;
        finalise_ = finalise;
    }
    // The choice for a disc that cannot be written as it is (eject 0, quick erase 1, full erase 2,
    // add 3; -1 when not OK) and the erase itself; by default the two dialogs.
    void SetDiscOptions(std::function<int(UINT message, bool appendable, bool holdsBackup)> choose)
    {
        discOptions_ = std::move(choose);
    }
    void SetEraser(std::function<bool(bool quick)> erase) { eraser_ = std::move(erase); }
    void SetDiscNameShown(std::function<void(const std::string&)> shown) { showDiscName_ = std::move(shown); }
    void SetCataloguePath(const std::string& path) { cataloguePath_ = path; }
    // The burner library, when disc writing is available (the wizard owns it); null otherwise.
    void SetBurner(std::unique_ptr<CBurnerWrapper> burner);
    CBurnerWrapper* Burner() const { return burner_.get(); }
    void SetDiscWriting(bool available) { discWriting_ = available; }
    bool DiscWriting() const { return discWriting_; }
    // The browser's context: the set folder is kept out of its catalogue.
    void SetContext(CDataManagerContext* context) { context_ = context; }

    // ---- Sets and names
    // The newest unit of every set the catalogue knows, newest set first.
    void LoadBackupList();
    const std::vector<CDBBackupUnitRec>& SetList() const { return setList_; }
    // "Lumvex7_Backup", or with the first free "(n)"; false when all 9999 are used.
    bool MakeDefaultName(std::string& name) const;

    // ---- Pages; the negative codes are what the pages act on
    void InitWelcomePage(backup::WelcomePage& page);
    void ApplyWelcomePage(const backup::WelcomePage& page);
    bool UpdateChosen() const { return update_; }
    void FillUpdateList(backup::UpdatePage& page) const;
    // 1 with the details of the selected set; 0 when nothing is selected.
    int ShowUpdateDetails(const backup::UpdatePage& page, backup::SetDetails& details) const;
    // 0; -1 declined; -2 no selection; -3 packet-writing software; -4 no burner; -5 no set-folder
    // name; -6 the folder cannot be made or written.
    int PrepareUpdate(const backup::UpdatePage& page);
    bool ChooseBurner() const { return chooseBurner_; }
    void InitTypePage(backup::TypePage& page) const;
    void ApplyTypePage(const backup::TypePage& page);
    void InitLocationPage(backup::LocationPage& page) const;
    void FillDestinationList(backup::LocationPage& page);
    // 0; -1 no name; -3 the name is taken; -2 any other refusal.
    int ApplyLocationPage(const backup::LocationPage& page);
    void ShowSummary(backup::SetDetails& summary) const;
    bool QueryBackupSize();
    // "n MB", at least 1.
    std::string EstimateBackupSize();
    bool IsDiscBackup() const;
    // 0 or more: go on; -1 too little space; -2 packet-writing software with a disc set; -3 the
    // folder cannot be made or written.
    int CheckBeforeBackup();
    // The finish page: the set's name and the closing message.
    void ShowFinish(std::string* name, std::string* message) const;
    // The chosen burner: its index in the burner's list and 1 (0 for none).
    std::int32_t DeviceIndex() const { return deviceIndex_; }
    const std::string& BurnerDrive() const { return burnerDrive_; }
    // The set folder CheckBeforeBackup made for this run (the run may remove it on failure).
    const std::string& MadeSetFolder() const { return madeSetFolder_; }
    std::int64_t PreviousUnitId() const { return previousUnitId_; }

    // Tests: the machine's special folders, today's date, the catalogue calls and the
    // questions the wizard asks (answering IDYES or IDNO; by default message boxes).
    void SetSpecialFolders(const backup::SpecialFolders& folders) { specialFolders_ = folders; }
    void SetToday(const SYSTEMTIME& localDate) { today_ = localDate; }
    void SetCatalogueCalls(backup::CatalogueCalls calls) { catalogue_ = std::move(calls); }
    void SetRunCalls(backup::BackupRunCalls calls) { runCalls_ = std::move(calls); }
    void SetAsk(std::function<int(UINT id, UINT type)> ask) { ask_ = std::move(ask); }

private:
    int FolderCopyFiles(std::vector<CDBBackupItemRec>& items);
    int AddUnit();
    int ListAssets(std::vector<CDBBackupItemRec>* items);
    int RecordAssets(const std::vector<CDBBackupItemRec>& items);
    int StoreSpanId();
    // The disc run's steps.
    std::string DiscSetFolder() const;
    bool NewDiscImage();
    bool AddToDisc(const std::string& source, const std::string& destination, DWORD reserve);
    bool Eject();
    int ChooseDiscOption(UINT message, bool appendable, bool holdsBackup);
    bool HoldsSetFolder();
    int ActOnDiscOption(int choice, bool* erased);
    int OfferClosedDisc();
    int OfferUsedDisc(bool* compatible);
    UINT SpaceRefusal(DWORD required, bool blank, bool compatible);
    int StageCatalogue(bool withoutThumbnails);
    int AddNextDiscUnit();
    int RecordDiscItems(std::size_t first, std::size_t end);
    int AddListed(const std::vector<CDBBackupItemRec>& listed);
    int FinishDiscRun(bool spanned, bool added);
    bool Progress(int position);
    void TaskText(UINT id);
    void Report(UINT id, const std::string& more = {}) const;
    int RemoveUnit();
    void StampLastBackup() const;
    SYSTEMTIME Today() const;
    FILETIME Now() const;
    int Ask(UINT id, UINT type) const;
    backup::SetDetails Describe(const CDBBackupUnitRec& unit) const;

    std::unique_ptr<CBurnerWrapper> burner_;
    CDataManagerContext* context_ = nullptr;
    CDBBackupUnitRec unit_;
    std::vector<CDBBackupUnitRec> setList_;
    std::int64_t previousUnitId_ = 0;
    std::int32_t deviceIndex_ = 0;
    bool finalise_ = false;
    std::int32_t writeSpeed_ = 0;
    bool update_ = false;
    std::string cataloguePath_;
    double db_ = 0;
    double thumbs_ = 0;
    double files_ = 0;
    std::int32_t fileCount_ = 0;
    std::vector<CDBBackupItemRec> items_;
    bool chooseBurner_ = false;
    std::string burnerDrive_;
    std::string madeSetFolder_;
    bool discWriting_ = true;
    backup::SpecialFolders specialFolders_;
    SYSTEMTIME today_{};
    backup::CatalogueCalls catalogue_;
    backup::BackupRunCalls runCalls_;
    std::function<int(UINT, UINT)> ask_;
    std::function<void(UINT, const std::string&)> report_;
    std::string registryKeyPath_;
    std::string stagingFolder_;
    PlugInManager* plugIns_ = nullptr;
    CBackupProgressPage* progress_ = nullptr;
    std::function<void(const std::string&)> showDiscName_;
    std::function<int(UINT, bool, bool)> discOptions_;
    std::function<bool(bool)> eraser_;
};
