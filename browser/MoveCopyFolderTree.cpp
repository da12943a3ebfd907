#include "browser/MoveCopyFolderTree.h"

#include "browser/BrowserOptionAccess.h"
#include "browser/trees/BaseFolderTreeCtrl.h"
#include "browser/viewfilter/ViewFilter.h"
#include "core/DBNotificationHandlers.h"
#include "model/DataManagerContext.h"
#include "model/DirEntry.h"
#include "model/FolderTree.h"
#include "model/VirtualFolder.h"

namespace {

// The window's own tree settings: archives and hidden folders show as they do there.
std::unique_ptr<DataManager::CFolderTree> MakeModel(const DirEntryRefCountPtr& root, CDataManagerContext* context,
                                                    IBrowser* owner)
{
    const FolderTreeListing listing = ReadFolderTreeListing(owner ? owner->GetOptions() : nullptr);
    return std::make_unique<DataManager::CFolderTree>(root, context, listing.showArchives, 1, listing.showHidden);
}

class CatalogueFolderTree : public IMoveCopyFolderTree {
public:
    CatalogueFolderTree(QWidget* parent, CDataManagerContext* context, IBrowser* owner, const DirEntryRefCountPtr& root)
        : context_(context), owner_(owner), model_(MakeModel(root, context, owner))
    {
        // The model hears the opening window's changes, as the window's own folder model does.
        if (owner_)
            owner_->Attach(model_.get());
        tree_ = new CBaseFolderTreeCtrl(dynamic_cast<IViewFilterBrowser*>(owner), model_.get(), nullptr, 3, parent);
        previousNotifyWindow_ = model_->SetNotifyWindow(tree_->Handle());
        tree_->Create();
        tree_->selectionChanged = [this](CBaseTreeCtrl::Item, void*, int) {
            if (selectionChanged)
                selectionChanged();
        };
    }

    // The model's threads call the tree: the tree leaves the model, and goes, before it.
    ~CatalogueFolderTree() override
    {
        if (owner_)
            owner_->Detach(model_.get());
        tree_->DetachFromModel();
        model_->SetNotifyWindow(previousNotifyWindow_);
        delete tree_;
    }

    QWidget* Widget() override { return tree_; }

    std::string SelectedFolder() override
    {
        CBaseTreeCtrl::Item caret = tree_->GetCaretItem();
        DirEntryRefCountPtr entry = caret ? tree_->GetItemEntry(caret) : DirEntryRefCountPtr();
        if (entry && entry->IsShortcut())
            entry = entry->GetShortcutTarget();
        return entry ? entry->GetPath() : std::string();
    }

    bool Select(const std::string& path) override
    {
        DirEntryRefCountPtr entry = path.empty() ? DirEntryRefCountPtr() : context_->GetEntry(path);
        return entry && tree_->RevealEntry(entry);
    }

    void ExpandSelected() override
    {
        if (CBaseTreeCtrl::Item caret = tree_->GetCaretItem())
            tree_->expand(caret->index());
    }

    void EditSelectedName() override { tree_->EditLabel(tree_->GetCaretItem()); }

private:
    CDataManagerContext* context_;
    IBrowser* owner_;
    std::unique_ptr<DataManager::CFolderTree> model_;
    CBaseFolderTreeCtrl* tree_ = nullptr;
    HWND previousNotifyWindow_ = nullptr;
};

} // namespace

std::unique_ptr<IMoveCopyFolderTree> MakeMoveCopyFolderTree(QWidget* parent, CDataManagerContext* context,
                                                            IBrowser* owner)
{
    DirEntryRefCountPtr root = context ? context->GetEntry(kRootFolderPath) : DirEntryRefCountPtr();
    if (!root)
        return nullptr;
    return std::make_unique<CatalogueFolderTree>(parent, context, owner, root);
}
