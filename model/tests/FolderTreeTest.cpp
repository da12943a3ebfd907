// The folder tree model on a temporary tree with its real workers. Every wait is on a notice
// or an event with a deadline; a listing is held in place through the test context's hook.

#include "ModelTestSupport.h"

#include "core/ThreadLib.h"
#include "model/FolderTree.h"
#include "model/ModelResources.h"
#include "testsupport/Wait.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using DataManager::CFolderTree;
using Node = CTree::Node;

struct Notice {
    std::int32_t code;
    Node* parent;
    Node* node;
    std::int32_t nodes;
    std::int32_t word;
};

// Records every notice; tests wait for one with a deadline.
class Recorder : public Observer {
public:
    bool Update(Observable*, void* hint) override
    {
        auto* notice = static_cast<CDirEntryTree::TreeNotice*>(hint);
        std::lock_guard<std::mutex> hold(mutex_);
        notices_.push_back({notice->code, notice->parent, notice->node, notice->nodes.GetCount(), notice->word});
        changed_.notify_all();
        return true;
    }
    bool WaitFor(std::int32_t code, Node* node)
    {
        std::unique_lock<std::mutex> hold(mutex_);
        return changed_.wait_for(hold, std::chrono::seconds(60), [&] { return CountLocked(code, node) > 0; });
    }
    int Count(std::int32_t code, Node* node = nullptr)
    {
        std::lock_guard<std::mutex> hold(mutex_);
        return CountLocked(code, node);
    }
    std::vector<Notice> Of(std::int32_t code)
    {
        std::lock_guard<std::mutex> hold(mutex_);
        std::vector<Notice> found;
        for (const Notice& notice : notices_) {
            if (notice.code == code)
                found.push_back(notice);
        }
        return found;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> hold(mutex_);
        notices_.clear();
    }

private:
    int CountLocked(std::int32_t code, Node* node)
    {
        int count = 0;
        for (const Notice& notice : notices_)
            count += notice.code == code && (!node || notice.node == node);
        return count;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Notice> notices_;
};

// A one-shot gate: the thread that reaches it waits until the test opens it.
class Gate {
public:
    void Arrive()
    {
        std::unique_lock<std::mutex> hold(mutex_);
        arrived_ = true;
        changed_.notify_all();
        changed_.wait(hold, [&] { return open_; });
    }
    bool WaitArrived()
    {
        std::unique_lock<std::mutex> hold(mutex_);
        return changed_.wait_for(hold, std::chrono::seconds(60), [&] { return arrived_; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> hold(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool arrived_ = false;
    bool open_ = false;
};

// Makes the call on a thread of its own while a listing is held, as the user-interface thread
// reads and changes the tree meanwhile; true when it returned before the deadline. A call that
// waits for the listing has the hold opened for it, so that it fails the case instead of
// hanging it.
bool ReturnsWhileHeld(modeltest::ListingHold& hold, const std::function<void()>& call)
{
    testsupport::CountedEvent returned;
    std::thread caller([&] {
        call();
        returned.Add();
    });
    const bool inTime = returned.WaitFor(1);
    if (!inTime)
        hold.release.Open();
    caller.join();
    return inTime;
}

} // namespace

class FolderTreeTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        openedThreads_ = ThreadLib::Initialize() != 0;
        std::filesystem::create_directories(Path("root"));
    }
    void TearDown() override
    {
        Context().SetBrowseHook(nullptr);
        for (const auto& hold : holds_)
            hold->release.Open();
        tree_.reset();
        if (openedThreads_)
            ThreadLib::Shutdown();
        ModelTest::TearDown();
    }
    // The tree over the temporary "root" folder; the browser's Folders tree admits its
    // children without asking each whether it holds anything (skipContainerTest).
    CFolderTree& Tree(int showHidden = 1, int showArchives = 0, int skipContainerTest = 0)
    {
        tree_ = std::make_unique<CFolderTree>(Context().GetEntry(Path("root")), &Context(), showArchives,
                                              skipContainerTest, showHidden);
        tree_->GetObservable().Attach(&recorder_);
        return *tree_;
    }
    std::string Folder(const std::string& relative)
    {
        std::filesystem::create_directories(Path("root/" + relative));
        return Path("root/" + relative);
    }
    Node* NodeOf(const std::string& path) { return tree_->FindNode(Context().GetEntry(path)); }
    // Expands on the calling thread, as the locate and expansion workers do.
    void ExpandNow(Node* node)
    {
        CFolderTree::Lock hold(*tree_);
        tree_->ExpandNode(node, RefCountPtr<CThreadStore::CQuitThread>(new CThreadStore::CQuitThread));
    }
    int HasChildren(const std::string& path) { return tree_->GetHasChildren(NodeOf(path)); }
    // From now on the folder's listings wait at the hold's gate; the hold opens as the case ends.
    std::shared_ptr<modeltest::ListingHold> Hold(const std::string& path)
    {
        auto hold = std::make_shared<modeltest::ListingHold>();
        Context().HoldListings(Context().GetEntry(path)->GetPath(), hold);
        holds_.push_back(hold);
        return hold;
    }
    int Children(Node* node)
    {
        CFolderTree::Lock hold(*tree_);
        int count = 0;
        for (Node* child = node->GetFirstChild(); child; child = child->GetNextSibling())
            ++count;
        return count;
    }
    int NoticesBelow(std::int32_t code, Node* parent)
    {
        int count = 0;
        for (const Notice& notice : recorder_.Of(code))
            count += notice.parent == parent;
        return count;
    }

    Recorder recorder_;
    std::unique_ptr<CFolderTree> tree_;

private:
    bool openedThreads_ = false;
    std::vector<std::shared_ptr<modeltest::ListingHold>> holds_;
};

TEST_F(FolderTreeTest, ExpandingListsOnceAndAnnouncesAgainAfterwards)
{
    const std::string empty = Folder("empty");
    Folder("full/inner");
    CFolderTree& tree = Tree();
    Node* root = tree.GetRoot();
    tree.QueueExpand(root);
    ASSERT_TRUE(recorder_.WaitFor(3, root));
    ASSERT_EQ(recorder_.Of(2).size(), 1u);
    EXPECT_EQ(recorder_.Of(2)[0].nodes, 2);

    // An empty folder: notice 2 without nodes, then 3, and no expand button.
    Node* emptyNode = NodeOf(empty);
    ASSERT_NE(emptyNode, nullptr);
    recorder_.Clear();
    tree.QueueExpand(emptyNode);
    ASSERT_TRUE(recorder_.WaitFor(3, emptyNode));
    const std::vector<Notice> added = recorder_.Of(2);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].parent, emptyNode);
    EXPECT_EQ(added[0].nodes, 0);
    EXPECT_EQ(tree.GetHasChildren(emptyNode), 0);

