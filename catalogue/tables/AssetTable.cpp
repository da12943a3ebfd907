// The Asset table: opening with its side tables, finding rows by name, id and folder, reading
// rows into asset records, deleting with the side rows, and the maintenance of the whole family.
// Creation is in AssetFields.cpp, typed values and user fields in AssetValues.cpp, the writers
// in AssetWriter.cpp.

#include "catalogue/tables/AssetTable.h"
#include "catalogue/tables/FolderTable.h"
#include "catalogue/tables/RelationQuery.h"

#include "platform/base/Time.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kTableName = "Asset";
constexpr const char* kAssetTableIdColumn = "ASSET_ID";
constexpr const char* kIdLiveTag = "ID_ND_TAG";
constexpr const char* kNameTag = "NAME_TAG";
constexpr std::size_t kNameWidth = 261;
constexpr std::int32_t kKeywordsClientId = 22;

// The name as the NAME column keeps it: cut to the column's width on a character boundary, as the
// engine cuts it, without the trailing blanks that reading drops.
std::string StoredName(const char* name)
{
    std::string text(name);
    if (text.size() > kNameWidth) {
        std::size_t n = kNameWidth;
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
        text.resize(n);
    }
    std::size_t end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

} // namespace

std::string CDBAssetTable::NameKeyStart(const std::string& name, std::size_t length)
{
    length = std::min(length, kNameKeyLength);
    std::string key = name.substr(0, length);
    key.resize(length, ' ');
    for (char& c : key)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return key;
}

CDBAssetTable::CDBAssetTable(ITableConnection* connection, IAssetCatalogue* catalogue)
    : CDBTableBase(connection), catalogue_(catalogue)
{
}

CDBAssetTable::~CDBAssetTable() = default;

// ---- opening and the side tables

int CDBAssetTable::Open(int flag)
{
    int status = OpenTable(kTableName, flag);
    if (status == DB_STATUS_SUCCESS)
        OpenSideTables();
    return status;
}

int CDBAssetTable::OpenSideTables()
{
    if (!sideTables_.empty())
        return DB_STATUS_SUCCESS;
    IFieldSetTableTable* registry = catalogue_ ? catalogue_->GetFieldSetTableTable() : nullptr;
    if (!registry)
        return DB_STATUS_TABLE_MISSING;
    std::vector<CDBFieldSetTableRec> rows;
    int status = registry->ListAll(rows);
    for (const CDBFieldSetTableRec& row : rows) {
        auto side = std::make_unique<CDBAssetSideTable>(GetConnection(), catalogue_, row.tableId, row.name);
        // A side table that does not open stays in the map closed; its calls answer that.
        side->Open(0);
        sideTables_[row.tableId] = std::move(side);
    }
    return status;
}

CDBAssetSideTable* CDBAssetTable::GetSideTable(std::int64_t sideTableId) const
{
    auto it = sideTables_.find(sideTableId);
    return it == sideTables_.end() ? nullptr : it->second.get();
}

// ---- deleting and maintenance

int CDBAssetTable::DeleteSideRows(std::int64_t assetId)
{
    for (auto& [id, side] : sideTables_) {
        int status = side->DeleteByID(assetId);
        if (status != DB_STATUS_SUCCESS && status != DB_STATUS_NOT_FOUND)
            return status;
    }
    return DB_STATUS_SUCCESS;
}

int CDBAssetTable::DeleteByID(std::int64_t assetId)
{
    int status = DeleteSideRows(assetId);
    if (status == DB_STATUS_SUCCESS)
        status = CDBTableBase::DeleteByID(assetId);
    if (status == DB_STATUS_SUCCESS)
        GetConnection()->MarkChanged(DB_CHANGED_TABLE);
    return status;
}

int CDBAssetTable::ForEachSideTable(int (CDBTableBase::*step)(int, MaintenanceProgress*), int number,
                                    MaintenanceProgress* callback)
{
    for (auto& [id, side] : sideTables_) {
        int status = (side.get()->*step)(number, callback);
        if (status != DB_STATUS_SUCCESS)
            return status;
    }
    return DB_STATUS_SUCCESS;
}

int CDBAssetTable::PackTable(int number, MaintenanceProgress* callback)
{
    int status = CDBTableBase::PackTable(number, callback);
    return status == DB_STATUS_SUCCESS ? ForEachSideTable(&CDBTableBase::PackTable, number, callback) : status;
}

