// Keeping a table's files healthy: the repairs that OpenTable runs when the engine refuses a
// table (a header whose count disagrees with the file, a busy file, an index that cannot be
// used), whole-table maintenance (pack, memo compression, reindex, flush), copies of the files
// and of the structure, emptying a table and reading it into the file cache.

#include "catalogue/tables/DBTableBase.h"

#include "catalogue/tables/TableResources.h"

#include <cstdarg>
#include <cstdio>

namespace {

constexpr unsigned kHeaderPrefix = 32;

std::uint32_t GetLE32(const unsigned char* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

unsigned GetLE16(const unsigned char* p)
{
    return p[0] | (p[1] << 8);
}

void PutLE32(unsigned char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

void TraceF(ITableConnection* connection, const char* label, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

void TraceF(ITableConnection* connection, const char* label, const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    connection->Trace(label, line);
}

const char* const kFixHeader = "CDBTableBase::FixDBFHeader";
const char* const kFixIndex = "CDBTableBase::FixDBFIndex";
const char* const kFixAccess = "CDBTableBase::FixDBFIsFileAccessible";
const char* const kPound = "CDBTableBase::PoundTable";

} // namespace

int CDBTableBase::OpenFileQuietly(FILE4& file, const char* path, int accessMode, int readOnly)
{
    CODE4* c4 = GetEngine();
    const int savedMode = c4->accessMode, savedErrOpen = c4->errOpen, savedReadOnly = c4->readOnly;
    c4->accessMode = accessMode;
    c4->errOpen = 0;
    c4->readOnly = readOnly;
    int rc = file4open(&file, c4, path, 0);
    c4->accessMode = savedMode;
    c4->errOpen = savedErrOpen;
    c4->readOnly = savedReadOnly;
    if (rc == r4noOpen)
        error4set(c4, 0);
    return rc;
}

// ---- repairs

int CDBTableBase::FixDBFHeader(const char* path)
{
    if (!path)
        return DB_STATUS_BAD_ARGUMENT;
    // Nobody else may have the file while its count changes: an append of another opener
    // between the length and the cut would be cut away.
    FILE4 file;
    int rc = OpenFileQuietly(file, path, OPEN4DENY_RW, 0);
    if (rc != r4success) {
        int status = ToStatus(rc);
        return rc > 0 && status == DB_STATUS_SUCCESS ? DB_STATUS_FILE_BUSY : status;
    }
    unsigned char header[kHeaderPrefix];
    if (file4read(&file, 0, header, kHeaderPrefix) < kHeaderPrefix) {
        file4close(&file);
        return DB_STATUS_REPAIR_FAILED;
    }
    const long long fileLength = file4len(&file);
    const std::uint32_t stored = GetLE32(header + 4);
    const unsigned headerLength = GetLE16(header + 8);
    const unsigned recordLength = GetLE16(header + 10);
    TraceF(connection_, kFixHeader, "Fixing header for File %s", path);
    TraceF(connection_, kFixHeader, "Number of Records: %lu", static_cast<unsigned long>(stored));
    TraceF(connection_, kFixHeader, "Header Length:     %u", headerLength);
    TraceF(connection_, kFixHeader, "Record Length:     %u", recordLength);
    TraceF(connection_, kFixHeader, "File Length:       %lld", fileLength);
    // A header that gives no count is not guessed at: nothing is written.
    if (fileLength < 0 || recordLength == 0 || headerLength < kHeaderPrefix ||
        static_cast<unsigned long long>(fileLength) < headerLength) {
        file4close(&file);
        return fileLength < 0 ? ToStatus(static_cast<int>(fileLength)) : DB_STATUS_REPAIR_FAILED;
    }
    const long long computed = (fileLength - headerLength) / recordLength;
    TraceF(connection_, kFixHeader, "Computed # of Records: %lld", computed);
    if (computed > 0xFFFFFFFFLL) {
        file4close(&file);
        return DB_STATUS_REPAIR_FAILED;
    }
    int status = DB_STATUS_SUCCESS;
    if (computed != stored) {
        PutLE32(header + 4, static_cast<std::uint32_t>(computed));
        status = ToStatus(file4write(&file, 0, header, kHeaderPrefix));
        if (status == DB_STATUS_SUCCESS)
            status = ToStatus(file4lenSet(&file, static_cast<long long>(recordLength) * computed + headerLength));
    }
    int closed = ToStatus(file4close(&file));
    return status != DB_STATUS_SUCCESS ? status : closed;
}

int CDBTableBase::FixDBFIsFileAccessible(const char* path)
{
    if (!path)
        return DB_STATUS_BAD_ARGUMENT;
    FILE4 file;
    if (OpenFileQuietly(file, path, GetEngine()->accessMode, 0) != r4success) {
        error4set(GetEngine(), 0);
        TraceF(connection_, kFixAccess, "Inaccessible Table (likely busy): %s", path);
        return DB_STATUS_FILE_BUSY;
    }
    file4close(&file);
    return DB_STATUS_SUCCESS;
}

int CDBTableBase::FixDBFIndex(const char* path)
{
    if (!path)
        return DB_STATUS_BAD_ARGUMENT;
    TraceF(connection_, kFixIndex, "Fixing Index for file %s", path);
    int status = FixDBFHeader(path);
    if (status != DB_STATUS_SUCCESS)
        return status;
    CODE4* c4 = GetEngine();
    const int autoOpen = c4->autoOpen;
    c4->autoOpen = 0;
    error4set(c4, 0);
    DATA4* data = d4open(c4, path);
    int rc = error4code(c4);
    if (!data && rc == 0)
        rc = e4open;
    const bool opened = data && (rc == 0 || (c4->errOpen && rc > 0));
    status = ToStatus(rc);
    if (status == DB_STATUS_SUCCESS && !opened)
        status = DB_STATUS_REPAIR_FAILED;
    if (status == DB_STATUS_SUCCESS) {
        DBTagList tags;
        std::string idColumn;
        status = GetTagInfo(tags, idColumn, d4alias(data));
        if (status == DB_STATUS_SUCCESS && !idColumn.empty()) {
            tags.push_back({"ID_TAG", idColumn, "", r4unique, 0});
            tags.push_back({"ID_ND_TAG", idColumn, ".NOT. DELETED()", r4unique, 0});
        }
        std::vector<TAG4INFO> info = EngineTags(tags);
        if (status == DB_STATUS_SUCCESS) {
            // The new index is made from the records as it is created.
            const int safety = c4->safety;
            c4->safety = 0;
            INDEX4* made = i4create(data, nullptr, info.data());
            c4->safety = safety;
            if (error4code(c4) != 0)
                status = connection_->TakeCodeBaseError(error4code(c4));
            else if (!made)
                status = DB_STATUS_REPAIR_FAILED; // refused without an error: another opener came in
        }
    }
    if (data)
        d4close(data);
    c4->autoOpen = autoOpen;
    TraceF(connection_, kFixIndex, "Reindex complete for %s", path);
    return status;
}

// ---- structure and file copies

int CDBTableBase::CreateStructureCopy(const char* path, int closeAfter)
{
    return CreateEmptyShape(path, closeAfter, false);
}

int CDBTableBase::CreateEmptyShape(const char* path, int closeAfter, bool numbered)
{
    if (!path)
        return DB_STATUS_BAD_ARGUMENT;
    if (!data_)
        return DB_STATUS_TABLE_MISSING;
    std::vector<FIELD4INFO> fields;
    std::vector<TAG4INFO> tags;
    DescribeTable(fields, tags);
    for (FIELD4INFO& f : fields) {
        if (!numbered && (f.attribute == r4autoIncrement || f.attribute == r4autoTimestamp))
            f.attribute = 0;
    }

    CODE4* c4 = GetEngine();
    const int safety = c4->safety;
    c4->safety = 0;
    c4->memSizeMemo = 64;
    code4memoCompress(c4, 1);
    error4set(c4, 0);
    DATA4* copy = d4create(c4, path, fields.data(), tags.data());
    int status = DB_STATUS_SUCCESS;
    if (!copy || error4code(c4) != 0)
        status = connection_->TakeCodeBaseError(copy ? error4code(c4) : e4create);
    c4->safety = safety;
    if (copy && closeAfter) {
        int closed = ToStatus(d4close(copy));
        if (status == DB_STATUS_SUCCESS)
            status = closed;
    }
    return status;
}

int CDBTableBase::CopyTable(const char* folder, const char* name, MaintenanceProgress* callback, int structureOnly)
{
    if (!folder)
        return DB_STATUS_BAD_ARGUMENT;
    if (!data_)
        return DB_STATUS_TABLE_MISSING;
    const std::string target = std::string(folder) + (name ? name : GetAlias());
    if (callback && !callback->AddMessage(TableString(IDS_EXPORTING_TABLE_COPY, name ? name : GetAlias()).c_str(), 1))
        return DB_STATUS_CANCELLED;
    if (d4recCount(data_) == 0 || structureOnly)
        return CreateStructureCopy(target.c_str(), 1);

    CODE4* c4 = GetEngine();
    const int safety = c4->safety;
    c4->safety = 0;
    d4tagSelect(data_, nullptr);
    error4set(c4, 0);
    DATA4* copy = d4copyTable(data_, target.c_str());
    int status = copy ? ToStatus(error4code(c4))
                      : connection_->TakeCodeBaseError(error4code(c4) != 0 ? error4code(c4) : -1);
    if (copy)
        d4close(copy);
    c4->safety = safety;
    return status;
}

int CDBTableBase::CopyTableTo(const char* folder, const void*, const char* name, MaintenanceProgress* callback,
                              int structureOnly)
{
    return CopyTable(folder, name, callback, structureOnly);
}

// ---- whole-table maintenance

int CDBTableBase::RewriteLocked(int (*rewrite)(DATA4*), UINT message, int number, MaintenanceProgress* callback)
{
    if (!data_)
        return DB_STATUS_TABLE_MISSING;
    if (callback) {
        std::string text = std::to_string(number) + "," + TableString(message, GetAlias());
        callback->AddMessage(text.c_str(), 1);
    }
    int status = LockWholeTable();
    if (status != DB_STATUS_SUCCESS)
        return status;
    // A refused rewrite (another opener holds the table) is the answer, not the unlock's success.
    status = ToStatus(rewrite(data_));
    int unlocked = ToStatus(d4unlock(data_));
    int rebuilt = RebuildColumnSets(); // a rewrite makes the table's tags anew
    if (status != DB_STATUS_SUCCESS)
        return status;
    return unlocked != DB_STATUS_SUCCESS ? unlocked : rebuilt;
}

int CDBTableBase::PackTable(int number, MaintenanceProgress* callback)
{
    return RewriteLocked(d4pack, IDS_PACKING_TABLE, number, callback);
}

int CDBTableBase::CompressMemos(int number, MaintenanceProgress* callback)
{
    return RewriteLocked(d4memoCompress, IDS_PACKING_MEMOS, number, callback);
}

int CDBTableBase::Reindex(int number, MaintenanceProgress* callback)
{
    if (!data_)
        return DB_STATUS_TABLE_MISSING;
    if (callback) {
        std::string text = std::to_string(number) + "," + TableString(IDS_REINDEXING_TABLE, GetAlias());
        callback->AddMessage(text.c_str(), 1);
    }
    int status = ToStatus(d4reindex(data_));
    int rebuilt = RebuildColumnSets();
    return status != DB_STATUS_SUCCESS ? status : rebuilt;
}

int CDBTableBase::PoundTable(const char* tagName)
{
    if (!data_)
        return DB_STATUS_TABLE_MISSING;
    d4tagSelect(data_, tagName ? FindTag(tagName) : nullptr);
    const std::string alias = GetAlias();
    TraceF(connection_, kPound, "Caching Table %s by file", alias.c_str());
    int rc = d4top(data_);
    for (int loop = 1; rc == r4success; ++loop) {
        TraceF(connection_, kPound, "loop count %d", loop);
        rc = d4skip(data_, 1000);
    }
    TraceF(connection_, kPound, "Finished Caching Table %s", alias.c_str());
    // The end of the table ends the reading; an engine error is the answer.
    return rc < 0 ? ToStatus(rc) : DB_STATUS_SUCCESS;
}

int CDBTableBase::Flush()
{
    return data_ ? ToStatus(d4flush(data_)) : DB_STATUS_TABLE_MISSING;
}

int CDBTableBase::DeleteAllRecords()
{
    if (!data_)
        return DB_STATUS_TABLE_MISSING;
    // Every record changes: the table is locked whole, as the pack at the end needs it anyway.
    int status = LockWholeTable();
    if (status != DB_STATUS_SUCCESS)
        return status;
    int rc = d4top(data_);
    while (rc == r4success) {
        d4delete(data_);
        rc = d4skip(data_, 1);
    }
    status = ToStatus(rc);
    if (status == DB_STATUS_SUCCESS)
        status = ToStatus(d4flush(data_));
    if (status == DB_STATUS_SUCCESS) {
        status = ToStatus(d4pack(data_));
        int rebuilt = RebuildColumnSets();
        if (status == DB_STATUS_SUCCESS)
            status = rebuilt;
    }
    int unlocked = ToStatus(d4unlock(data_));
    return status != DB_STATUS_SUCCESS ? status : unlocked;
}
