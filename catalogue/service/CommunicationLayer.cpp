#include "catalogue/service/CommunicationLayer.h"

#include "platform/base/Debug.h"

CDBCommunicationLayer& CDBCommunicationLayer::Instance()
{
    static CDBCommunicationLayer layer(CConnectionManager::Instance(), ChangeNoticeQueue::Instance());
    return layer;
}

CDBCommunicationLayer::CDBCommunicationLayer(CConnectionManager& manager, ChangeNoticeQueue& queue,
                                             bool startTimeoutThread)
    : manager_(manager), protocols_(manager, queue), startTimeoutThread_(startTimeoutThread)
{
    protocols_.SetQueryManager(&queries_);
}

int CDBCommunicationLayer::Start(INotificationHandler* sink)
{
    protocols_.SetNotificationSink(sink);
    if (manager_.Init(CConnectionPool::kDefaultMaximum, startTimeoutThread_) != DB_SERVICE_SUCCESS)
        return 0;
    // A notice held back because it repeats the last one's flags goes out on the next tick
    // even when no request ends after it.
    manager_.SetTickHook([this] { protocols_.FlushNotices(); });
    queries_.SetCompletionCallback(
        [this](ServiceConnection* connection, int ticket, int closeFlag) {
            OnQueryConnectionDone(connection, ticket, closeFlag);
        },
        startTimeoutThread_);
    // Without the thread library the program runs on without background catalogue work: the
    // asynchronous operations then answer 0.
    if (!requests_.Start())
        OutputDebugString("CDBCommunicationLayer::Start the asynchronous request service did not start");
    return 1;
}

int CDBCommunicationLayer::Stop()
{
    return 1;
}

int CDBCommunicationLayer::Shutdown()
{
    // Running jobs end first (their queues are closed and their DB threads waited for), then the
    // workers that ran them, and only then the connection manager.
    queries_.UnInit();
    if (requests_.IsStarted())
        requests_.Stop();
    // No tick or request delivers to the sink after this: the caller deletes the sink next, and a
    // request made later (a second start in the same process) must not reach the old one.
    manager_.SetTickHook({});
    manager_.UnInit();
    protocols_.SetNotificationSink(nullptr);
    return 1;
}

void CDBCommunicationLayer::OnQueryConnectionDone(ServiceConnection* connection, int ticket, int closeFlag)
{
    if (!connection)
        return;
    const std::string path = connection->GetDBPath();
    manager_.ReleaseConnection(connection);
    if (closeFlag)
        manager_.CloseExclusiveConnection(path, ticket);
}

namespace {

ServiceArgument Word(const void* pointer)
{
    return reinterpret_cast<ServiceArgument>(pointer);
}

template <class Callback> ServiceArgument CallbackWord(Callback callback)
{
    return reinterpret_cast<ServiceArgument>(callback);
}

} // namespace

int CDBCommunicationLayer::AsyncGetAssetListRequest(CLocalDatabase* db, AssetListCallback callback, void* context,
                                                    const AssetListCriteria* criteria)
{
    if (!db)
        return 512;
    return requests_.Send({MESSAGE_ASYNCGETASSETLIST, Word(db), CallbackWord(callback), Word(context), Word(criteria)});
}

int CDBCommunicationLayer::AsyncGetOrphanAssetCheckRecMap(CLocalDatabase* db, AsyncOrphanCallback callback,
                                                          void* userData)
{
    if (!db)
        return 512;
    return requests_.Send({MESSAGE_ASYNCGETORPHANASSETCHECKRECMAP, Word(db), CallbackWord(callback), Word(userData)});
}

int CDBCommunicationLayer::AsyncOptimizeDB(CLocalDatabase* db, AsyncTextCallback callback, void* userData,
                                           std::int32_t options)
{
    if (!db)
        return 512;
    return requests_.Send({MESSAGE_ASYNCOPTIMIZEDB, Word(db), CallbackWord(callback), Word(userData), options});
}

int CDBCommunicationLayer::AsyncExportCatalog(CLocalDatabase* db, AsyncTextCallback callback, void* userData,
                                              const char* file, std::int32_t number, std::int32_t format,
                                              const char* text, const std::int64_t* ids, std::int32_t count,
                                              const char* text2, const char* text3)
{
    if (!db)
        return 512;
    return requests_.Send({MESSAGE_ASYNCEXPORTCATALOG, Word(db), CallbackWord(callback), Word(userData), Word(file),
                           number, format, Word(text), Word(ids), count, Word(text2), Word(text3)});
}

int CDBCommunicationLayer::AsyncImportCatalog(CLocalDatabase* db, AsyncTextCallback callback, void* userData,
                                              const char* file, const char* text, std::int32_t format,
                                              std::int32_t number, const char* text2, const char* text3)
{
    if (!db)
        return 512;
    return requests_.Send({MESSAGE_ASYNCIMPORTCATALOG, Word(db), CallbackWord(callback), Word(userData), Word(file),
                           Word(text), format, number, Word(text2), Word(text3)});
}

int CDBCommunicationLayer::AsyncBackupCatalog(CLocalDatabase* db, AsyncTextCallback callback, void* userData,
                                              std::int64_t backupValue, const char* destination, std::int32_t number)
{
    if (!db)
        return 512;
    return requests_.Send({MESSAGE_ASYNCBACKUPCATALOG, Word(db), CallbackWord(callback), Word(userData),
                           static_cast<ServiceArgument>(backupValue), Word(destination), number});
}

int CDBCommunicationLayer::AsyncConvertDatabase(CLocalDatabase* db, AsyncConversionCallback callback, void* userData,
                                                int version, const char* sourcePath, const CDBCatalogInfoRec* info,
                                                const char* secondPath)
{
    if (!db)
        return 512;
    return requests_.Send({MESSAGE_ASYNCCONVERTDATABASE, Word(db), CallbackWord(callback), Word(userData), version,
                           Word(sourcePath), Word(info), Word(secondPath)});
}

int CDBCommunicationLayer::AsyncImportCatalogFromConnection(CLocalDatabase* db, AsyncTextCallback callback,
                                                            void* userData, std::int32_t number, const char* path)
{
    if (!db)
        return 512;
    return requests_.Send({MESSAGE_ASYNCIMPORTCATALOGFROMCONNECTION, Word(db), CallbackWord(callback), Word(userData),
                           number, Word(path)});
}

#define LUMVEX_FACADE_DEFINITION(position, name, form, area, call, facade, params, args)                               \
    LUMVEX_IF_FACADE_##facade(int CDBCommunicationLayer::name LUMVEX_WITH_DB params {                                  \
        return db ? db->GetProtocols()->name LUMVEX_WITH_DB_ARGS args : 512;                                           \
    })
LUMVEX_PROTOCOL_OPERATIONS(LUMVEX_FACADE_DEFINITION)
#undef LUMVEX_FACADE_DEFINITION

int CDBCommunicationLayer::RestoreCatalog(CLocalDatabase* db, const char* restoredFolder)
{
    return db ? db->GetProtocols()->ReplaceCatalogFolder(db, restoredFolder) : 512;
}
