// Every page of the editing library in the viewer's edit panel, on a private X server: the
// editing mode's window as the viewer makes it (the view tabs, the edit panel's pane and the
// preview pane, the editing manager attached as the viewer's kind of host), each category of
// the panel's chooser and each effect sheet the Effects page opens, with each of its tabs.
// Every control of the open page and of the panel around it lies inside the part of the pane
// that shows, and no two are drawn over one another.

#include "viewer/EditPanes.h"

#include "editing/EditMgr.h"
#include "editing/PreviewWnd.h"
#include "editing/pages/TabFilterSheet.h"
#include "editing/panel/FilterDlg.h"
#include "editing/panel/PanelResources.h"
#include "editing/panel/SelectionDlg.h"
#include "editing/panel/ViewTabManager.h"
#include "editing/testing/PanelLayout.h"
#include "editing/testing/RecordingHost.h"
#include "editing/widgets/LinkButtons.h"
#include "imaging/Dib.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/OnScreenCase.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace edit_panel_on_screen_test {

namespace {

TEST(EditPanelOnScreen, EveryPageShowsWholeInTheViewersEditPanel)
{
    testsupport::RunOnScreenCase({.filter = "EditPanelOnScreenRun.DISABLED_EveryPage",
                                  .width = 1280,
                                  .height = 1024,
                                  .ignoreLeaks = true});
}

void CheckEveryTab(CEditMgr& manager, CEditPanel& pane, const std::string& where)
{
    CFilterDlg& panel = *manager.GetPanel()->GetFilterDlg();
    auto* sheet = dynamic_cast<CTabFilterSheet*>(manager.GetCurrentSheet());
    ASSERT_NE(sheet, nullptr) << where;
    auto* scroller = qobject_cast<QScrollArea*>(pane.widget());
    ASSERT_NE(scroller, nullptr);
    for (int tab = 0; tab < sheet->Tabs()->count(); ++tab) {
        sheet->Tabs()->tabBar()->setCurrentIndex(tab);
        uitest::RunUntilDrawn();
        const std::string page = where + " tab " + std::to_string(tab);
        ASSERT_TRUE(panel.isVisible()) << page;
        const std::vector<QWidget*> controls = editingtest::ShownControls(panel);
        EXPECT_GT(controls.size(), 8u) << page << ": the page's controls and the panel's buttons show";
        for (const std::string& fault :
             editingtest::LayoutFaults(controls, editingtest::ScreenRect(*scroller->viewport())))
            ADD_FAILURE() << page << ": " << fault;
        // And as the page's own window: its controls inside their group boxes, apart, and wide
        // enough for their texts.
        for (const std::string& fault : CheckLayout(&panel))
            ADD_FAILURE() << page << ": " << fault;
    }
}

void ClosePage(CEditMgr& manager)
{
    manager.GetPanel()->GetFilterDlg()->Button(IDC_FILTER_CANCEL)->click();
    uitest::RunPending();
    ASSERT_EQ(manager.GetCurrentSheet(), nullptr);
}

TEST(EditPanelOnScreenRun, DISABLED_EveryPage)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by EditPanelOnScreen.EveryPageShowsWholeInTheViewersEditPanel";
    uitest::TestApplication();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    QMainWindow window;
    window.resize(1200, 900);
    auto* tabs = new CViewTabManager(&window);
    tabs->Create(&window);
    window.setCentralWidget(tabs);
    auto* pane = new CEditPanel(kEditPanelCaption, &window);
    window.addDockWidget(Qt::RightDockWidgetArea, pane);
    auto* preview = new CPreviewWnd(kPreviewPaneCaption, kPreviewPaneName, &window);
    window.addDockWidget(Qt::RightDockWidgetArea, preview);
    preview->setFloating(true);
    preview->hide();
    std::unique_ptr<Dib, void (*)(Dib*)> picture(NewDib(400, 300, 24), DeleteDib);
    for (LONG y = 0; y < 300; ++y)
        for (LONG x = 0; x < 400; ++x)
            picture->SetPixel24(x, y, static_cast<int>(RGB(x * 255 / 400, y * 255 / 300, 90)));
    RecordingHost host;
    auto manager = std::make_unique<CEditMgr>();
    manager->SetScriptMode(FALSE, TRUE);
    manager->Attach(tabs->GetEditView(), pane->GetPanelDlg(), preview->GetPreviewBar(), &host, 0);
    manager->SetOwnerWindow(&window);
    manager->SetPanelPane(pane);
    manager->SetImage(picture.get(), nullptr, FALSE);
    window.show();
    ASSERT_TRUE(uitest::RunUntil([&] { return pane->isVisible(); }));

    // The chooser: a click on a category's link opens its sheet.
    CSelectionDlg* chooser = pane->GetPanelDlg()->GetSelectionDlg();
    for (int link = 26438; link <= 26446; ++link) {
        chooser->Link(link)->click();
        uitest::RunPending();
        CheckEveryTab(*manager, *pane, "link " + std::to_string(link));
        if (link == 26443)
            QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromUtf8(shot));
        ClosePage(*manager);
    }
    // The sheets of the effects that have settings, as a double click in the Effects page
    // opens them, and the speech bubbles.
    for (const char* category : {"DISTORT", "ARTISTIC", "EFFECTS_COLOR", "LIGHT", "USER_DEFINED", "BUBBLETEXT"}) {
        manager->OpenFilter(category, 0);
        uitest::RunPending();
        CheckEveryTab(*manager, *pane, category);
        ClosePage(*manager);
    }
    manager->SetImage(nullptr, nullptr, FALSE);
    manager.reset();
}

} // namespace

} // namespace edit_panel_on_screen_test
