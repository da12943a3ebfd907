// The frame's Folders pane over a real Folders tree and folder model: a new Ambryx disc ends
// selected under Offline Media, and the first folder the frame browses is opened and selected.

#include "browser/BrowserOptionAccess.h"
#include "browser/tests/EverydayTestSupport.h"
#include "browser/trees/FolderTreeCtrl.h"

#include "core/OptionsBrowser.h"
#include "model/FolderTree.h"

#include <QScrollBar>

namespace browsertest {
namespace {

class BrowserFoldersTree : public EverydayFixture {
protected:
    void TearDown() override
    {
        // The frames' trees leave the model before it goes, and the model before the context.
        for (auto& browser : browsers_)
            if (browser)
                browser->Detach(&recorder);
        browsers_.clear();
        uitest::RunPending();
        folderModel_.reset();
        EverydayFixture::TearDown();
    }
    // A frame whose Folders pane shows the folder model over the context's root; with
    // startInLastDir the pane makes its tree only when it is first shown.
    CBrowser& OpenWithTree(bool startInLastDir = false)
    {
        if (!folderModel_)
            folderModel_ = std::make_unique<DataManager::CFolderTree>(Entry(kRootFolderPath), context_.get(), 0, 1, 1);
        // The default layout shows the pane, which would make the tree at once.
        CBrowser& browser = Open(!startInLastDir, [this, startInLastDir](CBrowser& frame) {
            auto jobs = std::make_unique<ScanRecorder>(context_.get());
            jobs_ = jobs.get();
            frame.SetBrowseManager(std::move(jobs));
            WithOptions(frame.GetOptions(), &COptions::GetBrowserOptions,
                        [&](CBrowserOptions& o) { o.startInLastDir = startInLastDir ? 1 : 0; });
            frame.GetFolderPane()->SetFolderModel(folderModel_.get());
        });
        browser.SetTools(tools_);
        return browser;
    }
    void Show(CBrowser& browser)
    {
        browser.show();
        browser.GetFolderPane()->show();
        uitest::RunPending();
    }
    static bool Listed(CFolderTreeCtrl& tree, CBaseTreeCtrl::Item item, DataManager::CFolderTree& model)
    {
        DataManager::CFolderTree::Lock hold(model);
        auto* node = static_cast<DataManager::CFolderTree::CFolderTreeNode*>(tree.GetItemNode(item));
        return node && node->expanded;
    }
    // Lets the listings' notices arrive.
    static void Settle(CFolderTreeCtrl& tree)
    {
        EXPECT_TRUE(uitest::RunUntil([&] { return tree.BusyCount() == 0; }));
        uitest::RunPending();
    }
    static std::string CaretPath(CFolderTreeCtrl& tree)
    {
        DirEntryRefCountPtr entry = tree.GetItemEntry(tree.GetCaretItem());
        return entry ? entry->GetPath() : std::string();
    }
    static int ItemsNamed(CFolderTreeCtrl& tree, const QString& name)
    {
        return static_cast<int>(tree.Model().findItems(name, Qt::MatchRecursive | Qt::MatchExactly).size());
    }
    DirEntryRefCountPtr CatalogueDisc(const std::string& name, const std::string& serial)
    {
        std::int64_t rootId = 0;
        EXPECT_TRUE(context_->GetDBFSAccess()->AddFolderRoot("Ambryx\\" + name, name, serial, "Ambryx", &rootId));
        return Entry(name);
    }

    std::unique_ptr<DataManager::CFolderTree> folderModel_;
};

// The disc's node may be missing because Offline Media was listed before the disc was
// catalogued, or Offline Media may not be listed at all yet: either way the disc's item ends
// selected alone under the opened Offline Media item, once.
TEST_F(BrowserFoldersTree, ANewDiscEndsSelectedUnderOfflineMedia)
{
    struct Case {
        const char* disc;
        bool offlineListedFirst;
        bool created; // the tools report a new disc
        int refreshes;
    } cases[] = {
        {"Trip", false, true, 1},
        {"Summer", true, true, 1},
        {"Winter", true, false, 0},
    };
    int serial = 0x1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disc);
        CBrowser& browser = OpenWithTree();
        CFolderTreeBar& folders = *browser.GetFolderPane();
        CFolderTreeCtrl* tree = folders.GetTree();
        ASSERT_TRUE(tree);
        if (c.offlineListedFirst) {
            ASSERT_TRUE(uitest::RunUntil([&] { return tree->FindOfflineMediaItem() != nullptr; }));
            CBaseTreeCtrl::Item offline = tree->FindOfflineMediaItem();
            tree->expand(offline->index());
            ASSERT_TRUE(uitest::RunUntil([&] { return Listed(*tree, offline, *folderModel_); }));
            Settle(*tree);
        }
        const std::string serialText = "0000-" + std::to_string(serial++);
        tools_->newDisc = CatalogueDisc(c.disc, serialText);
        tools_->newDiscCreated = c.created;
        tree->SetDropHighlight(tree->Model().item(0));
        folders.hide();
        recorder.codes.clear();

