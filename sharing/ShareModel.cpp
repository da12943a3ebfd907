#include "sharing/ShareModel.h"

#include "catalogue/service/CommunicationLayer.h"
#include "datamanager/DBFSAccess.h"
#include "datamanager/DataManagerContext.h"
#include "model/FolderIdentity.h"
#include "model/VirtualFolder.h"

#include <vector>

namespace {

enum : std::int32_t { kFolderShare = 1, kCategoryShare = 2 };

// The path without trailing '/' (the catalogue gives folder paths with one); "/" stays.
std::string WithoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The last name of a location whose levels are separated by the separator, one trailing
// separator aside; the whole text when it has no separator.
std::string LastName(std::string location, char separator)
{
    if (!location.empty() && location.back() == separator)
        location.pop_back();
    const std::size_t at = location.rfind(separator);
    return at == std::string::npos ? location : location.substr(at + 1);
}

// A category's text separates its levels with backslashes, as the catalogue keeps them; a
// folder path with '/'.
char SeparatorOf(const CDBShareDefinitionRec& record)
{
    return record.shareType == kCategoryShare ? '\\' : '/';
}

void InitShare(CDBShareDefinitionRec& record, std::int32_t shareType, const std::string& name)
{
    record.shareType = shareType;
    record.name = name;
    record.pageTitle = name;
    record.password.clear();
    record.enableFreshDownload = 1;
    record.isRecursive = 1;
}

} // namespace

ShareModel::ShareModel(DataManager::CDataManagerContext* context)
    : context_(context), access_(context ? context->GetDBFSAccess() : nullptr)
{
}

std::int64_t ShareModel::FindRootID(const std::string& path)
{
    CataloguePlace place;
    std::vector<CDBFolderRootRec> roots;
    if (!access_ || !DescribeCataloguePlace(WithoutTrailingSlash(path), &place) || !place.catalogued ||
        !access_->GetFolderRootList(&roots))
        return 0;
    for (const CDBFolderRootRec& root : roots)
        if (root.systemPath == place.rootPath)
            return root.folderRootId;
    return 0;
}

bool ShareModel::LookUpFolder(const std::string& path, bool addMissing, CDBFolderRec* folder)
{
    // A folder below no catalogued root cannot be looked up: adding its records under root 0
    // would make folders that belong to no root.
    const std::int64_t rootId = FindRootID(path);
    CataloguePlace place;
    if (rootId == 0 || !DescribeCataloguePlace(WithoutTrailingSlash(path), &place))
        return false;
    return access_->GetFolderInfo(rootId, place.relativePath, addMissing, false, folder);
}

void ShareModel::CacheShareId(const std::string& path, std::int64_t shareId)
{
    RefCountPtr<CVirtualFolder> folder;
    context_->CreateFolder(folder, WithoutTrailingSlash(path));
    if (folder)
        folder->SetShareDefinitionID(shareId);
}

bool ShareModel::IsFolderShared(const std::string& path)
{
    CDBFolderRec folder;
    return LookUpFolder(path, false, &folder) && folder.shareDefinitionId != 0;
}

bool ShareModel::GetFolderShare(const std::string& path, std::int64_t* folderId, std::int64_t* shareId)
{
    CDBFolderRec folder;
    if (!LookUpFolder(path, true, &folder) || folder.shareDefinitionId == 0)
        return false;
    *shareId = folder.shareDefinitionId;
    *folderId = folder.folderId;
    return true;
}

bool ShareModel::AddDefinition(CDBShareDefinitionRec& record, std::int32_t shareType)
{
    // Only an id that this add gave may be deleted after a failure: an id the record brought
    // along may be another share's.
    record.shareType = shareType;
    record.shareDefinitionId = 0;
    if (access_->AddShareDefinition(&record))
        return true;
    if (record.shareDefinitionId != 0)
        access_->DeleteShareDefinition(record.shareDefinitionId);
    return false;
}

bool ShareModel::AddFolderShare(CDBShareDefinitionRec& record, const std::string& path)
{
    CDBFolderRec folder;
    if (!LookUpFolder(path, true, &folder) || folder.shareDefinitionId != 0)
        return false;
    if (!AddDefinition(record, kFolderShare))
        return false;
    folder.shareDefinitionId = record.shareDefinitionId;
    if (!access_->EditFolder(folder)) {
        // A definition that no folder points to would be published by nobody and shown by
        // nothing: it goes again.
        access_->DeleteShareDefinition(record.shareDefinitionId);
        return false;
    }
    CacheShareId(path, record.shareDefinitionId);
    return true;
}

bool ShareModel::IsCategoryShared(std::int64_t categoryId)
{
    CDBCategoryRec category;
    return access_ && access_->GetCategoryInfo(categoryId, &category) && category.shareDefinitionId != 0;
}

