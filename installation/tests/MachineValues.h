#pragma once
// The machine values the installation's tests read: the print-layout product's key, the key
// under which each program's path is registered, and a text value of the machine hive.

#include "platform/settings/Registry.h"

#include <string>

namespace installtest {

inline constexpr char kTessalineKey[] = "SOFTWARE\\Qor Systems\\Tessaline\\31";
inline constexpr char kAppPaths[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

// The text value of the machine hive's key, "" when there is none.
inline std::string MachineText(const std::string& key, const char* name)
{
    HKEY handle = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, key.c_str(), KEY_READ, &handle) != ERROR_SUCCESS)
        return {};
    DWORD type = 0, size = 0;
    std::string text;
    if (RegQueryValueEx(handle, name, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
        text.assign(size, '\0');
        RegQueryValueEx(handle, name, &type, reinterpret_cast<BYTE*>(text.data()), &size);
        text = text.c_str();
    }
    RegCloseKey(handle);
    return text;
}

} // namespace installtest
