// The slide-show launcher: the chosen contents become slides, one per page of a picture and
// one per video, and the show starts full screen with the dialog's values.

#include "slideshow/SlideShowDlg.h"

#include "core/OptionsViewer.h"
#include "model/DataManagerContext.h"
#include "slideshow/SlideShow.h"

#include <cstring>
#include <new>

namespace {

// What each contents choice builds from: the work list, whether listed folders are entered,
// whether their subfolders are, and whether listed files count.
struct BuildRule {
    int choice;
    bool descend;
    bool recurse;
    bool files;
};
constexpr BuildRule kRules[] = {
    {kContentsFolder, false, false, true},
    {kContentsFolderTree, true, true, true},
    {kContentsSelectedMedia, false, false, true},
    {kContentsSelectedFolders, true, false, false},
    {kContentsSelectedFolderTrees, true, true, false},
    {kContentsMediaAndFolders, true, false, true},
    {kContentsMediaAndFolderTrees, true, true, true},
    {kContentsViewer, true, true, true},
    {kContentsBasket, true, true, true},
};

DWORD FormatCode(const char (&text)[4])
{
    DWORD code = 0;
    std::memcpy(&code, text, sizeof code);
    return code;
}

} // namespace

int SlidePageCount(const DirEntryRefCountPtr& entry)
{
    DWORD code = 0;
    if (entry->GetImageType(&code, kLoadCatalogueThenSource) &&
        (code == FormatCode("PNG") || code == FormatCode("JPG") || code == FormatCode("BMP")))
        return 1;
    int pages = 0;
    return entry->GetPageCount(&pages, kLoadCatalogueThenSource) ? pages : 0;
}

void CSlideShowDlg::TakeSlideSettings()
{
    settings_ = std::make_unique<SlideSettings>();
    settings_->background = basicPage_->GetBackgroundColour();
    settings_->transitions = basicPage_->GetTransitions();
    settings_->header = textPage_->GetHeader();
    settings_->footer = textPage_->GetFooter();
}

void CSlideShowDlg::RunSlideShow()
{
    if (!show_)
        return;
    show_->SetTransitionSteps(advancedPage_->GetQuality());
    BuildSlides();
    if (show_->GetSlideCount() < 2) {
        MessageBox(WindowHandle(parentWidget()), SlideShowDialogString(IDS_SS_TOO_FEW),
                   SlideShowDialogString(IDS_SS_CAPTION), MB_OK);
        return;
    }
    show_->SetStretchImages(advancedPage_->GetStretchImages());
    show_->SetStretchVideo(advancedPage_->GetStretchVideo());
    const int autoHide = advancedPage_->GetAutoHide();
    show_->SetAutoHidePlayBar(autoHide);
    show_->GetPlayBar().SetAutoHide(autoHide);
    show_->SetSequenceMode(advancedPage_->GetSequence());
    show_->SetPlayEmbeddedAudio(advancedPage_->GetPlayAudio());
    show_->SetDelay(static_cast<DWORD>(basicPage_->GetDelay()) * 1000u);
    show_->SetRepeat(advancedPage_->GetRepeat());
    show_->SetShowPlayBar(1);
    const int autoAdvance = basicPage_->GetAutoAdvance();
    show_->SetAutoAdvance(autoAdvance);
    show_->SetManual(autoAdvance ? 0 : 1);
    // A show that cannot be made stays hidden.
    if (show_->CreateFullScreen(parentWidget()))
        show_->GetWindow()->show();
}

int CSlideShowDlg::BuildSlides()
{
    TakeSlideSettings();
    const int choice = filePage_->GetChoice();
    const BuildRule* rule = nullptr;
    for (const BuildRule& r : kRules)
        if (r.choice == choice)
            rule = &r;
    if (!rule)
        return 1;
    const CDirRefTable& work = choice == kContentsFolder || choice == kContentsFolderTree ? folderEntries_
                               : choice == kContentsBasket                               ? basketEntries_
                                                                                         : selection_;
    // The current folder's listing is the walk's first level; folders the user picked are
    // entered even when they are links.
    const bool listing = &work == &folderEntries_;
    for (std::int32_t i = 0; i < work.GetCount(); ++i) {
        DirEntryRefCountPtr entry = work.GetAtOrNull(i);
        if (!entry)
            continue;
        if (!entry->IsContainer()) {
            if (rule->files)
                AddFile(entry);
        } else if (listing && !IsWalkedFolder(*entry.Get())) {
            continue;
        } else if (rule->descend && !AddFolderContents(entry, rule->recurse)) {
            return 0;
        }
    }
    return 1;
}

