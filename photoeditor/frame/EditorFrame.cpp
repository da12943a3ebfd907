#include "photoeditor/frame/EditorFrame.h"
#include "photoeditor/frame/PrintCapture.h"

#include "browser/panes/DockingShells.h"
#include "comparator/addfile/AddFileBar.h"
#include "comparator/addfile/AddFileView.h"
#include "controls/TipDialog.h"
#include "core/ProgramHelp.h"
#include "core/WindowUtils.h"
#include "editing/EditMgr.h"
#include "editing/panel/PanelScrollArea.h"
#include "editing/panel/ViewTabManager.h"
#include "editing/view/EditDIBView.h"
#include "editing/view/SelectionMask.h"
#include "imaging/Dib.h"
#include "photoeditor/EditorWindows.h"
#include "photoeditor/PhotoEditorApp.h"
#include "photoeditor/Utilities.h"
#include "photoeditor/frame/EditorResources.h"
#include "photoeditor/frame/FrameText.h"
#include "photoeditor/frame/NavigatorBar.h"
#include "photoeditor/frame/OptionsDlg.h"
#include "photoeditor/frame/PhotoWizard.h"
#include "photoeditor/frame/TaskPanel.h"
#include "photoeditor/frame/VisualStyle.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ToolBarCustomize.h"
#include "platform/ui/ValueStore.h"
#include "plugins/host/Image.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QWheelEvent>
#include <QToolBar>

#include <cstring>
#include <filesystem>
#include <sstream>

namespace {

OptionsDialogRunner& OptionsRunner()
{
    static OptionsDialogRunner runner;
    return runner;
}

std::string EditorFrameText(UINT id)
{
    return LoadTextWithTitle(EditorFrameResources(), id, 1024);
}

RECT SelectionRect(const CLayerView& view)
{
    const SelectionMask* selection = view.GetSelection();
    RECT bounds = selection ? selection->GetBounds() : RECT{};
    if (bounds.right < bounds.left || bounds.bottom < bounds.top)
        bounds = RECT{};
    return bounds;
}

QColor FromColorRef(COLORREF colour)
{
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

UINT MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    UINT flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON_FLAG;
    if (modifiers & Qt::ShiftModifier)
        flags |= MK_SHIFT_FLAG;
    if (modifiers & Qt::ControlModifier)
        flags |= MK_CONTROL_FLAG;
    return flags;
}

const std::string kDockingLayoutKey = std::string(kPhotoEditorSettingsPath) + "\\DockingLayout";
constexpr char kBarStateValue[] = "BarState";
// The help topic of the tool-bar customisation sheet.
constexpr int kCustomizeHelpTopic = 9000;

// The bar state: per bar its id and whether it is shown, as little-endian words.
std::vector<BYTE> EncodeBarState(const std::vector<std::pair<UINT, bool>>& bars)
{
    std::vector<BYTE> data;
    auto put = [&data](UINT value) {
        for (int i = 0; i < 4; ++i)
            data.push_back(static_cast<BYTE>(value >> (8 * i)));
    };
    put(static_cast<UINT>(bars.size()));
    for (const auto& [id, shown] : bars) {
        put(id);
        put(shown ? 1 : 0);
    }
    return data;
}

bool DecodeBarState(const std::vector<BYTE>& data, std::vector<std::pair<UINT, bool>>& bars)
{
    auto get = [&data](std::size_t at) {
        UINT value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<UINT>(data[at + i]) << (8 * i);
        return value;
    };
    if (data.size() < 4)
        return false;
    const std::uint64_t count = get(0);
    if (data.size() != 4 + count * 8)
        return false;
    for (std::uint64_t i = 0; i < count; ++i)
        bars.emplace_back(get(4 + i * 8), get(8 + i * 8) != 0);
    return true;
}

} // namespace

void PictureDeleter::operator()(Dib* picture) const
{
    DeleteDib(picture);
}

void SetOptionsDialogRunner(OptionsDialogRunner runner)
{
    OptionsRunner() = std::move(runner);
}

CQORPhotoEditorFrame::CQORPhotoEditorFrame(EditorWindowList& list) : CommandFrame(EditorFrameResources()), list_(list)
{
    tool_ = CreateDrawingTool(toolKind_, *this);
    setAttribute(Qt::WA_DeleteOnClose);
    // The work folder is the user's private one from the start, never a shared fallback.
    workFolder_ = CQORPhotoEditorApp::WorkFolder();
    style_ = new CQXVisualStyle();
    style_->setParent(this);
    setStyle(style_);
    LoadFrame(IDR_PE_FRAME);
    settingsLoaded_ = LoadSettings(options_, tools_, ProcessToolSettings());
    texturedBackground_ = options_.DrawTexturedBkgnd != 0;
    CreateStatusBar();
    CreateBars();
    SetUpEditingViews();
    colorManager_.Init(kPhotoEditorSettingsPath, workFolder_, std::string());
    MapCommands();
    MapEditCommands();
    MapFilterPageCommands();
    MapPlugInFilterCommands();
    MapToolCommands();
    MapClipboardCommands();
    CreateToolOptionsBar();
    ApplyDisplayGamma();
    ApplyWindowColour();
    LoadBarState();
    LoadDockingLayout();
    UpdateTitle();
    // Keys, the middle button and context menus are seen wherever they land in the window.
    qApp->installEventFilter(this);
    QTimer::singleShot(0, this, [this] { OnIdle(); });
    // The bars' buttons follow their commands' states as the frame's own bars do.
    auto* updates = new QTimer(this);
    connect(updates, &QTimer::timeout, this, [this] {
        UpdateBarButtons();
        OnIdle();
    });
    updates->start(250);
}

