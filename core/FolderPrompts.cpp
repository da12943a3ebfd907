#include "core/FolderPrompts.h"

#include "core/PathUtils.h"
#include "core/WindowUtils.h"
#include "platform/base/LastError.h"
#include "platform/files/Paths.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFileDialog>

#include <cstring>
#include <string>

namespace {

constexpr UINT kNewFolderFailedCaption = 3001;

bool CreateFolderSettingLastError(const char* path)
{
    if (!path || !*path) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    LONG rc = files::CreateFolders(path);
    if (rc != ERROR_SUCCESS)
        SetLastError(static_cast<DWORD>(rc));
    return rc == ERROR_SUCCESS;
}

// The nearest folder that exists: the path itself, else its parents, else the home folder.
QString NearestExistingFolder(const std::string& path)
{
    QString candidate = QString::fromStdString(path);
    while (!candidate.isEmpty()) {
        if (QFileInfo(candidate).isDir())
            return QDir::cleanPath(candidate);
        int slash = candidate.lastIndexOf('/');
        if (slash < 0)
            break;
        candidate = slash == 0 ? QStringLiteral("/") : candidate.left(slash);
        if (candidate == QStringLiteral("/"))
            return candidate;
    }
    return QDir::homePath();
}

// Runs the dialog; the chosen folder's absolute path, empty when cancelled.
std::string RunFolderDialog(HWND owner, const char* title, const QString& startFolder, bool allowNewFolder)
{
    QFileDialog dialog(WidgetFromHandle(owner), QString::fromUtf8(title ? title : ""), startFolder);
    dialog.setFileMode(QFileDialog::Directory);
    // Our own dialog on every desktop, so that the new-folder rule holds everywhere.
    QFileDialog::Options options = QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog;
    if (!allowNewFolder)
        options |= QFileDialog::ReadOnly;
    dialog.setOptions(options);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return QDir::cleanPath(dialog.selectedFiles().first()).toStdString();
}

}  // namespace

bool CreateFolderOrReport(const char* path, bool quiet)
{
    if (CreateFolderSettingLastError(path))
        return true;
    if (!quiet)
        ShowSystemErrorMessage(nullptr, "New Folder Failed");
    return false;
}

bool CreateFolderOrReportRes(const char* path, HINSTANCE instance, HWND owner)
{
    if (CreateFolderSettingLastError(path))
        return true;
    ShowFileOperationError(instance, owner, kNewFolderFailedCaption);
    return false;
}

bool BrowseForFolderPath(HWND owner, char* path, const char* title, bool allowNewFolder)
{
    if (!path)
        return false;
    std::string chosen = RunFolderDialog(owner, title, NearestExistingFolder(path), allowNewFolder);
    if (chosen.empty() || chosen.size() >= MAX_PATH)
        return false;
    std::memcpy(path, chosen.c_str(), chosen.size() + 1);
    return true;
}

bool BrowseForFolderIDList(HWND owner, const char* title, LPCITEMIDLIST start, LPITEMIDLIST* chosen,
                           bool allowNewFolder)
{
    if (!chosen)
        return false;
    *chosen = nullptr;
    shell::ItemIdRecord record;
    QString startFolder = QDir::homePath();
    if (start && shell::ItemIdListToRecord(start, &record) && record.root == shell::ShellRoot::FileSystem)
        startFolder = NearestExistingFolder(record.path);
    std::string folder = RunFolderDialog(owner, title, startFolder, allowNewFolder);
    if (folder.empty())
        return false;
    *chosen = shell::ItemIdListFromPath(folder);
    return *chosen != nullptr;
}
