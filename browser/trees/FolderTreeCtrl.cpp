#include "browser/trees/FolderTreeCtrl.h"

#include "browser/trees/AddToFavoritesDlg.h"
#include "browser/trees/TreeResources.h"
#include "browser/viewfilter/ViewFilter.h"
#include "core/Options.h"
#include "core/OptionsPanes.h"
#include "core/ShellContextMenu.h"
#include "model/DataManagerContext.h"
#include "model/FileFolder.h"
#include "model/ItemIDListHolder.h"
#include "model/ModelResources.h"
#include "platform/files/Paths.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Dialogs.h"
#include "model/EntryClipboard.h"
#include "model/FileOperation.h"
#include "model/VirtualFolder.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <utility>

CFolderTreeCtrl::CFolderTreeCtrl(IViewFilterBrowser* browser, DataManager::CFolderTree* model, QWidget* strip,
                                 QWidget* parent)
    : CBaseFolderTreeCtrl(browser, model, strip, 7, parent),
      CMyDropTargetHandler(browser ? browser->GetDataContext() : nullptr)
{
    CMyDropTarget::RegisterFor(this, this);
    ObserveBrowser();
    EnableLabelEditing(true);
    EnableDragging(true);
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
    if (rightDragItem_ == item)
        rightDragItem_ = nullptr;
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
    UpdateSelectionProperties(table);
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
    CDirRefTable selected;
    CollectSelectedEntries(selected);
    UpdateSelectionProperties(selected);
    CDirRefTable table;
    CollectBrowsableEntries(table);
    if (table.GetCount() > 0)
        Browse(table, 1);
    return true;
}

LRESULT CFolderTreeCtrl::WindowProc(Message& message)
{
    if (message.message == WM_TREE_SETTINGS_CHANGED) {
        ApplyTreeFilters();
        return 1;
    }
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

void CFolderTreeCtrl::UpdateSelectionProperties(const CDirRefTable& entries)
{
    if (Browser())
        Browser()->UpdateSelectionProperties(entries);
}

void CFolderTreeCtrl::OnAfterBrowse()
{
    CDirRefTable selected;
    CollectSelectedEntries(selected);
    UpdateSelectionProperties(selected);
}

void CFolderTreeCtrl::ClearAllFolders()
{
    ClearSelection();
    UpdateSelectionProperties(CDirRefTable());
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
    CDirRefTable remaining;
    CollectSelectedEntries(remaining);
    UpdateSelectionProperties(remaining);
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

// ---- items of interest

CBaseTreeCtrl::Item CFolderTreeCtrl::FindTopItem(const char* name)
{
    // The model root's children: the top items, or those under the root's own item.
    QStandardItem* under = Model().invisibleRootItem();
    if (under->rowCount() == 1 && GetItemNode(under->child(0)) == Folders()->GetRoot())
        under = under->child(0);
    const QString text = QString::fromUtf8(name);
    for (int row = 0; row < under->rowCount(); ++row)
        if (under->child(row)->text() == text)
            return under->child(row);
    return nullptr;
}

CBaseTreeCtrl::Item CFolderTreeCtrl::FindOfflineMediaItem() { return FindTopItem(ModelString(IDS_OFFLINE_MEDIA_NAME)); }

CBaseTreeCtrl::Item CFolderTreeCtrl::FindFavoritesItem() { return FindTopItem(ModelString(IDS_FAVORITES_NAME)); }

bool CFolderTreeCtrl::IsOfflineMediaChild(Item item)
{
    return item && item->parent() && item->parent() == FindOfflineMediaItem();
}

bool CFolderTreeCtrl::IsInFavorites(Item item)
{
    if (!item)
        return false;
    if (CTree::Node* node = GetItemNode(item))
        return Folders()->IsInFavorites(node) != 0;
    for (Item favorites = FindFavoritesItem(); item; item = item->parent())
        if (item == favorites)
            return true;
    return false;
}

// ---- drag and drop

void CFolderTreeCtrl::startDrag(Qt::DropActions)
{
    DragItem(Model().itemFromIndex(currentIndex()));
}

void CFolderTreeCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        rightDragStart_ = event->position().toPoint();
        rightDragItem_ = ItemAt(rightDragStart_);
        contextMenuHeld_ = false;
    }
    CBaseFolderTreeCtrl::mousePressEvent(event);
}

