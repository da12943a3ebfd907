#pragma once
// The least data-manager context for tests: an entry cache keyed by exact path under the
// global entry lock, folders through the factory, a catalogue access that keeps its tables
// in memory and counts its calls, and the thumbnail cache, file-type cache and metadata
// manager in tables; with plug-in answers from tables, volumes by mount point and scopes that
// start and end the folder model and give it the volumes. Any thread may use a context; its
// counters are atomic.

#include "model/DataManagerContext.h"
#include "model/DirEntry.h"
#include "model/DirEntryCache.h"
#include "model/DiscSources.h"
#include "model/FolderFactory.h"
#include "model/FileTransfer.h"
#include "model/FolderIdentity.h"
#include "model/VirtualFolder.h"
#include "model/testing/HeldFolder.h"
#include "model/testing/TestCategories.h"

#include "core/MetadataValue.h"

#include <QIcon>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace modeltest {

// The catalogue in memory: folder roots with their root folders, folder records (by root and
// path, by parent and exact name), assets (by id, and by folder id and exact name), stored
// thumbnails by asset id, and SORT_ORDER values by name. Every call is counted, in all and
// by operation, so that tests can tell that none happened.
class TestCatalogueAccess : public CDBFSAccess {
public:
    ~TestCatalogueAccess() override;

    bool SetFolderExclusionState(std::int64_t folderId, bool excluded) override;
    bool GetFolderInfoByID(std::int64_t folderId, CDBFolderRec* record) override;
    bool EditFolder(const CDBFolderRec& record) override;
    bool GetFolderInfo(std::int64_t rootId, const std::string& relativePath, bool create, bool excluded,
                       CDBFolderRec* record) override;
    bool GetFolderInfoByParent(std::int64_t rootId, std::int64_t parentId, const std::string& name, bool create,
                               bool excluded, CDBFolderRec* record) override;
    bool GetFolderRootList(std::vector<CDBFolderRootRec>* roots) override;
    bool AddFolderRoot(const std::string& catalogueRootPath, const std::string& rootPath, const std::string& serial,
                       const std::string& type, std::int64_t* rootId) override;
    bool GetFolderRootsOfKind(const std::string& kind, std::vector<std::string>* names,
                              std::vector<std::string>* serials, std::vector<std::int64_t>* ids) override;
    // Fills the masked fields of the records the catalogue holds, and SORT_ORDER from the
    // orders set by name; counts one request however many records.
    bool GetAssetInfo(CDBAssetRec* const* records, std::int32_t count, std::uint32_t* mask,
                      const std::int64_t* extraFieldIds, std::int32_t extraCount) override;
    bool GetAssetID(std::int64_t folderId, const std::string& name, std::int64_t* assetId) override;
    bool AddAsset(const std::string& name, std::int64_t folderId, std::int64_t* assetId,
                  std::int64_t fileTypeId = 0) override;
    int UpdateAsset(CDBAssetRec* record, bool addIfMissing) override;
    bool DeleteAsset(std::int64_t assetId) override;
    // Removes the folder, the folders below it and their assets.
    bool DeleteFolder(std::int64_t folderId) override;
    bool RenameAsset(std::int64_t assetId, const std::string& name) override;
    bool RenameFolder(std::int64_t folderId, const std::string& name) override;
    // The copy keeps every field, side values and categories of the original.
    bool CopyAsset(std::int64_t* assetId, std::int64_t folderId, const std::string& name) override;
    bool SetAssetFolder(std::int64_t assetId, std::int64_t folderId) override;
    // Gives the folder the new parent; the folders below it follow to the root.
    bool MoveFolderTree(std::int64_t folderId, std::int64_t rootId, std::int64_t parentFolderId) override;
    bool GetThumbnail(std::int64_t assetId, SharedDib** out) override;
    bool GetThumbnailForDefinition(std::int64_t folderId, std::int64_t folderAssetId, const std::string& name,
                                   SharedDib** out) override;
    bool StoreThumbnail(std::int64_t assetId, SharedDib* bitmap, int value, SharedDib** stored) override;
    bool DeleteThumbnails(std::int64_t assetId) override;
    // The categories of the assets as set here; lookup items by id.
    bool GetAssetCategories(const std::int64_t* assetIds, std::int32_t count,
                            std::vector<std::int64_t>* categoryIds) override;
    bool GetLookupListItemInfo(std::int64_t itemId, CDBLookupListItemRec* item) override;
    // Catalogued discs: the assets of a folder in id order; the selected flags kept by folder.
    bool GetFolderAssets(std::int64_t folderId, Table<CDBAssetRec>* records) override;
    bool SetFolderSelected(std::int64_t folderId, bool selected) override;
    bool RenameAmbryxRoot(const std::string& oldName, const std::string& newName) override;
    bool DeleteAmbryxRoot(std::int64_t rootId) override;
    bool IsFolderSelected(std::int64_t folderId) override;
    // A disc's own catalogue: its root is added, and the folders imported are kept.
    bool ImportDiscCatalogue(const std::string& folder, const std::string& name, const std::string& serialText,
                             std::int64_t* rootId) override;
    std::vector<std::string> ImportedDiscCatalogues();

