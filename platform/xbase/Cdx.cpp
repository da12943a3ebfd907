#include "platform/xbase/Cdx.h"

#include "platform/xbase/Format.h"
#include "platform/xbase/XBase.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace xbase {

namespace {

constexpr std::uint16_t kFreeMark = 0xFFFF;

} // namespace

// ---- the file

int CdxFile::open(const std::string& path, bool writable)
{
    ++epoch_;
    cache_.clear();
    nodes_.clear();
    nodeBytes_ = 0;
    dirty_.clear();
    marked_ = keepMarked_ = markedAtOpen_ = false;
    if (!file_.open(path, writable))
        return e4open;
    if (!file_.size(size_) || size_ < 3 * kPageSize || size_ % kPageSize != 0 || size_ > 0xFFFFFE00u) {
        close();
        return e4index;
    }
    // Another opener may be writing pages: they are read while it cannot.
    bool locked = lockUpdate(false);
    TagHeader directory;
    int rc = file_.size(size_) ? readHeader(0, directory) : e4index;
    char head[kPageSize];
    char mark[4];
    if (rc == r4success && (rc = readPage(0, head)) == r4success)
        counter_ = GetLE32(head + 8);
    if (rc == r4success && !file_.read(kMarkOffset, mark, sizeof mark))
        rc = e4index;
    if (locked)
        unlockUpdate();
    if (rc != r4success || directory.keyLength != kTagNameLength) {
        close();
        return e4index;
    }
    marked_ = markedAtOpen_ = GetLE32(mark) != 0;
    return r4success;
}

int CdxFile::create(const std::string& path)
{
    ++epoch_;
    cache_.clear();
    nodes_.clear();
    nodeBytes_ = 0;
    dirty_.clear();
    counter_ = 0;
    marked_ = keepMarked_ = markedAtOpen_ = false;
    if (!file_.create(path, false) || !file_.truncate(0))
        return e4create;
    size_ = 0;
    TagHeader directory;
    directory.root = 2 * kPageSize;
    directory.keyLength = kTagNameLength;
    directory.options = 0xE0;
    size_ = 3 * kPageSize;
    int rc = writeHeader(0, directory);
    if (rc != r4success)
        return rc;
    CdxNode root;
    root.attr = 3; // an empty root leaf
    root.keyLength = kTagNameLength;
    char page[kPageSize];
    EncodeNode(root, page);
    return writePage(2 * kPageSize, page, kLeafPage);
}

void CdxFile::close()
{
    if (changing_)
        rollback();
    if (!keepMarked_)
        flushPages();
    abandon();
}

void CdxFile::abandon()
{
    ++epoch_;
    file_.close();
    cache_.clear();
    nodes_.clear();
    nodeBytes_ = 0;
    dirty_.clear();
    changing_ = hold_ = false;
    marked_ = keepMarked_ = false;
    size_ = 0;
}

int CdxFile::writeMark(bool on)
{
    char mark[4];
    PutLE32(mark, on ? 1 : 0);
    if (!file_.write(kMarkOffset, mark, sizeof mark))
        return e4write;
    marked_ = on;
    return r4success;
}

int CdxFile::markFile(const std::string& path)
{
    CdxFile f;
    if (!FileExists(path) || !f.file_.open(path, true))
        return r4success;
    std::uint64_t size = 0;
    if (!f.file_.size(size) || size < 3 * kPageSize)
        return r4success; // not an index that anyone could use as it is
    int rc = f.writeMark(true);
    f.abandon();
    return rc;
}

int CdxFile::setMark()
{
    return marked_ ? r4success : writeMark(true);
}

int CdxFile::keepMarked()
{
    keepMarked_ = true;
    return setMark();
}

int CdxFile::flushPages(bool sync)
{
    // Children before the pages that point to them (those of a kind in file order, so that
    // neighbours go out together), and the directory header (with the change count, and without
    // the mark) last.
    std::vector<std::uint32_t> ranked[kOtherPage + 1];
    bool directory = false;
    for (const auto& [offset, rank] : dirty_) {
        if (offset == 0) {
            directory = true;
            continue;
        }
        const auto* n = nodes_.find(offset);
        ranked[!n ? rank : (*n)->leaf() ? kLeafPage : kInteriorPage].push_back(offset);
    }
    int rc = r4success;
    for (auto& offsets : ranked) {
        std::sort(offsets.begin(), offsets.end());
        if (rc == r4success)
            rc = writeOut(offsets);
        for (std::uint32_t offset : offsets)
            dirty_.erase(offset); // written: a page the next kind may write again beside its own
    }
    dirty_.clear();
    const bool clear = marked_ && !keepMarked_;
    if (rc == r4success && clear && sync && !file_.sync())
        rc = e4write;
    if (rc == r4success && directory)
        rc = writeOut({0});
    if (rc != r4success) {
        cache_.clear();
        nodes_.clear();
        nodeBytes_ = 0;
        return rc;
    }
    if (directory && !keepMarked_)
        marked_ = false;
    return marked_ && !keepMarked_ ? writeMark(false) : r4success;
}

