#pragma once
// Colour management of a device context, as the painting code expects it: a colour-space
// record and handle, and the colour state that a device context carries (ICM on or off, the
// selected colour space, the output profile, a proof target). Painting asks the state for
// the transform that it implies and converts the pixels it draws with it.
//
// The display's own profile: nothing is asked of the X server (_ICC_PROFILE) or colord. A
// context's output profile is the one set on it (the monitor profile of the settings), or
// sRGB when none is set or the set one cannot be read. A colour space without a profile file
// stands for sRGB too.
//
// Threads: an IcmContext belongs to the thread that paints with it (the user-interface
// thread); colour spaces may be made and deleted on any thread.

#include "platform/base/Types.h"
#include "platform/icm/Profiles.h"

#include <memory>
#include <string>

namespace icm {

inline constexpr DWORD LCS_SIGNATURE = 0x50534F43;  // 'PSOC'
inline constexpr DWORD LCS_sRGB = 0x73524742;       // 'sRGB'
inline constexpr LONG LCS_CALIBRATED_RGB = 0;

// Intents of a colour-space record.
enum : LONG {
    LCS_GM_BUSINESS = 1,
    LCS_GM_GRAPHICS = 2,
    LCS_GM_IMAGES = 4,
    LCS_GM_ABS_COLORIMETRIC = 8,
};

// SetICMMode.
enum : int {
    ICM_OFF = 1,
    ICM_ON = 2,
    ICM_QUERY = 3,
};

// ColorMatchToTarget.
enum : DWORD {
    CS_ENABLE = 1,
    CS_DISABLE = 2,
    CS_DELETE_TRANSFORM = 3,
};

struct CIEXYZ {
    LONG ciexyzX;
    LONG ciexyzY;
    LONG ciexyzZ;
};

struct CIEXYZTRIPLE {
    CIEXYZ ciexyzRed;
    CIEXYZ ciexyzGreen;
    CIEXYZ ciexyzBlue;
};

struct LOGCOLORSPACE {
    DWORD lcsSignature;
    DWORD lcsVersion;
    DWORD lcsSize;
    LONG lcsCSType;
    LONG lcsIntent;
    CIEXYZTRIPLE lcsEndpoints;
    DWORD lcsGammaRed;
    DWORD lcsGammaGreen;
    DWORD lcsGammaBlue;
    char lcsFilename[260];
};
static_assert(sizeof(LOGCOLORSPACE) == 328);

// The ICC intent of a record's intent; anything unknown is perceptual.
Intent IntentFromLcs(LONG lcsIntent);

// A colour space made from a record: the profile file it names and the intent.
class ColorSpace {
public:
    explicit ColorSpace(const LOGCOLORSPACE& record);

    // "" for sRGB.
    const std::string& ProfilePath() const { return profilePath_; }
    Intent GetIntent() const { return intent_; }

private:
    std::string profilePath_;
    Intent intent_;
};
using HCOLORSPACE = ColorSpace*;

// Null for a record without the signature or the right size. The file is not read yet:
// a profile that cannot be read shows when a context uses the colour space.
HCOLORSPACE CreateColorSpace(const LOGCOLORSPACE* record);
BOOL DeleteColorSpace(HCOLORSPACE colorSpace);

class IcmContext {
public:
    IcmContext();
    ~IcmContext();
    IcmContext(const IcmContext&) = delete;
    IcmContext& operator=(const IcmContext&) = delete;

    // ICM_ON or ICM_OFF switch colour management; ICM_QUERY and the others only answer
    // the current mode. The answer is the mode in force after the call, 0 for an unknown
    // request.
    int SetICMMode(int mode);
    bool IsICMOn() const { return on_; }
    // Copies the colour space into the context (the handle may be deleted afterwards);
    // null selects the default, sRGB. Answers the argument, or null for a null argument.
    HCOLORSPACE SetColorSpace(HCOLORSPACE colorSpace);
    // The output profile; FALSE (the previous one stays) when the file cannot be found.
    // Null or "" puts back the default, sRGB.
    BOOL SetICMProfile(const char* path);
    const std::string& GetICMProfile() const { return outputPath_; }
    // CS_ENABLE soft-proofs through the target's output profile; CS_DISABLE and
    // CS_DELETE_TRANSFORM stop proofing. FALSE for an unknown action or a missing target.
    BOOL ColorMatchToTarget(const IcmContext* target, DWORD action);

    // The transform from the selected colour space to the output profile (through the proof
    // target when one is enabled) for pixels of this layout; null when ICM is off or the
    // profiles cannot make one. Kept until the state or a profile file changes.
    const Transform* GetTransform(PixelLayout layout);

private:
    std::string CurrentKey(PixelLayout layout) const;

    bool on_ = false;
    std::string inputPath_;
    Intent intent_ = kPerceptual;
    std::string outputPath_;
    std::string proofPath_;
    bool proofing_ = false;

    std::string cachedKey_;
    std::unique_ptr<Transform> cached_;
};

}  // namespace icm
