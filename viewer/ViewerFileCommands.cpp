// The viewer's file commands on the current picture: open more files, delete (to the trash or
// for good), rename to a plain name, copy or move into another folder. The batch conversions
// wait for the batch tools and stay disabled.

#include "core/OptionsPanes.h"
#include "core/RegKey.h"
#include "core/ShellUtils.h"
#include "model/FileOperation.h"
#include "model/ModelResources.h"
#include "platform/base/LastError.h"
#include "platform/files/CopyMove.h"
#include "platform/files/Paths.h"
#include "platform/files/Trash.h"
#include "platform/ui/Dialogs.h"
#include "viewer/ViewerFiles.h"
#include "viewer/ViewerSettings.h"

#include <QFileDialog>
#include <QGuiApplication>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <vector>

using namespace viewer_detail;

namespace {

constexpr char kExplorerAdvancedKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";

struct DeleteSettings {
    int confirmDelete = 1;
    int useRecycleBin = 1;
};

DeleteSettings ReadDeleteSettings(COptions* options)
{
    DeleteSettings s;
    if (!options)
        return s;
    LockHolder<CFileOperationOptions> o(options->GetFileOperationOptions());
    s.confirmDelete = o->confirmDelete;
    s.useRecycleBin = o->useRecycleBin;
    return s;
}

bool ExitAfterDelete(COptions* options)
{
    if (!options)
        return false;
    LockedSharedPtr<CViewerOptions> area = options->GetViewerOptions();
    LockHolder<CViewerOptions> o(area);
    return o->exitAfterDelete != 0;
}

bool PathExists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found && !error;
}

bool CanChangeFolderOf(const std::string& path)
{
    return !path.empty() && access(files::ParentPath(path).c_str(), W_OK) == 0;
}

} // namespace

std::string NameShownForRename(const std::string& fileName, bool hideExtensions, std::string* kept)
{
    kept->clear();
    const std::size_t dot = fileName.rfind('.');
    if (!hideExtensions || dot == std::string::npos || dot == 0)
        return fileName;
    *kept = fileName.substr(dot);
    return fileName.substr(0, dot);
}

std::string NameAfterRename(const std::string& typed, const std::string& kept)
{
    if (kept.empty())
        return typed;
    const std::size_t dot = typed.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : typed.substr(dot);
    return extension == kept ? typed : typed + kept;
}

bool DesktopHidesExtensions()
{
    RegKey key;
    if (key.OpenReadKey(HKEY_CURRENT_USER, kExplorerAdvancedKey) != ERROR_SUCCESS)
        return false;
    return key.ReadDword("HideFileExt", 0) != 0;
}

// A name is taken when a file of the folder has it, or has it before its extension (the save
// that follows adds the extension of the format the user picks).
static bool NameTaken(const std::vector<std::string>& names, const std::string& candidate)
{
    for (const std::string& name : names) {
        const std::size_t dot = name.rfind('.');
        if (name == candidate || (dot != std::string::npos && name.compare(0, dot, candidate) == 0 &&
                                  dot == candidate.size()))
            return true;
    }
    return false;
}

std::string UniqueFileName(const std::string& folder, const std::string& name, const std::string& extension,
                           char separator)
{
    std::vector<std::string> names;
    files::ListFolder(folder, &names);
    std::string candidate = name;
    for (int n = 1; NameTaken(names, candidate + extension) && n < 100000; ++n)
        candidate = name + separator + std::to_string(n);
    return candidate + extension;
}

// ---- The host's defaults: the disk alone ------------------------------------------------------

bool ViewerHost::DeletePictureFile(HWND, const std::string& path, bool forGood)
{
    return (forGood ? files::DeleteFile(path) : files::MoveToTrash(path)) == ERROR_SUCCESS;
}

bool ViewerHost::RenamePictureFile(HWND, const std::string& path, const std::string& newName)
{
    const LONG rc = files::RenameNoReplace(path, files::ParentPath(path) + "/" + newName);
    SetLastError(static_cast<DWORD>(rc));
    return rc == ERROR_SUCCESS;
}

int ViewerHost::TransferPictureFile(HWND, const std::string& path, const std::string& folder, bool move,
                                    std::string* created)
{
    *created = folder + "/" + std::string(files::FileName(path));
    const LONG rc = move ? files::MovePath(path, *created) : files::CopyPath(path, *created);
    if (rc == ERROR_SUCCESS)
        return FILEOP_DONE;
    SetLastError(static_cast<DWORD>(rc));
    return FILEOP_SYSTEM_ERROR;
}

