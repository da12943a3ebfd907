// A new category in the Categories tree on a real X server, with a catalogue that refuses it: a
// click on a category, the '-' key, OK in the create dialog; the dialog says that the catalogue
// did not create the category and stays open, Cancel closes it, and the tree gains nothing. An
// Xvfb runs this executable's on-screen case; skipped with a message where Xvfb or xdotool is
// missing.

#include "CategoryTreeFixture.h"

#include "browser/trees/CategoryDialogs.h"
#include "testsupport/OnScreenCase.h"
#include "testsupport/OnScreenSteps.h"

#include <QApplication>
#include <QWindow>

#include <cstdlib>

namespace category_create_on_screen_test {
namespace {

using namespace categorytest;

TEST(CategoryCreateOnScreen, ACategoryTheCatalogueRefusesIsToldAndTheDialogStays)
{
    testsupport::RunOnScreenCase({.filter = "CategoryCreateOnScreenRun.DISABLED_RefusedByTheCatalogue",
                                  .width = 800,
                                  .height = 600,
                                  .tools = {"xdotool"},
                                  .screenshot = testsupport::Screenshot::None});
}

CCategoryCreateDlg* ShownDialog()
{
    auto* dialog = dynamic_cast<CCategoryCreateDlg*>(QApplication::activeModalWidget());
    return dialog && dialog->windowHandle() && dialog->windowHandle()->isExposed() ? dialog : nullptr;
}

// Run by the case above on its X server.
class CategoryCreateOnScreenRun : public CategoryTreeFixture {};

TEST_F(CategoryCreateOnScreenRun, DISABLED_RefusedByTheCatalogue)
{
    ASSERT_TRUE(std::getenv("LUMVEX_SCREENSHOT")) << "run by CategoryCreateOnScreen";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    // The tree as the pane holds it, with the program's own create dialog.
    CCategoryTreeCtrl tree(&browser_, &SharedTree(), nullptr, false, kCategoryStyleBrowsing);
    tree.resize(300, 500);
    tree.move(0, 0);
    tree.show();
    ASSERT_TRUE(tree.Populate());
    tree.expandAll();
    ASSERT_TRUE(uitest::RunUntil([&] { return tree.windowHandle() && tree.windowHandle()->isExposed(); }));
    uitest::RunUntilDrawn();
    Item people = tree.FindNodeItem(NodeOf(people_));
    ASSERT_NE(people, nullptr);
    Store().Refuse("AddCategory");

    onscreen::Steps steps;
    steps
        .Then(
            "the category clicked", [] { return true; },
            [&] {
                return onscreen::FocusWindow(&tree) &&
                       onscreen::ClickOn(tree.viewport(), tree.visualRect(people->index()).center());
            })
        .Then(
            "the category at the caret", [&] { return tree.GetCaretItem() == people && tree.hasFocus(); },
            [] { return onscreen::Keys("minus"); })
        .Then(
            "the create dialog", [] { return ShownDialog() && GetDlgItem(ShownDialog(), IDOK)->isEnabled(); },
            [] { return onscreen::ClickOn(GetDlgItem(ShownDialog(), IDOK)); })
        .Then(
            "the refusal told", [&] { return !messages.empty() && ShownDialog(); },
            [] { return onscreen::ClickOn(GetDlgItem(ShownDialog(), IDCANCEL)); })
        .Then("the dialog closed", [] { return !QApplication::activeModalWidget(); });
    const auto run = steps.Run();
    EXPECT_TRUE(run) << ::testing::PrintToString(messages);
    EXPECT_EQ(messages, std::vector<std::string>{CategoryString(IDS_CATEGORY_CREATE_FAILED)});
    EXPECT_EQ(SharedTree().GetFirstChild(NodeOf(people_)), nullptr);
    EXPECT_EQ(people->rowCount(), 0);
}

} // namespace
} // namespace category_create_on_screen_test
