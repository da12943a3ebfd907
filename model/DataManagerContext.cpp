#include "model/DataManagerContext.h"

#include "model/Category.h"
#include "model/DirEntry.h"
#include "model/FolderFactory.h"
#include "model/VirtualFolder.h"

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
