#pragma once
// The classes behind the C-style calls of XBase.h: the engine instance's own state, an open table
// (Data: its files, layout and record buffer) and a column of it (Field).
//
// A Data object keeps one record buffer: the record last read, or the new record between
// d4appendStart and d4append. A changed buffer is written back before the record pointer moves,
// and on flush, unlock and close. Memo values are read when first asked for and written as new
// entries when the record is written.
//
// DataHook is where index maintenance and locking plug in: every hook is called before a record
// is written (with its old and new contents) and after the table's file was rewritten.
// Everything here is used by the one thread that holds the engine instance.

#include "platform/xbase/Cdx.h"
#include "platform/xbase/Expr.h"
#include "platform/xbase/File.h"
#include "platform/xbase/Format.h"
#include "platform/xbase/Memo.h"
#include "platform/xbase/XBase.h"

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace xbase {

class Index;
class RelationSet;
class Tag;
struct TagSpec;

struct EngineState {
    bool initialised = false;
    bool optimizing = false; // between code4optStart and code4optSuspend
    bool memoCompress = false;
    std::string dateFormat = "MM/DD/YY";
    std::vector<Data*> open; // every table opened or created through the instance
    std::vector<std::shared_ptr<Calculation>> calcs;
    ExprError exprError;                 // of the last expression parsed through the calls
    std::vector<RelationSet*> relations; // not freed yet
};

// Records an error of an engine call in its instance and hands it to the instance's error hook.
int RecordError(CODE4* c4, int rc, const char* file = "");

// Writes out the held batches (Data::heldBatch) of every table of the instance but except, so that
// the instance holds no index's update lock while it waits for a lock: the opener it waits for
// could be waiting for one of those. Called only where a lock was not free at once.
int ReleaseHeldBatches(CODE4& c4, const Data* except);
// Whether a table of the instance has a held batch (Data::heldBatch).
bool HasHeldBatch(CODE4& c4);
// Lets go the shared sides of indexes kept for the instance's held batches (Index::releaseKept).
void ReleaseKeptReads(CODE4& c4);

// Calls lock until it answers true, at most attempts times (at least once), 100 ms apart:
// r4success, or r4locked once the attempts are spent.
int TryLock(int attempts, const std::function<bool()>& lock);

// No exception leaves an engine call: anything thrown below one (memory that runs out) makes the
// call answer failed, with e4memory recorded in the instance (when one is given).
template <typename Answer, typename Fn> Answer NoThrow(CODE4* c4, Answer failed, Fn&& fn) noexcept
{
    try {
        return fn();
    } catch (...) {
        RecordError(c4, e4memory);
        return failed;
    }
}

// One entry of the process-wide registry of open table files (by device and inode), shared by
// every instance that has the file open: the file's change count. Any thread; the mutex guards
// the members.
struct SharedFile {
    std::mutex mutex;
    std::uint64_t changes = 0;
    std::int64_t seenModified = 0; // the last-write time after the last change counted
};
std::shared_ptr<SharedFile> AttachSharedFile(std::uint64_t device, std::uint64_t inode);

// The byte ranges locked in a data file, where FoxPro puts them: record n at kLockBase - n, the
// header (held while appending) at kLockBase; a lock of the whole file covers both.
constexpr std::uint64_t kLockBase = 0x7FFFFFFE;
constexpr std::uint64_t kFileLockLength = 0x40000000; // up to and including kLockBase
constexpr long kMaxLockRecord = 0x3FFFFFFF;

// The memo or index file of a data file: the same name with another extension, in the case of
// the data file's own.
std::string SiblingPath(const std::string& dataPath, const char* lower, const char* upper);

class DataHook {
public:
    virtual ~DataHook() = default;
    // Before record recNo is written; oldRecord is null for a new record. A non-zero answer stops
    // the write with that result.
    virtual int beforeWrite(Data& data, long recNo, const char* oldRecord, const char* newRecord) { return 0; }
    // After a write that every hook let through: written when the record (and, for a new record,
    // the count) reached the file, false when the write failed before any of it did.
    virtual int afterWrite(Data& data, bool written) { return 0; }
    // After pack, zap or a change of columns replaced the data file.
    virtual int afterRewrite(Data& data) { return 0; }
};

class Field {
public:
    Field(Data& data, std::size_t column) : data_(&data), column_(column) {}

    Data& data() const { return *data_; }
    const ColumnLayout& layout() const;
    int type() const { return layout().type; }
    bool memo() const { return layout().memo(); }

    int assign(const char* text, std::size_t size);
    int assignLong(std::int64_t value);
    int assignDouble(double value);
    int assignField(Field& from);
    void blank();
    const char* str();
    std::int64_t asLong();
    double asDouble();

    // The memo of the current record (read on first use).
    int memoValue(const std::string*& out);
    int memoAssign(const char* data, std::size_t size);
    std::string& text() { return text_; }
    // The column's bytes in the record buffer, as the file stores them.
    char* bytes();
    // Whether the column of the current record is null (a table of another program whose column
    // may be null); its values then read blank. Any value given to it clears that.
    bool isNull() const;

private:
    friend class Data;
    void touched();
    void dateTimeText(std::string& text);
    int assignDateTime(const char* text, std::size_t size);
    std::uint32_t memoBlock();
    void setMemoBlock(std::uint32_t block);

    Data* data_;
    std::size_t column_; // index into the table layout's columns
    std::string text_;
    // The last day number written out as a date, and its "YYYYMMDD" (rows in order share days).
    std::uint32_t lastDay_ = 0;
    char lastDate_[8] = {};
    bool memoLoaded_ = false;
    bool memoChanged_ = false;
    std::string memo_;
};

class Data {
public:
    static Data* open(CODE4& c4, const std::string& path, int& rc);
    static Data* create(CODE4& c4, const std::string& path, bool temporary, const std::vector<ColumnSpec>& specs,
                        const std::vector<TagSpec>& tags, int& rc);
    ~Data();
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;

    int close(); // deletes this object
    CODE4& code() const { return *c4_; }
    const std::string& alias() const { return alias_; }
    const std::string& path() const { return path_; }
    const TableLayout& layout() const { return layout_; }
    std::vector<std::unique_ptr<Field>>& fields() { return fields_; }
    Field* field(const char* name);
    void addHook(DataHook* hook) { hooks_.push_back(hook); }
    void removeHook(DataHook* hook);

    long recNo() const { return recNo_; }
    long recCount() const { return static_cast<long>(layout_.recordCount); }
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    int top();
    int bottom();
    int skip(long n);
    int go(long recNo);

    int appendStart(bool useMemoEntries);
    int blank();
    int append();
    int write(long recNo);
    void setDeleted(bool deleted);
    bool deleted() const { return record_[0] == '*'; }
    int flush();
    int writePending(); // the record buffer and the index pages held in memory

    // Locks (kept apart between instances and processes). r4success, r4locked when another
    // opener keeps the lock through every attempt the instance allows, or an error. A table
    // opened exclusively needs none and answers r4success.
    int lockRecord(long recNo);
    void unlockRecord(long recNo);
    int lockFile();
    void unlockFile(); // the record locks held before it stay
    // Writes what is pending, then lets every lock of the table go.
    int unlock();
    // Writes what buffering holds in memory (index pages, the header's date).
    int flushBuffers();
    bool recordLocked(long recNo) const;
    bool fileLocked() const { return fileLocked_; }
    void queueFileLock(bool on) { fileLockQueued_ = on; }
    bool fileLockQueued() const { return fileLockQueued_; }
    // The record count as the file now has it (other openers may have appended).
    long currentCount();
    // Grows on every write through this process and whenever the file's last-write time moved
    // since it was last looked at (a write by another process).
    std::uint64_t changeCount();
    // Buffering: -1 for exclusively opened tables (the default), 0 off, 1 on. Buffered index
    // pages and reads are used only where no other opener can write (pages and records kept in
    // memory could not be checked against writes of others).
    void setOptimize(int mode)
    {
        optimize_ = mode;
        dropReadCache();
    }
    void setOptimizeWrite(int mode) { optimizeWrite_ = mode; }
    bool writeBuffered() const;
    // Write buffering of a table that others may open, while this opener holds its whole-file lock
    // and has asked for buffering (d4optimizeWrite 1): no other opener can write it then, so the
    // writes under that hold are one batch - the count written with its first append and at its
    // end, the index's update lock, mark and changed pages held from its first change to its end,
    // the memo file's lock taken once. The batch ends (everything written, the index's lock let
    // go) at unlock and flush, and whenever this instance would wait for a lock that another
    // opener holds (see ReleaseHeldBatches).
    bool heldBatch() const;
    // Gathering, asked for around one operation of many appends that returns only after it
    // switched gathering off: while a batch is held or the table's writes are buffered (in files of
    // the FoxPro family), the new records and their memo entries are kept in memory and written
    // with one write each (the memo entries first) when gathering ends, before anything reads or
    // writes the file otherwise, or when they fill the room kept for them. The count is marked as
    // behind before the first of them, so that a writer killed before it wrote them all leaves
    // the records written before as they were, and an opener takes in the whole records it finds
    // past the count, their memo entries already written. Off: r4success, or the failure of the
    // last writes.
    int gather(bool on);

    // A copy of the table's files at target (d4copyTable), opened on the same instance.
    Data* copyTo(const std::string& target, int& rc);
    int pack();
    int zap(long first, long last);
    int memoCompress();
    int fieldsAdd(const std::vector<ColumnSpec>& specs);
    int fieldsRemove(const std::vector<std::string>& names);

    // The production index (null without one) and the tag that orders moves and seeks (null:
    // natural order).
    Index* index() const { return index_.get(); }
    Tag* selected() const { return selected_; }
    void select(Tag* tag)
    {
        selected_ = tag;
        position_.tag = nullptr;
    }
    // Makes a new production index with these tags, replacing any other.
    int createIndex(const std::vector<TagSpec>& specs);
    std::string indexFile() const { return indexPath(); }
    int reindex();
    // Seeks through the selected tag (the first tag when none is selected): 0 found, r4after
    // (on the next key), r4eof. next: from the current record when it holds the key, on to the
    // next record with it.
    int seek(const char* text, std::size_t size, bool next);
    int seekDouble(double value, bool next);
    // Calls fn with each record's number and bytes, in file order (from first to last).
    int scan(const std::function<int(long, const char*)>& fn);
    int scanFrom(long first, long last, const std::function<int(long, const char*)>& fn);
    // Shows a blank record (at the end of the table) without writing anything.
    int showBlank();
    // The records a walk is about to read, ascending (anything else is ignored): a read ahead
    // stops at the last of them within its reach rather than copying records nobody asked for.
    // Null to forget them; the caller keeps the array until then.
    void expectRecords(const long* recNos, std::size_t count);
    // The record bytes at offset in the view of the file, made or grown as needed; null when the
    // file has no such bytes or cannot be seen in place.
    const char* viewed(std::uint64_t offset, std::size_t length);
    void dropView();
    // Records read from the data file since the table was opened.
    std::uint64_t recordReads() const { return reads_; }
    // Views of the data file made since the table was opened (a view grown in place counts once).
    std::uint64_t viewMaps() const { return viewMaps_; }
    // Only for tests of damaged files: the current record as last written.
    const std::vector<char>& diskRecord() const { return disk_; }

    std::int64_t autoNext() const;
    int setAutoNext(std::int64_t next);
    void enableAutoIncrement(bool on) { autoIncrement_ = on; }
    void enableTimeStamp(bool on) { timeStamp_ = on; }

    // For Field.
    char* record() { return record_.data(); }
    void markChanged() { changed_ = true; }
    MemoFile* memoFile() { return memo_.isOpen() ? &memo_ : nullptr; }
    // What memo reads may keep now (MemoFile::read): the same holds as the records read ahead.
    std::uint64_t memoHold() const;
    int writable() const { return readOnly_ ? e4readOnly : r4success; }
    bool exclusive() const { return denyRead_ && denyWrite_; }
    bool othersMayWrite() const { return !denyWrite_; }
    // Made by d4create without a name (or with the create-temporary switch): it goes when closed.
    bool temporary() const { return temporary_; }

private:
    explicit Data(CODE4& c4);
    int load(const std::string& path, bool writable);
    void buildFields();
    void blankBuffer();
    void resetMemos();
    void listMemoFields();
    int readRecord(long recNo);
    bool readBuffered() const;
    void dropReadCache()
    {
        cacheCount_ = 0;
        memo_.dropCache();
    }
    int retryLock(std::uint64_t start, std::uint64_t length);
    int lockAppend();
    void unlockAppend();
    int beginUpdate();
    void endUpdate();
    int loadHeaderValues();
    int whole(const std::function<int()>& change);
    int changeHeader(const std::function<void()>& change);
    void countChange();
    int flushCurrent(bool discardAppend);
    int writeRecord(long recNo, bool isNew);
    int writeLocked(long recNo, bool isNew);
    int writeNew(long recNo);
    // Writes the records appended and kept back (see appendBuffer_), after the memo entries
    // gathered for them.
    int writeAppends();
    int dropAppends(int rc);
    bool gathering() const;
    // The records that the file has: those before the ones kept back.
    long fileCount() const { return appendBuffer_.empty() ? recCount() : appendFirst_ - 1; }
    int markUnkeptIndex();
    void numberAsFamily(ColumnLayout& c);
    int writeOver(long recNo);
    int appendLocked();
    // countBehind: the records past the count written are appends of a batch that is still held.
    int writeHeader(bool countBehind = false);
    int adoptBatch();
    void stamp();
    // Writes a new data file (layout, then each record that keep() passes, as it leaves it) and
    // puts it in place of the old one; the new layout and file become this table's.
    // Whether a record goes into a rewritten file (keep), and as what (out; empty: as it is).
    using Keep = std::function<int(long recNo, const char* record, std::string& out, bool& keep)>;
    int writeRecords(File& out, TableLayout& layout, const Keep& keep);
    int moveMemos(const char* rec, std::string& out, MemoFile& to);
    // Within whole(). A new memo file (made beside the old one with the temporary name of token)
    // goes in with the data file.
    int rewrite(TableLayout layout, const Keep& keep, MemoFile* newMemo, const std::string& token);
    int fieldsChange(const std::vector<ColumnSpec>& specs, const std::vector<std::size_t>& from);
    int changeColumns(const std::vector<ColumnSpec>& specs, const std::vector<std::size_t>& from);
    std::string memoPath() const;
    std::string indexPath() const;
    int openIndex();
    void clearStrays();
    int setIndexFlag(bool on);
    void positionEof();
    int readKeyed(std::uint32_t recNo);
    int seekTo(Tag& tag, const std::string& key, std::size_t partial, bool next);
    int tagEdge(bool atEnd);
    int tagSkip(long n);

    CODE4* c4_;
    File file_;
    MemoFile memo_;
    std::string path_;
    std::string alias_;
    bool readOnly_ = false;
    bool denyRead_ = false;
    bool denyWrite_ = false;
    bool temporary_ = false;
    TableLayout layout_;
    std::vector<std::unique_ptr<Field>> fields_;
    std::vector<Field*> memoFields_;
    std::vector<char> record_;
    std::vector<char> disk_; // the current record as last read or written
    long recNo_ = 0;
    bool eof_ = false;
    bool bof_ = false;
    bool changed_ = false;
    bool appending_ = false;
    bool headerDirty_ = false;
    bool countBehind_ = false; // the header's count (marked so) lags the records appended
    bool batchFound_ = false;  // opened with the mark of a batch whose writer died
    bool autoIncrement_ = true;
    bool timeStamp_ = true;
    std::uint64_t reads_ = 0;
    std::shared_ptr<SharedFile> shared_;
    bool fileLocked_ = false;
    bool fileLockQueued_ = false;
    bool appendLocked_ = false;
    bool headerFresh_ = false; // the count and numbers were read under the file lock still held
    std::set<long> lockedRecords_;
    int optimize_ = -1;
    int optimizeWrite_ = -1;
    // Records appended to a temporary table while its writes are buffered, or while gathering,
    // one after another from appendFirst_, not yet in its file: written before anything reads or
    // writes the file there.
    std::vector<char> appendBuffer_;
    long appendFirst_ = 0;
    bool gather_ = false; // asked for (see gather)
    const long* expected_ = nullptr; // see expectRecords
    std::size_t expectedCount_ = 0;
    // The table file seen in place during a walk of given records under the index's hold
    // (records read from it cost a copy of their own bytes only), its length.
    const char* view_ = nullptr;
    std::size_t viewLength_ = 0;
    std::uint64_t viewMaps_ = 0;
    std::vector<char> readCache_; // records cacheFirst_ .. cacheFirst_ + cacheCount_ - 1
    long cacheFirst_ = 0;
    long cacheCount_ = 0;
    std::uint64_t cacheHold_ = 0; // the index's read hold the records were read under (0: buffering)
    std::vector<DataHook*> hooks_;
    std::unique_ptr<Index> index_;
    Tag* selected_ = nullptr;
    bool skipIndex_ = false;
    bool unkeptMarked_ = false; // the production index, not open, was marked
    // Where the last move through a tag left off, while no tag has changed since: the next skip
    // goes on from here without a search.
    struct TagPosition {
        Tag* tag = nullptr;
        long recNo = 0;
        std::uint64_t version = 0;
        Cursor cursor;
    } position_;
    int landOn(Tag& tag, const Cursor& c);
};

inline const ColumnLayout& Field::layout() const
{
    return data_->layout().columns[column_];
}

inline char* Field::bytes()
{
    return data_->record() + layout().offset;
}

inline bool Field::isNull() const
{
    const TableLayout& t = data_->layout();
    return t.nullFlags >= 0 && t.isNull(data_->record(), layout());
}

} // namespace xbase
