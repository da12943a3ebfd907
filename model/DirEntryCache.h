#pragma once
// The entries a data-manager context has made, by path (in NormalizeRootPath's key form), so
// that every caller of one path shares one entry. Every call takes the global entry lock;
// handles the cache lets go of are released after it, as an entry that dies takes its own lock.

#include "model/DirEntry.h"

#include <string>
#include <unordered_map>
#include <vector>

class DirEntryCache {
public:
    DirEntryCache() = default;
    ~DirEntryCache() { Clear(); }
    DirEntryCache(const DirEntryCache&) = delete;
    DirEntryCache& operator=(const DirEntryCache&) = delete;

    // The entry cached under a key, or none.
    DirEntryRefCountPtr Find(const std::string& key);
    // Entries are made outside the entry lock, so another thread may cache the key meanwhile:
    // the entry cached first is the one every caller gets.
    DirEntryRefCountPtr Add(const std::string& key, DirEntryRefCountPtr made);
    bool Contains(const std::string& path);
    int Count();
    // Called as the entry's last outside handle goes: it dies with the cache's copy. False when
    // the cache did not hold it.
    bool Drop(CDirEntry* entry);
    bool Forget(const std::string& path);
    // The entries at or below a path are dropped, or moved below another one (each renamed
    // to its new path, displacing what was cached there).
    void ForgetAtOrBelow(const std::string& path);
    void MoveAtOrBelow(const std::string& oldPath, const std::string& newPath);
    std::vector<std::string> KeysAtOrBelow(const std::string& path);
    std::vector<DirEntryRefCountPtr> EntriesAtOrBelow(const std::string& path);
    void Clear();

private:
    std::unordered_map<std::string, DirEntryRefCountPtr> entries_; // under the global entry lock
    std::unordered_map<CDirEntry*, std::string> keys_;
};
