// The browser frame's life cycle: construction, creation, start-up, the saved placement and
// docking layout, the changed-folder queue, closing and destruction.

#include "browser/Browser.h"

#include "browser/AnimateControl.h"
#include "browser/BrowseManagerAdapter.h"
#include "browser/BrowserFileList.h"
#include "browser/BrowserFileListHost.h"
#include "browser/BrowserHost.h"
#include "browser/BrowserResources.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "core/WindowUtils.h"
#include "datamanager/DataManagerContext.h"
#include "model/FolderTree.h"
#include "platform/files/MountWatcher.h"
#include "platform/files/Paths.h"
#include "platform/ui/ValueStore.h"
#include "plugins/extensions/CommandExtensionTable.h"
#include "plugins/extensions/PaneExtensions.h"
#include "slideshow/SlideShow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace {

IBrowserHost* g_host = nullptr;

constexpr char kPlacementValue[] = "BrowserWndPos";
constexpr char kLayoutValue[] = "Layout";
constexpr int kLayoutVersion = 0;

QByteArray ToByteArray(const std::vector<BYTE>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

std::vector<BYTE> ToBytes(const QByteArray& data)
{
    return std::vector<BYTE>(data.begin(), data.end());
}

} // namespace

void SetBrowserHost(IBrowserHost* host)
{
    g_host = host;
}

IBrowserHost* BrowserHost()
{
    return g_host;
}

// ---- Construction and destruction ----

CBrowser::CBrowser(CDataManagerContext* context, CDBNotificationHandlers* handlers, COptions* options,
                   CLumvexColorManager* colorManager)
    : CLumvexFrame(BrowserResources(), context, handlers, options, colorManager),
      watcher_(std::make_unique<FolderChangeWatcher>()), viewFilter_(std::make_unique<CViewFilter>())
{
    setObjectName(QStringLiteral("browser"));
    if (auto* manager = dynamic_cast<DataManager::CDataManagerContext*>(context))
        browseManager_ = std::make_unique<BrowseManagerAdapter>(manager->GetBrowseAndScanManager());
    folderPane_ = new CFolderTreeBar(this);
    categoryPane_ = new CCategoryTreeBar(this);
    calendarPane_ = new CCalendarBar(this);
    searchPane_ = new CSearchBar(this);
    propertiesPane_ = new CPropertyBar2(this, this);
    previewPane_ = new CPreviewBar(this);
    basketPane_ = new CImageBasketBar(this);
    taskPane_ = new CDynamicDataBar(this, this, this);
    pendingFocusPane_ = kFileListPane;
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        connect(application, &QApplication::focusChanged, this,
                [this](QWidget*, QWidget* now) { TrackFocusedPane(now); });
    MakeAudioTempFile();
    popupMenuMessage_ = RegisterWindowMessage("BCGTOOLBAR_POPUPMENU");
    customizeMessage_ = RegisterWindowMessage("BCGTOOLBAR_CUSTOMIZE");
    customizeHelpMessage_ = RegisterWindowMessage("BCGTOOLBAR_CUSTOMIZEHELP");
}

CBrowser::~CBrowser()
{
    windowAlive_.store(false);
    EndFileListController();
    DetachFolderModel();
    // The panes are destroyed with the window, after the browser stopped being an observable.
    DetachPanesFromBrowser();
    // A browser deleted without its window being destroyed still leaves its owner.
    CloseOnce();
    if (viewFilter_)
        viewFilter_->Shutdown();
    if (browseManager_)
        browseManager_->StopAndWait();
    viewFilter_.reset();
    watcher_.reset();
    if (!audioTempFile_.empty())
        std::remove(audioTempFile_.c_str());
}

void CBrowser::DetachFolderModel()
{
    if (folderModel_)
        Detach(folderModel_);
    folderModel_ = nullptr;
}

// An empty file with a unique name in the user's runtime folder, renamed to end in ".wav".
void CBrowser::MakeAudioTempFile()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    QTemporaryFile file(folder + QStringLiteral("/LumvexAudio-XXXXXX"));
    file.setAutoRemove(false);
    if (!file.open())
        return;
    const QString name = file.fileName() + QStringLiteral(".wav");
    file.close();
    if (QFile::rename(file.fileName(), name))
        audioTempFile_ = name.toStdString();
    else
        QFile::remove(file.fileName());
}

// ---- Creation ----

bool CBrowser::LoadFrame(UINT resourceId)
{
    CreateMenuBar();
    CommandFrame::LoadFrame(resourceId);
    if (!OnCreate())
        return false;
    windowAlive_.store(true);
    return true;
}

