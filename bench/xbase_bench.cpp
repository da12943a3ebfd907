// Appends rows of the Asset table's shape to an xBase table with the Asset table's tags, shared with
// locks and exclusive with buffering, changes every other row, and reads them back, then seeks rows
// by name and by id, and runs the catalogue search's kinds of filter expressions through
// relations, beside SQLite doing the same inside one transaction with indexes on the same columns
// and running the equivalent SQL.

#include "BenchTools.h"
#include "platform/xbase/XBase.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

const char* kIntColumns[] = {"WIDTH",    "HEIGHT",     "BPP",        "NUM_PAGES",  "ISREADONLY",
                             "ISHIDDEN", "HASASAUDIO", "HASEMCPROF", "HASEXIFSCN", "SORT_ORDER",
                             "RATING",   "CRC",        "ATTRS"};
const char* kTimeColumns[] = {"FTMODIFIED", "FTCREATED",  "FTACCESSED", "QORDATE",
                              "EXIFDATE",   "LMTSCNCMPL", "RECCREDATE"};

constexpr long kSeeks = 200000;
constexpr int kReads = 3;

// The filters as the search writes them, and the same selections in SQL.
struct Filter {
    const char* label;
    const char* xbase;
    const char* sql;
};

const Filter kFilters[] = {
    {"text contains, type in", "((\"_0012\" $ UPPER(NAME))) .AND. ((FILE_TP_ID = 3).OR.(FILE_TP_ID = 4))",
     "instr(upper(NAME), '_0012') > 0 AND (FILE_TP_ID = 3 OR FILE_TP_ID = 4)"},
    {"folder any of", "((FOLDER_ID = 5).OR.(FOLDER_ID = 9))", "FOLDER_ID = 5 OR FOLDER_ID = 9"},
    {"folder, live (indexed)", "FOLDER_ID = 1234 .AND. .NOT. DELETED()", "FOLDER_ID = 1234"},
    {"date range",
     "(FTMODIFIED >= DATETIME( 2004, 3, 1, 0, 0, 0, 0) .AND. FTMODIFIED <= DATETIME( 2004, 3, 31, 23, 59, 59, 999))",
     "FTMODIFIED BETWEEN '2004030100:00:00.000' AND '2004033123:59:59.999'"},
    {"name equals", "((UPPER(NAME) = PADR(\"IMG_000777.JPG\",520)))", "upper(NAME) = 'IMG_000777.JPG'"},
    {"quoted name equals", "((UPPER(NAME) = PADR(\"A\" + '\"' + \"B\",520)))", "upper(NAME) = 'A\"B'"},
    {"words, all", "UPPER(\"img\") $ UPPER(NAME) .AND. UPPER(\"777\") $ UPPER(NAME) .AND. .NOT. DELETED()",
     "instr(upper(NAME), 'IMG') > 0 AND instr(upper(NAME), '777') > 0"},
    {"type and DateExpr()", "((FILE_TP_ID = 3)) .AND. DateExpr()",
     "FILE_TP_ID = 3 AND FTMODIFIED >= '2004010100:00:00.000'"},
};
constexpr const char* kDateExpr = "FTMODIFIED >= DATETIME( 2004, 1, 1, 0, 0, 0, 0)";

struct FilterTime {
    double seconds = 0;
    long long rows = 0;
    long long sum = 0; // of the ids found, to compare the two engines
};

struct Times {
    double write = 0;
    double update = 0;
    // On a table that others may open, with locks as the catalogue takes them: a hold of the whole
    // table per batch of rows, as its batches take them, and a hold per row.
    double sharedWrite = 0;
    double sharedUpdate = 0;
    double rowWrite = 0;
    double rowUpdate = 0;
    double read = 0;
    double byName = 0; // seconds for the seeks by name
    double byId = 0;
    long long check = 0;
    long long found = 0;
    std::vector<FilterTime> filters;
};

// Every figure the median of the rounds' (the rows found are the first round's: every round
// finds the same).
Times MedianOf(const std::vector<Times>& rounds)
{
    auto median = [&](double Times::*field) {
        std::vector<double> values;
        for (const Times& t : rounds)
            values.push_back(t.*field);
        return benchtools::Median(values);
    };
    Times m = rounds.front();
    for (double Times::*field : {&Times::write, &Times::update, &Times::sharedWrite, &Times::sharedUpdate,
                                 &Times::rowWrite, &Times::rowUpdate,
                                 &Times::read, &Times::byName, &Times::byId})
        m.*field = median(field);
    for (std::size_t i = 0; i < m.filters.size(); ++i) {
        std::vector<double> values;
        for (const Times& t : rounds)
            values.push_back(t.filters[i].seconds);
        m.filters[i].seconds = benchtools::Median(values);
    }
    return m;
}

