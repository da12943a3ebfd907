// The table base: creating, opening, the sets of columns and indexes, accessors, ids, locks and
// batches. Maintenance and repairs are in TableMaintenance.cpp, the table dump, merge and
// restore in TableExchange.cpp.

#include "catalogue/tables/DBTableBase.h"

#include "core/DBRecords.h"
#include "platform/xbase/Gather.h"
#include "platform/base/Text.h"
#include "platform/base/Time.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>

namespace {

constexpr const char* kExtensions[] = {"dbf", "cdx", "fpt"};
constexpr const char* kTimeStamp = "TS";
constexpr const char* kIdTag = "ID_TAG";
constexpr const char* kBaseIdLiveTag = "ID_ND_TAG";

// A date-time value: a day number whose day 1721426 is 1 January of year 1, and milliseconds
// since midnight; four blanks mean no value.
constexpr std::uint32_t kBlankWord = 0x20202020u;
constexpr std::int64_t kDayOfYearOne = 1721425;
constexpr std::int64_t kDayOf1970 = 2440588;

std::uint32_t ReadLE32(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

// Year, month and day of a count of days since 1970-01-01, proleptic Gregorian.
void CivilFromDays(std::int64_t z, std::int64_t& year, int& month, int& day)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = yoe + era * 400 + (month <= 2 ? 1 : 0);
}

SYSTEMTIME SystemTimeOfValue(std::uint32_t dayNumber, std::uint32_t ms)
{
    SYSTEMTIME st{};
    if (dayNumber != 0 && dayNumber != kBlankWord && dayNumber > kDayOfYearOne) {
        std::int64_t year = 0;
        int month = 0, day = 0;
        CivilFromDays(static_cast<std::int64_t>(dayNumber) - kDayOf1970, year, month, day);
        if (year >= 0 && year <= 9999) {
            st.wYear = static_cast<WORD>(year);
            st.wMonth = static_cast<WORD>(month);
            st.wDay = static_cast<WORD>(day);
        }
    }
    if (ms != 0 && ms != kBlankWord) {
        st.wMilliseconds = static_cast<WORD>(ms % 1000);
        st.wSecond = static_cast<WORD>(ms / 1000 % 60);
        st.wMinute = static_cast<WORD>(ms / 60000 % 60);
        std::uint32_t hour = ms / 3600000;
        st.wHour = static_cast<WORD>(hour >= 100 ? 0 : hour);
    }
    return st;
}

bool FileExists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// The length without trailing blanks, eight at a time first: wide text columns (a name is hundreds
// of characters wide) are mostly blanks.
std::size_t RightTrimmedLength(const char* text, std::size_t length)
{
    static constexpr char kBlanks[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    while (length >= sizeof kBlanks && std::memcmp(text + length - sizeof kBlanks, kBlanks, sizeof kBlanks) == 0)
        length -= sizeof kBlanks;
    while (length > 0 && text[length - 1] == ' ')
        --length;
    return length;
}

std::string RightTrimmed(const char* text, std::size_t length)
{
    while (length > 0 && text[length - 1] == ' ')
        --length;
    return std::string(text, length);
}

} // namespace

// ---- life

CDBTableBase::CDBTableBase(ITableConnection* connection) : connection_(connection) {}

CDBTableBase::~CDBTableBase()
{
    CloseTable();
}

std::string CDBTableBase::TablePath(const char* name, const char* extension) const
{
    std::string path = name && name[0] == '/' ? std::string(name) : connection_->GetDBPath() + (name ? name : "");
    return path + "." + extension;
}

std::string CDBTableBase::GetAlias() const
{
    return data_ ? d4alias(data_) : "";
}

int CDBTableBase::ToStatus(int engineResult)
{
    switch (engineResult) {
    case r4locked:
        return DB_STATUS_LOCKED;
    case r4unique:
        return DB_STATUS_DUPLICATE_KEY;
    case r4terminate:
        return DB_STATUS_TERMINATED;
    default:
        return engineResult < 0 ? connection_->TakeCodeBaseError(engineResult) : DB_STATUS_SUCCESS;
    }
}

// ---- creating

int CDBTableBase::CreateTable(const char* idColumn, const DBFieldList* fields, const DBTagList* tags,
                              const char* fileName, int flags)
{
    if (!fields || !tags)
        return DB_STATUS_BAD_ARGUMENT;
    DBFieldList allFields = *fields;
    DBTagList allTags = *tags;
    const std::string id = idColumn ? idColumn : "";
    if (!(flags & DB_CREATE_NO_ID))
        allFields.push_back({id, r4double, 8, 0, flags & DB_CREATE_ID_NOT_NUMBERED ? 0u : r4autoIncrement});
    if (!(flags & DB_CREATE_NO_TS))
        allFields.push_back({kTimeStamp, r4dateTime, 8, 0, flags & DB_CREATE_TS_NOT_STAMPED ? 0u : r4autoTimestamp});
    if (!(flags & DB_CREATE_NO_ID)) {
        allTags.push_back({kIdTag, id, "", r4unique, 0});
        allTags.push_back({kBaseIdLiveTag, id, ".NOT. DELETED()", r4unique, 0});
    }
    // A table object holds one table: what it had open goes first.
    int status = CloseTable();
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (fileName)
        return CreateFiles(fileName, allFields, allTags, flags);

    CODE4* c4 = GetEngine();
    const int createTemp = c4->createTemp, accessMode = c4->accessMode, readOnly = c4->readOnly;
    c4->createTemp = 1;
    c4->accessMode = OPEN4DENY_RW;
    c4->readOnly = 0;
    status = CreateFiles("", allFields, allTags, flags);
    c4->createTemp = createTemp;
    c4->accessMode = accessMode;
    c4->readOnly = readOnly;
    return status;
}

// The engine's create; an empty name makes a temporary table that stays open as this table.
int CDBTableBase::CreateFiles(const std::string& fileName, const DBFieldList& fields, const DBTagList& tags,
                              int flags)
{
    CODE4* c4 = GetEngine();
    for (const char* extension : kExtensions) {
        if (fileName.empty())
            break;
        std::string path = TablePath(fileName.c_str(), extension);
        std::error_code ec;
        if (FileExists(path) && !std::filesystem::remove(path, ec) && ec)
            return connection_->RecordWindowsError(ec.value());
    }
    std::vector<FIELD4INFO> fieldInfo;
    for (const DBFieldInfo& f : fields)
        fieldInfo.push_back({f.name.c_str(), f.type, f.width, f.decimals, f.attribute});
    fieldInfo.push_back({nullptr, 0, 0, 0, 0});
    std::vector<TAG4INFO> tagInfo = EngineTags(tags);

    c4->memSizeMemo = flags & DB_CREATE_SMALL_MEMO_BLOCKS ? 64 : 512;
    code4memoCompress(c4, flags & DB_CREATE_COMPRESSED_MEMOS ? 1 : 0);
    error4set(c4, 0);
    const std::string path = fileName.empty() ? std::string() : TablePath(fileName.c_str(), "dbf");
    DATA4* created = d4create(c4, fileName.empty() ? nullptr : path.c_str(), fieldInfo.data(), tagInfo.data());
    if (!created || error4code(c4) != 0) {
        int rc = error4code(c4) != 0 ? error4code(c4) : e4create;
        if (created)
            d4close(created);
        return connection_->TakeCodeBaseError(rc);
    }
    if (!fileName.empty())
        return ToStatus(d4close(created));
    data_ = created;
    return RebuildColumnSets();
}

std::vector<TAG4INFO> CDBTableBase::EngineTags(const DBTagList& tags)
{
    std::vector<TAG4INFO> info;
    for (const DBTagInfo& t : tags)
        info.push_back({t.name.c_str(), t.expression.c_str(), t.filter.empty() ? nullptr : t.filter.c_str(), t.unique,
                        t.descending});
    info.push_back({nullptr, nullptr, nullptr, 0, 0});
    return info;
}

void CDBTableBase::DescribeTable(std::vector<FIELD4INFO>& fields, std::vector<TAG4INFO>& tags) const
{
    fields = d4fieldInfo(data_);
    INDEX4* index = d4index(data_, nullptr);
    tags = index ? i4tagInfo(index) : std::vector<TAG4INFO>{{nullptr, nullptr, nullptr, 0, 0}};
}

// ---- opening and closing

int CDBTableBase::OpenTable(const char* name, int)
{
    if (!name || !*name)
        return DB_STATUS_BAD_ARGUMENT;
    if (IsOpen())
        return DB_STATUS_SUCCESS;
    const std::string path = TablePath(name, "dbf");
    if (!FileExists(path))
        return DB_STATUS_FILE_MISSING;
    int status = OpenData(path);
    if (status != DB_STATUS_SUCCESS)
        return status;
    return RebuildColumnSets();
}

// The engine's open, with one repair of the header and one of the index.
int CDBTableBase::OpenData(const std::string& path)
{
    CODE4* c4 = GetEngine();
    bool headerRepaired = false, indexRepaired = false;
    for (;;) {
        error4set(c4, 0);
        DATA4* opened = d4open(c4, path.c_str());
        int rc = error4code(c4);
        if (opened && (rc == 0 || (c4->errOpen && rc > 0))) {
            error4set(c4, 0);
            data_ = opened;
            dataPath_ = path;
            return DB_STATUS_SUCCESS;
        }
        if (opened) // an answer the loop does not take: the table is not kept half open
            d4close(opened);
        if (rc == 0)
            rc = e4open;
        if (connection_->GetConnectionMode() == DB_MODE_READ_ONLY)
            return connection_->TakeCodeBaseError(rc);
        if (rc == e4data && !headerRepaired) {
            headerRepaired = true;
            FixDBFHeader(path.c_str());
            continue;
        }
        if (rc == r4noOpen && !indexRepaired) {
            indexRepaired = true;
            error4set(c4, 0);
            int status = FixDBFIsFileAccessible(path.c_str());
            if (status != DB_STATUS_SUCCESS)
                return status;
            if (FixDBFIndex(path.c_str()) != DB_STATUS_SUCCESS)
                return DB_STATUS_REPAIR_FAILED;
            continue;
        }
        return connection_->TakeCodeBaseError(rc);
    }
}

int CDBTableBase::CloseTable()
{
    // The sets point into the table: they go with it.
    columns_.Clear();
    memoColumns_.Clear();
    tags_.Clear();
    optimized_ = 0;
    if (!data_)
        return DB_STATUS_SUCCESS;
    DATA4* closing = data_;
    data_ = nullptr;
    dataPath_.clear();
    return ToStatus(d4close(closing));
}

int CDBTableBase::RebuildColumnSets()
{
    columns_.Clear();
    memoColumns_.Clear();
    tags_.Clear();
    if (!data_)
        return DB_STATUS_SUCCESS;
    for (int j = 1; j <= d4numFields(data_); ++j) {
        FIELD4* f = d4fieldJ(data_, j);
        FIELD4* bound = f ? d4field(data_, f4name(f)) : nullptr;
        if (!bound)
            return connection_->TakeCodeBaseError(-1);
        int type = f4type(bound);
        if (type == r4memo || type == r4memoBin)
            memoColumns_.Add(f4name(bound), bound);
        else
            columns_.Add(f4name(bound), bound);
    }
    for (TAG4* tag = d4tagNext(data_, nullptr); tag; tag = d4tagNext(data_, tag)) {
        TAG4* bound = d4tag(data_, t4alias(tag));
        if (bound)
            tags_.Add(t4alias(bound), bound);
    }
    return DB_STATUS_SUCCESS;
}

FIELD4* CDBTableBase::FindColumn(const char* name) const
{
    return name ? columns_.Find(name) : nullptr;
}

FIELD4* CDBTableBase::FindMemoColumn(const char* name) const
{
    return name ? memoColumns_.Find(name) : nullptr;
}

TAG4* CDBTableBase::FindTag(const char* name) const
{
    return name ? tags_.Find(name) : nullptr;
}

// ---- the operations with a base behaviour of their own

int CDBTableBase::AddDefaultRecords()
{
    return DB_STATUS_SUCCESS;
}

int CDBTableBase::FindExisting(CDBTableBase*, int& found, std::int64_t&, std::int64_t&)
{
    found = 0;
    return DB_STATUS_NOT_SUPPORTED;
}

int CDBTableBase::UpdateExisting(CDBTableBase*, std::int64_t, int)
{
    return DB_STATUS_SUCCESS;
}

int CDBTableBase::AppendNew(CDBTableBase*, std::int64_t&, int)
{
    return DB_STATUS_SUCCESS;
}

int CDBTableBase::ShouldImport(CDBTableBase*, int& yes)
{
    yes = 1;
    return DB_STATUS_SUCCESS;
}

int CDBTableBase::RestoreRecord(CDBTableBase*, std::int64_t&)
{
    return DB_STATUS_SUCCESS;
}

// ---- columns

std::int64_t CDBTableBase::GetFieldInt64(FIELD4* column)
{
    // Half away from zero; adding 0.5 would itself round ids above 2^52 up.
    double v = std::round(f4double(column));
    // A value no id can be (from a damaged file) is held at the ends of the range.
    if (std::isnan(v))
        return 0;
    if (v >= 9223372036854775807.0)
        return std::numeric_limits<std::int64_t>::max();
    if (v <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

int CDBTableBase::SetFieldInt64(FIELD4* column, std::int64_t value)
{
    return ToStatus(f4assignDouble(column, static_cast<double>(value)));
}

int CDBTableBase::GetFieldInt(FIELD4* column)
{
    return f4int(column);
}

int CDBTableBase::SetFieldInt(FIELD4* column, signed char value)
{
    return ToStatus(f4assignInt(column, value));
}

int CDBTableBase::SetFieldLong(FIELD4* column, std::int32_t value)
{
    return ToStatus(f4assignLong(column, value));
}

int CDBTableBase::GetFieldString(FIELD4* column, std::string& text)
{
    // A text column is read where it lies, up to a NUL as its text would end there: its text
    // would be a copy of the whole width first.
    if (column && f4type(column) == r4str && !f4null(column)) {
        const char* p = f4ptr(column);
        std::size_t length = f4len(column);
        if (const void* end = std::memchr(p, '\0', length))
            length = static_cast<std::size_t>(static_cast<const char*>(end) - p);
        text.assign(p, RightTrimmedLength(p, length));
        return DB_STATUS_SUCCESS;
    }
    const char* s = f4str(column);
    text.assign(s, RightTrimmedLength(s, std::strlen(s)));
    return DB_STATUS_SUCCESS;
}

int CDBTableBase::GetMemoString(FIELD4* column, std::string& text)
{
    const char* p = f4memoPtr(column);
    unsigned n = f4memoLen(column);
    text.assign(p, n);
    return DB_STATUS_SUCCESS;
}

int CDBTableBase::SetFieldString(FIELD4* column, const char* text)
{
    int type = f4type(column);
    if (type == r4memo || type == r4memoBin)
        return ToStatus(f4memoAssign(column, text));
    return ToStatus(f4assign(column, text));
}

int CDBTableBase::SetFieldText(FIELD4* column, const std::string& text)
{
    if (!column)
        return DB_STATUS_BAD_ARGUMENT;
    const std::size_t width = static_cast<std::size_t>(f4len(column));
    return SetFieldString(column, text.substr(0, Utf8CutLength(text.data(), text.size(), width)).c_str());
}

// ---- date-time columns

bool CDBTableBase::GetDateTime(FIELD4* column, FILETIME& time)
{
    time = FILETIME{};
    if (!column)
        column = FindColumn(kTimeStamp);
    time = DateTimeOf(column);
    return true;
}

FILETIME CDBTableBase::DateTimeOf(FIELD4* column)
{
    FILETIME time{};
    if (!column || f4type(column) != r4dateTime || f4len(column) != 8)
        return time;
    const char* raw = f4ptr(column);
    SYSTEMTIME st = SystemTimeOfValue(ReadLE32(raw), ReadLE32(raw + 4));
    if (!SystemTimeToFileTime(&st, &time))
        time = FILETIME{};
    return time;
}

bool CDBTableBase::GetDateTimeAsSystemTime(FIELD4* column, SYSTEMTIME& time)
{
    FILETIME ft{};
    GetDateTime(column, ft);
    // No value reads as a time of zeros, never as the first day of 1601.
    DBFileTime(ft).FileTimeToSystemTimeOrZero(&time);
    return true;
}

int CDBTableBase::FormatDateTime(const FILETIME& time, std::string& text)
{
    text.clear();
    SYSTEMTIME st{};
    if (!FileTimeToSystemTime(&time, &st) || st.wYear > 3000 || st.wMonth > 12 || st.wDay > 31 || st.wHour > 24 ||
        st.wMinute > 60 || st.wSecond > 60 || st.wMilliseconds > 999)
        return DB_STATUS_DATE_OUT_OF_RANGE;
    // "YYYYMMDDhh:mm:ss.fff", digit by digit: every row written formats its dates, and the C
    // library's formatting was a twentieth of an asset's add.
    char buffer[21];
    const auto put = [&](int at, unsigned value, int digits) {
        for (int i = at + digits - 1; i >= at; --i, value /= 10)
            buffer[i] = static_cast<char>('0' + value % 10);
    };
    put(0, st.wYear, 4);
    put(4, st.wMonth, 2);
    put(6, st.wDay, 2);
    put(8, st.wHour, 2);
    buffer[10] = ':';
    put(11, st.wMinute, 2);
    buffer[13] = ':';
    put(14, st.wSecond, 2);
    buffer[16] = '.';
    put(17, st.wMilliseconds, 3);
    text.assign(buffer, 20);
    return DB_STATUS_SUCCESS;
}

int CDBTableBase::SetDateTime(FIELD4* column, FILETIME& time, bool now)
{
    if (now)
        GetSystemTimeAsFileTime(&time);
    std::string text;
    int status = FormatDateTime(time, text);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (!column)
        column = FindColumn(kTimeStamp);
    return ToStatus(f4assign(column, text.c_str()));
}

DBFileTime CDBTableBase::GetTimeStamp()
{
    FILETIME stamp{};
    GetDateTime(nullptr, stamp);
    return DBFileTime(stamp);
}

int CDBTableBase::CompareDateTime(const FILETIME& time)
{
    FILETIME stamp{};
    GetDateTime(nullptr, stamp);
    return CompareFileTime(&time, &stamp);
}

// ---- records

int CDBTableBase::SeekNumber(std::int64_t key)
{
    return d4seekDouble(data_, static_cast<double>(key));
}

int CDBTableBase::SeekNextNumber(std::int64_t key)
{
    return d4seekNextDouble(data_, static_cast<double>(key));
}

int CDBTableBase::FindByID(std::int64_t id, int& found, int positionRecord)
{
    found = 0;
    TAG4* tag = FindTag(kBaseIdLiveTag);
    int rc;
    if (positionRecord) {
        d4tagSelect(data_, tag);
        rc = SeekNumber(id);
    } else {
        // The number itself, as the positioning seek takes it (not its text, parsed back).
        rc = tag ? t4seekDouble(tag, static_cast<double>(id)) : e4tagName;
    }
    int status = ToStatus(rc);
    if (status != DB_STATUS_SUCCESS)
        return status;
    found = rc == 0 ? 1 : 0;
    return DB_STATUS_SUCCESS;
}

int CDBTableBase::RequireID(std::int64_t id)
{
    int found = 0;
    int status = FindByID(id, found, 0);
    if (status == DB_STATUS_SUCCESS && !found)
        return DB_STATUS_REFERENCE_MISSING;
    return status;
}

int CDBTableBase::RequireIn(DBTableKind kind, std::int64_t id)
{
    CDBTableBase* table = connection_->GetTable(kind);
    if (!table || !table->IsOpen())
        return DB_STATUS_TABLE_MISSING;
    return table->RequireID(id);
}

bool CDBTableBase::MayLockRecords() const
{
    return !optimized_ || (connection_->GetOptimizationFlags() & DB_BATCH_KEEP_RECORD_LOCKS);
}

int CDBTableBase::LockRecord(long recordNumber)
{
    if (!MayLockRecords())
        return DB_STATUS_SUCCESS;
    return ToStatus(d4lock(data_, recordNumber));
}

int CDBTableBase::UnlockRecord(int previousStatus)
{
    if (!MayLockRecords())
        return previousStatus;
    int status = ToStatus(d4unlock(data_));
    return previousStatus != DB_STATUS_SUCCESS ? previousStatus : status;
}

int CDBTableBase::WriteRecord()
{
    return ToStatus(d4write(data_, -1));
}

namespace {

// Seeks the id on the tag: the engine's status, DB_STATUS_NOT_FOUND, or success on the record.
int SeekId(CDBTableBase& table, const char* tagName, std::int64_t id)
{
    DATA4* data = table.GetDataHandle();
    d4tagSelect(data, table.FindTag(tagName));
    int rc = table.SeekNumber(id);
    if (rc < 0)
        return table.ToStatus(rc);
    return rc == 0 ? DB_STATUS_SUCCESS : DB_STATUS_NOT_FOUND;
}

} // namespace

int CDBTableBase::LockLiveRecord(std::int64_t id)
{
    if (!data_)
        return DB_STATUS_NOT_FOUND;
    int status = SeekId(*this, kBaseIdLiveTag, id);
    return status == DB_STATUS_SUCCESS ? LockRecord(d4recNo(data_)) : status;
}

int CDBTableBase::WriteStampedRow(DBFileTime& ts, const std::function<int()>& writeColumns)
{
    if (CompareDateTime(ts.ToFileTime()) != 0)
        return UnlockRecord(DB_STATUS_ROW_CHANGED);
    int status = writeColumns();
    if (status == DB_STATUS_SUCCESS)
        status = WriteRecord();
    if (status == DB_STATUS_SUCCESS)
        ts = GetTimeStamp();
    return UnlockRecord(status);
}

int CDBTableBase::DeleteByID(std::int64_t id)
{
    // Nothing is changed without the lock.
    int status = LockLiveRecord(id);
    if (status != DB_STATUS_SUCCESS)
        return status;
    d4delete(data_);
    return UnlockRecord(DB_STATUS_SUCCESS);
}

int CDBTableBase::RefreshKeptRecords(long long& keptAt, const std::function<int()>& load)
{
    if (d4changeCount(data_) <= keptAt)
        return DB_STATUS_SUCCESS;
    keptAt = -1;
    int status = load();
    // Read after the load: a write that the load's moves flushed counts as seen.
    if (status == DB_STATUS_SUCCESS)
        keptAt = d4changeCount(data_);
    return status;
}

int CDBTableBase::UndeleteByID(std::int64_t id)
{
    if (!data_)
        return DB_STATUS_NOT_FOUND;
    int status = SeekId(*this, kIdTag, id);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if ((status = LockRecord(d4recNo(data_))) != DB_STATUS_SUCCESS)
        return status;
    if (d4deleted(data_))
        d4recall(data_);
    return UnlockRecord(DB_STATUS_SUCCESS);
}

int CDBTableBase::CopyCurrentRecordFrom(CDBTableBase* source)
{
    int status = ToStatus(d4appendStart(data_, 0));
    if (status != DB_STATUS_SUCCESS)
        return status;
    d4blank(data_);
    for (FIELD4* from : source->columns_.InOrder()) {
        if ((status = ToStatus(f4assignField(FindColumn(f4name(from)), from))) != DB_STATUS_SUCCESS)
            return status;
    }
    CODE4* sourceEngine = source->GetEngine();
    for (FIELD4* from : source->memoColumns_.InOrder()) {
        FIELD4* to = FindMemoColumn(f4name(from));
        // A memo that cannot be read is an error of the copy, not an empty memo.
        error4set(sourceEngine, 0);
        const char* bytes = f4memoPtr(from);
        unsigned length = f4memoLen(from);
        if (error4code(sourceEngine) < 0)
            return source->ToStatus(error4code(sourceEngine));
        if (to && f4type(to) == r4memo) {
            std::string text = RightTrimmed(bytes, length);
            status = ToStatus(f4memoAssignN(to, text.data(), static_cast<unsigned>(text.size())));
        } else {
            status = ToStatus(f4memoAssignN(to, bytes, length));
        }
        if (status != DB_STATUS_SUCCESS)
            return status;
    }
    if ((status = ToStatus(d4append(data_))) == DB_STATUS_SUCCESS)
        status = WriteRecord();
    // The engine keeps a new record locked for its appender.
    return UnlockRecord(status);
}

int CDBTableBase::CopyCurrentRecordFrom(CDBTableBase* source, const char* idColumn, std::int64_t& newId)
{
    int status = CopyCurrentRecordFrom(source);
    if (status == DB_STATUS_SUCCESS)
        newId = GetFieldInt64(FindColumn(idColumn));
    return status;
}

int CDBTableBase::ForEachLiveRecord(const std::function<int()>& visit)
{
    if (!data_)
        return DB_STATUS_TABLE_MISSING;
    d4tagSelect(data_, FindTag(kBaseIdLiveTag));
    int rc = d4top(data_);
    for (; rc == r4success; rc = d4skip(data_, 1)) {
        int status = visit();
        if (status != DB_STATUS_SUCCESS)
            return status;
    }
    return rc < 0 ? ToStatus(rc) : DB_STATUS_SUCCESS;
}

int CDBTableBase::DisableAutoNumbering()
{
    if (!data_)
        return DB_STATUS_TABLE_MISSING;
    d4autoIncrementEnable(data_, 0);
    return DB_STATUS_SUCCESS;
}

int KeepGivenRecordIds(ITableConnection& connection, int tableNumber)
{
    static constexpr DBTableKind kByNumber[] = {
        DBTableKind::Asset,  DBTableKind::Category, DBTableKind::CategoryRoot,   DBTableKind::Folder,
        DBTableKind::FolderRoot, DBTableKind::FileType, DBTableKind::LookupListItem, DBTableKind::AssetType,
    };
    if (tableNumber < 0 || tableNumber >= static_cast<int>(std::size(kByNumber)))
        return DB_STATUS_BAD_ARGUMENT;
    CDBTableBase* table = connection.GetTable(kByNumber[tableNumber]);
    return table ? table->DisableAutoNumbering() : DB_STATUS_TABLE_MISSING;
}

void CDBTableBase::QuoteForExpression(const std::string& text, std::string& out)
{
    out = "\"";
    for (char c : text) {
        if (c == '"')
            out += "\" + '\"' + \"";
        else
            out += c;
    }
    out += '"';
}

// ---- batches

int CDBTableBase::LockWholeTable()
{
    d4lockAddFile(data_);
    int rc = code4lock(GetEngine());
    if (rc != r4success)
        code4lockClear(GetEngine());
    return ToStatus(rc);
}

int CDBTableBase::StartOptimization(int lockTable)
{
    int status = ToStatus(d4optimize(data_, 1));
    if (status == DB_STATUS_SUCCESS)
        status = ToStatus(d4optimizeWrite(data_, 1));
    if (status == DB_STATUS_SUCCESS && lockTable)
        status = LockWholeTable();
    if (status != DB_STATUS_SUCCESS) {
        EndOptimization();
        return status;
    }
    optimized_ = 1;
    return DB_STATUS_SUCCESS;
}

int CDBTableBase::GatherAppends(const std::function<int()>& work)
{
    if (!data_)
        return work();
    int status = DB_STATUS_SUCCESS;
    const int rc = d4gatherAppends(data_, [&] {
        status = work();
        return status == DB_STATUS_SUCCESS ? 0 : 1;
    });
    return status != DB_STATUS_SUCCESS ? status : ToStatus(rc);
}

int CDBTableBase::WithTableHeld(const std::function<int()>& work)
{
    if (optimized_ || !data_ || StartOptimization(1) != DB_STATUS_SUCCESS)
        return GatherAppends(work);
    int status = GatherAppends(work);
    const int unlocked = ToStatus(d4unlock(data_));
    EndOptimization();
    return status != DB_STATUS_SUCCESS ? status : unlocked;
}

int CDBTableBase::StartOptimizationIfFree()
{
    CODE4* engine = GetEngine();
    if (!engine)
        return DB_STATUS_NO_ENGINE;
    // One try: the caller holds other tables whole, and waiting here for a table that someone
    // waiting for those holds could deadlock.
    const int saved = engine->lockAttempts;
    engine->lockAttempts = 1;
    const int status = StartOptimization(1);
    engine->lockAttempts = saved;
    return status;
}

int CDBTableBase::EndOptimization()
{
    if (data_) {
        d4optimizeWrite(data_, -1);
        d4optimize(data_, -1);
    }
    optimized_ = 0;
    return DB_STATUS_SUCCESS;
}
