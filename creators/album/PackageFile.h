#pragma once
// PackageFile: named items carried behind whatever a file already holds, found from the end
// of the file. Layout, all numbers 32-bit little-endian and offsets absolute:
//
//   leading content | item data, back to back | directory | directory offset | signature
//   directory: item count, then per item: name length, name bytes, data offset, data size
//   signature: 27 3D 26 29 31 25 3C 36
//
// The album build appends a show's items to a copy of the slide-show player; the player opens
// its own file and reads them back. The directory is rewritten after every add, so the file
// is a whole package after each add that succeeded.
//
// The player reads a file that anyone may have changed: every count, length and offset of the
// directory is checked against the file's size before anything is allocated or read, and a
// directory that does not fit is error 200 with an empty package.
//
// Errors are sticky: from the first failure until Close, Reset or the next Open every add and
// every reader call answers 0 at once. After a failed add the object is good only for Close.
//
// Uses neither Qt nor the folder model, so the player can carry it alone.
//
// Threads: one thread at a time.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A mapped item's view; unmapped when destroyed.
class PackageMapping {
public:
    PackageMapping(void* base, std::size_t length) : base_(base), length_(length) {}
    ~PackageMapping();
    PackageMapping(const PackageMapping&) = delete;
    PackageMapping& operator=(const PackageMapping&) = delete;

private:
    void* base_;
    std::size_t length_;
};

struct PackageEntry {
    std::string name; // the bytes, with their own length; no terminator implied
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
};

class PackageFile {
public:
    enum : std::int32_t {
        kErrorNone = 0,
        kErrorDirectory = 100, // writing the directory failed
        kErrorIo = 200,        // a read, a write, the temporary file, or a bad directory
        kErrorIndex = 400,     // item index out of range
        kErrorNotOpen = 500,
        kErrorOpen = 1000, // opening the package or the item's source failed
        kErrorNoResult = 1300, // MapItem was given no place for its pointer
    };
    static constexpr std::size_t kCopyBufferSize = 2 * 1024 * 1024;
    static constexpr std::uint32_t kSignatureLow = 0x29263D27;
    static constexpr std::uint32_t kSignatureHigh = 0x363C2531;

    PackageFile();
    // Closes the file; writes nothing.
    ~PackageFile();
    PackageFile(const PackageFile&) = delete;
    PackageFile& operator=(const PackageFile&) = delete;

    // Opens an existing file as a package: writable for the build, read-only for the player.
    // A file without the signature (the bare player) is an empty package whose items will
    // follow its last byte. 1 or 0.
    int Open(const char* path, int writable);
    // Closes without writing: the directory is on disk already. Always 1.
    int Close();
    // No file, no entries, no error.
    void Reset();

    // Inserts an item before the one of that index; any index outside 0 .. count-1 appends.
    int AddItem(std::int32_t index, const void* name, std::int32_t nameLength, const void* data,
                std::int32_t size);
    // The same with the whole content of a file as the item's data.
    int AddItemFromFile(std::int32_t index, const void* name, std::int32_t nameLength, const char* sourcePath);

    std::int32_t GetItemCount();
    // Without a buffer, the name's length; otherwise copies min(bufferSize, length) bytes,
    // without a terminator, and answers that count.
    std::int32_t GetItemName(std::int32_t index, void* buffer, std::int32_t bufferSize);
    // Without a buffer, the item's size; otherwise reads min(size, item size) bytes and
    // answers the count read (0 when the read fails).
    std::int32_t ReadItem(std::int32_t index, void* buffer, std::int32_t size);
    // Maps the item's data read-only; *data points at its first byte while the mapping lives.
    std::unique_ptr<PackageMapping> MapItem(std::int32_t index, const std::uint8_t** data);

    std::int32_t GetError() const { return error_; }
    std::uint64_t GetDataStart() const { return dataStart_; }
    std::uint64_t GetDirectoryOffset() const { return directoryOffset_; }
    const std::vector<PackageEntry>& GetEntries() const { return entries_; }

private:
    int Fail(std::int32_t error);
    bool ReadDirectory(std::uint64_t fileSize);
    bool ReaderReady(std::int32_t index);
    // The entry's place; the index used comes back in *index. False when the items would no
    // longer fit the format's 32-bit offsets.
    bool InsertEntry(std::int32_t* index, const void* name, std::int32_t nameLength, std::uint32_t size);
    // write puts the new entry's data at the offset it is given; false when it could not
    // write it whole.
    int Add(std::int32_t index, const void* name, std::int32_t nameLength, std::uint32_t size,
            const std::function<bool(std::uint64_t offset)>& write);
    // The data behind the new entry goes to an unnamed private file in the package's own
    // folder and comes back after the new data.
    bool SaveTail(std::int32_t index, int* tail, std::uint64_t* length);
    bool CopyBetween(int from, std::uint64_t fromOffset, int to, std::uint64_t toOffset, std::uint64_t count);
    int WriteDirectory();

    std::unique_ptr<std::uint8_t[]> buffer_;
    std::vector<PackageEntry> entries_;
    std::string path_;
    std::uint64_t dataStart_ = 0;
    std::uint64_t directoryOffset_ = 0;
    int fd_ = -1;
    int writable_ = 0;
    std::int32_t error_ = kErrorNone;
};
