#include "printlayout/engine/controls/DirTreeCtrl.h"

#include "platform/ui/DialogTemplates.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Deeper trees are not followed: a loop of links could not end otherwise.
constexpr int kMaxDepth = 32;

std::string PathOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, Qt::UserRole).toString().toStdString() : std::string();
}

} // namespace

CDirTreeCtrl::CDirTreeCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
}

void CDirTreeCtrl::RegisterClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterWindowClass("CDirTreeCtrl",
                            [](QWidget* parent, const DialogItemResource&) { return new CDirTreeCtrl(parent); });
    });
}

void CDirTreeCtrl::Init(const std::string& root)
{
    Init(std::vector<std::string>{root});
}

void CDirTreeCtrl::Init(const std::vector<std::string>& roots, const std::vector<std::string>& names)
{
    roots_ = roots;
    names_ = names;
    clear();
    for (std::size_t i = 0; i < roots.size(); ++i) {
        const std::string& root = roots[i];
        std::error_code ec;
        if (root.empty() || !fs::is_directory(root, ec))
            continue;
        fs::path top(root);
        std::string name = top.has_filename() ? top.filename().string() : top.parent_path().filename().string();
        if (i < names.size() && !names[i].empty())
            name = names[i];
        auto* item = new QTreeWidgetItem(this, QStringList(QString::fromStdString(name.empty() ? root : name)));
        item->setData(0, Qt::UserRole, QString::fromStdString(root));
        AddFolders(item, root, 0);
        item->setExpanded(true);
        if (!currentItem())
            setCurrentItem(item);
    }
}

void CDirTreeCtrl::Refresh()
{
    const std::string chosen = GetCurrentPath();
    Init(std::vector<std::string>(roots_), std::vector<std::string>(names_));
    if (!chosen.empty())
        ExpandPath(chosen, true);
}

void CDirTreeCtrl::AddFolders(QTreeWidgetItem* parent, const std::string& path, int depth)
{
    if (depth >= kMaxDepth)
        return;
    std::vector<fs::path> folders;
    std::error_code ec;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec))
            folders.push_back(it->path());
    std::sort(folders.begin(), folders.end());
    for (const fs::path& folder : folders) {
        auto* item = new QTreeWidgetItem(parent, QStringList(QString::fromStdString(folder.filename().string())));
        item->setData(0, Qt::UserRole, QString::fromStdString(folder.string()));
        AddFolders(item, folder.string(), depth + 1);
    }
}

std::string CDirTreeCtrl::GetCurrentPath() const
{
    return PathOf(currentItem());
}

bool CDirTreeCtrl::ExpandPath(const std::string& path, bool select)
{
    QTreeWidgetItemIterator it(this);
    for (; *it; ++it) {
        if (fs::path(PathOf(*it)).lexically_normal() != fs::path(path).lexically_normal())
            continue;
        for (QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent())
            up->setExpanded(true);
        if (select)
            setCurrentItem(*it);
        return true;
    }
    return false;
}
