#include "sharing/server/ShareRange.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <system_error>

namespace sharehttp {

namespace {

bool RangeUnitIs(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool ReadRangeNumber(std::string_view text, std::uint64_t* value)
{
    if (text.empty())
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return error == std::errc() && end == text.data() + text.size();
}

std::string_view RangeTrimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace

RangeChoice ChooseRange(std::string_view header, std::uint64_t size, std::uint64_t* first, std::uint64_t* length)
{
    header = RangeTrimmed(header);
    constexpr std::string_view kUnit = "bytes=";
    if (header.size() < kUnit.size() || !RangeUnitIs(header.substr(0, kUnit.size()), kUnit))
        return RangeChoice::Whole;
    const std::string_view spec = RangeTrimmed(header.substr(kUnit.size()));
    const std::size_t dash = spec.find('-');
    if (spec.find(',') != std::string_view::npos || dash == std::string_view::npos)
        return RangeChoice::Whole;
    const std::string_view from = RangeTrimmed(spec.substr(0, dash)), to = RangeTrimmed(spec.substr(dash + 1));
    std::uint64_t a = 0, b = 0;
    if (from.empty()) {
        // The last b bytes.
        if (!ReadRangeNumber(to, &b))
            return RangeChoice::Whole;
        if (b == 0 || size == 0)
            return RangeChoice::Outside;
        *length = std::min(b, size);
        *first = size - *length;
        return RangeChoice::Part;
    }
    if (!ReadRangeNumber(from, &a) || (!to.empty() && (!ReadRangeNumber(to, &b) || b < a)))
        return RangeChoice::Whole;
    if (a >= size)
        return RangeChoice::Outside;
    const std::uint64_t last = to.empty() ? size - 1 : std::min(b, size - 1);
    *first = a;
    *length = last - a + 1;
    return RangeChoice::Part;
}

} // namespace sharehttp
