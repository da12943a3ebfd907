// The browser's panes and task pane on a real X server: Folders, Organize, Preview and the
// image basket docked around the list of pictures, and after one click on a picture the task
// pane holds the commands of a single selected picture. The window is saved as a picture for
// a look (LUMVEX_SCREENSHOT). An Xvfb of its own runs this executable's on-screen case;
// skipped with a message where Xvfb is missing.

#include "AppTestSupport.h"

#include "BrowserListSupport.h"
#include "model/FolderFactory.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"
#include "testsupport/OnScreenCase.h"

#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>


namespace {

TEST(BrowserTaskPaneOnScreen, APictureClickedShowsItsCommandsInTheTaskPane)
{
    testsupport::RunOnScreenCase({.filter = "BrowserTaskPaneOnScreenRun.DISABLED_ClickAPicture",
                                  .width = 1280,
                                  .height = 900,
                                  .screenshot = testsupport::Screenshot::OfWindow});
}

// Run by the case above on its X server.
class BrowserTaskPaneOnScreenRun : public apptest::AppFixture {};

TEST_F(BrowserTaskPaneOnScreenRun, DISABLED_ClickAPicture)
{
    const char* screenshot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(screenshot) << "run by BrowserTaskPaneOnScreen";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    testsupport::TempDir pictures("lumvex-taskpane-pictures");
    const Qt::GlobalColor colours[] = {Qt::darkCyan, Qt::darkRed, Qt::darkGreen, Qt::darkYellow};
    for (int i = 0; i < 4; ++i) {
        QImage image(160, 120, QImage::Format_RGB32);
        image.fill(colours[i]);
        ASSERT_TRUE(image.save(QString::fromStdString(pictures.file("p" + std::to_string(i) + ".jpg")), "JPEG"));
    }

    Start();
    CBrowser* browser = app->OpenBrowser(nullptr);
    ASSERT_NE(browser, nullptr);
    // The first browser loads the plug-ins. A .jpg that no decoder lists is no picture, and one
    // selected gives the mixed state.
    ASSERT_TRUE(GetFolderModelPlugIns().ListsDecoderExtension("p0.jpg"))
        << "the standard picture plug-in is missing from the program's plug-in folder";
    browser->NavigateToPath(pictures.path().c_str());
    ASSERT_TRUE(uitest::RunUntil([&] { return browser->isVisible(); }, 10000));
    browser->resize(1200, 850);
    for (UINT id : {ID_PANE_FOLDERS, ID_PANE_ORGANISE, ID_PANE_PREVIEW, ID_PANE_IMAGE_BASKET})
        browser->GetPane(id)->show();
    browser->GetFolderPane()->raise();
    IBrowserList* list = browser->GetCurrentList();
    ASSERT_TRUE(uitest::RunUntil([&] { return list->GetItemCount() == 4; }, 10000));
    for (UINT id : {ID_PANE_FOLDERS, ID_PANE_ORGANISE, ID_PANE_PREVIEW, ID_PANE_IMAGE_BASKET}) {
        EXPECT_FALSE(browser->GetPane(id)->isHidden()) << id;
        EXPECT_FALSE(browser->GetPane(id)->isFloating()) << id << " is docked";
    }

    browser->activateWindow();
    list->FocusList();
    ASSERT_TRUE(uitest::RunUntil([&] { return apptest::ListHasFocus(*browser); }, 10000));
    ASSERT_TRUE(apptest::ClickListItem(*browser, 1, false));

    CDynamicDataBar* tasks = browser->GetTaskPane();
    ASSERT_TRUE(uitest::RunUntil([&] { return tasks->GetCurrentStateId() == 28; }, 10000))
        << "state " << tasks->GetCurrentStateId();
    CLumvexState* state = tasks->GetTaskList()->GetCurrentState();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->GetName(), "FileList_SingleImageSelected");
    EXPECT_FALSE(state->VisibleCommands().empty());
    EXPECT_TRUE(tasks->isVisible());
    uitest::RunUntilDrawn();
    EXPECT_TRUE(uitest::Grab(browser).save(QString::fromUtf8(screenshot)));
}

} // namespace
