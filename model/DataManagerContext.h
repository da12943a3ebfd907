#pragma once
// What the folder model asks of the window's data-manager context and, through it, of the
// catalogue: CDataManagerContext, one per browser or viewer window, which creates the shared
// directory entries and wraps the folder factory; CDBFSAccess, the catalogue access object
// of a context; the global entry lock under which entry handles are released and entry
// caches are changed; and NormalizeRootPath, the form of a path that caches key by.
//
// The base context keeps no entries and has no catalogue: GetEntry answers an empty handle
// and GetDBFSAccess none, as a window without catalogue expects. The data manager's context
// derives from it. Folders and entries treat a missing catalogue as a catalogue failure.
//
// Threads: entries and folders call a context from any thread (the user-interface thread,
// the browse and scan workers, the thumbnail fetcher); a context guards its own caches.

#include "core/Handles.h"
#include "core/Observer.h"
#include "core/Table.h"
#include "platform/shell/ItemIdList.h"
#include "platform/sync/Sync.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CCategoryManager;
class CategoryDatabase;
class CDBAssetRec;
class CDBFolderRec;
class CDBFolderRootRec;
class CDBLookupListItemRec;
class CDirEntry;
class CDirRefTable;
class CVirtualFolder;
class DirEntryRefCountPtr;
class IBrowser;
class IEntryBrowser;
struct FileOperationRequest;
class Image;
class ItemIDListHolder;
class MetadataValue;
class QIcon;
struct ColumnInfo;
struct CTilesInfo;
struct MetadataField;
class SharedDib;

// What a browse of a folder's contents is asked to do beyond listing: the quit object the
// listing polls between entries (may be empty), whether archives list as folders, whether
// the folder lies in Favorites (where shortcuts are followed), and whether only folders are
// listed (containers, archives counting when they list as folders): the folder trees list a
// folder's sub-folders alone, and everything only in Favorites.
struct BrowseSwitches {
    RefCountPtr<CThreadStore::CQuitThread> quit;
    int showArchives = 0;
    int inFavorites = 0;
    int foldersOnly = 0;
};

// The parameters of one entry sort, kept by the comparator that the sort makes.
struct EntrySortParameters {
    int group = 0;
    int field = 0;
    int direction = 0;
    int customOrderFirst = 0;
    int containerArgument = 0;
    int foldersFirst = 0;
    int valueType = 0;
};

// The comparison of one sort: below 0 when a goes first, above 0 when b does, 0 for equal. A
// comparator keeps its own parameters, so sorts of several windows may run at once, each on
// its own thread with its own comparator.
class EntryComparator {
public:
    virtual ~EntryComparator() = default;
    virtual int Compare(const DirEntryRefCountPtr& a, const DirEntryRefCountPtr& b) const = 0;
};

// What the catalogue's client facade answers for success.
enum : int { kCatalogueCallSuccess = 513 };

// The catalogue operations of a context that folders and entries call. Each answers whether
// the catalogue reported success; callers leave their records and caches as they were on
// failure. Catalogue-internal relative paths keep the catalogue's backslashes
// (FolderIdentity.h converts them).
class CDBFSAccess {
public:
    virtual ~CDBFSAccess() = default;

    // ---- Folders and folder roots
    // Stores the folder's exclusion from the catalogue (IS_EXCLUDE 1, else 255).
    virtual bool SetFolderExclusionState(std::int64_t folderId, bool excluded) = 0;
    // Reads the folder record with that FOLDER_ID; false for id 0.
    virtual bool GetFolderInfoByID(std::int64_t folderId, CDBFolderRec* record) = 0;
    // Writes the folder record back.
    virtual bool EditFolder(const CDBFolderRec& record) = 0;
    // The folder record of the path below the root ("\a\b"; "\" is the root's root folder),
    // each missing folder of the path made first with create (IS_EXCLUDE 1 when excluded or
    // below an excluded folder, else 255).
    virtual bool GetFolderInfo(std::int64_t rootId, const std::string& relativePath, bool create, bool excluded,
                               CDBFolderRec* record) = 0;
    // The same by the parent's FOLDER_ID and the exact name (parent 0 and "\": the root folder).
    virtual bool GetFolderInfoByParent(std::int64_t rootId, std::int64_t parentId, const std::string& name, bool create,
                                       bool excluded, CDBFolderRec* record) = 0;
    // Every FolderRoot row.
    virtual bool GetFolderRootList(std::vector<CDBFolderRootRec>* roots) = 0;
    // Adds a folder root (NAME and SYS_PATH the root path) with its root folder, and gives its id.
    virtual bool AddFolderRoot(const std::string& catalogueRootPath, const std::string& rootPath,
                               const std::string& serial, const std::string& type, std::int64_t* rootId) = 0;
    // The NAME, DISC_ID and id of every folder root whose ROOT_TYPE is the kind (exact
    // compare), appended in catalogue order; serials and ids may be null.
    virtual bool GetFolderRootsOfKind(const std::string& kind, std::vector<std::string>* names,
                                      std::vector<std::string>* serials, std::vector<std::int64_t>* ids) = 0;

