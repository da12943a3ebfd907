// The search half of catalogue_bench (see CatalogueSearchBench.h).

#include "CatalogueSearchBench.h"

#include "BenchSqlite.h"
#include "catalogue/operations/CategoryInterface.h"
#include "catalogue/operations/DBCatalog.h"
#include "catalogue/operations/DBConnection.h"
#include "catalogue/operations/LookupListInterface.h"
#include "catalogue/operations/QueryInterface.h"
#include "catalogue/operations/search/Search.h"
#include "catalogue/tables/FieldSetTables.h"
#include "catalogue/tables/LookupValueTables.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <unordered_map>

namespace searchbench {
namespace {

constexpr int kBatch = 500;
// The most the catalogue may take over SQLite's time: for the growth and the searches that were
// held up waiting, 1.5; for the other searches, 3.
constexpr double kGoal = 1.5;
constexpr std::uint64_t kTicksPerHour = 36000000000ULL;
constexpr std::uint64_t kTicksPerDay = 24 * kTicksPerHour;

// 6 categories, each with 7 below it, each of those with 6: 300 in three levels. Category n is
// numbered through the levels: 0-5, then 6-47, then the 252 leaves 48-299.
constexpr int kTop = 6, kMiddle = 42, kLeaves = 252, kCategories = kTop + kMiddle + kLeaves;
int ParentOf(int n) { return n < kTop ? -1 : n < kTop + kMiddle ? (n - kTop) / 7 : kTop + (n - kTop - kMiddle) / 6; }

// Asset i's leaf categories: none for every tenth, a second for two of three of the rest - 150,000
// links on 100,000 assets.
std::vector<int> LeavesOf(long i)
{
    if (i % 10 == 9)
        return {};
    const int first = static_cast<int>((i * 31) % kLeaves);
    if (i % 3 == 2)
        return {kTop + kMiddle + first};
    const int second = static_cast<int>((first + 1 + (i / 3) % 250) % kLeaves);
    return {kTop + kMiddle + first, kTop + kMiddle + second};
}

constexpr int kKeywords = 50;
std::vector<int> KeywordsOf(long i)
{
    const int a = static_cast<int>(i % kKeywords), b = static_cast<int>((i / kKeywords + 13) % kKeywords);
    return a == b ? std::vector<int>{a} : std::vector<int>{a, b};
}

const char* const kWords[] = {"sea",    "seaside", "sun",     "sunset", "red",   "redwood", "car",    "cart",
                              "sky",    "skyline", "rock",    "rocky",  "tree",  "trees",   "boat",   "boats",
                              "bird",   "birds",   "snow",    "snowman", "lake", "lakes",   "city",   "night",
                              "beach",  "dog",     "cat",     "horse",  "river", "bridge",  "tower",  "field",
                              "flower", "garden",  "market",  "street", "window", "door",   "mountain", "cloud"};
constexpr long kWordCount = sizeof kWords / sizeof kWords[0];

std::uint64_t Ticks(int year, int month, int day)
{
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    return FileTimeToU64(ft);
}

FILETIME FromTicks(std::uint64_t ticks) { return U64ToFileTime(ticks); }

// The searches, the same on both sides.
enum Kind {
    kFolderTree,
    kCategoriesAny,
    kCategoriesAll,
    kUncategorised,
    kNameAndType,
    kDateRanges,
    kLookupAny,
    kLookupAll,
    kWordsAny,
    kWordsAll,
    kWordsWhole,
    kFileMask,
    kCountByMonth,
    kCountByDay,
    kKinds
};
const char* const kLabels[kKinds] = {"folder sub-tree",        "categories any (sub-trees)", "categories all (sub-trees)",
                                     "uncategorised",          "name text and file type",    "two date ranges",
                                     "keywords any",           "keywords all",               "words any",
                                     "words all",              "whole words any",            "file mask",
                                     "date counts by month",   "date counts by day"};
double GoalOf(int kind)
{
    return kind == kUncategorised || kind == kLookupAny || kind == kLookupAll ? kGoal : 3;
}
const int kAnyCategories[] = {0, 3}, kAllCategories[] = {1, 4};
const int kAnyKeywords[] = {5, 17}, kAllKeywords[] = {5, 18};
const char* const kAnyWords[] = {"sunset", "boats"};
const char* const kAllWords[] = {"sea", "red"};
const char* const kWholeWords[] = {"sea", "car"};
const char* const kNameText = "G_01";
const char* const kMask = "img_00*5.jpg";

struct Range {
    std::uint64_t low, high;
};
std::vector<Range> DateRanges()
{
    return {{Ticks(2003, 1, 1), Ticks(2004, 1, 1) - 1}, {Ticks(2007, 6, 1), Ticks(2007, 9, 1) - 1}};
}

// LUMVEX_BENCH_SEARCH_ROUNDS: how often each kind runs (3 by default; more for a profile).
int Rounds()
{
    const char* text = std::getenv("LUMVEX_BENCH_SEARCH_ROUNDS");
    const int rounds = text ? std::atoi(text) : 0;
    return rounds > 0 ? rounds : 3;
}

// LUMVEX_BENCH_SEARCHES: the kinds to run, as their numbers in the printed table from 1, separated
// by commas (every kind by default).
bool Selected(int kind)
{
    const char* text = std::getenv("LUMVEX_BENCH_SEARCHES");
    if (!text || !*text)
        return true;
    for (const char* p = text; *p;) {
        char* end = nullptr;
        const long n = std::strtol(p, &end, 10);
        if (end == p)
            return false;
        if (n == kind + 1)
            return true;
        p = *end == ',' ? end + 1 : end;
    }
    return false;
}

// ---- The catalogue ----

class OurSide : public SearchSide {
public:
    explicit OurSide(const OurCatalogue& catalogue)
        : c(catalogue), catalog(*catalogue.connection->GetCore().GetCatalog())
    {
    }

