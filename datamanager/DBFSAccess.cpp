#include "datamanager/DBFSAccess.h"

#include "catalogue/service/CommunicationLayer.h"
#include "core/DBRecords.h"
#include "core/DBStatus.h"
#include "core/Options.h"
#include "model/FolderFactory.h"
#include "model/VirtualFolder.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QMetaObject>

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

std::string FolderPartOf(const std::string& path)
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

void CDBFSAccess::GetArchiveFolderForPath(RefCountPtr<CVirtualFolder>& out, const std::string& path)
{
    out = {};
    const std::string folderPart = FolderPartOf(path);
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

bool CDBFSAccess::AddAsset(const std::string& name, std::int64_t folderId, std::int64_t* assetId)
{
    CDBAssetRec record;
    record.name = name;
    record.folderId = folderId;
    // As an entry names its type: 2 for a name without an extension.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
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

int CDBFSAccess::GetFieldIds(std::vector<std::pair<std::int32_t, std::int64_t>>* fields)
{
    ClientID2DBFSFMap map;
    vClientID2LookupListID lookupLists;
    const int status = Facade().GetFieldSetFieldIDsOrderByClientID(db_.get(), &map, &lookupLists);
    for (const auto& [tag, field] : map)
        fields->emplace_back(tag, field.fieldId);
    return status;
}

} // namespace DataManager
