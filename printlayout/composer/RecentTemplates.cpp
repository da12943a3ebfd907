#include "printlayout/composer/RecentTemplates.h"

#include "platform/settings/Registry.h"
#include "printlayout/composer/ComposerSettings.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

namespace {

bool EqualIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

std::string ValueName(std::size_t index)
{
    return "MRU_TEMPLATE_" + std::to_string(index + 1) + "ED";
}

} // namespace

void RecentTemplates::Add(const std::string& path)
{
    entries_.insert(entries_.begin(), path);
    entries_.erase(std::remove_if(entries_.begin() + 1, entries_.end(),
                                  [&](const std::string& entry) { return EqualIgnoringCase(entry, path); }),
                   entries_.end());
    if (entries_.size() > kMaxEntries)
        entries_.resize(kMaxEntries);
}

void RecentTemplates::Remove(std::size_t index)
{
    if (index < entries_.size())
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
}

void RecentTemplates::Load()
{
    entries_.clear();
    for (std::size_t i = 0; i < kMaxEntries; ++i) {
        std::string value;
        if (!ReadDesignerString(ValueName(i).c_str(), 260, &value) || value.empty())
            break;
        entries_.push_back(value);
    }
}

void RecentTemplates::Save() const
{
    for (std::size_t i = 0; i < entries_.size(); ++i)
        WriteDesignerString(ValueName(i).c_str(), entries_[i]);
}

bool IsUsableTemplatePath(const std::string& path)
{
    if (path.empty())
        return false;
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return false;
    std::string trimmed = path;
    while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back())))
        trimmed.pop_back();
    return trimmed.size() >= 4 && EqualIgnoringCase(trimmed.substr(trimmed.size() - 4), ".xml");
}

std::string FindStartTemplate(const std::string& startTemplate, const std::vector<std::string>& recent)
{
    if (IsUsableTemplatePath(startTemplate))
        return startTemplate;
    for (const std::string& entry : recent)
        if (IsUsableTemplatePath(entry))
            return entry;
    return {};
}