bool ViewerPictures::CurrentFileExists() const
{
    const std::string path = GetCurrentPath();
    return !path.empty() && PathExists(path);
}

// ---- Delete ------------------------------------------------------------------------------------

int ViewerPictures::AskDiscardEdits()
{
    return MessageBox(frameHandle_, kDeleteEditedText, kDeleteEditedCaption, MB_YESNOCANCEL | MB_ICONQUESTION);
}

bool ViewerPictures::DeleteCurrentFile(bool permanent)
{
    if (Host().GetEditedPicture() || showsEditedPicture_) {
        if (AskDiscardEdits() != IDYES)
            return false;
        showsEditedPicture_ = false;
        Host().ClearEditHistory();
    }
    const std::string path = GetCurrentPath();
    if (!CanChangeFolderOf(path))
        return false;
    const bool wasPlaying = autoPlayRunning_;
    StopAutoPlay();
    const bool wasLoading = PageIncomplete(currentImage_);
    if (wasLoading)
        imageView_->StopLoading();
    const DeleteSettings settings = ReadDeleteSettings(options_);
    const bool forGood = permanent || settings.useRecycleBin == 0;
    const bool ctrl = (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) != 0;
    if (settings.confirmDelete && !ctrl) {
        char text[1024];
        std::snprintf(text, sizeof text, ModelString(forGood ? IDS_DELETE_ONE : IDS_TRASH_ONE),
                      std::string(files::FileName(path)).c_str());
        if (AskFileQuestion(text, ModelString(IDS_DELETE_CAPTION)) != IDYES)
            return false;
    }
    if (!Host().DeletePictureFile(frameHandle_, path, forGood) || PathExists(path)) {
        if (wasLoading)
            ReloadPicture(false, true);
        if (wasPlaying && GetCount() > 1)
            StartAutoPlay();
        return false;
    }
    Host().OnFileDeleted(path);
    if (ExitAfterDelete(options_)) {
        Host().ExitViewer();
        return true;
    }
    RemoveCurrentPicture(true);
    if (wasPlaying && GetCount() > 1)
        StartAutoPlay();
    return true;
}

int ViewerPictures::AskFileQuestion(const std::string& text, const std::string& caption)
{
    return MessageBox(frameHandle_, text.c_str(), caption.c_str(), MB_YESNO | MB_ICONWARNING);
}

// ---- Rename ------------------------------------------------------------------------------------

bool ViewerPictures::AskNewName(std::string* name)
{
    return EditFileNameDialog(frameHandle_, name) == IDOK;
}

void ViewerPictures::WarnInvalidName(const std::string& name)
{
    ValidateFileName(frameHandle_, name.c_str());
}

bool ViewerPictures::RenameCurrentFile()
{
    const std::string path = GetCurrentPath();
    if (!CanChangeFolderOf(path))
        return false;
    std::string kept;
    std::string name = NameShownForRename(std::string(files::FileName(path)), DesktopHidesExtensions(), &kept);
    if (!AskNewName(&name))
        return false;
    // Only a plain name in the same folder: a separator or ".." would put the file elsewhere.
    const std::string newName = NameAfterRename(name, kept);
    if (!ValidateFileName(nullptr, newName.c_str())) {
        WarnInvalidName(newName);
        return false;
    }
    if (PageIncomplete(currentImage_))
        imageView_->StopLoading();
    const std::string target = files::ParentPath(path) + "/" + newName;
    if (target == path)
        return true;
    if (!Host().RenamePictureFile(frameHandle_, path, newName))
        return false;
    pictures_[static_cast<std::size_t>(currentIndex_)] = target;
    // The picture is held under its old name: it is opened again under the new one.
    ShowPicture(currentIndex_, true);
    Host().OnFileRenamed(path, target);
    Host().RefreshStatusTexts();
    Host().UpdateTitle();
    Host().ApplyTextOverlays();
    return true;
}

// ---- Copy and move -----------------------------------------------------------------------------

bool ViewerPictures::ChooseTargetFolder(bool move, std::string* folder)
{
    if (const int answer = Host().ChooseTransferFolder(move, GetCurrentPath(), folder); answer >= 0)
        return answer == 1 && !folder->empty();
    const QString chosen = QFileDialog::getExistingDirectory(frame_, QString(), QString::fromStdString(*folder),
                                                             QFileDialog::DontUseNativeDialog);
    if (chosen.isEmpty())
        return false;
    *folder = chosen.toStdString();
    return true;
}

