// Adding and removing columns rewrites the table and keeps every other value and memo.

#include "platform/xbase/tests/Fixture.h"

#include <filesystem>

namespace {

class Fields : public XBaseTest {
protected:
    static constexpr int kRows = 50;

    DATA4* MakeTable()
    {
        FIELD4INFO fields[] = {
            {"NAME", r4str, 300, 0, 0}, {"V", r4int, 4, 0, 0},       {"ID", r4double, 8, 0, r4autoIncrement},
            {"NOTE", r4memo, 0, 0, 0},  {"TS", r4dateTime, 8, 0, 0}, {nullptr, 0, 0, 0, 0}};
        DATA4* d = Create("cols", fields);
        for (int i = 1; d && i <= kRows; ++i) {
            EXPECT_EQ(d4appendStart(d), r4success);
            EXPECT_EQ(d4blank(d), r4success);
            f4assign(d4field(d, "NAME"), ("name " + std::to_string(i)).c_str());
            f4assignLong(d4field(d, "V"), i * 3);
            f4memoAssign(d4field(d, "NOTE"), std::string(static_cast<std::size_t>(i) * 37, 'n').c_str());
            f4assign(d4field(d, "TS"), "2020010203:04:05.006");
            EXPECT_EQ(d4append(d), r4success);
            if (i % 7 == 0) {
                EXPECT_EQ(d4delete(d), r4success);
            }
        }
        return d;
    }

    static void ExpectOriginalValues(DATA4* d, bool withNote)
    {
        ASSERT_EQ(d4recCount(d), kRows);
        for (long r = 1; r <= kRows; ++r) {
            ASSERT_EQ(d4go(d, r), r4success);
            EXPECT_EQ(std::string(f4str(d4field(d, "NAME"))).substr(0, 12).find("name " + std::to_string(r)), 0u);
            EXPECT_EQ(f4int(d4field(d, "V")), r * 3);
            EXPECT_EQ(f4double(d4field(d, "ID")), static_cast<double>(r));
            if (withNote) {
                EXPECT_EQ(std::string(f4memoStr(d4field(d, "NOTE"))),
                          std::string(static_cast<std::size_t>(r) * 37, 'n'));
            }
            EXPECT_STREQ(f4str(d4field(d, "TS")), "2020010203:04:05.006");
            EXPECT_EQ(d4deleted(d) != 0, r % 7 == 0);
        }
    }
};

TEST_F(Fields, AddingColumnsKeepsValuesMemosAndColumnObjects)
{
    DATA4* d = MakeTable();
    ASSERT_NE(d, nullptr);
    FIELD4* v = d4field(d, "V");
    FIELD4INFO added[] = {{"EXTRA", r4str, 10, 0, 0}, {"BLOB", r4memoBin, 0, 0, 0}, {"COL-N", r4int, 10, 0, 0}};
    ASSERT_EQ(d4fieldsAdd(d, 3, added), r4success);
    EXPECT_EQ(d4field(d, "V"), v);  // still the same column object
    EXPECT_EQ(d4numFields(d), 8);
    ExpectOriginalValues(d, true);
    ASSERT_EQ(d4go(d, 5), r4success);
    EXPECT_STREQ(f4str(d4field(d, "EXTRA")), "          ");
    EXPECT_EQ(f4int(d4field(d, "COL-N")), 0);
    f4memoAssignN(d4field(d, "BLOB"), "\0\1\2", 3);
    ASSERT_EQ(d4close(d), r4success);

    d = Open("cols");
    ASSERT_NE(d, nullptr);
    ExpectOriginalValues(d, true);
    ASSERT_EQ(d4go(d, 5), r4success);
    EXPECT_EQ(std::string(f4memoPtr(d4field(d, "BLOB")), f4memoLen(d4field(d, "BLOB"))), std::string("\0\1\2", 3));
    // Numbering goes on from where it was.
    ASSERT_EQ(d4appendStart(d), r4success);
    ASSERT_EQ(d4append(d), r4success);
    EXPECT_EQ(f4double(d4field(d, "ID")), kRows + 1.0);
}

TEST_F(Fields, RemovingColumnsKeepsTheOthersAndDropsAnUnusedMemoFile)
{
    DATA4* d = MakeTable();
    ASSERT_NE(d, nullptr);
    const char* names[] = {"NOTE"};
    ASSERT_EQ(d4fieldsRemove(d, 1, names), r4success);
    EXPECT_EQ(d4field(d, "NOTE"), nullptr);
    error4set(&cb, 0);
    ExpectOriginalValues(d, false);
    EXPECT_FALSE(std::filesystem::exists(Path("cols.fpt")));
    ASSERT_EQ(d4close(d), r4success);

    d = Open("cols");
    ASSERT_NE(d, nullptr);
    ExpectOriginalValues(d, false);
    const char* unknown[] = {"NOPE"};
    EXPECT_EQ(d4fieldsRemove(d, 1, unknown), e4fieldName);
    const char* all[] = {"NAME", "V", "ID", "TS"};
    EXPECT_EQ(d4fieldsRemove(d, 4, all), e4parm);
    ExpectOriginalValues(d, false);
}

TEST_F(Fields, FirstMemoColumnGetsAMemoFileAndLaterRemovalsKeepMemos)
{
    FIELD4INFO plain[] = {{"A", r4int, 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
    DATA4* d = Create("plain", plain);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d4appendStart(d), r4success);
    f4assignLong(d4field(d, "A"), 5);
    ASSERT_EQ(d4append(d), r4success);
    std::filesystem::permissions(Path("plain.dbf"), std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::owner_write |
                                                        std::filesystem::perms::group_read);
    FIELD4INFO memo[] = {{"M", r4memo, 0, 0, 0}, {"B", r4str, 4, 0, 0}};
    ASSERT_EQ(d4fieldsAdd(d, 2, memo), r4success);
    ASSERT_EQ(d4top(d), r4success);
    f4memoAssign(d4field(d, "M"), "kept through removal");
    const char* names[] = {"B"};
    ASSERT_EQ(d4fieldsRemove(d, 1, names), r4success);
    ASSERT_EQ(d4close(d), r4success);
    d = Open("plain");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d4top(d), r4success);
    EXPECT_EQ(f4int(d4field(d, "A")), 5);
    EXPECT_STREQ(f4memoStr(d4field(d, "M")), "kept through removal");
    FIELD4INFO clash[] = {{"a", r4str, 4, 0, 0}};
    EXPECT_EQ(d4fieldsAdd(d, 1, clash), e4fieldName);
    // The rewritten files keep their permissions, and nothing else is left in the folder.
    EXPECT_EQ(std::filesystem::status(Path("plain.dbf")).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        files += e.path().filename().string().rfind("plain", 0) == 0;
    EXPECT_EQ(files, 2);
}

}  // namespace
