// The writing operations of the asset interface.
#include "catalogue/operations/AssetInterface.h"

#include "catalogue/operations/DBCatalog.h"
#include "catalogue/operations/DBConnection.h"
#include "catalogue/operations/FieldSetInterface.h"
#include "catalogue/operations/ThumbnailInterface.h"
#include "catalogue/tables/FileTypeTables.h"
#include "catalogue/tables/FolderTable.h"
#include "catalogue/tables/JoinCategoryAssetTable.h"
#include "catalogue/tables/LookupValueTables.h"
#include "catalogue/tables/SyncDeviceTables.h"
#include "catalogue/tables/ThumbTable.h"

namespace {

constexpr std::uint32_t kAllChanges = 255;

// A missing row of something that refers to the asset is no failure of its removal.
int Tolerated(int status)
{
    return status == DB_STATUS_NOT_FOUND ? DB_STATUS_SUCCESS : status;
}

// Sets the connection's notice suppression for the object's life and restores it after.
class SuppressNotices {
public:
    explicit SuppressNotices(CDBConnectionCore& core) : core_(core), saved_(core.GetNoticeSuppression())
    {
        core_.SetNoticeSuppression(1);
    }
    ~SuppressNotices() { core_.SetNoticeSuppression(saved_); }
    SuppressNotices(const SuppressNotices&) = delete;
    SuppressNotices& operator=(const SuppressNotices&) = delete;

private:
    CDBConnectionCore& core_;
    int saved_;
};

} // namespace

int CDBAssetInterface::AddAsset(CDBAssetRec* record)
{
    if (!record || record->name.empty())
        return DB_STATUS_BAD_ARGUMENT;
    // Refused here rather than by the engine, whose refusal would drop the connection.
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    record->modifiedMask = kAllAssetColumns;
    return Catalog().Asset().AddRecord(*record);
}

int CDBAssetInterface::EditAsset(CDBAssetRec* record)
{
    if (!record || record->name.empty())
        return DB_STATUS_BAD_ARGUMENT;
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    int found = 0;
    int status = Catalog().FileType().FindByID(record->fileTypeId, found, 0);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (!found)
        return DB_STATUS_TARGET_MISSING;
    return Catalog().Asset().EditRecord(*record);
}

int CDBAssetInterface::UpdateAssets(CDBAssetRec* records, std::int32_t count, std::int32_t* notFound, int addMissing)
{
    if (!records)
        return DB_STATUS_BAD_ARGUMENT;
    std::int32_t missing = 0;
    if (notFound)
        *notFound = 0;
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    CDBAssetTable& assets = Catalog().Asset();
    int status = DB_STATUS_SUCCESS;
    for (std::int32_t i = 0; i < count && status == DB_STATUS_SUCCESS; ++i) {
        CDBAssetRec& record = records[i];
        status = assets.UpdateRecord(record);
        if (status == DB_STATUS_SUCCESS) {
            record.lookupStatus = ASSET_FOUND;
            continue;
        }
        if (status != DB_STATUS_NOT_FOUND)
            break;
        ++missing;
        // An asset added without its name or file type could never be found again. A creation
        // date the record holds without a change (the file's, which never replaces the one of
        // a row that exists) is the new row's.
        record.modifiedMask |= ASSET_FIELD_FOLDER_ID | ASSET_FIELD_NAME | ASSET_FIELD_FILE_TYPE_ID |
                               (record.loadedMask & ASSET_FIELD_CREATED);
        if (!addMissing) {
            record.lookupStatus = ASSET_NOT_IN_CATALOGUE;
            status = DB_STATUS_SUCCESS;
        } else if (record.folderId != 0 && record.fileTypeId != 0 && !record.name.empty()) {
            status = assets.AddRecord(record);
            if (status == DB_STATUS_SUCCESS)
                record.lookupStatus = ASSET_ADDED;
        } else {
            record.lookupStatus = ASSET_NOT_ADDED;
        }
    }
    if (notFound)
        *notFound = missing;
    return status;
}

int CDBAssetInterface::UpdateFileAndImageTypes(CollectionClass<CDBUpdateFileAndImageTypeRec>* changes)
{
    if (!changes)
        return DB_STATUS_BAD_ARGUMENT;
    return Catalog().Asset().UpdateFileAndImageTypes(changes);
}

int CDBAssetInterface::SetAssetFolder(std::int64_t assetId, std::int64_t folderId)
{
    if (assetId == 0 || folderId == 0)
        return DB_STATUS_BAD_ARGUMENT;
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    int found = 0;
    int status = Catalog().Folder().FindByID(folderId, found, 0);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (!found)
        return DB_STATUS_TARGET_MISSING;
    return Catalog().Asset().SetAssetFolder(assetId, folderId);
}

// ---- deleting

int CDBAssetInterface::DeleteAsset(std::int64_t assetId)
{
    if (assetId == 0)
        return DB_STATUS_BAD_ARGUMENT;
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    return DeleteAssetNoFolderCheck(assetId, 0);
}