// The modification time of row r: one day for every 50 rows from 1 January 2000.
std::string ModifiedText(long r)
{
    using namespace std::chrono;
    year_month_day day{sys_days{year{2000} / January / 1} + days{r / 50}};
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02u%02u12:34:56.789", static_cast<int>(day.year()),
                  static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
    return text;
}

// The length of a column's text without the blanks that pad it, eight bytes at a time as far as
// it can.
unsigned TrimmedLength(const char* bytes, unsigned width)
{
    constexpr std::uint64_t kBlanks = 0x2020202020202020ULL;
    unsigned length = width;
    for (std::uint64_t word; length >= 8; length -= 8) {
        std::memcpy(&word, bytes + length - 8, 8);
        if (word != kBlanks)
            break;
    }
    while (length > 0 && bytes[length - 1] == ' ')
        --length;
    return length;
}

// The rows sought: the same pseudo-random sequence for both engines.
long SoughtRow(long i, long rows)
{
    return static_cast<long>((static_cast<unsigned long long>(i) * 2654435761ULL) %
                             static_cast<unsigned long long>(rows)) +
           1;
}

const FIELD4INFO kFields[] = {{"NAME", r4str, 261, 0, 0},
                              {"FOLDER_ID", r4double, 8, 0, 0},
                              {"FILE_TP_ID", r4double, 8, 0, 0},
                              {"SIZE", r4double, 8, 0, 0},
                              {"WIDTH", r4int, 10, 0, 0},
                              {"HEIGHT", r4int, 10, 0, 0},
                              {"BPP", r4int, 10, 0, 0},
                              {"IMAGE_TYPE", r4double, 8, 0, 0},
                              {"NUM_PAGES", r4int, 10, 0, 0},
                              {"ISREADONLY", r4int, 4, 0, 0},
                              {"ISHIDDEN", r4int, 4, 0, 0},
                              {"HASASAUDIO", r4int, 4, 0, 0},
                              {"HASEMCPROF", r4int, 4, 0, 0},
                              {"HASEXIFSCN", r4int, 4, 0, 0},
                              {"SORT_ORDER", r4int, 10, 0, 0},
                              {"CAPTION", r4memo, 0, 0, 0},
                              {"RATING", r4int, 10, 0, 0},
                              {"NOTES", r4memo, 0, 0, 0},
                              {"AUTHOR", r4memo, 0, 0, 0},
                              {"FTMODIFIED", r4dateTime, 8, 0, 0},
                              {"FTCREATED", r4dateTime, 8, 0, 0},
                              {"FTACCESSED", r4dateTime, 8, 0, 0},
                              {"QORDATE", r4dateTime, 8, 0, 0},
                              {"EXIFDATE", r4dateTime, 8, 0, 0},
                              {"LMTSCNCMPL", r4dateTime, 8, 0, 0},
                              {"RECCREDATE", r4dateTime, 8, 0, 0},
                              {"CRC", r4int, 10, 0, 0},
                              {"ATTRS", r4int, 10, 0, 0},
                              {"ASSET_ID", r4double, 8, 0, r4autoIncrement},
                              {"TS", r4dateTime, 8, 0, r4autoTimestamp},
                              {nullptr, 0, 0, 0, 0}};
const TAG4INFO kTags[] = {{"NAME_TAG", "UPPER(LEFT(NAME, 240))", nullptr, 0, 0},
                          {"F_ID_TAG", "FOLDER_ID", nullptr, 0, 0},
                          {"ID_TAG", "ASSET_ID", nullptr, r4unique, 0},
                          {"ID_ND_TAG", "ASSET_ID", ".NOT. DELETED()", r4unique, 0},
                          {nullptr, nullptr, nullptr, 0, 0}};

// How a table is written: opened exclusively (buffered); shared, with a hold (the locks) per row;
// shared, with one hold of the whole table per batch of kHoldRows rows and write buffering asked
// for, as the catalogue's batches hold their tables.
enum Sharing { kExclusive, kHoldPerRow, kHoldPerBatch };
constexpr long kHoldRows = 500;

