#include "core/OptionsViewer.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

using options::DwordValue;
using options::kDefaultOnLoad;
using options::kSave;
using options::TextValue;

using Viewer = CViewerOptions;

const DwordValue<Viewer, int> kViewerValues[] = {
    {"ViewerAlwaysOnTop", &Viewer::alwaysOnTop, 0, 0},
    {"ViewerAutoShrink", &Viewer::autoShrink, 1, 1},
    {"ViewerAutoZoom", &Viewer::autoZoom, 0, 0},
    {"ViewerStickyZoom", &Viewer::stickyZoom, 0, 0},
    {"ViewerAutoSizeWindow", &Viewer::autoSizeWindow, 0, 0},
    {"ViewerAutoCenterWindow", &Viewer::autoCenterWindow, 1, 1},
    {"ViewerAutoSaveWindowPosition", &Viewer::autoSaveWindowPosition, 1, 1},
    {"ViewerFullScreenMode", &Viewer::fullScreenMode, 0, 0},
    {"ViewerBlankCursor", &Viewer::blankCursor, 1, 1},
    {"ViewerExitAfterDelete", &Viewer::exitAfterDelete, 0, 0},
    {"ViewerShowFullPath", &Viewer::showFullPath, 0, 0},
    {"ViewerViewAll", &Viewer::viewAll, 1, 1},
    {"ViewerBackgroundStyle", &Viewer::backgroundStyle, 0, 0},
    {"ViewerZoomMode", &Viewer::zoomMode, 3, 3},
    {"ViewerStartupMode", &Viewer::startupMode, 1, 1},
    {"ViewerDropTargetMode", &Viewer::dropTargetMode, 2, 2},
    {"ViewerPanLock", &Viewer::panLock, 0, 0, kSave | kDefaultOnLoad},
    {"ViewerSyncShowNewImmed", &Viewer::syncShowNewImmed, 1},
    {"ViewerSyncIgnoreOpen", &Viewer::syncIgnoreOpen, 1},
    {"ViewerSyncSort", &Viewer::syncSort, 1},
    {"ViewerShowPlaceHolder", &Viewer::showPlaceHolder, 0},
    {"ViewerSSFlipDelay", &Viewer::ssFlipDelay, 2000},
    {"ViewerSSWrap", &Viewer::ssWrap, 1},
    {"ViewerSSReadAhead", &Viewer::ssReadAhead, 1, 1},
    {"ViewerSSCacheBehind", &Viewer::ssCacheBehind, 1, 1},
    {"ViewerSSPlayAudio", &Viewer::ssPlayAudio, 1},
    {"ViewerAutoFlipReady", &Viewer::autoFlipReady, 1},
    {"ViewerSSAuto", &Viewer::ssAuto, 1},
    {"ViewerSSSequenceMode", &Viewer::ssSequenceMode, 0},
    {"ViewerShowMenu", &Viewer::showMenu, 1},
    {"ViewerShowToolbar", &Viewer::showToolbar, 1},
    {"ViewerShowStatusbar", &Viewer::showStatusbar, 1},
    {"ViewerShowPageView", &Viewer::showPageView, 1},
    {"MagnifyingGlassPower", &Viewer::magnifyingGlassPower, 4},
    {"MagnifyingGlassSmoothing", &Viewer::magnifyingGlassSmoothing, 1},
    {"HistRed", &Viewer::histRed, 1},
    {"HistGreen", &Viewer::histGreen, 1},
    {"HistBlue", &Viewer::histBlue, 1},
    {"HistGrey", &Viewer::histGrey, 1},
    {"DecodeThreadInitialQuanta", &Viewer::decodeThreadInitialQuanta, 20, 20},
    {"DecodeThreadPaintQuanta", &Viewer::decodeThreadPaintQuanta, 10, 10},
    {"DecodeThreadStepQuanta", &Viewer::decodeThreadStepQuanta, 10, 10},
    {"ViewTool", &Viewer::viewTool, 0, 0},
};

const DwordValue<Viewer, COLORREF> kViewerColours[] = {
    {"ViewerBackgroundColour", &Viewer::backgroundColour, 0, 0},
};

const TextValue<Viewer> kViewerTexts[] = {
    {"ViewerBackgroundImage", &Viewer::backgroundImage, "", ""},
};

int Viewer::*const kBars[] = {&Viewer::showMenu, &Viewer::showToolbar, &Viewer::showStatusbar, &Viewer::showPageView};

}  // namespace

CViewerOptions::CViewerOptions(const char* keyPath) : COptionsTemplate(HKEY_CURRENT_USER, keyPath)
{
    Load();
}

CViewerOptions::~CViewerOptions()
{
    Save();
}

void CViewerOptions::ReadValues()
{
    RegKey key;
    key.Open(root_, keyPath_.c_str());
    options::LoadDwords(key, *this, kViewerValues);
    options::LoadDwords(key, *this, kViewerColours);
    options::LoadTexts(key, *this, kViewerTexts);
    for (OneOff& oneOff : oneOffs_) {
        oneOff.stored = this->*oneOff.member;
        this->*oneOff.member = oneOff.value;
    }
}

