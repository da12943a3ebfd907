#pragma once
// CBaseFolderTreeCtrl, a tree of the folder tree model: it never lists folders itself. It
// shows the nodes that the model reports, asks the model to list a node's children when the
// user expands it, and hands the selected folders to the browser.
//
// The model's notices arrive on the model's threads with the model's lock held. The tree
// copies what it needs there and posts it to its own window, where the notices are applied
// in the order they were sent (a removal too, so that a queued insertion of the same node
// can never come after it). A node is held by its counted ticket, which the model clears when
// it frees the node: an item is found by its ticket, and a ticket whose node is gone inserts
// nothing.
//
// Threads: the user-interface thread, except Update (the model's notices), which only posts.

#include "browser/trees/BaseTreeCtrl.h"
#include "browser/trees/TreeOrder.h"
#include "core/Observer.h"
#include "model/FolderTree.h"
#include "platform/ui/Window.h"

#include <QPersistentModelIndex>
#include <QTimer>

#include <memory>
#include <set>
#include <vector>

class IViewFilterBrowser;

// Private messages of the folder trees.
enum : UINT {
    WM_TREE_NODE_ADDED = 1025,
    WM_TREE_NODE_KNOWN = 1026,
    WM_TREE_CHILDREN_ADDED = 1027,
    WM_TREE_NODES_CHANGED = 1028,
    WM_TREE_NODE_EXPANDED = 1029,
    WM_TREE_NODE_REMOVED = 1030,
    WM_TREE_SELECT_NODE = 1031,
    WM_TREE_NODE_CHANGED = 1032,
    WM_TREE_BROWSE_SELECTION = 1034,
    WM_TREE_ENTRIES_CHANGED = 1035,
    WM_TREE_SELECT_NODES = 1036,
    WM_TREE_SETTINGS_CHANGED = 1093,
    WM_TREE_AFTER_BROWSE = 1715,
};

class CBaseFolderTreeCtrl : public CBaseTreeCtrl, public Observer, public MessageHandler {
public:
    using Ticket = std::shared_ptr<DataManager::CFolderTree::NodeTicket>;

    // rootFlags: bit 0 shows the model's root node itself at the top.
    CBaseFolderTreeCtrl(IViewFilterBrowser* browser, DataManager::CFolderTree* model, QWidget* companion,
                        int rootFlags, QWidget* parent = nullptr);
    ~CBaseFolderTreeCtrl() override;

    // Attaches to the model and asks for the root's children; the first items arrive later.
    void Create();
    // Once: the nodes the model already knows are announced again.
    void ShowInitialContent();
    // From now on each expansion lists its folder afresh, for a tree that opens again over a
    // model listed before (a chooser): else a folder made since its last listing never shows.
    void ListFoldersAfresh() { listAfresh_ = true; }
    // Stops the model's notices. The model's threads call the tree through its virtual
    // functions, so owners detach before the tree's destructors start (the base destructor
    // detaches too, for owners that do not).
    void DetachFromModel();
    // The browser's notices too: changed entries (shown or hidden by the hidden-files
    // setting), changed settings and a reset rebuild the tree.
    void ObserveBrowser();

    DirEntryRefCountPtr GetItemEntry(Item item);
    CTree::Node* GetItemNode(Item item);
    // An item's label: the name of the node's folder when its entry is a container, else the
    // entry's title (an archive's or a Favorites shortcut's name); never a path. Empty for a
    // node without an entry. The caller holds the model's lock.
    std::string GetNodeName(CTree::Node* node);
    Item FindItemByNode(CTree::Node* node);
    void CollectSelectedEntries(CDirRefTable& table);
    // The model rebuilds the tree in the background with the hidden-files and archives
    // settings; the busy count covers the rebuild.
    void ApplyTreeFilters();
    // Posts the browse of the selection (handled in order after the notices already posted).
    void PostBrowseSelection();
    HWND Handle() const { return handle_; }

    bool Update(Observable* observable, void* hint) override;
    LRESULT WindowProc(Message& message) override;

    enum class RenameResult { kRenamed, kUnchanged, kRefused };
    // Renames the item's folder or file to the name (the label editor's end): the same name
    // does nothing, a change of case alone renames, a name that the file system or the
    // validation refuses leaves the old label and reopens the editor.
    RenameResult RenameItem(Item item, const std::string& name);
    // Opens the label editor on the item; roots cannot be renamed.
    bool EditLabel(Item item);
    bool IsEditingLabel() const { return state() == EditingState; }
    // Makes a new folder in the current item's folder; once the model reports it, its item
    // is revealed and its name opened for editing (timer 100). False when no folder was made.
    bool CreateNewFolderHere();
    // The timers of the tree: 100 opens the editor of a new folder's item. False for others.
    virtual bool OnTreeTimer(int timerId);

