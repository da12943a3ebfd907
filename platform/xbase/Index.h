#pragma once
// A table's production index: the compound index file beside the data file, its tags (TAG4) with
// their compiled key and filter expressions, the keys made from records, and the upkeep of every
// tag before each record is written (as the table's DataHook). A record's keys change in memory
// and reach the file after the record (and the count) did, the file marked in between (see
// Cdx.h); a change that fails is undone whole. Rebuilds write a complete new index file beside the
// old one and put it in place only when it is whole; the data file is never touched by them.
//
// Keys: character expressions give their text cut or padded with blanks to the key length;
// numbers, dates and date-times give the eight big-endian bytes of the value as a double with the
// sign bit flipped (all bits for negative values), so that byte order is numeric order; logical
// values give 'T' or 'F'. Used by the one thread that holds the engine instance.

#include "platform/xbase/Cdx.h"
#include "platform/xbase/Data.h"
#include "platform/xbase/Expr.h"
#include "platform/xbase/XBase.h"

#include <memory>
#include <string>
#include <vector>

namespace xbase {

class Index;

struct TagSpec {
    std::string name;
    std::string expression;
    std::string filter;
    int unique = 0; // 0, r4unique, r4uniqueContinue or e4unique
    bool descending = false;
};

class Tag {
public:
    const std::string& name() const { return spec_.name; }
    const TagSpec& spec() const { return spec_; }
    Index& index() const { return *index_; }
    CdxTree& tree() { return *tree_; }
    unsigned keyLength() const { return keyLength_; }
    ValueType keyType() const { return expr_->type(); }
    bool descending() const { return spec_.descending; }
    // How a duplicate key is answered from now on (t4uniqueSet).
    int setUnique(int unique);

    // The key of a record's bytes, and whether the filter takes the record in.
    void key(const char* record, std::string& out) const;
    bool includes(const char* record) const;
    // The key of a seek text: a prefix of a character key, or a number, date or date-time written
    // as text. partial is the number of leading key bytes that must match.
    int seekKey(const char* text, std::size_t size, std::string& out, std::size_t& partial) const;
    int seekKeyDouble(double value, std::string& out) const;

    // The first entry at or after a seek key in this tag's order: 0 found, r4after, r4eof.
    int find(const std::string& key, std::size_t partial, Cursor& c);
    // Steps in this tag's order (backwards through a descending tag's tree).
    int step(Cursor& c, bool forward);
    int edge(Cursor& c, bool atEnd);

private:
    friend class Index;
    Index* index_ = nullptr;
    TagSpec spec_;
    std::unique_ptr<Expr> expr_;
    std::unique_ptr<Expr> filter_;
    unsigned keyLength_ = 0;
    std::unique_ptr<CdxTree> tree_;
    mutable Value scratch_; // the last key's value
};

class Index : public DataHook {
public:
    ~Index() override;
    // Checks the descriptions against the table (e4tagName, e4expr, e4tagInfo) before any file is
    // made, then writes and fills the index file at path.
    static int create(Data& data, const std::string& path, const std::vector<TagSpec>& specs,
                      std::unique_ptr<Index>& out);
    // e4open when the file cannot be opened; e4index when it is damaged or its tags no longer fit
    // the table.
    static int open(Data& data, const std::string& path, std::unique_ptr<Index>& out);

    std::vector<std::unique_ptr<Tag>>& tags() { return tags_; }
    Tag* tag(const char* name);
    const std::string& path() const { return path_; }
    Data& data() const { return *data_; }
    std::vector<TagSpec> specs() const;

    // Writes the pages that changes left in memory (and, with sync, makes them durable).
    int flush(bool sync);

    // Writes the whole index again from the records (with other tag descriptions when given).
    int reindex();
    int rebuild(const std::vector<TagSpec>& specs);

    // Whether a unique tag holds every record its filter takes (it never left a duplicate out).
    int complete(Tag& tag, bool& out);

