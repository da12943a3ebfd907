#include "editing/widgets/IntHashMap.h"

#include <cstdlib>

const std::vector<int>& IntHashMap::Primes()
{
    static const std::vector<int> primes = {3,      7,       17,      37,      79,      163,     331,     673,
                                            1361,   2729,    5471,    10949,   21911,   43853,   87719,   175447,
                                            350899, 701819,  1403641, 2807303, 5614657, 11229331, 22458671};
    return primes;
}

namespace {

int PrimeAtLeast(int size)
{
    for (const int prime : IntHashMap::Primes())
        if (prime >= size)
            return prime;
    return IntHashMap::Primes().back();
}

} // namespace

IntHashMap::IntHashMap(int size) : buckets_(static_cast<std::size_t>(PrimeAtLeast(size)), nullptr) {}

IntHashMap::~IntHashMap()
{
    Clear();
}

std::size_t IntHashMap::BucketOf(int key) const
{
    // The remainder's magnitude: negative keys land in the same buckets as their opposites.
    const long long remainder = static_cast<long long>(key) % static_cast<long long>(buckets_.size());
    return static_cast<std::size_t>(std::llabs(remainder));
}

bool IntHashMap::Insert(int key, void* value)
{
    for (Entry* e = buckets_[BucketOf(key)]; e; e = e->next)
        if (e->key == key)
            return false;
    if (count_ > static_cast<int>(static_cast<double>(buckets_.size()) * 0.9))
        Grow();
    Entry*& head = buckets_[BucketOf(key)];
    head = new Entry{key, value, head};
    ++count_;
    return true;
}

void IntHashMap::Grow()
{
    const int size = static_cast<int>(buckets_.size());
    if (size >= Primes().back())
        return;
    std::vector<Entry*> old;
    old.swap(buckets_);
    buckets_.assign(static_cast<std::size_t>(PrimeAtLeast(size + 1)), nullptr);
    for (Entry* e : old)
        while (e) {
            Entry* next = e->next;
            Entry*& head = buckets_[BucketOf(e->key)];
            e->next = head;
            head = e;
            e = next;
        }
    ResetCursor();
}

void* IntHashMap::Find(int key) const
{
    for (Entry* e = buckets_[BucketOf(key)]; e; e = e->next)
        if (e->key == key)
            return e->value;
    return nullptr;
}

bool IntHashMap::Remove(int key)
{
    Entry** link = &buckets_[BucketOf(key)];
    if (*link)
        ResetCursor();
    for (; *link; link = &(*link)->next) {
        if ((*link)->key != key)
            continue;
        Entry* gone = *link;
        *link = gone->next;
        delete gone;
        --count_;
        return true;
    }
    return false;
}

void IntHashMap::Clear()
{
    for (Entry*& head : buckets_)
        while (head) {
            Entry* next = head->next;
            delete head;
            head = next;
        }
    count_ = 0;
    ResetCursor();
}

void IntHashMap::ResetCursor()
{
    cursorBucket_ = -1;
    cursor_ = nullptr;
}

bool IntHashMap::First(int* key, void** value)
{
    ResetCursor();
    return Next(key, value);
}

bool IntHashMap::Next(int* key, void** value)
{
    if (cursor_)
        cursor_ = cursor_->next;
    while (!cursor_ && cursorBucket_ + 1 < BucketCount())
        cursor_ = buckets_[static_cast<std::size_t>(++cursorBucket_)];
    if (!cursor_)
        return false;
    if (key)
        *key = cursor_->key;
    if (value)
        *value = cursor_->value;
    return true;
}
