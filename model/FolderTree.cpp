#include "model/FolderTree.h"

#include "core/ThreadLib.h"
#include "model/DataManagerContext.h"
#include "model/FileFolder.h"
#include "model/ModelResources.h"
#include "model/ShellGlobals.h"
#include "model/VirtualFolder.h"

#include <filesystem>
#include <functional>
#include <mutex>
#include <vector>

namespace DataManager {

namespace {

bool IsRemovableOrNetwork(UINT type)
{
    return type == DRIVE_REMOVABLE || type == DRIVE_REMOTE;
}

UINT DriveTypeOf(const RefCountPtr<CVirtualFolder>& folder)
{
    return folder ? folder->GetDriveType() : 0;
}

// A directory holds anything at all.
bool HasAnyItem(const std::string& path)
{
    std::error_code error;
    std::filesystem::directory_iterator items(path, error);
    return !error && items != std::filesystem::directory_iterator();
}

} // namespace

struct CFolderTree::LocateRequest {
    CFolderTree* tree;
    DirEntryRefCountPtr entry;
    std::int32_t word;
    Quit quit;
};

// What an expansion lists: read from the node under the tree lock, filled without it.
// A refresh's look at one node's folder: read under the tree lock, answered away from it.
struct CFolderTree::FolderLook {
    Ticket ticket;
    DirEntryRefCountPtr entry;
    std::int32_t inFavorites = 0;
    bool expanded = false;
    int showArchives = 0;
    int showHidden = 0;
    // The node's children when it was read, with their entries.
    std::vector<std::pair<Ticket, DirEntryRefCountPtr>> children;
    // The answers.
    RefCountPtr<CVirtualFolder> folder;
    UINT driveType = 0;
    bool volumeRoot = false;
    bool notListed = false; // a removable, network or archive folder keeps its children
    bool hasChildren = false;
    CDirRefTable listed;
    std::vector<Ticket> gone;
};

struct CFolderTree::Listing {
    DirEntryRefCountPtr entry;
    std::int32_t inFavorites = 0;
    int showArchives = 0;
    int showHidden = 0;
    std::int32_t listedCount = 0;
    // The listed entries that the filters let into the tree, in the listing's order.
    std::vector<DirEntryRefCountPtr> admitted;
};

CFolderTree::CFolderTreeNode::CFolderTreeNode(DirEntryRefCountPtr entry)
    : CDirEntryTreeNode(std::move(entry)), ticket(std::make_shared<NodeTicket>(NodeTicket{this}))
{
    if (this->entry && this->entry->IsShortcut()) {
        expanded = 1;
        hasChildren = 0;
    }
}

// Nodes are deleted under the tree lock (or once the workers have ended), which is also where
// queued requests read their tickets.
CFolderTree::CFolderTreeNode::~CFolderTreeNode()
{
    ticket->node = nullptr;
}

CFolderTree::CFolderTree(DirEntryRefCountPtr rootEntry, CDataManagerContext* context, int showArchives,
                         int skipContainerTest, int showHidden)
    : CDirEntryTree(new CFolderTreeNode(std::move(rootEntry))), probeQuit(NewQuit()), expandQuit(NewQuit()),
      refreshQuit(NewQuit()), context(context), showArchives(showArchives), showHidden(showHidden),
      favoritesName(ModelString(IDS_FAVORITES_NAME)), skipContainerTest(skipContainerTest)
{
    GetSpecialFolderNames(SpecialShellFolder::Network, &networkName, nullptr);
}

CFolderTree::~CFolderTree()
{
    StopWorkers();
    runningWorkers->ZeroEvent().Wait(INFINITE);
}

CFolderTree::Quit CFolderTree::NewQuit()
{
    return Quit(new CThreadStore::CQuitThread);
}

// ---- Workers

void CFolderTree::StartWorker(DWORD& thread, ThreadFunction function, CWhenZero<int>& pending, LONG priority)
{
    if (thread)
        return;
    runningWorkers->Increment();
    pending.Set(0);
    const DWORD id = ThreadLib::CreateThread(function, this);
    if (!id) {
        runningWorkers->Decrement();
        return;
    }
    ThreadLib::SetThreadPriority(id, priority);
    thread = id;
    ThreadLib::StartThread(id);
}

// The last touch of the tree by a worker: the destructor may go on once the count is 0.
void CFolderTree::EndWorker(CThreadStore::CQuitThread& quit)
{
    quit.Unregister();
    std::shared_ptr<CWhenZero<int>> counter = runningWorkers;
    counter->Decrement();
}

void CFolderTree::StopWorkers()
{
    threads.QuitAll(false);
    Quit current;
    {
        std::lock_guard<std::mutex> hold(currentExpansionLock);
        current = currentExpansionQuit;
    }
    for (CThreadStore::CQuitThread* quit : {probeQuit.Get(), expandQuit.Get(), refreshQuit.Get(), current.Get()}) {
        if (quit)
            quit->SetQuit(1);
    }
    for (DWORD thread : {probeThread, expandThread, refreshThread}) {
        if (thread)
            ThreadLib::SetThreadPriority(thread, kThreadPriorityAboveNormal);
    }
    probePending.Increment();
    expandPending.Increment();
    refreshPending.Increment();
    probeThread = 0;
    expandThread = 0;
}

void CFolderTree::Enqueue(std::mutex& lock, std::deque<Ticket>& queue, CTree::Node* node)
{
    std::lock_guard<std::mutex> hold(lock);
    queue.push_back(AsFolderNode(node)->ticket);
}

CFolderTree::Ticket CFolderTree::Dequeue(std::mutex& lock, std::deque<Ticket>& queue)
{
    std::lock_guard<std::mutex> hold(lock);
    if (queue.empty())
        return Ticket();
    Ticket ticket = queue.front();
    queue.pop_front();
    return ticket;
}

void CFolderTree::ClearQueue(std::mutex& lock, std::deque<Ticket>& queue)
{
    std::lock_guard<std::mutex> hold(lock);
    queue.clear();
}

void CFolderTree::QueueChildrenProbe(CTree::Node* node)
{
    if (!node)
        return;
    StartWorker(probeThread, &CFolderTree::Worker<&CFolderTree::RunProbes>, probePending, kThreadPriorityBelowNormal);
    Enqueue(probeQueueLock, probeQueue, node);
    probePending.Increment();
}

void CFolderTree::RunProbes()
{
    for (;;) {
        probePending.NonZeroEvent().Wait(INFINITE);
        probePending.Decrement();
        treeLock.Enter();
        if (probeQuit->IsQuitRequested()) {
            treeLock.Leave();
            break;
        }
        const Ticket ticket = Dequeue(probeQueueLock, probeQueue);
        if (!ticket || !ticket->node) {
            treeLock.Leave();
            continue;
        }
        DirEntryRefCountPtr entry = ticket->node->entry;
        const bool excluded = entry && entry->IsExcluded();
        const int answer = ProbeHasChildren(ticket->node);
        treeLock.Enter();
        if (probeQuit->IsQuitRequested()) {
            treeLock.Leave();
            break;
        }
        if (CFolderTreeNode* node = ticket->node) {
            node->hasChildren = answer;
            if (answer == 0 || excluded)
                SendNotice(6, nullptr, node, nullptr, 0);
        }
        treeLock.Leave();
    }
    ClearQueue(probeQueueLock, probeQueue);
    EndWorker(*probeQuit);
}

int CFolderTree::ProbeHasChildren(CFolderTreeNode* node)
{
    if (node->expanded) {
        const int answer = node->GetFirstChild() != nullptr;
        treeLock.Leave();
        return answer;
    }
    DirEntryRefCountPtr entry = node->entry;
    const bool inFavorites = node->inFavorites != 0;
    // The view's choices are read under the lock: a refresh changes them meanwhile.
    const bool archives = showArchives != 0;
    const int hidden = showHidden;
    treeLock.Leave();
    DirEntryRefCountPtr parent;
    if (!entry || !entry->GetParentEntry(parent, inFavorites) || !parent)
        return 0;
    // The computers and shares of the network folder are not asked.
    if (parent->GetTitle() == networkName)
        return 1;
    if (!(inFavorites ? entry->IsContainer(false, true) : entry->IsContainer(true)))
        return 0;
    if (entry->IsArchive())
        return 1;
    RefCountPtr<CVirtualFolder> folder;
    entry->OpenAsFolder(folder);
    const UINT type = DriveTypeOf(folder);
    if ((IsRemovableOrNetwork(type) || type == DRIVE_CDROM) && entry->IsVolumeRoot())
        return 1;
    if (inFavorites)
        return HasAnyItem(entry->GetPath(true));
    return entry->HasSubfolders(archives, hidden);
}

void CFolderTree::QueueExpand(CTree::Node* node)
{
    if (!node)
        return;
    StartWorker(expandThread, &CFolderTree::Worker<&CFolderTree::RunExpansions>, expandPending,
                kThreadPriorityBelowNormal);
    Lock hold(*this);
    Enqueue(expandQueueLock, expandQueue, node);
    expandPending.Increment();
}

void CFolderTree::QueueRelist(CTree::Node* node)
{
    if (!node)
        return;
    {
        Lock hold(*this);
        AsFolderNode(node)->relist = 1;
    }
    QueueExpand(node);
}

void CFolderTree::RunExpansions()
{
    for (;;) {
        expandPending.NonZeroEvent().Wait(INFINITE);
        treeLock.Enter();
        expandPending.Decrement();
        if (expandQuit->IsQuitRequested()) {
            treeLock.Leave();
            break;
        }
        if (const Ticket dropped = Dequeue(expandQueueLock, droppedExpansions)) {
            if (dropped->node)
                NotifySelect(dropped->node, kExpansionDropped);
            treeLock.Leave();
            continue;
        }
        const Ticket ticket = Dequeue(expandQueueLock, expandQueue);
        Quit quit = NewQuit();
        {
            std::lock_guard<std::mutex> hold(currentExpansionLock);
            currentExpansionQuit = quit;
        }
        // A locate that cancels this expansion has dropped the requests queued before it. The
        // views wait for the end of each request they made, listed or not.
        if (ticket && ticket->node && !RunExpansion(ticket->node, quit) && ticket->node &&
            !expandQuit->IsQuitRequested())
            NotifySelect(ticket->node, kExpansionDropped);
        if (expandQuit->IsQuitRequested()) {
            treeLock.Leave();
            break;
        }
        {
            std::lock_guard<std::mutex> hold(currentExpansionLock);
            currentExpansionQuit = Quit();
        }
        treeLock.Leave();
    }
    ClearQueue(expandQueueLock, expandQueue);
    ClearQueue(expandQueueLock, droppedExpansions);
    expandPending.Set(0);
    EndWorker(*expandQuit);
}

std::int32_t CFolderTree::Refresh(int archives, int hidden)
{
    StartWorker(refreshThread, &CFolderTree::Worker<&CFolderTree::RunRefreshes>, refreshPending,
                kThreadPriorityNormal);
    Lock hold(*this);
    showArchives = archives;
    showHidden = hidden;
    if (refreshPending.Get() == 0)
        refreshPending.Increment();
    return ++refreshesAsked;
}

void CFolderTree::RunRefreshes()
{
    for (;;) {
        refreshPending.NonZeroEvent().Wait(INFINITE);
        treeLock.Enter();
        if (refreshQuit->IsQuitRequested())
            break;
        // The settings may change while the tree is walked (the lock is left for each folder):
        // a walk that began before the last request is made again.
        std::int32_t followed = 0;
        do {
            followed = refreshesAsked;
            RefreshSubtree(GetRoot(), *refreshQuit);
        } while (!refreshQuit->IsQuitRequested() && followed != refreshesAsked);
        if (refreshQuit->IsQuitRequested())
            break;
        SendNotice(7, nullptr, nullptr, nullptr, followed);
        refreshPending.Decrement();
        treeLock.Leave();
    }
    const std::int32_t asked = refreshesAsked;
    treeLock.Leave();
    refreshPending.Set(0);
    SendNotice(7, nullptr, nullptr, nullptr, asked);
    EndWorker(*refreshQuit);
}

// ---- Expanding and refreshing

bool CFolderTree::FilteredOut(const DirEntryRefCountPtr& entry, int favorites, int archives, int hidden)
{
    if (!favorites && !archives && entry->IsArchive())
        return true;
    return !hidden && entry->IsHidden() && !entry->IsVolumeRoot();
}

CTree::Node* CFolderTree::AppendNode(CFolderTreeNode* parent, DirEntryRefCountPtr entry)
{
    auto* node = new CFolderTreeNode(std::move(entry));
    node->inFavorites = parent == GetRoot() ? GetNodeText(node) == favoritesName : parent->inFavorites;
    AddChild(parent, node);
    return node;
}

CTree::Node* CFolderTree::AddEntryNode(CTree::Node* parent, DirEntryRefCountPtr entry, int notify, int favorites)
{
    if (!parent || !entry)
        return nullptr;
    if (FilteredOut(entry, favorites, showArchives, showHidden))
        return nullptr;
    Lock hold(*this);
    CFolderTreeNode* folderParent = AsFolderNode(parent);
    if (!folderParent->expanded) {
        ExpandNode(parent, NewQuit());
        return nullptr;
    }
    if (!skipContainerTest && !entry->IsContainer(false, true))
        return nullptr;
    // A folder may be reported twice (its parent's listing and a notice that it was made race):
    // it keeps the one node.
    for (CTree::Node* child = parent->GetFirstChild(); child; child = child->GetNextSibling())
        if (AsFolderNode(child)->entry && AsFolderNode(child)->entry->IsSame(entry))
            return nullptr;
    CTree::Node* node = AppendNode(folderParent, std::move(entry));
    if (notify)
        NotifyNodeAdded(node, parent);
    return node;
}

int CFolderTree::ExpandNode(CTree::Node* treeNode, Quit quit)
{
    CFolderTreeNode* node = treeNode ? AsFolderNode(treeNode) : nullptr;
    int result = 0;
    if (SettleWithoutListing(node, &result))
        return result;
    Listing listing = ListingOf(node);
    List(listing, quit);
    return MergeListing(node, listing, quit);
}

int CFolderTree::ExpandLeavingLock(CTree::Node* treeNode, const Quit& quit)
{
    const Ticket ticket = treeNode ? AsFolderNode(treeNode)->ticket : Ticket();
    for (;;) {
        CFolderTreeNode* node = ticket ? ticket->node : nullptr;
        int result = 0;
        if (SettleWithoutListing(node, &result))
            return result;
        Listing listing = ListingOf(node);
        // A network mount, a disc spinning up or a folder of very many files may take long to
        // list: the user-interface thread reads the tree meanwhile.
        treeLock.Leave();
        List(listing, quit);
        treeLock.Enter();
        // Removed meanwhile: its removal was announced, and nothing more is said of it. Cut
        // short: the node stays unlisted.
        if (!ticket->node || (quit && quit->IsQuitRequested()))
            return 0;
        // Listed meanwhile (its children are announced again), or the filters changed, which
        // the listing must follow (listed again).
        if (node->expanded || listing.showArchives != showArchives || listing.showHidden != showHidden)
            continue;
        return MergeListing(node, listing, quit);
    }
}

int CFolderTree::RunExpansion(CFolderTreeNode* node, const Quit& quit)
{
    const bool relist = node->relist != 0;
    node->relist = 0;
    return relist ? RelistLeavingLock(node, quit) : ExpandLeavingLock(node, quit);
}

int CFolderTree::RelistLeavingLock(CFolderTreeNode* start, const Quit& quit)
{
    const Ticket ticket = start->ticket;
    for (;;) {
        CFolderTreeNode* node = ticket->node;
        if (!node || !node->expanded || !node->entry || node->entry->IsShortcut())
            return ExpandLeavingLock(node, quit);
        Listing listing = ListingOf(node);
        treeLock.Leave();
        List(listing, quit);
        treeLock.Enter();
        if (!ticket->node || (quit && quit->IsQuitRequested()))
            return 0;
        if (listing.showArchives != showArchives || listing.showHidden != showHidden)
            continue;
        for (CTree::Node* child = node->GetFirstChild(); child; child = child->GetNextSibling())
            NotifyChildAgain(child, node);
        return MergeListing(node, listing, quit);
    }
}

bool CFolderTree::SettleWithoutListing(CFolderTreeNode* node, int* result)
{
    *result = 0;
    if (!node || !node->entry)
        return true;
    const DirEntryRefCountPtr& entry = node->entry;
    if (node->inFavorites && entry->IsShortcut() && !entry->GetShortcutTarget())
        return true;
    if (!node->expanded)
        return false;
    for (CTree::Node* child = node->GetFirstChild(); child; child = child->GetNextSibling())
        NotifyChildAgain(child, node);
    NotifySelect(node);
    *result = 1;
    return true;
}

CFolderTree::Listing CFolderTree::ListingOf(CFolderTreeNode* node)
{
    Listing listing;
    listing.entry = node->entry;
    listing.inFavorites = node->inFavorites;
    listing.showArchives = showArchives;
    listing.showHidden = showHidden;
    return listing;
}

void CFolderTree::List(Listing& listing, const Quit& quit)
{
    CDirRefTable listed;
    BrowseSwitches switches;
    switches.quit = quit;
    switches.showArchives = listing.showArchives;
    switches.inFavorites = listing.inFavorites;
    // A folder's sub-folders (and archives when they show as folders); in Favorites everything,
    // shortcuts to files too.
    switches.foldersOnly = listing.inFavorites ? 0 : 1;
    listing.entry->Browse(listed, switches);
    listing.listedCount = listed.GetCount();
    // The entries' answers are cached as they are asked, so the merge under the tree lock
    // does not go to the medium again.
    for (std::int32_t i = 0; i < listed.GetCount(); ++i) {
        if (quit && quit->IsQuitRequested())
            return;
        const DirEntryRefCountPtr& entry = listed[i];
        if (!entry || FilteredOut(entry, listing.inFavorites, listing.showArchives, listing.showHidden))
            continue;
        if (skipContainerTest || entry->IsContainer(false, true))
            listing.admitted.push_back(entry);
    }
}

int CFolderTree::MergeListing(CFolderTreeNode* node, const Listing& listing, const Quit& quit)
{
    // A listing cut short is no listing: the node stays as it was (unlisted, to be listed again
    // later, or listed as before).
    if (quit && quit->IsQuitRequested())
        return 0;
    const std::int32_t wasExpanded = node->expanded;
    node->expanded = 1;
    // A folder may be reported twice (its parent's listing and a notice that it was made
    // race): only a child that was there before this merge can be its twin.
    std::vector<CFolderTreeNode*> before;
    for (CTree::Node* child = node->GetFirstChild(); child; child = child->GetNextSibling())
        before.push_back(AsFolderNode(child));
    Table<CTree::Node> made;
    for (const DirEntryRefCountPtr& entry : listing.admitted) {
        if (quit && quit->IsQuitRequested()) {
            // Nodes of a listing cut short were never announced: they go, so that the next
            // listing does not add them twice.
            for (std::int32_t k = 0; k < made.GetCount(); ++k)
                CTree::RemoveNode(made[k]);
            node->expanded = wasExpanded;
            return 0;
        }
        bool twin = false;
        for (CFolderTreeNode* child : before)
            twin = twin || (child->entry && child->entry->IsSame(entry));
        if (!twin)
            made.Add(AppendNode(node, entry));
    }
    node->hasChildren = listing.listedCount > 0;
    NotifyChildrenAdded(node, made);
    NotifySelect(node);
    return 1;
}

bool CFolderTree::ShouldDrop(const DirEntryRefCountPtr& entry, const FolderLook& look)
{
    if (!entry)
        return false;
    // A filter turned off since the child was listed: it goes, as a listing made now would
    // leave it out.
    if (FilteredOut(entry, look.inFavorites, look.showArchives, look.showHidden))
        return true;
    if (look.folder) {
        if (look.folder->IsMyComputer() || look.folder->IsNetwork() || look.volumeRoot ||
            IsRemovableOrNetwork(look.driveType))
            return false;
        return !entry->Exists(true) && !entry->IsOffline();
    }
    return !entry->Exists(true);
}

// Under the tree lock: what a look at the node's folder needs, read before the lock is left.
CFolderTree::FolderLook CFolderTree::LookOf(CFolderTreeNode* node)
{
    FolderLook look;
    look.ticket = node->ticket;
    look.entry = node->entry;
    look.inFavorites = node->inFavorites;
    look.expanded = node->expanded != 0;
    look.showArchives = showArchives;
    look.showHidden = showHidden;
    if (look.expanded)
        for (CTree::Node* child = node->GetFirstChild(); child; child = child->GetNextSibling())
            look.children.push_back({AsFolderNode(child)->ticket, AsFolderNode(child)->entry});
    return look;
}

namespace {

std::mutex& FolderTreeRefreshHookLock()
{
    static std::mutex lock;
    return lock;
}

std::function<void(const std::string&)>& FolderTreeRefreshHook()
{
    static std::function<void(const std::string&)> hook;
    return hook;
}

void RunFolderTreeRefreshHook(const DirEntryRefCountPtr& entry)
{
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard<std::mutex> hold(FolderTreeRefreshHookLock());
        hook = FolderTreeRefreshHook();
    }
    if (hook)
        hook(entry->GetPath());
}

} // namespace