    // Expanded again: each child announced again, no second listing.
    const std::string rootPath = Context().GetEntry(Path("root"))->GetPath();
    EXPECT_EQ(Context().Browses(rootPath), 1);
    recorder_.Clear();
    tree.QueueExpand(root);
    ASSERT_TRUE(recorder_.WaitFor(3, root));
    EXPECT_EQ(recorder_.Count(8), 2);
    EXPECT_EQ(recorder_.Count(2), 0);
    EXPECT_EQ(Context().Browses(rootPath), 1);
}

// A chooser that opens again over the model asks for fresh listings: a folder made since the
// first listing gets its node, the known children are announced again and none is doubled.
TEST_F(FolderTreeTest, AFreshListingAddsTheFoldersMadeSince)
{
    Folder("listed");
    CFolderTree& tree = Tree();
    Node* root = tree.GetRoot();
    tree.QueueExpand(root);
    ASSERT_TRUE(recorder_.WaitFor(3, root));
    const std::string made = Folder("made");
    const std::string rootPath = Context().GetEntry(Path("root"))->GetPath();
    struct Case {
        const char* what;
        int added;
    } cases[] = {{"the folder made since", 1}, {"nothing new", 0}};
    for (const Case& c : cases) {
        recorder_.Clear();
        tree.QueueRelist(root);
        ASSERT_TRUE(recorder_.WaitFor(3, root)) << c.what;
        ASSERT_EQ(recorder_.Of(2).size(), 1u) << c.what;
        EXPECT_EQ(recorder_.Of(2)[0].nodes, c.added) << c.what;
        EXPECT_EQ(recorder_.Count(8), 2 - c.added) << c.what << ": the known children announced again";
        EXPECT_EQ(Children(root), 2) << c.what;
    }
    EXPECT_NE(NodeOf(made), nullptr);
    EXPECT_EQ(Context().Browses(rootPath), 3);
}

