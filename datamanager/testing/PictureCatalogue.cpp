#include "datamanager/testing/PictureCatalogue.h"

#include "catalogue/service/BusinessConnection.h"
#include "core/DBStatus.h"
#include "platform/base/Time.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace dmtest {

FILETIME Day(int year, int month, int day)
{
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wHour = 12;
    FILETIME time{};
    SystemTimeToFileTime(&st, &time);
    return time;
}

PictureCatalogue::PictureCatalogue(const std::string& folder)
    : catalogueFolder_((std::filesystem::path(folder) / "Main").string()),
      picturesFolder_((std::filesystem::path(folder) / "pictures").string()),
      db_(catalogueFolder_, &layer.GetProtocols())
{
}

bool PictureCatalogue::Open()
{
    manager.SetConnectionFactory(BusinessConnectionFactory());
    CConnectionManager::Timing timing;
    timing.shutdownRoundSleepMilliseconds = 0;
    manager.SetTiming(timing);
    CConnectionManager::Instance().SetTiming(timing);
    const int started = layer.Start(nullptr);
    EXPECT_EQ(started, 1);
    const int created = started == 1 ? layer.CreateCatalog(&db_) : DB_SERVICE_SUCCESS;
    EXPECT_EQ(created, DB_SERVICE_SUCCESS);
    return started == 1 && created == DB_SERVICE_SUCCESS;
}

void PictureCatalogue::Close()
{
    layer.Shutdown();
}

std::string PictureCatalogue::AddPicture(const std::string& relative, FILETIME created, std::int64_t imageType)
{
    const std::filesystem::path path = std::filesystem::path(picturesFolder_) / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "x";
    if (rootId_ == 0) {
        CDBFolderRootRec root;
        root.name = root.systemPath = picturesFolder_;
        root.rootType = "Local";
        std::int64_t top = 0;
        EXPECT_EQ(layer.AddFolderRoot(&db_, &root, &top), DB_SERVICE_SUCCESS);
        rootId_ = root.folderRootId;
    }
    int made = 0;
    std::int64_t folderId = 0;
    const std::string folderPath = "/" + path.parent_path().filename().string();
    EXPECT_EQ(layer.GetFolderID(&db_, rootId_, folderPath.c_str(), 1, 0, &made, &folderId), DB_SERVICE_SUCCESS);
    CDBAssetRec asset;
    asset.folderId = folderId;
    asset.name = path.filename().string();
    asset.fileTypeId = 2;
    asset.created = DBFileTime(created);
    asset.modifiedMask = ASSET_FIELD_FILE_TYPE_ID | ASSET_FIELD_FOLDER_ID | ASSET_FIELD_NAME | ASSET_FIELD_CREATED;
    if (imageType != 0) {
        asset.imageType = imageType;
        asset.lastScanComplete = DBFileTime(created);
        asset.modifiedMask |= ASSET_FIELD_IMAGE_TYPE | ASSET_FIELD_LAST_SCAN_COMPLETE;
    }
    EXPECT_EQ(layer.AddAsset(&db_, &asset), DB_SERVICE_SUCCESS);
    assetIds_[path.string()] = asset.assetId;
    return path.string();
}

std::int64_t PictureCatalogue::AssetId(const std::string& path) const
{
    const auto found = assetIds_.find(path);
    return found == assetIds_.end() ? 0 : found->second;
}

CCategory PictureCatalogue::AddCategory(CategoryDatabase& categories, const std::string& name,
                                        const std::vector<std::string>& pictures) const
{
    CDBCategoryRootRec root;
    root.name = name + " root";
    std::int64_t top = 0;
    EXPECT_EQ(categories.AddCategoryRoot(&root, &top, true), DB_SERVICE_SUCCESS);
    CDBCategoryRec category;
    category.name = name;
    category.categoryRootId = root.categoryRootId;
    EXPECT_EQ(categories.AddCategory(top, 0, &category), DB_SERVICE_SUCCESS);
    std::vector<std::int64_t> ids;
    for (const std::string& picture : pictures)
        ids.push_back(AssetId(picture));
    if (!ids.empty()) {
        EXPECT_EQ(categories.AddAssetsToCategory(category.categoryId, ids.data(), static_cast<int>(ids.size())),
                  DB_SERVICE_SUCCESS);
    }
    return CCategory(name, root.categoryRootId, category.categoryId, 0);
}

} // namespace dmtest
