#pragma once
// SQLite helpers of the catalogue benches.

#include <sqlite3.h>

#include <cstdio>

// Runs the statements; false (with SQLite's message on stderr) when one fails.
inline bool Exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK)
        return true;
    std::fprintf(stderr, "SQLite: %s\n", error ? error : "?");
    sqlite3_free(error);
    return false;
}
