#include "maintenance/database/DBFolderMaintenance.h"

#include "catalogue/service/CommunicationLayer.h"
#include "core/DBStatus.h"
#include "model/FolderIdentity.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

bool Ok(int status)
{
    return status == DB_SERVICE_SUCCESS;
}

std::int64_t TopFolderOf(CDBCommunicationLayer& layer, CLocalDatabase& db, std::int64_t rootId)
{
    int created = 0;
    std::int64_t id = 0;
    return Ok(layer.GetFolderID(&db, rootId, "\\", 0, 0, &created, &id)) ? id : 0;
}

bool IsDirectory(const std::string& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

bool IsFile(const std::string& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

void AddChildFolders(CDBCommunicationLayer& layer, CLocalDatabase& db, DBMaintNode* node, std::int64_t folderId,
                     const std::string& path, const std::atomic<bool>& closing)
{
    CollectionClass<CDBFolderRec> children;
    if (!Ok(layer.GetChildList(&db, folderId, &children)))
        return;
    for (std::int32_t i = 0; i < children.GetCount() && !closing; ++i) {
        const CDBFolderRec* child = children.GetAt(i);
        const std::string childPath = path + "/" + child->name;
        // Folders inside archives show as files on disk and are not listed.
        if (IsFile(childPath))
            continue;
        DBMaintNode* shown = node->Add(kMaintFolder);
        shown->folder = *child;
        shown->path = childPath;
        AddChildFolders(layer, db, shown, child->folderId, childPath, closing);
    }
    std::sort(node->children.begin(), node->children.end(),
              [](const auto& a, const auto& b) { return a->folder.name < b->folder.name; });
}

void MarkFolderNode(CDBCommunicationLayer& layer, CLocalDatabase& db, DBMaintNode* node, bool checkExists,
                    const std::atomic<bool>& closing)
{
    if (closing)
        return;
    if (node->IsFolder()) {
        int thumbnails = 0;
        layer.DoAnyThumbnailsExistInFolder(&db, node->folder.folderId, &thumbnails, 0);
        const bool missing = checkExists && !IsDirectory(node->path);
        node->image = thumbnails ? (missing ? kMaintOrphanThumbs : kMaintFolderThumbs) : (missing ? kMaintOrphan : kMaintFolder);
    }
    for (auto& child : node->children)
        MarkFolderNode(layer, db, child.get(), checkExists, closing);
}

DBMaintNode* GroupOf(DBMaintNode* top, int kind)
{
    for (auto& child : top->children)
        if (child->image == kind)
            return child.get();
    // Local, then Remote, then Removable; offline media at the end.
    auto group = std::make_unique<DBMaintNode>();
    group->image = kind;
    group->parent = top;
    auto at = top->children.begin();
    while (at != top->children.end() && (*at)->image < kind && (*at)->image != kMaintOfflineGroup)
        ++at;
    return top->children.insert(at, std::move(group))->get();
}

void Erase(DBMaintNode* node)
{
    auto& siblings = node->parent->children;
    siblings.erase(std::find_if(siblings.begin(), siblings.end(), [node](const auto& c) { return c.get() == node; }));
}

} // namespace

DBMaintNode* DBMaintNode::Add(int kind)
{
    children.push_back(std::make_unique<DBMaintNode>());
    children.back()->image = kind;
    children.back()->parent = this;
    return children.back().get();
}

std::int64_t DBMaintNode::CountBelow() const
{
    std::int64_t count = 0;
    for (const auto& child : children)
        count += 1 + child->CountBelow();
    return count;
}

std::unique_ptr<DBMaintNode> FillMaintenanceTree(CDBCommunicationLayer& layer, CLocalDatabase& db,
                                                 const std::atomic<bool>& closing)
{
    ResultArray<CDBFolderRootRec> roots;
    if (!Ok(layer.GetFolderRootList(&db, &roots)))
        return nullptr;
    auto top = std::make_unique<DBMaintNode>();
    for (const CDBFolderRootRec& root : roots) {
        if (closing)
            break;
        int group = 0, kind = 0;
        if (root.rootType == "Local")
            group = kMaintLocalGroup, kind = kMaintLocalRoot;
        else if (root.rootType == "Remote")
            group = kMaintRemoteGroup, kind = kMaintRemoteRoot;
        else if (root.rootType == "Removable")
            group = kMaintRemovableGroup, kind = kMaintRemovableRoot;
        else if (root.rootType == "Ambryx")
            group = kMaintOfflineGroup, kind = kMaintOfflineRoot;
        else
            continue;
        DBMaintNode* node = GroupOf(top.get(), group)->Add(kind);
        node->root = root;
        node->path = root.systemPath;
        if (kind != kMaintRemovableRoot)
            AddChildFolders(layer, db, node, TopFolderOf(layer, db, root.folderRootId), root.systemPath, closing);
        // Offline disc folders are never checked against the disk.
        MarkFolderNode(layer, db, node, kind != kMaintOfflineRoot, closing);
    }
    return top;
}

DBMaintSummary MeasureCatalogueFolder(const std::string& folder)
{
    DBMaintSummary summary;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (!entry.is_regular_file(error))
            continue;
        const auto size = static_cast<std::int64_t>(entry.file_size(error));
        summary.totalSize += size;
        // The catalogue names its thumbnail memo files "Thumb<n>.fpt"; the names are matched
        // without regard to case, as the catalogue's own file names are.
        std::string name = entry.path().filename().string();
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (name.rfind("thumb", 0) == 0 && name.size() >= 4 && name.compare(name.size() - 4, 4, ".fpt") == 0)
            summary.thumbnailSize += size;
    }
    summary.informationSize = summary.totalSize - summary.thumbnailSize;
    summary.share = summary.totalSize ? double(summary.thumbnailSize) / double(summary.totalSize) : 0.0;
    return summary;
}

