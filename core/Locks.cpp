#include "core/Locks.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <thread>

namespace {

// How often a waiter looks again before it sleeps.
constexpr int kSpinLooks = 64;

inline void Relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

} // namespace

SemaphoreLock::SemaphoreLock(LONG initialCount, LONG maximumCount)
    : initialCount_(initialCount), maximumCount_(maximumCount), limit_(std::max<LONG>(maximumCount, 1)),
      count_(std::clamp<LONG>(initialCount, 0, limit_))
{
}

SemaphoreLock::~SemaphoreLock()
{
    // The count may already have been taken by a waiter that then destroys the lock, while the
    // Unlock that gave it still looks for sleepers.
    while (releasing_.load() != 0)
        std::this_thread::yield();
}

bool SemaphoreLock::TryTake()
{
    LONG count = count_.load();
    while (count > 0)
        if (count_.compare_exchange_weak(count, count - 1))
            return true;
    return false;
}

bool SemaphoreLock::Wait(DWORD milliseconds)
{
    if (closed_.load())
        return false;
    if (TryTake())
        return true;
    if (milliseconds == 0)
        return false;
    for (int look = 0; look < kSpinLooks; ++look) {
        Relax();
        if (TryTake())
            return true;
    }
    std::unique_lock<std::mutex> hold(sleepLock_);
    // A sleeper counts itself before it looks at the count for the last time, and Unlock
    // raises the count before it looks for sleepers: one of the two sees the other.
    ++sleepers_;
    bool taken;
    if (milliseconds == INFINITE) {
        woken_.wait(hold, [this] { return TryTake(); });
        taken = true;
    } else {
        taken = woken_.wait_for(hold, std::chrono::milliseconds(milliseconds), [this] { return TryTake(); });
    }
    --sleepers_;
    return taken;
}

bool SemaphoreLock::Unlock()
{
    ++releasing_;
    const bool released = Release();
    --releasing_;
    return released;
}

bool SemaphoreLock::Release()
{
    if (closed_.load())
        return false;
    LONG count = count_.load();
    do {
        if (count >= limit_)
            return false;
    } while (!count_.compare_exchange_weak(count, count + 1));
    if (sleepers_.load() > 0) {
        std::lock_guard<std::mutex> hold(sleepLock_);
        woken_.notify_one();
    }
    return true;
}

bool PointerList::AddTail(void* item)
{
    Node* node = new (std::nothrow) Node{item, tail_, nullptr};
    if (!node)
        return false;
    if (tail_)
        tail_->next = node;
    else
        head_ = node;
    tail_ = node;
    ++count_;
    return true;
}

bool PointerList::AddHead(void* item)
{
    Node* node = new (std::nothrow) Node{item, nullptr, head_};
    if (!node)
        return false;
    if (head_)
        head_->previous = node;
    else
        tail_ = node;
    head_ = node;
    ++count_;
    return true;
}

void* PointerList::RemoveHead()
{
    if (!head_)
        return nullptr;
    void* item = head_->item;
    RemoveNode(head_);
    return item;
}

void* PointerList::RemoveTail()
{
    if (!tail_)
        return nullptr;
    void* item = tail_->item;
    RemoveNode(tail_);
    return item;
}

bool PointerList::RemoveItem(void* item)
{
    for (Node* node = head_; node; node = node->next) {
        if (node->item == item)
            return RemoveNode(node);
    }
    return false;
}

bool PointerList::RemoveNode(Node* node)
{
    if (!node)
        return false;
    if (node->previous)
        node->previous->next = node->next;
    else
        head_ = node->next;
    if (node->next)
        node->next->previous = node->previous;
    else
        tail_ = node->previous;
    delete node;
    --count_;
    return true;
}

void PointerList::RemoveAll()
{
    while (tail_) {
        Node* previous = tail_->previous;
        delete tail_;
        tail_ = previous;
    }
    head_ = nullptr;
    count_ = 0;
}
