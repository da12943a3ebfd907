#include "datamanager/DBFSAccess.h"

#include "catalogue/service/CommunicationLayer.h"
#include "core/DBRecords.h"
#include "core/DBStatus.h"
#include "core/Options.h"
#include "datamanager/DataManagerContext.h"
#include "model/FolderFactory.h"
#include "model/VirtualFolder.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <map>

namespace DataManager {

namespace {

constexpr int kCatalogueCrashed = 1513;

CDBCommunicationLayer& Facade()
{
    return CDBCommunicationLayer::Instance();
}

bool Succeeded(int status)
{
    return status == kCatalogueCallSuccess;
}

char UpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

bool EqualAsciiNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i]))
            return false;
    return true;
}

// The crash report is a modal box: a scan thread that meets it must not open a window, so the
// box is shown by the user-interface thread's event loop.
void ReportCatalogueCrash(const std::string& name)
{
    const std::string text = "Database crash\nError code: COMErrUnknown\nCall: GetAssetID\nFilename: " + name + "\n";
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    QMetaObject::invokeMethod(
        application, [text] { MessageBox(nullptr, text.c_str(), "Lumvex", MB_OK); }, Qt::QueuedConnection);
}

std::string ParentFolderOfPath(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

std::unique_ptr<CLocalDatabase> MakeCatalogueHandle(const std::string& databaseName, CDBProtocolInterface* protocols)
{
    return protocols ? std::make_unique<CLocalDatabase>(databaseName, protocols)
                     : std::make_unique<CLocalDatabase>(databaseName);
}

bool ExtensionListHas(const std::string& list, const std::string& extension)
{
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        std::string token = list.substr(start, end - start);
        while (!token.empty() && token.front() == ' ')
            token.erase(token.begin());
        while (!token.empty() && token.back() == ' ')
            token.pop_back();
        if (!token.empty() && EqualAsciiNoCase(token, extension))
            return true;
        start = end + 1;
    }
    return false;
}

CDBFSAccess::CDBFSAccess(::CDataManagerContext* context, const std::string& databaseName, COptions* options,
                         bool optionsOwned, CDBProtocolInterface* protocols)
    : context_(context), db_(MakeCatalogueHandle(databaseName, protocols)), databaseName_(databaseName),
      options_(options), optionsOwned_(optionsOwned)
{
}

CDBFSAccess::~CDBFSAccess()
{
    ReleaseIdleConnections();
    db_.reset();
    if (optionsOwned_)
        delete options_;
}

bool CDBFSAccess::ReleaseIdleConnections()
{
    return Succeeded(Facade().ReleaseIdleConnections(db_.get()));
}

bool CDBFSAccess::OpenOptimizedConnection(std::uint32_t flags)
{
    int ticket = 0;
    if (!Succeeded(Facade().OpenOptimizedConnection(db_.get(), flags, &ticket)))
        return false;
    if (ticket != 0)
        db_->SetConnectionMode(ticket);
    return true;
}

bool CDBFSAccess::CloseOptimizedConnection()
{
    if (!Succeeded(Facade().CloseOptimizedConnection(db_.get())))
        return false;
    db_->SetConnectionMode(0);
    return true;
}

bool CDBFSAccess::BeginBackup()
{
    int ticket = 0;
    if (Succeeded(Facade().BackupInit(db_.get(), &ticket)))
        db_->SetConnectionMode(ticket);
    return true;
}

bool CDBFSAccess::BackupCatalog(const std::string& target, std::int32_t word1, std::int32_t word2)
{
    return Succeeded(Facade().BackupCatalog(db_.get(), target.c_str(), 1, word1, word2));
}

bool CDBFSAccess::AddAssetBackupRecord(std::int64_t assetId, const std::string& text)
{
    CDBBackupAssetRec record;
    record.assetId = assetId;
    // The one path of the record is where the asset is to be found in the written catalogue.
    record.sourcePath = text;
    record.targetPath = text;
    return Succeeded(Facade().BackupAddAssetBackupRecs(db_.get(), &record, 1));
}

