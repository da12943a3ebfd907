#include "sharing/server/ShareCatalogue.h"

#include "catalogue/operations/AssetInterface.h"
#include "catalogue/operations/DBCatalog.h"
#include "catalogue/operations/DBConnection.h"
#include "catalogue/operations/FolderInterface.h"
#include "catalogue/operations/PhotoShareInterface.h"
#include "catalogue/tables/AssetTable.h"
#include "core/Collection.h"
#include "core/DBStatus.h"

#include <climits>
#include <cstdlib>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::int64_t kFolderEntryFileType = 1;
constexpr auto kKeptFor = std::chrono::seconds(2);

std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

bool IsRegularFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Whether the real path lies in the root: directly, or anywhere below it when deep.
bool LiesIn(const std::string& real, const std::string& root, bool deep)
{
    const std::string prefix = root == "/" ? root : root + "/";
    if (real.compare(0, prefix.size(), prefix) != 0)
        return false;
    return deep || real.find('/', prefix.size()) == std::string::npos;
}

SharePicture PictureOf(const CDBAssetRec& asset, const std::string& real)
{
    SharePicture picture;
    picture.assetId = asset.assetId;
    picture.path = real;
    picture.name = asset.name;
    picture.size = asset.size;
    picture.width = asset.width;
    picture.height = asset.height;
    picture.modified = asset.modified;
    picture.rating = asset.rating;
    picture.caption = asset.caption;
    picture.notes = asset.notes;
    picture.author = asset.author;
    return picture;
}

} // namespace

int OpenSharedPicture(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        close(fd);
        return -1;
    }
    return fd;
}

ShareCatalogue::ShareCatalogue() = default;

ShareCatalogue::~ShareCatalogue()
{
    Close();
}

bool ShareCatalogue::Open(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto connection = std::make_unique<CDBConnection>();
    if (folder.empty() || connection->Connect(folder.c_str(), DB_MODE_READ_ONLY) != DB_STATUS_SUCCESS)
        return false;
    connection_ = std::move(connection);
    return true;
}

void ShareCatalogue::Close()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (connection_)
        connection_->Disconnect();
    connection_.reset();
    shares_.clear();
    sharesRead_ = Clock::time_point();
    pictures_.clear();
}

std::vector<CDBShareDefinitionRec> ShareCatalogue::Shares()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!connection_)
        return {};
    const Clock::time_point now = Clock::now();
    if (sharesRead_ != Clock::time_point() && now - sharesRead_ < kKeptFor)
        return shares_;
    shares_.clear();
    ShareDefinitionRecCollection list(true);
    if (connection_->GetPhotoShareInterface()->GetShareDefinitionList(&list) == DB_STATUS_SUCCESS)
        for (std::int32_t i = 0; i < list.GetCount(); ++i)
            shares_.push_back(*list.GetAt(i));
    sharesRead_ = now;
    return shares_;
}

std::int64_t ShareCatalogue::ItemIdLocked(const CDBShareDefinitionRec& share)
{
    CDBPhotoShareInterface& shares = *connection_->GetPhotoShareInterface();
    std::int64_t id = 0;
    const int status = share.shareType == DB_SHARE_FOLDER
                           ? shares.GetShareDefinitionFolderID(share.shareDefinitionId, &id)
                           : shares.GetShareDefinitionCategoryID(share.shareDefinitionId, &id);
    return status == DB_STATUS_SUCCESS ? id : 0;
}

std::int64_t ShareCatalogue::SharedItemId(const CDBShareDefinitionRec& share)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return connection_ ? ItemIdLocked(share) : 0;
}

bool ShareCatalogue::FindShare(std::int64_t shareId, std::int64_t itemId, CDBShareDefinitionRec* share)
{
    if (shareId <= 0 || itemId < 0)
        return false;
    for (const CDBShareDefinitionRec& candidate : Shares()) {
        if (candidate.shareDefinitionId != shareId)
            continue;
        const std::int64_t owner = SharedItemId(candidate);
        if (owner == 0 || (itemId != 0 && itemId != owner))
            return false;
        *share = candidate;
        return true;
    }
    return false;
}

