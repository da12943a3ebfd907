#include "app/Frames.h"

#include "app/CommandLine.h"
#include "app/LumvexApp.h"
#include "app/ViewerResources.h"
#include "browser/PropertyBar.h"
#include "core/OptionsBrowser.h"
#include "core/OptionsViewer.h"
#include "core/WindowUtils.h"
#include "imageview/PlugInView.h"
#include "imaging/SharedDib.h"
#include "model/DirEntry.h"
#include "model/VirtualFolder.h"
#include "platform/files/Paths.h"
#include "platform/settings/Registry.h"
#include "platform/ui/Accelerators.h"
#include "platform/ui/CommandIcons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ValueStore.h"
#include "plugins/host/PlugInManager.h"
#include "slideshow/SlideShow.h"
#include "viewer/ImageFlipperDlg.h"
#include "viewer/PageView.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDockWidget>
#include <QHideEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>
#include <optional>
#include <iterator>

namespace {

// The docking kit's workspace section for the program's language, and the frame's part of it.
constexpr UINT WM_CONTEXTMENU = kViewContextMenu;
constexpr char kWorkspaceLanguage[] = "CHT";
constexpr char kLayoutValue[] = "Layout";
constexpr char kBarsValue[] = "Bars";
constexpr int kLayoutVersion = 0;

struct PaneSpec {
    UINT id;
    UINT caption;
    const char* name;
};

// In creation order.
const PaneSpec kPanes[] = {
    {ID_VIEWER_HISTOGRAM_PANE, IDS_VIEWER_HISTOGRAM, "Histogram"},
    {ID_VIEWER_NAVIGATOR_PANE, IDS_VIEWER_NAVIGATOR, "Navigator"},
    {ID_VIEWER_MAGNIFIER_PANE, IDS_VIEWER_MAGNIFIER, "Magnifier"},
    {ID_VIEWER_PROPERTIES_PANE, IDS_VIEWER_PROPERTIES, "Properties"},
    {ID_VIEWER_PAGE_STRIP_PANE, IDS_VIEWER_PAGE_STRIP, "PageStrip"},
};

// The panes that float on a first start, in their staircase order.
const UINT kFloatingPanes[] = {ID_VIEWER_MAGNIFIER_PANE, ID_VIEWER_NAVIGATOR_PANE, ID_VIEWER_HISTOGRAM_PANE};
constexpr int kFloatingSize = 200;
constexpr int kStairRight = 25;
constexpr int kStairDown = 225;

const char* const kPhotoEditorKeys[] = {
    "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Quendral3.exe",
    "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\QORPhotoEditor3.exe",
};

QString Text(HINSTANCE module, UINT id)
{
    return QString::fromUtf8(FindResourceString(module, id) ? FindResourceString(module, id) : "");
}

QColor ColourOf(COLORREF colour)
{
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

std::vector<BYTE> Bytes(const QByteArray& data)
{
    return std::vector<BYTE>(data.begin(), data.end());
}

// One viewer setting, read through the locked handle when it is used.
template <class M> M ViewerOption(COptions* options, M CViewerOptions::*member)
{
    LockedSharedPtr<CViewerOptions> area = options->GetViewerOptions();
    LockHolder<CViewerOptions> viewerOptions(area);
    return viewerOptions.Get()->*member;
}

} // namespace

Viewer::Viewer(CDataManagerContext* context, CDBNotificationHandlers* handlers, COptions* options,
               CLumvexColorManager* colorManager)
    : CLumvexFrame(AppInstance(), context, handlers, options, colorManager)
{
    photoEditors_.Load(kPhotoEditorsKeyPath);
    photoEditorInstalled_ = IsPhotoEditorInstalled() ? 1 : 0;
    Commands().On(ID_VIEWER_SLIDE_SHOW, [this] { OnSlideShow(); });
    InitCommands();
    InitExitCommands();
    InitMenuCommands();
    InitPictureCommands();
    InitCategoryCommands();
    InitOptionsCommands();
    InitPaneCommands();
    InitPlugInCommands();
}

Viewer::~Viewer()
{
    // The pane and its database page's worker leave while the viewer is still their observable
    // and its context still stands (OnClosed, below or at WM_DESTROY, does it once).
    if (!closed_) {
        closed_ = true;
        LeaveNotices();
        OnClosed(context_);
        context_ = nullptr;
    }
    // The strip's worker ends before the frame's parts go.
    if (pageView_)
        pageView_->Clear();
    if (pictures_)
        pictures_->GetImageView()->SetBackgroundImage(nullptr);
    delete backgroundImage_;
    backgroundImage_ = nullptr;
}

bool Viewer::Create()
{
    ViewerResources();
    CreateMenuBar();
    LoadFrame(IDR_VIEWERFRAME);
    resize(800, 600);
    if (!OnCreate())
        return false;
    accelerators_ = FindAccelerators(Instance(), IDR_VIEWER_ACCELERATORS);
    LoadBarState();
    return true;
}

// Keys reach the frame before the focused window: an application-wide filter hands the key
// presses aimed at this frame's windows to PreTranslateMessage.
bool Viewer::OnCreate()
{
    if (!CreateBars())
        return false;
    CreateDockingPanes();
    setWindowFlag(Qt::WindowStaysOnTopHint, ViewerOption(options_, &CViewerOptions::alwaysOnTop) != 0);
    UpdateTitle();
    if (!ViewerOption(options_, &CViewerOptions::showMenu))
        menuBar()->hide();
    qApp->installEventFilter(this);
    // A change of a screen's size or depth is the display change.
    const auto watch = [this](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, [this] { OnDisplayChange(); });
    };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, watch);
    return true;
}

