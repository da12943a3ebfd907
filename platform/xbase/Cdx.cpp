#include "platform/xbase/Cdx.h"

#include "platform/xbase/Format.h"
#include "platform/xbase/XBase.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace xbase {

namespace {

constexpr unsigned kLeafStart = 24;
constexpr unsigned kLeafSpace = kPageSize - kLeafStart;
constexpr unsigned kInteriorStart = 12;
constexpr unsigned kInteriorSpace = kPageSize - kInteriorStart;
constexpr std::uint16_t kAttrRoot = 1;
constexpr std::uint16_t kAttrLeaf = 2;
constexpr std::uint16_t kFreeMark = 0xFFFF;
constexpr int kMaxDepth = 64;
// The mark of an index that may not match its table, in the directory header.
constexpr std::uint32_t kMarkOffset = 24;

unsigned BitsFor(std::uint64_t v)
{
    unsigned bits = 0;
    while (v) {
        ++bits;
        v >>= 1;
    }
    return bits;
}

unsigned MaxInterior(unsigned keyLength)
{
    return kInteriorSpace / (keyLength + 8);
}

struct LeafShape {
    unsigned recBits, dupBits, trailBits, width;
};

LeafShape ShapeFor(unsigned keyLength, std::uint32_t maxRec)
{
    LeafShape s;
    s.dupBits = s.trailBits = BitsFor(keyLength);
    unsigned need = std::max(8u, BitsFor(maxRec)) + s.dupBits + s.trailBits;
    s.width = std::max(3u, (need + 7) / 8);
    s.recBits = std::min(32u, s.width * 8 - s.dupBits - s.trailBits);
    return s;
}

unsigned Shared(const std::string& a, const std::string& b)
{
    unsigned n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n])
        ++n;
    return n;
}

unsigned Trailing(const std::string& key, char pad)
{
    unsigned n = 0;
    while (n < key.size() && key[key.size() - 1 - n] == pad)
        ++n;
    return n;
}

// Bytes of key that a leaf stores after prev: (shared, trailing, stored).
void Split3(const std::string& prev, const std::string& key, char pad, unsigned& dup, unsigned& trail)
{
    trail = Trailing(key, pad);
    dup = std::min(Shared(prev, key), static_cast<unsigned>(key.size()) - trail);
}

} // namespace

int CompareEntry(const KeyEntry& a, const std::string& key, std::uint32_t rec)
{
    int c = a.key.compare(key);
    if (c != 0)
        return c < 0 ? -1 : 1;
    return a.rec < rec ? -1 : a.rec > rec ? 1 : 0;
}

// ---- the file

int CdxFile::open(const std::string& path, bool writable)
{
    cache_.clear();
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
    cache_.clear();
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
    char page[kPageSize] = {};
    PutLE16(page, kAttrRoot | kAttrLeaf);
    PutLE32(page + 4, kNoPage);
    PutLE32(page + 8, kNoPage);
    LeafShape s = ShapeFor(kTagNameLength, 0);
    PutLE16(page + 12, kLeafSpace);
    PutLE32(page + 14, s.recBits >= 32 ? 0xFFFFFFFFu : (1u << s.recBits) - 1);
    page[18] = static_cast<char>((1u << s.dupBits) - 1);
    page[19] = static_cast<char>((1u << s.trailBits) - 1);
    page[20] = static_cast<char>(s.recBits);
    page[21] = static_cast<char>(s.dupBits);
    page[22] = static_cast<char>(s.trailBits);
    page[23] = static_cast<char>(s.width);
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
    file_.close();
    cache_.clear();
    dirty_.clear();
    undo_.clear();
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
    std::vector<std::pair<Rank, std::uint32_t>> pending;
    for (const auto& [offset, rank] : dirty_)
        pending.emplace_back(offset == 0 ? static_cast<Rank>(kOtherPage + 1) : rank, offset);
    dirty_.clear();
    // Children before the pages that point to them, and the directory header (with the change
    // count) last.
    std::sort(pending.begin(), pending.end());
    for (const auto& [rank, offset] : pending) {
        auto it = cache_.find(offset);
        if (it != cache_.end() && !file_.write(offset, it->second.data(), kPageSize)) {
            cache_.clear();
            return e4write;
        }
    }
    if (!marked_ || keepMarked_)
        return r4success;
    if (sync && !file_.sync())
        return e4write;
    return writeMark(false);
}

