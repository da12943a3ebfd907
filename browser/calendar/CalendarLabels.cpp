#include "browser/calendar/CalendarLabels.h"

#include "browser/calendar/CalendarFonts.h"
#include "browser/calendar/CalendarResources.h"
#include "imaging/Dib.h"
#include "platform/locale/Locale.h"
#include "platform/ui/SystemLook.h"

#include <string>

namespace {

QString FormatDate(const SYSTEMTIME& st, const char* pattern)
{
    char text[256];
    if (FormatDateText(st, pattern, text, sizeof text) <= 0)
        return {};
    return QString::fromUtf8(text);
}

QString FormatTime(const SYSTEMTIME& st, const char* pattern)
{
    char text[128];
    if (FormatTimeText(st, pattern, text, sizeof text) <= 0)
        return {};
    return QString::fromUtf8(text);
}

SYSTEMTIME At(int year, int month, int day, int hour, int minute, int second)
{
    SYSTEMTIME st{};
    CalendarDateTime(year, month, day, hour, minute, second).ToSystemTime(st);
    return st;
}

bool IsNumeral(QChar c)
{
    return c.isDigit() || QStringLiteral("〇一二三四五六七八九十").contains(c);
}

// "十一月" and "11月" both become "月"; a name that is all numeral stays.
QString WithoutLeadingNumeral(const QString& name)
{
    qsizetype i = 0;
    while (i < name.size() && IsNumeral(name.at(i)))
        ++i;
    return i < name.size() ? name.mid(i) : name;
}

bool UsesChineseNames(const CalendarFonts& fonts)
{
    return (fonts.chineseTraditional || fonts.chineseSimplified) && !fonts.gregorianCalendar;
}

void FillMonths(CalendarNameTables& tables, const CalendarFonts& fonts)
{
    for (int m = 1; m <= 12; ++m) {
        const SYSTEMTIME st = At(2000, m, 1, 12, 0, 0);
        QString shortName = FormatDate(st, "MMM");
        if (const qsizetype point = shortName.indexOf(QLatin1Char('.')); point >= 0)
            shortName.truncate(point);
        tables.shortMonths[m - 1] = shortName;
        const QString longName = FormatDate(st, "MMMM");
        tables.longMonths[m - 1] = UsesChineseNames(fonts) ? WithoutLeadingNumeral(longName) : longName;
    }
}

// The Chinese abbreviations ("星期日", "週日") end in the day's numeral, which alone is kept.
void FillWeekdays(CalendarNameTables& tables, const CalendarFonts& fonts)
{
    const int firstWeekday = WeekdayOfFirstDay(2000, 1);
    for (int d = 1; d <= 7; ++d) {
        QString name = FormatDate(At(2000, 1, d, 12, 0, 0), "ddd");
        if (fonts.french && name.size() > 2)
            name.truncate(2);
        else if (!fonts.french && UsesChineseNames(fonts) && name.size() > 1)
            name = name.right(1);
        tables.weekdays[(firstWeekday + d - 1) % 7] = name;
    }
}

} // namespace

CalendarNameTables BuildCalendarNameTables(const CalendarFonts& fonts)
{
    CalendarNameTables tables;
    FillMonths(tables, fonts);
    FillWeekdays(tables, fonts);
    return tables;
}

CalendarNameTables& SharedCalendarNames()
{
    static CalendarNameTables tables;
    return tables;
}

CalendarPalette BuildCalendarPalette()
{
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF black = RGB(0, 0, 0);
    const COLORREF white = RGB(255, 255, 255);
    const COLORREF selected = Dib::BlendColor(face, highlight, 0.9);
    return {selected,
            white,
            Dib::BlendColor(face, black, 0.1),
            selected,
            GetSysColor(COLOR_WINDOW),
            Dib::BlendColor(face, white, 0.5),
            selected,
            GetSysColor(COLOR_BTNTEXT),
            highlight,
            Dib::BlendColor(face, highlight, 0.7),
            GetSysColor(COLOR_HIGHLIGHTTEXT),
            GetSysColor(COLOR_BTNTEXT),
            Dib::BlendColor(face, black, 0.6),
            black,
            black,
            RGB(0, 0, 255)};
}

QString FormatCalendarYearMonth(const SYSTEMTIME& st)
{
    static const std::string pattern = GetUserYearMonthPattern();
    return FormatDate(st, pattern.c_str());
}

QString FormatCalendarShortDate(const SYSTEMTIME& st)
{
    return FormatDate(st, nullptr);
}

QString FormatCalendarHour(const CalendarDateTime& date, int use24HourClock)
{
    SYSTEMTIME st{};
    date.ToSystemTime(st);
    const QString day = FormatCalendarShortDate(st);
    const QString am = FormatCalendarDesignator(CalendarDateTime(date.year, date.month, date.day, 0, 0, 0));
    const QString pm = FormatCalendarDesignator(CalendarDateTime(date.year, date.month, date.day, 23, 59, 59));
    const int hour = date.hour;
    if (use24HourClock || am.isEmpty())
        return QStringLiteral("%1 %2:00").arg(day).arg(hour, 2, 10, QLatin1Char('0'));
    const int twelve = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1 %2:00 %3").arg(day).arg(twelve).arg(hour < 12 ? am : pm);
}

QString FormatCalendarDesignator(const CalendarDateTime& date)
{
    return FormatTime(At(date.year, date.month, date.day, date.hour, date.minute, date.second), "AP");
}

QString FormatCalendarTip(const QString& dateText, int count)
{
    const char* word = CalendarString(count == 1 ? IDS_CALENDAR_ITEM : IDS_CALENDAR_ITEMS);
    return QStringLiteral("%1 - %2 %3").arg(dateText).arg(count).arg(QString::fromUtf8(word));
}
