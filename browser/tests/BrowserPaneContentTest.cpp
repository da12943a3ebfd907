// The content of the Organize, Preview and Image Basket bars on the real browser window: the
// bars hold the category tree, the preview control and the basket; the frame's commands reach
// them and the frame reads them; the content leaves the browser's observable while the browser
// still is one.

#include "browser/BrowserOptionAccess.h"
#include "browser/BrowserPopupMenus.h"
#include "browser/calendar/CalendarDateRange.h"
#include "browser/calendar/CalendarView.h"
#include "browser/filelist/ImageBasket.h"
#include "browser/panes/PreviewCtrl.h"
#include "browser/trees/BaseTreeCtrl.h"
#include "browser/trees/CategoryTreeCtrl.h"
#include "browser/tests/EverydayTestSupport.h"
#include "core/OptionsPanes.h"
#include "model/testing/TestCategories.h"

#include <QMenu>

#include <algorithm>
#include <map>

namespace browsertest {
namespace {

class PaneContent : public EverydayFixture {
protected:
    void SetUp() override
    {
        EverydayFixture::SetUp();
        people_ = context_->Categories().AddRoot("People", 343);
        sea_ = context_->Categories().AddCategory(people_, "Sea");
    }
    static CBaseTreeCtrl::Item CategoryItem(CCategoryTreeCtrl& tree, std::int64_t id)
    {
        return tree.FindNodeItem(tree.GetTree()->FindNodeByID(tree.GetTree()->GetRoot(), id, true));
    }

