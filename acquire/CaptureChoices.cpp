#include "acquire/CaptureChoices.h"

#include "core/RegKey.h"
#include "platform/settings/Registry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

const char* const kCustomSizeEntry = "自訂...";

namespace {

template <typename T>
void ReadFixed(RegKey& key, const char* name, T* value)
{
    T read{};
    DWORD size = sizeof read;
    // A value of another size keeps what the field held.
    if (key.ReadBinary(name, &read, &size) == ERROR_SUCCESS && size == sizeof read)
        *value = read;
}

template <typename T>
void WriteFixed(RegKey& key, const char* name, T value)
{
    key.WriteBinary(name, &value, sizeof value);
}

} // namespace

bool LoadCaptureChoices(CaptureChoices* c)
{
    RegKey key;
    if (key.OpenReadKey(HKEY_CURRENT_USER, kCaptureSettingsKey) != ERROR_SUCCESS)
        return false;
    ReadFixed(key, "Source", &c->source);
    ReadFixed(key, "Destination", &c->destination);
    ReadFixed(key, "InitCapture", &c->trigger);
    ReadFixed(key, "IncMouseCursor", &c->includeCursor);
    ReadFixed(key, "TimerDelay", &c->timerDelay);
    ReadFixed(key, "FixedCaptureWidth", &c->fixedWidth);
    ReadFixed(key, "FixedCaptureHeight", &c->fixedHeight);
    ReadFixed(key, "HotkeyModifiers", &c->hotKeyModifiers);
    ReadFixed(key, "VirtualKeyCode", &c->virtualKey);
    ReadFixed(key, "HotkeyEnWin", &c->hotKeyEnabled);
    ReadFixed(key, "IncMouseCursorEnWin", &c->includeCursorEnabled);
    ReadFixed(key, "BTNDelEnWin", &c->deleteSizeEnabled);
    ReadFixed(key, "CBRegionSizeEnWin", &c->sizeListEnabled);
    ReadFixed(key, "EDITTimerEnWin", &c->delayEditEnabled);
    ReadFixed(key, "UDEnWin", &c->delaySpinEnabled);
    ReadFixed(key, "OpenInEditor", &c->openInEditor);
    DWORD size = 0;
    if (BYTE* block = key.ReadValueAlloc("CBRegionSize", &size)) {
        c->sizes = UnpackSizeList(std::vector<char>(block, block + size));
        delete[] block;
    }
    return true;
}

bool SaveCaptureChoices(const CaptureChoices& c)
{
    RegKey key;
    if (key.CreateWriteKey(HKEY_CURRENT_USER, kCaptureSettingsKey) != ERROR_SUCCESS)
        return false;
    WriteFixed(key, "Source", c.source);
    WriteFixed(key, "Destination", c.destination);
    WriteFixed(key, "InitCapture", c.trigger);
    WriteFixed(key, "IncMouseCursor", c.includeCursor);
    WriteFixed(key, "TimerDelay", c.timerDelay);
    WriteFixed(key, "FixedCaptureWidth", c.fixedWidth);
    WriteFixed(key, "FixedCaptureHeight", c.fixedHeight);
    WriteFixed(key, "HotkeyModifiers", c.hotKeyModifiers);
    WriteFixed(key, "VirtualKeyCode", c.virtualKey);
    WriteFixed(key, "HotkeyEnWin", c.hotKeyEnabled);
    WriteFixed(key, "IncMouseCursorEnWin", c.includeCursorEnabled);
    WriteFixed(key, "BTNDelEnWin", c.deleteSizeEnabled);
    WriteFixed(key, "CBRegionSizeEnWin", c.sizeListEnabled);
    WriteFixed(key, "EDITTimerEnWin", c.delayEditEnabled);
    WriteFixed(key, "UDEnWin", c.delaySpinEnabled);
    WriteFixed(key, "OpenInEditor", c.openInEditor);
    const std::vector<char> block = PackSizeList(c.sizes);
    key.WriteBinary("CBRegionSize", block.data(), static_cast<DWORD>(block.size()));
    return true;
}

std::string LoadLastCaptureFolder()
{
    RegKey key;
    if (key.OpenReadKey(HKEY_CURRENT_USER, kCaptureSettingsKey) != ERROR_SUCCESS)
        return {};
    char* text = key.ReadString("SCLastFolder");
    std::string folder = text ? text : "";
    delete[] text;
    return folder;
}

void SaveLastCaptureFolder(const std::string& folder)
{
    RegKey key;
    if (key.CreateWriteKey(HKEY_CURRENT_USER, kCaptureSettingsKey) == ERROR_SUCCESS)
        key.WriteString("SCLastFolder", folder.c_str());
}

DWORD LoadPreviousCaptureFormat(DWORD fallback)
{
    RegKey key;
    DWORD format = fallback;
    if (key.OpenReadKey(HKEY_CURRENT_USER, kCaptureSettingsKey) == ERROR_SUCCESS)
        ReadFixed(key, "SCPrevFormat", &format);
    return format;
}

void SavePreviousCaptureFormat(DWORD format)
{
    RegKey key;
    if (key.CreateWriteKey(HKEY_CURRENT_USER, kCaptureSettingsKey) == ERROR_SUCCESS)
        WriteFixed(key, "SCPrevFormat", format);
}

std::vector<std::string> DefaultCaptureSizes(int screenWidth, int screenHeight)
{
    std::vector<std::string> sizes{"320 x 200", "640 x 480", "800 x 600", "1024 x 768"};
    if (screenWidth >= 1280 && screenHeight >= 1024)
        sizes.push_back("1280 x 1024");
    if (screenWidth >= 1600 && screenHeight >= 1200)
        sizes.push_back("1600 x 1200");
    sizes.push_back(kCustomSizeEntry);
    return sizes;
}

std::string FormatCaptureSize(int width, int height)
{
    const char* pad = width >= 1000 ? "" : width >= 100 ? "  " : width >= 10 ? "    " : "      ";
    return std::string(pad) + std::to_string(width) + " x " + std::to_string(height);
}

void ParseCaptureSize(const std::string& entry, int* width, int* height)
{
    *width = *height = 0;
    int w = 0, h = 0;
    if (std::sscanf(entry.c_str(), "%d x %d", &w, &h) == 2) {
        *width = w;
        *height = h;
    }
}

std::vector<char> PackSizeList(const std::vector<std::string>& sizes)
{
    std::vector<char> block;
    for (const std::string& entry : sizes) {
        block.insert(block.end(), entry.begin(), entry.end());
        block.push_back('\0');
    }
    block.push_back('\0');
    return block;
}

std::vector<std::string> UnpackSizeList(const std::vector<char>& block)
{
    std::vector<std::string> sizes;
    std::size_t start = 0;
    // Entries end at their NUL; a block cut short keeps the entries that are whole.
    for (std::size_t i = 0; i < block.size(); ++i) {
        if (block[i] != '\0')
            continue;
        if (i == start)
            break;
        sizes.emplace_back(block.data() + start, i - start);
        start = i + 1;
    }
    return sizes;
}
