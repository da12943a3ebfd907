#pragma once
// The user's locale: the separators, grouping and patterns that numbers, dates and times are
// shown with, and the formatting of numbers, dates and times by them, over QLocale (which
// carries its own locale data, so nothing depends on the locales installed on the machine).
//
// The user's locale is the one the environment names (LC_ALL, then LC_NUMERIC for numbers and
// LC_TIME for dates and times, then LANG), as QLocale::system() reads it. Every call reads it
// afresh; callers that want the values fixed for the life of the program keep their own copy.
// All functions are safe from any thread. Texts are UTF-8.

#include "platform/base/Types.h"

#include <string>

// What the number formatting needs of a locale. Orders of negative numbers, with the values
// callers store: 0 "(1)", 1 "-1", 2 "- 1", 3 "1-", 4 "1 -".
struct LocaleNumberFormat {
    int leadingZero = 1;
    int grouping = 3;  // digits per group next to the decimal separator; 0 groups nothing
    std::string decimalSeparator = ".";
    std::string thousandsSeparator = ",";
    std::string negativeSign = "-";
    int negativeOrder = 1;
};

// The user's number conventions.
LocaleNumberFormat GetUserNumberFormat();

// The user's short-date and time patterns (the time with seconds, without a time zone), in the
// pattern letters of FormatDateText and FormatTimeText: d dd ddd dddd, M MM MMM MMMM, yy yyyy;
// h hh (12-hour when AP is present), H HH, m mm, s ss, AP ap; text in single quotes is literal.
std::string GetUserShortDatePattern();
std::string GetUserTimePattern();
// The user's long-date pattern (weekday and month names), and the pattern of a month of a year
// made from it: the long date without its day and weekday and the separators they brought.
// Where a program's language is set and the user's locale speaks another, these are the program
// language's patterns: their words and order belong to the names they are written with.
std::string GetUserLongDatePattern();
std::string GetUserYearMonthPattern();

// Formats a whole number given as ASCII digits with an optional leading '-' by the format:
// digits grouped, no decimals. Returns the bytes written with the terminator; 0 when the text is
// not such a number or the buffer is too small (the buffer then holds an empty text when size > 0).
int FormatNumberText(const char* digits, const LocaleNumberFormat& format, char* buffer, int size);

// Format the date (year, month, day) or the time (hour, minute, second) of st in the user's
// locale by pattern; a null pattern takes the user's short-date or time pattern. The names of
// months and weekdays and the AM/PM marks are those of the program's language where one is set
// (SetProgramLanguage), else the user's locale's. Return values as FormatNumberText; 0 also for
// a date or time that does not exist.
int FormatDateText(const SYSTEMTIME& st, const char* pattern, char* buffer, int size);
int FormatTimeText(const SYSTEMTIME& st, const char* pattern, char* buffer, int size);

// Reads a date and time written by pattern (in the letters of FormatDateText and FormatTimeText,
// with the names they write) into st; false, st untouched, for a text the pattern does not read.
bool ParseDateTimeText(const std::string& text, const std::string& pattern, SYSTEMTIME* st);

// Reads a number as atof does (leading blanks, sign, decimals, exponent, up to the first other
// character; 0 when there is none), always with a point as the decimal separator, whatever
// locale the process's C library was set to.
double ParseCNumber(const char* text);
// The same after the first occurrence of the user's decimal separator (read on every call) is
// replaced by a point, so numbers typed either way are read.
double ParseLocaleNumber(const std::string& text);

// How the user's locale measures lengths, as the system's LOCALE_IMEASURE text: "0" metric,
// "1" the United States system (inches).
std::string GetUserMeasureSystem();

// The name of the user's locale, such as "de_DE" ("C" for the POSIX locale).
std::string GetUserLocaleName();

// The language the program's own texts are in ("zh_TW"), set once at start by the program, so
// that a date never shows its month in another language than the window around it; separators,
// digits and the order of the numeric patterns stay the user's. Null returns to names in the
// user's locale (a library's own tests, which run without a program).
void SetProgramLanguage(const char* name);

// Tests set the locale taken as the user's by name ("de_DE", "zh_TW"); null returns to the
// environment's.
void SetUserLocaleForTesting(const char* name);

// The code page that stands for the system's ANSI code page: text is UTF-8 everywhere.
inline constexpr unsigned short kAnsiCodePage = 65001;
// The language id (primary language in the low ten bits, sub-language above) of the user's
// locale (GetUserLocaleName); 0x0409 (English, United States) for the C locale and for
// languages without an id here.
unsigned short GetUserDefaultLangID();
// The same of the locale whose names dates are written with (SetProgramLanguage): what the rules
// for shortening or arranging those names go by.
unsigned short GetDateNamesLangID();
// The user's calendar type as the decimal text callers compare: "1", the localised Gregorian
// calendar, which is the only calendar the locale data here describes.
std::string GetUserCalendarType();
