#include "datamanager/FileTypeCache.h"

#include "datamanager/DataManagerContext.h"

#include <algorithm>

namespace DataManager {

namespace {

std::string UpperAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return text;
}

// The metadata groups whose field sets a new file type carries: file properties and catalogue.
constexpr int kNewTypeGroups[] = {1, 2};

} // namespace

CFileTypeCache::CFileTypeCache(CDataManagerContext* context) : context_(context) {}

std::int64_t CFileTypeCache::GetFileTypeID(const std::string& extension)
{
    const std::string key = UpperAscii(extension);
    {
        std::lock_guard<std::mutex> hold(mapLock_);
        if (auto found = extensions_.find(key); found != extensions_.end())
            return found->second;
    }
    std::lock_guard<std::mutex> asking(catalogueLock_);
    {
        // Another thread may have asked for the same extension while this one waited.
        std::lock_guard<std::mutex> hold(mapLock_);
        if (auto found = extensions_.find(key); found != extensions_.end())
            return found->second;
    }
    const std::int64_t id = AskCatalogue(key);
    std::lock_guard<std::mutex> hold(mapLock_);
    extensions_.emplace(key, id);
    return id;
}

std::int64_t CFileTypeCache::AskCatalogue(const std::string& extension)
{
    CDBFSAccess* catalogue = context_->GetDBFSAccess();
    if (!catalogue)
        return 0;
    if (const std::int64_t id = catalogue->FindFileTypeByExtension(extension))
        return id;
    std::vector<std::int64_t> fieldSets;
    for (int group : kNewTypeGroups)
        fieldSets.push_back(context_->GetGroupDatabaseID(group));
    return catalogue->AddFileTypeWithFieldSets(extension + " Files", extension, fieldSets);
}

std::vector<std::int64_t> CFileTypeCache::GetFieldSets(std::int64_t fileTypeId)
{
    {
        std::lock_guard<std::mutex> hold(mapLock_);
        if (auto found = fieldSets_.find(fileTypeId); found != fieldSets_.end())
            return found->second;
    }
    std::lock_guard<std::mutex> asking(catalogueLock_);
    std::vector<std::int64_t> ids;
    {
        std::lock_guard<std::mutex> hold(mapLock_);
        if (auto found = fieldSets_.find(fileTypeId); found != fieldSets_.end())
            return found->second;
    }
    // A failed read keeps an empty list.
    if (CDBFSAccess* catalogue = context_->GetDBFSAccess())
        catalogue->GetFieldSetDefnListForFileType(fileTypeId, &ids);
    std::lock_guard<std::mutex> hold(mapLock_);
    return fieldSets_.emplace(fileTypeId, std::move(ids)).first->second;
}

bool CFileTypeCache::HasFieldSet(std::int64_t fileTypeId, std::int64_t fieldSetId)
{
    const std::vector<std::int64_t> ids = GetFieldSets(fileTypeId);
    return std::find(ids.begin(), ids.end(), fieldSetId) != ids.end();
}

} // namespace DataManager
