// Every command of the composer's frame within a user's reach: the frame is built as the program
// builds it, every command id its frame and view handle is found in its menus, keys or bars (or
// is named here with the place that reaches it), every id those offer is in the table, and each
// is run, by its key where it has one, on a small page, where it must open a window, show a
// message or change what the user sees.

#include "ComposerFixture.h"

#include "printlayout/composer/ComposerSettings.h"
#include "printlayout/composer/ImageCommands.h"
#include "printlayout/composer/RecentTemplates.h"
#include "printlayout/composer/TemplateFile.h"
#include "printlayout/composer/ToolPalette.h"
#include "printlayout/engine/Frame.h"
#include "printlayout/engine/Page.h"
#include "printlayout/engine/PageFactory.h"
#include "printlayout/engine/Tool.h"
#include "printlayout/engine/Units.h"
#include "printlayout/engine/controls/TemplateViewCtrl.h"

#include "core/RegKey.h"
#include "testsupport/OpenerStub.h"
#include "testsupport/Reachability.h"
#include "testsupport/Wait.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMdiArea>
#include <QMenu>
#include <QToolBar>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

using composertest::ComposerCase;
using composertest::PageText;

namespace {

// The state a command needs to do something on the case's page of three picture tools.
enum class State {
    None,       // nothing selected
    First,      // the back tool selected (and focused)
    Middle,     // the middle tool selected
    Two,        // the back two selected
    Three,      // all three selected
    Linked,     // the back two linked, the back one selected
    Picture,    // the back tool selected, holding a picture
    NamedFrame, // as Picture, with a frame of its own
    Copied,     // the back tool on the clipboard
    Undoable,   // the back tool moved as a step of its own
    Redoable,   // that step undone
    Modified,   // the back tool selected, the template not saved
    TwoWindows, // a second template window beside the first, neither maximised
    ListChosen, // the second template chosen in the template list
    NewFile,    // a template added to the folder since the list was read
    Recent,     // the second template first in the recent list
    ToolChosen, // a tool other than the pointer chosen in the palette, for good
};

// What a user sees after the command.
enum class Shows {
    Window,  // a dialog, message box or window
    Change,  // the page, the windows, the settings or the clipboard
    Browser, // a page in the desktop's browser
    Nothing, // nothing in this build (the reason is in the row's place)
};

struct CommandRow {
    UINT first;
    UINT last;
    // Where a user meets the command, "|" between places, the one the case runs first;
    // "only ..." names a place outside the frame's menus, keys and bars.
    const char* reach;
    State state;
    Shows shows;
};

// The palette's tool buttons after the pointer, as many as the tool libraries give.
constexpr UINT kPaletteLast = ID_TC_TOOL_FIRST + 99;

// The normal frame's commands. Exit closes the frame: it runs last.
const CommandRow kCommands[] = {
    {ID_TC_NEW, ID_TC_NEW, "key Ctrl+N|menu 檔案(F)", State::None, Shows::Window},
    {ID_TC_NEW_BUTTON, ID_TC_NEW_BUTTON, "bar 主工具列", State::None, Shows::Window},
    {ID_TC_OPEN, ID_TC_OPEN, "key Ctrl+O|menu 檔案(F)", State::ListChosen, Shows::Change},
    {ID_TC_OPEN_BUTTON, ID_TC_OPEN_BUTTON, "bar 主工具列", State::ListChosen, Shows::Change},
    {ID_TC_SAVE, ID_TC_SAVE, "key Ctrl+S|menu 檔案(F)|bar 主工具列", State::Modified, Shows::Change},
    {ID_TC_SAVE_AS, ID_TC_SAVE_AS, "menu 檔案(F)", State::None, Shows::Window},
    {ID_TC_IMPORT, ID_TC_IMPORT, "menu 檔案(F)", State::None, Shows::Window},
    {ID_TC_EXPORT, ID_TC_EXPORT, "menu 檔案(F)", State::None, Shows::Window},
    {ID_TC_RECENT_FIRST, ID_TC_RECENT_LAST, "menu 檔案(F) › 最近使用的範本(T)", State::Recent, Shows::Change},
    {ID_TC_REFRESH, ID_TC_REFRESH, "key F5", State::NewFile, Shows::Change},
    {ID_TC_UNDO, ID_TC_UNDO, "key Ctrl+Z|menu 編輯(E)", State::Undoable, Shows::Change},
    {ID_TC_UNDO_BUTTON, ID_TC_UNDO_BUTTON, "bar 主工具列", State::Undoable, Shows::Change},
    {ID_TC_REDO, ID_TC_REDO, "key Ctrl+Y|key Ctrl+Shift+Z|menu 編輯(E)", State::Redoable, Shows::Change},
    {ID_TC_REDO_BUTTON, ID_TC_REDO_BUTTON, "bar 主工具列", State::Redoable, Shows::Change},
    {ID_TC_CUT, ID_TC_CUT, "key Ctrl+X|menu 編輯(E)", State::First, Shows::Change},
    {ID_TC_CUT_BUTTON, ID_TC_CUT_BUTTON, "bar 主工具列", State::First, Shows::Change},
    {ID_TC_COPY, ID_TC_COPY, "key Ctrl+C|menu 編輯(E)", State::First, Shows::Change},
    {ID_TC_COPY_BUTTON, ID_TC_COPY_BUTTON, "bar 主工具列", State::First, Shows::Change},
    {ID_TC_PASTE, ID_TC_PASTE, "key Ctrl+V|menu 編輯(E)", State::Copied, Shows::Change},
    {ID_TC_PASTE_BUTTON, ID_TC_PASTE_BUTTON, "bar 主工具列", State::Copied, Shows::Change},
    {ID_TC_DUPLICATE, ID_TC_DUPLICATE, "key Ctrl+B|menu 編輯(E)", State::First, Shows::Change},
    {ID_TC_DUPLICATE_BUTTON, ID_TC_DUPLICATE_BUTTON, "bar 主工具列", State::First, Shows::Change},
    {ID_TC_DELETE, ID_TC_DELETE, "menu 編輯(E)", State::First, Shows::Change},
    {ID_TC_DELETE_KEY, ID_TC_DELETE_KEY, "key Del", State::First, Shows::Change},
    {ID_TC_SELECT_ALL, ID_TC_SELECT_ALL, "key Ctrl+A|menu 編輯(E)", State::None, Shows::Change},
    {ID_TC_SELECT_NONE, ID_TC_SELECT_NONE, "key Ctrl+Shift+A|menu 編輯(E)", State::First, Shows::Change},
    {ID_TC_PAGE_PROPERTIES, ID_TC_PAGE_PROPERTIES, "key Ctrl+I|menu 編輯(E)", State::None, Shows::Window},
    {ID_TC_GRID, ID_TC_GRID, "key Ctrl+G|menu 檢視(V)|bar 對齊工具列", State::None, Shows::Window},
    {ID_TC_MARGINS, ID_TC_MARGINS, "menu 檢視(V)|bar 對齊工具列", State::None, Shows::Window},
    {ID_TC_RULERS, ID_TC_RULERS, "key Ctrl+R|menu 檢視(V)", State::None, Shows::Change},
    {ID_TC_ZORDER, ID_TC_ZORDER, "key Ctrl+D|menu 檢視(V)", State::None, Shows::Change},
    {ID_TC_SHRINK_TO_FIT, ID_TC_SHRINK_TO_FIT, "key Ctrl+Shift+M|menu 圖像(I)", State::Picture, Shows::Change},
    {ID_TC_ROTATE_CW, ID_TC_ROTATE_CW, "key Ctrl+Right|menu 圖像(I)", State::Picture, Shows::Change},
    {ID_TC_ROTATE_CCW, ID_TC_ROTATE_CCW, "key Ctrl+Left|menu 圖像(I)", State::Picture, Shows::Change},
    {ID_TC_IMAGE_EDITOR, ID_TC_IMAGE_EDITOR, "key Ctrl+E|menu 圖像(I)", State::Picture, Shows::Window},
    {ID_TC_ADD_IMAGE, ID_TC_ADD_IMAGE, "key Ctrl+Ins|menu 圖像(I)", State::First, Shows::Window},
    {ID_TC_REMOVE_IMAGE, ID_TC_REMOVE_IMAGE, "key Ctrl+Del|menu 圖像(I)", State::Picture, Shows::Change},
    {ID_TC_IMAGE_INFO, ID_TC_IMAGE_INFO, "key Ctrl+Shift+P|key Ctrl+Shift+T|menu 圖像(I)", State::Picture,
     Shows::Window},
    {ID_TC_OBJECT_PROPERTIES, ID_TC_OBJECT_PROPERTIES, "key Ctrl+P|menu 物件(O)", State::First, Shows::Window},
    {ID_TC_LINK, ID_TC_LINK, "key Ctrl+L|menu 物件(O)|bar 主工具列", State::Two, Shows::Change},
    {ID_TC_UNLINK, ID_TC_UNLINK, "key Ctrl+U|menu 物件(O)|bar 主工具列", State::Linked, Shows::Change},
    {ID_TC_SELECT_LINKED, ID_TC_SELECT_LINKED, "key Ctrl+Shift+L|menu 物件(O)", State::Linked, Shows::Change},
    {ID_TC_BRING_TO_FRONT, ID_TC_BRING_TO_FRONT, "menu 物件(O)", State::Middle, Shows::Change},
    {ID_TC_SEND_TO_BACK, ID_TC_SEND_TO_BACK, "menu 物件(O)", State::Middle, Shows::Change},
    {ID_TC_BRING_FORWARD, ID_TC_BRING_FORWARD, "menu 物件(O)", State::Middle, Shows::Change},
    {ID_TC_SEND_BACKWARD, ID_TC_SEND_BACKWARD, "menu 物件(O)", State::Middle, Shows::Change},
    {ID_TC_SET_SIZE, ID_TC_SET_SIZE, "key Ctrl+T|menu 物件(O)", State::First, Shows::Window},
    // The frames come from the engine's frame library, which lies outside the suite: without
    // it choosing a frame is cancelled.
    {ID_TC_SET_FRAME, ID_TC_SET_FRAME, "key Ctrl+F|key Ctrl+Shift+Ins|menu 物件(O)", State::Picture, Shows::Nothing},
    {ID_TC_REMOVE_FRAME, ID_TC_REMOVE_FRAME, "key Ctrl+Shift+Del|menu 物件(O)", State::NamedFrame, Shows::Change},
    {ID_TC_ALIGN_LEFT, ID_TC_ALIGN_LEFT, "bar 對齊工具列|menu 對齊(A)", State::Two, Shows::Change},
    {ID_TC_ALIGN_RIGHT, ID_TC_ALIGN_RIGHT, "bar 對齊工具列|menu 對齊(A)", State::Two, Shows::Change},
    {ID_TC_ALIGN_TOP, ID_TC_ALIGN_TOP, "bar 對齊工具列|menu 對齊(A)", State::Two, Shows::Change},
    {ID_TC_ALIGN_BOTTOM, ID_TC_ALIGN_BOTTOM, "bar 對齊工具列|menu 對齊(A)", State::Two, Shows::Change},
    {ID_TC_CENTER_HORIZONTAL, ID_TC_CENTER_HORIZONTAL, "bar 對齊工具列|menu 對齊(A)", State::First, Shows::Change},
    {ID_TC_CENTER_VERTICAL, ID_TC_CENTER_VERTICAL, "bar 對齊工具列|menu 對齊(A)", State::First, Shows::Change},
    {ID_TC_SPACE_HORIZONTAL, ID_TC_SPACE_HORIZONTAL, "bar 對齊工具列|menu 對齊(A)", State::Three, Shows::Change},
    {ID_TC_SPACE_VERTICAL, ID_TC_SPACE_VERTICAL, "bar 對齊工具列|menu 對齊(A)", State::Three, Shows::Change},
    {ID_TC_SAME_WIDTH, ID_TC_SAME_WIDTH, "bar 對齊工具列|menu 對齊(A)", State::Two, Shows::Change},
    {ID_TC_SAME_HEIGHT, ID_TC_SAME_HEIGHT, "bar 對齊工具列|menu 對齊(A)", State::Two, Shows::Change},
    {ID_TC_SAME_SIZE, ID_TC_SAME_SIZE, "bar 對齊工具列|menu 對齊(A)", State::Two, Shows::Change},
    {ID_TC_ABUT_LEFT_TO_RIGHT, ID_TC_ABUT_LEFT_TO_RIGHT, "bar 對齊工具列|menu 對齊(A)", State::Two, Shows::Change},
    {ID_TC_ABUT_RIGHT_TO_LEFT, ID_TC_ABUT_RIGHT_TO_LEFT, "bar 對齊工具列|menu 對齊(A)", State::Two, Shows::Change},
    {ID_TC_ABUT_TOP_TO_BOTTOM, ID_TC_ABUT_TOP_TO_BOTTOM, "bar 對齊工具列|menu 對齊(A)", State::Two, Shows::Change},
    {ID_TC_ABUT_BOTTOM_TO_TOP, ID_TC_ABUT_BOTTOM_TO_TOP, "bar 對齊工具列|menu 對齊(A)", State::Two, Shows::Change},
    {ID_TC_TOOL_FIRST, ID_TC_TOOL_FIRST, "bar 工具", State::ToolChosen, Shows::Change},
    {ID_TC_TOOL_FIRST + 1, kPaletteLast, "bar 工具", State::None, Shows::Change},
    {ID_TC_CASCADE, ID_TC_CASCADE, "menu 視窗(W)", State::TwoWindows, Shows::Change},
    {ID_TC_TILE, ID_TC_TILE, "menu 視窗(W)", State::TwoWindows, Shows::Change},
    {ID_TC_HELP, ID_TC_HELP, "key F1|menu 說明(H)", State::None, Shows::Browser},
    {ID_TC_HELP_BUTTON, ID_TC_HELP_BUTTON, "bar 主工具列", State::None, Shows::Browser},
    {ID_TC_ABOUT, ID_TC_ABOUT, "menu 說明(H)", State::None, Shows::Window},
    {ID_TC_ACCEPT, ID_TC_ACCEPT, "only the hand-over frame's File menu and bar", State::None, Shows::Nothing},
    {ID_TC_CLOSE, ID_TC_CLOSE, "menu 檔案(F)", State::None, Shows::Change},
    {ID_TC_CLOSE_ALL, ID_TC_CLOSE_ALL, "menu 視窗(W)", State::TwoWindows, Shows::Change},
    {ID_TC_EXIT, ID_TC_EXIT, "key Esc|menu 檔案(F)", State::None, Shows::Change},
};

std::vector<std::string> Places(const char* reach)
{
    std::vector<std::string> places;
    std::stringstream in(reach);
    for (std::string place; std::getline(in, place, '|');)
        places.push_back(place);
    return places;
}

// Where a user meets the frame's commands: its menus, bars and keys.
void AddPlaces(reach::CommandPlaces& places, CommandFrame& frame)
{
    places.AddMenuBar(frame);
    places.AddToolBars(frame);
    places.AddShortcuts(frame);
}

// Whether the watch saw a window, message or menu open.
bool Opened(const std::string& effect)
{
    return std::regex_search(effect, std::regex("(^|; )(window|message|menu) "));
}

// Whether the command did anything a user sees.
bool Did(const std::string& effect)
{
    return !effect.empty() && effect != "disabled" && effect != "no action";
}

bool Covers(const CommandRow& row, UINT first, UINT last)
{
    return row.first <= first && last <= row.last;
}

class ComposerReach : public ComposerCase {
protected:
    void SetUp() override
    {
        ComposerCase::SetUp();
        const std::string templates = folder.file("templates");
        std::filesystem::create_directories(templates);
        first_ = templates + "/first.xml";
        second_ = templates + "/second.xml";
        for (const std::string& path : {first_, second_})
            ASSERT_TRUE(WriteTemplate(path));
        const std::string help = folder.file("help");
        std::filesystem::create_directories(help);
        std::ofstream(help + "/index.html") << "<html>help</html>";
        RegKey product;
        product.Open(HKEY_LOCAL_MACHINE, kProductKey);
        product.WriteString("TemplateDir", templates.c_str());
        product.WriteString("HelpPath", help.c_str());
        picture_ = folder.file("picture.png");
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(QString::fromStdString(picture_)));
    }
    void TearDown() override
    {
        SetToolDialogRunner({});
        ComposerCase::TearDown();
        DeleteRegistryKeyTree(HKEY_LOCAL_MACHINE, kProductKey);
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, kProductKey);
    }

    // One template window, the first, maximised, on a page of three picture tools of other
    // places and sizes (inches: 1 x 1 at 0.5, 1.5 x 2 at 3, 0.5 x 1 at 6).
    void Reset()
    {
        for (CChildFrame* child : Frame()->Children()) {
            child->Document().SetModifiedFlag(false);
            if (child->Document().GetPathName() != first_)
                child->close();
        }
        uitest::DeleteDeferred();
        if (Frame()->Children().empty())
            OpenTemplate(first_);
        ASSERT_NE(ActivePage(), nullptr);
        Frame()->ActiveChild()->showMaximized();
        while (!Frame()->Recent().Entries().empty())
            Frame()->Recent().Remove(0);
        PlaceThreeTools();
        Frame()->ActiveChild()->Document().SetModifiedFlag(false);
        // Nothing copied before.
        QGuiApplication::clipboard()->clear();
        Frame()->Palette()->SelectFirstTool();
        FocusPage();
    }

    void Prepare(State state)
    {
        Reset();
        CPage* page = ActivePage();
        switch (state) {
        case State::None:
            break;
        case State::First:
        case State::Modified:
            Tool(0)->Select(0, 1);
            if (state == State::Modified)
                Frame()->ActiveChild()->Document().SetModifiedFlag(true);
            break;
        case State::Middle:
            Tool(1)->Select(0, 1);
            break;
        case State::Three:
            Tool(2)->Select(0, 1);
            [[fallthrough]];
        case State::Two:
            Tool(0)->Select(0, 1);
            Tool(1)->Select(0, 1);
            break;
        case State::Linked:
            Tool(1)->LinkToGroup(Tool(0));
            Tool(0)->Select(0, 1);
            break;
        case State::NamedFrame:
        case State::Picture: {
            CImageSignature signature;
            ASSERT_TRUE(ReadPictureSignature(*app->PlugIns(), picture_, &signature));
            Tool(0)->Select(0, 1);
            ASSERT_EQ(GiveSignature(*page, Tool(0), signature), 1);
            if (state == State::NamedFrame)
                Tool(0)->GetFrame()->Load({"Oval", picture_}, 10, 10);
            break;
        }
        case State::Copied:
            Tool(0)->Select(0, 1);
            page->CopySelection();
            break;
        case State::Redoable:
        case State::Undoable:
            Tool(0)->GetDim().Move(2540, 2540);
            page->SaveUndoState();
            if (state == State::Redoable)
                page->Undo();
            break;
        case State::TwoWindows:
            ASSERT_NE(OpenTemplate(second_), nullptr);
            for (CChildFrame* child : Frame()->Children())
                child->showNormal();
            break;
        case State::ListChosen: {
            TemplateViewCtrl* list = Frame()->TemplateList();
            for (int i = 0; i < list->GetTemplateCount(); ++i)
                if (list->GetTemplatePath(i) == second_)
                    list->setCurrentRow(i);
            break;
        }
        case State::NewFile:
            ASSERT_TRUE(WriteTemplate(folder.file("templates/third.xml")));
            break;
        case State::Recent:
            Frame()->Recent().Add(second_);
            break;
        case State::ToolChosen:
            Frame()->Palette()->actions()[1]->trigger();
            break;
        }
        page->update();
        uitest::RunPending();
    }

    // What a user can see of the composer.
    std::string Fingerprint() const
    {
        std::ostringstream out;
        CMainFrame* frame = Frame();
        if (!frame || !frame->isVisible())
            return "no frame";
        for (CChildFrame* child : frame->Children())
            out << "window " << child->Document().GetPathName() << " " << child->isMaximized() << " "
                << child->geometry().x() << "," << child->geometry().y() << "," << child->width() << ","
                << child->height() << " modified " << child->Document().IsModified() << "\n";
        if (CChildFrame* active = frame->ActiveChild())
            out << "active " << active->Document().GetPathName() << "\n";
        if (CPage* page = ActivePage()) {
            std::unique_ptr<CXMLTreeNode> tree(page->BuildXMLTreeNode(2));
            out << (tree ? tree->ToXML() : std::string("(no tree)")) << "\n";
            for (int i = 0; i < page->GetNumTools(); ++i)
                out << "tool " << i << " flags " << page->GetToolAt(i)->GetToolFlags() << "\n";
            out << "undo " << page->CanUndo() << page->CanRedo() << "\n";
        }
        const CLayoutSettings& settings = GetGlobalPageManager()->GetSettings();
        out << "rulers " << settings.showRulers << " grid " << settings.showGrid << " z-order "
            << frame->Settings().showZOrder << "\n";
        out << "clipboard " << GetGlobalPageManager()->IsDataAvailable() << "\n";
        out << "palette " << frame->Palette()->ChosenTool() << "\n";
        if (TemplateViewCtrl* list = frame->TemplateList())
            out << "templates " << list->GetTemplateCount() << "\n";
        return out.str();
    }

    // The action of an id: the frame's, or the palette's button.
    QAction* ActionOf(UINT id) const
    {
        if (QAction* action = Frame()->FindAction(id))
            return action;
        for (QAction* action : Frame()->Palette()->actions())
            if (action->data().toUInt() == id)
                return action;
        return nullptr;
    }

    // The command as the user gives it: its key pressed where the focus is, else its item or
    // button, its state brought up to date as the menu or bar shows it.
    std::string Run(UINT id, const std::string& place)
    {
        QAction* action = ActionOf(id);
        if (!action)
            return "no action";
        reach::EffectWatch watch(
            *Frame(), {}, [this] { return Fingerprint(); }, std::chrono::seconds(3));
        for (QMenu* menu : Frame()->findChildren<QMenu*>())
            if (menu->actions().contains(action))
                Frame()->UpdateMenu(menu);
        Frame()->UpdateToolBars();
        if (place.rfind("key ", 0) != 0)
            return watch.Trigger(*action);
        return watch.Press(QKeySequence(QString::fromStdString(place.substr(4))));
    }

    std::string first_;
    std::string second_;
    std::string picture_;
    testsupport::OpenerStub opener_;
};

