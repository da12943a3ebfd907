#include "sharing/server/ShareCatalogue.h"

#include "catalogue/operations/AssetInterface.h"
#include "catalogue/operations/CategoryInterface.h"
#include "catalogue/operations/DBCatalog.h"
#include "catalogue/operations/DBConnection.h"
#include "catalogue/operations/FolderInterface.h"
#include "catalogue/operations/PhotoShareInterface.h"
#include "catalogue/tables/AssetTable.h"
#include "core/Collection.h"
#include "core/DBStatus.h"
#include "sharing/ShareModel.h"

#include <climits>
#include <cstdlib>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::int64_t kFolderEntryFileType = 1;
// The shares whose pictures the refreshes keep listing, and the pictures whose labels they keep
// reading: those asked for this lately.
constexpr auto kAskedLately = std::chrono::seconds(60);
// The described pictures kept between refreshes, at most.
constexpr std::size_t kMostDescribed = 20000;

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
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto connection = std::make_unique<CDBConnection>();
        if (folder.empty() || connection->Connect(folder.c_str(), DB_MODE_READ_ONLY) != DB_STATUS_SUCCESS)
            return false;
        connection_ = std::move(connection);
    }
    Refresh();
    return true;
}

void ShareCatalogue::Close()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (connection_)
            connection_->Disconnect();
        connection_.reset();
    }
    std::lock_guard<std::mutex> lock(snapshotMutex_);
    snapshot_.reset();
    asked_.clear();
    described_.clear();
    shown_.clear();
}

void ShareCatalogue::SetListingHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(snapshotMutex_);
    listingHook_ = std::move(hook);
}

std::shared_ptr<const ShareCatalogue::Snapshot> ShareCatalogue::Current()
{
    std::lock_guard<std::mutex> lock(snapshotMutex_);
    return snapshot_;
}

const ShareCatalogue::ListedShare* ShareCatalogue::Listed(const Snapshot& snapshot, std::int64_t shareId) const
{
    for (const ListedShare& listed : snapshot.shares)
        if (listed.share.shareDefinitionId == shareId)
            return &listed;
    return nullptr;
}

void ShareCatalogue::Refresh()
{
    auto fresh = std::make_shared<Snapshot>();
    fresh->shares = ReadShares();
    std::vector<std::int64_t> wanted;
    std::vector<SharePicture> shown;
    {
        std::lock_guard<std::mutex> lock(snapshotMutex_);
        const Clock::time_point now = Clock::now();
        std::erase_if(asked_, [&](const auto& entry) { return now - entry.second > kAskedLately; });
        for (const auto& [shareId, when] : asked_)
            wanted.push_back(shareId);
        shown = ShownLatelyLocked(now);
    }
    // One share or picture at a time, so that the requests' own reads (a first listing or
    // labels) come in between.
    for (std::int64_t shareId : wanted)
        if (const ListedShare* listed = Listed(*fresh, shareId))
            fresh->pictures[shareId] = ListPictures(listed->share);
    for (SharePicture& picture : shown)
        if (ReadLabels(&picture))
            fresh->described[picture.assetId] = std::move(picture);
    std::lock_guard<std::mutex> lock(snapshotMutex_);
    snapshot_ = std::move(fresh);
    described_.clear();
}

std::vector<SharePicture> ShareCatalogue::ShownLatelyLocked(Clock::time_point now)
{
    std::erase_if(shown_, [&](const auto& entry) { return now - entry.second > kAskedLately; });
    std::vector<SharePicture> shown;
    for (const auto& [assetId, when] : shown_) {
        SharePicture picture;
        picture.assetId = assetId;
        if (auto kept = described_.find(assetId); kept != described_.end())
            picture.path = kept->second.path;
        else if (snapshot_ && snapshot_->described.count(assetId))
            picture.path = snapshot_->described.at(assetId).path;
        else
            continue;
        shown.push_back(std::move(picture));
    }
    return shown;
}

std::vector<ShareCatalogue::ListedShare> ShareCatalogue::ReadShares()
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<ListedShare> shares;
    ShareDefinitionRecCollection list(true);
    if (!connection_ || connection_->GetPhotoShareInterface()->GetShareDefinitionList(&list) != DB_STATUS_SUCCESS)
        return shares;
    for (std::int32_t i = 0; i < list.GetCount(); ++i) {
        ListedShare listed{*list.GetAt(i), 0};
        listed.itemId = ItemIdLocked(listed.share);
        FillShareNameDefaults(listed.share, LocationLocked(listed.share, listed.itemId));
        shares.push_back(std::move(listed));
    }
    return shares;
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

