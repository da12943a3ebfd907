// The Organize bar on a real X server: an Xvfb of its own runs this executable's on-screen
// case, which opens the browser with a category in the catalogue, brings the Organize bar to
// the front and grabs the screen: the bar shows the category tree with its items drawn.
// Skipped with a message where Xvfb is missing.

#include "browser/trees/CategoryTreeCtrl.h"
#include "browser/tests/BrowserTestSupport.h"
#include "model/testing/TestCategories.h"
#include "platform/ui/TestGrab.h"
#include "testsupport/OnScreenCase.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>

namespace browsertest {
namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

TEST(PaneContentOnScreen, TheOrganizeBarShowsTheCategoryTree)
{
    testsupport::RunOnScreenCase({.filter = "PaneContentOnScreenRun.DISABLED_OrganizeBar",
                                  .width = kScreenWidth,
                                  .height = kScreenHeight,
                                  .ignoreLeaks = true});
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
    uitest::RunUntilDrawn();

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
