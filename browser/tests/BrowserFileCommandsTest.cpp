// The browser frame's file and list commands: the open dialog's folder and choices, copy and
// move to a folder, rename, the extra sort column and the share and exclude rules.

#include "browser/tests/EverydayTestSupport.h"
#include "browser/trees/CategoryTreeCtrl.h"
#include "model/testing/TestCategories.h"

#include "core/ShellUtils.h"
#include "model/FileOperation.h"
#include "model/FileTransfer.h"
#include "platform/shell/ItemIdList.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Dialogs.h"

#include <QTimer>

namespace browsertest {
namespace {

class FileCommands : public EverydayFixture {
protected:
    static std::string PicturesFolder()
    {
        LPITEMIDLIST list = nullptr;
        GetMyPicturesIDList(&list);
        const std::string path = list ? shell::PathFromItemIdList(list) : std::string();
        shell::FreeItemIdList(list);
        return path;
    }
    static void StoreOpenFolder(CBrowser& browser, const std::string& path)
    {
        LPITEMIDLIST list = shell::ItemIdListFromPath(path);
        LockHolder<CBrowserOptions> o(browser.GetOptions()->GetBrowserOptions());
        o->SetDefaultFolderIDList(list);
        shell::FreeItemIdList(list);
    }
    static std::string StoredOpenFolder(CBrowser& browser)
    {
        LockHolder<CBrowserOptions> o(browser.GetOptions()->GetBrowserOptions());
        LPITEMIDLIST list = nullptr;
        o->GetDefaultFolderIDList(&list);
        const std::string path = list ? shell::PathFromItemIdList(list) : std::string();
        shell::FreeItemIdList(list);
        return path;
    }
    void Browse(CBrowser& browser, const std::string& folder)
    {
        browser.NavigateToPath(folder.c_str());
        jobs_->Wait();
        EXPECT_TRUE(uitest::RunUntil([&] {
            uitest::RunPending();
            return browser.GetFileList()->count() > 0;
        }));
    }
};

TEST_F(FileCommands, TheOpenDialogStartsInPicturesUnlessTheStoredFolderIsOnALocalDisk)
{
    const std::string local = MakeFolder("local"), share = MakeFolder("share");
    files::VolumeInfo network;
    network.root = share;
    network.network = true;
    volumes_.AddVolume(network);
    CBrowser& browser = OpenFrame();
    tools_->openConfirmed = false;

    StoreOpenFolder(browser, local);
    browser.RouteCommand(ID_FILE_OPEN);
    ASSERT_EQ(tools_->openRequests.size(), 1u);
    EXPECT_EQ(tools_->openRequests[0].folder, local);

    StoreOpenFolder(browser, share);
    browser.RouteCommand(ID_FILE_OPEN);
    EXPECT_EQ(tools_->openRequests[1].folder, PicturesFolder()) << "a network share is not used";
    EXPECT_EQ(StoredOpenFolder(browser), PicturesFolder()) << "and Pictures is stored instead";
    EXPECT_TRUE(messages.empty());
}

TEST_F(FileCommands, OpenedChoicesWithoutAPictureSayTheFormatIsUnknown)
{
    const std::string text = WriteFile("notes.txt");
    CBrowser& browser = OpenFrame();
    tools_->openFiles = {text};
    tools_->openPreview = 0;
    tools_->openFilter = 3;
    browser.RouteCommand(ID_FILE_OPEN);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], BrowserString(IDS_UNKNOWN_FORMAT));
    LockHolder<CBrowserOptions> o(browser.GetOptions()->GetBrowserOptions());
    EXPECT_EQ(o->showOpenDialogPreview, 0) << "the dialog's switches are kept";
    EXPECT_EQ(o->getOpenDialogDefaultFilter, 3);
}

TEST_F(FileCommands, ThreeMovedIntoAFolderNotShownLeaveTheList)
{
    const std::string from = MakeFolder("from"), to = MakeFolder("to");
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        WriteFile(std::string("from/") + name);
    CBrowser& browser = OpenFrame();
    Browse(browser, from);
    ASSERT_EQ(ListedNames(browser).size(), 3u);
    browser.GetFileList()->SelectAll();
    Focus(browser, browser.GetFileList());
    tools_->transferFolder = to;
    browser.RouteCommand(ID_EDIT_MOVE_TO_FOLDER);
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        EXPECT_TRUE(std::filesystem::exists(to + "/" + name)) << name;
        EXPECT_FALSE(std::filesystem::exists(from + "/" + name)) << name;
    }
    EXPECT_TRUE(ListedNames(browser).empty()) << "nothing of the destination is inserted";
    EXPECT_TRUE(messages.empty());
}