int CdxFile::refresh(bool& changed)
{
    changed = false;
    if (!dirty_.empty())
        return r4success; // this opener's own changes are not written yet: no one else's can be
    char head[kMarkOffset + 4 - 8];
    if (!file_.read(8, head, sizeof head))
        return e4read;
    if (GetLE32(head + (kMarkOffset - 8)) != 0)
        return e4index; // a writer died in the middle of a change
    // Every writer of the family counts its changes in the directory header: the file's length
    // is asked for only when the count moved.
    if (GetLE32(head) != counter_) {
        std::uint64_t size = 0;
        if (!file_.size(size))
            return e4read;
        changed = true;
        ++epoch_;
        cache_.clear();
        nodes_.clear();
        nodeBytes_ = 0;
        counter_ = GetLE32(head);
        if (size % kPageSize != 0 || size < 3 * kPageSize || size > 0xFFFFFE00u)
            return e4index;
        size_ = size;
    }
    return r4success;
}

int CdxFile::countChange()
{
    char head[kPageSize];
    int rc = readPage(0, head);
    if (rc != r4success)
        return rc;
    counter_ = GetLE32(head + 8) + 1;
    PutLE32(head + 8, counter_);
    return writePage(0, head);
}

int CdxFile::begin()
{
    if (int rc = trim(); rc != r4success)
        return rc;
    changing_ = true;
    touched_ = false;
    heldBefore_ = !dirty_.empty();
    sizeBefore_ = size_;
    counterBefore_ = counter_;
    return r4success;
}

void CdxFile::commit()
{
    changing_ = false;
}

// Every page the change wrote is still only in memory: it goes, and the file is read again.
bool CdxFile::rollback()
{
    changing_ = false;
    if (!touched_)
        return true;
    if (heldBefore_)
        return false;
    for (const auto& [offset, rank] : dirty_) {
        cache_.erase(offset);
        forget(offset);
    }
    dirty_.clear();
    ++epoch_;
    size_ = sizeBefore_;
    counter_ = counterBefore_;
    return true;
}

void CdxFile::touch(std::uint32_t offset, Rank rank)
{
    dirty_[offset] = rank;
    touched_ = true;
}

int CdxFile::trim()
{
    const bool pages = cache_.size() >= cacheLimit_;
    const bool nodes = nodeBytes_ >= std::max<std::size_t>(kNodeMemory, cacheLimit_ * kPageSize * 2);
    if ((!pages && !nodes) || changing_)
        return r4success;
    int rc = flushPages(); // every node is then as its page has it
    ++epoch_;
    if (pages)
        cache_.clear();
    if (nodes) {
        // The leaves go: the interior pages above them are few, and every seek passes them.
        nodes_.eraseIf([&](const CdxNode& n) {
            if (!n.leaf())
                return false;
            nodeBytes_ -= std::min(nodeBytes_, n.bytes());
            return true;
        });
    }
    return rc;
}

int CdxFile::readPage(std::uint32_t offset, char* out, bool keep)
{
    if (offset % kPageSize != 0 || std::uint64_t(offset) + kPageSize > size_ || offset == kNoPage)
        return e4index;
    auto it = cache_.find(offset);
    if (it != cache_.end()) {
        std::memcpy(out, it->second.data(), kPageSize);
        return r4success;
    }
    if (nodes_.contains(offset))
        return e4index; // a changed tree page read as something else: the file is damaged
    if (!file_.read(offset, out, kPageSize))
        return e4read;
    if (offset == 0)
        std::memset(out + kMarkOffset, 0, 4); // the mark is written apart
    if (keep)
        cache_[offset].assign(out, kPageSize);
    return r4success;
}

int CdxFile::writePage(std::uint32_t offset, const char* data, Rank rank)
{
    if (offset % kPageSize != 0 || std::uint64_t(offset) + kPageSize > size_)
        return e4index;
    if (nodes_.contains(offset)) {
        forget(offset); // no longer a tree page
        dirty_.erase(offset);
    }
    if (hold_) {
        cache_[offset].assign(data, kPageSize);
        touch(offset, rank);
        return r4success;
    }
    if (!file_.write(offset, data, kPageSize)) {
        cache_.erase(offset);
        return e4write;
    }
    cache_[offset].assign(data, kPageSize);
    return r4success;
}

