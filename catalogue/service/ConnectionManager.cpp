#include "catalogue/service/ConnectionManager.h"

#include "core/DBStatus.h"
#include "core/ThreadLib.h"
#include "platform/base/Debug.h"

#include <cstdio>
#include <thread>

namespace {

constexpr std::int32_t kKeyColumns = 2;
constexpr std::int32_t kBuckets = 23;

// Every run of every manager gets its own generation, so a thread's cached record of an
// earlier run (or of a manager since destroyed) is never taken for a current one.
std::atomic<std::uint64_t> g_generations{0};

struct CachedLookup {
    std::uint64_t generation = 0;
    std::string path;
    DBConnectionRecord* record = nullptr;
};
constexpr int kCachedLookups = 4;
thread_local CachedLookup t_lookups[kCachedLookups];
thread_local int t_nextLookup = 0;

// Tickets name special connections while they are attached; no two live ones share a value.
std::atomic<int> g_nextTicket{0};

int NewTicket()
{
    for (;;) {
        const int ticket = ++g_nextTicket;
        if (ticket > 0)
            return ticket;
        g_nextTicket.store(0);
    }
}

void TraceConnection(const char* format, long long value)
{
    char line[256];
    std::snprintf(line, sizeof line, format, value);
    std::string text(line);
    text += "\r\n";
    OutputDebugString(text.c_str());
}

void TraceConnection(const char* text)
{
    std::string line(text);
    line += "\r\n";
    OutputDebugString(line.c_str());
}

SizedBuffer PathKey(const std::string& key)
{
    return SizedBuffer(key.c_str(), static_cast<DWORD>(key.size() + 1));
}

DBConnectionRecord* RecordOf(const BufferArray& row)
{
    return static_cast<DBConnectionRecord*>(row.GetPointerAt(1));
}

// Holds a SemaphoreLock for a scope.
class Hold {
public:
    explicit Hold(SemaphoreLock& lock) : lock_(lock) { lock_.Lock(); }
    ~Hold() { lock_.Unlock(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    SemaphoreLock& lock_;
};

} // namespace

CConnectionManager& CConnectionManager::Instance()
{
    static CConnectionManager manager;
    return manager;
}

CConnectionManager::CConnectionManager() : KeyedRowTable(kKeyColumns, kBuckets), generation_(++g_generations) {}

CConnectionManager::~CConnectionManager()
{
    if (timeoutThread_.load()) {
        state_.store(2);
        timeoutStop_.Unlock();
        if (!timeoutExit_.LockTimeout(2 * timing_.tickMilliseconds))
            ThreadLib::TerminateThread(timeoutThread_.load());
    }
    idlePool_.RemoveAll();
    for (BufferArray& row : TakeAll()) {
        std::lock_guard<std::mutex> hold(retiredLock_);
        retired_.push_back(RecordOf(row));
    }
    DestroyRetiredRecords();
}

void CConnectionManager::DestroyRetiredRecords()
{
    std::lock_guard<std::mutex> hold(retiredLock_);
    for (DBConnectionRecord* record : retired_) {
        delete record->special;
        delete record;
    }
    retired_.clear();
}

void CConnectionManager::SetTickHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> hold(tickHookLock_);
    tickHook_ = std::move(hook);
}

std::string CConnectionManager::NormalisePath(const std::string& path)
{
    // Trailing blanks belong to the folder's name on this system: only the separator is added.
    if (path.empty() || path.back() == '/')
        return path;
    return path + '/';
}

// ---- Records ----------------------------------------------------------------------------------

DBConnectionRecord* CConnectionManager::FindDatabaseRecord(const std::string& key)
{
    return RecordOf(Lookup(0, PathKey(key)));
}

DBConnectionRecord* CConnectionManager::CachedRecord(const std::string& path) const
{
    const std::uint64_t generation = generation_.load();
    for (const CachedLookup& lookup : t_lookups)
        if (lookup.generation == generation && lookup.record && lookup.path == path)
            return lookup.record;
    return nullptr;
}

void CConnectionManager::CacheRecord(const std::string& path, DBConnectionRecord* record,
                                     std::uint64_t generation) const
{
    CachedLookup& lookup = t_lookups[t_nextLookup];
    t_nextLookup = (t_nextLookup + 1) % kCachedLookups;
    lookup.generation = generation;
    lookup.path = path;
    lookup.record = record;
}

DBConnectionRecord* CConnectionManager::GetDatabaseRecord(const std::string& path)
{
    if (DBConnectionRecord* cached = CachedRecord(path))
        return cached;
    // Taken before the look-up: a shut-down meanwhile leaves the cached entry stale at once.
    const std::uint64_t generation = generation_.load();
    const std::string key = NormalisePath(path);
    if (key.empty())
        return nullptr;
    DBConnectionRecord* existing = FindDatabaseRecord(key);
    if (!existing)
        existing = InsertDatabaseRecord(key);
    if (existing)
        CacheRecord(path, existing, generation);
    return existing;
}

DBConnectionRecord* CConnectionManager::InsertDatabaseRecord(const std::string& key)
{
    auto* record = new (std::nothrow) DBConnectionRecord;
    if (!record)
        return nullptr;
    record->key = key;
    BufferArray row(kKeyColumns);
    row.SetAt(0, PathKey(key));
    row.SetPointerAt(1, record);
    BufferArray found;
    bool existed = false;
    if (!FindOrInsert(0, PathKey(key), &found, row, &existed)) {
        delete record;
        return nullptr;
    }
    if (existed) {
        delete record;
        return RecordOf(found);
    }
    // The engine's log of an earlier run goes when the catalogue is first used in this one.
    std::remove((key + "C4.log").c_str());
    return record;
}

// ---- Start and end ----------------------------------------------------------------------------

int CConnectionManager::Init(unsigned poolMaximum, bool startTimeoutThread)
{
    {
        Hold hold(managerLock_);
        if (poolMaximum != 0)
            pool_.maximum = poolMaximum;
    }
    state_.store(0);
    generation_.store(++g_generations);
    if (startTimeoutThread && !timeoutThread_.load()) {
        const DWORD id = ThreadLib::CreateThread(&CConnectionManager::TimeoutThreadFunc, this, true);
        if (id) {
            ThreadLib::SetThreadName(id, "CConnectionManager::TimeoutThreadFunc");
            timeoutThread_.store(id);
            if (!ThreadLib::StartThread(id))
                timeoutThread_.store(0);
        }
    }
    return CONNECTION_SUCCESS;
}

int CConnectionManager::UnInit()
{
    state_.store(2);
    generation_.store(++g_generations);
    {
        Hold hold(exclusiveWaitLock_);
        for (int i = 0; i < exclusiveWaitCount_; ++i)
            exclusiveWait_.Unlock();
    }
    if (const DWORD thread = timeoutThread_.load()) {
        timeoutStop_.Unlock();
        if (!timeoutExit_.LockTimeout(timing_.shutdownWaitMilliseconds))
            ThreadLib::TerminateThread(thread);
        timeoutThread_.store(0);
    }
    if (waiters_.GetCount() > 0) {
        TraceConnection("*********************CConnectionManager::UnInit-1 Shutting down but there are still waiters");
        const bool locked = managerLock_.LockTimeout(timing_.shutdownWaitMilliseconds);
        while (auto* node = static_cast<WaiterQueueNode*>(waiters_.RemoveHead())) {
            node->handed = nullptr;
            node->wake.Unlock();
        }
        if (locked)
            managerLock_.Unlock();
    }
    for (int round = 0; round < timing_.shutdownRounds; ++round) {
        const bool locked = managerLock_.LockTimeout(timing_.shutdownWaitMilliseconds);
        const bool allBack = pool_.count == static_cast<unsigned>(idlePool_.GetSize());
        if (!allBack)
            TraceConnection(
                "*********************CConnectionManager::UnInit-2 Shutting down but not all connections have "
                "been returned");
        if (locked)
            managerLock_.Unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(timing_.shutdownRoundSleepMilliseconds));
    }
    {
        Hold hold(managerLock_);
        for (ServiceConnection* connection : [this] {
                 std::vector<ServiceConnection*> all;
                 while (ServiceConnection* c = idlePool_.RemoveOldest())
                     all.push_back(c);
                 return all;
             }())
            pool_.ReleaseConnection(connection);
    }
    std::lock_guard<std::mutex> hold(retiredLock_);
    for (BufferArray& row : TakeAll()) {
        DBConnectionRecord* record = RecordOf(row);
        // A special connection still in its holder's hands is destroyed when it comes back.
        if (record->special && record->useLock.LockTimeout(0)) {
            Hold managerHold(managerLock_);
            pool_.ReleaseConnection(record->special);
            record->special = nullptr;
            record->useLock.Unlock();
        }
        retired_.push_back(record);
    }
    return CONNECTION_SUCCESS;
}

