#include "platform/base/Time.h"


namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (the well-known civil-days algorithm).
LONGLONG DaysFromCivil(LONGLONG y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const LONGLONG era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<LONGLONG>(doe) - 719468;
}

void CivilFromDays(LONGLONG z, LONGLONG& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const LONGLONG era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<LONGLONG>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

bool IsLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysIn(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

}  // namespace

LONG CompareFileTime(const FILETIME* a, const FILETIME* b)
{
    ULONGLONG x = FileTimeToU64(*a), y = FileTimeToU64(*b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

FILETIME FileTimeFromUnix(std::time_t seconds, long nanoseconds)
{
    LONGLONG ticks = (static_cast<LONGLONG>(seconds) + kFileTimeUnixEpochSeconds) * 10000000LL + nanoseconds / 100;
    if (ticks < 0)
        ticks = 0;
    return U64ToFileTime(static_cast<ULONGLONG>(ticks));
}

std::time_t UnixFromFileTime(const FILETIME& ft)
{
    ULONGLONG ticks = FileTimeToU64(ft);
    return static_cast<std::time_t>(ticks / kFileTimeTicksPerSecond) - kFileTimeUnixEpochSeconds;
}

FILETIME FileTimeFromTimespec(const struct timespec& ts)
{
    return FileTimeFromUnix(ts.tv_sec, ts.tv_nsec);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft)
{
    if (!st || !ft)
        return FALSE;
    if (st->wYear < 1601 || st->wYear > 30827 || st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 ||
        st->wDay > DaysIn(st->wYear, st->wMonth) || st->wHour > 23 || st->wMinute > 59 || st->wSecond > 59 ||
        st->wMilliseconds > 999)
        return FALSE;
    LONGLONG days = DaysFromCivil(st->wYear, st->wMonth, st->wDay) - DaysFromCivil(1601, 1, 1);
    LONGLONG seconds = days * 86400 + st->wHour * 3600 + st->wMinute * 60 + st->wSecond;
    ULONGLONG ticks = static_cast<ULONGLONG>(seconds) * kFileTimeTicksPerSecond + st->wMilliseconds * 10000ULL;
    *ft = U64ToFileTime(ticks);
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* st)
{
    if (!ft || !st)
        return FALSE;
    ULONGLONG ticks = FileTimeToU64(*ft);
    if (ticks >= 0x8000000000000000ULL)
        return FALSE;
    LONGLONG seconds = static_cast<LONGLONG>(ticks / kFileTimeTicksPerSecond);
    LONGLONG days = seconds / 86400;
    LONGLONG rest = seconds % 86400;
    LONGLONG y;
    unsigned m, d;
    CivilFromDays(days + DaysFromCivil(1601, 1, 1), y, m, d);
    st->wYear = static_cast<WORD>(y);
    st->wMonth = static_cast<WORD>(m);
    st->wDay = static_cast<WORD>(d);
    st->wHour = static_cast<WORD>(rest / 3600);
    st->wMinute = static_cast<WORD>(rest % 3600 / 60);
    st->wSecond = static_cast<WORD>(rest % 60);
    st->wMilliseconds = static_cast<WORD>(ticks % kFileTimeTicksPerSecond / 10000);
    // 1601-01-01 was a Monday.
    st->wDayOfWeek = static_cast<WORD>((days + 1) % 7);
    return TRUE;
}

void GetSystemTimeAsFileTime(FILETIME* ft)
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    *ft = FileTimeFromTimespec(ts);
}

void GetSystemTime(SYSTEMTIME* st)
{
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    FileTimeToSystemTime(&ft, st);
}

void GetLocalTime(SYSTEMTIME* st)
{
    FILETIME utc, local;
    GetSystemTimeAsFileTime(&utc);
    FileTimeToLocalFileTime(&utc, &local);
    FileTimeToSystemTime(&local, st);
}

namespace {

long ZoneOffsetAt(std::time_t t)
{
    struct tm tmv;
    if (!localtime_r(&t, &tmv))
        return 0;
    return tmv.tm_gmtoff;
}

BOOL ShiftFileTime(const FILETIME* in, FILETIME* out, LONGLONG seconds)
{
    if (!in || !out)
        return FALSE;
    LONGLONG ticks = static_cast<LONGLONG>(FileTimeToU64(*in)) + seconds * 10000000LL;
    if (ticks < 0)
        return FALSE;
    *out = U64ToFileTime(static_cast<ULONGLONG>(ticks));
    return TRUE;
}

}  // namespace

BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local)
{
    if (!utc)
        return FALSE;
    return ShiftFileTime(utc, local, ZoneOffsetAt(UnixFromFileTime(*utc)));
}

BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc)
{
    if (!local)
        return FALSE;
    // The offset depends on the UTC instant; one correction step settles it except
    // inside the hour that a clock change skips or repeats.
    std::time_t guess = UnixFromFileTime(*local);
    long offset = ZoneOffsetAt(guess);
    offset = ZoneOffsetAt(guess - offset);
    return ShiftFileTime(local, utc, -offset);
}

int DayOfWeek(int year, int month, int day)
{
    LONGLONG days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // 1970-01-01 was a Thursday.
    return static_cast<int>(((days + 4) % 7 + 7) % 7);
}
