#pragma once
// Events, counted semaphores, waits on one or several of them, interlocked counts and the
// re-entrant critical section, with the results and codes of the Windows-era calls
// (WAIT_OBJECT_0, WAIT_TIMEOUT, INFINITE) so that callers keep their tests.
//
// Every object here may be used from any thread. An object must outlive every wait on it.

#include "platform/base/Types.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

// The interlocked helpers work on plain LONG fields (records keep their layout).
// Increment and decrement answer the new value, exchange and compare-exchange the old one.
LONG InterlockedIncrement(LONG* target);
LONG InterlockedDecrement(LONG* target);
LONG InterlockedExchange(LONG* target, LONG value);
LONG InterlockedCompareExchange(LONG* target, LONG exchange, LONG comparand);

// The system's CRITICAL_SECTION: a lock that the owning thread may enter again; it is left
// as many times as it was entered. Leave from a thread that does not own it does nothing.
class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter();
    bool TryEnter();
    void Leave();
    bool IsOwnedByCurrentThread() const;

private:
    std::mutex mutex_;
    std::atomic<std::thread::id> owner_{};
    int depth_ = 0;  // changed by the owner only
};

using CRITICAL_SECTION = CriticalSection;

namespace sync_detail {
struct MultiWaiter;
}

// Base of the objects that a thread can wait on: signalled or not, and taken by a wait
// (an auto-reset event resets, a semaphore counts down, a manual-reset event stays set).
class WaitObject {
public:
    WaitObject(const WaitObject&) = delete;
    WaitObject& operator=(const WaitObject&) = delete;

    // WAIT_OBJECT_0 when the object was signalled and taken, WAIT_TIMEOUT after the time-out
    // (0 tests without waiting, INFINITE waits for ever).
    DWORD Wait(DWORD milliseconds);

protected:
    WaitObject() = default;
    virtual ~WaitObject() = default;

    // Both are called with mutex_ held.
    virtual bool IsSignalledLocked() const = 0;
    virtual void TakeLocked() = 0;
    // Wakes single waiters (one or all) and every several-object waiter; mutex_ held.
    void WakeLocked(bool wakeAll);

    mutable std::mutex mutex_;

private:
    friend DWORD WaitForMultipleObjects(DWORD, WaitObject* const*, bool, DWORD);

    std::condition_variable changed_;
    std::vector<sync_detail::MultiWaiter*> multiWaiters_;
};

class Event : public WaitObject {
public:
    // A manual-reset event stays signalled until Reset and releases every waiter; an
    // auto-reset one releases one waiter and resets itself.
    Event(bool manualReset, bool initiallySignalled);

    bool Set();
    bool Reset();
    bool IsSignalled() const;

protected:
    bool IsSignalledLocked() const override { return signalled_; }
    void TakeLocked() override;

private:
    const bool manualReset_;
    bool signalled_;
};

// A counted semaphore: signalled while the count is above zero; a wait takes one.
class Semaphore : public WaitObject {
public:
    // A maximum below 1 becomes 1; the initial count is kept within 0 .. maximum.
    Semaphore(LONG initialCount, LONG maximumCount);

    // Adds count (at least 1); false, changing nothing, when the count would pass the
    // maximum. The count before the call goes to *previousCount when given.
    bool Release(LONG count = 1, LONG* previousCount = nullptr);
    LONG GetCount() const;
    LONG GetMaximum() const { return maximum_; }

protected:
    bool IsSignalledLocked() const override { return count_ > 0; }
    void TakeLocked() override { --count_; }

private:
    const LONG maximum_;
    LONG count_;
};

// Waits for any one (waitAll false) or all of the objects. With any: WAIT_OBJECT_0 + the
// lowest index of a signalled object, which alone is taken. With all: WAIT_OBJECT_0 once
// every object is signalled at the same moment, and all are taken together. WAIT_TIMEOUT
// after the time-out; WAIT_FAILED for no objects, more than MAXIMUM_WAIT_OBJECTS, a null
// one, or the same object twice in a wait for all.
DWORD WaitForMultipleObjects(DWORD count, WaitObject* const* objects, bool waitAll, DWORD milliseconds);
