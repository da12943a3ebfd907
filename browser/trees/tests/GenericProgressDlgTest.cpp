// The progress dialog runs its worker on a thread and closes when the worker says so.

#include "browser/trees/GenericProgressDlg.h"

#include "browser/trees/TreeResources.h"
#include "controls/SmallControls.h"

#include "platform/ui/TestHarness.h"
#include "testsupport/Wait.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace {

struct CountingJob : GenericProgressJob {
    std::atomic<int> steps{0};
    int limit = 0; // 0: until told to quit
};

unsigned Count(void* data)
{
    auto* job = static_cast<CountingJob*>(data);
    while (!job->quit && job->steps < job->limit)
        ++job->steps;
    if (job->limit == 0) {
        // One step, then on until told to quit: the flag is all a worker is given to look at.
        ++job->steps;
        testsupport::WaitUntil([job] { return job->quit != 0; });
    }
    PostMessage(job->window, WM_GENERIC_PROGRESS_DONE, 0, 0);
    return 0;
}

class GenericProgressDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        opened_ = ThreadLib::Initialize() != 0;
    }
    void TearDown() override
    {
        if (opened_)
            ThreadLib::Shutdown();
    }
    bool opened_ = false;
};

TEST_F(GenericProgressDlgTest, TheWorkersEndClosesTheDialog)
{
    CountingJob job;
    job.limit = 20;
    CGenericProgressDlg dialog(nullptr, nullptr, 1, 0, Count, &job);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(job.window, WindowHandle(&dialog));
    EXPECT_EQ(job.steps, 20);
    EXPECT_EQ(job.quit, 0);
}

TEST_F(GenericProgressDlgTest, CancelOnlyAsksTheWorkerToQuit)
{
    CountingJob job;
    CGenericProgressDlg dialog(nullptr, nullptr, 1, 0, Count, &job);
    QTimer::singleShot(0, &dialog, [&] { dialog.OnCancel(); });
    EXPECT_EQ(dialog.DoModal(), IDOK) << "the dialog ends when the worker has ended";
    EXPECT_EQ(job.quit, 1);
    EXPECT_GT(job.steps, 0);
}

// Runs act once the snake has moved on the dialog's own timer.
void OnceTheSnakeMoves(CGenericProgressDlg& dialog, QTimer& ticks, const std::function<void()>& act)
{
    QObject::connect(&ticks, &QTimer::timeout, &dialog, [&dialog, &ticks, act] {
        if (dialog.Snake()->GetHead() < 2)
            return;
        ticks.stop();
        act();
    });
    ticks.start(20);
}

TEST_F(GenericProgressDlgTest, TheSnakeMovesWhileTheWorkerRuns)
{
    CountingJob job;
    CGenericProgressDlg dialog(nullptr, nullptr, 1, 0, Count, &job);
    ASSERT_EQ(dialog.Snake(), GetDlgItem(&dialog, IDC_PROGRESS_SNAKE));
    QTimer ticks;
    OnceTheSnakeMoves(dialog, ticks, [&] { dialog.OnCancel(); });
    EXPECT_EQ(dialog.DoModal(), IDOK) << "the worker ends only when asked, once the bar has moved";
    EXPECT_EQ(job.quit, 1);
}

TEST_F(GenericProgressDlgTest, WithoutAWorkerTheBarRunsUntilTheEndMessage)
{
    CGenericProgressDlg dialog(nullptr, nullptr, 1, 0, nullptr, nullptr);
    bool openAfterCancel = false;
    QTimer ticks;
    OnceTheSnakeMoves(dialog, ticks, [&] {
        dialog.OnCancel(); // nothing to ask: the box stays
        openAfterCancel = dialog.isVisible();
        PostMessage(WindowHandle(&dialog), WM_GENERIC_PROGRESS_DONE, 0, 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(openAfterCancel);
}

} // namespace
