#pragma once
// FoxPro memo files (".fpt"): a 512-byte header (next free block, big-endian, at 0; block size,
// big-endian, at 6) and entries that start on block boundaries, each an 8-byte header (type and
// length, big-endian) and its bytes. Type 1 is text, 0 binary. A record's memo column holds the
// block number of its entry, 0 for none.
//
// Compressed entries: a memo file whose header byte 8 is 'Z' stores each new entry that zlib makes
// smaller as type | 0x80000000 with the original length (4 bytes, big-endian) before the zlib
// stream; reading undoes it. The flag is set when the file is made and kept by its rewrites.
//
// New entries always go to the end of the file, so that a failed write never harms an entry a
// record still points to; the blocks left behind are reclaimed by compaction. Used by the one
// thread that holds the engine instance.

#include "platform/xbase/File.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace xbase {

struct ZlibStreams;

class MemoFile {
public:
    MemoFile();
    ~MemoFile();
    MemoFile(const MemoFile&) = delete;
    MemoFile& operator=(const MemoFile&) = delete;

    static constexpr unsigned kHeaderSize = 512;
    static constexpr std::uint32_t kTypeBinary = 0;
    static constexpr std::uint32_t kTypeText = 1;
    static constexpr std::uint32_t kCompressed = 0x80000000u;

    // e4open when the file cannot be opened, e4memo when its header is damaged.
    int open(const std::string& path, bool writable);
    int create(const std::string& path, unsigned blockSize, bool compress);
    void close()
    {
        writeGathered();
        releaseLock();
        dropCache();
        file_.close();
    }
    bool isOpen() const { return file_.isOpen(); }

    // What a read may keep: kUncached, or the read hold (see Index::readHold; 0 while buffering)
    // under which no one else writes the file, so that entries read under it may come from one
    // run of the file read ahead. Entries never change where they lie, but another program of the
    // family could reuse freed blocks: nothing read is kept beyond the hold.
    static constexpr std::uint64_t kUncached = ~std::uint64_t{0};
    // A run kept for the one read under way.
    static constexpr std::uint64_t kOneCall = kUncached - 1;

    // The contents of the entry at block (empty for 0); e4memo when the entry lies outside the
    // file or does not decompress.
    int read(std::uint32_t block, std::string& out, std::uint64_t hold = kUncached) const;
    // The stored form of an entry (type with its compression bit, bytes), for copying as it is.
    int readRaw(std::uint32_t block, std::uint32_t& type, std::string& bytes,
                std::uint64_t hold = kUncached) const;
    void dropCache() const { runHold_ = kUncached; }
    // Appends an entry (none for empty data: block 0).
    int write(const char* data, std::size_t size, bool binary, std::uint32_t& block);
    int writeRaw(std::uint32_t type, const std::string& bytes, std::uint32_t& block);
    bool sync() { return file_.sync(); }

    // Set while other openers may add entries too.
    void setShared(bool on) { shared_ = on; }
    // While kept, the lock that a shared file's writes take stays held from the first write on,
    // and the next free block is written to the header once, when the lock goes (releaseLock):
    // a batch of writes under its table's whole-file lock takes it once. Openers append past the
    // file's end whatever the header says, so a header left behind by a killed writer harms no
    // entry.
    void keepLock(bool on) { keepLock_ = on; }
    int releaseLock();
    // While gathering, new entries are made one after another in memory, their blocks taken from
    // the end of the file (under the lock, kept until releaseLock, while others may add entries),
    // and reach the file in one write: at writeGathered, at releaseLock, or when they fill the
    // room kept for them. A caller writes them before any record that points to one of them, so
    // that a writer killed before that leaves no record pointing past the file.
    void gather(bool on) { gathering_ = on; }
    int writeGathered();
    unsigned blockSize() const { return blockSize_; }
    bool compress() const { return compress_; }
    const std::string& path() const { return file_.path(); }

private:
    // The byte the family's writers lock while they take blocks from the end of the file.
    static constexpr std::uint64_t kMemoLockByte = 0;
    int writeHeader();
    // n bytes at offset of a file of size bytes, from the run read ahead under hold when it may.
    bool fetch(std::uint64_t offset, char* out, std::size_t n, std::uint64_t size, std::uint64_t hold) const;
    // An entry's header (type and length) before its bytes.
    static constexpr std::size_t kEntryHead = 8;
    // The most room kept for making entries between writes.
    static constexpr std::size_t kKeptEntry = 1 << 20;
    // Room for an entry of length stored bytes in entry_, where they go (after the header's room).
    char* entryBytes(std::size_t length);
    // Appends the entry made in entry_, under the file's lock when others may append too.
    int putEntry(std::uint32_t type, std::size_t length, std::uint32_t& block);
    int append(std::uint32_t type, std::size_t length, std::uint32_t& block);
    int gatherEntry(std::size_t total, std::uint32_t& block);
    // The most that gathered entries take in memory before they are written.
    static constexpr std::size_t kGatherLimit = 1 << 20;

    File file_;
    // One deflate and one inflate state per file, reset for each entry: making them anew for
    // every entry costs more than the compression itself.
    std::unique_ptr<ZlibStreams> zlib_;
    // Where entries are made and written from, kept from entry to entry.
    std::vector<char> entry_;
    unsigned blockSize_ = 512;
    bool compress_ = false;
    bool shared_ = false;
    bool keepLock_ = false;
    bool gathering_ = false;
    // Entries gathered and not yet written, whole blocks from gatherStart_ on.
    std::vector<char> gathered_;
    std::uint64_t gatherStart_ = 0;
    bool lockKept_ = false;   // the lock is held over writes (keepLock)
    bool headerBehind_ = false; // the header's next free block lags nextBlock_
    std::uint64_t nextBlock_ = 0;
    std::uint64_t size_ = 0;
    // The run of the file last read ahead, and the hold it was read under.
    mutable std::vector<char> run_;
    mutable std::uint64_t runStart_ = 0;
    mutable std::uint64_t runHold_ = kUncached;
};

} // namespace xbase
