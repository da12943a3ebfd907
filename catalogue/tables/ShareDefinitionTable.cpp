#include "catalogue/tables/ShareDefinitionTable.h"

#include "catalogue/tables/SharePassword.h"
#include "catalogue/tables/TableDump.h"
#include "catalogue/tables/TableResources.h"

#include <cstring>
#include <memory>

namespace {

constexpr const char* kShareTableName = "ShareDefinition";
constexpr const char* kShareIdColumn = "SHDEFN_ID";
constexpr const char* kPassword = "PASSWORD";

} // namespace

int CDBShareDefinitionTable::Create()
{
    return CreateTableAs(kShareTableName, 0);
}

int CDBShareDefinitionTable::Open(int flag)
{
    return OpenTable(kShareTableName, flag);
}

int CDBShareDefinitionTable::CreateTableAs(const char* name, int flags)
{
    DBFieldList fields{{"NAME", r4str, 80, 0, 0},       {kPassword, r4str, 32, 0, 0},
                       {"SHARE_TYPE", r4int, 10, 0, 0}, {"EN_FRES_DL", r4int, 4, 0, 0},
                       {"IS_RECURSV", r4int, 4, 0, 0},  {"HTML_TITLE", r4str, 128, 0, 0}};
    DBTagList tags;
    return CreateTable(kShareIdColumn, &fields, &tags, name, flags);
}

int CDBShareDefinitionTable::GetTagInfo(DBTagList&, std::string& idColumn, const char*)
{
    idColumn = kShareIdColumn;
    return DB_STATUS_SUCCESS;
}

int CDBShareDefinitionTable::RestoreRecord(CDBTableBase* source, std::int64_t& lastId)
{
    return CopyCurrentRecordFrom(source, kShareIdColumn, lastId);
}

int CDBShareDefinitionTable::ExportTableToXml(xmlCatalog* catalog, int progressNumber, ProgressQueue* queue)
{
    const std::int32_t before = catalog ? catalog->GetTableCount() : 0;
    int status = CDBTableBase::ExportTableToXml(catalog, progressNumber, queue);
    xmlTable* table = catalog && catalog->GetTableCount() > before ? catalog->GetTable(before) : nullptr;
    for (std::int32_t r = 0; table && r < table->GetRecordCount(); ++r) {
        xmlRecord* record = table->GetRecord(r);
        for (std::int32_t f = 0; f < record->GetFieldCount(); ++f) {
            xmlField* field = record->GetField(f);
            if (field->GetName() && std::strcmp(field->GetName(), kPassword) == 0)
                field->SetText("");
        }
    }
    return status;
}

int CDBShareDefinitionTable::MergeFromTable(CDBTableBase*, int, MaintenanceProgress* callback)
{
    if (callback && !callback->AddMessage(TableString(IDS_IMPORTING_TABLE_DATABASE, GetAlias()).c_str(), 1))
        return DB_STATUS_CANCELLED;
    return DB_STATUS_SUCCESS;
}

int CDBShareDefinitionTable::ReadRecord(CDBShareDefinitionRec& record)
{
    record.shareDefinitionId = GetFieldInt64(FindColumn(kShareIdColumn));
    GetFieldString(FindColumn("NAME"), record.name);
    GetFieldString(FindColumn(kPassword), record.password);
    record.shareType = GetFieldInt(FindColumn("SHARE_TYPE"));
    record.enableFreshDownload = static_cast<BYTE>(GetFieldInt(FindColumn("EN_FRES_DL")));
    record.isRecursive = static_cast<BYTE>(GetFieldInt(FindColumn("IS_RECURSV")));
    GetFieldString(FindColumn("HTML_TITLE"), record.pageTitle);
    record.TS = GetTimeStamp();
    return DB_STATUS_SUCCESS;
}

int CDBShareDefinitionTable::GetShareDefinition(std::int64_t id, CDBShareDefinitionRec& record)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    int found = 0;
    int status = FindByID(id, found, 1);
    if (status != DB_STATUS_SUCCESS)
        return status;
    return found ? ReadRecord(record) : DB_STATUS_NOT_FOUND;
}

int CDBShareDefinitionTable::WriteColumns(const CDBShareDefinitionRec& r, const std::string& password)
{
    int status = SetFieldString(FindColumn("NAME"), r.name.c_str());
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldString(FindColumn(kPassword), password.c_str());
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldLong(FindColumn("SHARE_TYPE"), r.shareType);
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldInt(FindColumn("EN_FRES_DL"), static_cast<signed char>(r.enableFreshDownload));
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldInt(FindColumn("IS_RECURSV"), static_cast<signed char>(r.isRecursive));
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldString(FindColumn("HTML_TITLE"), r.pageTitle.c_str());
    return status;
}

int CDBShareDefinitionTable::AddShareDefinition(CDBShareDefinitionRec& record)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    std::string password;
    if (!StoredSharePassword(record.password, &password))
        return DB_STATUS_ENGINE_ERROR;
    DATA4* data = GetDataHandle();
    int status = ToStatus(d4appendStart(data, 0));
    if (status != DB_STATUS_SUCCESS)
        return status;
    d4blank(data);
    if ((status = WriteColumns(record, password)) == DB_STATUS_SUCCESS)
        status = ToStatus(d4append(data));
    if (status == DB_STATUS_SUCCESS) {
        record.shareDefinitionId = GetFieldInt64(FindColumn(kShareIdColumn));
        record.password = password;
        record.TS = GetTimeStamp();
    }
    return UnlockRecord(status);
}

int CDBShareDefinitionTable::EditShareDefinition(CDBShareDefinitionRec& record)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    std::string password;
    if (!StoredSharePassword(record.password, &password))
        return DB_STATUS_ENGINE_ERROR;
    int found = 0;
    int status = FindByID(record.shareDefinitionId, found, 1);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (!found)
        return DB_STATUS_NOT_FOUND;
    DATA4* data = GetDataHandle();
    if ((status = LockRecord(d4recNo(data))) != DB_STATUS_SUCCESS)
        return status;
    status = WriteStampedRow(record.TS, [&] { return WriteColumns(record, password); });
    if (status == DB_STATUS_SUCCESS)
        record.password = password;
    return status;
}

int CDBShareDefinitionTable::GetShareDefinitionList(ShareDefinitionRecCollection& list)
{
    return ForEachLiveRecord([&] {
        auto record = std::make_unique<CDBShareDefinitionRec>();
        ReadRecord(*record);
        if (!list.Add(record->shareDefinitionId, record.get()))
            return DB_STATUS_DUPLICATE_KEY;
        record.release();
        return DB_STATUS_SUCCESS;
    });
}
