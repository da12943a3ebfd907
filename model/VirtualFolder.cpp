#include "model/VirtualFolder.h"

#include "core/PathUtils.h"
#include "model/DataManagerContext.h"
#include "model/FileOperation.h"
#include "model/FolderFactory.h"
#include "plugins/host/Image.h"

#include <QIcon>

#include <cstring>

namespace {

void FreeListItem(LPITEMIDLIST list)
{
    FreeItemIDList(list);
}

} // namespace

ItemIDListTable::ItemIDListTable() : Table<ITEMIDLIST>(kDefaultCapacity, &FreeListItem)
{
    SetOwnsItems(true);
}

CVirtualFolder::CVirtualFolder(RefCountPtr<CVirtualFolder> parent, const std::string& path, const std::string& name,
                               int kind)
    : parent_(std::move(parent)), path_(path), name_(name), statusText_("No Error"), kind_(kind)
{
}

CVirtualFolder::~CVirtualFolder() = default;

bool CVirtualFolder::HasSamePath(RefCountPtr<CVirtualFolder> other)
{
    return other && other->GetPath() == GetPath();
}

std::string CVirtualFolder::GetPath()
{
    std::lock_guard<std::mutex> guard(fieldsLock_);
    return path_;
}

std::string CVirtualFolder::GetName()
{
    std::lock_guard<std::mutex> guard(fieldsLock_);
    return name_;
}

std::string CVirtualFolder::GetStatusText()
{
    std::lock_guard<std::mutex> guard(fieldsLock_);
    return statusText_;
}

void CVirtualFolder::GetIDList(ItemIDListHolder& out)
{
    std::lock_guard<std::mutex> guard(fieldsLock_);
    out.Set(CopyItemIDList(idList_.Get()), false);
}

bool CVirtualFolder::HasSameIDList(LPCITEMIDLIST idList)
{
    std::lock_guard<std::mutex> guard(fieldsLock_);
    return idList_.IsValid() && IsSameItemIDList(idList_.Get(), idList);
}

void CVirtualFolder::SetIDList(LPITEMIDLIST idList)
{
    std::lock_guard<std::mutex> guard(fieldsLock_);
    idList_.Set(idList, false);
}

CDBFolderRec CVirtualFolder::GetFolderRecord()
{
    std::lock_guard<std::mutex> guard(fieldsLock_);
    return record_;
}

void CVirtualFolder::SetFolderRecord(const CDBFolderRec& record)
{
    std::lock_guard<std::mutex> guard(fieldsLock_);
    record_ = record;
}

std::string CVirtualFolder::GetDisplayName()
{
    return GetName();
}

void CVirtualFolder::GetPath(std::string& out)
{
    out = GetPath();
}

void CVirtualFolder::SetPath(const std::string& path)
{
    std::lock_guard<std::mutex> guard(fieldsLock_);
    path_ = path;
}

void CVirtualFolder::SetName(const std::string& name)
{
    std::lock_guard<std::mutex> guard(fieldsLock_);
    name_ = name;
}

QIcon CVirtualFolder::GetIcon(int large, int isFolder, LPCITEMIDLIST idList, const std::string& path)
{
    return {};
}

int CVirtualFolder::DoFileOperation(FileOperationRequest* request, CDataManagerContext* context)
{
    return FILEOP_NOT_SUPPORTED;
}

void CVirtualFolder::GetCapabilities(const std::string& path, LPCITEMIDLIST idList, int* canDelete, int* canRename,
                                     int* canMove, int* canCopy, int* isFileSystemItem)
{
    *canDelete = CanDelete(path, idList);
    *canRename = CanRename(path, idList);
    *canMove = CanMove(path, idList);
    *canCopy = CanCopy(path, idList);
    *isFileSystemItem = IsFileSystemItem(path, idList);
}

void CVirtualFolder::GetShortcutTargetFolder(RefCountPtr<CVirtualFolder>& out, LPCITEMIDLIST idList,
                                             CDataManagerContext* context)
{
    out.Release();
}

