#include "plugins/decoders/TextBitmap/TextScan.h"

#include "platform/base/Debug.h"

#include <cstdarg>
#include <cstdio>

bool IsTextSpace(std::uint8_t c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

namespace {

std::size_t SkipSpace(std::string_view text, std::size_t at)
{
    while (at < text.size() && IsTextSpace(static_cast<std::uint8_t>(text[at])))
        ++at;
    return at;
}

// A "%u" at the position: true with its value and the position after it.
bool ScanUnsigned(std::string_view text, std::size_t* at, std::uint32_t* value)
{
    std::size_t i = SkipSpace(text, *at);
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
        return false;
    std::uint64_t number = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        number = number > 0xFFFFFFFFu ? number : number * 10 + static_cast<std::uint64_t>(text[i] - '0');
    if (number > 0xFFFFFFFFu)
        *value = 0xFFFFFFFFu;
    else
        *value = negative ? 0u - static_cast<std::uint32_t>(number) : static_cast<std::uint32_t>(number);
    *at = i;
    return true;
}

} // namespace

ScannedFields ScanText(std::string_view text, std::string_view format)
{
    ScannedFields fields;
    int numbers = 0;
    std::size_t at = 0;
    for (std::size_t f = 0; f < format.size(); ++f) {
        if (format[f] == ' ') {
            at = SkipSpace(text, at);
        } else if (format.substr(f, 2) == "%s") {
            ++f;
            at = SkipSpace(text, at);
            const std::size_t start = at;
            while (at < text.size() && !IsTextSpace(static_cast<std::uint8_t>(text[at])))
                ++at;
            if (at == start)
                return fields;
            fields.word.assign(text.substr(start, at - start));
            ++fields.count;
        } else if (format.substr(f, 2) == "%u") {
            ++f;
            if (numbers == 4 || !ScanUnsigned(text, &at, &fields.numbers[numbers]))
                return fields;
            ++numbers;
            ++fields.count;
        } else {
            if (at >= text.size() || text[at] != format[f])
                return fields;
            ++at;
        }
    }
    return fields;
}

void TextDiagnostic(const char* label, int line, const char* format, ...)
{
    char text[4096];
    int used = std::snprintf(text, sizeof(text), "[dbg_printf(%s:%d)]: ", label, line);
    if (used < 0 || static_cast<std::size_t>(used) >= sizeof(text) - 1)
        return;
    std::va_list arguments;
    va_start(arguments, format);
    const int message = std::vsnprintf(text + used, sizeof(text) - static_cast<std::size_t>(used), format, arguments);
    va_end(arguments);
    if (message < 0)
        std::snprintf(text + used, sizeof(text) - static_cast<std::size_t>(used), "*** vsprintf error ***");
    used = static_cast<int>(std::string_view(text).size());
    if (static_cast<std::size_t>(used) < sizeof(text) - 1) {
        text[used] = '\n';
        text[used + 1] = '\0';
    } else {
        text[sizeof(text) - 2] = '\n';
    }
    OutputDebugString(text);
}
