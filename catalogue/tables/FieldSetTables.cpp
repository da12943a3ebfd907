// The FieldSetDefn table: reading, listing, adding and renaming field sets, the client-id map and
// the merge hooks.

#include "catalogue/tables/FieldSetTables.h"

#include "catalogue/tables/RelationQuery.h"
#include "platform/base/Text.h"

namespace {

constexpr const char* kDefnTable = "FieldSetDefn";
constexpr const char* kDefnId = "FSD_ID";
constexpr const char* kLiveIdTag = "ID_ND_TAG";
constexpr const char* kClientTag = "FSC_ID_TAG";
constexpr const char* kLive = ".NOT. DELETED()";
constexpr std::size_t kNameWidth = 255;

std::string StoredName(const std::string& text)
{
    return text.substr(0, Utf8CutLength(text.data(), text.size(), kNameWidth));
}

FILETIME StampOf(CDBTableBase& table)
{
    FILETIME stamp{};
    table.GetDateTime(nullptr, stamp);
    return stamp;
}

constexpr std::int64_t kDecimalIdLimit = 99999;
constexpr int kBase36Digits = 6;

} // namespace

bool FieldColumnNameForId(std::int64_t id, std::string& name)
{
    name.clear();
    if (id < 1)
        return false;
    if (id <= kDecimalIdLimit) {
        std::string digits = std::to_string(id);
        name = "COL" + std::string(5 - digits.size(), '0') + digits;
        return true;
    }
    std::string digits(kBase36Digits, '0');
    for (int i = kBase36Digits - 1; i >= 0 && id > 0; --i, id /= 36)
        digits[static_cast<std::size_t>(i)] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[id % 36];
    if (id > 0)
        return false; // more than six base-36 digits
    name = "C_" + digits;
    return true;
}

int CDBFieldSetDefnTable::Create()
{
    return CreateTableAs(kDefnTable, 0);
}

int CDBFieldSetDefnTable::Open(int flag)
{
    return OpenTable(kDefnTable, flag);
}

int CDBFieldSetDefnTable::GetTagInfo(DBTagList& tags, std::string& idColumn, const char*)
{
    tags.push_back({kClientTag, "CLIENT_ID", kLive, 0, 0});
    idColumn = kDefnId;
    return DB_STATUS_SUCCESS;
}

int CDBFieldSetDefnTable::CreateTableAs(const char* name, int flags)
{
    DBFieldList fields{{"NAME", r4str, 255, 0, 0}, {"CLIENT_ID", r4int, 10, 0, 0}};
    DBTagList tags;
    std::string idColumn;
    GetTagInfo(tags, idColumn, nullptr);
    return CreateTable(kDefnId, &fields, &tags, name, flags);
}

int CDBFieldSetDefnTable::ReadRecord(CDBFieldSetDefnRec& record)
{
    record.definitionId = GetFieldInt64(FindColumn(kDefnId));
    GetFieldString(FindColumn("NAME"), record.name);
    record.clientId = GetFieldInt(FindColumn("CLIENT_ID"));
    record.TS = DBFileTime(StampOf(*this));
    return DB_STATUS_SUCCESS;
}

int CDBFieldSetDefnTable::LoadCache()
{
    cache_.RemoveAll();
    return ForEachLiveRecord([this]() -> int {
        auto* record = new CDBFieldSetDefnRec;
        ReadRecord(*record);
        if (!cache_.Add(record->definitionId, record)) {
            delete record;
            return DB_STATUS_DUPLICATE_KEY;
        }
        return DB_STATUS_SUCCESS;
    });
}

int CDBFieldSetDefnTable::GetFieldSetDefnList(FieldSetDefnRecCollection& sets)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    int status = LoadCache();
    for (std::int32_t i = 0; status == DB_STATUS_SUCCESS && i < cache_.GetCount(); ++i) {
        auto* copy = new CDBFieldSetDefnRec(*cache_.GetAt(i));
        if (!sets.Add(copy->definitionId, copy)) {
            delete copy;
            status = DB_STATUS_DUPLICATE_KEY;
        }
    }
    return status;
}