// Takes the whole table before the first row of a batch of a hold (false when refused).
bool BeginHold(DATA4* d, long r, Sharing sharing)
{
    if (sharing != kHoldPerBatch || (r - 1) % kHoldRows != 0)
        return true;
    d4lockAddFile(d);
    return code4lock(d4codeBase(d)) == r4success;
}

// Lets the locks go after a row (a hold per row) or after the last row of a batch.
bool EndHold(DATA4* d, long r, long rows, Sharing sharing)
{
    if (sharing == kExclusive || (sharing == kHoldPerBatch && r % kHoldRows != 0 && r < rows))
        return true;
    return d4unlock(d) == r4success;
}

// Creates the table and appends the rows; false when the engine refused something.
bool AppendRows(CODE4& cb, const std::string& path, long rows, Sharing sharing)
{
    DATA4* d = d4create(&cb, path.c_str(), kFields, kTags);
    if (!d) {
        std::fprintf(stderr, "xBase create failed: %d\n", cb.errorCode);
        return false;
    }
    FIELD4* name = d4field(d, "NAME");
    FIELD4* folderId = d4field(d, "FOLDER_ID");
    FIELD4* size = d4field(d, "SIZE");
    FIELD4* fileType = d4field(d, "FILE_TP_ID");
    FIELD4* caption = d4field(d, "CAPTION");
    FIELD4* ints[13];
    for (int i = 0; i < 13; ++i)
        ints[i] = d4field(d, kIntColumns[i]);
    FIELD4* times[7];
    for (int i = 0; i < 7; ++i)
        times[i] = d4field(d, kTimeColumns[i]);
    if (sharing == kHoldPerBatch)
        d4optimizeWrite(d, 1);
    char text[300];
    for (long r = 1; r <= rows; ++r) {
        if (!BeginHold(d, r, sharing))
            return false;
        d4appendStart(d);
        d4blank(d);
        std::snprintf(text, sizeof text, "IMG_%06ld.JPG", r);
        f4assign(name, text);
        f4assignDouble(folderId, static_cast<double>(r / 100 + 1));
        f4assignDouble(fileType, static_cast<double>(r % 7));
        f4assignDouble(size, 1000.0 * static_cast<double>(r));
        for (int i = 0; i < 13; ++i)
            f4assignLong(ints[i], r + i);
        for (int i = 1; i < 7; ++i)
            f4assign(times[i], "2024022912:34:56.789");
        f4assign(times[0], ModifiedText(r).c_str());
        if (r % 10 == 0) {
            std::snprintf(text, sizeof text, "Caption of picture %ld, taken on a long walk by the sea", r);
            f4memoAssign(caption, text);
        }
        if (d4append(d) != r4success || !EndHold(d, r, rows, sharing)) {
            std::fprintf(stderr, "xBase append failed: %d\n", cb.errorCode);
            return false;
        }
    }
    return d4close(d) == r4success;
}

// Changes a rating, a sort order and the folder (a key) of every other row, in record order; with
// the table shared, each under its record lock (within the batch's hold with one).
bool UpdateRows(CODE4& cb, const std::string& path, long rows, Sharing sharing)
{
    DATA4* d = d4open(&cb, path.c_str());
    if (!d)
        return false;
    if (sharing == kHoldPerBatch)
        d4optimizeWrite(d, 1);
    const bool shared = sharing != kExclusive;
    FIELD4* rating = d4field(d, "RATING");
    FIELD4* order = d4field(d, "SORT_ORDER");
    FIELD4* folderId = d4field(d, "FOLDER_ID");
    for (long r = 1, n = 1; r <= rows; r += 2, ++n) {
        if (!BeginHold(d, n, sharing) || d4go(d, r) != r4success || (shared && d4lock(d, r) != r4success))
            return false;
        f4assignLong(rating, r % 5);
        f4assignLong(order, rows - r);
        f4assignDouble(folderId, static_cast<double>(r / 50 + 1));
        if (!EndHold(d, n, (rows + 1) / 2, sharing))
            return false;
    }
    return d4close(d) == r4success;
}

