#include "model/FileFolder.h"

#include "core/PathUtils.h"
#include "model/DataManagerContext.h"
#include "model/FileOperation.h"
#include "model/FileTransfer.h"
#include "model/FolderFactory.h"
#include "model/FolderIdentity.h"
#include "imaging/SharedDib.h"
#include "platform/base/Time.h"
#include "platform/files/FileReplacement.h"
#include "platform/files/InPlaceRewrite.h"
#include "platform/files/Paths.h"
#include "platform/files/Volumes.h"
#include "platform/shell/Shell.h"
#include "platform/ui/ImageList.h"
#include "plugins/host/Image.h"

#include <QIcon>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <sys/stat.h>

namespace {

bool IsFolderPath(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsHiddenName(const std::string& name)
{
    return !name.empty() && name.front() == '.';
}

std::string NameOfList(LPCITEMIDLIST list)
{
    shell::ShellFolder desktop;
    return desktop.DisplayNameOf(list, shell::SHGDN_NORMAL);
}

shell::ShellRoot PlaceOf(LPCITEMIDLIST list)
{
    shell::ItemIdRecord record;
    if (!list || !shell::ItemIdListToRecord(list, &record))
        return shell::ShellRoot::OfflineMedia;
    return record.root;
}

bool HasSpecialList(LPCITEMIDLIST list)
{
    for (SpecialShellFolder which : {SpecialShellFolder::Desktop, SpecialShellFolder::MyComputer,
                                     SpecialShellFolder::Network, SpecialShellFolder::MyDocuments})
        if (IsSpecialFolderIDList(which, list))
            return true;
    return false;
}

void MarkBoth(CDBAssetRec& record, std::uint32_t bits)
{
    record.loadedMask |= bits;
    record.modifiedMask |= bits;
}

// What a listing tells of a child. Only the times the file system keeps are stored and
// marked, so that a later write never puts a zero over the catalogue's value. The creation
// time is held unmarked: the catalogue's creation date is its own, and only a new row takes
// the file's.
void StoreFacts(CDBAssetRec& record, const files::FileFacts& facts)
{
    auto store = [&record](const FILETIME& time, DBFileTime& field, std::uint32_t bit) {
        if (FileTimeToU64(time) == 0)
            return;
        field = DBFileTime(time);
        MarkBoth(record, bit);
    };
    store(facts.lastWrite, record.modified, ASSET_FIELD_MODIFIED);
    store(facts.lastAccess, record.accessed, ASSET_FIELD_ACCESSED);
    if (FileTimeToU64(facts.created) != 0) {
        record.created = DBFileTime(facts.created);
        record.loadedMask |= ASSET_FIELD_CREATED;
    }
    record.isReadOnly = facts.readOnly ? kAnswerYes : kAnswerNo;
    record.isHidden = facts.hidden ? kAnswerYes : kAnswerNo;
    record.size = static_cast<double>(facts.size);
    MarkBoth(record, ASSET_FIELD_READ_ONLY | ASSET_FIELD_HIDDEN | ASSET_FIELD_SIZE);
}

// Appends a child record made from a path with its absolute list; nothing when the list
// cannot be made.
void AddChild(AssetRecordTable& items, ItemIDListTable& idLists, std::string path, std::string name, LPITEMIDLIST list,
              const files::FileFacts* facts)
{
    if (!list)
        return;
    auto record = std::make_unique<CDBAssetRec>();
    record->path = std::move(path);
    record->name = std::move(name);
    record->loadedMask = ASSET_FIELD_FROM_PATH;
    if (facts)
        StoreFacts(*record, *facts);
    items.Add(record.release());
    idLists.Add(list);
}

bool ListDirectory(const std::string& folder, LPCITEMIDLIST folderList, AssetRecordTable& items,
                   ItemIDListTable& idLists)
{
    std::vector<files::FolderChild> children;
    if (files::ListFolderFacts(folder, &children) != ERROR_SUCCESS)
        return false;
    // A rewrite in place killed part way kept a picture's old bytes beside it: they go back
    // into the picture before it is listed, as it was.
    const auto keptOldBytes = [](const files::FolderChild& child) { return files::IsInPlaceBackupName(child.name); };
    if (std::any_of(children.begin(), children.end(), keptOldBytes)) {
        files::RestoreInterruptedRewrites(folder);
        children.clear();
        if (files::ListFolderFacts(folder, &children) != ERROR_SUCCESS)
            return false;
    }
    const std::int32_t count = static_cast<std::int32_t>(children.size());
    items.Reserve(items.GetCount() + count);
    idLists.Reserve(idLists.GetCount() + count);
    for (files::FolderChild& child : children) {
        // A rewrite's hidden temporary is the suite's own, however the user shows dot files;
        // the folder's next rewrite sweeps away what a killed one left.
        if (files::IsTemporaryName(child.name))
            continue;
        LPITEMIDLIST list = shell::AppendItemIdName(folderList, child.name);
        std::string path = files::Join(folder, child.name);
        AddChild(items, idLists, std::move(path), std::move(child.name), list, &child.facts);
    }
    return true;
}

// The drives the user sees (network drives only, when asked), one per mount point: the mount
// on top wins, in the order the system mounted them.
std::vector<std::string> VisibleMountPoints(bool networkOnly)
{
    std::vector<files::MountEntry> mounts;
    if (files::ReadMountTable(&mounts) != ERROR_SUCCESS)
        return {};
    std::map<std::string, const files::MountEntry*> top;
    std::vector<std::string> order;
    for (const files::MountEntry& mount : mounts) {
        if (top.emplace(mount.mountPoint, &mount).second)
            order.push_back(mount.mountPoint);
        else
            top[mount.mountPoint] = &mount;
    }
    std::vector<std::string> points;
    for (const std::string& point : order) {
        const files::MountEntry& mount = *top[point];
        if (files::IsUserVisibleMount(mount) && (!networkOnly || files::IsNetworkFileSystem(mount.fsType)))
            points.push_back(point);
    }
    return points;
}

void ListMounts(bool networkOnly, AssetRecordTable& items, ItemIDListTable& idLists)
{
    for (const std::string& point : VisibleMountPoints(networkOnly)) {
        files::FileFacts facts;
        if (files::GetFileFacts(point, &facts) != ERROR_SUCCESS)
            continue;
        std::string_view name = files::FileName(point);
        AddChild(items, idLists, point, name.empty() ? point : std::string(name), shell::ItemIdListFromPath(point),
                 &facts);
    }
}

// The Desktop shows Documents, Computer and Network before the files of the desktop folder.
void ListDesktop(AssetRecordTable& items, ItemIDListTable& idLists)
{
    ItemIDListHolder documents;
    std::string documentsPath;
    GetSpecialFolderIDList(SpecialShellFolder::MyDocuments, documents);
    GetSpecialFolderNames(SpecialShellFolder::MyDocuments, nullptr, &documentsPath);
    files::FileFacts facts;
    if (documents.IsValid() && files::GetFileFacts(documentsPath, &facts) == ERROR_SUCCESS)
        AddChild(items, idLists, documentsPath, std::string(files::FileName(documentsPath)),
                 CopyItemIDList(documents.Get()), &facts);
    for (SpecialShellFolder place : {SpecialShellFolder::MyComputer, SpecialShellFolder::Network}) {
        ItemIDListHolder list;
        std::string name;
        GetSpecialFolderIDList(place, list);
        GetSpecialFolderNames(place, nullptr, &name);
        AddChild(items, idLists, name, name, CopyItemIDList(list.Get()), nullptr);
    }
    const std::string desktop = shell::GetSpecialFolder(shell::SpecialFolder::Desktop);
    ItemIDListHolder desktopList;
    desktopList.Set(shell::ItemIdListFromPath(desktop), false);
    ListDirectory(desktop, desktopList.Get(), items, idLists);
}

// The error's text as the system words it.
std::string SystemText(int error)
{
    char buffer[256];
    return strerror_r(error, buffer, sizeof buffer);
}

} // namespace

CFileFolder::CFileFolder(RefCountPtr<CVirtualFolder> parent, const ItemIDListHolder& idList)
    : CVirtualFolder(std::move(parent), ItemIDListPathOrName(idList.Get()), NameOfList(idList.Get()), kFileSystem),
      special_(idList.IsValid() && HasSpecialList(idList.Get()) ? 1 : 0)
{
    if (idList.IsValid())
        SetIDList(CopyItemIDList(idList.Get()));
}

CFileFolder::~CFileFolder() = default;

std::string CFileFolder::GetDisplayName()
{
    ItemIDListHolder own;
    GetIDList(own);
    if (own.IsValid())
        SetName(NameOfList(own.Get()));
    return GetName();
}

void CFileFolder::GetPath(std::string& out)
{
    out = special_ ? GetName() : GetPath();
}

// ---- Listing

int CFileFolder::EnumerateChildren(AssetRecordTable& items, ItemIDListTable& idLists, CDataManagerContext* context,
                                   int flag)
{
    std::shared_ptr<shell::ShellFolder> shellFolder = GetShellFolder(1);
    if (!shellFolder)
        return 0;
    shell::ItemIdRecord place;
    if (!shell::ItemIdListToRecord(shellFolder->AbsoluteList(), &place))
        return 0;
    switch (place.root) {
    case shell::ShellRoot::FileSystem:
        return ListDirectory(place.path, shellFolder->AbsoluteList(), items, idLists);
    case shell::ShellRoot::Desktop:
        ListDesktop(items, idLists);
        return 1;
    case shell::ShellRoot::Computer:
    case shell::ShellRoot::Network:
        ListMounts(place.root == shell::ShellRoot::Network, items, idLists);
        return 1;
    default:
        return 0;
    }
}

template <class Visit> bool CFileFolder::ForEachChild(Visit visit)
{
    ItemIDListHolder own;
    GetIDList(own);
    if (PlaceOf(own.Get()) != shell::ShellRoot::FileSystem) {
        AssetRecordTable items;
        ItemIDListTable idLists;
        if (!EnumerateChildren(items, idLists, nullptr, 0))
            return false;
        for (std::int32_t i = 0; i < items.GetCount(); ++i)
            if (!visit(items[i]->path, items[i]->name))
                break;
        return true;
    }
    const std::string folder = GetPath();
    std::vector<std::string> names;
    if (files::ListFolder(folder, &names) != ERROR_SUCCESS)
        return false;
    for (const std::string& name : names)
        if (!files::IsTemporaryName(name) && !visit(files::Join(folder, name), name))
            break;
    return true;
}

int CFileFolder::HasItems(CDataManagerContext* context, int includeHidden)
{
    bool found = false;
    ForEachChild([&](const std::string& path, const std::string& name) {
        found = includeHidden || !IsHiddenName(name);
        return !found;
    });
    return found;
}

int CFileFolder::HasSubfolders(CDataManagerContext* context, bool countArchives, int includeHidden)
{
    const UINT type = GetDriveType();
    if (type == DRIVE_REMOVABLE || type == DRIVE_REMOTE || type == DRIVE_CDROM || IsOrIsUnderNetwork())
        return 1;
    const std::string path = GetPath();
    for (SpecialShellFolder place :
         {SpecialShellFolder::MyComputer, SpecialShellFolder::Desktop, SpecialShellFolder::Network}) {
        std::string parsingName;
        GetSpecialFolderNames(place, nullptr, &parsingName);
        if (path == parsingName)
            return 1;
    }
    bool found = false;
    ForEachChild([&](const std::string& childPath, const std::string& name) {
        if (!includeHidden && IsHiddenName(name))
            return true;
        found = IsFolderPath(childPath) || (countArchives && GetFolderModelPlugIns().IsArchiveFile(name));
        return !found;
    });
    return found;
}

int CFileFolder::IsContainer(const std::string& path, LPCITEMIDLIST idList, CDataManagerContext* context)
{
    if (idList) {
        const shell::ShellRoot place = PlaceOf(idList);
        if (place == shell::ShellRoot::Desktop || place == shell::ShellRoot::Computer ||
            place == shell::ShellRoot::Network)
            return 1;
    }
    return IsFolderPath(path);
}

// ---- The shell folder and the places

std::shared_ptr<shell::ShellFolder> CFileFolder::GetShellFolder(int keep)
{
    std::lock_guard<std::mutex> guard(shellFolderLock_);
    if (shellFolder_)
        return shellFolder_;
    ItemIDListHolder own;
    GetIDList(own);
    if (!own.IsValid())
        return nullptr;
    std::shared_ptr<shell::ShellFolder> bound(BindToShellFolder(own.Get()));
    if (bound && keep)
        shellFolder_ = bound;
    return bound;
}

void CFileFolder::ReleaseShellFolder()
{
    std::shared_ptr<shell::ShellFolder> released;
    std::lock_guard<std::mutex> guard(shellFolderLock_);
    released.swap(shellFolder_);
}

bool CFileFolder::IsSpecial(SpecialShellFolder which)
{
    if (!special_)
        return false;
    ItemIDListHolder own;
    GetIDList(own);
    return IsSpecialFolderIDList(which, own.Get());
}

int CFileFolder::IsDesktop()
{
    return IsSpecial(SpecialShellFolder::Desktop);
}

int CFileFolder::IsMyDocuments()
{
    return IsSpecial(SpecialShellFolder::MyDocuments);
}

int CFileFolder::IsMyComputer()
{
    return IsSpecial(SpecialShellFolder::MyComputer);
}

int CFileFolder::IsNetwork()
{
    return IsSpecial(SpecialShellFolder::Network);
}

int CFileFolder::IsOrIsUnderDesktop()
{
    RefCountPtr<CVirtualFolder> parent = GetParentFolder();
    return IsDesktop() || (parent && parent->IsOrIsUnderDesktop());
}

int CFileFolder::IsOrIsUnderMyDocuments()
{
    RefCountPtr<CVirtualFolder> parent = GetParentFolder();
    return IsMyDocuments() || (parent && parent->IsOrIsUnderMyDocuments());
}

int CFileFolder::IsOrIsUnderMyComputer()
{
    RefCountPtr<CVirtualFolder> parent = GetParentFolder();
    return IsMyComputer() || (parent && parent->IsOrIsUnderMyComputer());
}

int CFileFolder::IsOrIsUnderNetwork()
{
    RefCountPtr<CVirtualFolder> parent = GetParentFolder();
    return IsNetwork() || (parent && parent->IsOrIsUnderNetwork());
}

// ---- Icons

namespace {

// The path whose type gives the icon: the list's folder, else the path; the places without
// a folder of their own show the folder icon.
std::string IconPath(LPCITEMIDLIST idList, const std::string& path)
{
    if (!idList)
        return path;
    std::string own = shell::PathFromItemIdList(idList);
    return !own.empty() ? own : PlaceOf(idList) == shell::ShellRoot::FileSystem ? path : "/";
}

} // namespace

int CFileFolder::GetIconIndex(int open, int isFolder, LPCITEMIDLIST idList, const std::string& path)
{
    const std::string iconPath = IconPath(idList, path);
    return iconPath.empty() ? -1 : SystemIconIndex(iconPath, open != 0);
}

QIcon CFileFolder::GetIcon(int large, int isFolder, LPCITEMIDLIST idList, const std::string& path)
{
    const std::string iconPath = IconPath(idList, path);
    return iconPath.empty() ? QIcon() : shell::FileTypeIcon(iconPath);
}

// ---- What may be done

int CFileFolder::DoFileOperation(FileOperationRequest* request, CDataManagerContext* context)
{
    CDirRefTable& entries = *request->entries;
    for (std::int32_t i = 0; i < entries.GetCount(); ++i) {
        RefCountPtr<CVirtualFolder> asFolder;
        entries[i]->OpenAsFolder(asFolder);
        if (asFolder)
            asFolder->Invalidate();
    }
    switch (request->operation) {
    case FILEOP_DELETE:
        return DeleteEntries(request, context);
    case FILEOP_RENAME:
        return RenameEntry(request, context);
    case FILEOP_COPY:
    case FILEOP_MOVE:
    case FILEOP_SHORTCUT:
        break;
    default:
        return CVirtualFolder::DoFileOperation(request, context);
    }
    // A link to a folder takes the transfer into the folder it leads to.
    std::string target = GetPath();
    ItemIDListHolder own;
    GetIDList(own);
    RefCountPtr<CVirtualFolder> linked;
    GetShortcutTargetFolder(linked, own.Get(), context);
    if (linked) {
        request->target = linked;
        target = linked->GetPath();
    }
    if (request->operation != FILEOP_SHORTCUT)
        if (const int refused = FileTransfer::PreScan(entries, context, target); refused != FILEOP_DONE)
            return refused;
    FileTransfer transfer(context);
    return transfer.Run(request, target, false);
}

int CFileFolder::IsWritable(char* message, int size)
{
    std::lock_guard<std::mutex> guard(writableLock_);
    if (untested_) {
        untested_ = 0;
        ItemIDListHolder own;
        GetIDList(own);
        const std::string folder = shell::PathFromItemIdList(own.Get());
        std::string probe;
        if (folder.empty()) {
            writable_ = 0;
            writeError_ = SystemText(ENOENT);
        } else if (files::MakeTempFile(folder, "qor", &probe) == ERROR_SUCCESS) {
            writable_ = 1;
            files::DeleteFile(probe);
        } else {
            writable_ = 0;
            writeError_ = SystemText(errno);
        }
    }
    if (!writable_ && message && size > 0) {
        const std::size_t n = std::min(writeError_.size(), static_cast<std::size_t>(size) - 1);
        std::memcpy(message, writeError_.data(), n);
        message[n] = '\0';
    }
    return writable_;
}

int CFileFolder::QueryChildAttributes(const std::string& path, LPCITEMIDLIST idList, DWORD mask)
{
    if (!idList || !GetShellFolder(1))
        return 0;
    DWORD attributes = mask;
    return shell::GetItemAttributes(idList, &attributes) && (attributes & mask) != 0;
}

int CFileFolder::CanRename(const std::string& path, LPCITEMIDLIST idList)
{
    return QueryChildAttributes(path, idList, shell::SFGAO_CANRENAME);
}

int CFileFolder::CanDelete(const std::string& path, LPCITEMIDLIST idList)
{
    return QueryChildAttributes(path, idList, shell::SFGAO_CANDELETE);
}

int CFileFolder::CanCopy(const std::string& path, LPCITEMIDLIST idList)
{
    return QueryChildAttributes(path, idList, shell::SFGAO_CANCOPY);
}

int CFileFolder::CanMove(const std::string& path, LPCITEMIDLIST idList)
{
    return QueryChildAttributes(path, idList, shell::SFGAO_CANMOVE);
}

int CFileFolder::CanExclude()
{
    if (IsMyComputer() || IsNetwork())
        return 0;
    const UINT type = GetDriveType();
    if (type == DRIVE_REMOVABLE || type == DRIVE_CDROM)
        return 0;
    return GetShareDefinitionID() > 0 ? 0 : 1;
}

int CFileFolder::IsFileSystemItem(const std::string& path, LPCITEMIDLIST idList)
{
    if (QueryChildAttributes(path, idList, shell::SFGAO_FILESYSTEM))
        return 1;
    std::string desktop, computer;
    GetSpecialFolderNames(SpecialShellFolder::Desktop, nullptr, &desktop);
    GetSpecialFolderNames(SpecialShellFolder::MyComputer, nullptr, &computer);
    return !path.empty() && (path == desktop || path == computer);
}

int CFileFolder::IsExcludedRecursive(CDataManagerContext* context, int cachedOnly)
{
    if (IsMyComputer() || IsNetwork())
        return 0;
    const UINT type = GetDriveType();
    if (type == DRIVE_REMOVABLE || type == DRIVE_CDROM)
        return 1;
    return CVirtualFolder::IsExcludedRecursive(context, cachedOnly);
}

void CFileFolder::GetCapabilities(const std::string& path, LPCITEMIDLIST idList, int* canDelete, int* canRename,
                                  int* canMove, int* canCopy, int* isFileSystemItem)
{
    DWORD attributes = shell::SFGAO_CANDELETE | shell::SFGAO_CANRENAME | shell::SFGAO_CANMOVE | shell::SFGAO_CANCOPY |
                       shell::SFGAO_FILESYSTEM;
    if (!idList || !GetShellFolder(1) || !shell::GetItemAttributes(idList, &attributes))
        attributes = 0;
    *canDelete = (attributes & shell::SFGAO_CANDELETE) != 0;
    *canRename = (attributes & shell::SFGAO_CANRENAME) != 0;
    *canMove = (attributes & shell::SFGAO_CANMOVE) != 0;
    *canCopy = (attributes & shell::SFGAO_CANCOPY) != 0;
    *isFileSystemItem = (attributes & shell::SFGAO_FILESYSTEM) != 0;
}

// ---- Folder shortcuts

int CFileFolder::IsShortcutFolder(LPCITEMIDLIST idList)
{
    RefCountPtr<CVirtualFolder> parent = GetParentFolder();
    if (!idList || !parent || !parent->GetShellFolder(1))
        return 0;
    DWORD attributes = shell::SFGAO_LINK;
    return shell::GetItemAttributes(idList, &attributes) && (attributes & shell::SFGAO_LINK);
}

// The target itself, not the folder that holds it: a transfer into a link to a folder is
// meant for the folder the link shows.
void CFileFolder::GetShortcutTargetFolder(RefCountPtr<CVirtualFolder>& out, LPCITEMIDLIST idList,
                                          CDataManagerContext* context)
{
    out.Release();
    if (!context || !IsShortcutFolder(idList))
        return;
    shell::ShortcutTarget target;
    if (shell::ReadShortcutFile(shell::PathFromItemIdList(idList), &target) != ERROR_SUCCESS || target.path.empty() ||
        !IsFolderPath(target.path))
        return;
    context->CreateFolder(out, target.path);
}

// ---- Drive type

UINT CFileFolder::GetDriveType()
{
    UINT type = driveType_.load();
    if (type != DRIVE_UNKNOWN)
        return type;
    ItemIDListHolder own;
    GetIDList(own);
    const std::string path = shell::PathFromItemIdList(own.Get());
    files::VolumeInfo volume;
    if (path.empty() || GetFolderModelVolumes().GetVolumeInfo(path, &volume) != ERROR_SUCCESS)
        type = DRIVE_NO_ROOT_DIR;
    else if (volume.network)
        type = DRIVE_REMOTE;
    else if (volume.optical)
        type = DRIVE_CDROM;
    else if (volume.removable)
        type = DRIVE_REMOVABLE;
    else if (volume.fsType == "tmpfs" || volume.fsType == "ramfs")
        type = DRIVE_RAMDISK;
    else
        type = DRIVE_FIXED;
    driveType_.store(type);
    return type;
}

// ---- Thumbnails

bool DecodePageInSteps(Image& image, const DecodeOptions& options)
{
    constexpr DWORD kTiffFormatCode = 0x46464954; // "TIFF" in memory order
    if (image.GetFormatCode() != kTiffFormatCode)
        return image.Decode(options) != 0;
    // In steps of 100 rows, as a TIFF strip at a time keeps the memory of huge scans low.
    if (!image.StartDecode(options))
        return false;
    const LONG rows = image.GetPageHeight(-1);
    for (LONG step = 0; step < rows / 100 + (rows % 100 ? 1 : 0); ++step)
        image.DecodeStep(100, nullptr);
    return !image.HasRenderer() || image.TakeRenderedPage(false) > 0;
}

Dib* DecodeImageToFit(Image& image, int width, int height, int decoderOption)
{
    DecodeOptions options;
    options.targetWidth = width;
    options.targetHeight = height;
    options.targetDepth = 24;
    options.decoderOption = decoderOption;
    if (!DecodePageInSteps(image, options))
        return nullptr;
    HBITMAP bitmap = image.TakePageBitmap(-1);
    if (!bitmap)
        return nullptr;
    auto dib = std::make_unique<Dib>();
    if (!dib->FromBitmapShared(bitmap, true)) {
        DeleteObject(bitmap);
        return nullptr;
    }
    return dib.release();
}

SharedDib* CFileFolder::CreateThumbnail(const std::string& path, CDataManagerContext* context, int isFolder,
                                        int folderPicture, int, int quality)
{
    if (isFolder)
        return folderPicture ? CreateFolderPicture(path, context) : nullptr;
    // A file the file system does not know would be a shell stream item, which has no
    // counterpart here.
    if (!files::Exists(path))
        return nullptr;
    std::unique_ptr<Image> image(CreateImageSourceForPath(path, 0));
    return image ? DecodeThumbnail(*image, context, quality) : nullptr;
}

SharedDib* DecodeThumbnail(Image& image, CDataManagerContext* context, int quality)
{
    SIZE size;
    if (context)
        context->GetThumbnailSize(&size);
    else
        CDataManagerContext::GetDefaultThumbnailSize(&size);
    return SharedDib::SharedDibFromDib(DecodeImageToFit(image, size.cx, size.cy, quality ? 3 : 1));
}
