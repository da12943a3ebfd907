#include "model/DirEntryCache.h"

#include "model/DataManagerContext.h"
#include "model/ShellGlobals.h"

#include <utility>

DirEntryRefCountPtr DirEntryCache::Find(const std::string& key)
{
    CriticalSectionScope scope(GlobalEntryLock());
    auto found = entries_.find(key);
    return found == entries_.end() ? DirEntryRefCountPtr() : found->second;
}

DirEntryRefCountPtr DirEntryCache::Add(const std::string& key, DirEntryRefCountPtr made)
{
    CriticalSectionScope scope(GlobalEntryLock());
    auto [slot, added] = entries_.emplace(key, made);
    if (added)
        keys_[made.Get()] = key;
    return slot->second;
}

bool DirEntryCache::Contains(const std::string& path)
{
    CriticalSectionScope scope(GlobalEntryLock());
    return entries_.count(NormalizeRootPath(path)) != 0;
}

int DirEntryCache::Count()
{
    CriticalSectionScope scope(GlobalEntryLock());
    return static_cast<int>(entries_.size());
}

bool DirEntryCache::Drop(CDirEntry* entry)
{
    CriticalSectionScope scope(GlobalEntryLock());
    auto key = keys_.find(entry);
    if (key == keys_.end())
        return false;
    auto slot = entries_.find(key->second);
    keys_.erase(key);
    // The entry dies with this last copy, once the cache no longer lists it.
    DirEntryRefCountPtr last = std::move(slot->second);
    entries_.erase(slot);
    return true;
}

bool DirEntryCache::Forget(const std::string& path)
{
    DirEntryRefCountPtr released; // after the lock
    CriticalSectionScope scope(GlobalEntryLock());
    auto slot = entries_.find(NormalizeRootPath(path));
    if (slot == entries_.end())
        return false;
    keys_.erase(slot->second.Get());
    released = std::move(slot->second);
    entries_.erase(slot);
    return true;
}

void DirEntryCache::ForgetAtOrBelow(const std::string& path)
{
    std::vector<DirEntryRefCountPtr> released; // after the lock
    const std::string folder = NormalizeRootPath(path);
    CriticalSectionScope scope(GlobalEntryLock());
    for (auto slot = entries_.begin(); slot != entries_.end();) {
        if (IsPathAtOrBelow(slot->first, folder)) {
            keys_.erase(slot->second.Get());
            released.push_back(std::move(slot->second));
            slot = entries_.erase(slot);
        } else {
            ++slot;
        }
    }
}

void DirEntryCache::MoveAtOrBelow(const std::string& oldPath, const std::string& newPath)
{
    const std::string from = NormalizeRootPath(oldPath), to = NormalizeRootPath(newPath);
    std::vector<std::pair<std::string, DirEntryRefCountPtr>> moved;
    {
        CriticalSectionScope scope(GlobalEntryLock());
        for (auto slot = entries_.begin(); slot != entries_.end();) {
            if (IsPathAtOrBelow(slot->first, from)) {
                moved.emplace_back(to + slot->first.substr(from.size()), std::move(slot->second));
                keys_.erase(moved.back().second.Get());
                slot = entries_.erase(slot);
            } else {
                ++slot;
            }
        }
    }
    // The renamed entry has its path already; the entries below it follow it. An entry's own
    // lock is never taken under the entry lock.
    for (auto& [key, handle] : moved)
        if (handle->GetPath() != key)
            handle->Rename(key);
    std::vector<DirEntryRefCountPtr> displaced; // an entry made for a new path before; released last
    CriticalSectionScope scope(GlobalEntryLock());
    for (auto& [key, handle] : moved) {
        if (auto old = entries_.find(key); old != entries_.end()) {
            keys_.erase(old->second.Get());
            displaced.push_back(std::move(old->second));
            entries_.erase(old);
        }
        keys_[handle.Get()] = key;
        entries_[key] = std::move(handle);
    }
}

std::vector<std::string> DirEntryCache::KeysAtOrBelow(const std::string& path)
{
    const std::string folder = NormalizeRootPath(path);
    std::vector<std::string> keys;
    CriticalSectionScope scope(GlobalEntryLock());
    for (const auto& slot : entries_)
        if (IsPathAtOrBelow(slot.first, folder))
            keys.push_back(slot.first);
    return keys;
}

std::vector<DirEntryRefCountPtr> DirEntryCache::EntriesAtOrBelow(const std::string& path)
{
    const std::string folder = NormalizeRootPath(path);
    std::vector<DirEntryRefCountPtr> entries;
    CriticalSectionScope scope(GlobalEntryLock());
    for (const auto& slot : entries_)
        if (IsPathAtOrBelow(slot.first, folder))
            entries.push_back(slot.second);
    return entries;
}

void DirEntryCache::Clear()
{
    std::unordered_map<std::string, DirEntryRefCountPtr> released; // after the lock
    CriticalSectionScope scope(GlobalEntryLock());
    released.swap(entries_);
    keys_.clear();
}