TEST_F(FolderTreeTest, AFolderReportedTwiceKeepsOneNode)
{
    const std::string listed = Folder("listed");
    CFolderTree& tree = Tree();
    Node* root = tree.GetRoot();
    ExpandNow(root);
    const std::string made = Folder("made");
    struct Case {
        std::string path;
        bool madeNode;
    } cases[] = {
        {listed, false}, // already listed: the notice that it was made comes late
        {made, true},    // made after the listing
        {made, false},   // ... and reported again
    };
    for (const Case& c : cases) {
        recorder_.Clear();
        Node* node = tree.AddEntryNode(root, Context().GetEntry(c.path), 1, 0);
        EXPECT_EQ(node != nullptr, c.madeNode) << c.path;
        EXPECT_EQ(recorder_.Count(1), c.madeNode ? 1 : 0) << c.path;
    }
    int children = 0;
    for (Node* child = root->GetFirstChild(); child; child = child->GetNextSibling())
        ++children;
    EXPECT_EQ(children, 2);
}

TEST_F(FolderTreeTest, TheProbeTellsWhetherANodeHasChildren)
{
    Folder("full/inner");
    const std::string empty = Folder("empty");
    CFolderTree& tree = Tree();
    ExpandNow(tree.GetRoot());
    Node* full = NodeOf(Path("root/full"));
    Node* emptyNode = NodeOf(empty);
    EXPECT_EQ(tree.GetHasChildren(emptyNode), 1) << "until the probe knows better";
    tree.QueueChildrenProbe(full);
    tree.QueueChildrenProbe(emptyNode);
    ASSERT_TRUE(recorder_.WaitFor(6, emptyNode));
    EXPECT_EQ(tree.GetHasChildren(emptyNode), 0);
    EXPECT_EQ(tree.GetHasChildren(full), 1);
    EXPECT_EQ(recorder_.Count(6, full), 0);
}

TEST_F(FolderTreeTest, TheProbeCountsArchivesOnlyWhenTheTreeShowsThem)
{
    Folder("trip");
    WriteFile("root/trip/photos.zip", "PK");
    const std::string empty = Folder("empty");
    for (int showArchives : {0, 1}) {
        CFolderTree& tree = Tree(1, showArchives);
        ExpandNow(tree.GetRoot());
        Node* trip = NodeOf(Path("root/trip"));
        Node* emptyNode = NodeOf(empty);
        ASSERT_TRUE(trip && emptyNode);
        recorder_.Clear();
        // The probes run in order: the empty folder's notice says that the first is done.
        tree.QueueChildrenProbe(trip);
        tree.QueueChildrenProbe(emptyNode);
        ASSERT_TRUE(recorder_.WaitFor(6, emptyNode));
        EXPECT_EQ(tree.GetHasChildren(trip), showArchives);
        EXPECT_EQ(recorder_.Count(6, trip), 1 - showArchives) << showArchives;
    }
}

TEST_F(FolderTreeTest, FavoritesAreRecognisedBelowTheRootOnly)
{
    const std::string favorites = ModelString(IDS_FAVORITES_NAME);
    Folder(favorites + "/inner");
    Folder("deep/" + favorites);
    CFolderTree& tree = Tree();
    ExpandNow(tree.GetRoot());
    ExpandNow(NodeOf(Path("root/" + favorites)));
    ExpandNow(NodeOf(Path("root/deep")));
    EXPECT_EQ(tree.IsInFavorites(NodeOf(Path("root/" + favorites))), 1);
    EXPECT_EQ(tree.IsInFavorites(NodeOf(Path("root/" + favorites + "/inner"))), 1);
    EXPECT_EQ(tree.IsInFavorites(NodeOf(Path("root/deep"))), 0);
    EXPECT_EQ(tree.IsInFavorites(NodeOf(Path("root/deep/" + favorites))), 0);
}