bool Viewer::CreateBars()
{
    const HINSTANCE module = Instance();
    const bool menu = !menuBar()->actions().isEmpty();

    mainToolBar_ = AddToolBar(FindResourceString(module, IDS_VIEWER_MAIN_TOOLBAR), IDR_VIEWER_MAIN_TOOLBAR);
    if (mainToolBar_) {
        mainToolBar_->setObjectName("ViewerMainToolBar");
        mainToolBar_->addSeparator();
        QAction* customize = Action(ID_VIEWER_CUSTOMIZE);
        customize->setText(Text(module, IDS_VIEWER_CUSTOMIZE));
        mainToolBar_->addAction(customize);
        mainToolBar_->setMovable(false);
        mainToolBar_->setVisible(ViewerOption(options_, &CViewerOptions::showToolbar) != 0);
    }
    viewModeToolBar_ = AddToolBar(FindResourceString(module, IDS_VIEWER_VIEWMODE_TOOLBAR), IDR_VIEWER_VIEWMODE_TOOLBAR);
    if (viewModeToolBar_)
        viewModeToolBar_->setObjectName("ViewerViewModeToolBar");

    UINT indicators[kViewerIndicatorCount];
    for (UINT i = 0; i < kViewerIndicatorCount; ++i)
        indicators[i] = ID_VIEWER_FIRST_INDICATOR + i;
    SetIndicators(indicators, kViewerIndicatorCount, kViewerStretchingIndicator);
    PaneLabel(kViewerStretchingIndicator)->setFrameShape(QFrame::NoFrame);

    CLumvexApp* app = TheApp();
    if (app && app->GetPlugInManager() && !pictures_) {
        pictures_ = std::make_unique<ViewerPictures>(*app->GetPlugInManager(), options_, this, Handle());
        setCentralWidget(pictures_->GetImageWindow());
        pictures_->SetHost(this);
        editing_ = std::make_unique<ViewerEditing>(*pictures_, this);
        AttachImageView();
        InitPlugInView();
        // The image tool bar is never shown: its images serve the menus.
        ToolBarTable images = FindToolBar(module, IDR_VIEWER_IMAGE_TOOLBAR);
        for (std::size_t i = 0; i < images.count; ++i)
            if (QAction* action = FindAction(images.items[i].id); action && action->icon().isNull())
                action->setIcon(CommandIcon(module, images.items[i].id, images.items[i].icon));
    }
    ConnectPlugInHelpMenu();
    ConnectFilledMenus();
    barsCreated_ = menu && mainToolBar_ && viewModeToolBar_ && pictures_;
    return barsCreated_;
}

