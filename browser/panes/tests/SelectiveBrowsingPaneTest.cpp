// The selective-browsing pane: its stored width and pin, the splitter's limits, the sliding
// strip, and the tree that mirrors the view filter (folders, organize groups, calendar, scope).

#include "browser/panes/SelectiveBrowsingPane.h"
#include "browser/viewfilter/ViewFilterResources.h"
#include "browser/viewfilter/tests/ViewFilterTestSupport.h"

#include "browser/trees/CategoryResources.h"
#include "core/OptionsPanes.h"
#include "model/DataManagerContext.h"
#include "platform/ui/Frame.h"
#include "platform/ui/SystemLook.h"

#include <QMenu>
#include <QToolButton>

#include <unistd.h>

namespace viewfiltertest {
namespace {

class RecordingOwner : public ISelectivePaneOwner {
public:
    RecordingOwner() { window.resize(600, 400); }
    void LayoutChildren() override { ++layouts; }
    void ToggleSelectiveBrowsingAutoHide() override { ++toggles; }
    QWidget* OwnerWindow() override { return &window; }

    QWidget window;
    int layouts = 0;
    int toggles = 0;
};

class ClockedPane : public CSelectiveBrowsingPane {
public:
    using CSelectiveBrowsingPane::CSelectiveBrowsingPane;

    bool Running(UINT_PTR id) const { return timers.count(id) != 0; }
    // Fires the timer until it stops; the number of ticks.
    int RunOut(UINT_PTR id)
    {
        int ticks = 0;
        while (Running(id) && ticks < 100) {
            OnTimer(id);
            ++ticks;
        }
        return ticks;
    }

    std::set<UINT_PTR> timers;
    bool cursorIn = false;

protected:
    void StartTimer(UINT_PTR id, UINT) override { timers.insert(id); }
    void StopTimer(UINT_PTR id) override { timers.erase(id); }
    bool CursorInPane() const override { return cursorIn; }
};

// The least of a browser frame that the tree's context menus need: a command frame of the
// program's module.
class FramedBrowser : public browsertest::FilterBrowser {
public:
    using FilterBrowser::FilterBrowser;
    HWND GetFrameWndFromIBrowser() override { return WindowHandle(&frame); }
    CommandFrame frame{SelectiveMenuModule()};
};

class SelectivePane : public ViewFilterTest {
protected:
    void TearDown() override
    {
        pane_.reset();
        ViewFilterTest::TearDown();
    }
    ClockedPane& MakePane()
    {
        pane_ = std::make_unique<ClockedPane>(browser_.get(), &owner_, &owner_.window);
        pane_->setGeometry(0, 0, 120, 400);
        return *pane_;
    }
    CSelectiveBrowsingTree& Tree() { return *pane_->Tree(); }
    static DWORD ReadSetting(const char* name, DWORD fallback)
    {
        RegKey key;
        key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
        return key.ReadDword(name, fallback);
    }
    static void WriteSetting(const char* name, DWORD value)
    {
        RegKey key;
        key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
        key.WriteDword(name, value);
    }
    std::vector<std::string> Texts(QTreeWidgetItem* parent)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < parent->childCount(); ++i)
            texts.push_back(parent->child(i)->text(0).toStdString());
        return texts;
    }

    RecordingOwner owner_;
    std::unique_ptr<ClockedPane> pane_;
};

TEST(SplitterLimits, KeepsBothSidesAtLeast120)
{
    struct Case {
        int x, ownerWidth, clamped;
    } cases[] = {{300, 600, 300}, {50, 600, 120}, {590, 600, 480}, {120, 600, 120}, {480, 600, 480}, {200, 200, 120}};
    for (const Case& c : cases)
        EXPECT_EQ(ClampSplitter(c.x, c.ownerWidth), c.clamped) << c.x << " in " << c.ownerWidth;
}

TEST_F(SelectivePane, StoredWidthAndPinComeBack)
{
    WriteSetting("SBPaneWidth", 80);
    WriteSetting("SBPaneAutoHide", 1);
    ClockedPane& pane = MakePane();
    EXPECT_EQ(pane.PaneWidth(), 120) << "80 is read as 120";
    EXPECT_TRUE(pane.IsAutoHide());
    pane.SetAutoHide(false);
    pane.BeginDrag(120);
    pane.DragTo(300);
    pane.EndDrag();
    EXPECT_EQ(pane.PaneWidth(), 300);
    pane_.reset();
    EXPECT_EQ(ReadSetting("SBPaneWidth", 0), 300u);
    EXPECT_EQ(ReadSetting("SBPaneAutoHide", 9), 0u);
}

