#include "browser/testing/ScriptedProducer.h"

namespace browsertest {

int ScriptedProducer::FetchThumbnail(const DirEntryRefCountPtr& entry, int width, int height, int fixedSize)
{
    const std::string path = entry->GetPath(false);
    std::unique_lock<std::mutex> lock(mutex_);
    calls_.push_back(Call{path, width, height, fixedSize});
    ++inCall_;
    changed_.notify_all();
    if (!blocked_.empty() && blocked_ == path) {
        holding_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return blocked_.empty(); });
        holding_ = false;
    }
    --inCall_;
    changed_.notify_all();
    auto found = answers_.find(path);
    return found == answers_.end() ? 1 : found->second;
}

void ScriptedProducer::SetAnswer(const std::string& path, int answer)
{
    std::lock_guard<std::mutex> lock(mutex_);
    answers_[path] = answer;
}

void ScriptedProducer::Block(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    blocked_ = path;
}

void ScriptedProducer::Release()
{
    std::lock_guard<std::mutex> lock(mutex_);
    blocked_.clear();
    changed_.notify_all();
}

bool ScriptedProducer::WaitUntilBlocked(const std::string& path, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return holding_ && blocked_ == path; });
}

bool ScriptedProducer::WaitForCalls(std::size_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return calls_.size() >= count; });
}

std::vector<ScriptedProducer::Call> ScriptedProducer::CallsWhenQuiet(std::chrono::milliseconds quiet)
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        const std::size_t seen = calls_.size();
        const bool busy = changed_.wait_for(lock, quiet, [&] { return calls_.size() != seen; });
        if (!busy && inCall_ == 0)
            return calls_;
    }
}

std::vector<ScriptedProducer::Call> ScriptedProducer::Calls()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

bool ScriptedProducer::InCall()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return inCall_ > 0;
}

} // namespace browsertest
