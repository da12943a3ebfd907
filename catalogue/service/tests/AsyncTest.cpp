// Background catalogue work over scripted connections: the asynchronous request service and its
// workers, the query manager's DB threads and timeout, the asynchronous asset-list query and the
// long jobs, with the scripted business layer posting to the jobs' progress queues.

#include "catalogue/service/CommunicationLayer.h"

#include "catalogue/service/testing/ScriptedConnection.h"
#include "core/DBStatus.h"
#include "core/ThreadLib.h"
#include "testsupport/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

const std::string kPath = "/catalogues/Main";

// The query manager, the script's counts and the recorders' calls have no notice of their own.
template <class Condition> bool WaitFor(Condition condition, std::chrono::milliseconds limit = 10s)
{
    return testsupport::WaitUntil(condition, limit);
}

using testsupport::Gate;

// Records every callback call; answer is what the callback answers, gate (when set) where it
// waits before answering.
struct Recorder {
    struct Call {
        int status = 0;
        int result = 0;
        int progress = 0;
        std::string text;
        int count = 0;
        bool hasArray = false;
        int done = 0;
    };

    std::mutex lock;
    std::vector<Call> calls;
    std::atomic<int> answer{0};
    Gate* gate = nullptr;
    std::atomic<int> entered{0};

    // A test ends once it has seen the final call recorded, while that call may still be on its
    // way out of Add: the recorder lives until no call is inside.
    std::atomic<int> inside{0};
    ~Recorder()
    {
        while (inside.load() != 0)
            std::this_thread::yield();
    }

    int Add(const AsyncStatusRecord* status, const char* text, int count, bool hasArray, int done)
    {
        ++inside;
        {
            std::lock_guard hold(lock);
            calls.push_back({status->status, status->result, status->progress, text ? text : "", count, hasArray, done});
        }
        ++entered;
        if (gate)
            gate->Wait();
        int result = answer.load();
        --inside;
        return result;
    }
    std::vector<Call> Calls()
    {
        std::lock_guard hold(lock);
        return calls;
    }
    bool Done()
    {
        std::lock_guard hold(lock);
        return !calls.empty() && calls.back().done;
    }

    static int Text(void* user, const AsyncStatusRecord* status, const char* text, int done)
    {
        return static_cast<Recorder*>(user)->Add(status, text, 0, false, done);
    }
    static int Orphans(void* user, const AsyncStatusRecord* status, ResultArray<CDBOrphanAssetCheckRec>* records,
                       int count, int done)
    {
        return static_cast<Recorder*>(user)->Add(status, nullptr, count, records && records->Data(), done);
    }
    static int Conversion(void* user, const AsyncStatusRecord* status, ResultArray<std::string>* texts, int count,
                          const char* text, int done)
    {
        return static_cast<Recorder*>(user)->Add(status, text, count, texts && texts->Data(), done);
    }
    static int Count(void* user, const AsyncStatusRecord* status, void* none, int count, int done)
    {
        return static_cast<Recorder*>(user)->Add(status, nullptr, count, none != nullptr, done);
    }
    static int Map(void* user, const AsyncStatusRecord* status, ProgressIdMap* map, int done)
    {
        std::unique_ptr<ProgressIdMap> owned(map);
        std::string text;
        if (map)
            for (const auto& [id, name] : *map)
                text += std::to_string(id) + "=" + name + ";";
        return static_cast<Recorder*>(user)->Add(status, text.c_str(), map ? static_cast<int>(map->size()) : 0,
                                                 map != nullptr, done);
    }
    static int Batches(void* user, const AsyncStatusRecord* status, ProgressPayload* batch, int finished)
    {
        delete batch;
        return static_cast<Recorder*>(user)->Add(status, nullptr, 0, batch != nullptr, finished);
    }
};

// A batch that counts the live ones.
class CountedBatch : public ProgressPayload {
public:
    CountedBatch() { ++live; }
    ~CountedBatch() override { --live; }
    static inline std::atomic<int> live{0};
};

class AsyncTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(ThreadLib::Initialize(), 0u);
        manager.SetConnectionFactory(script.Factory());
        CConnectionManager::Timing timing;
        timing.shutdownRoundSleepMilliseconds = 0;
        manager.SetTiming(timing);
        CAsyncQueryManager::Timing queryTiming;
        queryTiming.shutdownPollMilliseconds = 2;
        layer.GetQueryManager().SetTiming(queryTiming);
        ASSERT_EQ(layer.Start(nullptr), 1);
        ASSERT_TRUE(layer.GetRequestManager().IsStarted());
    }
    void TearDown() override
    {
        if (!shutDown)
            layer.Shutdown();
        ThreadLib::Shutdown();
    }

    CLocalDatabase* NewDb(const std::string& path = kPath) { return new CLocalDatabase(path, &layer.GetProtocols()); }
    // Waits until the query manager holds no running query (every DB thread has ended).
    bool AllWorkEnded()
    {
        return WaitFor([&] {
            layer.GetQueryManager().Tick();
            return layer.GetQueryManager().GetQueryCount() == 0;
        });
    }

    ChangeNoticeQueue queue;
    scripted::Script script{&queue};
    CConnectionManager manager;
    CDBCommunicationLayer layer{manager, queue, false};
    bool shutDown = false;
};

} // namespace

// Request manager ------------------------------------------------------------------------------

TEST_F(AsyncTest, AFailingJobIsAcceptedAtOnceAndItsFailureComesByCallback)
{
    script.SetStatus("OptimizeDB", DB_STATUS_ENGINE_ERROR);
    Recorder recorder;
    EXPECT_EQ(layer.AsyncOptimizeDB(NewDb(), &Recorder::Text, &recorder, 1), 513);
    ASSERT_TRUE(WaitFor([&] { return recorder.Done(); }));
    const auto calls = recorder.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].status, DB_STATUS_ENGINE_ERROR);
    EXPECT_TRUE(AllWorkEnded());
}

TEST_F(AsyncTest, AThirdJobWaitsForAWorkerUntilOneOfTheFirstTwoHasEnded)
{
    Gate gate;
    std::atomic<int> running{0};
    script.hooks.OptimizeDB = [&](std::int32_t, ProgressQueue*) {
        ++running;
        gate.Wait();
        return 1013;
    };
    Recorder first, second, third;
    EXPECT_EQ(layer.AsyncOptimizeDB(NewDb("/c/A"), &Recorder::Text, &first, 1), 513);
    EXPECT_EQ(layer.AsyncOptimizeDB(NewDb("/c/B"), &Recorder::Text, &second, 1), 513);
    ASSERT_TRUE(WaitFor([&] { return running.load() == 2; }));
    std::future<int> thirdSend = std::async(std::launch::async, [&] {
        ThreadLib::AdoptCurrentThread();
        const int answer = layer.AsyncOptimizeDB(NewDb("/c/C"), &Recorder::Text, &third, 1);
        ThreadLib::ReleaseCurrentThread();
        return answer;
    });
    EXPECT_EQ(thirdSend.wait_for(150ms), std::future_status::timeout);
    EXPECT_EQ(running.load(), 2);
    gate.Open();
    EXPECT_EQ(thirdSend.get(), 513);
    ASSERT_TRUE(WaitFor([&] { return first.Done() && second.Done() && third.Done(); }));
    EXPECT_EQ(third.Calls().back().status, 513);
    EXPECT_EQ(running.load(), 3);
}

TEST_F(AsyncTest, AnUnknownCodeAnswers0StartsNothingAndLeavesTheHandleAlone)
{
    CLocalDatabase* db = NewDb();
    EXPECT_EQ(layer.GetRequestManager().Send({999, reinterpret_cast<ServiceArgument>(db), 0, 0}), 0);
    // A known code with words missing is refused the same way.
    EXPECT_EQ(layer.GetRequestManager().Send({MESSAGE_ASYNCOPTIMIZEDB, reinterpret_cast<ServiceArgument>(db)}), 0);
    EXPECT_EQ(db->GetTicket(), 0);
    delete db; // still the sender's: a second delete would show
    EXPECT_EQ(script.Made(), 0);
    EXPECT_EQ(layer.AsyncOptimizeDB(nullptr, &Recorder::Text, nullptr, 1), 512);
}

TEST_F(AsyncTest, AJobWhoseCallerStopsFetchingFor60TicksIsCancelledThroughItsClosedQueue)
{
    std::atomic<bool> refused{false};
    script.hooks.OptimizeDB = [&](std::int32_t, ProgressQueue* queue) {
        for (int i = 0; i < 1000; ++i)
            if (!queue->PostText("step", 0, i % 100)) {
                refused = true;
                return 1013;
            }
        return 1013;
    };
    Gate stuck;
    Recorder recorder;
    recorder.gate = &stuck;
    ASSERT_EQ(layer.AsyncOptimizeDB(NewDb(), &Recorder::Text, &recorder, 1), 513);
    ASSERT_TRUE(WaitFor([&] { return recorder.entered.load() == 1; }));
    for (int tick = 0; tick < 59; ++tick)
        layer.GetQueryManager().Tick();
    EXPECT_FALSE(refused.load()) << "59 ticks are not enough";
    layer.GetQueryManager().Tick();
    EXPECT_TRUE(WaitFor([&] { return refused.load(); }));
    stuck.Open();
    ASSERT_TRUE(WaitFor([&] { return recorder.Done(); }));
    const auto calls = recorder.Calls();
    EXPECT_EQ(calls.back().status, 613);
    EXPECT_TRUE(AllWorkEnded());
}