    // Counts the changes of any tag, so that a position kept in a tag can tell it still holds.
    std::uint64_t version() const { return version_; }
    // Before a move, seek or change: drops what other openers of a shared index made stale. While
    // this opener holds the update lock (either side), no one else can change the file, so the
    // header is looked at once per hold rather than once per step.
    int refresh();

    // The update lock of an index that others may open: taken before a record's keys change and
    // held until its record and the table's header are written (releaseUpdate), or on while
    // changed pages stay in memory (until flush). attempts 0: waits until it is free; otherwise
    // tried that often, 100 ms apart, then r4locked (the shared side held stays held).
    int lockForUpdate(int attempts);
    // Takes the update lock only when it is free at once (true), or already held or not needed.
    bool tryLockForUpdate();
    void releaseUpdate();
    // Holds the shared side of the update lock while a tree is walked; nests, and takes nothing
    // while this opener holds the update lock or no one else can write.
    // Non-zero while a walk holds the shared side, different for every hold: what was read from
    // the table's files under one hold stays true until it ends (no one else can write meanwhile).
    // A single move or seek holds it too briefly for records ahead to be worth reading.
    std::uint64_t readHold() const { return readers_ > 0 && walkers_ > 0 ? holds_ : 0; }
    // Whether this opener holds the shared side now.
    bool readLocked() const { return readers_ > 0; }
    // While the opener has a held batch (Data::heldBatch), the shared side a look-up takes is kept
    // past the look-up, so that the look-ups of a batch's rows in the tables it refers to take it
    // (and read the header) once per batch: let go when the batch ends and before the opener waits
    // for any lock (ReleaseKeptReads), so that a writer waiting for it never waits on our waits.
    void releaseKept();
    class ReadGuard {
    public:
        // walk: held over many moves (a relation walk), so records are kept while it lasts.
        explicit ReadGuard(Index* index, bool walk = false);
        ~ReadGuard();
        ReadGuard(const ReadGuard&) = delete;
        ReadGuard& operator=(const ReadGuard&) = delete;

    private:
        Index* index_;
        bool walk_ = false;
    };

    int beforeWrite(Data& data, long recNo, const char* oldRecord, const char* newRecord) override;
    int afterWrite(Data& data, bool written) override;
    int afterRewrite(Data& data) override;

    // Whether the file was found marked as not matching its table when it was opened.
    bool suspect() const { return file_.markedAtOpen(); }
    // Marks the file for good: its table is about to change without it (it is rebuilt next).
    int keepMarked();

private:
    explicit Index(Data& data);
    int compile(const std::vector<TagSpec>& specs, std::vector<std::unique_ptr<Tag>>& out);
    int write(const std::string& path, std::vector<std::unique_ptr<Tag>>& tags, CdxFile& file);
    int load(const std::string& path);
    int changeKeys(std::uint32_t rec, const char* oldRecord, const char* newRecord);
    int releaseHold();
    void undo();
    bool lockShared();

    Data* data_;
    std::string path_;
    CdxFile file_;
    std::vector<std::unique_ptr<Tag>> tags_; // in the order declared
    std::uint64_t version_ = 0;
    bool updateLocked_ = false;
    int readers_ = 0;
    bool fresh_ = false; // refreshed since this opener last took the update lock
    std::uint64_t holds_ = 0;
    int walkers_ = 0;
    bool kept_ = false; // readers_ counts a hold kept for the opener's held batch
    std::vector<std::uint32_t> olderLayouts_; // tag headers to put in the family's layout
    struct Change {
        Tag* tag = nullptr;
        bool had = false, has = false;
        std::string oldKey, newKey;
    };
    std::vector<Change> changes_;
    bool broken_ = false;                     // a failed change could not be undone
};

// Eight bytes whose byte order is the numeric order of doubles.
std::string OrderedDouble(double v);

} // namespace xbase
