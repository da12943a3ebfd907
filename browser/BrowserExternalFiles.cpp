// The files and arguments that the browser's outside programs take: the editors' argument
// vectors and list file, the synchronisation settings block and settings file, the drive
// signature of a synchronisation destination, and the help context of the focused pane.

#include "browser/BrowserExternal.h"

#include "browser/Browser.h"
#include "platform/files/Paths.h"
#include "platform/files/Profile.h"
#include "platform/files/Volumes.h"
#include "platform/shell/Shell.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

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
    return std::string(text, strnlen(text, SyncSettings::kPathSize));
}

void PutPath(std::vector<BYTE>& block, std::size_t at, const std::string& path)
{
    const std::size_t length = std::min(path.size(), SyncSettings::kPathSize - 1);
    std::memcpy(block.data() + at, path.data(), length);
}

// A project name names one file in the settings folder: no folder part, no hidden or
// relative name, no line end that the profile would refuse.
bool IsPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos && name.find('\n') == std::string::npos &&
           name.find('\r') == std::string::npos && name.front() != '.';
}

} // namespace

bool AcceptsFileList(PhotoEditor& editor)
{
    return editor.SupportsFileList();
}

EditorLaunch BuildEditorLaunch(PhotoEditor& editor, const std::vector<std::string>& paths)
{
    EditorLaunch launch;
    if (paths.empty())
        return launch;
    if (!editor.multipleFiles) {
        launch.argv = EditorCommand(editor, {paths.front()});
        return launch;
    }
    if (paths.size() > 1 && AcceptsFileList(editor)) {
        launch.listLines = paths;
        launch.argv = {editor.path, "/FileList", std::string()}; // the list file's path, once written
        return launch;
    }
    launch.argv = EditorCommand(editor, paths);
    return launch;
}

std::string WriteEditorListFile(const std::vector<std::string>& lines)
{
    const std::string folder = shell::GetSpecialFolder(shell::SpecialFolder::Cache) + "/lumvex";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::string name = folder + "/QXLXXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return std::string();
    fchmod(fd, S_IRUSR | S_IWUSR);
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += std::size_t(n);
    }
    const bool closed = close(fd) == 0;
    if (written != text.size() || !closed) {
        unlink(name.c_str());
        return std::string();
    }
    return name;
}

std::vector<BYTE> SyncSettings::ToBlock() const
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

bool SyncSettings::FromBlock(const BYTE* block, std::size_t length, SyncSettings* settings)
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

bool CBrowser::WriteSyncProjectFile(const BYTE* block, std::size_t length, const std::string& name)
{
    SyncSettings settings;
    return SyncSettings::FromBlock(block, length, &settings) && WriteSyncSettingsFile(settings, name);
}

std::string SyncSettingsFolder()
{
    return shell::GetSpecialFolder(shell::SpecialFolder::LocalAppData) + "/Qor Systems/Sync";
}

bool WriteSyncSettingsFile(const SyncSettings& s, const std::string& projectName, const std::string& folder)
{
    if (!IsPlainFileName(projectName))
        return false;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string file = folder + "/" + projectName + ".ini";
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
        {"syncname", projectName},
    };
    bool written = true;
    for (const auto& [key, value] : keys)
        written = WritePrivateProfileString("Settings", key, value.c_str(), file.c_str()) && written;
    return written;
}

std::int32_t SyncDriveSignatureOf(const files::VolumeInfo& volume)
{
    return volume.network ? 0 : static_cast<std::int32_t>(volume.serial);
}

std::int32_t SyncDriveSignature(const std::string& destination)
{
    if (destination.empty() || destination.rfind("\\\\", 0) == 0 || destination.rfind("//", 0) == 0)
        return 0;
    files::VolumeInfo volume;
    if (files::GetVolumeInfo(destination, &volume) != ERROR_SUCCESS)
        return 0;
    return SyncDriveSignatureOf(volume);
}

int HelpContextOfPane(int paneKind, bool selectiveBrowsing)
{
    switch (paneKind) {
    case kFolderPane: return 21;
    case kCategoryPane: return 22;
    case kCalendarPane: return 23;
    case kImageBasketPane: return 27;
    case kFileListPane: return selectiveBrowsing ? 28 : 20;
    case kSearchPane: return 24;
    case kPropertiesPane: return 26;
    default: return -1;
    }
}
