// The values of list fields and the search's index tables of (field, item) pairs.

#include "catalogue/tables/LookupValueTables.h"

#include "catalogue/tables/RelationQuery.h"
#include "platform/xbase/KeyWalk.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kValueTable = "LookupValueItem";
constexpr const char* kValueId = "LV_ITEM_ID";
constexpr const char* kLookupValueFieldId = "FLD_SET_ID";
constexpr const char* kAssetId = "ASSET_ID";
constexpr const char* kLookupValueItemId = "LLITEM_ID";
constexpr const char* kPairKey = "FSF_LLI_CB";
constexpr const char* kAssetFieldTag = "AFSFID_TAG";
constexpr const char* kLookupValueLive = ".NOT. DELETED()";
constexpr std::int64_t kTenDigits = 10'000'000'000LL;
// Copies keep the rows' ids and time stamps.
constexpr int kLookupValueCopyFlags = DB_CREATE_ID_NOT_NUMBERED | DB_CREATE_TS_NOT_STAMPED;

// The 20-character key of AFSFID_TAG; false for ids that ten digits cannot hold.
bool AssetFieldKey(std::int64_t assetId, std::int64_t fieldId, std::string& key)
{
    if (assetId < 0 || fieldId < 0 || assetId >= kTenDigits || fieldId >= kTenDigits)
        return false;
    char text[32];
    std::snprintf(text, sizeof text, "%010" PRId64 "%010" PRId64, assetId, fieldId);
    key = text;
    return true;
}

} // namespace

std::string LookupValueKey(std::int64_t fieldId, std::int64_t itemId)
{
    char text[48];
    std::snprintf(text, sizeof text, "%017" PRId64 "%017" PRId64, fieldId, itemId);
    return text;
}

int CDBLookupValueItemTable::Create()
{
    return CreateTableAs(kValueTable, 0);
}

int CDBLookupValueItemTable::Open(int flag)
{
    return OpenTable(kValueTable, flag);
}

int CDBLookupValueItemTable::GetTagInfo(DBTagList& tags, std::string& idColumn, const char*)
{
    tags.push_back({"FSF_ID_TAG", kLookupValueFieldId, "", 0, 0});
    tags.push_back({"ASS_ID_TAG", kAssetId, "", 0, 0});
    tags.push_back({"LLI_ID_TAG", kLookupValueItemId, "", 0, 0});
    tags.push_back({kAssetFieldTag, "STRZERO(ASSET_ID,10)+STRZERO(FLD_SET_ID,10)", kLookupValueLive, 0, 0});
    tags.push_back({"AID_ND_TAG", kAssetId, kLookupValueLive, 0, 0});
    tags.push_back({"LLIT_ND_TG", kLookupValueItemId, kLookupValueLive, 0, 0});
    tags.push_back({"FSF_LLI_TG", kPairKey, "", 0, 0});
    idColumn = kValueId;
    return DB_STATUS_SUCCESS;
}

int CDBLookupValueItemTable::CreateTableAs(const char* name, int flags)
{
    DBFieldList fields{{kLookupValueFieldId, r4double, 8, 0, 0},
                       {kAssetId, r4double, 8, 0, 0},
                       {kLookupValueItemId, r4double, 8, 0, 0},
                       {kPairKey, r4str, 38, 0, 0}};
    DBTagList tags;
    std::string idColumn;
    GetTagInfo(tags, idColumn, nullptr);
    return CreateTable(kValueId, &fields, &tags, name, flags);
}

int CDBLookupValueItemTable::MergeFromTable(CDBTableBase*, int, MaintenanceProgress* callback)
{
    return SkipTableMerge(callback);
}

int CDBLookupValueItemTable::RestoreRecord(CDBTableBase* source, std::int64_t& lastId)
{
    return CopyCurrentRecordFrom(source, kValueId, lastId);
}

