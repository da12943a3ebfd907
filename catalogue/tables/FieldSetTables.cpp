// The FieldSetDefn table: reading, listing, adding and renaming field sets, the client-id map and
// the merge hooks; the FieldSetField table with the merge of another catalogue's fields; the
// FieldSetTable table.

#include "catalogue/tables/FieldSetTables.h"

#include "catalogue/tables/AssetTable.h"
#include "catalogue/tables/RelationQuery.h"
#include "platform/base/Text.h"

#include <memory>
#include <set>
#include <utility>

namespace {

constexpr const char* kDefnTable = "FieldSetDefn";
constexpr const char* kDefnId = "FSD_ID";
constexpr const char* kClientTag = "FSC_ID_TAG";
constexpr const char* kFieldSetLive = ".NOT. DELETED()";
constexpr std::size_t kFieldSetNameWidth = 255;

std::string StoredName(const std::string& text)
{
    return text.substr(0, Utf8CutLength(text.data(), text.size(), kFieldSetNameWidth));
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
    tags.push_back({kClientTag, "CLIENT_ID", kFieldSetLive, 0, 0});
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
    record.TS = GetTimeStamp();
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

int CDBFieldSetDefnTable::RefreshCache()
{
    return RefreshKeptRecords(cacheCount_, [this] { return LoadCache(); });
}

int CDBFieldSetDefnTable::GetFieldSetDefnList(FieldSetDefnRecCollection& sets)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    int status = RefreshCache();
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
        record.TS = GetTimeStamp();
    }
    InvalidateCache();
    // The engine keeps a new record locked for its appender.
    return UnlockRecord(status);
}

int CDBFieldSetDefnTable::EditRecord(CDBFieldSetDefnRec& record)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    int status = LockLiveRecord(record.definitionId);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (CompareDateTime(record.TS.ToFileTime()) != 0)
        return UnlockRecord(DB_STATUS_ROW_CHANGED);
    status = SetFieldText(FindColumn("NAME"), StoredName(record.name));
    if (status == DB_STATUS_SUCCESS)
        status = WriteRecord();
    if (status == DB_STATUS_SUCCESS)
        record.TS = GetTimeStamp();
    InvalidateCache();
    return UnlockRecord(status);
}

int CDBFieldSetDefnTable::DeleteByID(std::int64_t id)
{
    int status = CDBTableBase::DeleteByID(id);
    if (status == DB_STATUS_SUCCESS)
        InvalidateCache();
    return status;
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
    int status = relation.SetQuery(("NAME = PADR(" + literal + ", 255) .AND. " + kFieldSetLive).c_str());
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
    InvalidateCache();
    return DB_STATUS_SUCCESS;
}

int CDBFieldSetDefnTable::AppendNew(CDBTableBase* source, std::int64_t& newId, int)
{
    InvalidateCache();
    return CopyCurrentRecordFrom(source, kDefnId, newId);
}

int CDBFieldSetDefnTable::RestoreRecord(CDBTableBase* source, std::int64_t& lastId)
{
    InvalidateCache();
    return CopyCurrentRecordFrom(source, kDefnId, lastId);
}

// ======== FieldSetField

namespace {

constexpr const char* kFieldTable = "FieldSetField";
constexpr const char* kFieldSetFieldId = "FLD_SET_ID";
constexpr const char* kFieldSetNameTag = "D_NAME_TAG";
constexpr int kUniqueRefused = 20; // the engine refuses a second key with error 20

struct IdColumn {
    const char* column;
    std::int64_t CDBFieldSetFieldRec::*member;
};
constexpr IdColumn kIdColumns[] = {{"LUL_ID", &CDBFieldSetFieldRec::lookupListId},
                                   {"REL_ID", &CDBFieldSetFieldRec::relatedFieldId},
                                   {"FS_TABL_ID", &CDBFieldSetFieldRec::fieldTableId}};

struct IntColumn {
    const char* column;
    std::int32_t CDBFieldSetFieldRec::*member;
};
constexpr IntColumn kIntColumns[] = {{"DATA_TYPE", &CDBFieldSetFieldRec::dataType},
                                     {"CLIENT_ID", &CDBFieldSetFieldRec::clientId},
                                     {"SIZE", &CDBFieldSetFieldRec::size},
                                     {"DECIMALS", &CDBFieldSetFieldRec::decimals},
                                     {"ATTRS", &CDBFieldSetFieldRec::attributes}};

} // namespace

