#pragma once
// The block store of the legacy image database file ("ImageDB.ddf"): a header with a user area, a
// block table in chained index pages, and 32-byte block headers before each block's data. Blocks
// are kept in a cache with a byte budget; released blocks leave it least recently released first,
// pinned blocks never.
//
// The conversions only read these files, so the store opens them read-only and never writes. The
// file comes from elsewhere: every count, offset and index read from it is checked against the
// file's size and the structure before use, and a bad one fails with kIoError and LastError().
//
// Threads: one thread at a time; the store has no lock of its own.

#include <cstdint>
#include <deque>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

class CImageDBBlockFile {
public:
    enum Result : int {
        kOk = 0,
        kIoError = -1, // input or output failure, bad index, missing page, or a damaged structure
        kNotOpen = -2,
        kCannotOpen = -3,
        kBadSignature = -4,
        kNoBlock = -5, // no such block, or the block is free
        kReadOnly = -6,
    };
    enum OpenMode : int { kModeReadOnly = 1, kModeVerifySignature = 2 };
    static constexpr std::uint32_t kHeaderSize = 260;
    static constexpr std::uint32_t kBlockHeaderSize = 32;
    static constexpr std::uint32_t kPageHeaderSize = 16;
    static constexpr std::uint32_t kEntrySize = 20;
    static constexpr std::uint64_t kDefaultCacheBudget = 1048576;

    CImageDBBlockFile() = default;
    ~CImageDBBlockFile() { Close(); }
    CImageDBBlockFile(const CImageDBBlockFile&) = delete;
    CImageDBBlockFile& operator=(const CImageDBBlockFile&) = delete;

    void SetSignature(const std::uint8_t signature[8]);
    void SetCacheBudget(std::uint64_t bytes) { budget_ = bytes; }
    // Only read-only opening is offered: the conversions never write into their source.
    int Open(const std::string& path, int mode);
    int Close();
    int Flush() { return file_.is_open() ? kOk : kNotOpen; }
    bool IsOpen() const { return file_.is_open(); }

    int GetUserArea(const std::uint8_t*& data, std::int32_t& length) const;
    std::int32_t BlockCount() const { return blockCount_; }
    // Pins the block; data stays valid until its last release.
    int GetBlock(std::int32_t index, const std::uint8_t*& data, std::int32_t& tag, std::int32_t& length);
    int ReleaseBlock(std::int32_t index);

    std::uint64_t CachedBytes() const { return cachedBytes_; }
    bool IsCached(std::int32_t index) const { return cache_.count(index) != 0; }
    const std::string& LastError() const { return error_; }

private:
    struct Entry {
        std::int64_t offset = 0, allocated = 0, length = 0;
        std::int32_t nextFree = -1, previousFree = -1;
    };
    struct Cached {
        std::vector<std::uint8_t> buffer; // block header and data
        std::int32_t length = 0;
        std::uint16_t pins = 0;
    };

    int Fail(const std::string& message);
    bool ReadAt(std::uint64_t offset, void* data, std::uint64_t length);
    int LoadPageFor(std::int32_t index);
    int ReadEntry(std::int32_t index, Entry& entry);
    int CheckFreeList();
    void Evict();

    std::uint8_t signature_[8] = {};
    std::ifstream file_;
    std::uint64_t fileSize_ = 0;
    std::vector<std::uint8_t> header_;
    std::int32_t blockCount_ = 0;
    std::uint64_t firstPage_ = 0;
    std::int32_t pageFirst_ = 0, pageLast_ = -1;
    std::vector<Entry> page_;
    bool pageLoaded_ = false;
    std::uint64_t budget_ = kDefaultCacheBudget;
    std::uint64_t cachedBytes_ = 0;
    std::unordered_map<std::int32_t, Cached> cache_;
    std::deque<std::int32_t> released_;
    std::string error_;
};

// Little-endian reads from a buffer the caller has checked to be long enough.
std::int32_t ReadI32(const std::uint8_t* p);
std::uint32_t ReadU32(const std::uint8_t* p);
std::uint16_t ReadU16(const std::uint8_t* p);
std::uint64_t ReadU64(const std::uint8_t* p);