// The tree lists a folder's sub-folders alone (archives counting when they show), but
// everything in Favorites, where shortcuts to files have their place: a tree that skips the
// container test, as the browser's does, relies on it.
TEST_F(FolderTreeTest, ListingsAskForFoldersOnlyOutsideFavorites)
{
    const std::string favorites = ModelString(IDS_FAVORITES_NAME);
    Folder(favorites + "/inner");
    Folder("plain/inner");
    std::mutex mutex;
    std::map<std::string, BrowseSwitches> asked;
    Context().SetBrowseHook([&](const std::string& path, const BrowseSwitches& switches) {
        std::lock_guard<std::mutex> hold(mutex);
        asked[path] = switches;
    });
    CFolderTree& tree = Tree(1, 1);
    ExpandNow(tree.GetRoot());
    ExpandNow(NodeOf(Path("root/" + favorites)));
    ExpandNow(NodeOf(Path("root/plain")));
    Context().SetBrowseHook(nullptr);
    for (const auto& [path, foldersOnly] : {std::pair<std::string, int>{Path("root"), 1},
                                            {Path("root/plain"), 1},
                                            {Path("root/" + favorites), 0}}) {
        SCOPED_TRACE(path);
        ASSERT_EQ(asked.count(path), 1u);
        EXPECT_EQ(asked[path].foldersOnly, foldersOnly);
        EXPECT_EQ(asked[path].inFavorites, 1 - foldersOnly);
        EXPECT_EQ(asked[path].showArchives, 1);
    }
}

TEST_F(FolderTreeTest, RemovingPathsClearsTheExpandButtonOfAnEmptiedParent)
{
    const std::string solo = Folder("one/solo");
    const std::string first = Folder("two/first");
    Folder("two/second");
    CFolderTree& tree = Tree();
    ExpandNow(tree.GetRoot());
    ExpandNow(NodeOf(Path("root/one")));
    ExpandNow(NodeOf(Path("root/two")));

    char upper[] = "";
    std::string other = Path("root/ONE/solo");
    StringTable paths;
    paths.Add(other.data()); // another case is another folder
    paths.Add(upper);
    EXPECT_EQ(tree.RemovePaths(&paths), 2);
    EXPECT_NE(NodeOf(solo), nullptr);

    Node* soloNode = NodeOf(solo);
    StringTable removal;
    std::string soloPath = solo, firstPath = first;
    removal.Add(soloPath.data());
    removal.Add(firstPath.data());
    EXPECT_EQ(tree.RemovePaths(&removal), 2);
    EXPECT_EQ(recorder_.Count(4, soloNode), 1);
    EXPECT_EQ(NodeOf(solo), nullptr);
    EXPECT_EQ(HasChildren(Path("root/one")), 0);
    EXPECT_EQ(HasChildren(Path("root/two")), 1);
}

TEST_F(FolderTreeTest, ARefreshWithHiddenFoldersHiddenDropsTheirButton)
{
    Folder("top/secrets/.hidden");
    Folder("top/open/visible");
    CFolderTree& tree = Tree(1);
    ExpandNow(tree.GetRoot());
    ExpandNow(NodeOf(Path("root/top")));
    tree.Refresh(0, 0);
    ASSERT_TRUE(recorder_.WaitFor(7, nullptr));
    EXPECT_EQ(HasChildren(Path("root/top/secrets")), 0);
    EXPECT_EQ(HasChildren(Path("root/top/open")), 1);

    // Below an expanded folder, a folder that went away is removed and one that came is added.
    Node* gone = NodeOf(Path("root/top/open"));
    std::filesystem::remove_all(Path("root/top/open"));
    Folder("top/new");
    recorder_.Clear();
    tree.Refresh(0, 0);
    ASSERT_TRUE(recorder_.WaitFor(7, nullptr));
    EXPECT_EQ(recorder_.Count(4, gone), 1);
    EXPECT_EQ(NodeOf(Path("root/top/open")), nullptr);
    EXPECT_NE(NodeOf(Path("root/top/new")), nullptr);
}

