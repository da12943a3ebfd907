#include "catalogue/tables/TempTable.h"

#include <cstdio>

namespace {

constexpr const char* kIdColumn = "TEMPID";
constexpr const char* kIdTag = "TEMPID_TAG";

} // namespace

int CDBTempTable::CreateTableAs(const char* name, int flags)
{
    DBFieldList fields{{kIdColumn, r4double, 8, 0, 0}};
    DBTagList tags{{kIdTag, kIdColumn, "", 0, 0}};
    return CreateTable("ID", &fields, &tags, name, flags);
}

int CDBTempTable::SeekID(std::int64_t id, int& found, int positionRecord)
{
    found = 0;
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    char key[32];
    const int length = std::snprintf(key, sizeof key, "%lld", static_cast<long long>(id));
    TAG4* tag = FindTag(kIdTag);
    int rc;
    if (positionRecord) {
        DATA4* data = GetDataHandle();
        TAG4* previous = d4tagSelected(data);
        d4tagSelect(data, tag);
        rc = d4seekN(data, key, length);
        d4tagSelect(data, previous);
    } else {
        rc = t4seekN(tag, key, length);
    }
    int status = ToStatus(rc);
    if (status == DB_STATUS_SUCCESS)
        found = rc == r4success ? 1 : 0;
    return status;
}

int CDBTempTable::AddID(std::int64_t id)
{
    int found = 0;
    int status = SeekID(id, found, 0);
    if (status != DB_STATUS_SUCCESS || found)
        return status;
    DATA4* data = GetDataHandle();
    if ((status = ToStatus(d4appendStart(data, 0))) != DB_STATUS_SUCCESS)
        return status;
    if ((status = SetFieldInt64(FindColumn(kIdColumn), id)) != DB_STATUS_SUCCESS)
        return status;
    return ToStatus(d4append(data));
}

int CDBTempTable::AddIDs(CDBIDVector& ids)
{
    int status = DB_STATUS_SUCCESS;
    std::int64_t id = 0;
    for (bool more = ids.First(&id); more && status == DB_STATUS_SUCCESS; more = ids.Next(&id))
        status = AddID(id);
    // The engine keeps each new record locked for its appender until the table unlocks.
    return IsOpen() ? UnlockRecord(status) : status;
}

int CDBTempTable::AddIDArray(const std::int64_t* ids, std::int32_t count)
{
    int status = DB_STATUS_SUCCESS;
    for (std::int32_t i = 0; ids && i < count && status == DB_STATUS_SUCCESS; ++i)
        status = AddID(ids[i]);
    return IsOpen() ? UnlockRecord(status) : status;
}

int CDBTempTable::RemoveID(std::int64_t id)
{
    int found = 0;
    int status = SeekID(id, found, 1);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (!found)
        return DB_STATUS_NOT_FOUND;
    DATA4* data = GetDataHandle();
    if ((status = LockRecord(d4recNo(data))) != DB_STATUS_SUCCESS)
        return status;
    return UnlockRecord(ToStatus(d4delete(data)));
}

int CDBTempTable::Clear()
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    // Each rewrite makes the table's tags anew.
    int status = ToStatus(d4zap(GetDataHandle(), 1, 1000000000L));
    int rebuilt = RebuildColumnSets();
    if (status == DB_STATUS_SUCCESS)
        status = rebuilt;
    if (status != DB_STATUS_SUCCESS)
        return status;
    status = ToStatus(d4pack(GetDataHandle()));
    rebuilt = RebuildColumnSets();
    return status != DB_STATUS_SUCCESS ? status : rebuilt;
}