    // The FOLDER_ID of the path below the root (see GetFolderInfo, never excluded); false
    // when the catalogue has no such folder and create is not set.
    bool GetFolderID(std::int64_t rootId, const std::string& relativePath, bool create, std::int64_t* folderId);
    // The id of the first root of kind "Ambryx" whose NAME equals the name without regard to
    // ASCII case; false when there is none.
    bool FindAmbryxRoot(const std::string& name, std::int64_t* rootId);

    // ---- Catalogued discs
    // The asset records of the catalogue folder's children (pictures and sub-folders, whose
    // FILE_TP_ID is 1), appended in catalogue order; the table owns them.
    virtual bool GetFolderAssets(std::int64_t folderId, Table<CDBAssetRec>* records) { return false; }
    // Stores whether the user chose the folder of a catalogued disc for cataloguing.
    virtual bool SetFolderSelected(std::int64_t folderId, bool selected) { return false; }
    // The "Ambryx" root whose NAME equals oldName without regard to ASCII case gets the root
    // path "Ambryx\" followed by newName, and newName as NAME and SYS_PATH.
    virtual bool RenameAmbryxRoot(const std::string& oldName, const std::string& newName) { return false; }
    // Removes the folder root with every folder and asset below it.
    virtual bool DeleteAmbryxRoot(std::int64_t rootId) { return false; }
    // Whether the folder of a catalogued disc was chosen for cataloguing (SetFolderSelected).
    virtual bool IsFolderSelected(std::int64_t folderId) { return false; }
    // Imports the catalogue folder that a disc carries (written by the disc writer) as the
    // disc's folder root of that name and serial text, and gives the root's id.
    virtual bool ImportDiscCatalogue(const std::string& folder, const std::string& name, const std::string& serialText,
                                     std::int64_t* rootId)
    {
        return false;
    }

    // ---- Assets
    // Reads the masked fields of each record (found by asset id, else by folder id and name,
    // which fills the asset id) and the values of the listed extra fields, in one request;
    // sets the read bits in the records' valid masks and each record's lookup status (1 found,
    // 3 not in the catalogue).
    virtual bool GetAssetInfo(CDBAssetRec* const* records, std::int32_t count, std::uint32_t* mask,
                              const std::int64_t* extraFieldIds, std::int32_t extraCount) = 0;
    // The asset of the exact name in the catalogue folder; false when there is none.
    virtual bool GetAssetID(std::int64_t folderId, const std::string& name, std::int64_t* assetId) = 0;
    // The file type of a folder's own asset.
    static constexpr std::int64_t kFolderFileTypeId = 1;
    // Adds an asset row for the name in the catalogue folder and gives its id; the file type is
    // fileTypeId (1 for a folder), or with 0 the one the name's extension names.
    virtual bool AddAsset(const std::string& name, std::int64_t folderId, std::int64_t* assetId,
                          std::int64_t fileTypeId = 0) = 0;
    // Writes the columns of the record's changed mask (and its extra values). A record the
    // catalogue lacks is added, and gets its asset id, with addIfMissing when it has a folder
    // id, a file-type id and a name. The record's lookup status says what happened (1
    // written, 3 not found, 4 not added, 5 added); kCatalogueCallSuccess when the call worked.
    virtual int UpdateAsset(CDBAssetRec* record, bool addIfMissing) = 0;

