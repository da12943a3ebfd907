#include "platform/xbase/Data.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace xbase {

namespace {

std::string_view Trim(const char* text, std::size_t size)
{
    std::string_view v(text, size);
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
        v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\0'))
        v.remove_suffix(1);
    return v;
}

// Reads a number from the start of a text; 0 when there is none.
double ParseDouble(std::string_view v)
{
    if (!v.empty() && v.front() == '+')
        v.remove_prefix(1);
    double out = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    return ec == std::errc() ? out : 0;
}

bool ParseInt(std::string_view v, std::int64_t& out)
{
    out = 0;
    if (!v.empty() && v.front() == '+')
        v.remove_prefix(1);
    if (v.empty())
        return true;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    if (ec == std::errc::result_out_of_range)
        return false;
    if (ec != std::errc()) {
        out = 0; // no number: 0, as text columns read
        return true;
    }
    return true;
}

std::int64_t Truncate(double v)
{
    if (!std::isfinite(v))
        return 0;
    if (v >= 9.2233720368547758e18)
        return INT64_MAX;
    if (v <= -9.2233720368547758e18)
        return INT64_MIN;
    return static_cast<std::int64_t>(v);
}

int Digits(std::string_view v, std::size_t at, std::size_t count, int& out)
{
    out = 0;
    if (at + count > v.size())
        return e4parm;
    for (std::size_t i = at; i < at + count; ++i) {
        if (v[i] < '0' || v[i] > '9')
            return e4parm;
        out = out * 10 + (v[i] - '0');
    }
    return r4success;
}

constexpr std::int64_t kCurrencyScale = 10000;

std::int64_t GetLE64(const char* p)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(p[i]);
    return static_cast<std::int64_t>(v);
}