void SetFolderTreeRefreshHook(std::function<void(const std::string& path)> hook)
{
    std::lock_guard<std::mutex> hold(FolderTreeRefreshHookLock());
    FolderTreeRefreshHook() = std::move(hook);
}

// Away from the tree lock: the folder listed again, and which of the node's children are gone.
void CFolderTree::Look(FolderLook& look)
{
    const DirEntryRefCountPtr& entry = look.entry;
    RunFolderTreeRefreshHook(entry);
    entry->OpenAsFolder(look.folder);
    look.driveType = DriveTypeOf(look.folder);
    if ((look.folder && (IsRemovableOrNetwork(look.driveType) || look.folder->IsNetwork())) ||
        (entry->IsArchive() && !entry->IsShortcut())) {
        look.notListed = true;
        return;
    }
    BrowseSwitches switches;
    switches.quit = Quit(); // the listing itself is not cut short
    switches.showArchives = look.showArchives;
    switches.inFavorites = look.inFavorites;
    switches.foldersOnly = look.inFavorites ? 0 : 1;
    entry->Browse(look.listed, switches);
    bool visible = look.showHidden != 0;
    for (std::int32_t i = 0; i < look.listed.GetCount() && !visible; ++i)
        visible = !look.listed[i]->IsHidden() || look.listed[i]->IsVolumeRoot();
    look.hasChildren = look.listed.GetCount() > 0 && visible;
    if (!look.expanded)
        return;
    look.volumeRoot = entry->IsVolumeRoot();
    for (const auto& [ticket, childEntry] : look.children)
        if (ShouldDrop(childEntry, look))
            look.gone.push_back(ticket);
}