int CDBAssetTable::CompressMemos(int number, MaintenanceProgress* callback)
{
    int status = CDBTableBase::CompressMemos(number, callback);
    return status == DB_STATUS_SUCCESS ? ForEachSideTable(&CDBTableBase::CompressMemos, number, callback) : status;
}

int CDBAssetTable::Reindex(int number, MaintenanceProgress* callback)
{
    int status = CDBTableBase::Reindex(number, callback);
    return status == DB_STATUS_SUCCESS ? ForEachSideTable(&CDBTableBase::Reindex, number, callback) : status;
}

int CDBAssetTable::CopyTableWithSideTables(const char* folder, const char* name, MaintenanceProgress* callback)
{
    int status = CopyTable(folder, name, callback, 0);
    for (auto it = sideTables_.begin(); status == DB_STATUS_SUCCESS && it != sideTables_.end(); ++it)
        status = it->second->CopyTo(folder, nullptr, callback);
    return status;
}

int CDBAssetTable::CreateEmptyCopy(const char* path, int closeAfter)
{
    return CreateEmptyShape(path, closeAfter, true);
}

// ---- finding rows

int CDBAssetTable::SeekLiveId(std::int64_t assetId)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    int found = 0;
    int status = FindByID(assetId, found, 1);
    if (status != DB_STATUS_SUCCESS)
        return status;
    return found ? DB_STATUS_SUCCESS : DB_STATUS_NOT_FOUND;
}

int CDBAssetTable::FindAssetByName(std::int64_t folderId, const char* name, std::int64_t& assetId)
{
    assetId = 0;
    if (!name)
        return DB_STATUS_BAD_ARGUMENT;
    TAG4* tag = FindTag(kNameTag);
    FIELD4* nameColumn = FindColumn("NAME");
    FIELD4* folderColumn = FindColumn("FOLDER_ID");
    FIELD4* idColumn = FindColumn(kAssetTableIdColumn);
    if (!IsOpen() || !tag || !nameColumn || !folderColumn || !idColumn)
        return DB_STATUS_TABLE_MISSING;
    DATA4* data = GetDataHandle();
    d4tagSelect(data, tag);
    // The key ignores case, and names that differ only in case are two files here: the key finds
    // the candidates and the whole name decides.
    const std::string stored = StoredName(name);
    const std::string key = CDBAssetTable::NameKeyStart(stored, CDBAssetTable::kNameKeyLength);
    const int length = static_cast<int>(key.size());
    for (int rc = d4seekN(data, key.data(), length);; rc = d4seekNextN(data, key.data(), length)) {
        if (rc < 0)
            return ToStatus(rc);
        if (rc != r4success)
            return DB_STATUS_NOT_FOUND;
        if (d4deleted(data))
            continue;
        std::string rowName;
        GetFieldString(nameColumn, rowName);
        if (rowName == stored && GetFieldInt64(folderColumn) == folderId) {
            assetId = GetFieldInt64(idColumn);
            return DB_STATUS_SUCCESS;
        }
    }
}

int CDBAssetTable::IsAssetPresent(std::int64_t assetId)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    int found = 0;
    int status = FindByID(assetId, found, 0);
    if (status != DB_STATUS_SUCCESS)
        return status;
    return found ? DB_STATUS_SUCCESS : DB_STATUS_NOT_FOUND;
}

int CDBAssetTable::SetAssetFolder(std::int64_t assetId, std::int64_t folderId)
{
    int status = SeekLiveId(assetId);
    if (status == DB_STATUS_SUCCESS)
        status = RequireIn(DBTableKind::Folder, folderId);
    if (status == DB_STATUS_SUCCESS)
        status = LockRecord(d4recNo(GetDataHandle()));
    if (status != DB_STATUS_SUCCESS)
        return status;
    status = SetFieldInt64(FindColumn("FOLDER_ID"), folderId);
    return UnlockRecord(status);
}

int CDBAssetTable::CountAssetsInFolder(std::int64_t folderId, long& count)
{
    count = 0;
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    d4tagSelect(GetDataHandle(), FindTag(kIdLiveTag));
    char query[64];
    std::snprintf(query, sizeof query, "%s = %lld", "FOLDER_ID", static_cast<long long>(folderId));
    RelationQuery relation(*this);
    int status = relation.SetQuery(query);
    return status == DB_STATUS_SUCCESS ? relation.Count(count) : status;
}

