// The viewer frame's panes: the histogram, magnifier and navigator commands, the page strip,
// the header and footer texts, and the switch to a decoder's own view and back.

#include "AppTestSupport.h"
#include "app/CommandLine.h"
#include "app/Frames.h"
#include "app/ViewerResources.h"
#include "core/OptionsViewer.h"
#include "core/RegKey.h"
#include "imageview/PlugInView.h"
#include "platform/files/Paths.h"
#include "platform/ui/ValueStore.h"
#include "testsupport/TempDir.h"
#include "editing/widgets/HistogramCtrl.h"
#include "viewer/TextOverlays.h"
#include "viewer/VImageView.h"
#include "viewer/ViewerPanes.h"

#include <QApplication>
#include <QDockWidget>
#include <QSlider>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>

using apptest::AppFixture;
using apptest::WriteBmp;

namespace {

constexpr char kPlugInsKey[] = "Software\\Qor Systems\\PlugIns";

class ViewerPanesTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // Each case starts from the panes' first layout.
        SetUserValueStore(MakeMemoryValueStore());
        // The decoder that shows "lvv" files in its own view joins the program's plug-ins.
        std::filesystem::copy_file(LUMVEX_VIEW_MODULE, shared_.file("IDP_View.zpm"));
        RegKey key;
        key.Open(HKEY_CURRENT_USER, kPlugInsKey);
        key.WriteString("PIFolder", shared_.path().c_str());
    }
    void TearDown() override
    {
        AppFixture::TearDown();
        SetUserValueStore({});
        RegKey key;
        key.Open(HKEY_CURRENT_USER, kPlugInsKey);
        key.DeleteValue("PIFolder");
    }

    std::string Bmp(const char* name)
    {
        const std::string path = files_.file(name);
        WriteBmp(path, 40, 30);
        return path;
    }

    std::string Clip(const char* name)
    {
        const std::string path = files_.file(name);
        std::ofstream(path, std::ios::binary) << "LVXS w=4 h=4";
        return path;
    }

    // Answers the next modal dialog with Cancel, keeping its title.
    void CancelNextDialog()
    {
        QTimer::singleShot(0, [this] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                dialogTitles.push_back(dialog->windowTitle().toStdString());
                dialog->close();
            }
        });
    }

    testsupport::TempDir shared_;
    testsupport::TempDir files_;
    std::vector<std::string> dialogTitles;
};

TEST_F(ViewerPanesTest, TheThreePanesFillForTheCurrentPicture)
{
    Viewer* viewer = OpenViewerOn({}, true);
    OpenIn(viewer, {Bmp("grey.bmp")});
    ASSERT_TRUE(viewer->RouteCommand(ID_VIEWER_HISTOGRAM_PANE));
    ASSERT_TRUE(viewer->RouteCommand(ID_VIEWER_MAGNIFIER_PANE));
    ASSERT_TRUE(viewer->RouteCommand(ID_VIEWER_NAVIGATOR_PANE));
    uitest::RunPending();
    for (UINT id : {ID_VIEWER_HISTOGRAM_PANE, ID_VIEWER_MAGNIFIER_PANE, ID_VIEWER_NAVIGATOR_PANE})
        EXPECT_TRUE(viewer->IsPaneVisible(id)) << id;
    const int* counts = viewer->GetHistogramBar()->GetGraph()->Counts(3);
    ASSERT_NE(counts, nullptr) << "the histogram counted the picture";
    EXPECT_EQ(*std::max_element(counts, counts + 256), 40 * 30) << "one grey";
    EXPECT_NE(viewer->GetPictures()->GetImageView()->GetMagnifierWindow(), nullptr);
    EXPECT_NE(viewer->GetPictures()->GetImageView()->GetOverviewWindow(), nullptr);

    CmdUI ui(ID_VIEWER_HISTOGRAM_PANE);
    viewer->RouteUpdate(ui);
    EXPECT_TRUE(ui.IsEnabled());
    EXPECT_EQ(ui.Check().value_or(-1), 1);

    viewer->GetPictures()->SetZoom(1.05, false);
    EXPECT_EQ(viewer->GetNavigatorBar()->GetZoomRow()->ZoomSlider()->value(), 10) << "the slider follows the zoom";
    ASSERT_TRUE(viewer->RouteCommand(ID_VIEWER_HISTOGRAM_PANE));
    EXPECT_FALSE(viewer->IsPaneVisible(ID_VIEWER_HISTOGRAM_PANE));
}

