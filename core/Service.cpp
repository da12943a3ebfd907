#include "core/Service.h"

#include "core/ThreadLib.h"
#include "platform/sync/Sync.h"
#include "platform/sync/SystemThread.h"

#include <cstdint>
#include <new>
#include <string>

namespace {

// Message words between requesters, the front desk and the workers.
constexpr LONG kWordRequest = 1;    // a request, or a worker's acknowledgement
constexpr LONG kWordWorkerAsk = 2;  // a worker asks for work; in a reply: finish

constexpr const char* kFrontDeskNames[] = {
    "Service::FrontDesk_SingleThreaded_ThreadFunc()",
    "Service::FrontDesk_MultiUnboundedNonpool_ThreadFunc()",
    "Service::FrontDesk_MultiBoundedNonpool_ThreadFunc()",
    "Service::FrontDesk_MultiStaticPool_ThreadFunc",
    "Service::FrontDesk_MultiBoundedDynamicPool_ThreadFunc",
};
constexpr const char kSingleWorkerSuffix[] = "::Worker_MultiUnBoundedNonPool_ThreadFunc()";
constexpr const char kBoundedWorkerName[] = "Service::Worker_MultiBoundedNonPool_ThreadFunc";
constexpr const char kPoolWorkerName[] = "Service::Worker_MultiPool_ThreadFunc";

bool Reply(DWORD to, LONG word, void* pointer = nullptr)
{
    ThreadMessage reply;
    reply.word = word;
    reply.pointer = pointer;
    return ThreadLib::Reply(to, &reply);
}

SizedBuffer IdKey(DWORD id)
{
    return SizedBuffer(&id, sizeof id);
}

void* IdItem(DWORD id)
{
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
}

DWORD ItemId(void* item)
{
    return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(item));
}

struct RequestFields {
    LONG count = 0;
    const ServiceArgument* arguments = nullptr;
    DWORD requester = 0;
};

RequestFields ReadRequest(const ServiceRequest& request)
{
    RequestFields fields;
    request.GetLongAt(0, &fields.count);
    fields.arguments = static_cast<const ServiceArgument*>(request.GetPointerAt(1));
    request.GetDWordAt(2, &fields.requester);
    return fields;
}

// The request the calling worker is handling, and whether its handler answered it, so that
// a handler that throws does not leave its requester waiting for ever.
thread_local DWORD t_requester = 0;
thread_local bool t_answered = false;
// The service whose front desk or worker the calling thread is.
thread_local const Service* t_ownService = nullptr;

}  // namespace

Service::Service(const ServiceSettings& settings)
    : name_(settings.name), model_(settings.model), bound_(settings.bound)
{
    if (model_ == SingleThreaded || model_ == MultiUnboundedNonpool)
        bound_ = 0;
    else if (bound_ == 0)
        bound_ = kDefaultBound;
}

Service::~Service()
{
    delete workers_;
}

std::int32_t Service::GetWorkerCount()
{
    return workers_ ? workers_->GetRowCount() : 0;
}

// ---------------------------------------------------------------------------------------
// Requesters

LONG Service::SendRequest(Service* service, LONG argumentCount, const ServiceArgument* arguments)
{
    if (!service || argumentCount <= 0 || !arguments)
        return kServiceRequestRefused;
    if (service->IsStopping() && arguments[0] != kServiceStop)
        return kServiceRequestRefused;
    LONG word = kServiceRequestRefused;
    return service->Deliver(argumentCount, arguments, &word) ? word : kServiceRequestRefused;
}

bool Service::Deliver(LONG argumentCount, const ServiceArgument* arguments, LONG* word)
{
    DWORD frontDesk = frontDesk_.load();
    if (!frontDesk)
        return false;
    DWORD self = GetCurrentThreadId();
    ServiceRequest request(3);
    if (!request.SetLongAt(0, argumentCount) || !request.SetPointerAt(1, arguments) || !request.SetDWordAt(2, self))
        return false;
    ThreadMessage message;
    message.word = kWordRequest;
    message.pointer = &request;
    DWORD replier = ThreadLib::Send(frontDesk, &message);
    // Woken without a reply (the front desk ended) is not an answer.
    if (replier == 0 || replier == self)
        return false;
    *word = message.word;
    return true;
}

