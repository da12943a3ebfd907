// The move/copy dialog over the browser's folder tree: the tree of the catalogue context's top
// folder opens at the source folder, a folder the user picks there becomes the destination, a
// new folder is selected in it once made, and its new name comes back through the opening
// window's notice of modified entries.

#include "browser/tests/BrowserTestSupport.h"

#include "browser/MoveCopyFolderTree.h"
#include "browser/trees/BaseFolderTreeCtrl.h"
#include "browser/viewfilter/ViewFilter.h"
#include "core/OptionsBrowser.h"
#include "model/EntryTree.h"
#include "model/FileOperation.h"

#include <QComboBox>

#include <filesystem>
#include <fstream>

namespace {

using browsertest::BrowserFixture;

class Owner : public IViewFilterBrowser {
public:
    HWND GetFrameWndFromIBrowser() override { return nullptr; }
    CDataManagerContext* GetDataContext() override { return context; }
    COptions* GetOptions() override { return options; }
    CDataManagerContext* context = nullptr;
    COptions* options = nullptr;
};

// The window's notice of a modified entry, as a rename in a tree sends it.
void NotifyModified(Owner& owner, const DirEntryRefCountPtr& entry)
{
    CDirRefTable entries;
    entries.Add(entry);
    BrowserNotification notice;
    notice.code = 16;
    notice.entries = &entries;
    owner.Notify(&notice);
}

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
        Owner owner;
        owner.context = context_.get();
        CMoveCopyFilesToDlg dialog(nullptr, &request, context_.get(), moveOptions_.get(), &MakeMoveCopyFolderTree,
                                   &owner);
        dialog.OnInitDialog();
        IMoveCopyFolderTree* tree = dialog.FolderTree();
        ASSERT_NE(dynamic_cast<CBaseFolderTreeCtrl*>(tree->Widget()), nullptr) << "the browser's tree control";
        EXPECT_EQ(dialog.TreeFolder(), dir_.file("src")) << "the tree opens at the source folder";

        ASSERT_TRUE(tree->Select(dir_.file("out/a")));
        tree->selectionChanged();
        NotifyModified(owner, Entry(dir_.file("src")));
        EXPECT_EQ(dialog.GetDestination(), dir_.file("out/a")) << "no new folder waits for its name";
        EXPECT_EQ(dialog.GetDestination(), dir_.file("out/a"));
        EXPECT_TRUE(dialog.Item(IDOK)->isEnabled());

        ASSERT_TRUE(dialog.CreateNewFolder());
        EXPECT_EQ(dialog.GetDestination(), dir_.file("out/a/新資料夾"));
        EXPECT_EQ(dialog.TreeFolder(), dir_.file("out/a/新資料夾")) << "the new folder is selected in the tree";

        // The user names it in the tree; the window's notice brings the new name.
        std::filesystem::rename(dir_.file("out/a/新資料夾"), dir_.file("out/a/Best"));
        NotifyModified(owner, Entry(dir_.file("out/a/Best")));
        EXPECT_EQ(dialog.GetDestination(), dir_.file("out/a/Best"));
        NotifyModified(owner, Entry(dir_.file("src")));
        EXPECT_EQ(dialog.GetDestination(), dir_.file("out/a/Best")) << "only the first notice after the new folder";
        dialog.OnOK();
        EXPECT_EQ(dialog.result(), IDOK);
    }
    ASSERT_TRUE(request.target);
    EXPECT_EQ(request.target->GetPath(), dir_.file("out/a/Best"));
    request.target = {};
    request.entries.reset();
}

TEST_F(MoveCopyTree, HiddenFoldersShowAsTheWindowsTreeShowsThem)
{
    std::filesystem::create_directories(dir_.file("out/.hidden"));
    FileOperationRequest request;
    request.operation = FILEOP_COPY;
    request.entries = std::make_unique<CDirRefTable>();
    request.entries->Add(Entry(dir_.file("src/one.jpg")));
    Owner owner;
    owner.context = context_.get();
    owner.options = moveOptions_.get();
    for (int shown : {0, 1}) {
        {
            LockHolder<CFileListOptions> list(moveOptions_->GetFileListOptions());
            list->showHiddenFiles = shown;
        }
        CMoveCopyFilesToDlg dialog(nullptr, &request, context_.get(), moveOptions_.get(), &MakeMoveCopyFolderTree,
                                   &owner);
        dialog.OnInitDialog();
        EXPECT_EQ(dialog.FolderTree()->Select(dir_.file("out/.hidden")), shown == 1) << shown;
    }
    request.entries.reset();
}

} // namespace
