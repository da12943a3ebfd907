#include "core/Formatting.h"

#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "platform/files/Profile.h"
#include "platform/locale/Locale.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

// What is read from the locale, each part on its first use.
struct LocaleCache {
    std::mutex lock;
    std::optional<LocaleNumberFormat> number;
    std::optional<std::string> sizeDecimal;
    std::optional<std::string> datePattern;
    std::optional<std::string> timePattern;
};

LocaleCache& Cache()
{
    static LocaleCache cache;
    return cache;
}

LocaleNumberFormat NumberFormat()
{
    LocaleCache& c = Cache();
    std::lock_guard<std::mutex> guard(c.lock);
    if (!c.number)
        c.number = GetUserNumberFormat();
    return *c.number;
}

std::string SizeDecimalSeparator()
{
    LocaleCache& c = Cache();
    std::lock_guard<std::mutex> guard(c.lock);
    if (!c.sizeDecimal)
        c.sizeDecimal = GetUserNumberFormat().decimalSeparator;
    return *c.sizeDecimal;
}

std::string DatePattern()
{
    LocaleCache& c = Cache();
    std::lock_guard<std::mutex> guard(c.lock);
    if (!c.datePattern)
        c.datePattern = GetUserShortDatePattern();
    return *c.datePattern;
}

std::string TimePattern()
{
    LocaleCache& c = Cache();
    std::lock_guard<std::mutex> guard(c.lock);
    if (!c.timePattern)
        c.timePattern = GetUserTimePattern();
    return *c.timePattern;
}

// Copies text when it fits whole; otherwise the buffer holds an empty text.
void CopyWhole(const std::string& text, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return;
    if (text.size() + 1 > static_cast<std::size_t>(size)) {
        buffer[0] = '\0';
        return;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
}

template <class T>
std::string Decimal(T value)
{
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, result.ptr);
}

// The C library's "%.1f", without the locale that setlocale may have given it.
std::string OneDecimal(double value)
{
    char digits[64];
    const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 1);
    return std::string(digits, result.ptr);
}

