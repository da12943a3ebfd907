#include "browser/calendar/CalendarCache.h"

#include "browser/calendar/CalendarDates.h"
#include "browser/calendar/CalendarViewLink.h"
#include "core/ThreadLib.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/DateManager.h"
#include "datamanager/metadata/MetadataManager.h"
#include "platform/base/Time.h"

#include <algorithm>
#include <cstdio>

namespace {

class CatalogueDateSource : public ICalendarDateSource {
public:
    explicit CatalogueDateSource(DataManager::CDataManagerContext* context) : context_(context) {}

    std::int64_t DatabaseFieldId(int /*group*/, int tag) override
    {
        DataManager::CMetadataManager* metadata = context_ ? context_->GetMetadataManager() : nullptr;
        std::int64_t id = 0;
        if (metadata)
            metadata->GetDatabaseFieldID(tag, &id);
        return id;
    }
    int GetDateCount(std::int64_t fieldId, int ignoreFilters, FILETIME start, FILETIME end, int grouping,
                     ResultArray<CDBDateCountRec>* counts, IBrowser* browser) override
    {
        DataManager::CDateManager* dates = Dates();
        return dates ? dates->GetDateCount(fieldId, ignoreFilters, browser, start, end, grouping, counts) : 0;
    }
    int GetDateRange(std::int64_t fieldId, int ignoreFilters, FILETIME* earliest, FILETIME* latest,
                     IBrowser* browser) override
    {
        DataManager::CDateManager* dates = Dates();
        return dates ? dates->GetDateRange(fieldId, ignoreFilters, browser, {}, {}, 0, earliest, latest) : 0;
    }
    int GetNextDate(std::int64_t fieldId, int ignoreFilters, FILETIME date, FILETIME* next,
                    IBrowser* browser) override
    {
        DataManager::CDateManager* dates = Dates();
        return dates ? dates->GetNextDate(fieldId, ignoreFilters, browser, date, next) : 0;
    }
    int GetPreviousDate(std::int64_t fieldId, int ignoreFilters, FILETIME date, FILETIME* previous,
                        IBrowser* browser) override
    {
        DataManager::CDateManager* dates = Dates();
        return dates ? dates->GetPreviousDate(fieldId, ignoreFilters, browser, date, previous) : 0;
    }

private:
    DataManager::CDateManager* Dates() { return context_ ? context_->GetDateManager() : nullptr; }

    DataManager::CDataManagerContext* context_;
};

FILETIME ToFileTime(const CalendarDateTime& date)
{
    FILETIME ft{};
    date.ToFileTime(ft);
    return ft;
}

bool IsZero(const FILETIME& ft)
{
    return FileTimeToU64(ft) == 0;
}

// Back one month: one day back, then the length of the month reached less one day.
CalendarDateTime MonthBack(const CalendarDateTime& date)
{
    const CalendarDateTime reached = MinusSpan(date, 1);
    return MinusSpan(reached, DaysInMonth(reached.year, reached.month) - 1);
}

CalendarDateTime MonthForward(const CalendarDateTime& date)
{
    const CalendarDateTime reached = PlusSpan(date, 1);
    return PlusSpan(reached, DaysInMonth(reached.year, reached.month) - 1);
}

} // namespace

std::unique_ptr<ICalendarDateSource> MakeCatalogueDateSource(DataManager::CDataManagerContext* context)
{
    return std::make_unique<CatalogueDateSource>(context);
}

// One waiting request. The prefetch window travels with it, so that the worker never reads
// what the user-interface thread writes.
struct CCalendarCache::Request {
    CalendarRange period;
    int kind = 0;
    int group = 0;
    int tag = 0;
    int useFileListFilters = 0;
    CalendarRange window;
};

struct CCalendarCache::CountSet {
    ResultArray<CDBDateCountRec> items;
    CalendarRange period;
};

struct CCalendarCache::WorkerArgs {
    CCalendarCache* cache;
    RefCountPtr<CThreadStore::CQuitThread> quit;
};

// The date field is copied for the thread: the user-interface thread may change it meanwhile.
struct CCalendarCache::RangeArgs {
    CCalendarCache* cache;
    RefCountPtr<CThreadStore::CQuitThread> quit;
    int group;
    int tag;
    int ignoreFilters;
};

CCalendarCache::CCalendarCache(DataManager::CDataManagerContext* context, ICalendarView* view)
    : CCalendarCache(MakeCatalogueDateSource(context), view)
{
}

CCalendarCache::CCalendarCache(std::unique_ptr<ICalendarDateSource> source, ICalendarView* view)
    : source_(std::move(source)), view_(view)
{
    running_.Set(0);
    StartWorker();
}

