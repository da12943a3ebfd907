#include "browser/trees/BaseFolderTreeCtrl.h"

#include "browser/viewfilter/ViewFilter.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "core/OptionsPanes.h"
#include "core/ShellUtils.h"
#include "model/DataManagerContext.h"
#include "model/FileOperation.h"
#include "model/VirtualFolder.h"

#include "browser/trees/TreeOrder.h"
#include "platform/shell/Shell.h"
#include "platform/ui/ImageList.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>

using DataManager::CFolderTree;

// What a posted notice carries: the nodes by their tickets, copied on the notifying thread.
struct CBaseFolderTreeCtrl::NodeNotice {
    Ticket node;
    Ticket parent;
    std::vector<Ticket> nodes;
    std::int32_t word = 0;
    // The model's rebuild finished (code 7): the word is the last request it followed.
    bool rebuilt = false;
    // An expansion's end addressed to another view of the model (a chooser borrowing it).
    bool elsewhere = false;
};

namespace {

constexpr int kHasChildrenRole = Qt::UserRole + 3;
constexpr int kExpandedOnceRole = Qt::UserRole + 4;
constexpr int kStateBitsRole = Qt::UserRole + 6;
constexpr int kRevealTimer = 100;
constexpr int kRevealDelayMs = 100;

// Paths longer than this do not fit the name fields the folders are stored in.
constexpr int kMaxRenamedPath = 247;

// The label editor: its text goes to the tree's rename, which alone decides the new label.
class LabelDelegate : public QStyledItemDelegate {
public:
    explicit LabelDelegate(CBaseFolderTreeCtrl* tree) : QStyledItemDelegate(tree), tree_(tree) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        auto* editor = new QLineEdit(parent);
        auto* item = tree_->Model().itemFromIndex(index);
        DirEntryRefCountPtr parentEntry = item ? tree_->GetItemEntry(item->parent()) : DirEntryRefCountPtr();
        if (parentEntry)
            editor->setMaxLength(std::max(1, kMaxRenamedPath - static_cast<int>(parentEntry->GetPath().size())));
        return editor;
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        const std::string name = static_cast<QLineEdit*>(editor)->text().toStdString();
        QPersistentModelIndex at(index);
        if (tree_->RenameItem(tree_->Model().itemFromIndex(index), name) != CBaseFolderTreeCtrl::RenameResult::kRefused)
            return;
        // The user corrects the name in the editor, opened again once this one has closed.
        QTimer::singleShot(1, tree_, [tree = tree_, at] {
            if (at.isValid())
                tree->EditLabel(tree->Model().itemFromIndex(at));
        });
    }

private:
    CBaseFolderTreeCtrl* tree_;
};

} // namespace

CBaseFolderTreeCtrl::Ticket CBaseFolderTreeCtrl::TicketOf(CTree::Node* node)
{
    return node ? static_cast<CFolderTree::CFolderTreeNode*>(node)->ticket : Ticket();
}

CBaseFolderTreeCtrl::CBaseFolderTreeCtrl(IViewFilterBrowser* browser, CFolderTree* model, QWidget* companion,
                                         int rootFlags, QWidget* parent)
    : CBaseTreeCtrl(companion, parent), browser_(browser), model_(model), rootFlags_(rootFlags)
{
    handle_ = WindowHandle(this);
    Model().childrenHint = [](Item item, bool* answer) {
        *answer = item->data(kHasChildrenRole).toInt() != 0;
        return true;
    };
    Model().canFetch = [](Item item) {
        return item->rowCount() == 0 && !item->data(kExpandedOnceRole).toBool() &&
               item->data(kHasChildrenRole).toInt() != 0;
    };
    // Children are listed in the background; the item opens when they have arrived.
    Model().fetch = [this](Item item) { RequestExpansion(item); };
    // A scroll of the user's own ends the keeping of the revealed item in view.
    QObject::connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
                     [this] { revealed_ = QPersistentModelIndex(); });
    EnableDragging(false);
    setItemDelegate(new LabelDelegate(this));
    ReadSettings();
    revealTimer_ = new QTimer(this);
    revealTimer_->setInterval(kRevealDelayMs);
    QObject::connect(revealTimer_, &QTimer::timeout, this, [this] { OnTreeTimer(kRevealTimer); });
}

