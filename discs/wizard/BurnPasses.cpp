// The two recording passes of the create-disc wizard: the layout tree into "Image.iso" in the
// work folder (through the image-file device sized like the chosen writer's medium), then that
// file onto the writer; after a good burn the sources that went onto the disc may be deleted
// and the new disc catalogued as an Ambryx.

#include "discs/wizard/BurnWizardSheet.h"

#include "core/ThreadLib.h"
#include "discs/wizard/BurnWizardResources.h"
#include "model/DataManagerContext.h"
#include "model/FileOperation.h"
#include "model/VirtualFolder.h"
#include "platform/files/MountWatcher.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>

namespace {

struct ImageArgument {
    CBurnWizardSheet* sheet;
    RefCountPtr<CThreadStore::CQuitThread> quit;
};

// What the after-burn deletion asks of the file operation: delete for good, ask nothing.
constexpr std::uint32_t kDeleteSourcesFlags = 63;

bool IsMountPoint(const std::string& root)
{
    return !root.empty() && root[0] == '/' && root.rfind("/dev/", 0) != 0;
}

} // namespace

void CBurnWizardSheet::StartImageThread()
{
    progressPage_->ShowStatus(BurnWizardString(IDS_BURN_PREPARING_TRANSFER));
    progressPage_->StartAnimation(true);
    build_.SetWindow(WindowHandle(this));
    StartWorker(&CBurnWizardSheet::ImageThreadProc);
}

unsigned CBurnWizardSheet::ImageThreadProc(void* argument)
{
    std::unique_ptr<ImageArgument> worker(static_cast<ImageArgument*>(argument));
    CBurnWizardSheet* sheet = worker->sheet;
    int tooLarge = 0;
    const bool started = sheet->WriteDiscImage(&tooLarge);
    const HWND window = sheet->build_.Window();
    sheet->busy_.Decrement();
    PostMessage(window, kImageStartMessage, started ? 1 : 0, tooLarge);
    worker->quit->Unregister();
    return 0;
}

bool CBurnWizardSheet::WriteDiscImage(int* tooLarge)
{
    const std::string path = build_.WorkPath("Image.iso");
    return burner_.SetImageFileTarget(path, static_cast<DWORD>(choices_.deviceIndex), choices_.mediumIsDvd != 0) &&
           burner_.LoadMedium() &&
           burner_.StartRecording(1, tooLarge, choices_.sizeLimit, layout_.ActiveRootList(), choices_.discLabel);
}

void CBurnWizardSheet::OnImageWritten(bool success, bool final)
{
    if (!final)
        return;
    burner_.FreeImageFileSystem();
    burner_.ReleaseMedium();
    burner_.CloseAllWriters();
    // The user who cancelled during the first pass gets no disc, even when the image was done.
    if (!success || progressPage_->CancelRequested()) {
        FinishWithResult(progressPage_->CancelRequested() ? 2 : 1);
        return;
    }
    BurnAfterImage();
}

void CBurnWizardSheet::BurnAfterImage()
{
    const DWORD device = static_cast<DWORD>(choices_.deviceIndex);
    if (!burner_.SelectDevice(device, false, false) || !burner_.LoadMedium() ||
        !burner_.SetWriteSpeed(choices_.speed)) {
        FinishWithResult(1);
        return;
    }
    burner_.ejectWhenReleased = 1;
    writerDevice_ = choices_.deviceIndex;
    int unused = 0;
    if (!burner_.StartRecording(0, &unused, 0, {}, std::string())) {
        FinishWithResult(1);
        return;
    }
    progressPage_->SetProgressLabel(BurnWizardString(IDS_BURN_BURNING));
}

bool CBurnWizardSheet::CloseTrayForAmbryx()
{
    burner_.ReleaseMedium();
    int refused = 0;
    if (burner_.LoadTray(&refused))
        return true;
    bool loaded = false;
    if (refused) {
        while (ResourceMessageBox(BurnWizardResources(), IDS_BURN_CLOSE_TRAY, MB_OKCANCEL, WindowHandle(this)) ==
               IDOK) {
            if (burner_.LoadMedium()) {
                loaded = true;
                break;
            }
        }
    }
    if (!loaded)
        ResourceMessageBox(BurnWizardResources(), IDS_BURN_AMBRYX_FAILED, MB_OK, WindowHandle(this));
    return loaded;
}

void CBurnWizardSheet::OnBurnFinished(bool success, bool final)
{
    progressPage_->Finalising();
    progressPage_->StartAnimation(false);
    if (!final)
        return;
    if (!success) {
        progressPage_->StopAnimation();
        burner_.ReleaseMedium();
        burner_.CloseAllWriters();
        FinishWithResult(progressPage_->CancelRequested() ? 2 : 1);
        return;
    }
    // An album disc runs no after-burn action, whatever the stored options say.
    const bool ambryx = !albumDisc_ && choices_.standardDisc && choices_.addAsAmbryx;
    bool failed = false;
    if (ambryx)
        failed = !CloseTrayForAmbryx();
    burner_.CloseWriters(true);
    if (!failed && ambryx) {
        if (choices_.deleteSources) {
            progressPage_->ShowStatus(BurnWizardString(IDS_BURN_DELETING_SOURCES));
            progressPage_->StartAnimation(false);
            failed = !DeleteSourceFiles();
        }
        if (!failed) {
            progressPage_->ShowStatus(BurnWizardString(IDS_BURN_ADDING_AMBRYX));
            progressPage_->StartAnimation(false);
            failed = !AddAmbryxForWriterDrive();
        }
    }
    if (burner_.LoadMedium())
        burner_.ReleaseMedium();
    burner_.CloseAllWriters();
    progressPage_->StopAnimation();
    FinishWithResult(failed ? 1 : 0);
}

