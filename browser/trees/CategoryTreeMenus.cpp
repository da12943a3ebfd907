// The category tree's menus: its context menu, the sub-category popups of the assign menus,
// and the import of an album file.

#include "browser/trees/CategoryResources.h"
#include "browser/trees/CategoryTreeCtrl.h"
#include "core/DBNotificationHandlers.h"
#include "model/DataManagerContext.h"

#include <QContextMenuEvent>
#include <QFileDialog>
#include <QMenu>
#include <QStandardPaths>

namespace {

QAction* AddCommand(QMenu& menu, UINT id)
{
    QAction* action = menu.addAction(QString::fromUtf8(CategoryString(id)));
    action->setData(static_cast<int>(id));
    return action;
}

UINT CommandOf(const QAction* action)
{
    return action ? static_cast<UINT>(action->data().toInt()) : 0;
}

// A menu text shows "&" only when it is doubled.
QString MenuText(const std::string& name)
{
    return QString::fromStdString(name).replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace

bool CCategoryTreeCtrl::FillContextMenu(Item item, QMenu& menu)
{
    CCategoryTreeBaseItem* fixed = GetFixedItem(item);
    if (fixed && (fixed->kind == CCategoryTreeBaseItem::kImageWell || fixed->kind == CCategoryTreeBaseItem::kUncategorized))
        return false;
    Node* node = GetItemNode(item);
    contextMenuKind_ = node && node == tree_->FindTopLevelWithFlag4() ? 1 : node && node == tree_->FindTopLevelWithFlag2() ? 2 : 0;
    if (!Companion()) {
        AddCommand(menu, ID_CATEGORY_NEW);
        AddCommand(menu, ID_CATEGORY_DELETE2);
        return true;
    }
    if (contextMenuKind_ == 1) {
        AddCommand(menu, ID_CATEGORY_CREATE_DISC);
        AddCommand(menu, ID_CATEGORY_EMPTY);
        menu.addSeparator();
    }
    AddCommand(menu, ID_CATEGORY_ASSIGN);
    AddCommand(menu, ID_CATEGORY_REMOVE);
    menu.addSeparator();
    if (fixed && fixed->textId != IDS_CATEGORY_HEAD_CATEGORIES)
        return true;
    AddCommand(menu, ID_CATEGORY_NEW);
    AddCommand(menu, ID_CATEGORY_SEARCH);
    menu.addSeparator();
    if (node) {
        // The frame fills the sharing sub-menu as it opens (and takes it away without a server).
        QMenu* share = menu.addMenu(QString::fromUtf8(CategoryString(IDS_CATEGORY_MENU_SHARE)));
        QAction* placeholder = share->addAction(QString::fromUtf8(CategoryString(IDS_SHARING_UNAVAILABLE)));
        placeholder->setData(static_cast<int>(ID_CATEGORY_SHARE_PLACEHOLDER));
        menu.addSeparator();
    }
    for (UINT id : {ID_CATEGORY_CUT, ID_CATEGORY_COPY, ID_CATEGORY_PASTE, ID_CATEGORY_DELETE2, ID_CATEGORY_RENAME})
        AddCommand(menu, id);
    return true;
}

void CCategoryTreeCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    Item item = event->reason() == QContextMenuEvent::Keyboard ? GetCaretItem() : ItemAt(event->pos());
    if (!item)
        return;
    if (event->reason() != QContextMenuEvent::Keyboard)
        SetDropHighlight(item);
    RecomputeSelectionProperties(item);
    QMenu menu(this);
    if (!FillContextMenu(item, menu)) {
        SetDropHighlight(nullptr);
        return;
    }
    for (QAction* action : menu.actions())
        if (UINT id = CommandOf(action); id && id != ID_CATEGORY_SHARE_PLACEHOLDER)
            action->setEnabled(IsCommandEnabled(id) || id == ID_CATEGORY_CREATE_DISC || id == ID_CATEGORY_EMPTY);
    if (GetBrowser())
        PrepareMenuWithFrame(menu, GetBrowser()->GetFrameWndFromIBrowser());
    const QPoint at = event->reason() == QContextMenuEvent::Keyboard ? visualRect(item->index()).center() : event->pos();
    // An item the frame put into the menu ran its command as it was chosen.
    if (QAction* chosen = menu.exec(viewport()->mapToGlobal(at)); chosen && qobject_cast<QMenu*>(chosen->parent()))
        OnCommand(CommandOf(chosen));
    SetDropHighlight(nullptr);
}

int CCategoryTreeCtrl::BuildCategoryMenu(Node* node, QMenu& menu, std::map<UINT, Node*>& commands, UINT& nextId)
{
    if (node != tree_->GetRoot()) {
        QAction* self = menu.addAction(MenuText(tree_->GetNodeName(node)));
        self->setData(static_cast<int>(nextId));
        commands[nextId++] = node;
        menu.addSeparator();
    }
    const int header = menu.actions().size();
    for (Node* child = tree_->GetFirstChild(node); child; child = tree_->GetNextSibling(child)) {
        const QString text = MenuText(tree_->GetNodeName(child));
        QList<QAction*> actions = menu.actions();
        QAction* before = nullptr;
        for (int i = header; i < actions.size() && !before; ++i)
            if (actions[i]->text().compare(text, Qt::CaseInsensitive) > 0)
                before = actions[i];
        QAction* action = nullptr;
        if (tree_->GetFirstChild(child)) {
            auto* popup = new QMenu(text, &menu);
            BuildCategoryMenu(child, *popup, commands, nextId);
            action = popup->menuAction();
        } else {
            action = new QAction(text, &menu);
            action->setData(static_cast<int>(nextId));
            commands[nextId++] = child;
        }
        menu.insertAction(before, action);
    }
    return 1;
}

std::string CCategoryTreeCtrl::AskAlbumFile()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString filter = QString::fromUtf8(CategoryString(IDS_ALBUM_FILES));
    return QFileDialog::getOpenFileName(this, QString(), documents, filter).toStdString();
}

int CCategoryTreeCtrl::ImportAlbumFile()
{
    const std::string path = AskAlbumFile();
    CDataManagerContext* context = browser_ ? browser_->GetDataContext() : nullptr;
    if (path.empty() || !context)
        return 0;
    Node* albums = tree_->FindTopLevelWithFlag2();
    if (Node* made = LoadFileListText(context, path); made && albums && tree_->FindNodeByID(albums, 
            CCategoryTree::GetNodeCategory(made)->GetID(), false) == made)
        InsertCategory(made, albums);
    return 1;
}
