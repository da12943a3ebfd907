// Adds assets through the Asset table's writer, each with five metadata values (two in AssetExif,
// two in ExifImage, one keyword list of three items), then finds each by folder and name; beside
// SQLite doing the same checks, inserts and look-ups inside one transaction with an index on
// (folder, name). Each way runs several rounds on fresh files; the medians are printed.

#include "catalogue/tables/AssetTable.h"
#include "catalogue/tables/testing/AssetCatalogueDouble.h"
#include "BenchConnection.h"
#include "BenchSqlite.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

constexpr int kFolders = 100;
constexpr std::int64_t kKeywords[] = {3, 5, 8};

std::string NameOf(long i)
{
    char text[32];
    std::snprintf(text, sizeof text, "IMG_%06ld.JPG", i);
    return text;
}

struct Times {
    double add = 0;
    double find = 0;
    long found = 0;
};

struct Fields {
    const CDBFieldSetFieldRec* make;
    const CDBFieldSetFieldRec* model;
    const CDBFieldSetFieldRec* iso;
    const CDBFieldSetFieldRec* exposure;
    const CDBFieldSetFieldRec* keywords;
};

void AddValues(CDBAssetRec& r, const Fields& f, long i)
{
    DBTypedValueSet* values = r.GetOrCreateFieldValues();
    auto make = [&](const CDBFieldSetFieldRec* field) {
        DBTypedValue* v = DBTypedValue::MakeOfType(field->dataType, field->fieldId);
        values->AddValue(v);
        return v;
    };
    make(f.make)->SetString("Maker");
    make(f.model)->SetString(i % 2 ? "Model 10" : "Model 20");
    make(f.iso)->SetInt32(100 << (i % 4));
    make(f.exposure)->SetQwordParts(1, 250);
    Int64IdList items;
    for (std::int64_t item : kKeywords)
        items.Add(item);
    make(f.keywords)->CopyIdListFrom(items);
}

// With batch, the adds run as the catalogue's batches run them: every table of the family locked
// whole and buffered until the batch ends.
bool RunAssetTable(const std::string& folder, long assets, bool batch, Times& t)
{
    BenchConnection connection(folder);
    tabletest::AssetCatalogueDouble neighbours(&connection);
    if (neighbours.MakeTables([&](DBTableKind kind, CDBTableBase* table) { connection.tables[kind] = table; }) !=
        DB_STATUS_SUCCESS) {
        std::fprintf(stderr, "could not make the field-set tables\n");
        return false;
    }
    CDBLookupValueItemTable& keywords = neighbours.values;
    tabletest::IdTable folders(&connection, "Folder", "FOLDER_ID"), fileTypes(&connection, "FileType", "FILE_TP_ID");
    connection.tables[DBTableKind::Folder] = &folders;
    connection.tables[DBTableKind::FileType] = &fileTypes;
    CDBAssetTable asset(&connection, &neighbours);
    connection.tables[DBTableKind::Asset] = &asset; // keyword rows require their asset
    for (CDBTableBase* table : std::initializer_list<CDBTableBase*>{&folders, &fileTypes, &asset}) {
        if (table->Create() != DB_STATUS_SUCCESS || table->Open(0) != DB_STATUS_SUCCESS) {
            std::fprintf(stderr, "could not make the catalogue\n");
            return false;
        }
    }
    for (int i = 0; i < kFolders; ++i)
        folders.Append();
    fileTypes.Append();
    fileTypes.Append();
    auto field = [&](std::int32_t client, const char* side) {
        std::int64_t tableId = 0;
        if (side)
            neighbours.tables.FindByName(side, tableId);
        return neighbours.fields.FindByClient(client, tableId);
    };
    const Fields f = {field(39, "AssetExif"), field(40, "AssetExif"), field(58, "ExifImage"), field(54, "ExifImage"),
                      field(22, nullptr)};

    std::vector<CDBTableBase*> family = {&asset, &keywords, &folders, &fileTypes};
    for (const auto& [id, side] : asset.GetSideTables())
        family.push_back(side.get());
    Clock::time_point start = Clock::now();
    if (batch) {
        connection.batchFlags = 7;
        for (CDBTableBase* table : family)
            table->StartOptimization(1);
    }
    for (long i = 0; i < assets; ++i) {
        CDBAssetRec r;
        r.name = NameOf(i);
        r.folderId = 1 + i % kFolders;
        r.fileTypeId = 2;
        r.size = 2000000 + i;
        r.width = 4000;
        r.height = 3000;
        r.modified.SetToNow();
        r.created = r.modified;
        r.modifiedMask = ASSET_FIELD_NAME | ASSET_FIELD_FOLDER_ID | ASSET_FIELD_FILE_TYPE_ID | ASSET_FIELD_SIZE |
                         ASSET_FIELD_WIDTH | ASSET_FIELD_HEIGHT | ASSET_FIELD_MODIFIED | ASSET_FIELD_CREATED;
        AddValues(r, f, i);
        if (int status = asset.AddRecord(r); status != DB_STATUS_SUCCESS) {
            std::fprintf(stderr, "AddRecord %ld: %d\n", i, status);
            return false;
        }
    }
    if (batch) {
        for (CDBTableBase* table : family)
            table->EndOptimization();
        code4unlock(connection.GetCodeBase());
        connection.batchFlags = 0;
    }
    t.add = Seconds(start);

    start = Clock::now();
    t.found = 0;
    for (long i = 0; i < assets; ++i) {
        std::int64_t id = 0;
        if (asset.FindAssetByName(1 + i % kFolders, NameOf(i).c_str(), id) == DB_STATUS_SUCCESS && id == i + 1)
            ++t.found;
    }
    t.find = Seconds(start);
    return true;
}

