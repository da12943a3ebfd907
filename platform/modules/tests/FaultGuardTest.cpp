#include "platform/modules/FaultGuard.h"
#include "platform/modules/CallJournal.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// An address that is never mapped: a store there faults without tripping the sanitizers'
// own null checks first.
int* const kUnmapped = reinterpret_cast<int*>(std::uintptr_t{16});

void WriteUnmapped(void*)
{
    int* volatile target = kUnmapped;
    *target = 1;
}

void Count(void* context)
{
    ++*static_cast<int*>(context);
}

// Recurses until the stack runs out, unless a depth no stack reaches ever comes.
[[gnu::noinline]] int Recurse(int depth)
{
    volatile char block[4096];
    block[0] = static_cast<char>(depth);
    if (depth == -1)
        return 0;
    return Recurse(depth + 1) + block[0];
}

void Overflow(void*)
{
    Recurse(0);
}

TEST(FaultGuard, ACallThatReturnsRunsOnce)
{
    int calls = 0;
    EXPECT_TRUE(modules::RunGuarded(&Count, &calls));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(modules::InGuardedCall());
}

TEST(FaultGuard, AFaultReturnsToTheCallAndTheProgramGoesOn)
{
    // The thread's signal mask comes back as it was before the call: the fault's signal
    // unblocked again, what the thread had blocked still blocked.
    sigset_t blocked, before, after;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &blocked, &before);
    for (int round = 0; round < 3; ++round) {
        modules::FaultReport report;
        EXPECT_FALSE(modules::RunGuarded(&WriteUnmapped, nullptr, &report));
        EXPECT_EQ(report.signal, SIGSEGV);
        EXPECT_EQ(report.address, kUnmapped);
        EXPECT_FALSE(modules::InGuardedCall());
        pthread_sigmask(SIG_SETMASK, nullptr, &after);
        EXPECT_FALSE(sigismember(&after, SIGSEGV));
        EXPECT_TRUE(sigismember(&after, SIGUSR1));
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

TEST(FaultGuard, NestedCallsEachKeepTheirOwnRecoveryPoint)
{
    struct Outer {
        bool innerReturned = true;
        bool stillGuarded = false;
    } outer;
    auto body = [](void* context) {
        auto* state = static_cast<Outer*>(context);
        state->innerReturned = modules::RunGuarded(&WriteUnmapped, nullptr);
        state->stillGuarded = modules::InGuardedCall();
        WriteUnmapped(nullptr);
    };
    EXPECT_FALSE(modules::RunGuarded(body, &outer));
    EXPECT_FALSE(outer.innerReturned);
    EXPECT_TRUE(outer.stillGuarded);
}

TEST(FaultGuard, AStackOverflowOnAWorkerThreadIsCaught)
{
    bool returned = true;
    std::thread worker([&] { returned = modules::RunGuarded(&Overflow, nullptr); });
    worker.join();
    EXPECT_FALSE(returned);
}

TEST(FaultGuardDeathTest, AFaultOutsideAGuardedCallStillEndsTheProcess)
{
    int calls = 0;
    modules::RunGuarded(&Count, &calls); // the handlers are in place
    EXPECT_DEATH(WriteUnmapped(nullptr), "");
}

TEST(CallJournal, AnEntryLeftByADeadProcessIsCollectedOnce)
{
    testsupport::TempDir folder("journal");
    modules::CallJournal mine;
    ASSERT_TRUE(mine.Open(folder.path()));
    int slot = mine.Enter("/plugins/IDP_Mine.zpm", "/pictures/live.pic");
    ASSERT_GE(slot, 0);

    pid_t child = fork();
    if (child == 0) {
        modules::CallJournal journal;
        bool ok = journal.Open(folder.path());
        int a = journal.Enter("/plugins/IDP_Done.zpm", "/pictures/done.pic");
        journal.Leave(a);
        journal.Enter("/plugins/IDP_Crash.zpm", "/pictures/bad.pic");
        _exit(ok ? 0 : 1); // dies inside its call: the journal file stays
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    auto entries = modules::CallJournal::CollectAbandoned(folder.path());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].subject, "/plugins/IDP_Crash.zpm");
    EXPECT_EQ(entries[0].object, "/pictures/bad.pic");
    EXPECT_TRUE(modules::CallJournal::CollectAbandoned(folder.path()).empty());

    mine.Leave(slot);
    mine.Close();
    EXPECT_TRUE(modules::CallJournal::CollectAbandoned(folder.path()).empty());
}

// Two plug-in managers in one process (a plug-in that starts its own): the second journal
// neither empties the first nor stays closed.
TEST(CallJournal, ASecondJournalOfTheProcessKeepsTheFirstsEntries)
{
    testsupport::TempDir folder("journal");
    pid_t child = fork();
    if (child == 0) {
        modules::CallJournal first;
        modules::CallJournal second;
        bool ok = first.Open(folder.path()) && first.Enter("/plugins/A.zpm", "/pictures/a.pic") >= 0;
        ok = ok && second.Open(folder.path()) && second.Enter("/plugins/B.zpm", "/pictures/b.pic") >= 0;
        _exit(ok ? 0 : 1); // both calls still running
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    auto entries = modules::CallJournal::CollectAbandoned(folder.path());
    std::vector<std::string> objects;
    for (const auto& entry : entries)
        objects.push_back(entry.object);
    std::sort(objects.begin(), objects.end());
    EXPECT_EQ(objects, (std::vector<std::string>{"/pictures/a.pic", "/pictures/b.pic"}));
}

// A plug-in call on another thread may still be entering or leaving while the journal is closed
// and opened again (a manager set up anew): it journals nothing then, or into the new file, and
// never writes where nothing is.
TEST(CallJournal, CallsRunningWhileTheJournalIsClosedAndOpenedAgainWriteNowhereHarmful)
{
    testsupport::TempDir folder("journal");
    modules::CallJournal journal;
    ASSERT_TRUE(journal.Open(folder.path()));
    std::atomic<bool> stop{false};
    std::thread caller([&] {
        while (!stop)
            journal.Leave(journal.Enter("/plugins/IDP_Busy.zpm", "/pictures/busy.pic"));
    });
    for (int round = 0; round < 200; ++round) {
        journal.Close();
        EXPECT_TRUE(journal.Open(folder.path()));
    }
    stop = true;
    caller.join();
    EXPECT_GE(journal.Enter("m", "f"), 0);
}

TEST(CallJournal, TextsTooLongAreNotJournalledRatherThanCut)
{
    testsupport::TempDir folder("journal");
    modules::CallJournal journal;
    ASSERT_TRUE(journal.Open(folder.path()));
    EXPECT_EQ(journal.Enter("m", std::string(modules::CallJournal::kMaxText + 1, 'x')), -1);
    int slots[modules::CallJournal::kSlotCount];
    for (int& slot : slots)
        EXPECT_GE(slot = journal.Enter("m", "f"), 0);
    EXPECT_EQ(journal.Enter("m", "f"), -1);
    journal.Leave(slots[5]);
    EXPECT_EQ(journal.Enter("m", "f"), 5);
}

} // namespace
