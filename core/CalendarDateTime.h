#pragma once
// CalendarDateTime: a plain date and time of the Gregorian calendar (six int32 fields, no time
// zone; values made from the system clock are UTC) that the calendar view, the date searches and
// the date groupings compute with, and TimeSpan, the span it adds and subtracts with carries.
//
// Both are plain values with no locking: one thread uses a value at a time. Nothing here keeps
// shared state, so different values may be used on different threads freely.

#include "platform/base/Types.h"

#include <cstdint>

struct TimeSpan {
    std::int32_t days = 0;
    std::int32_t hours = 0;
    std::int32_t minutes = 0;
    std::int32_t seconds = 0;

    TimeSpan() = default;
    TimeSpan& Set(std::int32_t d, std::int32_t h, std::int32_t m, std::int32_t s);
};

// The fixed-width digit form: year as four digits, then month, day, hour, minute and second as
// two digits each, with leading zeros and a terminator. The caller owns it.
struct CalendarDigits {
    static constexpr int kLength = 14;
    char text[kLength + 1];

    const char* c_str() const { return text; }
};

class CalendarDateTime {
public:
    std::int32_t year = 0;
    std::int32_t month = 0;
    std::int32_t day = 0;
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    std::int32_t second = 0;

    CalendarDateTime() = default;
    CalendarDateTime(std::int32_t y, std::int32_t mo, std::int32_t d, std::int32_t h, std::int32_t mi,
                     std::int32_t s);

    void Set(std::int32_t y, std::int32_t mo, std::int32_t d, std::int32_t h, std::int32_t mi, std::int32_t s);
    CalendarDateTime& SetAndCopy(CalendarDateTime& out, std::int32_t y, std::int32_t mo, std::int32_t d,
                                 std::int32_t h, std::int32_t mi, std::int32_t s);
    // Null leaves this value unchanged.
    CalendarDateTime& CopyFrom(const CalendarDateTime* other);

    // The system clock in UTC, to the second.
    void SetToNowUtc();
    // Day of week and milliseconds are ignored.
    void FromSystemTime(const SYSTEMTIME& st);
    // Milliseconds 0; the day of week is filled in through a FILETIME round trip (0 when the
    // fields are not a date the system can convert).
    void ToSystemTime(SYSTEMTIME& st) const;
    // No time-zone change. A time the system cannot convert leaves this value unchanged.
    void FromFileTime(const FILETIME& ft);
    // FALSE when the fields are not a date and time the system can convert (ft then unchanged).
    BOOL ToFileTime(FILETIME& ft) const;

    // Reads the 14-character digit form; each character counts as a digit without checking.
    // False, with this value unchanged, for a null text or one shorter than 14 characters.
    bool FromDigitString(const char* text);
    CalendarDigits ToDigitString() const;

    bool IsBefore(std::int32_t y, std::int32_t mo, std::int32_t d, std::int32_t h, std::int32_t mi,
                  std::int32_t s) const;
    bool IsAfter(std::int32_t y, std::int32_t mo, std::int32_t d, std::int32_t h, std::int32_t mi,
                 std::int32_t s) const;
    bool IsNotAfter(std::int32_t y, std::int32_t mo, std::int32_t d, std::int32_t h, std::int32_t mi,
                    std::int32_t s) const;
    bool IsNotBefore(std::int32_t y, std::int32_t mo, std::int32_t d, std::int32_t h, std::int32_t mi,
                     std::int32_t s) const;
    bool IsEqual(std::int32_t y, std::int32_t mo, std::int32_t d, std::int32_t h, std::int32_t mi,
                 std::int32_t s) const;
    bool IsNotEqual(std::int32_t y, std::int32_t mo, std::int32_t d, std::int32_t h, std::int32_t mi,
                    std::int32_t s) const;

    // Span arithmetic expects sensible fields and a span of non-negative parts: adding only
    // carries upward and subtracting only borrows downward. Both change this value and copy
    // the result to out.
    CalendarDateTime& AddSpan(CalendarDateTime& out, const TimeSpan& span);
    CalendarDateTime& SubtractSpan(CalendarDateTime& out, const TimeSpan& span);
    // The same on a copy of value, which stays unchanged.
    static CalendarDateTime& AddSpanTo(const CalendarDateTime& value, CalendarDateTime& out, const TimeSpan& span);
    static CalendarDateTime& SubtractSpanFrom(const CalendarDateTime& value, CalendarDateTime& out,
                                              const TimeSpan& span);

private:
    int Compare(std::int32_t y, std::int32_t mo, std::int32_t d, std::int32_t h, std::int32_t mi,
                std::int32_t s) const;
};

// 28 to 31 by the Gregorian leap rule; -1 for a month outside 1-12.
int DaysInMonth(int year, int month);
// 0 (Sunday) to 6 (Saturday) for the first of that month; -1 when the system cannot convert the date.
int WeekdayOfFirstDay(int year, int month);