int CSlideShowDlg::AddFolderContents(const DirEntryRefCountPtr& folder, bool recurse, int depth)
{
    if (!context_)
        return 0;
    CDirRefTable children;
    if (context_->BrowseFolder(folder->GetPath(true), nullptr, children, BrowseSwitches{}) != 0)
        return 0;
    for (std::int32_t i = 0; i < children.GetCount(); ++i)
        if (!AddEntryRecursive(children.GetAtOrNull(i), recurse, depth))
            return 0;
    return 1;
}

// Subfolders are entered only as real folders: a link to a folder above would never end.
int CSlideShowDlg::AddEntryRecursive(const DirEntryRefCountPtr& entry, bool recurse, int depth)
{
    if (!entry || !entry->Exists(true))
        return 0;
    if (entry->IsContainer()) {
        if (!recurse || !IsWalkedFolder(*entry.Get()) || depth >= kFolderWalkDepthLimit)
            return 1;
        return AddFolderContents(entry, true, depth + 1);
    }
    AddFile(entry);
    return 1;
}

// A medium becomes one video slide when its name says video (other media have no slides);
// a picture gives its pages. The media flag of the entry's decoder decides what is a medium:
// still pictures are claimed by decoders too.
int CSlideShowDlg::AddFile(const DirEntryRefCountPtr& entry)
{
    const std::string path = entry->GetPath(true);
    if (entry->HasDecoderFlag8()) {
        if (!IsVideoFileName(path))
            return 0;
        AddSlidesForEntry(entry, path, 0);
        return 1;
    }
    if (!entry->IsImage())
        return 0;
    AddSlidesForEntry(entry, path, 1);
    return 1;
}

void CSlideShowDlg::AddSlidesForEntry(const DirEntryRefCountPtr& entry, const std::string& path, int isPicture)
{
    if (!show_)
        return;
    if (!settings_)
        TakeSlideSettings();
    const SlideSettings& s = *settings_;
    const auto expand = [&](const std::string& text) {
        return text.empty() || !context_ ? text : context_->GetFieldText(entry, text);
    };
    const std::string header = expand(s.header.text);
    const std::string footer = expand(s.footer.text);
    const int pages = isPicture ? SlidePageCount(entry) : 1;
    for (int page = 0; page < pages; ++page) {
        auto slide = std::make_unique<CSlideItem>(manager_, path);
        slide->SetIsPicture(isPicture);
        slide->SetPage(page);
        slide->SetTransitions(s.transitions, -1);
        slide->SetBackgroundColour(s.background);
        slide->SetFooter(s.footer.useBackground, footer, s.footer.background, s.footer.alignment);
        slide->SetFooterFont(s.footer.font, s.footer.textColour);
        slide->SetHeader(s.header.useBackground, header, s.header.background, s.header.alignment);
        slide->SetHeaderFont(s.header.font, s.header.textColour);
        show_->AddSlide(std::move(slide));
    }
}

void OpenSlideShow(const SlideShowRequest& request, std::unique_ptr<CSlideShow>* show)
{
    if (!CSlideShow::IsDirectXAvailable()) {
        MessageBox(WindowHandle(request.parent), SlideShowDialogString(IDS_SS_NO_DIRECTX),
                   SlideShowDialogString(IDS_SS_CAPTION), MB_ICONINFORMATION);
        return;
    }
    if (!request.manager)
        return;
    show->reset();
    // A show too large for what memory is left is the one way making it fails: the user
    // hears so instead of the program ending.
    try {
        *show = std::make_unique<CSlideShow>();
    } catch (const std::bad_alloc&) {
        ResourceMessageBox(SlideShowDialogModule(), IDS_SS_CREATE_FAILED, MB_OK, WindowHandle(request.parent));
        return;
    }
    (*show)->SetGamma(request.gamma);
    CSlideShowDlg dialog(request.parent, *request.manager);
    auto options = std::make_unique<CSlideShowOptions>(request.keyPath.c_str(), "SlideShow");
    dialog.SetOptions(options.get());
    dialog.SetDataManagerContext(request.context);
    dialog.SetTagPicker(request.tagPicker);
    dialog.SetSlideShow(show->get());
    dialog.SetSelection(request.selection, request.fromViewer);
    if (request.fromViewer) {
        dialog.HideFileSelection();
    } else {
        dialog.SetFolderEntries(request.folderEntries);
        dialog.SetBasketEntries(request.basketEntries);
        if (request.openedFromBrowser)
            dialog.SetOpenedFromBrowser();
    }
    const bool ask = request.alwaysAsk || dialog.MustAsk();
    if (!ask || dialog.DoModal() == IDOK)
        dialog.RunSlideShow();
}
