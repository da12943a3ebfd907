#pragma once
// CDBTableBase: the base of every catalogue table. It owns one open table of the xBase engine
// and gives every table the same three files ("<folder><name>.dbf", ".cdx", ".fpt"), the same
// bookkeeping columns (a 64-bit id in an 8-byte floating column and the time stamp TS) with the
// indexes ID_TAG and ID_ND_TAG, opening with automatic repair, columns and indexes by name,
// typed accessors, record locks that respect the connection's batch mode, the mapping of engine
// results to DBStatus codes (ToStatus), and the virtual operations that the catalogue calls on
// every table alike: create, open, close, delete and undelete by id, batches, table-dump export
// and import, copies, merge, restore, pack, reindex and flush.
//
// Every engine result goes through ToStatus: 50 (locked) gives DB_STATUS_LOCKED, 20 (unique)
// DB_STATUS_DUPLICATE_KEY, 80 (terminate) DB_STATUS_TERMINATED, a negative result is recorded in
// the connection and gives DB_STATUS_ENGINE_ERROR, anything else success. Ids are read back
// rounded half away from zero; times are FILETIMEs (UTC) in memory and the engine's date-time
// values on disk.
//
// A table name is rooted when it begins with '/': its files are "<name>.dbf" and so on, without
// the catalogue folder.
//
// Threads: a table object belongs to its connection and is used on the thread that holds it.
// Between connections and processes the engine's record and table locks apply.

#include "catalogue/tables/TableConnection.h"
#include "core/DBRecords.h"
#include "core/DBStatus.h"
#include "platform/base/Types.h"
#include "platform/xbase/XBase.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class xmlCatalog;
class xmlField;
class xmlRecord;
class xmlTable;

// One column of a table description, as CreateTable takes it.
struct DBFieldInfo {
    std::string name;
    int type = r4str;
    unsigned width = 0;
    unsigned decimals = 0;
    unsigned attribute = 0; // 0, r4autoIncrement or r4autoTimestamp
};

// One index of a table description.
struct DBTagInfo {
    std::string name;
    std::string expression;
    std::string filter; // empty: every record
    int unique = 0;
    int descending = 0;
};

using DBFieldList = std::vector<DBFieldInfo>;
using DBTagList = std::vector<DBTagInfo>;

// The engine objects of the open table by name (compared with case) and in the table's order.
// The engine owns the objects; the set is emptied when the table closes.
template <class T> class DBNamedSet {
public:
    // A name that is present already keeps its object.
    void Add(const std::string& name, T* object)
    {
        if (byName_.emplace(name, object).second)
            order_.push_back(object);
    }
    // Looked up as it is given (no string made for it: rows look their columns up by name).
    T* Find(std::string_view name) const
    {
        auto it = byName_.find(name);
        return it == byName_.end() ? nullptr : it->second;
    }
    const std::vector<T*>& InOrder() const { return order_; }
    void Clear()
    {
        byName_.clear();
        order_.clear();
    }

private:
    std::map<std::string, T*, std::less<>> byName_;
    std::vector<T*> order_;
};

// Flags of CreateTable.
enum : int {
    DB_CREATE_NO_ID = 0x01,              // no id column and no id indexes (TS only)
    DB_CREATE_ID_NOT_NUMBERED = 0x02,    // the id column is not numbered by the engine
    DB_CREATE_NO_TS = 0x04,              // no TS column
    DB_CREATE_TS_NOT_STAMPED = 0x08,     // TS is not stamped by the engine
    DB_CREATE_SMALL_MEMO_BLOCKS = 0x10,  // memo blocks of 64 bytes, else 512
    DB_CREATE_COMPRESSED_MEMOS = 0x20,   // memo entries compressed
};

// Flag of MergeFromTable: a source record that this table holds already is left as it is.
constexpr int DB_MERGE_KEEP_EXISTING = 0x01;