TEST_F(AsyncTest, ShutDownWhileAJobRunsEndsTheJobBeforeTheConnectionManager)
{
    std::atomic<bool> refused{false};
    std::atomic<int> flagsWhenRefused{-1};
    script.hooks.ExportCatalog = [&](const char*, std::int32_t, std::int32_t, const char*, const std::int64_t*,
                                     std::int32_t, const char*, const char*, ProgressQueue* queue) {
        while (queue->PostText("row", 0, 1)) { // waits while two rows wait
        }
        flagsWhenRefused = manager.GetRecordFlags(kPath);
        refused = true;
        return 1013;
    };
    Recorder recorder;
    ASSERT_EQ(layer.AsyncExportCatalog(NewDb(), &Recorder::Text, &recorder, "/out.csv", 0, 0, "", nullptr, 0, "", ""),
              513);
    ASSERT_TRUE(WaitFor([&] { return recorder.entered.load() >= 2; }));
    layer.Shutdown();
    shutDown = true;
    EXPECT_TRUE(refused.load());
    EXPECT_EQ(flagsWhenRefused.load(), 2) << "the exclusive connection was still there for the job";
    EXPECT_TRUE(recorder.Done());
    EXPECT_EQ(recorder.Calls().back().status, 613);
    EXPECT_EQ(layer.GetQueryManager().GetQueryCount(), 0u);
    EXPECT_EQ(script.Destroyed(), script.Made());
}

// Asset-list query ----------------------------------------------------------------------------

namespace {

// Posts batches of CountedBatch until refused or count reached, then the final message.
auto BatchPoster(int batches, std::atomic<bool>& ended)
{
    return [batches, &ended](const AssetListCriteria*, CollectionClass<CDBAssetRec>* records,
                             AssetListBatchSink* sink) {
        EXPECT_EQ(records, nullptr);
        for (int i = 0; i < batches; ++i) {
            auto* batch = new CountedBatch;
            const int last = i + 1 == batches;
            if (!sink->PostBatch(batch, last ? 513 : 0, (i + 1) * 100 / batches)) {
                delete batch;
                break;
            }
        }
        ended = true;
        return 1013;
    };
}

} // namespace

TEST_F(AsyncTest, AnAssetListCallbackAnswering1OnTheFirstBatchCancelsTheQuery)
{
    std::atomic<bool> ended{false};
    script.hooks.GetAssetList = BatchPoster(100, ended);
    Recorder recorder;
    recorder.answer = 1;
    const std::int64_t ids[] = {1, 2, 3};
    const CDBDateRangeRec ranges[2];
    const std::string strings[] = {"a", ""};
    CDBQueryPhraseRec phrases[1];
    phrases[0].Set("Name", 1, "x");
    AssetListCriteria criteria;
    criteria.searchText = "sunset";
    criteria.ids = ids;
    criteria.idCount = 3;
    criteria.dateRanges = ranges;
    criteria.dateRangeCount = 2;
    criteria.strings = strings;
    criteria.stringCount = 2;
    criteria.phrases = phrases;
    criteria.phraseCount = 1;
    ASSERT_EQ(layer.AsyncGetAssetListRequest(NewDb(), &Recorder::Batches, &recorder, &criteria), 513);
    ASSERT_TRUE(WaitFor([&] { return ended.load(); }));
    EXPECT_TRUE(AllWorkEnded());
    ASSERT_EQ(recorder.Calls().size(), 1u);
    EXPECT_EQ(recorder.Calls()[0].status, 513);
    EXPECT_EQ(recorder.Calls()[0].done, 0);
    EXPECT_TRUE(WaitFor([&] { return CountedBatch::live.load() == 0; }));
}

