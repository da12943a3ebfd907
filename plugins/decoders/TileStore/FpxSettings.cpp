#include "plugins/decoders/TileStore/FpxSettings.h"

#include "platform/settings/Registry.h"

#include <cstring>
#include <mutex>

namespace fpx {

namespace {

// The init record's names need not end within their fields.
std::string Bounded(const char* field, std::size_t size)
{
    return std::string(field, strnlen(field, size));
}

std::mutex g_lock;
std::string g_key;

} // namespace

std::string SettingsKey(const PlugInInitRecord& init)
{
    return "Software\\" + Bounded(init.companyName, sizeof(init.companyName)) + "\\" +
           Bounded(init.productName, sizeof(init.productName)) + "\\PlugIns\\FPX";
}

bool ReadMaxResolution(const std::string& key, int* index)
{
    HKEY handle = nullptr;
    bool read = false;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, key.c_str(), KEY_QUERY_VALUE, &handle) == ERROR_SUCCESS) {
        std::int32_t value = 0;
        DWORD type = 0;
        DWORD size = sizeof(value);
        read = RegQueryValueEx(handle, "MaxResolution", &type, reinterpret_cast<BYTE*>(&value), &size) ==
                   ERROR_SUCCESS &&
               size == sizeof(value);
        if (read)
            *index = value;
        RegCloseKey(handle);
    }
    // The module keeps no connection between its seldom reads: the host may unload it.
    RegCloseStores();
    return read;
}

bool WriteMaxResolution(const std::string& key, int index)
{
    HKEY handle = nullptr;
    bool written = false;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, key.c_str(), KEY_SET_VALUE, &handle) == ERROR_SUCCESS) {
        const std::int32_t value = index;
        written = RegSetValueEx(handle, "MaxResolution", REG_BINARY, reinterpret_cast<const BYTE*>(&value),
                                sizeof(value)) == ERROR_SUCCESS;
        RegCloseKey(handle);
    }
    RegCloseStores();
    return written;
}

std::string ModuleSettingsKey()
{
    std::lock_guard<std::mutex> hold(g_lock);
    return g_key;
}

void SetModuleSettingsKey(const std::string& key)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_key = key;
}

} // namespace fpx
