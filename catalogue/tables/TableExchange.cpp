// Tables leaving and entering the catalogue: as the table dump (a Record element per record,
// a Field element per filled column), by merging the same table of another catalogue through
// the merge hooks, and by restoring a table from a copy.

#include "catalogue/tables/DBTableBase.h"

#include "catalogue/tables/Base64.h"
#include "catalogue/tables/ProgressQueue.h"
#include "catalogue/tables/TableDump.h"
#include "catalogue/tables/TableResources.h"
#include "platform/base/Debug.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <memory>

namespace {

constexpr const char* kExchangeIdTag = "ID_TAG";
constexpr const char* kExchangeIdLiveTag = "ID_ND_TAG";
// Stored characters of a column of another type that go into the dump.
constexpr unsigned kOtherColumnLimit = 256;

// A value with the given decimals ("%.*f"); decimals beyond what a column can hold add nothing.
std::string Printf(const char* format, int precision, double value)
{
    // 309 integer digits of the largest double, a sign, a point and 64 decimals fit.
    char text[400];
    const int n = std::snprintf(text, sizeof text, format, std::clamp(precision, 0, 64), value);
    return n < 0 ? std::string() : std::string(text, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof text - 1));
}

// A floating value rounded to its column's decimals: without integer digits below 1 in size
// (".5"), and after one blank without decimals (" 12").
std::string FloatingText(double value, int decimals)
{
    if (decimals <= 0)
        return " " + Printf("%.*f", 0, value);
    std::string text = Printf("%.*f", decimals, value);
    if (text.compare(0, 2, "0.") == 0)
        text.erase(0, 1);
    else if (text.compare(0, 3, "-0.") == 0)
        text.erase(1, 1);
    return text;
}

