#include "maintenance/exchange/ImageDBBlockFile.h"

#include <cstring>
#include <unordered_set>

std::uint32_t ReadU32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::int32_t ReadI32(const std::uint8_t* p) { return static_cast<std::int32_t>(ReadU32(p)); }

std::uint16_t ReadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

std::uint64_t ReadU64(const std::uint8_t* p) { return ReadU32(p) | std::uint64_t(ReadU32(p + 4)) << 32; }

void CImageDBBlockFile::SetSignature(const std::uint8_t signature[8]) { std::memcpy(signature_, signature, 8); }

int CImageDBBlockFile::Fail(const std::string& message)
{
    error_ = message;
    return kIoError;
}

bool CImageDBBlockFile::ReadAt(std::uint64_t offset, void* data, std::uint64_t length)
{
    if (offset > fileSize_ || length > fileSize_ - offset)
        return false;
    file_.clear();
    file_.seekg(static_cast<std::streamoff>(offset));
    file_.read(static_cast<char*>(data), static_cast<std::streamsize>(length));
    return static_cast<std::uint64_t>(file_.gcount()) == length;
}

int CImageDBBlockFile::Open(const std::string& path, int mode)
{
    Close();
    error_.clear();
    if (!(mode & kModeReadOnly))
        return kReadOnly;
    file_.open(path, std::ios::binary);
    if (!file_.is_open())
        return kCannotOpen;
    file_.seekg(0, std::ios::end);
    fileSize_ = static_cast<std::uint64_t>(file_.tellg());
    header_.assign(kHeaderSize, 0);
    int result = kOk;
    if (!ReadAt(0, header_.data(), kHeaderSize))
        result = Fail("the file is shorter than its header");
    else if ((mode & kModeVerifySignature) && std::memcmp(header_.data(), signature_, 8) != 0)
        result = kBadSignature;
    if (result == kOk) {
        blockCount_ = ReadI32(&header_[8]);
        const std::int64_t userLength = ReadI32(&header_[28]);
        if (blockCount_ < 0)
            result = Fail("the block count is negative");
        else if (userLength < 0 || std::uint64_t(userLength) > fileSize_ - kHeaderSize)
            result = Fail("the user area lies outside the file");
        else {
            header_.resize(kHeaderSize + std::uint64_t(userLength));
            ReadAt(kHeaderSize, header_.data() + kHeaderSize, std::uint64_t(userLength));
            firstPage_ = kHeaderSize + std::uint64_t(userLength);
            result = CheckFreeList();
        }
    }
    if (result == kOk && blockCount_ > 0) {
        const std::uint8_t* data = nullptr;
        std::int32_t tag = 0, length = 0;
        if (GetBlock(0, data, tag, length) == kOk)
            ReleaseBlock(0);
    }
    if (result != kOk)
        Close();
    return result;
}

int CImageDBBlockFile::Close()
{
    if (!file_.is_open())
        return kNotOpen;
    file_.close();
    cache_.clear();
    released_.clear();
    cachedBytes_ = 0;
    page_.clear();
    pageLoaded_ = false;
    header_.clear();
    blockCount_ = 0;
    return kOk;
}

int CImageDBBlockFile::GetUserArea(const std::uint8_t*& data, std::int32_t& length) const
{
    if (!file_.is_open())
        return kNotOpen;
    data = header_.data() + kHeaderSize;
    length = static_cast<std::int32_t>(header_.size() - kHeaderSize);
    return kOk;
}

