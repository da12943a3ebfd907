#include "core/DescriptionFile.h"

#include "platform/files/AtomicFile.h"

#include <algorithm>

#include <iconv.h>

namespace {

constexpr std::size_t kMaxLine = 128 * 1024;

int Lower(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? u + 32 : u;
}

// Without regard to (ASCII) case, as the names of the list are compared.
int CompareNames(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int ca = Lower(a[i]);
        const int cb = Lower(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF).
bool IsUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        unsigned min = 0;
        unsigned value = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2, min = 0x80, value = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, min = 0x800, value = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, min = 0x10000, value = c & 0x07;
        } else {
            return false;
        }
        if (text.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (next & 0x3F);
        }
        if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// A line that is not UTF-8 was written in the legacy code page of the system's description
// files (Traditional Chinese, code page 950); it is read through iconv. A line that does not
// convert either is kept as it is.
std::string ToUtf8(std::string_view line)
{
    if (IsUtf8(line))
        return std::string(line);
    iconv_t converter = iconv_open("UTF-8", "CP950");
    if (converter == reinterpret_cast<iconv_t>(-1))
        return std::string(line);
    std::string in(line);
    std::string out(in.size() * 4 + 4, '\0');
    char* from = in.data();
    std::size_t fromLeft = in.size();
    char* to = out.data();
    std::size_t toLeft = out.size();
    const std::size_t done = iconv(converter, &from, &fromLeft, &to, &toLeft);
    iconv_close(converter);
    if (done == static_cast<std::size_t>(-1))
        return std::string(line);
    out.resize(out.size() - toLeft);
    return out;
}

}  // namespace

DescriptionFile::DescriptionFile(const std::string& path, bool hidden, bool oem, bool load)
    : hidden_(hidden ? 1 : 0), oem_(oem ? 1 : 0), path_(path)
{
    SetOwnsItems(true);
    if (load)
        Load();
}

DescriptionFile::~DescriptionFile()
{
    if (changed_)
        WriteBack();
}

bool DescriptionFile::ParseLine(std::string_view line, std::string* name, std::string* description)
{
    std::string_view rest;
    if (!line.empty() && line.front() == '"') {
        const std::size_t close = line.find('"', 1);
        if (close == std::string_view::npos)
            return false;
        *name = std::string(line.substr(1, close - 1));
        rest = line.substr(close + 1);
        if (!rest.empty() && rest.front() == ' ')
            rest.remove_prefix(1);
    } else {
        const std::size_t blank = line.find(' ');
        if (blank == std::string_view::npos)
            return false;
        *name = std::string(line.substr(0, blank));
        rest = line.substr(blank + 1);
    }
    if (name->empty() || rest.empty())
        return false;
    *description = std::string(rest);
    return true;
}

void DescriptionFile::Load()
{
    std::string bytes;
    if (files::ReadWholeFile(path_, &bytes) != ERROR_SUCCESS)
        return;
    loaded_ = 1;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", at);
        if (end == std::string::npos)
            end = bytes.size();
        std::string_view line(bytes.data() + at, end - at);
        // A line longer than a reader's buffer is read as its first part.
        if (line.size() > kMaxLine)
            line = line.substr(0, kMaxLine);
        auto* entry = new DescriptionEntry;
        const std::string text = ToUtf8(line);
        if (ParseLine(text, &entry->name, &entry->description)) {
            entry->hasDescription = true;
            Add(entry);
        } else {
            delete entry;
        }
        at = end;
        if (at < bytes.size() && bytes[at] == '\r')
            ++at;
        if (at < bytes.size() && bytes[at] == '\n')
            ++at;
    }
    std::stable_sort(GetItems(), GetItems() + GetCount(), [](const DescriptionEntry* a, const DescriptionEntry* b) {
        return CompareNames(a->name, b->name) > 0;
    });
}

std::int32_t DescriptionFile::LowerBound(std::string_view name) const
{
    const DescriptionEntry* const* items = GetItems();
    return static_cast<std::int32_t>(std::partition_point(items, items + GetCount(), [&](const DescriptionEntry* e) {
        return CompareNames(e->name, name) > 0;
    }) - items);
}

const char* DescriptionFile::GetDescription(std::string_view name) const
{
    const std::int32_t at = LowerBound(name);
    const DescriptionEntry* entry = GetAtOrNull(at);
    if (!entry || CompareNames(entry->name, name) != 0 || !entry->hasDescription)
        return nullptr;
    return entry->description.c_str();
}

std::int32_t DescriptionFile::SetDescription(std::string_view name, const char* text)
{
    const std::int32_t same = LowerBound(name);
    if (DescriptionEntry* old = GetAtOrNull(same); old && CompareNames(old->name, name) == 0) {
        RemoveAt(same);
        delete old;
    }
    auto* entry = new DescriptionEntry{std::string(name), text ? std::string(text) : std::string(), text != nullptr};
    // Behind the entries whose names are greater or equal.
    const DescriptionEntry* const* items = GetItems();
    const auto at = static_cast<std::int32_t>(std::partition_point(items, items + GetCount(), [&](const DescriptionEntry* e) {
        return CompareNames(e->name, name) >= 0;
    }) - items);
    InsertAt(at, entry);
    changed_ = 1;
    return at;
}

bool DescriptionFile::WriteBack() const
{
    std::string text;
    for (std::int32_t i = 0; i < GetCount(); ++i) {
        const DescriptionEntry* entry = GetAtOrNull(i);
        if (entry->name.find(' ') != std::string::npos)
            text += '"' + entry->name + '"';
        else
            text += entry->name;
        text += ' ';
        if (entry->hasDescription)
            text += entry->description;
        text += "\r\n";
    }
    return files::AtomicWriteFile(path_, text) == ERROR_SUCCESS;
}
