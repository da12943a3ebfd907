#pragma once
// ICC profiles and colour transforms over LittleCMS 2.
//
// A profile from outside (a picture's embedded profile, a profile file named in the
// settings) is checked before LittleCMS reads it: its declared size must lie between the
// smallest possible profile and the bytes really there, it must carry the profile
// signature, and every entry of its tag table must lie inside it. IsUsableAsInput goes
// further and builds a transform from it, which reads every tag a transform needs, so a
// profile that passes can be used to paint.
//
// Threads: a Profile or Transform is a value that one thread uses at a time; different
// objects may be used on different threads at once. The free functions are safe anywhere.

#include "platform/base/Types.h"

#include <cstddef>
#include <string>
#include <vector>

namespace icm {

// The largest profile taken from a file or a picture. Real profiles, even large CMYK
// tables, stay well below it.
inline constexpr std::size_t kMaxProfileSize = std::size_t(32) << 20;
// The fixed header and the tag count that every profile starts with.
inline constexpr std::size_t kMinProfileSize = 132;

// ICC rendering intents.
enum Intent : int {
    kPerceptual = 0,
    kRelativeColorimetric = 1,
    kSaturation = 2,
    kAbsoluteColorimetric = 3,
};

// Colour-space signatures of a profile's data.
enum : DWORD {
    kSpaceRGB = 0x52474220,   // 'RGB '
    kSpaceGray = 0x47524159,  // 'GRAY'
    kSpaceCMYK = 0x434D594B,  // 'CMYK'
    kSpaceLab = 0x4C616220,   // 'Lab '
};

class Profile {
public:
    Profile() = default;
    ~Profile();
    Profile(Profile&& other) noexcept;
    Profile& operator=(Profile&& other) noexcept;
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    // The profile in these bytes (copied; only the declared size is used). Empty when the
    // bytes are not a profile.
    static Profile FromMemory(const void* data, std::size_t size);
    // The profile in a file of at most kMaxProfileSize bytes; empty otherwise.
    static Profile FromFile(const std::string& path);
    // The built-in sRGB profile.
    static Profile SRGB();
    // An RGB profile of these primaries and white point (CIE xy) with one gamma for all
    // three channels; for profiles made on the spot.
    static Profile MakeRGB(const double white[2], const double red[2], const double green[2], const double blue[2],
                           double gamma);

    bool IsValid() const { return handle_ != nullptr; }
    // The data colour space (kSpaceRGB, ...); 0 for an empty profile.
    DWORD ColorSpace() const;
    // The profile's description, in English where it has several, as UTF-8; "" when it has
    // none or the tag is unreadable.
    std::string Description() const;
    // Whether a picture in this profile's colour space can be converted to sRGB with it.
    bool IsUsableAsInput() const;
    // The profile as a file's bytes; false for an empty profile.
    bool Save(std::vector<BYTE>* bytes) const;
    bool SaveToFile(const std::string& path) const;

    void* Handle() const { return handle_; }

private:
    explicit Profile(void* handle) : handle_(handle) {}
    void* handle_ = nullptr;  // cmsHPROFILE
};

// Pixel layouts that a transform converts in place; the colour channels are blue first in
// every layout, as DIBs keep them. The fourth byte of Bgra8 is copied untouched.
enum class PixelLayout {
    Bgr8,
    Bgra8,
    Bgr16,
};

// Bytes of one pixel in the layout.
std::size_t PixelBytes(PixelLayout layout);

class Transform {
public:
    Transform() = default;
    ~Transform();
    Transform(Transform&& other) noexcept;
    Transform& operator=(Transform&& other) noexcept;
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    // From input to output, both RGB profiles. With a proof profile the result shows on the
    // output how the picture would look on the proof device (soft proofing): input to proof
    // in intent, proof to output in proofIntent. Empty when LittleCMS refuses the profiles.
    static Transform Create(const Profile& input, const Profile& output, PixelLayout layout, Intent intent,
                            const Profile* proof = nullptr, Intent proofIntent = kRelativeColorimetric);

    bool IsValid() const { return handle_ != nullptr; }
    PixelLayout Layout() const { return layout_; }
    // Converts count pixels in place.
    void Apply(void* pixels, std::size_t count) const;

private:
    void* handle_ = nullptr;  // cmsHTRANSFORM
    PixelLayout layout_ = PixelLayout::Bgr8;
};

// What a profile file's header and text tags say, for lists of installed profiles.
struct ProfileSummary {
    int intent = -1;       // the header's rendering intent
    DWORD deviceClass = 0; // 'mntr', 'prtr', ...
    DWORD colorSpace = 0;  // 'RGB ', 'CMYK', ...
    std::string description;  // "" when absent
    std::string manufacturer; // the device manufacturer's text, "" when absent
    std::string model;        // the device model's text, "" when absent
};
// False when the file is not a readable profile.
bool ReadProfileSummary(const std::string& path, ProfileSummary* summary);

// The colour-profile folders, the user's first: $XDG_DATA_HOME/icc (or ~/.local/share/icc),
// ~/.color/icc, then each of $XDG_DATA_DIRS/color/icc.
std::vector<std::string> ProfileFolders();

// Where a profile named in the settings lives: a name with a '/' is a path as it stands; a
// bare file name is looked up in the user's and the system's colour-profile folders
// ($XDG_DATA_HOME/icc, ~/.color/icc, then each of $XDG_DATA_DIRS/color/icc). "" when no
// file of that name exists, or for an empty name.
std::string ResolveProfilePath(const std::string& name);

}  // namespace icm
