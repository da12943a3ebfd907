#pragma once
// CLumvexApp, the application object of Lumvex7: the start-up and shut-down orders, the idle
// time of the open browsers and viewers, the opening and closing of those frames with their
// options sets and colour managers, the first loading of the plug-ins and the connection of
// the catalogue, and the program-wide settings that every window reaches through it.
//
// Exactly one exists per process, next to the framework's Application; TheApp() finds it.
// The program runs while the hidden tray window (the framework's main window) exists; the
// last frame to close destroys it unless the program stays in the notification area.
//
// Crash filter: when UseExceptionFilter is set, a fault outside the plug-ins' guarded calls
// leaves a small record (written by the signal handler with async-signal-safe calls only) and
// ends the process as it would have ended anyway; the next start shows the message and removes
// the record. Voice-annotation recordings live in the program's own temporary folder, which
// the first instance empties of them when it ends.
//
// Threads: user-interface thread only.

#include "app/AppParts.h"
#include "app/Frames.h"
#include "app/TrayWnd.h"
#include "browser/BrowserHost.h"
#include "core/DBNotificationHandlers.h"
#include "core/Handles.h"
#include "core/Options.h"
#include "core/ProgramHelp.h"
#include "core/Table.h"
#include "datamanager/DataManagerContext.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Application.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CLumvexColorManager;
class CLumvexVeltora;
class FolderModelPlugIns;
class PlugInManager;
class QMenu;
class QWidget;
struct ShareItemChoosers;
struct WebPictureServices;

// Program-wide names.
inline constexpr char kProductName[] = "Lumvex";
inline constexpr char kProductVersion[] = "7.0";
inline constexpr char kHelpFile[] = "Lumvex7.chm";
inline constexpr char kPrintHelpFile[] = "Tessaline3_CS.chm";
inline constexpr char kAssociationFileName[] = "Lumvex.sip";
inline constexpr char kStandardImagePlugIn[] = "IDE_QORStd.zpm";

// String ids of the program's own texts.
enum : UINT {
    IDS_MAILBOX_BUSY = 11,
    IDR_BROWSERFRAME = 2,
    IDR_VIEWERFRAME = 405,
    IDS_SYSTEM_ERROR = 659,
    IDS_SYNC_NEEDS_FOLDER = 1078,
    IDS_PRINT_NEEDS_FILE = 1079,
    IDS_CANNOT_OPEN = 1080,
    IDS_SYNC_FOLDER_MISSING = 1081,
    // The program's own messages, which have no id of the system's: kept apart from the ids the
    // browser, the viewer and the libraries give texts in the same table.
    IDS_PATH_TOO_LONG = 31900,
    IDS_QUOTE_IN_ARGUMENT = 31901,
    IDS_ASSOCIATION_OFFER = 31902,
    IDS_ASSOCIATION_DONT_ASK = 31903,
    IDS_ASSOCIATION_FAILED = 31904,
    IDS_HAND_OVER_FAILED = 31905,
    IDS_LAST_RUN_FAILED = 31906,
    IDS_LICENCE_FILE = 636,
    IDS_ACKNOWLEDGEMENTS = 1049,
    IDS_VELTORA_FOLDER = 1435,
    IDS_COMPONENT_UPDATE = 1436,
    IDS_UPGRADE_OFFER = 1437,
    IDS_UPDATE_OFFER = 1438,
    IDS_CANNOT_CONNECT_CATALOGUE = 1537,
};

// The program's string table ("Lumvex7"), registered on first use.
HINSTANCE AppInstance();

// The about box's description, as FillAboutBoxInfo fills it.
struct AboutBoxInfo {
    HWND parent = nullptr;
    HINSTANCE instance = nullptr;
    int modeless = 0;
    int year = 0;
    std::string productName;
    std::string version;
    UINT resourceId = 0;
    int resourceFlag = 0;
    std::string licencePath;
    int licenceFlag = 0;
    std::string hiddenCode;
    std::string text;
    std::string credits[2];
    std::string acknowledgements;
    int layout[2] = {40, 40};
};