// Keeps a connection's engine from waiting for a lock until it is free, for as long as it lives:
// taken by a table right after a lock that every connection of the process takes before it adds
// to the table (the Asset table's add lock, the thumbnail tables' add lock, the folder creation
// lock). An engine that waited there could wait for good with the process-wide lock held, for a
// connection of the process that holds the engine lock (an optimized connection holds every
// table's) and is itself waiting for the process-wide lock. A lock still refused once the
// attempts are spent answers DB_STATUS_LOCKED, and the process-wide lock goes with the answer.
// The setting it found is put back at the end. Used by the thread that holds the connection.
class FiniteLockAttempts {
public:
    // The tries (100 ms apart) of an engine that waits until free: those of a shared connection.
    static constexpr int kAttempts = 3;

    explicit FiniteLockAttempts(CODE4* engine) : engine_(engine), saved_(engine ? engine->lockAttempts : 0)
    {
        if (engine_ && engine_->lockAttempts <= 0)
            engine_->lockAttempts = kAttempts;
    }
    ~FiniteLockAttempts()
    {
        if (engine_)
            engine_->lockAttempts = saved_;
    }
    FiniteLockAttempts(const FiniteLockAttempts&) = delete;
    FiniteLockAttempts& operator=(const FiniteLockAttempts&) = delete;

private:
    CODE4* engine_;
    int saved_;
};

class CDBTableBase {
public:
    using IdRemap = std::map<std::int64_t, std::int64_t>;

    explicit CDBTableBase(ITableConnection* connection);
    // Closes the table when it is open.
    virtual ~CDBTableBase();
    CDBTableBase(const CDBTableBase&) = delete;
    CDBTableBase& operator=(const CDBTableBase&) = delete;

    // ---- the operations every table has, in their fixed order

