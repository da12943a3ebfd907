// Random tables against a model: after seeded appends, writes, deletes, recalls and packs, every
// tag's order must equal a sort of keys computed here from the model's values, and every seek must
// land where a binary search over that order says.

#include "Fixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <variant>

namespace {

struct Row {
    std::string name;
    std::string s;
    int a = 0;
    int c = 0;
    double b = 0;
    std::string t; // "YYYYMMDDhh:mm:ss.mmm" or empty
    double id = 0;
    bool deleted = false;
};

// A key as the test computes it: text compared bytewise, or a number.
using Key = std::variant<std::string, double>;

int CompareKey(const Key& x, const Key& y)
{
    if (x.index() == 0) {
        int c = std::get<0>(x).compare(std::get<0>(y));
        return c < 0 ? -1 : c > 0;
    }
    double a = std::get<1>(x), b = std::get<1>(y);
    return a < b ? -1 : a > b;
}

std::string Pad(std::string s, std::size_t n)
{
    s.resize(n, ' ');
    return s;
}

std::string Upper(std::string s)
{
    for (char& ch : s)
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
    return s;
}

std::string StrZero(long long v, int width)
{
    std::string digits = std::to_string(v < 0 ? -v : v);
    std::string sign = v < 0 ? "-" : "";
    if (static_cast<int>(digits.size() + sign.size()) > width)
        return std::string(static_cast<std::size_t>(width), '*');
    return sign + std::string(static_cast<std::size_t>(width) - digits.size() - sign.size(), '0') + digits;
}

double TimeNumber(const std::string& t)
{
    if (t.empty())
        return 0;
    int y = std::stoi(t.substr(0, 4)), m = std::stoi(t.substr(4, 2)), d = std::stoi(t.substr(6, 2));
    int hh = std::stoi(t.substr(8, 2)), mm = std::stoi(t.substr(11, 2)), ss = std::stoi(t.substr(14, 2));
    int ms = std::stoi(t.substr(17, 3));
    // Julian day number (Fliegel and Van Flandern).
    long jd = d - 32075 + 1461L * (y + 4800 + (m - 14) / 12) / 4 + 367L * (m - 2 - (m - 14) / 12 * 12) / 12 -
              3 * ((y + 4900 + (m - 14) / 12) / 100) / 4;
    return static_cast<double>(jd) + (((hh * 60 + mm) * 60 + ss) * 1000 + ms) / 86400000.0;
}

struct TagModel {
    const char* name;
    const char* expression;
    const char* filter;
    int unique;
    int descending;
    Key (*key)(const Row&);
};

const TagModel kTags[] = {
    {"NAME_TAG", "UPPER(LEFT(NAME, 240))", nullptr, 0, 0,
     [](const Row& r) -> Key { return Pad(Upper(r.name.substr(0, 240)), 240); }},
    {"NAME_L", "LEFT(NAME,240)", nullptr, 0, 0, [](const Row& r) -> Key { return Pad(r.name.substr(0, 240), 240); }},
    {"S_TAG", "S", nullptr, 0, 0, [](const Row& r) -> Key { return Pad(r.s, 12); }},
    {"S_DESC", "S", nullptr, 0, 1, [](const Row& r) -> Key { return Pad(r.s, 12); }},
    {"A_TAG", "A", nullptr, 0, 0, [](const Row& r) -> Key { return static_cast<double>(r.a); }},
    {"A_ND", "A", ".NOT. DELETED()", 0, 0, [](const Row& r) -> Key { return static_cast<double>(r.a); }},
    {"B_TAG", "B", nullptr, 0, 0, [](const Row& r) -> Key { return r.b; }},
    {"T_TAG", "T", nullptr, 0, 0, [](const Row& r) -> Key { return TimeNumber(r.t); }},
    {"PAIR10", "STRZERO(A, 10) + STRZERO(C, 10)", nullptr, 0, 0,
     [](const Row& r) -> Key { return StrZero(r.a, 10) + StrZero(r.c, 10); }},
    {"PAIR17", "STRZERO(A,17)+STRZERO(C,17)", nullptr, 0, 0,
     [](const Row& r) -> Key { return StrZero(r.a, 17) + StrZero(r.c, 17); }},
    {"ID_TAG", "ID", nullptr, r4unique, 0, [](const Row& r) -> Key { return r.id; }},
    {"ID_ND_TAG", "ID", ".NOT. DELETED()", r4unique, 0, [](const Row& r) -> Key { return r.id; }},
};

struct Entry {
    Key key;
    long rec;
};

class IndexModel : public XBaseTest {
protected:
    void SetUp() override
    {
        XBaseTest::SetUp();
        FIELD4INFO fields[] = {{"NAME", r4str, 261, 0, 0}, {"S", r4str, 12, 0, 0},   {"A", r4int, 4, 0, 0},
                               {"C", r4int, 4, 0, 0},      {"B", r4double, 8, 2, 0}, {"T", r4dateTime, 8, 0, 0},
                               {"ID", r4double, 8, 0, 0},  {nullptr, 0, 0, 0, 0}};
        std::vector<TAG4INFO> tags;
        for (const auto& t : kTags)
            tags.push_back({t.name, t.expression, t.filter, t.unique, t.descending});
        tags.push_back({nullptr, nullptr, nullptr, 0, 0});
        d = d4create(&cb, Path("model").c_str(), fields, tags.data());
        ASSERT_NE(d, nullptr) << cb.errorCode;
    }

