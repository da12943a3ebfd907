// The viewer frame's editing: the editing mode hides exactly the visible panes and bars and
// brings them back, its panes and the editing library's windows, a tool opened directly that
// ends the mode with its picture, and the quick edits with undo through the frame's routing.

#include "AppTestSupport.h"
#include "app/CommandLine.h"
#include "app/Frames.h"
#include "app/ViewerResources.h"
#include "core/Options.h"
#include "core/OptionsFeatures.h"
#include "core/OptionsViewer.h"
#include "editing/pages/CropDlg.h"
#include "editing/pages/ExposureDlg.h"
#include "editing/tools/CropTool.h"
#include "platform/ui/ValueStore.h"
#include "testsupport/TempDir.h"
#include "viewer/EditPanes.h"
#include "viewer/VImageView.h"

#include <QApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include <cstring>

using apptest::AppFixture;
using apptest::WriteBmp;

namespace {

class ViewerEditingTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        SetUserValueStore(MakeMemoryValueStore());
    }
    void TearDown() override
    {
        AppFixture::TearDown();
        SetUserValueStore({});
    }

    std::string Bmp(const char* name)
    {
        const std::string path = files_.file(name);
        WriteBmp(path, 40, 30);
        return path;
    }

    testsupport::TempDir files_;
};

struct Layout {
    bool histogram, navigator, magnifier, properties, pageStrip, menu, toolBar, statusBar;
};

void Apply(Viewer* viewer, const Layout& layout)
{
    const std::pair<UINT, bool> panes[] = {
        {ID_VIEWER_HISTOGRAM_PANE, layout.histogram},   {ID_VIEWER_NAVIGATOR_PANE, layout.navigator},
        {ID_VIEWER_MAGNIFIER_PANE, layout.magnifier},   {ID_VIEWER_PROPERTIES_PANE, layout.properties},
        {ID_VIEWER_PAGE_STRIP_PANE, layout.pageStrip},
    };
    for (const auto& [id, visible] : panes)
        viewer->GetPane(id)->setVisible(visible);
    viewer->menuWidget()->setVisible(layout.menu);
    viewer->GetMainToolBar()->setVisible(layout.toolBar);
    viewer->statusBar()->setVisible(layout.statusBar);
    uitest::RunPending();
}

Layout Read(Viewer* viewer)
{
    const auto shown = [viewer](UINT id) { return !viewer->GetPane(id)->isHidden(); };
    return Layout{shown(ID_VIEWER_HISTOGRAM_PANE),  shown(ID_VIEWER_NAVIGATOR_PANE),
                  shown(ID_VIEWER_MAGNIFIER_PANE),  shown(ID_VIEWER_PROPERTIES_PANE),
                  shown(ID_VIEWER_PAGE_STRIP_PANE), !viewer->menuWidget()->isHidden(),
                  !viewer->GetMainToolBar()->isHidden(), !viewer->statusBar()->isHidden()};
}

bool operator==(const Layout& a, const Layout& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::ostream& operator<<(std::ostream& out, const Layout& l)
{
    return out << l.histogram << l.navigator << l.magnifier << l.properties << l.pageStrip << l.menu << l.toolBar
               << l.statusBar;
}

} // namespace

TEST_F(ViewerEditingTest, TheModeHidesExactlyTheVisiblePanesAndLeavingRestoresThem)
{
    Viewer* viewer = OpenViewerOn({Bmp("layout.bmp")}, true);
    const Layout layouts[] = {
        {false, false, false, false, false, true, true, true},
        {true, false, true, false, false, true, false, true},
        {true, true, true, true, true, false, false, false},
        {false, true, false, true, false, true, true, false},
    };
    for (const Layout& start : layouts) {
        Apply(viewer, start);
        const Layout before = Read(viewer);
        ASSERT_TRUE(viewer->RouteCommand(ID_VIEWER_EDIT_MODE));
        uitest::RunPending();
        ASSERT_TRUE(viewer->IsEditMode()) << before;
        const Layout editing = Read(viewer);
        EXPECT_FALSE(editing.histogram || editing.navigator || editing.magnifier || editing.properties ||
                     editing.pageStrip || editing.menu || editing.toolBar)
            << before;
        EXPECT_TRUE(editing.statusBar) << "the editing mode reports its progress there";
        EXPECT_FALSE(viewer->GetEditPanel()->isHidden());
        EXPECT_FALSE(viewer->GetEditToolBar()->isHidden());
        EXPECT_EQ(viewer->centralWidget(), viewer->GetViewTabs());
        // The preview pane holds the library's before/after views; the image view waits hidden.
        EXPECT_TRUE(viewer->GetPictures()->GetImageWindow()->isHidden());
        EXPECT_EQ(viewer->GetPreviewBar()->parentWidget(), viewer->GetPreviewPane());

        ASSERT_TRUE(viewer->RouteCommand(ID_VIEWER_FINISH_EDITING));
        uitest::RunPending();
        EXPECT_FALSE(viewer->IsEditMode());
        // The page strip is restored, then follows the picture again: one page has no strip.
        Layout expected = before;
        expected.pageStrip = false;
        EXPECT_EQ(Read(viewer), expected);
        EXPECT_TRUE(viewer->GetEditPanel()->isHidden());
        EXPECT_TRUE(viewer->GetPreviewPane()->isHidden());
        EXPECT_TRUE(viewer->GetEditToolBar()->isHidden());
        EXPECT_EQ(viewer->centralWidget(), viewer->GetPictures()->GetImageWindow());
        EXPECT_TRUE(viewer->GetPictures()->GetImageWindow()->isEnabled());
    }
}

