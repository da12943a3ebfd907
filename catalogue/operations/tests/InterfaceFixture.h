#pragma once
// A shared-mode connection to a new catalogue with its asset, folder and thumbnail interfaces,
// and short ways to make roots, folders, assets and thumbnails through them.

#include "catalogue/operations/AssetInterface.h"
#include "catalogue/operations/FolderInterface.h"
#include "catalogue/operations/ThumbnailInterface.h"
#include "catalogue/operations/tests/CatalogueFixture.h"
#include "catalogue/tables/RelationQuery.h"

#include <functional>
#include <string>

namespace cataloguetest {

constexpr std::int64_t kFolderEntryType = 1;
constexpr std::int64_t kUnknownType = 2;
constexpr std::int64_t kLargeThumbs = 1;
constexpr std::int64_t kSmallThumbs = 2;

class InterfaceTest : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        connection = Connect(DB_MODE_SHARED);
        ASSERT_NE(connection->GetAssetInterface(), nullptr);
        ASSERT_NE(connection->GetFolderInterface(), nullptr);
        ASSERT_NE(connection->GetThumbnailInterface(), nullptr);
    }

    CDBAssetInterface& assets() { return *connection->GetAssetInterface(); }
    CDBFolderInterface& folders() { return *connection->GetFolderInterface(); }
    CDBThumbnailInterface& thumbs() { return *connection->GetThumbnailInterface(); }
    CDBCatalog& catalog() { return *connection->GetCore().GetCatalog(); }

    // A local root at the mount point; its top folder in top.
    std::int64_t AddRoot(const std::string& mount, std::int64_t* top = nullptr)
    {
        CDBFolderRootRec root;
        root.name = mount;
        root.systemPath = mount;
        root.rootType = "Local";
        root.discId = "0000ABCD";
        std::int64_t topId = 0;
        EXPECT_EQ(folders().AddFolderRoot(&root, &topId), DB_STATUS_SUCCESS) << mount;
        if (top)
            *top = topId;
        return root.folderRootId;
    }

    std::int64_t Folder(std::int64_t rootId, const std::string& path)
    {
        int created = 0;
        std::int64_t id = 0;
        EXPECT_EQ(folders().GetFolderID(rootId, path.c_str(), 1, 0, &created, &id), DB_STATUS_SUCCESS) << path;
        return id;
    }

    CDBAssetRec Asset(std::int64_t folderId, const std::string& name, std::int64_t fileType = kUnknownType)
    {
        CDBAssetRec record;
        record.folderId = folderId;
        record.name = name;
        record.fileTypeId = fileType;
        record.width = 640;
        record.height = 480;
        EXPECT_EQ(assets().AddAsset(&record), DB_STATUS_SUCCESS) << name;
        return record;
    }

    CDBThumbRec Thumb(std::int64_t definitionId, std::int64_t assetId, const std::string& image)
    {
        CDBThumbRec thumb;
        thumb.thumbDefinitionId = definitionId;
        thumb.assetId = assetId;
        thumb.width = 120;
        thumb.height = 90;
        thumb.SetData(reinterpret_cast<const BYTE*>(image.data()), static_cast<std::int32_t>(image.size()));
        return thumb;
    }

    void AddThumb(std::int64_t definitionId, std::int64_t assetId, const std::string& image)
    {
        CDBThumbRec thumb = Thumb(definitionId, assetId, image);
        EXPECT_EQ(thumbs().AddThumbnail(&thumb), DB_STATUS_SUCCESS);
    }

    bool FolderExists(std::int64_t folderId)
    {
        CDBFolderRec record;
        return folders().GetFolderInfo(folderId, &record) == DB_STATUS_SUCCESS;
    }

    bool AssetExists(std::int64_t assetId)
    {
        CDBAssetRec record;
        return assets().GetAssetInfo(assetId, kAllAssetColumns, nullptr, &record) == DB_STATUS_SUCCESS;
    }

    // Whether the action posts a change notice for the catalogue.
    bool PostsNotice(const std::function<void()>& action)
    {
        ChangeNoticeQueue fresh;
        catalog().SetNoticeQueue(&fresh);
        action();
        catalog().SetNoticeQueue(&notices);
        return fresh.TakeNext() != nullptr;
    }

    // Every FIELD = n query walked since the last call was answered from a tag; the number of
    // such queries.
    static int ExpectQueriesFromTags()
    {
        int checked = 0;
        for (const RecordedQuery& q : TakeRecordedQueries()) {
            if (q.query.find(" = ") != std::string::npos) {
                EXPECT_NE(q.optimizeable, 0) << q.table << ": " << q.query;
                ++checked;
            }
        }
        return checked;
    }

    std::unique_ptr<CDBConnection> connection;
};

} // namespace cataloguetest
