#include "printlayout/composer/ComposerSettings.h"

namespace {

struct Key {
    HKEY handle = nullptr;
    ~Key()
    {
        if (handle)
            RegCloseKey(handle);
    }
};

} // namespace

bool ReadRegistryBytes(HKEY root, const char* key, const char* name, std::vector<unsigned char>* bytes)
{
    Key k;
    if (RegOpenKeyEx(root, key, KEY_READ, &k.handle) != ERROR_SUCCESS)
        return false;
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueEx(k.handle, name, &type, nullptr, &size) != ERROR_SUCCESS)
        return false;
    bytes->assign(size, 0);
    if (size == 0)
        return true;
    return RegQueryValueEx(k.handle, name, &type, bytes->data(), &size) == ERROR_SUCCESS;
}

bool ReadRegistryString(HKEY root, const char* key, const char* name, std::size_t maxBytes, std::string* value)
{
    std::vector<unsigned char> bytes;
    if (!ReadRegistryBytes(root, key, name, &bytes) || bytes.size() > maxBytes)
        return false;
    std::string text(bytes.begin(), bytes.end());
    if (const auto zero = text.find('\0'); zero != std::string::npos)
        text.resize(zero);
    *value = text;
    return true;
}

bool WriteRegistryBytes(HKEY root, const char* key, const char* name, DWORD type, const void* data, std::size_t size)
{
    Key k;
    if (RegCreateKeyEx(root, key, KEY_WRITE, &k.handle) != ERROR_SUCCESS)
        return false;
    return RegSetValueEx(k.handle, name, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size)) ==
           ERROR_SUCCESS;
}

bool WriteRegistryString(HKEY root, const char* key, const char* name, const std::string& text)
{
    return WriteRegistryBytes(root, key, name, REG_SZ, text.c_str(), text.size() + 1);
}