bool ShareModel::GetCategoryShareID(std::int64_t categoryId, std::int64_t* shareId)
{
    CDBCategoryRec category;
    if (!access_ || !access_->GetCategoryInfo(categoryId, &category) || category.shareDefinitionId == 0)
        return false;
    *shareId = category.shareDefinitionId;
    return true;
}

bool ShareModel::AddCategoryShare(CDBShareDefinitionRec& record, std::int64_t categoryId)
{
    CDBCategoryRec category;
    if (!access_ || !access_->GetCategoryInfo(categoryId, &category) || !AddDefinition(record, kCategoryShare))
        return false;
    category.shareDefinitionId = record.shareDefinitionId;
    if (!access_->EditCategory(&category)) {
        access_->DeleteShareDefinition(record.shareDefinitionId);
        return false;
    }
    return true;
}

bool ShareModel::RemoveFolderShare(std::int64_t shareId, std::int64_t folderId)
{
    std::string path;
    if (!access_->GetFolderPath(folderId, &path))
        return false;
    CDBFolderRec folder;
    if (!LookUpFolder(path, false, &folder))
        return access_->DeleteShareDefinition(shareId);
    folder.shareDefinitionId = 0;
    if (!access_->EditFolder(folder))
        return false;
    CacheShareId(path, 0);
    return access_->DeleteShareDefinition(shareId);
}

bool ShareModel::RemoveCategoryShare(std::int64_t shareId, std::int64_t categoryId)
{
    CDBCategoryRec category;
    if (access_->GetCategoryInfo(categoryId, &category)) {
        category.shareDefinitionId = 0;
        if (!access_->EditCategory(&category))
            return false;
    }
    return access_->DeleteShareDefinition(shareId);
}

bool ShareModel::RemoveShare(std::int64_t shareId)
{
    std::int64_t itemId = 0;
    if (!access_)
        return false;
    if (access_->GetShareDefinitionFolderID(shareId, &itemId))
        return RemoveFolderShare(shareId, itemId);
    if (access_->GetShareDefinitionCategoryID(shareId, &itemId))
        return RemoveCategoryShare(shareId, itemId);
    return false;
}

bool ShareModel::GetShareList(CollectionClass<CDBShareDefinitionRec>* shares)
{
    return access_ && CDBCommunicationLayer::Instance().GetShareDefinitionList(access_->GetHandle(), shares) ==
                          kCatalogueCallSuccess;
}

bool ShareModel::UpdateShare(CDBShareDefinitionRec& record)
{
    return access_ && CDBCommunicationLayer::Instance().EditShareDefinition(access_->GetHandle(), &record) ==
                          kCatalogueCallSuccess;
}

bool ShareModel::GetSharedFolderID(std::int64_t shareId, std::int64_t* folderId)
{
    return access_ && access_->GetShareDefinitionFolderID(shareId, folderId);
}

bool ShareModel::GetSharedCategoryID(std::int64_t shareId, std::int64_t* categoryId)
{
    return access_ && access_->GetShareDefinitionCategoryID(shareId, categoryId);
}

std::string ShareModel::GetFolderShareLocation(const CDBShareDefinitionRec& record)
{
    std::int64_t folderId = 0;
    std::string path;
    if (!GetSharedFolderID(record.shareDefinitionId, &folderId) || !access_->GetFolderPath(folderId, &path))
        return {};
    return path;
}

std::string ShareModel::GetCategoryShareLocation(const CDBShareDefinitionRec& record)
{
    std::int64_t categoryId = 0;
    CDBCategoryRec category;
    if (!GetSharedCategoryID(record.shareDefinitionId, &categoryId) || !access_->GetCategoryInfo(categoryId, &category))
        return {};
    return category.name;
}

void InitFolderShare(CDBShareDefinitionRec& record, const std::string& path)
{
    // The root folder of a mount point has no name of its own.
    const std::string folder = WithoutTrailingSlash(path);
    files::VolumeInfo volume;
    const bool mountRoot =
        GetFolderModelVolumes().GetVolumeInfo(folder, &volume) == ERROR_SUCCESS && volume.root == folder;
    InitShare(record, kFolderShare, mountRoot ? std::string() : LastName(folder, '/'));
}

void InitCategoryShare(CDBShareDefinitionRec& record, const std::string& name)
{
    InitShare(record, kCategoryShare, name);
}

void FillShareNameDefaults(CDBShareDefinitionRec& record, const std::string& location)
{
    if (location.empty())
        return;
    const std::string name = LastName(location, SeparatorOf(record));
    if (record.name.empty())
        record.name = name;
    if (record.pageTitle.empty())
        record.pageTitle = name;
}

void StripShareNameDefaults(CDBShareDefinitionRec& record, const std::string& location)
{
    if (location.empty())
        return;
    const std::string name = LastName(location, SeparatorOf(record));
    if (record.name == name)
        record.name.clear();
    if (record.pageTitle == name)
        record.pageTitle.clear();
}
