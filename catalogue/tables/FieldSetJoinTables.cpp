// The joins of fields to field sets and of field sets to file types.

#include "catalogue/tables/FieldSetJoinTables.h"

#include "catalogue/tables/FieldSetTables.h"
#include "catalogue/tables/RelationQuery.h"

#include <memory>

namespace {

constexpr const char* kFieldSetJoinId = "ID";
constexpr const char* kFieldId = "FLD_SET_ID";
constexpr const char* kSetId = "FSD_ID";
constexpr const char* kFileTypeId = "FILE_TP_ID";

// "A = a .AND. B = b .AND. .NOT. DELETED()": a live row of the pair.
std::string LivePairQuery(const char* first, std::int64_t a, const char* second, std::int64_t b)
{
    return std::string(first) + " = " + std::to_string(a) + " .AND. " + second + " = " + std::to_string(b) +
           " .AND. .NOT. DELETED()";
}

int AppendIdPair(CDBTableBase& table, const char* first, std::int64_t a, const char* second, std::int64_t b,
                 std::int64_t& joinId)
{
    DATA4* data = table.GetDataHandle();
    int status = table.ToStatus(d4appendStart(data, 0));
    if (status != DB_STATUS_SUCCESS)
        return status;
    d4blank(data);
    status = table.SetFieldInt64(table.FindColumn(first), a);
    if (status == DB_STATUS_SUCCESS)
        status = table.SetFieldInt64(table.FindColumn(second), b);
    if (status == DB_STATUS_SUCCESS)
        status = table.ToStatus(d4append(data));
    if (status == DB_STATUS_SUCCESS)
        joinId = table.GetFieldInt64(table.FindColumn(kFieldSetJoinId));
    // The engine keeps a new record locked for its appender.
    return table.UnlockRecord(status);
}

// The other catalogue's id in a column of source, as the merge of that column's table mapped it.
std::int64_t MergedColumn(CDBTableBase& target, DBTableKind kind, CDBTableBase& source, const char* column)
{
    return CDBTableBase::MergedId(target.GetConnection()->GetTable(kind),
                                  source.GetFieldInt64(source.FindColumn(column)));
}

// Copies the source's current join with its two ids mapped.
int AppendMappedCopy(CDBTableBase& table, CDBTableBase& source, const char* first, std::int64_t a, const char* second,
                     std::int64_t b, std::int64_t& newId)
{
    int status = table.CopyCurrentRecordFrom(&source, kFieldSetJoinId, newId);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if ((status = table.LockRecord(d4recNo(table.GetDataHandle()))) != DB_STATUS_SUCCESS)
        return status;
    status = table.SetFieldInt64(table.FindColumn(first), a);
    if (status == DB_STATUS_SUCCESS)
        status = table.SetFieldInt64(table.FindColumn(second), b);
    if (status == DB_STATUS_SUCCESS)
        status = table.WriteRecord();
    return table.UnlockRecord(status);
}

} // namespace

// ======== JoinFieldDefn

int CDBJoinFieldDefnTable::Create()
{
    return CreateTableAs("JoinFieldDefn", 0);
}

int CDBJoinFieldDefnTable::Open(int flag)
{
    return OpenTable("JoinFieldDefn", flag);
}

int CDBJoinFieldDefnTable::GetTagInfo(DBTagList& tags, std::string& idColumn, const char*)
{
    tags.push_back({"FSF_ID_TAG", kFieldId, "", 0, 0});
    tags.push_back({"FSD_ID_TAG", kSetId, "", 0, 0});
    idColumn = kFieldSetJoinId;
    return DB_STATUS_SUCCESS;
}

int CDBJoinFieldDefnTable::CreateTableAs(const char* name, int flags)
{
    DBFieldList fields{{kFieldId, r4double, 8, 0, 0}, {kSetId, r4double, 8, 0, 0}};
    DBTagList tags;
    std::string idColumn;
    GetTagInfo(tags, idColumn, nullptr);
    return CreateTable(kFieldSetJoinId, &fields, &tags, name, flags);
}

int CDBJoinFieldDefnTable::DeleteByID(std::int64_t id)
{
    int status = CDBTableBase::DeleteByID(id);
    if (status == DB_STATUS_SUCCESS)
        cacheCount_ = -1;
    return status;
}