int Viewer::VisibleBarHeight(QWidget* bar, int shown) const
{
    return bar && shown ? bar->sizeHint().height() + 2 : 0;
}

void Viewer::CreateDockingPanes()
{
    const HINSTANCE module = Instance();
    for (const PaneSpec& spec : kPanes) {
        QDockWidget* pane = CreatePane(spec.id, spec.name, FindResourceString(module, spec.caption));
        pane->setAllowedAreas(Qt::AllDockWidgetAreas);
        pane->hide();
        panes_.emplace_back(spec.id, pane);
    }
    GetPane(ID_VIEWER_PROPERTIES_PANE)->resize(200, 400);
    GetPane(ID_VIEWER_PAGE_STRIP_PANE)->resize(200, 400);
    CreatePageView();

    const int showMenu = ViewerOption(options_, &CViewerOptions::showMenu);
    const int showToolbar = ViewerOption(options_, &CViewerOptions::showToolbar);
    QPoint corner = mapToGlobal(QPoint(0, 0)) + QPoint(kStairRight, VisibleBarHeight(mainToolBar_, showToolbar) +
                                                                        VisibleBarHeight(menuBar(), showMenu));
    for (UINT id : kFloatingPanes) {
        QDockWidget* pane = GetPane(id);
        pane->setFloating(true);
        pane->setGeometry(QRect(corner, QSize(kFloatingSize, kFloatingSize)));
        corner += QPoint(kStairRight, kStairDown);
    }
}

QDockWidget* Viewer::GetPane(UINT paneId) const
{
    for (const auto& [id, pane] : panes_)
        if (id == paneId)
            return pane;
    return nullptr;
}

bool Viewer::IsPaneVisible(UINT paneId) const
{
    QDockWidget* pane = GetPane(paneId);
    return pane && pane->isVisible();
}

std::string Viewer::BarStateKeyPath()
{
    return std::string(kOptionsKeyPath) + "\\" + kWorkspaceLanguage + "\\Settings2\\Viewer";
}

// The page strip is stored hidden: it shows itself again only for a picture with pages.
void Viewer::SaveBarState()
{
    if (!barsCreated_)
        return;
    if (QDockWidget* strip = GetPane(ID_VIEWER_PAGE_STRIP_PANE); strip && !strip->isHidden())
        strip->hide();
    const BinaryValueStore& store = UserValueStore();
    // Full screen hides the status bar for a while only: the windowed state is what is kept.
    const bool statusShown = IsFullScreen() ? ViewerOption(options_, &CViewerOptions::showStatusbar) != 0
                                            : !statusBar()->isHidden();
    const std::vector<BYTE> bars = {static_cast<BYTE>(statusShown)};
    store.Save(BarStateKeyPath(), kLayoutValue, Bytes(saveState(kLayoutVersion)));
    store.Save(BarStateKeyPath(), kBarsValue, bars);
}

bool Viewer::LoadBarState()
{
    const BinaryValueStore& store = UserValueStore();
    std::vector<BYTE> layout;
    if (!store.Load(BarStateKeyPath(), kLayoutValue, layout))
        return false;
    const QByteArray data(reinterpret_cast<const char*>(layout.data()), static_cast<qsizetype>(layout.size()));
    if (!restoreState(data, kLayoutVersion))
        return false;
    std::vector<BYTE> bars;
    if (store.Load(BarStateKeyPath(), kBarsValue, bars) && !bars.empty())
        statusBar()->setVisible(bars[0] != 0);
    // The menu bar and the main tool bar have options of their own, which win over the layout.
    menuBar()->setVisible(ViewerOption(options_, &CViewerOptions::showMenu) != 0);
    mainToolBar_->setVisible(ViewerOption(options_, &CViewerOptions::showToolbar) != 0);
    return true;
}

