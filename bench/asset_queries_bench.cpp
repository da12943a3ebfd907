// The scanner's check of a folder's files against the catalogue (CheckAssetList of 20,000 files)
// and the calendar's count of assets per day (CountAssetsByPeriod over the whole catalogue), on a
// catalogue of 200,000 assets; beside SQLite answering the same look-ups by (folder, name) and a
// GROUP BY over the same rows with the same indexes. Rounds take turns; medians are printed.

#include "BenchConnection.h"
#include "BenchSqlite.h"
#include "BenchTools.h"
#include "catalogue/tables/AssetTable.h"
#include "catalogue/tables/testing/AssetCatalogueDouble.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kFolders = 200;
// Ten minutes in FILETIME ticks: 200,000 assets span nearly four years.
constexpr ULONGLONG kStep = 10ULL * 60 * 10000000;
constexpr ULONGLONG kDay = 24ULL * 3600 * 10000000;

std::string NameOf(long i)
{
    char text[32];
    std::snprintf(text, sizeof text, "IMG_%06ld.JPG", i);
    return text;
}

ULONGLONG ModifiedOf(long i)
{
    FILETIME start{};
    SYSTEMTIME st{};
    st.wYear = 2020;
    st.wMonth = 1;
    st.wDay = 1;
    SystemTimeToFileTime(&st, &start);
    return DBFileTime(start).value + static_cast<ULONGLONG>(i) * kStep;
}

// Every tenth file changed since its last scan.
ULONGLONG ScannedOf(long i)
{
    return i % 10 ? ModifiedOf(i) : ModifiedOf(i) - 1;
}

struct Results {
    double check = 0, count = 0;
    long current = 0, buckets = 0;
};

struct Catalogue {
    explicit Catalogue(const std::string& folder) : connection(folder)
    {
        connection.tables[DBTableKind::Folder] = &folders;
        connection.tables[DBTableKind::FileType] = &fileTypes;
    }
    bool Make(long assets)
    {
        if (neighbours.MakeTables([&](DBTableKind kind, CDBTableBase* table) { connection.tables[kind] = table; }) !=
            DB_STATUS_SUCCESS)
            return false;
        for (CDBTableBase* table : std::initializer_list<CDBTableBase*>{&folders, &fileTypes, &asset}) {
            if (table->Create() != DB_STATUS_SUCCESS || table->Open(0) != DB_STATUS_SUCCESS)
                return false;
        }
        for (int i = 0; i < kFolders; ++i)
            folders.Append();
        fileTypes.Append();
        fileTypes.Append();
        std::vector<CDBTableBase*> family = {&asset, &folders, &fileTypes};
        for (const auto& [id, side] : asset.GetSideTables())
            family.push_back(side.get());
        connection.batchFlags = 7;
        for (CDBTableBase* table : family)
            table->StartOptimization(1);
        bool ok = true;
        for (long i = 0; ok && i < assets; ++i) {
            CDBAssetRec r;
            r.name = NameOf(i);
            r.folderId = 1 + i % kFolders;
            r.fileTypeId = 2;
            r.modified = DBFileTime(ModifiedOf(i));
            r.lastScanComplete = DBFileTime(ScannedOf(i));
            r.modifiedMask = ASSET_FIELD_NAME | ASSET_FIELD_FOLDER_ID | ASSET_FIELD_FILE_TYPE_ID |
                             ASSET_FIELD_MODIFIED | ASSET_FIELD_LAST_SCAN_COMPLETE;
            ok = asset.AddRecord(r) == DB_STATUS_SUCCESS;
        }
        for (CDBTableBase* table : family)
            table->EndOptimization();
        code4unlock(connection.GetCodeBase());
        connection.batchFlags = 0;
        return ok;
    }

    BenchConnection connection;
    tabletest::AssetCatalogueDouble neighbours{&connection};
    tabletest::IdTable folders{&connection, "Folder", "FOLDER_ID"};
    tabletest::IdTable fileTypes{&connection, "FileType", "FILE_TP_ID"};
    CDBAssetTable asset{&connection, &neighbours};
};

// The files of the check: the first `files` assets as the scanner finds them on disc.
std::vector<CDBAssetRec> Files(long files)
{
    std::vector<CDBAssetRec> records(static_cast<std::size_t>(files));
    for (long i = 0; i < files; ++i) {
        records[static_cast<std::size_t>(i)].folderId = 1 + i % kFolders;
        records[static_cast<std::size_t>(i)].name = NameOf(i);
        records[static_cast<std::size_t>(i)].modified = DBFileTime(ModifiedOf(i));
    }
    return records;
}

bool RunAssetTable(Catalogue& c, long files, Results& r)
{
    std::vector<CDBAssetRec> records = Files(files);
    double start = benchtools::Now();
    if (c.asset.CheckAssetList(records.data(), static_cast<int>(files), 0, Int64IdList(), 0, 0, 0, 0) !=
        DB_STATUS_SUCCESS)
        return false;
    r.check = benchtools::Now() - start;
    r.current = 0;
    for (const CDBAssetRec& record : records)
        r.current += record.lookupStatus == ASSET_CHECK_CURRENT;

    start = benchtools::Now();
    CollectionClass<CDBDateCountRec> days;
    if (c.asset.CountAssetsByPeriod("FTMODIFIED", "ISHIDDEN", 1, {}, {}, 2, days, nullptr, 0) != DB_STATUS_SUCCESS)
        return false;
    r.count = benchtools::Now() - start;
    r.buckets = days.GetCount();
    return true;
}

