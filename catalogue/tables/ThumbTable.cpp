#include "catalogue/tables/ThumbTable.h"

#include "catalogue/tables/RelationQuery.h"
#include "catalogue/tables/TempTable.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>

namespace {

constexpr const char* kThumbIdColumn = "THUMB_ID";
constexpr const char* kThumbAssetTag = "AID_ND_TAG";
constexpr const char* kThumbTableExtensions[] = {"dbf", "cdx", "fpt"};

// Held by AddRecord of every thumbnail table of the process, from the existence test to the
// end of the append; taken before the engine's locks of the append, which are only tried a finite
// number of times under it (FiniteLockAttempts).
std::mutex& ThumbnailLock()
{
    static std::mutex lock;
    return lock;
}

std::string DefinitionTableName(std::int64_t definitionId)
{
    return "Thumb" + std::to_string(definitionId);
}

bool Exists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

void RemoveQuietly(const std::string& path)
{
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

} // namespace

int CDBThumbTable::Create()
{
    return DB_STATUS_NOT_SUPPORTED;
}

int CDBThumbTable::Open(int)
{
    return DB_STATUS_NOT_SUPPORTED;
}

int CDBThumbTable::OpenTable(const char* name, int flag)
{
    int status = CDBTableBase::OpenTable(name, flag);
    definitionId_ = 0;
    return status;
}

int CDBThumbTable::CreateTableAs(const char* name, int flags)
{
    DBFieldList fields{{"ASSET_ID", r4double, 8, 0, 0}, {"THUMBNAIL", r4memoBin, 0, 0, 0}, {"CRC", r4int, 10, 0, 0},
                       {"SIZE", r4int, 10, 0, 0},       {"WIDTH", r4int, 10, 0, 0},        {"HEIGHT", r4int, 10, 0, 0},
                       {"QUALITY", r4int, 10, 0, 0}};
    DBTagList tags;
    std::string idColumn;
    GetTagInfo(tags, idColumn, nullptr);
    return CreateTable(idColumn.c_str(), &fields, &tags, name, flags);
}

int CDBThumbTable::GetTagInfo(DBTagList& tags, std::string& idColumn, const char*)
{
    tags.push_back({"ASS_ID_TAG", "ASSET_ID", "", 0, 0});
    tags.push_back({kThumbAssetTag, "ASSET_ID", ".NOT. DELETED()", 0, 0});
    idColumn = kThumbIdColumn;
    return DB_STATUS_SUCCESS;
}

int CDBThumbTable::CreateForDefinition(std::int64_t definitionId)
{
    definitionId_ = definitionId;
    return CreateTableAs(DefinitionTableName(definitionId).c_str(), 0);
}

int CDBThumbTable::OpenForDefinition(std::int64_t definitionId, int flag)
{
    int status = OpenTable(DefinitionTableName(definitionId).c_str(), flag);
    definitionId_ = definitionId;
    return status;
}

int CDBThumbTable::CheckEmpty()
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    DATA4* data = GetDataHandle();
    d4tagSelect(data, FindTag("ASS_ID_TAG"));
    const int rc = d4top(data);
    if (rc < 0)
        return ToStatus(rc);
    return rc == r4success ? DB_STATUS_IN_USE : DB_STATUS_SUCCESS;
}

int CDBThumbTable::RestoreRecord(CDBTableBase* source, std::int64_t& lastId)
{
    return CopyCurrentRecordFrom(source, kThumbIdColumn, lastId);
}

// ---- rows

int CDBThumbTable::ReadRecord(CDBThumbRec& record)
{
    record.thumbId = GetFieldInt64(FindColumn(kThumbIdColumn));
    record.assetId = GetFieldInt64(FindColumn("ASSET_ID"));
    record.thumbDefinitionId = definitionId_;
    record.width = GetFieldInt(FindColumn("WIDTH"));
    record.height = GetFieldInt(FindColumn("HEIGHT"));
    record.crc = GetFieldInt(FindColumn("CRC"));
    record.quality = GetFieldInt(FindColumn("QUALITY"));
    FIELD4* memo = FindMemoColumn("THUMBNAIL");
    const char* bytes = f4memoPtr(memo);
    const unsigned stored = f4memoLen(memo);
    // SIZE says how much of the memo is the image; it never reaches past what is there.
    const long size = std::clamp<long>(GetFieldInt(FindColumn("SIZE")), 0, static_cast<long>(stored));
    record.SetData(reinterpret_cast<const BYTE*>(bytes ? bytes : ""), static_cast<std::int32_t>(size));
    record.TS = GetTimeStamp();
    return DB_STATUS_SUCCESS;
}

