#pragma once
// Service: a request server on thread-library threads. Clients send requests with a blocking
// call; a front-desk thread receives every request and, by the service's threading model,
// handles it itself, hands it to a new worker, or queues it for a bounded set or a pool of
// workers. A derived class supplies HandleRequest and the optional hooks.
//
// Threading contract. Start, Stop, Cancel and SendRequest may be called from any thread that
// the thread library knows (created by it, initial or adopted); they block until the front
// desk answers. The pending queue and the idle-worker list belong to the front desk; the
// worker table is locked. HandleRequest runs on the front desk in model 0 and on a worker in
// the other models, where it answers its requester itself (AnswerRequest).
//
// Every request is answered. A cancel answers every queued request with
// kServiceRequestRefused and lets busy workers finish the request in hand; a stop does the
// same and then waits until every worker has ended (a busy handler may watch
// ThreadLib::IsStopRequested() or IsStopping() to hurry). Nothing is killed or suspended.
// Stop the service before destroying it.

#include "core/RowTable.h"
#include "core/ThreadLib.h"
#include "platform/base/Types.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

enum ServiceModel : LONG {
    SingleThreaded = 0,           // the front desk runs every request itself
    MultiUnboundedNonpool = 1,    // a new worker per request
    MultiBoundedNonpool = 2,      // workers on demand up to the bound; an idle one ends
    MultiStaticPool = 3,          // bound workers made at start
    MultiBoundedDynamicPool = 4,  // pool workers made on demand up to the bound
};

struct ServiceSettings {
    const char* name;
    LONG model;
    LONG bound;  // the most workers, or the pool size; 0 gives 20 in models 2 to 4
};

// One argument of a request: wide enough for a pointer.
using ServiceArgument = std::intptr_t;

// The first argument of a request.
enum ServiceRequestCode : ServiceArgument {
    kServiceStart = 0,
    kServiceStop = 1,
    kServiceCancel = 2,
};

// The result of a request that was refused, could not be delivered, or was dropped unhandled
// by a cancel or a stop.
constexpr LONG kServiceRequestRefused = 0;

// A request on its way to the front desk: three columns (argument count as a 4-byte LONG;
// pointer to the first argument, which lies in the requester's call; requester thread id as
// a 4-byte DWORD).
using ServiceRequest = BufferArray;

class Service {
public:
    static constexpr LONG kDefaultBound = 20;
    static constexpr std::int32_t kWorkerTableColumns = 4;
    static constexpr std::int32_t kWorkerTableBuckets = 4999;

    explicit Service(const ServiceSettings& settings);
    // Frees the worker table and the lists; it does not stop threads.
    virtual ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Creates the front desk (and, in model 3, the pool) and sends it a start request; true
    // when OnStart agreed. False for a service that runs already, a model outside 0 to 4, a
    // bound below 1 in models 2 to 4, or a failure; the threads made are then ended.
    bool Start();
    // Sends a stop request and waits until the front desk has ended; true when it was
    // delivered. When no front desk runs, calls StopWorkers and answers false. Refused (false)
    // on the service's own front desk and workers, which the stop would wait for.
    bool Stop();
    // Sends a cancel request; false at once when the service is stopping already.
    bool Cancel();

    // The reply word; kServiceRequestRefused for no arguments, for any request but a stop
    // while the service is stopping, or when the request was not answered.
    static LONG SendRequest(Service* service, LONG argumentCount, const ServiceArgument* arguments);

    const char* GetName() const { return name_.GetText(); }
    LONG GetModel() const { return model_; }
    LONG GetBound() const { return bound_; }
    bool IsStarted() const { return started_.load() != 0; }
    bool IsStopping() const { return stopping_.load() != 0; }
    DWORD GetFrontDeskThreadId() const { return frontDesk_.load(); }
    // The number of live workers in the worker table.
    std::int32_t GetWorkerCount();

protected:
    virtual bool OnStart() { return true; }
    virtual bool OnCancel() { return true; }
    virtual bool OnStop() { return true; }
    virtual void OnFrontDeskStart() {}
    virtual void OnFrontDeskEnd() {}
    virtual void OnWorkerStart() {}
    virtual void OnWorkerEnd() {}
    // Every request but start, stop and cancel. In models 1 to 4 it must answer its requester
    // (AnswerRequest) before it returns; in model 0 the front desk answers with its result.
    virtual LONG HandleRequest(DWORD requesterId, LONG argumentCount, const ServiceArgument* arguments) { return 1; }
    // On a cancel request (models 1 to 4), on the front desk: answers every queued request
    // with kServiceRequestRefused and tells idle workers to finish; busy ones finish their
    // request and are then told to finish. False when a worker's row could not be removed.
    virtual bool CancelWorkers();
    // On a stop request (models 1 to 4), on the front desk, and by Stop when no front desk
    // runs: answers queued requests as CancelWorkers does, asks every worker to stop and
    // waits until each has ended. True.
    virtual bool StopWorkers();

    // Answers a requester on behalf of the front desk with result as the reply word; false when
    // it was answered already or is not waiting. A handler that throws before it answered has
    // its requester answered with kServiceRequestRefused.
    bool AnswerRequest(DWORD requesterId, LONG result);

private:
    static unsigned FrontDeskThread(void* service);
    static unsigned SingleWorkerThread(void* service);
    static unsigned PoolWorkerThread(void* service);

    // Sends a request to the front desk; false when it was not answered.
    bool Deliver(LONG argumentCount, const ServiceArgument* arguments, LONG* word);
    void RunFrontDesk();
    // Handles one request on the front desk; false when the front desk ends.
    bool HandleAtFrontDesk(DWORD sender, ServiceRequest* request);
    void Dispatch(DWORD sender, ServiceRequest* request);
    void DispatchToNewWorker(DWORD sender, ServiceRequest* request);
    void DispatchToPool(DWORD sender, ServiceRequest* request);
    void WorkerAsksForWork(DWORD worker);
    bool GiveToIdleWorker(ServiceRequest* request);
    bool Queue(DWORD sender, ServiceRequest* request);
    void AnswerQueuedRequests();
    bool FinishIdleWorkers();

    class RowScope;
    void RunSingleWorker();
    void RunPoolWorker();
    void HandleOnWorker(DWORD requesterId, LONG argumentCount, const ServiceArgument* arguments);

    DWORD CreateWorker(ThreadFunction function, const char* name);
    bool RemoveWorkerRow(DWORD workerId);
    // Asks every worker made so far to stop and waits for each.
    void EndWorkers();
    bool OnFrontDesk() const;

    CountedString name_;
    LONG model_;
    LONG bound_;
    std::atomic<LONG> started_{0};
    std::atomic<LONG> stopping_{0};
    std::atomic<DWORD> frontDesk_{0};
    PointerList pending_;  // ServiceRequest* of blocked requesters, oldest first (front desk)
    PointerList idle_;     // ids of pool workers waiting at the front desk (front desk)
    KeyedRowTable* workers_ = nullptr;
    std::mutex launchedLock_;
    std::vector<DWORD> launched_;  // every worker made and not yet waited for
};