bool Viewer::FocusIn(UINT paneId) const
{
    QWidget* pane = GetPane(paneId);
    QWidget* focus = QApplication::focusWidget();
    return pane && focus && (focus == pane || pane->isAncestorOf(focus));
}

bool Viewer::PreTranslateMessage(const QKeyEvent& event)
{
    if (!isVisible() || !accelerators_.count)
        return false;
    // A decoder's own view sees the keys first.
    if (IsPlugInViewActive() && GetPlugInView()->PreTranslateMessage(&event))
        return true;
    // The page strip and the properties pane keep their own keys.
    if (FocusIn(ID_VIEWER_PAGE_STRIP_PANE))
        return false;
    if (IsPaneVisible(ID_VIEWER_PROPERTIES_PANE) && FocusIn(ID_VIEWER_PROPERTIES_PANE))
        return false;
    if (QApplication::activePopupWidget())
        return false;
    QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == menuBar() || menuBar()->isAncestorOf(focus)))
        return false;
    const WORD id = TranslateAccelerator(accelerators_, event);
    if (!id)
        return false;
    // A disabled command is swallowed with its key, as from a disabled menu item.
    CmdUI ui(id);
    RouteUpdate(ui);
    if (ui.IsEnabled())
        RouteCommand(id);
    return true;
}

// The frame's keys are those of its own window and of its floating panes, never those of a
// dialog it owns.
bool Viewer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && watched == GetPane(ID_VIEWER_PAGE_STRIP_PANE))
        OnPageStripClosed();
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (!key || !watched->isWidgetType())
        return CLumvexFrame::eventFilter(watched, event);
    QWidget* top = static_cast<QWidget*>(watched)->window();
    const bool ours = top == this || (qobject_cast<QDockWidget*>(top) && top->parentWidget() == this);
    const auto& keyEvent = *static_cast<QKeyEvent*>(event);
    if (ours && TranslateEditingKey(keyEvent))
        return true;
    if (ours && event->type() == QEvent::KeyPress && PreTranslateMessage(keyEvent))
        return true;
    return CLumvexFrame::eventFilter(watched, event);
}

void Viewer::changeEvent(QEvent* event)
{
    CLumvexFrame::changeEvent(event);
    WindowStateChanged(event);
    if (event->type() != QEvent::PaletteChange && event->type() != QEvent::ApplicationPaletteChange)
        return;
    {
        LockedSharedPtr<CThumbnailOptions> area = options_->GetThumbnailOptions();
        LockHolder<CThumbnailOptions> thumbnails(area);
        thumbnails->InitColorSchemes();
    }
    ApplyBackgroundColour();
}

bool Viewer::OnCommand(UINT id)
{
    if (Commands().Run(id))
        return true;
    return pictures_ && pictures_->HandlesCommand(id) && pictures_->RunCommand(id);
}

bool Viewer::OnUpdateCommand(CmdUI& ui)
{
    if (Commands().Update(ui))
        return true;
    if (!pictures_ || !pictures_->HandlesCommand(ui.Id()))
        return false;
    // The picture area's own update handlers enable and check their commands themselves.
    if (pictures_->Commands().Update(ui))
        return true;
    ui.Enable(pictures_->IsCommandEnabled(ui.Id()));
    // The zoom modes and full screen show whether they are on.
    static const UINT kCheckable[] = {ID_VIEWER_FIT_PICTURE, ID_VIEWER_FIT_WIDTH, ID_VIEWER_FIT_HEIGHT,
                                      ID_VIEWER_FULL_SCREEN};
    if (std::find(std::begin(kCheckable), std::end(kCheckable), ui.Id()) != std::end(kCheckable))
        ui.SetCheck(pictures_->IsCommandChecked(ui.Id()) ? 1 : 0);
    return true;
}

bool Viewer::HasCommandHandler(UINT id) const
{
    return Commands().Handles(id) || (pictures_ && pictures_->HandlesCommand(id));
}

// ---- Background and image view ----