bool Service::Start()
{
    if (IsStarted() || frontDesk_.load())
        return false;
    if (model_ < SingleThreaded || model_ > MultiBoundedDynamicPool)
        return false;
    if (model_ >= MultiBoundedNonpool && bound_ < 1)
        return false;
    if (model_ != SingleThreaded && !workers_) {
        workers_ = new (std::nothrow) KeyedRowTable(kWorkerTableColumns, kWorkerTableBuckets);
        if (!workers_)
            return false;
    }
    DWORD frontDesk = ThreadLib::CreateThread(&FrontDeskThread, this, true);
    if (!frontDesk)
        return false;
    ThreadLib::SetThreadName(frontDesk, kFrontDeskNames[model_]);
    frontDesk_.store(frontDesk);
    ThreadLib::StartThread(frontDesk);
    if (model_ == MultiStaticPool) {
        for (LONG i = 0; i < bound_; ++i)
            CreateWorker(&PoolWorkerThread, kPoolWorkerName);
    }

    ServiceArgument code = kServiceStart;
    LONG word = 0;
    bool delivered = Deliver(1, &code, &word);
    started_.store(delivered && word ? 1 : 0);
    if (IsStarted())
        return true;
    // The front desk ends by itself after a refused start; otherwise it is asked to.
    ThreadLib::TerminateThread(frontDesk);
    EndWorkers();
    frontDesk_.store(0);
    return false;
}

bool Service::Stop()
{
    // From its own front desk or worker a stop would wait for the calling thread itself.
    if (t_ownService == this)
        return false;
    ServiceArgument code = kServiceStop;
    LONG word = 0;
    DWORD frontDesk = frontDesk_.load();
    if (Deliver(1, &code, &word)) {
        // The front desk ends right after its answer; once it has, nothing runs against this.
        ThreadLib::WaitForThreadEnd(frontDesk, INFINITE);
        frontDesk_.store(0);
        started_.store(0);
        stopping_.store(0);
        return true;
    }
    // Workers are taken down here only when no front desk can still be using them.
    if (frontDesk && ThreadLib::GetThreadState(frontDesk) != kThreadEnded)
        return false;
    StopWorkers();
    frontDesk_.store(0);
    started_.store(0);
    return false;
}

bool Service::Cancel()
{
    if (IsStopping())
        return false;
    ServiceArgument code = kServiceCancel;
    LONG word = 0;
    return Deliver(1, &code, &word);
}

bool Service::AnswerRequest(DWORD requesterId, LONG result)
{
    ThreadMessage reply;
    reply.word = result;
    if (!ThreadLib::ReplyAs(requesterId, frontDesk_.load(), &reply))
        return false;
    if (requesterId == t_requester)
        t_answered = true;
    return true;
}

void Service::HandleOnWorker(DWORD requesterId, LONG argumentCount, const ServiceArgument* arguments)
{
    t_requester = requesterId;
    t_answered = false;
    try {
        HandleRequest(requesterId, argumentCount, arguments);
    } catch (...) {
        // The exception still ends the worker and is reported by the thread library. Its row
        // goes first, so that the request after this one finds room for a new worker.
        RemoveWorkerRow(GetCurrentThreadId());
        if (!t_answered)
            AnswerRequest(requesterId, kServiceRequestRefused);
        t_requester = 0;
        throw;
    }
    t_requester = 0;
}

// ---------------------------------------------------------------------------------------
// Front desk

unsigned Service::FrontDeskThread(void* service)
{
    static_cast<Service*>(service)->RunFrontDesk();
    return 0;
}

bool Service::OnFrontDesk() const
{
    return frontDesk_.load() == GetCurrentThreadId();
}

void Service::RunFrontDesk()
{
    t_ownService = this;
    OnFrontDeskStart();
    for (;;) {
        ThreadMessage message;
        DWORD sender = ThreadLib::Receive(&message);
        if (!sender) {
            // Asked to stop without a stop request (a failed start, the library's shut-down).
            if (ThreadLib::IsStopRequested()) {
                OnFrontDeskEnd();
                return;
            }
            continue;
        }
        if (message.word == kWordWorkerAsk && model_ >= MultiBoundedNonpool) {
            WorkerAsksForWork(sender);
            continue;
        }
        if (message.word != kWordRequest || !message.pointer) {
            Reply(sender, kServiceRequestRefused);
            continue;
        }
        if (!HandleAtFrontDesk(sender, static_cast<ServiceRequest*>(message.pointer)))
            return;
    }
}

