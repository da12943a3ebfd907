#pragma once
// CConnectionManager: the owner of the process's catalogue connections. It keeps one record
// per catalogue folder, caps the live connections at the pool's maximum (10), parks given-back
// connections for reuse, lets at most 20 callers wait in line for a connection, and keeps at
// most one special connection per catalogue, named by a ticket: an exclusive one (the only
// connection to its catalogue while it is open; normal requests wait until it is closed) or an
// optimized one (batched writing; normal requests go on beside it). A timeout thread ticks once
// a second: it closes a special connection that nobody used for 9000 ticks and hands the
// pending change notices to the windows (the tick hook), so that a notice held back by the
// notice queue's repeat rule goes out even when no further request ends.
//
// CConnectionPool counts the live connections and makes new ones through the one
// ConnectionFactory; CIdleConnectionPool holds the given-back connections, oldest first, each
// also on its catalogue's own list.
//
// Threads: every public operation may be called from any thread. Locks, in the order they may
// be taken: a record's use lock (waited for without the record lock), the record lock, then
// the manager lock (never both record and manager lock at once); a gate is entered shared while
// holding the record lock but exclusive without it; the table's own lock is taken inside record
// lookups while no other manager lock is held. Connections are made under the manager lock,
// one at a time. All signals are SemaphoreLocks (binary: an extra release does nothing).

#include "catalogue/service/ServiceConnection.h"
#include "core/Locks.h"
#include "core/RowTable.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The manager's own status codes (besides the business layer's, which pass through).
enum ConnectionStatus : int {
    CONNECTION_SUCCESS = 513,
    CONNECTION_NOT_VALID = 613,
    CONNECTION_NOT_MADE = 614,
    CONNECTION_POOL_FULL = 616, // between the pool and the manager only
    CONNECTION_BAD_TICKET = 617,
    CONNECTION_LIMIT = 618,
    CONNECTION_SHUTTING_DOWN = 619,
    CONNECTION_NO_CONNECT_TYPE = 620,
};

// How many connections live, and the making of a new one. Guarded by the manager lock.
class CConnectionPool {
public:
    static constexpr unsigned kDefaultMaximum = 10;

    explicit CConnectionPool(const ConnectionFactory* factory) : factory_(factory) {}

    // 616 when the pool is full; 614 when no connection can be made; else Connect's answer
    // with the connection counted (1013 becomes 513, 1019 stays) or, for any other answer, the
    // connection discarded.
    int GetNewConnection(ServiceConnection** connection, const std::string& path, int connectType);
    // Destroys a connection made here; 0 (nothing destroyed) for null or when none is counted.
    int ReleaseConnection(ServiceConnection* connection);

    unsigned maximum = kDefaultMaximum;
    unsigned count = 0;

private:
    const ConnectionFactory* factory_;
};

// One parked connection, at once on the process's queue and on its catalogue's circular list
// (closed by a sentinel in the catalogue's record). A node that still holds its connection
// destroys it.
struct IdleConnectionNode {
    IdleConnectionNode* previous = nullptr;
    IdleConnectionNode* next = nullptr;
    IdleConnectionNode* catalogPrevious = nullptr;
    IdleConnectionNode* catalogNext = nullptr;
    ServiceConnection* connection = nullptr;

    IdleConnectionNode() : catalogPrevious(this), catalogNext(this) {}
    ~IdleConnectionNode() { delete connection; }
    IdleConnectionNode(const IdleConnectionNode&) = delete;
    IdleConnectionNode& operator=(const IdleConnectionNode&) = delete;
};

// The given-back connections, oldest first. Guarded by the manager lock.
class CIdleConnectionPool {
public:
    CIdleConnectionPool() = default;
    ~CIdleConnectionPool() { RemoveAll(); }
    CIdleConnectionPool(const CIdleConnectionPool&) = delete;
    CIdleConnectionPool& operator=(const CIdleConnectionPool&) = delete;

    // Parks a connection at the end of its catalogue's list and of the queue; false for null.
    bool AddConnection(IdleConnectionNode* catalog, ServiceConnection* connection);
    // The oldest connection of the catalogue, taken off both lists; null when there is none.
    ServiceConnection* DelCollectionQHead(IdleConnectionNode* catalog);
    // The oldest connection of any catalogue, taken off both lists; null when there is none.
    ServiceConnection* RemoveOldest();
    // Takes the catalogue's whole list off the queue and answers its connections, oldest first.
    std::vector<ServiceConnection*> DetachDatabaseList(IdleConnectionNode* catalog);
    // Destroys every parked connection.
    void RemoveAll();
    void Dump();

