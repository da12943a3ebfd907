#include "photoeditor/frame/TaskPanel.h"

#include "photoeditor/frame/EditorResources.h"
#include "platform/ui/TestHarness.h"
#include "platform/ui/Window.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

namespace task_panel_test {

namespace {

// Records what the pages post to the window.
class RecordingFrame : public QWidget, public MessageHandler {
public:
    LRESULT WindowProc(Message& message) override
    {
        posted.emplace_back(message.message, static_cast<UINT>(message.wParam));
        return 0;
    }
    std::vector<std::pair<UINT, UINT>> posted;
};

class TaskPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        frame = std::make_unique<RecordingFrame>();
        panel = new CTaskPanel(frame.get());
        panel->Create(frame.get());
    }
    void TearDown() override
    {
        frame.reset();
        uitest::DeleteDeferred();
    }

    std::vector<std::pair<UINT, UINT>> Posted()
    {
        QCoreApplication::processEvents();
        return frame->posted;
    }

    std::unique_ptr<RecordingFrame> frame;
    CTaskPanel* panel = nullptr;
};

TEST(TaskTargets, IdsAreMatchedLowerCasedAndTheStartUpPageHasNoPrintOrSave)
{
    struct Case {
        const char* id;
        bool startup;
        TaskTarget::Kind kind;
        UINT command;
        int connection;
    };
    const Case cases[] = {
        {"OPEN", false, TaskTarget::Command, 1065, 0},
        {"open", true, TaskTarget::Command, 1065, 0},
        {"OpenRecent", false, TaskTarget::OpenRecent, 0, 0},
        {"acquire", true, TaskTarget::Command, 1096, 0},
        {"Paste", false, TaskTarget::Command, 1067, 0},
        {"DesktopGrab", true, TaskTarget::Command, 1124, 0},
        {"Print", false, TaskTarget::Command, 1110, 0},
        {"Print", true, TaskTarget::None, 0, 0},
        {"save", true, TaskTarget::None, 0, 0},
        {"Veltora", false, TaskTarget::Command, 1069, 0},
        {"Veltora", true, TaskTarget::OnlineService, 1069, 0},
        {"CHECKFORUPDATE", true, TaskTarget::OnlineService, 1021, 3},
        {"checkforupdate", false, TaskTarget::Command, 1021, 0},
        {"Help", true, TaskTarget::Command, 1045, 0},
        {"Opened", false, TaskTarget::None, 0, 0},
        {"", false, TaskTarget::None, 0, 0},
    };
    for (const Case& c : cases) {
        const TaskTarget target = TaskTargetOf(c.id, c.startup);
        EXPECT_EQ(target.kind, c.kind) << c.id << c.startup;
        EXPECT_EQ(target.command, c.command) << c.id << c.startup;
        EXPECT_EQ(target.connection, c.connection) << c.id << c.startup;
    }
    const std::string startup = TaskPageHtml(true);
    EXPECT_EQ(startup.find("id=\"Print\""), std::string::npos);
    EXPECT_EQ(startup.find("id=\"Save\""), std::string::npos);
    EXPECT_NE(TaskPageHtml(false).find("id=\"Save\""), std::string::npos);
}

TEST_F(TaskPanelTest, ClickedLinksPostTheirCommandsToTheWindow)
{
    Q_EMIT panel->FileTasksPage()->Browser()->anchorClicked(QUrl("Save"));
    Q_EMIT panel->FileTasksPage()->Browser()->anchorClicked(QUrl("OpenRecent"));
    Q_EMIT panel->StartupPage()->Browser()->anchorClicked(QUrl("Save"));
    // A link that is an address is only an unknown id.
    Q_EMIT panel->FileTasksPage()->Browser()->anchorClicked(QUrl("http://example.com/open"));
    EXPECT_EQ(Posted(), (std::vector<std::pair<UINT, UINT>>{{WM_COMMAND, 1081}, {WM_PE_PICK_RECENT_IMAGES, 0}}));

    std::vector<std::pair<int, int>> online;
    panel->SetOnlineServices([&online](int connection, int display) { online.emplace_back(connection, display); });
    Q_EMIT panel->StartupPage()->Browser()->anchorClicked(QUrl("CheckforUpdate"));
    Q_EMIT panel->StartupPage()->Browser()->anchorClicked(QUrl("Veltora"));
    EXPECT_EQ(online, (std::vector<std::pair<int, int>>{{3, 13}, {0, 13}}));
    EXPECT_EQ(Posted().size(), 2u);
}

// The colour of the entry's text, found by its link target, as the page draws it.
QColor EntryColour(QTextBrowser* browser, const QString& id)
{
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorHref() == id)
                return it.fragment().charFormat().foreground().color();
    return {};
}

