// The Asset table's questions over many rows: stepping through the catalogue by date for the
// calendar, and summaries of a selection.

#include "catalogue/tables/AssetTable.h"
#include "catalogue/tables/FileTypeTables.h"
#include "catalogue/tables/FolderTable.h"
#include "catalogue/tables/JoinCategoryAssetTable.h"
#include "catalogue/tables/RelationQuery.h"
#include "catalogue/tables/SyncDeviceTables.h"
#include "catalogue/tables/ThumbDefnTable.h"
#include "catalogue/tables/TempTable.h"
#include "catalogue/tables/ThumbTable.h"

#include <array>
#include <string>

namespace {

constexpr std::int64_t kQueryFolderEntryType = 1;
constexpr int kRatingCount = 6;

bool IsZeroFileTime(const FILETIME& time)
{
    return time.dwLowDateTime == 0 && time.dwHighDateTime == 0;
}

int Compare(const FILETIME& first, const FILETIME& second)
{
    return CompareFileTime(&first, &second);
}

} // namespace

int CDBAssetTable::SelectDateTag(const char* dateColumn, FIELD4*& column)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    column = dateColumn ? FindColumn(dateColumn) : nullptr;
    TAG4* tag = dateColumn ? FindTag(dateColumn) : nullptr;
    if (!column || !tag)
        return DB_STATUS_DATE_NOT_INDEXED;
    d4tagSelect(GetDataHandle(), tag);
    return DB_STATUS_SUCCESS;
}

int CDBAssetTable::CheckBounds(const FILETIME& lower, const FILETIME& upper)
{
    std::string key;
    for (const FILETIME* bound : {&lower, &upper}) {
        int status = IsZeroFileTime(*bound) ? DB_STATUS_SUCCESS : FormatDateTime(*bound, key);
        if (status != DB_STATUS_SUCCESS)
            return status;
    }
    return DB_STATUS_SUCCESS;
}

int CDBAssetTable::SeekColumnValue(const char* column, const FILETIME& value)
{
    TAG4* tag = IsOpen() && column ? FindTag(column) : nullptr;
    if (!tag)
        return IsOpen() ? DB_STATUS_DATE_NOT_INDEXED : DB_STATUS_TABLE_MISSING;
    DATA4* data = GetDataHandle();
    d4tagSelect(data, tag);
    if (IsZeroFileTime(value)) {
        const int rc = d4top(data);
        return rc == r4eof ? DB_STATUS_NOT_FOUND : ToStatus(rc);
    }
    std::string key;
    int status = FormatDateTime(value, key);
    if (status != DB_STATUS_SUCCESS)
        return status;
    const int rc = d4seek(data, key.c_str());
    if (rc == r4success || rc == r4after)
        return DB_STATUS_SUCCESS;
    return rc == r4eof ? DB_STATUS_NOT_FOUND : ToStatus(rc);
}

int CDBAssetTable::RowQualifies(FIELD4* dateColumn, const char* exclusionColumn, int flag,
                                const std::int64_t* assetTypeIds, int count, bool& qualifies)
{
    qualifies = false;
    DATA4* data = GetDataHandle();
    if (d4deleted(data))
        return DB_STATUS_SUCCESS;
    const std::int64_t fileType = GetFieldInt64(FindColumn("FILE_TP_ID"));
    if (fileType == kQueryFolderEntryType)
        return DB_STATUS_SUCCESS;
    FILETIME date{};
    GetDateTime(dateColumn, date);
    if (IsZeroFileTime(date) || MatchesBoolColumn(exclusionColumn, flag != 0))
        return DB_STATUS_SUCCESS;
    if (assetTypeIds && count > 0) {
        auto* joins = dynamic_cast<CDBJoinAssetTypeFileTypeTable*>(
            GetConnection()->GetTable(DBTableKind::JoinAssetTypeFileType));
        if (!joins || !joins->IsOpen())
            return DB_STATUS_TABLE_MISSING;
        int found = 0;
        int status = joins->IsFileTypeInAssetTypes(fileType, assetTypeIds, count, found);
        if (status != DB_STATUS_SUCCESS)
            return status;
        if (!found)
            return DB_STATUS_SUCCESS;
    }
    qualifies = true;
    return DB_STATUS_SUCCESS;
}

