// CLumvexApp: opening and closing the browser and viewer frames.

#include "app/LumvexApp.h"

#include "app/CommandLine.h"
#include "browser/BrowserExternal.h"
#include "browser/BrowserTools.h"

#include "browser/SelectItemsDialog.h"
#include "browser/panes/KeywordEntry.h"
#include "core/ColorManager.h"
#include "core/OptionsViewer.h"
#include "dialogs/FileEntryDialogs.h"
#include "editing/pages/FileSizeEstimate.h"
#include "model/ArchiveFolder.h"
#include "model/FolderFactory.h"
#include "platform/base/Debug.h"
#include "platform/files/Paths.h"
#include "platform/modules/Module.h"
#include "platform/ui/Dialogs.h"
#include "plugins/extensions/ExtensionServices.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/PlugInSettings.h"
#include "writing/PictureFiles.h"

#include <QWidget>

#include <cstdio>
#include <vector>

namespace {

template <class T> void RemoveFrom(Table<T>& table, T* item)
{
    for (std::int32_t i = 0; i < table.GetCount(); ++i)
        if (table[i] == item) {
            table.RemoveAt(i);
            return;
        }
}

template <class T> bool Contains(const Table<T>& table, T* item)
{
    for (std::int32_t i = 0; i < table.GetCount(); ++i)
        if (table[i] == item)
            return true;
    return false;
}

bool IsOpenForUse(HWND window)
{
    return IsWindow(window) && IsWindowVisible(window) && IsWindowEnabled(window);
}

// A closed window's settings are written as it closes and never again: saved once more at the
// program's end they would undo what the user changed meanwhile in a window still open.
void RetireOptions(CLumvexFrame* frame)
{
    if (COptions* options = frame ? frame->GetOptions() : nullptr)
        options->Retire();
}

} // namespace

std::string CLumvexApp::ClientLogFolder()
{
    std::string folder;
    GetUserMakerFolder(&folder);
    return folder;
}

void CLumvexApp::GetDatabasePath(std::string* path)
{
    if (databasePath_.empty()) {
        LockedSharedPtr<CGlobalOptions> global = GetGlobalOptions();
        LockHolder<CGlobalOptions> options(global);
        options->GetDBPath(&databasePath_);
    }
    *path = databasePath_;
}

CBrowser* CLumvexApp::OpenBrowser(const char* startPath)
{
    std::string cataloguePath;
    GetDatabasePath(&cataloguePath);
    if (cataloguePath.empty())
        return nullptr;
    std::string logFolder = files::Join(ClientLogFolder(), "Lumvex");
    files::CreateFolders(logFolder);
    auto* context = new DataManager::CDataManagerContext(cataloguePath, files::Join(logFolder, "Lumvex7ClientDBLog.txt"));
    if (!allPlugInsLoaded_)
        LoadPlugIns(kAllPlugIns);
    if (!catalogueConnected_ && !ConnectDatabase(context)) {
        context->Shutdown();
        delete context;
        return nullptr;
    }
    auto* options = new COptions(rootKey_.c_str());
    optionsSets_.Add(options);
    auto* colorManager = new CLumvexColorManager;
    colorManagers_.Add(colorManager);

    auto* browser = new CBrowser(context, handlers_, options, colorManager);
    browsers_.Add(browser);
    colorManager->Init(options, browser->Handle());
    if (!browser->LoadFrame(IDR_BROWSERFRAME)) {
        browser->close();
        return nullptr;
    }
    browser->EnsureDefaultLayout();
    context->SizeThumbnailCacheFromMemory();
    browser->NavigateToPath(startPath ? startPath : "");
    SetWindowUserData(browser->Handle(), kFrameWindowMarker);
    OutputDebugString("Lumvex: browser window opened.\n");
    return browser;
}

Viewer* CLumvexApp::OpenViewer(bool forceNew)
{
    std::string cataloguePath;
    GetDatabasePath(&cataloguePath);
    std::string logPath = files::Join(ClientLogFolder(), "Lumvex7ClientDBLog.txt");
    if (!allPlugInsLoaded_)
        LoadPlugIns(kDecodersOnly);

    auto* options = new COptions(rootKey_.c_str());
    int startupMode = 0;
    {
        LockedSharedPtr<CViewerOptions> area = options->GetViewerOptions();
        LockHolder<CViewerOptions> viewerOptions(area);
        startupMode = viewerOptions->GetStartupMode();
    }
    Viewer* viewer = nullptr;
    if (!forceNew && startupMode != 0) {
        // The earliest viewer in the table that is open for use is reused.
        for (std::int32_t i = 0; i < viewers_.GetCount() && !viewer; ++i)
            if (IsOpenForUse(viewers_[i]->Handle()))
                viewer = viewers_[i];
    }
    if (viewer) {
        delete options;
    } else {
        auto* context = new DataManager::CDataManagerContext(cataloguePath, logPath);
        optionsSets_.Add(options);
        auto* colorManager = new CLumvexColorManager;
        colorManagers_.Add(colorManager);
        viewer = new Viewer(context, handlers_, options, colorManager);
        colorManager->Init(options, viewer->Handle());
        viewer->Create();
        viewers_.Add(viewer);
    }
    SetWindowUserData(viewer->Handle(), kFrameWindowMarker);
    return viewer;
}

