// What an entry is in the shell's namespace (its ID list, shortcut target, title, display and
// type names) and the questions it hands on to its own or its owning folder.

#include "core/PathUtils.h"
#include "model/DataManagerContext.h"
#include "model/DirEntry.h"
#include "model/FolderFactory.h"
#include "model/ShellGlobals.h"
#include "model/VirtualFolder.h"
#include "platform/files/Paths.h"
#include "platform/shell/Shell.h"

namespace {

// What a shortcut leads to: the existing local file or folder at the end of any further
// shortcuts, or a web address; both empty for a dead or looping target.
struct ShortcutEnd {
    std::string path;
    std::string url;
};

ShortcutEnd ResolveShortcutChain(const std::string& link)
{
    constexpr int kMostHops = 8;
    std::string current = link;
    for (int hop = 0; hop < kMostHops; ++hop) {
        shell::ShortcutTarget target;
        if (shell::ReadShortcutFile(current, &target) != ERROR_SUCCESS)
            return {};
        if (!target.url.empty())
            return {{}, target.url};
        files::FileFacts facts;
        if (target.path.empty() || files::GetFileFacts(target.path, &facts) != ERROR_SUCCESS)
            return {};
        if (!IsShortcutPath(target.path))
            return {NormalizeRootPath(target.path), {}};
        current = target.path;
    }
    return {};
}

// The list of a path below a special folder: parsed in that folder and joined to its list.
// Lists name file-system items by their whole path, so the join is the whole path's list.
LPITEMIDLIST ListBelowSpecialFolder(SpecialShellFolder which, const std::string& path, const std::string& folder)
{
    ItemIDListHolder special;
    if (!GetSpecialFolderIDList(which, special))
        return nullptr;
    if (path.size() == folder.size())
        return CopyItemIDList(special.Get());
    std::unique_ptr<shell::ShellFolder> shellFolder(BindToShellFolder(special.Get()));
    if (which == SpecialShellFolder::Desktop || !shellFolder)
        return PathToIDList(path.c_str(), nullptr);
    LPITEMIDLIST relative = shellFolder->ParseDisplayName(path.substr(folder.size() + 1), nullptr);
    LPITEMIDLIST joined = relative ? ConcatItemIDLists(special.Get(), relative) : nullptr;
    FreeItemIDList(relative);
    return joined;
}

// The list of a path that no owning folder could name.
LPITEMIDLIST ListOfPath(const std::string& path)
{
    std::string desktop, documents;
    GetSpecialFolderNames(SpecialShellFolder::Desktop, nullptr, &desktop);
    GetSpecialFolderNames(SpecialShellFolder::MyDocuments, nullptr, &documents);
    if (IsPathAtOrBelow(path, desktop))
        return ListBelowSpecialFolder(SpecialShellFolder::Desktop, path, desktop);
    if (!IsPathAtOrBelow(path, documents))
        return PathToIDList(path.c_str(), nullptr);
    return ListBelowSpecialFolder(SpecialShellFolder::MyDocuments, path, documents);
}

bool IsPlaceList(LPCITEMIDLIST list)
{
    for (SpecialShellFolder place :
         {SpecialShellFolder::Desktop, SpecialShellFolder::MyComputer, SpecialShellFolder::Network})
        if (IsSpecialFolderIDList(place, list))
            return true;
    return false;
}

} // namespace

// ---- The ID list

// Under the main lock.
void CDirEntry::BuildIDList()
{
    if (idListPending_.load() != 1)
        return;
    idListPending_.store(kAnswerNo);
    if (folder_ && (folder_->IsArchiveFolder() || folder_->IsOfflineMedia()))
        return;
    if (folder_) {
        if (std::shared_ptr<shell::ShellFolder> shellFolder = folder_->GetShellFolder(1)) {
            if (LPITEMIDLIST relative = shellFolder->ParseDisplayName(item_->name, nullptr)) {
                idList_.Set(ConcatItemIDLists(shellFolder->AbsoluteList(), relative), false);
                FreeItemIDList(relative);
                return;
            }
        }
    }
    idList_.Set(ListOfPath(item_->path), false);
}

void CDirEntry::GetIDList(ItemIDListHolder& out, bool follow)
{
    if (follow && IsShortcut()) {
        if (DirEntryRefCountPtr target = GetShortcutTarget()) {
            target->GetIDList(out, false);
            return;
        }
    }
    CriticalSectionScope scope(lock_);
    BuildIDList();
    out.Set(CopyItemIDList(idList_.Get()), false);
}

// ---- Shortcuts

