// The Folders pane's tree as a drop target, and its delete, Favorites and context menu.

#include "browser/trees/FolderTreeCtrl.h"
#include "browser/trees/TreeResources.h"
#include "browser/trees/tests/FolderTreeFixture.h"

#include "core/OptionsPanes.h"
#include "model/FileOperation.h"
#include "model/ItemIDListHolder.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/KeyState.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QTimer>
#include <QUrl>

#include <unistd.h>

#include <algorithm>
#include <fstream>

namespace treetest {
namespace {

class CommandTree : public CFolderTreeCtrl {
public:
    using CFolderTreeCtrl::CFolderTreeCtrl;
    using CFolderTreeCtrl::SetDraggingFromHere;
    DWORD keys = 0;
    std::string favoriteName;
    int moveQuestions = 0;

protected:
    DWORD ReadModifierKeys() const override { return keys; }
    bool AskFavoriteName(const DirEntryRefCountPtr&, std::string* name) override
    {
        *name = favoriteName;
        return true;
    }
    bool ConfirmMove() override { return ++moveQuestions, moveAnswer; }
    bool ShowShellMenu(const std::string& path, const QPoint&) override
    {
        shellMenus.push_back(path);
        return true;
    }
    UINT TrackContextMenu(QMenu&, const QPoint&) override
    {
        ++ownMenus;
        return 0;
    }

public:
    bool moveAnswer = false;
    std::vector<std::string> shellMenus;
    int ownMenus = 0;
};

class FolderTreeCommandsTest : public FolderTreeFixture {
protected:
    CommandTree& Pane()
    {
        CommandTree& tree = Tree<CommandTree>(nullptr);
        EXPECT_TRUE(WaitForTop());
        return tree;
    }
    CBaseTreeCtrl::Item WaitForItem(const std::string& name)
    {
        EXPECT_TRUE(uitest::RunUntil([&] { return Top(name) != nullptr; }));
        return Top(name);
    }
    POINT At(CBaseTreeCtrl::Item item)
    {
        const QPoint centre = tree_->visualRect(item->index()).center();
        return POINT{centre.x(), centre.y()};
    }
    static std::unique_ptr<QMimeData> Files(const std::string& path)
    {
        auto data = std::make_unique<QMimeData>();
        data->setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
        return data;
    }
    // What the desktop's trash tool lists.
    static std::string TrashList()
    {
        QProcess list;
        list.start(QStringLiteral("trash-list"), {});
        list.waitForFinished(20000);
        return list.readAllStandardOutput().toStdString();
    }
};

TEST_F(FolderTreeCommandsTest, DropsLinkInFavoritesAndOfflineMediaRefuses)
{
    std::filesystem::create_directories(dir_.file("root/我的最愛"));
    std::filesystem::create_directories(dir_.file("root/離線媒體"));
    std::ofstream(dir_.file("photo.jpg")) << "jpeg";
    std::ofstream(dir_.file("root/notes.txt")) << "text";
    CommandTree& tree = Pane();
    CBaseTreeCtrl::Item favorites = WaitForItem("我的最愛");
    CBaseTreeCtrl::Item offline = WaitForItem("離線媒體");
    ASSERT_TRUE(favorites && offline);
    EXPECT_EQ(tree.FindOfflineMediaItem(), offline);
    EXPECT_TRUE(tree.IsInFavorites(favorites));
    EXPECT_FALSE(tree.IsInFavorites(Top("Alpha")));

    auto data = Files(dir_.file("photo.jpg"));
    EXPECT_EQ(tree.OnDragEnter(nullptr, data.get(), MK_LBUTTON, At(favorites)), DWORD(DROPEFFECT_LINK));
    EXPECT_NE(tree.OnDragOver(nullptr, data.get(), MK_LBUTTON | MK_SHIFT, At(favorites)), DWORD(DROPEFFECT_LINK))
        << "Shift lets the base decide";
    EXPECT_NE(tree.OnDragOver(nullptr, data.get(), MK_LBUTTON, At(Top("Alpha"))), DWORD(DROPEFFECT_NONE));
    EXPECT_EQ(tree.OnDragOver(nullptr, data.get(), MK_LBUTTON, At(offline)), DWORD(DROPEFFECT_NONE));

    EXPECT_EQ(tree.OnDragOver(nullptr, data.get(), MK_LBUTTON, At(favorites)), DWORD(DROPEFFECT_LINK));
    ASSERT_TRUE(tree.OnDrop(nullptr, data.get(), DROPEFFECT_LINK, At(favorites)));
    EXPECT_TRUE(std::filesystem::is_symlink(dir_.file("root/我的最愛/photo.lnk")));
    EXPECT_TRUE(std::filesystem::exists(dir_.file("photo.jpg")));
    EXPECT_EQ(tree.CreatedEntries().GetCount(), 0) << "the handler's tables are emptied";

    tree.SetCaretItem(favorites);
    EXPECT_FALSE(tree.CanDeleteCurrent()) << "Favorites' items are not deleted from the tree";
    tree.SetCaretItem(Top("Alpha"));
    EXPECT_TRUE(tree.CanDeleteCurrent());
    EXPECT_TRUE(tree.CanRenameCurrent());
    tree.SetCaretItem(tree.Model().item(0));
    EXPECT_FALSE(tree.CanDeleteCurrent()) << "nor the top folder";
}

TEST_F(FolderTreeCommandsTest, FilesAreDroppedOnProgramsOnly)
{
    std::ofstream(dir_.file("photo.jpg")) << "jpeg";
    std::ofstream(dir_.file("root/run.sh")) << "#!/bin/sh\n";
    std::filesystem::permissions(dir_.file("root/run.sh"), std::filesystem::perms::owner_all);
    std::ofstream(dir_.file("root/notes.txt")) << "text";
    std::filesystem::create_symlink(dir_.file("root/run.sh"), dir_.file("root/to-run"));
    skipContainerTest_ = 1; // files are listed, as in Favorites
    CommandTree& tree = Pane();
    auto data = Files(dir_.file("photo.jpg"));
    tree.OnDragEnter(nullptr, data.get(), MK_LBUTTON, At(Top("Alpha")));
    const std::pair<const char*, bool> cases[] = {{"run.sh", true}, {"to-run", true}, {"notes.txt", false}};
    for (const auto& [name, taken] : cases) {
        SCOPED_TRACE(name);
        CBaseTreeCtrl::Item item = WaitForItem(name);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(tree.OnDragOver(nullptr, data.get(), MK_LBUTTON, At(item)) != DROPEFFECT_NONE, taken);
    }
}

TEST_F(FolderTreeCommandsTest, TheSecondButtonOpensAndClosesAFolderWhileDragging)
{
    std::ofstream(dir_.file("photo.jpg")) << "jpeg";
    CommandTree& tree = Pane();
    CBaseTreeCtrl::Item gamma = Top("Gamma");
    ASSERT_TRUE(uitest::RunUntil([&] { return tree.Model().hasChildren(gamma->index()); }));
    auto data = Files(dir_.file("photo.jpg"));
    tree.OnDragEnter(nullptr, data.get(), MK_LBUTTON, At(gamma));
    tree.OnDragOver(nullptr, data.get(), MK_LBUTTON | MK_RBUTTON, At(gamma));
    ASSERT_TRUE(uitest::RunUntil([&] { return tree.isExpanded(gamma->index()); }));
    tree.OnDragOver(nullptr, data.get(), MK_LBUTTON | MK_RBUTTON, At(gamma));
    EXPECT_TRUE(tree.isExpanded(gamma->index())) << "only a new press counts";
    tree.OnDragOver(nullptr, data.get(), MK_LBUTTON, At(gamma));
    tree.OnDragOver(nullptr, data.get(), MK_LBUTTON | MK_RBUTTON, At(gamma));
    EXPECT_FALSE(tree.isExpanded(gamma->index()));
}

TEST_F(FolderTreeCommandsTest, ADoubleClickOpensAFileInItsApplication)
{
    std::ofstream(dir_.file("root/notes.txt")) << "text";
    // The desktop's opener is the test's: it writes down what it was given.
    const std::string opener = dir_.file("opener.sh");
    std::ofstream(opener) << "#!/bin/sh\necho \"$1\" > " << dir_.file("opened") << "\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    setenv("LUMVEX_OPEN_PROGRAM", opener.c_str(), 1);
    skipContainerTest_ = 1;
    CommandTree& tree = Pane();
    CBaseTreeCtrl::Item notes = WaitForItem("notes.txt");
    ASSERT_NE(notes, nullptr);
    const QPoint at = tree.visualRect(notes->index()).center();
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, tree.viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree.viewport(), &twice);
    EXPECT_TRUE(uitest::RunUntil([&] {
        std::error_code error;
        return std::filesystem::file_size(dir_.file("opened"), error) > 0 && !error;
    }));
    unsetenv("LUMVEX_OPEN_PROGRAM");
    std::ifstream opened(dir_.file("opened"));
    std::string line;
    std::getline(opened, line);
    EXPECT_EQ(line, dir_.file("root/notes.txt"));
}

TEST_F(FolderTreeCommandsTest, AReadOnlyFolderOnAFixedDriveRefusesDrops)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into read-only folders";
    std::ofstream(dir_.file("photo.jpg")) << "jpeg";
    std::filesystem::permissions(dir_.file("root/beta"), std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::owner_exec);
    CommandTree& tree = Pane();
    auto data = Files(dir_.file("photo.jpg"));
    tree.OnDragEnter(nullptr, data.get(), MK_LBUTTON, At(Top("Alpha")));
    EXPECT_EQ(tree.OnDragOver(nullptr, data.get(), MK_LBUTTON, At(Top("beta"))), DWORD(DROPEFFECT_NONE));
    std::filesystem::permissions(dir_.file("root/beta"), std::filesystem::perms::owner_all);
}

