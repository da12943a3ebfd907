// The browser frame's pane, bar and window-mode commands, and its browsing, scope and
// navigation commands.

#include "browser/panes/KeywordEntry.h"
#include "browser/trees/CategoryTreeCtrl.h"
#include "browser/tests/EverydayTestSupport.h"

#include <QTextCursor>
#include <QDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QToolBar>

namespace browsertest {
namespace {

class PaneCommands : public EverydayFixture {};

TEST_F(PaneCommands, PaneTogglesShowAndHideAndTheLayoutOnlyCommandOnlyLaysOut)
{
    CBrowser& browser = OpenFrame();
    const std::vector<bool> before = PaneVisibility(browser);
    const int layouts = browser.GetLayoutCount();
    browser.RouteCommand(ID_PANE_LAYOUT_ONLY);
    EXPECT_EQ(browser.GetLayoutCount(), layouts + 1);
    EXPECT_EQ(PaneVisibility(browser), before);

    CBrowserPane* basket = browser.GetImageBasketPane();
    basket->hide();
    browser.RouteCommand(ID_PANE_IMAGE_BASKET);
    EXPECT_FALSE(basket->isHidden());
    EXPECT_EQ(Checked(browser, ID_PANE_IMAGE_BASKET), 1);
    browser.RouteCommand(ID_PANE_IMAGE_BASKET);
    EXPECT_TRUE(basket->isHidden());
    EXPECT_EQ(Checked(browser, ID_PANE_IMAGE_BASKET), 0);

    browser.RouteCommand(ID_BAR_STATUS);
    EXPECT_EQ(Checked(browser, ID_BAR_STATUS), 0);
    browser.RouteCommand(ID_BAR_STATUS);
    EXPECT_EQ(Checked(browser, ID_BAR_STATUS), 1);
}

TEST_F(PaneCommands, FullScreenEnablesLeavingAndDisablesTheMaximisedList)
{
    CBrowser& browser = OpenFrame();
    browser.showMaximized();
    uitest::RunPending();
    EXPECT_FALSE(Enabled(browser, ID_VIEW_LEAVE_FULL_SCREEN));
    EXPECT_TRUE(Enabled(browser, ID_VIEW_MAXIMISE_LIST));
    browser.RouteCommand(ID_VIEW_FULL_SCREEN);
    EXPECT_EQ(browser.IsFullScreen(), 1);
    EXPECT_EQ(Checked(browser, ID_VIEW_FULL_SCREEN), 1);
    EXPECT_TRUE(Enabled(browser, ID_VIEW_LEAVE_FULL_SCREEN));
    EXPECT_FALSE(Enabled(browser, ID_VIEW_MAXIMISE_LIST));
    EXPECT_TRUE(browser.GetFolderPane()->isHidden());
    EXPECT_TRUE(browser.GetViewFilter()->GetControl()->IsExitButtonVisible());

    browser.RouteCommand(ID_VIEW_LEAVE_FULL_SCREEN);
    uitest::RunPending();
    EXPECT_EQ(browser.IsFullScreen(), 0);
    EXPECT_TRUE(browser.isMaximized()) << "a frame maximised before stays maximised";
    EXPECT_FALSE(browser.GetFolderPane()->isHidden()) << "the panes come back";
    EXPECT_FALSE(browser.GetViewFilter()->GetControl()->IsExitButtonVisible());
    browser.RouteCommand(ID_VIEW_LEAVE_FULL_SCREEN);
    EXPECT_EQ(browser.IsFullScreen(), 0) << "outside full screen it does nothing";
}

TEST_F(PaneCommands, TheMaximisedListKeepsTheTaskPaneAndMainToolBarThatWereShown)
{
    CBrowser& browser = OpenFrame();
    browser.GetTaskPane()->show();
    browser.GetMainToolBar()->show();
    browser.RouteCommand(ID_VIEW_MAXIMISE_LIST);
    EXPECT_EQ(browser.IsFileListMaximised(), 1);
    EXPECT_EQ(Checked(browser, ID_VIEW_MAXIMISE_LIST), 1);
    EXPECT_TRUE(browser.GetFolderPane()->isHidden());
    EXPECT_FALSE(browser.GetTaskPane()->isHidden());
    EXPECT_FALSE(browser.GetMainToolBar()->isHidden());
    EXPECT_FALSE(browser.menuBar()->isHidden());
    browser.RouteCommand(ID_VIEW_MAXIMISE_LIST);
    EXPECT_EQ(browser.IsFileListMaximised(), 0);
    EXPECT_FALSE(browser.GetFolderPane()->isHidden());

    browser.GetTaskPane()->hide();
    browser.RouteCommand(ID_VIEW_MAXIMISE_LIST);
    EXPECT_TRUE(browser.GetTaskPane()->isHidden()) << "a hidden task pane stays hidden";
}

TEST_F(PaneCommands, PropertyTabsStepAndCtrlKPutsTheCaretAfterTheKeywords)
{
    CBrowser& browser = OpenFrame();
    CPropertyBar2* properties = browser.GetPropertiesPane();
    browser.RouteCommand(ID_PROPERTIES_NEXT_PAGE);
    EXPECT_EQ(properties->GetCurrentTab(), 0) << "no tabs before the pane's content exists";
    List(browser, Entries({WriteFile("a.jpg")}), {0});
    browser.activateWindow();
    browser.RouteCommand(ID_PROPERTIES_QUICK_ENTRY);
    uitest::RunPending();
    EXPECT_FALSE(properties->isHidden());
    CKeywordRichEditCtrl* edit = properties->GetKeywordEditor();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(properties->GetCurrentTab(), kPropsDatabaseTab);
    const std::pair<UINT, int> steps[] = {{ID_PROPERTIES_NEXT_PAGE, kPropsFileTab},
                                          {ID_PROPERTIES_PREVIOUS_PAGE, kPropsDatabaseTab}};
    for (const auto& [command, tab] : steps) {
        browser.RouteCommand(command);
        EXPECT_EQ(properties->GetCurrentTab(), tab);
    }
    browser.RouteCommand(ID_PROPERTIES_NEXT_PAGE);
    edit->setPlainText(QStringLiteral("sea, sky"));
    QTextCursor start = edit->textCursor();
    start.setPosition(0);
    edit->setTextCursor(start);
    browser.RouteCommand(ID_PROPERTIES_QUICK_ENTRY);
    uitest::RunPending();
    EXPECT_EQ(properties->GetCurrentTab(), kPropsDatabaseTab) << "Ctrl+K brings the keywords forward";
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(edit));
    EXPECT_EQ(edit->textCursor().position(), 8);
}

TEST_F(PaneCommands, CustomizeHidesTheMenuBarUntilTheSheetReportsItsEnd)
{
    CBrowser& browser = OpenFrame();
    browser.menuBar()->show();
    browser.RouteCommand(ID_BROWSER_CUSTOMIZE);
    EXPECT_TRUE(browser.menuBar()->isHidden());
    auto* sheet = browser.findChild<QDialog*>(QStringLiteral("customizeSheet"));
    ASSERT_NE(sheet, nullptr);
    sheet->reject();
    EXPECT_TRUE(uitest::RunUntil([&] { return !browser.menuBar()->isHidden(); }));
}

// ---- Browsing and navigation

class NavigationCommands : public EverydayFixture {};

TEST_F(NavigationCommands, F5TwiceWithinHalfASecondRefreshesOnce)
{
    CBrowser& browser = OpenFrame();
    browser.RouteCommand(ID_REFRESH_ALL);
    browser.RouteCommand(ID_REFRESH_ALL);
    EXPECT_EQ(recorder.Count(kNotifyRefresh), 1);
    EXPECT_TRUE(browser.IsTimerRunning(kRefreshAllTimer));
    SendMessage(browser.Handle(), WM_TIMER, kRefreshAllTimer, 0);
    browser.RouteCommand(ID_REFRESH_ALL);
    EXPECT_EQ(recorder.Count(kNotifyRefresh), 2);
}

TEST_F(NavigationCommands, MatchAllAndAnyChangeOnlyWhatDiffers)
{
    CBrowser& browser = OpenFrame();
    CCategoryTreeBar* categories = browser.GetCategoryPane();
    ASSERT_NE(categories->GetTree(), nullptr);
    categories->GetTree()->SetMatchAll(1);
    browser.RouteCommand(ID_SCOPE_MATCH_ALL);
    EXPECT_EQ(categories->CountOperations("Browse"), 0) << "already match all";
    browser.RouteCommand(ID_SCOPE_MATCH_ANY);
    EXPECT_EQ(categories->CountOperations("Browse"), 1);
    EXPECT_EQ(Checked(browser, ID_SCOPE_MATCH_ANY), 1);
    browser.RouteCommand(ID_SCOPE_MATCH_ANY);
    EXPECT_EQ(categories->CountOperations("Browse"), 1) << "already match any";
    browser.RouteCommand(ID_CATEGORY_MATCH_ANY);
    EXPECT_EQ(categories->CountOperations("Browse"), 2) << "the tree's own command always browses";
}

TEST_F(NavigationCommands, IncludeSubcategoriesIsUncheckedWithoutATree)
{
    CBrowser& browser = OpenFrame();
    CCategoryTreeBar* categories = browser.GetCategoryPane();
    categories->DetachFromBrowser();
    EXPECT_EQ(Checked(browser, ID_CATEGORY_SUBCATEGORIES), 0);
    browser.RouteCommand(ID_CATEGORY_SUBCATEGORIES);
    EXPECT_EQ(categories->CountOperations("ToggleSubcategories"), 0);
}

TEST_F(NavigationCommands, IncludeSubcategoriesTogglesTheTrees)
{
    CBrowser& browser = OpenFrame();
    CCategoryTreeCtrl* tree = browser.GetCategoryPane()->GetTree();
    ASSERT_NE(tree, nullptr);
    const int before = tree->GetIncludeSubCategories();
    EXPECT_EQ(Checked(browser, ID_CATEGORY_SUBCATEGORIES), before);
    browser.RouteCommand(ID_CATEGORY_SUBCATEGORIES);
    EXPECT_EQ(tree->GetIncludeSubCategories(), before ? 0 : 1);
    EXPECT_EQ(Checked(browser, ID_CATEGORY_SUBCATEGORIES), before ? 0 : 1);
}

TEST_F(NavigationCommands, DynamicCategoryIdsAndScopeRemovalsActOnlyOnWhatTheyName)
{
    CBrowser& browser = OpenFrame();
    CCategoryTreeBar* categories = browser.GetCategoryPane();
    browser.CategoryCommands().emplace_back(6200, CCategory("sea", 1, 5, 0));
    browser.RouteCommand(6201);
    EXPECT_TRUE(categories->GetOperations().empty()) << "an id not in the map";
    browser.RouteCommand(6200);
    EXPECT_EQ(categories->GetOperations(), std::vector<std::string>{"Assign:sea"});

    struct Case {
        int kind;
        UINT command;
        bool acts;
    };
    const Case cases[] = {
        {4, ID_SCOPE_REMOVE_IMAGE_WELL, true}, {5, ID_SCOPE_REMOVE_IMAGE_WELL, false},
        {6, ID_SCOPE_REMOVE_RATINGS, true},    {7, ID_SCOPE_REMOVE_RATINGS, false},
        {9, ID_SCOPE_REMOVE_CATEGORY, true},   {8, ID_SCOPE_REMOVE_CATEGORY, false},
    };
    for (const Case& c : cases) {
        const std::size_t before = categories->GetOperations().size();
        browser.SetClickedScopeItem(c.kind, 0);
        browser.RouteCommand(c.command);
        EXPECT_EQ(categories->GetOperations().size(), before + (c.acts ? 1 : 0)) << c.kind << " " << c.command;
    }
}

TEST_F(NavigationCommands, BackForwardAndNextPictureFollowTheirStates)
{
    const std::string a = MakeFolder("a"), b = MakeFolder("b");
    CBrowser& browser = OpenFrame();
    browser.NavigateToPath(a.c_str());
    jobs_->Wait();
    browser.NavigateToPath(b.c_str());
    jobs_->Wait();
    ASSERT_TRUE(Enabled(browser, ID_GO_BACK));
    EXPECT_FALSE(Enabled(browser, ID_GO_FORWARD));
    browser.RouteCommand(ID_GO_BACK);
    jobs_->Wait();
    EXPECT_EQ(browser.GetViewFilter()->GetFolders()[0]->GetPath(), a);
    EXPECT_TRUE(Enabled(browser, ID_GO_FORWARD));

    List(browser, Entries({WriteFile("x.jpg"), WriteFile("y.jpg")}), {0});
    EXPECT_FALSE(Enabled(browser, ID_PREVIOUS_PICTURE));
    EXPECT_TRUE(Enabled(browser, ID_NEXT_PICTURE));
    browser.RouteCommand(ID_NEXT_PICTURE);
    EXPECT_EQ(SelectedNames(browser), std::vector<std::string>{"y.jpg"});
    EXPECT_FALSE(Enabled(browser, ID_NEXT_PICTURE));
    browser.RouteCommand(ID_NEXT_PICTURE);
    EXPECT_EQ(SelectedNames(browser), std::vector<std::string>{"y.jpg"}) << "nothing past the end";
}

TEST_F(NavigationCommands, ScopeModeTogglesFlipTheirBit)
{
    const std::string a = MakeFolder("a");
    CBrowser& browser = OpenFrame();
    browser.NavigateToPath(a.c_str());
    jobs_->Wait();
    EXPECT_EQ(Checked(browser, ID_SCOPE_CALENDAR), 0);
    browser.RouteCommand(ID_SCOPE_CALENDAR);
    jobs_->Wait();
    EXPECT_TRUE(browser.GetViewFilter()->HasMode(kFilterCalendar));
    EXPECT_EQ(Checked(browser, ID_SCOPE_CALENDAR), 1);
    EXPECT_TRUE(Enabled(browser, ID_SCOPE_CLEAR_FOLDERS));
    EXPECT_FALSE(Enabled(browser, ID_SCOPE_CLEAR_CALENDAR)) << "no date range";
    browser.RouteCommand(ID_SCOPE_CALENDAR);
    jobs_->Wait();
    EXPECT_FALSE(browser.GetViewFilter()->HasMode(kFilterCalendar));
}

} // namespace
} // namespace browsertest
