// The date-count cache over a date source of the test's own: its worker and range threads, the
// request queue, the answers kept in memory and the browser notices it reacts to. Every wait is
// on a condition with a deadline.

#include "browser/calendar/CalendarCache.h"
#include "browser/calendar/CalendarViewLink.h"
#include "browser/calendar/testing/FakeCalendarView.h"
#include "browser/calendar/tests/CalendarTestSupport.h"
#include "core/ThreadLib.h"
#include "platform/base/Time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace calendartest {

namespace calendar_cache_test {

namespace {

constexpr auto kDeadline = std::chrono::seconds(10);

FILETIME FileTimeOf(const CalendarDateTime& date)
{
    FILETIME ft{};
    date.ToFileTime(ft);
    return ft;
}

CalendarDateTime DateOf(const FILETIME& ft)
{
    CalendarDateTime date;
    date.FromFileTime(ft);
    return date;
}

// What the source was asked and answers; shared with the test, since the cache owns the source.
struct SourceState {
    std::mutex lock;
    std::condition_variable changed;
    bool gateOpen = true;
    bool counting = false;
    bool rangeGateOpen = true;
    bool ranging = false;
    std::vector<CalendarRange> counted;
    std::vector<int> groupings;
    std::vector<std::string> log;
    std::int64_t fieldId = 7;
    int rangeAnswer = 1;
    FILETIME earliest{};
    FILETIME latest{};
    FILETIME step{};
    // Without a step, the next date is the earliest one, unless the span holds no picture (as
    // the catalogue's made-up span of an empty catalogue).
    bool datesHeld = true;

    bool WaitFor(const std::function<bool()>& done)
    {
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, kDeadline, done);
    }
    void OpenGate(bool open)
    {
        std::lock_guard<std::mutex> hold(lock);
        gateOpen = open;
        rangeGateOpen = open;
        changed.notify_all();
    }
};

class FakeDateSource : public ICalendarDateSource {
public:
    explicit FakeDateSource(std::shared_ptr<SourceState> state) : state_(std::move(state)) {}

    std::int64_t DatabaseFieldId(int, int) override { return state_->fieldId; }
    int GetDateCount(std::int64_t, int, FILETIME start, FILETIME end, int grouping,
                     ResultArray<CDBDateCountRec>* counts, IBrowser*) override
    {
        std::unique_lock<std::mutex> hold(state_->lock);
        state_->counted.emplace_back(DateOf(start), DateOf(end));
        state_->groupings.push_back(grouping);
        state_->counting = true;
        state_->changed.notify_all();
        state_->changed.wait(hold, [&] { return state_->gateOpen; });
        state_->counting = false;
        state_->log.push_back("count returned");
        counts->Allocate(1);
        (*counts)[0].periodStart = DBFileTime(start);
        (*counts)[0].count = static_cast<std::int32_t>(state_->counted.size());
        return 1;
    }
    int GetDateRange(std::int64_t, int, FILETIME* earliest, FILETIME* latest, IBrowser*) override
    {
        std::unique_lock<std::mutex> hold(state_->lock);
        state_->ranging = true;
        state_->changed.notify_all();
        state_->changed.wait(hold, [&] { return state_->rangeGateOpen; });
        state_->ranging = false;
        *earliest = state_->earliest;
        *latest = state_->latest;
        return state_->rangeAnswer;
    }
    int GetNextDate(std::int64_t, int, FILETIME from, FILETIME* next, IBrowser*) override
    {
        std::lock_guard<std::mutex> hold(state_->lock);
        *next = state_->step;
        if (FileTimeToU64(state_->step) == 0 && state_->datesHeld && CompareFileTime(&from, &state_->earliest) < 0)
            *next = state_->earliest;
        return 1;
    }
    int GetPreviousDate(std::int64_t, int, FILETIME, FILETIME* previous, IBrowser*) override
    {
        std::lock_guard<std::mutex> hold(state_->lock);
        *previous = state_->step;
        return 1;
    }

private:
    std::shared_ptr<SourceState> state_;
};


struct Answer {
    std::int32_t code;
    const CDBDateCountRec* items;
    std::int32_t count;
};

// Copies what each hint carries while the cache notifies, as the controls do.
class Recorder : public Observer {
public:
    bool Update(Observable*, void* hint) override
    {
        std::lock_guard<std::mutex> hold(lock_);
        const auto code = *static_cast<const std::int32_t*>(hint);
        if (code == CCalendarCache::kCatalogueExtent) {
            extents.push_back(*static_cast<const CalendarExtentHint*>(hint));
        } else {
            const auto* counts = static_cast<const CalendarCountsHint*>(hint);
            answers.push_back({counts->code, counts->items, counts->count});
        }
        changed_.notify_all();
        return true;
    }
    bool WaitForAnswers(std::size_t n)
    {
        std::unique_lock<std::mutex> hold(lock_);
        return changed_.wait_for(hold, kDeadline, [&] { return answers.size() >= n; });
    }
    bool WaitForExtents(std::size_t n)
    {
        std::unique_lock<std::mutex> hold(lock_);
        return changed_.wait_for(hold, kDeadline, [&] { return extents.size() >= n; });
    }

