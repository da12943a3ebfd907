#pragma once
// CAsyncDatabaseRequestManager: the service that takes the asynchronous catalogue requests of the
// facade (codes 102 to 113) and runs each on one of its two pool workers. The sender stays
// blocked only until a worker has copied what the request points to (texts, arrays, records),
// so it may free its buffers as soon as the send returns; the worker then runs the job's
// protocol operation, which reports through the caller's callback, and finally deletes the
// request's CLocalDatabase (a handle made with new for this one request). With both workers
// busy, a third request waits at the front desk until one of them is free.
//
// A request's words: the code, the CLocalDatabase, the callback, its user data, then the
// operation's own words (texts and arrays as pointers, numbers widened to a word, the asset
// list's criteria as a pointer to them).
//
// Threads: Send may be called from any thread known to the thread library; HandleRequest runs on
// the workers.

#include "core/Service.h"

#include <initializer_list>

enum AsyncRequestCode : ServiceArgument {
    MESSAGE_ASYNCGETASSETLIST = 102,
    MESSAGE_ASYNCGETORPHANASSETCHECKRECMAP = 103,
    MESSAGE_ASYNCRESTOREGENERATERESTORERECS = 104,
    MESSAGE_ASYNCOPTIMIZEDB = 105,
    MESSAGE_ASYNCEXPORTCATALOG = 106,
    MESSAGE_ASYNCIMPORTCATALOG = 107,
    MESSAGE_ASYNCBACKUPCATALOG = 108,
    MESSAGE_ASYNCRESTORECATALOG = 109,
    MESSAGE_ASYNCCONVERTDATABASE = 110,
    MESSAGE_ASYNCIMPORTCATALOGFROMCONNECTION = 111,
    MESSAGE_ASYNCBACKUPGENERATEBACKUPRECS = 112,
    MESSAGE_ASYNCCONVERTAMBRYX = 113,
};

class CAsyncDatabaseRequestManager : public Service {
public:
    CAsyncDatabaseRequestManager();
    ~CAsyncDatabaseRequestManager() override;

    // 513 once a worker has accepted the request; 0 for a code it does not handle, a request
    // missing words, or a service that is not running.
    LONG Send(std::initializer_list<ServiceArgument> words);

protected:
    LONG HandleRequest(DWORD requesterId, LONG argumentCount, const ServiceArgument* arguments) override;
};
