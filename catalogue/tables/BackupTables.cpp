// The BackupRoot, BackupUnit and JoinBackupAsset tables.

#include "catalogue/tables/BackupTables.h"

#include "catalogue/tables/RelationQuery.h"
#include "catalogue/tables/TempTable.h"

#include <algorithm>
#include <set>

namespace {

constexpr const char* kRootTable = "BackupRoot";
constexpr const char* kUnitTable = "BackupUnit";
constexpr const char* kJoinTable = "JoinBackupAsset";
constexpr const char* kRootId = "BKR_ID";
constexpr const char* kUnitId = "BKU_ID";
constexpr const char* kJoinId = "ID";
constexpr const char* kLiveIdTag = "ID_ND_TAG";
constexpr const char* kLive = ".NOT. DELETED()";

int CopyWithId(CDBTableBase& table, CDBTableBase* source, const char* idColumn, std::int64_t& lastId)
{
    int status = table.CopyCurrentRecordFrom(source);
    if (status == DB_STATUS_SUCCESS)
        lastId = table.GetFieldInt64(table.FindColumn(idColumn));
    return status;
}

std::string Memo(CDBTableBase& table, const char* column)
{
    std::string text;
    table.GetMemoString(table.FindMemoColumn(column), text);
    return text;
}

// The folder part of a location, up to and including its last '/'; "" without one.
std::string SetPart(const std::string& location)
{
    std::size_t slash = location.rfind('/');
    return slash == std::string::npos ? std::string() : location.substr(0, slash + 1);
}

// The last component of a location (the whole location without a '/').
std::string RunPart(const std::string& location)
{
    std::size_t slash = location.rfind('/');
    return slash == std::string::npos ? location : location.substr(slash + 1);
}

std::size_t CharacterCount(const std::string& text)
{
    std::size_t n = 0;
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

} // namespace

// ======== BackupRoot

int CDBBackupRootTable::Create()
{
    return CreateTableAs(kRootTable, 0);
}

int CDBBackupRootTable::Open(int flag)
{
    return OpenTable(kRootTable, flag);
}

int CDBBackupRootTable::MergeFromTable(CDBTableBase*, int, MaintenanceProgress* callback)
{
    return SkipTableMerge(callback);
}

int CDBBackupRootTable::RestoreRecord(CDBTableBase* source, std::int64_t& lastId)
{
    return CopyWithId(*this, source, kRootId, lastId);
}

int CDBBackupRootTable::GetTagInfo(DBTagList&, std::string& idColumn, const char*)
{
    idColumn = kRootId;
    return DB_STATUS_SUCCESS;
}

int CDBBackupRootTable::CreateTableAs(const char* name, int flags)
{
    DBFieldList fields{{"BKR_NAME", r4memo, 0, 0, 0},
                       {"BKR_LOC", r4memo, 0, 0, 0},
                       {"BKR_TYPE", r4int, 4, 0, 0},
                       {"BKR_FLDR", r4memo, 0, 0, 0}};
    DBTagList tags;
    return CreateTable(kRootId, &fields, &tags, name, flags);
}

int CDBBackupRootTable::ReadRoot(CDBBackupUnitRec& record)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    int found = 0;
    int status = FindByID(record.rootId, found, 1);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (!found)
        return DB_STATUS_NOT_FOUND;
    record.name = Memo(*this, "BKR_NAME");
    record.typeFlags = GetFieldInt(FindColumn("BKR_TYPE"));
    record.folder = Memo(*this, "BKR_FLDR");
    record.location = Memo(*this, "BKR_LOC");
    return DB_STATUS_SUCCESS;
}

