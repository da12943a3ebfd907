#include "browser/calendar/CalendarFonts.h"

#include "platform/locale/Locale.h"

#include <QApplication>
#include <QFontDatabase>

#include <cstdio>
#include <initializer_list>

namespace {

bool IsOneOf(const std::string& language, std::initializer_list<const char*> codes)
{
    for (const char* code : codes)
        if (language == code)
            return true;
    return false;
}

} // namespace

std::string UserLanguageText()
{
    char text[8];
    std::snprintf(text, sizeof text, "%04x", static_cast<unsigned>(GetDateNamesLangID()));
    return text;
}

std::string UserCalendarTypeText()
{
    return GetUserCalendarType();
}

bool IsGregorianCalendarType(const std::string& calendarType)
{
    return IsOneOf(calendarType, {"2", "9", "11", "12"});
}

QString MonospacedJapaneseFamily()
{
    const QString family = QStringLiteral("Noto Sans Mono CJK JP");
    return QFontDatabase::hasFamily(family) ? family : QString();
}

CalendarFonts::CalendarFonts()
{
    created = 0;
    Rebuild();
}

void CalendarFonts::Rebuild()
{
    RebuildFor(UserLanguageText(), UserCalendarTypeText());
}

void CalendarFonts::RebuildFor(const std::string& language, const std::string& calendarType)
{
    if (created)
        DeleteFonts();
    SetFlags(language, calendarType);
    Normal = QApplication::font();
    Normal.setWeight(QFont::Normal);
    Bold = Normal;
    Bold.setWeight(QFont::Black);
    Small = MakeSmall(false);
    SmallBold = MakeSmall(true);
    created = 1;
}

void CalendarFonts::DeleteFonts()
{
    Normal = Bold = Small = SmallBold = QFont();
    created = 0;
}

void CalendarFonts::SetFlags(const std::string& language, const std::string& calendarType)
{
    gregorianCalendar = IsGregorianCalendarType(calendarType);
    french = IsOneOf(language, {"040c", "080c", "0c0c", "100c", "140c", "180c"});
    japanese = language == "0411";
    chineseTraditional = IsOneOf(language, {"0404", "1404"});
    chineseSimplified = IsOneOf(language, {"0804", "1004"});
    finnish = language == "040b";
    korean = language == "0412";
    koreanJohab = language == "0812";
    russian = language == "0419";
    polish = language == "0415";
    czech = language == "0405";
    ukrainian = language == "0422";
}

QFont CalendarFonts::MakeSmall(bool bold) const
{
    QFont font = QApplication::font();
    font.setPixelSize(kSmallPixelSize);
    font.setWeight(bold ? QFont::Black : QFont::Normal);
    if (japanese && !gregorianCalendar) {
        if (const QString family = MonospacedJapaneseFamily(); !family.isEmpty())
            font.setFamily(family);
    } else if (finnish) {
        font.setWeight(bold ? QFont::Medium : QFont::Light);
    }
    return font;
}