int CdxFile::allocPage(std::uint32_t& offset)
{
    char head[kPageSize];
    int rc = readPage(0, head);
    if (rc != r4success)
        return rc;
    std::uint32_t free = GetLE32(head + 4);
    char page[kPageSize];
    // A free list that leads anywhere but to a marked free page is dropped, never followed.
    if (free != kNoPage && free != 0 && readPage(free, page) == r4success && GetLE16(page) == kFreeMark) {
        PutLE32(head + 4, GetLE32(page + 4));
        offset = free;
        return writePage(0, head);
    }
    if (free != kNoPage) {
        PutLE32(head + 4, kNoPage);
        if ((rc = writePage(0, head)) != r4success)
            return rc;
    }
    if (size_ + kPageSize > 0xFFFFFE00u)
        return e4write;
    offset = static_cast<std::uint32_t>(size_);
    size_ += kPageSize;
    std::memset(page, 0, kPageSize);
    return writePage(offset, page);
}

int CdxFile::freePage(std::uint32_t offset)
{
    char head[kPageSize];
    int rc = readPage(0, head);
    if (rc != r4success)
        return rc;
    char page[kPageSize] = {};
    PutLE16(page, kFreeMark);
    PutLE32(page + 4, GetLE32(head + 4));
    if ((rc = writePage(offset, page)) != r4success)
        return rc;
    PutLE32(head + 4, offset);
    return writePage(0, head);
}

int CdxFile::readHeader(std::uint32_t offset, TagHeader& out)
{
    char a[kPageSize], b[kPageSize];
    int rc = readPage(offset, a);
    if (rc == r4success)
        rc = readPage(offset + kPageSize, b);
    if (rc != r4success)
        return rc;
    out.root = GetLE32(a);
    out.keyLength = GetLE16(a + 12);
    out.options = static_cast<std::uint8_t>(a[14]);
    out.descending = GetLE16(a + 502) != 0;
    out.complete = a[16] == 'C';
    // The expressions' places and lengths in the pool (the second page), each length with its
    // terminator. Headers this engine wrote before it kept the family's layout have the sum of the
    // two lengths where the filter's place belongs, and the filter right after the key.
    unsigned forPos = GetLE16(a + 504), forLen = GetLE16(a + 506);
    unsigned keyPos = GetLE16(a + 508), keyLen = GetLE16(a + 510);
    out.olderLayout = forLen > 0 && keyPos == 0 && forPos == keyLen + forLen;
    if (out.olderLayout)
        forPos = keyLen;
    if (out.keyLength < 1 || out.keyLength > kMaxKeyLength || out.root % kPageSize != 0 || out.root == 0 ||
        std::uint64_t(out.root) + kPageSize > size_ || keyPos + keyLen > kPageSize ||
        (forLen > 0 && forPos + forLen > kPageSize))
        return e4index;
    out.expression.assign(b + keyPos, ::strnlen(b + keyPos, keyLen));
    out.filter = forLen > 0 ? std::string(b + forPos, ::strnlen(b + forPos, forLen)) : std::string();
    return r4success;
}

int CdxFile::fixLayout(std::uint32_t headerOffset)
{
    char a[kPageSize];
    int rc = readPage(headerOffset, a);
    if (rc != r4success)
        return rc;
    PutLE16(a + 504, GetLE16(a + 510)); // the filter follows the key
    PutLE16(a + 508, 0);
    return writePage(headerOffset, a);
}

int CdxFile::writeHeader(std::uint32_t offset, const TagHeader& h)
{
    std::size_t keyLen = h.expression.size() + 1;
    std::size_t forLen = h.filter.empty() ? 0 : h.filter.size() + 1;
    if (keyLen + forLen > kPageSize)
        return e4expr;
    char a[kPageSize] = {}, b[kPageSize] = {};
    PutLE32(a, h.root);
    PutLE32(a + 4, offset == 0 ? kNoPage : 0);
    PutLE16(a + 12, static_cast<std::uint16_t>(h.keyLength));
    a[14] = static_cast<char>(h.options);
    a[15] = 1;
    a[16] = h.complete ? 'C' : 0;
    PutLE16(a + 502, h.descending ? 1 : 0);
    PutLE16(a + 504, static_cast<std::uint16_t>(keyLen)); // the filter's place: after the key
    PutLE16(a + 506, static_cast<std::uint16_t>(forLen));
    PutLE16(a + 508, 0); // the key's place
    PutLE16(a + 510, static_cast<std::uint16_t>(keyLen));
    std::memcpy(b, h.expression.c_str(), keyLen);
    if (forLen)
        std::memcpy(b + keyLen, h.filter.c_str(), forLen);
    int rc = writePage(offset, a);
    return rc == r4success ? writePage(offset + kPageSize, b) : rc;
}

int CdxFile::setComplete(std::uint32_t headerOffset, bool complete)
{
    char a[kPageSize];
    int rc = readPage(headerOffset, a);
    if (rc != r4success || (a[16] == 'C') == complete)
        return rc;
    a[16] = complete ? 'C' : 0;
    return writePage(headerOffset, a);
}

int CdxFile::setRoot(std::uint32_t headerOffset, std::uint32_t root)
{
    char a[kPageSize];
    int rc = readPage(headerOffset, a);
    if (rc != r4success)
        return rc;
    PutLE32(a, root);
    return writePage(headerOffset, a);
}

} // namespace xbase