    bool Prepare() override;
    bool AddCategories() override;
    bool AddKeywords(long first, long end) override;
    bool FinishGrowth() override { return true; }
    bool Search(int kind, Figures& figures) override;

    const OurCatalogue& c;
    CDBCatalog& catalog;
    std::vector<std::int64_t> categoryIds = std::vector<std::int64_t>(kCategories);
    std::vector<std::int64_t> keywordIds = std::vector<std::int64_t>(kKeywords);
    std::unordered_map<std::int64_t, long> numberOf;
    std::int64_t keywordsField = 0, keywordsList = 0, notesField = 0, createdField = 0;
};

bool OurSide::Prepare()
{
    const std::vector<std::int64_t>& assets = *c.assetIds;
    for (long i = 0; i < static_cast<long>(assets.size()); ++i)
        numberOf[assets[i]] = i;
    FieldSetFieldRecCollection fields(true);
    if (catalog.FieldSetField().ListAllFields(fields) != DB_STATUS_SUCCESS)
        return false;
    for (std::int32_t i = 0; i < fields.GetCount(); ++i) {
        const CDBFieldSetFieldRec& f = *fields.GetAt(i);
        if (f.fieldTableId != 0)
            continue;
        if (f.columnName == "KEYWORDS") {
            keywordsField = f.fieldId;
            keywordsList = f.lookupListId;
        } else if (f.columnName == "NOTES") {
            notesField = f.fieldId;
        } else if (f.columnName == "FTCREATED") {
            createdField = f.fieldId;
        }
    }
    return keywordsField && notesField && createdField;
}

bool OurSide::AddCategories()
{
    CDBCategoryInterface& categories = *c.connection->GetCategoryInterface();
    CDBCategoryRootRec root;
    root.name = "Subjects";
    std::int64_t top = 0;
    if (categories.AddCategoryRoot(&root, &top, 1) != DB_STATUS_SUCCESS)
        return false;
    for (int n = 0; n < kCategories; ++n) {
        CDBCategoryRec category;
        category.categoryRootId = root.categoryRootId;
        category.name = "c" + std::to_string(n);
        const int parent = ParentOf(n);
        if (categories.AddCategory(parent < 0 ? top : categoryIds[parent], &category) != DB_STATUS_SUCCESS)
            return false;
        categoryIds[n] = category.categoryId;
    }
    std::vector<std::vector<std::int64_t>> members(kCategories);
    const std::vector<std::int64_t>& assets = *c.assetIds;
    for (long i = 0; i < static_cast<long>(assets.size()); ++i) {
        for (int leaf : LeavesOf(i))
            members[leaf].push_back(assets[i]);
    }
    for (int n = 0; n < kCategories; ++n) {
        if (members[n].empty())
            continue;
        if (categories.AddAssetsToCategory(categoryIds[n], members[n].data(),
                                           static_cast<std::int32_t>(members[n].size())) != DB_STATUS_SUCCESS)
            return false;
    }
    return true;
}

// The keyword items come with the first turn; each batch of 500 assets' rows is one batch of the
// connection.
bool OurSide::AddKeywords(long first, long end)
{
    CDBLookupListInterface& lists = *c.connection->GetLookupListInterface();
    for (int k = 0; first == 0 && k < kKeywords; ++k) {
        CDBLookupListItemRec item;
        item.listId = keywordsList;
        item.key = item.value = "keyword" + std::to_string(k);
        if (lists.AddLookupListItem(&item) != DB_STATUS_SUCCESS)
            return false;
        keywordIds[k] = item.itemId;
    }
    CDBConnection& connection = *c.connection;
    const std::vector<std::int64_t>& assets = *c.assetIds;
    for (long i = first; i < end; ++i) {
        if ((i - first) % kBatch == 0 && connection.StartOptimization(DB_BATCH_ASSETS) != DB_STATUS_SUCCESS)
            return false;
        for (int k : KeywordsOf(i)) {
            if (catalog.LookupValueItem().AddRecord(assets[i], keywordsField, keywordIds[k]) != DB_STATUS_SUCCESS)
                return false;
        }
        if ((i - first + 1) % kBatch == 0 || i + 1 == end)
            connection.EndOptimization();
    }
    return true;
}

CDBQueryPhraseRec Phrase(const std::string& field, int code, const std::string& values)
{
    CDBQueryPhraseRec phrase;
    phrase.Set(field.c_str(), code, values.c_str());
    return phrase;
}

std::string Join(std::int64_t a, std::int64_t b)
{
    return std::to_string(a) + CDBQueryPhraseRec::kValueSeparator + std::to_string(b);
}

// The criteria of one kind, in the query interface's terms.
struct Criteria {
    const char* mask = "";
    std::vector<std::int64_t> folders, categories, wordFields;
    std::vector<CCalendarDateRange> ranges;
    std::int64_t dateField = 0;
    std::vector<CDBQueryPhraseRec> phrases;
    std::vector<std::string> words;
    std::uint16_t flags = 0;
};

Criteria CriteriaOf(const OurSide& o, int kind)
{
    Criteria c;
    switch (kind) {
    case kFolderTree:
        c.folders = {o.c.treeFolderId};
        c.flags = SEARCH_FOLDER_SUBTREE;
        break;
    case kCategoriesAny:
    case kCategoriesAll: {
        const int* chosen = kind == kCategoriesAny ? kAnyCategories : kAllCategories;
        c.categories = {o.categoryIds[chosen[0]], o.categoryIds[chosen[1]]};
        c.flags = SEARCH_CATEGORY_SUBTREE | (kind == kCategoriesAll ? SEARCH_ALL_CATEGORIES : 0);
        break;
    }
    case kUncategorised:
        c.flags = SEARCH_UNCATEGORIZED;
        break;
    case kNameAndType:
        c.phrases = {Phrase("NAME", QP_CONTAINS, kNameText),
                     Phrase("FileTypeID", QP_EQUAL, std::to_string(o.c.fileTypeIds[1]))};
        break;
    case kDateRanges:
        c.dateField = o.createdField;
        for (const Range& r : DateRanges())
            c.ranges.push_back({FromTicks(r.low), FromTicks(r.high)});
        break;
    case kLookupAny:
    case kLookupAll: {
        const int* chosen = kind == kLookupAny ? kAnyKeywords : kAllKeywords;
        c.phrases = {Phrase(std::to_string(o.keywordsField), kind == kLookupAny ? QP_ANY : QP_ALL,
                            Join(o.keywordIds[chosen[0]], o.keywordIds[chosen[1]]))};
        break;
    }
    case kWordsAny:
    case kWordsAll:
    case kWordsWhole: {
        const char* const* words = kind == kWordsAny ? kAnyWords : kind == kWordsAll ? kAllWords : kWholeWords;
        c.words = {words[0], words[1]};
        c.wordFields = {o.notesField};
        c.flags = SEARCH_WORDS | SEARCH_WORDS_EVERYWHERE | (kind == kWordsAll ? SEARCH_ALL_WORDS : 0) |
                  (kind == kWordsWhole ? SEARCH_WHOLE_WORDS : 0);
        break;
    }
    case kFileMask:
        c.mask = kMask;
        break;
    }
    return c;
}

bool OurSide::Search(int kind, Figures& f)
{
    OurSide& o = *this;
    CDBQueryInterface& queries = *o.c.connection->GetQueryInterface();
    if (kind == kCountByMonth || kind == kCountByDay) {
        CollectionClass<CDBDateCountRec> counts(true);
        if (queries.GetDateCount(o.createdField, 0, 0, {}, {}, kind == kCountByMonth ? 1 : 2, nullptr, 0, &counts) !=
            DB_STATUS_SUCCESS)
            return false;
        f.rows = counts.GetCount();
        for (std::int32_t i = 0; i < counts.GetCount(); ++i)
            f.sum += static_cast<unsigned long long>(counts.GetAt(i)->count);
        return true;
    }
    const Criteria c = CriteriaOf(o, kind);
    CollectionClass<CDBAssetRec> result(true);
    const int status = queries.GetAssetList(
        c.mask, c.folders.data(), static_cast<int>(c.folders.size()), c.categories.data(),
        static_cast<int>(c.categories.size()), c.ranges.data(), static_cast<int>(c.ranges.size()), c.dateField,
        c.phrases.data(), static_cast<int>(c.phrases.size()), c.words.data(), static_cast<int>(c.words.size()),
        c.wordFields.data(), static_cast<int>(c.wordFields.size()), 0, c.flags, nullptr, 0, nullptr, &result, nullptr);
    if (status != DB_STATUS_SUCCESS) {
        std::fprintf(stderr, "%s: %d\n", kLabels[kind], status);
        return false;
    }
    f.rows = result.GetCount();
    for (std::int32_t i = 0; i < result.GetCount(); ++i) {
        const auto found = o.numberOf.find(result.GetAt(i)->assetId);
        f.sum += found == o.numberOf.end() ? 0 : static_cast<unsigned long long>(found->second);
    }
    return true;
}

// ---- SQLite ----

std::string SqlWhere(int kind)
{
    auto subtrees = [](const int* chosen, int which) {
        return "id IN (SELECT asset FROM joins WHERE cat IN (WITH RECURSIVE sub(id) AS (VALUES(" +
               std::to_string(chosen[which] + 1) +
               ") UNION SELECT category.id FROM category JOIN sub ON category.parent = sub.id) SELECT id FROM sub))";
    };
    auto keyword = [](int k) { return "id IN (SELECT asset FROM kw WHERE item = " + std::to_string(k + 1) + ")"; };
    auto has = [](const char* w) { return "instr(upper(notes), upper('" + std::string(w) + "')) > 0"; };
    auto whole = [](const char* w) {
        return "instr(' ' || upper(notes) || ' ', ' ' || upper('" + std::string(w) + "') || ' ') > 0";
    };
    switch (kind) {
    case kFolderTree:
        return "folder IN (SELECT id FROM folder WHERE root = 0 AND name LIKE '/d0/%')";
    case kCategoriesAny:
        return "(" + subtrees(kAnyCategories, 0) + " OR " + subtrees(kAnyCategories, 1) + ")";
    case kCategoriesAll:
        return subtrees(kAllCategories, 0) + " AND " + subtrees(kAllCategories, 1);
    case kUncategorised:
        return "id NOT IN (SELECT asset FROM joins)";
    case kNameAndType:
        return "instr(upper(name), '" + std::string(kNameText) + "') > 0 AND type = 1";
    case kDateRanges: {
        std::string sql;
        for (const Range& r : DateRanges())
            sql += (sql.empty() ? "(" : " OR ") + std::string("(created >= ") + std::to_string(r.low) +
                   " AND created <= " + std::to_string(r.high) + ")";
        return sql + ")";
    }
    case kLookupAny:
        return "id IN (SELECT asset FROM kw WHERE item IN (" + std::to_string(kAnyKeywords[0] + 1) + ", " +
               std::to_string(kAnyKeywords[1] + 1) + "))";
    case kLookupAll:
        return keyword(kAllKeywords[0]) + " AND " + keyword(kAllKeywords[1]);
    case kWordsAny:
        return "(" + has(kAnyWords[0]) + " OR " + has(kAnyWords[1]) + ")";
    case kWordsAll:
        return has(kAllWords[0]) + " AND " + has(kAllWords[1]);
    case kWordsWhole:
        return "(" + whole(kWholeWords[0]) + " OR " + whole(kWholeWords[1]) + ")";
    case kFileMask:
        return "lower(name) GLOB '" + std::string(kMask) + "'";
    }
    return "0";
}

bool Rows(sqlite3* db, const std::string& sql, const std::function<void(sqlite3_stmt*)>& row)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "SQLite: %s\n%s\n", sqlite3_errmsg(db), sql.c_str());
        return false;
    }
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        row(statement);
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE;
}