    std::int32_t GetSize() const { return size_; }

private:
    void Unlink(IdleConnectionNode* node);

    IdleConnectionNode* head_ = nullptr;
    IdleConnectionNode* tail_ = nullptr;
    std::int32_t size_ = 0;
};

// A shared/exclusive gate of two binary signals: normal and optimized users of a catalogue hold
// it shared, an exclusive user alone. Sharers that come while others hold it pass at once, so
// an exclusive entrant waits until every sharer has left; new sharers are kept away by the
// record's exclusive flag, not by the gate.
class DatabaseGate {
public:
    void EnterShared();
    void LeaveShared();
    void EnterExclusive();
    void LeaveExclusive();

private:
    int sharedCount_ = 0;
    SemaphoreLock countLock_{1, 1};
    SemaphoreLock room_{1, 1};
};

// One catalogue folder's record, made on first use and kept until the manager ends.
struct DBConnectionRecord {
    enum : int { kOptimized = 1, kExclusive = 2 };

    int flags = 0;
    int countdown = -1; // ticks left before an unused special connection is closed; -1 none
    ServiceConnection* special = nullptr;
    int ticket = 0;             // names the special connection while it is attached
    bool specialExclusive = false;
    SemaphoreLock recordLock{1, 1};
    SemaphoreLock useLock{1, 1}; // held by the one caller using the special connection
    DatabaseGate gate;
    IdleConnectionNode idleList; // sentinel of the catalogue's parked connections
    std::string key;             // the folder key, ending in '/'
};

// A caller waiting for a connection; owned by the waiting call.
struct WaiterQueueNode {
    explicit WaiterQueueNode(std::string wanted) : path(std::move(wanted)) {}
    std::string path;
    SemaphoreLock wake; // made closed
    ServiceConnection* handed = nullptr;
};

class CConnectionManager : public KeyedRowTable {
public:
    static constexpr unsigned kMaximumWaiters = 20;
    static constexpr int kSpecialTimeoutTicks = 9000;

    // The waits of the manager; tests shorten them.
    struct Timing {
        DWORD tickMilliseconds = 1000;
        DWORD exclusivePollMilliseconds = 500;
        DWORD shutdownWaitMilliseconds = 1000;
        DWORD shutdownRoundSleepMilliseconds = 500;
        int shutdownRounds = 3;
    };

    // The process's manager.
    static CConnectionManager& Instance();

    CConnectionManager();
    // Stops the timeout thread when UnInit has not, and destroys every connection and record.
    ~CConnectionManager();
    CConnectionManager(const CConnectionManager&) = delete;
    CConnectionManager& operator=(const CConnectionManager&) = delete;

    // Set before Init, never while connections are made.
    void SetConnectionFactory(ConnectionFactory factory) { factory_ = std::move(factory); }
    bool HasConnectionFactory() const { return static_cast<bool>(factory_); }
    void SetTiming(const Timing& timing) { timing_ = timing; }
    // Runs at the end of every timeout tick, on the timeout thread; once this returns, an
    // earlier hook is not running any more. The hook must not call SetTickHook.
    void SetTickHook(std::function<void()> hook);

    // Sets the pool's maximum (0 keeps it) and starts the timeout thread through the thread
    // library unless told not to (tests then call TimeoutTick). Always 513.
    int Init(unsigned poolMaximum, bool startTimeoutThread = true);
    // With ticket 0 a pooled connection, else the catalogue's special connection named by it.
    int ObtainConnection(const std::string& path, ServiceConnection** connection, int ticket);
    // Gives back a connection from ObtainConnection (disconnected first after an engine error).
    // After shut-down the connection is only destroyed. 1, or 0 when it could not be placed.
    int ReleaseConnection(ServiceConnection* connection);
    // 620 for connect type 0; else waits until every user of the catalogue has left.
    int OpenExclusiveConnection(const std::string& path, int* ticket, int connectType);
    // The same for an operation that always opens an exclusive connection of its own, with one
    // more refusal: 618 at once while the catalogue has an optimized connection too. That one
    // holds the catalogue until it is closed, and its holder may be the very caller (whose handle
    // names it), so waiting for it could last until it times out.
    int OpenOwnExclusiveConnection(const std::string& path, int* ticket, int connectType);
    int OpenOptimizedConnection(const std::string& path, std::uint32_t optimizationFlags, int* ticket);
    int CloseExclusiveConnection(const std::string& path, int ticket) { return CloseConnection(path, true, ticket); }
    int CloseOptimizedConnection(const std::string& path, int ticket) { return CloseConnection(path, false, ticket); }
    // Destroys the catalogue's parked connections.
    int ReleaseIdleConnections(const std::string& path);
    void DumpStateLocked();
    // Shuts down: wakes every waiter (619), stops the timeout thread, gives connections still
    // out three rounds to come back, then destroys every parked and special connection.
    int UnInit();

