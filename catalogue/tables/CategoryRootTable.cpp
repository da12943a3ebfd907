#include "catalogue/tables/CategoryRootTable.h"

#include "catalogue/tables/CategoryTable.h"
#include "catalogue/tables/RelationQuery.h"

#include <memory>

namespace {

constexpr const char* kCategoryRootTableName = "CategoryRoot";
constexpr const char* kCategoryRootIdColumn = "CAT_ROOTID";
constexpr int kCategoryRootNameWidth = 255;

} // namespace

int CDBCategoryRootTable::Create()
{
    return CreateTableAs(kCategoryRootTableName, 0);
}

int CDBCategoryRootTable::Open(int flag)
{
    return OpenTable(kCategoryRootTableName, flag);
}

int CDBCategoryRootTable::CreateTableAs(const char* name, int flags)
{
    DBFieldList fields{{"NAME", r4str, kCategoryRootNameWidth, 0, 0}, {"ICON_ID", r4int, 10, 0, 0}};
    DBTagList tags;
    return CreateTable(kCategoryRootIdColumn, &fields, &tags, name, flags);
}

int CDBCategoryRootTable::GetTagInfo(DBTagList&, std::string& idColumn, const char*)
{
    idColumn = kCategoryRootIdColumn;
    return DB_STATUS_SUCCESS;
}

int CDBCategoryRootTable::RestoreRecord(CDBTableBase* source, std::int64_t& lastId)
{
    return CopyCurrentRecordFrom(source, kCategoryRootIdColumn, lastId);
}

int CDBCategoryRootTable::DeleteByID(std::int64_t id)
{
    return CDBTableBase::DeleteByID(id);
}

// ---- rows

int CDBCategoryRootTable::ReadRecord(CDBCategoryRootRec& record)
{
    record.categoryRootId = GetFieldInt64(FindColumn(kCategoryRootIdColumn));
    GetFieldString(FindColumn("NAME"), record.name);
    record.iconId = GetFieldInt(FindColumn("ICON_ID"));
    record.TS = GetTimeStamp();
    return DB_STATUS_SUCCESS;
}

int CDBCategoryRootTable::WriteColumns(const CDBCategoryRootRec& record)
{
    int status = SetFieldText(FindColumn("NAME"), record.name);
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldLong(FindColumn("ICON_ID"), record.iconId);
    return status;
}

int CDBCategoryRootTable::GetRootRecord(CDBCategoryRootRec& record)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    int found = 0;
    int status = FindByID(record.categoryRootId, found, 1);
    if (status != DB_STATUS_SUCCESS)
        return status;
    return found ? ReadRecord(record) : DB_STATUS_NOT_FOUND;
}

int CDBCategoryRootTable::FindRootByName(const std::string& name, CDBCategoryRootRec& record)
{
    // Quoted, a name stays text whatever it holds; padded to the column, it compares whole.
    std::string literal;
    QuoteForExpression(name, literal);
    const std::string query =
        "NAME = PADR(" + literal + ", " + std::to_string(kCategoryRootNameWidth) + ") .AND. .NOT. DELETED()";
    RelationQuery relation(*this);
    int found = 0;
    int status = relation.SetQuery(query.c_str());
    if (status == DB_STATUS_SUCCESS)
        status = relation.First(found);
    if (status != DB_STATUS_SUCCESS)
        return status;
    return found ? ReadRecord(record) : DB_STATUS_NOT_FOUND;
}

int CDBCategoryRootTable::AddRootRecord(CDBCategoryRootRec& record)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    DATA4* data = GetDataHandle();
    int status = ToStatus(d4appendStart(data, 0));
    if (status != DB_STATUS_SUCCESS)
        return status;
    d4blank(data);
    status = WriteColumns(record);
    FIELD4* id = FindColumn(kCategoryRootIdColumn);
    // The record's id, which the engine numbers over unless the table is a copy without
    // numbering or its numbering is off (KeepGivenRecordIds).
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldInt64(id, record.categoryRootId);
    if (status == DB_STATUS_SUCCESS)
        status = ToStatus(d4append(data));
    if (status == DB_STATUS_SUCCESS) {
        record.categoryRootId = GetFieldInt64(id);
        record.TS = GetTimeStamp();
    }
    return UnlockRecord(status);
}

