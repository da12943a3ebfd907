#include "batch/BatchJob.h"

#include "batch/BatchResources.h"
#include "batch/WizardSheet.h"
#include "core/DBNotificationHandlers.h"
#include "core/FolderPrompts.h"
#include "core/PathUtils.h"
#include "model/DataManagerContext.h"
#include "model/VirtualFolder.h"
#include "platform/ui/DeviceContext.h"
#include "plugins/host/Image.h"
#include "platform/files/Paths.h"
#include "platform/files/Volumes.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>

#include <cstring>

#include <unistd.h>

namespace {

// The file name part of a path: what follows the last '/'.
std::string FileNamePart(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

BatchJob::BatchJob(IBrowser* browser, std::list<std::string>* modified, std::list<std::string>* created,
                   std::list<std::string>* deleted, const std::string& helpFile)
    : ModifiedFiles(modified),
      CreatedFiles(created),
      DeletedFiles(deleted),
      HelpFile(helpFile),
      Browser(browser),
      Context(browser ? browser->GetDataContext() : nullptr)
{
    OutputFiles.reserve(10);
    Failures.reserve(10);
}

BatchJob::~BatchJob() = default;

DirEntryRefCountPtr BatchJob::GetItem(int index) const
{
    if (!Selection || index < 0 || index >= Selection->GetCount())
        return DirEntryRefCountPtr();
    return (*Selection)[index];
}

int BatchJob::GetItemCount() const
{
    return Selection ? Selection->GetCount() : 0;
}

void BatchJob::AddFailure(const std::string& path, const std::string& text)
{
    Failures.push_back(FileNamePart(path) + " : " + text);
}

void BatchJob::RefreshFolder(const DirEntryRefCountPtr& entry, int ensureAsset, int)
{
    if (!entry)
        return;
    if (ensureAsset)
        entry->GetAssetID(2);
    CDirRefTable one;
    one.Add(entry);
    if (Browser)
        Browser->ScanSelectionIntoDatabase(one, 0);
}

// A new folder is made only on the user's word; the catalogue and the browser hear of it.
static bool MakeMissingFolder(BatchJob& job, HWND owner, const std::string& path)
{
    if (ResourceMessageBox(BatchModule(), IDS_OUTPUT_FOLDER_MISSING, MB_OKCANCEL, owner) != IDOK)
        return false;
    if (!CreateFolderOrReport(path.c_str(), false))
        return false;
    const std::string absolute = files::AbsolutePath(path);
    DirEntryRefCountPtr entry = job.Context ? job.Context->GetEntry(absolute) : DirEntryRefCountPtr();
    if (!entry)
        return true;
    job.RefreshFolder(entry, 0, 0);
    DirEntryRefCountPtr parent = job.Context->GetEntry(files::ParentPath(absolute));
    if (parent && job.Browser) {
        CDirRefTable made;
        made.Add(entry);
        job.Browser->UpdateEntry(parent, made, 0);
    }
    return true;
}

// Whether a file can be made in the folder: a mode that lets nobody write refuses even root,
// as the platform's read-only mark does; otherwise a probe file is made exclusively under a
// name nobody else holds and removed again.
static bool CanMakeFilesIn(const std::string& folder)
{
    files::FileFacts facts;
    if (files::GetFileFacts(folder, &facts) != ERROR_SUCCESS || !facts.isFolder || facts.readOnly)
        return false;
    std::string probe;
    if (files::MakeTempFile(folder, "qor", &probe) != ERROR_SUCCESS)
        return false;
    files::DeleteFile(probe);
    return true;
}

int BatchJob::CheckOutputFolder(HWND owner, const std::string& path)
{
    if (path.empty()) {
        ResourceMessageBox(BatchModule(), IDS_OUTPUT_FOLDER_EMPTY, MB_OK, owner);
        return 0;
    }
    if (!files::Exists(path) && !MakeMissingFolder(*this, owner, path))
        return 0;
    if (!CanMakeFilesIn(path)) {
        ResourceMessageBox(BatchModule(), IDS_OUTPUT_FOLDER_NOT_WRITABLE, MB_OK, owner);
        return 0;
    }
    return 1;
}

int BatchJob::BrowseForOutputFolder(HWND owner, std::string* path)
{
    char buffer[MAX_PATH] = {};
    std::strncpy(buffer, path->c_str(), sizeof(buffer) - 1);
    if (!BrowseForFolderPath(owner, buffer, BatchString(IDS_BROWSE_OUTPUT_FOLDER).c_str(), true))
        return 0;
    DirEntryRefCountPtr entry = Context ? Context->GetEntry(buffer) : DirEntryRefCountPtr();
    DirEntryRefCountPtr parent;
    if (!entry || !entry->GetParentEntry(parent) || !parent)
        return 0;
    *path = buffer;
    if (Browser) {
        CDirRefTable picked;
        picked.Add(entry);
        Browser->UpdateEntry(parent, picked, 0);
    }
    return 1;
}

void BatchJob::ResolveHelpFile()
{
    if (!HelpFile.empty() && HelpFile.front() != '/')
        HelpFile = QCoreApplication::applicationDirPath().toStdString() + "/" + HelpFile;
}

FirstFolderAsCurrent::FirstFolderAsCurrent(const BatchJob& job)
{
    char previous[4096] = {};
    if (!getcwd(previous, sizeof(previous)))
        return;
    previous_ = previous;
    DirEntryRefCountPtr first = job.GetItem(0);
    const std::string folder = first ? files::ParentPath(first->GetPath()) : std::string();
    moved_ = !folder.empty() && files::IsFolder(folder) && chdir(folder.c_str()) == 0;
}

FirstFolderAsCurrent::~FirstFolderAsCurrent()
{
    if (moved_ && chdir(previous_.c_str()) != 0) {
        // The folder the program started in is gone; the next tool starts from where it is.
    }
}

Dib* DecodePageDeep(Image& image, int page, ProgressCallback progress, void* context)
{
    if (image.SetCurrentPage(page) != 0)
        return nullptr;
    DecodeOptions options;
    options.targetDepth = 64;
    options.progress = progress;
    options.progressContext = context;
    if (!image.Decode(options))
        return nullptr;
    Dib* picture = TakeDecodedPage(image);
    image.FreePage(-1);
    return picture;
}

int IsCdromPath(const std::string& path)
{
    files::VolumeInfo volume;
    const std::string absolute = files::AbsolutePath(path);
    // The file itself need not exist yet: its folder tells the volume.
    const std::string probe = files::Exists(absolute) ? absolute : files::ParentPath(absolute);
    return files::GetVolumeInfo(probe, &volume) == ERROR_SUCCESS && volume.optical ? 1 : 0;
}

bool KeepChangeableEntries(const CDirRefTable& selection, CDirRefTable* kept, UINT caption)
{
    for (std::int32_t i = 0; i < selection.GetCount(); ++i)
        if (selection[i] && !IsCdromPath(selection[i]->GetPath()))
            kept->Add(selection[i]);
    if (kept->GetCount() < selection.GetCount()) {
        const UINT text = kept->GetCount() == 0 ? IDS_ALL_ON_CDROM : IDS_SOME_ON_CDROM;
        MessageBox(nullptr, BatchString(text).c_str(), BatchString(caption).c_str(), MB_OK | MB_ICONINFORMATION);
    }
    return kept->GetCount() > 0;
}

void EnableThemeDialogTextures(const std::vector<HWND>&) {}

BatchWriteRequest BatchJob::MakeWriteRequest(const DirEntryRefCountPtr& entry, const std::string& source,
                                             const std::string& output, Image* image, int keepTimes,
                                             void* progressTarget) const
{
    BatchWriteRequest request;
    request.sourceEntry = entry;
    request.sourcePath = source;
    request.targetPath = output;
    request.sourceImage = image;
    request.pageCount = image->GetPageCount();
    request.keepTimes = keepTimes;
    request.replacedList = ModifiedFiles;
    request.newList = CreatedFiles;
    request.catalogue = Catalogue;
    request.progress = PictureProgress;
    request.progressContext = progressTarget;
    return request;
}
