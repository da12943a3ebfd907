#include "plugins/host/FaultQuestions.h"

#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

constexpr UINT kAsk = WM_USER + 1;
constexpr UINT kTell = WM_USER + 2;

// One question's answer, shared by the asker and the posted message.
class Answer {
public:
    // True when the question is still wanted; it is then being asked.
    bool Take()
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (state_ != State::Waiting)
            return false;
        state_ = State::Asking;
        changed_.notify_all();
        return true;
    }

    // Gives the answer unless it was given already or the asker gave up.
    void Finish(bool yes)
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (state_ != State::Waiting && state_ != State::Asking)
            return;
        state_ = State::Answered;
        yes_ = yes;
        changed_.notify_all();
    }

    // The answer; false when the question was not taken up within takeMs (it is then not
    // asked any more) or not answered within answerMs (its answer still takes effect).
    bool Wait(DWORD takeMs, DWORD answerMs)
    {
        std::unique_lock<std::mutex> lock(lock_);
        changed_.wait_for(lock, std::chrono::milliseconds(takeMs), [this] { return state_ != State::Waiting; });
        if (state_ == State::Asking)
            changed_.wait_for(lock, std::chrono::milliseconds(answerMs), [this] { return state_ != State::Asking; });
        if (state_ != State::Answered)
            state_ = State::GivenUp;
        return state_ == State::Answered && yes_;
    }

private:
    enum class State { Waiting, Asking, Answered, GivenUp };
    std::mutex lock_;
    std::condition_variable changed_;
    State state_ = State::Waiting;
    bool yes_ = false;
};

// A question that is never delivered (the receiver went away first) answers no.
struct PostedQuestion : MessagePayload {
    PostedQuestion(std::shared_ptr<Answer> a, std::function<bool()> q) : answer(std::move(a)), question(std::move(q)) {}
    ~PostedQuestion() override { answer->Finish(false); }
    std::shared_ptr<Answer> answer;
    std::function<bool()> question;
};

struct PostedNotice : MessagePayload {
    explicit PostedNotice(std::function<void()> n) : notice(std::move(n)) {}
    std::function<void()> notice;
};

} // namespace

struct FaultQuestions::Shared {
    std::mutex lock;
    HWND receiver = nullptr; // null before Open and after Close
    std::atomic<DWORD> takeTimeoutMs{kTakeTimeoutMs};

    HWND Receiver()
    {
        std::lock_guard<std::mutex> guard(lock);
        return receiver;
    }
};

FaultQuestions::FaultQuestions() : shared_(std::make_shared<Shared>()) {}

FaultQuestions::~FaultQuestions()
{
    Close();
}

bool FaultQuestions::OnUserInterfaceThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void FaultQuestions::Open()
{
    if (receiver_ || !QCoreApplication::instance() || !OnUserInterfaceThread())
        return;
    receiver_ = new QObject;
    HWND handle = WindowHandle(receiver_);
    std::weak_ptr<Shared> shared = shared_;
    SetMessageProc(handle, [shared](Message& message) -> LRESULT {
        // After Close nothing runs: what the question would touch may be gone.
        std::shared_ptr<Shared> alive = shared.lock();
        if (!alive || !alive->Receiver())
            return 0;
        if (auto* posted = dynamic_cast<PostedQuestion*>(message.payload.get())) {
            if (message.message == kAsk && posted->answer->Take())
                posted->answer->Finish(posted->question());
        } else if (auto* notice = dynamic_cast<PostedNotice*>(message.payload.get())) {
            if (message.message == kTell)
                notice->notice();
        }
        return 0;
    });
    std::lock_guard<std::mutex> guard(shared_->lock);
    shared_->receiver = handle;
}

void FaultQuestions::Close()
{
    {
        std::lock_guard<std::mutex> guard(shared_->lock);
        shared_->receiver = nullptr;
    }
    if (!receiver_)
        return;
    // Deleting the receiver frees the messages still queued for it, which answers their askers.
    if (receiver_->thread() == QThread::currentThread())
        delete receiver_;
    else
        receiver_->deleteLater();
    receiver_ = nullptr;
}

bool FaultQuestions::Ask(std::function<bool()> question)
{
    if (OnUserInterfaceThread())
        return question();
    HWND receiver = shared_->Receiver();
    if (!receiver)
        return false;
    auto answer = std::make_shared<Answer>();
    if (!PostMessage(receiver, kAsk, 0, std::make_unique<PostedQuestion>(answer, std::move(question))))
        return false;
    return answer->Wait(shared_->takeTimeoutMs.load(), kAnswerTimeoutMs);
}

void FaultQuestions::Tell(std::function<void()> notice)
{
    if (OnUserInterfaceThread()) {
        notice();
        return;
    }
    if (HWND receiver = shared_->Receiver())
        PostMessage(receiver, kTell, 0, std::make_unique<PostedNotice>(std::move(notice)));
}

void FaultQuestions::SetTakeTimeout(DWORD milliseconds)
{
    shared_->takeTimeoutMs.store(milliseconds);
}
