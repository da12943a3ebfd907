#include "catalogue/tables/ConfigTable.h"

namespace {

constexpr const char* kConfigTableName = "Config";
constexpr const char* kConfigIdColumn = "CONF_ID";

} // namespace

int CDBConfigTable::Create()
{
    return CreateTableAs(kConfigTableName, 0);
}

int CDBConfigTable::Open(int flag)
{
    return OpenTable(kConfigTableName, flag);
}

int CDBConfigTable::CreateTableAs(const char* name, int flags)
{
    // The integer columns are declared 10 wide, as they always were; the engine keeps 4 bytes.
    DBFieldList fields{{"MAJOR_VER", r4int, 10, 0, 0}, {"MINOR_VER", r4int, 10, 0, 0},
                       {"PATCH_VER", r4int, 10, 0, 0}, {"ATTRS", r4int, 10, 0, 0},
                       {"BKUP_N_DT", r4dateTime, 8, 0, 0}, {"BKUP_N_DYS", r4int, 10, 0, 0},
                       {"BKUP_I_CNT", r4int, 10, 0, 0}};
    DBTagList tags;
    return CreateTable(kConfigIdColumn, &fields, &tags, name, flags);
}

int CDBConfigTable::GetTagInfo(DBTagList&, std::string& idColumn, const char*)
{
    idColumn = kConfigIdColumn;
    return DB_STATUS_SUCCESS;
}

int CDBConfigTable::AddDefaultRecords()
{
    CDBConfigRec record;
    record.major = 1;
    record.minor = 0;
    record.patch = 0;
    return AddConfigRecord(record);
}

int CDBConfigTable::RestoreRecord(CDBTableBase* source, std::int64_t& lastId)
{
    return CopyCurrentRecordFrom(source, kConfigIdColumn, lastId);
}

int CDBConfigTable::AddConfigRecord(CDBConfigRec& record)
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
    } numbers[] = {{"MAJOR_VER", record.major},           {"MINOR_VER", record.minor},
                   {"PATCH_VER", record.patch},           {"ATTRS", record.attributes},
                   {"BKUP_N_DYS", record.backupDays},     {"BKUP_I_CNT", record.backupCount}};
    for (const auto& number : numbers) {
        if ((status = SetFieldLong(FindColumn(number.column), number.value)) != DB_STATUS_SUCCESS)
            return status;
    }
    FILETIME backupDate = record.backupDate.ToFileTime();
    if ((status = SetDateTime(FindColumn("BKUP_N_DT"), backupDate, false)) != DB_STATUS_SUCCESS)
        return status;
    status = UnlockRecord(ToStatus(d4append(data)));
    if (status == DB_STATUS_SUCCESS)
        record.configId = GetFieldInt64(FindColumn(kConfigIdColumn));
    return status;
}

int CDBConfigTable::GetConfigRecord(CDBConfigRec& record)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    DATA4* data = GetDataHandle();
    // The last record written, whatever index was in use.
    d4tagSelect(data, nullptr);
    const int rc = d4bottom(data);
    int status = ToStatus(rc);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (rc != r4success)
        return DB_STATUS_NOT_FOUND;
    record.configId = GetFieldInt64(FindColumn(kConfigIdColumn));
    record.major = GetFieldInt(FindColumn("MAJOR_VER"));
    record.minor = GetFieldInt(FindColumn("MINOR_VER"));
    record.patch = GetFieldInt(FindColumn("PATCH_VER"));
    record.attributes = GetFieldInt(FindColumn("ATTRS"));
    FILETIME backupDate{};
    GetDateTime(FindColumn("BKUP_N_DT"), backupDate);
    record.backupDate = DBFileTime(backupDate);
    record.backupDays = GetFieldInt(FindColumn("BKUP_N_DYS"));
    record.backupCount = GetFieldInt(FindColumn("BKUP_I_CNT"));
    return status;
}

int CDBConfigTable::CheckVersion()
{
    CDBConfigRec record;
    if (GetConfigRecord(record) != DB_STATUS_SUCCESS)
        return DB_VERSION_UNREADABLE;
    if (record.major < 1)
        return DB_VERSION_OLDER;
    if (record.major == 1 && record.minor == 0)
        return DB_VERSION_SAME;
    return record.minor < 0 ? DB_VERSION_OLDER : DB_VERSION_NEWER;
}

int CDBConfigTable::GetVersionString(std::string& text)
{
    CDBConfigRec record;
    int status = GetConfigRecord(record);
    if (status == DB_STATUS_SUCCESS)
        text = std::to_string(record.major) + "." + std::to_string(record.minor) + "." + std::to_string(record.patch);
    return status;
}
