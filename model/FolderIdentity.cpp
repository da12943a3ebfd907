// The folder base's catalogue identity: its folder root, its folder record and its own asset;
// the map of folder roots; and the catalogue's form of relative paths.

#include "model/FolderIdentity.h"

#include "model/DataManagerContext.h"
#include "model/FolderFactory.h"
#include "model/VirtualFolder.h"
#include "platform/files/Paths.h"
#include "platform/shell/Shell.h"

#include <atomic>
#include <cstdio>
#include <unordered_map>
#include <vector>

namespace {

std::atomic<FolderModelVolumes*> g_volumes{nullptr};

// Root path (exact) -> folder-root id; under the folder-root map lock.
std::unordered_map<std::string, std::int64_t>& RootMap()
{
    static auto* map = new std::unordered_map<std::string, std::int64_t>;
    return *map;
}

// What follows the mount point in the path: "" for the mount point itself, else from a '/'.
// False when the path does not lie below the mount point by its text (a link into another
// volume): such a folder has no place of its own in the catalogue.
bool RestBelowMount(const std::string& path, const std::string& mount, std::string* rest)
{
    if (mount == "/") {
        if (path.empty() || path.front() != '/')
            return false;
        *rest = path == "/" ? std::string() : path;
        return true;
    }
    if (path.compare(0, mount.size(), mount) != 0)
        return false;
    if (path.size() == mount.size()) {
        rest->clear();
        return true;
    }
    if (path[mount.size()] != '/')
        return false;
    *rest = path.substr(mount.size());
    return true;
}

// The server and the share of a network mount's source: "//server/share/dir" and
// "server:/export/dir" (an "user@" before the server is left out). False for a source that
// names no server.
bool SplitNetworkSource(const std::string& source, std::string* server, std::string* share)
{
    if (source.rfind("//", 0) == 0) {
        const std::size_t slash = source.find('/', 2);
        *server = source.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
        *share = slash == std::string::npos ? std::string() : source.substr(slash + 1);
    } else {
        const std::size_t colon = source.find(':');
        if (colon == std::string::npos || source.find('/') < colon)
            return false;
        *server = source.substr(0, colon);
        const std::size_t at = server->rfind('@');
        if (at != std::string::npos)
            server->erase(0, at + 1);
        *share = source.substr(colon + 1);
    }
    while (!share->empty() && share->front() == '/')
        share->erase(0, 1);
    while (!share->empty() && share->back() == '/')
        share->pop_back();
    return !server->empty() && server->find('/') == std::string::npos;
}

std::string SerialText(DWORD serial)
{
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(serial));
    return text;
}

// Under the map lock.
bool LookupLocked(const std::string& rootPath, std::int64_t* id)
{
    auto found = RootMap().find(rootPath);
    if (found == RootMap().end())
        return false;
    *id = found->second;
    return true;
}

} // namespace

LONG FolderModelVolumes::GetVolumeInfo(const std::string& path, files::VolumeInfo* info)
{
    return files::GetVolumeInfo(path, info);
}

bool FolderModelVolumes::IsOnNetworkMount(const std::string& path)
{
    std::vector<files::MountEntry> mounts;
    if (files::ReadMountTable(&mounts) != ERROR_SUCCESS)
        return false;
    const files::MountEntry* mount = files::FindMountFor(mounts, path);
    return mount && files::IsNetworkFileSystem(mount->fsType);
}

void SetFolderModelVolumes(FolderModelVolumes* volumes)
{
    g_volumes.store(volumes);
}

FolderModelVolumes& GetFolderModelVolumes()
{
    static FolderModelVolumes* platform = new FolderModelVolumes;
    FolderModelVolumes* volumes = g_volumes.load();
    return volumes ? *volumes : *platform;
}

namespace {

// The catalogue separates names with backslashes and keeps a name's own backslashes as '/',
// which no name of ours holds: the two forms turn into each other by swapping the two.
std::string SwappedSeparators(std::string_view path)
{
    std::string out(path);
    for (char& c : out)
        c = c == '/' ? '\\' : c == '\\' ? '/' : c;
    return out;
}

} // namespace

