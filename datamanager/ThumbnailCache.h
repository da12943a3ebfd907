#pragma once
// DataManager::ThumbnailCache: the thumbnails a window's file list has shown lately, in
// memory, so that scrolling back neither asks the catalogue nor decodes again; and the
// thumbnail fetch that fills it from the catalogue's stored thumbnails or by decoding the
// picture. Items are keyed by the entry's serial and evicted least recently used first; the
// number of items is bounded by a share of the machine's memory (SizeFromMemory).
//
// Threads: any (the file list's fetch thread, the scanner threads, the user-interface thread).
// The cache lock guards the map, the age list and the count; it is never held while the
// catalogue is read or a picture decoded. Decoding for the cache is serialised by the decode
// lock, so a window decodes one picture at a time for its thumbnails. Thumbnails are shared
// by counted reference (SharedDib counts atomically) and never change once in the cache.

#include "model/DataManagerContext.h"
#include "model/DirEntry.h"
#include "platform/sync/Sync.h"

#include <cstdint>
#include <functional>
#include <list>
#include <unordered_map>

class Image;
struct DecodeOptions;

namespace DataManager {

class CDataManagerContext;

// Decodes the image's current page as the options say: a TIFF picture in bands of 100 rows,
// testing cancelled (when given) after each band; any other picture in one call. False when
// the decode failed or was cancelled. A decode that failed part way but left a page (a
// truncated file) answers true with *error set: the page is usable, the file is not whole.
bool DecodePicture(Image& image, const DecodeOptions& options, bool* error,
                   const std::function<bool()>& cancelled = {});

class ThumbnailCache : public ItemStateMap {
public:
    static constexpr int kInitialCapacity = 99991;

    explicit ThumbnailCache(CDataManagerContext* context);
    ~ThumbnailCache() override;
    ThumbnailCache(const ThumbnailCache&) = delete;
    ThumbnailCache& operator=(const ThumbnailCache&) = delete;

    void Clear();
    // Removes the oldest items above the new capacity. A capacity of 0 turns the cache off:
    // nothing enters it until it is raised.
    void SetCapacity(int capacity);
    int GetCapacity();
    int GetCount();
    // The capacity for the machine's physical memory and the window's thumbnail size.
    void SizeFromMemory(bool clearAll);
    // The capacity for that much memory and a thumbnail of width x height: 15% of up to
    // 256 MB, 10% of up to 512 MB, 7% of more, divided by one 24-bit thumbnail's bytes.
    static int CapacityForMemory(std::uint64_t physicalBytes, int width, int height);
    static std::uint64_t PhysicalMemoryBytes();

    // Mode 0 only looks; modes 1 and 2 fetch the stored cell thumbnail on a miss; any other
    // mode answers false. *out receives a reference of its own.
    bool Get(const DirEntryRefCountPtr& entry, SharedDib** out, int mode);
    // The cache takes its own reference. A cached entry's thumbnail is replaced only with
    // replace; a full cache makes room only with mayEvict.
    bool Put(const DirEntryRefCountPtr& entry, SharedDib* thumbnail, bool replace, bool mayEvict);
    bool Remove(const DirEntryRefCountPtr& entry);
    // 1 the cached thumbnail serves the request; 2 a larger one than stored is wanted (the
    // request may become the picture's own size); 0 the stored size serves.
    int CheckCached(const DirEntryRefCountPtr& entry, int* width, int* height);
    // 1 already cached; 2 a new thumbnail is in the cache now; 0 none.
    int Fetch(const DirEntryRefCountPtr& entry, int width, int height, bool allowDecode);
    // The stored thumbnail (the cell one, or the full one fitted into width x height with
    // scale); *out receives a reference.
    bool FetchFromCatalogue(const DirEntryRefCountPtr& entry, SharedDib** out, int width, int height, bool scale);
    // The picture decoded into width x height; true with no bitmap when no image can be made.
    bool DecodeThumbnail(const DirEntryRefCountPtr& entry, SharedDib** out, int width, int height);

    // ItemStateMap
    int FetchThumbnail(const DirEntryRefCountPtr& entry, int width, int height, int fixedSize) override;

    // How many thumbnails the cache decoded, and on which threads the decodes ran (for tests
    // that make sure no decode runs on the user-interface thread).
    static std::uint64_t DecodeCount();

private:
    struct CCacheItem {
        LONG key = 0;
        SharedDib* thumbnail = nullptr; // one reference held
        DirEntryRefCountPtr entry;
        std::list<CCacheItem*>::iterator node;
    };

    // Under the cache lock.
    void RemoveItemLocked(CCacheItem* item);
    void RemoveOldestLocked();
    void TouchLocked(CCacheItem* item);
    void InsertLocked(const DirEntryRefCountPtr& entry, SharedDib* thumbnail);

    CDataManagerContext* context_;
    CriticalSection lock_;
    CriticalSection decodeLock_;
    std::unordered_map<LONG, CCacheItem*> map_;
    std::list<CCacheItem*> ages_; // oldest first
    int capacity_ = kInitialCapacity;
};

} // namespace DataManager