std::string FirstCharacter(const std::string& text)
{
    if (text.empty())
        return text;
    std::size_t n = 1;
    while (n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        ++n;
    return text.substr(0, n);
}

void FormatGrouped(const std::string& digits, char* buffer, int size)
{
    // The locale formatting leaves an empty text when the buffer is too small.
    FormatNumberText(digits.c_str(), NumberFormat(), buffer, size);
}

// The code point at the front of a UTF-8 text, or U+FFFD for a malformed sequence; advances
// past the bytes used (at least one). A sequence cut short stops at the byte that breaks it,
// so the terminator is never passed.
char32_t DecodeUtf8(const unsigned char*& p)
{
    const unsigned char lead = *p++;
    if (lead < 0x80)
        return lead;
    int more;
    unsigned char low = 0x80, high = 0xBF;  // range of the first continuation byte
    char32_t cp;
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        cp = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;  // shorter forms are overlong
        if (lead == 0xED)
            high = 0x9F;  // surrogates are not characters
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        cp = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;  // nothing past U+10FFFF
    } else {
        return 0xFFFD;
    }
    for (int i = 0; i < more; ++i, low = 0x80, high = 0xBF) {
        if (*p < low || *p > high)
            return 0xFFFD;
        cp = (cp << 6) | (*p++ & 0x3F);
    }
    return cp;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool IsHighSurrogate(char16_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}

bool IsLowSurrogate(char16_t u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

}  // namespace

void FormatIntGrouped(int value, char* buffer, int size)
{
    FormatGrouped(Decimal(value), buffer, size);
}

void FormatInt64Grouped(DWORD low, DWORD high, char* buffer, int size)
{
    const auto value = static_cast<LONGLONG>((static_cast<ULONGLONG>(high) << 32) | low);
    FormatGrouped(Decimal(value), buffer, size);
}

void FormatFileSize(LONGLONG count, char* buffer, int size)
{
    std::string text;
    if (count >= (1LL << 32))
        text = OneDecimal(static_cast<double>(count) / (1 << 30)) + " GB";
    else if (count < 1000)
        text = Decimal(count) + " bytes";
    else if (count < 1024000)
        text = OneDecimal(static_cast<double>(count) / 1024) + " KB";
    else if (count < 1048576000)
        text = OneDecimal(static_cast<double>(count) / (1 << 20)) + " MB";
    else
        text = OneDecimal(static_cast<double>(count) / (1 << 30)) + " GB";
    const std::string separator = SizeDecimalSeparator();
    if (!separator.empty() && separator != ".") {
        const std::size_t point = text.find('.');
        if (point != std::string::npos)
            text.replace(point, 1, FirstCharacter(separator));
    }
    CopyWhole(text, buffer, size);
}

int FormatLocaleDateTime(const SYSTEMTIME& st, char* buffer, int size, bool withDate, bool withTime)
{
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = '\0';
    int used = 0;
    if (withDate) {
        const std::string pattern = DatePattern();
        const int n = FormatDateText(st, pattern.c_str(), buffer, size);
        used = n > 0 ? n - 1 : 0;
    }
    if (!withTime)
        return 0;
    const bool blank = used > 0;
    if (blank) {
        if (used + 1 >= size) {
            buffer[used] = '\0';
            return 0;
        }
        buffer[used++] = ' ';
    }
    const std::string pattern = TimePattern();
    const int n = FormatTimeText(st, pattern.c_str(), buffer + used, size - used);
    if (n == 0 && blank)
        buffer[used - 1] = '\0';  // no blank left dangling after the date
    return n;
}

int FormatFileTimeLocal(const FILETIME& ft, char* buffer, int size, bool withDate, bool withTime)
{
    FILETIME local;
    SYSTEMTIME st;
    if (!FileTimeToLocalFileTime(&ft, &local) || !FileTimeToSystemTime(&local, &st)) {
        if (buffer && size > 0)
            buffer[0] = '\0';
        return 0;
    }
    return FormatLocaleDateTime(st, buffer, size, withDate, withTime);
}

void GetLocaleDateTimePattern(char* buffer, int size, bool withDate, bool withTime)
{
    std::string text;
    if (withDate)
        text = DatePattern();
    if (withDate && withTime)
        text += ' ';
    if (withTime)
        text += TimePattern();
    CopyWhole(text, buffer, size);
}

void LoadFormatString(char* buffer, int size, HINSTANCE instance, UINT id, ...)
{
    va_list args;
    va_start(args, id);
    LoadFormatStringV(buffer, size, instance, id, args);
    va_end(args);
}

void LoadFormatStringV(char* buffer, int size, HINSTANCE instance, UINT id, va_list args)
{
    if (!buffer || size <= 0)
        return;
    char format[256];
    if (LoadString(instance, id, format, sizeof format) == 0)
        return;
    // Formatted in full first, so that a text too long is cut between characters, not inside one.
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) {
        buffer[0] = '\0';
        return;
    }
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    const std::size_t n = Utf8CutLength(text.data(), static_cast<std::size_t>(length), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

double ParseLocaleFloat(char* text)
{
    if (!text)
        return 0.0;
    const std::string separator = NumberFormat().decimalSeparator;
    if (!separator.empty() && separator != ".") {
        char* at = std::strstr(text, separator.c_str());
        if (at) {
            *at = '.';
            // A separator of several bytes leaves a point of one: the rest moves up.
            char* rest = at + separator.size();
            std::memmove(at + 1, rest, std::strlen(rest) + 1);
        }
    }
    return ParseCNumber(text);
}

BOOL WriteProfileInt(const char* section, const char* key, int value, const char* file)
{
    return WritePrivateProfileString(section, key, Decimal(value).c_str(), file);
}

char* WideToUtf8New(const char16_t* wide)
{
    if (!wide)
        return nullptr;
    std::string out;
    for (const char16_t* w = wide; *w; ++w) {
        char32_t cp = *w;
        if (IsHighSurrogate(*w) && IsLowSurrogate(w[1])) {
            cp = 0x10000 + ((static_cast<char32_t>(*w) - 0xD800) << 10) + (static_cast<char32_t>(w[1]) - 0xDC00);
            ++w;
        } else if (IsHighSurrogate(*w) || IsLowSurrogate(*w)) {
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    char* result = new (std::nothrow) char[out.size() + 1];
    if (result)
        std::memcpy(result, out.c_str(), out.size() + 1);
    return result;
}

char16_t* Utf8ToWideNew(const char* utf8)
{
    if (!utf8)
        return nullptr;
    std::u16string out;
    for (auto p = reinterpret_cast<const unsigned char*>(utf8); *p;) {
        const char32_t cp = DecodeUtf8(p);
        if (cp >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    char16_t* result = new (std::nothrow) char16_t[out.size() + 1];
    if (result)
        std::memcpy(result, out.c_str(), (out.size() + 1) * sizeof(char16_t));
    return result;
}

void ResetFormattingCacheForTesting()
{
    LocaleCache& c = Cache();
    std::lock_guard<std::mutex> guard(c.lock);
    c.number.reset();
    c.sizeDecimal.reset();
    c.datePattern.reset();
    c.timePattern.reset();
}
