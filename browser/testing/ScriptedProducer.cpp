#include "browser/testing/ScriptedProducer.h"

#include "imaging/SharedDib.h"

#include <algorithm>
#include <functional>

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
    if (holdAll_) {
        const unsigned gate = gate_;
        held_.push_back(path);
        changed_.notify_all();
        changed_.wait(lock, [&] { return !holdAll_ || gate_ != gate; });
    }
    --inCall_;
    changed_.notify_all();
    if (makeThumbnails_) {
        if (thumbnails_.count(path))
            return 1;
        Dib* dib = NewDib(std::max(width, 1), std::max(height, 1), 24);
        if (!dib)
            return 0;
        const COLORREF colour = ColourOf(path);
        // SetPixel24 takes blue | green << 8 | red << 16.
        const int pixel = GetRValue(colour) << 16 | GetGValue(colour) << 8 | GetBValue(colour);
        for (LONG y = 0; y < dib->GetHeight(); ++y)
            for (LONG x = 0; x < dib->GetWidth(); ++x)
                dib->SetPixel24(x, y, pixel);
        thumbnails_[path] = SharedDib::SharedDibFromDib(dib);
        return 2;
    }
    auto found = answers_.find(path);
    return found == answers_.end() ? 1 : found->second;
}

ScriptedProducer::~ScriptedProducer()
{
    for (auto& [path, thumbnail] : thumbnails_)
        if (thumbnail)
            thumbnail->Release();
}

void ScriptedProducer::MakeThumbnails(bool on)
{
    std::lock_guard<std::mutex> lock(mutex_);
    makeThumbnails_ = on;
}

COLORREF ScriptedProducer::ColourOf(const std::string& path)
{
    const std::size_t hash = std::hash<std::string>()(path);
    // Strong colours, far from the list's white and grey.
    return RGB(64 + hash % 160, 32 + (hash >> 8) % 64, 64 + (hash >> 16) % 160);
}

SharedDib* ScriptedProducer::Thumbnail(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = thumbnails_.find(path);
    if (found == thumbnails_.end() || !found->second)
        return nullptr;
    found->second->AddRef();
    return found->second;
}

std::size_t ScriptedProducer::ThumbnailCount()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return thumbnails_.size();
}

bool ProducerContext::LookupThumbnail(const DirEntryRefCountPtr& entry, SharedDib** out, int, int)
{
    SharedDib* thumbnail = entry ? producer_.Thumbnail(entry->GetPath(false)) : nullptr;
    if (!thumbnail)
        return false;
    *out = thumbnail;
    return true;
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

void ScriptedProducer::HoldAll(bool on)
{
    std::lock_guard<std::mutex> lock(mutex_);
    holdAll_ = on;
    if (!on)
        ReleaseHeldLocked();
}

void ScriptedProducer::ReleaseHeld()
{
    std::lock_guard<std::mutex> lock(mutex_);
    ReleaseHeldLocked();
}

void ScriptedProducer::ReleaseHeldLocked()
{
    ++gate_;
    held_.clear();
    changed_.notify_all();
}

std::vector<std::string> ScriptedProducer::WaitForHeld(std::size_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (!changed_.wait_for(lock, timeout, [&] { return held_.size() >= count; }))
        return {};
    std::vector<std::string> held = held_;
    std::sort(held.begin(), held.end());
    return held;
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
