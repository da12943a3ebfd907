// The reading operations of the asset interface; the writing ones are in AssetWriting.cpp.
#include "catalogue/operations/AssetInterface.h"

#include "catalogue/operations/DBCatalog.h"
#include "catalogue/operations/DBConnection.h"
#include "catalogue/tables/FieldSetJoinTables.h"
#include "catalogue/tables/FieldSetTables.h"
#include "catalogue/tables/FolderPathCache.h"

#include <string>

namespace {

// The value slots of a browse row.
constexpr std::size_t kBrowseSlots = 11;

bool IsLongValue(std::int32_t dataType)
{
    return dataType == DBTV_MEMO_TEXT || dataType == DBTV_BINARY;
}

// A holder of the field's type for the field, unless the set has one.
void AddHolder(DBTypedValueSet& values, const CDBFieldSetFieldRec& field, int includeLongValues)
{
    if (values.Find(field.fieldId) || (IsLongValue(field.dataType) && !includeLongValues))
        return;
    DBTypedValue* holder = DBTypedValue::MakeOfType(field.dataType, field.fieldId);
    if (holder && !values.AddValue(holder))
        delete holder;
}

// The record goes into the output under its id, unless the id is there already.
void AddOnce(CollectionClass<CDBAssetRec>& records, std::unique_ptr<CDBAssetRec> record)
{
    const std::int64_t id = record->assetId;
    if (!records.Find(id) && records.Add(id, record.get()))
        record.release();
}

} // namespace

CDBCatalog& CDBAssetInterface::Catalog() const
{
    return *core_->GetCatalog();
}

bool CDBAssetInterface::ReadOnly() const
{
    return core_->GetConnectionMode() == DB_MODE_READ_ONLY;
}

// ---- value holders

int CDBAssetInterface::InitFields(DBTypedValueSet* values, CDBIDVector* fieldIds, std::int64_t fieldSetId,
                                  int includeLongValues)
{
    if (!values || !fieldIds)
        return DB_STATUS_BAD_ARGUMENT;
    FieldSetFieldRecCollection fields(true);
    int status = fieldSetId != 0 ? Catalog().JoinFieldDefn().GetFieldSetFieldList(fieldSetId, fields)
                                 : Catalog().FieldSetField().GetFieldSetFieldList(fields);
    if (status != DB_STATUS_SUCCESS)
        return status;
    for (std::int32_t i = 0; i < fields.GetCount(); ++i) {
        const CDBFieldSetFieldRec& field = *fields.GetAt(i);
        // Plain Asset columns are read with the row itself.
        if (field.fieldTableId == 0 && field.dataType != DBTV_ID_LIST)
            continue;
        fieldIds->Add(field.fieldId);
        AddHolder(*values, field, includeLongValues);
    }
    return DB_STATUS_SUCCESS;
}

int CDBAssetInterface::InitFields(DBTypedValueSet* values, const std::int64_t* fieldIds, std::int32_t count)
{
    if (!values || count <= 0 || !fieldIds)
        return DB_STATUS_BAD_ARGUMENT;
    for (std::int32_t i = 0; i < count; ++i) {
        CDBFieldSetFieldRec field;
        int status = Catalog().FieldSetField().GetFieldInfoByID(fieldIds[i], field);
        if (status != DB_STATUS_SUCCESS)
            return status;
        AddHolder(*values, field, 1);
    }
    return DB_STATUS_SUCCESS;
}

int CDBAssetInterface::InitFields(DBTypedValueSet* values, CDBIDVector* fieldIds)
{
    if (!values)
        return DB_STATUS_BAD_ARGUMENT;
    if (!fieldIds || fieldIds->Count() == 0)
        return DB_STATUS_SUCCESS;
    return InitFields(values, fieldIds->Data(), fieldIds->Count());
}

// ---- records

namespace {

// The folder path is found from the folder id, which is then read as well.
std::uint32_t WithFolderForPath(std::uint32_t mask)
{
    return (mask & ASSET_FIELD_FROM_PATH) ? mask | ASSET_FIELD_FOLDER_ID : mask;
}

} // namespace

