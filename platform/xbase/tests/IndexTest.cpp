// Tags as the catalogue uses them: unique and filtered tags, seeks that stay among equal keys,
// look-ups in a tag alone, tag declarations, the production index opened with its table or
// rebuilt for it, and damaged index files.

#include "Fixture.h"

#include "platform/xbase/Cdx.h"
#include "platform/xbase/Format.h"
#include "platform/xbase/Index.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>

namespace {

const FIELD4INFO kFields[] = {{"NAME", r4str, 20, 0, 0}, {"ID", r4double, 8, 0, 0}, {nullptr, 0, 0, 0, 0}};

class Index : public XBaseTest {
protected:
    DATA4* Make(const TAG4INFO* tags, const char* name = "t")
    {
        DATA4* d = d4create(&cb, Path(name).c_str(), kFields, tags);
        EXPECT_NE(d, nullptr) << cb.errorCode;
        return d;
    }

    static int Add(DATA4* d, const char* name, double id)
    {
        int rc = d4appendStart(d);
        if (rc != r4success)
            return rc;
        d4blank(d);
        f4assign(d4field(d, "NAME"), name);
        f4assignDouble(d4field(d, "ID"), id);
        return d4append(d);
    }

    // The record numbers in the order of a tag.
    static std::vector<long> Order(DATA4* d, const char* tag)
    {
        std::vector<long> out;
        EXPECT_EQ(d4tagSelect(d, d4tag(d, tag)), r4success);
        for (int rc = d4top(d); rc == r4success; rc = d4skip(d, 1))
            out.push_back(d4recNo(d));
        return out;
    }

    static std::vector<long> Ids(std::initializer_list<long> ids) { return ids; }
};

const TAG4INFO kIdTags[] = {{"ID_TAG", "ID", nullptr, r4unique, 0},
                            {"ID_ND_TAG", "ID", ".NOT. DELETED()", r4unique, 0},
                            {"NAME_TAG", "UPPER(NAME)", nullptr, 0, 0},
                            {nullptr, nullptr, nullptr, 0, 0}};

TEST_F(Index, UniqueTagsRefuseDuplicateKeysWith20)
{
    DATA4* d = Make(kIdTags);
    ASSERT_EQ(Add(d, "a", 1), r4success);
    ASSERT_EQ(Add(d, "b", 2), r4success);
    EXPECT_EQ(Add(d, "c", 2), r4unique);
    EXPECT_EQ(d4recCount(d), 2); // the refused record is not added
    EXPECT_EQ(Add(d, "c", 3), r4success);
    // A write that would duplicate a key is refused and changes nothing on disk.
    ASSERT_EQ(d4go(d, 3), r4success);
    f4assignDouble(d4field(d, "ID"), 1);
    EXPECT_EQ(d4write(d, -1), r4unique);
    d4close(d);
    d = Open("t");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Order(d, "ID_TAG"), Ids({1, 2, 3}));
    ASSERT_EQ(d4go(d, 3), r4success);
    EXPECT_EQ(f4long(d4field(d, "ID")), 3);
    // Writing a record with its own key again is no duplicate.
    f4assign(d4field(d, "NAME"), "renamed");
    EXPECT_EQ(d4write(d, -1), r4success);
}

TEST_F(Index, UniqueContinueWritesTheRecordAndKeepsTheKeyOut)
{
    TAG4INFO tags[] = {{"ID_TAG", "ID", nullptr, r4uniqueContinue, 0}, {nullptr, nullptr, nullptr, 0, 0}};
    DATA4* d = Make(tags);
    ASSERT_EQ(Add(d, "a", 1), r4success);
    ASSERT_EQ(Add(d, "b", 1), r4success);
    EXPECT_EQ(d4recCount(d), 2);
    EXPECT_EQ(Order(d, "ID_TAG"), Ids({1}));
}

TEST_F(Index, UniqueCodesCanBeSetOnAnOpenTag)
{
    TAG4INFO tags[] = {{"ID_TAG", "ID", nullptr, r4unique, 0},
                       {"NAME_TAG", "UPPER(NAME)", nullptr, 0, 0},
                       {nullptr, nullptr, nullptr, 0, 0}};
    DATA4* d = Make(tags);
    TAG4* name = d4tag(d, "NAME_TAG");
    TAG4* id = d4tag(d, "ID_TAG");
    EXPECT_EQ(t4uniqueSet(name, 0), r4success); // as the folder table sets its tag on every open
    EXPECT_EQ(t4unique(name), 0);
    EXPECT_EQ(t4uniqueSet(name, r4unique), e4parm) << "a tag that may hold duplicates stays one";
    EXPECT_EQ(t4uniqueSet(id, 0), e4parm);
    EXPECT_EQ(t4uniqueSet(id, 99), e4parm);
    error4set(&cb, 0);
    ASSERT_EQ(t4uniqueSet(id, r4uniqueContinue), r4success);
    EXPECT_EQ(t4unique(id), r4uniqueContinue);
    ASSERT_EQ(Add(d, "a", 1), r4success);
    EXPECT_EQ(Add(d, "b", 1), r4success) << "the record is written, its key stays out";
    ASSERT_EQ(t4uniqueSet(id, e4unique), r4success);
    EXPECT_EQ(Add(d, "c", 1), e4unique);
    EXPECT_EQ(Order(d, "ID_TAG"), Ids({1}));
}

