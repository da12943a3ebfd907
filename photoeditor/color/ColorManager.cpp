#include "photoeditor/color/ColorManager.h"

#include "photoeditor/color/ColorSettingsDlg.h"
#include "photoeditor/color/EmbeddedProfile.h"
#include "platform/files/Paths.h"
#include "platform/settings/Registry.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr std::size_t kMaxFileName = 255;

std::string ReadText(HKEY key, const char* name)
{
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueEx(key, name, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ || size == 0)
        return {};
    std::string text(size, '\0');
    if (RegQueryValueEx(key, name, &type, reinterpret_cast<BYTE*>(text.data()), &size) != ERROR_SUCCESS)
        return {};
    text.resize(std::min<std::size_t>(size, text.size()));
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

void WriteText(HKEY key, const char* name, const std::string& text)
{
    RegSetValueEx(key, name, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), static_cast<DWORD>(text.size() + 1));
}

// The last part of a path, cut to fit a file name with room for the suffix, on a character
// boundary.
std::string PlainName(const std::string& path, std::size_t room)
{
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name == "." || name == "..")
        name.clear();
    if (name.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    return name;
}

bool IsRealFolder(const std::string& folder)
{
    struct stat info {};
    return !folder.empty() && ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A fresh file in a real folder, made exclusively: a name already there (ours from an earlier
// run, or anything else) is removed first rather than written through.
bool WriteFreshFile(const std::string& folder, const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    if (!IsRealFolder(folder))
        return false;
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            break;
        done += static_cast<std::size_t>(wrote);
    }
    const bool ok = ::close(fd) == 0 && done == bytes.size();
    if (!ok)
        ::unlink(path.c_str());
    return ok;
}

bool IsCacheFile(const std::string& folder, const char* name)
{
    const std::size_t length = std::strlen(name);
    if (name[0] == '.' || length < 4 || std::strcmp(name + length - 4, ".icm") != 0)
        return false;
    struct stat info {};
    const std::string path = files::Join(folder, name);
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR);
}

LONG IntentToLcs(int intent)
{
    switch (intent) {
    case 0: return icm::LCS_GM_IMAGES;
    case 1: return icm::LCS_GM_GRAPHICS;
    case 2: return icm::LCS_GM_BUSINESS;
    case 3: return icm::LCS_GM_ABS_COLORIMETRIC;
    default: return 0;
    }
}

} // namespace

bool ColorMgmtSettings::DiffersFrom(const ColorMgmtSettings& other) const
{
    return enabled != other.enabled || proofing != other.proofing || useEmbedded != other.useEmbedded ||
           basicIntent != other.basicIntent || proofIntent != other.proofIntent || inputProfile != other.inputProfile ||
           monitorProfile != other.monitorProfile || printerProfile != other.printerProfile ||
           proofProfile != other.proofProfile;
}

std::vector<std::string> ColorProfileFolders()
{
    std::vector<std::string> folders;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (dataHome && *dataHome)
        folders.push_back(files::Join(dataHome, "icc"));
    else if (home && *home)
        folders.push_back(files::Join(home, ".local/share/icc"));
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::string dirs = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        if (end > start)
            folders.push_back(files::Join(dirs.substr(start, end - start), "color/icc"));
        start = end + 1;
    }
    return folders;
}

CMSColorManager::CMSColorManager()
    : runDialog_([](QWidget* parent, ColorMgmtSettings& settings, const std::string& imagePath,
                    const std::string& helpFile) {
          CMSColorSettingsDlg dialog(parent, settings, imagePath, helpFile);
          if (dialog.DoModal() != IDOK)
              return false;
          settings = dialog.Result();
          return true;
      })
{
}

CMSColorManager::~CMSColorManager()
{
    icm::DeleteColorSpace(colorSpace_);
    colorSpace_ = nullptr;
    ClearCache();
}