int CDBAssetInterface::ReadOne(std::int64_t assetId, std::uint32_t mask, CDBIDVector* fieldIds, CDBAssetRec& record)
{
    static const CDBIDVector kNoFields;
    mask = WithFolderForPath(mask);
    if (fieldIds && fieldIds->Count() > 0) {
        int status = InitFields(record.GetOrCreateFieldValues(), fieldIds);
        if (status != DB_STATUS_SUCCESS)
            return status;
    }
    return Catalog().Asset().ReadAssetWithValues(assetId, mask, fieldIds ? *fieldIds : kNoFields, record, 1);
}

int CDBAssetInterface::GetAssetInfo(std::int64_t assetId, std::uint32_t mask, CDBIDVector* fieldIds,
                                    CDBAssetRec* record)
{
    if (!record)
        return DB_STATUS_BAD_ARGUMENT;
    return ReadOne(assetId, mask, fieldIds, *record);
}

int CDBAssetInterface::ReadListed(CDBAssetRec& record, std::uint32_t mask, CDBIDVector* fieldIds)
{
    static const CDBIDVector kNoFields;
    mask = WithFolderForPath(mask);
    CDBAssetTable& assets = Catalog().Asset();
    int status = DB_STATUS_SUCCESS;
    if (record.assetId == 0)
        status = assets.FindAssetByName(record.folderId, record.name.c_str(), record.assetId);
    if (status == DB_STATUS_SUCCESS)
        status = assets.ReadAssetWithValues(record.assetId, mask, fieldIds ? *fieldIds : kNoFields, record, 1);
    if (status == DB_STATUS_NOT_FOUND) {
        record.lookupStatus = ASSET_NOT_IN_CATALOGUE;
        return DB_STATUS_SUCCESS;
    }
    if (status == DB_STATUS_SUCCESS)
        record.lookupStatus = ASSET_FOUND;
    return status;
}

int CDBAssetInterface::GetAssetInfo(AssetRecPointerList* records, std::uint32_t mask, CDBIDVector* fieldIds,
                                    std::int32_t* stoppedAt)
{
    if (!records)
        return DB_STATUS_BAD_ARGUMENT;
    FolderPathCache paths(core_);
    int status = DB_STATUS_SUCCESS;
    std::size_t at = 0;
    for (; at < records->size() && (*records)[at] && status == DB_STATUS_SUCCESS; ++at) {
        CDBAssetRec& record = *(*records)[at];
        status = ReadListed(record, mask, fieldIds);
        if (status == DB_STATUS_SUCCESS && record.lookupStatus == ASSET_FOUND && (mask & ASSET_FIELD_FROM_PATH))
            status = paths.FillAssetPath(record);
        if (status != DB_STATUS_SUCCESS)
            break;
    }
    if (stoppedAt)
        *stoppedAt = static_cast<std::int32_t>(at);
    return status;
}

int CDBAssetInterface::GetAssetInfo(const std::int64_t* assetIds, std::int32_t count, std::uint32_t mask,
                                    CDBIDVector* fieldIds, CollectionClass<CDBAssetRec>* records)
{
    if (!records || (!assetIds && count > 0))
        return DB_STATUS_BAD_ARGUMENT;
    FolderPathCache paths(core_);
    for (std::int32_t i = 0; i < count; ++i) {
        auto record = std::make_unique<CDBAssetRec>();
        int status = ReadOne(assetIds[i], mask, fieldIds, *record);
        if (status == DB_STATUS_SUCCESS && (mask & ASSET_FIELD_FROM_PATH))
            status = paths.FillAssetPath(*record);
        if (status != DB_STATUS_SUCCESS)
            return status;
        AddOnce(*records, std::move(record));
    }
    return DB_STATUS_SUCCESS;
}

int CDBAssetInterface::GetAssetInfo(const std::int64_t* assetIds, std::int32_t count, const std::int64_t* fieldIds,
                                    std::int32_t fieldCount, std::uint32_t mask,
                                    CollectionClass<CDBAssetRec>* records)
{
    CDBIDVector ids;
    if (fieldIds && fieldCount > 0)
        ids.AddRange(fieldIds, fieldCount);
    return GetAssetInfo(assetIds, count, mask, &ids, records);
}

int CDBAssetInterface::GetAssetInfo(const std::int64_t* assetIds, std::int32_t count, const std::int64_t* fieldIds,
                                    std::int32_t fieldCount, CollectionClass<CDBAssetRec>* records)
{
    return GetAssetInfo(assetIds, count, fieldIds, fieldCount, kAllAssetColumns, records);
}