int CDBJoinFieldDefnTable::UndeleteByID(std::int64_t id)
{
    cacheCount_ = -1;
    return CDBTableBase::UndeleteByID(id);
}

int CDBJoinFieldDefnTable::LoadCache()
{
    cache_.RemoveAll();
    FIELD4* joinId = FindColumn(kFieldSetJoinId);
    FIELD4* fieldId = FindColumn(kFieldId);
    FIELD4* setId = FindColumn(kSetId);
    return ForEachLiveRecord([&]() -> int {
        auto* record = new CDBJoinFieldDefnRec;
        record->joinId = GetFieldInt64(joinId);
        record->fieldId = GetFieldInt64(fieldId);
        record->definitionId = GetFieldInt64(setId);
        if (!cache_.Add(record->joinId, record)) {
            delete record;
            return DB_STATUS_DUPLICATE_KEY;
        }
        return DB_STATUS_SUCCESS;
    });
}

int CDBJoinFieldDefnTable::FindRecord(std::int64_t fieldId, std::int64_t fieldSetId, int& found, std::int64_t& joinId)
{
    found = 0;
    return FindFirstId(*this, LivePairQuery(kFieldId, fieldId, kSetId, fieldSetId), kFieldSetJoinId, found, joinId);
}

int CDBJoinFieldDefnTable::AddRecord(std::int64_t fieldId, std::int64_t fieldSetId, std::int64_t& joinId)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    int found = 0;
    std::int64_t existing = 0;
    int status = FindRecord(fieldId, fieldSetId, found, existing);
    if (status == DB_STATUS_SUCCESS && found)
        return DB_STATUS_ALREADY_EXISTS;
    if (status == DB_STATUS_SUCCESS)
        status = RequireIn(DBTableKind::FieldSetDefn, fieldSetId);
    if (status == DB_STATUS_SUCCESS)
        status = RequireIn(DBTableKind::FieldSetField, fieldId);
    if (status != DB_STATUS_SUCCESS)
        return status;
    cacheCount_ = -1;
    return AppendIdPair(*this, kFieldId, fieldId, kSetId, fieldSetId, joinId);
}

int CDBJoinFieldDefnTable::GetJoinIDs(std::int64_t CDBJoinFieldDefnRec::*column, std::int64_t id, CDBIDVector& ids)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    int status = RefreshCache();
    for (std::int32_t i = 0; status == DB_STATUS_SUCCESS && i < cache_.GetCount(); ++i)
        if (cache_.GetAt(i)->*column == id)
            ids.Add(cache_.GetAt(i)->joinId);
    return status;
}

int CDBJoinFieldDefnTable::GetJoinIDsForFieldSet(std::int64_t fieldSetId, CDBIDVector& ids)
{
    return GetJoinIDs(&CDBJoinFieldDefnRec::definitionId, fieldSetId, ids);
}

int CDBJoinFieldDefnTable::GetJoinIDsForField(std::int64_t fieldId, CDBIDVector& ids)
{
    return GetJoinIDs(&CDBJoinFieldDefnRec::fieldId, fieldId, ids);
}

int CDBJoinFieldDefnTable::GetFieldSetFieldList(std::int64_t fieldSetId, FieldSetFieldRecCollection& fields)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    auto* fieldTable = dynamic_cast<CDBFieldSetFieldTable*>(GetConnection()->GetTable(DBTableKind::FieldSetField));
    if (!fieldTable)
        return DB_STATUS_TABLE_MISSING;
    int status = RefreshCache();
    if (status != DB_STATUS_SUCCESS)
        return status;
    for (std::int32_t i = 0; i < cache_.GetCount(); ++i) {
        if (cache_.GetAt(i)->definitionId != fieldSetId)
            continue;
        auto field = std::make_unique<CDBFieldSetFieldRec>();
        status = fieldTable->GetFieldInfoByID(cache_.GetAt(i)->fieldId, *field);
        if (status == DB_STATUS_NOT_FOUND)
            continue; // a join whose field is gone adds nothing
        if (status != DB_STATUS_SUCCESS)
            return status;
        const std::int64_t id = field->fieldId;
        if (!fields.Add(id, field.get()))
            return DB_STATUS_DUPLICATE_KEY;
        if (fields.IsOwning())
            field.release();
    }
    return status;
}

