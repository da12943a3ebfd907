#pragma once
// Shared handles: RefCountPtr, a counted handle that deletes its object with the last
// release, and LockedSharedPtr, a counted handle to an object that is reached only through
// a LockHolder holding the object's critical section.
//
// Counts change only by interlocked increment and decrement, so handles may be copied and
// released on any thread; one handle object itself is used by one thread at a time, as any
// value. Only the thread whose decrement reaches zero frees the representation.

#include "platform/base/Types.h"
#include "platform/sync/Sync.h"

#include <new>
#include <type_traits>

// The shared representation of a RefCountPtr: the owned object and the count of handles.
template <class T>
class CRefCountRep {
public:
    explicit CRefCountRep(T* object) : object_(object) {}
    CRefCountRep(const CRefCountRep&) = delete;
    CRefCountRep& operator=(const CRefCountRep&) = delete;

    T* object_;
    LONG count_ = 0;
};

template <class T>
class RefCountPtr {
public:
    RefCountPtr() = default;
    explicit RefCountPtr(T* object) { Reset(object); }
    RefCountPtr(const RefCountPtr& other) { Assign(other); }
    RefCountPtr& operator=(const RefCountPtr& other)
    {
        Assign(other);
        return *this;
    }
    ~RefCountPtr() { Release(); }

    // Takes ownership of object (null leaves the handle empty). Resetting a handle to the
    // object it already holds changes nothing, where a release first would delete it.
    void Reset(T* object)
    {
        if (rep_ && rep_->object_ == object && object)
            return;
        Release();
        if (!object)
            return;
        rep_ = new CRefCountRep<T>(object);
        InterlockedIncrement(&rep_->count_);
    }

    // Shares other's object. The other representation is counted before this handle lets
    // go of its own, so other may live inside the object this handle releases.
    void Assign(const RefCountPtr& other)
    {
        if (rep_ == other.rep_)
            return;
        CRefCountRep<T>* rep = other.rep_;
        if (rep)
            InterlockedIncrement(&rep->count_);
        Release();
        rep_ = rep;
    }

    void Release()
    {
        static_assert(std::has_virtual_destructor_v<T>, "the object is deleted through its virtual destructor");
        CRefCountRep<T>* rep = rep_;
        rep_ = nullptr;
        if (!rep || InterlockedDecrement(&rep->count_) > 0)
            return;
        delete rep->object_;
        delete rep;
    }

    T* Get() const { return rep_ ? rep_->object_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

private:
    CRefCountRep<T>* rep_ = nullptr;
};

template <class T>
class LockHolder;

// A counted handle to an object, with the critical section that guards the object. The
// object is touched only through a LockHolder. A handle made by Reset never deletes its
// object (its owner does, after every other handle is gone); one made by ResetOwned shares
// the object's lifetime too: the last release deletes it, on whichever thread lets go last,
// so an owner may drop its handle while workers still use theirs.
template <class T>
class LockedSharedPtr {
public:
    LockedSharedPtr() = default;
    explicit LockedSharedPtr(T* object) { Reset(object); }
    LockedSharedPtr(const LockedSharedPtr& other) { Assign(other); }
    LockedSharedPtr& operator=(const LockedSharedPtr& other)
    {
        Assign(other);
        return *this;
    }
    ~LockedSharedPtr() { Release(); }

    void Reset(T* object) { Reset(object, false); }
    void ResetOwned(T* object) { Reset(object, true); }

    void Assign(const LockedSharedPtr& other)
    {
        if (rep_ == other.rep_)
            return;
        Rep* rep = other.rep_;
        if (rep)
            InterlockedIncrement(&rep->count);
        Release();
        rep_ = rep;
    }

    // The last release frees the critical section, and the object when the handles own it.
    void Release()
    {
        static_assert(sizeof(T) > 0, "an owned object is deleted as its complete type");
        Rep* rep = rep_;
        rep_ = nullptr;
        if (!rep || InterlockedDecrement(&rep->count) > 0)
            return;
        if (rep->owns)
            delete rep->object;
        delete rep;
    }

    bool IsEmpty() const { return rep_ == nullptr; }
    // For assertions: whether the calling thread holds the object's section.
    bool IsLockedByCurrentThread() const { return rep_ && rep_->section.IsOwnedByCurrentThread(); }

private:
    friend class LockHolder<T>;

    struct Rep {
        Rep(T* o, bool owned) : object(o), owns(owned) {}
        T* object;
        bool owns;
        LONG count = 0;
        CriticalSection section;
    };

    void Reset(T* object, bool owned)
    {
        Release();
        if (!object)
            return;
        rep_ = new Rep(object, owned);
        InterlockedIncrement(&rep_->count);
    }

    Rep* rep_ = nullptr;
};

// One scope's access to the object of a LockedSharedPtr: the first Get enters the object's
// critical section (re-entrant for the same thread) and the end of the scope leaves it; a
// holder whose Get is never called never locks. The holder counts as a handle, so the
// section stays alive for the holder's scope even when every other handle is released.
// Used by the thread that made it only.
template <class T>
class LockHolder {
public:
    explicit LockHolder(const LockedSharedPtr<T>& shared) : shared_(shared) {}
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    ~LockHolder()
    {
        if (entered_)
            shared_.rep_->section.Leave();
    }

    // The object, or null for an empty handle.
    T* Get()
    {
        if (!shared_.rep_)
            return nullptr;
        if (!entered_) {
            shared_.rep_->section.Enter();
            entered_ = true;
        }
        return shared_.rep_->object;
    }
    T* operator->() { return Get(); }

private:
    LockedSharedPtr<T> shared_;
    bool entered_ = false;
};

template <class T>
LockHolder<T> MakeLockHolder(const LockedSharedPtr<T>& shared)
{
    return LockHolder<T>(shared);
}