DirEntryRefCountPtr CDirEntry::GetShortcutTarget(bool force)
{
    if (!IsShortcut())
        return {};
    CriticalSectionScope scope(lock_);
    if ((targetPending_.load() != kAnswerNo || force) && !target_) {
        targetPending_.store(kAnswerNo);
        const ShortcutEnd end = ResolveShortcutChain(item_->path);
        const std::string& text = end.path.empty() ? end.url : end.path;
        if (!text.empty() && context_)
            target_ = context_->GetEntry(text);
    }
    return target_;
}

// ---- Names

// Under the main lock.
std::string CDirEntry::ComputeTitle()
{
    const std::string& path = item_->path;
    const std::string name = std::string(files::FileName(path));
    if (path.find('.') != std::string::npos || IsShortcut()) {
        if (!ExtensionTable::Get()->IsExtensionHidden(path))
            return name;
        const std::size_t dot = name.rfind('.');
        return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    }
    BuildIDList();
    if (idList_.IsValid()) {
        LPITEMIDLIST last = nullptr;
        FreeItemIDList(SplitParentItemIDList(idList_.Get(), &last));
        std::string title;
        std::shared_ptr<shell::ShellFolder> shellFolder = folder_ ? folder_->GetShellFolder(1) : nullptr;
        if (shellFolder && last) {
            title = shellFolder->DisplayNameOf(last, shell::SHGDN_NORMAL);
        } else {
            shell::ShellFolder desktop;
            title = desktop.DisplayNameOf(idList_.Get(), shell::SHGDN_NORMAL);
        }
        FreeItemIDList(last);
        if (!title.empty())
            return title;
    }
    return name.empty() ? path : name;
}

std::string CDirEntry::GetTitle()
{
    CriticalSectionScope scope(lock_);
    if (title_.empty())
        title_ = ComputeTitle();
    return title_;
}

int CDirEntry::GetDisplayName(std::string& out, int flags, int extra1, int extra2)
{
    if (!folder_) {
        out = PathCopy();
        return 1;
    }
    return folder_->GetDisplayPath(GetPath((flags & 2) != 0), out, flags, extra1, extra2);
}

std::string CDirEntry::GetTypeName()
{
    CriticalSectionScope scope(lock_);
    if (typeName_.empty()) {
        BuildIDList();
        // A place without a folder of its own is described as a folder.
        std::string path = shell::PathFromItemIdList(idList_.Get());
        if (path.empty())
            path = idList_.IsValid() && IsPlaceList(idList_.Get()) ? "/" : item_->path;
        typeName_ = shell::FileTypeName(path);
    }
    return typeName_;
}

// Only the places have no title of their own. (Comparing the title with the name, as this
// once did, left every plain folder - whose title is its name - without a folder picture.)
bool CDirEntry::HasDistinctTitle()
{
    ItemIDListHolder list;
    GetIDList(list, false);
    if (list.IsValid())
        return !IsPlaceList(list.Get());
    return folder_ && (folder_->IsArchiveFolder() || folder_->IsOfflineMedia());
}

bool CDirEntry::IsOffline()
{
    CriticalSectionScope scope(lock_);
    return folder_ && (folder_->IsOfflineItem(item_->path) || folder_->GetKind() == CVirtualFolder::kOfflineMedia);
}

// ---- The own folder

void CDirEntry::OpenAsFolder(RefCountPtr<CVirtualFolder>& out, bool follow, bool includeArchives)
{
    out.Release();
    if (follow && IsShortcut()) {
        if (DirEntryRefCountPtr target = GetShortcutTarget())
            target->OpenAsFolder(out, false, includeArchives);
        return;
    }
    if (!IsContainer(includeArchives, false))
        return;
    // Made under the main lock, so that two threads asking at once share one folder object.
    CriticalSectionScope scope(lock_);
    if (!ownFolder_) {
        BuildIDList();
        ItemIDListHolder list(idList_.Get());
        if (context_)
            context_->CreateFolder(ownFolder_, item_->path, &list, folder_);
        else
            GetFolderForPath(ownFolder_, item_->path, &list, nullptr, folder_, 0);
    }
    out = ownFolder_;
}

RefCountPtr<CVirtualFolder> CDirEntry::OwnFolder(bool includeArchives)
{
    RefCountPtr<CVirtualFolder> own;
    OpenAsFolder(own, false, includeArchives);
    return own;
}

RefCountPtr<CVirtualFolder> CDirEntry::AnsweringFolder()
{
    return IsContainer(false, false) ? OwnFolder(false) : folder_;
}

bool CDirEntry::AskFolder(int (CVirtualFolder::*question)(const std::string&, LPCITEMIDLIST))
{
    RefCountPtr<CVirtualFolder> folder = AnsweringFolder();
    if (!folder)
        return false;
    ItemIDListHolder list;
    GetIDList(list, false);
    return (folder.Get()->*question)(PathCopy(), list.Get()) != 0;
}

