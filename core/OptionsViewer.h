#pragma once
// The viewer window's options, the display options, and the slide-show settings.
//
// CViewerOptions and CDisplayOptions are areas of a window's COptions. CSlideShowOptions
// follows the same storage rules but is made by its dialog for a key path and a value-name
// prefix ("SlideShow" for the browser's and viewer's shows, "Quivo" for the screen-saver
// picture list): it reads everything when made and writes everything when destroyed.
//
// Threads: the areas as in core/Options.h; a CSlideShowOptions belongs to the thread that
// made it.

#include "core/Options.h"
#include "platform/base/Types.h"
#include "platform/ui/SystemLook.h"

#include <string>
#include <vector>

class CViewerOptions final : public COptionsTemplate {
public:
    enum BarKind { kMenuBar = 0, kToolBar = 1, kStatusBar = 2, kPageStrip = 3 };

    explicit CViewerOptions(const char* keyPath);
    ~CViewerOptions() override;

    void ReadValues() override;
    void WriteValues() override;
    void SetDefaults() override;

    // Bar kinds 0-3; other kinds answer 0 and set nothing.
    int GetBarVisible(int kind) const;
    void SetBarVisible(int kind, int value);

    std::string GetBackgroundImage() const { return backgroundImage; }
    void SetBackgroundImage(const char* path) { backgroundImage = path ? path : ""; }

    int GetShowFullPath() const { return showFullPath; }
    int GetStartupMode() const { return startupMode; }
    int GetSSFlipDelay() const { return ssFlipDelay; }
    int GetSSWrap() const { return ssWrap; }
    int GetSSPlayAudio() const { return ssPlayAudio; }
    int GetAutoFlipReady() const { return autoFlipReady; }
    void SetStartupMode(int value) { startupMode = value; }
    void SetSSReadAhead(int value) { ssReadAhead = value; }
    void SetSSAuto(int value) { ssAuto = value; }
    void SetSSSequenceMode(int value) { ssSequenceMode = value; }
    void SetShowPlaceHolder(int value) { showPlaceHolder = value; }

    // A value for this window's life only (a one-off command-line switch): readers see it,
    // but Save writes the value stored before it, and Load keeps it over the stored value.
    // Changing the member to another value ends the one-off: that change is saved.
    void SetOneOff(int CViewerOptions::*member, int value);

    int alwaysOnTop = 0;
    int autoShrink = 1;
    int autoZoom = 0;
    int stickyZoom = 0;
    int autoSizeWindow = 0;
    int autoCenterWindow = 1;
    int autoSaveWindowPosition = 1;
    int fullScreenMode = 0;
    int blankCursor = 1;
    int exitAfterDelete = 0;
    int showFullPath = 0;
    int viewAll = 1;
    std::string backgroundImage;
    int backgroundStyle = 0;
    COLORREF backgroundColour = 0;
    int zoomMode = 3;
    int startupMode = 1;
    int dropTargetMode = 2;
    int panLock = 0;  // written, never read back: 0 after every load
    int syncShowNewImmed = 1;
    int syncIgnoreOpen = 1;
    int syncSort = 1;
    int showPlaceHolder = 0;
    int ssFlipDelay = 2000;
    int ssWrap = 1;
    int ssReadAhead = 1;
    int ssCacheBehind = 1;
    int ssPlayAudio = 1;
    int autoFlipReady = 1;
    int ssAuto = 1;
    int ssSequenceMode = 0;
    int showMenu = 1;
    int showToolbar = 1;
    int showStatusbar = 1;
    int showPageView = 1;
    int magnifyingGlassPower = 4;
    int magnifyingGlassSmoothing = 1;
    int histRed = 1;
    int histGreen = 1;
    int histBlue = 1;
    int histGrey = 1;
    int decodeThreadInitialQuanta = 20;
    int decodeThreadPaintQuanta = 10;
    int decodeThreadStepQuanta = 10;
    int viewTool = 0;

private:
    struct OneOff {
        int CViewerOptions::*member;
        int stored;
        int value;
    };
    std::vector<OneOff> oneOffs_;
};