TEST_F(Index, DeletedRecordsLeaveFilteredTagsAndRecalledOnesReturn)
{
    DATA4* d = Make(kIdTags);
    for (int i = 1; i <= 5; ++i)
        ASSERT_EQ(Add(d, "n", i), r4success);
    ASSERT_EQ(d4go(d, 2), r4success);
    ASSERT_EQ(d4delete(d), r4success);
    ASSERT_EQ(d4go(d, 4), r4success);
    ASSERT_EQ(d4delete(d), r4success);
    ASSERT_EQ(d4flush(d), r4success);
    EXPECT_EQ(Order(d, "ID_ND_TAG"), Ids({1, 3, 5}));
    EXPECT_EQ(Order(d, "ID_TAG"), Ids({1, 2, 3, 4, 5}));

    // The key of a deleted record is free in the filtered unique tag (not in the other one).
    TAG4INFO filteredOnly[] = {{"ID_ND_TAG", "ID", ".NOT. DELETED()", r4unique, 0}, {nullptr, nullptr, nullptr, 0, 0}};
    DATA4* f = Make(filteredOnly, "f");
    ASSERT_EQ(Add(f, "old", 7), r4success);
    ASSERT_EQ(d4delete(f), r4success);
    ASSERT_EQ(Add(f, "new", 7), r4success);
    ASSERT_EQ(d4go(f, 1), r4success);
    EXPECT_EQ(d4recall(f), r4success);
    EXPECT_EQ(d4flush(f), r4unique); // recalling it would make the key twice

    // Recalled records come back in key order.
    ASSERT_EQ(d4tagSelect(d, nullptr), r4success);
    ASSERT_EQ(d4go(d, 4), r4success);
    ASSERT_EQ(d4recall(d), r4success);
    ASSERT_EQ(d4flush(d), r4success);
    EXPECT_EQ(Order(d, "ID_ND_TAG"), Ids({1, 3, 4, 5}));
}

TEST_F(Index, ASkipFromARecordThatJustLeftAFilteredTagGoesOnFromItsKey)
{
    DATA4* d = Make(kIdTags);
    for (int i = 1; i <= 5; ++i)
        ASSERT_EQ(Add(d, "n", i), r4success);
    ASSERT_EQ(d4tagSelect(d, d4tag(d, "ID_ND_TAG")), r4success);
    ASSERT_EQ(d4seekDouble(d, 3), r4success);
    ASSERT_EQ(d4delete(d), r4success);
    ASSERT_EQ(d4skip(d, 1), r4success);
    EXPECT_EQ(d4recNo(d), 4);
    ASSERT_EQ(d4seekDouble(d, 4), r4success);
    ASSERT_EQ(d4delete(d), r4success);
    ASSERT_EQ(d4skip(d, -1), r4success);
    EXPECT_EQ(d4recNo(d), 2);
    // Past either end.
    ASSERT_EQ(d4bottom(d), r4success);
    EXPECT_EQ(d4skip(d, 1), r4eof);
    EXPECT_TRUE(d4eof(d));
    EXPECT_EQ(d4skip(d, -1), r4success);
    EXPECT_EQ(d4recNo(d), 5);
    EXPECT_EQ(d4skip(d, -10), r4bof);
    EXPECT_TRUE(d4bof(d));
    EXPECT_EQ(d4recNo(d), 1);
}

