#pragma once
// What the data manager's tests share: a catalogue protocol object that answers the requests
// the data manager makes from tables and counts them, and a window that records what the
// context tells it.

#include "catalogue/service/CommunicationLayer.h"
#include "core/DBNotificationHandlers.h"
#include "core/Options.h"
#include "datamanager/testing/InMemoryFolders.h"
#include "model/DirEntry.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace dmtest {

class RecordingProtocols : public CDBProtocolInterface {
public:
    int Calls(const std::string& name)
    {
        std::lock_guard<std::mutex> hold(lock_);
        auto found = calls_.find(name);
        return found == calls_.end() ? 0 : found->second;
    }
    int AllCalls()
    {
        std::lock_guard<std::mutex> hold(lock_);
        int total = 0;
        for (const auto& [name, count] : calls_)
            total += count;
        return total;
    }

    // Answers of the tables.
    std::atomic<int> assetIdStatus{513};
    std::vector<CDBFileTypeRec> fileTypes;
    std::map<std::int32_t, std::int64_t> groups; // group number to definition id
    std::map<std::int32_t, std::int64_t> fields; // metadata tag to field id
    std::int64_t nextFileTypeId = 500;
    std::vector<std::string> addedTypeNames, addedTypeExtensions;
    std::vector<std::pair<std::int64_t, std::int64_t>> joins; // definition, file type
    std::atomic<int> lastTicket{-1};
    std::atomic<int> editedAttributes{-1};
    // The last date question.
    std::int64_t lastHiddenFieldId = -1;
    std::vector<std::int64_t> lastAssetTypes;

