#pragma once
// Observable and Observer, the observer pattern of the windows, view filters and caches; and
// CThreadStore with CThreadStore::CQuitThread, the register of a window's background workers
// with their quit flags.

#include "core/Handles.h"
#include "core/Locks.h"
#include "platform/base/Types.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

class Observable;

// Watches an observable. Update is called on the notifying thread.
class Observer {
public:
    Observer() = default;
    virtual ~Observer() = default;

    // hint points to the observable's own record, whose first field is an int32 change code.
    virtual bool Update(Observable* observable, void* hint);
};

// A list of observers, notified in order of attachment. Usable from any thread.
//
// Notify calls the observers without holding the list lock, over the list as it stood when
// the notification began: an Update may attach, detach or notify on the same observable.
// An observer detached during a notification is not called from then on; one attached during
// it is first called by the next notification. Detach waits until a call of that observer's
// Update on another thread has returned, so an observer may be destroyed once its Detach
// returns (a detach from inside its own Update does not wait for itself).
// The observable does not own its observers.
class Observable {
public:
    Observable();
    virtual ~Observable();
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;

    // Appends observer; attaching it twice makes it notified twice. False when no list node
    // could be allocated.
    bool Attach(Observer* observer);
    // Removes the observer's first attachment; false when it was not attached.
    bool Detach(Observer* observer);
    // Calls Update(this, hint) on every observer, first attached first. True.
    bool Notify(void* hint);
    // Detaches every observer.
    void ClearObservers();

private:
    struct Attachment;

    void ReleaseLocked(Attachment* attachment);
    void DetachLocked(std::unique_lock<std::mutex>& lock, Attachment* attachment);

    PointerList observers_;  // Attachment records, in order of attachment
    std::mutex lock_;
    std::condition_variable callEnded_;
};

// The register of one window's background workers: the window adds each worker's quit object
// and, when it starts new work or closes, asks every worker to quit.
//
// Add and QuitAll are called by the window's thread; a worker reaches the store only through
// its own quit object (IsQuitRequested, Unregister), from its own thread. The list is locked,
// so a worker may unregister while the window quits.
class CThreadStore {
public:
    class CQuitThread;

    CThreadStore();
    // QuitAll with waiting, so no worker still runs once the store is gone.
    virtual ~CThreadStore();
    CThreadStore(const CThreadStore&) = delete;
    CThreadStore& operator=(const CThreadStore&) = delete;

    // Registers a worker: sets the quit object's thread id and store and puts the handle at
    // the front of the list (the store holds one reference).
    void Add(const RefCountPtr<CQuitThread>& quit, DWORD threadId);
    // Sets every worker's quit flag and raises its priority to above normal so that it notices
    // soon, then empties the store. With wait, returns only when every one of those workers
    // has ended (workers are thread-library threads), so a worker must not wait for the
    // window's thread; without, at once.
    void QuitAll(bool wait);
    // The number of registered workers.
    std::int32_t GetCount();

private:
    friend class CQuitThread;

    // Takes quit's entry out of the list; answers the store's reference for the caller to
    // release once it holds no lock (empty when quit was not listed).
    RefCountPtr<CQuitThread> Remove(CQuitThread* quit);

    PointerList entries_;  // RefCountPtr<CQuitThread>* handles, newest first
    std::mutex lock_;
};

// One worker's quit request, shared by the window (through the store) and the worker
// (through its own handle). The quit flag may be set from any thread and is polled by the
// worker; Unregister is called by the worker as it ends.
class CThreadStore::CQuitThread {
public:
    CQuitThread() = default;
    virtual ~CQuitThread();
    CQuitThread(const CQuitThread&) = delete;
    CQuitThread& operator=(const CQuitThread&) = delete;

    // Sets the flag when value is exactly 1, else clears it; answers the previous flag.
    LONG SetQuit(LONG value);
    bool IsQuitRequested();
    // Leaves the store (when still registered in one); the thread id becomes 0.
    void Unregister();

    DWORD GetThreadId();
    bool HasStore();

private:
    friend class CThreadStore;

    LONG quit_ = 0;
    DWORD threadId_ = 0;
    CThreadStore* store_ = nullptr;
    // Guards the thread id and the store pointer, so that the store is not left while the
    // window detaches it, nor reached once detached.
    std::mutex lock_;
};