int CDBAssetTable::ScanToQualifying(FIELD4* dateColumn, const char* exclusionColumn, int flag, int direction,
                                    const std::int64_t* assetTypeIds, int count)
{
    DATA4* data = GetDataHandle();
    const long step = direction >= 1 ? 1 : -1;
    if (d4eof(data) || d4bof(data))
        return DB_STATUS_NOT_FOUND;
    for (;;) {
        bool qualifies = false;
        int status = RowQualifies(dateColumn, exclusionColumn, flag, assetTypeIds, count, qualifies);
        if (status != DB_STATUS_SUCCESS)
            return status;
        if (qualifies)
            return DB_STATUS_SUCCESS;
        const int rc = d4skip(data, step);
        // Nothing qualifies before the end: the row where the table stands is no answer.
        if (rc == r4eof || rc == r4bof)
            return DB_STATUS_NOT_FOUND;
        if (rc != r4success)
            return ToStatus(rc);
    }
}

int CDBAssetTable::GetNextDate(const char* dateColumn, const char* exclusionColumn, int flag,
                               const FILETIME& current, const std::int64_t* assetTypeIds, int count, FILETIME& date)
{
    FIELD4* column = nullptr;
    int status = SelectDateTag(dateColumn, column);
    if (status != DB_STATUS_SUCCESS)
        return status;
    DATA4* data = GetDataHandle();
    FILETIME found{};
    if (d4bottom(data) != r4success)
        return DB_STATUS_NOT_FOUND;
    GetDateTime(column, found);
    if (Compare(found, current) <= 0)
        return DB_STATUS_NOT_FOUND;
    status = SeekColumnValue(dateColumn, current);
    if (status == DB_STATUS_NOT_FOUND && d4top(data) != r4success)
        return DB_STATUS_NOT_FOUND;
    if (status != DB_STATUS_SUCCESS && status != DB_STATUS_NOT_FOUND)
        return status;
    if (!IsZeroFileTime(current)) {
        for (GetDateTime(column, found); Compare(found, current) == 0; GetDateTime(column, found)) {
            if (d4skip(data, 1) != r4success)
                return DB_STATUS_NOT_FOUND;
        }
    }
    status = ScanToQualifying(column, exclusionColumn, flag, 1, assetTypeIds, count);
    if (status != DB_STATUS_SUCCESS)
        return status;
    GetDateTime(column, date);
    return DB_STATUS_SUCCESS;
}

int CDBAssetTable::GetPreviousDate(const char* dateColumn, const char* exclusionColumn, int flag,
                                   const FILETIME& current, const std::int64_t* assetTypeIds, int count,
                                   FILETIME& date)
{
    FIELD4* column = nullptr;
    int status = SelectDateTag(dateColumn, column);
    if (status != DB_STATUS_SUCCESS)
        return status;
    DATA4* data = GetDataHandle();
    FILETIME found{};
    if (d4top(data) != r4success)
        return DB_STATUS_NOT_FOUND;
    GetDateTime(column, found);
    if (Compare(found, current) >= 0)
        return DB_STATUS_NOT_FOUND;
    status = SeekColumnValue(dateColumn, current);
    if (status == DB_STATUS_NOT_FOUND && d4bottom(data) != r4success)
        return DB_STATUS_NOT_FOUND;
    if (status != DB_STATUS_SUCCESS && status != DB_STATUS_NOT_FOUND)
        return status;
    for (GetDateTime(column, found); Compare(found, current) >= 0; GetDateTime(column, found)) {
        if (d4skip(data, -1) != r4success)
            return DB_STATUS_NOT_FOUND;
    }
    status = ScanToQualifying(column, exclusionColumn, flag, -1, assetTypeIds, count);
    if (status != DB_STATUS_SUCCESS)
        return status;
    GetDateTime(column, date);
    return DB_STATUS_SUCCESS;
}