TEST_F(TaskPanelTest, TheEntryUnderThePointerTurnsRedAndBackToBlack)
{
    CTaskPage* page = panel->FileTasksPage();
    Q_EMIT page->Browser()->highlighted(QUrl("Open"));
    QCoreApplication::processEvents();
    EXPECT_EQ(page->Hovered(), "Open");
    EXPECT_EQ(EntryColour(page->Browser(), "Open"), QColor(255, 0, 0));
    EXPECT_EQ(EntryColour(page->Browser(), "New"), QColor(0, 0, 0));
    Q_EMIT page->Browser()->highlighted(QUrl());
    QCoreApplication::processEvents();
    EXPECT_EQ(EntryColour(page->Browser(), "Open"), QColor(0, 0, 0));
    // Hovering changes only the look: nothing is posted.
    EXPECT_TRUE(Posted().empty());
}

// A task page with the focus leaves the window's accelerators their keys: a read-only page
// claims none of them before the window's shortcuts see them.
TEST_F(TaskPanelTest, TaskPagesNeverClaimTheWindowsKeys)
{
    for (CTaskPage* page : {panel->FileTasksPage(), panel->StartupPage()}) {
        for (const QKeyCombination key :
             {QKeyCombination(Qt::ControlModifier, Qt::Key_A), QKeyCombination(Qt::ControlModifier, Qt::Key_C),
              QKeyCombination(Qt::NoModifier, Qt::Key_Down)}) {
            QKeyEvent override(QEvent::ShortcutOverride, key.key(), key.keyboardModifiers());
            override.setAccepted(false);
            QCoreApplication::sendEvent(page->Browser(), &override);
            EXPECT_FALSE(override.isAccepted()) << key.key();
        }
    }
}

TEST_F(TaskPanelTest, EditToolBarsPostTheToolCommands)
{
    ASSERT_EQ(panel->ToolBar(0)->actions().size(), 5);
    ASSERT_EQ(panel->ToolBar(1)->actions().size(), 8);
    ASSERT_EQ(panel->ToolBar(2)->actions().size(), 5);
    panel->ToolBar(2)->actions().at(3)->trigger();
    EXPECT_EQ(Posted(), (std::vector<std::pair<UINT, UINT>>{{WM_COMMAND, 1090}}));
}

TEST_F(TaskPanelTest, FacesSwitchAndToolOptionsTakeTheThirdGroup)
{
    panel->ShowStartupFace(true);
    EXPECT_TRUE(panel->IsStartupFaceShown());
    EXPECT_TRUE(panel->StartupFace()->isVisibleTo(panel));
    EXPECT_FALSE(panel->EditingFace()->isVisibleTo(panel));
    panel->ShowStartupFace(false);
    EXPECT_TRUE(panel->EditingFace()->isVisibleTo(panel));

    QWidget* bar = new QWidget;
    panel->SetToolOptionsBar(bar);
    CTaskGroup* group = panel->FileTasksGroup();
    EXPECT_EQ(group->Caption(), "檔案工作");
    EXPECT_EQ(group->Window(), panel->FileTasksPage());

    // One space names no tool: the bare caption.
    panel->SetToolOptionsCaption(" ");
    EXPECT_EQ(group->Caption(), "工具選項");
    panel->SetToolOptionsCaption("Pencil");
    panel->ShowToolOptions(true);
    EXPECT_TRUE(panel->IsToolOptionsShown());
    EXPECT_EQ(group->Window(), bar);
    EXPECT_EQ(group->Caption(), "工具選項 - Pencil");
    EXPECT_FALSE(panel->FileTasksPage()->isVisibleTo(panel));

    // A second show keeps the window and the caption set in between.
    panel->SetToolOptionsCaption("Airbrush");
    group->Open(false);
    panel->ShowToolOptions(true);
    EXPECT_EQ(group->Window(), bar);
    EXPECT_EQ(group->Caption(), "工具選項 - Airbrush");
    EXPECT_FALSE(group->IsOpen());

    panel->ShowToolOptions(false);
    EXPECT_FALSE(panel->IsToolOptionsShown());
    EXPECT_EQ(group->Window(), panel->FileTasksPage());
    EXPECT_EQ(group->Caption(), "檔案工作");
    EXPECT_TRUE(group->IsOpen());
}

TEST_F(TaskPanelTest, GroupsCollapseFromTheirCaptions)
{
    CTaskGroup* group = panel->EditToolsGroup();
    EXPECT_TRUE(group->IsOpen());
    group->Header()->click();
    EXPECT_FALSE(group->IsOpen());
    EXPECT_FALSE(panel->ToolBar(0)->isVisibleTo(panel));
    group->Header()->click();
    EXPECT_TRUE(panel->ToolBar(0)->isVisibleTo(panel));
}

} // namespace

} // namespace task_panel_test