TEST_F(AsyncTest, WithoutACallbackEveryBatchIsDeletedAndTheQueryRunsToTheEnd)
{
    std::atomic<bool> ended{false};
    script.hooks.GetAssetList = BatchPoster(5, ended);
    AssetListCriteria criteria;
    ASSERT_EQ(layer.AsyncGetAssetListRequest(NewDb(), nullptr, nullptr, &criteria), 513);
    ASSERT_TRUE(WaitFor([&] { return ended.load(); }));
    EXPECT_TRUE(AllWorkEnded());
    EXPECT_TRUE(WaitFor([&] { return CountedBatch::live.load() == 0; }));
    EXPECT_EQ(manager.GetPoolCount(), 1u) << "the query's connection went back to the pool";
}

TEST_F(AsyncTest, AOneBatchQueryCallsOnceWithDoneAnd513)
{
    std::atomic<bool> ended{false};
    script.hooks.GetAssetList = BatchPoster(1, ended);
    Recorder recorder;
    ASSERT_EQ(layer.AsyncGetAssetListRequest(NewDb(), &Recorder::Batches, &recorder, nullptr), 513);
    ASSERT_TRUE(WaitFor([&] { return recorder.Done(); }));
    const auto calls = recorder.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].status, 513);
    EXPECT_TRUE(calls[0].hasArray);
    EXPECT_EQ(calls[0].progress, 100);
}

// A quit followed by a new start in the same process shuts the layer down and starts it again:
// the queries of the second run deliver their records as those of the first did.
TEST_F(AsyncTest, AQueryAfterTheLayerIsShutDownAndStartedAgainDeliversItsRecords)
{
    std::atomic<bool> ended{false};
    script.hooks.GetAssetList = BatchPoster(3, ended);
    for (const char* run : {"first run", "after a restart"}) {
        SCOPED_TRACE(run);
        ended = false;
        Recorder recorder;
        ASSERT_EQ(layer.AsyncGetAssetListRequest(NewDb(), &Recorder::Batches, &recorder, nullptr), 513);
        ASSERT_TRUE(WaitFor([&] { return recorder.Done(); }));
        const auto calls = recorder.Calls();
        ASSERT_EQ(calls.size(), 3u);
        for (const Recorder::Call& call : calls)
            EXPECT_TRUE(call.hasArray) << "every batch of records reaches the caller";
        EXPECT_EQ(calls.back().status, 513);
        EXPECT_EQ(calls.back().progress, 100);
        EXPECT_TRUE(ended.load());
        EXPECT_TRUE(AllWorkEnded());
        layer.Shutdown();
        ASSERT_EQ(layer.Start(nullptr), 1);
    }
    EXPECT_TRUE(WaitFor([&] { return CountedBatch::live.load() == 0; }));
}

TEST_F(AsyncTest, EmptyCriteriaArraysReachTheBusinessLayerAsNullAnd0)
{
    std::atomic<bool> checked{false};
    script.hooks.GetAssetList = [&](const AssetListCriteria* c, CollectionClass<CDBAssetRec>*,
                                    AssetListBatchSink*) -> int {
        EXPECT_EQ(c->ids, nullptr);
        EXPECT_EQ(c->idCount, 0);
        EXPECT_EQ(c->categoryIds, nullptr);
        EXPECT_EQ(c->categoryCount, 0);
        EXPECT_EQ(c->scopeFolderCount, 1);
        EXPECT_EQ(c->scopeFolderIds[0], 42);
        EXPECT_TRUE(c->fieldMask && *c->fieldMask == 7u);
        checked = true;
        return 1013; // no final message: the DB thread ends the query with this status
    };
    const std::int64_t ids[] = {1};
    const std::int64_t scope[] = {42};
    const std::uint32_t mask = 7;
    AssetListCriteria criteria;
    criteria.ids = ids; // count 0
    criteria.categoryCount = 3; // null pointer
    criteria.scopeFolderIds = scope;
    criteria.scopeFolderCount = 1;
    criteria.fieldMask = &mask;
    Recorder recorder;
    ASSERT_EQ(layer.AsyncGetAssetListRequest(NewDb(), &Recorder::Batches, &recorder, &criteria), 513);
    ASSERT_TRUE(WaitFor([&] { return recorder.Done(); }));
    EXPECT_TRUE(checked.load());
    EXPECT_EQ(recorder.Calls().back().status, 513);
}

// Jobs ------------------------------------------------------------------------------------------

