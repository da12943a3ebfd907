#include "core/ThreadLib.h"
#include "core/tests/ThreadTestSupport.h"
#include "platform/base/SystemLog.h"
#include "platform/sync/Sync.h"
#include "platform/sync/SystemThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace thread_lib_test {

using threadtest::AdoptedThread;
using threadtest::LibThread;
using threadtest::WaitUntil;

namespace {

bool StateBecomes(DWORD id, LONG state)
{
    return WaitUntil([&] { return ThreadLib::GetThreadState(id) == state; });
}

}  // namespace

TEST(ThreadLibTable, BucketsDropTheLowestThreeBits)
{
    EXPECT_EQ(ThreadLib::kBucketCount, 1999u);
    EXPECT_EQ(ThreadLib::BucketOf(8), 1642u);
    EXPECT_EQ(ThreadLib::BucketOf(16), 1431u);
    EXPECT_EQ(ThreadLib::BucketOf(123456), 1118u);
    for (DWORD id = 123456; id < 123456 + 8; ++id)
        EXPECT_EQ(ThreadLib::BucketOf(id), ThreadLib::BucketOf(123456)) << id;
    for (DWORD id : {0u, 7u, 0xFFFFFFFFu})
        EXPECT_LT(ThreadLib::BucketOf(id), 1999u);
}

// Send, Receive, Reply and ReplyAs between two library threads: the receiver either waits
// first or finds the sender queued, and the sender is answered by a Reply, a ReplyAs from a
// third thread, or not at all because the receiver ends.
TEST(ThreadLibMessages, SendReceiveAndReplyBetweenThreads)
{
    enum Answer { kReply, kReplyAsByAnother, kEndAfterTaking, kEndWithoutTaking };
    const struct {
        const char* name;
        bool receiverWaitsFirst;
        Answer answer;
    } cases[] = {
        {"receiver waits, then replies", true, kReply},
        {"sender queued, receiver replies", false, kReply},
        {"receiver waits, another thread replies for it", true, kReplyAsByAnother},
        {"sender queued, another thread replies for it", false, kReplyAsByAnother},
        {"receiver takes the message and ends", true, kEndAfterTaking},
        {"sender queued, receiver takes it and ends", false, kEndAfterTaking},
        {"sender queued, receiver ends without taking it", false, kEndWithoutTaking},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int payload = 0;
        int replyPayload = 0;
        Event mayReceive(true, false);
        Event mayAnswer(true, false);
        std::atomic<DWORD> senderId{0};
        std::atomic<DWORD> received{0};
        std::atomic<bool> taken{false};
        std::atomic<bool> earlyReply{true};
        std::atomic<bool> receiverReply{false};
        ThreadMessage got;

        LibThread receiver(
            [&] {
                mayReceive.Wait(INFINITE);
                ThreadMessage reply;
                reply.word = 70;
                reply.pointer = &replyPayload;
                // Nobody's message has been taken yet: nothing to reply to.
                earlyReply = ThreadLib::Reply(senderId, &reply);
                if (c.answer == kEndWithoutTaking)
                    return;
                received = ThreadLib::Receive(&got);
                taken = true;
                mayAnswer.Wait(INFINITE);
                if (c.answer == kReply)
                    receiverReply = ThreadLib::Reply(senderId, &reply);
            },
            false);
        ThreadMessage sent;
        sent.word = 7;
        sent.pointer = &payload;
        std::atomic<DWORD> sendResult{0};
        LibThread sender([&] { sendResult = ThreadLib::Send(receiver.Id(), &sent); }, false);
        senderId = sender.Id();

        ASSERT_TRUE(receiver.Start());
        if (c.receiverWaitsFirst) {
            mayReceive.Set();
            ASSERT_TRUE(StateBecomes(receiver.Id(), kThreadReceiving));
            ASSERT_TRUE(sender.Start());
        } else {
            ASSERT_TRUE(sender.Start());
            ASSERT_TRUE(StateBecomes(sender.Id(), kThreadSending));
            mayReceive.Set();
        }
        if (c.answer != kEndWithoutTaking) {
            ASSERT_TRUE(WaitUntil([&] { return taken.load(); }));
            EXPECT_EQ(received.load(), sender.Id());
            EXPECT_EQ(got.threadId, sender.Id());
            EXPECT_EQ(got.word, 7);
            EXPECT_EQ(got.pointer, &payload);
            EXPECT_EQ(ThreadLib::GetThreadState(sender.Id()), kThreadAwaitingReply) << "blocked until answered";
        }
        DWORD expectedReplier = sender.Id();
        if (c.answer == kReplyAsByAnother) {
            ThreadMessage reply;
            reply.word = 71;
            reply.pointer = &replyPayload;
            EXPECT_FALSE(ThreadLib::Reply(sender.Id(), &reply)) << "the main thread did not take the message";
            EXPECT_TRUE(ThreadLib::ReplyAs(sender.Id(), receiver.Id(), &reply));
            EXPECT_FALSE(ThreadLib::ReplyAs(sender.Id(), receiver.Id(), &reply)) << "answered once only";
            expectedReplier = GetCurrentThreadId();
        } else if (c.answer == kReply) {
            expectedReplier = receiver.Id();
        }
        mayAnswer.Set();
        ASSERT_TRUE(sender.Join());
        ASSERT_TRUE(receiver.Join());

        EXPECT_FALSE(earlyReply.load());
        EXPECT_EQ(sendResult.load(), expectedReplier);
        EXPECT_EQ(sent.threadId, expectedReplier);
        switch (c.answer) {
        case kReply:
            EXPECT_TRUE(receiverReply.load());
            EXPECT_EQ(sent.word, 70);
            EXPECT_EQ(sent.pointer, &replyPayload);
            break;
        case kReplyAsByAnother:
            EXPECT_FALSE(receiverReply.load());
            EXPECT_EQ(sent.word, 71);
            break;
        case kEndAfterTaking:
        case kEndWithoutTaking:
            EXPECT_EQ(sent.word, 7) << "no reply: the message is unchanged";
            EXPECT_EQ(sent.pointer, &payload);
            break;
        }
    }
}

