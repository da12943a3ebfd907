#include "photoeditor/filters/AdobePlugInManager.h"

#include "platform/files/Paths.h"
#include "platform/settings/Registry.h"

#include <algorithm>
#include <cstring>

namespace filters {

namespace {

std::string FolderValueName(std::size_t index)
{
    return "PhotoshopPI_Folder" + std::to_string(index);
}

// A string value, "" when missing or not text.
std::string ReadText(HKEY key, const std::string& name)
{
    DWORD type = 0, size = 0;
    if (RegQueryValueEx(key, name.c_str(), &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ || size == 0)
        return {};
    std::string text(size, '\0');
    if (RegQueryValueEx(key, name.c_str(), &type, reinterpret_cast<BYTE*>(text.data()), &size) != ERROR_SUCCESS)
        return {};
    text.resize(strnlen(text.c_str(), std::min<std::size_t>(size, text.size())));
    return text;
}

std::string ReadDefault(HKEY root, const char* path)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, path, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    std::string text = ReadText(key, "");
    RegCloseKey(key);
    return text;
}

bool HasModuleExtension(const std::string& name)
{
    if (name.size() < 4)
        return false;
    std::string extension = name.substr(name.size() - 4);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".8bf";
}

// The modules of one folder, by name: the folder's text, a separator and the file's name.
void ListModules(const std::string& folder, std::vector<std::string>* paths)
{
    std::vector<files::FolderChild> children;
    if (files::ListFolderFacts(folder, &children) != ERROR_SUCCESS)
        return;
    std::sort(children.begin(), children.end(),
              [](const files::FolderChild& a, const files::FolderChild& b) { return a.name < b.name; });
    for (const files::FolderChild& child : children)
        if (!child.facts.isFolder && HasModuleExtension(child.name))
            paths->push_back(folder + "/" + child.name);
}

std::string FirstCategory(const AdobeFilterPlugin& plugIn)
{
    const AdobeFilterPlugin::FilterInfo* first = plugIn.GetFilter(0);
    return first ? first->category : std::string();
}

} // namespace

AdobePlugInManager::AdobePlugInManager(std::string profileKeyPath)
    : profileKey_(std::move(profileKeyPath)), foldersKey_(profileKey_ + "\\PluginFolders"),
      cacheKey_(profileKey_ + "\\PhotoshopPlugins")
{
}

AdobePlugInManager::~AdobePlugInManager()
{
    if (scanned_ != 1)
        return;
    SaveFolderList();
    SaveCache();
}

void AdobePlugInManager::LoadFolderList()
{
    folders_.clear();
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, foldersKey_.c_str(), KEY_READ, &key) == ERROR_SUCCESS) {
        for (std::size_t i = 0;; ++i) {
            std::string folder = ReadText(key, FolderValueName(i));
            if (folder.empty())
                break;
            folders_.push_back(std::move(folder));
        }
        RegCloseKey(key);
    }
    scanned_ = 0;
}

void AdobePlugInManager::SaveFolderList() const
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, foldersKey_.c_str(), KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS)
        return;
    for (std::size_t i = 0; !ReadText(key, FolderValueName(i)).empty(); ++i)
        RegDeleteValue(key, FolderValueName(i).c_str());
    for (std::size_t i = 0; i < folders_.size(); ++i)
        RegSetValueEx(key, FolderValueName(i).c_str(), REG_SZ, reinterpret_cast<const BYTE*>(folders_[i].c_str()),
                      static_cast<DWORD>(folders_[i].size() + 1));
    RegCloseKey(key);
}

bool AdobePlugInManager::FindPhotoshopFolder(std::string* folder) const
{
    HKEY user = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Adobe\\Photoshop", KEY_READ, &user) != ERROR_SUCCESS)
        return false;
    *folder = ReadDefault(HKEY_LOCAL_MACHINE, "Software\\Adobe\\Photoshop\\7.0\\PluginPath");
    if (folder->empty())
        *folder = ReadDefault(HKEY_LOCAL_MACHINE, "Software\\Adobe\\Photoshop\\8.0\\PluginPath");
    for (DWORD index = 0; folder->empty(); ++index) {
        char name[256];
        DWORD size = sizeof name;
        if (RegEnumKeyEx(user, index, name, &size) != ERROR_SUCCESS)
            break;
        HKEY version = nullptr;
        if (RegOpenKeyEx(user, name, KEY_READ, &version) == ERROR_SUCCESS) {
            *folder = ReadText(version, "PlugInDirectory");
            RegCloseKey(version);
        }
    }
    RegCloseKey(user);
    if (folder->size() > 259)
        folder->resize(259);
    return !folder->empty();
}

int AdobePlugInManager::Rescan(const std::function<void(int, int)>& progress)
{
    plugIns_.clear();
    std::vector<std::string> paths;
    const bool autoScan = autoScan_ ? *autoScan_ != 0 : true;
    std::string photoshop;
    const bool addedPhotoshop = autoScan && FindPhotoshopFolder(&photoshop);
    if (addedPhotoshop) {
        if (!photoshop.empty() && (photoshop.back() == '\\' || photoshop.back() == '/'))
            photoshop.pop_back();
        folders_.push_back(photoshop);
    }
    if (progress)
        progress(0, 1);
    for (const std::string& folder : folders_)
        ListModules(folder, &paths);
    const int count = static_cast<int>(paths.size());
    for (int i = 0; i < count; ++i) {
        if (progress)
            progress(i, count);
        auto plugIn = std::make_unique<AdobeFilterPlugin>(paths[static_cast<std::size_t>(i)]);
        if (plugIn->ReadCache(cacheKey_) == 0 || plugIn->ReadDescriptions() == 0)
            plugIns_.push_back(std::move(plugIn));
    }
    // The Photoshop folder is looked up afresh at every scan and never saved.
    if (addedPhotoshop)
        folders_.pop_back();
    if (plugIns_.size() > 1)
        std::stable_sort(plugIns_.begin(), plugIns_.end(), [](const auto& a, const auto& b) {
            const std::string x = FirstCategory(*a), y = FirstCategory(*b);
            return std::lexicographical_compare(y.begin(), y.end(), x.begin(), x.end(), [](char p, char q) {
                return static_cast<unsigned char>(p) < static_cast<unsigned char>(q);
            });
        });
    SaveCache();
    scanned_ = 1;
    return 0;
}

AdobeFilterPlugin* AdobePlugInManager::GetPlugIn(int index) const
{
    return index >= 0 && index < GetPlugInCount() ? plugIns_[static_cast<std::size_t>(index)].get() : nullptr;
}

void AdobePlugInManager::GetFolder(int index, char* buffer, int length) const
{
    if (index < 0 || index >= GetFolderCount() || !buffer || length <= 0)
        return;
    const std::string& folder = folders_[static_cast<std::size_t>(index)];
    const std::size_t count = std::min(folder.size(), static_cast<std::size_t>(length - 1));
    std::memcpy(buffer, folder.data(), count);
    buffer[count] = 0;
}

void AdobePlugInManager::AddFolder(const std::string& path)
{
    if (std::find(folders_.begin(), folders_.end(), path) == folders_.end())
        folders_.push_back(path);
}

void AdobePlugInManager::SaveCache()
{
    RegDeleteTree(HKEY_CURRENT_USER, cacheKey_.c_str());
    for (const auto& plugIn : plugIns_)
        plugIn->WriteCache(cacheKey_);
}

} // namespace filters