class CDisplayOptions final : public COptionsTemplate {
public:
    explicit CDisplayOptions(const char* keyPath);
    ~CDisplayOptions() override;

    void ReadValues() override;
    void WriteValues() override;
    void SetDefaults() override;

    int dither8 = 1;
    int dither16 = 1;
    int dither8PV = 1;
    int dither16PV = 1;
    int dither8TN = 1;
    int dither16TN = 1;
    int useGamma = 0;
    // Stored as text with six decimals, read back by its leading number (0 when there is
    // none); as stored, so users of the gamma check it before dividing by it.
    double gammaVal = 1.0;
    int viewingResampleLevel = 0;
    int showTipOfDay = 1;
    int useImageAnimation = 1;
    int showBackupReminder = 1;
    int backupTimeInterval = 3;
};

// "GammaVal" text: the number printed with six decimals and a point, whatever the locale;
// read back by the leading decimal number, 0 when there is none.
std::string FormatGammaText(double gamma);
double ParseGammaText(const char* text);

class CSlideShowOptions {
public:
    CSlideShowOptions(const char* keyPath, const char* prefix);
    virtual ~CSlideShowOptions();
    CSlideShowOptions(const CSlideShowOptions&) = delete;
    CSlideShowOptions& operator=(const CSlideShowOptions&) = delete;

    virtual void Load();
    virtual void Save();

    // Empties the caller's list and appends every transition.
    void GetTransitions(std::vector<UINT>* list) const { *list = transitions_; }
    void SetTransitions(const std::vector<UINT>& list) { transitions_ = list; }
    std::string GetHeaderText() const { return headerText; }
    void SetHeaderText(const char* text) { headerText = text ? text : ""; }
    void SetFooterText(const char* text) { footerText = text ? text : ""; }
    void GetHeaderFont(LOGFONT* font) const { *font = headerFont; }
    void SetHeaderFont(const LOGFONT& font) { headerFont = font; }
    void SetAutoHide(int value) { autoHide = value; }
    void SetFooterBGColor(COLORREF value) { footerBGColor = value; }
    void SetFooterFontColor(COLORREF value) { footerFontColor = value; }
    void SetMediaDontAsk(int value) { mediaDontAsk = value; }
    void SetFolder(int value) { folder = value; }
    void SetFolderDontAsk(int value) { folderDontAsk = value; }
    void SetMediaFolder(int value) { mediaFolder = value; }
    int GetMediaFolderDontAsk() const { return mediaFolderDontAsk; }

    const std::string& GetPrefix() const { return prefix_; }
    const std::string& GetKeyPath() const { return keyPath_; }

    COLORREF bgColor = 0;
    int delay = 3;
    int autoAdvance = 1;
    int playExif = 0;
    int stretchImages = 0;
    int stretchVideo = 0;
    int cacheSize = 5;
    int autoHide = 0;
    int direction = 0;
    int repeat = 1;
    std::string monitor;
    int useHeader = 0;
    int headerAlign = 1;
    std::string headerText;
    int useHeaderBG = 1;
    COLORREF headerBGColor = 0;
    COLORREF headerFontColor = 0xFFFFFF;
    LOGFONT headerFont{};
    int useFooter = 0;
    int footerAlign = 1;
    std::string footerText;
    int useFooterBG = 1;
    COLORREF footerBGColor = 0;
    COLORREF footerFontColor = 0xFFFFFF;
    LOGFONT footerFont{};
    int noSel = 0;
    int noSelDontAsk = 0;
    int media = 2;
    int mediaDontAsk = 0;
    int folder = 3;
    int folderDontAsk = 0;
    int mediaFolder = 5;
    int mediaFolderDontAsk = 0;

private:
    std::string Name(const char* name) const { return prefix_ + name; }
    void LoadFont(RegKey& key, const char* name, LOGFONT* font);

    std::vector<UINT> transitions_;
    std::string prefix_;
    HKEY root_ = HKEY_CURRENT_USER;
    std::string keyPath_;
};