bool CDBFSAccess::EndBackup()
{
    const int status = Facade().BackupUninit(db_.get(), 1);
    db_->SetConnectionMode(0);
    return Succeeded(status);
}

// ---- Folders and folder roots

bool CDBFSAccess::SetFolderExclusionState(std::int64_t folderId, bool excluded)
{
    return Succeeded(Facade().SetFolderExclusionState(db_.get(), folderId, excluded ? 1 : 0));
}

bool CDBFSAccess::GetFolderInfoByID(std::int64_t folderId, CDBFolderRec* record)
{
    if (folderId == 0)
        return false;
    return Succeeded(Facade().GetFolderInfoById(db_.get(), folderId, record));
}

bool CDBFSAccess::EditFolder(const CDBFolderRec& record)
{
    CDBFolderRec copy = record;
    return Succeeded(Facade().EditFolder(db_.get(), &copy));
}

bool CDBFSAccess::GetFolderInfo(std::int64_t rootId, const std::string& relativePath, bool create, bool excluded,
                                CDBFolderRec* record)
{
    int created = 0;
    return Succeeded(Facade().GetFolderInfoByPath(db_.get(), rootId, relativePath.c_str(), create ? 1 : 0,
                                                  excluded ? 1 : 0, &created, record));
}

bool CDBFSAccess::GetFolderInfoByParent(std::int64_t rootId, std::int64_t parentId, const std::string& name,
                                        bool create, bool excluded, CDBFolderRec* record)
{
    int created = 0;
    return Succeeded(Facade().GetFolderInfoByParent(db_.get(), rootId, parentId, name.c_str(), create ? 1 : 0,
                                                    excluded ? 1 : 0, &created, record));
}

bool CDBFSAccess::GetFolderRootList(std::vector<CDBFolderRootRec>* roots)
{
    ResultArray<CDBFolderRootRec> found;
    if (!Succeeded(Facade().GetFolderRootList(db_.get(), &found)))
        return false;
    roots->insert(roots->end(), found.begin(), found.end());
    return true;
}

bool CDBFSAccess::AddFolderRoot(const std::string& catalogueRootPath, const std::string& rootPath,
                                const std::string& serial, const std::string& type, std::int64_t* rootId)
{
    CDBFolderRootRec root;
    root.catalogueRootPath = catalogueRootPath;
    root.name = rootPath;
    root.systemPath = rootPath;
    root.discId = serial;
    root.rootType = type;
    std::int64_t folderId = 0;
    const int status = Facade().AddFolderRoot(db_.get(), &root, &folderId);
    *rootId = root.folderRootId;
    return Succeeded(status);
}

bool CDBFSAccess::GetFolderRootsOfKind(const std::string& kind, std::vector<std::string>* names,
                                       std::vector<std::string>* serials, std::vector<std::int64_t>* ids)
{
    std::vector<CDBFolderRootRec> roots;
    if (!GetFolderRootList(&roots))
        return false;
    for (const CDBFolderRootRec& root : roots) {
        if (root.rootType != kind)
            continue;
        names->push_back(root.name);
        if (serials)
            serials->push_back(root.discId);
        if (ids)
            ids->push_back(root.folderRootId);
    }
    return true;
}

bool CDBFSAccess::DeleteFolderRoot(std::int64_t rootId)
{
    return Succeeded(Facade().DeleteFolderRoot(db_.get(), rootId));
}

bool CDBFSAccess::GetFolderID(std::int64_t rootId, const std::string& relativePath, std::int64_t* folderId, bool create,
                              bool excluded)
{
    int created = 0;
    return Succeeded(Facade().GetFolderID(db_.get(), rootId, relativePath.c_str(), create ? 1 : 0, excluded ? 1 : 0,
                                          &created, folderId));
}

bool CDBFSAccess::GetFolderPath(std::int64_t folderId, std::string* path)
{
    return Succeeded(Facade().GetFolderPath(db_.get(), folderId, path));
}

