#pragma once
// Compound index files (".cdx") of the FoxPro family, in 512-byte pages addressed by their byte
// offset in the file.
//
// A tag header is two pages: the root page (0, little-endian), the free-page list (4), a change
// counter (8), the key length (12), options (14: 1 unique, 8 filtered, 32 compact, 64 compound),
// the signature (15), the order (502: 1 descending), the filter expression's place and length (504,
// 506) and the key expression's (508, 510), each length with its terminator, places counted from
// the expression pool at 512, where this engine writes the key expression and then the filter
// expression, each ending in a zero byte. The file starts with the header of the tag directory,
// a tree of the same kind whose keys are the tag names (10 bytes) and whose record numbers are
// the offsets of the tags' headers. Only the directory's free-page list is used; free pages are
// marked and linked through bytes 4-7.
//
// The directory header's bytes 24-27 (reserved in the family's layout) hold this engine's mark of an
// index that may not match its table: set before the first change of a batch of writes reaches
// the file, and cleared only once the records, the count and every changed page are written. An
// index found marked was left so by a writer that died in between.
//
// Tree pages: attributes (0, 2 bytes: 1 root, 2 leaf), key count (2), left and right pages on the
// same level (4, 8; 0xFFFFFFFF for none). Interior pages hold, from byte 12, entries of the key,
// the record number and the child page (both big-endian); each entry names the last key of its
// child. Leaf pages hold the free byte count (12), the record-number mask (14), the duplicate and
// trailing masks (18, 19), their bit counts (20-22) and the entry width in bytes (23); from 24 one
// packed entry per key (record number in the low bits, then the count of bytes shared with the
// previous key, then the count of trailing pad bytes dropped), and the remaining key bytes packed
// from the end of the page downward. Keys are kept in ascending byte order, equal keys by record
// number; a descending tag is read backwards. Pad bytes are blanks for character keys and zeros
// for the others.
//
// Every page read is checked (offset inside the file, counts and lengths inside the page) and a
// bad one gives e4index. Used by the one thread that holds the engine instance.

#include "platform/xbase/File.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace xbase {

constexpr unsigned kPageSize = 512;
constexpr unsigned kMaxKeyLength = 240;
static_assert(kMaxKeyLength < 256, "a leaf keeps its packing counts in bytes");
constexpr unsigned kTagNameLength = 10;
constexpr std::uint32_t kNoPage = 0xFFFFFFFFu;
// The byte FoxPro locks in an index file, far past any page.
constexpr std::uint64_t kIndexLockByte = 0x7FFFFFFE;

struct KeyEntry {
    std::string key; // always the tag's key length
    std::uint32_t rec = 0;
};

// Order of entries: key bytes, then record number.
int CompareEntry(const KeyEntry& a, const std::string& key, std::uint32_t rec);

// A tree page decoded: its keys side by side (count x key length), their record numbers and, in
// an interior page, the child page of each. Leaves also keep what their packed form takes.
struct CdxNode {
    std::uint16_t attr = 2; // 1 root, 2 leaf
    std::uint32_t left = kNoPage;
    std::uint32_t right = kNoPage;
    unsigned keyLength = 0;
    char pad = ' ';
    std::string keys;
    std::vector<std::uint32_t> recs;
    std::vector<std::uint32_t> children;
    // Leaves: how each key is packed, the bytes it shares with the one before and the pad bytes
    // dropped from its end (as read from the page, or as much as it can when it changed).
    std::vector<std::uint8_t> dup;
    std::vector<std::uint8_t> trail;
    unsigned stored = 0;      // leaves: the key bytes the page holds after sharing and padding
    std::uint32_t maxRec = 0; // leaves: the largest record number
    bool changed = false;     // differs from its page in the file

