// The catalogue's optimisation on a real catalogue: assets added through the folder, asset and
// thumbnail interfaces in batches of 500 with a 4 KB thumbnail each, in folders four levels deep,
// one asset in ten deleted again; then OptimizeDB packs the tables, compresses the memos, packs
// the thumbnail tables (flags 0x6) and reindexes every table (flag 0x1) on an exclusive
// connection. Beside SQLite with the same rows, indexes and deletions doing VACUUM and REINDEX,
// in the same run.
//
//   maintenance_bench [assets] [folders]      (100,000 and 1,000 by default)

#include "BenchCatalogue.h"
#include "BenchSqlite.h"
#include "catalogue/operations/AssetInterface.h"
#include "catalogue/operations/DBCatalog.h"
#include "catalogue/operations/DBConnection.h"
#include "catalogue/operations/FolderInterface.h"
#include "catalogue/operations/MaintenanceInterface.h"
#include "catalogue/operations/ThumbnailInterface.h"

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace benchcatalogue;
constexpr int kDeleteEvery = 10;
constexpr std::int64_t kUnknownType = 2;

struct Times {
    double pack = 0, reindex = 0;
};

bool FillCatalogue(const std::string& folder, long count, int folderCount)
{
    CDBConnection maker;
    if (maker.CreateCatalog(folder.c_str(), 0, 1) != DB_STATUS_SUCCESS)
        return false;
    CDBConnection connection;
    if (connection.Connect(folder.c_str(), DB_MODE_SHARED) != DB_STATUS_SUCCESS)
        return false;
    CDBFolderRootRec root;
    root.name = root.systemPath = "/media/disk";
    root.rootType = "Local";
    std::int64_t top = 0;
    if (connection.GetFolderInterface()->AddFolderRoot(&root, &top) != DB_STATUS_SUCCESS)
        return false;
    InterfaceFiller filler(connection, count, folderCount);
    std::vector<std::int64_t> doomed;
    for (long i = 0; i < count; ++i) {
        CDBAssetRec record;
        if (!filler.BeginAsset(i) || !filler.FolderOf(static_cast<int>(i % folderCount), root.folderRootId,
                                                      record.folderId))
            return false;
        record.fileTypeId = kUnknownType;
        record.name = NameOf(i);
        record.width = 4000;
        record.height = 3000;
        record.size = 2000000 + i;
        if (!filler.Add(i, record))
            return false;
        if (i % kDeleteEvery == 0)
            doomed.push_back(record.assetId);
    }
    CDBAssetInterface& assets = *connection.GetAssetInterface();
    for (std::int64_t id : doomed)
        if (assets.DeleteAsset(id) != DB_STATUS_SUCCESS)
            return false;
    return true;
}

bool RunCatalogue(const std::string& folder, Times& t)
{
    CDBConnection connection;
    if (connection.Connect(folder.c_str(), DB_MODE_EXCLUSIVE) != DB_STATUS_SUCCESS)
        return false;
    CDBMaintenanceInterface& maintenance = *connection.GetMaintenanceInterface();
    Clock::time_point start = Clock::now();
    if (maintenance.OptimizeDB(0x6, nullptr) != DB_STATUS_SUCCESS)
        return false;
    t.pack = Seconds(start);
    start = Clock::now();
    if (maintenance.OptimizeDB(0x1, nullptr) != DB_STATUS_SUCCESS)
        return false;
    t.reindex = Seconds(start);
    return true;
}