    // Removes the asset row (with its thumbnails and side rows).
    virtual bool DeleteAsset(std::int64_t assetId) = 0;
    // Removes the folder record with every folder and asset below it.
    virtual bool DeleteFolder(std::int64_t folderId) = 0;
    // Gives the asset, or the folder record, a new NAME.
    virtual bool RenameAsset(std::int64_t assetId, const std::string& name) = 0;
    virtual bool RenameFolder(std::int64_t folderId, const std::string& name) = 0;
    // Copies the asset row (with its side rows: categories, rating, captions) into the
    // catalogue folder under the name; the new row's id replaces *assetId.
    virtual bool CopyAsset(std::int64_t* assetId, std::int64_t folderId, const std::string& name) { return false; }
    // Moves the asset row into the catalogue folder.
    virtual bool SetAssetFolder(std::int64_t assetId, std::int64_t folderId) { return false; }
    // Hangs the folder record, with everything below it, under the folder of the root.
    virtual bool MoveFolderTree(std::int64_t folderId, std::int64_t rootId, std::int64_t parentFolderId)
    {
        return false;
    }

    // ---- Stored thumbnails; *out and *stored receive a reference of their own.
    virtual bool GetThumbnail(std::int64_t assetId, SharedDib** out) = 0;
    // The thumbnail of the name in the folder whose ids are given, for an entry whose asset
    // id is not known.
    virtual bool GetThumbnailForDefinition(std::int64_t folderId, std::int64_t folderAssetId, const std::string& name,
                                           SharedDib** out) = 0;
    // Stores the bitmap (as JPEG) as the asset's thumbnail and may give back the stored form;
    // nothing for asset id 0.
    virtual bool StoreThumbnail(std::int64_t assetId, SharedDib* bitmap, int value, SharedDib** stored) = 0;
    // Removes the asset's stored thumbnails; nothing for asset id 0.
    virtual bool DeleteThumbnails(std::int64_t assetId) = 0;

    // ---- Categories and lookup lists
    // The category ids of the assets, appended.
    virtual bool GetAssetCategories(const std::int64_t* assetIds, std::int32_t count,
                                    std::vector<std::int64_t>* categoryIds)
    {
        return false;
    }
    virtual bool GetLookupListItemInfo(std::int64_t itemId, CDBLookupListItemRec* item) { return false; }
    // One answer per entry, in table order (non-zero: the entry's asset is in the categories
    // under the match flags); false when the catalogue cannot answer.
    virtual bool AreEntriesInCategories(const CDirRefTable& entries, std::vector<std::int32_t>* results,
                                        const std::vector<std::int64_t>& categoryIds, std::int32_t word)
    {
        return false;
    }
};

// The item-state map: the window's thumbnails at the size a list shows them, which the
// file lists' fetch threads fill. Usable from any thread.
class ItemStateMap {
public:
    virtual ~ItemStateMap() = default;
    // 1 when the map holds a current thumbnail of the entry at that size, 2 when it has made
    // and stored one now, 0 when there is none (a dead shortcut, a file that does not decode).
    // May take as long as decoding the picture.
    virtual int FetchThumbnail(const DirEntryRefCountPtr& entry, int width, int height, int fixedSize) = 0;
};

// One window's view of the catalogue and its entries.
class CDataManagerContext {
public:
    CDataManagerContext(const std::string& cataloguePath, const std::string& clientLogPath);
    virtual ~CDataManagerContext();
    CDataManagerContext(const CDataManagerContext&) = delete;
    CDataManagerContext& operator=(const CDataManagerContext&) = delete;

    // Tears the context down; the caller deletes it afterwards.
    virtual void Shutdown() {}
    // The browser or viewer that the context serves, stored by the window's constructor.
    virtual void SetWindow(IBrowser* window) {}
    // Sizes the in-memory thumbnail cache from the machine's memory.
    virtual void SizeThumbnailCacheFromMemory() {}
    const std::string& GetCataloguePath() const { return cataloguePath_; }

    // The context's shared entry for a path, made when missing (with the ID list and the
    // owning folder when given); an empty handle for a path longer than PATH_MAX allows.
    virtual DirEntryRefCountPtr GetEntry(const std::string& path, LPCITEMIDLIST idList = nullptr,
                                         const RefCountPtr<CVirtualFolder>& folder = {});
    // Called under the global entry lock when the last handle besides the cache's is
    // released: removes the cache slot that holds this very entry and releases its handle.
    // A slot of the same path that holds another entry (the entry was renamed away or its
    // slot replaced) stays.
    virtual void DropCachedEntry(CDirEntry* entry) {}

