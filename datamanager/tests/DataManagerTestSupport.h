#pragma once
// What the data manager's tests share: a catalogue protocol object that answers the requests
// the data manager makes from tables and counts them, and a window that records what the
// context tells it.

#include "catalogue/service/CommunicationLayer.h"
#include "core/DBNotificationHandlers.h"
#include "core/Options.h"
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
