// Locks between engine instances and processes, the process-wide registry of open table files,
// change counts and buffering of a table.

#include "platform/xbase/Data.h"
#include "platform/xbase/Index.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <thread>

#include <sys/resource.h>

namespace xbase {

namespace {

// Between two attempts at a lock that another opener holds.
constexpr auto kLockRetryDelay = std::chrono::milliseconds(100);
// The largest read-ahead block of a buffered table.
constexpr std::size_t kReadAhead = 64 * 1024;
// Records further apart than this, in bytes, are read apart (see readRecord).
constexpr std::size_t kReadGap = 8 * 1024;
constexpr std::int64_t kModifiedUnknown = INT64_MIN;

struct Registry {
    std::mutex mutex;
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::weak_ptr<SharedFile>> files;
};

// The bytes of every table file seen in place in this process, walking or kept (see viewed).
std::atomic<std::uint64_t> viewedBytes{0};

// How much of the address space the views kept between walks may take: a quarter of what the
// process may map, so that the tables' views never leave too little for its own blocks.
std::uint64_t KeptViewBudget()
{
    static const std::uint64_t budget = [] {
        std::uint64_t space = std::uint64_t{1} << 47; // the user part of a 64-bit address space
        rlimit limit{};
        if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            space = std::min<std::uint64_t>(space, limit.rlim_cur);
        return space / 4;
    }();
    return budget;
}

Registry& TheRegistry()
{
    static Registry* registry = new Registry; // never destroyed: tables may close during exit
    return *registry;
}

} // namespace

std::shared_ptr<SharedFile> AttachSharedFile(std::uint64_t device, std::uint64_t inode)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> hold(r.mutex);
    for (auto it = r.files.begin(); it != r.files.end();)
        it = it->second.expired() ? r.files.erase(it) : std::next(it);
    auto& slot = r.files[{device, inode}];
    std::shared_ptr<SharedFile> file = slot.lock();
    if (!file) {
        file = std::make_shared<SharedFile>();
        slot = file;
    }
    return file;
}

// ---- locks

int TryLock(int attempts, const std::function<bool()>& lock)
{
    for (int i = 0; i < std::max(attempts, 1); ++i) {
        if (i > 0)
            std::this_thread::sleep_for(kLockRetryDelay);
        if (lock())
            return r4success;
    }
    return r4locked;
}

bool HasHeldBatch(CODE4& c4)
{
    for (const Data* d : c4.state()->open)
        if (d->heldBatch())
            return true;
    return false;
}

void ReleaseKeptReads(CODE4& c4)
{
    for (Data* d : c4.state()->open)
        if (d->index())
            d->index()->releaseKept();
}

int ReleaseHeldBatches(CODE4& c4, const Data* except)
{
    ReleaseKeptReads(c4);
    int result = r4success;
    for (Data* d : c4.state()->open) {
        if (d == except || !d->heldBatch())
            continue;
        if (int rc = d->flushBuffers(); rc != r4success && result == r4success)
            result = rc;
    }
    return result;
}

// Tries the range as often as the instance allows (lockAttempts; -1 or 0: until it is free).
int Data::retryLock(std::uint64_t start, std::uint64_t length)
{
    if (file_.lock(start, length, true, false))
        return r4success;
    ReleaseHeldBatches(*c4_, this);
    int attempts = c4_->lockAttempts;
    if (attempts <= 0)
        return file_.lock(start, length, true, true) ? r4success : e4lock;
    return TryLock(attempts, [&] { return file_.lock(start, length, true, false); });
}

int Data::lockRecord(long recNo)
{
    if (recNo < 1 || recNo > kMaxLockRecord)
        return e4parm;
    if (exclusive() || fileLocked_ || lockedRecords_.count(recNo))
        return r4success;
    int rc = retryLock(kLockBase - static_cast<std::uint64_t>(recNo), 1);
    if (rc != r4success)
        return rc;
    lockedRecords_.insert(recNo);
    // The buffer was read before the lock: what another opener wrote in between is read now, so
    // that a change made under the lock starts from the record as it stands.
    if (recNo == recNo_ && !changed_ && !appending_ && (recNo <= recCount() || recNo <= currentCount()))
        return readRecord(recNo);
    return r4success;
}

void Data::unlockRecord(long recNo)
{
    if (lockedRecords_.erase(recNo) && !fileLocked_)
        file_.unlock(kLockBase - static_cast<std::uint64_t>(recNo), 1);
}

