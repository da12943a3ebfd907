#include "core/ColorManager.h"

#include "core/Options.h"
#include "core/OptionsFeatures.h"
#include "platform/base/Text.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"
#include "platform/icm/Profiles.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Drawing.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// A cache file: the profile's bytes, the key, the key's length (4 bytes, little-endian)
// and this mark.
constexpr char kCacheMark[8] = {'L', 'V', 'X', 'I', 'C', 'M', 'K', '1'};
constexpr std::size_t kCacheTrailer = 4 + sizeof kCacheMark;
constexpr std::size_t kMaxKeySize = 64 * 1024;

std::uint64_t Fnv1a64(const std::string& text)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// Whether the cache file holds a profile and exactly this key.
bool CacheFileMatches(const std::string& cacheFile, const std::string& key)
{
    std::string bytes;
    if (files::ReadWholeFile(cacheFile, &bytes, icm::kMaxProfileSize + kMaxKeySize + kCacheTrailer) != ERROR_SUCCESS)
        return false;
    if (bytes.size() < kCacheTrailer ||
        std::memcmp(bytes.data() + bytes.size() - sizeof kCacheMark, kCacheMark, sizeof kCacheMark) != 0)
        return false;
    const unsigned char* length = reinterpret_cast<const unsigned char*>(bytes.data() + bytes.size() - kCacheTrailer);
    std::uint64_t keySize = std::uint64_t(length[0]) | (std::uint64_t(length[1]) << 8) |
                            (std::uint64_t(length[2]) << 16) | (std::uint64_t(length[3]) << 24);
    if (keySize != key.size() || keySize + kCacheTrailer > bytes.size())
        return false;
    std::size_t profileSize = bytes.size() - kCacheTrailer - keySize;
    if (bytes.compare(profileSize, keySize, key) != 0)
        return false;
    return icm::Profile::FromMemory(bytes.data(), profileSize).IsValid();
}

icm::PixelLayout LayoutOf(const BITMAPINFOHEADER& header, bool* ok)
{
    *ok = true;
    if (header.biBitCount == 24 && header.biCompression == BI_RGB)
        return icm::PixelLayout::Bgr8;
    if (header.biBitCount == 32 && header.biCompression == BI_RGB)
        return icm::PixelLayout::Bgra8;
    if (header.biBitCount == 48 && header.biCompression == 1001)
        return icm::PixelLayout::Bgr16;
    *ok = false;
    return icm::PixelLayout::Bgr8;
}

}  // namespace

CLumvexColorManager::CLumvexColorManager()
{
    cacheFolder_ = "/";
    noProfileImages_.SetOwnsItems(true);
}

CLumvexColorManager::~CLumvexColorManager()
{
    icm::DeleteColorSpace(colorSpace_);
    if (pruneCacheOnDestroy_)
        PruneCache();
}

void CLumvexColorManager::Init(COptions* options, HWND frame)
{
    options_ = options;
    if (options_)
        colorOptions_ = options_->GetColorMgtOptions();
    else
        pruneCacheOnDestroy_ = 0;
    std::string folder = files::Join(shell::GetSpecialFolder(shell::SpecialFolder::Cache), "lumvex/ICMCache");
    files::CreateFolders(folder);
    cacheFolder_ = folder;
    CreateColorSpace(nullptr);
}

bool CLumvexColorManager::ReadOption(int CColorMgtOptions::*member)
{
    LockHolder<CColorMgtOptions> holder(colorOptions_);
    CColorMgtOptions* options = holder.Get();
    return options && options->*member != 0;
}

void CLumvexColorManager::ReadProfileName(std::string CColorMgtOptions::*member, std::string* name)
{
    LockHolder<CColorMgtOptions> holder(colorOptions_);
    CColorMgtOptions* options = holder.Get();
    *name = options ? options->*member : fallbackProfile_;
}

bool CLumvexColorManager::IsEnabled()
{
    return ReadOption(&CColorMgtOptions::enabled);
}

bool CLumvexColorManager::IsEnabledForPreview()
{
    return IsEnabled() && ReadOption(&CColorMgtOptions::enabledPreview);
}