int CDBThumbTable::SeekAsset(std::int64_t assetId)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    d4tagSelect(GetDataHandle(), FindTag(kThumbAssetTag));
    const int rc = SeekNumber(assetId);
    if (rc < 0)
        return ToStatus(rc);
    return rc == r4success ? DB_STATUS_SUCCESS : DB_STATUS_NOT_FOUND;
}

int CDBThumbTable::GetThumbnail(std::int64_t assetId, CDBThumbRec& record)
{
    int status = SeekAsset(assetId);
    return status == DB_STATUS_SUCCESS ? ReadRecord(record) : status;
}

int CDBThumbTable::GetThumbnailBatch(CDBThumbRec* records, std::uint16_t count)
{
    if (!records && count > 0)
        return DB_STATUS_BAD_ARGUMENT;
    for (std::uint16_t i = 0; i < count; ++i) {
        int status = GetThumbnail(records[i].assetId, records[i]);
        if (status == DB_STATUS_NOT_FOUND)
            records[i].FreeData();
        else if (status != DB_STATUS_SUCCESS)
            return status;
    }
    return DB_STATUS_SUCCESS;
}

int CDBThumbTable::DoesThumbnailExist(std::int64_t assetId, int& exists)
{
    exists = 0;
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    TAG4* tag = FindTag(kThumbAssetTag);
    if (!tag)
        return DB_STATUS_TABLE_MISSING;
    // The selected tag stays as it is.
    char key[32];
    std::snprintf(key, sizeof key, "%lld", static_cast<long long>(assetId));
    const int rc = t4seek(tag, key);
    if (rc == r4terminate)
        return DB_STATUS_TERMINATED;
    if (rc < 0)
        return ToStatus(rc);
    exists = rc == r4success ? 1 : 0;
    return DB_STATUS_SUCCESS;
}

int CDBThumbTable::ReadStoredSize(std::int64_t assetId, int& exists, std::uint32_t& width, std::uint32_t& height)
{
    exists = 0;
    int status = SeekAsset(assetId);
    if (status == DB_STATUS_NOT_FOUND)
        return DB_STATUS_SUCCESS;
    if (status != DB_STATUS_SUCCESS)
        return status;
    exists = 1;
    width = static_cast<std::uint32_t>(GetFieldInt(FindColumn("WIDTH")));
    height = static_cast<std::uint32_t>(GetFieldInt(FindColumn("HEIGHT")));
    return DB_STATUS_SUCCESS;
}

int CDBThumbTable::DoesThumbnailFit(std::int64_t assetId, std::uint32_t width, std::uint32_t height, int& exists,
                                    int& fits)
{
    std::uint32_t storedWidth = 0, storedHeight = 0;
    int status = ReadStoredSize(assetId, exists, storedWidth, storedHeight);
    fits = exists && (width == 0 || height == 0 || storedWidth == width || storedHeight == height) ? 1 : 0;
    return status;
}

int CDBThumbTable::DoesThumbnailFitRange(std::int64_t assetId, std::uint32_t width, std::uint32_t height,
                                         std::uint32_t imageWidth, std::uint32_t imageHeight, int& exists, int& fits)
{
    std::uint32_t storedWidth = 0, storedHeight = 0;
    int status = ReadStoredSize(assetId, exists, storedWidth, storedHeight);
    const bool larger = width > storedWidth && height > storedHeight && width < imageWidth && height < imageHeight;
    fits = exists && (width == 0 || height == 0 || !larger) ? 1 : 0;
    return status;
}

int CDBThumbTable::WriteImage(const CDBThumbRec& r, bool withAsset)
{
    int status = withAsset ? SetFieldInt64(FindColumn("ASSET_ID"), r.assetId) : DB_STATUS_SUCCESS;
    const std::pair<const char*, std::int32_t> numbers[] = {
        {"CRC", r.crc}, {"WIDTH", r.width}, {"HEIGHT", r.height}, {"QUALITY", r.quality}, {"SIZE", r.GetLength()}};
    for (const auto& [column, value] : numbers) {
        if (status == DB_STATUS_SUCCESS)
            status = SetFieldLong(FindColumn(column), value);
    }
    if (status == DB_STATUS_SUCCESS) {
        const char* bytes = r.GetData() ? reinterpret_cast<const char*>(r.GetData()) : "";
        status = ToStatus(f4memoAssignN(FindMemoColumn("THUMBNAIL"), bytes, static_cast<unsigned>(r.GetLength())));
    }
    return status;
}