// ---- Obtaining and giving back ----------------------------------------------------------------

int CConnectionManager::ObtainConnection(const std::string& path, ServiceConnection** connection, int ticket)
{
    *connection = nullptr;
    if (state_.load() != 0)
        return CONNECTION_SHUTTING_DOWN;
    DBConnectionRecord* record = GetDatabaseRecord(path);
    if (!record) {
        TraceConnection("CConnectionManager::ObtainConnection-1");
        return CONNECTION_NOT_MADE;
    }
    record->recordLock.Lock();
    if (ticket != 0) {
        if (!record->special || record->ticket != ticket) {
            record->recordLock.Unlock();
            TraceConnection("CConnectionManager::ObtainConnection-3 invalid ticket %d", ticket);
            return CONNECTION_BAD_TICKET;
        }
        if (record->flags == 0) {
            record->recordLock.Unlock();
            TraceConnection(
                "CConnectionManager::ObtainConnection-4 Trying to use a ticket (%d) on a DB with no exclusive or "
                "optimized connections",
                ticket);
            return CONNECTION_NOT_VALID;
        }
        record->recordLock.Unlock();
        record->useLock.Lock();
        record->recordLock.Lock();
        if (record->special && record->ticket == ticket) {
            record->countdown = -1;
            *connection = record->special;
            record->recordLock.Unlock();
            return CONNECTION_SUCCESS;
        }
        record->recordLock.Unlock();
        record->useLock.Unlock();
        TraceConnection("CConnectionManager::ObtainConnection-5 invalid ticket %d", ticket);
        return CONNECTION_BAD_TICKET;
    }
    while (record->flags & DBConnectionRecord::kExclusive) {
        record->recordLock.Unlock();
        TraceConnection(
            "CConnectionManager::ObtainConnection-2 Exclusive connection created so no normal connections are "
            "allowed");
        {
            Hold hold(exclusiveWaitLock_);
            ++exclusiveWaitCount_;
            TraceConnection("number of waiting connections in ObtainExclusiveConnection: %d", exclusiveWaitCount_);
        }
        const auto leave = [this] {
            Hold hold(exclusiveWaitLock_);
            --exclusiveWaitCount_;
            TraceConnection("decrementing number of waiting connections in ObtainExclusiveConnection: %d",
                            exclusiveWaitCount_);
        };
        if (state_.load() != 0) {
            leave();
            return CONNECTION_SHUTTING_DOWN;
        }
        exclusiveWait_.LockTimeout(timing_.exclusivePollMilliseconds);
        leave();
        if (state_.load() != 0)
            return CONNECTION_SHUTTING_DOWN;
        record->recordLock.Lock();
    }
    record->gate.EnterShared();
    record->recordLock.Unlock();
    return GetConnection(kNormal, record->key, 0, record, connection, 0);
}

