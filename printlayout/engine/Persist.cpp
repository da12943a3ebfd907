#include "printlayout/engine/Persist.h"

#include "platform/settings/Registry.h"

#include <cstring>
#include <vector>

namespace {

HKEY Root(CPersist::Hive hive)
{
    return hive == CPersist::MACHINE ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

// An open key closed on every exit.
class Key {
public:
    Key(HKEY root, const std::string& path, bool write)
    {
        const LONG result = write ? RegCreateKeyEx(root, path.c_str(), KEY_WRITE, &key_)
                                  : RegOpenKeyEx(root, path.c_str(), KEY_READ, &key_);
        if (result != ERROR_SUCCESS)
            key_ = nullptr;
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    ~Key()
    {
        if (key_)
            RegCloseKey(key_);
    }
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

} // namespace

int CPersist::GetInt(const char* name, int fallback) const
{
    Key key(Root(hive_), keyPath_, false);
    DWORD type = 0, value = 0, size = sizeof value;
    if (!key.get() ||
        RegQueryValueEx(key.get(), name, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return fallback;
    return static_cast<int>(value);
}

int CPersist::SetInt(const char* name, int value) const
{
    Key key(Root(hive_), keyPath_, true);
    const DWORD data = static_cast<DWORD>(value);
    return key.get() && RegSetValueEx(key.get(), name, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data) ==
                            ERROR_SUCCESS
               ? 1
               : 0;
}

std::string CPersist::GetString(const char* name, const std::string& fallback, int maxBytes) const
{
    Key key(Root(hive_), keyPath_, false);
    DWORD type = 0, size = 0;
    if (!key.get() || maxBytes <= 0 || RegQueryValueEx(key.get(), name, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ) || size > static_cast<DWORD>(maxBytes))
        return fallback;
    std::vector<char> data(size + 1, '\0');
    if (RegQueryValueEx(key.get(), name, &type, reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
        return fallback;
    return std::string(data.data(), ::strnlen(data.data(), size));
}

int CPersist::SetString(const char* name, const std::string& value) const
{
    Key key(Root(hive_), keyPath_, true);
    return key.get() && RegSetValueEx(key.get(), name, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                      static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS
               ? 1
               : 0;
}
