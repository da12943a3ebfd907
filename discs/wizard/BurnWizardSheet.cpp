#include "discs/wizard/BurnWizardSheet.h"

#include "core/DBNotificationHandlers.h"
#include "core/Options.h"
#include "core/OptionsPanes.h"
#include "core/ProgramHelp.h"
#include "core/RegKey.h"
#include "core/ThreadLib.h"
#include "discs/media/TranscodingProgressDlg.h"
#include "discs/wizard/BrowserSources.h"
#include "discs/wizard/BurnWizardResources.h"
#include "platform/disc/FileSystem.h"
#include "model/Category.h"
#include "model/DataManagerContext.h"

#include <QImage>
#include <QPushButton>

#include <cstdio>

namespace {


struct WorkerArgument {
    CBurnWizardSheet* sheet;
    RefCountPtr<CThreadStore::CQuitThread> quit;
};

std::string Text(UINT id)
{
    return BurnWizardString(id);
}

} // namespace

CBurnWizardSheet::CBurnWizardSheet(const char* caption, QWidget* parent, BurnWizardLinks links, bool albumDisc)
    : PropertySheet(caption, parent), albumDisc_(albumDisc), links_(std::move(links)),
      ownSources_(links_.sources ? nullptr : MakeBrowserSources(links_.browser, links_.context)),
      layout_(links_.sources ? *links_.sources : *ownSources_, choices_),
      build_(layout_, choices_, links_.steps ? *links_.steps : noSteps_, albumDisc)
{
    busy_.Set(0);
}

CBurnWizardSheet::CBurnWizardSheet(const char* caption, QWidget* parent, BurnWizardLinks links, bool fileListFocused,
                                   bool basketFocused, int startPage)
    : CBurnWizardSheet(caption, parent, std::move(links), false)
{
    fileListFocused_ = fileListFocused ? 1 : 0;
    basketFocused_ = basketFocused ? 1 : 0;
    AddPages(startPage);
}

CBurnWizardSheet::CBurnWizardSheet(const char* caption, QWidget* parent, BurnWizardLinks links,
                                   const DirEntryRefCountPtr& album, int startPage)
    : CBurnWizardSheet(caption, parent, std::move(links), true)
{
    albumFile_ = album;
    AddPages(startPage);
    ShowHelpButton();
}

// Nothing is freed while a worker may still touch the sheet.
CBurnWizardSheet::~CBurnWizardSheet()
{
    threads_.QuitAll(false);
    WaitForWorkers();
    layout_.FreeContentTree();
    burner_.ReleaseMedium();
    burner_.CloseAllWriters();
}

void CBurnWizardSheet::AddPages(int startPage)
{
    welcomePage_ = new CBurnWelcomePage;
    optionsPage_ = new CBurnSelTabPage;
    slideshowPage_ = new CBurnSlideshowPage;
    mediaPage_ = new CBurnSelMediaPage;
    summaryPage_ = new CBurnSummaryPage;
    progressPage_ = new CBurnProgressPage;
    finishPage_ = new CBurnFinishPage;
    for (PropertyPage* page : std::initializer_list<PropertyPage*>{
             welcomePage_, optionsPage_, slideshowPage_, mediaPage_, summaryPage_, progressPage_, finishPage_})
        AddPage(page);
    welcomePage_->SetExterior(true);
    finishPage_->SetExterior(true);
    SetWizardMode();
    SetWizard97(QImage(), QImage());
    startPage_ = startPage;
    SetActivePage(startPage);
}

// The zero event is set while the last worker still holds the counter's section: taking the
// section once more waits until that worker has left the counter for good.
void CBurnWizardSheet::WaitForWorkers()
{
    WaitHandlingSentMessages([this] { return busy_.ZeroEvent().Wait(0) == WAIT_OBJECT_0; }, INFINITE);
    busy_.Get();
}