int Data::lockFile()
{
    if (exclusive() || fileLocked_)
        return r4success;
    int rc = retryLock(kLockBase - (kFileLockLength - 1), kFileLockLength);
    if (rc != r4success)
        return rc;
    fileLocked_ = true;
    headerFresh_ = false;
    if (recNo_ >= 1 && !changed_ && !appending_ && (recNo_ <= recCount() || recNo_ <= currentCount()))
        return readRecord(recNo_);
    return r4success;
}

// Lets the file lock go but keeps the record locks held before it: only the bytes between them
// are unlocked, so that no other opener can take one of them in between.
void Data::unlockFile()
{
    if (!fileLocked_)
        return;
    if (heldBatch()) {
        flushBuffers(); // a failure leaves the marks standing: the files are never taken as sound
        ReleaseKeptReads(*c4_);
    }
    headerFresh_ = false;
    std::uint64_t end = kLockBase + 1; // one past the range still to unlock, going down
    for (auto it = lockedRecords_.begin(); it != lockedRecords_.end(); ++it) {
        std::uint64_t byte = kLockBase - static_cast<std::uint64_t>(*it);
        if (byte + 1 < end)
            file_.unlock(byte + 1, end - byte - 1);
        end = byte;
    }
    std::uint64_t start = kLockBase - (kFileLockLength - 1);
    if (end > start)
        file_.unlock(start, end - start);
    fileLocked_ = false;
}

bool Data::recordLocked(long recNo) const
{
    return exclusive() || fileLocked_ || lockedRecords_.count(recNo) != 0;
}

int Data::flushBuffers()
{
    int rc = writeAppends();
    if (!readOnly_ && headerDirty_ && !appending_) {
        const int hrc = writeHeader();
        if (rc == r4success)
            rc = hrc;
    }
    if (index_) {
        int irc = index_->flush(false);
        if (rc == r4success)
            rc = irc;
    }
    if (int mrc = memo_.isOpen() ? memo_.releaseLock() : r4success; rc == r4success)
        rc = mrc;
    return rc;
}

int Data::unlock()
{
    if (heldBatch())
        ReleaseKeptReads(*c4_);
    int rc = readOnly_ ? r4success : flushCurrent(false);
    int brc = flushBuffers();
    if (rc == r4success)
        rc = brc;
    if (fileLocked_)
        file_.unlock(kLockBase - (kFileLockLength - 1), kFileLockLength);
    for (long recNo : lockedRecords_)
        file_.unlock(kLockBase - static_cast<std::uint64_t>(recNo), 1);
    fileLocked_ = false;
    headerFresh_ = false;
    lockedRecords_.clear();
    dropReadCache();
    return rc;
}

// The header byte, held from reading the record count until the count with the new record is
// written, so that two openers never take the same record number or automatic number.
int Data::lockAppend()
{
    if (exclusive() || fileLocked_)
        return r4success;
    int rc = retryLock(kLockBase, 1);
    if (rc != r4success)
        return rc;
    appendLocked_ = true;
    return r4success;
}

void Data::unlockAppend()
{
    if (appendLocked_)
        file_.unlock(kLockBase, 1);
    appendLocked_ = false;
}

// An instance that holds the shared side of an index (a seek or walk under way, of this table
// or another) never waits for the exclusive side of one: another opener holding the side that
// this one waits for could be waiting the same way for the side this one holds (two walks that
// each write a table the other holds; two that each write the table they hold), and the kernel
// tells no deadlock between open-file-description locks, so both would wait for good. It tries as
// often as the instance tries a lock (once when it waits for locks until they are free) and
// answers r4locked, for its caller to retry or report. One that holds no shared side waits: every
// holder of the exclusive side is within one record's write, which waits for nothing but the
// memo file's lock, and every holder of the shared side is within a seek or a walk's stretch.
int Data::beginUpdate()
{
    if (!index_ || skipIndex_)
        return r4success;
    if (index_->tryLockForUpdate())
        return r4success;
    ReleaseHeldBatches(*c4_, this);
    bool holding = false;
    for (const Data* d : c4_->state()->open)
        holding = holding || (d->index_ && d->index_->readLocked());
    return index_->lockForUpdate(holding ? std::max(c4_->lockAttempts, 1) : 0);
}

void Data::endUpdate()
{
    // A held batch keeps the lock from its first write to its end, whether its writes changed
    // keys or not.
    if (index_ && !heldBatch())
        index_->releaseUpdate();
}

// ---- what others wrote

