#include "core/Formatting.h"

#include "platform/base/Time.h"
#include "platform/files/Profile.h"
#include "platform/locale/Locale.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

namespace {

// Each test names the user's locale and starts with nothing read from it.
class Formatting : public ::testing::Test {
protected:
    void SetUp() override { UseLocale("en_US"); }
    void TearDown() override
    {
        SetUserLocaleForTesting(nullptr);
        ResetFormattingCacheForTesting();
    }

    static void UseLocale(const char* name)
    {
        SetUserLocaleForTesting(name);
        ResetFormattingCacheForTesting();
    }
};

SYSTEMTIME Time(WORD y, WORD mo, WORD d, WORD h, WORD mi, WORD s)
{
    SYSTEMTIME st{};
    st.wYear = y;
    st.wMonth = mo;
    st.wDay = d;
    st.wHour = h;
    st.wMinute = mi;
    st.wSecond = s;
    return st;
}

std::string FileSize(LONGLONG count)
{
    char buffer[kFileSizeTextSize];
    FormatFileSize(count, buffer);
    return buffer;
}

std::string Grouped(int value)
{
    char buffer[64];
    FormatIntGrouped(value, buffer, sizeof buffer);
    return buffer;
}

std::string Grouped64(LONGLONG value)
{
    char buffer[64];
    const auto bits = static_cast<ULONGLONG>(value);
    FormatInt64Grouped(static_cast<DWORD>(bits), static_cast<DWORD>(bits >> 32), buffer, sizeof buffer);
    return buffer;
}

// An exact copy on the heap, so that the sanitizer sees a read past the terminator.
std::unique_ptr<char[]> Exact(const std::string& text)
{
    std::unique_ptr<char[]> copy(new char[text.size() + 1]);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    return copy;
}

std::unique_ptr<char16_t[]> Exact(const std::u16string& text)
{
    std::unique_ptr<char16_t[]> copy(new char16_t[text.size() + 1]);
    std::memcpy(copy.get(), text.c_str(), (text.size() + 1) * sizeof(char16_t));
    return copy;
}

std::string ToUtf8(const std::u16string& wide)
{
    std::unique_ptr<char[]> bytes(WideToUtf8New(Exact(wide).get()));
    return bytes ? std::string(bytes.get()) : std::string("(null)");
}

std::u16string ToWide(const std::string& utf8)
{
    std::unique_ptr<char16_t[]> wide(Utf8ToWideNew(Exact(utf8).get()));
    return wide ? std::u16string(wide.get()) : std::u16string(u"(null)");
}

}  // namespace

TEST_F(Formatting, FileSizesStepFromBytesToGigabytes)
{
    const struct {
        LONGLONG count;
        const char* expected;
    } cases[] = {
        {0, "0 bytes"},
        {999, "999 bytes"},
        {1000, "1.0 KB"},
        {1536, "1.5 KB"},
        {1023999, "1000.0 KB"},
        {1024000, "1.0 MB"},
        {1048575999, "1000.0 MB"},
        {1048576000, "1.0 GB"},
        {4294967295LL, "4.0 GB"},
        {4294967296LL, "4.0 GB"},
        {5497558138880LL, "5120.0 GB"},
        {LLONG_MAX, "8589934592.0 GB"},
        {-1, "-1 bytes"},
        {INT_MIN, "-2147483648 bytes"},
        {-5000000000LL, "-5000000000 bytes"},  // the whole value, not its low 32 bits
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileSize(c.count), c.expected) << c.count;
}

TEST_F(Formatting, FileSizesTakeTheFirstCharacterOfTheDecimalSeparator)
{
    const struct {
        const char* locale;
        LONGLONG count;
        const char* expected;
    } cases[] = {
        {"de_DE", 1536, "1,5 KB"},
        {"de_DE", 999, "999 bytes"},
        {"de_DE", 1048576000, "1,0 GB"},
        {"ar_EG", 1536, "1\xD9\xAB" "5 KB"},  // Arabic decimal separator, two bytes
        {"zh_TW", 1536, "1.5 KB"},
    };
    for (const auto& c : cases) {
        UseLocale(c.locale);
        EXPECT_EQ(FileSize(c.count), c.expected) << c.locale;
    }
}

TEST_F(Formatting, FileSizeNeverWritesPastTheBuffer)
{
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    FormatFileSize(1536, buffer, 6);  // "1.5 KB" needs seven bytes
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(buffer[6], 'x');
    FormatFileSize(1536, buffer, 7);
    EXPECT_STREQ(buffer, "1.5 KB");
}

