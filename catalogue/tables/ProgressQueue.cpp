#include "catalogue/tables/ProgressQueue.h"

#include <new>

namespace {

constexpr std::size_t kCapacity = 2;

} // namespace

// ---- the queue

ProgressQueue::ProgressQueue(unsigned kind) : kind_(kind) {}

ProgressQueue::~ProgressQueue()
{
    // A queue dropped without a Close still owns what it holds.
    DiscardMessages();
}

bool ProgressQueue::HasEnded()
{
    std::lock_guard<std::mutex> hold(lock_);
    return ended_;
}

bool ProgressQueue::IsOpen()
{
    std::lock_guard<std::mutex> hold(lock_);
    return open_;
}

bool ProgressQueue::PayloadIsText() const
{
    switch (kind_) {
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 9:
        return true;
    default:
        return false;
    }
}

void ProgressQueue::DisposePayload(ProgressMessage& message) const
{
    void* payload = message.payload;
    message.payload = nullptr;
    if (!payload)
        return;
    switch (kind_) {
    case 0:
    case 1:
    case 2:
    case 10:
        delete static_cast<ProgressPayload*>(payload);
        break;
    case 8:
        delete static_cast<ProgressTextList*>(payload);
        break;
    case 11:
        delete static_cast<ProgressIdMap*>(payload);
        break;
    default:
        if (PayloadIsText())
            delete static_cast<std::string*>(payload);
        break;
    }
}

void ProgressQueue::DiscardMessages()
{
    for (std::unique_ptr<ProgressMessage>& message : messages_)
        DisposePayload(*message);
    messages_.clear();
}

int ProgressQueue::Post(void* payload, int status, int progress)
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (!open_) {
            ended_ = true;
            return 0;
        }
    }
    std::unique_ptr<ProgressMessage> message(new (std::nothrow) ProgressMessage);
    if (!message)
        return 0;
    message->payload = payload;
    message->status = status;
    message->progress = progress;
    // A refused message goes without its payload, which stays the caller's.
    return Put(message);
}

int ProgressQueue::PostText(const std::string& text, int status, int progress)
{
    if (!PayloadIsText())
        return Post(nullptr, status, progress);
    std::string* copy = text.empty() ? nullptr : new std::string(text);
    int queued = Post(copy, status, progress);
    if (!queued)
        delete copy;
    return queued;
}

int ProgressQueue::Put(std::unique_ptr<ProgressMessage>& message)
{
    std::unique_lock<std::mutex> hold(lock_);
    while (open_) {
        if (messages_.size() < kCapacity) {
            if (message->status != 0)
                ended_ = true;
            messages_.push_back(std::move(message));
            messageAvailable_.notify_all();
            return 1;
        }
        spaceAvailable_.wait(hold);
    }
    ended_ = true;
    return 0;
}

std::unique_ptr<ProgressMessage> ProgressQueue::Take()
{
    std::unique_lock<std::mutex> hold(lock_);
    while (open_ && messages_.empty() && !ended_)
        messageAvailable_.wait(hold);
    if (!open_ || messages_.empty())
        return nullptr;
    std::unique_ptr<ProgressMessage> message = std::move(messages_.front());
    messages_.pop_front();
    spaceAvailable_.notify_all();
    return message;
}

bool ProgressQueue::Receive(void*& payload, int& status, int& progress)
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (!open_) {
            // Only a job that can still post is worth waiting for.
            if (ended_)
                return false;
            open_ = true;
        }
    }
    std::unique_ptr<ProgressMessage> message = Take();
    if (!message)
        return false;
    payload = message->payload;
    status = message->status;
    progress = message->progress;
    return true;
}

bool ProgressQueue::Close()
{
    std::lock_guard<std::mutex> hold(lock_);
    if (!open_)
        return false;
    open_ = false;
    DiscardMessages();
    messageAvailable_.notify_all();
    spaceAvailable_.notify_all();
    return true;
}

// ---- the job record

bool AsyncJobRef::SetJob(AsyncJob* job)
{
    if (!job)
        return false;
    job_ = job;
    return true;
}

bool AsyncJobRef::GetJob(AsyncJob*& job) const
{
    job = job_;
    return job_ != nullptr;
}

// ---- the stepper

CDBProgressStepper::~CDBProgressStepper()
{
    if (queue_)
        queue_->PostText(text_, status_, 100);
}

double CDBProgressStepper::Percent() const
{
    const long long span = static_cast<long long>(end_) - start_;
    if (span == 0)
        return 0.0;
    return static_cast<double>(position_) * 100.0 / static_cast<double>(span);
}

bool CDBProgressStepper::PostCurrent()
{
    if (!queue_)
        return true;
    if (queue_->PostText(text_, 0, static_cast<int>(Percent())) == 0)
        cancelled_ = true;
    return !cancelled_;
}

bool CDBProgressStepper::Begin(int start, int end, int step, const char* text)
{
    start_ = start;
    end_ = end;
    step_ = step;
    position_ = start;
    return SetText(text);
}

bool CDBProgressStepper::SetText(const char* text)
{
    const std::string next = text ? text : "";
    if (next == text_)
        return !cancelled_;
    text_ = next;
    return PostCurrent();
}

bool CDBProgressStepper::StepWithText(const char* text, int count)
{
    text_ = text ? text : "";
    position_ += count * step_;
    return PostCurrent();
}

int CDBProgressStepper::Step(int count)
{
    position_ += count * step_;
    return PostCurrent() ? 1 : 0;
}

bool CDBProgressStepper::SetPosition(int position)
{
    position_ = position;
    return PostCurrent();
}