// A burner that cannot start lists no writer: the welcome page then says so.
BOOL CBurnWizardSheet::OnInitDialog()
{
    setWindowTitle(QString::fromUtf8(BurnWizardString(IDS_BURN_WIZARD_TITLE)));
    const bool burner = burner_.SetNotifyWindow(WindowHandle(this)) && burner_.Initialize();
    AttachToBrowser();
    // The pages that ask the burner or the browser look again now that both are reached.
    ready_ = true;
    SetActivePage(startPage_);
    return burner ? TRUE : FALSE;
}

void CBurnWizardSheet::OnCancel()
{
    if (auto* page = dynamic_cast<CBurnPage*>(Page(ActiveIndex())); page && !page->OnQueryCancel())
        return;
    PropertySheet::OnCancel();
}

void CBurnWizardSheet::CancelToClose()
{
    if (QPushButton* cancel = Button(IDCANCEL))
        cancel->setText(QString::fromUtf8("關閉"));
}

// ---- The browser and the catalogue

bool CBurnWizardSheet::AttachToBrowser()
{
    if (layout_.BurnCategory())
        return true;
    if (!links_.browser || !links_.context)
        return false;
    CCategoryManager* manager = links_.context->GetCategoryManager();
    categoryTree_ = manager ? manager->LoadCategoryTree(0) : nullptr;
    CCategoryTree::Node* burn = categoryTree_ ? categoryTree_->FindTopLevelWithFlag4() : nullptr;
    if (!burn)
        return false;
    layout_.SetBurnCategory(categoryTree_, burn);
    return true;
}

LayoutSources& CBurnWizardSheet::Sources()
{
    return links_.sources ? *links_.sources : *ownSources_;
}

bool CBurnWizardSheet::HasFileListSelection()
{
    return Sources().GetEntryCount(0) > 0;
}

bool CBurnWizardSheet::HasBasketItems()
{
    return Sources().GetEntryCount(1) > 0;
}

// A catalogue that cannot answer counts as empty: nothing could be burnt from it.
bool CBurnWizardSheet::IsBurnCategoryEmpty()
{
    const CCategory* category =
        layout_.BurnCategory() ? CCategoryTree::GetNodeCategory(layout_.BurnCategory()) : nullptr;
    std::int32_t count = 0;
    return !category || !Sources().CountAssetsInCategory(category->GetID(), &count) || count <= 0;
}

bool CBurnWizardSheet::FitsOnMedium(std::uint64_t sectors) const
{
    return sectors * 2048u >= build_.totalSize;
}

// ---- Options in the settings store

void CBurnWizardSheet::LoadDiscOptions()
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
    choices_.SetOptionBits(
        key.ReadDword(kDiscOptionsValue, kDiscOptionStandard | kDiscOptionKeepStructure | kDiscOptionCatalogue));
    if (links_.options) {
        LockHolder<CCategoryTreeOptions> options(links_.options->GetCategoryTreeOptions());
        choices_.tempFolder = options->burnImageLocation;
    }
}

void CBurnWizardSheet::SaveDiscOptions()
{
    if (!choices_.optionsShown)
        return;
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
    key.WriteDword(kDiscOptionsValue, choices_.OptionBits());
    if (links_.options) {
        LockHolder<CCategoryTreeOptions> options(links_.options->GetCategoryTreeOptions());
        options->burnImageLocation = choices_.tempFolder;
    }
}

void CBurnWizardSheet::LoadSlideshowOptions()
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
    choices_.reduceSize = key.ReadDword(kSlideshowOptionsValue, 0) == 1 ? 1 : 0;
    choices_.sizeIndex = static_cast<int>(key.ReadDword(kSlideshowSizeIndexValue, 0));
    choices_.width = static_cast<int>(key.ReadDword(kSlideshowWidthValue, 640));
    choices_.height = static_cast<int>(key.ReadDword(kSlideshowHeightValue, 480));
}

