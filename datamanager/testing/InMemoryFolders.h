#pragma once
// The catalogue's folders and assets held in memory on top of any protocol object, as far as
// browsing, registering and scanning files use them: folder roots and folders get ids, assets are
// kept by folder and name, scan questions answer the state given for a name (2 changed, 3 new,
// 6 thumbnail only, 7 full decode; 3 for a file the catalogue lacks, 1 current once written), and
// every written record is kept. A template, so that a test's recording protocol object can take
// the same folders and assets as the in-memory catalogue.
//
// Threads: any; one lock guards the folders and assets.

#include "catalogue/service/CommunicationLayer.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace dmtest {

template <class Protocols> class InMemoryFolders : public Protocols {
public:
    // The state the next scan questions answer for a file name (by its last path part).
    void SetScanState(const std::string& name, BYTE state)
    {
        std::lock_guard<std::mutex> hold(foldersLock_);
        scanStates_[name] = state;
    }
    std::vector<std::string> ScanQuestions()
    {
        std::lock_guard<std::mutex> hold(foldersLock_);
        return scanQuestions_;
    }
    // The names of the written records, in the order they were written.
    std::vector<std::string> Written()
    {
        std::lock_guard<std::mutex> hold(foldersLock_);
        std::vector<std::string> names;
        for (const CDBAssetRec& record : written_)
            names.push_back(record.name);
        return names;
    }
    std::vector<CDBAssetRec> WrittenRecords()
    {
        std::lock_guard<std::mutex> hold(foldersLock_);
        return written_;
    }
    std::int64_t AssetOf(std::int64_t folderId, const std::string& name)
    {
        std::lock_guard<std::mutex> hold(foldersLock_);
        auto found = assets_.find({folderId, name});
        return found == assets_.end() ? 0 : found->second;
    }
    std::int64_t AddKnownAsset(std::int64_t folderId, const std::string& name)
    {
        std::lock_guard<std::mutex> hold(foldersLock_);
        return AssetIdLocked(folderId, name);
    }

    int GetFolderRootList(CLocalDatabase*, ResultArray<CDBFolderRootRec>* roots) override
    {
        std::lock_guard<std::mutex> hold(foldersLock_);
        roots->Allocate(static_cast<std::int32_t>(roots_.size()));
        for (std::size_t i = 0; i < roots_.size(); ++i)
            (*roots)[static_cast<std::int32_t>(i)] = roots_[i];
        return kAnswered;
    }
    int AddFolderRoot(CLocalDatabase*, CDBFolderRootRec* root, std::int64_t* folderId) override
    {
        std::lock_guard<std::mutex> hold(foldersLock_);
        root->folderRootId = static_cast<std::int64_t>(roots_.size()) + 1;
        roots_.push_back(*root);
        *folderId = FolderIdLocked(root->folderRootId, "\\");
        return kAnswered;
    }
    int GetFolderInfoByPath(CLocalDatabase*, std::int64_t rootId, const char* path, int, int, int* created,
                            CDBFolderRec* folder) override
    {
        std::lock_guard<std::mutex> hold(foldersLock_);
        folder->folderId = FolderIdLocked(rootId, path ? path : "");
        folder->folderRootId = rootId;
        if (created)
            *created = 0;
        return kAnswered;
    }
    int GetFolderInfoByParent(CLocalDatabase*, std::int64_t rootId, std::int64_t parentId, const char* name, int, int,
                              int* created, CDBFolderRec* folder) override
    {
        std::lock_guard<std::mutex> hold(foldersLock_);
        folder->folderId = FolderIdLocked(rootId, std::to_string(parentId) + "/" + (name ? name : ""));
        folder->folderRootId = rootId;
        folder->parentId = parentId;
        if (created)
            *created = 0;
        return kAnswered;
    }
    int GetAssetID(CLocalDatabase*, std::int64_t folderId, const char* name, std::int64_t* assetId) override
    {
        std::lock_guard<std::mutex> hold(foldersLock_);
        auto found = assets_.find({folderId, name ? name : ""});
        if (found == assets_.end())
            return kNoSuchAsset;
        *assetId = found->second;
        return kAnswered;
    }
    int GetScanInfo(CLocalDatabase*, AssetRecPointers* records, std::uint32_t, Int64IdList*, int, int, int,
                    std::int32_t, std::int32_t) override
    {
        std::lock_guard<std::mutex> hold(foldersLock_);
        for (CDBAssetRec* record : *records) {
            scanQuestions_.push_back(record->name);
            auto asset = assets_.find({record->folderId, record->name});
            auto state = scanStates_.find(record->name);
            if (state != scanStates_.end())
                record->lookupStatus = state->second;
            else
                record->lookupStatus = asset == assets_.end() ? 3 : 1;
            if (asset != assets_.end())
                record->assetId = asset->second;
        }
        return kAnswered;
    }
    int UpdateAssets(CLocalDatabase*, CDBAssetRec* records, std::int32_t count, std::int32_t* notFound, int) override
    {
        std::lock_guard<std::mutex> hold(foldersLock_);
        for (std::int32_t i = 0; i < count; ++i) {
            CDBAssetRec& record = records[i];
            record.assetId = AssetIdLocked(record.folderId, record.name);
            record.lookupStatus = 1;
            written_.push_back(record);
            scanStates_.erase(record.name);
        }
        if (notFound)
            *notFound = 0;
        return kAnswered;
    }

private:
    static constexpr int kAnswered = 513;
    static constexpr int kNoSuchAsset = 1014;
    using Key = std::pair<std::int64_t, std::string>;

    std::int64_t FolderIdLocked(std::int64_t rootId, const std::string& path)
    {
        std::int64_t& id = folders_[{rootId, path}];
        if (id == 0)
            id = nextFolder_++;
        return id;
    }
    std::int64_t AssetIdLocked(std::int64_t folderId, const std::string& name)
    {
        std::int64_t& id = assets_[{folderId, name}];
        if (id == 0)
            id = nextAsset_++;
        return id;
    }

    std::mutex foldersLock_;
    std::vector<CDBFolderRootRec> roots_;
    std::map<Key, std::int64_t> folders_;
    std::map<Key, std::int64_t> assets_;
    std::map<std::string, BYTE> scanStates_;
    std::vector<std::string> scanQuestions_;
    std::vector<CDBAssetRec> written_;
    std::int64_t nextFolder_ = 100;
    std::int64_t nextAsset_ = 1000;
};

} // namespace dmtest
