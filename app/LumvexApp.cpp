#include "app/LumvexApp.h"

#include "app/CommandLine.h"
#include "app/InstanceGuard.h"
#include "app/OnlineServices.h"

#include "browser/BrowserPanes.h"
#include "browser/trees/DiscFolders.h"
#include "core/ColorManager.h"
#include "core/OptionsViewer.h"
#include "core/ThreadLib.h"
#include "core/Timing.h"
#include "datamanager/DataManagerContext.h"
#include "dialogs/ReplaceConfirmDialog.h"
#include "editing/pages/FileSizeEstimate.h"
#include "model/AmbryxCatalogue.h"
#include "model/FolderFactory.h"
#include "options/OptionsPages.h"
#include "platform/base/Debug.h"
#include "platform/files/Paths.h"
#include "platform/modules/CrashRecord.h"
#include "platform/modules/Module.h"
#include "platform/shell/Autostart.h"
#include "platform/shell/Shell.h"
#include "platform/sync/NamedSync.h"
#include "platform/ui/Dialogs.h"
#include "plugins/host/PlugInManager.h"
#include "options/OptionsDlg.h"
#include "sharing/OptionsPage.h"
#include "sharing/PhotoServer.h"
#include "sharing/ServerCommands.h"
#include "sharing/ShareCommands.h"
#include "sharing/ShareDialogs.h"
#include "sharing/ShareWizard.h"
#include "sharing/WebAppearanceDlg.h"

#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <strings.h>
#include <unistd.h>

namespace {

// The program's one set of disc-builder folder services.
CAmbryxFolderServices& AmbryxFolderServices()
{
    static CAmbryxFolderServices services;
    return services;
}

CLumvexApp* g_app = nullptr;

const StringResource kAppStrings[] = {
    {IDR_BROWSERFRAME, "Lumvex"},
    {IDR_VIEWERFRAME, "Lumvex"},
    {IDS_MAILBOX_BUSY, "型錄作業進行中，Lumvex 目前無法開啟其他視窗。"},
    {IDS_SYSTEM_ERROR, "Lumvex 發生系統錯誤，必須關閉。"},
    {IDS_LICENCE_FILE, "LicenseAgreement.rtf"},
    {IDS_ACKNOWLEDGEMENTS, "Lumvex 使用了 Qt、SQLite、LittleCMS 及其他開放原始碼元件。"},
    {IDS_SYNC_NEEDS_FOLDER, "/sync 之後必須指定要同步的資料夾。"},
    {IDS_PRINT_NEEDS_FILE, "列印時必須指定影像。"},
    {IDS_CANNOT_OPEN, "無法開啟指定的項目：\n\n%s"},
    {IDS_SYNC_FOLDER_MISSING, "資料夾不存在，無法同步：\n\n%s"},
    {IDS_PATH_TOO_LONG, "路徑太長，無法開啟：\n\n%s"},
    {IDS_QUOTE_IN_ARGUMENT, "命令列上的路徑不可包含雙引號 (\")，無法開啟：\n\n%s"},
    {IDS_ASSOCIATION_OFFER, "下列圖片類型目前不是以 Lumvex 開啟：\n\n%s\n\n是否要將 Lumvex 設為這些類型的預設程式？"},
    {IDS_ASSOCIATION_DONT_ASK, "啟動時不要再檢查檔案關聯(&D)"},
    {IDS_ASSOCIATION_FAILED, "無法將 Lumvex 設為預設程式：\n\n%s"},
    {IDS_LAST_RUN_FAILED, "Lumvex 上次執行時發生系統錯誤，已經關閉。未儲存的變更可能已經遺失。"},
    {IDS_HAND_OVER_FAILED, "Lumvex 已在執行中，但沒有回應，無法將這次的命令交給它。請稍後再試一次。"},
    {IDS_VELTORA_FOLDER, "Qor Systems/Lumvex/7.0/QORVeltora"},
    {IDS_COMPONENT_UPDATE, "線上服務元件有較新的版本。\n\n是否要開啟產品網頁，查看如何透過系統的套件更新？"},
    {IDS_UPGRADE_OFFER, "Lumvex 有可用的升級版本。\n\n是否要立即檢視詳細資訊？"},
    {IDS_UPDATE_OFFER, "Lumvex 有可用的更新，通常可修正已知的問題。\n\n是否要立即檢視詳細資訊？"},
    {IDS_CANNOT_CONNECT_CATALOGUE,
     "Lumvex 無法連線到型錄，必須關閉。\n\n請確定這台電腦可以存取下列型錄，然後再啟動 Lumvex。\n\n%s"},
};

// Voice-annotation recordings are named "QOR*.wav", the viewer's scratch copies of the audio it
// plays "LumvexAudio*.wav".
bool IsVoiceFile(const std::string& name)
{
    const auto named = [&](const std::string& prefix) {
        return name.size() >= prefix.size() + 4 && name.compare(0, prefix.size(), prefix) == 0 &&
               name.compare(name.size() - 4, 4, ".wav") == 0;
    };
    return named("QOR") || named("LumvexAudio");
}

std::string g_associationFile = kAssociationFileName;

} // namespace

