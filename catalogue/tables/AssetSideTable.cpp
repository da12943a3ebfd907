// The column rules of metadata fields and the Asset table's side tables.

#include "catalogue/tables/AssetSideTable.h"

#include "catalogue/tables/TempTable.h"
#include "platform/base/Time.h"

namespace {

constexpr const char* kAssetIdColumn = "ASSET_ID";
constexpr std::size_t kColumnNameLimit = 10; // the engine's longest column name
constexpr std::size_t kRationalStemLimit = kColumnNameLimit - 2;

std::string UpperAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

unsigned NonNegative(std::int32_t n)
{
    return n > 0 ? static_cast<unsigned>(n) : 0u;
}

// A memo's bytes; a memo entry the engine cannot read is an error, not an empty value.
int ReadMemo(CDBTableBase& table, FIELD4* memo, std::string& bytes)
{
    CODE4* c4 = table.GetEngine();
    error4set(c4, 0);
    const char* p = f4memoPtr(memo);
    unsigned length = f4memoLen(memo);
    if (error4code(c4) < 0)
        return table.ToStatus(error4code(c4));
    bytes.assign(p ? p : "", p ? length : 0);
    return DB_STATUS_SUCCESS;
}

int StoreDate(CDBTableBase& table, FIELD4* column, DBTypedValue& value)
{
    FILETIME time = value.GetFileTime().ToFileTime();
    int status = table.SetDateTime(column, time, false);
    if (status != DB_STATUS_DATE_OUT_OF_RANGE)
        return status;
    value.SetQword(0);
    time = FILETIME{};
    return table.SetDateTime(column, time, false);
}

int StoreRational(CDBTableBase& table, const CDBFieldSetFieldRec& field, FIELD4* column, DBTypedValue& value)
{
    FIELD4* numerator = table.FindColumn(RationalPartName(field.columnName, 'N').c_str());
    FIELD4* denominator = table.FindColumn(RationalPartName(field.columnName, 'D').c_str());
    if (!numerator || !denominator)
        return DB_STATUS_BAD_ARGUMENT;
    const std::int32_t d = value.GetDenominator();
    const double ratio = d == 0 ? 0.0 : static_cast<double>(value.GetNumerator()) / d;
    int status = table.ToStatus(f4assignDouble(column, ratio));
    if (status == DB_STATUS_SUCCESS)
        status = table.SetFieldLong(numerator, value.GetNumerator());
    if (status == DB_STATUS_SUCCESS)
        status = table.SetFieldLong(denominator, d);
    return status;
}

int StoreInColumn(CDBTableBase& table, const CDBFieldSetFieldRec& field, DBTypedValue& value)
{
    const std::string name = AssetColumnName(field.columnName);
    if (field.dataType == DBTV_MEMO_TEXT || field.dataType == DBTV_BINARY) {
        FIELD4* memo = table.FindMemoColumn(name.c_str());
        if (!memo)
            return DB_STATUS_BAD_ARGUMENT;
        if (field.dataType == DBTV_MEMO_TEXT)
            return table.ToStatus(
                f4memoAssignN(memo, value.GetStringPtr(), static_cast<unsigned>(value.GetStringLength())));
        std::int32_t length = 0;
        const BYTE* bytes = value.GetBuffer(&length);
        return table.ToStatus(
            f4memoAssignN(memo, reinterpret_cast<const char*>(bytes), bytes ? NonNegative(length) : 0));
    }
    FIELD4* column = table.FindColumn(name.c_str());
    if (!column)
        return DB_STATUS_BAD_ARGUMENT;
    switch (field.dataType) {
    case DBTV_INT32:
        return table.SetFieldLong(column, value.GetInt32());
    case DBTV_INT64_1:
    case DBTV_INT64:
        return table.SetFieldInt64(column, value.GetInt64());
    case DBTV_DOUBLE:
        return table.ToStatus(f4assignDouble(column, value.GetDouble()));
    case DBTV_BOOL:
        return table.SetFieldInt(column, static_cast<signed char>(value.GetBool()));
    case DBTV_DATE:
        return StoreDate(table, column, value);
    case DBTV_CHAR_TEXT:
        return table.SetFieldString(column, value.GetStringPtr());
    case DBTV_RATIONAL:
        return StoreRational(table, field, column, value);
    default:
        return DB_STATUS_BAD_ARGUMENT;
    }
}

int LoadFromColumn(CDBTableBase& table, const CDBFieldSetFieldRec& field, DBTypedValue& value)
{
    const std::string name = AssetColumnName(field.columnName);
    if (field.dataType == DBTV_MEMO_TEXT || field.dataType == DBTV_BINARY) {
        FIELD4* memo = table.FindMemoColumn(name.c_str());
        if (!memo)
            return DB_STATUS_BAD_ARGUMENT;
        std::string bytes;
        int status = ReadMemo(table, memo, bytes);
        if (status != DB_STATUS_SUCCESS)
            return status;
        if (field.dataType == DBTV_MEMO_TEXT)
            return value.SetString(bytes.c_str());
        return value.SetBuffer(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<std::int32_t>(bytes.size()));
    }
    FIELD4* column = table.FindColumn(name.c_str());
    if (!column)
        return DB_STATUS_BAD_ARGUMENT;
    switch (field.dataType) {
    case DBTV_INT32:
        return value.SetInt32(static_cast<std::int32_t>(f4long(column)));
    case DBTV_INT64_1:
    case DBTV_INT64:
        return value.SetQword(static_cast<ULONGLONG>(table.GetFieldInt64(column)));
    case DBTV_DOUBLE:
        return value.SetDouble(f4double(column));
    case DBTV_BOOL:
        return value.SetBool(static_cast<BYTE>(table.GetFieldInt(column)));
    case DBTV_DATE: {
        FILETIME time{};
        table.GetDateTime(column, time);
        return value.SetQword(FileTimeToU64(time));
    }
    case DBTV_CHAR_TEXT: {
        std::string text;
        table.GetFieldString(column, text);
        return value.SetString(text.c_str());
    }
    case DBTV_RATIONAL: {
        FIELD4* numerator = table.FindColumn(RationalPartName(field.columnName, 'N').c_str());
        FIELD4* denominator = table.FindColumn(RationalPartName(field.columnName, 'D').c_str());
        if (!numerator || !denominator)
            return DB_STATUS_BAD_ARGUMENT;
        return value.SetQwordParts(static_cast<DWORD>(f4long(numerator)), static_cast<DWORD>(f4long(denominator)));
    }
    default:
        return DB_STATUS_BAD_ARGUMENT;
    }
}

void MarkStored(DBTypedValue& value)
{
    value.ClearModified();
    value.SetStoredState(1);
}

} // namespace