void CQORPhotoEditorFrame::UpdateBarButtons()
{
    if (!isVisible())
        return;
    for (CLumvexToolBar* bar : {mainToolBar_, drawToolBar_, pageToolBar_}) {
        if (!bar || !bar->isVisible())
            continue;
        for (QAction* action : bar->actions()) {
            bool known = false;
            const UINT id = action->data().toUInt(&known);
            if (action->isSeparator() || !known)
                continue;
            CmdUI ui(id);
            RouteUpdate(ui);
            action->setEnabled(ui.IsEnabled());
            if (ui.Check()) {
                action->setCheckable(true);
                action->setChecked(*ui.Check() != 0);
            }
        }
    }
}

CQORPhotoEditorFrame::~CQORPhotoEditorFrame()
{
    qApp->removeEventFilter(this);
    // The wizard tells the editing library that it ends while the library is still there.
    delete wizardPane_;
    wizard_ = nullptr;
    // A tool in the middle of a stroke gives the view its picture back while the view exists.
    tool_.reset();
    ReleaseEditingViews();
    if (viewTabs_) {
        viewTabs_->SetCurrentDib(nullptr);
        viewTabs_->SetEditDib(nullptr);
        viewTabs_->SetSavedDib(nullptr);
    }
}

void CQORPhotoEditorFrame::CreateStatusBar()
{
    static const UINT kPanes[] = {ID_SEPARATOR, IDS_PE_PAGE_PANE, IDS_PE_SELECTION_PANE, IDS_PE_PROGRESS_PANE,
                                  IDS_PE_SIZE_PANE};
    SetIndicators(kPanes, 5, 0);
    statusBar()->setObjectName("StatusBar");
    const QFontMetrics metrics(statusBar()->font());
    SetPaneWidth(1, metrics.horizontalAdvance(QString(19, ' ')) + 8);
    SetPaneWidth(2, metrics.horizontalAdvance(QString(20, ' ')) + 8);
    SetPaneWidth(3, 120);
    SetPaneText(1, "");
    SetPaneText(2, "");
    SetPaneText(4, "");
    statusBar()->show();
}

void CQORPhotoEditorFrame::ApplyToolBarLook(CLumvexToolBar* bar, int size, int text)
{
    const int icon = size ? 32 : 16;
    bar->setIconSize(QSize(icon, icon));
    // 0 no labels, 1 labels below, 2 labels to the right.
    bar->setToolButtonStyle(text == 1   ? Qt::ToolButtonTextUnderIcon
                            : text == 2 ? Qt::ToolButtonTextBesideIcon
                                        : Qt::ToolButtonIconOnly);
}

bool CQORPhotoEditorFrame::CreateBars()
{
    auto makeBar = [this](const char* name, UINT id, UINT caption, Qt::ToolBarAreas areas) {
        auto* bar = new CLumvexToolBar(QString::fromStdString(EditorFrameText(caption)), this);
        bar->setObjectName(name);
        bar->gradientFlag = 0; // the visual style shades the bar
        bar->setAllowedAreas(areas);
        if (!bar->LoadToolBar(*this, id)) {
            delete bar;
            return static_cast<CLumvexToolBar*>(nullptr);
        }
        // A button without an icon shows the command's short name, not the menu's item text.
        for (QAction* action : bar->actions()) {
            const QString tip = action->toolTip();
            if (!action->isSeparator() && !tip.isEmpty())
                action->setIconText(tip);
        }
        addToolBar(Qt::TopToolBarArea, bar);
        return bar;
    };
    mainToolBar_ = makeBar("MainToolBar", IDR_PE_MAIN_TOOLBAR, IDS_PE_MAIN_TOOLBAR, Qt::AllToolBarAreas);
    drawToolBar_ =
        makeBar("DrawToolBar", IDR_PE_DRAW_TOOLBAR, IDS_PE_DRAW_TOOLBAR, Qt::TopToolBarArea | Qt::BottomToolBarArea);
    pageToolBar_ = makeBar("PageToolBar", IDR_PE_PAGE_TOOLBAR, ID_PE_VIEW_PAGE_TOOLBAR, Qt::AllToolBarAreas);
    if (!mainToolBar_ || !drawToolBar_ || !pageToolBar_)
        return false;
    if (pageToolBar_)
        pageToolBar_->setWindowTitle(
            QString::fromStdString(EditorFrameText(ID_PE_VIEW_PAGE_TOOLBAR)).section('\n', 1, 1));
    insertToolBarBreak(drawToolBar_); // the drawing tools get a row of their own
    CreateHistoryMenus();
    mainToolBar_->addSeparator();
    QAction* customize = Action(ID_PE_CUSTOMIZE_TOOLBARS);
    customize->setText(QString::fromStdString(EditorFrameText(IDS_PE_CUSTOMIZE)));
    customize->setIconText(customize->text());
    mainToolBar_->addAction(customize);
    ApplyToolBarLook(mainToolBar_, options_.MainToolBarSize, options_.MainToolBarText);
    ApplyToolBarLook(drawToolBar_, options_.DrawToolBarSize, options_.DrawToolBarText);
    ApplyToolBarLook(pageToolBar_, 0, 0);

    viewTabs_ = new CViewTabManager(this);
    viewTabs_->Create(this);
    setCentralWidget(viewTabs_);

    // The task panel keeps its place until its contents arrive.
    surveyBar_ = new CSurveyBar(this);
    navigator_ = AddPane("Navigator", EditorFrameText(IDS_PE_NAVIGATOR).c_str(), surveyBar_, Qt::LeftDockWidgetArea);
    navigator_->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    navigator_->hide();
    connect(navigator_, &QDockWidget::visibilityChanged, this, [this](bool shown) {
        if (shown)
            UpdateNavigator();
    });
    taskPanelWidget_ = new CTaskPanel;
    taskPanelWidget_->Create(this, [this](UINT id) { return FindAction(id); });
    // The panel grows to the editing page it shows; the pane gives it that room, or scrolls it.
    auto* taskScroller = new CPanelScrollArea;
    taskScroller->setWidget(taskPanelWidget_);
    taskPanel_ =
        AddPane("TaskPanel", EditorFrameText(IDS_PE_COMMON_TASKS).c_str(), taskScroller, Qt::LeftDockWidgetArea);
    taskPanel_->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    taskPanelWidget_->ShowStartupFace(true);
    taskPanel_->hide();

    imageBrowser_ = new CAddFileBar(list_.PlugIns(), this, AddFileVariant::PhotoEditor);
    imageBrowser_->setObjectName("ImageBrowser");
    imageBrowser_->setWindowTitle(QString::fromStdString(EditorFrameText(IDS_PE_IMAGE_BROWSER)));
    imageBrowser_->SetOwner(this);
    imageBrowser_->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
    addDockWidget(Qt::BottomDockWidgetArea, imageBrowser_);

    // A style reaches only the widgets it is set on: the bars, the panes' captions and the tabs.
    QWidget* const styled[] = {mainToolBar_, drawToolBar_,  pageToolBar_,       navigator_,
                               taskPanel_,   imageBrowser_, viewTabs_->TabBar()};
    for (QWidget* widget : styled)
        if (widget)
            widget->setStyle(style_);
    return true;
}

