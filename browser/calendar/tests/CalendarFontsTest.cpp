// The calendar fonts: the language flags read from the locale's language and calendar type, and
// the weights and sizes of the four fonts they lead to.

#include "browser/calendar/CalendarFonts.h"
#include "platform/locale/Locale.h"
#include "platform/ui/TestHarness.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calendartest {
namespace {

// The flags that are set, by name, so that a row of the table names them all.
std::vector<std::string> SetFlags(const CalendarFonts& f)
{
    const struct {
        const char* name;
        int value;
    } flags[] = {
        {"gregorianCalendar", f.gregorianCalendar},
        {"french", f.french},
        {"japanese", f.japanese},
        {"chineseTraditional", f.chineseTraditional},
        {"chineseSimplified", f.chineseSimplified},
        {"finnish", f.finnish},
        {"korean", f.korean},
        {"koreanJohab", f.koreanJohab},
        {"russian", f.russian},
        {"polish", f.polish},
        {"czech", f.czech},
        {"ukrainian", f.ukrainian},
    };
    std::vector<std::string> set;
    for (const auto& flag : flags)
        if (flag.value)
            set.push_back(flag.name);
    return set;
}

class CalendarFontsTest : public ::testing::Test {
protected:
    void SetUp() override { uitest::TestApplication(); }
    void TearDown() override
    {
        SetUserLocaleForTesting(nullptr);
        SetProgramLanguage(kResourceLanguage);
    }
};

TEST_F(CalendarFontsTest, FlagsAndWeightsFollowTheLanguage)
{
    const struct {
        const char* language;
        const char* calendarType;
        std::vector<std::string> flags;
        QFont::Weight small;
        QFont::Weight smallBold;
    } cases[] = {
        {"0404", "2", {"gregorianCalendar", "chineseTraditional"}, QFont::Normal, QFont::Black},
        {"0412", "1", {"korean"}, QFont::Normal, QFont::Black},
        {"040b", "1", {"finnish"}, QFont::Light, QFont::Medium},
        {"0409", "1", {}, QFont::Normal, QFont::Black},
        {"040c", "1", {"french"}, QFont::Normal, QFont::Black},
        {"1004", "1", {"chineseSimplified"}, QFont::Normal, QFont::Black},
    };
    const QFont application = QApplication::font();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        CalendarFonts fonts;
        fonts.RebuildFor(c.language, c.calendarType);
        EXPECT_EQ(SetFlags(fonts), c.flags);
        EXPECT_EQ(fonts.created, 1);
        EXPECT_EQ(fonts.Normal.family(), application.family());
        EXPECT_EQ(fonts.Normal.weight(), QFont::Normal);
        EXPECT_EQ(fonts.Bold.weight(), QFont::Black);
        EXPECT_EQ(fonts.Small.pixelSize(), 12);
        EXPECT_EQ(fonts.SmallBold.pixelSize(), 12);
        EXPECT_EQ(fonts.Small.weight(), c.small);
        EXPECT_EQ(fonts.SmallBold.weight(), c.smallBold);
    }
}

TEST_F(CalendarFontsTest, JapaneseTakesAMonospacedFamilyOnlyWithoutAGregorianCalendar)
{
    const QString family = MonospacedJapaneseFamily();
    CalendarFonts fonts;
    fonts.RebuildFor("0411", "1");
    EXPECT_EQ(SetFlags(fonts), std::vector<std::string>{"japanese"});
    EXPECT_EQ(fonts.Small.family(), family.isEmpty() ? QApplication::font().family() : family);
    fonts.RebuildFor("0411", "12");
    EXPECT_EQ(fonts.Small.family(), QApplication::font().family());
}

// The names' language, not the desktop's: a Finnish program's flags on a Korean desktop.
TEST_F(CalendarFontsTest, RebuildReadsTheNamesLanguageAgain)
{
    SetUserLocaleForTesting("ko_KR");
    SetProgramLanguage("fi_FI");
    CalendarFonts fonts;
    EXPECT_EQ(SetFlags(fonts), std::vector<std::string>{"finnish"});
    EXPECT_EQ(fonts.Small.weight(), QFont::Light);

    SetProgramLanguage("ko_KR");
    fonts.Rebuild();
    EXPECT_EQ(SetFlags(fonts), std::vector<std::string>{"korean"}) << "no flag stays from the last locale";
    EXPECT_EQ(fonts.Small.weight(), QFont::Normal);

    fonts.DeleteFonts();
    EXPECT_EQ(fonts.created, 0);
}

} // namespace
} // namespace calendartest
