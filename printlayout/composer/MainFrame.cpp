#include "printlayout/composer/MainFrame.h"

#include "platform/ui/Dialogs.h"
#include "printlayout/composer/AboutDialog.h"
#include "printlayout/composer/ComposerResources.h"
#include "printlayout/composer/ComposerSettings.h"
#include "printlayout/composer/ExportDialog.h"
#include "printlayout/composer/TemplateFolders.h"
#include "printlayout/composer/HostQuery.h"
#include "printlayout/composer/ImageCommands.h"
#include "printlayout/composer/SettingsDialogs.h"
#include "printlayout/composer/TemplateComposerApp.h"
#include "printlayout/composer/TemplateFile.h"
#include "printlayout/composer/TemplateWindow.h"
#include "printlayout/composer/ToolPalette.h"
#include "printlayout/engine/Managers.h"
#include "printlayout/engine/MarginInfo.h"
#include "printlayout/engine/Units.h"
#include "printlayout/engine/Page.h"
#include "printlayout/engine/PageFactory.h"
#include "printlayout/engine/XMLTree.h"
#include "printlayout/engine/controls/DirTreeCtrl.h"
#include "printlayout/engine/controls/TemplateViewCtrl.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QScreen>
#include <QToolBar>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

constexpr const char* kControlBar = "ControlBar";

// The bar around the folder tree: it passes what the tree asks of the template list on to
// the frame's list.
class FolderBar : public CSizingControlBar, public MessageHandler {
public:
    FolderBar(CMainFrame& owner, std::vector<CSizingControlBar*>* bars, QSize defaultSize, unsigned id)
        : CSizingControlBar(QString::fromStdString(ComposerString(IDS_TC_FOLDER_BAR)), &owner, bars, defaultSize, id),
          owner_(owner)
    {
    }

    LRESULT WindowProc(Message& message) override
    {
        TemplateViewCtrl* list = owner_.TemplateList();
        switch (message.message) {
        case DTN_FOCUS_TEMPLATE_LIST:
            if (list)
                list->setFocus(Qt::OtherFocusReason);
            return 0;
        case DTN_CLEAR_TEMPLATE_SELECTION:
        case DTN_CLEAR_TEMPLATE_SELECTION_TOO:
            if (list)
                list->ClearSelectedTemplateNamesList();
            return 0;
        default:
            return 0;
        }
    }

private:
    CMainFrame& owner_;
};
constexpr UINT kTemplateListBarId = 59425;
constexpr UINT kFolderBarId = 59424;

} // namespace

