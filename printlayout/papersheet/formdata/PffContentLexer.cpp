#include "printlayout/papersheet/formdata/PffContentLexer.h"

#include "printlayout/papersheet/formdata/PffDocument.h"

#include <algorithm>
#include <cstdint>
#include <strings.h>

namespace {

constexpr std::size_t kMaxCountDigits = 31;
constexpr std::size_t kMaxNameLength = 1023;

bool IsNameEnd(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>';
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool SameName(std::string_view a, const char* b)
{
    const std::string_view other(b);
    return a.size() == other.size() && strncasecmp(a.data(), b, a.size()) == 0;
}

// "<count>:<bytes>"; the count in 64 bits, never more digits or bytes than are there.
int CutData(std::string_view text, std::size_t& at, PffContentItem& item)
{
    std::size_t p = at;
    std::uint64_t count = 0;
    while (p < text.size() && text[p] >= '0' && text[p] <= '9') {
        if (p - at >= kMaxCountDigits)
            return PFF_BAD_DATA;
        count = count * 10 + static_cast<std::uint64_t>(text[p] - '0');
        ++p;
    }
    if (p >= text.size() || text[p] != ':')
        return PFF_BAD_DATA;
    ++p;
    if (count > text.size() - p || count > INT32_MAX)
        return PFF_BAD_DATA;
    item.kind = PffContentItem::kData;
    item.data = text.substr(p, static_cast<std::size_t>(count));
    at = p + static_cast<std::size_t>(count);
    return PFF_OK;
}

// A value's text up to the next "<", then its end tag up to its ">".
int CutValueText(std::string_view text, std::size_t& at, PffContentItem& item)
{
    const std::size_t lt = text.find('<', at);
    if (lt == std::string_view::npos)
        return PFF_BAD_DATA;
    const std::size_t gt = text.find('>', lt);
    if (gt == std::string_view::npos)
        return PFF_BAD_DATA;
    item.data = text.substr(at, lt - at);
    at = gt + 1;
    return PFF_OK;
}

int CutElement(std::string_view text, std::size_t& at, PffContentItem& item)
{
    std::size_t p = at + 1;
    const bool end = p < text.size() && text[p] == '/';
    if (end)
        ++p;
    const std::size_t nameStart = p;
    while (p < text.size() && !IsNameEnd(text[p])) {
        if (p - nameStart >= kMaxNameLength)
            return PFF_BAD_DATA;
        ++p;
    }
    if (p >= text.size())
        return PFF_BAD_DATA;
    item.name = text.substr(nameStart, p - nameStart);
    while (p < text.size() && IsBlank(text[p]))
        ++p;
    const std::size_t gt = text.find('>', p);
    if (gt == std::string_view::npos)
        return PFF_BAD_DATA;
    item.selfClosing = gt > p && text[gt - 1] == '/';
    item.attributes = text.substr(p, gt - p - (item.selfClosing ? 1 : 0));
    item.data = {};
    at = gt + 1;
    if (end) {
        item.kind = PffContentItem::kClose;
        return PFF_OK;
    }
    if (!PffIsValueName(item.name)) {
        item.kind = PffContentItem::kOpen;
        return PFF_OK;
    }
    item.kind = PffContentItem::kValue;
    return item.selfClosing ? PFF_OK : CutValueText(text, at, item);
}

} // namespace

bool PffIsValueName(std::string_view name)
{
    for (const char* value :
         {pffname::kReal, pffname::kInteger, pffname::kBoolean, pffname::kText, pffname::kTransform}) {
        if (SameName(name, value))
            return true;
    }
    return false;
}

bool PffIsTagName(std::string_view name)
{
    if (name.empty() || name.size() > kMaxNameLength || name.front() == '!' || name.front() == '?')
        return false;
    if (name.find_first_of(" \t\r\n/>") != std::string_view::npos)
        return false;
    return !PffIsValueName(name) && !SameName(name, pffname::kReference) && !SameName(name, pffname::kInsert);
}

int PffNextContentItem(std::string_view text, std::size_t& at, PffContentItem& item)
{
    if (at >= text.size())
        return PFF_BAD_DATA;
    const char c = text[at];
    if (c >= '1' && c <= '9')
        return CutData(text, at, item);
    if (c == '<')
        return CutElement(text, at, item);
    return PFF_BAD_DATA;
}

std::size_t PffContentEnd(std::string_view text, std::size_t start, std::string_view endTag, std::size_t* budget)
{
    std::size_t at = start;
    long depth = 0;
    PffContentItem item;
    while (at < text.size() && at - start <= *budget) {
        if (depth == 0 && text.substr(at, endTag.size()) == endTag) {
            *budget -= at - start;
            return at;
        }
        if (PffNextContentItem(text, at, item) != PFF_OK)
            break;
        if (item.kind == PffContentItem::kOpen && !item.selfClosing)
            ++depth;
        else if (item.kind == PffContentItem::kClose && !PffIsValueName(item.name) && --depth < 0)
            break;
    }
    *budget -= std::min(*budget, at - start);
    return text.find(endTag, start);
}
