#include "platform/icm/Profiles.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"

#include <lcms2.h>

#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <utility>

namespace icm {

namespace {

DWORD ReadBigEndian32(const BYTE* p)
{
    return (DWORD(p[0]) << 24) | (DWORD(p[1]) << 16) | (DWORD(p[2]) << 8) | DWORD(p[3]);
}

// The declared size of the profile in these bytes, or 0 when they do not hold one.
// LittleCMS sizes a multi-language text's table by the count the tag states before it compares
// that count with the tag's length: a tag of a few bytes could make it allocate hundreds of
// megabytes. Such a tag is checked here: its twelve-byte records must lie inside it.
bool TagFits(const BYTE* tag, std::uint64_t length)
{
    constexpr DWORD kMultiLanguageText = 0x6D6C7563;  // 'mluc'
    if (length < 4 || ReadBigEndian32(tag) != kMultiLanguageText)
        return true;
    if (length < 16)
        return false;
    const std::uint64_t records = ReadBigEndian32(tag + 8), recordSize = ReadBigEndian32(tag + 12);
    return recordSize != 12 || records <= (length - 16) / 12;
}

std::size_t CheckedProfileSize(const BYTE* data, std::size_t size)
{
    constexpr DWORD kProfileSignature = 0x61637370;  // 'acsp' at offset 36
    if (!data || size < kMinProfileSize)
        return 0;
    std::size_t declared = ReadBigEndian32(data);
    if (declared < kMinProfileSize || declared > size || declared > kMaxProfileSize)
        return 0;
    if (ReadBigEndian32(data + 36) != kProfileSignature)
        return 0;
    // Every entry of the tag table must point inside the profile.
    std::uint64_t count = ReadBigEndian32(data + 128);
    if (count > (declared - kMinProfileSize) / 12)
        return 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        const BYTE* entry = data + kMinProfileSize + 12 * i;
        std::uint64_t offset = ReadBigEndian32(entry + 4);
        std::uint64_t length = ReadBigEndian32(entry + 8);
        if (offset < kMinProfileSize || offset + length > declared || !TagFits(data + offset, length))
            return 0;
    }
    return declared;
}

void AppendUtf8(std::string* out, char32_t c)
{
    if (c < 0x80) {
        *out += static_cast<char>(c);
    } else if (c < 0x800) {
        *out += static_cast<char>(0xC0 | (c >> 6));
        *out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out += static_cast<char>(0xE0 | (c >> 12));
        *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x110000) {
        *out += static_cast<char>(0xF0 | (c >> 18));
        *out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// One of the profile's text tags, in English where it has several, as UTF-8.
std::string InfoText(void* handle, cmsInfoType type)
{
    if (!handle)
        return {};
    // LittleCMS reads both the old text-description and the multi-language forms, and
    // checks the text against the tag's size.
    cmsUInt32Number needed = cmsGetProfileInfo(handle, type, "en", "US", nullptr, 0);
    if (needed < sizeof(wchar_t))
        return {};
    std::wstring wide(needed / sizeof(wchar_t), L'\0');
    cmsGetProfileInfo(handle, type, "en", "US", wide.data(), needed);
    std::string text;
    for (wchar_t c : wide) {
        if (c == L'\0')
            break;
        AppendUtf8(&text, static_cast<char32_t>(c));
    }
    return text;
}

cmsUInt32Number LcmsFormat(PixelLayout layout)
{
    switch (layout) {
    case PixelLayout::Bgra8:
        return TYPE_BGRA_8;
    case PixelLayout::Bgr16:
        return TYPE_BGR_16;
    case PixelLayout::Bgr8:
        break;
    }
    return TYPE_BGR_8;
}

// The LittleCMS pixel type of a profile's colour space, 8 bits per channel; 0 when there is
// no plain one.
cmsUInt32Number InputFormatFor(DWORD space)
{
    switch (space) {
    case kSpaceRGB:
        return TYPE_RGB_8;
    case kSpaceGray:
        return TYPE_GRAY_8;
    case kSpaceCMYK:
        return TYPE_CMYK_8;
    default:
        return 0;
    }
}

}  // namespace

// ---- Profile --------------------------------------------------------------------------

Profile::~Profile()
{
    if (handle_)
        cmsCloseProfile(handle_);
}

Profile::Profile(Profile&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

Profile& Profile::operator=(Profile&& other) noexcept
{
    if (this != &other) {
        if (handle_)
            cmsCloseProfile(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

Profile Profile::FromMemory(const void* data, std::size_t size)
{
    std::size_t declared = CheckedProfileSize(static_cast<const BYTE*>(data), size);
    if (!declared)
        return {};
    // LittleCMS keeps its own copy of the bytes, so the caller's buffer may go.
    return Profile(cmsOpenProfileFromMem(data, static_cast<cmsUInt32Number>(declared)));
}

Profile Profile::FromFile(const std::string& path)
{
    files::FileFacts facts;
    if (path.empty() || files::GetFileFacts(path, &facts) != ERROR_SUCCESS || facts.isFolder ||
        facts.size > kMaxProfileSize)
        return {};
    std::string bytes;
    if (files::ReadWholeFile(path, &bytes, kMaxProfileSize) != ERROR_SUCCESS)
        return {};
    return FromMemory(bytes.data(), bytes.size());
}

Profile Profile::SRGB()
{
    return Profile(cmsCreate_sRGBProfile());
}

Profile Profile::MakeRGB(const double white[2], const double red[2], const double green[2], const double blue[2],
                         double gamma)
{
    cmsCIExyY whitePoint = {white[0], white[1], 1.0};
    cmsCIExyYTRIPLE primaries = {{red[0], red[1], 1.0}, {green[0], green[1], 1.0}, {blue[0], blue[1], 1.0}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    if (!curve)
        return {};
    cmsToneCurve* curves[3] = {curve, curve, curve};
    Profile profile(cmsCreateRGBProfile(&whitePoint, &primaries, curves));
    cmsFreeToneCurve(curve);
    return profile;
}

DWORD Profile::ColorSpace() const
{
    return handle_ ? static_cast<DWORD>(cmsGetColorSpace(handle_)) : 0;
}

std::string Profile::Description() const
{
    return InfoText(handle_, cmsInfoDescription);
}

bool Profile::IsUsableAsInput() const
{
    cmsUInt32Number format = InputFormatFor(ColorSpace());
    if (!format)
        return false;
    Profile srgb = SRGB();
    cmsHTRANSFORM transform =
        cmsCreateTransform(handle_, format, srgb.handle_, TYPE_RGB_8, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
    if (!transform)
        return false;
    cmsDeleteTransform(transform);
    return true;
}

bool Profile::Save(std::vector<BYTE>* bytes) const
{
    cmsUInt32Number size = 0;
    if (!handle_ || !cmsSaveProfileToMem(handle_, nullptr, &size) || size == 0)
        return false;
    bytes->resize(size);
    return cmsSaveProfileToMem(handle_, bytes->data(), &size) && size == bytes->size();
}

bool Profile::SaveToFile(const std::string& path) const
{
    std::vector<BYTE> bytes;
    return Save(&bytes) && files::AtomicWriteFile(path, bytes.data(), bytes.size()) == ERROR_SUCCESS;
}

// ---- Transform ------------------------------------------------------------------------

std::size_t PixelBytes(PixelLayout layout)
{
    switch (layout) {
    case PixelLayout::Bgra8:
        return 4;
    case PixelLayout::Bgr16:
        return 6;
    case PixelLayout::Bgr8:
        break;
    }
    return 3;
}

Transform::~Transform()
{
    if (handle_)
        cmsDeleteTransform(handle_);
}

Transform::Transform(Transform&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), layout_(other.layout_)
{
}

Transform& Transform::operator=(Transform&& other) noexcept
{
    if (this != &other) {
        if (handle_)
            cmsDeleteTransform(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
        layout_ = other.layout_;
    }
    return *this;
}

Transform Transform::Create(const Profile& input, const Profile& output, PixelLayout layout, Intent intent,
                            const Profile* proof, Intent proofIntent)
{
    Transform result;
    if (!input.IsValid() || !output.IsValid() || input.ColorSpace() != kSpaceRGB || output.ColorSpace() != kSpaceRGB)
        return result;
    cmsUInt32Number format = LcmsFormat(layout);
    cmsUInt32Number flags = layout == PixelLayout::Bgra8 ? cmsFLAGS_COPY_ALPHA : 0;
    if (proof && proof->IsValid()) {
        // A proofing chain is sampled into a table; the finer grid keeps dark tones within
        // a level of the exact result.
        result.handle_ =
            cmsCreateProofingTransform(input.Handle(), format, output.Handle(), format, proof->Handle(), intent,
                                       proofIntent, flags | cmsFLAGS_SOFTPROOFING | cmsFLAGS_HIGHRESPRECALC);
    } else {
        result.handle_ = cmsCreateTransform(input.Handle(), format, output.Handle(), format, intent, flags);
    }
    result.layout_ = layout;
    return result;
}

void Transform::Apply(void* pixels, std::size_t count) const
{
    if (!handle_ || !pixels)
        return;
    // LittleCMS counts pixels in 32 bits.
    constexpr std::size_t kChunk = std::size_t(1) << 30;
    BYTE* p = static_cast<BYTE*>(pixels);
    std::size_t bytes = PixelBytes(layout_);
    while (count > 0) {
        std::size_t n = count < kChunk ? count : kChunk;
        cmsDoTransform(handle_, p, p, static_cast<cmsUInt32Number>(n));
        p += n * bytes;
        count -= n;
    }
}

// ---- Profile folders ------------------------------------------------------------------

bool ReadProfileSummary(const std::string& path, ProfileSummary* summary)
{
    Profile profile = Profile::FromFile(path);
    if (!profile.IsValid())
        return false;
    summary->intent = static_cast<int>(cmsGetHeaderRenderingIntent(profile.Handle()));
    summary->deviceClass = static_cast<DWORD>(cmsGetDeviceClass(profile.Handle()));
    summary->colorSpace = profile.ColorSpace();
    summary->description = InfoText(profile.Handle(), cmsInfoDescription);
    summary->manufacturer = InfoText(profile.Handle(), cmsInfoManufacturer);
    summary->model = InfoText(profile.Handle(), cmsInfoModel);
    return true;
}

std::vector<std::string> ProfileFolders()
{
    std::vector<std::string> folders;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (dataHome && *dataHome == '/')
        folders.push_back(std::string(dataHome) + "/icc");
    else if (home && *home)
        folders.push_back(std::string(home) + "/.local/share/icc");
    if (home && *home)
        folders.push_back(std::string(home) + "/.color/icc");
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::string dirs = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        if (end > start && dirs[start] == '/')
            folders.push_back(dirs.substr(start, end - start) + "/color/icc");
        start = end + 1;
    }
    return folders;
}

std::string ResolveProfilePath(const std::string& name)
{
    if (name.empty())
        return {};
    if (name.find('/') != std::string::npos)
        return files::Exists(name) ? name : std::string();
    for (const std::string& folder : ProfileFolders()) {
        std::string path = files::Join(folder, name);
        if (files::Exists(path) && !files::IsFolder(path))
            return path;
    }
    return {};
}

}  // namespace icm
