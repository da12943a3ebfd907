#pragma once
// Rules shared by the XML layers: which bytes are written as entities, which code points a
// character reference may name, the UTF-8 form of a code point, and the growth rule of the
// text blocks that documents are written into. Pure functions, usable from any thread.

#include <climits>
#include <cstddef>

// The entity written in place of c, or null when c is written as it stands. Element text
// escapes &, < and >; attribute values, which sit between double quotes, also the quote.
constexpr const char* XmlEntityFor(char c, bool attribute)
{
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return attribute ? "&quot;" : nullptr;
    default:
        return nullptr;
    }
}

// True for the code points a document may contain: tab, line feed, carriage return and
// everything from the space up, except the surrogates, U+FFFE and U+FFFF.
constexpr bool IsXmlChar(unsigned long c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Writes the UTF-8 form of a code point up to U+10FFFF into out (room for 4 bytes) and
// answers the number of bytes; 0 for a larger value.
constexpr int EncodeUtf8(unsigned long c, char* out)
{
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    if (c <= 0x10FFFF) {
        out[0] = static_cast<char>(0xF0 | (c >> 18));
        out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[3] = static_cast<char>(0x80 | (c & 0x3F));
        return 4;
    }
    return 0;
}

// The XML layers' text blocks keep 32-bit lengths and grow in steps of 2048 bytes, with one
// more byte for the terminating NUL.
constexpr int kXmlTextGrowth = 2048;
constexpr std::size_t kXmlTextLimit = static_cast<std::size_t>(INT_MAX) - kXmlTextGrowth - 1;

// The capacity a block of the given capacity grows to so that it holds needed bytes: the
// capacity itself when it is large enough, else the next step; -1 beyond the limit.
constexpr int XmlTextCapacityFor(int capacity, std::size_t needed)
{
    if (needed > kXmlTextLimit)
        return -1;
    while (static_cast<std::size_t>(capacity) < needed)
        capacity += kXmlTextGrowth;
    return capacity;
}
