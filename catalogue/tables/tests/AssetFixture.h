#pragma once
// A new catalogue's Asset family on a test connection, with the in-memory catalogue around it,
// a Folder table with three folders and a FileType table with two file types.

#include "catalogue/tables/AssetTable.h"
#include "catalogue/tables/testing/AssetCatalogueDouble.h"
#include "catalogue/tables/testing/TestConnection.h"
#include "catalogue/tables/tests/TableFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tabletest {

// Client numbers of fields the tests use.
enum : std::int32_t {
    kClientKeywords = 22,
    kClientMake = 39,         // AssetExif, memo text
    kClientXResolution = 42,  // AssetExif, rational
    kClientOrientation = 41,  // AssetExif, lookup item
    kClientIsoSpeed = 58,     // ExifImage, integer
    kClientCreationDate = 46, // ExifImage, date-time
    kClientComponents = 63,   // ExifImage, short text of size 5
};

inline std::vector<std::string> ColumnNames(CDBTableBase& table)
{
    std::vector<std::string> names;
    DATA4* data = table.GetDataHandle();
    for (int j = 1; j <= d4numFields(data); ++j)
        names.push_back(f4name(d4fieldJ(data, j)));
    return names;
}

inline std::vector<std::string> TagNames(CDBTableBase& table)
{
    std::vector<std::string> names;
    for (TAG4* tag = d4tagNext(table.GetDataHandle(), nullptr); tag; tag = d4tagNext(table.GetDataHandle(), tag))
        names.push_back(t4alias(tag));
    return names;
}

inline FILETIME TimeOf(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wHour = static_cast<WORD>(hour);
    st.wMinute = static_cast<WORD>(minute);
    st.wSecond = static_cast<WORD>(second);
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    return ft;
}

// Makes the neighbours' tables (or opens those the connection's folder has) and gives them to the
// connection.
inline int MakeNeighbours(TestConnection& c, AssetCatalogueDouble& neighbours)
{
    return neighbours.MakeTables([&](DBTableKind kind, CDBTableBase* table) { c.SetTable(kind, table); });
}

// The catalogue tables of one connection.
struct CatalogueTables {
    explicit CatalogueTables(TestConnection& c, AssetCatalogueDouble& neighbours)
        : connection(c), neighbours(neighbours), asset(&c, &neighbours), folders(&c, "Folder", "FOLDER_ID"),
          fileTypes(&c, "FileType", "FILE_TP_ID")
    {
        connection.SetTable(DBTableKind::Asset, &asset);
        connection.SetTable(DBTableKind::Folder, &folders);
        connection.SetTable(DBTableKind::FileType, &fileTypes);
    }
    // Opens the tables that CreateNew made.
    void Open()
    {
        ASSERT_EQ(MakeNeighbours(connection, neighbours), DB_STATUS_SUCCESS);
        ASSERT_EQ(folders.Open(0), DB_STATUS_SUCCESS);
        ASSERT_EQ(fileTypes.Open(0), DB_STATUS_SUCCESS);
        ASSERT_EQ(asset.Open(0), DB_STATUS_SUCCESS);
    }
    void CreateNew()
    {
        ASSERT_EQ(MakeNeighbours(connection, neighbours), DB_STATUS_SUCCESS);
        ASSERT_EQ(folders.Create(), DB_STATUS_SUCCESS);
        ASSERT_EQ(fileTypes.Create(), DB_STATUS_SUCCESS);
        ASSERT_EQ(asset.Create(), DB_STATUS_SUCCESS);
        Open();
        for (int i = 0; i < 3; ++i)
            folders.Append();
        for (int i = 0; i < 2; ++i)
            fileTypes.Append();
    }

    TestConnection& connection;
    AssetCatalogueDouble& neighbours;
    CDBAssetTable asset;
    IdTable folders;
    IdTable fileTypes;
};

class AssetTest : public ::testing::Test {
protected:
    void SetUp() override { tables.CreateNew(); }

    // A record of a picture in the folder, every column but the automatic ones asked for.
    static CDBAssetRec Picture(const std::string& name, std::int64_t folder = 1)
    {
        CDBAssetRec r;
        r.name = name;
        r.folderId = folder;
        r.fileTypeId = 2;
        r.size = 1234;
        r.width = 640;
        r.height = 480;
        r.modified = DBFileTime(TimeOf(2021, 6, 1, 12));
        r.created = DBFileTime(TimeOf(2021, 5, 1, 8));
        r.modifiedMask = ASSET_FIELD_FILE_TYPE_ID | ASSET_FIELD_FOLDER_ID | ASSET_FIELD_NAME | ASSET_FIELD_SIZE |
                         ASSET_FIELD_WIDTH | ASSET_FIELD_HEIGHT | ASSET_FIELD_MODIFIED | ASSET_FIELD_CREATED;
        return r;
    }

    std::int64_t Add(const std::string& name, std::int64_t folder = 1)
    {
        CDBAssetRec r = Picture(name, folder);
        EXPECT_EQ(asset().AddRecord(r), DB_STATUS_SUCCESS) << name;
        return r.assetId;
    }

    // The field row of a client number in the Asset table (tableId 0) or the side table named.
    const CDBFieldSetFieldRec& Field(std::int32_t client, const char* sideTable = nullptr)
    {
        std::int64_t tableId = 0;
        if (sideTable) {
            EXPECT_EQ(neighbours.tables.FindByName(sideTable, tableId), DB_STATUS_SUCCESS);
        }
        const CDBFieldSetFieldRec* field = neighbours.fields.FindByClient(client, tableId);
        EXPECT_NE(field, nullptr) << client;
        return *field;
    }

    // A modified value of the field, made and put into the record's set.
    DBTypedValue& ValueOf(CDBAssetRec& record, const CDBFieldSetFieldRec& field)
    {
        DBTypedValue* value = DBTypedValue::MakeOfType(field.dataType, field.fieldId);
        record.GetOrCreateFieldValues()->AddValue(value);
        return *value;
    }

    // Positions the Asset table on the asset's row and reads the whole record.
    CDBAssetRec Read(std::int64_t assetId)
    {
        CDBAssetRec r;
        int found = 0;
        EXPECT_EQ(asset().FindByID(assetId, found, 1), DB_STATUS_SUCCESS);
        EXPECT_TRUE(found) << assetId;
        EXPECT_EQ(asset().ReadAssetRecord(r, 0xBFFFFFFFu & ~ASSET_FIELD_CATEGORISED, 0), DB_STATUS_SUCCESS);
        return r;
    }

    long LiveRows()
    {
        long count = 0;
        DATA4* data = asset().GetDataHandle();
        d4tagSelect(data, asset().FindTag("ID_ND_TAG"));
        for (int rc = d4top(data); rc == r4success; rc = d4skip(data, 1))
            ++count;
        return count;
    }

    CDBAssetTable& asset() { return tables.asset; }

    TestConnection connection;
    AssetCatalogueDouble neighbours{&connection};
    CatalogueTables tables{connection, neighbours};
};

} // namespace tabletest
