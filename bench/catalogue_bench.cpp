// The browser's catalogue traffic through the business layer on a real catalogue: assets added
// through the folder, asset and thumbnail interfaces in batches of 500 with a 4 KB thumbnail
// each, in folders four levels deep on two roots; then every asset found by folder and name, the
// browse rows of each folder's assets, and thumbnail batches of 100 random assets. Beside SQLite
// doing the same rows and look-ups with indexes on (folder, name) and asset id, in transactions
// of 500. Then the catalogue grows 300 nested categories with 150,000 links and two keywords per
// asset, and every kind of search runs on both (CatalogueSearchBench.h).
//
// The two take turns step by step (the adds in turns of 5,000 assets, the look-ups and searches
// round by round, who goes first changing every turn), so that other work on the machine weighs
// on both alike. SQLite runs with the durability the catalogue gives: the catalogue's writes
// reach the kernel at a batch's end without a sync (a killed writer loses nothing written, a
// cut of power may), which is SQLite's synchronous=OFF; its rollback journal keeps a killed
// writer's transaction whole, as the engine's index and batch marks keep the catalogue sound.
//
//   catalogue_bench [assets] [folders]      (100,000 and 1,000 by default)

#include "BenchCatalogue.h"
#include "BenchSqlite.h"
#include "BenchTools.h"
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

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace benchcatalogue;
using searchbench::Took;
constexpr int kThumbCalls = 1000;
constexpr int kThumbsPerCall = 100;
// The adds take turns of this many assets.
constexpr long kAddTurn = 10 * kBatch;
constexpr int kRounds = 3;

// Asset i lives in folder i % folders.
struct Layout {
    long assets;
    int folders;
    std::vector<std::vector<long>> assetsOfFolder;
    std::vector<long> randomPicks;
};

// One store's steps; each answers false when it fails.
class Store {
public:
    virtual ~Store() = default;
    virtual bool Add(long first, long end) = 0;
    virtual bool Find() = 0;
    virtual bool Rows() = 0;
    virtual bool Thumbs() = 0;
};

class OurStore : public Store {
public:
    explicit OurStore(const Layout& layout) : layout_(layout), assetIds_(layout.assets) {}

    // A new catalogue in folder, connected in shared mode, with its two roots and file types.
    bool Open(const std::string& folder);
    bool Add(long first, long end) override;
    bool Find() override;
    bool Rows() override;
    bool Thumbs() override;
    // What the searches need of the catalogue.
    bool Searched(searchbench::OurCatalogue& out);

private:
    const Layout& layout_;
    CDBConnection connection_;
    std::unique_ptr<InterfaceFiller> filler_;
    std::vector<std::int64_t> assetIds_;
    std::int64_t roots_[2] = {};
    std::int64_t fileTypes_[2] = {};
};

bool OurStore::Open(const std::string& folder)
{
    CDBConnection maker;
    if (maker.CreateCatalog(folder.c_str(), 0, 1) != DB_STATUS_SUCCESS ||
        connection_.Connect(folder.c_str(), DB_MODE_SHARED) != DB_STATUS_SUCCESS)
        return false;
    for (int r = 0; r < 2; ++r) {
        CDBFolderRootRec root;
        root.name = "/media/disk" + std::to_string(r);
        root.systemPath = root.name;
        root.rootType = "Local";
        std::int64_t top = 0;
        if (connection_.GetFolderInterface()->AddFolderRoot(&root, &top) != DB_STATUS_SUCCESS)
            return false;
        roots_[r] = root.folderRootId;
    }
    for (int f = 0; f < 2; ++f) {
        CDBFileTypeRec type;
        type.name = searchbench::kFileTypeNames[f];
        if (connection_.GetFileTypeInterface()->AddFileType(&type) != DB_STATUS_SUCCESS)
            return false;
        fileTypes_[f] = type.fileTypeId;
    }
    filler_ = std::make_unique<InterfaceFiller>(connection_, layout_.assets, layout_.folders);
    return true;
}

bool OurStore::Add(long first, long end)
{
    for (long i = first; i < end; ++i) {
        const int k = static_cast<int>(i % layout_.folders);
        CDBAssetRec record;
        if (!filler_->BeginAsset(i) || !filler_->FolderOf(k, roots_[k % 2], record.folderId))
            return false;
        record.fileTypeId = fileTypes_[searchbench::FileTypeOf(i)];
        record.name = NameOf(i);
        record.created = DBFileTime(searchbench::CreatedOf(i));
        record.notes = searchbench::NotesOf(i);
        record.width = 4000;
        record.height = 3000;
        record.size = 2000000 + i;
        if (!filler_->Add(i, record))
            return false;
        assetIds_[i] = record.assetId;
    }
    return true;
}

