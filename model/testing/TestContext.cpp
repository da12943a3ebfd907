#include "model/testing/TestContext.h"

#include "model/SharedDib.h"
#include "plugins/host/PlugInManager.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace modeltest {

// ---- Catalogue

bool TestCatalogueAccess::Call()
{
    calls_.fetch_add(1);
    return !refusing_.load();
}

bool TestCatalogueAccess::SetFolderExclusionState(std::int64_t folderId, bool excluded)
{
    if (!Call())
        return false;
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = folders_.find(folderId);
    if (found == folders_.end())
        return false;
    found->second.isExclude = excluded ? 1 : 255;
    return true;
}

bool TestCatalogueAccess::GetFolderInfoByID(std::int64_t folderId, CDBFolderRec* record)
{
    if (!Call() || folderId == 0)
        return false;
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = folders_.find(folderId);
    if (found == folders_.end())
        return false;
    *record = found->second;
    return true;
}

bool TestCatalogueAccess::EditFolder(const CDBFolderRec& record)
{
    if (!Call())
        return false;
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = folders_.find(record.folderId);
    if (found == folders_.end())
        return false;
    found->second = record;
    return true;
}

bool TestCatalogueAccess::GetFolderRootsOfKind(const std::string& kind, std::vector<std::string>* names,
                                               std::vector<std::string>* serials, std::vector<std::int64_t>* ids)
{
    if (!Call())
        return false;
    std::lock_guard<std::mutex> guard(mutex_);
    for (const CDBFolderRootRec& root : roots_) {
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

bool TestCatalogueAccess::GetAssetInfo(CDBAssetRec* const* records, std::int32_t count, std::uint32_t* mask)
{
    lastRequestRecords_.store(count);
    if (!Call())
        return false;
    std::lock_guard<std::mutex> guard(mutex_);
    for (std::int32_t i = 0; i < count; ++i) {
        auto found = sortOrders_.find(records[i]->name);
        if (!(*mask & ASSET_FIELD_SORT_ORDER) || found == sortOrders_.end())
            continue;
        records[i]->sortOrder = found->second;
        records[i]->loadedMask |= ASSET_FIELD_SORT_ORDER;
    }
    return true;
}

void TestCatalogueAccess::SetSortOrder(const std::string& name, std::int32_t order)
{
    std::lock_guard<std::mutex> guard(mutex_);
    sortOrders_[name] = order;
}

void TestCatalogueAccess::AddFolder(const CDBFolderRec& record)
{
    std::lock_guard<std::mutex> guard(mutex_);
    folders_[record.folderId] = record;
}

CDBFolderRec TestCatalogueAccess::GetFolder(std::int64_t folderId)
{
    std::lock_guard<std::mutex> guard(mutex_);
    return folders_[folderId];
}

void TestCatalogueAccess::AddFolderRoot(const CDBFolderRootRec& root)
{
    std::lock_guard<std::mutex> guard(mutex_);
    roots_.push_back(root);
}

// ---- Context

TestDataManagerContext::TestDataManagerContext() : CDataManagerContext("", "") {}

TestDataManagerContext::~TestDataManagerContext()
{
    std::unordered_map<std::string, DirEntryRefCountPtr> cache;
    {
        CriticalSectionScope scope(GlobalEntryLock());
        cache.swap(cache_);
        keys_.clear();
    }
    for (auto& [path, thumbnail] : thumbnails_)
        thumbnail->Release();
}

int TestDataManagerContext::BrowseFolder(const std::string& path, LPCITEMIDLIST idList, CDirRefTable& entries,
                                         const BrowseSwitches& switches)
{
    ItemIDListHolder list(idList);
    RefCountPtr<CVirtualFolder> folder;
    CreateFolder(folder, path, &list);
    AssetRecordTable items;
    ItemIDListTable lists;
    if (!folder || !folder->EnumerateChildren(items, lists, this, 0))
        return -1;
    for (std::int32_t i = 0; i < items.GetCount(); ++i)
        entries.Add(GetEntry(items[i]->path, lists[i], folder));
    return 0;
}

void TestDataManagerContext::SetEntrySortParameters(const EntrySortParameters& parameters)
{
    std::lock_guard<std::mutex> guard(mutex_);
    sortParameters_ = parameters;
}

int TestDataManagerContext::CompareEntries(const DirEntryRefCountPtr& a, const DirEntryRefCountPtr& b)
{
    const int order = a->GetName().compare(b->GetName());
    return LastSortParameters().direction == 0 ? order : -order;
}

EntrySortParameters TestDataManagerContext::LastSortParameters()
{
    std::lock_guard<std::mutex> guard(mutex_);
    return sortParameters_;
}

bool TestDataManagerContext::LookupThumbnail(const DirEntryRefCountPtr& entry, SharedDib** out, int value, int mode)
{
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = thumbnails_.find(entry->GetPath());
    if (found == thumbnails_.end())
        return false;
    found->second->AddRef();
    *out = found->second;
    return true;
}

void TestDataManagerContext::SetThumbnail(const std::string& path, SharedDib* thumbnail)
{
    std::lock_guard<std::mutex> guard(mutex_);
    SharedDib*& slot = thumbnails_[path];
    if (slot)
        slot->Release();
    slot = thumbnail;
}

bool TestDataManagerContext::LookupIconIndex(const std::string& extension, int* index)
{
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = iconIndexes_.find(extension);
    if (found == iconIndexes_.end())
        return false;
    iconCacheHits_.fetch_add(1);
    *index = found->second;
    return true;
}

void TestDataManagerContext::StoreIconIndex(const std::string& extension, int index)
{
    std::lock_guard<std::mutex> guard(mutex_);
    iconIndexes_[extension] = index;
}

bool TestDataManagerContext::LookupIcon(const std::string& extension, QIcon* icon, bool large)
{
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = icons_.find({extension, large});
    if (found == icons_.end())
        return false;
    iconCacheHits_.fetch_add(1);
    *icon = found->second;
    return true;
}

void TestDataManagerContext::StoreIcon(const std::string& extension, const QIcon& icon, bool large)
{
    std::lock_guard<std::mutex> guard(mutex_);
    icons_[{extension, large}] = icon;
}

DirEntryRefCountPtr TestDataManagerContext::GetEntry(const std::string& path, LPCITEMIDLIST idList,
                                                     const RefCountPtr<CVirtualFolder>& folder)
{
    if (path.size() >= PATH_MAX)
        return {};
    const std::string key = NormalizeRootPath(path);
    {
        CriticalSectionScope scope(GlobalEntryLock());
        auto found = cache_.find(key);
        if (found != cache_.end())
            return found->second;
    }
    // Made outside the global entry lock: the entry finds its folder through the factory,
    // whose lock comes first. Another thread may cache the path meanwhile; its entry wins.
    ItemIDListHolder list(idList);
    DirEntryRefCountPtr made =
        DirEntryRefCountPtr::DirEntryRefCountPtrFromRaw(new CDirEntry(key, this, folder, &list, nullptr));
    CriticalSectionScope scope(GlobalEntryLock());
    auto [slot, added] = cache_.emplace(key, made);
    if (added)
        keys_[made.Get()] = key;
    return slot->second;
}

void TestDataManagerContext::DropCachedEntry(CDirEntry* entry)
{
    CriticalSectionScope scope(GlobalEntryLock());
    auto key = keys_.find(entry);
    if (key == keys_.end())
        return;
    auto slot = cache_.find(key->second);
    keys_.erase(key);
    // The entry dies with the last copy, once the cache no longer lists it.
    DirEntryRefCountPtr last = slot->second;
    cache_.erase(slot);
    drops_.fetch_add(1);
}

bool TestDataManagerContext::ForgetEntry(const std::string& path)
{
    DirEntryRefCountPtr slotHandle;
    CriticalSectionScope scope(GlobalEntryLock());
    auto slot = cache_.find(NormalizeRootPath(path));
    if (slot == cache_.end())
        return false;
    keys_.erase(slot->second.Get());
    slotHandle = slot->second;
    cache_.erase(slot);
    return true;
}

bool TestDataManagerContext::IsCached(const std::string& path)
{
    CriticalSectionScope scope(GlobalEntryLock());
    return cache_.count(NormalizeRootPath(path)) != 0;
}

int TestDataManagerContext::CachedEntryCount()
{
    CriticalSectionScope scope(GlobalEntryLock());
    return static_cast<int>(cache_.size());
}

// ---- Plug-ins

std::string TestPlugIns::Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

bool TestPlugIns::IsArchiveFile(const std::string& path)
{
    return archives_.count(Lower(PlugInManager::GetFileExtension(path.c_str()))) != 0;
}

DWORD TestPlugIns::GetDecoderFormatFlags(const std::string& name)
{
    decoderQuestions_.fetch_add(1);
    auto found = decoders_.find(Lower(PlugInManager::GetFileExtension(name.c_str())));
    return found == decoders_.end() ? 0 : found->second;
}

} // namespace modeltest