void Viewer::LoadBackgroundImage()
{
    if (pictures_)
        pictures_->GetImageView()->SetBackgroundImage(nullptr);
    delete backgroundImage_;
    backgroundImage_ = nullptr;
    const std::string path =
        IsBackgroundImage() ? ViewerOption(options_, &CViewerOptions::backgroundImage) : std::string();
    CLumvexApp* app = TheApp();
    if (!path.empty() && app && app->GetPlugInManager()) {
        backgroundImage_ = new Image(*app->GetPlugInManager(), path.c_str());
        // A missing or unreadable picture leaves the colour background.
        if (!backgroundImage_->CanOpen()) {
            delete backgroundImage_;
            backgroundImage_ = nullptr;
        }
    }
    backgroundMissing_ = !path.empty() && !backgroundImage_;
    if (pictures_)
        pictures_->GetImageView()->SetBackgroundImage(backgroundImage_);
}

bool Viewer::IsBackgroundImage() const
{
    return ViewerOption(options_, &CViewerOptions::backgroundStyle) == 2;
}

Image* Viewer::GetBackgroundImage()
{
    // Painting asks often: a picture that could not be opened is tried again only when the
    // background is loaded anew.
    if (!backgroundImage_ && !backgroundMissing_ && IsBackgroundImage())
        LoadBackgroundImage();
    return backgroundImage_;
}

void Viewer::ApplyBackgroundColour()
{
    if (!pictures_)
        return;
    pictures_->GetImageView()->SetBackgroundColor(ColourOf(pictures_->GetImageWindow()->GetBackgroundColour()));
    pictures_->GetImageWindow()->update();
}

void Viewer::AttachImageView()
{
    LoadBackgroundImage();
    VImageView* view = pictures_ ? pictures_->GetImageView() : nullptr;
    if (!view)
        return;
    view->SetForcedReduction(IsBackgroundImage());
    view->SetBackgroundImage(backgroundImage_);
    view->SetTool(ViewerOption(options_, &CViewerOptions::viewTool));
    ApplyBackgroundColour();
}

// The visible button of the command on the main tool bar, null when it has none.
static QWidget* MainToolBarButton(QToolBar* bar, QAction* action)
{
    if (!bar || !action || !bar->isVisible())
        return nullptr;
    QWidget* button = bar->widgetForAction(action);
    return button && button->isVisible() ? button : nullptr;
}

bool Viewer::IsCursorOverButton(UINT id) const
{
    QWidget* button = MainToolBarButton(mainToolBar_, FindAction(id));
    return button && button->rect().contains(button->mapFromGlobal(QCursor::pos()));
}

void Viewer::MoveCursorToButton(UINT id)
{
    if (QWidget* button = MainToolBarButton(mainToolBar_, FindAction(id)))
        QCursor::setPos(button->mapToGlobal(button->rect().center()));
}

void Viewer::hideEvent(QHideEvent* event)
{
    CLumvexFrame::hideEvent(event);
    if (event->spontaneous())
        return; // minimised: the window manager keeps the panes' windows as they are
    for (QDockWidget* pane : findChildren<QDockWidget*>())
        if (pane->isFloating() && pane->isVisible()) {
            panesHiddenWithFrame_.push_back(pane);
            pane->hide();
        }
}

void Viewer::ResumeAfterHandOver()
{
    if (pictures_)
        pictures_->SetBusy(false);
    show();
    for (const QPointer<QDockWidget>& pane : panesHiddenWithFrame_)
        if (pane)
            pane->show();
    panesHiddenWithFrame_.clear();
    raise();
    activateWindow();
    setFocus();
    photoEditors_.Reload();
}

bool Viewer::IsPhotoEditorInstalled()
{
    for (const char* path : kPhotoEditorKeys) {
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, KEY_READ, &key) != ERROR_SUCCESS)
            continue;
        char program[261] = {};
        DWORD type = 0;
        DWORD size = sizeof program - 1;
        const LONG status = RegQueryValueEx(key, "", &type, reinterpret_cast<BYTE*>(program), &size);
        RegCloseKey(key);
        if (status == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ) && program[0] != '\0')
            return true;
    }
    return false;
}