    std::int64_t people_ = 0;
    std::int64_t sea_ = 0;
};

TEST_F(PaneContent, TheOrganizeBarHoldsTheCategoryTreeMadeWithTheBar)
{
    CBrowser& browser = OpenFrame();
    CCategoryTreeBar* bar = browser.GetCategoryPane();
    ASSERT_TRUE(bar->IsContentCreated());
    CCategoryTreeCtrl* tree = bar->GetTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(bar->Content()->isAncestorOf(tree));
    EXPECT_NE(bar->GetStrip(), nullptr);
    EXPECT_NE(CategoryItem(*tree, sea_), nullptr) << "the catalogue's categories are in the tree";
    EXPECT_NE(tree->GetImageWellItem(), nullptr);
    EXPECT_NE(tree->GetRatingItem(3), nullptr);
    EXPECT_EQ(bar->GetSelectionProperties(), &tree->SelectionProperties());
    if (CBaseTreeCtrl::Item caret = tree->GetCaretItem()) {
        EXPECT_FALSE(tree->IsItemInSelection(caret)) << "the caret is not shown as selected";
    }

    tree->SetCaretItem(CategoryItem(*tree, sea_));
    const CategoryTreeItem selected = bar->GetSelectedItem();
    EXPECT_EQ(selected.kind, CategoryTreeItem::kCategory);
    EXPECT_EQ(selected.text, "Sea");
    tree->SetCaretItem(tree->GetRatingItem(4));
    EXPECT_EQ(bar->GetSelectedItem().kind, CategoryTreeItem::kRating);
    EXPECT_EQ(bar->GetSelectedItem().rating, 4);
}

// The Organize bar's strip follows the category tree's options and their notice (0x04) alone:
// off, it is hidden and the tree takes the whole width; on, it takes its width at the left.
TEST_F(PaneContent, TheOrganizeStripFollowsTheCategoryTreesOptions)
{
    CBrowser& browser = OpenFrame();
    auto setStrip = [&browser](int on) {
        WithOptions(browser.GetOptions(), &COptions::GetCategoryTreeOptions,
                    [on](CCategoryTreeOptions& o) { o.showEasySelect = on; });
    };
    setStrip(0);
    CCategoryTreeBar bar(nullptr);
    bar.Attach(&browser);
    ASSERT_NE(bar.GetStrip(), nullptr);
    ASSERT_NE(bar.GetTree(), nullptr);
    bar.resize(235, 600);
    bar.show();
    uitest::RunPending();
    const QRect area = bar.Content()->contentsRect();
    EXPECT_FALSE(bar.GetStrip()->isVisible());
    EXPECT_EQ(bar.GetTree()->geometry(), area) << "the tree takes the whole area";

    setStrip(1);
    browser.NotifyOptionsChanged(0x20);
    EXPECT_FALSE(bar.GetStrip()->isVisible()) << "the Folders bar's options";
    browser.NotifyOptionsChanged(0x04);
    EXPECT_TRUE(bar.GetStrip()->isVisible());
    EXPECT_EQ(bar.GetStrip()->geometry(), QRect(area.topLeft(), QSize(kEasySelectWidth, area.height())));
    EXPECT_EQ(bar.GetTree()->geometry(), area.adjusted(kEasySelectWidth, 0, 0, 0));
}

// What the frame records on the bar is carried out on the tree and its questions are answered
// from the tree, not from answers set on the bar.
TEST_F(PaneContent, TheFramesCategoryCommandsReachTheTreeAndItsAnswersComeFromIt)
{
    CBrowser& browser = OpenFrame();
    CCategoryTreeBar* bar = browser.GetCategoryPane();
    CCategoryTreeCtrl* tree = bar->GetTree();
    ASSERT_NE(tree, nullptr);

    bar->SetAnswer("MatchAll", false);
    browser.RouteCommand(ID_SCOPE_MATCH_ALL);
    EXPECT_EQ(tree->GetMatchAll(), 1);
    EXPECT_TRUE(bar->Answer("MatchAll"));
    EXPECT_EQ(Checked(browser, ID_SCOPE_MATCH_ALL), 1);
    const int matchAll = WithOptions(browser.GetOptions(), &COptions::GetCategoryTreeOptions,
                                     [](CCategoryTreeOptions& o) { return o.matchAll; });
    EXPECT_EQ(matchAll, 1) << "the tree keeps the mode in the window's options";
    browser.RouteCommand(ID_CATEGORY_MATCH_ANY);
    EXPECT_EQ(tree->GetMatchAll(), 0);
    EXPECT_FALSE(bar->Answer("MatchAll"));

    const int before = tree->GetIncludeSubCategories();
    browser.RouteCommand(ID_CATEGORY_SUBCATEGORIES);
    EXPECT_NE(tree->GetIncludeSubCategories(), before);
    EXPECT_EQ(Checked(browser, ID_CATEGORY_SUBCATEGORIES), tree->GetIncludeSubCategories());

    // Selected items leave the scope through the tree.
    tree->AddItemToSelection(tree->GetImageWellItem());
    tree->AddItemToSelection(tree->GetRatingItem(2));
    tree->AddItemToSelection(CategoryItem(*tree, sea_));
    const struct {
        int kind;
        std::intptr_t value;
        UINT command;
        CBaseTreeCtrl::Item item;
    } removals[] = {
        {4, 0, ID_SCOPE_REMOVE_IMAGE_WELL, tree->GetImageWellItem()},
        {7, 2, ID_SCOPE_REMOVE_RATING, tree->GetRatingItem(2)},
        {9, static_cast<std::intptr_t>(sea_), ID_SCOPE_REMOVE_CATEGORY, CategoryItem(*tree, sea_)},
    };
    for (const auto& removal : removals) {
        ASSERT_TRUE(tree->IsItemInSelection(removal.item)) << removal.kind;
        browser.SetClickedScopeItem(removal.kind, removal.value);
        browser.RouteCommand(removal.command);
        EXPECT_FALSE(tree->IsItemInSelection(removal.item)) << removal.kind;
    }

    // Photo sharing is not available: no category is a shared one.
    bar->SetAnswer("Shared", true);
    bar->SetAnswer("IsSharedItem", true);
    EXPECT_FALSE(bar->Answer("Shared"));
    EXPECT_FALSE(bar->Answer("IsSharedItem"));

    // With photo sharing the program answers for the category under the caret.
    std::vector<std::int64_t> asked;
    SetSharedCategoryTest([&](CDataManagerContext* context, CCategory* category) {
        EXPECT_EQ(context, browser.GetDataContext());
        asked.push_back(category->GetID());
        return category->GetID() == sea_;
    });
    tree->SetCaretItem(CategoryItem(*tree, sea_));
    const bool seaShared = bar->Answer("IsSharedItem");
    tree->SetCaretItem(tree->GetImageWellItem());
    const bool wellShared = bar->Answer("IsSharedItem");
    SetSharedCategoryTest(nullptr);
    EXPECT_TRUE(seaShared);
    EXPECT_FALSE(wellShared);
    EXPECT_EQ(asked, std::vector<std::int64_t>{sea_});
}

// The set-category menu is built by the Organize bar's tree and marks each category by the
// share of the selected entries it holds: none, some (partly checked) or all (checked).
TEST_F(PaneContent, TheCategoryMenuMarksTheSelectedEntriesCategoriesAsTheTreeSeesThem)
{
    const std::int64_t lake = context_->Categories().AddCategory(people_, "Lake");
    context_->Categories().AddCategory(people_, "Hills");
    CBrowser& browser = OpenFrame();
    CCategoryTreeCtrl* tree = browser.GetCategoryPane()->GetTree();
    ASSERT_NE(tree, nullptr);
    CDirRefTable pictures = Entries({WriteFile("a.jpg"), WriteFile("b.jpg")});
    std::vector<std::int64_t> assets;
    for (std::int32_t i = 0; i < pictures.GetCount(); ++i) {
        CDBAssetRec record;
        record.folderId = context_->BrowsedFolderID(pictures[i]);
        record.name = pictures[i]->GetName();
        record.fileTypeId = 7;
        assets.push_back(context_->Catalogue().AddAssetRecord(record));
    }
    context_->Categories().Join(sea_, assets[0]);
    context_->Categories().Join(sea_, assets[1]);
    context_->Categories().Join(lake, assets[0]);
    List(browser, pictures, {0, 1});
    tree->RebuildStatusMap(1, 0);

    QMenu menu;
    menu.addAction(browser.Action(ID_POPUP_SET_CATEGORY));
    browser.UpdateMenu(&menu);
    std::map<std::string, int> marks;
    std::map<std::string, QAction*> items;
    std::vector<QMenu*> menus = {&menu};
    while (!menus.empty()) {
        QMenu* at = menus.back();
        menus.pop_back();
        for (QAction* action : at->actions()) {
            if (action->menu())
                menus.push_back(action->menu());
            else if (!action->isSeparator()) {
                const std::string text = action->text().toStdString();
                items[text] = action;
                marks[text] = action->isIconVisibleInMenu() ? action->property("categoryStatus").toInt() : 0;
            }
        }
    }
    EXPECT_EQ(marks["People"], 0);
    EXPECT_EQ(marks["Hills"], 0);
    EXPECT_EQ(marks["Lake"], 1) << "one of the two";
    EXPECT_EQ(marks["Sea"], 2) << "both";
    EXPECT_EQ(browser.CategoryCommands().size(), 4u);

    // An item of the tree's menu assigns its category through the frame's command.
    ASSERT_NE(items["Hills"], nullptr);
    items["Hills"]->trigger();
    EXPECT_EQ(browser.GetCategoryPane()->GetOperations().back(), "Assign:Hills");
}

// Selective browsing starts from what the Folders, Organize and Calendar panes hold.
TEST_F(PaneContent, SelectiveBrowsingTakesTheOrganizeTreesAndTheCalendarsSelections)
{
    CBrowser& browser = OpenFrame();
    CCategoryTreeCtrl* tree = browser.GetCategoryPane()->GetTree();
    ASSERT_NE(tree, nullptr);
    tree->AddItemToSelection(tree->GetRatingItem(4));
    tree->AddItemToSelection(CategoryItem(*tree, sea_));
    tree->AddItemToSelection(tree->GetUncategorizedItem());
    tree->AddItemToSelection(tree->GetRatingItem(2));
    browser.GetCalendarPane()->show();
    CCalendarView* calendar = browser.GetCalendarPane()->GetView();
    ASSERT_NE(calendar, nullptr) << "made when the pane is first shown";
    const CalendarDateTime day(2004, 3, 10, 0, 0, 0), end(2004, 3, 10, 23, 59, 59);
    calendar->Selection() = {CalendarRange(day, end)};

    PaneSelections collected;
    browser.CollectPaneSelections(collected);
    ASSERT_EQ(collected.categories.size(), 1u);
    EXPECT_EQ(collected.categories[0].GetID(), sea_);
    std::vector<int> ratings = collected.ratings;
    std::sort(ratings.begin(), ratings.end());
    EXPECT_EQ(ratings, (std::vector<int>{2, 4}));
    EXPECT_EQ(collected.categoryType, std::uint32_t(kCategoryTypeUncategorized | kCategoryTypeRatings));
    ASSERT_EQ(collected.dateRanges.size(), 1u);
    EXPECT_EQ(FileTimeToU64(collected.dateRanges[0].end), FileTimeToU64(MakeDateRange(CalendarRange(day, end)).end));

    // The image well stands alone.
    tree->AddItemToSelection(tree->GetImageWellItem());
    PaneSelections withWell;
    browser.CollectPaneSelections(withWell);
    EXPECT_EQ(withWell.categoryType & kCategoryTypeImageWell, std::uint32_t(kCategoryTypeImageWell));

    // Switching selective browsing on hands them to the view filter.
    tree->RemoveItemFromSelection(tree->GetImageWellItem());
    browser.RouteCommand(ID_SELECTIVE_BROWSING);
    CViewFilter* filter = browser.GetViewFilter();
    ASSERT_NE(filter, nullptr);
    std::vector<CCategory> categories;
    filter->CopyCategories(categories);
    ASSERT_EQ(categories.size(), 1u);
    EXPECT_EQ(categories[0].GetID(), sea_);
    std::vector<CCalendarDateRange> ranges;
    filter->CopyDateRanges(ranges);
    EXPECT_EQ(ranges.size(), 1u);
}

// Deleting a category first has the view filter let go of it, whose notice takes the
// category's items out of the window's trees; a category the catalogue keeps after all comes
// back to them.
TEST_F(PaneContent, ACategoryTheCatalogueKeepsReturnsToTheTree)
{
    CBrowser& browser = OpenFrame();
    browser.NavigateToPath(MakeFolder("start").c_str());
    jobs_->Wait();
    uitest::RunPending();
    CCategoryTreeCtrl* tree = browser.GetCategoryPane()->GetTree();
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(CategoryItem(*tree, sea_), nullptr);
    messageAnswer = IDYES;
    context_->Categories().Refuse("DeleteCategory");

    tree->SetCaretItem(CategoryItem(*tree, sea_));
    tree->DeleteCategory();
    EXPECT_EQ(recorder.Count(40), 1);
    EXPECT_TRUE(context_->Categories().HasCategory(sea_));
    uitest::RunPending();
    EXPECT_NE(CategoryItem(*tree, sea_), nullptr);
}

TEST_F(PaneContent, ARefreshReReadsTheSpecialAndRatingItems)
{
    CBrowser& browser = OpenFrame();
    CCategoryTreeCtrl* tree = browser.GetCategoryPane()->GetTree();
    ASSERT_NE(tree, nullptr);
    const std::vector<CBaseTreeCtrl::Item> items = {tree->GetImageWellItem(), tree->GetUncategorizedItem(),
                                                    tree->GetRatingItem(0), tree->GetRatingItem(5)};
    std::vector<QString> texts;
    for (CBaseTreeCtrl::Item item : items) {
        ASSERT_NE(item, nullptr);
        texts.push_back(item->text());
        item->setText(QStringLiteral("stale"));
    }
    browser.Refresh();
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i]->text(), texts[i]) << i;
}

