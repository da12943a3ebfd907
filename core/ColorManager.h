#pragma once
// The colour manager of one browser or viewer window: it builds the colour space of the
// picture being painted (its embedded profile or the user's input profile), prepares a
// view's device context with it and the monitor profile, soft-proofs through the proof
// profile when asked, and answers profile names and descriptions.
//
// Embedded profiles are extracted once into the per-user cache folder
// ($XDG_CACHE_HOME/lumvex/ICMCache). A cache file is named by a hash of the picture's full
// path and the file's identity (device, inode, size, modification time), and carries that
// key after the profile's bytes, so a picture never gets another picture's profile (two
// pictures of the same name in different folders, or an older version of the same file).
// A profile from a picture is kept only when it is a complete profile that LittleCMS can
// build a transform from.
//
// Threads: a manager belongs to the user-interface thread. It reads its colour options
// under their lock.

#include "core/Handles.h"
#include "core/Table.h"
#include "platform/base/Types.h"
#include "platform/icm/DeviceIcm.h"
#include "platform/ui/Window.h"

#include <cstddef>
#include <functional>
#include <string>

class COptions;
class QWidget;
class CColorMgtOptions;
struct BITMAPINFOHEADER;
struct RGBQUAD;

// What the colour manager needs of a picture; the plug-in manager's image provides it. The
// manager calls it on its own thread only.
class ColorProfileSource {
public:
    virtual ~ColorProfileSource() = default;
    // The source's name (a file path); null when the picture has no source.
    virtual const char* GetSourceName() = 0;
    // Whether the current page's information has been read.
    virtual bool IsPageReady() = 0;
    // Opens the picture, reads its page information and closes its decoder again.
    virtual void LoadPageInfo() = 0;
    virtual bool HasColorProfile() = 0;
    // Writes the embedded profile into the file; false when it cannot.
    virtual bool GetColorProfile(const char* targetPath) = 0;
};

class CLumvexColorManager {
public:
    // The no-profile list is searched over its first kNoProfileSearchLimit names and emptied
    // when a name is to be added to a list of more than that many.
    static constexpr std::int32_t kNoProfileSearchLimit = 10000;
    // The cache is emptied when a manager ends and finds this many files in it.
    static constexpr int kCachePruneCount = 1000;

    CLumvexColorManager();
    ~CLumvexColorManager();
    CLumvexColorManager(const CLumvexColorManager&) = delete;
    CLumvexColorManager& operator=(const CLumvexColorManager&) = delete;

    // Binds the window's options (null for none: then the cache is not pruned at the end),
    // prepares the cache folder and builds the colour space without a picture.
    void Init(COptions* options, HWND frame);

    bool IsEnabled();
    bool IsEnabledForPreview();
    bool IsEnabledForViewer();
    bool IsEnabledForEditor();
    bool IsProofing();

    // The option's profile name; the fallback profile when no options are bound.
    void GetMonitorProfile(std::string* name);
    void GetProofProfile(std::string* name);
    void GetPrinterProfile(std::string* name);

    // Rebuilds the colour space for the picture (null for none) and answers it; null without
    // colour options (the previous colour space then stays).
    icm::HCOLORSPACE CreateColorSpace(ColorProfileSource* picture);
    icm::HCOLORSPACE GetColorSpace() const { return colorSpace_; }
    const icm::LOGCOLORSPACE& GetColorSpaceRecord() const { return record_; }

    // Switches colour management of the context on or off for a paint; enable comes from
    // the window kind (IsEnabledForPreview, IsEnabledForViewer or IsEnabledForEditor).
    void PrepareDC(icm::IcmContext* dc, bool enable);

    // The cache file of the picture's embedded profile, extracted when needed; a new string
    // (delete[]) or null when the picture carries no usable profile.
    char* GetEmbeddedProfileFile(ColorProfileSource* picture);
    // Takes the name off the no-profile list. With deleteCache also deletes the name's
    // cache file and answers whether that succeeded; otherwise whether the name was listed.
    bool ForgetNoProfileImage(const char* name, bool deleteCache);
    // Deletes the file of that name in the cache folder (only there).
    bool DeleteCachedProfile(const char* cacheFile);
    // The profile's description through LittleCMS, at most 259 bytes of UTF-8 cut on a
    // character boundary, into text (260 bytes). False, with an empty text, for an
    // unreadable file, a file that is not a profile, or a profile without description.
    static bool GetProfileDescription(const char* path, char* text);

    // The colour management settings on their own, as a modal dialog over parent, for the
    // bound options; IDOK when they were stored, IDCANCEL (also without a dialog or options).
    int ShowOptionsDialog(QWidget* parent);
    // The dialog ShowOptionsDialog runs; the program puts the options' colour page here at start.
    static std::function<int(QWidget* parent, COptions* options)>& OptionsDialog();

    const std::string& GetCacheFolder() const { return cacheFolder_; }
    const StringTable& GetNoProfileImages() const { return noProfileImages_; }

private:
    bool ReadOption(int CColorMgtOptions::*member);
    void ReadProfileName(std::string CColorMgtOptions::*member, std::string* name);
    // The cache file for the picture and the key it must carry; "" for a picture whose file
    // cannot be identified (its profile is then extracted again every time).
    std::string CacheFileFor(const std::string& source, std::string* key) const;
    bool ExtractProfile(ColorProfileSource* picture, const std::string& cacheFile, const std::string& key);
    void PruneCache();

    COptions* options_ = nullptr;
    LockedSharedPtr<CColorMgtOptions> colorOptions_;
    std::string cacheFolder_;
    std::string fallbackProfile_;
    int pruneCacheOnDestroy_ = 1;
    icm::LOGCOLORSPACE record_{};
    icm::HCOLORSPACE colorSpace_ = nullptr;
    StringTable noProfileImages_;
};

// Converts a DIB's colours in place through the context's transform: 24-bit and 32-bit
// pixels, 48-bit pixels (16 bits a channel), or the colour table of a palette DIB. False,
// with nothing changed, when the context's ICM is off, it has no transform, or the layout
// is not one of those.
bool ColorMatchDib(icm::IcmContext* dc, const BITMAPINFOHEADER& header, RGBQUAD* colors, void* bits);
