#include "browser/panes/DockingShells.h"

#include "browser/filelist/PaneColors.h"
#include "platform/ui/Frame.h"
#include "platform/ui/SystemLook.h"
#include "platform/ui/TestHarness.h"

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

#include <memory>

namespace {

const StringResource kStrings[] = {
    {2063, "Open the slide show\nSlide show\nTD0"},
    {2138, "Edit the image\nEdit\nD3"},
    {2061, "Rotate\nRotate\nT"},
    {2154, "Previous image\nPrevious"},
    {2062, "Sort\nSort\nD"},
};
const MenuResource kMenus[] = {
    {MF_POPUP, 0, "Show"}, {0, 3001, "Full screen"}, {0, 3002, "Window"},  {MF_END, 0, nullptr}, {MF_POPUP, 0, "Sort"},
    {0, 3010, "By name"},  {MF_END, 0, nullptr},     {MF_POPUP, 0, "Two"}, {0, 3020, "x"},       {MF_END, 0, nullptr},
    {MF_POPUP, 0, "Edit"}, {0, 3030, "Editor"},      {MF_END, 0, nullptr},
};

HINSTANCE Module()
{
    static HINSTANCE module = [] {
        HINSTANCE m = RegisterStringTable("DockingShellsTest", kStrings);
        RegisterMenu(m, IDR_TOOLBAR_MENUS, kMenus);
        return m;
    }();
    return module;
}

class CountingPane : public CLumvexDockingControlBar {
public:
    using CLumvexDockingControlBar::CLumvexDockingControlBar;
    void CreateContent() override
    {
        ++made;
        setWidget(new QLabel("content"));
    }
    int made = 0;
};

class Shells : public ::testing::Test {
protected:
    void SetUp() override { uitest::TestApplication(); }
};

TEST(DockingDecisions, DropsOntoPanesAndTabGroups)
{
    struct Case {
        bool draggedIsPane, draggedTabbable, targetTabbable, inZone, onTabs, accepted;
    } cases[] = {
        {true, false, false, false, false, true},  // beside: always
        {true, true, true, true, false, true},     // caption, both tabbable
        {true, true, false, true, false, false},   // caption, target refuses
        {true, false, true, true, false, false},   // caption, dragged refuses
        {false, false, true, true, false, true},   // a floating frame without a pane
        {false, false, false, true, false, false}, // ... onto a pane that refuses
        {true, true, false, true, true, true},     // tab group: only the dragged pane counts
        {true, false, true, true, true, false},    {false, false, false, true, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CanDockOnto(c.draggedIsPane, c.draggedTabbable, c.targetTabbable, c.inZone, c.onTabs), c.accepted)
            << c.draggedIsPane << c.draggedTabbable << c.targetTabbable << c.inZone << c.onTabs;
}

TEST(DockingDecisions, OnePixelFrames)
{
    EXPECT_EQ(PaneFrameMargins(false, 1), QMargins(1, 0, 1, 1));
    EXPECT_EQ(PaneFrameMargins(false, 3), QMargins());
    EXPECT_EQ(PaneFrameMargins(true, 1), QMargins());
    EXPECT_EQ(TabGroupFrameMargins(1), QMargins());
    EXPECT_EQ(TabGroupFrameMargins(2), QMargins(1, 0, 1, 1));
}

TEST(DockingDecisions, ButtonStrings)
{
    struct Case {
        const char* text;
        bool styled;
        const char* label;
        bool showText;
        int subMenu;
    } cases[] = {
        {"prompt\nSlide\nTD0", true, "Slide", true, 0}, {"prompt\nEdit\nD12", true, "Edit", false, 12},
        {"prompt\nSort\nD", true, "Sort", false, 0},    {"prompt\nRotate\nT", true, "Rotate", true, -1},
        {"prompt\nPrevious", false, "", false, -1},     {nullptr, false, "", false, -1},
    };
    for (const Case& c : cases) {
        const ButtonStyle style = ParseButtonStyle(c.text);
        EXPECT_EQ(style.styled, c.styled) << (c.text ? c.text : "null");
        EXPECT_EQ(style.text.toStdString(), c.label);
        EXPECT_EQ(style.showText, c.showText);
        EXPECT_EQ(style.subMenu, c.subMenu);
    }
}

TEST_F(Shells, ButtonsGetTheirLabelsAndMenus)
{
    CommandFrame frame(Module());
    auto* bar = new CLumvexToolBar("Tools", &frame);
    for (UINT id : {2063u, 2138u, 2061u, 2154u, 2062u})
        bar->addAction(frame.Action(id));
    frame.addToolBar(bar);
    bar->ApplyButtonStyles(frame);

    QToolButton* slides = bar->ButtonOf(2063);
    ASSERT_NE(slides, nullptr);
    EXPECT_EQ(slides->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(slides->text().toStdString(), "Slide show");
    ASSERT_NE(slides->menu(), nullptr);
    EXPECT_EQ(slides->menu()->title().toStdString(), "Show");
    ASSERT_EQ(slides->menu()->actions().size(), 2);
    EXPECT_EQ(slides->menu()->actions()[0]->data().toUInt(), 3001u);
    EXPECT_EQ(slides->popupMode(), QToolButton::InstantPopup);

    QToolButton* edit = bar->ButtonOf(2138);
    ASSERT_NE(edit->menu(), nullptr);
    EXPECT_EQ(edit->menu()->title().toStdString(), "Edit");
    EXPECT_EQ(edit->popupMode(), QToolButton::MenuButtonPopup);

    EXPECT_EQ(bar->ButtonOf(2061)->menu(), nullptr);
    EXPECT_EQ(bar->ButtonOf(2061)->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(bar->ButtonOf(2154)->toolButtonStyle(), bar->toolButtonStyle());
    EXPECT_EQ(bar->ButtonOf(2062)->menu()->title().toStdString(), "Show");
    EXPECT_FALSE(bar->IsCursorOverButton(9999));
}

TEST_F(Shells, DropDownItemsFollowTheirUpdateHandlersAsTheMenuOpens)
{
    CommandFrame frame(Module());
    bool fullScreenAllowed = false;
    bool windowChecked = true;
    frame.Commands().On(3001, [] {});
    frame.Commands().OnUpdate(3001, [&](CmdUI& ui) { ui.Enable(fullScreenAllowed); });
    frame.Commands().On(3002, [] {});
    frame.Commands().OnUpdate(3002, [&](CmdUI& ui) { ui.SetCheck(windowChecked ? 1 : 0); });
    auto* bar = new CLumvexToolBar("Tools", &frame);
    bar->addAction(frame.Action(2063));
    frame.addToolBar(bar);
    bar->ApplyButtonStyles(frame);
    QMenu* menu = bar->ButtonOf(2063)->menu();
    ASSERT_NE(menu, nullptr);
    QAction* fullScreen = frame.FindAction(3001);
    QAction* window = frame.FindAction(3002);

    for (int round = 0; round < 2; ++round) {
        Q_EMIT menu->aboutToShow();
        EXPECT_EQ(fullScreen->isEnabled(), fullScreenAllowed) << round;
        EXPECT_EQ(window->isChecked(), windowChecked) << round;
        fullScreenAllowed = !fullScreenAllowed;
        windowChecked = !windowChecked;
    }
}

TEST_F(Shells, PanesMakeTheirContentOnceAndKeepTheirFrames)
{
    CommandFrame frame(Module());
    frame.setCentralWidget(new QWidget);
    auto* left = new CountingPane("Left", &frame);
    auto* right = new CountingPane("Right", &frame);
    left->setObjectName("Left");
    right->setObjectName("Right");
    frame.addDockWidget(Qt::LeftDockWidgetArea, left);
    frame.addDockWidget(Qt::LeftDockWidgetArea, right);
    frame.resize(600, 400);
    EXPECT_FALSE(left->IsContentCreated());
    frame.show();
    uitest::RunPending();
    ASSERT_TRUE(left->IsContentCreated());
    EXPECT_EQ(left->made, 1);
    EXPECT_FALSE(left->CanAutoHide());
    EXPECT_GE(left->minimumSizeHint().width(), 100);
    EXPECT_EQ(left->widget()->contentsMargins(), QMargins(1, 0, 1, 1));

    frame.tabifyDockWidget(left, right);
    EnforceTabbing(frame);
    EXPECT_EQ(left->widget()->contentsMargins(), QMargins());

    left->hide();
    left->show();
    uitest::RunPending();
    EXPECT_EQ(left->made, 1);

    // A pane that refuses tabs is put back beside its group after the drop.
    right->SetCanBeAttached(false);
    EnforceTabbing(frame);
    EXPECT_TRUE(frame.tabifiedDockWidgets(right).isEmpty());
    EXPECT_EQ(right->widget()->contentsMargins(), QMargins(1, 0, 1, 1));
}

TEST_F(Shells, LayoutComesBackFromTheSettingsStore)
{
    BinaryValueStore store = MakeMemoryValueStore();
    const std::string key = "Software\\Test\\Shells";
    {
        CommandFrame frame(Module());
        auto* pane = new CountingPane("Pane", &frame);
        pane->setObjectName("Pane");
        frame.addDockWidget(Qt::LeftDockWidgetArea, pane);
        frame.show();
        uitest::RunPending();
        frame.addDockWidget(Qt::BottomDockWidgetArea, pane);
        ASSERT_TRUE(frame.SaveLayout(store, key));
    }
    CommandFrame again(Module());
    auto* pane = new CountingPane("Pane", &again);
    pane->setObjectName("Pane");
    again.addDockWidget(Qt::LeftDockWidgetArea, pane);
    ASSERT_TRUE(again.RestoreLayout(store, key));
    EXPECT_EQ(again.dockWidgetArea(pane), Qt::BottomDockWidgetArea);
}

TEST_F(Shells, StatusBarSwallowsTextsWhileAsked)
{
    CLumvexStatusBar bar(nullptr);
    bar.showMessage("kept");
    EXPECT_EQ(bar.currentMessage().toStdString(), "kept");
    bar.SetSwallowText(true);
    bar.showMessage("dropped");
    EXPECT_TRUE(bar.currentMessage().isEmpty());
    EXPECT_TRUE(bar.HasContextMenu());
    bar.ClearContextMenuFlag();
    EXPECT_FALSE(bar.HasContextMenu());
    bar.ShowSizeGrip(false);
    EXPECT_FALSE(bar.isSizeGripEnabled());
    bar.ShowSizeGrip(true);
    EXPECT_TRUE(bar.isSizeGripEnabled());
}

} // namespace

namespace {

TEST_F(Shells, PaneExtensionBarHostsItsWindowAndAsksBeforeClosing)
{
    // The plug-in's window outlives the pane.
    auto window = std::make_unique<QLabel>("plug-in");
    QPointer<QLabel> watch = window.get();
    {
        CommandFrame frame(Module());
        frame.setCentralWidget(new QWidget);
        bool mayClose = false;
        QWidget* asked = nullptr;
        auto* bar = new CLumvexPaneExtBar("Goods", &frame, [&](QWidget* hosted) {
            asked = hosted;
            return mayClose;
        });
        frame.addDockWidget(Qt::BottomDockWidgetArea, bar);
        bar->AttachPaneWindow(nullptr);
        EXPECT_EQ(bar->HostedWindow(), nullptr);
        bar->AttachPaneWindow(window.get());
        frame.resize(500, 400);
        frame.show();
        uitest::RunPending();
        EXPECT_EQ(window->parentWidget(), bar);
        EXPECT_EQ(bar->widget(), window.get());

        bar->close();
        uitest::RunPending();
        EXPECT_EQ(asked, window.get());
        EXPECT_TRUE(bar->isVisible());
        mayClose = true;
        bar->close();
        uitest::RunPending();
        EXPECT_FALSE(bar->isVisible());
    }
    EXPECT_FALSE(watch.isNull());
    EXPECT_EQ(window->parentWidget(), nullptr);
}

} // namespace

namespace {

TEST_F(Shells, TheVisualStyleDrawsBarsAndCheckedButtons)
{
    CommandFrame frame(Module());
    CLumvexVisualStyle style;
    CLumvexToolBar bar("Main", &frame);
    bar.setStyle(&style);
    QAction* checked = bar.addAction("Checked");
    checked->setCheckable(true);
    checked->setChecked(true);
    // The application's style in the program; here each widget takes it.
    bar.widgetForAction(checked)->setStyle(&style);
    bar.resize(300, 30);
    bar.show();
    const QImage shot = bar.grab().toImage();
    const QColor left = shot.pixelColor(1, 15);
    const QColor wanted = ToQColor(AreVisualStylesActive() ? GetPaneBackgroundColor() : GetSysColor(COLOR_BTNFACE));
    EXPECT_LE(std::abs(left.red() - wanted.red()) + std::abs(left.green() - wanted.green()) +
                  std::abs(left.blue() - wanted.blue()),
              12)
        << left.name().toStdString();
    const QRect button = bar.widgetForAction(checked)->geometry();
    EXPECT_EQ(shot.pixelColor(button.center().x(), button.top()), CLumvexVisualStyle::CheckedFrame());
    // Between its frame lines the checked button shows the hot gradient.
    const QColor inside = shot.pixelColor(button.left() + 2, button.top() + 2);
    EXPECT_GT(inside.red(), 200);
    EXPECT_LT(inside.blue(), 160);
}

} // namespace