// One prepared statement, reset after every step.
struct Statement {
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Statement() { sqlite3_finalize(s); }
    // SQLITE_ROW or SQLITE_DONE
    int Step()
    {
        int rc = sqlite3_step(s);
        if (rc != SQLITE_ROW)
            sqlite3_reset(s);
        return rc;
    }
    void Done() { sqlite3_reset(s); }
    sqlite3_stmt* s = nullptr;
};

bool RunSqlite(const std::string& folder, long assets, Times& t)
{
    sqlite3* db = nullptr;
    if (sqlite3_open((folder + "catalogue.db").c_str(), &db) != SQLITE_OK)
        return false;
    bool ok = Exec(db, "CREATE TABLE Folder(FOLDER_ID INTEGER PRIMARY KEY);"
                       "CREATE TABLE FileType(FILE_TP_ID INTEGER PRIMARY KEY);"
                       "CREATE TABLE Asset(ASSET_ID INTEGER PRIMARY KEY, NAME TEXT, FOLDER_ID INTEGER,"
                       " FILE_TP_ID INTEGER, SIZE REAL, WIDTH INTEGER, HEIGHT INTEGER, FTMODIFIED TEXT,"
                       " FTCREATED TEXT, RECCREDATE TEXT, TS TEXT);"
                       "CREATE INDEX NAME_TAG ON Asset(FOLDER_ID, NAME);"
                       "CREATE TABLE AssetExif(ASSET_ID INTEGER PRIMARY KEY, MAKE TEXT, MODEL TEXT, TS TEXT);"
                       "CREATE TABLE ExifImage(ASSET_ID INTEGER PRIMARY KEY, ISO INTEGER, EXPOSURE REAL,"
                       " EXPOSURE_N INTEGER, EXPOSURE_D INTEGER, TS TEXT);"
                       "CREATE TABLE LookupValueItem(LVITEM_ID INTEGER PRIMARY KEY, FLD_SET_ID INTEGER,"
                       " ASSET_ID INTEGER, LLITEM_ID INTEGER);"
                       "CREATE INDEX AID_ND_TAG ON LookupValueItem(ASSET_ID);");
    ok = ok && Exec(db, "BEGIN");
    for (int i = 1; ok && i <= kFolders; ++i)
        ok = Exec(db, ("INSERT INTO Folder VALUES(" + std::to_string(i) + ")").c_str());
    ok = ok && Exec(db, "INSERT INTO FileType VALUES(1); INSERT INTO FileType VALUES(2)");
    if (!ok) {
        sqlite3_close(db);
        return false;
    }
    {
        Statement folderExists(db, "SELECT 1 FROM Folder WHERE FOLDER_ID = ?");
        Statement typeExists(db, "SELECT 1 FROM FileType WHERE FILE_TP_ID = ?");
        Statement byName(db, "SELECT ASSET_ID FROM Asset WHERE FOLDER_ID = ? AND NAME = ?");
        Statement insertAsset(db, "INSERT INTO Asset(NAME, FOLDER_ID, FILE_TP_ID, SIZE, WIDTH, HEIGHT, FTMODIFIED,"
                                  " FTCREATED, RECCREDATE, TS) VALUES(?, ?, 2, ?, 4000, 3000, ?, ?, ?, ?)");
        Statement insertExif(db, "INSERT INTO AssetExif VALUES(?, 'Maker', ?, ?)");
        Statement insertImage(db, "INSERT INTO ExifImage VALUES(?, ?, 0.004, 1, 250, ?)");
        Statement insertKeyword(db, "INSERT INTO LookupValueItem(FLD_SET_ID, ASSET_ID, LLITEM_ID) VALUES(22, ?, ?)");
        const char* now = "2024022912:34:56.789";

        Clock::time_point start = Clock::now();
        for (long i = 0; i < assets; ++i) {
            const std::string name = NameOf(i);
            const std::int64_t folder = 1 + i % kFolders;
            sqlite3_bind_int64(folderExists.s, 1, folder);
            sqlite3_bind_int64(typeExists.s, 1, 2);
            sqlite3_bind_int64(byName.s, 1, folder);
            sqlite3_bind_text(byName.s, 2, name.c_str(), -1, SQLITE_TRANSIENT);
            if (folderExists.Step() != SQLITE_ROW || typeExists.Step() != SQLITE_ROW || byName.Step() != SQLITE_DONE) {
                std::fprintf(stderr, "SQLite checks failed at %ld\n", i);
                sqlite3_close(db);
                return false;
            }
            folderExists.Done();
            typeExists.Done();
            sqlite3_bind_text(insertAsset.s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(insertAsset.s, 2, folder);
            sqlite3_bind_double(insertAsset.s, 3, 2000000.0 + i);
            for (int column = 4; column <= 7; ++column)
                sqlite3_bind_text(insertAsset.s, column, now, -1, SQLITE_STATIC);
            insertAsset.Step();
            const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
            sqlite3_bind_int64(insertExif.s, 1, id);
            sqlite3_bind_text(insertExif.s, 2, i % 2 ? "Model 10" : "Model 20", -1, SQLITE_STATIC);
            sqlite3_bind_text(insertExif.s, 3, now, -1, SQLITE_STATIC);
            insertExif.Step();
            sqlite3_bind_int64(insertImage.s, 1, id);
            sqlite3_bind_int(insertImage.s, 2, 100 << (i % 4));
            sqlite3_bind_text(insertImage.s, 3, now, -1, SQLITE_STATIC);
            insertImage.Step();
            for (std::int64_t item : kKeywords) {
                sqlite3_bind_int64(insertKeyword.s, 1, id);
                sqlite3_bind_int64(insertKeyword.s, 2, item);
                insertKeyword.Step();
            }
        }
        t.add = Seconds(start);

        start = Clock::now();
        t.found = 0;
        for (long i = 0; i < assets; ++i) {
            const std::string name = NameOf(i);
            sqlite3_bind_int64(byName.s, 1, 1 + i % kFolders);
            sqlite3_bind_text(byName.s, 2, name.c_str(), -1, SQLITE_TRANSIENT);
            if (byName.Step() == SQLITE_ROW && sqlite3_column_int64(byName.s, 0) == i + 1)
                ++t.found;
            byName.Done();
        }
        t.find = Seconds(start);
    }
    ok = Exec(db, "COMMIT");
    sqlite3_close(db);
    return ok;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const long assets = argc > 1 ? std::atol(argv[1]) : 100000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const std::filesystem::path base =
        argc > 3 ? std::filesystem::path(argv[3])
                 : std::filesystem::temp_directory_path() / ("lumvex-asset-bench-" + std::to_string(getpid()));
    // The Asset table adding row by row as a shared connection does, the same in a batch, SQLite.
    const char* ways[] = {"asset", "batch", "sqlite"};
    std::vector<double> add[3], find[3];
    long found[3] = {0, 0, 0};
    for (int round = 0; round < rounds; ++round) {
        for (int way = 0; way < 3; ++way) {
            const std::filesystem::path folder = base / ("round" + std::to_string(round) + "-" + ways[way]);
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
            Times t;
            const std::string path = folder.string() + "/";
            const bool ok = way < 2 ? RunAssetTable(path, assets, way == 1, t) : RunSqlite(path, assets, t);
            std::filesystem::remove_all(folder);
            if (!ok)
                return 1;
            add[way].push_back(t.add);
            find[way].push_back(t.find);
            found[way] = t.found;
        }
    }
    std::filesystem::remove_all(base);

    std::printf("%ld assets with five metadata values each (two side tables, one keyword list of %zu items),\n"
                "medians of %d rounds; SQLite in one transaction with an index on (folder, name)\n",
                assets, std::size(kKeywords), rounds);
    std::printf("%-40s %10s %10s %8s\n", "", "Asset", "SQLite", "ratio");
    const double sqlAdd = Median(add[2]), sqlFind = Median(find[2]);
    const char* labels[] = {"AddRecord, shared connection", "AddRecord, in a batch"};
    for (int way = 0; way < 2; ++way) {
        const double a = Median(add[way]), f = Median(find[way]);
        std::printf("%-40s %9.3fs %9.3fs %8.2f\n", labels[way], a, sqlAdd, a / sqlAdd);
        std::printf("%-40s %9.3fs %9.3fs %8.2f\n", "  then find by folder and name", f, sqlFind, f / sqlFind);
    }
    for (int way = 0; way < 3; ++way) {
        if (found[way] != assets)
            std::printf("warning: %s found %ld of %ld\n", ways[way], found[way], assets);
    }
    return 0;
}
