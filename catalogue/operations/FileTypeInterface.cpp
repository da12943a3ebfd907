#include "catalogue/operations/FileTypeInterface.h"

#include "catalogue/operations/DBCatalog.h"
#include "catalogue/operations/DBConnection.h"
#include "catalogue/tables/AssetTable.h"
#include "catalogue/tables/FieldSetJoinTables.h"
#include "catalogue/tables/FileTypeTables.h"

CDBCatalog& CDBFileTypeInterface::Catalog() const
{
    return *core_->GetCatalog();
}

bool CDBFileTypeInterface::ReadOnly() const
{
    return core_->GetConnectionMode() == DB_MODE_READ_ONLY;
}

// ---- file types

int CDBFileTypeInterface::GetFileTypeList(FileTypeRecCollection* types, const char* filter)
{
    if (!types)
        return DB_STATUS_BAD_ARGUMENT;
    return Catalog().FileType().GetRecordList(filter, *types);
}

int CDBFileTypeInterface::AddFileType(CDBFileTypeRec* type)
{
    if (!type)
        return DB_STATUS_BAD_ARGUMENT;
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    return Catalog().FileType().AddRecord(*type);
}

int CDBFileTypeInterface::EditFileType(CDBFileTypeRec* type)
{
    if (!type)
        return DB_STATUS_BAD_ARGUMENT;
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    return Catalog().FileType().EditRecord(*type);
}

int CDBFileTypeInterface::DeleteWithJoins(const Int64IdList& joinIds, CDBTableBase& types, std::int64_t typeId)
{
    CDBTableBase& joins = Catalog().JoinAssetTypeFileType();
    int status = DB_STATUS_SUCCESS;
    for (std::int32_t i = 0; i < joinIds.Count() && status == DB_STATUS_SUCCESS; ++i)
        status = joins.DeleteByID(joinIds.Data()[i]);
    if (status == DB_STATUS_SUCCESS)
        status = types.DeleteByID(typeId);
    if (status != DB_STATUS_SUCCESS) {
        for (std::int32_t i = 0; i < joinIds.Count(); ++i)
            joins.UndeleteByID(joinIds.Data()[i]);
    }
    return status;
}

int CDBFileTypeInterface::DeleteFileType(std::int64_t fileTypeId)
{
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    CDBCatalog& catalog = Catalog();
    CollectionClass<CDBAssetRec> assets(true);
    int status = catalog.Asset().ListFileTypeAssets(fileTypeId, assets);
    if (status != DB_STATUS_SUCCESS)
        return status;
    // A type in use stays, and the caller is told so.
    if (assets.GetCount() > 0)
        return DB_STATUS_IN_USE;
    CDBIDVector fieldSets;
    if ((status = catalog.JoinFieldSetFileType().GetFieldSetIDsForFileType(fileTypeId, fieldSets)) !=
        DB_STATUS_SUCCESS)
        return status;
    if (fieldSets.Count() > 0)
        return DB_STATUS_IN_USE;
    Int64IdList joinIds;
    if ((status = catalog.JoinAssetTypeFileType().GetJoinIDsForFileType(fileTypeId, joinIds)) != DB_STATUS_SUCCESS)
        return status;
    return DeleteWithJoins(joinIds, catalog.FileType(), fileTypeId);
}

// ---- asset types

int CDBFileTypeInterface::GetAssetTypeList(AssetTypeRecCollection* types)
{
    if (!types)
        return DB_STATUS_BAD_ARGUMENT;
    return Catalog().AssetType().GetRecordList(*types);
}

int CDBFileTypeInterface::AddAssetType(CDBAssetTypeRec* type)
{
    if (!type)
        return DB_STATUS_BAD_ARGUMENT;
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    return Catalog().AssetType().AddRecord(*type);
}

int CDBFileTypeInterface::EditAssetType(CDBAssetTypeRec* type)
{
    if (!type)
        return DB_STATUS_BAD_ARGUMENT;
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    return Catalog().AssetType().EditRecord(*type);
}

int CDBFileTypeInterface::DeleteAssetType(std::int64_t assetTypeId)
{
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    Int64IdList joinIds;
    int status = Catalog().JoinAssetTypeFileType().GetJoinIDsForAssetType(assetTypeId, joinIds);
    if (status != DB_STATUS_SUCCESS)
        return status;
    return DeleteWithJoins(joinIds, Catalog().AssetType(), assetTypeId);
}

// ---- joins

int CDBFileTypeInterface::AddFileTypeToAssetType(std::int64_t fileTypeId, std::int64_t assetTypeId)
{
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    CDBCatalog& catalog = Catalog();
    // A look-up that fails counts as not found; the asset type is looked for only after the
    // file type was found.
    int found = 0;
    catalog.FileType().FindByID(fileTypeId, found, 0);
    if (found)
        catalog.AssetType().FindByID(assetTypeId, found, 0);
    if (!found)
        return DB_STATUS_NOT_FOUND;
    std::int64_t joinId = 0;
    const int status = catalog.JoinAssetTypeFileType().AddRecord(fileTypeId, assetTypeId, joinId);
    return status == DB_STATUS_ALREADY_EXISTS ? DB_STATUS_SUCCESS : status;
}

int CDBFileTypeInterface::RemoveFileTypeFromAssetType(std::int64_t, std::int64_t)
{
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    // Removing a single join is not offered; saying so keeps callers from believing it gone.
    return DB_STATUS_NOT_SUPPORTED;
}

int CDBFileTypeInterface::GetFileTypeListForAssetType(std::int64_t assetTypeId, FileTypeRecCollection* types)
{
    if (!types)
        return DB_STATUS_BAD_ARGUMENT;
    return Catalog().JoinAssetTypeFileType().GetFileTypeListForAssetType(assetTypeId, *types);
}

int CDBFileTypeInterface::AddFileTypeToAssetTypeDirect(std::int64_t fileTypeId, std::int64_t assetTypeId)
{
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    return Catalog().JoinAssetTypeFileType().AddRecordDirect(fileTypeId, assetTypeId);
}

int CDBFileTypeInterface::DeleteAllFileTypes()
{
    return Catalog().FileType().DeleteAllRecords();
}

int CDBFileTypeInterface::DeleteAllAssetTypes()
{
    return Catalog().AssetType().DeleteAllRecords();
}

int CDBFileTypeInterface::DeleteAllAssetTypeFileTypeJoins()
{
    return Catalog().JoinAssetTypeFileType().DeleteAllRecords();
}