CBaseFolderTreeCtrl::~CBaseFolderTreeCtrl()
{
    DetachFromModel();
    // Items deleted from here on need no ticket bookkeeping.
    Model().clear();
}

void CBaseFolderTreeCtrl::DetachFromModel()
{
    if (attached_)
        model_->GetObservable().Detach(this);
    attached_ = false;
    if (browserAttached_)
        browser_->Detach(this);
    browserAttached_ = false;
}

void CBaseFolderTreeCtrl::ObserveBrowser()
{
    if (browser_ && !browserAttached_)
        browserAttached_ = browser_->Attach(this);
}

bool CBaseFolderTreeCtrl::ReadSettings()
{
    COptions* options = browser_ ? browser_->GetOptions() : nullptr;
    if (!options)
        return false;
    int hidden = showHidden_, archives = showArchives_, overlay = showExcludedOverlay_;
    {
        LockHolder<CFileListOptions> list(options->GetFileListOptions());
        if (list.Get())
            hidden = list->showHiddenFiles;
    }
    {
        LockHolder<CBrowserOptions> browserOptions(options->GetBrowserOptions());
        if (browserOptions.Get())
            archives = browserOptions->showArchivesInTree;
    }
    {
        LockHolder<CFolderTreeOptions> folderTree(options->GetFolderTreeOptions());
        if (folderTree.Get())
            overlay = folderTree->showExcludedOverlay;
    }
    bool changed = showHidden_.exchange(hidden) != hidden;
    changed = showArchives_.exchange(archives) != archives || changed;
    changed = showExcludedOverlay_.exchange(overlay) != overlay || changed;
    return changed;
}

// What the entry table of a posted browser notice carries.
struct EntriesNotice {
    CDirRefTable entries;
};

bool CBaseFolderTreeCtrl::UpdateFromBrowser(const BrowserNotification& notice)
{
    switch (notice.code) {
    case 16:
    case 17: {
        auto posted = std::make_unique<PayloadOf<EntriesNotice>>(EntriesNotice{});
        if (notice.entries)
            for (std::int32_t i = 0; i < notice.entries->GetCount(); ++i)
                posted->value.entries.Add((*notice.entries)[i]);
        PostMessage(handle_, WM_TREE_ENTRIES_CHANGED, 0, std::move(posted));
        return true;
    }
    case 32:
        if (notice.value & 0x100) {
            PostMessage(handle_, WM_TREE_NODES_CHANGED, 0, 0);
            return true;
        }
        if (!(notice.value & 0x20))
            return true;
        [[fallthrough]];
    case 30:
        if (ReadSettings())
            PostMessage(handle_, WM_TREE_SETTINGS_CHANGED, 0, 0);
        return true;
    case 38:
        PostMessage(handle_, WM_TREE_SETTINGS_CHANGED, 0, 0);
        return true;
    default:
        return false;
    }
}

void CBaseFolderTreeCtrl::Create()
{
    setWindowTitle(QString::fromUtf8("資料夾"));
    attached_ = model_->GetObservable().Attach(this);
    CTree::Node* root = model_->GetRoot();
    if (!root)
        return;
    if (rootFlags_ & 1) {
        InsertNodeItem(TicketOf(root));
        RequestExpansion(FindItemByNode(root));
    } else {
        model_->QueueExpand(root);
    }
}

void CBaseFolderTreeCtrl::RequestExpansion(Item item)
{
    if (!item)
        return;
    item->setData(true, kExpandedOnceRole);
    CFolderTree::Lock hold(*model_);
    const Ticket& ticket = tickets_[item];
    CTree::Node* node = NodeOf(ticket);
    if (!node || pendingExpansions_.count(ticket.get()))
        return;
    expandWhenFilled_ = true;
    pendingExpansions_.insert(ticket.get());
    BeginBusy();
    if (listAfresh_)
        model_->QueueRelist(node);
    else
        model_->QueueExpand(node);
}

bool CBaseFolderTreeCtrl::EndExpansion(const Ticket& ticket)
{
    if (!pendingExpansions_.erase(ticket.get()))
        return false;
    EndBusy();
    return true;
}

void CBaseFolderTreeCtrl::ForgetExpansion(Item item)
{
    if (!item || item->rowCount() > 0)
        return;
    item->setData(false, kExpandedOnceRole);
    collapse(item->index());
}