TEST_F(FolderTreeCommandsTest, DeleteGoesToTheTrashAndShiftDeletesForGood)
{
    CommandTree& tree = Pane();
    tree.SetCaretItem(Top("Alpha"));
    tree.AddItemToSelection(Top("Alpha"));
    tree.AddItemToSelection(Top("beta"));
    tree.keys = MK_CONTROL; // no question
    ASSERT_TRUE(tree.DeleteCurrentFolder());
    EXPECT_FALSE(std::filesystem::exists(dir_.file("root/Alpha")));
    EXPECT_NE(TrashList().find(dir_.file("root/Alpha")), std::string::npos);
    ASSERT_TRUE(uitest::RunUntil([&] { return Top("Alpha") == nullptr && browser_.browses > 0; }));
    EXPECT_EQ(browser_.browsed, (std::vector<std::string>{dir_.file("root/beta")})) << "the rest is browsed";

    tree.SetCaretItem(Top("gamma"));
    tree.keys = MK_CONTROL | MK_SHIFT;
    ASSERT_TRUE(tree.DeleteCurrentFolder());
    EXPECT_FALSE(std::filesystem::exists(dir_.file("root/gamma")));
    EXPECT_EQ(TrashList().find(dir_.file("root/gamma")), std::string::npos) << "no trace";
    EXPECT_TRUE(uitest::RunUntil([&] { return Top("gamma") == nullptr; }));
}

