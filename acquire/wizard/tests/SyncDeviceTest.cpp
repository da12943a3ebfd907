// A synchronised card's settings block, its default name and what the clean-up after a
// transfer deletes and records.

#include "acquire/wizard/SyncDevice.h"

#include "platform/base/Time.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

SYSTEMTIME Date(int year, int month, int day, int hour = 12)
{
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wHour = static_cast<WORD>(hour);
    return st;
}

FILETIME Utc(int year, int month, int day)
{
    SYSTEMTIME st = Date(year, month, day);
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    return ft;
}

SyncCardFile File(const std::string& name, int day, std::uint64_t size)
{
    return SyncCardFile{"/card/DCIM/" + name, name, Utc(2026, 3, day), size};
}

SyncDeviceSettings Custom(int option, int rule = 0)
{
    SyncDeviceSettings s;
    s.storageChoice = 2;
    s.deleteOption = option;
    s.automaticRule = rule;
    return s;
}

TEST(SyncDeviceSettingsTest, BlockRoundTripAndForeignSizes)
{
    SyncDeviceSettings s;
    s.storageChoice = 2;
    s.percentage = 65;
    s.nameTemplate = "Trip ###";
    s.destination = std::string(300, 'd');  // longer than its field
    const std::vector<BYTE> block = s.ToBlock();
    ASSERT_EQ(block.size(), 864u);
    EXPECT_EQ(block[20], 2);
    EXPECT_EQ(block[40], 65);
    EXPECT_EQ(block[308 + 255], 0);  // always terminated
    SyncDeviceSettings back;
    ASSERT_TRUE(SyncDeviceSettings::FromBlock(block.data(), block.size(), &back));
    EXPECT_EQ(back.nameTemplate, "Trip ###");
    EXPECT_EQ(back.destination, std::string(255, 'd'));
    EXPECT_EQ(back.percentage, 65);

    // A block of another size is not this card's settings: the card counts as new.
    auto shortBlock = std::make_unique<BYTE[]>(800);
    std::fill_n(shortBlock.get(), 800, BYTE('x'));
    SyncDeviceSettings untouched;
    EXPECT_FALSE(SyncDeviceSettings::FromBlock(shortBlock.get(), 800, &untouched));
    EXPECT_EQ(untouched.percentage, 80);

    // A text that fills its field without a zero ends at the field's end.
    std::vector<BYTE> unterminated = block;
    std::fill(unterminated.begin() + 52, unterminated.begin() + 308, BYTE('t'));
    ASSERT_TRUE(SyncDeviceSettings::FromBlock(unterminated.data(), unterminated.size(), &back));
    EXPECT_EQ(back.nameTemplate, std::string(256, 't'));
}

TEST(SyncDeviceSettingsTest, DefaultName)
{
    EXPECT_EQ(DefaultDeviceName({"裝置1", "裝置2"}, true), "裝置3");
    EXPECT_EQ(DefaultDeviceName({"裝置2"}, true), "裝置1");
    EXPECT_EQ(DefaultDeviceName({"裝置1"}, false), "裝置1");
}

TEST(SyncCleanUpTest, OldFilesNeedNameAndTime)
{
    const std::vector<SyncJoin> joins = {{"a.jpg", Utc(2026, 3, 1)}};
    EXPECT_TRUE(IsOldCardFile(File("a.jpg", 1, 10), joins));
    EXPECT_FALSE(IsOldCardFile(File("a.jpg", 2, 10), joins));  // edited since
    EXPECT_FALSE(IsOldCardFile(File("A.jpg", 1, 10), joins));
}

// Files 0..3: 0 copied before (a join record), 1 copied now, 2 skipped at a name conflict or
// failed (not copied, though ticked by the user), 3 edited since it was recorded.
class SyncCleanUpDeleteAllTest : public ::testing::Test {
protected:
    std::vector<SyncCardFile> files{File("old.jpg", 1, 100), File("new.jpg", 2, 100), File("skipped.jpg", 3, 100),
                                    File("edited.jpg", 4, 100)};
    std::vector<SyncJoin> joins{{"old.jpg", Utc(2026, 3, 1)}, {"edited.jpg", Utc(2026, 2, 1)}};
    std::set<int> copied{1};
};

