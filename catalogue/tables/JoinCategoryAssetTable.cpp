#include "catalogue/tables/JoinCategoryAssetTable.h"

#include "catalogue/tables/AssetTable.h"
#include "catalogue/tables/CategoryTable.h"
#include "catalogue/tables/RelationQuery.h"
#include "catalogue/tables/TableDump.h"
#include "catalogue/tables/TempTable.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr const char* kCategoryAssetTableName = "JoinCategoryAsset";
constexpr const char* kCategoryAssetIdColumn = "ID";

// The Asset columns a category's asset list reads: file type, folder, name and sort order.
constexpr std::uint32_t kCategoryAssetMask = 23;
constexpr int kCategoryAssetCopyFlags = DB_CREATE_ID_NOT_NUMBERED | DB_CREATE_TS_NOT_STAMPED;

} // namespace

int CDBJoinCategoryAssetTable::Create()
{
    return CreateTableAs(kCategoryAssetTableName, 0);
}

int CDBJoinCategoryAssetTable::Open(int flag)
{
    return OpenTable(kCategoryAssetTableName, flag);
}

int CDBJoinCategoryAssetTable::GetTagInfo(DBTagList& tags, std::string& idColumn, const char*)
{
    tags.push_back({"CAT_ID_TAG", "CAT_ID", "", 0, 0});
    tags.push_back({"ASS_ID_TAG", "ASSET_ID", "", 0, 0});
    tags.push_back({"AID_ND_TAG", "ASSET_ID", ".NOT. DELETED()", 0, 0});
    tags.push_back({"CAJ_TAG", "STRZERO(CAT_ID, 10) + STRZERO(ASSET_ID, 10)", ".NOT. DELETED()", 0, 0});
    idColumn = kCategoryAssetIdColumn;
    return DB_STATUS_SUCCESS;
}

int CDBJoinCategoryAssetTable::CreateTableAs(const char* name, int flags)
{
    DBFieldList fields{{"CAT_ID", r4double, 8, 0, 0}, {"ASSET_ID", r4double, 8, 0, 0}, {"SORT_ORDER", r4int, 4, 0, 0}};
    DBTagList tags;
    std::string idColumn;
    GetTagInfo(tags, idColumn, nullptr);
    return CreateTable(kCategoryAssetIdColumn, &fields, &tags, name, flags);
}

int CDBJoinCategoryAssetTable::RestoreRecord(CDBTableBase* source, std::int64_t& lastId)
{
    return CopyCurrentRecordFrom(source, kCategoryAssetIdColumn, lastId);
}

void CDBJoinCategoryAssetTable::Notify()
{
    GetConnection()->MarkChanged(DB_CHANGE_CATEGORY_ASSETS);
}

// ---- pairs

int CDBJoinCategoryAssetTable::SeekPair(std::int64_t categoryId, std::int64_t assetId)
{
    if (!IsOpen())
        return e4info;
    DATA4* data = GetDataHandle();
    d4tagSelect(data, FindTag("CAJ_TAG"));
    char key[48];
    std::snprintf(key, sizeof key, "%010lld%010lld", static_cast<long long>(categoryId),
                  static_cast<long long>(assetId));
    return d4seek(data, key);
}

int CDBJoinCategoryAssetTable::FindRecord(std::int64_t categoryId, std::int64_t assetId, int& found)
{
    found = SeekPair(categoryId, assetId) == r4success ? 1 : 0;
    return DB_STATUS_SUCCESS;
}

int CDBJoinCategoryAssetTable::IsCategoryUsed(std::int64_t categoryId, int& used)
{
    used = 0;
    if (!IsOpen())
        return DB_STATUS_SUCCESS;
    d4tagSelect(GetDataHandle(), FindTag("CAT_ID_TAG"));
    used = SeekNumber(categoryId) == r4success ? 1 : 0;
    return DB_STATUS_SUCCESS;
}

