#pragma once
// DataManager::CDataManagerContext: the data manager's hub of one browser or viewer window
// (a browser's own viewer shares its browser's). It keeps the entry cache, the one place
// where the window's entries are made, so that every view and thread that asks for a path
// gets the same entry; and it makes on first use, each once, the catalogue gateway
// (CDBFSAccess), the file-type cache, the date manager and the folder tree model. It carries
// the window services that need both the folder model and the catalogue: file operations
// with their progress window, browsing a folder, comparing a folder with a list, and keeping
// the cache and the catalogue in step after renames and removals.
//
// Entry keys are paths without a trailing '/' ("/" stays), compared exactly: "A.jpg" and
// "a.jpg" are two files. A path covers the paths below it only at a '/': "/t/a" holds
// "/t/a/b", never "/t/ab".
//
// A catalogue that cannot be reached is told to the user once (by the application); the
// context then goes on without one, as a viewer does: GetDBFSAccess answers null.
//
// Threads: the entry-cache services, the lazy getters and the file-type and metadata-id
// answers may be called from any thread (the browse and scan workers among them); the window
// services, GetFolderTree and the icon caches' owners work on the user-interface thread, the
// icon caches themselves are locked. The entry cache is guarded by the process-wide entry lock
// (GlobalEntryLock), the lazily made objects by the context's own lock.

#include "datamanager/DBFSAccess.h"
#include "model/DataManagerContext.h"
#include "model/DirEntry.h"
#include "model/DirEntryCache.h"
#include "platform/files/Paths.h"

#include <QIcon>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class CDBNotificationHandlers;
class CDBProtocolInterface;
class COptions;
class QWidget;
class IBrowser;
struct TransferProgress;

namespace DataManager {

class CBrowseAndScanManager;
class CDateManager;
class CFileTypeCache;
class CFolderTree;
class CMetadataManager;
class MetadataPlugIns;
class ThumbnailCache;

// How the context reaches the application's catalogue start-up without knowing the
// application: the program installs one connector at start-up.
class ICatalogueConnector {
public:
    virtual ~ICatalogueConnector() = default;
    // Whether the application's catalogue layer has been started.
    virtual bool IsCatalogueStarted() = 0;
    // Starts the layer and opens the context's catalogue; the program's change-notice
    // handlers, or null when the catalogue cannot be reached (the user has been told).
    virtual CDBNotificationHandlers* ConnectDatabase(::CDataManagerContext* context) = 0;
};
// Null removes it; contexts then use the catalogue as it stands. The connector must outlive
// every context.
void SetCatalogueConnector(ICatalogueConnector* connector);

// What the file replace confirmation is given for a name taken at the destination of a copy or
// move. target holds the destination folder; the answer leaves in it the existing file's path,
// or the new path when it answers Rename.
struct ReplaceConfirmRequest {
    DirEntryRefCountPtr source;
    std::string target;
    std::string fileName; // the colliding name in the destination folder
    int* applyToAll = nullptr;
    ::CDataManagerContext* context = nullptr;
    COptions* options = nullptr;
};
// The confirmation's answers.
enum : int { kReplaceFile = 3745, kSkipFile = 3746, kRenameFile = 3749, kCancelFiles = 2 };
using ReplaceConfirmation = int (*)(HWND owner, ReplaceConfirmRequest& request);
// The program's confirmation dialog (the dialogs library's); null restores the plain question
// (Yes replaces, No skips, Cancel ends the operation).
void SetReplaceConfirmation(ReplaceConfirmation confirm);

// The browser's copy and move progress window: a modeless window over its owner (disabled
// meanwhile) with the file being processed, where it comes from and goes to, the overall and
// the current file's bars, the files left and Cancel; the progress callback keeps it and the
// program responsive, and after Cancel answers stop. It records for tests that it was made,
// shown and closed. A name taken at the destination is answered by the collision mode of the move/copy options
// ("MoveCopyCollideAction": 1 rename, 2 replace, 3 skip, else ask), and once asked, by the
// user's apply-to-all answers; a system error asks Abort, Retry or Ignore. Constructed and
// closed on the user-interface thread, where the operation runs.
class FileOperationProgressWindow {
public:
    FileOperationProgressWindow(HWND owner, int operation, ::CDataManagerContext* context, COptions* options);
    ~FileOperationProgressWindow();
    FileOperationProgressWindow(const FileOperationProgressWindow&) = delete;
    FileOperationProgressWindow& operator=(const FileOperationProgressWindow&) = delete;