TEST_F(AsyncTest, AJobWithoutATicketRunsOnItsOwnExclusiveConnectionAndNormalRequestsGoOnAfterwards)
{
    std::atomic<int> flagsDuringWork{-1};
    script.hooks.ImportCatalog = [&](const char* file, const char*, std::int32_t, std::int32_t, const char*,
                                     const char*, ProgressQueue* queue) {
        EXPECT_STREQ(file, "/in.csv");
        flagsDuringWork = manager.GetRecordFlags(kPath);
        queue->PostText("half", 0, 50);
        queue->PostText("", 513, 100);
        return 1013;
    };
    Recorder recorder;
    std::string file = "/in.csv";
    ASSERT_EQ(layer.AsyncImportCatalog(NewDb(), &Recorder::Text, &recorder, file.c_str(), "", 0, 0, "", ""), 513);
    file = "overwritten"; // the worker has its own copy
    ASSERT_TRUE(WaitFor([&] { return recorder.Done(); }));
    EXPECT_EQ(flagsDuringWork.load(), 2);
    const auto calls = recorder.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text, "half");
    EXPECT_EQ(calls[0].progress, 50);
    EXPECT_EQ(calls[0].done, 0);
    EXPECT_EQ(calls[1].status, 513);
    EXPECT_TRUE(AllWorkEnded());
    EXPECT_EQ(manager.GetRecordFlags(kPath), 0);
    CLocalDatabase db(kPath, &layer.GetProtocols());
    EXPECT_EQ(layer.GetBackupList(&db, nullptr), 513);
}

TEST_F(AsyncTest, OnAnOptimizedTicketEveryJobButTheOrphanCheckEndsAtOnceWith1033)
{
    CLocalDatabase opener(kPath, &layer.GetProtocols());
    int ticket = 0;
    ASSERT_EQ(layer.OpenOptimizedConnection(&opener, 0, &ticket), 513);
    auto onTicket = [&] {
        CLocalDatabase* db = NewDb();
        db->SetConnectionMode(ticket);
        return db;
    };
    Recorder optimize, exportJob, import, backup, fromConnection, conversion, orphans;
    const CDBCatalogInfoRec info;
    EXPECT_EQ(layer.AsyncOptimizeDB(onTicket(), &Recorder::Text, &optimize, 1), 513);
    EXPECT_EQ(layer.AsyncExportCatalog(onTicket(), &Recorder::Text, &exportJob, "/e", 0, 0, "", nullptr, 0, "", ""),
              513);
    EXPECT_EQ(layer.AsyncImportCatalog(onTicket(), &Recorder::Text, &import, "/i", "", 0, 0, "", ""), 513);
    EXPECT_EQ(layer.AsyncBackupCatalog(onTicket(), &Recorder::Text, &backup, 1, "/b", 0), 513);
    EXPECT_EQ(layer.AsyncImportCatalogFromConnection(onTicket(), &Recorder::Text, &fromConnection, 0, "/p"), 513);
    EXPECT_EQ(layer.AsyncConvertDatabase(onTicket(), &Recorder::Conversion, &conversion, 5, "/old", &info), 513);
    for (Recorder* r : {&optimize, &exportJob, &import, &backup, &fromConnection, &conversion}) {
        ASSERT_TRUE(WaitFor([&] { return r->Done(); }));
        ASSERT_EQ(r->Calls().size(), 1u);
        EXPECT_EQ(r->Calls()[0].status, DB_STATUS_NEEDS_EXCLUSIVE);
    }
    EXPECT_EQ(script.CountCalls("OptimizeDB") + script.CountCalls("ExportCatalog") +
                  script.CountCalls("ImportCatalog") + script.CountCalls("CopyCatalogFiles") +
                  script.CountCalls("ImportCatalogFromConnection") + script.CountCalls("ConvertDatabase"),
              0);
    EXPECT_EQ(layer.AsyncGetOrphanAssetCheckRecMap(onTicket(), &Recorder::Orphans, &orphans), 513);
    ASSERT_TRUE(WaitFor([&] { return orphans.Done(); }));
    EXPECT_EQ(orphans.Calls().back().status, 513);
    EXPECT_EQ(script.CountCalls("GetOrphanAssetCheckRecMap"), 1);
    EXPECT_TRUE(AllWorkEnded());
    EXPECT_EQ(manager.GetRecordFlags(kPath), 1) << "the optimized connection stays open";
    opener.SetConnectionMode(ticket);
    EXPECT_EQ(layer.CloseOptimizedConnection(&opener), 513);
}

