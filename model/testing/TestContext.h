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

#include <QIcon>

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
    // Fills SORT_ORDER from the orders set by name; counts one request however many records.
    bool GetAssetInfo(CDBAssetRec* const* records, std::int32_t count, std::uint32_t* mask) override;

    void AddFolder(const CDBFolderRec& record);
    CDBFolderRec GetFolder(std::int64_t folderId);
    void AddFolderRoot(const CDBFolderRootRec& root);
    void SetSortOrder(const std::string& name, std::int32_t order);
    // Every call made so far; the records of the last asset-information request.
    int Calls() const { return calls_.load(); }
    int LastRequestRecords() const { return lastRequestRecords_.load(); }
    // While set, every call fails.
    void SetRefusing(bool refusing) { refusing_.store(refusing); }

private:
    bool Call();

    std::atomic<int> calls_{0};
    std::atomic<int> lastRequestRecords_{-1};
    std::atomic<bool> refusing_{false};
    std::map<std::string, std::int32_t> sortOrders_;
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
    // Lists through the factory's folder into this context's entries, in the folder's order.
    int BrowseFolder(const std::string& path, LPCITEMIDLIST idList, CDirRefTable& entries,
                     const BrowseSwitches& switches) override;
    // Sorts by name (direction 0 ascending) and keeps the parameters it was given.
    void SetEntrySortParameters(const EntrySortParameters& parameters) override;
    int CompareEntries(const DirEntryRefCountPtr& a, const DirEntryRefCountPtr& b) override;
    EntrySortParameters LastSortParameters();
    void GetThumbnailSize(SIZE* size) override { *size = thumbnailSize_; }
    void SetThumbnailSize(SIZE size) { thumbnailSize_ = size; }
    // Thumbnails from memory by path; the context keeps a reference to each.
    bool LookupThumbnail(const DirEntryRefCountPtr& entry, SharedDib** out, int value, int mode) override;
    void SetThumbnail(const std::string& path, SharedDib* thumbnail);
    // Per-extension icon caches that count their look-ups and hits.
    bool LookupIconIndex(const std::string& extension, int* index) override;
    void StoreIconIndex(const std::string& extension, int index) override;
    bool LookupIcon(const std::string& extension, QIcon* icon, bool large) override;
    void StoreIcon(const std::string& extension, const QIcon& icon, bool large) override;
    int IconCacheHits() const { return iconCacheHits_.load(); }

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
    std::mutex mutex_; // the sort parameters, thumbnails and icon caches
    EntrySortParameters sortParameters_;
    SIZE thumbnailSize_{100, 75};
    std::map<std::string, SharedDib*> thumbnails_;
    std::map<std::string, int> iconIndexes_;
    std::map<std::pair<std::string, bool>, QIcon> icons_;
    std::atomic<int> iconCacheHits_{0};
};

// Archive claims and decoder flags from tables, by extension without its dot (any case).
class TestPlugIns : public FolderModelPlugIns {
public:
    // Pictures open through the manager when one is given.
    explicit TestPlugIns(PlugInManager* manager = nullptr) : FolderModelPlugIns(manager) {}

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
