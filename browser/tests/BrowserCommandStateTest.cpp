// Command routing (the properties pane first) and the command-state ids of the focused pane.

#include "browser/tests/BrowserTestSupport.h"

#include "browser/BrowserResources.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QToolBar>

namespace browsertest {
namespace {

struct Summary {
    int count;
    int stills;    // every entry a still image
    int container; // some entry a folder
    int archive;
    int offline;
    int notEncodable;
};

CSelectionProperties Make(const Summary& s)
{
    CSelectionProperties p(1);
    p.itemCount = s.count;
    p.everyIsPlainPicture = s.stills;
    p.someIsContainer = s.container;
    p.someInArchive = s.archive;
    p.someOnOfflineMedia = s.offline;
    p.someCannotBeWritten = s.notEncodable;
    return p;
}

TEST(CommandStates, FileListTable)
{
    struct Case {
        Summary s;
        int id;
    };
    const Case cases[] = {
        {{0, 1, 0, 0, 0, 0}, 18},  {{1, 1, 0, 1, 1, 1}, 31}, {{1, 1, 0, 0, 1, 1}, 30}, {{1, 1, 0, 0, 0, 1}, 29},
        {{1, 1, 0, 0, 0, 0}, 28},  {{1, 0, 1, 1, 1, 0}, 38}, {{1, 0, 1, 0, 1, 0}, 37}, {{1, 0, 1, 0, 0, 0}, 36},
        {{1, 0, 0, 1, 0, 0}, 41},  {{1, 0, 0, 0, 1, 0}, 40}, {{1, 0, 0, 0, 0, 1}, 39}, {{3, 1, 0, 1, 0, 0}, 35},
        {{3, 1, 0, 0, 1, 1}, 34},  {{3, 1, 0, 0, 0, 1}, 33}, {{3, 1, 0, 0, 0, 0}, 32}, {{2, 0, 1, 1, 0, 0}, 41},
        {{2, 0, 1, 0, 1, 0}, 40},  {{2, 0, 1, 0, 0, 0}, 39}, // two folders: mixed, not a folder state
    };
    for (const Case& c : cases) {
        const CSelectionProperties p = Make(c.s);
        EXPECT_EQ(FileListState(&p), c.id) << c.s.count << c.s.stills << c.s.container << c.s.archive;
    }
    EXPECT_EQ(FileListState(nullptr), 18);
}

TEST(CommandStates, PropertiesPaneAndImageBasket)
{
    const std::pair<Summary, int> properties[] = {
        {{0, 1, 0, 0, 0, 0}, 11}, {{1, 1, 0, 0, 0, 0}, 12}, {{1, 1, 0, 1, 0, 0}, 13}, {{2, 1, 0, 0, 0, 0}, 14},
        {{2, 1, 0, 0, 1, 0}, 15}, {{1, 0, 1, 0, 0, 0}, 16}, {{2, 0, 0, 0, 1, 0}, 17},
    };
    for (const auto& [s, id] : properties) {
        const CSelectionProperties p = Make(s);
        EXPECT_EQ(PropertiesPaneState(&p), id);
    }
    const std::pair<Summary, int> basket[] = {
        {{0, 0, 0, 0, 0, 0}, 19}, {{1, 0, 0, 0, 0, 0}, 20}, {{1, 0, 0, 0, 1, 0}, 21}, {{1, 0, 0, 1, 1, 0}, 22},
        {{4, 0, 0, 0, 0, 0}, 23}, {{4, 0, 0, 0, 1, 0}, 24}, {{4, 0, 0, 1, 1, 0}, 25},
    };
    for (const auto& [s, id] : basket) {
        const CSelectionProperties p = Make(s);
        EXPECT_EQ(ImageBasketState(&p), id);
    }
    EXPECT_EQ(ImageBasketState(nullptr), 19);
}

TEST(CommandStates, CategoryAndCalendarPanes)
{
    using K = CategoryTreeItem;
    const std::string head = "類別";
    const std::pair<CategoryTreeItem, int> cases[] = {
        {{K::kImageWell, 0, 0, ""}, 7}, {{K::kUncategorized, 0, 0, ""}, 7}, {{K::kRating, 0, 0, ""}, 7},
        {{K::kRating, 3, 0, ""}, 4},    {{K::kCategory, 0, 0, ""}, 6},      {{K::kCategory, 0, 1, ""}, 5},
        {{K::kHead, 0, 0, head}, 5},    {{K::kHead, 0, 0, "評等"}, 4},      {{K::kNone, 0, 0, ""}, 4},
    };
    for (const auto& [item, id] : cases)
        EXPECT_EQ(CategoryPaneState(item, head), id) << item.kind << " " << item.rating;
    EXPECT_EQ(CalendarPaneState(0, 18), 10);
    EXPECT_EQ(CalendarPaneState(1, 18), 9);
    EXPECT_EQ(CalendarPaneState(2, 18), 8);
    EXPECT_EQ(CalendarPaneState(7, 33), 33) << "no state of its own: the current one stays";
}

class BrowserCommands : public BrowserFixture {
protected:
    void Focus(CBrowser& browser, QWidget* widget)
    {
        browser.activateWindow();
        widget->setFocus();
        uitest::RunPending();
        ASSERT_EQ(QApplication::focusWidget(), widget);
    }
};

TEST_F(BrowserCommands, ThePropertiesPaneServesItsCommandsWhateverHasTheFocus)
{
    CBrowser& browser = Open();
    int pane = 0, frame = 0;
    browser.GetPropertiesPane()->Commands().On(2998, [&] { ++pane; });
    browser.Commands().On(2998, [&] { ++frame; });
    browser.Commands().On(2999, [&] { ++frame; });
    Focus(browser, browser.GetFileList());
    EXPECT_TRUE(browser.RouteCommand(2998));
    EXPECT_TRUE(browser.RouteCommand(2999));
    EXPECT_EQ(pane, 1);
    EXPECT_EQ(frame, 1) << "only the command the pane does not list";
}

TEST_F(BrowserCommands, TheFocusedPaneGivesTheState)
{
    CBrowser& browser = Open();
    browser.GetPropertiesPane()->show();
    browser.GetPropertiesPane()->GetCategoryTree(); // makes the content
    QWidget* edit = nullptr;
    for (QLineEdit* child : browser.GetPropertiesPane()->findChildren<QLineEdit*>())
        if (child->isVisibleTo(browser.GetPropertiesPane()) && !edit)
            edit = child;
    ASSERT_NE(edit, nullptr) << "the no-selection page's fields";
    Focus(browser, edit);
    EXPECT_EQ(browser.GetFocusedPaneKind(), kPropertiesPane) << "a child of the pane is the pane's";
    browser.UpdateCommandState();
    EXPECT_EQ(browser.GetTaskPane()->GetCurrentStateId(), 11);

    browser.GetSearchPane()->show();
    Focus(browser, browser.GetSearchPane()->Content());
    browser.UpdateCommandState();
    EXPECT_EQ(browser.GetTaskPane()->GetCurrentStateId(), 27);

    // A favourite: a link to a folder, selected in the folder pane.
    const std::string target = MakeFolder("target");
    const std::string link = dir_.file("favourite");
    std::filesystem::create_directory_symlink(target, link);
    browser.GetFolderPane()->SetHasSource(true);
    browser.GetFolderPane()->GetSelectionProperties()->itemCount = 1;
    browser.GetFolderPane()->SetSelectedEntry(Entry(link));
    Focus(browser, browser.GetFolderPane()->Content());
    browser.UpdateCommandState();
    EXPECT_EQ(browser.GetTaskPane()->GetCurrentStateId(), 2);
    browser.GetFolderPane()->SetSelectedEntry(Entry(target));
    browser.UpdateCommandState();
    EXPECT_EQ(browser.GetTaskPane()->GetCurrentStateId(), 0);

    // Focus outside the frame (a menu, another window): the state stays.
    QLineEdit elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    elsewhere.setFocus();
    uitest::RunPending();
    EXPECT_EQ(browser.GetFocusedPaneKind(), kNoPane);
    browser.UpdateCommandState();
    EXPECT_EQ(browser.GetTaskPane()->GetCurrentStateId(), 0);
}

TEST_F(BrowserCommands, TimerNineAppliesTheStateEveryTickAndABusyTaskListSkipsIt)
{
    CBrowser& browser = Open();
    Focus(browser, browser.GetFileList());
    CDynamicDataBar& tasks = *browser.GetTaskPane();
    // A button of the task list held down: the state does not change under the press.
    tasks.SetState(27);
    CMyTaskList* list = tasks.GetTaskList();
    list->resize(600, 50);
    list->grab();
    const RECT& held = list->GetCurrentState()->VisibleCommands().front()->button->GetRect();
    const QPointF at((held.left + held.right) / 2, (held.top + held.bottom) / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, list->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(list, &press);
    ASSERT_TRUE(list->IsPressed());
    SendMessage(browser.Handle(), WM_TIMER, kCommandStateTimer, 0);
    EXPECT_EQ(tasks.GetCurrentStateId(), 27);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(-5, -5), list->mapToGlobal(QPointF(-5, -5)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list, &release);
    const std::size_t before = tasks.GetStatesSet().size();
    SendMessage(browser.Handle(), WM_TIMER, kCommandStateTimer, 0);
    SendMessage(browser.Handle(), WM_TIMER, kCommandStateTimer, 0);
    EXPECT_EQ(tasks.GetStatesSet().size(), before + 2) << "also when the id did not change";
    EXPECT_EQ(tasks.GetCurrentStateId(), 18);
    EXPECT_EQ(list->GetCurrentState()->GetName(), "FileList_NoSelection");
}

// Every command the program's frame offers in its menu bar and tool bars reaches a handler:
// an id that nothing routes stays greyed out for good. Blank items are the places the frame
// fills with plug-in commands when the menu opens.
class BrowserCommandCoverage : public HostedBrowserFixture {
protected:
    bool Handled(CBrowser& browser, UINT id)
    {
        CommandTarget* first = browser.PriorityCommandTarget();
        return browser.HasCommandHandler(id) || (first && first->HasCommandHandler(id));
    }
    void CollectUnhandled(CBrowser& browser, QMenu* menu, std::vector<std::string>& unhandled)
    {
        browser.UpdateMenu(menu);
        for (QAction* action : menu->actions()) {
            if (action->menu()) {
                CollectUnhandled(browser, action->menu(), unhandled);
                continue;
            }
            bool isCommand = false;
            const UINT id = action->data().toUInt(&isCommand);
            if (isCommand && !action->isSeparator() && !action->text().trimmed().isEmpty() && !Handled(browser, id))
                unhandled.push_back(std::to_string(id) + " " + action->text().toStdString());
        }
    }
};

TEST_F(BrowserCommandCoverage, EveryCommandOfTheMenuBarAndToolBarsHasAHandler)
{
    CBrowser& browser = Open();
    std::vector<std::string> unhandled;
    for (QAction* action : browser.menuBar()->actions())
        if (action->menu())
            CollectUnhandled(browser, action->menu(), unhandled);
    for (QToolBar* bar : browser.findChildren<QToolBar*>())
        for (QAction* action : bar->actions()) {
            bool isCommand = false;
            const UINT id = action->data().toUInt(&isCommand);
            if (isCommand && !action->isSeparator() && !Handled(browser, id))
                unhandled.push_back(std::to_string(id) + " on " + bar->objectName().toStdString());
        }
    EXPECT_TRUE(unhandled.empty()) << ::testing::PrintToString(unhandled);
}

} // namespace
} // namespace browsertest