TEST_F(SelectivePane, TheSplitterLeavesTheListItsShare)
{
    ClockedPane& pane = MakePane();
    const int layouts = owner_.layouts;
    pane.BeginDrag(120);
    pane.DragTo(595);
    pane.EndDrag();
    EXPECT_EQ(pane.PaneWidth(), 480);
    EXPECT_EQ(owner_.layouts, layouts + 1) << "pinned: the owner lays itself out";
    pane.BeginDrag(480);
    pane.DragTo(10);
    pane.EndDrag();
    EXPECT_EQ(pane.PaneWidth(), 120);
}

TEST_F(SelectivePane, UnpinnedItSlidesOutAndBack)
{
    ClockedPane& pane = MakePane();
    pane.resize(200, 400);
    const int layouts = owner_.layouts;
    pane.SetAutoHide(true);
    EXPECT_EQ(pane.RunOut(CSelectiveBrowsingPane::kSlideInTimer), 5) << "at most 50 pixels a tick";
    EXPECT_EQ(pane.width(), CSelectiveBrowsingPane::kStripWidth);
    EXPECT_TRUE(pane.IsCollapsed());
    EXPECT_EQ(owner_.layouts, layouts + 1);

    pane.SlideOut();
    pane.RunOut(CSelectiveBrowsingPane::kSlideOutTimer);
    EXPECT_EQ(pane.width(), 120);
    ASSERT_TRUE(pane.Running(CSelectiveBrowsingPane::kWatchTimer));
    pane.cursorIn = true;
    pane.OnTimer(CSelectiveBrowsingPane::kWatchTimer);
    EXPECT_TRUE(pane.Running(CSelectiveBrowsingPane::kWatchTimer)) << "stays while the cursor is over it";
    pane.cursorIn = false;
    pane.OnTimer(CSelectiveBrowsingPane::kWatchTimer);
    pane.RunOut(CSelectiveBrowsingPane::kSlideInTimer);
    EXPECT_EQ(pane.width(), CSelectiveBrowsingPane::kStripWidth);
}

TEST_F(SelectivePane, ThePinAsksTheOwner)
{
    ClockedPane& pane = MakePane();
    pane.PinButton()->click();
    EXPECT_EQ(owner_.toggles, 1);
    EXPECT_EQ(pane.PinButton()->toolTip().toStdString(), SBString(IDS_SB_AUTO_HIDE));
}

