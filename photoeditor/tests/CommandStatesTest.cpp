// The update rules of the editor window's commands: the table over chosen window states, and
// the rules a real window applies to its menu items (texts, first window, recent files).

#include "photoeditor/frame/CommandStates.h"
#include "browser/panes/DockingShells.h"
#include "core/ProgramHelp.h"
#include "core/RegKey.h"
#include "imaging/Dib.h"
#include "photoeditor/EditorWindows.h"
#include "photoeditor/Settings.h"
#include "photoeditor/frame/EditorFrame.h"
#include "photoeditor/frame/EditorResources.h"
#include "platform/ui/TestHarness.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

CommandStateInput WithPicture(int pixelFormat, int bits)
{
    CommandStateInput in;
    in.picture = true;
    in.pixelFormat = pixelFormat;
    in.bitsPerPixel = bits;
    return in;
}

bool On(UINT id, const CommandStateInput& in)
{
    const std::optional<CommandState> state = EditorCommandState(id, in);
    EXPECT_TRUE(state) << id;
    return state && state->enabled;
}

} // namespace

TEST(CommandStates, WithoutAPictureOnlyTheCommandsThatMakeOneStayEnabled)
{
    const CommandStateInput none;
    for (UINT id : {1062u, 1065u, 1096u, 1124u, 1115u, 1184u, 1047u, 1073u, 2072u, 1011u})
        EXPECT_TRUE(On(id, none)) << id;
    for (UINT id : {1022u, 1027u, 1081u, 1082u, 1110u, 1080u, 1091u, 1020u, 1190u, 1116u, 1032u, 1083u, 1084u,
                    1070u, 1057u, 1108u, 1010u, 1095u, 1089u, 1053u, 1127u, 1216u, 1246u, 1106u, 1107u, 1104u,
                    1105u, 1121u, 1182u, 1183u, 1098u, 1077u, 1031u, 1085u, 1086u, 1087u, 1048u})
        EXPECT_FALSE(On(id, none)) << id;
}

// Which commands each picture format allows: deep pictures keep only their adjustments.
TEST(CommandStates, PictureFormatsDecideToolsAndAdjustments)
{
    struct Case {
        int format;
        int bits;
        std::vector<UINT> enabled;
        std::vector<UINT> disabled;
    };
    const Case cases[] = {
        {PF_RGB24,
         24,
         {1070u, 1085u, 1020u, 1057u, 1016u, 1111u, 1150u, 1089u, 1053u, 1127u, 1123u, 1216u, 1190u},
         {1032u}},
        {PF_RGB48,
         48,
         {1053u, 1334u, 1089u, 1127u, 1024u, 1057u, 1083u, 1108u, 1148u, 1028u},
         {1085u, 1020u, 1070u, 1040u, 1151u, 1084u, 1056u, 1016u, 1123u, 1216u, 1190u}},
        {PF_GREY16, 16, {1089u, 1083u}, {1053u, 1334u, 1127u, 1024u, 1200u, 1123u, 1057u, 1085u, 1020u, 1070u}},
        {PF_GREY8, 8, {1123u, 1127u, 1070u, 1032u, 1020u}, {1089u, 1053u, 1057u, 1016u, 1216u}},
        {PF_PALETTE8, 8, {1032u, 1070u, 1085u}, {1123u, 1127u, 1089u, 1203u}},
    };
    for (const Case& c : cases) {
        const CommandStateInput in = WithPicture(c.format, c.bits);
        for (UINT id : c.enabled)
            EXPECT_TRUE(On(id, in)) << c.format << " " << id;
        for (UINT id : c.disabled)
            EXPECT_FALSE(On(id, in)) << c.format << " " << id;
    }
    // A true-colour picture that still counts used colours has a colour table to edit.
    CommandStateInput counted = WithPicture(PF_RGB24, 24);
    counted.usedColours = 16;
    EXPECT_TRUE(On(1032, counted));
}