TEST(ThreadLibMessages, RefusedSendsAndReceives)
{
    ThreadMessage message;
    EXPECT_EQ(ThreadLib::Send(GetCurrentThreadId(), &message), 0u) << "to itself it would wait for ever";
    EXPECT_EQ(ThreadLib::Send(0x7FFFFFF0u, &message), 0u) << "unknown target";
    EXPECT_EQ(ThreadLib::Send(GetCurrentThreadId(), nullptr), 0u);

    LibThread ended([] {});
    ASSERT_TRUE(ended.Join());
    EXPECT_EQ(ThreadLib::Send(ended.Id(), &message), 0u);

    // A thread the library does not know can neither send, receive nor reply.
    DWORD mainId = GetCurrentThreadId();
    std::thread stranger([&] {
        ThreadMessage m;
        EXPECT_EQ(ThreadLib::Send(mainId, &m), 0u);
        EXPECT_EQ(ThreadLib::Receive(&m), 0u);
        EXPECT_FALSE(ThreadLib::Reply(mainId, &m));
        EXPECT_FALSE(ThreadLib::IsStopRequested());
    });
    stranger.join();
}

TEST(ThreadLibThreads, StartsOnlyACreatedThread)
{
    std::atomic<bool> ran{false};
    Event finish(true, false);
    LibThread thread(
        [&] {
            ran = true;
            finish.Wait(INFINITE);
        },
        false);
    ASSERT_NE(thread.Id(), 0u);
    EXPECT_EQ(ThreadLib::GetThreadState(thread.Id()), kThreadCreated);
    EXPECT_FALSE(ran.load());
    EXPECT_FALSE(ThreadLib::SuspendThread(thread.Id())) << "threads cannot be suspended";

    EXPECT_TRUE(ThreadLib::StartThread(thread.Id()));
    EXPECT_EQ(ThreadLib::GetThreadState(thread.Id()), kThreadReady);
    EXPECT_FALSE(ThreadLib::StartThread(thread.Id())) << "ready already";
    EXPECT_FALSE(ThreadLib::ResumeThread(thread.Id()));
    EXPECT_TRUE(WaitUntil([&] { return ran.load(); }));
    finish.Set();
    ASSERT_TRUE(thread.Join());
    EXPECT_EQ(ThreadLib::GetThreadState(thread.Id()), kThreadEnded);
    EXPECT_FALSE(ThreadLib::StartThread(thread.Id()));
}