void CBaseFolderTreeCtrl::ShowInitialContent()
{
    if (initialContentShown_)
        return;
    initialContentShown_ = true;
    model_->NotifyAllChildren(nullptr);
}

// ---- notices, on the model's thread

bool CBaseFolderTreeCtrl::Update(Observable* observable, void* hint)
{
    if (observable != &model_->GetObservable())
        return UpdateFromBrowser(*static_cast<const BrowserNotification*>(hint));
    const auto* notice = static_cast<const CDirEntryTree::TreeNotice*>(hint);
    auto posted = std::make_unique<PayloadOf<NodeNotice>>(NodeNotice{});
    NodeNotice& copy = posted->value;
    copy.node = TicketOf(notice->node);
    copy.parent = TicketOf(notice->parent);
    copy.word = notice->word;
    for (std::int32_t i = 0; i < notice->nodes.GetCount(); ++i)
        copy.nodes.push_back(TicketOf(notice->nodes[i]));
    // The end of an expansion and a selection are meant for the model's notify window alone
    // (a chooser borrows the model while the Folders pane's tree stays attached); yet an
    // expansion this tree asked for ends here too, or its busy count would stay up.
    if (notice->code == 5 && notice->window != handle_)
        return true;
    copy.elsewhere = notice->code == 3 && notice->window != handle_;
    UINT message = 0;
    switch (notice->code) {
    case 1: message = WM_TREE_NODE_ADDED; break;
    case 2: message = WM_TREE_CHILDREN_ADDED; break;
    case 3: message = WM_TREE_NODE_EXPANDED; break;
    case 4: message = WM_TREE_NODE_REMOVED; break;
    case 5: message = WM_TREE_SELECT_NODE; break;
    case 6: message = WM_TREE_NODE_CHANGED; break;
    case 8: message = WM_TREE_NODE_KNOWN; break;
    case 9: message = WM_TREE_NODES_CHANGED; break;
    case 10: message = WM_TREE_SELECT_NODES; break;
    // The rebuild finished: its removals came as their own notices; repaint what stays.
    case 7:
        copy.rebuilt = true;
        message = WM_TREE_NODES_CHANGED;
        break;
    default: return true;
    }
    PostMessage(handle_, message, 0, std::move(posted));
    return true;
}

// ---- messages, on the user-interface thread

LRESULT CBaseFolderTreeCtrl::WindowProc(Message& message)
{
    const NodeNotice* notice = message.PayloadAs<NodeNotice>();
    static const NodeNotice kNone;
    const NodeNotice& n = notice ? *notice : kNone;
    switch (message.message) {
    case WM_TREE_NODE_ADDED:
    case WM_TREE_NODE_KNOWN:
        InsertNodeItem(n.node);
        KeepRevealedInView();
        break;
    case WM_TREE_CHILDREN_ADDED:
        for (const Ticket& child : n.nodes)
            InsertNodeItem(child);
        KeepRevealedInView();
        break;
    case WM_TREE_NODES_CHANGED:
        if (n.rebuilt)
            EndRebuild(n.word);
        for (const Ticket& changed : n.nodes)
            RefreshItem(FindItemByTicket(changed));
        viewport()->update();
        break;
    case WM_TREE_NODE_CHANGED:
        RefreshItem(FindItemByTicket(n.node));
        break;
    case WM_TREE_NODE_EXPANDED: {
        const bool asked = EndExpansion(n.node);
        Item item = FindItemByTicket(n.node);
        if (n.word == CFolderTree::kExpansionDropped && asked)
            ForgetExpansion(item);
        if (n.word == CFolderTree::kExpansionDropped || n.elsewhere)
            break;
        if (item)
            RefreshItem(item);
        if (expandWhenFilled_ && item && item->rowCount() > 0) {
            expandWhenFilled_ = false;
            expand(item->index());
        }
        break;
    }
    case WM_TREE_NODE_REMOVED:
        RemoveNodeItem(n.node);
        break;
    case WM_TREE_SELECT_NODE: {
        Item item = FindItemByTicket(n.node);
        if (item) {
            SelectTreeItem(item, n.word != 0);
            InvalidateCompanion();
            viewport()->update();
        }
        break;
    }
    case WM_TREE_BROWSE_SELECTION:
        BrowseSelection();
        break;
    case WM_TREE_SELECT_NODES:
        SelectNodes(n.nodes, n.word != 0);
        break;
    case WM_TREE_ENTRIES_CHANGED:
        if (const EntriesNotice* changed = message.PayloadAs<EntriesNotice>())
            ShowOrHideEntries(changed->entries);
        break;
    case WM_TREE_AFTER_BROWSE:
        OnAfterBrowse();
        break;
    default:
        return 0;
    }
    return 1;
}

