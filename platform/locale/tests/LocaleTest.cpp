#include "platform/locale/Locale.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

// Each test names the locale it needs and returns to the environment's afterwards.
class UserLocale : public ::testing::Test {
protected:
    void TearDown() override
    {
        SetUserLocaleForTesting(nullptr);
        SetProgramLanguage(nullptr);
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

}  // namespace

TEST_F(UserLocale, NumberConventionsComeFromTheLocaleData)
{
    const struct {
        const char* locale;
        const char* decimal;
        const char* thousands;
        int grouping;
        const char* negativeSign;
    } cases[] = {
        {"en_US", ".", ",", 3, "-"},
        {"de_DE", ",", ".", 3, "-"},
        {"zh_TW", ".", ",", 3, "-"},
        {"de_CH", ".", "\xE2\x80\x99", 3, "-"},  // right single quotation mark
        {"sv_SE", ",", "\xC2\xA0", 3, "\xE2\x88\x92"},  // no-break space, minus sign
        {"hi_IN", ".", ",", 3, "-"},           // 1,23,45,67,890: the group next to the point counts
        {"es_ES", ",", ".", 3, "-"},           // groups only from five digits, still by three
        {"C", ".", ",", 3, "-"},               // grouped, although POSIX itself would not
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        SetUserLocaleForTesting(c.locale);
        const LocaleNumberFormat f = GetUserNumberFormat();
        EXPECT_EQ(f.decimalSeparator, c.decimal);
        EXPECT_EQ(f.thousandsSeparator, c.thousands);
        EXPECT_EQ(f.grouping, c.grouping);
        EXPECT_EQ(f.negativeSign, c.negativeSign);
        EXPECT_EQ(f.negativeOrder, 1);
        EXPECT_EQ(f.leadingZero, 1);
    }
}

TEST_F(UserLocale, OnlyTheUnitedStatesMeasureInInches)
{
    const struct {
        const char* locale;
        const char* measure;
    } cases[] = {{"en_US", "1"}, {"en_GB", "0"}, {"de_DE", "0"}, {"zh_TW", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        SetUserLocaleForTesting(c.locale);
        EXPECT_EQ(GetUserMeasureSystem(), c.measure);
    }
}

TEST_F(UserLocale, TheLocaleSetForTestsIsTheUsersUntilReset)
{
    const std::string environments = QLocale::system().name().toStdString();
    const char* other = environments == "de_DE" ? "zh_TW" : "de_DE";
    SetUserLocaleForTesting(other);
    EXPECT_EQ(GetUserLocaleName(), other);
    SetUserLocaleForTesting(nullptr);
    EXPECT_EQ(GetUserLocaleName(), environments);
}

TEST(FormatNumberText, GroupsAndPlacesTheSign)
{
    LocaleNumberFormat dots;
    dots.thousandsSeparator = ".";
    LocaleNumberFormat pairs;
    pairs.grouping = 2;
    pairs.thousandsSeparator = "\xE2\x80\xAF";  // narrow no-break space, three bytes
    LocaleNumberFormat none;
    none.grouping = 0;
    LocaleNumberFormat order[5];
    for (int i = 0; i < 5; ++i)
        order[i].negativeOrder = i;
    const struct {
        const char* digits;
        const LocaleNumberFormat& format;
        const char* expected;
    } cases[] = {
        {"0", LocaleNumberFormat(), "0"},
        {"999", LocaleNumberFormat(), "999"},
        {"1000", LocaleNumberFormat(), "1,000"},
        {"1234567890123", LocaleNumberFormat(), "1,234,567,890,123"},
        {"-2147483648", LocaleNumberFormat(), "-2,147,483,648"},
        {"1234567", dots, "1.234.567"},
        {"1234567", pairs, "1\xE2\x80\xAF" "23\xE2\x80\xAF" "45\xE2\x80\xAF" "67"},
        {"1234567", none, "1234567"},
        {"007", LocaleNumberFormat(), "7"},
        {"-0", LocaleNumberFormat(), "0"},
        {"-1234", order[0], "(1,234)"},
        {"-1234", order[1], "-1,234"},
        {"-1234", order[2], "- 1,234"},
        {"-1234", order[3], "1,234-"},
        {"-1234", order[4], "1,234 -"},
    };
    for (const auto& c : cases) {
        char buffer[64];
        const int n = FormatNumberText(c.digits, c.format, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.expected) << c.digits;
        EXPECT_EQ(n, static_cast<int>(std::string(c.expected).size() + 1)) << c.digits;
    }
}

TEST(FormatNumberText, RefusesWhatIsNotAWholeNumber)
{
    const char* bad[] = {nullptr, "", "-", "+5", "12a", "1.5", " 12", "--1"};
    for (const char* text : bad) {
        char buffer[16] = "unchanged";
        EXPECT_EQ(FormatNumberText(text, LocaleNumberFormat(), buffer, sizeof buffer), 0) << (text ? text : "(null)");
        EXPECT_STREQ(buffer, "");
    }
}

TEST(FormatNumberText, NeverWritesPastTheBuffer)
{
    // "1,234,567" needs ten bytes with the terminator.
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(FormatNumberText("1234567", LocaleNumberFormat(), buffer, 9), 0);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[9], 'x');
    EXPECT_EQ(FormatNumberText("1234567", LocaleNumberFormat(), buffer, 10), 10);
    EXPECT_STREQ(buffer, "1,234,567");
    EXPECT_EQ(FormatNumberText("1", LocaleNumberFormat(), buffer, 0), 0);
    EXPECT_EQ(FormatNumberText("1", LocaleNumberFormat(), nullptr, 10), 0);
}

TEST_F(UserLocale, PatternsAndDateTimeTextsFollowTheLocale)
{
    const SYSTEMTIME st = Time(2004, 2, 29, 13, 30, 5);
    const struct {
        const char* locale;
        const char* datePattern;
        const char* timePattern;
        const char* date;
        const char* time;
    } cases[] = {
        {"en_US", "M/d/yy", "h:mm:ss AP", "2/29/04", "1:30:05 PM"},
        {"de_DE", "dd.MM.yy", "HH:mm:ss", "29.02.04", "13:30:05"},
        {"zh_TW", "yyyy/M/d", "APh:mm:ss", "2004/2/29", "\xE4\xB8\x8B\xE5\x8D\x88" "1:30:05"},  // afternoon
        {"fa_IR", "yyyy/M/d", "H:mm:ss", nullptr, nullptr},  // the zone in brackets goes with its brackets
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        SetUserLocaleForTesting(c.locale);
        EXPECT_EQ(GetUserShortDatePattern(), c.datePattern);
        EXPECT_EQ(GetUserTimePattern(), c.timePattern);
        if (!c.date)
            continue;
        char buffer[64];
        EXPECT_EQ(FormatDateText(st, nullptr, buffer, sizeof buffer), static_cast<int>(strlen(c.date) + 1));
        EXPECT_STREQ(buffer, c.date);
        EXPECT_EQ(FormatTimeText(st, nullptr, buffer, sizeof buffer), static_cast<int>(strlen(c.time) + 1));
        EXPECT_STREQ(buffer, c.time);
    }
}

TEST_F(UserLocale, DateTimeTextsWithAPatternAndTheirFailures)
{
    SetUserLocaleForTesting("en_US");
    char buffer[32];
    EXPECT_EQ(FormatDateText(Time(2004, 2, 29, 0, 0, 0), "yyyy-MM-dd 'at' dddd", buffer, sizeof buffer), 21);
    EXPECT_STREQ(buffer, "2004-02-29 at Sunday");
    EXPECT_EQ(FormatTimeText(Time(0, 0, 0, 23, 59, 59), "HH'h'mm", buffer, sizeof buffer), 6);
    EXPECT_STREQ(buffer, "23h59");

    EXPECT_EQ(FormatDateText(Time(2003, 2, 29, 0, 0, 0), nullptr, buffer, sizeof buffer), 0);
    EXPECT_EQ(FormatTimeText(Time(2004, 1, 1, 24, 0, 0), nullptr, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");

    // "2/29/04" needs eight bytes.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(FormatDateText(Time(2004, 2, 29, 0, 0, 0), nullptr, buffer, 7), 0);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[7], 'x');
    EXPECT_EQ(FormatDateText(Time(2004, 2, 29, 0, 0, 0), nullptr, buffer, 8), 8);
}

TEST_F(UserLocale, AMonthOfAYearIsTheLongDateWithoutItsDay)
{
    const SYSTEMTIME st = Time(2004, 5, 1, 0, 0, 0);
    const struct {
        const char* locale;
        const char* month;
    } cases[] = {
        {"en_US", "May 2004"},                                   // "dddd, MMMM d, yyyy"
        {"de_DE", "Mai 2004"},                                   // "dddd, d. MMMM yyyy"
        {"zh_TW", "2004\xE5\xB9\xB4" "5\xE6\x9C\x88"},          // the weekday after the day's suffix
        {"ko_KR", "2004\xEB\x85\x84 5\xEC\x9B\x94"},            // the blank before the weekday goes
        {"es_ES", "mayo de 2004"},                               // quoted words stay
        {"hu_HU", "2004. m\xC3\xA1jus"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        SetUserLocaleForTesting(c.locale);
        char buffer[64];
        ASSERT_GT(FormatDateText(st, GetUserYearMonthPattern().c_str(), buffer, sizeof buffer), 0)
            << GetUserYearMonthPattern();
        EXPECT_STREQ(buffer, c.month) << GetUserLongDatePattern();
    }
    SetUserLocaleForTesting("en_US");
    char buffer[64];
    ASSERT_GT(FormatDateText(st, GetUserLongDatePattern().c_str(), buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "Saturday, May 1, 2004");
}

// A Chinese program on an English or German desktop: the words of a date are the program's,
// its digits and numeric order the user's.
TEST_F(UserLocale, DatesNameTheirMonthsInTheProgramsLanguage)
{
    SetProgramLanguage("zh_TW");
    const struct {
        const char* locale;
        const char* pattern;  // null: the user's short date
        const char* date;
    } cases[] = {
        {"en_US", "MMMM dd yyyy", "12\xE6\x9C\x88 29 2026"},  // 12月 29 2026
        {"de_DE", "ddd d. MMM", "\xE9\x80\xB1\xE4\xBA\x8C 29. 12\xE6\x9C\x88"},     // 週二 29. 12月
        {"en_US", nullptr, "12/29/26"},
        {"de_DE", nullptr, "29.12.26"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + (c.pattern ? c.pattern : "short"));
        SetUserLocaleForTesting(c.locale);
        char buffer[64];
        ASSERT_GT(FormatDateText(Time(2026, 12, 29, 0, 0, 0), c.pattern, buffer, sizeof buffer), 0);
        EXPECT_STREQ(buffer, c.date);
    }
    char buffer[64];
    SetUserLocaleForTesting("en_US");
    ASSERT_GT(FormatTimeText(Time(2026, 12, 29, 18, 5, 0), "h:mm AP", buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "6:05 \xE4\xB8\x8B\xE5\x8D\x88");  // 下午
    // The long date's words and order belong to its names: the program's, on a desktop of another
    // language; the user's own, on one of the program's language.
    ASSERT_GT(FormatDateText(Time(2004, 5, 1, 0, 0, 0), GetUserYearMonthPattern().c_str(), buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "2004\xE5\xB9\xB4" "5\xE6\x9C\x88");
    SetUserLocaleForTesting("zh_HK");
    const std::string own = GetUserLongDatePattern();
    SetProgramLanguage(nullptr);
    EXPECT_EQ(own, GetUserLongDatePattern());
}

TEST_F(UserLocale, LanguageIdsOfTheLocales)
{
    const struct {
        const char* locale;
        unsigned short id;
    } cases[] = {
        {"zh_TW", 0x0404}, {"zh_MO", 0x1404}, {"zh_SG", 0x1004}, {"ko_KR", 0x0412}, {"fi_FI", 0x040B},
        {"uk_UA", 0x0422}, {"fr_FR", 0x040C}, {"fr_CA", 0x0C0C}, {"en_US", 0x0409}, {"C", 0x0409},
    };
    for (const auto& c : cases) {
        SetUserLocaleForTesting(c.locale);
        EXPECT_EQ(GetUserDefaultLangID(), c.id) << c.locale;
    }
}

// Run only inside the child that the next test starts with a chosen environment.
TEST(UserLocaleFromEnvironment, ChildReadsTheCategories)
{
    const char* expected = std::getenv("LUMVEX_LOCALE_CHILD");
    if (!expected)
        GTEST_SKIP() << "runs in a child process only";
    const LocaleNumberFormat f = GetUserNumberFormat();
    const std::string seen = f.decimalSeparator + f.thousandsSeparator + " " + GetUserShortDatePattern();
    EXPECT_EQ(seen, expected);
}

TEST(UserLocaleFromEnvironment, NumbersFollowLcNumericAndDatesLcTime)
{
    const struct {
        std::vector<std::string> environment;
        const char* expected;
    } cases[] = {
        {{"LC_NUMERIC=de_DE.UTF-8", "LC_TIME=en_US.UTF-8", "LANG=zh_TW.UTF-8"}, ",. M/d/yy"},
        {{"LC_ALL=de_DE.UTF-8", "LC_NUMERIC=en_US.UTF-8", "LC_TIME=en_US.UTF-8"}, ",. dd.MM.yy"},
        {{"LANG=zh_TW.UTF-8"}, "., yyyy/M/d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("LC_", 0) != 0 && entry.rfind("LANG=", 0) != 0 && entry.rfind("LANGUAGE=", 0) != 0)
                env.push_back(entry);
        }
        env.insert(env.end(), c.environment.begin(), c.environment.end());
        env.push_back(std::string("LUMVEX_LOCALE_CHILD=") + c.expected);
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string self = "/proc/self/exe";
        std::string filter = "--gtest_filter=UserLocaleFromEnvironment.ChildReadsTheCategories";
        char* argv[] = {self.data(), filter.data(), nullptr};
        pid_t child;
        ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

TEST(ParseCNumber, ReadsAsAtofWithAPoint)
{
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"12.5", 12.5}, {"  -3.25xyz", -3.25}, {"+4", 4.0}, {"1e3", 1000.0}, {"1,5", 1.0},
        {"abc", 0.0},   {"", 0.0},             {".5", 0.5},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ParseCNumber(c.text), c.expected) << c.text;
    EXPECT_TRUE(std::isinf(ParseCNumber("1e400")));
    EXPECT_EQ(ParseCNumber(nullptr), 0.0);
}