void CCalendarCache::StartWorker()
{
    workerQuit_.Reset(new CThreadStore::CQuitThread);
    running_.Increment();
    auto* args = new WorkerArgs{this, workerQuit_};
    const DWORD id = ThreadLib::CreateThread(&CCalendarCache::WorkerMain, args);
    if (id == 0 || !ThreadLib::StartThread(id)) {
        delete args;
        running_.Decrement();
    }
}

CCalendarCache::~CCalendarCache()
{
    ClearRequests();
    if (running_.Get() != 0) {
        workerQuit_->SetQuit(1);
        workSignal_.Release();
        rangeThreads_.QuitAll(false);
        running_.ZeroEvent().Wait(INFINITE);
        // The last thread may still be leaving the counter's section after it set the event.
        running_.Get();
    }
    ClearResults();
}

IBrowser* CCalendarCache::Browser()
{
    return view_ ? view_->GetBrowser() : nullptr;
}

std::string CCalendarCache::MakeKey(const CalendarDateTime& start, const CalendarDateTime& end)
{
    std::string key;
    for (const CalendarDateTime* d : {&start, &end}) {
        char text[80];
        auto pad = [](int value) { return value < 10 ? "0" : ""; };
        std::snprintf(text, sizeof text, "%d%s%d%s%d%s%d%s%d", d->year, pad(d->month), d->month, pad(d->day), d->day,
                      pad(d->hour), d->hour, pad(d->minute), d->minute);
        key += text;
    }
    return key;
}

bool CCalendarCache::RequestCounts(const CalendarDateTime& start, const CalendarDateTime& end, int kind)
{
    if (Earlier(end, start))
        return false;
    const int k = Index(kind);
    auto request = std::make_unique<Request>();
    request->kind = k;
    request->group = group_;
    request->tag = tag_;
    request->useFileListFilters = useFileListFilters_;
    CalendarRange& window = window_[k];
    if (k == kYearKind) {
        const int n = end.year - start.year + 1;
        window.start = start;
        window.start.year -= 4 * n;
        window.end = end;
        window.end.year += 4 * n;
        request->period = CalendarRange(start, end);
    } else if (k == kMonthKind) {
        const int n = MonthsCounted(start, end);
        window.Set(start, end);
        for (int i = 0; i < 8 * n; ++i) {
            window.start = MonthBack(window.start);
            window.end = MonthForward(window.end);
        }
        CalendarDateTime last = start;
        for (int i = 0; i < n; ++i)
            last = PlusSpan(last, DaysInMonth(last.year, last.month));
        request->period = CalendarRange(start, MinusSpan(last, 0, 1));
    } else {
        const int n = JulianDayNumber(end) - JulianDayNumber(start) + 1;
        window.Set(MinusSpan(start, 32 * n), PlusSpan(end, 32 * n));
        const CalendarDateTime lastDay(start.year, start.month, start.day, end.hour, end.minute, end.second);
        request->period = CalendarRange(start, PlusSpan(lastDay, n - 1));
    }
    visible_[k] = CalendarRange(start, end);
    request->window = window;
    EnqueueRequest(std::move(request));
    return true;
}

bool CCalendarCache::EnqueueRequest(std::unique_ptr<Request> request)
{
    if (!request || queueLock_.Wait(INFINITE) != WAIT_OBJECT_0)
        return false;
    queue_.push_back(std::move(request));
    if (queue_.size() == 1 && workerAwake_ == 0) {
        if (!workSignal_.Release()) {
            queueLock_.Release();
            return false;
        }
        workerAwake_ = 1;
    }
    if (queue_.size() > static_cast<std::size_t>(kMostWaitingRequests))
        queue_.pop_front();
    return queueLock_.Release();
}

std::unique_ptr<CCalendarCache::Request> CCalendarCache::DequeueRequest()
{
    if (queueLock_.Wait(INFINITE) != WAIT_OBJECT_0)
        return nullptr;
    std::unique_ptr<Request> request;
    if (queue_.empty()) {
        workerAwake_ = 0;
    } else {
        request = std::move(queue_.front());
        queue_.pop_front();
    }
    queueLock_.Release();
    return request;
}

unsigned CCalendarCache::WorkerMain(void* argument)
{
    auto* args = static_cast<WorkerArgs*>(argument);
    CCalendarCache* cache = args->cache;
    for (;;) {
        std::unique_ptr<Request> request = cache->DequeueRequest();
        if (request) {
            cache->Process(*request);
            continue;
        }
        if (args->quit->IsQuitRequested())
            break;
        cache->workSignal_.Wait(INFINITE);
    }
    CWhenZero<unsigned char>& running = cache->running_;
    delete args;
    running.Decrement();
    return 0;
}