bool CDirEntry::CanRename()
{
    return AskFolder(&CVirtualFolder::CanRename);
}

bool CDirEntry::CanDelete()
{
    return AskFolder(&CVirtualFolder::CanDelete);
}

bool CDirEntry::CanCopy()
{
    return AskFolder(&CVirtualFolder::CanCopy);
}

bool CDirEntry::CanMove()
{
    return AskFolder(&CVirtualFolder::CanMove);
}

bool CDirEntry::IsExcluded()
{
    if (IsShortcut()) {
        DirEntryRefCountPtr target = GetShortcutTarget();
        return target && target->IsExcluded();
    }
    RefCountPtr<CVirtualFolder> folder = AnsweringFolder();
    return folder && folder->IsExcludedRecursive(context_, 0) != 0;
}

bool CDirEntry::IsFileSystemItem()
{
    RefCountPtr<CVirtualFolder> own = IsContainer(true, false) ? OwnFolder(true) : RefCountPtr<CVirtualFolder>();
    if (own && !own->IsArchiveFolder())
        return own->IsOrIsUnderDesktop() || own->IsOrIsUnderMyDocuments() || !own->IsOfflineMedia();
    if (!folder_)
        return false;
    ItemIDListHolder list;
    GetIDList(list, false);
    return folder_->IsFileSystemItem(PathCopy(), list.Get()) != 0;
}

void CDirEntry::GetCapabilities(int* canDelete, int* canRename, int* canMove, int* canCopy, int* isFileSystemItem)
{
    int scratch = 0;
    int* flag = isFileSystemItem ? isFileSystemItem : &scratch;
    RefCountPtr<CVirtualFolder> own = IsContainer(true, false) ? OwnFolder(true) : RefCountPtr<CVirtualFolder>();
    if (own && !own->IsArchiveFolder()) {
        *flag = IsFileSystemItem();
        flag = &scratch;
    }
    if (!folder_) {
        *canDelete = *canRename = *canMove = *canCopy = *flag = 0;
        return;
    }
    ItemIDListHolder list;
    GetIDList(list, false);
    folder_->GetCapabilities(PathCopy(), list.Get(), canDelete, canRename, canMove, canCopy, flag);
}

bool CDirEntry::IsFileSystemFolder()
{
    RefCountPtr<CVirtualFolder> own = OwnFolder(false);
    return own && own->IsFileSystemFolder();
}

bool CDirEntry::HasSubfolders(bool countArchives, int includeHidden)
{
    RefCountPtr<CVirtualFolder> own = OwnFolder(true);
    return own && own->HasSubfolders(context_, countArchives, includeHidden);
}

bool CDirEntry::IsVolumeRootFolder()
{
    RefCountPtr<CVirtualFolder> own;
    OpenAsFolder(own, true, false);
    return own && own->IsVolumeRootFolder();
}

bool CDirEntry::HasCustomSortOrder(bool follow)
{
    if (IsExcluded() || IsArchive())
        return false;
    RefCountPtr<CVirtualFolder> own;
    OpenAsFolder(own, follow, false);
    return own && own->HasCustomSortOrder(context_);
}

int CDirEntry::Browse(CDirRefTable& entries, const BrowseSwitches& switches)
{
    if (!context_ || !IsContainer(true, false))
        return -1;
    ItemIDListHolder list;
    GetIDList(list, false);
    return context_->BrowseFolder(PathCopy(), list.Get(), entries, switches);
}

// ---- The folder id

// Under the main lock. Documents is asked through its file-system parent, as the catalogue
// keeps it there whatever the namespace shows. Only a write that adds the entry makes the
// folder's record: a folder gets one when it is browsed or catalogued, never because someone
// asked about a file in it (a file dialog's default folder, say).
void CDirEntry::ResolveFolderID(bool create)
{
    if (item_->folderId != 0 || !folder_)
        return;
    std::int64_t folderId = 0;
    std::string documents;
    GetSpecialFolderNames(SpecialShellFolder::MyDocuments, nullptr, &documents);
    if (!documents.empty() && item_->path == documents && !IsRootPath(item_->path.c_str())) {
        RefCountPtr<CVirtualFolder> parent;
        const std::string parentPath = files::ParentPath(item_->path);
        if (context_)
            context_->CreateFolder(parent, parentPath);
        else
            GetFolderForPath(parent, parentPath, nullptr, nullptr, {}, 0);
        if (parent)
            parent->GetDatabaseIDs(&folderId, nullptr, context_, create ? 1 : 0);
    }
    if (folderId == 0)
        folder_->GetDatabaseIDs(&folderId, nullptr, context_, create ? 1 : 0);
    item_->folderId = folderId;
}