class CLumvexApp : public IdleClient, public DataManager::ICatalogueConnector, public IBrowserHost {
public:
    // Kinds of LoadPlugIns and their family masks.
    enum PlugInKind { kAllPlugIns = 0, kDecodersOnly = 1, kAllButDecoders = 2 };
    static constexpr int kAllMask = -1;
    static constexpr int kDecoderMask = 4;
    static constexpr int kAllButDecoderMask = 59;

    // The later parts; null takes the simple forms of AppParts.h.
    struct Parts {
        std::unique_ptr<IInstanceGuard> guard;
        std::unique_ptr<ICommandLine> commandLine;
        std::unique_ptr<ICatalogueService> catalogue;
        std::unique_ptr<IArchiveClaims> archives;
        std::unique_ptr<IPrintDialogs> printDialogs;
        std::unique_ptr<ICaptureSettingsDialog> captureDialog;
        std::unique_ptr<IAboutBox> aboutBox;
        // Starts the program again (default: the running program file, no arguments, detached).
        std::function<void()> restart;
    };

    explicit CLumvexApp(std::vector<std::string> arguments, Parts parts = Parts());
    ~CLumvexApp() override;
    CLumvexApp(const CLumvexApp&) = delete;
    CLumvexApp& operator=(const CLumvexApp&) = delete;

    // InitInstance, the event loop when it answered non-zero, then ExitInstance.
    int Run();
    int InitInstance();
    int ExitInstance();
    BOOL OnIdle(LONG count) override;

    LockedSharedPtr<CGlobalOptions> GetGlobalOptions();
    void ApplyExceptionFilterOption() override;
    void GetUserMakerFolder(std::string* folder);
    bool IsFirstUserRun() override;
    void SetRestartFlag(int restart) override { restartRequested_ = restart; }
    // The product language of the browser's layout sections.
    std::string GetLanguage() override { return kDefaultLayoutLanguage; }
    void SetMailboxBusy(int busy) { guard_->SetBusy(busy); }
    // A command that a later start or another program left in the mailbox.
    int DispatchMailboxCommand(const std::string& text) { return guard_->Dispatch(text); }