void CLumvexApp::OnBrowserClosed(CBrowser* browser, CDataManagerContext* context)
{
    {
        LockedSharedPtr<CGlobalOptions> global = GetGlobalOptions();
        LockHolder<CGlobalOptions> options(global);
        options->Save();
    }
    RetireOptions(browser);
    RemoveFrom(browsers_, browser);
    if (context && context == layerFailedFor_)
        layerFailedFor_ = nullptr;
    if (context) {
        context->Shutdown();
        delete context;
    }
    FrameClosed();
}

void CLumvexApp::OnViewerClosed(CLumvexFrame* viewer)
{
    // The viewer's own window going tells the application (once) through its OnClosed.
    if (auto* own = dynamic_cast<Viewer*>(viewer))
        own->CloseForGood();
}

void CLumvexApp::OnViewerClosed(Viewer* viewer, CDataManagerContext* context)
{
    {
        LockedSharedPtr<CGlobalOptions> global = GetGlobalOptions();
        LockHolder<CGlobalOptions> options(global);
        options->Save();
    }
    if (context)
        RetireOptions(viewer); // a browser's own viewer leaves the browser's set to the browser
    RemoveFrom(viewers_, viewer);
    if (context && context == layerFailedFor_)
        layerFailedFor_ = nullptr;
    if (context) {
        context->Shutdown();
        delete context;
    }
    FrameClosed();
}

void CLumvexApp::FrameClosed()
{
    int runInTray = 0;
    if (!browsers_.GetCount() && !viewers_.GetCount()) {
        LockedSharedPtr<CGlobalOptions> global = GetGlobalOptions();
        LockHolder<CGlobalOptions> options(global);
        runInTray = options->runInTray;
        // Kept running only where its icon shows it: without a notification area the
        // program would go on unseen and unreachable but by a later start.
        if (runInTray && !trayWnd_.AddIcon())
            runInTray = 0;
        if (!runInTray) {
            // The tray window's close ends the program; without a tray window yet (the command
            // line is still running at start-up) there is nothing to end.
            if (IsWindow(trayWnd_.Handle()))
                PostMessage(trayWnd_.Handle(), WM_CLOSE, 0, 0);
            return;
        }
    }
    firstUserRun_ = 1;
}

void CLumvexApp::LoadPlugIns(int kind)
{
    Step(kind == kAllPlugIns ? "plug-ins: all" : kind == kDecodersOnly ? "plug-ins: decoders" : "plug-ins: others");
    if (!plugIns_)
        plugIns_ = std::make_unique<PlugInManager>();
    if (!folderPlugIns_) {
        folderPlugIns_ = std::make_unique<PictureFilePlugIns>(
            plugIns_.get(), [this](const std::string& extension) { return archives_->ClaimsExtension(extension); });
        // The factory opens archives as folders only through the maker the program hands it.
        SetArchiveFolderMaker(&MakeArchiveFolder);
        // Archive passwords are asked in the program's own box and live only in the cache.
        SetArchivePasswordPrompt(&AskArchivePassword);
        InitializeFolderModel(folderPlugIns_.get());
    }
    PlugInHostRecord host;
    host.instance = AppInstance();
    host.companyName = "Qor Systems";
    host.productName = kProductName;
    host.flag = 0;
    host.quiet = 0;
    // A second load (the viewer's decoders first, the other families later) starts nothing
    // again: the manager does its start-up once.
    plugIns_->Init(host);
    // The crop and resize pages write their file-size estimates through these encoders.
    SetEstimatePlugInManager(plugIns_.get());
    // A faulty picture is recorded without asking: the decode threads meet most faults.
    plugIns_->BeginUnattended();
    // Asked only when the manager leaves unattended work (the catalogue scan brackets its own),
    // on the user-interface thread, while the faulting thread waits.
    // The plug-in services that need the browser's dialogs or the catalogue's keyword list get
    // them here, above the services' own library.
    extensions::SetKeywordStore({&ReadPathKeywords, &WritePathKeywords});
    extensions::SetChooseItemsDialog(&RunSelectItemsDialog);
    plugIns_->SetFaultDialog([manager = plugIns_.get()](PlugIn& plugIn) { return RunPlugInFaultDialog(*manager, plugIn); });
    int useFilter = 1;
    {
        LockedSharedPtr<CGlobalOptions> global = GetGlobalOptions();
        LockHolder<CGlobalOptions> options(global);
        useFilter = options->useExceptionFilter;
    }
    plugIns_->SetHandleExceptions(useFilter ? 1 : 0);
    plugIns_->SetRegisteringParent(nullptr);
    lastScanMask_ = kind == kAllPlugIns ? kAllMask : kind == kDecodersOnly ? kDecoderMask : kAllButDecoderMask;
    // A family scanned before is not scanned again: that would list its plug-ins twice.
    plugIns_->ScanFolders(lastScanMask_ & ~scannedMask_);
    scannedMask_ |= lastScanMask_;
    if (kind != kDecodersOnly)
        allPlugInsLoaded_ = 1;
    plugIns_->LoadPlugInByName(kStandardImagePlugIn);
    plugIns_->DestroyWindow();
}