    // The folder factory's folder for the path, with this context.
    void CreateFolder(RefCountPtr<CVirtualFolder>& out, const std::string& path, ItemIDListHolder* idList = nullptr,
                      RefCountPtr<CVirtualFolder> parent = {}, int verifyDisc = 0);
    // A folder's exclusion changed: the cached folders below it follow.
    virtual void OnFolderExcludedChanged(RefCountPtr<CVirtualFolder> folder, int excluded);

    // The context's catalogue access; null without catalogue.
    virtual CDBFSAccess* GetDBFSAccess() { return nullptr; }
    // The category operations of the catalogue at path, open for one call; null without a
    // catalogue.
    virtual std::unique_ptr<CategoryDatabase> OpenCategoryDatabase(const std::string& path);
    // The context's category manager, made on first use.
    CCategoryManager* GetCategoryManager();

    // Lists a folder's entries into the table (which the caller empties first); 0 when the
    // table was filled, -1 when the folder could not be listed. The base lists nothing.
    virtual int BrowseFolder(const std::string& path, LPCITEMIDLIST idList, CDirRefTable& entries,
                             const BrowseSwitches& switches)
    {
        return -1;
    }
    // A caption template with metadata tags, expanded for the entry into display text with
    // the context's date and time formats. The base knows no tags: the template stays as it is.
    virtual std::string GetFieldText(const DirEntryRefCountPtr& entry, const std::string& text) { return text; }

    // The entry sort: the value type of a metadata field (the metadata manager's) and a
    // comparator for one sort by the parameters. The base knows no fields and keeps every order.
    virtual int GetFieldValueType(int group, int field) { return 0; }
    virtual std::unique_ptr<EntryComparator> MakeEntryComparator(const EntrySortParameters& parameters);

    // The thumbnail size of the window's options; the base answers the default options'.
    virtual void GetThumbnailSize(SIZE* size) { GetDefaultThumbnailSize(size); }
    static void GetDefaultThumbnailSize(SIZE* size);
    // Whether the window's thumbnails show overlay index (0: the descriptive-data mark).
    virtual bool GetThumbnailOverlayFlag(int index) { return false; }

    // ---- The in-memory thumbnail cache. The base has none.
    // The entry's thumbnail (mode 0 memory only, 1 and 2 made on a miss); *out receives a
    // reference.
    virtual bool LookupThumbnail(const DirEntryRefCountPtr& entry, SharedDib** out, int value, int mode)
    {
        return false;
    }
    // Puts the thumbnail (the cache takes a reference) in for the entry, or drops it.
    virtual bool StoreThumbnail(const DirEntryRefCountPtr& entry, SharedDib* thumbnail, int value) { return false; }
    virtual bool RemoveThumbnail(const DirEntryRefCountPtr& entry) { return false; }
    // The item-state map, made on first use; the base has none.
    virtual ItemStateMap* GetStateStorageMap() { return nullptr; }

    // ---- File operations keep the files, the cached entries and the catalogue in step. The
    // base has no window and caches no entries; the data manager's context adds those.
    // The browser window bound to the context; none for the base.
    virtual IEntryBrowser* GetBrowser() { return nullptr; }
    // After the entry's file or folder left the disk: with deleteRecords, and unless the entry
    // lies in an excluded folder, its asset record (a container's folder record, with all
    // below it) leaves the catalogue; a container's folder objects leave the folder cache; the
    // entry and every cached entry below its path leave the entry cache; with notify the
    // window hears of it.
    virtual void RemoveEntryFromCatalogue(const DirEntryRefCountPtr& entry, bool deleteRecords, bool notify);
    // After the entry's item was renamed on disk from oldPath to newPath (newName its last
    // part): the entry, the cached entries and folder objects below a renamed folder take the
    // new paths, and unless skipCatalogue the asset's or the folder's record its new name. A
    // new ID list, when given, is taken over.
    virtual void RenameEntry(const DirEntryRefCountPtr& entry, const std::string& oldPath,
                             const std::string& newName, const std::string& newPath, ItemIDListHolder* newIdList,
                             bool notify, bool skipCatalogue = false);
    // Runs the request in its target folder (-1 without one); paths too long or out of reach
    // (-15, -16) are told to the user. True only for 0; the code goes to *result when given.
    virtual bool RunFileOperation(FileOperationRequest* request, bool showProgress, int* result);

