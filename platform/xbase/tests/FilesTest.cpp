// Access modes between openers, the low-level file calls that repairs use, and data files of the
// older dBase and FoxPro layouts.

#include "platform/xbase/tests/Fixture.h"

#include "platform/xbase/Format.h"

#include <cstring>

namespace {

class Files : public XBaseTest {
protected:
    void SetUp() override
    {
        XBaseTest::SetUp();
        ASSERT_EQ(code4init(&other), r4success);
        FIELD4INFO fields[] = {{"A", r4int, 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
        DATA4* d = Create("shared", fields);
        ASSERT_NE(d, nullptr);
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(d4appendStart(d), r4success);
            ASSERT_EQ(d4append(d), r4success);
        }
        ASSERT_EQ(d4close(d), r4success);
    }

    DATA4* OpenAs(CODE4& c4, int mode, int readOnly)
    {
        c4.accessMode = mode;
        c4.readOnly = readOnly;
        c4.errOpen = 0;
        error4set(&c4, 0);
        return d4open(&c4, Path("shared").c_str());
    }

    CODE4 other;
};

TEST_F(Files, AccessModesKeepOtherOpenersOut)
{
    struct Case {
        int firstMode, firstReadOnly, secondMode, secondReadOnly;
        bool secondOpens;
    } cases[] = {
        {OPEN4DENY_NONE, 0, OPEN4DENY_NONE, 0, true},   {OPEN4DENY_RW, 0, OPEN4DENY_NONE, 1, false},
        {OPEN4DENY_NONE, 1, OPEN4DENY_RW, 0, false},    {OPEN4DENY_WRITE, 0, OPEN4DENY_NONE, 1, true},
        {OPEN4DENY_WRITE, 0, OPEN4DENY_NONE, 0, false}, {OPEN4DENY_NONE, 1, OPEN4DENY_WRITE, 0, true},
        {OPEN4DENY_NONE, 0, OPEN4DENY_WRITE, 0, false}, {OPEN4DENY_WRITE, 1, OPEN4DENY_WRITE, 1, true},
    };
    for (const auto& c : cases) {
        DATA4* first = OpenAs(cb, c.firstMode, c.firstReadOnly);
        ASSERT_NE(first, nullptr);
        DATA4* second = OpenAs(other, c.secondMode, c.secondReadOnly);
        EXPECT_EQ(second != nullptr, c.secondOpens)
            << c.firstMode << c.firstReadOnly << c.secondMode << c.secondReadOnly;
        if (!second)
            EXPECT_EQ(error4code(&other), r4noOpen);
        else
            EXPECT_EQ(d4close(second), r4success);
        EXPECT_EQ(d4close(first), r4success);
        // Once the first opener is gone, anything goes.
        second = OpenAs(other, c.secondMode, c.secondReadOnly);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(d4close(second), r4success);
    }
}

TEST_F(Files, ExclusiveTablesStayExclusiveThroughRewrites)
{
    DATA4* d = OpenAs(cb, OPEN4DENY_RW, 0);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d4pack(d), r4success);  // the data file is a new one now
    EXPECT_EQ(OpenAs(other, OPEN4DENY_NONE, 1), nullptr);
    FILE4 file;
    other.accessMode = OPEN4DENY_NONE;
    EXPECT_EQ(file4open(&file, &other, Path("shared.dbf").c_str(), 0), r4noOpen);
}

TEST_F(Files, CreateNeverEmptiesATableInUse)
{
    DATA4* d = OpenAs(other, OPEN4DENY_NONE, 0);
    ASSERT_NE(d, nullptr);
    FIELD4INFO fields[] = {{"B", r4int, 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
    cb.accessMode = OPEN4DENY_NONE;
    EXPECT_EQ(d4create(&cb, Path("shared").c_str(), fields), nullptr);
    EXPECT_EQ(error4code(&cb), e4create);
    EXPECT_EQ(d4bottom(d), r4success);
    EXPECT_EQ(d4recNo(d), 3);
    ASSERT_EQ(d4close(d), r4success);
    error4set(&cb, 0);
    d = Open("shared");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d4recCount(d), 3);
}

TEST_F(Files, LowLevelCallsRepairAHeaderCount)
{
    // An append cut short: one and a half records more than the header counts.
    std::string bytes = ReadFile(Path("shared.dbf"));
    unsigned recordLength = xbase::GetLE16(&bytes[10]);
    bytes.pop_back();  // the closing 0x1A
    bytes += std::string(recordLength + recordLength / 2, ' ');
    WriteFile(Path("shared.dbf"), bytes);
    cb.errOpen = 0;
    EXPECT_EQ(d4open(&cb, Path("shared").c_str()), nullptr);
    EXPECT_EQ(error4code(&cb), e4data);
    error4set(&cb, 0);

    FILE4 file;
    ASSERT_EQ(file4open(&file, &cb, Path("shared.dbf").c_str(), 0), r4success);
    char header[32];
    ASSERT_EQ(file4read(&file, 0, header, sizeof header), 32u);
    long long length = file4len(&file);
    unsigned headerLength = xbase::GetLE16(header + 8);
    long long count = (length - headerLength) / recordLength;
    EXPECT_EQ(count, 4);
    xbase::PutLE32(header + 4, static_cast<std::uint32_t>(count));
    ASSERT_EQ(file4write(&file, 0, header, sizeof header), r4success);
    ASSERT_EQ(file4lenSet(&file, headerLength + count * recordLength), r4success);
    EXPECT_EQ(file4read(&file, headerLength + count * recordLength, header, 10), 0u);  // past the new end
    ASSERT_EQ(file4close(&file), r4success);

    DATA4* d = Open("shared");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d4recCount(d), 4);
}

// A data file of an older layout, written byte by byte: version, count, lengths, descriptors
// without offsets, and records.
std::string OldDataFile(unsigned char version, const std::vector<std::pair<std::string, std::pair<char, int>>>& cols,
                        const std::vector<std::string>& records)
{
    unsigned recordLength = 1;
    for (const auto& c : cols)
        recordLength += static_cast<unsigned>(c.second.second);
    unsigned headerLength = 32 + 32 * static_cast<unsigned>(cols.size()) + 1;
    std::string out(headerLength, '\0');
    out[0] = static_cast<char>(version);
    xbase::PutLE32(&out[4], static_cast<std::uint32_t>(records.size()));
    xbase::PutLE16(&out[8], static_cast<std::uint16_t>(headerLength));
    xbase::PutLE16(&out[10], static_cast<std::uint16_t>(recordLength));
    for (std::size_t i = 0; i < cols.size(); ++i) {
        char* d = &out[32 + 32 * i];
        std::memcpy(d, cols[i].first.data(), cols[i].first.size());
        d[11] = cols[i].second.first;
        xbase::PutLE32(d + 12, 0xDEADBEEF);  // dBase kept a memory address here
        d[16] = static_cast<char>(cols[i].second.second);
        d[17] = cols[i].second.first == 'N' ? 2 : 0;
    }
    out[headerLength - 1] = 0x0D;
    for (const auto& r : records)
        out += r;
    return out + "\x1A";
}

TEST_F(Files, OlderLayoutsAreReadAndBroughtForward)
{
    WriteFile(Path("old3.dbf"),
              OldDataFile(0x03, {{"NAME", {'C', 6}}, {"AMOUNT", {'N', 8}}, {"OK", {'L', 1}}, {"DAY", {'D', 8}}},
                          {" Alice    12.50T19991231", "*Bob     -3.00F20000101"}));
    DATA4* d = Open("old3");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d4top(d), r4success);
    EXPECT_STREQ(f4str(d4field(d, "NAME")), "Alice ");
    EXPECT_EQ(f4double(d4field(d, "AMOUNT")), 12.5);
    EXPECT_EQ(f4long(d4field(d, "OK")), 1);
    EXPECT_STREQ(f4str(d4field(d, "DAY")), "19991231");
    ASSERT_EQ(d4skip(d, 1), r4success);
    EXPECT_TRUE(d4deleted(d));
    EXPECT_EQ(f4double(d4field(d, "AMOUNT")), -3.0);
    ASSERT_EQ(d4close(d), r4success);