TEST_F(FolderTreeCommandsTest, AddToFavoritesMakesASymbolicLinkUnderTheChosenName)
{
    CommandTree& tree = Pane();
    std::string favorites;
    ASSERT_TRUE(EnsureFavoritesFolder(&favorites));
    CDirRefTable entries;
    entries.Add(tree.GetItemEntry(Top("Alpha")));
    tree.favoriteName = "Holiday";
    ASSERT_TRUE(tree.AddToFavorites(entries));
    const std::string link = favorites + "/Holiday.lnk"; // the shortcut transfer names links as shortcuts
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), dir_.file("root/Alpha"));
    EXPECT_FALSE(tree.AddToFavorites(CDirRefTable()));
}

TEST_F(FolderTreeCommandsTest, TheContextMenuOffersWhatTheItemAllows)
{
    std::filesystem::create_directories(dir_.file("root/離線媒體/disc"));
    CommandTree& tree = Pane();
    auto commands = [&](CBaseTreeCtrl::Item item) {
        QMenu menu;
        tree.FillContextMenu(item, menu);
        std::set<UINT> ids;
        for (QAction* action : menu.actions())
            if (action->data().isValid())
                ids.insert(action->data().toUInt());
        return ids;
    };
    const std::set<UINT> plain = commands(Top("Alpha"));
    EXPECT_TRUE(plain.count(ID_EXCLUDE_FOLDER));
    EXPECT_FALSE(plain.count(ID_UPDATE_AMBRYX));
    EXPECT_TRUE(plain.count(ID_DELETE_FOLDER) && plain.count(ID_RENAME_FOLDER) && plain.count(ID_PASTE_FOLDER));
    CBaseTreeCtrl::Item offline = WaitForItem("離線媒體");
    EXPECT_FALSE(commands(offline).count(ID_EXCLUDE_FOLDER));
    EXPECT_FALSE(commands(offline).count(ID_UPDATE_AMBRYX));
    tree.expand(offline->index());
    ASSERT_TRUE(uitest::RunUntil([&] { return offline->rowCount() == 1; }));
    const std::set<UINT> disc = commands(offline->child(0));
    EXPECT_FALSE(disc.count(ID_EXCLUDE_FOLDER));
    EXPECT_TRUE(disc.count(ID_UPDATE_AMBRYX));
}

