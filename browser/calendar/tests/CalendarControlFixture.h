#pragma once
// The year, month and day controls' tests share this: a control of the test's type over a cache
// that answers from a list of known picture dates, a fake view that the control is registered
// with, and a browser that records what the control hands it. The date picker is answered by the
// test (PickDate), and the hand-over timers are fired by the test.

#include "browser/calendar/CalendarCache.h"
#include "browser/calendar/CalendarDates.h"
#include "browser/calendar/testing/FakeCalendarView.h"
#include "browser/calendar/tests/CalendarCtrlTestSupport.h"
#include "browser/calendar/tests/CalendarTestSupport.h"
#include "core/ThreadLib.h"
#include "platform/ui/SystemLook.h"
#include "platform/ui/TestHarness.h"

#include <gtest/gtest.h>

#include <memory>

namespace calendartest {

// The control with the date picker answered by the test: it records what it was asked and
// answers the chosen date (the current one when none is set).
template <class Control> class Picking : public Control {
public:
    using Control::Control;

    struct Asked {
        CalendarDateTime current, lower, upper;
    };
    std::vector<Asked> asked;
    CalendarDateTime choice;

protected:
    void PickDate(CalendarDateTime& out, int, int, const CalendarDateTime& current, const CalendarDateTime& lower,
                  const CalendarDateTime& upper) override
    {
        asked.push_back({current, lower, upper});
        out = choice.day != 0 ? choice : current;
    }
};

template <class Control> class ControlFixture : public ::testing::Test {
protected:
    ControlFixture() { uitest::TestApplication(); }
    void SetUp() override
    {
        openedThreads = ThreadLib::Initialize() != 0;
        pictures = std::make_shared<PictureDates::Shared>();
        cache = std::make_unique<CCalendarCache>(std::make_unique<PictureDates>(pictures), &view);
        view.browser = &browser;
    }
    void TearDown() override
    {
        ctrl.reset();
        cache.reset();
        if (openedThreads)
            ThreadLib::Shutdown();
    }

    // A control of columns x rows periods over the pictures' years, its page at the date.
    Picking<Control>& Make(const std::vector<CalendarDateTime>& dates, int columns, int rows,
                           const CalendarDateTime& page)
    {
        {
            std::lock_guard<std::mutex> hold(pictures->lock);
            pictures->dates = dates;
        }
        ctrl.reset();
        view.controls = {};
        ctrl = std::make_unique<Picking<Control>>(&view, &browser, cache.get());
        view.Register(ctrl->GetMode(), ctrl.get());
        ctrl->Create();
        ctrl->resize(columns * ctrl->CellWidth() + 10, rows * ctrl->CellHeight() + 40);
        ctrl->show();
        cache->Invalidate();
        EXPECT_TRUE(uitest::RunUntil([&] { return ctrl->HasExtent(); }));
        uitest::RunPending();
        ctrl->SetPage(page);
        uitest::RunPending();
        return *ctrl;
    }
    // Runs the event loop until the counts of the page have arrived.
    bool WaitForCount(const CalendarDateTime& date, int count)
    {
        return uitest::RunUntil([&] { return ctrl->GetCount(date) == count; });
    }
    void Fire()
    {
        const UINT pending = ctrl->PendingHandOver();
        ASSERT_NE(pending, 0u) << "no hand-over pending";
        ctrl->OnTimer(pending);
    }
    QColor Palette(int entry) const { return ToQColor(ctrl->Colors()[entry]); }

    FakeCalendarView view;
    RangeRecordingBrowser browser;
    std::shared_ptr<PictureDates::Shared> pictures;
    std::unique_ptr<CCalendarCache> cache;
    std::unique_ptr<Picking<Control>> ctrl;
    bool openedThreads = false;
};

} // namespace calendartest
