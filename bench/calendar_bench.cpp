// The calendar's counts per day over ten years (about 3,650 buckets) on a catalogue of 100,000
// pictures: the date-count cache's first answer (its worker thread asking the catalogue through
// the data manager and the catalogue service) beside SQLite counting the same creation dates
// with GROUP BY date(...) over an indexed table; then the same page asked again, which the cache
// answers from memory without a catalogue call.
//
// The two take turns round by round (who goes first changing every round), each round with a
// new cache, so that other work on the machine weighs on both alike.
//
//   calendar_bench [pictures]   (100,000 by default)
//
// Goals: the cache's first answer within 3 x SQLite's time; the repeated page with zero
// catalogue calls.

#include "BenchSqlite.h"
#include "BenchTools.h"
#include "browser/calendar/CalendarCache.h"
#include "browser/calendar/CalendarViewLink.h"
#include "browser/calendar/testing/FakeCalendarView.h"
#include "catalogue/operations/AssetInterface.h"
#include "catalogue/operations/DBCatalog.h"
#include "catalogue/operations/DBConnection.h"
#include "catalogue/operations/FolderInterface.h"
#include "catalogue/service/BusinessConnection.h"
#include "catalogue/service/CommunicationLayer.h"
#include "core/DBStatus.h"
#include "core/ThreadLib.h"
#include "datamanager/DataManagerContext.h"
#include "platform/base/LargeBlock.h"
#include "platform/base/Time.h"

#include <QCoreApplication>

#include <sqlite3.h>
#include <stdlib.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace benchtools;

namespace {

constexpr int kRounds = 5;
constexpr int kFolders = 100;
constexpr int kBatch = 500;
constexpr int kFirstYear = 2000;
constexpr int kYears = 10;
// Seconds between 1601 and 1970 in FILETIME ticks.
constexpr ULONGLONG kUnixEpochTicks = 116444736000000000ULL;

FILETIME At(int year, int month, int day)
{
    FILETIME ft{};
    CalendarDateTime(year, month, day, 0, 0, 0).ToFileTime(ft);
    return ft;
}

// Creation times spread over the ten years at random seconds, the same on every run.
std::vector<ULONGLONG> MakeDates(long count)
{
    const ULONGLONG first = FileTimeToU64(At(kFirstYear, 1, 1));
    const ULONGLONG end = FileTimeToU64(At(kFirstYear + kYears, 1, 1));
    std::mt19937_64 random(126);
    std::uniform_int_distribution<ULONGLONG> seconds(0, (end - first) / 10000000ULL - 1);
    std::vector<ULONGLONG> dates(static_cast<std::size_t>(count));
    for (ULONGLONG& date : dates)
        date = first + seconds(random) * 10000000ULL;
    return dates;
}

bool FillCatalogue(const std::string& folder, const std::vector<ULONGLONG>& dates)
{
    CDBConnection connection;
    if (connection.CreateCatalog((folder + "/").c_str(), 0, 1) != DB_STATUS_SUCCESS ||
        connection.Connect((folder + "/").c_str(), DB_MODE_SHARED) != DB_STATUS_SUCCESS)
        return false;
    CDBFolderRootRec root;
    root.name = root.systemPath = "/media/pictures";
    root.rootType = "Local";
    std::int64_t top = 0;
    if (connection.GetFolderInterface()->AddFolderRoot(&root, &top) != DB_STATUS_SUCCESS)
        return false;
    std::vector<std::int64_t> folders(kFolders);
    for (std::size_t i = 0; i < dates.size(); ++i) {
        if (i % kBatch == 0 && connection.StartOptimization(DB_BATCH_ASSETS | DB_BATCH_FOLDERS) != DB_STATUS_SUCCESS)
            return false;
        const std::size_t k = i % kFolders;
        int created = 0;
        if (folders[k] == 0 &&
            connection.GetFolderInterface()->GetFolderID(root.folderRootId, ("/f" + std::to_string(k)).c_str(), 1, 0,
                                                         &created, &folders[k]) != DB_STATUS_SUCCESS)
            return false;
        CDBAssetRec asset;
        asset.folderId = folders[k];
        asset.name = "IMG_" + std::to_string(i) + ".JPG";
        asset.fileTypeId = 2;
        asset.created = DBFileTime(dates[i]);
        asset.modifiedMask = ASSET_FIELD_FILE_TYPE_ID | ASSET_FIELD_FOLDER_ID | ASSET_FIELD_NAME | ASSET_FIELD_CREATED;
        if (connection.GetAssetInterface()->AddAsset(&asset) != DB_STATUS_SUCCESS)
            return false;
        if ((i + 1) % kBatch == 0 || i + 1 == dates.size())
            connection.EndOptimization();
    }
    return connection.Disconnect() == DB_STATUS_SUCCESS;
}

bool FillSqlite(sqlite3* db, const std::vector<ULONGLONG>& dates)
{
    if (!Exec(db, "PRAGMA synchronous=OFF; CREATE TABLE pictures(id INTEGER PRIMARY KEY, created INTEGER);"
                  "BEGIN;"))
        return false;
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO pictures(created) VALUES(?)", -1, &insert, nullptr);
    for (ULONGLONG date : dates) {
        sqlite3_bind_int64(insert, 1, static_cast<sqlite3_int64>((date - kUnixEpochTicks) / 10000000ULL));
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    return Exec(db, "COMMIT; CREATE INDEX pictures_created ON pictures(created); ANALYZE;");
}

// The days SQLite counts for the ten years.
int SqliteDays(sqlite3* db)
{
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT date(created, 'unixepoch') AS day, count(*) FROM pictures "
                       "WHERE created BETWEEN ?1 AND ?2 GROUP BY day ORDER BY day",
                       -1, &query, nullptr);
    const auto unix = [](const FILETIME& ft) { return (FileTimeToU64(ft) - kUnixEpochTicks) / 10000000ULL; };
    sqlite3_bind_int64(query, 1, static_cast<sqlite3_int64>(unix(At(kFirstYear, 1, 1))));
    sqlite3_bind_int64(query, 2, static_cast<sqlite3_int64>(unix(At(kFirstYear + kYears, 1, 1)) - 1));
    int days = 0;
    while (sqlite3_step(query) == SQLITE_ROW)
        ++days;
    sqlite3_finalize(query);
    return days;
}

// The catalogue's answers, counted.
class CountingSource : public ICalendarDateSource {
public:
    explicit CountingSource(std::unique_ptr<ICalendarDateSource> inner) : inner_(std::move(inner)) {}

