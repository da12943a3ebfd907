#include "printlayout/composer/selector/FolderPane.h"

#include "platform/files/Volumes.h"
#include "platform/shell/Shell.h"
#include "printlayout/composer/selector/ItemSelectorDlg.h"

#include <QFileIconProvider>
#include <QGuiApplication>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Tree items own their list.
class ShellTreeItem : public QTreeWidgetItem {
public:
    explicit ShellTreeItem(LPITEMIDLIST list) : list_(list) {}
    ~ShellTreeItem() override { shell::FreeItemIdList(list_); }
    LPCITEMIDLIST List() const { return list_; }
    bool filled = false;

private:
    LPITEMIDLIST list_;
};

// The last item of a list as its own one-item list; compared byte for byte.
std::vector<std::uint8_t> LastId(LPCITEMIDLIST list)
{
    const int count = shell::ItemIdListCount(list);
    LPITEMIDLIST tail = shell::ItemIdListTail(list, count > 0 ? count - 1 : 0);
    std::vector<std::uint8_t> bytes = shell::ItemIdListToBytes(tail);
    shell::FreeItemIdList(tail);
    return bytes;
}

std::vector<std::uint8_t> IdAt(LPCITEMIDLIST list, int index)
{
    LPITEMIDLIST head = shell::ItemIdListHead(list, index + 1);
    std::vector<std::uint8_t> bytes = LastId(head);
    shell::FreeItemIdList(head);
    return bytes;
}

bool IsFolder(const std::string& path)
{
    std::error_code error;
    return !path.empty() && fs::is_directory(path, error);
}

// A folder on a device of its own whose volume is removable.
bool IsRemovableMount(const std::string& path)
{
    struct stat self {
    }, parent{};
    if (stat(path.c_str(), &self) != 0 || stat((path + "/..").c_str(), &parent) != 0 || self.st_dev == parent.st_dev)
        return false;
    files::VolumeInfo info;
    return files::GetVolumeInfo(path, &info) == ERROR_SUCCESS && info.removable;
}

QString DisplayName(LPCITEMIDLIST list)
{
    shell::ShellFolder desktop;
    const std::string name = desktop.DisplayNameOf(list, shell::SHGDN_NORMAL);
    return QString::fromStdString(name.empty() ? shell::PathFromItemIdList(list) : name);
}

} // namespace

CShellTreeCtrl::CShellTreeCtrl(QWidget* parent) : QTreeWidget(parent), removable_(IsRemovableMount)
{
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(false);
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { OnExpanding(item); });
    connect(this, &QTreeWidget::currentItemChanged, this, [this] {
        if (selectionChanged_)
            selectionChanged_();
    });
}

CShellTreeCtrl::~CShellTreeCtrl() = default;

LPCITEMIDLIST CShellTreeCtrl::ItemList(const QTreeWidgetItem* item)
{
    auto* shellItem = dynamic_cast<const ShellTreeItem*>(item);
    return shellItem ? shellItem->List() : nullptr;
}

bool CShellTreeCtrl::AnnouncesChildren(const QTreeWidgetItem* item)
{
    return item->childCount() > 0 || item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
}