void Viewer::OnDropFiles(const std::vector<std::string>& paths)
{
    // A drop of the viewer's own drag would land on its own window.
    if (!pictures_ || paths.empty() || pictures_->IsDraggingOut())
        return;
    std::optional<WaitCursor> wait;
    if (paths.size() > 100)
        wait.emplace();
    raise();
    activateWindow();
    ViewerOpenRequest request;
    request.paths = paths;
    request.add = ViewerOption(options_, &CViewerOptions::dropTargetMode) == 1 ? 0 : 3;
    if (pictures_->OpenPaths(request) == 0)
        MessageBox(Handle(), FindResourceString(Instance(), IDS_VIEWER_NOTHING_DROPPED_READABLE), kProductName,
                   MB_OK | MB_ICONWARNING);
}

void Viewer::UpdateTitle()
{
    std::string title;
    const std::string path = pictures_ ? pictures_->GetCurrentPath() : std::string();
    if (!path.empty()) {
        const int fullPath = ViewerOption(options_, &CViewerOptions::showFullPath);
        title = fullPath ? path : std::string(files::FileName(path));
        title += " - ";
    }
    title += FindResourceString(ViewerResources(), IDS_VIEWER_PRODUCT_TITLE);
    setWindowTitle(QString::fromStdString(title));
}

void Viewer::OnCurrentChanged()
{
    UpdateTitle();
}

// The other plug-ins and the catalogue come after the first picture is complete. A catalogue
// that cannot be reached is reported once (by the connection itself) and the viewer goes on
// without it: windows that may hold unsaved work are never closed for it.
bool Viewer::ConnectCatalogue()
{
    CLumvexApp* app = TheApp();
    if (!app || catalogueConnected_ || catalogueWarned_)
        return catalogueConnected_;
    // A picture whose load ends after the window closed finds the context gone with it.
    if (!context_)
        return false;
    if (!app->AllPlugInsLoaded())
        app->LoadPlugIns(CLumvexApp::kAllButDecoders);
    if (app->ConnectDatabase(context_))
        catalogueConnected_ = true;
    else
        catalogueWarned_ = true;
    return catalogueConnected_;
}

bool Viewer::GetCatalogueThumbnail(const std::string& path, Dib* thumbnail)
{
    if (!context_ || !thumbnail || path.empty())
        return false;
    SharedDib* stored = nullptr;
    if (!LoadDatabaseThumbnail(context_, context_->GetEntry(path), &stored) || !stored)
        return false;
    const bool copied = thumbnail->Assign(stored->GetDib());
    stored->Release();
    return copied;
}

void Viewer::Show()
{
    show();
}

bool Viewer::Open(const std::vector<std::string>& paths, int current)
{
    if (paths.empty())
        return false;
    paths_ = paths;
    if (!pictures_ && current >= 0 && current < static_cast<int>(paths.size()))
        setWindowTitle(QString::fromStdString(paths[static_cast<std::size_t>(current)]));
    return true;
}

bool Viewer::StartFolderSync(const std::string& folder)
{
    files::FileFacts facts;
    if (files::GetFileFacts(folder, &facts) != ERROR_SUCCESS || !facts.isFolder)
        return false;
    syncWatcher_.SetOwner(Handle(), WM_VIEWER_FOLDER_ENTRIES);
    syncWatcher_.SetFolder(files::AbsolutePath(folder));
    PlugInManager* manager = TheApp() ? TheApp()->GetPlugInManager() : nullptr;
    return syncWatcher_.StartWatch([manager](const std::string& path) {
        return manager && IsDecodablePath(*manager, path.c_str()) != 0;
    });
}