class SqliteSide : public SearchSide {
public:
    SqliteSide(sqlite3* db, long assets) : db_(db), assets_(assets) {}
    ~SqliteSide() override
    {
        sqlite3_finalize(join_);
        sqlite3_finalize(keyword_);
    }

    bool Prepare() override;
    bool AddCategories() override;
    bool AddKeywords(long first, long end) override;
    // The indexes the date and file-type searches use, made once the rows are in.
    bool FinishGrowth() override
    {
        return Exec(db_, "CREATE INDEX asset_created ON asset(created); CREATE INDEX asset_type ON asset(type);");
    }
    bool Search(int kind, Figures& figures) override;

private:
    // Runs statement for the assets' rows, in transactions of a batch of assets.
    bool Insert(sqlite3_stmt* statement, long first, long end, std::vector<int> (*valuesOf)(long));

    sqlite3* db_;
    long assets_;
    sqlite3_stmt *join_ = nullptr, *keyword_ = nullptr;
};

bool SqliteSide::Prepare()
{
    return Exec(db_, "CREATE TABLE category(id INTEGER PRIMARY KEY, parent INTEGER, name TEXT);"
                     "CREATE INDEX category_parent ON category(parent);"
                     "CREATE TABLE joins(asset INTEGER, cat INTEGER);"
                     "CREATE INDEX joins_cat ON joins(cat, asset); CREATE INDEX joins_asset ON joins(asset);"
                     "CREATE TABLE kw(asset INTEGER, item INTEGER);"
                     "CREATE INDEX kw_item ON kw(item, asset); CREATE INDEX kw_asset ON kw(asset);") &&
           sqlite3_prepare_v2(db_, "INSERT INTO joins VALUES(?, ?)", -1, &join_, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db_, "INSERT INTO kw VALUES(?, ?)", -1, &keyword_, nullptr) == SQLITE_OK;
}