int CDBAssetTable::GetDateRange(const char* dateColumn, const char* exclusionColumn, int flag,
                                const FILETIME& lower, const FILETIME& upper, const std::int64_t* assetTypeIds,
                                int count, FILETIME& earliest, FILETIME& latest)
{
    FIELD4* column = nullptr;
    int status = CheckBounds(lower, upper);
    if (status == DB_STATUS_SUCCESS)
        status = SelectDateTag(dateColumn, column);
    if (status == DB_STATUS_SUCCESS)
        status = SeekColumnValue(dateColumn, lower);
    if (status == DB_STATUS_SUCCESS)
        status = ScanToQualifying(column, exclusionColumn, flag, 1, assetTypeIds, count);
    if (status != DB_STATUS_SUCCESS)
        return status;
    FILETIME first{};
    GetDateTime(column, first);
    if (!IsZeroFileTime(upper) && Compare(first, upper) >= 0)
        return DB_STATUS_NOT_FOUND;

    DATA4* data = GetDataHandle();
    if (d4bottom(data) != r4success)
        return DB_STATUS_NOT_FOUND;
    FILETIME last{};
    if (!IsZeroFileTime(upper)) {
        for (GetDateTime(column, last); Compare(last, upper) > 0; GetDateTime(column, last)) {
            if (d4skip(data, -1) != r4success)
                return DB_STATUS_NOT_FOUND;
        }
    }
    status = ScanToQualifying(column, exclusionColumn, flag, -1, assetTypeIds, count);
    if (status != DB_STATUS_SUCCESS)
        return status;
    GetDateTime(column, last);
    if (!IsZeroFileTime(lower) && Compare(last, lower) <= 0)
        return DB_STATUS_NOT_FOUND;
    earliest = first;
    latest = last;
    return DB_STATUS_SUCCESS;
}

int CDBAssetTable::GetRatingStatus(const std::int64_t* assetIds, int count, std::map<int, int>& ratings)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    std::array<int, kRatingCount> counts{};
    FIELD4* rating = FindColumn("RATING");
    for (int i = 0; i < count; ++i) {
        int status = SeekLiveId(assetIds[i]);
        if (status != DB_STATUS_SUCCESS)
            return status;
        // A rating outside the Rating list (an imported value) belongs to no counter.
        const int value = rating ? GetFieldInt(rating) : 0;
        if (value >= 0 && value < kRatingCount)
            ++counts[static_cast<std::size_t>(value)];
    }
    for (int value = 0; value < kRatingCount; ++value) {
        const int n = counts[static_cast<std::size_t>(value)];
        if (n == 0)
            continue;
        ratings[value] = n == count ? 2 : 1;
        if (n == count)
            break;
    }
    return DB_STATUS_SUCCESS;
}

// ---- removing a folder's contents

int CDBAssetTable::ListFolderRows(std::int64_t folderId, std::vector<std::pair<std::int64_t, std::int64_t>>& rows)
{
    DATA4* data = GetDataHandle();
    d4tagSelect(data, FindTag("ID_ND_TAG"));
    RELATE4* relation = relate4init(data);
    if (!relation)
        return ToStatus(error4code(GetEngine()) != 0 ? error4code(GetEngine()) : e4memory);
    const std::string query = "FOLDER_ID = " + std::to_string(folderId);
    FIELD4* idColumn = FindColumn("ASSET_ID");
    FIELD4* typeColumn = FindColumn("FILE_TP_ID");
    int rc = relate4querySet(relation, query.c_str());
    if (rc == r4success) {
        for (rc = relate4top(relation); rc == r4success; rc = relate4skip(relation, 1))
            rows.emplace_back(GetFieldInt64(idColumn), GetFieldInt64(typeColumn));
    }
    relate4free(relation);
    return rc == r4eof ? DB_STATUS_SUCCESS : ToStatus(rc);
}