bool CBaseFolderTreeCtrl::FindParentItem(Item* outItem, CTree::Node* node, CTree::Node* parent)
{
    *outItem = nullptr;
    if (!parent)
        return (rootFlags_ & 1) != 0;
    if (parent == model_->GetRoot() && !(rootFlags_ & 1))
        return true;
    *outItem = FindItemByNode(parent);
    return *outItem != nullptr;
}

void CBaseFolderTreeCtrl::InsertNodeItem(const Ticket& nodeTicket)
{
    if (!nodeTicket || FindItemByTicket(nodeTicket))
        return;
    CFolderTree::Lock hold(*model_);
    CTree::Node* node = NodeOf(nodeTicket);
    if (!node)
        return; // removed before this notice was handled
    CTree::Node* parent = node->GetParent();
    Item parentItem = nullptr;
    if (!FindParentItem(&parentItem, node, parent))
        return;
    const QString text = QString::fromStdString(GetNodeName(node));
    DirEntryRefCountPtr entry = model_->GetNodeEntry(node);
    const int row = parentItem ? ChildRow(parentItem, entry, text) : TopRow(entry, text);
    Item item = InsertItem(text, nodeTicket.get(), parentItem, row);
    item->setEditable(parentItem != nullptr);
    tickets_[item] = nodeTicket;
    item->setData(static_cast<CFolderTree::CFolderTreeNode*>(node)->hasChildren, kHasChildrenRole);
    if (entry && entry->IsShortcut())
        item->setData(true, Qt::UserRole + 5);
    // The icon of the entry's type in the system's small icons (a folder's, a drive's, ...).
    const int icon = model_->GetNodeIconIndex(node);
    if (ImageList* icons = icon >= 0 ? SystemImageList(true) : nullptr)
        item->setIcon(icons->Pixmap(icon));
    if (const int mask = GetItemStateImageMask())
        SetItemStateBits(item, GetItemStateImage(entry) & mask);
    model_->QueueChildrenProbe(node);
    InvalidateCompanion();
    if (!pendingReveal_.empty() && entry && entry->GetPath() == pendingReveal_) {
        pendingReveal_.clear();
        itemToEdit_ = item;
        if (parentItem)
            expand(parentItem->index());
    }
}

int CBaseFolderTreeCtrl::SortedRow(QStandardItem* under, const QString& text, int from)
{
    std::vector<TreeOrderItem> siblings;
    for (int i = from; i < under->rowCount(); ++i)
        siblings.push_back(TreeOrderItem{under->child(i)->text().toStdString(), {}, TreeSpecial::kNone, false});
    return from + TreeInsertRow(TreeParentKind::kPlain, siblings, TreeOrderItem{text.toStdString(), {}, {}, false});
}

namespace {

TreeSpecial SpecialOf(const DirEntryRefCountPtr& entry)
{
    if (!entry)
        return TreeSpecial::kNone;
    const std::string path = entry->GetPath();
    if (path == shell::GetSpecialFolder(shell::SpecialFolder::Documents))
        return TreeSpecial::kDocuments;
    if (path == shell::GetSpecialFolder(shell::SpecialFolder::Desktop))
        return TreeSpecial::kDesktop;
    RefCountPtr<CVirtualFolder> folder;
    entry->OpenAsFolder(folder);
    if (folder && folder->IsMyComputer())
        return TreeSpecial::kComputer;
    if (folder && folder->IsNetwork())
        return TreeSpecial::kNetwork;
    return TreeSpecial::kNone;
}

TreeParentKind ParentKindOf(const DirEntryRefCountPtr& entry)
{
    switch (SpecialOf(entry)) {
    case TreeSpecial::kDesktop: return TreeParentKind::kDesktop;
    case TreeSpecial::kComputer: return TreeParentKind::kComputer;
    case TreeSpecial::kNetwork: return TreeParentKind::kNetwork;
    default: return TreeParentKind::kPlain;
    }
}

} // namespace