void CViewerOptions::WriteValues()
{
    // A one-off still in force is written as it was stored; one changed since is the user's.
    std::erase_if(oneOffs_, [this](const OneOff& oneOff) { return this->*oneOff.member != oneOff.value; });
    for (const OneOff& oneOff : oneOffs_)
        this->*oneOff.member = oneOff.stored;
    RegKey key;
    key.Open(root_, keyPath_.c_str());
    options::SaveDwords(key, *this, kViewerValues);
    options::SaveDwords(key, *this, kViewerColours);
    options::SaveTexts(key, *this, kViewerTexts);
    for (const OneOff& oneOff : oneOffs_)
        this->*oneOff.member = oneOff.value;
}

void CViewerOptions::SetOneOff(int CViewerOptions::*member, int value)
{
    auto found = std::find_if(oneOffs_.begin(), oneOffs_.end(),
                              [member](const OneOff& oneOff) { return oneOff.member == member; });
    if (found == oneOffs_.end())
        oneOffs_.push_back({member, this->*member, value});
    else if (this->*member != found->value)
        *found = {member, this->*member, value};  // the user's change since is what is stored
    else
        found->value = value;
    this->*member = value;
}

void CViewerOptions::SetDefaults()
{
    options::ResetDwords(*this, kViewerValues);
    options::ResetDwords(*this, kViewerColours);
    options::ResetTexts(*this, kViewerTexts);
}

int CViewerOptions::GetBarVisible(int kind) const
{
    return kind >= kMenuBar && kind <= kPageStrip ? this->*kBars[kind] : 0;
}

void CViewerOptions::SetBarVisible(int kind, int value)
{
    if (kind >= kMenuBar && kind <= kPageStrip)
        this->*kBars[kind] = value;
}

// ---- Display --------------------------------------------------------------------------

namespace {

const DwordValue<CDisplayOptions, int> kDisplayValues[] = {
    {"Dither8", &CDisplayOptions::dither8, 1, 1},
    {"Dither16", &CDisplayOptions::dither16, 1, 1},
    {"Dither8PV", &CDisplayOptions::dither8PV, 1, 1},
    {"Dither16PV", &CDisplayOptions::dither16PV, 1, 1},
    {"Dither8TN", &CDisplayOptions::dither8TN, 1, 1},
    {"Dither16TN", &CDisplayOptions::dither16TN, 1, 1},
    {"UseGamma", &CDisplayOptions::useGamma, 0, 0},
    {"ViewingResampleLevel", &CDisplayOptions::viewingResampleLevel, 0, 0},
    {"ShowTipOfDay", &CDisplayOptions::showTipOfDay, 1, 1},
    {"UseImageAnimation", &CDisplayOptions::useImageAnimation, 1, 1},
    {"ShowBackupReminder", &CDisplayOptions::showBackupReminder, 1, 1},
    {"BackupTimeInterval", &CDisplayOptions::backupTimeInterval, 3, 2},
};

}  // namespace

std::string FormatGammaText(double gamma)
{
    char text[400];
    auto result = std::to_chars(text, text + sizeof text, gamma, std::chars_format::fixed, 6);
    return result.ec == std::errc() ? std::string(text, result.ptr) : std::string("0.000000");
}

double ParseGammaText(const char* text)
{
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    if (*text == '+' && text[1] != '-')
        ++text;
    double value = 0.0;
    auto result = std::from_chars(text, text + std::strlen(text), value, std::chars_format::general);
    return result.ec == std::errc() ? value : 0.0;
}

CDisplayOptions::CDisplayOptions(const char* keyPath) : COptionsTemplate(HKEY_CURRENT_USER, keyPath)
{
    Load();
}

CDisplayOptions::~CDisplayOptions()
{
    Save();
}

void CDisplayOptions::ReadValues()
{
    RegKey key;
    key.Open(root_, keyPath_.c_str());
    options::LoadDwords(key, *this, kDisplayValues);
    std::string text;
    gammaVal = options::ReadText(key, "GammaVal", &text) ? ParseGammaText(text.c_str()) : 1.0;
}

void CDisplayOptions::WriteValues()
{
    RegKey key;
    key.Open(root_, keyPath_.c_str());
    options::SaveDwords(key, *this, kDisplayValues);
    key.WriteString("GammaVal", FormatGammaText(gammaVal).c_str());
}

void CDisplayOptions::SetDefaults()
{
    options::ResetDwords(*this, kDisplayValues);
    gammaVal = 1.0;
}

// ---- Slide shows ----------------------------------------------------------------------

