#pragma once
// The byte buffer with a bit writer that every SWF record and tag is assembled in. The JPEG
// files of a movie never pass through it: a buffer only records where a file's bytes belong
// (FlashFileInsert), and they are copied from disk when the movie file is written.
//
// A value that does not fit the field it is written into is not cut to its low bits: the
// buffer remembers the overflow, and the movie writer refuses to write a file from it, because
// a wrapped size, count or id makes a movie that no player shows as it was meant.
//
// Threads: one thread at a time.

#include "platform/base/Types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace files {
class AtomicFileWriter;
}

// The bytes of a file that belong before the byte at position of a buffer.
struct FlashFileInsert {
    std::uint64_t position = 0;
    std::uint32_t length = 0;
    std::string path;
};

// Bits of m in base 2: 0 for 0, 1 for 1, 9 for 256.
int FlashBitLength(std::uint64_t m);
// 1 plus the bit length of the largest magnitude among the values; 1 when all are 0.
int FlashSignedBitCount(std::initializer_list<std::int64_t> values);
// The bit length of n.
int FlashUnsignedBitCount(std::uint64_t n);

class FlashBuffer {
public:
    FlashBuffer();

    // The low bits of the value, most significant first; a negative value in two's complement
    // of that width. A value outside the field marks the buffer as overflowed.
    void WriteBits(std::int64_t value, int bits);
    // Completes a pending byte with zero bits.
    void FlushBits();
    void WriteUI8(std::int64_t value);
    void WriteUI16(std::int64_t value);
    void WriteUI32(std::int64_t value);

    void AddFileInsert(std::uint32_t length, std::string path);
    // The bytes the buffer stands for in the output: its own and those of its inserts.
    std::uint64_t TotalLength() const;
    // Copies the other buffer's complete bytes here and moves its inserts along with them.
    void Append(FlashBuffer& other);
    // The tag header (code, length; the long form from 63 on), then the body if there is one.
    void WriteTagHeader(int code, std::uint64_t length, FlashBuffer* body);
    // Puts bytes over the buffer's first bytes (the movie header over its placeholder).
    void Overwrite(const FlashBuffer& head);

    // Writes the bytes with every insert's file copied in its place. False when a file cannot
    // be opened or gives fewer bytes than were recorded for it, or the output fails.
    bool WriteToFile(files::AtomicFileWriter& out) const;

    std::uint64_t Length() const { return length_; }
    const std::uint8_t* Bytes() const { return bytes_.data(); }
    const std::vector<FlashFileInsert>& Inserts() const { return inserts_; }
    bool Overflowed() const { return overflowed_; }

private:
    void CompleteByte();

    std::vector<std::uint8_t> bytes_;
    std::uint64_t length_ = 0;
    int freeBits_ = 8;
    std::vector<FlashFileInsert> inserts_;
    bool overflowed_ = false;
};
