#pragma once
// The readers of a PSP channel's pixel rows: stored as they are, run-length encoded, or one
// deflate stream over the whole channel. Each reads row after row from the channel's bytes
// and never past them: a channel that ends inside a row leaves the rest of that row unread,
// and every later row empty.
//
// A run-length row is made of count bytes n: n up to 128 copies the next n bytes, n above 128
// repeats the next byte n - 128 times. A row ends when its length is reached; a run that
// reaches beyond the row ends the row, and the rest of the run is dropped.
//
// A caller that needs only part of a row (a layer partly outside the canvas) names that part:
// the whole row is still read, but only the kept bytes are stored, so a row never needs a
// buffer of its whole width.
//
// Threads: one thread at a time per reader.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace psp {

enum Compression { kNone = 0, kRunLength = 1, kDeflate = 2, kJpeg = 3 };

// The data error of a deflate stream.
constexpr std::int64_t kChannelCorrupt = -7;

class ChannelReader {
public:
    ChannelReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    virtual ~ChannelReader() = default;
    ChannelReader(const ChannelReader&) = delete;
    ChannelReader& operator=(const ChannelReader&) = delete;

    // Reads the next row of length bytes and stores its bytes keepFrom .. keepFrom + keep - 1
    // at destination (bytes the channel does not hold are left as they were). Answers the
    // bytes of the row the channel held (length for a whole row, less when it ended), or
    // kChannelCorrupt.
    virtual std::int64_t ReadRow(std::uint8_t* destination, std::uint64_t length, std::uint64_t keepFrom,
                                 std::uint64_t keep) = 0;
    std::int64_t ReadRow(std::uint8_t* destination, std::uint64_t length)
    {
        return ReadRow(destination, length, 0, length);
    }

protected:
    // Stores the bytes of [from, from + count) of the row that fall into the kept part.
    static void Keep(std::uint8_t* destination, std::uint64_t at, const std::uint8_t* bytes, std::uint64_t count,
                     std::uint64_t keepFrom, std::uint64_t keep);

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

// A reader for the compression (none, run-length or deflate) over the channel's bytes, which
// stay the caller's; null for another compression. A channel without bytes reads empty rows.
std::unique_ptr<ChannelReader> MakeChannelReader(int compression, const std::uint8_t* data, std::size_t size);

} // namespace psp
