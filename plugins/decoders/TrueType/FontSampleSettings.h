#pragma once
// The sample a font is shown with: its text, size, letter spacing and two colours. One set per
// process, read from the settings store when the plug-in starts and changed by its dialog;
// every font picture takes a copy when it is opened, so a picture keeps its look when the
// settings change. The dialog's module shares this record (and nothing else) with the plug-in.
//
// Threads: any; the set is guarded by a lock.

#include <cstdint>
#include <string>

struct PlugInInitRecord;

struct FontSampleSettings {
    std::uint32_t textColour = 0;        // an index into kFontSampleColours
    std::uint32_t backgroundColour = 10; // an index into kFontSampleColours
    std::uint32_t size = 95;             // the text is size + 4 points high
    std::uint32_t spacing = 0;           // extra space between characters, in pixels
    char text[256] = "字型";              // UTF-8, NUL-terminated
};

constexpr int kFontSampleColourCount = 20;
// The colours the lists offer, as COLORREFs (0x00BBGGRR).
inline constexpr std::uint32_t kFontSampleColours[kFontSampleColourCount] = {
    0x000000, 0x00006C, 0x006C00, 0x006C6C, 0x6C0000, 0x6C006C, 0x6C6C00, 0xC0C0C0, 0xC0DCC0, 0xF0CAA6,
    0xFFFFFF, 0xFFFF00, 0xFF00FF, 0xFF0000, 0x00FFFF, 0x00FF00, 0x0000FF, 0x6C6C6C, 0xA4A0A0, 0xF0FBFF,
};
constexpr std::uint32_t kFontSampleSizes = 96;   // 4 to 99 points
constexpr std::uint32_t kFontSampleSpacings = 100; // 0 to 99
constexpr int kFontSampleMaxCharacters = 100;

// The key of the settings: "Software\<company>\<product>\PlugIns\ID_TrueType".
std::string FontSampleKey(const PlugInInitRecord& init);
// Reads the settings from the store; a value that is missing, of another size or out of range
// keeps its default.
void LoadFontSampleSettings(const PlugInInitRecord& init);
FontSampleSettings CurrentFontSampleSettings();
// Makes the settings the current ones (not stored).
void SetFontSampleSettings(const FontSampleSettings& settings);
// Makes them current and writes all five values; false when the key cannot be written.
bool SaveFontSampleSettings(const FontSampleSettings& settings);

// The dialog's module, beside the plug-in's, and its one export: edits the settings in the
// about and settings dialog. The hooks make the lists' choices current at once when OK is
// pressed and store everything once the text is right. 1 when the user confirmed, 0 when he
// cancelled, -2 on a thread other than the application's user-interface thread or in a
// process without a widget application.
constexpr const char* kFontSampleDialogModule = "ID_TrueTypeDialog.so";
constexpr const char* kEditFontSampleExport = "TrueTypeEditFontSample";
struct FontSampleDialogHooks {
    void (*apply)(const FontSampleSettings* settings);
    bool (*save)(const FontSampleSettings* settings);
    const char* version; // the module's version, "%d.%d.%d.%.4d"
};
using TrueTypeEditFontSampleFn = int32_t (*)(FontSampleSettings* settings, const FontSampleDialogHooks* hooks);
