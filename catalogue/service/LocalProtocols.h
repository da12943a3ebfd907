#pragma once
// The catalogue request protocol: CLocalDatabase, the handle by which a caller names its
// catalogue; the protocol interface of 197 operations (ProtocolTable.h), whose own bodies
// answer 512 and do nothing; CLocalProtocols, which runs each request on the calling thread on
// a connection borrowed from the connection manager, answers 513 for the business layer's
// success, copies list results into arrays the caller owns, and ends every request by handing
// the pending change notices to the notification sink (NoticeFlushGuard).
//
// Threads: the protocol object holds no state but the sink, set once before any request, and
// may run requests on many threads at once; the connection manager keeps one connection to one
// request. A CLocalDatabase is used by one thread at a time.

#include "catalogue/service/AsyncJobs.h"
#include "catalogue/service/AsyncQueryManager.h"
#include "catalogue/service/ConnectionManager.h"
#include "catalogue/service/ProtocolTable.h"
#include "catalogue/service/ResultArray.h"
#include "catalogue/tables/ChangeNoticeQueue.h"
#include "core/DBNotificationHandlers.h"

#include <cstdint>
#include <string>
#include <vector>

class CDBProtocolInterface;

// What every protocol operation receives first: the binding of a caller to one local catalogue.
class CDBBinding {
public:
    virtual ~CDBBinding() = default;

    int GetKind() const { return kind_; }
    CDBProtocolInterface* GetProtocols() const { return protocols_; }
    const std::string& GetDatabasePath() const { return databasePath_; }
    const std::string& GetBindingName() const { return bindingName_; }

protected:
    CDBBinding(CDBProtocolInterface* protocols, std::string path)
        : protocols_(protocols), databasePath_(std::move(path))
    {
    }

private:
    int kind_ = 1;
    CDBProtocolInterface* protocols_;
    std::string databasePath_;
    std::string bindingName_ = "CLocalDatabase";
};

// The handle of one catalogue: its folder path and the ticket of the exclusive or optimized
// connection that its requests use (0: pooled connections). It does not own the connection
// its ticket names.
class CLocalDatabase : public CDBBinding {
public:
    // Bound to the process's communication layer.
    explicit CLocalDatabase(const std::string& path);
    // Bound to the given protocol object (a layer of the caller's own, in tests and benches).
    CLocalDatabase(const std::string& path, CDBProtocolInterface* protocols);

    // Stores the ticket; 0 goes back to pooled connections. Always 1.
    int SetConnectionMode(int ticket)
    {
        ticket_ = ticket;
        return 1;
    }
    int GetTicket() const { return ticket_; }

private:
    std::string pathCopy_;
    int ticket_ = 0;
};

// Made at the start of every request; when it ends, the pending change notices of the process
// go to the sink, one at a time, on the requesting thread (the queue holds back a notice that
// repeats the last one's flags within 500 ms). Nothing happens without a sink.
class NoticeFlushGuard {
public:
    NoticeFlushGuard(INotificationHandler* sink, ChangeNoticeQueue* queue) : sink_(sink), queue_(queue) {}
    ~NoticeFlushGuard() { Flush(sink_, queue_); }
    NoticeFlushGuard(const NoticeFlushGuard&) = delete;
    NoticeFlushGuard& operator=(const NoticeFlushGuard&) = delete;

    static void Flush(INotificationHandler* sink, ChangeNoticeQueue* queue);

private:
    INotificationHandler* sink_;
    ChangeNoticeQueue* queue_;
};

// The protocol interface: every operation answers 512 and does nothing (190 and 191 answer 0).
class CDBProtocolInterface {
public:
    CDBProtocolInterface() = default;
    virtual ~CDBProtocolInterface() = default;
    CDBProtocolInterface(const CDBProtocolInterface&) = delete;
    CDBProtocolInterface& operator=(const CDBProtocolInterface&) = delete;