// Re-reads the record count and the automatic numbers from the header (under the append lock,
// before a record is added).
int Data::loadHeaderValues()
{
    // Under the whole-file lock no other opener appends or numbers: what was read under it holds.
    if (exclusive() || (fileLocked_ && headerFresh_))
        return r4success;
    std::vector<char> header(layout_.headerLength);
    if (!file_.read(0, header.data(), header.size()))
        return e4read;
    layout_.recordCount = GetLE32(header.data() + 4);
    for (std::size_t i = 0; i < layout_.columns.size(); ++i) {
        auto& c = layout_.columns[i];
        if (c.familyNumbered)
            c.familyNext = static_cast<std::int32_t>(GetLE32(header.data() + kHeaderPrefix + kDescriptorSize * i + 19));
        if (c.attribute != r4autoIncrement)
            continue;
        const char* d = header.data() + kHeaderPrefix + kDescriptorSize * i + 24;
        std::uint64_t v = 0;
        for (int b = 7; b >= 0; --b)
            v = (v << 8) | static_cast<unsigned char>(d[b]);
        c.autoNext = static_cast<std::int64_t>(v);
    }
    headerFresh_ = fileLocked_;
    return r4success;
}

long Data::currentCount()
{
    if (othersMayWrite() && !appending_) {
        // Only ever grows here: records go away only through rewrites, which need the table
        // to themselves.
        char count[4];
        if (file_.read(4, count, 4) && GetLE32(count) > layout_.recordCount) {
            std::uint64_t size = 0;
            std::uint64_t need = layout_.headerLength + std::uint64_t{GetLE32(count)} * layout_.recordLength;
            if (file_.size(size) && size >= need)
                layout_.recordCount = GetLE32(count);
        }
    }
    return recCount();
}

void Data::countChange()
{
    if (!shared_)
        return;
    // The time of this write is taken when the count is next asked for, saving a system call
    // per write: a write of another process in between makes no second step, but the count has
    // already moved past what any asker saw before it.
    std::lock_guard<std::mutex> hold(shared_->mutex);
    ++shared_->changes;
    shared_->seenModified = kModifiedUnknown;
}

std::uint64_t Data::changeCount()
{
    if (!shared_)
        return 0;
    std::int64_t modified = 0;
    bool known = file_.modified(modified);
    std::lock_guard<std::mutex> hold(shared_->mutex);
    if (known && shared_->seenModified == kModifiedUnknown)
        shared_->seenModified = modified;
    else if (known && modified != shared_->seenModified) {
        ++shared_->changes;
        shared_->seenModified = modified;
    }
    return shared_->changes;
}

// ---- buffering

bool Data::heldBatch() const
{
    return !readOnly_ && !exclusive() && fileLocked_ && optimizeWrite_ > 0 && c4_->state()->optimizing;
}

bool Data::writeBuffered() const
{
    if (readOnly_)
        return false;
    if (!exclusive())
        return heldBatch();
    // A temporary table is this object's alone and goes when it closes: no one reads its files
    // before that, and nothing is left to recover after a crash.
    return optimizeWrite_ != 0 && (temporary_ || c4_->state()->optimizing);
}

bool Data::readBuffered() const
{
    if (!c4_->state()->optimizing || optimize_ == 0)
        return false;
    return optimize_ > 0 ? !othersMayWrite() : exclusive();
}

std::uint64_t Data::memoHold() const
{
    if (readBuffered())
        return 0;
    const std::uint64_t hold = index_ ? index_->readHold() : 0;
    return hold != 0 ? hold : MemoFile::kUncached;
}

void Data::expectRecords(const long* recNos, std::size_t count)
{
    const bool ascending = recNos && std::is_sorted(recNos, recNos + count);
    expected_ = ascending ? recNos : nullptr;
    expectedCount_ = ascending ? count : 0;
    // The view is kept from walk to walk, whatever the table's size: a new one maps the whole
    // file and faults in again every page it reads, which costs more than the copies it saves and
    // grows with the table. Its pages are the file's own cached pages, which the system takes
    // back when memory is short: keeping them costs address space only, which the budget bounds.
    if (!expected_ && view_ && viewedBytes.load() > KeptViewBudget())
        dropView();
}

