#pragma once
// The chooser's folder pane: a tree of the shell namespace under the Desktop whose items are
// absolute item id lists, filled branch by branch when a branch opens. Only folders of the
// file system and the places above them are shown.
//
// Threads: the user-interface thread.

#include "platform/shell/ItemIdList.h"

#include <QTreeWidget>
#include <QWidget>

#include <functional>
#include <string>

class CShellTreeCtrl : public QTreeWidget {
public:
    enum { kControlId = 4014 };
    // Whether a folder is on removable media, asked before anything in it is read: such a
    // folder shows an expand button without being looked into. Tests mark folders here.
    using RemovableTest = std::function<bool(const std::string& path)>;

    explicit CShellTreeCtrl(QWidget* parent);
    ~CShellTreeCtrl() override;

    void SetRemovableTest(RemovableTest test) { removable_ = std::move(test); }
    void SetSelectionChanged(std::function<void()> handler) { selectionChanged_ = std::move(handler); }

    // Fills the top level: the Desktop and its places.
    void FillTopLevel();
    // The item of an absolute list, opening the branches on the way; null when some level
    // has no such child or the folder is gone.
    QTreeWidgetItem* FindItem(LPCITEMIDLIST list);
    static LPCITEMIDLIST ItemList(const QTreeWidgetItem* item);
    // Whether the item announces children (its expand button).
    static bool AnnouncesChildren(const QTreeWidgetItem* item);
    // Fills an item's children once; false when it has none.
    bool FillChildren(QTreeWidgetItem* item);

private:
    QTreeWidgetItem* NewItem(LPITEMIDLIST absolute, const QString& text, bool folderWithChildren);
    bool HasSubFolders(const std::string& path) const;
    void OnExpanding(QTreeWidgetItem* item);

    RemovableTest removable_;
    std::function<void()> selectionChanged_;
};

class CItemSelectorDlg;

class CAddFolderView : public QWidget {
public:
    explicit CAddFolderView(QWidget* parent);

    void SetOwner(CItemSelectorDlg* owner) { owner_ = owner; }
    CShellTreeCtrl* Tree() const { return tree_; }

    // Finds, shows and selects the folder; false when it is not in the tree.
    bool SelectPath(const std::string& path);
    bool SelectIDList(LPCITEMIDLIST list);
    // The parent of the selected folder; nothing at the top or when that folder is gone.
    void SelectParent();
    // The selected folder's list, null without a selection.
    LPCITEMIDLIST SelectedList() const;

private:
    void OnSelectionChanged();

    CShellTreeCtrl* tree_;
    CItemSelectorDlg* owner_ = nullptr;
};