void CFolderTreeCtrl::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::RightButton) || !rightDragItem_) {
        CBaseFolderTreeCtrl::mouseMoveEvent(event);
        return;
    }
    if ((event->position().toPoint() - rightDragStart_).manhattanLength() < QApplication::startDragDistance())
        return;
    Item item = std::exchange(rightDragItem_, nullptr);
    contextMenuHeld_ = false;
    DragItem(item);
}

void CFolderTreeCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        rightDragItem_ = nullptr;
        if (std::exchange(contextMenuHeld_, false)) {
            ShowContextMenu(event->position().toPoint(), false);
            return;
        }
    }
    CBaseFolderTreeCtrl::mouseReleaseEvent(event);
}

void CFolderTreeCtrl::DragItem(Item item)
{
    DirEntryRefCountPtr entry = GetItemEntry(item);
    if (!entry)
        return;
    auto* data = new DirEntriesDataObject;
    CDirRefTable table;
    table.Add(entry);
    data->SetEntries(table);
    DWORD allowed = data->GetAllowedEffects();
    if (item == FindOfflineMediaItem() || IsOfflineMediaChild(item))
        allowed &= ~DWORD(DROPEFFECT_LINK);
    draggingFromHere_ = true;
    RunDragFrom(this, data, allowed);
    draggingFromHere_ = false;
    delete data;
}

DirEntryRefCountPtr CFolderTreeCtrl::HitTestDropTarget(const POINT* point, int effect)
{
    Item item = point ? ItemAt(QPoint(point->x, point->y)) : nullptr;
    if (effect != -1 && item != GetDropHighlight()) {
        SetDropHighlight(effect ? item : nullptr);
        viewport()->update();
    }
    return GetItemEntry(item);
}

DWORD CFolderTreeCtrl::OnDragOver(HWND window, const QMimeData* data, DWORD keys, POINT point)
{
    DWORD effect = CMyDropTargetHandler::OnDragOver(window, data, keys, point);
    Item item = ItemAt(QPoint(point.x, point.y));
    if (!item) {
        lastDragKeys_ = keys;
        return effect;
    }
    // Pressing the second button while dragging opens or closes the folder.
    const DWORD both = MK_LBUTTON | MK_RBUTTON;
    if ((keys & both) == both && (lastDragKeys_ & both) != both)
        setExpanded(item->index(), !isExpanded(item->index()));
    lastDragKeys_ = keys;
    DirEntryRefCountPtr entry = GetItemEntry(item);
    if (!entry)
        return effect;
    if (entry->IsContainer(false, true)) {
        if (IsInFavorites(item)) {
            if (!(keys & (MK_SHIFT | MK_CONTROL)))
                effect = effect ? DWORD(DROPEFFECT_LINK) : effect;
        } else if (item == FindOfflineMediaItem()) {
            effect = DROPEFFECT_NONE;
        } else {
            RefCountPtr<CVirtualFolder> folder;
            entry->OpenAsFolder(folder, true);
            char reason[260] = {};
            // A folder on a fixed drive that cannot be written refuses; on a removable one
            // the base has decided.
            if (folder && folder->GetDriveType() != DRIVE_REMOVABLE && !folder->IsWritable(reason, sizeof reason))
                effect = DROPEFFECT_NONE;
        }
    } else if (!IsDropProgram(entry->GetPath(true))) {
        // Files are dropped on programs only.
        effect = DROPEFFECT_NONE;
    }
    return effect;
}

bool CFolderTreeCtrl::ConfirmMove()
{
    return MessageBox(Handle(), TreeString(IDS_CONFIRM_MOVE), TreeString(IDS_CONFIRM_MOVE_CAPTION),
                      MB_ICONQUESTION | MB_OKCANCEL) == IDOK;
}