TEST_F(Index, SeeksFindPrefixesAndNumbersAndSeekNextStaysAmongEqualKeys)
{
    DATA4* d = Make(kIdTags);
    const char* names[] = {"Beta", "alpha", "beta", "Gamma", "BETA", "betamax"};
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(Add(d, names[i], 10 * (i + 1)), r4success);
    ASSERT_EQ(d4tagSelect(d, d4tag(d, "NAME_TAG")), r4success);
    struct Case {
        const char* key;
        int rc;
        long rec;
    } cases[] = {
        {"BETA", r4success, 1}, {"BET", r4success, 1}, {"BETAM", r4success, 6}, {"BETB", r4after, 4},
        {"A", r4success, 2},    {"", r4success, 2},    {"ZULU", r4eof, 0},      {"BETA                ", r4success, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_EQ(d4seek(d, c.key), c.rc);
        if (c.rc != r4eof) {
            EXPECT_EQ(d4recNo(d), c.rec);
        }
    }
    // Every record of one key, then the answer that there are no more.
    std::string full = "BETA";
    full.resize(20, ' ');
    ASSERT_EQ(d4seek(d, full.c_str()), r4success);
    std::vector<long> seen{d4recNo(d)};
    int rc;
    while ((rc = d4seekNext(d, full.c_str())) == r4success)
        seen.push_back(d4recNo(d));
    EXPECT_EQ(seen, Ids({1, 3, 5}));
    EXPECT_EQ(rc, r4after);
    EXPECT_EQ(d4recNo(d), 6); // on the next key

    // Numbers: exact, between keys, past the end; as a double and as decimal text.
    ASSERT_EQ(d4tagSelect(d, d4tag(d, "ID_TAG")), r4success);
    EXPECT_EQ(d4seekDouble(d, 30), r4success);
    EXPECT_EQ(d4recNo(d), 3);
    EXPECT_EQ(d4seekDouble(d, 31), r4after);
    EXPECT_EQ(d4recNo(d), 4);
    EXPECT_EQ(d4seekDouble(d, 61), r4eof);
    EXPECT_EQ(d4seek(d, "40"), r4success);
    EXPECT_EQ(d4recNo(d), 4);
    EXPECT_EQ(d4seek(d, " 50.0 "), r4success);
    EXPECT_EQ(d4recNo(d), 5);
    EXPECT_EQ(d4seek(d, "fifty"), e4parm);
    EXPECT_EQ(d4seekNextDouble(d, 50), r4after);
    EXPECT_EQ(d4recNo(d), 6);
    EXPECT_EQ(d4seekNextDouble(d, 60), r4eof);
}

TEST_F(Index, DateTimeTagsAreSoughtByTheirText)
{
    FIELD4INFO fields[] = {{"WHEN", r4dateTime, 8, 0, 0}, {nullptr, 0, 0, 0, 0}};
    TAG4INFO tags[] = {{"WHEN", "WHEN", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
    DATA4* d = d4create(&cb, Path("times").c_str(), fields, tags);
    ASSERT_NE(d, nullptr);
    const char* times[] = {"2024022912:34:56.789", "2001010100:00:00.000", "2024022912:34:56.790", ""};
    for (const char* t : times) {
        ASSERT_EQ(d4appendStart(d), r4success);
        ASSERT_EQ(f4assign(d4field(d, "WHEN"), t), r4success);
        ASSERT_EQ(d4append(d), r4success);
    }
    ASSERT_EQ(d4tagSelect(d, d4tag(d, "WHEN")), r4success);
    EXPECT_EQ(Order(d, "WHEN"), Ids({4, 2, 1, 3})); // a blank time first
    struct Case {
        const char* key;
        int rc;
        long rec;
    } cases[] = {{"2024022912:34:56.789", r4success, 1},
                 {"2024022912:34:56.7895", e4parm, 0},
                 {"2024022912:34:56.79", r4success, 3},
                 {"20240229", r4after, 1},
                 {"2024022912:34:57", r4eof, 0},
                 {"20010101", r4success, 2},
                 {"2024-02-29", e4parm, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(d4seek(d, c.key), c.rc);
        if (c.rc == r4success || c.rc == r4after) {
            EXPECT_EQ(d4recNo(d), c.rec);
        }
    }
}

TEST_F(Index, ALookUpInATagAloneMovesNothing)
{
    DATA4* d = Make(kIdTags);
    for (int i = 1; i <= 3; ++i)
        ASSERT_EQ(Add(d, "n", i), r4success);
    ASSERT_EQ(d4go(d, 2), r4success);
    ASSERT_EQ(d4delete(d), r4success);
    ASSERT_EQ(d4flush(d), r4success);
    TAG4* byId = d4tag(d, "NAME_TAG");
    ASSERT_EQ(d4tagSelect(d, byId), r4success);
    TAG4* live = d4tag(d, "ID_ND_TAG");
    EXPECT_EQ(t4seek(live, "1"), r4success);
    EXPECT_EQ(t4seek(live, "2"), r4after); // deleted: not in the filtered tag
    EXPECT_EQ(t4seekDouble(live, 3), r4success);
    EXPECT_EQ(t4seek(live, "4"), r4eof);
    // Many keys at once answer as one look-up each, in any order.
    const double keys[] = {3, 2, 4, 1, 0};
    char found[5] = {9, 9, 9, 9, 9};
    EXPECT_EQ(t4seekDoubles(live, keys, 5, found), r4success);
    EXPECT_EQ(std::string(found, 5), std::string("\1\0\0\1\0", 5));
    EXPECT_EQ(t4seekDoubles(live, nullptr, 0, nullptr), r4success);
    EXPECT_EQ(t4seekDoubles(live, nullptr, 1, found), e4parm);
    EXPECT_EQ(d4recNo(d), 2);
    EXPECT_EQ(d4tagSelected(d), byId);
}

TEST_F(Index, BadTagDeclarationsCreateNothing)
{
    struct Case {
        TAG4INFO tag;
        int rc;
    } cases[] = {
        {{"NAMETOOLONG", "NAME", nullptr, 0, 0}, e4tagName},
        {{"1TAG", "NAME", nullptr, 0, 0}, e4tagName},
        {{"T", "NOSUCH", nullptr, 0, 0}, e4expr},
        {{"T", "UPPER(ID)", nullptr, 0, 0}, e4expr},
        {{"T", "NAME", "NAME", 0, 0}, e4expr},
        {{"T", "NAME + NAME + NAME + NAME + NAME + NAME + NAME + NAME + NAME + NAME + NAME + NAME + NAME", nullptr, 0,
          0},
         e4tagInfo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag.expression);
        TAG4INFO tags[] = {c.tag, {nullptr, nullptr, nullptr, 0, 0}};
        error4set(&cb, 0);
        EXPECT_EQ(d4create(&cb, Path("bad").c_str(), kFields, tags), nullptr);
        EXPECT_EQ(error4code(&cb), c.rc);
        EXPECT_FALSE(std::filesystem::exists(Path("bad.dbf")));
        EXPECT_FALSE(std::filesystem::exists(Path("bad.cdx")));
    }
    TAG4INFO twice[] = {{"A", "NAME", nullptr, 0, 0}, {"a", "ID", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
    error4set(&cb, 0);
    EXPECT_EQ(d4create(&cb, Path("bad").c_str(), kFields, twice), nullptr);
    EXPECT_EQ(error4code(&cb), e4tagName);
}

TEST_F(Index, TheProductionIndexOpensWithItsTableAndCanBeMadeAgain)
{
    DATA4* d = Make(kIdTags);
    for (int i = 3; i >= 1; --i)
        ASSERT_EQ(Add(d, "n", i), r4success);
    std::vector<TAG4INFO> info = i4tagInfo(d4index(d, nullptr));
    ASSERT_EQ(info.size(), 4u);
    EXPECT_STREQ(info[0].name, "ID_TAG");
    EXPECT_STREQ(info[1].filter, ".NOT. DELETED()");
    EXPECT_STREQ(info[2].expression, "UPPER(NAME)");
    EXPECT_EQ(d4tagNext(d, d4tagNext(d, nullptr)), d4tag(d, "ID_ND_TAG"));
    d4close(d);

    // A missing index: the quiet answer 70 that asks for a repair.
    std::filesystem::rename(Path("t.cdx"), Path("t.cdx.away"));
    cb.errOpen = 0;
    EXPECT_EQ(d4open(&cb, Path("t").c_str()), nullptr);
    EXPECT_EQ(cb.errorCode, r4noOpen);
    // The repair: the data alone, then a new index from the table's own descriptions.
    cb.autoOpen = 0;
    d = Open("t");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d4index(d, nullptr), nullptr);
    INDEX4* index = i4create(d, nullptr, kIdTags);
    ASSERT_NE(index, nullptr) << cb.errorCode;
    EXPECT_EQ(i4reindex(index), r4success);
    d4close(d);
    cb.autoOpen = 1;
    d = Open("t");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Order(d, "ID_TAG"), Ids({3, 2, 1}));

    // With safety on, an index file that the table does not use is not overwritten.
    cb.autoOpen = 0;
    cb.safety = 1;
    d4close(d);
    d = Open("t");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(i4create(d, nullptr, kIdTags), nullptr);
    EXPECT_EQ(cb.errorCode, e4create);
}

TEST_F(Index, ChangesOfColumnsRebuildTheTagsThatStillFit)
{
    DATA4* d = Make(kIdTags);
    for (int i = 1; i <= 3; ++i)
        ASSERT_EQ(Add(d, i == 2 ? "a" : "b", 4 - i), r4success);
    FIELD4INFO added[] = {{"EXTRA", r4str, 30, 0, 0}};
    ASSERT_EQ(d4fieldsAdd(d, 1, added), r4success);
    EXPECT_EQ(Order(d, "ID_TAG"), Ids({3, 2, 1}));
    EXPECT_EQ(Order(d, "NAME_TAG"), Ids({2, 1, 3}));
    const char* removed[] = {"NAME"};
    ASSERT_EQ(d4fieldsRemove(d, 1, removed), r4success);
    EXPECT_EQ(d4tag(d, "NAME_TAG"), nullptr);
    EXPECT_EQ(Order(d, "ID_ND_TAG"), Ids({3, 2, 1}));
    d4close(d);
    d = Open("t");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Order(d, "ID_TAG"), Ids({3, 2, 1}));
}

TEST_F(Index, ASharedIndexChangedByAnotherOpenerIsReadAfresh)
{
    DATA4* d = Make(kIdTags);
    for (int i = 1; i <= 300; ++i)
        ASSERT_EQ(Add(d, ("N" + std::to_string(i)).c_str(), i), r4success);
    ASSERT_EQ(d4flush(d), r4success);
    CODE4 other;
    ASSERT_EQ(code4init(&other), r4success);
    DATA4* o = d4open(&other, Path("t").c_str());
    ASSERT_NE(o, nullptr) << other.errorCode;
    ASSERT_EQ(d4tagSelect(o, d4tag(o, "NAME_TAG")), r4success);
    ASSERT_EQ(d4seek(o, "N150"), r4success);
    EXPECT_EQ(d4recNo(o), 150);
    // The first opener renames rows; the second one's cached pages must not answer.
    ASSERT_EQ(d4tagSelect(d, nullptr), r4success);
    for (long rec = 100; rec <= 200; ++rec) {
        ASSERT_EQ(d4go(d, rec), r4success);
        f4assign(d4field(d, "NAME"), ("Z" + std::to_string(rec)).c_str());
    }
    ASSERT_EQ(d4flush(d), r4success);
    EXPECT_EQ(d4seek(o, "N150"), r4after);
    EXPECT_EQ(d4seek(o, "Z150"), r4success);
    EXPECT_EQ(d4recNo(o), 150);
    EXPECT_EQ(t4seek(d4tag(o, "NAME_TAG"), "N199"), r4after);
    EXPECT_EQ(code4initUndo(&other), r4success);
}

// A change of keys that fails half way (here on a damaged page of the last tag, after the first
// tags took the new key) leaves both files as they were.
TEST_F(Index, AChangeThatFailsHalfWayWritesNothing)
{
    DATA4* d = Make(kIdTags);
    for (int i = 1; i <= 5; ++i)
        ASSERT_EQ(Add(d, "n", i), r4success);
    const std::uint32_t header = d4tag(d, "NAME_TAG")->tree().headerOffset();
    ASSERT_EQ(d4close(d), r4success);
    std::string index = ReadFile(Path("t.cdx"));
    const std::uint32_t root = xbase::GetLE32(&index[header]);
    index[root + 23] = 9; // an entry width that no leaf has
    WriteFile(Path("t.cdx"), index);
    const std::string data = ReadFile(Path("t.dbf"));
    d = Open("t");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Add(d, "new", 6), e4index);
    ASSERT_EQ(d4go(d, 2), r4success);
    f4assign(d4field(d, "NAME"), "changed");
    EXPECT_EQ(d4flush(d), e4index);
    EXPECT_EQ(d4close(d), e4index) << "the change is still refused";
    EXPECT_EQ(ReadFile(Path("t.cdx")), index);
    EXPECT_EQ(ReadFile(Path("t.dbf")), data);
    error4set(&cb, 0);
}

TEST_F(Index, TagObjectsStayValidAcrossRebuilds)
{
    DATA4* d = Make(kIdTags);
    for (int i = 1; i <= 20; ++i)
        ASSERT_EQ(Add(d, ("n" + std::to_string(i)).c_str(), i), r4success);
    TAG4* byName = d4tag(d, "NAME_TAG");
    TAG4* byId = d4tag(d, "ID_TAG");
    ASSERT_EQ(d4tagSelect(d, byName), r4success);
    ASSERT_EQ(d4go(d, 4), r4success);
    ASSERT_EQ(d4delete(d), r4success);
    FIELD4INFO added[] = {{"MORE", r4int, 4, 0, 0}};
    struct Step {
        const char* what;
        std::function<int()> run;
    } steps[] = {{"reindex", [&] { return d4reindex(d); }},
                 {"pack", [&] { return d4pack(d); }},
                 {"column added", [&] { return d4fieldsAdd(d, 1, added); }},
                 {"zap", [&] { return d4zap(d, 15, 20); }}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_EQ(step.run(), r4success);
        EXPECT_STREQ(t4alias(byName), "NAME_TAG");
        EXPECT_EQ(d4tagSelected(d), byName);
        EXPECT_EQ(d4tag(d, "ID_TAG"), byId);
        ASSERT_EQ(d4tagSelect(d, byId), r4success);
        EXPECT_EQ(t4seekDouble(byId, 3), r4success);
        EXPECT_EQ(t4seek(byName, "N12"), r4success);
        ASSERT_EQ(d4tagSelect(d, byName), r4success);
    }
    EXPECT_EQ(Order(d, "ID_TAG").size(), 14u);
}

// A leaf whose sibling link leads back (to itself, or to one before it) is damage that a walk
// meets within a bounded number of steps.
TEST_F(Index, LoopsOfLeavesAreIndexErrors)
{
    TAG4INFO tags[] = {{"NAME_TAG", "NAME", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
    DATA4* d = Make(tags);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(Add(d, ("name " + std::to_string(1000 + i)).c_str(), i), r4success);
    const std::uint32_t header = d4tag(d, "NAME_TAG")->tree().headerOffset();
    ASSERT_EQ(d4close(d), r4success);
    const std::string good = ReadFile(Path("t.cdx"));
    const std::uint32_t root = xbase::GetLE32(&good[header]);
    ASSERT_EQ(xbase::GetLE16(&good[root]) & 2, 0) << "the root has leaves below it";
    const unsigned entry = 20 + 8; // key length, record number, child
    const std::uint32_t first = xbase::GetBE32(&good[root + 12 + 24]);
    const std::uint32_t second = xbase::GetBE32(&good[root + 12 + entry + 24]);
    for (std::uint32_t back : {second, first}) {
        SCOPED_TRACE(back == second ? "to itself" : "to the leaf before");
        std::string bad = good;
        xbase::PutLE32(&bad[second + 8], back);
        WriteFile(Path("t.cdx"), bad);
        d = Open("t");
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d4tagSelect(d, d4tag(d, "NAME_TAG")), r4success);
        int rc = d4top(d);
        long steps = 0;
        for (; rc == r4success && steps < 100000; ++steps)
            rc = d4skip(d, 1);
        EXPECT_EQ(rc, e4index);
        EXPECT_LE(steps, 200) << "no record twice";
        error4set(&cb, 0);
        ASSERT_EQ(d4close(d), r4success);
    }
}

// The tag header as the family lays it out: the key expression's length (with its terminator) at
// 510 and its place in the expression pool at 508, the filter's length at 506 and its place at
// 504, the pool from byte 512 of the header; option 8 for a filter, 1 for unique.
TEST_F(Index, FilteredTagHeadersKeepTheFamilysLayout)
{
    TAG4INFO tags[] = {{"BIG", "ID", "ID > 500", 0, 0},
                       {"LIVE", "UPPER(NAME)", ".NOT. DELETED()", r4unique, 0},
                       {"ALL_IDS", "ID", nullptr, 0, 0},
                       {nullptr, nullptr, nullptr, 0, 0}};
    DATA4* d = Make(tags);
    ASSERT_NE(d, nullptr);
    std::vector<std::uint32_t> headers;
    for (const char* name : {"BIG", "LIVE", "ALL_IDS"})
        headers.push_back(d4tag(d, name)->tree().headerOffset());
    ASSERT_EQ(d4close(d), r4success);
    const std::string index = ReadFile(Path("t.cdx"));
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(tags[i].name);
        const char* h = index.data() + headers[i];
        std::string key = tags[i].expression, filter = tags[i].filter ? tags[i].filter : "";
        EXPECT_EQ(xbase::GetLE16(h + 510), key.size() + 1);
        EXPECT_EQ(std::string(h + 512 + xbase::GetLE16(h + 508)), key);
        EXPECT_EQ(xbase::GetLE16(h + 506), filter.empty() ? 0 : filter.size() + 1);
        if (!filter.empty()) {
            EXPECT_EQ(std::string(h + 512 + xbase::GetLE16(h + 504)), filter);
            EXPECT_NE(h[14] & 8, 0);
        }
        EXPECT_EQ((h[14] & 1) != 0, tags[i].unique != 0);
        EXPECT_EQ(h[15], 1) << "the signature";
    }

    // A header as this engine wrote it before (the sum of the two lengths where the filter's
    // place belongs) reads the same, and takes the family's layout with the next change.
    std::string older = index;
    char* h = older.data() + headers[0];
    xbase::PutLE16(h + 504, static_cast<std::uint16_t>(xbase::GetLE16(h + 510) + xbase::GetLE16(h + 506)));
    WriteFile(Path("t.cdx"), older);
    d = Open("t");
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(t4filter(d4tag(d, "BIG")), "ID > 500");
    ASSERT_EQ(Add(d, "x", 600), r4success);
    ASSERT_EQ(Add(d, "y", 6), r4success);
    ASSERT_EQ(d4close(d), r4success);
    EXPECT_EQ(xbase::GetLE16(ReadFile(Path("t.cdx")).data() + headers[0] + 504), 3);
    d = Open("t");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Order(d, "BIG"), Ids({1}));
}

TEST_F(Index, TagsUseTheFamilysKeyFunctions)
{
    FIELD4INFO fields[] = {{"NAME", r4str, 20, 0, 0}, {"DAY", r4date, 8, 0, 0}, {"ID", r4double, 8, 0, 0},
                           {nullptr, 0, 0, 0, 0}};
    TAG4INFO tags[] = {{"BY_DAY", "DTOS(DAY) + SUBSTR(NAME, 2, 3)", nullptr, 0, 0},
                       {"SIGNED", "IIF(ID < 0, 'N', 'P') + STR(ID, 6)", "!DELETED()", 0, 0},
                       {nullptr, nullptr, nullptr, 0, 0}};
    DATA4* d = d4create(&cb, Path("f").c_str(), fields, tags);
    ASSERT_NE(d, nullptr) << cb.errorCode;
    struct Row {
        const char* name;
        const char* day;
        double id;
    } rows[] = {{"abcd", "20240301", 5}, {"xbbz", "20240229", -7}, {"yaay", "20240301", 12}, {"zzzz", "", -1}};
    for (const auto& r : rows) {
        ASSERT_EQ(d4appendStart(d), r4success);
        f4assign(d4field(d, "NAME"), r.name);
        f4assign(d4field(d, "DAY"), r.day);
        f4assignDouble(d4field(d, "ID"), r.id);
        ASSERT_EQ(d4append(d), r4success);
    }
    ASSERT_EQ(d4go(d, 2), r4success);
    ASSERT_EQ(d4delete(d), r4success);
    ASSERT_EQ(d4close(d), r4success);
    d = Open("f");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Order(d, "BY_DAY"), Ids({4, 2, 3, 1}));
    EXPECT_EQ(Order(d, "SIGNED"), Ids({4, 1, 3}));
    ASSERT_EQ(d4tagSelect(d, d4tag(d, "BY_DAY")), r4success);
    EXPECT_EQ(d4seek(d, "20240301aa"), r4success);
    EXPECT_EQ(d4recNo(d), 3);
}

