#pragma once
// The photo editor's program settings in the user's settings store, under
// "Software\Qor Systems\QOR Photo Editor\31": a window's program options and current
// drawing-tool settings, and the 25 tool-settings records and 16 custom colours that every
// window of the process shares. Only settings written under version 20 are read back.
//
// Threads: the main thread (every editor window lives there); the shared records are not
// locked.

#include "platform/base/Types.h"

#include <array>
#include <string>

inline constexpr char kPhotoEditorSettingsPath[] = "Software\\Qor Systems\\QOR Photo Editor\\31";
inline constexpr int kSettingsVersion = 20;
inline constexpr int kToolSettingsRecords = 25;
inline constexpr int kFeatherOptionsRecord = 17;

struct ProgramOptions {
    // The main tool bar starts with large buttons on a work area wider than 800 pixels.
    explicit ProgramOptions(int workAreaWidth = 1024);

    int MainToolBarStyle = 2;
    int DrawToolBarStyle = 2;
    int MainToolBarSize = 1;
    int MainToolBarText = 0;
    int DrawToolBarSize = 0;
    int DrawToolBarText = 0;
    int UndoBufferSize = 62914560;
    int UndoActive = 1;
    int CompressUndoBuffer = 0;
    int DrawTexturedBkgnd = 1;
    int NewImageZoom = 0;
    int SaveWindowState = 0;
    int WindowSizeCX = -1;
    int WindowSizeCY = -1;
    int WindowColor = 0;
    int BrowserAutoHidden = 0;
    int EditPaneAutoHidden = 0;
    double GammaValue = 1.0;
    int GammaCorrect = 0;
    int UseLumvexGamma = 0;
    int NewImageSizeCX = 800;
    int NewImageSizeCY = 600;
    int AutoScanPSFolder = 1;
    int EmbedColorProfile = 0;
    int SaveDirOption = 0;
};

struct ToolSettings {
    // The text defaults come from the application's font when there is an application.
    ToolSettings();

    int LineWidth = 5;
    int BlendMode = 0;
    int MagicWandThreshold = 20;
    int FloodFillThreshold = 20;
    int Opacity = 100;
    int AirbrushWidth = 20;
    int AirbrushFreq = 100;
    int RedeyeType = 0;
    int MagicWandType = 0;
    int BSNibWidth = 50;
    int BSStrength = 75;
    int ControlPoints = 2;
    int Filled = 1;
    int AdditiveBlending = 0;
    int ForegroundColor = 0x000000;
    int BackgroundColor = 0xFFFFFF;
    int CustomRedeyeColor = 0xFF0000;
    int EndCapStyle = 0;
    int FeatherRadius = 15;
    int RedeyeAmount = 130;
    int RoundedCorners = 0;
    int LineEndStyle = 0;
    std::string TextContent;
    std::string TextFaceName;
    int TextPointSize = 0;
    int TextBold = 0;
    int TextItalic = 0;
    int TextUnderline = 0;
    int TextJustify = 0;
};

// What every window of the process shares.
struct SharedToolSettings {
    std::array<ToolSettings, kToolSettingsRecords> table;
    std::array<COLORREF, 16> customColors{};
};
SharedToolSettings& ProcessToolSettings();

// The two warnings that the Options dialog switches and the don't-show-again box obeys live in
// the application's profile, section "WarningMessage": non-zero means warn (default 1). Older
// boxes wrote 1 for "do not show"; every stored value is read in this sense, so such a user
// sees the warning once more and can tick the box again.
inline constexpr char kWarningSection[] = "WarningMessage";
inline constexpr char kWarnReadOnly[] = "ReadOnly";
inline constexpr char kWarnLostSelection[] = "LostSelection";
// Without an application the warnings are on and nothing is written.
bool IsWarningEnabled(const char* name);
void SetWarningEnabled(const char* name, bool warn);

// Forces the fields with a range into it.
void ClampToolSettings(ToolSettings& settings);

// Reads what the store holds under version 20; anything else leaves every default. Every
// record read is clamped, as values set by hand may lie outside the ranges. True when the
// version matched.
bool LoadSettings(ProgramOptions& options, ToolSettings& current, SharedToolSettings& shared);
// Writes version 20 and every saved value ("MainToolBarStyle" and "DrawToolBarStyle" are only
// read).
void SaveSettings(const ProgramOptions& options, const ToolSettings& current, const SharedToolSettings& shared);
