#include "plugins/decoders/TrueType/FontSampleSettings.h"

#include "platform/settings/Registry.h"
#include "plugins/interface/LumvexPlugIn.h"

#include <cstring>
#include <mutex>

namespace {

std::mutex g_lock;
FontSampleSettings g_settings;
std::string g_key;

// A NUL-terminated name of a fixed field, bounded by the field.
template <std::size_t N> std::string FieldText(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

void ReadNumber(HKEY key, const char* name, std::uint32_t limit, std::uint32_t* value)
{
    BYTE bytes[4];
    DWORD type = 0;
    DWORD size = sizeof(bytes);
    if (RegQueryValueEx(key, name, &type, bytes, &size) != ERROR_SUCCESS || size != sizeof(bytes))
        return;
    const std::uint32_t read = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    if (read < limit)
        *value = read;
}

void ReadText(HKEY key, char (&text)[256])
{
    char bytes[256] = {};
    DWORD type = 0;
    DWORD size = sizeof(bytes);
    if (RegQueryValueEx(key, "Text", &type, reinterpret_cast<BYTE*>(bytes), &size) != ERROR_SUCCESS || size == 0)
        return;
    // The stored text ends at its first NUL, and always within the value.
    bytes[sizeof(bytes) - 1] = '\0';
    std::memcpy(text, bytes, sizeof(bytes));
}

bool WriteNumber(HKEY key, const char* name, std::uint32_t value)
{
    const BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                           static_cast<BYTE>(value >> 24)};
    return RegSetValueEx(key, name, REG_BINARY, bytes, sizeof(bytes)) == ERROR_SUCCESS;
}

} // namespace

std::string FontSampleKey(const PlugInInitRecord& init)
{
    return "Software\\" + FieldText(init.companyName) + "\\" + FieldText(init.productName) + "\\PlugIns\\ID_TrueType";
}

void LoadFontSampleSettings(const PlugInInitRecord& init)
{
    FontSampleSettings settings;
    const std::string name = FontSampleKey(init);
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, name.c_str(), KEY_READ, &key) == ERROR_SUCCESS) {
        ReadNumber(key, "TextColor", kFontSampleColourCount, &settings.textColour);
        ReadNumber(key, "BackgroundColor", kFontSampleColourCount, &settings.backgroundColour);
        ReadNumber(key, "Size", kFontSampleSizes, &settings.size);
        ReadNumber(key, "Spacing", kFontSampleSpacings, &settings.spacing);
        ReadText(key, settings.text);
        RegCloseKey(key);
    }
    std::lock_guard<std::mutex> lock(g_lock);
    g_key = name;
    g_settings = settings;
}

FontSampleSettings CurrentFontSampleSettings()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return g_settings;
}

void SetFontSampleSettings(const FontSampleSettings& settings)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_settings = settings;
    g_settings.text[sizeof(g_settings.text) - 1] = '\0';
}

bool SaveFontSampleSettings(const FontSampleSettings& settings)
{
    SetFontSampleSettings(settings);
    const FontSampleSettings stored = CurrentFontSampleSettings();
    std::string name;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        name = g_key;
    }
    HKEY key = nullptr;
    if (name.empty() || RegCreateKeyEx(HKEY_CURRENT_USER, name.c_str(), KEY_WRITE, &key) != ERROR_SUCCESS)
        return false;
    char text[256] = {};
    std::memcpy(text, stored.text, sizeof(text));
    const bool written = WriteNumber(key, "TextColor", stored.textColour) &&
                         WriteNumber(key, "BackgroundColor", stored.backgroundColour) &&
                         WriteNumber(key, "Size", stored.size) && WriteNumber(key, "Spacing", stored.spacing) &&
                         RegSetValueEx(key, "Text", REG_BINARY, reinterpret_cast<const BYTE*>(text), sizeof(text)) ==
                             ERROR_SUCCESS;
    RegCloseKey(key);
    return written;
}
