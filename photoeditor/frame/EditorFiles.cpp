// The editor window's pictures: opening, closing, reverting and saving them, paging through
// the pages of a multi-page file and zooming the view.

#include "photoeditor/frame/EditorFrame.h"
#include "platform/sync/NamedSync.h"

#include "comparator/addfile/AddFileBar.h"
#include "comparator/addfile/AddFileView.h"
#include "controls/TipDialog.h"
#include "core/RegKey.h"
#include "core/WindowUtils.h"
#include "editing/EditMgr.h"
#include "editing/panel/ViewTabManager.h"
#include "editing/view/LayerView.h"
#include "imageview/OpenImageDialog.h"
#include "imaging/Dib.h"
#include "photoeditor/EditorWindows.h"
#include "photoeditor/PhotoEditorApp.h"
#include "photoeditor/Utilities.h"
#include "photoeditor/frame/EditorResources.h"
#include "photoeditor/frame/FrameText.h"
#include "photoeditor/frame/MultiPageSave.h"
#include "platform/files/CopyMove.h"
#include "platform/files/Trash.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ImageResources.h"
#include "plugins/host/DecoderPlugIn.h"
#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"
#include "writing/EncodeOptions.h"
#include "writing/ImageWriter.h"
#include "writing/SaveAs.h"
#include "writing/WriterSupport.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QMimeData>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include <unistd.h>

namespace {

MultiPageSaveRunner& MultiRunner()
{
    static MultiPageSaveRunner runner;
    return runner;
}

OpenPicturesRunner& OpenRunner()
{
    static OpenPicturesRunner runner;
    return runner;
}

// ClosePicture's answer for a save chosen that failed, told apart from a plain Yes.
constexpr int IDYES_FAILED = -IDYES;

std::string FilesText(UINT id)
{
    return LoadTextWithTitle(EditorFrameResources(), id, 1024);
}

constexpr char kEncodePrefix[] = "SaveEncodeSettings";

// The picture of the image's current page as a picture of its own, or null.
Dib* TakeCurrentPicture(Image& image)
{
    if (Dib* dib = image.TakePageDib(-1)) {
        if (dib->bits)
            return dib;
        DeleteDib(dib);
    }
    HBITMAP bitmap = image.GetPageBitmap(-1);
    if (!bitmap)
        return nullptr;
    auto* dib = new Dib;
    if (!dib->FromBitmap(bitmap) || !dib->bits) {
        DeleteDib(dib);
        return nullptr;
    }
    return dib;
}

DWORD EncoderFlags(PlugInManager& manager, DWORD formatCode)
{
    int index = -1;
    IE_PlugIn* encoder = manager.FindEncoderByFormat(formatCode, &index);
    int count = 0;
    const IEP_FormatInfoS* formats = encoder ? encoder->GetFormats(&count) : nullptr;
    return formats && index >= 0 && index < count ? formats[index].flags : 0;
}

EncodeImageRecord RecordOf(const Dib& picture)
{
    EncodeImageRecord record{};
    record.header = picture.header;
    record.bits = picture.bits;
    record.pixelFormat = picture.GetPixelFormat();
    return record;
}

std::string ReadProgramText(const char* name)
{
    RegKey key;
    if (key.OpenReadKey(HKEY_CURRENT_USER, kPhotoEditorSettingsPath) != ERROR_SUCCESS)
        return {};
    std::unique_ptr<char[]> text(key.ReadString(name));
    return text ? std::string(text.get()) : std::string();
}

void WriteProgramText(const char* name, const std::string& text)
{
    RegKey key;
    if (key.CreateWriteKey(HKEY_CURRENT_USER, kPhotoEditorSettingsPath) == ERROR_SUCCESS)
        key.WriteString(name, text.c_str());
}

// A copy of the file's present version beside it, made before it is replaced: once the new file
// is in place the copy goes to the trash as the old version. A second name (a hard link) would
// not do: a file with other names is given its new bytes in place, which every name shows. The
// answer is empty when no copy could be made.
std::string KeepOldVersion(const std::string& path)
{
    const std::filesystem::path file(path);
    for (int attempt = 0; attempt < 20; ++attempt) {
        const std::string kept = (file.parent_path() / ("." + file.filename().string() + ".qorold" +
                                                        std::to_string(::getpid()) + "-" + std::to_string(attempt)))
                                     .string();
        const LONG rc = files::CopyPath(path, kept);
        if (rc == ERROR_SUCCESS)
            return kept;
        if (rc != ERROR_FILE_EXISTS)
            break;
    }
    return {};
}

// The old version goes to the trash after a save that replaced it, or its name goes after one
// that failed (the file itself is then untouched).
void SettleOldVersion(const std::string& kept, const std::string& path, bool saved)
{
    if (kept.empty())
        return;
    if (!saved || files::MoveToTrashAs(kept, path) != ERROR_SUCCESS)
        ::unlink(kept.c_str());
}

std::string FolderOf(const std::string& path)
{
    return std::filesystem::path(path).parent_path().string();
}

} // namespace