void CConnectionManager::ReleaseForMode(int mode, DBConnectionRecord* record)
{
    if (mode == kOptimizedMode || mode == kExclusiveMode) {
        Hold hold(record->recordLock);
        record->flags &= mode == kOptimizedMode ? ~DBConnectionRecord::kOptimized : ~DBConnectionRecord::kExclusive;
    }
    if (mode == kExclusiveMode)
        record->gate.LeaveExclusive();
    else
        record->gate.LeaveShared();
}

int CConnectionManager::HandOut(int mode, DBConnectionRecord* record, ServiceConnection* made, std::uint32_t value,
                                ServiceConnection** connection, int code)
{
    if (mode == kOptimizedMode)
        SetSpecialConnection(record, made, false, value);
    else if (mode == kExclusiveMode)
        AttachSpecial(record, made, true);
    *connection = made;
    return code;
}

int CConnectionManager::GetConnection(int mode, const std::string& key, std::uint32_t value,
                                      DBConnectionRecord* record, ServiceConnection** connection, int connectType)
{
    if (mode < kNormal || mode > kExclusiveMode) {
        TraceConnection("CConnectionManager::GetConnection-1");
        return CONNECTION_NOT_VALID;
    }
    managerLock_.Lock();
    const auto fail = [&](int code) {
        managerLock_.Unlock();
        ReleaseForMode(mode, record);
        return code;
    };
    if (state_.load() != 0)
        return fail(CONNECTION_SHUTTING_DOWN);
    if (static_cast<unsigned>(waiters_.GetCount()) >= maximumWaiters_) {
        TraceConnection("CConnectionManager::GetConnection-2 Max waiters reached");
        return fail(CONNECTION_LIMIT);
    }
    // Waiting is in arrival order: nobody passes a caller already in line.
    bool queueFirst = waiters_.GetCount() > 0;
    if (!queueFirst) {
        if (mode != kExclusiveMode) {
            if (ServiceConnection* idle = idlePool_.DelCollectionQHead(&record->idleList)) {
                managerLock_.Unlock();
                return HandOut(mode, record, idle, value, connection, CONNECTION_SUCCESS);
            }
        } else {
            // The exclusive connection is to be its catalogue's only one.
            for (ServiceConnection* idle : idlePool_.DetachDatabaseList(&record->idleList))
                pool_.ReleaseConnection(idle);
        }
    }
    bool waitedBefore = false;
    for (;;) {
        if (!queueFirst) {
            ServiceConnection* made = nullptr;
            bool retry = false;
            int code;
            do
                code = GetNewConnection(key, mode == kExclusiveMode ? connectType : 0, &made, &retry);
            while (code == CONNECTION_POOL_FULL && retry);
            if (code == CONNECTION_SUCCESS || code == DB_STATUS_NO_CATALOGUE) {
                managerLock_.Unlock();
                return HandOut(mode, record, made, value, connection, code);
            }
            if (code != CONNECTION_POOL_FULL) {
                TraceConnection("CConnectionManager::GetConnection-4");
                return fail(code);
            }
        }
        queueFirst = false;
        WaiterQueueNode node(key);
        if (!CreateAndInsertWaiterQueueNode(&node, waitedBefore)) {
            TraceConnection(waitedBefore ? "CConnectionManager::GetConnection-5"
                                         : "CConnectionManager::GetConnection-3");
            return fail(CONNECTION_NOT_MADE);
        }
        managerLock_.Unlock();
        node.wake.Lock();
        waitedBefore = true;
        if (state_.load() == 2) {
            if (node.handed) {
                Hold hold(managerLock_);
                pool_.ReleaseConnection(node.handed);
            }
            ReleaseForMode(mode, record);
            return CONNECTION_SHUTTING_DOWN;
        }
        if (mode != kExclusiveMode && node.handed && node.handed->IsConnected())
            return HandOut(mode, record, node.handed, value, connection, CONNECTION_SUCCESS);
        managerLock_.Lock();
        // An exclusive opener never takes a connection made for others: it frees the slot and
        // makes its own.
        if (node.handed)
            pool_.ReleaseConnection(node.handed);
        if (state_.load() != 0)
            return fail(CONNECTION_SHUTTING_DOWN);
    }
}

