#pragma once
// The JPEG pictures the photo-sharing server sends: a picture fitted into a box (never enlarged)
// at a quality, made once and kept in a bounded cache by asset, box and quality, so that a page
// of thumbnails shown again costs no decoding.
//
// Threads: any; the cache is locked, and pictures are made outside the lock.

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

class SharePictureCache {
public:
    // Each kept picture counts its bytes against the limit; the oldest used go first.
    explicit SharePictureCache(std::size_t byteLimit = 64u << 20);

    // The picture at the path as JPEG, fitted into the box; null when it cannot be read.
    std::shared_ptr<const std::string> Get(std::int64_t assetId, const std::string& path, int boxWidth, int boxHeight,
                                           int quality);

private:
    using Key = std::tuple<std::int64_t, int, int, int>;
    struct Entry {
        std::shared_ptr<const std::string> jpeg;
        std::list<Key>::iterator use;
    };

    void Keep(const Key& key, std::shared_ptr<const std::string> jpeg);

    std::mutex mutex_;
    std::size_t byteLimit_;
    std::size_t bytes_ = 0;
    std::map<Key, Entry> entries_;
    std::list<Key> uses_; // most recent first
};

// The picture fitted into the box as JPEG; empty when it cannot be read or written.
std::string MakeSharedJpeg(const std::string& path, int boxWidth, int boxHeight, int quality);
