#include "platform/xbase/Memo.h"

#include "platform/xbase/Format.h"
#include "platform/xbase/XBase.h"

#include <algorithm>
#include <cstring>
#include <vector>
#include <zlib.h>

namespace xbase {

namespace {

constexpr char kCompressMark = 'Z';
// zlib cannot expand data by more than about 1032 times; a stated length beyond that is damage.
constexpr std::uint64_t kMaxInflation = 1100;
// The first output block of an entry that is inflated.
constexpr std::size_t kFirstOutput = 1 << 16;
// The runs read ahead: under a hold, where a walk reads entries in about the order they were
// written; and for one entry alone, its header with as much of a short entry as one block holds.
constexpr std::size_t kHoldRun = 1 << 16;
constexpr std::size_t kCallRun = 512;

std::uint64_t FirstBlock(unsigned blockSize)
{
    return (MemoFile::kHeaderSize + blockSize - 1) / blockSize;
}

} // namespace

struct ZlibStreams {
    // Short entries (most memos) go through a deflater of a small window and hash, which a reset
    // clears in a fraction of the time the default one takes; any inflater reads both.
    static constexpr std::size_t kShort = 1024;
    z_stream deflaters[2]{}; // short entries, others
    z_stream inflater{};
    bool deflaterReady[2] = {false, false};
    bool inflaterReady = false;

    ~ZlibStreams()
    {
        for (int i = 0; i < 2; ++i)
            if (deflaterReady[i])
                deflateEnd(&deflaters[i]);
        if (inflaterReady)
            inflateEnd(&inflater);
    }

    // The whole of in compressed into out (sized by the caller to compressBound); false on failure.
    bool compress(const char* in, std::size_t size, char* out, std::size_t& outSize)
    {
        const int which = size <= kShort ? 0 : 1;
        z_stream& deflater = deflaters[which];
        if (!deflaterReady[which]) {
            int rc = which == 0 ? deflateInit2(&deflater, Z_BEST_SPEED, Z_DEFLATED, 10, 1, Z_DEFAULT_STRATEGY)
                                : deflateInit(&deflater, Z_DEFAULT_COMPRESSION);
            if (rc != Z_OK)
                return false;
            deflaterReady[which] = true;
        } else if (deflateReset(&deflater) != Z_OK) {
            return false;
        }
        deflater.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
        deflater.avail_in = static_cast<uInt>(size);
        deflater.next_out = reinterpret_cast<Bytef*>(out);
        deflater.avail_out = static_cast<uInt>(outSize);
        if (deflate(&deflater, Z_FINISH) != Z_STREAM_END)
            return false;
        outSize = deflater.total_out;
        return true;
    }