// ---- merge

int CDBJoinFieldDefnTable::ShouldImport(CDBTableBase* source, int& yes)
{
    yes = MergedColumn(*this, DBTableKind::FieldSetField, *source, kFieldId) != 0 &&
          MergedColumn(*this, DBTableKind::FieldSetDefn, *source, kSetId) != 0;
    return DB_STATUS_SUCCESS;
}

int CDBJoinFieldDefnTable::FindExisting(CDBTableBase* source, int& found, std::int64_t& oldId, std::int64_t& newId)
{
    found = 0;
    oldId = source->GetFieldInt64(source->FindColumn(kFieldSetJoinId));
    const std::int64_t field = MergedColumn(*this, DBTableKind::FieldSetField, *source, kFieldId);
    const std::int64_t set = MergedColumn(*this, DBTableKind::FieldSetDefn, *source, kSetId);
    return FindFirstId(*this, LivePairQuery(kFieldId, field, kSetId, set), kFieldSetJoinId, found, newId);
}

int CDBJoinFieldDefnTable::UpdateExisting(CDBTableBase*, std::int64_t, int)
{
    // The join here stays as it is.
    cacheCount_ = -1;
    return DB_STATUS_SUCCESS;
}

int CDBJoinFieldDefnTable::AppendNew(CDBTableBase* source, std::int64_t& newId, int)
{
    cacheCount_ = -1;
    return AppendMappedCopy(*this, *source, kFieldId,
                            MergedColumn(*this, DBTableKind::FieldSetField, *source, kFieldId), kSetId,
                            MergedColumn(*this, DBTableKind::FieldSetDefn, *source, kSetId), newId);
}

int CDBJoinFieldDefnTable::RestoreRecord(CDBTableBase* source, std::int64_t& lastId)
{
    cacheCount_ = -1;
    return CopyCurrentRecordFrom(source, kFieldSetJoinId, lastId);
}

// ======== JoinFieldSetFileType

int CDBJoinFieldSetFileTypeTable::Create()
{
    return CreateTableAs("JoinFieldSetFileType", 0);
}

int CDBJoinFieldSetFileTypeTable::Open(int flag)
{
    return OpenTable("JoinFieldSetFileType", flag);
}

int CDBJoinFieldSetFileTypeTable::GetTagInfo(DBTagList& tags, std::string& idColumn, const char*)
{
    tags.push_back({"FSD_ID_TAG", kSetId, "", 0, 0});
    tags.push_back({"FTYPID_TAG", kFileTypeId, "", 0, 0});
    idColumn = kFieldSetJoinId;
    return DB_STATUS_SUCCESS;
}

int CDBJoinFieldSetFileTypeTable::CreateTableAs(const char* name, int flags)
{
    DBFieldList fields{{kSetId, r4double, 8, 0, 0}, {kFileTypeId, r4double, 8, 0, 0}};
    DBTagList tags;
    std::string idColumn;
    GetTagInfo(tags, idColumn, nullptr);
    return CreateTable(kFieldSetJoinId, &fields, &tags, name, flags);
}

int CDBJoinFieldSetFileTypeTable::FindRecord(std::int64_t fieldSetId, std::int64_t fileTypeId, int& found,
                                             std::int64_t& joinId)
{
    found = 0;
    return FindFirstId(*this, LivePairQuery(kSetId, fieldSetId, kFileTypeId, fileTypeId), kFieldSetJoinId, found,
                       joinId);
}

int CDBJoinFieldSetFileTypeTable::AppendPair(std::int64_t fieldSetId, std::int64_t fileTypeId, std::int64_t& joinId)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    return AppendIdPair(*this, kSetId, fieldSetId, kFileTypeId, fileTypeId, joinId);
}

int CDBJoinFieldSetFileTypeTable::AddRecordDirect(std::int64_t fieldSetId, std::int64_t fileTypeId)
{
    std::int64_t joinId = 0;
    return AppendPair(fieldSetId, fileTypeId, joinId);
}

