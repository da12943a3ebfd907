#include "catalogue/operations/QueryInterface.h"

#include "catalogue/operations/DBCatalog.h"
#include "catalogue/operations/DBConnection.h"
#include "catalogue/operations/FieldSetInterface.h"
#include "catalogue/operations/search/Search.h"
#include "catalogue/tables/AssetTable.h"
#include "catalogue/tables/FieldSetTables.h"
#include "catalogue/tables/FileTypeTables.h"
#include "platform/base/Time.h"
#include "platform/files/CopyMove.h"
#include "platform/files/Volumes.h"

#include <algorithm>
#include <cmath>

namespace {

enum : std::int32_t { kQueryTypeBool = 3, kQueryTypeDate = 4, kQueryTypeBytes = 7 };

bool IsZeroQueryTime(const FILETIME& t)
{
    return !t.dwLowDateTime && !t.dwHighDateTime;
}

ULONGLONG QueryTicks(const FILETIME& t)
{
    return (ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

int DaysInMonth(int year, int month)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 31;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Today in another year; a day that year lacks (29 February) becomes its month's last day.
FILETIME InYear(SYSTEMTIME now, int year)
{
    now.wYear = static_cast<WORD>(year);
    now.wDay = static_cast<WORD>(std::min<int>(now.wDay, DaysInMonth(year, now.wMonth)));
    FILETIME out{};
    SystemTimeToFileTime(&now, &out);
    return out;
}

CDBAssetTable* AssetsOf(CDBConnectionCore* core)
{
    CDBCatalog* catalog = core ? core->GetCatalog() : nullptr;
    return catalog && catalog->Asset().IsOpen() ? &catalog->Asset() : nullptr;
}

bool Open(CDBTableBase* table) { return table && table->IsOpen(); }

} // namespace

CDBQueryInterface::CDBQueryInterface(CDBConnectionCore* core) : core_(core), clock_([](SYSTEMTIME* st) { GetSystemTime(st); })
{
}

int CDBQueryInterface::GetAssetList(const char* mask, const std::int64_t* folderIds, int folderCount,
                                    const std::int64_t* categoryIds, int categoryCount,
                                    const CCalendarDateRange* ranges, int rangeCount, std::int64_t dateFieldId,
                                    const CDBQueryPhraseRec* phrases, int phraseCount, const std::string* words,
                                    int wordCount, const std::int64_t* wordFieldIds, int wordFieldCount,
                                    std::int64_t lookupFieldId, std::uint16_t flags,
                                    const std::int64_t* resultFieldIds, int resultFieldCount,
                                    const std::uint32_t* fieldMask, CollectionClass<CDBAssetRec>* result,
                                    ProgressQueue* queue)
{
    if (!AssetsOf(core_))
        return DB_STATUS_TABLE_MISSING;
    CDBSearch search(*core_);
    int status = search.Init(mask, folderIds, folderCount, categoryIds, categoryCount, ranges, rangeCount, dateFieldId,
                             phrases, phraseCount, flags, result, queue);
    if (status == DB_STATUS_SUCCESS)
        status = search.InitStringORSearch(words, wordCount, wordFieldIds, wordFieldCount, lookupFieldId);
    if (status == DB_STATUS_SUCCESS)
        status = search.SetResultFields(resultFieldIds, resultFieldCount, fieldMask);
    if (status == DB_STATUS_SUCCESS)
        status = search.DoSearch();
    return status;
}

int CDBQueryInterface::GetAssetListByFolder(std::int64_t folderId, int includeFolderEntries,
                                            CollectionClass<CDBAssetRec>* result)
{
    CDBAssetTable* assets = AssetsOf(core_);
    if (!assets)
        return DB_STATUS_TABLE_MISSING;
    if (!result)
        return DB_STATUS_BAD_ARGUMENT;
    return assets->ListFolderAssets(folderId, includeFolderEntries, *result);
}

int CDBQueryInterface::GetAssetID(std::int64_t folderId, const char* name, std::int64_t* assetId)
{
    CDBAssetTable* assets = AssetsOf(core_);
    if (!assets)
        return DB_STATUS_TABLE_MISSING;
    if (!name || !assetId)
        return DB_STATUS_BAD_ARGUMENT;
    *assetId = 0;
    return assets->FindAssetByName(folderId, name, *assetId);
}

int CDBQueryInterface::AddMissing(AssetLookupEntry& entry)
{
    if (core_->GetConnectionMode() == DB_MODE_READ_ONLY)
        return DB_STATUS_READ_ONLY;
    CDBAssetRec record;
    record.folderId = entry.folderId;
    record.fileTypeId = entry.fileTypeId;
    record.name = entry.name;
    record.modifiedMask = ASSET_FIELD_FILE_TYPE_ID | ASSET_FIELD_FOLDER_ID | ASSET_FIELD_NAME;
    const int status = AssetsOf(core_)->AddRecord(record);
    if (status == DB_STATUS_SUCCESS) {
        entry.assetId = record.assetId;
        entry.added = 1;
    }
    return status;
}

int CDBQueryInterface::GetAssetIDList(AssetLookupEntry* entries, int count, int addMissing)
{
    CDBAssetTable* assets = AssetsOf(core_);
    if (!assets)
        return DB_STATUS_TABLE_MISSING;
    if (!entries && count > 0)
        return DB_STATUS_BAD_ARGUMENT;
    int running = DB_STATUS_SUCCESS;
    for (int i = 0; i < count; ++i) {
        AssetLookupEntry& entry = entries[i];
        const int status = assets->FindAssetByName(entry.folderId, entry.name.c_str(), entry.assetId);
        if (status == DB_STATUS_SUCCESS) {
            running = status;
            continue;
        }
        if (status != DB_STATUS_NOT_FOUND)
            return status;
        entry.assetId = 0;
        running = DB_STATUS_SUCCESS;
        if (addMissing)
            running = AddMissing(entry);
    }
    return running;
}

int CDBQueryInterface::GetBrowseInfo(AssetLookupEntry* entries, int count, const std::int64_t* fieldIds,
                                     int fieldCount, int flags,
                                     std::vector<std::unique_ptr<CDBAssetBasicInfoRec>>* rows)
{
    CDBAssetTable* assets = AssetsOf(core_);
    if (!assets)
        return DB_STATUS_TABLE_MISSING;
    if (!rows || (!entries && count > 0) || (!fieldIds && fieldCount > 0))
        return DB_STATUS_BAD_ARGUMENT;
    // Browsing reads only: a read-only catalogue refuses the adds alone.
    CDBFieldSetInterface* fields = core_->GetFieldSetInterface();
    std::vector<std::string> columns;
    int running = DB_STATUS_SUCCESS;
    for (int i = 0; i < std::min(fieldCount, kBrowseFixedColumns); ++i) {
        if (fieldIds[i] == 0) {
            columns.emplace_back();
            continue;
        }
        CDBFieldSetFieldRec field;
        if (!fields)
            return DB_STATUS_TABLE_MISSING;
        if ((running = fields->GetFieldSetFieldInfo(fieldIds[i], field)) != DB_STATUS_SUCCESS)
            return running;
        if (field.dataType >= kQueryTypeBytes)
            return DB_STATUS_BAD_ARGUMENT;
        columns.push_back(field.columnName);
    }
    FieldSetFieldRecCollection extras(true);
    for (int i = kBrowseFixedColumns; i < fieldCount; ++i) {
        if (fieldIds[i] == 0)
            continue;
        auto field = std::make_unique<CDBFieldSetFieldRec>();
        if ((running = fields->GetFieldSetFieldInfo(fieldIds[i], *field)) != DB_STATUS_SUCCESS)
            return running;
        if (field->dataType == kQueryTypeBytes)
            return DB_STATUS_BAD_ARGUMENT;
        if (extras.Add(fieldIds[i], field.get()))
            field.release();
    }
    const int withCategories = flags & BROWSE_WITH_CATEGORIES;
    for (int i = 0; i < count; ++i) {
        AssetLookupEntry& entry = entries[i];
        const int status = assets->FindAssetByName(entry.folderId, entry.name.c_str(), entry.assetId);
        if (status == DB_STATUS_SUCCESS) {
            auto row = std::make_unique<CDBAssetBasicInfoRec>();
            assets->FillBrowseRow(*row, columns, &extras, withCategories);
            rows->push_back(std::move(row));
            continue;
        }
        if (status != DB_STATUS_NOT_FOUND)
            return status;
        entry.assetId = 0;
        running = DB_STATUS_SUCCESS;
        if (!(flags & BROWSE_ADD_MISSING))
            continue;
        if ((running = AddMissing(entry)) != DB_STATUS_SUCCESS)
            continue;
        auto row = std::make_unique<CDBAssetBasicInfoRec>();
        running = assets->FillBrowseRowByID(entry.assetId, {}, 0, *row);
        if (running == DB_STATUS_SUCCESS)
            rows->push_back(std::move(row));
    }
    return running;
}

int CDBQueryInterface::ReadDateFields(std::int64_t dateFieldId, std::int64_t boolFieldId, CDBFieldSetFieldRec& date,
                                      CDBFieldSetFieldRec& flag)
{
    CDBCatalog* catalog = core_ ? core_->GetCatalog() : nullptr;
    if (!catalog || !catalog->Asset().IsOpen() || !catalog->JoinAssetTypeFileType().IsOpen() ||
        !Open(catalog->GetTable(DBTableKind::FileType)) || !Open(catalog->GetTable(DBTableKind::FolderRoot)) ||
        !catalog->FieldSetField().IsOpen())
        return DB_STATUS_TABLE_MISSING;
    int status = catalog->FieldSetField().GetFieldInfoByID(dateFieldId, date);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (date.dataType != kQueryTypeDate)
        return DB_STATUS_BAD_ARGUMENT;
    if (date.isIndexed != 1)
        return DB_STATUS_DATE_NOT_INDEXED;
    if (boolFieldId == 0)
        return DB_STATUS_SUCCESS;
    if ((status = catalog->FieldSetField().GetFieldInfoByID(boolFieldId, flag)) != DB_STATUS_SUCCESS)
        return status;
    return flag.dataType == kQueryTypeBool ? DB_STATUS_SUCCESS : DB_STATUS_BAD_ARGUMENT;
}

int CDBQueryInterface::GetDateCount(std::int64_t dateFieldId, std::int64_t boolFieldId, int leaveOut,
                                    const FILETIME& start, const FILETIME& end, int unit,
                                    const std::int64_t* assetTypeIds, int assetTypeCount,
                                    CollectionClass<CDBDateCountRec>* counts)
{
    if (dateFieldId == 0 || (!IsZeroQueryTime(end) && QueryTicks(start) / 10000 > QueryTicks(end) / 10000) || !counts)
        return DB_STATUS_BAD_ARGUMENT;
    CDBFieldSetFieldRec date, flag;
    int status = ReadDateFields(dateFieldId, boolFieldId, date, flag);
    if (status != DB_STATUS_SUCCESS)
        return status;
    status = core_->GetCatalog()->Asset().CountAssetsByPeriod(date.columnName.c_str(), flag.columnName.c_str(),
                                                              leaveOut, start, end, unit, *counts, assetTypeIds,
                                                              assetTypeCount);
    return status == DB_STATUS_NOT_FOUND ? DB_STATUS_SUCCESS : status;
}

int CDBQueryInterface::GetDateRange(std::int64_t dateFieldId, std::int64_t boolFieldId, int leaveOut,
                                    const FILETIME& start, const FILETIME& end, const std::int64_t* assetTypeIds,
                                    int assetTypeCount, FILETIME* earliest, FILETIME* latest)
{
    if (!earliest || !latest)
        return DB_STATUS_BAD_ARGUMENT;
    SYSTEMTIME now{};
    clock_(&now);
    *earliest = InYear(now, 1995);
    *latest = InYear(now, 2004);
    if (dateFieldId == 0 || (!IsZeroQueryTime(end) && QueryTicks(start) / 10000 > QueryTicks(end) / 10000))
        return DB_STATUS_BAD_ARGUMENT;
    CDBFieldSetFieldRec date, flag;
    int status = ReadDateFields(dateFieldId, boolFieldId, date, flag);
    if (status != DB_STATUS_SUCCESS)
        return status;
    FILETIME first{}, last{};
    status = core_->GetCatalog()->Asset().GetDateRange(date.columnName.c_str(), flag.columnName.c_str(), leaveOut,
                                                       start, end, assetTypeIds, assetTypeCount, first, last);
    if (status == DB_STATUS_SUCCESS) {
        *earliest = first;
        *latest = last;
    }
    return status == DB_STATUS_NOT_FOUND ? DB_STATUS_SUCCESS : status;
}

int CDBQueryInterface::GetNextDate(std::int64_t dateFieldId, std::int64_t boolFieldId, int leaveOut,
                                   const std::int64_t* assetTypeIds, int assetTypeCount, const FILETIME& from,
                                   FILETIME* date)
{
    if (dateFieldId == 0 || !date)
        return DB_STATUS_BAD_ARGUMENT;
    CDBFieldSetFieldRec dateField, flag;
    int status = ReadDateFields(dateFieldId, boolFieldId, dateField, flag);
    if (status != DB_STATUS_SUCCESS)
        return status;
    return core_->GetCatalog()->Asset().GetNextDate(dateField.columnName.c_str(), flag.columnName.c_str(), leaveOut,
                                                    from, assetTypeIds, assetTypeCount, *date);
}

int CDBQueryInterface::GetPreviousDate(std::int64_t dateFieldId, std::int64_t boolFieldId, int leaveOut,
                                       const std::int64_t* assetTypeIds, int assetTypeCount, const FILETIME& from,
                                       FILETIME* date)
{
    if (dateFieldId == 0 || !date)
        return DB_STATUS_BAD_ARGUMENT;
    CDBFieldSetFieldRec dateField, flag;
    int status = ReadDateFields(dateFieldId, boolFieldId, dateField, flag);
    if (status != DB_STATUS_SUCCESS)
        return status;
    return core_->GetCatalog()->Asset().GetPreviousDate(dateField.columnName.c_str(), flag.columnName.c_str(),
                                                        leaveOut, from, assetTypeIds, assetTypeCount, *date);
}

int CDBQueryInterface::AreAssetsInCategories(const Int64IdList& assetIds, std::vector<std::int32_t>* results,
                                             const Int64IdList& categoryIds, std::uint16_t flags)
{
    if (!AssetsOf(core_))
        return DB_STATUS_TABLE_MISSING;
    if (!results || results->size() != static_cast<std::size_t>(assetIds.Count()))
        return DB_STATUS_BAD_ARGUMENT;
    CollectionClass<CDBAssetRec> found(true);
    CDBSearch search(*core_);
    int status = search.Init(nullptr, nullptr, 0, categoryIds.Data(), categoryIds.Count(), nullptr, 0, 0, nullptr, 0,
                             flags, &found, nullptr);
    const std::uint32_t mask = 23;
    if (status == DB_STATUS_SUCCESS)
        status = search.SetResultFields(nullptr, 0, &mask);
    if (status == DB_STATUS_SUCCESS)
        status = search.SetAssetIDRestriction(assetIds);
    if (status == DB_STATUS_SUCCESS)
        status = search.DoSearch();
    if (status != DB_STATUS_SUCCESS)
        return status;
    for (std::int32_t i = 0; i < assetIds.Count(); ++i)
        (*results)[static_cast<std::size_t>(i)] = found.Find(assetIds.Data()[i]) ? 1 : 0;
    return DB_STATUS_SUCCESS;
}

int CDBQueryInterface::GetReScanVector(std::unique_ptr<Int64IdList>& list)
{
    CDBAssetTable* assets = AssetsOf(core_);
    list = assets ? assets->TakeReScanList() : nullptr;
    return DB_STATUS_SUCCESS;
}

int CDBQueryInterface::GetAmbryxVersion(int* version, const char* folder)
{
    if (version)
        *version = CDBCatalog::GetDiscVersion(folder);
    return DB_STATUS_SUCCESS;
}

bool MappedDriveToUNCPath(std::string& out, const std::string& path)
{
    if (path.empty() || path[0] != '/')
        return false;
    std::vector<files::MountEntry> mounts;
    if (files::ReadMountTable(&mounts) != ERROR_SUCCESS)
        return false;
    const files::MountEntry* mount = files::FindMountFor(mounts, path);
    if (!mount || !files::IsNetworkFileSystem(mount->fsType) || mount->source.empty())
        return false;
    std::string rest = path.substr(mount->mountPoint == "/" ? 0 : mount->mountPoint.size());
    std::string source = mount->source;
    if (!rest.empty() && rest[0] == '/' && !source.empty() && source.back() == '/')
        source.pop_back();
    out = source + rest;
    return true;
}

bool CopyFileWithProgress(const std::string& source, const std::string& target, double total, ProgressQueue* queue,
                          double& running)
{
    auto percentOf = [total](double bytes) {
        // Nothing to copy counts as done.
        if (total <= 0)
            return 100;
        return static_cast<int>(std::min(100.0, std::floor(bytes / total * 100)));
    };
    const double start = running;
    int reported = percentOf(start);
    files::TransferOptions options;
    options.overwrite = true;
    options.progress = [&](std::uint64_t done, std::uint64_t) {
        running = start + static_cast<double>(done);
        const int percent = percentOf(running);
        if (percent <= reported)
            return true;
        reported = percent;
        return !queue || queue->Post(nullptr, 0, percent) != 0;
    };
    return files::CopyPath(source, target, options) == ERROR_SUCCESS;
}

void StripDriveFromPath(std::string& path)
{
    if (path.empty() || path[0] != '/')
        return;
    const std::string root = files::GetVolumeRoot(path);
    if (root == "/" || root.empty() || path.compare(0, root.size(), root) != 0)
        return;
    const std::string rest = path.substr(root.size());
    path = rest.empty() ? "/" : (rest[0] == '/' ? rest : "/" + rest);
}

void SelectTagByName(DATA4* data, const char* tagName)
{
    if (!data)
        return;
    d4tagSelect(data, tagName ? d4tag(data, tagName) : nullptr);
}
