// The viewer's exchanges of files with other programs: the picture copied to the clipboard
// with its file, Cut (the file marked as a cut, out of the list), Paste (files, or a picture
// saved as a new file), the drag of the file out of the view, and the Open dialog.

#include "core/OptionsPanes.h"
#include "core/WindowUtils.h"
#include "imaging/Dib.h"
#include "platform/files/Paths.h"
#include "platform/shell/Shell.h"
#include "platform/ui/ClipboardFiles.h"
#include "plugins/host/ImageClipboard.h"
#include "imageview/OpenImageDialog.h"
#include "viewer/ViewerFiles.h"
#include "viewer/ViewerSettings.h"
#include "writing/SaveAs.h"

#include <QDrag>
#include <QMimeData>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

using namespace viewer_detail;

namespace {

// The most files a paste collects; more are left out.
constexpr std::size_t kMaxPastedFiles = 10000;

bool IsExistingFile(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && !error;
}

bool CanDeleteIn(const std::string& folder)
{
    return !folder.empty() && access(folder.c_str(), W_OK) == 0;
}

char RenameSeparator(COptions* options)
{
    if (!options)
        return '_';
    LockHolder<CFileOperationOptions> o(options->GetFileOperationOptions());
    return o->renameSeparator > 0 && o->renameSeparator < 128 ? static_cast<char>(o->renameSeparator) : '_';
}

} // namespace

std::string& ViewerPictures::PasteFolder()
{
    static std::string folder;
    return folder;
}

// ---- Copy --------------------------------------------------------------------------------------

int ViewerPictures::CopyPictureToClipboard()
{
    if (!currentImage_ || editMode_)
        return 0;
    const int page = currentImage_->GetCurrentPage();
    RECT selection{};
    imageView_->GetSelectionRect(&selection, 1);
    const bool whole = RectIsEmpty(selection);
    // The view's selection ends before its right and bottom edges, the copy's rectangle on
    // them; a selection that reaches past the page is cut to it.
    selection.right = std::min<LONG>(selection.right, currentImage_->GetDisplayWidth(page)) - 1;
    selection.bottom = std::min<LONG>(selection.bottom, currentImage_->GetDisplayHeight(page)) - 1;
    const int copied =
        CopyImageToClipboard(currentImage_, page, whole ? nullptr : &selection, nullptr, nullptr, frameHandle_, 0);
    if (!copied)
        ShowFileMessage(kCopyPictureFailedText);
    return copied;
}

// ---- Cut and paste -----------------------------------------------------------------------------

bool ViewerPictures::CutFile()
{
    const std::string path = GetCurrentPath();
    if (editMode_ || !CanDeleteIn(files::ParentPath(path)))
        return false;
    if (!PutFilesOnClipboard({path}, kFilesEffectMove)) {
        ShowFileMessage(kClipboardErrorText);
        return false;
    }
    RemoveCurrentPicture(true);
    return true;
}

int ViewerPictures::SaveClipboardPicture(const std::string& folder, const std::string& name, std::string* saved)
{
    const std::string optionsKey = options_ ? options_->GetKeyPath() : std::string(kOptionsKeyPath);
    const std::string proposed = folder + "/" + name;
    return SaveClipboardImageAs(manager_, nullptr, frameHandle_, optionsKey.c_str(), nullptr, proposed.c_str(), saved);
}

int ViewerPictures::PasteFiles()
{
    if (editMode_)
        return 0;
    WaitCursor wait;
    std::vector<std::string> paths;
    if (ClipboardHasFiles()) {
        // Another program's list: only files that are there, each path checked by the reader.
        for (std::string& path : ClipboardFiles())
            if (IsExistingFile(path) && paths.size() < kMaxPastedFiles)
                paths.push_back(std::move(path));
    } else if (ClipboardHasImage()) {
        std::string& folder = PasteFolder();
        if (folder.empty()) {
            const std::string current = files::ParentPath(GetCurrentPath());
            folder = CanDeleteIn(current) ? current : shell::GetSpecialFolder(shell::SpecialFolder::Desktop);
        }
        const std::string name = UniqueFileName(folder, kPastedPictureName, "", RenameSeparator(options_));
        std::string saved;
        if (SaveClipboardPicture(folder, name, &saved) && !saved.empty()) {
            folder = files::ParentPath(saved);
            paths.push_back(saved);
        }
    }
    if (paths.empty())
        return 0;
    ViewerOpenRequest request;
    request.paths = paths;
    request.add = 2;
    OpenPaths(request);
    return static_cast<int>(paths.size());
}