bool Service::HandleAtFrontDesk(DWORD sender, ServiceRequest* request)
{
    RequestFields fields = ReadRequest(*request);
    // A request must name its own sender: the answer goes to the requester.
    if (fields.count <= 0 || !fields.arguments || fields.requester != sender) {
        Reply(sender, kServiceRequestRefused);
        return true;
    }
    switch (fields.arguments[0]) {
    case kServiceStart: {
        stopping_.store(0);
        if (model_ == SingleThreaded || model_ == MultiUnboundedNonpool)
            ThreadLib::SetThreadName(GetCurrentThreadId(), GetName());
        bool started = OnStart();
        if (!started)
            OnFrontDeskEnd();
        Reply(sender, started ? 1 : 0);
        return started;
    }
    case kServiceStop: {
        bool workersStopped = model_ == SingleThreaded || StopWorkers();
        bool stopped = OnStop();
        OnFrontDeskEnd();
        Reply(sender, stopped && workersStopped ? 1 : 0);
        return false;
    }
    case kServiceCancel: {
        stopping_.store(1);
        bool workersCancelled = model_ == SingleThreaded || CancelWorkers();
        bool cancelled = OnCancel();
        Reply(sender, model_ == SingleThreaded || (cancelled && workersCancelled) ? 1 : 0);
        return true;
    }
    default:
        // A request that slipped past SendRequest's check while a cancel was on its way would
        // otherwise wait for a worker that never comes.
        if (IsStopping())
            Reply(sender, kServiceRequestRefused);
        else
            Dispatch(sender, request);
        return true;
    }
}

void Service::Dispatch(DWORD sender, ServiceRequest* request)
{
    switch (model_) {
    case SingleThreaded: {
        RequestFields fields = ReadRequest(*request);
        Reply(sender, HandleRequest(fields.requester, fields.count, fields.arguments));
        break;
    }
    case MultiUnboundedNonpool:
        DispatchToNewWorker(sender, request);
        break;
    case MultiBoundedNonpool:
        if (Queue(sender, request) && workers_->GetRowCount() < bound_)
            CreateWorker(&PoolWorkerThread, kBoundedWorkerName);
        break;
    default:
        DispatchToPool(sender, request);
        break;
    }
}

void Service::DispatchToNewWorker(DWORD sender, ServiceRequest* request)
{
    std::string name = std::string(GetName()) + kSingleWorkerSuffix;
    DWORD worker = CreateWorker(&SingleWorkerThread, name.c_str());
    ThreadMessage message;
    message.word = kWordRequest;
    message.pointer = request;
    DWORD replier = worker ? ThreadLib::Send(worker, &message) : 0;
    if (replier == 0 || replier == GetCurrentThreadId() || message.word == 0)
        Reply(sender, kServiceRequestRefused);
}

void Service::DispatchToPool(DWORD sender, ServiceRequest* request)
{
    if (GiveToIdleWorker(request))
        return;
    if (!Queue(sender, request))
        return;
    // A static pool is full unless a worker was lost to an exception: it is replaced.
    if (workers_->GetRowCount() < bound_)
        CreateWorker(&PoolWorkerThread, kPoolWorkerName);
}

bool Service::GiveToIdleWorker(ServiceRequest* request)
{
    while (idle_.GetCount() > 0) {
        DWORD worker = ItemId(idle_.RemoveHead());
        if (Reply(worker, kWordRequest, request))
            return true;
    }
    return false;
}

bool Service::Queue(DWORD sender, ServiceRequest* request)
{
    if (pending_.AddTail(request))
        return true;
    Reply(sender, kServiceRequestRefused);
    return false;
}

void Service::WorkerAsksForWork(DWORD worker)
{
    if (!IsStopping() && pending_.GetCount() > 0) {
        Reply(worker, kWordRequest, pending_.RemoveHead());
        return;
    }
    if (IsStopping() || model_ == MultiBoundedNonpool || !idle_.AddTail(IdItem(worker))) {
        RemoveWorkerRow(worker);
        Reply(worker, kWordWorkerAsk);
    }
}

void Service::AnswerQueuedRequests()
{
    // Only the front desk may read the queue: the requests lie in their requesters' calls,
    // which last only while the front desk keeps them waiting.
    if (!OnFrontDesk()) {
        pending_.RemoveAll();
        return;
    }
    while (pending_.GetCount() > 0) {
        RequestFields fields = ReadRequest(*static_cast<ServiceRequest*>(pending_.RemoveHead()));
        Reply(fields.requester, kServiceRequestRefused);
    }
}