bool CDBFSAccess::SetFolderAttributes(std::int64_t folderId, const std::int32_t* attributes)
{
    CDBFolderRec record;
    if (!Succeeded(Facade().GetFolderInfoById(db_.get(), folderId, &record)))
        return false;
    if (attributes)
        record.attributes = *attributes;
    return Succeeded(Facade().EditFolder(db_.get(), &record));
}

bool CDBFSAccess::MoveFolderTree(std::int64_t folderId, std::int64_t rootId, std::int64_t parentId)
{
    return Succeeded(Facade().MoveFolderTree(db_.get(), folderId, rootId, parentId));
}

bool CDBFSAccess::GetExclusionPaths(std::int64_t folderId, std::vector<std::string>* paths)
{
    return Succeeded(Facade().GetExclusionPaths(db_.get(), folderId, paths));
}

void CDBFSAccess::GetArchiveFolderForPath(RefCountPtr<CVirtualFolder>& out, const std::string& path)
{
    out = {};
    const std::string folderPart = ParentFolderOfPath(path);
    if (folderPart.empty())
        return;
    if (GetFolderModelPlugIns().IsArchiveFile(folderPart)) {
        context_->CreateFolder(out, folderPart);
        return;
    }
    RefCountPtr<CVirtualFolder> parent;
    GetArchiveFolderForPath(parent, folderPart);
    if (parent)
        context_->CreateFolder(out, folderPart, nullptr, parent);
}

// ---- Assets

bool CDBFSAccess::GetAssetInfo(CDBAssetRec* const* records, std::int32_t count, std::uint32_t* mask,
                               const std::int64_t* extraFieldIds, std::int32_t extraCount)
{
    AssetRecPointers pointers(records, records + count);
    Int64IdList fieldIds;
    fieldIds.AddRange(extraFieldIds, extraCount);
    return Succeeded(Facade().GetAssetInfoForRecords(db_.get(), &pointers, mask ? *mask : 0, &fieldIds));
}

bool CDBFSAccess::GetAssetID(std::int64_t folderId, const std::string& name, std::int64_t* assetId)
{
    const int status = Facade().GetAssetID(db_.get(), folderId, name.c_str(), assetId);
    if (status == kCatalogueCrashed)
        ReportCatalogueCrash(name);
    return Succeeded(status);
}

bool CDBFSAccess::AddAsset(const std::string& name, std::int64_t folderId, std::int64_t* assetId,
                           std::int64_t fileTypeId)
{
    CDBAssetRec record;
    record.name = name;
    record.folderId = folderId;
    // As an entry names its type: 2 for a name without an extension.
    const std::size_t dot = name.rfind('.');
    if (fileTypeId > 0) {
        record.fileTypeId = fileTypeId;
    } else if (dot == std::string::npos) {
        record.fileTypeId = 2;
    } else {
        std::string extension = name.substr(dot + 1);
        for (char& c : extension)
            c = UpperAscii(c);
        record.fileTypeId = context_->GetFileTypeID(extension);
    }
    const int status = Facade().AddAsset(db_.get(), &record);
    *assetId = record.assetId;
    return Succeeded(status);
}

int CDBFSAccess::UpdateAsset(CDBAssetRec* record, bool addIfMissing)
{
    std::int32_t notFound = 0;
    return Facade().UpdateAssets(db_.get(), record, 1, &notFound, addIfMissing ? 1 : 0);
}

bool CDBFSAccess::DeleteAsset(std::int64_t assetId)
{
    return Succeeded(Facade().DeleteAsset(db_.get(), assetId));
}

bool CDBFSAccess::DeleteFolder(std::int64_t folderId)
{
    return Succeeded(Facade().DeleteFolder(db_.get(), folderId, 1));
}

bool CDBFSAccess::SetAssetFolder(std::int64_t assetId, std::int64_t folderId)
{
    return Succeeded(Facade().SetAssetFolder(db_.get(), assetId, folderId));
}

bool CDBFSAccess::CopyAsset(std::int64_t* assetId, std::int64_t folderId, const std::string& name)
{
    CDBAssetRec copy;
    if (!Succeeded(Facade().CopyAsset(db_.get(), *assetId, folderId, name.c_str(), &copy)))
        return false;
    *assetId = copy.assetId;
    return true;
}

