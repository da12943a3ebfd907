// The search against SQLite: a random catalogue made through the interfaces, the same rows in
// SQLite, and random criteria of every kind whose ids must equal the SQL query's.

#include "catalogue/operations/tests/SearchFixture.h"

#include <sqlite3.h>

#include <algorithm>
#include <random>
#include <sstream>

namespace cataloguetest {

namespace search_oracle_test {

namespace {

using Ids = std::set<std::int64_t>;
const std::string kSep(1, CDBQueryPhraseRec::kValueSeparator);

std::string SqlText(const std::string& text)
{
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "''";
        else if (c == '\x04')
            out += "' || char(4) || '";
        else
            out += c;
    }
    return out + "'";
}

std::string IdList(const std::vector<std::int64_t>& ids)
{
    std::string out;
    for (std::int64_t id : ids)
        out += (out.empty() ? "" : ",") + std::to_string(id);
    return "(" + out + ")";
}

class SearchOracleTest : public SearchTestBase {
protected:
    void SetUp() override
    {
        SearchTestBase::SetUp();
        ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
        Exec("CREATE TABLE asset(id INTEGER PRIMARY KEY, folder INTEGER, name TEXT, caption TEXT, created INTEGER);"
             "CREATE TABLE joins(asset INTEGER, cat INTEGER);"
             "CREATE TABLE kw(asset INTEGER, item INTEGER);"
             "CREATE INDEX a_folder ON asset(folder); CREATE INDEX j_asset ON joins(asset);"
             "CREATE INDEX k_asset ON kw(asset);");
        Build();
    }
    void TearDown() override
    {
        sqlite3_close(db_);
        SearchTestBase::TearDown();
    }

    void Exec(const std::string& sql)
    {
        char* error = nullptr;
        ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << sql;
    }

    Ids Query(const std::string& where)
    {
        Ids ids;
        sqlite3_stmt* statement = nullptr;
        const std::string sql = "SELECT id FROM asset WHERE " + where;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
        while (statement && sqlite3_step(statement) == SQLITE_ROW)
            ids.insert(sqlite3_column_int64(statement, 0));
        sqlite3_finalize(statement);
        return ids;
    }

    std::vector<std::vector<std::int64_t>> Rows(const std::string& sql)
    {
        std::vector<std::vector<std::int64_t>> rows;
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
        while (statement && sqlite3_step(statement) == SQLITE_ROW) {
            std::vector<std::int64_t> row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i)
                row.push_back(sqlite3_column_int64(statement, i));
            rows.push_back(row);
        }
        sqlite3_finalize(statement);
        return rows;
    }

    static std::int64_t Ticks(const FILETIME& t) { return static_cast<std::int64_t>(DBFileTime(t).value); }

    void Build()
    {
        folders_ = {Folder(rootId, "/A"), Folder(rootId, "/A/B"), Folder(rootId, "/A/B/C"), Folder(rootId, "/D")};
        subtree_ = {{folders_[0], {folders_[0], folders_[1], folders_[2]}},
                    {folders_[1], {folders_[1], folders_[2]}},
                    {folders_[2], {folders_[2]}},
                    {folders_[3], {folders_[3]}}};
        const std::int64_t top = AddCategoryRoot("Subjects");
        const std::int64_t animals = AddCategory(top, "animals"), cats = AddCategory(animals, "cats");
        const std::int64_t places = AddCategory(top, "places");
        categories_ = {animals, cats, places};
        catTree_ = {{animals, {animals, cats}}, {cats, {cats}}, {places, {places}}};
        for (const char* word : {"red", "car", "sea", "cat"})
            items_.push_back(Keyword(word));
        std::ostringstream sql;
        for (int i = 0; i < 60; ++i) {
            const std::int64_t folder = folders_[rng_() % folders_.size()];
            const std::string name = Pick(names_) + std::to_string(i) + Pick({".jpg", ".PNG", ".tif"});
            std::string caption;
            for (unsigned n = rng_() % 3; n > 0; --n)
                caption += Pick(entries_) + "\x04";
            const bool dated = rng_() % 5 != 0;
            const FILETIME created = dated ? MakeTime(2003 + static_cast<int>(rng_() % 3), 1 + static_cast<int>(rng_() % 12),
                                                      1 + static_cast<int>(rng_() % 28), static_cast<int>(rng_() % 24))
                                           : FILETIME{};
            const std::int64_t id = AddFile(folder, name, caption, created);
            ids_.push_back(id);
            sql << "INSERT INTO asset VALUES(" << id << "," << folder << "," << SqlText(name) << ","
                << SqlText(caption) << "," << (dated ? Ticks(created) : 0) << ");";
            for (std::int64_t category : categories_) {
                if (rng_() % 3 == 0) {
                    Categorise(category, {id});
                    sql << "INSERT INTO joins VALUES(" << id << "," << category << ");";
                }
            }
            for (std::int64_t item : items_) {
                if (rng_() % 3 == 0) {
                    Tag(id, item);
                    sql << "INSERT INTO kw VALUES(" << id << "," << item << ");";
                }
            }
        }
        Exec(sql.str());
    }