int CDBJoinCategoryAssetTable::IsAssetCategorized(std::int64_t assetId, int& categorized, bool newSeek)
{
    categorized = 0;
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    DATA4* data = GetDataHandle();
    int rc = r4success;
    if (newSeek) {
        d4tagSelect(data, FindTag("ASS_ID_TAG"));
        rc = SeekNumber(assetId);
    }
    for (; rc == r4success; rc = SeekNextNumber(assetId)) {
        if (!d4deleted(data)) {
            categorized = 1;
            return DB_STATUS_SUCCESS;
        }
    }
    return rc < 0 ? ToStatus(rc) : DB_STATUS_SUCCESS;
}

int CDBJoinCategoryAssetTable::AddRecord(CDBJoinCategoryAssetRec& record, bool notify)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    if (SeekPair(record.categoryId, record.assetId) == r4success)
        return DB_STATUS_ALREADY_EXISTS;
    CDBTableBase* assets = GetConnection()->GetTable(DBTableKind::Asset);
    CDBTableBase* categories = GetConnection()->GetTable(DBTableKind::Category);
    if (!assets || !categories)
        return DB_STATUS_TABLE_MISSING;
    int status = assets->RequireID(record.assetId);
    if (status == DB_STATUS_SUCCESS)
        status = categories->RequireID(record.categoryId);
    if (status != DB_STATUS_SUCCESS)
        return status;
    DATA4* data = GetDataHandle();
    if ((status = ToStatus(d4appendStart(data, 0))) != DB_STATUS_SUCCESS)
        return status;
    d4blank(data);
    status = SetFieldInt64(FindColumn("CAT_ID"), record.categoryId);
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldInt64(FindColumn("ASSET_ID"), record.assetId);
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldLong(FindColumn("SORT_ORDER"), record.sortOrder);
    if (status == DB_STATUS_SUCCESS)
        status = ToStatus(d4append(data));
    if ((status = UnlockRecord(status)) != DB_STATUS_SUCCESS)
        return status;
    record.joinId = GetFieldInt64(FindColumn(kCategoryAssetIdColumn));
    if (notify)
        Notify();
    return DB_STATUS_SUCCESS;
}

int CDBJoinCategoryAssetTable::AddAssets(std::int64_t categoryId, const Int64IdList& assetIds)
{
    CDBJoinCategoryAssetRec record;
    record.categoryId = categoryId;
    const std::int32_t count = assetIds.Count();
    for (std::int32_t first = 0; first < count; first += kRowsPerHold) {
        const std::int32_t end = std::min(count, first + kRowsPerHold);
        const int status = WithTableHeld([&]() -> int {
            for (std::int32_t i = first; i < end; ++i) {
                record.assetId = assetIds.Data()[i];
                const int added = AddRecord(record, false);
                if (added != DB_STATUS_SUCCESS && added != DB_STATUS_ALREADY_EXISTS)
                    return added;
            }
            return DB_STATUS_SUCCESS;
        });
        if (status != DB_STATUS_SUCCESS)
            return status;
    }
    Notify();
    return DB_STATUS_SUCCESS;
}

int CDBJoinCategoryAssetTable::RemoveAssets(std::int64_t categoryId, const Int64IdList& assetIds)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    DATA4* data = GetDataHandle();
    int status = DB_STATUS_SUCCESS;
    for (std::int32_t i = 0; status == DB_STATUS_SUCCESS && i < assetIds.Count(); ++i) {
        const int rc = SeekPair(categoryId, assetIds.Data()[i]);
        if (rc < 0)
            status = ToStatus(rc);
        else if (rc == r4success && (status = LockRecord(d4recNo(data))) == DB_STATUS_SUCCESS)
            d4delete(data);
    }
    if ((status = UnlockRecord(status)) == DB_STATUS_SUCCESS)
        Notify();
    return status;
}