// An index that names a function this engine does not know answers its own code, and a table
// written without its production index (automatic opening off) leaves the index marked, so that
// it is made anew before it is used again.
TEST_F(Index, IndexesThatCannotBeKeptAreNeverUsedStale)
{
    DATA4* d = Make(kIdTags);
    for (int i = 1; i <= 3; ++i)
        ASSERT_EQ(Add(d, ("n" + std::to_string(i)).c_str(), i), r4success);
    const std::uint32_t header = d4tag(d, "NAME_TAG")->tree().headerOffset();
    ASSERT_EQ(d4close(d), r4success);
    const std::string good = ReadFile(Path("t.cdx"));

    std::string unknown = good;
    const char expression[] = "SOUNDEX(NAME)";
    std::memcpy(&unknown[header + 512], expression, sizeof expression);
    xbase::PutLE16(&unknown[header + 510], sizeof expression);
    xbase::PutLE16(&unknown[header + 504], sizeof expression);
    WriteFile(Path("t.cdx"), unknown);
    error4set(&cb, 0);
    EXPECT_EQ(d4open(&cb, Path("t").c_str()), nullptr);
    EXPECT_EQ(error4code(&cb), e4unrecFunction);

    WriteFile(Path("t.cdx"), good);
    cb.autoOpen = 0;
    d = Open("t");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(Add(d, "n4", 4), r4success);
    ASSERT_EQ(d4close(d), r4success);
    cb.autoOpen = 1;
    EXPECT_NE(xbase::GetLE32(ReadFile(Path("t.cdx")).data() + 24), 0u) << "marked";
    d = Open("t"); // alone: the index is made anew
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Order(d, "ID_TAG"), Ids({1, 2, 3, 4}));
}