    // FoxPro 2 with ten-digit memo numbers into a memo file of 64-byte blocks.
    std::string memo(512, '\0');
    xbase::PutBE32(&memo[0], 9);
    memo[7] = 64;
    std::string entry(64, '\0');
    xbase::PutBE32(&entry[0], 1);
    xbase::PutBE32(&entry[4], 11);
    std::memcpy(&entry[8], "older memo!", 11);
    WriteFile(Path("old2.fpt"), memo + entry);
    WriteFile(Path("old2.dbf"),
              OldDataFile(0xF5, {{"ID", {'N', 4}}, {"NOTE", {'M', 10}}}, {"    1         8", "    2          "}));
    d = Open("old2");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d4top(d), r4success);
    EXPECT_STREQ(f4memoStr(d4field(d, "NOTE")), "older memo!");
    ASSERT_EQ(d4skip(d, 1), r4success);
    EXPECT_STREQ(f4memoStr(d4field(d, "NOTE")), "");
    f4memoAssign(d4field(d, "NOTE"), "written back");
    // A column added brings the table to the Visual FoxPro layout and keeps its memos.
    FIELD4INFO added[] = {{"T", r4dateTime, 8, 0, 0}};
    ASSERT_EQ(d4fieldsAdd(d, 1, added), r4success);
    ASSERT_EQ(d4close(d), r4success);
    EXPECT_EQ(static_cast<unsigned char>(ReadFile(Path("old2.dbf"))[0]), 0x30);
    d = Open("old2");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d4top(d), r4success);
    EXPECT_STREQ(f4memoStr(d4field(d, "NOTE")), "older memo!");
    EXPECT_EQ(f4len(d4field(d, "NOTE")), 4u);
    ASSERT_EQ(d4skip(d, 1), r4success);
    EXPECT_STREQ(f4memoStr(d4field(d, "NOTE")), "written back");
    EXPECT_EQ(f4long(d4field(d, "ID")), 2);
}