Dib* DecodeCurrentPage(Image& image)
{
    DecodeOptions options;
    options.targetDepth = 64; // 16 bits a channel are kept
    image.Decode(options);
    Dib* picture = TakeCurrentPicture(image);
    image.FreePage(-1);
    return picture;
}

void SetMultiPageSaveRunner(MultiPageSaveRunner runner)
{
    MultiRunner() = std::move(runner);
}

void SetOpenPicturesRunner(OpenPicturesRunner runner)
{
    OpenRunner() = std::move(runner);
}

int CQORPhotoEditorFrame::AskEncodeOptions()
{
    PlugInManager& manager = list_.PlugIns();
    if (!encodeOptionsLoaded_) {
        encodeOptions_ =
            LoadEncodeOptions(manager, kPhotoEditorSettingsPath, kEncodePrefix, formatCode_, HKEY_CURRENT_USER);
        encodeOptionsLoaded_ = true;
    }
    IE_PlugIn* encoder = manager.FindEncoderByFormat(formatCode_, nullptr);
    if (!encoder || !(EncoderFlags(manager, formatCode_) & 1) || encodeOptions_.size() < sizeof(IepParamsHead))
        return 0;
    if (encoder->ShowEncodeParamsDialog(formatCode_, Handle(), encodeOptions_.data()) == -7)
        return -7;
    IepParamsHead head{};
    std::memcpy(&head, encodeOptions_.data(), sizeof head);
    if (head.flags & 1)
        SaveEncodeOptions(kPhotoEditorSettingsPath, kEncodePrefix, formatCode_, encodeOptions_, HKEY_CURRENT_USER);
    return 0;
}

void CQORPhotoEditorFrame::MapFileCommands()
{
    CommandMap& map = Commands();
    map.On(ID_PE_OPEN, [this] { OpenCommand(); });
    map.On(ID_PE_CLOSE, [this] { CloseCommand(); });
    map.On(ID_PE_REVERT, [this] { RevertCommand(); });
    // An open editing page is part of what the user sees: it is applied before the file is
    // written.
    map.On(ID_PE_SAVE, [this] {
        WaitForWorker();
        if (!ApplyOpenEditingPage(ID_PE_SAVE))
            return;
        WarnOfFloatingSelection();
        mustSaveAs_ ? SavePictureAs() : SavePicture();
    });
    map.On(ID_PE_SAVE_AS, [this] {
        WaitForWorker();
        if (!ApplyOpenEditingPage(ID_PE_SAVE_AS))
            return;
        WarnOfFloatingSelection();
        SavePictureAs();
    });
    map.OnUpdate(ID_PE_REVERT, [this](CmdUI& ui) {
        ui.Enable(picture_ && !path_.empty() && IsAnyPageChanged() && !worker_.IsBusy());
    });

    MapNewAndRecentCommands();
    map.On(ID_PE_FIRST_PAGE, [this] { GoToPage(0, false); });
    map.On(ID_PE_PREVIOUS_PAGE, [this] { GoToPage(currentPage_ - 1, false); });
    map.On(ID_PE_NEXT_PAGE, [this] { GoToPage(currentPage_ + 1, false); });
    map.On(ID_PE_LAST_PAGE, [this] { GoToPage(PageCount() - 1, false); });

    map.On(ID_PE_ZOOM_IN, [this] { ZoomCommand(ZoomInIndex(zoomIndex_)); });
    map.On(ID_PE_ZOOM_OUT, [this] { ZoomCommand(ZoomOutIndex(zoomIndex_)); });
    map.On(ID_PE_ACTUAL_SIZE, [this] { ZoomCommand(kActualSizeZoom); });
    map.On(ID_PE_FIT,
           [this] { ZoomToFit(picture_ ? picture_->GetWidth() : 0, picture_ ? picture_->GetHeight() : 0, true); });
}

std::vector<std::string> CQORPhotoEditorFrame::OwnTemporaryFolders() const
{
    // The screen capture hands its file back from the user's runtime folder.
    return {workFolder_, NamedObjectFolder()};
}

void CQORPhotoEditorFrame::ShowWarning(UINT textId)
{
    MessageBox(Handle(), FilesText(textId).c_str(), kPhotoEditorProductName, MB_OK | MB_ICONEXCLAMATION);
}

int CQORPhotoEditorFrame::AskSave(UINT textId)
{
    return MessageBox(Handle(), FilesText(textId).c_str(), kPhotoEditorProductName, MB_YESNOCANCEL | MB_ICONQUESTION);
}

void CQORPhotoEditorFrame::ShowPageBar(bool show)
{
    if (pageToolBar_)
        pageToolBar_->setVisible(show);
}