bool CBrowser::OnCreate()
{
    setMinimumSize(160, 300);
    resize(1024, 768);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks | QMainWindow::AllowNestedDocks);

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("viewFilterWindow"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(central);
    viewFilter_->LoadSettings(this, central, true);
    if (QWidget* strip = reinterpret_cast<QWidget*>(viewFilter_->GetControl()))
        layout->addWidget(strip);
    CreateFileListArea(central);
    RegisterEverydayCommands();
    RegisterListCommands();
    RegisterDatabaseCommands();
    RegisterDeviceCommands();
    RegisterOptionsCommands();

    if (!CreateBars())
        return false;
    GetRatingPopup();
    ApplyEditorImages();
    ApplyPlugInImages();
    CreatePanes();
    BuildPaneExtensionBars();
    layoutLoaded_ = LoadLayout(LayoutKeyPath(LanguageOfLayout(), false));
    if (!AutoOpenPaneExtensions())
        for (PaneExtension& extension : paneExtensions_)
            if (extension.window)
                extension.window->hide();
    // The folder model follows the entries the frame reports as added, removed and changed.
    if (auto* manager = dynamic_cast<DataManager::CDataManagerContext*>(context_))
        if ((folderModel_ = manager->GetFolderTree()))
            Attach(folderModel_);
    for (Observer* observer : {static_cast<Observer*>(viewFilter_.get())})
        Attach(observer);
    if (listController_)
        Attach(listController_.get());
    RestorePlacement(SW_SHOWDEFAULT);
    PostMessage(frame_, WM_BROWSER_STARTUP, 0, 0);
    return true;
}

bool CBrowser::AutoOpenPaneExtensions() const
{
    if (!options_)
        return true;
    LockedSharedPtr<CBrowserOptions> area = options_->GetBrowserOptions();
    LockHolder<CBrowserOptions> browserOptions(area);
    return browserOptions->autoOpenPX != 0;
}

void CBrowser::OnStartup()
{
    RestorePlacement(SW_SHOWDEFAULT);
    if (statusBar_)
        statusBar_->setProperty("maximisedLook", isMaximized() ? 0 : 1);
    if (RunStartupCatalogueWork())
        return;
    for (PaneExtension& extension : paneExtensions_)
        if (extension.window && extension.window->isVisible())
            PostMessage(frame_, WM_COMMAND, extension.commandId | (1u << 16), 0);
    setFocus();
    SetTimer(frame_, kCommandStateTimer, 50);
    runningTimers_.push_back(kCommandStateTimer);
    StartShellWatch();
    started_ = true;
}

// ---- Placement and layout ----

std::string CBrowser::LanguageOfLayout() const
{
    IBrowserHost* host = BrowserHost();
    return host ? host->GetLanguage() : kDefaultLayoutLanguage;
}

std::string CBrowser::LayoutKeyPath(const std::string& language, bool snapshot)
{
    return std::string(kOptionsKeyPath) + "\\" + language + (snapshot ? "\\Settings2-Default" : "\\Settings2") +
           "\\Browser";
}

void CBrowser::SaveLayout(const std::string& keyPath)
{
    UserValueStore().Save(keyPath, kLayoutValue, ToBytes(saveState(kLayoutVersion)));
}

bool CBrowser::LoadLayout(const std::string& keyPath)
{
    std::vector<BYTE> layout;
    return UserValueStore().Load(keyPath, kLayoutValue, layout) && restoreState(ToByteArray(layout), kLayoutVersion);
}

void CBrowser::SavePlacement()
{
    SaveWindowPlacement(kOptionsKeyPath, kPlacementValue, frame_);
}

int CBrowser::RestorePlacement(int showCmd)
{
    return RestoreWindowPlacement(kOptionsKeyPath, kPlacementValue, frame_, showCmd);
}

void CBrowser::EnsureDefaultLayout()
{
    if (!layoutLoaded_)
        ShowDefaultPanes();
    show();
    const std::string snapshot = LayoutKeyPath(LanguageOfLayout(), true);
    std::vector<BYTE> existing;
    if (UserValueStore().Load(snapshot, kLayoutValue, existing))
        return;
    SaveLayout(snapshot);
}

void CBrowser::OnResetLayout()
{
    if (fileListMaximised_)
        fileListMaximised_ = 0;
    LoadLayout(LayoutKeyPath(LanguageOfLayout(), true));
}

// ---- Changed folders ----

