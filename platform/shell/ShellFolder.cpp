#include "platform/files/Paths.h"
#include "platform/shell/Shell.h"

#include <sys/stat.h>
#include <unistd.h>

namespace shell {

namespace {

bool RecordOf(LPCITEMIDLIST list, ItemIdRecord* record)
{
    return list && IsValidItemIdList(list, ItemIdListBytes(list)) && ItemIdListToRecord(list, record);
}

const char* RootName(ShellRoot root)
{
    switch (root) {
    case ShellRoot::Desktop:
        return "Desktop";
    case ShellRoot::Computer:
        return "Computer";
    case ShellRoot::Network:
        return "Network";
    case ShellRoot::OfflineMedia:
        return "Offline Media";
    case ShellRoot::FileSystem:
        return "/";
    }
    return "";
}

DWORD AttributesOf(const std::string& path)
{
    DWORD bits = SFGAO_FILESYSTEM;
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        bits |= SFGAO_FOLDER;
    if (files::IsSymlink(path))
        bits |= SFGAO_LINK;
    if (access(path.c_str(), W_OK) != 0)
        bits |= SFGAO_READONLY;
    return bits;
}

}  // namespace

ShellFolder::ShellFolder() : absolute_(AllocItemIdList(2)) {}

ShellFolder::~ShellFolder()
{
    FreeItemIdList(absolute_);
}

ShellFolder* ShellFolder::Bind(LPCITEMIDLIST absolute)
{
    ItemIdRecord record;
    if (!RecordOf(absolute, &record))
        return nullptr;
    if (record.root == ShellRoot::FileSystem) {
        struct stat st;
        if (stat(record.path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return nullptr;
    }
    LPITEMIDLIST copy = CopyItemIdList(absolute);
    return copy ? new ShellFolder(copy) : nullptr;
}

bool ShellFolder::IsDesktop() const
{
    return ItemIdListBytes(absolute_) == 2;
}

LPITEMIDLIST ShellFolder::ParseDisplayName(const std::string& name, DWORD* attributes) const
{
    ItemIdRecord self;
    if (name.empty() || !RecordOf(absolute_, &self))
        return nullptr;
    std::string path;
    if (self.root == ShellRoot::Desktop) {
        if (name.front() != '/')
            return nullptr;
        path = files::AbsolutePath(name);
    } else if (self.root == ShellRoot::FileSystem) {
        path = files::AbsolutePath(name.front() == '/' ? name : files::Join(self.path, name));
        bool inside = self.path == "/" || (path.size() > self.path.size() && path.compare(0, self.path.size(), self.path) == 0 &&
                                           path[self.path.size()] == '/');
        if (!inside)
            return nullptr;
    } else {
        return nullptr;
    }
    if (!files::Exists(path))
        return nullptr;
    LPITEMIDLIST full = ItemIdListFromPath(path);
    if (!full)
        return nullptr;
    LPITEMIDLIST relative = ItemIdListTail(full, ItemIdListCount(absolute_));
    FreeItemIdList(full);
    if (relative && attributes)
        *attributes &= AttributesOf(path);
    return relative;
}

std::string ShellFolder::DisplayNameOf(LPCITEMIDLIST relative, DWORD flags) const
{
    LPITEMIDLIST full = ConcatItemIdLists(absolute_, relative);
    ItemIdRecord record;
    bool ok = RecordOf(full, &record);
    FreeItemIdList(full);
    if (!ok)
        return {};
    bool parsing = (flags & SHGDN_FORPARSING) && !(flags & SHGDN_INFOLDER);
    if (record.root == ShellRoot::FileSystem)
        return parsing || record.path == "/" ? record.path : std::string(files::FileName(record.path));
    if (record.path.empty())
        return RootName(record.root);
    return parsing ? record.path : std::string(files::FileName(record.path));
}

}  // namespace shell