    // ---- Set-up and inspection (not counted)
    void SetAssetCategories(std::int64_t assetId, std::vector<std::int64_t> categoryIds);
    // By the categories set here: with match flag 0x4 an entry's asset must be in every
    // category, otherwise in any; an entry the catalogue does not hold answers 0.
    bool AreEntriesInCategories(const CDirRefTable& entries, std::vector<std::int32_t>* results,
                                const std::vector<std::int64_t>& categoryIds, std::int32_t word) override;
    void AddLookupItem(const CDBLookupListItemRec& item);
    // The extra value of the field that the catalogue holds for the asset (a new one of the
    // type when missing, which the caller fills).
    DBTypedValue* ExtraValue(std::int64_t assetId, std::int32_t type, std::int64_t fieldId);
    void AddFolder(const CDBFolderRec& record);
    CDBFolderRec GetFolder(std::int64_t folderId);
    // The record of a path below a root (as "\a\b"); an empty record when there is none.
    CDBFolderRec FolderAt(std::int64_t rootId, const std::string& relativePath);
    int FolderCount();
    void AddFolderRoot(const CDBFolderRootRec& root);
    std::vector<CDBFolderRootRec> Roots();
    void SetSortOrder(const std::string& name, std::int32_t order);
    // Adds an asset with the record's fields (its id when given, else a new one).
    std::int64_t AddAssetRecord(const CDBAssetRec& record);
    // The asset of the name in the folder; an empty record (asset id 0) when there is none.
    CDBAssetRec FindAsset(std::int64_t folderId, const std::string& name);
    CDBAssetRec Asset(std::int64_t assetId);
    int AssetCount();
    bool HasStoredThumbnail(std::int64_t assetId);

    // Every call made so far, and the calls of one operation ("GetAssetInfo", ...).
    int Calls() const { return calls_.load(); }
    int CallsOf(const std::string& operation);
    int LastRequestRecords() const { return lastRequestRecords_.load(); }
    // While set, every call fails.
    void SetRefusing(bool refusing) { refusing_.store(refusing); }
    // While set, GetAssetID finds names without regard to ASCII case, as a catalogue whose
    // name index folds case does.
    void SetNameLookupFoldsCase(bool folds) { foldsCase_.store(folds); }

private:
    bool Call(const char* operation);
    std::int64_t NewId() { return nextId_++; }
    // Under the mutex.
    CDBFolderRec* FindChildLocked(std::int64_t rootId, std::int64_t parentId, const std::string& name);
    CDBFolderRec* RootFolderLocked(std::int64_t rootId);
    CDBFolderRec* AddChildLocked(std::int64_t rootId, const CDBFolderRec& parent, const std::string& name,
                                 bool excluded);
    CDBAssetRec* FindAssetLocked(const CDBAssetRec& record);
    CDBAssetRec* FindAssetByNameLocked(std::int64_t folderId, const std::string& name);
    bool HandOutThumbnailLocked(std::int64_t assetId, SharedDib** out);