bool SqliteSide::Insert(sqlite3_stmt* statement, long first, long end, std::vector<int> (*valuesOf)(long))
{
    bool ok = true;
    for (long i = first; ok && i < end; ++i) {
        if ((i - first) % kBatch == 0)
            ok = Exec(db_, "BEGIN");
        for (int value : valuesOf(i)) {
            sqlite3_bind_int64(statement, 1, i + 1);
            sqlite3_bind_int(statement, 2, value + 1);
            ok = ok && sqlite3_step(statement) == SQLITE_DONE;
            sqlite3_reset(statement);
        }
        if ((i - first + 1) % kBatch == 0 || i + 1 == end)
            ok = ok && Exec(db_, "COMMIT");
    }
    return ok;
}

bool SqliteSide::AddCategories()
{
    bool ok = Exec(db_, "BEGIN");
    for (int n = 0; ok && n < kCategories; ++n) {
        const std::string sql = "INSERT INTO category VALUES(" + std::to_string(n + 1) + ", " +
                                std::to_string(ParentOf(n) + 1) + ", 'c" + std::to_string(n) + "')";
        ok = Exec(db_, sql.c_str());
    }
    return ok && Exec(db_, "COMMIT") && Insert(join_, 0, assets_, LeavesOf);
}

bool SqliteSide::AddKeywords(long first, long end)
{
    return Insert(keyword_, first, end, KeywordsOf);
}