HINSTANCE AppInstance()
{
    static HINSTANCE instance = RegisterStringTable("Lumvex7", kAppStrings);
    return instance;
}

CLumvexApp* TheApp()
{
    return g_app;
}

// ---- CLumvexApp: construction, start-up and shut-down ------------------------------------------

CLumvexApp::CLumvexApp(std::vector<std::string> arguments, Parts parts)
    : arguments_(std::move(arguments)), guard_(std::move(parts.guard)), commandLine_(std::move(parts.commandLine)),
      catalogue_(std::move(parts.catalogue)), archives_(std::move(parts.archives)),
      printDialogs_(std::move(parts.printDialogs)), captureDialog_(std::move(parts.captureDialog)),
      aboutBox_(std::move(parts.aboutBox)), restart_(std::move(parts.restart))
{
    if (!guard_)
        guard_ = std::make_unique<SingleInstanceGuard>(this);
    if (!commandLine_)
        commandLine_ = std::make_unique<CommandLine>();
    if (!catalogue_)
        catalogue_ = appparts::MakeCatalogueService();
    if (!archives_)
        archives_ = std::make_unique<appparts::PlugInArchiveClaims>([this] { return plugIns_.get(); });
    if (!printDialogs_)
        printDialogs_ = std::make_unique<appparts::PrintDialogs>([this] { return plugIns_.get(); });
    if (!captureDialog_)
        captureDialog_ = std::make_unique<appparts::CaptureSettingsDialog>([this] { return plugIns_.get(); });
    if (!aboutBox_)
        aboutBox_ = std::make_unique<appparts::SimpleAboutBox>();
    if (!restart_)
        restart_ = [] { shell::StartProcess({shell::RunningProgramPath()}); };
    optionsSets_.SetOwnsItems(true);
    colorManagers_.SetOwnsItems(true);
    AppInstance();
    g_app = this;
    DataManager::SetCatalogueConnector(this);
    DataManager::SetReplaceConfirmation(&ConfirmFileReplace);
    SetBrowserHost(this);
}

CLumvexApp::~CLumvexApp()
{
    if (Application* framework = Application::Instance())
        framework->RemoveIdleClient(this);
    OptionsGlobalSource() = {};
    globalOptions_.Release();
    // Without an exit the folder model must still not outlive its answers.
    if (folderPlugIns_)
        ShutdownFolderModel();
    if (g_app == this) {
        g_app = nullptr;
        DataManager::SetCatalogueConnector(nullptr);
        DataManager::SetReplaceConfirmation(nullptr);
        SetBrowserHost(nullptr);
    }
}

void CLumvexApp::Step(const char* name)
{
    if (steps_)
        steps_->push_back(name);
}

int CLumvexApp::Run()
{
    Application* framework = Application::Instance();
    if (InitInstance() && framework && IsWindow(trayWnd_.Handle()))
        framework->exec();
    return ExitInstance();
}

