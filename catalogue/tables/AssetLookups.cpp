// The Asset table's lookups by a key other than the asset id (folder, category, file type), the
// browse rows of the file list, the calendar's counts per period, and the scanner's check of a
// list of files against the catalogue.

#include "catalogue/tables/AssetTable.h"
#include "catalogue/tables/FileTypeTables.h"
#include "catalogue/tables/JoinCategoryAssetTable.h"
#include "catalogue/tables/RelationQuery.h"
#include "catalogue/tables/ThumbTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t kFolderEntryType = 1;
// The browse columns a caller names: a size, two dates, a memo and seven integers.
constexpr std::size_t kBrowseColumnCount = 11;
constexpr std::size_t kBrowseIntegerCount = 7;
// The thumbnail definitions the scanner's check asks: the small (1) and the large (2) one.
constexpr std::int64_t kSmallThumbDefinition = 1;
constexpr std::int64_t kLargeThumbDefinition = 2;

bool IsZero(const FILETIME& time)
{
    return time.dwLowDateTime == 0 && time.dwHighDateTime == 0;
}

// A record filled from the current row is added under its id unless the list holds it.
int AddBasicRecord(CDBAssetTable& table, CollectionClass<CDBAssetRec>& list)
{
    auto record = std::make_unique<CDBAssetRec>();
    int status = table.ReadBasicFields(*record);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (list.Add(record->assetId, record.get()))
        record.release();
    return DB_STATUS_SUCCESS;
}

} // namespace

// ---- lists by folder, category and file type

int CDBAssetTable::ListFolderAssets(std::int64_t folderId, int includeFolders, CollectionClass<CDBAssetRec>& list)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    DATA4* data = GetDataHandle();
    d4tagSelect(data, FindTag("F_ID_TAG"));
    FIELD4* typeColumn = FindColumn("FILE_TP_ID");
    int rc = SeekNumber(folderId);
    for (; rc == r4success; rc = SeekNextNumber(folderId)) {
        if (d4deleted(data))
            continue;
        if (!includeFolders && GetFieldInt64(typeColumn) == kFolderEntryType)
            continue;
        int status = AddBasicRecord(*this, list);
        if (status != DB_STATUS_SUCCESS)
            return status;
    }
    return rc < 0 ? ToStatus(rc) : DB_STATUS_SUCCESS;
}

int CDBAssetTable::ListCategoryAssets(std::int64_t categoryId, CollectionClass<CDBAssetRec>& list)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    CDBTableBase* joins = GetConnection()->GetTable(DBTableKind::JoinCategoryAsset);
    if (!joins || !joins->IsOpen())
        return DB_STATUS_TABLE_MISSING;
    const std::string query = "CAT_ID = " + std::to_string(categoryId) + " .AND. .NOT. DELETED()";
    RelationQuery relation(*joins);
    int status = relation.AddSlave(*this, "ASSET_ID", "ID_TAG");
    if (status == DB_STATUS_SUCCESS)
        status = relation.SetQuery(query.c_str());
    if (status == DB_STATUS_SUCCESS)
        status = relation.SetSort("SORT_ORDER");
    if (status == DB_STATUS_SUCCESS)
        status = relation.ForEach([&] { return AddBasicRecord(*this, list); });
    return status;
}

int CDBAssetTable::GetCategoryAssets(std::int64_t categoryId, int useSearch, CollectionClass<CDBAssetRec>& list)
{
    return useSearch ? GetAssetsInCategory(categoryId, &list) : ListCategoryAssets(categoryId, list);
}

int CDBAssetTable::ListFileTypeAssets(std::int64_t fileTypeId, CollectionClass<CDBAssetRec>& list)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    d4tagSelect(GetDataHandle(), FindTag("FTYPID_TAG"));
    const std::string query = "FILE_TP_ID = " + std::to_string(fileTypeId) + " .AND. .NOT. DELETED()";
    RelationQuery relation(*this);
    int status = relation.SetQuery(query.c_str());
    if (status == DB_STATUS_SUCCESS)
        status = relation.ForEach([&] { return AddBasicRecord(*this, list); });
    return status;
}

// ---- one asset

int CDBAssetTable::PrepareTypedValues(DBTypedValueSet& values, const Int64IdList& fieldIds)
{
    IFieldSetInterface* fieldSets = catalogue_ ? catalogue_->GetFieldSetInterface() : nullptr;
    if (!fieldSets)
        return DB_STATUS_TABLE_MISSING;
    for (std::int32_t i = 0; i < fieldIds.Count(); ++i) {
        const std::int64_t fieldId = fieldIds.Data()[i];
        if (values.Find(fieldId))
            continue;
        CDBFieldSetFieldRec field;
        int status = fieldSets->GetFieldSetFieldInfo(fieldId, field);
        if (status != DB_STATUS_SUCCESS)
            return status;
        values.AddValue(DBTypedValue::MakeOfType(field.dataType, fieldId));
    }
    return DB_STATUS_SUCCESS;
}