void CMSColorManager::Init(const std::string& settingsPath, const std::string& cacheFolder, const std::string& helpFile)
{
    keyPath_ = settingsPath;
    if (!keyPath_.empty() && keyPath_.back() != '\\')
        keyPath_ += '\\';
    keyPath_ += "ColorMgmt";
    cacheFolder_ = cacheFolder;
    if (!cacheFolder_.empty() && cacheFolder_.back() != '/')
        cacheFolder_ += '/';
    helpFile_ = helpFile;
    LoadSettings();
    CreateColorSpace({});
}

void CMSColorManager::LoadSettings()
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, keyPath_.c_str(), KEY_READ, &key) != ERROR_SUCCESS)
        return;
    auto text = [key](const char* name, std::string* field) {
        std::string value = ReadText(key, name);
        if (!value.empty())
            *field = std::move(value);
    };
    auto flag = [key](const char* name, const char* on, int* field) {
        const std::string value = ReadText(key, name);
        if (!value.empty())
            *field = value == on ? 1 : 0;
    };
    auto number = [key](const char* name, int* field) {
        const std::string value = ReadText(key, name);
        if (!value.empty())
            *field = std::atoi(value.c_str());
    };
    text("InputProfile", &settings_.inputProfile);
    flag("Enable", "1", &settings_.enabled);
    flag("Type", "Proof", &settings_.proofing);
    flag("UseEmbedded", "TRUE", &settings_.useEmbedded);
    text("MonitorProfile", &settings_.monitorProfile);
    text("PrinterProfile", &settings_.printerProfile);
    number("BasicIntent", &settings_.basicIntent);
    number("ProofIntent", &settings_.proofIntent);
    text("ProofProfile", &settings_.proofProfile);
    RegCloseKey(key);
}

void CMSColorManager::SaveSettings() const
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, keyPath_.c_str(), KEY_WRITE, &key) != ERROR_SUCCESS)
        return;
    WriteText(key, "InputProfile", settings_.inputProfile);
    WriteText(key, "Enable", settings_.enabled ? "1" : "0");
    WriteText(key, "Type", settings_.proofing ? "Proof" : "Basic");
    WriteText(key, "UseEmbedded", settings_.useEmbedded ? "TRUE" : "FALSE");
    WriteText(key, "MonitorProfile", settings_.monitorProfile);
    WriteText(key, "PrinterProfile", settings_.printerProfile);
    WriteText(key, "BasicIntent", std::to_string(settings_.basicIntent));
    WriteText(key, "ProofIntent", std::to_string(settings_.proofIntent));
    WriteText(key, "ProofProfile", settings_.proofProfile);
    RegCloseKey(key);
}

int CMSColorManager::ShowSettingsDialog(const std::string& imagePath, QWidget* parent)
{
    ColorMgmtSettings chosen = settings_;
    if (!runDialog_ || !runDialog_(parent, chosen, imagePath, helpFile_))
        return 0;
    return TakeDialogResult(chosen);
}

int CMSColorManager::TakeDialogResult(const ColorMgmtSettings& chosen)
{
    const bool changed = chosen.DiffersFrom(settings_);
    if (changed)
        settings_ = chosen;
    settings_.saveAsDefault = chosen.saveAsDefault;
    if (settings_.saveAsDefault)
        SaveSettings();
    return changed ? 1 : 0;
}

icm::HCOLORSPACE CMSColorManager::CreateColorSpace(const std::string& imagePath)
{
    record_ = icm::LOGCOLORSPACE{};
    record_.lcsSignature = icm::LCS_SIGNATURE;
    record_.lcsVersion = 0x400;
    record_.lcsSize = sizeof(icm::LOGCOLORSPACE);
    record_.lcsCSType = icm::LCS_CALIBRATED_RGB;
    record_.lcsIntent = IntentToLcs(settings_.proofing ? settings_.proofIntent : settings_.basicIntent);
    std::string file;
    if (settings_.useEmbedded && !imagePath.empty())
        file = ExtractEmbeddedProfile(imagePath);
    if (file.empty())
        file = settings_.inputProfile;
    // The record's name field is fixed; a longer path cannot be named in it and stands for sRGB.
    if (file.size() < sizeof record_.lcsFilename)
        std::memcpy(record_.lcsFilename, file.c_str(), file.size() + 1);
    icm::DeleteColorSpace(colorSpace_);
    colorSpace_ = icm::CreateColorSpace(&record_);
    return colorSpace_;
}

