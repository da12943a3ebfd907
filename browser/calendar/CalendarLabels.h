#pragma once
// What the calendar controls write and colour their cells with: the month and weekday name
// tables, the year-month text, the hour and tooltip texts and the sixteen-entry palette.
//
// Names come from the user's locale. For Chinese without a Gregorian calendar type the long
// month names keep only the word after their numeral and the weekday names only their numeral;
// for French the weekday names keep two letters; short month names lose an abbreviation point.
// Texts are counted in characters, never bytes, so nothing is cut inside a character.
//
// Threads: user-interface thread (the shared tables and the palette's system colours).

#include "core/CalendarDateTime.h"
#include "platform/base/Types.h"

#include <QString>

#include <array>

class CalendarFonts;

struct CalendarNameTables {
    std::array<QString, 12> longMonths;  // index 0 January
    std::array<QString, 12> shortMonths;
    std::array<QString, 7> weekdays;     // index 0 Sunday
};

// The tables for the user's locale with the language flags of fonts.
CalendarNameTables BuildCalendarNameTables(const CalendarFonts& fonts);
// The process-wide tables the controls paint with; every control rebuilds them when it is made
// and when the system's settings change.
CalendarNameTables& SharedCalendarNames();

// The palette entries in order (0 to 15) from the system colours of the moment.
using CalendarPalette = std::array<COLORREF, 16>;
CalendarPalette BuildCalendarPalette();

// The date in the user's year-month pattern, which is read once per process; empty when it
// cannot be formatted.
QString FormatCalendarYearMonth(const SYSTEMTIME& st);
// The date in the user's short date pattern.
QString FormatCalendarShortDate(const SYSTEMTIME& st);
// The short date and the hour of date: "09:00" with the 24-hour clock (or a locale without AM
// designator), else "9:00" and the designator of the half of the day.
QString FormatCalendarHour(const CalendarDateTime& date, int use24HourClock);
// The user locale's morning or afternoon designator of the time; empty for a locale without one.
QString FormatCalendarDesignator(const CalendarDateTime& date);
// A cell's tooltip: the date text, " - ", the count and the item word.
QString FormatCalendarTip(const QString& dateText, int count);
