#include "catalogue/tables/FileTypeTables.h"

#include "catalogue/tables/RelationQuery.h"
#include "core/PathUtils.h"

#include <memory>

namespace {

constexpr const char* kFileTypesFileTypeId = "FILE_TP_ID";
constexpr const char* kAssetTypeId = "ASST_TP_ID";
constexpr const char* kFileTypesJoinId = "ID";
constexpr int kFileTypeNameWidth = 40;
constexpr int kAssetTypeNameWidth = 20;

std::string AsciiUpper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string AsciiLower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// "COLUMN = PADR(<quoted text>, width)": the whole value, whatever the text holds.
std::string WholeValueTerm(const std::string& column, const std::string& text, int width)
{
    std::string literal;
    CDBTableBase::QuoteForExpression(text, literal);
    return column + " = PADR(" + literal + ", " + std::to_string(width) + ")";
}

// Appends a row: columns written by write, the id from the record when the table does not number
// it; id and TS read back.
template <class Write>
int AppendRow(CDBTableBase& table, const char* idColumn, std::int64_t& id, DBFileTime* ts, Write write)
{
    if (!table.IsOpen())
        return DB_STATUS_TABLE_MISSING;
    DATA4* data = table.GetDataHandle();
    int status = table.ToStatus(d4appendStart(data, 0));
    if (status != DB_STATUS_SUCCESS)
        return status;
    d4blank(data);
    status = write();
    FIELD4* idField = table.FindColumn(idColumn);
    if (status == DB_STATUS_SUCCESS)
        status = table.SetFieldInt64(idField, id);
    if (status == DB_STATUS_SUCCESS)
        status = table.ToStatus(d4append(data));
    if ((status = table.UnlockRecord(status)) != DB_STATUS_SUCCESS)
        return status;
    id = table.GetFieldInt64(idField);
    if (ts)
        *ts = table.GetTimeStamp();
    return DB_STATUS_SUCCESS;
}

// Rewrites the live row of id after the time-stamp test.
template <class Write> int EditRow(CDBTableBase& table, std::int64_t id, DBFileTime& ts, Write write)
{
    if (!table.IsOpen())
        return DB_STATUS_TABLE_MISSING;
    int found = 0;
    int status = table.FindByID(id, found, 1);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (!found)
        return DB_STATUS_NOT_FOUND;
    if ((status = table.LockRecord(d4recNo(table.GetDataHandle()))) != DB_STATUS_SUCCESS)
        return status;
    if (table.CompareDateTime(ts.ToFileTime()) != 0)
        return table.UnlockRecord(DB_STATUS_ROW_CHANGED);
    status = write();
    if (status == DB_STATUS_SUCCESS)
        status = table.WriteRecord();
    if (status == DB_STATUS_SUCCESS)
        ts = table.GetTimeStamp();
    return table.UnlockRecord(status);
}

} // namespace

// ---- FileType

int CDBFileTypeTable::Create()
{
    return CreateTableAs("FileType", 0);
}

int CDBFileTypeTable::Open(int flag)
{
    return OpenTable("FileType", flag);
}

int CDBFileTypeTable::CreateTableAs(const char* name, int flags)
{
    DBFieldList fields{{"NAME", r4str, kFileTypeNameWidth, 0, 0}, {"EXT_LIST", r4str, 200, 0, 0}};
    DBTagList tags;
    return CreateTable(kFileTypesFileTypeId, &fields, &tags, name, flags);
}

int CDBFileTypeTable::GetTagInfo(DBTagList&, std::string& idColumn, const char*)
{
    idColumn = kFileTypesFileTypeId;
    return DB_STATUS_SUCCESS;
}

int CDBFileTypeTable::RestoreRecord(CDBTableBase* source, std::int64_t& lastId)
{
    return CopyCurrentRecordFrom(source, kFileTypesFileTypeId, lastId);
}

int CDBFileTypeTable::ReadRecord(CDBFileTypeRec& record)
{
    record.fileTypeId = GetFieldInt64(FindColumn(kFileTypesFileTypeId));
    GetFieldString(FindColumn("NAME"), record.name);
    GetFieldString(FindColumn("EXT_LIST"), record.extensionList);
    record.TS = GetTimeStamp();
    return DB_STATUS_SUCCESS;
}

int CDBFileTypeTable::WriteColumns(const CDBFileTypeRec& record)
{
    int status = SetFieldText(FindColumn("NAME"), record.name);
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldText(FindColumn("EXT_LIST"), record.extensionList);
    return status;
}