TreeOrderItem CBaseFolderTreeCtrl::OrderItemOf(Item item, const DirEntryRefCountPtr& entry, const QString& text,
                                               bool full)
{
    TreeOrderItem order{text.toStdString(), {}, TreeSpecial::kNone, false};
    DirEntryRefCountPtr own = entry ? entry : (full ? GetItemEntry(item) : DirEntryRefCountPtr());
    if (full && own) {
        order.path = own->GetPath();
        order.special = SpecialOf(own);
        order.volumeRoot = own->IsVolumeRoot();
    }
    return order;
}

int CBaseFolderTreeCtrl::ChildRow(Item parent, const DirEntryRefCountPtr& entry, const QString& text)
{
    const TreeParentKind kind = ParentKindOf(GetItemEntry(parent));
    // Only the Desktop and Computer look at more than the names.
    const bool full = kind == TreeParentKind::kDesktop || kind == TreeParentKind::kComputer;
    std::vector<TreeOrderItem> siblings;
    siblings.reserve(parent->rowCount());
    for (int i = 0; i < parent->rowCount(); ++i)
        siblings.push_back(OrderItemOf(parent->child(i), {}, parent->child(i)->text(), full));
    return TreeInsertRow(kind, siblings, OrderItemOf(nullptr, entry, text, full));
}

int CBaseFolderTreeCtrl::TopRow(const DirEntryRefCountPtr& entry, const QString& text)
{
    QStandardItem* top = Model().invisibleRootItem();
    const std::string path = entry ? entry->GetPath() : std::string();
    const std::string desktop = shell::GetSpecialFolder(shell::SpecialFolder::Desktop);
    if (!path.empty() && path == desktop)
        return 0;
    int end = top->rowCount();
    if (end > 0) {
        DirEntryRefCountPtr last = GetItemEntry(top->child(end - 1));
        if (last && last->GetPath() == kOfflineMediaPath)
            --end;
    }
    if (path == kOfflineMediaPath)
        return top->rowCount();
    DirEntryRefCountPtr first = top->rowCount() > 0 ? GetItemEntry(top->child(0)) : DirEntryRefCountPtr();
    const int from = first && first->GetPath() == desktop ? 1 : 0;
    return std::min(SortedRow(top, text, from), end);
}

void CBaseFolderTreeCtrl::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    Item caret = GetCaretItem();
    if (enter && state() != EditingState && caret && CanSelectItem(caret) && Model().hasChildren(caret->index())) {
        setExpanded(caret->index(), !isExpanded(caret->index()));
        event->accept();
        return;
    }
    CBaseTreeCtrl::keyPressEvent(event);
}

bool CBaseFolderTreeCtrl::CreateNewFolderHere()
{
    void* data = nullptr;
    Item item = GetCurrentItemData(&data);
    DirEntryRefCountPtr entry = GetItemEntry(item);
    CDataManagerContext* context = browser_ ? browser_->GetDataContext() : nullptr;
    if (!entry || !context)
        return false;
    expand(item->index());
    RefCountPtr<CVirtualFolder> folder;
    entry->OpenAsFolder(folder);
    std::string path;
    if (!folder || !CreateNewFolder(folder, path))
        return false;
    DirEntryRefCountPtr created = context->GetEntry(path);
    if (!created)
        return false;
    pendingReveal_ = created->GetPath();
    SetDropHighlight(nullptr);
    // The parent's content changed: the model adds the new folder's node and reports it.
    CDirRefTable table;
    table.Add(created);
    model_->AddChildEntries(entry, &table);
    revealTimer_->start();
    return true;
}

bool CBaseFolderTreeCtrl::OnTreeTimer(int timerId)
{
    if (timerId != kRevealTimer)
        return false;
    if (itemToEdit_) {
        Item item = itemToEdit_;
        itemToEdit_ = nullptr;
        revealTimer_->stop();
        EditLabel(item);
    }
    return true;
}

void CBaseFolderTreeCtrl::RefreshItem(Item item)
{
    if (!item)
        return;
    CFolderTree::Lock hold(*model_);
    CTree::Node* node = NodeOf(tickets_[item]);
    if (!node)
        return;
    item->setData(static_cast<CFolderTree::CFolderTreeNode*>(node)->hasChildren, kHasChildrenRole);
    const QString text = QString::fromStdString(GetNodeName(node));
    if (item->text() != text)
        item->setText(text);
    // The expand button follows the has-children value.
    Q_EMIT Model().dataChanged(item->index(), item->index());
}