bool CDBFSAccess::GetAssetInfoByIDs(const std::int64_t* assetIds, std::int32_t count, const std::int64_t* fieldIds,
                                    std::int32_t fieldCount, std::uint32_t mask, CollectionClass<CDBAssetRec>* records)
{
    return Succeeded(Facade().GetAssetInfoCollection(db_.get(), assetIds, count, fieldIds, fieldCount, &mask, records));
}

bool CDBFSAccess::GetScanInfo(CDBAssetRec* const* records, std::int32_t count, std::uint32_t mask,
                              const std::int64_t* extraFieldIds, std::int32_t extraCount, int makeThumbnails,
                              int useEmbeddedThumbnails, int readMetadata, std::int32_t width, std::int32_t height)
{
    AssetRecPointers pointers(records, records + count);
    Int64IdList fieldIds;
    fieldIds.AddRange(extraFieldIds, extraCount);
    return Succeeded(Facade().GetScanInfo(db_.get(), &pointers, mask, &fieldIds, makeThumbnails, useEmbeddedThumbnails,
                                          readMetadata, width, height));
}

// ---- Asset-list queries ------------------------------------------------------------------------

namespace {

constexpr std::uint32_t kCountMask = 0x40000017;
constexpr std::uint32_t kFolderListMask = 0x200417;
constexpr std::uint16_t kCategoryEntriesFlag = 0x400;

// The criteria of a query as the catalogue reads them: folder entries become their catalogue
// folder ids (0 for an entry that is no catalogued folder), date ranges date-range records.
AssetListArguments CriteriaOf(const AssetListQuery& query, ::CDataManagerContext* context)
{
    AssetListArguments criteria;
    criteria.searchText = query.searchText;
    for (const DirEntryRefCountPtr& entry : query.scopeEntries) {
        RefCountPtr<CVirtualFolder> folder;
        if (entry)
            entry->OpenAsFolder(folder);
        std::int64_t folderId = 0, assetId = 0;
        if (folder)
            folder->GetDatabaseIDs(&folderId, &assetId, context, 1);
        criteria.scopeFolderIds.push_back(folderId);
    }
    criteria.categoryIds = query.categoryIds;
    for (const CCalendarDateRange& range : query.dateRanges) {
        CDBDateRangeRec& copy = criteria.dateRanges.emplace_back();
        copy.start = DBFileTime(range.start);
        copy.end = DBFileTime(range.end);
    }
    criteria.criteriaWords[0] = query.criteriaWords[0];
    criteria.criteriaWords[1] = query.criteriaWords[1];
    criteria.phrases = query.phrases;
    criteria.strings = query.strings;
    criteria.ids = query.ids;
    criteria.furtherWords[0] = query.furtherWords[0];
    criteria.furtherWords[1] = query.furtherWords[1];
    criteria.queryFlags = query.queryFlags;
    return criteria;
}

} // namespace

bool CDBFSAccess::CountAssets(const AssetListQuery& query, std::int32_t* count)
{
    AssetListArguments arguments = CriteriaOf(query, context_);
    arguments.fieldMask = kCountMask;
    arguments.hasFieldMask = true;
    const AssetListCriteria criteria = arguments.View();
    CollectionClass<CDBAssetRec> records(true);
    if (!Succeeded(Facade().GetAssetList(db_.get(), &criteria, &records)))
        return false;
    if (count)
        *count = records.GetCount();
    return true;
}

bool CDBFSAccess::ListFolderAssets(std::int64_t folderId, std::uint32_t displayMask,
                                   const std::vector<std::int64_t>& displayFieldIds,
                                   CollectionClass<CDBAssetRec>* records)
{
    const std::uint32_t mask = kFolderListMask | displayMask;
    AssetListCriteria criteria;
    criteria.scopeFolderIds = &folderId;
    criteria.scopeFolderCount = 1;
    criteria.furtherIds = displayFieldIds.empty() ? nullptr : displayFieldIds.data();
    criteria.furtherIdCount = static_cast<std::int32_t>(displayFieldIds.size());
    criteria.fieldMask = &mask;
    return Succeeded(Facade().GetAssetList(db_.get(), &criteria, records));
}

