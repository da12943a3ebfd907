// The search bar's pane as the frame reaches it: the search command by the focused pane and
// the category search pre-fill the pane's scope.

#include "browser/tests/EverydayTestSupport.h"

#include "browser/search/SearchMainWnd.h"
#include "browser/search/SearchQuickDlg.h"
#include "editing/widgets/GroupPanelCtrl.h"

namespace browsertest {
namespace {

class SearchBarCommands : public EverydayFixture {};

TEST_F(SearchBarCommands, SearchCommandAndCategorySearchSetTheScope)
{
    CBrowser& browser = OpenFrame();
    CSearchMainWnd* pane = browser.GetSearchPane()->GetSearchWnd();
    ASSERT_NE(pane, nullptr);

    browser.ShowSearchPane("");
    EXPECT_EQ(pane->Quick()->GetSearchType(), 1);
    EXPECT_TRUE(pane->Panel()->IsItemVisible(pane->BasicGroup()));

    FocusPane(browser, browser.GetCalendarPane());
    browser.RouteCommand(ID_EDIT_SEARCH);
    EXPECT_EQ(pane->Quick()->GetSearchType(), 0);
    EXPECT_TRUE(browser.GetSearchPane()->isVisible());
}

} // namespace
} // namespace browsertest