int CDBLookupValueItemTable::AddRecord(CDBLookupValueItemRec& record)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    int status = RequireIn(DBTableKind::FieldSetField, record.fieldId);
    if (status == DB_STATUS_SUCCESS)
        status = RequireIn(DBTableKind::Asset, record.assetId);
    if (status == DB_STATUS_SUCCESS)
        status = RequireIn(DBTableKind::LookupListItem, record.itemId);
    if (status != DB_STATUS_SUCCESS)
        return status;
    DATA4* data = GetDataHandle();
    if ((status = ToStatus(d4appendStart(data, 0))) != DB_STATUS_SUCCESS)
        return status;
    d4blank(data);
    status = SetFieldInt64(FindColumn(kLookupValueFieldId), record.fieldId);
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldInt64(FindColumn(kAssetId), record.assetId);
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldInt64(FindColumn(kLookupValueItemId), record.itemId);
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldString(FindColumn(kPairKey), LookupValueKey(record.fieldId, record.itemId).c_str());
    if (status == DB_STATUS_SUCCESS)
        status = ToStatus(d4append(data));
    if (status == DB_STATUS_SUCCESS) {
        record.valueId = GetFieldInt64(FindColumn(kValueId));
        record.TS = GetTimeStamp();
    }
    // The engine keeps a new record locked for its appender.
    return UnlockRecord(status);
}

int CDBLookupValueItemTable::AddRecord(std::int64_t assetId, std::int64_t fieldId, std::int64_t itemId)
{
    CDBLookupValueItemRec record;
    record.assetId = assetId;
    record.fieldId = fieldId;
    record.itemId = itemId;
    return AddRecord(record);
}

int CDBLookupValueItemTable::RowsOf(std::int64_t assetId, std::int64_t fieldId, std::vector<long>& rows)
{
    std::string key;
    if (!AssetFieldKey(assetId, fieldId, key))
        return DB_STATUS_BAD_ARGUMENT;
    DATA4* data = GetDataHandle();
    d4tagSelect(data, FindTag(kAssetFieldTag));
    int rc = d4seek(data, key.c_str());
    for (; rc == r4success; rc = d4seekNext(data, key.c_str()))
        rows.push_back(d4recNo(data));
    return rc < 0 ? ToStatus(rc) : DB_STATUS_SUCCESS;
}

int CDBLookupValueItemTable::RewriteItem(long recNo, std::int64_t itemId)
{
    DATA4* data = GetDataHandle();
    int status = ToStatus(d4go(data, recNo));
    if (status == DB_STATUS_SUCCESS)
        status = LockRecord(recNo);
    if (status != DB_STATUS_SUCCESS)
        return status;
    const std::int64_t fieldId = GetFieldInt64(FindColumn(kLookupValueFieldId));
    status = SetFieldInt64(FindColumn(kLookupValueItemId), itemId);
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldString(FindColumn(kPairKey), LookupValueKey(fieldId, itemId).c_str());
    if (status == DB_STATUS_SUCCESS)
        status = WriteRecord();
    return status;
}

int CDBLookupValueItemTable::SetItemIDs(std::int64_t assetId, std::int64_t fieldId, const CDBIDVector& items)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    const std::int32_t count = items.Count();
    if (count == 0)
        return DB_STATUS_SUCCESS; // a field is cleared with DeleteByAssetAndField
    std::vector<long> rows;
    int status = RowsOf(assetId, fieldId, rows);
    std::int32_t used = 0;
    // The rows there are take the first items; rows beyond the list go.
    for (long recNo : rows) {
        if (status != DB_STATUS_SUCCESS)
            break;
        if (used < count) {
            status = RewriteItem(recNo, items.Data()[used++]);
            continue;
        }
        if ((status = ToStatus(d4go(GetDataHandle(), recNo))) == DB_STATUS_SUCCESS &&
            (status = LockRecord(recNo)) == DB_STATUS_SUCCESS) {
            d4delete(GetDataHandle());
            status = WriteRecord();
        }
    }
    status = UnlockRecord(status);
    for (; status == DB_STATUS_SUCCESS && used < count; ++used)
        status = AddRecord(assetId, fieldId, items.Data()[used]);
    return status;
}

int CDBLookupValueItemTable::GetItemIDs(std::int64_t assetId, std::int64_t fieldId, CDBIDVector& items)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    std::vector<long> rows;
    int status = RowsOf(assetId, fieldId, rows);
    for (std::size_t i = 0; status == DB_STATUS_SUCCESS && i < rows.size(); ++i) {
        if ((status = ToStatus(d4go(GetDataHandle(), rows[i]))) == DB_STATUS_SUCCESS)
            items.Add(GetFieldInt64(FindColumn(kLookupValueItemId)));
    }
    return status;
}

