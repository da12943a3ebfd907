#pragma once
// DataManager::CDBFSAccess: a data-manager context's gateway to its catalogue. Each operation
// calls the catalogue service's facade on the object's own CLocalDatabase handle and turns
// the facade's status into true (513) or false, unless it says otherwise; a few combine
// calls (the asset-id look-up with its crash report, renames that read and write a record,
// file types made with their field sets, folders inside archives).
//
// Threads: shared by every thread of its context (the user-interface thread, browse and scan
// workers). Its only changing state is the handle's connection mode and the asset-type ids,
// which are set while no other thread uses the object; the facade and the connection manager
// serialise the catalogue itself.

#include "catalogue/service/AsyncJobs.h"
#include "catalogue/service/ServiceConnection.h"
#include "core/Collection.h"
#include "core/DBRecords.h"
#include "datamanager/metadata/FileTypeRegistration.h"
#include "imaging/Dib.h"
#include "model/DataManagerContext.h"
#include "model/DirEntry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDBProtocolInterface;
class CLocalDatabase;
class COptions;
class CDBFileTypeRec;
class CDBCatalogInfoRec;
class QTemporaryDir;

namespace DataManager {

class CDataManagerContext;
class CMetadataManager;
class MetadataPlugIns;

// The criteria of an asset-list query as the browse thread and the category and calendar views
// hold them. The criteria words and the query flags go to the catalogue unchanged.
struct AssetListQuery {
    std::string searchText;
    std::vector<DirEntryRefCountPtr> scopeEntries; // folders: their catalogue folder ids
    std::vector<std::int64_t> categoryIds;
    std::vector<CCalendarDateRange> dateRanges;
    std::int32_t criteriaWords[2] = {};
    std::vector<CDBQueryPhraseRec> phrases;
    std::vector<std::string> strings;
    std::vector<std::int64_t> ids;
    std::int32_t furtherWords[2] = {};
    std::uint16_t queryFlags = 0;
};
struct MetadataFieldEntry;
struct MetadataGroupInfo;

class CDBFSAccess : public ::CDBFSAccess {
public:
    // The handle is made for the catalogue folder and bound to protocols (the process's
    // communication layer when null). The options are deleted with the object when owned.
    CDBFSAccess(::CDataManagerContext* context, const std::string& databaseName, COptions* options, bool optionsOwned,
                CDBProtocolInterface* protocols = nullptr);
    // Lets the catalogue's idle pooled connections go first: a context that ends keeps none.
    ~CDBFSAccess() override;
    CDBFSAccess(const CDBFSAccess&) = delete;
    CDBFSAccess& operator=(const CDBFSAccess&) = delete;

    COptions* GetOptions() const { return options_; }
    bool OwnsOptions() const { return optionsOwned_; }
    CLocalDatabase* GetHandle() const { return db_.get(); }

    // ---- Connections and backup. While an optimized or backup connection is open, every call
    // of this object uses it.
    bool ReleaseIdleConnections();
    bool OpenOptimizedConnection(std::uint32_t flags);
    bool CloseOptimizedConnection();
    bool BeginBackup();
    bool BackupCatalog(const std::string& target, std::int32_t word1, std::int32_t word2);
    bool AddAssetBackupRecord(std::int64_t assetId, const std::string& text);
    bool EndBackup();

    // ---- Folders and folder roots (the model's interface)
    bool SetFolderExclusionState(std::int64_t folderId, bool excluded) override;
    // False at once for id 0.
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
    // The folder of the path's folder part when that part is, or lies inside, a file that an
    // archive plug-in claims ("/x.zip/sub/a.jpg" gives "/x.zip/sub" inside "/x.zip"); empty
    // for a path with no archive above it.
    void GetArchiveFolderForPath(RefCountPtr<CVirtualFolder>& out, const std::string& path);

    bool DeleteFolderRoot(std::int64_t rootId);
    bool GetFolderID(std::int64_t rootId, const std::string& relativePath, std::int64_t* folderId, bool create,
                     bool excluded);
    bool GetFolderPath(std::int64_t folderId, std::string* path);
    // The record is written back even without new attributes.
    bool SetFolderAttributes(std::int64_t folderId, const std::int32_t* attributes);
    bool MoveFolderTree(std::int64_t folderId, std::int64_t rootId, std::int64_t parentId) override;
    bool GetExclusionPaths(std::int64_t folderId, std::vector<std::string>* paths);