// Below an expanded folder, a refresh with a filter turned off drops the rows that the filter
// now keeps out (the archive, then the hidden folder), as a new listing would leave them out,
// and the folders still shown keep their nodes.
TEST_F(FolderTreeTest, ARefreshDropsWhatItsNewSettingsNoLongerShow)
{
    const std::string hidden = Folder("top/.hidden");
    const std::string open = Folder("top/open");
    WriteFile("root/top/photos.zip", "PK");
    const std::string archive = Path("root/top/photos.zip");
    CFolderTree& tree = Tree(1, 1, 1);
    ExpandNow(tree.GetRoot());
    ExpandNow(NodeOf(Path("root/top")));
    Node* openNode = NodeOf(open);
    ASSERT_NE(NodeOf(archive), nullptr);
    ASSERT_NE(NodeOf(hidden), nullptr);
    const struct {
        int archives;
        int hidden;
        bool archiveShown;
        bool hiddenShown;
    } steps[] = {{0, 1, false, true}, {0, 0, false, false}};
    for (const auto& step : steps) {
        SCOPED_TRACE(::testing::Message() << "archives " << step.archives << ", hidden " << step.hidden);
        Node* archiveNode = NodeOf(archive);
        Node* hiddenNode = NodeOf(hidden);
        recorder_.Clear();
        tree.Refresh(step.archives, step.hidden);
        ASSERT_TRUE(recorder_.WaitFor(7, nullptr));
        EXPECT_EQ(NodeOf(archive) != nullptr, step.archiveShown);
        EXPECT_EQ(NodeOf(hidden) != nullptr, step.hiddenShown);
        // Each dropped node's removal is announced, once.
        for (auto [before, shown] : {std::pair{archiveNode, step.archiveShown}, {hiddenNode, step.hiddenShown}})
            if (before)
                EXPECT_EQ(recorder_.Count(4, before), shown ? 0 : 1);
        EXPECT_EQ(NodeOf(open), openNode) << "a folder still shown keeps its node";
    }
}

// A refresh asked for while one runs is not lost: the tree ends up with the settings asked for
// last, and notice 7 comes once, with the number of the last request.
TEST_F(FolderTreeTest, ARefreshAskedForDuringOneFollowsTheLastSettings)
{
    const std::string hidden = Folder("top/.hidden");
    Folder("top/open");
    CFolderTree& tree = Tree(0);
    ExpandNow(tree.GetRoot());
    ExpandNow(NodeOf(Path("root/top")));
    ASSERT_EQ(NodeOf(hidden), nullptr);
    Gate gate;
    std::atomic<bool> first{true};
    DataManager::SetFolderTreeRefreshHook([&](const std::string&) {
        if (first.exchange(false))
            gate.Arrive();
    });
    tree.Refresh(0, 0);
    const bool held = gate.WaitArrived();
    const std::int32_t last = tree.Refresh(0, 1);
    gate.Open();
    const bool refreshed = held && recorder_.WaitFor(7, nullptr);
    DataManager::SetFolderTreeRefreshHook(nullptr);
    ASSERT_TRUE(refreshed);
    EXPECT_NE(NodeOf(hidden), nullptr) << "the hidden folder came with the second request";
    const std::vector<Notice> ends = recorder_.Of(7);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].word, last);
}

