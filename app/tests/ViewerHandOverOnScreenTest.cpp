// The browser's hand-over to its own viewer on a real X server: a double-click on a picture in
// the browser's list shows the viewer in the browser's place, and leaving the viewer (Escape)
// brings the browser back with the picture it showed last selected. An Xvfb of its own runs
// this executable's on-screen case; skipped with a message where Xvfb is missing.

#include "AppTestSupport.h"

#include "BrowserListSupport.h"
#include "testsupport/TempDir.h"
#include "testsupport/OnScreenCase.h"

#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

TEST(ViewerHandOverOnScreen, ADoubleClickShowsTheViewerAndLeavingItBringsTheBrowserBack)
{
    testsupport::RunOnScreenCase({.filter = "ViewerHandOverOnScreenRun.DISABLED_DoubleClickAndLeave",
                                  .screenshot = testsupport::Screenshot::None});
}

// Run by the case above on its X server.
class ViewerHandOverOnScreenRun : public apptest::AppFixture {};

TEST_F(ViewerHandOverOnScreenRun, DISABLED_DoubleClickAndLeave)
{
    ASSERT_TRUE(std::getenv("LUMVEX_SCREENSHOT")) << "run by ViewerHandOverOnScreen";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    testsupport::TempDir pictures("lumvex-handover-pictures");
    for (const char* name : {"a.ppm", "b.ppm", "c.ppm"}) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(QString::fromStdString(pictures.file(name)), "PPM"));
    }

    Start();
    CBrowser* browser = app->OpenBrowser(nullptr);
    ASSERT_NE(browser, nullptr);
    browser->NavigateToPath(pictures.path().c_str());
    ASSERT_TRUE(uitest::RunUntil([&] { return browser->isVisible(); }, 10000));
    IBrowserList* list = browser->GetCurrentList();
    ASSERT_TRUE(uitest::RunUntil([&] { return list->GetItemCount() == 3; }, 10000));
    ASSERT_NE(browser->GetFileListController(), nullptr) << "the program hosts the controller's list";

    const std::string name = browser->GetFileListController()->GetEntryForFetch(1)->GetName();
    ASSERT_TRUE(apptest::ClickListItem(*browser, 1, true));

    ASSERT_TRUE(uitest::RunUntil([&] { return browser->isHidden(); }, 10000)) << "the browser made way";
    auto* viewer = dynamic_cast<Viewer*>(browser->GetOwnViewer());
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(uitest::RunUntil([&] { return viewer->isVisible(); }, 10000));
    EXPECT_EQ(viewer->GetOwnerBrowser(), browser);

    viewer->OnCommand(2326); // Escape
    ASSERT_TRUE(uitest::RunUntil([&] { return browser->isVisible(); }, 10000));
    EXPECT_TRUE(uitest::RunUntil([&] { return viewer->isHidden(); }, 10000));
    CDirRefTable selected;
    list->GetEntries(selected, false);
    ASSERT_EQ(selected.GetCount(), 1);
    EXPECT_EQ(selected[0]->GetName(), name);
}

} // namespace