CDBNotificationHandlers* CLumvexApp::ConnectDatabase(CDataManagerContext* context)
{
    if (!context)
        return nullptr;
    if (!handlers_)
        handlers_ = new CDBNotificationHandlers;
    // A window whose client layer did not start is told once: its later needs of the catalogue
    // (its first browse) do not ask again; the next window tries again.
    if (context && context == layerFailedFor_)
        return handlers_;
    catalogueConnected_ = catalogue_->StartClientLayer(handlers_) ? 1 : 0;
    if (!catalogueConnected_) {
        layerFailedFor_ = context;
        MessageBox(nullptr, "Can't load CDBCommunicationLayer", kProductName, MB_OK | MB_ICONERROR);
        return handlers_;
    }
    layerFailedFor_ = nullptr;
    std::string path = context->GetCataloguePath();
    // Once a run, before any connection holds the catalogue's tables: an older catalogue gets
    // its asset index built anew, without which its pictures are not found by their names. A
    // newer catalogue is refused by the open below; one that cannot be upgraded now (no
    // catalogue yet, held by another program) opens as it is.
    if (!catalogueUpgradeTried_) {
        catalogueUpgradeTried_ = true;
        catalogue_->UpgradeCatalog(path);
    }
    int answer = catalogue_->CreateCatalog(path);
    switch (answer) {
    case ICatalogueService::kCreated:
        catalogue_->SetUpNewCatalogueExclusions(context);
        break;
    case ICatalogueService::kOpened:
        break;
    case ICatalogueService::kNoCatalogue:
        // No catalogue service in this build: the windows work without a catalogue.
        return handlers_;
    default: {
        const char* format = FindResourceString(AppInstance(), IDS_CANNOT_CONNECT_CATALOGUE);
        std::vector<char> text(std::string(format ? format : "%s").size() + path.size() + 1);
        std::snprintf(text.data(), text.size(), format ? format : "%s", path.c_str());
        MessageBox(nullptr, text.data(), kProductName, MB_OK | MB_ICONERROR);
        return nullptr;
    }
    }
    catalogue_->ReloadFolderRoots(context);
    return handlers_;
}

bool CLumvexApp::CloseAllFrames()
{
    // Every frame open for use when the operation begins gets its request, although a closed
    // frame leaves its table at once.
    std::vector<HWND> viewers;
    for (std::int32_t i = 0; i < viewers_.GetCount(); ++i)
        if (IsOpenForUse(viewers_[i]->Handle()))
            viewers.push_back(viewers_[i]->Handle());
    std::vector<HWND> browsers;
    for (std::int32_t i = 0; i < browsers_.GetCount(); ++i)
        if (IsOpenForUse(browsers_[i]->Handle()))
            browsers.push_back(browsers_[i]->Handle());
    for (HWND viewer : viewers)
        SendMessage(viewer, WM_CLOSE, 0, 0);
    for (HWND browser : browsers) {
        SendMessage(browser, WM_CLOSE, 0, 0);
        if (IsWindow(browser))
            return false;
    }
    return true;
}