bool Service::FinishIdleWorkers()
{
    bool removed = true;
    while (idle_.GetCount() > 0) {
        DWORD worker = ItemId(idle_.RemoveHead());
        removed = RemoveWorkerRow(worker) && removed;
        if (OnFrontDesk())
            Reply(worker, kWordWorkerAsk);
    }
    return removed;
}

bool Service::CancelWorkers()
{
    AnswerQueuedRequests();
    return FinishIdleWorkers();
}

bool Service::StopWorkers()
{
    stopping_.store(1);
    AnswerQueuedRequests();
    FinishIdleWorkers();
    EndWorkers();
    if (workers_)
        workers_->TakeAll();
    return true;
}

// ---------------------------------------------------------------------------------------
// Workers

DWORD Service::CreateWorker(ThreadFunction function, const char* name)
{
    DWORD worker = ThreadLib::CreateThread(function, this, true);
    if (!worker)
        return 0;
    ThreadLib::SetThreadName(worker, name);
    BufferArray row(kWorkerTableColumns);
    if (!row.SetDWordAt(0, worker) || !workers_->Insert(row)) {
        ThreadLib::TerminateThread(worker);
        return 0;
    }
    {
        std::lock_guard<std::mutex> guard(launchedLock_);
        // Workers that ended are forgotten, so the list stays as long as the live workers.
        std::erase_if(launched_, [](DWORD id) { return ThreadLib::WaitForThreadEnd(id, 0); });
        launched_.push_back(worker);
    }
    ThreadLib::StartThread(worker);
    return worker;
}

bool Service::RemoveWorkerRow(DWORD workerId)
{
    return workers_ && workers_->Remove(0, IdKey(workerId)).GetCount() > 0;
}

void Service::EndWorkers()
{
    std::vector<DWORD> workers;
    {
        std::lock_guard<std::mutex> guard(launchedLock_);
        workers.swap(launched_);
    }
    for (DWORD worker : workers)
        ThreadLib::TerminateThread(worker);
}

unsigned Service::SingleWorkerThread(void* service)
{
    static_cast<Service*>(service)->RunSingleWorker();
    return 0;
}

unsigned Service::PoolWorkerThread(void* service)
{
    static_cast<Service*>(service)->RunPoolWorker();
    return 0;
}

// Takes the worker's row out of the table when the worker leaves, also through an exception.
class Service::RowScope {
public:
    RowScope(Service& service, DWORD worker) : service_(service), worker_(worker) {}
    ~RowScope() { service_.RemoveWorkerRow(worker_); }
    RowScope(const RowScope&) = delete;
    RowScope& operator=(const RowScope&) = delete;

private:
    Service& service_;
    DWORD worker_;
};

void Service::RunSingleWorker()
{
    DWORD self = GetCurrentThreadId();
    RowScope row(*this, self);
    t_ownService = this;
    OnWorkerStart();
    ThreadMessage message;
    DWORD sender = ThreadLib::Receive(&message);
    if (sender && sender == frontDesk_.load() && message.word == kWordRequest && message.pointer) {
        RequestFields fields = ReadRequest(*static_cast<ServiceRequest*>(message.pointer));
        Reply(sender, kWordRequest);
        HandleOnWorker(fields.requester, fields.count, fields.arguments);
    } else if (sender) {
        Reply(sender, 0);
    }
    RemoveWorkerRow(self);
    OnWorkerEnd();
}

void Service::RunPoolWorker()
{
    DWORD self = GetCurrentThreadId();
    RowScope row(*this, self);
    t_ownService = this;
    OnWorkerStart();
    for (;;) {
        ThreadMessage message;
        message.word = kWordWorkerAsk;
        DWORD replier = ThreadLib::Send(frontDesk_.load(), &message);
        if (replier == 0 || replier == self || message.word != kWordRequest || !message.pointer)
            break;
        RequestFields fields = ReadRequest(*static_cast<ServiceRequest*>(message.pointer));
        HandleOnWorker(fields.requester, fields.count, fields.arguments);
    }
    // Normally the front desk removed the row when it told this worker to finish.
    RemoveWorkerRow(self);
    OnWorkerEnd();
}