int CDBJoinCategoryAssetTable::RemoveRowsOf(const char* tag, std::int64_t id, bool& found)
{
    found = false;
    DATA4* data = GetDataHandle();
    d4tagSelect(data, FindTag(tag));
    int rc = SeekNumber(id);
    for (; rc == r4success; rc = SeekNextNumber(id)) {
        found = true;
        if (d4deleted(data))
            continue;
        int status = LockRecord(d4recNo(data));
        if (status != DB_STATUS_SUCCESS)
            return status;
        d4delete(data);
        if ((status = UnlockRecord(DB_STATUS_SUCCESS)) != DB_STATUS_SUCCESS)
            return status;
    }
    return rc < 0 ? ToStatus(rc) : DB_STATUS_SUCCESS;
}

int CDBJoinCategoryAssetTable::UncategorizeAssets(const Int64IdList& assetIds)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    for (std::int32_t i = 0; i < assetIds.Count(); ++i) {
        bool found = false;
        const int status = RemoveRowsOf("ASS_ID_TAG", assetIds.Data()[i], found);
        if (status != DB_STATUS_SUCCESS)
            return status;
    }
    Notify();
    return DB_STATUS_SUCCESS;
}

int CDBJoinCategoryAssetTable::RemoveAllOf(const char* tag, std::int64_t id)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    bool found = false;
    int status = RemoveRowsOf(tag, id, found);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (!found)
        return DB_STATUS_NOT_FOUND;
    Notify();
    return DB_STATUS_SUCCESS;
}

int CDBJoinCategoryAssetTable::RemoveAsset(std::int64_t assetId)
{
    return RemoveAllOf("ASS_ID_TAG", assetId);
}

int CDBJoinCategoryAssetTable::RemoveCategory(std::int64_t categoryId)
{
    return RemoveAllOf("CAT_ID_TAG", categoryId);
}

int CDBJoinCategoryAssetTable::GetSortOrder(std::int64_t categoryId, std::int64_t assetId, std::int32_t& sortOrder)
{
    const int rc = SeekPair(categoryId, assetId);
    if (rc < 0)
        return ToStatus(rc);
    if (rc != r4success)
        return DB_STATUS_NOT_FOUND;
    sortOrder = GetFieldInt(FindColumn("SORT_ORDER"));
    return DB_STATUS_SUCCESS;
}

int CDBJoinCategoryAssetTable::SetSortOrder(std::int64_t categoryId, std::int64_t assetId, std::int32_t sortOrder)
{
    const int rc = SeekPair(categoryId, assetId);
    if (rc < 0)
        return ToStatus(rc);
    if (rc != r4success)
        return DB_STATUS_NOT_FOUND;
    int status = LockRecord(d4recNo(GetDataHandle()));
    if (status != DB_STATUS_SUCCESS)
        return status;
    status = SetFieldLong(FindColumn("SORT_ORDER"), sortOrder);
    if (status == DB_STATUS_SUCCESS)
        status = WriteRecord();
    if ((status = UnlockRecord(status)) == DB_STATUS_SUCCESS)
        Notify();
    return status;
}

int CDBJoinCategoryAssetTable::GetAssetLinks(std::int64_t assetId, JoinCategoryAssetRecCollection& links)
{
    const std::string query = "ASSET_ID = " + std::to_string(assetId) + " .AND. .NOT. DELETED()";
    RelationQuery relation(*this);
    int status = relation.SetQuery(query.c_str());
    if (status != DB_STATUS_SUCCESS)
        return status;
    return relation.ForEach([&]() -> int {
        auto link = std::make_unique<CDBJoinCategoryAssetRec>();
        link->joinId = GetFieldInt64(FindColumn(kCategoryAssetIdColumn));
        link->assetId = GetFieldInt64(FindColumn("ASSET_ID"));
        link->categoryId = GetFieldInt64(FindColumn("CAT_ID"));
        link->sortOrder = GetFieldInt(FindColumn("SORT_ORDER"));
        link->TS = GetTimeStamp();
        if (links.Add(link->joinId, link.get()) && links.IsOwning())
            link.release();
        return DB_STATUS_SUCCESS;
    });
}

