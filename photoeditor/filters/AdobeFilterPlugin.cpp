#include "photoeditor/filters/AdobeFilterPlugin.h"

#include "platform/base/Time.h"
#include "platform/files/Paths.h"
#include "platform/settings/Registry.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace filters {

namespace {

bool FileTime(const std::string& path, FILETIME* time)
{
    files::FileFacts facts;
    if (files::GetFileFacts(path, &facts, true) != ERROR_SUCCESS)
        return false;
    *time = facts.lastWrite;
    return true;
}

// The format told by the file's first bytes, for a module listed from the cache.
ModuleFormat FormatOfFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    char magic[4] = {};
    if (!file.read(magic, sizeof magic))
        return ModuleFormat::Unknown;
    if (std::memcmp(magic,
                    "\x7F"
                    "ELF",
                    4) == 0)
        return ModuleFormat::Elf;
    return magic[0] == 'M' && magic[1] == 'Z' ? ModuleFormat::Pe : ModuleFormat::Unknown;
}

void PutInt(std::vector<BYTE>* out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out->push_back(static_cast<BYTE>(value >> (8 * i)));
}

void PutText(std::vector<BYTE>* out, const std::string& text)
{
    PutInt(out, static_cast<std::uint32_t>(text.size()));
    out->insert(out->end(), text.begin(), text.end());
    out->push_back(0);
}

// A cache value read with every length checked against it.
class CacheReader {
public:
    explicit CacheReader(const std::vector<BYTE>& bytes) : bytes_(bytes) {}
    bool Int(std::uint32_t* value)
    {
        if (bytes_.size() - at_ < 4)
            return false;
        *value = bytes_[at_] | bytes_[at_ + 1] << 8 | bytes_[at_ + 2] << 16 |
                 static_cast<std::uint32_t>(bytes_[at_ + 3]) << 24;
        at_ += 4;
        return true;
    }
    bool Text(std::string* text)
    {
        std::uint32_t length = 0;
        if (!Int(&length) || length > kMaxFilterText || bytes_.size() - at_ < std::size_t{length} + 1)
            return false;
        text->assign(reinterpret_cast<const char*>(bytes_.data() + at_), length);
        at_ += length + 1;
        return true;
    }

private:
    const std::vector<BYTE>& bytes_;
    std::size_t at_ = 0;
};

int CopyText(const std::string& text, char* buffer, int length)
{
    if (!buffer || length <= 0)
        return 0;
    const std::size_t count = std::min(text.size(), static_cast<std::size_t>(length - 1));
    std::memcpy(buffer, text.data(), count);
    buffer[count] = 0;
    return 0;
}

} // namespace

AdobeFilterPlugin::AdobeFilterPlugin(std::string path) : path_(std::move(path)) {}

AdobeFilterPlugin::~AdobeFilterPlugin()
{
    Unload();
}

void AdobeFilterPlugin::AdoptDescriptions(std::vector<FilterDescription>&& descriptions)
{
    filters_.clear();
    for (FilterDescription& description : descriptions) {
        FilterInfo info;
        info.name = std::move(description.name);
        info.category = std::move(description.category);
        info.entryName = std::move(description.entryName);
        info.hasCaseInfo = description.hasCaseInfo;
        info.caseInfo = description.caseInfo;
        info.properties = std::move(description.properties);
        filters_.push_back(std::move(info));
    }
}

int AdobeFilterPlugin::ReadDescriptions()
{
    filters_.clear();
    if (path_.empty())
        return -1;
    const ModuleResources resources = ReadModuleResourcesFromFile(path_);
    format_ = resources.format;
    if (format_ == ModuleFormat::Unknown)
        return -1;
    std::vector<FilterDescription> descriptions;
    const int result = ReadFilterDescriptions(resources, &descriptions);
    AdoptDescriptions(std::move(descriptions));
    // A stop keeps the module listed with the filters read before it.
    return result == -3 ? -3 : 0;
}

int AdobeFilterPlugin::Load()
{
    Unload();
    const int read = ReadDescriptions();
    if (read == -1)
        return -1;
    if (!IsRunnable())
        return -1;
    module_ = modules::LoadOwnedModule(path_);
    if (!module_)
        return -1;
    if (read == -3) {
        Unload();
        return -3;
    }
    for (FilterInfo& filter : filters_)
        if (!filter.entryName.empty())
            filter.entry = reinterpret_cast<PsFilterEntry>(modules::FindExport(module_, filter.entryName.c_str()));
    return 0;
}

void AdobeFilterPlugin::Unload()
{
    for (FilterInfo& filter : filters_)
        filter.entry = nullptr;
    modules::FreeModule(module_);
    module_ = nullptr;
}

int AdobeFilterPlugin::ReadCache(const std::string& keyPath)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, keyPath.c_str(), KEY_READ, &key) != ERROR_SUCCESS)
        return -1;
    DWORD type = 0, size = 0;
    std::vector<BYTE> value;
    LONG status = RegQueryValueEx(key, path_.c_str(), &type, nullptr, &size);
    if (status == ERROR_SUCCESS && type == REG_BINARY) {
        value.resize(size);
        status = RegQueryValueEx(key, path_.c_str(), &type, value.data(), &size);
        value.resize(size);
    }
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_BINARY)
        return -1;

    CacheReader reader(value);
    std::uint32_t low = 0, high = 0, count = 0;
    if (!reader.Int(&low) || !reader.Int(&high) || !reader.Int(&count))
        return -1;
    std::vector<FilterInfo> cached;
    for (std::uint32_t i = 0; i < count; ++i) {
        FilterInfo info;
        if (!reader.Text(&info.name) || !reader.Text(&info.category))
            return -1;
        cached.push_back(std::move(info));
    }
    Unload();
    filters_ = std::move(cached);
    cachedTime_ = FILETIME{low, high};
    FILETIME now{};
    if (!FileTime(path_, &now) || CompareFileTime(&now, &cachedTime_) != 0)
        return -1;
    format_ = FormatOfFile(path_);
    return 0;
}

void AdobeFilterPlugin::WriteCache(const std::string& keyPath) const
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, keyPath.c_str(), KEY_WRITE, &key) != ERROR_SUCCESS)
        return;
    FILETIME time{};
    FileTime(path_, &time);
    std::vector<BYTE> value;
    PutInt(&value, time.dwLowDateTime);
    PutInt(&value, time.dwHighDateTime);
    PutInt(&value, static_cast<std::uint32_t>(filters_.size()));
    for (const FilterInfo& filter : filters_) {
        PutText(&value, filter.name);
        PutText(&value, filter.category);
    }
    RegSetValueEx(key, path_.c_str(), REG_BINARY, value.data(), static_cast<DWORD>(value.size()));
    RegCloseKey(key);
}

const AdobeFilterPlugin::FilterInfo* AdobeFilterPlugin::GetFilter(int index) const
{
    return index >= 0 && index < GetFilterCount() ? &filters_[static_cast<std::size_t>(index)] : nullptr;
}

int AdobeFilterPlugin::GetFilterName(int index, char* buffer, int length) const
{
    const FilterInfo* filter = GetFilter(index);
    return CopyText(filter ? filter->name : std::string(), buffer, length);
}

int AdobeFilterPlugin::GetFilterCategory(int index, char* buffer, int length) const
{
    const FilterInfo* filter = GetFilter(index);
    return CopyText(filter ? filter->category : std::string(), buffer, length);
}

bool AdobeFilterPlugin::IsBusy() const
{
    return busy_.test();
}

} // namespace filters