int CConnectionManager::GetNewConnection(const std::string& key, int connectType, ServiceConnection** made,
                                         bool* retry)
{
    const int code = pool_.GetNewConnection(made, key, connectType);
    if (code == CONNECTION_POOL_FULL) {
        ServiceConnection* oldest = idlePool_.RemoveOldest();
        *retry = oldest != nullptr;
        if (oldest)
            pool_.ReleaseConnection(oldest);
        return code;
    }
    if (code != CONNECTION_SUCCESS && code != DB_STATUS_NO_CATALOGUE)
        TraceConnection("CConnectionManager::GetNewConnection-1");
    return code;
}

bool CConnectionManager::CreateAndInsertWaiterQueueNode(WaiterQueueNode* node, bool waitedBefore)
{
    bool inserted;
    if (waitedBefore)
        inserted = waiters_.AddHead(node);
    else
        inserted = static_cast<unsigned>(waiters_.GetCount()) < maximumWaiters_ && waiters_.AddTail(node);
    if (!inserted)
        TraceConnection("CConnectionManager::CreateAndInsertWaiterQueueNode-1");
    return inserted;
}

void CConnectionManager::ReturnNormalConnection(IdleConnectionNode* catalog, ServiceConnection* connection)
{
    if (waiters_.GetCount() > 0) {
        if (auto* node = static_cast<WaiterQueueNode*>(waiters_.RemoveHead())) {
            if (node->path == connection->GetDBPath() && connection->IsConnected()) {
                node->handed = connection;
            } else {
                node->handed = nullptr;
                pool_.ReleaseConnection(connection);
            }
            node->wake.Unlock();
            return;
        }
        TraceConnection("CConnectionManager::ReturnNormalConnection-1");
    }
    if (connection->IsConnected() && idlePool_.AddConnection(catalog, connection))
        return;
    pool_.ReleaseConnection(connection);
}

