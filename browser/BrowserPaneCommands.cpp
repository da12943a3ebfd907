// The browser frame's commands that show and hide its panes and bars, switch the window into
// full screen or a maximised file list, open the tool-bar customisation and turn the pages of
// the properties pane, each with the update handler that enables and checks it.

#include "browser/Browser.h"

#include "browser/AnimateControl.h"
#include "browser/BrowserEverydayCommands.h"
#include "browser/BrowserFileList.h"
#include "browser/BrowserResources.h"
#include "browser/viewfilter/ViewFilterCtrl.h"
#include "platform/ui/ToolBarCustomize.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

void CBrowser::RegisterPaneCommands()
{
    CommandMap& map = Commands();
    for (UINT id : {ID_PANE_FOLDERS, ID_PANE_ORGANISE, ID_PANE_PROPERTIES, ID_PANE_CALENDAR, ID_PANE_PREVIEW,
                    ID_PANE_SEARCH, ID_PANE_IMAGE_BASKET}) {
        map.On(id, [this, id] { OnTogglePane(id); });
        map.OnUpdate(id, [this](CmdUI& ui) { OnUpdateTogglePane(ui); });
    }
    map.On(ID_PANE_LAYOUT_ONLY, [this] { LayOutFrame(); });
    map.OnRange(ID_BAR_MENU, ID_BAR_STATUS, [this](UINT id) { OnToggleBar(id); });
    map.OnUpdateRange(ID_BAR_MENU, ID_BAR_STATUS, [this](CmdUI& ui) { OnUpdateToggleBar(ui); });
    for (UINT id : {ID_SCOPE_SHOW_FOLDERS, ID_SCOPE_SHOW_ORGANISE, ID_SCOPE_SHOW_CALENDAR})
        map.On(id, [this, id] { OnShowPane(id); });
    for (UINT id :
         {2035u, 2145u, 2440u, 2443u, 2446u, 2454u, 2455u, 2456u, 2531u, 2535u, 2538u, 2542u, 2854u, 2855u, 2856u})
        map.OnUpdate(id, &CBrowser::EnableAlways);
    map.OnUpdateRange(2447, 2451, &CBrowser::EnableAlways);
    map.OnUpdateRange(2601, 2620, &CBrowser::EnableAlways);
    map.OnUpdateRange(25000, 25999, &CBrowser::EnableAlways);
    map.OnUpdateRange(26000, 26999, &CBrowser::EnableAlways);
    map.On(ID_VIEW_FULL_SCREEN, [this] { OnFullScreen(); });
    map.OnUpdate(ID_VIEW_FULL_SCREEN, [this](CmdUI& ui) { ui.SetCheck(fullScreen_ ? 1 : 0); });
    map.On(ID_VIEW_LEAVE_FULL_SCREEN, [this] {
        if (fullScreen_)
            OnFullScreen();
    });
    map.OnUpdate(ID_VIEW_LEAVE_FULL_SCREEN, [this](CmdUI& ui) { ui.Enable(fullScreen_ != 0); });
    map.On(ID_VIEW_MAXIMISE_LIST, [this] { OnMaximiseFileList(); });
    map.OnUpdate(ID_VIEW_MAXIMISE_LIST, [this](CmdUI& ui) {
        ui.Enable(fullScreen_ == 0);
        ui.SetCheck(fileListMaximised_ ? 1 : 0);
    });
    map.On(ID_BROWSER_CUSTOMIZE, [this] { OnCustomize(); });
    map.On(ID_PROPERTIES_NEXT_PAGE, [this] { OnPropertyPage(1); });
    map.On(ID_PROPERTIES_PREVIOUS_PAGE, [this] { OnPropertyPage(-1); });
    map.On(ID_PROPERTIES_QUICK_ENTRY, [this] { OnQuickEntry(); });
}

void CBrowser::LayOutFrame()
{
    ++layouts_;
    if (QLayout* frameLayout = layout()) {
        frameLayout->invalidate();
        frameLayout->activate();
    }
}

// ---- Panes and bars ----

void CBrowser::OnTogglePane(UINT id)
{
    if (CBrowserPane* pane = GetPane(id)) {
        if (pane->isHidden()) {
            pane->show();
            pane->raise();
            pane->Content()->setFocus();
        } else {
            pane->hide();
        }
    }
    LayOutFrame();
}

void CBrowser::OnUpdateTogglePane(CmdUI& ui)
{
    if (CBrowserPane* pane = GetPane(ui.Id()))
        ui.SetCheck(pane->isHidden() ? 0 : 1);
}

namespace {

QWidget* BarOf(UINT id, QMenuBar* menu, QToolBar* main, QWidget* task, QStatusBar* status)
{
    switch (id) {
    case ID_BAR_MENU:
        return menu;
    case ID_BAR_MAIN_TOOLBAR:
        return main;
    case ID_BAR_TASK_PANE:
        return task;
    case ID_BAR_STATUS:
        return status;
    default:
        return nullptr;
    }
}

} // namespace

