#pragma once
// DataManager::CFolderTree, the model behind every folder tree of the program: a tree of
// folder entries that expands nodes on demand, finds out in the background whether a node
// has children, brings itself back in step with the file system and opens the path down to
// a folder, telling its observers through tree notices.
//
// Notices (CDirEntryTree::TreeNotice): 1 a node added, 2 nodes added below a parent, 3 a node
// expanded (the end of each queued expansion of a node that is still there; word 1 when it was
// dropped or cut short unlisted), 4 a node being removed, 5 a located node with the request
// word, 6 the probe found no children (or the entry is excluded from the catalogue), 7 the
// whole tree refreshed (the word: the number of the last refresh request it followed), 8 an
// existing child announced again, 9 and 10 nodes whose entries changed (10 with the word).
//
// Threads: the user-interface thread calls the queue, locate, refresh and find operations;
// the browser's change hints arrive on the thread that raised them. A children-probe worker
// and an expansion worker (below normal), a refresh worker and short-lived locate threads
// (above normal) do the rest; all are thread-library threads. Notices go out on the thread
// that made the change, with the tree lock held: observers hand them to their own thread and
// never wait for a worker. The tree lock guards the node links and fields and is taken before
// a queue's or a counter's lock. The expansion worker and the locate threads list a folder
// without the tree lock and take it again only to merge the listing, so a slow medium never
// holds up a thread that reads the tree. Queued requests and listings in progress hold a
// node through a ticket that the node's removal cancels, so a removed node is never used.

#include "core/Locks.h"
#include "core/Observer.h"
#include "core/ThreadLib.h"
#include "model/EntryTree.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace DataManager {

// Tests only: called on the refresh worker with each folder's path as it is listed again, away
// from the tree lock. Null (the default) for none.
void SetFolderTreeRefreshHook(std::function<void(const std::string& path)> hook);

class CFolderTree : public CDirEntryTree {
public:
    class CFolderTreeNode;

    // What a queued request holds of its node: cleared when the node goes.
    struct NodeTicket {
        CFolderTreeNode* node;
    };

    class CFolderTreeNode : public CDirEntryTreeNode {
    public:
        explicit CFolderTreeNode(DirEntryRefCountPtr entry);
        ~CFolderTreeNode() override;

        std::int32_t expanded = 0;
        std::int32_t inFavorites = 0;
        std::int32_t hasChildren = 1;
        // A view asked for the node to be listed afresh (QueueRelist); the expansion worker
        // takes the request.
        std::int32_t relist = 0;
        const std::shared_ptr<NodeTicket> ticket;
    };

    // The word of notice 3 for a queued expansion that ended without its listing.
    static constexpr std::int32_t kExpansionDropped = 1;

    // No worker starts before the first request of its kind.
    CFolderTree(DirEntryRefCountPtr rootEntry, ::CDataManagerContext* context, int showArchives, int skipContainerTest,
                int showHidden);
    // Stops the workers and waits until every one has seen its quit flag and ended.
    ~CFolderTree() override;

    CTree::Node* AddEntryNode(CTree::Node* parent, DirEntryRefCountPtr entry, int notify, int favorites) override;
    void QueueExpand(CTree::Node* node) override;
    // As QueueExpand, but a node listed before is listed again, for a view that shows it anew
    // (a chooser opened again): folders made since get nodes, announced in notice 2 after its
    // known children in notices 8. A shortcut's node is never listed.
    void QueueRelist(CTree::Node* node);
    void QueueChildrenProbe(CTree::Node* node) override;
    void UpdateEntries(CDirRefTable* entries, std::intptr_t word) override;
    // A word of 0 first cancels the expansion in progress (the queued ones are dropped, each
    // ending in notice 3 with kExpansionDropped) and every earlier locate.
    void LocateEntry(DirEntryRefCountPtr entry, std::int32_t word) override;
    void AddChildEntries(DirEntryRefCountPtr folder, CDirRefTable* entries) override;
    int RemovePaths(StringTable* paths) override;
    void RefreshEntries(CDirRefTable* entries) override;
    void RemoveNode(CTree::Node* node) override;