TEST_F(ViewerEditingTest, TheEditPanelHasNoCloseButtonAndThePreviewReachesTheManager)
{
    Viewer* viewer = OpenViewerOn({Bmp("panel.bmp")}, true);
    ASSERT_TRUE(viewer->RouteCommand(ID_VIEWER_EDIT_MODE));
    uitest::RunPending();
    CEditPanel* panel = viewer->GetEditPanel();
    EXPECT_FALSE(panel->features() & QDockWidget::DockWidgetClosable);
    EXPECT_GE(panel->minimumSizeHint().width(), 200);
    EXPECT_GE(panel->minimumSizeHint().height(), 160);
    CEditMgr& manager = viewer->GetEditing()->EditMgr();
    EXPECT_EQ(viewer->GetPreviewBar()->GetEditMgr(), &manager);
    viewer->GetEditing()->ShowPanes(TRUE);
    uitest::RunPending();
    EXPECT_TRUE(manager.IsPreviewVisible());
    viewer->GetEditing()->ShowPanes(FALSE);
    uitest::RunPending();
    EXPECT_FALSE(manager.IsPreviewVisible());
    // The editing library was handed the picture: the edit view, the current tab and the
    // preview bar show it.
    Dib* picture = manager.GetWorkingPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetWidth(), 40);
    EXPECT_EQ(viewer->GetViewTabs()->GetEditView()->GetDib(), picture);
    EXPECT_EQ(viewer->GetViewTabs()->GetCurrentView()->GetDib(), picture);
    EXPECT_EQ(manager.GetPreviewBar()->BeforeView()->GetDib(), picture);
    viewer->RouteCommand(ID_VIEWER_FINISH_EDITING);
}

TEST_F(ViewerEditingTest, AToolEnteredDirectlyLeavesTheModeWithItsPictureAndUndo)
{
    Viewer* viewer = OpenViewerOn({Bmp("crop.bmp")}, true);
    ASSERT_TRUE(viewer->RouteCommand(ID_VIEWER_CROP));
    uitest::RunPending();
    ASSERT_TRUE(viewer->IsEditMode());
    ViewerEditing* editing = viewer->GetEditing();
    EXPECT_TRUE(editing->GetApplyEditOnEnd());
    // The crop sheet opens with its tool in the edit view.
    EXPECT_TRUE(messageBoxes.empty());
    EXPECT_NE(dynamic_cast<CCropDlgParent*>(editing->EditMgr().GetCurrentSheet()), nullptr);
    EXPECT_NE(dynamic_cast<CCropTool*>(editing->EditMgr().GetTool()), nullptr);

    editing->ShowEditTab("裁剪");
    EXPECT_TRUE(viewer->GetViewTabs()->IsEditTabShown());
    EXPECT_EQ(viewer->GetViewTabs()->GetCurrentTab(), CViewTabManager::kEditTab);
    // What the manager's Apply hands over.
    Dib* cropped = NewDib(20, 10, 24);
    editing->SetEditedImage(cropped, nullptr, "裁剪", FALSE);
    uitest::RunPending();

    EXPECT_FALSE(viewer->IsEditMode());
    EXPECT_FALSE(viewer->GetViewTabs()->IsEditTabShown());
    EXPECT_TRUE(viewer->GetPictures()->ShowsEditedPicture());
    Image* shown = viewer->GetPictures()->GetImageView()->GetImage();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetPageWidth(-1), 20);
    CmdUI undo(ID_VIEWER_UNDO);
    viewer->RouteUpdate(undo);
    EXPECT_TRUE(undo.IsEnabled());
    EXPECT_EQ(undo.Text(), std::string("復原(&N) 裁剪       Ctrl+Z"));

    ASSERT_TRUE(viewer->RouteCommand(ID_VIEWER_UNDO));
    EXPECT_EQ(viewer->GetPictures()->GetImageView()->GetImage()->GetPageWidth(-1), 40);
}

