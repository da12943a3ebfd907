#include "platform/base/Errors.h"
#include "platform/base/LastError.h"
#include "platform/base/Random.h"
#include "platform/base/SystemLog.h"
#include "platform/base/Time.h"
#include "platform/base/Types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <string>

TEST(MulDiv, RoundsHalfAwayFromZeroAndRefusesOverflow)
{
    const struct {
        INT a, b, c, expected;
    } cases[] = {
        {10, 3, 4, 8},          // 7.5 -> 8
        {-10, 3, 4, -8},        // -7.5 -> -8
        {10, -3, 4, -8},
        {-10, -3, -4, -8},      // 7.5 with a negative divisor -> -8
        {7, 1, 2, 4},           // 3.5 -> 4
        {5, 1, 3, 2},           // 1.67 -> 2
        {4, 1, 3, 1},           // 1.33 -> 1
        {INT_MAX, 2, 2, INT_MAX},
        {INT_MAX, 2, 1, -1},    // does not fit
        {1, 1, 0, -1},          // no divisor
        {640, 4096, 1280, 2048},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(CrtRandom, MatchesTheRunTimeSequence)
{
    // The first values after srand(1) of the run-time library the effects were tuned on.
    CrtRandom r(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int v : expected)
        EXPECT_EQ(r.rand(), v);
    r.srand(1);
    EXPECT_EQ(r.rand(), 41);
}

TEST(CrtRandom, GeneratorsAreIndependentAndStayInRange)
{
    CrtRandom a(7), b(7);
    for (int i = 0; i < 1000; ++i) {
        int v = a.rand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, CrtRandom::kRandMax);
        ASSERT_EQ(v, b.rand());
    }
}

TEST(FileTime, SystemTimeRoundTripsAndFillsTheWeekday)
{
    const struct {
        SYSTEMTIME st;
        ULONGLONG ticks;
        WORD weekday;
    } cases[] = {
        {{1601, 1, 0, 1, 0, 0, 0, 0}, 0ULL, 1},                         // a Monday
        {{1970, 1, 0, 1, 0, 0, 0, 0}, 116444736000000000ULL, 4},        // a Thursday
        {{2004, 2, 0, 29, 10, 30, 5, 250}, 127225242052500000ULL, 0},   // a Sunday in a leap year
    };
    for (const auto& c : cases) {
        FILETIME ft{};
        ASSERT_TRUE(SystemTimeToFileTime(&c.st, &ft));
        EXPECT_EQ(FileTimeToU64(ft), c.ticks);
        SYSTEMTIME back{};
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
        EXPECT_EQ(back.wYear, c.st.wYear);
        EXPECT_EQ(back.wMonth, c.st.wMonth);
        EXPECT_EQ(back.wDay, c.st.wDay);
        EXPECT_EQ(back.wHour, c.st.wHour);
        EXPECT_EQ(back.wMinute, c.st.wMinute);
        EXPECT_EQ(back.wSecond, c.st.wSecond);
        EXPECT_EQ(back.wMilliseconds, c.st.wMilliseconds);
        EXPECT_EQ(back.wDayOfWeek, c.weekday);
    }
}

TEST(FileTime, RefusesFieldsOutOfRange)
{
    const SYSTEMTIME bad[] = {
        {2003, 2, 0, 29, 0, 0, 0, 0},  // not a leap year
        {1900, 2, 0, 29, 0, 0, 0, 0},
        {2004, 13, 0, 1, 0, 0, 0, 0},
        {2004, 0, 0, 1, 0, 0, 0, 0},
        {2004, 4, 0, 31, 0, 0, 0, 0},
        {2004, 1, 0, 1, 24, 0, 0, 0},
        {1600, 12, 0, 31, 0, 0, 0, 0},
    };
    for (const auto& st : bad) {
        FILETIME ft{};
        EXPECT_FALSE(SystemTimeToFileTime(&st, &ft)) << st.wYear << "-" << st.wMonth << "-" << st.wDay;
    }
}

TEST(FileTime, UnixConversionsAgree)
{
    FILETIME ft = FileTimeFromUnix(1000000000, 500);
    EXPECT_EQ(UnixFromFileTime(ft), 1000000000);
    EXPECT_EQ(FileTimeToU64(ft), (1000000000ULL + 11644473600ULL) * 10000000ULL + 5);
    FILETIME a = FileTimeFromUnix(1), b = FileTimeFromUnix(2);
    EXPECT_EQ(CompareFileTime(&a, &b), -1);
    EXPECT_EQ(CompareFileTime(&b, &a), 1);
    EXPECT_EQ(CompareFileTime(&a, &a), 0);
}

TEST(FileTime, LocalShiftFollowsTheZone)
{
    const char* old = std::getenv("TZ");
    std::string saved = old ? old : "";
    setenv("TZ", "UTC-8", 1);  // eight hours east of UTC, no summer time
    tzset();
    FILETIME utc = FileTimeFromUnix(1000000000), local{}, back{};
    ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
    EXPECT_EQ(UnixFromFileTime(local), 1000000000 + 8 * 3600);
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
    EXPECT_EQ(FileTimeToU64(back), FileTimeToU64(utc));
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(DayOfWeek, KnownDates)
{
    EXPECT_EQ(DayOfWeek(2004, 1, 1), 4);
    EXPECT_EQ(DayOfWeek(1970, 1, 1), 4);
    EXPECT_EQ(DayOfWeek(1969, 12, 31), 3);
    EXPECT_EQ(DayOfWeek(2000, 2, 29), 2);
    EXPECT_EQ(DayOfWeek(1601, 1, 1), 1);
}

// Every named error has a text, in the program's language like the boxes that show it.
TEST(SystemErrorText, EveryNamedErrorHasAChineseText)
{
    const LONG codes[] = {ERROR_SUCCESS, ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_TOO_MANY_OPEN_FILES,
                          ERROR_ACCESS_DENIED, ERROR_INVALID_HANDLE, ERROR_NOT_ENOUGH_MEMORY, ERROR_OUTOFMEMORY,
                          ERROR_NOT_SAME_DEVICE, ERROR_NO_MORE_FILES, ERROR_WRITE_FAULT, ERROR_READ_FAULT,
                          ERROR_GEN_FAILURE, ERROR_SHARING_VIOLATION, ERROR_NOT_SUPPORTED, ERROR_FILE_EXISTS,
                          ERROR_INVALID_PARAMETER, ERROR_DISK_FULL, ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_NAME,
                          ERROR_DIR_NOT_EMPTY, ERROR_BAD_PATHNAME, ERROR_ALREADY_EXISTS, ERROR_FILE_TOO_LARGE,
                          ERROR_FILENAME_EXCED_RANGE, ERROR_MORE_DATA, ERROR_NO_MORE_ITEMS, ERROR_DIRECTORY,
                          ERROR_BADDB, ERROR_BADKEY, ERROR_CANTOPEN, ERROR_CANTREAD, ERROR_CANTWRITE,
                          ERROR_KEY_DELETED, ERROR_CANCELLED, ERROR_TIMEOUT};
    for (LONG code : codes) {
        std::string text;
        EXPECT_TRUE(SystemErrorText(static_cast<DWORD>(code), text)) << code;
        EXPECT_FALSE(text.empty()) << code;
        // UTF-8 Chinese lies in three-byte sequences; a Latin letter means an untranslated text.
        EXPECT_TRUE(std::none_of(text.begin(), text.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
            << code << " " << text;
    }
}

namespace {

std::string g_lastSource;
std::string g_lastText;

void RememberEvent(const char* source, const char* text)
{
    g_lastSource = source;
    g_lastText = text;
}

}  // namespace

TEST(SystemLog, ASinkReceivesTheEventsInsteadOfTheSystemLog)
{
    SystemEventSink previous = SetSystemEventSink(&RememberEvent);
    ReportSystemEvent("ThreadLib", "ThreadLib::Thread Exception::loader");
    EXPECT_EQ(g_lastSource, "ThreadLib");
    EXPECT_EQ(g_lastText, "ThreadLib::Thread Exception::loader");
    ReportSystemEvent(nullptr, nullptr);
    EXPECT_EQ(g_lastSource, "");
    EXPECT_EQ(g_lastText, "");
    EXPECT_EQ(SetSystemEventSink(previous), &RememberEvent);
}
