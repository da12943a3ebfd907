#pragma once
// The search half of catalogue_bench: what the add step writes besides names (dates, a notes memo
// with words, two file types), then 300 nested categories with 150,000 links and two keywords per
// asset, and every kind of search and the calendar's date counts, in the catalogue and in SQLite
// on the same rows. The two stores take turns step by step (SearchSide, RunSearches).

#include "platform/base/Time.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDBConnection;

namespace searchbench {

// ---- taking turns

inline double ThreadCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The wall and processor seconds of one step (processor time of the bench's thread: steadier
// than wall time on a busy machine).
struct Took {
    double seconds = 0, cpu = 0;
};

inline bool Time(const std::function<bool()>& step, Took& took)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpu();
    const bool ok = step();
    took.cpu = ThreadCpu() - cpuStart;
    took.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return ok;
}

// One turn: both sides do the step, the catalogue first when oursFirst (callers change it every
// turn, so that neither side always finds the other's pages in the caches).
inline bool Turn(bool oursFirst, const std::function<bool()>& ours, const std::function<bool()>& sqlite, Took& a,
                 Took& b)
{
    if (oursFirst)
        return Time(ours, a) && Time(sqlite, b);
    return Time(sqlite, b) && Time(ours, a);
}

inline double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// ---- the rows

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
    double grow = 0;                // categories, links and keywords added: the sum of the turns
    std::vector<double> growRatios; // each turn's time over the other side's in the same turn
    std::vector<Figures> searches;
};

// One store's part in the searches: each step is timed by RunSearches, the two sides taking turns.
class SearchSide {
public:
    virtual ~SearchSide() = default;
    // What the searches need and is not timed (the catalogue's field ids).
    virtual bool Prepare() = 0;
    // The 300 categories and their links to every asset.
    virtual bool AddCategories() = 0;
    // The keywords of assets first .. end - 1.
    virtual bool AddKeywords(long first, long end) = 0;
    // The last of the growth (SQLite's indexes over the asset columns the searches test).
    virtual bool FinishGrowth() = 0;
    virtual bool Search(int kind, Figures& figures) = 0;
};

// What the catalogue side needs from the add step: the assets' ids in order, the folder
// "/d0" on the first root and the two file types' ids.
struct OurCatalogue {
    CDBConnection* connection = nullptr;
    const std::vector<std::int64_t>* assetIds = nullptr;
    std::int64_t treeFolderId = 0;
    std::int64_t fileTypeIds[2] = {};
};

std::unique_ptr<SearchSide> MakeOurSide(const OurCatalogue& catalogue);
// The SQLite store has the add step's tables: folder(id, root, parent, name = full path) and
// asset(id = number + 1, folder, name, type = 0 or 1, created, notes, ...).
std::unique_ptr<SearchSide> MakeSqliteSide(sqlite3* db, long assets);

// Grows both stores and runs every search kind on both, taking turns (who goes first changes
// every turn); false when a step fails on either side.
bool RunSearches(SearchSide& ours, SearchSide& sqlite, long assets, Side& ourFigures, Side& sqliteFigures);

void PrintSearches(const Side& ours, const Side& sqlite);

} // namespace searchbench