int CDBBackupRootTable::AddRoot(CDBBackupUnitRec& record)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    DATA4* data = GetDataHandle();
    int status = ToStatus(d4appendStart(data, 0));
    if (status != DB_STATUS_SUCCESS)
        return status;
    d4blank(data);
    status = SetFieldString(FindMemoColumn("BKR_NAME"), record.name.c_str());
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldLong(FindColumn("BKR_TYPE"), record.typeFlags);
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldString(FindMemoColumn("BKR_FLDR"), record.folder.c_str());
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldString(FindMemoColumn("BKR_LOC"), SetPart(record.location).c_str());
    if (status == DB_STATUS_SUCCESS)
        status = ToStatus(d4append(data));
    if (status == DB_STATUS_SUCCESS)
        record.rootId = GetFieldInt64(FindColumn(kRootId));
    status = UnlockRecord(status);
    return status == DB_STATUS_SUCCESS ? Flush() : status;
}

// ======== BackupUnit

int CDBBackupUnitTable::Create()
{
    return CreateTableAs(kUnitTable, 0);
}

int CDBBackupUnitTable::Open(int flag)
{
    return OpenTable(kUnitTable, flag);
}

int CDBBackupUnitTable::MergeFromTable(CDBTableBase*, int, MaintenanceProgress* callback)
{
    return SkipTableMerge(callback);
}

int CDBBackupUnitTable::RestoreRecord(CDBTableBase* source, std::int64_t& lastId)
{
    return CopyWithId(*this, source, kUnitId, lastId);
}

int CDBBackupUnitTable::GetTagInfo(DBTagList& tags, std::string& idColumn, const char*)
{
    tags.push_back({"ROOT_TAG", kRootId, kLive, 0, 0});
    tags.push_back({"DATE_TAG", "BKU_DATE", kLive, 0, 0});
    idColumn = kUnitId;
    return DB_STATUS_SUCCESS;
}

int CDBBackupUnitTable::CreateTableAs(const char* name, int flags)
{
    DBFieldList fields{{kRootId, r4double, 8, 0, 0},     {"BKU_LOC", r4memo, 0, 0, 0},
                       {"BKU_DATE", r4dateTime, 8, 0, 0}, {"BKU_TYPE", r4int, 4, 0, 0},
                       {"BKU_LBL", r4memo, 0, 0, 0},      {"BKU_SRL", r4int, 4, 0, 0},
                       {"BKU_SPAN", r4double, 8, 0, 0}};
    DBTagList tags;
    std::string idColumn;
    GetTagInfo(tags, idColumn, name);
    return CreateTable(kUnitId, &fields, &tags, name, flags);
}

int CDBBackupUnitTable::ReadRecord(CDBBackupUnitRec& record)
{
    record.unitId = GetFieldInt64(FindColumn(kUnitId));
    record.rootId = GetFieldInt64(FindColumn(kRootId));
    record.spanId = GetFieldInt64(FindColumn("BKU_SPAN"));
    record.serial = GetFieldInt(FindColumn("BKU_SRL"));
    record.label = Memo(*this, "BKU_LBL");
    FILETIME date{};
    GetDateTime(FindColumn("BKU_DATE"), date);
    record.date = DBFileTime(date);
    const std::string run = Memo(*this, "BKU_LOC");
    auto* roots = dynamic_cast<CDBBackupRootTable*>(GetConnection()->GetTable(DBTableKind::BackupRoot));
    if (!roots)
        return DB_STATUS_TABLE_MISSING;
    int status = roots->ReadRoot(record);
    if (status == DB_STATUS_SUCCESS)
        record.location += run;
    return status;
}