    // ---- The per-extension caches of entry icons; the base keeps nothing.
    virtual bool LookupIconIndex(const std::string& extension, int* index) { return false; }
    virtual void StoreIconIndex(const std::string& extension, int index) {}
    virtual bool LookupIcon(const std::string& extension, QIcon* icon, bool large);
    virtual void StoreIcon(const std::string& extension, const QIcon& icon, bool large) {}

    // ---- The file-type cache and the metadata manager. The base knows no types.
    // The catalogue's file-type id of an upper-case extension; 0 when it has none.
    virtual std::int64_t GetFileTypeID(const std::string& extension) { return 0; }
    // The IMAGE_TYPE lookup item of a picture format code (the item's text is the code in
    // decimal) and of an item id.
    virtual bool FindImageTypeByCode(DWORD formatCode, CDBLookupListItemRec* item) { return false; }
    virtual bool FindImageTypeByID(std::int64_t itemId, CDBLookupListItemRec* item) { return false; }
    // Whether pictures of the format carry EXIF data, and whether the media decoder owns it.
    virtual bool IsExifFormatCode(DWORD formatCode) { return false; }
    virtual bool IsMediaFormatCode(DWORD formatCode) { return false; }
    // Reads the picture's embedded values of the field (group, tag) into the entry (each with
    // set mode 2); non-zero when the values were read.
    virtual int ReadEntryMetadataValues(Image* image, const DirEntryRefCountPtr& entry, int group, int tag)
    {
        return 0;
    }
    // Whether the file-type cache lists the file type with the metadata manager's standard
    // field set of that number.
    virtual bool FileTypeHasStandardFieldSet(std::int64_t fileTypeId, int standardSet) { return false; }
    // Reads all the picture's embedded metadata into the entry (each value with set mode 2);
    // non-zero when it was read.
    virtual int ReadEntryMetadata(Image* image, const DirEntryRefCountPtr& entry) { return 0; }
    // Writes a date into the picture file as the field (group, tag); non-zero on success.
    virtual int WriteEntryMetadataDate(const std::string& path, int group, int tag, const FILETIME& date) { return 0; }
    // Writes a new date taken into the picture file and moves its digitised date by as much;
    // non-zero on success.
    virtual int WriteEntryDatesTaken(const std::string& path, const FILETIME& date) { return 0; }
    // The metadata manager's field of (group, tag); null when it has none.
    virtual const MetadataField* GetMetadataField(int group, int tag) { return nullptr; }
    // Appends the metadata manager's default details columns (each with its default position
    // as its third value), tiles lines and thumbnail lines; the base knows none.
    virtual void AddDefaultColumns(Table<ColumnInfo>& columns) {}
    virtual void AddDefaultTilesLines(Table<CTilesInfo>& lines) {}
    virtual void AddDefaultThumbnailLines(Table<CTilesInfo>& lines) {}
    // Whether the group's values live inside picture files (groups 4 and 6 to 17).
    virtual bool IsFileStoredGroup(int group) { return group == 4 || (group >= 6 && group <= 17); }
    // Writes one value into the picture file as the field (group, tag); non-zero on success.
    virtual int WriteEntryMetadataValue(const std::string& path, int group, int tag, const MetadataValue& value)
    {
        return 0;
    }

protected:
    // The entry cache's part of a removal and of a rename: the slots of the path and of
    // every path below it are dropped, or moved (with their entries) below the new path.
    // The base caches nothing.
    virtual void ForgetCachedEntries(const std::string& path) {}
    virtual void MoveCachedEntries(const std::string& oldPath, const std::string& newPath) {}

private:
    std::string cataloguePath_;
    std::mutex lock_; // the lazily made objects
    std::unique_ptr<CCategoryManager> categoryManager_;
};

// The process-wide lock of entry handles and entry caches (re-entrant; never deleted).
// Under it nothing takes the lock of an existing entry.
CriticalSection& GlobalEntryLock();

// Holds a critical section for a scope.
class CriticalSectionScope {
public:
    explicit CriticalSectionScope(CriticalSection& section) : section_(section) { section_.Enter(); }
    ~CriticalSectionScope() { section_.Leave(); }
    CriticalSectionScope(const CriticalSectionScope&) = delete;
    CriticalSectionScope& operator=(const CriticalSectionScope&) = delete;

private:
    CriticalSection& section_;
};

// The key form of a path: "/" stays; any other path loses its trailing '/'s.
std::string NormalizeRootPath(const std::string& path);
