#include "platform/xbase/Index.h"

#include "platform/xbase/Data.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cstring>
#include <strings.h>

namespace xbase {

namespace {

bool ValidTagName(const std::string& name)
{
    if (name.empty() || name.size() > kTagNameLength)
        return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return !std::isdigit(static_cast<unsigned char>(name[0]));
}

std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string Trim(std::string_view v)
{
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
        v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\0'))
        v.remove_suffix(1);
    return std::string(v);
}

bool ParseDigits(const std::string& v, std::size_t at, std::size_t n, int& out)
{
    out = 0;
    if (at + n > v.size())
        return false;
    for (std::size_t i = at; i < at + n; ++i) {
        if (v[i] < '0' || v[i] > '9')
            return false;
        out = out * 10 + (v[i] - '0');
    }
    return true;
}

// "YYYYMMDD", optionally followed by "hh:mm:ss" and ".mmm": the Julian day and its fraction.
bool ParseDateTime(const std::string& v, bool withTime, double& out)
{
    int y, m, d, hh = 0, mm = 0, ss = 0, ms = 0;
    if (!ParseDigits(v, 0, 4, y) || !ParseDigits(v, 4, 2, m) || !ParseDigits(v, 6, 2, d) || m < 1 || m > 12 || d < 1 ||
        d > 31)
        return false;
    if (withTime && v.size() > 8) {
        if (v.size() < 16 || !ParseDigits(v, 8, 2, hh) || v[10] != ':' || !ParseDigits(v, 11, 2, mm) || v[13] != ':' ||
            !ParseDigits(v, 14, 2, ss) || hh > 23 || mm > 59 || ss > 59)
            return false;
        if (v.size() > 16) {
            std::size_t n = v.size() - 17;
            if (v[16] != '.' || n < 1 || n > 3 || !ParseDigits(v, 17, n, ms))
                return false;
            for (std::size_t i = n; i < 3; ++i)
                ms *= 10;
        }
    } else if (v.size() != 8) {
        return false;
    }
    // As the keys of '7' columns are made: the day and the milliseconds of the day as one fraction.
    out = static_cast<double>(JulianDay(y, m, d)) + (((hh * 60 + mm) * 60 + ss) * 1000 + ms) / 86400000.0;
    return true;
}

} // namespace

std::string OrderedDouble(double v)
{
    if (v == 0)
        v = 0; // -0 and +0 make one key
    std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
    bits = (bits >> 63) ? ~bits : bits | (std::uint64_t(1) << 63);
    std::string out(8, '\0');
    for (int i = 0; i < 8; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<char>((bits >> (8 * (7 - i))) & 0xFF);
    return out;
}

// ---- tags

void Tag::key(const char* record, std::string& out) const
{
    Value& v = scratch_; // kept, so that its text's room serves the next key too
    expr_->evaluate(record, v);
    switch (v.type) {
    case ValueType::Char:
        out.assign(v.text, 0, keyLength_);
        out.resize(keyLength_, ' ');
        break;
    case ValueType::Logical:
        out.assign(1, v.logical ? 'T' : 'F');
        break;
    default:
        out = OrderedDouble(v.number);
    }
}

bool Tag::includes(const char* record) const
{
    if (!filter_)
        return true;
    Value v;
    filter_->evaluate(record, v);
    return v.logical;
}

int Tag::seekKeyDouble(double value, std::string& out) const
{
    if (keyType() == ValueType::Char || keyType() == ValueType::Logical)
        return e4parm;
    out = OrderedDouble(value);
    return r4success;
}

int Tag::seekKey(const char* text, std::size_t size, std::string& out, std::size_t& partial) const
{
    partial = keyLength_;
    switch (keyType()) {
    case ValueType::Char:
        partial = std::min<std::size_t>(size, keyLength_);
        out.assign(text, partial);
        return r4success;
    case ValueType::Logical:
        out.assign(1, size > 0 && std::strchr("TtYy", text[0]) && text[0] ? 'T' : 'F');
        return r4success;
    case ValueType::Number: {
        std::string v = Trim(std::string_view(text, size));
        if (!v.empty() && v[0] == '+')
            v.erase(0, 1);
        double d = 0;
        auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
        if (!v.empty() && (ec != std::errc() || end != v.data() + v.size()))
            return e4parm;
        out = OrderedDouble(d);
        return r4success;
    }
    default: {
        std::string v = Trim(std::string_view(text, size));
        double d = 0;
        if (!v.empty() && !ParseDateTime(v, keyType() == ValueType::DateTime, d))
            return e4parm;
        out = OrderedDouble(d);
        return r4success;
    }
    }
}

int Tag::setUnique(int unique)
{
    if (spec_.unique == 0)
        return unique == 0 ? r4success : e4parm;
    if (unique != r4unique && unique != r4uniqueContinue && unique != e4unique)
        return e4parm;
    spec_.unique = unique;
    return r4success;
}

int Tag::step(Cursor& c, bool forward)
{
    return forward != spec_.descending ? tree_->next(c) : tree_->prev(c);
}

int Tag::edge(Cursor& c, bool atEnd)
{
    return atEnd != spec_.descending ? tree_->last(c) : tree_->first(c);
}

int Tag::find(const std::string& key, std::size_t partial, Cursor& c)
{
    std::string probe = key.substr(0, partial);
    int rc;
    if (!spec_.descending) {
        // The lowest key with this prefix: the prefix followed by the lowest bytes.
        probe.resize(keyLength_, '\0');
        rc = tree_->seek(probe, 0, c);
    } else {
        // The highest key with this prefix, then on to lower ones.
        probe.resize(keyLength_, '\xFF');
        rc = tree_->seek(probe, 0xFFFFFFFFu, c);
        if (rc == r4success) {
            if (c.valid())
                rc = tree_->prev(c);
            else
                rc = tree_->last(c);
        }
    }
    if (rc != r4success)
        return rc;
    if (!c.valid())
        return r4eof;
    return c.keyStarts(key, partial) ? r4success : r4after;
}

// ---- the index

// Versions are unique across every index of the process, so that a position kept in a tag of an
// index that was replaced never passes for a current one.
Index::Index(Data& data) : data_(&data)
{
    // The instance's memory for buffering, in pages (a floor keeps a seek's path in memory).
    if (long limit = data.code().memStartMax; limit > 0)
        file_.setCacheLimit(std::max<std::size_t>(256, static_cast<std::size_t>(limit) / kPageSize));
    static std::atomic<std::uint64_t> next{0};
    version_ = (next.fetch_add(1) + 1) << 32;
}

Index::~Index() = default;

Tag* Index::tag(const char* name)
{
    if (!name)
        return nullptr;
    for (auto& t : tags_)
        if (strcasecmp(t->name().c_str(), name) == 0)
            return t.get();
    return nullptr;
}

std::vector<TagSpec> Index::specs() const
{
    std::vector<TagSpec> out;
    for (const auto& t : tags_)
        out.push_back(t->spec_);
    return out;
}

int Index::compile(const std::vector<TagSpec>& specs, std::vector<std::unique_ptr<Tag>>& out)
{
    out.clear();
    for (const auto& s : specs) {
        auto t = std::make_unique<Tag>();
        t->index_ = this;
        t->spec_ = s;
        t->spec_.name = Upper(s.name);
        if (!ValidTagName(t->spec_.name))
            return e4tagName;
        for (const auto& other : out)
            if (other->name() == t->spec_.name)
                return e4tagName;
        int rc = Expr::parse(s.expression, data_->layout(), t->expr_);
        if (rc != r4success)
            return rc;
        if (!s.filter.empty()) {
            if ((rc = Expr::parse(s.filter, data_->layout(), t->filter_)) != r4success)
                return rc;
            if (t->filter_->type() != ValueType::Logical)
                return e4expr;
        }
        switch (t->expr_->type()) {
        case ValueType::Char:
            t->keyLength_ = t->expr_->width();
            break;
        case ValueType::Logical:
            t->keyLength_ = 1;
            break;
        default:
            t->keyLength_ = 8;
        }
        if (t->keyLength_ < 1 || t->keyLength_ > kMaxKeyLength)
            return e4tagInfo;
        if (t->spec_.unique != 0 && t->spec_.unique != r4unique && t->spec_.unique != r4uniqueContinue &&
            t->spec_.unique != e4unique)
            t->spec_.unique = data_->code().errDefaultUnique;
        out.push_back(std::move(t));
    }
    return r4success;
}

int Index::write(const std::string& path, std::vector<std::unique_ptr<Tag>>& tags, CdxFile& file)
{
    int rc = file.create(path);
    if (rc != r4success)
        return rc;
    file.hold(true);
    CdxTree directory(file, 0, kTagNameLength, ' ');
    std::vector<std::vector<KeyEntry>> keys(tags.size());
    for (std::size_t i = 0; i < tags.size(); ++i) {
        Tag& t = *tags[i];
        std::uint32_t header = 0, second = 0, root = 0;
        if ((rc = file.allocPage(header)) != r4success || (rc = file.allocPage(second)) != r4success ||
            (rc = file.allocPage(root)) != r4success)
            return rc;
        TagHeader h;
        h.root = root;
        h.keyLength = t.keyLength_;
        h.options = static_cast<std::uint8_t>(0x60 | (t.spec_.unique ? 1 : 0) | (t.filter_ ? 8 : 0));
        h.descending = t.spec_.descending;
        h.expression = t.spec_.expression;
        h.filter = t.spec_.filter;
        h.complete = t.spec_.unique != 0;
        if ((rc = file.writeHeader(header, h)) != r4success)
            return rc;
        char pad = t.keyType() == ValueType::Char ? ' ' : '\0';
        t.tree_ = std::make_unique<CdxTree>(file, header, t.keyLength_, pad);
        if ((rc = t.tree_->init(root)) != r4success)
            return rc;
        std::string name = t.spec_.name;
        name.resize(kTagNameLength, ' ');
        if ((rc = directory.insert(name, header)) != r4success)
            return rc;
    }
    rc = data_->scan([&](long recNo, const char* record) {
        std::string key;
        for (std::size_t i = 0; i < tags.size(); ++i) {
            if (!tags[i]->includes(record))
                continue;
            tags[i]->key(record, key);
            keys[i].push_back({key, static_cast<std::uint32_t>(recNo)});
        }
        return r4success;
    });
    if (rc != r4success)
        return rc;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        auto& list = keys[i];
        std::sort(list.begin(), list.end(),
                  [](const KeyEntry& a, const KeyEntry& b) { return CompareEntry(a, b.key, b.rec) < 0; });
        // A unique tag keeps the first record of each key.
        if (tags[i]->spec_.unique) {
            std::size_t all = list.size();
            list.erase(std::unique(list.begin(), list.end(),
                                   [](const KeyEntry& a, const KeyEntry& b) { return a.key == b.key; }),
                       list.end());
            if (list.size() != all && (rc = file.setComplete(tags[i]->tree_->headerOffset(), false)) != r4success)
                return rc;
        }
        if ((rc = tags[i]->tree_->build(list)) != r4success)
            return rc;
        std::vector<KeyEntry>().swap(list);
    }
    if ((rc = file.flushPages()) != r4success)
        return rc;
    file.hold(false);
    // A temporary table's index is read back through the page cache and gone at its close: a
    // sync would only wait for the disc (a search makes several such tables).
    return data_->temporary() || file.sync() ? r4success : e4write;
}

int Index::create(Data& data, const std::string& path, const std::vector<TagSpec>& specs, std::unique_ptr<Index>& out)
{
    std::unique_ptr<Index> index(new Index(data));
    index->path_ = path;
    int rc = index->rebuild(specs);
    if (rc != r4success)
        return rc;
    out = std::move(index);
    return r4success;
}

int Index::refresh()
{
    if (broken_)
        return e4index;
    if (!file_.isOpen() || data_->exclusive() || fresh_)
        return r4success;
    bool changed = false;
    int rc = file_.refresh(changed);
    if (changed)
        ++version_;
    fresh_ = rc == r4success && (readers_ > 0 || updateLocked_);
    return rc;
}

int Index::flush(bool sync)
{
    if (!file_.isOpen())
        return r4success;
    int rc = file_.flushPages(sync);
    file_.hold(false);
    if (rc == r4success && sync && !file_.sync())
        rc = e4write;
    releaseUpdate();
    return rc;
}

int Index::keepMarked()
{
    if (!file_.isOpen())
        return r4success;
    int rc = file_.flushPages();
    file_.hold(false);
    int mrc = file_.keepMarked();
    return rc == r4success ? mrc : rc;
}

int Index::complete(Tag& tag, bool& out)
{
    out = false;
    ReadGuard guard(this);
    TagHeader h;
    int rc = refresh();
    if (rc == r4success && (rc = file_.readHeader(tag.tree().headerOffset(), h)) == r4success)
        out = h.complete;
    return rc;
}

int Index::lockForUpdate(int attempts)
{
    if (updateLocked_ || !file_.isOpen() || data_->exclusive())
        return r4success;
    if (attempts > 0) {
        // Over the shared side, when held: the kernel converts it, never letting it go between.
        int rc = TryLock(attempts, [&] { return file_.lockUpdate(true, false); });
        if (rc != r4success)
            return rc;
    } else if (!file_.lockUpdate(true)) {
        return e4lock;
    }
    updateLocked_ = true;
    return r4success;
}

bool Index::tryLockForUpdate()
{
    if (updateLocked_ || !file_.isOpen() || data_->exclusive())
        return true;
    if (!file_.lockUpdate(true, false))
        return false;
    updateLocked_ = true;
    return true;
}

void Index::releaseUpdate()
{
    if (!updateLocked_ || file_.holding())
        return;
    // A walk still under way keeps the shared side (the lock is converted, never let go in between).
    if (readers_ == 0 || !file_.lockUpdate(false)) {
        file_.unlockUpdate();
        readers_ = 0;
    }
    updateLocked_ = false;
    fresh_ = false;
}

// The shared side, waited for only once this instance's held batches are out (a writer that holds
// it may be waiting for one of their locks).
bool Index::lockShared()
{
    if (file_.lockUpdate(false, false))
        return true;
    ReleaseHeldBatches(data_->code(), data_);
    return file_.lockUpdate(false);
}

Index::ReadGuard::ReadGuard(Index* index, bool walk) : index_(index), walk_(walk)
{
    if (!index_ || index_->updateLocked_ || !index_->data_->othersMayWrite() || !index_->file_.isOpen())
        index_ = nullptr;
    else if (index_->readers_++ == 0 && !index_->lockShared())
        index_->readers_ = 0, index_ = nullptr;
    else if (index_->readers_ == 1) {
        ++index_->holds_;
        if (HasHeldBatch(index_->data_->code())) {
            ++index_->readers_;
            index_->kept_ = true;
        }
    }
    if (index_ && walk_)
        ++index_->walkers_;
}

void Index::releaseKept()
{
    if (!kept_)
        return;
    kept_ = false;
    if (readers_ > 0 && --readers_ == 0 && !updateLocked_) {
        file_.unlockUpdate();
        fresh_ = false;
    }
}

Index::ReadGuard::~ReadGuard()
{
    if (index_ && walk_ && index_->walkers_ > 0)
        --index_->walkers_;
    if (index_ && index_->readers_ > 0 && --index_->readers_ == 0) {
        index_->file_.unlockUpdate();
        index_->fresh_ = false;
    }
}

int Index::rebuild(const std::vector<TagSpec>& specs)
{
    std::vector<std::unique_ptr<Tag>> tags;
    int rc = compile(specs, tags);
    if (rc != r4success)
        return rc;
    File probe;
    std::string temp;
    if (!CreateTempBeside(path_, probe, temp))
        return e4create;
    probe.close();
    CdxFile fresh;
    rc = write(temp, tags, fresh);
    fresh.close();
    if (rc != r4success) {
        RemoveFile(temp);
        return rc;
    }
    if (!ReplaceFile(temp, path_, !data_->temporary())) {
        RemoveFile(temp);
        return e4rename;
    }
    file_.abandon(); // replaced: nothing more goes to it
    updateLocked_ = false; // the locks went with the old file
    readers_ = 0;
    kept_ = false;
    walkers_ = 0;
    fresh_ = false;
    if ((rc = file_.open(path_, true)) != r4success)
        return rc == e4open ? e4open : e4index;
    for (auto& t : tags) {
        t->tree_ = std::make_unique<CdxTree>(file_, t->tree_->headerOffset(), t->keyLength_, t->tree_->pad());
        // A tag that was there before keeps its object: callers hold it across a rebuild.
        for (auto& old : tags_) {
            if (old && old->name() == t->name()) {
                *old = std::move(*t);
                t = std::move(old);
                break;
            }
        }
    }
    tags_ = std::move(tags);
    ++version_;
    return r4success;
}

int Index::reindex()
{
    return rebuild(specs());
}

int Index::open(Data& data, const std::string& path, std::unique_ptr<Index>& out)
{
    std::unique_ptr<Index> index(new Index(data));
    index->path_ = path;
    int rc = index->load(path);
    if (rc != r4success)
        return rc;
    out = std::move(index);
    return r4success;
}

int Index::load(const std::string& path)
{
    int rc = file_.open(path, data_->writable() == r4success);
    if (rc != r4success)
        return rc;
    ReadGuard guard(this);
    CdxTree directory(file_, 0, kTagNameLength, ' ');
    std::vector<KeyEntry> entries;
    if ((rc = directory.all(entries)) != r4success)
        return e4index;
    std::sort(entries.begin(), entries.end(), [](const KeyEntry& a, const KeyEntry& b) { return a.rec < b.rec; });
    std::vector<TagSpec> specs;
    std::vector<TagHeader> headers;
    for (const auto& e : entries) {
        TagHeader h;
        if (e.rec == 0 || file_.readHeader(e.rec, h) != r4success)
            return e4index;
        TagSpec s;
        s.name = Trim(e.key);
        s.expression = h.expression;
        s.filter = h.filter;
        s.unique = (h.options & 1) ? data_->code().errDefaultUnique : 0;
        s.descending = h.descending;
        specs.push_back(s);
        headers.push_back(h);
        if (h.olderLayout)
            olderLayouts_.push_back(e.rec);
    }
    std::vector<std::unique_ptr<Tag>> tags;
    // A key or filter that names a function this engine does not know is told apart from damage.
    if (int crc = compile(specs, tags); crc != r4success)
        return crc == e4unrecFunction ? e4unrecFunction : e4index;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        Tag& t = *tags[i];
        if (headers[i].keyLength != t.keyLength_)
            return e4index;
        char pad = t.keyType() == ValueType::Char ? ' ' : '\0';
        t.tree_ = std::make_unique<CdxTree>(file_, entries[i].rec, t.keyLength_, pad);
    }
    tags_ = std::move(tags);
    return r4success;
}