bool OurStore::Find()
{
    CDBAssetTable& table = connection_.GetCore().GetCatalog()->Asset();
    const std::vector<std::int64_t>& folderIds = filler_->FolderIds();
    for (long i = 0; i < layout_.assets; ++i) {
        std::int64_t id = 0;
        if (table.FindAssetByName(folderIds[i % layout_.folders], NameOf(i).c_str(), id) != DB_STATUS_SUCCESS ||
            id != assetIds_[i])
            return false;
    }
    return true;
}

bool OurStore::Rows()
{
    for (int k = 0; k < layout_.folders; ++k) {
        std::vector<std::int64_t> ids;
        for (long i : layout_.assetsOfFolder[k])
            ids.push_back(assetIds_[i]);
        AssetBasicInfoList rows;
        if (connection_.GetAssetInterface()->GetAssetBasicInfo(ids.data(), static_cast<std::int32_t>(ids.size()),
                                                               nullptr, 0, &rows) != DB_STATUS_SUCCESS)
            return false;
    }
    return true;
}

bool OurStore::Thumbs()
{
    std::vector<CDBThumbRec> batch(kThumbsPerCall);
    for (int call = 0; call < kThumbCalls; ++call) {
        for (int j = 0; j < kThumbsPerCall; ++j)
            batch[j].assetId = assetIds_[layout_.randomPicks[call * kThumbsPerCall + j]];
        if (connection_.GetThumbnailInterface()->GetThumbnailBatch(kSmallThumbs, batch.data(), kThumbsPerCall) !=
                DB_STATUS_SUCCESS ||
            batch[0].GetLength() != kThumbBytes)
            return false;
    }
    return true;
}

bool OurStore::Searched(searchbench::OurCatalogue& out)
{
    out.connection = &connection_;
    out.assetIds = &assetIds_;
    out.fileTypeIds[0] = fileTypes_[0];
    out.fileTypeIds[1] = fileTypes_[1];
    int created = 0;
    return connection_.GetFolderInterface()->GetFolderID(roots_[0], "/d0", 0, 0, &created, &out.treeFolderId) ==
           DB_STATUS_SUCCESS;
}

class SqliteStore : public Store {
public:
    explicit SqliteStore(const Layout& layout) : layout_(layout), folderIds_(layout.folders), image_(kThumbBytes, 'x') {}
    ~SqliteStore() override;

    // A new database at path with the asset tables, at the catalogue's durability.
    bool Open(const std::string& path);
    bool Add(long first, long end) override;
    bool Find() override;
    bool Rows() override;
    bool Thumbs() override;
    sqlite3* Db() const { return db_; }
    // "journal_mode <mode>, synchronous <n>", as SQLite answers them.
    std::string Durability() const;

private:
    bool Prepare(const char* sql, sqlite3_stmt** statement)
    {
        return sqlite3_prepare_v2(db_, sql, -1, statement, nullptr) == SQLITE_OK;
    }

    const Layout& layout_;
    sqlite3* db_ = nullptr;
    std::vector<std::int64_t> folderIds_;
    std::string image_;
    sqlite3_stmt *addFolder_ = nullptr, *addAsset_ = nullptr, *addThumb_ = nullptr;
    sqlite3_stmt *find_ = nullptr, *row_ = nullptr, *thumb_ = nullptr;
};

SqliteStore::~SqliteStore()
{
    for (sqlite3_stmt* s : {addFolder_, addAsset_, addThumb_, find_, row_, thumb_})
        sqlite3_finalize(s);
    sqlite3_close(db_);
}

bool SqliteStore::Open(const std::string& path)
{
    std::filesystem::remove(path);
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK)
        return false;
    return Exec(db_, "PRAGMA journal_mode = DELETE; PRAGMA synchronous = OFF;") &&
           Exec(db_, "CREATE TABLE folder(id INTEGER PRIMARY KEY, root INTEGER, parent INTEGER, name TEXT);"
                     "CREATE INDEX folder_name ON folder(parent, name);"
                     "CREATE TABLE asset(id INTEGER PRIMARY KEY, folder INTEGER, name TEXT, type INTEGER,"
                     " width INTEGER, height INTEGER, size REAL, rating INTEGER, caption TEXT, modified INTEGER,"
                     " created INTEGER, notes TEXT);"
                     "CREATE INDEX asset_name ON asset(folder, name);"
                     "CREATE TABLE thumb(id INTEGER PRIMARY KEY, asset INTEGER, data BLOB);"
                     "CREATE INDEX thumb_asset ON thumb(asset);") &&
           Prepare("INSERT INTO folder(root, parent, name) VALUES(?, 0, ?)", &addFolder_) &&
           Prepare("INSERT INTO asset(folder, name, type, width, height, size, created, notes)"
                   " VALUES(?,?,?,4000,3000,?,?,?)",
                   &addAsset_) &&
           Prepare("INSERT INTO thumb(asset, data) VALUES(?, ?)", &addThumb_) &&
           Prepare("SELECT id FROM asset WHERE folder = ? AND name = ?", &find_) &&
           Prepare("SELECT * FROM asset WHERE id = ?", &row_) && Prepare("SELECT data FROM thumb WHERE asset = ?", &thumb_);
}

