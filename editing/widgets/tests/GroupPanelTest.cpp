// The collapsible group panel: the layout of groups and their windows as groups open and close,
// scrolling by bar, wheel and size, the keyboard and mouse marks, and the int-keyed map under its
// item tree.

#include "editing/widgets/GroupPanelCtrl.h"
#include "editing/widgets/WidgetResources.h"

#include "platform/ui/ImageResources.h"

#include "platform/ui/TestHarness.h"
#include "platform/ui/TestKeys.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

class GroupPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        panel.SetMargin(7);
        panel.SetHeaderHeight(20);
        panel.resize(200, 400);
        for (int i = 0; i < 3; ++i) {
            auto* window = new QWidget;
            window->resize(150, heights[i]);
            windows.push_back(window);
            groups.push_back(panel.AddGroup("Group " + std::to_string(i)));
            items.push_back(panel.AddWindow(groups.back(), window));
        }
        panel.show();
    }

    int HeaderTop(int index) { return panel.Group(groups[static_cast<std::size_t>(index)])->headerRect.top(); }

    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&panel, &press);
    }

    void Wheel(int delta)
    {
        QWheelEvent wheel(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&panel, &wheel);
    }

    bool application_ = (uitest::TestApplication(), true);
    int heights[3] = {60, 80, 100};
    GroupPanelCtrl panel;
    std::vector<QWidget*> windows;
    std::vector<int> groups, items;
};

TEST_F(GroupPanel, GroupsStackWithTheirWindowsAndCollapsingMovesTheNextUp)
{
    // margin, header 20, window + 1, margin ...
    EXPECT_EQ(HeaderTop(0), 7);
    EXPECT_EQ(HeaderTop(1), 7 + 20 + 61 + 7);
    EXPECT_EQ(windows[0]->geometry(), QRect(8, 27, 200 - 14 - 2, 60));
    EXPECT_TRUE(windows[0]->isVisible());

    panel.ExpandGroup(groups[0], 0);
    EXPECT_FALSE(windows[0]->isVisible());
    EXPECT_FALSE(panel.IsItemVisible(items[0]));
    EXPECT_EQ(HeaderTop(1), 7 + 20 + 7) << "margin + header + margin";
    EXPECT_EQ(windows[1]->y(), 7 + 20 + 7 + 20);

    panel.ExpandGroup(groups[0], 1);
    EXPECT_TRUE(windows[0]->isVisible());
    EXPECT_EQ(HeaderTop(1), 7 + 20 + 61 + 7);
}

TEST_F(GroupPanel, ShortContentNeverScrollsAndTallContentScrollsByLinesAndWheel)
{
    const int content = 7 + (20 + 61 + 7) + (20 + 81 + 7) + (20 + 101 + 7);
    EXPECT_EQ(panel.ContentHeight(), content);
    panel.ScrollBy(50);
    Wheel(-120);
    EXPECT_EQ(panel.ScrollPosition(), 0) << "content shorter than the window";
    EXPECT_FALSE(panel.ScrollBar()->isVisible());

    panel.resize(200, 150);
    EXPECT_TRUE(panel.ScrollBar()->isVisible());
    for (const int delta : {-120, -1, -720}) {
        const int before = panel.ScrollPosition();
        Wheel(delta);
        EXPECT_EQ(panel.ScrollPosition(), before + 50) << "one line per message, delta " << delta;
    }
    EXPECT_EQ(windows[1]->y(), HeaderTop(1) + 20 - 150) << "windows move with the content";
    Wheel(-120);
    Wheel(-120);
    EXPECT_EQ(panel.ScrollPosition(), content - 150) << "clamped at the end";
    Wheel(120);
    EXPECT_EQ(panel.ScrollPosition(), content - 150 - 50);

    panel.resize(200, 600);
    EXPECT_EQ(panel.ScrollPosition(), 0) << "growing past the content scrolls back";
}