int CDBFileTypeTable::FindByName(const std::string& name, CDBFileTypeRec& record)
{
    const std::string query =
        WholeValueTerm("UPPER(NAME)", AsciiUpper(name), kFileTypeNameWidth) + " .AND. .NOT. DELETED()";
    int found = 0;
    std::int64_t id = 0;
    int status = FindFirstId(*this, query, kFileTypesFileTypeId, found, id);
    if (status != DB_STATUS_SUCCESS)
        return status;
    return found ? ReadRecord(record) : DB_STATUS_NOT_FOUND;
}

int CDBFileTypeTable::AddRecord(CDBFileTypeRec& record)
{
    return AppendRow(*this, kFileTypesFileTypeId, record.fileTypeId, &record.TS,
                     [&]() -> int { return WriteColumns(record); });
}

int CDBFileTypeTable::EditRecord(CDBFileTypeRec& record)
{
    return EditRow(*this, record.fileTypeId, record.TS, [&]() -> int { return WriteColumns(record); });
}

int CDBFileTypeTable::GetRecordList(const char* filter, FileTypeRecCollection& list)
{
    std::string pattern;
    if (filter && *filter) {
        pattern = AsciiLower(std::string("*") + filter + "*");
        // A filter that has its own asterisk at either end gets no second one.
        if (pattern.compare(0, 2, "**") == 0)
            pattern.erase(0, 1);
        if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, "**") == 0)
            pattern.pop_back();
    }
    FIELD4* extensions = FindColumn("EXT_LIST");
    return ForEachLiveRecord([&]() -> int {
        if (!pattern.empty()) {
            std::string text;
            GetFieldString(extensions, text);
            if (text.empty() || !MatchWildcardMultibyte(AsciiLower(text).c_str(), pattern.c_str()))
                return DB_STATUS_SUCCESS;
        }
        auto record = std::make_unique<CDBFileTypeRec>();
        ReadRecord(*record);
        if (list.Find(record->fileTypeId))
            return DB_STATUS_DUPLICATE_KEY;
        if (list.Add(record->fileTypeId, record.get()) && list.IsOwning())
            record.release();
        return DB_STATUS_SUCCESS;
    });
}

void CDBFileTypeTable::BuildExtensionMap()
{
    extensions_.clear();
    FIELD4* listColumn = FindColumn("EXT_LIST");
    FIELD4* idColumn = FindColumn(kFileTypesFileTypeId);
    ForEachLiveRecord([&]() -> int {
        std::string list;
        GetFieldString(listColumn, list);
        const std::int64_t id = GetFieldInt64(idColumn);
        list = AsciiUpper(list);
        for (std::size_t start = 0; start <= list.size();) {
            std::size_t end = list.find(',', start);
            if (end == std::string::npos)
                end = list.size();
            if (end > start) {
                std::int64_t& entry = extensions_[list.substr(start, end - start)];
                if (entry == 0)
                    entry = id;
            }
            start = end + 1;
        }
        return DB_STATUS_SUCCESS;
    });
    extensionsBuilt_ = true;
}

std::int64_t CDBFileTypeTable::FileTypeOfExtension(const std::string& extension) const
{
    auto it = extensions_.find(AsciiUpper(extension));
    return it == extensions_.end() ? 0 : it->second;
}

int CDBFileTypeTable::FindExisting(CDBTableBase* source, int& found, std::int64_t& oldId, std::int64_t& newId)
{
    if (!extensionsBuilt_)
        BuildExtensionMap();
    found = 0;
    oldId = source->GetFieldInt64(source->FindColumn(kFileTypesFileTypeId));
    std::string list;
    source->GetFieldString(source->FindColumn("EXT_LIST"), list);
    if (list.empty()) {
        std::string name;
        source->GetFieldString(source->FindColumn("NAME"), name);
        const std::string query = WholeValueTerm("NAME", name, kFileTypeNameWidth) + " .AND. .NOT. DELETED()";
        return FindFirstId(*this, query, kFileTypesFileTypeId, found, newId);
    }
    for (std::size_t start = 0; start <= list.size();) {
        std::size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        const std::int64_t id = end > start ? FileTypeOfExtension(list.substr(start, end - start)) : 0;
        if (id != 0) {
            found = 1;
            newId = id;
            break;
        }
        start = end + 1;
    }
    return DB_STATUS_SUCCESS;
}