bool CFolderTreeCtrl::OnDrop(HWND window, const QMimeData* data, DWORD effect, POINT point)
{
    if (draggingFromHere_ && effect == DROPEFFECT_MOVE) {
        int confirm = 0;
        if (COptions* options = Browser() ? Browser()->GetOptions() : nullptr) {
            LockHolder<CFolderTreeOptions> folderTree(options->GetFolderTreeOptions());
            confirm = folderTree.Get() ? folderTree->confirmMove : 0;
        }
        if (confirm && !ConfirmMove()) {
            OnDragLeave(window);
            return false;
        }
    }
    DirEntryRefCountPtr target = HitTestDropTarget(&point, -1);
    if (Browser())
        Browser()->StopFolderWatch();
    const bool done = CMyDropTargetHandler::OnDrop(window, data, effect, point);
    if (Browser())
        Browser()->StartFolderWatch();
    if (done && target && target->IsContainer(false, true)) {
        // The model learns of the folders the drop made and of the ones a move took away.
        CDirRefTable created;
        for (std::int32_t i = 0; i < CreatedEntries().GetCount(); ++i)
            created.Add(CreatedEntries()[i]);
        Folders()->AddChildEntries(target, &created);
        if (effect == DROPEFFECT_MOVE) {
            StringTable gone;
            gone.SetOwnsItems(true);
            for (std::int32_t i = 0; i < SourceEntries().GetCount(); ++i)
                if (!SourceEntries()[i]->Exists(true))
                    gone.Add(NewStringCopy(SourceEntries()[i]->GetPath().c_str()));
            Folders()->RemovePaths(&gone);
        }
    }
    CreatedEntries().RemoveAll();
    DroppedEntries().RemoveAll();
    SourceEntries().RemoveAll();
    return done;
}

// ---- commands

bool CFolderTreeCtrl::DeleteCurrentFolder()
{
    void* data = nullptr;
    Item item = GetCurrentItemData(&data);
    DirEntryRefCountPtr entry = GetItemEntry(item);
    if (!entry) {
        SetDropHighlight(nullptr);
        return false;
    }
    const DWORD keys = ReadModifierKeys();
    int useRecycleBin = 1, confirmFolders = 1, confirmFiles = 1, confirmReadOnly = 1;
    if (COptions* options = Browser() ? Browser()->GetOptions() : nullptr) {
        LockHolder<CFileOperationOptions> ops(options->GetFileOperationOptions());
        if (ops.Get()) {
            useRecycleBin = ops->useRecycleBin;
            confirmFolders = ops->confirmDirectoryDelete;
            confirmFiles = ops->confirmDelete;
            confirmReadOnly = ops->confirmReadOnly;
        }
    }
    FileOperationRequest request;
    request.owner = Handle();
    request.operation = FILEOP_DELETE;
    if (!useRecycleBin || (keys & MK_SHIFT))
        request.flags |= FILEOP_PERMANENT;
    const bool container = entry->IsContainer();
    if (container && (!confirmFolders || (keys & MK_CONTROL)))
        request.flags |= FILEOP_NO_CONFIRM_FOLDERS;
    if (!container && (!confirmFiles || (keys & MK_CONTROL)))
        request.flags |= FILEOP_NO_CONFIRM_FILES;
    if (!confirmReadOnly)
        request.flags |= FILEOP_NO_CONFIRM_READONLY;
    request.entries = std::make_unique<CDirRefTable>();
    request.entries->Add(entry);
    request.target = entry->GetFolder(false);
    SetBrowseAfterRemoval(true);
    const int result = request.target ? request.target->DoFileOperation(&request, context_) : FILEOP_FAILED;
    const bool deleted = result == FILEOP_DONE && !entry->Exists(true);
    if (deleted) {
        StringTable gone;
        gone.SetOwnsItems(true);
        gone.Add(NewStringCopy(entry->GetPath().c_str()));
        Folders()->RemovePaths(&gone);
    } else {
        SetBrowseAfterRemoval(false);
    }
    SetDropHighlight(nullptr);
    setFocus();
    return deleted;
}

bool CFolderTreeCtrl::AskFavoriteName(const DirEntryRefCountPtr& entry, std::string* name)
{
    CAddToFavoritesDlg dialog(Browser(), this, entry);
    if (dialog.DoModal() != IDOK)
        return false;
    *name = dialog.GetName();
    return true;
}