// The folder's path, or the category's name: what the share's default name comes from.
std::string ShareCatalogue::LocationLocked(const CDBShareDefinitionRec& share, std::int64_t itemId)
{
    if (itemId == 0)
        return std::string();
    if (share.shareType == DB_SHARE_FOLDER) {
        std::string path;
        return connection_->GetFolderInterface()->GetFolderPath(itemId, &path) == DB_STATUS_SUCCESS ? path
                                                                                                    : std::string();
    }
    CDBCategoryRec category;
    return connection_->GetCategoryInterface()->GetCategoryInfo(itemId, &category) == DB_STATUS_SUCCESS ? category.name
                                                                                                        : std::string();
}

std::vector<CDBShareDefinitionRec> ShareCatalogue::Shares()
{
    std::vector<CDBShareDefinitionRec> shares;
    if (const std::shared_ptr<const Snapshot> snapshot = Current())
        for (const ListedShare& listed : snapshot->shares)
            shares.push_back(listed.share);
    return shares;
}

std::int64_t ShareCatalogue::SharedItemId(const CDBShareDefinitionRec& share)
{
    const std::shared_ptr<const Snapshot> snapshot = Current();
    const ListedShare* listed = snapshot ? Listed(*snapshot, share.shareDefinitionId) : nullptr;
    return listed ? listed->itemId : 0;
}

bool ShareCatalogue::FindShare(std::int64_t shareId, std::int64_t itemId, CDBShareDefinitionRec* share)
{
    if (shareId <= 0 || itemId < 0)
        return false;
    const std::shared_ptr<const Snapshot> snapshot = Current();
    const ListedShare* listed = snapshot ? Listed(*snapshot, shareId) : nullptr;
    if (!listed || listed->itemId == 0 || (itemId != 0 && itemId != listed->itemId))
        return false;
    *share = listed->share;
    return true;
}

ShareCatalogue::PictureList ShareCatalogue::ListPictures(const CDBShareDefinitionRec& share)
{
    auto pictures = std::make_shared<std::vector<SharePicture>>();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (connection_) {
            const std::int64_t itemId = ItemIdLocked(share);
            *pictures =
                share.shareType == DB_SHARE_FOLDER ? FolderPictures(share, itemId) : CategoryPictures(share, itemId);
        }
    }
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> lock(snapshotMutex_);
        hook = listingHook_;
    }
    if (hook)
        hook();
    return pictures;
}

ShareCatalogue::PictureList ShareCatalogue::Pictures(const CDBShareDefinitionRec& share)
{
    const std::int64_t shareId = share.shareDefinitionId;
    {
        std::lock_guard<std::mutex> lock(snapshotMutex_);
        asked_[shareId] = Clock::now();
        if (!snapshot_)
            return std::make_shared<const std::vector<SharePicture>>();
        if (auto kept = snapshot_->pictures.find(shareId); kept != snapshot_->pictures.end())
            return kept->second;
    }
    // The first request for a share lists it; the refreshes keep the list from then on.
    PictureList listed = ListPictures(share);
    std::lock_guard<std::mutex> lock(snapshotMutex_);
    if (snapshot_) {
        auto grown = std::make_shared<Snapshot>(*snapshot_);
        grown->pictures[shareId] = listed;
        snapshot_ = std::move(grown);
    }
    return listed;
}

const SharePicture* ShareCatalogue::KeptLabelsLocked(const SharePicture& picture) const
{
    auto kept = described_.find(picture.assetId);
    if (kept != described_.end() && kept->second.path == picture.path)
        return &kept->second;
    if (!snapshot_)
        return nullptr;
    kept = snapshot_->described.find(picture.assetId);
    return kept != snapshot_->described.end() && kept->second.path == picture.path ? &kept->second : nullptr;
}

bool ShareCatalogue::Describe(SharePicture* picture)
{
    {
        std::lock_guard<std::mutex> lock(snapshotMutex_);
        if (shown_.size() >= kMostDescribed && !shown_.count(picture->assetId))
            shown_.clear();
        shown_[picture->assetId] = Clock::now();
        if (const SharePicture* kept = KeptLabelsLocked(*picture)) {
            *picture = *kept;
            return true;
        }
    }
    if (!ReadLabels(picture))
        return false;
    std::lock_guard<std::mutex> lock(snapshotMutex_);
    if (described_.size() >= kMostDescribed)
        described_.clear();
    described_[picture->assetId] = *picture;
    return true;
}

bool ShareCatalogue::ReadLabels(SharePicture* picture)
{
    std::lock_guard<std::mutex> lock(mutex_);
    CDBAssetRec asset;
    if (!connection_ || connection_->GetAssetInterface()->GetAssetInfo(picture->assetId, kAllAssetColumns, nullptr,
                                                                       &asset) != DB_STATUS_SUCCESS)
        return false;
    *picture = PictureOf(asset, picture->path);
    return true;
}

std::vector<SharePicture> ShareCatalogue::FolderPictures(const CDBShareDefinitionRec& share, std::int64_t folderId)
{
    std::vector<SharePicture> pictures;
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

std::vector<SharePicture> ShareCatalogue::CategoryPictures(const CDBShareDefinitionRec&, std::int64_t categoryId)
{
    std::vector<SharePicture> pictures;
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