bool ViewerPictures::CopyOrMoveCurrentFile(bool move)
{
    const std::string path = GetCurrentPath();
    if (path.empty())
        return false;
    const bool wasPlaying = autoPlayRunning_;
    StopAutoPlay();
    const std::string historyKey = options_ ? options_->GetKeyPath() : std::string(kOptionsKeyPath);
    std::string folder = TransferStartFolder(historyKey.c_str(), files::ParentPath(path));
    if (!ChooseTargetFolder(move, &folder)) {
        if (wasPlaying && GetCount() > 1)
            StartAutoPlay();
        return false;
    }
    RememberTransferDestination(historyKey.c_str(), folder);
    if (PageIncomplete(currentImage_))
        imageView_->StopLoading();
    std::string target;
    int code = FILEOP_FAILED;
    if (folder + "/" + std::string(files::FileName(path)) == path)
        SetLastError(static_cast<DWORD>(ERROR_FILE_EXISTS));
    else
        code = Host().TransferPictureFile(frameHandle_, path, folder, move, &target);
    if (code == FILEOP_DONE) {
        Host().OnFilesCopied({path}, {target}, move);
    } else if (code != FILEOP_CANCELLED && code != FILEOP_OVERWRITE_DECLINED && code != FILEOP_SKIPPED &&
               code != FILEOP_PATH_TOO_LONG && code != FILEOP_NO_PATH) {
        // The user declined or was told already; anything else is told here.
        std::string text;
        SystemErrorText(GetLastError(), text);
        ShowFileMessage(text);
    }
    const bool done = code == FILEOP_DONE;
    if (ExitAfterDelete(options_) && done) {
        Host().ExitViewer();
        return true;
    }
    DropMissingPictures();
    if (wasPlaying && GetCount() > 1)
        StartAutoPlay();
    return done;
}

void ViewerPictures::ShowFileMessage(const std::string& text)
{
    MessageBox(frameHandle_, text.c_str(), kErrorCaption, MB_OK | MB_ICONWARNING);
}

// ---- The commands ------------------------------------------------------------------------------

void ViewerPictures::InitFileListCommands()
{
    auto outsideEditing = [this](std::function<void()> run) {
        return [this, run] {
            if (!editMode_)
                run();
        };
    };
    commands_.On(ID_VIEWER_OPEN, outsideEditing([this] { OpenFilesDialog(); }));
    commands_.On(ID_VIEWER_DELETE, outsideEditing([this] {
                     DeleteCurrentFile((QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) != 0);
                 }));
    commands_.OnUpdate(ID_VIEWER_DELETE, [this](CmdUI& ui) { ui.Enable(CanChangeFolderOf(GetCurrentPath())); });
    commands_.On(ID_VIEWER_RENAME, outsideEditing([this] { RenameCurrentFile(); }));
    commands_.OnUpdate(ID_VIEWER_RENAME, [this](CmdUI& ui) { ui.Enable(CanChangeFolderOf(GetCurrentPath())); });
    commands_.On(ID_VIEWER_COPY_TO, outsideEditing([this] { CopyOrMoveCurrentFile(false); }));
    commands_.On(ID_VIEWER_MOVE_TO, outsideEditing([this] { CopyOrMoveCurrentFile(true); }));
    for (UINT id : {ID_VIEWER_COPY_TO, ID_VIEWER_MOVE_TO})
        commands_.OnUpdate(id, [this](CmdUI& ui) { ui.Enable(CurrentFileExists()); });
    commands_.On(ID_VIEWER_ROTATE_FLIP, outsideEditing([this] {
                     Host().RunBatchTool(kBatchRotateCommand, GetCurrentPath());
                     ReloadPicture(false, true);
                 }));
    commands_.OnUpdate(ID_VIEWER_ROTATE_FLIP, [this](CmdUI& ui) { ui.Enable(CurrentFileExists()); });
    commands_.On(ID_VIEWER_TIME_STAMP, outsideEditing([this] {
                     Host().RunBatchTool(kBatchTimeStampCommand, GetCurrentPath());
                     ReloadPicture(false, true);
                 }));
    commands_.OnUpdate(ID_VIEWER_TIME_STAMP, [this](CmdUI& ui) { ui.Enable(CurrentFileExists()); });
    commands_.On(ID_VIEWER_CONVERT_FORMAT, outsideEditing([this] {
                     Host().RunBatchTool(kBatchConvertCommand, GetCurrentPath());
                     ReloadPicture(false, true);
                 }));
    commands_.OnUpdate(ID_VIEWER_CONVERT_FORMAT, [this](CmdUI& ui) { ui.Enable(CurrentFileExists()); });
    InitClipboardCommands();
}
