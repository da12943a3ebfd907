#include "core/ThreadLib.h"
#include "core/ThreadLibTesting.h"

#include "core/Locks.h"
#include "platform/base/SystemLog.h"
#include "platform/sync/Sync.h"
#include "platform/sync/SystemThread.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// One registered thread. Every field is read and changed under the library lock, except
// the locks themselves and the fields that the entry wrapper fills before the record is
// shared (id, function, user data).
struct ThreadRecord {
    DWORD id = 0;
    LONG state = kThreadCreated;
    std::string name;
    bool catchExceptions = true;
    ThreadFunction function = nullptr;
    void* userData = nullptr;

    // The thread blocks on wake while it sends or receives; woken says that the wake was
    // meant, so that a stale count left by a wake that came twice is slept through.
    SemaphoreLock wake;
    bool woken = false;
    PointerList incoming;       // senders queued here, in order of arrival
    PointerList awaitingReply;  // senders whose message this thread took
    ThreadMessage* message = nullptr;  // what it sends, or the buffer it receives into
    ThreadRecord* peer = nullptr;      // the target of its current send
    bool replied = false;

    bool libraryThread = false;  // made by the library: its entry wrapper ends it
    bool stopRequested = false;
    bool cancelled = false;  // asked to end before it was started
    bool orphaned = false;   // let go by Shutdown while blocked: it frees itself
    LONG priority = kThreadPriorityNormal;
    SemaphoreLock idPublished;  // opened by a new thread once its id is known
    SemaphoreLock startGate;    // opened by StartThread or a cancellation
    std::shared_ptr<Event> ended;
};

struct Library {
    Library() { lock.Unlock(); }

    SemaphoreLock lock;  // the library lock; opened once, never held while blocking
    bool open = false;
    PointerList buckets[ThreadLib::kBucketCount];
    std::int32_t registered = 0;
    ThreadRecord* initial = nullptr;
    int normalNice = 0;  // the niceness of the initial thread: priority level 2
    int refusedStarts = 0; // StartThread calls still to refuse (tests)
};

// Never destroyed: library threads may still finish while the process exits.
Library& Lib()
{
    static Library* library = new Library;
    return *library;
}

// The record of the library thread that runs here; it lives as long as the thread, also
// after Shutdown has taken it out of the table.
thread_local ThreadRecord* t_libraryRecord = nullptr;

class LibraryScope {
public:
    LibraryScope() { Lib().lock.Lock(); }
    ~LibraryScope() { Lib().lock.Unlock(); }
    LibraryScope(const LibraryScope&) = delete;
    LibraryScope& operator=(const LibraryScope&) = delete;
};

constexpr const char kExceptionSource[] = "ThreadLib";
constexpr const char kExceptionText[] = "ThreadLib::Thread Exception::";
constexpr std::size_t kExceptionBufferSize = 1024;
constexpr int kNiceSteps[] = {10, 5, 0, -5, -10};  // by priority level

bool IsBlocked(const ThreadRecord* record)
{
    return record->state == kThreadSending || record->state == kThreadReceiving ||
           record->state == kThreadAwaitingReply;
}

ThreadRecord* NewRecord(bool libraryThread)
{
    auto* record = new (std::nothrow) ThreadRecord;
    if (!record)
        return nullptr;
    record->libraryThread = libraryThread;
    try {
        record->ended = std::make_shared<Event>(true, false);
    } catch (const std::bad_alloc&) {
        delete record;
        return nullptr;
    }
    return record;
}

PointerList& BucketLocked(DWORD id)
{
    return Lib().buckets[ThreadLib::BucketOf(id)];
}

ThreadRecord* FindLocked(DWORD id)
{
    if (!Lib().open || id == 0)
        return nullptr;
    for (PointerList::Node* node = BucketLocked(id).GetHead(); node; node = node->next) {
        auto* record = static_cast<ThreadRecord*>(node->item);
        if (record && record->id == id)
            return record;
    }
    return nullptr;
}

ThreadRecord* FindCurrentLocked()
{
    return FindLocked(GetCurrentThreadId());
}

bool RegisterLocked(ThreadRecord* record)
{
    if (!BucketLocked(record->id).AddTail(record))
        return false;
    ++Lib().registered;
    return true;
}

void UnregisterLocked(ThreadRecord* record)
{
    if (BucketLocked(record->id).RemoveItem(record))
        --Lib().registered;
}

void WakeLocked(ThreadRecord* record)
{
    record->woken = true;
    record->wake.Unlock();  // fails harmlessly when a wake is pending already
}

// Releases the library lock while the thread sleeps; the lock is held again on return.
void BlockLocked(ThreadRecord* record)
{
    for (;;) {
        Lib().lock.Unlock();
        record->wake.Lock();
        Lib().lock.Lock();
        if (record->woken) {
            record->woken = false;
            return;
        }
    }
}