int CDBAssetTable::ReadAssetWithValues(std::int64_t assetId, std::uint32_t& mask, const Int64IdList& fieldIds,
                                       CDBAssetRec& record, int seekFirst, const ReadColumns* columns)
{
    int status = seekFirst ? SeekLiveId(assetId) : (IsOpen() ? DB_STATUS_SUCCESS : DB_STATUS_TABLE_MISSING);
    if (status == DB_STATUS_SUCCESS)
        status = ReadAssetRecord(record, mask, 0, columns);
    if (status == DB_STATUS_SUCCESS && record.fieldValues)
        status = ReadTypedValues(record.fieldValues.get(), fieldIds, assetId);
    return status;
}

// ---- browse rows

bool CDBAssetTable::FieldHasValue(const CDBFieldSetFieldRec& field, std::int64_t assetId)
{
    if (field.dataType == DBTV_ID_LIST) {
        ILookupValueItemTable* rows = catalogue_ ? catalogue_->GetLookupValueItemTable() : nullptr;
        int has = 0;
        return rows && rows->HasValue(assetId, field.fieldId, has) == DB_STATUS_SUCCESS && has;
    }
    std::string text;
    if (field.dataType == DBTV_MEMO_TEXT) {
        FIELD4* memo = FindMemoColumn(field.columnName.c_str());
        if (memo)
            GetMemoString(memo, text);
        return !text.empty();
    }
    FIELD4* column = FindColumn(field.columnName.c_str());
    if (!column)
        return false;
    switch (field.dataType) {
    case DBTV_INT32:
    case DBTV_INT64_1:
    case DBTV_DOUBLE:
    case DBTV_INT64:
        return std::fabs(f4double(column)) > 5e-6;
    case DBTV_DATE:
        GetFieldString(column, text);
        return !text.empty() && text[0] != '0' && text[0] != ' ';
    case DBTV_CHAR_TEXT:
        GetFieldString(column, text);
        return !text.empty() && text[0] != ' ';
    default:
        return false;
    }
}

void CDBAssetTable::FillBrowseRow(CDBAssetBasicInfoRec& row, const std::vector<std::string>& columns,
                                  const FieldSetFieldRecCollection* fields, int withCategories)
{
    ReadBasicFields(row);
    if (columns.size() < kBrowseColumnCount)
        return;
    auto column = [&](std::size_t index) -> FIELD4* {
        return columns[index].empty() ? nullptr : FindColumn(columns[index].c_str());
    };
    if (FIELD4* size = column(0))
        row.extraNumber = static_cast<std::int64_t>(f4double(size) + 0.5);
    for (std::size_t i = 0; i < 2; ++i) {
        FILETIME time{};
        if (FIELD4* date = column(1 + i)) {
            GetDateTime(date, time);
            row.extraTimes[i] = DBFileTime(time);
        }
    }
    if (FIELD4* memo = columns[3].empty() ? nullptr : FindMemoColumn(columns[3].c_str()))
        GetMemoString(memo, row.extraText);
    for (std::size_t i = 0; i < kBrowseIntegerCount; ++i) {
        if (FIELD4* value = column(4 + i))
            row.extraValues[i] = static_cast<std::int32_t>(f4long(value));
    }
    if (withCategories) {
        IJoinCategoryAssetTable* joins = catalogue_ ? catalogue_->GetJoinCategoryAssetTable() : nullptr;
        if (joins)
            joins->GetCategoriesOfAsset(row.assetId, row.categoryIds, 0);
    }
    row.extraFlags[0] = 0;
    if (!fields)
        return;
    for (std::int32_t i = 0; i < fields->GetCount(); ++i) {
        if (FieldHasValue(*fields->GetAt(i), row.assetId)) {
            row.extraFlags[0] = 1;
            return;
        }
    }
}

int CDBAssetTable::FillBrowseRowByID(std::int64_t assetId, const std::vector<std::string>& columns,
                                     int withCategories, CDBAssetBasicInfoRec& row)
{
    int status = SeekLiveId(assetId);
    if (status == DB_STATUS_SUCCESS)
        FillBrowseRow(row, columns, nullptr, withCategories);
    return status;
}

// ---- counts per period

