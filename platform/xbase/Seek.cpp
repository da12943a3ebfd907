// Moves and seeks of a table through its selected tag, and the record scan that index builds use.

#include "platform/xbase/Data.h"
#include "platform/xbase/Index.h"

#include <algorithm>

namespace xbase {

namespace {

constexpr std::size_t kScanChunk = 1 << 20;

} // namespace

int Data::scan(const std::function<int(long, const char*)>& fn)
{
    return scanFrom(1, currentCount(), fn); // with what other openers appended
}

int Data::scanFrom(long first, long last, const std::function<int(long, const char*)>& fn)
{
    const long perRead = std::max<long>(1, static_cast<long>(kScanChunk / layout_.recordLength));
    std::vector<char> in;
    if (int rc = writeAppends(); rc != r4success)
        return rc;
    for (; first <= last; first += perRead) {
        long n = std::min(perRead, last - first + 1);
        in.resize(static_cast<std::size_t>(n) * layout_.recordLength);
        std::uint64_t offset = layout_.headerLength + std::uint64_t(first - 1) * layout_.recordLength;
        reads_ += static_cast<std::uint64_t>(n);
        if (!file_.read(offset, in.data(), in.size()))
            return e4read;
        for (long i = 0; i < n; ++i) {
            int rc = fn(first + i, in.data() + static_cast<std::size_t>(i) * layout_.recordLength);
            if (rc != r4success)
                return rc;
        }
    }
    return r4success;
}

// A record number taken from an index is one more thing read from a file: checked first.
int Data::readKeyed(std::uint32_t recNo)
{
    if (recNo < 1 ||
        (recNo > static_cast<std::uint32_t>(recCount()) && recNo > static_cast<std::uint32_t>(currentCount())))
        return e4index;
    return readRecord(static_cast<long>(recNo));
}

int Data::landOn(Tag& tag, const Cursor& c)
{
    int rc = readKeyed(c.rec());
    if (rc == r4success)
        position_ = {&tag, recNo_, tag.index().version(), c};
    else
        position_.tag = nullptr;
    return rc;
}

int Data::tagEdge(bool atEnd)
{
    int rc = flushCurrent(true);
    Index::ReadGuard guard(index_.get());
    if (rc == r4success)
        rc = index_->refresh();
    if (rc != r4success)
        return rc;
    Cursor c;
    if ((rc = selected_->edge(c, atEnd)) != r4success)
        return rc;
    if (!c.valid()) {
        positionEof();
        return r4eof;
    }
    return landOn(*selected_, c);
}

int Data::tagSkip(long n)
{
    int rc = flushCurrent(true);
    Index::ReadGuard guard(index_.get());
    if (rc == r4success)
        rc = index_->refresh();
    if (rc != r4success)
        return rc;
    Tag& tag = *selected_;
    const long count = recCount();
    if (n == 0)
        return recNo_ >= 1 && recNo_ <= count ? readRecord(recNo_) : eof_ ? r4eof : r4success;
    const bool forward = n > 0;
    unsigned long steps = forward ? static_cast<unsigned long>(n) : 0UL - static_cast<unsigned long>(n);
    Cursor c;
    if (recNo_ > count || eof_) {
        if (forward) {
            positionEof();
            return r4eof;
        }
        rc = tag.edge(c, true);
        --steps;
    } else if (recNo_ < 1) {
        rc = tag.edge(c, false);
        if (forward)
            --steps;
        else
            steps = 0, c.index = -1;
    } else if (position_.tag == &tag && position_.recNo == recNo_ && position_.version == index_->version() &&
               position_.cursor.valid()) {
        c = std::move(position_.cursor);
        c.hops = 0; // the loop guard counts the leaves of this move
    } else {
        std::string key;
        tag.key(disk_.data(), key);
        rc = tag.tree().seek(key, static_cast<std::uint32_t>(recNo_), c);
        bool here = c.valid() && c.key() == key && c.rec() == static_cast<std::uint32_t>(recNo_);
        if (rc == r4success && !here) {
            // The record is not in the tag (a filter left it out): the cursor stands between the
            // keys around it, and the first step lands on one of them.
            if (forward == tag.descending())
                rc = c.valid() ? tag.tree().prev(c) : tag.tree().last(c);
            --steps;
        }
    }
    while (rc == r4success && steps > 0 && c.valid()) {
        rc = tag.step(c, forward);
        --steps;
    }
    if (rc != r4success)
        return rc;
    if (!c.valid()) {
        if (forward) {
            positionEof();
            return r4eof;
        }
        if ((rc = tag.edge(c, false)) != r4success)
            return rc;
        if (!c.valid()) {
            positionEof();
            return r4eof;
        }
        rc = landOn(tag, c);
        bof_ = true;
        return rc == r4success ? r4bof : rc;
    }
    return landOn(tag, c);
}

int Data::seekTo(Tag& tag, const std::string& key, std::size_t partial, bool next)
{
    int rc = flushCurrent(true);
    Index::ReadGuard guard(index_.get());
    if (rc == r4success)
        rc = index_->refresh();
    if (rc != r4success)
        return rc;
    Cursor c;
    if (next && recNo_ >= 1 && recNo_ <= recCount() && !eof_) {
        std::string current;
        tag.key(disk_.data(), current);
        if (current.compare(0, partial, key, 0, partial) == 0) {
            if ((rc = tag.tree().seek(current, static_cast<std::uint32_t>(recNo_), c)) != r4success)
                return rc;
            if (c.valid() && c.key() == current && c.rec() == static_cast<std::uint32_t>(recNo_)) {
                if ((rc = tag.step(c, true)) != r4success)
                    return rc;
                if (!c.valid()) {
                    positionEof();
                    return r4eof;
                }
                bool same = c.keyStarts(key, partial);
                rc = landOn(tag, c);
                return rc != r4success ? rc : same ? r4success : r4after;
            }
        }
    }
    int found = tag.find(key, partial, c);
    if (found < 0)
        return found;
    if (found == r4eof) {
        positionEof();
        return r4eof;
    }
    rc = landOn(tag, c);
    return rc != r4success ? rc : found;
}

int Data::seek(const char* text, std::size_t size, bool next)
{
    Tag* tag = selected_;
    if (!tag && index_ && !index_->tags().empty())
        tag = index_->tags().front().get();
    if (!tag)
        return e4tagName;
    std::string key;
    std::size_t partial = 0;
    int rc = tag->seekKey(text, size, key, partial);
    return rc != r4success ? rc : seekTo(*tag, key, partial, next);
}

int Data::seekDouble(double value, bool next)
{
    Tag* tag = selected_;
    if (!tag && index_ && !index_->tags().empty())
        tag = index_->tags().front().get();
    if (!tag)
        return e4tagName;
    std::string key;
    int rc = tag->seekKeyDouble(value, key);
    return rc != r4success ? rc : seekTo(*tag, key, key.size(), next);
}

} // namespace xbase
