// The viewer's Save As (command 2280): what it hands to the program's Save As flow, which
// settings it keeps, and what follows a save - a new file joins the list after the current
// picture and is shown, a rewritten one is read again, the owning browser learns of it and the
// edit history is emptied.

#include "core/ColorManager.h"
#include "core/OptionsPanes.h"
#include "platform/files/Paths.h"
#include "viewer/ViewerFiles.h"
#include "viewer/ViewerSettings.h"
#include "writing/SaveAs.h"

#include <filesystem>

using namespace viewer_detail;

namespace {

constexpr char kSaveOptionsValue[] = "SaveOptions";

struct FileOperationSettings {
    std::string folder;
    int embedProfile = 1;
};

FileOperationSettings ReadFileOperationSettings(COptions* options)
{
    FileOperationSettings s;
    if (!options)
        return s;
    LockHolder<CFileOperationOptions> o(options->GetFileOperationOptions());
    s.folder = o->openFolder;
    s.embedProfile = o->sasEmbedColorProfile;
    return s;
}

void StoreFileOperationSettings(COptions* options, const std::string& folder, int embedProfile)
{
    if (!options)
        return;
    LockHolder<CFileOperationOptions> o(options->GetFileOperationOptions());
    o->openFolder = folder;
    o->sasEmbedColorProfile = embedProfile;
    o->Save();
}

// The folder of a path, made absolute.
std::string AbsoluteFolderOf(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? files::ParentPath(path) : absolute.parent_path().string();
}

} // namespace

int ViewerPictures::RunSaveAs(SaveAsRequest& request)
{
    return ::RunSaveAs(manager_, request);
}

int ViewerPictures::SavePictureAs()
{
    const std::string source = GetCurrentPath();
    if (source.empty() || !currentImage_)
        return 0;
    std::unique_ptr<Image> fresh(NewImage(source));
    if (!fresh || !fresh->CanOpen())
        return 0;
    RECT selection{};
    imageView_->GetSelectionRect(&selection, 1);
    const bool edited = showsEditedPicture_ || editMode_;
    const FileOperationSettings settings = ReadFileOperationSettings(options_);

    SaveAsRequest request;
    request.owner = frameHandle_;
    request.page = currentImage_->GetCurrentPage();
    bool ownsDib = false;
    Dib* dib = nullptr;
    if (edited) {
        dib = GetSelectionDib(&ownsDib);
        if (!dib)
            return 0;
        request.dib = dib;
        fresh->SetCurrentPage(request.page);
        request.metadata = fresh->GetPageMetadata(request.page);
        request.embedded = fresh->GetPageEmbeddedData(request.page);
        request.format = currentImage_->GetFormatCode();
    } else {
        request.image = fresh.get();
        fresh->SetCurrentPage(request.page);
        if (!RectIsEmpty(selection))
            request.crop = &selection;
    }
    const std::string optionsKey = options_ ? options_->GetKeyPath() : std::string(kOptionsKeyPath);
    request.optionsKey = optionsKey.c_str();
    request.optionsPrefix = kSaveOptionsValue;
    request.sourcePath = source.c_str();
    // The dialog opens in the folder last saved to, else in the picture's own: never in the
    // process's current folder, which start-up made the program's.
    std::error_code noFolder;
    const std::string initialFolder =
        std::filesystem::is_directory(settings.folder, noFolder) ? settings.folder : files::ParentPath(source);
    request.initialFolder = initialFolder.c_str();
    request.embedProfile = settings.embedProfile;
    request.path = std::string(files::FileName(source));
    const std::string profile = Host().GetSaveColourProfile(fresh.get());
    char description[260] = {};
    if (!profile.empty()) {
        request.profileFile = profile.c_str();
        if (CLumvexColorManager::GetProfileDescription(profile.c_str(), description))
            request.profileText = description;
    }

    Host().PauseBrowserWatch(true);
    busy_ = true;
    const int saved = RunSaveAs(request);
    busy_ = false;
    bool rewritten = false;
    if (saved) {
        StoreFileOperationSettings(options_, AbsoluteFolderOf(request.path), request.embedProfile);
        imageView_->ResetPointerState();
        rewritten = AfterSave(source, request.path);
        Host().OnColourProfileSaved(request.path, profile);
    } else {
        Host().PauseBrowserWatch(false);
    }
    if (ownsDib)
        DeleteDib(dib);
    request.Free();
    fresh.reset();
    // A new file was opened and is loading already: reading it again would break off that
    // load, and a turned picture stays blank then.
    if (saved && rewritten && !editMode_ && !showsEditedPicture_) {
        ReloadPicture(false, true);
        // The colour manager takes the reread picture's profile (when colour management is on).
        Host().ApplyColorProfile(currentImage_);
        imageView_->GetImageWindow()->update();
    }
    return saved ? 1 : 0;
}

// Step 6 of a save: the new file joins the list, or the rewritten one is read again; the
// browser hears of it and the edits are forgotten. True when the save rewrote the source.
bool ViewerPictures::AfterSave(const std::string& source, const std::string& saved)
{
    std::error_code error;
    const bool sameFile = std::filesystem::equivalent(source, saved, error) && !error;
    if (!sameFile) {
        ViewerOpenRequest request;
        request.paths = {saved};
        request.add = 3;
        skipSavePrompt_ = true;
        showsEditedPicture_ = false;
        OpenPaths(request);
        skipSavePrompt_ = false;
    } else if (editMode_) {
        skipSavePrompt_ = true;
        ReloadPicture(false, true);
        skipSavePrompt_ = false;
    }
    Host().OnFileSaved(saved, !sameFile);
    Host().PauseBrowserWatch(false);
    if (editMode_)
        Host().ResetEditing();
    else
        showsEditedPicture_ = false;
    Host().ClearEditHistory();
    if (editMode_)
        Host().SetUpEditingDisplay();
    return sameFile;
}

void ViewerPictures::InitFileCommands()
{
    commands_.On(ID_VIEWER_SAVE_AS, [this] {
        if (!busy_)
            SavePictureAs();
    });
    commands_.OnUpdate(ID_VIEWER_SAVE_AS, [this](CmdUI& ui) {
        if (editMode_)
            ui.Enable(Host().GetEditedPicture() != nullptr && !navigationLocked_);
        else
            ui.Enable(currentImage_ && currentImage_->GetFormatCode() != 0);
    });
    InitFileListCommands();
}