void CBaseFolderTreeCtrl::RemoveNodeItem(const Ticket& node)
{
    Item item = FindItemByTicket(node);
    if (!item)
        return;
    DeleteItem(item);
    InvalidateCompanion();
    if (browseAfterRemoval_) {
        browseAfterRemoval_ = false;
        PostBrowseSelection();
    }
}

void CBaseFolderTreeCtrl::OnHotItemChanged(Item, Item item)
{
    if (browser_)
        browser_->SetHotEntry(item ? GetItemEntry(item) : DirEntryRefCountPtr());
}

void CBaseFolderTreeCtrl::OnItemDeleted(Item item)
{
    // The model drops the queued expansion of a node it removes without a word.
    auto found = tickets_.find(item);
    if (found == tickets_.end())
        return;
    EndExpansion(found->second);
    tickets_.erase(found);
    if (itemToEdit_ == item)
        itemToEdit_ = nullptr;
}

CTree::Node* CBaseFolderTreeCtrl::GetItemNode(Item item)
{
    auto found = tickets_.find(item);
    return found == tickets_.end() ? nullptr : NodeOf(found->second);
}

CBaseTreeCtrl::Item CBaseFolderTreeCtrl::FindItemByNode(CTree::Node* node)
{
    return node ? FindItemByTicket(TicketOf(node)) : nullptr;
}

DirEntryRefCountPtr CBaseFolderTreeCtrl::GetItemEntry(Item item)
{
    if (!item)
        return DirEntryRefCountPtr();
    CFolderTree::Lock hold(*model_);
    CTree::Node* node = GetItemNode(item);
    return node ? model_->GetNodeEntry(node) : DirEntryRefCountPtr();
}

// The model's node text is a file's display text, which is its whole path here: a label
// takes the file's title instead.
std::string CBaseFolderTreeCtrl::GetNodeName(CTree::Node* node)
{
    DirEntryRefCountPtr entry = model_->GetNodeEntry(node);
    if (!entry)
        return {};
    if (entry->IsContainer())
        return model_->GetNodeText(node);
    return entry->GetTitle();
}

void CBaseFolderTreeCtrl::CollectSelectedEntries(CDirRefTable& table)
{
    for (const auto& [item, data] : Selection()) {
        DirEntryRefCountPtr entry = GetItemEntry(item);
        if (entry)
            table.Add(entry);
    }
}

void CBaseFolderTreeCtrl::SelectTreeItem(Item item, bool add)
{
    if (!add)
        ClearSelection();
    AddItemToSelection(item);
    SetCaretItem(item);
    SelectRange(item, item, false);
}

bool CBaseFolderTreeCtrl::RevealEntry(const DirEntryRefCountPtr& entry)
{
    if (!entry)
        return false;
    std::vector<Ticket> way;
    {
        CFolderTree::Lock hold(*model_);
        for (CTree::Node* node = model_->ListDownTo(entry); node; node = node->GetParent())
            way.insert(way.begin(), TicketOf(node));
    }
    // The notices of those listings are applied now, so that the siblings of the way take
    // their places before the scroll; nodes listed before this tree attached had their
    // notices elsewhere, so the way's items are made here too.
    QCoreApplication::sendPostedEvents(this, 0);
    for (const Ticket& node : way)
        InsertNodeItem(node);
    Item item = way.empty() ? nullptr : FindItemByTicket(way.back());
    if (!item)
        return false;
    RevealItem(item);
    return true;
}

void CBaseFolderTreeCtrl::RevealItem(Item item)
{
    for (QStandardItem* parent = item->parent(); parent; parent = parent->parent()) {
        parent->setData(true, kExpandedOnceRole);
        expand(parent->index());
    }
    SelectTreeItem(item, false);
    scrollTo(item->index());
    // The siblings of the way are often listed before this tree attached: their items come
    // later, above the revealed one, and would push it out of view.
    revealed_ = item->index();
    InvalidateCompanion();
    viewport()->update();
}

