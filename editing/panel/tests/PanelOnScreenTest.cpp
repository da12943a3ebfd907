// The edit panel's windows on a real X server, grabbed from the screen: the category chooser with
// its colour link disabled for a 16-bit grey picture, the filter panel around a test sheet, and
// the preview bar showing a picture in both views. Skipped with a message where Xvfb is missing.

#include "editing/panel/EditPreviewBar.h"
#include "editing/panel/FilterDlg.h"
#include "editing/panel/PanelResources.h"
#include "editing/panel/SelectionDlg.h"
#include "editing/panel/tests/PanelTestSupport.h"
#include "editing/testing/RecordingFilterCB.h"
#include "editing/view/EditDIBView.h"
#include "editing/widgets/LinkButtons.h"

#include "platform/settings/Registry.h"
#include "platform/ui/TestGrab.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/OnScreenCase.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 640;
constexpr QPoint kWindowAt(40, 40);

testsupport::OnScreenCase Case(const char* filter)
{
    return {.filter = filter,
            .width = kScreenWidth,
            .height = kScreenHeight,
            .inspect = [](const QImage& shot) {
                const QImage screen = shot.convertToFormat(QImage::Format_RGB32);
                EXPECT_GT(uitest::DistinctColours(screen, QRect(kWindowAt, QSize(200, 300))), 8u);
            }};
}

TEST(PanelOnScreen, TheChooserWithADisabledCategory)
{
    testsupport::RunOnScreenCase(Case("PanelOnScreenRun.DISABLED_Chooser"));
}

TEST(PanelOnScreen, TheFilterPanelAroundASheet)
{
    testsupport::RunOnScreenCase(Case("PanelOnScreenRun.DISABLED_FilterPanel"));
}

TEST(PanelOnScreen, ThePreviewBarWithBothViews)
{
    testsupport::RunOnScreenCase(Case("PanelOnScreenRun.DISABLED_PreviewBar"));
}

class PanelOnScreenRun : public ::testing::Test {
protected:
    // Shows the window at its place and answers the screen once it is drawn.
    QImage ShowAndGrab(QWidget& window)
    {
        window.move(kWindowAt);
        window.show();
        EXPECT_TRUE(uitest::RunUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); },
                                     10000));
        uitest::RunUntilDrawn();
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        const char* shot = std::getenv("LUMVEX_SCREENSHOT");
        EXPECT_TRUE(shot && screen.save(QString::fromUtf8(shot)));
        return screen.convertToFormat(QImage::Format_RGB32);
    }

    void SetUp() override
    {
        ASSERT_TRUE(std::getenv("LUMVEX_SCREENSHOT")) << "run by the PanelOnScreen cases";
        uitest::TestApplication();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    }

    RecordingFilterCB manager_;
};

TEST_F(PanelOnScreenRun, DISABLED_Chooser)
{
    for (const char* category :
         {"EXPOSURE", "COLOR", "REDEYE", "SHARPNESS", "NOISE", "RESIZE", "CROP", "ROTATE", "EFFECTS"})
        manager_.categoryFormats[category] = {40, 80};
    manager_.categoryFormats["COLOR"] = {40};
    manager_.undoCount = 1;
    manager_.undoDescription = "銳利化";
    CSelectionDlg chooser;
    chooser.Create(nullptr);
    chooser.SetEditMgr(&manager_);
    chooser.SetBitDepth(80);
    chooser.UpdateButtons();
    chooser.OnSurfaceMouseMove(chooser.Link(26439)->geometry().center());
    const QImage screen = ShowAndGrab(chooser);
    EXPECT_FALSE(chooser.Link(26439)->isEnabled());
    const QRect colour(chooser.Link(26439)->mapToGlobal(QPoint(0, 0)), chooser.Link(26439)->size());
    const QRect noise(chooser.Link(26442)->mapToGlobal(QPoint(0, 0)), chooser.Link(26442)->size());
    EXPECT_GT(uitest::DistinctColours(screen, noise), 4u);
    EXPECT_GT(uitest::DistinctColours(screen, colour), 2u) << "the disabled link is drawn too";
    const QRect text(chooser.mapToGlobal(chooser.DescriptionArea().topLeft()), chooser.DescriptionArea().size());
    EXPECT_GT(uitest::DistinctColours(screen, text), 2u) << "the colour-depth notice";
}

TEST_F(PanelOnScreenRun, DISABLED_FilterPanel)
{
    RegDeleteTree(HKEY_CURRENT_USER, "Software\\Qor Systems\\Fenwork");
    paneltest::SharpnessLikeSheet sheet;
    CFilterDlg panel;
    panel.Create(nullptr);
    panel.SetEditMgr(&manager_);
    FilterInfo info{};
    sheet.Attach(&info, &manager_);
    manager_.sheet = &sheet;
    panel.AttachSheet(&sheet);
    sheet.resize(panel.SheetArea().size());
    panel.RestorePreviewBarState();
    const QImage screen = ShowAndGrab(panel);
    const QRect area(panel.mapToGlobal(panel.SheetArea().topLeft()), panel.SheetArea().size());
    EXPECT_GT(uitest::DistinctColours(screen, area), 4u) << "the sheet with its tab";
    QAbstractButton* done = panel.Button(IDC_FILTER_DONE);
    EXPECT_GT(uitest::DistinctColours(screen, QRect(done->mapToGlobal(QPoint(0, 0)), done->size())), 2u);
    panel.DestroySheetWindow();
}

TEST_F(PanelOnScreenRun, DISABLED_PreviewBar)
{
    auto picture = std::unique_ptr<Dib, void (*)(Dib*)>(NewDib(300, 200, 24), DeleteDib);
    for (LONG y = 0; y < 200; ++y)
        for (LONG x = 0; x < 300; ++x)
            picture->SetPixel24(x, y, static_cast<int>(RGB(x * 255 / 300, y * 255 / 200, 128)));
    CEditPreviewBar bar;
    bar.Create(nullptr);
    bar.SetEditMgr(&manager_);
    bar.resize(220, 2 * 160 + CEditPreviewBar::kRowHeight);
    bar.SetPicture(picture.get());
    bar.SetAfterPicture(picture.get());
    bar.SetZoomLevel(kPreviewFit);
    const QImage screen = ShowAndGrab(bar);
    EXPECT_EQ(bar.Level(), 16) << "fitted on the views' sizes once shown: 2/3 of 300 x 200";
    for (CEditDIBView* view : {bar.BeforeView(), bar.AfterView()}) {
        const QRect shown(view->mapToGlobal(QPoint(0, 0)), view->size());
        EXPECT_GT(uitest::DistinctColours(screen, shown), 50u) << "the picture in both views";
    }
}

} // namespace
