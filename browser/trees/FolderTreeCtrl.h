#pragma once
// CFolderTreeCtrl, the tree of the browser's Folders pane: selecting folders in it is how the
// user chooses what the file list shows. A click, Ctrl-click, Shift-click or a click in the
// strip sends the selected folders to the browser at once; a caret moved by the keyboard
// sends its folder only when it has rested 300 ms. It also copies, cuts and pastes folders
// through the clipboard.
//
// Threads: as its base.

#include "browser/trees/BaseFolderTreeCtrl.h"

#include <QTimer>

enum : UINT { WM_TREE_BROWSE_NODE = 1033 };

class CFolderTreeCtrl : public CBaseFolderTreeCtrl {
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

    LRESULT WindowProc(Message& message) override;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void OnItemDeleted(Item item) override;

private:
    bool PlaceCurrentFolder(bool cut);
    // The entries of the selection without what is not browsed as a folder: plain files
    // (archives stay) and shortcuts that do not lead to a folder.
    void CollectBrowsableEntries(CDirRefTable& table);
    void Browse(const CDirRefTable& table, int add);

    QTimer keyboardTimer_;
    Item pendingKeyboardItem_ = nullptr;
    Item lastSelected_ = nullptr;
    bool keyboardMove_ = false;
};