int CLumvexApp::InitInstance()
{
    clientframework::CFunctionTime timing(nullptr, "CLumvexApp::InitInstance", 0);
    OutputDebugString("\nLumvex starting...\n");
    Step("timing");

    // Paths on the command line name files of the folder the program was started in; they are
    // made absolute before the program's own files are made to resolve beside it, for this
    // process and for a running instance they are handed to.
    arguments_ = WithAbsolutePaths(arguments_);
    std::string programFolder = modules::ProgramFolder();
    if (!programFolder.empty() && chdir(programFolder.c_str()) != 0)
        OutputDebugString("Lumvex: the program's folder cannot be made the current folder.\n");
    Step("current folder");

    Step("single instance");
    if (!guard_->SetUp(rootKey_.c_str(), arguments_))
        return 0; // the running instance brings its own window forward
    if (arguments_.size() == 1 && strcasecmp(arguments_[0].c_str(), "/kill") == 0)
        return 0;

    Step("OLE"); // nothing to initialise here
    Step("settings");
    settings_ = std::make_unique<RegKey>();
    settings_->OpenFourRoots(HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,
                             rootKey_.c_str());
    OptionsGlobalSource() = [this] { return GetGlobalOptions(); };
    PhotoServerCataloguePathSource() = [this] {
        LockedSharedPtr<CGlobalOptions> global = GetGlobalOptions();
        LockHolder<CGlobalOptions> options(global);
        std::string path;
        options->GetDBPath(&path);
        return path;
    };
    SetSharedCategoryTest([](CDataManagerContext* context, CCategory* category) {
        return IsSharedItem(dynamic_cast<DataManager::CDataManagerContext*>(context), category);
    });
    SetSharePropertiesRunner(&RunSharePropertiesDialog);
    SetShareWizardRunner(&RunShareWithServerWizard);
    ShareListChoosers() = BrowserChoosers();
    WebAppearancePictures() = WebPictures();
    InstallPhotoServerOptionsPage();
    COptionsColorMgtDlg::InstallAsColorManagerDialog();

    Step("exception filter");
    ShowLastCrash();
    ApplyExceptionFilterOption();
    initialised_ = 1;

    Step("common controls");
    Step("system version");
    isNT = 1;
    isXPOrLater = 1;

    Step("help and association files");
    helpFile_ = "Lumvex.chm";
    if (!programFolder.empty()) {
        std::string association = files::Join(programFolder, kAssociationFileName);
        if (files::Exists(association))
            g_associationFile = association;
    }

    Step("framework settings");
    // The framework's profile (the tip of the day's section, ...) lies under the company's key.
    if (Application* framework = Application::Instance()) {
        framework->SetRegistryKey("Qor Systems");
        framework->SetProfileName("Lumvex");
    }
    Step("thread library");
    threadLibStarted_ = ThreadLib::Initialize() != 0;
    Step("command-line object");

    Step("program lock");
    programLockMade_ = true;

    Step("folder factory");
    // The disc builder finds and chooses folders through the browser panes' folder trees.
    SetAmbryxServices(&AmbryxFolderServices());
    Step("shell folders");

    if (Application* framework = Application::Instance())
        framework->AddIdleClient(this);
    Step("command line");
    int result = commandLine_->Run(*this, arguments_);

    Step("tray window");
    trayWnd_.Create();
    if (Application* framework = Application::Instance())
        framework->SetMainWindow(trayWnd_.Widget());

    {
        LockedSharedPtr<CGlobalOptions> global = GetGlobalOptions();
        LockHolder<CGlobalOptions> options(global);
        if (options->showTrayIcon) {
            Step("tray icon");
            trayWnd_.AddIcon();
        }
    }

    Step("startup complete");
    guard_->StartupComplete();
    OutputDebugString("Startup complete.\n");
    // The command line may have closed every window it opened (a refused catalogue).
    if (result && !browsers_.GetCount() && !viewers_.GetCount() && !IsWindow(trayWnd_.Handle()))
        result = 0;
    return result;
}

int CLumvexApp::ExitInstance()
{
    Step("close settings");
    if (settings_)
        settings_->Close();
    settings_.reset();

    Step("stop single instance");
    guard_->Stop();

    if (initialised_) {
        if (Application* framework = Application::Instance())
            framework->RemoveIdleClient(this);
        Step("online services");
        veltora_.reset();
        Step("docking globals");
        Step("program lock");
        programLockMade_ = false;
        Step("shell folders");
        Step("folder factory");
        SetAmbryxServices(nullptr);
        if (folderPlugIns_) {
            ShutdownFolderModel();
            folderPlugIns_.reset();
        }
        Step("catalogue service");
        StopCatalogue();
        Step("notification handlers");
        // Frames still open (hidden ones) must not reach the list once it is gone.
        for (std::int32_t i = 0; i < browsers_.GetCount(); ++i)
            browsers_[i]->LeaveNotices();
        for (std::int32_t i = 0; i < viewers_.GetCount(); ++i)
            viewers_[i]->LeaveNotices();
        delete handlers_;
        handlers_ = nullptr;
        Step("thread library");
        if (threadLibStarted_)
            ThreadLib::Shutdown();
        threadLibStarted_ = false;
        Step("photo sharing");
        PhotoServer::OnAppExit();
        PhotoServerCataloguePathSource() = nullptr;
        SetSharedCategoryTest(nullptr);
        SetSharePropertiesRunner(nullptr);
        SetShareWizardRunner(nullptr);
        ShareListChoosers() = {};
        WebAppearancePictures() = {};
        SetPhotoServerPageSource({});
        Step("global options");
        modules::RemoveCrashRecorder();
        globalOptions_.Release();
        Step("plug-ins");
        if (plugIns_) {
            SetEstimatePlugInManager(nullptr);
            plugIns_->Shutdown();
            plugIns_.reset();
        }
    }

    if (guard_->IsFirstInstance()) {
        Step("voice files");
        DeleteVoiceFiles();
    }
    if (restartRequested_) {
        Step("restart");
        restart_();
    }
    return 0;
}