TEST_F(PaneContent, ThePreviewBarHoldsThePreviewWhichLetsGoOfItsPicture)
{
    const std::string a = WriteFile("a.jpg");
    CBrowser& browser = OpenFrame();
    CPreviewBar* bar = browser.GetPreviewPane();
    CPreviewCtrl* preview = bar->GetPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->objectName(), "PreviewCtrl");
    EXPECT_EQ(preview->ControlId(), 101u);
    EXPECT_TRUE(bar->Content()->isAncestorOf(preview));

    // Showing the pane loads the file list's focused entry; hiding it stops the picture.
    bar->hide();
    List(browser, Entries({a}), {0});
    Focus(browser, browser.GetFileList());
    bar->show();
    ASSERT_TRUE(preview->CurrentEntry());
    EXPECT_EQ(preview->CurrentEntry()->GetPath(), a);

    // A delete releases the picture (its file is free) and shows the entry again afterwards.
    bar->Record("ReleasePicture");
    EXPECT_EQ(preview->GetImageView()->GetImage(), nullptr);
    ASSERT_TRUE(preview->CurrentEntry()) << "kept for the reload";
    bar->Record("ReloadPicture");
    ASSERT_TRUE(preview->CurrentEntry());
    EXPECT_EQ(preview->CurrentEntry()->GetPath(), a);
    const int reloads = bar->GetReloads();
    bar->Reload();
    EXPECT_EQ(bar->GetReloads(), reloads + 1);
    bar->hide();
    EXPECT_EQ(preview->GetImageView()->GetImage(), nullptr);
}