// Columns of kinds that the engine cannot write as other readers decode them (here a general
// column, an object in the memo file) are read as their bytes, and the table is never written; a
// dBase table whose memos are in a ".dbt" file is refused with the same code.
TEST_F(Files, TablesWithColumnsTheEngineDoesNotWriteAreOnlyRead)
{
    WriteFile(Path("general.dbf"), OldDataFile(0x03, {{"NAME", {'C', 4}}, {"PIC", {'G', 10}}}, {" abcd         7"}));
    DATA4* d = Open("general");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d4top(d), r4success);
    EXPECT_STREQ(f4str(d4field(d, "PIC")), "         7");
    EXPECT_EQ(f4assign(d4field(d, "PIC"), "8"), e4fieldType);
    ASSERT_EQ(f4assign(d4field(d, "NAME"), "efgh"), r4success);
    EXPECT_EQ(d4flush(d), e4fieldType);
    EXPECT_EQ(d4appendStart(d), e4fieldType) << "the refused change is still pending";
    EXPECT_EQ(d4pack(d), e4fieldType);
    error4set(&cb, 0);
    ASSERT_EQ(d4close(d), e4fieldType);
    EXPECT_EQ(ReadFile(Path("general.dbf")).find("efgh"), std::string::npos);

    std::string dbase = OldDataFile(0x83, {{"NOTE", {'M', 10}}}, {"          "});
    WriteFile(Path("dbase.dbf"), dbase);
    for (const int readOnly : {0, 1}) {
        SCOPED_TRACE(readOnly);
        cb.readOnly = readOnly; // refused even for reading, as the header says
        error4set(&cb, 0);
        EXPECT_EQ(d4open(&cb, Path("dbase").c_str()), nullptr);
        EXPECT_EQ(error4code(&cb), e4fieldType);
    }
    cb.readOnly = 0;
    error4set(&cb, 0);
}

}  // namespace