int CDBFieldSetFieldTable::Create()
{
    return CreateTableAs(kFieldTable, 0);
}

int CDBFieldSetFieldTable::Open(int flag)
{
    return OpenTable(kFieldTable, flag);
}

int CDBFieldSetFieldTable::GetTagInfo(DBTagList& tags, std::string& idColumn, const char*)
{
    tags.push_back({kFieldSetNameTag, "DISP_NAME", kFieldSetLive, kUniqueRefused, 0});
    tags.push_back({"LL_ID_TAG", "LUL_ID", "", 0, 0});
    tags.push_back({"REL_ID_TAG", "REL_ID", "", 0, 0});
    tags.push_back({kClientTag, "CLIENT_ID", kFieldSetLive, 0, 0});
    idColumn = kFieldSetFieldId;
    return DB_STATUS_SUCCESS;
}

int CDBFieldSetFieldTable::CreateTableAs(const char* name, int flags)
{
    DBFieldList fields{{"COL_NAME", r4str, 10, 0, 0},    {"DISP_NAME", r4str, 200, 0, 0},
                       {"DATA_TYPE", r4int, 10, 0, 0},   {"LUL_ID", r4double, 8, 0, 0},
                       {"REL_ID", r4double, 8, 0, 0},    {"FS_TABL_ID", r4double, 8, 0, 0},
                       {"CLIENT_ID", r4int, 10, 0, 0},   {"SIZE", r4int, 10, 0, 0},
                       {"DECIMALS", r4int, 10, 0, 0},    {"ATTRS", r4int, 10, 0, 0},
                       {"IS_INDEXED", r4int, 4, 0, 0}};
    DBTagList tags;
    std::string idColumn;
    GetTagInfo(tags, idColumn, nullptr);
    return CreateTable(kFieldSetFieldId, &fields, &tags, name, flags);
}

int CDBFieldSetFieldTable::ReadRecord(CDBFieldSetFieldRec& record)
{
    record.fieldId = GetFieldInt64(FindColumn(kFieldSetFieldId));
    GetFieldString(FindColumn("COL_NAME"), record.columnName);
    GetFieldString(FindColumn("DISP_NAME"), record.displayName);
    for (const IdColumn& c : kIdColumns)
        record.*c.member = GetFieldInt64(FindColumn(c.column));
    for (const IntColumn& c : kIntColumns)
        record.*c.member = GetFieldInt(FindColumn(c.column));
    record.isIndexed = static_cast<BYTE>(GetFieldInt(FindColumn("IS_INDEXED")) & 0xFF);
    record.TS = GetTimeStamp();
    return DB_STATUS_SUCCESS;
}

int CDBFieldSetFieldTable::AssignColumns(const CDBFieldSetFieldRec& record)
{
    int status = SetFieldText(FindColumn("DISP_NAME"), record.displayName);
    for (const IdColumn& c : kIdColumns)
        if (status == DB_STATUS_SUCCESS)
            status = SetFieldInt64(FindColumn(c.column), record.*c.member);
    for (const IntColumn& c : kIntColumns)
        if (status == DB_STATUS_SUCCESS)
            status = SetFieldLong(FindColumn(c.column), record.*c.member);
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldInt(FindColumn("IS_INDEXED"), static_cast<signed char>(record.isIndexed));
    return status;
}

