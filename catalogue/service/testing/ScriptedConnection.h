#pragma once
// A connection that plays a script instead of opening a catalogue: Script says how long a
// connect takes and what it answers, which folders hold no catalogue yet, what a call answers
// (a status, or a hook that fills the call's outputs), which change notices a call pushes, and
// records every call made. All connections of one Script's factory share it.
//
// Threads: a Script may be used by every connection at once; set its hooks, delays and
// answers before the connections run, and read the record at any time.

#include "catalogue/service/ServiceConnection.h"
#include "catalogue/tables/ChangeNoticeQueue.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace scripted {

struct CallRecord {
    int connection = 0; // the connection's number, from 1 in the order they were made
    std::string call;   // the call's id in the business-call tables, or a connection operation
    std::string path;   // the path the connection was connected with
};

class Script {
public:
    // Notices go to queue (the process's queue when null).
    explicit Script(ChangeNoticeQueue* queue = nullptr);
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    // A factory making connections that play this script.
    ConnectionFactory Factory();

    // When set, what Connect answers (else 1013, or 1019 for a folder without catalogue).
    std::function<int(const std::string& path, int connectType)> connectAnswer;
    // Connections answer null for every interface object.
    std::atomic<bool> withoutInterfaces{false};
    // Calls are neither recorded nor scripted: only their hooks run (benchmarks).
    std::atomic<bool> quiet{false};

    // A folder key (ending in '/') that holds no catalogue until CreateCatalog makes one.
    void RemoveCatalogue(const std::string& key);
    void AddCatalogue(const std::string& key);
    bool HasCatalogue(const std::string& key);
    // The call (by its id, or CreateCatalog, DeleteCatalog, EndOptimization) answers status
    // from now on without running its hook.
    void SetStatus(const std::string& call, int status);
    // Every business call answers status (0: each its own again).
    void SetStatusOfEveryCall(int status) { everyCall_.store(status); }
    // The call adds these notice flags (a notice pushed at once, or kept for the end of an
    // optimization).
    void SetNotice(const std::string& call, std::uint32_t flags);

    // One hook per call, named after its id; a call without a hook answers 1013.
    struct Hooks {
#define LUMVEX_SCRIPT_HOOK(area, id, call, params, args) std::function<int params> id;
        LUMVEX_BUSINESS_CALLS(LUMVEX_SCRIPT_HOOK)
#undef LUMVEX_SCRIPT_HOOK
    } hooks;

    std::vector<CallRecord> Calls();
    int CountCalls(const std::string& call);
    void ClearCalls();
    int Made() const { return made_.load(); }
    int Destroyed() const { return destroyed_.load(); }

    // Used by the connections.
    int Record(int connection, const char* call, const std::string& path, bool business, int* scripted);
    std::uint32_t NoticeFlags(const char* call);
    int NextNumber() { return ++made_; }
    void CountDestroyed() { ++destroyed_; }
    ChangeNoticeQueue& Queue() { return *queue_; }

private:
    ChangeNoticeQueue* queue_;
    std::mutex lock_;
    std::set<std::string> withoutCatalogue_;
    std::map<std::string, int> statuses_;
    std::map<std::string, std::uint32_t> notices_;
    std::vector<CallRecord> calls_;
    std::atomic<int> everyCall_{0};
    std::atomic<int> made_{0};
    std::atomic<int> destroyed_{0};
};

#define LUMVEX_SCRIPT_AREA_BASE(area) , public area##Calls
class Connection : public ServiceConnection LUMVEX_BUSINESS_AREAS(LUMVEX_SCRIPT_AREA_BASE) {
#undef LUMVEX_SCRIPT_AREA_BASE
public:
    explicit Connection(Script* script);
    ~Connection() override;

    int Connect(const char* path, int connectType) override;
    int CreateCatalog(const char* path, int unused, int initialise) override;
    int DeleteCatalog(const char* path) override;
    void Disconnect() override;
    bool IsConnected() override { return connected_; }
    const std::string& GetDBPath() const override { return path_; }
    int GetConnectType() override { return connectType_; }
    void StartOptimization(std::uint32_t flags) override;
    int EndOptimization() override;
    int IsOptimizing() override { return optimizing_ ? 1 : 0; }

#define LUMVEX_SCRIPT_AREA_ACCESSOR(area)                                                                              \
    area##Calls* Get##area##Interface() override                                                                       \
    {                                                                                                                  \
        return script_->withoutInterfaces.load() ? nullptr : this;                                                     \
    }
    LUMVEX_BUSINESS_AREAS(LUMVEX_SCRIPT_AREA_ACCESSOR)
#undef LUMVEX_SCRIPT_AREA_ACCESSOR

#define LUMVEX_SCRIPT_CALL(area, id, call, params, args)                                                               \
    int call params override                                                                                           \
    {                                                                                                                  \
        int status = 0;                                                                                                \
        if (Play(#id, &status, true))                                                                                  \
            return status;                                                                                             \
        status = script_->hooks.id ? script_->hooks.id args : 1013;                                                    \
        Notice(#id);                                                                                                   \
        return status;                                                                                                 \
    }
    LUMVEX_BUSINESS_CALLS(LUMVEX_SCRIPT_CALL)
#undef LUMVEX_SCRIPT_CALL

    int GetNumber() const { return number_; }

private:
    // Records the call and waits the call delay; true (with the status) when it is scripted.
    bool Play(const char* call, int* status, bool business = false);
    // Adds the call's notice flags.
    void Notice(const char* call);

    Script* script_;
    int number_;
    std::string path_;
    int connectType_ = 0;
    bool connected_ = false;
    bool optimizing_ = false;
    std::uint32_t pendingFlags_ = 0;
};

} // namespace scripted