    bool leaf() const { return attr & 2; }
    std::size_t count() const { return recs.size(); }
    std::string_view key(std::size_t i) const { return {keys.data() + i * keyLength, keyLength}; }
    // The first entry not below (key, rec).
    std::size_t lowerBound(std::string_view key, std::uint32_t rec) const;
    bool matches(std::size_t i, std::string_view key, std::uint32_t rec) const;
    // Whether the node fits its page.
    bool fits() const;
    void insert(std::size_t at, std::string_view key, std::uint32_t rec, std::uint32_t child = 0);
    void erase(std::size_t at);
    void setEntry(std::size_t at, std::string_view key, std::uint32_t rec);
    void recount(); // stored and maxRec from the entries
    // Ranges of entries that fit a page: the end of the longest one from from, and the start of
    // the longest one that ends at to (each at least one entry).
    std::size_t fitFrom(std::size_t from) const;
    std::size_t fitTo(std::size_t to) const;
    bool fitsRange(std::size_t from, std::size_t to) const;
    // A node of the same kind holding the entries from .. to - 1.
    void copyRange(const CdxNode& from, std::size_t first, std::size_t last);
    void truncate(std::size_t count);
    // Entry i against (key, rec): negative, 0 or positive.
    int compare(std::size_t i, std::string_view key, std::uint32_t rec) const;
    std::size_t bytes() const { return keys.size() + recs.size() * 10 + sizeof(CdxNode); }
    // Leaves: the bytes entry i keeps in the page after those it shares and its pad.
    unsigned storedAt(std::size_t i) const { return keyLength - dup[i] - trail[i]; }

private:
    // Leaves: the packing of entry i after the one before it, made anew.
    void repack(std::size_t i);
};

// The packed page of a node (false when it does not fit), and the node of a packed page read at
// offset of a file of fileSize bytes (every count and link checked: e4index when damaged).
bool EncodeNode(const CdxNode& n, char* page);
int DecodeNode(const char* page, std::uint32_t offset, std::uint64_t fileSize, CdxNode& n);

struct TagHeader {
    std::uint32_t root = 0;
    unsigned keyLength = 0;
    std::uint8_t options = 0x60;
    bool descending = false;
    std::string expression;
    std::string filter;
    // Kept by this engine in byte 16 ('C'): a unique tag that has never left a record's key out,
    // so that it holds every record its filter takes and can answer queries.
    bool complete = false;
    // Read from a header that this engine wrote before it kept the family's layout of the
    // expression places (fixLayout puts it right).
    bool olderLayout = false;
};

// The decoded nodes of a file by page, a slot for each page of the file (a sixteenth of a page
// each): a change of one key looks a node up on every level of every tag, and a hash table's
// look-up was most of that time.
class NodeTable {
public:
    using Node = std::shared_ptr<CdxNode>;
    // The node of page, or null.
    Node* find(std::uint32_t page)
    {
        const std::size_t i = page / kPageSize;
        return i < slots_.size() && slots_[i] ? &slots_[i] : nullptr;
    }
    bool contains(std::uint32_t page) { return find(page) != nullptr; }
    // The slot of page, empty when it has no node yet.
    Node& operator[](std::uint32_t page);
    void erase(std::uint32_t page);
    void clear();
    // Drops the nodes that drop(node) names.
    template <typename Drop> void eraseIf(Drop drop)
    {
        for (std::uint32_t i : used_)
            if (slots_[i] && drop(*slots_[i]))
                slots_[i].reset();
    }

private:
    std::vector<Node> slots_;
    // The slots filled since the last clear, some of them perhaps empty again or named twice, so
    // that clearing costs what was kept rather than the file's length.
    std::vector<std::uint32_t> used_;
    std::size_t sinceCompact_ = 0;
};

class CdxFile {
public:
    bool isOpen() const { return file_.isOpen(); }
    // e4open when the file cannot be opened, e4index when its directory header is damaged.
    int open(const std::string& path, bool writable);
    int create(const std::string& path); // an empty directory only
    // Writes what is held, then closes (a file marked as not matching its table stays marked).
    void close();
    // Closes without writing anything more (a file that another has replaced).
    void abandon();
    const std::string& path() const { return file_.path(); }
    bool sync() { return file_.sync(); }

    // While held, written pages stay in memory (read back from there) until flushPages writes
    // them, each once: leaves, then interior pages, then headers, the directory header last,
    // which clears the mark. One change of a tag rewrites the same pages many times.
    void hold(bool on) { hold_ = on; }
    int flushPages(bool sync = false);
    // Other openers of a shared file count their changes in the directory header (byte 8): a
    // count that moved since this opener last looked means its cached pages are stale. changed
    // tells whether they were dropped. e4index when the file is marked (its writer died).
    int refresh(bool& changed);
    int countChange();
    bool holding() const { return !dirty_.empty(); }
    // Marks the index file at path as not matching its table (a table written without it);
    // nothing when there is no such file.
    static int markFile(const std::string& path);
    // The mark of an index that may not match its table (see above): set on the file before
    // the first held page of a batch is written; markedAtOpen tells whether the file had it
    // when opened. keepMarked marks the file for good (its table is about to change without it).
    int setMark();
    int keepMarked();
    bool markedAtOpen() const { return markedAtOpen_; }
    // The update lock of a shared index: writers hold it exclusively while they change the
    // trees and write the pages, readers shared while they walk them, so that no one reads a tree
    // half written. wait: until it is free; otherwise false at once while another opener holds it.
    bool lockUpdate(bool exclusive, bool wait = true) { return file_.lock(kIndexLockByte, 1, exclusive, wait); }
    void unlockUpdate() { file_.unlock(kIndexLockByte, 1); }
    // The most pages kept in memory (the instance's memory limit), and decoded nodes for twice
    // their bytes: trim, at points where no one holds a node, writes what is held and empties the
    // cache when it is past that (never in the middle of a change).
    void setCacheLimit(std::size_t pages) { cacheLimit_ = pages; }
    int trim();