Image* CVirtualFolder::CreateImageSourceForPath(const std::string& path, int flag)
{
    PlugInManager* manager = GetFolderModelPlugIns().GetManager();
    return manager ? new (std::nothrow) Image(*manager, path.c_str()) : nullptr;
}

int CVirtualFolder::GetDisplayPath(const std::string& path, std::string& out, int, int, int)
{
    if (!path.empty())
        out = path;
    return 1;
}

// ---- Exclusion: a folder is excluded when its own IS_EXCLUDE byte says so, or, while its
// byte is unknown, when its parent is.

int CVirtualFolder::IsExcludedRecursive(CDataManagerContext* context, int cachedOnly)
{
    if (!cachedOnly && excludedCache_.load() == kAnswerUnknown) {
        GetDatabaseIDs(nullptr, nullptr, context, 0);
        BYTE answer = GetFolderRecord().isExclude;
        if (answer == kAnswerUnknown)
            answer = parent_ && parent_->IsExcludedRecursive(context, 0) ? kAnswerYes : kAnswerNo;
        excludedCache_.store(answer);
    }
    return excludedCache_.load() == kAnswerYes;
}

int CVirtualFolder::IsExcluded(CDataManagerContext* context)
{
    BYTE cached = excludedCache_.load();
    if (cached != kAnswerUnknown)
        return cached == kAnswerYes;
    BYTE own = GetFolderRecord().isExclude;
    if (own != kAnswerUnknown) {
        excludedCache_.store(own);
        return own == kAnswerYes;
    }
    return parent_ && parent_->IsExcludedRecursive(context, 0);
}

BYTE CVirtualFolder::GetExcludedCache()
{
    return GetFolderRecord().isExclude;
}

BYTE CVirtualFolder::SetExcludedCache(int excluded)
{
    const BYTE value = excluded ? kAnswerYes : kAnswerNo;
    excludedCache_.store(value);
    std::lock_guard<std::mutex> guard(fieldsLock_);
    record_.isExclude = value;
    return value;
}

int CVirtualFolder::SetExcluded(RefCountPtr<CVirtualFolder> self, CDataManagerContext* context, int excluded)
{
    GetDatabaseIDs(nullptr, nullptr, context, 1);
    CDBFSAccess* catalogue = context ? context->GetDBFSAccess() : nullptr;
    if (!catalogue || !catalogue->SetFolderExclusionState(GetFolderRecord().folderId, excluded != 0))
        return 0;
    SetExcludedCache(excluded);
    context->OnFolderExcludedChanged(self, excluded);
    return 1;
}

// ---- Custom sort order: bit 0 of FOLDR_TYPE.

int CVirtualFolder::SetCustomSortOrder(int on, CDataManagerContext* context)
{
    const std::int64_t folderId = GetFolderRecord().folderId;
    CDBFSAccess* catalogue = context ? context->GetDBFSAccess() : nullptr;
    if (folderId == 0 || !catalogue)
        return 0;
    CDBFolderRec record;
    if (!catalogue->GetFolderInfoByID(folderId, &record))
        return 0;
    record.folderType = on ? (record.folderType | 1) : (record.folderType & ~1);
    if (!catalogue->EditFolder(record))
        return 0;
    SetFolderRecord(record);
    return 1;
}

int CVirtualFolder::HasCustomSortOrder(CDataManagerContext* context)
{
    GetDatabaseIDs(nullptr, nullptr, context, 1);
    return GetFolderRecord().folderType & 1;
}

std::int64_t CVirtualFolder::GetShareDefinitionID()
{
    return GetFolderRecord().shareDefinitionId;
}

void CVirtualFolder::SetShareDefinitionID(std::int64_t id)
{
    std::lock_guard<std::mutex> guard(fieldsLock_);
    record_.shareDefinitionId = id;
}
