#pragma once
// CDirEntryTree, the tree of entries under the folder tree model: a CTree whose nodes hold
// entry handles, which sends tree notices to its observers and turns the browser's change
// hints into calls of the operations that the folder tree model gives.
//
// Threads: the tree has no lock of its own; the derived model locks around its changes.
// Notices go out on the thread that made the change.

#include "core/Observer.h"
#include "core/Table.h"
#include "model/DirEntry.h"
#include "model/Tree.h"
#include "platform/ui/Window.h"

#include <atomic>
#include <cstdint>
#include <string>

// The hint record that browser-side code hands to observers. Codes 18 and 21 carry their
// entry table in entries; 21 carries its request word in value, 15 its table of paths.
struct BrowserNotification {
    std::int32_t code = 0;
    DirEntryRefCountPtr entry;
    std::intptr_t value = 0;
    DirEntryRefCountPtr entry2;
    CDirRefTable* entries = nullptr;
};

class CDirEntryTree : public CTree, public Observer {
public:
    class CDirEntryTreeNode : public CTree::Node {
    public:
        explicit CDirEntryTreeNode(DirEntryRefCountPtr entry) : entry(std::move(entry)) {}
        DirEntryRefCountPtr entry;
    };

    // A tree notice; the nodes table does not own its nodes.
    struct TreeNotice {
        std::int32_t code = 0;
        HWND window = nullptr;
        CTree::Node* parent = nullptr;
        CTree::Node* node = nullptr;
        Table<CTree::Node> nodes;
        std::int32_t word = 0;
    };

    explicit CDirEntryTree(CDirEntryTreeNode* root) : CTree(root) {}
    ~CDirEntryTree() override;

    virtual DirEntryRefCountPtr GetNodeEntry(CTree::Node* node);
    virtual bool CanDeleteItem(CTree::Node* node);
    virtual bool CanRenameItem(CTree::Node* node);
    virtual bool CanCopyItem(CTree::Node* node);
    virtual bool CanCutItem(CTree::Node* node);
    virtual bool IsFileSystemFolderItem(CTree::Node* node);
    // Given by the folder tree model.
    virtual CTree::Node* AddEntryNode(CTree::Node* parent, DirEntryRefCountPtr entry, int notify, int favorites) = 0;
    virtual void QueueExpand(CTree::Node* node) = 0;
    virtual void QueueChildrenProbe(CTree::Node* node) = 0;
    virtual void UpdateEntries(CDirRefTable* entries, std::intptr_t word) {}
    virtual void LocateEntry(DirEntryRefCountPtr entry, std::int32_t word) = 0;
    virtual void AddChildEntries(DirEntryRefCountPtr folder, CDirRefTable* entries) = 0;
    virtual int RemovePaths(StringTable* paths) = 0;
    virtual void RefreshEntries(CDirRefTable* entries) = 0;
    // Sends notice 4, then deletes the node with its subtree.
    virtual void RemoveNode(CTree::Node* node);
    virtual void CreateFolder(CTree::Node* parent, const char* name);

    // The browser's hints: 14 adds child entries, 15 removes paths, 16 and 17 refresh
    // entries, 18 and 21 update entries; each answers true, every other code false.
    bool Update(Observable* observable, void* hint) override;

    Observable& GetObservable() { return observable_; }
    HWND SetNotifyWindow(HWND window);
    // A container's folder name, else the entry's display text; "" for an empty node.
    std::string GetNodeText(CTree::Node* node);
    int GetNodeIconIndex(CTree::Node* node);

    void NotifyNodeAdded(CTree::Node* node, CTree::Node* parent);
    void NotifyChildrenAdded(CTree::Node* parent, const Table<CTree::Node>& nodes);
    // Notice 3, for the notify window, with the word.
    void NotifySelect(CTree::Node* node, std::int32_t word = 0);
    void NotifyNodeRemoved(CTree::Node* node);
    void NotifyNodeState(CTree::Node* node, std::int32_t word);
    void NotifyNodesChanged(const Table<CTree::Node>& nodes);

private:
    void Send(TreeNotice& notice);

    Observable observable_;
    std::atomic<HWND> notifyWindow_{nullptr}; // set on the user-interface thread, read by the workers
};