bool ToCataloguePath(std::string_view path, std::string* out)
{
    *out = SwappedSeparators(path);
    return true;
}

std::string FromCataloguePath(std::string_view path)
{
    return SwappedSeparators(path);
}

bool DescribeCataloguePlace(const std::string& path, CataloguePlace* place)
{
    files::VolumeInfo volume;
    std::string rest;
    if (path.empty() || GetFolderModelVolumes().GetVolumeInfo(path, &volume) != ERROR_SUCCESS ||
        !RestBelowMount(path, volume.root, &rest))
        return false;
    *place = CataloguePlace();
    if (volume.removable || volume.optical) {
        place->catalogued = false;
        return true;
    }
    place->serial = SerialText(volume.serial);
    std::string below = rest;
    if (volume.network) {
        // Every share of a server lies below the server's one root, as the share's folder.
        std::string server, share;
        if (!SplitNetworkSource(volume.device, &server, &share))
            return false;
        place->rootPath = "//" + server;
        place->rootType = "Remote";
        place->catalogueRootPath = "Remote\\" + server;
        below = (share.empty() ? std::string() : "/" + share) + rest;
    } else {
        place->rootPath = volume.root;
        place->rootType = "Local";
        place->catalogueRootPath = "Local\\" + place->serial;
    }
    place->volumeRoot = below.empty();
    if (place->volumeRoot) {
        place->relativePath = place->name = "\\";
        return true;
    }
    place->name = std::string(files::FileName(below));
    return ToCataloguePath(below, &place->relativePath);
}

namespace {

// Maps every folder root of the catalogue; false when the list cannot be read. Under the map
// lock.
bool MapCatalogueRootsLocked(CDBFSAccess* catalogue)
{
    std::vector<CDBFolderRootRec> roots;
    if (!catalogue || !catalogue->GetFolderRootList(&roots))
        return false;
    for (const CDBFolderRootRec& root : roots)
        RootMap()[root.systemPath] = root.folderRootId;
    return true;
}

} // namespace

void ReloadFolderRootMap(CDataManagerContext* context)
{
    CDBFSAccess* catalogue = context ? context->GetDBFSAccess() : nullptr;
    CriticalSectionScope scope(FolderRootMapLock());
    RootMap().clear();
    MapCatalogueRootsLocked(catalogue);
}

std::int64_t RegisterFolderRoot(const std::string& path, CDataManagerContext* context)
{
    CataloguePlace place;
    if (!DescribeCataloguePlace(path, &place) || !place.catalogued)
        return 0;
    CriticalSectionScope scope(FolderRootMapLock());
    std::int64_t id = 0;
    if (LookupLocked(place.rootPath, &id))
        return id;
    CDBFSAccess* catalogue = context ? context->GetDBFSAccess() : nullptr;
    if (!catalogue)
        return 0;
    if (catalogue->AddFolderRoot(place.catalogueRootPath, place.rootPath, place.serial, place.rootType, &id) &&
        id != 0) {
        RootMap()[place.rootPath] = id;
        return id;
    }
    // The catalogue refuses a second root of the same name: the root is there already (made
    // by an earlier run, or by another program on this catalogue since the map was filled).
    // Its own id is the one every folder record below it carries; without it the volume's
    // folders would look uncatalogued and nothing edited in them before would be found.
    id = 0;
    return MapCatalogueRootsLocked(catalogue) && LookupLocked(place.rootPath, &id) ? id : 0;
}

bool LookupFolderRoot(const std::string& rootPath, std::int64_t* id)
{
    CriticalSectionScope scope(FolderRootMapLock());
    return LookupLocked(rootPath, id);
}

void ClearFolderRootMap()
{
    CriticalSectionScope scope(FolderRootMapLock());
    RootMap().clear();
}

// ---- The folder base's identity

