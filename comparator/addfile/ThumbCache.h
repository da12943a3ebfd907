#pragma once
// The add-file list's thumbnails: the result a loader posts for one request, and the cache of
// those results keyed by path with a budget of pixel bytes.
//
// The cache evicts the oldest-inserted entries first (not the least recently used) and counts
// only pixel bytes. A later result for a path takes the key; the earlier entry stays in the
// insertion order until it is evicted.
//
// Threads: a result belongs to the loader's worker until it is posted and to the receiving
// window afterwards; the cache is touched only on the user-interface thread.

#include "platform/ui/Window.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>

struct Dib;
class Image;

// What a request is about: the item that asked and its path.
struct ThumbRequestTag {
    int index = 0;
    std::string path;
};

// One decoded thumbnail, posted as the payload of WM_THUMB_LOADED and kept as a cache entry.
// Whoever holds it frees the picture, the image and the tag with it.
struct ThumbLoadResult : MessagePayload {
    ThumbLoadResult() = default;
    ThumbLoadResult(const ThumbLoadResult&) = delete;
    ThumbLoadResult& operator=(const ThumbLoadResult&) = delete;
    ~ThumbLoadResult() override;

    // Pixel bytes of the picture, 0 without one.
    std::size_t PixelBytes() const;

    Dib* picture = nullptr; // null when the decode gave no bitmap
    std::unique_ptr<Image> image;
    std::unique_ptr<ThumbRequestTag> tag;
};

class CThumbPictureCache {
public:
    static constexpr std::size_t kCapacity = 10485760;

    CThumbPictureCache() = default;
    CThumbPictureCache(const CThumbPictureCache&) = delete;
    CThumbPictureCache& operator=(const CThumbPictureCache&) = delete;
    ~CThumbPictureCache() { Clear(); }

    ThumbLoadResult* Lookup(const std::string& path) const;
    // Takes the entry; an entry larger than the whole budget empties the cache and is kept.
    void Insert(const std::string& path, std::unique_ptr<ThumbLoadResult> entry);
    void MakeRoom(std::size_t bytes);
    void Remove(const std::string& path);
    void Clear();

    std::size_t UsedBytes() const { return used_; }
    std::size_t EntryCount() const { return order_.size(); }

private:
    void EraseKeyOf(const ThumbLoadResult* entry);

    std::unordered_map<std::string, ThumbLoadResult*> map_;
    std::deque<std::unique_ptr<ThumbLoadResult>> order_; // oldest first; owns the entries
    std::size_t used_ = 0;
};
