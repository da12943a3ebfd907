// The Folders pane's tree: what its clicks, keys and clipboard commands send to the browser.

#include "browser/trees/FolderTreeCtrl.h"
#include "browser/trees/tests/FolderTreeFixture.h"

#include "model/EntryClipboard.h"
#include "platform/ui/KeyState.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>

#include <fstream>
#include <set>

namespace treetest {
namespace {

// Holds the modifier keys the test gives.
class KeyedFolderTree : public CFolderTreeCtrl {
public:
    using CFolderTreeCtrl::CFolderTreeCtrl;
    DWORD keys = 0;

protected:
    DWORD ReadModifierKeys() const override { return keys; }
};

class FolderTreeCtrlTest : public FolderTreeFixture {
protected:
    KeyedFolderTree& Pane()
    {
        strip_ = std::make_unique<CTreeCtrlSelector>();
        KeyedFolderTree& tree = Tree<KeyedFolderTree>(strip_.get());
        strip_->AttachTree(&tree);
        EXPECT_TRUE(WaitForTop());
        return tree;
    }
    // The item of a file or folder of the root, once the listing has brought it.
    CBaseTreeCtrl::Item WaitForItem(const std::string& name)
    {
        EXPECT_TRUE(uitest::RunUntil([&] { return Top(name) != nullptr; }));
        return Top(name);
    }

    std::unique_ptr<CTreeCtrlSelector> strip_;
};

TEST_F(FolderTreeCtrlTest, ClicksBrowseTheSelectedFolders)
{
    KeyedFolderTree& tree = Pane();
    tree.SelectItemByClick(Top("Alpha"), false);
    EXPECT_EQ(browser_.browsed, (std::vector<std::string>{dir_.file("root/Alpha")}));
    EXPECT_EQ(browser_.addFlags.back(), 0);

    tree.keys = MK_CONTROL;
    tree.SelectItemByClick(Top("beta"), false);
    EXPECT_EQ(browser_.browsed.size(), 2u) << "Ctrl-click browses both";
    EXPECT_EQ(browser_.addFlags.back(), 1);

    tree.keys = 0;
    tree.SelectItemByClick(Top("beta"), false);
    EXPECT_EQ(browser_.browsed, (std::vector<std::string>{dir_.file("root/beta")}));
    EXPECT_EQ(browser_.addFlags.back(), 0);

    tree.ClickRow(RowOf(Top("gamma")), true);
    EXPECT_EQ(browser_.browsed.size(), 2u) << "a strip click adds";
    EXPECT_EQ(browser_.addFlags.back(), 1);
    EXPECT_EQ(tree.LastSelectedItem(), Top("gamma"));

    EXPECT_EQ(browser_.selectionCounts.back(), 2) << "the command states follow the selection";

    tree.ClearAllFolders();
    EXPECT_TRUE(browser_.browsed.empty());
    EXPECT_EQ(browser_.selectionCounts.back(), 0);
    EXPECT_EQ(browser_.addFlags.back(), 1);
}

TEST_F(FolderTreeCtrlTest, FilesAndShortcutsToFilesAreNotBrowsedButArchivesAre)
{
    std::ofstream(dir_.file("root/notes.txt")) << "text";
    std::ofstream(dir_.file("root/photos.zip")) << "PK";
    std::filesystem::create_symlink(dir_.file("root/notes.txt"), dir_.file("root/to-notes"));
    std::filesystem::create_directory_symlink(dir_.file("root/beta"), dir_.file("root/to-beta"));
    plugIns_.ClaimArchive("zip");
    showArchives_ = 1;
    skipContainerTest_ = 1; // files are listed, as in Favorites
    KeyedFolderTree& tree = Pane();
    const std::pair<const char*, bool> cases[] = {
        {"notes.txt", false}, {"to-notes", false}, {"photos.zip", true}, {"to-beta", true}};
    for (const auto& [name, browsed] : cases) {
        SCOPED_TRACE(name);
        CBaseTreeCtrl::Item item = WaitForItem(name);
        ASSERT_NE(item, nullptr);
        const int before = browser_.browses;
        tree.SelectItemByClick(item, false);
        EXPECT_EQ(browser_.browses, before + 1);
        EXPECT_EQ(browser_.browsed.size(), browsed ? 1u : 0u);
    }
}

TEST_F(FolderTreeCtrlTest, TheKeyboardBrowsesOnlyWhereTheCaretRests)
{
    KeyedFolderTree& tree = Pane();
    tree.setFocus();
    tree.SetCaretItem(Top("Alpha"));
    EXPECT_EQ(browser_.browses, 0) << "a caret set by the program browses nothing";
    for (int i = 0; i < 3; ++i) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(&tree, &down);
    }
    EXPECT_EQ(tree.GetCaretItem(), Top("gamma"));
    EXPECT_TRUE(tree.IsKeyboardTimerActive());
    EXPECT_EQ(browser_.browses, 0) << "nothing before the caret has rested";
    // The clock is the test's: the timer's time is up.
    tree.OnTreeTimer(CFolderTreeCtrl::kKeyboardTimer);
    EXPECT_EQ(browser_.browses, 1);
    EXPECT_EQ(browser_.browsed, (std::vector<std::string>{dir_.file("root/gamma")}));
    EXPECT_EQ(tree.Anchor(), Top("gamma"));
    EXPECT_FALSE(tree.IsKeyboardTimerActive());
}

TEST_F(FolderTreeCtrlTest, CopyOffersTheFolderAndCutMovesItAtThePaste)
{
    std::ofstream(dir_.file("root/Alpha/inner/picture.jpg")) << "jpeg";
    KeyedFolderTree& tree = Pane();
    tree.SetCaretItem(Top("Alpha"));
    ASSERT_TRUE(tree.CopyCurrentFolder());
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat(kUriListMime));
    EXPECT_TRUE(data->hasFormat(kGnomeCopiedFilesMime));
    EXPECT_EQ(data->urls().value(0).toLocalFile().toStdString(), dir_.file("root/Alpha"));
    EXPECT_FALSE(tree.IsCut(Top("Alpha")));