bool SqliteSide::Search(int kind, Figures& f)
{
    f.rows = 0;
    if (kind == kCountByMonth || kind == kCountByDay) {
        const std::string sql = std::string("SELECT COUNT(*) FROM asset WHERE created > 0 GROUP BY strftime('") +
                                (kind == kCountByMonth ? "%Y%m" : "%Y%m%d") +
                                "', created / 864000000000.0 + 2305813.5)";
        return Rows(db_, sql, [&](sqlite3_stmt* s) {
            ++f.rows;
            f.sum += static_cast<unsigned long long>(sqlite3_column_int64(s, 0));
        });
    }
    // Whole rows, as the catalogue's search hands over whole asset records.
    return Rows(db_, "SELECT * FROM asset WHERE " + SqlWhere(kind), [&](sqlite3_stmt* s) {
        ++f.rows;
        f.sum += static_cast<unsigned long long>(sqlite3_column_int64(s, 0) - 1);
        std::string name = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
    });
}

// Turns of this many assets' keywords: the growth takes turns too.
constexpr long kKeywordTurn = 10 * kBatch;

bool Grow(SearchSide& ours, SearchSide& sqlite, long assets, Side& a, Side& b)
{
    int turn = 0;
    auto take = [&](const std::function<bool(SearchSide&)>& step) {
        Took x, y;
        if (!Turn(turn++ % 2 == 0, [&] { return step(ours); }, [&] { return step(sqlite); }, x, y))
            return false;
        a.grow += x.seconds;
        b.grow += y.seconds;
        if (y.seconds > 0 && x.seconds > 0) {
            a.growRatios.push_back(x.seconds / y.seconds);
            b.growRatios.push_back(y.seconds / x.seconds);
        }
        return true;
    };
    if (!take([](SearchSide& s) { return s.AddCategories(); }))
        return false;
    for (long first = 0; first < assets; first += kKeywordTurn) {
        const long end = std::min(assets, first + kKeywordTurn);
        if (!take([&](SearchSide& s) { return s.AddKeywords(first, end); }))
            return false;
    }
    return take([](SearchSide& s) { return s.FinishGrowth(); });
}

