#include "catalogue/service/CommunicationLayer.h"

CDBCommunicationLayer& CDBCommunicationLayer::Instance()
{
    static CDBCommunicationLayer layer(CConnectionManager::Instance(), ChangeNoticeQueue::Instance());
    return layer;
}

CDBCommunicationLayer::CDBCommunicationLayer(CConnectionManager& manager, ChangeNoticeQueue& queue,
                                             bool startTimeoutThread)
    : manager_(manager), queue_(queue), protocols_(manager, queue), startTimeoutThread_(startTimeoutThread)
{
}

int CDBCommunicationLayer::Start(INotificationHandler* sink)
{
    protocols_.SetNotificationSink(sink);
    if (manager_.Init(CConnectionPool::kDefaultMaximum, startTimeoutThread_) != DB_SERVICE_SUCCESS)
        return 0;
    // A notice held back because it repeats the last one's flags goes out on the next tick
    // even when no request ends after it.
    manager_.SetTickHook([this] { protocols_.FlushNotices(); });
    return 1;
}

int CDBCommunicationLayer::Stop()
{
    return 1;
}

int CDBCommunicationLayer::Shutdown()
{
    // No tick delivers to the sink after this: the caller deletes the sink next.
    manager_.SetTickHook({});
    manager_.UnInit();
    return 1;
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
