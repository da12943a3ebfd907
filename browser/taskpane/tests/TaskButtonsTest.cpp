#include "browser/taskpane/StateManager.h"
#include "browser/taskpane/TaskButtons.h"
#include "browser/taskpane/TaskPaneResources.h"
#include "platform/ui/Frame.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/TestHarness.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QPainter>

namespace {

// Test-only command ids, far from the program's.
enum : UINT {
    kOnePart = 64001,
    kTwoParts = 64002,
    kEmptyTip = 64003,
    kAmpersands = 64004,
    kNoIcon = 64005,
    kDrawnIcon = 64006,
    kEmptyIcon = 64007,
    kTestMenu = 64100,
};

const StringResource kTestStrings[] = {
    {kOnePart, "Only the prompt"},    {kTwoParts, "The prompt\nThe tip"}, {kEmptyTip, "Prompt&&kept\n\nT"},
    {kAmpersands, "x\nA&&B &Copy&"}, {kNoIcon, "No icon\nNo icon"},   {kDrawnIcon, "Drawn\nDrawn"},
    {kEmptyIcon, "Empty\nEmpty"},
};

const MenuResource kTestMenuTable[] = {
    {MF_POPUP, 0, "Zero"}, {0, 64201, "a"}, {MF_END, 0, nullptr},
    {MF_POPUP, 0, "One"},  {0, 64202, "b"}, {MF_SEPARATOR, 0, nullptr}, {MF_POPUP, 0, "Deeper"},
    {0, 64203, "c"},       {MF_END, 0, nullptr}, {MF_END, 0, nullptr},
};

QImage Filled(int size, QColor colour)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

class TaskButtons : public ::testing::Test {
protected:
    // The application comes before the frame.
    bool appMade_ = (uitest::TestApplication(), true);

    void SetUp() override
    {
        uitest::TestApplication();
        module_ = TaskPaneResources();
        RegisterStringTable("Lumvex7", kTestStrings);
        RegisterMenu(module_, kTestMenu, kTestMenuTable);
        RegisterIconGroup(module_, kDrawnIcon, {Filled(16, Qt::red), Filled(24, Qt::red)});
        RegisterIconGroup(module_, kEmptyIcon, {Filled(16, Qt::transparent), Filled(24, Qt::transparent)});
        for (UINT id : std::initializer_list<UINT>{kOnePart, kTwoParts, 64201u, 64202u, 64203u})
            frame_.Commands().On(id, [this, id] { sent_.push_back(id); });
        SetMenuTracker([this](QMenu& menu, const QPoint&) -> UINT {
            ++menusOpened_;
            for (QAction* action : menu.actions())
                if (action->data().toUInt() != 0)
                    return action->data().toUInt();
            return 0;
        });
    }
    void TearDown() override { SetMenuTracker({}); }