bool CDBFSAccess::GetEntriesInCategories(const AssetListQuery& query, CDirRefTable* entries)
{
    auto* context = dynamic_cast<DataManager::CDataManagerContext*>(context_);
    if (!context || !entries)
        return false;
    AssetListArguments arguments = CriteriaOf(query, context_);
    arguments.queryFlags = static_cast<std::uint16_t>(arguments.queryFlags | kCategoryEntriesFlag);
    arguments.fieldMask = kCountMask;
    arguments.hasFieldMask = true;
    const AssetListCriteria criteria = arguments.View();
    CollectionClass<CDBAssetRec> records(false);
    if (!Succeeded(Facade().GetAssetList(db_.get(), &criteria, &records))) {
        records.SetOwning(true);
        return false;
    }
    AddEntriesOfRecords(context, records, entries);
    return true;
}

void CDBFSAccess::AddEntriesOfRecords(DataManager::CDataManagerContext* context, CollectionClass<CDBAssetRec>& records,
                                      CDirRefTable* entries)
{
    std::map<std::string, RefCountPtr<CVirtualFolder>> folders;
    for (std::int32_t i = 0; i < records.GetCount(); ++i) {
        std::unique_ptr<CDBAssetRec> record(records.GetAt(i));
        std::string folderPath = record->folderPath;
        if (folderPath.size() > 1 && folderPath.back() == '/')
            folderPath.pop_back();
        record->path = folderPath == "/" ? "/" + record->name : folderPath + "/" + record->name;
        RefCountPtr<CVirtualFolder>& folder = folders[folderPath];
        if (!folder) {
            RefCountPtr<CVirtualFolder> parent;
            GetArchiveFolderForPath(parent, folderPath);
            context->CreateFolder(folder, folderPath, nullptr, parent);
        }
        if (!folder)
            continue; // the record goes with its owner
        if (DirEntryRefCountPtr entry = context->UpdateCachedEntryPath(std::move(record), nullptr, folder))
            entries->Add(entry);
    }
}

bool CDBFSAccess::GetEntriesOfAssets(const std::int64_t* assetIds, std::int32_t count, CDirRefTable* entries)
{
    auto* context = dynamic_cast<DataManager::CDataManagerContext*>(context_);
    if (!context || !entries || count < 0 || (count > 0 && !assetIds))
        return false;
    CollectionClass<CDBAssetRec> records(false);
    if (GetAssetInfoByIDs(assetIds, count, nullptr, 0, kCountMask, &records)) {
        AddEntriesOfRecords(context, records, entries);
        return true;
    }
    records.SetOwning(true);
    records.RemoveAll();
    // The catalogue answers for the whole list or not at all; one record deleted since the ids
    // were taken must not cost the others, so they are read one by one.
    bool any = false;
    for (std::int32_t i = 0; i < count && count > 1; ++i) {
        CollectionClass<CDBAssetRec> one(false);
        if (!GetAssetInfoByIDs(assetIds + i, 1, nullptr, 0, kCountMask, &one)) {
            one.SetOwning(true);
            continue;
        }
        AddEntriesOfRecords(context, one, entries);
        any = true;
    }
    return any;
}

bool CDBFSAccess::StartAssetListQuery(AssetListCallback callback, void* context, const AssetListQuery& query,
                                      const std::int64_t* fieldIds, std::int32_t fieldCount, std::uint32_t fieldMask)
{
    AssetListArguments arguments = CriteriaOf(query, context_);
    if (fieldIds && fieldCount > 0)
        arguments.furtherIds.assign(fieldIds, fieldIds + fieldCount);
    arguments.fieldMask = fieldMask;
    arguments.hasFieldMask = true;
    const AssetListCriteria criteria = arguments.View();
    // An accepted request owns the handle from here on, and copies the criteria before the send
    // returns; a refused one leaves it with us.
    auto db = std::make_unique<CLocalDatabase>(databaseName_, db_->GetProtocols());
    if (!Succeeded(Facade().AsyncGetAssetListRequest(db.get(), callback, context, &criteria)))
        return false;
    db.release();
    return true;
}

