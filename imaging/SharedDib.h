#pragma once
// SharedDib: a counted holder of one Dib, which the folder model, the data manager, the file
// lists and the acquire features hand around (a thumbnail, a preview) so that one picture is
// freed once, by its last holder.
//
// Threads: any; the count changes atomically and the last release frees the picture on
// whichever thread lets go last. The picture does not change once shared, except through
// ApplyMappingOnce, which its holders call on one thread or under the lock that guards them.

#include "imaging/Dib.h"

#include <atomic>

class SharedDib {
public:
    // A holder with count 1 around a copy of the section's picture, the block's picture (the
    // holder takes the block and frees it with the picture) or a deep copy of the record; null
    // when the picture cannot be had.
    static SharedDib* SharedDibFromBitmap(HBITMAP bitmap);
    static SharedDib* SharedDibFromGlobal(HGLOBAL block);
    static SharedDib* SharedDibFromDib(const Dib& dib);
    // Takes the heap record over (the caller lets go of it in every case); null for a null or
    // empty record.
    static SharedDib* SharedDibFromDib(Dib* dib);

    SharedDib(const SharedDib&) = delete;
    SharedDib& operator=(const SharedDib&) = delete;

    int AddRef() { return ++count_; }
    // At zero frees the picture and the holder and answers 0; else the new count.
    int Release();
    // Corrects the picture in place through the table the first time only.
    void ApplyMappingOnce(const GammaTable& mapping);

    Dib& GetDib() { return dib_; }
    const Dib& GetDib() const { return dib_; }
    bool IsApplied() const { return applied_ != 0; }

private:
    SharedDib() = default;
    ~SharedDib() { dib_.Free(); }

    Dib dib_;
    std::atomic<int> count_{1};
    int applied_ = 0;
};