void CBrowser::OnToggleBar(UINT id)
{
    if (QWidget* bar = BarOf(id, menuBar(), mainToolBar_, taskPane_, statusBar_))
        bar->setVisible(bar->isHidden());
    LayOutFrame();
}

void CBrowser::OnUpdateToggleBar(CmdUI& ui)
{
    if (QWidget* bar = BarOf(ui.Id(), menuBar(), mainToolBar_, taskPane_, statusBar_))
        ui.SetCheck(bar->isHidden() ? 0 : 1);
}

void CBrowser::OnShowPane(UINT id)
{
    const UINT pane = id == ID_SCOPE_SHOW_FOLDERS    ? ID_PANE_FOLDERS
                      : id == ID_SCOPE_SHOW_ORGANISE ? ID_PANE_ORGANISE
                                                     : ID_PANE_CALENDAR;
    if (CBrowserPane* shown = GetPane(pane)) {
        shown->show();
        shown->raise();
        shown->Content()->setFocus();
    }
    LayOutFrame();
}

// ---- Window modes ----

// Hides every visible pane and bar of the frame and remembers them.
void CBrowser::HideAllBars()
{
    for (QWidget* bar : std::initializer_list<QWidget*>{folderPane_, categoryPane_, calendarPane_, searchPane_,
                                                        propertiesPane_, previewPane_, basketPane_, taskPane_,
                                                        menuBar(), mainToolBar_, secondToolBar_, statusBar_})
        if (bar && !bar->isHidden()) {
            hiddenBars_.emplace_back(bar);
            bar->hide();
        }
}

void CBrowser::RestoreAllBars()
{
    for (const QPointer<QWidget>& bar : hiddenBars_)
        if (bar)
            bar->show();
    hiddenBars_.clear();
}

void CBrowser::OnFullScreen()
{
    CViewFilterCtrl* control = viewFilter_->GetControl();
    if (!fullScreen_) {
        wasZoomed_ = isMaximized() ? 1 : 0;
        if (control)
            control->SetExitButtonVisible(true);
        fullScreen_ = 1;
        HideAllBars();
        showFullScreen();
    } else {
        if (control)
            control->SetExitButtonVisible(false);
        fullScreen_ = 0;
        if (wasZoomed_)
            showMaximized();
        else
            showNormal();
        RestoreAllBars();
        if (statusBar_)
            statusBar_->show();
    }
    LayOutFrame();
    update();
}

// The task pane and the main tool bar stay when they were shown.
void CBrowser::OnMaximiseFileList()
{
    if (fileListMaximised_) {
        RestoreAllBars();
        fileListMaximised_ = 0;
        LayOutFrame();
        return;
    }
    const bool mainShown = mainToolBar_ && !mainToolBar_->isHidden();
    const bool taskShown = taskPane_ && !taskPane_->isHidden();
    HideAllBars();
    fileListMaximised_ = 1;
    menuBar()->show();
    if (taskShown)
        taskPane_->show();
    if (mainShown)
        mainToolBar_->show();
    LayOutFrame();
}

// The customisation sheet stands modeless beside the frame; the menu bar hides while it is
// open and comes back when the sheet reports the end of the customisation.
void CBrowser::OnCustomize()
{
    if (!mainToolBar_)
        return;
    // Every command of the menus and bars may go on the main tool bar; its customise button
    // stays, so that the sheet can be opened again.
    QList<QAction*> available;
    for (QAction* action : findChildren<QAction*>())
        if (action->data().isValid() && !action->text().isEmpty() && !available.contains(action))
            available.push_back(action);
    QAction* customize = Action(ID_BROWSER_CUSTOMIZE);
    ToolBarCustomizeRules rules;
    rules.canRemove = [customize](QAction* action) { return action != customize; };
    const HWND frame = frame_;
    const UINT helpMessage = customizeHelpMessage_;
    QDialog* sheet = MakeToolBarCustomizeDialog(this, mainToolBar_, available,
                                                [frame, helpMessage] { SendMessage(frame, helpMessage, 0, 0); },
                                                rules);
    sheet->setObjectName(QStringLiteral("customizeSheet"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowTitle(QString::fromUtf8(BrowserString(IDS_BROWSER_CUSTOMIZE)));
    const UINT message = customizeMessage_;
    QObject::connect(sheet, &QDialog::finished, sheet, [frame, message] { PostMessage(frame, message, 0, 0); });
    menuBarNote_ = menuBar()->isHidden() ? 0 : 1;
    if (menuBarNote_)
        menuBar()->hide();
    sheet->show();
}

// ---- The properties pane's pages ----

void CBrowser::OnPropertyPage(int step)
{
    if (step > 0)
        propertiesPane_->SelectNextTab();
    else
        propertiesPane_->SelectPreviousTab();
}

void CBrowser::OnQuickEntry()
{
    propertiesPane_->FocusKeywordEditor();
}