int CDBLookupValueItemTable::GetItemsOfAssetField(std::int64_t assetId, std::int64_t fieldId, Int64IdList& items)
{
    items.Clear();
    return GetItemIDs(assetId, fieldId, items);
}

int CDBLookupValueItemTable::HasValue(std::int64_t assetId, std::int64_t fieldId, int& has)
{
    has = 0;
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    std::string key;
    if (!AssetFieldKey(assetId, fieldId, key))
        return DB_STATUS_BAD_ARGUMENT;
    DATA4* data = GetDataHandle();
    TAG4* selected = d4tagSelected(data);
    const long recNo = d4recNo(data);
    d4tagSelect(data, FindTag(kAssetFieldTag));
    int rc = d4seek(data, key.c_str());
    if (rc == r4success)
        has = 1;
    d4tagSelect(data, selected);
    if (recNo > 0 && recNo <= d4recCount(data))
        d4go(data, recNo);
    return rc < 0 ? ToStatus(rc) : DB_STATUS_SUCCESS;
}

int CDBLookupValueItemTable::HasItemValue(std::int64_t assetId, std::int64_t fieldId, std::int64_t itemId, int& has)
{
    has = 0;
    const std::string query = std::string(kAssetId) + " = " + std::to_string(assetId) + " .AND. " +
                              kLookupValueFieldId + " = " + std::to_string(fieldId) + " .AND. " + kLookupValueItemId +
                              " = " + std::to_string(itemId) + " .AND. " + kLookupValueLive;
    std::int64_t id = 0;
    return FindFirstId(*this, query, kValueId, has, id);
}

int CDBLookupValueItemTable::GetIDsByField(std::int64_t fieldId, CDBIDVector& ids)
{
    RelationQuery relation(*this);
    int status = relation.SetQuery(
        (std::string(kLookupValueFieldId) + " = " + std::to_string(fieldId) + " .AND. " + kLookupValueLive).c_str());
    if (status != DB_STATUS_SUCCESS)
        return status;
    FIELD4* id = FindColumn(kValueId);
    return relation.ForEach([&]() -> int {
        ids.Add(GetFieldInt64(id));
        return DB_STATUS_SUCCESS;
    });
}

int CDBLookupValueItemTable::GetAssetsOfPairKeys(const std::vector<std::string>& keys,
                                                 std::vector<std::pair<std::int64_t, std::size_t>>& rows)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    if (keys.empty())
        return DB_STATUS_SUCCESS;
    TAG4* tag = FindTag("FSF_LLI_TG");
    if (!tag)
        return DB_STATUS_TABLE_MISSING;
    // The rows of each pair are found on the tag alone (its keys begin with the pair's, the
    // column being wider), then read once, in record order, so that they come in blocks.
    const auto width = static_cast<std::size_t>(t4keyLength(tag));
    std::vector<std::pair<long, std::size_t>> found;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string& key = keys[i];
        if (key.size() > width)
            continue;
        const int rc = t4walkKeys(tag, key.data(), static_cast<int>(key.size()), [&](const char* entry, long recNo) {
            if (std::memcmp(entry, key.data(), key.size()) != 0)
                return 1;
            found.emplace_back(recNo, i);
            return 0;
        });
        if (rc < 0)
            return ToStatus(rc);
    }
    std::sort(found.begin(), found.end());
    std::vector<long> recNos;
    for (const auto& f : found)
        if (recNos.empty() || recNos.back() != f.first)
            recNos.push_back(f.first);
    DATA4* data = GetDataHandle();
    FIELD4* asset = FindColumn(kAssetId);
    FIELD4* pair = FindColumn(kPairKey);
    auto next = found.begin();
    std::string column;
    const int rc = d4walkRecords(data, recNos.data(), recNos.size(), [&] {
        const long recNo = d4recNo(data);
        const auto first = next;
        while (next != found.end() && next->first == recNo)
            ++next;
        if (d4deleted(data))
            return 0;
        // A row changed since its key was read counts for the pair it holds now only.
        GetFieldString(pair, column);
        for (auto f = first; f != next; ++f)
            if (column.compare(0, keys[f->second].size(), keys[f->second]) == 0)
                rows.emplace_back(GetFieldInt64(asset), f->second);
        return 0;
    });
    return rc < 0 ? ToStatus(rc) : DB_STATUS_SUCCESS;
}