BOOL CLumvexApp::OnIdle(LONG count)
{
    BOOL more = FALSE;
    // A frame may close while it idles; walk copies of the tables.
    Table<CBrowser> browsers(browsers_);
    for (std::int32_t i = 0; i < browsers.GetCount(); ++i)
        if (std::find(browsers_.GetItems(), browsers_.GetItems() + browsers_.GetCount(), browsers[i]) !=
                browsers_.GetItems() + browsers_.GetCount() &&
            browsers[i]->OnIdle(count))
            more = TRUE;
    Table<Viewer> viewers(viewers_);
    for (std::int32_t i = 0; i < viewers.GetCount(); ++i) {
        Viewer* viewer = viewers[i];
        if (std::find(viewers_.GetItems(), viewers_.GetItems() + viewers_.GetCount(), viewer) ==
            viewers_.GetItems() + viewers_.GetCount())
            continue;
        if (IsWindow(viewer->GetFrameWndFromIBrowser()) && viewer->OnIdle(count))
            more = TRUE;
    }
    return more;
}

void CLumvexApp::RemoveShareMenu(QMenu* menu)
{
    ::RemoveShareMenu(menu);
}

void CLumvexApp::StopCatalogue()
{
    catalogue_->Stop();
}

// ---- Settings ------------------------------------------------------------------------------------

LockedSharedPtr<CGlobalOptions> CLumvexApp::GetGlobalOptions()
{
    if (globalOptions_.IsEmpty())
        globalOptions_.ResetOwned(new CGlobalOptions(rootKey_.c_str()));
    return globalOptions_;
}

std::string CLumvexApp::CrashRecordPath()
{
    return files::Join(shell::GetSpecialFolder(shell::SpecialFolder::LocalAppData), "lumvex/Lumvex7.crash");
}

void CLumvexApp::ApplyExceptionFilterOption()
{
    int use = 0;
    {
        LockedSharedPtr<CGlobalOptions> global = GetGlobalOptions();
        LockHolder<CGlobalOptions> options(global);
        use = options->useExceptionFilter;
    }
    if (use) {
        std::string record = CrashRecordPath();
        files::CreateFolders(files::ParentPath(record));
        modules::InstallCrashRecorder(record);
    } else {
        modules::RemoveCrashRecorder();
    }
    if (plugIns_)
        plugIns_->SetHandleExceptions(use ? 1 : 0);
}

void CLumvexApp::ShowLastCrash()
{
    int signal = 0;
    if (!modules::TakeCrashRecord(CrashRecordPath(), &signal))
        return;
    // Told at the next start, when the program is running again: not that it must close.
    ResourceMessageBox(AppInstance(), IDS_LAST_RUN_FAILED, MB_OK | MB_ICONWARNING);
}

void CLumvexApp::GetUserMakerFolder(std::string* folder)
{
    std::string appData = options::AppDataFolder(false);
    if (!appData.empty())
        *folder = files::Join(appData, "Qor Systems");
}

bool CLumvexApp::IsFirstUserRun()
{
    if (firstUserRun_ == 2) {
        RegKey key;
        key.Open(HKEY_CURRENT_USER, rootKey_.c_str());
        char* value = key.ReadString("UserRun");
        if (value && std::string(value) == "1") {
            firstUserRun_ = 1;
        } else {
            firstUserRun_ = 0;
            key.WriteString("UserRun", "1");
        }
        delete[] value;
    }
    return firstUserRun_ == 0;
}

const std::string& CLumvexApp::GetAssociationFile()
{
    return g_associationFile;
}

// ---- Voice-annotation files ------------------------------------------------------------------------

// The user's private runtime folder: no other user can put a file or link there, or read a
// recording, as they could in the shared temporary folder.
const std::string& CLumvexApp::GetVoiceTempFolder()
{
    if (voiceFolder_.empty())
        voiceFolder_ = NamedObjectFolder();
    return voiceFolder_;
}

// The recordings of this run and those an earlier run left behind; only in the program's own
// folder: the shared temporary folder holds other programs' files.
void CLumvexApp::DeleteVoiceFiles()
{
    const std::string folder = GetVoiceTempFolder();
    if (folder.empty())
        return;
    std::vector<std::string> names;
    if (files::ListFolder(folder, &names) == ERROR_SUCCESS)
        for (const std::string& name : names)
            if (IsVoiceFile(name))
                files::DeleteFile(files::Join(folder, name));
}