        browser.AddAmbryxDisc("/media/cdrom");
        EXPECT_EQ(tools_->discDrives.back(), "/media/cdrom");
        EXPECT_EQ(folders.CountOperations("CreateAmbryxDisc"), 1);
        EXPECT_EQ(CaretPath(*tree), c.disc);
        CBaseTreeCtrl::Item item = tree->GetCaretItem();
        ASSERT_TRUE(item);
        EXPECT_TRUE(tree->IsOfflineMediaChild(item));
        EXPECT_TRUE(tree->isExpanded(tree->FindOfflineMediaItem()->index()));
        EXPECT_EQ(tree->Selection().size(), 1u);
        EXPECT_TRUE(tree->IsItemInSelection(item));
        EXPECT_EQ(tree->GetDropHighlight(), nullptr);
        EXPECT_EQ(recorder.Count(kNotifyRefresh), c.refreshes);
        EXPECT_FALSE(folders.isHidden());

        Settle(*tree);
        EXPECT_EQ(ItemsNamed(*tree, item->text()), 1) << "the listing's own notices add no second item";
        EXPECT_EQ(tree->GetCaretItem(), item);
        Close(browser);
    }
}

// A failed or cancelled cataloguing leaves the tree as it was; the command of the menu asks
// for any drive.
TEST_F(BrowserFoldersTree, NoDiscLeavesTheTreeAsItWas)
{
    CBrowser& browser = OpenWithTree();
    CFolderTreeCtrl* tree = browser.GetFolderPane()->GetTree();
    ASSERT_TRUE(tree);
    ASSERT_TRUE(uitest::RunUntil([&] { return tree->FindOfflineMediaItem() != nullptr; }));
    tree->SetCaretItem(tree->FindOfflineMediaItem());
    tools_->newDisc = DirEntryRefCountPtr();
    browser.RouteCommand(ID_FILE_NEW_AMBRYX);
    EXPECT_EQ(tools_->discDrives, std::vector<std::string>{""});
    EXPECT_EQ(tree->GetCaretItem(), tree->FindOfflineMediaItem());
    EXPECT_EQ(recorder.Count(kNotifyRefresh), 0);
    EXPECT_FALSE(browser.GetFolderPane()->isHidden());
}

// The folder named at the start (NavigateToPath) is opened down to and selected in the tree,
// whether the tree is made before the frame browses or only at the pane's first show.
TEST_F(BrowserFoldersTree, TheFirstFolderIsOpenedDownToAndSelected)
{
    const std::string trip = MakeFolder("Pictures/trip");
    MakeFolder("Pictures/trip/inner");
    // The later tree first: the frame that closes keeps its folder as the last one, and a
    // last folder makes the tree with the frame.
    for (bool treeLater : {true, false}) {
        SCOPED_TRACE(treeLater ? "tree made at the first show" : "tree made with the frame");
        CBrowser& browser = OpenWithTree(treeLater);
        CFolderTreeBar& folders = *browser.GetFolderPane();
        EXPECT_EQ(folders.GetTree() == nullptr, treeLater);
        browser.NavigateToPath(trip.c_str());
        Show(browser);
        CFolderTreeCtrl* tree = folders.GetTree();
        ASSERT_TRUE(tree);
        EXPECT_EQ(CaretPath(*tree), trip);
        CBaseTreeCtrl::Item item = tree->GetCaretItem();
        ASSERT_TRUE(item);
        EXPECT_EQ(tree->Selection().size(), 1u);
        for (QStandardItem* parent = item->parent(); parent; parent = parent->parent())
            EXPECT_TRUE(tree->isExpanded(parent->index())) << parent->text().toStdString();

        jobs_->Wait();
        Settle(*tree);
        EXPECT_EQ(CaretPath(*tree), trip) << "the model's own locate agrees";
        EXPECT_EQ(ItemsNamed(*tree, item->text()), 1);
        Close(browser);
    }
}

// A start on a deep folder in a tree taller than the pane: the selected folder is in view once
// the pane has been laid out and the listings have come in.
TEST_F(BrowserFoldersTree, TheFirstFolderIsInViewAfterTheStart)
{
    for (int i = 0; i < 40; ++i)
        MakeFolder("Early" + std::to_string(100 + i));
    // Its open branch alone is taller than the pane, whether or not the siblings are listed yet.
    const std::string deep = MakeFolder("Pictures/2006/trip/day/inner/morning/harbour/boats/sails");
    for (int i = 0; i < 40; ++i)
        MakeFolder("Pictures/2006/trip/Early" + std::to_string(100 + i));
    for (bool treeLater : {true, false}) {
        SCOPED_TRACE(treeLater ? "tree made at the first show" : "tree made with the frame");
        CBrowser& browser = OpenWithTree(treeLater);
        browser.resize(800, 400);
        browser.NavigateToPath(deep.c_str());
        Show(browser);
        CFolderTreeCtrl* tree = browser.GetFolderPane()->GetTree();
        ASSERT_TRUE(tree);
        jobs_->Wait();
        Settle(*tree);
        uitest::RunUntilDrawn();
        EXPECT_EQ(CaretPath(*tree), deep);
        ASSERT_TRUE(tree->GetCaretItem());
        const QRect shown = tree->visualRect(tree->GetCaretItem()->index());
        EXPECT_GT(tree->verticalScrollBar()->maximum(), 0) << "the tree is taller than its pane";
        // Deep items may start right of a narrow pane: only the rows' range counts here.
        EXPECT_GE(shown.top(), 0);
        EXPECT_LE(shown.bottom(), tree->viewport()->rect().bottom()) << "scrolled " << tree->verticalScrollBar()->value();
        Close(browser);
    }
}

} // namespace
} // namespace browsertest
