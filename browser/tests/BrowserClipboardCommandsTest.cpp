// Cut, copy and paste of the browser frame, and its selection and edit commands with the update
// rules of the Edit menu.

#include "browser/tests/EverydayTestSupport.h"

#include <QClipboard>
#include <QMimeData>
#include <QUrl>

namespace browsertest {
namespace {

class ClipboardCommands : public EverydayFixture {
protected:
    const QMimeData* Clipboard() { return QGuiApplication::clipboard()->mimeData(); }
    std::string ClipboardText() { return Clipboard() ? Clipboard()->text().toStdString() : std::string(); }
    void PutText(const char* text) { QGuiApplication::clipboard()->setText(QString::fromUtf8(text)); }
};

TEST_F(ClipboardCommands, CopyOfThreeFilesOffersEveryFormatWithEscapedAddresses)
{
    const std::string a = WriteFile("a.jpg"), b = WriteFile("with blank/b#1.jpg"), c = WriteFile("q\"<x>.jpg");
    CBrowser& browser = OpenFrame();
    List(browser, Entries({a, b, c}), {0, 1, 2});
    Focus(browser, browser.GetFileList());
    ASSERT_TRUE(Enabled(browser, ID_EDIT_COPY));
    ASSERT_TRUE(browser.RouteCommand(ID_EDIT_COPY));

    const QMimeData* data = Clipboard();
    ASSERT_NE(data, nullptr);
    for (const char* type : {"text/uri-list", "text/plain", "text/html", "application/x-lumvex-files-to-category",
                             "x-special/gnome-copied-files"})
        EXPECT_TRUE(data->hasFormat(QString::fromLatin1(type))) << type;
    EXPECT_EQ(ClipboardText(), a + "\r\n" + b + "\r\n" + c);
    std::vector<std::string> urls;
    for (const QUrl& url : data->urls())
        urls.push_back(url.toLocalFile().toStdString());
    EXPECT_EQ(urls, (std::vector<std::string>{a, b, c}));
    const std::string html = data->html().toStdString();
    std::size_t tags = 0;
    for (std::size_t at = html.find("<IMG src=\"file:///"); at != std::string::npos;
         at = html.find("<IMG src=\"file:///", at + 1))
        ++tags;
    EXPECT_EQ(tags, 3u) << html;
    EXPECT_NE(html.find("with%20blank/b%231.jpg"), std::string::npos) << html;
    EXPECT_EQ(html.find("<x>"), std::string::npos) << "no name ends the attribute: " << html;
    EXPECT_EQ(html.find(' '), 4u) << "the only blank is the tag's own: " << html;
    EXPECT_EQ(data->data(QStringLiteral("x-special/gnome-copied-files")).split('\n').front(), "copy");
    EXPECT_TRUE(browser.GetPendingPasteText().empty()) << "a copy arms no pending cut";
}

TEST_F(ClipboardCommands, AShortcutTravelsAsItsOwnFile)
{
    const std::string target = WriteFile("target.jpg");
    const std::string link = dir_.file("link.jpg");
    std::filesystem::create_symlink(target, link);
    CBrowser& browser = OpenFrame();
    List(browser, Entries({link}), {0});
    ASSERT_TRUE(Entry(link)->IsShortcut());
    Focus(browser, browser.GetFileList());
    browser.RouteCommand(ID_EDIT_COPY);
    EXPECT_EQ(ClipboardText(), link);
}

TEST_F(ClipboardCommands, TheBasketCopiesButDoesNotCut)
{
    const std::string a = WriteFile("a.jpg");
    CBrowser& browser = OpenFrame();
    CImageBasketBar* basket = browser.GetImageBasketPane();
    basket->AddEntries(Entries({a}));
    basket->Select(Entries({a}));
    FocusPane(browser, basket);
    PutText("before");
    EXPECT_EQ(browser.OnCut(), 0);
    EXPECT_EQ(ClipboardText(), "before");
    browser.RouteCommand(ID_EDIT_COPY);
    EXPECT_EQ(ClipboardText(), a);
}

TEST_F(ClipboardCommands, OneRefusedEntryOrOnlyARootLeavesTheClipboardAlone)
{
    const std::string a = WriteFile("a.jpg"), gone = WriteFile("gone.jpg");
    CBrowser& browser = OpenFrame();
    const CDirRefTable entries = Entries({a, gone});
    std::filesystem::remove(gone); // its folder no longer grants a copy
    List(browser, entries, {0, 1});
    Focus(browser, browser.GetFileList());
    PutText("before");
    EXPECT_EQ(browser.CopyToClipboard(0), 0);
    EXPECT_EQ(ClipboardText(), "before");

    // A volume root among the entries adds nothing to any list.
    List(browser, Entries({"/", a}), {0, 1});
    if (Entry("/")->IsVolumeRoot() && Entry("/")->CanCopy()) {
        ASSERT_EQ(browser.CopyToClipboard(0), 1);
        EXPECT_EQ(ClipboardText(), a);
        EXPECT_EQ(Clipboard()->urls().size(), 1);
    }
}

// A cut is pasted into another folder: the files move, and the pending cut finishes (timer 6
// stops, the folder tree reloads).
TEST_F(ClipboardCommands, CutThenPasteInAnotherFolderMovesAndFinishesThePendingCut)
{
    const std::string a = WriteFile("from/a.jpg"), b = WriteFile("from/b.jpg");
    const std::string to = MakeFolder("to");
    CBrowser& browser = OpenFrame();
    List(browser, Entries({a, b}), {0, 1});
    Focus(browser, browser.GetFileList());
    ASSERT_EQ(browser.OnCut(), 1);
    EXPECT_EQ(browser.GetPendingPasteText(), a + "\r\n" + b);
    EXPECT_TRUE(browser.IsTimerRunning(kPendingPasteTimer));

    browser.NavigateToPath(to.c_str());
    jobs_->Wait();
    uitest::RunPending();
    Focus(browser, browser.GetFileList());
    ASSERT_TRUE(Enabled(browser, ID_EDIT_PASTE));
    browser.RouteCommand(ID_EDIT_PASTE);
    EXPECT_TRUE(std::filesystem::exists(to + "/a.jpg"));
    EXPECT_TRUE(std::filesystem::exists(to + "/b.jpg"));
    EXPECT_FALSE(std::filesystem::exists(a));
    EXPECT_TRUE(browser.GetPendingPasteText().empty());
    EXPECT_FALSE(browser.IsTimerRunning(kPendingPasteTimer));
    EXPECT_EQ(browser.GetFolderPane()->CountOperations("Reload"), 1);
}

TEST_F(ClipboardCommands, APendingCutEndsWhenTheClipboardIsNoLongerOurs)
{
    const std::string a = WriteFile("a.jpg");
    CBrowser& browser = OpenFrame();
    List(browser, Entries({a}), {0});
    Focus(browser, browser.GetFileList());
    ASSERT_EQ(browser.OnCut(), 1);
    SendMessage(browser.Handle(), WM_TIMER, kPendingPasteTimer, 0);
    EXPECT_FALSE(browser.GetPendingPasteText().empty()) << "still ours";
    PutText("another program's");
    SendMessage(browser.Handle(), WM_TIMER, kPendingPasteTimer, 0);
    EXPECT_TRUE(browser.GetPendingPasteText().empty());
    EXPECT_FALSE(browser.IsTimerRunning(kPendingPasteTimer));
}

// ---- Selection and edit commands

class EditCommands : public EverydayFixture {};

TEST_F(EditCommands, SelectAllReachesTheBasketOrTheListWhichThenTakesTheFocus)
{
    const CDirRefTable entries = Entries({WriteFile("a.jpg"), WriteFile("b.jpg")});
    CBrowser& browser = OpenFrame();
    List(browser, entries);
    CImageBasketBar* basket = browser.GetImageBasketPane();
    basket->AddEntries(entries);
    basket->ClearSelection();
    FocusPane(browser, basket);
    browser.RouteCommand(ID_EDIT_SELECT_ALL);
    EXPECT_EQ(basket->GetSelected().GetCount(), 2);
    EXPECT_TRUE(SelectedNames(browser).empty());
    EXPECT_EQ(browser.GetFocusedPaneKind(), kImageBasketPane);

    FocusPane(browser, browser.GetFolderPane());
    browser.RouteCommand(ID_EDIT_SELECT_ALL);
    EXPECT_EQ(SelectedNames(browser), (std::vector<std::string>{"a.jpg", "b.jpg"}));
    EXPECT_EQ(browser.GetFocusedPaneKind(), kFileListPane);
}

TEST_F(EditCommands, SelectByRatingSelectsExactlyThatRating)
{
    const CDirRefTable entries = Entries({WriteFile("a.jpg"), WriteFile("b.jpg"), WriteFile("c.jpg")});
    entries[1]->SetRating(3, 2);
    CBrowser& browser = OpenFrame();
    List(browser, entries, {1});
    Focus(browser, browser.GetFileList());
    struct Case {
        UINT command;
        std::vector<std::string> selected;
    };
    const Case cases[] = {
        {ID_EDIT_SELECT_UNRATED, {"a.jpg", "c.jpg"}},
        {ID_EDIT_SELECT_RATING_1 + 2, {"b.jpg"}},
        {ID_EDIT_SELECT_RATING_1, {}},
    };
    for (const Case& c : cases) {
        browser.RouteCommand(c.command);
        EXPECT_EQ(SelectedNames(browser), c.selected) << c.command;
    }
}

TEST_F(EditCommands, UpdateRulesFollowTheFocusedSelection)
{
    const std::string a = WriteFile("a.jpg"), text = WriteFile("notes.txt");
    CBrowser& browser = OpenFrame();
    QGuiApplication::clipboard()->clear();
    List(browser, Entries({a, text}), {0});
    Focus(browser, browser.GetFileList());
    struct Case {
        UINT command;
        bool enabled;
    };
    const Case oneImage[] = {
        {ID_EDIT_COPY, true},          {ID_EDIT_CUT, true},
        {ID_EDIT_DELETE, true},        {ID_EDIT_RENAME, true},
        {ID_EDIT_COPY_PICTURE, true},  {ID_EDIT_COPY_TO_FOLDER, true},
        {ID_EDIT_PASTE_INTO, true},    {ID_EDIT_PASTE, false},
        {ID_EDIT_ADD_TO_BASKET, true}, {ID_EDIT_REMOVE_FROM_BASKET, false},
        {ID_EDIT_CLEAR_BASKET, false}, {ID_FILE_ADD_TO_FAVOURITES, true},
    };
    for (const Case& c : oneImage)
        EXPECT_EQ(Enabled(browser, c.command), c.enabled) << c.command;

    List(browser, Entries({a, text}), {1});
    EXPECT_FALSE(Enabled(browser, ID_EDIT_COPY_PICTURE)) << "no picture";
    EXPECT_FALSE(Enabled(browser, ID_EDIT_ADD_TO_BASKET));
    List(browser, Entries({a, text}));
    for (UINT id : {ID_EDIT_COPY, ID_EDIT_DELETE, ID_EDIT_MOVE_TO_FOLDER, ID_EDIT_PASTE_INTO, ID_EDIT_SET_CAPTION})
        EXPECT_FALSE(Enabled(browser, id)) << id << " with nothing selected";

    FocusPane(browser, browser.GetSearchPane());
    EXPECT_FALSE(Enabled(browser, ID_EDIT_COPY)) << "no copy from the search pane";
}

TEST_F(EditCommands, PasteIntoAnItemStaysEnabledWithAnEmptyClipboard)
{
    const std::string folder = MakeFolder("album");
    CBrowser& browser = OpenFrame();
    QGuiApplication::clipboard()->clear();
    List(browser, Entries({folder}), {0});
    Focus(browser, browser.GetFileList());
    EXPECT_TRUE(Enabled(browser, ID_EDIT_PASTE_INTO));
    EXPECT_FALSE(Enabled(browser, ID_EDIT_PASTE)) << "nothing to paste";
}

TEST_F(EditCommands, NewWindowOpensOnTheSingleFilterFolderElseOnTheDefault)
{
    const std::string folder = MakeFolder("album");
    CBrowser& browser = OpenFrame();
    browser.NavigateToPath(folder.c_str());
    jobs_->Wait();
    browser.RouteCommand(ID_FILE_NEW_WINDOW);
    browser.GetViewFilter()->SetModeBit(kFilterCategories, true);
    jobs_->Wait();
    browser.RouteCommand(ID_FILE_NEW_WINDOW);
    EXPECT_EQ(tools_->openedBrowsers, (std::vector<std::string>{folder, ""}));
}

TEST_F(EditCommands, PropertiesCommandHidesALonePaneButShowsATabbedOne)
{
    CBrowser& browser = OpenFrame();
    CPropertyBar2* properties = browser.GetPropertiesPane();
    properties->show();
    browser.RouteCommand(ID_FILE_PROPERTIES);
    EXPECT_TRUE(properties->isHidden());
    browser.RouteCommand(ID_FILE_PROPERTIES);
    EXPECT_FALSE(properties->isHidden());

    browser.tabifyDockWidget(browser.GetFolderPane(), properties);
    browser.RouteCommand(ID_FILE_PROPERTIES);
    EXPECT_FALSE(properties->isHidden()) << "docked in a tabbed group: shown and activated";
}

TEST_F(EditCommands, ClearingTheBasketAsksOnlyWhenNothingIsSelected)
{
    const CDirRefTable entries = Entries({WriteFile("a.jpg"), WriteFile("b.jpg")});
    CBrowser& browser = OpenFrame();
    CImageBasketBar* basket = browser.GetImageBasketPane();
    basket->AddEntries(entries);
    basket->Select(Entries({entries[0]->GetPath()}));
    browser.RouteCommand(ID_EDIT_CLEAR_BASKET);
    EXPECT_EQ(basket->GetItems().GetCount(), 1);
    EXPECT_TRUE(messages.empty());
    messageAnswer = IDNO;
    browser.RouteCommand(ID_EDIT_CLEAR_BASKET);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(basket->GetItems().GetCount(), 1);
    messageAnswer = IDYES;
    browser.RouteCommand(ID_EDIT_CLEAR_BASKET);
    EXPECT_EQ(basket->GetItems().GetCount(), 0);
    EXPECT_FALSE(Enabled(browser, ID_EDIT_CLEAR_BASKET));
}

} // namespace
} // namespace browsertest