int CDBThumbTable::AppendRecord(CDBThumbRec& record)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    DATA4* data = GetDataHandle();
    int status = ToStatus(d4appendStart(data, 0));
    if (status != DB_STATUS_SUCCESS)
        return status;
    d4blank(data);
    if ((status = WriteImage(record, true)) == DB_STATUS_SUCCESS)
        status = ToStatus(d4append(data));
    return UnlockRecord(status);
}

int CDBThumbTable::AddRecord(CDBThumbRec& record)
{
    std::lock_guard<std::mutex> hold(ThumbnailLock());
    FiniteLockAttempts finite(GetEngine());
    int exists = 0;
    int status = DoesThumbnailExist(record.assetId, exists);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (exists)
        return DB_STATUS_ALREADY_EXISTS;
    DATA4* data = GetDataHandle();
    if ((status = ToStatus(d4appendStart(data, 0))) != DB_STATUS_SUCCESS)
        return status;
    d4blank(data);
    if ((status = WriteImage(record, true)) == DB_STATUS_SUCCESS)
        status = ToStatus(d4append(data));
    if (status == DB_STATUS_SUCCESS) {
        record.thumbId = GetFieldInt64(FindColumn(kThumbIdColumn));
        record.TS = GetTimeStamp();
    }
    return UnlockRecord(status);
}

int CDBThumbTable::ChangeRow(CDBThumbRec& record, bool checkStamp)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    int status;
    if (record.thumbId != 0 || checkStamp) {
        int found = 0;
        if ((status = FindByID(record.thumbId, found, 1)) == DB_STATUS_SUCCESS && !found)
            status = DB_STATUS_NOT_FOUND;
    } else {
        status = SeekAsset(record.assetId);
    }
    if (status != DB_STATUS_SUCCESS)
        return status;
    CDBTableBase* assets = GetConnection()->GetTable(DBTableKind::Asset);
    if (!assets)
        return DB_STATUS_TABLE_MISSING;
    if ((status = assets->RequireID(record.assetId)) != DB_STATUS_SUCCESS)
        return status;
    if ((status = LockRecord(d4recNo(GetDataHandle()))) != DB_STATUS_SUCCESS)
        return status;
    if (checkStamp && CompareDateTime(record.TS.ToFileTime()) != 0)
        return UnlockRecord(DB_STATUS_ROW_CHANGED);
    status = WriteImage(record, false);
    if (status == DB_STATUS_SUCCESS)
        status = WriteRecord();
    if (status == DB_STATUS_SUCCESS)
        record.TS = GetTimeStamp();
    return UnlockRecord(status);
}

int CDBThumbTable::EditRecord(CDBThumbRec& record)
{
    return ChangeRow(record, true);
}

int CDBThumbTable::UpdateRecord(CDBThumbRec& record)
{
    return ChangeRow(record, false);
}

int CDBThumbTable::DeleteByAsset(std::int64_t assetId)
{
    int status = SeekAsset(assetId);
    if (status != DB_STATUS_SUCCESS)
        return status;
    // Each deleted row leaves the live tag, so the next seek finds the next row of the asset.
    DATA4* data = GetDataHandle();
    while (status == DB_STATUS_SUCCESS) {
        if ((status = LockRecord(d4recNo(data))) != DB_STATUS_SUCCESS)
            return status;
        d4delete(data);
        if ((status = UnlockRecord(DB_STATUS_SUCCESS)) != DB_STATUS_SUCCESS)
            return status;
        status = SeekAsset(assetId);
    }
    return status == DB_STATUS_NOT_FOUND ? DB_STATUS_SUCCESS : status;
}

// ---- merge

namespace {

std::int64_t RenumberedAsset(CDBTableBase* target, CDBTableBase* source)
{
    const std::int64_t oldAsset = source->GetFieldInt64(source->FindColumn("ASSET_ID"));
    CDBTableBase* assets = target->GetConnection()->GetTable(DBTableKind::Asset);
    if (!assets)
        return 0;
    const auto& remap = assets->GetIdRemap();
    auto it = remap.find(oldAsset);
    return it == remap.end() ? 0 : it->second;
}

} // namespace

int CDBThumbTable::FindExisting(CDBTableBase* source, int& found, std::int64_t& oldId, std::int64_t& newId)
{
    found = 0;
    oldId = source->GetFieldInt64(source->FindColumn(kThumbIdColumn));
    const std::string query =
        "(ASSET_ID = " + std::to_string(RenumberedAsset(this, source)) + ") .AND. .NOT. DELETED()";
    RelationQuery relation(*this);
    int status = relation.SetQuery(query.c_str());
    if (status == DB_STATUS_SUCCESS)
        status = relation.First(found);
    if (status == DB_STATUS_SUCCESS && found)
        newId = GetFieldInt64(FindColumn(kThumbIdColumn));
    return status;
}