    void Show();
    static int ProgressCallback(TransferProgress* progress);

    // What the windows made so far did, for tests: made, shown, closed, and progress reports.
    struct Record {
        int made = 0;
        int shown = 0;
        int closed = 0;
        int lastOperation = -1;
    };
    static Record GetRecord();
    // The window itself, for tests.
    QWidget* Window() const { return window_.get(); }

private:
    void ShowProgress(TransferProgress* progress);
    int AnswerCollision(TransferProgress* progress);
    int AnswerError(TransferProgress* progress);

    HWND owner_ = nullptr;
    int operation_ = 0;
    ::CDataManagerContext* context_ = nullptr;
    COptions* options_ = nullptr;
    std::unique_ptr<QWidget> window_;
    bool ownerDisabled_ = false; // by this window, which enables it again
    bool cancelled_ = false;
    bool replaceAll_ = false;
    bool renameAll_ = false;
    bool skipAll_ = false;
    char separator_ = '_';
};

class CDataManagerContext : public ::CDataManagerContext {
public:
    // protocols: the catalogue protocol object of the context's handles (the process's
    // communication layer when null; tests give their own).
    CDataManagerContext(const std::string& databaseName, const std::string& clientLogPath,
                        CDBProtocolInterface* protocols = nullptr);
    // Shuts down when Shutdown was not called.
    ~CDataManagerContext() override;

    void SetWindow(IBrowser* window) override;
    IBrowser* GetWindow() const { return window_; }
    IEntryBrowser* GetBrowser() override;
    void Shutdown() override;

    // ---- Lazily made objects (any thread)
    // The gateway, made with the window's options or, without a window, options of its own;
    // null when the catalogue cannot be reached.
    CDBFSAccess* GetDBFSAccess() override;
    // The catalogue's category store; null when the catalogue cannot be reached.
    std::unique_ptr<CategoryDatabase> OpenCategoryDatabase(const std::string& path) override;
    CFileTypeCache* GetFileTypeCache();
    CDateManager* GetDateManager();
    // The metadata manager, made and built (bound to the catalogue when there is one, which
    // also registers the catalogue's file types) on first use.
    CMetadataManager* GetMetadataManager();
    // The installed formats that the metadata manager registers; by default the folder model's
    // plug-in manager. Set before the manager is first used; the source must outlive the
    // context.
    void SetMetadataPlugIns(MetadataPlugIns* plugIns) { plugIns_ = plugIns; }
    // The folder tree of the window's folder panes, for the top folder, with the window's
    // "ShowArchivesInTree" and "ShowHiddenFiles" (both off without a window). User-interface
    // thread.
    CFolderTree* GetFolderTree();
    // The window's background browsing and scanning, and its in-memory thumbnails.
    CBrowseAndScanManager* GetBrowseAndScanManager();
    ThumbnailCache* GetThumbnailCache();
    // The entry of the top folder and its members, read on first use.
    DirEntryRefCountPtr GetRootEntry();
    const CDirRefTable& GetRootMembers();

    // ---- Simple values
    void GetDatabaseName(std::string& out) const { out = GetCataloguePath(); }
    // The window's browser options "OutputCustomFormatSelected", "OutputCustomDateFormat" and
    // "OutputCustomTimeFormat"; their defaults without a window.
    int IsCustomDateFormatSelected();
    void GetCustomDateFormat(std::string& out);
    void GetCustomTimeFormat(std::string& out);

    // ---- Thumbnails (any thread)
    // The window's thumbnail options "ThumbWidth" and "ThumbAspect" (the defaults without a
    // window), "MaxDisplayThumbSize" (240) and the file-list option "UseEmbeddedThumbnails" (1).
    void GetThumbnailSize(SIZE* size) override;
    // The window's thumbnail overlay switch (0: the text badge); off without a window.
    bool GetThumbnailOverlayFlag(int index) override;
    int GetMaxDisplayThumbSize();
    bool UseEmbeddedThumbnails();
    void SizeThumbnailCacheFromMemory() override;
    ItemStateMap* GetStateStorageMap() override;
    // Mode 0 looks only, 1 and 2 fetch the stored thumbnail on a miss.
    bool LookupThumbnail(const DirEntryRefCountPtr& entry, SharedDib** out, int value, int mode) override;
    // Replaces a cached thumbnail; value non-zero lets a full cache drop its oldest one.
    bool StoreThumbnail(const DirEntryRefCountPtr& entry, SharedDib* thumbnail, int value) override;
    bool RemoveThumbnail(const DirEntryRefCountPtr& entry) override;
    // Reads the picture's metadata into the entry for a scan; true when it was read. The
    // reader set here, else the metadata model's (ReadEntryMetadata).
    using MetadataReader = std::function<bool(Image* image, const DirEntryRefCountPtr& entry)>;
    void SetMetadataReader(MetadataReader reader);
    bool ReadImageMetadata(Image* image, const DirEntryRefCountPtr& entry);