    // The changes of one record's keys, held in memory: kept as a whole, or undone as a whole
    // when one of them fails half way, so that no part of a failed change is ever written.
    // rollback answers false when it cannot: the change joined others still held.
    int begin();
    void commit();
    bool rollback();

    // Page kinds, in the order that held pages are written.
    enum Rank { kLeafPage, kInteriorPage, kOtherPage };
    // keep: the page stays in the cache (a tree page is kept as its node instead).
    int readPage(std::uint32_t offset, char* out, bool keep = true);
    int writePage(std::uint32_t offset, const char* data, Rank rank = kOtherPage);
    // Tree pages, decoded for the tree that owns them (its key length and pad) and kept so, not
    // as pages: written back, encoded, with the held pages. A node that a cursor still holds is copied
    // before it changes, so that the cursor keeps the page as it read it.
    int node(std::uint32_t page, unsigned keyLength, char pad, std::shared_ptr<const CdxNode>& out);
    int changeNode(std::uint32_t page, unsigned keyLength, char pad, CdxNode*& out);
    // The same for a node just read from the cache (and not replaced there since), which read then
    // holds as it is to change.
    int changeNode(std::uint32_t page, unsigned keyLength, char pad, CdxNode*& out,
                   std::shared_ptr<const CdxNode>& read);
    // A node put in a page just allocated.
    CdxNode& newNode(std::uint32_t page, unsigned keyLength, char pad);
    int allocPage(std::uint32_t& offset);
    int freePage(std::uint32_t offset);
    std::uint64_t size() const { return size_; }
    // Grows whenever pages that were read may differ from the file (another opener changed it, or
    // a change was undone): what was learnt from pages before is to be read again.
    std::uint64_t epoch() const { return epoch_; }

    int readHeader(std::uint32_t offset, TagHeader& out);
    int writeHeader(std::uint32_t offset, const TagHeader& header);
    int setRoot(std::uint32_t headerOffset, std::uint32_t root);
    int setComplete(std::uint32_t headerOffset, bool complete);
    int fixLayout(std::uint32_t headerOffset);

private:
    // The mark of an index that may not match its table, in the directory header.
    static constexpr std::uint32_t kMarkOffset = 24;
    // The least memory for decoded nodes (keys of up to 240 bytes make a node many times its
    // page).
    static constexpr std::size_t kNodeMemory = 32u << 20;
    int writeMark(bool on);
    void forget(std::uint32_t offset);
    int trimCache();
    void touch(std::uint32_t offset, Rank rank);
    int writeOut(const std::vector<std::uint32_t>& offsets);

    File file_;
    std::uint64_t size_ = 0;
    // Pages other than tree pages as last read or written (headers, the free list).
    // The directory header is kept here without the mark, which is written apart from it.
    std::unordered_map<std::uint32_t, std::string> cache_;
    NodeTable nodes_;
    std::size_t nodeBytes_ = 0;
    std::unordered_map<std::uint32_t, Rank> dirty_;
    // The pages of the run being written and their bytes (writeOut), kept from run to run.
    static constexpr std::size_t kKeptRun = 256 * kPageSize;
    std::vector<std::uint32_t> runPages_;
    std::vector<char> runBytes_;
    bool hold_ = false;
    std::uint64_t epoch_ = 1;
    std::size_t cacheLimit_ = 16384;
    std::uint32_t counter_ = 0; // the change count last seen in the directory header
    bool marked_ = false;       // the mark as the file now has it
    bool keepMarked_ = false;
    bool markedAtOpen_ = false;
    // The change under way (begin to commit or rollback).
    bool changing_ = false;
    bool heldBefore_ = false; // pages of earlier changes were held when it began
    bool touched_ = false;    // it changed a page
    std::uint64_t sizeBefore_ = 0;
    std::uint32_t counterBefore_ = 0;
};