// ---- reading rows

std::int64_t CDBAssetTable::KeywordsFieldId()
{
    if (keywordsFieldId_ != 0)
        return keywordsFieldId_;
    IFieldSetFieldTable* table = catalogue_ ? catalogue_->GetFieldSetFieldTable() : nullptr;
    FieldSetFieldRecCollection fields;
    if (!table || table->ListAllFields(fields) != DB_STATUS_SUCCESS)
        return 0;
    for (std::int32_t i = 0; i < fields.GetCount(); ++i) {
        const CDBFieldSetFieldRec* field = fields.GetAt(i);
        if (field->clientId == kKeywordsClientId && field->fieldTableId == 0 && field->dataType == DBTV_ID_LIST) {
            keywordsFieldId_ = field->fieldId;
            break;
        }
    }
    return keywordsFieldId_;
}

int CDBAssetTable::ReadAnnotationFlag(CDBAssetRec& record)
{
    record.hasText = 0;
    for (const char* name : {"CAPTION", "AUTHOR", "NOTES"}) {
        FIELD4* memo = FindMemoColumn(name);
        if (memo && f4memoLen(memo) > 0) {
            record.hasText = 1;
            return DB_STATUS_SUCCESS;
        }
    }
    const std::int64_t keywords = KeywordsFieldId();
    if (keywords == 0)
        return DB_STATUS_SUCCESS;
    ILookupValueItemTable* values = catalogue_ ? catalogue_->GetLookupValueItemTable() : nullptr;
    if (!values)
        return DB_STATUS_TABLE_MISSING;
    int has = 0;
    int status = values->HasValue(record.assetId, keywords, has);
    if (status == DB_STATUS_SUCCESS)
        record.hasText = has ? 1 : 0;
    return status;
}

namespace {

// The columns ReadAssetRecord reads, by their place in CDBAssetTable::ReadColumns; the memos last.
enum ReadColumn : std::size_t {
    kReadId,
    kReadFileType,
    kReadFolder,
    kReadName,
    kReadCrc,
    kReadSortOrder,
    kReadReadOnly,
    kReadHidden,
    kReadAudio,
    kReadProfile,
    kReadAttributes,
    kReadModified,
    kReadCreated,
    kReadAccessed,
    kReadDatabaseDate,
    kReadExifDate,
    kReadScanComplete,
    kReadSize,
    kReadWidth,
    kReadHeight,
    kReadBitsPerPixel,
    kReadPages,
    kReadImageType,
    kReadRating,
    kReadExifScan,
    kReadRecordCreated,
    kReadStamp,
    kReadCaption,
    kReadAuthor,
    kReadNotes,
    kReadColumnCount
};
constexpr const char* kReadColumnNames[kReadColumnCount] = {
    kAssetTableIdColumn, "FILE_TP_ID", "FOLDER_ID", "NAME",       "CRC",       "SORT_ORDER", "ISREADONLY", "ISHIDDEN",
    "HASASAUDIO",        "HASEMCPROF", "ATTRS",     "FTMODIFIED", "FTCREATED", "FTACCESSED", "QORDATE",    "EXIFDATE",
    "LMTSCNCMPL",        "SIZE",       "WIDTH",     "HEIGHT",     "BPP",       "NUM_PAGES",  "IMAGE_TYPE", "RATING",
    "HASEXIFSCN",        "RECCREDATE", "TS",        "CAPTION",    "AUTHOR",    "NOTES"};

} // namespace

void CDBAssetTable::FindReadColumns(ReadColumns& out) const
{
    out.columns.assign(kReadColumnCount, nullptr);
    for (std::size_t c = 0; c < kReadColumnCount; ++c)
        out.columns[c] = c >= kReadCaption ? FindMemoColumn(kReadColumnNames[c]) : FindColumn(kReadColumnNames[c]);
}

