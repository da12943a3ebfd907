#include "creators/flash/FlashBuffer.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/ReadOnlyFile.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

namespace {

// Whether a value fits a field of that many bits, signed or unsigned: what a reader gets back
// is then the value written.
bool FitsBits(std::int64_t value, int bits)
{
    if (bits >= 63)
        return true;
    const std::int64_t top = (std::int64_t(1) << bits) - 1;
    const std::int64_t bottom = -(std::int64_t(1) << (bits - 1));
    return value >= bottom && value <= top;
}

// JPEG bytes are copied through one piece of this size, whatever the size of the file, so a
// movie of large pictures needs no more memory than one of small ones.
constexpr std::size_t kCopyPiece = 256 * 1024;

bool CopyFileBytes(const FlashFileInsert& insert, files::AtomicFileWriter& out, std::vector<std::uint8_t>& piece)
{
    ReadOnlyFile file;
    if (file.Open(insert.path) != ERROR_SUCCESS)
        return false;
    std::uint64_t offset = 0;
    while (offset < insert.length) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(insert.length - offset, piece.size()));
        const std::int64_t got = file.ReadAt(offset, piece.data(), want);
        // A file that became shorter than the length recorded for it would leave the movie's
        // lengths pointing past its data.
        if (got != static_cast<std::int64_t>(want))
            return false;
        if (out.Write(piece.data(), want) != ERROR_SUCCESS)
            return false;
        offset += want;
    }
    return true;
}

} // namespace

int FlashBitLength(std::uint64_t m)
{
    return static_cast<int>(std::bit_width(m));
}

int FlashSignedBitCount(std::initializer_list<std::int64_t> values)
{
    std::uint64_t largest = 0;
    for (std::int64_t v : values)
        largest =
            std::max(largest, v < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v));
    return 1 + FlashBitLength(largest);
}

int FlashUnsignedBitCount(std::uint64_t n)
{
    return FlashBitLength(n);
}

FlashBuffer::FlashBuffer()
{
    bytes_.reserve(1024);
    bytes_.push_back(0);
}

void FlashBuffer::CompleteByte()
{
    ++length_;
    bytes_.push_back(0);
    freeBits_ = 8;
}

void FlashBuffer::WriteBits(std::int64_t value, int bits)
{
    if (bits <= 0)
        return;
    if (!FitsBits(value, bits))
        overflowed_ = true;
    const std::uint64_t pattern = static_cast<std::uint64_t>(value);
    for (int bit = bits - 1; bit >= 0; --bit) {
        const std::uint8_t b = bit < 64 ? static_cast<std::uint8_t>((pattern >> bit) & 1) : 0;
        --freeBits_;
        bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | (b << freeBits_));
        if (freeBits_ == 0)
            CompleteByte();
    }
}

void FlashBuffer::FlushBits()
{
    if (freeBits_ != 8)
        CompleteByte();
}

void FlashBuffer::WriteUI8(std::int64_t value)
{
    WriteBits(value, 8);
}

void FlashBuffer::WriteUI16(std::int64_t value)
{
    if (!FitsBits(value, 16) || value < 0)
        overflowed_ = true;
    WriteUI8(value & 0xFF);
    WriteUI8((value >> 8) & 0xFF);
}

void FlashBuffer::WriteUI32(std::int64_t value)
{
    if (!FitsBits(value, 32) || value < 0)
        overflowed_ = true;
    for (int shift = 0; shift < 32; shift += 8)
        WriteUI8((value >> shift) & 0xFF);
}

void FlashBuffer::AddFileInsert(std::uint32_t length, std::string path)
{
    inserts_.push_back({length_, length, std::move(path)});
}

std::uint64_t FlashBuffer::TotalLength() const
{
    std::uint64_t total = length_;
    for (const FlashFileInsert& insert : inserts_)
        total += insert.length;
    return total;
}

void FlashBuffer::Append(FlashBuffer& other)
{
    overflowed_ = overflowed_ || other.overflowed_;
    const std::uint64_t start = length_;
    if (freeBits_ == 8) {
        // Byte-aligned, the bytes go across in one copy.
        bytes_.pop_back();
        bytes_.insert(bytes_.end(), other.bytes_.begin(),
                      other.bytes_.begin() + static_cast<std::ptrdiff_t>(other.length_));
        bytes_.push_back(0);
        length_ += other.length_;
    } else {
        for (std::uint64_t i = 0; i < other.length_; ++i)
            WriteUI8(other.bytes_[i]);
    }
    for (FlashFileInsert& insert : other.inserts_) {
        insert.position += start;
        inserts_.push_back(std::move(insert));
    }
    other.inserts_.clear();
}

void FlashBuffer::WriteTagHeader(int code, std::uint64_t length, FlashBuffer* body)
{
    WriteUI16(code * 64 + static_cast<std::int64_t>(std::min<std::uint64_t>(length, 63)));
    if (length >= 63)
        WriteUI32(length <= 0xFFFFFFFFu ? static_cast<std::int64_t>(length) : -1);
    if (body)
        Append(*body);
}

void FlashBuffer::Overwrite(const FlashBuffer& head)
{
    const std::uint64_t count = std::min(head.length_, length_);
    std::memcpy(bytes_.data(), head.bytes_.data(), static_cast<std::size_t>(count));
    overflowed_ = overflowed_ || head.overflowed_;
}

bool FlashBuffer::WriteToFile(files::AtomicFileWriter& out) const
{
    std::vector<std::uint8_t> piece;
    std::uint64_t q = 0;
    for (const FlashFileInsert& insert : inserts_) {
        if (out.Write(bytes_.data() + q, static_cast<std::size_t>(insert.position - q)) != ERROR_SUCCESS)
            return false;
        if (piece.empty())
            piece.resize(kCopyPiece);
        if (!CopyFileBytes(insert, out, piece))
            return false;
        q = insert.position;
    }
    return out.Write(bytes_.data() + q, static_cast<std::size_t>(length_ - q)) == ERROR_SUCCESS;
}