bool CLumvexColorManager::IsEnabledForViewer()
{
    return IsEnabled() && ReadOption(&CColorMgtOptions::enabledViewer);
}

bool CLumvexColorManager::IsEnabledForEditor()
{
    return IsEnabled() && ReadOption(&CColorMgtOptions::enabledEditor);
}

bool CLumvexColorManager::IsProofing()
{
    return ReadOption(&CColorMgtOptions::proof);
}

void CLumvexColorManager::GetMonitorProfile(std::string* name)
{
    ReadProfileName(&CColorMgtOptions::monitorProfile, name);
}

void CLumvexColorManager::GetProofProfile(std::string* name)
{
    ReadProfileName(&CColorMgtOptions::proofProfile, name);
}

void CLumvexColorManager::GetPrinterProfile(std::string* name)
{
    ReadProfileName(&CColorMgtOptions::printerProfile, name);
}

icm::HCOLORSPACE CLumvexColorManager::CreateColorSpace(ColorProfileSource* picture)
{
    record_ = {};
    record_.lcsSignature = icm::LCS_SIGNATURE;
    record_.lcsVersion = 0x400;
    record_.lcsSize = sizeof record_;
    record_.lcsCSType = icm::LCS_CALIBRATED_RGB;

    int intent = 0;
    bool useEmbedded = false;
    std::string inputProfile;
    {
        LockHolder<CColorMgtOptions> holder(colorOptions_);
        CColorMgtOptions* options = holder.Get();
        if (!options)
            return nullptr;
        intent = options->proof ? options->proofIntent : options->basicIntent;
        useEmbedded = options->useEmbedded != 0;
        inputProfile = options->inputProfile;
    }
    static const LONG kIntents[] = {icm::LCS_GM_IMAGES, icm::LCS_GM_GRAPHICS, icm::LCS_GM_BUSINESS,
                                    icm::LCS_GM_ABS_COLORIMETRIC};
    if (intent >= 0 && intent < 4)
        record_.lcsIntent = kIntents[intent];

    std::string profile;
    char* embedded = nullptr;
    if (useEmbedded && picture && picture->GetSourceName() && *picture->GetSourceName())
        embedded = GetEmbeddedProfileFile(picture);
    if (embedded) {
        profile = embedded;
        delete[] embedded;
    }
    // The record's field holds 259 bytes; a cut path would name another file.
    if (profile.empty() || profile.size() >= sizeof record_.lcsFilename)
        profile = icm::ResolveProfilePath(inputProfile);
    if (profile.size() < sizeof record_.lcsFilename)
        std::memcpy(record_.lcsFilename, profile.c_str(), profile.size() + 1);

    icm::DeleteColorSpace(colorSpace_);
    colorSpace_ = icm::CreateColorSpace(&record_);
    return colorSpace_;
}

void CLumvexColorManager::PrepareDC(icm::IcmContext* dc, bool enable)
{
    if (!dc)
        return;
    bool proof = false;
    std::string monitor;
    std::string proofProfile;
    {
        LockHolder<CColorMgtOptions> holder(colorOptions_);
        CColorMgtOptions* options = holder.Get();
        if (!options || !options->enabled || !enable) {
            dc->SetICMMode(icm::ICM_OFF);
            return;
        }
        proof = options->proof != 0;
        monitor = icm::ResolveProfilePath(options->monitorProfile);
        proofProfile = icm::ResolveProfilePath(options->proofProfile);
    }
    dc->SetICMMode(icm::ICM_ON);
    dc->SetColorSpace(colorSpace_);
    dc->SetICMProfile(monitor.c_str());
    if (proof) {
        icm::IcmContext target;
        target.SetICMMode(icm::ICM_ON);
        target.SetColorSpace(colorSpace_);
        target.SetICMProfile(proofProfile.c_str());
        dc->ColorMatchToTarget(&target, icm::CS_ENABLE);
    } else {
        dc->ColorMatchToTarget(nullptr, icm::CS_DISABLE);
    }
}

