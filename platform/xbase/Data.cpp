#include "platform/xbase/Data.h"

#include "platform/xbase/Index.h"

#include "platform/base/Time.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <strings.h>

namespace xbase {

namespace {

constexpr std::size_t kCopyChunk = 1 << 20;
// The most a temporary table keeps of the records appended to it before writing them.
constexpr std::size_t kAppendBuffer = 64 * 1024;

std::string LowerExt(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return path.substr(dot + 1);
}

} // namespace

// ---- opening and closing

Data* Data::open(CODE4& c4, const std::string& path, int& rc)
{
    std::unique_ptr<Data> d(new Data(c4));
    rc = d->load(path, !c4.readOnly);
    if (rc == r4success && d->batchFound_ && !d->readOnly_)
        rc = d->adoptBatch();
    if (rc == r4success && (d->layout_.tableFlags & kTableHasIndex) && c4.autoOpen)
        rc = d->openIndex();
    if (rc != r4success)
        return nullptr;
    c4.state()->open.push_back(d.get());
    return d.release();
}

int Data::load(const std::string& path, bool writable)
{
    denyRead_ = c4_->accessMode == OPEN4DENY_RW;
    denyWrite_ = c4_->accessMode == OPEN4DENY_RW || c4_->accessMode == OPEN4DENY_WRITE;
    // A table that another opener keeps to itself cannot be opened, the same as a missing one.
    if (!file_.open(path, writable) || !file_.share(writable, denyRead_, denyWrite_))
        return c4_->errOpen ? e4open : r4noOpen;
    readOnly_ = !writable;
    path_ = path;
    std::uint64_t device = 0, inode = 0;
    if (file_.identity(device, inode))
        shared_ = AttachSharedFile(device, inode);
    // An append writes its record before the count: while one may be under way (another opener
    // holds the header lock) records past the count are that append's, not damage; and so is
    // one record past it (with its end mark) that an append killed before its count left.
    // Neither is part of the table yet.
    bool settled = exclusive() || file_.lock(kLockBase, 1, false, false);
    // The header before the length: an append that comes between makes the file longer, never
    // shorter, than the header's count says.
    std::uint64_t size = 0;
    char prefix[kHeaderPrefix];
    unsigned headerLength = 0;
    std::vector<char> header;
    bool read = file_.read(0, prefix, kHeaderPrefix);
    if (read && IsDbaseMemoTable(static_cast<std::uint8_t>(prefix[0]))) {
        // A dBase table whose memos are in a ".dbt" file: memo columns of a kind the engine does
        // not keep (rather than "not a data file", which asks for a repair of the header).
        if (!exclusive() && settled)
            file_.unlock(kLockBase, 1);
        return e4fieldType;
    }
    if (read) {
        header.resize(std::max<unsigned>(GetLE16(prefix + 8), kHeaderPrefix));
        read = file_.read(0, header.data(), header.size()) && file_.size(size) &&
               CheckPrefix(header.data(), size, headerLength) == r4success && headerLength == header.size();
    }
    if (!exclusive() && settled)
        file_.unlock(kLockBase, 1);
    if (!read)
        return e4data;
    const unsigned recordLength = GetLE16(header.data() + 10);
    std::uint64_t counted = headerLength + std::uint64_t{GetLE32(header.data() + 4)} * recordLength;
    batchFound_ = settled && header.size() > kBatchMark && header[kBatchMark] == 1 && size > counted + 1 &&
                  (header[0] == 0x30 || header[0] == 0x31 || header[0] == 0x32);
    if (batchFound_) {
        // The whole records past the count are appends that returned before their writer died.
        std::uint64_t whole = (size - headerLength) / recordLength;
        PutLE32(header.data() + 4, static_cast<std::uint32_t>(std::min<std::uint64_t>(whole, 0xFFFFFFFEu)));
        counted = headerLength + std::uint64_t{GetLE32(header.data() + 4)} * recordLength;
    }
    if (size > counted + 1 && (!settled || batchFound_ || size <= counted + recordLength + 1))
        size = counted + 1;
    TableLayout layout;
    if (ParseHeader(header, size, layout) != r4success)
        return e4data;
    layout_ = std::move(layout);
    // A temporary table has a name no table had before it: no rewrite of it can have been killed.
    if (exclusive() && writable && !temporary_)
        clearStrays();
    if (layout_.hasMemo()) {
        int rc = memo_.open(memoPath(), writable);
        if (rc == e4open)
            return c4_->errOpen ? e4open : r4noOpen;
        if (rc != r4success)
            return rc;
        memo_.setShared(!exclusive());
    }
    std::string base = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    std::string ext = LowerExt(base);
    alias_ = ext.empty() ? base : base.substr(0, base.size() - ext.size() - 1);
    buildFields();
    record_.assign(layout_.recordLength, ' ');
    record_.reserve(layout_.recordLength + 1); // and the end mark of an append
    blankBuffer();
    disk_ = record_;
    return r4success;
}

int Data::openIndex()
{
    std::unique_ptr<Index> index;
    int rc = Index::open(*this, indexPath(), index);
    if (rc == r4success) {
        index_ = std::move(index);
        addHook(index_.get());
        // A writer died in the middle of a batch: the index may not match the records. It is made
        // anew from them when this opener may have the table to itself; otherwise it cannot be
        // used.
        if (index_->suspect())
            rc = readOnly_ ? e4index : reindex();
        if (rc != r4success) {
            removeHook(index_.get());
            index_.reset();
            rc = rc == r4locked ? e4index : rc;
        }
    }
    if (rc != r4success)
        return c4_->errOpen ? rc : r4noOpen; // the quiet answer: the production index cannot be used
    return r4success;
}

// What a rewrite killed before it ended left beside the table: its temporary files go, and a
// memo file that went in without its data file (whose temporary file is still there) gives way
// to the old one it kept.
void Data::clearStrays()
{
    namespace fs = std::filesystem;
    fs::path folder = fs::path(path_).parent_path();
    std::error_code ec;
    if (folder.empty())
        folder = ".";
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    const std::string data = fs::path(path_).filename().string();
    const std::string memo = fs::path(memoPath()).filename().string();
    const std::string index = fs::path(indexPath()).filename().string();
    const std::string base = (folder / "").string();
    std::string token;
    for (const auto& name : names) {
        if (!IsTempOf(name, memo, ".old", token))
            continue;
        bool dataStayed = FileExists(base + data + "." + token + ".tmp");
        if (dataStayed && !SameFile(base + name, memoPath()))
            ReplaceFile(base + name, memoPath());
        else
            RemoveFile(base + name);
    }
    for (const auto& name : names)
        if (IsTempOf(name, data, ".tmp", token) || IsTempOf(name, memo, ".tmp", token) ||
            IsTempOf(name, index, ".tmp", token))
            RemoveFile(base + name);
}

void Data::removeHook(DataHook* hook)
{
    hooks_.erase(std::remove(hooks_.begin(), hooks_.end(), hook), hooks_.end());
}

Data* Data::create(CODE4& c4, const std::string& path, bool temporary, const std::vector<ColumnSpec>& specs,
                   const std::vector<TagSpec>& tags, int& rc)
{
    TableLayout layout;
    rc = BuildLayout(specs, static_cast<std::uint8_t>(c4.codePage), layout);
    if (rc != r4success)
        return nullptr;
    std::unique_ptr<Data> d(new Data(c4));
    d->path_ = path;
    std::string memoName = d->memoPath();
    std::string indexName = d->indexPath();
    if (c4.safety &&
        (FileExists(path) || (layout.hasMemo() && FileExists(memoName)) || (!tags.empty() && FileExists(indexName)))) {
        rc = e4create;
        return nullptr;
    }
    // An existing file is emptied only when no other opener is using it.
    File f;
    if (!f.create(path, c4.safety != 0) || !f.share(true, true, true)) {
        rc = e4create;
        return nullptr;
    }
    char eof = 0x1A;
    bool ok = f.truncate(0) && f.write(0, layout.header.data(), layout.header.size()) &&
              f.write(layout.header.size(), &eof, 1);
    f.close();
    if (ok && layout.hasMemo()) {
        MemoFile m;
        ok = m.create(memoName, static_cast<unsigned>(c4.memSizeMemo), c4.state()->memoCompress) == r4success;
    }
    if (!ok) {
        RemoveFile(path);
        if (layout.hasMemo())
            RemoveFile(memoName);
        rc = e4create;
        return nullptr;
    }
    // Known before the index is made: a temporary table's files need not outlive a crash.
    d->temporary_ = temporary;
    rc = d->load(path, true);
    if (rc == r4success && !tags.empty())
        rc = d->createIndex(tags);
    if (rc != r4success) {
        d.reset();
        // A table whose tags cannot be made is not left half made.
        RemoveFile(path);
        if (layout.hasMemo())
            RemoveFile(memoName);
        return nullptr;
    }
    c4.state()->open.push_back(d.get());
    return d.release();
}

Data::Data(CODE4& c4) : c4_(&c4) {}

Data::~Data()
{
    dropView();
    auto& list = c4_->state()->open;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

int Data::close()
{
    // The table goes whatever its last writes answer.
    int rc = NoThrow(nullptr, e4memory, [&] {
        int rc = readOnly_ ? r4success : flushCurrent(true);
        appending_ = false;
        int urc = unlock(); // writes the header and index pages still held, then the locks go
        return rc == r4success ? urc : rc;
    });
    selected_ = nullptr;
    index_.reset();
    dropView();
    file_.close();
    memo_.close();
    if (temporary_) {
        RemoveFile(path_);
        RemoveFile(memoPath());
        RemoveFile(indexPath());
    }
    delete this;
    return rc;
}

std::string SiblingPath(const std::string& path, const char* lower, const char* upper)
{
    std::string ext = LowerExt(path);
    std::string base = ext.empty() ? path : path.substr(0, path.size() - ext.size() - 1);
    bool isUpper = !ext.empty() && std::all_of(ext.begin(), ext.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    return base + (isUpper ? upper : lower);
}

std::string Data::memoPath() const
{
    return SiblingPath(path_, ".fpt", ".FPT");
}

std::string Data::indexPath() const
{
    return SiblingPath(path_, ".cdx", ".CDX");
}

int Data::setIndexFlag(bool on)
{
    std::uint8_t flags =
        static_cast<std::uint8_t>(on ? layout_.tableFlags | kTableHasIndex : layout_.tableFlags & ~kTableHasIndex);
    if (flags == layout_.tableFlags)
        return r4success;
    return changeHeader([&] {
        layout_.tableFlags = flags;
        if (layout_.header.size() > 28)
            layout_.header[28] = static_cast<char>(flags);
    });
}

// The count that a writer which died in the middle of a batch left behind takes in the records it
// appended (as the open found them), with the automatic numbers past theirs; its index, whose pages
// it had not all written, is made anew.
int Data::adoptBatch()
{
    const std::uint32_t adopted = layout_.recordCount;
    int rc = lockAppend();
    if (rc != r4success)
        return rc;
    std::vector<char> header(layout_.headerLength);
    rc = file_.read(0, header.data(), header.size()) ? r4success : e4read;
    const std::uint32_t counted = GetLE32(header.data() + 4);
    if (rc == r4success && header[kBatchMark] == 1 && counted < adopted) {
        rc = scanFrom(counted + 1, adopted, [&](long, const char* record) {
            for (auto& c : layout_.columns) {
                const char* p = record + c.offset;
                if (c.attribute == r4autoIncrement) {
                    double v;
                    std::memcpy(&v, p, 8);
                    if (v >= static_cast<double>(c.autoNext) && v < 9.2e18)
                        c.autoNext = static_cast<std::int64_t>(v) + 1;
                } else if (c.familyNumbered) {
                    auto v = static_cast<std::int32_t>(GetLE32(p));
                    if (v >= c.familyNext && v < INT32_MAX)
                        c.familyNext = v + 1;
                }
            }
            return r4success;
        });
        if (rc == r4success)
            rc = writeHeader();
        if (rc == r4success && (layout_.tableFlags & kTableHasIndex))
            rc = CdxFile::markFile(indexPath());
    }
    unlockAppend();
    batchFound_ = false;
    return rc;
}

// A change of the header by itself: with others appending, it starts from the count and numbers
// as they stand in the file, under the header lock.
int Data::changeHeader(const std::function<void()>& change)
{
    int rc = lockAppend();
    if (rc != r4success)
        return rc;
    rc = loadHeaderValues();
    if (rc == r4success) {
        change();
        rc = writeHeader();
    }
    unlockAppend();
    return rc;
}

// A whole-table change (a rewrite, an index made anew) puts new files in place of the old ones:
// another opener would go on with the old files and its changes would be lost. It waits until no
// one else has the table open, and keeps everyone out from that check until the new files are in
// place; it starts from the records and numbers that other openers left in the file.
int Data::whole(const std::function<int()>& change)
{
    if (readOnly_)
        return e4readOnly;
    if (!layout_.writable())
        return e4fieldType;
    if (!file_.holdAlone())
        return r4locked;
    // Other programs of the family: one that has the table open keeps the rewrite out; those that
    // come to it while it runs find it locked as a whole, and wait or fail.
    const bool wasLocked = fileLocked_;
    int rc = file_.lockOpeners() ? lockFile() : r4locked;
    if (rc != r4success) {
        file_.unlockOpeners();
        file_.releaseAlone();
        return rc;
    }
    rc = flushCurrent(true);
    if (rc == e4index) {
        // The index that refused the pending record is about to be made anew from the records:
        // the record goes to the data file without it.
        skipIndex_ = true;
        rc = flushCurrent(true);
        skipIndex_ = false;
    }
    if (rc == r4success)
        rc = writeAppends();
    if (rc == r4success)
        rc = loadHeaderValues();
    if (rc == r4success)
        rc = change();
    if (!wasLocked)
        unlockFile();
    file_.unlockOpeners();
    file_.releaseAlone();
    return rc;
}

int Data::createIndex(const std::vector<TagSpec>& specs)
{
    return whole([&] {
        selected_ = nullptr;
        if (index_) {
            removeHook(index_.get());
            index_.reset();
        }
        std::unique_ptr<Index> index;
        int rc = Index::create(*this, indexPath(), specs, index);
        if (rc != r4success)
            return rc;
        index_ = std::move(index);
        addHook(index_.get());
        return setIndexFlag(true);
    });
}

int Data::reindex()
{
    if (!index_)
        return r4success;
    return whole([&] {
        std::string selected = selected_ ? selected_->name() : std::string();
        selected_ = nullptr;
        int rc = index_->reindex();
        selected_ = selected.empty() ? nullptr : index_->tag(selected.c_str());
        return rc;
    });
}

void Data::buildFields()
{
    std::vector<std::unique_ptr<Field>> kept;
    for (std::size_t i = 0; i < layout_.columns.size(); ++i) {
        if (layout_.columns[i].flags & kFieldSystem)
            continue;
        kept.push_back(std::make_unique<Field>(*this, i));
    }
    fields_ = std::move(kept);
    listMemoFields();
}

// The columns whose memos the record buffer keeps (a move forgets them).
void Data::listMemoFields()
{
    memoFields_.clear();
    for (auto& f : fields_)
        if (f->memo())
            memoFields_.push_back(f.get());
}

Field* Data::field(const char* name)
{
    if (!name)
        return nullptr;
    for (auto& f : fields_)
        if (strcasecmp(f->layout().name.c_str(), name) == 0)
            return f.get();
    return nullptr;
}

// ---- the record buffer

void Data::blankBuffer()
{
    record_[0] = ' ';
    for (const auto& c : layout_.columns)
        BlankColumn(record_.data() + c.offset, c);
    // As the family blanks a record: every column that may be null is.
    for (const auto& c : layout_.columns)
        layout_.setNull(record_.data(), c, true);
    resetMemos();
}

void Data::resetMemos()
{
    for (Field* f : memoFields_) {
        f->memoLoaded_ = false;
        f->memoChanged_ = false;
        f->memo_.clear();
    }
}

int Data::flushCurrent(bool discardAppend)
{
    if (appending_) {
        if (!discardAppend)
            return r4success;
        appending_ = false;
        changed_ = false;
        record_ = disk_;
        resetMemos();
        return r4success;
    }
    if (!changed_ || recNo_ < 1 || recNo_ > recCount())
        return r4success;
    int rc = writeRecord(recNo_, false);
    if (rc == e4lock && discardAppend) {
        // Refused for want of a lock: the change goes, so that the table can still move.
        record_ = disk_;
        changed_ = false;
        resetMemos();
    }
    return rc;
}

void Data::stamp()
{
    if (!timeStamp_)
        return;
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    const std::uint64_t ticks = FileTimeToU64(ft);
    // FILETIME day 0 is 1601-01-01; the stamp counts milliseconds from Julian day 0.
    const std::int64_t now = (JulianDay(1601, 1, 1) + static_cast<std::int64_t>(ticks / 10000 / 86400000)) * 86400000 +
                             static_cast<std::int64_t>(ticks / 10000 % 86400000);
    for (const auto& c : layout_.columns) {
        if (c.attribute != r4autoTimestamp)
            continue;
        // Callers detect a row changed behind their back by its stamp: two writes within one
        // millisecond (or after the clock went back) must still leave different stamps.
        const std::int64_t previous = std::int64_t{GetLE32(record_.data() + c.offset)} * 86400000 +
                                      GetLE32(record_.data() + c.offset + 4);
        const std::int64_t stamp = std::max(now, previous + 1);
        PutLE32(record_.data() + c.offset, static_cast<std::uint32_t>(stamp / 86400000));
        PutLE32(record_.data() + c.offset + 4, static_cast<std::uint32_t>(stamp % 86400000));
    }
}

int Data::writeRecord(long recNo, bool isNew)
{
    if (readOnly_)
        return e4readOnly;
    if (!layout_.writable())
        return e4fieldType; // a column of a kind that the engine cannot write as others read it
    // Where the instance asks for it, a record is changed only under its lock (a new record is
    // under the header lock of its append).
    if (!isNew && c4_->lockEnforce && othersMayWrite() && !recordLocked(recNo))
        return e4lock;
    int rc = beginUpdate();
    if (rc == r4success)
        rc = writeLocked(recNo, isNew);
    endUpdate();
    return rc;
}

// The order that a writer killed at any point leaves sound: the hooks make their changes in
// memory (the index marking its file first); then the memo entries, the record and, for a new
// record, the count; then the hooks write theirs (the index clearing its mark last).
int Data::writeLocked(long recNo, bool isNew)
{
    stamp();
    std::vector<DataHook*> prepared;
    auto finish = [&](int rc, bool written) {
        for (auto* hook : prepared) {
            int hrc = hook->afterWrite(*this, written);
            if (rc == r4success)
                rc = hrc;
        }
        return rc;
    };
    if (skipIndex_ && index_) {
        // The record goes in without the index, which is made anew from the records next.
        if (int rc = index_->keepMarked(); rc != r4success)
            return rc;
    }
    if (int rc = markUnkeptIndex(); rc != r4success)
        return rc;
    for (auto* hook : hooks_) {
        if (skipIndex_ && hook == index_.get())
            continue;
        int rc = hook->beforeWrite(*this, recNo, isNew ? nullptr : disk_.data(), record_.data());
        if (rc != 0)
            return finish(rc, false);
        prepared.push_back(hook);
    }
    memo_.keepLock(heldBatch());
    memo_.gather(isNew && gathering());
    for (auto& f : fields_) {
        if (!f->memoChanged_)
            continue;
        if (!memo_.isOpen())
            return finish(e4memo, false);
        std::uint32_t block = 0;
        int rc = memo_.write(f->memo_.data(), f->memo_.size(), f->type() == r4memoBin, block);
        if (rc != r4success && isNew && gathering() && !appendBuffer_.empty())
            dropAppends(rc); // the entries lost may be those of records kept back
        if (rc != r4success)
            return finish(rc, false);
        f->setMemoBlock(block);
    }
    int rc = isNew ? writeNew(recNo) : writeOver(recNo);
    if (rc != r4success)
        return finish(rc, false);
    for (auto& f : fields_)
        f->memoChanged_ = false;
    if (recNo >= cacheFirst_ && recNo < cacheFirst_ + cacheCount_)
        std::memcpy(readCache_.data() + static_cast<std::size_t>(recNo - cacheFirst_) * layout_.recordLength,
                    record_.data(), layout_.recordLength);
    disk_ = record_;
    changed_ = false;
    // The header's update date follows; with others appending, only an append writes the header.
    headerDirty_ = headerDirty_ || exclusive();
    countChange();
    return finish(r4success, true);
}

// A new record and the count that takes it in: a record past the count is not part of the table
// (a reader ignores it, the next append writes over it). With write buffering (in files of the
// FoxPro family) the count is written with the first append of a batch only, marked as behind
// until flush, unlock or close write it: an open that finds the mark takes in the whole records
// past the count, the appends that returned before their writer died.
int Data::writeNew(long recNo)
{
    const long kept = static_cast<long>(appendBuffer_.size() / layout_.recordLength);
    const bool gathered = gathering();
    if ((gathered || (temporary_ && writeBuffered())) && (kept == 0 || recNo == appendFirst_ + kept)) {
        // No one else reads a temporary table: its new records are written together. Gathered
        // records come after a count marked as behind, which leaves them out until they are written.
        if (gathered && !countBehind_) {
            if (int rc = writeHeader(true); rc != r4success)
                return rc;
        }
        if (kept == 0)
            appendFirst_ = recNo;
        appendBuffer_.insert(appendBuffer_.end(), record_.begin(), record_.end());
        if (appendBuffer_.size() >= kAppendBuffer) {
            if (int rc = writeAppends(); rc != r4success)
                return rc;
        }
    } else {
        if (int rc = writeAppends(); rc != r4success)
            return rc;
        record_.push_back(0x1A);
        std::uint64_t offset = layout_.headerLength + std::uint64_t(recNo - 1) * layout_.recordLength;
        bool ok = file_.write(offset, record_.data(), record_.size());
        record_.pop_back();
        if (!ok)
            return e4write;
    }
    ++layout_.recordCount;
    if (countBehind_)
        return r4success;
    int rc = writeHeader(writeBuffered() && layout_.foxPro());
    if (rc != r4success)
        --layout_.recordCount;
    return rc;
}

int Data::writeAppends()
{
    const int mrc = memo_.isOpen() ? memo_.writeGathered() : r4success;
    if (appendBuffer_.empty())
        return mrc;
    if (mrc != r4success)
        return dropAppends(mrc);
    appendBuffer_.push_back(0x1A);
    const std::uint64_t offset = layout_.headerLength + std::uint64_t(appendFirst_ - 1) * layout_.recordLength;
    const bool ok = file_.write(offset, appendBuffer_.data(), appendBuffer_.size());
    appendBuffer_.clear();
    return ok ? r4success : dropAppends(e4write);
}

// The records kept back, or some of them, or their memo entries, could not be written: the count
// leaves them out, the part of them written goes (no other opener writes past the count
// meanwhile), and the index that took their keys is made anew.
int Data::dropAppends(int rc)
{
    appendBuffer_.clear();
    if (temporary_)
        return rc;
    layout_.recordCount = static_cast<std::uint32_t>(appendFirst_ - 1);
    const std::uint64_t offset = layout_.headerLength + std::uint64_t(appendFirst_ - 1) * layout_.recordLength;
    const char end = 0x1A;
    if (!file_.truncate(offset) || !file_.write(offset, &end, 1))
        RecordError(c4_, e4write);
    if (index_)
        index_->keepMarked();
    return rc;
}

bool Data::gathering() const
{
    return gather_ && layout_.foxPro() && writeBuffered();
}

int Data::gather(bool on)
{
    const int rc = on ? r4success : writeAppends();
    gather_ = on;
    return rc;
}

// A record written over: one that fails half way may leave it torn, and the index no longer
// trusted.
int Data::writeOver(long recNo)
{
    if (int rc = writeAppends(); rc != r4success)
        return rc;
    std::uint64_t offset = layout_.headerLength + std::uint64_t(recNo - 1) * layout_.recordLength;
    if (file_.write(offset, record_.data(), record_.size()))
        return r4success;
    if (index_)
        index_->keepMarked();
    return e4write;
}

int Data::writeHeader(bool countBehind)
{
    StoreHeaderValues(layout_);
    if (layout_.foxPro())
        layout_.header[kBatchMark] = countBehind ? 1 : 0;
    if (!file_.write(0, layout_.header.data(), layout_.header.size()))
        return e4write;
    headerDirty_ = countBehind_ = countBehind;
    return r4success;
}

// A table written while its production index is not open (automatic opening off): the index file
// is marked as not matching the table, so that it is made anew before anyone uses it again.
int Data::markUnkeptIndex()
{
    if (index_ || unkeptMarked_ || !(layout_.tableFlags & kTableHasIndex))
        return r4success;
    int rc = CdxFile::markFile(indexPath());
    unkeptMarked_ = rc == r4success;
    return rc;
}

// ---- moving

int Data::top()
{
    if (selected_)
        return tagEdge(false);
    return currentCount() == 0 ? skip(1) : go(1);
}

int Data::bottom()
{
    if (selected_)
        return tagEdge(true);
    if (currentCount() == 0)
        return skip(1);
    return go(recCount());
}

int Data::showBlank()
{
    int rc = flushCurrent(true);
    if (rc != r4success)
        return rc;
    positionEof();
    return r4success;
}

void Data::positionEof()
{
    blankBuffer();
    disk_ = record_;
    changed_ = false;
    recNo_ = recCount() + 1;
    eof_ = true;
    bof_ = false;
}

int Data::skip(long n)
{
    if (selected_)
        return tagSkip(n);
    int rc = flushCurrent(true);
    if (rc != r4success)
        return rc;
    long count = recCount();
    if (n > 0 && n > count - recNo_)
        count = currentCount();
    long from = recNo_ < 1 ? 0 : std::min(recNo_, count + 1);
    // Clamped rather than added, so that no distance overflows.
    long target = n > count + 1 - from ? count + 1 : n < -from ? 0 : from + n;
    if (target > count) {
        positionEof();
        return r4eof;
    }
    if (target < 1) {
        if (count == 0)
            return skip(1);
        rc = readRecord(1);
        bof_ = true;
        return rc == r4success ? r4bof : rc;
    }
    return readRecord(target);
}

int Data::go(long recNo)
{
    int rc = flushCurrent(true);
    if (rc != r4success)
        return rc;
    // The count only grows while the table is open (records go only through rewrites, which
    // need the table to themselves): the file is asked only past the count known.
    if (recNo < 1 || (recNo > recCount() && recNo > currentCount()))
        return r4entry;
    return readRecord(recNo);
}

// ---- changing records

int Data::appendStart(bool useMemoEntries)
{
    if (readOnly_)
        return e4readOnly;
    int rc = flushCurrent(true);
    if (rc != r4success)
        return rc;
    for (auto& f : fields_) {
        if (!f->memo())
            continue;
        if (useMemoEntries) {
            const std::string* value = nullptr;
            rc = f->memoValue(value);
            if (rc != r4success)
                return rc;
            f->memoChanged_ = true;
        } else {
            f->memo_.clear();
            f->memoLoaded_ = true;
            f->memoChanged_ = true;
        }
    }
    record_[0] = ' ';
    appending_ = true;
    changed_ = true;
    return r4success;
}

int Data::blank()
{
    blankBuffer();
    for (auto& f : fields_) {
        if (f->memo()) {
            f->memoLoaded_ = true;
            f->memoChanged_ = true;
        }
    }
    changed_ = true;
    return r4success;
}

int Data::append()
{
    if (readOnly_)
        return e4readOnly;
    if (!appending_)
        return e4append;
    int rc = lockAppend();
    if (rc != r4success)
        return rc;
    rc = appendLocked();
    unlockAppend();
    return rc;
}

int Data::appendLocked()
{
    // Another opener may have appended since this one last looked.
    int rc = loadHeaderValues();
    if (rc != r4success)
        return rc;
    if (layout_.recordCount >= 0xFFFFFFFEu)
        return e4append;
    // The new record stays locked by its appender until d4unlock, as a record that was locked
    // and then changed would: the caller goes on to change it.
    long recNo = recCount() + 1;
    bool lockedBefore = recordLocked(recNo);
    if (!lockedBefore && (rc = lockRecord(recNo)) != r4success)
        return rc;
    std::vector<std::int64_t> savedNext;
    for (auto& c : layout_.columns) {
        savedNext.push_back(c.familyNumbered ? c.familyNext : c.autoNext);
        if (c.familyNumbered) {
            numberAsFamily(c);
            continue;
        }
        if (c.attribute != r4autoIncrement)
            continue;
        char* p = record_.data() + c.offset;
        if (autoIncrement_) {
            double v = static_cast<double>(c.autoNext);
            std::memcpy(p, &v, 8);
            ++c.autoNext;
        } else {
            // A number written by the caller moves the counter past it, so that numbering
            // switched on again never repeats it.
            double v;
            std::memcpy(&v, p, 8);
            if (v >= static_cast<double>(c.autoNext) && v < 9.2e18)
                c.autoNext = static_cast<std::int64_t>(v) + 1;
        }
    }
    rc = writeRecord(recNo, true);
    if (rc != r4success) {
        for (std::size_t i = 0; i < layout_.columns.size(); ++i) {
            auto& c = layout_.columns[i];
            if (c.familyNumbered)
                c.familyNext = static_cast<std::int32_t>(savedNext[i]);
            else
                c.autoNext = savedNext[i];
        }
        if (!lockedBefore)
            unlockRecord(recNo);
        return rc;
    }
    appending_ = false;
    recNo_ = recNo;
    eof_ = bof_ = false;
    return r4success;
}

// The family's numbering of an integer column: the next value, then the counter moves on by the
// step; a number the caller wrote (with numbering off) moves the counter past it.
void Data::numberAsFamily(ColumnLayout& c)
{
    char* p = record_.data() + c.offset;
    const std::int64_t step = c.familyStep ? c.familyStep : 1;
    std::int64_t next = c.familyNext;
    if (autoIncrement_) {
        PutLE32(p, static_cast<std::uint32_t>(c.familyNext));
        layout_.setNull(record_.data(), c, false);
    } else {
        auto written = static_cast<std::int32_t>(GetLE32(p));
        if (written < next)
            return;
        next = written;
    }
    next += step;
    c.familyNext = static_cast<std::int32_t>(std::clamp<std::int64_t>(next, INT32_MIN, INT32_MAX));
}

int Data::write(long recNo)
{
    if (readOnly_)
        return e4readOnly;
    if (appending_)
        return e4parm;
    if (recNo < 0 || recNo == recNo_) {
        if (recNo_ < 1 || recNo_ > recCount())
            return e4parm;
        return changed_ ? writeRecord(recNo_, false) : r4success;
    }
    if (recNo < 1 || recNo > currentCount())
        return e4parm;
    // The buffer replaces another record: the hooks see that record's old contents.
    std::uint64_t offset = layout_.headerLength + std::uint64_t(recNo - 1) * layout_.recordLength;
    if (writeAppends() != r4success || !file_.read(offset, disk_.data(), disk_.size()))
        return e4read;
    int rc = writeRecord(recNo, false);
    if (rc == r4success)
        recNo_ = recNo;
    return rc;
}

void Data::setDeleted(bool deleted)
{
    char flag = deleted ? '*' : ' ';
    if (record_[0] != flag) {
        record_[0] = flag;
        changed_ = true;
    }
}

int Data::flush()
{
    if (readOnly_)
        return r4success;
    int rc = flushCurrent(false);
    if (rc != r4success)
        return rc;
    if (headerDirty_ && (rc = writeHeader()) != r4success)
        return rc;
    if (memo_.isOpen() && (rc = memo_.releaseLock()) != r4success)
        return rc;
    // The records are on the disk before the index that points to them is marked sound.
    if (!file_.sync() || (memo_.isOpen() && !memo_.sync()))
        return e4write;
    return index_ ? index_->flush(true) : r4success;
}

int Data::writePending()
{
    int rc = flushCurrent(false);
    // A held batch ends whole: its index is let go (to be read under the shared side) only with
    // the count that its keys need written.
    if (rc == r4success && heldBatch())
        return flushBuffers();
    if (rc == r4success)
        rc = writeAppends();
    if (rc == r4success && index_)
        rc = index_->flush(false);
    return rc;
}

// ---- automatic numbering

std::int64_t Data::autoNext() const
{
    for (const auto& c : layout_.columns)
        if (c.attribute == r4autoIncrement)
            return c.autoNext;
    return 0;
}

int Data::setAutoNext(std::int64_t next)
{
    if (readOnly_)
        return e4readOnly;
    bool any = false;
    for (auto& c : layout_.columns)
        any = any || c.attribute == r4autoIncrement;
    if (!any)
        return e4parm;
    return changeHeader([&] {
        for (auto& c : layout_.columns)
            if (c.attribute == r4autoIncrement)
                c.autoNext = next;
    });
}

// ---- rewrites

// Writes the records that keep() passes, as it leaves them, into out (header, records, end mark),
// and makes it durable; layout becomes the new file's, with its count.
int Data::writeRecords(File& out, TableLayout& layout, const Keep& keep)
{
    std::uint64_t pos = layout.headerLength;
    std::uint32_t written = 0;
    std::string chunk;
    std::vector<char> in;
    long count = recCount();
    const long perRead = std::max<long>(1, static_cast<long>(kCopyChunk / layout_.recordLength));
    std::string outRecord;
    for (long first = 1; first <= count; first += perRead) {
        long n = std::min(perRead, count - first + 1);
        in.resize(static_cast<std::size_t>(n) * layout_.recordLength);
        std::uint64_t offset = layout_.headerLength + std::uint64_t(first - 1) * layout_.recordLength;
        if (!file_.read(offset, in.data(), in.size()))
            return e4read;
        chunk.clear();
        for (long i = 0; i < n; ++i) {
            bool keepIt = false;
            outRecord.clear();
            const char* rec = in.data() + static_cast<std::size_t>(i) * layout_.recordLength;
            int rc = keep(first + i, rec, outRecord, keepIt);
            if (rc != r4success)
                return rc;
            if (keepIt) {
                if (outRecord.empty())
                    chunk.append(rec, layout_.recordLength);
                else
                    chunk += outRecord;
                ++written;
            }
        }
        if (!out.write(pos, chunk.data(), chunk.size()))
            return e4write;
        pos += chunk.size();
    }
    char eof = 0x1A;
    layout.recordCount = written;
    if (index_ && layout.header.size() > 28) {
        layout.tableFlags |= kTableHasIndex;
        layout.header[28] = static_cast<char>(layout.tableFlags);
    }
    StoreHeaderValues(layout);
    if (layout.foxPro())
        layout.header[kBatchMark] = 0; // the count is whole
    if (!out.write(pos, &eof, 1) || !out.write(0, layout.header.data(), layout.header.size()) || !out.sync())
        return e4write;
    return r4success;
}

// A copy of a record (into out) whose memo entries are written anew into another memo file:
// copied as they are stored, or decoded and written again where the two files differ in
// compression.
int Data::moveMemos(const char* rec, std::string& out, MemoFile& to)
{
    out.assign(rec, layout_.recordLength);
    std::string bytes;
    for (const auto& c : layout_.columns) {
        if (!c.memo())
            continue;
        std::uint32_t type = 0;
        std::uint32_t block = GetMemoPointer(rec + c.offset, c.width);
        std::uint32_t moved = 0;
        int rc = r4success;
        if (block != 0 && to.compress() == memo_.compress()) {
            if ((rc = memo_.readRaw(block, type, bytes)) == r4success)
                rc = to.writeRaw(type, bytes, moved);
        } else if (block != 0 && (rc = memo_.read(block, bytes)) == r4success) {
            rc = to.write(bytes.data(), bytes.size(), c.flags & kFieldBinary, moved);
        }
        if (rc != r4success)
            return rc;
        PutMemoPointer(out.data() + c.offset, c.width, moved);
    }
    return r4success;
}

int Data::rewrite(TableLayout layout, const Keep& keep, MemoFile* newMemo, const std::string& token)
{
    File out;
    std::string temp, shared = token;
    if (!CreateTempBeside(path_, out, temp, shared))
        return e4create;
    const std::string memoTemp = newMemo ? memoPath() + "." + token + ".tmp" : std::string();
    auto fail = [&](int rc) {
        out.close();
        RemoveFile(temp);
        if (newMemo) {
            newMemo->close();
            RemoveFile(memoTemp);
        }
        return rc;
    };
    int rc = writeRecords(out, layout, keep);
    if (rc != r4success)
        return fail(rc);
    // The new file keeps everyone out from the moment it has the table's name.
    if (!out.share(true, denyRead_, denyWrite_) || !out.holdAlone() || !out.lockOpeners())
        return fail(e4open);
    // From here the index no longer matches the files until it is made anew: a kill in between
    // leaves it marked (and one that is not open stays marked).
    if (int rc = index_ ? index_->keepMarked() : markUnkeptIndex(); rc != r4success)
        return fail(rc);
    // A new memo file goes in first, with the old one kept under a second name until the data
    // file that points into the new one is in place; a failure in between puts the old one back,
    // and so does the next exclusive open after a kill in between (the data file's temporary
    // file of the same token still being there).
    std::string memoBackup;
    if (newMemo) {
        if (!newMemo->sync())
            return fail(e4write);
        newMemo->close();
        memoBackup = memoPath() + "." + token + ".old";
        if (!LinkFile(memoPath(), memoBackup))
            return fail(e4create);
        if (!ReplaceFile(memoTemp, memoPath())) {
            RemoveFile(memoBackup);
            return fail(e4rename);
        }
    }
    if (!out.moveTo(path_)) {
        if (newMemo)
            ReplaceFile(memoBackup, memoPath());
        return fail(e4rename);
    }
    if (newMemo)
        RemoveFile(memoBackup);
    // The new file is this table's from now on; the old one goes, and its locks with it.
    dropView();
    file_ = std::move(out);
    lockedRecords_.clear();
    dropReadCache();
    std::uint64_t device = 0, inode = 0;
    if (file_.identity(device, inode))
        shared_ = AttachSharedFile(device, inode);
    countChange();
    // Within whole(), which holds the file lock: it goes on on the new file.
    fileLocked_ = !exclusive() && file_.lock(kLockBase - (kFileLockLength - 1), kFileLockLength, true, false);
    layout_ = std::move(layout);
    headerDirty_ = countBehind_ = false;
    if (layout_.hasMemo() && (newMemo || !memo_.isOpen())) {
        int rc = memo_.open(memoPath(), true);
        if (rc != r4success)
            return rc;
        memo_.setShared(!exclusive());
    }
    record_.assign(layout_.recordLength, ' ');
    record_.reserve(layout_.recordLength + 1); // and the end mark of an append
    disk_ = record_;
    recNo_ = 0;
    eof_ = bof_ = false;
    changed_ = appending_ = false;
    std::string selected = selected_ ? selected_->name() : std::string();
    selected_ = nullptr;
    for (auto* hook : hooks_) {
        int rc = hook->afterRewrite(*this);
        if (rc != 0)
            return rc;
    }
    if (index_ && !selected.empty())
        selected_ = index_->tag(selected.c_str());
    return r4success;
}

int Data::pack()
{
    return whole([&] {
        TableLayout layout = layout_;
        int rc = rewrite(std::move(layout),
                         [](long, const char* rec, std::string&, bool& keep) {
                             keep = rec[0] != '*';
                             return r4success;
                         },
                         nullptr, {});
        blankBuffer();
        return rc;
    });
}

int Data::zap(long first, long last)
{
    return whole([&] {
        int rc = rewrite(layout_,
                         [&](long recNo, const char*, std::string&, bool& keep) {
                             keep = recNo < first || recNo > last;
                             return r4success;
                         },
                         nullptr, {});
        blankBuffer();
        return rc;
    });
}

int Data::memoCompress()
{
    if (!memo_.isOpen())
        return flushCurrent(true);
    return whole([&] {
        MemoFile fresh;
        File probe;
        std::string temp, token;
        if (!CreateTempBeside(memoPath(), probe, temp, token))
            return e4create;
        probe.close();
        int rc = fresh.create(temp, memo_.blockSize(), memo_.compress());
        if (rc != r4success) {
            RemoveFile(temp);
            return rc;
        }
        rc = rewrite(
            layout_,
            [&](long, const char* rec, std::string& out, bool& keep) {
                keep = true;
                return moveMemos(rec, out, fresh);
            },
            &fresh, token);
        blankBuffer();
        return rc;
    });
}

int Data::fieldsAdd(const std::vector<ColumnSpec>& added)
{
    std::vector<ColumnSpec> specs;
    std::vector<std::size_t> from; // old column of each new one, or npos
    for (std::size_t i = 0; i < layout_.columns.size(); ++i) {
        const auto& c = layout_.columns[i];
        if (c.flags & kFieldSystem)
            continue;
        specs.push_back({c.name, c.type, c.width, c.decimals, c.attribute});
        from.push_back(i);
    }
    for (const auto& s : added) {
        specs.push_back(s);
        from.push_back(std::string::npos);
    }
    return fieldsChange(specs, from);
}

int Data::fieldsRemove(const std::vector<std::string>& names)
{
    std::vector<bool> removed(layout_.columns.size(), false);
    for (const auto& name : names) {
        Field* f = field(name.c_str());
        if (!f)
            return e4fieldName;
        removed[f->column_] = true;
    }
    std::vector<ColumnSpec> specs;
    std::vector<std::size_t> from;
    for (std::size_t i = 0; i < layout_.columns.size(); ++i) {
        const auto& c = layout_.columns[i];
        if ((c.flags & kFieldSystem) || removed[i])
            continue;
        specs.push_back({c.name, c.type, c.width, c.decimals, c.attribute});
        from.push_back(i);
    }
    if (specs.empty())
        return e4parm;
    return fieldsChange(specs, from);
}

int Data::fieldsChange(const std::vector<ColumnSpec>& specs, const std::vector<std::size_t>& from)
{
    // Columns that d4create could not make again (null flags, the family's numbering, currency)
    // would come out of the change as other columns.
    if (!layout_.describable())
        return e4fieldType;
    return whole([&] { return changeColumns(specs, from); });
}

int Data::changeColumns(const std::vector<ColumnSpec>& specs, const std::vector<std::size_t>& from)
{
    TableLayout layout;
    int rc = BuildLayout(specs, layout_.codePage, layout);
    if (rc != r4success)
        return rc;
    for (std::size_t i = 0; i < layout.columns.size(); ++i)
        if (from[i] != std::string::npos)
            layout.columns[i].autoNext = layout_.columns[from[i]].autoNext;
    // Memo entries keep their block numbers, so the memo file stays as it is; a table that gets
    // its first memo column gets a new memo file first.
    bool hadMemo = memo_.isOpen();
    if (layout.hasMemo() && !hadMemo) {
        MemoFile m;
        rc = m.create(memoPath(), static_cast<unsigned>(c4_->memSizeMemo), c4_->state()->memoCompress);
        if (rc != r4success)
            return rc;
    }
    const TableLayout old = layout_;
    const TableLayout to = layout;
    rc = rewrite(std::move(layout),
                 [&](long, const char* rec, std::string& out, bool& keep) {
                     keep = true;
                     out.assign(to.recordLength, ' ');
                     out[0] = rec[0];
                     for (std::size_t i = 0; i < to.columns.size(); ++i) {
                         const auto& n = to.columns[i];
                         char* dst = out.data() + n.offset;
                         if (from[i] == std::string::npos) {
                             BlankColumn(dst, n);
                             continue;
                         }
                         const auto& o = old.columns[from[i]];
                         if (o.memo())
                             PutMemoPointer(dst, n.width, GetMemoPointer(rec + o.offset, o.width));
                         else
                             std::memcpy(dst, rec + o.offset, n.width);
                     }
                     return r4success;
                 },
                 nullptr, {});
    if (rc != r4success)
        return rc;
    // Column objects follow their columns; those of removed columns end.
    std::vector<std::unique_ptr<Field>> fields;
    for (std::size_t i = 0; i < layout_.columns.size(); ++i) {
        std::unique_ptr<Field> f;
        if (from[i] != std::string::npos) {
            for (auto& old : fields_)
                if (old && old->column_ == from[i])
                    f = std::move(old);
        }
        if (!f)
            f = std::make_unique<Field>(*this, i);
        f->column_ = i;
        fields.push_back(std::move(f));
    }
    fields_ = std::move(fields);
    listMemoFields();
    if (hadMemo && !layout_.hasMemo()) {
        memo_.close();
        RemoveFile(memoPath());
    }
    blankBuffer();
    return r4success;
}

} // namespace xbase