    std::int64_t DatabaseFieldId(int group, int tag) override { return inner_->DatabaseFieldId(group, tag); }
    int GetDateCount(std::int64_t id, int ignore, FILETIME start, FILETIME end, int grouping,
                     ResultArray<CDBDateCountRec>* counts, IBrowser* browser) override
    {
        ++countCalls;
        return inner_->GetDateCount(id, ignore, start, end, grouping, counts, browser);
    }
    int GetDateRange(std::int64_t id, int ignore, FILETIME* first, FILETIME* last, IBrowser* browser) override
    {
        return inner_->GetDateRange(id, ignore, first, last, browser);
    }
    int GetNextDate(std::int64_t id, int ignore, FILETIME date, FILETIME* next, IBrowser* browser) override
    {
        return inner_->GetNextDate(id, ignore, date, next, browser);
    }
    int GetPreviousDate(std::int64_t id, int ignore, FILETIME date, FILETIME* previous, IBrowser* browser) override
    {
        return inner_->GetPreviousDate(id, ignore, date, previous, browser);
    }

    std::atomic<int> countCalls{0};

private:
    std::unique_ptr<ICalendarDateSource> inner_;
};


// Waits for answers as a control would receive them.
class Answers : public Observer {
public:
    bool Update(Observable*, void* hint) override
    {
        const auto* counts = static_cast<const CalendarCountsHint*>(hint);
        if (counts->code != CCalendarCache::kMonthCounts)
            return false;
        std::lock_guard<std::mutex> hold(lock_);
        ++answers_;
        buckets_ = counts->count;
        arrived_.notify_all();
        return true;
    }
    // The buckets of the n-th answer.
    int WaitFor(int n)
    {
        std::unique_lock<std::mutex> hold(lock_);
        arrived_.wait(hold, [&] { return answers_ >= n; });
        return buckets_;
    }

private:
    std::mutex lock_;
    std::condition_variable arrived_;
    int answers_ = 0;
    int buckets_ = 0;
};

struct CacheRound {
    double first = 0;
    double repeated = 0;
    int buckets = 0;
    int repeatedCalls = 0;
};

CacheRound RunCache(DataManager::CDataManagerContext& context)
{
    calendartest::FakeCalendarView view;
    auto source = std::make_unique<CountingSource>(MakeCatalogueDateSource(&context));
    CountingSource* counting = source.get();
    CCalendarCache cache(std::move(source), &view);
    cache.SetDateField(1, 11, 1);
    Answers answers;
    cache.Notices().Attach(&answers);
    const CalendarDateTime start(kFirstYear, 1, 1, 0, 0, 0);
    const CalendarDateTime end(kFirstYear + kYears - 1, 12, 1, 0, 0, 0);
    CacheRound round;
    double began = Now();
    cache.RequestCounts(start, end, CCalendarCache::kMonthKind);
    round.buckets = answers.WaitFor(1);
    round.first = Now() - began;
    const int calls = counting->countCalls;
    began = Now();
    cache.RequestCounts(start, end, CCalendarCache::kMonthKind);
    answers.WaitFor(2);
    round.repeated = Now() - began;
    round.repeatedCalls = counting->countCalls - calls;
    cache.Notices().Detach(&answers);
    return round;
}

} // namespace