void CBurnWizardSheet::SaveSlideshowOptions()
{
    if (!choices_.slideshowShown)
        return;
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
    key.WriteDword(kSlideshowOptionsValue, choices_.reduceSize ? 1 : 0);
    key.WriteDword(kSlideshowSizeIndexValue, static_cast<DWORD>(choices_.sizeIndex));
    key.WriteDword(kSlideshowWidthValue, static_cast<DWORD>(choices_.width));
    key.WriteDword(kSlideshowHeightValue, static_cast<DWORD>(choices_.height));
}

int CBurnWizardSheet::LoadWriterDeviceID()
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
    return static_cast<int>(key.ReadDword(kWriterDeviceValue, static_cast<DWORD>(-1)));
}

void CBurnWizardSheet::SaveWriterDeviceID()
{
    if (!choices_.deviceChosen)
        return;
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
    key.WriteDword(kWriterDeviceValue, static_cast<DWORD>(choices_.deviceIndex));
}

void CBurnWizardSheet::SaveOptions()
{
    SaveDiscOptions();
    SaveSlideshowOptions();
    SaveWriterDeviceID();
}

// ---- Workers

bool CBurnWizardSheet::StartWorker(ThreadFunction function)
{
    threads_.QuitAll(false);
    RefCountPtr<CThreadStore::CQuitThread> quit(new CThreadStore::CQuitThread);
    busy_.Increment();
    auto* argument = new WorkerArgument{this, quit};
    const DWORD id = ThreadLib::CreateThread(function, argument);
    if (!id) {
        delete argument;
        busy_.Decrement();
        return false;
    }
    threads_.Add(quit, id);
    if (ThreadLib::StartThread(id))
        return true;
    // A thread made but never started ends without running: what it was given is ours again,
    // and the busy count it would have lowered is lowered here, or the destructor would wait
    // for ever.
    ThreadLib::TerminateThread(id);
    quit->Unregister();
    delete argument;
    busy_.Decrement();
    return false;
}

void CBurnWizardSheet::StartBuildThread()
{
    build_.SetWindow(WindowHandle(this));
    StartWorker(&CBurnWizardSheet::BuildThreadProc);
}

void CBurnWizardSheet::StartCleanupThread()
{
    StartWorker(&CBurnWizardSheet::CleanupThreadProc);
}

// The end message is posted after the count drops: the sheet may be gone by then, and a post
// to a window that is gone is dropped.
unsigned CBurnWizardSheet::BuildThreadProc(void* argument)
{
    std::unique_ptr<WorkerArgument> worker(static_cast<WorkerArgument*>(argument));
    CBurnWizardSheet* sheet = worker->sheet;
    const bool built = sheet->build_.Run();
    const HWND window = sheet->build_.Window();
    sheet->busy_.Decrement();
    PostMessage(window, kBuildEndMessage, built ? 1 : 0, 0);
    worker->quit->Unregister();
    return 0;
}

unsigned CBurnWizardSheet::CleanupThreadProc(void* argument)
{
    std::unique_ptr<WorkerArgument> worker(static_cast<WorkerArgument*>(argument));
    worker->sheet->build_.Cleanup();
    worker->sheet->busy_.Decrement();
    worker->quit->Unregister();
    return 0;
}

int CBurnWizardSheet::CancelBurning()
{
    burner_.Cancel();
    return 1;
}

void CBurnWizardSheet::FinishWithResult(int result)
{
    finishPage_->SetResult(result);
    SetActivePage(kFinishPageIndex);
}

void CBurnWizardSheet::EmptyBurnCategory()
{
    if (links_.runCommand)
        links_.runCommand(kCommandEmptyCategory);
}

void CBurnWizardSheet::ClearImageBasket()
{
    if (links_.runCommand)
        links_.runCommand(kCommandClearBasket);
}

// ---- Messages of the workers

void CBurnWizardSheet::ShowMediaStatus(UINT stringId, bool animate)
{
    mediaPage_->ShowStatus(Text(stringId), animate);
}

