#include "platform/twain/Twain.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

namespace twain {

namespace {

// A handle's size sits in front of its bytes, aligned for any record.
constexpr std::size_t kPrefix = alignof(std::max_align_t);

struct ModuleTable {
    std::map<std::string, DSMENTRYPROC> bound{{"TWAIN_32.DLL", &DSM_Entry}};
};

ModuleTable& Modules()
{
    static ModuleTable table;
    return table;
}

} // namespace

TW_HANDLE AllocHandle(std::size_t bytes)
{
    if (bytes > (std::size_t(1) << 31))
        return nullptr;
    auto* block = static_cast<char*>(std::calloc(1, kPrefix + bytes));
    if (!block)
        return nullptr;
    std::memcpy(block, &bytes, sizeof bytes);
    return block + kPrefix;
}

void FreeHandle(TW_HANDLE handle)
{
    if (handle)
        std::free(static_cast<char*>(handle) - kPrefix);
}

std::size_t HandleSize(TW_HANDLE handle)
{
    std::size_t bytes = 0;
    if (handle)
        std::memcpy(&bytes, static_cast<const char*>(handle) - kPrefix, sizeof bytes);
    return bytes;
}

// A module is the table entry of its name; it stays valid while the binding does.
ModuleHandle LoadSourceManager(const std::string& moduleName)
{
    auto found = Modules().bound.find(moduleName);
    return found == Modules().bound.end() || !found->second ? nullptr : &found->second;
}

DSMENTRYPROC FindEntry(ModuleHandle module, const std::string& entryName)
{
    if (!module || entryName != "DSM_Entry")
        return nullptr;
    return *static_cast<const DSMENTRYPROC*>(module);
}

void FreeSourceManager(ModuleHandle) {}

void SetSourceManagerModule(const std::string& moduleName, DSMENTRYPROC entry)
{
    Modules().bound[moduleName] = entry;
}

void CopyIdentityText(char (&field)[kStringBytes], const std::string& text)
{
    std::memset(field, 0, kStringBytes);
    std::size_t length = std::min(text.size(), kStringBytes - 1);
    // Never inside a UTF-8 character.
    while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(field, text.data(), length);
}

std::string IdentityText(const char (&field)[kStringBytes])
{
    return std::string(field, strnlen(field, kStringBytes));
}

} // namespace twain
