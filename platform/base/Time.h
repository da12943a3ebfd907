#pragma once
// FILETIME (UTC, 100 ns since 1601) and SYSTEMTIME, with the conversions the system's
// code makes through the platform, over POSIX time. The calendar is the proleptic
// Gregorian one for the years 1601 to 30827, as the stored values allow.

#include "platform/base/Types.h"

#include <ctime>

constexpr ULONGLONG kFileTimeTicksPerSecond = 10000000ULL;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr LONGLONG kFileTimeUnixEpochSeconds = 11644473600LL;

constexpr ULONGLONG FileTimeToU64(const FILETIME& ft)
{
    return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}
constexpr FILETIME U64ToFileTime(ULONGLONG v)
{
    return FILETIME{static_cast<DWORD>(v & 0xFFFFFFFFu), static_cast<DWORD>(v >> 32)};
}

// -1, 0 or 1 as a is before, equal to or after b.
LONG CompareFileTime(const FILETIME* a, const FILETIME* b);

FILETIME FileTimeFromUnix(std::time_t seconds, long nanoseconds = 0);
// Whole seconds since 1970 (rounded toward minus infinity); times before 1970 are negative.
std::time_t UnixFromFileTime(const FILETIME& ft);
FILETIME FileTimeFromTimespec(const struct timespec& ts);

// Fail (FALSE) on a field out of range; the day of week is ignored on the way in and
// filled in on the way out.
BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft);
BOOL FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* st);

void GetSystemTimeAsFileTime(FILETIME* ft);
void GetSystemTime(SYSTEMTIME* st);
void GetLocalTime(SYSTEMTIME* st);

// Shift between UTC and the local zone, with the zone offset in force at that time.
BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local);
BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc);

// 0 = Sunday .. 6 = Saturday for a Gregorian date.
int DayOfWeek(int year, int month, int day);