TEST_F(ComposerReach, EveryCommandOfTheFrameIsWithinReachAndDoesSomething)
{
    ASSERT_TRUE(Start(""));
    ASSERT_NE(OpenTemplate(first_), nullptr);
    Reset();
    // The real dialogs run: the watch closes them as they open.
    SetSaveDialogHook({});
    SetMessageBoxHook({});

    // The recent list's items show only while it holds templates.
    Prepare(State::Recent);
    reach::CommandPlaces places;
    AddPlaces(places, *Frame());
    Reset();
    for (UINT id : places.Ids())
        EXPECT_TRUE(std::any_of(std::begin(kCommands), std::end(kCommands),
                                [&](const CommandRow& row) { return Covers(row, id, id); }))
            << id << " is offered at " << places.PlacesOf(id).front().where << " but missing from the table";
    for (const CommandTarget* target : {static_cast<const CommandTarget*>(Frame()),
                                        static_cast<const CommandTarget*>(Frame()->ActiveChild()->View())})
        for (const auto& range : target->Commands().HandledRanges())
            EXPECT_TRUE(std::any_of(std::begin(kCommands), std::end(kCommands),
                                    [&](const CommandRow& row) { return Covers(row, range.first, range.second); }))
                << range.first << "-" << range.second << " has a handler but no row";

    for (const CommandRow& row : kCommands) {
        const std::vector<std::string> where = Places(row.reach);
        for (const std::string& place : where) {
            if (place.rfind("only ", 0) != 0) {
                EXPECT_TRUE(places.ReachedAt(row.first, place)) << row.first << " at " << place;
            }
        }
        if (row.shows == Shows::Nothing || where.front().rfind("only ", 0) == 0)
            continue;
        ASSERT_NE(Frame(), nullptr) << "the frame closed before " << row.first;
        Prepare(row.state);
        const std::size_t opened = opener_.Opened().size();
        const std::string effect = Run(row.first, where.front());
        if (row.shows == Shows::Browser)
            EXPECT_TRUE(testsupport::WaitUntil([&] { return opener_.Opened().size() > opened; }))
                << row.first << " by " << where.front() << " opened no page";
        else if (row.shows == Shows::Window)
            EXPECT_TRUE(Opened(effect)) << row.first << " by " << where.front() << " opened nothing: " << effect;
        else
            EXPECT_TRUE(Did(effect)) << row.first << " by " << where.front() << " ended silently: " << effect;
    }
    EXPECT_TRUE(composertest::PumpUntil([this] { return Frame() == nullptr; })) << "Esc ends the frame";
}