int CDBAssetTable::ReadAssetRecord(CDBAssetRec& record, std::uint32_t mask, int categoryFlag,
                                   const ReadColumns* columns)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    // Found by name for one record; a caller reading many finds them once.
    auto column = [&](ReadColumn c) {
        if (columns && columns->columns.size() == kReadColumnCount)
            return columns->columns[c];
        return c >= kReadCaption ? FindMemoColumn(kReadColumnNames[c]) : FindColumn(kReadColumnNames[c]);
    };
    // A column the file lacks reads as empty.
    auto id = [&](ReadColumn name) {
        FIELD4* c = column(name);
        return c ? GetFieldInt64(c) : 0;
    };
    auto number = [&](ReadColumn name) {
        FIELD4* c = column(name);
        return c ? static_cast<std::int32_t>(f4long(c)) : 0;
    };
    auto flag = [&](ReadColumn name) {
        FIELD4* c = column(name);
        return c ? static_cast<BYTE>(GetFieldInt(c)) : BYTE{0};
    };
    auto date = [&](ReadColumn name, DBFileTime& out) {
        FIELD4* c = column(name);
        FILETIME time{};
        if (c)
            GetDateTime(c, time);
        out = DBFileTime(time);
    };
    auto memo = [&](ReadColumn name, std::string& out) {
        FIELD4* c = column(name);
        out.clear();
        if (c)
            GetMemoString(c, out);
    };

    record.assetId = id(kReadId);
    FILETIME stamp{};
    GetDateTime(column(kReadStamp), stamp);
    record.TS = DBFileTime(stamp);
    if (mask & ASSET_FIELD_FILE_TYPE_ID)
        record.fileTypeId = id(kReadFileType);
    if (mask & ASSET_FIELD_FOLDER_ID)
        record.folderId = id(kReadFolder);
    if (mask & ASSET_FIELD_NAME)
        GetFieldString(column(kReadName), record.name);
    if (mask & ASSET_FIELD_CRC)
        record.crc = number(kReadCrc);
    if (mask & ASSET_FIELD_SORT_ORDER)
        record.sortOrder = number(kReadSortOrder);
    if (mask & ASSET_FIELD_READ_ONLY)
        record.isReadOnly = flag(kReadReadOnly);
    if (mask & ASSET_FIELD_HIDDEN)
        record.isHidden = flag(kReadHidden);
    if (mask & ASSET_FIELD_HAS_AUDIO)
        record.hasAudio = flag(kReadAudio);
    if (mask & ASSET_FIELD_HAS_COLOUR_PROFILE)
        record.hasColourProfile = flag(kReadProfile);
    if (mask & ASSET_FIELD_ATTRIBUTES)
        record.attributes = number(kReadAttributes);
    if (mask & ASSET_FIELD_MODIFIED)
        date(kReadModified, record.modified);
    if (mask & ASSET_FIELD_CREATED)
        date(kReadCreated, record.created);
    if (mask & ASSET_FIELD_ACCESSED)
        date(kReadAccessed, record.accessed);
    if (mask & ASSET_FIELD_DATABASE_DATE)
        date(kReadDatabaseDate, record.databaseDate);
    if (mask & ASSET_FIELD_EXIF_DATE)
        date(kReadExifDate, record.exifDate);
    if (mask & ASSET_FIELD_LAST_SCAN_COMPLETE)
        date(kReadScanComplete, record.lastScanComplete);
    if (mask & ASSET_FIELD_SIZE) {
        FIELD4* c = column(kReadSize);
        record.size = c ? f4double(c) : 0.0;
    }
    if (mask & ASSET_FIELD_WIDTH)
        record.width = number(kReadWidth);
    if (mask & ASSET_FIELD_HEIGHT)
        record.height = number(kReadHeight);
    if (mask & ASSET_FIELD_BITS_PER_PIXEL)
        record.bitsPerPixel = number(kReadBitsPerPixel);
    if (mask & ASSET_FIELD_PAGES)
        record.pages = number(kReadPages);
    if (mask & ASSET_FIELD_IMAGE_TYPE)
        record.imageType = id(kReadImageType);
    if (mask & ASSET_FIELD_CAPTION)
        memo(kReadCaption, record.caption);
    if (mask & ASSET_FIELD_AUTHOR)
        memo(kReadAuthor, record.author);
    if (mask & ASSET_FIELD_NOTES)
        memo(kReadNotes, record.notes);
    if (mask & ASSET_FIELD_RATING)
        record.rating = number(kReadRating);
    if (mask & ASSET_FIELD_HAS_EXIF_SCAN)
        record.hasExifScan = flag(kReadExifScan);
    if (mask & ASSET_FIELD_RECORD_CREATED)
        date(kReadRecordCreated, record.recordCreated);
    if (mask & ASSET_FIELD_CATEGORISED) {
        IJoinCategoryAssetTable* joins = catalogue_ ? catalogue_->GetJoinCategoryAssetTable() : nullptr;
        if (!joins)
            return DB_STATUS_TABLE_MISSING;
        Int64IdList categories;
        int status = joins->GetCategoriesOfAsset(record.assetId, categories, categoryFlag);
        if (status != DB_STATUS_SUCCESS)
            return status;
        record.categoryIds = categories;
        record.categorised = categories.Count() > 0 ? 1 : 0;
    }
    if (mask & ASSET_FIELD_HAS_TEXT) {
        int status = ReadAnnotationFlag(record);
        if (status != DB_STATUS_SUCCESS)
            return status;
    }
    record.AddLoadedFields(mask);
    return DB_STATUS_SUCCESS;
}

