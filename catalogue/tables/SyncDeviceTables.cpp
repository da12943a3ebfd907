// The SyncDevice and JoinSyncDeviceAsset tables.

#include "catalogue/tables/SyncDeviceTables.h"

#include "platform/base/Text.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kDeviceTable = "SyncDevice";
constexpr const char* kSyncJoinTable = "JoinSyncDeviceAsset";
constexpr const char* kDeviceId = "SYNCDEV_ID";
constexpr const char* kSyncAssetId = "ASSET_ID";
constexpr const char* kSyncJoinId = "ID";
constexpr const char* kSyncLiveIdTag = "ID_ND_TAG";
constexpr const char* kDeviceTag = "SYD_ID_TAG";
constexpr const char* kSyncAssetTag = "ASS_ID_TAG";
constexpr const char* kPairTag = "SAJ_TAG";

// A text cut to its column on a character boundary.
int AssignCut(CDBTableBase& table, const char* column, const std::string& text)
{
    FIELD4* field = table.FindColumn(column);
    const std::size_t width = field ? f4len(field) : 0;
    const std::string cut = text.substr(0, Utf8CutLength(text.data(), text.size(), width));
    return table.SetFieldString(field, cut.c_str());
}

FILETIME StampOf(CDBTableBase& table, const char* column)
{
    FILETIME stamp{};
    table.GetDateTime(column ? table.FindColumn(column) : nullptr, stamp);
    return stamp;
}

// Visits every row of the id on the tag, deleted ones too, until a visit fails. any tells whether
// the id has a row at all.
template <class Visit> int ForEachRowOf(CDBTableBase& table, const char* tagName, std::int64_t id, bool& any, Visit visit)
{
    d4tagSelect(table.GetDataHandle(), table.FindTag(tagName));
    int rc = table.SeekNumber(id);
    if (rc < 0)
        return table.ToStatus(rc);
    any = rc == 0;
    for (; rc == 0; rc = table.SeekNextNumber(id)) {
        int status = visit();
        if (status != DB_STATUS_SUCCESS)
            return status;
    }
    return rc < 0 ? table.ToStatus(rc) : DB_STATUS_SUCCESS;
}

// Seeks the live row of the id; DB_STATUS_NOT_FOUND when there is none.
int SeekLive(CDBTableBase& table, std::int64_t id)
{
    d4tagSelect(table.GetDataHandle(), table.FindTag(kSyncLiveIdTag));
    int rc = table.SeekNumber(id);
    if (rc < 0)
        return table.ToStatus(rc);
    return rc == 0 ? DB_STATUS_SUCCESS : DB_STATUS_NOT_FOUND;
}

// Locks the current row, marks it deleted and unlocks it.
int DeleteCurrent(CDBTableBase& table)
{
    DATA4* data = table.GetDataHandle();
    int status = table.LockRecord(d4recNo(data));
    if (status != DB_STATUS_SUCCESS)
        return status;
    d4delete(data);
    return table.UnlockRecord(DB_STATUS_SUCCESS);
}

int CopySyncRecordWithId(CDBTableBase& table, CDBTableBase* source, const char* idColumn, std::int64_t& lastId)
{
    int status = table.CopyCurrentRecordFrom(source);
    if (status == DB_STATUS_SUCCESS)
        lastId = table.GetFieldInt64(table.FindColumn(idColumn));
    return status;
}

} // namespace

// ======== SyncDevice

int CDBSyncDeviceTable::Create()
{
    return CreateTableAs(kDeviceTable, 0);
}

int CDBSyncDeviceTable::Open(int flag)
{
    return OpenTable(kDeviceTable, flag);
}

int CDBSyncDeviceTable::ExportTableToXml(xmlCatalog*, int, ProgressQueue*)
{
    return DB_STATUS_SUCCESS;
}

int CDBSyncDeviceTable::MergeFromTable(CDBTableBase*, int, MaintenanceProgress* callback)
{
    return SkipTableMerge(callback);
}

int CDBSyncDeviceTable::RestoreRecord(CDBTableBase* source, std::int64_t& lastId)
{
    return CopySyncRecordWithId(*this, source, kDeviceId, lastId);
}

int CDBSyncDeviceTable::GetTagInfo(DBTagList& tags, std::string& idColumn, const char*)
{
    tags.push_back({"SYD_IF_TAG", "DEV_IDENT", "", 0, 0});
    idColumn = kDeviceId;
    return DB_STATUS_SUCCESS;
}

