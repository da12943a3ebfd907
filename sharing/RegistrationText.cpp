#include "sharing/RegistrationText.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace {

constexpr std::size_t kMaxLine = 1023;
constexpr std::string_view kDomainStart = "START DNS;";
constexpr std::string_view kDomainEnd = "END DNS";

bool IsAsciiAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool AllOf(std::string_view text, std::string_view extra)
{
    for (char c : text)
        if (!IsAsciiAlnum(c) && extra.find(c) == std::string_view::npos)
            return false;
    return true;
}

// One line as a C reader with a 1,024-byte buffer gives it: up to the line feed (left out) or
// 1,023 characters, whichever comes first.
std::string_view NextLine(std::string_view& text)
{
    std::size_t end = text.find('\n');
    std::size_t skip = 1;
    if (end == std::string_view::npos || end > kMaxLine) {
        end = std::min(text.size(), kMaxLine);
        skip = 0;
    }
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(text.size(), end + skip));
    return line;
}

// The value after the first "=", as strtol reads a decimal number; false without "=" or value.
bool ReadNumber(std::string_view line, int& value)
{
    const std::size_t at = line.find('=');
    if (at == std::string_view::npos || at + 1 == line.size())
        return false;
    const std::string digits(line.substr(at + 1));
    value = static_cast<int>(std::strtol(digits.c_str(), nullptr, 10));
    return true;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

bool ParseRegistrationReply(const std::string& answer, RegistrationReply& reply)
{
    std::string_view text = answer;
    if (!ReadNumber(NextLine(text), reply.status))
        return false;
    if (!ReadNumber(NextLine(text), reply.secondNumber))
        return false;
    const std::string_view third = NextLine(text);
    const std::size_t at = third.find('=');
    if (at == std::string_view::npos)
        return false;
    reply.message = std::string(third.substr(at + 1));
    reply.rest.clear();
    for (char c : text)
        if (!IsSpace(c))
            reply.rest += c;
    return true;
}

std::string RegistrationUrl(const std::string& server, const std::string& path)
{
    if (server.empty() || server.front() == '-' || !AllOf(server, "-.:[]"))
        return {};
    return "https://" + server + path;
}

std::string EncodeForm(const std::vector<std::pair<std::string, std::string>>& fields)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string body;
    for (const auto& [key, value] : fields) {
        if (!body.empty())
            body += '&';
        body += key;
        body += '=';
        for (unsigned char c : value) {
            if (IsAsciiAlnum(static_cast<char>(c)) || c == '*' || c == '-' || c == '.' || c == '_') {
                body += static_cast<char>(c);
            } else if (c == ' ') {
                body += '+';
            } else {
                body += '%';
                body += kHex[c >> 4];
                body += kHex[c & 15];
            }
        }
    }
    return body;
}

bool ReadDomainList(std::string answer, std::vector<std::string>& domains)
{
    const std::size_t start = answer.find(kDomainStart);
    if (start == std::string::npos)
        return false;
    answer.erase(start, kDomainStart.size());
    const std::size_t end = answer.find(kDomainEnd);
    if (end == std::string::npos)
        return false;
    answer.erase(end);
    domains.clear();
    std::string_view rest = answer;
    while (!rest.empty()) {
        const std::size_t cut = rest.find(';');
        const std::string_view domain = rest.substr(0, cut);
        if (!domain.empty() && AllOf(domain, "-."))
            domains.emplace_back(domain);
        rest.remove_prefix(cut == std::string_view::npos ? rest.size() : cut + 1);
    }
    return true;
}

bool IsValidSiteName(const std::string& text)
{
    return AllOf(text, "-_");
}

bool IsValidAccountPassword(const std::string& text)
{
    return AllOf(text, "");
}

bool IsValidEmailAddress(const std::string& text)
{
    const std::size_t at = text.find('@');
    if (at == std::string::npos || at == 0)
        return false;
    const std::size_t dot = text.find('.', at);
    if (dot == std::string::npos || dot <= at + 1 || dot >= text.size() - 1)
        return false;
    return AllOf(std::string_view(text).substr(0, at), "-_.") && AllOf(std::string_view(text).substr(at + 1), "-.");
}
