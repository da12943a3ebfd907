// Every column type written, closed, reopened and read back, at the extreme widths and values,
// with both memo block sizes and with memo compression off and on.

#include "platform/xbase/tests/Fixture.h"

#include "platform/base/Time.h"
#include "platform/xbase/Format.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <tuple>
#include <vector>

namespace {

struct TextCase {
    FIELD4INFO field;
    std::vector<std::string> assigned;  // through f4assign
    std::vector<std::string> expected;  // f4str after reopening
};

std::string Padded(const std::string& s, std::size_t width)
{
    return s + std::string(width - s.size(), ' ');
}

std::string AllBytes(std::size_t size, bool withZero)
{
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>(withZero ? i * 7 % 256 : 1 + i * 7 % 255);
    return s;
}

std::vector<TextCase> TextCases()
{
    const std::string x255(255, 'x'), y256(256, 'y'), z600(600, 'z');
    return {
        {{"C1", r4str, 1, 0, 0}, {"a", "", "abc"}, {"a", " ", "a"}},
        {{"C255", r4str, 255, 0, 0}, {x255, "short", ""}, {x255, Padded("short", 255), std::string(255, ' ')}},
        {{"C256", r4str, 256, 0, 0}, {y256, y256 + "cut"}, {y256, y256}},
        {{"C600", r4str, 600, 0, 0},
         {z600, "\xE5\x90\x8D\xE7\xA8\xB1"},
         {z600, Padded("\xE5\x90\x8D\xE7\xA8\xB1", 600)}},
        // A cut never splits a UTF-8 character.
        {{"CUTF8", r4str, 6, 0, 0}, {"abcde\xC3\xA9", "ab\xE5\x90\x8D\xE7\xA8\xB1"}, {"abcde ", "ab\xE5\x90\x8D "}},
        {{"I10", r4int, 10, 0, 0}, {"-2147483648", "2147483647", "", "17"}, {"-2147483648", "2147483647", "0", "17"}},
        {{"I4", r4int, 4, 0, 0}, {"1", "-1"}, {"1", "-1"}},
        {{"BDEC", r4double, 8, 6, 0}, {"12.25", "-0.5"}, {"12.250000", "-0.500000"}},
        {{"BID", r4double, 8, 0, 0},
         {"9007199254740992", "-9007199254740991", ""},
         {"9007199254740992", "-9007199254740991", "0"}},
        {{"T", r4dateTime, 8, 0, 0},
         {"0001010100:00:00.000", "9999123123:59:59.999", "2024022912:34:56.789", "", "20000101"},
         {"0001010100:00:00.000", "9999123123:59:59.999", "2024022912:34:56.789", "", "2000010100:00:00.000"}},
        {{"L", r4log, 1, 0, 0}, {"T", "F", "", "y"}, {"T", "F", " ", "T"}},
        {{"N", r4num, 10, 2, 0}, {"-3.50", "1234567.89", ""}, {"     -3.50", "1234567.89", "          "}},
        {{"D", r4date, 8, 0, 0}, {"20231231", ""}, {"20231231", "        "}},
        {{"M", r4memo, 0, 0, 0},
         {"", "memo text", std::string(200000, 'm')},
         {"", "memo text", std::string(200000, 'm')}},
    };
}

class RoundTrip : public XBaseTest, public ::testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(RoundTrip, EveryTypeKeepsItsValuesThroughReopen)
{
    cb.memSizeMemo = std::get<0>(GetParam());
    code4memoCompress(&cb, std::get<1>(GetParam()) ? 1 : 0);
    auto cases = TextCases();
    std::vector<FIELD4INFO> fields;
    for (const auto& c : cases)
        fields.push_back(c.field);
    fields.push_back({"X", r4memoBin, 0, 0, 0});
    fields.push_back({"DBL", r4double, 8, 0, 0});
    fields.push_back({nullptr, 0, 0, 0, 0});
    const std::vector<std::string> binaries = {AllBytes(70000, true), "", std::string(1, '\0')};
    const std::vector<double> doubles = {9007199254740992.0, -9007199254740992.0, DBL_MAX, -DBL_MIN, -0.0, 0.1};
    const std::size_t rows = 6;