TEST(ThreadLibThreads, RunsOnTheStackItWasGiven)
{
    // A stack of 16 MB holds a 10 MB local array, more than the usual default stack.
    std::atomic<int> sum{0};
    auto body = [](void* data) -> unsigned {
        volatile char block[10 * 1024 * 1024];
        block[0] = 1;
        block[sizeof block - 1] = 2;
        static_cast<std::atomic<int>*>(data)->store(block[0] + block[sizeof block - 1]);
        return 0;
    };
    DWORD id = ThreadLib::CreateThreadWithStack(body, &sum, 16384, true);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(ThreadLib::StartThread(id));
    ASSERT_TRUE(ThreadLib::WaitForThreadEnd(id, threadtest::kDeadlineMs));
    EXPECT_EQ(sum.load(), 3);
    EXPECT_EQ(ThreadLib::CreateThread(nullptr, nullptr), 0u);
}

TEST(ThreadLibThreads, AdoptAndRelease)
{
    EXPECT_FALSE(ThreadLib::AdoptCurrentThread()) << "the initial thread is registered";

    std::atomic<DWORD> adoptedId{0};
    Event mayRelease(true, false);
    std::atomic<bool> adoptedTwice{true};
    std::atomic<bool> released{false};
    std::atomic<bool> releasedTwice{true};
    std::thread adopted([&] {
        EXPECT_TRUE(ThreadLib::AdoptCurrentThread());
        adoptedTwice = ThreadLib::AdoptCurrentThread();
        adoptedId = GetCurrentThreadId();
        mayRelease.Wait(INFINITE);
        released = ThreadLib::ReleaseCurrentThread();
        releasedTwice = ThreadLib::ReleaseCurrentThread();
    });
    ASSERT_TRUE(WaitUntil([&] { return adoptedId.load() != 0; }));
    EXPECT_EQ(ThreadLib::GetThreadState(adoptedId), kThreadReady);

    // A sender queued at the adopted thread is woken when that thread leaves the library.
    ThreadMessage message;
    message.word = 5;
    std::atomic<DWORD> result{0};
    LibThread sender([&] { result = ThreadLib::Send(adoptedId, &message); });
    ASSERT_TRUE(StateBecomes(sender.Id(), kThreadSending));
    mayRelease.Set();
    adopted.join();
    ASSERT_TRUE(sender.Join());
    EXPECT_FALSE(adoptedTwice.load());
    EXPECT_TRUE(released.load());
    EXPECT_FALSE(releasedTwice.load());
    EXPECT_EQ(result.load(), sender.Id()) << "woken without a reply: its own id";
    EXPECT_EQ(message.word, 5);
    EXPECT_EQ(ThreadLib::GetThreadState(adoptedId), kThreadEnded);
}

TEST(ThreadLibThreads, PriorityLevels)
{
    Event finish(true, false);
    LibThread thread([&] { finish.Wait(INFINITE); });
    EXPECT_EQ(ThreadLib::GetThreadPriority(thread.Id()), kThreadPriorityNormal);
    const struct {
        LONG level;
        bool accepted;
    } cases[] = {{-1, false}, {0, true}, {1, true}, {2, true}, {3, true}, {4, true}, {5, false}};
    LONG last = kThreadPriorityNormal;
    for (const auto& c : cases) {
        EXPECT_EQ(ThreadLib::SetThreadPriority(thread.Id(), c.level), c.accepted) << c.level;
        if (c.accepted)
            last = c.level;
        EXPECT_EQ(ThreadLib::GetThreadPriority(thread.Id()), last) << c.level;
    }
    EXPECT_FALSE(ThreadLib::SetThreadPriority(0x7FFFFFF0u, 2));
    EXPECT_EQ(ThreadLib::GetThreadPriority(0x7FFFFFF0u), -1);
    finish.Set();
    ASSERT_TRUE(thread.Join());
}

namespace {

std::mutex g_eventsLock;
std::vector<std::pair<std::string, std::string>> g_events;

void CollectEvent(const char* source, const char* text)
{
    std::lock_guard<std::mutex> guard(g_eventsLock);
    g_events.emplace_back(source, text);
}

class EscapedExceptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::lock_guard<std::mutex> guard(g_eventsLock);
        g_events.clear();
        previous_ = SetSystemEventSink(&CollectEvent);
    }
    void TearDown() override { SetSystemEventSink(previous_); }

    static std::vector<std::pair<std::string, std::string>> Events()
    {
        std::lock_guard<std::mutex> guard(g_eventsLock);
        return g_events;
    }

    // Runs a thread named name that throws; answers once it has ended.
    static void RunThrowingThread(const std::string& name)
    {
        LibThread thread([] { throw std::runtime_error("bad picture"); }, false);
        ASSERT_TRUE(ThreadLib::SetThreadName(thread.Id(), name.c_str()));
        ASSERT_TRUE(thread.Start());
        ASSERT_TRUE(thread.Join());
    }