// Under the tree lock: the look's answers go into the node, when it is still there. False when
// the quit flag ended the merge.
bool CFolderTree::MergeLook(const FolderLook& look, CThreadStore::CQuitThread& quit)
{
    CFolderTreeNode* node = look.ticket->node;
    if (!node)
        return true;
    if (look.notListed) {
        node->hasChildren = 1;
        return true;
    }
    node->hasChildren = look.hasChildren;
    // Listed before it was expanded: its children come with its own listing.
    if (!look.expanded || !node->expanded)
        return true;
    for (const Ticket& ticket : look.gone)
        if (ticket->node)
            CDirEntryTree::RemoveNode(ticket->node);
    Table<CTree::Node> made;
    for (std::int32_t i = 0; i < look.listed.GetCount(); ++i) {
        if (FindNodeByEntry(node, look.listed[i]))
            continue;
        if (CTree::Node* added = AddEntryNode(node, look.listed[i], 0, node->inFavorites))
            made.Add(added);
        if (quit.IsQuitRequested())
            return false;
    }
    NotifyChildrenAdded(node, made);
    return true;
}

// Under the tree lock, which is left while each folder is listed and its children looked at
// (a tree expanded deep into large folders takes seconds): the user-interface thread reads the
// tree meanwhile. Nodes are held by their tickets, as the tree may change while the lock is
// left. False when the quit flag ended the refresh.
bool CFolderTree::RefreshSubtree(CTree::Node* parent, CThreadStore::CQuitThread& quit)
{
    const Ticket parentTicket = AsFolderNode(parent)->ticket;
    std::vector<Ticket> children;
    for (CTree::Node* child = parent->GetFirstChild(); child; child = child->GetNextSibling())
        children.push_back(AsFolderNode(child)->ticket);
    for (const Ticket& ticket : children) {
        if (quit.IsQuitRequested())
            return false;
        // A shortcut's node is never listed, and the rebuild leaves it so: a link to a folder
        // above it (X11 -> . in a bin folder) would otherwise be listed round and round, a level
        // deeper each time, until the system refuses the path.
        if (!ticket->node || !ticket->node->entry || ticket->node->entry->IsShortcut())
            continue;
        FolderLook look = LookOf(ticket->node);
        treeLock.Leave();
        Look(look);
        treeLock.Enter();
        if (!MergeLook(look, quit))
            return false;
        const bool descend = !look.notListed && look.expanded && ticket->node && ticket->node->expanded;
        if (descend && !RefreshSubtree(ticket->node, quit))
            return false;
    }
    CFolderTreeNode* node = parentTicket->node;
    if (node && node->expanded && !node->GetFirstChild())
        node->hasChildren = 0;
    return true;
}