    DATA4* d = Create("types", fields.data());
    ASSERT_NE(d, nullptr);
    for (std::size_t r = 0; r < rows; ++r) {
        ASSERT_EQ(d4appendStart(d), r4success);
        ASSERT_EQ(d4blank(d), r4success);
        for (const auto& c : cases) {
            const auto& v = c.assigned[std::min(r, c.assigned.size() - 1)];
            ASSERT_EQ(f4assign(d4field(d, c.field.name), v.c_str()), r4success) << c.field.name;
        }
        const auto& bin = binaries[std::min(r, binaries.size() - 1)];
        ASSERT_EQ(f4memoAssignN(d4field(d, "X"), bin.data(), static_cast<unsigned>(bin.size())), r4success);
        ASSERT_EQ(f4assignDouble(d4field(d, "DBL"), doubles[r]), r4success);
        ASSERT_EQ(d4append(d), r4success);
    }
    ASSERT_EQ(d4close(d), r4success);
    // The 200000 repeated bytes and the 70000 patterned ones shrink only when compressed.
    std::size_t memoSize = ReadFile(Path("types.fpt")).size();
    if (std::get<1>(GetParam()))
        EXPECT_LT(memoSize, 100000u);
    else
        EXPECT_GT(memoSize, 270000u);

    d = Open("types");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d4recCount(d), static_cast<long>(rows));
    for (std::size_t r = 0; r < rows; ++r) {
        ASSERT_EQ(d4go(d, static_cast<long>(r + 1)), r4success);
        for (const auto& c : cases) {
            const auto& want = c.expected[std::min(r, c.expected.size() - 1)];
            FIELD4* f = d4field(d, c.field.name);
            EXPECT_EQ(std::string(f4str(f), f4memoLen(f)), want) << c.field.name << " row " << r;
        }
        FIELD4* x = d4field(d, "X");
        const auto& bin = binaries[std::min(r, binaries.size() - 1)];
        EXPECT_EQ(std::string(f4memoPtr(x), f4memoLen(x)), bin) << "row " << r;
        double got = f4double(d4field(d, "DBL"));
        EXPECT_EQ(std::memcmp(&got, &doubles[r], 8), 0) << "row " << r;
    }
    EXPECT_EQ(f4type(d4field(d, "T")), r4dateTime);
    EXPECT_EQ(f4type(d4field(d, "X")), r4memoBin);
    EXPECT_EQ(f4type(d4field(d, "M")), r4memo);
    EXPECT_EQ(f4len(d4field(d, "C600")), 600u);
    EXPECT_EQ(f4len(d4field(d, "I10")), 4u);
    EXPECT_EQ(f4decimals(d4field(d, "BDEC")), 6);
    EXPECT_EQ(cb.errorCode, 0);
}

INSTANTIATE_TEST_SUITE_P(BlockSizesAndCompression, RoundTrip,
                         ::testing::Combine(::testing::Values(64, 512), ::testing::Bool()));

class Columns : public XBaseTest {};

TEST_F(Columns, TypedAccessConvertsBetweenTypes)
{
    FIELD4INFO fields[] = {{"I", r4int, 10, 0, 0}, {"B", r4double, 8, 0, 0}, {"C", r4str, 16, 0, 0},
                           {"N", r4num, 8, 2, 0},  {"L", r4log, 1, 0, 0},    {"T", r4dateTime, 8, 0, 0},
                           {nullptr, 0, 0, 0, 0}};
    DATA4* d = Create("conv", fields);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d4appendStart(d), r4success);
    ASSERT_EQ(d4blank(d), r4success);
    FIELD4* i = d4field(d, "i");  // names in any case
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(f4assignLong(i, 2147483648L), e4parm);  // never silently cut
    EXPECT_EQ(f4assignDouble(i, 41.6), r4success);
    EXPECT_EQ(f4int(i), 42);
    FIELD4* b = d4field(d, "B");
    EXPECT_EQ(f4assignLong(b, 1234567890123L), r4success);
    EXPECT_EQ(f4long(b), 1234567890123L);
    FIELD4* c = d4field(d, "C");
    EXPECT_EQ(f4assignField(c, b), r4success);
    EXPECT_EQ(f4long(c), 1234567890123L);
    char buffer[6];
    EXPECT_EQ(f4ncpy(c, buffer, sizeof buffer), 5u);
    EXPECT_STREQ(buffer, "12345");
    FIELD4* n = d4field(d, "N");
    EXPECT_EQ(f4assignDouble(n, 12.345), r4success);
    EXPECT_STREQ(f4str(n), "   12.35");
    EXPECT_EQ(f4assignDouble(n, 1e9), e4parm);  // too wide for the column
    EXPECT_EQ(f4assignField(i, n), r4success);
    EXPECT_EQ(f4int(i), 12);
    FIELD4* l = d4field(d, "L");
    EXPECT_EQ(f4assignChar(l, 'T'), r4success);
    EXPECT_EQ(f4long(l), 1);
    FIELD4* t = d4field(d, "T");
    for (const char* bad : {"2023023112:00:00.000", "2023-01-01", "2023010124:00:00.000", "20230101 12:00"})
        EXPECT_EQ(f4assign(t, bad), e4parm) << bad;
    EXPECT_EQ(f4assign(t, "2023010112:00:00.5"), r4success);
    EXPECT_STREQ(f4str(t), "2023010112:00:00.500");
    EXPECT_EQ(d4field(d, "NOPE"), nullptr);
    EXPECT_EQ(cb.errorCode, e4fieldName);
    EXPECT_EQ(d4append(d), r4success);
}