// A linked folder is never listed, by an expansion or by a refresh: a link back up the tree
// (as X11 -> . in a bin folder) is not walked round, and the link gets no children.
TEST_F(FolderTreeTest, ARefreshLeavesALinkedFolderUnlisted)
{
    Folder("bin/real");
    std::filesystem::create_directory_symlink(".", Path("root/bin/X11"));
    std::filesystem::create_directory_symlink("bin", Path("root/linked"));
    CFolderTree& tree = Tree();
    ExpandNow(tree.GetRoot());
    ExpandNow(NodeOf(Path("root/bin")));
    Node* loop = NodeOf(Path("root/bin/X11"));
    Node* linked = NodeOf(Path("root/linked"));
    ASSERT_NE(loop, nullptr);
    ASSERT_NE(linked, nullptr);
    std::mutex lock;
    std::vector<std::string> relisted;
    DataManager::SetFolderTreeRefreshHook([&](const std::string& path) {
        std::lock_guard<std::mutex> hold(lock);
        relisted.push_back(path);
    });
    tree.Refresh(0, 1);
    const bool refreshed = recorder_.WaitFor(7, nullptr);
    DataManager::SetFolderTreeRefreshHook(nullptr);
    ASSERT_TRUE(refreshed);
    EXPECT_EQ(Children(loop), 0);
    EXPECT_EQ(Children(linked), 0);
    EXPECT_EQ(HasChildren(Path("root/bin/X11")), 0);
    EXPECT_EQ(HasChildren(Path("root/linked")), 0);
    const std::string loopPath = Context().GetEntry(Path("root/bin/X11"))->GetPath();
    const std::string linkedPath = Context().GetEntry(Path("root/linked"))->GetPath();
    std::lock_guard<std::mutex> hold(lock);
    for (const std::string& path : relisted)
        EXPECT_TRUE(path.rfind(loopPath, 0) != 0 && path.rfind(linkedPath, 0) != 0) << path;
    EXPECT_NE(std::find(relisted.begin(), relisted.end(), Context().GetEntry(Path("root/bin/real"))->GetPath()),
              relisted.end());
}

TEST_F(FolderTreeTest, LocatingExpandsEveryLevelOnTheWay)
{
    const std::string deep = Folder("a/b/c/d");
    CFolderTree& tree = Tree();
    tree.LocateEntry(Context().GetEntry(deep), 7);
    ASSERT_TRUE(recorder_.WaitFor(5, nullptr));
    tree_.reset(); // waits for the locate thread to end
    const std::vector<Notice> located = recorder_.Of(5);
    ASSERT_EQ(located.size(), 1u);
    EXPECT_NE(located[0].node, nullptr);
    EXPECT_EQ(located[0].word, 7);
    EXPECT_EQ(recorder_.Count(3), 4) << "the root, a, b and c";
}

TEST_F(FolderTreeTest, ALocateWithWordZeroCancelsTheOneBefore)
{
    const std::string deep = Folder("a/b/c/d");
    const std::string held = Path("root/a/b");
    Gate gate;
    std::atomic<bool> first{true};
    Context().SetBrowseHook([&](const std::string& path, const BrowseSwitches&) {
        if (path == held && first.exchange(false))
            gate.Arrive();
    });
    CFolderTree& tree = Tree();
    tree.LocateEntry(Context().GetEntry(deep), 5);
    ASSERT_TRUE(gate.WaitArrived());
    tree.LocateEntry(Context().GetEntry(deep), 0);
    gate.Open();
    ASSERT_TRUE(recorder_.WaitFor(5, nullptr));
    tree_.reset();
    const std::vector<Notice> located = recorder_.Of(5);
    ASSERT_EQ(located.size(), 1u);
    EXPECT_EQ(located[0].word, 0);
    EXPECT_NE(located[0].node, nullptr);
    EXPECT_EQ(Context().Browses(held), 2) << "the cut listing is listed again";
}

TEST_F(FolderTreeTest, DestroyingTheTreeWaitsForTheExpansionToSeeItsQuitFlag)
{
    Folder("slow/inner");
    const std::string slow = Path("root/slow");
    Gate gate;
    RefCountPtr<CThreadStore::CQuitThread> quit;
    Context().SetBrowseHook([&](const std::string& path, const BrowseSwitches& switches) {
        if (path == slow) {
            quit = switches.quit;
            gate.Arrive();
        }
    });
    CFolderTree& tree = Tree();
    ExpandNow(tree.GetRoot());
    Node* slowNode = NodeOf(slow);
    tree.QueueExpand(slowNode);
    ASSERT_TRUE(gate.WaitArrived());

    std::atomic<bool> destroyed{false};
    std::thread destroyer([&] {
        tree_.reset();
        destroyed.store(true);
    });
    while (!quit->IsQuitRequested())
        std::this_thread::yield();
    EXPECT_FALSE(destroyed.load()) << "the expansion is still running";
    gate.Open();
    destroyer.join();
    EXPECT_TRUE(destroyed.load());
    EXPECT_EQ(recorder_.Count(3, slowNode), 0) << "the cut expansion announces nothing";
}

