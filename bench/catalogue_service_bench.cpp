// Asset look-ups by id through the catalogue service's facade (a pool of 10 connections) from
// 1, 8 and 32 threads, beside the same look-ups as direct business-layer calls on a connection
// of each thread's own, and beside SQLite (WAL, one connection per thread). The business
// layer is the scripted connection for now; its look-up either copies the asset from memory
// (the service's own cost laid bare) or reads it from SQLite on the thread's own SQLite
// connection (a look-up that costs what a catalogue read costs). Prints medians of the rounds:
// throughput, the p99 wait for a connection (from the facade call to the business call), the
// fairness between threads (the fewest look-ups of a thread over the most, and Jain's index),
// and requests refused because 20 callers already waited.
//
//   catalogue_service_bench [lookups [rounds]]      (100000 and 5)

#include "BenchTools.h"

#include "catalogue/service/CommunicationLayer.h"
#include "catalogue/service/testing/ScriptedConnection.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::int64_t kAssets = 20000;
const std::string kCatalogue = "/bench/Catalogue";

struct StoredAsset {
    std::int64_t folderId;
    std::string name;
    double size;
    std::int32_t width;
    std::int32_t height;
};
std::vector<StoredAsset> g_assets;
std::string g_sqlitePath;

// What a business look-up does.
enum class Work { Memory, SQLite };
std::atomic<Work> g_work{Work::Memory};

void Fill(CDBAssetRec* record, std::int64_t folderId, const char* name, double size, int width, int height)
{
    record->folderId = folderId;
    record->name = name;
    record->size = size;
    record->width = width;
    record->height = height;
    record->lookupStatus = ASSET_FOUND;
}

// One SQLite connection per thread, with its look-up statement.
struct ThreadSQLite {
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;