int CDBFileTypeTable::AppendNew(CDBTableBase* source, std::int64_t& newId, int)
{
    return CopyCurrentRecordFrom(source, kFileTypesFileTypeId, newId);
}

// ---- AssetType

int CDBAssetTypeTable::Create()
{
    return CreateTableAs("AssetType", 0);
}

int CDBAssetTypeTable::Open(int flag)
{
    return OpenTable("AssetType", flag);
}

int CDBAssetTypeTable::GetTagInfo(DBTagList& tags, std::string& idColumn, const char*)
{
    tags.push_back({"NAME_TAG", "NAME", "", 0, 0});
    idColumn = kAssetTypeId;
    return DB_STATUS_SUCCESS;
}

int CDBAssetTypeTable::CreateTableAs(const char* name, int flags)
{
    DBFieldList fields{{"NAME", r4str, kAssetTypeNameWidth, 0, 0}, {"DESCR", r4str, 80, 0, 0}};
    DBTagList tags;
    std::string idColumn;
    GetTagInfo(tags, idColumn, nullptr);
    return CreateTable(kAssetTypeId, &fields, &tags, name, flags);
}

int CDBAssetTypeTable::RestoreRecord(CDBTableBase* source, std::int64_t& lastId)
{
    return CopyCurrentRecordFrom(source, kAssetTypeId, lastId);
}

int CDBAssetTypeTable::ReadRecord(CDBAssetTypeRec& record)
{
    record.assetTypeId = GetFieldInt64(FindColumn(kAssetTypeId));
    GetFieldString(FindColumn("NAME"), record.name);
    GetFieldString(FindColumn("DESCR"), record.description);
    record.TS = GetTimeStamp();
    return DB_STATUS_SUCCESS;
}

int CDBAssetTypeTable::WriteColumns(const CDBAssetTypeRec& record)
{
    int status = SetFieldText(FindColumn("NAME"), record.name);
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldText(FindColumn("DESCR"), record.description);
    return status;
}

int CDBAssetTypeTable::AddRecord(CDBAssetTypeRec& record)
{
    return AppendRow(*this, kAssetTypeId, record.assetTypeId, &record.TS,
                     [&]() -> int { return WriteColumns(record); });
}

int CDBAssetTypeTable::EditRecord(CDBAssetTypeRec& record)
{
    return EditRow(*this, record.assetTypeId, record.TS, [&]() -> int { return WriteColumns(record); });
}

int CDBAssetTypeTable::GetRecordList(AssetTypeRecCollection& list)
{
    return ForEachLiveRecord([&]() -> int {
        auto record = std::make_unique<CDBAssetTypeRec>();
        ReadRecord(*record);
        if (list.Find(record->assetTypeId))
            return DB_STATUS_DUPLICATE_KEY;
        if (list.Add(record->assetTypeId, record.get()) && list.IsOwning())
            record.release();
        return DB_STATUS_SUCCESS;
    });
}

int CDBAssetTypeTable::FindExisting(CDBTableBase* source, int& found, std::int64_t& oldId, std::int64_t& newId)
{
    found = 0;
    oldId = source->GetFieldInt64(source->FindColumn(kAssetTypeId));
    std::string name;
    source->GetFieldString(source->FindColumn("NAME"), name);
    const std::string query = WholeValueTerm("NAME", name, kAssetTypeNameWidth) + " .AND. .NOT. DELETED()";
    return FindFirstId(*this, query, kAssetTypeId, found, newId);
}

int CDBAssetTypeTable::UpdateExisting(CDBTableBase* source, std::int64_t newId, int)
{
    int found = 0;
    int status = FindByID(newId, found, 1);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (!found)
        return DB_STATUS_NOT_FOUND;
    std::string description;
    source->GetFieldString(source->FindColumn("DESCR"), description);
    if ((status = LockRecord(d4recNo(GetDataHandle()))) != DB_STATUS_SUCCESS)
        return status;
    status = SetFieldText(FindColumn("DESCR"), description);
    if (status == DB_STATUS_SUCCESS)
        status = WriteRecord();
    return UnlockRecord(status);
}

int CDBAssetTypeTable::AppendNew(CDBTableBase* source, std::int64_t& newId, int)
{
    return CopyCurrentRecordFrom(source, kAssetTypeId, newId);
}

// ---- JoinAssetTypeFileType