bool CFolderTreeCtrl::AddToFavorites(const CDirRefTable& entries)
{
    std::string favorites;
    CDataManagerContext* context = Browser() ? Browser()->GetDataContext() : nullptr;
    if (entries.GetCount() == 0 || !context || !EnsureFavoritesFolder(&favorites)) {
        SetDropHighlight(nullptr);
        return false;
    }
    DirEntryRefCountPtr favoritesEntry = context->GetEntry(favorites);
    FileOperationRequest request;
    request.owner = Handle();
    request.operation = FILEOP_SHORTCUT;
    request.entries = std::make_unique<CDirRefTable>();
    for (std::int32_t i = 0; i < entries.GetCount(); ++i)
        request.entries->Add(entries[i]);
    if (favoritesEntry)
        favoritesEntry->OpenAsFolder(request.target);
    if (!request.target) {
        SetDropHighlight(nullptr);
        return false;
    }
    if (entries.GetCount() == 1 && !AskFavoriteName(entries[0], &request.text)) {
        SetDropHighlight(nullptr);
        return false;
    }
    const bool made = context->RunFileOperation(&request, false, nullptr);
    if (made) {
        CDirRefTable created;
        for (std::int32_t i = 0; i < request.createdPaths.GetCount(); ++i)
            if (DirEntryRefCountPtr link = context->GetEntry(request.createdPaths[i]))
                created.Add(link);
        Folders()->AddChildEntries(favoritesEntry, &created);
    }
    SetDropHighlight(nullptr);
    return made;
}

bool CFolderTreeCtrl::EditCurrentLabel()
{
    void* data = nullptr;
    Item item = GetCurrentItemData(&data);
    SetDropHighlight(nullptr);
    return item && EditLabel(item);
}

void CFolderTreeCtrl::FillContextMenu(Item item, QMenu& menu)
{
    const int kind = item == FindOfflineMediaItem() ? 2 : IsOfflineMediaChild(item) ? 1 : 0;
    auto add = [&](QMenu& into, UINT id) {
        into.addAction(QString::fromUtf8(TreeString(id)))->setData(static_cast<int>(id));
    };
    QMenu* fresh = menu.addMenu(QString::fromUtf8(TreeString(IDS_MENU_NEW)));
    add(*fresh, ID_NEW_FOLDER);
    add(*fresh, ID_NEW_SHORTCUT);
    add(*fresh, ID_NEW_AMBRYX);
    add(menu, ID_SEARCH);
    add(menu, ID_ADD_TO_FAVORITES);
    DirEntryRefCountPtr entry = GetItemEntry(item);
    RefCountPtr<CVirtualFolder> owner = entry ? entry->GetFolder(false) : RefCountPtr<CVirtualFolder>();
    if (kind == 0 && !(owner && owner->IsOfflineMedia())) {
        menu.addSeparator();
        add(menu, ID_EXCLUDE_FOLDER);
    }
    menu.addSeparator();
    // The frame fills the sharing sub-menu as it opens (and takes it away without a server).
    add(*menu.addMenu(QString::fromUtf8(TreeString(IDS_MENU_SHARE))), ID_SHARE_PLACEHOLDER);
    if (kind == 1) {
        menu.addSeparator();
        add(menu, ID_UPDATE_AMBRYX);
    }
    menu.addSeparator();
    for (UINT id : {ID_CUT_FOLDER, ID_COPY_FOLDER, ID_PASTE_FOLDER, ID_DELETE_FOLDER, ID_RENAME_FOLDER})
        add(menu, id);
    menu.addSeparator();
    add(menu, ID_FOLDER_PROPERTIES);
}

UINT CFolderTreeCtrl::TrackContextMenu(QMenu& menu, const QPoint& globalPoint)
{
    QAction* chosen = menu.exec(globalPoint);
    // A command the frame put into the menu ran as it was chosen.
    return chosen && qobject_cast<QMenu*>(chosen->parent()) ? chosen->data().toUInt() : 0;
}

void CFolderTreeCtrl::LetFramePrepare(QMenu& menu)
{
    if (Browser())
        PrepareMenuWithFrame(menu, Browser()->GetFrameWndFromIBrowser());
}