    std::string Pick(const std::vector<std::string>& from) { return from[rng_() % from.size()]; }

    // One random criterion of a kind, and its SQL condition.
    void AddCriterion(int kind, Criteria& c, std::vector<std::string>& where, std::string& label)
    {
        const int code = static_cast<int>(rng_() % 11) + 1;
        switch (kind) {
        case 0: { // folders
            const std::int64_t f = folders_[rng_() % folders_.size()];
            const bool deep = rng_() % 2;
            c.folders = {f};
            c.flags |= deep ? SEARCH_FOLDER_SUBTREE : 0;
            where.push_back("folder IN " + IdList(deep ? subtree_[f] : std::vector<std::int64_t>{f}));
            label += " folder" + std::to_string(deep);
            break;
        }
        case 1: { // name text
            static const int kCodes[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11};
            const int op = kCodes[rng_() % 10];
            std::string v1 = Pick({"sun", "SUNSET3.jpg", "sea", "b", "Harbour10.PNG", "z"});
            std::string v2 = Pick({"t", "sunset", "c"});
            const std::string u1 = "upper(" + SqlText(v1) + ")", u2 = "upper(" + SqlText(v2) + ")";
            std::string sql;
            switch (op) {
            case 1: case 8: case 11: sql = "upper(name) IN (" + u1 + "," + u2 + ")"; break;
            case 2: sql = "upper(name) NOT IN (" + u1 + "," + u2 + ")"; break;
            case 3: sql = "upper(name) < " + u1; break;
            case 4: sql = "upper(name) <= " + u1; break;
            case 5: sql = "upper(name) > " + u1; break;
            case 6: sql = "upper(name) >= " + u1; break;
            case 7: sql = "upper(name) >= " + u1 + " AND upper(name) <= " + u2; break;
            case 10: sql = "(instr(upper(name)," + u1 + ")>0 OR instr(upper(name)," + u2 + ")>0)"; break;
            }
            const bool one = op >= 3 && op <= 6;
            c.phrases.push_back(Phrase("NAME", op, one ? v1 : v1 + kSep + v2));
            where.push_back(sql);
            label += " name" + std::to_string(op);
            break;
        }
        case 2: { // caption entries
            static const int kCodes[] = {1, 2, 8, 10};
            const int op = kCodes[rng_() % 4];
            const std::string v1 = Pick(entries_), v2 = Pick({"CAR", "blue sea", "re"});
            auto entry = [](const std::string& v) {
                return "instr(char(4)||upper(caption)||char(4), char(4)||upper(" + SqlText(v) + ")||char(4))>0";
            };
            auto has = [](const std::string& v) { return "instr(upper(caption), upper(" + SqlText(v) + "))>0"; };
            std::string sql = op == 2    ? "NOT " + entry(v1) + " AND NOT " + entry(v2)
                              : op == 10 ? "(" + has(v1) + " OR " + has(v2) + ")"
                                         : "(" + entry(v1) + " OR " + entry(v2) + ")";
            c.phrases.push_back(Phrase(std::to_string(FieldOf("CAPTION").fieldId), op, v1 + kSep + v2));
            where.push_back(sql);
            label += " caption" + std::to_string(op);
            break;
        }
        case 3: { // date ranges
            c.dateFieldId = FieldOf("FTCREATED").fieldId;
            std::vector<std::string> ors;
            for (unsigned n = 1 + rng_() % 2; n > 0; --n) {
                FILETIME lo{}, hi{};
                const bool lower = rng_() % 3 != 0;
                if (lower)
                    lo = MakeTime(2003 + static_cast<int>(rng_() % 3), 1 + static_cast<int>(rng_() % 12), 1);
                // A range always has a bound here: ranges without any narrow nothing, and a search
                // that narrows nothing finds nothing.
                if (!lower || rng_() % 3)
                    hi = MakeTime(2003 + static_cast<int>(rng_() % 3), 1 + static_cast<int>(rng_() % 12), 28, 23, 59, 59);
                c.ranges.push_back({lo, hi});
                std::string t;
                if (Ticks(lo) && Ticks(hi))
                    t = "(created >= " + std::to_string(Ticks(lo)) + " AND created <= " + std::to_string(Ticks(hi)) + ")";
                else if (Ticks(lo))
                    t = "created >= " + std::to_string(Ticks(lo));
                else if (Ticks(hi))
                    t = "(created > 0 AND created <= " + std::to_string(Ticks(hi)) + ")";
                if (!t.empty())
                    ors.push_back(t);
            }
            std::string sql;
            for (const std::string& t : ors)
                sql += (sql.empty() ? "" : " OR ") + t;
            if (!sql.empty())
                where.push_back("(" + sql + ")");
            label += " dates";
            break;
        }
        case 4: { // keywords
            const bool all = rng_() % 2;
            const std::int64_t a = items_[rng_() % items_.size()], b = items_[rng_() % items_.size()];
            c.phrases.push_back(Phrase(std::to_string(FieldOf("KEYWORDS").fieldId), all ? QP_ALL : QP_ANY,
                                       std::to_string(a) + kSep + std::to_string(b)));
            auto has = [](std::int64_t item) {
                return "EXISTS(SELECT 1 FROM kw WHERE kw.asset = asset.id AND kw.item = " + std::to_string(item) + ")";
            };
            where.push_back(all ? has(a) + " AND " + has(b) : "(" + has(a) + " OR " + has(b) + ")");
            label += all ? " kwall" : " kwany";
            break;
        }
        case 5: { // categories
            if (rng_() % 4 == 0) {
                c.flags |= SEARCH_UNCATEGORIZED;
                where.push_back("NOT EXISTS(SELECT 1 FROM joins WHERE joins.asset = asset.id)");
                label += " uncategorised";
                break;
            }
            const bool deep = rng_() % 2, all = rng_() % 2;
            std::vector<std::int64_t> chosen = {categories_[rng_() % 3], categories_[rng_() % 3]};
            c.categories = chosen;
            c.flags |= (deep ? SEARCH_CATEGORY_SUBTREE : 0) | (all ? SEARCH_ALL_CATEGORIES : 0);
            auto in = [&](std::int64_t cat) {
                return "EXISTS(SELECT 1 FROM joins WHERE joins.asset = asset.id AND joins.cat IN " +
                       IdList(deep ? catTree_[cat] : std::vector<std::int64_t>{cat}) + ")";
            };
            if (all && deep) {
                where.push_back(in(chosen[0]) + " AND " + in(chosen[1]));
            } else if (all) {
                // Without subtrees, every listed category (each once) must be joined.
                std::sort(chosen.begin(), chosen.end());
                chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
                std::string sql;
                for (std::int64_t cat : chosen)
                    sql += (sql.empty() ? "" : " AND ") + in(cat);
                where.push_back(sql);
            } else {
                where.push_back("(" + in(chosen[0]) + " OR " + in(chosen[1]) + ")");
            }
            label += std::string(" categories") + (deep ? "D" : "") + (all ? "A" : "");
            break;
        }
        case 6: { // words in captions
            const bool all = rng_() % 2, whole = rng_() % 2;
            c.flags |= SEARCH_WORDS | SEARCH_WORDS_EVERYWHERE | (all ? SEARCH_ALL_WORDS : 0) |
                       (whole ? SEARCH_WHOLE_WORDS : 0);
            c.words = {Pick({"red", "car", "sea", "blue"}), Pick({"car", "sky", "sea"})};
            c.wordFields = {FieldOf("CAPTION").fieldId};
            auto has = [&](const std::string& w) {
                return whole ? "instr(' '||upper(replace(caption,char(9),' '))||' ', ' '||upper(" + SqlText(w) +
                                   ")||' ')>0"
                             : "instr(upper(caption), upper(" + SqlText(w) + "))>0";
            };
            std::string sql = has(c.words[0]) + (all ? " AND " : " OR ") + has(c.words[1]);
            if (whole) // the query selects by substring first
                sql = "(" + sql + ") AND (" + "instr(upper(caption), upper(" + SqlText(c.words[0]) + "))>0" +
                      (all ? " AND " : " OR ") + "instr(upper(caption), upper(" + SqlText(c.words[1]) + "))>0)";
            where.push_back("(" + sql + ")");
            label += std::string(" words") + (all ? "A" : "") + (whole ? "W" : "");
            break;
        }
        default:
            (void)code;
            break;
        }
    }

