#include "catalogue/tables/ThumbDefnTable.h"

#include "catalogue/tables/TableResources.h"

#include <memory>

namespace {

constexpr const char* kThumbDefnTableName = "ThumbDefn";
constexpr const char* kThumbDefnIdColumn = "THM_DEF_ID";

} // namespace

int CDBThumbDefnTable::Create()
{
    return CreateTableAs(kThumbDefnTableName, 0);
}

int CDBThumbDefnTable::Open(int flag)
{
    return OpenTable(kThumbDefnTableName, flag);
}

int CDBThumbDefnTable::CreateTableAs(const char* name, int flags)
{
    DBFieldList fields{{"WIDTH", r4int, 10, 0, 0},
                       {"HEIGHT", r4int, 10, 0, 0},
                       {"QUALITY", r4int, 10, 0, 0},
                       {"DIB_TYPE", r4int, 10, 0, 0}};
    DBTagList tags;
    return CreateTable(kThumbDefnIdColumn, &fields, &tags, name, flags);
}

int CDBThumbDefnTable::GetTagInfo(DBTagList&, std::string& idColumn, const char*)
{
    idColumn = kThumbDefnIdColumn;
    return DB_STATUS_SUCCESS;
}

int CDBThumbDefnTable::RestoreRecord(CDBTableBase* source, std::int64_t& lastId)
{
    return CopyCurrentRecordFrom(source, kThumbDefnIdColumn, lastId);
}

int CDBThumbDefnTable::ExportTableToXml(xmlCatalog*, int, ProgressQueue*)
{
    return DB_STATUS_SUCCESS;
}

int CDBThumbDefnTable::MergeFromTable(CDBTableBase*, int, MaintenanceProgress* callback)
{
    if (callback && !callback->AddMessage(TableString(IDS_IMPORTING_TABLE_DATABASE, GetAlias()).c_str(), 1))
        return DB_STATUS_CANCELLED;
    return DB_STATUS_SUCCESS;
}

int CDBThumbDefnTable::AddDefaultRecords()
{
    CDBThumbDefnRec large;
    large.width = large.height = 240;
    large.quality = 70;
    int status = AddRecord(large);
    if (status != DB_STATUS_SUCCESS)
        return status;
    CDBThumbDefnRec small;
    small.width = small.height = 120;
    small.quality = 70;
    return AddRecord(small);
}

int CDBThumbDefnTable::ReadRecord(CDBThumbDefnRec& record)
{
    record.definitionId = GetFieldInt64(FindColumn(kThumbDefnIdColumn));
    record.width = GetFieldInt(FindColumn("WIDTH"));
    record.height = GetFieldInt(FindColumn("HEIGHT"));
    record.quality = GetFieldInt(FindColumn("QUALITY"));
    record.dibType = GetFieldInt(FindColumn("DIB_TYPE"));
    record.TS = GetTimeStamp();
    return DB_STATUS_SUCCESS;
}

int CDBThumbDefnTable::AddRecord(CDBThumbDefnRec& record)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    DATA4* data = GetDataHandle();
    int status = ToStatus(d4appendStart(data, 0));
    if (status != DB_STATUS_SUCCESS)
        return status;
    d4blank(data);
    const struct {
        const char* column;
        std::int32_t value;
    } numbers[] = {
        {"WIDTH", record.width}, {"HEIGHT", record.height}, {"QUALITY", record.quality}, {"DIB_TYPE", record.dibType}};
    for (const auto& number : numbers) {
        if ((status = SetFieldLong(FindColumn(number.column), number.value)) != DB_STATUS_SUCCESS)
            return status;
    }
    status = ToStatus(d4append(data));
    if (status == DB_STATUS_SUCCESS) {
        record.definitionId = GetFieldInt64(FindColumn(kThumbDefnIdColumn));
        record.TS = GetTimeStamp();
    }
    return UnlockRecord(status);
}

int CDBThumbDefnTable::GetThumbDefnList(ThumbDefnRecCollection& list)
{
    return ForEachLiveRecord([&] {
        auto record = std::make_unique<CDBThumbDefnRec>();
        ReadRecord(*record);
        if (!list.Add(record->definitionId, record.get()))
            return DB_STATUS_DUPLICATE_KEY;
        record.release();
        return DB_STATUS_SUCCESS;
    });
}