int CDBJoinFieldSetFileTypeTable::AddRecord(std::int64_t fieldSetId, std::int64_t fileTypeId, std::int64_t& joinId)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    int found = 0;
    std::int64_t existing = 0;
    int status = FindRecord(fieldSetId, fileTypeId, found, existing);
    if (status == DB_STATUS_SUCCESS && found)
        return DB_STATUS_ALREADY_EXISTS;
    if (status == DB_STATUS_SUCCESS)
        status = RequireIn(DBTableKind::FieldSetDefn, fieldSetId);
    if (status == DB_STATUS_SUCCESS)
        status = RequireIn(DBTableKind::FileType, fileTypeId);
    if (status == DB_STATUS_REFERENCE_MISSING)
        return DB_STATUS_PARENT_MISSING;
    if (status != DB_STATUS_SUCCESS)
        return status;
    return AppendPair(fieldSetId, fileTypeId, joinId);
}

namespace {

// Appends answer of every live row whose column holds id.
int CollectLive(CDBTableBase& table, const char* column, std::int64_t id, const char* answer, CDBIDVector& ids)
{
    RelationQuery relation(table);
    int status =
        relation.SetQuery((std::string(column) + " = " + std::to_string(id) + " .AND. .NOT. DELETED()").c_str());
    if (status != DB_STATUS_SUCCESS)
        return status;
    FIELD4* field = table.FindColumn(answer);
    return relation.ForEach([&]() -> int {
        ids.Add(table.GetFieldInt64(field));
        return DB_STATUS_SUCCESS;
    });
}

} // namespace

int CDBJoinFieldSetFileTypeTable::GetJoinIDsForFieldSet(std::int64_t fieldSetId, CDBIDVector& ids)
{
    return CollectLive(*this, kSetId, fieldSetId, kFieldSetJoinId, ids);
}

int CDBJoinFieldSetFileTypeTable::GetFieldSetIDsForFileType(std::int64_t fileTypeId, CDBIDVector& fieldSetIds)
{
    return CollectLive(*this, kFileTypeId, fileTypeId, kSetId, fieldSetIds);
}

int CDBJoinFieldSetFileTypeTable::GetJoinIDsForFileType(std::int64_t fileTypeId, CDBIDVector& ids)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    DATA4* data = GetDataHandle();
    d4tagSelect(data, FindTag("FTYPID_TAG"));
    FIELD4* joinId = FindColumn(kFieldSetJoinId);
    int rc = SeekNumber(fileTypeId);
    for (; rc == r4success; rc = SeekNextNumber(fileTypeId))
        if (!d4deleted(data))
            ids.Add(GetFieldInt64(joinId));
    return rc < 0 ? ToStatus(rc) : DB_STATUS_SUCCESS;
}

// ---- merge

int CDBJoinFieldSetFileTypeTable::ShouldImport(CDBTableBase* source, int& yes)
{
    yes = MergedColumn(*this, DBTableKind::FieldSetDefn, *source, kSetId) != 0 &&
          MergedColumn(*this, DBTableKind::FileType, *source, kFileTypeId) != 0;
    return DB_STATUS_SUCCESS;
}

int CDBJoinFieldSetFileTypeTable::FindExisting(CDBTableBase* source, int& found, std::int64_t& oldId,
                                               std::int64_t& newId)
{
    found = 0;
    oldId = source->GetFieldInt64(source->FindColumn(kFieldSetJoinId));
    const std::int64_t set = MergedColumn(*this, DBTableKind::FieldSetDefn, *source, kSetId);
    const std::int64_t fileType = MergedColumn(*this, DBTableKind::FileType, *source, kFileTypeId);
    return FindFirstId(*this, LivePairQuery(kFileTypeId, fileType, kSetId, set), kFieldSetJoinId, found, newId);
}

int CDBJoinFieldSetFileTypeTable::AppendNew(CDBTableBase* source, std::int64_t& newId, int)
{
    return AppendMappedCopy(*this, *source, kSetId, MergedColumn(*this, DBTableKind::FieldSetDefn, *source, kSetId),
                            kFileTypeId, MergedColumn(*this, DBTableKind::FileType, *source, kFileTypeId), newId);
}

int CDBJoinFieldSetFileTypeTable::RestoreRecord(CDBTableBase* source, std::int64_t& lastId)
{
    return CopyCurrentRecordFrom(source, kFieldSetJoinId, lastId);
}