std::vector<SharePicture> ShareCatalogue::Pictures(const CDBShareDefinitionRec& share)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!connection_)
        return {};
    const Clock::time_point now = Clock::now();
    auto kept = pictures_.find(share.shareDefinitionId);
    if (kept != pictures_.end() && now - kept->second.read < kKeptFor)
        return kept->second.pictures;
    std::erase_if(pictures_, [&](const auto& entry) { return now - entry.second.read >= kKeptFor; });
    KeptPictures& fresh = pictures_[share.shareDefinitionId];
    fresh.read = now;
    fresh.pictures = share.shareType == DB_SHARE_FOLDER ? FolderPictures(share) : CategoryPictures(share);
    return fresh.pictures;
}

bool ShareCatalogue::Describe(SharePicture* picture)
{
    std::lock_guard<std::mutex> lock(mutex_);
    CDBAssetRec asset;
    if (!connection_ || connection_->GetAssetInterface()->GetAssetInfo(picture->assetId, kAllAssetColumns, nullptr,
                                                                       &asset) != DB_STATUS_SUCCESS)
        return false;
    *picture = PictureOf(asset, picture->path);
    return true;
}

std::vector<SharePicture> ShareCatalogue::FolderPictures(const CDBShareDefinitionRec& share)
{
    std::vector<SharePicture> pictures;
    const std::int64_t folderId = ItemIdLocked(share);
    CDBFolderInterface& folders = *connection_->GetFolderInterface();
    std::string folderPath;
    if (folderId == 0 || folders.GetFolderPath(folderId, &folderPath) != DB_STATUS_SUCCESS)
        return pictures;
    const std::string root = RealPath(folderPath);
    if (root.empty())
        return pictures;
    const bool deep = share.isRecursive != 0;
    FolderRecCollection tree(true);
    std::vector<std::int64_t> folderIds = {folderId};
    CDBFolderRec shared;
    if (deep && folders.GetFolderInfo(folderId, &shared) == DB_STATUS_SUCCESS &&
        folders.GetFolderTree(shared.folderRootId, folderId, 0, &tree) == DB_STATUS_SUCCESS) {
        folderIds.clear();
        // Excluded folders hold no assets: excluding one deletes them.
        for (std::int32_t i = 0; i < tree.GetCount(); ++i)
            folderIds.push_back(tree.GetAt(i)->folderId);
    }
    CDBAssetTable& assets = connection_->GetCore().GetCatalog()->Asset();
    for (std::int64_t id : folderIds) {
        std::string path;
        CollectionClass<CDBAssetRec> list(true);
        if (folders.GetFolderPath(id, &path) != DB_STATUS_SUCCESS ||
            assets.ListFolderAssets(id, 0, list) != DB_STATUS_SUCCESS)
            continue;
        for (std::int32_t i = 0; i < list.GetCount(); ++i) {
            const CDBAssetRec& asset = *list.GetAt(i);
            const std::string real = RealPath(path + asset.name);
            if (asset.fileTypeId != kFolderEntryFileType && !real.empty() && LiesIn(real, root, deep) &&
                IsRegularFile(real))
                pictures.push_back(PictureOf(asset, real));
        }
    }
    return pictures;
}

std::vector<SharePicture> ShareCatalogue::CategoryPictures(const CDBShareDefinitionRec& share)
{
    std::vector<SharePicture> pictures;
    const std::int64_t categoryId = ItemIdLocked(share);
    CollectionClass<CDBAssetRec> list(true);
    if (categoryId == 0 ||
        connection_->GetCore().GetCatalog()->Asset().ListCategoryAssets(categoryId, list) != DB_STATUS_SUCCESS)
        return pictures;
    CDBFolderInterface& folders = *connection_->GetFolderInterface();
    std::map<std::int64_t, std::string> folderPaths;
    for (std::int32_t i = 0; i < list.GetCount(); ++i) {
        const CDBAssetRec& asset = *list.GetAt(i);
        auto found = folderPaths.find(asset.folderId);
        if (found == folderPaths.end()) {
            std::string path;
            if (folders.GetFolderPath(asset.folderId, &path) != DB_STATUS_SUCCESS)
                path.clear();
            found = folderPaths.emplace(asset.folderId, path).first;
        }
        if (found->second.empty() || asset.fileTypeId == kFolderEntryFileType)
            continue;
        // A filed picture has no shared folder to be held in: it is served only where the
        // catalogue says it is, with no link anywhere on its way.
        const std::string path = found->second + asset.name;
        const std::string real = RealPath(path);
        if (!real.empty() && real == path && IsRegularFile(real))
            pictures.push_back(PictureOf(asset, real));
    }
    return pictures;
}
