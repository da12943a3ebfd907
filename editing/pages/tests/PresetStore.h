#pragma once
// What the preset tests read and change in the private user store beside the program: the
// stored preset names, read with the sqlite3 tool, and a store that refuses new values.

#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <string>

namespace presettest {

// The value names stored under the page's preset key, as the sqlite3 tool reads them from the
// private store; "no key" when the key is missing.
inline std::string StoredNames(const std::string& presetKey)
{
    testsupport::TempDir folder("lumvex-presets");
    const std::string query = "SELECT coalesce((SELECT group_concat(name, '|') FROM (SELECT v.name FROM vals v "
                              "WHERE v.key = k.id ORDER BY v.name)), '') FROM keys k JOIN keys p ON k.parent = p.id "
                              "WHERE p.name = 'Presets' AND k.name = '" +
                              presetKey + "';";
    std::string out =
        testsupport::RunTool({"sqlite3", std::getenv("LUMVEX_USER_SETTINGS"), query}, "", folder.file("out.txt"));
    if (out.empty())
        return "no key";
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// A store that takes nothing new under the presets: a trigger put in beside the program.
inline void RefuseNewValues(bool refuse)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(std::getenv("LUMVEX_USER_SETTINGS"), &db), SQLITE_OK);
    const char* sql = refuse ? "CREATE TRIGGER refuse BEFORE INSERT ON vals BEGIN SELECT RAISE(ABORT, 'full'); END"
                             : "DROP TRIGGER IF EXISTS refuse";
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

} // namespace presettest
