#pragma once
// The screen-capture dialog's choices as they are kept under the user's
// "Software\Qor Systems\QORDesktopGrab" key (each a binary value of a fixed size), and its list
// of fixed capture sizes.
//
// Threads: any; the settings store serialises its own access.

#include "platform/base/Types.h"

#include <string>
#include <vector>

inline constexpr const char* kCaptureSettingsKey = "Software\\Qor Systems\\QORDesktopGrab";

// The hot-key control's modifier flags.
enum : WORD { kHotKeyControlShift = 1, kHotKeyControlCtrl = 2, kHotKeyControlAlt = 4 };

struct CaptureChoices {
    int source = -1;
    int destination = -1;
    int trigger = -1;
    int includeCursor = 0;
    int timerDelay = 0;
    int fixedWidth = 0;
    int fixedHeight = 0;
    WORD hotKeyModifiers = 0;
    WORD virtualKey = 0;
    int hotKeyEnabled = 1;
    int includeCursorEnabled = 1;
    int deleteSizeEnabled = 1;
    int sizeListEnabled = 1;
    int delayEditEnabled = 1;
    int delaySpinEnabled = 1;
    int openInEditor = 0;
    std::vector<std::string> sizes;
};

// Reads what is stored over the given choices; false (nothing read) when the key is missing.
bool LoadCaptureChoices(CaptureChoices* choices);
// Writes every value; false when the key cannot be created (then nothing is written).
bool SaveCaptureChoices(const CaptureChoices& choices);

// "SCLastFolder" and "SCPrevFormat".
std::string LoadLastCaptureFolder();
void SaveLastCaptureFolder(const std::string& folder);
// The format tag last chosen, or fallback when nothing is stored.
DWORD LoadPreviousCaptureFormat(DWORD fallback);
void SavePreviousCaptureFormat(DWORD format);

// The sizes offered at first: 320 x 200 up to what the screen holds, then the custom entry.
std::vector<std::string> DefaultCaptureSizes(int screenWidth, int screenHeight);
// A size the user added, padded so that the numbers line up.
std::string FormatCaptureSize(int width, int height);
// The numbers before and after the "x"; 0 and 0 for an entry without them.
void ParseCaptureSize(const std::string& entry, int* width, int* height);
extern const char* const kCustomSizeEntry;

// The list as stored: each entry NUL-terminated, then one more NUL.
std::vector<char> PackSizeList(const std::vector<std::string>& sizes);
std::vector<std::string> UnpackSizeList(const std::vector<char>& block);