int CDBJoinCategoryAssetTable::GetCategoryAssets(std::int64_t categoryId, CollectionClass<CDBAssetRec>& assets)
{
    auto* assetTable = dynamic_cast<CDBAssetTable*>(GetConnection()->GetTable(DBTableKind::Asset));
    if (!assetTable)
        return DB_STATUS_TABLE_MISSING;
    const std::string query = "CAT_ID = " + std::to_string(categoryId) + " .AND. .NOT. DELETED()";
    RelationQuery relation(*this);
    int status = relation.SetQuery(query.c_str());
    if (status != DB_STATUS_SUCCESS)
        return status;
    return relation.ForEach([&]() -> int {
        const std::int64_t assetId = GetFieldInt64(FindColumn("ASSET_ID"));
        int found = 0;
        int status = assetTable->FindByID(assetId, found, 1);
        // A link whose asset is gone lists nothing rather than an empty asset.
        if (status != DB_STATUS_SUCCESS || !found || assets.Find(assetId))
            return status;
        auto asset = std::make_unique<CDBAssetRec>();
        if ((status = assetTable->ReadAssetRecord(*asset, kCategoryAssetMask, 0)) != DB_STATUS_SUCCESS)
            return status;
        if (assets.Add(assetId, asset.get()) && assets.IsOwning())
            asset.release();
        return DB_STATUS_SUCCESS;
    });
}

int CDBJoinCategoryAssetTable::GetCategoriesOfAsset(std::int64_t assetId, Int64IdList& categoryIds, int)
{
    categoryIds.Clear();
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    d4tagSelect(GetDataHandle(), FindTag("AID_ND_TAG"));
    FIELD4* category = FindColumn("CAT_ID");
    int rc = SeekNumber(assetId);
    for (; rc == r4success; rc = SeekNextNumber(assetId))
        categoryIds.Add(GetFieldInt64(category));
    return rc < 0 ? ToStatus(rc) : DB_STATUS_SUCCESS;
}

// ---- merging

int CDBJoinCategoryAssetTable::FindExisting(CDBTableBase* source, int& found, std::int64_t& oldId, std::int64_t& newId)
{
    found = 0;
    oldId = source->GetFieldInt64(source->FindColumn(kCategoryAssetIdColumn));
    const std::int64_t category =
        MergedId(GetConnection()->GetTable(DBTableKind::Category), source->GetFieldInt64(source->FindColumn("CAT_ID")));
    const std::int64_t asset =
        MergedId(GetConnection()->GetTable(DBTableKind::Asset), source->GetFieldInt64(source->FindColumn("ASSET_ID")));
    if (asset == -1)
        return DB_STATUS_RECORD_DROPPED;
    // Deleted rows match too (the update restores them): walked on the unfiltered ASS_ID_TAG.
    d4tagSelect(GetDataHandle(), FindTag("ASS_ID_TAG"));
    FIELD4* categoryColumn = FindColumn("CAT_ID");
    int rc = SeekNumber(asset);
    for (; rc == r4success; rc = SeekNextNumber(asset)) {
        if (GetFieldInt64(categoryColumn) == category) {
            found = 1;
            newId = GetFieldInt64(FindColumn(kCategoryAssetIdColumn));
            return DB_STATUS_SUCCESS;
        }
    }
    return rc < 0 ? ToStatus(rc) : DB_STATUS_SUCCESS;
}

int CDBJoinCategoryAssetTable::UpdateExisting(CDBTableBase* source, std::int64_t newId, int)
{
    int status = UndeleteByID(newId);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if ((status = LockRecord(d4recNo(GetDataHandle()))) != DB_STATUS_SUCCESS)
        return status;
    status = SetFieldLong(FindColumn("SORT_ORDER"), source->GetFieldInt(source->FindColumn("SORT_ORDER")));
    if (status == DB_STATUS_SUCCESS)
        status = WriteRecord();
    return UnlockRecord(status);
}