    int ReleaseIdleConnections(CLocalDatabase*) override { return Count("ReleaseIdleConnections"); }
    int GetAssetID(CLocalDatabase*, std::int64_t, const char*, std::int64_t* assetId) override
    {
        Count("GetAssetID");
        if (assetIdStatus == 513)
            *assetId = 77;
        return assetIdStatus;
    }
    int GetFolderInfoById(CLocalDatabase* db, std::int64_t folderId, CDBFolderRec* folder) override
    {
        folder->folderId = folderId;
        folder->attributes = 3;
        lastTicket = db->GetTicket();
        return Count("GetFolderInfoById");
    }
    int EditFolder(CLocalDatabase*, CDBFolderRec* folder) override
    {
        editedAttributes = folder->attributes;
        return Count("EditFolder");
    }
    int OpenOptimizedConnection(CLocalDatabase*, std::uint32_t, int* ticket) override
    {
        *ticket = 7;
        return Count("OpenOptimizedConnection");
    }
    int CloseOptimizedConnection(CLocalDatabase*) override { return Count("CloseOptimizedConnection"); }
    int GetLookupListItemArray(CLocalDatabase*, std::int64_t, ResultArray<CDBLookupListItemRec>*) override
    {
        return Count("GetLookupListItemArray");
    }
    int GetFileTypeList(CLocalDatabase*, const char* filter, ResultArray<CDBFileTypeRec>* types) override
    {
        Count("GetFileTypeList");
        std::lock_guard<std::mutex> hold(lock_);
        types->Allocate(static_cast<std::int32_t>(fileTypes.size()));
        for (std::size_t i = 0; i < fileTypes.size(); ++i) {
            (*types)[static_cast<std::int32_t>(i)].fileTypeId = fileTypes[i].fileTypeId;
            (*types)[static_cast<std::int32_t>(i)].extensionList = fileTypes[i].extensionList;
        }
        return 513;
    }
    int AddFileType(CLocalDatabase*, CDBFileTypeRec* type) override
    {
        Count("AddFileType");
        std::lock_guard<std::mutex> hold(lock_);
        type->fileTypeId = nextFileTypeId++;
        addedTypeNames.push_back(type->name);
        addedTypeExtensions.push_back(type->extensionList);
        return 513;
    }
    int AddFieldSetDefnToFileType(CLocalDatabase*, std::int64_t definitionId, std::int64_t fileTypeId,
                                  std::int64_t* joinId) override
    {
        Count("AddFieldSetDefnToFileType");
        std::lock_guard<std::mutex> hold(lock_);
        joins.emplace_back(definitionId, fileTypeId);
        return 513;
    }
    int GetFieldSetDefnList(CLocalDatabase*, ResultArray<CDBFieldSetDefnRec>* definitions) override
    {
        Count("GetFieldSetDefnList");
        std::lock_guard<std::mutex> hold(lock_);
        definitions->Allocate(static_cast<std::int32_t>(groups.size()));
        std::int32_t i = 0;
        for (const auto& [group, id] : groups) {
            (*definitions)[i].clientId = group;
            (*definitions)[i++].definitionId = id;
        }
        return 513;
    }
    int GetFieldSetFieldIDsOrderByClientID(CLocalDatabase*, ClientID2DBFSFMap* map, vClientID2LookupListID*) override
    {
        Count("GetFieldSetFieldIDsOrderByClientID");
        std::lock_guard<std::mutex> hold(lock_);
        for (const auto& [tag, id] : fields)
            (*map)[tag].fieldId = id;
        return 513;
    }
    // The asset-list query: what the last one asked, and the records it answers (copies).
    struct AssetListAsked {
        std::vector<std::int64_t> scope, categories, ids, furtherIds;
        std::int32_t dateRanges = 0, phrases = 0, strings = 0;
        std::uint16_t flags = 0;
        std::uint32_t mask = 0;
        bool hadMask = false;
    } asked;
    std::vector<CDBAssetRec> assetListAnswer;
    std::atomic<int> assetListStatus{513};
    int GetAssetList(CLocalDatabase*, const AssetListCriteria* criteria, CollectionClass<CDBAssetRec>* records) override
    {
        Count("GetAssetList");
        std::lock_guard<std::mutex> hold(lock_);
        auto copy = [](const std::int64_t* ids, std::int32_t count) {
            return ids ? std::vector<std::int64_t>(ids, ids + count) : std::vector<std::int64_t>{};
        };
        asked.scope = copy(criteria->scopeFolderIds, criteria->scopeFolderCount);
        asked.categories = copy(criteria->categoryIds, criteria->categoryCount);
        asked.ids = copy(criteria->ids, criteria->idCount);
        asked.furtherIds = copy(criteria->furtherIds, criteria->furtherIdCount);
        asked.dateRanges = criteria->dateRangeCount;
        asked.phrases = criteria->phraseCount;
        asked.strings = criteria->stringCount;
        asked.flags = criteria->queryFlags;
        asked.hadMask = criteria->fieldMask != nullptr;
        asked.mask = criteria->fieldMask ? *criteria->fieldMask : 0;
        if (assetListStatus != 513)
            return assetListStatus;
        for (const CDBAssetRec& record : assetListAnswer)
            records->Add(record.assetId, new CDBAssetRec(record));
        return 513;
    }
    // The background asset list: keeps the request's copy of the criteria and ends at once.
    std::shared_ptr<AssetListArguments> askedInBackground;
    int GetAssetListAsync(CLocalDatabase*, AssetListCallback callback, void* context,
                          std::shared_ptr<AssetListArguments> criteria) override
    {
        Count("GetAssetListAsync");
        {
            std::lock_guard<std::mutex> hold(lock_);
            askedInBackground = criteria;
        }
        AsyncStatusRecord record{513, 0, 0, 100};
        if (callback)
            callback(context, &record, nullptr, 1);
        return 0;
    }
    int GetDateCount(CLocalDatabase*, std::int64_t, std::int64_t hiddenFieldId, int, FILETIME, FILETIME, std::int32_t,
                     const std::int64_t* assetTypeIds, std::int32_t typeCount, ResultArray<CDBDateCountRec>* counts,
                     std::int32_t, std::int32_t) override
    {
        Count("GetDateCount");
        std::lock_guard<std::mutex> hold(lock_);
        lastHiddenFieldId = hiddenFieldId;
        lastAssetTypes.assign(assetTypeIds, assetTypeIds + typeCount);
        counts->Allocate(1);
        return 513;
    }

private:
    int Count(const std::string& name)
    {
        std::lock_guard<std::mutex> hold(lock_);
        ++calls_[name];
        return 513;
    }

    std::mutex lock_;
    std::map<std::string, int> calls_;
};

// A browser window as far as the context sees it.
class RecordingWindow : public IBrowser {
public:
    RecordingWindow() : options_(kOptionsKeyPath) {}
    HWND GetFrameWndFromIBrowser() override { return nullptr; }
    COptions* GetOptions() override { return &options_; }
    void BrowseEntryList(const std::vector<std::string>& paths) override { browsed.push_back(paths); }
    void NotifyEntriesModified(const CDirRefTable& entries) override
    {
        std::vector<std::string> paths;
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            paths.push_back(entries[i]->GetPath());
        modified.push_back(paths);
    }
    void SetNotificationHandlers(CDBNotificationHandlers* handlers) override
    {
        ++handlerCalls;
        this->handlers = handlers;
    }

    std::vector<std::vector<std::string>> browsed;
    std::vector<std::vector<std::string>> modified;
    CDBNotificationHandlers* handlers = nullptr;
    int handlerCalls = 0;

private:
    COptions options_;
};

} // namespace dmtest