    // ---- Frames ----
    CBrowser* OpenBrowser(const char* startPath);
    Viewer* OpenViewer(bool forceNew);
    void RegisterBrowser(CBrowser* browser) { browsers_.Add(browser); }
    void RegisterViewer(Viewer* viewer) { viewers_.Add(viewer); }
    void OnBrowserClosed(CBrowser* browser, CDataManagerContext* context) override;
    // A browser's own viewer goes with its browser.
    void OnViewerClosed(CLumvexFrame* viewer) override;
    void OnViewerClosed(Viewer* viewer, CDataManagerContext* context);
    // The viewers a browser hands its pictures to (ViewerHandOver.cpp).
    CLumvexFrame* MakeOwnViewer(CBrowser* browser) override;
    int ShowInViewer(CLumvexFrame* viewer, CBrowser* owner, const CDirRefTable& entries, int start,
                     int editMode) override;
    void HideViewer(CLumvexFrame* viewer) override;
    CLumvexFrame* OpenSeparateViewer() override;
    PlugInManager* GetSlideShowPlugIns() override { return plugIns_.get(); }
    // The compare-images window over the browser's entries (Comparator.cpp).
    QWidget* OpenImageComparator(CBrowser* browser, const CDirRefTable& entries) override;
    // The album creator over the browser's selection, or its image basket's (SlideShowCreator.cpp).
    void RunSlideShowCreator(CBrowser* browser, bool fromBasket, bool screenSaver) override;
    void OpenNewBrowser(const std::string& path) override { OpenBrowser(path.empty() ? nullptr : path.c_str()); }
    void LoadPlugIns(int kind);
    // Starts the catalogue layer and opens the context's catalogue (also for contexts that
    // first need it, through their connector).
    CDBNotificationHandlers* ConnectDatabase(CDataManagerContext* context) override;
    bool IsCatalogueStarted() override { return catalogueConnected_ != 0; }
    void GetDatabasePath(std::string* path);
    bool CloseAllFrames();
    void ActivateFirstFrame();
    void ShowAllFrames(bool show) override;
    int CountVisibleFrames() override;
    void CollectFrames(std::vector<HWND>* windows);
    void CollectRestoredFrames(std::vector<HWND>* windows);
    CBrowser* FindActiveBrowser();
    // The browser that the window stands over (its owner, or its owner's), else the active one:
    // a browser under a modal window of its own no longer counts as active.
    CBrowser* FindBrowserUnder(QWidget* window);
    IPrintDialogs& GetPrintDialogs() { return *printDialogs_; }
    ICaptureSettingsDialog& GetCaptureSettingsDialog() { return *captureDialog_; }
    // What every capture dialog of the program is given: the owner, the tips switch, the
    // frames to hide, the registry root, the help file and the tray window to tell.
    CaptureSettingsRequest MakeCaptureRequest(HWND owner);
    // True when an archive plug-in claims the extension (without its dot, any case).
    bool IsArchiveExtension(const std::string& extension) { return archives_->ClaimsExtension(extension); }
    // Fills the about box's description and shows the box modally.
    void FillAboutBoxInfo(HWND parent);
    // The online-services client, made on first demand when create is set; null otherwise.
    CLumvexVeltora* GetVeltoraClient(bool create);
    // What a browser asks of the online services (OnlineServices.cpp): the client's last
    // status and a request whose text comes back as the link.
    int GetOnlineServicesStatus() override;
    bool RunOnlineServiceRequest(QWidget* owner, int kind, int status, const std::string& text,
                                 std::string* link) override;
    void ShowOnlineServicesBrowser(QWidget* owner, const std::string& link) override;
    void BrowseOnlineServicesBrowser(const std::string& link) override;
    // The colour settings dialog the viewer shows too (ViewerBrowserPart.cpp).
    bool RunColourSettingsDialog(QWidget* parent, COptions* options) override;
    int RunProgramDialog(QWidget* owner, ExternalDialogRequest& request) override;
    void RemoveShareMenu(QMenu* menu) override;
    // The notification-area icon as ShowTrayIcon says.
    void UpdateTrayIcon() override;
    // ---- What a browser's catalogue operations ask of the program (AppWindows.cpp)
    void SetCommandLineBusy(int busy) override { SetMailboxBusy(busy); }
    int GetTrayIconOption() override;
    void SetTrayIconOption(int on) override;
    // WM_CLOSE to the notification-area window, the program's main window.
    void CloseMainWindow() override;
    std::string GetUserDataFolder() override { return ClientLogFolder(); }
    std::string GetHelpFilePath() override { return helpFile_; }
    std::string GetSettingsKeyPath() override { return rootKey_; }
    // Takes the about box's description in place of the box (tests look at it).
    void SetAboutBoxHook(std::function<void(const AboutBoxInfo&)> hook) { aboutBoxHook_ = std::move(hook); }

    // ---- Read by the windows ----
    const std::string& GetRootKey() const { return rootKey_; }
    const Table<CBrowser>& GetBrowsers() const { return browsers_; }
    const Table<Viewer>& GetViewers() const { return viewers_; }
    CDBNotificationHandlers* GetNotificationHandlers() const { return handlers_; }
    PlugInManager* GetPlugInManager() const { return plugIns_.get(); }
    CTrayWnd& GetTrayWnd() { return trayWnd_; }
    // The program-wide lock that the view filters of every browser take around their work.
    CriticalSection& GetProgramLock() { return programLock_; }
    // The family mask of the last plug-in scan, 0 before the first.
    int GetLastScanMask() const { return lastScanMask_; }
    bool AllPlugInsLoaded() const { return allPlugInsLoaded_ != 0; }
    // The folder for voice-annotation recordings ("QOR*.wav"): the user's private runtime folder
    // (NamedObjectFolder), made on first use; "" when it cannot be had. The first instance's
    // shut-down deletes the recordings there.
    const std::string& GetVoiceTempFolder();
    static const std::string& GetAssociationFile();

