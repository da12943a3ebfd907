// The browser frame's bars and panes: the menu bar, the main and command-image tool bars, the
// status bar with the busy animation, the task pane and the seven standard panes in their
// default arrangement, all hidden until the saved layout decides.

#include "browser/AnimateControl.h"
#include "browser/Browser.h"
#include "browser/BrowserResources.h"
#include "plugins/extensions/CommandExtensionTable.h"

#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

bool CBrowser::CreateBars()
{
    const HINSTANCE module = Instance();
    menuBar()->setObjectName(QStringLiteral("menuBar"));

    statusBar_ = new CLumvexStatusBar(this);
    statusBar_->setObjectName(QStringLiteral("statusBar"));
    setStatusBar(statusBar_);
    animation_ = new CAnimateControl(module, [this] { CancelBrowseAndScan(); }, statusBar_);
    animation_->setObjectName(QStringLiteral("busyAnimation"));

    mainToolBar_ = AddToolBar(BrowserString(IDS_BROWSER_MAIN_TOOLBAR), IDR_BROWSER);
    if (!mainToolBar_)
        return false;
    mainToolBar_->setObjectName(QStringLiteral("mainToolBar"));
    mainToolBar_->addSeparator();
    QAction* customize = Action(ID_BROWSER_CUSTOMIZE);
    customize->setText(QString::fromUtf8(BrowserString(IDS_BROWSER_CUSTOMIZE)));
    mainToolBar_->addAction(customize);

    taskPane_->setFeatures(QDockWidget::NoDockWidgetFeatures);
    taskPane_->setTitleBarWidget(new QWidget(taskPane_));
    taskPane_->setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    addDockWidget(Qt::TopDockWidgetArea, taskPane_);
    // As tall as its buttons: a pane's least height (a hundred pixels) would leave an empty
    // band above and below them.
    taskPane_->setFixedHeight(CDynamicDataBar::kHeight);
    RegisterTaskPaneCommands();

    secondToolBar_ = AddToolBar("CommandImages", IDR_BROWSER_COMMAND_IMAGES);
    if (!secondToolBar_)
        return false;
    secondToolBar_->setObjectName(QStringLiteral("commandImages"));
    secondToolBar_->hide();
    RemoveMissingPlugInButtons();
    return true;
}

void CBrowser::RemoveMissingPlugInButtons()
{
    for (const KnownCommandPlugIn& row : KnownCommandPlugIns()) {
        const bool installed =
            std::any_of(commandExtensions_.begin(), commandExtensions_.end(), [&row](const auto& command) {
                return command.second == row.commandIndex &&
                       QString::fromStdString(command.first).compare(QString::fromUtf8(row.fileName),
                                                                     Qt::CaseInsensitive) == 0;
            });
        if (installed)
            continue;
        if (QAction* action = FindAction(row.commandId))
            mainToolBar_->removeAction(action);
    }
}

void CBrowser::CreatePanes()
{
    for (CBrowserPane* pane : std::initializer_list<CBrowserPane*>{folderPane_, categoryPane_, calendarPane_,
                                                                   propertiesPane_, previewPane_, searchPane_,
                                                                   basketPane_})
        pane->setAllowedAreas(Qt::AllDockWidgetAreas);
    addDockWidget(Qt::LeftDockWidgetArea, folderPane_);
    splitDockWidget(folderPane_, previewPane_, Qt::Vertical);
    tabifyDockWidget(folderPane_, categoryPane_);
    tabifyDockWidget(folderPane_, calendarPane_);
    tabifyDockWidget(folderPane_, searchPane_);
    addDockWidget(Qt::BottomDockWidgetArea, basketPane_);
    addDockWidget(Qt::RightDockWidgetArea, propertiesPane_);
    resizeDocks({folderPane_, previewPane_}, {600, 200}, Qt::Vertical);
    resizeDocks({folderPane_}, {235}, Qt::Horizontal);
    for (UINT id : {ID_PANE_FOLDERS, ID_PANE_ORGANISE, ID_PANE_CALENDAR, ID_PANE_PROPERTIES, ID_PANE_PREVIEW,
                    ID_PANE_SEARCH, ID_PANE_IMAGE_BASKET}) {
        CBrowserPane* pane = GetPane(id);
        pane->hide();
        Commands().On(id, [pane] { pane->setVisible(pane->isHidden()); });
        Commands().OnUpdate(id, [pane](CmdUI& ui) { ui.SetCheck(pane->isHidden() ? 0 : 1); });
    }
    Commands().On(ID_BROWSER_RESET_LAYOUT, [this] { OnResetLayout(); });
    folderPane_->Attach(this);
    categoryPane_->Attach(this);
    calendarPane_->Attach(this, viewFilter_->GetDateRangeCount());
    previewPane_->Attach(this, GetColorManager());
    basketPane_->Attach(this);
    searchPane_->Attach(this);
}

CBrowserPane* CBrowser::GetPane(UINT paneId) const
{
    switch (paneId) {
    case ID_PANE_FOLDERS: return folderPane_;
    case ID_PANE_ORGANISE: return categoryPane_;
    case ID_PANE_CALENDAR: return calendarPane_;
    case ID_PANE_PROPERTIES: return propertiesPane_;
    case ID_PANE_PREVIEW: return previewPane_;
    case ID_PANE_SEARCH: return searchPane_;
    case ID_PANE_IMAGE_BASKET: return basketPane_;
    default: return nullptr;
    }
}

void CBrowser::ShowDefaultPanes()
{
    for (UINT id : {ID_PANE_FOLDERS, ID_PANE_PREVIEW, ID_PANE_ORGANISE, ID_PANE_CALENDAR})
        GetPane(id)->show();
    folderPane_->raise();
}

bool CBrowser::IsPaneVisible(int paneId)
{
    CBrowserPane* pane = GetPane(static_cast<UINT>(paneId));
    return pane && !pane->isHidden();
}

// Menu 551's first sub-menu; Customise and the separator before it only over a visible main
// tool bar.
QMenu* CBrowser::BuildBarsMenu(const QPoint& screenPoint)
{
    auto* menu = new QMenu(this);
    FillMenu(menu, FindMenu(Instance(), IDR_BROWSER_BARS_MENU), 1);
    const bool overMainBar = mainToolBar_ && mainToolBar_->isVisible() &&
                             QRect(mainToolBar_->mapToGlobal(QPoint(0, 0)), mainToolBar_->size()).contains(screenPoint);
    if (!overMainBar) {
        const QList<QAction*> actions = menu->actions();
        if (actions.size() >= 2) {
            menu->removeAction(actions[actions.size() - 1]);
            menu->removeAction(actions[actions.size() - 2]);
        }
    }
    return menu;
}