void WakeAllLocked(PointerList& waiters)
{
    while (waiters.GetCount() > 0) {
        auto* waiter = static_cast<ThreadRecord*>(waiters.RemoveHead());
        if (!waiter)
            continue;
        waiter->peer = nullptr;
        WakeLocked(waiter);
    }
}

// Leaves the peer's queues when a send was given up.
void LeavePeerLocked(ThreadRecord* record)
{
    if (!record->peer)
        return;
    record->peer->incoming.RemoveItem(record);
    record->peer->awaitingReply.RemoveItem(record);
    record->peer = nullptr;
}

// The record's thread is gone from the library (ended or let go): everyone waiting on it is
// woken without a reply. The record stays allocated; its owner frees it.
void EndRecordLocked(ThreadRecord* record)
{
    UnregisterLocked(record);
    WakeAllLocked(record->incoming);
    WakeAllLocked(record->awaitingReply);
    LeavePeerLocked(record);
    record->state = kThreadEnded;
    if (Lib().initial == record)
        Lib().initial = nullptr;
}

void DeleteRecord(ThreadRecord* record)
{
    std::shared_ptr<Event> ended = record->ended;
    delete record;
    ended->Set();
}

// Asks a thread to stop: a thread never started is let go without running; one that waits in
// Receive, or whose message is still queued, is woken and its call fails. A sender whose
// message was taken keeps waiting for the reply (or its replier's end): the replier may be
// using what the message points to.
void RequestStopLocked(ThreadRecord* record)
{
    record->stopRequested = true;
    if (record->state == kThreadCreated && !record->cancelled) {
        record->cancelled = true;
        record->startGate.Unlock();
    } else if (record->state == kThreadSending || record->state == kThreadReceiving) {
        WakeLocked(record);
    }
}

void CopyPayload(ThreadMessage* to, const ThreadMessage* from)
{
    to->threadId = from->threadId;
    to->word = from->word;
    to->pointer = from->pointer;
}

// The event text in its 1024-byte buffer; a long name is cut on a character boundary.
std::string ExceptionText(const std::string& name)
{
    std::string text = kExceptionText + name;
    if (text.size() < kExceptionBufferSize)
        return text;
    std::size_t length = kExceptionBufferSize - 1;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    text.resize(length);
    return text;
}

void ReportException(ThreadRecord* record)
{
    std::string name;
    {
        LibraryScope scope;
        name = record->name;
    }
    ReportSystemEvent(kExceptionSource, ExceptionText(name).c_str());
}

void RunFunction(ThreadRecord* record)
{
    if (!record->catchExceptions) {
        record->function(record->userData);
        return;
    }
    try {
        record->function(record->userData);
    } catch (...) {
        ReportException(record);
    }
}

void ThreadEntry(void* argument)
{
    auto* record = static_cast<ThreadRecord*>(argument);
    record->id = GetCurrentThreadId();
    record->idPublished.Unlock();
    record->startGate.Lock();
    t_libraryRecord = record;
    bool run;
    {
        LibraryScope scope;
        run = !record->cancelled;
    }
    if (run)
        RunFunction(record);
    t_libraryRecord = nullptr;
    {
        LibraryScope scope;
        EndRecordLocked(record);
    }
    DeleteRecord(record);
}

// After a wait in Send or Receive: a thread let go by Shutdown frees its own record.
bool FreeIfOrphanedLocked(ThreadRecord* record)
{
    if (!record->orphaned)
        return false;
    LeavePeerLocked(record);
    DeleteRecord(record);
    return true;
}

// A record still in the table under a new thread's id belongs to a thread that ended without
// leaving (ids are unique among living threads): it is let go.
void EvictStaleLocked(DWORD id)
{
    while (ThreadRecord* stale = FindLocked(id)) {
        EndRecordLocked(stale);
        if (stale->libraryThread)
            continue;  // its wrapper still frees it
        DeleteRecord(stale);
    }
}

}  // namespace