TEST_F(ViewerEditingTest, TheExposureSheetAppliesIntoTheHistoryAndUndoes)
{
    Viewer* viewer = OpenViewerOn({Bmp("exposure.bmp")}, true);
    ASSERT_TRUE(viewer->RouteCommand(ID_VIEWER_EDIT_MODE));
    uitest::RunPending();
    CEditMgr& manager = viewer->GetEditing()->EditMgr();
    // The chooser's exposure link.
    viewer->GetEditPanel()->GetPanelDlg()->GetSelectionDlg()->OnLink(26438);
    uitest::RunPending();
    auto* sheet = dynamic_cast<CExposureDlg*>(manager.GetCurrentSheet());
    ASSERT_NE(sheet, nullptr);
    sheet->SelectPage(1); // the brightness page, after the automatic exposure page
    CViewTabManager* tabs = viewer->GetViewTabs();
    EXPECT_TRUE(tabs->IsEditTabShown());
    EXPECT_EQ(tabs->GetCurrentTab(), CViewTabManager::kEditTab);
    EXPECT_EQ(tabs->TabLabel(CViewTabManager::kEditTab).toStdString(), "預覽: 亮度");

    sheet->BrightnessPage().GammaSlider().SetPos(75);
    manager.OnTimer(CEditMgr::kPreviewTimer);
    EXPECT_TRUE(tabs->GetEditView()->HasPreview());
    const QImage shot = viewer->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(viewer->GetEditPanel()->isVisible());
    EXPECT_TRUE(tabs->isVisible());

    viewer->GetEditPanel()->GetPanelDlg()->GetFilterDlg()->OnApply();
    uitest::RunPending();
    CmdUI undo(ID_VIEWER_UNDO);
    viewer->RouteUpdate(undo);
    EXPECT_TRUE(undo.IsEnabled());
    EXPECT_EQ(undo.Text(), std::string("復原(&N) 亮度       Ctrl+Z"));
    Dib* edited = viewer->GetEditing()->History().GetCurrent();
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(tabs->GetEditView()->GetDib(), edited) << "the edit view shows the applied picture";

    ASSERT_TRUE(viewer->RouteCommand(ID_VIEWER_UNDO));
    EXPECT_EQ(viewer->GetEditing()->History().GetPosition(), 0);
    EXPECT_NE(manager.GetWorkingPicture(), edited) << "the unedited picture is edited again";
    viewer->RouteCommand(ID_VIEWER_FINISH_EDITING);
}

TEST_F(ViewerEditingTest, StatusBarProgressUsesTheLoadTimePane)
{
    Viewer* viewer = OpenViewerOn({Bmp("progress.bmp")}, true);
    viewer->statusBar()->show();
    ViewerEditing* editing = viewer->GetEditing();
    editing->BeginProgress(0, nullptr);
    EXPECT_EQ(viewer->GetPaneProgress(kStatusLoadTime), 0);
    editing->ReportProgress(50, 100);
    EXPECT_EQ(viewer->GetPaneProgress(kStatusLoadTime), 5000);
    editing->ReportProgress(51, 100);
    EXPECT_EQ(viewer->GetPaneProgress(kStatusLoadTime), 5000);
    editing->ReportProgress(100, 100);
    EXPECT_EQ(viewer->GetPaneProgress(kStatusLoadTime), 5000);
    editing->EndProgress();
    EXPECT_EQ(viewer->GetPaneProgress(kStatusLoadTime), 0);
}

TEST_F(ViewerEditingTest, EditingNeedsNoCatalogue)
{
    catalogue = {};
    catalogue.started = 1;
    catalogue.answer = 700; // the catalogue refuses the connection
    Viewer* viewer = OpenViewerOn({Bmp("nocatalogue.bmp")}, true);
    for (int entry = 0; entry < 2; ++entry) {
        ASSERT_TRUE(viewer->RouteCommand(ID_VIEWER_EDIT_MODE));
        EXPECT_TRUE(viewer->IsEditMode()) << entry;
        EXPECT_TRUE(viewer->isVisible());
        viewer->RouteCommand(ID_VIEWER_FINISH_EDITING);
        EXPECT_FALSE(viewer->IsEditMode());
    }
    EXPECT_LE(messageBoxes.size(), 1u) << "the refusal is told once";
}