TEST_F(Formatting, IntegersAreGroupedByTheLocale)
{
    const struct {
        const char* locale;
        int value;
        const char* expected;
    } cases[] = {
        {"en_US", 0, "0"},
        {"en_US", 999, "999"},
        {"en_US", 1234567, "1,234,567"},
        {"en_US", -1234567, "-1,234,567"},
        {"en_US", INT_MIN, "-2,147,483,648"},
        {"de_DE", 1234567, "1.234.567"},
        {"de_DE", -1000, "-1.000"},
        {"zh_TW", 1234567, "1,234,567"},
        {"sv_SE", -1234567, "\xE2\x88\x92" "1\xC2\xA0" "234\xC2\xA0" "567"},
    };
    for (const auto& c : cases) {
        UseLocale(c.locale);
        EXPECT_EQ(Grouped(c.value), c.expected) << c.locale << " " << c.value;
    }
}

TEST_F(Formatting, SixtyFourBitIntegersAreGroupedWhole)
{
    const struct {
        const char* locale;
        LONGLONG value;
        const char* expected;
    } cases[] = {
        {"en_US", 1234567890123LL, "1,234,567,890,123"},
        {"en_US", 999999999LL, "999,999,999"},
        {"en_US", 1000000000LL, "1,000,000,000"},
        {"en_US", 1000000007LL, "1,000,000,007"},  // the remainder keeps its leading zeros
        {"en_US", 4611686018427387904LL, "4,611,686,018,427,387,904"},  // past a 32-bit quotient
        {"en_US", -1, "-1"},
        {"en_US", LLONG_MIN, "-9,223,372,036,854,775,808"},
        {"de_DE", 1234567890123LL, "1.234.567.890.123"},
        {"zh_TW", 1234567890123LL, "1,234,567,890,123"},
    };
    for (const auto& c : cases) {
        UseLocale(c.locale);
        EXPECT_EQ(Grouped64(c.value), c.expected) << c.locale << " " << c.value;
    }
}

TEST_F(Formatting, GroupedIntegersNeverWritePastTheBuffer)
{
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    FormatIntGrouped(1234567, buffer, 9);  // "1,234,567" needs ten bytes
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(buffer[9], 'x');
    FormatInt64Grouped(1234567, 0, buffer, 10);
    EXPECT_STREQ(buffer, "1,234,567");
}

TEST_F(Formatting, TheLocaleIsReadOnceUntilTheCacheIsReset)
{
    EXPECT_EQ(Grouped(1234567), "1,234,567");
    EXPECT_EQ(FileSize(1536), "1.5 KB");
    SetUserLocaleForTesting("de_DE");
    EXPECT_EQ(Grouped(1234567), "1,234,567");
    EXPECT_EQ(FileSize(1536), "1.5 KB");
    ResetFormattingCacheForTesting();
    EXPECT_EQ(Grouped(1234567), "1.234.567");
    EXPECT_EQ(FileSize(1536), "1,5 KB");
}

TEST_F(Formatting, DateAndTimeAreJoinedByOneBlank)
{
    const SYSTEMTIME st = Time(2004, 2, 29, 13, 30, 5);
    const struct {
        const char* locale;
        bool withDate, withTime;
        const char* expected;
    } cases[] = {
        {"en_US", true, true, "2/29/04 1:30:05 PM"},
        {"en_US", true, false, "2/29/04"},
        {"en_US", false, true, "1:30:05 PM"},  // no leading blank
        {"en_US", false, false, ""},
        {"de_DE", true, true, "29.02.04 13:30:05"},
        {"zh_TW", true, true, "2004/2/29 \xE4\xB8\x8B\xE5\x8D\x88" "1:30:05"},
    };
    for (const auto& c : cases) {
        UseLocale(c.locale);
        char buffer[64];
        const int n = FormatLocaleDateTime(st, buffer, sizeof buffer, c.withDate, c.withTime);
        EXPECT_STREQ(buffer, c.expected) << c.locale << c.withDate << c.withTime;
        // The time formatting's result: its bytes with the terminator; 0 without time.
        const char* time = c.withDate && c.withTime ? std::strchr(c.expected, ' ') + 1 : c.expected;
        EXPECT_EQ(n, c.withTime ? static_cast<int>(std::strlen(time) + 1) : 0);
    }
}

TEST_F(Formatting, DateTimeNeverWritesPastTheBuffer)
{
    const SYSTEMTIME st = Time(2004, 2, 29, 13, 30, 5);
    const std::string full = "2/29/04 1:30:05 PM";
    for (int size = 0; size <= static_cast<int>(full.size()) + 1; ++size) {
        std::unique_ptr<char[]> buffer(new char[static_cast<std::size_t>(size) + 1]);
        buffer[size] = 'x';
        const int n = FormatLocaleDateTime(st, buffer.get(), size, true, true);
        EXPECT_EQ(buffer[size], 'x') << size;
        if (size == static_cast<int>(full.size()) + 1) {
            EXPECT_EQ(n, 11);
            EXPECT_EQ(buffer.get(), full);
        } else if (size >= 8) {
            EXPECT_EQ(n, 0) << size;
            EXPECT_STREQ(buffer.get(), "2/29/04") << "no blank left after the date";
        } else if (size > 0) {
            EXPECT_EQ(n, 0);
            EXPECT_STREQ(buffer.get(), "");
        }
    }
}

