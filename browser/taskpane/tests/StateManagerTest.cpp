#include "browser/taskpane/StateManager.h"
#include "browser/taskpane/TaskPane.h"
#include "core/XmlBinding.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>

#include <fstream>

namespace {

class StatesFile : public ::testing::Test {
protected:
    void SetUp() override { uitest::TestApplication(); }

    std::string Write(const std::string& text)
    {
        const std::string path = dir_.file("LumvexStates.xml");
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    static std::string Document(const std::string& states)
    {
        return "<?xml version=\"1.0\"?>\n<!-- states -->\n<StateCollection Version=\"1.0\">" + states +
               "</StateCollection>";
    }

    testsupport::TempDir dir_{"lumvex-states"};
};

TEST_F(StatesFile, MalformedOrMissingFilesGiveNoStates)
{
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"syntax error", Document("<LumvexState Name=\"SearchPane\"><Commands></LumvexState>")},
        {"missing Name", Document("<LumvexState><Commands/></LumvexState>")},
        {"missing Visible",
         Document("<LumvexState Name=\"SearchPane\"><Commands><Command Name=\"EDIT_COPY\"/></Commands></LumvexState>")},
        {"repeated Name", Document("<LumvexState Name=\"SearchPane\" Name=\"SearchPane\"><Commands/></LumvexState>")},
        {"missing Version", "<StateCollection><LumvexState Name=\"SearchPane\"><Commands/></LumvexState></StateCollection>"},
        {"unknown element", Document("<LumvexState Name=\"SearchPane\"><Commands/><Extra/></LumvexState>")},
    };
    for (const auto& c : cases) {
        CStateManager manager(nullptr, Write(c.text));
        EXPECT_EQ(manager.GetStateCount(), 0) << c.what;
        manager.SetCurrentState(27);
        EXPECT_FALSE(manager.HasCurrentState()) << c.what;
    }
    CStateManager none(nullptr, dir_.file("absent.xml"));
    EXPECT_EQ(none.GetStateCount(), 0);
    none.SetCurrentState(18);
    EXPECT_EQ(none.GetCurrentState(), nullptr);
}