// ---- column rules

std::string AssetColumnName(const std::string& columnName)
{
    return UpperAscii(columnName.substr(0, kColumnNameLimit));
}

std::string RationalPartName(const std::string& columnName, char part)
{
    return UpperAscii(columnName.substr(0, kRationalStemLimit)) + "-" + part;
}

void DeclareFieldColumns(const CDBFieldSetFieldRec& field, DBFieldOrigin origin, DBFieldList& columns)
{
    const std::string name = AssetColumnName(field.columnName);
    const bool user = origin == DBFieldOrigin::User;
    const unsigned size = NonNegative(field.size);
    switch (field.dataType) {
    case DBTV_INT32:
        columns.push_back({name, r4int, user ? size : 10u, 0, 0});
        break;
    case DBTV_INT64_1:
    case DBTV_INT64:
        columns.push_back({name, r4double, 8, 0, 0});
        break;
    case DBTV_DOUBLE:
        columns.push_back({name, r4double, user ? size : 8u, NonNegative(field.decimals), 0});
        break;
    case DBTV_BOOL:
        columns.push_back({name, r4int, 4, 0, 0});
        break;
    case DBTV_DATE:
        columns.push_back({name, r4dateTime, 8, 0, 0});
        break;
    case DBTV_CHAR_TEXT:
        columns.push_back({name, r4str, 2 * size, 0, 0});
        break;
    case DBTV_MEMO_TEXT:
        columns.push_back({name, r4memo, 0, 0, 0});
        break;
    case DBTV_BINARY:
        columns.push_back({name, r4memoBin, 0, 0, 0});
        break;
    case DBTV_RATIONAL:
        columns.push_back({name, r4double, user ? 0u : 8u, user ? 0u : 6u, 0});
        columns.push_back({RationalPartName(field.columnName, 'N'), r4int, 10, 0, 0});
        columns.push_back({RationalPartName(field.columnName, 'D'), r4int, 10, 0, 0});
        break;
    default: // id lists live in LookupValueItem
        break;
    }
}

