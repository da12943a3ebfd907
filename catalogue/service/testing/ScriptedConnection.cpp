#include "catalogue/service/testing/ScriptedConnection.h"

#include "core/DBStatus.h"

#include <memory>

namespace scripted {

Script::Script(ChangeNoticeQueue* queue) : queue_(queue ? queue : &ChangeNoticeQueue::Instance()) {}

ConnectionFactory Script::Factory()
{
    return [this] { return std::make_unique<Connection>(this); };
}

void Script::RemoveCatalogue(const std::string& key)
{
    std::lock_guard<std::mutex> hold(lock_);
    withoutCatalogue_.insert(key);
}

void Script::AddCatalogue(const std::string& key)
{
    std::lock_guard<std::mutex> hold(lock_);
    withoutCatalogue_.erase(key);
}

bool Script::HasCatalogue(const std::string& key)
{
    std::lock_guard<std::mutex> hold(lock_);
    return withoutCatalogue_.count(key) == 0;
}

void Script::SetStatus(const std::string& call, int status)
{
    std::lock_guard<std::mutex> hold(lock_);
    statuses_[call] = status;
}

void Script::SetNotice(const std::string& call, std::uint32_t flags)
{
    std::lock_guard<std::mutex> hold(lock_);
    notices_[call] = flags;
}

std::vector<CallRecord> Script::Calls()
{
    std::lock_guard<std::mutex> hold(lock_);
    return calls_;
}

int Script::CountCalls(const std::string& call)
{
    std::lock_guard<std::mutex> hold(lock_);
    int count = 0;
    for (const CallRecord& record : calls_)
        count += record.call == call ? 1 : 0;
    return count;
}

void Script::ClearCalls()
{
    std::lock_guard<std::mutex> hold(lock_);
    calls_.clear();
}

int Script::Record(int connection, const char* call, const std::string& path, bool business, int* scripted)
{
    std::lock_guard<std::mutex> hold(lock_);
    calls_.push_back({connection, call, path});
    const auto it = statuses_.find(call);
    if (it == statuses_.end()) {
        const int every = everyCall_.load();
        if (every == 0 || !business)
            return 0;
        *scripted = every;
        return 1;
    }
    *scripted = it->second;
    return 1;
}

std::uint32_t Script::NoticeFlags(const char* call)
{
    std::lock_guard<std::mutex> hold(lock_);
    const auto it = notices_.find(call);
    return it == notices_.end() ? 0 : it->second;
}

Connection::Connection(Script* script) : script_(script), number_(script->NextNumber()) {}

Connection::~Connection()
{
    script_->CountDestroyed();
}

int Connection::Connect(const char* path, int connectType)
{
    path_ = path ? path : "";
    connectType_ = connectType;
    int status = 0;
    if (!Play("Connect", &status))
        status = script_->connectAnswer ? script_->connectAnswer(path_, connectType)
                 : script_->HasCatalogue(path_) ? DB_STATUS_SUCCESS
                                                : DB_STATUS_NO_CATALOGUE;
    connected_ = status == DB_STATUS_SUCCESS;
    return status;
}

int Connection::CreateCatalog(const char* path, int unused, int initialise)
{
    int status = 0;
    if (Play("CreateCatalog", &status))
        return status;
    script_->AddCatalogue(path ? path : "");
    return DB_STATUS_SUCCESS;
}

int Connection::DeleteCatalog(const char* path)
{
    int status = 0;
    if (Play("DeleteCatalog", &status))
        return status;
    script_->RemoveCatalogue(path ? path : "");
    // Its catalogue is gone with the files.
    connected_ = false;
    return DB_STATUS_SUCCESS;
}

void Connection::Disconnect()
{
    int status = 0;
    Play("Disconnect", &status);
    connected_ = false;
}

void Connection::StartOptimization(std::uint32_t flags)
{
    int status = 0;
    Play("StartOptimization", &status);
    optimizing_ = true;
    pendingFlags_ = 0;
}

int Connection::EndOptimization()
{
    int status = 0;
    if (Play("EndOptimization", &status))
        return status;
    if (optimizing_ && pendingFlags_ != 0)
        script_->Queue().Add(std::make_unique<CDBChangeNotice>(path_, pendingFlags_));
    optimizing_ = false;
    pendingFlags_ = 0;
    return DB_STATUS_SUCCESS;
}

bool Connection::Play(const char* call, int* status, bool business)
{
    if (script_->quiet.load(std::memory_order_relaxed))
        return false;
    const bool scripted = script_->Record(number_, call, path_, business, status) != 0;
    return scripted;
}

void Connection::Notice(const char* call)
{
    if (script_->quiet.load(std::memory_order_relaxed))
        return;
    const std::uint32_t flags = script_->NoticeFlags(call);
    if (flags == 0)
        return;
    if (optimizing_)
        pendingFlags_ |= flags;
    else
        script_->Queue().Add(std::make_unique<CDBChangeNotice>(path_, flags));
}

} // namespace scripted