void CQORPhotoEditorFrame::ResetPages(int count)
{
    pages_.clear();
    for (int i = 0; i < count; ++i)
        pages_.push_back(std::make_unique<CQORPhotoEditorPage>());
    currentPage_ = 0;
}

void CQORPhotoEditorFrame::ShowPicture()
{
    if (viewTabs_) {
        viewTabs_->SetCurrentDib(picture_.get());
        viewTabs_->SelectTab(CViewTabManager::kCurrentTab, TRUE);
    }
    // An open page is handed its picture by its own apply, or by the resync after undo and redo.
    if (editMgr_ && openPageName_.empty())
        editMgr_->SetImage(picture_.get(), nullptr, FALSE);
    ShowPictureSize();
    UpdateTitle();
    UpdateNavigator();
    UpdateToolUI();
    UpdateTaskPanel();
}

void CQORPhotoEditorFrame::DropPicture()
{
    // The views and the editing library let go of the picture before it goes.
    if (editMgr_) {
        if (editMgr_->GetCurrentSheet())
            editMgr_->CloseCurrentFilter();
        editMgr_->SetImage(nullptr, nullptr, FALSE);
    }
    if (viewTabs_) {
        viewTabs_->SetCurrentDib(nullptr);
        viewTabs_->SetEditDib(nullptr);
    }
    history_.Clear();
    EndFloating();
    SwapInPicture(nullptr);
    pages_.clear();
    currentPage_ = 0;
    image_.reset();
    audio_.reset();
    encodeOptions_.clear();
    encodeOptionsLoaded_ = false;
    ShowPageBar(false);
    UpdateNavigator();
    UpdateTaskPanel();
}

Dib* CQORPhotoEditorFrame::DecodePage(int index)
{
    Dib* picture = nullptr;
    if (image_)
        RunOnWorkerAndWait([&picture, image = image_.get(), index] {
            if (image->SetCurrentPage(index) == 0)
                picture = DecodeCurrentPage(*image);
        });
    if (!picture)
        ShowWarning(IDS_PE_DAMAGED_PICTURE);
    return picture;
}

int CQORPhotoEditorFrame::OpenPicture(const std::string& path, int fromTemporary)
{
    // Only a file the program made itself comes in as an untitled picture that goes with the
    // window; any other file named temporary opens as itself.
    if (fromTemporary && !IsOwnTemporaryFile(path, OwnTemporaryFolders()))
        fromTemporary = 0;
    WaitCursor wait;
    // The new file is tried in an image of its own: until it has given a picture, the window
    // keeps the one it shows.
    std::unique_ptr<Image> image;
    Dib* picture = nullptr;
    int count = 1;
    RunOnWorkerAndWait([&image, &picture, &count, &path, &manager = list_.PlugIns()] {
        image = std::make_unique<Image>(manager, path.c_str());
        if (!image->CanOpen())
            return;
        image->LoadAllPageInfo();
        count = std::max(1, image->GetPageCount());
        image->SetCurrentPage(0);
        picture = DecodeCurrentPage(*image);
    });
    if (!picture)
        return 0;

    DeleteOwnTemporaryFile();
    DropPicture();
    image_ = std::move(image);
    SwapInPicture(PictureHolder(picture));
    ResetPages(count);
    formatCode_ = image_->GetFormatCode();
    readOnly_ = 0;
    displayPath_.clear();
    temporary_ = 0;
    if (fromTemporary) {
        path_.clear();
        mustSaveAs_ = 1;
        untitledNumber_ = list_.NextUntitledNumber();
        pages_[0]->modified = 1;
        temporary_ = 1;
        displayPath_ = path;
    } else {
        path_ = path;
        displayPath_ = path;
        mustSaveAs_ = 0;
        untitledNumber_ = 0;
        readOnly_ = ::access(path.c_str(), W_OK) != 0 ? 1 : 0;
        AddToRecentFiles(path);
    }
    if (options_.NewImageZoom == 0)
        ZoomToFit(picture_->GetWidth(), picture_->GetHeight(), false);
    else if (zoomIndex_ != kActualSizeZoom)
        SetZoomIndex(kActualSizeZoom);
    ShowPicture();
    ApplyColorManagement();
    ApplyZoom();
    if (readOnly_)
        WarnUnlessSilenced(IDS_PE_READ_ONLY_OPENED, "ReadOnly");
    ShowPageBar(count > 1);
    ExtractAudio();
    return 1;
}

void CQORPhotoEditorFrame::WarnUnlessSilenced(UINT textId, const char* valueName)
{
    // The value is non-zero while the warning is wanted, as the Options dialog shows it.
    CNoShowMessageBox box(this, FilesText(textId), FilesText(IDS_PE_PROGRAM_TITLE), "WarningMessage", valueName,
                          nullptr, IDI_ASTERISK);
    box.ShowIfEnabled();
}