void CBurnWizardSheet::ShowPictureCount(UINT stringId, WPARAM done, LPARAM total)
{
    char count[256];
    std::snprintf(count, sizeof count, BurnWizardString(stringId), static_cast<int>(done), static_cast<int>(total));
    mediaPage_->ShowStatus(Text(IDS_BURN_PREPARE_SLIDESHOW) + "\n\n" + count, true);
}

// The build thread asks for the transcoding progress dialog and waits: wParam 0 makes it over
// the sheet and answers its address, 1 deletes the one in lParam.
LRESULT CBurnWizardSheet::OnTranscodeDialog(WPARAM wParam, LPARAM lParam)
{
    if (wParam == 0) {
        ShowMediaStatus(IDS_BURN_TRANSCODING);
        mediaPage_->StopAnimation();
        auto dialog = std::make_unique<CTranscodingProgressDlg>();
        if (!dialog->Create(this))
            return 0;
        return reinterpret_cast<LRESULT>(static_cast<QWidget*>(dialog.release()));
    }
    if (wParam == 1)
        delete reinterpret_cast<QWidget*>(lParam);
    return 1;
}

void CBurnWizardSheet::OnBuildEnd(bool built)
{
    mediaPage_->StopAnimation();
    if (built)
        mediaPage_->OnBuildEnded(true, build_.totalSize, kBuildErrorNone, {});
    else
        mediaPage_->OnBuildEnded(false, 0, layout_.errorCode, layout_.errorPath);
}

void CBurnWizardSheet::OnImageStart(bool started, bool tooLarge)
{
    progressPage_->StopAnimation();
    if (started) {
        progressPage_->ShowStatus({});
        progressPage_->SetProgressLabel(Text(IDS_BURN_MAKING_IMAGE));
        // A Cancel pressed before the pass had started reached no worker: it stops this one.
        if (progressPage_->CancelRequested())
            CancelBurning();
        return;
    }
    const UINT text = !tooLarge    ? IDS_BURN_PREPARE_FAILED
                      : albumDisc_ ? IDS_BURN_ALBUM_TOO_LARGE
                                   : IDS_BURN_CONTENT_TOO_LARGE;
    progressPage_->ShowStatus(Text(text));
    FinishWithResult(progressPage_->CancelRequested() || choices_.Cancelled() ? 2 : 1);
}

LRESULT CBurnWizardSheet::WindowProc(Message& message)
{
    const WPARAM w = message.wParam;
    const LPARAM l = message.lParam;
    switch (message.message) {
    case PSM_SETWIZBUTTONS:
        SetWizardButtons(static_cast<DWORD>(l));
        return 0;
    case kImageDoneMessage:
        OnImageWritten(w != 0, l != 0);
        return 1;
    case kBurnDoneMessage:
        OnBurnFinished(w != 0, l != 0);
        return 1;
    case kEraseResultMessage:
        mediaPage_->OnEraseResult(w != 0);
        return 1;
    case kImageProgressMessage:
    case kBurnProgressMessage:
        progressPage_->OnProgress(w, l);
        return 1;
    case kBuildSlideshowMessage:
        ShowMediaStatus(IDS_BURN_PREPARE_SLIDESHOW);
        return 1;
    case kBuildPicturesMessage:
        ShowPictureCount(IDS_BURN_PICTURES_DONE, w, l);
        return 1;
    case kBuildThumbnailsMessage:
        ShowPictureCount(IDS_BURN_THUMBNAILS_DONE, w, l);
        return 1;
    case kBuildCatalogueMessage:
        ShowMediaStatus(IDS_BURN_PREPARE_CATALOGUE);
        return 1;
    case kBuildTreeMessage:
        ShowMediaStatus(w ? IDS_BURN_PREPARE_FLAT : IDS_BURN_PREPARE_STRUCTURE);
        return 1;
    case kBuildResolveMessage:
        ShowMediaStatus(IDS_BURN_RESOLVE_NAMES);
        return 1;
    case kBuildMpvMessage:
        ShowMediaStatus(IDS_BURN_MAKING_MPV);
        return 1;
    case kBuildHighMatMessage:
        ShowMediaStatus(IDS_BURN_MAKING_HIGHMAT);
        return 1;
    case kBuildTranscodeDialogMessage:
        return OnTranscodeDialog(w, l);
    case kBuildEndMessage:
        OnBuildEnd(w != 0);
        return 1;
    case kBuildSizeMessage:
        ShowMediaStatus(IDS_BURN_TOTAL_SIZE, false);
        return 1;
    case kImageStartMessage:
        OnImageStart(w != 0, l != 0);
        return 1;
    default:
        return PropertySheet::WindowProc(message);
    }
}

