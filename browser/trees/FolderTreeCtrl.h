#pragma once
// CFolderTreeCtrl, the tree of the browser's Folders pane: selecting folders in it is how the
// user chooses what the file list shows. A click, Ctrl-click, Shift-click or a click in the
// strip sends the selected folders to the browser at once; a caret moved by the keyboard
// sends its folder only when it has rested 300 ms. It also copies, cuts and pastes folders
// through the clipboard, drags them, takes drops, deletes them to the trash, adds them to
// Favorites and offers its context menu.
//
// Threads: as its base.

#include "browser/filelist/DropTarget.h"
#include "browser/trees/BaseFolderTreeCtrl.h"

#include <QTimer>

enum : UINT { WM_TREE_BROWSE_NODE = 1033 };

class QMenu;

class CFolderTreeCtrl : public CBaseFolderTreeCtrl, public CMyDropTargetHandler {
public:
    enum : int { kKeyboardTimer = 102, kKeyboardDelayMs = 300 };

    CFolderTreeCtrl(IViewFilterBrowser* browser, DataManager::CFolderTree* model, QWidget* strip,
                    QWidget* parent = nullptr);

    // A selection change: the item and the action code (0 programmatic, 1 mouse, 2 keyboard,
    // 8 strip toggle, 16 with Ctrl or Shift).
    void OnSelectionChanged(Item item, int action);
    // The timers of the tree: 102 applies the selection the keyboard made. False for others.
    bool OnTreeTimer(int timerId) override;
    bool IsKeyboardTimerActive() const { return keyboardTimer_.isActive(); }

    void ClearAllFolders();
    bool RemoveFolderFromSelection(const DirEntryRefCountPtr& entry);
    DirEntryRefCountPtr GetCurrentEntry();
    // The clipboard: false when nothing was put there (no current folder, a volume root or a
    // folder that cannot be copied). A cut greys the item until the paste.
    bool CopyCurrentFolder() { return PlaceCurrentFolder(false); }
    bool CutCurrentFolder() { return PlaceCurrentFolder(true); }
    bool PasteIntoCurrentFolder();
    Item LastSelectedItem() const { return lastSelected_; }

    // The top items of Offline Media and Favorites (by their exact texts), a catalogued disc
    // (a child of Offline Media), and whether an item lies in Favorites.
    Item FindOfflineMediaItem();
    Item FindFavoritesItem();
    bool IsOfflineMediaChild(Item item);
    bool IsInFavorites(Item item);

    // Deletes the current folder: to the trash, or for good with Shift held or without the
    // recycle bin; Ctrl waives the question. The remaining selection is browsed once the
    // model reports the folder gone. False when nothing was deleted.
    bool DeleteCurrentFolder();
    // Makes shortcuts (symbolic links) to the entries in the Favorites folder; one entry is
    // named in the add-to-Favorites dialog first. False when none was made.
    bool AddToFavorites(const CDirRefTable& entries);
    bool EditCurrentLabel();
    // Starts the new-shortcut dialog in the current item's folder (owner: the window given,
    // else the tree). False when the item has no folder to hold it.
    bool CreateShortcutHere(HWND owner = nullptr);
    // Excludes the current item's folder from the catalogue through the browser.
    bool ExcludeCurrentFolder();
    // The current entry is a folder of the file system (neither Computer nor the network):
    // new folders and shortcuts go there, and pastes.
    bool IsCurrentFileSystemFolder();
    bool CanPasteIntoCurrent() { return IsCurrentFileSystemFolder(); }
    // The Folders bar's commands (the ids of menu 401), as the pane and the browser's command
    // handlers run them: true when the command did its work. owner is the window that asked
    // (the frame's), used by the dialogs that open.
    bool RunTreeCommand(UINT id, HWND owner = nullptr);
    // Whether the command applies to the current item now; false for ids the tree does not run.
    bool IsTreeCommandEnabled(UINT id);
    // The state rules of the commands: a catalogued disc may always be renamed and deleted;
    // Favorites' items and the model's root may not be deleted.
    bool CanRenameCurrent();
    bool CanDeleteCurrent();
    // Browses the entry alone and has the model reveal it in the tree.
    void BrowseAndReveal(const DirEntryRefCountPtr& entry);
    // A catalogued disc's entry goes under Offline Media (browsed and revealed with browse).
    bool AddOfflineMediaEntry(const DirEntryRefCountPtr& entry, bool browse);
    // The program's context menu of the item (menu 401): without the exclusion for Offline
    // Media and its discs, with the disc update only for a disc.
    void FillContextMenu(Item item, QMenu& menu);
    // The browser's frame completes the menu as it completes its own (the sharing sub-menu,
    // taken away without a sharing server) before it shows.
    void LetFramePrepare(QMenu& menu);
    void ShowContextMenu(const QPoint& viewportPoint, bool keyboard);

    DWORD OnDragOver(HWND window, const QMimeData* data, DWORD keys, POINT point) override;
    bool OnDrop(HWND window, const QMimeData* data, DWORD effect, POINT point) override;
    DirEntryRefCountPtr HitTestDropTarget(const POINT* point, int effect) override;
    bool IsDraggingFromHere() const { return draggingFromHere_; }

    LRESULT WindowProc(Message& message) override;

protected:
    // The user's answers: moving a folder within the tree (OK), the name of a favourite (the
    // dialog's OK), the command chosen in the context menu (0 for none).
    virtual bool ConfirmMove();
    virtual bool AskFavoriteName(const DirEntryRefCountPtr& entry, std::string* name);
    virtual UINT TrackContextMenu(QMenu& menu, const QPoint& globalPoint);
    // The desktop's file-manager menu of the folder at the point; false when none could be shown.
    virtual bool ShowShellMenu(const std::string& path, const QPoint& globalPoint);
    bool WantsShellMenu(bool keyboard) const;
    void startDrag(Qt::DropActions supportedActions) override;
    // A right-button press on a folder drags it once the mouse moves past the drag distance; a
    // release without one opens the context menu, which this platform opens at the press.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // While a drag started here runs (set by startDrag; tests that drive the drop set it).
    void SetDraggingFromHere(bool on) { draggingFromHere_ = on; }
    // An image file opens in the browser's viewer among the pictures of its folder.
    void OpenFileItem(const DirEntryRefCountPtr& entry);
    void contextMenuEvent(QContextMenuEvent* event) override;
    // A double click on a picture opens it in the viewer (OpenFileItem), on another file in the
    // desktop's application; a folder opens or closes.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void OnItemDeleted(Item item) override;
    void OnAfterBrowse() override;
    Item LastSelectedItemForCaret() override { return lastSelected_; }
    // What the selected folders allow, for the browser's command states.
    void UpdateSelectionProperties(const CDirRefTable& entries);

private:
    bool PlaceCurrentFolder(bool cut);
    void DragItem(Item item);
    Item FindTopItem(const char* name);
    // The entries of the selection without what is not browsed as a folder: plain files
    // (archives stay) and shortcuts that do not lead to a folder.
    void CollectBrowsableEntries(CDirRefTable& table);
    void Browse(const CDirRefTable& table, int add);

    QTimer keyboardTimer_;
    Item pendingKeyboardItem_ = nullptr;
    Item lastSelected_ = nullptr;
    bool keyboardMove_ = false;
    bool draggingFromHere_ = false;
    Item rightDragItem_ = nullptr;
    QPoint rightDragStart_;
    bool contextMenuHeld_ = false;
    DWORD lastDragKeys_ = 0;
};