int CDBAssetTable::ReadBasicFields(CDBAssetRec& record)
{
    return ReadAssetRecord(
        record, ASSET_FIELD_FILE_TYPE_ID | ASSET_FIELD_FOLDER_ID | ASSET_FIELD_NAME | ASSET_FIELD_SORT_ORDER, 0);
}

// ---- small questions

int CDBAssetTable::GetImageTypeIDForFile(const char* fileName, std::int64_t& imageTypeId)
{
    imageTypeId = 0;
    if (!imageTypes_ || !fileName)
        return DB_STATUS_SUCCESS;
    const char* dot = std::strrchr(fileName, '.');
    if (!dot || !dot[1])
        return DB_STATUS_SUCCESS;
    // The map's extensions are upper case; a file's may be in any.
    auto it = imageTypes_->find(dot + 1);
    if (it == imageTypes_->end()) {
        std::string upper(dot + 1);
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        it = imageTypes_->find(upper);
    }
    if (it == imageTypes_->end() || it->second == 0)
        return DB_STATUS_SUCCESS;
    ILookupListItemTable* items = catalogue_ ? catalogue_->GetLookupListItemTable() : nullptr;
    if (!items)
        return DB_STATUS_TABLE_MISSING;
    // The ImageType list is the first list a catalogue makes.
    int status = items->FindItemByKey(1, std::to_string(it->second).c_str(), imageTypeId);
    if (status == DB_STATUS_NOT_FOUND) {
        imageTypeId = 0;
        return DB_STATUS_SUCCESS;
    }
    return status;
}

int CDBAssetTable::SetImageTypeMap(const ImageTypeMap* map)
{
    imageTypes_ = map;
    return DB_STATUS_SUCCESS;
}

std::unique_ptr<Int64IdList> CDBAssetTable::TakeReScanList()
{
    return std::move(reScanList_);
}

int CDBAssetTable::CompareDates(const FILETIME& first, const FILETIME& second, int granularity)
{
    if (granularity < 0 || granularity > 3)
        return -1;
    SYSTEMTIME a{}, b{};
    FileTimeToSystemTime(&first, &a);
    FileTimeToSystemTime(&second, &b);
    const int left[] = {a.wYear, a.wMonth, a.wDay, a.wHour};
    const int right[] = {b.wYear, b.wMonth, b.wDay, b.wHour};
    for (int i = 0; i <= granularity; ++i) {
        if (left[i] != right[i])
            return left[i] < right[i] ? -1 : 1;
    }
    return 0;
}

bool CDBAssetTable::MatchesBoolColumn(const char* column, bool expected)
{
    FIELD4* field = column && *column ? FindColumn(column) : nullptr;
    if (!field)
        return false;
    return (GetFieldInt(field) == 1) == expected;
}

bool CDBAssetTable::HasSideRow(std::int64_t assetId, std::int64_t sideTableId)
{
    CDBAssetSideTable* side = GetSideTable(sideTableId);
    int found = 0;
    return side && side->IsOpen() && side->FindByID(assetId, found, 0) == DB_STATUS_SUCCESS && found;
}

int CDBAssetTable::GetAssetsInFolder(std::int64_t folderId, CollectionClass<CDBAssetRec>* assets)
{
    if (!catalogue_)
        return DB_STATUS_TABLE_MISSING;
    return catalogue_->SearchAssets(DB_SEARCH_BY_FOLDER, folderId, assets);
}

int CDBAssetTable::GetAssetsInCategory(std::int64_t categoryId, CollectionClass<CDBAssetRec>* assets)
{
    if (!catalogue_)
        return DB_STATUS_TABLE_MISSING;
    return catalogue_->SearchAssets(DB_SEARCH_BY_CATEGORY, categoryId, assets);
}
