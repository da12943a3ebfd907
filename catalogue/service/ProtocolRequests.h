#pragma once
// The request pattern shared by the protocol's source files (not for callers of the protocol).

#include "catalogue/service/LocalProtocols.h"
#include "core/DBStatus.h"
#include "core/DBTypedValue.h"
#include "platform/base/Debug.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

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

// Records copied whole.
template <class T> void CopyWhole(T& to, const T& from)
{
    to = from;
}

// Walks a temporary container from its first result; null at the end.
template <class T> auto Walk(CollectionClass<T>& results)
{
    return [&results, first = true]() mutable -> const T* {
        const T* next = first ? results.GetFirst() : results.GetNext();
        first = false;
        return next;
    };
}

template <class T> auto Walk(const std::vector<std::unique_ptr<T>>& results)
{
    return [&results, i = std::size_t(0)]() mutable -> const T* {
        return i < results.size() ? results[i++].get() : nullptr;
    };
}

// Steps of the record-array copy after the business call succeeded: count results, allocate
// (615 on failure), copy in order; a result beyond the count is not copied and, with a trace
// text, traced.
template <class Out, class Next, class Copy>
int FillResultArray(std::int32_t count, Next next, Copy copy, ResultArray<Out>* out, const char* overflowTrace)
{
    if (count <= 0)
        return DB_SERVICE_SUCCESS;
    if (!out->Allocate(count))
        return 615;
    std::int32_t i = 0;
    for (const auto* result = next(); result; result = next(), ++i) {
        if (i >= count) {
            if (overflowTrace)
                Trace(overflowTrace);
            continue;
        }
        copy((*out)[i], *result);
    }
    return DB_SERVICE_SUCCESS;
}

// One list operation: the caller's array is checked and emptied, the business call fills its
// results, and when it succeeded fill copies them into the array.
template <class Out, class Call, class Fill> int ListResults(ResultArray<Out>* out, Call call, Fill fill)
{
    if (!out)
        return DB_STATUS_BAD_ARGUMENT;
    out->Reset();
    const int status = call();
    if (status != DB_SERVICE_SUCCESS)
        return status;
    return fill();
}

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