namespace ThreadLib {

DWORD BucketOf(DWORD threadId)
{
    DWORD hashed = static_cast<DWORD>((threadId >> 3) * 2654435761u);
    return hashed % kBucketCount;
}

DWORD Initialize()
{
    LibraryScope scope;
    Library& lib = Lib();
    if (lib.open)
        return 0;
    ThreadRecord* record = NewRecord(false);
    if (!record)
        return 0;
    record->id = GetCurrentThreadId();
    record->state = kThreadReady;
    lib.open = true;
    if (!RegisterLocked(record)) {
        lib.open = false;
        DeleteRecord(record);
        return 0;
    }
    lib.initial = record;
    lib.normalNice = GetThreadNiceValue(record->id);
    return record->id;
}

bool Shutdown()
{
    LibraryScope scope;
    Library& lib = Lib();
    if (!lib.open)
        return true;
    std::vector<ThreadRecord*> records;
    for (PointerList& bucket : lib.buckets) {
        while (bucket.GetCount() > 0)
            records.push_back(static_cast<ThreadRecord*>(bucket.RemoveHead()));
    }
    lib.registered = 0;
    lib.open = false;
    // Library threads end through their own wrappers; the others are let go here, or free
    // themselves when they come out of a wait.
    for (ThreadRecord* record : records) {
        if (record->libraryThread) {
            RequestStopLocked(record);
            continue;
        }
        WakeAllLocked(record->incoming);
        WakeAllLocked(record->awaitingReply);
        if (!IsBlocked(record)) {
            record->state = kThreadEnded;
            DeleteRecord(record);
            continue;
        }
        record->orphaned = true;
        RequestStopLocked(record);
    }
    lib.initial = nullptr;
    return true;
}

bool AdoptCurrentThread()
{
    LibraryScope scope;
    if (!Lib().open || FindCurrentLocked())
        return false;
    ThreadRecord* record = NewRecord(false);
    if (!record)
        return false;
    record->id = GetCurrentThreadId();
    record->state = kThreadReady;
    if (!RegisterLocked(record)) {
        DeleteRecord(record);
        return false;
    }
    return true;
}

bool ReleaseCurrentThread()
{
    ThreadRecord* record;
    {
        LibraryScope scope;
        record = FindCurrentLocked();
        // A library thread's record belongs to its wrapper until the thread ends.
        if (!record || record->libraryThread)
            return false;
        EndRecordLocked(record);
    }
    DeleteRecord(record);
    return true;
}

DWORD CreateThread(ThreadFunction function, void* userData, bool catchExceptions)
{
    return CreateThreadWithStack(function, userData, 0, catchExceptions);
}

DWORD CreateThreadWithStack(ThreadFunction function, void* userData, DWORD stackKilobytes, bool catchExceptions)
{
    if (!function)
        return 0;
    {
        LibraryScope scope;
        if (!Lib().open)
            return 0;
    }
    ThreadRecord* record = NewRecord(true);
    if (!record)
        return 0;
    record->function = function;
    record->userData = userData;
    record->catchExceptions = catchExceptions;
    SystemThread thread;
    if (!thread.Start(&ThreadEntry, record, static_cast<std::size_t>(stackKilobytes) * 1024u)) {
        DeleteRecord(record);
        return 0;
    }
    thread.Detach();
    record->idPublished.Lock();

    LibraryScope scope;
    EvictStaleLocked(record->id);
    if (!Lib().open || !RegisterLocked(record)) {
        // The thread ends without running and frees its record.
        record->cancelled = true;
        record->startGate.Unlock();
        return 0;
    }
    return record->id;
}

bool StartThread(DWORD threadId)
{
    LibraryScope scope;
    ThreadRecord* record = FindLocked(threadId);
    if (!record || record->state != kThreadCreated || record->cancelled)
        return false;
    if (Lib().refusedStarts > 0) {
        --Lib().refusedStarts;
        RequestStopLocked(record);
        return false;
    }
    record->state = kThreadReady;
    record->startGate.Unlock();
    return true;
}

void RefuseStartsForTest(int count)
{
    LibraryScope scope;
    Lib().refusedStarts = count;
}

bool SuspendThread(DWORD threadId)
{
    return false;
}

bool ResumeThread(DWORD threadId)
{
    return StartThread(threadId);
}

bool TerminateThread(DWORD threadId)
{
    std::shared_ptr<Event> ended;
    {
        LibraryScope scope;
        ThreadRecord* record = FindLocked(threadId);
        if (!record || !record->libraryThread || record->id == GetCurrentThreadId())
            return false;
        RequestStopLocked(record);
        ended = record->ended;
    }
    ended->Wait(INFINITE);
    return true;
}

bool IsStopRequested()
{
    LibraryScope scope;
    ThreadRecord* record = t_libraryRecord ? t_libraryRecord : FindCurrentLocked();
    return record && record->stopRequested;
}

bool WaitForThreadEnd(DWORD threadId, DWORD milliseconds)
{
    std::shared_ptr<Event> ended;
    {
        LibraryScope scope;
        ThreadRecord* record = FindLocked(threadId);
        if (!record)
            return true;
        if (record->id == GetCurrentThreadId() || !record->libraryThread)
            return false;
        ended = record->ended;
    }
    return ended->Wait(milliseconds) == WAIT_OBJECT_0;
}

bool SetThreadName(DWORD threadId, const char* text)
{
    LibraryScope scope;
    ThreadRecord* record = FindLocked(threadId);
    if (!record)
        return false;
    try {
        record->name = text ? text : "";
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool SetThreadPriority(DWORD threadId, LONG level)
{
    if (level < kThreadPriorityLowest || level > kThreadPriorityHighest)
        return false;
    LibraryScope scope;
    ThreadRecord* record = FindLocked(threadId);
    if (!record)
        return false;
    record->priority = level;
    // Under the lock, so that the id cannot pass to another thread meanwhile.
    int nice = std::clamp(Lib().normalNice + kNiceSteps[level], -20, 19);
    SetThreadNiceValue(record->id, nice);
    return true;
}

LONG GetThreadPriority(DWORD threadId)
{
    LibraryScope scope;
    ThreadRecord* record = FindLocked(threadId);
    return record ? record->priority : -1;
}

LONG GetThreadState(DWORD threadId)
{
    LibraryScope scope;
    ThreadRecord* record = FindLocked(threadId);
    return record ? record->state : kThreadEnded;
}

DWORD Send(DWORD targetId, ThreadMessage* message)
{
    if (!message)
        return 0;
    LibraryScope scope;
    DWORD selfId = GetCurrentThreadId();
    message->threadId = selfId;
    ThreadRecord* sender = FindLocked(selfId);
    ThreadRecord* target = FindLocked(targetId);
    if (!sender || !target || target == sender || target->state == kThreadEnded || sender->stopRequested)
        return 0;
    if (target->state == kThreadReceiving) {
        // Delivered here under the lock: the receiver is ready again at once, so no second
        // sender can fill the same buffer.
        ThreadMessage* buffer = target->message;
        if (!buffer || !target->awaitingReply.AddTail(sender))
            return 0;
        CopyPayload(buffer, message);
        target->state = kThreadReady;
        target->message = nullptr;
        WakeLocked(target);
        sender->state = kThreadAwaitingReply;
    } else {
        if (!target->incoming.AddTail(sender))
            return 0;
        sender->state = kThreadSending;
    }
    sender->message = message;
    sender->peer = target;
    sender->replied = false;
    BlockLocked(sender);

    if (FreeIfOrphanedLocked(sender))
        return 0;
    // A target that ends clears its senders' peer; a stop request leaves it set.
    bool replied = sender->replied;
    bool targetEnded = !replied && sender->peer == nullptr;
    LeavePeerLocked(sender);
    sender->state = kThreadReady;
    sender->message = nullptr;
    sender->replied = false;
    if (replied)
        return message->threadId;
    return targetEnded ? selfId : 0;
}

DWORD Receive(ThreadMessage* buffer)
{
    if (!buffer)
        return 0;
    LibraryScope scope;
    buffer->threadId = 0;
    buffer->word = 0;
    buffer->pointer = nullptr;
    ThreadRecord* receiver = FindCurrentLocked();
    if (!receiver || receiver->stopRequested)
        return 0;
    if (receiver->incoming.GetCount() > 0) {
        auto* sender = static_cast<ThreadRecord*>(receiver->incoming.GetHead()->item);
        if (!sender || sender->state != kThreadSending || sender->peer != receiver || !sender->message)
            return 0;
        if (!receiver->awaitingReply.AddTail(sender))
            return 0;
        receiver->incoming.RemoveHead();
        CopyPayload(buffer, sender->message);
        sender->state = kThreadAwaitingReply;
        receiver->state = kThreadReady;
        return buffer->threadId;
    }
    receiver->state = kThreadReceiving;
    receiver->message = buffer;
    BlockLocked(receiver);

    if (FreeIfOrphanedLocked(receiver))
        return 0;
    // Still receiving means nobody delivered: the wait was ended by a stop request.
    bool delivered = receiver->state != kThreadReceiving;
    receiver->state = kThreadReady;
    receiver->message = nullptr;
    return delivered ? buffer->threadId : 0;
}

bool Reply(DWORD senderId, ThreadMessage* reply)
{
    return ReplyAs(senderId, GetCurrentThreadId(), reply);
}

bool ReplyAs(DWORD senderId, DWORD replierId, ThreadMessage* reply)
{
    if (!reply)
        return false;
    LibraryScope scope;
    reply->threadId = GetCurrentThreadId();
    ThreadRecord* caller = FindCurrentLocked();
    ThreadRecord* sender = FindLocked(senderId);
    ThreadRecord* replier = FindLocked(replierId);
    if (!caller || !sender || !replier || sender->peer != replier || sender->state != kThreadAwaitingReply ||
        !sender->message || sender->replied)
        return false;
    if (!replier->awaitingReply.RemoveItem(sender))
        return false;
    CopyPayload(sender->message, reply);
    sender->replied = true;
    sender->peer = nullptr;  // the replier may end before the sender wakes
    WakeLocked(sender);
    return true;
}

}  // namespace ThreadLib