void CConnectionManager::DestroyConnectionAndWakeWaiter(ServiceConnection* connection)
{
    pool_.ReleaseConnection(connection);
    if (auto* node = static_cast<WaiterQueueNode*>(waiters_.RemoveHead())) {
        node->handed = nullptr;
        node->wake.Unlock();
    }
}

int CConnectionManager::ReleaseConnection(ServiceConnection* connection)
{
    if (!connection)
        return 0;
    if (state_.load() != 0)
        return ReleaseAfterShutdown(connection);
    DBConnectionRecord* record = GetDatabaseRecord(connection->GetDBPath());
    if (!record) {
        TraceConnection("CConnectionManager::ReleaseConnection-1");
        return 0;
    }
    record->recordLock.Lock();
    if (record->flags != 0) {
        if ((record->flags & DBConnectionRecord::kExclusive) && !(record->flags & DBConnectionRecord::kOptimized) &&
            connection != record->special)
            TraceConnection("CConnectionManager::ReleaseConnection-2 Exclusive flag set but not returning a different "
                            "connection");
        if (connection == record->special) {
            record->countdown = kSpecialTimeoutTicks;
            record->recordLock.Unlock();
            record->useLock.Unlock();
            return 1;
        }
    }
    record->recordLock.Unlock();
    {
        Hold hold(managerLock_);
        ReturnNormalConnection(&record->idleList, connection);
    }
    record->gate.LeaveShared();
    return 1;
}

