#include "platform/sync/Sync.h"

#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point DeadlineAfter(DWORD milliseconds)
{
    return Clock::now() + std::chrono::milliseconds(milliseconds);
}

}  // namespace

// The new value wraps as the processor's does (atomic arithmetic is two's complement).
LONG InterlockedIncrement(LONG* target)
{
    return static_cast<LONG>(static_cast<ULONG>(std::atomic_ref<LONG>(*target).fetch_add(1)) + 1u);
}

LONG InterlockedDecrement(LONG* target)
{
    return static_cast<LONG>(static_cast<ULONG>(std::atomic_ref<LONG>(*target).fetch_sub(1)) - 1u);
}

LONG InterlockedExchange(LONG* target, LONG value)
{
    return std::atomic_ref<LONG>(*target).exchange(value);
}

LONG InterlockedCompareExchange(LONG* target, LONG exchange, LONG comparand)
{
    std::atomic_ref<LONG>(*target).compare_exchange_strong(comparand, exchange);
    return comparand;
}

void CriticalSection::Enter()
{
    if (IsOwnedByCurrentThread()) {
        ++depth_;
        return;
    }
    mutex_.lock();
    owner_.store(std::this_thread::get_id());
    depth_ = 1;
}

bool CriticalSection::TryEnter()
{
    if (IsOwnedByCurrentThread()) {
        ++depth_;
        return true;
    }
    if (!mutex_.try_lock())
        return false;
    owner_.store(std::this_thread::get_id());
    depth_ = 1;
    return true;
}

void CriticalSection::Leave()
{
    if (!IsOwnedByCurrentThread())
        return;
    if (--depth_ > 0)
        return;
    owner_.store(std::thread::id());
    mutex_.unlock();
}

bool CriticalSection::IsOwnedByCurrentThread() const
{
    return owner_.load() == std::this_thread::get_id();
}

namespace sync_detail {

// One thread's wait on several objects; the objects poke it whenever they are signalled.
struct MultiWaiter {
    std::mutex mutex;
    std::condition_variable poked;
    bool wasPoked = false;
};

}  // namespace sync_detail

DWORD WaitObject::Wait(DWORD milliseconds)
{
    std::unique_lock<std::mutex> lock(mutex_);
    auto signalled = [this] { return IsSignalledLocked(); };
    if (milliseconds == INFINITE)
        changed_.wait(lock, signalled);
    else if (!changed_.wait_until(lock, DeadlineAfter(milliseconds), signalled))
        return WAIT_TIMEOUT;
    TakeLocked();
    return WAIT_OBJECT_0;
}

void WaitObject::WakeLocked(bool wakeAll)
{
    if (wakeAll)
        changed_.notify_all();
    else
        changed_.notify_one();
    for (sync_detail::MultiWaiter* waiter : multiWaiters_) {
        std::lock_guard<std::mutex> guard(waiter->mutex);
        waiter->wasPoked = true;
        waiter->poked.notify_one();
    }
}

Event::Event(bool manualReset, bool initiallySignalled) : manualReset_(manualReset), signalled_(initiallySignalled)
{
}

bool Event::Set()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (signalled_)
        return true;
    signalled_ = true;
    WakeLocked(manualReset_);
    return true;
}

bool Event::Reset()
{
    std::lock_guard<std::mutex> lock(mutex_);
    signalled_ = false;
    return true;
}

bool Event::IsSignalled() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return signalled_;
}

void Event::TakeLocked()
{
    if (!manualReset_)
        signalled_ = false;
}

Semaphore::Semaphore(LONG initialCount, LONG maximumCount)
    : maximum_(std::max<LONG>(maximumCount, 1)), count_(std::clamp<LONG>(initialCount, 0, maximum_))
{
}

bool Semaphore::Release(LONG count, LONG* previousCount)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (count < 1 || count_ > maximum_ - count)
        return false;
    if (previousCount)
        *previousCount = count_;
    count_ += count;
    WakeLocked(count > 1);
    return true;
}

LONG Semaphore::GetCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
}

namespace {

// Holds the mutexes of a set of objects, always taken in address order so that two
// several-object waits over the same objects cannot deadlock.
class ObjectsLock {
public:
    explicit ObjectsLock(std::vector<std::mutex*> mutexes) : mutexes_(std::move(mutexes))
    {
        std::sort(mutexes_.begin(), mutexes_.end());
        mutexes_.erase(std::unique(mutexes_.begin(), mutexes_.end()), mutexes_.end());
    }
    void Lock()
    {
        for (std::mutex* m : mutexes_)
            m->lock();
    }
    void Unlock()
    {
        for (auto it = mutexes_.rbegin(); it != mutexes_.rend(); ++it)
            (*it)->unlock();
    }
    std::size_t DistinctCount() const { return mutexes_.size(); }

private:
    std::vector<std::mutex*> mutexes_;
};

}  // namespace

DWORD WaitForMultipleObjects(DWORD count, WaitObject* const* objects, bool waitAll, DWORD milliseconds)
{
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !objects)
        return WAIT_FAILED;
    std::vector<std::mutex*> mutexes;
    for (DWORD i = 0; i < count; ++i) {
        if (!objects[i])
            return WAIT_FAILED;
        mutexes.push_back(&objects[i]->mutex_);
    }
    ObjectsLock locks(std::move(mutexes));
    if (waitAll && locks.DistinctCount() != count)
        return WAIT_FAILED;

    const bool infinite = milliseconds == INFINITE;
    const Clock::time_point deadline = infinite ? Clock::time_point::max() : DeadlineAfter(milliseconds);
    sync_detail::MultiWaiter waiter;
    bool registered = false;
    bool lastLook = false;
    for (;;) {
        locks.Lock();
        DWORD result = WAIT_TIMEOUT;
        if (waitAll) {
            bool all = true;
            for (DWORD i = 0; i < count && all; ++i)
                all = objects[i]->IsSignalledLocked();
            if (all) {
                for (DWORD i = 0; i < count; ++i)
                    objects[i]->TakeLocked();
                result = WAIT_OBJECT_0;
            }
        } else {
            for (DWORD i = 0; i < count; ++i) {
                if (objects[i]->IsSignalledLocked()) {
                    objects[i]->TakeLocked();
                    result = WAIT_OBJECT_0 + i;
                    break;
                }
            }
        }
        const bool done = result != WAIT_TIMEOUT || lastLook;
        if (done && registered) {
            for (DWORD i = 0; i < count; ++i) {
                auto& list = objects[i]->multiWaiters_;
                list.erase(std::remove(list.begin(), list.end(), &waiter), list.end());
            }
        } else if (!done && !registered) {
            for (DWORD i = 0; i < count; ++i) {
                auto& list = objects[i]->multiWaiters_;
                if (std::find(list.begin(), list.end(), &waiter) == list.end())
                    list.push_back(&waiter);
            }
            registered = true;
        }
        if (!done) {
            // Cleared while the objects are held, so that no poke after this look is lost.
            std::lock_guard<std::mutex> guard(waiter.mutex);
            waiter.wasPoked = false;
        }
        locks.Unlock();
        if (done)
            return result;

        std::unique_lock<std::mutex> wait(waiter.mutex);
        auto poked = [&waiter] { return waiter.wasPoked; };
        if (infinite)
            waiter.poked.wait(wait, poked);
        else if (!waiter.poked.wait_until(wait, deadline, poked))
            lastLook = true;
    }
}
