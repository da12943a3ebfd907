// The move/copy dialog over the browser's folder tree: the tree of the catalogue context's top
// folder opens at the source folder, a folder the user picks there becomes the destination, and
// a new folder is selected in it once made.

#include "browser/tests/BrowserTestSupport.h"

#include "browser/MoveCopyFolderTree.h"
#include "browser/trees/BaseFolderTreeCtrl.h"
#include "model/FileOperation.h"

#include <QComboBox>

#include <filesystem>
#include <fstream>

namespace {

using browsertest::BrowserFixture;

class MoveCopyTree : public BrowserFixture {
protected:
    void SetUp() override
    {
        BrowserFixture::SetUp();
        std::filesystem::create_directories(dir_.file("src"));
        std::filesystem::create_directories(dir_.file("out/a"));
        std::ofstream(dir_.file("src/one.jpg")) << "x";
        moveOptions_ = std::make_unique<COptions>(kOptionsKeyPath);
    }
    void TearDown() override
    {
        moveOptions_.reset();
        BrowserFixture::TearDown();
    }

    testsupport::TempDir dir_{"move-copy-tree"};
    std::unique_ptr<COptions> moveOptions_;
};

TEST_F(MoveCopyTree, TheCatalogueTreeFollowsTheDestinationAndShowsANewFolder)
{
    FileOperationRequest request;
    request.operation = FILEOP_COPY;
    request.entries = std::make_unique<CDirRefTable>();
    request.entries->Add(Entry(dir_.file("src/one.jpg")));
    {
        CMoveCopyFilesToDlg dialog(nullptr, &request, context_.get(), moveOptions_.get(), &MakeMoveCopyFolderTree);
        dialog.OnInitDialog();
        IMoveCopyFolderTree* tree = dialog.FolderTree();
        ASSERT_NE(dynamic_cast<CBaseFolderTreeCtrl*>(tree->Widget()), nullptr) << "the browser's tree control";
        EXPECT_EQ(dialog.TreeFolder(), dir_.file("src")) << "the tree opens at the source folder";

        ASSERT_TRUE(tree->Select(dir_.file("out/a")));
        tree->selectionChanged();
        EXPECT_EQ(dialog.GetDestination(), dir_.file("out/a"));
        EXPECT_TRUE(dialog.Item(IDOK)->isEnabled());

        ASSERT_TRUE(dialog.CreateNewFolder());
        EXPECT_EQ(dialog.GetDestination(), dir_.file("out/a/新資料夾"));
        EXPECT_EQ(dialog.TreeFolder(), dir_.file("out/a/新資料夾")) << "the new folder is selected in the tree";
        dialog.OnOK();
        EXPECT_EQ(dialog.result(), IDOK);
    }
    ASSERT_TRUE(request.target);
    EXPECT_EQ(request.target->GetPath(), dir_.file("out/a/新資料夾"));
    request.target = {};
    request.entries.reset();
}

} // namespace