// The chooser opens at the pictures' folder, then at the last destination: never in the
// process's current folder (the program's, since start-up made it so).
TEST_F(FileCommands, TheFolderChooserStartsAtThePicturesThenAtTheLastDestination)
{
    const std::string from = MakeFolder("from"), to = MakeFolder("to");
    WriteFile("from/a.jpg");
    CBrowser& browser = OpenFrame();
    Browse(browser, from);
    browser.GetFileList()->SelectAll();
    Focus(browser, browser.GetFileList());
    tools_->transferFolder = to;
    browser.RouteCommand(ID_EDIT_COPY_TO_FOLDER);
    EXPECT_TRUE(std::filesystem::exists(to + "/a.jpg"));
    tools_->transferResult = kToolCancel;
    browser.RouteCommand(ID_EDIT_MOVE_TO_FOLDER);
    EXPECT_EQ(tools_->transferStarts, (std::vector<std::string>{from, to}));
    EXPECT_TRUE(std::filesystem::exists(from + "/a.jpg")) << "cancelled";
}

// The stand-in answers retry to every error: a skip must not come back as a question.
TEST_F(FileCommands, CopyingOverExistingFilesReadsThemAgainAndASkipLeavesThem)
{
    const std::string from = MakeFolder("from"), to = MakeFolder("to");
    WriteFile("from/a.jpg", 30);
    WriteFile("to/a.jpg", 5);
    CBrowser& browser = OpenFrame();
    Browse(browser, from);
    browser.GetFileList()->SelectAll();
    Focus(browser, browser.GetFileList());
    tools_->transferFolder = to;
    std::vector<std::string> conflicts;
    int answer = kAnswerSkip;
    context_->transferAnswers = [&](TransferProgress& progress) {
        if (progress.state == kTransferConflict)
            conflicts.push_back(*progress.name);
        return progress.state == kTransferConflict ? answer : int(kAnswerRetry);
    };
    const int before = recorder.Count(kNotifyEntriesModified);
    browser.RouteCommand(ID_EDIT_COPY_TO_FOLDER);
    EXPECT_EQ(conflicts, std::vector<std::string>{"a.jpg"});
    EXPECT_EQ(std::filesystem::file_size(to + "/a.jpg"), 5u) << "skipped";
    EXPECT_EQ(recorder.Count(kNotifyEntriesModified), before);
    EXPECT_TRUE(messages.empty()) << "a declined overwrite is no failure to report";

    answer = kAnswerUseName; // the same name: replace
    browser.RouteCommand(ID_EDIT_COPY_TO_FOLDER);
    EXPECT_EQ(std::filesystem::file_size(to + "/a.jpg"), 30u);
    EXPECT_GT(recorder.Count(kNotifyEntriesModified), before) << "the replaced file is read again";
    EXPECT_TRUE(messages.empty());
    context_->transferAnswers = nullptr;
}

// New shortcut from the list: the dialog opens over the frame, the link is made in the browsed
// folder, which is then read again; from the Folders pane the pane's tree runs the command.
TEST_F(FileCommands, ANewShortcutIsMadeInTheBrowsedFolderOrByTheFoldersPane)
{
    const std::string from = MakeFolder("from");
    const std::string picture = WriteFile("from/a.jpg");
    CBrowser& browser = OpenFrame();
    Browse(browser, from);
    Focus(browser, browser.GetFileList());
    QWidget* parent = nullptr;
    QTimer::singleShot(0, [&] {
        auto* dialog = static_cast<DialogBase*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        parent = dialog->parentWidget();
        SetDlgItemText(dialog, IDC_SHORTCUT_TARGET, picture.c_str());
        SetDlgItemText(dialog, IDC_SHORTCUT_NAME, "link to a");
        dialog->EndDialog(IDOK);
    });
    browser.RouteCommand(ID_FILE_NEW_SHORTCUT);
    EXPECT_EQ(parent, &browser);
    std::error_code error;
    EXPECT_EQ(std::filesystem::read_symlink(from + "/link to a", error).string(), picture);
    EXPECT_EQ(browser.GetRefreshedFolders(), std::vector<std::string>{from});

    FocusPane(browser, browser.GetFolderPane());
    browser.RouteCommand(ID_FILE_NEW_SHORTCUT);
    EXPECT_EQ(browser.GetFolderPane()->CountOperations("CreateShortcut"), 1);
    EXPECT_TRUE(messages.empty());
}

TEST_F(FileCommands, ACopyIntoAFolderThatCannotBeWrittenSaysSo)
{
    const std::string a = WriteFile("a.jpg");
    CBrowser& browser = OpenFrame();
    List(browser, Entries({a}), {0});
    Focus(browser, browser.GetFileList());
    tools_->transferFolder = dir_.file("missing/deeper");
    browser.RouteCommand(ID_EDIT_COPY_TO_FOLDER);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(tools_->transferFolder), std::string::npos) << messages[0];

    tools_->transferResult = kToolCancel;
    browser.RouteCommand(ID_EDIT_COPY_TO_FOLDER);
    EXPECT_EQ(messages.size(), 1u) << "a cancelled dialog does nothing";
}