// ---- Locating

void CFolderTree::LocateEntry(DirEntryRefCountPtr entry, std::int32_t word)
{
    if (word == 0) {
        std::lock_guard<std::mutex> hold(currentExpansionLock);
        if (currentExpansionQuit) {
            currentExpansionQuit->SetQuit(1);
            // The user has moved on: the expansions asked for until now go too. Those asked
            // for from now on stay, although the cut listing may still be winding down. The
            // dropped ones' wake-ups send their ends.
            DropQueuedExpansions();
            if (expandThread)
                ThreadLib::SetThreadPriority(expandThread, kThreadPriorityAboveNormal);
        }
    }
    if (word == 0)
        threads.QuitAll(false);
    Quit quit = NewQuit();
    runningWorkers->Increment();
    auto* request = new LocateRequest{this, std::move(entry), word, quit};
    const DWORD id = ThreadLib::CreateThread(&CFolderTree::LocateThread, request);
    if (!id) {
        delete request;
        runningWorkers->Decrement();
        return;
    }
    threads.Add(quit, id);
    ThreadLib::SetThreadPriority(id, kThreadPriorityAboveNormal);
    ThreadLib::StartThread(id);
}

void CFolderTree::DropQueuedExpansions()
{
    std::lock_guard<std::mutex> hold(expandQueueLock);
    for (Ticket& ticket : expandQueue)
        droppedExpansions.push_back(std::move(ticket));
    expandQueue.clear();
}