    // For tests: every start-up and shut-down step's name is appended as it runs.
    void SetStepRecorder(std::vector<std::string>* steps) { steps_ = steps; }
    // The file the crash filter writes; the next start reads and removes it.
    static std::string CrashRecordPath();

    int isNT = 0;
    int isXPOrLater = 0;
    int is98 = 0;
    int isMe = 0;

private:
    void Step(const char* name);
    void StopCatalogue();
    void DeleteVoiceFiles();
    void ShowLastCrash();
    void FrameClosed();
    std::string ClientLogFolder();
    // The browsers' program dialogs (AppWindows.cpp).
    int RunPrintDialog(QWidget* owner, const ExternalDialogRequest& request);
    int RunCaptureSettings(QWidget* owner, const ExternalDialogRequest& request);
    int RunDiscWizard(QWidget* owner, const ExternalDialogRequest& request);
    int RunPhoneImport(QWidget* owner);
    int RunScreenSaverPictures(QWidget* owner);
    // The browser's create-PDF command: the PDF wizard, modal over the browser's frame.
    int RunPdfWizard(QWidget* owner);
    int RunShareCommand(QWidget* owner, const ExternalDialogRequest& request);
    int RunSharingServer(QWidget* owner, const ExternalDialogRequest& request);
    int RunShareSettings(QWidget* owner, const ExternalDialogRequest& request);
    ShareItemChoosers BrowserChoosers();
    WebPictureServices WebPictures();

    std::vector<std::string> arguments_;
    std::string helpFile_ = "Lumvex.chm";
    std::string rootKey_ = kOptionsKeyPath;
    CTrayWnd trayWnd_;
    Table<CBrowser> browsers_;
    Table<Viewer> viewers_;
    Table<COptions> optionsSets_;
    Table<CLumvexColorManager> colorManagers_;
    int firstUserRun_ = 2;
    LockedSharedPtr<CGlobalOptions> globalOptions_;
    CDBNotificationHandlers* handlers_ = nullptr;
    int initialised_ = 0;
    int catalogueConnected_ = 0;
    // The context of the window whose client layer just failed to start (not owned).
    CDataManagerContext* layerFailedFor_ = nullptr;
    // The catalogue's upgrade is asked for once a run, before its first open.
    bool catalogueUpgradeTried_ = false;
    int allPlugInsLoaded_ = 0;
    int restartRequested_ = 0;
    std::unique_ptr<RegKey> settings_;
    std::string databasePath_;

    std::unique_ptr<IInstanceGuard> guard_;
    std::unique_ptr<ICommandLine> commandLine_;
    std::unique_ptr<ICatalogueService> catalogue_;
    std::unique_ptr<IArchiveClaims> archives_;
    std::unique_ptr<IPrintDialogs> printDialogs_;
    std::unique_ptr<ICaptureSettingsDialog> captureDialog_;
    std::unique_ptr<IAboutBox> aboutBox_;
    std::function<void()> restart_;
    std::unique_ptr<PlugInManager> plugIns_;
    // The folder model's answers about decoders and archives, from the plug-ins; the model
    // runs from the first plug-in load to the exit.
    std::unique_ptr<FolderModelPlugIns> folderPlugIns_;
    CriticalSection programLock_;
    bool programLockMade_ = false;
    bool threadLibStarted_ = false;
    std::string voiceFolder_;
    std::vector<std::string>* steps_ = nullptr;
    int lastScanMask_ = 0;
    int scannedMask_ = 0;
    std::function<void(const AboutBoxInfo&)> aboutBoxHook_;
    std::unique_ptr<CLumvexVeltora> veltora_;
};

// The application object of the running program; null before it is made and after it ends.
CLumvexApp* TheApp();
