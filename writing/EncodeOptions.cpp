#include "writing/EncodeOptions.h"

#include "plugins/host/DecoderPlugIn.h"
#include "plugins/host/PlugInManager.h"

#include <cstdio>
#include <cstring>

namespace {

// A block shorter than its head is none.
constexpr DWORD kHeadSize = sizeof(IepParamsHead);

DWORD SizeField(const EncodeOptionsBlock& block)
{
    DWORD size = 0;
    if (block.size() >= sizeof(size))
        std::memcpy(&size, block.data(), sizeof(size));
    return size;
}

EncodeOptionsBlock ReadStoredBlock(const char* subKey, const char* name, HKEY root)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, subKey, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    EncodeOptionsBlock block;
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueEx(key, name, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_BINARY && size >= kHeadSize) {
        block.resize(size);
        DWORD read = size;
        if (RegQueryValueEx(key, name, &type, block.data(), &read) != ERROR_SUCCESS || read != size ||
            SizeField(block) != size)
            block.clear();
    }
    RegCloseKey(key);
    return block;
}

} // namespace

std::string EncodeOptionsValueName(const char* prefix, DWORD formatCode)
{
    char code[16];
    std::snprintf(code, sizeof(code), "-%08x", static_cast<unsigned>(formatCode));
    return std::string(prefix ? prefix : "") + code;
}

EncodeOptionsBlock GetDefaultEncodeOptions(PlugInManager& manager, DWORD formatCode)
{
    IE_PlugIn* encoder = manager.FindEncoderByFormat(formatCode, nullptr);
    if (!encoder)
        return {};
    std::uint32_t size = 0;
    if (encoder->GetDefaultEncodeParams(formatCode, &size, nullptr) != 0 || size == 0)
        return {};
    EncodeOptionsBlock block(size);
    if (encoder->GetDefaultEncodeParams(formatCode, &size, block.data()) != 0)
        return {};
    return block;
}

EncodeOptionsBlock LoadStoredEncodeOptions(PlugInManager& manager, const char* subKey, const char* prefix,
                                           DWORD formatCode, HKEY root)
{
    if (!subKey || !prefix)
        return {};
    EncodeOptionsBlock stored = ReadStoredBlock(subKey, EncodeOptionsValueName(prefix, formatCode).c_str(), root);
    IE_PlugIn* encoder = stored.empty() ? nullptr : manager.FindEncoderByFormat(formatCode, nullptr);
    if (!encoder)
        return stored;
    std::uint32_t size = 0;
    encoder->GetDefaultEncodeParams(formatCode, &size, nullptr);
    return size == 0 || size == stored.size() ? stored : EncodeOptionsBlock();
}

EncodeOptionsBlock LoadEncodeOptions(PlugInManager& manager, const char* subKey, const char* prefix,
                                     DWORD formatCode, HKEY root)
{
    EncodeOptionsBlock stored = LoadStoredEncodeOptions(manager, subKey, prefix, formatCode, root);
    return stored.empty() ? GetDefaultEncodeOptions(manager, formatCode) : stored;
}

bool SaveEncodeOptions(const char* subKey, const char* prefix, DWORD formatCode, const EncodeOptionsBlock& block,
                       HKEY root)
{
    const DWORD size = SizeField(block);
    if (!subKey || !prefix || block.empty() || size < kHeadSize || size > block.size())
        return false;
    HKEY key = nullptr;
    if (RegCreateKeyEx(root, subKey, KEY_WRITE, &key) != ERROR_SUCCESS)
        return false;
    const std::string name = EncodeOptionsValueName(prefix, formatCode);
    const bool stored = RegSetValueEx(key, name.c_str(), REG_BINARY, block.data(), size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return stored;
}