    // Creates the table's files under its own name and leaves it closed.
    virtual int Create() = 0;
    // An empty table at path with this table's columns and indexes; the copy numbers and stamps
    // nothing by itself and has 64-byte compressed memo blocks.
    virtual int CreateStructureCopy(const char* path, int closeAfter);
    // Opens the table by name, repairing a damaged header or index once each (not on a
    // read-only connection). DB_STATUS_FILE_MISSING without its ".dbf", DB_STATUS_FILE_BUSY when
    // another opener keeps it from us. flag has no effect.
    virtual int OpenTable(const char* name, int flag);
    // OpenTable with the table's own name, then the table's own set-up.
    virtual int Open(int flag) = 0;
    virtual int CloseTable();
    // Tables that need initial records add them.
    virtual int AddDefaultRecords();
    // Marks the live record with that id deleted; DB_STATUS_NOT_FOUND when there is none.
    virtual int DeleteByID(std::int64_t id);
    // Takes the deletion mark off the record with that id.
    virtual int UndeleteByID(std::int64_t id);
    // Read and write buffering, and with lockTable the whole table locked, until EndOptimization.
    virtual int StartOptimization(int lockTable);
    virtual int EndOptimization();
    // Runs work (appends of a bulk path) under one hold of the whole table with write buffering,
    // so that its rows are written as one batch, unless a batch of the connection holds the table
    // already; the hold ends, written out, with the work. Under either hold the work's new rows
    // and their memos are gathered (GatherAppends). When the table cannot be held the work runs
    // with a lock per row, as it would without this.
    int WithTableHeld(const std::function<int()>& work);
    // Runs work with the table's appends gathered into one write of records and one of memo
    // entries, made before this returns (d4gatherAppends): for work that reports its rows added
    // only when it returns. The work's status, or the failure of the writes.
    int GatherAppends(const std::function<int()>& work);
    // The rows a bulk path appends under one hold (others wait for the table meanwhile).
    static constexpr std::int32_t kRowsPerHold = 500;
    // StartOptimization with the whole table locked, if its lock can be had without waiting;
    // otherwise nothing changes (DB_STATUS_LOCKED) and the table keeps its lock per row.
    int StartOptimizationIfFree();
    bool IsOptimized() const { return optimized_ != 0; }
    // Appends a Table element with every live record to the catalog element.
    virtual int ExportTableToXml(xmlCatalog* catalog, int progressNumber, ProgressQueue* queue);
    // Writes a copy of the table's files into folder (ending with '/') under name (the alias
    // when null): the structure only for an empty table or with structureOnly.
    virtual int CopyTable(const char* folder, const char* name, MaintenanceProgress* callback, int structureOnly);
    // CopyTable; table classes that copy more than their own files use extra.
    virtual int CopyTableTo(const char* folder, const void* extra, const char* name, MaintenanceProgress* callback,
                            int structureOnly);
    // Makes this table hold the live records of source (a copy of this table) with their ids and
    // time stamps. The records are restored into a new table first, which replaces this table's
    // files only when complete: a copy that cannot be read leaves this table as it was.
    virtual int RestoreFromTable(CDBTableBase* source, int progressNumber, ProgressQueue* queue);
    // Takes the records of source (the same table of another catalogue) through the merge hooks
    // and fills the id remap with old id -> new id (-1 for a record dropped with
    // DB_STATUS_RECORD_DROPPED).
    virtual int MergeFromTable(CDBTableBase* source, int flags, MaintenanceProgress* callback);
    // Creates a new table file at path with this table's structure and fills it from the Table
    // element; this table object stays as it was.
    virtual int ImportTableFromXml(const char* path, xmlTable* table, int progressNumber, ProgressQueue* queue);
    // Whole-table maintenance; number goes in front of the progress message.
    virtual int PackTable(int number, MaintenanceProgress* callback);
    virtual int CompressMemos(int number, MaintenanceProgress* callback);
    virtual int Reindex(int number, MaintenanceProgress* callback);
    // Reads the whole table 1000 records at a time, in the order of the tag (natural order for
    // null), so that its files are in the system's cache.
    virtual int PoundTable(const char* tagName);
    virtual int Flush();
    // Merge hooks. Each answers success to go on, DB_STATUS_NOT_SUPPORTED when this table does
    // not take the record, DB_STATUS_RECORD_DROPPED when the record is left out; any other
    // status stops the merge. The base finds nothing (DB_STATUS_NOT_SUPPORTED), updates and
    // appends nothing and takes every record.
    virtual int FindExisting(CDBTableBase* source, int& found, std::int64_t& oldId, std::int64_t& newId);
    virtual int UpdateExisting(CDBTableBase* source, std::int64_t newId, int flags);
    virtual int AppendNew(CDBTableBase* source, std::int64_t& newId, int flags);
    virtual int ShouldImport(CDBTableBase* source, int& yes);
    // Restore hook: copies the source's current record into this table and sets lastId to its
    // id. The base copies nothing. While a restore runs, the table's data handle and sets are
    // those of the new table being filled: hooks reach columns through FindColumn and
    // GetDataHandle, never through objects kept from before.
    virtual int RestoreRecord(CDBTableBase* source, std::int64_t& lastId);
    // Appends one record of a Table element to data, its TS set to now.
    virtual int AppendRecordFromXml(xmlRecord* record, DATA4* data);
    // Sets one column of the record being appended to data from a Field element.
    virtual int SetFieldFromText(xmlField* field, DATA4* data);
    // Adds the table's own index descriptions (not ID_TAG and ID_ND_TAG) and names the id column.
    virtual int GetTagInfo(DBTagList& tags, std::string& idColumn, const char* alias) = 0;

    // ---- creating, opening and the sets

    // Creates the table from its columns and indexes, adding the id column, TS and the two id
    // indexes as flags say. With a file name, existing files of that name are deleted first and
    // the new table is left closed; without one a temporary table (removed when closed) stays
    // open as this table. DB_STATUS_BAD_ARGUMENT without a list.
    int CreateTable(const char* idColumn, const DBFieldList* fields, const DBTagList* tags, const char* fileName,
                    int flags);
    int RebuildColumnSets();
    // The data file of the open table ("" when closed or temporary).
    const std::string& GetDataPath() const { return dataPath_; }

    int ToStatus(int engineResult);
    CODE4* GetEngine() const { return connection_->GetCodeBase(); }
    ITableConnection* GetConnection() const { return connection_; }
    // The member holding the data handle: callers read and replace the handle through it.
    DATA4*& GetDataHandle() { return data_; }
    bool IsOpen() const { return data_ != nullptr; }
    // The alias the engine knows the open table by ("" when closed).
    std::string GetAlias() const;
    // Null when the table has no such column, memo column or index.
    FIELD4* FindColumn(const char* name) const;
    FIELD4* FindMemoColumn(const char* name) const;
    TAG4* FindTag(const char* name) const;
    const DBNamedSet<FIELD4>& GetColumns() const { return columns_; }
    const DBNamedSet<FIELD4>& GetMemoColumns() const { return memoColumns_; }
    const IdRemap& GetIdRemap() const { return idRemap_; }
    // The id that the last merge into table gave the other catalogue's record oldId; 0 when it
    // gave none or there is no table.
    static std::int64_t MergedId(const CDBTableBase* table, std::int64_t oldId);

