#include "catalogue/operations/ThumbnailInterface.h"

#include "catalogue/operations/DBCatalog.h"
#include "catalogue/operations/DBConnection.h"
#include "catalogue/tables/AssetTable.h"
#include "catalogue/tables/FolderTable.h"
#include "catalogue/tables/RelationQuery.h"
#include "catalogue/tables/TempTable.h"
#include "catalogue/tables/ThumbDefnTable.h"
#include "catalogue/tables/ThumbTable.h"

namespace {

// Ends a walk over a folder's assets at the first thumbnail found.
constexpr int kFoundOne = DB_STATUS_ALREADY_EXISTS;

} // namespace

CDBCatalog& CDBThumbnailInterface::Catalog() const
{
    return *core_->GetCatalog();
}

bool CDBThumbnailInterface::ReadOnly() const
{
    return core_->GetConnectionMode() == DB_MODE_READ_ONLY;
}

CDBThumbTable* CDBThumbnailInterface::Table(std::int64_t definitionId) const
{
    return Catalog().FindThumbTable(definitionId);
}

// ---- definitions

int CDBThumbnailInterface::GetThumbDefnList(ThumbDefnRecCollection* definitions)
{
    if (!definitions)
        return DB_STATUS_BAD_ARGUMENT;
    return Catalog().ThumbDefn().GetThumbDefnList(*definitions);
}

int CDBThumbnailInterface::AddThumbDefn(CDBThumbDefnRec*)
{
    return DB_STATUS_NOT_SUPPORTED;
}

int CDBThumbnailInterface::EditThumbDefn(CDBThumbDefnRec*)
{
    return DB_STATUS_NOT_SUPPORTED;
}

int CDBThumbnailInterface::DeleteThumbDefn(std::int64_t)
{
    return DB_STATUS_NOT_SUPPORTED;
}

int CDBThumbnailInterface::GetThumbnailInfo(std::int64_t, CDBThumbRec*)
{
    return DB_STATUS_NOT_SUPPORTED;
}

// ---- one asset

int CDBThumbnailInterface::GetThumbnailInfo(std::int64_t definitionId, std::int64_t assetId, CDBThumbRec* thumb)
{
    if (!thumb)
        return DB_STATUS_BAD_ARGUMENT;
    CDBThumbTable* table = Table(definitionId);
    return table ? table->GetThumbnail(assetId, *thumb) : DB_STATUS_NOT_FOUND;
}

int CDBThumbnailInterface::GetThumbnailInfo(std::int64_t definitionId, std::int64_t folderId, const char* name,
                                            CDBThumbRec* thumb)
{
    if (!thumb || !name)
        return DB_STATUS_BAD_ARGUMENT;
    std::int64_t assetId = 0;
    int status = Catalog().Asset().FindAssetByName(folderId, name, assetId);
    return status == DB_STATUS_SUCCESS ? GetThumbnailInfo(definitionId, assetId, thumb) : status;
}

int CDBThumbnailInterface::GetThumbnailBatch(std::int64_t definitionId, CDBThumbRec* thumbs, std::uint16_t count)
{
    if (!thumbs)
        return DB_STATUS_BAD_ARGUMENT;
    CDBThumbTable* table = Table(definitionId);
    return table ? table->GetThumbnailBatch(thumbs, count) : DB_STATUS_NOT_FOUND;
}

int CDBThumbnailInterface::AddThumbnail(CDBThumbRec* thumb)
{
    if (!thumb)
        return DB_STATUS_BAD_ARGUMENT;
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    CDBThumbTable* table = Table(thumb->thumbDefinitionId);
    if (!table)
        return DB_STATUS_NOT_FOUND;
    core_->HoldThumbsForBatch(*table);
    return table->AddRecord(*thumb);
}

int CDBThumbnailInterface::EditThumbnail(CDBThumbRec* thumb)
{
    if (!thumb)
        return DB_STATUS_BAD_ARGUMENT;
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    CDBThumbTable* table = Table(thumb->thumbDefinitionId);
    return table ? table->EditRecord(*thumb) : DB_STATUS_NOT_FOUND;
}

int CDBThumbnailInterface::DeleteThumbnail(std::int64_t definitionId, std::int64_t thumbId)
{
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    CDBThumbTable* table = Table(definitionId);
    return table ? table->DeleteByID(thumbId) : DB_STATUS_NOT_FOUND;
}

