// The browser's catalogue traffic through the business layer on a real catalogue: assets added
// through the folder, asset and thumbnail interfaces in batches of 500 with a 4 KB thumbnail
// each, in folders four levels deep on two roots; then every asset found by folder and name, the
// browse rows of each folder's assets, and thumbnail batches of 100 random assets. Beside SQLite
// doing the same rows and look-ups with indexes on (folder, name) and asset id, in transactions
// of 500, in the same run. Then the catalogue grows 300 nested categories with 150,000 links and
// two keywords per asset, and every kind of search runs on both (CatalogueSearchBench.h).
//
//   catalogue_bench [assets] [folders]      (100,000 and 1,000 by default)

#include "BenchCatalogue.h"
#include "BenchSqlite.h"
#include "CatalogueSearchBench.h"
#include "catalogue/operations/AssetInterface.h"
#include "catalogue/operations/DBCatalog.h"
#include "catalogue/operations/DBConnection.h"
#include "catalogue/operations/FileTypeInterface.h"
#include "catalogue/operations/FolderInterface.h"
#include "catalogue/operations/ThumbnailInterface.h"
#include "platform/base/LargeBlock.h"

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace benchcatalogue;
constexpr int kThumbCalls = 1000;
constexpr int kThumbsPerCall = 100;

struct Times {
    double add = 0, find = 0, rows = 0, thumbs = 0;
    searchbench::Side search;
};

// Asset i lives in folder i % folders.
struct Layout {
    long assets;
    int folders;
    std::vector<std::vector<long>> assetsOfFolder;
    std::vector<long> randomPicks;
};

bool RunCatalogue(const std::string& folder, const Layout& layout, Times& t)
{
    CDBConnection maker;
    if (maker.CreateCatalog(folder.c_str(), 0, 1) != DB_STATUS_SUCCESS)
        return false;
    CDBConnection connection;
    if (connection.Connect(folder.c_str(), DB_MODE_SHARED) != DB_STATUS_SUCCESS)
        return false;
    CDBFolderInterface& folders = *connection.GetFolderInterface();
    CDBAssetInterface& assets = *connection.GetAssetInterface();
    CDBThumbnailInterface& thumbs = *connection.GetThumbnailInterface();

    Clock::time_point start = Clock::now();
    std::int64_t roots[2] = {};
    for (int r = 0; r < 2; ++r) {
        CDBFolderRootRec root;
        root.name = "/media/disk" + std::to_string(r);
        root.systemPath = root.name;
        root.rootType = "Local";
        std::int64_t top = 0;
        if (folders.AddFolderRoot(&root, &top) != DB_STATUS_SUCCESS)
            return false;
        roots[r] = root.folderRootId;
    }
    std::int64_t fileTypes[2] = {};
    for (int f = 0; f < 2; ++f) {
        CDBFileTypeRec type;
        type.name = searchbench::kFileTypeNames[f];
        if (connection.GetFileTypeInterface()->AddFileType(&type) != DB_STATUS_SUCCESS)
            return false;
        fileTypes[f] = type.fileTypeId;
    }
    InterfaceFiller filler(connection, layout.assets, layout.folders);
    std::vector<std::int64_t> assetIds(layout.assets);
    for (long i = 0; i < layout.assets; ++i) {
        const int k = static_cast<int>(i % layout.folders);
        CDBAssetRec record;
        if (!filler.BeginAsset(i) || !filler.FolderOf(k, roots[k % 2], record.folderId))
            return false;
        record.fileTypeId = fileTypes[searchbench::FileTypeOf(i)];
        record.name = NameOf(i);
        record.created = DBFileTime(searchbench::CreatedOf(i));
        record.notes = searchbench::NotesOf(i);
        record.width = 4000;
        record.height = 3000;
        record.size = 2000000 + i;
        if (!filler.Add(i, record))
            return false;
        assetIds[i] = record.assetId;
    }
    t.add = Seconds(start);
    const std::vector<std::int64_t>& folderIds = filler.FolderIds();

    CDBAssetTable& table = connection.GetCore().GetCatalog()->Asset();
    start = Clock::now();
    for (long i = 0; i < layout.assets; ++i) {
        std::int64_t id = 0;
        if (table.FindAssetByName(folderIds[i % layout.folders], NameOf(i).c_str(), id) != DB_STATUS_SUCCESS ||
            id != assetIds[i])
            return false;
    }
    t.find = Seconds(start);

    start = Clock::now();
    for (int k = 0; k < layout.folders; ++k) {
        std::vector<std::int64_t> ids;
        for (long i : layout.assetsOfFolder[k])
            ids.push_back(assetIds[i]);
        AssetBasicInfoList rows;
        if (assets.GetAssetBasicInfo(ids.data(), static_cast<std::int32_t>(ids.size()), nullptr, 0, &rows) !=
            DB_STATUS_SUCCESS)
            return false;
    }
    t.rows = Seconds(start);

    start = Clock::now();
    std::vector<CDBThumbRec> batch(kThumbsPerCall);
    for (int call = 0; call < kThumbCalls; ++call) {
        for (int j = 0; j < kThumbsPerCall; ++j)
            batch[j].assetId = assetIds[layout.randomPicks[call * kThumbsPerCall + j]];
        if (thumbs.GetThumbnailBatch(kSmallThumbs, batch.data(), kThumbsPerCall) != DB_STATUS_SUCCESS ||
            batch[0].GetLength() != kThumbBytes)
            return false;
    }
    t.thumbs = Seconds(start);

    searchbench::OurCatalogue searched;
    searched.connection = &connection;
    searched.assetIds = &assetIds;
    searched.fileTypeIds[0] = fileTypes[0];
    searched.fileTypeIds[1] = fileTypes[1];
    int created = 0;
    if (folders.GetFolderID(roots[0], "/d0", 0, 0, &created, &searched.treeFolderId) != DB_STATUS_SUCCESS)
        return false;
    return searchbench::RunOurSearches(searched, t.search);
}

