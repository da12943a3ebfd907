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

// Whether the item may leave its folder: the folder may be written and searched, a sticky
// folder lets only the owner of the item or of the folder (or root) remove it, and a mount
// point cannot leave at all.
bool MayLeaveFolder(const std::string& path, const struct stat& item)
{
    if (path == "/")
        return false;
    const std::string folder = files::ParentPath(path);
    struct stat parent;
    if (folder.empty() || stat(folder.c_str(), &parent) != 0 || parent.st_dev != item.st_dev ||
        access(folder.c_str(), W_OK | X_OK) != 0)
        return false;
    const uid_t user = geteuid();
    return !(parent.st_mode & S_ISVTX) || user == 0 || user == item.st_uid || user == parent.st_uid;
}

// The attributes of an existing path; 0 when it does not exist.
DWORD AttributesOf(const std::string& path)
{
    struct stat own;
    if (lstat(path.c_str(), &own) != 0)
        return 0;
    DWORD bits = SFGAO_FILESYSTEM;
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        bits |= SFGAO_FOLDER;
    if (S_ISLNK(own.st_mode))
        bits |= SFGAO_LINK;
    if (access(path.c_str(), W_OK) != 0)
        bits |= SFGAO_READONLY;
    if (access(path.c_str(), R_OK) == 0)
        bits |= SFGAO_CANCOPY;
    if (MayLeaveFolder(path, own))
        bits |= SFGAO_CANRENAME | SFGAO_CANDELETE | SFGAO_CANMOVE;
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

bool GetItemAttributes(LPCITEMIDLIST absolute, DWORD* attributes)
{
    ItemIdRecord record;
    if (!RecordOf(absolute, &record))
        return false;
    DWORD bits = SFGAO_FOLDER;
    if (record.root == ShellRoot::FileSystem) {
        bits = AttributesOf(record.path);
        if (bits == 0)
            return false;
    }
    *attributes &= bits;
    return true;
}

std::string PathFromItemIdList(LPCITEMIDLIST list)
{
    ItemIdRecord record;
    if (!RecordOf(list, &record))
        return {};
    if (record.root == ShellRoot::FileSystem)
        return record.path;
    if (record.root == ShellRoot::Desktop)
        return GetSpecialFolder(SpecialFolder::Desktop);
    return {};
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