TEST_F(GroupPanel, ReturnTogglesOnlyCollapsibleGroupsAndTheRangeFollows)
{
    panel.resize(200, 300);
    panel.setFocus();
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(&panel, &in);
    ASSERT_EQ(panel.FocusedId(), groups[0]);
    const int tall = panel.ContentHeight();
    Key(Qt::Key_Return);
    EXPECT_EQ(panel.IsGroupExpanded(groups[0]), 0);
    EXPECT_EQ(panel.ContentHeight(), tall - 61);
    Key(Qt::Key_Return);
    EXPECT_EQ(panel.IsGroupExpanded(groups[0]), 1);

    panel.Group(groups[0])->collapsible = 0;
    Key(Qt::Key_Return);
    EXPECT_EQ(panel.IsGroupExpanded(groups[0]), 1);
}

TEST_F(GroupPanel, KeysWalkGroupsAndTheirWindows)
{
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(&panel, &in);
    struct Step {
        int key;
        Qt::KeyboardModifiers modifiers;
        int expected; // index into ids
    };
    // ids: group 0, item 0, group 1, item 1, group 2, item 2
    const std::vector<int> ids = {groups[0], items[0], groups[1], items[1], groups[2], items[2]};
    const Step steps[] = {
        {Qt::Key_Down, Qt::NoModifier, 1},  {Qt::Key_Down, Qt::NoModifier, 2}, {Qt::Key_Tab, Qt::NoModifier, 3},
        {Qt::Key_Tab, Qt::NoModifier, 4},   {Qt::Key_Up, Qt::NoModifier, 3},   {Qt::Key_Up, Qt::NoModifier, 2},
        {Qt::Key_Backtab, Qt::ShiftModifier, 1}, {Qt::Key_Backtab, Qt::ShiftModifier, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.key);
        Key(step.key, step.modifiers);
        EXPECT_EQ(panel.FocusedId(), ids[static_cast<std::size_t>(step.expected)]);
    }
    panel.ExpandGroup(groups[2], 0);
    Key(Qt::Key_Tab); // into group 0's window
    Key(Qt::Key_Tab); // the next group
    Key(Qt::Key_Tab); // group 1's window
    Key(Qt::Key_Tab); // group 2, closed
    EXPECT_EQ(panel.FocusedId(), groups[2]);
    Key(Qt::Key_Tab);
    EXPECT_EQ(panel.FocusedId(), groups[0]) << "a closed last group wraps to the first";
}

TEST_F(GroupPanel, TheMouseMarksTheHeaderItIsOverAndLeavingClearsTheMarks)
{
    const QRect title = panel.Group(groups[1])->rect;
    const QPointF at = title.center();
    QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&panel, &move);
    EXPECT_EQ(panel.HotId(), groups[1]);
    QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&panel, &press);
    EXPECT_EQ(panel.FocusedId(), groups[1]);
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&panel, &release);
    EXPECT_EQ(panel.IsGroupExpanded(groups[1]), 0) << "a click closes the group";

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&panel, &leave);
    EXPECT_EQ(panel.HotId(), GroupPanelCtrl::kNone);
    EXPECT_EQ(panel.FocusedId(), GroupPanelCtrl::kNone);
    EXPECT_EQ(panel.Group(groups[1])->state, 0);
}

TEST_F(GroupPanel, UnknownIdsChangeNothingAndRemovingAllKeepsTheWindows)
{
    EXPECT_EQ(panel.AddWindow(4242, windows[0]), 0);
    EXPECT_FALSE(panel.ShowItem(4242, 0, 1));
    EXPECT_EQ(panel.IsGroupExpanded(items[0]), 0);
    EXPECT_TRUE(panel.ShowItem(groups[1], 0, 1));
    EXPECT_FALSE(windows[1]->isVisible());
    panel.Refresh(); // ShowItem leaves the repaint to its caller
    EXPECT_EQ(HeaderTop(2), 7 + 20 + 61 + 7) << "a hidden group takes no room";
    QPointer<QWidget> kept = windows[0];
    panel.RemoveAll();
    EXPECT_TRUE(panel.Groups().empty());
    EXPECT_TRUE(kept) << "the panel does not destroy hosted windows";
    EXPECT_EQ(panel.ContentHeight(), 7);
    const int next = panel.AddGroup("again");
    EXPECT_GT(next, items.back()) << "ids are never reused";
}