unsigned CFolderTree::LocateThread(void* argument)
{
    std::unique_ptr<LocateRequest> request(static_cast<LocateRequest*>(argument));
    CFolderTree* tree = request->tree;
    tree->RunLocate(*request);
    Quit quit = request->quit;
    request.reset();
    quit->Unregister();
    std::shared_ptr<CWhenZero<int>> counter = tree->runningWorkers;
    counter->Decrement();
    return 0;
}

// The tree lock is held for the whole search but for the listings on the way down.
void CFolderTree::RunLocate(LocateRequest& request)
{
    Lock hold(*this);
    if (request.quit->IsQuitRequested())
        return;
    CTree::Node* found = FindNode(request.entry);
    if (!found && !LocateByClimbing(request, &found))
        return;
    NotifyNodeState(found, request.word);
}

// Climbs from the entry to the first ancestor that has a node, then expands the way back
// down. False when the search ended without an answer.
bool CFolderTree::LocateByClimbing(LocateRequest& request, CTree::Node** found)
{
    std::vector<DirEntryRefCountPtr> chain;
    CTree::Node* node = nullptr;
    if (!ClimbToNode(request.entry, request.quit.Get(), &chain, &node))
        return false;
    chain.pop_back();
    // The lock is left while a folder is listed: a rebuild may take the node away meanwhile,
    // and the way down ends there.
    auto expandedStill = [this, &request](CTree::Node* at) {
        const Ticket ticket = AsFolderNode(at)->ticket;
        ExpandLeavingLock(at, request.quit);
        return ticket && ticket->node != nullptr;
    };
    if (!expandedStill(node))
        return false;
    // A folder made after its parent was listed has no node until the next refresh: it gets
    // one here, or the browsed folder would go unmarked while the last one stays marked.
    auto childNode = [this](CTree::Node* parent, const DirEntryRefCountPtr& entry) {
        CTree::Node* child = FindNode(entry);
        return child ? child : ListedChild(parent, entry);
    };
    while (!chain.empty()) {
        if (request.quit->IsQuitRequested())
            return false;
        node = childNode(node, chain.back());
        if (!node || !expandedStill(node))
            return false;
        chain.pop_back();
    }
    if (request.quit->IsQuitRequested())
        return false;
    *found = childNode(node, request.entry);
    return true;
}

