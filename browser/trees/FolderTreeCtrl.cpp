#include "browser/trees/FolderTreeCtrl.h"

#include "browser/viewfilter/ViewFilter.h"
#include "model/EntryClipboard.h"
#include "model/FileOperation.h"
#include "model/VirtualFolder.h"

#include <QKeyEvent>

CFolderTreeCtrl::CFolderTreeCtrl(IViewFilterBrowser* browser, DataManager::CFolderTree* model, QWidget* strip,
                                 QWidget* parent)
    : CBaseFolderTreeCtrl(browser, model, strip, 7, parent)
{
    keyboardTimer_.setSingleShot(true);
    keyboardTimer_.setInterval(kKeyboardDelayMs);
    QObject::connect(&keyboardTimer_, &QTimer::timeout, this, [this] { OnTreeTimer(kKeyboardTimer); });
    selectionChanged = [this](Item item, void*, int action) { OnSelectionChanged(item, action); };
}

void CFolderTreeCtrl::keyPressEvent(QKeyEvent* event)
{
    keyboardMove_ = true;
    CBaseFolderTreeCtrl::keyPressEvent(event);
    keyboardMove_ = false;
}

void CFolderTreeCtrl::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    CBaseFolderTreeCtrl::currentChanged(current, previous);
    // The mouse's own clicks are told by the multi-selection; a caret set by the program
    // browses nothing.
    if (keyboardMove_)
        OnSelectionChanged(Model().itemFromIndex(current), 2);
}

void CFolderTreeCtrl::OnItemDeleted(Item item)
{
    CBaseFolderTreeCtrl::OnItemDeleted(item);
    if (pendingKeyboardItem_ == item)
        pendingKeyboardItem_ = nullptr;
    if (lastSelected_ == item)
        lastSelected_ = nullptr;
}

void CFolderTreeCtrl::CollectBrowsableEntries(CDirRefTable& table)
{
    CollectSelectedEntries(table);
    for (std::int32_t i = table.GetCount() - 1; i >= 0; --i) {
        DirEntryRefCountPtr entry = table[i];
        const bool browsable = entry->IsShortcut() ? entry->IsContainer(false, true) && !entry->IsFile(true)
                                                   : entry->IsContainer(true) || entry->IsArchive();
        if (!browsable)
            table.RemoveAt(i);
    }
}

void CFolderTreeCtrl::Browse(const CDirRefTable& table, int add)
{
    if (Browser())
        Browser()->BrowseFolders(table, add);
}

void CFolderTreeCtrl::OnSelectionChanged(Item item, int action)
{
    keyboardTimer_.stop();
    lastSelected_ = item;
    if (action & 2) {
        pendingKeyboardItem_ = item;
        keyboardTimer_.start();
        return;
    }
    CDirRefTable table;
    CollectSelectedEntries(table);
    const int add = table.GetCount() > 1 || action == kActionToggle || action == kActionModifier ? 1 : 0;
    table = CDirRefTable();
    CollectBrowsableEntries(table);
    if (action & (1 | 2 | 8 | 16))
        Browse(table, add);
}

bool CFolderTreeCtrl::OnTreeTimer(int timerId)
{
    if (timerId != kKeyboardTimer)
        return CBaseFolderTreeCtrl::OnTreeTimer(timerId);
    keyboardTimer_.stop();
    Item item = pendingKeyboardItem_;
    pendingKeyboardItem_ = nullptr;
    if (!item)
        return true;
    ClearSelection();
    AddItemToSelection(item);
    SelectRange(item, item, false);
    InvalidateCompanion();
    viewport()->update();
    CDirRefTable table;
    CollectBrowsableEntries(table);
    if (table.GetCount() > 0)
        Browse(table, 1);
    return true;
}

LRESULT CFolderTreeCtrl::WindowProc(Message& message)
{
    if (message.message == WM_TREE_BROWSE_NODE) {
        Item item = FindItemByNode(reinterpret_cast<CTree::Node*>(message.wParam));
        DirEntryRefCountPtr entry = GetItemEntry(item);
        if (entry) {
            CDirRefTable table;
            table.Add(entry);
            Browse(table, 0);
        }
        return 1;
    }
    return CBaseFolderTreeCtrl::WindowProc(message);
}

void CFolderTreeCtrl::ClearAllFolders()
{
    ClearSelection();
    viewport()->update();
    InvalidateCompanion();
    Browse(CDirRefTable(), 1);
}

bool CFolderTreeCtrl::RemoveFolderFromSelection(const DirEntryRefCountPtr& entry)
{
    CTree::Node* node = nullptr;
    {
        DataManager::CFolderTree::Lock hold(*Folders());
        node = entry ? Folders()->FindNodeByEntry(Folders()->GetRoot(), entry) : nullptr;
    }
    Item item = FindItemByNode(node);
    if (!item)
        return false;
    RemoveItemFromSelection(item);
    viewport()->update();
    InvalidateCompanion();
    CDirRefTable table;
    CollectBrowsableEntries(table);
    Browse(table, 1);
    return true;
}

DirEntryRefCountPtr CFolderTreeCtrl::GetCurrentEntry()
{
    void* data = nullptr;
    return GetItemEntry(GetCurrentItemData(&data));
}

bool CFolderTreeCtrl::PlaceCurrentFolder(bool cut)
{
    void* data = nullptr;
    Item item = GetCurrentItemData(&data);
    DirEntryRefCountPtr entry = GetItemEntry(item);
    if (!entry || !entry->CanCopy() || entry->IsVolumeRoot()) {
        SetDropHighlight(nullptr);
        return false;
    }
    CDirRefTable table;
    table.Add(entry);
    if (!PlaceEntriesOnClipboard(table, cut, false, nullptr))
        return false;
    ClearCutState(nullptr);
    if (cut)
        SetCutState(item, true);
    SetDropHighlight(nullptr);
    viewport()->update();
    return true;
}

bool CFolderTreeCtrl::PasteIntoCurrentFolder()
{
    DirEntryRefCountPtr entry = GetCurrentEntry();
    RefCountPtr<CVirtualFolder> folder;
    if (entry)
        entry->OpenAsFolder(folder);
    ClearCutState(nullptr);
    viewport()->update();
    if (!folder || !Browser())
        return false;
    int kinds = 0;
    const bool pasted =
        PasteEntriesFromClipboard(Browser()->GetDataContext(), nullptr, Handle(), folder, &kinds, false);
    if (pasted)
        SetDropHighlight(nullptr);
    return pasted;
}