    ThreadSQLite()
    {
        if (sqlite3_open_v2(g_sqlitePath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
            std::abort();
        sqlite3_busy_timeout(db, 10000);
        sqlite3_exec(db, "PRAGMA journal_mode = WAL;", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db, "SELECT FOLDER_ID, NAME, SIZE, WIDTH, HEIGHT FROM Asset WHERE ASSET_ID = ?", -1, &select,
                           nullptr);
    }
    ~ThreadSQLite()
    {
        sqlite3_finalize(select);
        sqlite3_close(db);
    }

    bool Lookup(std::int64_t id, CDBAssetRec* record)
    {
        sqlite3_bind_int64(select, 1, id);
        const bool found = sqlite3_step(select) == SQLITE_ROW;
        if (found)
            Fill(record, sqlite3_column_int64(select, 0), reinterpret_cast<const char*>(sqlite3_column_text(select, 1)),
                 sqlite3_column_double(select, 2), sqlite3_column_int(select, 3), sqlite3_column_int(select, 4));
        sqlite3_reset(select);
        return found;
    }
};

ThreadSQLite& ThisThreadsSQLite()
{
    thread_local ThreadSQLite connection;
    return connection;
}

// When the current facade call started, and the waits measured from it.
thread_local double t_callStart = 0;
thread_local std::vector<double>* t_waits = nullptr;

int BusinessLookup(AssetRecPointers* records, std::uint32_t, Int64IdList*)
{
    if (t_waits)
        t_waits->push_back(benchtools::Now() - t_callStart);
    for (CDBAssetRec* record : *records) {
        const std::int64_t id = record->assetId;
        if (id < 1 || id > kAssets) {
            record->lookupStatus = ASSET_NOT_IN_CATALOGUE;
            continue;
        }
        if (g_work.load(std::memory_order_relaxed) == Work::SQLite) {
            ThisThreadsSQLite().Lookup(id, record);
        } else {
            const StoredAsset& a = g_assets[static_cast<std::size_t>(id - 1)];
            Fill(record, a.folderId, a.name.c_str(), a.size, a.width, a.height);
        }
    }
    return 1013;
}

void MakeCatalogue(const std::string& folder)
{
    for (std::int64_t id = 1; id <= kAssets; ++id)
        g_assets.push_back({id % 97 + 1, "IMG_" + std::to_string(100000 + id) + ".JPG", 2.5e6 + double(id),
                            int(4000 + id % 7), int(3000 + id % 5)});
    g_sqlitePath = folder + "/assets.sqlite";
    sqlite3* db = nullptr;
    sqlite3_open(g_sqlitePath.c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                 "CREATE TABLE Asset (ASSET_ID INTEGER PRIMARY KEY, FOLDER_ID INTEGER, NAME TEXT, SIZE REAL,"
                 " WIDTH INTEGER, HEIGHT INTEGER); BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Asset VALUES (?, ?, ?, ?, ?, ?)", -1, &insert, nullptr);
    for (std::int64_t id = 1; id <= kAssets; ++id) {
        const StoredAsset& a = g_assets[static_cast<std::size_t>(id - 1)];
        sqlite3_bind_int64(insert, 1, id);
        sqlite3_bind_int64(insert, 2, a.folderId);
        sqlite3_bind_text(insert, 3, a.name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 4, a.size);
        sqlite3_bind_int(insert, 5, a.width);
        sqlite3_bind_int(insert, 6, a.height);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

enum class Side { Direct, Facade, SQLite };

struct Run {
    double seconds = 0;
    std::vector<double> waits;        // seconds, facade only
    std::vector<long> perThread;      // look-ups done by each thread
    long refused = 0;
};

// The ids every side looks up, in the same scattered order.
std::int64_t IdOf(long i)
{
    return (i * 7919) % kAssets + 1;
}

Run Measure(Side side, int threads, long lookups, CDBCommunicationLayer& layer, scripted::Script& script)
{
    Run run;
    run.perThread.assign(static_cast<std::size_t>(threads), 0);
    std::vector<std::vector<double>> waits(static_cast<std::size_t>(threads));
    std::atomic<long> next{0};
    std::atomic<long> refused{0};
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            const std::size_t me = static_cast<std::size_t>(t);
            waits[me].reserve(static_cast<std::size_t>(lookups / threads + 16));
            // Each side's own set-up is done before the clock starts.
            scripted::Connection own(&script);
            if (side == Side::Direct)
                own.Connect((kCatalogue + "/").c_str(), 0);
            if (g_work.load() == Work::SQLite || side == Side::SQLite)
                ThisThreadsSQLite();
            CLocalDatabase db(kCatalogue, &layer.GetProtocols());
            CDBAssetRec record;
            AssetRecPointers records{&record};
            Int64IdList fields;
            ++ready;
            while (!go.load())
                std::this_thread::yield();
            for (long i = next++; i < lookups; i = next++) {
                record.assetId = IdOf(i);
                if (side == Side::Direct) {
                    own.GetAssetInterface()->GetAssetInfo(&records, 0x87FFFFFF, &fields);
                } else if (side == Side::SQLite) {
                    ThisThreadsSQLite().Lookup(record.assetId, &record);
                } else {
                    t_waits = &waits[me];
                    for (;;) {
                        t_callStart = benchtools::Now();
                        const int status = layer.GetAssetInfoForRecords(&db, &records, 0x87FFFFFF, &fields);
                        if (status == 513)
                            break;
                        if (status != 618) {
                            std::fprintf(stderr, "look-up failed: %d\n", status);
                            std::exit(1);
                        }
                        ++refused;
                        std::this_thread::yield();
                    }
                    t_waits = nullptr;
                }
                ++run.perThread[me];
            }
        });
    }
    while (ready.load() < threads)
        std::this_thread::yield();
    const double start = benchtools::Now();
    go = true;
    for (std::thread& worker : workers)
        worker.join();
    run.seconds = benchtools::Now() - start;
    for (const std::vector<double>& w : waits)
        run.waits.insert(run.waits.end(), w.begin(), w.end());
    run.refused = refused.load();
    return run;
}

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * double(values.size())))];
}

// The fewest look-ups of a thread over the most, and Jain's index (1 when all did as much).
std::pair<double, double> Fairness(const std::vector<long>& perThread)
{
    const auto [least, most] = std::minmax_element(perThread.begin(), perThread.end());
    double sum = 0, squares = 0;
    for (long n : perThread) {
        sum += double(n);
        squares += double(n) * double(n);
    }
    const double jain = squares > 0 ? sum * sum / (double(perThread.size()) * squares) : 1;
    return {*most > 0 ? double(*least) / double(*most) : 1, jain};
}

