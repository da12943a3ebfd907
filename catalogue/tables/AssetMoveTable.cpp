#include "catalogue/tables/AssetMoveTable.h"

#include <cstdio>

namespace {

constexpr const char* kAssetTag = "ASS_ID_TAG";

} // namespace

int CDBAssetMoveTable::CreateTableAs(const char* name, int flags)
{
    const unsigned width = static_cast<unsigned>(kLocationWidth);
    DBFieldList fields{{"ASSET_ID", r4double, 8, 0, 0},   {"TARGET_LOC", r4str, width, 0, 0},
                       {"SOURCE_LOC", r4str, width, 0, 0}, {"FOLDER_ID", r4double, 8, 0, 0},
                       {"FOLD_RT_ID", r4double, 8, 0, 0},  {"NWASSET_ID", r4double, 8, 0, 0}};
    DBTagList tags{{kAssetTag, "ASSET_ID", "", 0, 0}};
    return CreateTable("ID", &fields, &tags, name, flags);
}

int CDBAssetMoveTable::ContainsAsset(std::int64_t assetId, int& contains)
{
    contains = 0;
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    char key[32];
    std::snprintf(key, sizeof key, "%lld", static_cast<long long>(assetId));
    int rc = t4seek(FindTag(kAssetTag), key);
    int status = ToStatus(rc);
    if (status == DB_STATUS_SUCCESS && rc == r4success)
        contains = 1;
    return status;
}

int CDBAssetMoveTable::AddEntry(const AssetMoveEntry& entry)
{
    // A cut location would name another folder.
    if (entry.targetLocation.size() > kLocationWidth || entry.sourceLocation.size() > kLocationWidth)
        return DB_STATUS_BAD_ARGUMENT;
    DATA4* data = GetDataHandle();
    int status = ToStatus(d4appendStart(data, 0));
    if (status != DB_STATUS_SUCCESS)
        return status;
    d4blank(data);
    const struct {
        const char* column;
        std::int64_t value;
    } ids[] = {{"ASSET_ID", entry.assetId},
               {"FOLDER_ID", entry.folderId},
               {"FOLD_RT_ID", entry.folderRootId},
               {"NWASSET_ID", entry.newAssetId}};
    for (const auto& id : ids) {
        if ((status = SetFieldInt64(FindColumn(id.column), id.value)) != DB_STATUS_SUCCESS)
            return status;
    }
    if ((status = SetFieldString(FindColumn("TARGET_LOC"), entry.targetLocation.c_str())) != DB_STATUS_SUCCESS ||
        (status = SetFieldString(FindColumn("SOURCE_LOC"), entry.sourceLocation.c_str())) != DB_STATUS_SUCCESS)
        return status;
    return ToStatus(d4append(data));
}

int CDBAssetMoveTable::AddEntries(const AssetMoveEntry* entries, int count)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    int status = DB_STATUS_SUCCESS;
    for (int i = 0; entries && i < count && status == DB_STATUS_SUCCESS; ++i) {
        int contains = 0;
        status = ContainsAsset(entries[i].assetId, contains);
        if (status == DB_STATUS_SUCCESS && !contains)
            status = AddEntry(entries[i]);
    }
    // The engine keeps each new record locked for its appender until the table unlocks.
    return UnlockRecord(status);
}