std::string DateTimeText(const SYSTEMTIME& st)
{
    char buffer[64];
    if (st.wMilliseconds == 0)
        std::snprintf(buffer, sizeof buffer, "%04d%02d%02d%02d:%02d:%02d", st.wYear, st.wMonth, st.wDay, st.wHour,
                      st.wMinute, st.wSecond);
    else
        std::snprintf(buffer, sizeof buffer, "%04d%02d%02d%02d:%02d:%02d.%03d", st.wYear, st.wMonth, st.wDay,
                      st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
    return buffer;
}

void AddField(xmlRecord& record, const char* name, const char* value)
{
    auto* field = new xmlField;
    field->SetName(name);
    field->SetText(value);
    record.AddField(field);
}

std::string Trimmed(const char* text)
{
    std::string s = text ? text : "";
    const char* blanks = " \t\r\n";
    std::size_t b = s.find_first_not_of(blanks);
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

// The aliases whose merge takes long enough to say so.
bool IsLargeTable(const std::string& alias)
{
    if (alias == "Asset" || alias == "Folder" || alias == "LookupValueItem")
        return true;
    if (alias.compare(0, 5, "Thumb") != 0 || alias.size() == 5)
        return false;
    for (std::size_t i = 5; i < alias.size(); ++i)
        if (alias[i] < '0' || alias[i] > '9')
            return false;
    return true;
}

} // namespace

// ---- the table dump

int CDBTableBase::RecordToXml(xmlTable* table, const char* extraName, const char* extraValue)
{
    if (!table)
        return DB_STATUS_BAD_ARGUMENT;
    auto record = std::make_unique<xmlRecord>();
    for (FIELD4* column : GetColumns().InOrder()) {
        const char* name = f4name(column);
        switch (f4type(column)) {
        case r4dateTime: {
            SYSTEMTIME st{};
            GetDateTimeAsSystemTime(column, st);
            if (st.wYear != 0)
                AddField(*record, name, DateTimeText(st).c_str());
            break;
        }
        case r4str: {
            std::string text;
            GetFieldString(column, text);
            if (!text.empty())
                AddField(*record, name, text.c_str());
            break;
        }
        case r4double:
            AddField(*record, name, FloatingText(f4double(column), f4decimals(column)).c_str());
            break;
        case r4int:
            AddField(*record, name, std::to_string(f4long(column)).c_str());
            break;
        default: {
            std::string stored(f4ptr(column), std::min(f4len(column), kOtherColumnLimit));
            AddField(*record, name, stored.c_str());
        }
        }
    }
    for (FIELD4* memo : GetMemoColumns().InOrder()) {
        const char* bytes = f4memoPtr(memo);
        const unsigned length = f4memoLen(memo);
        if (f4type(memo) == r4memoBin) {
            // Four characters for every started group of three bytes, and the terminator.
            std::string text(Base64BufferSize(length), '\0');
            Base64Encode(text.data(), text.size(), bytes, length);
            text.resize(std::strlen(text.c_str()));
            AddField(*record, f4name(memo), text.c_str());
        } else if (length > 0) {
            AddField(*record, f4name(memo), std::string(bytes, length).c_str());
        }
    }
    if (extraName)
        AddField(*record, extraName, extraValue);
    table->AddRecord(record.release());
    return DB_STATUS_SUCCESS;
}

int CDBTableBase::PostExportStart(int progressNumber, ProgressQueue* queue)
{
    if (queue && !queue->PostText(TableString(IDS_EXPORTING_TABLE_TEXT, GetAlias()), 0, progressNumber)) {
        OutputDebugString("pQueryResultQueue->Insert fail\r\n");
        return DB_STATUS_CANCELLED;
    }
    return DB_STATUS_SUCCESS;
}

int CDBTableBase::ExportTableToXml(xmlCatalog* catalog, int progressNumber, ProgressQueue* queue)
{
    if (!catalog)
        return DB_STATUS_BAD_ARGUMENT;
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    const std::string alias = GetAlias();
    int posted = PostExportStart(progressNumber, queue);
    if (posted != DB_STATUS_SUCCESS)
        return posted;
    auto* table = new xmlTable;
    table->SetName(alias.c_str());
    DATA4* data = GetDataHandle();
    d4tagSelect(data, FindTag(kExchangeIdLiveTag));
    int status = DB_STATUS_SUCCESS;
    int rc = d4top(data);
    while (rc == r4success && status == DB_STATUS_SUCCESS) {
        status = RecordToXml(table, nullptr, nullptr);
        rc = d4skip(data, 1);
    }
    // A table that could not be read to its end is no export.
    if (status == DB_STATUS_SUCCESS && rc < 0)
        status = ToStatus(rc);
    catalog->AddTable(table);
    return status;
}

int CDBTableBase::SetFieldFromText(xmlField* field, DATA4* data)
{
    if (!field || !data)
        return DB_STATUS_BAD_ARGUMENT;
    const std::string value = Trimmed(field->GetText());
    FIELD4* column = field->GetName() ? d4field(data, field->GetName()) : nullptr;
    if (!column) {
        error4set(GetEngine(), 0);
        return GetConnection()->TakeCodeBaseError(-1);
    }
    switch (f4type(column)) {
    case r4dateTime:
        return value.empty() ? DB_STATUS_SUCCESS : ToStatus(f4assign(column, value.c_str()));
    case r4double:
        return ToStatus(f4assignDouble(column, std::strtod(value.c_str(), nullptr)));
    case r4int:
        return ToStatus(f4assignLong(column, std::strtol(value.c_str(), nullptr, 10)));
    case r4memoBin: {
        // Binary memos travel as Base64: their bytes go back, not the text.
        std::string bytes;
        if (!Base64Decode(value.data(), value.size(), bytes))
            return DB_STATUS_BAD_ARGUMENT;
        return ToStatus(f4memoAssignN(column, bytes.data(), static_cast<unsigned>(bytes.size())));
    }
    case r4memo:
        return ToStatus(f4memoAssignN(column, value.data(), static_cast<unsigned>(value.size())));
    default:
        return ToStatus(f4assign(column, value.c_str()));
    }
}

int CDBTableBase::AppendRecordFromXml(xmlRecord* record, DATA4* data)
{
    if (!record || !data)
        return DB_STATUS_BAD_ARGUMENT;
    int status = ToStatus(d4appendStart(data, 0));
    if (status != DB_STATUS_SUCCESS)
        return status;
    d4blank(data);
    for (std::int32_t i = 0; i < record->GetFieldCount() && status == DB_STATUS_SUCCESS; ++i)
        status = SetFieldFromText(record->GetField(i), data);
    if (status != DB_STATUS_SUCCESS)
        return status;
    FIELD4* stamp = d4field(data, "TS");
    if (!stamp) {
        error4set(GetEngine(), 0);
        return GetConnection()->TakeCodeBaseError(-1);
    }
    // An imported record carries the time of the import.
    FILETIME now{};
    if ((status = SetDateTime(stamp, now, true)) != DB_STATUS_SUCCESS)
        return status;
    status = ToStatus(d4append(data));
    // The engine keeps a new record locked for its appender.
    int unlocked = ToStatus(d4unlock(data));
    return status != DB_STATUS_SUCCESS ? status : unlocked;
}

int CDBTableBase::ImportTableFromXml(const char* path, xmlTable* table, int progressNumber, ProgressQueue* queue)
{
    if (!path || !table)
        return DB_STATUS_BAD_ARGUMENT;
    if (queue)
        queue->PostText(TableString(IDS_IMPORTING_TABLE_TEXT, GetAlias()), 0, progressNumber);
    int status = CreateStructureCopy(path, 1);
    if (status != DB_STATUS_SUCCESS)
        return status;
    CODE4* c4 = GetEngine();
    error4set(c4, 0);
    DATA4* data = d4open(c4, path);
    if (!data || error4code(c4) != 0) {
        int rc = error4code(c4) != 0 ? error4code(c4) : e4open;
        if (data)
            d4close(data);
        return GetConnection()->TakeCodeBaseError(rc);
    }
    for (std::int32_t i = 0; i < table->GetRecordCount() && status == DB_STATUS_SUCCESS; ++i)
        status = AppendRecordFromXml(table->GetRecord(i), data);
    int closed = ToStatus(d4close(data));
    return status != DB_STATUS_SUCCESS ? status : closed;
}

// ---- merge

int CDBTableBase::MergeFromTable(CDBTableBase* source, int flags, MaintenanceProgress* callback)
{
    if (!source)
        return DB_STATUS_BAD_ARGUMENT;
    if (!IsOpen() || !source->IsOpen())
        return DB_STATUS_TABLE_MISSING;
    if (callback) {
        const std::string alias = GetAlias();
        UINT message = IsLargeTable(alias) ? IDS_IMPORTING_LARGE_TABLE : IDS_IMPORTING_TABLE_DATABASE;
        if (!callback->AddMessage(TableString(message, alias).c_str(), 1))
            return DB_STATUS_CANCELLED;
    }
    idRemap_.clear();
    DATA4* from = source->GetDataHandle();
    d4tagSelect(from, source->FindTag(kExchangeIdLiveTag));
    int rc = d4top(from);
    while (rc == r4success) {
        int status = MergeRecord(source, flags);
        if (status != DB_STATUS_SUCCESS)
            return status;
        rc = d4skip(from, 1);
    }
    // The end of the source ends the merge; an engine error is its answer.
    return rc < 0 ? source->ToStatus(rc) : DB_STATUS_SUCCESS;
}

std::int64_t CDBTableBase::MergedId(const CDBTableBase* table, std::int64_t oldId)
{
    if (!table)
        return 0;
    auto it = table->idRemap_.find(oldId);
    return it == table->idRemap_.end() ? 0 : it->second;
}

int CDBTableBase::SkipTableMerge(MaintenanceProgress* callback)
{
    if (callback && !callback->AddMessage(TableString(IDS_IMPORTING_TABLE_DATABASE, GetAlias()).c_str(), 1))
        return DB_STATUS_CANCELLED;
    return DB_STATUS_SUCCESS;
}

int CDBTableBase::MergeRecord(CDBTableBase* source, int flags)
{
    int yes = 1, found = 0;
    std::int64_t oldId = 0, newId = 0;
    int status = ShouldImport(source, yes);
    if (status == DB_STATUS_SUCCESS && !yes)
        return DB_STATUS_SUCCESS;
    if (status == DB_STATUS_SUCCESS)
        status = FindExisting(source, found, oldId, newId);
    if (status == DB_STATUS_SUCCESS) {
        if (!found)
            status = AppendNew(source, newId, flags);
        else if (!(flags & DB_MERGE_KEEP_EXISTING))
            status = UpdateExisting(source, newId, flags);
    }
    switch (status) {
    case DB_STATUS_SUCCESS: {
        auto it = idRemap_.find(oldId);
        if (it == idRemap_.end() || it->second <= 0)
            idRemap_[oldId] = newId;
        return DB_STATUS_SUCCESS;
    }
    case DB_STATUS_RECORD_DROPPED:
        idRemap_.emplace(oldId, -1);
        return DB_STATUS_SUCCESS;
    case DB_STATUS_NOT_SUPPORTED:
        return DB_STATUS_SUCCESS;
    default:
        return status;
    }
}

// ---- restore

// The memo block size and compression of the open table's memo file (512 and off without one).
int CDBTableBase::ReadMemoSettings(int& blockSize, int& compressed)
{
    blockSize = 512;
    compressed = 0;
    if (GetMemoColumns().InOrder().empty())
        return DB_STATUS_SUCCESS;
    const std::string memoPath = dataPath_.substr(0, dataPath_.size() - 3) + "fpt";
    FILE4 file;
    if (OpenFileQuietly(file, memoPath.c_str(), OPEN4DENY_NONE, 1) != r4success) {
        error4set(GetEngine(), 0);
        return DB_STATUS_FILE_BUSY;
    }
    // The memo header: the block size big-endian at 6, 'Z' at 8 for compressed entries.
    unsigned char header[12];
    unsigned n = file4read(&file, 0, header, sizeof header);
    file4close(&file);
    if (n < sizeof header)
        return DB_STATUS_REPAIR_FAILED;
    unsigned size = (header[6] << 8) | header[7];
    blockSize = size >= 1 ? static_cast<int>(size) : 512;
    compressed = header[8] == 'Z' ? 1 : 0;
    return DB_STATUS_SUCCESS;
}

// An empty table beside this one with its columns (numbering and stamping included), indexes
// and memo blocks; removed by the engine when it is closed.
DATA4* CDBTableBase::CreateRestoreTable(int blockSize, int compressed)
{
    std::vector<FIELD4INFO> fields;
    std::vector<TAG4INFO> tags;
    DescribeTable(fields, tags);
    const std::string path = dataPath_.substr(0, dataPath_.size() - 4) + "~restore.dbf";
    CODE4* c4 = GetEngine();
    const int createTemp = c4->createTemp, accessMode = c4->accessMode, readOnly = c4->readOnly;
    const int safety = c4->safety, memoSize = c4->memSizeMemo;
    c4->createTemp = 1;
    c4->accessMode = OPEN4DENY_RW;
    c4->readOnly = 0;
    c4->safety = 0;
    c4->memSizeMemo = blockSize;
    const int compress = code4memoCompress(c4, compressed);
    error4set(c4, 0);
    DATA4* restored = d4create(c4, path.c_str(), fields.data(), tags.data());
    code4memoCompress(c4, compress);
    c4->createTemp = createTemp;
    c4->accessMode = accessMode;
    c4->readOnly = readOnly;
    c4->safety = safety;
    c4->memSizeMemo = memoSize;
    return restored;
}

int CDBTableBase::RestoreRecords(CDBTableBase* source, std::int64_t& lastId)
{
    DATA4* from = source->GetDataHandle();
    d4tagSelect(from, source->FindTag(kExchangeIdTag));
    int rc = d4top(from);
    while (rc == r4success) {
        if (!d4deleted(from)) {
            int status = RestoreRecord(source, lastId);
            if (status != DB_STATUS_SUCCESS)
                return status;
        }
        rc = d4skip(from, 1);
    }
    // A copy that cannot be read to its end restores nothing.
    return rc < 0 ? source->ToStatus(rc) : DB_STATUS_SUCCESS;
}

int CDBTableBase::RestoreFromTable(CDBTableBase* source, int progressNumber, ProgressQueue* queue)
{
    if (!source)
        return DB_STATUS_BAD_ARGUMENT;
    if (!IsOpen() || !source->IsOpen())
        return DB_STATUS_TABLE_MISSING;
    if (dataPath_.empty())
        return DB_STATUS_NOT_SUPPORTED; // a temporary table has no files to restore
    if (queue)
        queue->PostText(TableString(IDS_RESTORING_TABLE, GetAlias()), 0, progressNumber);

    int blockSize = 512, compressed = 0;
    int status = ReadMemoSettings(blockSize, compressed);
    if (status != DB_STATUS_SUCCESS)
        return status;
    DATA4* restored = CreateRestoreTable(blockSize, compressed);
    if (!restored)
        return GetConnection()->TakeCodeBaseError(error4code(GetEngine()) != 0 ? error4code(GetEngine()) : e4create);

    // The records go into the new table through this table's own hooks, keeping their ids and
    // time stamps; the live table stays as it is until the new one is complete.
    DATA4* live = data_;
    data_ = restored;
    RebuildColumnSets();
    d4autoIncrementEnable(restored, 0);
    d4timeStampEnable(restored, 0);
    std::int64_t lastId = 0;
    status = RestoreRecords(source, lastId);
    data_ = live;
    RebuildColumnSets();
    if (status != DB_STATUS_SUCCESS) {
        d4close(restored);
        return status;
    }
    if ((status = SwapInRestored(restored, compressed)) != DB_STATUS_SUCCESS)
        return status;
    return ToStatus(d4autoIncrementSet(data_, lastId + 1));
}

// Puts the restored table's records in place of this table's files, when no one else has them
// open; on failure this table is open on its old files.
int CDBTableBase::SwapInRestored(DATA4* restored, int compressed)
{
    const std::string path = dataPath_;
    CODE4* c4 = GetEngine();
    int status = CloseTable();
    FILE4 probe;
    int rc = status == DB_STATUS_SUCCESS ? OpenFileQuietly(probe, path.c_str(), OPEN4DENY_RW, 0) : r4noOpen;
    DATA4* copy = nullptr;
    if (rc == r4success) {
        file4close(&probe);
        const int safety = c4->safety;
        c4->safety = 0;
        const int compress = code4memoCompress(c4, compressed);
        error4set(c4, 0);
        copy = d4copyTable(restored, path.c_str());
        code4memoCompress(c4, compress);
        c4->safety = safety;
        if (!copy)
            status = GetConnection()->TakeCodeBaseError(error4code(c4) != 0 ? error4code(c4) : e4create);
    } else if (status == DB_STATUS_SUCCESS) {
        status = DB_STATUS_FILE_BUSY;
    }
    d4close(restored);
    if (!copy) {
        int reopened = OpenData(path);
        if (reopened == DB_STATUS_SUCCESS)
            RebuildColumnSets();
        return status;
    }
    data_ = copy;
    dataPath_ = path;
    return RebuildColumnSets();
}
