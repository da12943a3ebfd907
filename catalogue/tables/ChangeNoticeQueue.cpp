#include "catalogue/tables/ChangeNoticeQueue.h"

ChangeNoticeQueue& ChangeNoticeQueue::Instance()
{
    static ChangeNoticeQueue queue;
    return queue;
}

ChangeNoticeQueue::ChangeNoticeQueue(Clock clock) : clock_(std::move(clock))
{
    if (!clock_)
        clock_ = [] { return std::chrono::steady_clock::now(); };
}

bool ChangeNoticeQueue::Add(std::unique_ptr<CDBChangeNotice> notice)
{
    if (!notice)
        return true;
    std::lock_guard<std::mutex> hold(lock_);
    for (std::unique_ptr<CDBChangeNotice>& queued : notices_) {
        // Another catalogue's windows must hear of their own changes.
        if (queued->GetKind() != notice->GetKind() || queued->GetPath() != notice->GetPath())
            continue;
        if (queued->Merge(*notice))
            return true;
        break;
    }
    notices_.push_back(std::move(notice));
    return true;
}

std::unique_ptr<CDBChangeNotice> ChangeNoticeQueue::TakeNext()
{
    std::lock_guard<std::mutex> hold(lock_);
    if (notices_.empty())
        return nullptr;
    const auto now = clock_();
    const std::uint32_t mask = notices_.front()->GetMask();
    if (lastTake_ && now - *lastTake_ < kRepeatInterval && mask == lastTakeMask_)
        return nullptr;
    lastTake_ = now;
    lastTakeMask_ = mask;
    std::unique_ptr<CDBChangeNotice> next = std::move(notices_.front());
    notices_.erase(notices_.begin());
    return next;
}