int CConnectionManager::ReleaseAfterShutdown(ServiceConnection* connection)
{
    // Shutting down or shut down: nothing is parked or handed on any more. The record, live or
    // retired, still gets its gate and use lock back, so no late caller finds them taken.
    std::lock_guard<std::mutex> retiredHold(retiredLock_);
    const std::string key = NormalisePath(connection->GetDBPath());
    DBConnectionRecord* record = FindDatabaseRecord(key);
    for (auto it = retired_.begin(); !record && it != retired_.end(); ++it)
        if ((*it)->special == connection)
            record = *it;
    if (!record) {
        Hold hold(managerLock_);
        pool_.ReleaseConnection(connection);
        return 1;
    }
    record->recordLock.Lock();
    const bool special = connection == record->special;
    if (special) {
        record->special = nullptr;
        record->ticket = 0;
        record->flags = 0;
        record->countdown = -1;
    }
    record->recordLock.Unlock();
    {
        Hold hold(managerLock_);
        pool_.ReleaseConnection(connection);
    }
    if (special)
        record->useLock.Unlock();
    else
        record->gate.LeaveShared();
    return 1;
}

// ---- Special connections ----------------------------------------------------------------------

void CConnectionManager::AttachSpecial(DBConnectionRecord* record, ServiceConnection* connection, bool exclusive)
{
    Hold hold(record->recordLock);
    record->special = connection;
    record->specialExclusive = exclusive;
    record->ticket = NewTicket();
    record->countdown = kSpecialTimeoutTicks;
}

void CConnectionManager::SetSpecialConnection(DBConnectionRecord* record, ServiceConnection* connection,
                                              bool skipStart, std::uint32_t value)
{
    AttachSpecial(record, connection, false);
    if (!skipStart)
        connection->StartOptimization(value);
}

int CConnectionManager::OpenExclusiveConnection(const std::string& path, int* ticket, int connectType)
{
    if (connectType == 0)
        return CONNECTION_NO_CONNECT_TYPE;
    return OpenConnection(true, path, 0, ticket, connectType);
}

int CConnectionManager::OpenOwnExclusiveConnection(const std::string& path, int* ticket, int connectType)
{
    if (connectType == 0)
        return CONNECTION_NO_CONNECT_TYPE;
    return OpenConnection(true, path, 0, ticket, connectType, true);
}

int CConnectionManager::OpenOptimizedConnection(const std::string& path, std::uint32_t optimizationFlags,
                                                int* ticket)
{
    return OpenConnection(false, path, optimizationFlags, ticket, 0);
}

int CConnectionManager::OpenConnection(bool exclusive, const std::string& path, std::uint32_t value, int* ticket,
                                       int connectType, bool refuseBehindOptimized)
{
    if (state_.load() != 0)
        return CONNECTION_SHUTTING_DOWN;
    DBConnectionRecord* record = GetDatabaseRecord(path);
    if (!record) {
        TraceConnection("CConnectionManager::OpenConnection-1");
        return CONNECTION_NOT_MADE;
    }
    record->recordLock.Lock();
    ServiceConnection* connection = nullptr;
    int code;
    if (exclusive) {
        if (record->flags & DBConnectionRecord::kExclusive) {
            record->recordLock.Unlock();
            TraceConnection("CConnectionManager::OpenConnection-2 Trying to create a second exclusive connection");
            return CONNECTION_LIMIT;
        }
        if (refuseBehindOptimized && (record->flags & DBConnectionRecord::kOptimized)) {
            record->recordLock.Unlock();
            TraceConnection(
                "CConnectionManager::OpenConnection-4 Trying to create an exclusive connection of its own while an "
                "optimized one exists");
            return CONNECTION_LIMIT;
        }
        record->flags |= DBConnectionRecord::kExclusive;
        record->recordLock.Unlock();
        record->gate.EnterExclusive();
        code = GetConnection(kExclusiveMode, record->key, 0, record, &connection, connectType);
    } else {
        if (record->flags & (DBConnectionRecord::kExclusive | DBConnectionRecord::kOptimized)) {
            record->recordLock.Unlock();
            TraceConnection(
                "CConnectionManager::OpenConnection-3 Trying to create an optimiezd connection when an optimized "
                "or exclusive already exists");
            return CONNECTION_LIMIT;
        }
        record->flags |= DBConnectionRecord::kOptimized;
        record->gate.EnterShared();
        record->recordLock.Unlock();
        code = GetConnection(kOptimizedMode, record->key, value, record, &connection, 0);
    }
    if (!connection)
        return code;
    int newTicket;
    {
        Hold hold(record->recordLock);
        newTicket = record->ticket;
    }
    if (code != CONNECTION_SUCCESS) {
        // The folder holds no catalogue: nobody would ever close a special connection whose
        // ticket was not handed out, and an exclusive one would keep every request waiting.
        CloseConnection(record->key, exclusive, newTicket);
        return code;
    }
    if (ticket)
        *ticket = newTicket;
    TraceConnection("exclusive or optimized connection created, ticket = %d", newTicket);
    return code;
}