TEST(CommandStates, AnOpenEditingPageLocksDepthAndSelectionTools)
{
    CommandStateInput in = WithPicture(PF_RGB24, 24);
    in.filterOpen = true;
    for (UINT id : {1010u, 1095u, 1179u, 1084u, 1176u, 1049u, 1056u, 1059u})
        EXPECT_FALSE(On(id, in)) << id;
    for (UINT id : {1070u, 1083u, 1053u, 1089u})
        EXPECT_TRUE(On(id, in)) << id;
    // The depth command of the picture's own format is checked.
    in.filterOpen = false;
    EXPECT_EQ(EditorCommandState(1095, in)->check, 1);
    EXPECT_EQ(EditorCommandState(1010, in)->check, 0);
}

TEST(CommandStates, ToolChecksFollowTheKindAndTheSelectionShape)
{
    CommandStateInput in = WithPicture(PF_RGB24, 24);
    in.toolKind = 2;
    EXPECT_EQ(EditorCommandState(1084, in)->check, 1);
    EXPECT_EQ(EditorCommandState(1176, in)->check, 0);
    in.ellipseShape = true;
    EXPECT_EQ(EditorCommandState(1084, in)->check, 0);
    EXPECT_EQ(EditorCommandState(1176, in)->check, 1);
    in.toolKind = 23;
    EXPECT_EQ(EditorCommandState(1071, in)->check, 1);
    EXPECT_EQ(EditorCommandState(1150, in)->check, 0);
}

TEST(CommandStates, SelectionZoomAndPageRules)
{
    CommandStateInput in = WithPicture(PF_RGB24, 24);
    EXPECT_FALSE(On(1031, in));
    EXPECT_FALSE(On(1086, in));
    in.selection = true;
    EXPECT_TRUE(On(1031, in));
    EXPECT_TRUE(On(1048, in));
    EXPECT_FALSE(On(1086, in)); // the hand is not a selecting tool
    in.toolKind = 13;
    EXPECT_EQ(EditorCommandState(1086, in)->check, 0);
    in.floating = true;
    EXPECT_FALSE(On(1048, in));
    EXPECT_FALSE(On(1085, in));
    EXPECT_EQ(EditorCommandState(1086, in)->check, 1);
    EXPECT_TRUE(On(1116, in));
    in.bitsPerPixel = 8;
    EXPECT_FALSE(On(1116, in));

    in.zoomIndex = 33;
    EXPECT_FALSE(On(1106, in));
    EXPECT_TRUE(On(1107, in));
    in.zoomIndex = 0;
    EXPECT_TRUE(On(1106, in));
    EXPECT_FALSE(On(1107, in));
    in.zoomIndex = 17;
    in.zoomFit = true;
    EXPECT_EQ(EditorCommandState(1104, in)->check, 1);
    EXPECT_EQ(EditorCommandState(1105, in)->check, 0);
    in.zoomIndex = 12;
    EXPECT_EQ(EditorCommandState(1105, in)->check, 1);

    in.pageCount = 1;
    for (UINT id : {1121u, 1185u, 1181u, 1182u, 1183u})
        EXPECT_FALSE(On(id, in)) << id;
    in.pageCount = 3;
    in.page = 2;
    EXPECT_TRUE(On(1185, in));
    EXPECT_TRUE(On(1121, in));
    EXPECT_FALSE(On(1182, in));
    EXPECT_FALSE(On(1183, in));
    in.page = 1;
    EXPECT_TRUE(On(1182, in));
    EXPECT_TRUE(On(1183, in));
}

