#include "printlayout/host/FileTypeRegistration.h"

#include "core/RegKey.h"
#include "platform/shell/Associations.h"

#include <cctype>

namespace tessaline {

namespace {

// The key path as the registry sees it: separators single, none at the end, letters upper.
std::string RegistryForm(const std::string& key)
{
    std::string out;
    for (const char c : key) {
        if (c == '\\' && (out.empty() || out.back() == '\\'))
            continue;
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    while (!out.empty() && out.back() == '\\')
        out.pop_back();
    return out;
}

} // namespace

LONG InstallProjectFileType(const std::string& folder)
{
    if (folder.empty())
        return ERROR_INVALID_PARAMETER;
    std::string base = folder;
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    std::string icon = shell::UserApplicationEntryValue(kProjectDesktopId, "Icon");
    if (icon.find("%1") == std::string::npos)
        icon = base + "/" + kHostProgramName + ".png";
    LONG status = shell::WriteApplicationEntry(kProjectDesktopId, kProjectTypeName, base + "/" + kHostProgramName,
                                               {kProjectMimeType}, icon);
    if (status != ERROR_SUCCESS)
        return status;
    status = shell::WriteUserMimeType(kProjectMimeType, kProjectTypeName, {"*.plp"});
    if (status == ERROR_SUCCESS)
        status = shell::SetDefaultApplication(kProjectDesktopId, {kProjectMimeType});
    shell::RefreshUserAssociations();
    return status;
}

LONG UninstallProjectFileType()
{
    const LONG status = shell::RemoveUserApplicationEntry(kProjectDesktopId);
    shell::RefreshUserAssociations();
    return status;
}

bool IsProductSettingsKey(const std::string& key)
{
    if (key.empty() || key.front() == '\\')
        return false;
    const std::string product = RegistryForm(kProductSettingsKey);
    const std::string asked = RegistryForm(key);
    return asked == product || asked.rfind(product + "\\", 0) == 0;
}

LONG SetProductValue(const std::string& key, const std::string& name, const std::string& data, std::string* message)
{
    if (!IsProductSettingsKey(key)) {
        if (message)
            *message = "The key \"" + key + "\" is not one of the product's settings (" + kProductSettingsKey +
                       "); nothing was written.";
        return ERROR_ACCESS_DENIED;
    }
    RegKey settings;
    settings.OpenFourRoots(HKEY_LOCAL_MACHINE, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_CURRENT_USER, key.c_str());
    const LONG status = settings.WriteString(name.c_str(), data.c_str());
    settings.Close();
    return status;
}

} // namespace tessaline