TEST_F(ViewerEditingTest, ZAndEBelongToTheEditingLibraryOnlyWhileAToolEdits)
{
    Viewer* viewer = OpenViewerOn({Bmp("keys.bmp")}, true);
    ASSERT_TRUE(viewer->RouteCommand(ID_VIEWER_EDIT_MODE));
    uitest::RunPending();
    CEditMgr& manager = viewer->GetEditing()->EditMgr();
    QWidget* target = viewer->GetViewTabs();
    const auto send = [target](QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(type, key, modifiers);
        QApplication::sendEvent(target, &event);
    };

    // Not consumed here, the keys go on to the frame's accelerators (which may open dialogs).
    const auto taken = [viewer](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        return viewer->TranslateEditingKey(event);
    };
    EXPECT_FALSE(taken(Qt::Key_Z)) << "no tool edits yet";
    EXPECT_FALSE(taken(Qt::Key_E));
    viewer->GetEditing()->ShowEditTab("tool");
    // Z held shows the unedited picture (the current tab), E held the clipping warning.
    CViewTabManager* tabs = viewer->GetViewTabs();
    send(QEvent::KeyPress, Qt::Key_Z);
    EXPECT_EQ(tabs->GetCurrentTab(), CViewTabManager::kCurrentTab);
    send(QEvent::KeyRelease, Qt::Key_Z);
    EXPECT_EQ(tabs->GetCurrentTab(), CViewTabManager::kEditTab);

    send(QEvent::KeyPress, Qt::Key_E);
    EXPECT_TRUE(manager.GetShowWarning());
    send(QEvent::KeyRelease, Qt::Key_E);
    EXPECT_FALSE(manager.GetShowWarning());

    // With Ctrl or Shift the keys are the frame's commands again, and other keys always are.
    EXPECT_FALSE(taken(Qt::Key_Z, Qt::ControlModifier));
    EXPECT_FALSE(taken(Qt::Key_E, Qt::ShiftModifier));
    EXPECT_FALSE(taken(Qt::Key_X));
    viewer->GetEditing()->EndEditSession();
    viewer->RouteCommand(ID_VIEWER_FINISH_EDITING);
}

TEST_F(ViewerEditingTest, TheEditViewsPaintWithTheDisplayGammaAndTheColourSwitch)
{
    Viewer* viewer = OpenViewerOn({Bmp("gamma.bmp")}, true);
    COptions* options = viewer->GetOptions();
    {
        LockedSharedPtr<CDisplayOptions> area = options->GetDisplayOptions();
        LockHolder<CDisplayOptions> display(area);
        display->useGamma = 1;
        display->gammaVal = 2.0;
        LockedSharedPtr<CColorMgtOptions> colourArea = options->GetColorMgtOptions();
        LockHolder<CColorMgtOptions> colour(colourArea);
        colour->enabled = 0;
        colour->enabledEditor = 1;
        colour->monitorProfile = "sRGB";
        colour->inputProfile = "sRGB";
    }
    ASSERT_TRUE(viewer->RouteCommand(ID_VIEWER_EDIT_MODE));
    uitest::RunPending();
    CViewTabManager* tabs = viewer->GetViewTabs();
    const auto gamma = [](CEditDIBView* view) {
        ViewState state;
        view->GetViewState(&state);
        return state.gamma;
    };
    for (CEditDIBView* view : {tabs->GetCurrentView(), tabs->GetEditView()}) {
        EXPECT_DOUBLE_EQ(gamma(view), 2.0);
        EXPECT_FALSE(view->IsColorManagementOn());
    }
    // The switch ("[") reaches the edit views at once, both ways.
    ASSERT_TRUE(viewer->OnCommand(2862));
    EXPECT_TRUE(tabs->GetEditView()->IsColorManagementOn());
    EXPECT_EQ(tabs->GetEditView()->GetDisplayProfile(), "sRGB");
    ASSERT_TRUE(viewer->OnCommand(2862));
    EXPECT_FALSE(tabs->GetEditView()->IsColorManagementOn());
    viewer->RouteCommand(ID_VIEWER_FINISH_EDITING);
    {
        LockedSharedPtr<CDisplayOptions> area = options->GetDisplayOptions();
        LockHolder<CDisplayOptions> display(area);
        display->useGamma = 0;
    }
    ASSERT_TRUE(viewer->RouteCommand(ID_VIEWER_EDIT_MODE));
    EXPECT_DOUBLE_EQ(gamma(tabs->GetCurrentView()), 1.0);
    viewer->RouteCommand(ID_VIEWER_FINISH_EDITING);
}