bool CDBFSAccess::AreEntriesInCategories(const CDirRefTable& entries, std::vector<std::int32_t>* results,
                                         const std::vector<std::int64_t>& categoryIds, std::int32_t word)
{
    Int64IdList assetIds, categories;
    for (std::int32_t i = 0; i < entries.GetCount(); ++i)
        assetIds.Add(entries[i]->GetAssetID(1));
    categories.AddRange(categoryIds.data(), static_cast<std::int32_t>(categoryIds.size()));
    return Succeeded(Facade().AreAssetsInCategories(db_.get(), &assetIds, results, &categories, word));
}

bool CDBFSAccess::RenameAsset(std::int64_t assetId, const std::string& name)
{
    ResultArray<CDBAssetRec> found;
    if (!Succeeded(Facade().GetAssetListByFolder(db_.get(), &assetId, 1, nullptr, 0, &found, 0)) || found.IsEmpty())
        return false;
    CDBAssetRec& record = found[0];
    record.name = name;
    record.modifiedMask = ASSET_FIELD_NAME;
    return Succeeded(Facade().EditAsset(db_.get(), &record));
}

bool CDBFSAccess::RenameFolder(std::int64_t folderId, const std::string& name)
{
    CDBFolderRec record;
    if (!GetFolderInfoByID(folderId, &record))
        return false;
    record.name = name;
    return EditFolder(record);
}

// ---- Lookup lists

bool CDBFSAccess::GetLookupListItemInfo(std::int64_t itemId, CDBLookupListItemRec* item)
{
    return Succeeded(Facade().GetLookupListItemInfo(db_.get(), itemId, item));
}

bool CDBFSAccess::GetLookupListItems(std::int64_t listId, std::vector<CDBLookupListItemRec>* items)
{
    if (listId == 0)
        return true;
    ResultArray<CDBLookupListItemRec> found;
    if (!Succeeded(Facade().GetLookupListItemArray(db_.get(), listId, &found)))
        return false;
    items->insert(items->end(), found.begin(), found.end());
    return true;
}

bool CDBFSAccess::LoadLookupListItems(std::int64_t listId, CollectionClass<CDBLookupListItemRec>* items)
{
    return Succeeded(Facade().GetLookupListItemCollection(db_.get(), listId, items));
}

bool CDBFSAccess::AddLookupListItem(CDBLookupListItemRec* item)
{
    return Succeeded(Facade().AddLookupListItem(db_.get(), item));
}

bool CDBFSAccess::UpdateLookupListItem(CDBLookupListItemRec* item)
{
    return Succeeded(Facade().EditLookupListItem(db_.get(), item));
}

bool CDBFSAccess::DeleteLookupListItem(std::int64_t itemId)
{
    return Succeeded(Facade().DeleteLookupListItem(db_.get(), itemId));
}

// ---- Categories, shares and sync devices

bool CDBFSAccess::GetCategoryInfo(std::int64_t categoryId, CDBCategoryRec* category)
{
    return Succeeded(Facade().GetCategoryInfo(db_.get(), categoryId, category));
}

bool CDBFSAccess::EditCategory(CDBCategoryRec* category)
{
    return Succeeded(Facade().EditCategory(db_.get(), category));
}

bool CDBFSAccess::AddShareDefinition(CDBShareDefinitionRec* share)
{
    return Succeeded(Facade().AddShareDefinition(db_.get(), share));
}

bool CDBFSAccess::DeleteShareDefinition(std::int64_t shareId)
{
    return Succeeded(Facade().DeleteShareDefinition(db_.get(), shareId));
}

bool CDBFSAccess::GetShareDefinitionFolderID(std::int64_t shareId, std::int64_t* folderId)
{
    return Succeeded(Facade().GetShareDefinitionFolderID(db_.get(), shareId, folderId));
}