    std::atomic<int> calls_{0};
    std::atomic<int> lastRequestRecords_{-1};
    std::atomic<bool> refusing_{false};
    std::atomic<bool> foldsCase_{false};
    std::mutex mutex_;
    std::map<std::string, int> callsByOperation_;
    std::map<std::string, std::int32_t> sortOrders_;
    std::map<std::int64_t, CDBFolderRec> folders_;
    std::vector<CDBFolderRootRec> roots_;
    std::map<std::int64_t, CDBAssetRec> assets_;
    std::map<std::int64_t, SharedDib*> thumbnails_;
    std::map<std::int64_t, std::vector<std::int64_t>> assetCategories_;
    std::map<std::int64_t, CDBLookupListItemRec> lookupItems_;
    std::set<std::int64_t> selectedFolders_;
    std::vector<std::string> importedDiscCatalogues_;
    std::int64_t nextId_ = 1000;
};

// Volumes by mount point, for paths that the tests make anywhere: every path lies on the
// longest mount point above it, and "/" is a local volume with the serial 0x1234ABCD unless
// a test gives another. Counts its questions.
class TestVolumes : public FolderModelVolumes {
public:
    TestVolumes();
    LONG GetVolumeInfo(const std::string& path, files::VolumeInfo* info) override;
    // By the network flag of the volume that GetVolumeInfo names.
    bool IsOnNetworkMount(const std::string& path) override;
    void AddVolume(const files::VolumeInfo& volume);
    int Questions() const { return questions_.load(); }

private:
    std::mutex mutex_;
    std::map<std::string, files::VolumeInfo> volumes_;
    std::atomic<int> questions_{0};
};

class TestDataManagerContext : public CDataManagerContext {
public:
    TestDataManagerContext();
    // Releases the cache's handles; entries that others hold must be gone first.
    ~TestDataManagerContext() override;