TEST_F(SyncCleanUpDeleteAllTest, OnlyCopiedFilesAreDeletedOrRecorded)
{
    SyncDeviceSettings all;
    all.storageChoice = 1;
    const SyncCleanUpPlan deleteAll = PlanCleanUp(files, copied, joins, all, {}, Date(2026, 3, 20));
    EXPECT_EQ(deleteAll.toDelete, (std::vector<int>{0, 1}));
    EXPECT_TRUE(deleteAll.toRecord.empty());
    EXPECT_EQ(PlanCleanUp(files, copied, joins, Custom(2), {}, Date(2026, 3, 20)).toDelete, (std::vector<int>{0, 1}));

    // Ask-each-time answered with Cancel becomes keep: nothing deleted, the copied recorded.
    const SyncCleanUpPlan keep = PlanCleanUp(files, copied, joins, Custom(0), {}, Date(2026, 3, 20));
    EXPECT_TRUE(keep.toDelete.empty());
    EXPECT_EQ(keep.toRecord, (std::vector<int>{0, 1}));

    const SyncCleanUpPlan choose = PlanCleanUp(files, copied, joins, Custom(1), {}, Date(2026, 3, 20));
    EXPECT_EQ(choose.toOffer, (std::vector<int>{0, 1}));
    EXPECT_TRUE(choose.toDelete.empty());
}

TEST(SyncCleanUpTest, AutomaticBySpace)
{
    // Oldest first: b (day 1), a (day 2), c (day 3); all copied.
    const std::vector<SyncCardFile> files{File("a.jpg", 2, 1000), File("b.jpg", 1, 3000), File("c.jpg", 3, 2000)};
    const std::set<int> copied{0, 1, 2};
    // 85 % free with 80 % asked: nothing to free, every copied file recorded.
    const SyncCleanUpPlan enough = PlanCleanUp(files, copied, {}, Custom(3, 0), {85000, 100000}, Date(2026, 3, 20));
    EXPECT_TRUE(enough.toDelete.empty());
    EXPECT_EQ(enough.toRecord.size(), 3u);
    // 78 % free: 2000 bytes to free, so the oldest (3000 bytes) goes.
    const SyncCleanUpPlan some = PlanCleanUp(files, copied, {}, Custom(3, 0), {78000, 100000}, Date(2026, 3, 20));
    EXPECT_EQ(some.toDelete, (std::vector<int>{1}));
    EXPECT_EQ(some.toRecord, (std::vector<int>{0, 2}));

    // Room for 100 pictures: estimate 2000 x 1.15 = 2300; 101 x 2300 = 232300 needed. With
    // 228500 free, 3800 is to free: b (3000) then a (1000).
    SyncDeviceSettings room = Custom(3, 1);
    const SyncCleanUpPlan rule1 = PlanCleanUp(files, copied, {}, room, {228500, 1000000}, Date(2026, 3, 20));
    EXPECT_EQ(rule1.toDelete, (std::vector<int>{1, 0}));
    EXPECT_EQ(rule1.toRecord, (std::vector<int>{2}));
}

TEST(SyncCleanUpTest, AgeCutOffByUnit)
{
    struct Case {
        SYSTEMTIME now;
        int unit, age;
        int year, month, day;
    } cases[] = {
        {Date(2026, 3, 31), 2, 2, 2026, 1, 31},   // two months from the end of March
        {Date(2026, 3, 31), 2, 1, 2026, 3, 3},    // 31 February normalised
        {Date(2026, 1, 15), 2, 14, 2024, 11, 15}, // wrapped once, then normalised
        {Date(2026, 3, 10), 1, 2, 2026, 2, 24},
        {Date(2026, 3, 10), 0, 10, 2026, 2, 28},
        {Date(2024, 2, 29), 3, 1, 2023, 3, 1},
    };
    for (const Case& c : cases) {
        const SYSTEMTIME cut = AgeCutOff(c.now, c.unit, c.age);
        EXPECT_EQ((std::vector<int>{cut.wYear, cut.wMonth, cut.wDay}), (std::vector<int>{c.year, c.month, c.day}))
            << c.unit << " " << c.age;
    }
}

TEST(SyncCleanUpTest, AgeRuleDeletesOlderCopiedFilesOnly)
{
    std::vector<SyncCardFile> files{File("a.jpg", 1, 10), File("b.jpg", 25, 10), File("c.jpg", 2, 10)};
    files.push_back(SyncCardFile{"/card/x.jpg", "x.jpg", FILETIME{0xFFFFFFFFu, 0xFFFFFFFFu}, 10});
    SyncDeviceSettings age = Custom(3, 2);
    age.ageUnit = 1;
    age.age = 2;
    // c is older but was not copied; x has a time that cannot become local time and stays.
    const SyncCleanUpPlan plan = PlanCleanUp(files, {0, 1, 3}, {}, age, {1, 1}, Date(2026, 3, 28));
    EXPECT_EQ(plan.toDelete, (std::vector<int>{0}));
    EXPECT_EQ(plan.toRecord, (std::vector<int>{1, 3}));
}

} // namespace