QPointF PieEndPoint(const QRectF& r, double f)
{
    const double a = r.width() / 2, b = r.height() / 2, cx = r.center().x(), cy = r.center().y();
    if (f <= 1.0 / 8) return {r.left(), cy + 8 * b * f};
    if (f <= 2.0 / 8) return {r.left() + 8 * a * (f - 1.0 / 8), r.bottom()};
    if (f <= 3.0 / 8) return {cx + 8 * a * (f - 2.0 / 8), r.bottom()};
    if (f <= 4.0 / 8) return {r.right(), r.bottom() - 8 * b * (f - 3.0 / 8)};
    if (f <= 5.0 / 8) return {r.right(), cy - 8 * b * (f - 4.0 / 8)};
    if (f <= 6.0 / 8) return {r.right() - 8 * a * (f - 5.0 / 8), r.top()};
    if (f <= 7.0 / 8) return {cx - 8 * a * (f - 6.0 / 8), r.top()};
    return {r.left(), r.top() + 8 * b * (f - 7.0 / 8)};
}

void RemoveThumbnails(CDBCommunicationLayer& layer, CLocalDatabase& db, DBMaintNode* node)
{
    if (node->IsRoot() && node->image != kMaintRemovableRoot) {
        layer.DeleteThumbnailsInFolder(&db, TopFolderOf(layer, db, node->root.folderRootId), 1);
    } else if (node->HasThumbnails()) {
        if (Ok(layer.DeleteThumbnailsInFolder(&db, node->folder.folderId, 1)))
            node->image = node->IsOrphan() ? kMaintOrphan : kMaintFolder;
    }
    for (auto& child : node->children)
        RemoveThumbnails(layer, db, child.get());
}

// Records only: DeleteFolder drops the catalogue's folder and asset records, never files.
bool RemoveAllInformation(CDBCommunicationLayer& layer, CLocalDatabase& db, DBMaintNode* node)
{
    for (std::size_t i = node->children.size(); i-- > 0;)
        RemoveAllInformation(layer, db, node->children[i].get());
    bool removed = false;
    if (node->IsRoot()) {
        // Emptying the top folder first lets the root record go even with pictures in it.
        const std::int64_t top = TopFolderOf(layer, db, node->root.folderRootId);
        if (top)
            layer.DeleteFolder(&db, top, 1);
        removed = Ok(layer.DeleteFolderRoot(&db, node->root.folderRootId));
    } else if (node->IsFolder()) {
        removed = Ok(layer.DeleteFolder(&db, node->folder.folderId, 1));
    } else if (node->image != kMaintTop) {
        removed = node->children.empty();
    }
    if (removed)
        Erase(node);
    return removed;
}