void CDBAssetTable::DeleteThumbnailsOf(std::int64_t assetId)
{
    auto* definitions = dynamic_cast<CDBThumbDefnTable*>(GetConnection()->GetTable(DBTableKind::ThumbDefn));
    ThumbDefnRecCollection list;
    if (!definitions || !definitions->IsOpen() || definitions->GetThumbDefnList(list) != DB_STATUS_SUCCESS)
        return;
    for (CDBThumbDefnRec* definition = list.GetFirst(); definition; definition = list.GetNext()) {
        auto* thumbs = dynamic_cast<CDBThumbTable*>(GetConnection()->GetThumbTable(definition->definitionId));
        if (!thumbs || !thumbs->IsOpen())
            continue;
        const int status = thumbs->DeleteByAsset(assetId);
        if (status != DB_STATUS_SUCCESS && status != DB_STATUS_NOT_FOUND)
            return;
    }
}

int CDBAssetTable::DeleteAssetLinks(std::int64_t assetId)
{
    DeleteThumbnailsOf(assetId);
    // A missing keyword or category row is no failure of the removal.
    if (ILookupValueItemTable* keywords = catalogue_ ? catalogue_->GetLookupValueItemTable() : nullptr)
        keywords->DeleteAllOfAsset(assetId);
    if (auto* joins = dynamic_cast<CDBJoinCategoryAssetTable*>(GetConnection()->GetTable(DBTableKind::JoinCategoryAsset)))
        joins->RemoveAsset(assetId);
    auto* sync = dynamic_cast<CDBJoinSyncDeviceAssetTable*>(GetConnection()->GetTable(DBTableKind::JoinSyncDeviceAsset));
    const int status = sync && sync->IsOpen() ? sync->MarkDeletedForAsset(assetId) : DB_STATUS_SUCCESS;
    return status == DB_STATUS_NOT_FOUND ? DB_STATUS_SUCCESS : status;
}

int CDBAssetTable::RemoveFolderContents(std::int64_t folderId, int skipFolders, int fullDelete)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    std::vector<std::pair<std::int64_t, std::int64_t>> rows;
    int running = ListFolderRows(folderId, rows);
    if (running != DB_STATUS_SUCCESS)
        return running;
    for (const auto& [assetId, fileType] : rows) {
        if (skipFolders && fileType == kQueryFolderEntryType)
            continue;
        int status = fullDelete ? DeleteAssetLinks(assetId) : DB_STATUS_SUCCESS;
        if (status != DB_STATUS_SUCCESS && running == DB_STATUS_SUCCESS)
            running = status;
        if (status == DB_STATUS_SUCCESS)
            DeleteSideRows(assetId);
        status = CDBTableBase::DeleteByID(assetId);
        if (status != DB_STATUS_SUCCESS && running == DB_STATUS_SUCCESS)
            running = status;
    }
    if (running == DB_STATUS_SUCCESS)
        GetConnection()->MarkChanged(DB_CHANGED_TABLE);
    return running;
}

// ---- widening a selection and re-typing

int CDBAssetTable::ExpandAssetIDArray(const std::int64_t* assetIds, int count, Int64IdList& expanded)
{
    Int64IdList given;
    if (assetIds && count > 0)
        given.AddRange(assetIds, count);
    return ExpandAssetIDs(given, expanded);
}

int CDBAssetTable::AddSubtreeOfEntry(std::int64_t parentFolderId, const std::string& name, CDBTempTable& folders)
{
    auto* folderTable = dynamic_cast<CDBFolderTable*>(GetConnection()->GetTable(DBTableKind::Folder));
    if (!folderTable || !folderTable->IsOpen())
        return DB_STATUS_TABLE_MISSING;
    std::int64_t folderId = 0;
    int status = folderTable->FindChildByName(parentFolderId, name, folderId);
    if (status != DB_STATUS_SUCCESS || folderId == 0)
        return status;
    Int64IdList subtree;
    status = folderTable->CollectSubtreeIDs(folderId, subtree);
    if (status == DB_STATUS_SUCCESS && !folders.IsOpen())
        status = folders.Create();
    if (status == DB_STATUS_SUCCESS)
        status = folders.AddIDs(subtree);
    return status;
}

