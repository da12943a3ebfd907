#pragma once
// CalendarFonts: the fonts the calendar controls draw with, and the user locale's language flags,
// which also decide some of the calendar's date texts (name tables, title formats).
//
// The language is the user locale's language id as four lower-case hexadecimal digits ("0404"),
// the calendar type its decimal text ("1"); types "2", "9", "11" and "12" are Gregorian calendars
// that turn the East-Asian font choices off. Qt fonts have no character sets: where a language
// asked for one, the font keeps the family, except that Japanese takes a monospaced CJK family
// when one is installed.
//
// Threads: user-interface thread (fonts are made from the application's font).

#include <QFont>

#include <string>

class CalendarFonts {
public:
    static constexpr int kSmallPixelSize = 12;

    QFont Normal;
    QFont Bold;
    QFont Small;
    QFont SmallBold;
    int gregorianCalendar = 0;
    int french = 0;
    int japanese = 0;
    int chineseTraditional = 0;
    int chineseSimplified = 0;
    int finnish = 0;
    int korean = 0;
    int koreanJohab = 0;
    int russian = 0;
    int polish = 0;
    int czech = 0;
    int ukrainian = 0;
    int created = 0;

    CalendarFonts();

    // Reads the user's locale again and remakes the flags and fonts.
    void Rebuild();
    // The same for a language and calendar type given as the locale would give them.
    void RebuildFor(const std::string& language, const std::string& calendarType);
    void DeleteFonts();

private:
    void SetFlags(const std::string& language, const std::string& calendarType);
    QFont MakeSmall(bool bold) const;
};

// The language the calendar's names are written in (the program's, GetDateNamesLangID) as four
// lower-case hexadecimal digits, and the user's calendar type.
std::string UserLanguageText();
std::string UserCalendarTypeText();
// Whether a calendar type is one of the Gregorian types that turn the East-Asian choices off.
bool IsGregorianCalendarType(const std::string& calendarType);
// The monospaced Japanese family when one is installed, else an empty text.
QString MonospacedJapaneseFamily();