void CBaseFolderTreeCtrl::KeepRevealedInView()
{
    if (!revealed_.isValid())
        return;
    Item caret = GetCaretItem();
    if (!caret || caret->index() != revealed_) {
        revealed_ = QPersistentModelIndex();
        return;
    }
    scrollTo(revealed_);
}

void CBaseFolderTreeCtrl::PostBrowseSelection() { PostMessage(handle_, WM_TREE_BROWSE_SELECTION, 0, 0); }

void CBaseFolderTreeCtrl::BrowseSelection()
{
    CDirRefTable table;
    CollectSelectedEntries(table);
    const bool wasEmpty = table.GetCount() == 0;
    // A shortcut is browsed only when it leads to a folder; one to a file or an archive is not.
    for (std::int32_t i = table.GetCount() - 1; i >= 0; --i) {
        DirEntryRefCountPtr entry = table[i];
        if (entry->IsShortcut() && (!entry->IsContainer(false, true) || entry->IsFile(true)))
            table.RemoveAt(i);
    }
    if (wasEmpty && GetCaretItem()) {
        AddItemToSelection(GetCaretItem());
        CollectSelectedEntries(table);
    }
    if (table.GetCount() == 0 || !browser_)
        return;
    browser_->BrowseFolders(table, 0);
    PostMessage(handle_, WM_TREE_AFTER_BROWSE, 0, 0);
}

bool CBaseFolderTreeCtrl::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    Item item = Model().itemFromIndex(index);
    if (item && !item->parent()) {
        SetDropHighlight(nullptr);
        return false;
    }
    return CBaseTreeCtrl::edit(index, trigger, event);
}

bool CBaseFolderTreeCtrl::EditLabel(Item item)
{
    if (!item || !item->parent() || !item->isEditable())
        return false;
    SetCaretItem(item);
    return edit(item->index(), QAbstractItemView::AllEditTriggers, nullptr);
}

CBaseFolderTreeCtrl::RenameResult CBaseFolderTreeCtrl::RenameItem(Item item, const std::string& newName)
{
    SetDropHighlight(nullptr);
    DirEntryRefCountPtr parentEntry = item ? GetItemEntry(item->parent()) : DirEntryRefCountPtr();
    RefCountPtr<CVirtualFolder> parentFolder;
    if (parentEntry)
        parentEntry->OpenAsFolder(parentFolder);
    DirEntryRefCountPtr entry = GetItemEntry(item);
    if (!parentFolder || !entry)
        return RenameResult::kUnchanged;
    const std::string title = entry->GetTitle();
    // Exact: a change of case alone is a rename.
    if (newName == title)
        return RenameResult::kUnchanged;
    std::string name = newName;
    // A title that hides the file's extension keeps it.
    const std::string path = entry->GetPath();
    const std::string fileName = path.substr(path.find_last_of('/') + 1);
    const auto dot = fileName.find_last_of('.');
    if (!entry->IsContainer() && !fileName.empty() && fileName != title && dot != std::string::npos)
        name += fileName.substr(dot);
    if (!ValidateFileName(Handle(), name.c_str()))
        return RenameResult::kRefused;
    CDataManagerContext* context = Browser() ? Browser()->GetDataContext() : nullptr;
    if (!context)
        return RenameResult::kRefused;
    FileOperationRequest request;
    request.owner = Handle();
    request.operation = FILEOP_RENAME;
    request.flags = FILEOP_INTERACTIVE;
    request.entries = std::make_unique<CDirRefTable>();
    request.entries->Add(entry);
    request.target = parentFolder;
    request.text = name;
    Browser()->StopFolderWatch();
    const bool renamed = context->RunFileOperation(&request, false, nullptr);
    Browser()->StartFolderWatch();
    if (!renamed)
        return RenameResult::kRefused;
    item->setText(QString::fromStdString(newName));
    SortAmongSiblings(item);
    setFocus();
    CDirRefTable changed;
    changed.Add(entry);
    Browser()->NotifyEntriesModified(changed);
    return RenameResult::kRenamed;
}

int CBaseFolderTreeCtrl::GetItemStateBits(Item item) { return item ? item->data(kStateBitsRole).toInt() : 0; }

void CBaseFolderTreeCtrl::SetItemStateBits(Item item, int bits)
{
    if (item)
        item->setData(bits, kStateBitsRole);
}