// ---- upkeep

// The keys of the record change in memory only, as one change that a refusal or a failure undoes
// whole; the file is marked before the record is written, and the pages follow the record (and
// the count) in afterWrite.
int Index::beforeWrite(Data&, long recNo, const char* oldRecord, const char* newRecord)
{
    if (int rc = refresh(); rc != r4success)
        return rc;
    file_.hold(true);
    int rc = file_.begin();
    if (rc == r4success)
        rc = changeKeys(static_cast<std::uint32_t>(recNo), oldRecord, newRecord);
    if (rc == r4success && file_.holding())
        rc = file_.setMark();
    if (rc != r4success)
        undo();
    return rc;
}

// A change that failed, or whose record never reached the file, goes. One that joined changes
// still held (with write buffering) cannot go alone: the index no longer matches its table, and
// is used no more (its file stays marked, so that it is made anew).
void Index::undo()
{
    if (!file_.rollback()) {
        broken_ = true;
        file_.keepMarked();
    }
    releaseHold();
}

int Index::changeKeys(std::uint32_t rec, const char* oldRecord, const char* newRecord)
{
    // One per tag, kept from write to write so that their keys' room serves again.
    changes_.resize(tags_.size());
    std::size_t used = 0;
    for (auto& t : tags_) {
        Change& c = changes_[used];
        c.tag = t.get();
        c.had = oldRecord && t->includes(oldRecord);
        c.has = t->includes(newRecord);
        if (c.had)
            t->key(oldRecord, c.oldKey);
        if (c.has)
            t->key(newRecord, c.newKey);
        if (c.had && c.has && c.oldKey == c.newKey)
            continue;
        if (!c.had && !c.has)
            continue;
        if (c.has && t->spec_.unique) {
            Cursor cur;
            int rc = t->tree_->seek(c.newKey, 0, cur);
            if (rc != r4success)
                return rc;
            if (cur.valid() && cur.key() == c.newKey && cur.rec() != rec) {
                if (t->spec_.unique != r4uniqueContinue)
                    return t->spec_.unique;
                c.has = false; // the record is written, its key stays out of the tag
                if (int rc = file_.setComplete(t->tree_->headerOffset(), false); rc != r4success)
                    return rc;
            }
        }
        ++used;
    }
    if (used == 0)
        return r4success;
    // Headers of the older layout get the family's with the first change.
    for (std::uint32_t header : olderLayouts_)
        if (int rc = file_.fixLayout(header); rc != r4success)
            return rc;
    ++version_;
    for (std::size_t i = 0; i < used; ++i) {
        Change& c = changes_[i];
        // A key that is missing was kept out by a unique tag that continues.
        int rc;
        if (c.had && (rc = c.tag->tree_->remove(c.oldKey, rec)) != r4success && rc != r4entry)
            return rc;
        if (c.has && (rc = c.tag->tree_->insert(c.newKey, rec)) != r4success)
            return rc;
    }
    return file_.countChange();
}

int Index::afterWrite(Data&, bool written)
{
    if (!written) {
        undo();
        return r4success;
    }
    if (file_.holding())
        olderLayouts_.clear();
    file_.commit();
    // Pages stay in memory between writes only while write buffering is on, which it is only
    // while no one else can open the file: another opener would change or read the trees under
    // them. They are written by flush, unlock and close.
    return releaseHold();
}

int Index::releaseHold()
{
    if (data_->writeBuffered())
        return r4success;
    int rc = file_.flushPages();
    file_.hold(false);
    return rc;
}

int Index::afterRewrite(Data&)
{
    // Tags on columns that a change of columns removed go with them; the others are rebuilt
    // against the new record layout.
    std::vector<TagSpec> kept;
    for (const auto& s : specs()) {
        std::unique_ptr<Expr> probe;
        if (Expr::parse(s.expression, data_->layout(), probe) == r4success &&
            (s.filter.empty() || Expr::parse(s.filter, data_->layout(), probe) == r4success))
            kept.push_back(s);
    }
    file_.abandon(); // the rewrite replaced the records this file was made from (it is marked)
    return rebuild(kept);
}

} // namespace xbase