// Bytes of a damaged index page: every read is checked, so a damaged page gives an error code
// (never a read outside the page or the file), and a rebuild makes the index whole again.
TEST_F(Index, DamagedPagesGiveErrorCodesAndReindexRepairsThem)
{
    const std::string path = Path("t.cdx");
    DATA4* d = Make(kIdTags);
    for (int i = 1; i <= 400; ++i)
        ASSERT_EQ(Add(d, ("name " + std::to_string(i * 7919 % 400)).c_str(), i), r4success);
    d4close(d);
    const std::string good = ReadFile(path);
    ASSERT_GT(good.size(), 4096u);
    std::mt19937 rng(99);
    int errors = 0;
    for (int round = 0; round < 60; ++round) {
        std::string bad = good;
        std::size_t page = (rng() % (bad.size() / 512)) * 512;
        switch (round % 4) {
        case 0: // random bytes over part of a page
            for (int i = 0; i < 40; ++i)
                bad[page + rng() % 512] = static_cast<char>(rng());
            break;
        case 1: // a key count far beyond the page
            bad[page + 2] = '\xFF';
            bad[page + 3] = '\x7F';
            break;
        case 2: // neighbours and children outside the file
            for (int i = 4; i < 12; ++i)
                bad[page + i] = '\x7F';
            for (int i = 12; i < 512; i += 7)
                bad[page + i] = '\x7F';
            break;
        default: // entry widths and bit counts that do not add up
            bad[page + 20] = '\x30';
            bad[page + 23] = '\x09';
        }
        WriteFile(path, bad);
        error4set(&cb, 0);
        d = d4open(&cb, Path("t").c_str());
        if (!d) {
            EXPECT_LT(cb.errorCode, 0);
            ++errors;
            continue;
        }
        // Whatever the damage, every call answers, and an error is an error code.
        for (const char* tag : {"ID_TAG", "ID_ND_TAG", "NAME_TAG"}) {
            d4tagSelect(d, d4tag(d, tag));
            int rc = d4top(d);
            for (int steps = 0; rc == r4success && steps < 1000; ++steps)
                rc = d4skip(d, 1);
            errors += rc < 0;
            rc = d4seekDouble(d, static_cast<double>(rng() % 450));
            errors += rc < 0;
            rc = d4bottom(d);
            errors += rc < 0;
        }
        d4tagSelect(d, nullptr);
        d4go(d, 1);
        f4assignDouble(d4field(d, "ID"), 1000 + round);
        errors += d4flush(d) < 0;
        error4set(&cb, 0);
        ASSERT_EQ(d4reindex(d), r4success);
        EXPECT_EQ(Order(d, "ID_TAG").size(), 400u);
        d4close(d);
        WriteFile(path, good);
    }
    EXPECT_GT(errors, 20);
}

