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

bool CBrowser::WriteSyncProjectFile(const BYTE* block, std::size_t length, const std::string& name)
{
    SyncSettings settings;
    return SyncSettings::FromBlock(block, length, &settings) && WriteSyncSettingsFile(settings, name);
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