namespace {

// The engine's date-time literal of a time, to the millisecond that the column keeps.
std::string DateTimeLiteral(const FILETIME& time)
{
    SYSTEMTIME st{};
    FileTimeToSystemTime(&time, &st);
    char text[96];
    std::snprintf(text, sizeof text, "DATETIME(%d,%d,%d,%d,%d,%d,%d)", st.wYear, st.wMonth, st.wDay, st.wHour,
                  st.wMinute, st.wSecond, st.wMilliseconds);
    return text;
}

} // namespace

int CDBAssetTable::CollectPeriodDates(FIELD4* dateColumn, const char* exclusionColumn, int flag, const FILETIME& from,
                                      const FILETIME& to, const std::int64_t* assetTypeIds, int count,
                                      std::vector<ULONGLONG>& dates)
{
    // The column keeps milliseconds: a lower bound between two of them takes the row of the first.
    const ULONGLONG lower = FileTimeToU64(from) - FileTimeToU64(from) % 10000;
    const ULONGLONG upper = IsZero(to) ? ~0ULL : FileTimeToU64(to);
    std::string query = ".NOT. DELETED() .AND. FILE_TP_ID <> " + std::to_string(kFolderEntryType);
    const std::string name = f4name(dateColumn);
    if (!IsZero(from))
        query += " .AND. " + name + " >= " + DateTimeLiteral(from);
    if (!IsZero(to))
        query += " .AND. " + name + " <= " + DateTimeLiteral(to);
    FIELD4* exclusion = exclusionColumn && *exclusionColumn ? FindColumn(exclusionColumn) : nullptr;
    FIELD4* typeColumn = FindColumn("FILE_TP_ID");
    std::map<std::int64_t, bool> typeQualifies; // asked once per file type
    auto ofAssetTypes = [&](std::int64_t fileType, bool& qualifies) -> int {
        if (auto it = typeQualifies.find(fileType); it != typeQualifies.end()) {
            qualifies = it->second;
            return DB_STATUS_SUCCESS;
        }
        auto* joins =
            dynamic_cast<CDBJoinAssetTypeFileTypeTable*>(GetConnection()->GetTable(DBTableKind::JoinAssetTypeFileType));
        if (!joins || !joins->IsOpen())
            return DB_STATUS_TABLE_MISSING;
        int found = 0;
        int status = joins->IsFileTypeInAssetTypes(fileType, assetTypeIds, count, found);
        qualifies = typeQualifies[fileType] = found != 0;
        return status;
    };
    // Without a selected tag the engine tests the rows where they lie in large blocks of the
    // file, in one pass, instead of walking the date tag one locked step at a time.
    DATA4* data = GetDataHandle();
    TAG4* selected = d4tagSelected(data);
    d4tagSelect(data, nullptr);
    RelationQuery relation(*this);
    int status = relation.SetQuery(query.c_str());
    if (status == DB_STATUS_SUCCESS) {
        status = relation.ForEachRead([&]() -> int {
            FILETIME date{};
            GetDateTime(dateColumn, date);
            const ULONGLONG ticks = FileTimeToU64(date);
            if (ticks == 0 || ticks < lower || ticks > upper)
                return DB_STATUS_SUCCESS;
            if (exclusion && (GetFieldInt(exclusion) == 1) == (flag != 0))
                return DB_STATUS_SUCCESS;
            bool qualifies = true;
            int typeStatus =
                assetTypeIds && count > 0 ? ofAssetTypes(GetFieldInt64(typeColumn), qualifies) : DB_STATUS_SUCCESS;
            if (typeStatus == DB_STATUS_SUCCESS && qualifies)
                dates.push_back(ticks);
            return typeStatus;
        });
    }
    d4tagSelect(data, selected);
    return status;
}

int CDBAssetTable::CountAssetsByPeriod(const char* dateColumn, const char* exclusionColumn, int flag,
                                       const FILETIME& from, const FILETIME& to, int granularity,
                                       CollectionClass<CDBDateCountRec>& result, const std::int64_t* assetTypeIds,
                                       int count)
{
    FIELD4* column = nullptr;
    int status = CheckBounds(from, to);
    if (status == DB_STATUS_SUCCESS)
        status = SelectDateTag(dateColumn, column);
    // No row at all from the lower bound on.
    if (status == DB_STATUS_SUCCESS)
        status = SeekColumnValue(dateColumn, from);
    std::vector<ULONGLONG> dates;
    if (status == DB_STATUS_SUCCESS)
        status = CollectPeriodDates(column, exclusionColumn, flag, from, to, assetTypeIds, count, dates);
    if (status != DB_STATUS_SUCCESS)
        return status;
    std::sort(dates.begin(), dates.end());
    std::unique_ptr<CDBDateCountRec> bucket;
    for (ULONGLONG ticks : dates) {
        const FILETIME date = U64ToFileTime(ticks);
        if (bucket && CompareDates(bucket->periodStart.ToFileTime(), date, granularity) != 0)
            result.Add(result.GetCount(), bucket.release());
        if (!bucket) {
            bucket = std::make_unique<CDBDateCountRec>();
            bucket->periodStart = DBFileTime(date);
        }
        ++bucket->count;
    }
    if (bucket)
        result.Add(result.GetCount(), bucket.release());
    return DB_STATUS_SUCCESS;
}