// A right click shows the file manager's menu of the folder, as the file list does, with Shift
// or Ctrl held, or without them when "ShowShellContextAsDefault" makes it the default; else the
// program's own menu.
TEST_F(FolderTreeCommandsTest, ARightClickShowsTheFileManagersMenuWhereTheUserAsks)
{
    CommandTree& tree = Pane();
    const struct {
        DWORD keys;
        int shellDefault;
        bool shell;
    } cases[] = {
        {0, 0, false}, {MK_SHIFT, 0, true}, {MK_CONTROL, 0, true}, {0, 1, true}, {MK_SHIFT, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.keys) + " " + std::to_string(c.shellDefault));
        {
            LockHolder<CGenericOptions> generic(browser_.options.GetGenericOptions());
            generic->showShellContextAsDefault = c.shellDefault;
        }
        tree.keys = c.keys;
        tree.shellMenus.clear();
        tree.ownMenus = 0;
        const QPoint at = tree.visualRect(Top("Alpha")->index()).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree.viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(tree.viewport(), &event);
        EXPECT_EQ(tree.shellMenus, c.shell ? std::vector<std::string>{dir_.file("root/Alpha")}
                                           : std::vector<std::string>{});
        EXPECT_EQ(tree.ownMenus, c.shell ? 0 : 1);
    }
}

TEST_F(FolderTreeCommandsTest, AMoveWithinTheTreeAsksFirstWhenTheOptionSaysSo)
{
    CommandTree& tree = Pane();
    auto confirm = [&](int on) {
        LockHolder<CFolderTreeOptions> options(browser_.options.GetFolderTreeOptions());
        options->confirmMove = on;
    };
    auto data = Files(dir_.file("root/beta"));
    tree.SetDraggingFromHere(true);
    confirm(1);
    tree.OnDragEnter(nullptr, data.get(), MK_LBUTTON, At(Top("Alpha")));
    EXPECT_FALSE(tree.OnDrop(nullptr, data.get(), DROPEFFECT_MOVE, At(Top("Alpha"))));
    EXPECT_EQ(tree.moveQuestions, 1);
    EXPECT_TRUE(std::filesystem::exists(dir_.file("root/beta"))) << "Cancel leaves the folder";

    tree.moveAnswer = true;
    tree.OnDragEnter(nullptr, data.get(), MK_LBUTTON, At(Top("Alpha")));
    EXPECT_TRUE(tree.OnDrop(nullptr, data.get(), DROPEFFECT_MOVE, At(Top("Alpha"))));
    EXPECT_EQ(tree.moveQuestions, 2);
    EXPECT_TRUE(std::filesystem::exists(dir_.file("root/Alpha/beta")));

    // Without the option, and for a drag that came from elsewhere, nothing is asked.
    confirm(0);
    auto gamma = Files(dir_.file("root/gamma"));
    tree.OnDragEnter(nullptr, gamma.get(), MK_LBUTTON, At(Top("Alpha")));
    EXPECT_TRUE(tree.OnDrop(nullptr, gamma.get(), DROPEFFECT_MOVE, At(Top("Alpha"))));
    confirm(1);
    tree.SetDraggingFromHere(false);
    auto deep = Files(dir_.file("root/Gamma/deep"));
    tree.OnDragEnter(nullptr, deep.get(), MK_LBUTTON, At(Top("Alpha")));
    EXPECT_TRUE(tree.OnDrop(nullptr, deep.get(), DROPEFFECT_MOVE, At(Top("Alpha"))));
    EXPECT_EQ(tree.moveQuestions, 2);
    EXPECT_TRUE(std::filesystem::exists(dir_.file("root/Alpha/deep")));
}