TEST_F(SelectivePane, OrganizeGroupsCountTheirCriteria)
{
    MakeFilter();
    MakePane();
    Tree().FillOrganize(0, {MakeCategory("Wedding")}, {});
    SBItem* group = Tree().Group(kSBCategoriesGroup);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(Tree().Rows(group), 1);
    EXPECT_EQ(Tree().GroupText(kSBCategoriesGroup), "[1] " + SBString(IDS_WORD_CATEGORY));

    SetOption(&COptions::GetCategoryTreeOptions, [](CCategoryTreeOptions& o) { o.matchAll = 1; });
    Tree().FillOrganize(kCategoryTypeImageWell | kCategoryTypeRatings,
                        {MakeCategory("B"), MakeCategory("A"), MakeCategory("C")}, {0, 5});
    group = Tree().Group(kSBCategoriesGroup);
    EXPECT_EQ(Tree().Rows(group), 2);
    EXPECT_EQ(Tree().GroupText(kSBCategoriesGroup), SBString(IDS_MATCH_ALL) + "\n[3] " + SBString(IDS_WORD_CATEGORIES));
    EXPECT_EQ(Texts(group), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(Texts(Tree().Group(kSBRatingsGroup)),
              (std::vector<std::string>{SBString(IDS_SB_RATING_BASE + 5), SBString(IDS_UNRATED)}));
    EXPECT_EQ(Tree().HeaderTitle(kSBOrganizeHeader), SBString(IDS_SB_WORD_ORGANIZES) + " [6]");

    // Removed categories go, and an emptied group with them.
    CategoryNotification removed;
    removed.code = 40;
    for (int i = 0; i < group->childCount(); ++i)
        removed.categories.push_back(*static_cast<SBItem*>(group->child(i))->category);
    browser_->Notify(&removed);
    EXPECT_EQ(Tree().Group(kSBCategoriesGroup), nullptr);
    DropFilter();
}

TEST_F(SelectivePane, ADeadShortcutIsSkipped)
{
    MakeFilter();
    MakePane();
    const std::string a = MakeFolder("Alpha");
    const std::string b = MakeFolder("Beta");
    const std::string target = MakeFolder("Target");
    ASSERT_EQ(symlink(target.c_str(), dir_.file("link").c_str()), 0);
    ASSERT_EQ(symlink(dir_.file("gone").c_str(), dir_.file("dead").c_str()), 0);
    CDirRefTable folders = Table({a, dir_.file("dead"), b, dir_.file("link")});
    EXPECT_FALSE(Tree().FillFolders(folders)) << "one entry could not be listed";
    EXPECT_EQ(Texts(Tree().Header(kSBFoldersHeader)), (std::vector<std::string>{"Alpha", "Beta", "Target"}));
    EXPECT_EQ(Tree().HeaderTitle(kSBFoldersHeader), SBString(IDS_WORD_FOLDERS) + " [4]");

    // The long path is told whole.
    std::string deep = "x";
    for (int i = 0; i < 12; ++i)
        deep += "/" + std::string(60, 'a' + i);
    const std::string long_ = MakeFolder(deep);
    Tree().FillFolders(Table({long_}));
    auto* item = static_cast<SBItem*>(Tree().Header(kSBFoldersHeader)->child(0));
    const std::string tip = Tree().TooltipText(item);
    EXPECT_GT(tip.size(), 520u);
    EXPECT_NE(tip.find(long_), std::string::npos);
    EXPECT_EQ(tip.substr(tip.size() - SBString(IDS_SB_TIP_FOLDER).size()), SBString(IDS_SB_TIP_FOLDER));

    // A click makes the folder the clicked item, which the browser's commands act on.
    Tree().ClickItem(item);
    int kind = kSBNone;
    DirEntryRefCountPtr clicked;
    Tree().GetClickedItem(&kind, &clicked, nullptr, nullptr, nullptr);
    EXPECT_EQ(kind, kSBFolder);
    EXPECT_EQ(clicked->GetPath(), long_);
    Tree().ClearFolders();
    kind = kSBNone;
    Tree().GetClickedItem(&kind, &clicked, nullptr, nullptr, nullptr);
    EXPECT_EQ(kind, kSBNone) << "a deleted item is forgotten";
    DropFilter();
}

TEST_F(SelectivePane, AHeaderOutOfScopeSaysSoAndGreysItsItems)
{
    TestViewFilter& filter = MakeFilter();
    ClockedPane& pane = MakePane();
    filter.SetModeBit(kFilterSelective | kFilterCategories, true);
    filter.SetModeBit(kFilterFolders, false);
    Tree().FillFolders(Table({MakeFolder("Alpha")}));
    Tree().FillOrganize(kCategoryTypeUncategorized, {}, {});
    SBItem* folder = static_cast<SBItem*>(Tree().Header(kSBFoldersHeader)->child(0));
    SBItem* uncategorized = static_cast<SBItem*>(Tree().Header(kSBOrganizeHeader)->child(0));
    EXPECT_FALSE(Tree().InScope(Tree().Header(kSBFoldersHeader)));
    EXPECT_FALSE(Tree().InScope(folder));
    EXPECT_TRUE(Tree().InScope(uncategorized));

    pane.resize(240, 400);
    pane.show();
    const QImage shot = Tree().viewport()->grab().toImage();
    const auto has = [&](const QRect& area, auto test) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (x >= 0 && y >= 0 && x < shot.width() && y < shot.height() && test(QColor(shot.pixel(x, y))))
                    return true;
        return false;
    };
    const auto red = [](QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
    EXPECT_TRUE(has(Tree().visualItemRect(Tree().Header(kSBFoldersHeader)), red)) << "the not-in-scope line";
    EXPECT_FALSE(has(Tree().visualItemRect(Tree().Header(kSBOrganizeHeader)), red));
    // The darkest text pixel: black in scope, the grey text colour out of it.
    const auto darkest = [&](const QRect& area) {
        int value = 255;
        for (int y = std::max(area.top(), 0); y <= std::min(area.bottom(), shot.height() - 1); ++y)
            for (int x = std::max(area.left(), 0); x <= std::min(area.right(), shot.width() - 1); ++x)
                value = std::min(value, QColor(shot.pixel(x, y)).value());
        return value;
    };
    const int grey = ToQColor(GetSysColor(COLOR_GRAYTEXT)).value();
    EXPECT_GE(darkest(Tree().visualItemRect(folder)), grey - 8);
    EXPECT_LT(darkest(Tree().visualItemRect(uncategorized)), 60);
    DropFilter();
}

TEST_F(SelectivePane, OrganizeItemsShowTheirIconsAndACategoryFollowsItsRootsIcon)
{
    const std::int64_t trips = context_->Categories().AddRoot("Trips", 347);
    const std::int64_t beach = context_->Categories().AddCategory(trips, "Beach");
    const std::int64_t plain = context_->Categories().AddCategory(context_->Categories().AddRoot("Plain", 0), "Misc");
    const CCategory beachCategory("Beach", context_->Categories().RootIDOf(beach), beach, 0);
    const CCategory plainCategory("Misc", context_->Categories().RootIDOf(plain), plain, 0);
    MakeFilter();
    MakePane();
    Tree().FillOrganize(kCategoryTypeImageWell | kCategoryTypeUncategorized | kCategoryTypeRatings,
                        {beachCategory, plainCategory}, {0, 3});
    const auto icons = [&](SBItem* parent) {
        std::vector<std::pair<std::string, UINT>> found;
        for (int i = 0; i < parent->childCount(); ++i) {
            auto* item = static_cast<SBItem*>(parent->child(i));
            if (item->kind == kSBRatingsGroup || item->kind == kSBCategoriesGroup)
                continue;
            found.emplace_back(item->text(0).toStdString(), item->iconId);
            EXPECT_EQ(item->icon(0).isNull(), item->iconId == 0) << item->text(0).toStdString();
        }
        return found;
    };
    using Icons = std::vector<std::pair<std::string, UINT>>;
    EXPECT_EQ(icons(Tree().Header(kSBOrganizeHeader)),
              (Icons{{SBString(IDS_IMAGE_WELL), 353u}, {SBString(IDS_UNCATEGORIZED), 354u}}));
    EXPECT_EQ(icons(Tree().Group(kSBRatingsGroup)), (Icons{{SBString(IDS_SB_RATING_BASE + 3), 2117u},
                                                            {SBString(IDS_UNRATED), 355u}}));
    EXPECT_EQ(icons(Tree().Group(kSBCategoriesGroup)), (Icons{{"Beach", 347u}, {"Misc", 0u}}))
        << "a root without one of the category icons gives none";

    // The categories changed: each item takes its root's icon again.
    CCategoryTree* tree = context_->GetCategoryManager()->LoadCategoryTree(0);
    ASSERT_NE(tree, nullptr);
    tree->SetRootIconEntry(beachCategory.GetRootID(), 350);
    tree->SetRootIconEntry(plainCategory.GetRootID(), 342);
    std::int32_t code = 42;
    browser_->Notify(&code);
    EXPECT_EQ(icons(Tree().Group(kSBCategoriesGroup)), (Icons{{"Beach", 350u}, {"Misc", 342u}}));
    DropFilter();
}

TEST_F(SelectivePane, EachItemKindOpensItsOwnPartOfTheScopeMenu)
{
    auto framed = std::make_unique<FramedBrowser>(context_.get(), manager_.get());
    FramedBrowser& browser = *framed;
    browser_ = std::move(framed);
    MakeFilter();
    MakePane();
    const std::vector<std::vector<UINT>> expected = {
        {2438, 2439, 2440}, {2441, 2442, 2443}, {2444, 2445, 2446}, {2447}, {2448}, {2449},
        {2450},             {2451},             {2452, 2453, 0, 2454}, {2455}, {2456},
    };
    for (int kind = kSBFoldersHeader; kind <= kSBDateRange; ++kind) {
        SCOPED_TRACE(kind);
        std::unique_ptr<QMenu> menu = Tree().ContextMenu(kind);
        ASSERT_TRUE(menu);
        std::vector<UINT> ids;
        for (QAction* action : menu->actions()) {
            ids.push_back(action->isSeparator() ? 0u : action->data().toUInt());
            if (!action->isSeparator()) {
                EXPECT_FALSE(action->text().isEmpty());
            }
        }
        EXPECT_EQ(ids, expected[static_cast<std::size_t>(kind)]);
    }
    EXPECT_EQ(Tree().ContextMenu(kSBFolder)->actions().front()->text().toStdString(), "從範圍中移除資料夾(&R)");
    EXPECT_EQ(Tree().ContextMenu(kSBDateRange)->actions().front()->text().toStdString(), "從範圍中移除月曆(&R)");

    // The frame's update handlers mark the scope as the menu opens.
    int folderBit = 1;
    browser.frame.Commands().OnUpdate(2438, [&](CmdUI& ui) { ui.SetCheck(folderBit); });
    for (int on : {1, 0}) {
        folderBit = on;
        std::unique_ptr<QMenu> menu = Tree().ContextMenu(kSBFoldersHeader);
        Q_EMIT menu->aboutToShow();
        EXPECT_EQ(menu->actions().front()->isChecked(), on == 1);
    }
    DropFilter();
}

TEST_F(SelectivePane, WithoutACommandFrameNoMenuIsMade)
{
    MakePane();
    EXPECT_FALSE(Tree().ContextMenu(kSBFoldersHeader));
}

} // namespace
} // namespace viewfiltertest