DBMaintNode* NodeToSelectAfterRemoval(DBMaintNode* node)
{
    if (!node || !node->parent)
        return nullptr;
    auto& siblings = node->parent->children;
    const auto at = std::find_if(siblings.begin(), siblings.end(), [node](const auto& c) { return c.get() == node; });
    if (at == siblings.end())
        return node->parent;
    if (at != siblings.begin())
        return std::prev(at)->get();
    if (std::next(at) != siblings.end())
        return std::next(at)->get();
    return node->parent;
}

bool RemoveOrphanFolders(CDBCommunicationLayer& layer, CLocalDatabase& db, DBMaintNode* node)
{
    if (node->image == kMaintRemovableRoot)
        return false;
    for (std::size_t i = node->children.size(); i-- > 0;)
        RemoveOrphanFolders(layer, db, node->children[i].get());
    if (!node->IsOrphan() || !Ok(layer.DeleteFolder(&db, node->folder.folderId, 1)))
        return false;
    Erase(node);
    return true;
}

namespace {

// Whether path lies at or below folder (a prefix ending at '/').
bool IsAtOrBelow(const std::string& path, const std::string& folder)
{
    if (folder == "/")
        return !path.empty() && path.front() == '/';
    return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

// The catalogue root that is to hold place, and place's path below it: the deepest catalogued
// root on place's own volume that holds it, else the volume's root (or its server's), made in
// the catalogue when it has none. Roots of other volumes never do: a root of "/" does not hold
// a folder of a disk mounted below it. 0 when place cannot be catalogued.
std::int64_t RootToHold(CDBCommunicationLayer& layer, CLocalDatabase& db, const std::string& place, std::string* below)
{
    CataloguePlace volume;
    if (!DescribeCataloguePlace(place, &volume) || !volume.catalogued || volume.volumeRoot)
        return 0;
    ResultArray<CDBFolderRootRec> roots;
    if (!Ok(layer.GetFolderRootList(&db, &roots)))
        return 0;
    const CDBFolderRootRec* best = nullptr;
    for (const CDBFolderRootRec& root : roots) {
        const bool held = volume.rootType == "Remote"
                              ? root.systemPath == volume.rootPath
                              : IsAtOrBelow(root.systemPath, volume.rootPath) && IsAtOrBelow(place, root.systemPath);
        if (held && (root.rootType == "Local" || root.rootType == "Remote") &&
            (!best || root.systemPath.size() > best->systemPath.size()))
            best = &root;
    }
    if (best && best->systemPath != volume.rootPath) {
        *below = best->systemPath == "/" ? place : place.substr(best->systemPath.size());
        return best->folderRootId;
    }
    *below = FromCataloguePath(volume.relativePath);
    if (best)
        return best->folderRootId;
    CDBFolderRootRec made;
    made.name = made.systemPath = volume.rootPath;
    made.rootType = volume.rootType;
    made.discId = volume.serial;
    made.catalogueRootPath = volume.catalogueRootPath;
    std::int64_t top = 0;
    return Ok(layer.AddFolderRoot(&db, &made, &top)) ? made.folderRootId : 0;
}

} // namespace

bool RebindFolderChecked(CDBCommunicationLayer& layer, CLocalDatabase& db, const CDBFolderRec& folder,
                         const std::string& target)
{
    if (!IsDirectory(target))
        return false;
    const std::string place = fs::weakly_canonical(target).string();
    std::string relative;
    const std::int64_t rootId = RootToHold(layer, db, place, &relative);
    if (rootId == 0 || relative.empty() || relative == "/")
        return false;
    int created = 0;
    std::int64_t existing = 0;
    if (Ok(layer.GetFolderID(&db, rootId, relative.c_str(), 0, 0, &created, &existing)) && existing != 0 &&
        existing != folder.folderId)
        return false;
    return Ok(layer.RebindFolder(&db, folder.folderId, rootId, relative.c_str()));
}
