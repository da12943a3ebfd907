#include "core/CalendarDateTime.h"

#include "platform/base/Time.h"

#include <cstring>

namespace {

bool IsLeapYear(LONGLONG year)
{
    return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}

LONGLONG DaysOfMonth(LONGLONG year, LONGLONG month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return -1;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// The fields widened to 64 bits while a span is applied, so that adding a large span cannot
// overflow before the carries bring each field back into range.
struct WideFields {
    LONGLONG year, month, day, hour, minute, second;
};

WideFields Widen(const CalendarDateTime& v)
{
    return {v.year, v.month, v.day, v.hour, v.minute, v.second};
}

// Moves whole units of `unit` from value into next while value is at least limit.
void Carry(LONGLONG& value, LONGLONG& next, LONGLONG limit, LONGLONG unit)
{
    if (value < limit)
        return;
    LONGLONG units = (value - limit) / unit + 1;
    value -= units * unit;
    next += units;
}

// Borrows whole units from next while value is negative.
void Borrow(LONGLONG& value, LONGLONG& next, LONGLONG unit)
{
    if (value >= 0)
        return;
    LONGLONG units = (-value + unit - 1) / unit;
    value += units * unit;
    next -= units;
}

void NormaliseAfterAdd(WideFields& f)
{
    Carry(f.second, f.minute, 60, 60);
    Carry(f.minute, f.hour, 60, 60);
    Carry(f.hour, f.day, 24, 24);
    for (LONGLONG length = DaysOfMonth(f.year, f.month); f.day > length; length = DaysOfMonth(f.year, f.month)) {
        f.day -= length;
        ++f.month;
        while (f.month > 12) {
            f.month -= 12;
            ++f.year;
        }
    }
}

void NormaliseAfterSubtract(WideFields& f)
{
    Borrow(f.second, f.minute, 60);
    Borrow(f.minute, f.hour, 60);
    Borrow(f.hour, f.day, 24);
    while (f.day < 1) {
        --f.month;
        while (f.month <= 0) {
            f.month += 12;
            --f.year;
        }
        f.day += DaysOfMonth(f.year, f.month);
    }
}

void Store(CalendarDateTime& v, const WideFields& f)
{
    v.Set(static_cast<std::int32_t>(f.year), static_cast<std::int32_t>(f.month), static_cast<std::int32_t>(f.day),
          static_cast<std::int32_t>(f.hour), static_cast<std::int32_t>(f.minute),
          static_cast<std::int32_t>(f.second));
}

bool FitsWord(std::int32_t v)
{
    return v >= 0 && v <= 0xFFFF;
}

// Two digits (or four for the year) with leading zeros, as the stored digit form has them.
void PutDigits(char* out, std::int32_t value, int width)
{
    unsigned v = static_cast<unsigned>(value);
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
}

std::int32_t TakeDigits(const char* text, int width)
{
    std::int32_t v = 0;
    for (int i = 0; i < width; ++i)
        v = v * 10 + (text[i] - '0');
    return v;
}

}  // namespace

TimeSpan& TimeSpan::Set(std::int32_t d, std::int32_t h, std::int32_t m, std::int32_t s)
{
    days = d;
    hours = h;
    minutes = m;
    seconds = s;
    return *this;
}

CalendarDateTime::CalendarDateTime(std::int32_t y, std::int32_t mo, std::int32_t d, std::int32_t h,
                                   std::int32_t mi, std::int32_t s)
    : year(y), month(mo), day(d), hour(h), minute(mi), second(s)
{
}

void CalendarDateTime::Set(std::int32_t y, std::int32_t mo, std::int32_t d, std::int32_t h, std::int32_t mi,
                           std::int32_t s)
{
    year = y;
    month = mo;
    day = d;
    hour = h;
    minute = mi;
    second = s;
}

CalendarDateTime& CalendarDateTime::SetAndCopy(CalendarDateTime& out, std::int32_t y, std::int32_t mo,
                                               std::int32_t d, std::int32_t h, std::int32_t mi, std::int32_t s)
{
    Set(y, mo, d, h, mi, s);
    out = *this;
    return out;
}

CalendarDateTime& CalendarDateTime::CopyFrom(const CalendarDateTime* other)
{
    if (other)
        *this = *other;
    return *this;
}

void CalendarDateTime::SetToNowUtc()
{
    SYSTEMTIME st;
    GetSystemTime(&st);
    FromSystemTime(st);
}

void CalendarDateTime::FromSystemTime(const SYSTEMTIME& st)
{
    Set(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
}

void CalendarDateTime::ToSystemTime(SYSTEMTIME& st) const
{
    st = SYSTEMTIME{};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wHour = static_cast<WORD>(hour);
    st.wMinute = static_cast<WORD>(minute);
    st.wSecond = static_cast<WORD>(second);
    FILETIME ft;
    SYSTEMTIME back;
    if (ToFileTime(ft) && FileTimeToSystemTime(&ft, &back))
        st = back;
}

void CalendarDateTime::FromFileTime(const FILETIME& ft)
{
    SYSTEMTIME st;
    if (FileTimeToSystemTime(&ft, &st))
        FromSystemTime(st);
}

BOOL CalendarDateTime::ToFileTime(FILETIME& ft) const
{
    // Checked before narrowing, so that a field past 16 bits cannot wrap into a valid date.
    if (!FitsWord(year) || !FitsWord(month) || !FitsWord(day) || !FitsWord(hour) || !FitsWord(minute) ||
        !FitsWord(second))
        return FALSE;
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wHour = static_cast<WORD>(hour);
    st.wMinute = static_cast<WORD>(minute);
    st.wSecond = static_cast<WORD>(second);
    return SystemTimeToFileTime(&st, &ft);
}

bool CalendarDateTime::FromDigitString(const char* text)
{
    if (!text || strnlen(text, CalendarDigits::kLength) < CalendarDigits::kLength)
        return false;
    Set(TakeDigits(text, 4), TakeDigits(text + 4, 2), TakeDigits(text + 6, 2), TakeDigits(text + 8, 2),
        TakeDigits(text + 10, 2), TakeDigits(text + 12, 2));
    return true;
}

CalendarDigits CalendarDateTime::ToDigitString() const
{
    CalendarDigits digits;
    PutDigits(digits.text, year, 4);
    PutDigits(digits.text + 4, month, 2);
    PutDigits(digits.text + 6, day, 2);
    PutDigits(digits.text + 8, hour, 2);
    PutDigits(digits.text + 10, minute, 2);
    PutDigits(digits.text + 12, second, 2);
    digits.text[CalendarDigits::kLength] = '\0';
    return digits;
}

int CalendarDateTime::Compare(std::int32_t y, std::int32_t mo, std::int32_t d, std::int32_t h, std::int32_t mi,
                              std::int32_t s) const
{
    const std::int32_t mine[] = {year, month, day, hour, minute, second};
    const std::int32_t theirs[] = {y, mo, d, h, mi, s};
    for (int i = 0; i < 6; ++i) {
        if (mine[i] != theirs[i])
            return mine[i] < theirs[i] ? -1 : 1;
    }
    return 0;
}

bool CalendarDateTime::IsBefore(std::int32_t y, std::int32_t mo, std::int32_t d, std::int32_t h, std::int32_t mi,
                                std::int32_t s) const
{
    return Compare(y, mo, d, h, mi, s) < 0;
}

bool CalendarDateTime::IsAfter(std::int32_t y, std::int32_t mo, std::int32_t d, std::int32_t h, std::int32_t mi,
                               std::int32_t s) const
{
    return Compare(y, mo, d, h, mi, s) > 0;
}

bool CalendarDateTime::IsNotAfter(std::int32_t y, std::int32_t mo, std::int32_t d, std::int32_t h,
                                  std::int32_t mi, std::int32_t s) const
{
    return !IsAfter(y, mo, d, h, mi, s);
}

bool CalendarDateTime::IsNotBefore(std::int32_t y, std::int32_t mo, std::int32_t d, std::int32_t h,
                                   std::int32_t mi, std::int32_t s) const
{
    return !IsBefore(y, mo, d, h, mi, s);
}

bool CalendarDateTime::IsEqual(std::int32_t y, std::int32_t mo, std::int32_t d, std::int32_t h, std::int32_t mi,
                               std::int32_t s) const
{
    return Compare(y, mo, d, h, mi, s) == 0;
}

bool CalendarDateTime::IsNotEqual(std::int32_t y, std::int32_t mo, std::int32_t d, std::int32_t h,
                                  std::int32_t mi, std::int32_t s) const
{
    return !IsEqual(y, mo, d, h, mi, s);
}

CalendarDateTime& CalendarDateTime::AddSpan(CalendarDateTime& out, const TimeSpan& span)
{
    WideFields f = Widen(*this);
    f.day += span.days;
    f.hour += span.hours;
    f.minute += span.minutes;
    f.second += span.seconds;
    NormaliseAfterAdd(f);
    Store(*this, f);
    out = *this;
    return out;
}

CalendarDateTime& CalendarDateTime::SubtractSpan(CalendarDateTime& out, const TimeSpan& span)
{
    WideFields f = Widen(*this);
    f.day -= span.days;
    f.hour -= span.hours;
    f.minute -= span.minutes;
    f.second -= span.seconds;
    NormaliseAfterSubtract(f);
    Store(*this, f);
    out = *this;
    return out;
}

CalendarDateTime& CalendarDateTime::AddSpanTo(const CalendarDateTime& value, CalendarDateTime& out,
                                              const TimeSpan& span)
{
    CalendarDateTime copy = value;
    return copy.AddSpan(out, span);
}

CalendarDateTime& CalendarDateTime::SubtractSpanFrom(const CalendarDateTime& value, CalendarDateTime& out,
                                                     const TimeSpan& span)
{
    CalendarDateTime copy = value;
    return copy.SubtractSpan(out, span);
}

int DaysInMonth(int year, int month)
{
    return static_cast<int>(DaysOfMonth(year, month));
}

int WeekdayOfFirstDay(int year, int month)
{
    // Through the system's conversion at noon, as the calendar view always asked it.
    FILETIME ft;
    SYSTEMTIME st;
    if (!CalendarDateTime(year, month, 1, 12, 0, 0).ToFileTime(ft) || !FileTimeToSystemTime(&ft, &st))
        return -1;
    return st.wDayOfWeek;
}
