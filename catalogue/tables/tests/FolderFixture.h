#pragma once
// A catalogue's FolderRoot, Folder and ShareDefinition tables on a test connection, made new or
// opened on an existing catalogue folder, with helpers to add roots and read rows.

#include "catalogue/tables/FolderRootTable.h"
#include "catalogue/tables/FolderTable.h"
#include "catalogue/tables/ShareDefinitionTable.h"
#include "catalogue/tables/testing/TestConnection.h"

#include <gtest/gtest.h>

#include <string>

namespace tabletest {

struct FolderTables {
    explicit FolderTables(TestConnection& c) : connection(c), roots(&c), folders(&c), shares(&c)
    {
        connection.SetTable(DBTableKind::FolderRoot, &roots);
        connection.SetTable(DBTableKind::Folder, &folders);
        connection.SetTable(DBTableKind::ShareDefinition, &shares);
    }
    void CreateNew()
    {
        ASSERT_EQ(roots.Create(), DB_STATUS_SUCCESS);
        ASSERT_EQ(folders.Create(), DB_STATUS_SUCCESS);
        ASSERT_EQ(shares.Create(), DB_STATUS_SUCCESS);
        Open();
    }
    void Open()
    {
        ASSERT_EQ(roots.Open(0), DB_STATUS_SUCCESS);
        ASSERT_EQ(folders.Open(0), DB_STATUS_SUCCESS);
        ASSERT_EQ(shares.Open(0), DB_STATUS_SUCCESS);
    }
    // A root with its top folder; answers the root id.
    std::int64_t AddRoot(const std::string& name, const std::string& type = "Local", const std::string& disc = "")
    {
        CDBFolderRootRec r;
        r.name = r.systemPath = name;
        r.rootType = type;
        r.discId = disc;
        r.catalogueRootPath = type + "\\" + disc;
        std::int64_t top = 0;
        EXPECT_EQ(roots.AddFolderRoot(&folders, &r, top), DB_STATUS_SUCCESS) << name;
        return r.folderRootId;
    }
    CDBFolderRec Folder(std::int64_t id)
    {
        CDBFolderRec r;
        r.folderId = id;
        EXPECT_EQ(folders.GetFolderRecord(r), DB_STATUS_SUCCESS) << id;
        return r;
    }
    std::string RelativePath(std::int64_t id)
    {
        std::string path;
        folders.GetRelativePath(id, path);
        return path;
    }
    long LiveFolders()
    {
        long n = 0;
        DATA4* d = folders.GetDataHandle();
        d4tagSelect(d, folders.FindTag("ID_ND_TAG"));
        for (int rc = d4top(d); rc == r4success; rc = d4skip(d, 1))
            ++n;
        return n;
    }

    TestConnection& connection;
    CDBFolderRootTable roots;
    CDBFolderTable folders;
    CDBShareDefinitionTable shares;
};

class FolderTest : public ::testing::Test {
protected:
    void SetUp() override { tables.CreateNew(); }

    // Resolves with creation on; answers the folder id.
    std::int64_t Make(std::int64_t root, const std::string& path, bool excluded = false)
    {
        int created = 0;
        std::int64_t id = 0;
        EXPECT_EQ(tables.folders.ResolvePath(root, path, true, excluded, created, id, nullptr), DB_STATUS_SUCCESS)
            << path;
        return id;
    }
    std::int64_t Find(std::int64_t root, const std::string& path)
    {
        int created = 0;
        std::int64_t id = 0;
        tables.folders.ResolvePath(root, path, false, false, created, id, nullptr);
        return id;
    }

    TestConnection connection;
    FolderTables tables{connection};
};

} // namespace tabletest