    // Exactly length bytes from one complete zlib stream into out; false otherwise. The output
    // grows as the stream delivers it, so that a damaged entry's stated length is never
    // allocated before its bytes are there.
    bool inflate(const char* in, std::size_t size, std::string& out, std::size_t length)
    {
        if (!inflaterReady) {
            if (inflateInit(&inflater) != Z_OK)
                return false;
            inflaterReady = true;
        } else if (inflateReset(&inflater) != Z_OK) {
            return false;
        }
        inflater.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
        inflater.avail_in = static_cast<uInt>(size);
        out.assign(std::min<std::size_t>(length, kFirstOutput), '\0');
        int z = Z_OK;
        while (z == Z_OK) {
            std::size_t done = inflater.total_out;
            if (done == out.size()) {
                if (out.size() == length)
                    break;
                out.resize(std::min(length, out.size() * 2));
            }
            inflater.next_out = reinterpret_cast<Bytef*>(out.data() + done);
            inflater.avail_out = static_cast<uInt>(out.size() - done);
            z = ::inflate(&inflater, Z_NO_FLUSH);
            if (z == Z_BUF_ERROR && inflater.avail_out == 0)
                z = Z_OK; // the output was full: it grows
        }
        return z == Z_STREAM_END && inflater.total_out == length;
    }
};

MemoFile::MemoFile() : zlib_(std::make_unique<ZlibStreams>()) {}

MemoFile::~MemoFile() = default;

int MemoFile::open(const std::string& path, bool writable)
{
    dropCache();
    if (!file_.open(path, writable))
        return e4open;
    char header[kHeaderSize];
    if (!file_.size(size_) || size_ < kHeaderSize || !file_.read(0, header, kHeaderSize)) {
        file_.close();
        return e4memo;
    }
    blockSize_ = (static_cast<unsigned char>(header[6]) << 8) | static_cast<unsigned char>(header[7]);
    compress_ = header[8] == kCompressMark;
    if (blockSize_ == 0) {
        file_.close();
        return e4memo;
    }
    // Never trust the stored next block to lie beyond every entry: append after the file's end.
    std::uint64_t stored = GetBE32(header);
    std::uint64_t end = (size_ + blockSize_ - 1) / blockSize_;
    nextBlock_ = std::max({stored, end, FirstBlock(blockSize_)});
    return r4success;
}

int MemoFile::create(const std::string& path, unsigned blockSize, bool compress)
{
    if (blockSize == 0 || blockSize > 65535)
        return e4parm;
    dropCache();
    if (!file_.create(path, false) || !file_.truncate(0))
        return e4create;
    blockSize_ = blockSize;
    compress_ = compress;
    nextBlock_ = FirstBlock(blockSize);
    size_ = 0;
    int rc = writeHeader();
    // The blocks that the header covers are zeros up to the first entry.
    if (rc == r4success && !file_.truncate(nextBlock_ * blockSize_))
        rc = e4write;
    size_ = nextBlock_ * blockSize_;
    if (rc != r4success)
        file_.close();
    return rc;
}

int MemoFile::writeHeader()
{
    char header[kHeaderSize] = {};
    PutBE32(header, static_cast<std::uint32_t>(nextBlock_));
    header[6] = static_cast<char>(blockSize_ >> 8);
    header[7] = static_cast<char>(blockSize_ & 0xFF);
    header[8] = compress_ ? kCompressMark : 0;
    if (!file_.write(0, header, kHeaderSize))
        return e4write;
    size_ = std::max<std::uint64_t>(size_, kHeaderSize);
    return r4success;
}

int MemoFile::readRaw(std::uint32_t block, std::uint32_t& type, std::string& bytes, std::uint64_t hold) const
{
    bytes.clear();
    type = kTypeText;
    if (block == 0)
        return r4success;
    std::uint64_t offset = std::uint64_t{block} * blockSize_;
    std::uint64_t size = size_;
    // Entries that other openers added lie past the size this one knew.
    if (shared_ && offset + 8 > size && !file_.size(size))
        return e4memo;
    if (block < FirstBlock(blockSize_) || offset + 8 > size)
        return e4memo;
    // Without a hold the run read with the entry's header serves this call only: most entries
    // are short, and come with one read instead of two.
    const std::uint64_t used = hold == kUncached ? kOneCall : hold;
    char head[8];
    int rc = fetch(offset, head, 8, size, used) ? r4success : e4memo;
    if (rc == r4success)
        type = GetBE32(head);
    std::uint64_t length = rc == r4success ? GetBE32(head + 4) : 0;
    if (rc == r4success && length > size - offset - 8)
        rc = e4memo;
    if (rc == r4success) {
        bytes.resize(length);
        if (length > 0 && !fetch(offset + 8, bytes.data(), length, size, used))
            rc = e4memo;
    }
    if (hold == kUncached)
        dropCache();
    if (rc != r4success)
        bytes.clear();
    return rc;
}

bool MemoFile::fetch(std::uint64_t offset, char* out, std::size_t n, std::uint64_t size, std::uint64_t hold) const
{
    if (runHold_ != hold || offset < runStart_ || offset + n > runStart_ + run_.size()) {
        const std::size_t want = hold == kOneCall ? kCallRun : kHoldRun;
        if (n > want / 2 || offset >= size || size - offset < n)
            return file_.read(offset, out, n);
        const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(want, size - offset));
        runHold_ = kUncached;
        run_.resize(length);
        if (!file_.read(offset, run_.data(), length))
            return file_.read(offset, out, n);
        runStart_ = offset;
        runHold_ = hold;
    }
    std::memcpy(out, run_.data() + (offset - runStart_), n);
    return true;
}

int MemoFile::read(std::uint32_t block, std::string& out, std::uint64_t hold) const
{
    std::uint32_t type = 0;
    std::string stored;
    int rc = readRaw(block, type, stored, hold);
    if (rc != r4success || !(type & kCompressed)) {
        out = rc == r4success ? std::move(stored) : std::string();
        return rc;
    }
    out.clear();
    if (stored.size() < 4)
        return e4memo;
    std::uint64_t length = GetBE32(stored.data());
    std::uint64_t packed = stored.size() - 4;
    if (length > packed * kMaxInflation + 64)
        return e4memo;
    if (!zlib_->inflate(stored.data() + 4, packed, out, length)) {
        out.clear();
        return e4memo;
    }
    return r4success;
}

int MemoFile::write(const char* data, std::size_t size, bool binary, std::uint32_t& block)
{
    if (size == 0) {
        block = 0;
        return r4success;
    }
    if (size > 0xFFFFFFF0u)
        return e4memo;
    std::uint32_t type = binary ? kTypeBinary : kTypeText;
    // The stored bytes are made where the entry is written from: a thumbnail is one of these per
    // record, and a buffer of its own for each step cost more than the write.
    if (compress_) {
        std::size_t bound = compressBound(static_cast<uLong>(size));
        char* packed = entryBytes(4 + bound);
        PutBE32(packed, static_cast<std::uint32_t>(size));
        if (zlib_->compress(data, size, packed + 4, bound) && 4 + bound < size)
            return putEntry(type | kCompressed, 4 + bound, block);
    }
    std::memcpy(entryBytes(size), data, size);
    return putEntry(type, size, block);
}

