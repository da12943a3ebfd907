#include "catalogue/service/LocalProtocols.h"

#include "catalogue/service/CommunicationLayer.h"
#include "catalogue/service/ProtocolRequests.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

using protocoldetail::AsServiceStatus;
using protocoldetail::Succeeded;
using protocoldetail::Trace;

void protocoldetail::Trace(const char* text)
{
    std::string line(text);
    line += "\r\n";
    OutputDebugString(line.c_str());
}

void protocoldetail::Trace(const char* format, int value)
{
    char line[256];
    std::snprintf(line, sizeof line, format, value);
    Trace(line);
}

// ---- The handle and the notice guard ----------------------------------------------------------

CLocalDatabase::CLocalDatabase(const std::string& path)
    : CLocalDatabase(path, &CDBCommunicationLayer::Instance().GetProtocols())
{
}

CLocalDatabase::CLocalDatabase(const std::string& path, CDBProtocolInterface* protocols)
    : CDBBinding(protocols, path), pathCopy_(path)
{
}

void NoticeFlushGuard::Flush(INotificationHandler* sink, ChangeNoticeQueue* queue)
{
    if (!sink || !queue)
        return;
    while (std::unique_ptr<CDBChangeNotice> notice = queue->TakeNext())
        sink->Notify(ChangeNotice{notice->GetKind(), static_cast<int>(notice->GetMask())});
}

// ---- Operations that run one business call with the caller's arguments ------------------------

#define LUMVEX_REQUEST_BODY(position, name, form, area, call, facade, params, args)                                   \
    LUMVEX_IF_REQUEST_##form(int CLocalProtocols::name LUMVEX_WITH_DB params {                                         \
        NoticeFlushGuard guard(sink_, &queue_);                                                                        \
        return Request(db, &ServiceConnection::Get##area##Interface, [&](area##Calls* calls) { return calls->call args; }); \
    })
LUMVEX_PROTOCOL_OPERATIONS(LUMVEX_REQUEST_BODY)
#undef LUMVEX_REQUEST_BODY

// ---- Catalogue and connections ----------------------------------------------------------------

int CLocalProtocols::CreateCatalog(CLocalDatabase* db)
{
    NoticeFlushGuard guard(sink_, &queue_);
    ServiceConnection* connection = nullptr;
    int status = manager_.ObtainConnection(db->GetDatabasePath(), &connection, db->GetTicket());
    if (!connection)
        return status;
    if (Succeeded(status)) {
        status = 622;
    } else if (status == DB_STATUS_NO_CATALOGUE) {
        const std::string path = connection->GetDBPath();
        status = AsServiceStatus(connection->CreateCatalog(path.c_str(), 0, 1));
    }
    // A connection made to create the catalogue has none open: it is not worth parking.
    connection->Disconnect();
    manager_.ReleaseConnection(connection);
    return status;
}

int CLocalProtocols::OpenExclusiveConnection(CLocalDatabase* db, int* ticket)
{
    NoticeFlushGuard guard(sink_, &queue_);
    const int status = manager_.OpenExclusiveConnection(db->GetDatabasePath(), ticket, 2);
    if (status != DB_SERVICE_SUCCESS)
        Trace("CLocalProtocols::OpenExclusiveConnection OpenExclusiveConnection failed, returned %d", status);
    return status;
}

int CLocalProtocols::OpenOptimizedConnection(CLocalDatabase* db, std::uint32_t optimizationFlags, int* ticket)
{
    NoticeFlushGuard guard(sink_, &queue_);
    const int status = manager_.OpenOptimizedConnection(db->GetDatabasePath(), optimizationFlags, ticket);
    if (status != DB_SERVICE_SUCCESS)
        Trace("CLocalProtocols::OpenOptimizedConnection OpenOptimizedConnection failed, returned %d", status);
    return status;
}