int CDBLookupValueItemTable::DeleteRun(const char* tagName, std::int64_t key)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    DATA4* data = GetDataHandle();
    d4tagSelect(data, FindTag(tagName));
    // The tag holds live rows only: each delete takes a row out, the next seek finds the next.
    int rc = SeekNumber(key);
    int status = DB_STATUS_SUCCESS;
    int deleted = 0;
    for (; rc == r4success && status == DB_STATUS_SUCCESS; rc = SeekNumber(key)) {
        if ((status = LockRecord(d4recNo(data))) != DB_STATUS_SUCCESS)
            break;
        d4delete(data);
        status = UnlockRecord(WriteRecord());
        ++deleted;
    }
    if (rc < 0)
        return ToStatus(rc);
    if (status == DB_STATUS_SUCCESS && deleted == 0)
        return DB_STATUS_NOT_FOUND;
    return status;
}

int CDBLookupValueItemTable::DeleteByAsset(std::int64_t assetId)
{
    return DeleteRun("AID_ND_TAG", assetId);
}

int CDBLookupValueItemTable::DeleteByLookupListItem(std::int64_t itemId)
{
    int status = DeleteRun("LLIT_ND_TG", itemId);
    return status == DB_STATUS_NOT_FOUND ? DB_STATUS_SUCCESS : status;
}

int CDBLookupValueItemTable::DeleteByAssetAndField(std::int64_t assetId, std::int64_t fieldId)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    std::vector<long> rows;
    int status = RowsOf(assetId, fieldId, rows);
    for (std::size_t i = 0; status == DB_STATUS_SUCCESS && i < rows.size(); ++i) {
        if ((status = ToStatus(d4go(GetDataHandle(), rows[i]))) == DB_STATUS_SUCCESS &&
            (status = LockRecord(rows[i])) == DB_STATUS_SUCCESS) {
            d4delete(GetDataHandle());
            status = UnlockRecord(WriteRecord());
        }
    }
    return status;
}

// ---- copies

int CDBLookupValueItemTable::ExportAssetsToXml(xmlCatalog* document, const Int64IdList& assetIds, int progressNumber,
                                               ProgressQueue* queue)
{
    if (!document)
        return DB_STATUS_BAD_ARGUMENT;
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    const int status = PostExportStart(progressNumber, queue);
    return status == DB_STATUS_SUCCESS ? ExportRowsOfAssets(*this, assetIds, document) : status;
}

int CDBLookupValueItemTable::CopyAssetsToFolder(const char* folder, const Int64IdList& assetIds,
                                                MaintenanceProgress* callback)
{
    return CopyRowsOfAssetsToFolder(*this, folder, assetIds, kLookupValueCopyFlags, callback);
}

int CDBLookupValueItemTable::CopyToFolderWithNewAssetIDs(const char* folder, int, const char* name,
                                                         MaintenanceProgress* callback)
{
    if (!folder)
        return DB_STATUS_BAD_ARGUMENT;
    CDBTableBase* moves = GetConnection()->GetTable(DBTableKind::AssetMoveWork);
    if (!moves || !moves->IsOpen())
        return DB_STATUS_NO_MOVE_TABLE;
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    CDBLookupValueItemTable copy(GetConnection());
    int status = copy.CreateTableAs(nullptr, kLookupValueCopyFlags);
    if (status == DB_STATUS_SUCCESS) {
        d4tagSelect(GetDataHandle(), FindTag("ID_ND_TAG"));
        RelationQuery relation(*this);
        status = relation.AddSlave(*moves, kAssetId, "ASS_ID_TAG");
        if (status == DB_STATUS_SUCCESS)
            status = relation.SetQuery(kLookupValueLive);
        FIELD4* newAsset = moves->FindColumn("NWASSET_ID");
        if (status == DB_STATUS_SUCCESS)
            status = relation.ForEach([&] {
                int copied = copy.CopyCurrentRecordFrom(this);
                if (copied == DB_STATUS_SUCCESS)
                    copied = copy.SetFieldInt64(copy.FindColumn(kAssetId), moves->GetFieldInt64(newAsset));
                return copied == DB_STATUS_SUCCESS ? copy.WriteRecord() : copied;
            });
    }
    const std::string alias = GetAlias();
    return WriteTemporaryCopy(copy, status, folder, name && *name ? name : alias.c_str(), callback);
}