TEST(CommandStates, UndoRedoNeedTheHistoryAndWorkerQuiet)
{
    CommandStateInput in = WithPicture(PF_RGB24, 24);
    in.undoEmpty = false;
    in.redoEmpty = false;
    EXPECT_TRUE(On(1098, in));
    EXPECT_TRUE(On(1077, in));
    in.undoActive = false;
    EXPECT_FALSE(On(1098, in));
    EXPECT_FALSE(On(1077, in));
    in.undoActive = true;
    in.busy = true;
    in.pageCount = 3;
    in.page = 1;
    // Whatever reads or replaces the picture waits until the worker's effect has landed:
    // saving, printing and the page commands too.
    for (UINT id : {1098u, 1077u, 1070u, 1095u, 1053u, 1020u, 1081u, 1082u, 1110u, 1181u, 1182u, 1183u, 1185u})
        EXPECT_FALSE(On(id, in)) << id;
    // Closing stays with the window; the close waits for the worker itself.
    EXPECT_TRUE(On(1022, in));
}

class CommandStatesWindowTest : public ::testing::Test {
protected:
    void SetUp() override { uitest::TestApplication(); }
    void TearDown() override
    {
        list.reset();
        uitest::DeleteDeferred();
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, kPhotoEditorSettingsPath);
    }
    static CmdUI Update(CQORPhotoEditorFrame* frame, UINT id)
    {
        CmdUI ui(id);
        frame->OnUpdateCommand(ui);
        return ui;
    }

    std::unique_ptr<EditorWindowList> list = std::make_unique<EditorWindowList>();
};

TEST_F(CommandStatesWindowTest, RedoTextSkipsBackOverJoinedEntries)
{
    CQORPhotoEditorFrame* frame = list->OpenNewWindow();
    frame->AttachPicture(PictureHolder(NewDib(20, 10, 24)));
    CmdUI empty = Update(frame, ID_PE_REDO);
    EXPECT_FALSE(empty.IsEnabled());
    EXPECT_EQ(empty.Text().value_or("?"), "重做 (&R)\tCtrl+Y");

    const RECT r{0, 0, 5, 5};
    frame->RecordPictureChange(NewDib(20, 10, 24), &r, "First", false);
    frame->RecordPictureChange(NewDib(20, 10, 24), &r, "Second", false);
    frame->RecordPictureChange(NewDib(20, 10, 24), &r, "Third", false);
    frame->ChainLastUndo();
    EXPECT_EQ(Update(frame, ID_PE_UNDO).Text().value_or("?"), "復原 Third(&U)\tCtrl+Z");
    ASSERT_TRUE(frame->Undo());
    const CmdUI redo = Update(frame, ID_PE_REDO);
    EXPECT_TRUE(redo.IsEnabled());
    // Scanning back from the newest redo entry over those joined to their successor.
    EXPECT_EQ(redo.Text().value_or("?"), "重做 Third(&R)\tCtrl+Y");
}

TEST_F(CommandStatesWindowTest, CustomisingToolBarsBelongsToTheFirstWindow)
{
    CQORPhotoEditorFrame* first = list->OpenNewWindow();
    CQORPhotoEditorFrame* second = list->OpenNewWindow();
    EXPECT_TRUE(Update(first, ID_PE_CUSTOMIZE_TOOLBARS).IsEnabled());
    EXPECT_FALSE(Update(second, ID_PE_CUSTOMIZE_TOOLBARS).IsEnabled());
    // No picture: New stays, Save goes.
    EXPECT_TRUE(Update(second, ID_PE_NEW).IsEnabled());
    EXPECT_FALSE(Update(second, ID_PE_SAVE).IsEnabled());
    EXPECT_NE(Update(first, 1011).Text().value_or("").find("關於"), std::string::npos);
}