int CLocalProtocols::CloseExclusiveConnection(CLocalDatabase* db)
{
    NoticeFlushGuard guard(sink_, &queue_);
    const int status = manager_.CloseExclusiveConnection(db->GetDatabasePath(), db->GetTicket());
    if (status != DB_SERVICE_SUCCESS)
        Trace("CLocalProtocols::CloseExclusiveConnection CloseExclusiveConnection failed, returned %d", status);
    return status;
}

int CLocalProtocols::CloseOptimizedConnection(CLocalDatabase* db)
{
    NoticeFlushGuard guard(sink_, &queue_);
    const int status = manager_.CloseOptimizedConnection(db->GetDatabasePath(), db->GetTicket());
    if (status != DB_SERVICE_SUCCESS)
        Trace("CLocalProtocols::CloseOptimizedConnection CloseOptimizedConnection failed, returned %d", status);
    return status;
}

int CLocalProtocols::DeleteCatalog(CLocalDatabase* db)
{
    NoticeFlushGuard guard(sink_, &queue_);
    return RunOnConnection(db, db->GetTicket(), [](ServiceConnection* connection) {
        const std::string path = connection->GetDBPath();
        return connection->DeleteCatalog(path.c_str());
    });
}

int CLocalProtocols::ReleaseIdleConnections(CLocalDatabase* db)
{
    NoticeFlushGuard guard(sink_, &queue_);
    return manager_.ReleaseIdleConnections(std::string(db->GetDatabasePath()));
}

// ---- Assets -----------------------------------------------------------------------------------

int CLocalProtocols::GetAssetInfoById(CLocalDatabase* db, std::int64_t assetId, const std::int64_t* fieldIds,
                                      std::int32_t fieldCount, CDBAssetRec* record, std::uint32_t mask)
{
    NoticeFlushGuard guard(sink_, &queue_);
    Int64IdList fields;
    if (fieldIds && fieldCount > 0)
        fields.AddRange(fieldIds, fieldCount);
    return Request(db, &ServiceConnection::GetAssetInterface,
                   [&](AssetCalls* calls) { return calls->GetAssetInfo(assetId, &fields, record, mask); });
}

int CLocalProtocols::NoOperation18(CLocalDatabase* db)
{
    NoticeFlushGuard guard(sink_, &queue_);
    return DB_SERVICE_SUCCESS;
}

int CLocalProtocols::UpdateAssetSortOrders(CLocalDatabase* db, const std::int64_t* assetIds,
                                           const std::int32_t* sortOrders, std::int32_t count)
{
    NoticeFlushGuard guard(sink_, &queue_);
    if (count < 0 || (count > 0 && (!assetIds || !sortOrders)))
        return DB_STATUS_BAD_ARGUMENT;
    std::unique_ptr<CDBAssetRec[]> records(count > 0 ? new (std::nothrow) CDBAssetRec[count] : nullptr);
    if (count > 0 && !records)
        return 614;
    for (std::int32_t i = 0; i < count; ++i) {
        records[i].assetId = assetIds[i];
        records[i].sortOrder = sortOrders[i];
        records[i].modifiedMask = ASSET_FIELD_SORT_ORDER;
    }
    std::int32_t notFound = 0;
    return Request(db, &ServiceConnection::GetAssetInterface,
                   [&](AssetCalls* calls) { return calls->UpdateAssets(records.get(), count, &notFound, 0, 0); });
}

int CLocalProtocols::UpdateAssets(CLocalDatabase* db, CDBAssetRec* records, std::int32_t count,
                                  std::int32_t* notFound, int addMissing)
{
    NoticeFlushGuard guard(sink_, &queue_);
    return Request(db, &ServiceConnection::GetAssetInterface,
                   [&](AssetCalls* calls) { return calls->UpdateAssets(records, count, notFound, 0, addMissing); });
}

int CLocalProtocols::InitFields(CLocalDatabase* db, CDBAssetRec* record)
{
    NoticeFlushGuard guard(sink_, &queue_);
    Int64IdList filled;
    return Request(db, &ServiceConnection::GetAssetInterface,
                   [&](AssetCalls* calls) { return calls->InitFields(record, &filled); });
}

