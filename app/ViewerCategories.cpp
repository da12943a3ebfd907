// The viewer's category sub-menu and its commands: the categories come from the properties
// pane's category tree, which also carries out the assignments, so the viewer's current picture
// joins and leaves categories exactly as a browser's selection does.

#include "app/Frames.h"

#include "app/ViewerResources.h"
#include "browser/PropertyBar.h"
#include "browser/trees/CategoryResources.h"
#include "browser/trees/CategoryTreeCtrl.h"
#include "model/Category.h"
#include "platform/resources/Resources.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace {

enum : UINT {
    kCategoryPlaceholder = 2529,
    ID_VIEWER_CATEGORY_FIRST = 6200,
    ID_VIEWER_CATEGORY_LAST = 6698,
    ID_VIEWER_CATEGORY_REMOVE_ALL = 6699,
};

// The tree's assignment states of the current entry.
enum : int { kStatusNone = 0, kStatusSome = 1, kStatusAll = 2 };

// A filled square beside a category that only some of the entries are in.
QIcon PartialMarkIcon()
{
    static const QIcon icon = [] {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.fillRect(QRect(4, 4, 8, 8), QColor(64, 64, 64));
        return QIcon(pixmap);
    }();
    return icon;
}

void MarkItems(QMenu& menu, CCategoryTreeCtrl& tree, const std::map<UINT, std::int64_t>& commands)
{
    CCategoryTree* categories = tree.GetTree();
    for (QAction* action : menu.actions()) {
        if (QMenu* sub = action->menu()) {
            MarkItems(*sub, tree, commands);
            continue;
        }
        const QVariant data = action->data();
        const UINT id = data.isValid() ? data.toUInt() : action->property("categoryNumber").toUInt();
        const auto found = commands.find(id);
        if (found == commands.end() || !categories)
            continue;
        const int status = tree.GetNodeStatus(categories->FindNodeByID(categories->GetRoot(), found->second, true));
        action->setProperty("categoryStatus", status);
        action->setCheckable(status != kStatusNone);
        action->setChecked(status != kStatusNone);
        action->setIcon(status == kStatusSome ? PartialMarkIcon() : QIcon());
        action->setIconVisibleInMenu(status == kStatusSome);
    }
}

} // namespace

void Viewer::InitCategoryCommands()
{
    Commands().OnRange(ID_VIEWER_CATEGORY_FIRST, ID_VIEWER_CATEGORY_LAST, [this](UINT id) { AssignCategory(id); });
    Commands().OnUpdateRange(ID_VIEWER_CATEGORY_FIRST, ID_VIEWER_CATEGORY_LAST,
                             [this](CmdUI& ui) { ui.Enable(propertyBar_ && CanCatalogueCurrentEntry()); });
    Commands().On(ID_VIEWER_CATEGORY_REMOVE_ALL, [this] { RemoveCategories(); });
}

void Viewer::FillCategoryMenu(QMenu* menu)
{
    menu->clear();
    categoryCommands_.clear();
    // The placeholder stays, hidden, so that the menu is known again at its next opening.
    if (QAction* placeholder = FindAction(kCategoryPlaceholder)) {
        placeholder->setVisible(false);
        menu->addAction(placeholder);
    }
    CCategoryTreeCtrl* tree = propertyBar_ ? propertyBar_->GetCategoryTree() : nullptr;
    CCategoryTree* categories = tree ? tree->GetTree() : nullptr;
    if (!categories || !categories->GetRoot())
        return;
    // The marks are those of the current entry, not of whatever the tree saw last.
    SendMessage(tree->Handle(), WM_CATEGORY_STATUS, 1, 0);
    QMenu built;
    std::map<UINT, CCategoryTree::Node*> nodes;
    UINT next = ID_VIEWER_CATEGORY_FIRST;
    if (!tree->BuildCategoryMenu(categories->GetRoot(), built, nodes, next))
        return;
    for (const auto& [id, node] : nodes)
        if (CCategory* category = CCategoryTree::GetNodeCategory(node))
            categoryCommands_[id] = category->GetID();
    for (QAction* action : built.actions()) {
        built.removeAction(action);
        action->setParent(menu);
        if (QMenu* sub = action->menu())
            sub->setParent(menu, sub->windowFlags());
        menu->addAction(action);
    }
    ConnectCategoryItems(*menu);
    menu->addSeparator();
    const char* text = FindResourceString(Instance(), IDS_VIEWER_REMOVE_CATEGORIES);
    QAction* removeAll = menu->addAction(QString::fromUtf8(text ? text : ""));
    removeAll->setData(static_cast<UINT>(ID_VIEWER_CATEGORY_REMOVE_ALL));
    connect(removeAll, &QAction::triggered, this, [this] { RouteCommand(ID_VIEWER_CATEGORY_REMOVE_ALL); });
    MarkItems(*menu, *tree, categoryCommands_);
}

// Every item runs its own category, found in the menu's map; an item numbered past the command
// range keeps no command id and assigns its category directly, so it can never run the
// remove-all command.
void Viewer::ConnectCategoryItems(QMenu& items)
{
    for (QAction* action : items.actions()) {
        if (QMenu* sub = action->menu()) {
            ConnectCategoryItems(*sub);
            continue;
        }
        const UINT id = action->data().toUInt();
        const auto found = categoryCommands_.find(id);
        if (found == categoryCommands_.end())
            continue;
        // Items in sub-menus are not reached by the menu's own update: each asks here.
        CmdUI ui(std::min<UINT>(id, ID_VIEWER_CATEGORY_LAST));
        RouteUpdate(ui);
        action->setEnabled(ui.IsEnabled());
        if (id <= ID_VIEWER_CATEGORY_LAST) {
            connect(action, &QAction::triggered, this, [this, id] { RouteCommand(id); });
            continue;
        }
        const std::int64_t categoryId = found->second;
        action->setData(QVariant());
        action->setProperty("categoryNumber", id);
        connect(action, &QAction::triggered, this, [this, categoryId] {
            if (CanCatalogueCurrentEntry())
                AssignCategoryById(categoryId);
        });
    }
}

void Viewer::AssignCategory(UINT id)
{
    const auto found = categoryCommands_.find(id);
    if (found != categoryCommands_.end())
        AssignCategoryById(found->second);
}

void Viewer::AssignCategoryById(std::int64_t categoryId)
{
    CCategoryTreeCtrl* tree = propertyBar_ ? propertyBar_->GetCategoryTree() : nullptr;
    CCategoryTree* categories = tree ? tree->GetTree() : nullptr;
    // The tree may have been read again since the menu was made: the category is looked up by
    // its id, and one that is gone is left alone.
    CCategoryTree::Node* node =
        categories ? categories->FindNodeByID(categories->GetRoot(), categoryId, true) : nullptr;
    if (!node)
        return;
    tree->AssignToNode(node);
    PostMessage(tree->Handle(), WM_CATEGORY_STATUS, 1, 0);
}

void Viewer::RemoveCategories()
{
    CDirRefTable entries;
    GetEntries(5, entries, 1);
    CCategoryTreeCtrl* tree = propertyBar_ ? propertyBar_->GetCategoryTree() : nullptr;
    if (entries.GetCount() == 0 || !tree)
        return;
    tree->UncategorizeEntries(entries);
    NotifyEntriesChanged(entries);
    RefreshCategoryCounts();
}