int CDBThumbnailInterface::DoesThumbnailExist(std::int64_t definitionId, std::int64_t assetId, int* exists)
{
    if (!exists)
        return DB_STATUS_BAD_ARGUMENT;
    *exists = 0;
    CDBThumbTable* table = Table(definitionId);
    return table ? table->DoesThumbnailExist(assetId, *exists) : DB_STATUS_NOT_FOUND;
}

int CDBThumbnailInterface::SetThumbnailInfo(CDBThumbRec* thumb)
{
    if (!thumb)
        return DB_STATUS_BAD_ARGUMENT;
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    CDBThumbTable* table = Table(thumb->thumbDefinitionId);
    if (!table)
        return DB_STATUS_NOT_FOUND;
    int exists = 0;
    if (table->DoesThumbnailExist(thumb->assetId, exists) == DB_STATUS_SUCCESS && exists)
        return table->UpdateRecord(*thumb);
    return table->AddRecord(*thumb);
}

// ---- folders

int CDBThumbnailInterface::ForEachFolderAsset(std::int64_t folderId, int subfolders, const char* query,
                                              const std::function<int(std::int64_t)>& visit)
{
    CDBCatalog& catalog = Catalog();
    CDBTempTable folders(core_);
    int status = folders.Create();
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (subfolders) {
        Int64IdList subtree;
        status = catalog.Folder().CollectSubtreeIDs(folderId, subtree);
        if (status == DB_STATUS_SUCCESS)
            status = folders.AddIDs(subtree);
    } else {
        status = folders.AddIDArray(&folderId, 1);
    }
    if (status != DB_STATUS_SUCCESS)
        return status;
    CDBAssetTable& assets = catalog.Asset();
    FIELD4* idColumn = assets.FindColumn("ASSET_ID");
    RelationQuery relation(assets);
    status = relation.AddSlave(folders, "FOLDER_ID", "TEMPID_TAG", relate4skipRec);
    if (status == DB_STATUS_SUCCESS)
        status = relation.SetQuery(query);
    if (status == DB_STATUS_SUCCESS)
        status = relation.ForEach([&] { return visit(assets.GetFieldInt64(idColumn)); });
    return status;
}

int CDBThumbnailInterface::DoAnyThumbnailsExistInFolder(std::int64_t folderId, int* exists, int subfolders)
{
    if (!exists)
        return DB_STATUS_BAD_ARGUMENT;
    *exists = 0;
    const std::vector<CDBThumbTable*>& tables = Catalog().GetThumbTables();
    int status = ForEachFolderAsset(folderId, subfolders, "FILE_TP_ID <> 1 .AND. .NOT. DELETED()",
                                    [&](std::int64_t assetId) -> int {
                                        for (CDBThumbTable* table : tables) {
                                            int has = 0;
                                            int found = table->DoesThumbnailExist(assetId, has);
                                            if (found != DB_STATUS_SUCCESS)
                                                return found;
                                            if (has)
                                                return kFoundOne;
                                        }
                                        return DB_STATUS_SUCCESS;
                                    });
    if (status == kFoundOne) {
        *exists = 1;
        return DB_STATUS_SUCCESS;
    }
    return status;
}

int CDBThumbnailInterface::DeleteThumbnailsInFolder(std::int64_t folderId, int subfolders)
{
    const std::vector<CDBThumbTable*>& tables = Catalog().GetThumbTables();
    return ForEachFolderAsset(folderId, subfolders, ".NOT. DELETED()", [&](std::int64_t assetId) -> int {
        for (CDBThumbTable* table : tables) {
            int status = table->DeleteByAsset(assetId);
            if (status != DB_STATUS_SUCCESS && status != DB_STATUS_NOT_FOUND)
                return status;
        }
        return DB_STATUS_SUCCESS;
    });
}

int CDBThumbnailInterface::GetThumbnailCount(std::int64_t* count, int countAll)
{
    if (!count)
        return DB_STATUS_BAD_ARGUMENT;
    *count = 0;
    for (CDBThumbTable* table : Catalog().GetThumbTables()) {
        if (!table->IsOpen())
            return DB_STATUS_TABLE_MISSING;
        DATA4* data = table->GetDataHandle();
        if (countAll) {
            const long rows = d4recCount(data);
            if (rows < 0)
                return table->ToStatus(static_cast<int>(rows));
            *count += rows;
            continue;
        }
        d4tagSelect(data, table->FindTag("AID_ND_TAG"));
        long live = 0;
        RelationQuery relation(*table);
        int status = relation.Count(live);
        if (status != DB_STATUS_SUCCESS)
            return status;
        *count += live;
    }
    return DB_STATUS_SUCCESS;
}