// A listing on a slow medium holds up no one who reads the tree: the expansion worker and a
// locate thread list without the tree lock, and the listing arrives as it did.
TEST_F(FolderTreeTest, AFolderBeingListedLeavesTheTreeFree)
{
    const std::string slow = Folder("slow");
    const std::string inner = Folder("slow/a");
    Folder("slow/b");
    const std::string slowPath = Context().GetEntry(slow)->GetPath();
    struct Case {
        const char* lister;
        std::function<void(CFolderTree&, Node*)> start;
        std::int32_t doneCode; // the notice that ends the request
    } cases[] = {
        {"expansion worker", [](CFolderTree& tree, Node* node) { tree.QueueExpand(node); }, 3},
        {"locate thread",
         [&](CFolderTree& tree, Node*) { tree.LocateEntry(Context().GetEntry(inner), 9); }, 5},
    };
    for (const Case& c : cases) {
        CFolderTree& tree = Tree();
        ExpandNow(tree.GetRoot());
        Node* slowNode = NodeOf(slow);
        ASSERT_NE(slowNode, nullptr);
        const int browsesBefore = Context().Browses(slowPath);
        auto hold = Hold(slow);
        recorder_.Clear();
        c.start(tree, slowNode);
        ASSERT_TRUE(hold->arrivals.WaitFor(1)) << c.lister;

        CDirRefTable changed;
        changed.Add(Context().GetEntry(slow));
        const bool free = ReturnsWhileHeld(*hold, [&] {
            // What the trees' handlers of the notices do, and a hint from the browser.
            tree.RefreshEntries(&changed);
            CFolderTree::Lock read(tree);
            EXPECT_EQ(tree.GetHasChildren(slowNode), 1);
            EXPECT_EQ(tree.FindNode(Context().GetEntry(slow)), slowNode);
        });
        EXPECT_TRUE(free) << c.lister << " kept the tree locked while listing";
        EXPECT_EQ(recorder_.Count(9), 1) << c.lister;
        EXPECT_EQ(NoticesBelow(2, slowNode), 0) << c.lister << ": nothing merged before the listing ends";

        hold->release.Open();
        ASSERT_TRUE(recorder_.WaitFor(c.doneCode, c.doneCode == 3 ? slowNode : nullptr)) << c.lister;
        const std::vector<Notice> added = recorder_.Of(2);
        ASSERT_EQ(added.size(), 1u) << c.lister;
        EXPECT_EQ(added[0].parent, slowNode);
        EXPECT_EQ(added[0].nodes, 2);
        EXPECT_EQ(Children(slowNode), 2);
        EXPECT_EQ(tree.GetHasChildren(slowNode), 1);
        EXPECT_EQ(Context().Browses(slowPath) - browsesBefore, 1) << c.lister;
        if (c.doneCode == 5) {
            ASSERT_EQ(recorder_.Of(5).size(), 1u);
            EXPECT_EQ(recorder_.Of(5)[0].node, NodeOf(inner));
            EXPECT_EQ(recorder_.Of(5)[0].word, 9);
        }
        Context().HoldListings(slowPath, nullptr);
    }
}