int CDBSyncDeviceTable::CreateTableAs(const char* name, int flags)
{
    DBFieldList fields{{"NAME", r4str, 80, 0, 0},        {"DEV_IDENT", r4str, 40, 0, 0},
                       {"IS_PUSH", r4int, 4, 0, 0},      {"IS_PULL", r4int, 4, 0, 0},
                       {"LSYNC_INFO", r4str, 40, 0, 0},  {"SYNC_RULES", r4memoBin, 0, 0, 0},
                       {"SYNC_RSIZE", r4int, 10, 0, 0}};
    DBTagList tags;
    std::string idColumn;
    GetTagInfo(tags, idColumn, name);
    return CreateTable(kDeviceId, &fields, &tags, name, flags);
}

int CDBSyncDeviceTable::ReadRecord(CDBSyncDeviceRec& record)
{
    record.deviceId = GetFieldInt64(FindColumn(kDeviceId));
    GetFieldString(FindColumn("NAME"), record.name);
    GetFieldString(FindColumn("DEV_IDENT"), record.deviceIdentity);
    record.isPush = static_cast<BYTE>(GetFieldInt(FindColumn("IS_PUSH")));
    record.isPull = static_cast<BYTE>(GetFieldInt(FindColumn("IS_PULL")));
    GetFieldString(FindColumn("LSYNC_INFO"), record.lastSyncInfo);
    // A size that the memo does not hold (a damaged file) is read no further than the memo.
    FIELD4* rules = FindMemoColumn("SYNC_RULES");
    const long declared = GetFieldInt(FindColumn("SYNC_RSIZE"));
    const unsigned held = rules ? f4memoLen(rules) : 0;
    const std::int32_t length = static_cast<std::int32_t>(std::clamp<long>(declared, 0, static_cast<long>(held)));
    record.SetData(reinterpret_cast<const BYTE*>(rules ? f4memoPtr(rules) : ""), length);
    record.TS = GetTimeStamp();
    return DB_STATUS_SUCCESS;
}

namespace {

int AssignDevice(CDBTableBase& table, const CDBSyncDeviceRec& record)
{
    int status = AssignCut(table, "NAME", record.name);
    if (status == DB_STATUS_SUCCESS)
        status = AssignCut(table, "DEV_IDENT", record.deviceIdentity);
    if (status == DB_STATUS_SUCCESS)
        status = table.SetFieldInt(table.FindColumn("IS_PUSH"), static_cast<signed char>(record.isPush));
    if (status == DB_STATUS_SUCCESS)
        status = table.SetFieldInt(table.FindColumn("IS_PULL"), static_cast<signed char>(record.isPull));
    if (status == DB_STATUS_SUCCESS)
        status = AssignCut(table, "LSYNC_INFO", record.lastSyncInfo);
    if (status == DB_STATUS_SUCCESS)
        status = table.SetFieldLong(table.FindColumn("SYNC_RSIZE"), record.GetLength());
    if (status == DB_STATUS_SUCCESS) {
        const char* bytes = reinterpret_cast<const char*>(record.GetData());
        status = table.ToStatus(f4memoAssignN(table.FindMemoColumn("SYNC_RULES"), bytes ? bytes : "",
                                              static_cast<unsigned>(record.GetLength())));
    }
    return status;
}

} // namespace

int CDBSyncDeviceTable::AddRecord(CDBSyncDeviceRec& record)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    DATA4* data = GetDataHandle();
    int status = ToStatus(d4appendStart(data, 0));
    if (status != DB_STATUS_SUCCESS)
        return status;
    d4blank(data);
    if ((status = AssignDevice(*this, record)) == DB_STATUS_SUCCESS)
        status = ToStatus(d4append(data));
    if (status == DB_STATUS_SUCCESS) {
        record.deviceId = GetFieldInt64(FindColumn(kDeviceId));
        record.TS = GetTimeStamp();
    }
    return UnlockRecord(status);
}

int CDBSyncDeviceTable::EditRecord(CDBSyncDeviceRec& record)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    int status = SeekLive(*this, record.deviceId);
    if (status == DB_STATUS_SUCCESS)
        status = LockRecord(d4recNo(GetDataHandle()));
    if (status != DB_STATUS_SUCCESS)
        return status;
    return WriteStampedRow(record.TS, [&] { return AssignDevice(*this, record); });
}

int CDBSyncDeviceTable::GetRecordList(SyncDeviceRecCollection& devices)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    DATA4* data = GetDataHandle();
    d4tagSelect(data, FindTag(kSyncLiveIdTag));
    int rc = d4top(data);
    for (; rc == r4success; rc = d4skip(data, 1)) {
        auto* device = new CDBSyncDeviceRec;
        ReadRecord(*device);
        if (!devices.Add(device->deviceId, device)) {
            delete device;
            return DB_STATUS_DUPLICATE_KEY;
        }
    }
    return rc < 0 ? ToStatus(rc) : DB_STATUS_SUCCESS;
}

// ======== JoinSyncDeviceAsset

