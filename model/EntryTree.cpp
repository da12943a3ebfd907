#include "model/EntryTree.h"

#include "model/VirtualFolder.h"
#include "platform/base/Debug.h"

namespace {

DirEntryRefCountPtr EntryOf(CTree::Node* node)
{
    return node ? static_cast<CDirEntryTree::CDirEntryTreeNode*>(node)->entry : DirEntryRefCountPtr();
}

} // namespace

// Whoever attached the tree to an observable detaches it first; the observable goes before
// the nodes, each of which drops its entry.
CDirEntryTree::~CDirEntryTree() = default;

DirEntryRefCountPtr CDirEntryTree::GetNodeEntry(CTree::Node* node)
{
    return EntryOf(node);
}

bool CDirEntryTree::CanDeleteItem(CTree::Node* node)
{
    DirEntryRefCountPtr entry = EntryOf(node);
    return entry && entry->CanDelete();
}

bool CDirEntryTree::CanRenameItem(CTree::Node* node)
{
    DirEntryRefCountPtr entry = EntryOf(node);
    return entry && entry->CanRename();
}

bool CDirEntryTree::CanCopyItem(CTree::Node* node)
{
    OutputDebugString("CDirEntryTree::CanCopyItem - implement me!\n");
    return true;
}

bool CDirEntryTree::CanCutItem(CTree::Node* node)
{
    OutputDebugString("CDirEntryTree::CanCutItem - implement me!\n");
    return true;
}

bool CDirEntryTree::IsFileSystemFolderItem(CTree::Node* node)
{
    DirEntryRefCountPtr entry = EntryOf(node);
    return entry && entry->IsFileSystemFolder();
}

void CDirEntryTree::RemoveNode(CTree::Node* node)
{
    NotifyNodeRemoved(node);
    CTree::RemoveNode(node);
}

void CDirEntryTree::CreateFolder(CTree::Node* parent, const char* name)
{
    OutputDebugString("CDirEntryTree::CreateFolder - implement me!\n");
}

bool CDirEntryTree::Update(Observable* observable, void* hint)
{
    if (!hint)
        return false;
    auto* notification = static_cast<BrowserNotification*>(hint);
    switch (notification->code) {
    case 14:
        AddChildEntries(notification->entry2, notification->entries);
        return true;
    case 15:
        RemovePaths(reinterpret_cast<StringTable*>(notification->value));
        return true;
    case 16:
    case 17:
        RefreshEntries(notification->entries);
        return true;
    case 18:
        UpdateEntries(notification->entries, 0);
        return true;
    case 21:
        UpdateEntries(notification->entries, notification->value);
        return true;
    default:
        return false;
    }
}

HWND CDirEntryTree::SetNotifyWindow(HWND window)
{
    return notifyWindow_.exchange(window);
}

std::string CDirEntryTree::GetNodeText(CTree::Node* node)
{
    DirEntryRefCountPtr entry = EntryOf(node);
    if (!entry)
        return {};
    if (entry->IsContainer()) {
        RefCountPtr<CVirtualFolder> folder;
        entry->OpenAsFolder(folder);
        if (folder)
            return folder->GetName();
    }
    std::string text;
    entry->GetDisplayName(text);
    return text;
}

int CDirEntryTree::GetNodeIconIndex(CTree::Node* node)
{
    DirEntryRefCountPtr entry = EntryOf(node);
    return entry ? entry->GetIconIndex(0) : -1;
}

// ---- Notices

void CDirEntryTree::Send(TreeNotice& notice)
{
    observable_.Notify(&notice);
}

void CDirEntryTree::NotifyNodeAdded(CTree::Node* node, CTree::Node* parent)
{
    TreeNotice notice;
    notice.code = 1;
    notice.parent = parent;
    notice.node = node;
    Send(notice);
}

void CDirEntryTree::NotifyChildrenAdded(CTree::Node* parent, const Table<CTree::Node>& nodes)
{
    TreeNotice notice;
    notice.code = 2;
    notice.parent = parent;
    notice.nodes.CopyFrom(nodes);
    Send(notice);
}

void CDirEntryTree::NotifySelect(CTree::Node* node, std::int32_t word)
{
    TreeNotice notice;
    notice.code = 3;
    notice.window = notifyWindow_;
    notice.node = node;
    notice.word = word;
    Send(notice);
}

void CDirEntryTree::NotifyNodeRemoved(CTree::Node* node)
{
    TreeNotice notice;
    notice.code = 4;
    notice.node = node;
    Send(notice);
}

void CDirEntryTree::NotifyNodeState(CTree::Node* node, std::int32_t word)
{
    TreeNotice notice;
    notice.code = 5;
    notice.window = notifyWindow_;
    notice.node = node;
    notice.word = word;
    Send(notice);
}

void CDirEntryTree::NotifyNodesChanged(const Table<CTree::Node>& nodes)
{
    TreeNotice notice;
    notice.code = 9;
    notice.nodes.CopyFrom(nodes);
    Send(notice);
}
