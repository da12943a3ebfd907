#pragma once
// CCachedScaledImageFactory: scaled copies of the working picture for previews rendered while the
// edit view is zoomed out. It keeps the most recently used copies, most recent first, so that
// zooming back and forth between a few sizes, or rendering again at the same zoom, does not scale
// the picture again. The manager makes one factory per working picture and deletes it with the
// picture.
//
// Threads: the user-interface thread (the editing manager's).

#include "imaging/Dib.h"

#include <memory>
#include <vector>

class CCachedScaledImageFactory {
public:
    // The source stays the caller's and must outlive the factory.
    CCachedScaledImageFactory(const Dib* source, int capacity);
    virtual ~CCachedScaledImageFactory();
    CCachedScaledImageFactory(const CCachedScaledImageFactory&) = delete;
    CCachedScaledImageFactory& operator=(const CCachedScaledImageFactory&) = delete;

    // A picture of exactly width x height showing the whole source, or null when it cannot be
    // made. The factory keeps it: it stays valid until it drops out of the cache or the factory
    // is deleted. With allowConverted a 16-bit-per-channel or 16-bit grey source may be answered
    // by a 24-bit conversion.
    Dib* GetScaled(int width, int height, BOOL allowConverted);

    // Non-zero scales sources other than 24-bit colour with the high-quality filter, zero with
    // the nearest pixel.
    void SetQuality(int quality) { quality_ = quality; }
    int GetQuality() const { return quality_; }
    int GetCapacity() const { return capacity_; }

    struct CachedSize {
        int width;
        int height;
        bool converted;
    };
    // The copies held, most recently used first.
    std::vector<CachedSize> CachedSizes() const;

private:
    struct DibDeleter {
        void operator()(Dib* dib) const { DeleteDib(dib); }
    };
    struct Entry {
        std::unique_ptr<Dib, DibDeleter> copy;
        int width;
        int height;
        bool converted;
    };

    Dib* Reuse(int width, int height, bool allowConverted);
    Dib* MakeCopy(int width, int height, bool allowConverted, bool* converted) const;
    // Take the conversion and free it.
    static Dib* ScaleConverted(Dib* conversion, int width, int height);
    // A new 24-bit copy of a 24-bit picture, or null.
    static Dib* ScaleTo24(const Dib* picture, int width, int height);

    std::vector<Entry> entries_;
    const Dib* source_;
    int capacity_;
    int quality_ = 0;
};