void CLumvexApp::ActivateFirstFrame()
{
    HWND frame = nullptr;
    if (browsers_.GetCount())
        frame = browsers_[0]->Handle();
    else if (viewers_.GetCount())
        frame = viewers_[0]->Handle();
    if (!frame)
        return;
    if (IsIconic(frame))
        ShowWindow(frame, SW_RESTORE);
    SetForegroundWindow(frame);
}

void CLumvexApp::ShowAllFrames(bool show)
{
    for (std::int32_t i = 0; i < viewers_.GetCount(); ++i)
        ShowWindow(viewers_[i]->Handle(), show ? SW_RESTORE : SW_HIDE);
    for (std::int32_t i = 0; i < browsers_.GetCount(); ++i)
        ShowWindow(browsers_[i]->Handle(), show ? SW_SHOW : SW_HIDE);
}

int CLumvexApp::CountVisibleFrames()
{
    int count = 0;
    for (std::int32_t i = 0; i < browsers_.GetCount(); ++i)
        count += IsWindowVisible(browsers_[i]->Handle()) ? 1 : 0;
    for (std::int32_t i = 0; i < viewers_.GetCount(); ++i)
        count += IsWindowVisible(viewers_[i]->Handle()) ? 1 : 0;
    return count;
}

void CLumvexApp::CollectFrames(std::vector<HWND>* windows)
{
    for (std::int32_t i = 0; i < viewers_.GetCount(); ++i)
        windows->push_back(viewers_[i]->Handle());
    for (std::int32_t i = 0; i < browsers_.GetCount(); ++i)
        windows->push_back(browsers_[i]->Handle());
}

void CLumvexApp::CollectRestoredFrames(std::vector<HWND>* windows)
{
    for (std::int32_t i = 0; i < viewers_.GetCount(); ++i)
        if (!IsIconic(viewers_[i]->Handle()))
            windows->push_back(viewers_[i]->Handle());
    for (std::int32_t i = 0; i < browsers_.GetCount(); ++i)
        if (!IsIconic(browsers_[i]->Handle()))
            windows->push_back(browsers_[i]->Handle());
}

CBrowser* CLumvexApp::FindActiveBrowser()
{
    HWND foreground = GetForegroundWindow();
    for (std::int32_t i = 0; i < browsers_.GetCount(); ++i)
        if (foreground && browsers_[i]->Handle() == foreground)
            return browsers_[i];
    for (std::int32_t i = 0; i < browsers_.GetCount(); ++i)
        if (IsOpenForUse(browsers_[i]->Handle()))
            return browsers_[i];
    return nullptr;
}

CBrowser* CLumvexApp::FindBrowserUnder(QWidget* window)
{
    for (QWidget* owner = window; owner; owner = owner->parentWidget())
        for (std::int32_t i = 0; i < browsers_.GetCount(); ++i)
            if (browsers_[i] == owner)
                return browsers_[i];
    return FindActiveBrowser();
}

void CLumvexApp::FillAboutBoxInfo(HWND parent)
{
    AboutBoxInfo info;
    info.parent = parent;
    info.instance = AppInstance();
    info.modeless = 0;
    info.year = 2004;
    info.productName = kProductName;
    info.version = kProductVersion;
    info.resourceId = 505;
    info.resourceFlag = 2;
    const char* licence = FindResourceString(AppInstance(), IDS_LICENCE_FILE);
    info.licencePath = files::Join(modules::ProgramFolder(), licence ? licence : "");
    info.licenceFlag = 1;
    info.hiddenCode = "q8";
    info.credits[0] = "Lumvex 2005";
    info.credits[1] = "was developed by trained monkeys";
    const char* thanks = FindResourceString(AppInstance(), IDS_ACKNOWLEDGEMENTS);
    info.acknowledgements = thanks ? thanks : "";
    info.layout[0] = 24;
    info.layout[1] = 20;
    if (aboutBoxHook_)
        aboutBoxHook_(info);
    else
        aboutBox_->Show(info);
}

int CLumvexApp::GetTrayIconOption()
{
    LockedSharedPtr<CGlobalOptions> global = GetGlobalOptions();
    LockHolder<CGlobalOptions> options(global);
    return options->showTrayIcon;
}

void CLumvexApp::SetTrayIconOption(int on)
{
    LockedSharedPtr<CGlobalOptions> global = GetGlobalOptions();
    LockHolder<CGlobalOptions> options(global);
    options->showTrayIcon = on;
}

void CLumvexApp::CloseMainWindow()
{
    if (trayWnd_.Handle())
        PostMessage(trayWnd_.Handle(), WM_CLOSE, 0, 0);
}