Times RunXBase(const std::string& folder, long rows)
{
    CODE4 cb;
    code4init(&cb);
    cb.safety = 0;
    cb.memSizeMemo = 64;
    code4memoCompress(&cb, 1);
    Times t;
    // As the catalogue's shared connections use tables: others may open them, changes only under
    // locks, no buffering.
    cb.accessMode = OPEN4DENY_NONE;
    cb.lockEnforce = 1;
    cb.lockAttempts = 3;
    // Buffering is on, as on every catalogue connection but a bare upgrade one: what a shared table
    // buffers is up to its own setting (d4optimizeWrite).
    code4optStart(&cb);
    auto timed = [](double& seconds, bool (*work)(CODE4&, const std::string&, long, Sharing), CODE4& c4,
                    const std::string& path, long count, Sharing sharing) {
        auto start = Clock::now();
        if (!work(c4, path, count, sharing))
            std::exit(1);
        seconds = Seconds(start);
    };
    timed(t.sharedWrite, AppendRows, cb, folder + "/Shared.dbf", rows, kHoldPerBatch);
    timed(t.sharedUpdate, UpdateRows, cb, folder + "/Shared.dbf", rows, kHoldPerBatch);
    timed(t.rowWrite, AppendRows, cb, folder + "/Rows.dbf", rows, kHoldPerRow);
    timed(t.rowUpdate, UpdateRows, cb, folder + "/Rows.dbf", rows, kHoldPerRow);
    // As the catalogue's exclusive connections open tables, with buffering started as every
    // connection but a bare upgrade one does.
    cb.accessMode = OPEN4DENY_RW;
    cb.lockEnforce = 0;
    timed(t.write, AppendRows, cb, folder + "/Asset.dbf", rows, kExclusive);
    timed(t.update, UpdateRows, cb, folder + "/Asset.dbf", rows, kExclusive);

    char text[300];
    DATA4* d = d4open(&cb, (folder + "/Asset.dbf").c_str());
    FIELD4* name = d4field(d, "NAME");
    FIELD4* size = d4field(d, "SIZE");
    FIELD4* caption = d4field(d, "CAPTION");
    FIELD4* width = d4field(d, "WIDTH");
    FIELD4* modified = d4field(d, "FTMODIFIED");
    const unsigned nameWidth = f4len(name);
    // The best of a few reads, as for SQLite: one read is a few hundredths of a second.
    t.read = 1e9;
    for (int pass = 0; pass < kReads; ++pass) {
        t.check = 0;
        auto start = Clock::now();
        for (int rc = d4top(d); rc == r4success; rc = d4skip(d, 1)) {
            // The name's length without the blanks that pad it, as SQLite gives a text's length.
            const char* bytes = f4ptr(name);
            unsigned length = TrimmedLength(bytes, nameWidth);
            t.check += static_cast<long long>(f4double(size)) / 1000 + f4long(width) + f4memoLen(caption) + length +
                       f4str(modified)[0];
        }
        t.read = std::min(t.read, Seconds(start));
    }

    // Seeks by name, as the asset look-up makes them: the upper-cased name padded to the key.
    d4tagSelect(d, d4tag(d, "NAME_TAG"));
    auto start = Clock::now();
    for (long i = 0; i < kSeeks; ++i) {
        std::snprintf(text, sizeof text, "IMG_%06ld.JPG", SoughtRow(i, rows));
        std::string key(text);
        key.resize(240, ' ');
        if (d4seek(d, key.c_str()) == r4success)
            ++t.found;
    }
    t.byName = Seconds(start);
    d4tagSelect(d, d4tag(d, "ID_ND_TAG"));
    start = Clock::now();
    for (long i = 0; i < kSeeks; ++i)
        if (d4seekDouble(d, static_cast<double>(SoughtRow(i, rows))) == r4success)
            ++t.found;
    t.byId = Seconds(start);

    // The search's walk: the Asset table as the master, the filter as the query, sorted by id.
    d4tagSelect(d, nullptr);
    FIELD4* id = d4field(d, "ASSET_ID");
    expr4calcCreate(&cb, expr4parse(d, kDateExpr), "DateExpr");
    for (const Filter& f : kFilters) {
        FilterTime ft;
        start = Clock::now();
        RELATE4* r = relate4init(d);
        relate4querySet(r, f.xbase);
        relate4sortSet(r, "ASSET_ID");
        int rc = relate4top(r);
        for (; rc == r4success; rc = relate4skip(r, 1)) {
            ++ft.rows;
            ft.sum += f4long(id);
        }
        if (rc != r4eof)
            std::fprintf(stderr, "xBase filter %s: %d %s\n", f.label, rc, expr4errorText(&cb));
        relate4free(r);
        ft.seconds = Seconds(start);
        t.filters.push_back(ft);
    }
    expr4calcReset(&cb);
    d4close(d);
    code4initUndo(&cb);
    return t;
}

void Exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "SQLite: %s\n", error ? error : "?");
        std::exit(1);
    }
}