int CDBFieldSetFieldTable::AddRecord(CDBFieldSetFieldRec& record, int nameColumn)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    DATA4* data = GetDataHandle();
    int status = ToStatus(d4appendStart(data, 0));
    if (status != DB_STATUS_SUCCESS)
        return status;
    InvalidateCache();
    d4blank(data);
    if ((status = AssignColumns(record)) == DB_STATUS_SUCCESS)
        status = ToStatus(d4append(data));
    if (status != DB_STATUS_SUCCESS)
        return UnlockRecord(status);
    record.fieldId = GetFieldInt64(FindColumn(kFieldSetFieldId));
    if (nameColumn && !FieldColumnNameForId(record.fieldId, record.columnName))
        status = DB_STATUS_BAD_ARGUMENT;
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldText(FindColumn("COL_NAME"), record.columnName);
    if (status == DB_STATUS_SUCCESS)
        status = WriteRecord();
    // The column name's write stamps the row again: the caller gets the stamp that is stored.
    if (status == DB_STATUS_SUCCESS)
        record.TS = GetTimeStamp();
    else
        DropNewRow(status);
    // The engine keeps a new record locked for its appender.
    return UnlockRecord(status);
}

void CDBFieldSetFieldTable::DropNewRow(int reason)
{
    // A field without its column would hold its display name and id with nothing behind them.
    d4delete(GetDataHandle());
    if (WriteRecord() != DB_STATUS_SUCCESS)
        GetConnection()->Trace("CDBFieldSetFieldTable::AddRecord",
                               ("A refused field stays: " + std::to_string(reason)).c_str());
}

int CDBFieldSetFieldTable::SetRelatedField(CDBFieldSetFieldRec& record, std::int64_t relatedId)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    int status = LockLiveRecord(record.fieldId);
    if (status != DB_STATUS_SUCCESS)
        return status;
    InvalidateCache();
    status = SetFieldInt64(FindColumn("REL_ID"), relatedId);
    if (status == DB_STATUS_SUCCESS)
        status = WriteRecord();
    if (status == DB_STATUS_SUCCESS)
        record.relatedFieldId = relatedId;
    return UnlockRecord(status);
}

int CDBFieldSetFieldTable::DeleteByID(std::int64_t id)
{
    int status = CDBTableBase::DeleteByID(id);
    if (status == DB_STATUS_SUCCESS)
        InvalidateCache();
    return status;
}

int CDBFieldSetFieldTable::RestoreRecord(CDBTableBase* source, std::int64_t& lastId)
{
    InvalidateCache();
    return CopyCurrentRecordFrom(source, kFieldSetFieldId, lastId);
}

int CDBFieldSetFieldTable::MergeFromTable(CDBTableBase* source, int, MaintenanceProgress* callback)
{
    if (!source)
        return DB_STATUS_BAD_ARGUMENT;
    auto* theirs = dynamic_cast<CDBFieldSetFieldTable*>(source);
    if (!theirs)
        return DB_STATUS_BAD_ARGUMENT;
    if (!IsOpen() || !source->IsOpen())
        return DB_STATUS_TABLE_MISSING;
    int status = SkipTableMerge(callback);
    return status == DB_STATUS_SUCCESS ? MergeFields(*theirs) : status;
}

int CDBFieldSetFieldTable::MergeFields(CDBFieldSetFieldTable& source)
{
    idRemap_.clear();
    mergeReport_.clear();
    FieldSetFieldRecCollection fields;
    int status = source.GetFieldSetFieldList(fields);
    if (status == DB_STATUS_SUCCESS)
        status = RefreshCache();
    if (status != DB_STATUS_SUCCESS)
        return status;
    std::vector<const CDBFieldSetFieldRec*> missing;
    for (std::int32_t i = 0; i < fields.GetCount(); ++i) {
        const CDBFieldSetFieldRec& field = *fields.GetAt(i);
        const CDBFieldSetFieldRec* here = cache_.Find(field.displayName);
        if (!here)
            missing.push_back(&field);
        else if (here->dataType == field.dataType)
            idRemap_[field.fieldId] = here->fieldId;
        else
            // Its values would not fit the field here, whose own values must not change.
            NoteUnmerged(field, DB_STATUS_ALREADY_EXISTS,
                         "is of type " + std::to_string(field.dataType) + ", the field of that name here of type " +
                             std::to_string(here->dataType));
    }
    return AddMergedFields(missing);
}