TEST_F(AsyncTest, AConversionWithoutItsRecordCallsBackOnceWith621)
{
    Recorder recorder;
    ASSERT_EQ(layer.AsyncConvertDatabase(NewDb(), &Recorder::Conversion, &recorder, 5, "/old", nullptr), 513);
    ASSERT_TRUE(WaitFor([&] { return recorder.Done(); }));
    EXPECT_TRUE(AllWorkEnded()) << "nothing is left to call back";
    const auto calls = recorder.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].status, 621);
    EXPECT_EQ(calls[0].progress, 100);
    EXPECT_EQ(script.Made(), 0);
}

TEST_F(AsyncTest, OrphanChecksReportEveryBatchOfRecordsOnTheFinalCall)
{
    // Nothing found: 513, done, no array, count 0.
    Recorder none;
    ASSERT_EQ(layer.AsyncGetOrphanAssetCheckRecMap(NewDb(), &Recorder::Orphans, &none), 513);
    ASSERT_TRUE(WaitFor([&] { return none.Done(); }));
    ASSERT_EQ(none.Calls().size(), 1u);
    EXPECT_EQ(none.Calls()[0].status, 513);
    EXPECT_EQ(none.Calls()[0].count, 0);
    EXPECT_FALSE(none.Calls()[0].hasArray);

    // The check posts its records in batches as it walks (progress messages), the last with the
    // final status: every batch reaches the caller with the final call.
    script.hooks.GetOrphanAssetCheckRecMap = [](ProgressQueue* queue) {
        const std::vector<std::vector<std::int64_t>> batches = {{1, 2, 3}, {4}, {5, 6}};
        for (std::size_t b = 0; b < batches.size(); ++b) {
            auto* payload = new RecordsPayload<CDBOrphanAssetCheckRec>;
            for (std::int64_t id : batches[b]) {
                auto* record = new CDBOrphanAssetCheckRec;
                record->assetId = id;
                payload->records.Add(id, record);
            }
            const bool last = b + 1 == batches.size();
            if (!queue->Post(payload, last ? 513 : 0, last ? 100 : static_cast<int>(30 * (b + 1))))
                delete payload;
        }
        return 1013;
    };
    Recorder six;
    ASSERT_EQ(layer.AsyncGetOrphanAssetCheckRecMap(NewDb(), &Recorder::Orphans, &six), 513);
    ASSERT_TRUE(WaitFor([&] { return six.Done(); }));
    ASSERT_EQ(six.Calls().size(), 3u);
    EXPECT_EQ(six.Calls()[0].count, 0) << "progress calls carry no records";
    EXPECT_EQ(six.Calls().back().status, 513);
    EXPECT_EQ(six.Calls().back().count, 6);
    EXPECT_TRUE(six.Calls().back().hasArray);
}

TEST_F(AsyncTest, TheBackupsOutNumberReachesTheCallerWithTheFinalCall)
{
    script.hooks.CopyCatalogFiles = [](std::int64_t value, const char* destination, std::int32_t* number,
                                       ProgressQueue* queue) {
        EXPECT_EQ(value, 77);
        EXPECT_STREQ(destination, "/backup");
        EXPECT_EQ(*number, 3);
        *number = 42;
        queue->PostText("done", 513, 100);
        return 1013;
    };
    Recorder recorder;
    {
        std::int32_t number = 3; // the caller's frame is gone long before the job ends
        ASSERT_EQ(layer.AsyncBackupCatalog(NewDb(), &Recorder::Text, &recorder, 77, "/backup", number), 513);
    }
    ASSERT_TRUE(WaitFor([&] { return recorder.Done(); }));
    EXPECT_EQ(recorder.Calls().back().status, 513);
    EXPECT_EQ(recorder.Calls().back().result, 42);
    EXPECT_EQ(recorder.Calls().back().text, "done");
}

// The requests that have no facade operation of their own reach the service by their codes.

namespace {

template <class Callback> ServiceArgument CallbackWord(Callback callback)
{
    return reinterpret_cast<ServiceArgument>(callback);
}

ServiceArgument Word(const void* pointer)
{
    return reinterpret_cast<ServiceArgument>(pointer);
}

// Posts a progress message and then a final one carrying count backup records.
int PostBackupRecords(ProgressQueue* queue, int count)
{
    if (!queue->Post(nullptr, 0, 40))
        return 1013;
    auto* payload = new RecordsPayload<CDBBackupAssetRec>;
    for (int i = 1; i <= count; ++i) {
        auto* record = new CDBBackupAssetRec;
        record->assetId = i;
        payload->records.Add(i, record);
    }
    if (!queue->Post(payload, 513, 100))
        delete payload;
    return 1013;
}

} // namespace