    // ---- Offline discs (OfflineDiscs.cpp). A disc that carries a catalogue of its own joins the
    // main one under a folder root of type "Ambryx". Its version comes from "ver.bin" in the
    // disc's catalogue folder (four bytes, little-endian: 0 is version 3, 1 is version 4; a
    // shorter file or another value is refused), else from the catalogue's own answer (0 is
    // refused). Versions 1 to 3 are first converted into a private temporary folder; a failed
    // conversion imports nothing. The root's id follows the import.
    bool ImportDiscCatalogue(const std::string& folder, const std::string& name, const std::string& serialText,
                             std::int64_t* rootId) override;
    // The first "Ambryx" root whose NAME equals oldName (ASCII case aside) takes newName; roots
    // of other types are never touched.
    bool RenameAmbryxRoot(const std::string& oldName, const std::string& newName) override;
    // Converts an older catalogue (version 1 to 3) into a new catalogue in a temporary folder of
    // this run alone, which the caller owns (it goes with its object). False, with no folder,
    // when the catalogue could not be made or the conversion failed.
    bool ConvertCatalog(const std::string& source, int version, CDBCatalogInfoRec* record,
                        std::unique_ptr<QTemporaryDir>* folder);
    // The conversion record of this context's catalogue: the catalogue's ids of the metadata
    // fields, lookup lists and groups that an older catalogue's columns map to.
    void FillConversionRecord(CDBCatalogInfoRec* record);

    // ---- Assets (the model's interface)
    bool GetAssetInfo(CDBAssetRec* const* records, std::int32_t count, std::uint32_t* mask,
                      const std::int64_t* extraFieldIds, std::int32_t extraCount) override;
    // True (found) on success. A file the catalogue lacks is not reported; a crashed catalogue
    // (1513) is told to the user on the user-interface thread, whichever thread asked.
    bool GetAssetID(std::int64_t folderId, const std::string& name, std::int64_t* assetId) override;
    // The new asset carries the file-type id of the name's extension.
    bool AddAsset(const std::string& name, std::int64_t folderId, std::int64_t* assetId,
                  std::int64_t fileTypeId = 0) override;
    int UpdateAsset(CDBAssetRec* record, bool addIfMissing) override;
    bool DeleteAsset(std::int64_t assetId) override;
    // The folder goes even when it still holds assets.
    bool DeleteFolder(std::int64_t folderId) override;
    // False when the record cannot be read.
    bool RenameAsset(std::int64_t assetId, const std::string& name) override;
    bool RenameFolder(std::int64_t folderId, const std::string& name) override;

    bool SetAssetFolder(std::int64_t assetId, std::int64_t folderId) override;
    // On success the id becomes the copy's.
    bool CopyAsset(std::int64_t* assetId, std::int64_t folderId, const std::string& name) override;
    bool GetAssetInfoByIDs(const std::int64_t* assetIds, std::int32_t count, const std::int64_t* fieldIds,
                           std::int32_t fieldCount, std::uint32_t mask, CollectionClass<CDBAssetRec>* records);
    bool GetScanInfo(CDBAssetRec* const* records, std::int32_t count, std::uint32_t mask,
                     const std::int64_t* extraFieldIds, std::int32_t extraCount, int makeThumbnails,
                     int useEmbeddedThumbnails, int readMetadata, std::int32_t width, std::int32_t height);
    // One answer per entry, in table order, by the entries' asset ids (looked up, never added).
    bool AreEntriesInCategories(const CDirRefTable& entries, std::vector<std::int32_t>* results,
                                const std::vector<std::int64_t>& categoryIds, std::int32_t word) override;

    // ---- Asset-list queries
    // The number of assets the query finds; the count stays as it was on failure.
    bool CountAssets(const AssetListQuery& query, std::int32_t* count);
    // The assets of one folder with the columns of the mask 0x200417 plus displayMask, and the
    // values of the field definitions displayFieldIds, into records.
    bool ListFolderAssets(std::int64_t folderId, std::uint32_t displayMask,
                          const std::vector<std::int64_t>& displayFieldIds, CollectionClass<CDBAssetRec>* records);
    // The entries of the assets the query finds in categories (the catalogue's flag 0x400 added),
    // appended to entries; an asset whose folder cannot be made is left out.
    bool GetEntriesInCategories(const AssetListQuery& query, CDirRefTable* entries);
    // The entries of the catalogue's assets of those ids, appended to entries; false, adding
    // nothing, when the catalogue could not read one of them.
    bool GetEntriesOfAssets(const std::int64_t* assetIds, std::int32_t count, CDirRefTable* entries);
    // Starts the query in the background: callback receives the batches on a worker thread with
    // its context. fieldIds (count of them) and fieldMask choose the columns. True when the
    // catalogue service took the request.
    bool StartAssetListQuery(AssetListCallback callback, void* context, const AssetListQuery& query,
                             const std::int64_t* fieldIds, std::int32_t fieldCount, std::uint32_t fieldMask);