bool CFolderTree::ClimbToNode(const DirEntryRefCountPtr& entry, CThreadStore::CQuitThread* quit,
                              std::vector<DirEntryRefCountPtr>* chain, CTree::Node** found)
{
    DirEntryRefCountPtr current = entry;
    CTree::Node* node = nullptr;
    while (!node) {
        if (!current || (quit && quit->IsQuitRequested()))
            return false;
        RefCountPtr<CVirtualFolder> folder = current->GetFolder();
        if (!folder || !context)
            return false;
        ItemIDListHolder idList;
        folder->GetIDList(idList);
        DirEntryRefCountPtr parent = context->GetEntry(folder->GetPath(), idList.Get(), folder->GetParentFolder());
        if (!parent || parent == current)
            return false;
        chain->push_back(parent);
        node = FindNode(parent);
        current = parent;
    }
    *found = node;
    return true;
}

CTree::Node* CFolderTree::ListDownTo(const DirEntryRefCountPtr& entry)
{
    if (CTree::Node* found = FindNode(entry))
        return found;
    std::vector<DirEntryRefCountPtr> chain;
    CTree::Node* node = nullptr;
    if (!ClimbToNode(entry, nullptr, &chain, &node))
        return nullptr;
    chain.pop_back();
    chain.insert(chain.begin(), entry);
    while (node && !chain.empty()) {
        node = ListedChild(node, chain.back());
        chain.pop_back();
    }
    return node;
}

