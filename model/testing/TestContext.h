#pragma once
// The least data-manager context for tests: an entry cache keyed by exact path under the
// global entry lock, folders through the factory, and a catalogue access that keeps folder
// records and disc roots in memory and counts its calls; with plug-in answers from tables and
// a scope that starts and ends the folder model. Any thread may use a context; its counters
// are atomic.

#include "model/DataManagerContext.h"
#include "model/DirEntry.h"
#include "model/FolderFactory.h"
#include "model/VirtualFolder.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace modeltest {

class TestCatalogueAccess : public CDBFSAccess {
public:
    bool SetFolderExclusionState(std::int64_t folderId, bool excluded) override;
    bool GetFolderInfoByID(std::int64_t folderId, CDBFolderRec* record) override;
    bool EditFolder(const CDBFolderRec& record) override;
    bool GetFolderRootsOfKind(const std::string& kind, std::vector<std::string>* names,
                              std::vector<std::string>* serials, std::vector<std::int64_t>* ids) override;

    void AddFolder(const CDBFolderRec& record);
    CDBFolderRec GetFolder(std::int64_t folderId);
    void AddFolderRoot(const CDBFolderRootRec& root);
    // Every call made so far.
    int Calls() const { return calls_.load(); }
    // While set, every call fails.
    void SetRefusing(bool refusing) { refusing_.store(refusing); }

private:
    bool Call();

    std::atomic<int> calls_{0};
    std::atomic<bool> refusing_{false};
    std::mutex mutex_;
    std::map<std::int64_t, CDBFolderRec> folders_;
    std::vector<CDBFolderRootRec> roots_;
};

class TestDataManagerContext : public CDataManagerContext {
public:
    TestDataManagerContext();
    // Releases the cache's handles; entries that others hold must be gone first.
    ~TestDataManagerContext() override;

    DirEntryRefCountPtr GetEntry(const std::string& path, LPCITEMIDLIST idList = nullptr,
                                 const RefCountPtr<CVirtualFolder>& folder = {}) override;
    void DropCachedEntry(CDirEntry* entry) override;
    CDBFSAccess* GetDBFSAccess() override { return &catalogue_; }

    // Removes the slot of the path and releases the cache's handle, as a rename or a removal
    // from the catalogue does; false when the path is not cached.
    bool ForgetEntry(const std::string& path);
    bool IsCached(const std::string& path);
    int CachedEntryCount();
    // DropCachedEntry calls that found the entry's slot.
    int Drops() const { return drops_.load(); }
    TestCatalogueAccess& Catalogue() { return catalogue_; }

private:
    std::unordered_map<std::string, DirEntryRefCountPtr> cache_; // under the global entry lock
    std::unordered_map<CDirEntry*, std::string> keys_;
    std::atomic<int> drops_{0};
    TestCatalogueAccess catalogue_;
};

// Archive claims and decoder flags from tables, by extension without its dot (any case).
class TestPlugIns : public FolderModelPlugIns {
public:
    bool IsArchiveFile(const std::string& path) override;
    DWORD GetDecoderFormatFlags(const std::string& name) override;

    void ClaimArchive(const std::string& extension) { archives_.insert(Lower(extension)); }
    void AddDecoderFormat(const std::string& extension, DWORD flags) { decoders_[Lower(extension)] = flags; }
    int DecoderQuestions() const { return decoderQuestions_.load(); }

private:
    static std::string Lower(std::string text);

    std::set<std::string> archives_;
    std::map<std::string, DWORD> decoders_;
    std::atomic<int> decoderQuestions_{0};
};

// Starts the folder model with the plug-in answers for a test and ends it afterwards.
class FolderModelScope {
public:
    explicit FolderModelScope(FolderModelPlugIns* plugIns) { InitializeFolderModel(plugIns); }
    ~FolderModelScope() { ShutdownFolderModel(); }
    FolderModelScope(const FolderModelScope&) = delete;
    FolderModelScope& operator=(const FolderModelScope&) = delete;
};

} // namespace modeltest