// The start template and the help pages named on the command line reach the frame: -T chooses
// the template in the template list (its folder chosen in the folder tree), -H names the pages
// F1 opens, -A reaches the page engine. The paths are given relative to the folder the program
// starts in; a value ends where the next switch begins.
TEST_F(ComposerReach, TheStartTemplateAndTheHelpPagesOfTheCommandLineReachTheFrame)
{
    std::filesystem::current_path(folder.path());
    RegKey product;
    product.Open(HKEY_LOCAL_MACHINE, kProductKey);
    product.DeleteValue("HelpPath");
    std::filesystem::create_directories("pages");
    std::ofstream("pages/index.html") << "<html>pages</html>";
    ASSERT_TRUE(Start("-A -Ttemplates/second.xml-Hpages"));
    EXPECT_EQ(GetGlobalPageManager()->GetAFlag(), 1);
    GetGlobalPageManager()->SetAFlag(0);
    TemplateViewCtrl* list = Frame()->TemplateList();
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->currentRow(), 0) << "no template chosen";
    EXPECT_EQ(list->GetTemplatePath(list->currentRow()), second_);

    reach::EffectWatch watch(*Frame());
    watch.Press(QKeySequence(Qt::Key_F1));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !opener_.Opened().empty(); })) << "F1 opened no page";
    EXPECT_NE(opener_.Opened().back().find(folder.file("pages/index.html")), std::string::npos)
        << opener_.Opened().back();
}