int CdxFile::refresh(bool& changed)
{
    changed = false;
    if (!dirty_.empty())
        return r4success; // this opener's own changes are not written yet: no one else's can be
    char head[kMarkOffset + 4 - 8];
    std::uint64_t size = 0;
    if (!file_.read(8, head, sizeof head) || !file_.size(size))
        return e4read;
    if (GetLE32(head + kMarkOffset - 8) != 0)
        return e4index; // a writer died in the middle of a change
    if (size != size_ || GetLE32(head) != counter_) {
        changed = true;
        cache_.clear();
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

void CdxFile::begin()
{
    undo_.clear();
    changing_ = true;
    sizeBefore_ = size_;
    counterBefore_ = counter_;
}

void CdxFile::commit()
{
    undo_.clear();
    changing_ = false;
}

void CdxFile::rollback()
{
    for (auto& [offset, saved] : undo_) {
        if (saved.cached)
            cache_[offset] = std::move(saved.bytes);
        else
            cache_.erase(offset);
        if (saved.dirty)
            dirty_[offset] = saved.rank;
        else
            dirty_.erase(offset);
    }
    undo_.clear();
    changing_ = false;
    size_ = sizeBefore_;
    counter_ = counterBefore_;
}

// The cache is emptied when it is full; pages not yet written go to the file first. Never in the
// middle of a change, which could then not be undone.
int CdxFile::trimCache()
{
    if (cache_.size() < cacheLimit_ || changing_)
        return r4success;
    int rc = flushPages();
    cache_.clear();
    return rc;
}

int CdxFile::readPage(std::uint32_t offset, char* out)
{
    if (offset % kPageSize != 0 || std::uint64_t(offset) + kPageSize > size_ || offset == kNoPage)
        return e4index;
    auto it = cache_.find(offset);
    if (it != cache_.end()) {
        std::memcpy(out, it->second.data(), kPageSize);
        return r4success;
    }
    if (!file_.read(offset, out, kPageSize))
        return e4read;
    if (offset == 0)
        std::memset(out + kMarkOffset, 0, 4); // the mark is written apart
    int rc = trimCache();
    if (rc != r4success)
        return rc;
    cache_[offset].assign(out, kPageSize);
    return r4success;
}

int CdxFile::writePage(std::uint32_t offset, const char* data, Rank rank)
{
    if (offset % kPageSize != 0 || std::uint64_t(offset) + kPageSize > size_)
        return e4index;
    int rc = trimCache();
    if (rc != r4success)
        return rc;
    if (changing_ && !undo_.count(offset)) {
        Saved& saved = undo_[offset];
        auto it = cache_.find(offset);
        saved.cached = it != cache_.end();
        if (saved.cached)
            saved.bytes = it->second;
        auto d = dirty_.find(offset);
        saved.dirty = d != dirty_.end();
        if (saved.dirty)
            saved.rank = d->second;
    }
    if (hold_) {
        cache_[offset].assign(data, kPageSize);
        dirty_[offset] = rank;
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

// ---- tree pages

struct CdxTree::Node {
    std::uint16_t attr = kAttrLeaf;
    std::uint32_t left = kNoPage;
    std::uint32_t right = kNoPage;
    std::vector<KeyEntry> entries;
    std::vector<std::uint32_t> children;
    bool leaf() const { return attr & kAttrLeaf; }
};

struct CdxTree::Split {
    KeyEntry last;
    std::uint32_t page;
};

namespace {

bool SiblingOk(std::uint32_t p, std::uint64_t size)
{
    return p == kNoPage || (p != 0 && p % kPageSize == 0 && std::uint64_t(p) + kPageSize <= size);
}

bool EncodeLeaf(const CdxTree::Node& n, unsigned keyLength, char pad, char* page)
{
    std::uint32_t maxRec = 0;
    for (const auto& e : n.entries)
        maxRec = std::max(maxRec, e.rec);
    LeafShape s = ShapeFor(keyLength, maxRec);
    if (BitsFor(maxRec) > s.recBits)
        return false;
    std::memset(page, 0, kPageSize);
    PutLE16(page, n.attr);
    PutLE16(page + 2, static_cast<std::uint16_t>(n.entries.size()));
    PutLE32(page + 4, n.left);
    PutLE32(page + 8, n.right);
    PutLE32(page + 14, s.recBits >= 32 ? 0xFFFFFFFFu : (1u << s.recBits) - 1);
    page[18] = static_cast<char>((1u << s.dupBits) - 1);
    page[19] = static_cast<char>((1u << s.trailBits) - 1);
    page[20] = static_cast<char>(s.recBits);
    page[21] = static_cast<char>(s.dupBits);
    page[22] = static_cast<char>(s.trailBits);
    page[23] = static_cast<char>(s.width);
    std::size_t info = kLeafStart;
    std::size_t keyEnd = kPageSize;
    static const std::string none;
    for (std::size_t i = 0; i < n.entries.size(); ++i) {
        const std::string& key = n.entries[i].key;
        unsigned dup, trail;
        Split3(i ? n.entries[i - 1].key : none, key, pad, dup, trail);
        std::size_t stored = keyLength - dup - trail;
        if (stored > keyEnd || info + s.width > keyEnd - stored)
            return false;
        keyEnd -= stored;
        std::memcpy(page + keyEnd, key.data() + dup, stored);
        std::uint64_t packed =
            n.entries[i].rec | (std::uint64_t(dup) << s.recBits) | (std::uint64_t(trail) << (s.recBits + s.dupBits));
        for (unsigned b = 0; b < s.width; ++b)
            page[info + b] = static_cast<char>((packed >> (8 * b)) & 0xFF);
        info += s.width;
    }
    PutLE16(page + 12, static_cast<std::uint16_t>(keyEnd - info));
    return true;
}

int DecodeLeaf(const char* page, unsigned keyLength, char pad, CdxTree::Node& n)
{
    unsigned count = GetLE16(page + 2);
    unsigned recBits = static_cast<unsigned char>(page[20]);
    unsigned dupBits = static_cast<unsigned char>(page[21]);
    unsigned trailBits = static_cast<unsigned char>(page[22]);
    unsigned width = static_cast<unsigned char>(page[23]);
    if (width < 1 || width > 8 || recBits > 32 || dupBits > 16 || trailBits > 16 ||
        recBits + dupBits + trailBits > width * 8 || std::size_t(count) * width > kLeafSpace)
        return e4index;
    std::size_t info = kLeafStart;
    std::size_t keyEnd = kPageSize;
    std::size_t infoEnd = kLeafStart + std::size_t(count) * width;
    n.entries.resize(count);
    for (unsigned i = 0; i < count; ++i) {
        std::uint64_t packed = 0;
        for (unsigned b = 0; b < width; ++b)
            packed |= std::uint64_t(static_cast<unsigned char>(page[info + b])) << (8 * b);
        info += width;
        std::uint64_t rec = packed & ((std::uint64_t(1) << recBits) - 1);
        unsigned dup = static_cast<unsigned>((packed >> recBits) & ((1u << dupBits) - 1));
        unsigned trail = static_cast<unsigned>((packed >> (recBits + dupBits)) & ((1u << trailBits) - 1));
        if (dup + trail > keyLength || (i == 0 && dup > 0))
            return e4index;
        std::size_t stored = keyLength - dup - trail;
        if (keyEnd < infoEnd + stored)
            return e4index;
        keyEnd -= stored;
        std::string& key = n.entries[i].key;
        if (i > 0)
            key.assign(n.entries[i - 1].key, 0, dup);
        key.append(page + keyEnd, stored);
        key.append(trail, pad);
        n.entries[i].rec = static_cast<std::uint32_t>(rec);
    }
    return r4success;
}

} // namespace

int CdxTree::load(std::uint32_t page, Node& n)
{
    char p[kPageSize];
    int rc = file_->readPage(page, p);
    if (rc != r4success)
        return rc;
    n.attr = GetLE16(p);
    n.left = GetLE32(p + 4);
    n.right = GetLE32(p + 8);
    n.entries.clear();
    n.children.clear();
    if (n.attr > 3 || !SiblingOk(n.left, file_->size()) || !SiblingOk(n.right, file_->size()) || n.left == page ||
        n.right == page)
        return e4index;
    if (n.leaf())
        return DecodeLeaf(p, keyLength_, pad_, n);
    unsigned count = GetLE16(p + 2);
    if (count > MaxInterior(keyLength_))
        return e4index;
    for (unsigned i = 0; i < count; ++i) {
        const char* e = p + kInteriorStart + i * (keyLength_ + 8);
        std::uint32_t child = GetBE32(e + keyLength_ + 4);
        if (child == kNoPage || !SiblingOk(child, file_->size()) || child == page)
            return e4index;
        n.entries.push_back({std::string(e, keyLength_), GetBE32(e + keyLength_)});
        n.children.push_back(child);
    }
    return r4success;
}

int CdxTree::store(std::uint32_t page, Node& n)
{
    char p[kPageSize] = {};
    if (n.leaf()) {
        if (!EncodeLeaf(n, keyLength_, pad_, p))
            return e4index;
    } else {
        if (n.entries.size() > MaxInterior(keyLength_))
            return e4index;
        PutLE16(p, n.attr);
        PutLE16(p + 2, static_cast<std::uint16_t>(n.entries.size()));
        PutLE32(p + 4, n.left);
        PutLE32(p + 8, n.right);
        for (std::size_t i = 0; i < n.entries.size(); ++i) {
            char* e = p + kInteriorStart + i * (keyLength_ + 8);
            std::memcpy(e, n.entries[i].key.data(), keyLength_);
            PutBE32(e + keyLength_, n.entries[i].rec);
            PutBE32(e + keyLength_ + 4, n.children[i]);
        }
    }
    return file_->writePage(page, p, n.leaf() ? CdxFile::kLeafPage : CdxFile::kInteriorPage);
}

int CdxTree::root(std::uint32_t& out)
{
    char p[kPageSize];
    int rc = file_->readPage(header_, p);
    if (rc != r4success)
        return rc;
    out = GetLE32(p);
    if (GetLE16(p + 12) != keyLength_ || out == 0 || out % kPageSize != 0 ||
        std::uint64_t(out) + kPageSize > file_->size())
        return e4index;
    return r4success;
}

// ---- changes

namespace {

bool Fits(const CdxTree::Node& n, unsigned keyLength, char pad)
{
    if (!n.leaf())
        return n.entries.size() <= MaxInterior(keyLength);
    char page[kPageSize];
    return EncodeLeaf(n, keyLength, pad, page);
}

enum class Fill { Front, Back, Even };

CdxTree::Node Slice(const CdxTree::Node& n, std::size_t from, std::size_t to)
{
    CdxTree::Node part;
    part.attr = n.attr;
    part.entries.assign(n.entries.begin() + static_cast<std::ptrdiff_t>(from),
                        n.entries.begin() + static_cast<std::ptrdiff_t>(to));
    if (!n.leaf())
        part.children.assign(n.children.begin() + static_cast<std::ptrdiff_t>(from),
                             n.children.begin() + static_cast<std::ptrdiff_t>(to));
    return part;
}

// Pages for the entries of an overfull node, in order. A node that grew at its end keeps its
// first pages full and one that grew at its front its last ones: keys added in order would
// otherwise leave a page with a single child on every level, and a tree as deep as it is long.
std::vector<CdxTree::Node> Partition(const CdxTree::Node& n, unsigned keyLength, char pad, Fill fill)
{
    std::vector<CdxTree::Node> parts;
    const std::size_t count = n.entries.size();
    if (fill == Fill::Even) {
        CdxTree::Node left = Slice(n, 0, count / 2), right = Slice(n, count / 2, count);
        if (!left.entries.empty() && !right.entries.empty() && Fits(left, keyLength, pad) &&
            Fits(right, keyLength, pad)) {
            parts.push_back(std::move(left));
            parts.push_back(std::move(right));
            return parts;
        }
        fill = Fill::Front;
    }
    // Greedy: each part takes entries while they fit.
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    if (fill == Fill::Front) {
        for (std::size_t from = 0; from < count;) {
            std::size_t to = from + 1;
            while (to < count && Fits(Slice(n, from, to + 1), keyLength, pad))
                ++to;
            ranges.emplace_back(from, to);
            from = to;
        }
    } else {
        for (std::size_t to = count; to > 0;) {
            std::size_t from = to - 1;
            while (from > 0 && Fits(Slice(n, from - 1, to), keyLength, pad))
                --from;
            ranges.emplace_back(from, to);
            to = from;
        }
        std::reverse(ranges.begin(), ranges.end());
    }
    for (const auto& [from, to] : ranges) {
        parts.push_back(Slice(n, from, to));
        if (!Fits(parts.back(), keyLength, pad))
            return {};
    }
    return parts;
}

} // namespace

int CdxTree::insertAt(std::uint32_t page, const KeyEntry& entry, int depth, std::vector<Split>& out)
{
    if (depth > kMaxDepth)
        return e4index;
    Node n;
    int rc = load(page, n);
    if (rc != r4success)
        return rc;
    auto below = [&](const KeyEntry& e) { return CompareEntry(e, entry.key, entry.rec) < 0; };
    std::size_t at =
        static_cast<std::size_t>(std::find_if_not(n.entries.begin(), n.entries.end(), below) - n.entries.begin());
    std::size_t grewFrom = 0, grewTo = 0;
    if (n.leaf()) {
        if (at < n.entries.size() && CompareEntry(n.entries[at], entry.key, entry.rec) == 0) {
            out = {{n.entries.back(), page}};
            return r4success; // already there
        }
        n.entries.insert(n.entries.begin() + static_cast<std::ptrdiff_t>(at), entry);
        grewFrom = grewTo = at;
    } else {
        if (n.entries.empty())
            return e4index;
        if (at == n.entries.size())
            at = n.entries.size() - 1;
        std::vector<Split> sub;
        rc = insertAt(n.children[at], entry, depth + 1, sub);
        if (rc != r4success)
            return rc;
        bool same = sub.size() == 1 && sub[0].page == n.children[at] &&
                    CompareEntry(n.entries[at], sub[0].last.key, sub[0].last.rec) == 0;
        if (same) {
            out = {{n.entries.back(), page}};
            return r4success;
        }
        n.entries[at] = sub[0].last;
        n.children[at] = sub[0].page;
        for (std::size_t i = 1; i < sub.size(); ++i) {
            n.entries.insert(n.entries.begin() + static_cast<std::ptrdiff_t>(at + i), sub[i].last);
            n.children.insert(n.children.begin() + static_cast<std::ptrdiff_t>(at + i), sub[i].page);
        }
        grewFrom = at;
        grewTo = at + sub.size() - 1;
    }
    if (n.leaf()) {
        // Encoded once: the page that fits is the page written.
        char encoded[kPageSize];
        if (EncodeLeaf(n, keyLength_, pad_, encoded)) {
            out = {{n.entries.back(), page}};
            return file_->writePage(page, encoded, CdxFile::kLeafPage);
        }
    } else if (Fits(n, keyLength_, pad_)) {
        out = {{n.entries.back(), page}};
        return store(page, n);
    }
    // Split: this page keeps the first part, new pages to its right take the rest.
    Fill fill = grewTo + 1 == n.entries.size() ? Fill::Front : grewFrom == 0 ? Fill::Back : Fill::Even;
    std::vector<Node> parts = Partition(n, keyLength_, pad_, fill);
    if (parts.empty())
        return e4index;
    std::vector<std::uint32_t> pages{page};
    for (std::size_t i = 1; i < parts.size(); ++i) {
        std::uint32_t p = 0;
        if ((rc = file_->allocPage(p)) != r4success)
            return rc;
        pages.push_back(p);
    }
    const std::uint32_t after = n.right;
    if (after != kNoPage) {
        Node next;
        if ((rc = load(after, next)) != r4success)
            return rc;
        next.left = pages.back();
        if ((rc = store(after, next)) != r4success)
            return rc;
    }
    out.clear();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        parts[i].attr = static_cast<std::uint16_t>(n.attr & ~kAttrRoot);
        parts[i].left = i ? pages[i - 1] : n.left;
        parts[i].right = i + 1 < parts.size() ? pages[i + 1] : after;
        if ((rc = store(pages[i], parts[i])) != r4success)
            return rc;
        out.push_back({parts[i].entries.back(), pages[i]});
    }
    return r4success;
}

int CdxTree::insert(const KeyEntry& entry)
{
    std::uint32_t top = 0;
    int rc = root(top);
    if (rc != r4success)
        return rc;
    std::vector<Split> out;
    if ((rc = insertAt(top, entry, 0, out)) != r4success)
        return rc;
    // The root split: new levels above it until one page holds them all.
    for (int depth = 0; out.size() > 1; ++depth) {
        if (depth > kMaxDepth)
            return e4index;
        Node level;
        level.attr = 0;
        for (const auto& s : out) {
            level.entries.push_back(s.last);
            level.children.push_back(s.page);
        }
        std::vector<Node> parts;
        if (Fits(level, keyLength_, pad_))
            parts.push_back(level);
        else
            parts = Partition(level, keyLength_, pad_, Fill::Front);
        if (parts.empty())
            return e4index;
        std::vector<std::uint32_t> pages(parts.size());
        for (auto& p : pages)
            if ((rc = file_->allocPage(p)) != r4success)
                return rc;
        out.clear();
        for (std::size_t i = 0; i < parts.size(); ++i) {
            parts[i].attr = parts.size() == 1 ? kAttrRoot : 0;
            parts[i].left = i ? pages[i - 1] : kNoPage;
            parts[i].right = i + 1 < parts.size() ? pages[i + 1] : kNoPage;
            if ((rc = store(pages[i], parts[i])) != r4success)
                return rc;
            out.push_back({parts[i].entries.back(), pages[i]});
        }
    }
    return out.empty() ? e4index : file_->setRoot(header_, out[0].page);
}

int CdxTree::removeAt(std::uint32_t page, const KeyEntry& entry, int depth, bool& empty, KeyEntry& last, bool& changed)
{
    if (depth > kMaxDepth)
        return e4index;
    Node n;
    int rc = load(page, n);
    if (rc != r4success)
        return rc;
    auto below = [&](const KeyEntry& e) { return CompareEntry(e, entry.key, entry.rec) < 0; };
    std::size_t at =
        static_cast<std::size_t>(std::find_if_not(n.entries.begin(), n.entries.end(), below) - n.entries.begin());
    if (at == n.entries.size())
        return r4entry;
    bool wasLast = at + 1 == n.entries.size();
    if (n.leaf()) {
        if (CompareEntry(n.entries[at], entry.key, entry.rec) != 0)
            return r4entry;
        n.entries.erase(n.entries.begin() + static_cast<std::ptrdiff_t>(at));
        changed = wasLast;
    } else {
        bool childEmpty = false, childChanged = false;
        KeyEntry childLast;
        rc = removeAt(n.children[at], entry, depth + 1, childEmpty, childLast, childChanged);
        if (rc != r4success)
            return rc;
        if (childEmpty) {
            n.entries.erase(n.entries.begin() + static_cast<std::ptrdiff_t>(at));
            n.children.erase(n.children.begin() + static_cast<std::ptrdiff_t>(at));
            changed = wasLast;
        } else if (childChanged) {
            n.entries[at] = childLast;
            changed = wasLast;
        } else {
            changed = false;
            empty = false;
            return r4success;
        }
    }
    empty = false;
    if (n.entries.empty()) {
        if (depth == 0) {
            n.attr = kAttrRoot | kAttrLeaf; // an empty tree is one empty leaf
            n.children.clear();
            return store(page, n);
        }
        // The page leaves its level: its neighbours point past it.
        if (n.left != kNoPage) {
            Node before;
            if ((rc = load(n.left, before)) != r4success)
                return rc;
            before.right = n.right;
            if ((rc = store(n.left, before)) != r4success)
                return rc;
        }
        if (n.right != kNoPage) {
            Node after;
            if ((rc = load(n.right, after)) != r4success)
                return rc;
            after.left = n.left;
            if ((rc = store(n.right, after)) != r4success)
                return rc;
        }
        empty = true;
        return file_->freePage(page);
    }
    last = n.entries.back();
    return store(page, n);
}

int CdxTree::remove(const KeyEntry& entry)
{
    std::uint32_t top = 0;
    int rc = root(top);
    if (rc != r4success)
        return rc;
    bool empty = false, changed = false;
    KeyEntry last;
    return removeAt(top, entry, 0, empty, last, changed);
}

int CdxTree::releaseAt(std::uint32_t page, int depth)
{
    if (depth > kMaxDepth)
        return e4index;
    Node n;
    int rc = load(page, n);
    if (rc != r4success)
        return rc;
    for (std::uint32_t child : n.children)
        if ((rc = releaseAt(child, depth + 1)) != r4success)
            return rc;
    return file_->freePage(page);
}

int CdxTree::release()
{
    std::uint32_t top = 0;
    int rc = root(top);
    return rc == r4success ? releaseAt(top, 0) : rc;
}

int CdxTree::init(std::uint32_t page)
{
    Node n;
    n.attr = kAttrRoot | kAttrLeaf;
    return store(page, n);
}

int CdxTree::build(const std::vector<KeyEntry>& sorted)
{
    // The old pages go first, so that the new tree takes them again.
    int rc = release();
    if (rc != r4success)
        return rc;
    std::uint32_t maxRec = 0;
    for (const auto& e : sorted)
        maxRec = std::max(maxRec, e.rec);
    LeafShape shape = ShapeFor(keyLength_, maxRec);
    // Leaves filled in order, each as full as the page allows.
    std::vector<Node> level;
    Node cur;
    std::size_t used = 0;
    static const std::string none;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        unsigned dup, trail;
        Split3(cur.entries.empty() ? none : cur.entries.back().key, sorted[i].key, pad_, dup, trail);
        std::size_t cost = shape.width + keyLength_ - dup - trail;
        if (used + cost > kLeafSpace && !cur.entries.empty()) {
            level.push_back(std::move(cur));
            cur = Node();
            used = 0;
            Split3(none, sorted[i].key, pad_, dup, trail);
            cost = shape.width + keyLength_ - dup - trail;
        }
        cur.entries.push_back(sorted[i]);
        used += cost;
    }
    level.push_back(std::move(cur));
    bool leaves = true;
    while (true) {
        std::vector<std::uint32_t> pages(level.size());
        for (auto& p : pages)
            if ((rc = file_->allocPage(p)) != r4success)
                return rc;
        for (std::size_t i = 0; i < level.size(); ++i) {
            level[i].attr = static_cast<std::uint16_t>((leaves ? kAttrLeaf : 0) | (level.size() == 1 ? kAttrRoot : 0));
            level[i].left = i ? pages[i - 1] : kNoPage;
            level[i].right = i + 1 < level.size() ? pages[i + 1] : kNoPage;
            if ((rc = store(pages[i], level[i])) != r4success)
                return rc;
        }
        if (level.size() == 1)
            return file_->setRoot(header_, pages[0]);
        std::vector<Node> up;
        const std::size_t fan = MaxInterior(keyLength_);
        for (std::size_t i = 0; i < level.size(); ++i) {
            if (up.empty() || up.back().entries.size() == fan)
                up.emplace_back();
            up.back().entries.push_back(level[i].entries.back());
            up.back().children.push_back(pages[i]);
        }
        level = std::move(up);
        leaves = false;
    }
}

// ---- reading in order

int CdxTree::loadLeaf(std::uint32_t page, Cursor& c)
{
    if (++c.hops > file_->size() / kPageSize)
        return e4index; // round a loop of sibling links
    Node n;
    int rc = load(page, n);
    if (rc != r4success)
        return rc;
    if (!n.leaf())
        return e4index;
    c.leaf = page;
    c.left = n.left;
    c.right = n.right;
    c.entries = std::move(n.entries);
    return r4success;
}

int CdxTree::seek(const std::string& key, std::uint32_t rec, Cursor& c)
{
    c.hops = 0;
    std::uint32_t page = 0;
    int rc = root(page);
    if (rc != r4success)
        return rc;
    for (int depth = 0;; ++depth) {
        if (depth > kMaxDepth)
            return e4index;
        Node n;
        if ((rc = load(page, n)) != r4success)
            return rc;
        auto below = [&](const KeyEntry& e) { return CompareEntry(e, key, rec) < 0; };
        std::size_t at =
            static_cast<std::size_t>(std::find_if_not(n.entries.begin(), n.entries.end(), below) - n.entries.begin());
        if (n.leaf()) {
            c.leaf = page;
            c.left = n.left;
            c.right = n.right;
            c.entries = std::move(n.entries);
            c.index = static_cast<int>(at);
            if (at == c.entries.size()) {
                c.index = static_cast<int>(c.entries.size()) - 1;
                return next(c);
            }
            return r4success;
        }
        if (at == n.entries.size()) {
            c.entries.clear();
            c.index = -1; // past the last key
            return r4success;
        }
        page = n.children[at];
    }
}

int CdxTree::edge(bool atEnd, Cursor& c)
{
    c.hops = 0;
    std::uint32_t page = 0;
    int rc = root(page);
    if (rc != r4success)
        return rc;
    for (int depth = 0;; ++depth) {
        if (depth > kMaxDepth)
            return e4index;
        Node n;
        if ((rc = load(page, n)) != r4success)
            return rc;
        if (n.leaf()) {
            c.leaf = page;
            c.left = n.left;
            c.right = n.right;
            c.entries = std::move(n.entries);
            c.index = c.entries.empty() ? -1 : atEnd ? static_cast<int>(c.entries.size()) - 1 : 0;
            return r4success;
        }
        if (n.children.empty())
            return e4index;
        page = atEnd ? n.children.back() : n.children.front();
    }
}

int CdxTree::first(Cursor& c)
{
    return edge(false, c);
}

int CdxTree::last(Cursor& c)
{
    return edge(true, c);
}

// Moving to a sibling leaf: its keys must lie beyond those left behind, or the sibling links go
// round in a loop (or are otherwise damaged), which no number of moves would leave.
int CdxTree::next(Cursor& c)
{
    ++c.index;
    std::optional<KeyEntry> behind;
    for (int hops = 0; c.index >= static_cast<int>(c.entries.size()); ++hops) {
        if (c.right == kNoPage || hops > kMaxDepth) {
            c.entries.clear();
            c.index = -1;
            return hops > kMaxDepth ? e4index : r4success;
        }
        if (!c.entries.empty())
            behind = c.entries.back();
        int rc = loadLeaf(c.right, c);
        if (rc != r4success)
            return rc;
        if (behind && !c.entries.empty() && CompareEntry(c.entries.front(), behind->key, behind->rec) <= 0)
            return e4index;
        c.index = 0;
    }
    return r4success;
}

int CdxTree::prev(Cursor& c)
{
    --c.index;
    std::optional<KeyEntry> behind;
    for (int hops = 0; c.index < 0; ++hops) {
        if (c.left == kNoPage || hops > kMaxDepth) {
            c.entries.clear();
            c.index = -1;
            return hops > kMaxDepth ? e4index : r4success;
        }
        if (!c.entries.empty())
            behind = c.entries.front();
        int rc = loadLeaf(c.left, c);
        if (rc != r4success)
            return rc;
        if (behind && !c.entries.empty() && CompareEntry(c.entries.back(), behind->key, behind->rec) >= 0)
            return e4index;
        c.index = static_cast<int>(c.entries.size()) - 1;
    }
    return r4success;
}

int CdxTree::all(std::vector<KeyEntry>& out)
{
    out.clear();
    Cursor c;
    int rc = first(c);
    // A loop in the leaf chain cannot hold more entries than the file has room for.
    const std::uint64_t limit = file_->size() / 2 + 1;
    while (rc == r4success && c.valid()) {
        if (out.size() > limit)
            return e4index;
        if (!out.empty() && CompareEntry(out.back(), c.entry().key, c.entry().rec) >= 0)
            return e4index;
        out.push_back(c.entry());
        rc = next(c);
    }
    return rc;
}

} // namespace xbase