bool CDBFSAccess::GetShareDefinitionCategoryID(std::int64_t shareId, std::int64_t* categoryId)
{
    return Succeeded(Facade().GetShareDefinitionCategoryID(db_.get(), shareId, categoryId));
}

bool CDBFSAccess::GetSyncDeviceList(CollectionClass<CDBSyncDeviceRec>* devices)
{
    return Succeeded(Facade().GetSyncDeviceList(db_.get(), devices));
}

bool CDBFSAccess::AddSyncDevice(CDBSyncDeviceRec* device)
{
    return Succeeded(Facade().AddSyncDevice(db_.get(), device));
}

bool CDBFSAccess::EditSyncDevice(CDBSyncDeviceRec* device)
{
    return Succeeded(Facade().EditSyncDevice(db_.get(), device));
}

bool CDBFSAccess::DeleteSyncDevice(std::int64_t deviceId)
{
    return Succeeded(Facade().DeleteSyncDevice(db_.get(), deviceId));
}

bool CDBFSAccess::GetJoinSyncDeviceAssetList(std::int64_t deviceId, std::int32_t word,
                                             CollectionClass<CDBJoinSyncDeviceAssetRec>* joins)
{
    return Succeeded(Facade().GetJoinSyncDeviceAssetListBySyncDevice(db_.get(), deviceId, word, joins));
}

bool CDBFSAccess::AddJoinSyncDeviceAsset(CDBJoinSyncDeviceAssetRec* join)
{
    return Succeeded(Facade().AddJoinSyncDeviceAsset(db_.get(), join));
}

bool CDBFSAccess::DeleteJoinSyncDeviceAsset(std::int64_t joinId)
{
    return Succeeded(Facade().DeleteJoinSyncDeviceAsset(db_.get(), joinId));
}

// ---- File types, field sets and asset types

std::int64_t CDBFSAccess::FindFileTypeByExtension(const std::string& extension)
{
    ResultArray<CDBFileTypeRec> types;
    const std::string filter = "*" + extension + "*";
    if (!Succeeded(Facade().GetFileTypeList(db_.get(), filter.c_str(), &types)))
        return 0;
    for (const CDBFileTypeRec& type : types)
        if (ExtensionListHas(type.extensionList, extension))
            return type.fileTypeId;
    return 0;
}

std::int64_t CDBFSAccess::AddFileTypeWithFieldSets(const std::string& name, const std::string& extensionList,
                                                   const std::vector<std::int64_t>& fieldSetIds)
{
    CDBFileTypeRec type;
    type.name = name;
    type.extensionList = extensionList;
    if (!Succeeded(Facade().AddFileType(db_.get(), &type)))
        return 0;
    for (std::int64_t definitionId : fieldSetIds) {
        std::int64_t joinId = 0;
        Facade().AddFieldSetDefnToFileType(db_.get(), definitionId, type.fileTypeId, &joinId);
    }
    return type.fileTypeId;
}

int CDBFSAccess::GetFieldSetDefnListForFileType(std::int64_t fileTypeId, std::vector<std::int64_t>* definitionIds)
{
    ResultArray<std::int64_t> found;
    const int status = Facade().GetFieldSetDefnListForFileType(db_.get(), fileTypeId, &found);
    definitionIds->insert(definitionIds->end(), found.begin(), found.end());
    return status;
}

int CDBFSAccess::GetMetadataGroupIds(std::vector<std::pair<std::int32_t, std::int64_t>>* groups)
{
    // The definitions' list carries each group's number with its id; the facade's ordered id
    // list does not say which group an id belongs to.
    ResultArray<CDBFieldSetDefnRec> definitions;
    const int status = db_->GetProtocols()->GetFieldSetDefnList(db_.get(), &definitions);
    for (const CDBFieldSetDefnRec& definition : definitions)
        groups->emplace_back(definition.clientId, definition.definitionId);
    return status;
}

int CDBFSAccess::GetFieldSet(ClientID2DBFSFMap* fields, vClientID2LookupListID* lookupLists)
{
    return Facade().GetFieldSetFieldIDsOrderByClientID(db_.get(), fields, lookupLists);
}

} // namespace DataManager
