// Walks of a tag's entries that read no record, and walks of chosen records.

#include "Fixture.h"

#include "platform/xbase/Data.h"
#include "platform/xbase/KeyWalk.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace {

class KeyWalkTest : public XBaseTest {
protected:
    void SetUp() override
    {
        XBaseTest::SetUp();
        FIELD4INFO fields[] = {{"ID", r4double, 8, 0, 0}, {"NAME", r4str, 8, 0, 0}, {nullptr, 0, 0, 0, 0}};
        TAG4INFO tags[] = {{"ID_ND_TAG", "ID", ".NOT. DELETED()", 0, 0},
                           {"NAME_TAG", "NAME", nullptr, 0, 0},
                           {"DOWN_TAG", "ID", nullptr, 0, 1},
                           {nullptr, nullptr, nullptr, 0, 0}};
        d = d4create(&cb, Path("t").c_str(), fields, tags);
        ASSERT_NE(d, nullptr);
        // Record n holds the id ids[n - 1]; record 3 is deleted.
        for (std::size_t i = 0; i < ids.size(); ++i) {
            ASSERT_EQ(d4appendStart(d), r4success);
            f4assignDouble(d4field(d, "ID"), ids[i]);
            f4assign(d4field(d, "NAME"), names[i]);
            ASSERT_EQ(d4append(d), r4success);
        }
        ASSERT_EQ(d4go(d, 3), r4success);
        ASSERT_EQ(d4delete(d), r4success);
        ASSERT_EQ(d4flush(d), r4success);
        ASSERT_EQ(d4unlock(d), r4success);
    }

    // Every (number, record) from start on, as the walk hands them.
    std::vector<std::pair<double, long>> Numbers(const char* tag, const double* start = nullptr)
    {
        std::vector<std::pair<double, long>> out;
        auto visit = [&](const char* key, long rec) {
            out.emplace_back(t4keyDouble(key), rec);
            return 0;
        };
        const int rc = start ? t4walkKeysDouble(d4tag(d, tag), *start, visit)
                             : t4walkKeys(d4tag(d, tag), nullptr, 0, visit);
        EXPECT_EQ(rc, r4success);
        return out;
    }

    DATA4* d = nullptr;
    const std::vector<double> ids{40, -2.5, 7, 0, 123456789012.0, 7};
    const std::vector<const char*> names{"pear", "apple", "plum", "fig", "peach", "apricot"};
};

TEST_F(KeyWalkTest, NumericEntriesComeInOrderWithTheirRecordsAndNoRecordIsRead)
{
    const std::uint64_t reads = d->recordReads();
    // The filtered tag leaves the deleted record 3 out; equal keys come in record order.
    const std::vector<std::pair<double, long>> live{{-2.5, 2}, {0, 4}, {7, 6}, {40, 1}, {123456789012.0, 5}};
    EXPECT_EQ(Numbers("ID_ND_TAG"), live);
    const double from = 5;
    EXPECT_EQ(Numbers("ID_ND_TAG", &from),
              (std::vector<std::pair<double, long>>{{7, 6}, {40, 1}, {123456789012.0, 5}}));
    const double past = 1e15;
    EXPECT_TRUE(Numbers("ID_ND_TAG", &past).empty());
    // A descending tag is walked from its highest key down (its whole order read backwards).
    const std::vector<std::pair<double, long>> down{{123456789012.0, 5}, {40, 1}, {7, 6}, {7, 3}, {0, 4}, {-2.5, 2}};
    EXPECT_EQ(Numbers("DOWN_TAG"), down);
    EXPECT_EQ(d->recordReads(), reads);
}

TEST_F(KeyWalkTest, NumbersLookedUpTogetherGiveTheRecordOfEachOrNone)
{
    const std::uint64_t reads = d->recordReads();
    // 7 is held twice (records 3 and 6; the filtered tag leaves the deleted 3 out, the descending
    // one has 6 first); 5 nowhere.
    const struct {
        const char* tag;
        std::vector<double> keys;
        std::vector<long> recNos;
    } cases[] = {
        {"ID_ND_TAG", {123456789012.0, 7, 5, -2.5, 40, 40}, {5, 6, 0, 2, 1, 1}},
        {"DOWN_TAG", {7, 0, 1e15}, {6, 4, 0}},
        {"ID_ND_TAG", {}, {}},
    };
    for (const auto& c : cases) {
        std::vector<long> recNos(c.keys.size(), -1);
        EXPECT_EQ(t4seekDoublesRecNo(d4tag(d, c.tag), c.keys.data(), c.keys.size(), recNos.data()), r4success)
            << c.tag;
        EXPECT_EQ(recNos, c.recNos) << c.tag;
    }
    EXPECT_EQ(d->recordReads(), reads);
    long recNo = 0;
    const double key = 7;
    EXPECT_EQ(t4seekDoublesRecNo(nullptr, &key, 1, &recNo), e4parm);
    EXPECT_EQ(t4seekDoublesRecNo(d4tag(d, "ID_ND_TAG"), nullptr, 1, &recNo), e4parm);
    EXPECT_LT(t4seekDoublesRecNo(d4tag(d, "NAME_TAG"), &key, 1, &recNo), 0);
}

