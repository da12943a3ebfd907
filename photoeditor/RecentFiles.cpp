#include "photoeditor/RecentFiles.h"

#include "core/RegKey.h"

#include <algorithm>
#include <memory>

namespace {

std::string ValueName(int index)
{
    return "File" + std::to_string(index + 1);
}

} // namespace

RecentFileList::RecentFileList(std::string keyPath) : keyPath_(std::move(keyPath) + "\\Recent File List")
{
    Load();
}

void RecentFileList::Load()
{
    entries_.clear();
    RegKey key;
    if (key.OpenReadKey(HKEY_CURRENT_USER, keyPath_.c_str()) != ERROR_SUCCESS)
        return;
    for (int i = 0; i < kEntries; ++i) {
        std::unique_ptr<char[]> text(key.ReadString(ValueName(i).c_str()));
        if (text && *text.get())
            entries_.emplace_back(text.get());
    }
}

void RecentFileList::Save() const
{
    RegKey key;
    if (key.CreateWriteKey(HKEY_CURRENT_USER, keyPath_.c_str()) != ERROR_SUCCESS)
        return;
    for (int i = 0; i < kEntries; ++i) {
        if (i < static_cast<int>(entries_.size()))
            key.WriteString(ValueName(i).c_str(), entries_[static_cast<std::size_t>(i)].c_str());
        else
            key.DeleteValue(ValueName(i).c_str());
    }
}

void RecentFileList::Add(const std::string& path)
{
    if (path.empty())
        return;
    entries_.erase(std::remove(entries_.begin(), entries_.end(), path), entries_.end());
    entries_.insert(entries_.begin(), path);
    if (entries_.size() > static_cast<std::size_t>(kEntries))
        entries_.resize(kEntries);
    Save();
}

std::string RecentFileList::Entry(int index) const
{
    return index >= 0 && index < static_cast<int>(entries_.size()) ? entries_[static_cast<std::size_t>(index)]
                                                                   : std::string();
}