// Each kind Rounds() times on both sides; the figures of the last round with the median times.
bool MeasureKind(SearchSide& ours, SearchSide& sqlite, int kind, Figures& a, Figures& b)
{
    std::vector<double> times[2], cpu[2];
    for (int r = 0, rounds = Rounds(); r < rounds; ++r) {
        Figures x, y;
        Took tx, ty;
        if (!Turn(r % 2 == 0, [&] { return ours.Search(kind, x); }, [&] { return sqlite.Search(kind, y); }, tx, ty)) {
            std::fprintf(stderr, "%s failed\n", kLabels[kind]);
            return false;
        }
        times[0].push_back(tx.seconds);
        cpu[0].push_back(tx.cpu);
        times[1].push_back(ty.seconds);
        cpu[1].push_back(ty.cpu);
        a = x;
        b = y;
    }
    a.seconds = Median(times[0]);
    a.cpu = Median(cpu[0]);
    b.seconds = Median(times[1]);
    b.cpu = Median(cpu[1]);
    return true;
}

} // namespace

const char* const kFileTypeNames[2] = {"JPEG", "PNG"};

FILETIME CreatedOf(long i)
{
    const std::uint64_t day = static_cast<std::uint64_t>((i * 7919L) % 3650), hour = static_cast<std::uint64_t>(i % 24);
    return FromTicks(Ticks(2000, 1, 1) + day * kTicksPerDay + hour * kTicksPerHour);
}

