#include "printlayout/composer/selector/ItemSelectorDlg.h"
#include "printlayout/composer/selector/tests/SelectorFixture.h"

#include "platform/settings/Registry.h"
#include "platform/shell/Shell.h"

#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using selectortest::PlugIns;
using selectortest::PumpUntil;

std::vector<std::string> Names(CAddFileView* pane)
{
    std::vector<std::string> names;
    for (int row = 0; row < pane->Items()->rowCount(); ++row)
        names.push_back(pane->Items()->item(row)->text().toStdString());
    return names;
}

class Chooser : public ::testing::Test {
protected:
    static void SetUpTestSuite() { PlugIns(); }
    void SetUp() override
    {
        root_ = folder_.path() + "/pics";
        fs::create_directories(root_ + "/Holiday/Beach");
        fs::create_directories(root_ + "/Empty");
    }
    std::unique_ptr<CItemSelectorDlg> Open(const std::string& start)
    {
        auto dialog = std::make_unique<CItemSelectorDlg>(PlugIns(), nullptr);
        dialog->SetFolder(start);
        dialog->SetSinglePick(true);
        dialog->InitDialog();
        return dialog;
    }

    testsupport::TempDir folder_{"lumvex-chooser"};
    std::string root_;
};

TEST(ChooserFiles, FormatCodesOfFilesWithoutExtension)
{
    struct Case {
        DWORD code;
        bool listed;
    };
    const Case cases[] = {
        {0, false}, {1, false}, {'P' | ('L' << 8) | ('P' << 16), false}, {'J' | ('P' << 8) | ('G' << 16), true}};
    for (const Case& c : cases)
        EXPECT_EQ(IsListedFormatCode(c.code), c.listed) << c.code;
}

TEST_F(Chooser, ListsPicturesAndFoldersOnly)
{
    ASSERT_TRUE(selectortest::WritePicture(root_ + "/b.png", 40, 30));
    ASSERT_TRUE(selectortest::WritePicture(root_ + "/A.png", 40, 30));
    std::ofstream(root_ + "/page.plp") << "<QORTessalineDocument>";
    std::ofstream(root_ + "/PAGE2.PLP") << "x";
    std::ofstream(root_ + "/notes.xyzq") << "x";
    std::ofstream(root_ + "/README") << "plain text";
    std::ofstream(root_ + "/.hidden.png") << "x";
    fs::create_symlink(root_ + "/Holiday", root_ + "/ToHoliday");
    auto dialog = Open(root_);
    ASSERT_NE(dialog->FolderPane()->SelectedList(), nullptr);
    EXPECT_EQ(dialog->FilePane()->FolderPath(), root_);
    // Folders (and the shortcut to one) first, then the pictures by name in any case.
    const std::vector<std::string> expected = {"Empty", "Holiday", "ToHoliday", "A.png", "b.png"};
    EXPECT_EQ(Names(dialog->FilePane()), expected);
    dialog->reject();
}

TEST_F(Chooser, ShortcutToAFolderMovesTheTreeAndBackspaceGoesUp)
{
    fs::create_symlink(root_ + "/Holiday/Beach", root_ + "/ToBeach");
    ASSERT_TRUE(selectortest::WritePicture(root_ + "/Holiday/Beach/sea.png", 20, 20));
    auto dialog = Open(root_);
    CAddFileView* files = dialog->FilePane();
    const auto names = Names(files);
    const auto at = std::find(names.begin(), names.end(), "ToBeach") - names.begin();
    ASSERT_LT(at, static_cast<long>(names.size()));
    files->OpenItem(files->Items()->index(static_cast<int>(at), 0));
    EXPECT_EQ(shell::PathFromItemIdList(dialog->FolderPane()->SelectedList()), root_ + "/Holiday/Beach");
    EXPECT_EQ(files->FolderPath(), root_ + "/Holiday/Beach");
    EXPECT_EQ(Names(files), std::vector<std::string>{"sea.png"});
    QTest::keyClick(files, Qt::Key_Backspace);
    EXPECT_EQ(files->FolderPath(), root_ + "/Holiday");
    // A folder double-clicked opens in the tree too.
    files->OpenItem(files->Items()->index(0, 0));
    EXPECT_EQ(files->FolderPath(), root_ + "/Holiday/Beach");
    dialog->reject();
}