int CDBThumbTable::UpdateExisting(CDBTableBase* source, std::int64_t newId, int)
{
    int found = 0;
    int status = FindByID(newId, found, 1);
    if (status != DB_STATUS_SUCCESS || !found)
        return status != DB_STATUS_SUCCESS ? status : DB_STATUS_NOT_FOUND;
    if ((status = LockRecord(d4recNo(GetDataHandle()))) != DB_STATUS_SUCCESS)
        return status;
    // The quality stays this catalogue's.
    for (const char* column : {"CRC", "SIZE", "WIDTH", "HEIGHT"}) {
        if (status == DB_STATUS_SUCCESS)
            status = ToStatus(f4assignField(FindColumn(column), source->FindColumn(column)));
    }
    FIELD4* from = source->FindMemoColumn("THUMBNAIL");
    if (status == DB_STATUS_SUCCESS)
        status = ToStatus(f4memoAssignN(FindMemoColumn("THUMBNAIL"), f4memoPtr(from), f4memoLen(from)));
    if (status == DB_STATUS_SUCCESS)
        status = WriteRecord();
    return UnlockRecord(status);
}

int CDBThumbTable::AppendNew(CDBTableBase* source, std::int64_t& newId, int)
{
    int status = CopyCurrentRecordFrom(source);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if ((status = LockRecord(d4recNo(GetDataHandle()))) != DB_STATUS_SUCCESS)
        return status;
    status = SetFieldInt64(FindColumn("ASSET_ID"), RenumberedAsset(this, source));
    if (status == DB_STATUS_SUCCESS)
        status = WriteRecord();
    if (status == DB_STATUS_SUCCESS)
        newId = GetFieldInt64(FindColumn(kThumbIdColumn));
    return UnlockRecord(status);
}

// ---- exports

int CDBThumbTable::ExportRelated(const char* folder, const std::string& name, CDBTableBase* slave, const char* slaveTag,
                                 const char* newAssetColumn, MaintenanceProgress* callback)
{
    if (!folder)
        return DB_STATUS_BAD_ARGUMENT;
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    CDBThumbTable copy(GetConnection());
    int status = copy.CreateTableAs(nullptr, DB_CREATE_ID_NOT_NUMBERED);
    d4tagSelect(GetDataHandle(), FindTag("ID_ND_TAG"));
    if (status == DB_STATUS_SUCCESS) {
        RelationQuery relation(*this);
        if (slave)
            status = relation.AddSlave(*slave, "ASSET_ID", slaveTag, relate4skipRec);
        if (status == DB_STATUS_SUCCESS)
            status = relation.ForEach([&] {
                int copied = copy.CopyCurrentRecordFrom(this);
                if (copied == DB_STATUS_SUCCESS && newAssetColumn) {
                    const std::int64_t newAsset = slave->GetFieldInt64(slave->FindColumn(newAssetColumn));
                    copied = copy.SetFieldInt64(copy.FindColumn("ASSET_ID"), newAsset);
                    if (copied == DB_STATUS_SUCCESS)
                        copied = copy.WriteRecord();
                }
                return copied;
            });
    }
    if (status == DB_STATUS_SUCCESS)
        status = copy.CopyTable(folder, name.c_str(), callback, 0);
    int closed = copy.CloseTable();
    return status != DB_STATUS_SUCCESS ? status : closed;
}

int CDBThumbTable::ExportThumbnailsOfAssets(const char* folder, const Int64IdList& assetIds,
                                            MaintenanceProgress* callback)
{
    CDBTempTable listed(GetConnection());
    if (assetIds.Count() > 0) {
        int status = listed.Create();
        if (status == DB_STATUS_SUCCESS)
            status = listed.AddIDArray(assetIds.Data(), assetIds.Count());
        if (status != DB_STATUS_SUCCESS)
            return status;
    }
    return ExportRelated(folder, GetAlias(), listed.IsOpen() ? &listed : nullptr, "TEMPID_TAG", nullptr, callback);
}

int CDBThumbTable::ExportMovedThumbnails(const char* folder, const char* name, MaintenanceProgress* callback)
{
    CDBTableBase* moves = GetConnection()->GetTable(DBTableKind::AssetMoveWork);
    if (!moves || !moves->IsOpen())
        return DB_STATUS_NO_MOVE_TABLE;
    const std::string target = name && *name ? name : GetAlias();
    return ExportRelated(folder, target, moves, "ASS_ID_TAG", "NWASSET_ID", callback);
}