    virtual void SelectTreeItem(Item item, bool add);
    // The entry's item becomes the only selected one, with its ancestors open and the view
    // scrolled to it. The way down is listed now where the model has not listed it yet (its
    // background listing may still be queued), so the item exists on return; a folder made
    // after its parent was listed is added. False when the entry has no place in the tree.
    bool RevealEntry(const DirEntryRefCountPtr& entry);
    // The state bits of a new item (the state-image index shifted left by 12) under the mask.
    virtual int GetItemStateImage(const DirEntryRefCountPtr&) { return 0; }
    virtual int GetItemStateImageMask() { return 0; }
    static int GetItemStateBits(Item item);
    static void SetItemStateBits(Item item, int bits);
    virtual void OnAfterBrowse() {}
    // Set before a delete: once the next removed node's item is gone, the remaining selection
    // is browsed (message 1034). Cleared when the delete fails or is declined.
    void SetBrowseAfterRemoval(bool on) { browseAfterRemoval_ = on; }
    // Whether the node, under its parent, is shown, and where: the parent's item (none for a
    // top item).
    virtual bool FindParentItem(Item* outItem, CTree::Node* node, CTree::Node* parent);

protected:
    struct NodeNotice;

    DataManager::CFolderTree* Folders() const { return model_; }
    IViewFilterBrowser* Browser() const { return browser_; }
    // Inserts the item of a node that has none, when its node is still there and its parent is
    // shown; among its siblings by name.
    void InsertNodeItem(const Ticket& node);
    void OnItemDeleted(Item item) override;
    // The browser hears of the folder under the mouse (none when it left the items).
    void OnHotItemChanged(Item previous, Item item) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void RemoveNodeItem(const Ticket& node);
    // Enter toggles the caret item's expansion while no label editor is open.
    void keyPressEvent(QKeyEvent* event) override;
    void RefreshItem(Item item);
    // Opens the item's ancestors, selects it alone and scrolls to it.
    void RevealItem(Item item);
    // Asks the model to list the item's children, once at a time; the busy count covers it
    // until the model has ended it (notice 3, listed or dropped) or the node is gone.
    void RequestExpansion(Item item);
    // True when the tree was waiting for the expansion.
    bool EndExpansion(const Ticket& ticket);
    // The item's expansion was dropped unlisted (a locate that cancels): it may be opened again.
    void ForgetExpansion(Item item);
    void BrowseSelection();
    // The nodes become the selection (added to it with add); the caret goes to the last one's
    // item, or to the last selected item when several were given or the last has none.
    void SelectNodes(const std::vector<Ticket>& nodes, bool add);
    // While hidden files are not shown: a folder that became hidden leaves the tree (its
    // parent's expand button is recomputed); one that became visible comes back under its
    // parent when the parent is shown.
    void ShowOrHideEntries(const CDirRefTable& entries);
    virtual Item LastSelectedItemForCaret() { return nullptr; }
    // Folders excluded from the catalogue carry a mark beside their icon (with a companion).
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The node of a ticket while the caller holds the model's lock; none once it is freed.
    static CTree::Node* NodeOf(const Ticket& ticket) { return ticket ? ticket->node : nullptr; }
    static Ticket TicketOf(CTree::Node* node);

private:
    bool UpdateFromBrowser(const BrowserNotification& notice);
    // The model's rebuild that followed the request numbered followed has finished.
    void EndRebuild(std::int32_t followed);
    // Reads the cached settings again; true when one changed.
    bool ReadSettings();
    Item FindItemByTicket(const Ticket& ticket) { return FindItemByData(ticket.get()); }
    // Where a node's item goes among the top items: the Desktop first, "Offline Media" last,
    // the others after the Desktop by name.
    int TopRow(const DirEntryRefCountPtr& entry, const QString& text);
    int SortedRow(QStandardItem* under, const QString& text, int from);
    // Where a node's item goes under its parent's item.
    int ChildRow(Item parent, const DirEntryRefCountPtr& entry, const QString& text);
    TreeOrderItem OrderItemOf(Item item, const DirEntryRefCountPtr& entry, const QString& text, bool full);
    // A renamed item moves to its place among its siblings.
    void SortAmongSiblings(Item item);

    IViewFilterBrowser* browser_;
    DataManager::CFolderTree* model_;
    int rootFlags_;
    HWND handle_ = nullptr;
    bool attached_ = false;
    bool initialContentShown_ = false;
    bool expandWhenFilled_ = false;
    bool browseAfterRemoval_ = false;
    bool browserAttached_ = false;
    bool listAfresh_ = false;
    // The cached settings: written on the notifying thread, read on the user-interface thread.
    std::atomic<int> showHidden_{1};
    std::atomic<int> showArchives_{0};
    std::atomic<int> showExcludedOverlay_{1};
    // A rebuild asked for and not yet reported finished (code 7), and the model's number of
    // the last request.
    bool rebuilding_ = false;
    std::int32_t lastRebuildAsked_ = 0;
    // Each item keeps the ticket of its node alive, so its data pointer is never reused.
    std::map<Item, Ticket> tickets_;
    std::set<const void*> pendingExpansions_;
    // The new folder whose item is revealed and edited once it is inserted.
    std::string pendingReveal_;
    Item itemToEdit_ = nullptr;
    QTimer* revealTimer_ = nullptr;
    // The item revealed last, kept in view while items arrive above it, until the caret moves
    // or the user scrolls.
    QPersistentModelIndex revealed_;
    void KeepRevealedInView();
};
