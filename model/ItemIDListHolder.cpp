#include "model/ItemIDListHolder.h"

#include "core/Formatting.h"
#include "core/PathUtils.h"
#include "model/ModelResources.h"
#include "platform/base/Debug.h"
#include "platform/files/Paths.h"
#include "platform/modules/Module.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QThread>

ItemIDListHolder::ItemIDListHolder(LPCITEMIDLIST list)
{
    if (list)
        Hold(CopyItemIDList(list));
}

ItemIDListHolder::~ItemIDListHolder()
{
    FreeItemIDList(list_);
}

void ItemIDListHolder::Hold(LPITEMIDLIST list)
{
    list_ = list;
    valid_ = list ? 1 : 0;
}

void ItemIDListHolder::Clear()
{
    FreeItemIDList(list_);
    Hold(nullptr);
}

void ItemIDListHolder::Attach(LPITEMIDLIST list, bool copy)
{
    FreeItemIDList(list_);
    Hold(copy ? CopyItemIDList(list) : list);
}

void ItemIDListHolder::CopyFrom(const ItemIDListRecord& record)
{
    Attach(CopyItemIDList(record.list), false);
    size_ = record.size;
}

void ItemIDListHolder::Assign(ItemIDListHolder& other, bool copy)
{
    if (&other == this)
        return;
    size_ = other.size_;
    if (copy) {
        Attach(CopyItemIDList(other.list_), false);
        return;
    }
    Attach(other.list_, false);
    other.Hold(nullptr);
    other.size_ = 0;
}

void ItemIDListHolder::Set(LPITEMIDLIST list, bool copy)
{
    size_ = 0;
    Attach(list, copy);
}

void ItemIDListHolder::GetParent(ItemIDListHolder& out) const
{
    out.Set(SplitParentItemIDList(list_, nullptr), false);
}

bool ItemIDListHolder::IsSame(const ItemIDListHolder& other) const
{
    return IsSameItemIDList(list_, other.list_);
}

std::string ItemIDListPathOrName(LPCITEMIDLIST list)
{
    shell::ItemIdRecord record;
    if (!list || !shell::IsValidItemIdList(list, shell::ItemIdListBytes(list)) ||
        !shell::ItemIdListToRecord(list, &record))
        return {};
    std::string path = shell::PathFromItemIdList(list);
    if (!path.empty())
        return path;
    shell::ShellFolder desktop;
    return desktop.DisplayNameOf(list, shell::SHGDN_FORPARSING);
}

namespace {

void WarnFavoritesMissing(const std::string& name, const std::string& path)
{
    char text[1024];
    LoadFormatString(text, sizeof text, ModelInstance(), IDS_FAVORITES_MISSING, name.c_str(), path.c_str(),
                     name.c_str());
    // A box belongs to the user-interface thread; the folder tree also lists the root on its
    // workers, which leave the warning to the debugger output.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        MessageBox(nullptr, text, "Lumvex", MB_OK | MB_ICONWARNING);
    else
        OutputDebugString(text);
}

} // namespace

bool EnsureFavoritesFolder(std::string* path)
{
    const std::string name = ModelString(IDS_FAVORITES_NAME);
    const std::string settings = shell::GetSpecialFolder(shell::SpecialFolder::AppData);
    *path = settings.empty() ? files::Join(modules::ProgramFolder(), name)
                             : files::Join(files::Join(settings, "Qor Systems/Lumvex"), name);
    files::FileFacts facts;
    if ((files::GetFileFacts(*path, &facts) == ERROR_SUCCESS && facts.isFolder) ||
        files::CreateFolders(*path) == ERROR_SUCCESS)
        return true;
    WarnFavoritesMissing(name, *path);
    return false;
}