// ---- pack

long CDBThumbTable::MoveTableFile(const std::string& from, const std::string& to)
{
    // The connection logs the code with its errno text.
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int CDBThumbTable::FillPacked(CDBThumbTable& packed, MaintenanceProgress* callback)
{
    CDBTableBase* assets = GetConnection()->GetTable(DBTableKind::Asset);
    if (!assets || !assets->IsOpen())
        return DB_STATUS_TABLE_MISSING;
    DATA4* assetData = assets->GetDataHandle();
    TAG4* order = assets->FindTag("F_ID_TAG");
    d4tagSelect(assetData, order ? order : assets->FindTag("ID_ND_TAG"));
    FIELD4* assetIdColumn = assets->FindColumn("ASSET_ID");
    int rc = d4top(assetData);
    for (; rc == r4success; rc = d4skip(assetData, 1)) {
        if (d4deleted(assetData))
            continue; // an asset marked deleted is gone
        CDBThumbRec thumb;
        int status = GetThumbnail(assets->GetFieldInt64(assetIdColumn), thumb);
        if (status == DB_STATUS_NOT_FOUND)
            continue;
        if (status == DB_STATUS_SUCCESS)
            status = packed.AddRecord(thumb);
        if (status != DB_STATUS_SUCCESS)
            return status;
        if (callback && !callback->Step(1))
            return DB_STATUS_CANCELLED;
    }
    if (rc < 0)
        return assets->ToStatus(rc);
    if (callback && !callback->Step(1))
        return DB_STATUS_CANCELLED;
    return packed.Reindex(0, nullptr);
}

int CDBThumbTable::SwapInPacked(const std::string& packedName, MaintenanceProgress* callback)
{
    const std::string ownName = GetAlias();
    const std::int64_t definitionId = definitionId_;
    const std::string asideName = "Old" + ownName;
    int status = CloseTable();
    if (status != DB_STATUS_SUCCESS)
        return status;
    // This table's files go aside, the new ones take their names; any failure puts them back.
    std::vector<std::string> aside, placed;
    long error = 0;
    for (const char* ext : kThumbTableExtensions) {
        const std::string own = TablePath(ownName.c_str(), ext), old = TablePath(asideName.c_str(), ext);
        RemoveQuietly(old);
        if (Exists(own) && (error = MoveTableFile(own, old)) != 0)
            break;
        if (Exists(old))
            aside.push_back(ext);
    }
    for (const char* ext : kThumbTableExtensions) {
        const std::string packed = TablePath(packedName.c_str(), ext), own = TablePath(ownName.c_str(), ext);
        if (error != 0 || !Exists(packed))
            continue;
        if ((error = MoveTableFile(packed, own)) == 0)
            placed.push_back(ext);
        if (callback)
            callback->Step(1);
    }
    if (error == 0 && (status = OpenTable(ownName.c_str(), 0)) == DB_STATUS_SUCCESS) {
        definitionId_ = definitionId;
        for (const std::string& ext : aside)
            RemoveQuietly(TablePath(asideName.c_str(), ext.c_str()));
        return DB_STATUS_SUCCESS;
    }
    if (error != 0)
        status = GetConnection()->RecordWindowsError(static_cast<int>(error));
    CloseTable();
    for (const std::string& ext : placed)
        RemoveQuietly(TablePath(ownName.c_str(), ext.c_str()));
    for (const std::string& ext : aside)
        MoveTableFile(TablePath(asideName.c_str(), ext.c_str()), TablePath(ownName.c_str(), ext.c_str()));
    OpenTable(ownName.c_str(), 0);
    definitionId_ = definitionId;
    return status;
}

int CDBThumbTable::PackThumbnails(MaintenanceProgress* callback)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    const std::string packedName = "Temp" + GetAlias();
    for (const char* ext : kThumbTableExtensions)
        RemoveQuietly(TablePath(packedName.c_str(), ext));
    CDBThumbTable packed(GetConnection());
    int status = packed.CreateTableAs(packedName.c_str(), 0);
    if (status == DB_STATUS_SUCCESS)
        status = packed.OpenTable(packedName.c_str(), 0);
    if (status == DB_STATUS_SUCCESS)
        status = FillPacked(packed, callback);
    int closed = packed.CloseTable();
    if (status == DB_STATUS_SUCCESS)
        status = closed;
    if (status == DB_STATUS_SUCCESS)
        status = SwapInPacked(packedName, callback);
    for (const char* ext : kThumbTableExtensions)
        RemoveQuietly(TablePath(packedName.c_str(), ext));
    if (callback)
        callback->Step(1);
    return status;
}