// A record past the view was appended since it was made, by this opener or another: the view
// grows to the file's length, keeping the pages it has seen.
const char* Data::viewed(std::uint64_t offset, std::size_t length)
{
    if (view_ && offset + length <= viewLength_)
        return view_ + offset;
    std::uint64_t size = 0;
    if (!file_.size(size) || offset + length > size || size != static_cast<std::size_t>(size)) {
        dropView();
        return nullptr;
    }
    const std::size_t grown = static_cast<std::size_t>(size);
    const char* view = view_ ? File::remap(view_, viewLength_, grown) : file_.map(grown);
    viewedBytes -= viewLength_;
    if (view && !view_)
        ++viewMaps_;
    view_ = view;
    viewLength_ = view ? grown : 0;
    viewedBytes += viewLength_;
    return view ? view + offset : nullptr;
}

void Data::dropView()
{
    File::unmap(view_, viewLength_);
    viewedBytes -= viewLength_;
    view_ = nullptr;
    viewLength_ = 0;
}

int Data::readRecord(long recNo)
{
    // Records kept back are written when one of them is read; reads of the others (the seeks of
    // a batch that checks for rows already there) leave them gathered.
    if (recNo > fileCount()) {
        if (int rc = writeAppends(); rc != r4success)
            return rc;
    }
    ++reads_;
    const std::size_t length = layout_.recordLength;
    // While a walk holds the index, no other opener writes records (writers take the index's
    // update lock): records read under the hold may be kept until it ends.
    // A table that no one else may open changes only through this object, which keeps what it
    // read up to date with what it writes: its records may be kept at any time.
    const bool buffered = readBuffered() || exclusive();
    const std::uint64_t hold = buffered || !index_ ? 0 : index_->readHold();
    const bool cached = recNo >= cacheFirst_ && recNo < cacheFirst_ + cacheCount_ && cacheHold_ == hold;
    std::size_t limit = kReadAhead;
    if (c4_->memStartMax > 0)
        limit = std::min<std::size_t>(limit, static_cast<std::size_t>(c4_->memStartMax) / 16);
    const long perRead = std::max<long>(1, static_cast<long>(limit / length));
    // A table that fits one read is read whole under a hold, wherever its records are asked for.
    const long inFile = fileCount();
    const bool whole = (hold != 0 || buffered) && inFile <= perRead;
    // Records ahead are read with one only while the table is read in order (or with small gaps,
    // as the records an index found, in order): a seek that lands anywhere reads its record alone.
    const long* expectedEnd = expected_ + expectedCount_;
    const bool onward = (recNo > recNo_ && recNo - recNo_ <= std::max<long>(1, perRead / 8)) ||
                        (expected_ && std::binary_search(expected_, expectedEnd, recNo));
    const std::uint64_t at = layout_.headerLength + std::uint64_t(recNo - 1) * length;
    // A walk of given records under the hold reads each where the file has it: no one can
    // write or shorten the table meanwhile, and the records between two wanted ones (which a
    // read ahead copies) are not copied.
    const char* inView = nullptr;
    if (hold != 0 && expected_ && !cached && std::binary_search(expected_, expectedEnd, recNo))
        inView = viewed(at, length);
    if (inView) {
        std::memcpy(record_.data(), inView, length);
    } else if ((buffered || hold != 0) && (cached || onward || whole)) {
        if (!cached) {
            const long first = whole ? 1 : recNo;
            long n = std::min(perRead, inFile - first + 1);
            // With the records to come known, a read covers them only while the records between
            // two of them cost less to copy than a read of its own; the kernel's copy of records
            // nobody asked for was most of a sparse walk's time.
            if (!whole && expected_ && n > 1) {
                const long maxGap = std::max<long>(1, static_cast<long>(kReadGap / length));
                long last = first;
                for (const long* p = std::upper_bound(expected_, expectedEnd, first);
                     p != expectedEnd && *p < first + n && *p - last <= maxGap; ++p)
                    last = *p;
                n = last - first + 1;
            }
            readCache_.resize(static_cast<std::size_t>(std::max<long>(n, 0)) * length);
            cacheCount_ = 0;
            std::uint64_t offset = layout_.headerLength + std::uint64_t(first - 1) * length;
            if (n < 1 || !file_.read(offset, readCache_.data(), readCache_.size()))
                return e4read;
            cacheFirst_ = first;
            cacheCount_ = n;
            cacheHold_ = hold;
        }
        std::memcpy(record_.data(), readCache_.data() + static_cast<std::size_t>(recNo - cacheFirst_) * length, length);
    } else {
        std::uint64_t offset = layout_.headerLength + std::uint64_t(recNo - 1) * length;
        if (!file_.read(offset, record_.data(), record_.size()))
            return e4read;
    }
    disk_ = record_;
    resetMemos();
    recNo_ = recNo;
    eof_ = bof_ = false;
    changed_ = false;
    return r4success;
}

} // namespace xbase
