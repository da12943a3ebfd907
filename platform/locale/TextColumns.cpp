#include "platform/locale/TextColumns.h"

#include <clocale>
#include <cwchar>
#include <locale.h>

namespace {

// The UTF-8 character set's width tables, whatever the process's own locale is.
locale_t Utf8Locale()
{
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return utf8;
}

// The code point at text[at] and its length; length 0 for a byte that starts no character.
char32_t Decode(std::string_view text, std::size_t at, std::size_t* length)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    const int size = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    *length = 0;
    if (size == 0 || at + static_cast<std::size_t>(size) > text.size())
        return 0;
    char32_t code = size == 1 ? lead : lead & (0x7F >> size);
    for (int i = 1; i < size; ++i) {
        const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    *length = static_cast<std::size_t>(size);
    return code;
}

} // namespace

int DisplayColumns(std::string_view utf8)
{
    const locale_t locale = Utf8Locale();
    const locale_t previous = locale ? uselocale(locale) : static_cast<locale_t>(nullptr);
    int columns = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        std::size_t length = 0;
        const char32_t code = Decode(utf8, at, &length);
        if (length == 0) {
            ++columns;
            ++at;
            continue;
        }
        const int width = locale ? wcwidth(static_cast<wchar_t>(code)) : 1;
        columns += width < 0 ? 1 : width;
        at += length;
    }
    if (locale)
        uselocale(previous);
    return columns;
}
