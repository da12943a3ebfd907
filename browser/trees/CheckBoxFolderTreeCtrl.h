#pragma once
// CCheckBoxFolderTreeCtrl, a folder tree whose items carry check boxes: checking a folder
// checks its whole loaded subtree, and folders that appear later under a checked folder
// start checked. The state of every folder is kept in a record the deriving list makes
// (it may carry more than the state); the tree owns the records.
//
// A click on a label selects the folder (the caret, drawn as the selection whether or not the
// tree has the focus) and checks nothing; only the check box toggles and only the expand button
// opens. Folders excluded from the catalogue show no check box.
//
// Threads: as its base.

#include "browser/trees/BaseFolderTreeCtrl.h"

#include <map>
#include <memory>
#include <string>

class CCheckBoxFolderTreeCtrl : public CBaseFolderTreeCtrl {
public:
    class CStateStorage {
    public:
        virtual ~CStateStorage() = default;
        virtual int GetState() const { return state_; }
        virtual void SetState(int value) { state_ = value; }

    private:
        int state_ = 0;
    };

    enum : int { kStateShift = 12, kStateMask = 0xF000 };

    // checkedValue and uncheckedValue are state-image indices.
    CCheckBoxFolderTreeCtrl(IViewFilterBrowser* browser, DataManager::CFolderTree* model, QWidget* companion,
                            int rootFlags, int checkedValue, int uncheckedValue, QWidget* parent = nullptr);

    virtual std::unique_ptr<CStateStorage> CreateStateStorage(Item item, const DirEntryRefCountPtr& entry) = 0;
    virtual bool IsItemChecked(Item item);
    virtual void SetItemCheckState(Item item, int stateBits);
    virtual void AddStateStorage(Item item, const DirEntryRefCountPtr& entry, int stateBits);

    int GetItemStateImage(const DirEntryRefCountPtr& entry) override;
    int GetItemStateImageMask() override { return kStateMask; }
    // The record of a folder by its exact path; none when it has none.
    CStateStorage* FindStateStorage(const std::string& path) const;
    // Whether the point (viewport coordinates) lies on the item's check box.
    bool HitsCheckBox(Item item, const QPoint& point) const;

    // Scrolls up and down only: the sideways position is the user's.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent*) override {}
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // Entries excluded from the catalogue have no check box.
    static bool IsExcluded(const DirEntryRefCountPtr& entry);

    std::map<std::string, std::unique_ptr<CStateStorage>> states_;
    int checkedValue_;
    int uncheckedValue_;
};

// The catalogue scan wizard's folder list: checked 2, unchecked 3; each folder's record
// keeps its item and its path. Selecting an item only scrolls it to the top. The tree scrolls
// sideways to folders deeper than it is wide.
class CScanFoldersCtrl : public CCheckBoxFolderTreeCtrl {
public:
    class CScanFolderStorage : public CStateStorage {
    public:
        CScanFolderStorage(Item item, std::string path) : item(item), path(std::move(path))
        {
            SetState(3 << kStateShift);
        }
        Item item;
        std::string path;
    };

    CScanFoldersCtrl(IViewFilterBrowser* browser, DataManager::CFolderTree* model, QWidget* companion, int rootFlags,
                     QWidget* parent = nullptr)
        : CCheckBoxFolderTreeCtrl(browser, model, companion, rootFlags, 2, 3, parent)
    {
    }
    std::unique_ptr<CStateStorage> CreateStateStorage(Item item, const DirEntryRefCountPtr& entry) override
    {
        return std::make_unique<CScanFolderStorage>(item, entry ? entry->GetPath() : std::string());
    }
    void SelectTreeItem(Item item, bool) override { ScrollItemToTop(item); }
    // The item becomes the first one in view, its check box at the left edge.
    void ScrollItemToTop(Item item);
};