TEST_F(PaneContent, TheFrameReadsTheBasketsOwnEntries)
{
    const std::string a = WriteFile("a.jpg"), b = WriteFile("b.jpg");
    CBrowser& browser = OpenFrame();
    CImageBasketBar* bar = browser.GetImageBasketPane();
    bar->hide();
    EXPECT_EQ(bar->GetBasket(), nullptr) << "made at the first show";
    EXPECT_EQ(bar->GetSelectionProperties(), nullptr);

    List(browser, Entries({a, b}), {0, 1});
    Focus(browser, browser.GetFileList());
    browser.RouteCommand(ID_EDIT_ADD_TO_BASKET);
    CImageBasket* basket = bar->GetBasket();
    ASSERT_NE(basket, nullptr);
    EXPECT_TRUE(bar->Content()->isAncestorOf(basket));
    EXPECT_EQ(bar->GetSelectionProperties(), basket->GetSelectionProperties());
    CDirRefTable held;
    basket->GetEntries(held, true);
    EXPECT_EQ(held.GetCount(), 2);

    // The frame's entry sources are the basket's items and selection.
    basket->RemoveEntries(Entries({b}));
    CDirRefTable fromFrame;
    browser.GetEntries(kSourceImageBasket, fromFrame, 0);
    ASSERT_EQ(fromFrame.GetCount(), 1);
    EXPECT_EQ(fromFrame[0]->GetPath(), a);
    List(browser, Entries({a, b}), {0});
    EXPECT_FALSE(Enabled(browser, ID_EDIT_ADD_TO_BASKET)) << "a is held";
    List(browser, Entries({a, b}), {1});
    EXPECT_TRUE(Enabled(browser, ID_EDIT_ADD_TO_BASKET));

    // Select all and clear selection act on the basket's own list.
    FocusPane(browser, bar);
    browser.RouteCommand(ID_EDIT_CLEAR_SELECTION);
    EXPECT_EQ(basket->GetSelectedCount(), 0);
    browser.RouteCommand(ID_EDIT_SELECT_ALL);
    EXPECT_EQ(basket->GetSelectedCount(), 1);
    browser.RouteCommand(ID_EDIT_REMOVE_FROM_BASKET);
    EXPECT_EQ(bar->GetItems().GetCount(), 0);
}