void CQORPhotoEditorFrame::WarnOfFloatingSelection()
{
    // The floating piece is not part of the saved picture until it is anchored.
    if (floating_)
        WarnUnlessSilenced(IDS_PE_FLOATING_NOT_SAVED, "LostSelection");
}

void CQORPhotoEditorFrame::RunOnWorkerAndWait(std::function<void()> job)
{
    QEventLoop loop;
    bool ended = false;
    // Input to the window could change the picture the job reads or fills.
    const bool wasEnabled = isEnabled();
    setEnabled(false);
    const bool wasWaiting = std::exchange(waitingForWorker_, true);
    worker_.Post(std::move(job), [&ended, &loop] {
        ended = true;
        loop.quit();
    });
    if (!ended)
        loop.exec();
    waitingForWorker_ = wasWaiting;
    setEnabled(wasEnabled);
}

void CQORPhotoEditorFrame::WaitForWorker()
{
    // The worker runs its jobs in order and their results come back in order: once an empty
    // job's end is here, so is every result queued before it.
    if (worker_.IsBusy())
        RunOnWorkerAndWait([] {});
}

const char* CQORPhotoEditorFrame::AudioFile() const
{
    return audio_ ? audio_->Path() : nullptr;
}

void CQORPhotoEditorFrame::ExtractAudio()
{
    audio_.reset();
    if (!image_ || !image_->HasAudio())
        return;
    auto audio = std::make_shared<TempFile>();
    if (!audio->Create() || image_->GetAudio(audio->Path()) != 1) {
        ShowWarning(IDS_PE_AUDIO_FAILED);
        return;
    }
    audio_ = std::move(audio);
}

int CQORPhotoEditorFrame::OpenPathHere(const std::string& path, int fromTemporary)
{
    for (CQORPhotoEditorFrame* window : list_.Windows()) {
        if (window->CurrentPath() == path && !path.empty()) {
            window->raise();
            window->activateWindow();
            return 0;
        }
    }
    if (!OpenPicture(path, fromTemporary)) {
        ShowWarning(IDS_PE_CANNOT_OPEN_FILE);
        return 0;
    }
    if (!fromTemporary && imageBrowser_ && imageBrowser_->List())
        imageBrowser_->List()->AddFiles({path}, true);
    return 1;
}