    tree.SetCaretItem(Top("Gamma"));
    ASSERT_TRUE(tree.CutCurrentFolder());
    EXPECT_TRUE(tree.IsCut(Top("Gamma"))) << "greyed until the paste";
    tree.SetCaretItem(Top("beta"));
    EXPECT_TRUE(tree.PasteIntoCurrentFolder());
    EXPECT_FALSE(tree.IsCut(Top("Gamma")));
    EXPECT_TRUE(std::filesystem::is_directory(dir_.file("root/beta/Gamma/deep")));
    EXPECT_FALSE(std::filesystem::exists(dir_.file("root/Gamma")));
}

TEST_F(FolderTreeCtrlTest, WithoutHiddenFilesChangedEntriesLeaveOrJoinTheTree)
{
    std::filesystem::create_directories(dir_.file("root/Alpha/.secret"));
    {
        LockHolder<CFileListOptions> list(browser_.options.GetFileListOptions());
        list->showHiddenFiles = 0;
    }
    // The model of this tree lists hidden folders; the tree's setting hides them as they change.
    KeyedFolderTree& tree = Pane();
    CBaseTreeCtrl::Item alpha = Top("Alpha");
    tree.expand(alpha->index());
    ASSERT_TRUE(uitest::RunUntil([&] { return alpha->rowCount() == 2 && tree.BusyCount() == 0; }));

    std::filesystem::create_directories(dir_.file("root/Alpha/later"));
    CDirRefTable changed;
    changed.Add(context_->GetEntry(dir_.file("root/Alpha/.secret")));
    changed.Add(context_->GetEntry(dir_.file("root/Alpha/later")));
    BrowserNotification notice;
    notice.code = 16;
    notice.entries = &changed;
    browser_.Notify(&notice);
    ASSERT_TRUE(uitest::RunUntil([&] {
        std::set<std::string> names;
        for (int row = 0; row < alpha->rowCount(); ++row)
            names.insert(alpha->child(row)->text().toStdString());
        return names == std::set<std::string>{"inner", "later"};
    }));
}

TEST_F(FolderTreeCtrlTest, RenameTakesExactNamesAndRootsRefuse)
{
    KeyedFolderTree& tree = Pane();
    using Result = CBaseFolderTreeCtrl::RenameResult;
    EXPECT_EQ(tree.RenameItem(Top("Alpha"), "Alpha"), Result::kUnchanged);
    EXPECT_TRUE(std::filesystem::is_directory(dir_.file("root/Alpha/inner")));

    EXPECT_EQ(tree.RenameItem(Top("Alpha"), "ALPHA"), Result::kRenamed) << "a change of case alone renames";
    EXPECT_TRUE(std::filesystem::is_directory(dir_.file("root/ALPHA/inner")));
    EXPECT_FALSE(std::filesystem::exists(dir_.file("root/Alpha")));
    EXPECT_NE(Top("ALPHA"), nullptr);

    EXPECT_EQ(tree.RenameItem(Top("beta"), "delta"), Result::kRenamed);
    EXPECT_TRUE(std::filesystem::is_directory(dir_.file("root/delta")));
    ASSERT_TRUE(uitest::RunUntil([&] { return Top("delta") && tree.GetItemEntry(Top("delta")); }));
    EXPECT_EQ(tree.RenameItem(Top("delta"), "zed"), Result::kRenamed);
    CBaseTreeCtrl::Item top = tree.Model().item(0);
    std::vector<std::string> order;
    for (int row = 0; row < top->rowCount(); ++row)
        order.push_back(top->child(row)->text().toStdString());
    EXPECT_EQ(order, (std::vector<std::string>{"ALPHA", "Gamma", "gamma", "zed"})) << "a renamed folder takes its place";

    CBaseTreeCtrl::Item root = tree.Model().item(0);
    EXPECT_FALSE(tree.EditLabel(root)) << "the root cannot be renamed";
    EXPECT_TRUE(tree.EditLabel(Top("gamma")));
}

} // namespace
} // namespace treetest