bool CConnectionManager::ClearFlagAndData(DBConnectionRecord* record, bool exclusive, int ticket,
                                          ServiceConnection** connection)
{
    const auto matches = [&] {
        return record->special && record->ticket == ticket && record->specialExclusive == exclusive;
    };
    record->recordLock.Lock();
    if (!matches()) {
        record->recordLock.Unlock();
        TraceConnection("CConnectionManager::ClearFlagAndData-1 closing connection invalid ticket %d", ticket);
        return false;
    }
    record->recordLock.Unlock();
    record->useLock.Lock();
    record->recordLock.Lock();
    if (!matches()) {
        record->recordLock.Unlock();
        record->useLock.Unlock();
        TraceConnection("CConnectionManager::ClearFlagAndData-2 closing connection invalid ticket %d", ticket);
        return false;
    }
    if (exclusive) {
        record->special->Disconnect();
        record->flags &= ~DBConnectionRecord::kExclusive;
    } else {
        record->special->EndOptimization();
        record->flags &= ~DBConnectionRecord::kOptimized;
    }
    *connection = record->special;
    record->special = nullptr;
    record->ticket = 0;
    record->countdown = -1;
    record->recordLock.Unlock();
    record->useLock.Unlock();
    return true;
}

int CConnectionManager::CloseConnection(const std::string& path, bool exclusive, int ticket)
{
    if (ticket == 0) {
        TraceConnection("CConnectionManager::CloseConnection-1 no ticket");
        return CONNECTION_BAD_TICKET;
    }
    if (state_.load() != 0)
        return CONNECTION_SHUTTING_DOWN;
    DBConnectionRecord* record = GetDatabaseRecord(path);
    if (!record) {
        TraceConnection("CConnectionManager::CloseConnection-2");
        return CONNECTION_NOT_MADE;
    }
    ServiceConnection* connection = nullptr;
    if (!ClearFlagAndData(record, exclusive, ticket, &connection) || !connection) {
        TraceConnection("CConnectionManager::CloseConnection-3");
        return CONNECTION_NOT_VALID;
    }
    {
        Hold hold(managerLock_);
        TraceConnection("returning exclusive or optimized connection, ticket = %d", ticket);
        if (exclusive)
            DestroyConnectionAndWakeWaiter(connection);
        else
            ReturnNormalConnection(&record->idleList, connection);
    }
    if (exclusive)
        record->gate.LeaveExclusive();
    else
        record->gate.LeaveShared();
    return CONNECTION_SUCCESS;
}

int CConnectionManager::ReleaseIdleConnections(const std::string& path)
{
    if (state_.load() != 0)
        return CONNECTION_SHUTTING_DOWN;
    DBConnectionRecord* record = GetDatabaseRecord(path);
    if (!record)
        return CONNECTION_NOT_MADE;
    Hold hold(managerLock_);
    for (ServiceConnection* idle : idlePool_.DetachDatabaseList(&record->idleList))
        DestroyConnectionAndWakeWaiter(idle);
    return CONNECTION_SUCCESS;
}

// ---- The timeout thread -----------------------------------------------------------------------