TEST_F(Chooser, BackspaceOnAVanishedParentKeepsTheSelection)
{
    auto dialog = Open(root_ + "/Holiday/Beach");
    CAddFolderView* folders = dialog->FolderPane();
    fs::remove_all(root_ + "/Holiday");
    folders->SelectParent();
    EXPECT_EQ(shell::PathFromItemIdList(folders->SelectedList()), root_ + "/Holiday/Beach");
    // Nor is a vanished folder found among the items still shown.
    EXPECT_FALSE(folders->SelectPath(root_ + "/Holiday"));
    dialog->reject();
}

TEST_F(Chooser, TreeFindsTheStartFolderLevelByLevel)
{
    auto dialog = Open(root_ + "/Holiday/Beach");
    CShellTreeCtrl* tree = dialog->FolderPane()->Tree();
    QTreeWidgetItem* item = tree->currentItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(0).toStdString(), "Beach");
    // Every level above was opened on the way, and only those.
    for (QTreeWidgetItem* up = item->parent(); up; up = up->parent())
        EXPECT_TRUE(up->isExpanded()) << up->text(0).toStdString();
    // A folder without sub-folders announces none; one with them does.
    const LPITEMIDLIST empty = shell::ItemIdListFromPath(root_ + "/Empty");
    QTreeWidgetItem* emptyItem = tree->FindItem(empty);
    shell::FreeItemIdList(empty);
    ASSERT_NE(emptyItem, nullptr);
    EXPECT_FALSE(CShellTreeCtrl::AnnouncesChildren(emptyItem));
    EXPECT_TRUE(CShellTreeCtrl::AnnouncesChildren(item->parent()));
    dialog->reject();
}

TEST_F(Chooser, RemovableFoldersAnnounceChildrenUnread)
{
    CShellTreeCtrl tree(nullptr);
    std::vector<std::string> asked;
    tree.SetRemovableTest([&](const std::string& path) {
        asked.push_back(path);
        return path == root_ + "/Empty";
    });
    tree.FillTopLevel();
    const LPITEMIDLIST list = shell::ItemIdListFromPath(root_);
    QTreeWidgetItem* pics = tree.FindItem(list);
    shell::FreeItemIdList(list);
    ASSERT_NE(pics, nullptr);
    tree.FillChildren(pics);
    QTreeWidgetItem* empty = nullptr;
    for (int i = 0; i < pics->childCount(); ++i)
        if (pics->child(i)->text(0) == "Empty")
            empty = pics->child(i);
    ASSERT_NE(empty, nullptr);
    // Empty as it is, the removable folder shows an expand button: it was not looked into.
    EXPECT_TRUE(CShellTreeCtrl::AnnouncesChildren(empty));
    EXPECT_NE(std::find(asked.begin(), asked.end(), root_ + "/Empty"), asked.end());
    // Opened, it has none and loses the button.
    empty->setExpanded(true);
    EXPECT_FALSE(CShellTreeCtrl::AnnouncesChildren(empty));
}

TEST_F(Chooser, OkWithNothingSelectedReturnsTheFolderOnly)
{
    auto dialog = Open(root_ + "/Holiday");
    dialog->accept();
    EXPECT_EQ(dialog->ResultCount(), 0);
    EXPECT_EQ(dialog->GetFolder(), root_ + "/Holiday");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kItemSelectorKey, KEY_READ, &key), ERROR_SUCCESS);
    DWORD value = 7, size = sizeof value, type = 0;
    EXPECT_EQ(RegQueryValueEx(key, "Auto Add Images", &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD{REG_DWORD});
    EXPECT_EQ(value, 0u);
    RegCloseKey(key);
}

TEST_F(Chooser, OkReturnsTheSelectedPicture)
{
    ASSERT_TRUE(selectortest::WritePicture(root_ + "/Holiday/one.png", 40, 30));
    auto dialog = Open(root_ + "/Holiday");
    CAddFileView* files = dialog->FilePane();
    const int last = files->Items()->rowCount() - 1;
    files->selectionModel()->select(files->Items()->index(last, 0), QItemSelectionModel::ClearAndSelect);
    dialog->accept();
    EXPECT_EQ(dialog->ResultPaths(), std::vector<std::string>{root_ + "/Holiday/one.png"});
}

TEST_F(Chooser, MissingStartFolderLeavesTheTreeUnselected)
{
    auto dialog = Open(root_ + "/gone");
    EXPECT_EQ(dialog->FolderPane()->SelectedList(), nullptr);
    EXPECT_EQ(dialog->FilePane()->Items()->rowCount(), 0);
    dialog->accept();
    EXPECT_EQ(dialog->ResultCount(), 0);
    EXPECT_EQ(dialog->GetFolder(), root_ + "/gone");
}