void CDBFieldSetFieldTable::NoteUnmerged(const CDBFieldSetFieldRec& field, int status, const std::string& why)
{
    mergeReport_.push_back({status, "Field \"" + field.displayName + "\" of the merged catalogue " + why +
                                        "; its values have not been merged."});
}

// The other catalogue's own fields, added as user fields are: each a new row whose column name
// comes from its new id, its column in the Asset table. Fields kept in a side table of their own
// there have no place here. A field that cannot be added is noted and left out, and the merge
// goes on without its values.
int CDBFieldSetFieldTable::AddMergedFields(const std::vector<const CDBFieldSetFieldRec*>& missing)
{
    if (missing.empty())
        return DB_STATUS_SUCCESS;
    auto* assets = dynamic_cast<CDBAssetTable*>(GetConnection()->GetTable(DBTableKind::Asset));
    CDBTableBase* lists = GetConnection()->GetTable(DBTableKind::LookupList);
    std::set<std::int32_t> clients;
    for (const CDBFieldSetFieldRec* here : cache_.InOrder())
        clients.insert(here->clientId);
    FieldSetFieldRecCollection added;
    std::vector<std::pair<const CDBFieldSetFieldRec*, CDBFieldSetFieldRec*>> made; // theirs, here
    for (const CDBFieldSetFieldRec* field : missing) {
        if (field->fieldTableId != 0 || !assets) {
            NoteUnmerged(*field, DB_STATUS_NOT_SUPPORTED, "is kept in a field table this catalogue does not add to");
            continue;
        }
        auto record = std::make_unique<CDBFieldSetFieldRec>(*field);
        record->fieldId = 0;
        record->columnName.clear();
        record->relatedFieldId = 0;
        record->fieldTableId = 0;
        if (field->lookupListId != 0)
            record->lookupListId = MergedId(lists, field->lookupListId);
        // A client id names one field; the one here keeps it.
        if (record->clientId != 0 && !clients.insert(record->clientId).second)
            record->clientId = 0;
        const int status = AddRecord(*record, 1);
        if (status != DB_STATUS_SUCCESS) {
            NoteUnmerged(*field, status, "could not be added here (status " + std::to_string(status) + ")");
            continue;
        }
        CDBFieldSetFieldRec* kept = record.get();
        if (!added.Add(kept->fieldId, kept)) {
            DeleteByID(kept->fieldId);
            NoteUnmerged(*field, DB_STATUS_DUPLICATE_KEY, "could not be added here");
            continue;
        }
        record.release();
        made.emplace_back(field, kept);
    }
    if (made.empty())
        return DB_STATUS_SUCCESS;
    int status = assets->AddFieldSetFields(&added);
    if (status != DB_STATUS_SUCCESS) {
        for (const auto& [field, record] : made) {
            DeleteByID(record->fieldId);
            NoteUnmerged(*field, status, "could not get its column here (status " + std::to_string(status) + ")");
        }
        return DB_STATUS_SUCCESS;
    }
    bool indexed = false;
    for (const auto& [field, record] : made) {
        idRemap_[field->fieldId] = record->fieldId;
        indexed = indexed || record->isIndexed == 1;
    }
    // A date and its partner stay a pair when both came over.
    for (const auto& [field, record] : made) {
        const std::int64_t partner = field->relatedFieldId != 0 ? MergedId(this, field->relatedFieldId) : 0;
        if (partner > 0 && (status = SetRelatedField(*record, partner)) != DB_STATUS_SUCCESS)
            return status;
    }
    // The new tags are made from the rows that are there already.
    return indexed ? assets->CDBTableBase::Reindex(0, nullptr) : DB_STATUS_SUCCESS;
}