    // One pass of the timeout thread: counts special connections down and closes those whose
    // time ran out, then runs the tick hook.
    void TimeoutTick();

    // The catalogue folder key of a path: '/' appended when missing; empty for an empty path.
    static std::string NormalisePath(const std::string& path);

    // What the state dump shows, read under the manager lock.
    unsigned GetPoolCount();
    unsigned GetPoolMaximum();
    std::int32_t GetIdleCount();
    std::int32_t GetWaiterCount();
    bool IsShuttingDown() const { return state_.load() != 0; }
    // The catalogue's special-connection flags (1 optimized, 2 exclusive); 0 without a record.
    int GetRecordFlags(const std::string& path);

private:
    enum Mode : int { kNormal = 0, kOptimizedMode = 1, kExclusiveMode = 2 };

    static unsigned TimeoutThreadFunc(void* manager);

    // The record of a path (normalised here), made on first use; null for an empty path.
    DBConnectionRecord* GetDatabaseRecord(const std::string& path);
    DBConnectionRecord* FindDatabaseRecord(const std::string& key);
    DBConnectionRecord* InsertDatabaseRecord(const std::string& key);
    // The thread's recent look-ups: records stay in the table while the manager runs, so a
    // path seen before needs no table look-up (and no table lock) again.
    DBConnectionRecord* CachedRecord(const std::string& path) const;
    void CacheRecord(const std::string& path, DBConnectionRecord* record, std::uint64_t generation) const;
    int GetConnection(int mode, const std::string& key, std::uint32_t value, DBConnectionRecord* record,
                      ServiceConnection** connection, int connectType);
    int HandOut(int mode, DBConnectionRecord* record, ServiceConnection* made, std::uint32_t value,
                ServiceConnection** connection, int code);
    void ReleaseForMode(int mode, DBConnectionRecord* record);
    int GetNewConnection(const std::string& key, int connectType, ServiceConnection** made, bool* retry);
    void ReturnNormalConnection(IdleConnectionNode* catalog, ServiceConnection* connection);
    void DestroyConnectionAndWakeWaiter(ServiceConnection* connection);
    bool CreateAndInsertWaiterQueueNode(WaiterQueueNode* node, bool waitedBefore);
    void AttachSpecial(DBConnectionRecord* record, ServiceConnection* connection, bool exclusive);
    void SetSpecialConnection(DBConnectionRecord* record, ServiceConnection* connection, bool skipStart,
                              std::uint32_t value);
    bool ClearFlagAndData(DBConnectionRecord* record, bool exclusive, int ticket, ServiceConnection** connection);
    int OpenConnection(bool exclusive, const std::string& path, std::uint32_t value, int* ticket, int connectType,
                       bool refuseBehindOptimized = false);
    int CloseConnection(const std::string& path, bool exclusive, int ticket);
    // Closes a special connection whose time ran out; the record lock is held on entry and
    // released here.
    void CloseTimedOut(DBConnectionRecord* record);
    int ReleaseAfterShutdown(ServiceConnection* connection);
    void DumpState();
    void DestroyRetiredRecords();

    ConnectionFactory factory_;
    CConnectionPool pool_{&factory_};
    CIdleConnectionPool idlePool_;
    PointerList waiters_; // WaiterQueueNode*, head first
    unsigned maximumWaiters_ = kMaximumWaiters;
    SemaphoreLock managerLock_{1, 1};
    std::atomic<int> state_{0};
    // Names this manager's current run among all managers' runs (the thread caches' key).
    std::atomic<std::uint64_t> generation_;
    SemaphoreLock timeoutExit_;
    std::atomic<DWORD> timeoutThread_{0};
    SemaphoreLock timeoutStop_;
    SemaphoreLock exclusiveWait_;
    int exclusiveWaitCount_ = 0;
    SemaphoreLock exclusiveWaitLock_{1, 1};
    Timing timing_;
    std::mutex tickHookLock_;
    std::function<void()> tickHook_;
    // Records taken out of the table at shut-down; kept alive so that a late caller's gate and
    // locks stay valid, freed with the manager.
    std::mutex retiredLock_;
    std::vector<DBConnectionRecord*> retired_;
};