namespace {

using Show = CSlideShowOptions;

// Names follow the object's prefix.
const DwordValue<Show, int> kShowValues[] = {
    {"Delay", &Show::delay, 3},
    {"AutoAdvance", &Show::autoAdvance, 1},
    {"PlayExif", &Show::playExif, 0},
    {"StretchImages", &Show::stretchImages, 0},
    {"StretchVideo", &Show::stretchVideo, 0},
    {"CacheSize", &Show::cacheSize, 5},
    {"AutoHide", &Show::autoHide, 0},
    {"Direction", &Show::direction, 0},
    {"Repeat", &Show::repeat, 1},
    {"UseHeader", &Show::useHeader, 0},
    {"HeaderAlign", &Show::headerAlign, 1},
    {"UseHeaderBG", &Show::useHeaderBG, 1},
    {"UseFooter", &Show::useFooter, 0},
    {"FooterAlign", &Show::footerAlign, 1},
    {"UseFooterBG", &Show::useFooterBG, 1},
    {"NoSel", &Show::noSel, 0},
    {"NoSelDontAsk", &Show::noSelDontAsk, 0},
    {"Media", &Show::media, 2},
    {"MediaDontAsk", &Show::mediaDontAsk, 0},
    {"Folder", &Show::folder, 3},
    {"FolderDontAsk", &Show::folderDontAsk, 0},
    {"MediaFolder", &Show::mediaFolder, 5},
    {"MediaFolderDontAsk", &Show::mediaFolderDontAsk, 0},
};

const DwordValue<Show, COLORREF> kShowColours[] = {
    {"BGColor", &Show::bgColor, 0},
    {"HeaderBGColor", &Show::headerBGColor, 0},
    {"HeaderFontColor", &Show::headerFontColor, 0xFFFFFF},
    {"FooterBGColor", &Show::footerBGColor, 0},
    {"FooterFontColor", &Show::footerFontColor, 0xFFFFFF},
};

const TextValue<Show> kShowTexts[] = {
    {"Monitor", &Show::monitor},
    {"HeaderText", &Show::headerText},
    {"FooterText", &Show::footerText},
};

const std::vector<UINT> kDefaultTransitions = {2, 5};

}  // namespace

CSlideShowOptions::CSlideShowOptions(const char* keyPath, const char* prefix)
    : prefix_(prefix ? prefix : ""), keyPath_(keyPath ? keyPath : "")
{
    Load();
}

CSlideShowOptions::~CSlideShowOptions()
{
    Save();
}

void CSlideShowOptions::LoadFont(RegKey& key, const char* name, LOGFONT* font)
{
    if (!options::ReadRecord(key, Name(name).c_str(), font, sizeof *font))
        GetDefaultGuiFont(font);
    // Whoever draws with the font reads the face name up to its zero.
    font->lfFaceName[sizeof font->lfFaceName - 1] = 0;
}

void CSlideShowOptions::Load()
{
    RegKey key;
    key.Open(root_, keyPath_.c_str());
    transitions_.clear();
    int count = static_cast<int>(key.ReadDword(Name("TransCount").c_str(), static_cast<DWORD>(-1)));
    if (count == -1) {
        transitions_ = kDefaultTransitions;
    } else if (count > 0) {
        // Only the entries really stored are taken: a count larger than the value (or one
        // whose byte size overflows) must not read past it.
        DWORD size = 0;
        BYTE* stored = key.ReadValueAlloc(Name("Trans").c_str(), &size);
        DWORD entries = std::min<DWORD>(static_cast<DWORD>(count), size / sizeof(UINT));
        for (DWORD i = 0; stored && i < entries; ++i) {
            UINT transition;
            std::memcpy(&transition, stored + i * sizeof(UINT), sizeof transition);
            transitions_.push_back(transition);
        }
        delete[] stored;
    }
    for (const auto& value : kShowValues)
        this->*value.member = static_cast<int>(key.ReadDword(Name(value.name).c_str(), static_cast<DWORD>(value.defaultValue)));
    for (const auto& value : kShowColours)
        this->*value.member = key.ReadDword(Name(value.name).c_str(), value.defaultValue);
    for (const auto& value : kShowTexts)
        if (!options::ReadText(key, Name(value.name).c_str(), &(this->*value.member)))
            (this->*value.member).clear();
    LoadFont(key, "HeaderFont", &headerFont);
    LoadFont(key, "FooterFont", &footerFont);
}

void CSlideShowOptions::Save()
{
    RegKey key;
    key.Open(root_, keyPath_.c_str());
    key.WriteDword(Name("TransCount").c_str(), static_cast<DWORD>(transitions_.size()));
    if (!transitions_.empty())
        key.WriteBinary(Name("Trans").c_str(), transitions_.data(), static_cast<DWORD>(transitions_.size() * sizeof(UINT)));
    for (const auto& value : kShowValues)
        key.WriteDword(Name(value.name).c_str(), static_cast<DWORD>(this->*value.member));
    for (const auto& value : kShowColours)
        key.WriteDword(Name(value.name).c_str(), this->*value.member);
    for (const auto& value : kShowTexts)
        key.WriteString(Name(value.name).c_str(), (this->*value.member).c_str());
    key.WriteBinary(Name("HeaderFont").c_str(), &headerFont, sizeof headerFont);
    key.WriteBinary(Name("FooterFont").c_str(), &footerFont, sizeof footerFont);
}
