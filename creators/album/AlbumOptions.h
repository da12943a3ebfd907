#pragma once
// The album wizard's settings object: the show settings of the album being made, the Flash
// record, the recent project files and the save-project default. Only the last three live in
// the registry (under the program's key); the show settings start from their defaults in
// every run and travel in the project file.
//
// Threads: the user-interface thread that runs the wizard; no lock.

#include "core/Table.h"
#include "platform/base/Types.h"
#include "platform/settings/Registry.h"
#include "platform/ui/SystemLook.h"

#include <cstddef>
#include <cstdint>
#include <string>

class RegKey;

// The Flash movie's settings; the 36 bytes are also the stored registry value, so the layout
// is fixed.
struct CorvantineFlashSettings {
    std::int32_t transitionTime = 2; // seconds
    std::int32_t displayTime = 2;    // seconds
    std::int32_t frameRate = 30;     // frames per second, 12-60
    BYTE stretch = 0;
    BYTE loop = 1;
    BYTE showButtons = 0;
    BYTE generateHtml = 1;
    BYTE manualAdvance = 0;
    BYTE saveProject = 1; // byte 17: save a project file with the movie
    BYTE padding[2] = {0, 0};
    std::int32_t width = 400;
    std::int32_t height = 400;
    std::int32_t order = 0; // 0 forward, 1 reverse, 2 random
    BYTE blue = 0;
    BYTE green = 0;
    BYTE red = 0;
    BYTE reserved = 0;

    // Bytes 32-35 read as one little-endian number: 0x00RRGGBB.
    std::uint32_t GetColor() const { return (std::uint32_t(red) << 16) | (std::uint32_t(green) << 8) | blue; }
    void SetColor(std::uint32_t rgb);

    // Takes byte 17 of the stored record, and nothing else: every other field keeps the value
    // it was constructed with. A stored value too short to hold byte 17 is ignored.
    void LoadRememberedFlag(RegKey& key);
};
static_assert(sizeof(CorvantineFlashSettings) == 36, "the stored Flash record");
static_assert(offsetof(CorvantineFlashSettings, saveProject) == 17);
static_assert(offsetof(CorvantineFlashSettings, width) == 20);
static_assert(offsetof(CorvantineFlashSettings, blue) == 32);

// A header, footer or caption band of the slide show. The caption has no shown flag of its own
// (show stays unused) and its text is the default caption template.
struct CorvantineTextBand {
    std::int32_t show = 0;
    std::int32_t align = 1; // 0 left, 1 centre, 2 right
    std::string text;       // a template that may hold metadata tags
    std::int32_t useBackground = 1;
    COLORREF backgroundColor = 0;
    COLORREF fontColor = 0xFFFFFF;
    LOGFONT font{};
};

// The show settings of a slide-show program or screen saver, in their defaults.
struct CorvantineShowSettings {
    COLORREF backgroundColor = 0;
    std::int32_t delay = 3; // seconds
    std::int32_t autoAdvance = 1;
    std::int32_t exif = 0;
    std::int32_t stretchImages = 0;
    std::int32_t stretchVideo = 0;
    std::int32_t cacheSize = 5; // transition quality, 0 fastest to 25 best
    std::int32_t autoHide = 0;
    std::int32_t direction = 0; // 0 forward, 1 reverse, 2 random
    std::int32_t repeat = 1;
    std::string audioFile;
    std::int32_t audioMode = 0; // 0 loop, 1 once, 2 fit the show to the audio, 3 loop the pictures
    std::int32_t outputSize = 5; // 0 640x480 ... 4 1600x1200, 5 the picture's own size
    CorvantineTextBand header;
    CorvantineTextBand footer;
    CorvantineTextBand caption;
};

class CCorvantineOptions {
public:
    static constexpr std::int32_t kMaxRecentFiles = 10;

    // Under HKEY_CURRENT_USER and the program's key; loads at once.
    CCorvantineOptions();
    // Saves, whatever became of the wizard.
    ~CCorvantineOptions();
    CCorvantineOptions(const CCorvantineOptions&) = delete;
    CCorvantineOptions& operator=(const CCorvantineOptions&) = delete;

    void Load();
    void Save();

    // Every show setting to its default; the fonts become the interface font. The recent list,
    // the save-project default and the Flash record stay.
    void ResetShowSettings();

    // Puts the path first; an entry equal to it without regard to ASCII case goes, and the
    // list keeps at most kMaxRecentFiles entries.
    void AddRecentFile(const char* path);
    const StringTable& GetRecentFiles() const { return recentFiles_; }
    CorvantineFlashSettings& GetFlashSettings() { return flash_; }
    CorvantineShowSettings& GetShowSettings() { return show_; }
    const CorvantineShowSettings& GetShowSettings() const { return show_; }
    std::int32_t GetSaveProject() const { return saveProject_; }
    void SetSaveProject(std::int32_t save) { saveProject_ = save ? 1 : 0; }

private:
    CorvantineShowSettings show_;
    std::int32_t saveProject_ = 1;
    StringTable recentFiles_;
    CorvantineFlashSettings flash_;
    HKEY root_;
    std::string keyPath_;
};
