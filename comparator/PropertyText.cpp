#include "comparator/PropertyText.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The code point at text[i], advancing i; a malformed byte stands for itself (as U+FFFD).
std::uint32_t NextCodePoint(const std::string& text, std::size_t& i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    int extra = lead >= 0xF0 && lead < 0xF8 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (lead >= 0x80 && extra == 0) {
        ++i;
        return 0xFFFD;
    }
    std::uint32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    std::size_t k = i + 1;
    for (int n = 0; n < extra; ++n, ++k) {
        if (k >= text.size() || (byte(k) & 0xC0) != 0x80) {
            i = k;
            return 0xFFFD;
        }
        cp = (cp << 6) | (byte(k) & 0x3F);
    }
    i = k;
    return cp;
}

void AppendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

void AppendUnicodeUnit(std::string& out, std::uint32_t unit)
{
    out += "\\u" + std::to_string(static_cast<std::int16_t>(static_cast<std::uint16_t>(unit))) + "?";
}

void AppendHtmlChar(std::string& out, char c)
{
    switch (c) {
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '&': out += "&amp;"; break;
    case '"': out += "&quot;"; break;
    case '\t': out += ' '; break;
    default: out += c;
    }
}

std::size_t Utf8Cut(const std::string& text, std::size_t limit)
{
    if (text.size() <= limit)
        return text.size();
    std::size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

} // namespace

std::vector<std::string> TokenizeProperties(const std::string& text, const char* separators)
{
    std::vector<std::string> tokens;
    std::size_t start = text.find_first_not_of(separators);
    while (start != std::string::npos) {
        const std::size_t end = text.find_first_of(separators, start);
        tokens.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? end : text.find_first_not_of(separators, end);
    }
    return tokens;
}

std::string EscapeRtfText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += c;
            ++i;
            continue;
        }
        if (static_cast<unsigned char>(c) < 0x80) {
            out += c;
            ++i;
            continue;
        }
        const std::uint32_t cp = NextCodePoint(text, i);
        if (cp >= 0x10000) {
            const std::uint32_t v = cp - 0x10000;
            AppendUnicodeUnit(out, 0xD800 + (v >> 10));
            AppendUnicodeUnit(out, 0xDC00 + (v & 0x3FF));
        } else {
            AppendUnicodeUnit(out, cp);
        }
    }
    return out;
}

std::string ShortTypeName(std::string typeName)
{
    for (const char* word : {"Lumvex ", " Image"}) {
        const std::size_t at = typeName.find(word);
        if (at != std::string::npos)
            typeName.erase(at, std::strlen(word));
    }
    return typeName;
}

std::string JoinPropertyText(const std::string& name, const std::string& dimensions, const std::string& type,
                             const std::string& size, const std::string& date, const std::string& metadata)
{
    std::string text = name + '\t' + dimensions + '\t' + type + '\t' + size + '\t' + date + '\t' + metadata;
    text.resize(Utf8Cut(text, kPropertyTextLimit));
    return text;
}

std::string MarkPropertyDifferences(const std::string& own, const std::vector<std::string>& others,
                                    const char* separators, int mark)
{
    const std::vector<std::string> ownTokens = TokenizeProperties(own, separators);
    std::vector<int> differs(ownTokens.size(), 0);
    for (const std::string& other : others) {
        const std::vector<std::string> otherTokens = TokenizeProperties(other, separators);
        for (std::size_t k = 0; k < ownTokens.size() && k < otherTokens.size(); ++k)
            if (ownTokens[k] != otherTokens[k])
                differs[k] = 1;
    }
    std::string body;
    for (std::size_t k = 0; k < ownTokens.size(); ++k) {
        const std::string token = EscapeRtfText(ownTokens[k]);
        body += ' ';
        body += differs[k] == mark ? "\\b " + token + " \\b0" : token;
        body += ' ';
    }
    return body;
}

std::string WrapRtf(const std::string& body)
{
    return "{\\rtf1 " + body + " }";
}

bool IsRtfText(const std::string& text)
{
    return text.rfind("{\\rtf1 ", 0) == 0;
}

std::string RtfToHtml(const std::string& rtf)
{
    std::string html;
    bool bold = false;
    std::uint32_t highSurrogate = 0;
    const auto setBold = [&](bool on) {
        if (on != bold)
            html += on ? "<b>" : "</b>";
        bold = on;
    };
    for (std::size_t i = 0; i < rtf.size();) {
        const char c = rtf[i];
        if (c == '{' || c == '}') {
            ++i;
            continue;
        }
        if (c != '\\') {
            AppendHtmlChar(html, c);
            ++i;
            continue;
        }
        ++i;
        if (i >= rtf.size())
            break;
        const char next = rtf[i];
        if (next == '\\' || next == '{' || next == '}') {
            AppendHtmlChar(html, next);
            ++i;
            continue;
        }
        // A control word: letters, an optional signed number, and one space as delimiter.
        std::size_t wordEnd = i;
        while (wordEnd < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[wordEnd])))
            ++wordEnd;
        const std::string word = rtf.substr(i, wordEnd - i);
        std::size_t numberEnd = wordEnd;
        if (numberEnd < rtf.size() && rtf[numberEnd] == '-')
            ++numberEnd;
        while (numberEnd < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[numberEnd])))
            ++numberEnd;
        const std::string number = rtf.substr(wordEnd, numberEnd - wordEnd);
        i = numberEnd;
        if (word.empty()) {
            ++i; // a control symbol we do not know
            continue;
        }
        if (i < rtf.size() && rtf[i] == ' ')
            ++i;
        if (word == "b") {
            setBold(number != "0");
        } else if (word == "u" && !number.empty() && number != "-") {
            std::uint32_t unit = static_cast<std::uint16_t>(std::strtol(number.c_str(), nullptr, 10));
            if (i < rtf.size() && rtf[i] == '?')
                ++i;
            if (unit >= 0xD800 && unit < 0xDC00) {
                highSurrogate = unit;
                continue;
            }
            if (unit >= 0xDC00 && unit < 0xE000 && highSurrogate)
                unit = 0x10000 + ((highSurrogate - 0xD800) << 10) + (unit - 0xDC00);
            highSurrogate = 0;
            AppendUtf8(html, unit);
        }
    }
    setBold(false);
    return html;
}