    sqlite3* db_ = nullptr;
    std::mt19937 rng_{20260215};
    std::vector<std::int64_t> folders_, categories_, items_, ids_;
    std::map<std::int64_t, std::vector<std::int64_t>> subtree_, catTree_;
    const std::vector<std::string> names_ = {"sunset", "Harbour", "IMG_", "sea", "b"};
    const std::vector<std::string> entries_ = {"red", "blue sea", "car", "RED CAR", "sky"};
};

TEST_F(SearchOracleTest, RandomCriteriaFindWhatSqlFinds)
{
    for (int round = 0; round < 240; ++round) {
        Criteria c;
        c.mask = ""; // matches every name, so that words alone still search
        std::vector<std::string> where;
        std::string label;
        const int kinds = 1 + static_cast<int>(rng_() % 3);
        std::set<int> used;
        for (int k = 0; k < kinds; ++k) {
            const int kind = static_cast<int>(rng_() % 7);
            if (used.insert(kind).second)
                AddCriterion(kind, c, where, label);
        }
        std::string sql = "1";
        for (const std::string& w : where)
            sql += " AND " + w;
        Ids found;
        const int status = Search(c, found);
        ASSERT_EQ(status, DB_STATUS_SUCCESS) << round << label;
        EXPECT_EQ(found, Query(sql)) << round << label << "\n" << sql;
    }
}

TEST_F(SearchOracleTest, DateCountsAndBoundsEqualGroupByMinAndMax)
{
    const std::int64_t created = FieldOf("FTCREATED").fieldId;
    for (int unit : {0, 1, 2}) {
        CollectionClass<CDBDateCountRec> counts(true);
        ASSERT_EQ(queries().GetDateCount(created, 0, 0, {}, {}, unit, nullptr, 0, &counts), DB_STATUS_SUCCESS);
        std::vector<std::int64_t> got;
        for (std::int32_t i = 0; i < counts.GetCount(); ++i)
            got.push_back(counts.GetAt(i)->count);
        // Buckets by the calendar fields of the ticks: SQLite reads them as a Julian day count.
        const char* format = unit == 0 ? "%Y" : unit == 1 ? "%Y%m" : "%Y%m%d";
        std::vector<std::int64_t> expected;
        for (const auto& row : Rows(std::string("SELECT COUNT(*) FROM asset WHERE created > 0 GROUP BY strftime('") +
                                    format + "', created / 864000000000.0 + 2305813.5) ORDER BY MIN(created)"))
            expected.push_back(row[0]);
        EXPECT_EQ(got, expected) << unit;
    }
    FILETIME first{}, last{};
    ASSERT_EQ(queries().GetDateRange(created, 0, 0, {}, {}, nullptr, 0, &first, &last), DB_STATUS_SUCCESS);
    const auto bounds = Rows("SELECT MIN(created), MAX(created) FROM asset WHERE created > 0");
    EXPECT_EQ(Ticks(first), bounds[0][0]);
    EXPECT_EQ(Ticks(last), bounds[0][1]);

    const FILETIME middle = MakeTime(2004, 6, 15);
    FILETIME next{}, previous{};
    ASSERT_EQ(queries().GetNextDate(created, 0, 0, nullptr, 0, middle, &next), DB_STATUS_SUCCESS);
    ASSERT_EQ(queries().GetPreviousDate(created, 0, 0, nullptr, 0, middle, &previous), DB_STATUS_SUCCESS);
    const std::string m = std::to_string(Ticks(middle));
    EXPECT_EQ(Ticks(next), Rows("SELECT MIN(created) FROM asset WHERE created > " + m)[0][0]);
    EXPECT_EQ(Ticks(previous), Rows("SELECT MAX(created) FROM asset WHERE created > 0 AND created < " + m)[0][0]);
}

} // namespace

} // namespace search_oracle_test
} // namespace cataloguetest
