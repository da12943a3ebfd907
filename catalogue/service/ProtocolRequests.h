#pragma once
// The request pattern shared by the protocol's source files (not for callers of the protocol).

#include "catalogue/service/LocalProtocols.h"
#include "core/DBStatus.h"
#include "core/DBTypedValue.h"
#include "platform/base/Debug.h"

#include <string>

namespace protocoldetail {

inline int AsServiceStatus(int status)
{
    return status == DB_STATUS_SUCCESS ? DB_SERVICE_SUCCESS : status;
}

inline bool Succeeded(int status)
{
    return status == DB_SERVICE_SUCCESS || status == DB_STATUS_SUCCESS;
}

void Trace(const char* text);
void Trace(const char* format, int value);

} // namespace protocoldetail

template <class Body> int CLocalProtocols::RunOnConnection(CLocalDatabase* db, int ticket, Body body)
{
    ServiceConnection* connection = nullptr;
    int status = manager_.ObtainConnection(db->GetDatabasePath(), &connection, ticket);
    if (!connection)
        return status;
    if (protocoldetail::Succeeded(status))
        status = body(connection);
    if (status == DB_STATUS_ENGINE_ERROR)
        connection->Disconnect();
    manager_.ReleaseConnection(connection);
    return protocoldetail::AsServiceStatus(status);
}

template <class Calls, class Body>
int CLocalProtocols::Request(CLocalDatabase* db, Calls* (ServiceConnection::*area)(), Body body)
{
    return RunOnConnection(db, db->GetTicket(), [&](ServiceConnection* connection) {
        Calls* calls = (connection->*area)();
        return calls ? body(calls) : 512;
    });
}