// The files of the layout that went onto this disc: entries added to the source while the disc
// was being burnt are not on it and stay.
void CBurnWizardSheet::CollectWrittenSources(const DiscNode& node, const std::string& prefix,
                                             std::vector<WrittenSource>& written) const
{
    for (const auto& child : node.children) {
        if (child->kind != kDiscNodeContent)
            continue;
        if (child->folder)
            CollectWrittenSources(*child, prefix + child->discName + "\\", written);
        else if (child->sourceEntry && !child->source.empty())
            written.push_back({child->sourceEntry, {prefix + child->discName, child->source}});
    }
}

// Only sources whose copies are on the disc, read back and found equal, are deleted; the others
// stay, and the step fails so that the user learns the disc is not what was asked.
bool CBurnWizardSheet::DeleteSourceFiles()
{
    if (!links_.context)
        return false;
    std::vector<WrittenSource> written;
    CollectWrittenSources(layout_.ActiveRoot(), std::string(), written);
    if (written.empty())
        return false;
    std::vector<disc::FileCheck> checks;
    for (const WrittenSource& source : written)
        checks.push_back(source.check);
    std::vector<bool> same;
    burner_.VerifyWrittenFiles(checks, &same);
    // A source the disc holds twice is one file: it goes once, when every copy of it was found equal.
    std::map<std::string, bool> verified;
    for (std::size_t i = 0; i < written.size(); ++i) {
        const auto [at, first] = verified.emplace(written[i].entry->GetPath(), same[i]);
        if (!first)
            at->second = at->second && same[i];
    }
    FileOperationRequest request;
    request.entries = std::make_unique<CDirRefTable>();
    for (const WrittenSource& source : written) {
        auto at = verified.find(source.entry->GetPath());
        if (at != verified.end() && at->second)
            request.entries->Add(source.entry);
        if (at != verified.end())
            verified.erase(at);
    }
    const bool allVerified = std::all_of(same.begin(), same.end(), [](bool equal) { return equal; });
    if (request.entries->GetCount() == 0 || !(*request.entries)[0])
        return false;
    request.operation = FILEOP_DELETE;
    request.flags = kDeleteSourcesFlags;
    request.owner = WindowHandle(this);
    std::vector<std::string> paths;
    for (std::int32_t i = 0; i < request.entries->GetCount(); ++i)
        paths.push_back((*request.entries)[i]->GetPath());
    RefCountPtr<CVirtualFolder> folder = (*request.entries)[0]->GetFolder();
    if (!folder)
        return false;
    request.target = folder;
    const int result = folder->DoFileOperation(&request, links_.context);
    if (result == FILEOP_FAILED)
        return false;
    if (result == FILEOP_DONE)
        if (auto* browser = dynamic_cast<IEntryBrowser*>(links_.browser))
            browser->BrowseEntryList(paths);
    return allVerified;
}

std::string CBurnWizardSheet::WaitForWriterMount()
{
    const auto mountedRoot = [this]() -> std::string {
        CBurnerWrapper::DeviceList list;
        if (!burner_.EnumerateDevices(list, false))
            return {};
        for (const CBurnerWrapper::CDstDeviceInfo& info : list)
            if (static_cast<int>(info.deviceIndex) == writerDevice_ && IsMountPoint(info.driveRoot))
                return info.driveRoot;
        return {};
    };
    std::string root = mountedRoot();
    if (!root.empty() || mountWaitMs_ == 0)
        return root;
    auto changes = std::make_shared<std::atomic<int>>(0);
    files::MountWatcher watcher;
    if (watcher.Start([changes](files::MountEvent, const std::string&) { ++*changes; }) != 0)
        return root;
    // The progress page keeps painting and stepping its band while the disc comes back.
    int seen = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(mountWaitMs_);
    while (root.empty() && std::chrono::steady_clock::now() < deadline) {
        PumpDialogMessages(WindowHandle(this));
        if (!WaitHandlingSentMessages([&] { return changes->load() != seen; }, 50))
            continue;
        seen = changes->load();
        root = mountedRoot();
    }
    watcher.Stop();
    return root;
}

// A writer whose disc is not mounted again after the burn has nothing to catalogue: the step
// fails and says so.
bool CBurnWizardSheet::AddAmbryxForWriterDrive()
{
    if (!links_.browser || !links_.addAmbryxDisc)
        return false;
    const std::string root = WaitForWriterMount();
    if (root.empty()) {
        ResourceMessageBox(BurnWizardResources(), IDS_BURN_AMBRYX_FAILED, MB_OK, WindowHandle(this));
        return false;
    }
    // The catalogue may still refuse the disc: the step has failed then, whatever the burn did.
    if (!links_.addAmbryxDisc(root)) {
        ResourceMessageBox(BurnWizardResources(), IDS_BURN_AMBRYX_FAILED, MB_OK, WindowHandle(this));
        return false;
    }
    return true;
}