bool RunSqlite(const std::string& path, const Layout& layout, Times& t)
{
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        return false;
    const std::string image(kThumbBytes, 'x');
    Clock::time_point start = Clock::now();
    bool ok = Exec(db, "CREATE TABLE folder(id INTEGER PRIMARY KEY, root INTEGER, parent INTEGER, name TEXT);"
                       "CREATE INDEX folder_name ON folder(parent, name);"
                       "CREATE TABLE asset(id INTEGER PRIMARY KEY, folder INTEGER, name TEXT, type INTEGER,"
                       " width INTEGER, height INTEGER, size REAL, rating INTEGER, caption TEXT, modified INTEGER,"
                       " created INTEGER, notes TEXT);"
                       "CREATE INDEX asset_name ON asset(folder, name);"
                       "CREATE TABLE thumb(id INTEGER PRIMARY KEY, asset INTEGER, data BLOB);"
                       "CREATE INDEX thumb_asset ON thumb(asset);");
    sqlite3_stmt *addFolder = nullptr, *addAsset = nullptr, *addThumb = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO folder(root, parent, name) VALUES(?, 0, ?)", -1, &addFolder,
                                  nullptr) == SQLITE_OK;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO asset(folder, name, type, width, height, size, created, notes)"
                                      " VALUES(?,?,?,4000,3000,?,?,?)",
                                  -1, &addAsset, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO thumb(asset, data) VALUES(?, ?)", -1, &addThumb, nullptr) == SQLITE_OK;
    std::vector<std::int64_t> folderIds(layout.folders);
    for (long i = 0; ok && i < layout.assets; ++i) {
        if (i % kBatch == 0)
            ok = Exec(db, "BEGIN");
        const int k = static_cast<int>(i % layout.folders);
        if (folderIds[k] == 0) {
            sqlite3_bind_int(addFolder, 1, k % 2);
            sqlite3_bind_text(addFolder, 2, FolderPath(k).c_str(), -1, SQLITE_TRANSIENT);
            ok = ok && sqlite3_step(addFolder) == SQLITE_DONE;
            sqlite3_reset(addFolder);
            folderIds[k] = sqlite3_last_insert_rowid(db);
        }
        sqlite3_bind_int64(addAsset, 1, folderIds[k]);
        sqlite3_bind_text(addAsset, 2, NameOf(i).c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(addAsset, 3, searchbench::FileTypeOf(i));
        sqlite3_bind_double(addAsset, 4, 2000000.0 + i);
        sqlite3_bind_int64(addAsset, 5, static_cast<sqlite3_int64>(FileTimeToU64(searchbench::CreatedOf(i))));
        sqlite3_bind_text(addAsset, 6, searchbench::NotesOf(i).c_str(), -1, SQLITE_TRANSIENT);
        ok = ok && sqlite3_step(addAsset) == SQLITE_DONE;
        sqlite3_reset(addAsset);
        sqlite3_bind_int64(addThumb, 1, sqlite3_last_insert_rowid(db));
        sqlite3_bind_blob(addThumb, 2, image.data(), kThumbBytes, SQLITE_STATIC);
        ok = ok && sqlite3_step(addThumb) == SQLITE_DONE;
        sqlite3_reset(addThumb);
        if ((i + 1) % kBatch == 0 || i + 1 == layout.assets)
            ok = ok && Exec(db, "COMMIT");
    }
    t.add = Seconds(start);

    sqlite3_stmt *find = nullptr, *row = nullptr, *thumb = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "SELECT id FROM asset WHERE folder = ? AND name = ?", -1, &find, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_prepare_v2(db, "SELECT * FROM asset WHERE id = ?", -1, &row, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_prepare_v2(db, "SELECT data FROM thumb WHERE asset = ?", -1, &thumb, nullptr) == SQLITE_OK;
    start = Clock::now();
    for (long i = 0; ok && i < layout.assets; ++i) {
        sqlite3_bind_int64(find, 1, folderIds[i % layout.folders]);
        sqlite3_bind_text(find, 2, NameOf(i).c_str(), -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(find) == SQLITE_ROW && sqlite3_column_int64(find, 0) == i + 1;
        sqlite3_reset(find);
    }
    t.find = Seconds(start);
    start = Clock::now();
    for (int k = 0; ok && k < layout.folders; ++k) {
        for (long i : layout.assetsOfFolder[k]) {
            sqlite3_bind_int64(row, 1, i + 1);
            ok = ok && sqlite3_step(row) == SQLITE_ROW;
            std::string name = reinterpret_cast<const char*>(sqlite3_column_text(row, 2));
            sqlite3_reset(row);
        }
    }
    t.rows = Seconds(start);
    start = Clock::now();
    for (int call = 0; ok && call < kThumbCalls; ++call) {
        for (int j = 0; j < kThumbsPerCall; ++j) {
            sqlite3_bind_int64(thumb, 1, layout.randomPicks[call * kThumbsPerCall + j] + 1);
            ok = ok && sqlite3_step(thumb) == SQLITE_ROW && sqlite3_column_bytes(thumb, 0) == kThumbBytes;
            std::string data(static_cast<const char*>(sqlite3_column_blob(thumb, 0)), kThumbBytes);
            sqlite3_reset(thumb);
        }
    }
    t.thumbs = Seconds(start);
    for (sqlite3_stmt* s : {addFolder, addAsset, addThumb, find, row, thumb})
        sqlite3_finalize(s);
    ok = ok && searchbench::RunSqliteSearches(db, layout.assets, t.search);
    sqlite3_close(db);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    // As the program does at its start: the searches are timed with the heap the program has.
    KeepHeapTop();
    Layout layout;
    layout.assets = argc > 1 ? std::atol(argv[1]) : 100000;
    layout.folders = argc > 2 ? std::atoi(argv[2]) : 1000;
    if (layout.assets < 1 || layout.folders < 1 || layout.folders > 1250) {
        std::fprintf(stderr, "usage: catalogue_bench [assets] [folders up to 1250]\n");
        return 2;
    }
    layout.assetsOfFolder.resize(layout.folders);
    for (long i = 0; i < layout.assets; ++i)
        layout.assetsOfFolder[i % layout.folders].push_back(i);
    std::mt19937 random(43);
    std::uniform_int_distribution<long> pick(0, layout.assets - 1);
    for (int i = 0; i < kThumbCalls * kThumbsPerCall; ++i)
        layout.randomPicks.push_back(pick(random));

    double load[3] = {};
    getloadavg(load, 3);
    std::printf("processors %ld, load %.2f; %ld assets in %d folders\n", sysconf(_SC_NPROCESSORS_ONLN), load[0],
                layout.assets, layout.folders);
    const std::filesystem::path base = std::filesystem::temp_directory_path() / ("catalogue_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(base / "catalogue");
    Times ours, sqlite;
    const bool ranOurs = RunCatalogue((base / "catalogue").string() + "/", layout, ours);
    const bool ranSqlite = RunSqlite((base / "bench.sqlite").string(), layout, sqlite);
    std::filesystem::remove_all(base);
    if (!ranOurs || !ranSqlite) {
        std::fprintf(stderr, "%s failed\n", ranOurs ? "SQLite" : "the catalogue");
        return 1;
    }
    std::printf("%-36s %10s %10s %8s\n", "step", "catalogue", "SQLite", "ratio");
    auto line = [](const char* step, double a, double b) {
        std::printf("%-36s %9.3fs %9.3fs %8.2f%s\n", step, a, b, b > 0 ? a / b : 0.0, b > 0 && a / b > 3 ? "  (goal 3)" : "");
    };
    line("add (batches of 500, 4 KB thumbnail)", ours.add, sqlite.add);
    line("find every asset by folder and name", ours.find, sqlite.find);
    line("browse rows of each folder", ours.rows, sqlite.rows);
    line("1,000 thumbnail batches of 100", ours.thumbs, sqlite.thumbs);
    searchbench::PrintSearches(ours.search, sqlite.search);
    return 0;
}