TEST_F(ViewerPanesTest, ASinglePagePictureNeverShowsThePageStrip)
{
    Viewer* viewer = OpenViewerOn({}, true);
    OpenIn(viewer, {Bmp("one.bmp")});
    viewer->RouteCommand(ID_VIEWER_PAGE_STRIP_PANE);
    EXPECT_FALSE(viewer->IsPaneVisible(ID_VIEWER_PAGE_STRIP_PANE));
    CmdUI ui(ID_VIEWER_PAGE_STRIP_PANE);
    viewer->RouteUpdate(ui);
    EXPECT_FALSE(ui.IsEnabled());
    EXPECT_EQ(ui.Check().value_or(-1), 0);
}

TEST_F(ViewerPanesTest, SwitchingTheTextsOffErasesThemAndEmptyTextsOpenTheDialog)
{
    Viewer* viewer = OpenViewerOn({}, true);
    OpenIn(viewer, {Bmp("one.bmp")});
    CancelNextDialog();
    viewer->RouteCommand(2375);
    EXPECT_EQ(dialogTitles, std::vector<std::string>{"檢視視窗之頁首/頁尾"}) << "both texts empty: the dialog";

    TextOverlaySettings settings;
    settings.Load(kOptionsKeyPath, kViewerCaption);
    settings.header.text = "header";
    settings.header.enabled = 1;
    settings.Save(kOptionsKeyPath, kViewerCaption);
    viewer->ApplyTextOverlays();
    VImageView* view = viewer->GetPictures()->GetImageView();
    EXPECT_EQ(view->GetOverlays().header.enabled, 1);
    EXPECT_EQ(view->GetOverlays().header.text, "header");

    viewer->RouteCommand(2375);
    settings.Load(kOptionsKeyPath, kViewerCaption);
    EXPECT_EQ(settings.header.enabled, 0);
    EXPECT_EQ(settings.footer.enabled, 0);
    EXPECT_EQ(view->GetOverlays().header.enabled, 0) << "the view was handed the texts switched off";
    CmdUI ui(2375);
    viewer->RouteUpdate(ui);
    EXPECT_EQ(ui.Check().value_or(-1), 0);

    viewer->RouteCommand(2375);
    EXPECT_EQ(view->GetOverlays().header.enabled, 1);
    viewer->RouteUpdate(ui);
    EXPECT_EQ(ui.Check().value_or(-1), 1);
}

TEST_F(ViewerPanesTest, AMediaEntryTakesTheViewAndTheNextStillPictureBringsThePanesBack)
{
    Viewer* viewer = OpenViewerOn({}, true);
    OpenIn(viewer, {Bmp("still.bmp")});
    viewer->RouteCommand(ID_VIEWER_HISTOGRAM_PANE);
    viewer->RouteCommand(ID_VIEWER_NAVIGATOR_PANE);
    ASSERT_TRUE(viewer->IsPaneVisible(ID_VIEWER_HISTOGRAM_PANE));
    ASSERT_FALSE(viewer->IsPaneVisible(ID_VIEWER_MAGNIFIER_PANE));

    const std::string clip = Clip("clip.lvv");
    OpenIn(viewer, {clip});
    ASSERT_TRUE(viewer->IsPlugInViewActive());
    EXPECT_EQ(viewer->GetPlugInView()->GetEntry(), clip);
    EXPECT_TRUE(viewer->GetPlugInView()->isVisible());
    EXPECT_FALSE(viewer->GetPictures()->GetImageView()->GetImageWindow()->isVisible());
    for (UINT id : {ID_VIEWER_HISTOGRAM_PANE, ID_VIEWER_NAVIGATOR_PANE, ID_VIEWER_MAGNIFIER_PANE})
        EXPECT_FALSE(viewer->IsPaneVisible(id)) << id;
    CmdUI ui(ID_VIEWER_HISTOGRAM_PANE);
    viewer->RouteUpdate(ui);
    EXPECT_FALSE(ui.IsEnabled()) << "no histogram of a view";

    OpenIn(viewer, {Bmp("after.bmp")});
    EXPECT_FALSE(viewer->IsPlugInViewActive());
    EXPECT_FALSE(viewer->GetPlugInView()->isVisible());
    EXPECT_TRUE(viewer->GetPictures()->GetImageView()->GetImageWindow()->isVisible());
    EXPECT_TRUE(viewer->IsPaneVisible(ID_VIEWER_HISTOGRAM_PANE));
    EXPECT_TRUE(viewer->IsPaneVisible(ID_VIEWER_NAVIGATOR_PANE));
    EXPECT_FALSE(viewer->IsPaneVisible(ID_VIEWER_MAGNIFIER_PANE)) << "exactly the panes the view hid";
}

} // namespace