sqlite3* MakeSqlite(const std::string& folder, long assets)
{
    sqlite3* db = nullptr;
    if (sqlite3_open((folder + "catalogue.db").c_str(), &db) != SQLITE_OK)
        return nullptr;
    bool ok = Exec(db, "CREATE TABLE Asset(ASSET_ID INTEGER PRIMARY KEY, NAME TEXT, FOLDER_ID INTEGER,"
                       " FILE_TP_ID INTEGER, FTMODIFIED INTEGER, LMTSCNCMPL INTEGER, ISHIDDEN INTEGER);"
                       "CREATE INDEX NAME_TAG ON Asset(FOLDER_ID, NAME);"
                       "CREATE INDEX FTMODIFIED ON Asset(FTMODIFIED);"
                       "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Asset(NAME, FOLDER_ID, FILE_TP_ID, FTMODIFIED, LMTSCNCMPL, ISHIDDEN)"
                           " VALUES(?, ?, 2, ?, ?, 0)", -1, &insert, nullptr);
    for (long i = 0; ok && i < assets; ++i) {
        const std::string name = NameOf(i);
        sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 2, 1 + i % kFolders);
        sqlite3_bind_int64(insert, 3, static_cast<sqlite3_int64>(ModifiedOf(i)));
        sqlite3_bind_int64(insert, 4, static_cast<sqlite3_int64>(ScannedOf(i)));
        ok = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    if (!(ok && Exec(db, "COMMIT"))) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

bool RunSqlite(sqlite3* db, long files, Results& r)
{
    std::vector<CDBAssetRec> records = Files(files);
    sqlite3_stmt* byName = nullptr;
    sqlite3_prepare_v2(db, "SELECT ASSET_ID, LMTSCNCMPL FROM Asset WHERE FOLDER_ID = ? AND NAME = ?", -1, &byName,
                       nullptr);
    double start = benchtools::Now();
    r.current = 0;
    for (CDBAssetRec& record : records) {
        sqlite3_bind_int64(byName, 1, record.folderId);
        sqlite3_bind_text(byName, 2, record.name.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(byName) == SQLITE_ROW) {
            record.assetId = sqlite3_column_int64(byName, 0);
            const auto scanned = static_cast<ULONGLONG>(sqlite3_column_int64(byName, 1));
            record.lookupStatus = scanned == record.modified.value ? ASSET_CHECK_CURRENT : ASSET_CHECK_CHANGED;
        } else {
            record.lookupStatus = ASSET_CHECK_NOT_CATALOGUED;
        }
        r.current += record.lookupStatus == ASSET_CHECK_CURRENT;
        sqlite3_reset(byName);
    }
    r.check = benchtools::Now() - start;
    sqlite3_finalize(byName);

    sqlite3_stmt* perDay = nullptr;
    const std::string sql = "SELECT MIN(FTMODIFIED), COUNT(*) FROM Asset WHERE FILE_TP_ID <> 1 AND FTMODIFIED <> 0"
                            " AND ISHIDDEN <> 1 GROUP BY FTMODIFIED / " +
                            std::to_string(kDay) + " ORDER BY 1";
    sqlite3_prepare_v2(db, sql.c_str(), -1, &perDay, nullptr);
    start = benchtools::Now();
    r.buckets = 0;
    while (sqlite3_step(perDay) == SQLITE_ROW)
        ++r.buckets;
    r.count = benchtools::Now() - start;
    sqlite3_finalize(perDay);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const long assets = argc > 1 ? std::atol(argv[1]) : 200000;
    const long files = argc > 2 ? std::atol(argv[2]) : 20000;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    const std::filesystem::path base =
        std::filesystem::temp_directory_path() / ("lumvex-asset-queries-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(base / "asset");
    std::filesystem::create_directories(base / "sqlite");
    benchtools::PrintMachine();

    Catalogue catalogue((base / "asset").string() + "/");
    double start = benchtools::Now();
    if (!catalogue.Make(assets)) {
        std::fprintf(stderr, "could not make the catalogue\n");
        return 1;
    }
    const double made = benchtools::Now() - start;
    sqlite3* db = MakeSqlite((base / "sqlite").string() + "/", assets);
    if (!db)
        return 1;

    std::vector<double> check[2], count[2];
    Results last[2];
    for (int round = 0; round < rounds; ++round) {
        for (int way = 0; way < 2; ++way) {
            Results r;
            if (!(way == 0 ? RunAssetTable(catalogue, files, r) : RunSqlite(db, files, r))) {
                std::fprintf(stderr, "round %d failed\n", round);
                return 1;
            }
            check[way].push_back(r.check);
            count[way].push_back(r.count);
            last[way] = r;
        }
    }
    sqlite3_close(db);
    std::filesystem::remove_all(base);

    std::printf("%ld assets in %d folders (made in %.1fs in a batch), medians of %d rounds\n", assets, kFolders, made,
                rounds);
    std::printf("%-44s %10s %10s %8s\n", "", "Asset", "SQLite", "ratio");
    const double a = benchtools::Median(check[0]), s = benchtools::Median(check[1]);
    std::printf("%-44s %9.3fs %9.3fs %8.2f\n", ("CheckAssetList of " + std::to_string(files) + " files").c_str(), a,
                s, a / s);
    const double ca = benchtools::Median(count[0]), cs = benchtools::Median(count[1]);
    std::printf("%-44s %9.3fs %9.3fs %8.2f\n", "CountAssetsByPeriod by day / GROUP BY", ca, cs, ca / cs);
    std::printf("current files %ld / %ld, day buckets %ld / %ld\n", last[0].current, last[1].current, last[0].buckets,
                last[1].buckets);
    return 0;
}
