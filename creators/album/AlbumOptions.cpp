#include "creators/album/AlbumOptions.h"

#include "core/Options.h"
#include "core/RegKey.h"

#include <strings.h>

#include <cstring>

namespace {

constexpr char kRecentFiles[] = "RecentFiles";
constexpr char kSaveProject[] = "SaveProject";
constexpr char kFlashSettings[] = "CorvantineFlashEx";

void ResetBand(CorvantineTextBand& band, const LOGFONT& font)
{
    band = CorvantineTextBand{};
    band.font = font;
}

} // namespace

void CorvantineFlashSettings::SetColor(std::uint32_t rgb)
{
    red = static_cast<BYTE>(rgb >> 16);
    green = static_cast<BYTE>(rgb >> 8);
    blue = static_cast<BYTE>(rgb);
}

void CorvantineFlashSettings::LoadRememberedFlag(RegKey& key)
{
    DWORD size = 0;
    BYTE* stored = key.ReadValueAlloc(kFlashSettings, &size);
    if (stored && size > offsetof(CorvantineFlashSettings, saveProject))
        saveProject = stored[offsetof(CorvantineFlashSettings, saveProject)];
    delete[] stored;
}

CCorvantineOptions::CCorvantineOptions() : root_(HKEY_CURRENT_USER), keyPath_(kOptionsKeyPath)
{
    recentFiles_.SetOwnsItems(true);
    Load();
}

CCorvantineOptions::~CCorvantineOptions()
{
    Save();
}

void CCorvantineOptions::Load()
{
    RegKey key;
    key.Open(root_, keyPath_.c_str());
    key.ReadMultiString(kRecentFiles, recentFiles_);
    saveProject_ = static_cast<std::int32_t>(key.ReadDword(kSaveProject, 1));
    flash_.LoadRememberedFlag(key);
    ResetShowSettings();
}

void CCorvantineOptions::Save()
{
    RegKey key;
    key.Open(root_, keyPath_.c_str());
    key.WriteMultiString(kRecentFiles, recentFiles_);
    key.WriteDword(kSaveProject, static_cast<DWORD>(saveProject_));
    key.WriteBinary(kFlashSettings, &flash_, sizeof flash_);
}

void CCorvantineOptions::ResetShowSettings()
{
    LOGFONT font{};
    GetDefaultGuiFont(&font);
    show_ = CorvantineShowSettings{};
    ResetBand(show_.header, font);
    ResetBand(show_.footer, font);
    ResetBand(show_.caption, font);
}

void CCorvantineOptions::AddRecentFile(const char* path)
{
    if (!path)
        return;
    for (std::int32_t i = recentFiles_.GetCount() - 1; i >= 0; --i)
        if (strcasecmp(recentFiles_[i], path) == 0)
            recentFiles_.DeleteAt(i);
    while (recentFiles_.GetCount() > kMaxRecentFiles - 1)
        recentFiles_.DeleteAt(recentFiles_.GetCount() - 1);
    recentFiles_.InsertAt(0, NewStringCopy(path));
}
