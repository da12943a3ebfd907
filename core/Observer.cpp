#include "core/Observer.h"

#include "core/ThreadLib.h"
#include "platform/sync/Sync.h"

#include <atomic>
#include <new>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------------------
// Observer

bool Observer::Update(Observable* observable, void* hint)
{
    return true;
}

// ---------------------------------------------------------------------------------------
// Observable

// One attachment of an observer. It outlives its place in the list while a notification
// still holds it, so that a detached observer is seen as detached and never called again.
struct Observable::Attachment {
    Observer* observer;
    std::int32_t references = 1;  // the list's, and one per notification holding it
    std::int32_t calls = 0;       // Update calls running now, on any thread
    bool attached = true;
};

namespace {

// The Update calls running on this thread, innermost first: a detach from inside an Update
// must not wait for that very call to return.
struct CallFrame {
    const void* attachment;
    const CallFrame* outer;
};

thread_local const CallFrame* t_innermostCall = nullptr;

std::int32_t CallsOnThisThread(const void* attachment)
{
    std::int32_t calls = 0;
    for (const CallFrame* frame = t_innermostCall; frame; frame = frame->outer) {
        if (frame->attachment == attachment)
            ++calls;
    }
    return calls;
}

}  // namespace

Observable::Observable() = default;

Observable::~Observable()
{
    ClearObservers();
}

bool Observable::Attach(Observer* observer)
{
    auto* attachment = new (std::nothrow) Attachment{observer};
    if (!attachment)
        return false;
    std::lock_guard<std::mutex> guard(lock_);
    if (!observers_.AddTail(attachment)) {
        delete attachment;
        return false;
    }
    return true;
}

bool Observable::Detach(Observer* observer)
{
    std::unique_lock<std::mutex> lock(lock_);
    for (PointerList::Node* node = observers_.GetHead(); node; node = node->next) {
        auto* attachment = static_cast<Attachment*>(node->item);
        if (attachment->observer == observer) {
            observers_.RemoveNode(node);
            DetachLocked(lock, attachment);
            return true;
        }
    }
    return false;
}

void Observable::DetachLocked(std::unique_lock<std::mutex>& lock, Attachment* attachment)
{
    attachment->attached = false;
    std::int32_t ownCalls = CallsOnThisThread(attachment);
    callEnded_.wait(lock, [&] { return attachment->calls <= ownCalls; });
    ReleaseLocked(attachment);
}

void Observable::ReleaseLocked(Attachment* attachment)
{
    if (--attachment->references == 0)
        delete attachment;
}

bool Observable::Notify(void* hint)
{
    std::vector<Attachment*> snapshot;
    {
        std::lock_guard<std::mutex> guard(lock_);
        try {
            snapshot.reserve(static_cast<std::size_t>(observers_.GetCount()));
        } catch (const std::bad_alloc&) {
            return false;
        }
        for (PointerList::Node* node = observers_.GetHead(); node; node = node->next) {
            auto* attachment = static_cast<Attachment*>(node->item);
            ++attachment->references;
            snapshot.push_back(attachment);
        }
    }

    // Ends one call and lets go of the snapshot's references, also when an Update throws.
    struct CallScope {
        Observable& owner;
        Attachment* attachment;
        CallFrame frame;
        ~CallScope()
        {
            t_innermostCall = frame.outer;
            std::lock_guard<std::mutex> guard(owner.lock_);
            --attachment->calls;
            owner.callEnded_.notify_all();
        }
    };
    struct SnapshotScope {
        Observable& owner;
        std::vector<Attachment*>& snapshot;
        ~SnapshotScope()
        {
            std::lock_guard<std::mutex> guard(owner.lock_);
            for (Attachment* attachment : snapshot)
                owner.ReleaseLocked(attachment);
        }
    } snapshotScope{*this, snapshot};

    for (Attachment* attachment : snapshot) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (!attachment->attached || !attachment->observer)
                continue;
            ++attachment->calls;
        }
        CallScope call{*this, attachment, CallFrame{attachment, t_innermostCall}};
        t_innermostCall = &call.frame;
        attachment->observer->Update(this, hint);
    }
    return true;
}