// ---- the scanner's check

int CDBAssetTable::CheckThumbnails(CDBAssetRec& record, int checkThumbnailSize, std::uint32_t first,
                                   std::uint32_t second)
{
    int exists = 0;
    int fits = 0;
    if (checkThumbnailSize) {
        auto* small = dynamic_cast<CDBThumbTable*>(GetConnection()->GetThumbTable(kSmallThumbDefinition));
        if (!small || !small->IsOpen())
            return DB_STATUS_TABLE_MISSING;
        // The row's image size, whatever the caller's mask read.
        const auto width = static_cast<std::uint32_t>(f4long(FindColumn("WIDTH")));
        const auto height = static_cast<std::uint32_t>(f4long(FindColumn("HEIGHT")));
        int status = small->DoesThumbnailFitRange(record.assetId, first, second, width, height, exists, fits);
        if (status != DB_STATUS_SUCCESS)
            return status;
        if (!exists || !fits) {
            record.lookupStatus = exists ? ASSET_CHECK_THUMBNAIL_SMALL : ASSET_CHECK_CHANGED;
            return DB_STATUS_SUCCESS;
        }
    }
    auto* large = dynamic_cast<CDBThumbTable*>(GetConnection()->GetThumbTable(kLargeThumbDefinition));
    if (!large || !large->IsOpen())
        return DB_STATUS_TABLE_MISSING;
    int status = large->DoesThumbnailFit(record.assetId, first, second, exists, fits);
    if (status != DB_STATUS_SUCCESS)
        return status;
    record.lookupStatus = !exists ? ASSET_CHECK_CHANGED : (fits ? ASSET_CHECK_CURRENT : ASSET_CHECK_THUMBNAIL_SIZE);
    return DB_STATUS_SUCCESS;
}

int CDBAssetTable::CheckAsset(CDBAssetRec& record, std::uint32_t mask, const Int64IdList& fieldIds,
                              int checkThumbnails, int checkThumbnailSize, std::uint32_t first, std::uint32_t second)
{
    if (record.folderId == 0 || record.name.empty()) {
        record.lookupStatus = ASSET_CHECK_NO_KEY;
        return DB_STATUS_SUCCESS;
    }
    int status = FindAssetByName(record.folderId, record.name.c_str(), record.assetId);
    if (status == DB_STATUS_NOT_FOUND) {
        record.lookupStatus = ASSET_CHECK_NOT_CATALOGUED;
        return DB_STATUS_SUCCESS;
    }
    if (status != DB_STATUS_SUCCESS)
        return status;
    const DBFileTime fileModified = record.modified;
    status = PrepareTypedValues(*record.GetOrCreateFieldValues(), fieldIds);
    std::uint32_t readMask = mask | ASSET_FIELD_LAST_SCAN_COMPLETE;
    if (status == DB_STATUS_SUCCESS)
        status = ReadAssetWithValues(record.assetId, readMask, fieldIds, record, 0);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (fileModified.value != record.lastScanComplete.value) {
        record.lookupStatus = ASSET_CHECK_CHANGED;
        return DB_STATUS_SUCCESS;
    }
    if (!checkThumbnails) {
        record.lookupStatus = ASSET_CHECK_CURRENT;
        return DB_STATUS_SUCCESS;
    }
    return CheckThumbnails(record, checkThumbnailSize, first, second);
}

int CDBAssetTable::CheckAssetList(CDBAssetRec* records, int count, std::uint32_t mask, const Int64IdList& fieldIds,
                                  int checkThumbnails, int checkThumbnailSize, std::uint32_t first,
                                  std::uint32_t second)
{
    if (!records && count > 0)
        return DB_STATUS_BAD_ARGUMENT;
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    int status = DB_STATUS_SUCCESS;
    for (int i = 0; i < count && status == DB_STATUS_SUCCESS; ++i)
        status = CheckAsset(records[i], mask, fieldIds, checkThumbnails, checkThumbnailSize, first, second);
    return status;
}
