#include "platform/files/Profile.h"

#include "platform/base/Text.h"
#include "platform/files/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::mutex g_profileLock;

// A profile file as lines without their line ends, so that a rewrite changes only the lines it
// must.
struct ProfileText {
    std::vector<std::string> lines;
    bool crlf = false;
    bool bom = false;
};

// Blanks, and the carriage returns that a file whose lines end in both kinds (or in "\r\r\n")
// leaves at their ends: no value can be written with one.
std::string Trim(const std::string& s)
{
    const char* blanks = " \t\r";
    const std::size_t first = s.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = s.find_last_not_of(blanks);
    return s.substr(first, last - first + 1);
}

// The section name of a "[name]" line.
std::optional<std::string> SectionName(const std::string& line)
{
    const std::string t = Trim(line);
    if (t.empty() || t[0] != '[')
        return std::nullopt;
    const std::size_t close = t.find(']');
    if (close == std::string::npos)
        return std::nullopt;
    return Trim(t.substr(1, close - 1));
}

// The key of a "key=value" line; comments and other lines have none.
std::optional<std::string> KeyName(const std::string& line)
{
    const std::string t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '[')
        return std::nullopt;
    const std::size_t equals = t.find('=');
    if (equals == std::string::npos)
        return std::nullopt;
    return Trim(t.substr(0, equals));
}

std::string ValueOf(const std::string& line)
{
    std::string v = Trim(line.substr(line.find('=') + 1));
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
        v = v.substr(1, v.size() - 2);
    return v;
}

// The value as a line holds it: in quotes when it would not read back as itself (blanks at its
// ends, or a pair of quotes of its own around it).
std::string StoredValue(const std::string& value)
{
    return ValueOf("=" + value) == value ? value : "\"" + value + "\"";
}

// Lines [begin, end) of the first section of that name: begin is its header line.
struct SectionRange {
    std::size_t begin, end;
};

std::optional<SectionRange> FindSection(const ProfileText& text, const char* section)
{
    const std::size_t n = text.lines.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto name = SectionName(text.lines[i]);
        if (!name || !AsciiEqualsNoCase(*name, section))
            continue;
        std::size_t end = i + 1;
        while (end < n && !SectionName(text.lines[end]))
            ++end;
        return SectionRange{i, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> FindKey(const ProfileText& text, const SectionRange& range, const char* key)
{
    for (std::size_t i = range.begin + 1; i < range.end; ++i) {
        const auto name = KeyName(text.lines[i]);
        if (name && AsciiEqualsNoCase(*name, key))
            return i;
    }
    return std::nullopt;
}

// Reads the whole file. A missing file is an empty profile; nullopt when it cannot be read.
std::optional<ProfileText> ReadProfile(const char* path)
{
    ProfileText text;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? std::optional<ProfileText>(text) : std::nullopt;
    std::string bytes;
    char chunk[8192];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    close(fd);
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        text.bom = true;
        bytes.erase(0, 3);
    }
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
            if (text.lines.empty())
                text.crlf = true;
        }
        text.lines.push_back(std::move(line));
        start = end + 1;
    }
    return text;
}

std::string Serialise(const ProfileText& text)
{
    std::string out = text.bom ? "\xEF\xBB\xBF" : "";
    const char* lineEnd = text.crlf ? "\r\n" : "\n";
    for (const auto& line : text.lines)
        out += line + lineEnd;
    return out;
}

// The original keeps its permissions, a symbolic link stays a link, and a failed write leaves
// the original untouched.
bool ReplaceFile(const char* path, const std::string& bytes)
{
    return files::AtomicWriteFile(path, bytes) == ERROR_SUCCESS;
}

bool HasLineEnd(const char* s)
{
    return s && std::strpbrk(s, "\r\n") != nullptr;
}

