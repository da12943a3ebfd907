// What the Folders pane's tree lists below a folder, over the data manager's own context: the
// folder's sub-folders, and its archives only when they show as folders, never its plain
// files (the browser's tree skips the model's container test: the listing is folders only
// outside Favorites). Names with spaces and Chinese characters are listed like any other.

#include "datamanager/DataManagerContext.h"

#include "core/ThreadLib.h"
#include "datamanager/tests/DataManagerTestSupport.h"
#include "model/FolderTree.h"
#include "model/testing/TestContext.h"
#include "platform/files/Paths.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

using DataManager::CFolderTree;
using Strings = std::vector<std::string>;

class FolderTreeListingTest : public ::testing::Test {
protected:
    FolderTreeListingTest() : volumesScope(&volumes), modelScope(&plugIns)
    {
        openedThreads = ThreadLib::Initialize() != 0;
        plugIns.ClaimArchive("zip");
        plugIns.AddDecoderFormat("jpg", 4);
        for (const char* folder : {"pictures/Holiday 2024/inner", "pictures/家庭 照片", "pictures/plain"})
            files::CreateFolders(temp.file(folder));
        for (const char* file : {"pictures/a.jpg", "pictures/b c.jpg", "pictures/照片 一.jpg", "pictures/notes.txt",
                                 "pictures/plain/only.jpg", "pictures/Holiday 2024/sea.jpg"})
            std::ofstream(temp.file(file)) << "x";
        // An empty zip archive: its end record alone.
        std::ofstream(temp.file("pictures/album one.zip"), std::ios::binary)
            << std::string("PK\x05\x06", 4) << std::string(18, '\0');
    }
    ~FolderTreeListingTest() override
    {
        tree.reset();
        context.Shutdown();
        if (openedThreads)
            ThreadLib::Shutdown();
    }

    std::string Path(const std::string& name) { return temp.file("pictures/" + name); }
    Strings Listed(const BrowseSwitches& switches)
    {
        CDirRefTable entries;
        EXPECT_EQ(context.BrowseFolder(temp.file("pictures"), nullptr, entries, switches), 0);
        Strings paths;
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            paths.push_back(entries[i]->GetPath());
        std::sort(paths.begin(), paths.end());
        return paths;
    }
    // The model as the context makes it for the browser (container test skipped), over the
    // fixture folder, listed on this thread as its expansion worker lists.
    CFolderTree& ExpandedTree(int showArchives)
    {
        tree = std::make_unique<CFolderTree>(context.GetEntry(temp.file("pictures")), &context, showArchives, 1, 1);
        CFolderTree::Lock hold(*tree);
        tree->ExpandNode(tree->GetRoot(), RefCountPtr<CThreadStore::CQuitThread>(new CThreadStore::CQuitThread));
        return *tree;
    }
    // The root's children: their paths, sorted, and their node texts in the same order.
    void Children(CFolderTree& model, Strings* paths, Strings* texts)
    {
        CFolderTree::Lock hold(model);
        std::vector<std::pair<std::string, std::string>> children;
        for (CTree::Node* child = model.GetRoot()->GetFirstChild(); child; child = child->GetNextSibling())
            children.emplace_back(model.GetNodeEntry(child)->GetPath(), model.GetNodeText(child));
        std::sort(children.begin(), children.end());
        for (const auto& [path, text] : children) {
            paths->push_back(path);
            texts->push_back(text);
        }
    }

    modeltest::TestVolumes volumes;
    modeltest::VolumesScope volumesScope;
    modeltest::TestPlugIns plugIns;
    modeltest::FolderModelScope modelScope;
    dmtest::RecordingProtocols protocols;
    testsupport::TempDir temp{"lumvex-tree-listing"};
    DataManager::CDataManagerContext context{"/catalogues/Main", "", &protocols};
    std::unique_ptr<CFolderTree> tree;
    bool openedThreads = false;
};

TEST_F(FolderTreeListingTest, AFoldersOnlyListingLeavesPlainFilesOut)
{
    BrowseSwitches everything;
    everything.showArchives = 1;
    EXPECT_EQ(Listed(everything), (Strings{Path("Holiday 2024"), Path("a.jpg"), Path("album one.zip"), Path("b c.jpg"),
                                           Path("notes.txt"), Path("plain"), Path("家庭 照片"), Path("照片 一.jpg")}));

    BrowseSwitches folders;
    folders.foldersOnly = 1;
    EXPECT_EQ(Listed(folders), (Strings{Path("Holiday 2024"), Path("plain"), Path("家庭 照片")}));

    folders.showArchives = 1;
    EXPECT_EQ(Listed(folders), (Strings{Path("Holiday 2024"), Path("album one.zip"), Path("plain"), Path("家庭 照片")}))
        << "archives count as folders when they show as folders";
}

TEST_F(FolderTreeListingTest, TheBrowsersTreeHoldsTheFoldersByName)
{
    Strings paths, texts;
    Children(ExpandedTree(0), &paths, &texts);
    EXPECT_EQ(paths, (Strings{Path("Holiday 2024"), Path("plain"), Path("家庭 照片")}));
    EXPECT_EQ(texts, (Strings{"Holiday 2024", "plain", "家庭 照片"}));
    CFolderTree::Lock hold(*tree);
    EXPECT_EQ(tree->GetHasChildren(tree->GetRoot()), 1);
}

TEST_F(FolderTreeListingTest, ArchivesJoinTheFoldersWhenTheOptionSaysSo)
{
    Strings paths, texts;
    Children(ExpandedTree(1), &paths, &texts);
    EXPECT_EQ(paths, (Strings{Path("Holiday 2024"), Path("album one.zip"), Path("plain"), Path("家庭 照片")}));
}

TEST_F(FolderTreeListingTest, AFolderOfFilesAloneHasNoChildrenInTheTree)
{
    tree = std::make_unique<CFolderTree>(context.GetEntry(temp.file("pictures")), &context, 0, 1, 1);
    CFolderTree::Lock hold(*tree);
    tree->ExpandNode(tree->GetRoot(), RefCountPtr<CThreadStore::CQuitThread>(new CThreadStore::CQuitThread));
    CTree::Node* plain = tree->FindNode(context.GetEntry(Path("plain")));
    ASSERT_NE(plain, nullptr);
    tree->ExpandNode(plain, RefCountPtr<CThreadStore::CQuitThread>(new CThreadStore::CQuitThread));
    EXPECT_EQ(plain->GetFirstChild(), nullptr) << "only.jpg is no folder";
    EXPECT_EQ(tree->GetHasChildren(plain), 0);
}

} // namespace