TEST_F(StatesFile, NamesResolveWithExactCaseAndTheFirstOfTwoEqualStatesWins)
{
    CStateManager manager(nullptr, Write(Document(R"(
        <LumvexState Name="searchpane"><Commands><Command Name="EDIT_COPY" Visible="TRUE"/></Commands></LumvexState>
        <LumvexState Name="SearchPane" Dialog="kept"><Commands>
            <Command Name="EDIT_CUT" Visible="TRUE"/><Command Name="edit_copy" Visible="TRUE"/>
            <Command Name="EDIT_CUT" Visible="TRUE"/>
        </Commands></LumvexState>
        <LumvexState Name="SearchPane"><Commands><Command Name="EDIT_PASTE" Visible="TRUE"/></Commands></LumvexState>
        <LumvexState Name="FileList_NoSelection"><Commands><Command Name="NO_SUCH" Visible="TRUE"/></Commands></LumvexState>
        <LumvexState Name="FolderPane_NoSelection"><Commands/></LumvexState>
    )")));
    ASSERT_EQ(manager.GetStateCount(), 4) << "the lower-case state name is skipped with its commands";
    manager.SetCurrentState(27);
    ASSERT_TRUE(manager.HasCurrentState());
    CLumvexState* search = manager.GetCurrentState();
    ASSERT_EQ(search->GetCommandCount(), 2) << "the lower-case command is skipped; a repeated one stays twice";
    EXPECT_EQ(search->GetCommand(0)->button, manager.FindCommand("EDIT_CUT"));
    EXPECT_EQ(search->GetCommand(1)->button, search->GetCommand(0)->button) << "one prototype button per command";

    manager.SetCurrentState(18);
    ASSERT_TRUE(manager.HasCurrentState()) << "a state of unknown commands is still current";
    EXPECT_EQ(manager.GetCurrentState()->GetCommandCount(), 0);
    manager.SetCurrentState(3);
    EXPECT_TRUE(manager.HasCurrentState()) << "an empty Commands element";
    manager.SetCurrentState(26);
    EXPECT_FALSE(manager.HasCurrentState());
    manager.SetCurrentState(28);
    EXPECT_FALSE(manager.HasCurrentState()) << "a state the file leaves out";
}

TEST_F(StatesFile, HiddenCommandsAreMeasuredButNeverWalked)
{
    CStateManager manager(nullptr, Write(Document(R"(
        <LumvexState Name="SearchPane"><Commands>
            <Command Name="EDIT_COPY" Visible="FALSE"/>
            <Command Name="EDIT_CUT" Visible="TRUE"><!-- only a comment --> </Command>
            <Command Name="EDIT_PASTE" Visible="false"/>
            <Command Name="EDIT_DELETE" Visible="1"/>
        </Commands></LumvexState>)")));
    manager.SetCurrentState(27);
    CLumvexState* state = manager.GetCurrentState();
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(state->GetCommandCount(), 4);
    EXPECT_GT(manager.FindCommand("EDIT_COPY")->GetTextWidth(), 0) << "a hidden command is measured too";
    std::vector<std::string> walked;
    for (state->MoveFirstVisible(); !state->IsAtEnd(); state->MoveNextVisible())
        walked.push_back(state->GetCurrentCommand()->name);
    EXPECT_EQ(walked, (std::vector<std::string>{"EDIT_CUT", "EDIT_DELETE"}));
}

TEST_F(StatesFile, AStateIsMeasuredOnceInItsLife)
{
    CStateManager manager(nullptr, Write(Document(
        R"(<LumvexState Name="SearchPane"><Commands><Command Name="EDIT_COPY" Visible="TRUE"/></Commands></LumvexState>)")));
    const QFont before = QApplication::font();
    manager.SetCurrentState(27);
    const int width = manager.FindCommand("EDIT_COPY")->GetTextWidth();
    ASSERT_GT(width, 0);
    QFont larger = before;
    larger.setPointSize(before.pointSize() * 3);
    QApplication::setFont(larger);
    manager.SetCurrentState(18);
    manager.SetCurrentState(27);
    EXPECT_EQ(manager.FindCommand("EDIT_COPY")->GetTextWidth(), width);
    QApplication::setFont(before);
}

TEST_F(StatesFile, WithoutAFileThePaneAnswersTheNoSelectionState)
{
    CDynamicDataBar pane(nullptr, nullptr, nullptr, dir_.file("absent.xml"));
    pane.SetState(28);
    EXPECT_EQ(pane.GetCurrentStateId(), 18);
    EXPECT_EQ(pane.GetTaskList()->GetCurrentState(), nullptr);
    EXPECT_NE(pane.GetNavigationBar()->GetCurrentState(), nullptr) << "the navigation bar still works";
    EXPECT_NE(pane.GetRightList()->GetCurrentState(), nullptr);
}

TEST(ShippedStates, EveryStateButTwentySixWithCommandsThatResolve)
{
    uitest::TestApplication();
    CStateManager manager(nullptr, LUMVEX_STATES_FILE);
    xmlBFileContext context;
    std::unique_ptr<xmlStateCollection> document(ReadLumvexStatesFile(LUMVEX_STATES_FILE, context));
    ASSERT_TRUE(document);
    ASSERT_EQ(manager.GetStateCount(), document->GetStateCount()) << "every state name resolves";
    for (int i = 0; i < document->GetStateCount(); ++i)
        EXPECT_EQ(manager.GetState(i)->GetCommandCount(), document->GetState(i)->GetCommandCount())
            << "every command of " << *document->GetState(i)->Name << " resolves";
    for (int id = 0; id <= 41; ++id)
        EXPECT_EQ(manager.FindState(id) != nullptr, id != 26) << id;
    EXPECT_EQ(manager.GetCommandTable().size(), 100u);
}

TEST(ShippedStates, ThePaneFindsTheFileBesideTheProgram)
{
    uitest::TestApplication();
    CStateManager manager(nullptr);
    EXPECT_EQ(manager.GetStateCount(), 41) << CStateManager::DefaultStatesPath();
}

} // namespace
