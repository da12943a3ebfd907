#pragma once
// CCalendarCache: the calendar's picture counts per month, day or hour. A control asks for the
// counts of its visible period; a worker thread of the cache asks the catalogue, keeps the
// answer under a key made from the period and notifies the cache's observers (hints 22, 23, 24
// for the year, month and day kinds). Answers near the visible period stay in memory, so
// scrolling back and forth does not ask the catalogue again; answers outside the kind's prefetch
// window are dropped. After every catalogue change a short-lived thread fetches the span of
// whole years that hold catalogued dates, the present year when none does (hint 25).
//
// Threads: the operations run on the user-interface thread (GetNextDate and GetPreviousDate on
// the caller's thread, which waits for the catalogue). Hints 22 to 24 are sent on the worker
// thread with the answers locked and 25 on a range thread; an observer copies what it needs
// during the notification (a notified bucket array may be deleted as soon as it returns) and
// never waits for the user-interface thread there. The destructor stops both kinds of thread
// and waits for them.

#include "browser/calendar/CalendarRange.h"
#include "catalogue/service/ResultArray.h"
#include "core/DBRecords.h"
#include "core/Locks.h"
#include "core/Observer.h"
#include "platform/sync/Sync.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class ICalendarView;
class IBrowser;

namespace DataManager {
class CDataManagerContext;
}

// The catalogue's date questions in the shape the cache asks them. Calls may come from the
// cache's threads and from the user-interface thread at once.
class ICalendarDateSource {
public:
    virtual ~ICalendarDateSource() = default;

    // The database field id of the date field; 0 when it has none.
    virtual std::int64_t DatabaseFieldId(int group, int tag) = 0;
    // One bucket per month (grouping 1), day (2) or hour (3) of [start, end]; 1 on success.
    virtual int GetDateCount(std::int64_t fieldId, int ignoreFilters, FILETIME start, FILETIME end, int grouping,
                             ResultArray<CDBDateCountRec>* counts, IBrowser* browser) = 0;
    // The earliest and latest date of the field; without one, zero or a span the catalogue
    // makes up. 1 on success.
    virtual int GetDateRange(std::int64_t fieldId, int ignoreFilters, FILETIME* earliest, FILETIME* latest,
                             IBrowser* browser) = 0;
    virtual int GetNextDate(std::int64_t fieldId, int ignoreFilters, FILETIME date, FILETIME* next,
                            IBrowser* browser) = 0;
    virtual int GetPreviousDate(std::int64_t fieldId, int ignoreFilters, FILETIME date, FILETIME* previous,
                                IBrowser* browser) = 0;
};

// The data manager's context as the cache's source: its metadata manager's field ids and its
// date manager.
std::unique_ptr<ICalendarDateSource> MakeCatalogueDateSource(DataManager::CDataManagerContext* context);

// Hints 22 to 24: the buckets of one answer, valid during the notification only.
struct CalendarCountsHint {
    std::int32_t code;
    const CDBDateCountRec* items;
    std::int32_t count;
};

// Hint 25: the first and last instant of the whole years that hold catalogued dates (all zero
// for an empty catalogue).
struct CalendarExtentHint {
    std::int32_t code;
    CalendarDateTime start;
    CalendarDateTime end;
};

// The browser's notice of a catalogue change (code 31) as it sends it: the code, then the change
// flags in a pointer-sized word (the browser's FlagsNotification).
struct CatalogueChangeHint {
    std::int32_t code;
    std::intptr_t flags;
};

class CCalendarCache : public Observer {
public:
    enum Kind : int { kYearKind = 0, kMonthKind = 1, kDayKind = 2, kKindCount = 3 };
    enum : std::int32_t { kYearCounts = 22, kMonthCounts = 23, kDayCounts = 24, kCatalogueExtent = 25 };
    enum : std::int32_t { kCatalogueChanged = 31, kClearSelections = 37 };
    static constexpr int kMostWaitingRequests = 5;

    CCalendarCache(DataManager::CDataManagerContext* context, ICalendarView* view);
    CCalendarCache(std::unique_ptr<ICalendarDateSource> source, ICalendarView* view);
    ~CCalendarCache() override;
    CCalendarCache(const CCalendarCache&) = delete;
    CCalendarCache& operator=(const CCalendarCache&) = delete;