bool ChangesStructure(const char* section, const char* key, const char* value)
{
    return HasLineEnd(section) || HasLineEnd(key) || HasLineEnd(value) || std::strchr(section, ']') ||
           (key && std::strchr(key, '='));
}

// Applies one write to the text; false when nothing changed.
bool Apply(ProfileText& text, const char* section, const char* key, const char* value)
{
    const auto range = FindSection(text, section);
    if (!key) {
        if (!range)
            return false;
        text.lines.erase(text.lines.begin() + static_cast<std::ptrdiff_t>(range->begin),
                         text.lines.begin() + static_cast<std::ptrdiff_t>(range->end));
        return true;
    }
    constexpr std::size_t kNoLine = SIZE_MAX;
    const std::size_t line = range ? FindKey(text, *range, key).value_or(kNoLine) : kNoLine;
    if (!value) {
        if (line == kNoLine)
            return false;
        text.lines.erase(text.lines.begin() + static_cast<std::ptrdiff_t>(line));
        return true;
    }
    const std::string entry = std::string(key) + "=" + StoredValue(value);
    if (line != kNoLine) {
        if (text.lines[line] == entry)
            return false;
        text.lines[line] = entry;
        return true;
    }
    if (!range) {
        text.lines.push_back("[" + std::string(section) + "]");
        text.lines.push_back(entry);
        return true;
    }
    // After the section's last non-blank line, so that blank lines keep separating sections.
    std::size_t at = range->end;
    while (at > range->begin + 1 && Trim(text.lines[at - 1]).empty())
        --at;
    text.lines.insert(text.lines.begin() + static_cast<std::ptrdiff_t>(at), entry);
    return true;
}

std::optional<std::string> ReadValue(const char* section, const char* key, const char* file)
{
    if (!section || !key || !file)
        return std::nullopt;
    std::optional<ProfileText> text;
    {
        std::lock_guard<std::mutex> guard(g_profileLock);
        text = ReadProfile(file);
    }
    if (!text)
        return std::nullopt;
    const auto range = FindSection(*text, section);
    const auto line = range ? FindKey(*text, *range, key) : std::nullopt;
    if (!line)
        return std::nullopt;
    return ValueOf(text->lines[*line]);
}

}  // namespace

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file)
{
    if (!section || !file || ChangesStructure(section, key, value))
        return FALSE;
    std::lock_guard<std::mutex> guard(g_profileLock);
    std::optional<ProfileText> text = ReadProfile(file);
    if (!text)
        return FALSE;
    if (!Apply(*text, section, key, value))
        return TRUE;
    return ReplaceFile(file, Serialise(*text)) ? TRUE : FALSE;
}

DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                              DWORD size, const char* file)
{
    if (!buffer || size == 0)
        return 0;
    const std::optional<std::string> value = ReadValue(section, key, file);
    const std::string text = value ? *value : (defaultValue ? defaultValue : "");
    std::size_t n = text.size();
    if (n > size - 1) {
        n = size - 1;
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<DWORD>(n);
}

UINT GetPrivateProfileInt(const char* section, const char* key, INT defaultValue, const char* file)
{
    const std::optional<std::string> value = ReadValue(section, key, file);
    if (!value)
        return static_cast<UINT>(defaultValue);
    const char* s = value->c_str();
    const bool negative = *s == '-';
    if (negative)
        ++s;
    int base = 10;
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s += 2;
    }
    unsigned long long n = 0;
    for (;; ++s) {
        int digit;
        if (*s >= '0' && *s <= '9')
            digit = *s - '0';
        else if (base == 16 && *s >= 'a' && *s <= 'f')
            digit = *s - 'a' + 10;
        else if (base == 16 && *s >= 'A' && *s <= 'F')
            digit = *s - 'A' + 10;
        else
            break;
        n = (n * static_cast<unsigned>(base) + static_cast<unsigned>(digit)) & 0xFFFFFFFFull;
    }
    const UINT result = static_cast<UINT>(n);
    return negative ? 0u - result : result;
}