TEST_F(Chooser, VisibleTilesAreDecodedAndUndecodableFilesVanish)
{
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(selectortest::WritePicture(root_ + "/p" + std::to_string(i) + ".png", 300, 200));
    std::ofstream(root_ + "/broken.png") << "not a picture";
    auto dialog = Open(root_);
    dialog->show();
    CAddFileView* files = dialog->FilePane();
    const auto pictures = [&] {
        int count = 0;
        for (int i = 0; i < 6; ++i) {
            ThumbnailAnswer* entry = nullptr;
            count += files->Cache().Lookup(root_ + "/p" + std::to_string(i) + ".png", &entry) && entry;
        }
        return count;
    };
    ASSERT_TRUE(PumpUntil([&] {
        const auto names = Names(files);
        return pictures() == 6 && std::find(names.begin(), names.end(), "broken.png") == names.end();
    }));
    // The undecodable file stays known, so painting again asks for nothing.
    ThumbnailAnswer* entry = reinterpret_cast<ThumbnailAnswer*>(1);
    EXPECT_TRUE(files->Cache().Lookup(root_ + "/broken.png", &entry));
    EXPECT_EQ(entry, nullptr);
    files->viewport()->repaint();
    EXPECT_EQ(dialog->Worker()->QueuedCount(), 0u);
    EXPECT_LE(files->Cache().BytesInUse(), ThumbnailCache::kBudget);
    // Properties of a picture whose image is cached, and none for a folder without one.
    files->selectionModel()->select(files->Items()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_FALSE(files->ShowProperties());
    dialog->reject();
}

} // namespace

namespace {

TEST_F(Chooser, OnlyVisibleTilesAreAskedFor)
{
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(selectortest::WritePicture(root_ + "/Holiday/p" + std::to_string(100 + i) + ".png", 40, 30));
    auto dialog = Open(root_ + "/Holiday");
    dialog->resize(500, 300);
    dialog->show();
    CAddFileView* files = dialog->FilePane();
    const auto known = [&](const QModelIndex& index) {
        ThumbnailAnswer* entry = nullptr;
        return files->Cache().Lookup(index.data(CAddFileView::kPathRole).toString().toStdString(), &entry);
    };
    const auto shownPicture = [&](const QModelIndex& index) {
        return files->visualRect(index).intersects(files->viewport()->rect()) &&
               !(index.data(CAddFileView::kFlagsRole).toUInt() & kFileItemFolder);
    };
    // Painting asks for the tiles it draws.
    ASSERT_TRUE(PumpUntil([&] {
        for (int row = 0; row < files->Items()->rowCount(); ++row)
            if (shownPicture(files->Items()->index(row, 0)) && !known(files->Items()->index(row, 0)))
                return false;
        return files->isVisible();
    }));
    int visible = 0, asked = 0;
    for (int row = 0; row < files->Items()->rowCount(); ++row) {
        const QModelIndex index = files->Items()->index(row, 0);
        visible += shownPicture(index);
        asked += known(index);
        EXPECT_EQ(known(index), shownPicture(index)) << row;
    }
    EXPECT_GT(visible, 0);
    EXPECT_LT(asked, 60);
    dialog->reject();
}

TEST_F(Chooser, ViewOpensTheSelectedPictures)
{
    ASSERT_TRUE(selectortest::WritePicture(root_ + "/Holiday/one.png", 40, 30));
    auto dialog = Open(root_ + "/Holiday");
    CAddFileView* files = dialog->FilePane();
    std::vector<std::string> opened;
    files->SetViewerOpener([&](const std::vector<std::string>& paths) { opened = paths; });
    auto* view = dialog->findChild<QPushButton*>("View");
    ASSERT_NE(view, nullptr);
    view->click(); // nothing selected: nothing opens
    EXPECT_TRUE(opened.empty());
    files->selectionModel()->select(files->Items()->index(0, 0), QItemSelectionModel::ClearAndSelect); // a folder
    view->click();
    EXPECT_TRUE(opened.empty());
    files->selectionModel()->select(files->Items()->index(files->Items()->rowCount() - 1, 0),
                                    QItemSelectionModel::ClearAndSelect);
    view->click();
    EXPECT_EQ(opened, std::vector<std::string>{root_ + "/Holiday/one.png"});
    dialog->reject();
}

} // namespace