    std::vector<Answer> answers;
    std::vector<CalendarExtentHint> extents;

private:
    std::mutex lock_;
    std::condition_variable changed_;
};

class CalendarCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        openedThreads = ThreadLib::Initialize() != 0;
        cache = std::make_unique<CCalendarCache>(std::make_unique<FakeDateSource>(state), &view);
        cache->Notices().Attach(&recorder);
    }
    void TearDown() override
    {
        state->OpenGate(true);
        if (cache)
            cache->Notices().Detach(&recorder);
        cache.reset();
        if (openedThreads)
            ThreadLib::Shutdown();
    }

    std::vector<std::string> Counted()
    {
        std::lock_guard<std::mutex> hold(state->lock);
        std::vector<std::string> texts;
        for (const CalendarRange& r : state->counted)
            texts.push_back(Text(r));
        return texts;
    }

    std::shared_ptr<SourceState> state = std::make_shared<SourceState>();
    FakeCalendarView view;
    Recorder recorder;
    std::unique_ptr<CCalendarCache> cache;
    bool openedThreads = false;
};

TEST_F(CalendarCacheTest, AnEndBeforeTheStartIsRefusedAndAnInstantIsCounted)
{
    EXPECT_FALSE(cache->RequestCounts(At(2004, 5, 1), At(2004, 4, 30, 23, 59, 59), CCalendarCache::kDayKind));
    ASSERT_TRUE(cache->RequestCounts(At(2004, 5, 1), At(2004, 5, 1), CCalendarCache::kYearKind));
    ASSERT_TRUE(recorder.WaitForAnswers(1));
    EXPECT_EQ(Counted(), (std::vector<std::string>{Text(CalendarRange(At(2004, 5, 1), At(2004, 5, 1)))}))
        << "only the instant was asked for";
    EXPECT_EQ(recorder.answers[0].code, CCalendarCache::kYearCounts);
    EXPECT_EQ(state->groupings, std::vector<int>{1}) << "the year control counts per month";
}

TEST_F(CalendarCacheTest, SixQuickRequestsDropTheOldestWaitingOne)
{
    state->OpenGate(false);
    ASSERT_TRUE(cache->RequestCounts(At(2004, 1, 1), At(2004, 1, 1, 23, 59, 59), CCalendarCache::kDayKind));
    ASSERT_TRUE(state->WaitFor([&] { return state->counting; })) << "the worker counts the first request";
    for (int day = 1; day <= 6; ++day)
        cache->RequestCounts(At(2004, 2, day), At(2004, 2, day, 23, 59, 59), CCalendarCache::kDayKind);
    state->OpenGate(true);
    ASSERT_TRUE(recorder.WaitForAnswers(6));
    std::vector<std::string> expected{Text(Day(2004, 1, 1))};
    for (int day = 2; day <= 6; ++day)
        expected.push_back(Text(Day(2004, 2, day)));
    EXPECT_EQ(Counted(), expected) << "2 February waited longest and was dropped";
    EXPECT_EQ(state->groupings.back(), 3) << "the day control counts per hour";
}

TEST_F(CalendarCacheTest, ARepeatedPeriodIsAnsweredFromMemory)
{
    ASSERT_TRUE(cache->RequestCounts(At(2004, 5, 1), At(2004, 5, 31), CCalendarCache::kMonthKind));
    ASSERT_TRUE(recorder.WaitForAnswers(1));
    ASSERT_TRUE(cache->RequestCounts(At(2004, 5, 1), At(2004, 5, 31), CCalendarCache::kMonthKind));
    ASSERT_TRUE(recorder.WaitForAnswers(2));
    EXPECT_EQ(Counted(), (std::vector<std::string>{Text(Month(2004, 5))})) << "the catalogue was asked once";
    EXPECT_EQ(recorder.answers[1].code, CCalendarCache::kMonthCounts);
    EXPECT_EQ(recorder.answers[1].items, recorder.answers[0].items) << "the same stored buckets";
    EXPECT_EQ(recorder.answers[1].count, 1);
}