void CQORPhotoEditorFrame::MapCommands()
{
    CommandMap& map = Commands();
    MapCommandStates();
    MapBrowserAndHelpCommands();
    MapToolBarMenuCommands();
    MapOnlineCommands();
    MapColorAndAcquireCommands();
    MapPrintAndCaptureCommands();
    map.On(ID_PE_OPTIONS, [this] { ApplyOptions(0); });
    map.On(ID_PE_PLUGIN_OPTIONS, [this] { ApplyOptions(1); });
    map.On(ID_PE_TIP_OF_THE_DAY, [this] { ShowTipOfTheDay(); });
    map.On(ID_PE_NEW_WINDOW, [this] {
        SaveSettings(options_, tools_, ProcessToolSettings());
        SaveDockingLayout();
        list_.OpenNewWindow();
    });
    map.On(ID_PE_TILE_WINDOWS, [this] {
        if (QScreen* screen = this->screen())
            list_.TileWindows(screen->availableGeometry(), this);
    });
    map.On(ID_PE_CUSTOMIZE_TOOLBARS, [this] { CustomizeToolBar(); });
    map.On(ID_PE_EXIT, [this] { list_.CloseAllWindows(this); });
    map.OnRange(ID_PE_WINDOW_FIRST, ID_PE_WINDOW_LAST, [this](UINT id) {
        const auto& windows = list_.Windows();
        const std::size_t index = id - ID_PE_WINDOW_FIRST;
        if (index < windows.size()) {
            windows[index]->raise();
            windows[index]->activateWindow();
        }
    });
    map.OnUpdateRange(ID_PE_WINDOW_FIRST, ID_PE_WINDOW_LAST, [this](CmdUI& ui) {
        const auto& windows = list_.Windows();
        const std::size_t index = ui.Id() - ID_PE_WINDOW_FIRST;
        ui.SetCheck(index < windows.size() && windows[index] == this ? 1 : 0);
    });
    auto toggle = [&map](UINT id, QWidget* bar) {
        if (!bar)
            return;
        map.On(id, [bar] { bar->setVisible(!bar->isVisible()); });
        map.OnUpdate(id, [bar](CmdUI& ui) { ui.SetCheck(bar->isVisible() ? 1 : 0); });
    };
    toggle(ID_PE_VIEW_MAIN_TOOLBAR, mainToolBar_);
    toggle(ID_PE_VIEW_DRAW_TOOLBAR, drawToolBar_);
    toggle(ID_PE_VIEW_PAGE_TOOLBAR, pageToolBar_);
    toggle(ID_PE_VIEW_IMAGE_BROWSER, imageBrowser_);
    toggle(ID_PE_VIEW_NAVIGATOR, navigator_);
    map.OnUpdate(IDS_PE_PAGE_PANE, [this](CmdUI& ui) { UpdatePagePane(ui); });
    map.OnUpdate(IDS_PE_SELECTION_PANE, [this](CmdUI& ui) { UpdateSelectionPane(ui); });
    MapFileCommands();
    MapTaskPanelCommands();
}

CLayerView* CQORPhotoEditorFrame::GetImageView() const
{
    return viewTabs_ ? viewTabs_->GetCurrentView() : nullptr;
}

CLayerView* CQORPhotoEditorFrame::GetEditView() const
{
    return viewTabs_ ? viewTabs_->GetEditView() : nullptr;
}