unsigned CConnectionManager::TimeoutThreadFunc(void* parameter)
{
    auto* manager = static_cast<CConnectionManager*>(parameter);
    for (;;) {
        const bool stop = manager->timeoutStop_.LockTimeout(manager->timing_.tickMilliseconds);
        if ((stop && manager->state_.load() == 2) || ThreadLib::IsStopRequested())
            break;
        manager->TimeoutTick();
    }
    manager->timeoutThread_.store(0);
    manager->timeoutExit_.Unlock();
    return 0;
}

void CConnectionManager::TimeoutTick()
{
    for (const BufferArray& row : Snapshot()) {
        if (state_.load() == 2)
            break;
        DBConnectionRecord* record = RecordOf(row);
        if (!record) {
            TraceConnection("****************CConnectionManager::TimeoutThreadFunc-1");
            continue;
        }
        record->recordLock.Lock();
        if (record->flags != 0 && record->countdown != -1 && record->special)
            --record->countdown;
        if (record->flags != 0 && record->special && record->countdown != -1 && record->countdown <= 0)
            CloseTimedOut(record);
        else
            record->recordLock.Unlock();
    }
    // Run under its lock, so that a hook taken away (the sink about to go) is not running any
    // more once SetTickHook has returned.
    std::lock_guard<std::mutex> hold(tickHookLock_);
    if (tickHook_)
        tickHook_();
}

void CConnectionManager::CloseTimedOut(DBConnectionRecord* record)
{
    ServiceConnection* connection = record->special;
    const bool exclusive = record->specialExclusive;
    const std::string path = connection->GetDBPath();
    if (exclusive) {
        TraceConnection(("Exclusive Connection Time out for " + path + " Database").c_str());
        connection->Disconnect();
        record->flags &= ~DBConnectionRecord::kExclusive;
    } else {
        TraceConnection(("Optimized Connection Time out for " + path + " Database").c_str());
        connection->EndOptimization();
        record->flags &= ~DBConnectionRecord::kOptimized;
    }
    record->special = nullptr;
    record->ticket = 0;
    record->countdown = -1;
    record->recordLock.Unlock();
    {
        Hold hold(managerLock_);
        if (exclusive)
            DestroyConnectionAndWakeWaiter(connection);
        else
            ReturnNormalConnection(&record->idleList, connection);
    }
    if (exclusive)
        record->gate.LeaveExclusive();
    else
        record->gate.LeaveShared();
}

// ---- State ------------------------------------------------------------------------------------

void CConnectionManager::DumpState()
{
    std::string text = "~~~~~~ConnectionManager state~~~~~~\r\n";
    text += "hashtable size " + std::to_string(GetRowCount()) + "\r\n";
    text += "current total number of connections " + std::to_string(pool_.count) + "\r\n";
    OutputDebugString(text.c_str());
    idlePool_.Dump();
    text = "waiter queue size " + std::to_string(waiters_.GetCount()) + "\r\n";
    if (waiters_.GetCount() > 0) {
        text += "waiter queue entries: ";
        for (PointerList::Node* node = waiters_.GetHead(); node; node = node->next)
            text += static_cast<WaiterQueueNode*>(node->item)->path + ", ";
        text += "\r\n";
    }
    OutputDebugString(text.c_str());
}

void CConnectionManager::DumpStateLocked()
{
    Hold hold(managerLock_);
    DumpState();
}

unsigned CConnectionManager::GetPoolCount()
{
    Hold hold(managerLock_);
    return pool_.count;
}

unsigned CConnectionManager::GetPoolMaximum()
{
    Hold hold(managerLock_);
    return pool_.maximum;
}

std::int32_t CConnectionManager::GetIdleCount()
{
    Hold hold(managerLock_);
    return idlePool_.GetSize();
}

std::int32_t CConnectionManager::GetWaiterCount()
{
    Hold hold(managerLock_);
    return waiters_.GetCount();
}

int CConnectionManager::GetRecordFlags(const std::string& path)
{
    DBConnectionRecord* record = FindDatabaseRecord(NormalisePath(path));
    if (!record)
        return 0;
    Hold hold(record->recordLock);
    return record->flags;
}
