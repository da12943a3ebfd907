#include "model/DataManagerContext.h"

#include "model/Category.h"
#include "model/DirEntry.h"
#include "model/FileOperation.h"
#include "model/FolderFactory.h"
#include "model/ModelResources.h"
#include "model/VirtualFolder.h"
#include "platform/ui/Dialogs.h"

#include <strings.h>

namespace {

// The base's comparator: every entry equals every other, so a stable sort keeps the order.
class KeepOrder : public EntryComparator {
public:
    int Compare(const DirEntryRefCountPtr&, const DirEntryRefCountPtr&) const override { return 0; }
};

} // namespace

std::unique_ptr<EntryComparator> CDataManagerContext::MakeEntryComparator(const EntrySortParameters&)
{
    return std::make_unique<KeepOrder>();
}

CDataManagerContext::CDataManagerContext(const std::string& cataloguePath, const std::string& clientLogPath)
    : cataloguePath_(cataloguePath)
{
    GlobalEntryLock();
}

CDataManagerContext::~CDataManagerContext() = default;

std::unique_ptr<CategoryDatabase> CDataManagerContext::OpenCategoryDatabase(const std::string& path)
{
    return nullptr;
}

CCategoryManager* CDataManagerContext::GetCategoryManager()
{
    std::lock_guard<std::mutex> hold(lock_);
    if (!categoryManager_)
        categoryManager_ = std::make_unique<CCategoryManager>(this, cataloguePath_);
    return categoryManager_.get();
}

DirEntryRefCountPtr CDataManagerContext::GetEntry(const std::string& path, LPCITEMIDLIST idList,
                                                  const RefCountPtr<CVirtualFolder>& folder)
{
    return {};
}

void CDataManagerContext::CreateFolder(RefCountPtr<CVirtualFolder>& out, const std::string& path,
                                       ItemIDListHolder* idList, RefCountPtr<CVirtualFolder> parent, int verifyDisc)
{
    GetFolderForPath(out, path, idList, this, std::move(parent), verifyDisc);
}

void CDataManagerContext::OnFolderExcludedChanged(RefCountPtr<CVirtualFolder> folder, int excluded)
{
    SetExcludedOnCachedSubfolders(std::move(folder), excluded);
}

namespace {

// The catalogue ids of an entry: a container's folder record and its own asset, a file's asset.
// Looked up before anything changes, while the names still match.
struct EntryRecordIds {
    std::int64_t folderId = 0;
    std::int64_t assetId = 0;
    RefCountPtr<CVirtualFolder> ownFolder;
};

EntryRecordIds FindRecordIds(const DirEntryRefCountPtr& entry, CDataManagerContext* context, bool withCatalogue)
{
    EntryRecordIds ids;
    if (entry->IsContainer())
        entry->OpenAsFolder(ids.ownFolder);
    if (!withCatalogue || !context->GetDBFSAccess() || entry->IsExcluded())
        return ids;
    if (ids.ownFolder)
        ids.ownFolder->GetDatabaseIDs(&ids.folderId, &ids.assetId, context, 0);
    else
        ids.assetId = entry->GetAssetID(1);
    return ids;
}

} // namespace

bool CDBFSAccess::GetFolderID(std::int64_t rootId, const std::string& relativePath, bool create,
                              std::int64_t* folderId)
{
    CDBFolderRec record;
    if (!GetFolderInfo(rootId, relativePath, create, false, &record) || record.folderId == 0)
        return false;
    *folderId = record.folderId;
    return true;
}

bool CDBFSAccess::FindAmbryxRoot(const std::string& name, std::int64_t* rootId)
{
    std::vector<std::string> names;
    std::vector<std::int64_t> ids;
    if (!GetFolderRootsOfKind("Ambryx", &names, nullptr, &ids))
        return false;
    for (std::size_t i = 0; i < names.size() && i < ids.size(); ++i)
        if (strcasecmp(names[i].c_str(), name.c_str()) == 0) {
            *rootId = ids[i];
            return true;
        }
    return false;
}

void CDataManagerContext::RemoveEntryFromCatalogue(const DirEntryRefCountPtr& entry, bool deleteRecords, bool notify)
{
    if (!entry)
        return;
    const std::string path = entry->GetPath();
    const EntryRecordIds ids = FindRecordIds(entry, this, deleteRecords);
    if (CDBFSAccess* catalogue = GetDBFSAccess()) {
        if (ids.folderId > 0)
            catalogue->DeleteFolder(ids.folderId);
        if (ids.assetId > 0)
            catalogue->DeleteAsset(ids.assetId);
    }
    if (ids.ownFolder)
        RemoveFolderFromCache(ids.ownFolder);
    ForgetCachedEntries(path);
}

void CDataManagerContext::RenameEntry(const DirEntryRefCountPtr& entry, const std::string& oldPath,
                                      const std::string& newName, const std::string& newPath,
                                      ItemIDListHolder* newIdList, bool notify, bool skipCatalogue)
{
    if (!entry)
        return;
    const EntryRecordIds ids = FindRecordIds(entry, this, !skipCatalogue);
    // An open archive keeps its file open under the old name.
    if (entry->IsArchive() && ids.ownFolder)
        ids.ownFolder->Invalidate();
    entry->Rename(newPath, newIdList);
    MoveCachedEntries(oldPath, newPath);
    if (ids.ownFolder)
        RenameCachedFolders(ids.ownFolder, newPath);
    if (CDBFSAccess* catalogue = GetDBFSAccess()) {
        if (ids.folderId > 0)
            catalogue->RenameFolder(ids.folderId, newName);
        if (ids.assetId > 0)
            catalogue->RenameAsset(ids.assetId, newName);
    }
}

bool CDataManagerContext::RunFileOperation(FileOperationRequest* request, bool showProgress, int* result)
{
    // The move and copy progress window belongs to the browser's dialogs; without it the
    // request runs without progress.
    request->progressCallback = nullptr;
    request->progressContext = nullptr;
    const int code = request->target ? request->target->DoFileOperation(request, this) : FILEOP_FAILED;
    if (code == FILEOP_NO_PATH || code == FILEOP_PATH_TOO_LONG)
        ResourceMessageBox(ModelInstance(), IDS_PATH_OUT_OF_REACH, MB_OK | MB_ICONWARNING, request->owner);
    if (result)
        *result = code;
    return code == FILEOP_DONE;
}

void CDataManagerContext::GetDefaultThumbnailSize(SIZE* size)
{
    // The thumbnail options' defaults: "ThumbWidth" 100 at the aspect 0.75.
    size->cx = 100;
    size->cy = 75;
}

bool CDataManagerContext::LookupIcon(const std::string& extension, QIcon* icon, bool large)
{
    return false;
}

CriticalSection& GlobalEntryLock()
{
    // Handles are released until the very end of the process, after static objects go.
    static CriticalSection* lock = new CriticalSection;
    return *lock;
}

std::string NormalizeRootPath(const std::string& path)
{
    std::string key = path;
    while (key.size() > 1 && key.back() == '/')
        key.pop_back();
    return key;
}
