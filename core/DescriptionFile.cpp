#include "core/DescriptionFile.h"

#include "platform/files/AtomicFile.h"

#include <algorithm>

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
        if (ParseLine(line, &entry->name, &entry->description)) {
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