int CDBAssetInterface::GetAssetInfo(const std::int64_t* assetIds, std::int32_t count, std::int64_t fieldSetId,
                                    int includeLongValues, CollectionClass<CDBAssetRec>* records)
{
    if (!records || fieldSetId == 0 || (!assetIds && count > 0))
        return DB_STATUS_BAD_ARGUMENT;
    // The set's fields are the same for every record: listed once for the call. A failed read is
    // answered at once; an engine error ends the connection's use anyway, and a missing asset
    // does not appear by waiting.
    CDBIDVector fieldIds;
    for (std::int32_t i = 0; i < count; ++i) {
        auto record = std::make_unique<CDBAssetRec>();
        CDBIDVector listed;
        int status = InitFields(record->GetOrCreateFieldValues(), i == 0 ? &fieldIds : &listed, fieldSetId,
                                includeLongValues);
        std::uint32_t mask = kAllAssetColumns;
        if (status == DB_STATUS_SUCCESS)
            status = Catalog().Asset().ReadAssetWithValues(assetIds[i], mask, fieldIds, *record, 1);
        if (status != DB_STATUS_SUCCESS)
            return status;
        AddOnce(*records, std::move(record));
    }
    return DB_STATUS_SUCCESS;
}

int CDBAssetInterface::GetAssetBasicInfo(const std::int64_t* assetIds, std::int32_t count,
                                         const std::int64_t* fieldIds, std::int32_t fieldCount,
                                         AssetBasicInfoList* rows)
{
    if (!rows || (!assetIds && count > 0))
        return DB_STATUS_BAD_ARGUMENT;
    std::vector<std::string> columns;
    for (std::int32_t i = 0; fieldIds && i < fieldCount && columns.size() < kBrowseSlots; ++i) {
        if (fieldIds[i] == 0) {
            columns.emplace_back();
            continue;
        }
        CDBFieldSetFieldRec field;
        int status = Catalog().FieldSetField().GetFieldInfoByID(fieldIds[i], field);
        if (status != DB_STATUS_SUCCESS)
            return status;
        if (field.dataType >= DBTV_BINARY && field.dataType <= DBTV_RATIONAL)
            return DB_STATUS_BAD_ARGUMENT;
        columns.push_back(field.columnName);
    }
    columns.resize(kBrowseSlots);
    for (std::int32_t i = 0; i < count; ++i) {
        auto row = std::make_unique<CDBAssetBasicInfoRec>();
        int status = Catalog().Asset().FillBrowseRowByID(assetIds[i], columns, 0, *row);
        if (status != DB_STATUS_SUCCESS)
            return status;
        rows->push_back(std::move(row));
    }
    return DB_STATUS_SUCCESS;
}

// ---- what the Asset table answers

int CDBAssetInterface::GetScanInfo(AssetRecPointerList* records, std::uint32_t mask, CDBIDVector* fieldIds,
                                   int checkThumbnails, int checkThumbnailSize, int, std::uint32_t width,
                                   std::uint32_t height)
{
    if (!records)
        return DB_STATUS_BAD_ARGUMENT;
    static const CDBIDVector kNoFields;
    int status = DB_STATUS_SUCCESS;
    for (std::size_t i = 0; i < records->size() && (*records)[i] && status == DB_STATUS_SUCCESS; ++i)
        status = Catalog().Asset().CheckAssetList((*records)[i], 1, mask, fieldIds ? *fieldIds : kNoFields,
                                                  checkThumbnails, checkThumbnailSize, width, height);
    return status;
}

int CDBAssetInterface::GetRatingStatusList(const std::int64_t* assetIds, std::int32_t count,
                                           std::map<int, int>* ratings)
{
    if (!ratings || (!assetIds && count > 0))
        return DB_STATUS_BAD_ARGUMENT;
    return Catalog().Asset().GetRatingStatus(assetIds, count, *ratings);
}

bool CDBAssetInterface::IsAssetCatalogued(std::int64_t folderId, const char* name)
{
    std::int64_t assetId = 0;
    return name && Catalog().Asset().FindAssetByName(folderId, name, assetId) == DB_STATUS_SUCCESS;
}

int CDBAssetInterface::SetImageTypeMap(const ImageTypeMap* map)
{
    return Catalog().Asset().SetImageTypeMap(map);
}

void CDBAssetInterface::ClearImageTypeMap()
{
    Catalog().Asset().SetImageTypeMap(nullptr);
}