TEST_F(AsyncTest, RestoreAndBackupRecordGenerationsGiveTheirRecordCountOnTheFinalCall)
{
    std::atomic<int> flagsDuringWork{-1};
    script.hooks.RestoreGenerateRestoreRecs = [&](const char* path, std::int32_t number, ProgressQueue* queue) {
        EXPECT_STREQ(path, "/restore/from");
        EXPECT_EQ(number, 4);
        flagsDuringWork = manager.GetRecordFlags(kPath);
        return PostBackupRecords(queue, 3);
    };
    script.hooks.BackupGenerateBackupRecs = [&](CollectionClass<CDBBackupAssetRec>* records, ProgressQueue* queue) {
        EXPECT_NE(records, nullptr);
        return PostBackupRecords(queue, 2);
    };
    struct Case {
        const char* name;
        ServiceArgument code;
        int count;
    };
    for (const Case c : {Case{"restore records", MESSAGE_ASYNCRESTOREGENERATERESTORERECS, 3},
                         Case{"backup records", MESSAGE_ASYNCBACKUPGENERATEBACKUPRECS, 2}}) {
        SCOPED_TRACE(c.name);
        Recorder recorder;
        const std::string path = "/restore/from";
        ASSERT_EQ(layer.GetRequestManager().Send({c.code, Word(NewDb()), CallbackWord(&Recorder::Count),
                                                  Word(&recorder), Word(path.c_str()), 4, 9}),
                  513);
        ASSERT_TRUE(WaitFor([&] { return recorder.Done(); }));
        const auto calls = recorder.Calls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].progress, 40);
        EXPECT_EQ(calls[0].count, 0);
        EXPECT_EQ(calls[1].status, 513);
        EXPECT_EQ(calls[1].count, c.count);
        EXPECT_FALSE(calls[1].hasArray) << "the records stay with the service";
        EXPECT_TRUE(AllWorkEnded());
    }
    EXPECT_EQ(flagsDuringWork.load(), 2) << "on an exclusive connection";
    EXPECT_EQ(manager.GetRecordFlags(kPath), 0);
}

TEST_F(AsyncTest, ARestoreReportsItsTextsOnAnExclusiveConnectionAndItsFailureLast)
{
    std::atomic<int> flagsDuringWork{-1};
    script.hooks.RestoreCatalog = [&](const char* path, std::int32_t number, ProgressQueue* queue) {
        EXPECT_STREQ(path, "/restore/from");
        EXPECT_EQ(number, 2);
        flagsDuringWork = manager.GetRecordFlags(kPath);
        queue->PostText("copying", 0, 30);
        return DB_STATUS_FILE_ERROR;
    };
    Recorder recorder;
    const std::string path = "/restore/from";
    ASSERT_EQ(layer.GetRequestManager().Send({MESSAGE_ASYNCRESTORECATALOG, Word(NewDb()), CallbackWord(&Recorder::Text),
                                              Word(&recorder), Word(path.c_str()), 2}),
              513);
    ASSERT_TRUE(WaitFor([&] { return recorder.Done(); }));
    const auto calls = recorder.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text, "copying");
    EXPECT_EQ(calls[0].progress, 30);
    EXPECT_EQ(calls[1].status, DB_STATUS_FILE_ERROR) << "the work's failure ends the stream";
    EXPECT_EQ(calls[1].progress, 100);
    EXPECT_EQ(flagsDuringWork.load(), 2);
    EXPECT_TRUE(AllWorkEnded());
    EXPECT_EQ(manager.GetRecordFlags(kPath), 0);
}