std::string CLumvexColorManager::CacheFileFor(const std::string& source, std::string* key) const
{
    std::string path = files::AbsolutePath(source);
    files::FileFacts facts;
    if (path.empty() || files::GetFileFacts(path, &facts) != ERROR_SUCCESS || facts.isFolder)
        return {};
    std::uint64_t time = (std::uint64_t(facts.lastWrite.dwHighDateTime) << 32) | facts.lastWrite.dwLowDateTime;
    *key = "lumvex-icm-cache 1\n" + path + "\n" + std::to_string(facts.device) + ":" + std::to_string(facts.inode) +
           ":" + std::to_string(facts.size) + ":" + std::to_string(time);
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.icm", static_cast<unsigned long long>(Fnv1a64(*key)));
    return files::Join(cacheFolder_, name);
}

bool CLumvexColorManager::ExtractProfile(ColorProfileSource* picture, const std::string& cacheFile,
                                         const std::string& key)
{
    if (!picture->IsPageReady())
        picture->LoadPageInfo();
    if (!picture->HasColorProfile())
        return false;
    std::string temp;
    if (files::MakeTempFile(cacheFolder_, "extract-", &temp) != ERROR_SUCCESS)
        return false;
    std::string bytes;
    bool read = picture->GetColorProfile(temp.c_str()) &&
                files::ReadWholeFile(temp, &bytes, icm::kMaxProfileSize) == ERROR_SUCCESS;
    files::DeleteFile(temp);
    if (!read)
        return false;
    // The picture is outside input: keep only a whole profile that can convert its pixels.
    icm::Profile profile = icm::Profile::FromMemory(bytes.data(), bytes.size());
    if (!profile.IsUsableAsInput())
        return false;
    std::size_t declared = (std::size_t(BYTE(bytes[0])) << 24) | (std::size_t(BYTE(bytes[1])) << 16) |
                           (std::size_t(BYTE(bytes[2])) << 8) | std::size_t(BYTE(bytes[3]));
    bytes.resize(declared);
    std::uint32_t keySize = static_cast<std::uint32_t>(key.size());
    bytes += key;
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((keySize >> (8 * i)) & 0xFF);
    bytes.append(kCacheMark, sizeof kCacheMark);
    return files::AtomicWriteFile(cacheFile, bytes) == ERROR_SUCCESS;
}

char* CLumvexColorManager::GetEmbeddedProfileFile(ColorProfileSource* picture)
{
    const char* name = picture ? picture->GetSourceName() : nullptr;
    if (!name || !*name)
        return nullptr;
    std::string key;
    std::string cacheFile = CacheFileFor(name, &key);
    bool identified = !cacheFile.empty();
    if (!identified) {
        // A source without a file of its own cannot be told from a later one of the same
        // name: its profile goes to a scratch name and is extracted again each time.
        key = std::string("lumvex-icm-cache 1\n") + name;
        char scratch[40];
        std::snprintf(scratch, sizeof scratch, "unidentified-%016llx.icm",
                      static_cast<unsigned long long>(Fnv1a64(key)));
        cacheFile = files::Join(cacheFolder_, scratch);
    }
    if (identified && CacheFileMatches(cacheFile, key))
        return NewStringCopy(cacheFile.c_str());

    std::int32_t count = noProfileImages_.GetCount();
    std::int32_t searched = count < kNoProfileSearchLimit ? count : kNoProfileSearchLimit;
    for (std::int32_t i = 0; i < searched; ++i)
        if (std::strcmp(noProfileImages_[i], name) == 0)
            return nullptr;

    if (ExtractProfile(picture, cacheFile, key))
        return NewStringCopy(cacheFile.c_str());

    if (noProfileImages_.GetCount() > kNoProfileSearchLimit)
        noProfileImages_.RemoveAll();
    noProfileImages_.Add(NewStringCopy(name));
    return nullptr;
}

bool CLumvexColorManager::ForgetNoProfileImage(const char* name, bool deleteCache)
{
    if (!name)
        return false;
    bool listed = false;
    for (std::int32_t i = 0; i < noProfileImages_.GetCount(); ++i) {
        char* item = noProfileImages_[i];
        if (std::strcmp(item, name) == 0) {
            noProfileImages_.RemoveAt(i);
            delete[] item;
            listed = true;
            break;
        }
    }
    if (!deleteCache)
        return listed;
    std::string key;
    std::string cacheFile = CacheFileFor(name, &key);
    return !cacheFile.empty() && DeleteCachedProfile(cacheFile.c_str());
}

