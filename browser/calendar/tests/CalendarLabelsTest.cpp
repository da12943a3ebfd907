// The calendar's name tables, hour and tooltip texts and palette in the locales whose rules
// differ: Traditional Chinese numerals, French two-letter weekdays, abbreviation points.

#include "browser/calendar/CalendarFonts.h"
#include "browser/calendar/CalendarLabels.h"
#include "browser/calendar/tests/CalendarTestSupport.h"
#include "imaging/Dib.h"
#include "platform/locale/Locale.h"
#include "platform/ui/SystemLook.h"
#include "platform/ui/TestHarness.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace calendartest {
namespace {

class CalendarLabelsTest : public ::testing::Test {
protected:
    CalendarLabelsTest() { uitest::TestApplication(); }
    void TearDown() override
    {
        SetUserLocaleForTesting(nullptr);
        SetProgramLanguage(kResourceLanguage);
    }

    // The names of a program in the language on a desktop of the locale (the language's own
    // by default).
    CalendarNameTables TablesFor(const char* language, const char* desktop = nullptr)
    {
        SetProgramLanguage(language);
        SetUserLocaleForTesting(desktop ? desktop : language);
        fonts.Rebuild();
        return BuildCalendarNameTables(fonts);
    }

    CalendarFonts fonts;
};

QStringList List(const auto& names)
{
    return QStringList(names.begin(), names.end());
}

TEST_F(CalendarLabelsTest, TraditionalChineseKeepsTheNumeralsOfWeekdaysAndTheWordOfMonths)
{
    const CalendarNameTables tables = TablesFor("zh_TW");
    EXPECT_EQ(List(tables.weekdays), QStringList({"日", "一", "二", "三", "四", "五", "六"}));
    EXPECT_EQ(tables.longMonths[0], "月");
    EXPECT_EQ(tables.longMonths[9], "月") << "two digits of numeral";
    EXPECT_EQ(tables.longMonths[11], "月");
}

TEST_F(CalendarLabelsTest, TheProgramsLanguageNamesTheDaysOnADesktopOfAnother)
{
    const CalendarNameTables tables = TablesFor(kResourceLanguage, "en_US");
    EXPECT_EQ(List(tables.weekdays), QStringList({"日", "一", "二", "三", "四", "五", "六"}));
    EXPECT_EQ(tables.longMonths[11], "月");
}

TEST_F(CalendarLabelsTest, ChineseWithAGregorianCalendarKeepsTheLocalesNames)
{
    SetUserLocaleForTesting("zh_TW");
    fonts.RebuildFor("0404", "2");
    const CalendarNameTables tables = BuildCalendarNameTables(fonts);
    EXPECT_GT(tables.weekdays[0].size(), 1);
    EXPECT_TRUE(tables.longMonths[10].startsWith("11")) << tables.longMonths[10].toStdString();
}

TEST_F(CalendarLabelsTest, FrenchWeekdaysHaveTwoLettersAndMonthsNoPoint)
{
    const CalendarNameTables tables = TablesFor("fr_FR");
    EXPECT_EQ(List(tables.weekdays), QStringList({"di", "lu", "ma", "me", "je", "ve", "sa"}));
    EXPECT_EQ(tables.shortMonths[0], "janv");
    EXPECT_EQ(tables.shortMonths[2], "mars");
    EXPECT_EQ(tables.longMonths[0], "janvier");
}

TEST_F(CalendarLabelsTest, EnglishNamesStartOnSunday)
{
    const CalendarNameTables tables = TablesFor("en_US");
    EXPECT_EQ(tables.weekdays[0], "Sun");
    EXPECT_EQ(tables.weekdays[6], "Sat");
    EXPECT_EQ(tables.shortMonths[4], "May");
    EXPECT_EQ(tables.longMonths[11], "December");
}

TEST_F(CalendarLabelsTest, HoursReadAsTheClockOptionSays)
{
    SetUserLocaleForTesting("en_US");
    SetProgramLanguage("en_US");
    const struct {
        int hour, use24;
        const char* text;
    } cases[] = {
        {9, 1, "5/4/04 09:00"}, {15, 1, "5/4/04 15:00"}, {9, 0, "5/4/04 9:00 AM"},
        {15, 0, "5/4/04 3:00 PM"}, {0, 0, "5/4/04 12:00 AM"}, {12, 0, "5/4/04 12:00 PM"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatCalendarHour(At(2004, 5, 4, c.hour), c.use24).toStdString(), c.text) << c.hour << " " << c.use24;
}

TEST_F(CalendarLabelsTest, TipsCarryTheCountAndTheItemWord)
{
    EXPECT_EQ(FormatCalendarTip("2004/5/4", 1).toStdString(), "2004/5/4 - 1 物件");
    EXPECT_EQ(FormatCalendarTip("2004/5/4", 0).toStdString(), "2004/5/4 - 0 物件");
    const QString longDate(200, QChar(0x6708));
    const QString tip = FormatCalendarTip(longDate, 123456);
    EXPECT_TRUE(tip.startsWith(longDate)) << "a long date text is kept whole";
    EXPECT_TRUE(tip.endsWith(" - 123456 物件"));
}

TEST_F(CalendarLabelsTest, ThePaletteBlendsTheButtonFace)
{
    const CalendarPalette palette = BuildCalendarPalette();
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_EQ(palette[0], Dib::BlendColor(face, highlight, 0.9));
    EXPECT_EQ(palette[3], palette[0]);
    EXPECT_EQ(palette[6], palette[0]);
    EXPECT_EQ(palette[1], RGB(255, 255, 255));
    EXPECT_EQ(palette[5], Dib::BlendColor(face, RGB(255, 255, 255), 0.5));
    EXPECT_EQ(palette[8], highlight);
    EXPECT_EQ(palette[12], Dib::BlendColor(face, 0, 0.6));
    EXPECT_EQ(palette[14], RGB(0, 0, 0));
    EXPECT_EQ(palette[15], RGB(0, 0, 255));
}

} // namespace
} // namespace calendartest