int StoreFieldValue(CDBTableBase& table, const CDBFieldSetFieldRec& field, DBTypedValue& value, Int64IdList& listFields)
{
    if (field.dataType == DBTV_ID_LIST) {
        // Stays modified until the keyword step has written it.
        listFields.Add(field.fieldId);
        return DB_STATUS_SUCCESS;
    }
    int status = StoreInColumn(table, field, value);
    if (status == DB_STATUS_SUCCESS)
        MarkStored(value);
    return status;
}

int LoadFieldValue(CDBTableBase& table, const CDBFieldSetFieldRec& field, DBTypedValue& value)
{
    if (field.dataType == DBTV_ID_LIST)
        return DB_STATUS_NOT_SUPPORTED;
    int status = LoadFromColumn(table, field, value);
    if (status == DB_STATUS_SUCCESS)
        MarkStored(value);
    return status;
}

int AppendIndexedFieldTags(IAssetCatalogue* catalogue, std::int64_t tableId, DBTagList& tags)
{
    IFieldSetFieldTable* table = catalogue ? catalogue->GetFieldSetFieldTable() : nullptr;
    if (!table)
        return DB_STATUS_TABLE_MISSING;
    FieldSetFieldRecCollection fields;
    int status = table->ListAllFields(fields);
    for (std::int32_t i = 0; i < fields.GetCount(); ++i) {
        const CDBFieldSetFieldRec* field = fields.GetAt(i);
        if (field->fieldTableId != tableId || field->isIndexed != 1 || field->dataType == DBTV_ID_LIST)
            continue;
        const std::string name = AssetColumnName(field->columnName);
        tags.push_back({name, name, "", 0, 0});
    }
    return status;
}

// ---- the side table

CDBAssetSideTable::CDBAssetSideTable(ITableConnection* connection, IAssetCatalogue* catalogue, std::int64_t tableId,
                                     std::string name)
    : CDBTableBase(connection), catalogue_(catalogue), tableId_(tableId), name_(std::move(name))
{
}

int CDBAssetSideTable::Create(const char* idColumn, const DBFieldList* columns, const DBTagList* tags, const char* name,
                              int flags)
{
    return CreateTable(idColumn, columns, tags, name, flags | DB_CREATE_ID_NOT_NUMBERED);
}

int CDBAssetSideTable::Open(int flag)
{
    return OpenTable(name_.c_str(), flag);
}

int CDBAssetSideTable::GetTagInfo(DBTagList& tags, std::string& idColumn, const char*)
{
    idColumn = kAssetIdColumn;
    return AppendIndexedFieldTags(catalogue_, tableId_, tags);
}

int CDBAssetSideTable::SeekAsset(std::int64_t assetId)
{
    int found = 0;
    int status = FindByID(assetId, found, 1);
    if (status != DB_STATUS_SUCCESS)
        return status;
    return found ? DB_STATUS_SUCCESS : DB_STATUS_NOT_FOUND;
}

bool CDBAssetSideTable::OnRowOf(std::int64_t assetId)
{
    DATA4* data = GetDataHandle();
    const long recNo = d4recNo(data);
    if (recNo < 1 || recNo > d4recCount(data) || d4eof(data) || d4bof(data) || d4deleted(data))
        return false;
    FIELD4* id = FindColumn(kAssetIdColumn);
    return id && GetFieldInt64(id) == assetId;
}

