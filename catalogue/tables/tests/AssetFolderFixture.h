#pragma once
// A new catalogue's Asset family with the real FolderRoot and Folder tables under it (one local
// root "/photos" with its top folder), a FileType table of two types and the
// neighbours, for the asset operations that walk folders.

#include "catalogue/tables/AssetTable.h"
#include "catalogue/tables/tests/AssetFixture.h"
#include "catalogue/tables/tests/FolderFixture.h"

namespace tabletest {

class AssetFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(MakeNeighbours(connection, neighbours), DB_STATUS_SUCCESS);
        connection.SetTable(DBTableKind::Asset, &asset);
        connection.SetTable(DBTableKind::FileType, &fileTypes);
        folderTables.CreateNew();
        ASSERT_EQ(fileTypes.Create(), DB_STATUS_SUCCESS);
        ASSERT_EQ(fileTypes.Open(0), DB_STATUS_SUCCESS);
        fileTypes.Append();
        fileTypes.Append();
        ASSERT_EQ(asset.Create(), DB_STATUS_SUCCESS);
        ASSERT_EQ(asset.Open(0), DB_STATUS_SUCCESS);
        root = folderTables.AddRoot("/photos");
        ASSERT_EQ(folderTables.folders.FindRootFolder(root, top), DB_STATUS_SUCCESS);
    }

    // The folder of a path below the root ("/a/b"), made with the Asset rows of its entries.
    std::int64_t Folder(const std::string& path, std::int64_t rootId = 0)
    {
        int created = 0;
        std::int64_t id = 0;
        EXPECT_EQ(folderTables.folders.ResolvePath(rootId ? rootId : root, path, true, false, created, id, &asset),
                  DB_STATUS_SUCCESS)
            << path;
        return id;
    }
    // A picture (file type 2) in the folder; the record as stored.
    std::int64_t Add(const std::string& name, std::int64_t folder, void (*change)(CDBAssetRec&) = nullptr)
    {
        CDBAssetRec r;
        r.name = name;
        r.folderId = folder;
        r.fileTypeId = 2;
        r.modifiedMask = ASSET_FIELD_FILE_TYPE_ID | ASSET_FIELD_FOLDER_ID | ASSET_FIELD_NAME;
        if (change)
            change(r);
        EXPECT_EQ(asset.AddRecord(r), DB_STATUS_SUCCESS) << name;
        return r.assetId;
    }
    // The asset id of the folder entry that stands for the folder.
    std::int64_t EntryOf(std::int64_t folderId)
    {
        CDBFolderRec f = folderTables.Folder(folderId);
        std::int64_t id = 0;
        EXPECT_EQ(asset.FindAssetByName(f.parentId, f.name.c_str(), id), DB_STATUS_SUCCESS) << f.name;
        return id;
    }

    TestConnection connection;
    AssetCatalogueDouble neighbours{&connection};
    FolderTables folderTables{connection};
    IdTable fileTypes{&connection, "FileType", "FILE_TP_ID"};
    CDBAssetTable asset{&connection, &neighbours};
    std::int64_t root = 0;
    std::int64_t top = 0;
};

} // namespace tabletest