    std::string RandomName()
    {
        static const char* stems[] = {"img", "IMG", "photo", "Photo", "DSC", "a", ""};
        std::string s = stems[rng() % 7];
        std::size_t len = rng() % 6 == 0 ? 230 + rng() % 31 : rng() % 12;
        while (s.size() < len)
            s += "abAB_-x"[rng() % 7];
        return s;
    }

    Row RandomRow()
    {
        Row r;
        r.name = RandomName();
        static const char* ss[] = {"", "alpha", "Alpha", "beta", "beta gamma", "zeta", "\xC3\xA9t\xC3\xA9"};
        r.s = ss[rng() % 7];
        r.a = static_cast<int>(rng() % 200) - 100;
        if (rng() % 20 == 0)
            r.a = rng() % 2 ? 2147483647 : -2147483647;
        r.c = static_cast<int>(rng() % 2000000) - 1000000;
        r.b = (static_cast<double>(rng() % 100000) - 50000) / 100.0;
        if (rng() % 10 == 0) {
            r.t.clear();
        } else {
            char t[32];
            std::snprintf(t, sizeof t, "%04d%02d%02d%02d:%02d:%02d.%03d", 1990 + static_cast<int>(rng() % 40),
                          1 + static_cast<int>(rng() % 12), 1 + static_cast<int>(rng() % 28),
                          static_cast<int>(rng() % 24), static_cast<int>(rng() % 60), static_cast<int>(rng() % 60),
                          static_cast<int>(rng() % 1000));
            r.t = t;
        }
        return r;
    }

    void Store(const Row& r)
    {
        ASSERT_EQ(f4assign(d4field(d, "NAME"), r.name.c_str()), r4success);
        ASSERT_EQ(f4assign(d4field(d, "S"), r.s.c_str()), r4success);
        ASSERT_EQ(f4assignLong(d4field(d, "A"), r.a), r4success);
        ASSERT_EQ(f4assignLong(d4field(d, "C"), r.c), r4success);
        ASSERT_EQ(f4assignDouble(d4field(d, "B"), r.b), r4success);
        ASSERT_EQ(f4assign(d4field(d, "T"), r.t.c_str()), r4success);
        ASSERT_EQ(f4assignDouble(d4field(d, "ID"), r.id), r4success);
    }

    void Append()
    {
        Row r = RandomRow();
        r.id = nextId++;
        ASSERT_EQ(d4appendStart(d), r4success);
        ASSERT_EQ(d4blank(d), r4success);
        Store(r);
        ASSERT_EQ(d4append(d), r4success);
        rows.push_back(r);
    }

    // The expected order of a tag: its entries sorted by key, then record number (reversed for a
    // descending tag).
    std::vector<Entry> Expected(const TagModel& t) const
    {
        std::vector<Entry> out;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (t.filter && rows[i].deleted)
                continue;
            out.push_back({t.key(rows[i]), static_cast<long>(i + 1)});
        }
        std::sort(out.begin(), out.end(), [](const Entry& x, const Entry& y) {
            int c = CompareKey(x.key, y.key);
            return c != 0 ? c < 0 : x.rec < y.rec;
        });
        if (t.descending)
            std::reverse(out.begin(), out.end());
        return out;
    }

    void CheckOrders()
    {
        for (const auto& t : kTags) {
            SCOPED_TRACE(t.name);
            std::vector<Entry> want = Expected(t);
            ASSERT_EQ(d4tagSelect(d, d4tag(d, t.name)), r4success);
            std::vector<long> got;
            for (int rc = d4top(d); rc == r4success; rc = d4skip(d, 1))
                got.push_back(d4recNo(d));
            ASSERT_TRUE(d4eof(d));
            ASSERT_EQ(got.size(), want.size());
            for (std::size_t i = 0; i < got.size(); ++i)
                ASSERT_EQ(got[i], want[i].rec) << "at " << i;
            // Backwards too.
            std::vector<long> back;
            for (int rc = d4bottom(d); rc == r4success; rc = d4skip(d, -1))
                back.push_back(d4recNo(d));
            std::reverse(back.begin(), back.end());
            ASSERT_EQ(back, got);
        }
    }

    // Where a seek for probe must land in a tag's order: the first entry not before it.
    static std::pair<int, long> Oracle(const std::vector<Entry>& order, const Key& probe, std::size_t prefix,
                                       bool descending)
    {
        auto cut = [&](const Key& k) -> Key {
            if (k.index() == 0)
                return std::get<0>(k).substr(0, prefix);
            return k;
        };
        auto it = std::partition_point(order.begin(), order.end(), [&](const Entry& e) {
            int c = CompareKey(cut(e.key), probe);
            return descending ? c > 0 : c < 0;
        });
        if (it == order.end())
            return {r4eof, 0};
        return {CompareKey(cut(it->key), probe) == 0 ? r4success : r4after, it->rec};
    }