int main(int argc, char** argv)
{
    KeepHeapTop();
    QCoreApplication app(argc, argv);
    const long pictures = argc > 1 ? std::atol(argv[1]) : 100000;
    PrintMachine();
    char pattern[] = "/tmp/lumvex-calendar-bench-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const fs::path base(pattern);
    const std::string catalogue = (base / "Main").string();
    const std::vector<ULONGLONG> dates = MakeDates(pictures);
    double began = Now();
    if (!FillCatalogue(catalogue, dates)) {
        std::fprintf(stderr, "the catalogue could not be filled\n");
        return 1;
    }
    std::printf("catalogue of %ld pictures filled in %.1f s\n", pictures, Now() - began);
    sqlite3* db = nullptr;
    if (sqlite3_open((base / "bench.sqlite").c_str(), &db) != SQLITE_OK || !FillSqlite(db, dates))
        return 1;

    ThreadLib::Initialize();
    ChangeNoticeQueue queue;
    CConnectionManager manager;
    manager.SetConnectionFactory(BusinessConnectionFactory());
    int result = 1;
    {
        CDBCommunicationLayer layer{manager, queue, false};
        if (layer.Start(nullptr) != 1)
            return 1;
        {
            DataManager::CDataManagerContext context(catalogue, "", &layer.GetProtocols());
            std::vector<double> ours, sqlite, repeated;
            int calls = 0, buckets = 0, days = 0;
            for (int r = 0; r < kRounds; ++r) {
                for (int turn = 0; turn < 2; ++turn) {
                    if ((turn + r) % 2 == 0) {
                        const CacheRound round = RunCache(context);
                        ours.push_back(round.first);
                        repeated.push_back(round.repeated);
                        calls += round.repeatedCalls;
                        buckets = round.buckets;
                    } else {
                        const double t = Now();
                        days = SqliteDays(db);
                        sqlite.push_back(Now() - t);
                    }
                }
            }
            const double ratio = Median(ours) / Median(sqlite);
            std::printf("ten years by day: cache %d buckets, first answer %.1f ms; SQLite %d days, %.1f ms; "
                        "ratio %.2f (goal <= 3)\n",
                        buckets, 1000 * Median(ours), days, 1000 * Median(sqlite), ratio);
            std::printf("the same page again: %.3f ms, %d catalogue calls (goal 0)\n", 1000 * Median(repeated), calls);
            PrintMachine();
            result = ratio <= 3 && calls == 0 && buckets == days ? 0 : 2;
            context.Shutdown();
        }
        layer.Shutdown();
    }
    sqlite3_close(db);
    ThreadLib::Shutdown();
    fs::remove_all(base);
    return result;
}