    // Asks for a refresh of the whole tree with new filter settings and answers the request's
    // number. Requests made while one is waiting or running join it: the refresh runs again
    // with the settings asked for last, and notice 7 comes once it has followed them all.
    std::int32_t Refresh(int showArchives, int showHidden);
    // Notice 8 for every parent-child pair below node (the root for null), each child
    // followed by its own subtree.
    void NotifyAllChildren(CTree::Node* node);
    // Lists the node's children (announces them again when listed already); 1, or 0 when the
    // listing was cut short. The caller holds the tree lock, which stays held while the
    // folder is listed.
    int ExpandNode(CTree::Node* node, RefCountPtr<CThreadStore::CQuitThread> quit);

    // Finding: the start itself first, then each child's subtree. Paths compare exactly.
    CTree::Node* FindNode(const DirEntryRefCountPtr& entry);
    CTree::Node* FindNodeByEntry(CTree::Node* start, const DirEntryRefCountPtr& entry);
    // The entry's node, found now rather than by a locate in the background: from the nearest
    // ancestor that has a node, each node on the way down is listed unless it was (a listing
    // the expansion worker has not reached yet is made here), and a folder missing from a
    // listing made before it existed is added and announced. None when the entry has no place
    // in the tree. The caller holds the tree lock; the listings run on its thread.
    CTree::Node* ListDownTo(const DirEntryRefCountPtr& entry);
    CTree::Node* FindNodeByPath(CTree::Node* start, const std::string& path);
    CTree::Node* FindChildByPath(CTree::Node* parent, const std::string& path);
    CTree::Node* FindDescendantByPath(CTree::Node* parent, const std::string& path);
    CTree::Node* FindByPath(CTree::Node* parent, const std::string& path, bool recursive);

    int GetHasChildren(CTree::Node* node);
    int IsInFavorites(CTree::Node* node);

    // Holds the tree lock for a scope, for callers that read node fields.
    class Lock {
    public:
        explicit Lock(CFolderTree& tree) : section_(tree.treeLock) { section_.Enter(); }
        ~Lock() { section_.Leave(); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        CriticalSection& section_;
    };

private:
    struct LocateRequest;
    struct Listing;
    struct FolderLook;
    using Ticket = std::shared_ptr<NodeTicket>;
    using Quit = RefCountPtr<CThreadStore::CQuitThread>;