namespace dmtest {

// The catalogue's business layer in memory, as far as browsing and scanning use it: the
// folders and assets of InMemoryFolders, and thumbnails kept by definition and asset.
class MemoryCatalogue : public InMemoryFolders<RecordingProtocols> {
public:
    struct Thumbnail {
        std::int64_t thumbId = 0;
        std::int32_t width = 0, height = 0, quality = 0;
        std::vector<BYTE> data;
    };

    bool GetStoredThumbnail(std::int64_t definition, std::int64_t assetId, Thumbnail* out)
    {
        std::lock_guard<std::mutex> hold(memoryLock_);
        auto found = thumbnails_.find({definition, assetId});
        if (found == thumbnails_.end())
            return false;
        *out = found->second;
        return true;
    }
    void PutStoredThumbnail(std::int64_t definition, std::int64_t assetId, const Thumbnail& thumbnail)
    {
        std::lock_guard<std::mutex> hold(memoryLock_);
        thumbnails_[{definition, assetId}] = thumbnail;
    }

    int GetThumbnailInfoByAsset(CLocalDatabase*, std::int64_t definition, std::int64_t assetId,
                                CDBThumbRec* thumbnail) override
    {
        std::lock_guard<std::mutex> hold(memoryLock_);
        ++thumbnailReads;
        auto found = thumbnails_.find({definition, assetId});
        if (found == thumbnails_.end())
            return 1014;
        thumbnail->thumbId = found->second.thumbId;
        thumbnail->assetId = assetId;
        thumbnail->thumbDefinitionId = definition;
        thumbnail->width = found->second.width;
        thumbnail->height = found->second.height;
        thumbnail->quality = found->second.quality;
        thumbnail->SetData(found->second.data.data(), static_cast<std::int32_t>(found->second.data.size()));
        return 513;
    }
    int GetThumbnailInfoByName(CLocalDatabase* db, std::int64_t definition, std::int64_t folderId, const char* name,
                               CDBThumbRec* thumbnail) override
    {
        const std::int64_t assetId = AssetOf(folderId, name ? name : "");
        return assetId ? GetThumbnailInfoByAsset(db, definition, assetId, thumbnail) : 1014;
    }
    int SetThumbnailInfo(CLocalDatabase*, CDBThumbRec* thumbnail) override
    {
        std::lock_guard<std::mutex> hold(memoryLock_);
        Thumbnail& stored = thumbnails_[{thumbnail->thumbDefinitionId, thumbnail->assetId}];
        if (stored.thumbId == 0)
            stored.thumbId = nextThumb_++;
        stored.width = thumbnail->width;
        stored.height = thumbnail->height;
        stored.quality = thumbnail->quality;
        stored.data.assign(thumbnail->GetData(), thumbnail->GetData() + thumbnail->GetLength());
        return 513;
    }
    int DeleteThumbnail(CLocalDatabase*, std::int64_t definition, std::int64_t thumbId) override
    {
        std::lock_guard<std::mutex> hold(memoryLock_);
        for (auto it = thumbnails_.begin(); it != thumbnails_.end(); ++it)
            if (it->first.first == definition && it->second.thumbId == thumbId) {
                thumbnails_.erase(it);
                return 513;
            }
        return 1014;
    }

    std::atomic<int> thumbnailReads{0};

    // Records by asset id, as a read of ids with their folder paths answers them; an id that
    // is not here is not found, and the read fails.
    void NameAsset(std::int64_t assetId, const std::string& path)
    {
        std::lock_guard<std::mutex> hold(memoryLock_);
        assetPaths_[assetId] = path;
    }
    int GetAssetInfoCollection(CLocalDatabase*, const std::int64_t* assetIds, std::int32_t count, const std::int64_t*,
                               std::int32_t, const std::uint32_t*, CollectionClass<CDBAssetRec>* records) override
    {
        std::lock_guard<std::mutex> hold(memoryLock_);
        for (std::int32_t i = 0; i < count; ++i) {
            auto found = assetPaths_.find(assetIds[i]);
            if (found == assetPaths_.end())
                return 1014;
            auto* record = new CDBAssetRec;
            record->assetId = assetIds[i];
            const std::size_t slash = found->second.rfind('/');
            record->folderPath = found->second.substr(0, slash + 1);
            record->name = found->second.substr(slash + 1);
            records->Add(record->assetId, record);
        }
        return 513;
    }

private:
    std::mutex memoryLock_;
    std::map<std::int64_t, std::string> assetPaths_;
    std::map<std::pair<std::int64_t, std::int64_t>, Thumbnail> thumbnails_;
    std::int64_t nextThumb_ = 1;
};

} // namespace dmtest