// The tool-bar menu works on the bar right-clicked last; labels other than "none" and
// customising need a bar along the top or bottom.
TEST_F(CommandStatesWindowTest, ToolBarMenuFollowsTheBarRightClicked)
{
    CQORPhotoEditorFrame* frame = list->OpenNewWindow();
    frame->show();
    EXPECT_FALSE(Update(frame, ID_PE_TOOLBAR_NO_LABELS).IsEnabled()); // no bar clicked yet
    QToolBar* bar = frame->MainToolBar();
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2), bar->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(bar, &click);
    ASSERT_EQ(frame->RightClickedToolBar(), bar);
    if (frame->ContextMenu())
        frame->ContextMenu()->close();

    struct Case {
        UINT command;
        Qt::ToolButtonStyle style;
    };
    for (const Case& c : {Case{ID_PE_TOOLBAR_LABELS_BELOW, Qt::ToolButtonTextUnderIcon},
                          Case{ID_PE_TOOLBAR_LABELS_RIGHT, Qt::ToolButtonTextBesideIcon},
                          Case{ID_PE_TOOLBAR_NO_LABELS, Qt::ToolButtonIconOnly}}) {
        EXPECT_TRUE(Update(frame, c.command).IsEnabled()) << c.command;
        ASSERT_TRUE(frame->RouteCommand(c.command));
        EXPECT_EQ(bar->toolButtonStyle(), c.style) << c.command;
        EXPECT_EQ(Update(frame, c.command).Check(), 1) << c.command;
    }
    EXPECT_TRUE(Update(frame, ID_PE_TOOLBAR_CUSTOMIZE).IsEnabled());
    const int before = bar->iconSize().width();
    frame->RouteCommand(ID_PE_TOOLBAR_LARGE_ICONS);
    EXPECT_NE(bar->iconSize().width(), before);
    EXPECT_EQ(Update(frame, ID_PE_TOOLBAR_LARGE_ICONS).Check(), bar->iconSize().width() >= 32 ? 1 : 0);

    // Docked at the side: only "no labels" stays, and customising goes.
    frame->addToolBar(Qt::LeftToolBarArea, bar);
    EXPECT_TRUE(Update(frame, ID_PE_TOOLBAR_NO_LABELS).IsEnabled());
    EXPECT_FALSE(Update(frame, ID_PE_TOOLBAR_LABELS_BELOW).IsEnabled());
    EXPECT_FALSE(Update(frame, ID_PE_TOOLBAR_CUSTOMIZE).IsEnabled());
    frame->RouteCommand(ID_PE_TOOLBAR_HIDE);
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(CommandStatesWindowTest, OnlineServiceCommandsAskForTheirPages)
{
    std::vector<std::pair<int, int>> asked;
    SetOnlineServicesRunner([&](int kind, int display) { asked.emplace_back(kind, display); });
    CQORPhotoEditorFrame* frame = list->OpenNewWindow();
    struct Case {
        UINT command;
        int kind;
        int display;
    };
    for (const Case& c :
         {Case{ID_PE_ONLINE_SERVICES, 0, 2}, Case{ID_PE_ONLINE_SERVICES_PAGE, 0, 3}, Case{ID_PE_CUSTOMER_SUPPORT, 2, 2},
          Case{ID_PE_CHECK_FOR_UPDATES, 3, 2}, Case{ID_PE_PRODUCT_NEWS, 10, 2}}) {
        asked.clear();
        EXPECT_TRUE(Update(frame, c.command).IsEnabled()) << c.command; // no picture needed
        ASSERT_TRUE(frame->RouteCommand(c.command)) << c.command;
        EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{c.kind, c.display}})) << c.command;
    }
    SetOnlineServicesRunner(nullptr);
}