// Walks the page chain from the first page; a chain that loops or leaves the file is damage.
int CImageDBBlockFile::LoadPageFor(std::int32_t index)
{
    if (pageLoaded_ && index >= pageFirst_ && index <= pageLast_)
        return kOk;
    pageLoaded_ = false;
    std::unordered_set<std::uint64_t> seen;
    std::uint64_t offset = firstPage_;
    for (;;) {
        if (!seen.insert(offset).second)
            return Fail("the index pages form a cycle");
        std::uint8_t head[kPageHeaderSize];
        if (!ReadAt(offset, head, kPageHeaderSize))
            return Fail("an index page lies outside the file");
        const std::int64_t count = ReadI32(head);
        const std::int32_t first = ReadI32(head + 4), last = ReadI32(head + 8);
        const std::int64_t next = ReadI32(head + 12);
        if (count < 0 || std::uint64_t(count) * kEntrySize > fileSize_ - offset - kPageHeaderSize)
            return Fail("an index page's entry count exceeds the file");
        if (last == -1 || last >= index) {
            if (first < 0 || index < first || std::int64_t(index) - first >= count || last >= first + count)
                return Fail("the index pages do not describe block " + std::to_string(index));
            std::vector<std::uint8_t> raw(std::size_t(count) * kEntrySize);
            ReadAt(offset + kPageHeaderSize, raw.data(), raw.size());
            page_.resize(std::size_t(count));
            for (std::size_t i = 0; i < page_.size(); ++i) {
                const std::uint8_t* p = &raw[i * kEntrySize];
                page_[i] = {ReadI32(p), ReadI32(p + 4), ReadI32(p + 8), ReadI32(p + 12), ReadI32(p + 16)};
            }
            pageFirst_ = first;
            pageLast_ = last;
            pageLoaded_ = true;
            return kOk;
        }
        if (next <= 0)
            return Fail("the index pages end before block " + std::to_string(index));
        offset = std::uint64_t(next);
    }
}

int CImageDBBlockFile::ReadEntry(std::int32_t index, Entry& entry)
{
    if (index < 0 || index >= blockCount_)
        return Fail("block " + std::to_string(index) + " is outside the block table");
    if (int result = LoadPageFor(index); result != kOk)
        return result;
    entry = page_[std::size_t(index - pageFirst_)];
    return kOk;
}

int CImageDBBlockFile::CheckFreeList()
{
    std::int32_t index = ReadI32(&header_[16]);
    std::unordered_set<std::int32_t> seen;
    while (index != -1) {
        if (!seen.insert(index).second)
            return Fail("the free list forms a cycle");
        Entry entry;
        if (int result = ReadEntry(index, entry); result != kOk)
            return result;
        index = entry.nextFree;
    }
    return kOk;
}

int CImageDBBlockFile::GetBlock(std::int32_t index, const std::uint8_t*& data, std::int32_t& tag,
                                std::int32_t& length)
{
    if (!file_.is_open())
        return kNotOpen;
    auto hit = cache_.find(index);
    if (hit == cache_.end()) {
        Entry entry;
        if (int result = ReadEntry(index, entry); result != kOk)
            return result;
        if (entry.length == 0)
            return kNoBlock;
        if (entry.offset < 0 || entry.length < 0 || entry.allocated < entry.length + kBlockHeaderSize ||
            std::uint64_t(entry.offset) + kBlockHeaderSize + std::uint64_t(entry.length) > fileSize_)
            return Fail("block " + std::to_string(index) + " lies outside the file");
        Evict();
        Cached cached;
        cached.buffer.resize(kBlockHeaderSize + std::size_t(entry.length));
        if (!ReadAt(std::uint64_t(entry.offset), cached.buffer.data(), cached.buffer.size()))
            return Fail("block " + std::to_string(index) + " cannot be read");
        cached.length = static_cast<std::int32_t>(entry.length);
        cachedBytes_ += std::uint64_t(entry.length);
        hit = cache_.emplace(index, std::move(cached)).first;
    }
    Cached& cached = hit->second;
    ++cached.pins;
    tag = ReadI32(cached.buffer.data());
    length = cached.length;
    data = cached.buffer.data() + kBlockHeaderSize;
    return kOk;
}

int CImageDBBlockFile::ReleaseBlock(std::int32_t index)
{
    auto hit = cache_.find(index);
    if (hit == cache_.end() || hit->second.pins == 0)
        return kNoBlock;
    if (--hit->second.pins == 0)
        released_.push_back(index);
    Evict();
    return kOk;
}

// Drops the least recently released blocks while the data held exceeds the budget; an index
// queued twice or pinned again since is passed over.
void CImageDBBlockFile::Evict()
{
    while (cachedBytes_ > budget_ && !released_.empty()) {
        const std::int32_t index = released_.front();
        released_.pop_front();
        auto hit = cache_.find(index);
        if (hit == cache_.end() || hit->second.pins != 0)
            continue;
        cachedBytes_ -= std::uint64_t(hit->second.length);
        cache_.erase(hit);
    }
}
