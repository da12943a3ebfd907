// MetadataValue::Format: the display text of a metadata value, by the field's type and, for
// the EXIF and media fields with units or coded values, by its tag.

#include "core/Formatting.h"
#include "core/MetadataValue.h"
#include "platform/base/Time.h"
#include "platform/resources/Resources.h"

#include <cmath>
#include <cstdio>
#include <iterator>

namespace {

enum : UINT {
    IDS_YES = 1201,
    IDS_NO = 1202,
    IDS_UNKNOWN = 35174,
    IDS_STEREO = 35291,
    IDS_MPEG_VERSION_FIRST = 35292,
    IDS_CHANNEL_MODE_FIRST = 35296,
    IDS_EMPHASIS_FIRST = 35299,
    IDS_INFINITY = 35407,
};

const StringResource kStrings[] = {
    {IDS_YES, "是"},
    {IDS_NO, "否"},
    {IDS_UNKNOWN, "未知"},
    {IDS_STEREO, "立體聲"},
    {35292, "MPEG 2.5"},
    {35293, "保留"},
    {35294, "MPEG 2"},
    {35295, "MPEG 1"},
    {35296, "聯合立體聲"},
    {35297, "雙聲道"},
    {35298, "單聲道"},
    {35299, "無"},
    {35300, "50/15 微秒"},
    {35301, "保留"},
    {35302, "CCIT J.17"},
    {IDS_INFINITY, "無限遠"},
};

HINSTANCE Strings()
{
    static HINSTANCE instance = RegisterStringTable("Lumvex7", kStrings);
    return instance;
}

std::string StringText(UINT id)
{
    const char* text = FindResourceString(Strings(), id);
    return text ? text : "";
}

template <class... Args> std::string Printf(const char* format, Args... args)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

// ---- Integers

bool FormatComponents(std::int32_t value, std::string* text)
{
    static const char* const kNames[] = {"", "Y", "Cb", "Cr", "R", "G", "B"};
    std::string out;
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t byte = (bits >> (8 * i)) & 0xFF;
        if (byte == 0)
            break;
        if (byte < std::size(kNames))
            out += kNames[byte];
    }
    *text = out;
    return true;
}

// A coded value 0-3 shown by consecutive strings; other values have no text.
bool FormatCode(std::int32_t value, const UINT (&ids)[4], std::string* text)
{
    if (value < 0 || value > 3)
        return false;
    *text = StringText(ids[value]);
    return true;
}

bool FormatInteger(std::int32_t tag, std::int32_t value, std::string* text)
{
    switch (tag) {
    case 21: case 58: case 82: case 83: case 85:
        if (value < 1)
            return false;
        *text = Printf("%d", value);
        return true;
    case 63:
        return FormatComponents(value, text);
    case 102:
        if (value < 1)
            return false;
        *text = Printf("%d mm", value);
        return true;
    case 156:
        *text = Printf("%d:%2.2d", value / 60, value % 60);
        return true;
    case 157:
        return FormatCode(value, {35292, 35293, 35294, 35295}, text);
    case 162:
        return FormatCode(value, {IDS_STEREO, 35296, 35297, 35298}, text);
    case 163:
        return FormatCode(value, {35299, 35300, 35301, 35302}, text);
    default:
        *text = Printf("%d", value);
        return true;
    }
}

// ---- Rationals. Numerator and denominator come from files: every quotient and remainder is
// taken in 64 bits (INT_MIN / -1 fits) and never with a zero divisor.

struct RationalText {
    std::string prefix;
    std::string suffix;
};

double RealOf(std::int64_t numerator, std::int64_t denominator)
{
    return denominator == 0 ? 0.0 : static_cast<double>(numerator) / static_cast<double>(denominator);
}

std::string GeneralNumber(std::int64_t numerator, std::int64_t denominator)
{
    if (denominator == 0)
        return StringText(IDS_INFINITY);
    if (numerator == 1 && denominator != 1)
        return Printf("1/%lld", static_cast<long long>(denominator));
    return Printf("%g", RealOf(numerator, denominator));
}

std::string ApertureText(double v)
{
    std::string out = Printf("f/%.1f", std::pow(std::sqrt(2.0), v));
    if (out.size() >= 2 && out.back() == '0')
        out.erase(out.size() - 2);
    return out;
}