int CDBCategoryRootTable::EditRootRecord(CDBCategoryRootRec& record)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    int found = 0;
    int status = FindByID(record.categoryRootId, found, 1);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (!found)
        return DB_STATUS_NOT_FOUND;
    if ((status = LockRecord(d4recNo(GetDataHandle()))) != DB_STATUS_SUCCESS)
        return status;
    return WriteStampedRow(record.TS, [&] { return WriteColumns(record); });
}

int CDBCategoryRootTable::GetRootList(CategoryRootRecCollection* list)
{
    if (!list)
        return DB_STATUS_BAD_ARGUMENT;
    return ForEachLiveRecord([&]() -> int {
        auto record = std::make_unique<CDBCategoryRootRec>();
        ReadRecord(*record);
        if (list->Add(record->categoryRootId, record.get()) && list->IsOwning())
            record.release();
        return DB_STATUS_SUCCESS;
    });
}

int CDBCategoryRootTable::CopyTableWithoutRoot(const char* folder, int options, std::int64_t rootId, const char* name,
                                               MaintenanceProgress* callback)
{
    if (!folder)
        return DB_STATUS_BAD_ARGUMENT;
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    const std::string alias = GetAlias();
    const char* target = name ? name : alias.c_str();
    if (rootId == 0 || !(options & DB_COPY_WITHOUT_ROOT))
        return CopyTable(folder, target, callback, 0);
    CDBCategoryRootTable copy(GetConnection());
    int status = copy.CreateTableAs(nullptr, DB_CREATE_ID_NOT_NUMBERED | DB_CREATE_TS_NOT_STAMPED);
    FIELD4* id = FindColumn(kCategoryRootIdColumn);
    if (status == DB_STATUS_SUCCESS)
        status = ForEachLiveRecord([&]() -> int {
            return GetFieldInt64(id) == rootId ? DB_STATUS_SUCCESS : copy.CopyCurrentRecordFrom(this);
        });
    if (status == DB_STATUS_SUCCESS)
        status = copy.CopyTable(folder, target, callback, 0);
    int closed = copy.CloseTable();
    return status != DB_STATUS_SUCCESS ? status : closed;
}

// ---- merging

int CDBCategoryRootTable::MergeFromTable(CDBTableBase* source, int flags, MaintenanceProgress* callback)
{
    mergeFlags_ = flags;
    idRemap_.clear();
    int status = CDBTableBase::MergeFromTable(source, flags, callback);
    mergeFlags_ = 0;
    return status;
}

int CDBCategoryRootTable::ShouldImport(CDBTableBase* source, int& yes)
{
    yes = 1;
    if (mergeFlags_ & DB_MERGE_ALL_ROOTS)
        return DB_STATUS_SUCCESS;
    yes = 0;
    auto* categories = dynamic_cast<CDBCategoryTable*>(source->GetConnection()->GetTable(DBTableKind::Category));
    if (!categories)
        return DB_STATUS_TABLE_MISSING;
    CDBCategoryRec top;
    int status = categories->GetRootCategory(source->GetFieldInt64(source->FindColumn(kCategoryRootIdColumn)), top);
    if (status == DB_STATUS_SUCCESS)
        status = categories->IsTreeInUse(top.categoryId, yes);
    return status;
}

int CDBCategoryRootTable::FindExisting(CDBTableBase* source, int& found, std::int64_t& oldId, std::int64_t& newId)
{
    found = 0;
    oldId = source->GetFieldInt64(source->FindColumn(kCategoryRootIdColumn));
    CDBCategoryRootRec match;
    std::string name;
    source->GetFieldString(source->FindColumn("NAME"), name);
    int status = FindRootByName(name, match);
    if (status == DB_STATUS_NOT_FOUND)
        return DB_STATUS_SUCCESS;
    if (status == DB_STATUS_SUCCESS) {
        found = 1;
        newId = match.categoryRootId;
    }
    return status;
}

int CDBCategoryRootTable::AppendNew(CDBTableBase* source, std::int64_t& newId, int)
{
    return CopyCurrentRecordFrom(source, kCategoryRootIdColumn, newId);
}