bool CLumvexColorManager::DeleteCachedProfile(const char* cacheFile)
{
    if (!cacheFile)
        return false;
    std::string_view name = files::FileName(cacheFile);
    if (name.empty() || name == "." || name == "..")
        return false;
    return files::DeleteFile(files::Join(cacheFolder_, name)) == ERROR_SUCCESS;
}

bool CLumvexColorManager::GetProfileDescription(const char* path, char* text)
{
    constexpr std::size_t kTextSize = 260;
    if (!text)
        return false;
    text[0] = '\0';
    if (!path)
        return false;
    std::string description = icm::Profile::FromFile(path).Description();
    if (description.empty())
        return false;
    std::size_t n = Utf8CutLength(description.data(), description.size(), kTextSize - 1);
    std::memcpy(text, description.data(), n);
    text[n] = '\0';
    return true;
}

void CLumvexColorManager::PruneCache()
{
    std::vector<std::string> names;
    if (cacheFolder_.size() < 2 || files::ListFolder(cacheFolder_, &names) != ERROR_SUCCESS)
        return;
    std::vector<std::string> victims;
    for (const std::string& name : names) {
        if (name.empty() || name[0] == '.')
            continue;
        std::string path = files::Join(cacheFolder_, name);
        if (files::IsFolder(path))
            continue;
        victims.push_back(std::move(path));
        if (victims.size() >= static_cast<std::size_t>(kCachePruneCount))
            break;
    }
    if (victims.size() < static_cast<std::size_t>(kCachePruneCount))
        return;
    // Every file goes, not only those counted.
    for (const std::string& name : names)
        if (!name.empty() && name[0] != '.' && !files::IsFolder(files::Join(cacheFolder_, name)))
            files::DeleteFile(files::Join(cacheFolder_, name));
}

// ---- Painting ---------------------------------------------------------------------------

bool ColorMatchDib(icm::IcmContext* dc, const BITMAPINFOHEADER& header, RGBQUAD* colors, void* bits)
{
    if (!dc || !dc->IsICMOn() || header.biWidth <= 0 || header.biHeight == 0)
        return false;
    if (header.biBitCount <= 8 && header.biCompression == BI_RGB) {
        if (!colors || header.biBitCount == 0)
            return false;
        std::uint64_t entries = header.biClrUsed ? header.biClrUsed : (std::uint64_t(1) << header.biBitCount);
        if (entries > 256)
            return false;
        // The fourth byte of a colour-table entry is reserved and copied untouched.
        const icm::Transform* transform = dc->GetTransform(icm::PixelLayout::Bgra8);
        if (!transform)
            return false;
        transform->Apply(colors, static_cast<std::size_t>(entries));
        return true;
    }
    bool known = false;
    icm::PixelLayout layout = LayoutOf(header, &known);
    if (!known || !bits)
        return false;
    DWORD rowBytes = DibRowBytes(header.biWidth, header.biBitCount);
    if (rowBytes == 0)
        return false;
    const icm::Transform* transform = dc->GetTransform(layout);
    if (!transform)
        return false;
    std::uint64_t rows = header.biHeight < 0 ? -std::int64_t(header.biHeight) : std::int64_t(header.biHeight);
    BYTE* row = static_cast<BYTE*>(bits);
    for (std::uint64_t y = 0; y < rows; ++y, row += rowBytes)
        transform->Apply(row, static_cast<std::size_t>(header.biWidth));
    return true;
}

std::function<int(QWidget*, COptions*)>& CLumvexColorManager::OptionsDialog()
{
    static std::function<int(QWidget*, COptions*)> dialog;
    return dialog;
}

int CLumvexColorManager::ShowOptionsDialog(QWidget* parent)
{
    if (!options_ || !OptionsDialog())
        return IDCANCEL;
    return OptionsDialog()(parent, options_);
}