int CLocalProtocols::FireUpdateAssetsNotification(CLocalDatabase* db, const std::int64_t* assetIds,
                                                  std::int32_t count, CDBAssetRec* values)
{
    NoticeFlushGuard guard(sink_, &queue_);
    if (!assetIds || count <= 0)
        return DB_SERVICE_SUCCESS;
    if (!values)
        return DB_STATUS_BAD_ARGUMENT;
    const std::uint32_t modified = values->modifiedMask;
    return Request(db, &ServiceConnection::GetAssetInterface, [&](AssetCalls* calls) {
        int status = DB_STATUS_SUCCESS;
        for (std::int32_t i = 0; i < count && status == DB_STATUS_SUCCESS; ++i) {
            values->assetId = assetIds[i];
            std::int32_t notFound = 0;
            status = calls->UpdateAssets(values, 1, &notFound, 0, 0);
            // The next asset is to receive every value again.
            values->modifiedMask = modified;
        }
        calls->FireUpdateAssetsNotification();
        return status;
    });
}

// ---- Queries and conversion -------------------------------------------------------------------

int CLocalProtocols::GetAssetList(CLocalDatabase* db, const AssetListCriteria* criteria,
                                  CollectionClass<CDBAssetRec>* records)
{
    NoticeFlushGuard guard(sink_, &queue_);
    return Request(db, &ServiceConnection::GetQueryInterface,
                   [&](QueryCalls* calls) { return calls->GetAssetList(criteria, records, nullptr); });
}

int CLocalProtocols::GetAssetIDList(CLocalDatabase* db, CDBAssetRec* records, std::int32_t count, int addMissing)
{
    NoticeFlushGuard guard(sink_, &queue_);
    if (!records || count <= 0)
        return DB_SERVICE_SUCCESS;
    return Request(db, &ServiceConnection::GetQueryInterface,
                   [&](QueryCalls* calls) { return calls->GetAssetIDList(records, count, addMissing); });
}

int CLocalProtocols::ConvertDatabase(CLocalDatabase* db, int version, CDBCatalogInfoRec* info, const char* sourcePath)
{
    NoticeFlushGuard guard(sink_, &queue_);
    return Request(db, &ServiceConnection::GetMaintenanceInterface, [&](MaintenanceCalls* calls) {
        return calls->ConvertDatabase(version, sourcePath, 0, info, nullptr, nullptr, 1, nullptr);
    });
}

// ---- Field sets -------------------------------------------------------------------------------

template <class Body> int CLocalProtocols::OnExclusiveForCall(CLocalDatabase* db, Body body)
{
    int ticket = db->GetTicket();
    const bool opened = ticket == 0;
    if (opened) {
        const int status = manager_.OpenExclusiveConnection(db->GetDatabasePath(), &ticket, 2);
        if (status != DB_SERVICE_SUCCESS)
            return status;
    }
    const int status = RunOnConnection(db, ticket, body);
    if (opened)
        manager_.CloseExclusiveConnection(db->GetDatabasePath(), ticket);
    return status;
}

int CLocalProtocols::DeleteFieldSetFields(CLocalDatabase* db, CollectionClass<CDBFieldSetFieldRec>* fields)
{
    NoticeFlushGuard guard(sink_, &queue_);
    return OnExclusiveForCall(db, [&](ServiceConnection* connection) {
        FieldSetCalls* calls = connection->GetFieldSetInterface();
        return calls ? calls->DeleteFieldSetFields(fields) : 512;
    });
}

int CLocalProtocols::AddFieldSetFields(CLocalDatabase* db, CollectionClass<CDBFieldSetFieldRec>* fields)
{
    NoticeFlushGuard guard(sink_, &queue_);
    return OnExclusiveForCall(db, [&](ServiceConnection* connection) {
        if (connection->IsOptimizing())
            return static_cast<int>(CONNECTION_NO_CONNECT_TYPE);
        FieldSetCalls* calls = connection->GetFieldSetInterface();
        return calls ? calls->AddFieldSetFields(fields) : 512;
    });
}