// ---- Summary

std::string CBurnWizardSheet::BuildSummaryText() const
{
    std::string text = "- " + Text(IDS_BURN_DISC_LABEL) + ":  " + choices_.discLabel + "\r\n- ";
    if (albumDisc_)
        text += Text(IDS_BURN_ALBUM_SOURCE);
    else if (choices_.fromBurnCategory || choices_.fromFileList || choices_.fromBasket)
        text += Text(choices_.fromBurnCategory ? IDS_BURN_SOURCE_CATEGORY
                     : choices_.fromFileList   ? IDS_BURN_SOURCE_FILE_LIST
                                               : IDS_BURN_SOURCE_BASKET);
    text += "\r\n";
    if (!albumDisc_)
        AppendOptionLines(text);
    text += "- " + Text(IDS_BURN_WRITER) + ":  " + choices_.writerName + "\r\n";
    text += "- " + Text(IDS_BURN_WRITE_SPEED) + ":  " + choices_.speedText;
    if (!albumDisc_ && choices_.standardDisc && choices_.addAsAmbryx) {
        text += "\r\n- " + Text(IDS_BURN_AS_AMBRYX);
        if (choices_.deleteSources)
            text += ", " + Text(IDS_BURN_REMOVE_SOURCES);
    }
    AppendCutNames(text);
    return text;
}

namespace {

// Nodes whose own names are longer than a disc keeps, with the names they get there.
void CollectCutNames(const DiscNodeList& list, std::vector<std::pair<std::string, std::string>>* cut)
{
    for (const std::unique_ptr<DiscNode>& node : list) {
        if (!node)
            continue;
        if (!node->sourceName.empty() && !disc::FitsDisc(node->sourceName))
            cut->emplace_back(node->sourceName, node->discName);
        CollectCutNames(node->children, cut);
    }
}

} // namespace

// A name a disc cannot keep whole is cut there: the user hears of it before the burn.
void CBurnWizardSheet::AppendCutNames(std::string& text) const
{
    std::vector<std::pair<std::string, std::string>> cut;
    CollectCutNames(layout_.ActiveRootList(), &cut);
    if (cut.empty())
        return;
    text += "\r\n- " + Text(IDS_BURN_NAMES_CUT);
    for (const auto& [source, onDisc] : cut)
        text += "\r\n     " + source + "  \xE2\x86\x92  " + onDisc;
}

void CBurnWizardSheet::AppendOptionLines(std::string& text) const
{
    text += "- " + Text(choices_.keepStructure ? IDS_BURN_LAYOUT_STRUCTURE : IDS_BURN_LAYOUT_FLAT) + "\r\n";
    if (choices_.standardDisc) {
        text += "- " + Text(IDS_BURN_SOURCES_ONLY) + "\r\n";
        if (choices_.addCatalogue)
            text += "     - " + Text(IDS_BURN_WITH_CATALOGUE) + "\r\n";
        if (choices_.addSlideshow) {
            text += "     - " + Text(IDS_BURN_WITH_SLIDESHOW) + "\r\n";
            if (choices_.reduceSize)
                text += "          - " + Text(IDS_BURN_REDUCE_SIZE) + "\r\n";
        }
    }
    if (choices_.mpv)
        text += "- " + Text(IDS_BURN_MPV_DISC) + "\r\n";
    if (choices_.highMat)
        text += "- " + Text(IDS_BURN_HIGHMAT_DISC) + "\r\n";
}