    static CFolderTreeNode* AsFolderNode(CTree::Node* node) { return static_cast<CFolderTreeNode*>(node); }
    // The thread function of a worker that runs Run on the tree.
    template <void (CFolderTree::*Run)()> static unsigned Worker(void* tree)
    {
        (static_cast<CFolderTree*>(tree)->*Run)();
        return 0;
    }
    static unsigned LocateThread(void* request);
    // A worker's queue of node tickets, under its own lock.
    static void Enqueue(std::mutex& lock, std::deque<Ticket>& queue, CTree::Node* node);
    // The oldest ticket; none when the queue is empty.
    static Ticket Dequeue(std::mutex& lock, std::deque<Ticket>& queue);
    static void ClearQueue(std::mutex& lock, std::deque<Ticket>& queue);
    // Moves the queued expansions to the dropped ones.
    void DropQueuedExpansions();
    void RunProbes();
    void RunExpansions();
    void RunRefreshes();
    void RunLocate(LocateRequest& request);
    bool LocateByClimbing(LocateRequest& request, CTree::Node** found);
    // Collects the entry's ancestors from its parent up to the nearest one that has a node
    // (*found); false when none has one or the quit flag (when given) is set.
    bool ClimbToNode(const DirEntryRefCountPtr& entry, CThreadStore::CQuitThread* quit,
                     std::vector<DirEntryRefCountPtr>* chain, CTree::Node** found);
    // The parent's child for the entry, the parent listed first when it was not; a child
    // missing from the listing is added.
    CTree::Node* ListedChild(CTree::Node* parent, const DirEntryRefCountPtr& entry);
    // Starts a worker when its thread id is 0.
    void StartWorker(DWORD& thread, ThreadFunction function, CWhenZero<int>& pending, LONG priority);
    void EndWorker(CThreadStore::CQuitThread& quit);
    void StopWorkers();
    // Under the tree lock; leaves it as soon as the node's fields are read.
    int ProbeHasChildren(CFolderTreeNode* node);
    // As ExpandNode, but the tree lock, held once by the caller, is left while the folder is
    // listed; the listing is merged only into a node that is still there and unlisted, with
    // the filters it was listed with.
    int ExpandLeavingLock(CTree::Node* node, const Quit& quit);
    // The expansion worker's listing of a node: afresh when a view asked for it.
    int RunExpansion(CFolderTreeNode* node, const Quit& quit);
    // As ExpandLeavingLock, for a node listed before: the known children are announced again
    // and the folders missing from them merged.
    int RelistLeavingLock(CFolderTreeNode* node, const Quit& quit);
    // An expansion that needs no listing: no node or entry, a shortcut in favorites without a
    // target, or a node listed already, whose children are announced again. Under the tree
    // lock; true when settled, with the result.
    bool SettleWithoutListing(CFolderTreeNode* node, int* result);
    Listing ListingOf(CFolderTreeNode* node);
    // Lists the folder and keeps the entries that may become nodes; touches no node.
    void List(Listing& listing, const Quit& quit);
    // Under the tree lock: the listed entries become the node's children, announced in
    // notices 2 and 3.
    int MergeListing(CFolderTreeNode* node, const Listing& listing, const Quit& quit);
    // Under the tree lock.
    CTree::Node* AppendNode(CFolderTreeNode* parent, DirEntryRefCountPtr entry);
    // The filters keep the entry out of the tree: an archive while they are hidden (outside
    // favorites), a hidden folder while they are hidden (a volume root is always shown).
    static bool FilteredOut(const DirEntryRefCountPtr& entry, int favorites, int archives, int hidden);
    bool RefreshSubtree(CTree::Node* node, CThreadStore::CQuitThread& quit);
    FolderLook LookOf(CFolderTreeNode* node);
    static void Look(FolderLook& look);
    bool MergeLook(const FolderLook& look, CThreadStore::CQuitThread& quit);
    // A child of the looked-at folder that the tree no longer shows.
    static bool ShouldDrop(const DirEntryRefCountPtr& entry, const FolderLook& look);
    void NotifyChildAgain(CTree::Node* child, CTree::Node* parent);
    void SendNotice(std::int32_t code, CTree::Node* parent, CTree::Node* node, const Table<CTree::Node>* nodes,
                    std::int32_t word);
    static Quit NewQuit();

    CriticalSection treeLock;
    std::mutex probeQueueLock;
    std::deque<Ticket> probeQueue;
    CWhenZero<int> probePending;
    DWORD probeThread = 0;
    RefCountPtr<CThreadStore::CQuitThread> probeQuit;
    CThreadStore threads;
    std::mutex expandQueueLock;
    std::deque<Ticket> expandQueue;
    // Requests a cancel took from the queue, under its lock; each keeps its wake-up, which
    // sends its end.
    std::deque<Ticket> droppedExpansions;
    CWhenZero<int> expandPending;
    DWORD expandThread = 0;
    RefCountPtr<CThreadStore::CQuitThread> expandQuit;
    std::mutex currentExpansionLock; // so that a locate can cancel while the worker holds the tree
    RefCountPtr<CThreadStore::CQuitThread> currentExpansionQuit;
    CWhenZero<int> refreshPending;
    // The number of the last refresh request, under the tree lock.
    std::int32_t refreshesAsked = 0;
    DWORD refreshThread = 0;
    RefCountPtr<CThreadStore::CQuitThread> refreshQuit;
    ::CDataManagerContext* context;
    // Shared with the workers, whose last step is its decrement: the destructor may free the
    // tree as soon as the count is 0, while the counter's change is still finishing.
    std::shared_ptr<CWhenZero<int>> runningWorkers = std::make_shared<CWhenZero<int>>();
    int showArchives;
    int showHidden;
    std::string favoritesName;
    int skipContainerTest;
    std::string networkName;
};

} // namespace DataManager