int CQORPhotoEditorFrame::ReplacePicture(const std::string& path, int fromTemporary)
{
    // The save question is asked of the picture as it is once a running effect has landed.
    WaitForWorker();
    if (!displayPath_.empty() && path == displayPath_) {
        // Reloading a changed picture throws its changes away: ask as Revert does.
        if (IsAnyPageChanged() && MessageBox(Handle(), FilesText(IDS_PE_REVERT_QUESTION).c_str(),
                                             kPhotoEditorProductName, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            return 0;
        return OpenPicture(path, fromTemporary);
    }
    const int answer = AskToKeepChanges(IDS_PE_SAVE_BEFORE_CLOSE);
    // A save that failed keeps the picture as surely as Cancel does.
    if (answer == IDCANCEL || answer == IDYES_FAILED)
        return 0;
    // The picture goes only once the new file has given one (OpenPicture swaps on success).
    return OpenPathHere(path, fromTemporary);
}

int CQORPhotoEditorFrame::AskToKeepChanges(UINT questionId)
{
    if (!IsAnyPageChanged())
        return IDOK;
    const int answer = AskSave(questionId);
    if (answer == IDYES && !(mustSaveAs_ ? SavePictureAs() : SavePicture()))
        return IDYES_FAILED;
    return answer;
}

void CQORPhotoEditorFrame::DeleteOwnTemporaryFile()
{
    // Only a file the program made itself goes with its picture.
    if (temporary_ && !displayPath_.empty() && IsOwnTemporaryFile(displayPath_, OwnTemporaryFolders()))
        ::unlink(displayPath_.c_str());
}

int CQORPhotoEditorFrame::ClosePicture()
{
    WaitForWorker();
    int answer = AskToKeepChanges(IDS_PE_SAVE_BEFORE_CLOSE);
    if (answer == IDCANCEL)
        return IDCANCEL;
    if (answer == IDYES_FAILED)
        return IDYES;
    DeleteOwnTemporaryFile();
    DropPicture();
    path_.clear();
    displayPath_.clear();
    temporary_ = 0;
    mustSaveAs_ = 0;
    readOnly_ = 0;
    untitledNumber_ = 0;
    ShowPictureSize();
    UpdateTitle();
    return answer;
}

void CQORPhotoEditorFrame::OpenCommand()
{
    SaveSettings(options_, tools_, ProcessToolSettings());
    std::vector<std::string> chosen;
    bool newWindow = false;
    if (const OpenPicturesRunner& runner = OpenRunner()) {
        chosen = runner(this, &newWindow);
    } else {
        OpenImageDialog dialog(list_.PlugIns());
        dialog.owner = Handle();
        dialog.multiSelect = true;
        dialog.openInNewWindow = 1;
        dialog.showPreview = 1;
        const std::string folder = ReadProgramText("LastDirectoryOpen");
        if (!folder.empty())
            dialog.initialFolder = folder;
        else
            dialog.initialFolder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation).toStdString();
        if (dialog.DoModal())
            chosen = dialog.files;
        newWindow = dialog.openInNewWindow != 0; // the box's state once the dialog has run
        if (dialog.couldNotOpen)
            ShowWarning(IDS_PE_NOT_AN_IMAGE);
    }
    if (chosen.empty())
        return;
    WriteProgramText("LastDirectoryOpen", FolderOf(chosen.front()));
    if (newWindow && picture_) {
        for (const std::string& path : chosen)
            list_.OpenPath(path, 0);
        return;
    }
    if (imageBrowser_ && imageBrowser_->List())
        imageBrowser_->List()->AddFiles(chosen, true);
    ReplacePicture(chosen.front(), 0);
}

void CQORPhotoEditorFrame::CloseCommand()
{
    ClosePicture();
}

void CQORPhotoEditorFrame::RevertCommand()
{
    WaitForWorker();
    if (!picture_ || path_.empty())
        return;
    if (MessageBox(Handle(), FilesText(IDS_PE_REVERT_QUESTION).c_str(), kPhotoEditorProductName,
                   MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    if (!OpenPicture(path_, 0))
        ShowWarning(IDS_PE_CANNOT_OPEN_FILE);
}

void CQORPhotoEditorFrame::GoToPage(int index, bool noQuestion)
{
    // An effect still running belongs to the page it was started on.
    WaitForWorker();
    if (!picture_ || index < 0 || index >= PageCount() || index == currentPage_)
        return;
    WaitCursor wait;
    CQORPhotoEditorPage& page = *pages_[static_cast<std::size_t>(currentPage_)];
    if (page.modified) {
        const int answer = noQuestion ? IDYES : AskSave(IDS_PE_SAVE_PAGE_QUESTION);
        if (answer == IDCANCEL)
            return;
        if (answer == IDYES && !SavePageCopy(page, *picture_, workFolder_)) {
            ShowWarning(IDS_PE_PAGE_COPY_FAILED);
            return;
        }
    }
    page.modified = 0;
    if (viewTabs_) {
        viewTabs_->SetCurrentDib(nullptr);
        viewTabs_->SetEditDib(nullptr);
    }
    SwapInPicture(nullptr);
    history_.Clear();
    EndFloating();
    CQORPhotoEditorPage& target = *pages_[static_cast<std::size_t>(index)];
    Dib* next = nullptr;
    if (target.hasCopy) {
        next = LoadPageCopy(target);
        if (!next) {
            // A copy that does not come back whole is no picture: the page comes from the file.
            ShowWarning(IDS_PE_DAMAGED_PICTURE);
            DeletePageCopy(target);
        }
    }
    if (!next)
        next = DecodePage(index);
    currentPage_ = index;
    SwapInPicture(PictureHolder(next));
    ShowPicture();
    ApplyZoom();
}

int CQORPhotoEditorFrame::SavePicture()
{
    WaitForWorker();
    if (!picture_)
        return 0;
    if (PageCount() > 1)
        return SaveAllPages();
    PlugInManager& manager = list_.PlugIns();
    if (readOnly_ || path_.empty() || !manager.FindEncoderByFormat(formatCode_, nullptr))
        return SavePictureAs();
    // The encoder's own options come first; cancelling them abandons the save.
    if (AskEncodeOptions() == -7)
        return 0;
    // The writer puts the new file in place of the old only once it is whole; until then the
    // user's file stays as it was.
    int rc = 0;
    const std::string kept = KeepOldVersion(path_);
    {
        WaitCursor wait;
        PageCompanions companions;
        if (image_)
            companions.Gather(*image_, 0, EncoderFlags(manager, formatCode_));
        RunOnWorkerAndWait([&] {
            ImageWriter writer(manager);
            rc = writer.Open(formatCode_, path_.c_str());
            if (rc == 0) {
                EncodeImageRecord record = RecordOf(*picture_);
                companions.FillRecord(&record);
                rc = writer.WritePage(0, 1, &record, encodeOptions_.empty() ? nullptr : encodeOptions_.data(), nullptr,
                                      nullptr);
            }
            if (writer.IsOpen()) {
                const int closed = writer.Close(nullptr, nullptr, rc != 0);
                rc = rc != 0 ? rc : closed;
            }
        });
    }
    SettleOldVersion(kept, path_, rc == 0);
    if (rc != 0) {
        ShowWarning(IDS_PE_SAVE_FAILED);
        return 0;
    }
    if (!pages_.empty())
        pages_[static_cast<std::size_t>(currentPage_)]->modified = 0;
    UpdateTitle();
    AddToRecentFiles(path_);
    return 1;
}

int CQORPhotoEditorFrame::SaveAllPages()
{
    WaitForWorker();
    PlugInManager& manager = list_.PlugIns();
    if (!encodeOptionsLoaded_) {
        encodeOptions_ =
            LoadEncodeOptions(manager, kPhotoEditorSettingsPath, kEncodePrefix, formatCode_, HKEY_CURRENT_USER);
        encodeOptionsLoaded_ = true;
    }
    if (readOnly_ || path_.empty() || !manager.FindEncoderByFormat(formatCode_, nullptr) ||
        !(EncoderFlags(manager, formatCode_) & 2))
        return SaveMultiPageAs();
    if (AskEncodeOptions() == -7)
        return 0;
    const void* options = encodeOptions_.empty() ? nullptr : encodeOptions_.data();
    WaitCursor wait;
    const std::string kept = KeepOldVersion(path_);
    int rc = 0;
    RunOnWorkerAndWait([&] {
        ImageWriter writer(manager);
        rc = writer.Open(formatCode_, path_.c_str());
        for (int i = 0; rc == 0 && i < PageCount(); ++i) {
            const CQORPhotoEditorPage& page = *pages_[static_cast<std::size_t>(i)];
            if (!page.modified && !page.hasCopy)
                continue;
            DibPtr copy(i == currentPage_ ? nullptr : LoadPageCopy(page));
            const Dib* picture = i == currentPage_ ? picture_.get() : copy.get();
            if (!picture) {
                rc = -4;
                break;
            }
            const EncodeImageRecord record = RecordOf(*picture);
            rc = writer.WritePage(i, 1, &record, options, nullptr, nullptr);
        }
        // A write that fails anywhere leaves the file as it was and every edit where it is.
        if (rc == 0)
            rc = writer.Close(nullptr, nullptr, false);
        else if (writer.IsOpen())
            writer.Abort();
    });
    SettleOldVersion(kept, path_, rc == 0);
    if (rc != 0) {
        ShowWarning(IDS_PE_SAVE_FAILED);
        return 0;
    }
    auto image = std::make_unique<Image>(manager, path_.c_str());
    if (image->CanOpen()) {
        image->LoadAllPageInfo();
        image_ = std::move(image);
    }
    for (auto& page : pages_) {
        DeletePageCopy(*page);
        page->modified = 0;
    }
    UpdateTitle();
    AddToRecentFiles(path_);
    return 1;
}

int CQORPhotoEditorFrame::SavePictureAs()
{
    WaitForWorker();
    if (!picture_)
        return 0;
    if (PageCount() > 1)
        return SaveMultiPageAs();
    PlugInManager& manager = list_.PlugIns();
    SaveAsRequest request;
    request.instance = EditorFrameResources();
    request.owner = Handle();
    // The picture is taken once the dialog has closed: nothing of it is held while the dialog
    // runs, and a result of the worker that comes meanwhile lands first.
    request.dibSource = [this]() -> Dib* {
        WaitForWorker();
        return picture_.get();
    };
    request.page = currentPage_;
    request.metadata = image_ ? image_->GetPageMetadata(currentPage_) : nullptr;
    request.embedded = image_ ? image_->GetPageEmbeddedData(currentPage_) : nullptr;
    request.format = formatCode_;
    request.optionsKey = kPhotoEditorSettingsPath;
    request.optionsPrefix = kEncodePrefix;
    request.embedProfile = options_.EmbedColorProfile;
    request.audioFile = audio_ ? audio_->Path() : nullptr;
    std::string folder = ReadProgramText("LastDirectory");
    if (folder.empty())
        folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation).toStdString();
    if (options_.SaveDirOption == 0 && !path_.empty() && std::filesystem::is_directory(FolderOf(path_)))
        folder = FolderOf(path_);
    request.initialFolder = folder.c_str();
    bool counted = false;
    request.path = SuggestedSaveName(readOnly_ != 0, path_, displayPath_, untitledNameCounter_, &counted);
    TempFile profile;
    if (image_ && image_->HasColorProfile() && profile.Create() && image_->GetColorProfile(profile.Path()))
        request.profileFile = profile.Path();
    const DWORD before = formatCode_;
    // The file is written on the window's worker, as the in-place save is.
    request.runWrite = [this](const std::function<void()>& write) { RunOnWorkerAndWait(write); };
    const int saved = RunSaveAs(manager, request);
    const std::string savedPath = request.path;
    const DWORD chosen = request.format;
    options_.EmbedColorProfile = request.embedProfile;
    request.Free();
    if (!saved)
        return 0;
    if (counted)
        ++untitledNameCounter_;
    temporary_ = 0;
    mustSaveAs_ = 0;
    readOnly_ = 0;
    if (!pages_.empty())
        pages_[static_cast<std::size_t>(currentPage_)]->modified = 0;
    formatCode_ = chosen;
    if (imageBrowser_ && imageBrowser_->List()) {
        CAddFileView* browserList = imageBrowser_->List();
        int item = -1;
        for (int i = 0; !displayPath_.empty() && item < 0; ++i) {
            const AddFileItem* record = browserList->GetItemRecord(i);
            if (!record)
                break;
            if (record->currentPath == displayPath_ || record->sourcePath == displayPath_)
                item = i;
        }
        if (item >= 0)
            browserList->SetItemFile(item, savedPath, false);
        else
            browserList->AddFiles({savedPath}, false);
    }
    path_ = savedPath;
    displayPath_ = savedPath;
    untitledNumber_ = 0;
    WriteProgramText("LastDirectory", FolderOf(savedPath));
    UpdateTitle();
    AddToRecentFiles(savedPath);
    // The cached copy of the old file's profile goes; the new file's is taken when needed.
    const std::string usedProfile = colorManager_.GetColorSpaceRecord().lcsFilename;
    if (!colorManager_.CacheFolder().empty() && usedProfile.rfind(colorManager_.CacheFolder(), 0) == 0)
        colorManager_.DeleteCachedProfile(usedProfile);
    // Another format may have changed the picture: the window shows what the file now holds.
    if (chosen != before)
        OpenPicture(savedPath, 0);
    else
        ApplyColorManagement();
    return 1;
}

bool CQORPhotoEditorFrame::SavePagesAsFiles(const std::string& path, DWORD formatCode)
{
    if (pages_.empty())
        return true;
    PlugInManager& manager = list_.PlugIns();
    std::string extension;
    manager.GetEncoderExtension(formatCode, &extension);
    if (extension.empty())
        extension = std::filesystem::path(path).extension().string().substr(
            std::min<std::size_t>(1, std::filesystem::path(path).extension().string().size()));
    const void* options = encodeOptions_.empty() ? nullptr : encodeOptions_.data();
    WaitCursor wait;
    for (int i = 0; i < PageCount(); ++i) {
        const CQORPhotoEditorPage& page = *pages_[static_cast<std::size_t>(i)];
        DibPtr own;
        const Dib* picture = picture_.get();
        if (i != currentPage_) {
            own.reset(page.hasCopy ? LoadPageCopy(page) : nullptr);
            if (!own)
                own.reset(DecodePage(i));
            picture = own.get();
        }
        // A page that gives no picture is left out; the others are still written.
        if (!picture)
            continue;
        const std::string name = PageExportName(path, i, PageCount(), extension);
        int rc = 0;
        RunOnWorkerAndWait(
            [&] { rc = SaveDib(manager, picture, formatCode, options, name.c_str(), nullptr, nullptr); });
        if (rc != 0) {
            ShowWarning(IDS_PE_SAVE_FAILED);
            if (image_)
                image_->SetCurrentPage(currentPage_);
            return false;
        }
    }
    if (image_)
        image_->SetCurrentPage(currentPage_);
    return true;
}

int CQORPhotoEditorFrame::SaveMultiPageAs()
{
    WaitForWorker();
    PlugInManager& manager = list_.PlugIns();
    MultiPageSaveRequest request;
    request.format = formatCode_;
    request.offerMultiPage = true;
    request.optionsKey = kPhotoEditorSettingsPath;
    request.optionsPrefix = kEncodePrefix;
    const MultiPageSaveRunner& runner = MultiRunner();
    const bool confirmed = runner ? runner(this, request) : RunMultiPageSaveDialog(this, manager, request);
    if (!confirmed || request.path.empty())
        return 0;
    if (!request.options.empty())
        encodeOptions_ = request.options;
    const void* options = encodeOptions_.empty() ? nullptr : encodeOptions_.data();
    if (request.choice == 1)
        return SavePagesAsFiles(request.path, request.format) ? 1 : 0;
    if (request.choice == 2) {
        int rc = 0;
        RunOnWorkerAndWait([&] {
            rc = SaveDib(manager, picture_.get(), request.format, options, request.path.c_str(), nullptr, nullptr);
        });
        if (rc != 0) {
            ShowWarning(IDS_PE_SAVE_FAILED);
            return 0;
        }
        return 1;
    }
    if (request.path == path_ && request.format == formatCode_ && (EncoderFlags(manager, formatCode_) & 2))
        return SaveAllPages();
    WaitCursor wait;
    // The pages are gathered here (a page that fails to decode says so) and written on the
    // window's worker, one at a time.
    ImageWriter writer(manager);
    int rc = 0;
    RunOnWorkerAndWait([&] { rc = writer.Open(request.format, request.path.c_str()); });
    for (int i = 0; rc == 0 && i < PageCount(); ++i) {
        const CQORPhotoEditorPage& page = *pages_[static_cast<std::size_t>(i)];
        DibPtr own;
        const Dib* picture = picture_.get();
        if (i != currentPage_) {
            own.reset(page.hasCopy ? LoadPageCopy(page) : nullptr);
            if (!own)
                own.reset(DecodePage(i));
            picture = own.get();
        }
        if (!picture) {
            rc = -4;
            break;
        }
        const EncodeImageRecord record = RecordOf(*picture);
        RunOnWorkerAndWait([&] { rc = writer.WritePage(i, 1, &record, options, nullptr, nullptr); });
    }
    if (image_)
        image_->SetCurrentPage(currentPage_);
    RunOnWorkerAndWait([&] {
        if (rc == 0)
            rc = writer.Close(nullptr, nullptr, false);
        else if (writer.IsOpen())
            writer.Abort();
    });
    if (rc != 0) {
        // Nothing of the new file is left, and the window keeps every edit.
        ShowWarning(IDS_PE_SAVE_FAILED);
        return 0;
    }
    const int page = currentPage_;
    for (auto& each : pages_)
        each->modified = 0;
    if (OpenPicture(request.path, 0))
        GoToPage(page, true);
    return 1;
}

void CQORPhotoEditorFrame::SetZoomIndex(int index)
{
    zoomIndex_ = std::clamp(index, 0, kZoomLevels - 1);
    ApplyZoom();
}

void CQORPhotoEditorFrame::ApplyZoom()
{
    const ZoomLevel& level = ZoomTableEntry(zoomIndex_);
    if (viewTabs_ && picture_) {
        ZoomEditingViews();
        viewTabs_->SetShownViewZoom(level.numerator, level.denominator, TRUE, TRUE);
    }
    UpdateTitle();
    UpdateNavigator();
}

void CQORPhotoEditorFrame::ZoomCommand(int index)
{
    zoomFit_ = false;
    if (index == zoomIndex_)
        return;
    SetZoomIndex(index);
}

void CQORPhotoEditorFrame::ZoomToFit(int width, int height, bool repaint)
{
    CLayerView* view = GetImageView();
    const QSize client = view ? view->viewport()->size() : size();
    const int index = ZoomToFitIndex(client.width(), client.height(), width, height);
    if (index != zoomIndex_) {
        zoomIndex_ = index;
        if (repaint)
            ApplyZoom();
        else
            UpdateTitle();
    }
    zoomFit_ = true;
}

void CQORPhotoEditorFrame::OnZoomRequest(int index, int request)
{
    if (request == 1)
        ZoomToFit(picture_ ? picture_->GetWidth() : 0, picture_ ? picture_->GetHeight() : 0, true);
    else if (request == 2)
        ZoomCommand(kActualSizeZoom);
    else if (index >= 0 && index < kZoomLevels)
        ZoomCommand(index);
    UpdateNavigator();
}

void CQORPhotoEditorFrame::ZoomAtPoint(UINT flags, int x, int y)
{
    CLayerView* view = GetImageView();
    if (!picture_ || !view || !viewTabs_)
        return;
    if (flags & 1)
        zoomIndex_ = std::min(zoomIndex_ + 1, kZoomLevels - 1);
    else if (flags & 2)
        zoomIndex_ = std::max(zoomIndex_ - 1, 0);
    UpdateTitle();
    POINT at = view->ViewToImage(x, y);
    // One repaint, at the new level and place, rather than one for each.
    view->viewport()->setUpdatesEnabled(false);
    const ZoomLevel& level = ZoomTableEntry(zoomIndex_);
    viewTabs_->SetShownViewZoom(level.numerator, level.denominator, TRUE, FALSE);
    view->UpdateScrollRanges(&at, FALSE);
    view->viewport()->setUpdatesEnabled(true);
    view->viewport()->update();
    UpdateNavigator();
    zoomFit_ = false;
}

void CQORPhotoEditorFrame::OnWheel(int delta)
{
    ZoomCommand(delta > 0 ? ZoomInIndex(zoomIndex_) : ZoomOutIndex(zoomIndex_));
}

namespace {

std::vector<std::string> DroppedFiles(const QMimeData* data)
{
    std::vector<std::string> files;
    if (!data)
        return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            files.push_back(url.toLocalFile().toStdString());
    return files;
}

} // namespace

void CQORPhotoEditorFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DroppedFiles(event->mimeData()).empty())
        event->acceptProposedAction();
}

void CQORPhotoEditorFrame::dropEvent(QDropEvent* event)
{
    const std::vector<std::string> files = DroppedFiles(event->mimeData());
    if (files.empty())
        return;
    event->acceptProposedAction();
    SaveSettings(options_, tools_, ProcessToolSettings());
    if (!picture_)
        OpenPathHere(files.front(), 0);
    if (imageBrowser_ && imageBrowser_->List())
        imageBrowser_->List()->AddFiles(files, false);
}
