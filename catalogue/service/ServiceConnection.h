#pragma once
// What the catalogue service needs of one catalogue connection of the business layer, and no
// more: connecting to a catalogue folder, creating and deleting a catalogue there, the
// optimization (batched writing) switch, and one interface object per area whose calls the
// requests run (the calls are listed in BusinessCalls.h). The business layer's connection
// implements ServiceConnection; the tests run the service on a scripted one
// (catalogue/service/testing). The connection manager makes every connection through one
// ConnectionFactory.
//
// Threads: a connection is used by one thread at a time (the connection manager hands it to
// one request at a time); it may be made on one thread and used and destroyed on others.

#include "catalogue/service/BusinessCalls.h"
#include "catalogue/tables/TableRecords.h"
#include "core/Collection.h"
#include "core/DBRecords.h"
#include "platform/base/Types.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/tables/ProgressQueue.h"

// Receives the results of an asynchronous asset-list query in batches: the business layer posts
// each batch (a result object that the receiver takes over) with status 0, and ends with a
// message of status 513 (complete, possibly with the last batch) or its failure code. A post
// answers 0 when the receiver has stopped listening; the batch then stays the poster's.
class AssetListBatchSink {
public:
    explicit AssetListBatchSink(ProgressQueue& queue) : queue_(queue) {}
    int PostBatch(ProgressPayload* batch, int status, int progress) { return queue_.Post(batch, status, progress); }
    // The queue itself, for a business layer that posts its batches there directly.
    ProgressQueue& GetQueue() { return queue_; }

private:
    ProgressQueue& queue_;
};

// Asset records looked up in place (by id, or by folder id and name when the id is 0).
using AssetRecPointers = std::vector<CDBAssetRec*>;
// Asset rows with the extra columns of a browse, in the order the query gives them.
using AssetBasicInfoVector = std::vector<std::unique_ptr<CDBAssetBasicInfoRec>>;

// The criteria of an asset-list query, passed through to the business layer as they stand.
struct AssetListCriteria {
    const char* searchText = nullptr;
    const std::int64_t* scopeFolderIds = nullptr;
    std::int32_t scopeFolderCount = 0;
    const std::int64_t* categoryIds = nullptr;
    std::int32_t categoryCount = 0;
    const CDBDateRangeRec* dateRanges = nullptr;
    std::int32_t dateRangeCount = 0;
    std::int32_t criteriaWords[2] = {};
    const CDBQueryPhraseRec* phrases = nullptr;
    std::int32_t phraseCount = 0;
    const std::string* strings = nullptr;
    std::int32_t stringCount = 0;
    const std::int64_t* ids = nullptr;
    std::int32_t idCount = 0;
    std::int32_t furtherWords[2] = {};
    std::uint16_t queryFlags = 0;
    const std::int64_t* furtherIds = nullptr;
    std::int32_t furtherIdCount = 0;
    const std::uint32_t* fieldMask = nullptr;
};

// One interface class per area, named after it: AssetCalls, QueryCalls, FieldSetCalls,
// ThumbnailCalls, FolderCalls, FileTypeCalls, CategoryCalls, LookupListCalls, MaintenanceCalls,
// SyncDeviceCalls, PhotoShareCalls.
#define LUMVEX_DECLARE_CALL(area, id, call, params, args) virtual int call params = 0;
#define LUMVEX_DECLARE_AREA(area)                                                                                      \
    class area##Calls {                                                                                                \
    public:                                                                                                            \
        virtual ~area##Calls() = default;                                                                              \
        LUMVEX_CALLS_OF(area, LUMVEX_DECLARE_CALL)                                                                     \
    };
LUMVEX_BUSINESS_AREAS(LUMVEX_DECLARE_AREA)
#undef LUMVEX_DECLARE_AREA
#undef LUMVEX_DECLARE_CALL

// One catalogue connection as the service uses it. Destroying it closes it.
class ServiceConnection {
public:
    virtual ~ServiceConnection() = default;

    // 1013 when the catalogue opened; 1019 when the folder holds none (the connection can then
    // create one); another status otherwise.
    virtual int Connect(const char* path, int connectType) = 0;
    // 1013 when the catalogue files were made.
    virtual int CreateCatalog(const char* path, int unused, int initialise) = 0;
    virtual int DeleteCatalog(const char* path) = 0;
    // Closes the open catalogue; IsConnected answers false afterwards.
    virtual void Disconnect() = 0;
    virtual bool IsConnected() = 0;
    // The path given to Connect.
    virtual const std::string& GetDBPath() const = 0;
    // The connect type given to Connect (2 for an exclusive connection).
    virtual int GetConnectType() = 0;

    virtual void StartOptimization(std::uint32_t flags) = 0;
    // 1013 when the batched tables were written; pushes the notice the optimization collected.
    virtual int EndOptimization() = 0;
    virtual int IsOptimizing() = 0;

    // The interface objects of the areas; null when the connection has none.
    virtual AssetCalls* GetAssetInterface() = 0;
    virtual QueryCalls* GetQueryInterface() = 0;
    virtual FieldSetCalls* GetFieldSetInterface() = 0;
    virtual ThumbnailCalls* GetThumbnailInterface() = 0;
    virtual FolderCalls* GetFolderInterface() = 0;
    virtual FileTypeCalls* GetFileTypeInterface() = 0;
    virtual CategoryCalls* GetCategoryInterface() = 0;
    virtual LookupListCalls* GetLookupListInterface() = 0;
    virtual MaintenanceCalls* GetMaintenanceInterface() = 0;
    virtual SyncDeviceCalls* GetSyncDeviceInterface() = 0;
    virtual PhotoShareCalls* GetPhotoShareInterface() = 0;
};

// Makes a new, unconnected connection; null when none can be made.
using ConnectionFactory = std::function<std::unique_ptr<ServiceConnection>()>;