    // ---- Entry cache (any thread)
    // An empty handle for a path of PATH_MAX bytes or more; otherwise GetOrCreateEntry without
    // the path check.
    DirEntryRefCountPtr GetEntry(const std::string& path, LPCITEMIDLIST idList = nullptr,
                                 const RefCountPtr<CVirtualFolder>& folder = {}) override;
    // The cached entry of the path, made when missing. With pathCheck, a special folder's
    // address-bar name stands for the folder, and an absolute local path that does not exist
    // gives an empty handle (a path on a network mount is never touched). A given modified
    // time goes into the entry as a cached value.
    DirEntryRefCountPtr GetOrCreateEntry(const std::string& path, ItemIDListHolder* idList,
                                         const RefCountPtr<CVirtualFolder>& folder, bool pathCheck,
                                         const FILETIME* modified);
    // The entry of a member that a listing of the folder found, made from the listing's facts;
    // a cached entry takes the facts as cached values. Empty without facts or folder.
    DirEntryRefCountPtr GetOrCreateEntryFromFindData(const std::string& name, const files::FileFacts* facts,
                                                     ItemIDListHolder* idList,
                                                     const RefCountPtr<CVirtualFolder>& folder);
    // The entry of a catalogue record, which the call takes over: a new entry holds it; a
    // cached entry takes the record's fields that it lacks. Empty for no record or a path of
    // PATH_MAX bytes or more.
    DirEntryRefCountPtr UpdateCachedEntryPath(std::unique_ptr<CDBAssetRec> record, ItemIDListHolder* idList,
                                              const RefCountPtr<CVirtualFolder>& folder);
    bool HasCachedEntry(const std::string& path);
    int CachedEntryCount();
    void DropCachedEntry(CDirEntry* entry) override;

    // ---- Window services (user-interface thread)
    // The base's removal, then the removed paths (a folder's: every cached path at or below
    // it) go to the window's view filter when notify is set.
    void RemoveEntryFromCatalogue(const DirEntryRefCountPtr& entry, bool deleteRecords, bool notify) override;
    // The base's rename, then the renamed entry and the cached entries that moved with it go
    // to the window when notify is set.
    void RenameEntry(const DirEntryRefCountPtr& entry, const std::string& oldPath, const std::string& newName,
                     const std::string& newPath, ItemIDListHolder* newIdList, bool notify,
                     bool skipCatalogue = false) override;
    // Copy and move show the progress window when asked; -15 and -16 tell the user that the
    // name is too long or the file out of reach; -9 (cancelled) is quiet. True only for 0.
    bool RunFileOperation(FileOperationRequest* request, bool showProgress, int* result) override;
    // Lists the folder's members through the folder factory into this context's entries; 0, or
    // -1 when the folder cannot be listed.
    int BrowseFolder(const std::string& path, LPCITEMIDLIST idList, CDirRefTable& entries,
                     const BrowseSwitches& switches) override;
    // Lists the folder again and compares it with the list by exact path: list paths that
    // are gone go to removed, members that the list lacks to added (not in same-folder mode,
    // which also skips list entries of other folders). -1 when the folder cannot be listed.
    int CompareFolderWithList(const DirEntryRefCountPtr& folder, const CDirRefTable& list, CDirRefTable& added,
                              std::vector<std::string>& removed, bool sameFolder);

    // ---- Icon caches by extension (any thread)
    bool LookupIconIndex(const std::string& extension, int* index) override;
    void StoreIconIndex(const std::string& extension, int index) override;
    bool LookupIcon(const std::string& extension, QIcon* icon, bool large) override;
    void StoreIcon(const std::string& extension, const QIcon& icon, bool large) override;