int CDBFieldSetDefnTable::GetFieldSetDefnIDsOrderByClientID(std::map<std::int32_t, std::int64_t>& ids)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    DATA4* data = GetDataHandle();
    d4tagSelect(data, FindTag(kClientTag));
    int rc = d4top(data);
    for (; rc == r4success; rc = d4skip(data, 1))
        ids[GetFieldInt(FindColumn("CLIENT_ID"))] = GetFieldInt64(FindColumn(kDefnId));
    return rc < 0 ? ToStatus(rc) : DB_STATUS_SUCCESS;
}

int CDBFieldSetDefnTable::AddRecord(CDBFieldSetDefnRec& record)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    DATA4* data = GetDataHandle();
    int status = ToStatus(d4appendStart(data, 0));
    if (status != DB_STATUS_SUCCESS)
        return status;
    d4blank(data);
    status = SetFieldText(FindColumn("NAME"), StoredName(record.name));
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldLong(FindColumn("CLIENT_ID"), record.clientId);
    if (status == DB_STATUS_SUCCESS)
        status = ToStatus(d4append(data));
    if (status == DB_STATUS_SUCCESS) {
        record.definitionId = GetFieldInt64(FindColumn(kDefnId));
        record.TS = DBFileTime(StampOf(*this));
    }
    // The engine keeps a new record locked for its appender.
    return UnlockRecord(status);
}

int CDBFieldSetDefnTable::EditRecord(CDBFieldSetDefnRec& record)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    DATA4* data = GetDataHandle();
    d4tagSelect(data, FindTag(kLiveIdTag));
    int rc = SeekNumber(record.definitionId);
    if (rc < 0)
        return ToStatus(rc);
    if (rc != 0)
        return DB_STATUS_NOT_FOUND;
    int status = LockRecord(d4recNo(data));
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (CompareDateTime(record.TS.ToFileTime()) != 0)
        return UnlockRecord(DB_STATUS_ROW_CHANGED);
    status = SetFieldText(FindColumn("NAME"), StoredName(record.name));
    if (status == DB_STATUS_SUCCESS)
        status = WriteRecord();
    if (status == DB_STATUS_SUCCESS)
        record.TS = DBFileTime(StampOf(*this));
    return UnlockRecord(status);
}

// ---- merge

int CDBFieldSetDefnTable::FindExisting(CDBTableBase* source, int& found, std::int64_t& oldId, std::int64_t& newId)
{
    found = 0;
    oldId = source->GetFieldInt64(source->FindColumn(kDefnId));
    std::string name;
    source->GetFieldString(source->FindColumn("NAME"), name);
    std::string literal;
    QuoteForExpression(StoredName(name), literal);
    RelationQuery relation(*this);
    int status = relation.SetQuery(("NAME = PADR(" + literal + ", 255) .AND. " + kLive).c_str());
    if (status != DB_STATUS_SUCCESS)
        return status;
    status = relation.First(found);
    if (status == DB_STATUS_SUCCESS && found)
        newId = GetFieldInt64(FindColumn(kDefnId));
    return status;
}

int CDBFieldSetDefnTable::UpdateExisting(CDBTableBase*, std::int64_t, int)
{
    // The set already here keeps its name and client id.
    return DB_STATUS_SUCCESS;
}

int CDBFieldSetDefnTable::AppendNew(CDBTableBase* source, std::int64_t& newId, int)
{
    return CopyCurrentRecordFrom(source, kDefnId, newId);
}

int CDBFieldSetDefnTable::RestoreRecord(CDBTableBase* source, std::int64_t& lastId)
{
    return CopyCurrentRecordFrom(source, kDefnId, lastId);
}