    // Lays the button at (0, 0) with the given width, as a list's painting would.
    static void Place(CDDBarButton& button, int width)
    {
        QImage canvas(200, 40, QImage::Format_RGB32);
        QPainter painter(&canvas);
        button.Draw(painter, RECT{0, 0, width, 20}, false, CIconRenderer(TaskPaneResources()), true);
    }
    static QImage Drawn(CDDBarButton& button)
    {
        QImage canvas(120, 24, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        button.Draw(painter, RECT{0, 0, 120, 24}, false, CIconRenderer(TaskPaneResources()), true);
        return canvas;
    }

    HINSTANCE module_ = nullptr;
    CommandFrame frame_{TaskPaneResources()};
    std::vector<UINT> sent_;
    int menusOpened_ = 0;
};

TEST_F(TaskButtons, TextIsTheTipOrElseThePromptWithoutSingleAmpersands)
{
    const struct {
        UINT id;
        const char* text;
    } cases[] = {
        {kOnePart, "Only the prompt"},
        {kTwoParts, "The tip"},
        {kEmptyTip, "Prompt&&kept"},
        {kAmpersands, "A&&B Copy"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDDBarButton(c.id, 0).GetText(), c.text) << c.id;
    EXPECT_EQ(CDDBarMenuButton("&Sort && more&", 2, {}, 2063).GetText(), "Sort && more");
    EXPECT_EQ(CDDBarButton(0, 0).GetText(), "");
}

TEST_F(TaskButtons, AMissingOrEmptyIconShowsTheFallback)
{
    const CIconRenderer icons(module_);
    const QImage fallback = icons.Load(IDI_TASK_FALLBACK, 16);
    ASSERT_FALSE(fallback.isNull());
    EXPECT_EQ(icons.Load(kNoIcon, 16), fallback);
    EXPECT_EQ(icons.Load(kEmptyIcon, 16), fallback) << "an icon without a visible picture";
    EXPECT_EQ(icons.Load(kDrawnIcon, 24).pixelColor(3, 3), QColor(Qt::red));
    EXPECT_EQ(icons.Load(kNoIcon, 24).size(), QSize(24, 24));
    EXPECT_EQ(icons.Load(0, 16), fallback) << "a drop-down button numbered 0";
}

// A link the module has no picture for takes the one the commands' table gives it (the
// catalogue link, 2053), before the fallback.
TEST_F(TaskButtons, ALinkWithoutItsOwnPictureTakesTheCommandTablesOne)
{
    const CIconRenderer icons(TaskPaneResources());
    const QImage fallback = icons.Load(IDI_TASK_FALLBACK, 16);
    const QImage catalogue = icons.Load(2053, 16);
    ASSERT_FALSE(catalogue.isNull());
    EXPECT_NE(catalogue, fallback);
    EXPECT_EQ(catalogue.size(), QSize(16, 16));
}

TEST_F(TaskButtons, WidthsFollowTheKind)
{
    CDDBarButton plain(kOnePart, 0);
    CDDBarMenuButton menu(kOnePart, 0, {});
    CNavBarButton nav(kOnePart);
    CNavBarMenuButton navMenu(kOnePart, {});
    CNavBarSeperator separator;
    for (CDDBarButton* b : std::initializer_list<CDDBarButton*>{&plain, &menu, &nav, &navMenu})
        b->SetTextSize(10, 12);
    EXPECT_EQ(plain.GetWidth(), 36);
    EXPECT_EQ(menu.GetWidth(), 44);
    EXPECT_EQ(nav.GetWidth(), 32);
    EXPECT_EQ(navMenu.GetWidth(), 40);
    EXPECT_EQ(separator.GetWidth(), 2);
    nav.SetTextSize(50, 12);
    navMenu.SetTextSize(50, 12);
    EXPECT_EQ(nav.GetWidth(), 58);
    EXPECT_EQ(navMenu.GetWidth(), 66);
    EXPECT_EQ(navMenu.GetCommandId(), 0u) << "the id gives the text and icon only";
    EXPECT_EQ(navMenu.GetIconId(), kOnePart);
}

TEST_F(TaskButtons, ADisabledButtonNeitherHighlightsNorActs)
{
    CDDBarButton button(kOnePart, 0);
    const QImage plain = Drawn(button);
    button.SetHot(true);
    EXPECT_NE(Drawn(button), plain) << "hot and enabled: the gradient";
    button.SetDisabled(true);
    const QImage disabledHot = Drawn(button);
    button.SetHot(false);
    EXPECT_EQ(disabledHot, Drawn(button)) << "a disabled button does not highlight";
    button.OnClick(&frame_, nullptr, 1, 1);
    EXPECT_TRUE(sent_.empty());
    button.SetDisabled(false);
    button.OnClick(&frame_, nullptr, 1, 1);
    EXPECT_EQ(sent_, std::vector<UINT>{kOnePart});

    CDDBarMenuButton dropDown("Menu", 0, FindPopupMenu(module_, kTestMenu, 0), 0);
    Place(dropDown, 80);
    dropDown.SetDisabled(true);
    dropDown.OnClick(&frame_, nullptr, 5, 5);
    EXPECT_EQ(menusOpened_, 0) << "a disabled menu button keeps its menu shut";
}

TEST_F(TaskButtons, TheRightEightPixelsOfASplitButtonOpenItsMenu)
{
    CDDBarMenuButton split(kTwoParts, 0, FindPopupMenu(module_, kTestMenu, 0));
    Place(split, 80);
    EXPECT_EQ(split.HitTest(QPoint(72, 5)), kHitArrow);
    EXPECT_EQ(split.HitTest(QPoint(71, 5)), kHitButton);
    EXPECT_EQ(split.HitTest(QPoint(80, 5)), kHitNone);

    split.OnClick(&frame_, nullptr, 30, 5);
    EXPECT_EQ(menusOpened_, 0);
    EXPECT_EQ(sent_, std::vector<UINT>{kTwoParts}) << "the command part sends the button's command";
    sent_.clear();
    split.OnClick(&frame_, nullptr, 75, 5);
    EXPECT_EQ(menusOpened_, 1);
    EXPECT_EQ(sent_, std::vector<UINT>{64201u}) << "the arrow sends the chosen menu command";
    sent_.clear();
    split.OnClick(&frame_, nullptr, 100, 5);
    EXPECT_TRUE(sent_.empty()) << "off the button: nothing";

    CDDBarMenuButton dropDown("Menu", 0, FindPopupMenu(module_, kTestMenu, 1), 0);
    Place(dropDown, 80);
    dropDown.OnClick(&frame_, nullptr, 10, 5);
    EXPECT_EQ(menusOpened_, 2) << "a drop-down button opens its menu anywhere";
    EXPECT_EQ(sent_, std::vector<UINT>{64202u});
}

// A placeholder the frame completes as its menus open (the categories of the set-category
// button, say) is completed in a drop-down button's menu too, sub-menus as they open.
class CompletingFrame : public CommandFrame {
public:
    using CommandFrame::CommandFrame;
    void PreparePopupMenu(QMenu* menu) override
    {
        for (QAction* action : menu->actions())
            if (action->data().toUInt() == 64202u || action->data().toUInt() == 64203u)
                action->setText("completed");
    }
};

TEST_F(TaskButtons, TheFrameCompletesADropDownMenuAsItOpens)
{
    CompletingFrame frame(TaskPaneResources());
    std::vector<std::string> texts;
    SetMenuTracker([&texts](QMenu& menu, const QPoint&) -> UINT {
        texts.push_back(menu.actions()[0]->text().toStdString());
        QMenu* deeper = menu.actions()[2]->menu();
        Q_EMIT deeper->aboutToShow();
        texts.push_back(deeper->actions()[0]->text().toStdString());
        return 0;
    });
    CDDBarMenuButton dropDown("Menu", 0, FindPopupMenu(module_, kTestMenu, 1), 0);
    Place(dropDown, 80);
    dropDown.OnClick(&frame, nullptr, 10, 5);
    EXPECT_EQ(texts, (std::vector<std::string>{"completed", "completed"}));
}

TEST_F(TaskButtons, PopupsAreFoundByTopLevelPosition)
{
    std::string title;
    const SubMenuRef second = FindPopupMenu(module_, kTestMenu, 1, &title);
    EXPECT_EQ(title, "One");
    QMenu menu;
    FillMenuFromResource(menu, second);
    ASSERT_EQ(menu.actions().size(), 3);
    EXPECT_EQ(menu.actions()[0]->data().toUInt(), 64202u);
    EXPECT_TRUE(menu.actions()[1]->isSeparator());
    ASSERT_NE(menu.actions()[2]->menu(), nullptr);
    EXPECT_EQ(menu.actions()[2]->menu()->actions()[0]->data().toUInt(), 64203u);
    EXPECT_TRUE(FindPopupMenu(module_, kTestMenu, 2, &title).IsEmpty());
    EXPECT_EQ(title, "");
    EXPECT_TRUE(FindPopupMenu(module_, 64999, 0).IsEmpty());
}

TEST_F(TaskButtons, TheOverflowMenuOffersMenuButtonsAsSubmenusOnly)
{
    CDDBarButton plain(kOnePart, 0);
    CDDBarMenuButton split(kTwoParts, 0, FindPopupMenu(module_, kTestMenu, 1));
    CLumvexCommand first(&plain, 1, "A");
    CLumvexCommand second(&split, 1, "B");
    CDDBarCustomizeButton chevron(nullptr);
    chevron.SetOverflowCommands({&first, &second});
    std::unique_ptr<QMenu> menu(chevron.BuildOverflowMenu(&frame_));
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), "Only the prompt");
    EXPECT_EQ(menu->actions()[0]->data().toUInt(), kOnePart);
    QMenu* sub = menu->actions()[1]->menu();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(menu->actions()[1]->text(), "The tip");
    for (QAction* action : sub->actions())
        EXPECT_NE(action->data().toUInt(), kTwoParts) << "the split button's own command is not offered";
    EXPECT_EQ(sub->actions()[0]->data().toUInt(), 64202u);
    menu->actions()[0]->trigger();
    EXPECT_EQ(sent_, std::vector<UINT>{kOnePart}) << "a chosen overflow command goes to the frame";
    chevron.ClearRect();
    EXPECT_EQ(chevron.HitTest(QPoint(0, 0)), kHitNone);
}

} // namespace
