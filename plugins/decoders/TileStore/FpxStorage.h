#pragma once
// The OLE structured storage of a FlashPix file, read with libgsf straight from the bytes in
// memory, and the property sets in it, parsed here. Storages and streams are opened by name;
// a property set by its format identifier, as the storage's property-set streams (names that
// begin with the character 0x05) say of themselves.
//
// Every size and offset a stream or property set gives is checked against the bytes really
// there before it is used: a stream is never read past its end, a property's value never past
// its section.
//
// Threads: one thread at a time per storage and everything opened from it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fpx {

// A class or format identifier as a file stores it: the first three fields little-endian.
using Guid = std::array<std::uint8_t, 16>;
// A little-endian 32-bit word, as every number of the file is stored.
std::uint32_t Get32(const std::uint8_t* p);

Guid MakeGuid(std::uint32_t first, std::uint16_t second, std::uint16_t third, std::uint64_t rest);

// One property set stream: its header, its first section and the values in it.
class PropertySet {
public:
    // Takes the stream's bytes; false when its header or first section does not fit them.
    bool Parse(std::vector<std::uint8_t> bytes);
    const Guid& FormatId() const { return formatId_; }
    // The bytes of a property's value after its type word, up to the end of the section;
    // false when the set has no such property.
    bool Find(std::uint32_t id, const std::uint8_t** value, std::size_t* size) const;
    // The 32-bit word at byte `at` of the value; false when it lies outside.
    bool Word(std::uint32_t id, std::size_t at, std::uint32_t* value) const;
    // count bytes at byte `at` of the value; false when they lie outside.
    bool Bytes(std::uint32_t id, std::size_t at, std::size_t count, const std::uint8_t** bytes) const;

private:
    std::vector<std::uint8_t> bytes_;
    Guid formatId_{};
    std::size_t section_ = 0;
    std::size_t sectionEnd_ = 0;
    std::uint32_t count_ = 0;
};

class Stream {
public:
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    std::uint64_t Size() const { return size_; }
    // count bytes from offset; false when they are not all there.
    bool ReadAt(std::uint64_t offset, std::size_t count, std::uint8_t* out);
    // The whole stream; false when it is larger than limit or cannot be read.
    bool ReadAll(std::uint64_t limit, std::vector<std::uint8_t>* bytes);

private:
    friend class Storage;
    explicit Stream(void* input);
    void* input_;
    std::uint64_t size_;
};

class Storage {
public:
    ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    // The root storage of a compound file in memory (the bytes stay the caller's and must
    // outlive everything opened from it); null when the bytes are no compound file.
    static std::unique_ptr<Storage> OpenRoot(const std::uint8_t* data, std::size_t size);

    // The storage's class identifier.
    Guid ClassId() const;
    // A storage or stream inside this one by its name; null when there is none of that kind.
    std::unique_ptr<Storage> OpenStorage(const std::string& name) const;
    std::unique_ptr<Stream> OpenStream(const std::string& name) const;
    // The property set of that format identifier among this storage's property-set streams,
    // or the one named; false when none is found or it cannot be read (streams larger than
    // limit are not read).
    bool OpenPropertySet(const Guid& formatId, std::uint64_t limit, PropertySet* set) const;
    bool ReadPropertySet(const std::string& name, std::uint64_t limit, PropertySet* set) const;

private:
    Storage(void* infile, void* source);
    void* infile_;
    void* source_; // the root's memory input, or null
};

} // namespace fpx
