// Every page of the editing library in the photo editor's task panel, on a private X server:
// each category of the panel's main menu, and each effect sheet the Effects page opens, with
// each of its tabs. Every control of the open page and of the panel around it lies inside the
// part of the task panel that shows (once scrolled to, where the panel is taller than its pane),
// and no two are drawn over one another.

#include "EditorTestFiles.h"

#include "core/RegKey.h"
#include "editing/EditMgr.h"
#include "editing/pages/TabFilterSheet.h"
#include "editing/panel/AltSelectionDlg.h"
#include "editing/panel/EditPanelDlg.h"
#include "editing/panel/FilterDlg.h"
#include "editing/panel/PanelResources.h"
#include "editing/testing/PanelLayout.h"
#include "photoeditor/EditorWindows.h"
#include "photoeditor/Settings.h"
#include "photoeditor/frame/EditorFrame.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/OnScreenCase.h"

#include <QAbstractButton>
#include <QDockWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(EditPanelOnScreen, EveryPageShowsWholeInTheTaskPanel)
{
    testsupport::RunOnScreenCase({.filter = "EditPanelOnScreenRun.DISABLED_EveryPage",
                                  .width = 1280,
                                  .height = 1024,
                                  .ignoreLeaks = true});
}

// The sheet's pages one after the other, as the user picks their tabs; where names them.
void CheckEveryTab(CQORPhotoEditorFrame& frame, const std::string& where)
{
    CEditMgr& manager = *frame.EditMgr();
    CFilterDlg& panel = *manager.GetPanel()->GetFilterDlg();
    auto* sheet = dynamic_cast<CTabFilterSheet*>(manager.GetCurrentSheet());
    ASSERT_NE(sheet, nullptr) << where;
    auto* scroller = qobject_cast<QScrollArea*>(frame.TaskPanelPane()->widget());
    ASSERT_NE(scroller, nullptr);
    for (int tab = 0; tab < sheet->Tabs()->count(); ++tab) {
        sheet->Tabs()->tabBar()->setCurrentIndex(tab);
        uitest::RunUntilDrawn();
        const std::string page = where + " tab " + std::to_string(tab);
        ASSERT_TRUE(panel.isVisible()) << page;
        const std::vector<QWidget*> controls = editingtest::ShownControls(panel);
        EXPECT_GT(controls.size(), 8u) << page << ": the page's controls and the panel's buttons show";
        // The image browser below takes its share of the window's height, so the panel may be
        // taller than its pane: each control is scrolled to as the user scrolls to it, and must
        // then show whole. Sideways the pane is as wide as the panel.
        EXPECT_EQ(scroller->horizontalScrollBar()->maximum(), 0) << page << ": the panel is wider than its pane";
        for (QWidget* control : controls) {
            scroller->ensureWidgetVisible(control, 0, 0);
            for (const std::string& fault :
                 editingtest::LayoutFaults({control}, editingtest::ScreenRect(*scroller->viewport())))
                ADD_FAILURE() << page << ": " << fault;
        }
        const QRect everywhere(-100000, -100000, 200000, 200000);
        for (const std::string& fault : editingtest::LayoutFaults(controls, everywhere))
            ADD_FAILURE() << page << ": " << fault;
        // And as the page's own window: its controls inside their group boxes, apart, and wide
        // enough for their texts.
        for (const std::string& fault : CheckLayout(&panel))
            ADD_FAILURE() << page << ": " << fault;
    }
}

void ClosePage(CQORPhotoEditorFrame& frame)
{
    frame.EditMgr()->GetPanel()->GetFilterDlg()->Button(IDC_FILTER_CANCEL)->click();
    uitest::RunPending();
    ASSERT_EQ(frame.EditMgr()->GetCurrentSheet(), nullptr);
}

TEST(EditPanelOnScreenRun, DISABLED_EveryPage)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by EditPanelOnScreen.EveryPageShowsWholeInTheTaskPanel";
    uitest::TestApplication();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    editortest::TestPlugIns plugIns;
    auto list = std::make_unique<EditorWindowList>();
    list->SetPlugIns(&plugIns.Get());
    CQORPhotoEditorFrame* frame = list->OpenNewWindow();
    frame->resize(1200, 960);
    frame->show();
    frame->AttachPicture(PictureHolder(editortest::MakePicture(400, 300, 1)));
    if (!frame->TaskPanelPane()->isVisible())
        editortest::MenuItem(*frame, {"檢視", "工作窗格"})->trigger();
    ASSERT_TRUE(uitest::RunUntil([&] { return frame->TaskPanelPane()->isVisible(); }));
    CEditMgr& manager = *frame->EditMgr();
    CAltSelectionDlg* menu = manager.GetPanel()->GetAltSelectionDlg();

    // The panel's main menu: a click on a category's link opens its sheet.
    for (const char* category :
         {"EXPOSURE", "COLOR", "REDEYE", "SHARPNESS", "NOISE", "RESIZE", "CROP", "ROTATE", "EFFECTS", "BUBBLETEXT"}) {
        Q_EMIT menu->Browser()->anchorClicked(QUrl(QString("#") + category));
        uitest::RunPending();
        CheckEveryTab(*frame, category);
        if (std::string(category) == "RESIZE")
            QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromUtf8(shot));
        ClosePage(*frame);
    }
    // The sheets of the effects that have settings, as a double click in the Effects page
    // opens them.
    for (const char* category : {"DISTORT", "ARTISTIC", "EFFECTS_COLOR", "LIGHT", "USER_DEFINED"}) {
        manager.OpenFilter(category, 0);
        uitest::RunPending();
        CheckEveryTab(*frame, category);
        ClosePage(*frame);
    }
    frame->close();
    list.reset();
    uitest::DeleteDeferred();
    DeleteRegistryKeyTree(HKEY_CURRENT_USER, kPhotoEditorSettingsPath);
}

} // namespace
