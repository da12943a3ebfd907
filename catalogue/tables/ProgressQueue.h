#pragma once
// ProgressQueue: the queue through which a long catalogue job (export, import, conversion,
// backup, restore, optimisation, orphan list) on a service thread reports to the client that
// polls it. It holds at most two messages, so a job never runs more than two messages ahead of
// a slow or stalled client. Each message carries a payload (null for progress only), a status
// (0 while the job runs, else its final result: DB_SERVICE_SUCCESS for success or the job's
// failure code) and a progress percentage. Closing the queue cancels the job: its next post is
// refused and the job stops.
//
// The queue's kind, fixed at construction, says what a payload is, and how one still queued
// at close is released (a delivered payload belongs to the receiver):
//   0, 1, 2, 10          a ProgressPayload (result records), deleted
//   3, 4, 5, 6, 7, 9     a std::string, deleted
//   8                    a ProgressTextList, deleted with its list
//   11                   a ProgressIdMap, deleted
//   any other            nothing is released
// A poster converts its payload pointer of that type to void*; the receiver converts it back.
//
// CDBProgressStepper turns a range, a step, a position and a text into messages on a queue, and
// posts the final message when it is destroyed.
//
// Threads: one producer (the job) and one or more consumers (the polling client, and the
// service's time-out thread, which only closes) use a queue at once; every member is guarded
// by the queue's lock, and blocked posters and readers wait outside it. A CDBProgressStepper, an
// AsyncJobRef and a ProgressMessage belong to the thread that uses them; an AsyncJob's countdown
// is read and written under its lock.

#include "catalogue/tables/TableConnection.h"
#include "core/Collection.h"
#include "platform/base/Types.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The payload of kinds 0, 1, 2 and 10: results that the receiver takes over.
class ProgressPayload {
public:
    virtual ~ProgressPayload() = default;
};

// The payload of the batches of the orphan check (kind 1) and of the restore-record and
// backup-record generations (kinds 2 and 10): the records, owned.
template <class T> class RecordsPayload : public ProgressPayload {
public:
    CollectionClass<T> records{true};
};

// The payload of kind 8: a text with the list of texts it goes with.
struct ProgressTextList {
    std::string text;
    std::unique_ptr<std::vector<std::string>> list;
};

// The payload of kind 11.
using ProgressIdMap = Int64Map<std::string>;

// One message of a ProgressQueue.
struct ProgressMessage {
    void* payload = nullptr;
    int status = 0;   // 0 while the job runs, else its final result
    int progress = 0; // percent, 0..100
};

class ProgressQueue {
public:
    // An open, empty queue whose payloads are of that kind.
    explicit ProgressQueue(unsigned kind);
    // Releases the payloads of messages still queued.
    virtual ~ProgressQueue();
    ProgressQueue(const ProgressQueue&) = delete;
    ProgressQueue& operator=(const ProgressQueue&) = delete;

    unsigned GetKind() const { return kind_; }
    bool IsOpen();
    // Whether the job's final message was queued or one of its posts was refused: no message
    // will follow what is queued now.
    bool HasEnded();

    // Producer side: queues a message, waiting while two messages wait. Non-zero when queued;
    // 0 when the queue is closed or closes while the post waits (the payload then stays the
    // caller's).
    int Post(void* payload, int status, int progress);
    // Post with a new copy of the text as the payload (null for an empty text) on a queue whose
    // payloads are texts, and with no payload on any other; the copy is freed when refused.
    int PostText(const std::string& text, int status, int progress);
    // Appends the message, waiting while two wait; non-zero when it was queued (the queue then
    // owns it), 0 when the queue is or becomes closed (the caller keeps it).
    int Put(std::unique_ptr<ProgressMessage>& message);
    // The oldest message, waiting while the queue is open and empty; null when the queue is
    // closed, closes while waiting, or is empty after the job's final message or a refused
    // post (no message will come).
    std::unique_ptr<ProgressMessage> Take();

    // Consumer side: waits for the next message and hands its fields out; the payload becomes
    // the caller's. A queue closed while its job can still post is opened again first; false
    // when no message will come: the queue was closed after the job's final message or after
    // the job's post was refused, or it closes while waiting.
    bool Receive(void*& payload, int& status, int& progress);
    // Cancels: releases every queued message with its payload and wakes every waiting poster
    // and reader, who then fail. True when the queue was open.
    bool Close();

    // Releases a message's payload as the kind says and clears it.
    void DisposePayload(ProgressMessage& message) const;

private:
    bool PayloadIsText() const;
    void DiscardMessages();

    const unsigned kind_;
    std::mutex lock_;
    std::condition_variable messageAvailable_;
    std::condition_variable spaceAvailable_;
    std::deque<std::unique_ptr<ProgressMessage>> messages_;
    bool open_ = true;
    // The job's final message was queued, or one of its posts was refused: no message comes
    // after what is queued now.
    bool ended_ = false;
};

// The service's record of one running job.
struct AsyncJob {
    std::unique_ptr<ProgressQueue> queue;
    DWORD threadId = 0; // the job's worker thread in the thread library
    int countdown = 0;  // polls the time-out thread waits for; -1 while none is counted
    std::mutex lock;    // guards countdown
};

// The row through which the service keeps a job pointer in its job table.
class AsyncJobRef {
public:
    void Assign(const AsyncJobRef& other) { job_ = other.job_; }
    // False for a null job.
    bool SetJob(AsyncJob* job);
    // False (and null) when no job was set.
    bool GetJob(AsyncJob*& job) const;

private:
    AsyncJob* job_ = nullptr;
};

// The progress of a long catalogue operation over a queue (or none: then nothing is posted and
// every call answers that the client listens). Made on the operation's stack when it starts.
// Each change posts the current text (a copy, none when empty), status 0 and the position as a
// percentage of the range; the destructor posts the final message with the final status
// (DB_SERVICE_SUCCESS unless SetStatus records another) at 100. The answers of the posting calls
// are whether the client still listens: false once it closed the queue, and the operation then
// stops with DB_STATUS_CANCELLED.
class CDBProgressStepper : public MaintenanceProgress {
public:
    explicit CDBProgressStepper(ProgressQueue* queue) : queue_(queue) {}
    virtual ~CDBProgressStepper() override;
    CDBProgressStepper(const CDBProgressStepper&) = delete;
    CDBProgressStepper& operator=(const CDBProgressStepper&) = delete;

    // Puts the position at start, then SetText.
    virtual bool Begin(int start, int end, int step, const char* text);
    // Posts only when the text differs from the current one.
    virtual bool SetText(const char* text);
    // Takes the text, advances by count steps and posts.
    virtual bool StepWithText(const char* text, int count);
    // Advances by count steps and posts.
    int Step(int count) override;
    virtual bool SetPosition(int position);
    // position x 100 / (end - start); 0 for an empty range, whose percentage is undefined.
    virtual double Percent() const;
    // Whether a post was refused: the client closed the queue.
    virtual bool IsCancelled() const { return cancelled_; }
    // The position at the end of the range.
    virtual bool Finish() { return SetPosition(end_); }
    // The final status the destructor posts.
    void SetStatus(int status) { status_ = status; }

    // The table layer's progress message: StepWithText.
    int AddMessage(const char* text, int count) override { return StepWithText(text, count) ? 1 : 0; }

private:
    bool PostCurrent();

    ProgressQueue* queue_;
    int start_ = 0;
    int end_ = 1;
    int step_ = 1;
    int position_ = 0;
    std::string text_;
    int status_ = DB_SERVICE_SUCCESS;
    bool cancelled_ = false;
};
