#include "catalogue/operations/PhotoShareInterface.h"

#include "catalogue/operations/DBCatalog.h"
#include "catalogue/operations/DBConnection.h"
#include "catalogue/tables/CategoryTable.h"
#include "catalogue/tables/FolderTable.h"
#include "catalogue/tables/ShareDefinitionTable.h"

CDBCatalog& CDBPhotoShareInterface::Catalog() const
{
    return *core_->GetCatalog();
}

bool CDBPhotoShareInterface::ReadOnly() const
{
    return core_->GetConnectionMode() == DB_MODE_READ_ONLY;
}

int CDBPhotoShareInterface::GetShareDefinitionList(ShareDefinitionRecCollection* shares)
{
    if (!shares)
        return DB_STATUS_BAD_ARGUMENT;
    return Catalog().ShareDefinition().GetShareDefinitionList(*shares);
}

int CDBPhotoShareInterface::AddShareDefinition(CDBShareDefinitionRec* share)
{
    if (!share)
        return DB_STATUS_BAD_ARGUMENT;
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    return Catalog().ShareDefinition().AddShareDefinition(*share);
}

int CDBPhotoShareInterface::EditShareDefinition(CDBShareDefinitionRec* share)
{
    if (!share)
        return DB_STATUS_BAD_ARGUMENT;
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    return Catalog().ShareDefinition().EditShareDefinition(*share);
}

int CDBPhotoShareInterface::DeleteShareDefinition(std::int64_t shareId)
{
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    return Catalog().ShareDefinition().DeleteByID(shareId);
}

// The live row of sharers (through its SHD_ND_TAG) that names a definition of shareType.
int CDBPhotoShareInterface::FindSharer(std::int64_t shareId, std::int32_t shareType, CDBTableBase& sharers,
                                       const char* idColumn, std::int64_t& id)
{
    id = 0;
    CDBShareDefinitionRec share;
    int status = Catalog().ShareDefinition().GetShareDefinition(shareId, share);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (share.shareType != shareType)
        return DB_STATUS_PARENT_MISSING;
    if (!sharers.IsOpen())
        return DB_STATUS_TABLE_MISSING;
    d4tagSelect(sharers.GetDataHandle(), sharers.FindTag("SHD_ND_TAG"));
    const int rc = sharers.SeekNumber(shareId);
    if ((status = sharers.ToStatus(rc)) != DB_STATUS_SUCCESS)
        return status;
    if (rc != r4success)
        return DB_STATUS_PARENT_MISSING;
    id = sharers.GetFieldInt64(sharers.FindColumn(idColumn));
    return DB_STATUS_SUCCESS;
}

int CDBPhotoShareInterface::GetShareDefinitionFolderID(std::int64_t shareId, std::int64_t* folderId)
{
    if (!folderId)
        return DB_STATUS_BAD_ARGUMENT;
    return FindSharer(shareId, DB_SHARE_FOLDER, Catalog().Folder(), "FOLDER_ID", *folderId);
}

int CDBPhotoShareInterface::GetShareDefinitionCategoryID(std::int64_t shareId, std::int64_t* categoryId)
{
    if (!categoryId)
        return DB_STATUS_BAD_ARGUMENT;
    return FindSharer(shareId, DB_SHARE_CATEGORY, Catalog().Category(), "CAT_ID", *categoryId);
}