CMainFrame::CMainFrame(TemplateComposerApp& app, bool normalMode)
    : CommandFrame(ComposerInstance()), app_(app), normalMode_(normalMode), mdi_(new QMdiArea(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setCentralWidget(mdi_);
    Commands().On(ID_TC_ACCEPT, [this] { OnAccept(); });
    Commands().On(ID_TC_EXIT, [this] { close(); });
    Commands().On(ID_TC_SAVE, [this] {
        if (CChildFrame* child = ActiveChild())
            child->Document().OnFileSave();
    });
    Commands().On(ID_TC_SAVE_AS, [this] {
        if (CChildFrame* child = ActiveChild())
            child->Document().OnFileSaveAs();
    });
    Commands().On(ID_TC_CLOSE, [this] {
        if (CChildFrame* child = ActiveChild())
            child->close();
    });
    Commands().On(ID_TC_CASCADE, [this] { mdi_->cascadeSubWindows(); });
    Commands().On(ID_TC_TILE, [this] { mdi_->tileSubWindows(); });
    Commands().On(ID_TC_CLOSE_ALL, [this] { CloseAll(); });
    Commands().OnRange(ID_TC_RECENT_FIRST, ID_TC_RECENT_LAST,
                       [this](UINT id) { OpenRecentTemplate(id - ID_TC_RECENT_FIRST); });
    Commands().OnUpdateRange(ID_TC_RECENT_FIRST, ID_TC_RECENT_LAST, [this](CmdUI& ui) {
        const std::size_t index = ui.Id() - ID_TC_RECENT_FIRST;
        ui.Enable(index < recent_.Entries().size());
        if (index < recent_.Entries().size())
            ui.SetText(recent_.Entries()[index].c_str());
    });
    for (UINT id : {ID_TC_SAVE, ID_TC_SAVE_AS, ID_TC_CLOSE})
        Commands().OnUpdate(id, [this](CmdUI& ui) { ui.Enable(ActiveChild() != nullptr); });
    auto& settings = GetGlobalPageManager()->GetSettings();
    Commands().On(ID_TC_RULERS, [this, &settings] {
        settings.showRulers = !settings.showRulers;
        for (CChildFrame* child : Children())
            child->View()->PageSized();
    });
    Commands().OnUpdate(ID_TC_RULERS, [this, &settings](CmdUI& ui) {
        ui.Enable(ActiveChild() != nullptr);
        ui.SetCheck(settings.showRulers ? 1 : 0);
    });
    Commands().On(ID_TC_ZORDER, [this] {
        settings_.showZOrder = settings_.showZOrder == 1 ? 0 : 1;
        GetGlobalPageManager()->GetSettings().showZOrder = settings_.showZOrder;
        for (CChildFrame* child : Children())
            if (CPage* page = child->View()->GetPage())
                page->update();
    });
    Commands().OnUpdate(ID_TC_ZORDER, [this](CmdUI& ui) {
        ui.Enable(ActiveChild() != nullptr);
        ui.SetCheck(settings_.showZOrder == 1 ? 1 : 0);
    });
    Commands().On(ID_TC_GRID, [this, &settings] {
        GridDialog dialog(settings, this);
        dialog.DoModal();
        for (CChildFrame* child : Children())
            if (CPage* page = child->View()->GetPage())
                page->update();
    });
    Commands().OnUpdate(ID_TC_GRID, [this](CmdUI& ui) { ui.Enable(ActiveChild() != nullptr); });
    Commands().On(ID_TC_MARGINS, [this] { EditMarginSettings(); });
    Commands().OnUpdate(ID_TC_MARGINS, [this](CmdUI& ui) { ui.Enable(ActiveChild() != nullptr); });
    Commands().On(ID_TC_ADD_IMAGE, [this] {
        CChildFrame* child = ActiveChild();
        if (child && app_.PlugIns())
            AddImage(*app_.PlugIns(), *child->View(), nullptr);
    });
    Commands().OnUpdate(ID_TC_ADD_IMAGE, [this](CmdUI& ui) {
        CChildFrame* child = ActiveChild();
        CPage* page = child ? child->View()->GetPage() : nullptr;
        ui.Enable(page && FirstSelected(*page, [](CTool& tool) { return ToolSignature(tool) != nullptr; }));
    });
    Commands().On(ID_TC_IMAGE_INFO, [this] {
        CChildFrame* child = ActiveChild();
        if (child && app_.PlugIns())
            ShowImageInfo(*app_.PlugIns(), app_.ImageFactory(), *child->View(), nullptr);
    });
    for (UINT id : {ID_TC_OPEN, ID_TC_OPEN_BUTTON}) {
        Commands().On(id, [this] {
            if (!templateList_)
                return;
            std::vector<int> rows;
            for (const QModelIndex& index : templateList_->selectionModel()->selectedIndexes())
                rows.push_back(index.row());
            std::sort(rows.begin(), rows.end());
            for (int row : rows)
                OpenListedTemplate(row);
        });
        Commands().OnUpdate(id, [this](CmdUI& ui) {
            ui.Enable(templateList_ && !templateList_->selectionModel()->selectedIndexes().isEmpty());
        });
    }
    for (UINT id : {ID_TC_NEW, ID_TC_NEW_BUTTON})
        Commands().On(id, [this] { app_.NewPageCommand(); });
    Commands().On(ID_TC_REFRESH, [this] { RefreshTemplates(); });
    Commands().On(ID_TC_EXPORT,
                  [this] { RunExport(folderTree_ ? folderTree_->GetCurrentPath() : std::string(), this); });
    Commands().On(ID_TC_IMPORT, [this] {
        if (RunImport(this))
            RefreshTemplates();
    });
    Commands().On(ID_TC_ABOUT, [] {
        AboutDialog dialog;
        dialog.DoModal();
    });
    for (UINT id : {ID_TC_HELP, ID_TC_HELP_BUTTON})
        Commands().On(id, [this] { app_.ShowHelp(); });
    QObject::connect(mdi_, &QMdiArea::subWindowActivated, this, [this] {
        CChildFrame* active = ActiveChild();
        SetActiveView(active ? active->View() : nullptr);
        MovePageFocus();
        UpdateStatusPanes();
    });
}

CMainFrame::~CMainFrame()
{
    // The MDI area reports its windows going while the base destroys its children.
    QObject::disconnect(mdi_, nullptr, this, nullptr);
    for (CSizingControlBar* bar : bars_)
        bar->ForgetList();
    // The caller learns the result last, whatever closed the frame.
    if (HandOverChannel* channel = app_.Channel()) {
        HandOverFrame frame;
        frame.message = WM_TC_HANDOVER;
        frame.lParam = app_.HandOverResult();
        channel->Send(frame);
    }
}

bool CMainFrame::Create()
{
    if (!LoadFrame(normalMode_ ? IDR_TC_MAINFRAME : IDR_TC_HANDOVER))
        return false;
    recent_.Load();
    mainToolBar_ = AddToolBar("MainToolBar", normalMode_ ? IDR_TC_TOOLBAR_NORMAL : IDR_TC_TOOLBAR_HANDOVER);
    // The bars keep their names for the saved layout and show the user theirs.
    if (mainToolBar_)
        mainToolBar_->setWindowTitle(QString::fromUtf8("主工具列"));
    const UINT panes[] = {ID_SEPARATOR,         ID_TC_PANE_FIRST,     ID_TC_PANE_FIRST + 1,
                          ID_TC_PANE_FIRST + 2, ID_TC_PANE_FIRST + 3, ID_TC_PANE_FIRST + 4};
    SetIndicators(panes, 6, 0);
    const int widths[] = {200, 100, 100, 100, 100};
    for (int i = 0; i < 5; ++i)
        SetPaneWidth(i + 1, widths[i]);
    if (normalMode_) {
        std::vector<unsigned char> placement;
        if (ReadRegistryBytes(HKEY_CURRENT_USER, kProductKey, "WindowPosition", &placement))
            restoreGeometry(
                QByteArray(reinterpret_cast<const char*>(placement.data()), static_cast<qsizetype>(placement.size())));
        CreateDockingBars();
        SelectStartTemplate();
    }
    LoadDesignerSettings(GetGlobalPageManager()->GetSettings(), settings_);
    // The pages draw the stacking order from the layout settings they are given.
    GetGlobalPageManager()->GetSettings().showZOrder = settings_.showZOrder;
    if (mainToolBar_)
        mainToolBar_->setToolButtonStyle(settings_.labels ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    // Without a tool library nothing could be placed: the frame is not made.
    palette_ = new ToolPaletteBar(this);
    if (!palette_->Fill(*GetGlobalToolManager()))
        return false;
    palette_->setWindowTitle(QString::fromUtf8("工具"));
    addToolBar(Qt::LeftToolBarArea, palette_);
    alignmentBar_ = AddToolBar("AlignmentBar", IDR_TC_ALIGNMENT, Qt::BottomToolBarArea);
    if (!alignmentBar_)
        return false;
    alignmentBar_->setWindowTitle(QString::fromUtf8("對齊工具列"));
    PostMessage(Handle(), WM_TC_FRAME_CREATED, 0, 0);
    return true;
}

void CMainFrame::CreateDockingBars()
{
    const QSize defaultSize(200, 150);
    auto* list = new CSizingControlBar(QString::fromStdString(ComposerString(IDS_TC_TEMPLATE_LIST_BAR)), this, &bars_,
                                       defaultSize, kTemplateListBarId);
    auto* folders = new FolderBar(*this, &bars_, defaultSize, kFolderBarId);
    folderBar_ = folders;
    templateList_ = new TemplateViewCtrl;
    templateList_->InTemplateComposer(1);
    templateList_->SetNotify([this](unsigned notice, int index) {
        if (notice == TVN_OPEN_TEMPLATE)
            OpenListedTemplate(index);
        else if (notice == TVN_NEW_PAGE)
            app_.NewPageCommand();
        else if (notice == TVN_PAGE_FOCUS_OFF)
            if (CChildFrame* child = ActiveChild())
                if (CPage* page = child->View()->GetPage()) {
                    page->SetPageFocus(false);
                    page->PageHasChanged(1);
                }
    });
    list->setWidget(templateList_);
    folderTree_ = new CDirTreeCtrl;
    QObject::connect(folderTree_, &QTreeWidget::currentItemChanged, this,
                     [this] { templateList_->SetupTemplateList(true, folderTree_->GetCurrentPath()); });
    // A user who cannot add templates to the installed folder gets a folder of their own beside it.
    TemplateFolderForNew();
    const ListedTemplateFolders listed = TemplateFoldersToList();
    folderTree_->Init(listed.roots, listed.names);
    folderTree_->installEventFilter(this);
    folders->setWidget(folderTree_);
    addDockWidget(Qt::LeftDockWidgetArea, list);
    addDockWidget(Qt::LeftDockWidgetArea, folders);
    splitDockWidget(list, folders, Qt::Vertical);
    resizeDocks({list, folders}, {300, 300}, Qt::Horizontal);
    RestoreControlBars();
}

void CMainFrame::RefreshTemplates()
{
    if (folderTree_) {
        // The user's own folder joins the tree once something made it.
        const std::string chosen = folderTree_->GetCurrentPath();
        const ListedTemplateFolders listed = TemplateFoldersToList();
        folderTree_->Init(listed.roots, listed.names);
        if (!chosen.empty())
            folderTree_->ExpandPath(chosen, true);
    }
    if (templateList_)
        templateList_->SetupTemplateList(true, templateList_->GetFolder());
}

bool CMainFrame::OpenListedTemplate(int index)
{
    const std::string path = templateList_ ? templateList_->GetTemplatePath(index) : std::string();
    if (path.empty())
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::unique_ptr<CXMLTreeNode> root(CPageFactory().CreateXMLTreeNode(path.c_str()));
    bool opened = false;
    if (root) {
        CXMLTree tree(std::move(root));
        opened = app_.OpenTemplateWindow(tree, path);
    }
    QApplication::restoreOverrideCursor();
    return opened;
}

void CMainFrame::RestoreControlBars()
{
    if (!CheckBarState(*this, kProductKey, kControlBar))
        return;
    LoadAllBarSizes(bars_, kProductKey, kControlBar);
    LoadBarState(*this, kProductKey, kControlBar);
    ApplyBarSizes(*this, bars_);
}

void CMainFrame::SaveControlBars()
{
    if (bars_.empty())
        return;
    SaveAllBarSizes(bars_, kProductKey, kControlBar);
    SaveBarState(*this, kProductKey, kControlBar);
}

// The template given with -T (else the latest recent one) is chosen in the folder tree, which
// lists its folder, and then in the list. A path given relative to the program's folder of
// work is taken from there; a template outside the template folders is not chosen.
void CMainFrame::SelectStartTemplate()
{
    const std::string start = FindStartTemplate(app_.Options().startTemplate, recent_.Entries());
    if (start.empty() || !folderTree_ || !templateList_)
        return;
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(start, error).lexically_normal();
    if (error || !folderTree_->ExpandPath(path.parent_path().string(), true))
        return;
    for (int i = 0; i < templateList_->GetTemplateCount(); ++i)
        if (std::filesystem::path(templateList_->GetTemplatePath(i)).lexically_normal() == path) {
            templateList_->setCurrentRow(i);
            return;
        }
}

CChildFrame* CMainFrame::ActiveChild() const
{
    return dynamic_cast<CChildFrame*>(mdi_->activeSubWindow());
}

std::vector<CChildFrame*> CMainFrame::Children() const
{
    std::vector<CChildFrame*> children;
    for (QMdiSubWindow* window : mdi_->subWindowList())
        if (auto* child = dynamic_cast<CChildFrame*>(window))
            children.push_back(child);
    return children;
}

void CMainFrame::EditMarginSettings()
{
    CLayoutSettings& layout = GetGlobalPageManager()->GetSettings();
    CChildFrame* active = ActiveChild();
    CPage* activePage = active ? active->View()->GetPage() : nullptr;
    const CPageDim size = activePage ? activePage->GetPageDim() : CPageDim(8.5, 11.0, engine::UNIT_INCH);
    CMarginDim printer;
    if (!CMarginInfo::GetSetInfo(1, settings_.currentPrinter, &settings_.customMargin, &settings_.useMargin,
                                 &layout.showMargin, &layout.marginColor, size, &printer, this) &&
        CMarginInfo::GetLastError() == CMarginInfo::MARGIN_NO_PRINTER)
        MessageBox(nullptr, ComposerString(IDS_TC_PRINTER_UNREADABLE).c_str(), "TemplateComposer",
                   MB_OK | MB_ICONWARNING);
    // Every page takes its margins again, also after a printer error.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (CChildFrame* child : Children())
        if (CPage* page = child->View()->GetPage()) {
            app_.Query().PrinterMargins(*page);
            page->update();
        }
    QApplication::restoreOverrideCursor();
}

CChildFrame* CMainFrame::NewChild()
{
    CChildFrame* previous = ActiveChild();
    const bool maximise = !previous || previous->isMaximized();
    auto* child = new CChildFrame(!normalMode_);
    child->View()->SetFrameSettings(&settings_);
    mdi_->addSubWindow(child, child->windowFlags());
    if (maximise || !normalMode_)
        child->showMaximized();
    else
        child->show();
    mdi_->setActiveSubWindow(child);
    return child;
}

bool CMainFrame::SaveAllModified()
{
    for (CChildFrame* child : Children())
        if (!child->Document().SaveModified())
            return false;
    // Answered once: the windows then close without asking again.
    for (CChildFrame* child : Children())
        child->Document().SetModifiedFlag(false);
    return true;
}

void CMainFrame::CloseAll()
{
    // A cancelled save prompt keeps its window open: the windows after it stay too.
    while (CChildFrame* child = ActiveChild()) {
        if (!child->close() || ActiveChild() == child)
            return;
    }
}

void CMainFrame::OpenRecentTemplate(std::size_t index)
{
    if (index >= recent_.Entries().size())
        return;
    const std::string path = recent_.Entries()[index];
    std::unique_ptr<CXMLTreeNode> root(CPageFactory().CreateXMLTreeNode(path.c_str()));
    if (!root) {
        std::string format = ComposerString(IDS_TC_RECENT_MISSING);
        std::vector<char> text(format.size() + path.size() + 1);
        std::snprintf(text.data(), text.size(), format.c_str(), path.c_str());
        if (MessageBox(Handle(), text.data(), "TemplateComposer", MB_YESNO | MB_ICONWARNING) == IDYES)
            recent_.Remove(index);
        return;
    }
    CXMLTree tree(std::move(root));
    app_.OpenTemplateWindow(tree, path);
}

void CMainFrame::OnCopyData(const HandOverFrame& frame)
{
    if (frame.message != WM_COPYDATA || frame.dataKind != HANDOVER_PAGE_IN)
        return;
    // The text ends at its first zero byte, as a C string handed over would.
    const std::string text = frame.text.substr(0, frame.text.find('\0'));
    std::unique_ptr<CXMLTreeNode> root(CPageFactory().CreateXMLTreeNodeFromBuffer(text.data(), text.size()));
    if (!root)
        return;
    CXMLTree tree(std::move(root));
    app_.OpenAdjustPageWindow(tree);
}

void CMainFrame::OnAccept()
{
    accepted_ = true;
    PostMessage(Handle(), WM_CLOSE, 0, 0);
}

void CMainFrame::SendPageBack()
{
    HandOverChannel* channel = app_.Channel();
    CChildFrame* child = ActiveChild();
    CPage* page = child ? child->View()->GetPage() : nullptr;
    if (!accepted_ || !channel || !page)
        return;
    HandOverFrame frame;
    frame.message = WM_COPYDATA;
    frame.dataKind = HANDOVER_PAGE_OUT;
    frame.wParam = reinterpret_cast<std::intptr_t>(Handle());
    frame.text = HandOverPageText(page);
    frame.text.push_back('\0');
    channel->Send(frame);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (!closed_ && normalMode_ && !SaveAllModified()) {
        event->ignore();
        return;
    }
    if (!closed_) {
        closed_ = true;
        if (!normalMode_) {
            SendPageBack();
            for (CChildFrame* child : Children())
                child->Document().SetModifiedFlag(false);
        } else {
            const QByteArray placement = saveGeometry();
            WriteRegistryBytes(HKEY_CURRENT_USER, kProductKey, "WindowPosition", REG_BINARY, placement.constData(),
                               static_cast<std::size_t>(placement.size()));
            recent_.Save();
            SaveControlBars();
        }
        SaveDesignerSettings(GetGlobalPageManager()->GetSettings(), settings_);
    }
    for (CChildFrame* child : Children())
        child->Document().OnCloseDocument();
    mdi_->closeAllSubWindows();
    event->accept();
}

LRESULT CMainFrame::WindowProc(Message& message)
{
    switch (message.message) {
    case WM_TC_FRAME_CREATED:
        if (HandOverChannel* channel = app_.Channel())
            channel->Post(WM_TC_HANDOVER, reinterpret_cast<std::intptr_t>(Handle()), normalMode_ ? 0 : 3);
        return 0;
    case WM_CLOSE:
        close();
        return 0;
    case WM_TC_IMAGES_ARRIVED:
        if (CChildFrame* child = ActiveChild())
            if (CPage* page = child->View()->GetPage())
                page->update();
        return 0;
    default:
        return CommandFrame::WindowProc(message);
    }
}

void CMainFrame::PreparePopupMenu(QMenu* menu)
{
    // The recent-template menu holds exactly the current entries and is greyed without any.
    const std::size_t count = recent_.Entries().size();
    QAction* first = FindAction(ID_TC_RECENT_FIRST);
    for (QAction* action : menu->actions())
        if (action->menu() && first && action->menu()->actions().contains(first))
            action->setEnabled(count > 0);
    for (UINT id = ID_TC_RECENT_FIRST; id <= ID_TC_RECENT_LAST; ++id)
        if (QAction* action = FindAction(id); action && menu->actions().contains(action))
            action->setVisible(id - ID_TC_RECENT_FIRST < count);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Working in the folder tree leaves no page focused.
    if (watched == folderTree_ && event->type() == QEvent::FocusIn)
        if (CChildFrame* child = ActiveChild())
            if (CPage* page = child->View()->GetPage()) {
                page->SetPageFocus(false);
                page->PageHasChanged(1);
            }
    return CommandFrame::eventFilter(watched, event);
}

void CMainFrame::MovePageFocus()
{
    // The engine draws the focused page's frame and sends commands to it: only the active one.
    CChildFrame* active = ActiveChild();
    for (CChildFrame* child : Children())
        if (CPage* page = child->View()->GetPage()) {
            page->SetPageFocus(child == active);
            page->PageHasChanged(1);
        }
}

void CMainFrame::UpdatePositionPane()
{
    CChildFrame* child = ActiveChild();
    CTemplateComposerView* view = child ? child->View() : nullptr;
    CPage* page = view ? view->GetPage() : nullptr;
    if (!page)
        return;
    const int unit = page->GetPageDim().GetUnitType();
    const int decimals = GetUnitDecimalPlaces(unit);
    const char* unitName = GetUnitShortName(unit);
    char format[64] = {};
    char text[256] = {};
    double left = 0, top = 0, right = 0, bottom = 0;
    if (page->FindSelectedToolsRect(left, top, right, bottom)) {
        std::snprintf(format, sizeof format, ComposerString(IDS_TC_SELECTION_FORMAT).c_str(), decimals, decimals,
                      decimals, decimals);
        const double scale = 1.0 / GetUnitConversion(unit);
        std::snprintf(text, sizeof text, format, left * scale, top * scale, (right - left) * scale,
                      (bottom - top) * scale, unitName);
    } else {
        std::snprintf(format, sizeof format, ComposerString(IDS_TC_POSITION_FORMAT).c_str(), decimals, decimals);
        std::snprintf(text, sizeof text, format, view->CursorPageX(), view->CursorPageY(), unitName);
    }
    SetPaneText(1, (std::string("\t") + text).c_str());
    FitPaneToText(1);
}

// The panes' first widths suit short texts: a pane grows to what it shows (and keeps that
// width), so that no text is cut.
void CMainFrame::FitPaneToText(int index)
{
    QLabel* label = PaneLabel(index);
    if (!label)
        return;
    const int needed = label->fontMetrics().horizontalAdvance(label->text().trimmed()) + 2 * label->frameWidth() +
                       label->fontMetrics().averageCharWidth() * 2;
    if (label->sizeHint().width() < needed)
        SetPaneWidth(index, needed);
}

void CMainFrame::UpdateStatusPanes()
{
    CChildFrame* child = ActiveChild();
    CPage* page = child ? child->View()->GetPage() : nullptr;
    if (!page)
        return;
    UpdatePositionPane();
    char style[256] = {};
    page->GetStyleName(style, sizeof style);
    SetPaneText(2, (std::string("\t") + style).c_str());
    FitPaneToText(2);
    struct Pane {
        const char* name;
        int pane;
        UINT yes;
        UINT no;
    };
    const Pane values[] = {{"Portrait", 3, IDS_TC_PORTRAIT, IDS_TC_LANDSCAPE},
                           {"AutoRotate", 4, IDS_TC_AUTOROTATE_YES, IDS_TC_AUTOROTATE_NO},
                           {"AutoFill", 5, IDS_TC_AUTOFILL_YES, IDS_TC_AUTOFILL_NO}};
    for (const Pane& value : values) {
        int size = 0;
        const void* data = page->GetData(value.name, &size);
        if (!data || size < static_cast<int>(sizeof(int)))
            continue;
        int on = 0;
        std::memcpy(&on, data, sizeof on);
        SetPaneText(value.pane, ("\t" + ComposerString(on == 1 ? value.yes : value.no)).c_str());
        FitPaneToText(value.pane);
    }
}