namespace {

// The folder's own file-system path; "" for the places and folders without a list.
std::string FileSystemPath(CVirtualFolder& folder)
{
    ItemIDListHolder own;
    folder.GetIDList(own);
    return own.IsValid() ? shell::PathFromItemIdList(own.Get()) : std::string();
}

} // namespace

void CVirtualFolder::ResolveFolderRootID(CDataManagerContext* context)
{
    CriticalSectionScope scope(lock_);
    if (!rootNotResolved_)
        return;
    const std::string path = FileSystemPath(*this);
    folderRootId_ = path.empty() ? 0 : RegisterFolderRoot(path, context);
    rootNotResolved_ = 0;
}

int CVirtualFolder::GetFolderRootID(std::int64_t* out, CDataManagerContext* context)
{
    ResolveFolderRootID(context);
    CriticalSectionScope scope(lock_);
    *out = folderRootId_;
    return 1;
}

// The folder's record comes by its parent's record and its name where the parent lies on the
// same root; a volume's root folder, a special folder and a folder whose parent lies on
// another volume (a mount point, a network mount) come by their path below the root. The
// folder's own asset, in its parent's catalogue folder, is looked up and, only when asked to
// create and the folder is not excluded, added: a read never writes rows. Until the asset is
// known the ids count as unresolved, so that a later call that creates adds it.
int CVirtualFolder::GetDatabaseIDs(std::int64_t* folderId, std::int64_t* assetId, CDataManagerContext* context,
                                   int create)
{
    CriticalSectionScope scope(lock_);
    if (idsNotResolved_ && !ResolveDatabaseIDs(context, create))
        return 0;
    if (folderId)
        *folderId = GetFolderRecord().folderId;
    if (assetId)
        *assetId = assetId_;
    return 1;
}

// Under the folder lock.
bool CVirtualFolder::ResolveDatabaseIDs(CDataManagerContext* context, int create)
{
    if (GetPath() == kRootFolderPath)
        return false;
    ResolveFolderRootID(context);
    CataloguePlace place;
    if (folderRootId_ == 0 || !DescribeCataloguePlace(FileSystemPath(*this), &place) || !place.catalogued) {
        idsNotResolved_ = 0;
        return true;
    }
    CDBFSAccess* catalogue = context ? context->GetDBFSAccess() : nullptr;
    if (!catalogue)
        return false;
    const bool excluded = create && IsExcluded(context);
    std::int64_t parentId = 0;
    RefCountPtr<CVirtualFolder> parent = GetParentFolder();
    if (!IsSpecialShellFolder() && parent && !place.volumeRoot) {
        std::int64_t parentRoot = 0;
        parent->GetFolderRootID(&parentRoot, context);
        if (parentRoot == folderRootId_ && !parent->GetDatabaseIDs(&parentId, nullptr, context, create))
            return false;
    }
    CDBFolderRec record;
    bool read;
    if (parentId != 0)
        read = catalogue->GetFolderInfoByParent(folderRootId_, parentId, place.name, create, excluded, &record);
    else if (place.volumeRoot)
        read = catalogue->GetFolderInfoByParent(folderRootId_, 0, "\\", create, excluded, &record);
    else if (parent || IsSpecialShellFolder())
        read = catalogue->GetFolderInfo(folderRootId_, place.relativePath, create, excluded, &record);
    else
        read = true; // a folder without parent has no record
    if (!read)
        return false;
    SetFolderRecord(record);
    SetVolumeRootFolder(place.volumeRoot);
    // The folder's own exclusion is known only now that its record is read.
    const bool addAsset = create && !excluded && record.isExclude != kAnswerYes;
    if (parentId != 0 && assetId_ == 0 && !catalogue->GetAssetID(parentId, place.name, &assetId_) && addAsset)
        catalogue->AddAsset(place.name, parentId, &assetId_, CDBFSAccess::kFolderFileTypeId);
    idsNotResolved_ = parentId != 0 && assetId_ == 0 ? 1 : 0;
    return true;
}
