// The stored forms of a set: the catalogue's settings block and the set file, and the names a
// set may have.
#include "dialogs/SyncSets.h"

#include "platform/files/Profile.h"
#include "platform/shell/Shell.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {

void PutInt(std::vector<BYTE>& block, std::size_t at, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        block[at + std::size_t(i)] = static_cast<BYTE>(bits >> (8 * i));
}

std::int32_t GetInt(const BYTE* block, std::size_t at)
{
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= std::uint32_t(block[at + std::size_t(i)]) << (8 * i);
    return static_cast<std::int32_t>(bits);
}

std::string GetPath(const BYTE* block, std::size_t at)
{
    const char* text = reinterpret_cast<const char*>(block + at);
    return std::string(text, strnlen(text, SyncSetSettings::kPathSize));
}

// Cut on a character boundary, so that a stored path is never half a character.
void PutPath(std::vector<BYTE>& block, std::size_t at, const std::string& path)
{
    std::size_t length = std::min(path.size(), SyncSetSettings::kPathSize - 1);
    while (length < path.size() && length > 0 && (static_cast<unsigned char>(path[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(block.data() + at, path.data(), length);
}

constexpr char kSection[] = "Settings";
constexpr char16_t kLeftOut[] = u"\"/:*?<>|\\";
constexpr int kNameBoxLimit = 259;

std::string ReadKey(const std::string& path, const char* key)
{
    char buffer[4096];
    GetPrivateProfileString(kSection, key, "", buffer, sizeof buffer, path.c_str());
    return buffer;
}

} // namespace

SyncSetSettings SyncSetSettings::NewSet(const std::string& sourcePath)
{
    SyncSetSettings settings;
    settings.sourcePath = sourcePath;
    settings.stopOnErrors = 1;
    settings.autoReplaceOldFiles = 1;
    settings.logFileDetails = 1;
    return settings;
}

std::vector<BYTE> SyncSetSettings::ToBlock() const
{
    std::vector<BYTE> block(kBlockSize, 0);
    PutInt(block, 0, conflictResult);
    PutPath(block, 4, sourcePath);
    PutPath(block, 264, destinationPath);
    PutPath(block, 524, logFilePath);
    PutInt(block, 784, stopOnErrors);
    PutInt(block, 788, autoReplaceOldFiles);
    PutInt(block, 792, logFileDetails);
    PutInt(block, 796, showCompletionDialog);
    PutInt(block, 800, destinationSignature);
    return block;
}

bool SyncSetSettings::FromBlock(const BYTE* block, std::size_t length, SyncSetSettings* settings)
{
    if (!block || length < kBlockSize)
        return false;
    settings->conflictResult = GetInt(block, 0);
    settings->sourcePath = GetPath(block, 4);
    settings->destinationPath = GetPath(block, 264);
    settings->logFilePath = GetPath(block, 524);
    settings->stopOnErrors = GetInt(block, 784) != 0 ? 1 : 0;
    settings->autoReplaceOldFiles = GetInt(block, 788) != 0 ? 1 : 0;
    settings->logFileDetails = GetInt(block, 792) != 0 ? 1 : 0;
    settings->showCompletionDialog = GetInt(block, 796) != 0 ? 1 : 0;
    settings->destinationSignature = GetInt(block, 800);
    return true;
}

QString FilterSyncSetName(const QString& text, bool* removed)
{
    QString name;
    int kept = 0;
    bool left = false;
    for (const QChar c : text) {
        if (kept >= kNameBoxLimit) {
            left = true;
            break;
        }
        if (std::char_traits<char16_t>::find(kLeftOut, std::size(kLeftOut) - 1, c.unicode())) {
            left = true;
            continue;
        }
        name += c;
        ++kept;
    }
    if (removed)
        *removed = left;
    return name;
}

bool IsBlankName(const std::string& text)
{
    return QString::fromStdString(text).trimmed().isEmpty();
}

bool IsSyncSetName(const std::string& name)
{
    if (name.size() > kSyncSetNameLimit || IsBlankName(name) || name.front() == '.' ||
        name.find_first_of(std::string("\r\n\t\0", 4)) != std::string::npos)
        return false;
    bool removed = false;
    FilterSyncSetName(QString::fromStdString(name), &removed);
    return !removed && QString::fromStdString(name).toStdString() == name; // valid UTF-8 only
}

std::string SyncSettingsFolder()
{
    return shell::GetSpecialFolder(shell::SpecialFolder::LocalAppData) + "/Qor Systems/Sync";
}

std::string DefaultSyncLogPath()
{
    return SyncSettingsFolder() + "/sync.log";
}

std::string GetSyncSetFilePath(const std::string& name, bool create, const std::string& folder)
{
    if (!IsSyncSetName(name))
        return std::string();
    if (create) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    }
    return folder + "/" + name + ".ini";
}

bool WriteSyncSettingsFile(const SyncSetSettings& s, const std::string& name, const std::string& folder)
{
    const std::string file = GetSyncSetFilePath(name, true, folder);
    if (file.empty())
        return false;
    const auto number = [](std::int32_t value) { return std::to_string(value); };
    const std::pair<const char*, std::string> keys[] = {
        {"ConflictResult", number(s.conflictResult)},
        {"srcpath", s.sourcePath},
        {"dstpath", s.destinationPath},
        {"LogFilePath", s.logFilePath},
        {"StopOnErrors", number(s.stopOnErrors)},
        {"AutoReplaceOldFiles", number(s.autoReplaceOldFiles)},
        {"LogFileDetails", number(s.logFileDetails)},
        {"ShowCompletionDiag", number(s.showCompletionDialog)},
        {"DestDriveSignature", number(s.destinationSignature)},
        {"syncname", name},
    };
    bool written = true;
    for (const auto& [key, value] : keys)
        written = WritePrivateProfileString(kSection, key, value.c_str(), file.c_str()) && written;
    return written;
}

bool ReadSyncSettingsFile(const std::string& path, SyncSetSettings* settings, std::string* name)
{
    // A file without the key answers whatever default it is given; a file may hold any one text.
    char probe[8];
    const auto answers = [&](const char* fallback) {
        return GetPrivateProfileString(kSection, "dstpath", fallback, probe, sizeof probe, path.c_str()) == 1 &&
               probe[0] == fallback[0];
    };
    if (answers("\x01") && answers("\x02"))
        return false;
    const auto number = [&path](const char* key) {
        return static_cast<std::int32_t>(GetPrivateProfileInt(kSection, key, 0, path.c_str()));
    };
    SyncSetSettings s;
    s.conflictResult = number("ConflictResult");
    s.sourcePath = ReadKey(path, "srcpath");
    s.destinationPath = ReadKey(path, "dstpath");
    s.logFilePath = ReadKey(path, "LogFilePath");
    s.stopOnErrors = number("StopOnErrors") ? 1 : 0;
    s.autoReplaceOldFiles = number("AutoReplaceOldFiles") ? 1 : 0;
    s.logFileDetails = number("LogFileDetails") ? 1 : 0;
    s.showCompletionDialog = number("ShowCompletionDiag") ? 1 : 0;
    s.destinationSignature = number("DestDriveSignature");
    *settings = s;
    if (name)
        *name = ReadKey(path, "syncname");
    return true;
}