int CDBJoinAssetTypeFileTypeTable::Create()
{
    return CreateTableAs("JoinAssetTypeFileType", 0);
}

int CDBJoinAssetTypeFileTypeTable::Open(int flag)
{
    return OpenTable("JoinAssetTypeFileType", flag);
}

int CDBJoinAssetTypeFileTypeTable::GetTagInfo(DBTagList& tags, std::string& idColumn, const char*)
{
    tags.push_back({"ATYPID_TAG", kAssetTypeId, "", 0, 0});
    tags.push_back({"FTYPID_TAG", kFileTypesFileTypeId, "", 0, 0});
    idColumn = kFileTypesJoinId;
    return DB_STATUS_SUCCESS;
}

int CDBJoinAssetTypeFileTypeTable::CreateTableAs(const char* name, int flags)
{
    DBFieldList fields{{kFileTypesFileTypeId, r4double, 8, 0, 0}, {kAssetTypeId, r4double, 8, 0, 0}};
    DBTagList tags;
    std::string idColumn;
    GetTagInfo(tags, idColumn, nullptr);
    return CreateTable(kFileTypesJoinId, &fields, &tags, name, flags);
}

int CDBJoinAssetTypeFileTypeTable::RestoreRecord(CDBTableBase* source, std::int64_t& lastId)
{
    return CopyCurrentRecordFrom(source, kFileTypesJoinId, lastId);
}

int CDBJoinAssetTypeFileTypeTable::GetJoinIDs(const char* column, std::int64_t id, Int64IdList& ids)
{
    const std::string query = std::string(column) + " = " + std::to_string(id) + " .AND. .NOT. DELETED()";
    RelationQuery relation(*this);
    int status = relation.SetQuery(query.c_str());
    if (status != DB_STATUS_SUCCESS)
        return status;
    FIELD4* joinId = FindColumn(kFileTypesJoinId);
    return relation.ForEach([&]() -> int {
        ids.Add(GetFieldInt64(joinId));
        return DB_STATUS_SUCCESS;
    });
}

int CDBJoinAssetTypeFileTypeTable::GetJoinIDsForFileType(std::int64_t fileTypeId, Int64IdList& ids)
{
    return GetJoinIDs(kFileTypesFileTypeId, fileTypeId, ids);
}

int CDBJoinAssetTypeFileTypeTable::GetJoinIDsForAssetType(std::int64_t assetTypeId, Int64IdList& ids)
{
    return GetJoinIDs(kAssetTypeId, assetTypeId, ids);
}

int CDBJoinAssetTypeFileTypeTable::FindRecord(std::int64_t fileTypeId, std::int64_t assetTypeId, int& found)
{
    const std::string query = std::string(kFileTypesFileTypeId) + " = " + std::to_string(fileTypeId) + " .AND. " +
                              kAssetTypeId + " = " + std::to_string(assetTypeId) + " .AND. .NOT. DELETED()";
    std::int64_t id = 0;
    const int status = FindFirstId(*this, query, kFileTypesJoinId, found, id);
    if (status != DB_STATUS_SUCCESS)
        found = 0;
    return DB_STATUS_SUCCESS;
}

int CDBJoinAssetTypeFileTypeTable::IsFileTypeInAssetTypes(std::int64_t fileTypeId, const std::int64_t* assetTypeIds,
                                                          int count, int& found)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    DATA4* data = GetDataHandle();
    d4tagSelect(data, FindTag("FTYPID_TAG"));
    FIELD4* assetType = FindColumn(kAssetTypeId);
    int rc = SeekNumber(fileTypeId);
    for (; rc == r4success; rc = SeekNextNumber(fileTypeId)) {
        if (d4deleted(data))
            continue;
        const std::int64_t id = GetFieldInt64(assetType);
        for (int i = 0; i < count; ++i)
            if (assetTypeIds[i] == id) {
                found = 1;
                return DB_STATUS_SUCCESS;
            }
    }
    return rc < 0 ? ToStatus(rc) : DB_STATUS_SUCCESS;
}

int CDBJoinAssetTypeFileTypeTable::AppendPair(std::int64_t fileTypeId, std::int64_t assetTypeId, std::int64_t& joinId)
{
    return AppendRow(*this, kFileTypesJoinId, joinId, nullptr, [&]() -> int {
        int status = SetFieldInt64(FindColumn(kFileTypesFileTypeId), fileTypeId);
        if (status == DB_STATUS_SUCCESS)
            status = SetFieldInt64(FindColumn(kAssetTypeId), assetTypeId);
        return status;
    });
}

