#pragma once
// The show that a stand-alone slide-show program carries behind its own code: the package's
// items read by position ("Global Properties", the background sound when the record has one,
// then picture, "Audio" flag and, when flagged, the slide's sound, again and again) and checked
// before anything is played. Anyone may have changed the file: every field of the record and
// every item's size and layout is checked, and a show that does not hold together is refused
// as a whole.
//
// Also the command line of the program: a show whose record says screen saver follows the
// screen-saver conventions.
//
// Threads: any; one thread at a time per object.

#include "platform/base/Types.h"
#include "platform/ui/SystemLook.h"

#include <cstdint>
#include <string>
#include <vector>

class PackageFile;

// One of the record's three text blocks (header, footer, caption).
struct ReelTextStyle {
    COLORREF textColour = 0;
    int backgroundShown = 0;
    COLORREF backgroundColour = 0;
    int alignment = 0;  // 0 left, 1 centre, 2 right
    LOGFONT font{};
};

// The 272-byte "Global Properties" record.
struct ReelGlobalProperties {
    int stretchSmall = 0;
    int stretchVideo = 0;
    int hideControls = 0;
    int repeat = 0;
    int order = 0;  // 0 forward, 1 reverse, 2 random
    int displayTime = 0;  // milliseconds per slide
    COLORREF background = 0;
    int transitionQuality = 0;  // 0 .. 25
    int manualAdvance = 0;
    int screenSaver = 0;
    ReelTextStyle header;
    ReelTextStyle footer;
    ReelTextStyle caption;
    int backgroundAudio = 0;  // 0 none, 1 loop, 2 once, 3 show as long as the sound, 4 loop the slides
};

enum : int {
    kReelAudioNone = 0,
    kReelAudioLoop = 1,
    kReelAudioOnce = 2,
    kReelAudioShowLength = 3,
    kReelAudioLoopSlides = 4,
};

enum : int { kReelTransitionRandom = -2, kReelTransitionNone = -1 };

struct ReelSlide {
    int pictureItem = 0;  // the JPEG's item index
    int transition = kReelTransitionNone;  // -2 random, -1 none, 0 .. 11
    std::string header;
    std::string footer;
    std::string caption;
    int soundItem = -1;  // -1: no sound
    std::string soundName;  // the sound item's name as stored (an outside name)
};

struct ReelShow {
    ReelGlobalProperties properties;
    int backgroundItem = -1;
    std::string backgroundName;
    std::vector<ReelSlide> slides;
};

// Why a show was refused; 0 when it was read.
enum ReelLoadError : int {
    kReelLoaded = 0,
    kReelNoPackage = 1,       // the file carries no package, or its directory is damaged
    kReelBadProperties = 2,   // "Global Properties" missing, short or out of range
    kReelBadItem = 3,         // a picture name, "Audio" item or sound item that does not fit
    kReelNoSlides = 4,
};

enum : std::size_t { kReelPropertiesSize = 272, kReelTextStyleSize = 76 };

// Reads the record from its bytes; false when it is short or a field is out of range.
bool ParseGlobalProperties(const std::string& bytes, ReelGlobalProperties* properties);
// The record as the album build writes it (for tests and the build).
std::string FormatGlobalProperties(const ReelGlobalProperties& properties);
// A picture item's name: the transition kind and the three texts, each ending in a zero byte.
bool ParsePictureName(const std::string& name, ReelSlide* slide);
std::string FormatPictureName(int transition, const std::string& header, const std::string& footer,
                              const std::string& caption);

// Reads the show from an open package.
ReelLoadError LoadReelShow(PackageFile& package, ReelShow* show);

// The program's command line (arguments after the program's name). A show that is not a
// screen saver plays full screen whatever it is given; a screen saver follows the screen-saver
// conventions: "s" full screen, "p <window>" a preview inside that X11 window, anything else
// its settings. A leading '-' or '/' and the letter's case do not count.
enum class ReelMode { Play, Preview, Settings };
struct ReelCommand {
    ReelMode mode = ReelMode::Play;
    unsigned long window = 0;  // the preview's parent window
};
ReelCommand ParseReelCommandLine(const std::vector<std::string>& arguments, bool screenSaver);
