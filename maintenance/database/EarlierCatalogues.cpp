#include "maintenance/database/EarlierCatalogues.h"

#include "maintenance/database/DBWizard.h"
#include "platform/files/Paths.h"
#include "platform/settings/Registry.h"
#include "platform/shell/Shell.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

bool IsRegularFile(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

std::string Joined(const std::string& folder, const std::string& name)
{
    return (std::filesystem::path(folder) / name).string();
}

// A text value of the user's settings, or "" when there is none.
std::string SettingText(const char* keyPath, const char* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, keyPath, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    std::vector<char> text(4096, '\0');
    DWORD size = static_cast<DWORD>(text.size() - 1);
    DWORD type = 0;
    const bool read = RegQueryValueEx(key, name, &type, reinterpret_cast<BYTE*>(text.data()), &size) == ERROR_SUCCESS &&
                      type == REG_SZ;
    RegCloseKey(key);
    return read ? std::string(text.data(), strnlen(text.data(), std::min<std::size_t>(size, text.size() - 1)))
                : std::string();
}

// The first candidate that is a source of the kind.
std::string FirstValid(const std::vector<std::string>& candidates, int kind)
{
    for (const std::string& candidate : candidates)
        if (IsValidConversionSource(candidate, kind))
            return candidate;
    return {};
}

} // namespace

bool IsValidConversionSource(const std::string& path, int kind)
{
    if (path.empty())
        return false;
    if (kind == kConvertCatalog6) {
        std::error_code error;
        return std::filesystem::is_directory(path, error) && IsRegularFile(Joined(path, "Config.dbf"));
    }
    if ((kind != kConvertImageDB && kind != kConvertExtendedDB) || !IsRegularFile(path))
        return false;
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
        return false;
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return extension == "DDF";
}

bool FindEarlierCatalogues(EarlierCatalogues& found, const std::string& appData)
{
    const std::string vendor = Joined(appData, "Qor Systems");
    found.byKind[kConvertCatalog6] =
        FirstValid({SettingText("Software\\Qor Systems\\Lumvex\\60", "DBPath"), Joined(vendor, "Catalogs/Default")},
                   kConvertCatalog6);
    found.byKind[kConvertExtendedDB] =
        FirstValid({SettingText("Software\\Qor Systems\\Lumvex\\50", "ImageDB"),
                    SettingText("Software\\Qor Systems\\IDBSvr", "ImageDB"), Joined(vendor, "ImageDB/ImageDB.ddf")},
                   kConvertExtendedDB);
    found.byKind[kConvertImageDB] =
        FirstValid({SettingText("Software\\Qor Systems\\Lumvex", "ImageDB"), Joined(vendor, "Lumvex/ImageDB.ddf")},
                   kConvertImageDB);
    return found.Any();
}

bool FindEarlierCatalogues(DBWizardState& state)
{
    EarlierCatalogues found;
    const bool any = FindEarlierCatalogues(found, shell::GetSpecialFolder(shell::SpecialFolder::AppData));
    for (int kind = kConvertImageDB; kind <= kConvertCatalog6; ++kind)
        state.foundPaths[kind] = found.byKind[kind];
    return any;
}

ConversionFolder::ConversionFolder()
{
    std::string pattern = Joined(files::TempFolder(), "ConvDB-XXXXXX");
    // mkdtemp makes the folder for this run alone, readable and writable by its owner only.
    if (mkdtemp(pattern.data()))
        path_ = pattern + "/";
}

ConversionFolder::~ConversionFolder()
{
    if (path_.empty())
        return;
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}