LRESULT Viewer::WindowProc(Message& message)
{
    if (message.message == WM_CONTEXTMENU) {
        OnContextMenu(QPoint(static_cast<short>(message.lParam & 0xFFFF), static_cast<short>((message.lParam >> 16) & 0xFFFF)));
        return 0;
    }
    switch (message.message) {
    case WM_VIEWER_EXIT: Exit(); return 0;
    case WM_VIEWER_RAISE:
        raise();
        activateWindow();
        setFocus();
        return 0;
    case WM_VIEWER_POPUP_CLOSED: return 0; // the desktop's browser shows the pages: nothing to forget
    case WM_VIEWER_COLOUR_SETTINGS:
        return OnColourSettings(reinterpret_cast<QWidget*>(message.wParam),
                                reinterpret_cast<ColourSettingsRecord*>(message.lParam));
    default: break;
    }
    if (message.message == WM_DESTROY)
        SaveBarState();
    if (message.message == WM_VIEWER_LOAD_COMPLETE) {
        if (pictures_)
            pictures_->OnLoadComplete();
        else
            ConnectCatalogue();
        return 0;
    }
    if (message.message == WM_VIEWER_EDIT_PROGRESS) {
        if (editing_)
            editing_->ReportProgress(static_cast<int>(message.wParam), static_cast<int>(message.lParam));
        return 1;
    }
    if (message.message == WM_TIMER) {
        if (pictures_)
            pictures_->OnTimer(static_cast<UINT>(message.wParam));
        return 0;
    }
    if (message.message == WM_VIEWER_SIZE) {
        // The picture area asks for the layout and the fit to be computed again.
        OnSize();
        return 0;
    }
    if (message.message == WM_VIEWER_FOLDER_ENTRIES) {
        // The watcher's lists come owned by the message; a sender may still pass its own.
        const auto* entries = message.PayloadAs<SyncFolderWatcher::EntryList>();
        if (!entries)
            entries = reinterpret_cast<const std::vector<std::string>*>(message.lParam);
        if (pictures_)
            pictures_->OnFolderEntries(entries);
        return 0;
    }
    if (message.message != WM_VIEWER_OPEN)
        return CLumvexFrame::WindowProc(message);
    const ViewerOpenRequest* request = message.PayloadAs<ViewerOpenRequest>();
    if (!request || request->paths.empty())
        return 0;
    std::vector<std::string> paths = request->add ? paths_ : std::vector<std::string>();
    int current = static_cast<int>(paths.size()) + request->current;
    paths.insert(paths.end(), request->paths.begin(), request->paths.end());
    if (!Open(paths, current))
        return 0;
    openFlags_ = request->flags;
    if (pictures_) {
        // The frame is shown before the first picture is fitted into it.
        if (!isVisible())
            Show();
        pictures_->OpenPaths(*request);
    }
    return 1;
}

void Viewer::SetViewerTimer(UINT id, UINT elapseMs)
{
    SetTimer(Handle(), id, elapseMs);
}

void Viewer::KillViewerTimer(UINT id)
{
    KillTimer(Handle(), id);
}

bool Viewer::RunAutoPlayDialog()
{
    if (!options_)
        return false;
    CImageFlipperDlg dialog(options_->GetViewerOptions(), this);
    return dialog.DoModal() == IDOK;
}

void Viewer::FlipNow()
{
    if (pictures_)
        pictures_->FlipAutoPlay();
}

BOOL Viewer::OnIdle(LONG count)
{
    if (!pictures_)
        return FALSE;
    return pictures_->OnIdle(isVisible()) ? TRUE : FALSE;
}

void Viewer::OnClosed(CDataManagerContext* context)
{
    // The pane holds entries of the context and its worker reads the catalogue: both go first.
    if (propertyBar_)
        propertyBar_->DetachFromBrowser();
    // A browser's own viewer leaves the browser's context to the browser.
    if (sharesContext_)
        context = nullptr;
    if (CLumvexApp* app = TheApp())
        app->OnViewerClosed(this, context);
    else if (context) {
        context->Shutdown();
        delete context;
    }
}

bool Viewer::StartEntryDrag()
{
    return pictures_ && pictures_->DragCurrentPicture();
}

void Viewer::ExitViewer()
{
    close();
}