int CDBJoinCategoryAssetTable::AppendNew(CDBTableBase* source, std::int64_t& newId, int)
{
    const std::int64_t category =
        MergedId(GetConnection()->GetTable(DBTableKind::Category), source->GetFieldInt64(source->FindColumn("CAT_ID")));
    const std::int64_t asset =
        MergedId(GetConnection()->GetTable(DBTableKind::Asset), source->GetFieldInt64(source->FindColumn("ASSET_ID")));
    int status = CopyCurrentRecordFrom(source, kCategoryAssetIdColumn, newId);
    if (status == DB_STATUS_SUCCESS)
        status = LockRecord(d4recNo(GetDataHandle()));
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldInt64(FindColumn("CAT_ID"), category);
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldInt64(FindColumn("ASSET_ID"), asset);
    if (status == DB_STATUS_SUCCESS)
        status = WriteRecord();
    return UnlockRecord(status);
}

// ---- copies

int CDBJoinCategoryAssetTable::ExportAssetLinksToXml(xmlCatalog* catalog, const Int64IdList& assetIds,
                                                     int progressNumber, ProgressQueue* queue)
{
    if (!catalog)
        return DB_STATUS_BAD_ARGUMENT;
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    int status = PostExportStart(progressNumber, queue);
    if (status != DB_STATUS_SUCCESS)
        return status;
    return ExportRowsOfAssets(*this, assetIds, catalog);
}

int CDBJoinCategoryAssetTable::CopyTableForAssets(const char* folder, const Int64IdList& assetIds,
                                                  MaintenanceProgress* callback)
{
    return CopyRowsOfAssetsToFolder(*this, folder, assetIds, kCategoryAssetCopyFlags, callback);
}

int CDBJoinCategoryAssetTable::CopyTableRenumbered(const char* folder, int, std::int64_t rootId, const char* name,
                                                   MaintenanceProgress* callback)
{
    if (!folder)
        return DB_STATUS_BAD_ARGUMENT;
    CDBTableBase* moves = GetConnection()->GetTable(DBTableKind::AssetMoveWork);
    CDBTableBase* categories = GetConnection()->GetTable(DBTableKind::Category);
    if (!moves || !moves->IsOpen() || !categories || !categories->IsOpen())
        return DB_STATUS_NO_MOVE_TABLE;
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    CDBJoinCategoryAssetTable copy(GetConnection());
    int status = copy.CreateTableAs(nullptr, kCategoryAssetCopyFlags);
    if (status == DB_STATUS_SUCCESS) {
        RelationQuery relation(*this);
        status = relation.AddSlave(*moves, "ASSET_ID", "ASS_ID_TAG");
        if (status == DB_STATUS_SUCCESS && rootId != 0)
            status = relation.AddSlave(*categories, "CAT_ID", "ID_TAG");
        if (status == DB_STATUS_SUCCESS)
            status = relation.SetQuery(".NOT. DELETED()");
        FIELD4* newAsset = moves->FindColumn("NWASSET_ID");
        FIELD4* root = categories->FindColumn("CAT_ROOTID");
        if (status == DB_STATUS_SUCCESS)
            status = relation.ForEach([&]() -> int {
                if (rootId != 0 && categories->GetFieldInt64(root) == rootId)
                    return DB_STATUS_SUCCESS;
                int s = copy.CopyCurrentRecordFrom(this);
                if (s == DB_STATUS_SUCCESS)
                    s = copy.SetFieldInt64(copy.FindColumn("ASSET_ID"), moves->GetFieldInt64(newAsset));
                if (s == DB_STATUS_SUCCESS)
                    s = copy.WriteRecord();
                return s;
            });
    }
    const std::string alias = GetAlias();
    return WriteTemporaryCopy(copy, status, folder, name && *name ? name : alias.c_str(), callback);
}