    // The observable the controls attach to.
    Observable& Notices() { return notices_; }

    // Records the visible period and prefetch window of the kind and queues a request for the
    // period's counts; false, queueing nothing, when end is before start.
    bool RequestCounts(const CalendarDateTime& start, const CalendarDateTime& end, int kind);
    void SetDateField(int group, int tag, int useFileListFilters);
    // 1 with out set to the next later (earlier) date with pictures; 0, out unchanged, otherwise.
    int GetNextDate(const CalendarDateTime& date, CalendarDateTime& out);
    int GetPreviousDate(const CalendarDateTime& date, CalendarDateTime& out);
    // Forgets every waiting request and stored answer and fetches the catalogue's span again.
    void Invalidate();
    // Browser notices: 31 with any of the four lowest change flags starts the view's refresh
    // timer, 37 clears the view's selections; both answer true, any other code false.
    bool Update(Observable* observable, void* hint) override;

    // The key of a period: start then end, each as year, month, day, hour and minute (the last
    // four with a leading zero below 10); seconds are left out.
    static std::string MakeKey(const CalendarDateTime& start, const CalendarDateTime& end);

    // What the kind's last request made of its period.
    CalendarRange VisiblePeriod(int kind) const { return visible_[Index(kind)]; }
    CalendarRange PrefetchWindow(int kind) const { return window_[Index(kind)]; }
    // The periods of the answers kept for a kind, in order of their start; waits for the answers.
    std::vector<CalendarRange> StoredPeriods(int kind);
    int GetGroup() const { return group_; }
    int GetTag() const { return tag_; }
    int GetUseFileListFilters() const { return useFileListFilters_; }

private:
    struct Request;
    struct CountSet;
    struct WorkerArgs;
    struct RangeArgs;

    static int Index(int kind) { return kind < 0 ? 0 : kind >= kKindCount ? kKindCount - 1 : kind; }
    static unsigned WorkerMain(void* argument);
    static unsigned RangeMain(void* argument);

    void StartWorker();
    bool EnqueueRequest(std::unique_ptr<Request> request);
    std::unique_ptr<Request> DequeueRequest();
    void Process(const Request& request);
    void QueryCounts(const Request& request, ResultArray<CDBDateCountRec>& counts);
    void StoreResult(CountSet* set, int kind, const CalendarRange& window);
    void Evict(int kind, std::size_t index);
    void ClearRequests();
    bool ClearResults();
    void StartRangeFetch();
    bool FetchCatalogueRange(const RangeArgs& args);
    // Whether the catalogue's answered span holds a picture's date.
    bool HoldsDates(std::int64_t fieldId, int ignoreFilters, const FILETIME& earliest, const FILETIME& latest);
    void NotifyExtent();
    void NotifyCounts(int kind, const CountSet& set);
    int StepDate(const CalendarDateTime& date, CalendarDateTime& out, bool forward);
    std::int64_t FieldId(int group, int tag) { return source_->DatabaseFieldId(group, tag); }
    IBrowser* Browser();

    Observable notices_;
    std::array<CalendarRange, kKindCount> visible_{};
    Semaphore queueLock_{1, 1};
    Semaphore workSignal_{0, 1};
    Semaphore resultsLock_{1, 1};
    CThreadStore rangeThreads_;
    CWhenZero<unsigned char> running_;
    std::unique_ptr<ICalendarDateSource> source_;
    ICalendarView* view_;
    int group_ = 1;
    int tag_ = 10;
    int useFileListFilters_ = 1;
    std::array<CalendarRange, kKindCount> window_{};
    // Written and read by the range threads, of which an older one may still run.
    std::mutex catalogueRangeLock_;
    CalendarRange catalogueRange_;
    // Guarded by resultsLock_.
    std::array<std::unordered_map<std::string, CountSet*>, kKindCount> keys_;
    std::array<std::vector<CountSet*>, kKindCount> answers_;
    RefCountPtr<CThreadStore::CQuitThread> workerQuit_;
    // Guarded by queueLock_, with workerAwake_.
    std::deque<std::unique_ptr<Request>> queue_;
    int workerAwake_ = 1;
};
