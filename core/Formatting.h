#pragma once
// Numbers, file sizes, dates and times as text for the user in the user's locale; string-table
// texts formatted with arguments; numbers typed by the user; integers in INI profile files; and
// the conversions between wide (UTF-16) text and UTF-8.
//
// The locale's separators and patterns are read on first use and kept for the life of the
// program (a change of the regional settings takes effect at the next start). Every function
// is safe from any thread. A function that writes into a caller's buffer of a given size
// never writes past it.

#include "platform/base/Types.h"
#include "platform/resources/Resources.h"

#include <cstdarg>
#include <cstddef>

// The value with its digits grouped by the user's locale, no decimals ("1,234,567").
void FormatIntGrouped(int value, char* buffer, int size);
// The same for the signed 64-bit value made of the two halves.
void FormatInt64Grouped(DWORD low, DWORD high, char* buffer, int size);

// Bytes, KB, MB or GB with one decimal ("999 bytes", "1.0 KB", "1000.0 MB", "4.0 GB"), with the
// locale's decimal separator. kFileSizeTextSize bytes hold every size.
constexpr int kFileSizeTextSize = 32;
void FormatFileSize(LONGLONG count, char* buffer, int size);
template <std::size_t N>
void FormatFileSize(LONGLONG count, char (&buffer)[N])
{
    FormatFileSize(count, buffer, static_cast<int>(N));
}

// The locale's short date, a blank when both are asked, and the locale's time. Returns what the
// time formatting returns (the bytes it wrote with the terminator, 0 on failure), and 0 when no
// time is asked.
int FormatLocaleDateTime(const SYSTEMTIME& st, char* buffer, int size, bool withDate, bool withTime);
// The same for a UTC file time, shown in local time.
int FormatFileTimeLocal(const FILETIME& ft, char* buffer, int size, bool withDate, bool withTime);

// The short-date pattern, a blank when both are asked, and the time pattern (an empty text when
// they do not fit).
void GetLocaleDateTimePattern(char* buffer, int size, bool withDate, bool withTime);

// Loads string id of the module (up to 255 bytes) and formats the arguments by it as printf
// does, cut on a character boundary to fit. A missing string leaves the buffer untouched.
void LoadFormatString(char* buffer, int size, HINSTANCE instance, UINT id, ...);
void LoadFormatStringV(char* buffer, int size, HINSTANCE instance, UINT id, va_list args);

// Replaces the first locale decimal separator in text (in place) by a point and reads the number.
double ParseLocaleFloat(char* text);

// Writes the value in decimal to key in section of an INI file; TRUE on success.
BOOL WriteProfileInt(const char* section, const char* key, int value, const char* file);

// New arrays (free with delete[]), null for a null text. Characters outside the Basic
// Multilingual Plane travel as surrogate pairs in wide text and as four bytes in UTF-8; a lone
// surrogate or malformed UTF-8 becomes U+FFFD.
char* WideToUtf8New(const char16_t* wide);
char16_t* Utf8ToWideNew(const char* utf8);

// Forgets what was read from the locale, so that tests can change it.
void ResetFormattingCacheForTesting();
