#pragma once
// CMSColorManager, the colour management of one editor window: the input, monitor, printer
// and proofing profiles with their intents and switches (stored under "ColorMgmt" of the
// program's settings), the colour space built for the current picture, the extraction of a
// picture's embedded profile into the window's cache folder, and the colour state the
// window's views paint with.
//
// Cache files are made only inside the cache folder (a real folder, never through a link),
// under the picture's plain name, afresh and exclusively; only the cache's own ".icm" files
// are counted and cleared when the window closes, since the same folder holds the page copies
// of every window.
//
// Threads: the window's user-interface thread.

#include "editing/EditMgr.h"
#include "platform/base/Types.h"
#include "platform/icm/DeviceIcm.h"

#include <functional>
#include <string>
#include <vector>

class QWidget;

// What the settings dialog shows and changes.
struct ColorMgmtSettings {
    std::string inputProfile;
    std::string monitorProfile;
    std::string printerProfile;
    std::string proofProfile;
    int basicIntent = 0;
    int proofIntent = 1;
    int enabled = 0;
    int proofing = 0;
    int useEmbedded = 0;
    int saveAsDefault = 1;

    // Whether a dialog's choice differs from these in anything but the save-as-default box.
    bool DiffersFrom(const ColorMgmtSettings& other) const;
};

// Clearing the cache starts when the folder holds this many cache files.
inline constexpr int kProfileCacheLimit = 10;

class CMSColorManager {
public:
    // Runs the settings dialog on a copy of the settings; false when the user cancelled.
    using SettingsDialogRunner =
        std::function<bool(QWidget* parent, ColorMgmtSettings& settings, const std::string& imagePath,
                           const std::string& helpFile)>;

    CMSColorManager();
    virtual ~CMSColorManager();
    CMSColorManager(const CMSColorManager&) = delete;
    CMSColorManager& operator=(const CMSColorManager&) = delete;

    void Init(const std::string& settingsPath, const std::string& cacheFolder, const std::string& helpFile);
    void LoadSettings();
    void SaveSettings() const;
    int IsEnabled() const { return settings_.enabled; }

    // 1 when the user pressed OK and changed anything; the save-as-default choice is taken
    // either way and, when on, the settings are stored.
    int ShowSettingsDialog(const std::string& imagePath, QWidget* parent = nullptr);
    // Takes a dialog's result as ShowSettingsDialog does after OK.
    int TakeDialogResult(const ColorMgmtSettings& chosen);
    void SetSettingsDialogRunner(SettingsDialogRunner runner) { runDialog_ = std::move(runner); }

    // Builds the colour space for the picture ("" for none) and answers it (may be null).
    icm::HCOLORSPACE CreateColorSpace(const std::string& imagePath);
    icm::HCOLORSPACE GetColorSpace() const { return colorSpace_; }
    const icm::LOGCOLORSPACE& GetColorSpaceRecord() const { return record_; }

    // The cache file now holding the picture's embedded profile; "" when it carries none.
    std::string ExtractEmbeddedProfile(const std::string& imagePath);
    // The cache file for a picture: its plain name, "[" its last-write day and time "]",
    // ".icm", at most a file name's length.
    std::string MakeCacheFileName(const std::string& imagePath) const;
    // Deletes the cache file of that plain name; FALSE when there was none to delete.
    BOOL DeleteCachedProfile(const std::string& path);

    // How the window's views show the picture now.
    EditColorState DisplayColorState() const;
    // The transform of DisplayColorState for pixels of the layout; empty when colour
    // management is off or the profiles make none.
    icm::Transform CreateDisplayTransform(icm::PixelLayout layout) const;

    const ColorMgmtSettings& Settings() const { return settings_; }
    ColorMgmtSettings& Settings() { return settings_; }
    const std::string& KeyPath() const { return keyPath_; }
    const std::string& CacheFolder() const { return cacheFolder_; }
    const std::string& HelpFile() const { return helpFile_; }

private:
    void ClearCache() const;

    std::string keyPath_;
    std::string cacheFolder_;
    std::string helpFile_;
    ColorMgmtSettings settings_;
    icm::LOGCOLORSPACE record_{};
    icm::HCOLORSPACE colorSpace_ = nullptr;
    SettingsDialogRunner runDialog_;
};

// The folders that hold the system's and the user's colour profiles, the user's first.
std::vector<std::string> ColorProfileFolders();
