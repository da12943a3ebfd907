#pragma once
// Small text rules shared by every layer: text is UTF-8, and case-insensitive names
// fold ASCII letters only.

#include <cstddef>
#include <string_view>

constexpr char AsciiToLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool AsciiEqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiToLower(a[i]) != AsciiToLower(b[i]))
            return false;
    return true;
}

// The length of the longest prefix of text (length bytes) that is at most limit bytes
// and does not end inside a UTF-8 character, so that a cut text stays valid.
constexpr std::size_t Utf8CutLength(const char* text, std::size_t length, std::size_t limit)
{
    if (length <= limit)
        return length;
    std::size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}