// ---- Drag out ----------------------------------------------------------------------------------

Qt::DropAction ViewerPictures::RunDrag(QMimeData* data, Qt::DropActions allowed)
{
    auto* drag = new QDrag(imageViewWnd_);
    drag->setMimeData(data);
    return drag->exec(allowed, Qt::CopyAction);
}

bool ViewerPictures::DragCurrentPicture()
{
    const std::string path = GetCurrentPath();
    if (path.empty())
        return false;
    auto* data = new QMimeData;
    SetFilesMimeData(data, {path}, kFilesEffectCopy);
    Qt::DropActions allowed = Qt::CopyAction | Qt::LinkAction;
    if (CanDeleteIn(files::ParentPath(path)))
        allowed |= Qt::MoveAction;
    draggingOut_ = true;
    const Qt::DropAction done = RunDrag(data, allowed);
    draggingOut_ = false;
    // A move that another program made leaves the picture's file gone from here.
    if (done == Qt::MoveAction)
        RemoveCurrentPicture(true);
    return true;
}

// ---- Open --------------------------------------------------------------------------------------

std::vector<std::string> ViewerPictures::RunOpenDialog(const std::string& folder)
{
    OpenImageDialog dialog(manager_);
    dialog.owner = frameHandle_;
    dialog.multiSelect = true;
    dialog.title = kOpenFilesTitle;
    dialog.initialFolder = folder;
    dialog.previewGamma = ReadSettings(options_).gamma;
    {
        LockHolder<CFileOperationOptions> o(options_->GetFileOperationOptions());
        dialog.showPreview = o->showOpenPreview;
        dialog.filterIndex = o->openDefFilter;
    }
    if (!dialog.DoModal())
        return {};
    LockHolder<CFileOperationOptions> o(options_->GetFileOperationOptions());
    o->showOpenPreview = dialog.showPreview;
    o->openDefFilter = dialog.filterIndex;
    return dialog.files;
}

int ViewerPictures::OpenFilesDialog()
{
    std::string folder;
    if (options_) {
        LockHolder<CFileOperationOptions> o(options_->GetFileOperationOptions());
        folder = o->openFolder;
    }
    const std::vector<std::string> chosen = RunOpenDialog(folder);
    if (chosen.empty())
        return 0;
    if (options_) {
        LockHolder<CFileOperationOptions> o(options_->GetFileOperationOptions());
        o->openFolder = files::ParentPath(chosen.front());
        o->Save();
    }
    ViewerOpenRequest request;
    request.paths = chosen;
    request.add = 3;
    return OpenPaths(request);
}

// ---- The commands ------------------------------------------------------------------------------

void ViewerPictures::InitClipboardCommands()
{
    commands_.On(ID_VIEWER_COPY_PICTURE, [this] { CopyPictureToClipboard(); });
    commands_.OnUpdate(ID_VIEWER_COPY_PICTURE,
                       [this](CmdUI& ui) { ui.Enable(currentImage_ && currentImage_->GetFormatCode() != 0); });
    commands_.On(ID_VIEWER_CUT_FILE, [this] { CutFile(); });
    commands_.OnUpdate(ID_VIEWER_CUT_FILE, [this](CmdUI& ui) {
        ui.Enable(CurrentFileExists() && CanDeleteIn(files::ParentPath(GetCurrentPath())));
    });
    commands_.On(ID_VIEWER_PASTE, [this] { PasteFiles(); });
    commands_.OnUpdate(ID_VIEWER_PASTE, [](CmdUI& ui) { ui.Enable(ClipboardHasFiles() || ClipboardHasImage()); });
}
