#pragma once
// The composer's registry values: the product key (user and machine hives) and the
// designer's key below it. Any thread.

#include "platform/settings/Registry.h"

#include <cstddef>
#include <string>
#include <vector>

inline constexpr const char* kProductKey = "SOFTWARE\\Qor Systems\\Tessaline\\31";
inline constexpr const char* kDesignerKey = "Software\\Qor Systems\\Tessaline\\31\\Template Designer";

// A REG_SZ of at most maxBytes (terminator included) under the key; false when missing.
bool ReadRegistryString(HKEY root, const char* key, const char* name, std::size_t maxBytes, std::string* value);
// Writes text with its terminating zero (REG_SZ); false on failure.
bool WriteRegistryString(HKEY root, const char* key, const char* name, const std::string& text);
// The raw bytes of a value; false when missing.
bool ReadRegistryBytes(HKEY root, const char* key, const char* name, std::vector<unsigned char>* bytes);
bool WriteRegistryBytes(HKEY root, const char* key, const char* name, DWORD type, const void* data, std::size_t size);

inline bool ReadDesignerString(const char* name, std::size_t maxBytes, std::string* value)
{
    return ReadRegistryString(HKEY_CURRENT_USER, kDesignerKey, name, maxBytes, value);
}
inline bool WriteDesignerString(const char* name, const std::string& text)
{
    return WriteRegistryString(HKEY_CURRENT_USER, kDesignerKey, name, text);
}