TEST_F(FolderTreeCommandsTest, TheBarCommandsRunOnTheCurrentItem)
{
    CommandTree& tree = Pane();
    tree.SetCaretItem(Top("beta"));
    EXPECT_TRUE(tree.IsTreeCommandEnabled(ID_NEW_FOLDER));
    EXPECT_TRUE(tree.IsTreeCommandEnabled(ID_PASTE_FOLDER));
    EXPECT_TRUE(tree.IsTreeCommandEnabled(ID_EXCLUDE_FOLDER));
    EXPECT_FALSE(tree.IsTreeCommandEnabled(ID_SEARCH)) << "not a command the tree runs";
    EXPECT_TRUE(tree.RunTreeCommand(ID_EXCLUDE_FOLDER));
    EXPECT_EQ(browser_.excluded, (std::vector<std::string>{dir_.file("root/beta") + " 1 1"}));

    tree.SetCaretItem(Top("gamma"));
    ASSERT_TRUE(tree.RunTreeCommand(ID_RENAME_FOLDER));
    EXPECT_TRUE(tree.IsEditingLabel());
}

TEST_F(FolderTreeCommandsTest, TheNewFolderCommandOpensTheNewFoldersName)
{
    CommandTree& tree = Pane();
    tree.SetCaretItem(Top("beta"));
    ASSERT_TRUE(tree.RunTreeCommand(ID_NEW_FOLDER));
    EXPECT_TRUE(uitest::RunUntil([&] { return Top("beta")->rowCount() == 1 && tree.IsEditingLabel(); }))
        << "the new folder's item opens for its name";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.file("root/beta")),
                            std::filesystem::directory_iterator()),
              1);
}

// The new-shortcut dialog is answered from a timer once it runs: OK makes the link in the
// current folder under the typed name, Cancel makes nothing.
TEST_F(FolderTreeCommandsTest, TheNewShortcutCommandMakesTheTypedLinkInTheCurrentFolder)
{
    CommandTree& tree = Pane();
    const std::string target = dir_.file("root/Alpha");
    struct Case {
        const char* name;
        int answer;
    } cases[] = {{"to alpha", IDOK}, {"never made", IDCANCEL}};
    for (const Case& c : cases) {
        tree.SetCaretItem(Top("beta"));
        QWidget* parent = nullptr;
        QTimer::singleShot(0, [&] {
            auto* dialog = static_cast<DialogBase*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            parent = dialog->parentWidget();
            SetDlgItemText(dialog, IDC_SHORTCUT_TARGET, target.c_str());
            SetDlgItemText(dialog, IDC_SHORTCUT_NAME, c.name);
            dialog->EndDialog(c.answer);
        });
        EXPECT_TRUE(tree.RunTreeCommand(ID_NEW_SHORTCUT)) << c.name;
        EXPECT_EQ(parent, &tree) << "without an owner the dialog opens over the tree";
        const std::string link = dir_.file(std::string("root/beta/") + c.name);
        std::error_code error;
        EXPECT_EQ(std::filesystem::read_symlink(link, error).string(), c.answer == IDOK ? target : "") << c.name;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.file("root/beta")),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(FolderTreeCommandsTest, ADoubleClickOpensAPictureInTheViewerAmongItsFolder)
{
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        std::ofstream(dir_.file(std::string("root/") + name)) << "jpeg";
    plugIns_.AddDecoderFormat("jpg", 4); // pictures are what a decoder lists
    skipContainerTest_ = 1;
    CommandTree& tree = Pane();
    CBaseTreeCtrl::Item picture = WaitForItem("b.jpg");
    ASSERT_NE(picture, nullptr);
    const QPoint at = tree.visualRect(picture->index()).center();
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, tree.viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree.viewport(), &twice);
    ASSERT_GE(browser_.openedAt, 0);
    ASSERT_LT(browser_.openedAt, static_cast<int>(browser_.opened.size()));
    EXPECT_EQ(browser_.opened[browser_.openedAt], dir_.file("root/b.jpg"));
    EXPECT_NE(std::find(browser_.opened.begin(), browser_.opened.end(), dir_.file("root/c.jpg")),
              browser_.opened.end());
}

} // namespace
} // namespace treetest