// The content left the browser's observable when the browser closed, before its window's
// children go; under the address checker a late detach would touch the freed browser.
TEST_F(PaneContent, ClosingTheBrowserDetachesTheTreePreviewAndBasket)
{
    CBrowser& browser = OpenFrame();
    browser.GetImageBasketPane()->show();
    uitest::RunPending();
    ASSERT_NE(browser.GetImageBasketPane()->GetBasket(), nullptr);
    CCategoryTreeBar* categories = browser.GetCategoryPane();
    CPreviewBar* preview = browser.GetPreviewPane();
    CImageBasketBar* basket = browser.GetImageBasketPane();
    Close(browser);
    EXPECT_EQ(categories->GetTree(), nullptr);
    EXPECT_EQ(preview->GetPreview(), nullptr);
    EXPECT_EQ(basket->GetBasket(), nullptr);
    // Nothing of the gone content hears the browser now.
    browser.NotifyOptionsChanged(0x04);
    categories->Record("Paste");
    EXPECT_FALSE(categories->Answer("CanPaste"));
}

TEST_F(PaneContent, ABrowserDeletedWithoutClosingLetsItsContentGoFirst)
{
    auto options = std::make_unique<COptions>(kOptionsKeyPath);
    auto browser = std::make_unique<CBrowser>(context_.get(), nullptr, options.get(), nullptr);
    browser->setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_TRUE(browser->LoadFrame());
    browser->EnsureDefaultLayout();
    browser->GetImageBasketPane()->show();
    uitest::RunPending();
    ASSERT_NE(browser->GetCategoryPane()->GetTree(), nullptr);
    ASSERT_NE(browser->GetImageBasketPane()->GetBasket(), nullptr);
    browser.reset();
    uitest::RunPending();
    SUCCEED();
}

} // namespace
} // namespace browsertest