TEST_F(Columns, BlankDateTimeReadsEmptyWhetherZerosOrBlanks)
{
    FIELD4INFO fields[] = {{"T", r4dateTime, 8, 0, 0}, {nullptr, 0, 0, 0, 0}};
    DATA4* d = Create("blank", fields);
    ASSERT_NE(d, nullptr);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(d4appendStart(d), r4success);
        ASSERT_EQ(d4blank(d), r4success);
        ASSERT_EQ(d4append(d), r4success);
    }
    ASSERT_EQ(d4close(d), r4success);
    // Other writers leave four blanks in each half of an empty date-time.
    std::string bytes = ReadFile(Path("blank.dbf"));
    unsigned headerLength = static_cast<unsigned char>(bytes[8]) | (static_cast<unsigned char>(bytes[9]) << 8);
    bytes.replace(headerLength + 9 + 1, 8, "        ");
    WriteFile(Path("blank.dbf"), bytes);
    d = Open("blank");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d4top(d), r4success);
    EXPECT_STREQ(f4str(d4field(d, "T")), "");
    ASSERT_EQ(d4skip(d, 1), r4success);
    EXPECT_STREQ(f4str(d4field(d, "T")), "");
}

TEST_F(Columns, RawBytesAreTheColumnAsStored)
{
    FIELD4INFO fields[] = {{"T", r4dateTime, 8, 0, 0}, {"NAME", r4str, 6, 0, 0}, {nullptr, 0, 0, 0, 0}};
    DATA4* d = Create("raw", fields);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d4appendStart(d), r4success);
    ASSERT_EQ(f4assign(d4field(d, "T"), "2024022912:34:56.789"), r4success);
    ASSERT_EQ(f4assign(d4field(d, "NAME"), "ab"), r4success);
    ASSERT_EQ(d4append(d), r4success);
    ASSERT_EQ(d4close(d), r4success);
    d = Open("raw");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d4top(d), r4success);
    // A date-time's day number and milliseconds of the day, as stored.
    const char* t = f4ptr(d4field(d, "T"));
    EXPECT_EQ(xbase::GetLE32(t), 2460370u);
    EXPECT_EQ(xbase::GetLE32(t + 4), ((12u * 60 + 34) * 60 + 56) * 1000 + 789);
    EXPECT_EQ(std::string(f4ptr(d4field(d, "NAME")), f4len(d4field(d, "NAME"))), "ab    ");
}

class Automatic : public XBaseTest {
protected:
    FIELD4INFO fields[4] = {{"ID", r4double, 8, 0, r4autoIncrement},
                            {"TS", r4dateTime, 8, 0, r4autoTimestamp},
                            {"V", r4int, 4, 0, 0},
                            {nullptr, 0, 0, 0, 0}};

    static void Append(DATA4* d, int v)
    {
        ASSERT_EQ(d4appendStart(d), r4success);
        ASSERT_EQ(d4blank(d), r4success);
        ASSERT_EQ(f4assignLong(d4field(d, "V"), v), r4success);
        ASSERT_EQ(d4append(d), r4success);
    }
};

