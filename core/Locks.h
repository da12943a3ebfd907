#pragma once
// SemaphoreLock, the binary-semaphore lock; CInterlockedType and CWhenZero, counters that
// change under their own critical section (CWhenZero with events that follow zero and
// non-zero); and PointerList, the doubly linked list of untyped pointers that the thread
// library, the observers and the services keep under their own locks.

#include "platform/base/Types.h"
#include "platform/sync/Sync.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <type_traits>

// A lock made of a semaphore (initial 0, maximum 1 unless given): a new lock is closed until
// its owner unlocks it once. It is not re-entrant, and any thread may unlock it, so it also
// serves as a signal that one thread waits for and another gives. Usable from any thread;
// Close must not race with a wait.
//
// The count is an atomic taken without a lock; a waiter that finds it at 0 spins briefly
// before it sleeps, since the locks built of it are mostly held for a few instructions and a
// sleep and a wake-up cost far more than that. A signal may be destroyed by the thread it woke
// as soon as that thread returns from its wait (a waiter's own signal): the destructor waits
// until the releasing call has stopped touching the object.
class SemaphoreLock {
public:
    SemaphoreLock() : SemaphoreLock(0, 1) {}
    // A maximum below 1 becomes 1; the initial count is kept within 0 .. maximum.
    SemaphoreLock(LONG initialCount, LONG maximumCount);
    ~SemaphoreLock();
    SemaphoreLock(const SemaphoreLock&) = delete;
    SemaphoreLock& operator=(const SemaphoreLock&) = delete;

    bool Lock() { return Wait(INFINITE); }
    bool LockTimeout(DWORD milliseconds) { return Wait(milliseconds); }
    // False when the lock is open already (the count is at its maximum) or closed.
    bool Unlock();
    // After Close every operation fails.
    void Close() { closed_.store(true); }

    LONG GetInitialCount() const { return initialCount_; }
    LONG GetMaximumCount() const { return maximumCount_; }

private:
    bool TryTake();
    bool Release();
    bool Wait(DWORD milliseconds);

    LONG initialCount_;
    LONG maximumCount_;
    LONG limit_; // the maximum, at least 1
    std::atomic<LONG> count_;
    std::atomic<LONG> sleepers_{0};
    std::mutex sleepLock_;
    std::condition_variable woken_;
    std::atomic<bool> closed_{false};
    std::atomic<int> releasing_{0}; // Unlock calls still touching the object
};

// A value of type V (unsigned char or int) changed only under the object's critical section;
// every change calls the change hook while the section is held. Usable from any thread.
template <class V>
class CInterlockedType {
public:
    static_assert(std::is_same_v<V, unsigned char> || std::is_same_v<V, int>, "unsigned char or int");

    CInterlockedType() = default;
    CInterlockedType(const CInterlockedType&) = delete;
    CInterlockedType& operator=(const CInterlockedType&) = delete;
    virtual ~CInterlockedType() = default;

    // An equal value changes nothing and calls no hook. Answers the value after the call.
    V Set(V value)
    {
        Scope scope(*this);
        if (value != value_) {
            V old = value_;
            value_ = value;
            OnChange(value_, old);
        }
        return value_;
    }
    // Both answer the value before the call; the value wraps at its type's limits.
    V Increment() { return Step(1); }
    V Decrement() { return Step(-1); }
    V Get()
    {
        Scope scope(*this);
        return value_;
    }

protected:
    // Called with the section held whenever the value changes.
    virtual void OnChange(V newValue, V oldValue)
    {
        (void)newValue;
        (void)oldValue;
    }

    void Lock()
    {
        section_.Enter();
        ++lockDepth_;
    }
    void Unlock()
    {
        --lockDepth_;
        section_.Leave();
    }

    // Leaves through Unlock also when the hook throws.
    class Scope {
    public:
        explicit Scope(CInterlockedType& owner) : owner_(owner) { owner_.Lock(); }
        ~Scope() { owner_.Unlock(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        CInterlockedType& owner_;
    };

private:
    V Step(int delta)
    {
        Scope scope(*this);
        V old = value_;
        using U = std::make_unsigned_t<V>;
        value_ = static_cast<V>(static_cast<U>(static_cast<U>(old) + static_cast<U>(delta)));
        OnChange(value_, old);
        return old;
    }

    CRITICAL_SECTION section_;
    std::int32_t lockDepth_ = 0;
    V value_ = 0;
};

// A counter of outstanding jobs with two manual-reset events: the zero event is signalled
// while the value is zero, the non-zero event while it is not. Waiting on ZeroEvent() without
// a time-out learns that every job has finished. Usable from any thread.
template <class V>
class CWhenZero : public CInterlockedType<V> {
public:
    Event& ZeroEvent() { return zero_; }
    Event& NonZeroEvent() { return nonZero_; }

protected:
    void OnChange(V newValue, V oldValue) override
    {
        if (newValue == 0 && oldValue != 0) {
            zero_.Set();
            nonZero_.Reset();
        } else if (newValue != 0 && oldValue == 0) {
            zero_.Reset();
            nonZero_.Set();
        }
    }

private:
    Event zero_{true, true};
    Event nonZero_{true, false};
};

// A doubly linked list of untyped pointers; items may be null and are never owned. Not
// thread-safe: its owner's lock guards it.
class PointerList {
public:
    struct Node {
        void* item;
        Node* previous;
        Node* next;
    };

    PointerList() = default;
    PointerList(const PointerList&) = delete;
    PointerList& operator=(const PointerList&) = delete;
    ~PointerList() { RemoveAll(); }

    // False when no node could be allocated.
    bool AddTail(void* item);
    bool AddHead(void* item);
    // The item, null for an empty list.
    void* RemoveHead();
    void* RemoveTail();
    // Unlinks the first node that holds item; false when none does.
    bool RemoveItem(void* item);
    // node must belong to this list; false for null.
    bool RemoveNode(Node* node);
    // Frees every node, from the tail to the head.
    void RemoveAll();

    Node* GetHead() const { return head_; }
    Node* GetTail() const { return tail_; }
    std::int32_t GetCount() const { return count_; }

private:
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    std::int32_t count_ = 0;
};