int CDBFieldSetFieldTable::LoadCache()
{
    cache_.Clear();
    return ForEachLiveRecord([this]() -> int {
        auto* record = new CDBFieldSetFieldRec;
        ReadRecord(*record);
        if (!cache_.Add(record->displayName, record)) {
            delete record;
            return DB_STATUS_DUPLICATE_KEY;
        }
        return DB_STATUS_SUCCESS;
    });
}

int CDBFieldSetFieldTable::RefreshCache()
{
    return RefreshKeptRecords(cacheCount_, [this] { return LoadCache(); });
}

int CDBFieldSetFieldTable::CopyCachedRecord(const CDBFieldSetFieldRec* cached, CDBFieldSetFieldRec& record)
{
    if (!cached)
        return DB_STATUS_NOT_FOUND;
    record = *cached;
    return DB_STATUS_SUCCESS;
}

int CDBFieldSetFieldTable::GetFieldInfoByID(std::int64_t fieldId, CDBFieldSetFieldRec& record)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    int status = RefreshCache();
    return status == DB_STATUS_SUCCESS ? CopyCachedRecord(cache_.FindByID(fieldId), record) : status;
}

int CDBFieldSetFieldTable::GetFieldInfoByName(const std::string& displayName, CDBFieldSetFieldRec& record)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    int status = RefreshCache();
    return status == DB_STATUS_SUCCESS ? CopyCachedRecord(cache_.Find(displayName), record) : status;
}

int CDBFieldSetFieldTable::GetFieldSetFieldList(FieldSetFieldRecCollection& fields)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    int status = RefreshCache();
    for (const CDBFieldSetFieldRec* cached : cache_.InOrder()) {
        if (status != DB_STATUS_SUCCESS)
            break;
        auto* copy = new CDBFieldSetFieldRec(*cached);
        if (!fields.Add(copy->fieldId, copy)) {
            delete copy;
            status = DB_STATUS_DUPLICATE_KEY;
        }
    }
    return status;
}

int CDBFieldSetFieldTable::GetFieldSetFieldIDsOrderByClientID(ClientID2DBFSFMap& fields,
                                                              vClientID2LookupListID& lookupLists)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    DATA4* data = GetDataHandle();
    d4tagSelect(data, FindTag(kClientTag));
    int rc = d4top(data);
    for (; rc == r4success; rc = d4skip(data, 1)) {
        const std::int32_t clientId = GetFieldInt(FindColumn("CLIENT_ID"));
        if (clientId == 0)
            continue;
        fields.try_emplace(clientId, ClientFieldInfo{GetFieldInt64(FindColumn(kFieldSetFieldId)),
                                                     GetFieldInt(FindColumn("DATA_TYPE"))});
        const std::int64_t listId = GetFieldInt64(FindColumn("LUL_ID"));
        if (listId != 0)
            lookupLists.push_back({clientId, listId});
    }
    return rc < 0 ? ToStatus(rc) : DB_STATUS_SUCCESS;
}

int CDBFieldSetFieldTable::CheckLookupListUnused(std::int64_t lookupListId)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    RelationQuery relation(*this);
    int status = relation.SetQuery(("LUL_ID = " + std::to_string(lookupListId) + " .AND. " + kFieldSetLive).c_str());
    int found = 0;
    if (status == DB_STATUS_SUCCESS)
        status = relation.First(found);
    if (status != DB_STATUS_SUCCESS)
        return status;
    return found ? DB_STATUS_IN_USE : DB_STATUS_SUCCESS;
}

// ======== FieldSetTable