int CDBAssetTable::ExpandAssetIDs(const Int64IdList& assetIds, Int64IdList& expanded)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    if (assetIds.Count() == 0)
        return DB_STATUS_SUCCESS;
    CDBTempTable given(GetConnection());
    int status = given.Create();
    if (status == DB_STATUS_SUCCESS)
        status = given.AddIDArray(assetIds.Data(), assetIds.Count());
    if (status != DB_STATUS_SUCCESS)
        return status;
    // The folders that the folder entries among the ids stand for, with every folder below them.
    CDBTempTable folders(GetConnection());
    FIELD4* idColumn = FindColumn("ASSET_ID");
    FIELD4* typeColumn = FindColumn("FILE_TP_ID");
    FIELD4* folderColumn = FindColumn("FOLDER_ID");
    FIELD4* nameColumn = FindColumn("NAME");
    status = ForEachLiveListed(given, "ASSET_ID", [&]() -> int {
        expanded.Add(GetFieldInt64(idColumn));
        if (GetFieldInt64(typeColumn) != kQueryFolderEntryType)
            return DB_STATUS_SUCCESS;
        std::string name;
        GetFieldString(nameColumn, name);
        return AddSubtreeOfEntry(GetFieldInt64(folderColumn), name, folders);
    });
    if (status != DB_STATUS_SUCCESS || !folders.IsOpen())
        return status;
    return ForEachLiveListed(folders, "FOLDER_ID", [&]() -> int {
        expanded.Add(GetFieldInt64(idColumn));
        return DB_STATUS_SUCCESS;
    });
}

int CDBAssetTable::ForEachLiveListed(CDBTempTable& listed, const char* expression, const std::function<int()>& visit)
{
    d4tagSelect(GetDataHandle(), FindTag("ID_ND_TAG"));
    RelationQuery relation(*this);
    int status = relation.AddSlave(listed, expression, "TEMPID_TAG");
    if (status == DB_STATUS_SUCCESS)
        status = relation.SetQuery(".NOT. DELETED()");
    if (status == DB_STATUS_SUCCESS)
        status = relation.ForEach(visit);
    return status;
}

int CDBAssetTable::UpdateFileAndImageTypes(CollectionClass<CDBUpdateFileAndImageTypeRec>* changes)
{
    if (!changes)
        return DB_STATUS_BAD_ARGUMENT;
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    if (changes->GetCount() == 0)
        return DB_STATUS_SUCCESS;
    CDBTempTable oldTypes(GetConnection());
    int status = oldTypes.Create();
    for (std::int32_t i = 0; status == DB_STATUS_SUCCESS && i < changes->GetCount(); ++i) {
        const CDBUpdateFileAndImageTypeRec* change = changes->GetAt(i);
        status = oldTypes.AddIDArray(&change->oldFileTypeId, 1);
    }
    if (status != DB_STATUS_SUCCESS)
        return status;
    // The rows are collected before any is changed: a new FILE_TP_ID under a walk related on
    // that column would move the walk.
    std::vector<std::int64_t> assetIds;
    FIELD4* idColumn = FindColumn("ASSET_ID");
    status = ForEachLiveListed(oldTypes, "FILE_TP_ID", [&]() -> int {
        assetIds.push_back(GetFieldInt64(idColumn));
        return DB_STATUS_SUCCESS;
    });
    for (std::size_t i = 0; status == DB_STATUS_SUCCESS && i < assetIds.size(); ++i)
        status = RetypeAsset(assetIds[i], *changes);
    return status;
}

int CDBAssetTable::RetypeAsset(std::int64_t assetId, CollectionClass<CDBUpdateFileAndImageTypeRec>& changes)
{
    int status = SeekLiveId(assetId);
    if (status != DB_STATUS_SUCCESS)
        return status;
    FIELD4* typeColumn = FindColumn("FILE_TP_ID");
    const std::int64_t oldType = GetFieldInt64(typeColumn);
    const CDBUpdateFileAndImageTypeRec* change = changes.Find(oldType);
    if (!change)
        return DB_STATUS_SUCCESS;
    status = LockRecord(d4recNo(GetDataHandle()));
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldInt64(FindColumn("IMAGE_TYPE"), change->imageType);
    if (status == DB_STATUS_SUCCESS && change->newFileTypeId != oldType)
        status = SetFieldInt64(typeColumn, change->newFileTypeId);
    if (status == DB_STATUS_SUCCESS)
        status = WriteRecord();
    return UnlockRecord(status);
}
