// The start dialog over a fake service whose state the test moves on a chosen tick: the ends at
// once, the last tick that still succeeds, the tick budget running out, a restart, and the
// dialog refusing to be dismissed while it waits.

#include "sharing/PhotoServerStartDlg.h"

#include "platform/service/testing/FakeServices.h"
#include "platform/ui/TestHarness.h"
#include "platform/ui/Window.h"
#include "sharing/ShareNames.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using service::FakeServices;
using service::SERVICE_RUNNING;
using service::SERVICE_STOPPED;

// Counts the ticks and lets the test act before each one is handled.
class CountingStartDlg : public CPhotoServerStartDlg {
public:
    using CPhotoServerStartDlg::CPhotoServerStartDlg;

    std::function<void(int tick)> beforeTick;
    int ticks = 0;
    bool visibleAfterCancel = false;

    LRESULT WindowProc(Message& message) override
    {
        if (message.message == WM_TIMER) {
            ++ticks;
            if (beforeTick)
                beforeTick(ticks);
            if (ticks == 2) {
                OnCancel(); // Escape while waiting
                visibleAfterCancel = isVisible();
            }
        }
        return CPhotoServerStartDlg::WindowProc(message);
    }
};

class StartDialog : public ::testing::Test {
protected:
    StartDialog() { uitest::TestApplication(); }

    FakeServices::Service& Service(DWORD state)
    {
        FakeServices::Service& unit = services.Add(kShareServiceName);
        unit.state = state;
        unit.onStart = [this] { return ++starts, true; };
        unit.onStop = [this] { return ++stops, true; };
        return unit;
    }

    int Run(CountingStartDlg& dialog)
    {
        dialog.SetTickMilliseconds(1);
        return dialog.DoModal();
    }

    FakeServices services;
    int starts = 0, stops = 0;
};

TEST_F(StartDialog, EndsAtOnceWhenTheServerIsAlreadyWhereItShouldBe)
{
    const struct {
        const char* name;
        PhotoServerStartMode mode;
        DWORD state;
    } cases[] = {
        {"start a running server", kShareStart, SERVICE_RUNNING},
        {"stop a stopped server", kShareStop, SERVICE_STOPPED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Service(c.state);
        starts = stops = 0;
        CountingStartDlg dialog(c.mode, PhotoServerSettings());
        EXPECT_EQ(Run(dialog), IDOK);
        EXPECT_EQ(dialog.ticks, 0);
        EXPECT_EQ(starts + stops, 0);
    }
}

TEST_F(StartDialog, TheTenthTickStillSucceedsAndTheEleventhIsTooLate)
{
    for (const int runningAt : {10, 11}) {
        SCOPED_TRACE(runningAt);
        FakeServices::Service& unit = Service(SERVICE_STOPPED);
        unit.onStart = [this] { return ++starts, true; }; // the state stays until the chosen tick
        starts = 0;
        CountingStartDlg dialog(kShareStart, PhotoServerSettings());
        dialog.beforeTick = [&](int tick) {
            if (tick == runningAt)
                unit.state = SERVICE_RUNNING;
        };
        const int result = Run(dialog);
        EXPECT_EQ(starts, 1);
        EXPECT_TRUE(dialog.visibleAfterCancel) << "dismissed while waiting";
        if (runningAt == 10) {
            EXPECT_EQ(result, IDOK);
        } else {
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_EQ(dialog.ticks, 10);
        }
    }
}

TEST_F(StartDialog, ARestartStopsThenStartsWithinTheSameTicks)
{
    FakeServices::Service& unit = Service(SERVICE_RUNNING);
    unit.onStop = [&] {
        ++stops;
        unit.state = SERVICE_STOPPED;
        return true;
    };
    unit.onStart = [&] {
        ++starts;
        unit.state = SERVICE_RUNNING;
        return true;
    };
    CountingStartDlg dialog(kShareRestart, PhotoServerSettings());
    EXPECT_EQ(Run(dialog), IDOK);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(dialog.ticks, 2);
}

} // namespace
