// The browser's refresh on a real X server, asked for as a user asks for it: F5 (refresh all)
// and File › 加入我的最愛 (which refreshes once the favourite is added). The folder tree is
// listed again on its worker; while the worker lists a folder, the window still reads the
// tree, as it does when the mouse passes over a folder. (The worker once held the tree through
// the whole listing, and the window stood still for a second or more on a folder of six
// pictures.)

#include "AppTestSupport.h"
#include "BrowserSteps.h"

#include "model/FolderTree.h"
#include "testsupport/OnScreenCase.h"
#include "testsupport/TempDir.h"

#include <QImage>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace browser_refresh_on_screen_test {

using apptest::Keys;
using apptest::Steps;

TEST(BrowserRefreshOnScreen, TheWindowReadsTheFolderTreeWhileARefreshListsItsFolders)
{
    testsupport::RunOnScreenCase({.filter = "BrowserRefreshOnScreenRun.DISABLED_RefreshAsTheUserDoes",
                                  .width = 1280,
                                  .height = 900,
                                  .tools = {"xdotool"},
                                  .screenshot = testsupport::Screenshot::None});
}

// The refresh worker's first listing waits until the window has read the tree, or gives up.
struct PausedListing {
    std::atomic<bool> armed{false};
    std::atomic<bool> listing{false};  // the worker waits in a listing
    std::atomic<bool> finished{false}; // and has gone on
    std::atomic<bool> readMeanwhile{false};
    std::promise<void> read;

    void Hook(const std::string&)
    {
        if (!armed.exchange(false))
            return;
        std::future<void> readByWindow = read.get_future();
        listing = true;
        // The bound only ends a run whose window stands still.
        readMeanwhile = readByWindow.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        finished = true;
    }
};

class BrowserRefreshOnScreenRun : public apptest::AppFixture {
protected:
    void TearDown() override
    {
        DataManager::SetFolderTreeRefreshHook({});
        AppFixture::TearDown();
    }
};

TEST_F(BrowserRefreshOnScreenRun, DISABLED_RefreshAsTheUserDoes)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    testsupport::TempDir pictures("lumvex-refresh-pictures");
    for (int i = 0; i < 6; ++i) {
        QImage image(160, 120, QImage::Format_RGB32);
        image.fill(QColor(30 * i, 90, 140));
        ASSERT_TRUE(image.save(QString::fromStdString(pictures.file("p" + std::to_string(i) + ".jpg")), "JPEG"));
    }
    Start();
    CBrowser* browser = OpenBrowserOn(pictures.path(), 1200, 850, {ID_PANE_FOLDERS});
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(uitest::RunUntil([&] { return browser->GetCurrentList()->GetItemCount() == 6; }, 10000));
    CFolderTreeCtrl* tree = browser->GetFolderPane()->GetTree();
    ASSERT_TRUE(uitest::RunUntil([&] { return tree->currentIndex().isValid(); }, 10000)) << "the folder is shown";
    uitest::RunUntilDrawn();

    const struct {
        const char* how;
        std::function<void(Steps&)> ask;
    } cases[] = {
        {"F5", [browser](Steps& steps) {
             steps.Then("F5", [] { return true; }, [browser] { return apptest::PressKeys(browser, "F5"); });
         }},
        {"File › 加入我的最愛", [browser](Steps& steps) {
             steps.Then("a picture clicked", [] { return true; },
                        [browser] { return apptest::ClickListItem(*browser, 0, false); });
             steps.PickMenu(browser->menuBar(), {QStringLiteral("檔案"), QStringLiteral("加入我的最愛")});
             steps.Then(
                 "the favourite's name",
                 [] {
                     QWidget* dialog = QApplication::activeModalWidget();
                     return dialog && dialog->windowHandle() && dialog->windowHandle()->isExposed();
                 },
                 [] { return Keys("Return"); });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        auto paused = std::make_shared<PausedListing>();
        DataManager::SetFolderTreeRefreshHook([paused](const std::string& path) { paused->Hook(path); });
        paused->armed = true;
        Steps steps;
        c.ask(steps);
        steps.Then(
            "the refresh listing a folder", [paused] { return paused->listing.load(); },
            [paused, tree] {
                // What the window reads of a folder as the mouse passes over it.
                tree->GetItemEntry(tree->Model().itemFromIndex(tree->currentIndex()));
                paused->read.set_value();
                return true;
            });
        steps.Then("the refresh gone on", [paused] { return paused->finished.load(); });
        ASSERT_TRUE(steps.Run());
        EXPECT_TRUE(paused->readMeanwhile) << "the window read the tree only once the listing had ended";
        DataManager::SetFolderTreeRefreshHook({});
        ASSERT_TRUE(uitest::RunUntil([&] { return !browser->GetViewFilter()->IsBusy(); }, 10000));
    }
}

} // namespace browser_refresh_on_screen_test