class CdxTree;

// A position in a tree: one leaf (as it was when the cursor reached it) and the entry in it.
struct Cursor {
    std::shared_ptr<const CdxNode> node;
    std::uint32_t leaf = kNoPage;
    int index = -1;
    // Leaves stepped to since the cursor was placed: a walk that visits more leaves than the
    // file has pages goes round a loop of sibling links.
    std::uint64_t hops = 0;
    bool valid() const { return node && index >= 0 && static_cast<std::size_t>(index) < node->count(); }
    std::string_view key() const { return node->key(static_cast<std::size_t>(index)); }
    std::uint32_t rec() const { return node->recs[static_cast<std::size_t>(index)]; }
    // Whether the key begins with the first partial bytes of prefix.
    bool keyStarts(const std::string& prefix, std::size_t partial) const
    {
        return key().compare(0, partial, std::string_view(prefix).substr(0, partial)) == 0;
    }
    void clear()
    {
        node.reset();
        index = -1;
    }
};

class CdxTree {
public:
    CdxTree(CdxFile& file, std::uint32_t header, unsigned keyLength, char pad)
        : file_(&file), header_(header), keyLength_(keyLength), pad_(pad)
    {
    }

    std::uint32_t headerOffset() const { return header_; }
    unsigned keyLength() const { return keyLength_; }
    char pad() const { return pad_; }

    // An empty tree: one empty root leaf at page.
    int init(std::uint32_t page);
    int insert(std::string_view key, std::uint32_t rec);
    // r4success, or r4entry when the entry is not there.
    int remove(std::string_view key, std::uint32_t rec);
    // Writes a whole tree from entries in order and makes it the tag's.
    int build(const std::vector<KeyEntry>& sorted);
    // Every page of the tree goes back to the free list (the root included).
    int release();

    // The first entry not below (key, rec); the cursor is invalid when there is none.
    int seek(std::string_view key, std::uint32_t rec, Cursor& c);
    int first(Cursor& c);
    int last(Cursor& c);
    int next(Cursor& c);
    int prev(Cursor& c);
    // Every entry in order (for checks and rebuilds).
    int all(std::vector<KeyEntry>& out);

private:
    struct Split {
        std::string key;
        std::uint32_t rec;
        std::uint32_t page;
    };
    // A page that an insert left (one of several when it split): the parent names its last entry.
    struct Part {
        std::uint32_t page;
        std::shared_ptr<const CdxNode> node;
        std::string_view key() const { return node->key(node->count() - 1); }
        std::uint32_t rec() const { return node->recs.back(); }
    };
    int root(std::uint32_t& out);
    int setRoot(std::uint32_t page);
    int node(std::uint32_t page, std::shared_ptr<const CdxNode>& out)
    {
        return file_->node(page, keyLength_, pad_, out);
    }
    int visit(std::uint32_t page, int depth, std::string_view key, std::uint32_t rec,
              std::shared_ptr<const CdxNode>& out, std::size_t& at);
    int grow(std::string_view key, std::uint32_t rec);
    int insertAt(std::uint32_t page, std::string_view key, std::uint32_t rec, int depth, std::vector<Part>& out);
    // held: the node n (as the cache has it).
    int spread(std::uint32_t page, std::shared_ptr<const CdxNode> held, CdxNode& n, std::size_t grewFrom,
               std::size_t grewTo, std::vector<Part>& out);
    int removeAt(std::uint32_t page, std::string_view key, std::uint32_t rec, int depth, bool& empty, bool& changed);
    int unlink(const CdxNode& n);
    int edge(bool atEnd, Cursor& c);
    int descend(const std::function<std::size_t(const CdxNode&)>& choose, Cursor& c);
    int loadLeaf(std::uint32_t page, Cursor& c);
    int releaseAt(std::uint32_t page, int depth);

    CdxFile* file_;
    std::uint32_t header_;
    unsigned keyLength_;
    char pad_;
    std::uint32_t root_ = 0; // as the header had it at epoch rootEpoch_
    std::uint64_t rootEpoch_ = 0;
    std::vector<std::vector<Part>> levels_; // what each level of an insert left, kept for its room
};

} // namespace xbase
