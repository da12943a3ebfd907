// The Organize bar on a real X server: an Xvfb of its own runs this executable's on-screen
// case, which opens the browser with a category in the catalogue, brings the Organize bar to
// the front and grabs the screen: the bar shows the category tree with its items drawn.
// Skipped with a message where Xvfb is missing.

#include "browser/trees/CategoryTreeCtrl.h"
#include "browser/tests/BrowserTestSupport.h"
#include "model/testing/TestCategories.h"
#include "platform/ui/TestGrab.h"
#include "testsupport/XServer.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>

namespace browsertest {
namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

TEST(PaneContentOnScreen, TheOrganizeBarShowsTheCategoryTree)
{
    if (!testsupport::PrivateXServer::Available())
        GTEST_SKIP() << "Xvfb is missing";
    testsupport::PrivateXServer server(kScreenWidth, kScreenHeight);
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    testsupport::TempDir folder("lumvex-organize-onscreen");
    const std::string shot = folder.file("organize.png");
    // The X libraries keep caches until the process ends, which the leak checker would count.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string oldAsan = asan ? asan : "";
    setenv("ASAN_OPTIONS", (oldAsan + ":detect_leaks=0").c_str(), 1);
    const testsupport::ToolAnswer run =
        testsupport::RunCaseOnDisplay(server.Display(), "PaneContentOnScreenRun.DISABLED_OrganizeBar", shot);
    setenv("ASAN_OPTIONS", oldAsan.c_str(), 1);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
    EXPECT_TRUE(std::filesystem::exists(shot));
}

// Run by the case above on its X server.
class PaneContentOnScreenRun : public BrowserFixture {};

TEST_F(PaneContentOnScreenRun, DISABLED_OrganizeBar)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by PaneContentOnScreen.TheOrganizeBarShowsTheCategoryTree";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    const std::int64_t people = context_->Categories().AddRoot("People", 343);
    context_->Categories().AddCategory(people, "Sea");
    CBrowser& browser = Open();
    CCategoryTreeBar* bar = browser.GetCategoryPane();
    bar->show();
    bar->raise();
    ASSERT_TRUE(uitest::RunUntil([&] { return browser.isVisible() && bar->isVisible(); }, 10000));
    CCategoryTreeCtrl* tree = bar->GetTree();
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(uitest::RunUntil([&] { return tree->isVisible() && tree->height() > 100; }, 10000));
    uitest::RunUntil([] { return false; }, 300);

    const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    image.save(QString::fromUtf8(shot));
    const QRect onScreen(tree->mapToGlobal(QPoint(0, 0)), tree->size());
    EXPECT_TRUE(image.rect().intersects(onScreen));
    EXPECT_GT(tree->width(), 100) << "the tree fills the bar";
    // The tree's heads, icons and texts are drawn: far more than a blank area's colours.
    EXPECT_GT(uitest::DistinctColours(image, onScreen), 8u);
    const QRect firstRow = tree->visualRect(tree->model()->index(0, 0));
    EXPECT_FALSE(firstRow.isEmpty()) << "the first item has a place in the view";
}

} // namespace
} // namespace browsertest
