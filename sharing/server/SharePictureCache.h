#pragma once
// The JPEG pictures the photo-sharing server sends: a picture fitted into a box (never enlarged)
// at a quality, made once and kept in a bounded cache by the file (its device, inode, size and
// modification time), box and quality, so that a page of thumbnails shown again costs no
// decoding while a picture edited since is made again. Each picture comes with a validator that
// changes with it, so that browsers can ask whether what they keep is still right.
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

    // The picture at the path as JPEG, fitted into the box, with its validator (an entity tag,
    // quoted) in *tag; null when it cannot be read.
    std::shared_ptr<const std::string> Get(const std::string& path, int boxWidth, int boxHeight, int quality,
                                           std::string* tag);

private:
    // Device, inode, size, modification time (ns), box width, height and quality.
    using Key = std::tuple<std::uint64_t, std::uint64_t, std::int64_t, std::int64_t, int, int, int>;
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
// The same from the open file, whose descriptor it takes.
std::string MakeSharedJpegFrom(int fd, int boxWidth, int boxHeight, int quality);