    DirEntryRefCountPtr GetEntry(const std::string& path, LPCITEMIDLIST idList = nullptr,
                                 const RefCountPtr<CVirtualFolder>& folder = {}) override;
    void DropCachedEntry(CDirEntry* entry) override;
    // The catalogue folder of the entry's folder, made as browsing the folder makes it (asking
    // an entry makes none).
    std::int64_t BrowsedFolderID(CDirEntry* entry);
    std::int64_t BrowsedFolderID(const DirEntryRefCountPtr& entry) { return BrowsedFolderID(entry.Get()); }
    CDBFSAccess* GetDBFSAccess() override { return &catalogue_; }
    // The user's side of a copy or move with progress, when a test scripts it: each progress
    // report, conflict and error is answered by it (the transfer's answer codes). Without it
    // the operation runs without progress, as the base does.
    std::function<int(TransferProgress& progress)> transferAnswers;
    bool RunFileOperation(FileOperationRequest* request, bool showProgress, int* result) override;
    // Category facades open on the context's category store, whatever the path.
    std::unique_ptr<CategoryDatabase> OpenCategoryDatabase(const std::string& path) override
    {
        return categories_.Open();
    }
    TestCategoryStore& Categories() { return categories_; }
    // Lists through the factory's folder into this context's entries, in the folder's order;
    // counts the listings of each path and first calls the hook, when one is set (on the
    // listing's thread), so that a test can hold a listing in place. Every member is listed,
    // whatever the switches ask (the tests' folder trees choose with the model's container
    // test); the hook sees the switches.
    int BrowseFolder(const std::string& path, LPCITEMIDLIST idList, CDirRefTable& entries,
                     const BrowseSwitches& switches) override;
    void SetBrowseHook(std::function<void(const std::string& path, const BrowseSwitches& switches)> hook);
    int Browses(const std::string& path);
    // Lists the folder of the path through a held folder (model/testing/HeldFolder.h) from now
    // on; a null hold lists it as before.
    void HoldListings(const std::string& path, std::shared_ptr<ListingHold> hold);
    // Sorts by name (direction 0 ascending) and keeps the parameters it was given.
    // Records the parameters; the comparator orders by name (descending when asked).
    std::unique_ptr<EntryComparator> MakeEntryComparator(const EntrySortParameters& parameters) override;
    EntrySortParameters LastSortParameters();
    void GetThumbnailSize(SIZE* size) override { *size = thumbnailSize_; }
    void SetThumbnailSize(SIZE size) { thumbnailSize_ = size; }
    bool GetThumbnailOverlayFlag(int index) override { return index == 0 && descriptiveOverlay_.load(); }
    void SetDescriptiveOverlay(bool on) { descriptiveOverlay_.store(on); }
    // The thumbnail cache: from memory by path (whatever the mode, which is kept); the context
    // keeps a reference to each.
    bool LookupThumbnail(const DirEntryRefCountPtr& entry, SharedDib** out, int value, int mode) override;
    bool StoreThumbnail(const DirEntryRefCountPtr& entry, SharedDib* thumbnail, int value) override;
    bool RemoveThumbnail(const DirEntryRefCountPtr& entry) override;
    void SetThumbnail(const std::string& path, SharedDib* thumbnail);
    bool HasThumbnailInMemory(const std::string& path);
    int LastThumbnailMode() const { return lastThumbnailMode_.load(); }
    // Per-extension icon caches that count their look-ups and hits.
    bool LookupIconIndex(const std::string& extension, int* index) override;
    void StoreIconIndex(const std::string& extension, int index) override;
    bool LookupIcon(const std::string& extension, QIcon* icon, bool large) override;
    void StoreIcon(const std::string& extension, const QIcon& icon, bool large) override;
    int IconCacheHits() const { return iconCacheHits_.load(); }
    int IconCacheLookups() const { return iconCacheLookups_.load(); }

    // The file-type cache: ids by upper-case extension, 0 for the others.
    std::int64_t GetFileTypeID(const std::string& extension) override;
    void SetFileType(const std::string& extension, std::int64_t id);
    // The IMAGE_TYPE list and the format classes of the metadata manager.
    bool FindImageTypeByCode(DWORD formatCode, CDBLookupListItemRec* item) override;
    bool FindImageTypeByID(std::int64_t itemId, CDBLookupListItemRec* item) override;
    bool IsExifFormatCode(DWORD formatCode) override;
    bool IsMediaFormatCode(DWORD formatCode) override;
    void AddImageType(std::int64_t itemId, DWORD formatCode, bool exif = false, bool media = false);
    // The metadata reader stores the date given here (if any) as the entry's EXIF date; the
    // writer answers the result given here. Both count their calls.
    int ReadEntryMetadataValues(Image* image, const DirEntryRefCountPtr& entry, int group, int tag) override;
    int WriteEntryMetadataDate(const std::string& path, int group, int tag, const FILETIME& date) override;
    int WriteEntryDatesTaken(const std::string& path, const FILETIME& date) override;
    void SetEmbeddedExifDate(const FILETIME& date);
    // The file types listed with standard field sets; the whole-metadata reader stores what
    // the field reader does, and counts its own calls.
    bool FileTypeHasStandardFieldSet(std::int64_t fileTypeId, int standardSet) override;
    int ReadEntryMetadata(Image* image, const DirEntryRefCountPtr& entry) override;
    void AddStandardFieldSet(std::int64_t fileTypeId, int standardSet);
    int WholeMetadataReads() const { return wholeMetadataReads_.load(); }
    // The metadata manager's field table: fields by group and tag (the pointers stay valid).
    const MetadataField* GetMetadataField(int group, int tag) override;
    // The field made, for a test to give it a name or flags before it is read.
    MetadataField* AddMetadataField(int group, int tag, std::int32_t type, std::int64_t fieldId);
    // A value embedded in the picture files, which the reader stores into the entry with set
    // mode 2; the writer records what it is given.
    void SetEmbeddedValue(int group, int tag, const MetadataValue& value);
    int WriteEntryMetadataValue(const std::string& path, int group, int tag, const MetadataValue& value) override;
    void SetMetadataWriteResult(int result) { metadataWriteResult_.store(result); }
    int MetadataReads() const { return metadataReads_.load(); }
    int MetadataWrites() const { return metadataWrites_.load(); }