TEST_F(GroupPanel, ThemesSetTheirColours)
{
    panel.SetTheme(1);
    EXPECT_EQ(panel.GetColors().top, RGB(123, 162, 231));
    EXPECT_EQ(panel.GetColors().normal.split, 1);
    EXPECT_EQ(panel.GetColors().special.body, RGB(239, 243, 254));
    panel.SetTheme(2);
    EXPECT_EQ(panel.GetColors().special.body, panel.GetColors().normal.body);
    EXPECT_EQ(panel.GetColors().special.titleHot, RGB(224, 231, 184));
    panel.SetTheme(0);
    EXPECT_EQ(panel.GetColors().gradient, 1);
    EXPECT_EQ(panel.GetColors().normal.gradientLeft, RGB(255, 255, 255));
    EXPECT_EQ(panel.GetColors().special.title, RGB(255, 255, 255));
}

TEST_F(GroupPanel, ColourBlocksReadBackAndAdjustedRecordsReachNewGroups)
{
    panel.SetTheme(1);
    EXPECT_EQ(panel.GetBackgroundColors().top, RGB(123, 162, 231));
    EXPECT_EQ(panel.GetBackgroundColors().bottom, RGB(99, 117, 214));
    EXPECT_EQ(panel.GetNormalHeaderColors().split, 1);
    EXPECT_EQ(panel.GetSpecialHeaderColors().split, 0);
    EXPECT_EQ(panel.GetSpecialHeaderColors().gradientLeft, RGB(0, 73, 181));

    // As the search pane does: read the blocks, adjust them, write the record back.
    GroupPanelColors colors;
    static_cast<GroupBackgroundColors&>(colors) = panel.GetBackgroundColors();
    colors.normal = panel.GetNormalHeaderColors();
    colors.special = panel.GetSpecialHeaderColors();
    colors.frameOverride = 1;
    colors.special.title = RGB(1, 2, 3);
    panel.SetColors(colors);
    const GroupPanelGroup* special = panel.Group(panel.AddGroup("special", true));
    const GroupPanelGroup* normal = panel.Group(panel.AddGroup("normal"));
    EXPECT_EQ(special->colors.title, RGB(1, 2, 3));
    EXPECT_EQ(normal->colors.title, RGB(33, 93, 198));
    EXPECT_EQ(normal->colors.noFrame, 1) << "the frame override reaches every group";
}

TEST_F(GroupPanel, GroupTitlesComeFromTheModulesStringTableOrTheProgramsOne)
{
    static const StringResource own[] = {{7001, "快速搜尋"}};
    static const StringResource program[] = {{7002, "進階搜尋"}};
    HINSTANCE module = RegisterStringTable("GroupPanelTestStrings", own);
    RegisterStringTable("Lumvex7", program);

    struct Case {
        HINSTANCE module;
        UINT id;
        const char* title;
    };
    for (const Case& c : {Case{module, 7001, "快速搜尋"}, Case{nullptr, 7002, "進階搜尋"},
                          Case{module, 7002, ""}, Case{nullptr, 7001, ""}}) {
        const int id = panel.AddGroupFromResource(c.module, c.id, true);
        ASSERT_NE(panel.Group(id), nullptr) << c.id;
        EXPECT_EQ(panel.Group(id)->title, c.title) << c.id;
        EXPECT_EQ(panel.Group(id)->colors.gradientLeft, panel.GetSpecialHeaderColors().gradientLeft);
        EXPECT_EQ(panel.Groups().back(), id) << "appended";
    }
}