int MemoFile::writeRaw(std::uint32_t type, const std::string& bytes, std::uint32_t& block)
{
    if (bytes.empty() && !(type & kCompressed)) {
        block = 0;
        return r4success;
    }
    if (!bytes.empty())
        std::memcpy(entryBytes(bytes.size()), bytes.data(), bytes.size());
    return putEntry(type, bytes.size(), block);
}

char* MemoFile::entryBytes(std::size_t length)
{
    if (entry_.size() < kEntryHead + length)
        entry_.resize(kEntryHead + length);
    return entry_.data() + kEntryHead;
}

int MemoFile::putEntry(std::uint32_t type, std::size_t length, std::uint32_t& block)
{
    int rc = r4success;
    if (!shared_ || lockKept_) {
        rc = append(type, length, block);
    } else if (!file_.lock(kMemoLockByte, 1, true, true)) {
        rc = e4lock;
    } else {
        // Other openers add entries too: the next free block is read again under the file's lock.
        char next[4];
        std::uint64_t size = 0;
        rc = file_.read(0, next, 4) && file_.size(size) ? r4success : e4read;
        if (rc == r4success) {
            size_ = size;
            nextBlock_ = std::max(
                {std::uint64_t{GetBE32(next)}, (size + blockSize_ - 1) / blockSize_, FirstBlock(blockSize_)});
            rc = append(type, length, block);
        }
        // Blocks taken for gathered entries stay this opener's until they are written.
        if (rc == r4success && (keepLock_ || gathering_))
            lockKept_ = true;
        else
            file_.unlock(kMemoLockByte, 1);
    }
    // A rare large entry does not keep its room for the file's lifetime.
    if (entry_.size() > kKeptEntry)
        std::vector<char>().swap(entry_);
    return rc;
}

int MemoFile::writeGathered()
{
    if (gathered_.empty())
        return r4success;
    const std::uint64_t offset = gatherStart_ * blockSize_;
    const bool ok = file_.write(offset, gathered_.data(), gathered_.size());
    size_ = std::max<std::uint64_t>(size_, offset + gathered_.size());
    gathered_.clear();
    if (gathered_.capacity() > kGatherLimit * 2)
        std::vector<char>().swap(gathered_);
    if (!ok)
        return e4write;
    if (lockKept_ || !headerBehind_)
        return r4success; // the header follows when the lock goes
    headerBehind_ = false;
    char next[4];
    PutBE32(next, static_cast<std::uint32_t>(nextBlock_));
    return file_.write(0, next, 4) ? r4success : e4write;
}

int MemoFile::releaseLock()
{
    int rc = writeGathered();
    if (!lockKept_)
        return rc;
    if (headerBehind_ && rc == r4success) {
        char next[4];
        PutBE32(next, static_cast<std::uint32_t>(nextBlock_));
        rc = file_.write(0, next, 4) ? r4success : e4write;
        headerBehind_ = false;
    }
    file_.unlock(kMemoLockByte, 1);
    lockKept_ = false;
    return rc;
}

// The entry made in entry_ (total bytes, whole blocks) joins those gathered at the end of the file.
int MemoFile::gatherEntry(std::size_t total, std::uint32_t& block)
{
    if (!gathered_.empty() && gatherStart_ + gathered_.size() / blockSize_ != nextBlock_) {
        // Blocks were taken past the gathered ones (never while the lock is kept): those go first.
        if (int rc = writeGathered(); rc != r4success)
            return rc;
    }
    if (gathered_.empty())
        gatherStart_ = nextBlock_;
    gathered_.insert(gathered_.end(), entry_.data(), entry_.data() + total);
    block = static_cast<std::uint32_t>(nextBlock_);
    nextBlock_ += total / blockSize_;
    headerBehind_ = true;
    return gathered_.size() >= kGatherLimit ? writeGathered() : r4success;
}

// The entry's bytes lie in entry_ after its header's room.
int MemoFile::append(std::uint32_t type, std::size_t length, std::uint32_t& block)
{
    dropCache();
    const std::size_t used = kEntryHead + length;
    std::uint64_t blocks = (used + blockSize_ - 1) / blockSize_;
    if (nextBlock_ + blocks > 0xFFFFFFFFull)
        return e4memo; // block numbers are 32-bit
    std::uint64_t offset = nextBlock_ * blockSize_;
    const std::size_t total = static_cast<std::size_t>(blocks * blockSize_);
    if (entry_.size() < total)
        entry_.resize(total);
    PutBE32(entry_.data(), type);
    PutBE32(entry_.data() + 4, static_cast<std::uint32_t>(length));
    std::memset(entry_.data() + used, 0, total - used);
    if (gathering_)
        return gatherEntry(total, block);
    if (!file_.write(offset, entry_.data(), total))
        return e4write;
    block = static_cast<std::uint32_t>(nextBlock_);
    nextBlock_ += blocks;
    size_ = std::max(size_, offset + total);
    if (lockKept_) {
        headerBehind_ = true;
        return r4success;
    }
    char next[4];
    PutBE32(next, static_cast<std::uint32_t>(nextBlock_));
    return file_.write(0, next, 4) ? r4success : e4write;
}

} // namespace xbase