namespace {

// The help pages of the Help menu and of the tool-bar customisation sheet.
TEST_F(CommandStatesWindowTest, HelpCommandsOpenTheirTopics)
{
    std::vector<int> topics;
    const ProgramHelpOpener previous = SetProgramHelpOpener([&](int topic) {
        topics.push_back(topic);
        return LONG(0);
    });
    std::vector<std::pair<std::string, int>> contact;
    SetContactHelpOpener([&](const std::string& folder, int topic) { contact.emplace_back(folder, topic); });
    CQORPhotoEditorFrame* frame = list->OpenNewWindow();
    ASSERT_TRUE(frame->RouteCommand(ID_PE_HELP_CONTENTS));
    ASSERT_TRUE(frame->RouteCommand(ID_PE_WHATS_NEW));
    ASSERT_TRUE(frame->RouteCommand(ID_PE_CONTACT_HELP));
    EXPECT_TRUE(Update(frame, ID_PE_CONTACT_HELP).IsEnabled());
    ASSERT_EQ(contact.size(), 1u);
    // The Windows-style name of string 571 becomes the help folder of that name.
    EXPECT_EQ(contact[0].first, HelpFolderOf("contactinfo.chm"));
    EXPECT_EQ(contact[0].second, 300);

    ASSERT_TRUE(frame->RouteCommand(ID_PE_CUSTOMIZE_TOOLBARS));
    auto* dialog = frame->findChild<QDialog*>("CustomizeToolBar");
    ASSERT_NE(dialog, nullptr);
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    ASSERT_NE(buttons->button(QDialogButtonBox::Help), nullptr);
    buttons->button(QDialogButtonBox::Help)->click();
    dialog->close();
    EXPECT_EQ(topics, (std::vector<int>{-1, 900, 9000}));
    SetContactHelpOpener(nullptr);
    SetProgramHelpOpener(previous);
}

// The home page the library's browser asks for, with the offers that come with it: only the
// library's update page may open, and only after the details could not be shown.
TEST(OnlineHome, OffersFollowTheFlagsAndAnswers)
{
    struct Connection {
        bool ok;
        DWORD flags;
        const char* url;
    };
    struct Case {
        const char* name;
        Connection home;
        Connection details;
        std::vector<int> yes; // the questions answered Yes
        std::vector<int> connections;
        std::vector<int> questions;
        bool libraryPage;
        const char* url;
    };
    const Case cases[] = {
        {"no connection", {false, 0x60, "h"}, {}, {577}, {0}, {}, false, "h"},
        {"nothing offered", {true, 0x80, "h"}, {}, {}, {0}, {}, false, "h"},
        {"upgrade before update", {true, 0x60, "h"}, {true, 0x60, "d"}, {577}, {0, 6}, {577}, false, "d"},
        {"update declined", {true, 0x20, "h"}, {}, {}, {0}, {578}, false, "h"},
        {"update shown", {true, 0x20, "h"}, {true, 0x20, "d"}, {578}, {0, 3}, {578}, false, "d"},
        {"details failed, no newer library", {true, 0x20, "h"}, {false, 0x20, ""}, {578}, {0, 3}, {578}, false, "h"},
        {"newer library declined", {true, 0xA0, "h"}, {false, 0xA0, ""}, {578}, {0, 3}, {578, 579}, false, "h"},
        {"newer library accepted", {true, 0xA0, "h"}, {false, 0xA0, ""}, {578, 579}, {0, 3}, {578, 579}, true, "h"},
    };
    for (const Case& c : cases) {
        std::vector<int> connections;
        std::vector<int> questions;
        bool libraryPage = false;
        OnlineHomeConnection connection;
        connection.connect = [&](int status, int display, bool show, std::string& url, DWORD& flags) {
            connections.push_back(status);
            const Connection& answer = connections.size() == 1 ? c.home : c.details;
            EXPECT_EQ(display, connections.size() == 1 ? 12 : 2) << c.name;
            EXPECT_EQ(show, connections.size() > 1) << c.name;
            url = answer.url;
            flags = answer.flags;
            return answer.ok;
        };
        connection.ask = [&](UINT question) {
            questions.push_back(static_cast<int>(question));
            return std::find(c.yes.begin(), c.yes.end(), static_cast<int>(question)) != c.yes.end();
        };
        connection.openLibraryUpdatePage = [&] { libraryPage = true; };
        std::string url;
        EXPECT_EQ(RunOnlineHome(connection, url), 0) << c.name;
        EXPECT_EQ(connections, c.connections) << c.name;
        EXPECT_EQ(questions, c.questions) << c.name;
        EXPECT_EQ(libraryPage, c.libraryPage) << c.name;
        EXPECT_EQ(url, c.url) << c.name;
    }
}

} // namespace
