// Tree pages of compound index files: their packed form (see Cdx.h), decoded nodes and what a
// leaf's packed form takes, and the file's cache of decoded nodes.

#include "platform/xbase/Cdx.h"

#include "platform/xbase/Format.h"
#include "platform/xbase/XBase.h"

#include <algorithm>
#include <cstring>

namespace xbase {

namespace {

constexpr unsigned kLeafStart = 24;
constexpr unsigned kLeafSpace = kPageSize - kLeafStart;
constexpr unsigned kInteriorStart = 12;
constexpr unsigned kInteriorSpace = kPageSize - kInteriorStart;

unsigned BitsFor(std::uint64_t v)
{
    unsigned bits = 0;
    while (v) {
        ++bits;
        v >>= 1;
    }
    return bits;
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

// Pad bytes at the end of a key, eight at a time where it can (keys of 240 bytes are mostly pad).
unsigned Trailing(const char* key, unsigned length, char pad)
{
    std::uint64_t pads;
    std::memset(&pads, pad, sizeof pads);
    unsigned n = 0;
    for (std::uint64_t word; n + 8 <= length; n += 8) {
        std::memcpy(&word, key + length - n - 8, 8);
        if (word != pads)
            break;
    }
    while (n < length && key[length - 1 - n] == pad)
        ++n;
    return n;
}

unsigned SharedPrefix(const char* a, const char* b, unsigned length)
{
    unsigned n = 0;
    for (std::uint64_t x, y; n + 8 <= length; n += 8) {
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (x != y)
            break;
    }
    while (n < length && a[n] == b[n])
        ++n;
    return n;
}

// How a leaf stores key after prev (null for the first): the bytes shared with prev, the pad
// bytes dropped from its end, and the bytes that remain.
struct Packed {
    unsigned dup, trail, stored;
};

Packed Pack(const char* prev, const char* key, unsigned length, char pad)
{
    Packed p;
    p.trail = Trailing(key, length, pad);
    p.dup = prev ? SharedPrefix(prev, key, length - p.trail) : 0;
    p.stored = length - p.dup - p.trail;
    return p;
}

unsigned MaxInterior(unsigned keyLength)
{
    return kInteriorSpace / (keyLength + 8);
}

bool SiblingOk(std::uint32_t p, std::uint64_t size)
{
    return p == kNoPage || (p != 0 && p % kPageSize == 0 && std::uint64_t(p) + kPageSize <= size);
}

// Keys of one length in byte order, eight bytes at a time: most keys are numbers (8 bytes) or a
// few of them side by side, for which a call of memcmp cost more than the comparison.
int CompareBytes(const char* a, const char* b, std::size_t length)
{
    std::size_t i = 0;
    for (std::uint64_t x, y; i + 8 <= length; i += 8) {
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            x = __builtin_bswap64(x); // the first byte the most significant
            y = __builtin_bswap64(y);
#endif
            return x < y ? -1 : 1;
        }
    }
    for (; i < length; ++i)
        if (a[i] != b[i])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
    return 0;
}

int CompareKeys(std::string_view a, std::uint32_t aRec, std::string_view b, std::uint32_t bRec)
{
    int c = a.size() == b.size() ? CompareBytes(a.data(), b.data(), a.size()) : a.compare(b);
    if (c != 0)
        return c < 0 ? -1 : 1;
    return aRec < bRec ? -1 : aRec > bRec ? 1 : 0;
}

} // namespace

int CompareEntry(const KeyEntry& a, const std::string& key, std::uint32_t rec)
{
    return CompareKeys(a.key, a.rec, key, rec);
}

// ---- nodes

std::size_t CdxNode::lowerBound(std::string_view key, std::uint32_t rec) const
{
    std::size_t lo = 0, hi = count();
    // Keys added in order (new records' numbers, ids) land past the last entry of the pages on
    // their way: one comparison instead of a search.
    if (hi > 0 && CompareKeys(this->key(hi - 1), recs[hi - 1], key, rec) < 0)
        return hi;
    while (lo < hi) {
        std::size_t mid = (lo + hi) / 2;
        if (CompareKeys(this->key(mid), recs[mid], key, rec) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

int CdxNode::compare(std::size_t i, std::string_view key, std::uint32_t rec) const
{
    return CompareKeys(this->key(i), recs[i], key, rec);
}

void CdxNode::truncate(std::size_t n)
{
    keys.resize(n * keyLength);
    recs.resize(n);
    if (leaf()) {
        dup.resize(n);
        trail.resize(n);
        stored = 0;
        maxRec = 0;
        for (std::size_t i = 0; i < n; ++i) {
            stored += storedAt(i);
            maxRec = std::max(maxRec, recs[i]);
        }
    } else {
        children.resize(n);
    }
}

bool CdxNode::matches(std::size_t i, std::string_view key, std::uint32_t rec) const
{
    return i < count() && recs[i] == rec && this->key(i) == key;
}

bool CdxNode::fits() const
{
    if (!leaf())
        return count() <= MaxInterior(keyLength);
    LeafShape s = ShapeFor(keyLength, maxRec);
    return BitsFor(maxRec) <= s.recBits && count() * s.width + stored <= kLeafSpace;
}

void CdxNode::repack(std::size_t i)
{
    const char* k = key(i).data();
    stored -= storedAt(i);
    trail[i] = static_cast<std::uint8_t>(Trailing(k, keyLength, pad));
    dup[i] = static_cast<std::uint8_t>(i ? SharedPrefix(key(i - 1).data(), k, keyLength - trail[i]) : 0);
    stored += storedAt(i);
}

void CdxNode::insert(std::size_t at, std::string_view key, std::uint32_t rec, std::uint32_t child)
{
    keys.insert(at * keyLength, key.data(), keyLength);
    recs.insert(recs.begin() + static_cast<std::ptrdiff_t>(at), rec);
    if (leaf()) {
        // The new entry packed after the one before, and the next one now after the new one.
        dup.insert(dup.begin() + static_cast<std::ptrdiff_t>(at), std::uint8_t{0});
        trail.insert(trail.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(keyLength));
        repack(at);
        if (at + 1 < count()) {
            stored -= storedAt(at + 1);
            dup[at + 1] = static_cast<std::uint8_t>(
                SharedPrefix(key.data(), this->key(at + 1).data(), keyLength - trail[at + 1]));
            stored += storedAt(at + 1);
        }
        maxRec = std::max(maxRec, rec);
    } else {
        children.insert(children.begin() + static_cast<std::ptrdiff_t>(at), child);
    }
}

void CdxNode::erase(std::size_t at)
{
    const std::uint32_t rec = recs[at];
    if (leaf()) {
        stored -= storedAt(at);
        dup.erase(dup.begin() + static_cast<std::ptrdiff_t>(at));
        trail.erase(trail.begin() + static_cast<std::ptrdiff_t>(at));
    } else {
        children.erase(children.begin() + static_cast<std::ptrdiff_t>(at));
    }
    keys.erase(at * keyLength, keyLength);
    recs.erase(recs.begin() + static_cast<std::ptrdiff_t>(at));
    if (leaf()) {
        // The next entry now follows the one before the gone one.
        if (at < count()) {
            stored -= storedAt(at);
            dup[at] = static_cast<std::uint8_t>(
                at ? SharedPrefix(key(at - 1).data(), key(at).data(), keyLength - trail[at]) : 0);
            stored += storedAt(at);
        }
        if (rec == maxRec)
            maxRec = recs.empty() ? 0 : *std::max_element(recs.begin(), recs.end());
    }
}

void CdxNode::setEntry(std::size_t at, std::string_view key, std::uint32_t rec)
{
    keys.replace(at * keyLength, keyLength, key.data(), keyLength);
    recs[at] = rec;
    if (leaf()) {
        repack(at);
        if (at + 1 < count())
            repack(at + 1);
        maxRec = *std::max_element(recs.begin(), recs.end());
    }
}

void CdxNode::recount()
{
    stored = 0;
    maxRec = 0;
    if (!leaf()) {
        dup.clear();
        trail.clear();
        return;
    }
    dup.resize(count());
    trail.resize(count());
    for (std::size_t i = 0; i < count(); ++i) {
        Packed p = Pack(i ? key(i - 1).data() : nullptr, key(i).data(), keyLength, pad);
        dup[i] = static_cast<std::uint8_t>(p.dup);
        trail[i] = static_cast<std::uint8_t>(p.trail);
        stored += p.stored;
        maxRec = std::max(maxRec, recs[i]);
    }
}

std::size_t CdxNode::fitFrom(std::size_t from) const
{
    if (!leaf())
        return std::min(count(), from + std::max<std::size_t>(1, MaxInterior(keyLength)));
    const unsigned width = ShapeFor(keyLength, maxRec).width;
    // The first entry of a page shares nothing.
    std::size_t used = width + keyLength - trail[from];
    std::size_t to = from + 1;
    for (; to < count(); ++to) {
        std::size_t add = width + storedAt(to);
        if (used + add > kLeafSpace)
            break;
        used += add;
    }
    return to;
}

std::size_t CdxNode::fitTo(std::size_t to) const
{
    if (!leaf())
        return to - std::min(to, std::max<std::size_t>(1, MaxInterior(keyLength)));
    const unsigned width = ShapeFor(keyLength, maxRec).width;
    std::size_t from = to - 1;
    std::size_t used = width + keyLength - trail[from];
    while (from > 0) {
        // The entry before comes first: the old first one now shares bytes with it.
        std::size_t now = used - (keyLength - trail[from]) + storedAt(from) + width + keyLength - trail[from - 1];
        if (now > kLeafSpace)
            break;
        used = now;
        --from;
    }
    return from;
}

bool CdxNode::fitsRange(std::size_t from, std::size_t to) const
{
    return from < to && fitFrom(from) >= to;
}

void CdxNode::copyRange(const CdxNode& n, std::size_t first, std::size_t last)
{
    attr = n.attr;
    keyLength = n.keyLength;
    pad = n.pad;
    // A page split off takes the keys that come after it, mostly in order (new names, ids): room
    // for as many as the page it came from held, rather than growing from the few it starts with
    // (keys of 240 bytes made every step a large copy).
    keys.reserve(n.keys.size());
    recs.reserve(n.count());
    if (n.leaf()) {
        dup.reserve(n.count());
        trail.reserve(n.count());
    } else {
        children.reserve(n.count());
    }
    keys.assign(n.keys, first * keyLength, (last - first) * keyLength);
    recs.assign(n.recs.begin() + static_cast<std::ptrdiff_t>(first), n.recs.begin() + static_cast<std::ptrdiff_t>(last));
    if (n.leaf()) {
        children.clear();
        dup.assign(n.dup.begin() + static_cast<std::ptrdiff_t>(first), n.dup.begin() + static_cast<std::ptrdiff_t>(last));
        trail.assign(n.trail.begin() + static_cast<std::ptrdiff_t>(first),
                     n.trail.begin() + static_cast<std::ptrdiff_t>(last));
        if (!dup.empty())
            dup[0] = 0; // the first entry of a page shares nothing
        truncate(count());
    } else {
        dup.clear();
        trail.clear();
        children.assign(n.children.begin() + static_cast<std::ptrdiff_t>(first),
                        n.children.begin() + static_cast<std::ptrdiff_t>(last));
    }
}

// ---- the packed form

bool EncodeNode(const CdxNode& n, char* page)
{
    std::memset(page, 0, kPageSize);
    PutLE16(page, n.attr);
    PutLE16(page + 2, static_cast<std::uint16_t>(n.count()));
    PutLE32(page + 4, n.left);
    PutLE32(page + 8, n.right);
    if (!n.leaf()) {
        if (n.count() > MaxInterior(n.keyLength))
            return false;
        for (std::size_t i = 0; i < n.count(); ++i) {
            char* e = page + kInteriorStart + i * (n.keyLength + 8);
            std::memcpy(e, n.key(i).data(), n.keyLength);
            PutBE32(e + n.keyLength, n.recs[i]);
            PutBE32(e + n.keyLength + 4, n.children[i]);
        }
        return true;
    }
    LeafShape s = ShapeFor(n.keyLength, n.maxRec);
    if (BitsFor(n.maxRec) > s.recBits)
        return false;
    PutLE32(page + 14, s.recBits >= 32 ? 0xFFFFFFFFu : (1u << s.recBits) - 1);
    page[18] = static_cast<char>((1u << s.dupBits) - 1);
    page[19] = static_cast<char>((1u << s.trailBits) - 1);
    page[20] = static_cast<char>(s.recBits);
    page[21] = static_cast<char>(s.dupBits);
    page[22] = static_cast<char>(s.trailBits);
    page[23] = static_cast<char>(s.width);
    std::size_t info = kLeafStart;
    std::size_t keyEnd = kPageSize;
    for (std::size_t i = 0; i < n.count(); ++i) {
        const char* key = n.key(i).data();
        const unsigned dup = n.dup[i], trail = n.trail[i], stored = n.storedAt(i);
        if (stored > keyEnd || info + s.width > keyEnd - stored)
            return false;
        keyEnd -= stored;
        std::memcpy(page + keyEnd, key + dup, stored);
        std::uint64_t packed =
            n.recs[i] | (std::uint64_t(dup) << s.recBits) | (std::uint64_t(trail) << (s.recBits + s.dupBits));
        if (info + 8 <= keyEnd) {
            // Eight bytes at once where the free space allows: the bytes past the entry's width
            // are zero, as the free space is.
            char bytes[8];
            for (unsigned b = 0; b < 8; ++b)
                bytes[b] = static_cast<char>((packed >> (8 * b)) & 0xFF);
            std::memcpy(page + info, bytes, 8);
        } else {
            for (unsigned b = 0; b < s.width; ++b)
                page[info + b] = static_cast<char>((packed >> (8 * b)) & 0xFF);
        }
        info += s.width;
    }
    PutLE16(page + 12, static_cast<std::uint16_t>(keyEnd - info));
    return true;
}

namespace {

int DecodeLeaf(const char* page, CdxNode& n)
{
    unsigned count = GetLE16(page + 2);
    unsigned recBits = static_cast<unsigned char>(page[20]);
    unsigned dupBits = static_cast<unsigned char>(page[21]);
    unsigned trailBits = static_cast<unsigned char>(page[22]);
    unsigned width = static_cast<unsigned char>(page[23]);
    if (width < 1 || width > 8 || recBits > 32 || dupBits > 16 || trailBits > 16 ||
        recBits + dupBits + trailBits > width * 8 || std::size_t(count) * width > kLeafSpace)
        return e4index;
    const unsigned length = n.keyLength;
    std::size_t info = kLeafStart;
    std::size_t keyEnd = kPageSize;
    std::size_t infoEnd = kLeafStart + std::size_t(count) * width;
    n.keys.resize(std::size_t(count) * length);
    n.recs.resize(count);
    n.dup.resize(count);
    n.trail.resize(count);
    for (unsigned i = 0; i < count; ++i) {
        std::uint64_t packed = 0;
        for (unsigned b = 0; b < width; ++b)
            packed |= std::uint64_t(static_cast<unsigned char>(page[info + b])) << (8 * b);
        info += width;
        std::uint64_t rec = packed & ((std::uint64_t(1) << recBits) - 1);
        unsigned dup = static_cast<unsigned>((packed >> recBits) & ((1u << dupBits) - 1));
        unsigned trail = static_cast<unsigned>((packed >> (recBits + dupBits)) & ((1u << trailBits) - 1));
        if (dup + trail > length || (i == 0 && dup > 0))
            return e4index;
        std::size_t stored = length - dup - trail;
        if (keyEnd < infoEnd + stored)
            return e4index;
        keyEnd -= stored;
        char* key = n.keys.data() + std::size_t(i) * length;
        if (i > 0)
            std::memcpy(key, key - length, dup);
        std::memcpy(key + dup, page + keyEnd, stored);
        std::memset(key + dup + stored, n.pad, trail);
        n.recs[i] = static_cast<std::uint32_t>(rec);
        n.dup[i] = static_cast<std::uint8_t>(dup);
        n.trail[i] = static_cast<std::uint8_t>(trail);
    }
    n.truncate(count); // the sizes, as the page keeps the keys
    return r4success;
}

} // namespace

int DecodeNode(const char* page, std::uint32_t offset, std::uint64_t fileSize, CdxNode& n)
{
    n.attr = GetLE16(page);
    n.left = GetLE32(page + 4);
    n.right = GetLE32(page + 8);
    if (n.attr > 3 || !SiblingOk(n.left, fileSize) || !SiblingOk(n.right, fileSize) || n.left == offset ||
        n.right == offset)
        return e4index;
    if (n.leaf())
        return DecodeLeaf(page, n);
    unsigned count = GetLE16(page + 2);
    if (count > MaxInterior(n.keyLength))
        return e4index;
    n.keys.resize(std::size_t(count) * n.keyLength);
    n.recs.resize(count);
    n.children.resize(count);
    n.dup.clear();
    n.trail.clear();
    for (unsigned i = 0; i < count; ++i) {
        const char* e = page + kInteriorStart + i * (n.keyLength + 8);
        std::uint32_t child = GetBE32(e + n.keyLength + 4);
        if (child == kNoPage || !SiblingOk(child, fileSize) || child == offset)
            return e4index;
        std::memcpy(n.keys.data() + std::size_t(i) * n.keyLength, e, n.keyLength);
        n.recs[i] = GetBE32(e + n.keyLength);
        n.children[i] = child;
    }
    return r4success;
}

// ---- the file's decoded nodes

NodeTable::Node& NodeTable::operator[](std::uint32_t page)
{
    const std::size_t i = page / kPageSize;
    if (i >= slots_.size())
        slots_.resize(std::max(i + 1, slots_.size() + slots_.size() / 2));
    if (!slots_[i]) {
        // Slots emptied since they were noted are left out now and then, so that the list follows
        // the nodes kept rather than every node ever made.
        if (++sinceCompact_ > 4096 && sinceCompact_ > used_.size() / 2) {
            std::sort(used_.begin(), used_.end());
            used_.erase(std::unique(used_.begin(), used_.end()), used_.end());
            used_.erase(std::remove_if(used_.begin(), used_.end(), [&](std::uint32_t u) { return !slots_[u]; }),
                        used_.end());
            sinceCompact_ = 0;
        }
        used_.push_back(static_cast<std::uint32_t>(i));
    }
    return slots_[i];
}

void NodeTable::erase(std::uint32_t page)
{
    if (Node* n = find(page))
        n->reset();
}

void NodeTable::clear()
{
    for (std::uint32_t i : used_)
        slots_[i].reset();
    used_.clear();
    sinceCompact_ = 0;
}

int CdxFile::node(std::uint32_t page, unsigned keyLength, char pad, std::shared_ptr<const CdxNode>& out)
{
    if (const auto* kept = nodes_.find(page)) {
        if ((*kept)->keyLength != keyLength)
            return e4index; // a page of another tree
        out = *kept;
        return r4success;
    }
    char raw[kPageSize];
    int rc = readPage(page, raw, false);
    if (rc != r4success)
        return rc;
    auto n = std::make_shared<CdxNode>();
    n->keyLength = keyLength;
    n->pad = pad;
    if ((rc = DecodeNode(raw, page, size_, *n)) != r4success)
        return rc;
    nodeBytes_ += n->bytes();
    nodes_[page] = n;
    out = std::move(n);
    return r4success;
}

int CdxFile::changeNode(std::uint32_t page, unsigned keyLength, char pad, CdxNode*& out)
{
    auto* kept = nodes_.find(page);
    if (!kept) {
        std::shared_ptr<const CdxNode> read;
        if (int rc = node(page, keyLength, pad, read); rc != r4success)
            return rc;
        kept = nodes_.find(page);
    } else if ((*kept)->keyLength != keyLength) {
        return e4index;
    }
    auto& slot = *kept;
    if (slot.use_count() > 1)
        slot = std::make_shared<CdxNode>(*slot); // a cursor keeps the page as it read it
    touched_ = true;
    if (!slot->changed) {
        slot->changed = true;
        cache_.erase(page); // the page read no longer matches
        dirty_[page] = kLeafPage; // its kind is known when it is written
    }
    out = slot.get();
    return r4success;
}

int CdxFile::changeNode(std::uint32_t page, unsigned keyLength, char pad, CdxNode*& out,
                        std::shared_ptr<const CdxNode>& read)
{
    if (!read || read.use_count() != 2) {
        read.reset();
        int rc = changeNode(page, keyLength, pad, out);
        if (rc == r4success)
            read = nodes_[page];
        return rc;
    }
    // Held by the cache and the caller only: changed where it is.
    out = const_cast<CdxNode*>(read.get());
    touched_ = true;
    if (!out->changed) {
        out->changed = true;
        cache_.erase(page);
        dirty_[page] = kLeafPage;
    }
    return r4success;
}

CdxNode& CdxFile::newNode(std::uint32_t page, unsigned keyLength, char pad)
{
    cache_.erase(page);
    forget(page);
    auto& slot = nodes_[page];
    slot = std::make_shared<CdxNode>();
    slot->keyLength = keyLength;
    slot->pad = pad;
    slot->changed = true;
    nodeBytes_ += slot->bytes();
    touch(page, kLeafPage); // its kind is known when it is written
    return *slot;
}

void CdxFile::forget(std::uint32_t offset)
{
    if (auto* kept = nodes_.find(offset)) {
        nodeBytes_ -= std::min(nodeBytes_, (*kept)->bytes());
        kept->reset();
    }
}

// Pages that lie one after another in the file go out in one write (offsets in file order); so
// do pages a few apart when the pages between are known as the file has them (and not waiting for
// a write of their own), written again as they are. A tree page written stays as its node (encoded
// again whenever it is wanted as a page): a copy of it in the page cache would only be made and
// dropped again with the node's next change.
int CdxFile::writeOut(const std::vector<std::uint32_t>& offsets)
{
    constexpr std::uint32_t kGapPages = 3;
    auto known = [&](std::uint32_t offset) {
        if (offset == 0 || dirty_.count(offset))
            return false; // a page of its own turn
        if (const auto* n = nodes_.find(offset))
            return !(*n)->changed;
        return cache_.count(offset) != 0;
    };
    std::vector<std::uint32_t>& pages = runPages_;
    std::vector<char>& run = runBytes_;
    for (std::size_t i = 0; i < offsets.size();) {
        pages.assign(1, offsets[i]);
        std::size_t end = i + 1;
        while (end < offsets.size()) {
            const std::uint32_t last = pages.back(), next = offsets[end];
            if (next == last + kPageSize) {
                pages.push_back(next);
                ++end;
                continue;
            }
            if (next <= last || next - last > (kGapPages + 1) * kPageSize)
                break;
            bool filled = true;
            for (std::uint32_t gap = last + kPageSize; gap < next && filled; gap += kPageSize)
                filled = known(gap);
            if (!filled)
                break;
            for (std::uint32_t gap = last + kPageSize; gap < next; gap += kPageSize)
                pages.push_back(gap);
            pages.push_back(next);
            ++end;
        }
        if (run.size() < pages.size() * kPageSize)
            run.resize(pages.size() * kPageSize);
        for (std::size_t k = 0; k < pages.size(); ++k) {
            char* page = run.data() + k * kPageSize;
            if (const auto* n = nodes_.find(pages[k])) {
                if (!EncodeNode(**n, page))
                    return e4index;
            } else if (auto it = cache_.find(pages[k]); it != cache_.end()) {
                std::memcpy(page, it->second.data(), kPageSize);
            } else {
                return e4index;
            }
            if (pages[k] == 0 && marked_ && keepMarked_)
                PutLE32(page + kMarkOffset, 1); // the mark stays
        }
        if (!file_.write(pages.front(), run.data(), pages.size() * kPageSize))
            return e4write;
        for (std::size_t k = 0; k < pages.size(); ++k) {
            if (const auto* n = nodes_.find(pages[k])) {
                (*n)->changed = false; // as the file now has it
                continue;
            }
            char* page = run.data() + k * kPageSize;
            if (pages[k] == 0)
                std::memset(page + kMarkOffset, 0, 4);
            cache_[pages[k]].assign(page, kPageSize);
        }
        i = end;
    }
    // A long run's room is not kept.
    if (run.size() > kKeptRun)
        std::vector<char>().swap(run);
    return r4success;
}

} // namespace xbase
