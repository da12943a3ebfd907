#include "catalogue/tables/TempTable.h"

#include "catalogue/tables/RelationQuery.h"
#include "catalogue/tables/TableDump.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr const char* kTempIdColumn = "TEMPID";
constexpr const char* kTempIdTag = "TEMPID_TAG";

} // namespace

int CDBTempTable::CreateTableAs(const char* name, int flags)
{
    DBFieldList fields{{kTempIdColumn, r4double, 8, 0, 0}};
    DBTagList tags{{kTempIdTag, kTempIdColumn, "", 0, 0}};
    return CreateTable("ID", &fields, &tags, name, flags);
}

int CDBTempTable::SeekID(std::int64_t id, int& found, int positionRecord)
{
    found = 0;
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    char key[32];
    const int length = std::snprintf(key, sizeof key, "%lld", static_cast<long long>(id));
    TAG4* tag = FindTag(kTempIdTag);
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
    return AppendID(id);
}

int CDBTempTable::AppendID(std::int64_t id)
{
    DATA4* data = GetDataHandle();
    int status = ToStatus(d4appendStart(data, 0));
    if (status != DB_STATUS_SUCCESS)
        return status;
    if ((status = SetFieldInt64(FindColumn(kTempIdColumn), id)) != DB_STATUS_SUCCESS)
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
    // Ascending ids into an empty table are each new: none needs looking up before its append.
    const bool fresh = ids && count > 0 && IsOpen() && d4recCount(GetDataHandle()) == 0 &&
                       std::adjacent_find(ids, ids + count, std::greater_equal<>()) == ids + count;
    int status = DB_STATUS_SUCCESS;
    for (std::int32_t i = 0; ids && i < count && status == DB_STATUS_SUCCESS; ++i)
        status = fresh ? AppendID(ids[i]) : AddID(ids[i]);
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

int ListIdsOrAll(CDBTempTable& listed, const Int64IdList& ids)
{
    if (ids.Count() == 0)
        return DB_STATUS_SUCCESS;
    int status = listed.Create();
    if (status == DB_STATUS_SUCCESS)
        status = listed.AddIDArray(ids.Data(), ids.Count());
    return status;
}

int ForEachLiveRowListed(CDBTableBase& table, const char* column, CDBTempTable& listed,
                         const std::function<int()>& visit)
{
    if (!table.IsOpen())
        return DB_STATUS_TABLE_MISSING;
    d4tagSelect(table.GetDataHandle(), table.FindTag("ID_ND_TAG"));
    RelationQuery relation(table);
    int status = DB_STATUS_SUCCESS;
    if (listed.IsOpen())
        status = relation.AddSlave(listed, column, "TEMPID_TAG");
    if (status == DB_STATUS_SUCCESS)
        status = relation.SetQuery(".NOT. DELETED()");
    if (status == DB_STATUS_SUCCESS)
        status = relation.ForEach(visit);
    return status;
}

int ExportRowsOfAssets(CDBTableBase& table, const Int64IdList& assetIds, xmlCatalog* document)
{
    CDBTempTable listed(table.GetConnection());
    int status = ListIdsOrAll(listed, assetIds);
    if (status != DB_STATUS_SUCCESS)
        return status;
    auto element = std::make_unique<xmlTable>();
    element->SetName(table.GetAlias().c_str());
    status = ForEachLiveRowListed(table, "ASSET_ID", listed,
                                  [&] { return table.RecordToXml(element.get(), nullptr, nullptr); });
    if (status == DB_STATUS_SUCCESS)
        document->AddTable(element.release());
    return status;
}

int AppendRowsOfAssets(CDBTableBase& table, const Int64IdList& assetIds, CDBTableBase& copy,
                       const std::function<int()>& adjust)
{
    CDBTempTable listed(table.GetConnection());
    const int status = ListIdsOrAll(listed, assetIds);
    if (status != DB_STATUS_SUCCESS)
        return status;
    return ForEachLiveRowListed(table, "ASSET_ID", listed, [&] {
        const int copied = copy.CopyCurrentRecordFrom(&table);
        return copied == DB_STATUS_SUCCESS && adjust ? adjust() : copied;
    });
}

int WriteTemporaryCopy(CDBTableBase& copy, int status, const char* folder, const char* name,
                       MaintenanceProgress* callback)
{
    if (status == DB_STATUS_SUCCESS)
        status = copy.CopyTable(folder, name, callback, 0);
    const int closed = copy.IsOpen() ? copy.CloseTable() : DB_STATUS_SUCCESS;
    return status != DB_STATUS_SUCCESS ? status : closed;
}