// What happens to a node while its folder is listed decides what the listing may still do.
TEST_F(FolderTreeTest, AListingIsMergedOnlyIntoTheNodeAsItWasListed)
{
    const std::string slow = Folder("slow");
    Folder("slow/a");
    Folder("slow/.b");
    const std::string other = Folder("other");
    struct Case {
        const char* meanwhile;
        std::function<void(CFolderTree&, Node*)> change;
        bool removed;
        int children;   // below the node afterwards
        int added;      // notices 2 below it
        int againBelow; // notices 8 below it
        int expanded;   // notices 3 of it
    } cases[] = {
        // Another thread listed it first: its children are announced again, never doubled.
        {"listed", [this](CFolderTree&, Node* node) { ExpandNow(node); }, false, 2, 1, 2, 2},
        // The listing followed the old filters: listed again with the new ones.
        {"hidden folders hidden",
         [this](CFolderTree& tree, Node*) {
             tree.Refresh(0, 0);
             ASSERT_TRUE(recorder_.WaitFor(7, nullptr));
         },
         false, 1, 1, 0, 1},
        // Its removal was announced; the listing goes unsaid.
        {"removed",
         [&slow](CFolderTree& tree, Node*) {
             std::string path = slow;
             StringTable paths;
             paths.Add(path.data());
             tree.RemovePaths(&paths);
         },
         true, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CFolderTree& tree = Tree();
        ExpandNow(tree.GetRoot());
        Node* slowNode = NodeOf(slow);
        Node* otherNode = NodeOf(other);
        ASSERT_TRUE(slowNode && otherNode);
        auto hold = Hold(slow);
        recorder_.Clear();
        {
            // Both are queued before the worker takes the first: the second tells that the
            // worker is done with the first.
            CFolderTree::Lock both(tree);
            tree.QueueExpand(slowNode);
            tree.QueueExpand(otherNode);
        }
        ASSERT_TRUE(hold->arrivals.WaitFor(1)) << c.meanwhile;
        const bool free = ReturnsWhileHeld(*hold, [&] { c.change(tree, slowNode); });
        ASSERT_TRUE(free) << c.meanwhile << ": the tree was locked while listing";
        hold->release.Open();
        ASSERT_TRUE(recorder_.WaitFor(3, otherNode)) << c.meanwhile;
        EXPECT_EQ(NoticesBelow(2, slowNode), c.added) << c.meanwhile;
        EXPECT_EQ(NoticesBelow(8, slowNode), c.againBelow) << c.meanwhile;
        EXPECT_EQ(recorder_.Count(3, slowNode), c.expanded) << c.meanwhile;
        EXPECT_EQ(NodeOf(slow) == nullptr, c.removed) << c.meanwhile;
        if (!c.removed) {
            EXPECT_EQ(Children(slowNode), c.children) << c.meanwhile;
        }
        Context().HoldListings(Context().GetEntry(slow)->GetPath(), nullptr);
    }
}

// A locate that cancels (word 0) drops the expansions asked for before it, not those asked
// for while the cut listing is still winding down; each ends in its notice all the same.
TEST_F(FolderTreeTest, ACancelDropsOnlyTheExpansionsAskedForBeforeIt)
{
    const std::string slow = Folder("slow/inner");
    const std::string before = Folder("before");
    const std::string after = Folder("after");
    CFolderTree& tree = Tree();
    ExpandNow(tree.GetRoot());
    Node* slowNode = NodeOf(Path("root/slow"));
    Node* beforeNode = NodeOf(before);
    Node* afterNode = NodeOf(after);
    auto hold = Hold(Path("root/slow"));
    {
        CFolderTree::Lock both(tree);
        tree.QueueExpand(slowNode);
        tree.QueueExpand(beforeNode);
    }
    ASSERT_TRUE(hold->arrivals.WaitFor(1));
    const bool free = ReturnsWhileHeld(*hold, [&] {
        tree.LocateEntry(Context().GetEntry(before), 0);
        tree.QueueExpand(afterNode);
    });
    ASSERT_TRUE(free) << "the tree was locked while listing";
    ASSERT_TRUE(recorder_.WaitFor(5, beforeNode));
    hold->release.Open();
    ASSERT_TRUE(recorder_.WaitFor(3, afterNode));
    // Each request ends once: the cut one and the one asked for before the cancel unlisted.
    const auto ends = [&](Node* node, std::int32_t word) {
        int count = 0;
        for (const Notice& notice : recorder_.Of(3))
            count += notice.node == node && notice.word == word;
        return count;
    };
    EXPECT_EQ(ends(slowNode, 0), 0) << "the cut expansion announces no listing";
    EXPECT_EQ(ends(beforeNode, 0), 0) << "asked for before the cancel";
    EXPECT_EQ(ends(slowNode, CFolderTree::kExpansionDropped), 1);
    EXPECT_EQ(ends(beforeNode, CFolderTree::kExpansionDropped), 1);
    EXPECT_EQ(ends(afterNode, 0), 1);
    EXPECT_EQ(Children(slowNode), 0);
}
