#pragma once
// The search half of catalogue_bench: what the add step writes besides names (dates, a notes memo
// with words, two file types), then 300 nested categories with 150,000 links and two keywords per
// asset, and every kind of search and the calendar's date counts, in the catalogue and in SQLite
// on the same rows.

#include "platform/base/Time.h"

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

class CDBConnection;

namespace searchbench {

// Asset i's creation time, notes and file type (0 or 1), the same in both stores.
FILETIME CreatedOf(long i);
std::string NotesOf(long i);
int FileTypeOf(long i);

// The file type names the catalogue is given before the assets.
extern const char* const kFileTypeNames[2];

// One search kind's figures on one side: median seconds, rows found and a sum of their asset
// numbers, so that equal rows can be told from equal counts.
struct Figures {
    double seconds = 0;
    double cpu = 0; // median processor seconds of this thread (steadier than seconds on a busy machine)
    long rows = -1;
    unsigned long long sum = 0;
};

struct Side {
    double grow = 0; // categories, links and keywords added
    std::vector<Figures> searches;
};

// What the catalogue side needs from the add step: the assets' ids in order, the folder
// "/d0" on the first root and the two file types' ids.
struct OurCatalogue {
    CDBConnection* connection = nullptr;
    const std::vector<std::int64_t>* assetIds = nullptr;
    std::int64_t treeFolderId = 0;
    std::int64_t fileTypeIds[2] = {};
};

// Each grows its store and runs every search kind; false when a step fails.
bool RunOurSearches(const OurCatalogue& catalogue, Side& side);
// The SQLite store has the add step's tables: folder(id, root, parent, name = full path) and
// asset(id = number + 1, folder, name, type = 0 or 1, created, notes, ...).
bool RunSqliteSearches(sqlite3* db, long assets, Side& side);

void PrintSearches(const Side& ours, const Side& sqlite);

} // namespace searchbench