std::string NotesOf(long i)
{
    return std::string(kWords[i % kWordCount]) + " " + kWords[(i / kWordCount) % kWordCount] + " " +
           kWords[(i * 7 + 3) % kWordCount];
}

int FileTypeOf(long i) { return static_cast<int>(i % 2); }

std::unique_ptr<SearchSide> MakeOurSide(const OurCatalogue& catalogue)
{
    return std::make_unique<OurSide>(catalogue);
}

std::unique_ptr<SearchSide> MakeSqliteSide(sqlite3* db, long assets)
{
    return std::make_unique<SqliteSide>(db, assets);
}

bool RunSearches(SearchSide& ours, SearchSide& sqlite, long assets, Side& a, Side& b)
{
    if (!ours.Prepare() || !sqlite.Prepare() || !Grow(ours, sqlite, assets, a, b))
        return false;
    a.searches.resize(kKinds);
    b.searches.resize(kKinds);
    for (int kind = 0; kind < kKinds; ++kind) {
        if (Selected(kind) && !MeasureKind(ours, sqlite, kind, a.searches[kind], b.searches[kind]))
            return false;
    }
    return true;
}

void PrintSearches(const Side& ours, const Side& sqlite)
{
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    const double grow = ratio(ours.grow, sqlite.grow);
    std::printf("%-36s %9.3fs %9.3fs %8.2f %8.2f%s\n", "add 300 categories, links, keywords", ours.grow, sqlite.grow,
                grow, Median(ours.growRatios), grow > kGoal ? "  (goal 1.5)" : "");
    std::printf("\n%-28s %8s %8s %10s %10s %8s %10s %10s %8s\n", "search (median)", "rows", "SQLite",
                "catalogue", "SQLite", "ratio", "cpu ours", "cpu SQLite", "ratio");
    for (int kind = 0; kind < kKinds; ++kind) {
        if (!Selected(kind))
            continue;
        const Figures &a = ours.searches[kind], &b = sqlite.searches[kind];
        const bool equal = a.rows == b.rows && a.sum == b.sum;
        const double r = ratio(a.seconds, b.seconds);
        const double goal = GoalOf(kind);
        std::printf("%-28s %8ld %8ld %9.4fs %9.4fs %8.2f %9.4fs %9.4fs %8.2f%s%s\n", kLabels[kind], a.rows, b.rows,
                    a.seconds, b.seconds, r, a.cpu, b.cpu, ratio(a.cpu, b.cpu),
                    r <= goal ? "" : goal < 2 ? "  (goal 1.5)" : "  (goal 3)", equal ? "" : "  ROWS DIFFER");
    }
}

} // namespace searchbench