    struct ImageType {
        std::int64_t itemId;
        DWORD code;
        bool exif;
        bool media;
    };

    // Removes the slot of the path and releases the cache's handle, as a rename or a removal
    // from the catalogue does; false when the path is not cached.
    bool ForgetEntry(const std::string& path);
    bool IsCached(const std::string& path);
    int CachedEntryCount();
    // The calls of the context's file-operation steps, and the window they report to.
    int Removals() const { return removals_.load(); }
    int Renames() const { return renames_.load(); }
    void RemoveEntryFromCatalogue(const DirEntryRefCountPtr& entry, bool deleteRecords, bool notify) override;
    void RenameEntry(const DirEntryRefCountPtr& entry, const std::string& oldPath, const std::string& newName,
                     const std::string& newPath, ItemIDListHolder* newIdList, bool notify,
                     bool skipCatalogue = false) override;
    IEntryBrowser* GetBrowser() override { return browser_; }
    void SetBrowser(IEntryBrowser* browser) { browser_ = browser; }
    // DropCachedEntry calls that found the entry's slot.
    int Drops() const { return drops_.load(); }
    TestCatalogueAccess& Catalogue() { return catalogue_; }

protected:
    void ForgetCachedEntries(const std::string& path) override;
    void MoveCachedEntries(const std::string& oldPath, const std::string& newPath) override;

private:
    // Under the mutex: by item id when one is given, else by format code.
    const ImageType* FindImageType(std::int64_t itemId, DWORD code);

    DirEntryCache cache_;
    std::atomic<int> drops_{0};
    std::atomic<int> removals_{0};
    std::atomic<int> renames_{0};
    IEntryBrowser* browser_ = nullptr;
    TestCatalogueAccess catalogue_;
    TestCategoryStore categories_;
    std::mutex mutex_; // the sort parameters, thumbnails and icon caches
    EntrySortParameters sortParameters_;
    SIZE thumbnailSize_{100, 75};
    std::map<std::string, SharedDib*> thumbnails_;
    std::map<std::string, int> iconIndexes_;
    std::map<std::pair<std::string, bool>, QIcon> icons_;
    std::atomic<int> iconCacheHits_{0};
    std::atomic<int> iconCacheLookups_{0};
    std::atomic<int> lastThumbnailMode_{-1};
    std::atomic<bool> descriptiveOverlay_{false};
    std::map<std::string, std::int64_t> fileTypes_;
    std::map<std::string, int> browses_;
    std::function<void(const std::string&, const BrowseSwitches&)> browseHook_;
    std::map<std::string, std::shared_ptr<ListingHold>> holds_;
    std::vector<ImageType> imageTypes_;
    FILETIME embeddedExifDate_{};
    std::map<std::pair<int, int>, std::unique_ptr<MetadataField>> fields_;
    std::vector<std::tuple<int, int, MetadataValue>> embeddedValues_;
    bool hasEmbeddedExifDate_ = false;
    std::atomic<int> metadataWriteResult_{0};
    std::atomic<int> metadataReads_{0};
    std::atomic<int> wholeMetadataReads_{0};
    std::set<std::pair<std::int64_t, int>> standardFieldSets_;
    std::atomic<int> metadataWrites_{0};
};