int CDBAssetSideTable::AppendRowOf(std::int64_t assetId)
{
    DATA4* data = GetDataHandle();
    FIELD4* id = FindColumn(kAssetIdColumn);
    if (!id)
        return DB_STATUS_BAD_ARGUMENT;
    int status = ToStatus(d4appendStart(data, 0));
    if (status != DB_STATUS_SUCCESS)
        return status;
    d4blank(data);
    status = SetFieldInt64(id, assetId);
    // The engine keeps the new row locked for its appender until EndWrite.
    return status == DB_STATUS_SUCCESS ? ToStatus(d4append(data)) : status;
}

int CDBAssetSideTable::WriteValue(std::int64_t assetId, DBTypedValue& value, Int64IdList& listFields,
                                  const CDBFieldSetFieldRec& field)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    writing_ = true;
    int status;
    if (OnRowOf(assetId)) {
        status = LockRecord(d4recNo(GetDataHandle()));
    } else {
        status = SeekAsset(assetId);
        if (status == DB_STATUS_SUCCESS)
            status = LockRecord(d4recNo(GetDataHandle()));
        else if (status == DB_STATUS_NOT_FOUND)
            status = AppendRowOf(assetId);
    }
    if (status != DB_STATUS_SUCCESS)
        return status;
    return StoreFieldValue(*this, field, value, listFields);
}

int CDBAssetSideTable::EndWrite()
{
    if (!writing_ || !IsOpen())
        return DB_STATUS_SUCCESS;
    writing_ = false;
    return UnlockRecord(DB_STATUS_SUCCESS);
}

int CDBAssetSideTable::ReadValue(std::int64_t assetId, DBTypedValue& value, const CDBFieldSetFieldRec& field)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    // Sought every time: another connection may have changed the row since it was last read.
    int status = SeekAsset(assetId);
    if (status == DB_STATUS_NOT_FOUND) {
        value.SetStoredState(2);
        return DB_STATUS_SUCCESS;
    }
    if (status != DB_STATUS_SUCCESS)
        return status;
    return LoadFieldValue(*this, field, value);
}

int CDBAssetSideTable::CopyTo(const char* folder, const char* name, MaintenanceProgress* callback)
{
    return CopyTable(folder, name, callback, 0);
}

int CDBAssetSideTable::CreateShapeOf(CDBAssetSideTable& source)
{
    DBFieldList columns;
    for (const FIELD4INFO& f : d4fieldInfo(source.GetDataHandle())) {
        if (f.name)
            columns.push_back({f.name, f.type, f.len, f.dec, 0});
    }
    DBTagList tags;
    if (INDEX4* index = d4index(source.GetDataHandle(), nullptr)) {
        for (const TAG4INFO& t : i4tagInfo(index)) {
            if (t.name)
                tags.push_back({t.name, t.expression ? t.expression : "", t.filter ? t.filter : "", t.unique,
                                t.descending});
        }
    }
    // The source's own id and TS columns come with its columns.
    constexpr int kShapeFlags = DB_CREATE_NO_ID | DB_CREATE_NO_TS | DB_CREATE_TS_NOT_STAMPED |
                                DB_CREATE_SMALL_MEMO_BLOCKS | DB_CREATE_COMPRESSED_MEMOS;
    return Create(kAssetIdColumn, &columns, &tags, nullptr, kShapeFlags);
}

int CDBAssetSideTable::CopyAssetsToFolder(const char* folder, const Int64IdList& assetIds, const IdRemap* newIds,
                                          MaintenanceProgress* callback)
{
    if (!folder)
        return DB_STATUS_BAD_ARGUMENT;
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    CDBAssetSideTable copy(GetConnection(), catalogue_, tableId_, name_);
    int status = copy.CreateShapeOf(*this);
    FIELD4* id = FindColumn(kAssetIdColumn);
    auto renumber = [&] {
        auto it = newIds->find(GetFieldInt64(id));
        const int set = copy.SetFieldInt64(copy.FindColumn(kAssetIdColumn), it == newIds->end() ? 0 : it->second);
        return set == DB_STATUS_SUCCESS ? copy.WriteRecord() : set;
    };
    if (status == DB_STATUS_SUCCESS)
        status = AppendRowsOfAssets(*this, assetIds, copy, newIds ? std::function<int()>(renumber) : nullptr);
    return WriteTemporaryCopy(copy, status, folder, GetAlias().c_str(), callback);
}