std::string CMSColorManager::ExtractEmbeddedProfile(const std::string& imagePath)
{
    FileByteSource source(imagePath);
    if (!source.IsOpen())
        return {};
    std::vector<std::uint8_t> profile;
    if (!ReadEmbeddedProfile(source, &profile))
        return {};
    const std::string cacheFile = MakeCacheFileName(imagePath);
    if (cacheFile.empty() || !WriteFreshFile(cacheFolder_, cacheFile, profile))
        return {};
    return cacheFile;
}

std::string CMSColorManager::MakeCacheFileName(const std::string& imagePath) const
{
    if (cacheFolder_.empty())
        return {};
    std::string stamp;
    struct stat info {};
    if (::stat(imagePath.c_str(), &info) == 0) {
        std::tm local{};
        const std::time_t when = info.st_mtime;
        if (::localtime_r(&when, &local)) {
            char text[64];
            std::snprintf(text, sizeof text, "%d-%d%d%d", local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
            stamp = text;
        }
    }
    const std::string suffix = "[" + stamp + "].icm";
    return cacheFolder_ + PlainName(imagePath, kMaxFileName - suffix.size()) + suffix;
}

BOOL CMSColorManager::DeleteCachedProfile(const std::string& path)
{
    const std::string name = PlainName(path, kMaxFileName);
    if (cacheFolder_.empty() || name.empty() || !IsRealFolder(cacheFolder_))
        return FALSE;
    return ::unlink((cacheFolder_ + name).c_str()) == 0 ? TRUE : FALSE;
}

void CMSColorManager::ClearCache() const
{
    if (!IsRealFolder(cacheFolder_))
        return;
    std::vector<std::string> names;
    if (DIR* folder = ::opendir(cacheFolder_.c_str())) {
        while (const dirent* entry = ::readdir(folder)) {
            if (IsCacheFile(cacheFolder_, entry->d_name))
                names.emplace_back(entry->d_name);
        }
        ::closedir(folder);
    }
    if (names.size() < static_cast<std::size_t>(kProfileCacheLimit))
        return;
    for (const std::string& name : names)
        ::unlink((cacheFolder_ + name).c_str());
}

EditColorState CMSColorManager::DisplayColorState() const
{
    EditColorState state;
    state.on = settings_.enabled != 0;
    state.monitorProfile = icm::ResolveProfilePath(settings_.monitorProfile);
    state.inputProfile = colorSpace_ ? colorSpace_->ProfilePath() : std::string();
    if (settings_.proofing)
        state.outputProfile = icm::ResolveProfilePath(settings_.proofProfile);
    state.intent = icm::IntentFromLcs(record_.lcsIntent);
    return state;
}

icm::Transform CMSColorManager::CreateDisplayTransform(icm::PixelLayout layout) const
{
    const EditColorState state = DisplayColorState();
    if (!state.on)
        return {};
    auto load = [](const std::string& path) {
        icm::Profile profile = path.empty() ? icm::Profile() : icm::Profile::FromFile(path);
        return profile.IsValid() ? std::move(profile) : icm::Profile::SRGB();
    };
    const icm::Profile input = load(state.inputProfile);
    const icm::Profile monitor = load(state.monitorProfile);
    if (state.outputProfile.empty())
        return icm::Transform::Create(input, monitor, layout, state.intent);
    const icm::Profile proof = load(state.outputProfile);
    return icm::Transform::Create(input, monitor, layout, state.intent, &proof, icm::kRelativeColorimetric);
}
