// The settings store (the registry layer) beside SQLite used directly with the same schema, the
// same journal mode and the same synchronisation, on files in a temporary folder.
//
//     cmake --build build/bench --target settings_bench
//     build/bench/bin/settings_bench [operations [rounds]]      (20000 and 5 by default)
//
// Writes: RegSetValueEx of a DWORD under a key five levels deep ("Software\Qor Systems\Lumvex\70
// \Bench"), a thousand names set over and over, each write its own transaction as the store makes
// it; SQLite alone runs BEGIN IMMEDIATE, the same INSERT ... ON CONFLICT DO UPDATE into the value
// table and COMMIT, with statements prepared once. The store does more for each write (it gives
// the key and its ancestors a new change stamp, which the key watchers of every process read, and
// which finds a key that is gone); the ratio shows what that costs. Reads: RegQueryValueEx of
// the same values beside the same SELECT. Each round runs both sides, taking turns; the figures
// are the medians of the rounds.

#include "BenchTools.h"
#include "platform/settings/Registry.h"

#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using benchtools::Median;
using benchtools::Now;

// The store's schema, as its hive files hold it.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS keys(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    parent INTEGER NOT NULL,
    name TEXT NOT NULL COLLATE NOCASE,
    stamp INTEGER NOT NULL DEFAULT 0,
    UNIQUE(parent, name));
CREATE TABLE IF NOT EXISTS vals(
    key INTEGER NOT NULL,
    name TEXT NOT NULL COLLATE NOCASE,
    type INTEGER NOT NULL,
    data BLOB NOT NULL,
    PRIMARY KEY(key, name)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS counter(id INTEGER PRIMARY KEY, value INTEGER NOT NULL);
INSERT OR IGNORE INTO keys(id, parent, name) VALUES(1, 0, '');
INSERT OR IGNORE INTO counter(id, value) VALUES(1, 0);
)sql";

constexpr int kNames = 1000;
constexpr sqlite3_int64 kKey = 6; // the fifth level below the root

std::string Name(int i)
{
    return "Value" + std::to_string(i % kNames);
}

// SQLite alone, prepared once, on its own file.
struct Raw {
    sqlite3* db = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* get = nullptr;

    bool Open(const std::string& path)
    {
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
            return false;
        sqlite3_busy_timeout(db, 10000);
        if (sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;", nullptr, nullptr, nullptr) !=
                SQLITE_OK ||
            sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
        for (int level = 2; level <= kKey; ++level) {
            const std::string insert = "INSERT OR IGNORE INTO keys(id, parent, name) VALUES(" + std::to_string(level) +
                                       ", " + std::to_string(level - 1) + ", 'k" + std::to_string(level) + "')";
            sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr);
        }
        return sqlite3_prepare_v2(db, "BEGIN IMMEDIATE", -1, &begin, nullptr) == SQLITE_OK &&
               sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr) == SQLITE_OK &&
               sqlite3_prepare_v2(db,
                                  "INSERT INTO vals(key, name, type, data) VALUES(?1, ?2, ?3, ?4) ON CONFLICT(key, "
                                  "name) DO UPDATE SET type = excluded.type, data = excluded.data",
                                  -1, &set, nullptr) == SQLITE_OK &&
               sqlite3_prepare_v2(db, "SELECT type, data FROM vals WHERE key = ?1 AND name = ?2", -1, &get,
                                  nullptr) == SQLITE_OK;
    }

    ~Raw()
    {
        for (sqlite3_stmt* s : {begin, commit, set, get})
            sqlite3_finalize(s);
        sqlite3_close(db);
    }

    static bool Once(sqlite3_stmt* s)
    {
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        return rc == SQLITE_DONE;
    }

    bool Write(int i)
    {
        const DWORD value = static_cast<DWORD>(i);
        const std::string name = Name(i);
        sqlite3_bind_int64(set, 1, kKey);
        sqlite3_bind_text(set, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(set, 3, REG_DWORD);
        sqlite3_bind_blob(set, 4, &value, sizeof value, SQLITE_TRANSIENT);
        return Once(begin) && Once(set) && Once(commit);
    }

    bool Read(int i)
    {
        const std::string name = Name(i);
        sqlite3_bind_int64(get, 1, kKey);
        sqlite3_bind_text(get, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        DWORD value = 0;
        const bool found = sqlite3_step(get) == SQLITE_ROW && sqlite3_column_bytes(get, 1) == sizeof value;
        if (found)
            std::memcpy(&value, sqlite3_column_blob(get, 1), sizeof value);
        sqlite3_reset(get);
        return found;
    }
};

bool StoreWrite(HKEY key, int i)
{
    const DWORD value = static_cast<DWORD>(i);
    return RegSetValueEx(key, Name(i).c_str(), REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
           ERROR_SUCCESS;
}

bool StoreRead(HKEY key, int i)
{
    DWORD value = 0, size = sizeof value, type = 0;
    return RegQueryValueEx(key, Name(i).c_str(), &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS;
}

// Operations per second of count operations.
double Rate(int count, const std::function<bool(int)>& operation, bool* ok)
{
    const double start = Now();
    for (int i = 0; i < count; ++i)
        *ok = operation(i) && *ok;
    return count / (Now() - start);
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int count = argc > 1 ? std::max(kNames, std::atoi(argv[1])) : 20000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("settings_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    setenv("LUMVEX_USER_SETTINGS", (folder / "user.db").c_str(), 1);
    setenv("LUMVEX_MACHINE_SETTINGS", (folder / "machine.db").c_str(), 1);
    Raw raw;
    HKEY key = nullptr;
    if (!raw.Open((folder / "raw.db").string()) ||
        RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Qor Systems\\Lumvex\\70\\Bench", KEY_ALL_ACCESS, &key) !=
            ERROR_SUCCESS) {
        std::fprintf(stderr, "cannot make the stores in %s\n", folder.c_str());
        return 1;
    }
    benchtools::PrintMachine();
    std::printf("%d operations per round, %d rounds, medians of the rounds (operations per second)\n", count, rounds);
    std::vector<double> storeWrites, rawWrites, storeReads, rawReads;
    bool ok = true;
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn + round) % 2 == 0) {
                storeWrites.push_back(Rate(count, [&](int i) { return StoreWrite(key, i + round); }, &ok));
                storeReads.push_back(Rate(count, [&](int i) { return StoreRead(key, i); }, &ok));
            } else {
                rawWrites.push_back(Rate(count, [&](int i) { return raw.Write(i + round); }, &ok));
                rawReads.push_back(Rate(count, [&](int i) { return raw.Read(i); }, &ok));
            }
        }
    }
    const auto line = [](const char* what, double store, double sqlite, const char* goal) {
        std::printf("%-7s store %9.0f /s   SQLite alone %9.0f /s   store / SQLite %5.2f%s\n", what, store, sqlite,
                    store / sqlite, goal);
    };
    line("writes", Median(storeWrites), Median(rawWrites), "   (goal: at least 0.5)");
    line("reads", Median(storeReads), Median(rawReads), "");
    RegCloseKey(key);
    RegCloseStores();
    std::filesystem::remove_all(folder);
    if (!ok)
        std::printf("FAILED: an operation did not succeed\n");
    return ok ? 0 : 1;
}