TEST_F(Formatting, ATimeThatDoesNotExistGivesNoText)
{
    char buffer[64];
    EXPECT_EQ(FormatLocaleDateTime(Time(2004, 2, 29, 25, 0, 0), buffer, sizeof buffer, false, true), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(FormatLocaleDateTime(Time(2003, 2, 29, 1, 2, 3), buffer, sizeof buffer, true, true), 11);
    EXPECT_STREQ(buffer, "1:02:03 AM");
}

TEST_F(Formatting, FileTimesAreShownInLocalTime)
{
    const char* savedZone = std::getenv("TZ");
    const std::string saved = savedZone ? savedZone : "";
    setenv("TZ", "Asia/Taipei", 1);  // UTC+8 all year
    tzset();
    SYSTEMTIME utc = Time(2004, 2, 29, 13, 30, 5);
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&utc, &ft));
    char buffer[64];
    const int n = FormatFileTimeLocal(ft, buffer, sizeof buffer, true, true);
    const std::string text = buffer;
    if (savedZone)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    EXPECT_EQ(text, "2/29/04 9:30:05 PM");
    EXPECT_EQ(n, 11);

    EXPECT_EQ(FormatFileTimeLocal(FILETIME{0xFFFFFFFFu, 0xFFFFFFFFu}, buffer, sizeof buffer, true, true), 0);
    EXPECT_STREQ(buffer, "");
}

TEST_F(Formatting, PatternsOfDateAndTime)
{
    const struct {
        const char* locale;
        bool withDate, withTime;
        const char* expected;
    } cases[] = {
        {"en_US", true, true, "M/d/yy h:mm:ss AP"},
        {"en_US", true, false, "M/d/yy"},
        {"en_US", false, true, "h:mm:ss AP"},
        {"de_DE", true, true, "dd.MM.yy HH:mm:ss"},
    };
    for (const auto& c : cases) {
        UseLocale(c.locale);
        char buffer[200];
        GetLocaleDateTimePattern(buffer, sizeof buffer, c.withDate, c.withTime);
        EXPECT_STREQ(buffer, c.expected);
    }
    char small[8];
    GetLocaleDateTimePattern(small, sizeof small, true, true);
    EXPECT_STREQ(small, "");
}

TEST_F(Formatting, FormatStringsComeFromTheStringTable)
{
    static const StringResource strings[] = {
        {101, "%d files in %s"},
        {102, "\xE5\x85\xB1 %d \xE5\x80\x8B"},  // Traditional Chinese, three bytes a character
        {103, "%s"},
    };
    HINSTANCE module = RegisterStringTable("FormattingTest", strings);

    char buffer[64];
    LoadFormatString(buffer, sizeof buffer, module, 101, 12, "Pictures");
    EXPECT_STREQ(buffer, "12 files in Pictures");

    std::strcpy(buffer, "untouched");
    LoadFormatString(buffer, sizeof buffer, module, 999, 12);
    EXPECT_STREQ(buffer, "untouched");
    LoadFormatString(buffer, sizeof buffer, nullptr, 101, 12, "x");
    EXPECT_STREQ(buffer, "untouched");

    // "共 5 個" is nine bytes: a buffer of eight cuts before the last character, not inside it.
    char small[9];
    std::memset(small, 'x', sizeof small);
    LoadFormatString(small, 8, module, 102, 5);
    EXPECT_STREQ(small, "\xE5\x85\xB1 5 ");
    EXPECT_EQ(small[8], 'x');

    // The result may be longer than the string itself, but never than the buffer.
    const std::string longText(300, 'a');
    char large[512];
    LoadFormatString(large, sizeof large, module, 103, longText.c_str());
    EXPECT_EQ(std::string(large), longText);
    LoadFormatString(large, 100, module, 103, longText.c_str());
    EXPECT_EQ(std::strlen(large), 99u);
}