void PutLE64(char* p, std::int64_t value)
{
    auto v = static_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A decimal text as ten-thousandths, exactly (a fifth decimal rounds half away from zero).
bool ParseCurrency(std::string_view v, std::int64_t& out)
{
    out = 0;
    bool negative = !v.empty() && v.front() == '-';
    if (!v.empty() && (v.front() == '-' || v.front() == '+'))
        v.remove_prefix(1);
    std::size_t dot = v.find('.');
    std::string_view whole = v.substr(0, dot), part = dot == std::string_view::npos ? "" : v.substr(dot + 1);
    if ((whole.empty() && part.empty() && dot != std::string_view::npos) ||
        whole.find_first_not_of("0123456789") != std::string_view::npos ||
        part.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    std::uint64_t units = 0;
    for (char ch : whole) {
        if (units > (UINT64_MAX - 9) / 10)
            return false;
        units = units * 10 + static_cast<unsigned>(ch - '0');
    }
    std::uint64_t fraction = 0;
    for (std::size_t i = 0; i < 4; ++i)
        fraction = fraction * 10 + (i < part.size() ? static_cast<unsigned>(part[i] - '0') : 0);
    if (part.size() > 4 && part[4] >= '5')
        ++fraction;
    constexpr std::uint64_t limit = static_cast<std::uint64_t>(INT64_MAX);
    if (units > (limit - fraction) / kCurrencyScale)
        return false;
    auto scaled = static_cast<std::int64_t>(units * kCurrencyScale + fraction);
    out = negative ? -scaled : scaled;
    return true;
}

std::string CurrencyText(std::int64_t v)
{
    std::uint64_t magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    char text[48];
    std::snprintf(text, sizeof text, "%s%llu.%04llu", v < 0 ? "-" : "",
                  static_cast<unsigned long long>(magnitude / kCurrencyScale),
                  static_cast<unsigned long long>(magnitude % kCurrencyScale));
    return text;
}

int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

} // namespace

void Field::touched()
{
    data_->layout().setNull(data_->record(), layout(), false);
    data_->markChanged();
}

void Field::blank()
{
    BlankColumn(bytes(), layout());
    if (memo()) {
        memo_.clear();
        memoLoaded_ = memoChanged_ = true;
    }
    touched();
}

int Field::assign(const char* text, std::size_t size)
{
    const ColumnLayout& c = layout();
    char* p = bytes();
    if (!c.writable())
        return e4fieldType;
    switch (c.diskType) {
    case 'M':
        return memoAssign(text, size);
    case 'Y': {
        std::int64_t v = 0;
        if (!ParseCurrency(Trim(text, size), v))
            return e4parm;
        PutLE64(p, v);
        break;
    }
    case 'T':
        return assignDateTime(text, size);
    case 'I': {
        std::int64_t v = 0;
        if (!ParseInt(Trim(text, size), v))
            return e4parm;
        return assignLong(v);
    }
    case 'B':
        return assignDouble(ParseDouble(Trim(text, size)));
    case 'N':
    case 'F': {
        std::string_view v = Trim(text, size);
        if (v.size() > c.width)
            return e4parm;
        std::memset(p, ' ', c.width);
        std::memcpy(p + c.width - v.size(), v.data(), v.size());
        break;
    }
    case 'L': {
        char ch = size > 0 ? text[0] : ' ';
        *p = std::strchr("TtYy", ch) && ch ? 'T' : std::strchr("FfNn", ch) && ch ? 'F' : ' ';
        break;
    }
    default: {
        // Widths count bytes: a cut text ends on a whole UTF-8 character.
        std::size_t n = std::min<std::size_t>(size, c.width);
        if (n < size)
            while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
                --n;
        std::memcpy(p, text, n);
        std::memset(p + n, ' ', c.width - n);
    }
    }
    touched();
    return r4success;
}

int Field::assignLong(std::int64_t value)
{
    const ColumnLayout& c = layout();
    char* p = bytes();
    char text[64];
    switch (c.diskType) {
    case 'Y':
        if (value > INT64_MAX / kCurrencyScale || value < INT64_MIN / kCurrencyScale)
            return e4parm;
        PutLE64(p, value * kCurrencyScale);
        break;
    case 'I':
        if (value < INT32_MIN || value > INT32_MAX)
            return e4parm;
        PutLE32(p, static_cast<std::uint32_t>(static_cast<std::int32_t>(value)));
        break;
    case 'B':
        return assignDouble(static_cast<double>(value));
    case 'N':
    case 'F':
        if (c.decimals > 0)
            return assignDouble(static_cast<double>(value));
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
        return assign(text, std::strlen(text));
    case 'L':
        *p = value ? 'T' : 'F';
        break;
    case 'D':
    case 'T':
        return e4fieldType;
    default:
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
        return assign(text, std::strlen(text));
    }
    touched();
    return r4success;
}

int Field::assignDouble(double value)
{
    const ColumnLayout& c = layout();
    char* p = bytes();
    char text[400];
    switch (c.diskType) {
    case 'B':
        std::memcpy(p, &value, 8);
        break;
    case 'Y': {
        double scaled = value * kCurrencyScale;
        if (!std::isfinite(scaled) || scaled >= 9.2233720368547758e18 || scaled <= -9.2233720368547758e18)
            return e4parm;
        PutLE64(p, std::llround(scaled));
        break;
    }
    case 'I':
        if (!std::isfinite(value) || value < -2147483648.5 || value >= 2147483647.5)
            return e4parm;
        return assignLong(std::llround(value));
    case 'N':
    case 'F':
        if (!std::isfinite(value))
            return e4parm;
        std::snprintf(text, sizeof text, "%.*f", static_cast<int>(c.decimals), value);
        return assign(text, std::strlen(text));
    case 'C': {
        auto [end, ec] = std::to_chars(text, text + sizeof text, value);
        return assign(text, ec == std::errc() ? static_cast<std::size_t>(end - text) : 0);
    }
    default:
        return e4fieldType;
    }
    touched();
    return r4success;
}

int Field::assignField(Field& from)
{
    const ColumnLayout& to = layout();
    const ColumnLayout& src = from.layout();
    if (memo() || from.memo()) {
        const std::string* value = nullptr;
        std::string text;
        if (from.memo()) {
            int rc = from.memoValue(value);
            if (rc != r4success)
                return rc;
        } else {
            text = from.str();
            value = &text;
        }
        return memo() ? memoAssign(value->data(), value->size()) : assign(value->data(), value->size());
    }
    if (to.diskType == src.diskType && to.width == src.width && to.decimals == src.decimals) {
        std::memcpy(bytes(), from.bytes(), to.width);
        touched();
        return r4success;
    }
    switch (to.diskType) {
    case 'I':
    case 'B':
    case 'N':
    case 'F':
    case 'Y':
        if (src.diskType == 'I')
            return assignLong(from.asLong());
        return assignDouble(from.asDouble());
    default: {
        std::string text = from.str();
        return assign(text.data(), text.size());
    }
    }
}

// "YYYYMMDDhh:mm:ss.mmm" into text (empty for a blank value): written digit by digit, as a scan
// reads it for every record.
void Field::dateTimeText(std::string& text)
{
    const char* p = bytes();
    std::uint32_t day = GetLE32(p);
    std::uint32_t ms = GetLE32(p + 4);
    text.clear();
    if (day == 0 || day == 0x20202020u)
        return;
    if (ms == 0x20202020u || ms >= 86400000u * 2)
        ms = 0;
    char out[20];
    auto put = [&](int at, unsigned value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            out[at + i] = static_cast<char>('0' + value % 10);
    };
    int y = 0, m = 0, d = 0;
    if (day == lastDay_) {
        std::memcpy(out, lastDate_, 8);
    } else {
        FromJulianDay(day, y, m, d);
        if (y >= 0 && y <= 9999) {
            put(0, static_cast<unsigned>(y), 4);
            put(4, static_cast<unsigned>(m), 2);
            put(6, static_cast<unsigned>(d), 2);
            lastDay_ = day;
            std::memcpy(lastDate_, out, 8);
        }
    }
    if (day != lastDay_) {
        char wide[64];
        std::snprintf(wide, sizeof wide, "%04d%02d%02d%02u:%02u:%02u.%03u", y, m, d, ms / 3600000u, ms / 60000u % 60,
                      ms / 1000u % 60, ms % 1000u);
        text = wide;
        return;
    }
    put(8, ms / 3600000u, 2);
    out[10] = ':';
    put(11, ms / 60000u % 60, 2);
    out[13] = ':';
    put(14, ms / 1000u % 60, 2);
    out[16] = '.';
    put(17, ms % 1000u, 3);
    text.assign(out, 20);
}

int Field::assignDateTime(const char* text, std::size_t size)
{
    std::string_view v = Trim(text, size);
    if (v.empty()) {
        blank();
        return r4success;
    }
    int year, month, day, hour = 0, minute = 0, second = 0, milli = 0;
    if (Digits(v, 0, 4, year) || Digits(v, 4, 2, month) || Digits(v, 6, 2, day))
        return e4parm;
    std::size_t at = 8;
    if (v.size() > at) {
        if (Digits(v, 8, 2, hour) || v.size() < 16 || v[10] != ':' || Digits(v, 11, 2, minute) || v[13] != ':' ||
            Digits(v, 14, 2, second))
            return e4parm;
        at = 16;
        if (v.size() > at) {
            std::size_t n = v.size() - 17;
            if (v[16] != '.' || n < 1 || n > 3 || Digits(v, 17, n, milli))
                return e4parm;
            for (std::size_t i = n; i < 3; ++i)
                milli *= 10;
        }
    }
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 || minute > 59 ||
        second > 59)
        return e4parm;
    char* p = bytes();
    PutLE32(p, static_cast<std::uint32_t>(JulianDay(year, month, day)));
    PutLE32(p + 4, static_cast<std::uint32_t>(((hour * 60 + minute) * 60 + second) * 1000 + milli));
    touched();
    return r4success;
}