bool RunSqlite(const std::string& path, long count, int folderCount, Times& t)
{
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        return false;
    const std::string image(kThumbBytes, 'x');
    bool ok = Exec(db, "CREATE TABLE folder(id INTEGER PRIMARY KEY, parent INTEGER, name TEXT);"
                       "CREATE INDEX folder_name ON folder(parent, name);"
                       "CREATE TABLE asset(id INTEGER PRIMARY KEY, folder INTEGER, name TEXT, type INTEGER,"
                       " width INTEGER, height INTEGER, size REAL, caption TEXT);"
                       "CREATE INDEX asset_name ON asset(folder, name);"
                       "CREATE INDEX asset_type ON asset(type);"
                       "CREATE TABLE thumb(id INTEGER PRIMARY KEY, asset INTEGER, data BLOB);"
                       "CREATE INDEX thumb_asset ON thumb(asset);");
    sqlite3_stmt *addFolder = nullptr, *addAsset = nullptr, *addThumb = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO folder(parent, name) VALUES(0, ?)", -1, &addFolder, nullptr) ==
                   SQLITE_OK;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO asset(folder, name, type, width, height, size) VALUES(?,?,2,4000,3000,?)",
                                  -1, &addAsset, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO thumb(asset, data) VALUES(?, ?)", -1, &addThumb, nullptr) == SQLITE_OK;
    std::vector<std::int64_t> folderIds(folderCount);
    for (long i = 0; ok && i < count; ++i) {
        if (i % kBatch == 0)
            ok = Exec(db, "BEGIN");
        const int k = static_cast<int>(i % folderCount);
        if (folderIds[k] == 0) {
            sqlite3_bind_text(addFolder, 1, FolderPath(k).c_str(), -1, SQLITE_TRANSIENT);
            ok = ok && sqlite3_step(addFolder) == SQLITE_DONE;
            sqlite3_reset(addFolder);
            folderIds[k] = sqlite3_last_insert_rowid(db);
        }
        sqlite3_bind_int64(addAsset, 1, folderIds[k]);
        sqlite3_bind_text(addAsset, 2, NameOf(i).c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(addAsset, 3, 2000000.0 + i);
        ok = ok && sqlite3_step(addAsset) == SQLITE_DONE;
        sqlite3_reset(addAsset);
        sqlite3_bind_int64(addThumb, 1, sqlite3_last_insert_rowid(db));
        sqlite3_bind_blob(addThumb, 2, image.data(), kThumbBytes, SQLITE_STATIC);
        ok = ok && sqlite3_step(addThumb) == SQLITE_DONE;
        sqlite3_reset(addThumb);
        if ((i + 1) % kBatch == 0 || i + 1 == count)
            ok = ok && Exec(db, "COMMIT");
    }
    const std::string every = std::to_string(kDeleteEvery);
    ok = ok && Exec(db, ("DELETE FROM thumb WHERE asset IN (SELECT id FROM asset WHERE (id - 1) % " + every +
                         " = 0); DELETE FROM asset WHERE (id - 1) % " + every + " = 0;")
                            .c_str());
    for (sqlite3_stmt* s : {addFolder, addAsset, addThumb})
        sqlite3_finalize(s);
    Clock::time_point start = Clock::now();
    ok = ok && Exec(db, "VACUUM");
    t.pack = Seconds(start);
    start = Clock::now();
    ok = ok && Exec(db, "REINDEX");
    t.reindex = Seconds(start);
    sqlite3_close(db);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    const long count = argc > 1 ? std::atol(argv[1]) : 100000;
    const int folderCount = argc > 2 ? std::atoi(argv[2]) : 1000;
    if (count < 1 || folderCount < 1 || folderCount > 1250) {
        std::fprintf(stderr, "usage: maintenance_bench [assets] [folders up to 1250]\n");
        return 2;
    }
    double load[3] = {};
    getloadavg(load, 3);
    std::printf("processors %ld, load %.2f; %ld assets in %d folders, one in %d deleted\n",
                sysconf(_SC_NPROCESSORS_ONLN), load[0], count, folderCount, kDeleteEvery);
    const std::filesystem::path base =
        std::filesystem::temp_directory_path() / ("maintenance_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(base / "catalogue");
    const std::string folder = (base / "catalogue").string() + "/";
    Times ours, sqlite;
    const bool filled = FillCatalogue(folder, count, folderCount);
    const bool ranOurs = filled && RunCatalogue(folder, ours);
    const bool ranSqlite = RunSqlite((base / "bench.sqlite").string(), count, folderCount, sqlite);
    std::filesystem::remove_all(base);
    if (!ranOurs || !ranSqlite) {
        std::fprintf(stderr, "%s failed\n", ranOurs ? "SQLite" : "the catalogue");
        return 1;
    }
    std::printf("%-44s %10s %10s %8s\n", "step", "catalogue", "SQLite", "ratio");
    auto line = [](const char* step, double a, double b) {
        std::printf("%-44s %9.3fs %9.3fs %8.2f\n", step, a, b, b > 0 ? a / b : 0.0);
    };
    line("pack, memo pack, thumbnail pack / VACUUM", ours.pack, sqlite.pack);
    line("reindex every table / REINDEX", ours.reindex, sqlite.reindex);
    line("whole optimisation", ours.pack + ours.reindex, sqlite.pack + sqlite.reindex);
    return 0;
}