    void CheckSeeks(int probes)
    {
        for (const auto& t : kTags) {
            SCOPED_TRACE(t.name);
            std::vector<Entry> order = Expected(t);
            ASSERT_EQ(d4tagSelect(d, d4tag(d, t.name)), r4success);
            for (int i = 0; i < probes; ++i) {
                const Row& r = rows[rng() % rows.size()];
                Key k = t.key(r);
                int rc;
                std::pair<int, long> want;
                if (k.index() == 0) {
                    std::string text = std::get<0>(k);
                    std::size_t prefix = text.size();
                    if (rng() % 2) {
                        prefix = rng() % (text.size() + 1);
                        text.resize(prefix);
                    }
                    if (rng() % 4 == 0 && !text.empty())
                        text.back() = static_cast<char>(text.back() + 1);
                    want = Oracle(order, text, prefix, t.descending);
                    rc = d4seekN(d, text.data(), static_cast<int>(text.size()));
                    TAG4* tag = d4tag(d, t.name);
                    long before = d4recNo(d);
                    EXPECT_EQ(t4seekN(tag, text.data(), static_cast<int>(text.size())), want.first);
                    EXPECT_EQ(d4recNo(d), before);
                } else {
                    double v = std::get<1>(k) + (rng() % 3 == 0 ? 0.5 : 0);
                    want = Oracle(order, v, 0, t.descending);
                    if (std::strcmp(t.name, "A_TAG") == 0 && rng() % 2) {
                        // A decimal text on a numeric tag.
                        long long whole = static_cast<long long>(v);
                        rc = d4seek(d, std::to_string(whole).c_str());
                        want = Oracle(order, static_cast<double>(whole), 0, t.descending);
                    } else {
                        rc = d4seekDouble(d, v);
                    }
                }
                ASSERT_EQ(rc, want.first) << "probe " << i;
                if (rc != r4eof)
                    ASSERT_EQ(d4recNo(d), want.second) << "probe " << i;
                else
                    ASSERT_TRUE(d4eof(d));
            }
        }
    }

    void RandomChanges(int count)
    {
        ASSERT_EQ(d4tagSelect(d, nullptr), r4success);
        for (int i = 0; i < count; ++i) {
            long rec = static_cast<long>(rng() % rows.size()) + 1;
            Row& r = rows[static_cast<std::size_t>(rec - 1)];
            ASSERT_EQ(d4go(d, rec), r4success);
            switch (rng() % 4) {
            case 0: {
                Row fresh = RandomRow();
                fresh.id = r.id;
                fresh.deleted = r.deleted;
                Store(fresh);
                r = fresh;
                break;
            }
            case 1:
                ASSERT_EQ(d4delete(d), r4success);
                r.deleted = true;
                break;
            case 2:
                ASSERT_EQ(d4recall(d), r4success);
                r.deleted = false;
                break;
            default:
                Append();
            }
            if (rng() % 3 == 0 && d4recNo(d) <= d4recCount(d)) {
                ASSERT_EQ(d4write(d, -1), r4success);
            }
        }
        ASSERT_EQ(d4flush(d), r4success);
    }

    void Pack()
    {
        ASSERT_EQ(d4pack(d), r4success);
        std::vector<Row> kept;
        for (const auto& r : rows)
            if (!r.deleted)
                kept.push_back(r);
        rows = std::move(kept);
        ASSERT_EQ(d4recCount(d), static_cast<long>(rows.size()));
    }

    std::mt19937 rng{20240229};
    std::vector<Row> rows;
    double nextId = 1;
    DATA4* d = nullptr;
};

TEST_F(IndexModel, EveryTagKeepsSortedOrderAndSeeksLikeABinarySearch)
{
    for (int i = 0; i < 2000; ++i)
        ASSERT_NO_FATAL_FAILURE(Append());
    ASSERT_NO_FATAL_FAILURE(CheckOrders());
    ASSERT_NO_FATAL_FAILURE(CheckSeeks(150));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NO_FATAL_FAILURE(RandomChanges(1000));
        ASSERT_NO_FATAL_FAILURE(CheckOrders());
        ASSERT_NO_FATAL_FAILURE(CheckSeeks(100));
        if (round == 1) {
            ASSERT_NO_FATAL_FAILURE(Pack());
            ASSERT_NO_FATAL_FAILURE(CheckOrders());
        }
    }
    // The index read afresh from its file, and rebuilt, gives the same answers.
    ASSERT_EQ(d4close(d), r4success);
    d = Open("model");
    ASSERT_NE(d, nullptr);
    ASSERT_NO_FATAL_FAILURE(CheckOrders());
    ASSERT_EQ(d4reindex(d), r4success);
    ASSERT_NO_FATAL_FAILURE(CheckOrders());
    ASSERT_NO_FATAL_FAILURE(CheckSeeks(100));
}

} // namespace