void CBaseFolderTreeCtrl::ApplyTreeFilters()
{
    // One raise covers the rebuilds asked for until the model reports one that followed the
    // last of them: the end of an earlier one may still be on its way.
    if (!rebuilding_) {
        rebuilding_ = true;
        BeginBusy();
    }
    lastRebuildAsked_ = model_->Refresh(showArchives_, showHidden_);
}

void CBaseFolderTreeCtrl::EndRebuild(std::int32_t followed)
{
    if (!rebuilding_ || followed < lastRebuildAsked_)
        return;
    rebuilding_ = false;
    EndBusy();
}

void CBaseFolderTreeCtrl::ShowOrHideEntries(const CDirRefTable& entries)
{
    if (showHidden_)
        return;
    for (std::int32_t i = 0; i < entries.GetCount(); ++i) {
        DirEntryRefCountPtr entry = entries[i];
        Ticket shown;
        Ticket parentTicket;
        {
            CFolderTree::Lock hold(*model_);
            CTree::Node* node = model_->FindNodeByEntry(model_->GetRoot(), entry);
            if (entry->IsHidden()) {
                if (!node || node == model_->GetRoot())
                    continue;
                auto* parent = static_cast<CFolderTree::CFolderTreeNode*>(node->GetParent());
                DirEntryRefCountPtr parentEntry = model_->GetNodeEntry(parent);
                parent->hasChildren = parentEntry && parentEntry->HasSubfolders(showArchives_ != 0, 0);
                parentTicket = TicketOf(parent);
                // The model tells the removal (code 4), which takes the item away.
                model_->RemoveNode(node);
            } else if (node && !FindItemByNode(node)) {
                shown = TicketOf(node);
            } else if (!node) {
                DirEntryRefCountPtr parentEntry;
                CTree::Node* parent = entry->GetParentEntry(parentEntry)
                                          ? model_->FindNodeByEntry(model_->GetRoot(), parentEntry)
                                          : nullptr;
                if (parent && FindItemByNode(parent))
                    shown = TicketOf(model_->AddEntryNode(parent, entry, 0, model_->IsInFavorites(parent)));
            }
        }
        if (shown)
            InsertNodeItem(shown);
        if (parentTicket)
            RefreshItem(FindItemByTicket(parentTicket));
    }
}

void CBaseFolderTreeCtrl::SelectNodes(const std::vector<Ticket>& nodes, bool add)
{
    if (!add)
        ClearSelection();
    Item last = nullptr;
    for (const Ticket& node : nodes) {
        last = FindItemByTicket(node);
        if (last)
            AddItemToSelection(last);
    }
    Item caret = nodes.size() > 1 || !last ? LastSelectedItemForCaret() : last;
    if (caret)
        SetCaretItem(caret);
    viewport()->update();
    InvalidateCompanion();
}

void CBaseFolderTreeCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    CBaseTreeCtrl::drawRow(painter, option, index);
    if (!showExcludedOverlay_.load() || !Companion())
        return;
    auto* self = const_cast<CBaseFolderTreeCtrl*>(this);
    DirEntryRefCountPtr entry = self->GetItemEntry(Model().itemFromIndex(index));
    if (!entry || !entry->IsExcluded())
        return;
    // A no-entry sign over the lower left of the label's start.
    const QRect label = visualRect(index);
    const QRect mark(label.left() - 19 + 8, label.bottom() - 16 + 8, 8, 8);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(QColor(200, 0, 0), 1.5));
    painter->setBrush(Qt::white);
    painter->drawEllipse(mark);
    painter->drawLine(mark.topLeft() + QPoint(2, 2), mark.bottomRight() - QPoint(2, 2));
    painter->restore();
}

void CBaseFolderTreeCtrl::SortAmongSiblings(Item item)
{
    QStandardItem* parent = item ? item->parent() : nullptr;
    if (!parent)
        return;
    // Its place among the others, as if it arrived now.
    std::vector<TreeOrderItem> others;
    const TreeParentKind kind = ParentKindOf(GetItemEntry(parent));
    const bool full = kind == TreeParentKind::kDesktop || kind == TreeParentKind::kComputer;
    for (int i = 0; i < parent->rowCount(); ++i)
        if (parent->child(i) != item)
            others.push_back(OrderItemOf(parent->child(i), {}, parent->child(i)->text(), full));
    MoveItem(item, TreeInsertRow(kind, others, OrderItemOf(item, {}, item->text(), full)));
}
