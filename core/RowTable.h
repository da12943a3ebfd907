#pragma once
// Rows of untyped column values and the tables that hold them: SizedBuffer (one value),
// BufferArray (one row), KeyedRowTable (a readers-writer-locked table of rows indexed by
// every column), LockedPointerQueue (the base of the catalogue's progress queue) and
// CountedString.
//
// SizedBuffer, BufferArray and CountedString are plain values without locks, used by one
// thread at a time. Every KeyedRowTable operation may be called from any thread.

#include "core/Locks.h"
#include "platform/base/Types.h"

#include <cstdint>
#include <memory>
#include <vector>

class SizedBuffer {
public:
    SizedBuffer() = default;
    // Copies size bytes from data (zero-filled when data is null). An allocation that
    // fails leaves the buffer empty.
    SizedBuffer(const void* data, DWORD size);
    SizedBuffer(const SizedBuffer& other);
    SizedBuffer(SizedBuffer&& other) noexcept;
    SizedBuffer& operator=(const SizedBuffer& other);
    SizedBuffer& operator=(SizedBuffer&& other) noexcept;
    ~SizedBuffer() { delete[] data_; }

    // The same size keeps the bytes; another size gives a zero-filled block (none for 0).
    // False when the block cannot be allocated, leaving the buffer empty.
    bool Resize(DWORD size);

    DWORD GetSize() const { return size_; }
    const BYTE* GetData() const { return data_; }
    BYTE* GetData() { return data_; }

    // The same size and the same bytes (two empty buffers are equal).
    bool operator==(const SizedBuffer& other) const;

private:
    DWORD size_ = 0;
    BYTE* data_ = nullptr;
};

// One row: count column values.
class BufferArray {
public:
    // n empty columns; no columns when n is 0 or the array cannot be allocated.
    explicit BufferArray(DWORD count = 0);
    BufferArray(const BufferArray& other);
    BufferArray(BufferArray&& other) noexcept;
    BufferArray& operator=(const BufferArray& other);
    BufferArray& operator=(BufferArray&& other) noexcept;
    ~BufferArray() { delete[] items_; }

    DWORD GetCount() const { return count_; }
    // False for an index at or past the count; else copies the buffer into the column and
    // answers whether the column now has the buffer's size.
    bool SetAt(DWORD index, const SizedBuffer& buffer);
    // A copy of the column, empty for an index out of range.
    SizedBuffer GetAt(DWORD index) const;
    // The column itself, or an empty buffer for an index out of range.
    const SizedBuffer& ColumnAt(DWORD index) const;

    // Columns holding one 4-byte value (integers, thread ids). A get answers false, leaving
    // *value alone, unless the column holds exactly 4 bytes.
    bool SetDWordAt(DWORD index, DWORD value);
    bool GetDWordAt(DWORD index, DWORD* value) const;
    bool SetLongAt(DWORD index, LONG value);
    bool GetLongAt(DWORD index, LONG* value) const;
    // Columns holding a pointer keep all of its bytes (8 on a 64-bit system); null unless
    // the column holds exactly a pointer's size.
    bool SetPointerAt(DWORD index, const void* pointer);
    void* GetPointerAt(DWORD index) const;

private:
    DWORD count_ = 0;
    SizedBuffer* items_ = nullptr;
};

// A table of rows with an index on every column: per column, bucket lists of the rows by the
// hash of that column's value; and the list of every row in order of insertion. Many readers
// run together, a writer alone.
class KeyedRowTable {
public:
    KeyedRowTable(std::int32_t columns, std::int32_t buckets);
    ~KeyedRowTable();
    KeyedRowTable(const KeyedRowTable&) = delete;
    KeyedRowTable& operator=(const KeyedRowTable&) = delete;

    // The sum over the value's bytes b1 .. bn of i x bi, as 32-bit unsigned, modulo buckets.
    static DWORD ColumnHash(const SizedBuffer& value, std::int32_t buckets);

    std::int32_t GetRowCount();
    // Copies of every row, oldest first.
    std::vector<BufferArray> Snapshot();
    // Stores a copy; false when it could not be stored (nothing is kept then). A row with
    // fewer columns than the table is indexed with empty values for the missing ones.
    bool Insert(const BufferArray& row);
    // False for a column outside the table. When a row's column equals key, copies it into
    // *foundRow and sets *found; else inserts newRow, clears *found and answers whether the
    // insertion succeeded.
    bool FindOrInsert(std::int32_t column, const SizedBuffer& key, BufferArray* foundRow, const BufferArray& newRow,
                      bool* found);
    // Takes out the first inserted row whose column equals key; an empty row when none does.
    BufferArray Remove(std::int32_t column, const SizedBuffer& key);
    // A copy of the first inserted row whose column equals key; an empty row when none does
    // or the column is outside the table.
    BufferArray Lookup(std::int32_t column, const SizedBuffer& key);
    // Empties the table, answering every row, oldest first.
    std::vector<BufferArray> TakeAll();

private:
    // A reader-preference lock of two semaphore locks: the first reader in takes the writer
    // lock on behalf of all readers, holding the guard meanwhile; the last one out gives it
    // back. A writer takes only the writer lock.
    class ReadScope;
    class WriteScope;
    void EnterRead();
    void LeaveRead();

    PointerList& Bucket(std::int32_t column, const SizedBuffer& value);
    BufferArray* FindLocked(std::int32_t column, const SizedBuffer& key);
    bool InsertLocked(const BufferArray& row);
    // Unlinks the row from every column's bucket and from the row list (not freed).
    void UnlinkLocked(BufferArray* row);

    std::int32_t columnCount_;
    std::int32_t rowCount_ = 0;
    std::int32_t bucketCount_;
    std::vector<std::unique_ptr<PointerList[]>> columnIndexes_;
    PointerList rows_;  // owned BufferArray rows
    std::int32_t readers_ = 0;
    SemaphoreLock readerGuard_;
    SemaphoreLock writerLock_;
};

// A pointer queue under a list lock (open from construction) with a signal lock (closed from
// construction), an open flag and a count of waiting readers; a derived queue gives the flag,
// the signal and the count their meaning and adds its own posting and reading. The items are
// not owned. Usable from any thread.
class LockedPointerQueue {
public:
    LockedPointerQueue();
    virtual ~LockedPointerQueue();
    LockedPointerQueue(const LockedPointerQueue&) = delete;
    LockedPointerQueue& operator=(const LockedPointerQueue&) = delete;

    bool IsOpen();
    // Unlinks every node; the items themselves are left alone.
    void Clear();

protected:
    PointerList items_;
    SemaphoreLock listLock_;
    SemaphoreLock signalLock_;
    std::int32_t open_ = 0;
    std::int32_t readersWaiting_ = 0;
};

// A text with its length in bytes, owned and terminated by a zero byte.
class CountedString {
public:
    CountedString(const char* text = nullptr);
    CountedString(const CountedString& other);
    CountedString(CountedString&& other) noexcept;
    CountedString& operator=(const char* text);
    CountedString& operator=(const CountedString& other);
    CountedString& operator=(CountedString&& other) noexcept;
    ~CountedString() { delete[] text_; }

    // A new string holding this text followed by other's.
    CountedString Concatenate(const CountedString& other) const;

    std::int32_t GetLength() const { return length_; }
    const char* GetText() const { return text_ ? text_ : ""; }

private:
    void Take(char* text, std::int32_t length);

    std::int32_t length_ = 0;
    char* text_ = nullptr;
};