int CDBBackupUnitTable::AddRecord(std::int64_t existingRunId, CDBBackupUnitRec& record)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    int status = DB_STATUS_SUCCESS;
    if (existingRunId > 0) {
        int found = 0;
        if ((status = FindByID(existingRunId, found, 1)) != DB_STATUS_SUCCESS)
            return status;
        if (!found)
            return DB_STATUS_NOT_FOUND;
        record.rootId = GetFieldInt64(FindColumn(kRootId)); // a new run of the same set
    } else {
        auto* roots = dynamic_cast<CDBBackupRootTable*>(GetConnection()->GetTable(DBTableKind::BackupRoot));
        if (!roots)
            return DB_STATUS_TABLE_MISSING;
        if ((status = roots->AddRoot(record)) != DB_STATUS_SUCCESS)
            return status;
    }
    const std::string run = RunPart(record.location);
    if (CharacterCount(run) < 2)
        return DB_STATUS_BAD_LOCATION;

    DATA4* data = GetDataHandle();
    if ((status = ToStatus(d4appendStart(data, 0))) != DB_STATUS_SUCCESS)
        return status;
    d4blank(data);
    status = SetFieldInt64(FindColumn(kRootId), record.rootId);
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldInt64(FindColumn("BKU_SPAN"), record.spanId);
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldLong(FindColumn("BKU_SRL"), record.serial);
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldString(FindMemoColumn("BKU_LBL"), record.label.c_str());
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldString(FindMemoColumn("BKU_LOC"), run.c_str());
    // UTC, as the files' modification times are: an incremental backup compares the two.
    FILETIME now{};
    if (status == DB_STATUS_SUCCESS)
        status = SetDateTime(FindColumn("BKU_DATE"), now, true);
    if (status == DB_STATUS_SUCCESS)
        status = ToStatus(d4append(data));
    if (status == DB_STATUS_SUCCESS) {
        record.date = DBFileTime(now);
        record.unitId = GetFieldInt64(FindColumn(kUnitId));
    }
    status = UnlockRecord(status);
    return status == DB_STATUS_SUCCESS ? Flush() : status;
}

int CDBBackupUnitTable::GetLastBackupDate(FILETIME& date, const CDBBackupUnitRec* record)
{
    date = FILETIME{};
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    if (d4recCount(GetDataHandle()) == 0)
        return DB_STATUS_SUCCESS;
    if (record && record->rootId <= 0)
        return DB_STATUS_NOT_FOUND;
    DATA4* data = GetDataHandle();
    d4tagSelect(data, FindTag("DATE_TAG"));
    int rc = d4bottom(data);
    for (; rc == r4success; rc = d4skip(data, -1)) {
        if (!record || (GetFieldInt64(FindColumn(kRootId)) == record->rootId &&
                        GetFieldInt64(FindColumn(kUnitId)) != record->unitId)) {
            GetDateTime(FindColumn("BKU_DATE"), date);
            return DB_STATUS_SUCCESS;
        }
    }
    return ToStatus(rc);
}

int CDBBackupUnitTable::GetUnitIDsOfRoot(std::int64_t rootId, CDBIDVector* units)
{
    if (rootId <= 0 || !units)
        return DB_STATUS_FILE_ERROR;
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    d4tagSelect(GetDataHandle(), FindTag("ROOT_TAG"));
    int rc = SeekNumber(rootId);
    for (; rc == 0; rc = SeekNextNumber(rootId))
        units->Add(GetFieldInt64(FindColumn(kUnitId)));
    return ToStatus(rc);
}

// ======== JoinBackupAsset

int CDBJoinBackupAssetTable::Create()
{
    return CreateTableAs(kJoinTable, 0);
}

int CDBJoinBackupAssetTable::Open(int flag)
{
    return OpenTable(kJoinTable, flag);
}

int CDBJoinBackupAssetTable::MergeFromTable(CDBTableBase*, int, MaintenanceProgress* callback)
{
    return SkipTableMerge(callback);
}

int CDBJoinBackupAssetTable::RestoreRecord(CDBTableBase* source, std::int64_t& lastId)
{
    return CopyWithId(*this, source, kJoinId, lastId);
}

int CDBJoinBackupAssetTable::GetTagInfo(DBTagList& tags, std::string& idColumn, const char*)
{
    tags.push_back({"BK_ID_TAG", kUnitId, kLive, 0, 0});
    tags.push_back({"ASS_ID_TAG", "ASSET_ID", kLive, 0, 0});
    idColumn = kJoinId;
    return DB_STATUS_SUCCESS;
}