    // ---- Categories, shares and sync devices
    bool GetCategoryInfo(std::int64_t categoryId, CDBCategoryRec* category);
    bool EditCategory(CDBCategoryRec* category);
    bool AddShareDefinition(CDBShareDefinitionRec* share);
    bool DeleteShareDefinition(std::int64_t shareId);
    bool GetShareDefinitionFolderID(std::int64_t shareId, std::int64_t* folderId);
    bool GetShareDefinitionCategoryID(std::int64_t shareId, std::int64_t* categoryId);
    bool GetSyncDeviceList(CollectionClass<CDBSyncDeviceRec>* devices);
    bool AddSyncDevice(CDBSyncDeviceRec* device);
    bool EditSyncDevice(CDBSyncDeviceRec* device);
    bool DeleteSyncDevice(std::int64_t deviceId);
    bool GetJoinSyncDeviceAssetList(std::int64_t deviceId, std::int32_t word,
                                    CollectionClass<CDBJoinSyncDeviceAssetRec>* joins);
    bool AddJoinSyncDeviceAsset(CDBJoinSyncDeviceAssetRec* join);
    bool DeleteJoinSyncDeviceAsset(std::int64_t joinId);

    // ---- Stored thumbnails: definition 1 the thumbnail as made, definition 2 its copy reduced to
    // the window's cell, both JPEG at quality 90. *out and *cell receive a reference of their own.
    static constexpr int kThumbnailQuality = 90;
    static constexpr std::int64_t kFullThumbnail = 1;
    static constexpr std::int64_t kCellThumbnail = 2;
    // Bytes of the bitmap by selector: 0 the packed bitmap itself, -1 PNG, any other value JPEG
    // at that quality. False for no bitmap or when it cannot be encoded.
    static bool EncodeThumbnailData(const Dib* bitmap, std::vector<BYTE>* bytes, int selector);
    // The bitmap of stored bytes; every size of a packed bitmap is checked against the bytes
    // (imported catalogues are outside input). Null when the bytes do not decode.
    static SharedDib* DecodeThumbnailData(const BYTE* bytes, std::size_t size, int selector);
    // The bitmap fitted into the cell w x h keeping its aspect ratio (the same bitmap, with a
    // reference of its own, when it fits already); null when it cannot be scaled.
    static SharedDib* ReduceToCell(SharedDib* bitmap, int cellWidth, int cellHeight);

    bool GetThumbnail(std::int64_t assetId, SharedDib** out) override { return GetThumbnail(assetId, out, true); }
    bool GetThumbnail(std::int64_t assetId, SharedDib** out, bool cell);
    bool GetThumbnailForDefinition(std::int64_t folderId, std::int64_t folderAssetId, const std::string& name,
                                   SharedDib** out) override
    {
        return GetThumbnailForDefinition(folderId, name, out, true);
    }
    // For an entry without an asset id: found by the folder id and the file name; nothing for
    // folder id 0 or an empty name.
    bool GetThumbnailForDefinition(std::int64_t folderId, const std::string& name, SharedDib** out, bool cell);
    // Stores both definitions of the bitmap; the reduced one goes to *cell when given.
    bool StoreThumbnail(std::int64_t assetId, SharedDib* bitmap, int value, SharedDib** cell) override
    {
        return StoreThumbnails(assetId, bitmap, cell);
    }
    bool StoreThumbnails(std::int64_t assetId, SharedDib* bitmap, SharedDib** cell);
    // Makes definition 2 again from definition 1 and puts it into the context's thumbnail
    // cache; nothing for an excluded entry or one without asset.
    bool RebuildCellThumbnail(const DirEntryRefCountPtr& entry);
    // True when both definitions are gone or were never there.
    bool DeleteThumbnails(std::int64_t assetId) override;

    // ---- Lookup lists
    bool GetLookupListItemInfo(std::int64_t itemId, CDBLookupListItemRec* item) override;
    // True at once, with nothing appended, for list id 0.
    bool GetLookupListItems(std::int64_t listId, std::vector<CDBLookupListItemRec>* items);

    bool LoadLookupListItems(std::int64_t listId, CollectionClass<CDBLookupListItemRec>* items);
    bool AddLookupListItem(CDBLookupListItemRec* item);
    bool UpdateLookupListItem(CDBLookupListItemRec* item);
    bool DeleteLookupListItem(std::int64_t itemId);