void CCalendarCache::Process(const Request& request)
{
    if (resultsLock_.Wait(INFINITE) != WAIT_OBJECT_0)
        return;
    const std::string key = MakeKey(request.period.start, request.period.end);
    auto& keys = keys_[request.kind];
    if (auto found = keys.find(key); found != keys.end()) {
        NotifyCounts(request.kind, *found->second);
    } else {
        auto* set = new CountSet;
        set->period = request.period;
        QueryCounts(request, set->items);
        NotifyCounts(request.kind, *set);
        StoreResult(set, request.kind, request.window);
    }
    resultsLock_.Release();
}

void CCalendarCache::NotifyCounts(int kind, const CountSet& set)
{
    CalendarCountsHint hint{kYearCounts + kind, set.items.Data(), set.items.Count()};
    notices_.Notify(&hint);
}

void CCalendarCache::QueryCounts(const Request& request, ResultArray<CDBDateCountRec>& counts)
{
    const std::int64_t fieldId = FieldId(request.group, request.tag);
    if (fieldId == 0)
        return;
    // A failed count answers as an empty one.
    source_->GetDateCount(fieldId, request.useFileListFilters ? 0 : 1, ToFileTime(request.period.start),
                          ToFileTime(request.period.end), request.kind + 1, &counts, Browser());
}

void CCalendarCache::StoreResult(CountSet* set, int kind, const CalendarRange& window)
{
    const std::string key = MakeKey(set->period.start, set->period.end);
    auto& keys = keys_[kind];
    auto& answers = answers_[kind];
    if (auto old = keys.find(key); old != keys.end()) {
        answers.erase(std::find(answers.begin(), answers.end(), old->second));
        delete old->second;
    }
    keys[key] = set;
    auto later = std::find_if(answers.begin(), answers.end(),
                              [&](const CountSet* s) { return Later(s->period.start, set->period.start); });
    answers.insert(later, set);
    for (std::size_t i = answers.size(); i-- > 0;) {
        const CountSet* s = answers[i];
        if (Earlier(s->period.start, window.start) || Later(s->period.end, window.end))
            Evict(kind, i);
    }
}

void CCalendarCache::Evict(int kind, std::size_t index)
{
    CountSet* set = answers_[kind][index];
    keys_[kind].erase(MakeKey(set->period.start, set->period.end));
    answers_[kind].erase(answers_[kind].begin() + static_cast<std::ptrdiff_t>(index));
    delete set;
}

std::vector<CalendarRange> CCalendarCache::StoredPeriods(int kind)
{
    std::vector<CalendarRange> periods;
    if (resultsLock_.Wait(INFINITE) != WAIT_OBJECT_0)
        return periods;
    for (const CountSet* set : answers_[Index(kind)])
        periods.push_back(set->period);
    resultsLock_.Release();
    return periods;
}

void CCalendarCache::ClearRequests()
{
    if (queueLock_.Wait(INFINITE) != WAIT_OBJECT_0)
        return;
    while (!queue_.empty())
        queue_.pop_back();
    queueLock_.Release();
}

bool CCalendarCache::ClearResults()
{
    if (resultsLock_.Wait(INFINITE) != WAIT_OBJECT_0)
        return false;
    for (int kind = 0; kind < kKindCount; ++kind) {
        for (CountSet* set : answers_[kind])
            delete set;
        answers_[kind].clear();
        keys_[kind].clear();
    }
    return resultsLock_.Release();
}

void CCalendarCache::Invalidate()
{
    ClearRequests();
    if (!ClearResults())
        std::fputs("Failed to clear cache during ACTION_DATABASE_ASSET_UPDATED.\n", stderr);
    StartRangeFetch();
}

void CCalendarCache::SetDateField(int group, int tag, int useFileListFilters)
{
    if (group == group_ && tag == tag_ && useFileListFilters == useFileListFilters_)
        return;
    group_ = group;
    tag_ = tag;
    useFileListFilters_ = useFileListFilters;
}

void CCalendarCache::StartRangeFetch()
{
    rangeThreads_.QuitAll(false);
    RefCountPtr<CThreadStore::CQuitThread> quit(new CThreadStore::CQuitThread);
    running_.Increment();
    auto* args = new RangeArgs{this, quit, group_, tag_, useFileListFilters_ ? 0 : 1};
    const DWORD id = ThreadLib::CreateThread(&CCalendarCache::RangeMain, args);
    if (id == 0) {
        delete args;
        running_.Decrement();
        return;
    }
    rangeThreads_.Add(quit, id);
    ThreadLib::StartThread(id);
}