std::string SqliteStore::Durability() const
{
    std::string text;
    for (const char* pragma : {"journal_mode", "synchronous"}) {
        sqlite3_stmt* s = nullptr;
        const std::string sql = std::string("PRAGMA ") + pragma;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
            std::string value = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            static const char* const kLevels[] = {"OFF", "NORMAL", "FULL", "EXTRA"};
            if (value.size() == 1 && value[0] >= '0' && value[0] <= '3')
                value = kLevels[value[0] - '0'];
            text += (text.empty() ? "" : ", ") + std::string(pragma) + " " + value;
        }
        sqlite3_finalize(s);
    }
    return text;
}

bool SqliteStore::Add(long first, long end)
{
    bool ok = true;
    for (long i = first; ok && i < end; ++i) {
        if (i % kBatch == 0)
            ok = Exec(db_, "BEGIN");
        const int k = static_cast<int>(i % layout_.folders);
        if (folderIds_[k] == 0) {
            sqlite3_bind_int(addFolder_, 1, k % 2);
            sqlite3_bind_text(addFolder_, 2, FolderPath(k).c_str(), -1, SQLITE_TRANSIENT);
            ok = ok && sqlite3_step(addFolder_) == SQLITE_DONE;
            sqlite3_reset(addFolder_);
            folderIds_[k] = sqlite3_last_insert_rowid(db_);
        }
        sqlite3_bind_int64(addAsset_, 1, folderIds_[k]);
        sqlite3_bind_text(addAsset_, 2, NameOf(i).c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(addAsset_, 3, searchbench::FileTypeOf(i));
        sqlite3_bind_double(addAsset_, 4, 2000000.0 + i);
        sqlite3_bind_int64(addAsset_, 5, static_cast<sqlite3_int64>(FileTimeToU64(searchbench::CreatedOf(i))));
        sqlite3_bind_text(addAsset_, 6, searchbench::NotesOf(i).c_str(), -1, SQLITE_TRANSIENT);
        ok = ok && sqlite3_step(addAsset_) == SQLITE_DONE;
        sqlite3_reset(addAsset_);
        sqlite3_bind_int64(addThumb_, 1, sqlite3_last_insert_rowid(db_));
        sqlite3_bind_blob(addThumb_, 2, image_.data(), kThumbBytes, SQLITE_STATIC);
        ok = ok && sqlite3_step(addThumb_) == SQLITE_DONE;
        sqlite3_reset(addThumb_);
        if ((i + 1) % kBatch == 0 || i + 1 == layout_.assets)
            ok = ok && Exec(db_, "COMMIT");
    }
    return ok;
}

bool SqliteStore::Find()
{
    bool ok = true;
    for (long i = 0; ok && i < layout_.assets; ++i) {
        sqlite3_bind_int64(find_, 1, folderIds_[i % layout_.folders]);
        sqlite3_bind_text(find_, 2, NameOf(i).c_str(), -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(find_) == SQLITE_ROW && sqlite3_column_int64(find_, 0) == i + 1;
        sqlite3_reset(find_);
    }
    return ok;
}

bool SqliteStore::Rows()
{
    bool ok = true;
    for (int k = 0; ok && k < layout_.folders; ++k) {
        for (long i : layout_.assetsOfFolder[k]) {
            sqlite3_bind_int64(row_, 1, i + 1);
            ok = ok && sqlite3_step(row_) == SQLITE_ROW;
            std::string name = reinterpret_cast<const char*>(sqlite3_column_text(row_, 2));
            sqlite3_reset(row_);
        }
    }
    return ok;
}

bool SqliteStore::Thumbs()
{
    bool ok = true;
    for (int call = 0; ok && call < kThumbCalls; ++call) {
        for (int j = 0; j < kThumbsPerCall; ++j) {
            sqlite3_bind_int64(thumb_, 1, layout_.randomPicks[call * kThumbsPerCall + j] + 1);
            ok = ok && sqlite3_step(thumb_) == SQLITE_ROW && sqlite3_column_bytes(thumb_, 0) == kThumbBytes;
            std::string data(static_cast<const char*>(sqlite3_column_blob(thumb_, 0)), kThumbBytes);
            sqlite3_reset(thumb_);
        }
    }
    return ok;
}

// One step's figures on both sides: total or median seconds, and each turn's ratio.
struct Step {
    double ours = 0, sqlite = 0;
    std::vector<double> ratios;
};

bool TakeTurn(int turn, const std::function<bool(Store&)>& step, Store& ours, Store& sqlite, Took& a, Took& b)
{
    if (searchbench::Turn(turn % 2 == 0, [&] { return step(ours); }, [&] { return step(sqlite); }, a, b))
        return true;
    std::fprintf(stderr, "a step failed in turn %d\n", turn);
    return false;
}

// The adds, in turns of kAddTurn assets: the sums of the turns.
bool AddAll(const Layout& layout, Store& ours, Store& sqlite, Step& out)
{
    int turn = 0;
    for (long first = 0; first < layout.assets; first += kAddTurn, ++turn) {
        const long end = std::min(layout.assets, first + kAddTurn);
        Took a, b;
        if (!TakeTurn(turn, [&](Store& s) { return s.Add(first, end); }, ours, sqlite, a, b))
            return false;
        out.ours += a.seconds;
        out.sqlite += b.seconds;
        out.ratios.push_back(b.seconds > 0 ? a.seconds / b.seconds : 0);
    }
    return true;
}

// A look-up step kRounds times: the medians.
bool Rounds(const std::function<bool(Store&)>& step, Store& ours, Store& sqlite, Step& out)
{
    std::vector<double> a, b;
    for (int round = 0; round < kRounds; ++round) {
        Took x, y;
        if (!TakeTurn(round, step, ours, sqlite, x, y))
            return false;
        a.push_back(x.seconds);
        b.push_back(y.seconds);
        out.ratios.push_back(y.seconds > 0 ? x.seconds / y.seconds : 0);
    }
    out.ours = searchbench::Median(a);
    out.sqlite = searchbench::Median(b);
    return true;
}

void PrintStep(const char* label, const Step& step, double goal)
{
    const double ratio = step.sqlite > 0 ? step.ours / step.sqlite : 0;
    std::printf("%-36s %9.3fs %9.3fs %8.2f %8.2f%s\n", label, step.ours, step.sqlite, ratio,
                searchbench::Median(step.ratios), ratio > goal ? (goal < 2 ? "  (goal 1.5)" : "  (goal 3)") : "");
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

    benchtools::PrintMachine();
    std::printf("%ld assets in %d folders\n", layout.assets, layout.folders);
    const std::filesystem::path base = std::filesystem::temp_directory_path() / ("catalogue_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(base / "catalogue");
    bool ran = false;
    {
        OurStore ours(layout);
        SqliteStore sqlite(layout);
        Step add, find, rows, thumbs;
        searchbench::Side ourSearches, sqliteSearches;
        searchbench::OurCatalogue searched;
        ran = ours.Open((base / "catalogue").string() + "/") && sqlite.Open((base / "bench.sqlite").string());
        if (ran)
            std::printf("SQLite: %s (the catalogue syncs nothing at a batch's end either)\n", sqlite.Durability().c_str());
        ran = ran && AddAll(layout, ours, sqlite, add) && Rounds([](Store& s) { return s.Find(); }, ours, sqlite, find) &&
              Rounds([](Store& s) { return s.Rows(); }, ours, sqlite, rows) &&
              Rounds([](Store& s) { return s.Thumbs(); }, ours, sqlite, thumbs) && ours.Searched(searched);
        std::unique_ptr<searchbench::SearchSide> ourSide = searchbench::MakeOurSide(searched);
        std::unique_ptr<searchbench::SearchSide> sqliteSide = searchbench::MakeSqliteSide(sqlite.Db(), layout.assets);
        ran = ran && searchbench::RunSearches(*ourSide, *sqliteSide, layout.assets, ourSearches, sqliteSearches);
        if (ran) {
            std::printf("%-36s %10s %10s %8s %8s\n", "step (sum of turns, or median)", "catalogue", "SQLite", "ratio",
                        "turns");
            PrintStep("add (batches of 500, 4 KB thumbnail)", add, 1.5);
            PrintStep("find every asset by folder and name", find, 3);
            PrintStep("browse rows of each folder", rows, 3);
            PrintStep("1,000 thumbnail batches of 100", thumbs, 3);
            searchbench::PrintSearches(ourSearches, sqliteSearches);
            benchtools::PrintMachine();
        }
    }
    std::filesystem::remove_all(base);
    if (!ran) {
        std::fprintf(stderr, "the bench failed\n");
        return 1;
    }
    return 0;
}
