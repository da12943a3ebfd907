// The frame's commands and command states over the hosted file-list controller: the selection,
// view-style, rename, delete and stepping commands act on the controller's list, the focus on
// that list makes it the focused pane, and its column order is saved with the layout.

#include "browser/tests/EverydayTestSupport.h"

#include "browser/BrowserFileListHost.h"
#include "browser/BrowserList.h"
#include "browser/filelist/FileListControl.h"
#include "browser/viewfilter/BrowseRequest.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "core/OptionsPanes.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTreeView>

#include <filesystem>

namespace browsertest {
namespace {

class HostedListCommands : public EverydayFixture {
protected:
    void SetUp() override
    {
        EverydayFixture::SetUp();
        CBrowser::SetHostsFileListController(true);
    }
    void TearDown() override
    {
        CBrowser::SetHostsFileListController(false);
        EverydayFixture::TearDown();
    }
    CBrowserFileListController& Controller(CBrowser& browser) { return *browser.GetFileListController(); }
    // The entries arrive as a browse's single batch; the rows given are selected.
    void Show(CBrowser& browser, const CDirRefTable& entries, const std::vector<int>& rows)
    {
        PostMessage(browser.Handle(), WM_BROWSE_LAST_BATCH, 0, std::make_unique<PayloadOf<CDirRefTable>>(entries));
        uitest::RunPending();
        std::vector<LONG> ids;
        for (int row : rows)
            ids.push_back(entries[row]->GetSerial());
        Controller(browser).SelectEntries(ids);
    }
    void FocusList(CBrowser& browser)
    {
        QWidget* list = browser.GetCurrentList()->ListWindow();
        ASSERT_NE(list, nullptr);
        const bool focused = uitest::RunUntil([&] {
            browser.activateWindow();
            browser.GetCurrentList()->FocusList();
            uitest::RunPending();
            QWidget* at = QApplication::focusWidget();
            return at && (at == list || list->isAncestorOf(at));
        });
        ASSERT_TRUE(focused);
    }
    std::vector<std::string> Selected(CBrowser& browser)
    {
        CDirRefTable entries;
        Controller(browser).GetEntries(entries, false);
        std::vector<std::string> names;
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            names.push_back(entries[i]->GetName());
        return names;
    }
    CDirRefTable FourEntries()
    {
        std::filesystem::create_directories(dir_.file("sub"));
        return Entries({WriteFile("a.jpg"), WriteFile("b.jpg"), WriteFile("notes.txt"), dir_.file("sub")});
    }
};

TEST_F(HostedListCommands, SelectionCommandsActOnTheControllersList)
{
    struct Case {
        UINT command;
        std::vector<int> before;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {ID_EDIT_SELECT_ALL, {}, {"a.jpg", "b.jpg", "notes.txt", "sub"}},
        {ID_EDIT_SELECT_FILES, {3}, {"a.jpg", "b.jpg", "notes.txt"}},
        {ID_EDIT_SELECT_PICTURES, {2}, {"a.jpg", "b.jpg"}},
        {ID_EDIT_CLEAR_SELECTION, {0, 1}, {}},
        {ID_EDIT_INVERT_SELECTION, {0}, {"b.jpg", "notes.txt", "sub"}},
    };
    CBrowser& browser = OpenFrame();
    const CDirRefTable entries = FourEntries();
    for (const Case& c : cases) {
        Show(browser, entries, c.before);
        FocusList(browser);
        browser.RouteCommand(c.command);
        EXPECT_EQ(Selected(browser), c.after) << c.command;
    }
}

// The states read the controller's selection: the focused pane, the selection summary, and
// the stepping commands at the list's ends.
TEST_F(HostedListCommands, CommandStatesFollowTheControllersSelectionAndFocus)
{
    CBrowser& browser = OpenFrame();
    const CDirRefTable entries = FourEntries();
    Show(browser, entries, {0});
    FocusList(browser);
    EXPECT_EQ(browser.GetFocusedPaneKind(), kFileListPane);
    EXPECT_EQ(browser.GetFocusedSelectionProperties()->itemCount, 1);
    EXPECT_FALSE(Enabled(browser, ID_PREVIOUS_PICTURE)) << "the focus is on the first item";
    EXPECT_TRUE(Enabled(browser, ID_NEXT_PICTURE));

    browser.RouteCommand(ID_NEXT_PICTURE);
    EXPECT_EQ(Selected(browser), std::vector<std::string>{"b.jpg"});
    EXPECT_TRUE(Enabled(browser, ID_PREVIOUS_PICTURE));

    browser.RouteCommand(ID_EDIT_SELECT_ALL);
    EXPECT_EQ(browser.GetFocusedSelectionProperties()->itemCount, 4) << "the summary follows a new selection";
    DirEntryRefCountPtr focused;
    browser.GetFocusedEntry(kSourceFocused, &focused);
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused->GetName(), "b.jpg");
}

// The task pane's state comes from the summary of the controller's selection, which asks the
// installed plug-ins what each entry is: a file whose format no decoder lists is no picture, so
// one selected gives the mixed state (39), as a .jpg does where the picture plug-in is missing.
TEST_F(HostedListCommands, TheTaskPaneStateFollowsWhatTheSelectedEntriesAre)
{
    // A format that a decoder reads and an encoder writes (the encoders' answers are kept for
    // the whole run, so the extension is this test's own), and one of audio or video.
    plugIns_.AddDecoderFormat("lvxq", 4);
    EncodableMap().Add("lvxq", 1);
    plugIns_.AddDecoderFormat("lvxm", 8);
    std::filesystem::create_directories(dir_.file("sub"));
    const CDirRefTable entries = Entries({WriteFile("a.lvxq"), WriteFile("b.lvxq"), WriteFile("c.jpg"),
                                          WriteFile("d.raw"), WriteFile("e.lvxm"), WriteFile("notes.txt"),
                                          dir_.file("sub")});
    CBrowser& browser = OpenFrame();
    Show(browser, entries, {});
    FocusList(browser);
    struct Case {
        std::vector<int> rows;
        int state;
    };
    const Case cases[] = {
        {{}, 18},     {{0}, 28},    {{2}, 29}, // no encoder writes it
        {{3}, 39},                             // no decoder lists it
        {{4}, 39},    {{5}, 39},    {{6}, 36}, {{0, 1}, 32}, {{0, 2}, 33}, {{0, 5}, 39},
    };
    for (const Case& c : cases) {
        Controller(browser).DeselectAll();
        std::vector<LONG> ids;
        for (int row : c.rows)
            ids.push_back(entries[row]->GetSerial());
        Controller(browser).SelectEntries(ids);
        browser.UpdateCommandState();
        EXPECT_EQ(browser.GetTaskPane()->GetCurrentStateId(), c.state) << c.rows.size() << " from row "
                                                                       << (c.rows.empty() ? -1 : c.rows[0]);
    }

    // A click on a picture's item, as the user makes it.
    Controller(browser).DeselectAll();
    FileListControl* list = Controller(browser).GetListControl();
    RECT bounds{};
    ASSERT_TRUE(list->GetItemBounds(0, &bounds));
    QWidget* viewport = list->CurrentView()->viewport();
    const QPoint at((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QApplication::sendEvent(viewport, &release);
    EXPECT_EQ(Selected(browser), std::vector<std::string>{"a.lvxq"});
    browser.UpdateCommandState();
    EXPECT_EQ(browser.GetTaskPane()->GetCurrentStateId(), 28);
}

TEST_F(HostedListCommands, ViewStyleCommandsSwitchTheControllersListAndKeepItsSelection)
{
    struct Case {
        UINT command;
        int style;
    };
    const Case cases[] = {{2011, 1}, {2014, 5}, {2010, 2}, {2009, 3}, {2012, 4}, {2008, 0}};
    CBrowser& browser = OpenFrame();
    Show(browser, FourEntries(), {1, 2});
    for (const Case& c : cases) {
        browser.OnCommand(c.command);
        EXPECT_EQ(Controller(browser).GetViewMode(), c.style) << c.command;
        EXPECT_EQ(Checked(browser, c.command), 1) << c.command;
        EXPECT_EQ(Selected(browser), (std::vector<std::string>{"b.jpg", "notes.txt"})) << c.command;
    }
}

TEST_F(HostedListCommands, RenameEditsTheItemInPlaceAndDeleteRemovesTheSelectedFile)
{
    CBrowser& browser = OpenFrame();
    const CDirRefTable entries = FourEntries();
    Show(browser, entries, {1});
    FocusList(browser);
    browser.RouteCommand(ID_EDIT_RENAME);
    FileListControl* list = Controller(browser).GetListControl();
    ASSERT_NE(list->GetEditControl(), nullptr);
    EXPECT_TRUE(list->GetEditControl()->isVisible());
    EXPECT_EQ(list->GetEditControl()->text().toStdString(), "b.jpg");
    list->CancelLabelEdit();

    FocusList(browser);
    {
        LockHolder<CFileOperationOptions> o(browser.GetOptions()->GetFileOperationOptions());
        o->confirmDelete = 0;
    }
    browser.RouteCommand(ID_EDIT_DELETE);
    EXPECT_FALSE(std::filesystem::exists(entries[1]->GetPath()));
    EXPECT_TRUE(std::filesystem::exists(entries[0]->GetPath()));
}

// The order the user dragged the details columns into is kept in the options when the window
// closes, and the next window's list shows its columns in it.
TEST_F(HostedListCommands, TheColumnOrderIsSavedOnCloseAndComesBackInTheNextWindow)
{
    CBrowser& first = OpenFrame();
    {
        LockHolder<CFileListOptions> options(first.GetOptions()->GetFileListOptions());
        ColumnInfoTable columns;
        columns.Add(new ColumnInfo{4, 1, 0});
        columns.Add(new ColumnInfo{8, 1, 1});
        columns.Add(new ColumnInfo{9, 1, 2});
        options->SetDetailsColumns(columns);
    }
    Show(first, FourEntries(), {});
    first.OnCommand(2011);
    auto* details = Controller(first).GetListControl()->findChild<QTreeView*>();
    ASSERT_NE(details, nullptr);
    const int columns = Controller(first).GetColumnCount();
    ASSERT_GE(columns, 3);
    details->header()->moveSection(columns - 1, 0);
    const int moved = details->header()->logicalIndex(0);

    Close(first);

    // The next window reads its options afresh from the settings store.
    CBrowser& second = OpenFrame();
    {
        LockHolder<CFileListOptions> o(second.GetOptions()->GetFileListOptions());
        ASSERT_FALSE(o->GetColumnOrder().empty());
        EXPECT_EQ(o->GetColumnOrder().front(), moved);
    }
    Show(second, FourEntries(), {});
    second.OnCommand(2011);
    auto* again = Controller(second).GetListControl()->findChild<QTreeView*>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->header()->logicalIndex(0), moved);
}

} // namespace
} // namespace browsertest