    // ---- columns of the current record

    std::int64_t GetFieldInt64(FIELD4* column);
    int SetFieldInt64(FIELD4* column, std::int64_t value);
    int GetFieldInt(FIELD4* column);
    // The value is a signed byte widened (the 0/1 flag columns).
    int SetFieldInt(FIELD4* column, signed char value);
    int SetFieldLong(FIELD4* column, std::int32_t value);
    // The column's characters without trailing blanks.
    int GetFieldString(FIELD4* column, std::string& text);
    int GetMemoString(FIELD4* column, std::string& text);
    // On a column or a memo column; the engine pads or cuts to the width.
    int SetFieldString(FIELD4* column, const char* text);
    // On a character column, cut to its width on a UTF-8 character boundary.
    int SetFieldText(FIELD4* column, const std::string& text);

    // Date-time columns; a null column means TS. A blank value reads as the zero FILETIME;
    // reading always answers true.
    bool GetDateTime(FIELD4* column, FILETIME& time);
    bool GetDateTimeAsSystemTime(FIELD4* column, SYSTEMTIME& time);
    // The value of a date-time column of any table (the zero FILETIME for a blank value, a year
    // outside 0 to 9999 or a column of another kind).
    static FILETIME DateTimeOf(FIELD4* column);
    // With now, time becomes the current time first. DB_STATUS_DATE_OUT_OF_RANGE for a time
    // that a date-time column cannot hold.
    int SetDateTime(FIELD4* column, FILETIME& time, bool now);
    // TS of the current record.
    DBFileTime GetTimeStamp();
    // -1, 0 or 1 as time is earlier than, equal to or later than TS of the current record.
    int CompareDateTime(const FILETIME& time);
    // The engine's date-time text "YYYYMMDDhh:mm:ss.mmm"; DB_STATUS_DATE_OUT_OF_RANGE and an
    // empty text after the year 3000.
    static int FormatDateTime(const FILETIME& time, std::string& text);

    // ---- records

    // Without positionRecord the id is looked up in ID_ND_TAG alone and the current record stays.
    int FindByID(std::int64_t id, int& found, int positionRecord);
    // DB_STATUS_REFERENCE_MISSING when no live record has the id.
    int RequireID(std::int64_t id);
    // RequireID in the connection's table of that kind; DB_STATUS_TABLE_MISSING without it.
    int RequireIn(DBTableKind kind, std::int64_t id);
    // Positions on the live record with the id (ID_ND_TAG) and locks it; DB_STATUS_NOT_FOUND
    // when there is none.
    int LockLiveRecord(std::int64_t id);
    // With the current row locked: refuses a stamp other than the row's (the lock read it again),
    // else lets writeColumns set the columns, writes the row and answers its new stamp in ts;
    // the row is unlocked either way.
    int WriteStampedRow(DBFileTime& ts, const std::function<int()>& writeColumns);
    // In a batch that locked the whole table these take no lock.
    int LockRecord(long recordNumber);
    // previous when it is a failure, else the unlock's status.
    int UnlockRecord(int previousStatus);
    int WriteRecord();
    // The engine's raw seek results on the selected index (0 found, positive not found).
    int SeekNumber(std::int64_t key);
    int SeekNextNumber(std::int64_t key);
    // Appends a copy of the source's current record, column by column by name.
    int CopyCurrentRecordFrom(CDBTableBase* source);
    // The same, answering the new record's id from the column.
    int CopyCurrentRecordFrom(CDBTableBase* source, const char* idColumn, std::int64_t& newId);
    // Visits the live records in id order (ID_ND_TAG), the table positioned on each; a visit
    // answering anything but success stops the walk with that status.
    int ForEachLiveRecord(const std::function<int()>& visit);
    // Deletes and packs every record.
    int DeleteAllRecords();
    // The next appends take the id the caller writes (until the table is opened again).
    int DisableAutoNumbering();
    // An xBase string literal of any text.
    static void QuoteForExpression(const std::string& text, std::string& out);