CTree::Node* CFolderTree::ListedChild(CTree::Node* parent, const DirEntryRefCountPtr& entry)
{
    CFolderTreeNode* folderParent = AsFolderNode(parent);
    if (!folderParent->expanded)
        ExpandNode(parent, NewQuit());
    for (CTree::Node* child = parent->GetFirstChild(); child; child = child->GetNextSibling())
        if (AsFolderNode(child)->entry && AsFolderNode(child)->entry->IsSame(entry))
            return child;
    if (!folderParent->expanded)
        return nullptr;
    // Made after the parent was listed: the listing would not show it until the next refresh.
    CTree::Node* added = AddEntryNode(parent, entry, 1, folderParent->inFavorites);
    if (added)
        folderParent->hasChildren = 1;
    return added;
}

// ---- The browser's hints

void CFolderTree::UpdateEntries(CDirRefTable* entries, std::intptr_t word)
{
    if (!entries)
        return;
    Lock hold(*this);
    Table<CTree::Node> nodes;
    for (std::int32_t i = 0; i < entries->GetCount(); ++i) {
        if (CTree::Node* node = FindNode((*entries)[i]))
            nodes.Add(node);
        else
            LocateEntry((*entries)[i], static_cast<std::int32_t>(word));
    }
    if (nodes.GetCount() > 0)
        SendNotice(10, nullptr, nullptr, &nodes, static_cast<std::int32_t>(word));
}

// The tree lock is held here as well: the browser's hints change the links that the workers
// walk.
void CFolderTree::AddChildEntries(DirEntryRefCountPtr folder, CDirRefTable* entries)
{
    Lock hold(*this);
    CFolderTreeNode* node = AsFolderNode(FindNode(folder));
    if (!node || !entries)
        return;
    if (!node->expanded) {
        ExpandNode(node, NewQuit());
        return;
    }
    for (std::int32_t i = 0; i < entries->GetCount(); ++i) {
        DirEntryRefCountPtr entry = (*entries)[i];
        if (!node->inFavorites && !entry->IsContainer(false, node->inFavorites != 0))
            continue;
        if (FindChildByPath(node, entry->GetPath()))
            continue;
        if (AddEntryNode(node, entry, 1, node->inFavorites))
            node->hasChildren = 1;
    }
}

