#pragma once
// IntHashMap: an int-keyed map to pointers with separate chaining, which the group panel's
// item tree finds its nodes by. Bucket counts come from a fixed series of primes; the table
// moves to the next prime once it holds more than 0.9 entries per bucket, and new entries go to
// the head of their bucket. The map does not own the pointers. An iteration cursor walks the
// entries bucket by bucket; Remove and Clear reset it.
//
// Threads: one thread at a time.

#include <cstddef>
#include <vector>

class IntHashMap {
public:
    // Buckets: the first prime of the series not below size (the largest for bigger sizes).
    explicit IntHashMap(int size = 3);
    ~IntHashMap();
    IntHashMap(const IntHashMap&) = delete;
    IntHashMap& operator=(const IntHashMap&) = delete;

    // False, and nothing changes, when the key is present.
    bool Insert(int key, void* value);
    // The value of the key, or null.
    void* Find(int key) const;
    // Unlinks the key's entry; false when absent. Resets the cursor when the key's bucket holds
    // anything, found or not.
    bool Remove(int key);
    // Frees every entry; the bucket count stays. Resets the cursor.
    void Clear();

    int Count() const { return count_; }
    int BucketCount() const { return static_cast<int>(buckets_.size()); }

    // Iteration: the first entry (from the cursor's reset), then the following ones; false at the
    // end.
    bool First(int* key, void** value);
    bool Next(int* key, void** value);
    // Whether the cursor stands at its start (nothing walked since the last reset).
    bool CursorAtStart() const { return cursorBucket_ < 0; }

    // The series of bucket counts.
    static const std::vector<int>& Primes();

private:
    struct Entry {
        int key;
        void* value;
        Entry* next;
    };

    std::size_t BucketOf(int key) const;
    void Grow();
    void ResetCursor();

    std::vector<Entry*> buckets_;
    int count_ = 0;
    int cursorBucket_ = -1;
    Entry* cursor_ = nullptr;
};