int CDBJoinBackupAssetTable::CreateTableAs(const char* name, int flags)
{
    DBFieldList fields{{kUnitId, r4double, 8, 0, 0}, {"ASSET_ID", r4double, 8, 0, 0}, {"BKJ_LOC", r4memo, 0, 0, 0}};
    DBTagList tags;
    std::string idColumn;
    GetTagInfo(tags, idColumn, name);
    return CreateTable(kJoinId, &fields, &tags, name, flags);
}

int CDBJoinBackupAssetTable::AddAssets(std::int64_t runId, const std::vector<CDBBackupAssetRec>& assets)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    DATA4* data = GetDataHandle();
    for (const CDBBackupAssetRec& asset : assets) {
        if (asset.assetId <= 0)
            continue;
        int status = ToStatus(d4appendStart(data, 0));
        if (status != DB_STATUS_SUCCESS)
            return status;
        d4blank(data);
        status = SetFieldInt64(FindColumn(kUnitId), runId);
        if (status == DB_STATUS_SUCCESS)
            status = SetFieldInt64(FindColumn("ASSET_ID"), asset.assetId);
        if (status == DB_STATUS_SUCCESS)
            status = SetFieldString(FindMemoColumn("BKJ_LOC"), asset.sourcePath.c_str());
        if (status == DB_STATUS_SUCCESS)
            status = ToStatus(d4append(data));
        if ((status = UnlockRecord(status)) != DB_STATUS_SUCCESS)
            return status;
    }
    return DB_STATUS_SUCCESS;
}

int CDBJoinBackupAssetTable::NewestFirst(CDBIDVector& runs, std::vector<Row>& rows)
{
    rows.clear();
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    CDBTempTable listed(GetConnection());
    int status = listed.Create();
    if (status == DB_STATUS_SUCCESS)
        status = listed.AddIDs(runs);
    if (status != DB_STATUS_SUCCESS)
        return status;
    d4tagSelect(GetDataHandle(), FindTag(kLiveIdTag));
    RelationQuery relation(*this);
    status = relation.AddSlave(listed, kUnitId, "TEMPID_TAG");
    if (status == DB_STATUS_SUCCESS)
        status = relation.SetSort(kUnitId);
    if (status == DB_STATUS_SUCCESS)
        status = relation.ForEach([&]() -> int {
            rows.push_back({GetFieldInt64(FindColumn(kUnitId)), GetFieldInt64(FindColumn("ASSET_ID")),
                            Memo(*this, "BKJ_LOC")});
            return DB_STATUS_SUCCESS;
        });
    // The walk ran oldest run first.
    std::reverse(rows.begin(), rows.end());
    return status;
}

int CDBJoinBackupAssetTable::GetBackupAssetRecs(CDBIDVector& runs, std::vector<CDBBackupAssetRec>& located,
                                                std::map<std::int64_t, std::int64_t>& newestRun)
{
    std::vector<Row> rows;
    int status = NewestFirst(runs, rows);
    for (const Row& row : rows) {
        if (!newestRun.emplace(row.assetId, row.runId).second)
            continue;
        if (!row.location.empty()) {
            CDBBackupAssetRec asset;
            asset.assetId = row.assetId;
            asset.sourcePath = row.location;
            located.push_back(asset);
        }
    }
    return status;
}

int CDBJoinBackupAssetTable::GetBackedUpAssetIDs(CDBIDVector& runs, std::map<std::int64_t, std::int64_t>& assets)
{
    std::vector<Row> rows;
    int status = NewestFirst(runs, rows);
    std::set<std::int64_t> hidden;
    for (const Row& row : rows) {
        if (assets.count(row.assetId) || hidden.count(row.assetId))
            continue;
        if (row.location.empty())
            hidden.insert(row.assetId);
        else
            assets.emplace(row.assetId, row.assetId);
    }
    return status;
}
