#include "core/MappedRecordFile.h"

#include "platform/base/Time.h"

#include <cstring>

namespace {

// Offsets and sizes are 32-bit, so no record lies beyond this.
constexpr std::uint64_t kLargestFile = std::uint64_t{1} << 33;

void Put32(BYTE* at, std::int32_t value)
{
    std::memcpy(at, &value, 4);
}

} // namespace

MappedRecordFile::MappedRecordFile() : signature_{0xB99EEBB9u, 0xD1B99EEBu} {}

void MappedRecordFile::SetSignature(DWORD first, DWORD second)
{
    signature_[0] = first;
    signature_[1] = second;
    if (writer_.IsOpen() && !(flags_ & kOpenCheckSignature))
        writer_.WriteAt(0, signature_, sizeof(signature_));
}

int MappedRecordFile::Create(const std::string& path, int dataSize)
{
    Close();
    if (dataSize < 0 || writer_.Open(path, true) != ERROR_SUCCESS)
        return -3;
    const std::uint64_t blockAt = std::uint64_t{kHeaderBytes} + static_cast<std::uint64_t>(dataSize);
    const std::uint64_t blockBytes = kBlockHeadBytes + std::uint64_t{kEntryBytes} * recordsPerBlock_;
    const std::uint64_t total = blockAt + blockBytes;
    BYTE header[kHeaderBytes] = {};
    std::memcpy(header, signature_, sizeof(signature_));
    Put32(header + 8, 0);
    Put32(header + 12, static_cast<std::int32_t>(blockAt));
    Put32(header + 16, -1);
    Put32(header + 20, -1);
    Put32(header + 24, static_cast<std::int32_t>(total));
    Put32(header + 28, dataSize);
    Put32(header + 32, static_cast<std::int32_t>(kHeaderBytes));
    std::string block(static_cast<std::size_t>(blockBytes), '\0');
    auto* head = reinterpret_cast<BYTE*>(block.data());
    Put32(head, recordsPerBlock_);
    Put32(head + 4, 0);
    Put32(head + 8, -1);
    Put32(head + 12, 0);
    if (total > static_cast<std::uint64_t>(INT32_MAX) || writer_.GrowTo(total) != ERROR_SUCCESS ||
        writer_.WriteAt(0, header, sizeof(header)) != ERROR_SUCCESS ||
        writer_.WriteAt(blockAt, block.data(), block.size()) != ERROR_SUCCESS ||
        view_.Open(path, 0, 0, kLargestFile) != ERROR_SUCCESS) {
        Close();
        return -3;
    }
    path_ = path;
    flags_ = 0;
    return 0;
}

int MappedRecordFile::Open(const std::string& path, int flags)
{
    Close();
    const bool writable = !(flags & kOpenReadOnly);
    if ((writable && writer_.Open(path, false) != ERROR_SUCCESS) ||
        view_.Open(path, 0, 0, kLargestFile) != ERROR_SUCCESS) {
        Close();
        return -1;
    }
    if ((flags & kOpenCheckSignature) &&
        (!view_.Ensure(sizeof(signature_)) || std::memcmp(view_.Data(), signature_, sizeof(signature_)) != 0)) {
        Close();
        return -1;
    }
    path_ = path;
    flags_ = flags;
    return 0;
}

bool MappedRecordFile::Read32(std::uint64_t at, std::int32_t* value)
{
    if (at > view_.Size() || view_.Size() - at < 4 || !view_.Ensure(at + 4))
        return false;
    std::memcpy(value, view_.Data() + at, 4);
    return true;
}

// Follows the index blocks to the entry of the record. A chain that comes back on itself ends
// after as many blocks as the file could hold.
bool MappedRecordFile::FindEntry(std::int32_t index, std::uint64_t* entry)
{
    std::int32_t offset = 0;
    if (!Read32(12, &offset) || offset <= 0)
        return false;
    std::uint64_t block = static_cast<std::uint64_t>(offset);
    for (std::uint64_t steps = 0; steps <= view_.Size() / kBlockHeadBytes; ++steps) {
        std::int32_t capacity = 0, first = 0, last = 0, next = 0;
        if (!Read32(block, &capacity) || !Read32(block + 4, &first) || !Read32(block + 8, &last) ||
            !Read32(block + 12, &next))
            return false;
        if (last < index) {
            if (next <= 0)
                return false;
            block = static_cast<std::uint64_t>(next);
            continue;
        }
        const std::int64_t slot = std::int64_t{index} - first;
        if (slot < 0 || slot >= capacity)
            return false;
        *entry = block + kBlockHeadBytes + static_cast<std::uint64_t>(slot) * kEntryBytes;
        return true;
    }
    return false;
}

int MappedRecordFile::GetRecord(int index, const BYTE** data, int* kind, int* size)
{
    if (!IsOpen())
        return -2;
    std::int32_t count = 0;
    std::uint64_t entry = 0;
    std::int32_t at = 0, length = 0, recordKind = 0;
    if (!Read32(8, &count) || index < 0 || index >= count || !FindEntry(index, &entry) || !Read32(entry, &at) ||
        !Read32(entry + 8, &length) || at < 0 || length < 0)
        return -5;
    const std::uint64_t start = static_cast<std::uint64_t>(at);
    const std::uint64_t end = start + kRecordHeadBytes + static_cast<std::uint64_t>(length);
    if (end > view_.Size() || !view_.Ensure(end) || !Read32(start, &recordKind))
        return -5;
    if (writer_.IsOpen()) {
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        writer_.WriteAt(start + 4, &now, sizeof(now));
    }
    if (data)
        *data = view_.Data() + start + kRecordHeadBytes;
    if (kind)
        *kind = recordKind;
    if (size)
        *size = length;
    return 0;
}

int MappedRecordFile::Close()
{
    view_.Close();
    writer_.Close();
    path_.clear();
    flags_ = 0;
    return 0;
}