QTreeWidgetItem* CShellTreeCtrl::NewItem(LPITEMIDLIST absolute, const QString& text, bool folderWithChildren)
{
    auto* item = new ShellTreeItem(absolute);
    item->setText(0, text);
    static const QFileIconProvider icons;
    item->setIcon(0, icons.icon(QFileIconProvider::Folder));
    item->setChildIndicatorPolicy(folderWithChildren ? QTreeWidgetItem::ShowIndicator
                                                     : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    return item;
}

bool CShellTreeCtrl::HasSubFolders(const std::string& path) const
{
    // Removable media are not looked into, so that no drive spins up while the tree draws.
    if (removable_ && removable_(path))
        return true;
    std::error_code error;
    for (fs::directory_iterator it(path, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error))
        if (it->path().filename().string()[0] != '.' && it->is_directory(error))
            return true;
    return false;
}

void CShellTreeCtrl::FillTopLevel()
{
    clear();
    LPITEMIDLIST desktopList = shell::AllocItemIdList(2);
    std::memset(desktopList, 0, 2);
    QTreeWidgetItem* root = NewItem(desktopList, DisplayName(desktopList), true);
    addTopLevelItem(root);
    FillChildren(root);
    root->setExpanded(true);
}

bool CShellTreeCtrl::FillChildren(QTreeWidgetItem* item)
{
    auto* parent = dynamic_cast<ShellTreeItem*>(item);
    if (!parent || parent->filled)
        return item->childCount() > 0;
    parent->filled = true;
    std::vector<std::pair<std::string, LPITEMIDLIST>> children;
    const std::string path = shell::PathFromItemIdList(parent->List());
    if (shell::ItemIdListCount(parent->List()) == 0) {
        // The Desktop: the user's documents and the whole file system above its own folders.
        for (const std::string& place : {shell::GetSpecialFolder(shell::SpecialFolder::Documents), std::string("/")})
            if (IsFolder(place))
                children.emplace_back(std::string(), shell::ItemIdListFromPath(place));
    }
    std::vector<std::pair<std::string, LPITEMIDLIST>> folders;
    std::error_code error;
    if (IsFolder(path))
        for (fs::directory_iterator it(path, fs::directory_options::skip_permission_denied, error), end;
             !error && it != end; it.increment(error)) {
            const std::string name = it->path().filename().string();
            std::error_code typeError;
            if (name[0] == '.' || !it->is_directory(typeError))
                continue;
            if (LPITEMIDLIST list = shell::ItemIdListFromPath(it->path().string()))
                folders.emplace_back(name, list);
        }
    std::sort(folders.begin(), folders.end(), [](const auto& a, const auto& b) {
        return QString::compare(QString::fromStdString(a.first), QString::fromStdString(b.first), Qt::CaseInsensitive) <
               0;
    });
    children.insert(children.end(), folders.begin(), folders.end());
    for (auto& [name, list] : children) {
        if (!list)
            continue;
        const std::string childPath = shell::PathFromItemIdList(list);
        item->addChild(NewItem(list, DisplayName(list), HasSubFolders(childPath)));
    }
    return item->childCount() > 0;
}

void CShellTreeCtrl::OnExpanding(QTreeWidgetItem* item)
{
    if (item->childCount() > 0)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (!FillChildren(item))
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
    QGuiApplication::restoreOverrideCursor();
}

QTreeWidgetItem* CShellTreeCtrl::FindItem(LPCITEMIDLIST list)
{
    if (!list || topLevelItemCount() == 0)
        return nullptr;
    // A folder deleted since it was shown is not looked for among stale items.
    const std::string path = shell::PathFromItemIdList(list);
    if (shell::ItemIdListCount(list) > 0 && !IsFolder(path))
        return nullptr;
    QTreeWidgetItem* current = topLevelItem(0);
    const int count = shell::ItemIdListCount(list);
    for (int level = 0; level < count; ++level) {
        FillChildren(current);
        const std::vector<std::uint8_t> wanted = IdAt(list, level);
        QTreeWidgetItem* match = nullptr;
        for (int i = 0; i < current->childCount() && !match; ++i)
            if (LastId(ItemList(current->child(i))) == wanted)
                match = current->child(i);
        if (!match)
            return nullptr;
        if (level + 1 < count)
            match->setExpanded(true);
        current = match;
    }
    return current;
}

// ---- The pane ----

CAddFolderView::CAddFolderView(QWidget* parent) : QWidget(parent), tree_(new CShellTreeCtrl(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tree_);
    setFocusProxy(tree_);
    tree_->SetSelectionChanged([this] { OnSelectionChanged(); });
    tree_->FillTopLevel();
}

bool CAddFolderView::SelectIDList(LPCITEMIDLIST list)
{
    QTreeWidgetItem* item = tree_->FindItem(list);
    if (!item)
        return false;
    tree_->scrollToItem(item);
    tree_->setCurrentItem(item);
    // A deep folder keeps the names of the levels above it in sight.
    tree_->horizontalScrollBar()->setValue(0);
    return true;
}

bool CAddFolderView::SelectPath(const std::string& path)
{
    LPITEMIDLIST list = shell::ItemIdListFromPath(path);
    const bool found = list && SelectIDList(list);
    shell::FreeItemIdList(list);
    return found;
}

void CAddFolderView::SelectParent()
{
    QTreeWidgetItem* current = tree_->currentItem();
    QTreeWidgetItem* parent = current ? current->parent() : nullptr;
    if (!parent)
        return;
    const LPCITEMIDLIST list = CShellTreeCtrl::ItemList(parent);
    // A parent folder deleted while shown keeps the selection where it is.
    if (shell::ItemIdListCount(list) > 0 && !IsFolder(shell::PathFromItemIdList(list)))
        return;
    tree_->setCurrentItem(parent);
}

LPCITEMIDLIST CAddFolderView::SelectedList() const
{
    QTreeWidgetItem* current = tree_->currentItem();
    return current ? CShellTreeCtrl::ItemList(current) : nullptr;
}

void CAddFolderView::OnSelectionChanged()
{
    if (owner_ && owner_->FilePane())
        if (LPCITEMIDLIST list = SelectedList())
            owner_->FilePane()->ShowFolder(list);
}