private:
    SystemEventSink previous_ = nullptr;
};

}  // namespace

TEST_F(EscapedExceptions, AreReportedOnceWithTheThreadName)
{
    RunThrowingThread("Thumbnail loader");
    auto events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, "ThreadLib");
    EXPECT_EQ(events[0].second, "ThreadLib::Thread Exception::Thumbnail loader");
}

TEST_F(EscapedExceptions, UnnamedAndOverlongNames)
{
    DWORD id = ThreadLib::CreateThread([](void*) -> unsigned { throw 42; }, nullptr, true);
    ASSERT_TRUE(ThreadLib::StartThread(id));
    ASSERT_TRUE(ThreadLib::WaitForThreadEnd(id, threadtest::kDeadlineMs));
    // 1022 bytes of prefix and name, then a two-byte character that does not fit whole.
    std::string prefix = "ThreadLib::Thread Exception::";
    std::string name(1022 - prefix.size(), 'n');
    name += "\xC3\xA9tail";
    RunThrowingThread(name);

    auto events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].second, prefix);
    EXPECT_EQ(events[1].second.size(), 1022u) << "cut to the 1024-byte buffer on a character boundary";
    EXPECT_EQ(events[1].second, prefix + std::string(1022 - prefix.size(), 'n'));
}

TEST_F(EscapedExceptions, WakeTheThreadsWaitingOnTheThread)
{
    Event mayThrow(true, false);
    LibThread receiver(
        [&] {
            ThreadMessage m;
            ThreadLib::Receive(&m);
            mayThrow.Wait(INFINITE);
            throw std::runtime_error("lost");
        });
    ThreadMessage message;
    std::atomic<DWORD> result{0};
    LibThread sender([&] { result = ThreadLib::Send(receiver.Id(), &message); });
    ASSERT_TRUE(StateBecomes(sender.Id(), kThreadAwaitingReply));
    mayThrow.Set();
    ASSERT_TRUE(sender.Join());
    EXPECT_EQ(result.load(), sender.Id());
    EXPECT_EQ(Events().size(), 1u);
}

TEST(ThreadLibTerminate, StopsAThreadCooperativelyAndWaitsForIt)
{
    // Blocked in Receive: the wait fails.
    std::atomic<DWORD> received{1};
    LibThread receiver([&] {
        ThreadMessage m;
        received = ThreadLib::Receive(&m);
    });
    ASSERT_TRUE(StateBecomes(receiver.Id(), kThreadReceiving));
    EXPECT_TRUE(ThreadLib::TerminateThread(receiver.Id()));
    EXPECT_EQ(received.load(), 0u);
    EXPECT_EQ(ThreadLib::GetThreadState(receiver.Id()), kThreadEnded) << "ended when Terminate returns";

    // Busy: it finishes its step when it sees the request.
    std::atomic<int> steps{0};
    std::atomic<bool> finishedStep{false};
    LibThread busy([&] {
        while (!ThreadLib::IsStopRequested())
            ++steps;
        ThreadMessage m;
        EXPECT_EQ(ThreadLib::Receive(&m), 0u) << "fails at once once asked to stop";
        finishedStep = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return steps.load() > 0; }));
    EXPECT_TRUE(ThreadLib::TerminateThread(busy.Id()));
    EXPECT_TRUE(finishedStep.load());

    // Never started: it ends without running.
    std::atomic<bool> ran{false};
    LibThread unstarted([&] { ran = true; }, false);
    EXPECT_TRUE(ThreadLib::TerminateThread(unstarted.Id()));
    EXPECT_FALSE(ran.load());

    EXPECT_FALSE(ThreadLib::TerminateThread(GetCurrentThreadId())) << "not a library thread";
    EXPECT_FALSE(ThreadLib::TerminateThread(0x7FFFFFF0u));
    std::atomic<bool> self{true};
    LibThread selfStopper([&] { self = ThreadLib::TerminateThread(GetCurrentThreadId()); });
    ASSERT_TRUE(selfStopper.Join());
    EXPECT_FALSE(self.load());
}

