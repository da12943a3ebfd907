#include "browser/taskpane/TaskPane.h"
#include "browser/taskpane/TaskPaneResources.h"
#include "platform/ui/Frame.h"
#include "platform/ui/TestHarness.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

enum : UINT {
    kFirst = 64301,
    kSecond = 64302,
    kModal = 64303,
    kBack = 2172,
    kForward = 2021,
};

void Mouse(QWidget* target, QEvent::Type type, QPoint at, ulong timestamp = 0)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    if (timestamp)
        event.setTimestamp(timestamp);
    QApplication::sendEvent(target, &event);
}

QPoint Centre(const CDDBarButton& button)
{
    const RECT& r = button.GetRect();
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

class TaskPane : public ::testing::Test {
protected:
    // The application comes before the frame.
    bool appMade_ = (uitest::TestApplication(), true);

    void SetUp() override
    {
        uitest::TestApplication();
        TaskPaneResources();
        for (UINT id : std::initializer_list<UINT>{kFirst, kSecond, kBack, kForward})
            frame_.Commands().On(id, [this, id] { sent_.push_back(id); });
    }

    // A state of count distinct buttons (ids from kFirst, every other one kSecond).
    void MakeState(int count, UINT first = kFirst)
    {
        state_ = std::make_unique<CLumvexState>(27, "SearchPane");
        for (int i = 0; i < count; ++i) {
            buttons_.push_back(std::make_unique<CDDBarButton>(i % 2 ? kSecond : first, 0));
            state_->AddCommand(std::make_unique<CLumvexCommand>(buttons_.back().get(), 1, "B"));
        }
    }

    CommandFrame frame_{TaskPaneResources()};
    std::vector<UINT> sent_;
    std::vector<std::unique_ptr<CDDBarButton>> buttons_;
    std::unique_ptr<CLumvexState> state_;
};

TEST_F(TaskPane, ClippedCommandsGoToTheChevronAndAllFittingLeaveNone)
{
    MakeState(8);
    CMyTaskList list(&frame_, true, false, nullptr);
    list.ShowState(state_.get());
    const int needed = list.GetNeededWidth();
    ASSERT_GT(needed, 15);

    list.resize(needed + 20, 50);
    uitest::Grab(&list);
    EXPECT_TRUE(list.GetOverflowButton()->GetOverflowCommands().empty());
    EXPECT_NE(list.HitTest(needed + 15, 20), list.GetOverflowButton()) << "no chevron to hit";

    list.resize(needed / 2, 50);
    uitest::Grab(&list);
    const auto& clipped = list.GetOverflowButton()->GetOverflowCommands();
    ASSERT_FALSE(clipped.empty());
    EXPECT_EQ(clipped.size() % 2, 0u) << "a clipped column goes whole";
    EXPECT_EQ(clipped.back(), state_->GetCommand(7));
    EXPECT_EQ(list.HitTest(needed / 2 - 5, 20), list.GetOverflowButton());
}

TEST_F(TaskPane, HiddenCommandsTakeNoRoomAndNoHits)
{
    MakeState(2);
    CMyTaskList list(&frame_, true, false, nullptr);
    list.ShowState(state_.get());
    const int both = list.GetNeededWidth();
    state_->GetCommand(0)->visible = 0;
    list.ShowState(state_.get());
    list.RecalcWidth();
    EXPECT_LT(list.GetNeededWidth(), both + 1);
    list.resize(300, 50);
    uitest::Grab(&list);
    EXPECT_EQ(list.HitTest(Centre(*buttons_[1]).x(), Centre(*buttons_[1]).y()), buttons_[1].get());
    EXPECT_EQ(buttons_[0]->GetRect().right, 0) << "never drawn";
}

TEST_F(TaskPane, AClickNeedsPressAndReleaseOnButtonsOfOneCommand)
{
    MakeState(4); // kFirst, kSecond, kFirst, kSecond: columns (0, 1) and (2, 3)
    CMyTaskList list(&frame_, true, false, nullptr);
    list.ShowState(state_.get());
    list.resize(400, 50);
    uitest::Grab(&list);

    Mouse(&list, QEvent::MouseButtonPress, Centre(*buttons_[0]));
    EXPECT_TRUE(list.IsPressed());
    Mouse(&list, QEvent::MouseButtonRelease, QPoint(399, 49));
    EXPECT_TRUE(sent_.empty()) << "released off every button";
    EXPECT_FALSE(list.IsPressed());

    Mouse(&list, QEvent::MouseButtonPress, Centre(*buttons_[0]));
    Mouse(&list, QEvent::MouseButtonRelease, Centre(*buttons_[1]));
    EXPECT_TRUE(sent_.empty()) << "released on a button of another command";

    Mouse(&list, QEvent::MouseButtonPress, Centre(*buttons_[0]));
    Mouse(&list, QEvent::MouseButtonRelease, Centre(*buttons_[2]));
    EXPECT_EQ(sent_, std::vector<UINT>{kFirst}) << "released on another button of the same command";
}

TEST_F(TaskPane, ClicksWhileACommandRunsAreDropped)
{
    MakeState(2, kModal);
    CMyTaskList list(&frame_, true, false, nullptr);
    list.ShowState(state_.get());
    list.resize(400, 50);
    uitest::Grab(&list);
    int nested = 0;
    frame_.Commands().On(kModal, [&] {
        ++nested;
        EXPECT_TRUE(list.IsInClick());
        // The user clicks again while the command's dialog is up.
        Mouse(&list, QEvent::MouseButtonPress, Centre(*buttons_[1]));
        Mouse(&list, QEvent::MouseButtonRelease, Centre(*buttons_[1]));
    });
    Mouse(&list, QEvent::MouseButtonPress, Centre(*buttons_[0]), 1000);
    Mouse(&list, QEvent::MouseButtonRelease, Centre(*buttons_[0]), 1010);
    EXPECT_EQ(nested, 1);
    EXPECT_TRUE(sent_.empty()) << "the click made during the command is not run";
    // A click queued before the command ended (an older time stamp) is dropped too; a later one runs.
    Mouse(&list, QEvent::MouseButtonPress, Centre(*buttons_[1]), 1010);
    Mouse(&list, QEvent::MouseButtonRelease, Centre(*buttons_[1]), 1010);
    EXPECT_TRUE(sent_.empty());
    Mouse(&list, QEvent::MouseButtonPress, Centre(*buttons_[1]), 5000000);
    Mouse(&list, QEvent::MouseButtonRelease, Centre(*buttons_[1]), 5000001);
    EXPECT_EQ(sent_, std::vector<UINT>{kSecond});
}

TEST_F(TaskPane, NavigationButtonsGreyByTheFramesUpdateHandlers)
{
    CDynamicDataBar pane(&frame_, nullptr, nullptr);
    pane.resize(800, CDynamicDataBar::kHeight);
    frame_.Commands().OnUpdate(kBack, [](CmdUI& ui) { ui.Enable(false); });
    EXPECT_EQ(pane.UpdateNavigationButtons(), 0);
    CNavigationBar* bar = pane.GetNavigationBar();
    CLumvexState* fixed = bar->GetCurrentState();
    ASSERT_EQ(fixed->GetCommandCount(), 6);
    EXPECT_EQ(fixed->GetCommand(3)->button, fixed->GetCommand(5)->button) << "one separator object twice";
    CDDBarButton* back = fixed->GetCommand(0)->button;
    CDDBarButton* forward = fixed->GetCommand(1)->button;
    EXPECT_TRUE(back->IsDisabled());
    EXPECT_FALSE(forward->IsDisabled()) << "a command without an update handler stays enabled";
    EXPECT_EQ(back->GetText(), "上一頁");

    uitest::Grab(bar);
    Mouse(bar, QEvent::MouseButtonPress, Centre(*back));
    Mouse(bar, QEvent::MouseButtonRelease, Centre(*back));
    EXPECT_TRUE(sent_.empty()) << "a greyed button ignores clicks";
    Mouse(bar, QEvent::MouseButtonPress, Centre(*forward));
    Mouse(bar, QEvent::MouseButtonRelease, Centre(*forward));
    EXPECT_EQ(sent_, std::vector<UINT>{kForward});
    EXPECT_EQ(bar->HitTest(Centre(*fixed->GetCommand(3)->button).x(), 10), nullptr) << "the separator";
}

TEST_F(TaskPane, StatesComeFromTheFileAndAHeldButtonKeepsTheList)
{
    CDynamicDataBar pane(&frame_, nullptr, nullptr, LUMVEX_STATES_FILE);
    pane.SetState(28);
    EXPECT_EQ(pane.GetCurrentStateId(), 28);
    CMyTaskList* list = pane.GetTaskList();
    ASSERT_NE(list->GetCurrentState(), nullptr);
    EXPECT_EQ(list->GetCurrentState()->GetName(), "FileList_SingleImageSelected");
    pane.resize(1400, CDynamicDataBar::kHeight);
    pane.show();
    uitest::RunPending();
    uitest::Grab(list);
    CDDBarButton* first = list->GetCurrentState()->VisibleCommands().front()->button;
    Mouse(list, QEvent::MouseButtonPress, Centre(*first));
    ASSERT_TRUE(list->IsPressed());
    pane.SetState(18);
    EXPECT_EQ(pane.GetCurrentStateId(), 28) << "the list does not change under the user's press";
    EXPECT_EQ(pane.GetStatesSet(), (std::vector<int>{28, 18}));
    Mouse(list, QEvent::MouseButtonRelease, QPoint(1, 1));
    pane.SetState(26);
    EXPECT_EQ(pane.GetCurrentStateId(), 18);
    EXPECT_EQ(list->GetCurrentState(), nullptr);

    // Layout: navigation on the left, the online-services list on the right, tasks between.
    EXPECT_EQ(pane.GetNavigationBar()->x(), 0);
    EXPECT_EQ(pane.GetRightList()->geometry().right(), pane.widget()->width() - 1);
    EXPECT_EQ(list->x(), pane.GetNavigationBar()->width());
    EXPECT_EQ(pane.widget()->height(), 55);
}

TEST_F(TaskPane, TheFocusStaysWithThePaneThatHadIt)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(&window);
    layout->addWidget(edit);
    auto* pane = new CDynamicDataBar(&frame_, nullptr, &window);
    layout->addWidget(pane);
    window.resize(900, 120);
    window.show();
    window.activateWindow();
    edit->setFocus();
    uitest::RunPending();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    CNavigationBar* bar = pane->GetNavigationBar();
    uitest::Grab(bar);
    CDDBarButton* forward = bar->GetCurrentState()->GetCommand(1)->button;
    Mouse(bar, QEvent::MouseButtonPress, Centre(*forward));
    Mouse(bar, QEvent::MouseButtonRelease, Centre(*forward));
    uitest::RunPending();
    EXPECT_EQ(sent_, std::vector<UINT>{kForward});
    EXPECT_EQ(QApplication::focusWidget(), edit);
    for (QWidget* w : pane->findChildren<QWidget*>())
        EXPECT_EQ(w->focusPolicy(), Qt::NoFocus) << w->objectName().toStdString();
}

} // namespace