int CDBJoinSyncDeviceAssetTable::Create()
{
    return CreateTableAs(kSyncJoinTable, 0);
}

int CDBJoinSyncDeviceAssetTable::Open(int flag)
{
    return OpenTable(kSyncJoinTable, flag);
}

int CDBJoinSyncDeviceAssetTable::ExportTableToXml(xmlCatalog*, int, ProgressQueue*)
{
    return DB_STATUS_SUCCESS;
}

int CDBJoinSyncDeviceAssetTable::MergeFromTable(CDBTableBase*, int, MaintenanceProgress* callback)
{
    return SkipTableMerge(callback);
}

int CDBJoinSyncDeviceAssetTable::RestoreRecord(CDBTableBase* source, std::int64_t& lastId)
{
    return CopySyncRecordWithId(*this, source, kSyncJoinId, lastId);
}

int CDBJoinSyncDeviceAssetTable::GetTagInfo(DBTagList& tags, std::string& idColumn, const char*)
{
    tags.push_back({kDeviceTag, kDeviceId, "", 0, 0});
    tags.push_back({kSyncAssetTag, kSyncAssetId, "", 0, 0});
    tags.push_back({kPairTag, "STRZERO(SYNCDEV_ID,17)+STRZERO(ASSET_ID,17)", ".NOT. DELETED()", 0, 0});
    idColumn = kSyncJoinId;
    return DB_STATUS_SUCCESS;
}

int CDBJoinSyncDeviceAssetTable::CreateTableAs(const char* name, int flags)
{
    DBFieldList fields{{kDeviceId, r4double, 8, 0, 0},   {kSyncAssetId, r4double, 8, 0, 0},
                       {"FOLDER_ID", r4double, 8, 0, 0}, {"IS_DELETED", r4int, 4, 0, 0},
                       {"DEVFILEPTH", r4memo, 0, 0, 0},  {"DEVFILEDTE", r4dateTime, 8, 0, 0}};
    DBTagList tags;
    std::string idColumn;
    GetTagInfo(tags, idColumn, name);
    return CreateTable(kSyncJoinId, &fields, &tags, name, flags);
}

std::string CDBJoinSyncDeviceAssetTable::PairKey(std::int64_t deviceId, std::int64_t assetId)
{
    char key[64];
    std::snprintf(key, sizeof key, "%017lld%017lld", static_cast<long long>(deviceId),
                  static_cast<long long>(assetId));
    return key;
}

int CDBJoinSyncDeviceAssetTable::ReadRecord(CDBJoinSyncDeviceAssetRec& record)
{
    record.id = GetFieldInt64(FindColumn(kSyncJoinId));
    record.deviceId = GetFieldInt64(FindColumn(kDeviceId));
    record.assetId = GetFieldInt64(FindColumn(kSyncAssetId));
    record.isDeleted = static_cast<BYTE>(GetFieldInt(FindColumn("IS_DELETED")));
    GetMemoString(FindMemoColumn("DEVFILEPTH"), record.deviceFilePath);
    record.deviceFileDate = DBFileTime(StampOf(*this, "DEVFILEDTE"));
    record.TS = GetTimeStamp();
    return DB_STATUS_SUCCESS;
}

// The engine's seek answer for the pair on SAJ_TAG (0 found).
int CDBJoinSyncDeviceAssetTable::SeekPair(std::int64_t deviceId, std::int64_t assetId)
{
    DATA4* data = GetDataHandle();
    d4tagSelect(data, FindTag(kPairTag));
    return d4seek(data, PairKey(deviceId, assetId).c_str());
}

int CDBJoinSyncDeviceAssetTable::FindRecord(std::int64_t deviceId, std::int64_t assetId, int& found)
{
    found = IsOpen() && SeekPair(deviceId, assetId) == 0 ? 1 : 0;
    // A seek that failed is a pair not found; the engine's error is not kept.
    error4set(GetEngine(), 0);
    return DB_STATUS_SUCCESS;
}

int CDBJoinSyncDeviceAssetTable::GetRecordByID(std::int64_t id, CDBJoinSyncDeviceAssetRec& record)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    int status = SeekLive(*this, id);
    return status == DB_STATUS_SUCCESS ? ReadRecord(record) : status;
}

int CDBJoinSyncDeviceAssetTable::GetRecordList(std::int64_t deviceId, int onlyMarked,
                                               JoinSyncDeviceAssetRecCollection& rows)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    bool any = false;
    DATA4* data = GetDataHandle();
    return ForEachRowOf(*this, kDeviceTag, deviceId, any, [&]() -> int {
        if (d4deleted(data) || (onlyMarked && GetFieldInt(FindColumn("IS_DELETED")) != 1))
            return DB_STATUS_SUCCESS;
        auto* row = new CDBJoinSyncDeviceAssetRec;
        ReadRecord(*row);
        if (!rows.Add(row->id, row))
            delete row;
        return DB_STATUS_SUCCESS;
    });
}

