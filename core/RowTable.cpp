#include "core/RowTable.h"

#include <climits>
#include <cstring>
#include <new>
#include <utility>

// ---------------------------------------------------------------------------------------
// SizedBuffer

SizedBuffer::SizedBuffer(const void* data, DWORD size)
{
    if (Resize(size) && data && size)
        std::memcpy(data_, data, size);
}

SizedBuffer::SizedBuffer(const SizedBuffer& other) : SizedBuffer(other.data_, other.size_)
{
}

SizedBuffer::SizedBuffer(SizedBuffer&& other) noexcept
    : size_(std::exchange(other.size_, 0)), data_(std::exchange(other.data_, nullptr))
{
}

SizedBuffer& SizedBuffer::operator=(const SizedBuffer& other)
{
    if (&other == this)
        return *this;
    if (Resize(other.size_) && size_)
        std::memcpy(data_, other.data_, size_);
    return *this;
}

SizedBuffer& SizedBuffer::operator=(SizedBuffer&& other) noexcept
{
    if (&other != this) {
        delete[] data_;
        size_ = std::exchange(other.size_, 0);
        data_ = std::exchange(other.data_, nullptr);
    }
    return *this;
}

bool SizedBuffer::Resize(DWORD size)
{
    if (size == size_)
        return true;
    delete[] data_;
    data_ = nullptr;
    size_ = 0;
    if (size == 0)
        return true;
    data_ = new (std::nothrow) BYTE[size]();
    if (!data_)
        return false;
    size_ = size;
    return true;
}

bool SizedBuffer::operator==(const SizedBuffer& other) const
{
    if (size_ != other.size_)
        return false;
    return data_ == other.data_ || size_ == 0 || std::memcmp(data_, other.data_, size_) == 0;
}

// ---------------------------------------------------------------------------------------
// BufferArray

namespace {

const SizedBuffer kEmptyBuffer;

}  // namespace

BufferArray::BufferArray(DWORD count)
{
    if (count == 0)
        return;
    items_ = new (std::nothrow) SizedBuffer[count];
    if (items_)
        count_ = count;
}

BufferArray::BufferArray(const BufferArray& other) : BufferArray(other.count_)
{
    for (DWORD i = 0; i < count_; ++i)
        items_[i] = other.items_[i];
}

BufferArray::BufferArray(BufferArray&& other) noexcept
    : count_(std::exchange(other.count_, 0)), items_(std::exchange(other.items_, nullptr))
{
}

BufferArray& BufferArray::operator=(const BufferArray& other)
{
    if (&other != this)
        *this = BufferArray(other);
    return *this;
}

BufferArray& BufferArray::operator=(BufferArray&& other) noexcept
{
    if (&other != this) {
        delete[] items_;
        count_ = std::exchange(other.count_, 0);
        items_ = std::exchange(other.items_, nullptr);
    }
    return *this;
}

bool BufferArray::SetAt(DWORD index, const SizedBuffer& buffer)
{
    if (index >= count_)
        return false;
    items_[index] = buffer;
    return items_[index].GetSize() == buffer.GetSize();
}

SizedBuffer BufferArray::GetAt(DWORD index) const
{
    return ColumnAt(index);
}

const SizedBuffer& BufferArray::ColumnAt(DWORD index) const
{
    return index < count_ ? items_[index] : kEmptyBuffer;
}

bool BufferArray::SetDWordAt(DWORD index, DWORD value)
{
    return SetAt(index, SizedBuffer(&value, sizeof value));
}

bool BufferArray::GetDWordAt(DWORD index, DWORD* value) const
{
    const SizedBuffer& column = ColumnAt(index);
    if (column.GetSize() != sizeof *value)
        return false;
    std::memcpy(value, column.GetData(), sizeof *value);
    return true;
}

bool BufferArray::SetLongAt(DWORD index, LONG value)
{
    return SetAt(index, SizedBuffer(&value, sizeof value));
}

bool BufferArray::GetLongAt(DWORD index, LONG* value) const
{
    const SizedBuffer& column = ColumnAt(index);
    if (column.GetSize() != sizeof *value)
        return false;
    std::memcpy(value, column.GetData(), sizeof *value);
    return true;
}

bool BufferArray::SetPointerAt(DWORD index, const void* pointer)
{
    return SetAt(index, SizedBuffer(&pointer, sizeof pointer));
}

void* BufferArray::GetPointerAt(DWORD index) const
{
    const SizedBuffer& column = ColumnAt(index);
    void* pointer = nullptr;
    if (column.GetSize() == sizeof pointer)
        std::memcpy(&pointer, column.GetData(), sizeof pointer);
    return pointer;
}