namespace {

constexpr const char* kTableTable = "FieldSetTable";
constexpr const char* kTableId = "FS_TABL_ID";
constexpr unsigned kTableNameWidth = 240;

std::string WithoutBlanks(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string StoredTableName(const std::string& text)
{
    return text.substr(0, Utf8CutLength(text.data(), text.size(), kTableNameWidth));
}

} // namespace

int CDBFieldSetTableTable::Create()
{
    DBFieldList fields{{"NAME", r4str, kTableNameWidth, 0, 0}};
    DBTagList tags;
    std::string idColumn;
    GetTagInfo(tags, idColumn, nullptr);
    return CreateTable(kTableId, &fields, &tags, kTableTable, 0);
}

int CDBFieldSetTableTable::Open(int flag)
{
    return OpenTable(kTableTable, flag);
}

int CDBFieldSetTableTable::GetTagInfo(DBTagList& tags, std::string& idColumn, const char*)
{
    tags.push_back({"NAME_TAG", "NAME", kFieldSetLive, kUniqueRefused, 0});
    idColumn = kTableId;
    return DB_STATUS_SUCCESS;
}

int CDBFieldSetTableTable::MergeFromTable(CDBTableBase*, int, MaintenanceProgress* callback)
{
    return SkipTableMerge(callback);
}

int CDBFieldSetTableTable::RestoreRecord(CDBTableBase* source, std::int64_t& lastId)
{
    return CopyCurrentRecordFrom(source, kTableId, lastId);
}

int CDBFieldSetTableTable::AddRecord(CDBFieldSetTableRec& record)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    record.name = StoredTableName(WithoutBlanks(record.name));
    std::string literal;
    QuoteForExpression(record.name, literal);
    int found = 0;
    std::int64_t existing = 0;
    const std::string query =
        "UPPER(NAME) = UPPER(PADR(" + literal + ", " + std::to_string(kTableNameWidth) + ")) .AND. " + kFieldSetLive;
    int status = FindFirstId(*this, query, kTableId, found, existing);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (found) {
        record.tableId = existing;
        return DB_STATUS_ALREADY_EXISTS;
    }
    DATA4* data = GetDataHandle();
    if ((status = ToStatus(d4appendStart(data, 0))) != DB_STATUS_SUCCESS)
        return status;
    d4blank(data);
    status = SetFieldText(FindColumn("NAME"), record.name);
    if (status == DB_STATUS_SUCCESS)
        status = ToStatus(d4append(data));
    if (status == DB_STATUS_SUCCESS) {
        record.tableId = GetFieldInt64(FindColumn(kTableId));
        record.TS = GetTimeStamp();
    }
    return UnlockRecord(status);
}

int CDBFieldSetTableTable::AddRecord(const char* name, std::int64_t& id)
{
    CDBFieldSetTableRec record;
    record.name = name ? name : "";
    int status = AddRecord(record);
    id = record.tableId;
    return status;
}

int CDBFieldSetTableTable::FindTableByName(const std::string& name, std::int64_t& id)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    // The whole key, padded as stored: a shorter key would find the first name that begins so.
    std::string key = StoredTableName(name);
    key.resize(kTableNameWidth, ' ');
    DATA4* data = GetDataHandle();
    d4tagSelect(data, FindTag("NAME_TAG"));
    int rc = d4seek(data, key.c_str());
    if (rc < 0)
        return ToStatus(rc);
    if (rc != r4success)
        return DB_STATUS_NOT_FOUND;
    id = GetFieldInt64(FindColumn(kTableId));
    return DB_STATUS_SUCCESS;
}

int CDBFieldSetTableTable::GetTableList(FieldSetTableRecCollection& tables)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    int status = LockWholeTable();
    if (status != DB_STATUS_SUCCESS)
        return status;
    status = ForEachLiveRecord([&]() -> int {
        auto record = std::make_unique<CDBFieldSetTableRec>();
        record->tableId = GetFieldInt64(FindColumn(kTableId));
        GetFieldString(FindColumn("NAME"), record->name);
        record->name = WithoutBlanks(record->name);
        record->TS = GetTimeStamp();
        if (tables.Add(record->tableId, record.get()) && tables.IsOwning())
            record.release();
        return DB_STATUS_SUCCESS;
    });
    return UnlockRecord(status);
}

int CDBFieldSetTableTable::ListAll(std::vector<CDBFieldSetTableRec>& rows)
{
    FieldSetTableRecCollection tables(true);
    int status = GetTableList(tables);
    for (std::int32_t i = 0; i < tables.GetCount(); ++i)
        rows.push_back(*tables.GetAt(i));
    return status;
}