int CDBJoinAssetTypeFileTypeTable::AddRecordDirect(std::int64_t fileTypeId, std::int64_t assetTypeId)
{
    std::int64_t joinId = 0;
    return AppendPair(fileTypeId, assetTypeId, joinId);
}

int CDBJoinAssetTypeFileTypeTable::AddRecord(std::int64_t fileTypeId, std::int64_t assetTypeId, std::int64_t& joinId)
{
    int found = 0;
    FindRecord(fileTypeId, assetTypeId, found);
    if (found)
        return DB_STATUS_ALREADY_EXISTS;
    CDBTableBase* assetTypes = GetConnection()->GetTable(DBTableKind::AssetType);
    CDBTableBase* fileTypes = GetConnection()->GetTable(DBTableKind::FileType);
    if (!assetTypes || !fileTypes)
        return DB_STATUS_TABLE_MISSING;
    int status = assetTypes->RequireID(assetTypeId);
    if (status == DB_STATUS_SUCCESS)
        status = fileTypes->RequireID(fileTypeId);
    if (status != DB_STATUS_SUCCESS)
        return status;
    joinId = 0;
    return AppendPair(fileTypeId, assetTypeId, joinId);
}

int CDBJoinAssetTypeFileTypeTable::GetFileTypeListForAssetType(std::int64_t assetTypeId, FileTypeRecCollection& list)
{
    auto* fileTypes = dynamic_cast<CDBFileTypeTable*>(GetConnection()->GetTable(DBTableKind::FileType));
    if (!fileTypes)
        return DB_STATUS_TABLE_MISSING;
    RelationQuery relation(*this);
    int status = relation.AddSlave(*fileTypes, kFileTypesFileTypeId, "ID_TAG");
    const std::string query =
        std::string(kAssetTypeId) + " = " + std::to_string(assetTypeId) + " .AND. .NOT. DELETED()";
    if (status == DB_STATUS_SUCCESS)
        status = relation.SetQuery(query.c_str());
    if (status != DB_STATUS_SUCCESS)
        return status;
    return relation.ForEach([&]() -> int {
        auto record = std::make_unique<CDBFileTypeRec>();
        fileTypes->ReadRecord(*record);
        if (list.Add(record->fileTypeId, record.get()) && list.IsOwning())
            record.release();
        return DB_STATUS_SUCCESS;
    });
}

int CDBJoinAssetTypeFileTypeTable::FindExisting(CDBTableBase* source, int& found, std::int64_t& oldId,
                                                std::int64_t& newId)
{
    found = 0;
    oldId = source->GetFieldInt64(source->FindColumn(kFileTypesJoinId));
    const std::int64_t assetType = MergedId(GetConnection()->GetTable(DBTableKind::AssetType),
                                            source->GetFieldInt64(source->FindColumn(kAssetTypeId)));
    const std::int64_t fileType = MergedId(GetConnection()->GetTable(DBTableKind::FileType),
                                           source->GetFieldInt64(source->FindColumn(kFileTypesFileTypeId)));
    const std::string query = "(" + std::string(kAssetTypeId) + " = " + std::to_string(assetType) + ") .AND. (" +
                              kFileTypesFileTypeId + " = " + std::to_string(fileType) + ") .AND. .NOT. DELETED()";
    return FindFirstId(*this, query, kFileTypesJoinId, found, newId);
}

int CDBJoinAssetTypeFileTypeTable::AppendNew(CDBTableBase* source, std::int64_t& newId, int)
{
    const std::int64_t assetType = MergedId(GetConnection()->GetTable(DBTableKind::AssetType),
                                            source->GetFieldInt64(source->FindColumn(kAssetTypeId)));
    const std::int64_t fileType = MergedId(GetConnection()->GetTable(DBTableKind::FileType),
                                           source->GetFieldInt64(source->FindColumn(kFileTypesFileTypeId)));
    int status = CopyCurrentRecordFrom(source, kFileTypesJoinId, newId);
    if (status == DB_STATUS_SUCCESS)
        status = LockRecord(d4recNo(GetDataHandle()));
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldInt64(FindColumn(kAssetTypeId), assetType);
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldInt64(FindColumn(kFileTypesFileTypeId), fileType);
    if (status == DB_STATUS_SUCCESS)
        status = WriteRecord();
    return UnlockRecord(status);
}