void CQORPhotoEditorFrame::ApplyDisplayGamma()
{
    // Without gamma correction the display gamma is 1.0.
    const double gamma = !options_.GammaCorrect   ? 1.0
                         : options_.UseLumvexGamma ? GetLumvexGamma()
                                                   : options_.GammaValue;
    for (CLayerView* view : {GetImageView(), GetEditView()}) {
        if (!view)
            continue;
        ViewState state;
        view->GetViewState(&state);
        state.gamma = gamma;
        view->SetViewState(&state);
    }
    if (CAddFileView* browserList = imageBrowser_ ? imageBrowser_->List() : nullptr) {
        browserList->SetDisplayGamma(gamma);
        browserList->update();
    }
}

void CQORPhotoEditorFrame::ApplyWindowColour()
{
    for (CLayerView* view : {GetImageView(), GetEditView()}) {
        if (!view)
            continue;
        view->SetBackgroundColor(static_cast<COLORREF>(options_.WindowColor));
        view->viewport()->update();
    }
}

void CQORPhotoEditorFrame::RepaintEverything()
{
    update();
    for (QWidget* child : findChildren<QWidget*>())
        child->update();
}

void CQORPhotoEditorFrame::ApplyOptions(int page)
{
    const ProgramOptions before = options_;
    const OptionsDialogRunner& runner = OptionsRunner();
    int foldersChanged = 0;
    IPhotoshopFilterCatalogue& catalogue = PhotoshopFilterCatalogue();
    const bool firstWindow = !list_.Windows().empty() && list_.Windows().front() == this;
    const bool ok = runner ? runner(options_, page)
                           : ShowOptionsDialog(this, catalogue.FolderList(), options_, page, &foldersChanged,
                                               firstWindow, &list_.PlugIns()) == IDOK;
    if (!ok) {
        options_ = before;
        return;
    }
    // Steps kept while undo was on must not come back when it is switched on again.
    if (before.UndoActive && !options_.UndoActive)
        history_.Clear();
    if (foldersChanged) {
        catalogue.SetAutoScanOption(options_.AutoScanPSFolder);
        SetPaneText(0, EditorFrameText(IDS_PE_SCANNING_FILTERS).c_str());
        EnablePaneProgress(kProgressPane, true, 10000);
        catalogue.Rescan(
            [this](int done, int total) { SetPaneProgress(kProgressPane, ProgressPosition(done, total)); });
        SetPaneText(0, "");
        EnablePaneProgress(kProgressPane, false);
    }
    if (options_.DrawTexturedBkgnd != before.DrawTexturedBkgnd) {
        texturedBackground_ = options_.DrawTexturedBkgnd != 0;
        RepaintEverything();
    }
    if (options_.WindowColor != before.WindowColor)
        ApplyWindowColour();
    if (options_.GammaValue != before.GammaValue || options_.GammaCorrect != before.GammaCorrect ||
        options_.UseLumvexGamma != before.UseLumvexGamma)
        ApplyDisplayGamma();
    if (options_.MainToolBarSize != before.MainToolBarSize || options_.MainToolBarText != before.MainToolBarText)
        ApplyToolBarLook(mainToolBar_, options_.MainToolBarSize, options_.MainToolBarText);
    if (options_.DrawToolBarSize != before.DrawToolBarSize || options_.DrawToolBarText != before.DrawToolBarText)
        ApplyToolBarLook(drawToolBar_, options_.DrawToolBarSize, options_.DrawToolBarText);
    SaveSettings(options_, tools_, ProcessToolSettings());
}

void CQORPhotoEditorFrame::OpenFile(const std::string& path, int temporary)
{
    OpenPathHere(path, temporary);
}

void CQORPhotoEditorFrame::OpenFileList(const std::string& text, int flag)
{
    const std::vector<std::string> entries = SplitPathList(text, flag);
    if (entries.empty())
        return;
    std::vector<std::string> existing;
    for (const std::string& entry : entries)
        if (std::filesystem::exists(entry))
            existing.push_back(entry);
    if (imageBrowser_ && imageBrowser_->List() && !existing.empty())
        imageBrowser_->List()->AddFiles(existing, true);
    ReplacePicture(entries.front(), 0);
}

void CQORPhotoEditorFrame::AttachPicture(PictureHolder picture)
{
    DropPicture();
    SwapInPicture(std::move(picture));
    if (picture_) {
        ResetPages(1);
        if (path_.empty() && untitledNumber_ == 0)
            untitledNumber_ = list_.NextUntitledNumber();
        if (path_.empty())
            mustSaveAs_ = 1;
    }
    ShowPicture();
}

void CQORPhotoEditorFrame::SetModified(bool modified)
{
    if (!pages_.empty())
        pages_[static_cast<std::size_t>(currentPage_)]->modified = modified ? 1 : 0;
    UpdateTitle();
}

void CQORPhotoEditorFrame::UpdateTitle()
{
    TitleState state;
    state.hasPicture = HoldsPicture();
    state.path = path_;
    state.untitledNumber = untitledNumber_;
    state.modified = IsAnyPageChanged();
    const ZoomLevel& zoom = ZoomTableEntry(zoomIndex_);
    state.zoomNumerator = zoom.numerator;
    state.zoomDenominator = zoom.denominator;
    setWindowTitle(QString::fromStdString(EditorTitle(state)));
}

