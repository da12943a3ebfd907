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

#include "model/DataManagerContext.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDBProtocolInterface;
class CLocalDatabase;
class COptions;
class CDBFileTypeRec;

namespace DataManager {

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

    // ---- Connections
    bool ReleaseIdleConnections();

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

    // ---- Assets (the model's interface)
    bool GetAssetInfo(CDBAssetRec* const* records, std::int32_t count, std::uint32_t* mask,
                      const std::int64_t* extraFieldIds, std::int32_t extraCount) override;
    // True (found) on success. A file the catalogue lacks is not reported; a crashed catalogue
    // (1513) is told to the user on the user-interface thread, whichever thread asked.
    bool GetAssetID(std::int64_t folderId, const std::string& name, std::int64_t* assetId) override;
    // The new asset carries the file-type id of the name's extension.
    bool AddAsset(const std::string& name, std::int64_t folderId, std::int64_t* assetId) override;
    int UpdateAsset(CDBAssetRec* record, bool addIfMissing) override;
    bool DeleteAsset(std::int64_t assetId) override;
    // The folder goes even when it still holds assets.
    bool DeleteFolder(std::int64_t folderId) override;
    // False when the record cannot be read.
    bool RenameAsset(std::int64_t assetId, const std::string& name) override;
    bool RenameFolder(std::int64_t folderId, const std::string& name) override;

    // ---- Stored thumbnails belong to the catalogue's thumbnail store, which this build does
    // not have yet: nothing is stored or found.
    bool GetThumbnail(std::int64_t assetId, SharedDib** out) override { return false; }
    bool GetThumbnailForDefinition(std::int64_t folderId, std::int64_t folderAssetId, const std::string& name,
                                   SharedDib** out) override
    {
        return false;
    }
    bool StoreThumbnail(std::int64_t assetId, SharedDib* bitmap, int value, SharedDib** stored) override
    {
        return false;
    }
    bool DeleteThumbnails(std::int64_t assetId) override { return false; }

    // ---- Lookup lists
    bool GetLookupListItemInfo(std::int64_t itemId, CDBLookupListItemRec* item) override;
    // True at once, with nothing appended, for list id 0.
    bool GetLookupListItems(std::int64_t listId, std::vector<CDBLookupListItemRec>* items);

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
    // The catalogue record id of each metadata group (by group number), and the catalogue field
    // id of each metadata field (by tag); the facade's status.
    int GetMetadataGroupIds(std::vector<std::pair<std::int32_t, std::int64_t>>* groups);
    int GetFieldIds(std::vector<std::pair<std::int32_t, std::int64_t>>* fields);
    // The asset types that the type registration finds or makes; 0 until then.
    enum class AssetKind { Image, Media, Archive, Folder };
    std::int64_t GetAssetTypeID(AssetKind kind) const { return assetTypes_[static_cast<int>(kind)]; }
    void SetAssetTypeID(AssetKind kind, std::int64_t id) { assetTypes_[static_cast<int>(kind)] = id; }

private:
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