TEST_F(Automatic, NumbersFromAPersistent64BitCounterThatCanBeSetAndSwitchedOff)
{
    DATA4* d = Create("auto", fields);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d4autoIncrementNext(d), 1);
    Append(d, 1);
    Append(d, 2);
    EXPECT_EQ(f4double(d4field(d, "ID")), 2.0);
    const std::int64_t big = std::int64_t{1} << 40;
    ASSERT_EQ(d4autoIncrementSet(d, big), r4success);
    Append(d, 3);
    EXPECT_EQ(f4double(d4field(d, "ID")), static_cast<double>(big));
    ASSERT_EQ(d4close(d), r4success);

    d = Open("auto");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d4autoIncrementNext(d), big + 1);
    // Switched off on this handle: the caller's id is kept and the counter moves past it.
    ASSERT_EQ(d4autoIncrementEnable(d, 0), r4success);
    ASSERT_EQ(d4appendStart(d), r4success);
    ASSERT_EQ(f4assignDouble(d4field(d, "ID"), 5e15), r4success);
    ASSERT_EQ(d4append(d), r4success);
    EXPECT_EQ(f4double(d4field(d, "ID")), 5e15);
    EXPECT_EQ(d4autoIncrementNext(d), 5000000000000001);
    ASSERT_EQ(d4close(d), r4success);

    // Another handle numbers again.
    d = Open("auto");
    ASSERT_NE(d, nullptr);
    Append(d, 4);
    EXPECT_EQ(f4double(d4field(d, "ID")), 5000000000000001.0);
}

TEST_F(Automatic, TimeStampIsSetOnAppendAndOnEveryWriteUnlessSwitchedOff)
{
    DATA4* d = Create("stamp", fields);
    ASSERT_NE(d, nullptr);
    SYSTEMTIME before;
    GetSystemTime(&before);
    Append(d, 1);
    std::string first = f4str(d4field(d, "TS"));
    ASSERT_EQ(first.size(), 20u);
    char expectDay[16];
    std::snprintf(expectDay, sizeof expectDay, "%04d%02d%02d", before.wYear, before.wMonth, before.wDay);
    EXPECT_EQ(first.substr(0, 8), expectDay);

    FILETIME start, now;
    GetSystemTimeAsFileTime(&start);
    do
        GetSystemTimeAsFileTime(&now);
    while (FileTimeToU64(now) - FileTimeToU64(start) < 20000);  // the clock moves on by 2 ms
    ASSERT_EQ(f4assignLong(d4field(d, "V"), 7), r4success);
    ASSERT_EQ(d4write(d), r4success);
    std::string second = f4str(d4field(d, "TS"));
    EXPECT_GT(second, first);

    ASSERT_EQ(d4timeStampEnable(d, 0), r4success);
    ASSERT_EQ(f4assign(d4field(d, "TS"), "2001020304:05:06.007"), r4success);
    ASSERT_EQ(d4write(d), r4success);
    ASSERT_EQ(d4close(d), r4success);
    d = Open("stamp");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d4top(d), r4success);
    EXPECT_STREQ(f4str(d4field(d, "TS")), "2001020304:05:06.007");
    EXPECT_EQ(f4int(d4field(d, "V")), 7);
}

// A writer that read the row before another changed it finds out by the stamp, however quickly
// the two writes follow each other and wherever the clock stands.
TEST_F(Automatic, EveryWriteLeavesANewerStampEvenWithinOneMillisecond)
{
    DATA4* d = Create("quick", fields);
    ASSERT_NE(d, nullptr);
    Append(d, 1);
    std::string previous = f4str(d4field(d, "TS"));
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(f4assignLong(d4field(d, "V"), i), r4success);
        ASSERT_EQ(d4write(d), r4success);
        const std::string stamp = f4str(d4field(d, "TS"));
        EXPECT_GT(stamp, previous) << i;
        previous = stamp;
    }
    ASSERT_EQ(d4timeStampEnable(d, 0), r4success);
    ASSERT_EQ(f4assign(d4field(d, "TS"), "2999123123:59:59.999"), r4success);  // a clock once far ahead
    ASSERT_EQ(d4write(d), r4success);
    ASSERT_EQ(d4timeStampEnable(d, 1), r4success);
    ASSERT_EQ(f4assignLong(d4field(d, "V"), 99), r4success);
    ASSERT_EQ(d4write(d), r4success);
    EXPECT_STREQ(f4str(d4field(d, "TS")), "3000010100:00:00.000");
    ASSERT_EQ(d4close(d), r4success);
}

}  // namespace