    // ---- File types, field sets and asset types
    // The id of the first file type whose extension list holds the extension as one whole
    // comma-separated name, ASCII case aside; 0 when none does or the list cannot be read.
    std::int64_t FindFileTypeByExtension(const std::string& extension);
    // Adds the file type and joins each field-set definition to it, in order; its id, 0 when
    // the catalogue refused it.
    std::int64_t AddFileTypeWithFieldSets(const std::string& name, const std::string& extensionList,
                                          const std::vector<std::int64_t>& fieldSetIds);
    // The field-set definition ids of a file type; the facade's status.
    int GetFieldSetDefnListForFileType(std::int64_t fileTypeId, std::vector<std::int64_t>* definitionIds);
    // The catalogue record id of each metadata group, by group number; the status.
    int GetMetadataGroupIds(std::vector<std::pair<std::int32_t, std::int64_t>>* groups);
    // The catalogue's field of each metadata tag and the lookup lists of the fields; the status.
    int GetFieldSet(ClientID2DBFSFMap* fields, vClientID2LookupListID* lookupLists);
    // The asset types that the type registration finds or makes; 0 until then.
    enum class AssetKind { Image, Media, Archive, Folder };
    std::int64_t GetAssetTypeID(AssetKind kind) const { return assetTypes_[static_cast<int>(kind)]; }
    void SetAssetTypeID(AssetKind kind, std::int64_t id) { assetTypes_[static_cast<int>(kind)] = id; }

    // ---- Asset and file type registration (metadata/FileTypeRegistration.cpp): keeps the
    // catalogue's file types, their asset types and field sets, and the image-type lookup list
    // in step with the installed decoders and archive managers, and folds the provisional
    // types of unclaimed extensions into the formats that now claim them. No failure stops
    // it; a failed creation leaves id 0. The arrays are the manager's 18 groups and 236 entries.
    void RegisterFileTypes(const MetadataGroupInfo* groups, const MetadataFieldEntry* entries,
                           CMetadataManager* manager);
    // Reads the asset types; the one named "Folder" (any case) becomes the folder asset type.
    bool LoadAssetTypes(std::vector<CDBAssetTypeRec>* types);
    std::int64_t GetFolderAssetTypeID() const { return GetAssetTypeID(AssetKind::Folder); }
    static bool FindAssetType(const std::vector<CDBAssetTypeRec>& types, const std::string& name, std::int64_t* id);
    // The new asset type's id; 0 when the catalogue refused it.
    std::int64_t AddAssetType(const std::string& name, const std::string& description);
    // The file-type list of one registration, loaded on first use and changed in place, with
    // the ids of the provisional types that were taken over or folded in.
    struct RevisionState {
        bool loaded = false;
        std::vector<CDBFileTypeRec> types;
        std::vector<std::int64_t> revised;    // the taken-over type first
        std::vector<std::int64_t> superseded; // folded into the first, to be deleted
    };
    // 1 when a type of the format's name exists, 2 when provisional types of the format's
    // extensions were taken over (the first renamed to the format), 0 otherwise. A type is
    // provisional for the format when its extension list is one of the format's extensions
    // (compared whole, case aside) and its name is that list followed by " Files".
    int ReviseFileType(const std::string& formatName, const std::string& extensionList, RevisionState* state);
    // Attaches to the catalogue's file types 1 and 2 whichever of the field sets they lack.
    void EnsureBaseFieldSets(const std::vector<std::int64_t>& fieldSetIds);
    // Fills the image-type lookup list of the catalogue in another folder from the installed
    // decoders (the media decoder's formats last).
    void FillImageTypeLookupList(std::int64_t listId, const std::string& databaseFolder, MetadataPlugIns* plugIns);

private:
    struct FormatKind;
    void RegisterFormat(const PlugInFormat& format, const FormatKind& kind, RevisionState* state,
                        CollectionClass<CDBUpdateFileAndImageTypeRec>* updates);
    // Takes over the records (folder path and name read) as cached entries of the context.
    void AddEntriesOfRecords(DataManager::CDataManagerContext* context, CollectionClass<CDBAssetRec>& records,
                             CDirRefTable* entries);

    ::CDataManagerContext* context_;
    std::unique_ptr<CLocalDatabase> db_;
    std::string databaseName_;
    std::int64_t assetTypes_[4] = {0, 0, 0, 0};
    COptions* options_;
    bool optionsOwned_;
};

// A handle of the catalogue folder bound to protocols (the process's communication layer when
// null).
std::unique_ptr<CLocalDatabase> MakeCatalogueHandle(const std::string& databaseName, CDBProtocolInterface* protocols);

// Whether the comma-separated extension list names the extension whole, ASCII case aside
// ("JPG,JPEG,JPE" names "jpe", not "PE").
bool ExtensionListHas(const std::string& list, const std::string& extension);

} // namespace DataManager