TEST_F(ComposerReach, TheHandOverFrameOffersAcceptAndCancelInPlaceOfTheFileCommands)
{
    ASSERT_TRUE(Start("-E"));
    reach::CommandPlaces places;
    AddPlaces(places, *Frame());
    for (const char* place : {"menu 檔案(F)", "bar 主工具列"}) {
        EXPECT_TRUE(places.ReachedAt(ID_TC_ACCEPT, place)) << place;
        EXPECT_TRUE(places.ReachedAt(ID_TC_EXIT, place)) << place;
    }
    EXPECT_FALSE(places.ReachedAt(ID_TC_EXIT, "key")) << "Esc does not cancel a hand-over";
    for (UINT id : {ID_TC_NEW, ID_TC_NEW_BUTTON, ID_TC_OPEN, ID_TC_IMPORT, ID_TC_EXPORT, ID_TC_RECENT_FIRST})
        EXPECT_FALSE(places.Reaches(id)) << id << " belongs to the normal frame";
    for (const auto& [keys, id] : {std::pair<const char*, UINT>{"key Ctrl+Z", ID_TC_UNDO},
                                   {"key Del", ID_TC_DELETE_KEY},
                                   {"key F1", ID_TC_HELP},
                                   {"key Ctrl+T", ID_TC_SET_SIZE}})
        EXPECT_TRUE(places.ReachedAt(id, keys)) << keys;
    for (const char* missing : {"key Ctrl+N", "key Ctrl+O", "key Ctrl+P", "key Ctrl+S"})
        for (UINT id : places.Ids())
            EXPECT_FALSE(places.ReachedAt(id, missing)) << missing << " on " << id;
    EXPECT_NE(Frame()->AlignmentBar(), nullptr);
}

// A letter two items of one menu share opens neither from the keyboard.
TEST_F(ComposerReach, EveryMenuHasOneItemPerLetter)
{
    ASSERT_TRUE(Start(""));
    ASSERT_NE(OpenTemplate(first_), nullptr);
    std::string clashes;
    for (const std::string& clash : reach::MnemonicClashes(*Frame()->menuBar()))
        clashes += clash + "\n";
    EXPECT_EQ(clashes, "");
}

} // namespace