void CQORPhotoEditorFrame::ShowPointerInfo(int x, int y)
{
    if (!picture_)
        return;
    RECT selection{};
    if (CLayerView* view = GetImageView())
        selection = SelectionRect(*view);
    const bool eyedropper = toolKind_ == 12;
    const bool inside = x >= 0 && x < picture_->GetWidth() && y >= 0 && y < picture_->GetHeight();
    const COLORREF colour = eyedropper && inside ? GetPixelColor(*picture_, x, y) : 0;
    const std::string text =
        PointerInfoText(x, y, picture_->GetWidth(), picture_->GetHeight(), selection.right - selection.left,
                        selection.bottom - selection.top, eyedropper, colour);
    SetPaneText(0, text.c_str());
    if (QLabel* swatch = PaneLabel(1)) {
        if (eyedropper && inside) {
            // A black pixel gets a white border, any other colour a black one.
            const QString border = colour == 0 ? "white" : "black";
            swatch->setStyleSheet(
                QString("background:%1; border:1px solid %2;").arg(FromColorRef(colour).name(), border));
        } else {
            swatch->setStyleSheet(QString());
        }
    }
}

void CQORPhotoEditorFrame::ChooseToolCursor(const QPoint& viewPoint, UINT flags)
{
    CLayerView* view = GetImageView();
    if (!view)
        return;
    ViewState viewState;
    view->GetViewState(&viewState);
    const POINT picturePoint = view->ViewToImage(viewPoint.x(), viewPoint.y());
    const SelectionMask* selection = view->GetSelection();
    PointerState state;
    state.mode = viewState.mouseMode;
    state.subMode = viewSubMode_;
    state.selectionShown = selection && viewState.showSelection;
    state.overSelection = selection && selection->Contains(picturePoint.x, picturePoint.y);
    state.brushOutline = viewState.brushOutline != 0;
    state.buttonHeld = (flags & MK_LBUTTON_FLAG) != 0;
    state.canScroll = view->IsScrollable();
    state.dragging = state.buttonHeld;
    const int index = ChooseToolCursorIndex(state);
    if (index >= 0 && view->viewport()->rect().contains(viewPoint))
        view->viewport()->setCursor(cursors_.At(index));
    ShowPointerInfo(picturePoint.x, picturePoint.y);
}

void CQORPhotoEditorFrame::ShowPictureSize()
{
    if (!picture_) {
        SetPaneText(4, "");
        return;
    }
    const std::string text = PictureSizeText(picture_->GetWidth(), picture_->GetHeight(), picture_->header->biBitCount);
    SetPaneText(4, text.c_str());
}

void CQORPhotoEditorFrame::UpdatePagePane(CmdUI& ui) const
{
    if (!picture_ || PageCount() < 2) {
        ui.SetText("");
        ui.Enable(false);
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, EditorFrameText(IDS_PE_PAGE_NUMBER).c_str(), currentPage_ + 1);
    ui.SetText((std::string(text) + "/" + std::to_string(PageCount())).c_str());
    ui.Enable(true);
}

void CQORPhotoEditorFrame::UpdateSelectionPane(CmdUI& ui) const
{
    RECT selection{};
    if (CLayerView* view = GetImageView())
        selection = SelectionRect(*view);
    const bool any = picture_ && selection.right > selection.left && selection.bottom > selection.top;
    ui.SetText(any ? EditorFrameText(IDS_PE_SELECTION_ANCHORED).c_str() : "");
    ui.Enable(any);
}

CQORPhotoEditorFrame::Progress CQORPhotoEditorFrame::MakeProgress(bool cancellable)
{
    const HWND window = Handle();
    std::shared_ptr<std::atomic<bool>> cancel = cancel_;
    std::shared_ptr<std::atomic<int>> shown = shownProgress_;
    return [window, cancel, shown, cancellable](long long done, long long total) {
        if (ProgressReportMoves(shown->load(), done, total)) {
            const int position = ProgressPosition(done, total);
            shown->store(position);
            PostMessage(window, WM_PE_PROGRESS, static_cast<WPARAM>(position), 0);
        }
        return !(cancellable && cancel->load());
    };
}

void CQORPhotoEditorFrame::RunProgressJob(ProgressJob job, std::function<void()> done, bool cancellable)
{
    cancel_->store(false);
    shownProgress_->store(0);
    EnablePaneProgress(kProgressPane, true, 10000);
    if (cancellable)
        cancellableRunning_ = true;
    Progress progress = MakeProgress(cancellable);
    worker_.Post([job = std::move(job), progress] { job(progress); },
                 [this, done = std::move(done), cancellable] {
                     if (cancellable)
                         cancellableRunning_ = false;
                     EnablePaneProgress(kProgressPane, false);
                     if (done)
                         done();
                 });
}