    virtual void SetNotificationSink(INotificationHandler* sink) {}

#define LUMVEX_INTERFACE_OPERATION(position, name, form, area, call, facade, params, args)                             \
    LUMVEX_IF_INTERFACE_##form(virtual int name LUMVEX_WITH_DB params { return LUMVEX_BASE_ANSWER_##form; })
    LUMVEX_PROTOCOL_OPERATIONS(LUMVEX_INTERFACE_OPERATION)
#undef LUMVEX_INTERFACE_OPERATION

protected:
    INotificationHandler* sink_ = nullptr;
};

class CLocalProtocols : public CDBProtocolInterface {
public:
    // Requests borrow connections from manager; notices come from queue.
    CLocalProtocols(CConnectionManager& manager, ChangeNoticeQueue& queue) : manager_(manager), queue_(queue) {}

    void SetNotificationSink(INotificationHandler* sink) override { sink_ = sink; }
    // The query manager that runs the database work of the asynchronous query and jobs (without
    // one they end with 613). Set once before any request.
    void SetQueryManager(CAsyncQueryManager* queries) { queries_ = queries; }
    // Hands the pending notices to the sink (the connection manager's tick calls it too).
    void FlushNotices() { NoticeFlushGuard::Flush(sink_, &queue_); }

#define LUMVEX_OVERRIDE_OPERATION(position, name, form, area, call, facade, params, args)                              \
    LUMVEX_IF_OVERRIDE_##form(int name LUMVEX_WITH_DB params override;)
    LUMVEX_PROTOCOL_OPERATIONS(LUMVEX_OVERRIDE_OPERATION)
#undef LUMVEX_OVERRIDE_OPERATION

private:
    // The request pattern: a connection for the handle's path and ticket, body(connection) with
    // it when the manager gave 513 (or 1013), a disconnect after an engine error, the connection
    // given back. The status, 1013 answered as 513.
    template <class Body> int RunOnConnection(CLocalDatabase* db, int ticket, Body body);
    // The request pattern around one call of an area's interface object (512 without one).
    template <class Calls, class Body> int Request(CLocalDatabase* db, Calls* (ServiceConnection::*area)(), Body body);
    // The request pattern of the maintenance operations, by their connection rule.
    enum class Rule { Exclusive, AlwaysOpen, TicketRequired };
    // openType is the connect type of an exclusive connection the call opens for itself (the
    // upgrade opens the catalogue in its own mode, which opens no tables).
    template <class Body> int Maintenance(CLocalDatabase* db, Rule rule, Body body, int openType = 2);
    // AddFieldSetFields and DeleteFieldSetFields: on an exclusive connection, opened for the call
    // when the handle brings none.
    template <class Body> int OnExclusiveForCall(CLocalDatabase* db, Body body);

    // The asynchronous jobs: the first step (an exclusive connection unless the handle brings a
    // ticket, then the query on the DB thread), then one fetch per step; deliver(status record,
    // payload, done) hands each step to the callback, frees the payload, and answers the
    // callback's answer (1 cancels).
    template <class Deliver>
    void RunJob(CLocalDatabase* db, unsigned messageType, bool needsExclusive, QueryWork work, Deliver deliver);
    int StartJob(CLocalDatabase* db, unsigned messageType, bool needsExclusive, QueryWork& work, AsyncQuery** query);
    // The text jobs: each message's text to the callback; final(record) fills the final call's
    // out number.
    template <class Arguments, class Call>
    void RunTextJob(CLocalDatabase* db, AsyncTextCallback callback, void* userData, unsigned messageType,
                    std::shared_ptr<Arguments> arguments, Call call, const std::int32_t* outNumber = nullptr);
    template <class Record>
    void RunCountJob(CLocalDatabase* db, AsyncCountCallback callback, void* userData, unsigned messageType,
                     QueryWork work);

    CConnectionManager& manager_;
    ChangeNoticeQueue& queue_;
    CAsyncQueryManager* queries_ = nullptr;
};
