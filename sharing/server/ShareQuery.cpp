#include "sharing/server/ShareQuery.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace {

constexpr std::size_t kMaxValueLength = 19;
constexpr int kMaxPairs = 16;

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Percent-decodes the text; false for a broken escape or a decoded character that is not a
// letter or a digit (so "%2E%2E%2F" fails as "../" does).
bool DecodePlain(std::string_view text, std::string* out)
{
    out->clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            if (i + 2 >= text.size())
                return false;
            const int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
            if (high < 0 || low < 0)
                return false;
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!plain || out->size() >= kMaxValueLength)
            return false;
        *out += c;
    }
    return true;
}

bool ReadNumber(const std::string& text, std::int64_t* value)
{
    if (text.empty())
        return false;
    std::int64_t n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size() || n < 0)
        return false;
    *value = n;
    return true;
}

bool KnownOp(const std::string& op)
{
    static const std::array<const char*, 5> ops = {"index", "picture", "thumb", "image", "full"};
    for (const char* known : ops)
        if (op == known)
            return true;
    return false;
}

enum Key { kOp, kShare, kFolder, kPicture, kPage, kKeyCount, kOther = kKeyCount };

Key KeyOf(const std::string& name)
{
    static const std::array<const char*, kKeyCount> names = {"op", "shareid", "folderid", "pic", "page"};
    for (int k = 0; k < kKeyCount; ++k)
        if (name == names[static_cast<std::size_t>(k)])
            return static_cast<Key>(k);
    return kOther;
}

bool Assign(Key key, const std::string& value, ShareRequest* request)
{
    std::int64_t n = 0;
    switch (key) {
    case kOp:
        request->op = value;
        return KnownOp(value);
    case kShare:
        return ReadNumber(value, &request->shareId);
    case kFolder:
        return ReadNumber(value, &request->folderId);
    case kPicture:
        return ReadNumber(value, &request->pictureId);
    case kPage:
        if (!ReadNumber(value, &n) || n > 1000000)
            return false;
        request->page = static_cast<std::int32_t>(n);
        return true;
    default:
        return true;
    }
}

} // namespace

bool ParseShareQuery(std::string_view query, ShareRequest* request)
{
    *request = ShareRequest();
    if (query.size() > kMaxShareQueryLength)
        return false;
    std::array<bool, kKeyCount> seen = {};
    int pairs = 0;
    while (!query.empty()) {
        const std::size_t end = query.find('&');
        const std::string_view pair = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
        if (pair.empty())
            continue;
        if (++pairs > kMaxPairs)
            return false;
        const std::size_t equals = pair.find('=');
        std::string name, value;
        if (equals == std::string_view::npos || !DecodePlain(pair.substr(0, equals), &name) ||
            !DecodePlain(pair.substr(equals + 1), &value))
            return false;
        const Key key = KeyOf(name);
        if (key != kOther) {
            if (seen[key])
                return false;
            seen[key] = true;
        }
        if (!Assign(key, value, request))
            return false;
    }
    return true;
}

std::string FormValue(std::string_view form, std::string_view name)
{
    while (!form.empty()) {
        const std::size_t end = std::min(form.find('&'), form.size());
        const std::string_view pair = form.substr(0, end);
        form.remove_prefix(std::min(end + 1, form.size()));
        const std::size_t equals = pair.find('=');
        if (pair.substr(0, equals) != name)
            continue;
        const std::string_view raw = equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
        std::string value;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            const int high = i + 2 < raw.size() && raw[i] == '%' ? HexValue(raw[i + 1]) : -1;
            const int low = high >= 0 ? HexValue(raw[i + 2]) : -1;
            if (raw[i] == '+') {
                value += ' ';
            } else if (low >= 0) {
                value += static_cast<char>(high * 16 + low);
                i += 2;
            } else {
                value += raw[i];
            }
        }
        return value;
    }
    return std::string();
}

std::vector<std::string> CookieValues(std::string_view cookies, std::string_view name)
{
    std::vector<std::string> values;
    const std::string key = std::string(name) + "=";
    std::size_t at = 0;
    while ((at = cookies.find(key, at)) != std::string_view::npos) {
        if (at == 0 || cookies[at - 1] == ' ' || cookies[at - 1] == ';') {
            const std::size_t start = at + key.size();
            values.emplace_back(cookies.substr(start, cookies.find(';', start) - start));
        }
        at += key.size();
    }
    return values;
}