bool CQORPhotoEditorFrame::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this)
        return CommandFrame::eventFilter(watched, event);
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        TranslateEditingKey(*static_cast<QKeyEvent*>(event)))
        return true;
    if (HoldsCanvasInputBack(watched, *event))
        return true;
    switch (event->type()) {
    case QEvent::KeyPress:
        if (cancellableRunning_ && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            cancel_->store(true);
            return true;
        }
        // Escape and Delete belong to the window where no control of a pane takes them.
        if ((widget == this || (viewTabs_ && viewTabs_->isAncestorOf(widget))) &&
            SelectionKey(static_cast<QKeyEvent*>(event)->key()))
            return true;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (CLayerView* view = GetImageView(); view && watched == view->viewport())
            RouteToolMouse(*event);
        if (event->type() == QEvent::MouseButtonDblClick)
            break;
        // The middle button switches the wheel between zooming and scrolling; the press goes on.
        // A press that no widget takes passes here once per parent: it counts once, until its
        // release.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton && !middleHeld_) {
            middleHeld_ = true;
            wheelScrolls_ = !wheelScrolls_;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton)
            middleHeld_ = false;
        if (CLayerView* view = GetImageView(); view && watched == view->viewport())
            RouteToolMouse(*event);
        break;
    case QEvent::Wheel:
        // Without the wheel switched to scrolling, the wheel over the picture zooms.
        if (CLayerView* view = GetImageView(); view && watched == view->viewport() && !wheelScrolls_ && picture_) {
            OnWheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
            return true;
        }
        break;
    case QEvent::MouseMove:
        if (CLayerView* view = GetImageView(); view && watched == view->viewport()) {
            const auto* move = static_cast<QMouseEvent*>(event);
            ChooseToolCursor(move->position().toPoint(), MouseFlags(move->buttons(), move->modifiers()));
            RouteToolMouse(*event);
        }
        break;
    case QEvent::KeyRelease: {
        // Letting go of Shift or Ctrl gives the cursor of the plain tool back.
        const int key = static_cast<QKeyEvent*>(event)->key();
        CLayerView* view = GetImageView();
        if ((key == Qt::Key_Shift || key == Qt::Key_Control) && view && view->isVisible())
            ChooseToolCursor(view->viewport()->mapFromGlobal(QCursor::pos()), 0);
        break;
    }
    case QEvent::ContextMenu:
        if (auto* bar = qobject_cast<QToolBar*>(widget)) {
            rightClickedBar_ = bar;
            ShowContextMenu(IDR_PE_TOOLBAR_MENU, static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        if (viewTabs_ && viewTabs_->isAncestorOf(widget) && WantsContextMenu()) {
            ShowContextMenu(IDR_PE_CONTEXT_MENU, static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        break;
    default:
        break;
    }
    return CommandFrame::eventFilter(watched, event);
}

// An effect lands on the picture it was made from: a stroke, a fill or a drag of the selection
// made while it runs would be overwritten when it lands, so the canvas takes none until then.
// The moves and the release of a press refused so stay away from the tools too, even once the
// effect has landed.
bool CQORPhotoEditorFrame::HoldsCanvasInputBack(const QObject* watched, const QEvent& event)
{
    CLayerView* view = GetImageView();
    if (!view || watched != view->viewport())
        return false;
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (!pressHeldBack_ && !worker_.IsBusy())
            return false;
        pressHeldBack_ = true;
        return true;
    case QEvent::MouseMove:
        // A release that never came here (the window was disabled meanwhile) ends it too.
        if (static_cast<const QMouseEvent&>(event).buttons() == Qt::NoButton)
            pressHeldBack_ = false;
        return pressHeldBack_;
    case QEvent::MouseButtonRelease:
        if (!pressHeldBack_)
            return false;
        pressHeldBack_ = static_cast<const QMouseEvent&>(event).buttons() != Qt::NoButton;
        return true;
    default:
        return false;
    }
}

bool CQORPhotoEditorFrame::WantsContextMenu() const
{
    // The painting and picking tools use the right button themselves.
    switch (toolKind_) {
    case 4:
    case 5:
    case 6:
    case 10:
    case 11:
    case 12:
    case 15:
        return false;
    default:
        return toolKind_ < 17 || toolKind_ > 23;
    }
}

void CQORPhotoEditorFrame::ShowContextMenu(UINT menuId, const QPoint& at)
{
    delete contextMenu_;
    contextMenu_ = BuildSubMenu(*this, menuId, 0, this);
    if (!contextMenu_)
        return;
    contextMenu_->setObjectName(menuId == IDR_PE_CONTEXT_MENU ? "PictureMenu" : "ToolBarMenu");
    UpdateMenu(contextMenu_);
    contextMenu_->popup(at);
}

void CQORPhotoEditorFrame::CustomizeToolBar()
{
    QToolBar* bar = rightClickedBar_ ? rightClickedBar_.data() : mainToolBar_;
    // Every command of the three bars may stand on any of them.
    QList<QAction*> available;
    for (CLumvexToolBar* source : {mainToolBar_, drawToolBar_, pageToolBar_})
        for (QAction* action : source->actions())
            if (!action->isSeparator() && action->data().toUInt() != ID_PE_CUSTOMIZE_TOOLBARS &&
                !available.contains(action))
                available.push_back(action);
    ToolBarCustomizeRules rules;
    rules.canRemove = [](QAction* action) { return action->data().toUInt() != ID_PE_CUSTOMIZE_TOOLBARS; };
    QDialog* dialog = MakeToolBarCustomizeDialog(
        this, bar, available, [] { OpenProgramHelp(kCustomizeHelpTopic); }, rules);
    dialog->setObjectName("CustomizeToolBar");
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

bool CQORPhotoEditorFrame::BuildWindowMenu(QMenu* menu)
{
    const QList<QAction*> items = menu->actions();
    int at = -1;
    for (int i = 0; i < items.size(); ++i) {
        bool known = false;
        const UINT id = items[i]->data().toUInt(&known);
        if (known && id >= ID_PE_WINDOW_FIRST && id <= ID_PE_WINDOW_LAST) {
            if (at < 0)
                at = i;
            menu->removeAction(items[i]);
        }
    }
    if (at < 0)
        return false;
    const QList<QAction*> rest = menu->actions();
    QAction* before = at < rest.size() ? rest[at] : nullptr;
    const auto& windows = list_.Windows();
    const int count = std::min<int>(static_cast<int>(windows.size()), ID_PE_WINDOW_LAST - ID_PE_WINDOW_FIRST + 1);
    for (int i = 0; i < count; ++i) {
        const CQORPhotoEditorFrame* window = windows[static_cast<std::size_t>(i)];
        QAction* item = Action(ID_PE_WINDOW_FIRST + static_cast<UINT>(i));
        item->setText(QString::fromStdString(
            WindowMenuItemText(i, window->picture_ != nullptr, window->path_, window->untitledNumber_)));
        item->setCheckable(true);
        menu->insertAction(before, item);
    }
    return true;
}

void CQORPhotoEditorFrame::PreparePopupMenu(QMenu* menu)
{
    auto holds = [menu, this](UINT id) {
        QAction* action = FindAction(id);
        return action && menu->actions().contains(action);
    };
    for (UINT placeholder : {ID_PE_PLUGIN_FILTER_FIRST, ID_PE_FILTER_ABOUT}) {
        if (!holds(placeholder))
            continue;
        IPhotoshopFilterCatalogue& catalogue = PhotoshopFilterCatalogue();
        if (!catalogue.HasScanned()) {
            catalogue.SetAutoScanOption(options_.AutoScanPSFolder);
            SetPaneText(0, EditorFrameText(IDS_PE_SCANNING_FILTERS).c_str());
            EnablePaneProgress(kProgressPane, true, 10000);
            catalogue.Rescan(
                [this](int done, int total) { SetPaneProgress(kProgressPane, ProgressPosition(done, total)); });
            SetPaneText(0, "");
            EnablePaneProgress(kProgressPane, false);
        }
        filterEntries_ = BuildFilterMenu(
            *menu, placeholder, catalogue.Modules(), [this](UINT id) { return Action(id); },
            EditorFrameText(IDS_PE_NO_FILTERS), EditorFrameText(IDS_PE_FILTER_CANNOT_RUN));
        return;
    }
    if (!BuildRecentFileMenu(menu))
        BuildWindowMenu(menu);
}

LRESULT CQORPhotoEditorFrame::WindowProc(Message& message)
{
    if (twain_.ProcessMessage(message))
        return 0;
    switch (message.message) {
    case WM_PE_WIZARD_ENDED:
        EndPhotoWizard();
        return 0;
    case WM_PE_PICTURE_ACQUIRED:
        OnPictureAcquired();
        return 0;
    case WM_PE_PROGRESS:
        if (GetPaneProgress(kProgressPane) >= 0)
            SetPaneProgress(kProgressPane, static_cast<int>(message.wParam));
        return 0;
    case WM_PE_TIP_AT_STARTUP:
        ShowTipAtStartup();
        return 0;
    case WM_PE_PRINT_SELECTED:
        PrintSelectedImages();
        return 0;
    case WM_LAYER_MOVE_STARTED:
        if (const POINT* at = message.PayloadAs<POINT>())
            OnSelectionMoveStarted(*at, QGuiApplication::keyboardModifiers() & Qt::AltModifier);
        return 0;
    case WM_LAYER_MOVE_ENDED:
        OnSelectionMoveEnded();
        return 0;
    case WM_LAYER_SELECTION_MOVING:
        RenderFloatingSelection();
        return 0;
    case WM_LAYER_MOUSE_LEFT:
        // The eyedropper's swatch goes with the pointer.
        if (toolKind_ == 12 && PaneLabel(1))
            PaneLabel(1)->setStyleSheet(QString());
        update();
        return 0;
    case WM_PE_SET_FORMAT_AND_PATH:
        // The picture was saved in another format under another name.
        if (const std::string* path = message.PayloadAs<std::string>()) {
            formatCode_ = static_cast<DWORD>(message.wParam);
            path_ = *path;
            UpdateTitle();
        }
        return 0;
    case WM_PE_OPEN_FILE:
        if (const std::string* path = message.PayloadAs<std::string>())
            OpenPathHere(*path, static_cast<int>(message.wParam));
        return 0;
    case WM_PE_OPEN_FILE_LIST:
        if (const std::string* text = message.PayloadAs<std::string>())
            OpenFileList(*text, static_cast<int>(message.wParam));
        return 0;
    case WM_PE_REPLACE_PICTURE:
        if (const std::string* path = message.PayloadAs<std::string>())
            ReplacePicture(*path, static_cast<int>(message.wParam));
        return 0;
    case WM_PE_ZOOM_REQUEST:
        OnZoomRequest(static_cast<int>(message.wParam), static_cast<int>(message.lParam));
        return 0;
    case WM_PE_OPEN_PATH:
        if (const std::string* path = message.PayloadAs<std::string>())
            list_.OpenPath(*path, static_cast<int>(message.wParam));
        return 0;
    case WM_PE_PICK_RECENT_IMAGES:
        OpenRecentImages();
        return 0;
    case WM_PE_ONLINE_RECONNECT:
        ReconnectOnline();
        return 0;
    default:
        return CommandFrame::WindowProc(message);
    }
}

void CQORPhotoEditorFrame::UpdateNavigator()
{
    if (surveyBar_ && navigator_ && navigator_->isVisible())
        surveyBar_->SetView(picture_ ? GetImageView() : nullptr);
}

void CQORPhotoEditorFrame::OnIdle()
{
    // A floating piece's outline is red and white, a selection's black and white.
    if (SelectionMask* selection = Selection())
        selection->SetOutlineColours(floating_ ? RGB(255, 0, 0) : RGB(0, 0, 0), RGB(255, 255, 255));
    if (!layoutSaved_) {
        layoutSaved_ = true;
        SaveDockingLayout();
    }
}

void CQORPhotoEditorFrame::SaveDockingLayout()
{
    SaveLayout(UserValueStore(), kDockingLayoutKey);
}

bool CQORPhotoEditorFrame::LoadDockingLayout()
{
    // The placement is the window state's business (RestoreWindowState); the layout only places
    // the bars and panes.
    const QByteArray geometry = saveGeometry();
    const bool restored = RestoreLayout(UserValueStore(), kDockingLayoutKey);
    restoreGeometry(geometry);
    if (restored)
        return true;
    // Nothing stored: the bars and the image browser are shown where they were made.
    for (QWidget* bar : {static_cast<QWidget*>(mainToolBar_), static_cast<QWidget*>(drawToolBar_),
                         static_cast<QWidget*>(imageBrowser_)})
        if (bar)
            bar->show();
    return false;
}

void CQORPhotoEditorFrame::SaveBarState() const
{
    std::vector<std::pair<UINT, bool>> bars = {
        {IDR_PE_MAIN_TOOLBAR, mainToolBar_ && !mainToolBar_->isHidden()},
        {IDR_PE_DRAW_TOOLBAR, drawToolBar_ && !drawToolBar_->isHidden()},
        {IDR_PE_PAGE_TOOLBAR, pageToolBar_ && !pageToolBar_->isHidden()},
        {kPeImageBrowserId, imageBrowser_ && !imageBrowser_->isHidden()},
        {kPeNavigatorId, navigator_ && !navigator_->isHidden()},
    };
    UserValueStore().Save(kPhotoEditorSettingsPath, kBarStateValue, EncodeBarState(bars));
}

namespace {

QWidget* BarOfId(UINT id, QWidget* main, QWidget* draw, QWidget* page, QWidget* browser, QWidget* navigator)
{
    switch (id) {
    case IDR_PE_MAIN_TOOLBAR:
        return main;
    case IDR_PE_DRAW_TOOLBAR:
        return draw;
    case IDR_PE_PAGE_TOOLBAR:
        return page;
    case kPeImageBrowserId:
        return browser;
    case kPeNavigatorId:
        return navigator;
    default:
        return nullptr;
    }
}

} // namespace

bool CQORPhotoEditorFrame::IsStoredBarStateValid() const
{
    std::vector<BYTE> data;
    std::vector<std::pair<UINT, bool>> bars;
    if (!UserValueStore().Load(kPhotoEditorSettingsPath, kBarStateValue, data) || !DecodeBarState(data, bars))
        return false;
    for (const auto& [id, shown] : bars)
        if (!BarOfId(id, mainToolBar_, drawToolBar_, pageToolBar_, imageBrowser_, navigator_))
            return false;
    return true;
}

bool CQORPhotoEditorFrame::LoadBarState()
{
    // Only a state written under the settings' version is taken.
    if (!settingsLoaded_ || !IsStoredBarStateValid())
        return false;
    std::vector<BYTE> data;
    std::vector<std::pair<UINT, bool>> bars;
    UserValueStore().Load(kPhotoEditorSettingsPath, kBarStateValue, data);
    DecodeBarState(data, bars);
    for (const auto& [id, shown] : bars)
        BarOfId(id, mainToolBar_, drawToolBar_, pageToolBar_, imageBrowser_, navigator_)->setVisible(shown);
    return true;
}

void CQORPhotoEditorFrame::RestoreWindowState()
{
    switch (options_.SaveWindowState) {
    case 0:
        RestoreWindowPlacement(kPhotoEditorSettingsPath, "WindowState", WindowHandle(this), SW_SHOWDEFAULT);
        break;
    case 1:
        show(); // the frame's borders are known once it is shown
        if (options_.WindowSizeCX != -1) {
            const QSize borders = frameGeometry().size() - geometry().size();
            resize(options_.WindowSizeCX - borders.width(), options_.WindowSizeCY - borders.height());
        }
        break;
    case 2:
        showNormal();
        break;
    default:
        break;
    }
}

void CQORPhotoEditorFrame::ShowTipAtStartup()
{
    auto* app = Application::Instance();
    if (!app || app->GetProfileInt(kTipSection, "StartUp", 0))
        return;
    ShowTipOfTheDay();
}

void CQORPhotoEditorFrame::ShowTipOfTheDay()
{
    CTipDlg tip(this, "QP31tips.tip");
    tip.DoModal();
}

bool CQORPhotoEditorFrame::QueryClose()
{
    if (!IsAnyPageChanged())
        return true;
    raise();
    activateWindow();
    // Cancel, and a save that fails, keep the window and its picture.
    const int answer = AskToKeepChanges(IDS_PE_SAVE_BEFORE_EXIT);
    return answer != IDCANCEL && answer >= 0;
}

void CQORPhotoEditorFrame::closeEvent(QCloseEvent* event)
{
    // A window waiting for its worker still has the wait on its stack: it closes afterwards.
    if (waitingForWorker_ || !QueryClose()) {
        list_.SetCloseRefused();
        event->ignore();
        return;
    }
    options_.WindowSizeCX = frameGeometry().width();
    options_.WindowSizeCY = frameGeometry().height();
    SaveSettings(options_, tools_, ProcessToolSettings());
    SaveBarState();
    SaveWindowPlacement(kPhotoEditorSettingsPath, "WindowState", WindowHandle(this));
    SaveDockingLayout();
    event->accept();
    list_.Closing(this);
}
