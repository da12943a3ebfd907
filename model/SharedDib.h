#pragma once
// SharedDib: a picture handed between the folders, the thumbnail caches and the thumbnail
// store by counted reference. The picture does not change once shared.
//
// Threads: any; counts change with interlocked operations and the last release frees the
// picture on whichever thread lets go last.

#include "imaging/Dib.h"

class SharedDib {
public:
    // Takes the picture over; the holder starts with one reference. Null for a null picture.
    static SharedDib* SharedDibFromDib(Dib* dib);
    // A copy of the section's picture with one reference; the caller keeps the bitmap. Null
    // when it cannot be copied.
    static SharedDib* SharedDibFromBitmap(HBITMAP bitmap);

    void AddRef();
    // Drops a reference; the last one frees the holder.
    void Release();
    const Dib& GetDib() const { return *dib_; }

private:
    explicit SharedDib(Dib* dib) : dib_(dib) {}
    ~SharedDib();
    SharedDib(const SharedDib&) = delete;
    SharedDib& operator=(const SharedDib&) = delete;

    Dib* dib_;
    LONG count_ = 1;
};