int CDBJoinSyncDeviceAssetTable::AddRecord(CDBJoinSyncDeviceAssetRec& record)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    int status = DB_STATUS_SUCCESS;
    if (record.assetId != 0) {
        int found = 0;
        FindRecord(record.deviceId, record.assetId, found);
        if (found)
            return DB_STATUS_ALREADY_EXISTS;
        CDBTableBase* assets = GetConnection()->GetTable(DBTableKind::Asset);
        if (!assets)
            return DB_STATUS_TABLE_MISSING;
        if ((status = assets->RequireID(record.assetId)) != DB_STATUS_SUCCESS)
            return status;
    }
    CDBTableBase* devices = GetConnection()->GetTable(DBTableKind::SyncDevice);
    if (!devices)
        return DB_STATUS_TABLE_MISSING;
    if ((status = devices->RequireID(record.deviceId)) != DB_STATUS_SUCCESS)
        return status;

    DATA4* data = GetDataHandle();
    if ((status = ToStatus(d4appendStart(data, 0))) != DB_STATUS_SUCCESS)
        return status;
    d4blank(data);
    status = SetFieldInt64(FindColumn(kDeviceId), record.deviceId);
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldInt64(FindColumn(kSyncAssetId), record.assetId);
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldInt(FindColumn("IS_DELETED"), static_cast<signed char>(record.isDeleted));
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldString(FindMemoColumn("DEVFILEPTH"), record.deviceFilePath.c_str());
    FILETIME fileTime = record.deviceFileDate.ToFileTime();
    if (status == DB_STATUS_SUCCESS)
        status = SetDateTime(FindColumn("DEVFILEDTE"), fileTime, false);
    if (status == DB_STATUS_SUCCESS)
        status = ToStatus(d4append(data));
    if (status == DB_STATUS_SUCCESS)
        record.id = GetFieldInt64(FindColumn(kSyncJoinId));
    return UnlockRecord(status);
}

int CDBJoinSyncDeviceAssetTable::EditRecord(const CDBJoinSyncDeviceAssetRec& record)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    int rc = SeekPair(record.deviceId, record.assetId);
    if (rc < 0)
        return ToStatus(rc);
    if (rc != 0)
        return DB_STATUS_NOT_FOUND;
    int status = LockRecord(d4recNo(GetDataHandle()));
    if (status != DB_STATUS_SUCCESS)
        return status;
    status = SetFieldInt(FindColumn("IS_DELETED"), static_cast<signed char>(record.isDeleted));
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldString(FindMemoColumn("DEVFILEPTH"), record.deviceFilePath.c_str());
    FILETIME fileTime = record.deviceFileDate.ToFileTime();
    if (status == DB_STATUS_SUCCESS)
        status = SetDateTime(FindColumn("DEVFILEDTE"), fileTime, false);
    if (status == DB_STATUS_SUCCESS)
        status = WriteRecord();
    return UnlockRecord(status);
}

int CDBJoinSyncDeviceAssetTable::DeleteAllForDevice(std::int64_t deviceId)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    bool any = false;
    DATA4* data = GetDataHandle();
    int status = ForEachRowOf(*this, kDeviceTag, deviceId, any,
                              [&]() -> int { return d4deleted(data) ? DB_STATUS_SUCCESS : DeleteCurrent(*this); });
    return status == DB_STATUS_SUCCESS && !any ? DB_STATUS_NOT_FOUND : status;
}

int CDBJoinSyncDeviceAssetTable::MarkDeletedForAsset(std::int64_t assetId)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    bool any = false;
    DATA4* data = GetDataHandle();
    return ForEachRowOf(*this, kSyncAssetTag, assetId, any, [&]() -> int {
        if (d4deleted(data))
            return DB_STATUS_SUCCESS;
        // A row that another opener holds stays unmarked; the others are marked all the same.
        if (LockRecord(d4recNo(data)) != DB_STATUS_SUCCESS)
            return DB_STATUS_SUCCESS;
        int status = SetFieldInt(FindColumn("IS_DELETED"), 1);
        if (status == DB_STATUS_SUCCESS)
            status = WriteRecord();
        return UnlockRecord(status);
    });
}

int CDBJoinSyncDeviceAssetTable::PurgeMarkedForDevice(std::int64_t deviceId)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    bool any = false;
    DATA4* data = GetDataHandle();
    return ForEachRowOf(*this, kDeviceTag, deviceId, any, [&]() -> int {
        if (d4deleted(data) || GetFieldInt(FindColumn("IS_DELETED")) != 1)
            return DB_STATUS_SUCCESS;
        return DeleteCurrent(*this);
    });
}