unsigned CCalendarCache::RangeMain(void* argument)
{
    auto* args = static_cast<RangeArgs*>(argument);
    CCalendarCache* cache = args->cache;
    cache->FetchCatalogueRange(*args);
    // Sent whether or not the thread was asked to quit: an unchanged range carries the stored one.
    cache->NotifyExtent();
    // Everything that reaches the cache's store is given up before the count falls: once it is
    // zero the destructor may tear the store down.
    args->quit->Unregister();
    CWhenZero<unsigned char>& running = cache->running_;
    delete args;
    running.Decrement();
    return 0;
}

void CCalendarCache::NotifyExtent()
{
    CalendarExtentHint hint{kCatalogueExtent, {}, {}};
    {
        std::lock_guard<std::mutex> hold(catalogueRangeLock_);
        hint.start = catalogueRange_.start;
        hint.end = catalogueRange_.end;
    }
    notices_.Notify(&hint);
}

bool CCalendarCache::HoldsDates(std::int64_t fieldId, int ignoreFilters, const FILETIME& earliest,
                                const FILETIME& latest)
{
    if (IsZero(earliest) || IsZero(latest))
        return false;
    // A catalogue without a single date answers a span of years of its own: only a date
    // found from just before the earliest one says that the span is real.
    FILETIME found{};
    const FILETIME before = U64ToFileTime(FileTimeToU64(earliest) - 1);
    return source_->GetNextDate(fieldId, ignoreFilters, before, &found, Browser()) && !IsZero(found) &&
           CompareFileTime(&found, &latest) <= 0;
}

bool CCalendarCache::FetchCatalogueRange(const RangeArgs& args)
{
    const std::int64_t fieldId = FieldId(args.group, args.tag);
    if (fieldId == 0)
        return false;
    FILETIME earliest{}, latest{};
    if (!source_->GetDateRange(fieldId, args.ignoreFilters, &earliest, &latest, Browser()))
        return false;
    // Without pictures the calendar shows the present year, every month empty.
    SYSTEMTIME today{};
    GetLocalTime(&today);
    CalendarDateTime first(today.wYear, 1, 1, 0, 0, 0), last(today.wYear, 12, 31, 23, 59, 59);
    if (HoldsDates(fieldId, args.ignoreFilters, earliest, latest)) {
        first.FromFileTime(earliest);
        last.FromFileTime(latest);
    }
    std::lock_guard<std::mutex> hold(catalogueRangeLock_);
    if (first.day == 0 || last.day == 0)
        return false;
    const CalendarRange range(CalendarDateTime(first.year, 1, 1, 0, 0, 0),
                              CalendarDateTime(last.year, 12, 31, 23, 59, 59));
    if (SameDate(range.start, catalogueRange_.start) && SameDate(range.end, catalogueRange_.end))
        return false;
    catalogueRange_ = range;
    return true;
}

int CCalendarCache::GetNextDate(const CalendarDateTime& date, CalendarDateTime& out)
{
    return StepDate(date, out, true);
}

int CCalendarCache::GetPreviousDate(const CalendarDateTime& date, CalendarDateTime& out)
{
    return StepDate(date, out, false);
}

int CCalendarCache::StepDate(const CalendarDateTime& date, CalendarDateTime& out, bool forward)
{
    const std::int64_t fieldId = FieldId(group_, tag_);
    if (fieldId == 0)
        return 0;
    const int ignoreFilters = useFileListFilters_ ? 0 : 1;
    FILETIME found{};
    const int answered = forward ? source_->GetNextDate(fieldId, ignoreFilters, ToFileTime(date), &found, Browser())
                                 : source_->GetPreviousDate(fieldId, ignoreFilters, ToFileTime(date), &found, Browser());
    if (!answered || IsZero(found))
        return 0;
    CalendarDateTime step;
    step.FromFileTime(found);
    if (step.day == 0)
        return 0;
    out = step;
    return 1;
}

bool CCalendarCache::Update(Observable* /*observable*/, void* hint)
{
    if (!hint)
        return false;
    const std::int32_t code = *static_cast<const std::int32_t*>(hint);
    if (code == kCatalogueChanged) {
        if ((static_cast<const CatalogueChangeHint*>(hint)->flags & 0xF) != 0 && view_)
            view_->StartRefreshTimer();
        return true;
    }
    if (code == kClearSelections) {
        if (view_)
            view_->ClearAllSelections();
        return true;
    }
    return false;
}
