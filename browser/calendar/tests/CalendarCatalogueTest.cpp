// The date-count cache over a real catalogue, through the data manager's date manager and the
// catalogue service: the span of catalogued years and the counts per day of a month.

#include "browser/calendar/CalendarCache.h"
#include "browser/calendar/CalendarViewLink.h"
#include "browser/calendar/testing/FakeCalendarView.h"
#include "browser/calendar/tests/CalendarTestSupport.h"
#include "core/ThreadLib.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/testing/PictureCatalogue.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace calendartest {

namespace calendar_catalogue_test {

namespace {

using dmtest::Day;


// What the cache announced, copied during its notifications.
class Heard : public Observer {
public:
    bool Update(Observable*, void* hint) override
    {
        std::lock_guard<std::mutex> hold(lock_);
        const std::int32_t code = *static_cast<const std::int32_t*>(hint);
        if (code == CCalendarCache::kCatalogueExtent) {
            const auto* extent = static_cast<const CalendarExtentHint*>(hint);
            extents.push_back(Text(CalendarRange(extent->start, extent->end)));
        } else {
            const auto* counts = static_cast<const CalendarCountsHint*>(hint);
            std::vector<std::pair<std::string, int>> buckets;
            for (std::int32_t i = 0; i < counts->count; ++i) {
                CalendarDateTime date;
                date.FromFileTime(counts->items[i].periodStart.ToFileTime());
                buckets.emplace_back(Text(date).substr(0, 10), counts->items[i].count);
            }
            answers.push_back(buckets);
        }
        changed_.notify_all();
        return true;
    }
    bool WaitFor(const std::function<bool()>& done)
    {
        std::unique_lock<std::mutex> hold(lock_);
        return changed_.wait_for(hold, std::chrono::seconds(20), done);
    }

    std::vector<std::string> extents;
    std::vector<std::vector<std::pair<std::string, int>>> answers;

private:
    std::mutex lock_;
    std::condition_variable changed_;
};

class CalendarCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        openedThreads = ThreadLib::Initialize() != 0;
        ASSERT_TRUE(catalogue.Open());
        context = std::make_unique<DataManager::CDataManagerContext>(catalogue.Folder(), "",
                                                                     &catalogue.layer.GetProtocols());
    }
    void TearDown() override
    {
        if (cache)
            cache->Notices().Detach(&heard);
        cache.reset();
        if (context)
            context->Shutdown();
        context.reset();
        catalogue.Close();
        if (openedThreads)
            ThreadLib::Shutdown();
    }
    CCalendarCache& MakeCache()
    {
        cache = std::make_unique<CCalendarCache>(context.get(), &view);
        cache->SetDateField(1, 11, 1); // the file's creation date
        cache->Notices().Attach(&heard);
        return *cache;
    }

    testsupport::TempDir folder{"lumvex-calendar-catalogue"};
    dmtest::PictureCatalogue catalogue{folder.path()};
    std::unique_ptr<DataManager::CDataManagerContext> context;
    FakeCalendarView view;
    Heard heard;
    std::unique_ptr<CCalendarCache> cache;
    bool openedThreads = false;
};

TEST_F(CalendarCatalogueTest, PicturesOf2003And2005SpanThoseWholeYearsAndCountByDay)
{
    catalogue.AddPicture("a/one.jpg", Day(2003, 5, 3));
    catalogue.AddPicture("a/two.jpg", Day(2003, 5, 3));
    catalogue.AddPicture("b/three.jpg", Day(2003, 5, 20));
    catalogue.AddPicture("b/four.jpg", Day(2005, 11, 30));
    CCalendarCache& c = MakeCache();
    c.Invalidate();
    ASSERT_TRUE(heard.WaitFor([&] { return !heard.extents.empty(); }));
    EXPECT_EQ(heard.extents[0], Text(CalendarRange(At(2003, 1, 1), At(2005, 12, 31, 23, 59, 59))));

    ASSERT_TRUE(c.RequestCounts(At(2003, 5, 1), At(2003, 5, 31, 23, 59, 59), CCalendarCache::kMonthKind));
    ASSERT_TRUE(heard.WaitFor([&] { return !heard.answers.empty(); }));
    const std::vector<std::pair<std::string, int>> expected{{"2003-05-03", 2}, {"2003-05-20", 1}};
    EXPECT_EQ(heard.answers[0], expected);

    CalendarDateTime next;
    ASSERT_EQ(c.GetNextDate(At(2003, 5, 21), next), 1);
    EXPECT_EQ(Text(next).substr(0, 10), "2005-11-30");
}

// An empty catalogue answers a span of years of its own; the calendar shows the present year.
TEST_F(CalendarCatalogueTest, AnEmptyCatalogueSpansThePresentYear)
{
    CCalendarCache& c = MakeCache();
    c.Invalidate();
    ASSERT_TRUE(heard.WaitFor([&] { return !heard.extents.empty(); }));
    SYSTEMTIME today{};
    GetLocalTime(&today);
    EXPECT_EQ(heard.extents[0], Text(CalendarRange(At(today.wYear, 1, 1), At(today.wYear, 12, 31, 23, 59, 59))));
}

} // namespace

} // namespace calendar_catalogue_test
} // namespace calendartest