void CFolderTreeCtrl::ShowContextMenu(const QPoint& viewportPoint, bool keyboard)
{
    Item item = keyboard ? GetCaretItem() : ItemAt(viewportPoint);
    if (!item)
        return;
    QPoint at = viewportPoint;
    if (keyboard)
        at = visualRect(item->index()).center();
    else
        SetDropHighlight(item);
    DirEntryRefCountPtr entry = GetItemEntry(item);
    if (!entry) {
        SetDropHighlight(nullptr);
        return;
    }
    std::string path;
    if (WantsShellMenu(keyboard) && entry->GetDisplayName(path, 2) && !path.empty() && files::Exists(path) &&
        ShowShellMenu(path, viewport()->mapToGlobal(at))) {
        SetDropHighlight(nullptr);
        return;
    }
    if (!keyboard) {
        // The commands of a right-clicked folder are those of that folder alone.
        CDirRefTable clicked;
        clicked.Add(entry);
        UpdateSelectionProperties(clicked);
    }
    QMenu menu(this);
    FillContextMenu(item, menu);
    LetFramePrepare(menu);
    const UINT command = TrackContextMenu(menu, viewport()->mapToGlobal(at));
    if (command && Browser())
        SendMessage(Browser()->GetFrameWndFromIBrowser(), WM_COMMAND, command, reinterpret_cast<LPARAM>(Handle()));
    SetDropHighlight(nullptr);
}

// The file manager's menu of the folder in place of the program's, as in the file list: with
// Shift or Ctrl held on the click, or without them when "ShowShellContextAsDefault" is on.
bool CFolderTreeCtrl::WantsShellMenu(bool keyboard) const
{
    const bool held = !keyboard && (ReadModifierKeys() & (MK_SHIFT | MK_CONTROL)) != 0;
    bool shellDefault = false;
    if (COptions* options = Browser() ? Browser()->GetOptions() : nullptr) {
        LockHolder<CGenericOptions> generic(options->GetGenericOptions());
        shellDefault = generic.Get() && generic->showShellContextAsDefault != 0;
    }
    return held != shellDefault;
}

bool CFolderTreeCtrl::ShowShellMenu(const std::string& path, const QPoint& globalPoint)
{
    return ShowShellContextMenu(this, {path}, globalPoint.x(), globalPoint.y());
}

void CFolderTreeCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    if (event->reason() == QContextMenuEvent::Mouse && rightDragItem_ &&
        (QGuiApplication::mouseButtons() & Qt::RightButton)) {
        contextMenuHeld_ = true;
        event->accept();
        return;
    }
    ShowContextMenu(event->reason() == QContextMenuEvent::Keyboard ? QPoint() : event->pos(),
                    event->reason() == QContextMenuEvent::Keyboard);
    event->accept();
}

bool CFolderTreeCtrl::CanRenameCurrent()
{
    void* data = nullptr;
    Item item = GetCurrentItemData(&data);
    if (IsOfflineMediaChild(item))
        return true;
    CTree::Node* node = GetItemNode(item);
    return node && item->parent() && Folders()->CanRenameItem(node);
}

bool CFolderTreeCtrl::CanDeleteCurrent()
{
    void* data = nullptr;
    Item item = GetCurrentItemData(&data);
    if (IsOfflineMediaChild(item))
        return true;
    CTree::Node* node = GetItemNode(item);
    if (!node || node == Folders()->GetRoot() || IsInFavorites(item) || item == FindOfflineMediaItem())
        return false;
    return Folders()->CanDeleteItem(node);
}

void CFolderTreeCtrl::BrowseAndReveal(const DirEntryRefCountPtr& entry)
{
    if (!entry)
        return;
    CDirRefTable table;
    table.Add(entry);
    Browse(table, 0);
    Folders()->LocateEntry(entry, 0);
}

bool CFolderTreeCtrl::AddOfflineMediaEntry(const DirEntryRefCountPtr& entry, bool browse)
{
    CTree::Node* offline = GetItemNode(FindOfflineMediaItem());
    if (!offline || !entry)
        return false;
    Folders()->AddEntryNode(offline, entry, 1, 0);
    if (browse)
        BrowseAndReveal(entry);
    return true;
}

void CFolderTreeCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    Item item = ItemAt(event->position().toPoint());
    DirEntryRefCountPtr entry = GetItemEntry(item);
    if (!entry || entry->IsContainer(false, true)) {
        CBaseFolderTreeCtrl::mouseDoubleClickEvent(event);
        return;
    }
    OpenFileItem(entry);
    event->accept();
}