int CDBAssetInterface::DeleteAssetNoFolderCheck(std::int64_t assetId, int)
{
    if (assetId == 0)
        return DB_STATUS_BAD_ARGUMENT;
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    CDBCatalog& catalog = Catalog();
    for (CDBThumbTable* thumbs : catalog.GetThumbTables()) {
        int status = Tolerated(thumbs->DeleteByAsset(assetId));
        if (status != DB_STATUS_SUCCESS)
            return status;
    }
    int status = Tolerated(catalog.LookupValueItem().DeleteByAsset(assetId));
    if (status == DB_STATUS_SUCCESS)
        status = Tolerated(catalog.JoinCategoryAsset().RemoveAsset(assetId));
    if (status == DB_STATUS_SUCCESS)
        status = catalog.Asset().IsAssetPresent(assetId);
    if (status == DB_STATUS_SUCCESS)
        status = Tolerated(catalog.JoinSyncDeviceAsset().MarkDeletedForAsset(assetId));
    // The Asset table's own deletion takes the side rows first.
    if (status == DB_STATUS_SUCCESS)
        status = catalog.Asset().DeleteByID(assetId);
    return status;
}

int CDBAssetInterface::DeleteAssetsByFolderID(std::int64_t folderId)
{
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    CollectionClass<CDBAssetRec> assets(true);
    int status = Catalog().Asset().ListFolderAssets(folderId, 1, assets);
    for (std::int32_t i = 0; i < assets.GetCount() && status == DB_STATUS_SUCCESS; ++i)
        status = DeleteAssetNoFolderCheck(assets.GetAt(i)->assetId, 0);
    return status;
}

// ---- copying

int CDBAssetInterface::CopyableFields(std::int64_t sourceId, CDBIDVector& fieldIds)
{
    FieldSetFieldRecCollection fields(true);
    int status = Catalog().FieldSetField().GetFieldSetFieldList(fields);
    if (status != DB_STATUS_SUCCESS)
        return status;
    for (std::int32_t i = 0; i < fields.GetCount(); ++i) {
        const CDBFieldSetFieldRec& field = *fields.GetAt(i);
        if (field.dataType == DBTV_ID_LIST ||
            (field.fieldTableId != 0 && Catalog().Asset().HasSideRow(sourceId, field.fieldTableId)))
            fieldIds.Add(field.fieldId);
    }
    return DB_STATUS_SUCCESS;
}

int CDBAssetInterface::CopyLinks(std::int64_t sourceId, std::int64_t copyId)
{
    CDBJoinCategoryAssetTable& joins = Catalog().JoinCategoryAsset();
    JoinCategoryAssetRecCollection links(true);
    int status = Tolerated(joins.GetAssetLinks(sourceId, links));
    for (std::int32_t i = 0; i < links.GetCount() && status == DB_STATUS_SUCCESS; ++i) {
        CDBJoinCategoryAssetRec link = *links.GetAt(i);
        link.joinId = 0;
        link.assetId = copyId;
        link.sortOrder = 0;
        status = joins.AddRecord(link, true);
    }
    return status;
}

int CDBAssetInterface::CopyThumbnails(std::int64_t sourceId, std::int64_t copyId)
{
    CDBThumbnailInterface* thumbnails = core_->GetThumbnailInterface();
    if (!thumbnails)
        return DB_STATUS_NO_INTERFACE;
    for (CDBThumbTable* table : Catalog().GetThumbTables()) {
        CDBThumbRec thumb;
        int status = thumbnails->GetThumbnailInfo(table->GetDefinitionId(), sourceId, &thumb);
        if (status == DB_STATUS_NOT_FOUND)
            continue;
        thumb.thumbId = 0;
        thumb.assetId = copyId;
        thumb.thumbDefinitionId = table->GetDefinitionId();
        if (status == DB_STATUS_SUCCESS)
            status = thumbnails->AddThumbnail(&thumb);
        if (status != DB_STATUS_SUCCESS)
            return status;
    }
    return DB_STATUS_SUCCESS;
}

int CDBAssetInterface::CopyAsset(std::int64_t assetId, std::int64_t folderId, const char* name, CDBAssetRec* copy)
{
    if (!copy || assetId == 0 || folderId == 0 || !name || !*name)
        return DB_STATUS_BAD_ARGUMENT;
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    SuppressNotices quiet(*core_);
    CDBIDVector fieldIds;
    int status = CopyableFields(assetId, fieldIds);
    if (status == DB_STATUS_SUCCESS)
        status = GetAssetInfo(assetId, kAllAssetColumns, &fieldIds, copy);
    if (status != DB_STATUS_SUCCESS)
        return status;
    copy->assetId = 0;
    copy->sortOrder = 0;
    copy->folderId = folderId;
    copy->name = name;
    if (DBTypedValueSet* values = copy->fieldValues.get())
        for (std::int32_t i = 0; i < values->GetCount(); ++i)
            values->GetAt(i)->SetMarkModified();
    status = AddAsset(copy);
    if (status == DB_STATUS_SUCCESS)
        status = CopyLinks(assetId, copy->assetId);
    if (status == DB_STATUS_SUCCESS)
        status = CopyThumbnails(assetId, copy->assetId);
    return status;
}

int CDBAssetInterface::FireUpdateAssetsNotification()
{
    Catalog().FireChangeNotice(kAllChanges);
    return DB_STATUS_SUCCESS;
}