    // ---- Catalogue types and ids (any thread)
    std::int64_t GetFileTypeID(const std::string& extension) override;
    // The catalogue record id of a metadata group and the catalogue field id of a metadata
    // field, read from the catalogue on first use; 0 when it has none.
    virtual std::int64_t GetGroupDatabaseID(int group);
    virtual std::int64_t GetDatabaseFieldID(int tag);

    // ---- The metadata model (any thread): fields by METADATA_TAG (the group is the caller's
    // and is not checked), the entry sort, image types and templates.
    const MetadataField* GetMetadataField(int group, int tag) override;
    void AddDefaultColumns(Table<ColumnInfo>& columns) override;
    void AddDefaultTilesLines(Table<CTilesInfo>& lines) override;
    void AddDefaultThumbnailLines(Table<CTilesInfo>& lines) override;
    int GetFieldValueType(int group, int field) override;
    std::unique_ptr<EntryComparator> MakeEntryComparator(const EntrySortParameters& parameters) override;
    bool FindImageTypeByCode(DWORD formatCode, CDBLookupListItemRec* item) override;
    bool FindImageTypeByID(std::int64_t itemId, CDBLookupListItemRec* item) override;
    bool IsExifFormatCode(DWORD formatCode) override;
    bool IsMediaFormatCode(DWORD formatCode) override;
    // The placeholders of the text expanded for the entry, with the window's output date and
    // time formats when it chose its own.
    std::string GetFieldText(const DirEntryRefCountPtr& entry, const std::string& text) override;
    // The picture's metadata into the entry (set mode 2): one field, which the entry forgets
    // when the picture lacks it, or every field; and values written back into the file
    // through its encoder.
    int ReadEntryMetadataValues(Image* image, const DirEntryRefCountPtr& entry, int group, int tag) override;
    int ReadEntryMetadata(Image* image, const DirEntryRefCountPtr& entry) override;
    int WriteEntryMetadataDate(const std::string& path, int group, int tag, const FILETIME& date) override;
    int WriteEntryDatesTaken(const std::string& path, const FILETIME& date) override;
    int WriteEntryMetadataValue(const std::string& path, int group, int tag, const MetadataValue& value) override;

protected:
    void ForgetCachedEntries(const std::string& path) override;
    void MoveCachedEntries(const std::string& oldPath, const std::string& newPath) override;

private:
    // The cached entry of a key, or the made one cached under it when none was cached first.
    DirEntryRefCountPtr CachedEntry(const std::string& key);
    DirEntryRefCountPtr CacheMadeEntry(const std::string& key, DirEntryRefCountPtr made);
    // Connects the catalogue through the application when it has not been started yet; false
    // when it cannot be reached. Under the context lock.
    bool ConnectCatalogueLocked();
    void LoadMetadataIdsLocked();

    CDBProtocolInterface* protocols_;
    IBrowser* window_ = nullptr;
    std::recursive_mutex lock_; // the lazily made objects; a getter may call another
    std::unique_ptr<CDBFSAccess> access_;
    std::unique_ptr<CFileTypeCache> fileTypes_;
    std::unique_ptr<CDateManager> dates_;
    std::unique_ptr<CFolderTree> folderTree_;
    MetadataPlugIns* plugIns_ = nullptr;
    std::unique_ptr<MetadataPlugIns> ownPlugIns_;
    std::unique_ptr<CMetadataManager> metadata_;
    std::unique_ptr<ThumbnailCache> thumbnails_;
    std::unique_ptr<CBrowseAndScanManager> browseAndScan_;
    std::mutex readerLock_;
    MetadataReader metadataReader_;
    DirEntryRefCountPtr rootEntry_;
    std::unique_ptr<CDirRefTable> rootMembers_;
    bool catalogueUnreachable_ = false;
    bool connecting_ = false; // the application's messages run an event loop meanwhile
    bool metadataIdsLoaded_ = false;
    std::map<int, std::int64_t> groupIds_;
    std::map<int, std::int64_t> fieldIds_;
    bool shutDown_ = false;

    DirEntryCache cache_;

    std::mutex iconLock_;
    std::unordered_map<std::string, int> iconIndexes_;
    std::unordered_map<std::string, QIcon> smallIcons_;
    std::unordered_map<std::string, QIcon> largeIcons_;
};

} // namespace DataManager
