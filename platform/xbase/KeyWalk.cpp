#include "platform/xbase/KeyWalk.h"

#include "platform/xbase/Data.h"
#include "platform/xbase/Index.h"

#include <bit>
#include <cstdint>
#include <memory>
#include <string>

namespace {

// Writers wait at most this many records of a record walk.
constexpr std::size_t kStretch = 2048;

// Walks from the first entry at or after (key, partial) (the first of all for partial 0). The
// visit's own answer ends the walk unrecorded; the engine's failures are recorded.
int WalkFrom(xbase::Tag& tag, const std::string& key, std::size_t partial,
             const std::function<int(const char*, long)>& visit)
{
    CODE4* c4 = &tag.index().data().code();
    xbase::Index::ReadGuard guard(&tag.index());
    int rc = tag.index().refresh();
    xbase::Cursor c;
    if (rc == r4success)
        rc = partial == 0 ? tag.edge(c, false) : tag.find(key, partial, c);
    for (; rc >= 0 && c.valid(); rc = tag.step(c, true)) {
        const int answer = visit(c.key().data(), static_cast<long>(c.rec()));
        if (answer != 0)
            return answer;
    }
    return rc < 0 ? xbase::RecordError(c4, rc) : r4success;
}

template <typename Fn> int Guarded(TAG4* tag, Fn&& fn)
{
    CODE4* c4 = &tag->index().data().code();
    return xbase::NoThrow(c4, e4memory, fn);
}

} // namespace

int t4walkKeys(TAG4* tag, const char* start, int startLength, const std::function<int(const char*, long)>& visit)
{
    if (!tag || !visit || startLength < 0 || (!start && startLength > 0))
        return e4parm;
    return Guarded(tag, [&] {
        std::string key;
        std::size_t partial = 0;
        if (start) {
            const int rc = tag->seekKey(start, static_cast<std::size_t>(startLength), key, partial);
            if (rc != r4success)
                return xbase::RecordError(&tag->index().data().code(), rc);
        }
        return WalkFrom(*tag, key, partial, visit);
    });
}

int t4walkKeysDouble(TAG4* tag, double start, const std::function<int(const char*, long)>& visit)
{
    if (!tag || !visit)
        return e4parm;
    return Guarded(tag, [&] {
        std::string key;
        const int rc = tag->seekKeyDouble(start, key);
        if (rc != r4success)
            return xbase::RecordError(&tag->index().data().code(), rc);
        return WalkFrom(*tag, key, key.size(), visit);
    });
}

int t4seekDoublesRecNo(TAG4* tag, const double* keys, std::size_t n, long* recNos)
{
    if (!tag || (n > 0 && (!keys || !recNos)))
        return e4parm;
    return Guarded(tag, [&] {
        xbase::Index::ReadGuard guard(&tag->index());
        int rc = tag->index().refresh();
        std::string key;
        for (std::size_t i = 0; rc == r4success && i < n; ++i) {
            recNos[i] = 0;
            if ((rc = tag->seekKeyDouble(keys[i], key)) != r4success)
                break;
            xbase::Cursor c;
            const int hit = tag->find(key, key.size(), c);
            if (hit < 0)
                rc = hit;
            else if (hit == r4success)
                recNos[i] = static_cast<long>(c.rec());
        }
        return rc < 0 ? xbase::RecordError(&tag->index().data().code(), rc) : rc;
    });
}

int t4walkKeysDoubles(TAG4* tag, const double* keys, std::size_t n,
                      const std::function<int(std::size_t, long)>& visit)
{
    if (!tag || !visit || (n > 0 && !keys))
        return e4parm;
    return Guarded(tag, [&] {
        CODE4* c4 = &tag->index().data().code();
        xbase::Index::ReadGuard guard(&tag->index());
        int rc = tag->index().refresh();
        std::string key;
        for (std::size_t i = 0; rc == r4success && i < n; ++i) {
            if ((rc = tag->seekKeyDouble(keys[i], key)) != r4success)
                break;
            xbase::Cursor c;
            rc = tag->find(key, key.size(), c);
            for (; rc >= 0 && c.valid() && c.keyStarts(key, key.size()); rc = tag->step(c, true)) {
                const int answer = visit(i, static_cast<long>(c.rec()));
                if (answer != 0)
                    return answer;
            }
            rc = rc < 0 ? rc : r4success;
        }
        return rc < 0 ? xbase::RecordError(c4, rc) : rc;
    });
}

int t4keyLength(TAG4* tag)
{
    return tag ? static_cast<int>(tag->keyLength()) : e4parm;
}

double t4keyDouble(const char* key)
{
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = (bits << 8) | static_cast<unsigned char>(key[i]);
    // Keys of positive numbers have the sign bit set, those of negative ones every bit flipped.
    bits = (bits >> 63) ? bits & ~(std::uint64_t(1) << 63) : ~bits;
    return std::bit_cast<double>(bits);
}

int d4walkRecords(DATA4* d4, const long* recNos, std::size_t count, const std::function<int()>& visit)
{
    if (!d4 || !visit || (!recNos && count > 0))
        return e4parm;
    return xbase::NoThrow(&d4->code(), e4memory, [&] {
        struct Expecting {
            DATA4* data;
            ~Expecting() { data->expectRecords(nullptr, 0); }
        } expecting{d4};
        d4->expectRecords(recNos, count);
        // A change still in the buffer is written before the index is held (the first move
        // would write it under the hold, where the exclusive side could be refused).
        if (int rc = d4->writePending(); rc != r4success)
            return xbase::RecordError(&d4->code(), rc);
        std::unique_ptr<xbase::Index::ReadGuard> held;
        for (std::size_t i = 0; i < count; ++i) {
            // Let go and taken again between stretches, so that a writer waits one stretch at most.
            if (i % kStretch == 0) {
                held.reset();
                held = std::make_unique<xbase::Index::ReadGuard>(d4->index(), true);
            }
            int rc = d4->go(recNos[i]);
            if (rc != r4success)
                return xbase::RecordError(&d4->code(), rc);
            if ((rc = visit()) != 0)
                return rc;
        }
        return static_cast<int>(r4success);
    });
}