int CFolderTree::RemovePaths(StringTable* paths)
{
    if (!paths)
        return 0;
    Lock hold(*this);
    for (std::int32_t i = 0; i < paths->GetCount(); ++i) {
        CTree::Node* node = FindNodeByPath(GetRoot(), (*paths)[i]);
        if (!node || node == GetRoot())
            continue;
        CFolderTreeNode* parent = AsFolderNode(node->GetParent());
        parent->hasChildren = !(parent->GetFirstChild() == node && !node->GetNextSibling());
        CDirEntryTree::RemoveNode(node);
    }
    return paths->GetCount();
}

void CFolderTree::RefreshEntries(CDirRefTable* entries)
{
    if (!entries)
        return;
    Lock hold(*this);
    Table<CTree::Node> nodes;
    for (std::int32_t i = 0; i < entries->GetCount(); ++i) {
        if (CTree::Node* node = FindNode((*entries)[i]))
            nodes.Add(node);
    }
    if (nodes.GetCount() > 0)
        NotifyNodesChanged(nodes);
}

void CFolderTree::RemoveNode(CTree::Node* node)
{
    Lock hold(*this);
    CDirEntryTree::RemoveNode(node);
}

// ---- Notices

void CFolderTree::SendNotice(std::int32_t code, CTree::Node* parent, CTree::Node* node,
                             const Table<CTree::Node>* nodes, std::int32_t word)
{
    TreeNotice notice;
    notice.code = code;
    notice.parent = parent;
    notice.node = node;
    if (nodes)
        notice.nodes.CopyFrom(*nodes);
    notice.word = word;
    GetObservable().Notify(&notice);
}

void CFolderTree::NotifyChildAgain(CTree::Node* child, CTree::Node* parent)
{
    SendNotice(8, parent, child, nullptr, 0);
}

void CFolderTree::NotifyAllChildren(CTree::Node* node)
{
    Lock hold(*this);
    CTree::Node* parent = node ? node : GetRoot();
    for (CTree::Node* child = parent->GetFirstChild(); child; child = child->GetNextSibling()) {
        NotifyChildAgain(child, parent);
        NotifyAllChildren(child);
    }
}

// ---- Finding

CTree::Node* CFolderTree::FindNode(const DirEntryRefCountPtr& entry)
{
    return FindNodeByEntry(GetRoot(), entry);
}

CTree::Node* CFolderTree::FindNodeByEntry(CTree::Node* start, const DirEntryRefCountPtr& entry)
{
    if (!start || !entry)
        return nullptr;
    const DirEntryRefCountPtr& own = AsFolderNode(start)->entry;
    if (own && own->IsSame(entry))
        return start;
    for (CTree::Node* child = start->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (CTree::Node* found = FindNodeByEntry(child, entry))
            return found;
    }
    return nullptr;
}

namespace {

bool HasPath(CTree::Node* node, const std::string& path)
{
    const DirEntryRefCountPtr& entry = static_cast<CDirEntryTree::CDirEntryTreeNode*>(node)->entry;
    return entry && entry->GetPath() == path;
}

} // namespace

// Paths compare exactly: two folders may differ only in case.
CTree::Node* CFolderTree::FindNodeByPath(CTree::Node* start, const std::string& path)
{
    if (!start)
        return nullptr;
    if (HasPath(start, path))
        return start;
    return FindDescendantByPath(start, path);
}

CTree::Node* CFolderTree::FindChildByPath(CTree::Node* parent, const std::string& path)
{
    for (CTree::Node* child = parent ? parent->GetFirstChild() : nullptr; child; child = child->GetNextSibling()) {
        if (HasPath(child, path))
            return child;
    }
    return nullptr;
}

CTree::Node* CFolderTree::FindDescendantByPath(CTree::Node* parent, const std::string& path)
{
    for (CTree::Node* child = parent ? parent->GetFirstChild() : nullptr; child; child = child->GetNextSibling()) {
        if (CTree::Node* found = FindNodeByPath(child, path))
            return found;
    }
    return nullptr;
}

CTree::Node* CFolderTree::FindByPath(CTree::Node* parent, const std::string& path, bool recursive)
{
    return recursive ? FindDescendantByPath(parent, path) : FindChildByPath(parent, path);
}

int CFolderTree::GetHasChildren(CTree::Node* node)
{
    Lock hold(*this);
    return node ? AsFolderNode(node)->hasChildren : 0;
}

int CFolderTree::IsInFavorites(CTree::Node* node)
{
    Lock hold(*this);
    return node ? AsFolderNode(node)->inFavorites : 0;
}

} // namespace DataManager