    // ---- repairs (run by OpenTable) and the table dump

    // Repairs the record count in the header of the data file at path, which must not be open
    // anywhere: DB_STATUS_REPAIR_FAILED, writing nothing, for a header that gives no count.
    int FixDBFHeader(const char* path);
    // Success when the file can be opened for reading and writing under the engine's access
    // mode; DB_STATUS_FILE_BUSY otherwise.
    int FixDBFIsFileAccessible(const char* path);
    // Makes the production index of the table at path anew from GetTagInfo.
    int FixDBFIndex(const char* path);
    // Appends a Record element for the current record, with one more field when extraName is
    // given.
    int RecordToXml(xmlTable* table, const char* extraName, const char* extraValue);

protected:
    // Tells the queue (when there is one) that this table's export starts, at progressNumber;
    // DB_STATUS_CANCELLED when the client no longer takes messages.
    int PostExportStart(int progressNumber, ProgressQueue* queue);
    // The merge of a table that catalogue merges leave as it is: the table's name is only shown
    // to the callback; DB_STATUS_CANCELLED when it refuses.
    int SkipTableMerge(MaintenanceProgress* callback);
    // Records kept in memory: keptAt is the table's change count (d4changeCount) when they were
    // read, -1 when none are kept. Calls load when the count moved past keptAt (a write of this
    // or any other process) and keeps its records from then on when it answers success.
    int RefreshKeptRecords(long long& keptAt, const std::function<int()>& load);
    // The engine's lock of the whole table file; UnlockRecord lets it go.
    int LockWholeTable();
    // "<folder><name>.<extension>", or "<name>.<extension>" for a rooted name.
    std::string TablePath(const char* name, const char* extension) const;
    // An empty table at path with this table's columns and indexes and 64-byte compressed memo
    // blocks; numbered keeps the columns' automatic numbering and stamping.
    int CreateEmptyShape(const char* path, int closeAfter, bool numbered);
    // The engine's form of a tag list (ended by a null name); it points into tags.
    static std::vector<TAG4INFO> EngineTags(const DBTagList& tags);

    IdRemap idRemap_;

private:
    int OpenData(const std::string& path);
    int CreateFiles(const std::string& fileName, const DBFieldList& fields, const DBTagList& tags, int flags);
    bool MayLockRecords() const;
    int RewriteLocked(int (*rewrite)(DATA4*), UINT message, int number, MaintenanceProgress* callback);
    // The engine's column and index lists of the open table, for a new table of its shape.
    void DescribeTable(std::vector<FIELD4INFO>& fields, std::vector<TAG4INFO>& tags) const;
    // The engine's low-level open with the sharing and access asked for, quietly: a file that
    // cannot be had answers r4noOpen and leaves no error in the engine.
    int OpenFileQuietly(FILE4& file, const char* path, int accessMode, int readOnly);
    int MergeRecord(CDBTableBase* source, int flags);
    int ReadMemoSettings(int& blockSize, int& compressed);
    DATA4* CreateRestoreTable(int blockSize, int compressed);
    int RestoreRecords(CDBTableBase* source, std::int64_t& lastId);
    int SwapInRestored(DATA4* restored, int compressed);

    ITableConnection* connection_;
    int optimized_ = 0;
    DATA4* data_ = nullptr;
    std::string dataPath_;
    DBNamedSet<FIELD4> columns_;
    DBNamedSet<FIELD4> memoColumns_;
    DBNamedSet<TAG4> tags_;
};

// From now on (until the table is opened again) the table of that number writes the record ids
// the records give instead of new ones, as a conversion that keeps an older catalogue's ids
// needs: 0 assets, 1 categories, 2 category roots, 3 folders, 4 folder roots, 5 file types,
// 6 lookup-list items, 7 asset types. DB_STATUS_BAD_ARGUMENT for another number,
// DB_STATUS_TABLE_MISSING when the connection's table of that number is missing or closed.
int KeepGivenRecordIds(ITableConnection& connection, int tableNumber);