void CBrowser::OnFolderChanged(std::string path)
{
    KillTimer(frame_, kChangedFolderTimer);
    if (std::find(changedFolders_.begin(), changedFolders_.end(), path) == changedFolders_.end())
        changedFolders_.push_back(std::move(path));
    SetTimer(frame_, kChangedFolderTimer, 1000);
    if (std::find(runningTimers_.begin(), runningTimers_.end(), kChangedFolderTimer) == runningTimers_.end())
        runningTimers_.push_back(kChangedFolderTimer);
}

// ---- Closing ----

void CBrowser::DetachPanesFromBrowser()
{
    if (folderPane_)
        folderPane_->DetachFromBrowser();
    if (categoryPane_)
        categoryPane_->DetachFromBrowser();
    if (calendarPane_)
        calendarPane_->DetachFromBrowser();
    if (propertiesPane_)
        propertiesPane_->DetachFromBrowser();
    if (previewPane_)
        previewPane_->DetachFromBrowser();
    if (basketPane_)
        basketPane_->DetachFromBrowser();
    if (searchPane_)
        searchPane_->DetachFromBrowser();
}

bool CBrowser::ClosePaneExtension(QWidget* paneWindow)
{
    for (PaneExtension& extension : paneExtensions_) {
        if (extension.window != paneWindow)
            continue;
        if (QString::fromStdString(extension.fileName).compare(QStringLiteral("PX_PhotoGoods.zpm"),
                                                               Qt::CaseInsensitive) == 0)
            return true;
        return !extension.close || extension.close();
    }
    return true;
}

// False when a pane extension refused: the frame stays open with its timers and watch.
bool CBrowser::OnClose()
{
    for (PaneExtension& extension : paneExtensions_) {
        if (!extension.window)
            continue;
        if (QString::fromStdString(extension.fileName).compare(QStringLiteral("PX_PhotoGoods.zpm"),
                                                               Qt::CaseInsensitive) == 0)
            continue;
        if (extension.close && !extension.close())
            return false;
    }
    KillTimer(frame_, kCommandStateTimer);
    std::erase(runningTimers_, kCommandStateTimer);
    if (!watchedFolders_.empty()) {
        StopFolderWatch();
        watchedFolders_.clear();
    }
    if (browseManager_)
        browseManager_->CancelAllJobs();
    if (fileListMaximised_)
        fileListMaximised_ = 0;
    if (!AutoOpenPaneExtensions())
        for (PaneExtension& extension : paneExtensions_)
            if (extension.window)
                extension.window->hide();
    SaveLayout(LayoutKeyPath(LanguageOfLayout(), false));
    // The list's column order is kept in the options, saved with them below.
    if (list_)
        list_->SaveColumnOrder();
    if (propertiesPane_)
        propertiesPane_->OnFrameClosing();
    if (options_)
        options_->SaveAll();
    closing_ = true;
    return true;
}

void CBrowser::closeEvent(QCloseEvent* event)
{
    if (!closing_ && !OnClose()) {
        event->ignore();
        return;
    }
    OnDestroy();
    CommandFrame::closeEvent(event);
    // The window goes now: the host forgets the frame (and may end the program).
    CloseOnce();
}

void CBrowser::OnDestroy()
{
    SavePlacement();
    if (ownViewer_) {
        if (IBrowserHost* host = BrowserHost())
            host->OnViewerClosed(ownViewer_);
        ownViewer_ = nullptr;
    }
}

// The context's browse-and-scan manager goes with the context: the jobs end and the adapter
// goes first.
void CBrowser::OnClosed(CDataManagerContext* context)
{
    windowAlive_.store(false);
    StopShellWatch();
    // The size count reads the context's entries: it ends before the context goes.
    if (sizeWorkers_)
        sizeWorkers_->QuitAll(true);
    if (viewFilter_)
        viewFilter_->Shutdown();
    if (browseManager_)
        browseManager_->StopAndWait();
    browseManager_.reset();
    // The Folders tree and the folder model go with the context, the other panes' content with them.
    DetachFolderModel();
    DetachPanesFromBrowser();
    // The hosted list area (its selective-browsing tree holds entries) goes before its context.
    EndFileListController();
    // So do the frame's own handles: an entry must not be released after the context that made
    // it (the filter's entries went with its shutdown above).
    currentFolder_.Release();
    pendingPasteEntry_.Release();
    if (IBrowserHost* host = BrowserHost())
        host->OnBrowserClosed(this, context);
    else if (context) {
        context->Shutdown();
        delete context;
    }
}