// ---------------------------------------------------------------------------------------
// KeyedRowTable

class KeyedRowTable::ReadScope {
public:
    explicit ReadScope(KeyedRowTable& table) : table_(table) { table_.EnterRead(); }
    ~ReadScope() { table_.LeaveRead(); }
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

private:
    KeyedRowTable& table_;
};

class KeyedRowTable::WriteScope {
public:
    explicit WriteScope(KeyedRowTable& table) : table_(table) { table_.writerLock_.Lock(); }
    ~WriteScope() { table_.writerLock_.Unlock(); }
    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;

private:
    KeyedRowTable& table_;
};

KeyedRowTable::KeyedRowTable(std::int32_t columns, std::int32_t buckets)
    : columnCount_(columns > 0 ? columns : 0), bucketCount_(buckets > 0 ? buckets : 1)
{
    for (std::int32_t c = 0; c < columnCount_; ++c)
        columnIndexes_.emplace_back(new PointerList[static_cast<std::size_t>(bucketCount_)]);
    readerGuard_.Unlock();
    writerLock_.Unlock();
}

KeyedRowTable::~KeyedRowTable()
{
    columnIndexes_.clear();
    while (rows_.GetCount() > 0)
        delete static_cast<BufferArray*>(rows_.RemoveHead());
    readerGuard_.Close();
    writerLock_.Close();
}

DWORD KeyedRowTable::ColumnHash(const SizedBuffer& value, std::int32_t buckets)
{
    DWORD sum = 0;
    const BYTE* bytes = value.GetData();
    for (DWORD i = 0; i < value.GetSize(); ++i)
        sum += (i + 1) * bytes[i];
    return buckets > 0 ? sum % static_cast<DWORD>(buckets) : 0;
}

// The first reader holds the guard while it waits for the writer lock, so no other reader
// can slip in beside a writer that is still at work.
void KeyedRowTable::EnterRead()
{
    readerGuard_.Lock();
    if (readers_++ == 0)
        writerLock_.Lock();
    readerGuard_.Unlock();
}

void KeyedRowTable::LeaveRead()
{
    readerGuard_.Lock();
    if (--readers_ == 0)
        writerLock_.Unlock();
    readerGuard_.Unlock();
}

PointerList& KeyedRowTable::Bucket(std::int32_t column, const SizedBuffer& value)
{
    return columnIndexes_[static_cast<std::size_t>(column)][ColumnHash(value, bucketCount_)];
}

BufferArray* KeyedRowTable::FindLocked(std::int32_t column, const SizedBuffer& key)
{
    if (column < 0 || column >= columnCount_)
        return nullptr;
    // Buckets hold rows only; readers walk them together, so nothing is unlinked here.
    for (PointerList::Node* node = Bucket(column, key).GetHead(); node; node = node->next) {
        auto* row = static_cast<BufferArray*>(node->item);
        if (row && row->ColumnAt(static_cast<DWORD>(column)) == key)
            return row;
    }
    return nullptr;
}

bool KeyedRowTable::InsertLocked(const BufferArray& row)
{
    auto* copy = new (std::nothrow) BufferArray(row);
    if (!copy || copy->GetCount() != row.GetCount() || !rows_.AddTail(copy)) {
        delete copy;
        return false;
    }
    for (std::int32_t c = 0; c < columnCount_; ++c) {
        if (!Bucket(c, copy->ColumnAt(static_cast<DWORD>(c))).AddTail(copy)) {
            // Take the row out of the buckets it reached, so that none keeps a freed row.
            UnlinkLocked(copy);
            delete copy;
            return false;
        }
    }
    ++rowCount_;
    return true;
}

void KeyedRowTable::UnlinkLocked(BufferArray* row)
{
    for (std::int32_t c = 0; c < columnCount_; ++c)
        Bucket(c, row->ColumnAt(static_cast<DWORD>(c))).RemoveItem(row);
    rows_.RemoveItem(row);
}

std::int32_t KeyedRowTable::GetRowCount()
{
    ReadScope scope(*this);
    return rowCount_;
}

std::vector<BufferArray> KeyedRowTable::Snapshot()
{
    ReadScope scope(*this);
    std::vector<BufferArray> rows;
    rows.reserve(static_cast<std::size_t>(rowCount_));
    for (PointerList::Node* node = rows_.GetHead(); node; node = node->next)
        rows.push_back(*static_cast<const BufferArray*>(node->item));
    return rows;
}

bool KeyedRowTable::Insert(const BufferArray& row)
{
    WriteScope scope(*this);
    return InsertLocked(row);
}