TEST_F(FileCommands, RenameEditsOneLabelAndGivesSeveralToTheBatchRenameTool)
{
    const std::string a = WriteFile("a.jpg"), b = WriteFile("b.jpg");
    CBrowser& browser = OpenFrame();
    List(browser, Entries({a, b}), {0});
    Focus(browser, browser.GetFileList());
    browser.RouteCommand(ID_EDIT_RENAME);
    EXPECT_EQ(browser.GetFileList()->GetLabelEdits(), 1);
    EXPECT_TRUE(tools_->batchRuns.empty());

    // The tool renames b.jpg; the list follows the paths it reports.
    tools_->batchChange = [&](const CDirRefTable&, std::vector<std::string>&, std::vector<std::string>& created,
                              std::vector<std::string>& deleted) {
        std::filesystem::rename(b, dir_.file("renamed.jpg"));
        deleted.push_back(b);
        created.push_back(dir_.file("renamed.jpg"));
    };
    List(browser, Entries({a, b}), {0, 1});
    browser.RouteCommand(ID_EDIT_RENAME);
    ASSERT_EQ(tools_->batchRuns.size(), 1u);
    EXPECT_EQ(tools_->batchRuns[0].command, UINT{ID_BATCH_RENAME});
    EXPECT_EQ(tools_->batchRuns[0].paths, (std::vector<std::string>{a, b}));
    EXPECT_EQ(browser.GetFileList()->GetLabelEdits(), 1);
    EXPECT_EQ(browser.GetPreviewPane()->CountOperations("ReleasePicture"), 2);
}

TEST_F(FileCommands, APropertyAlreadyInTheSortMenuIsRefused)
{
    CBrowser& browser = OpenFrame();
    {
        LockHolder<CFileListOptions> o(browser.GetOptions()->GetFileListOptions());
        ColumnInfoTable columns;
        columns.Add(new ColumnInfo{4, 1, -1});
        columns.Add(new ColumnInfo{7, 1, -1});
        o->SetDetailsColumns(columns);
        o->SetSortColumn(1, 4);
    }
    tools_->pickConfirmed = true;
    tools_->pickTag = 7;
    tools_->pickGroup = 1;
    browser.RouteCommand(ID_SORT_PICK_EXTRA);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], BrowserString(IDS_SORT_FIELD_LISTED));
    EXPECT_FALSE(Enabled(browser, ID_SORT_EXTRA)) << "no extra column was defined";
    int group = 0, tag = 0;
    {
        LockHolder<CFileListOptions> o(browser.GetOptions()->GetFileListOptions());
        o->GetSortColumn(&group, &tag);
    }
    EXPECT_EQ(tag, 4) << "the sort order does not change";

    tools_->pickTag = 9;
    browser.RouteCommand(ID_SORT_PICK_EXTRA);
    {
        LockHolder<CFileListOptions> o(browser.GetOptions()->GetFileListOptions());
        o->GetSortColumn(&group, &tag);
    }
    EXPECT_EQ(tag, 9);
    EXPECT_TRUE(Enabled(browser, ID_SORT_EXTRA));
    EXPECT_EQ(Checked(browser, ID_SORT_EXTRA), 1);
}

TEST_F(FileCommands, ShareIsForOneFolderOrACategory)
{
    const std::string a = MakeFolder("a"), b = MakeFolder("b");
    const std::int64_t people = context_->Categories().AddRoot("People", 343);
    CBrowser& browser = OpenFrame();
    List(browser, Entries({a, b}), {0, 1});
    Focus(browser, browser.GetFileList());
    EXPECT_FALSE(Enabled(browser, ID_SHARE)) << "two folders";
    List(browser, Entries({a, b}), {0});
    EXPECT_TRUE(Enabled(browser, ID_SHARE));

    CCategoryTreeBar* categories = browser.GetCategoryPane();
    CCategoryTreeCtrl* tree = categories->GetTree();
    ASSERT_NE(tree, nullptr);
    FocusPane(browser, categories);
    tree->SetCaretItem(tree->GetRatingItem(3));
    EXPECT_FALSE(Enabled(browser, ID_SHARE)) << "a rating item";
    tree->SetCaretItem(tree->FindNodeItem(tree->GetTree()->FindNodeByID(tree->GetTree()->GetRoot(), people, true)));
    EXPECT_TRUE(Enabled(browser, ID_SHARE));
    // Photo sharing is not available: no category counts as shared.
    categories->SetAnswer("Shared", true);
    CmdUI ui(ID_SHARE);
    browser.RouteUpdate(ui);
    EXPECT_NE(ui.Text().value_or(""), BrowserString(IDS_STOP_SHARING));
}

TEST_F(FileCommands, ExcludeFolderIsOfferedForCataloguedFoldersOnly)
{
    const std::string folder = MakeFolder("album"), file = WriteFile("a.jpg");
    CBrowser& browser = OpenFrame();
    List(browser, Entries({folder, file}), {0});
    Focus(browser, browser.GetFileList());
    EXPECT_TRUE(Enabled(browser, ID_DATABASE_EXCLUDE_FOLDER));
    List(browser, Entries({folder, file}), {1});
    EXPECT_FALSE(Enabled(browser, ID_DATABASE_EXCLUDE_FOLDER)) << "a file";
}

} // namespace
} // namespace browsertest