// ---- Thumbnails -------------------------------------------------------------------------------

int CLocalProtocols::GetThumbnailInfoById(CLocalDatabase* db, std::int64_t thumbId, CDBThumbRec* thumbnail)
{
    NoticeFlushGuard guard(sink_, &queue_);
    if (!thumbnail)
        return DB_STATUS_BAD_ARGUMENT;
    thumbnail->thumbId = thumbId;
    return Request(db, &ServiceConnection::GetThumbnailInterface,
                   [&](ThumbnailCalls* calls) { return calls->GetThumbnailInfo(thumbnail); });
}

// ---- Diagnostics ------------------------------------------------------------------------------

int CLocalProtocols::CCOMDBLocalServerCreatePooledConnection(CLocalDatabase* db)
{
    NoticeFlushGuard guard(sink_, &queue_);
    Trace("CreatePooledConnection called");
    manager_.DumpStateLocked();
    ServiceConnection* connection = nullptr;
    const int status = manager_.ObtainConnection(db->GetDatabasePath(), &connection, db->GetTicket());
    if (status != DB_SERVICE_SUCCESS) {
        Trace("CCOMDBLocalServer::CreatePooledConnection ObtainConnection failed, returned %d", status);
        if (connection)
            manager_.ReleaseConnection(connection);
        return status;
    }
    if (connection) {
        Trace("CreatePooledConnection");
        manager_.DumpStateLocked();
        std::this_thread::sleep_for(std::chrono::milliseconds(10000));
        manager_.ReleaseConnection(connection);
        Trace("CreatePooledConnection");
    } else {
        Trace("CCOMDBLocalServer::CreatePooledConnection 1 ****************************");
    }
    manager_.DumpStateLocked();
    return DB_SERVICE_SUCCESS;
}

int CLocalProtocols::CreatePooledExclusiveConnection(CLocalDatabase* db)
{
    NoticeFlushGuard guard(sink_, &queue_);
    Trace("CreatePooledExclusiveConnection called");
    return DB_SERVICE_SUCCESS;
}

int CLocalProtocols::CreatePooledConnection(CLocalDatabase* db)
{
    NoticeFlushGuard guard(sink_, &queue_);
    ServiceConnection* connection = nullptr;
    const int status = manager_.ObtainConnection(db->GetDatabasePath(), &connection, db->GetTicket());
    if (connection)
        manager_.ReleaseConnection(connection);
    if (status == DB_SERVICE_SUCCESS && !connection) {
        Trace("CLocalProtocols::CreatePooledConnection 1 ****************************");
        manager_.DumpStateLocked();
    }
    return status;
}

int CLocalProtocols::NoOperation195(CLocalDatabase* db)
{
    NoticeFlushGuard guard(sink_, &queue_);
    return DB_SERVICE_SUCCESS;
}

int CLocalProtocols::CheckPooledConnection(CLocalDatabase* db)
{
    NoticeFlushGuard guard(sink_, &queue_);
    ServiceConnection* connection = nullptr;
    const int status = manager_.ObtainConnection(db->GetDatabasePath(), &connection, db->GetTicket());
    if (status != DB_SERVICE_SUCCESS) {
        Trace("CLocalProtocols::CreatePooledConnection ObtainConnection failed, returned %d", status);
        if (connection)
            manager_.ReleaseConnection(connection);
        return status;
    }
    if (!connection) {
        Trace("CLocalProtocols::CreatePooledConnection 1 ****************************");
        manager_.DumpStateLocked();
        return DB_SERVICE_SUCCESS;
    }
    manager_.DumpStateLocked();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (connection->GetDBPath() != CConnectionManager::NormalisePath(db->GetDatabasePath()))
        Trace("bad connection given!!!");
    manager_.ReleaseConnection(connection);
    return DB_SERVICE_SUCCESS;
}
