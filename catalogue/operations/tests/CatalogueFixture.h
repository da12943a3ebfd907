#pragma once
// A new catalogue in a private folder, connections to it, and what tests read of its files.

#include "catalogue/operations/DBCatalog.h"
#include "catalogue/operations/DBConnection.h"
#include "catalogue/operations/DBErrorLog.h"
#include "catalogue/tables/ChangeNoticeQueue.h"
#include "catalogue/tables/DBTableBase.h"
#include "core/DBStatus.h"
#include "platform/files/Paths.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace cataloguetest {

// Every table a new catalogue has, with the two thumbnail tables.
inline const std::vector<std::string>& CatalogueTables()
{
    static const std::vector<std::string> names = {"Category",
                                                   "CategoryRoot",
                                                   "Folder",
                                                   "FolderRoot",
                                                   "ThumbDefn",
                                                   "JoinCategoryAsset",
                                                   "FileType",
                                                   "AssetType",
                                                   "JoinAssetTypeFileType",
                                                   "LookupValueItem",
                                                   "FieldSetField",
                                                   "LookupList",
                                                   "LookupListItem",
                                                   "FieldSetTable",
                                                   "JoinFieldDefn",
                                                   "FieldSetDefn",
                                                   "JoinFieldSetFileType",
                                                   "SyncDevice",
                                                   "ShareDefinition",
                                                   "JoinSyncDeviceAsset",
                                                   "Config",
                                                   "Asset",
                                                   "BackupRoot",
                                                   "BackupUnit",
                                                   "JoinBackupAsset",
                                                   "Thumb1",
                                                   "Thumb2"};
    return names;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::vector<std::string> TagNames(CDBTableBase& table)
{
    std::vector<std::string> names;
    for (TAG4* tag = d4tagNext(table.GetDataHandle(), nullptr); tag; tag = d4tagNext(table.GetDataHandle(), tag))
        names.push_back(t4alias(tag));
    return names;
}

inline std::vector<std::string> ColumnNames(CDBTableBase& table)
{
    std::vector<std::string> names;
    DATA4* data = table.GetDataHandle();
    for (int j = 1; j <= d4numFields(data); ++j)
        names.push_back(f4name(d4fieldJ(data, j)));
    return names;
}

class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CDBConnection maker;
        ASSERT_EQ(maker.CreateCatalog(folder.c_str(), 0, 1), DB_STATUS_SUCCESS);
    }

    // A connection to the catalogue in the mode, its notices going to the test's queue.
    std::unique_ptr<CDBConnection> Connect(int mode, int expected = DB_STATUS_SUCCESS)
    {
        auto connection = std::make_unique<CDBConnection>();
        EXPECT_EQ(connection->Connect(folder.c_str(), mode), expected);
        if (CDBCatalog* catalog = connection->GetCore().GetCatalog())
            catalog->SetNoticeQueue(&notices);
        return connection;
    }

    std::string File(const std::string& name) const { return folder + name; }
    bool Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }
    // What the error log gained since the test began.
    std::string NewLogText() const { return ReadFile(LogPath()).substr(logStart_); }
    static std::string LogPath() { return DBErrorLogFolder(false) + "/" + kDBErrorLogName; }

    testsupport::TempDir dir{"lumvex-catalogue"};
    std::string folder = dir.path() + "/";
    ChangeNoticeQueue notices;

private:
    std::size_t logStart_ = ReadFile(LogPath()).size();
};

} // namespace cataloguetest