struct Summary {
    std::vector<double> rates, p99, minOverMax, jain, refused;
};

} // namespace

int main(int argc, char** argv)
{
    const long lookups = argc > 1 ? std::atol(argv[1]) : 100000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    benchtools::PrintMachine();
    const std::string folder = std::filesystem::temp_directory_path() / ("catalogue_service_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    MakeCatalogue(folder);

    ChangeNoticeQueue queue;
    scripted::Script script(&queue);
    script.quiet = true;
    script.hooks.GetAssetInfoForRecords = BusinessLookup;
    CConnectionManager manager;
    manager.SetConnectionFactory(script.Factory());
    CDBCommunicationLayer layer(manager, queue, false);
    layer.Start(nullptr);

    std::printf("%ld asset look-ups by id (of %lld assets), %d rounds, medians; pool of %u connections\n\n", lookups,
                static_cast<long long>(kAssets), rounds, manager.GetPoolMaximum());
    struct Config {
        const char* name;
        Side side;
        Work work;
    };
    const Config configs[] = {
        {"direct calls, look-up in memory", Side::Direct, Work::Memory},
        {"facade, look-up in memory", Side::Facade, Work::Memory},
        {"direct calls, look-up in SQLite", Side::Direct, Work::SQLite},
        {"facade, look-up in SQLite", Side::Facade, Work::SQLite},
        {"SQLite alone (WAL, a connection per thread)", Side::SQLite, Work::SQLite},
    };
    for (int threads : {1, 8, 32}) {
        std::vector<Summary> summaries(std::size(configs));
        for (int round = 0; round < rounds; ++round) {
            for (std::size_t c = 0; c < std::size(configs); ++c) {
                g_work = configs[c].work;
                const Run run = Measure(configs[c].side, threads, lookups, layer, script);
                const auto [minOverMax, jain] = Fairness(run.perThread);
                summaries[c].rates.push_back(double(lookups) / run.seconds);
                summaries[c].p99.push_back(Percentile(run.waits, 0.99) * 1e6);
                summaries[c].minOverMax.push_back(minOverMax);
                summaries[c].jain.push_back(jain);
                summaries[c].refused.push_back(double(run.refused));
            }
        }
        std::printf("%d thread%s\n", threads, threads == 1 ? "" : "s");
        std::printf("  %-46s %12s %10s %9s %7s %8s\n", "side", "look-ups/s", "p99 wait", "min/max", "Jain", "refused");
        for (std::size_t c = 0; c < std::size(configs); ++c) {
            const Summary& s = summaries[c];
            if (configs[c].side == Side::Facade)
                std::printf("  %-46s %12.0f %8.1fus %9.3f %7.4f %8.0f\n", configs[c].name, benchtools::Median(s.rates),
                            benchtools::Median(s.p99), benchtools::Median(s.minOverMax), benchtools::Median(s.jain),
                            benchtools::Median(s.refused));
            else
                std::printf("  %-46s %12.0f %10s %9.3f %7.4f %8s\n", configs[c].name, benchtools::Median(s.rates), "-",
                            benchtools::Median(s.minOverMax), benchtools::Median(s.jain), "-");
        }
        const auto overhead = [&](std::size_t facade, std::size_t direct) {
            const double f = benchtools::Median(summaries[facade].rates);
            const double d = benchtools::Median(summaries[direct].rates);
            return std::pair<double, double>{(d / f - 1) * 100, (1 / f - 1 / d) * 1e9 * threads};
        };
        const auto [memoryPercent, memoryNs] = overhead(1, 0);
        const auto [sqlitePercent, sqliteNs] = overhead(3, 2);
        std::printf("  facade overhead: %.0f%% over direct calls in memory (%.0f ns per look-up and thread), "
                    "%.1f%% over direct calls reading SQLite%s\n\n",
                    memoryPercent, memoryNs, sqlitePercent,
                    threads == 8 ? (sqlitePercent < 10 ? " (goal: under 10%: met)" : " (goal: under 10%: missed)") : "");
    }
    layer.Shutdown();
    std::filesystem::remove_all(folder);
    return 0;
}