void CLumvexApp::UpdateTrayIcon()
{
    int show = 0;
    {
        LockedSharedPtr<CGlobalOptions> global = GetGlobalOptions();
        LockHolder<CGlobalOptions> options(global);
        show = options->showTrayIcon;
    }
    if (show)
        trayWnd_.AddIcon();
    else
        trayWnd_.RemoveIcon();
}

CaptureSettingsRequest CLumvexApp::MakeCaptureRequest(HWND owner)
{
    CaptureSettingsRequest request;
    request.owner = owner;
    {
        LockedSharedPtr<CGlobalOptions> global = GetGlobalOptions();
        LockHolder<CGlobalOptions> options(global);
        request.showTips = options->showScreenCapTips;
    }
    CollectRestoredFrames(&request.windowsToHide);
    request.rootKey = GetRootKey();
    request.helpFile = kHelpFile;
    request.trayWindow = trayWnd_.Handle();
    return request;
}

int CLumvexApp::RunProgramDialog(QWidget* owner, ExternalDialogRequest& request)
{
    switch (request.kind) {
    case ExternalDialog::Print: return RunPrintDialog(owner, request);
    case ExternalDialog::CaptureSettings: return RunCaptureSettings(owner, request);
    case ExternalDialog::DiscWizard: return RunDiscWizard(owner, request);
    case ExternalDialog::PhoneImport: return RunPhoneImport(owner);
    case ExternalDialog::ScreenSaverPictures: return RunScreenSaverPictures(owner);
    case ExternalDialog::PdfWizard: return RunPdfWizard(owner);
    case ExternalDialog::ShareFolder:
    case ExternalDialog::ShareCategory: return RunShareCommand(owner, request);
    case ExternalDialog::SharingServer: return RunSharingServer(owner, request);
    case ExternalDialog::ShareSettings: return RunShareSettings(owner, request);
    default: return kToolCancel;
    }
}

// A browser's print commands go to the application's print dialogs with the focused entries:
// Print (either layout), Print Images (full pages), the printed contact sheet and the one written
// to picture files.
int CLumvexApp::RunPrintDialog(QWidget* owner, const ExternalDialogRequest& request)
{
    if (request.values.empty() || request.entries.GetCount() == 0)
        return kToolCancel;
    const int command = request.values[0];
    const std::pair<int, PrintEntry> entries[] = {{ID_PRINT, PrintEntry::DirEntries},
                                                  {ID_PRINT_IMAGES, PrintEntry::ImageList},
                                                  {ID_PRINT_CONTACT_SHEET, PrintEntry::ContactSheet},
                                                  {ID_CREATE_CONTACT_SHEET, PrintEntry::ExportContactSheet}};
    const auto found = std::find_if(std::begin(entries), std::end(entries),
                                    [command](const auto& e) { return e.first == command; });
    if (found == std::end(entries))
        return kToolCancel;
    PrintRequest print;
    print.instance = AppInstance();
    print.title = request.print.productName;
    print.settingsKey = request.print.settingsKey;
    print.helpFile = request.print.helpFile;
    print.owner = owner ? WindowHandle(owner) : nullptr;
    if (request.print.colourManagement) {
        print.colourManagement = 1;
        print.colorSpace = request.print.colourSpace;
        print.monitorProfile = request.print.monitorProfile;
        print.proofProfile = request.print.proofProfile;
        print.printerProfile = request.print.printerProfile;
        print.proofing = request.print.proofing ? 1 : 0;
    }
    std::vector<std::string> paths;
    for (std::int32_t i = 0; i < request.entries.GetCount(); ++i)
        paths.push_back(request.entries[i]->GetPath());
    CDirEntry* first = request.entries[0].GetOrNull();
    printDialogs_->Print(found->second, print, first ? first->GetContext() : nullptr, paths);
    return kToolOk;
}

// A browser's capture settings: the browser names the editor, the folder it shows, its
// registry root and help file; its captures start in that folder without moving the folder
// the tray's captures remember.
int CLumvexApp::RunCaptureSettings(QWidget* owner, const ExternalDialogRequest& request)
{
    enum { kEditorPath, kSaveFolder, kRootKey, kHelp, kTextCount };
    if (request.texts.size() < kTextCount)
        return kToolCancel;
    CaptureSettingsRequest capture = MakeCaptureRequest(owner ? WindowHandle(owner) : nullptr);
    capture.editorPath = request.texts[kEditorPath];
    capture.givenFolder = request.texts[kSaveFolder];
    capture.useGivenFolder = true;
    capture.rootKey = request.texts[kRootKey];
    capture.helpFile = request.texts[kHelp];
    captureDialog_->Run(capture);
    return kToolOk;
}
