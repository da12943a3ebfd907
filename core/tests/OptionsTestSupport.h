#pragma once
// Shared by the options tests: an emptied settings key for each test, direct writes into
// the store, and a text dump of a key ("name type hexbytes", one value a line, ordered by
// name) to compare with fixtures.

#include "core/Options.h"
#include "core/RegKey.h"
#include "platform/settings/Registry.h"
#include "platform/shell/Autostart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace optionstest {

inline void ClearStore()
{
    DeleteRegistryKeyTree(HKEY_CURRENT_USER, kOptionsKeyPath);
    DeleteRegistryKeyTree(HKEY_LOCAL_MACHINE, kOptionsKeyPath);
    shell::RemoveAutostartEntry(CGlobalOptions::kAutostartName);
}

// Every test starts and ends with no options stored.
class OptionsStore : public ::testing::Test {
protected:
    void SetUp() override { ClearStore(); }
    void TearDown() override { ClearStore(); }
};

inline void Put(const char* name, DWORD value, const char* path = kOptionsKeyPath, HKEY root = HKEY_CURRENT_USER)
{
    RegKey key;
    key.Open(root, path);
    ASSERT_EQ(key.WriteDword(name, value), ERROR_SUCCESS) << name;
}

inline void PutText(const char* name, const char* text, HKEY root = HKEY_CURRENT_USER,
                    const char* path = kOptionsKeyPath)
{
    RegKey key;
    key.Open(root, path);
    ASSERT_EQ(key.WriteString(name, text), ERROR_SUCCESS) << name;
}

inline void PutBytes(const char* name, const std::vector<BYTE>& bytes, DWORD type = REG_BINARY)
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
    ASSERT_EQ(key.WriteValue(name, bytes.data(), static_cast<DWORD>(bytes.size()), type), ERROR_SUCCESS) << name;
}

struct Stored {
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
};

// Every value of the key by lower-cased name; empty when the key is missing.
inline std::map<std::string, Stored> ReadKey(const char* path = kOptionsKeyPath)
{
    std::map<std::string, Stored> values;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, path, KEY_READ, &key) != ERROR_SUCCESS)
        return values;
    for (DWORD i = 0;; ++i) {
        char name[256];
        DWORD nameSize = sizeof name, type = 0, dataSize = 0;
        if (RegEnumValue(key, i, name, &nameSize, &type, nullptr, &dataSize) != ERROR_SUCCESS)
            break;
        Stored value;
        value.type = type;
        value.bytes.resize(dataSize);
        nameSize = sizeof name;
        RegEnumValue(key, i, name, &nameSize, &type, value.bytes.data(), &dataSize);
        std::string lower(name);
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        values[lower] = value;
    }
    RegCloseKey(key);
    return values;
}

inline std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

inline std::vector<BYTE> DwordBytes(DWORD value)
{
    return {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
            static_cast<BYTE>(value >> 24)};
}

inline std::vector<BYTE> TextBytes(const std::string& text)
{
    std::vector<BYTE> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

inline const char* TypeName(DWORD type)
{
    switch (type) {
    case REG_SZ:
        return "REG_SZ";
    case REG_EXPAND_SZ:
        return "REG_EXPAND_SZ";
    case REG_BINARY:
        return "REG_BINARY";
    case REG_DWORD:
        return "REG_DWORD";
    case REG_MULTI_SZ:
        return "REG_MULTI_SZ";
    case REG_QWORD:
        return "REG_QWORD";
    default:
        return "REG_NONE";
    }
}

// "name type hexbytes" lines in the store's order (by name, without regard to case). The
// text `replace` inside values is shown as `with`, so that paths below a test's private
// folders compare equal from run to run.
inline std::string DumpKey(const char* path, const std::string& replace = "", const std::string& with = "")
{
    std::string dump;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, path, KEY_READ, &key) != ERROR_SUCCESS)
        return dump;
    for (DWORD i = 0;; ++i) {
        char name[256];
        DWORD nameSize = sizeof name, type = 0, dataSize = 0;
        if (RegEnumValue(key, i, name, &nameSize, &type, nullptr, &dataSize) != ERROR_SUCCESS)
            break;
        std::string data(dataSize, '\0');
        nameSize = sizeof name;
        RegEnumValue(key, i, name, &nameSize, &type, reinterpret_cast<BYTE*>(data.data()), &dataSize);
        for (std::size_t at; !replace.empty() && (at = data.find(replace)) != std::string::npos;)
            data.replace(at, replace.size(), with);
        dump += std::string(name) + " " + TypeName(type) + " ";
        for (unsigned char c : data) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", c);
            dump += hex;
        }
        dump += "\n";
    }
    RegCloseKey(key);
    return dump;
}

}  // namespace optionstest
