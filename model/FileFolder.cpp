#include "model/FileFolder.h"

#include "core/PathUtils.h"
#include "platform/files/Paths.h"
#include "platform/shell/Shell.h"

namespace {

std::string NameOfList(LPCITEMIDLIST list)
{
    shell::ShellFolder desktop;
    return desktop.DisplayNameOf(list, shell::SHGDN_NORMAL);
}

} // namespace

CFileFolder::CFileFolder(RefCountPtr<CVirtualFolder> parent, const ItemIDListHolder& idList)
    : CVirtualFolder(std::move(parent), ItemIDListPathOrName(idList.Get()), NameOfList(idList.Get()), kFileSystem)
{
    if (idList.IsValid())
        SetIDList(CopyItemIDList(idList.Get()));
}

int CFileFolder::EnumerateChildren(AssetRecordTable& items, ItemIDListTable& idLists, CDataManagerContext* context,
                                   int flag)
{
    return 0;
}

int CFileFolder::IsContainer(const std::string& path, LPCITEMIDLIST idList, CDataManagerContext* context)
{
    files::FileFacts facts;
    return files::GetFileFacts(path, &facts) == ERROR_SUCCESS && facts.isFolder;
}