// The decoded nodes kept by page: however often pages come and go (and the list of filled slots is
// tidied on the way), a look-up finds exactly the nodes kept, a drop by kind drops only those and
// a clear leaves none that a later look-up could take for the file's page.
TEST(IndexNodes, TheTableFindsExactlyTheNodesKeptThroughChurnDropsAndClears)
{
    xbase::NodeTable table;
    std::map<std::uint32_t, std::shared_ptr<xbase::CdxNode>> model;
    std::mt19937 rng(112);
    auto agree = [&](std::uint32_t pages) {
        for (std::uint32_t p = 0; p < pages; ++p) {
            auto* found = table.find(p * xbase::kPageSize);
            auto it = model.find(p * xbase::kPageSize);
            ASSERT_EQ(found != nullptr, it != model.end()) << "page " << p;
            if (found) {
                ASSERT_EQ(found->get(), it->second.get()) << "page " << p;
            }
        }
    };
    constexpr std::uint32_t kPages = 700;
    for (int step = 0; step < 30000; ++step) {
        const std::uint32_t page = static_cast<std::uint32_t>(rng() % kPages) * xbase::kPageSize;
        if (rng() % 3 == 0) {
            table.erase(page);
            model.erase(page);
        } else {
            auto node = std::make_shared<xbase::CdxNode>();
            node->attr = rng() % 2 ? 2 : 0;
            table[page] = node;
            model[page] = node;
        }
    }
    ASSERT_NO_FATAL_FAILURE(agree(kPages + 10));
    table.eraseIf([](const xbase::CdxNode& n) { return n.leaf(); });
    for (auto it = model.begin(); it != model.end();)
        it = it->second->leaf() ? model.erase(it) : std::next(it);
    EXPECT_FALSE(model.empty());
    ASSERT_NO_FATAL_FAILURE(agree(kPages));
    table.clear();
    model.clear();
    ASSERT_NO_FATAL_FAILURE(agree(kPages));
    table[3 * xbase::kPageSize] = std::make_shared<xbase::CdxNode>();
    table.clear();
    EXPECT_EQ(table.find(3 * xbase::kPageSize), nullptr);
}

} // namespace
