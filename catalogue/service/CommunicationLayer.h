#pragma once
// CDBCommunicationLayer: the one road by which the program's windows and threads reach the
// catalogue. It holds the request protocol and drives the connection manager: Start installs
// the change-notice sink and starts the manager (a pool of 10 and its timeout thread, whose
// tick also delivers notices that the queue held back), the query manager and the asynchronous
// request service; Stop and Shutdown end them at exit, the background work first.
// The asynchronous operations (Async...) hand their job to the request service and answer 513
// once a worker has copied the arguments, 0 when the service refused it or does not run (the
// thread library is not open); the job reports through the callback, on the worker. They take
// over the handle, which the job deletes when it ends: pass one made with new for each call.
// Every facade operation takes the caller's CLocalDatabase first, answers 512 for a null
// handle, and otherwise runs the protocol operation of the same name on the handle's protocol
// object with the same arguments (the table in ProtocolTable.h).
//
// Threads: the layer is started and shut down on the user-interface thread; between the two,
// facade operations may be called from any thread, each with its own handle. Shutdown must
// not run inside a fault handler: it takes locks and waits (the fault path only journals).

#include "catalogue/service/AsyncQueryManager.h"
#include "catalogue/service/AsyncRequestManager.h"
#include "catalogue/service/LocalProtocols.h"
#include "core/DBStatus.h"

class CDBCommunicationLayer {
public:
    // The process's layer, over the process's connection manager and notice queue.
    static CDBCommunicationLayer& Instance();

    // With startTimeoutThread false the manager's tick is left to the caller (tests).
    CDBCommunicationLayer(CConnectionManager& manager, ChangeNoticeQueue& queue, bool startTimeoutThread = true);
    CDBCommunicationLayer(const CDBCommunicationLayer&) = delete;
    CDBCommunicationLayer& operator=(const CDBCommunicationLayer&) = delete;

    // 1 when the layer started, 0 otherwise (the program then runs without a catalogue).
    int Start(INotificationHandler* sink);
    // Stops accepting work. 1.
    int Stop();
    // Shuts the connection manager down (it waits for connections still out). 1.
    int Shutdown();

    CLocalProtocols& GetProtocols() { return protocols_; }
    CConnectionManager& GetConnectionManager() { return manager_; }
    CAsyncQueryManager& GetQueryManager() { return queries_; }
    CAsyncDatabaseRequestManager& GetRequestManager() { return requests_; }

    // Gives a job's connection back after its DB thread's work, and closes the exclusive
    // connection that the job opened (closeFlag).
    void OnQueryConnectionDone(ServiceConnection* connection, int ticket, int closeFlag);

    int AsyncGetAssetListRequest(CLocalDatabase* db, AssetListCallback callback, void* context,
                                 const AssetListCriteria* criteria);
    int AsyncGetOrphanAssetCheckRecMap(CLocalDatabase* db, AsyncOrphanCallback callback, void* userData);
    int AsyncOptimizeDB(CLocalDatabase* db, AsyncTextCallback callback, void* userData, std::int32_t options);
    int AsyncExportCatalog(CLocalDatabase* db, AsyncTextCallback callback, void* userData, const char* file,
                           std::int32_t number, std::int32_t format, const char* text, const std::int64_t* ids,
                           std::int32_t count, const char* text2, const char* text3);
    int AsyncImportCatalog(CLocalDatabase* db, AsyncTextCallback callback, void* userData, const char* file,
                           const char* text, std::int32_t format, std::int32_t number, const char* text2,
                           const char* text3);
    // The number the backup writes reaches the callback's final call (the status record's result).
    int AsyncBackupCatalog(CLocalDatabase* db, AsyncTextCallback callback, void* userData, std::int64_t backupValue,
                           const char* destination, std::int32_t number);
    // secondPath: the ExtendedDB folder of a 5.x source (version 2); none for the other kinds.
    int AsyncConvertDatabase(CLocalDatabase* db, AsyncConversionCallback callback, void* userData, int version,
                             const char* sourcePath, const CDBCatalogInfoRec* info, const char* secondPath = nullptr);
    // The number the import writes reaches the callback's final call (the status record's result).
    int AsyncImportCatalogFromConnection(CLocalDatabase* db, AsyncTextCallback callback, void* userData,
                                         std::int32_t number, const char* path);

#define LUMVEX_FACADE_DECLARATION(position, name, form, area, call, facade, params, args)                              \
    LUMVEX_IF_FACADE_##facade(int name LUMVEX_WITH_DB params;)
    LUMVEX_PROTOCOL_OPERATIONS(LUMVEX_FACADE_DECLARATION)
#undef LUMVEX_FACADE_DECLARATION
    // Puts a restored catalogue folder in place of the handle's (ReplaceCatalogFolder).
    int RestoreCatalog(CLocalDatabase* db, const char* restoredFolder);

private:
    CConnectionManager& manager_;
    CLocalProtocols protocols_;
    CAsyncQueryManager queries_;
    CAsyncDatabaseRequestManager requests_;
    bool startTimeoutThread_;
};