// Archive claims and decoder flags from tables, by extension without its dot (any case).
class TestPlugIns : public FolderModelPlugIns {
public:
    // Pictures open through the manager when one is given.
    explicit TestPlugIns(PlugInManager* manager = nullptr) : FolderModelPlugIns(manager) {}

    bool IsArchiveFile(const std::string& path) override;
    DWORD GetDecoderFormatFlags(const std::string& name) override;
    // Listed in the table (any flags), else by the manager when one is given.
    bool ListsDecoderExtension(const std::string& name) override;
    // The colour given to the extension; none for the others.
    COLORREF GetFormatColour(const std::string& name) override;
    // The replacer's answer (-9, not supported, without one).
    int ReplaceImageAudio(const std::string& path, const char* sound) override;
    void SetFormatColour(const std::string& extension, COLORREF colour) { colours_[Lower(extension)] = colour; }
    void SetAudioReplacer(std::function<int(const std::string& path, const char* sound)> replacer)
    {
        audioReplacer_ = std::move(replacer);
    }

    void ClaimArchive(const std::string& extension) { archives_.insert(Lower(extension)); }
    void AddDecoderFormat(const std::string& extension, DWORD flags) { decoders_[Lower(extension)] = flags; }
    int DecoderQuestions() const { return decoderQuestions_.load(); }

private:
    static std::string Lower(std::string text);

    std::set<std::string> archives_;
    std::map<std::string, DWORD> decoders_;
    std::map<std::string, COLORREF> colours_;
    std::function<int(const std::string& path, const char* sound)> audioReplacer_;
    std::atomic<int> decoderQuestions_{0};
};

// The drives that may hold discs, for folders that stand for disc roots: each an optical (or
// removable) drive with a disc of a serial number, in the order they were inserted. Any
// thread.
class TestDiscVolumes : public DiscVolumes {
public:
    bool GetVolume(const std::string& root, files::VolumeInfo* info) override;
    bool GetTotalBytes(const std::string& root, std::uint64_t* total) override;
    std::vector<std::string> ListDriveRoots() override;
    void Insert(const std::string& root, DWORD serial, bool optical = true, const std::string& label = "");
    void Eject(const std::string& root);

private:
    std::mutex mutex_;
    std::vector<files::VolumeInfo> drives_;
};

// Gives the disc sources the drives for a scope, then the platform's again.
class DiscVolumesScope {
public:
    explicit DiscVolumesScope(DiscVolumes* volumes) { SetDiscVolumes(volumes); }
    ~DiscVolumesScope() { SetDiscVolumes(nullptr); }
    DiscVolumesScope(const DiscVolumesScope&) = delete;
    DiscVolumesScope& operator=(const DiscVolumesScope&) = delete;
};

// Gives the folder model the volumes for a scope, then the platform's again.
class VolumesScope {
public:
    explicit VolumesScope(FolderModelVolumes* volumes) { SetFolderModelVolumes(volumes); }
    ~VolumesScope() { SetFolderModelVolumes(nullptr); }
    VolumesScope(const VolumesScope&) = delete;
    VolumesScope& operator=(const VolumesScope&) = delete;
};

// Starts the folder model with the plug-in answers for a test and ends it afterwards.
class FolderModelScope {
public:
    explicit FolderModelScope(FolderModelPlugIns* plugIns) { InitializeFolderModel(plugIns); }
    ~FolderModelScope() { ShutdownFolderModel(); }
    FolderModelScope(const FolderModelScope&) = delete;
    FolderModelScope& operator=(const FolderModelScope&) = delete;
};

// Hides or shows the known extensions in titles from the next start of the folder model on
// (the user's "HideFileExt").
void SetHideExtensions(bool hide);

} // namespace modeltest