// ======== the search's index tables

int CDBLookupValueIndexTable::CreateTableAs(const char* name, int flags)
{
    DBFieldList fields{{kLookupValueFieldId, r4double, 8, 0, 0}, {kLookupValueItemId, r4double, 8, 0, 0}};
    DBTagList tags{{"FSF_ID_TAG", kLookupValueFieldId, "", 0, 0},
                   {"LLI_ID_TAG", kLookupValueItemId, "", 0, 0},
                   {"FSFLLVITAG", "STRZERO(FLD_SET_ID,17)+STRZERO(LLITEM_ID,17)", "", 0, 0}};
    return CreateTable("ID", &fields, &tags, name, flags);
}

int CDBLookupValueIndexTable::HasPair(std::int64_t fieldId, std::int64_t itemId, int& has)
{
    has = 0;
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    TAG4* tag = FindTag("FSFLLVITAG");
    if (!tag)
        return DB_STATUS_TERMINATED;
    DATA4* data = GetDataHandle();
    d4tagSelect(data, tag);
    int rc = d4seek(data, LookupValueKey(fieldId, itemId).c_str());
    if (rc == r4success)
        has = 1;
    return rc < 0 ? ToStatus(rc) : DB_STATUS_SUCCESS;
}

int CDBLookupValueIndexTable::AddPair(std::int64_t fieldId, std::int64_t itemId)
{
    int has = 0;
    int status = HasPair(fieldId, itemId, has);
    if (status != DB_STATUS_SUCCESS || has)
        return status;
    DATA4* data = GetDataHandle();
    if ((status = ToStatus(d4appendStart(data, 0))) != DB_STATUS_SUCCESS)
        return status;
    d4blank(data);
    status = SetFieldInt64(FindColumn(kLookupValueFieldId), fieldId);
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldInt64(FindColumn(kLookupValueItemId), itemId);
    if (status == DB_STATUS_SUCCESS)
        status = ToStatus(d4append(data));
    return UnlockRecord(status);
}

int CDBLookupValueIndexTable::GetPairKeys(std::vector<std::string>& keys)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    DATA4* data = GetDataHandle();
    d4tagSelect(data, nullptr);
    FIELD4* field = FindColumn(kLookupValueFieldId);
    FIELD4* item = FindColumn(kLookupValueItemId);
    int rc = d4top(data);
    for (; rc == r4success; rc = d4skip(data, 1)) {
        if (GetFieldInt64(item) > 0)
            keys.push_back(LookupValueKey(GetFieldInt64(field), GetFieldInt64(item)));
    }
    return rc == r4eof ? DB_STATUS_SUCCESS : ToStatus(rc);
}

bool AddLookupValueIndexTable(LookupValueIndexTableList& list, CDBLookupValueIndexTable* table)
{
    return list.Add(list.GetCount() + 1, table);
}

void ResetLookupValueMatchCounts(LookupValueIndexTableList& list)
{
    for (std::int32_t i = 0; i < list.GetCount(); ++i)
        list.GetAt(i)->matchCount = 0;
}

void CountLookupValueMatches(LookupValueIndexTableList& list)
{
    for (std::int32_t i = 0; i < list.GetCount(); ++i) {
        CDBLookupValueIndexTable* table = list.GetAt(i);
        if (table->IsOpen() && table->GetFieldInt64(table->FindColumn(kLookupValueItemId)) > 0)
            ++table->matchCount;
    }
}

bool AllLookupValueCriteriaMet(LookupValueIndexTableList& list)
{
    for (std::int32_t i = 0; i < list.GetCount(); ++i) {
        CDBLookupValueIndexTable* table = list.GetAt(i);
        const bool allItems = (table->allItems & 1) != 0;
        const long needed = allItems && table->IsOpen() ? d4recCount(table->GetDataHandle()) : 1;
        if (table->matchCount < needed)
            return false;
    }
    return true;
}