bool KeyedRowTable::FindOrInsert(std::int32_t column, const SizedBuffer& key, BufferArray* foundRow,
                                 const BufferArray& newRow, bool* found)
{
    if (found)
        *found = false;
    if (column < 0 || column >= columnCount_)
        return false;
    WriteScope scope(*this);
    if (BufferArray* row = FindLocked(column, key)) {
        if (foundRow)
            *foundRow = *row;
        if (found)
            *found = true;
        return true;
    }
    return InsertLocked(newRow);
}

BufferArray KeyedRowTable::Remove(std::int32_t column, const SizedBuffer& key)
{
    WriteScope scope(*this);
    BufferArray* row = FindLocked(column, key);
    if (!row)
        return BufferArray();
    UnlinkLocked(row);
    --rowCount_;
    BufferArray removed(std::move(*row));
    delete row;
    return removed;
}

BufferArray KeyedRowTable::Lookup(std::int32_t column, const SizedBuffer& key)
{
    ReadScope scope(*this);
    const BufferArray* row = FindLocked(column, key);
    return row ? *row : BufferArray();
}

std::vector<BufferArray> KeyedRowTable::TakeAll()
{
    WriteScope scope(*this);
    std::vector<BufferArray> taken;
    taken.reserve(static_cast<std::size_t>(rowCount_));
    // Each row is unlinked by its own pointer, so rows that share a value are all taken.
    while (rows_.GetCount() > 0) {
        auto* row = static_cast<BufferArray*>(rows_.GetHead()->item);
        UnlinkLocked(row);
        taken.push_back(std::move(*row));
        delete row;
    }
    rowCount_ = 0;
    return taken;
}

// ---------------------------------------------------------------------------------------
// LockedPointerQueue

LockedPointerQueue::LockedPointerQueue()
{
    listLock_.Unlock();
}

LockedPointerQueue::~LockedPointerQueue()
{
    listLock_.Close();
    signalLock_.Close();
    items_.RemoveAll();
}

bool LockedPointerQueue::IsOpen()
{
    listLock_.Lock();
    bool open = open_ != 0;
    listLock_.Unlock();
    return open;
}

void LockedPointerQueue::Clear()
{
    listLock_.Lock();
    items_.RemoveAll();
    listLock_.Unlock();
}

// ---------------------------------------------------------------------------------------
// CountedString

namespace {

// A zero-terminated copy of length bytes of text, or null when it cannot be allocated.
char* CopyText(const char* text, std::size_t length)
{
    char* copy = new (std::nothrow) char[length + 1];
    if (!copy)
        return nullptr;
    if (length)
        std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

std::size_t LengthOf(const char* text)
{
    if (!text)
        return 0;
    std::size_t length = std::strlen(text);
    return length < static_cast<std::size_t>(INT32_MAX) ? length : 0;
}

}  // namespace

CountedString::CountedString(const char* text)
{
    std::size_t length = LengthOf(text);
    Take(CopyText(text ? text : "", length), static_cast<std::int32_t>(length));
}

CountedString::CountedString(const CountedString& other) : CountedString(other.GetText())
{
}

CountedString::CountedString(CountedString&& other) noexcept
    : length_(std::exchange(other.length_, 0)), text_(std::exchange(other.text_, nullptr))
{
}

CountedString& CountedString::operator=(const char* text)
{
    // Copied before the old text is freed: text may point into it.
    std::size_t length = LengthOf(text);
    char* copy = CopyText(text ? text : "", length);
    delete[] text_;
    Take(copy, static_cast<std::int32_t>(length));
    return *this;
}

CountedString& CountedString::operator=(const CountedString& other)
{
    if (&other != this)
        *this = other.GetText();
    return *this;
}

CountedString& CountedString::operator=(CountedString&& other) noexcept
{
    if (&other != this) {
        delete[] text_;
        length_ = std::exchange(other.length_, 0);
        text_ = std::exchange(other.text_, nullptr);
    }
    return *this;
}

CountedString CountedString::Concatenate(const CountedString& other) const
{
    std::size_t length = static_cast<std::size_t>(length_) + static_cast<std::size_t>(other.length_);
    CountedString joined;
    if (length >= static_cast<std::size_t>(INT32_MAX))
        return joined;
    char* text = new (std::nothrow) char[length + 1];
    if (!text)
        return joined;
    std::memcpy(text, GetText(), static_cast<std::size_t>(length_));
    std::memcpy(text + length_, other.GetText(), static_cast<std::size_t>(other.length_) + 1);
    delete[] joined.text_;
    joined.Take(text, static_cast<std::int32_t>(length));
    return joined;
}

void CountedString::Take(char* text, std::int32_t length)
{
    text_ = text;
    length_ = text ? length : 0;
}