// The marks are the module's icons, drawn as they are: a replaced icon shows on the header.
TEST(GroupPanelIcons, HeadersDrawTheExpandAndCollapseIconsOfTheModule)
{
    uitest::TestApplication();
    const HINSTANCE module = EditingWidgetsInstance();
    const std::vector<QImage> expanded = IconGroupImages(module, IDI_GROUP_EXPANDED);
    const std::vector<QImage> collapsed = IconGroupImages(module, IDI_GROUP_COLLAPSED);
    ASSERT_EQ(expanded.size(), 1u);
    ASSERT_EQ(collapsed.size(), 1u);
    EXPECT_EQ(expanded[0].size(), QSize(16, 16));
    EXPECT_NE(expanded[0], collapsed[0]) << "open and closed groups look different";

    auto solid = [](QColor colour) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(colour);
        return image;
    };
    RegisterIconGroup(module, IDI_GROUP_EXPANDED, {solid(Qt::red)});
    RegisterIconGroup(module, IDI_GROUP_COLLAPSED, {solid(Qt::green)});
    GroupPanelCtrl panel;
    panel.SetMargin(7);
    panel.SetHeaderHeight(20);
    panel.resize(200, 200);
    const int open = panel.AddGroup("open");
    const int closed = panel.AddGroup("closed");
    const int fixed = panel.AddGroup("fixed");
    RegisterIconGroup(module, IDI_GROUP_EXPANDED, expanded);
    RegisterIconGroup(module, IDI_GROUP_COLLAPSED, collapsed);
    panel.ExpandGroup(closed, 0);
    panel.Group(fixed)->collapsible = 0;
    panel.Refresh();

    const QImage shot = panel.grab().toImage().convertToFormat(QImage::Format_RGB32);
    auto markCentre = [&](int id) {
        const QRect header = panel.Group(id)->headerRect;
        return shot.pixelColor(header.right() + 1 - 21 + 8, header.top() + 20 / 2 - 8 + 8);
    };
    EXPECT_EQ(markCentre(open), QColor(Qt::red));
    EXPECT_EQ(markCentre(closed), QColor(Qt::green));
    EXPECT_NE(markCentre(fixed), QColor(Qt::red)) << "a fixed group has no mark";
    EXPECT_NE(markCentre(fixed), QColor(Qt::green));
}

// ---- The map --------------------------------------------------------------------------------------

TEST(IntHashMapTest, GrowsAlongThePrimesPastNineTenthsFull)
{
    IntHashMap map(3);
    EXPECT_EQ(map.BucketCount(), 3);
    int values[40];
    // 3 buckets hold 2 (3 x 0.9 = 2) before the insert that grows them.
    std::vector<int> seen = {3};
    for (int key = 0; key < 40; ++key) {
        ASSERT_TRUE(map.Insert(key * 5 - 30, &values[key]));
        if (map.BucketCount() != seen.back())
            seen.push_back(map.BucketCount());
    }
    EXPECT_EQ(seen, (std::vector<int>{3, 7, 17, 37, 79}));
    EXPECT_EQ(map.Count(), 40);
    for (int key = 0; key < 40; ++key)
        EXPECT_EQ(map.Find(key * 5 - 30), &values[key]);
    EXPECT_FALSE(map.Insert(-30, nullptr)) << "present keys stay";
    EXPECT_EQ(map.Find(-30), &values[0]);
    EXPECT_EQ(IntHashMap(2729).BucketCount(), 2729);
    EXPECT_EQ(IntHashMap(2730).BucketCount(), 5471);
}

TEST(IntHashMapTest, RemoveResetsTheCursorWhenTheBucketHoldsAnything)
{
    IntHashMap map(7);
    int a = 0, b = 0;
    map.Insert(1, &a);
    map.Insert(8, &b); // same bucket as 1
    int key = 0;
    void* value = nullptr;
    ASSERT_TRUE(map.First(&key, &value));
    EXPECT_FALSE(map.CursorAtStart());
    EXPECT_FALSE(map.Remove(5)) << "empty bucket";
    EXPECT_FALSE(map.CursorAtStart()) << "an empty bucket leaves the cursor";
    EXPECT_FALSE(map.Remove(15)) << "absent from a bucket that holds 1 and 8";
    EXPECT_TRUE(map.CursorAtStart());
    ASSERT_TRUE(map.First(&key, &value));
    EXPECT_EQ(key, 8) << "new entries at the head of the bucket";
    EXPECT_TRUE(map.Remove(8));
    EXPECT_TRUE(map.CursorAtStart());
    EXPECT_EQ(map.Count(), 1);
    map.First(&key, &value);
    map.Clear();
    EXPECT_TRUE(map.CursorAtStart());
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(map.BucketCount(), 7);
    EXPECT_FALSE(map.First(&key, &value));
}

} // namespace
