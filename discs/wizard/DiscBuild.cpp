#include "discs/wizard/DiscBuild.h"

#include "discs/wizard/BurnChoices.h"
#include "platform/files/Paths.h"

#include <QWidget>

namespace {

constexpr char kImageName[] = "Image.iso";
constexpr char kAutorunName[] = "Autorun.inf";
constexpr char kLauncherName[] = "ShellExe.exe";
constexpr char kSlideshowFolder[] = "Slide show";
constexpr char kCatalogueFolder[] = "Catalog";

// A missing file counts as deleted.
bool DeleteIfPresent(const std::string& path)
{
    const LONG result = files::DeleteFile(path);
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

} // namespace

DiscBuild::DiscBuild(DiscLayout& layout, const BurnChoices& choices, DiscBuildSteps& steps, bool albumDisc)
    : layout_(layout), choices_(choices), steps_(steps), albumDisc_(albumDisc)
{
}

std::string DiscBuild::WorkPath(const std::string& name) const
{
    const std::string folder = files::Join(workFolder_, kWorkFolderName);
    return name.empty() ? folder : files::Join(folder, name);
}

void DiscBuild::Post(UINT message, WPARAM wParam)
{
    PostMessage(window_, message, wParam, 0);
}

bool DiscBuild::GoOn()
{
    if (!choices_.Cancelled())
        return true;
    layout_.errorCode = kBuildErrorCancelled;
    return false;
}

// ---- The build

bool DiscBuild::Run()
{
    layout_.errorCode = kBuildErrorNone;
    layout_.errorPath.clear();
    const bool built = BuildDiscContent() && ComputeContentSize();
    // The walks stop with false when cancelled; the code says why.
    if (!built && choices_.Cancelled())
        layout_.errorCode = kBuildErrorCancelled;
    return built;
}

bool DiscBuild::ComputeContentSize()
{
    Post(kBuildSizeMessage);
    totalSize = layout_.SumSourceSizes(layout_.ActiveRootList());
    return true;
}

bool DiscBuild::BuildDiscContent()
{
    if (albumDisc_)
        return BuildAlbumContent();
    TakeWorkFolder();
    const bool flat = !choices_.keepStructure;
    const bool rebuilt = DecideRebuild(flat);
    bool resolve = false;
    if (rebuilt) {
        Post(kBuildTreeMessage, flat ? 1 : 0);
        if (!layout_.BuildContentTree(flat))
            return false;
        resolve = true;
    }
    if (!GoOn() || !CreateWorkFolder() || !PrepareMedia(rebuilt, &resolve))
        return false;
    if (resolve) {
        if (!GoOn())
            return false;
        Post(kBuildResolveMessage, flat ? 1 : 0);
        if (!layout_.ResolveNames())
            return false;
    }
    return SlideshowStep(rebuilt) && MpvStep(rebuilt) && HighMatStep(rebuilt) && CatalogueStep(rebuilt) && GoOn();
}

bool DiscBuild::BuildAlbumContent()
{
    if (workFolder_.empty() || workFolder_ != choices_.tempFolder) {
        if (!workFolder_.empty()) {
            layout_.RemoveNodesOfKind(kDiscNodeContent);
            albumContentReady = false;
            DeleteSlideshowFiles();
            DeleteWorkFolder();
        }
        workFolder_ = choices_.tempFolder;
        DeleteSlideshowFiles();
        DeleteWorkFolder();
    }
    if (!albumContentReady)
        albumContentReady = steps_.PrepareAlbumDisc(*this);
    return albumContentReady;
}

// A new work folder throws away what was made in the old one, and anything a program of an
// earlier run left in the new one.
void DiscBuild::TakeWorkFolder()
{
    if (!workFolder_.empty() && workFolder_ == choices_.tempFolder)
        return;
    if (!workFolder_.empty()) {
        layout_.RemoveNodesOfKind(kDiscNodeCatalogue);
        flags.catalogueAdded = false;
        layout_.RemoveNodesOfKind(kDiscNodeSlideshow);
        flags.slideshowAdded = false;
        DeleteCatalogueFolder();
        DeleteSlideshowFiles();
        DeleteWorkFolder();
    }
    workFolder_ = choices_.tempFolder;
    DeleteCatalogueFolder();
    DeleteSlideshowFiles();
    DeleteWorkFolder();
}

bool DiscBuild::SameSource(bool flat) const
{
    return lastFlat_ == (flat ? 1 : 0) && lastSource_[0] == choices_.fromBurnCategory &&
           lastSource_[1] == choices_.fromFileList && lastSource_[2] == choices_.fromBasket;
}

void DiscBuild::RecordSource(bool flat)
{
    lastFlat_ = flat ? 1 : 0;
    lastSource_[0] = choices_.fromBurnCategory;
    lastSource_[1] = choices_.fromFileList;
    lastSource_[2] = choices_.fromBasket;
}

// Freeing the tree takes every extra's nodes with it, so none of them counts as added any more.
void DiscBuild::FreeTree()
{
    layout_.FreeContentTree();
    flags.catalogueAdded = flags.slideshowAdded = flags.mpvAdded = flags.highMatAdded = false;
}

// Whether the content tree must be built again.
bool DiscBuild::DecideRebuild(bool flat)
{
    if (!SameSource(flat)) {
        RecordSource(flat);
        FreeTree();
        flags.mpvMedia = flags.highMatMedia = false;
        DeleteCatalogueFolder();
        DeleteSlideshowFiles();
        if (choices_.WantsHtmlSlideshow())
            RecordSlideshowSize();
        return true;
    }
    const bool rebuilt = MediaChangeNeedsRebuild();
    if (!choices_.mpv && !choices_.highMat && choices_.WantsHtmlSlideshow())
        CheckSlideshowSize();
    return rebuilt;
}

// Media converted for the other kind of player disc must go: the tree is built from the
// sources again.
bool DiscBuild::MediaChangeNeedsRebuild()
{
    bool& stale = choices_.mpv ? flags.highMatMedia : flags.mpvMedia;
    const bool rebuild = choices_.mpv || choices_.highMat ? stale : flags.mpvMedia || flags.highMatMedia;
    if (!rebuild)
        return false;
    FreeTree();
    if (choices_.mpv || choices_.highMat)
        stale = false;
    else
        flags.mpvMedia = flags.highMatMedia = false;
    return true;
}

void DiscBuild::RecordSlideshowSize()
{
    lastReduce_ = choices_.reduceSize ? 1 : 0;
    if (choices_.reduceSize) {
        lastWidth_ = choices_.width;
        lastHeight_ = choices_.height;
    }
}

// A new size limit makes the slide show again; it is added again at the end of the root.
void DiscBuild::CheckSlideshowSize()
{
    const int reduce = choices_.reduceSize ? 1 : 0;
    if (!flags.slideshowBuilt) {
        RecordSlideshowSize();
        return;
    }
    const bool changed =
        reduce != lastReduce_ || (reduce && (choices_.width != lastWidth_ || choices_.height != lastHeight_));
    if (!changed)
        return;
    RecordSlideshowSize();
    layout_.RemoveNodesOfKind(kDiscNodeSlideshow);
    flags.slideshowAdded = false;
    DeleteSlideshowFiles();
}

bool DiscBuild::PrepareMedia(bool rebuilt, bool* resolve)
{
    const bool mpv = choices_.mpv != 0;
    if (!mpv && !choices_.highMat)
        return true;
    bool& prepared = mpv ? flags.mpvMedia : flags.highMatMedia;
    if (!rebuilt && prepared)
        return true;
    auto* dialog = reinterpret_cast<QWidget*>(SendMessage(window_, kBuildTranscodeDialogMessage, 0, 0));
    prepared = mpv ? steps_.PrepareMpvMedia(*this, dialog) : steps_.PrepareHighMatMedia(*this, dialog);
    SendMessage(window_, kBuildTranscodeDialogMessage, 1, reinterpret_cast<LPARAM>(dialog));
    *resolve = true;
    return prepared;
}

bool DiscBuild::SlideshowStep(bool rebuilt)
{
    if (!GoOn())
        return false;
    if (!choices_.WantsHtmlSlideshow()) {
        layout_.RemoveNodesOfKind(kDiscNodeSlideshow);
        flags.slideshowAdded = false;
        return true;
    }
    if (!rebuilt && flags.slideshowAdded)
        return true;
    Post(kBuildSlideshowMessage);
    if (!flags.slideshowBuilt && !(flags.slideshowBuilt = steps_.BuildHtmlSlideshow(*this)))
        return false;
    return flags.slideshowAdded || (flags.slideshowAdded = steps_.AddSlideshowToTree(*this));
}

bool DiscBuild::MpvStep(bool rebuilt)
{
    if (!GoOn())
        return false;
    if (!choices_.mpv) {
        layout_.RemoveNodesOfKind(kDiscNodeMpv);
        flags.mpvAdded = false;
        return true;
    }
    if (!rebuilt && flags.mpvAdded)
        return true;
    Post(kBuildMpvMessage);
    return flags.mpvAdded = steps_.BuildMpvDisc(*this);
}

bool DiscBuild::HighMatStep(bool rebuilt)
{
    if (!GoOn())
        return false;
    if (!choices_.highMat) {
        layout_.RemoveNodesOfKind(kDiscNodeHighMat);
        flags.highMatAdded = false;
        return true;
    }
    if (!rebuilt && flags.highMatAdded)
        return true;
    Post(kBuildHighMatMessage);
    return flags.highMatAdded = steps_.BuildHighMatDisc(*this);
}

// A catalogue export that took no file is no failure: the disc goes without it.
bool DiscBuild::CatalogueStep(bool rebuilt)
{
    if (!GoOn())
        return false;
    if (!choices_.WantsCatalogue()) {
        layout_.RemoveNodesOfKind(kDiscNodeCatalogue);
        flags.catalogueAdded = false;
        return true;
    }
    if (!rebuilt && flags.catalogueAdded)
        return true;
    Post(kBuildCatalogueMessage);
    if (!flags.catalogueExported) {
        flags.catalogueExported = steps_.ExportDiscCatalogue(*this, &catalogueFileCount);
        if (!flags.catalogueExported && catalogueFileCount > 0)
            return false;
    }
    if (!flags.catalogueAdded && catalogueFileCount > 0)
        return flags.catalogueAdded = steps_.AddCatalogueToTree(*this);
    return true;
}

// ---- The work folder and the cleanup

bool DiscBuild::CreateWorkFolder()
{
    return !workFolder_.empty() && files::CreatePrivateFolder(WorkPath({})) == ERROR_SUCCESS;
}

void DiscBuild::DeleteDiscImage()
{
    DeleteIfPresent(WorkPath(kImageName));
}

bool DiscBuild::DeleteCatalogueFolder()
{
    if (files::RemoveFolderTree(WorkPath(kCatalogueFolder)) != ERROR_SUCCESS)
        return false;
    flags.catalogueExported = false;
    return true;
}

// Stops at the first file it cannot delete.
bool DiscBuild::DeleteSlideshowFiles()
{
    if (!DeleteIfPresent(WorkPath(kAutorunName)) || !DeleteIfPresent(WorkPath(kLauncherName)))
        return false;
    if (!albumDisc_ && files::RemoveFolderTree(WorkPath(kSlideshowFolder)) != ERROR_SUCCESS)
        return false;
    flags.slideshowBuilt = false;
    return true;
}

// A "Create Disc" that is a link is left alone: what it leads to is not ours.
void DiscBuild::DeleteWorkFolder()
{
    files::RemoveFolderTree(WorkPath({}));
}

void DiscBuild::DeleteTemporaryFiles()
{
    for (const std::string& path : temporaryPaths_) {
        // A link is removed itself, never what it leads to.
        if (files::IsFolder(path))
            files::RemoveFolderTree(path);
        else
            files::DeleteFile(path);
    }
}

void DiscBuild::Cleanup()
{
    if (workFolder_.empty())
        return;
    DeleteDiscImage();
    DeleteCatalogueFolder();
    DeleteSlideshowFiles();
    DeleteWorkFolder();
    DeleteTemporaryFiles();
}