TEST(ThreadLibTerminate, AQueuedSenderGivesUpButOneWhoseMessageWasTakenWaits)
{
    Event unused(true, false);
    LibThread idle([&] { unused.Wait(INFINITE); });
    ThreadMessage queued;
    std::atomic<DWORD> queuedResult{1};
    LibThread queuedSender([&] { queuedResult = ThreadLib::Send(idle.Id(), &queued); });
    ASSERT_TRUE(StateBecomes(queuedSender.Id(), kThreadSending));
    EXPECT_TRUE(ThreadLib::TerminateThread(queuedSender.Id()));
    EXPECT_EQ(queuedResult.load(), 0u);
    unused.Set();
    ASSERT_TRUE(idle.Join());

    // The receiver uses what the message points to until it replies, so the sender is not
    // taken away from under it: the stop request waits for the reply.
    std::atomic<bool> stopping{false};
    std::atomic<int> seen{0};
    LibThread receiver([&] {
        ThreadMessage m;
        DWORD from = ThreadLib::Receive(&m);
        ASSERT_TRUE(WaitUntil([&] { return stopping.load(); }));
        seen = *static_cast<int*>(m.pointer);
        ThreadMessage reply;
        reply.word = 9;
        ThreadLib::Reply(from, &reply);
    });
    ThreadMessage taken;
    std::atomic<DWORD> takenResult{0};
    LibThread takenSender([&] {
        int value = 1234;
        taken.pointer = &value;
        takenResult = ThreadLib::Send(receiver.Id(), &taken);
    });
    ASSERT_TRUE(StateBecomes(takenSender.Id(), kThreadAwaitingReply));
    stopping = true;
    EXPECT_TRUE(ThreadLib::TerminateThread(takenSender.Id()));
    EXPECT_EQ(seen.load(), 1234);
    EXPECT_EQ(takenResult.load(), receiver.Id());
    EXPECT_EQ(taken.word, 9);
}

TEST(ThreadLibShutdown, WakesBlockedThreadsAndCanBeOpenedAgain)
{
    std::atomic<DWORD> libReceived{1};
    LibThread libReceiver([&] {
        ThreadMessage m;
        libReceived = ThreadLib::Receive(&m);
    });
    std::atomic<bool> ran{false};
    LibThread unstarted([&] { ran = true; }, false);
    std::atomic<bool> pollerStopped{false};
    LibThread poller([&] {
        // A stop request is a flag the thread looks at: there is nothing to wait on.
        pollerStopped = WaitUntil([] { return ThreadLib::IsStopRequested(); });
    });
    std::atomic<DWORD> adoptedId{0};
    std::atomic<DWORD> adoptedReceived{1};
    std::thread adopted([&] {
        ThreadLib::AdoptCurrentThread();
        adoptedId = GetCurrentThreadId();
        ThreadMessage m;
        adoptedReceived = ThreadLib::Receive(&m);
    });
    ASSERT_TRUE(StateBecomes(libReceiver.Id(), kThreadReceiving));
    ASSERT_TRUE(
        WaitUntil([&] { return adoptedId.load() && ThreadLib::GetThreadState(adoptedId) == kThreadReceiving; }));

    EXPECT_TRUE(ThreadLib::Shutdown());
    adopted.join();
    EXPECT_EQ(adoptedReceived.load(), 0u);
    // Its record left the table with the rest: the thread is watched through what it sets.
    EXPECT_TRUE(WaitUntil([&] { return libReceived.load() == 0; }));
    EXPECT_TRUE(WaitUntil([&] { return pollerStopped.load(); })) << "asked to stop, though out of the table";

    // Closed: everything fails at once instead of waiting.
    ThreadMessage message;
    EXPECT_EQ(ThreadLib::CreateThread([](void*) -> unsigned { return 0; }, nullptr), 0u);
    EXPECT_EQ(ThreadLib::Receive(&message), 0u);
    EXPECT_FALSE(ThreadLib::AdoptCurrentThread());
    EXPECT_TRUE(ThreadLib::Shutdown());

    EXPECT_EQ(ThreadLib::Initialize(), GetCurrentThreadId());
    EXPECT_EQ(ThreadLib::Initialize(), 0u) << "open already";
    EXPECT_FALSE(ran.load()) << "a thread never started ends without running";
    LibThread after([] {});
    EXPECT_NE(after.Id(), 0u);
    EXPECT_TRUE(after.Join());
}

} // namespace thread_lib_test