TEST_F(KeyWalkTest, EveryEntryOfEachNumberComesInTheNumbersOrderWithoutReadingRecords)
{
    const std::uint64_t reads = d->recordReads();
    // 7 is held by records 3 (deleted) and 6; 5 nowhere; a number may come twice.
    const struct {
        const char* tag;
        std::vector<double> keys;
        std::vector<std::pair<std::size_t, long>> entries;
    } cases[] = {
        {"ID_ND_TAG", {40, 7, 5, -2.5}, {{0, 1}, {1, 6}, {3, 2}}},
        {"DOWN_TAG", {7, 0, 7}, {{0, 6}, {0, 3}, {1, 4}, {2, 6}, {2, 3}}},
        {"DOWN_TAG", {1e15, -1e15}, {}},
        {"ID_ND_TAG", {}, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<std::size_t, long>> entries;
        EXPECT_EQ(t4walkKeysDoubles(d4tag(d, c.tag), c.keys.data(), c.keys.size(),
                                    [&](std::size_t which, long rec) {
                                        entries.emplace_back(which, rec);
                                        return 0;
                                    }),
                  r4success)
            << c.tag;
        EXPECT_EQ(entries, c.entries) << c.tag;
    }
    EXPECT_EQ(d->recordReads(), reads);
    // The visit's answer ends the walk and is its result; wrong arguments and a character tag fail.
    const double keys[] = {7, 40};
    int visits = 0;
    EXPECT_EQ(t4walkKeysDoubles(d4tag(d, "DOWN_TAG"), keys, 2, [&](std::size_t, long) { return ++visits == 2 ? 42 : 0; }),
              42);
    EXPECT_EQ(visits, 2);
    auto none = [](std::size_t, long) { return 0; };
    EXPECT_EQ(t4walkKeysDoubles(nullptr, keys, 2, none), e4parm);
    EXPECT_EQ(t4walkKeysDoubles(d4tag(d, "ID_ND_TAG"), nullptr, 2, none), e4parm);
    EXPECT_LT(t4walkKeysDoubles(d4tag(d, "NAME_TAG"), keys, 2, none), 0);
}

TEST_F(KeyWalkTest, CharacterWalkStartsAtASeekTextAndTheVisitEndsIt)
{
    ASSERT_EQ(t4keyLength(d4tag(d, "NAME_TAG")), 8);
    std::vector<std::string> keys;
    // The visit stops at the first key past the prefix, and its answer is the walk's.
    const int rc = t4walkKeys(d4tag(d, "NAME_TAG"), "ap", 2, [&](const char* key, long) {
        const std::string text(key, 8);
        if (text.compare(0, 2, "ap") != 0)
            return 99;
        keys.push_back(text);
        return 0;
    });
    EXPECT_EQ(rc, 99);
    EXPECT_EQ(keys, (std::vector<std::string>{"apple   ", "apricot "}));
    EXPECT_EQ(t4walkKeys(nullptr, nullptr, 0, [](const char*, long) { return 0; }), e4parm);
    EXPECT_EQ(t4walkKeys(d4tag(d, "NAME_TAG"), nullptr, 0, nullptr), e4parm);
}

TEST_F(KeyWalkTest, RecordWalkPositionsTheTableOnEachRecordGiven)
{
    std::vector<double> seen;
    auto visit = [&] {
        seen.push_back(f4double(d4field(d, "ID")));
        return static_cast<int>(r4success);
    };
    const long records[] = {1, 2, 5, 6};
    EXPECT_EQ(d4walkRecords(d, records, 4, visit), r4success);
    EXPECT_EQ(seen, (std::vector<double>{40, -2.5, 123456789012.0, 7}));
    // A record that is not there ends the walk with the engine's answer.
    seen.clear();
    const long missing[] = {2, 50, 4};
    EXPECT_EQ(d4walkRecords(d, missing, 3, visit), r4entry);
    EXPECT_EQ(seen, (std::vector<double>{-2.5}));
    int visits = 0;
    EXPECT_EQ(d4walkRecords(d, records, 3, [&] { return ++visits == 2 ? 77 : 0; }), 77);
    EXPECT_EQ(visits, 2);
}

} // namespace