void Observable::ClearObservers()
{
    std::unique_lock<std::mutex> lock(lock_);
    while (observers_.GetCount() > 0)
        DetachLocked(lock, static_cast<Attachment*>(observers_.RemoveHead()));
}

// ---------------------------------------------------------------------------------------
// CThreadStore

CThreadStore::CThreadStore() = default;

CThreadStore::~CThreadStore()
{
    QuitAll(true);
}

void CThreadStore::Add(const RefCountPtr<CQuitThread>& quit, DWORD threadId)
{
    CQuitThread* object = quit.Get();
    if (!object)
        return;
    auto* handle = new (std::nothrow) RefCountPtr<CQuitThread>(quit);
    if (!handle)
        return;
    {
        std::lock_guard<std::mutex> guard(object->lock_);
        object->threadId_ = threadId;
        object->store_ = this;
    }
    std::lock_guard<std::mutex> guard(lock_);
    if (!entries_.AddHead(handle)) {
        delete handle;
        std::lock_guard<std::mutex> quitGuard(object->lock_);
        object->store_ = nullptr;
    }
}

std::int32_t CThreadStore::GetCount()
{
    std::lock_guard<std::mutex> guard(lock_);
    return entries_.GetCount();
}

void CThreadStore::QuitAll(bool wait)
{
    std::vector<RefCountPtr<CQuitThread>> taken;
    {
        std::lock_guard<std::mutex> guard(lock_);
        while (entries_.GetCount() > 0) {
            auto* handle = static_cast<RefCountPtr<CQuitThread>*>(entries_.RemoveHead());
            taken.push_back(*handle);
            delete handle;
        }
    }
    std::vector<DWORD> threads;
    for (RefCountPtr<CQuitThread>& quit : taken) {
        quit->SetQuit(1);
        DWORD threadId = quit->GetThreadId();
        threads.push_back(threadId);
        if (threadId)
            ThreadLib::SetThreadPriority(threadId, kThreadPriorityAboveNormal);
    }
    for (std::size_t i = 0; i < taken.size(); ++i) {
        // No time limit: a worker that is still running may still touch its window.
        if (wait && threads[i])
            ThreadLib::WaitForThreadEnd(threads[i], INFINITE);
        std::lock_guard<std::mutex> guard(taken[i]->lock_);
        taken[i]->store_ = nullptr;
    }
}

RefCountPtr<CThreadStore::CQuitThread> CThreadStore::Remove(CQuitThread* quit)
{
    RefCountPtr<CQuitThread> removed;
    std::lock_guard<std::mutex> guard(lock_);
    for (PointerList::Node* node = entries_.GetHead(); node; node = node->next) {
        auto* handle = static_cast<RefCountPtr<CQuitThread>*>(node->item);
        if (handle->Get() == quit) {
            removed = *handle;
            entries_.RemoveNode(node);
            delete handle;
            break;
        }
    }
    return removed;
}

// ---------------------------------------------------------------------------------------
// CThreadStore::CQuitThread

CThreadStore::CQuitThread::~CQuitThread()
{
    // The store holds a reference while it lists this object, so by now it never does; the
    // pointer is cleared all the same.
    std::lock_guard<std::mutex> guard(lock_);
    store_ = nullptr;
}

LONG CThreadStore::CQuitThread::SetQuit(LONG value)
{
    return InterlockedExchange(&quit_, value == 1 ? 1 : 0);
}

bool CThreadStore::CQuitThread::IsQuitRequested()
{
    return std::atomic_ref<LONG>(quit_).load() != 0;
}

void CThreadStore::CQuitThread::Unregister()
{
    RefCountPtr<CQuitThread> removed;  // released after the lock: it may be the last handle
    std::lock_guard<std::mutex> guard(lock_);
    if (store_)
        removed = store_->Remove(this);
    store_ = nullptr;
    threadId_ = 0;
}

DWORD CThreadStore::CQuitThread::GetThreadId()
{
    std::lock_guard<std::mutex> guard(lock_);
    return threadId_;
}

bool CThreadStore::CQuitThread::HasStore()
{
    std::lock_guard<std::mutex> guard(lock_);
    return store_ != nullptr;
}