Times RunSqlite(const std::string& folder, long rows)
{
    Times t;
    std::string path = folder + "/asset.sqlite";
    std::filesystem::remove(path);
    auto start = Clock::now();
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    std::string create =
        "CREATE TABLE Asset(ASSET_ID INTEGER PRIMARY KEY, NAME TEXT, FOLDER_ID INTEGER, "
        "FILE_TP_ID INTEGER, SIZE REAL, IMAGE_TYPE INTEGER, CAPTION TEXT, NOTES TEXT, AUTHOR TEXT, TS TEXT";
    std::string insert = "INSERT INTO Asset(NAME, FOLDER_ID, SIZE, CAPTION, FILE_TP_ID, TS";
    std::string indexes =
        "CREATE INDEX NAME_IDX ON Asset(NAME COLLATE NOCASE); CREATE INDEX F_ID_IDX ON Asset(FOLDER_ID)";
    std::string values = "VALUES(?, ?, ?, ?, ?, strftime('%Y%m%d%H:%M:%f','now')";
    for (const char* c : kIntColumns) {
        create += std::string(", ") + c + " INTEGER";
        insert += std::string(", ") + c;
        values += ", ?";
    }
    for (const char* c : kTimeColumns) {
        create += std::string(", ") + c + " TEXT";
        insert += std::string(", ") + c;
        values += ", ?";
    }
    Exec(db, (create + ")").c_str());
    Exec(db, indexes.c_str());
    Exec(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, (insert + ") " + values + ")").c_str(), -1, &st, nullptr);
    char text[300];
    for (long r = 1; r <= rows; ++r) {
        std::snprintf(text, sizeof text, "IMG_%06ld.JPG", r);
        sqlite3_bind_text(st, 1, text, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 2, r / 100 + 1);
        sqlite3_bind_double(st, 3, 1000.0 * static_cast<double>(r));
        if (r % 10 == 0) {
            char caption[300];
            std::snprintf(caption, sizeof caption, "Caption of picture %ld, taken on a long walk by the sea", r);
            sqlite3_bind_text(st, 4, caption, -1, SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_null(st, 4);
        }
        sqlite3_bind_int64(st, 5, r % 7);
        for (int i = 0; i < 13; ++i)
            sqlite3_bind_int64(st, 6 + i, r + i);
        sqlite3_bind_text(st, 19, ModifiedText(r).c_str(), -1, SQLITE_TRANSIENT);
        for (int i = 1; i < 7; ++i)
            sqlite3_bind_text(st, 19 + i, "2024022912:34:56.789", -1, SQLITE_STATIC);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    Exec(db, "COMMIT");
    t.write = Seconds(start);
    start = Clock::now();
    Exec(db, "BEGIN");
    sqlite3_prepare_v2(db, "UPDATE Asset SET RATING = ?, SORT_ORDER = ?, FOLDER_ID = ? WHERE ASSET_ID = ?", -1, &st,
                       nullptr);
    for (long r = 1; r <= rows; r += 2) {
        sqlite3_bind_int64(st, 1, r % 5);
        sqlite3_bind_int64(st, 2, rows - r);
        sqlite3_bind_int64(st, 3, r / 50 + 1);
        sqlite3_bind_int64(st, 4, r);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    Exec(db, "COMMIT");
    sqlite3_close(db);
    t.update = Seconds(start);

    sqlite3_open(path.c_str(), &db);
    t.read = 1e9;
    for (int pass = 0; pass < kReads; ++pass) {
        t.check = 0;
        start = Clock::now();
        sqlite3_prepare_v2(db, "SELECT SIZE, WIDTH, CAPTION, NAME, FTMODIFIED FROM Asset ORDER BY ASSET_ID", -1,
                           &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            t.check += static_cast<long long>(sqlite3_column_double(st, 0)) / 1000 + sqlite3_column_int64(st, 1) +
                       sqlite3_column_bytes(st, 2) + sqlite3_column_bytes(st, 3) +
                       reinterpret_cast<const char*>(sqlite3_column_text(st, 4))[0];
        }
        sqlite3_finalize(st);
        t.read = std::min(t.read, Seconds(start));
    }

    sqlite3_prepare_v2(db, "SELECT ASSET_ID FROM Asset WHERE NAME = ? COLLATE NOCASE", -1, &st, nullptr);
    start = Clock::now();
    for (long i = 0; i < kSeeks; ++i) {
        std::snprintf(text, sizeof text, "IMG_%06ld.JPG", SoughtRow(i, rows));
        sqlite3_bind_text(st, 1, text, -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW)
            ++t.found;
        sqlite3_reset(st);
    }
    t.byName = Seconds(start);
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, "SELECT NAME FROM Asset WHERE ASSET_ID = ?", -1, &st, nullptr);
    start = Clock::now();
    for (long i = 0; i < kSeeks; ++i) {
        sqlite3_bind_int64(st, 1, SoughtRow(i, rows));
        if (sqlite3_step(st) == SQLITE_ROW)
            ++t.found;
        sqlite3_reset(st);
    }
    t.byId = Seconds(start);
    sqlite3_finalize(st);
    for (const Filter& f : kFilters) {
        FilterTime ft;
        start = Clock::now();
        std::string sql = std::string("SELECT ASSET_ID FROM Asset WHERE ") + f.sql + " ORDER BY ASSET_ID";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "SQLite filter %s: %s\n", f.label, sqlite3_errmsg(db));
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++ft.rows;
            ft.sum += sqlite3_column_int64(st, 0);
        }
        sqlite3_finalize(st);
        ft.seconds = Seconds(start);
        t.filters.push_back(ft);
    }
    sqlite3_close(db);
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    const long rows = argc > 1 ? std::atol(argv[1]) : 200000;
    std::string folder;
    std::filesystem::path made;
    if (argc > 2) {
        folder = argv[2];
    } else {
        made = std::filesystem::temp_directory_path() / ("xbase-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(made);
        folder = made.string();
    }
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    // The two engines take turns, so that other work on the machine weighs on both alike.
    std::vector<Times> xs, ss;
    for (int round = 0; round < rounds; ++round) {
        xs.push_back(RunXBase(folder, rows));
        ss.push_back(RunSqlite(folder, rows));
    }
    const Times x = MedianOf(xs);
    const Times s = MedianOf(ss);
    benchtools::PrintMachine();
    std::printf("%ld rows of the Asset table's shape, medians of %d rounds\n", rows, rounds);
    std::printf("%-28s %10s %10s %8s\n", "", "xBase", "SQLite", "ratio");
    std::printf("%-28s %9.3fs %9.3fs %8.2f\n", "append (one transaction)", x.write, s.write, x.write / s.write);
    std::printf("%-28s %9.3fs %9.3fs %8.2f\n", "update every other row", x.update, s.update, x.update / s.update);
    std::printf("%-28s %9.3fs %9.3fs %8.2f\n", "append, shared and locked", x.sharedWrite, s.write,
                x.sharedWrite / s.write);
    std::printf("%-28s %9.3fs %9.3fs %8.2f\n", "update, shared and locked", x.sharedUpdate, s.update,
                x.sharedUpdate / s.update);
    std::printf("%-28s %9.3fs %9.3fs %8.2f\n", "append, shared, hold per row", x.rowWrite, s.write,
                x.rowWrite / s.write);
    std::printf("%-28s %9.3fs %9.3fs %8.2f\n", "update, shared, hold per row", x.rowUpdate, s.update,
                x.rowUpdate / s.update);
    std::printf("%-28s %9.3fs %9.3fs %8.2f\n", "read back", x.read, s.read, x.read / s.read);
    std::printf("%-28s %10.0f %10.0f %8.2f\n", "seeks by name per second", kSeeks / x.byName, kSeeks / s.byName,
                x.byName / s.byName);
    std::printf("%-28s %10.0f %10.0f %8.2f\n", "seeks by id per second", kSeeks / x.byId, kSeeks / s.byId,
                x.byId / s.byId);
    std::printf("filters through relations (rows found; seconds):\n");
    for (std::size_t i = 0; i < std::size(kFilters); ++i) {
        const FilterTime& a = x.filters[i];
        const FilterTime& b = s.filters[i];
        std::printf("  %-26s %7lld %9.4fs %9.4fs %8.2f\n", kFilters[i].label, a.rows, a.seconds, b.seconds,
                    a.seconds / b.seconds);
        if (a.rows != b.rows || a.sum != b.sum)
            std::printf("  warning: the two engines selected different rows (%lld, %lld)\n", a.rows, b.rows);
    }
    if (x.found != s.found)
        std::printf("warning: the two engines found different rows (%lld, %lld)\n", x.found, s.found);
    if (x.check != s.check)
        std::printf("warning: the two read-backs disagree (%lld, %lld)\n", x.check, s.check);
    if (!made.empty())
        std::filesystem::remove_all(made);
    return 0;
}