TEST_F(Formatting, LocaleFloatsReadTheLocaleDecimalSeparator)
{
    const struct {
        const char* locale;
        const char* text;
        double expected;
        const char* after;
    } cases[] = {
        {"de_DE", "1,5", 1.5, "1.5"},
        {"de_DE", " -2,25e1", -22.5, " -2.25e1"},
        {"de_DE", "3,5,7", 3.5, "3.5,7"},  // the first separator only
        {"de_DE", "1.5", 1.5, "1.5"},
        {"en_US", "1,5", 1.0, "1,5"},
        {"en_US", "2.75 cm", 2.75, "2.75 cm"},
        {"ar_EG", "1\xD9\xAB" "5", 1.5, "1.5"},  // a separator of two bytes
        {"de_DE", "abc", 0.0, "abc"},
        {"de_DE", "", 0.0, ""},
    };
    for (const auto& c : cases) {
        UseLocale(c.locale);
        std::unique_ptr<char[]> text = Exact(c.text);
        EXPECT_DOUBLE_EQ(ParseLocaleFloat(text.get()), c.expected) << c.locale << " " << c.text;
        EXPECT_STREQ(text.get(), c.after);
    }
    EXPECT_EQ(ParseLocaleFloat(nullptr), 0.0);
}

TEST_F(Formatting, ProfileIntegersRoundTrip)
{
    testsupport::TempDir dir("lumvex-formatting");
    const std::string file = dir.file("app.ini");
    const int values[] = {0, 1, -5, INT_MAX, INT_MIN};
    for (int v : values) {
        ASSERT_TRUE(WriteProfileInt("Tip", "FilePos", v, file.c_str()));
        EXPECT_EQ(static_cast<int>(GetPrivateProfileInt("Tip", "FilePos", 42, file.c_str())), v);
    }
    char text[32];
    GetPrivateProfileString("Tip", "FilePos", "", text, sizeof text, file.c_str());
    EXPECT_STREQ(text, "-2147483648");
    EXPECT_FALSE(WriteProfileInt("Tip", "FilePos", 1, dir.file("missing/app.ini").c_str()));
}

TEST(Utf, WellFormedTextRoundTrips)
{
    const struct {
        std::u16string wide;
        std::string utf8;
    } cases[] = {
        {u"", ""},
        {u"abc", "abc"},
        {u"\u00E9", "\xC3\xA9"},
        {u"\u07FF", "\xDF\xBF"},
        {u"\u0800", "\xE0\xA0\x80"},
        {u"\u20AC", "\xE2\x82\xAC"},
        {u"\uFFFD", "\xEF\xBF\xBD"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {u"\U00010000", "\xF0\x90\x80\x80"},
        {u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        {u"\u9AD8\u96C4 \U0001F600!", "\xE9\xAB\x98\xE9\x9B\x84 \xF0\x9F\x98\x80!"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToUtf8(c.wide), c.utf8);
        EXPECT_EQ(ToWide(c.utf8), c.wide) << c.utf8;
    }
    EXPECT_EQ(ToWide("\xF0\x9F\x98\x80"), (std::u16string{0xD83D, 0xDE00}));
}

TEST(Utf, MalformedUtf8BecomesReplacementCharacters)
{
    const struct {
        std::string utf8;
        std::u16string expected;
    } cases[] = {
        {"\x80", u"\uFFFD"},                          // continuation without a lead
        {"\xC3", u"\uFFFD"},                          // cut short by the end
        {"\xE2\x82", u"\uFFFD"},                      // one replacement for the whole stump
        {"\xF0\x9F\x98", u"\uFFFD"},
        {"\xE2\x82" "A", u"\uFFFDA"},                 // the byte that broke it still counts
        {"\xC3" "\xC3\xA9", u"\uFFFD\u00E9"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                // overlong '/'
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},      // overlong three-byte form
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},      // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
        {"\xFE\xFF", u"\uFFFD\uFFFD"},
        {"a\xFFz", u"a\uFFFDz"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToWide(c.utf8), c.expected) << ::testing::PrintToString(c.utf8);
}

TEST(Utf, LoneSurrogatesBecomeReplacementCharacters)
{
    const struct {
        std::u16string wide;
        std::string expected;
    } cases[] = {
        {std::u16string{0xD83D}, "\xEF\xBF\xBD"},  // high at the end
        {std::u16string{0xD83D, u'a'}, "\xEF\xBF\xBD" "a"},
        {std::u16string{0xDE00}, "\xEF\xBF\xBD"},  // low without a high
        {std::u16string{0xDE00, 0xD83D}, "\xEF\xBF\xBD\xEF\xBF\xBD"},  // the wrong order
        {std::u16string{0xD83D, 0xD83D, 0xDE00}, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToUtf8(c.wide), c.expected);
}

TEST(Utf, NullTextGivesNull)
{
    EXPECT_EQ(WideToUtf8New(nullptr), nullptr);
    EXPECT_EQ(Utf8ToWideNew(nullptr), nullptr);
}