// The forms that replace the text; false when the tag takes the general form.
bool FormatRationalSpecial(std::int32_t tag, std::int64_t n, std::int64_t d, std::string* text, RationalText* parts)
{
    const double v = RealOf(n, d);
    switch (tag) {
    case 42: case 43: case 88: case 89:
        if (d == 0)
            *text = StringText(IDS_INFINITY);
        else if (n % d == 0)
            *text = Printf("%lld/%d", static_cast<long long>(n / d), 1);
        else
            *text = Printf("%lld/%lld", static_cast<long long>(n), static_cast<long long>(d));
        return true;
    case 54:
        if (d == 0) {
            *text = StringText(IDS_INFINITY);
            return true;
        }
        if (n != 0 && d % n == 0) {
            *text = Printf("%d/%lld s", 1, static_cast<long long>(d / n));
            return true;
        }
        parts->suffix = " s";
        return false;
    case 55:
        parts->prefix = "f/";
        return false;
    case 65:
        *text = v >= 0 ? Printf("1/%.0f s", std::pow(2.0, v)) : Printf("%f s", std::pow(2.0, -v));
        return true;
    case 66: case 69:
        *text = ApertureText(v);
        return true;
    case 67:
        if (n != -1)
            return false;
        *text = StringText(IDS_UNKNOWN);
        return true;
    case 68:
        *text = Printf("%0.2f EV", v);
        return true;
    case 70:
        if (n == -1 || n == 0) {
            *text = StringText(n == -1 ? IDS_INFINITY : IDS_UNKNOWN);
            return true;
        }
        parts->suffix = " m";
        return false;
    case 117:
        parts->suffix = " m";
        return false;
    case 74:
        parts->suffix = " mm";
        return false;
    default:
        return false;
    }
}

bool FormatRational(std::int32_t tag, const Rational& rational, std::string* text)
{
    const std::int64_t n = rational.numerator;
    const std::int64_t d = rational.denominator;
    if (n == 0 && d == 0)
        return false;
    RationalText parts;
    if (FormatRationalSpecial(tag, n, d, text, &parts))
        return true;
    *text += parts.prefix + GeneralNumber(n, d) + parts.suffix;
    return true;
}

// ---- Dates: the calendar fields of the stored time as they stand, with no zone conversion.

bool FormatDate(const FILETIME& date, std::string* text)
{
    if (FileTimeToU64(date) == 0) {
        text->clear();
        return true;
    }
    SYSTEMTIME st{};
    if (!FileTimeToSystemTime(&date, &st))
        return false;
    char buffer[260];
    FormatLocaleDateTime(st, buffer, static_cast<int>(sizeof buffer), true, true);
    *text = buffer;
    return true;
}

bool FormatItems(const LookupItemList& items, std::string* text)
{
    if (items.empty())
        return false;
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += ", ";
        out += items[i].listId > 0 ? items[i].value : items[i].key;
    }
    *text = out;
    return true;
}

} // namespace

bool MetadataValue::Format(std::string* text) const
{
    if (!valid_ || !field_)
        return false;
    const std::int32_t tag = field_->tag;
    switch (field_->dataType) {
    case 0: {
        const std::int32_t* value = std::get_if<std::int32_t>(&payload_);
        return value && FormatInteger(tag, *value, text);
    }
    case 2: {
        const double* value = std::get_if<double>(&payload_);
        if (!value)
            return false;
        *text = Printf(tag == 8 ? "%.0f" : "%f", *value);
        return true;
    }
    case 3: {
        const std::int32_t* value = std::get_if<std::int32_t>(&payload_);
        if (value && (*value == 0 || *value == 1))
            *text = StringText(*value == 1 ? IDS_YES : IDS_NO);
        return true;
    }
    case 4: {
        const FILETIME* value = std::get_if<FILETIME>(&payload_);
        return value && FormatDate(*value, text);
    }
    case 5:
    case 6: {
        const std::string* value = std::get_if<std::string>(&payload_);
        if (!value)
            return false;
        *text = *value;
        return true;
    }
    case 8:
    case 9: {
        const LookupItemList* value = std::get_if<LookupItemList>(&payload_);
        return value && FormatItems(*value, text);
    }
    case 10: {
        const Rational* value = std::get_if<Rational>(&payload_);
        return value && FormatRational(tag, *value, text);
    }
    default:
        return false;
    }
}