TEST_F(CalendarCacheTest, AMonthPageAsksForWholeMonthsAndPrefetchesEightTimesAround)
{
    // The month control names the first of its first month; its last month is counted whole.
    ASSERT_TRUE(cache->RequestCounts(At(2004, 1, 1), At(2004, 2, 29, 23, 59, 59), CCalendarCache::kMonthKind));
    ASSERT_TRUE(recorder.WaitForAnswers(1));
    EXPECT_EQ(Counted(), (std::vector<std::string>{Text(CalendarRange(At(2004, 1, 1), At(2004, 2, 29, 23, 59, 59)))}));
    const CalendarRange window = cache->PrefetchWindow(CCalendarCache::kMonthKind);
    EXPECT_EQ(Text(window.start), Text(At(2002, 9, 1))) << "16 months before January 2004";
    EXPECT_EQ(Text(window.end), Text(At(2005, 6, 30, 23, 59, 59))) << "16 months after February 2004";
}

TEST_F(CalendarCacheTest, ASevenDayPageKeepsAnswers224DaysAroundAndEvictsTheOneBefore)
{
    const CalendarRange atEdge = Days(2003, 10, 21, 27);
    const CalendarRange beforeEdge = Days(2003, 10, 20, 26);
    const CalendarRange page = Days(2004, 6, 1, 7);
    for (const CalendarRange& r : {atEdge, beforeEdge, page})
        ASSERT_TRUE(cache->RequestCounts(r.start, r.end, CCalendarCache::kDayKind));
    ASSERT_TRUE(recorder.WaitForAnswers(3));
    const CalendarRange window = cache->PrefetchWindow(CCalendarCache::kDayKind);
    EXPECT_EQ(Text(window.start), Text(At(2003, 10, 21)));
    EXPECT_EQ(Text(window.end), Text(At(2005, 1, 17, 23, 59, 59)));
    EXPECT_EQ(Texts(cache->StoredPeriods(CCalendarCache::kDayKind)), Texts({atEdge, page}));
}

TEST_F(CalendarCacheTest, TheKeyIsMinutesOfBothEnds)
{
    const std::string may = CCalendarCache::MakeKey(At(2004, 5, 1), At(2004, 5, 31, 23, 59, 59));
    EXPECT_EQ(may, "200405010000200405312359");
    EXPECT_EQ(may.size(), 24u);
    EXPECT_EQ(CCalendarCache::MakeKey(At(2004, 5, 1, 0, 0, 30), At(2004, 5, 31, 23, 59, 0)), may);
    EXPECT_EQ(CCalendarCache::MakeKey(At(987, 11, 12, 13, 14), At(987, 11, 12, 13, 15)), "98711121314" "98711121315")
        << "no leading zeros for the year, none for two-digit fields";
}

// Without a picture the span is the present year (once it was nothing, or the years the
// catalogue answers of its own for an empty catalogue).
TEST_F(CalendarCacheTest, TheCataloguesSpanIsWholeYears)
{
    SYSTEMTIME today{};
    GetLocalTime(&today);
    const CalendarDateTime yearStart = At(today.wYear, 1, 1), yearEnd = At(today.wYear, 12, 31, 23, 59, 59);
    const struct {
        const char* label;
        CalendarDateTime earliest, latest;
        bool held;
        int answer;
        CalendarDateTime start, end;
    } cases[] = {
        {"an empty catalogue", {}, {}, true, 1, yearStart, yearEnd},
        {"pictures of 2003 and 2005", At(2003, 4, 5, 6, 7, 8), At(2005, 2, 3), true, 1, At(2003, 1, 1),
         At(2005, 12, 31, 23, 59, 59)},
        {"a failed call keeps the span before", At(1999, 1, 1), At(1999, 1, 1), true, 0, At(2003, 1, 1),
         At(2005, 12, 31, 23, 59, 59)},
        {"a span without a picture in it", At(1995, 6, 7), At(2004, 6, 7), false, 1, yearStart, yearEnd},
        {"an empty catalogue again", {}, {}, true, 1, yearStart, yearEnd},
    };
    std::size_t n = 0;
    for (const auto& one : cases) {
        {
            std::lock_guard<std::mutex> hold(state->lock);
            state->earliest = one.earliest.day ? FileTimeOf(one.earliest) : FILETIME{};
            state->latest = one.latest.day ? FileTimeOf(one.latest) : FILETIME{};
            state->datesHeld = one.held;
            state->rangeAnswer = one.answer;
        }
        cache->Invalidate();
        ASSERT_TRUE(recorder.WaitForExtents(++n)) << one.label;
        const CalendarExtentHint& hint = recorder.extents.back();
        EXPECT_EQ(hint.code, 25);
        EXPECT_EQ(Text(hint.start), Text(one.start)) << one.label;
        EXPECT_EQ(Text(hint.end), Text(one.end)) << one.label;
    }
}