const char* Field::str()
{
    const ColumnLayout& c = layout();
    const char* p = bytes();
    char text[400];
    if (isNull()) {
        // What the column holds as blank: text columns their blanks, the others nothing.
        text_.assign(std::strchr("CNFDL", c.diskType) ? c.width : 0, ' ');
        return text_.c_str();
    }
    switch (c.diskType) {
    case 'Y':
        text_ = CurrencyText(GetLE64(p));
        break;
    case 'I':
        text_ = std::to_string(static_cast<std::int32_t>(GetLE32(p)));
        break;
    case 'B': {
        double v;
        std::memcpy(&v, p, 8);
        if (std::isfinite(v))
            std::snprintf(text, sizeof text, "%.*f", static_cast<int>(c.decimals), v);
        else
            text[0] = '\0';
        text_ = text;
        break;
    }
    case 'T':
        dateTimeText(text_);
        break;
    case 'M': {
        const std::string* value = nullptr;
        int rc = memoValue(value);
        if (rc != r4success) {
            data_->code().errorCode = rc;
            text_.clear();
        } else {
            text_ = *value;
        }
        break;
    }
    default:
        text_.assign(p, c.width);
    }
    return text_.c_str();
}

std::int64_t Field::asLong()
{
    const ColumnLayout& c = layout();
    const char* p = bytes();
    if (isNull())
        return 0;
    switch (c.diskType) {
    case 'Y':
        return GetLE64(p) / kCurrencyScale;
    case 'I':
        return static_cast<std::int32_t>(GetLE32(p));
    case 'B':
    case 'N':
    case 'F':
    case 'C':
        return Truncate(asDouble());
    case 'L':
        return *p == 'T' || *p == 't' || *p == 'Y' || *p == 'y';
    default:
        return 0;
    }
}

double Field::asDouble()
{
    const ColumnLayout& c = layout();
    const char* p = bytes();
    if (isNull())
        return 0;
    switch (c.diskType) {
    case 'Y':
        return static_cast<double>(GetLE64(p)) / kCurrencyScale;
    case 'I':
        return static_cast<std::int32_t>(GetLE32(p));
    case 'B': {
        double v;
        std::memcpy(&v, p, 8);
        return v;
    }
    case 'N':
    case 'F':
    case 'C':
        return ParseDouble(Trim(p, c.width));
    default:
        return 0;
    }
}

std::uint32_t Field::memoBlock()
{
    return GetMemoPointer(bytes(), layout().width);
}

void Field::setMemoBlock(std::uint32_t block)
{
    PutMemoPointer(bytes(), layout().width, block);
}

int Field::memoValue(const std::string*& out)
{
    out = &memo_;
    if (memoLoaded_)
        return r4success;
    std::uint32_t block = isNull() ? 0 : memoBlock();
    MemoFile* file = data_->memoFile();
    int rc = block == 0 ? r4success : file ? file->read(block, memo_, data_->memoHold()) : e4memo;
    if (rc != r4success) {
        memo_.clear();
        return rc;
    }
    memoLoaded_ = true;
    return r4success;
}

int Field::memoAssign(const char* data, std::size_t size)
{
    if (!memo())
        return assign(data, size);
    if (size > 0xFFFFFFF0u)
        return e4memo;
    memo_.assign(data, size);
    memoLoaded_ = memoChanged_ = true;
    touched();
    return r4success;
}

} // namespace xbase