TEST_F(AsyncTest, AnOfflineDiscConversionHandsItsMapOverOnTheFinalCallOrRefusesWithoutItsRecord)
{
    script.hooks.ConvertAmbryx = [](const char* path, CDBCatalogInfoRec* info, ProgressQueue* queue) {
        EXPECT_STREQ(path, "/disc");
        EXPECT_NE(info, nullptr);
        auto* map = new ProgressIdMap{{7, "Disc A"}, {9, "Disc B"}};
        if (!queue->Post(map, 513, 100))
            delete map;
        return 1013;
    };
    const CDBCatalogInfoRec info;
    const std::string path = "/disc";
    Recorder converted;
    ASSERT_EQ(layer.GetRequestManager().Send({MESSAGE_ASYNCCONVERTAMBRYX, Word(NewDb()), CallbackWord(&Recorder::Map),
                                              Word(&converted), Word(path.c_str()), Word(&info)}),
              513);
    ASSERT_TRUE(WaitFor([&] { return converted.Done(); }));
    ASSERT_EQ(converted.Calls().size(), 1u);
    EXPECT_EQ(converted.Calls()[0].status, 513);
    EXPECT_EQ(converted.Calls()[0].text, "7=Disc A;9=Disc B;");
    EXPECT_TRUE(AllWorkEnded());

    Recorder refused;
    ASSERT_EQ(layer.GetRequestManager().Send({MESSAGE_ASYNCCONVERTAMBRYX, Word(NewDb()), CallbackWord(&Recorder::Map),
                                              Word(&refused), Word(path.c_str()), 0}),
              513);
    ASSERT_TRUE(WaitFor([&] { return refused.Done(); }));
    ASSERT_EQ(refused.Calls().size(), 1u);
    EXPECT_EQ(refused.Calls()[0].status, 621);
    EXPECT_FALSE(refused.Calls()[0].hasArray);
    EXPECT_EQ(script.CountCalls("ConvertAmbryx"), 1);
}

TEST_F(AsyncTest, ACallbackAnswering1OnTheFirstProgressMessageCancelsTheJob)
{
    std::atomic<int> posted{0};
    std::atomic<bool> refused{false};
    script.hooks.OptimizeDB = [&](std::int32_t, ProgressQueue* queue) {
        for (int i = 1; i <= 1000; ++i) {
            if (!queue->PostText("packing", 0, i / 10)) {
                refused = true;
                return 1013;
            }
            ++posted;
        }
        return 1013;
    };
    Recorder recorder;
    recorder.answer = 1;
    ASSERT_EQ(layer.AsyncOptimizeDB(NewDb(), &Recorder::Text, &recorder, 1), 513);
    ASSERT_TRUE(WaitFor([&] { return refused.load(); }));
    EXPECT_TRUE(AllWorkEnded());
    EXPECT_LE(posted.load(), 3) << "the queue holds two messages at most";
    const auto calls = recorder.Calls();
    ASSERT_EQ(calls.size(), 1u) << "nothing comes after the answer";
    EXPECT_EQ(calls[0].text, "packing");
    EXPECT_EQ(calls[0].done, 0);
    EXPECT_EQ(manager.GetRecordFlags(kPath), 0) << "the job's exclusive connection is closed";
}

// The final message is posted before the DB thread gives the job's connection back: the final
// fetch waits for that, so a caller starting the next job on the same catalogue from its final
// callback finds it free.
TEST(AsyncQueryManagerTest, TheFinalFetchReturnsOnlyOnceTheJobsConnectionIsGivenBack)
{
    ASSERT_NE(ThreadLib::Initialize(), 0u);
    scripted::Script script;
    std::unique_ptr<ServiceConnection> connection = script.Factory()();
    ASSERT_EQ(connection->Connect(kPath.c_str(), 1), 1013);
    testsupport::Gate release;
    testsupport::CountedEvent completing;
    std::atomic<bool> givenBack{false};
    CAsyncQueryManager queries;
    queries.SetCompletionCallback(
        [&](ServiceConnection*, int, int) {
            completing.Add();
            release.Wait();
            givenBack = true;
        },
        false);
    QueryWork work = [](ServiceConnection*, ProgressQueue* queue) {
        queue->Post(nullptr, 513, 100);
        return 1013;
    };
    AsyncQuery* query = nullptr;
    ASSERT_EQ(queries.StartQuery(&query, connection.get(), 0, 1, work, 0), 513);

    std::atomic<pid_t> fetcherThread{0};
    std::atomic<bool> fetched{false};
    std::atomic<bool> givenBackWhenFetched{false};
    std::thread fetcher([&] {
        fetcherThread = testsupport::ThisThread();
        int status = 0, progress = 0;
        void* payload = nullptr;
        EXPECT_EQ(queries.FetchNext(query, &status, &progress, &payload), 1);
        EXPECT_EQ(status, 513);
        givenBackWhenFetched = givenBack.load();
        fetched = true;
    });
    ASSERT_TRUE(completing.WaitFor(1));
    ASSERT_TRUE(WaitFor([&] { return fetched.load() || (fetcherThread.load() && testsupport::ThreadSleeps(fetcherThread)); }));
    EXPECT_FALSE(fetched.load()) << "the final fetch returned while the job still held its connection";
    release.Open();
    fetcher.join();
    EXPECT_TRUE(givenBackWhenFetched.load());
    queries.UnInit();
    ThreadLib::Shutdown();
}