TEST_F(CalendarCacheTest, InvalidateForgetsTheAnswers)
{
    ASSERT_TRUE(cache->RequestCounts(At(2004, 5, 1), At(2004, 5, 31), CCalendarCache::kMonthKind));
    ASSERT_TRUE(recorder.WaitForAnswers(1));
    cache->Invalidate();
    EXPECT_TRUE(cache->StoredPeriods(CCalendarCache::kMonthKind).empty());
    ASSERT_TRUE(cache->RequestCounts(At(2004, 5, 1), At(2004, 5, 31), CCalendarCache::kMonthKind));
    ASSERT_TRUE(recorder.WaitForAnswers(2));
    EXPECT_EQ(Counted().size(), 2u) << "asked again after the change";
}

TEST_F(CalendarCacheTest, BrowserNoticesThatConcernTheCalendar)
{
    const struct {
        std::int32_t code, flags;
        bool handled;
        int refreshTimers, clears;
    } cases[] = {
        {31, 0x10, true, 0, 0}, // a change without the four lowest flags
        {31, 0x04, true, 1, 0},
        {37, 0, true, 0, 1},
        {30, 0x0F, false, 0, 0},
    };
    for (const auto& one : cases) {
        view.refreshTimers = view.selectionClears = 0;
        CatalogueChangeHint hint{one.code, one.flags};
        EXPECT_EQ(cache->Update(nullptr, &hint), one.handled) << one.code;
        EXPECT_EQ(view.refreshTimers, one.refreshTimers) << one.code << " " << one.flags;
        EXPECT_EQ(view.selectionClears, one.clears) << one.code;
    }
    EXPECT_FALSE(cache->Update(nullptr, nullptr));
}

TEST_F(CalendarCacheTest, NextAndPreviousDatesAnswerOnlyADate)
{
    CalendarDateTime out = At(1990, 1, 1);
    EXPECT_EQ(cache->GetNextDate(At(2004, 5, 1), out), 0) << "no later date";
    EXPECT_EQ(Text(out), Text(At(1990, 1, 1)));
    state->step = FileTimeOf(At(2004, 6, 2, 10, 0, 0));
    EXPECT_EQ(cache->GetNextDate(At(2004, 5, 1), out), 1);
    EXPECT_EQ(Text(out), Text(At(2004, 6, 2, 10, 0, 0)));
    state->fieldId = 0;
    out = At(1990, 1, 1);
    EXPECT_EQ(cache->GetPreviousDate(At(2004, 5, 1), out), 0) << "a date field without an id";
    EXPECT_EQ(Text(out), Text(At(1990, 1, 1)));
}

TEST_F(CalendarCacheTest, DestroyingTheCacheWaitsForARunningCount)
{
    state->OpenGate(false);
    ASSERT_TRUE(cache->RequestCounts(At(2004, 1, 1), At(2004, 1, 1, 23, 59, 59), CCalendarCache::kDayKind));
    ASSERT_TRUE(state->WaitFor([&] { return state->counting; }));
    std::mutex entered;
    std::condition_variable enteredChanged;
    bool destroying = false;
    std::thread destroyer([&] {
        cache->Notices().Detach(&recorder);
        {
            std::lock_guard<std::mutex> hold(entered);
            destroying = true;
            enteredChanged.notify_all();
        }
        cache.reset();
        std::lock_guard<std::mutex> hold(state->lock);
        state->log.push_back("destroyed");
    });
    {
        std::unique_lock<std::mutex> hold(entered);
        ASSERT_TRUE(enteredChanged.wait_for(hold, kDeadline, [&] { return destroying; }));
    }
    state->OpenGate(true);
    destroyer.join();
    EXPECT_EQ(state->log, (std::vector<std::string>{"count returned", "destroyed"}));
}

// A catalogue change's range thread still asking the catalogue when the cache goes: the destructor
// waits for it, whichever of the two gets on first.
TEST_F(CalendarCacheTest, DestroyingTheCacheWaitsForARangeFetch)
{
    for (int round = 0; round < 20; ++round) {
        if (!cache)
            cache = std::make_unique<CCalendarCache>(std::make_unique<FakeDateSource>(state), &view);
        state->OpenGate(false);
        cache->Invalidate();
        ASSERT_TRUE(state->WaitFor([&] { return state->ranging; }));
        std::thread destroyer([&] { cache.reset(); });
        if (round % 2)
            std::this_thread::yield();
        state->OpenGate(true);
        destroyer.join();
        EXPECT_FALSE(cache);
    }
}

} // namespace

} // namespace calendar_cache_test
} // namespace calendartest
